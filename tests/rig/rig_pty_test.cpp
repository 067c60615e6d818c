// Every driver family over a real serial line: a socat pty pair, the rig's end opened through
// TComPort and QSerialPort, a simulated rig on the other end.
#include "../fakes/fake_serial_lines.h"
#include "../fakes/pty_pair.h"
#include "rig_on_pty.h"
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Strips every space and decodes the rest as hex, so "FEFE 58" and "FEFE58" give the same three
// bytes.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

QByteArray Repeat(char Byte, int Count)
{
    return QByteArray(Count, Byte);
}

// One poll tick of a case: the bytes the tick must put on the line and the bytes the simulated rig
// writes back.
struct TPollStep {
    QByteArray Poll;    // what the tick sends (empty: nothing)
    QByteArray Answer;  // what the rig answers
};

struct TFamilyCase {
    const char *Model;
    bool Echo;  // a CI-V line returns every frame to its sender
    std::vector<TPollStep> Steps;
    // Frequency the in-use VFO must hold once every step's answer is parsed.
    qint64 Hz;
    TRigMode Mode;
    int InUse;  // VFO in use after the answers
    // The set step: SetFrequency(SetHz) must write exactly SetHzBytes, and SetMode(SetMode)
    // exactly SetModeBytes.
    qint64 SetHz;
    QByteArray SetHzBytes;
    TRigMode SetMode;
    QByteArray SetModeBytes;
};

// Builds a status block: one flag byte, four zero bytes, then two records of RecordSize bytes with
// the mode at byte 7. A 14-byte record holds the frequency as a big-endian 32-bit value in bytes 1
// to 4; any other size holds hz / 10 in bytes 1 to 3. For example, 7050000 in a 16-byte record
// gives tens = 705000 = 0x0AC1E8, so bytes 1 to 3 are 0A C1 E8.
QByteArray FT920Block(quint8 Flags, quint32 HzA, quint8 ModeA, quint32 HzB, quint8 ModeB, int RecordSize)
{
    auto record = [&](quint32 hz, quint8 mode) {
        QByteArray r(RecordSize, '\0');
        if (RecordSize == 14) {
            r[1] = char(hz >> 24); r[2] = char(hz >> 16); r[3] = char(hz >> 8); r[4] = char(hz);
        } else {
            const quint32 tens = hz / 10;
            r[1] = char(tens >> 16); r[2] = char(tens >> 8); r[3] = char(tens);
        }
        r[7] = char(mode);
        return r;
    };
    return QByteArray(1, char(Flags)) + QByteArray(4, '\0') + record(HzA, ModeA) + record(HzB, ModeB);
}

// Two 16-byte records with the frequency stored as hz / 10 * 16. For example, 7050000 gives raw =
// 11280000 = 0xAC1E80, so bytes 1 to 4 are A0 AC 1E 80, and the A0 comes from the fixed high
// nibble.
QByteArray FT1000Records(quint32 HzA, quint8 ModeA, quint32 HzB, quint8 ModeB)
{
    auto record = [](quint32 hz, quint8 mode) {
        const quint32 raw = hz / 10 * 16;
        QByteArray r(16, '\0');
        r[1] = char(0xA0 | ((raw >> 24) & 0x0F));  // the high nibble is not read
        r[2] = char(raw >> 16); r[3] = char(raw >> 8); r[4] = char(raw);
        r[7] = char(mode);
        return r;
    };
    return record(HzA, ModeA) + record(HzB, ModeB);
}

// A 38-byte IF answer: "IF", 35 zeros, and ";". Vfo replaces index 30, which falls inside the
// zeros, so only that position varies between cases.
QByteArray KenwoodIF(char Vfo)
{
    QByteArray text = "IF" + QByteArray(35, '0') + ";";
    text[30] = Vfo;
    return text;
}

