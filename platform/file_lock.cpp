#include "platform/file_lock.h"
#include "platform/atomic_file.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

QString LockFileName(const QString &FileName)
{
    const QFileInfo info(FileName);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

TFileLock::~TFileLock()
{
    Unlock();
}

bool TFileLock::Lock(const QString &FileName, int TimeoutMs, QString *Error)
{
    Unlock();
    const auto fail = [&](const QString &reason) {
        if (Error)
            *Error = QStringLiteral("Cannot write %1: %2; the file was left as it was")
                         .arg(QDir::toNativeSeparators(FileName), reason);
        Unlock();
        return false;
    };
    const QByteArray name = QFile::encodeName(LockFileName(FileName));
    Handle = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (Handle < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        Handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // another user's lock file locks as well
    if (Handle < 0)
        return fail(FileErrorReason(errno));
    if (::flock(Handle, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return fail(FileErrorReason(errno));
    // Another writer holds it. A blocked flock is woken as soon as the lock is let go, where
    // polling would miss the moment between two saves of a busy writer; it waits in a thread of
    // its own so that the wait can end at the deadline. A wait given up closes its handle when
    // its lock comes, which lets the lock go at once.
    struct TWait {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        bool Abandoned = false;
        int Code = 0;
        int Handle = -1;
    };
    const auto wait = std::make_shared<TWait>();
    wait->Handle = Handle;
    try {
        std::thread([wait] {
            int code;
            do
                code = ::flock(wait->Handle, LOCK_EX) == 0 ? 0 : errno;
            while (code == EINTR);
            std::lock_guard guard(wait->Mutex);
            if (wait->Abandoned) {
                ::close(wait->Handle);
                return;
            }
            wait->Finished = true;
            wait->Code = code;
            wait->Done.notify_all();
        }).detach();
    } catch (const std::system_error &error) {
        return fail(FileErrorReason(error.code().value()));
    }
    std::unique_lock guard(wait->Mutex);
    if (!wait->Done.wait_for(guard, std::chrono::milliseconds(TimeoutMs), [&] { return wait->Finished; })) {
        wait->Abandoned = true;
        Handle = -1; // the waiting thread owns it now
        return fail(QStringLiteral("another program kept it locked for %1 s").arg(TimeoutMs / 1000.0));
    }
    if (wait->Code != 0)
        return fail(FileErrorReason(wait->Code));
    return true;
}

void TFileLock::Unlock()
{
    if (Handle >= 0) {
        ::flock(Handle, LOCK_UN);
        ::close(Handle);
        Handle = -1;
    }
}
