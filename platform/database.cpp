/*
 * Wraps SQLite. TDatabase owns one connection and runs scripts, integrity checks and backups.
 * TQuery prepares a single statement with named parameters, binds values, steps and reads columns.
 * TTransaction begins a transaction, or a uniquely named savepoint inside one, and rolls back
 * unless committed. Each SQLite failure becomes an EDatabaseError carrying the message, the
 * statement text and the primary result code. Lock waits are bounded by a busy timeout and an
 * optional deadline, which TBusyTimeout and TBusyDeadline set for a scope and restore at its end;
 * backups copy through a temporary file renamed into place only once complete.
 */
#include "platform/database.h"
#include "platform/date_text.h"
#include "platform/text_file.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <sqlite3.h>

namespace {

// Keeps messages on one line however the SQL was laid out in the source.
QString Context(const QString &sql)
{
    return sql.simplified();
}

[[noreturn]] void Throw(sqlite3 *handle, int rc, const QString &context)
{
    // With a handle this is the connection's last message; without one it is the generic text of
    // the code.
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
    throw EDatabaseError(QStringLiteral("%1\nin: %2").arg(message, context), rc);
}

// These deleters let unique_ptr finalize statements and close handles on every exit path, throws
// included.
struct TFinalize {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
struct TClose {
    void operator()(sqlite3 *handle) const { sqlite3_close_v2(handle); }
};
using TStatementPtr = std::unique_ptr<sqlite3_stmt, TFinalize>;
using THandlePtr = std::unique_ptr<sqlite3, TClose>;

}

// ---------------------------------------------------------------- EDatabaseError

EDatabaseError::EDatabaseError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), FCode(code & 0xff)
{
}

// FCode keeps only the primary code (the low byte), so an extended code such as
// SQLITE_BUSY_SNAPSHOT also counts as busy.
bool EDatabaseError::IsBusy() const
{
    return FCode == SQLITE_BUSY || FCode == SQLITE_LOCKED;
}

bool EDatabaseError::IsCorrupt() const
{
    return FCode == SQLITE_CORRUPT || FCode == SQLITE_NOTADB;
}

// ---------------------------------------------------------------- TDatabase

TDatabase::~TDatabase()
{
    // close_v2 defers the close while a TQuery still holds a statement; the busy handler
    // must not call back into this object then.
    if (FHandle)
        sqlite3_busy_timeout(FHandle, FBusyTimeout);
    // sqlite3_close_v2 accepts a null handle, so a database that was never opened needs no check
    // here.
    sqlite3_close_v2(FHandle);
}

sqlite3 *TDatabase::Connection() const
{
    // Operations that need the connection call this, which turns use before Open into a MISUSE
    // error.
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("The database is not open."), SQLITE_MISUSE);
    return FHandle;
}

void TDatabase::Open(const QString &path, bool create)
{
    // A second Open on the same object is refused rather than replacing the handle that is open.
    if (FHandle)
        throw EDatabaseError(QStringLiteral("The database is already open: %1").arg(FPath), SQLITE_MISUSE);
    // The engine's open of a pipe would wait for a writer for ever.
    if (QString reason; !RegularFileOrNone(path, &reason))
        throw EDatabaseError(reason, SQLITE_CANTOPEN);
    sqlite3 *raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    THandlePtr handle(raw);  // SQLite hands out a handle even when the open fails
    if (rc != SQLITE_OK)
        Throw(raw, rc, path);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    FBusyTimeout = BusyTimeoutMs;
    // These read the file header, so a file that is not a database fails here.
    const int pragmas = sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (pragmas != SQLITE_OK)
        Throw(raw, pragmas, path);
    // The handle is kept only after every step has succeeded; on any throw THandlePtr closes it.
    FHandle = handle.release();
    FPath = path;
}

void TDatabase::SetBusyTimeout(int Milliseconds)
{
    FBusyTimeout = Milliseconds;
    // Applies to an open connection at once.
    ArmLockWait();
}

void TDatabase::SetBusyDeadline(QDeadlineTimer Deadline)
{
    FBusyDeadline = Deadline;
    ArmLockWait();
}

