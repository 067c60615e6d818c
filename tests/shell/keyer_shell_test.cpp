// The keyers in the running program: the keyer windows made at start, the keyer built from the
// port setup, the keyer status and the message texts kept at exit.
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "rig/cw_keyer.h"
#include "rig/keyer_form.h"
#include "rig/keyer_status.h"
#include "rig/messages_form.h"
#include "rig/winkey.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class KeyerShellTest : public TProgramTest {
protected:
    KeyerShellTest() : TProgramTest(TClockKind::Real) {}
    void Start() { StartProgram(); }
    void Stop() { StopProgram(); }
    void Write(const QString &Section, const QString &Key, const QString &Value)
    {
        TIniFile ini(MainIni());
        ini.WriteString(Section, Key, Value);
    }
    QString Read(const QString &Section, const QString &Key) { return IniKey(MainIni(), Section, Key); }
};

}

// Start: the keyer windows exist, the menu items are there, the keyer takes the stored speed
// and monitor. Exit: the keyer status and its group's placement are written, the message texts
// too; the next start shows them.
TEST_F(KeyerShellTest, KeyerWindowsAtStartAndExit)
{
    Write(QStringLiteral("KeyerStatus"), QStringLiteral("CWSpeed"), QStringLiteral("27"));
    Write(QStringLiteral("KeyerStatus"), QStringLiteral("CWMonitor"), QStringLiteral("1"));
    Start();
    ASSERT_NE(KeyerStatus, nullptr);
    ASSERT_NE(Keyer, nullptr);
    ASSERT_NE(MessagesForm, nullptr);
    EXPECT_EQ(MainWindow->MenuItemViewKeyerStatus->text(), QStringLiteral("CW/Voice keyer status"));
    EXPECT_EQ(MainWindow->MenuItemSettingsKeyer->text(), QStringLiteral("CW/SSB keyer"));
    ASSERT_NE(MainWindow->KeyerItem(QStringLiteral("F1")), nullptr);
    EXPECT_EQ(MainWindow->KeyerItem(QStringLiteral("F1"))->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(MainWindow->KeyerItem(QStringLiteral("SF10"))->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F10));
    EXPECT_EQ(MainWindow->MenuItemKeyerKeys.size(), 20);

    auto *cw = dynamic_cast<TCWKeyer *>(LogForm->KeyerThread.get());
    ASSERT_NE(cw, nullptr);  // KeyerType 0
    EXPECT_EQ(KeyerStatus->Hitrost->value(), 27);
    EXPECT_EQ(cw->Speed(), 27);
    EXPECT_TRUE(cw->Sidetone());
    EXPECT_EQ(cw->GetToneFrequency(), 800);
    EXPECT_EQ(cw->PTTLead(), 200);

    KeyerStatus->Hitrost->setValue(31);
    KeyerStatus->AutoRepeatPause->clear();
    Keyer->CWMessage(QStringLiteral("F3"))->setText(QStringLiteral("LOC? BK"));
    Stop();
    EXPECT_EQ(Read(QStringLiteral("KeyerStatus"), QStringLiteral("CWSpeed")), QStringLiteral("31"));
    EXPECT_EQ(Read(QStringLiteral("KeyerStatus"), QStringLiteral("AutoRepeatPause")), QStringLiteral("3000"));
    EXPECT_NE(Read(QStringLiteral("KeyerStatus"), QStringLiteral("Floating")), QStringLiteral("<none>"));
    EXPECT_EQ(Read(QStringLiteral("CWKeyer"), QStringLiteral("MessageF3")), QStringLiteral("LOC? BK"));

    Start();
    EXPECT_EQ(KeyerStatus->Hitrost->value(), 31);
    EXPECT_EQ(Keyer->CWMessage(QStringLiteral("F3"))->text(), QStringLiteral("LOC? BK"));
}

// The keyer from [_PortSetup]: its type, tone and PTT delay, and the message of a port that
// cannot be opened.
TEST_F(KeyerShellTest, KeyerFromThePortSetup)
{
    Write(QStringLiteral("_PortSetup"), QStringLiteral("KeyerType"), QStringLiteral("1"));
    Write(QStringLiteral("_PortSetup"), QStringLiteral("SpeakerFreq"), QStringLiteral("600"));
    Write(QStringLiteral("_PortSetup"), QStringLiteral("PTTDelay"), QStringLiteral("50"));
    Write(QStringLiteral("_PortSetup"), QStringLiteral("CWPort"), QStringLiteral("1"));
    Write(QStringLiteral("_PortSetup"), QStringLiteral("CWComPort"), Dir.filePath(QStringLiteral("ttyNONE")));
    TScopedMessageCapture messages;
    Start();
    auto *winkey = dynamic_cast<TK1ELWinKey *>(LogForm->KeyerThread.get());
    ASSERT_NE(winkey, nullptr);
    EXPECT_EQ(winkey->GetToneFrequency(), 600);
    EXPECT_EQ(winkey->PTTTail(), 50);
    EXPECT_EQ(winkey->KeyerPortKind(), 1);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Error opening port ") + Dir.filePath(QStringLiteral("ttyNONE")) +
                                            QStringLiteral(". CW keyer will not function!")});

    // A PC keyer on a parallel port without its driver says so once.
    messages.Clear();
    Write(QStringLiteral("_PortSetup"), QStringLiteral("KeyerType"), QStringLiteral("0"));
    Write(QStringLiteral("_PortSetup"), QStringLiteral("CWPort"), QStringLiteral("2"));
    Write(QStringLiteral("_PortSetup"), QStringLiteral("PortAddress"), QStringLiteral("632"));
    if (!FindParallelPortDevice(632).isEmpty())
        GTEST_SKIP() << "this machine has a parallel port at $278";
    MainWindow->ApplyPortSetup();
    auto *cw = dynamic_cast<TCWKeyer *>(LogForm->KeyerThread.get());
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->KeyerPortKind(), 2);
    EXPECT_FALSE(cw->ParallelPortOpen());
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Error opening port LPT $278. CW keyer will not function!")});
}
