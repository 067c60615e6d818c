/*
 * Drives the keyer status panel, the keyer settings form and the messages form through their
 * widgets. It checks the state they show, the keyer calls they make, and what they write to and
 * read from an INI file. The status tests share one fixture whose keyer, F-key and mute hooks are
 * lambdas. These either hand back a local TCustomKeyer or record each call in a list, so a test
 * can read what the panel asked for without a real rig. The form tests build their own forms, and
 * the INI tests use a temporary directory so each run starts from an empty file.
 */
#include "frame/vesta_status_display.h"
#include "platform/ini_file.h"
#include "rig/custom_keyer.h"
#include "rig/keyer_form.h"
#include "rig/keyer_status.h"
#include "rig/messages_form.h"
#include "test_support.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so every status test gets a fresh panel and keyer and
// starts with empty Commands and Mutes lists.
class KeyerStatusTest : public ::testing::Test {
protected:
    T_KeyerStatus Status;
    TCustomKeyer Keyer;
    QList<QAction *> Commands;
    QList<bool> Mutes;

    void SetUp() override
    {
        // The panel reaches the keyer through this hook, so speed and sidetone changes land on
        // Keyer, where the tests read them back.
        Status.CurrentKeyer = [this] { return &Keyer; };
        // Each F-key action the panel fires is recorded here instead of being run, so RepeatTick
        // can count how often the tick fired.
        Status.FKeyCommand = [this](QAction *Item) { Commands << Item; };
        // Each mute request is appended in order; SpeedFromSliderAndSpin expects exactly one true
        // after a single click on the voice monitor.
        Status.MuteLine = [this](bool On) { Mutes << On; };
    }
};

}

// Checks the values the panel has before any INI file is read, then that ShowPTT switches the PTT
// display text to TX and back to RX.
TEST_F(KeyerStatusTest, DesignedState)
{
    EXPECT_EQ(Status.windowTitle(), QStringLiteral("CW/Voice keyer status"));
    EXPECT_EQ(Status.Group()->IniSection, QStringLiteral("KeyerStatus"));
    EXPECT_EQ(Status.Hitrost->value(), 20);
    EXPECT_EQ(Status.Hitrost->minimum(), 5);
    EXPECT_EQ(Status.Hitrost->maximum(), 70);
    EXPECT_EQ(Status.HitrostSlider->value(), 20);
    EXPECT_EQ(Status.RepeatCheck->text(), QStringLiteral("Repeat-pause of (ms) "));
    EXPECT_EQ(Status.AutoRepeatPause->text(), QStringLiteral("3000"));
    EXPECT_EQ(Status.VestaStatusDisplayPTT->Text, QStringLiteral("RX"));
    EXPECT_FALSE(Status.RepeatTimer->isActive());
    Status.ShowPTT(true);
    EXPECT_EQ(Status.VestaStatusDisplayPTT->Text, QStringLiteral("TX"));
    Status.ShowPTT(false);
    EXPECT_EQ(Status.VestaStatusDisplayPTT->Text, QStringLiteral("RX"));
}

// The slider sets the spin and the keyer; a speed typed beyond the slider's range stays as
// typed while the slider stops at its end.
TEST_F(KeyerStatusTest, SpeedFromSliderAndSpin)
{
    Status.HitrostSlider->setValue(35);
    EXPECT_EQ(Status.Hitrost->value(), 35);
    EXPECT_EQ(Keyer.Speed(), 35);

    Status.Hitrost->selectAll();
    // Typing replaces the selected 20. 70 is the spin's maximum and lies past the slider's top, so
    // the slider stops at 60 while the spin and the keyer keep 70.
    QTest::keyClicks(Status.Hitrost, QStringLiteral("70"));
    EXPECT_EQ(Status.Hitrost->value(), 70);
    EXPECT_EQ(Status.HitrostSlider->value(), 60);
    EXPECT_EQ(Keyer.Speed(), 70);

    // The CW monitor acts on the keyer's sidetone, while the voice monitor goes out through the
    // MuteLine hook, not through the keyer.
    Status.CWMonitor->click();
    EXPECT_TRUE(Keyer.Sidetone());
    Status.SSBMonitor->click();
    EXPECT_EQ(Mutes, QList<bool>{true});
}

// The pause edit takes digits only; empty reads as 3000.
TEST_F(KeyerStatusTest, RepeatPause)
{
    // Each row is what is typed, what the edit then holds and what RepeatPause returns. "12a-3"
    // keeps only 123, and an edit left empty, whether typed so or emptied by dropped letters,
    // reads as 3000.
    const struct {
        const char *Typed;
        const char *Text;
        int Pause;
    } cases[] = {{"1500", "1500", 1500}, {"0", "0", 0}, {"", "", 3000}, {"12a-3", "123", 123}, {"abc", "", 3000}};
    for (const auto &row : cases) {
        // Cleared first so each row types into an empty edit rather than appending to the previous
        // row's digits.
        Status.AutoRepeatPause->clear();
        QTest::keyClicks(Status.AutoRepeatPause, QString::fromLatin1(row.Typed));
        EXPECT_EQ(Status.AutoRepeatPause->text(), QString::fromLatin1(row.Text)) << row.Typed;
        EXPECT_EQ(Status.RepeatPause(), row.Pause) << row.Typed;
    }
}

