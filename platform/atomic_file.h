// Writes a file whole or not at all. The bytes go to a temporary file in the target's folder;
// Commit flushes it to the disk (write, fsync, close, each checked) and only then renames it over
// the target. Any failure removes the temporary file and leaves the target as it was; ErrorText
// then names the file and says why, in words for the operator. A file without write permission
// is refused ("access is denied"), as a write in place would be.
// The temporary file is ".<name>.<8 hex digits>.tmp", locked until it is renamed. Open removes
// the target's temporary files that a run killed while saving left behind: regular files of that
// naming, last written before this program started and not locked by a writer at work; it never
// waits, and anything else of that name (a pipe, a folder) is left alone.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class TAtomicFile {
public:
    explicit TAtomicFile(const QString &FileName);
    // Without a successful Commit the temporary file is removed and the target stays.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile &) = delete;
    TAtomicFile &operator=(const TAtomicFile &) = delete;

    // Creates the temporary file.
    bool Open();
    // Appends bytes; after a failure every further call returns false.
    bool Write(const char *Data, qsizetype Size);
    bool Write(const QByteArray &Bytes) { return Write(Bytes.constData(), Bytes.size()); }
    // Writes over bytes written before (a header whose sizes are known only at the end).
    bool WriteAt(qint64 Offset, const QByteArray &Bytes);
    // Puts the written bytes in place of the target. False when any step failed.
    bool Commit();
    // Drops what was written; the target stays.
    void Cancel();

    bool IsOpen() const { return Handle >= 0; }
    QString FileName() const { return Target; }
    // Why the file was not written, naming it; empty while all went well.
    QString ErrorText() const { return Error; }

private:
    bool Fail(const QString &Reason);
    bool FailErrno(int Code);
    // False, with the reason kept, when the file is not open.
    bool CheckOpen();
    bool FlushBuffer();
    void Discard();

    QString Target;
    QString Temporary;
    int Handle = -1;
    QByteArray Buffer;
    QString Error;
};

// The whole file in one call; on failure *Error (when given) holds ErrorText().
bool WriteFileAtomically(const QString &FileName, const QByteArray &Bytes, QString *Error);

// The operator's words for a system error code of a file operation.
QString FileErrorReason(int Code);

// For tests: Hook is called by every Commit with the temporary file's name after the file was
// closed and before it is renamed. An empty Hook ends that.
void SetBeforeRenameHook(std::function<void(const QString &Temporary)> Hook);