void TDatabase::ArmLockWait()
{
    if (!FHandle)
        return;
    // Without a deadline SQLite's own timeout is enough; with one, WaitForLock checks both limits
    // on each retry. Each of these calls replaces the handler the other installed.
    if (FBusyDeadline.isForever())
        sqlite3_busy_timeout(FHandle, FBusyTimeout);
    else
        sqlite3_busy_handler(FHandle, &TDatabase::WaitForLock, this);
}

int TDatabase::WaitForLock(void *Database, int Count)
{
    // Short steps first, as SQLite's own timeout takes them: most locks are held a moment only.
    static constexpr int Steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // Database is the TDatabase that ArmLockWait registered.
    auto *self = static_cast<TDatabase *>(Database);
    // SQLite counts the retries of one lock wait from 0, so the first call starts timing this
    // wait.
    if (Count == 0)
        self->FLockWait.start();
    // Example: with a 5000 ms timeout, 4900 ms already waited and the deadline 50 ms away, left is
    // min(100, 50) = 50.
    qint64 left = self->FBusyTimeout - self->FLockWait.elapsed();
    if (!self->FBusyDeadline.isForever())
        left = std::min(left, self->FBusyDeadline.remainingTime());
    // Returning 0 makes SQLite give up with SQLITE_BUSY.
    if (left <= 0)
        return 0;
    // Retry 3 sleeps 10 ms, and from retry 11 on each sleep is 100 ms, capped by the time left.
    const int step = Steps[std::min(Count, int(std::size(Steps)) - 1)];
    sqlite3_sleep(int(std::min<qint64>(left, step)));
    return 1;
}

TBusyTimeout::TBusyTimeout(TDatabase *Database, int Milliseconds) : FDatabase(Database)
{
    if (!FDatabase)
        return;
    // The previous timeout is saved so the destructor can restore it; a null database makes both
    // constructor and destructor do nothing.
    FPrevious = FDatabase->BusyTimeout();
    FDatabase->SetBusyTimeout(Milliseconds);
}

TBusyTimeout::~TBusyTimeout()
{
    if (FDatabase)
        FDatabase->SetBusyTimeout(FPrevious);
}

TBusyDeadline::TBusyDeadline(TDatabase *Database, QDeadlineTimer Deadline) : FDatabase(Database)
{
    if (!FDatabase)
        return;
    FPrevious = FDatabase->BusyDeadline();
    // The deadline only tightens: if the previous one expires in 2 s and the new one in 5 s, the 2
    // s deadline is kept.
    FDatabase->SetBusyDeadline(FPrevious.isForever() || Deadline < FPrevious ? Deadline : FPrevious);
}

TBusyDeadline::~TBusyDeadline()
{
    if (FDatabase)
        FDatabase->SetBusyDeadline(FPrevious);
}

void TDatabase::Exec(const QString &sql)
{
    // Runs a script one statement at a time: each is prepared from the remaining text, stepped to
    // completion with its rows discarded, and tail then moves past it.
    sqlite3 *handle = Connection();
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *const end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt *raw = nullptr;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(handle, tail, int(end - tail), &raw, &next);
        TStatementPtr statement(raw);
        if (rc != SQLITE_OK)
            Throw(handle, rc, Context(QString::fromUtf8(tail, end - tail)));
        const QString text = QString::fromUtf8(tail, next - tail);
        tail = next;
        if (!statement)  // only blanks or a comment
            continue;
        // Unbound parameters would run as NULL, so statements with parameters are refused here.
        if (sqlite3_bind_parameter_count(raw) > 0)
            throw EDatabaseError(QStringLiteral("Parameters need a TQuery\nin: %1").arg(Context(text)), SQLITE_MISUSE);
        int step;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        // Statements before the failing one stay executed, since the script is not wrapped in a
        // transaction here.
        if (step != SQLITE_DONE)
            Throw(handle, step, Context(text));
    }
}

bool TDatabase::IntegrityCheck(QString *details)
{
    QStringList lines;
    try {
        TQuery query(*this, QStringLiteral("PRAGMA integrity_check"));
        // A healthy file gives the single row "ok"; otherwise each row is one finding.
        while (query.Next())
            lines << query.Text(0);
    } catch (const EDatabaseError &error) {
        if (!error.IsCorrupt())
            throw;  // a lock says nothing about the file
        // A file too damaged to run the check counts as failed, with the error's message as the
        // details.
        lines = QStringList{error.Message()};
    }
    if (details)
        *details = lines.join(QLatin1Char('\n'));
    return lines == QStringList{QStringLiteral("ok")};
}

