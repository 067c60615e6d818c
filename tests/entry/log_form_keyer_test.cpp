#include "entry_fixture.h"
#include "frame/globals.h"
#include "frame/vesta_status_display.h"
#include "platform/caps_lock.h"
#include "entry/message_macros.h"
#include "entry/options_form.h"
#include "entry/small_dialogs.h"
#include "fakes/fake_audio.h"
#include "platform/messages.h"
#include "rig/custom_keyer.h"
#include "rig/keyer_form.h"
#include "rig/ssb_keyer.h"
#include "rig/keyer_status.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class LogFormKeyerTest : public EntryLineTest {
protected:
    T_KeyerStatus *Status = nullptr;
    TCustomKeyer *Keyer = nullptr;

    void SetUp() override
    {
        EntryLineTest::SetUp();
        Status = new T_KeyerStatus;
        Status->CurrentKeyer = [this] { return Form->KeyerThread.get(); };
        KeyerStatus = Status;
        Form->SetKeyer(std::make_unique<TCustomKeyer>());
        Keyer = Form->KeyerThread.get();
    }
    void TearDown() override
    {
        KeyerStatus = nullptr;
        delete Status;
        EntryLineTest::TearDown();
    }
    void SelectMode(const QString &Mode) { Form->Mode->setCurrentIndex(Form->Mode->findText(Mode)); }
};

}

// The keyer keys only in "CW" and "C/S"; the keyer status window shows the panel of the mode.
TEST_F(LogFormKeyerTest, KeyingAndPanelFollowTheMode)
{
    const struct {
        const char *Mode;
        bool Keying;
        bool CWPanel;
    } cases[] = {{"CW", true, true}, {"SSB", false, false}, {"C/S", true, true}, {"S/C", false, false}, {"FM", false, false}};
    for (const auto &row : cases) {
        SelectMode(QString::fromLatin1(row.Mode));
        ASSERT_EQ(Form->Mode->currentText(), QString::fromLatin1(row.Mode));
        EXPECT_EQ(Keyer->KeyingEnabled(), row.Keying) << row.Mode;
        EXPECT_EQ(!Status->PanelCWKeyer->isHidden(), row.CWPanel) << row.Mode;
        EXPECT_EQ(Status->PanelSSBKeyer->isHidden(), row.CWPanel) << row.Mode;
    }
}

// The keyer's events: PTT on the display, the buffer on the status line, the device's speed in
// the spin, and the repeat timer once the keyer is idle with the repeat ticked.
TEST_F(LogFormKeyerTest, KeyerEvents)
{
    Keyer->PTTChanged(true);
    EXPECT_EQ(Status->VestaStatusDisplayPTT->Text, QStringLiteral("TX"));
    Keyer->PTTChanged(false);
    EXPECT_EQ(Status->VestaStatusDisplayPTT->Text, QStringLiteral("RX"));
    Keyer->AddText(QStringLiteral("cq test"));
    EXPECT_EQ(Form->PanelStatus->text(), QStringLiteral("CQ TEST"));
    Keyer->SpeedChanged(33);
    EXPECT_EQ(Status->Hitrost->value(), 33);

    Keyer->OnSent();  // still text queued: no repeat
    Status->RepeatCheck->setChecked(true);
    Keyer->OnSent();
    EXPECT_FALSE(Status->RepeatTimer->isActive());
    Keyer->Abort();  // idle: the repeat starts
    EXPECT_EQ(Form->PanelStatus->text(), QString());
    EXPECT_TRUE(Status->RepeatTimer->isActive());
    Form->EscapeClick();
    EXPECT_FALSE(Status->RepeatTimer->isActive());
}