std::vector<TFamilyCase> Cases()
{
    // Five zero bytes that prefix each FT-847 telegram and answer in the table below.
    const QByteArray z5 = Repeat('\0', 5);
    return {
        {"IC-706MkIIG", true,
         {{Hex("FEFE58E104FD"), Hex("FEFEE15804 0102 FD")}, {Hex("FEFE58E103FD"), Hex("FEFEE15803 0000304401 FD")}},
         144300000, rmUSB, 0, 432200000, Hex("FEFE58E105 0000203204 FD"), rmCW, Hex("FEFE58E106 03 01 FD")},
        {"IC-735", true,
         {{Hex("FEFE04E104FD"), Hex("FEFEE10404 00 FD")}, {Hex("FEFE04E103FD"), Hex("FEFEE10403 00501407 FD")}},
         7145000, rmLSB, 0, 7050000, Hex("FEFE04E105 00000507 FD"), rmCW, Hex("FEFE04E106 03 01 FD")},
        {"FT-817", false, {{Hex("0000000003"), Hex("1443000001")}}, 144300000, rmUSB, 0, 432200000,
         Hex("4322000001"), rmCW, Hex("0200000007")},
        {"FT-897", false, {{Hex("0000000003"), Hex("0705000002")}}, 70500000, rmCW, 0, 144300000, Hex("1443000001"),
         rmFM, Hex("0800000007")},
        {"FT-847", false, {{z5 + Hex("0000000003"), Hex("1443000088")}}, 144300000, rmFM, 0, 144300005,
         z5 + Hex("1443000001"), rmUSB, z5 + Hex("0100000007")},
        {"FT-920", false,
         {{Hex("00000000FA 0000000310"), FT920Block(0x10, 7050000, 0x04, 14200000, 0x01, 14)}}, 14200000, rmCW, 1,
         14250000, Hex("00504201 8A"), rmUSB, Hex("00000081 0C")},
        {"FT-990", false,
         {{Hex("00000000FA 0000000310"), FT920Block(0x01, 7050000, 0x00, 14200000, 0x02, 16)}}, 14200000, rmCW, 1,
         14250000, Hex("00504201 0A"), rmUSB, Hex("00000001 0C")},
        {"FT-1000MP", false,
         {{Hex("00000001FA"), Hex("01 0000000000")}, {{}, {}}, {Hex("0000000310"), FT1000Records(7050000, 0, 10576050, 2)}},
         10576050, rmCW, 1, 10580000, Hex("00800501 8A"), rmUSB, Hex("00000081 0C")},
        {"FT-1000MP_VFOAOnly", false,
         {{Hex("00000001FA"), Hex("01 0000000000")}, {{}, {}}, {Hex("0000000310"), FT1000Records(7050000, 0, 10576050, 2)}},
         7050000, rmLSB, 0, 7060000, Hex("00607000 0A"), rmUSB, Hex("00000001 0C")},
        {"FT-2000", false, {{"FA;FB;FT;MD0;MD1;", "FA14200000;FB07050000;FT0;MD02;MD13;"}}, 14200000, rmUSB, 0,
         14250000, "FA14250000;", rmCW, "MD03;"},
        {"TS-2000", false, {{"IF;MD;FA;FB;", KenwoodIF('0') + "MD2;FA00014200000;FB00007050000;"}}, 14200000, rmUSB, 0,
         14250000, "FA00014250000;", rmCW, "MD3;"},
        {"TS-590", false, {{"IF;MD;FA;FB;", KenwoodIF('1') + "FR1;MD3;FA00014200000;FB00007050000;"}}, 7050000, rmCW, 1,
         7060000, "FB00007060000;", rmUSB, "MD2;"},
        {"EK-893", false, {{"\nA00F?\r", "\nA00F7050000\r"}, {"\nA00I?\r", "\nA00I5\r"}}, 7050000, rmCW, 0, 7060000,
         "\nA00F7060000\r", rmUSB, "\nA00I2\r"},
    };
}

// Lets gtest print a failing parameter as its model name instead of dumping the struct's bytes.
void PrintTo(const TFamilyCase &Case, std::ostream *Out)
{
    *Out << Case.Model;
}

class RigOnPty : public ::testing::TestWithParam<TFamilyCase> {};

}

