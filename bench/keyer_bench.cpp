// Key-edge lateness of the PC keyer's thread at 40 WPM: each edge's delay beyond its due time
// (the element or gap length after the edge before it), beside a plain sleep_until loop that
// keeps the same schedule in the same run. Counters in microseconds.
#include "rig/cw_keyer.h"
#include "rig/keyer_clock.h"
#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// DTR edges with the steady clock's time of each.
class TTimedLines : public ISerialLines {
public:
    bool SetDTR(bool On) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (Edges.empty() || Edges.back().second != On)
            Edges.push_back({SteadyKeyerClock().Now(), On});
        return true;
    }
    bool SetRTS(bool) override { return true; }
    bool DSR(bool &On) override { On = false; return true; }
    bool CD(bool &On) override { On = false; return true; }
    QString LastError() const override { return {}; }
    std::vector<std::pair<qint64, bool>> Edges;
    std::mutex FMutex;
};

constexpr qint64 Dit = 31250000;  // 40 WPM in ns
const char *Text = "TEST 5NN";

// The nominal length of each key-down and key-up period of the text, in dits.
std::vector<int> Schedule()
{
    std::vector<int> periods;
    for (const char *p = Text; *p; ++p) {
        if (*p == ' ') {
            periods.back() += 5;
            continue;
        }
        const QByteArray code = MorseCode(*p);
        for (int i = 0; i < code.size(); ++i) {
            periods.push_back(code[i] == '-' ? 3 : 1);
            periods.push_back(i + 1 < code.size() ? 1 : 3);
        }
    }
    return periods;
}

void Report(benchmark::State &State, std::vector<double> Late)
{
    if (Late.empty())
        return;
    std::sort(Late.begin(), Late.end());
    State.counters["p50_us"] = Late[Late.size() / 2];
    State.counters["p99_us"] = Late[std::min(Late.size() - 1, size_t(double(Late.size()) * 0.99))];
    State.counters["max_us"] = Late.back();
    State.counters["edges"] = double(Late.size());
}

void BM_KeyerThreadEdges(benchmark::State &State)
{
    const std::vector<int> schedule = Schedule();
    std::vector<double> late;
    for (auto _ : State) {
        auto lines = std::make_shared<TTimedLines>();
        TCWKeyer keyer;
        keyer.AssignPort(nullptr, lines);
        keyer.SetKeyerPortKind(1);
        keyer.SetSpeed(40);
        keyer.SetPTTDelays(0);
        while (keyer.Margin() == 0)  // calibrated
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            std::lock_guard<std::mutex> lock(lines->FMutex);
            lines->Edges.clear();
        }
        keyer.AddText(QString::fromLatin1(Text));
        keyer.SetKeyingEnabled(true);
        while (keyer.Busy())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCoreApplication::processEvents();
        std::lock_guard<std::mutex> lock(lines->FMutex);
        for (size_t i = 1; i < lines->Edges.size() && i - 1 < schedule.size(); ++i) {
            const qint64 due = lines->Edges[i - 1].first + schedule[i - 1] * Dit;
            late.push_back(double(lines->Edges[i].first - due) / 1000.0);
        }
    }
    Report(State, late);
}
BENCHMARK(BM_KeyerThreadEdges)->Iterations(3)->Unit(benchmark::kMillisecond);

// The baseline: the same schedule kept by sleep_until on the steady clock.
void BM_SleepUntilEdges(benchmark::State &State)
{
    const std::vector<int> schedule = Schedule();
    std::vector<double> late;
    for (auto _ : State) {
        auto due = std::chrono::steady_clock::now();
        for (int period : schedule) {
            due += std::chrono::nanoseconds(period * Dit);
            std::this_thread::sleep_until(due);
            const auto now = std::chrono::steady_clock::now();
            late.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - due).count()) / 1000.0);
            due = now;
        }
    }
    Report(State, late);
}
BENCHMARK(BM_SleepUntilEdges)->Iterations(3)->Unit(benchmark::kMillisecond);

}
