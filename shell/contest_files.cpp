/*
 * Handles the files that make up a contest: an INI-style contest file and a ".dat" database table
 * beside it, plus ".vhf" and ".idx" siblings. OpenOrRepairTable opens the table and checks its
 * integrity. On damage, RepairTable builds a fresh table, copies in every readable row, and swaps
 * the files by rename. Band, mode and operator are stored in the contest file's Program section.
 * They are also stored per station in the main INI, under a section named by a hash of the contest
 * file's resolved path. Copying a contest, deleting its files and the recent-files list are
 * handled here as well.
 */
#include "shell/contest_files.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <set>

namespace {

const QString Program = QStringLiteral("Program");

// completeBaseName drops only the last suffix: "/logs/cq.ww.cnt" with ".dat" gives
// "/logs/cq.ww.dat".
QString WithSuffix(const QString &ContestFile, const QString &Suffix)
{
    const QFileInfo info(ContestFile);
    const QString base = info.completeBaseName();
    return info.dir().filePath(base + Suffix);
}

// Replaces Target with Source in one step (POSIX rename).
bool RenameOver(const QString &Source, const QString &Target)
{
    return std::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) == 0;
}

// A file that is not there counts as removed; Error is set only when a removal fails.
bool RemoveIfThere(const QString &FileName, QString &Error)
{
    if (!QFileInfo::exists(FileName))
        return true;
    QFile file(FileName);
    if (file.remove())
        return true;
    Error = QStringLiteral("Cannot delete the file %1: %2").arg(QDir::toNativeSeparators(FileName), file.errorString());
    return false;
}

// The row ids readable from the start and from the end of the table; a damaged page stops
// each walk, so rows on both sides of it are found.
std::set<qint64> ReadableRowIds(TDatabase &Db)
{
    std::set<qint64> ids;
    // Each walk catches its own error, so a failure going up still lets the walk down run. The set
    // merges rows that both walks reach. With a bad page in the middle, ASC might yield 1..40 and
    // DESC 100..61.
    for (const char *order : {"ASC", "DESC"}) {
        try {
            TQuery q(Db, QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY rowid %2")
                             .arg(ContestTableName, QLatin1String(order)));
            while (q.Next())
                ids.insert(q.Int64(0));
        } catch (const EDatabaseError &) {
        }
    }
    return ids;
}

// Copies each readable row of Damaged into the fresh table file; returns the rows copied.
int SalvageRows(const QString &Damaged, const QString &Fresh)
{
    TDatabase db;
    try {
        db.Open(Damaged, false);
    } catch (const EDatabaseError &) {
        return 0;
    }
    const std::set<qint64> ids = ReadableRowIds(db);
    if (ids.empty())
        return 0;
    try {
        // Attaching the fresh file lets a single connection copy rows across both files with one
        // INSERT ... SELECT.
        TQuery attach(db, QStringLiteral("ATTACH DATABASE :Path AS fresh"));
        attach.BindText(QStringLiteral("Path"), Fresh);
        attach.Exec();
    } catch (const EDatabaseError &) {
        return 0;
    }
    const QString columns = ContestTableColumns().join(QLatin1Char(','));
    // Both tables list the same columns in the same order. OR IGNORE skips rows that conflict in
    // the fresh table, and Changes then adds 0 for them.
    TQuery copy(db, QStringLiteral("INSERT OR IGNORE INTO fresh.\"%1\" (%2) SELECT %2 FROM main.\"%1\" WHERE rowid = :Id")
                        .arg(ContestTableName, columns));
    int copied = 0;
    {
        // All inserts share one transaction, committed once at the end.
        TTransaction transaction(db);
        for (qint64 id : ids) {
            try {
                copy.BindInt64(QStringLiteral("Id"), id);
                copy.Exec();
                copied += db.Changes();
            } catch (const EDatabaseError &e) {
                // A row on a damaged page is skipped; any other error leaves the loop without a
                // commit.
                if (!e.IsCorrupt())
                    throw;
            }
        }
        transaction.Commit();
    }
    return copied;
}

int RowCount(const QString &TableFile)
{
    auto db = OpenLogTable(TableFile);
    TQuery q(*db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(ContestTableName));
    // An empty result counts as 0 rows.
    return q.Next() ? q.Int(0) : 0;
}

TTableOpenResult Outcome(TTableOpen Result, const QString &Message, int Recovered = 0)
{
    TTableOpenResult r;
    r.Result = Result;
    r.Message = Message;
    r.Recovered = Recovered;
    return r;
}

