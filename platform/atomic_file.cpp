#include "platform/atomic_file.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes held before they go to the disk in one write.
constexpr qsizetype BufferLimit = 64 * 1024;

QByteArray Encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Writes all Size bytes of Data, at Offset when it is not negative, else at the file position.
// Returns 0, or the errno that stopped it (ENOSPC when the disk takes no byte more).
int WriteAll(int Handle, const char *Data, qsizetype Size, off_t Offset)
{
    while (Size > 0) {
        const ssize_t written = Offset < 0 ? ::write(Handle, Data, size_t(Size))
                                           : ::pwrite(Handle, Data, size_t(Size), Offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        Data += written;
        Size -= written;
        if (Offset >= 0)
            Offset += written;
    }
    return 0;
}

// When this program started: a temporary file older than that was left by a run that ended.
const std::chrono::system_clock::time_point ProgramStart = std::chrono::system_clock::now();

// "<folder>/.<name>.<8 hex digits>.tmp", the temporary name of a target.
bool IsTemporaryOf(const QString &Entry, const QString &TargetName)
{
    const qsizetype head = TargetName.size() + 2;
    if (Entry.size() != head + 12 || !Entry.startsWith(QLatin1Char('.')) || !Entry.endsWith(QLatin1String(".tmp"))
        || QStringView(Entry).mid(1, TargetName.size()) != TargetName || Entry[head - 1] != QLatin1Char('.'))
        return false;
    for (qsizetype i = head; i < head + 8; ++i) {
        const char16_t c = Entry[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// Removes the temporary files of the target that a killed run of the program left behind: only
// regular files of our own naming, last written before this program started and not locked by a
// writer that is still at work (each writer locks its temporary file until it is renamed). Nothing
// here waits: anything else of that name (a pipe, a device, a folder, a link) is not looked into,
// since an open of a pipe waits for a writer.
void RemoveStaleTemporaries(const QString &Target)
{
    const QFileInfo info(Target);
    const QString name = info.fileName();
    const QDir folder = info.absoluteDir();
    const auto start = std::chrono::duration_cast<std::chrono::seconds>(ProgramStart.time_since_epoch()).count();
    const QStringList entries = folder.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!IsTemporaryOf(entry, name))
            continue;
        const QByteArray path = Encoded(folder.filePath(entry));
        struct stat seen;
        if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_mtim.tv_sec >= start)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        // The file opened is the one looked at, not one put there since.
        struct stat file;
        if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_dev == seen.st_dev && file.st_ino == seen.st_ino
            && file.st_mtim.tv_sec < start && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named;
            if (::lstat(path.constData(), &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino)
                ::unlink(path.constData());
        }
        ::close(fd);
    }
}

std::function<void(const QString &)> beforeRename;

}

void SetBeforeRenameHook(std::function<void(const QString &)> Hook)
{
    beforeRename = std::move(Hook);
}

