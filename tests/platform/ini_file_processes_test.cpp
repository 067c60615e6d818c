// Two processes of the program writing one INI file, as two stations write the contest file they
// share on the LAN: the test program runs itself twice as the writers.
#include "fakes/file_size_limit.h"
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // As the program does at exit: what waited for the other writer is written now.
    QStringList errors;
    EXPECT_TRUE(WriteWaitingIniChanges(FileLockTimeoutMs, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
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

namespace {

const char *const HolderFileVariable = "TROPOLOG_LOCK_HOLDER_FILE";

// Another program of ours in the middle of a write of the file: it holds the file's lock until
// its input ends.
std::unique_ptr<QProcess> StartLockHolder(const QString &file)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(HolderFileVariable), file);
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=IniLockHolderProcess.DISABLED_HoldsTheLock"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray said;
    while (!said.contains("locked\n") && process->waitForReadyRead(30000))
        said += process->readAllStandardOutput();
    EXPECT_TRUE(said.contains("locked\n")) << said.toStdString();
    return process;
}

void LetGo(QProcess &holder)
{
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(30000));
}

// The threads and the open handles of this process.
int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int Handles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

}

TEST(IniLockHolderProcess, DISABLED_HoldsTheLock)
{
    TFileLock lock;
    QString error;
    ASSERT_TRUE(lock.Lock(qEnvironmentVariable(HolderFileVariable), 0, &error)) << error.toStdString();
    std::printf("locked\n");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
}

// A wait for a lock that another program keeps ends at its deadline and leaves no thread or
// handle behind.
TEST(IniFileProcesses, AWaitForALockGivenUpLeavesNoThreadOrHandle)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tropolog.ini"));
    const auto holder = StartLockHolder(file);
    const int threads = Threads();
    const int handles = Handles();
    for (int i = 0; i < 5; ++i) {
        TFileLock lock;
        QString error;
        EXPECT_FALSE(lock.Lock(file, 100, &error));
        EXPECT_TRUE(lock.WasBusy());
        EXPECT_EQ(error, QStringLiteral("Cannot write %1: another program kept it locked for 0.1 s; the file was left as it was").arg(file));
    }
    EXPECT_EQ(Threads(), threads);
    EXPECT_EQ(Handles(), handles);
    LetGo(*holder);
    TFileLock lock;
    EXPECT_TRUE(lock.Lock(file, FileLockTimeoutMs, nullptr));
}

// Another program holds the INI's lock through a burst of writes, as closing the program makes
// them: no write on the application's thread waits for it; every change is kept (reads see it),
// an exit meanwhile is told, and all of it is written once the other program lets go, even with
// every object on the file gone.
TEST(IniFileProcesses, WritesAgainstAHeldLockNeverWaitAndAreWrittenWhenItIsFree)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tropolog.ini"));
    WriteBytes(file, "[Main]\r\nK=old\r\n");
    auto ini = std::make_unique<TIniFile>(file);
    EXPECT_EQ(ini->ReadString(QStringLiteral("Main"), QStringLiteral("K"), QString()), QStringLiteral("old"));
    const int idleThreads = Threads();
    const int idleHandles = Handles();
    const auto holder = StartLockHolder(file);
    const int threads = Threads();
    const int handles = Handles();
    const int waits = FileLockWaitCount();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(ini->WriteInteger(QStringLiteral("Main"), QStringLiteral("Key%1").arg(i), i));
        EXPECT_FALSE(ini->LastWriteFailed()) << ini->LastWriteError().toStdString();
    }
    {
        TIniBatch batch(*ini);
        ini->WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("new"));
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(FileLockWaitCount(), waits);
    EXPECT_TRUE(ini->ChangesWaiting());
    EXPECT_EQ(ini->ReadString(QStringLiteral("Main"), QStringLiteral("K"), QString()), QStringLiteral("new"));
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("Main"), QStringLiteral("Key9"), -1), 9);
    EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=old\r\n"));
    EXPECT_EQ(Threads(), threads);
    EXPECT_EQ(Handles(), handles);

    QStringList errors;
    EXPECT_FALSE(WriteWaitingIniChanges(100, &errors));
    EXPECT_EQ(errors, QStringList(QStringLiteral("Cannot write %1: another program kept it locked for 0.1 s; the file "
                                                 "was left as it was")
                                      .arg(file)));
    ini.reset();
    LetGo(*holder);
    QByteArray expected = "[Main]\r\nK=new\r\n";
    for (int i = 0; i < 10; ++i)
        expected += QStringLiteral("Key%1=%1\r\n").arg(i).toLatin1();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadBytes(file) == expected; }, 30000));
    EXPECT_EQ(ReadBytes(file), expected);
    EXPECT_TRUE(WriteWaitingIniChanges(100, nullptr));
    EXPECT_EQ(Threads(), idleThreads);
    EXPECT_EQ(Handles(), idleHandles);

    // Written at exit, without waiting for the next retry, once the other program let go.
    TIniFile again(file);
    const auto second = StartLockHolder(file);
    EXPECT_TRUE(again.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("exit")));
    EXPECT_TRUE(again.ChangesWaiting());
    LetGo(*second);
    errors.clear();
    EXPECT_TRUE(WriteWaitingIniChanges(FileLockTimeoutMs, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(again.ChangesWaiting());
    EXPECT_TRUE(ReadBytes(file).startsWith("[Main]\r\nK=exit\r\n"));
}

// The retries go on as long as the lock is held, and write the change once it is let go. A try
// that then fails for another reason (the disk full) keeps every change that waits, and the
// retries write them all once the disk has room.
TEST(IniFileProcesses, RetriesGoOnUntilWrittenAndKeepTheChangesThroughOtherFailures)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tropolog.ini"));
    WriteBytes(file, "[Main]\r\nK=old\r\n");
    TIniFile ini(file);
    const int waits = FileLockWaitCount();
    {
        // A lock of another open file description blocks as another process's would.
        TFileLock other;
        ASSERT_TRUE(other.Lock(file, 0, nullptr));
        EXPECT_TRUE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("held")));
        EXPECT_TRUE(ini.ChangesWaiting());
        const int tries = FileLockTryCount();
        EXPECT_TRUE(QTest::qWaitFor([&] { return FileLockTryCount() >= tries + 3; }, 30000));
        EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=old\r\n"));
        EXPECT_TRUE(ini.ChangesWaiting());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ini.ChangesWaiting(); }, 30000));
    EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=held\r\n"));

    TFileLock other;
    ASSERT_TRUE(other.Lock(file, 0, nullptr));
    EXPECT_TRUE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1")));
    other.Unlock();
    {
        TFileSizeLimit full(8);
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("B"), QStringLiteral("2"));
        EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=held\r\n"));
    }
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("A"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("B"), QString()), QStringLiteral("2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ini.ChangesWaiting(); }, 30000));
    EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=held\r\nA=1\r\nB=2\r\n"));
    EXPECT_EQ(FileLockWaitCount(), waits);
}

