#include "platform/file_lock.h"
#include "platform/atomic_file.h"
#include "platform/text_file.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <system_error>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> tryCount = 0;
std::atomic<int> waitCount = 0;

// The signal that ends a wait for a lock given up: its handler does nothing, and without
// SA_RESTART the blocked flock returns EINTR. It goes to the waiting thread only.
int WakeSignal()
{
    static const int number = [] {
        const int signal = SIGRTMAX - 1;
        struct sigaction action = {};
        action.sa_handler = +[](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(signal, &action, nullptr);
        return signal;
    }();
    return number;
}

}

int FileLockTryCount()
{
    return tryCount;
}

int FileLockWaitCount()
{
    return waitCount;
}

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
    Busy = false;
    ++tryCount;
    const auto fail = [&](const QString &reason) {
        if (Error)
            *Error = QStringLiteral("Cannot write %1: %2; the file was left as it was")
                         .arg(QDir::toNativeSeparators(FileName), reason);
        Unlock();
        return false;
    };
    const QString lockName = LockFileName(FileName);
    const QByteArray name = QFile::encodeName(lockName);
    // A link is not followed (it would make a file wherever it points), and nothing waits on
    // the open of whatever else may have that name.
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    Handle = ::open(name.constData(), O_RDWR | O_CREAT | Flags, 0666);
    int code = errno;
    if (Handle < 0 && (code == EACCES || code == EPERM || code == EROFS)) {
        // Another user's lock file locks as well. Where there is none, the folder's refusal to
        // make one is the reason.
        Handle = ::open(name.constData(), O_RDONLY | Flags);
        if (Handle < 0 && errno != ENOENT)
            code = errno;
    }
    const auto notAFile = [&](unsigned mode) {
        return fail(QStringLiteral("its lock file %1 is %2, not a file")
                        .arg(QDir::toNativeSeparators(lockName), FileKindName(mode)));
    };
    struct stat seen;
    if (Handle < 0) {
        if ((code == ELOOP || code == EISDIR || code == ENXIO) && ::lstat(name.constData(), &seen) == 0 && !S_ISREG(seen.st_mode))
            return notAFile(seen.st_mode);
        return fail(FileErrorReason(code));
    }
    if (::fstat(Handle, &seen) != 0)
        return fail(FileErrorReason(errno));
    if (!S_ISREG(seen.st_mode))
        return notAFile(seen.st_mode);
    if (::flock(Handle, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return fail(FileErrorReason(errno));
    Busy = true;
    if (TimeoutMs <= 0)
        return fail(QStringLiteral("another program has it locked"));
    // Another writer holds it. A blocked flock is woken as soon as the lock is let go, where
    // polling would miss the moment between two saves of a busy writer; it waits in a thread of
    // its own, which a signal wakes at the deadline, and which is gone when this returns.
    struct TWait {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        std::atomic<bool> GiveUp = false;
        int Code = 0;
    } wait;
    ++waitCount;
    const int signal = WakeSignal();
    const int fd = Handle;
    std::thread waiter;
    try {
        waiter = std::thread([&wait, fd] {
            int result;
            for (;;) {
                if (::flock(fd, LOCK_EX) == 0) {
                    result = 0;
                    break;
                }
                result = errno;
                if (result != EINTR || wait.GiveUp)
                    break;
            }
            std::lock_guard guard(wait.Mutex);
            wait.Finished = true;
            wait.Code = result;
            wait.Done.notify_all();
        });
    } catch (const std::system_error &error) {
        Busy = false;
        return fail(FileErrorReason(error.code().value()));
    }
    {
        std::unique_lock guard(wait.Mutex);
        if (!wait.Done.wait_for(guard, std::chrono::milliseconds(TimeoutMs), [&] { return wait.Finished; })) {
            wait.GiveUp = true;
            // Again until it is heard: a signal that comes just before the flock call is missed.
            while (!wait.Finished) {
                ::pthread_kill(waiter.native_handle(), signal);
                wait.Done.wait_for(guard, std::chrono::milliseconds(5), [&] { return wait.Finished; });
            }
        }
    }
    waiter.join();
    Busy = wait.Code == EINTR;
    if (wait.Code == EINTR)
        return fail(QStringLiteral("another program kept it locked for %1 s").arg(TimeoutMs / 1000.0));
    if (wait.Code != 0)
        return fail(FileErrorReason(wait.Code));
    return true; // had in time, or just as the wait was given up
}

void TFileLock::Unlock()
{
    if (Handle >= 0) {
        ::flock(Handle, LOCK_UN);
        ::close(Handle);
        Handle = -1;
    }
}