const QString UnknownError = QStringLiteral("Unknown error!!");

TTableOpenResult BusyOutcome(const QString &TableFile)
{
    return Outcome(TTableOpen::Busy,
                   QStringLiteral("The contest table %1 is locked by another station. Please try again.")
                       .arg(QDir::toNativeSeparators(TableFile)));
}

TTableOpenResult RepairTable(const QString &TableFile)
{
    // A sound database without the contest table is not ours to rebuild.
    try {
        TDatabase db;
        db.Open(TableFile, false);
        if (db.IntegrityCheck())
            return Outcome(TTableOpen::Valid, QStringLiteral("Table was valid!"));
    } catch (const EDatabaseError &e) {
        // A file that is no database at all is damaged too; a lock is not.
        if (e.IsBusy() || !e.IsCorrupt())
            throw;
    }
    // A ".repair" file left by an earlier attempt is removed first, so CreateLogTable starts from
    // nothing.
    const QString fresh = TableFile + QStringLiteral(".repair");
    QString error;
    if (!RemoveIfThere(fresh, error))
        return Outcome(TTableOpen::Failed, UnknownError);
    try {
        CreateLogTable(fresh);
        // The salvage count is not used; the reported count is read from the finished table
        // afterwards.
        SalvageRows(TableFile, fresh);
        const QString damaged = TableFile + QStringLiteral(".damaged");
        const QString journal = TableFile + QStringLiteral("-journal");
        // The damaged file stays beside the contest, out of the engine's way; its journal
        // must not be applied to the fresh file.
        if (!RenameOver(TableFile, damaged))
            throw EDatabaseError(QStringLiteral("cannot move the damaged table aside"), 0);
        if (QFileInfo::exists(journal))
            RenameOver(journal, damaged + QStringLiteral("-journal"));
        if (!RenameOver(fresh, TableFile)) {
            RenameOver(damaged, TableFile);
            throw EDatabaseError(QStringLiteral("cannot put the repaired table in place"), 0);
        }
    } catch (const std::exception &) {
        // On any failure the half-built fresh file is removed, so the next attempt starts clean.
        QFile::remove(fresh);
        return Outcome(TTableOpen::Failed, UnknownError);
    }
    // For example, 37 rows in the new table give "Table was corrupted, 37 QSO's recovered".
    const int count = RowCount(TableFile);
    return Outcome(TTableOpen::Repaired, QStringLiteral("Table was corrupted, %1 QSO's recovered").arg(count), count);
}

}

QString ContestTableFileOf(const QString &ContestFile)
{
    return WithSuffix(ContestFile, QStringLiteral(".dat"));
}

TContestFileCheck CheckContestFile(const QString &ContestFile, const TIniFile &Ini)
{
    // The checks run in this order, and the first one that fails is the result, so a missing
    // contest file hides every other problem.
    if (!QFileInfo::exists(ContestFile))
        return TContestFileCheck::Missing;
    if (!QFileInfo::exists(ContestTableFileOf(ContestFile)))
        return TContestFileCheck::NoTable;
    if (Ini.ReadString(Program, QStringLiteral("Version"), QString()) != ContestVersionMark)
        return TContestFileCheck::WrongVersion;
    if (Ini.ReadString(Program, QStringLiteral("TableVersion"), QString()) != ContestTableVersionMark)
        return TContestFileCheck::WrongTableVersion;
    return TContestFileCheck::Ok;
}

QString ContestFileCheckMessage(TContestFileCheck Check)
{
    switch (Check) {
    case TContestFileCheck::NoTable:
    case TContestFileCheck::WrongVersion:
        return QStringLiteral("Error opening file!");
    case TContestFileCheck::WrongTableVersion:
        return QStringLiteral("Sorry wrong contest file version. Please upgrade!");
    // Missing and Ok have no message.
    default:
        return QString();
    }
}

bool WriteVersionMarks(TIniFile &Ini)
{
    // The second write runs even if the first one failed; the result is false if either failed.
    const bool ok = Ini.WriteString(Program, QStringLiteral("Version"), ContestVersionMark);
    return Ini.WriteString(Program, QStringLiteral("TableVersion"), ContestTableVersionMark) && ok;
}

