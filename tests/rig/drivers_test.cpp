// The drivers' byte logic, fed chunk by chunk: answers split at every byte, two in one chunk,
// garbage, and the frequency builders' range.
#include "rig/icom.h"
#include "rig/kenwood.h"
#include "rig/rig_models.h"
#include "rig/yaesu.h"
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Turns a hex string into raw bytes, so frames can be written in groups: "FEFE FD" loses its
// spaces and becomes the three bytes FE FE FD.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// Builds a rig by model name and runs it up to its first normal poll. Its poll timer is stopped,
// so only the test's own PollTick calls drive polling. When Sent is given, every outgoing telegram
// is stored there. The loop ticks until Initialising clears, so each test starts after the
// start-up sequence.
std::unique_ptr<TStation> Rig(const char *Model, std::vector<QByteArray> *Sent = nullptr)
{
    std::unique_ptr<TStation> rig = CreateRig(QString::fromLatin1(Model));
    // Without this the timer could poll in the middle of a test and add telegrams or change
    // AwaitingAnswer.
    rig->PollTimer()->stop();
    if (Sent)
        rig->OnSendTelegram = [Sent](const QByteArray &t) { Sent->push_back(t); };
    rig->SetActive(true);
    while (rig->Initialising)
        rig->PollTick();
    return rig;
}

// A Kenwood IF answer with every field filled: frequency, step, RIT offset, RIT and XIT on,
// memory bank and channel, TX, mode, VFO, scan, split, tone, tone number, shift.
QByteArray KenwoodIF(qint64 Hz, char Mode, char VFO, char Scan)
{
    // The fields add up to 38 bytes: "IF", 11 frequency digits, 5 step, 5 RIT offset, three
    // one-byte flags, 2 channel, TX, mode, VFO, scan, split, tone, 2 tone number, shift and ";".
    // So 14195000 Hz is written as 00014195000.
    const QByteArray answer = "IF" + QByteArray::number(Hz).rightJustified(11, '0') + "00500" + "+0120" + "1" + "1"
                              + "1" + "23" + "0" + Mode + VFO + Scan + "1" + "1" + "08" + "2" + ";";
    // Q_ASSERT checks only in debug builds, so a wrong length may go unnoticed in release.
    Q_ASSERT(answer.size() == 38);
    return answer;
}

// One expected outcome: the model, the bytes the rig sends back, the VFO index that must end up
// active, and that VFO's frequency and mode.
struct TAnswer {
    const char *Model;
    QByteArray Answer;
    int Vfo;
    qint64 Hz;
    TRigMode Mode;
};

std::vector<TAnswer> Answers()
{
    // A 33-byte FT-920 block. The first byte marks VFO B as in use, and the fields are written 14
    // bytes further on than in the echo test's VFO A block, so this test expects VFO 1 to receive
    // them.
    QByteArray block920 = QByteArray(33, '\0');
    block920[0] = 0x01;  // VFO B in use
    block920[5 + 14 + 1] = char(0x00); block920[5 + 14 + 2] = char(0xD8); block920[5 + 14 + 3] = char(0xCC);
    block920[5 + 14 + 4] = char(0x60); block920[5 + 14 + 7] = 0x05;
    // An IF answer with every field zero, so its VFO flag names A and the FA and MD answers that
    // follow it apply to VFO A.
    QByteArray ifAnswer = "IF" + QByteArray(35, '0') + ";";
    return {
        {"IC-706MkIIG", Hex("FEFEE15803 0000304401 FD FEFEE15804 0102 FD"), 0, 144300000, rmUSB},
        {"IC-735", Hex("FEFEE10403 00003044 FD FEFEE10404 03 FD"), 0, 44300000, rmCW},
        {"FT-817", Hex("1443000001"), 0, 144300000, rmUSB},
        {"FT-847", Hex("1443000002"), 0, 144300000, rmCW},
        {"FT-920", block920, 1, 14208096, rmUSB},
        {"FT-2000", "FA14200000;MD02;", 0, 14200000, rmUSB},
        {"TS-2000", ifAnswer + "FA00014200000;MD3;", 0, 14200000, rmCW},
        // The VFO flag between the mode and the scan flag: B in use, so the mode is B's.
        {"TS-2000", KenwoodIF(14195000, '3', '1', '0') + "FB00014195000;MD3;", 1, 14195000, rmCW},
        {"TS-2000", KenwoodIF(7050000, '1', '0', '1') + "FA00007050000;MD1;", 0, 7050000, rmLSB},
        {"EK-893", "\nA00F7050000\r\nA00I5\r", 0, 7050000, rmCW},
    };
}

}

