// Database engine: a thin layer over the SQLite 3 C API. One TDatabase per contest file,
// TQuery for prepared statements with named parameters, TTransaction for writes that belong
// together. Every failure throws EDatabaseError; a failed statement changes nothing.
#pragma once
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTime>
#include <atomic>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failed database operation. Code() is the primary SQLite result code.
class EDatabaseError : public std::runtime_error {
public:
    EDatabaseError(const QString &message, int code);
    QString Message() const { return QString::fromStdString(what()); }
    int Code() const { return FCode; }
    // Another connection (station) holds a lock: try again later, never repair.
    bool IsBusy() const;
    // The file is damaged or is not a database at all.
    bool IsCorrupt() const;

private:
    int FCode;
};

// One connection to one database file, closed in the destructor.
class TDatabase {
public:
    // Milliseconds a statement waits for a lock held by another connection.
    static constexpr int BusyTimeoutMs = 1500;
    // What reads made while the operator types wait instead (TBusyTimeout).
    static constexpr int TypingBusyTimeoutMs = 5;

    TDatabase() = default;
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Opens the file; creates it when missing only if create is set.
    void Open(const QString &path, bool create);
    // Runs statements without parameters (several separated by ';' allowed), discarding rows.
    // Each statement is atomic on its own; wrap a script in a TTransaction for all or nothing.
    void Exec(const QString &sql);
    // True when "PRAGMA integrity_check" reports ok. A damaged file gives false with the
    // problems (or the error) in details; other failures (a lock) throw.
    bool IntegrityCheck(QString *details = nullptr);
    // Consistent online copy of the whole database into path (created or replaced). The copy is
    // written beside the target first, so a failed backup leaves an existing file untouched.
    void BackupTo(const QString &path);
    // The same copy of the database file Source on a connection of its own, so it runs in any
    // thread: in steps of PagesPerStep pages with a pause of PauseMs between them, so that other
    // connections' writers get the lock meanwhile. A write by another connection restarts the
    // copy; each restart doubles the step, so a busy table still gets copied. Cancel, checked
    // between steps, ends the copy with an error and leaves the target untouched.
    static void BackupFile(const QString &Source, const QString &path, const std::atomic<bool> *Cancel = nullptr,
                           int PagesPerStep = 128, int PauseMs = 2);

    // The file at the connection's path is no longer the one it opened (a file renamed over it,
    // or deleted): a file-control call, as cheap as a stat. False without a connection.
    bool FileMoved() const;

    QString Path() const { return FPath; }
    sqlite3 *Handle() const { return FHandle; }
    bool InTransaction() const;
    qint64 LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    // The wait for another connection's lock, BusyTimeoutMs after Open.
    int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int Milliseconds);
    // When any wait for a lock ends at the latest, however long BusyTimeout is; forever unless
    // a TBusyDeadline lives.
    QDeadlineTimer BusyDeadline() const { return FBusyDeadline; }
    void SetBusyDeadline(QDeadlineTimer Deadline);

private:
    sqlite3 *Connection() const;  // the handle, or throws when not open
    // SQLite's own busy timeout, or while a deadline is set our handler that also keeps it.
    void ArmLockWait();
    // The busy handler under a deadline: nonzero while the statement may wait on.
    static int WaitForLock(void *Database, int Count);

    sqlite3 *FHandle = nullptr;
    QString FPath;
    int FBusyTimeout = BusyTimeoutMs;
    QDeadlineTimer FBusyDeadline{QDeadlineTimer::Forever};
    QElapsedTimer FLockWait;  // since the current wait began
};

// Another wait for locks while it lives (reads made while typing and on the clock tick wait a
// few milliseconds, then answer otherwise and try again later); the wait before it afterwards.
// A null database is allowed and changes nothing.
class TBusyTimeout {
public:
    TBusyTimeout(TDatabase *Database, int Milliseconds);
    ~TBusyTimeout();
    TBusyTimeout(const TBusyTimeout &) = delete;
    TBusyTimeout &operator=(const TBusyTimeout &) = delete;

private:
    TDatabase *FDatabase;
    int FPrevious = 0;
};