TEST_P(RigOnPty, PollsParsesAnswersAndSets)
{
    const TFamilyCase &c = GetParam();
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    ASSERT_TRUE(peer.Port.isOpen());
    // The rig's end is bound to pair.A() with its poll timer stopped, so only the explicit
    // PollTick calls below send anything.
    TRigOnPty near(QString::fromLatin1(c.Model), pair.A());
    ASSERT_TRUE(near.Port.Connected()) << near.Errors.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(near.Errors.isEmpty());

    near.Rig->PollTick();  // ends initialising: nothing sent
    EXPECT_TRUE(peer.Collect(20).isEmpty());
    // Each step is one tick. The poll must arrive byte for byte; then the answer is written, and
    // the loop waits until the driver has consumed it before the next tick.
    for (const TPollStep &step : c.Steps) {
        near.Rig->PollTick();
        if (step.Poll.isEmpty()) {
            // A step with an empty poll checks that this tick puts nothing on the line.
            EXPECT_TRUE(peer.Collect(20).isEmpty());
            continue;
        }
        EXPECT_EQ(peer.Take(int(step.Poll.size())).toHex(' '), step.Poll.toHex(' '));
        // On an echoing line the sender first reads its own frame back, so the poll is prepended
        // to the answer.
        peer.Write((c.Echo ? step.Poll : QByteArray()) + step.Answer);
        EXPECT_TRUE(WaitUntil([&] { return !near.Rig->AwaitingAnswer && near.Rig->ReceiveBuffer.isEmpty(); }));
    }
    // Checks the VFO the parsed answers made active, not just VFO 0; FT-920, FT-990 and TS-590 end
    // on index 1.
    TVFO *vfo = near.Rig->ActiveVFO();
    EXPECT_EQ(vfo->Index, c.InUse);
    EXPECT_EQ(vfo->Frequency, c.Hz);
    EXPECT_EQ(vfo->Mode, c.Mode);
    near.Rig->PollTick();
    ASSERT_FALSE(near.Responding.empty());
    EXPECT_TRUE(near.Responding.back()) << "an answered tick reports responding";

    // Waits until every byte the driver wrote has reached the peer. Otherwise a late part of the
    // last poll could land after the clear and be taken as set bytes.
    EXPECT_TRUE(WaitUntil([&] { return peer.Total >= near.Written; })) << "the last poll arrives";
    peer.Received.clear();
    vfo->SetFrequency(c.SetHz);
    EXPECT_EQ(peer.Take(int(c.SetHzBytes.size())).toHex(' '), c.SetHzBytes.toHex(' '));
    vfo->SetMode(c.SetMode);
    EXPECT_EQ(peer.Take(int(c.SetModeBytes.size())).toHex(' '), c.SetModeBytes.toHex(' '));

    // Silence: within two ticks (one of them may send nothing) the rig reports no answer.
    near.Rig->PollTick();
    // One of the two ticks may send nothing, so only after the second one can the missing answer
    // be reported.
    near.Rig->PollTick();
    EXPECT_FALSE(near.Responding.back());
}

INSTANTIATE_TEST_SUITE_P(Families, RigOnPty, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TFamilyCase> &info) {
                             // gtest allows only letters, digits and underscores in parameter
                             // names, so "FT-1000MP_VFOAOnly" becomes "FT_1000MP_VFOAOnly".
                             std::string name = info.param.Model;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(RigPort, SwitchingOnOpensThePortAndSetsTheModelsLines)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    // Per model, the line changes the fake must record when the rig switches on, in order.
    struct { const char *Model; QList<QPair<char, bool>> Lines; } rows[] = {
        {"TS-2000", {{'D', false}, {'R', true}}}, {"IC-275", {{'D', true}, {'R', false}}}};
    // The same pty path is reused for every row, with a fresh port and fake lines each time;
    // switching off must close the port so the next row can open it.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Model);
        TComPort port;
        port.Port = pair.A();
        TFakeSerialLines lines;
        port.SetLines(&lines);
        std::unique_ptr<TStation> rig = CreateRig(QString::fromLatin1(row.Model));
        rig->AssignPort(&port);
        // AssignPort alone copies the model's baud rate and stop bits onto the port, before
        // anything is opened.
        EXPECT_EQ(port.BaudRate, rig->DefaultBaudRate);
        EXPECT_EQ(port.StopBits, rig->StopBits);
        rig->SetActive(true);
        EXPECT_TRUE(port.Connected());
        EXPECT_EQ(lines.Changes(), row.Lines);
        rig->SetActive(false);
        EXPECT_FALSE(port.Connected());
    }
}

