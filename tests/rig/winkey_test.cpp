#include "fakes/socat_pair.h"
#include "platform/serial_lines.h"
#include "rig/winkey.h"
#include "test_support.h"
#include <QSerialPort>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text));
}

// The keyer on one end of a pty pair; the test plays the device on the other end.
class WinKeyTest : public ::testing::Test {
protected:
    TSocatPair Pair;
    QSerialPort Host, Device;
    std::unique_ptr<TK1ELWinKey> Keyer;
    qint64 Delivered = 0;  // bytes the keyer got from the device

    void SetUp() override
    {
        ASSERT_TRUE(Pair.Start());
        Host.setPortName(Pair.A);
        Device.setPortName(Pair.B);
        ASSERT_TRUE(Host.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Device.open(QIODevice::ReadWrite));
        Keyer = std::make_unique<TK1ELWinKey>();
        QObject::connect(&Host, &QSerialPort::readyRead, Keyer.get(), [this] {
            const QByteArray bytes = Host.readAll();
            Delivered += bytes.size();
            Keyer->ReceiveData(bytes);
        });
    }
    void TearDown() override { Keyer.reset(); }

    void Assign() { Keyer->AssignPort(&Host, std::make_shared<TSerialLines>(int(Host.handle()))); }

    // What the device has received once Count bytes arrived (at most Ms): a byte too many
    // shows here or in the next read.
    QByteArray Read(int Count, int Ms = 10000)
    {
        QByteArray bytes = Device.readAll();
        QElapsedTimer timer;
        timer.start();
        while (bytes.size() < Count && timer.elapsed() < Ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Device.waitForReadyRead(5);
            bytes += Device.readAll();
        }
        return bytes;
    }
    // Bytes from the device to the keyer, delivered.
    void Answer(const QByteArray &Bytes)
    {
        const qint64 target = Delivered + Bytes.size();
        Device.write(Bytes);
        Device.waitForBytesWritten(5000);
        QElapsedTimer timer;
        timer.start();
        while (Delivered < target && timer.elapsed() < 10000) {
            Host.waitForReadyRead(5);
            QCoreApplication::processEvents();
        }
        EXPECT_GE(Delivered, target) << "the keyer never got " << Bytes.toHex().constData();
    }
    // Assigns the port and waits for host mode.
    void Open()
    {
        Assign();
        ASSERT_EQ(Read(15), Hex("131313" "0002" "0e05" "0a" "1600" "0105" "040000"));
        Answer(Hex("17"));  // the version byte
    }
};

}

// Host mode opens no sooner than 400 ms after the assignment and carries the settings made
// before the port was there, and those made meanwhile, once each; text given meanwhile waits
// behind them; the version answer changes nothing. A failed DTR (a pty has none) does not stop
// it.
TEST_F(WinKeyTest, HostOpenAfter400ms)
{
    Keyer->SetToneFrequency(600);
    Keyer->SetPTTDelays(200);
    Keyer->SetWeighting(55);
    QElapsedTimer timer;
    timer.start();
    Assign();
    Keyer->SetSpeed(20);
    Keyer->SetSidetone(true);
    Keyer->AddText(QStringLiteral("cq"));
    const QByteArray expected =
        Hex("131313" "0002" "0e05" "0a" "1600" "050f1f00" "0214" "010f" "041414" "0337" "4351");
    QByteArray bytes;
    qint64 firstAt = -1;
    while (timer.elapsed() < 10000 && bytes.size() < expected.size()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Device.waitForReadyRead(5);
        const QByteArray more = Device.readAll();
        if (!more.isEmpty() && firstAt < 0)
            firstAt = timer.elapsed();
        bytes += more;
    }
    EXPECT_GE(firstAt, TK1ELWinKey::OpenDelayMs);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    QSignalSpy sent(Keyer.get(), &TCustomKeyer::OnSent);
    Answer(Hex("17"));
    EXPECT_EQ(Keyer->Speed(), 20);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(Read(0).toHex(' '), QByteArray()) << "each setting went once";
}

