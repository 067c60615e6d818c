// Rig control over a pty pair: the time from a poll to the VFO update per driver family, beside
// a bare QSerialPort that sends the same poll and reads the same answer; and the largest gap of a
// 10 ms GUI timer while the rig polls a silent port, while garbage floods in and while a
// missing port is opened, beside the same timer alone.
#include "../tests/fakes/pty_pair.h"
#include "platform/com_port.h"
#include "rig/rig_models.h"
#include "rig/station.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// Turns spaced hex text into bytes; spaces are removed first, so "FEFE58E104FD FEFEE15803" reads
// as one run of bytes.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// One rig model's poll and two answers. The benchmarks pick an entry by their range argument.
struct TFamily {
    const char *Model;
    QByteArray Poll;
    QByteArray Answers[2];  // two frequencies, so that every answer changes the VFO
};

// Both answers of each family have the same length, which BM_BaselineSerialEcho relies on. Each
// Icom answer starts with the poll's own bytes.
const TFamily Families[] = {
    {"IC-706MkIIG", Hex("FEFE58E104FD"),
     {Hex("FEFE58E104FD FEFEE15803 0000304401 FD"), Hex("FEFE58E104FD FEFEE15803 0000203204 FD")}},
    {"FT-817", Hex("0000000003"), {Hex("1443000001"), Hex("4322000001")}},
    {"FT-2000", "FA;FB;FT;MD0;MD1;", {"FA14200000;", "FA14250000;"}},
    {"TS-2000", "IF;MD;FA;FB;", {"FA00014200000;", "FA00014250000;"}},
    {"EK-893", "\nA00F?\r", {"\nA00F7050000\r", "\nA00F7060000\r"}},
};

// The far end answers every complete poll with the next answer.
struct TAnsweringPeer {
    TAnsweringPeer(const QString &Path, const TFamily &Family) : Peer(Path), Family(Family)
    {
        QObject::connect(&Peer.Port, &QIODevice::readyRead, [this] {
            // Answers only once at least as many bytes as the poll have arrived, then discards
            // them. For the FT-817 that is after 5 bytes. A poll split over several reads
            // therefore gets one answer, not several.
            if (Peer.Received.size() >= this->Family.Poll.size()) {
                Peer.Received.clear();
                // Alternating between the two answers means every reply carries a new frequency,
                // so OnChangeFrequency fires on every iteration.
                Peer.Write(this->Family.Answers[Next++ % 2]);
            }
        });
    }
    TPtyPeer Peer;
    // Held by reference; the entries of Families live for the whole run.
    const TFamily &Family;
    int Next = 0;
};

// Runs the loop until a handler quits it, or for at most one second, so a lost answer costs one
// second instead of hanging the benchmark.
void RunUntil(QEventLoop &Loop)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &Loop, &QEventLoop::quit);
    guard.start(1000);
    Loop.exec();
}

void BM_BaselineSerialEcho(benchmark::State &state)
{
    const TFamily &family = Families[state.range(0)];
    TPtyPair pair;
    TAnsweringPeer peer(pair.B(), family);
    QSerialPort port;
    port.setPortName(pair.A());
    port.open(QIODevice::ReadWrite);
    QByteArray got;
    QEventLoop loop;
    QObject::connect(&port, &QIODevice::readyRead, [&] {
        got += port.readAll();
        // Finishes once a whole answer's length has arrived, for example 5 bytes for the FT-817,
        // however the pty splits it into reads.
        if (got.size() >= family.Answers[0].size())
            loop.quit();
    });
    for (auto _ : state) {
        got.clear();
        port.write(family.Poll);
        RunUntil(loop);
    }
    state.SetLabel(family.Model);
}