// Only F1 repeats: the tick runs the F-key command while the last message is the repeat item.
TEST_F(KeyerStatusTest, RepeatTick)
{
    // Only f1 is the repeat item. With the sender also f1 the tick fires once, while f3 or a null
    // sender add nothing, so Commands stays at one entry.
    QAction f1(QStringLiteral("F1")), f3(QStringLiteral("F3"));
    Status.LastMessageItem = &f1;
    Status.LastMessageSender = &f1;
    Status.RepeatTimerTimer();
    EXPECT_EQ(Commands, QList<QAction *>{&f1});
    Status.LastMessageSender = &f3;
    Status.RepeatTimerTimer();
    Status.LastMessageSender = nullptr;
    Status.RepeatTimerTimer();
    EXPECT_EQ(Commands.size(), 1);
}

TEST_F(KeyerStatusTest, PanelByMode)
{
    // C/S behaves like CW and S/C like SSB. RTTY is unknown, so the panels keep the state the AM
    // row left: CW hidden, voice shown.
    const struct {
        const char *Mode;
        bool CW, Voice;
    } cases[] = {{"CW", true, false}, {"SSB", false, true}, {"C/S", true, false}, {"S/C", false, true},
                 {"FM", false, true}, {"AM", false, true},  {"RTTY", false, true}};  // unknown: unchanged
    for (const auto &row : cases) {
        Status.ShowPanelForMode(QString::fromLatin1(row.Mode));
        // isHidden is read rather than isVisible because the panel is never shown, and isVisible
        // would be false for both panels.
        EXPECT_EQ(!Status.PanelCWKeyer->isHidden(), row.CW) << row.Mode;
        EXPECT_EQ(!Status.PanelSSBKeyer->isHidden(), row.Voice) << row.Mode;
    }
}

// [KeyerStatus] written at close and read at start.
TEST_F(KeyerStatusTest, KeyerStatusSection)
{
    // A fresh temporary directory means the first load finds no keys and must fall back to 3000 ms
    // and speed 20.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("Tropolog.ini")));
    Status.LoadKeyerStatus(ini);  // fixed defaults
    EXPECT_EQ(Status.AutoRepeatPause->text(), QStringLiteral("3000"));
    EXPECT_EQ(Status.Hitrost->value(), 20);
    // An emptied pause edit is saved as 3000, the same value RepeatPause gives for an empty edit.
    Status.AutoRepeatPause->setText(QString());
    Status.RepeatCheck->setChecked(true);
    Status.CWMonitor->setChecked(true);
    Status.Hitrost->setValue(33);
    Status.SaveKeyerStatus(ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("KeyerStatus"), QStringLiteral("AutoRepeatPause"), QString()),
              QStringLiteral("3000"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("KeyerStatus"), QStringLiteral("CWSpeed"), QString()), QStringLiteral("33"));

    // A second panel loads what the first saved, so the check boxes and the speed round-trip
    // through the KeyerStatus section; SSBMonitor was never checked and stays off.
    T_KeyerStatus other;
    other.LoadKeyerStatus(ini);
    EXPECT_TRUE(other.RepeatCheck->isChecked());
    EXPECT_TRUE(other.CWMonitor->isChecked());
    EXPECT_FALSE(other.SSBMonitor->isChecked());
    EXPECT_EQ(other.Hitrost->value(), 33);
}

