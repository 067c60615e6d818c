#include "platform/audio_engine.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A PulseAudio server of our own with a null sink and a null source, reached through its socket.
class TPulseServer {
public:
    ~TPulseServer()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(3000))
                FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }
    bool Start()
    {
        const QString socket = FDir.filePath(QStringLiteral("native"));
        FProcess.setProgram(QStringLiteral("pulseaudio"));
        FProcess.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                               QStringLiteral("--load=module-null-sink sink_name=tropolog_null"),
                               QStringLiteral("--load=module-null-source source_name=tropolog_mic"),
                               QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), FDir.path());
        FProcess.setProcessEnvironment(env);
        FProcess.start();
        if (!FProcess.waitForStarted(3000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(socket) && timer.elapsed() < 5000 && FProcess.state() == QProcess::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!QFile::exists(socket)) {
            Output = FProcess.readAllStandardError();
            return false;
        }
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());
        return true;
    }
    QTemporaryDir FDir;
    QByteArray Output;

private:
    QProcess FProcess;
};

// The sound system connects to its server once per process and keeps that connection: every run
// of the test in one process (--gtest_repeat) uses the one server, started by the first run and
// stopped after the last.
class TPulseEnvironment : public ::testing::Environment {
public:
    static TPulseServer *Server()
    {
        if (!FServer) {
            FServer = std::make_unique<TPulseServer>();
            FStarted = FServer->Start();
        }
        return FStarted ? FServer.get() : nullptr;
    }
    static QByteArray StartOutput() { return FServer ? FServer->Output : QByteArray(); }
    void TearDown() override { FServer.reset(); }

private:
    static inline std::unique_ptr<TPulseServer> FServer;
    static inline bool FStarted = false;
};

[[maybe_unused]] ::testing::Environment *const PulseEnvironment =
    ::testing::AddGlobalTestEnvironment(new TPulseEnvironment);

bool WaitFor(const QSignalSpy &Spy, int Count, int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (Spy.count() < Count && timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return Spy.count() >= Count;
}

}

// A message played to the end through the null sink, and a recording from the null source: each run
// starts and stops once, and the recording is a readable wave file.
TEST(AudioEngine, PlayAndRecordOnANullSink)
{
    TPulseServer *pulse = TPulseEnvironment::Server();
    if (!pulse)
        GTEST_SKIP() << "pulseaudio could not start: " << TPulseEnvironment::StartOutput().toStdString();
    TPulseServer &server = *pulse;
    // The sound system learns its devices from the server shortly after connecting.
    QStringList outputs, inputs;
    QElapsedTimer listing;
    listing.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        outputs = AudioOutputDeviceNames();
        inputs = AudioInputDeviceNames();
    } while ((outputs.isEmpty() || inputs.isEmpty()) && listing.elapsed() < 10000);
    int output = -1, input = -1;
    for (int i = 0; i < outputs.size(); ++i)
        if (output < 0 && outputs[i].contains(QStringLiteral("Null"), Qt::CaseInsensitive))
            output = i;
    for (int i = 0; i < inputs.size(); ++i)
        if (input < 0 && inputs[i].contains(QStringLiteral("Null"), Qt::CaseInsensitive))
            input = i;
    if (output < 0 || input < 0)
        GTEST_SKIP() << "the sound system does not list the null sink: " << outputs.join(QLatin1Char(',')).toStdString()
                     << " / " << inputs.join(QLatin1Char(',')).toStdString();

    const QString message = server.FDir.filePath(QStringLiteral("message1.wav"));
    QByteArray samples;
    for (int i = 0; i < 8000 / 5; ++i) {  // 200 ms of 600 Hz
        char bytes[2];
        qToLittleEndian(qint16(8000 * std::sin(2 * 3.14159265 * 600 * i / 8000)), bytes);
        samples.append(bytes, 2);
    }
    QString error;
    ASSERT_TRUE(WriteWaveFile(message, PCMFormat(3), samples, error));

    // The engine lets its sink and source go by deleteLater, and no event loop runs after the test:
    // delete them once the engine is gone, or the leak check finds them.
    struct TFlushDeferredDeletes {
        ~TFlushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    } flushAtEnd;
    TQtAudioEngine engine;
    QSignalSpy started(&engine, &IAudioEngine::PlayStarted), stopped(&engine, &IAudioEngine::PlayStopped);
    EXPECT_EQ(engine.Play(outputs.size() + 3, message), TAudioStart::NoDevice);
    EXPECT_EQ(engine.Play(output, server.FDir.filePath(QStringLiteral("none.wav"))), TAudioStart::BadFile);
    ASSERT_EQ(engine.Play(output, message), TAudioStart::Started);
    EXPECT_TRUE(engine.Playing());
    EXPECT_TRUE(WaitFor(stopped, 1, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(engine.Playing());

    const QString recording = server.FDir.filePath(QStringLiteral("recorded.wav"));
    QSignalSpy recStarted(&engine, &IAudioEngine::RecordStarted), recStopped(&engine, &IAudioEngine::RecordStopped);
    ASSERT_EQ(engine.Record(input, recording, PCMFormat(3)), TAudioStart::Started);
    // At least 300 ms, and until samples have reached the file (the source delivers them in
    // blocks, later on a busy machine).
    QElapsedTimer timer;
    timer.start();
    while ((timer.elapsed() < 300 || QFileInfo(recording).size() <= 44) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    engine.StopRecording();
    engine.StopRecording();
    EXPECT_EQ(recStarted.count(), 1);
    EXPECT_EQ(recStopped.count(), 1);
    TWaveFormat format;
    QByteArray data;
    ASSERT_TRUE(ReadWaveFile(recording, format, data, error)) << error.toStdString();
    EXPECT_EQ(format, PCMFormat(3));
    EXPECT_GT(data.size(), 0);
}
