// Rigs on real serial lines that misbehave: an interface that echoes every byte, a CI-V bus with
// noise and collisions, stray bytes before an answer, a dial that moves between polls. A small
// radio simulator on the far end of a socat pty pair speaks the public protocol and keeps every
// byte it was sent, so each test checks what reached the radio and where the radio ends.
#include "../fakes/pty_pair.h"
#include "rig_on_pty.h"
#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

QByteArray Bcd(int Bytes, qint64 Value)
{
    return IntToBCD(Bytes, Value);
}

QByteArray Reversed(QByteArray S)
{
    std::reverse(S.begin(), S.end());
    return S;
}

// The radio behind the far end. It cuts what it receives into commands by its protocol's
// framing, keeps each one, and answers; the interface in front of it may echo every byte.
class TRadio {
public:
    explicit TRadio(const QString &Path)
    {
        FPort.setPortName(Path);
        FPort.open(QIODevice::ReadWrite);
        QObject::connect(&FPort, &QIODevice::readyRead, [this] { Receive(FPort.readAll()); });
    }
    virtual ~TRadio() = default;
    bool Open() const { return FPort.isOpen(); }

    bool Echo = false;    // the interface returns every byte it is sent
    bool Off = false;     // the radio is off: only the interface's echo comes back
    bool Hold = false;    // answers wait for Release (a poll answered late)
    QByteArray Noise;     // put on the line before the next answer
    qint64 Hz = 0;
    std::vector<QByteArray> Commands;  // every command the radio received, in order
    qint64 Written = 0;                // bytes put on the line towards the program

    void Release()
    {
        Hold = false;
        Write(FHeld);
        FHeld.clear();
    }
    // The radio speaks unasked (a transceive report, a power message).
    void Say(const QByteArray &Bytes) { Write(Bytes); }
    // Commands received that set the frequency.
    int Sets() const
    {
        int count = 0;
        for (const QByteArray &c : Commands)
            count += IsFrequencySet(c);
        return count;
    }
    QByteArray Joined() const
    {
        QByteArray all;
        for (const QByteArray &c : Commands)
            all += c;
        return all;
    }

protected:
    // Length of the first whole command at the front of Buffer, 0 while there is none.
    virtual int CommandLength(const QByteArray &Buffer) const = 0;
    virtual QByteArray Answer(const QByteArray &Command) = 0;
    virtual bool IsFrequencySet(const QByteArray &Command) const = 0;

private:
    void Receive(const QByteArray &Bytes)
    {
        if (Echo)
            Write(Bytes);
        FBuffer += Bytes;
        for (int n = CommandLength(FBuffer); n > 0; n = CommandLength(FBuffer)) {
            const QByteArray command = FBuffer.left(n);
            FBuffer.remove(0, n);
            Commands.push_back(command);
            const QByteArray answer = Answer(command);
            if (Off || answer.isEmpty())
                continue;
            const QByteArray out = Noise + answer;
            Noise.clear();
            if (Hold)
                FHeld += out;
            else
                Write(out);
        }
    }
    void Write(const QByteArray &Bytes)
    {
        if (Bytes.isEmpty())
            return;
        Written += Bytes.size();
        FPort.write(Bytes);
        FPort.flush();
    }

    QSerialPort FPort;
    QByteArray FBuffer;
    QByteArray FHeld;
};