namespace {

const char *const FolderFileVariable = "TROPOLOG_FOLDER_TEST_FILE";
const char *const FolderCaseVariable = "TROPOLOG_FOLDER_TEST_CASE";

}

// A write of a writable INI in a folder where no file can be made, run only as a child of the
// test below: "denied" drops root's rights (root may write anywhere); "read-only" mounts the
// folder read-only in the mount namespace the child was started in. Says the write's error.
TEST(IniFolderProcess, DISABLED_Writes)
{
    const QString file = qEnvironmentVariable(FolderFileVariable);
    const QString folder = QFileInfo(file).absolutePath();
    if (qEnvironmentVariable(FolderCaseVariable) == QLatin1String("denied")) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::setgroups(0, nullptr), 0);
            ASSERT_EQ(::setresgid(65534, 65534, 65534), 0);
            ASSERT_EQ(::setresuid(65534, 65534, 65534), 0);
        }
    } else {
        const QByteArray path = QFile::encodeName(folder);
        ASSERT_EQ(::mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
        WriteBytes(file, "[Main]\r\nK=old\r\n");
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    }
    TIniFile ini(file);
    EXPECT_FALSE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("new")));
    EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nK=old\r\n"));
    std::printf("error: %s\n", ini.LastWriteError().toLocal8Bit().constData());
}

// The message names why the folder takes no file.
TEST(IniFileProcesses, AWriteInAFolderThatTakesNoFileNamesTheReason)
{
    struct Case {
        const char *name;
        const char *reason;
    } cases[] = {{"denied", "access is denied"}, {"read-only", "the disk is read-only"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Station"));
        const QString file = folder + QStringLiteral("/Tropolog.ini");
        ASSERT_TRUE(QDir().mkdir(folder));
        WriteBytes(file, "[Main]\r\nK=old\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FolderFileVariable), file);
        environment.insert(QString::fromLatin1(FolderCaseVariable), QString::fromLatin1(c.name));
        // Leak checks cannot follow a child whose rights were dropped.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral("--gtest_filter=IniFolderProcess.DISABLED_Writes"),
                              QStringLiteral("--gtest_also_run_disabled_tests")};
        if (QLatin1String(c.name) == QLatin1String("read-only")) {
            const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
            ASSERT_FALSE(unshare.isEmpty());
            arguments.prepend(QCoreApplication::applicationFilePath());
            arguments.prepend(QStringLiteral("--mount"));
            if (::geteuid() != 0)
                arguments.prepend(QStringLiteral("--map-root-user"));
            child.start(unshare, arguments);
        } else {
            child.start(QCoreApplication::applicationFilePath(), arguments);
        }
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("error: Cannot write %1: %2; the file was left as it was\n").arg(file, QLatin1String(c.reason))))
            << said.toStdString();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}