QString FileErrorReason(int Code)
{
    switch (Code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EFBIG:
        return QStringLiteral("the file is larger than the system allows");
    case EACCES:
    case EPERM:
        return QStringLiteral("access is denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case EISDIR:
        return QStringLiteral("a folder has that name");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO:
        return QStringLiteral("the disk reported an input/output error");
    default:
        return QStringLiteral("system error %1").arg(Code);
    }
}

TAtomicFile::TAtomicFile(const QString &FileName) : Target(FileName)
{
    // A link stays a link: the file it points to is replaced.
    const QFileInfo info(FileName);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            Target = resolved;
    }
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

bool TAtomicFile::Fail(const QString &Reason)
{
    if (Error.isEmpty())
        Error = QStringLiteral("Cannot write %1: %2; the file was left as it was")
                    .arg(QDir::toNativeSeparators(Target), Reason);
    Discard();
    return false;
}

bool TAtomicFile::FailErrno(int Code)
{
    return Fail(FileErrorReason(Code));
}

void TAtomicFile::Discard()
{
    if (Handle >= 0) {
        ::close(Handle);
        Handle = -1;
    }
    if (!Temporary.isEmpty()) {
        ::unlink(Encoded(Temporary).constData());
        Temporary.clear();
    }
    Buffer.clear();
}

bool TAtomicFile::Open()
{
    Discard();
    Error.clear();
    if (Target.isEmpty())
        return Fail(QStringLiteral("no file name was given"));
    const QFileInfo info(Target);
    if (info.isDir())
        return FailErrno(EISDIR);
    // A file the user made read-only stays as it is, as a write in place would leave it; a
    // file without any write bit is refused even where the system would let the rename pass.
    struct stat old;
    const bool exists = ::stat(Encoded(Target).constData(), &old) == 0;
    if (exists && (::access(Encoded(Target).constData(), W_OK) != 0 || (old.st_mode & 0222) == 0))
        return FailErrno(EACCES);
    RemoveStaleTemporaries(Target);
    const QString folder = info.absolutePath();
    // A hidden name beside the target, so that the rename stays on one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(folder, info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // 0666 less the umask, as a new file gets.
        const int fd = ::open(Encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Handle = fd;
            Temporary = name;
            // Held while the file is written, so that no other run takes it for a stale one.
            ::flock(fd, LOCK_EX | LOCK_NB);
            break;
        }
        if (errno != EEXIST)
            return FailErrno(errno);
    }
    if (Handle < 0)
        return FailErrno(EEXIST);
    // The replacement keeps the old file's permissions.
    if (exists && ::fchmod(Handle, old.st_mode & 07777) != 0)
        return FailErrno(errno);
    Buffer.reserve(BufferLimit);
    return true;
}

bool TAtomicFile::CheckOpen()
{
    if (Handle >= 0)
        return true;
    if (Error.isEmpty())
        return Fail(QStringLiteral("the file is not open"));
    return false;
}

bool TAtomicFile::FlushBuffer()
{
    if (const int code = WriteAll(Handle, Buffer.constData(), Buffer.size(), -1))
        return FailErrno(code);
    Buffer.clear();
    return true;
}

bool TAtomicFile::Write(const char *Data, qsizetype Size)
{
    if (!CheckOpen())
        return false;
    if (Size <= 0)
        return true;
    // A large block goes to the disk as it is, not through a copy in the buffer.
    if (Size >= BufferLimit) {
        if (!FlushBuffer())
            return false;
        if (const int code = WriteAll(Handle, Data, Size, -1))
            return FailErrno(code);
        return true;
    }
    Buffer.append(Data, Size);
    return Buffer.size() < BufferLimit || FlushBuffer();
}

bool TAtomicFile::WriteAt(qint64 Offset, const QByteArray &Bytes)
{
    if (!CheckOpen())
        return false;
    if (!FlushBuffer())
        return false;
    if (const int code = WriteAll(Handle, Bytes.constData(), Bytes.size(), off_t(Offset)))
        return FailErrno(code);
    return true;
}

bool TAtomicFile::Commit()
{
    if (!CheckOpen())
        return false;
    if (!FlushBuffer())
        return false;
    if (::fsync(Handle) != 0)
        return FailErrno(errno);
    // The lock stays on a second handle until the rename is done, so that another run does not
    // take the closed file for a stale one and remove it before it is in place.
    const int held = ::fcntl(Handle, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        return FailErrno(errno);
    const int fd = Handle;
    Handle = -1;
    if (::close(fd) != 0) {
        const int code = errno;
        ::close(held);
        return FailErrno(code);
    }
    if (beforeRename)
        beforeRename(Temporary);
    const int renamed = ::rename(Encoded(Temporary).constData(), Encoded(Target).constData()) == 0 ? 0 : errno;
    ::close(held);
    if (renamed != 0)
        return FailErrno(renamed);
    Temporary.clear();
    // The rename itself reaches the disk with the folder; the file is in place either way.
    const int folder = ::open(Encoded(QFileInfo(Target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void TAtomicFile::Cancel()
{
    Discard();
}

bool WriteFileAtomically(const QString &FileName, const QByteArray &Bytes, QString *Error)
{
    TAtomicFile file(FileName);
    const bool ok = file.Open() && file.Write(Bytes) && file.Commit();
    if (!ok && Error)
        *Error = file.ErrorText();
    return ok;
}