// Kenwood (TS-2000, 11 frequency digits, an IF status) and the FT-2000 (8 digits) speak the
// same ";"-ended text; the mode code "2" is USB in both.
class TTextRadio : public TRadio {
public:
    TTextRadio(const QString &Path, bool Kenwood) : TRadio(Path), FKenwood(Kenwood), FDigits(Kenwood ? 11 : 8) {}
    char Mode = '2';
    bool PowerOn = true;

protected:
    int CommandLength(const QByteArray &Buffer) const override { return int(Buffer.indexOf(';')) + 1; }
    bool IsFrequencySet(const QByteArray &C) const override
    {
        return (C.startsWith("FA") || C.startsWith("FB")) && C.size() > 3;
    }
    QByteArray Frequency() const { return QByteArray::number(Hz).rightJustified(FDigits, '0'); }
    QByteArray Answer(const QByteArray &C) override
    {
        if (C == "FA;")
            return "FA" + Frequency() + ";";
        if (C == "FB;")
            return "FB" + QByteArray(FDigits, '0') + ";";
        if (C.startsWith("FA") && C.size() == FDigits + 3) {
            Hz = C.mid(2, FDigits).toLongLong();
            return {};
        }
        if (FKenwood && C == "IF;") {
            QByteArray body(35, '0');
            body.replace(0, 11, Frequency());
            body[27] = Mode;
            return "IF" + body + ";";
        }
        if (C == (FKenwood ? "MD;" : "MD0;"))
            return (FKenwood ? "MD" : "MD0") + QByteArray(1, Mode) + ";";
        if (!FKenwood && C == "MD1;")
            return "MD12;";
        if (!FKenwood && C == "FT;")
            return "FT0;";
        if (C == "PS;")
            return PowerOn ? "PS1;" : "PS0;";
        if (C == "PS1;" || C == "PS0;") {
            PowerOn = C[2] == '1';
            return {};
        }
        if (C.startsWith("MD") || C.startsWith("FT") || C.startsWith("FR") || C.startsWith("FB"))
            return {};
        return "?;";
    }

private:
    bool FKenwood;
    int FDigits;
};

// An Icom CI-V rig at $58 (IC-706MkIIG), talking to a controller at $E1.
class TCIVRadio : public TRadio {
public:
    explicit TCIVRadio(const QString &Path) : TRadio(Path) {}
    QByteArray Frame(const QByteArray &Body) const { return Hex("FEFEE158") + Body + Hex("FD"); }

protected:
    int CommandLength(const QByteArray &Buffer) const override { return int(Buffer.indexOf('\xFD')) + 1; }
    bool IsFrequencySet(const QByteArray &C) const override { return C.size() > 4 && quint8(C[4]) == 0x05; }
    QByteArray Answer(const QByteArray &C) override
    {
        const int start = int(C.lastIndexOf(Hex("FEFE")));
        if (start < 0 || C.size() < start + 6 || C.mid(start + 2, 2) != Hex("58E1"))
            return {};
        const quint8 command = quint8(C[start + 4]);
        const QByteArray data = C.mid(start + 5, C.size() - start - 6);
        if (command == 0x03 && data.isEmpty())
            return Frame(Hex("03") + Reversed(Bcd(5, Hz)));
        if (command == 0x04 && data.isEmpty())
            return Frame(Hex("040102"));
        if (command == 0x05 && data.size() == 5) {
            Hz = BCDToInt(Reversed(data));
            return Frame(Hex("FB"));
        }
        if (command == 0x06)
            return Frame(Hex("FB"));
        return Frame(Hex("FA"));
    }
};

// An FT-847: five-byte commands; CAT on (five 00) is not answered.
class TFT847Radio : public TRadio {
public:
    explicit TFT847Radio(const QString &Path) : TRadio(Path) {}
    quint8 Mode = 0x01;
    QByteArray Reply;  // when set, the reply to the next status read instead of the true one

protected:
    int CommandLength(const QByteArray &Buffer) const override { return Buffer.size() >= 5 ? 5 : 0; }
    bool IsFrequencySet(const QByteArray &C) const override { return quint8(C[4]) == 0x01; }
    QByteArray Answer(const QByteArray &C) override
    {
        if (quint8(C[4]) == 0x03) {
            const QByteArray reply = Reply.isEmpty() ? Bcd(4, Hz / 10) + char(Mode) : Reply;
            Reply.clear();
            return reply;
        }
        if (quint8(C[4]) == 0x01)
            Hz = BCDToInt(C.left(4)) * 10;
        return {};
    }
};