// Each operation's bytes, in a row on one keyer.
TEST_F(WinKeyTest, CommandBytes)
{
    Open();
    const struct {
        const char *Name;
        std::function<void()> Action;
        const char *Bytes;
    } cases[] = {
        {"speed", [this] { Keyer->SetSpeed(25); }, "050f1f00" "0219"},
        {"PTT delays", [this] { Keyer->SetPTTDelays(200); }, "041400" "041414"},
        {"PTT delay cap", [this] { Keyer->SetPTTLead(5000); }, "04fa14"},
        {"sidetone on", [this] { Keyer->SetSidetone(true); }, "010d"},
        {"tone 800 Hz", [this] { Keyer->SetToneFrequency(800); }, "010d"},
        {"tone 600 Hz", [this] { Keyer->SetToneFrequency(600); }, "010f"},
        {"sidetone off", [this] { Keyer->SetSidetone(false); }, "0107"},
        {"weighting", [this] { Keyer->SetWeighting(50); }, "0332"},
        {"PTT on", [this] { Keyer->SetPTT(true); }, "09ac" "1801"},
        {"PTT off", [this] { Keyer->SetPTT(false); }, "1800" "09af"},
        // A filler run keeps its places; the character after it goes out as it is.
        {"text with fillers", [this] { Keyer->AddText(QStringLiteral("5nn") + QString(3, QChar(0xFF)) + QStringLiteral("TU")); },
         "354e4e" "160303" "5455"},
        {"fillers at the end", [this] { Keyer->AddText(QString(2, QChar(0xFF))); }, "160302"},
        {"replace", [this] { Keyer->ReplaceChar(4, QLatin1Char('x')); }, "160103" "58" "16020a"},
        {"replace beyond the end", [this] { Keyer->ReplaceChar(11, QLatin1Char('X')); }, ""},
        {"delete", [this] { Keyer->DeleteLastChar(); }, "08"},
        {"abort", [this] { Keyer->Abort(); }, "1600" "160200"},
    };
    for (const auto &row : cases) {
        row.Action();
        EXPECT_EQ(Read(int(qstrlen(row.Bytes)) / 2).toHex(), QByteArray(row.Bytes)) << row.Name;
    }
    EXPECT_EQ(Keyer->BufferLength(), 0);
    Keyer.reset();
    EXPECT_EQ(Read(2).toHex(), QByteArray("0003"));  // host close
}

// The device's answers: echoes advance the send position over fillers (not past the last but
// one character), status C4 and C0 report PTT and the end of sending, pot bytes the speed, and
// an echoed $15 at the end of a read aborts the device's buffer.
TEST_F(WinKeyTest, DeviceAnswers)
{
    Open();
    QSignalSpy sent(Keyer.get(), &TCustomKeyer::OnSent);
    QSignalSpy buffer(Keyer.get(), &TCustomKeyer::OnBufferChange);
    QSignalSpy ptt(Keyer.get(), &TCustomKeyer::OnPTT);
    QSignalSpy speed(Keyer.get(), &TCustomKeyer::OnSpeedChange);
    Keyer->AddText(QStringLiteral("5") + QString(2, QChar(0xFF)) + QStringLiteral("NN"));
    EXPECT_EQ(Read(6).toHex(), QByteArray("35" "160302" "4e4e"));
    EXPECT_EQ(Keyer->SendPosition(), 1);
    Answer("5");
    EXPECT_EQ(Keyer->SendPosition(), 2);
    Answer("N");  // skips the two fillers
    EXPECT_EQ(Keyer->SendPosition(), 5);
    Answer("X");  // no match
    EXPECT_EQ(Keyer->SendPosition(), 5);
    EXPECT_EQ(sent.count(), 2);

    Answer(Hex("c4"));
    EXPECT_TRUE(Keyer->PTTState());
    EXPECT_EQ(ptt.count(), 1);
    const int bufferEvents = buffer.count();
    Answer(Hex("c0"));
    EXPECT_FALSE(Keyer->PTTState());
    EXPECT_EQ(Keyer->BufferLength(), 0);
    EXPECT_EQ(Keyer->SendPosition(), -1);
    EXPECT_EQ(buffer.count(), bufferEvents + 1);  // the status line learns the buffer is empty
    EXPECT_EQ(sent.count(), 4);

    Answer(Hex("85"));
    EXPECT_EQ(Keyer->Speed(), 20);
    EXPECT_EQ(speed.count(), 1);

    Answer(Hex("15"));
    EXPECT_EQ(Read(5).toHex(), QByteArray("1600" "160200"));
}

// Without an open port nothing is written and the state still follows.
TEST(WinKey, WithoutAPortOnlyTheStateChanges)
{
    TK1ELWinKey keyer;
    keyer.SetSpeed(30);
    keyer.AddText(QStringLiteral("test"));
    keyer.DeleteLastChar();
    EXPECT_EQ(keyer.Speed(), 30);
    EXPECT_EQ(keyer.Buffer(), QStringLiteral("TES"));
    EXPECT_EQ(TK1ELWinKey::DelayUnits(200), 20);
    EXPECT_EQ(TK1ELWinKey::DelayUnits(25), 2);
    EXPECT_EQ(TK1ELWinKey::DelayUnits(2600), 250);
    const struct {
        int Hz, Code;
    } codes[] = {{4000, 1}, {3999, 2}, {1333, 3}, {1000, 4}, {999, 5}, {800, 5}, {799, 6}, {666, 6},
                 {665, 7}, {571, 7}, {570, 8}, {500, 8}, {499, 9}, {444, 9}, {443, 10}, {400, 10}, {399, 5}};
    for (const auto &row : codes)
        EXPECT_EQ(TK1ELWinKey::SidetoneCode(row.Hz), row.Code) << row.Hz;
}
