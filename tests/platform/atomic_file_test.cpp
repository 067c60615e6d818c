#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "fakes/file_size_limit.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

}

// A disk with room for `limit` bytes: the file is replaced when all of it fits, else the old one
// keeps its bytes, no temporary file stays and the error names the file. The sizes sit on the
// edges: a small file that the writer holds whole until Commit, one past a page, one past the
// writer's buffer.
TEST(AtomicFile, ReplacesTheFileOnlyWhenAllOfItIsOnTheDisk)
{
    struct Case {
        qsizetype size;
        rlim_t limit;
        bool written;
    } cases[] = {
        {300, 300, true},
        {300, 299, false},
        {300, 0, false},
        {5000, 4096, false},
        {200000, 200000, true},
        {200000, 65536, false},
        {200000, 199999, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", room " << c.limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tropolog.ini"));
        WriteBytes(path, "old contents\r\n");
        const QByteArray bytes = Pattern(c.size);
        QString error;
        bool ok;
        {
            TFileSizeLimit limit(c.limit);
            ok = WriteFileAtomically(path, bytes, &error);
        }
        EXPECT_EQ(ok, c.written) << error.toStdString();
        EXPECT_EQ(ReadBytes(path), c.written ? bytes : QByteArray("old contents\r\n"));
        EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("Tropolog.ini")});
        if (!c.written)
            EXPECT_EQ(error, QStringLiteral("Cannot write %1: the file is larger than the system allows; the file was "
                                            "left as it was")
                                 .arg(path));
        else
            EXPECT_TRUE(error.isEmpty());
    }
}

// Written in pieces: a failed piece fails the rest and Commit, and leaves nothing behind.
TEST(AtomicFile, AFailedPieceFailsTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    WriteBytes(path, "old");
    {
        TFileSizeLimit limit(100000);
        TAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        bool ok = true;
        for (int i = 0; i < 30 && ok; ++i)
            ok = file.Write(Pattern(10000));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(file.Write(QByteArray("x")));
        EXPECT_FALSE(file.Commit());
        EXPECT_TRUE(file.ErrorText().contains(path));
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("log.adi")});

    // Abandoned without Commit.
    {
        TAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(QByteArray("new")));
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("log.adi")});
}

// The new file keeps the old one's permissions, and a link keeps pointing at the file it names.
TEST(AtomicFile, KeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contest.vhf"));
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.vhf"));
    ASSERT_TRUE(QFile::link(path, link));
    QString error;
    ASSERT_TRUE(WriteFileAtomically(link, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A file the user made read-only is refused by every writer, as a write in place was, root
// included: the file keeps its bytes and its mode, and no temporary file stays.
TEST(AtomicFile, AReadOnlyFileIsRefusedAndKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tropolog.ini"));
    const QByteArray old = "[Main]\r\nK=old\r\n";
    WriteBytes(path, old);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QString refused = QStringLiteral("Cannot write %1: access is denied; the file was left as it was").arg(path);

    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
    EXPECT_EQ(error, refused);
    EXPECT_FALSE(WriteTextFile(path, {QStringLiteral("new")}, &error));
    EXPECT_EQ(error, refused);
    TIniFile ini(path);
    EXPECT_FALSE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("new")));
    EXPECT_EQ(ini.LastWriteError(), refused);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("K"), QString()), QStringLiteral("old"));

    EXPECT_EQ(ReadBytes(path), old);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    for (const QString &name : AllFilesIn(dir.path()))
        EXPECT_FALSE(name.endsWith(QLatin1String(".tmp"))) << name.toStdString();

    // Writable again, it is written.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(WriteFileAtomically(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
}

