// Shared benchmark main: an offscreen Qt application around Google Benchmark.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    // The offscreen platform lets the benchmarks build windows without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder, readable only by its owner as Qt expects; if the temporary folder
    // cannot be made, XDG_RUNTIME_DIR stays as it was.
    QTemporaryDir runtimeDir;
    if (runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
    // QApplication comes first because it takes its own options out of argc and argv, leaving the
    // rest for the benchmark library.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