// The rig object on the near end, polled by hand, past its initialisation.
struct TRig : TRigOnPty {
    TRig(const char *Model, const QString &Path) : TRigOnPty(QString::fromLatin1(Model), Path)
    {
        Rig->PollTick();  // ends initialising
    }
    // One poll tick; waits until the radio got Commands more commands and all it wrote arrived.
    void Tick(TRadio &Radio, int Commands)
    {
        const size_t before = Radio.Commands.size();
        Rig->PollTick();
        EXPECT_TRUE(WaitUntil([&] { return Radio.Commands.size() >= before + size_t(Commands); }));
        Settle(Radio);
    }
    // Waits until everything the radio wrote reached the rig object.
    void Settle(const TRadio &Radio)
    {
        EXPECT_TRUE(WaitUntil([&] { return Read == Radio.Written; }));
    }
};

// Commands the driver sends per poll tick, by model: a whole status read on every other tick
// for the text rigs, the mode and the frequency read on alternate ticks for Icom.
struct TEchoCase {
    const char *Model;
    bool Kenwood;  // for the text radios
    std::vector<int> CommandsPerTick;
};

}

// An interface that echoes everything: the driver follows the rig, never sets it, and counts
// only the rig's own answers; with the radio off the echo alone keeps the CAT button silent.
TEST(RigLine, EchoingInterfaceNeverRetunesTheRig)
{
    const TEchoCase cases[] = {
        {"TS-2000", true, {4, 0, 4, 0}},
        {"TS-590", true, {4, 0, 4, 0}},
        {"FT-2000", false, {5, 0, 5, 0}},
        {"IC-706MkIIG", false, {1, 1, 1, 1}},
    };
    for (const TEchoCase &c : cases) {
        SCOPED_TRACE(c.Model);
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        const bool icom = QByteArray(c.Model).startsWith("IC");
        std::unique_ptr<TRadio> radio;
        if (icom)
            radio = std::make_unique<TCIVRadio>(pair.B());
        else
            radio = std::make_unique<TTextRadio>(pair.B(), c.Kenwood);
        ASSERT_TRUE(radio->Open());
        radio->Echo = true;
        radio->Hz = 14200000;
        TRig rig(c.Model, pair.A());
        ASSERT_TRUE(rig.Port.Connected());

        for (int n : c.CommandsPerTick)
            rig.Tick(*radio, n);
        EXPECT_EQ(rig.Rig->ActiveVFO()->Frequency, 14200000);
        EXPECT_EQ(rig.Rig->ActiveVFO()->Mode, rmUSB);
        EXPECT_EQ(radio->Sets(), 0) << radio->Joined().toStdString();

        // The operator turns the dial: the program follows and writes nothing back.
        radio->Hz = 14250000;
        for (int n : c.CommandsPerTick)
            rig.Tick(*radio, n);
        EXPECT_EQ(rig.Rig->ActiveVFO()->Frequency, 14250000);
        EXPECT_EQ(radio->Hz, 14250000);
        EXPECT_EQ(radio->Sets(), 0) << radio->Joined().toStdString();
        EXPECT_EQ(std::count(rig.Responding.begin(), rig.Responding.end(), false), 0)
            << "every tick of an answering rig reports it responding, quiet ticks too";

        // Radio off behind the echoing interface: only the echo comes back.
        radio->Off = true;
        for (int n : c.CommandsPerTick)
            rig.Tick(*radio, n);
        rig.Tick(*radio, c.CommandsPerTick.front());
        ASSERT_GE(rig.Responding.size(), 4u);
        EXPECT_FALSE(rig.Responding.back()) << "an echo is no answer";
        EXPECT_EQ(radio->Sets(), 0);

        // The operator asks for a frequency: exactly one set reaches the radio.
        radio->Off = false;
        EXPECT_TRUE(rig.Rig->ActiveVFO()->SetFrequency(14070000));
        EXPECT_TRUE(WaitUntil([&] { return radio->Sets() == 1; }));
        rig.Settle(*radio);
        EXPECT_EQ(radio->Sets(), 1);
        EXPECT_EQ(radio->Hz, 14070000);
        EXPECT_EQ(rig.Rig->ActiveVFO()->Frequency, 14070000);
    }
}