// Speed up and down only in the CW modes; the popup's monitor and repeat toggles.
TEST_F(LogFormKeyerTest, PopupCommands)
{
    SelectMode(QStringLiteral("CW"));
    Form->QRQClick();
    Form->QRQClick();
    Form->QRSClick();
    EXPECT_EQ(Status->Hitrost->value(), 21);
    EXPECT_EQ(Keyer->Speed(), 21);
    SelectMode(QStringLiteral("SSB"));
    Form->QRQClick();
    EXPECT_EQ(Status->Hitrost->value(), 21);

    Form->MenuItemMonitorONOFFClick();
    EXPECT_TRUE(Status->SSBMonitor->isChecked());
    EXPECT_FALSE(Status->CWMonitor->isChecked());
    SelectMode(QStringLiteral("CW"));
    Form->MenuItemMonitorONOFFClick();
    EXPECT_TRUE(Status->CWMonitor->isChecked());
    EXPECT_TRUE(Keyer->Sidetone());
    Form->MenuItemAutorepeatONOFFClick();
    EXPECT_TRUE(Status->RepeatCheck->isChecked());
}

// Without a sound device the operator is told so; a missing file says nothing.
TEST_F(LogFormKeyerTest, VoiceMessagesWithoutADevice)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("message1.wav"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Form->PlayVoiceMessage(dir.filePath(QStringLiteral("none.wav"))));
    EXPECT_EQ(Form->StatusText(), QString());
    EXPECT_FALSE(Form->PlayVoiceMessage(file));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("No sound output device!"));
    EXPECT_FALSE(Form->RecordVoiceMessage(file));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("No sound input device!"));
    EXPECT_FALSE(Keyer->PTTState());
}

// A keyer replaced or dropped stops first; the window notes it.
TEST_F(LogFormKeyerTest, KeyerStopped)
{
    EXPECT_FALSE(Form->KeyerStopped);
    Form->SetKeyer(nullptr);
    EXPECT_TRUE(Form->KeyerStopped);
    Form->SetKeyer(std::make_unique<TCustomKeyer>());
    EXPECT_FALSE(Form->KeyerStopped);
}

// Caps Lock keys the PTT by its toggle state; Up and Down change the CW speed except in the
// locator and time fields, which keep their arrows.
TEST_F(LogFormKeyerTest, CapsLockAndArrows)
{
    SelectMode(QStringLiteral("CW"));
    bool caps = true;
    SetCapsLockSource([&] { return caps; });
    Form->Call->setFocus();
    QTest::keyClick(Form->Call, Qt::Key_CapsLock);
    EXPECT_TRUE(Keyer->PTTState());
    caps = false;
    QTest::keyClick(Form->Call, Qt::Key_CapsLock);
    EXPECT_FALSE(Keyer->PTTState());
    SetCapsLockSource({});

    const int speed = Status->Hitrost->value();
    QTest::keyClick(Form->Call, Qt::Key_Up);
    QTest::keyClick(Form->Call, Qt::Key_Up);
    QTest::keyClick(Form->Call, Qt::Key_Down);
    EXPECT_EQ(Status->Hitrost->value(), speed + 1);
    Form->Received_WWL->setFocus();
    QTest::keyClick(Form->Received_WWL, Qt::Key_Up);
    EXPECT_EQ(Status->Hitrost->value(), speed + 1);
}

namespace {

// A keyer whose send position the test moves.
class TTestKeyer : public TCustomKeyer {
public:
    void SentUpTo(int Position)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FSendIndex = Position;
    }
};

class MessageKeyTest : public LogFormKeyerTest {
protected:
    TTestKeyer *Test = nullptr;
    TFakeAudioEngine Audio;
    TFakeMixer Mixer;
    QTemporaryDir Home;