// Each answer is delivered in two chunks, cut at every position from 0 to its length. Cut 0 makes
// the first chunk empty and the last cut makes the second chunk empty, so empty chunks must be
// harmless as well.
TEST(Drivers, AnswersSplitAtEveryByte)
{
    for (const TAnswer &a : Answers()) {
        for (int cut = 0; cut <= a.Answer.size(); ++cut) {
            SCOPED_TRACE(std::string(a.Model) + " cut at " + std::to_string(cut));
            // A new rig for each cut, so bytes left in a parser from the previous cut cannot help
            // or harm this one.
            std::unique_ptr<TStation> rig = Rig(a.Model);
            // The poll is sent first, so the driver is waiting for an answer; once both chunks
            // arrive, AwaitingAnswer must be false.
            rig->PollTick();
            rig->ProcessTelegram(a.Answer.left(cut));
            rig->ProcessTelegram(a.Answer.mid(cut));
            EXPECT_EQ(rig->ActiveVFO()->Index, a.Vfo);
            EXPECT_EQ(rig->GetVFO(a.Vfo)->Frequency, a.Hz);
            EXPECT_EQ(rig->GetVFO(a.Vfo)->Mode, a.Mode);
            EXPECT_FALSE(rig->AwaitingAnswer);
        }
    }
}

// Two frequency answers in one chunk must both be parsed: the change counter reaches 2 and the
// second value is kept, e.g. FT-2000 14200000 then 7050000 leaves 7050000.
TEST(Drivers, TwoAnswersInOneChunkBothCount)
{
    struct { const char *Model; QByteArray Chunk; qint64 Hz; } rows[] = {
        {"IC-706MkIIG", Hex("FEFEE15803 0000304401 FD FEFEE15803 0000203204 FD"), 432200000},
        {"FT-2000", "FA14200000;FA07050000;", 7050000},
        {"TS-2000", "FA00014200000;FA00007050000;", 7050000},
        {"EK-893", "\nA00F7050000\r\nA00F7060000\r", 7060000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Model);
        std::unique_ptr<TStation> rig = Rig(row.Model);
        int changes = 0;
        rig->GetVFO(0)->OnChangeFrequency = [&](TVFO *) { ++changes; };
        rig->ProcessTelegram(row.Chunk);
        EXPECT_EQ(rig->GetVFO(0)->Frequency, row.Hz);
        EXPECT_EQ(changes, 2);
    }
}