namespace {

// Copies the database of source into path through a temporary file beside it, renamed over
// path only when the copy is complete. PagesPerStep -1 copies everything under one read lock.
void CopyDatabase(sqlite3 *source, const QString &sourcePath, const QString &path, int pagesPerStep, int pauseMs,
                  const std::atomic<bool> *cancel)
{
    // canonicalFilePath is empty for a target that does not exist yet, so a new file never
    // matches. Comparing canonical paths catches links and relative names that lead to the source.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (!target.isEmpty() && target == QFileInfo(sourcePath).canonicalFilePath())
        throw EDatabaseError(QStringLiteral("A database cannot be backed up onto itself: %1").arg(path), SQLITE_MISUSE);

    const QString temp = path + QStringLiteral(".tmp");
    // A temporary left from an earlier attempt is removed first, so the copy starts from a new
    // file.
    QFile::remove(temp);
    sqlite3 *raw = nullptr;
    int rc = sqlite3_open_v2(temp.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    THandlePtr copy(raw);
    if (rc != SQLITE_OK)
        Throw(raw, rc, path); // the operator knows the target, not its temporary name
    // Both sides use the main schema, so attached databases are not copied.
    sqlite3_backup *backup = sqlite3_backup_init(raw, "main", source, "main");
    if (!backup)
        Throw(raw, sqlite3_errcode(raw), path);

    // Each step reads under its own lock; the pages of one step are consistent, and SQLite
    // starts again when another connection wrote between steps, so the finished copy is too.
    // While another station commits, the source is busy for a moment: wait within the busy
    // timeout for the copy to move on.
    QElapsedTimer stalled;
    stalled.start();
    // A step of -1 copies all pages in one call, so the loop ends after its first step.
    int step = pagesPerStep;
    int copiedBefore = 0;
    bool cancelled = false;
    for (;;) {
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        rc = sqlite3_backup_step(backup, step);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_OK) {
            // Only this step's pages in the copy after earlier steps: it started again after
            // another connection's write.
            const int copied = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
            // Doubling the step, up to about 2^20 pages, lets a restarted copy catch up: at 100
            // pages per step, a restart that leaves copied at 100 makes the next step 200.
            if (copiedBefore > 0 && copied <= step && step < (1 << 20))
                step *= 2;
            copiedBefore = copied;
            // Any progress restarts the stall clock, so only consecutive busy results count toward
            // the timeout.
            stalled.restart();
        } else if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            break;
        } else if (stalled.elapsed() >= TDatabase::BusyTimeoutMs) {
            // After BusyTimeoutMs without progress the copy fails with the busy code still in rc.
            break;
        } else {
            sqlite3_sleep(10);
            continue;
        }
        // The pause between successful steps leaves the source free for writes from other
        // connections.
        if (pauseMs > 0)
            sqlite3_sleep(pauseMs);
    }
    // Called on every path, before rc is checked, so the backup's resources are always released.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString reason = cancelled ? QStringLiteral("The backup was cancelled") : QString::fromUtf8(sqlite3_errstr(rc));
        const EDatabaseError error(QStringLiteral("%1\nin: backup to %2").arg(reason, path), cancelled ? SQLITE_INTERRUPT : rc);
        // The copy's handle is closed before its file is removed.
        copy.reset();
        QFile::remove(temp);
        throw error;
    }
    // Closing reports a final write error before the rename makes the copy visible; on POSIX the
    // rename replaces path in one step.
    rc = sqlite3_close(copy.release());
    if (rc != SQLITE_OK || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        throw EDatabaseError(QStringLiteral("Cannot write the backup %1").arg(path), SQLITE_CANTOPEN);
    }
}

}

