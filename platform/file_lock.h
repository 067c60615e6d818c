// An exclusive lock between processes on one file, for a read, change and write of it that no
// other writer may interleave. The lock is held on a hidden lock file beside the file
// (".<name>.lock"), since the file itself is replaced by rename; the lock file stays there, as
// removing it would let two writers lock two different files. The system lets the lock go when
// its holder ends, however it ends.
#pragma once
#include <QString>

class TFileLock {
public:
    TFileLock() = default;
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    // Waits up to TimeoutMs for the lock; 0 only tries. False, with *Error (when given) saying why
    // in the words of the file writer ("Cannot write <file>: ...; the file was left as it was"),
    // when another writer held it all that time or the lock file cannot be made. A link, a
    // folder or anything else but a regular file in the lock file's place is not followed or
    // opened for waiting, and is named as the reason. A wait leaves no
    // thread or handle behind, however it ends.
    bool Lock(const QString &FileName, int TimeoutMs, QString *Error);
    void Unlock();
    bool IsLocked() const { return Handle >= 0; }
    // True when the last Lock failed because another writer held the lock.
    bool WasBusy() const { return Busy; }

private:
    int Handle = -1;
    bool Busy = false;
};

// How long a writer waits for another one to finish with the file (it is woken at once when
// the other lets the lock go).
constexpr int FileLockTimeoutMs = 1500;

// The lock file of a file.
QString LockFileName(const QString &FileName);

// For tests: how many times Lock was called in this process, and how many of those calls waited
// for another writer.
int FileLockTryCount();
int FileLockWaitCount();
