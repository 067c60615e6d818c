// Distance and bearing over many locator pairs, beside a plain loop over the same pairs.
#include "core/locator.h"
#include <benchmark/benchmark.h>
#include <QString>
#include <random>
#include <utility>
#include <vector>

namespace {

// Built once, on the first call, as a static local, so every benchmark scans the same 20,000 pairs
// and the build time stays outside the timed loops.
const std::vector<std::pair<QString, QString>> &LocatorPairs()
{
    static const std::vector<std::pair<QString, QString>> pairs = [] {
        // The fixed seed gives the same pairs on each run.
        std::mt19937 random(4242);
        auto locator = [&random] {
            // Picks a value from 0 to count-1 by modulo: 18 gives 0 to 17, so the letters run from
            // A to R.
            auto pick = [&random](int count) { return char(random() % unsigned(count)); };
            // Two letters A to R, two digits, two letters A to X, then a zero so that fromLatin1
            // stops at six characters.
            const char text[] = {char('A' + pick(18)), char('A' + pick(18)), char('0' + pick(10)),
                                 char('0' + pick(10)), char('A' + pick(24)), char('A' + pick(24)), 0};
            return QString::fromLatin1(text);
        };
        std::vector<std::pair<QString, QString>> result;
        for (int i = 0; i < 20000; ++i)
            result.emplace_back(locator(), locator());
        return result;
    }();
    return pairs;
}

// Baseline: touches every character of both locators of each pair.
void BM_BaselineScanPairs(benchmark::State &state)
{
    const auto &pairs = LocatorPairs();
    for (auto _ : state) {
        unsigned sum = 0;
        for (const auto &[from, to] : pairs)
            for (int i = 0; i < 6; ++i)
                sum += from.at(i).unicode() ^ to.at(i).unicode();
        benchmark::DoNotOptimize(sum);
    }
    // Items count pairs: 100 iterations give 2,000,000 items.
    state.SetItemsProcessed(state.iterations() * qint64(pairs.size()));
}
BENCHMARK(BM_BaselineScanPairs);

void BM_QRBAndAzimuth(benchmark::State &state)
{
    const auto &pairs = LocatorPairs();
    for (auto _ : state) {
        long sum = 0;
        // Each pair costs one QRB and one Azimuth call. The sum only feeds DoNotOptimize, so the
        // calls can't be dropped.
        for (const auto &[from, to] : pairs)
            sum += QRB(from, to) + Azimuth(from, to);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * qint64(pairs.size()));
}
BENCHMARK(BM_QRBAndAzimuth);

}