bool TDatabase::FileMoved() const
{
    int moved = 0;
    // True when the open file was renamed or deleted under the connection; false while closed or
    // when the file layer cannot tell.
    return FHandle && sqlite3_file_control(FHandle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void TDatabase::BackupTo(const QString &path)
{
    // All pages in one step, under one read lock.
    CopyDatabase(Connection(), FPath, path, -1, 0, nullptr);
}

void TDatabase::BackupFile(const QString &Source, const QString &path, const std::atomic<bool> *Cancel,
                           int PagesPerStep, int PauseMs)
{
    TDatabase source;
    // The source gets a connection of its own, opened without creating a missing file; it closes
    // when this function returns or throws.
    source.Open(Source, false);
    CopyDatabase(source.FHandle, Source, path, PagesPerStep, PauseMs, Cancel);
}

bool TDatabase::InTransaction() const
{
    // SQLite reports autocommit off while a BEGIN is pending.
    return FHandle && !sqlite3_get_autocommit(FHandle);
}

qint64 TDatabase::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(Connection());
}

int TDatabase::Changes() const
{
    return sqlite3_changes(Connection());
}

// ---------------------------------------------------------------- TQuery

TQuery::TQuery(TDatabase &database, const QString &sql) : FSql(Context(sql))
{
    FHandle = database.Handle();
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("The database is not open.\nin: %1").arg(FSql), SQLITE_MISUSE);
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(FHandle, utf8.constData(), int(utf8.size()), &FStatement, &tail);
    TStatementPtr statement(FStatement);  // finalizes when the constructor throws
    if (rc != SQLITE_OK)
        Fail(rc);
    // A null statement means only blanks or comments, and a non-empty tail means a second
    // statement; both are refused.
    if (!FStatement || !QByteArray(tail).trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A query takes exactly one statement\nin: %1").arg(FSql), SQLITE_MISUSE);
    for (int i = 1; i <= sqlite3_bind_parameter_count(FStatement); ++i) {
        const char *name = sqlite3_bind_parameter_name(FStatement, i);
        // Binding goes by name only, so positional ? and other prefixes are refused when the query
        // is built.
        if (!name || name[0] != ':')
            throw EDatabaseError(QStringLiteral("Parameters must be named like :Name\nin: %1").arg(FSql), SQLITE_MISUSE);
    }
    for (int i = 0; i < sqlite3_column_count(FStatement); ++i) {
        // Names are lowercased here to match ColumnIndex, which looks them up without regard to
        // case.
        const QString name = QString::fromUtf8(sqlite3_column_name(FStatement, i)).toLower();
        if (!FColumns.contains(name))  // a join may repeat a name: the first one wins
            FColumns.insert(name, i);
    }
    // Ownership passes to the TQuery, whose destructor finalizes the statement from now on.
    statement.release();
}

TQuery::~TQuery()
{
    sqlite3_finalize(FStatement);
}

void TQuery::Fail(int rc) const
{
    Throw(FHandle, rc, FSql);
}

void TQuery::Check(int rc) const
{
    if (rc != SQLITE_OK)
        Fail(rc);
}

int TQuery::ParameterIndex(const QString &name)
{
    Reset();  // SQLite binds only before the first step
    // "Call" and ":Call" find the same parameter.
    const QString full = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    const int index = sqlite3_bind_parameter_index(FStatement, full.toUtf8().constData());
    if (index == 0)
        throw EDatabaseError(QStringLiteral("Unknown parameter %1\nin: %2").arg(full, FSql), SQLITE_RANGE);
    return index;
}

void TQuery::BindText(const QString &name, const QString &value)
{
    const int index = ParameterIndex(name);
    // An empty string is stored as NULL, and Text reads NULL back as a null string.
    if (value.isEmpty()) {
        Check(sqlite3_bind_null(FStatement, index));
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 ends with this
    // call.
    Check(sqlite3_bind_text(FStatement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void TQuery::BindInt(const QString &name, int value)
{
    Check(sqlite3_bind_int(FStatement, ParameterIndex(name), value));
}

void TQuery::BindInt64(const QString &name, qint64 value)
{
    Check(sqlite3_bind_int64(FStatement, ParameterIndex(name), value));
}

void TQuery::BindDouble(const QString &name, double value)
{
    Check(sqlite3_bind_double(FStatement, ParameterIndex(name), value));
}

void TQuery::BindNull(const QString &name)
{
    Check(sqlite3_bind_null(FStatement, ParameterIndex(name)));
}

void TQuery::BindDate(const QString &name, const QDate &value)
{
    BindText(name, DateToSql(value));
}

void TQuery::BindTime(const QString &name, const QTime &value)
{
    BindText(name, TimeToSql(value));
}

void TQuery::ClearBindings()
{
    // Parameters not bound again after this read as NULL.
    Reset();
    sqlite3_clear_bindings(FStatement);
}

void TQuery::Exec()
{
    // Starts from the beginning whatever a previous Next left, and resets at the end so new
    // bindings can be set for the next run.
    Reset();
    while (Next()) {
    }
    Reset();
}

bool TQuery::Next()
{
    const int rc = sqlite3_step(FStatement);
    // FHasRow guards the column getters: it is false after the last row and after an error.
    FHasRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return FHasRow;
    const QString message = QString::fromUtf8(sqlite3_errmsg(FHandle));
    // The message is read first, then the statement is reset so it can run again.
    sqlite3_reset(FStatement);
    throw EDatabaseError(QStringLiteral("%1\nin: %2").arg(message, FSql), rc);
}

void TQuery::Reset()
{
    // The result repeats the last step's error, which was already thrown.
    sqlite3_reset(FStatement);
    FHasRow = false;
}

int TQuery::ColumnIndex(const QString &column) const
{
    // The lookup ignores case, so "CALL" finds a column named call.
    const auto found = FColumns.constFind(column.toLower());
    if (found == FColumns.constEnd())
        throw EDatabaseError(QStringLiteral("Unknown column %1\nin: %2").arg(column, FSql), SQLITE_RANGE);
    return *found;
}

int TQuery::RowColumn(int index) const
{
    // Columns cannot be read before the first Next or after Next has returned false.
    if (!FHasRow)
        throw EDatabaseError(QStringLiteral("No current row\nin: %1").arg(FSql), SQLITE_MISUSE);
    if (index < 0 || index >= sqlite3_column_count(FStatement))
        throw EDatabaseError(QStringLiteral("Unknown column %1\nin: %2").arg(index).arg(FSql), SQLITE_RANGE);
    return index;
}

QString TQuery::Text(int index) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, RowColumn(index)));
    // sqlite3_column_bytes is called after sqlite3_column_text, the order in which SQLite gives
    // the length of that UTF-8 text; a NULL column gives a null QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(FStatement, index)) : QString();
}

int TQuery::Int(int index) const
{
    return sqlite3_column_int(FStatement, RowColumn(index));
}

qint64 TQuery::Int64(int index) const
{
    return sqlite3_column_int64(FStatement, RowColumn(index));
}

double TQuery::Double(int index) const
{
    return sqlite3_column_double(FStatement, RowColumn(index));
}

bool TQuery::IsNull(int index) const
{
    return sqlite3_column_type(FStatement, RowColumn(index)) == SQLITE_NULL;
}

QDate TQuery::Date(int index) const
{
    return SqlToDate(Text(index));
}

QTime TQuery::Time(int index) const
{
    return SqlToTime(Text(index));
}

// ---------------------------------------------------------------- TTransaction

TTransaction::TTransaction(TDatabase &database) : FDatabase(database)
{
    // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here rather than at
    // the first write.
    if (!database.InTransaction()) {
        database.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    // The counter is shared by all databases and threads, which gives each savepoint a distinct
    // name such as Nested1 or Nested2.
    static std::atomic<unsigned> counter{0};
    FSavepoint = QStringLiteral("Nested%1").arg(++counter);
    database.Exec(QStringLiteral("SAVEPOINT ") + FSavepoint);
}

TTransaction::~TTransaction()
{
    if (FDone)
        return;
    try {
        // A savepoint is rolled back and then released, which leaves the outer transaction running
        // without it.
        if (FSavepoint.isEmpty())
            FDatabase.Exec(QStringLiteral("ROLLBACK"));
        else
            FDatabase.Exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(FSavepoint));
    } catch (const EDatabaseError &) {
        // SQLite may already have rolled back after an I/O error; nothing is left to undo.
    }
}

void TTransaction::Commit()
{
    // If COMMIT throws, FDone stays false and the destructor still rolls back.
    FDatabase.Exec(FSavepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + FSavepoint);
    FDone = true;
}
