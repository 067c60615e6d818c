#include "platform/messages.h"
#include <gtest/gtest.h>
#include <memory>

TEST(Messages, CaptureRecordsMessagesAndAnswersFromTheQueue)
{
    TScopedMessageCapture capture;
    capture.QueueAnswer(mrNo);
    capture.QueueAnswer(mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Delete contact S59ABC?"), mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Save changes?"), mtConfirmation, mbYes | mbNo | mbCancel), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Save changes?"), mtConfirmation, mbYes | mbNo | mbCancel), mrYes); // queue empty
    ShowMessage(QStringLiteral("Log saved"));

    ASSERT_EQ(capture.Messages().size(), 4);
    const TCapturedMessage &first = capture.Messages().at(0);
    EXPECT_EQ(first.Text, QStringLiteral("Delete contact S59ABC?"));
    EXPECT_EQ(first.DlgType, mtConfirmation);
    EXPECT_EQ(first.Buttons, mbYes | mbNo);
    const TCapturedMessage &last = capture.Messages().at(3);
    EXPECT_EQ(last.DlgType, mtInformation);
    EXPECT_EQ(last.Buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(capture.Texts().last(), QStringLiteral("Log saved"));
}

TEST(Messages, DefaultAnswerIsYesThenOkThenTheFirstButton)
{
    const struct {
        TMsgDlgButtons buttons;
        int result;
    } cases[] = {
        {mbYes | mbNo, mrYes},
        {mbNo | mbYes | mbOK, mrYes},
        {mbOK | mbCancel, mrOk},
        {mbCancel | mbOK, mrOk},
        {mbAbort | mbRetry | mbIgnore, mrAbort},
        {mbRetry | mbCancel, mrCancel},
        {mbIgnore, mrIgnore},
        {TMsgDlgButtons(), mrOk}, // no buttons: OK
    };
    TScopedMessageCapture capture;
    for (const auto &c : cases)
        EXPECT_EQ(MessageDlg(QStringLiteral("?"), mtWarning, c.buttons), c.result) << c.buttons.toInt();
}

TEST(Messages, NestedCapturesHandMessagesBack)
{
    auto outer = std::make_unique<TScopedMessageCapture>();
    {
        TScopedMessageCapture inner;
        inner.QueueAnswer(mrRetry);
        EXPECT_EQ(MessageDlg(QStringLiteral("inner"), mtError, mbRetry | mbCancel), mrRetry);
        EXPECT_EQ(inner.Texts(), QStringList{QStringLiteral("inner")});
    }
    ShowMessage(QStringLiteral("outer"));
    EXPECT_EQ(outer->Texts(), QStringList{QStringLiteral("outer")});

    // Ended out of order: the one still alive keeps receiving.
    auto inner = std::make_unique<TScopedMessageCapture>();
    outer.reset();
    ShowMessage(QStringLiteral("after outer"));
    EXPECT_EQ(inner->Texts(), QStringList{QStringLiteral("after outer")});
    inner.reset();

    // No capture and no shower (the window frame sets none offscreen): stderr and the default
    // answer, never a dialog that waits.
    testing::internal::CaptureStderr();
    const int result = MessageDlg(QStringLiteral("Port COM3 is busy"), mtError, mbAbort | mbRetry);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, mrAbort);
    EXPECT_NE(err.find("Port COM3 is busy"), std::string::npos) << err;
}

// The box is the window frame's: the message function hands it the text, the buttons (OK when
// none) and the default answer, and returns what it answers; a capture still comes first.
TEST(Messages, TheShowerSetByTheFrameShowsTheMessagesAndAnswers)
{
    QStringList shown;
    SetMessageShower([&shown](const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int DefaultResult) {
        shown << QStringLiteral("%1|%2|%3|%4").arg(Msg).arg(int(DlgType)).arg(Buttons.toInt()).arg(DefaultResult);
        return int(mrRetry);
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Port COM3 is busy"), mtError, mbAbort | mbRetry), mrRetry);
    ShowMessage(QStringLiteral("Log saved"));
    {
        TScopedMessageCapture capture;
        EXPECT_EQ(MessageDlg(QStringLiteral("captured"), mtWarning, mbOK), mrOk);
        EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("captured")});
    }
    SetMessageShower(nullptr);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Port COM3 is busy|1|48|3"), QStringLiteral("Log saved|2|4|1")}));
}

// A notice goes to the notice shower when one is set (the entry window's), else it is a
// message like any other.
TEST(Messages, ANoticeGoesToItsShowerElseItIsAMessage)
{
    TScopedMessageCapture capture;
    ShowNotice(QStringLiteral("Lost /dev/ttyUSB0: gone"));
    ShowNotice(QStringLiteral("Can not connect"), mtError);
    ASSERT_EQ(capture.Messages().size(), 2);
    EXPECT_EQ(capture.Messages().at(0).DlgType, mtInformation);
    EXPECT_EQ(capture.Messages().at(1).DlgType, mtError);
    EXPECT_EQ(capture.Messages().at(1).Buttons, TMsgDlgButtons(mbOK));

    capture.Clear();
    QStringList told;
    SetNoticeShower([&told](const QString &Msg, TMsgDlgType DlgType) { told << Msg + QString::number(int(DlgType)); });
    ShowNotice(QStringLiteral("Lost /dev/ttyUSB0: gone"), mtWarning);
    SetNoticeShower(nullptr);
    EXPECT_EQ(told, QStringList{QStringLiteral("Lost /dev/ttyUSB0: gone0")});
    EXPECT_TRUE(capture.Texts().isEmpty());
}
