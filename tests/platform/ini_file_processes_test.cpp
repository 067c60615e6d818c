// Two processes of the program writing one INI file, as two stations write the contest file they
// share on the LAN: the test program runs itself twice as the writers.
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// What a writer process is told through its environment.
const char *const FileVariable = "TROPOLOG_INI_WRITER_FILE";
const char *const NameVariable = "TROPOLOG_INI_WRITER_NAME";
const char *const CountVariable = "TROPOLOG_INI_WRITER_COUNT";
const char *const PaceVariable = "TROPOLOG_INI_WRITER_PACE_MS";
const char *const BatchVariable = "TROPOLOG_INI_WRITER_BATCH";

struct TWriters {
    int Count;   // keys each writer writes
    int PaceMs;  // pause after each save
    int Batch;   // keys saved together in one TIniBatch
};

std::unique_ptr<QProcess> StartWriter(const QString &file, const QString &name, const TWriters &writers)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(FileVariable), file);
    environment.insert(QString::fromLatin1(NameVariable), name);
    environment.insert(QString::fromLatin1(CountVariable), QString::number(writers.Count));
    environment.insert(QString::fromLatin1(PaceVariable), QString::number(writers.PaceMs));
    environment.insert(QString::fromLatin1(BatchVariable), QString::number(writers.Batch));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=IniWriterProcess.DISABLED_WritesItsKeys"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
    return process;
}

}

// The writer itself: run only as a child of the test below. Each writer keeps one TIniFile open,
// as the program does, and writes its own keys plus one key both writers share.
TEST(IniWriterProcess, DISABLED_WritesItsKeys)
{
    const QString file = qEnvironmentVariable(FileVariable);
    const QString name = qEnvironmentVariable(NameVariable);
    const int count = qEnvironmentVariableIntValue(CountVariable);
    const int pace = qEnvironmentVariableIntValue(PaceVariable);
    const int batch = qMax(1, qEnvironmentVariableIntValue(BatchVariable));
    ASSERT_FALSE(file.isEmpty());
    TIniFile ini(file);
    for (int i = 0; i < count;) {
        TIniBatch group(ini);
        for (int k = 0; k < batch && i < count; ++k, ++i) {
            ini.WriteString(QStringLiteral("Keys"), QStringLiteral("%1%2").arg(name).arg(i), QStringLiteral("v%1").arg(i));
            ini.WriteString(QStringLiteral("Shared"), QStringLiteral("Last"), name);
        }
        ASSERT_TRUE(group.Commit() && !ini.LastWriteFailed()) << ini.LastWriteError().toStdString();
        if (pace > 0)
            QThread::msleep(pace);
    }
}

TEST(IniFileProcesses, TwoWritersKeepEveryKeyTheyWrote)
{
    const TWriters cases[] = {
        {300, 0, 1},  // as fast as they can
        {40, 15, 1},  // paced, each writer's document loaded long before its next save
        {150, 0, 7},  // batches saved together
    };
    for (const TWriters &writers : cases) {
        SCOPED_TRACE(testing::Message() << writers.Count << " keys, pace " << writers.PaceMs << " ms, batch " << writers.Batch);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Shared.vhf"));
        WriteBytes(file, "[General]\r\nTName=May\r\n");
        const auto a = StartWriter(file, QStringLiteral("A"), writers);
        const auto b = StartWriter(file, QStringLiteral("B"), writers);
        for (QProcess *process : {a.get(), b.get()}) {
            ASSERT_TRUE(process->waitForFinished(120000));
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
        }
        TIniFile ini(file);
        QStringList keys;
        ini.ReadSection(QStringLiteral("Keys"), keys);
        EXPECT_EQ(keys.size(), 2 * writers.Count);
        int missing = 0;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")})
            for (int i = 0; i < writers.Count; ++i)
                if (ini.ReadString(QStringLiteral("Keys"), name + QString::number(i), QString()) != QStringLiteral("v%1").arg(i))
                    ++missing;
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("TName"), QString()), QStringLiteral("May"));
        EXPECT_TRUE(QStringList({QStringLiteral("A"), QStringLiteral("B")})
                        .contains(ini.ReadString(QStringLiteral("Shared"), QStringLiteral("Last"), QString())));
    }
}

TEST(IniFileProcesses, AWriteThatCannotHaveTheLockFailsAndIsTold)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tropolog.ini"));
    WriteBytes(file, "[Main]\r\nK=old\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("K"), QString()), QStringLiteral("old"));
    {
        // Another writer that does not finish (a lock of another open file description blocks
        // this one as another process's would).
        TFileLock other;
        ASSERT_TRUE(other.Lock(file, 0, nullptr));
        EXPECT_FALSE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("new")));
        EXPECT_TRUE(ini.LastWriteFailed());
        EXPECT_EQ(ini.LastWriteError(),
                  QStringLiteral("Cannot write %1: another program kept it locked for 1.5 s; the file was left as it was").arg(file));
        EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("K"), QString()), QStringLiteral("old"));
        {
            TIniBatch batch(ini);
            ini.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("batch"));
            EXPECT_FALSE(batch.Commit());
        }
        EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("K"), QString()), QStringLiteral("old"));
        EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=old\r\n"));
    }
    EXPECT_TRUE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("new")));
    EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=new\r\n"));
}
