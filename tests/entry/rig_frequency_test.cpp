// The entry window asks the rig for a frequency its protocol cannot carry: nothing reaches the
// rig, the frequency shown stays the rig's, and the status line says so.
#include "../fakes/pty_pair.h"
#include "core/frequency.h"
#include "entry_fixture.h"
#include "platform/ini_file.h"
#include "rig/rig_models.h"
#include <QTimer>

TEST_F(EntryLineTest, RigFrequencyTheProtocolCannotCarryIsRefusedAndTold)
{
    // The form's CAT port opens end A of a pseudo-terminal pair, and the peer on end B reads
    // whatever bytes reach the rig's side.
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer radio(pair.B());
    // The port setup is written to an INI file and applied, which makes the form open its CAT port
    // on end A.
    TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
    ini.WriteBool(QStringLiteral("_PortSetup"), QStringLiteral("RigConnected"), true);
    ini.WriteString(QStringLiteral("_PortSetup"), QStringLiteral("CATPort"), pair.A());
    Form->ApplyPortSetup(ini, false);
    ASSERT_NE(Form->CATPort, nullptr);

    // Each model gets one frequency its protocol cannot carry and one it can; for example, the
    // IC-735 refuses 144.3 MHz but takes 50.15 MHz.
    const struct {
        const char *Model;
        qint64 Hz;
        bool Carried;
    } cases[] = {
        {"IC-735", 144300000, false},       {"IC-735", 50150000, true},
        {"IC-706MkIIG", 10368200000, false}, {"IC-706MkIIG", 432200000, true},
        {"TS-2000", 144000000000, false},   {"TS-2000", 144300000, true},
        {"FT-2000", 144300000, false},      {"FT-2000", 50150000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Model) + " " + std::to_string(c.Hz));
        Form->ReplaceStation(CreateRig(QString::fromLatin1(c.Model)));
        // Polling is stopped, so during a case only SetRigFrequency writes to the port.
        Form->Station->PollTimer()->stop();
        Form->Station->SetActive(true);
        ASSERT_TRUE(Form->CATPort->Connected());
        // The VFO starts at 50.1 MHz, the value a refused frequency must leave in place; the
        // status panel is cleared and leftover bytes are drained so each case starts clean.
        Form->Station->ActiveVFO()->UpdateFrequency(50100000);
        Form->PanelStatus->clear();
        radio.Collect(20);

        Form->SetRigFrequency(c.Hz);
        // A carried frequency must send at least one byte; a refused one must send nothing within
        // the collection wait.
        const QByteArray received = c.Carried ? radio.Take(1) : radio.Collect(50);
        EXPECT_EQ(received.isEmpty(), !c.Carried) << received.toHex(' ').toStdString();
        EXPECT_EQ(Form->Station->ActiveVFO()->Frequency, c.Carried ? c.Hz : 50100000);
        EXPECT_EQ(Form->LabelFrequencyHz(), c.Carried ? c.Hz : 50100000);
        if (c.Carried) {
            EXPECT_FALSE(Form->PanelStatus->text().contains(QStringLiteral("cannot be set")));
        } else {
            EXPECT_EQ(Form->PanelStatus->text(), QStringLiteral("The rig cannot be set to ") + FrequencyToKHzText(c.Hz));
        }
        Form->Station->SetActive(false);
    }
}