// The program's own file kinds on a full disk: a small INI file (a contest file), a batch of
// settings, a text export. Each keeps its old bytes and says which file was not written.
TEST(AtomicFile, IniAndTextFilesOnAFullDiskKeepTheirOldBytes)
{
    QTemporaryDir dir;
    const QString contest = dir.filePath(QStringLiteral("May.vhf"));
    const QString settings = dir.filePath(QStringLiteral("Tropolog.ini"));
    const QString export_ = dir.filePath(QStringLiteral("May.adi"));
    const QByteArray oldContest = "[General]\r\nTName=May\r\n";
    QByteArray oldSettings;
    for (int i = 0; i < 300; ++i)
        oldSettings += "[Form" + QByteArray::number(i) + "]\r\nLeft=" + QByteArray::number(i) + "\r\n";
    WriteBytes(contest, oldContest);
    WriteBytes(settings, oldSettings);
    WriteBytes(export_, "old export\r\n");
    {
        TFileSizeLimit limit(16);
        TIniFile ini(contest);
        EXPECT_FALSE(ini.WriteString(QStringLiteral("General"), QStringLiteral("TName"), QStringLiteral("June")));
        EXPECT_TRUE(ini.LastWriteError().contains(contest)) << ini.LastWriteError().toStdString();
        EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("TName"), QString()), QStringLiteral("May"));
    }
    {
        TFileSizeLimit limit(4096);
        TIniFile ini(settings);
        TIniBatch batch(ini);
        for (int i = 0; i < 300; ++i)
            ini.WriteInteger(QStringLiteral("Form%1").arg(i), QStringLiteral("Top"), i);
        EXPECT_FALSE(batch.Commit());
        EXPECT_TRUE(ini.LastWriteError().contains(settings)) << ini.LastWriteError().toStdString();
    }
    {
        TFileSizeLimit limit(4);
        QString error;
        EXPECT_FALSE(WriteTextFile(export_, {QStringLiteral("<EOH>")}, &error));
        EXPECT_TRUE(error.contains(export_)) << error.toStdString();
    }
    EXPECT_EQ(ReadBytes(contest), oldContest);
    EXPECT_EQ(ReadBytes(settings), oldSettings);
    EXPECT_EQ(ReadBytes(export_), QByteArray("old export\r\n"));
    // No temporary file left; the INI files' lock files stay.
    EXPECT_EQ(AllFilesIn(dir.path()),
              (QStringList{QStringLiteral(".May.vhf.lock"), QStringLiteral(".Tropolog.ini.lock"), QStringLiteral("May.adi"),
                           QStringLiteral("May.vhf"), QStringLiteral("Tropolog.ini")}));
}

namespace {

const char *const KilledTargetVariable = "TROPOLOG_KILLED_WRITER_TARGET";

// As a run killed by the system long ago left it.
void MakeOld(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

QStringList Temporaries(const QString &folder)
{
    QStringList names;
    for (const QString &name : AllFilesIn(folder))
        if (name.endsWith(QLatin1String(".tmp")))
            names << name;
    return names;
}

}

// A writer in the middle of its save, run only as a child of the test below: it says so and
// waits to be killed.
TEST(AtomicFileWriterProcess, DISABLED_WritesUntilKilled)
{
    TAtomicFile file(qEnvironmentVariable(KilledTargetVariable));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(QByteArray(100000, 'x')));
    std::printf("writing\n");
    std::fflush(stdout);
    char line[16];
    std::fgets(line, sizeof line, stdin); // until killed
}

// A save killed part way leaves its hidden temporary file; the next write of the target removes
// it once no writer holds it and it is older than this run. Files of other naming, of other
// targets and fresh ones stay.
TEST(AtomicFile, TheNextWriteRemovesTemporaryFilesOfAKilledSave)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Tropolog.ini"));
    WriteBytes(target, "old");

    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(KilledTargetVariable), target);
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=AtomicFileWriterProcess.DISABLED_WritesUntilKilled"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray said;
    while (!said.contains("writing\n") && writer.waitForReadyRead(30000))
        said += writer.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing\n")) << said.toStdString();
    const QStringList left = Temporaries(dir.path());
    ASSERT_EQ(left.size(), 1);
    const QString killed = left.first();
    EXPECT_TRUE(killed.startsWith(QLatin1String(".Tropolog.ini."))) << killed.toStdString();
    ASSERT_NO_FATAL_FAILURE(MakeOld(dir.filePath(killed)));

    // Old files that are not ours, or not of this target; and a fresh one of ours.
    const QStringList foreign{QStringLiteral("Tropolog.ini.0123abcd.tmp"), QStringLiteral(".Tropolog.ini.0123ABCD.tmp"),
                              QStringLiteral(".Tropolog.ini.0123abc.tmp"), QStringLiteral(".Tropolog.ini.0123abcde.tmp"),
                              QStringLiteral(".Tropolog.ini.0123abcd.tmp.bak"), QStringLiteral(".Other.ini.0123abcd.tmp"),
                              QStringLiteral(".Tropolog.inx.0123abcd.tmp"), QStringLiteral(".Tropolog.ini.lock")};
    for (const QString &name : foreign) {
        WriteBytes(dir.filePath(name), "theirs");
        ASSERT_NO_FATAL_FAILURE(MakeOld(dir.filePath(name)));
    }
    const QString fresh = QStringLiteral(".Tropolog.ini.89abcdef.tmp");
    WriteBytes(dir.filePath(fresh), "fresh");
    const QString stale = QStringLiteral(".Tropolog.ini.00ff00ff.tmp");
    WriteBytes(dir.filePath(stale), "stale");
    ASSERT_NO_FATAL_FAILURE(MakeOld(dir.filePath(stale)));

    // The writer still holds its file: only the stale one goes.
    QString error;
    ASSERT_TRUE(WriteFileAtomically(target, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(killed)));
    EXPECT_FALSE(QFile::exists(dir.filePath(stale)));

    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_TRUE(WriteFileAtomically(target, "newer", &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(killed)));
    EXPECT_EQ(ReadBytes(target), QByteArray("newer"));
    for (const QString &name : foreign)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(fresh)));
    EXPECT_EQ(Temporaries(dir.path()).size(), 7); // the foreign ".tmp" names and the fresh one
}