// Each row holds malformed or out-of-range bytes; none of them may change a VFO, raise an event,
// set AnswerStatus or mark a frequency as seen.
TEST(Drivers, GarbageChangesNothing)
{
    struct { const char *Model; QByteArray Garbage; } rows[] = {
        {"IC-706MkIIG", Hex("FEFEE15803 00003A4401 FD")},    // nibble above 9
        {"IC-706MkIIG", Hex("FEFEE15803 0000304401 FF FD")}, // wrong length
        {"IC-706MkIIG", Hex("FEFEE15803 00003044 FD")},
        {"IC-706MkIIG", Hex("FEFE FD FEFEE1 FD FEFEE158 FD FD FD")},  // shorter than dst, src, cmd
        {"IC-706MkIIG", Hex("FEFE2258FB FD FEFE2258FA FD")},          // acknowledgements for another station
        {"IC-706MkIIG", Hex("0000304401 FD FE FE")},
        {"IC-735", Hex("FEFEE10403 0000304401 FD")},
        {"FT-817", Hex("14430000")},
        {"FT-817", Hex("144300000100")},
        {"FT-817", Hex("14C3000001")},
        {"FT-847", Hex("14C3000001")},
        {"FT-847", Hex("00 1443000001")},                // a stray byte: no whole answer
        {"FT-847", Hex("1443000001 4322000001")},        // two at once: which is current?
        {"FT-847", Hex("9999999901")},                   // beyond the rig's range
        {"FT-920", QByteArray(32, '\x01')},
        {"FT-920", QByteArray(34, '\x01')},
        {"FT-990", QByteArray(36, '\x01')},
        {"FT-1000MP", QByteArray(5, '\x01')},
        {"FT-2000", "FA1420000X;FA142000;FA+1420000;MD;MD0;IF;"},
        {"TS-2000", "FA0001420000X;FA0001420000;FA-0001420000;MD;MDX;IF;"},
        {"EK-893", "\nA00F70X0000\r\nA01F7050000\r\nA00F\r\nA00F99999999999\r\nA00F-7\r\nA00I\r"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.Model) + " " + row.Garbage.toHex().toStdString());
        std::vector<QByteArray> sent;
        std::unique_ptr<TStation> rig = Rig(row.Model, &sent);
        // VFO A and B get frequencies that differ by one and an FM mode, so a write to either VFO,
        // even of a plausible value, shows in the checks.
        for (int i = 0; i < 2; ++i) {
            rig->GetVFO(i)->Frequency = 50100000 + i;
            rig->GetVFO(i)->Mode = rmFM;
        }
        int events = 0;
        for (int i = 0; i < 2; ++i) {
            rig->GetVFO(i)->OnChangeFrequency = [&](TVFO *) { ++events; };
            rig->GetVFO(i)->OnChangeMode = [&](TVFO *) { ++events; };
        }
        rig->ProcessTelegram(row.Garbage);
        // A poll follows the garbage, and the checks come after both, so bytes kept from the
        // garbage must not turn into a change on the next cycle either.
        rig->PollTick();
        EXPECT_EQ(events, 0);
        EXPECT_EQ(rig->GetVFO(0)->Frequency, 50100000);
        EXPECT_EQ(rig->GetVFO(1)->Frequency, 50100001);
        EXPECT_EQ(rig->AnswerStatus, 0);
        EXPECT_FALSE(rig->FrequencySeen);
    }
}