// "PS0;" from the rig is answered once with "PS1;"; its echo starts no loop.
TEST(RigLine, PowerOffMessageOnAnEchoingLineIsAnsweredOnce)
{
    for (bool kenwood : {true, false}) {
        SCOPED_TRACE(kenwood ? "TS-2000" : "FT-2000");
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        TTextRadio radio(pair.B(), kenwood);
        radio.Echo = true;
        TRig rig(kenwood ? "TS-2000" : "FT-2000", pair.A());
        radio.Say("PS0;");
        EXPECT_TRUE(WaitUntil([&] { return !radio.Commands.empty(); }));
        Pump(200);  // a loop would have sent thousands by now
        rig.Settle(radio);
        ASSERT_EQ(radio.Commands.size(), 1u) << radio.Joined().toStdString();
        EXPECT_EQ(radio.Commands[0], "PS1;");
        EXPECT_TRUE(radio.PowerOn);
    }
}

// A CI-V bus: noise, a frame cut short by a collision and a longer preamble before the rig's
// answer; each answer is still taken, and nothing but polls reaches the rig.
TEST(RigLine, NoisyCIVBusLosesNoAnswer)
{
    const struct {
        const char *Name;
        const char *Noise;
    } cases[] = {
        {"stray FE", "FE"},
        {"stray FE FE", "FEFE"},
        {"cut frame", "FEFEE15803 0000"},
        {"cut frame of another station", "FEFE5822 03"},
        {"longer preamble", "FE"},  // FE FE FE before the frame
        {"garbage", "1234FE56"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        TCIVRadio radio(pair.B());
        radio.Echo = true;
        radio.Hz = 432200000;
        TRig rig("IC-706MkIIG", pair.A());
        rig.Tick(radio, 1);  // mode
        radio.Noise = Hex(c.Noise);
        rig.Tick(radio, 1);  // frequency, behind the noise
        EXPECT_EQ(rig.Rig->GetVFO(0)->Frequency, 432200000);
        EXPECT_EQ(rig.Rig->GetVFO(0)->Mode, rmUSB);
        rig.Rig->PollTick();
        EXPECT_TRUE(rig.Responding.back());
        ASSERT_GE(radio.Commands.size(), 2u);
        EXPECT_EQ(radio.Commands[0].toHex(' '), Hex("FEFE58E104FD").toHex(' '));
        EXPECT_EQ(radio.Commands[1].toHex(' '), Hex("FEFE58E103FD").toHex(' '));
        EXPECT_EQ(radio.Sets(), 0);
    }
}

// FT-847: only a whole answer of five bytes is taken, and only a frequency the rig covers; a
// stray byte costs one answer, never a wrong frequency.
TEST(RigLine, FT847TakesWholeAnswersInItsRangeOnly)
{
    const struct {
        const char *Name;
        const char *Reply;  // the status read's reply (hex)
        bool Taken;
    } cases[] = {
        {"stray 00 before the answer", "00 1443000001", false},
        {"cut answer", "14430000", false},
        {"99,999,999.90 MHz", "9999999901", false},
        {"between the bands", "0900000001", false},
        {"below 100 kHz", "0000500001", false},
        {"not BCD", "14A3000001", false},
        {"whole answer", "1443000001", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        TFT847Radio radio(pair.B());
        radio.Hz = 144300000;
        radio.Mode = 0x01;
        TRig rig("FT-847", pair.A());
        rig.Rig->GetVFO(0)->UpdateFrequency(50100000);
        rig.Rig->GetVFO(0)->UpdateMode(rmCW);
        radio.Reply = Hex(c.Reply);
        rig.Tick(radio, 2);
        EXPECT_EQ(rig.Rig->GetVFO(0)->Frequency, c.Taken ? 144300000 : 50100000);
        EXPECT_EQ(rig.Rig->GetVFO(0)->Mode, c.Taken ? rmUSB : rmCW);
        rig.Rig->PollTick();  // quiet tick
        rig.Rig->PollTick();
        EXPECT_EQ(rig.Responding.back(), c.Taken);
        // The next whole answer is taken again.
        EXPECT_TRUE(WaitUntil([&] { return radio.Commands.size() == 4; }));
        rig.Settle(radio);
        EXPECT_EQ(rig.Rig->GetVFO(0)->Frequency, 144300000);
        EXPECT_EQ(rig.Rig->GetVFO(0)->Mode, rmUSB);
        const QByteArray poll = Hex("0000000000 0000000003");
        EXPECT_EQ(radio.Joined().toHex(' '), (poll + poll).toHex(' '));
    }
}

// The dial moved after the last poll: a set to the frequency last seen still goes out, and the
// late answer to a poll sent before the set does not undo it.
TEST(RigLine, SetToTheLastSeenFrequencyAfterTheDialMoved)
{
    const struct {
        const char *Model;
        std::vector<int> CommandsPerTick;  // the ticks of one whole read
        int ReadTick;                      // the tick of those that reads the frequency
    } cases[] = {
        {"TS-2000", {4, 0}, 0},
        {"FT-2000", {5, 0}, 0},
        {"IC-706MkIIG", {1, 1}, 1},
        {"FT-847", {2, 0}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Model);
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        const QByteArray model(c.Model);
        std::unique_ptr<TRadio> radio;
        if (model.startsWith("IC"))
            radio = std::make_unique<TCIVRadio>(pair.B());
        else if (model == "FT-847")
            radio = std::make_unique<TFT847Radio>(pair.B());
        else
            radio = std::make_unique<TTextRadio>(pair.B(), model == "TS-2000");
        radio->Hz = 50100000;
        TRig rig(c.Model, pair.A());
        TVFO *vfo = rig.Rig->ActiveVFO();
        for (int n : c.CommandsPerTick)
            rig.Tick(*radio, n);
        ASSERT_EQ(vfo->Frequency, 50100000);

        // The dial moves; the program has not polled since.
        radio->Hz = 50110000;
        EXPECT_TRUE(vfo->SetFrequency(50100000));
        EXPECT_TRUE(WaitUntil([&] { return radio->Sets() == 1; }));
        EXPECT_EQ(radio->Hz, 50100000);

        // The dial moves again; a poll asks, the operator sets, then the old answer arrives.
        radio->Hz = 50120000;
        for (int i = 0; i < c.ReadTick; ++i)
            rig.Tick(*radio, c.CommandsPerTick[i]);
        radio->Hold = true;
        rig.Tick(*radio, c.CommandsPerTick[c.ReadTick]);
        EXPECT_TRUE(vfo->SetFrequency(50100000));
        EXPECT_TRUE(WaitUntil([&] { return radio->Sets() == 2; }));
        radio->Release();
        rig.Settle(*radio);
        EXPECT_EQ(radio->Hz, 50100000);
        EXPECT_EQ(vfo->Frequency, 50100000) << "an answer asked before the set";

        // The next polls read the set frequency back.
        for (size_t i = c.ReadTick + 1; i < c.CommandsPerTick.size(); ++i)
            rig.Tick(*radio, c.CommandsPerTick[i]);
        radio->Hz = 50105000;
        for (int n : c.CommandsPerTick)
            rig.Tick(*radio, n);
        EXPECT_EQ(vfo->Frequency, 50105000);
        EXPECT_EQ(radio->Sets(), 2);
    }
}

// A frequency the protocol cannot carry sends nothing, is refused and is not kept.
TEST(RigLine, FrequencyBeyondTheProtocolIsRefused)
{
    const struct {
        const char *Model;
        qint64 Hz;
        bool Carried;
    } cases[] = {
        {"TS-2000", 99999999999, true},   {"TS-2000", 100000000000, false},
        {"IC-706MkIIG", 9999999999, true}, {"IC-706MkIIG", 10368000000, false},
        {"IC-735", 99999999, true},        {"IC-735", 144300000, false},
        {"FT-2000", 99999999, true},       {"FT-2000", 144300000, false},
        {"TS-2000", 0, false},             {"IC-706MkIIG", -144300000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Model) + " " + std::to_string(c.Hz));
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        TPtyPeer radio(pair.B());
        TRig rig(c.Model, pair.A());
        TVFO *vfo = rig.Rig->ActiveVFO();
        vfo->UpdateFrequency(7050000);
        int changes = 0;
        vfo->OnChangeFrequency = [&](TVFO *) { ++changes; };
        EXPECT_EQ(vfo->SetFrequency(c.Hz), c.Carried);
        EXPECT_EQ(vfo->Frequency, c.Carried ? c.Hz : 7050000);
        EXPECT_EQ(changes, c.Carried ? 1 : 0);
        // Nothing within a while, or the telegram once it arrived.
        EXPECT_EQ((c.Carried ? radio.Take(1) : radio.Collect(50)).isEmpty(), !c.Carried);
    }
}

// The emulated Icom rig answers every command sent to it, so the other program never waits out
// a timeout; its own answers coming back on an echoing line are not taken as commands.
TEST(RigLine, IcomEmulationAnswersEveryCommandOnAnEchoingLine)
{
    const struct {
        const char *Query;
        const char *Answer;
    } cases[] = {
        {"FEFEE1E003FD", "FEFEE0E103 0050010000 FD"},
        {"FEFEE1E004FD", "FEFEE0E104 02 FD"},
        {"FEFEE1E007D0FD", "FEFEE0E1FB FD"},   // main VFO
        {"FEFEE1E00700FD", "FEFEE0E1FB FD"},   // VFO A
        {"FEFEE1E007FD", "FEFEE0E1FB FD"},
        {"FEFEE1E01A0500FD", "FEFEE0E1FA FD"}, // a setting it does not have
        {"FEFEE1E015 02 FD", "FEFEE0E1FA FD"},
        {"FEFEE1E019 00 FD", "FEFEE0E1FA FD"},
        {"FEFEE1E006 FD", "FEFEE0E1FA FD"},    // a mode without its byte
        {"FEFEE1E00F FD", "FEFEE0E1FA FD"},
        {"FEFEE1E0FB FD", ""},                 // an acknowledgement is no command
        // Another program addresses its model's usual address; the answers come from there.
        {"FEFE94E003FD", "FEFEE09403 0050010000 FD"},
        {"FEFE94E004FD", "FEFEE09404 02 FD"},
        {"FEFE94E006 09 FD", "FEFEE094FA FD"},   // a mode byte without a mode
        {"FEFE94E01C00FD", "FEFEE094FA FD"},
        {"FEFE70E00F FD", "FEFEE070FA FD"},
        {"FEFE0070FA FD", ""},                   // a refusal is no command either
    };
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer controller(pair.B());
    TComPort port;
    port.Port = pair.A();
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("IC-Computer"));
    rig->PollTimer()->stop();
    rig->AssignPort(&port);
    // The line echoes: what the emulation sends comes back to it as well.
    int sent = 0;
    int echoed = 0;
    rig->OnSendTelegram = [&](const QByteArray &t) {
        ++sent;
        port.WriteStr(t);
        QTimer::singleShot(0, [&, t] {
            rig->ProcessTelegram(t);
            ++echoed;
        });
    };
    QObject::connect(&port, &TComPort::RxChar, [&](int) { rig->ProcessTelegram(port.ReadAll()); });
    rig->SetActive(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Query);
        const int before = sent;
        controller.Write(Hex(c.Query));
        const QByteArray expected = Hex(c.Answer);
        if (!expected.isEmpty()) {
            EXPECT_EQ(controller.Take(int(expected.size())).toHex(' '), expected.toHex(' '));
        }
        EXPECT_TRUE(controller.Collect(30).isEmpty()) << "one answer, none to its own echo";
        // Once every echo is back, the emulation has still sent only its answer.
        EXPECT_TRUE(WaitUntil([&] { return echoed == sent; }, 5000));
        EXPECT_EQ(sent - before, expected.isEmpty() ? 0 : 1) << "one answer, none to its own echo";
    }
    EXPECT_EQ(rig->GetVFO(0)->Frequency, 15000);
}