bool WriteContestState(TIniFile &Ini, const TContestState &State)
{
    bool ok = WriteVersionMarks(Ini);
    // Negative band or mode is stored as 0, and ReadContestState clamps again, so a -1 in the file
    // also reads as 0.
    ok = Ini.WriteInteger(Program, QStringLiteral("ActiveBand"), qMax(State.ActiveBand, 0)) && ok;
    ok = Ini.WriteInteger(Program, QStringLiteral("ActiveMode"), qMax(State.ActiveMode, 0)) && ok;
    return Ini.WriteString(Program, QStringLiteral("ActiveOperator"), State.ActiveOperator) && ok;
}

TContestState ReadContestState(const TIniFile &Ini)
{
    TContestState state;
    state.ActiveBand = qMax(Ini.ReadInteger(Program, QStringLiteral("ActiveBand"), 0), 0);
    state.ActiveMode = qMax(Ini.ReadInteger(Program, QStringLiteral("ActiveMode"), 0), 0);
    state.ActiveOperator = Ini.ReadString(Program, QStringLiteral("ActiveOperator"), QString());
    return state;
}

namespace {

// One spelling per file: links and other spellings resolved; a file that does not exist by its
// absolute cleaned path.
QString FileKey(const QString &Name)
{
    const QFileInfo info(Name);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so such a file falls back to its
    // cleaned absolute path.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}

QString StationStateSection(const QString &ContestFile)
{
    // The section is "Contest " plus the first 16 hex digits of the SHA-1 of the file key. Every
    // spelling of one file therefore reaches the same fixed-length section name, and that name
    // contains no path characters.
    const QByteArray digest = QCryptographicHash::hash(FileKey(ContestFile).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("Contest ") + QString::fromLatin1(digest.toHex().left(16));
}

bool WriteStationState(TIniFile &MainIni, const QString &ContestFile, const TContestState &State)
{
    const QString section = StationStateSection(ContestFile);
    TIniBatch batch(MainIni);
    // The resolved path is stored beside the values, but ReadStationState finds the section by its
    // hash alone.
    bool ok = MainIni.WriteString(section, QStringLiteral("File"), FileKey(ContestFile));
    ok = MainIni.WriteInteger(section, QStringLiteral("ActiveBand"), qMax(State.ActiveBand, 0)) && ok;
    ok = MainIni.WriteInteger(section, QStringLiteral("ActiveMode"), qMax(State.ActiveMode, 0)) && ok;
    ok = MainIni.WriteString(section, QStringLiteral("ActiveOperator"), State.ActiveOperator) && ok;
    // Succeeds only if every write and the batch commit succeed.
    return batch.Commit() && ok;
}

std::optional<TContestState> ReadStationState(const TIniFile &MainIni, const QString &ContestFile)
{
    const QString section = StationStateSection(ContestFile);
    // Without an ActiveBand key the station has no saved state for this contest, whatever other
    // keys the section holds.
    if (!MainIni.ValueExists(section, QStringLiteral("ActiveBand")))
        return std::nullopt;
    TContestState state;
    state.ActiveBand = qMax(MainIni.ReadInteger(section, QStringLiteral("ActiveBand"), 0), 0);
    state.ActiveMode = qMax(MainIni.ReadInteger(section, QStringLiteral("ActiveMode"), 0), 0);
    state.ActiveOperator = MainIni.ReadString(section, QStringLiteral("ActiveOperator"), QString());
    return state;
}

namespace {

const QString StationSection = QStringLiteral("Station");

}

bool WriteStationLast(TIniFile &MainIni, const TStationLast &Last)
{
    TIniBatch batch(MainIni);
    bool ok = MainIni.WriteString(StationSection, QStringLiteral("Operator"), Last.Operator);
    ok = MainIni.WriteString(StationSection, QStringLiteral("Mode"), Last.Mode) && ok;
    return batch.Commit() && ok;
}

std::optional<TStationLast> ReadStationLast(const TIniFile &MainIni)
{
    // The Mode key alone decides whether any last station values exist.
    if (!MainIni.ValueExists(StationSection, QStringLiteral("Mode")))
        return std::nullopt;
    return TStationLast{MainIni.ReadString(StationSection, QStringLiteral("Operator"), QString()),
                        MainIni.ReadString(StationSection, QStringLiteral("Mode"), QString())};
}

// Deletion stops at the first file that cannot be removed, leaving the later files in place, and
// Error names that file.
bool DeleteContestFiles(const QString &ContestFile, QString &Error)
{
    const QString table = ContestTableFileOf(ContestFile);
    // The journal goes before its table: a stale journal would be played into a new table.
    for (const QString &name : {WithSuffix(ContestFile, QStringLiteral(".vhf")), table + QStringLiteral("-journal"), table,
                                WithSuffix(ContestFile, QStringLiteral(".idx"))})
        if (!RemoveIfThere(name, Error))
            return false;
    return true;
}

bool SameFile(const QString &A, const QString &B)
{
    // Two names that do not exist are compared by their cleaned absolute paths.
    return FileKey(A) == FileKey(B);
}

// The table is copied first, then the contest file is written under a ".tmp" name and renamed over
// the target. On any failure both the temporary file and the new table are removed.
bool CopyContestTo(TDatabase &Source, const QString &TargetContestFile,
                   const std::function<bool(TIniFile &)> &WriteContestFile, QString &Error)
{
    const QString table = ContestTableFileOf(TargetContestFile);
    try {
        // BackupTo writes beside the target and renames the finished copy into place.
        Source.BackupTo(table);
    } catch (const EDatabaseError &e) {
        Error = e.Message();
        return false;
    }
    const QString temporary = TargetContestFile + QStringLiteral(".tmp");
    // Removes a leftover temporary file so that WriteContestFile starts from an empty file.
    QFile::remove(temporary);
    bool written = false;
    {
        // The TIniFile's scope ends before its lock file is removed and the file is renamed.
        TIniFile ini(temporary);
        written = WriteContestFile(ini);
        // The operator chose the target: the message names it, not its temporary name.
        if (!written)
            Error = ini.LastWriteError().replace(QDir::toNativeSeparators(temporary),
                                                 QDir::toNativeSeparators(TargetContestFile));
    }
    QFile::remove(LockFileName(temporary)); // nobody else knows the temporary name
    if (written && !RenameOver(temporary, TargetContestFile)) {
        written = false;
        Error = QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(TargetContestFile));
    }
    if (!written) {
        QFile::remove(temporary);
        QFile::remove(table);
        // Supplies a message when neither the INI writer nor the rename gave one.
        if (Error.isEmpty())
            Error = QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(TargetContestFile));
        return false;
    }
    return true;
}

TTableOpenResult OpenOrRepairTable(const QString &TableFile)
{
    // A pipe or a folder of that name is no table to open, nor to repair.
    if (QString reason; !RegularFileOrNone(TableFile, &reason))
        return Outcome(TTableOpen::Failed, reason);
    try {
        try {
            // A busy table is reported without repair. Any other open error, like a failed
            // integrity check, falls through to RepairTable.
            auto db = OpenLogTable(TableFile);
            if (db->IntegrityCheck())
                return Outcome(TTableOpen::Opened, QString());
        } catch (const EDatabaseError &e) {
            if (e.IsBusy())
                return BusyOutcome(TableFile);
        }
        // RepairTable can also hit a busy table while opening it; the outer catch maps that to
        // BusyOutcome.
        return RepairTable(TableFile);
    } catch (const EDatabaseError &e) {
        if (e.IsBusy())
            return BusyOutcome(TableFile);
        return Outcome(TTableOpen::Failed, UnknownError);
    } catch (const std::exception &) {
        return Outcome(TTableOpen::Failed, UnknownError);
    }
}

QString TRecentList::Key(int Index)
{
    // Index and MenuIndex are simply joined: Index 2 with MenuIndex 1 gives "Item21".
    return QStringLiteral("Item%1%2").arg(Index).arg(MenuIndex);
}

void TRecentList::Load(const TIniFile &Ini)
{
    // Reads from the last slot to the first because Add prepends, so Item0 ends up at the front;
    // empty values are dropped by Add.
    for (int i = Count - 1; i >= 0; --i)
        Add(Ini.ReadString(QStringLiteral("RecentFiles"), Key(i), QString()));
}

bool TRecentList::Save(TIniFile &Ini) const
{
    bool ok = true;
    for (int i = 0; i < Files.size(); ++i)
        ok = Ini.WriteString(QStringLiteral("RecentFiles"), Key(i), Files[i]) && ok;
    return ok;
}

void TRecentList::Add(const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    // A name already in the list moves to the front instead of appearing twice, and the list is
    // cut back to Count entries.
    Files.removeOne(FileName);
    Files.prepend(FileName);
    while (Files.size() > Count)
        Files.removeLast();
}