    void SetUp() override
    {
        LogFormKeyerTest::SetUp();
        qputenv("TROPOLOG_HOME", Home.path().toLocal8Bit());
        ::Keyer = new T_Keyer(nullptr, nullptr);
        OperatorForm = new T_Operator;
        auto keyer = std::make_unique<TTestKeyer>();
        Test = keyer.get();
        Form->SetKeyer(std::move(keyer));
        Keyer = Test;
        Form->VoiceKeyer = std::make_unique<TSSBKeyer>(&Audio, &Mixer);
        Form->VoiceKeyer->Settings = [] {
            TSSBSettings settings;
            settings.OutputDevice = 0;
            settings.InputDevice = 0;
            return settings;
        };
        Form->Call->setText(QStringLiteral("S51ABC"));
        Form->Sent_RST->SetText(QStringLiteral("599"));
        Form->Sent_QSO_number->SetText(QStringLiteral("7"));
    }
    void TearDown() override
    {
        Form->VoiceKeyer.reset();
        delete OperatorForm;
        OperatorForm = nullptr;
        delete ::Keyer;
        ::Keyer = nullptr;
        qunsetenv("TROPOLOG_HOME");
        LogFormKeyerTest::TearDown();
    }
};

}

// F4 in CW queues the message with its macros and the call padded; the call follows Call until
// the keyer has sent past it, and Call stays red while it can.
TEST_F(MessageKeyTest, CWMessageAndLiveCorrection)
{
    SelectMode(QStringLiteral("CW"));
    ::Keyer->CWMessage(QStringLiteral("F4"))->setText(QStringLiteral("$C $R $N / $U BK"));
    Form->FClick(QStringLiteral("F4"));
    const QString nine(9, QChar(CallFiller));
    EXPECT_EQ(Test->Buffer(), QStringLiteral("S51ABC") + nine + QStringLiteral(" 5NN TT7 / JN76TA BK"));
    EXPECT_EQ(Form->CallBufferPosition, 1);
    EXPECT_TRUE(Form->CanCorrectCall());

    Form->Call->setText(QStringLiteral("S51ABD"));  // the change handler corrects the buffer
    EXPECT_EQ(Test->Buffer().left(6), QStringLiteral("S51ABD"));
    EXPECT_EQ(Test->Buffer().mid(6, 9), nine);
    Test->OnSent();
    EXPECT_EQ(Form->Call->palette().color(QPalette::Base), QColor(Qt::red));

    Test->SentUpTo(16);  // past the call's room
    Form->Call->setText(QStringLiteral("S51ABE"));
    EXPECT_EQ(Test->Buffer().left(6), QStringLiteral("S51ABD"));
    EXPECT_FALSE(Form->CanCorrectCall());
    Test->OnSent();
    EXPECT_NE(Form->Call->palette().color(QPalette::Base), QColor(Qt::red));
}

// F1 stores the CQ frequency in every mode; in AM it sends nothing. Shift+F1 in SSB records, by
// operator into a folder of its own name; a folder that cannot be made is told.
TEST_F(MessageKeyTest, CQFrequencyAndVoiceFiles)
{
    SelectMode(QStringLiteral("AM"));
    Form->SetRigFrequency(144305000);
    Form->FClick(QStringLiteral("F1"));
    EXPECT_EQ(Form->Log->BandData(BandIndexOf(QStringLiteral("144 MHz")))->CQFrequency, 144305000);
    EXPECT_EQ(Test->BufferLength(), 0);
    EXPECT_TRUE(Audio.Played.isEmpty());

    SelectMode(QStringLiteral("SSB"));
    Options->CheckMessagesByOperator->setChecked(true);
    OperatorForm->Operator->SetText(QStringLiteral("S51ABC/P"));
    Form->FClick(QStringLiteral("SF1"));
    const QString expected = Home.path() + QStringLiteral("/profiles/S51ABC_P/messageF1.wav");
    EXPECT_EQ(Audio.Recorded, QStringList{expected});
    EXPECT_EQ(Form->RecordingFile, expected);
    Form->FClick(QStringLiteral("SF1"));  // a running recording: Escape stops it
    EXPECT_EQ(Form->RecordingFile, QString());

    // Playing names the file once it exists.
    QFile(expected).open(QIODevice::WriteOnly);
    Form->FClick(QStringLiteral("F1"));
    EXPECT_EQ(Audio.Played, QStringList{expected});
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Playing ") + expected);

    // "profiles" is a file: no folder can be made under it.
    QDir(Home.path() + QStringLiteral("/profiles")).removeRecursively();
    QFile(Home.path() + QStringLiteral("/profiles")).open(QIODevice::WriteOnly);
    TScopedMessageCapture messages;
    Form->FClick(QStringLiteral("SF2"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Can not create directory for ssb message: ") + Home.path() +
                                            QStringLiteral("/profiles/S51ABC_P/messageF2.wav")});
    EXPECT_EQ(Form->RecordingFile, QString());
}

