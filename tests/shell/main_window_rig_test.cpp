// Rig control through the main window: the rig on a pty, the CAT button, the entry line
// following and setting the rig, the contact stored with the rig's frequency.
#include "../fakes/pty_pair.h"
#include "core/contest_table.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "program_keys.h"
#include "rig/station.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Spaces are removed first so a frame can be written in readable groups; QByteArray::fromHex then
// turns each pair of hex digits into one byte, so "0A 0B" gives the two bytes 0x0A and 0x0B.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// Lets each test start the program, and open a fresh contest file named Rig.vhf in the fixture's
// directory, after it has written its own settings.
class MainWindowRigTest : public TProgramTest {
protected:
    void Start() { StartProgram(); }
    bool NewContest() { return NewContestWith(Dir.filePath(QStringLiteral("Rig.vhf")), {.Name = QStringLiteral("Rig")}); }
};

}

TEST_F(MainWindowRigTest, TheEntryLineFollowsAndSetsAnIcomOnItsPort)
{
    // The program is pointed at end A of the pair, and the test plays the rig on end B, reading
    // what the program sends and writing the rig's answers.
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer rig(pair.B());
    {
        // The block ends this TIniFile before the program starts and reads the same file, which
        // now names the port and the rig model with the rig marked as connected.
        TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
        ini.WriteBool(QStringLiteral("_PortSetup"), QStringLiteral("RigConnected"), true);
        ini.WriteString(QStringLiteral("_PortSetup"), QStringLiteral("CATPort"), pair.A());
        ini.WriteString(QStringLiteral("CAT"), QStringLiteral("ModelType"), QStringLiteral("IC-706MkIIG"));
    }
    // Messages are captured so the last check can require that the whole run showed none.
    TScopedMessageCapture messages;
    Start();
    ASSERT_TRUE(NewContest());
    ASSERT_NE(LogForm->CATPort, nullptr);
    EXPECT_FALSE(LogForm->CATPort->Connected()) << "closed until CAT is pressed";
    ASSERT_NE(MainWindow->SpeedBtn_CAT, nullptr);
    EXPECT_EQ(MainWindow->SpeedBtn_CAT->text(), QStringLiteral("CAT"));
    EXPECT_EQ(MainWindow->SpeedBtn_CAT->toolTip(), QStringLiteral("Enable CIV interfacing"));
    // The band starts at 144 MHz, so moving to 432 MHz below can only come from following the
    // rig's report.
    LogForm->Band->setCurrentIndex(LogForm->Band->findText(QStringLiteral("144 MHz")));

    // Pressing CAT opens the port and takes the model name from the settings; the button's text
    // and tool tip were checked beforehand.
    MainWindow->SpeedBtn_CAT->click();
    EXPECT_TRUE(MainWindow->CatEnabled);
    EXPECT_EQ(LogForm->Station->ModelName, QStringLiteral("IC-706MkIIG"));
    // The first poll, echoed as on a CI-V line, then the rig's frequency report.
    EXPECT_EQ(rig.Take(6), Hex("FEFE58E104FD"));
    // The program's own poll comes back first, as it would on a shared line, and is followed by
    // the rig's frequency and mode frames; the entry line then follows them to 432 MHz, with the
    // exact frequency shown in the label.
    rig.Write(Hex("FEFE58E104FD FEFEE15803 0000203204 FD FEFEE15804 01 FD"));
    EXPECT_TRUE(WaitUntil([] { return LogForm->Band->currentText() == QStringLiteral("432 MHz"); }));
    EXPECT_EQ(LogForm->LabelFrequencyHz(), 432200000);
    EXPECT_TRUE(LogForm->LabelFrequency->isVisible());
    rig.Write(Hex("FEFEE15803 0000203204 FD"));  // answered: green at the next tick
    EXPECT_TRUE(WaitUntil([] { return T_LogForm::CATButtonColor(MainWindow->SpeedBtn_CAT) == QColor(0, 128, 0); }));

    rig.Collect(5);
    // A bare frequency typed into the call field and ended with Return sets the rig; 144300 must
    // reach the rig as the set frame awaited next, and the band follows back to 144 MHz.
    TypeInto(LogForm->Call, QStringLiteral("144300\r"));
    EXPECT_TRUE(WaitUntil([&] { return rig.Received.contains(Hex("FEFE58E105 0000304401 FD")); }));
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("144 MHz"));
    // The stored contact takes the rig's frequency, so 144300 is saved as "144.300,00" with a
    // comma decimal and the band 144 MHz.
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    TQuery q(*DBF->ContestDatabase(),
             QStringLiteral("SELECT Freq, Band FROM %1 WHERE Call='S51XYZ'").arg(ContestTableName));
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Text(0), QStringLiteral("144.300,00"));
    EXPECT_EQ(q.Text(1), QStringLiteral("144 MHz"));

    // A second click turns CAT off, which clears the model name, closes the port and turns the
    // button black again.
    MainWindow->SpeedBtn_CAT->click();
    EXPECT_FALSE(MainWindow->CatEnabled);
    EXPECT_TRUE(LogForm->Station->ModelName.isEmpty());
    EXPECT_FALSE(LogForm->CATPort->Connected());
    EXPECT_EQ(T_LogForm::CATButtonColor(MainWindow->SpeedBtn_CAT), QColor(Qt::black));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowRigTest, PortSetupSitsAfterUserDataInTheSettingsMenu)
{
    Start();
    const QList<QAction *> items = MainWindow->MenuSettings->actions();
    const int userData = int(items.indexOf(MainWindow->MenuItemSettingsUserData));
    ASSERT_GE(userData, 0);
    ASSERT_LT(userData + 1, items.size());
    EXPECT_EQ(items[userData + 1], MainWindow->MenuItemSettingsPortSetup);
    EXPECT_EQ(MainWindow->MenuItemSettingsPortSetup->text(), QStringLiteral("Port setup"));
}
