// The window frame's message box: the platform's message function shows its messages through
// it. Driven offscreen: the box comes up modal, is looked at and answered from the keyboard or
// by a click.
#include "frame/message_box.h"
#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

TEST(MessageBox, ShowsTheTextAndTheButtonsAndAnswersTheOnePressed)
{
    // Each case pairs the program's dialog type, buttons and default result with the Qt buttons,
    // default button and icon the box must show, the answer given and the result expected: Return
    // takes the default (Abort), and Escape on OK and Cancel gives mrCancel.
    const struct {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        int Default;
        QMessageBox::StandardButtons Shown;
        QMessageBox::StandardButton Marked;
        QMessageBox::Icon Icon;
        std::function<void(QMessageBox *)> Answer;
        int Result;
    } cases[] = {
        {mtConfirmation, mbYes | mbNo, mrYes, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Question,
         [](QMessageBox *box) { box->button(QMessageBox::No)->click(); }, mrNo},
        {mtError, mbAbort | mbRetry | mbIgnore, mrAbort, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
         QMessageBox::Abort, QMessageBox::Critical, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); },
         mrAbort},
        {mtWarning, mbOK | mbCancel, mrOk, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Warning,
         [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, mrCancel},
        {mtInformation, mbOK, mrOk, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information,
         [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); }, mrOk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Type));
        QString text;
        QMessageBox::StandardButtons shown;
        QAbstractButton *marked = nullptr, *expectedMark = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool seen = false;
        // ShowMessageBox runs a modal loop and returns only once the box is answered, so a timer
        // started before the call does the looking and answering from inside that loop.
        QTimer poll;
        poll.setInterval(20);
        // Ticks count polls, one every 20 ms, that found no visible box, so 500 of them make the
        // 10 s limit.
        int ticks = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                // Not seen as the modal window within 10 s: closed, so that the test ends.
                if (++ticks > 500)
                    for (QWidget *window : QApplication::topLevelWidgets())
                        if (auto *other = qobject_cast<QMessageBox *>(window))
                            other->reject();
                return;
            }
            // Stopped first, so that no later tick acts on this box again while it closes.
            poll.stop();
            seen = true;
            text = box->text();
            shown = box->standardButtons();
            marked = box->defaultButton();
            // Taken while the box still lives; after it closes the two pointers are only compared,
            // never used.
            expectedMark = box->button(c.Marked);
            icon = box->icon();
            c.Answer(box);
        });
        poll.start();
        const int result = ShowMessageBox(QStringLiteral("Port COM3 is busy"), c.Type, c.Buttons, c.Default);
        // Without the box the other fields are empty, so the case stops here.
        ASSERT_TRUE(seen);
        EXPECT_EQ(text, QStringLiteral("Port COM3 is busy"));
        EXPECT_EQ(shown, c.Shown);
        EXPECT_NE(marked, nullptr);
        EXPECT_EQ(marked, expectedMark);
        EXPECT_EQ(icon, c.Icon);
        EXPECT_EQ(result, c.Result);
    }
}