// An interface that echoes returns each poll before the rig's answer, in one chunk or byte by
// byte: the echo changes nothing and is no answer; the answer behind it is taken.
TEST(Drivers, EchoOfThePollIsNoAnswer)
{
    // The FT-920 block for VFO A: its record starts at offset 5, and its mode byte is the eighth
    // byte of that record.
    QByteArray block920(33, '\0');
    block920[5 + 1] = char(0x00); block920[5 + 2] = char(0xD7); block920[5 + 3] = char(0x93);
    block920[5 + 4] = char(0xE0); block920[5 + 7] = 0x05;  // VFO A 14 128 096 Hz USB
    // The FT-990 block is 37 bytes, one block per answer. Its frequency field counts in 10 Hz
    // steps, as the expected 888120 Hz shows.
    QByteArray block990(37, '\0');
    block990[5 + 1] = char(0x01); block990[5 + 2] = char(0x5A); block990[5 + 3] = char(0xEC);  // 88 812 x 10 Hz
    block990[5 + 7] = 0x01;
    QByteArray ifAnswer = "IF" + QByteArray(35, '0') + ";";
    // A row's Hz of 0 means the frequency is not checked, only the mode, because the answer
    // carries no frequency.
    struct { const char *Model; QByteArray Answer; qint64 Hz; TRigMode Mode; } rows[] = {
        {"IC-706MkIIG", Hex("FEFEE15804 0102 FD"), 0, rmUSB},
        {"FT-817", Hex("1443000001"), 144300000, rmUSB},
        {"FT-847", Hex("1443000001"), 144300000, rmUSB},
        {"FT-920", block920, 14128096, rmUSB},
        {"FT-990", block990, 888120, rmUSB},
        {"FT-1000MP", Hex("00 0000000000"), 0, rmNone},
        {"FT-2000", "FA14200000;FB07050000;FT0;MD02;MD13;", 14200000, rmUSB},
        {"TS-2000", ifAnswer + "MD2;FA00014200000;FB00007050000;", 14200000, rmUSB},
        {"EK-893", "\nA00F7050000\r", 7050000, rmNone},
    };
    for (const auto &row : rows) {
        // Each model is tried twice: with the echo in one chunk and with the echo fed one byte at
        // a time.
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(row.Model) + (byteByByte ? " byte by byte" : " in one chunk"));
            std::vector<QByteArray> sent;
            std::unique_ptr<TStation> rig = Rig(row.Model, &sent);
            int changes = 0;
            rig->GetVFO(0)->OnChangeFrequency = [&](TVFO *) { ++changes; };
            rig->GetVFO(0)->OnChangeMode = [&](TVFO *) { ++changes; };
            // The start-up traffic is dropped, so the single telegram after PollTick is exactly
            // the poll that the interface echoes.
            sent.clear();
            rig->PollTick();
            ASSERT_EQ(sent.size(), 1u);
            const QByteArray echo = sent.front();
            if (byteByByte) {
                for (char c : echo)
                    rig->ProcessTelegram(QByteArray(1, c));
            } else {
                rig->ProcessTelegram(echo);
            }
            // Receiving its own poll back must leave the driver still waiting, with no change and
            // no second poll sent.
            EXPECT_TRUE(rig->AwaitingAnswer) << "the echo is no answer";
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(sent.size(), 1u) << "the echo makes the driver send nothing";
            // The real answer comes after the echo and must be taken as the answer, with no
            // further telegram sent in reply.
            rig->ProcessTelegram(row.Answer);
            EXPECT_FALSE(rig->AwaitingAnswer);
            if (row.Hz != 0) {
                EXPECT_EQ(rig->GetVFO(0)->Frequency, row.Hz);
            }
            EXPECT_EQ(rig->GetVFO(0)->Mode, row.Mode);
            EXPECT_EQ(sent.size(), 1u);
        }
    }
}

TEST(Drivers, RandomBytesNeverHurt)
{
    // A fixed seed makes the byte stream the same on every run, so a failure can be repeated.
    QRandomGenerator random(15);
    QStringList models = GetAllRigModels();
    // Two model names that the model list does not return are added by hand.
    models << QStringLiteral("FT-1000MP_VFOAOnly") << QStringLiteral("EK-Custom");
    for (const QString &model : models) {
        std::vector<QByteArray> sent;
        std::unique_ptr<TStation> rig = Rig(model.toLatin1().constData(), &sent);
        for (int i = 0; i < 300; ++i) {
            // Chunk lengths run from 0 to 39, so empty chunks are included. A poll every seventh
            // chunk mixes the await state into the noise.
            QByteArray chunk(int(random.bounded(40)), '\0');
            for (char &c : chunk)
                c = char(random.bounded(256));
            rig->ProcessTelegram(chunk);
            if (i % 7 == 0)
                rig->PollTick();
        }
        // The test passes as long as no step crashes or hangs; no state is checked.
        SUCCEED();
    }
}

// Each row sets the active VFO's frequency and says whether any telegram may go out. The pairs sit
// on either side of a driver's limit, e.g. IC-706MkIIG sends 9999999999 Hz but nothing for
// 10000000000 or -1.
TEST(Drivers, FrequencyBuildersSendNothingOutOfRange)
{
    struct { const char *Model; qint64 Hz; bool Sent; } rows[] = {
        {"IC-706MkIIG", 9999999999, true},  {"IC-706MkIIG", 10000000000, false}, {"IC-706MkIIG", -1, false},
        {"IC-735", 99999999, true},         {"IC-735", 100000000, false},
        {"FT-817", 999999990, true},        {"FT-817", 10368000000, false},      {"FT-817", -10, false},
        {"FT-847", 999999994, true},        {"FT-847", 999999995, false},        {"FT-920", 10368000000, false},
        {"FT-990", 10368000000, false},     {"FT-1000MP", -5, false},            {"FT-2000", 99999999, true},
        {"FT-2000", 100000000, false},      {"TS-2000", 99999999999, true},      {"TS-2000", 100000000000, false},
        {"TS-2000", -1, false},             {"EK-893", 2147483647, true},        {"EK-893", -1, false},
        {"IC-R2500", 4294967295, true},     {"IC-R2500", 4294967296, false},     {"IC-Computer", 10000000000, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.Model) + " " + std::to_string(row.Hz));
        std::vector<QByteArray> sent;
        std::unique_ptr<TStation> rig = Rig(row.Model, &sent);
        // Initialisation traffic is cleared, so sent holds only what SetFrequency produced.
        sent.clear();
        rig->ActiveVFO()->SetFrequency(row.Hz);
        EXPECT_EQ(!sent.empty(), row.Sent);
    }
}

