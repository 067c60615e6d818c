// A full disk for a test: while a TFileSizeLimit lives, every write of this process past `limit`
// bytes of a file fails (EFBIG, SIGXFSZ ignored), root included, as on a disk with that much room.
#pragma once
#include <QDir>
#include <QStringList>
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = Old;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

// Every entry of a folder, hidden ones included, so that a temporary file left behind shows.
inline QStringList AllFilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