TEST(RigPort, AMissingPortGoesToOnErrorAndTheRigStaysOn)
{
    TComPort port;
    port.Port = QStringLiteral("/dev/no-such-rig");
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("IC-706MkIIG"));
    QStringList errors;
    rig->OnError = [&](TStation *, const QString &m) { errors << m; };
    rig->AssignPort(&port);
    // The open fails, yet the rig stays active, and the failure reaches OnError as the system's
    // message text.
    rig->SetActive(true);
    EXPECT_TRUE(rig->Active());
    EXPECT_EQ(errors, QStringList{QStringLiteral("No such file or directory")});
}

TEST(RigPort, AFreedPortIsLetGo)
{
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("IC-706MkIIG"));
    auto port = std::make_unique<TComPort>();
    rig->AssignPort(port.get());
    // Destroying the port must clear the rig's pointer to it; the SetActive calls afterwards then
    // run with no port.
    port.reset();
    EXPECT_EQ(rig->Port(), nullptr);
    rig->SetActive(true);
    rig->SetActive(false);
}

TEST(RigPort, IcomR2500InitialisesAndSaysGoodbyeWhileThePortIsOpen)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    TRigOnPty near(QStringLiteral("IC-R2500"), pair.A());
    // Ticks repeatedly so the whole initialisation sequence goes out, then waits for its final
    // bytes.
    for (int i = 0; i < 23; ++i)
        near.Rig->PollTick();
    EXPECT_TRUE(WaitUntil([&] { return peer.Received.endsWith("JA200"); }));
    const QByteArray got = peer.Take(0);
    EXPECT_TRUE(got.startsWith("H101\nH1?\nG105\n"));
    EXPECT_TRUE(got.endsWith("J4064J6064JA200"));
    // Once initialised, the rig sends nothing more unprompted.
    EXPECT_TRUE(peer.Collect(20).isEmpty());
    // Close must send its closing bytes before the port shuts, so the peer still reads them.
    near.Rig->Close();
    EXPECT_FALSE(near.Port.Connected());
    EXPECT_EQ(peer.Take(4), "H100");
}

TEST(RigPort, IcomEmulationAnswersAControllerOnTheLine)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer controller(pair.B());
    TRigOnPty near(QStringLiteral("IC-Computer"), pair.A());
    // The controller plays the other program: a read request is answered at once from the
    // emulation's VFO.
    controller.Write(Hex("FEFEE12203FD"));
    EXPECT_EQ(controller.Take(11).toHex(' '), Hex("FEFE22E103 0050010000 FD").toHex(' '));
    // A set-frequency frame split over two writes.
    const qint64 before = near.Read;
    // The first seven bytes of a set-frequency frame. Waiting until the driver has read them makes
    // the frame really arrive in two reads.
    controller.Write(Hex("FEFEE12205 0000"));
    EXPECT_TRUE(WaitUntil([&] { return near.Read == before + 7; }));
    // The rest completes the frame; it is acknowledged with FB and applied.
    controller.Write(Hex("304401FD"));
    EXPECT_EQ(controller.Take(6).toHex(' '), Hex("FEFE22E1FBFD").toHex(' '));
    EXPECT_EQ(near.Rig->GetVFO(0)->Frequency, 144300000);
    // The same frame with one byte changed is refused with FA and leaves the frequency as it was.
    controller.Write(Hex("FEFEE12205 00003A4401 FD"));
    EXPECT_EQ(controller.Take(6).toHex(' '), Hex("FEFE22E1FAFD").toHex(' '));
    EXPECT_EQ(near.Rig->GetVFO(0)->Frequency, 144300000);
}

TEST(RigPort, GarbageFloodOverThePtyChangesNothing)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    // All four models share one pty pair; each TRigOnPty is destroyed at the end of its iteration,
    // closing the port for the next.
    for (const char *model : {"IC-706MkIIG", "FT-2000", "TS-2000", "EK-893"}) {
        SCOPED_TRACE(model);
        TRigOnPty near(QString::fromLatin1(model), pair.A());
        near.Rig->GetVFO(0)->Frequency = 50100000;
        // A fixed seed gives the same flood on every run.
        QRandomGenerator random(7);
        QByteArray flood(4000, '\0');
        for (char &c : flood) {
            c = char(random.bounded(256));
            if (c == '\xFE' || c == 'F' || c == '\n')
                c = 'x';  // no frame starts, so nothing may parse
        }
        peer.Write(flood);
        // Waits until every flood byte has been handed to the driver and no answer is pending.
        EXPECT_TRUE(WaitUntil([&] { return near.Read == flood.size() && !near.Rig->AwaitingAnswer; }));
        EXPECT_EQ(near.Rig->GetVFO(0)->Frequency, 50100000);
        // Besides the frequency staying unchanged, the driver must never have marked a frequency
        // as parsed.
        EXPECT_FALSE(near.Rig->FrequencySeen);
    }
}