TEST(Drivers, IcomStatusAndModeAnswers)
{
    std::unique_ptr<TStation> rig = Rig("IC-706MkIIG");
    std::vector<quint8> statuses;
    rig->OnAnswer = [&](quint8 s) { statuses.push_back(s); };
    // The two acknowledgement frames, FB then FA, reach OnAnswer as statuses 2 and 3.
    rig->ProcessTelegram(Hex("FEFEE158FB FD FEFEE158FA FD"));
    EXPECT_EQ(statuses, (std::vector<quint8>{2, 3}));
    // Mode frames are fed in order to the same rig. A second data byte gives the filter, a frame
    // without it gives filter 0, a source address of 00 is accepted as a transceive report, and
    // byte 09 gives rmNone.
    struct { QByteArray Frame; TRigMode Mode; qint32 Filter; } modes[] = {
        {Hex("FEFEE15804 0102 FD"), rmUSB, 2}, {Hex("FEFEE15804 01 FD"), rmUSB, 0},
        {Hex("FEFEE15804 11 FD"), rmSAM, 0},   {Hex("FEFE00580103FD"), rmCW, 0},  // transceive, any source
        {Hex("FEFEE15804 09 FD"), rmNone, 0}};
    for (const auto &m : modes) {
        rig->ProcessTelegram(m.Frame);
        EXPECT_EQ(rig->GetVFO(0)->Mode, m.Mode) << m.Frame.toHex().toStdString();
        EXPECT_EQ(rig->GetVFO(0)->GetFilter(), m.Filter) << m.Frame.toHex().toStdString();
    }
}

