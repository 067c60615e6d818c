// Pipes (FIFOs) in place of files, for tests of the program's refusal to open them. An open of a
// pipe for reading waits for a writer for ever; so that such a fault fails the test instead of
// hanging it, a watchdog thread opens every pipe of the guard (as reader and writer, which never
// waits) once the deadline has passed, again and again until the guard ends, which lets any open
// waiting on them go on. Fired() then tells that something waited on a pipe.
#pragma once
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TFifoGuard {
public:
    explicit TFifoGuard(std::chrono::milliseconds Deadline = std::chrono::seconds(30)) : FDeadline(Deadline) {}
    ~TFifoGuard() { Stop(); }
    TFifoGuard(const TFifoGuard &) = delete;
    TFifoGuard &operator=(const TFifoGuard &) = delete;

    // Makes a pipe named Path (removing a file of that name first); false when it cannot. Call
    // before Start.
    bool Make(const QString &Path)
    {
        const QByteArray name = QFile::encodeName(Path);
        ::unlink(name.constData());
        if (::mkfifo(name.constData(), 0644) != 0)
            return false;
        FPaths << Path;
        return true;
    }

    // Starts the watchdog; the deadline counts from here.
    void Start()
    {
        FWatchdog = std::thread([this] {
            std::unique_lock guard(FMutex);
            if (FStop.wait_for(guard, FDeadline, [this] { return FStopping; }))
                return;
            while (!FStopping) {
                for (const QString &path : FPaths) {
                    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        FFired = true;
                        ::close(fd);
                    }
                }
                FStop.wait_for(guard, std::chrono::milliseconds(50), [this] { return FStopping; });
            }
        });
    }

    void Stop()
    {
        {
            std::lock_guard guard(FMutex);
            FStopping = true;
        }
        FStop.notify_all();
        if (FWatchdog.joinable())
            FWatchdog.join();
    }

    // True when the deadline passed while the guard ran (something waited on a pipe).
    bool Fired() const { return FFired; }

private:
    const std::chrono::milliseconds FDeadline;
    QStringList FPaths;
    std::thread FWatchdog;
    std::mutex FMutex;
    std::condition_variable FStop;
    bool FStopping = false;
    std::atomic<bool> FFired = false;
};