// The message texts: designed from a fresh INI file, kept when the form is destroyed, read at
// the next start.
TEST(KeyerForm, MessagesKeptInTheIniFile)
{
    // The braces end the first form before a new TIniFile opens the same path, so the later reads
    // see what the destroyed form wrote.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tropolog.ini"));
    {
        TIniFile ini(path);
        T_Keyer form(nullptr, &ini);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Keyer settings"));
        // Edits exist for F1 to F10 only: F11 gives null, F10 is designed empty, and F1 and F4
        // carry default texts built from $ macros.
        EXPECT_EQ(form.CWMessage(QStringLiteral("F1"))->text(), QStringLiteral("CQ CQ TEST DE $M  $M  $M  TEST K"));
        EXPECT_EQ(form.CWMessage(QStringLiteral("F4"))->text(), QStringLiteral("$C $H $R $N / $U BK"));
        EXPECT_EQ(form.CWMessage(QStringLiteral("F10"))->text(), QString());
        EXPECT_EQ(form.SSBMessage(QStringLiteral("F7"))->text(), QStringLiteral("message7.wav"));
        EXPECT_EQ(form.CWMessage(QStringLiteral("F11")), nullptr);
        form.CWMessage(QStringLiteral("F3"))->setText(QStringLiteral("LOC? BK"));
        form.SSBMessage(QStringLiteral("F2"))->setText(QStringLiteral("cq.wav"));
    }
    TIniFile ini(path);
    // F1 was never edited yet is found in the file, so designed texts are written as well as
    // changed ones.
    EXPECT_EQ(ini.ReadString(QStringLiteral("CWKeyer"), QStringLiteral("MessageF3"), QString()), QStringLiteral("LOC? BK"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CWKeyer"), QStringLiteral("MessageF1"), QString()),
              QStringLiteral("CQ CQ TEST DE $M  $M  $M  TEST K"));
    T_Keyer again(nullptr, &ini);
    EXPECT_EQ(again.CWMessage(QStringLiteral("F3"))->text(), QStringLiteral("LOC? BK"));
    EXPECT_EQ(again.SSBMessage(QStringLiteral("F2"))->text(), QStringLiteral("cq.wav"));
}

// A double-click on a macro label appends its code to the edit that has the focus.
TEST(KeyerForm, MacroLabelDoubleClick)
{
    // The form is shown so focus can move; the focus assertion makes sure the double-clicks target
    // the edit that really holds it.
    T_Keyer form;
    form.show();
    QLineEdit *f10 = form.CWMessage(QStringLiteral("F10"));
    f10->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(form.focusWidget(), f10);
    // MacroLabels 0 and 3 are the $M and $H labels. Each double-click appends its code and a
    // space, giving "$M $H " with the cursor at 6, the end of the text.
    QTest::mouseDClick(form.MacroLabels[0], Qt::LeftButton);  // "$M - my call"
    QTest::mouseDClick(form.MacroLabels[3], Qt::LeftButton);  // "$H - GA ..."
    EXPECT_EQ(f10->text(), QStringLiteral("$M $H "));
    EXPECT_EQ(f10->cursorPosition(), 6);
    // Typed text is upper case.
    QTest::keyClicks(f10, QStringLiteral("tu"));
    EXPECT_EQ(f10->text(), QStringLiteral("$M $H TU"));
}

// The keyboard line: letters, digits and the Morse signs go to the keyer one by one, other
// characters are dropped, Backspace takes back the last one, Esc aborts, Enter and Alt+K end
// the line and leave the keyer sending.
TEST(MessagesForm, KeyboardLine)
{
    T_MessagesForm form;
    TCustomKeyer keyer;
    int qrq = 0;
    form.OnQRQ = [&qrq] { ++qrq; };

    // Each ending gives the key that closes the line, the dialog result it must produce and what
    // EndKeyboard leaves in the buffer. Esc leaves 0, while Enter and Alt+K keep the 7 characters
    // of "C Q DE?".
    const struct {
        const char *Name;
        std::function<void()> End;
        int Result;
        int BufferLeft;
    } endings[] = {
        {"Esc", [&form] { QTest::keyClick(form.Messages, Qt::Key_Escape); }, QDialog::Rejected, 0},
        {"Enter", [&form] { QTest::keyClick(form.Messages, Qt::Key_Return); }, QDialog::Accepted, 7},
        {"Alt+K", [&form] { QTest::keyClick(form.Messages, Qt::Key_K, Qt::AltModifier); }, QDialog::Accepted, 7},
    };
    for (const auto &row : endings) {
        // The buffer is cleared for each row so every row's count starts from zero and earlier
        // text cannot hide an emptied buffer.
        keyer.ClearBuffer();
        form.BeginKeyboard(&keyer);
        form.show();
        form.Messages->setFocus();
        // Lower case goes to the keyer as upper case and '!' is dropped, giving "C Q DEX".
        QTest::keyClicks(form.Messages, QStringLiteral("c q de!x"));
        EXPECT_EQ(keyer.Buffer(), QStringLiteral("C Q DEX")) << row.Name;
        // Backspace takes the X out of the keyer buffer as well as out of the line.
        QTest::keyClick(form.Messages, Qt::Key_Backspace);
        EXPECT_EQ(keyer.Buffer(), QStringLiteral("C Q DE")) << row.Name;
        // '?' is a Morse sign, so it reaches both the line and the buffer and makes the 7
        // characters counted at the end.
        QTest::keyClicks(form.Messages, QStringLiteral("?"));
        EXPECT_EQ(form.Messages->text(), QStringLiteral("C Q DE?")) << row.Name;
        row.End();
        EXPECT_EQ(form.result(), row.Result) << row.Name;
        // EndKeyboard gets the result the key produced: Rejected empties the buffer, and Accepted
        // leaves it for the keyer to send.
        form.EndKeyboard(form.result());
        EXPECT_EQ(keyer.BufferLength(), row.BufferLeft) << row.Name;
    }
    // As the editor of a message nothing is keyed.
    form.BeginKeyboard(nullptr);
    // The window is activated and waited for so the key events below reach an active window.
    form.setWindowTitle(QStringLiteral("Set F3 message!"));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Messages->setFocus();
    // With no keyer the '!' stays in the text, unlike on the keyed line, and letters still become
    // upper case.
    QTest::keyClicks(form.Messages, QStringLiteral("a!"));
    EXPECT_EQ(form.Messages->text(), QStringLiteral("A!"));
    // Up does not edit the line; it calls OnQRQ, counted once in qrq.
    QTest::keyClick(form.Messages, Qt::Key_Up);
    EXPECT_EQ(qrq, 1);
    form.hide();
}