TEST(RigPort, EndlessBytesWithoutATelegramEndStayBoundedAndAFrameAfterThemIsRead)
{
    // A GPS on the CAT port: sentences that never hold the protocol's telegram end.
    QByteArray sentences;
    // Repeats the sentence until at least 300000 bytes are built; it holds no telegram end for the
    // text protocols tested.
    while (sentences.size() < 300000)
        sentences += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    QByteArray binary(300000, '\0');
    QRandomGenerator random(11);
    for (char &c : binary)
        c = char(random.bounded(0xFD));  // never FD, the CI-V frame end
    const struct {
        const char *Model;
        QByteArray Garbage;
        QByteArray Frame;
        qint64 Hz;
    } cases[] = {
        {"IC-706MkIIG", binary, Hex("FEFEE15803 0000304401 FD"), 144300000},
        {"TS-2000", sentences, "FA00014200000;", 14200000},
        {"FT-2000", sentences, "FA14200000;", 14200000},
        {"EK-893", QByteArray(sentences).replace('\r', ' '), "\nA00F7050000\r", 7050000},
    };
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Model);
        TRigOnPty near(QString::fromLatin1(c.Model), pair.A());
        near.Rig->GetVFO(0)->Frequency = 50100000;
        // Records the largest receive buffer seen. This slot is connected after the one in
        // TRigOnPty, so it runs after ProcessTelegram for each arrival.
        qsizetype largest = 0;
        QObject::connect(&near.Port, &TComPort::RxChar,
                         [&] { largest = std::max(largest, near.Rig->ReceiveBuffer.size()); });
        peer.Write(c.Garbage);
        EXPECT_TRUE(WaitUntil([&] { return near.Read == c.Garbage.size(); }));
        // However long the garbage runs, the buffer never grows past MaxTelegramBytes.
        EXPECT_LE(largest, MaxTelegramBytes);
        EXPECT_EQ(near.Rig->GetVFO(0)->Frequency, 50100000);
        peer.Write(c.Frame);
        // A valid frame right after the garbage must still parse, so trimming the buffer keeps the
        // driver able to find the next frame.
        EXPECT_TRUE(WaitUntil([&] { return near.Rig->GetVFO(0)->Frequency == c.Hz; }));
    }
}

// Printable noise without a telegram end, then a telegram: the noise kept in front of it is
// passed over at the telegram's command, also when the noise holds command letters itself.
TEST(RigPort, ATextTelegramAfterPrintableNoiseIsRead)
{
    const struct {
        const char *Model;
        QByteArray Noise;
        QByteArray Telegram;
        int VFO;
        qint64 Hz;
    } cases[] = {
        {"TS-2000", "noise on the line ", "FA00014200000;", 0, 14200000},
        {"TS-2000", "FA0001 IF x FB", "FA00007050000;", 0, 7050000},
        {"TS-2000", "F", "FB00144300000;", 1, 144300000},
        {"FT-2000", "hello world", "FA14200000;", 0, 14200000},
        {"FT-2000", "MD0 FT 12", "FB07050000;", 1, 7050000},
    };
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    for (const auto &c : cases) {
        SCOPED_TRACE((c.Model + (" " + c.Noise)).toStdString());
        TRigOnPty near(QString::fromLatin1(c.Model), pair.A());
        // Presets the target VFO to a value no case expects, so a successful parse is visible as a
        // change.
        near.Rig->GetVFO(c.VFO)->Frequency = 50100000;
        peer.Write(c.Noise);
        EXPECT_TRUE(WaitUntil([&] { return near.Read == c.Noise.size(); }));
        peer.Write(c.Telegram);
        EXPECT_TRUE(WaitUntil([&] { return near.Rig->GetVFO(c.VFO)->Frequency == c.Hz; }));
        // The noise is dropped together with the telegram, leaving nothing behind to mix into
        // later input.
        EXPECT_TRUE(near.Rig->ReceiveBuffer.isEmpty());
    }
}