// A pipe and a folder named like temporary files of the INI, old as a killed run's: the write
// of the INI ends (an open of the pipe would wait for a writer for ever) and both stay as they
// were; the stale temporary file beside them is removed as ever.
TEST(AtomicFile, TheCleanupLeavesAPipeAndAFolderOfOurNamingAlone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Tropolog.ini"));
    WriteBytes(target, "[Main]\r\nBand=1\r\n");
    const QString pipe = dir.filePath(QStringLiteral(".Tropolog.ini.0123abcd.tmp"));
    const QString folder = dir.filePath(QStringLiteral(".Tropolog.ini.4567cdef.tmp"));
    const QString stale = dir.filePath(QStringLiteral(".Tropolog.ini.00ff00ff.tmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    WriteBytes(stale, "stale");
    const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    for (const QString &path : {pipe, folder, stale})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW), 0);

    // The write runs in a thread of its own, so that a hang fails the test instead of stopping it.
    std::promise<bool> done;
    std::future<bool> written = done.get_future();
    std::thread writer([&done, target] {
        TIniFile ini(target);
        done.set_value(ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Band"), 2));
    });
    const bool ended = written.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) {
        // Gives the hung open its writer, so that the thread can end.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        writer.join();
        if (fd >= 0)
            ::close(fd);
    } else {
        writer.join();
    }
    ASSERT_TRUE(ended) << "the write hung";
    EXPECT_TRUE(written.get());
    EXPECT_EQ(ReadBytes(target), QByteArray("[Main]\r\nBand=2\r\n"));
    struct stat seen;
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &seen), 0);
    EXPECT_TRUE(S_ISFIFO(seen.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFile::exists(stale));
}

namespace {

const char *const CleanupTargetVariable = "TROPOLOG_CLEANUP_TARGET";

}

// Another run of the program starting a write of the target, which removes the stale temporary
// files it finds; run only as a child of the test below.
TEST(AtomicFileCleanupProcess, DISABLED_StartsAWrite)
{
    TAtomicFile file(qEnvironmentVariable(CleanupTargetVariable));
    ASSERT_TRUE(file.Open());
    file.Cancel();
}

// A save whose rename comes late: another run of the program, started after the temporary file
// was last written, looks for stale temporary files in between. The save keeps its lock until
// the rename, so its file stays and the save ends well.
TEST(AtomicFile, ASaveKeepsItsTemporaryFileUntilTheRename)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("May.adi"));
    WriteBytes(target, "old");
    bool temporaryStayed = false;
    QString childSaid;
    SetBeforeRenameHook([&](const QString &temporary) {
        // Written before the other run started, as a slow disk or a busy machine may leave it.
        const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), old, 0);
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(CleanupTargetVariable), target);
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AtomicFileCleanupProcess.DISABLED_StartsAWrite"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        other.waitForFinished(60000);
        childSaid = QString::fromLocal8Bit(other.readAll());
        temporaryStayed = QFile::exists(temporary);
    });
    QString error;
    const bool written = WriteFileAtomically(target, "new", &error);
    SetBeforeRenameHook({});
    EXPECT_TRUE(childSaid.contains(QLatin1String("[  PASSED  ] 1 test"))) << childSaid.toStdString();
    EXPECT_TRUE(temporaryStayed);
    EXPECT_TRUE(written) << error.toStdString();
    EXPECT_EQ(ReadBytes(target), QByteArray("new"));
    EXPECT_TRUE(Temporaries(dir.path()).isEmpty());
}