// The driver acts as the rig itself, answering queries from another program. Each answer swaps the
// query's two addresses, e.g. FE FE E1 22 becomes FE FE 22 E1.
TEST(Drivers, IcomEmulationAnswersAnotherProgram)
{
    std::vector<QByteArray> sent;
    std::unique_ptr<TStation> rig = Rig("IC-Computer", &sent);
    rig->PollTick();
    rig->PollTick();
    EXPECT_TRUE(sent.empty()) << "the emulation never polls";
    // The rows run in order on one VFO, which starts at 15000 Hz AM. Command 05 sets the frequency
    // and 06 the mode, answered with FB when taken and FA when refused; malformed data leaves the
    // VFO as it was.
    struct { QByteArray Query; QByteArray Answer; qint64 Hz; TRigMode Mode; } rows[] = {
        {Hex("FEFEE12203FD"), Hex("FEFE22E103 0050010000 FD"), 15000, rmAM},
        {Hex("FEFEE12204FD"), Hex("FEFE22E104 02 FD"), 15000, rmAM},
        {Hex("FEFEE12219FD"), Hex("FEFE22E1FA FD"), 15000, rmAM},
        {Hex("FEFE582219FD"), Hex("FEFE2258FA FD"), 15000, rmAM},  // at another address: answered from there
        {Hex("FEFE002205 0000304401 FD"), Hex("FEFE2200FB FD"), 144300000, rmAM},
        {Hex("FEFEE12205 00003044 FD"), Hex("FEFE22E1FA FD"), 144300000, rmAM},    // too short
        {Hex("FEFEE12205 FD"), Hex("FEFE22E1FA FD"), 144300000, rmAM},             // empty
        {Hex("FEFEE12205 00003A4401 FD"), Hex("FEFE22E1FA FD"), 144300000, rmAM},  // not BCD
        {Hex("FEFEE12206 03 FD"), Hex("FEFE22E1FB FD"), 144300000, rmCW},
        {Hex("FEFEE12206 09 FD"), Hex("FEFE22E1FA FD"), 144300000, rmCW},  // no mode has the byte
        {Hex("FEFE942206 00 FD"), Hex("FEFE2294FB FD"), 144300000, rmLSB},
        {Hex("FEFE942204 FD"), Hex("FEFE229404 00 FD"), 144300000, rmLSB},
        {Hex("FEFE94221C00 FD"), Hex("FEFE2294FA FD"), 144300000, rmLSB},
        {Hex("FEFE2294FB FD"), {}, 144300000, rmLSB},  // acknowledgements are no commands
        {Hex("FEFE2294FA FD"), {}, 144300000, rmLSB},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Query.toHex().toStdString());
        sent.clear();
        rig->ProcessTelegram(row.Query);
        // A row with an empty Answer expects no reply at all.
        EXPECT_EQ(sent.empty() ? QByteArray() : sent.front(), row.Answer);
        EXPECT_EQ(rig->GetVFO(0)->Frequency, row.Hz);
        EXPECT_EQ(rig->GetVFO(0)->Mode, row.Mode);
    }
    // The program's own changes go out as unsolicited reports.
    sent.clear();
    // Changes made locally go out unsolicited to address 00, with command 00 for the frequency and
    // command 01 for the mode.
    rig->GetVFO(0)->SetFrequency(432200000);
    rig->GetVFO(0)->SetMode(rmUSB);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Hex("FEFE00E100 0000203204 FD"));
    EXPECT_EQ(sent[1], Hex("FEFE00E101 01 FD"));
    // A mode CI-V has no byte for is refused rather than sent as the frame's end.
    rig->GetVFO(0)->SetMode(rmPKT);
    sent.clear();
    rig->ProcessTelegram(Hex("FEFE942204FD"));
    EXPECT_EQ(sent, std::vector<QByteArray>{Hex("FEFE2294FA FD")});
}

TEST(Drivers, IcomR2500InitialisesOnceAndSaysGoodbye)
{
    std::vector<QByteArray> sent;
    // Built without the helper, so the start-up telegrams are kept. Thirty ticks, more than the
    // start-up needs, prove that it sends exactly 22 telegrams once and then stops.
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("IC-R2500"));
    rig->PollTimer()->stop();
    rig->OnSendTelegram = [&](const QByteArray &t) { sent.push_back(t); };
    rig->SetActive(true);
    for (int i = 0; i < 30; ++i)
        rig->PollTick();
    ASSERT_EQ(sent.size(), 22u);
    EXPECT_EQ(sent[0], "H101\n");
    EXPECT_EQ(sent[16], "J530000J730000J4600J6600");
    EXPECT_EQ(sent[17], "K00000015000020200J41FFJ5000K10000145775050200J61FFJ7000");
    EXPECT_EQ(sent[19], "J41FFJ5000J61FFJ7000");
    EXPECT_EQ(sent[20], "J4064J6064");
    EXPECT_EQ(sent[21], "JA200");
    EXPECT_FALSE(rig->Initialising);
    sent.clear();
    // A mode change sends two identical K telegrams, one for the filter and one for the mode.
    rig->GetVFO(0)->SetMode(rmFM);  // the filter follows the mode first
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "K00000015000050200");
    EXPECT_EQ(sent[1], "K00000015000050200");
    sent.clear();
    rig->GetVFO(1)->SetFrequency(145775000);
    EXPECT_EQ(sent, std::vector<QByteArray>{"K10145775000050200"});
    // Without an open port the goodbye would be lost: Close sends it only then (see the pty test).
    sent.clear();
    // No port is open here, so Close sends nothing.
    rig->Close();
    EXPECT_TRUE(sent.empty());
}
