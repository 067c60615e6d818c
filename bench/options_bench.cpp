// Saving every option into an empty Tropolog.ini (the first save of a new program folder),
// beside one single-key write into an empty file in the same run. The options are saved as one
// batch, so the whole save costs about one file write: the goal is under 50 ms.
#include "entry/options_form.h"
#include "platform/ini_file.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_SaveOptionsIntoAnEmptyFile(benchmark::State &State)
{
    QTemporaryDir dir;
    T_Options options;
    int n = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const QString file = dir.filePath(QStringLiteral("o%1.ini").arg(n++));
        TIniFile ini(file);
        State.ResumeTiming();
        benchmark::DoNotOptimize(options.SaveOptions(ini));
    }
}
BENCHMARK(BM_SaveOptionsIntoAnEmptyFile)->Unit(benchmark::kMillisecond);

// Baseline: one key written into an empty file.
void BM_OneKeyIntoAnEmptyFile(benchmark::State &State)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const QString file = dir.filePath(QStringLiteral("k%1.ini").arg(n++));
        TIniFile ini(file);
        State.ResumeTiming();
        benchmark::DoNotOptimize(ini.WriteString(QStringLiteral("General"), QStringLiteral("DefaultUL"), QStringLiteral("JN")));
    }
}
BENCHMARK(BM_OneKeyIntoAnEmptyFile)->Unit(benchmark::kMillisecond);

}
