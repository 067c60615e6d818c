#include "entry_fixture.h"
#include "frame/globals.h"
#include "frame/vesta_status_display.h"
#include "platform/caps_lock.h"
#include "rig/custom_keyer.h"
#include "rig/keyer_status.h"
#include <QCheckBox>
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