// The number shown when a contact began is the number stored, though another station stores
// that number on the band meanwhile; the clash is told, and the next contact takes the next
// free number. Before the contact begins the clock keeps the number current.
TEST_F(MessageKeyTest, ABegunContactKeepsTheNumberItWasShownWith)
{
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
    SelectMode(QStringLiteral("CW"));
    // A notice goes as soon as the next contact is stored.
    Form->NoticeReadMs = 0;
    const struct {
        const char *Began;
        const char *Typed;    // into Call (after the default "S5") before the other station stores
        const char *Message;  // sent by F3 before that
        bool Keeps;
    } cases[] = {
        {"a letter typed into Call", "1", "", true},
        {"the number sent before the call", "", "$R $n", true},
        {"a message without the number", "", "TEST $M", false},
        {"nothing but the default call", "", "", false},
    };
    Form->Log->DefaultCall = QStringLiteral("S5");
    int n = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Began);
        ++n;
        Form->MenuItemClearQSO1Click();
        Form->EntryClock->ClockTimerTimer();
        ASSERT_EQ(Form->Call->text(), QStringLiteral("S5"));
        const int shown = Form->Sent_QSO_number->text().toInt();
        ASSERT_GT(shown, 0);
        if (*row.Message) {
            ::Keyer->CWMessage(QStringLiteral("F3"))->setText(QLatin1String(row.Message));
            Form->FClick(QStringLiteral("F3"));
        }
        const QString typed = QLatin1String(row.Typed);
        if (!typed.isEmpty())
            TypeInto(Form->Call, typed);

        const QString otherCall = QStringLiteral("S52OT%1").arg(QChar(u'A' + n));
        other->Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points) VALUES"
                                   " ('2024-05-04', '13:0%2', '144 MHz', %3, '%4', 1)")
                        .arg(ContestTableName)
                        .arg(n)
                        .arg(shown)
                        .arg(otherCall));
        for (int tick = 0; tick < 3; ++tick)
            Form->EntryClock->ClockTimerTimer();
        const int expected = row.Keeps ? shown : shown + 1;
        EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(expected));

        const QString call = QStringLiteral("S51KE%1").arg(QChar(u'A' + n));
        EnterContact(call.mid(2 + typed.size()), QStringLiteral("5"), QStringLiteral("JN65AB"));
        TQuery stored(*Db, QStringLiteral("SELECT Sent_QSO_number FROM %1 WHERE Call=:Call").arg(ContestTableName));
        stored.BindText(QStringLiteral("Call"), call);
        ASSERT_TRUE(stored.Next());
        EXPECT_EQ(stored.Int(0), expected);
        EXPECT_EQ(Form->StatusText(),
                  row.Keeps ? QStringLiteral("Number %1 on 144 MHz is also used by %2").arg(shown).arg(otherCall)
                            : QString());
        // The next contact takes the next free number.
        EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(expected + 1));
    }
}

// A line cleared while another station held the table shows no number; the clock gives it one
// though a call is typed meanwhile, since none was shown.
TEST_F(MessageKeyTest, AnEmptyNumberIsFilledThoughACallIsTyped)
{
    Form->MenuItemClearQSO1Click();
    Form->EntryClock->ClockTimerTimer();
    const QString next = Form->Sent_QSO_number->text();
    ASSERT_FALSE(next.isEmpty());
    Form->Sent_QSO_number->SetText(QString());
    TypeInto(Form->Call, QStringLiteral("S51"));
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(Form->Sent_QSO_number->text(), next);
}