// One deadline for every wait for a lock while it lives: an operation of several statements (a
// save with what it announces and refreshes) waits until Deadline at the latest in all, however
// many of its statements meet another connection's lock. An earlier deadline already set stays.
// A null database is allowed and changes nothing.
class TBusyDeadline {
public:
    TBusyDeadline(TDatabase *Database, QDeadlineTimer Deadline);
    ~TBusyDeadline();
    TBusyDeadline(const TBusyDeadline &) = delete;
    TBusyDeadline &operator=(const TBusyDeadline &) = delete;

private:
    TDatabase *FDatabase;
    QDeadlineTimer FPrevious;
};

// A prepared statement. Parameters are named (":Band") and bound by name, with or without the
// colon. Binding resets a statement that has run, so a loop of binds and Exec() needs no Reset().
class TQuery {
public:
    TQuery(TDatabase &database, const QString &sql);
    ~TQuery();
    TQuery(const TQuery &) = delete;
    TQuery &operator=(const TQuery &) = delete;

    // An empty text binds as NULL, so COUNT(flag) counts only set flags.
    void BindText(const QString &name, const QString &value);
    void BindInt(const QString &name, int value);
    void BindInt64(const QString &name, qint64 value);
    void BindDouble(const QString &name, double value);
    void BindNull(const QString &name);
    void BindDate(const QString &name, const QDate &value);  // "yyyy-MM-dd"; invalid binds NULL
    void BindTime(const QString &name, const QTime &value);  // "HH:mm"; invalid binds NULL
    void ClearBindings();  // every parameter back to NULL

    // Runs the statement from the start to its end (INSERT, UPDATE, DELETE, DDL).
    void Exec();
    // Steps to the next row; false at the end.
    bool Next();
    // Back to the start; the binds are kept.
    void Reset();

    // Current row, by column name (case-insensitive) or index. NULL reads as empty, 0 or invalid.
    QString Text(const QString &column) const { return Text(ColumnIndex(column)); }
    int Int(const QString &column) const { return Int(ColumnIndex(column)); }
    qint64 Int64(const QString &column) const { return Int64(ColumnIndex(column)); }
    double Double(const QString &column) const { return Double(ColumnIndex(column)); }
    bool IsNull(const QString &column) const { return IsNull(ColumnIndex(column)); }
    QDate Date(const QString &column) const { return Date(ColumnIndex(column)); }
    QTime Time(const QString &column) const { return Time(ColumnIndex(column)); }
    QString Text(int index) const;
    int Int(int index) const;
    qint64 Int64(int index) const;
    double Double(int index) const;
    bool IsNull(int index) const;
    QDate Date(int index) const;
    QTime Time(int index) const;

private:
    int ParameterIndex(const QString &name);
    int ColumnIndex(const QString &column) const;
    int RowColumn(int index) const;  // checks that a row is current and the index exists
    void Check(int rc) const;
    [[noreturn]] void Fail(int rc) const;

    sqlite3 *FHandle = nullptr;
    sqlite3_stmt *FStatement = nullptr;
    QString FSql;
    QHash<QString, int> FColumns;  // lower-case name -> index
    bool FHasRow = false;
};

// Leaves a statement reset whatever happens while its rows are read.
class TResetAfter {
public:
    explicit TResetAfter(TQuery &Query) : FQuery(Query) {}
    ~TResetAfter() { FQuery.Reset(); }
    TResetAfter(const TResetAfter &) = delete;
    TResetAfter &operator=(const TResetAfter &) = delete;

private:
    TQuery &FQuery;
};

// Writes that belong together: BEGIN IMMEDIATE (takes the write lock up front, so two stations
// never deadlock halfway), or a savepoint inside a transaction that is already open.
// Rolled back in the destructor unless committed.
class TTransaction {
public:
    explicit TTransaction(TDatabase &database);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    void Commit();

private:
    TDatabase &FDatabase;
    QString FSavepoint;  // empty for the outermost transaction
    bool FDone = false;
};