void BM_PollToVFOUpdate(benchmark::State &state)
{
    const TFamily &family = Families[state.range(0)];
    TPtyPair pair;
    TAnsweringPeer peer(pair.B(), family);
    TComPort port;
    port.Port = pair.A();
    std::unique_ptr<TStation> rig = CreateRig(QString::fromLatin1(family.Model));
    // With the timer stopped, only the explicit Poll in the loop sends telegrams, so no
    // timer-driven poll overlaps the measured one.
    rig->PollTimer()->stop();
    rig->AssignPort(&port);
    rig->OnSendTelegram = [&](const QByteArray &t) { port.WriteStr(t); };
    // Each chunk of received bytes goes straight to the rig's parser, the same path the real port
    // uses.
    QObject::connect(&port, &TComPort::RxChar, [&](int) { rig->ProcessTelegram(port.ReadAll()); });
    QEventLoop loop;
    // A change of VFO 0's frequency ends the wait; the alternating answers guarantee one change
    // per poll.
    rig->GetVFO(0)->OnChangeFrequency = [&](TVFO *) { loop.quit(); };
    rig->SetActive(true);
    rig->Initialising = false;
    for (auto _ : state) {
        // Reset before each Poll so every iteration starts from the same state.
        rig->PollToggle = false;
        rig->Poll();
        RunUntil(loop);
    }
    state.SetLabel(family.Model);
}

// The largest gap (ms) between ticks of a 10 ms timer over 300 ms while Load runs.
void TimerGap(benchmark::State &state, const std::function<void()> &Load)
{
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 gap = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        // Records the longest interval between ticks. last starts at 0, so the first gap is
        // measured from the clock's start.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        timer.start(10);
        if (Load)
            Load();
        // Load, if given, runs before the 300 ms of event pumping, while the timer is already
        // ticking.
        Pump(300);
        timer.stop();
        worst = std::max(worst, double(gap));
    }
    // Reports the worst gap over all iterations, not the mean.
    state.counters["max_gap_ms"] = worst;
}

void BM_BaselineTimerGapIdle(benchmark::State &state)
{
    TimerGap(state, nullptr);
}

void BM_TimerGapPollingSilentPort(benchmark::State &state)
{
    TPtyPair pair;
    TPtyPeer peer(pair.B());
    TComPort port;
    port.Port = pair.A();
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("IC-706MkIIG"));
    rig->AssignPort(&port);
    rig->OnSendTelegram = [&](const QByteArray &t) { port.WriteStr(t); };
    rig->FastInterval = 20;
    rig->SetActive(true);
    // The peer never answers, so the rig keeps polling a silent port for the whole measurement.
    TimerGap(state, nullptr);
}

void BM_TimerGapGarbageFlood(benchmark::State &state)
{
    TPtyPair pair;
    TPtyPeer peer(pair.B());
    TComPort port;
    port.Port = pair.A();
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("TS-2000"));
    rig->AssignPort(&port);
    QObject::connect(&port, &TComPort::RxChar, [&](int) { rig->ProcessTelegram(port.ReadAll()); });
    rig->SetActive(true);
    QTimer flood;
    // Every millisecond, 4096 garbage bytes arrive, followed by fragments of valid commands, all
    // fed to ProcessTelegram.
    QObject::connect(&flood, &QTimer::timeout, [&] { peer.Write(QByteArray(4096, 'x') + "FA12;MD;IF;"); });
    flood.start(1);
    TimerGap(state, nullptr);
}

void BM_TimerGapOpeningMissingPort(benchmark::State &state)
{
    TComPort port;
    port.Port = QStringLiteral("/dev/no-such-rig");
    std::unique_ptr<TStation> rig = CreateRig(QStringLiteral("IC-706MkIIG"));
    rig->AssignPort(&port);
    QTimer again;
    // Every 5 ms the rig is deactivated and reactivated, so opening the missing port is retried
    // throughout the measurement.
    QObject::connect(&again, &QTimer::timeout, [&] {
        rig->SetActive(false);
        rig->SetActive(true);
    });
    again.start(5);
    TimerGap(state, nullptr);
}

}

// DenseRange(0, 4) runs one benchmark for each of the five entries of Families.
BENCHMARK(BM_BaselineSerialEcho)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollToVFOUpdate)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineTimerGapIdle)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerGapPollingSilentPort)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerGapGarbageFlood)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerGapOpeningMissingPort)->Iterations(3)->Unit(benchmark::kMillisecond);
