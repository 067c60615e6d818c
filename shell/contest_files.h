// Contest files on disk, without windows: a contest is "<name>.vhf" (an INI file with the version
// marks, the contest state and the contest data) beside its table "<name>.dat". Here: the check
// before a contest is opened, the contest state keys, the files of a new contest, the copy of
// Save As, opening a table with its repair, and the recent-file list.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDatabase;
class TIniFile;

// [Program] Version and TableVersion, compared as exact text.
inline const QString ContestVersionMark = QStringLiteral("Tropolog V1.0");
inline const QString ContestTableVersionMark = QStringLiteral("2.0");

// "<name>.dat" of a contest file name (its extension replaced).
QString ContestTableFileOf(const QString &ContestFile);

enum class TContestFileCheck { Missing, NoTable, WrongVersion, WrongTableVersion, Ok };
// Missing: the contest file does not exist (skipped without a message). Otherwise the table
// file must exist and the marks of Ini (the contest file) must match.
TContestFileCheck CheckContestFile(const QString &ContestFile, const TIniFile &Ini);
// "Error opening file!" or "Sorry wrong contest file version. Please upgrade!"; empty for
// Missing and Ok.
QString ContestFileCheckMessage(TContestFileCheck Check);

bool WriteVersionMarks(TIniFile &Ini);

// [Program] ActiveBand, ActiveMode, ActiveOperator.
struct TContestState {
    int ActiveBand = 0;
    int ActiveMode = 0;
    QString ActiveOperator;
};
// Writes the marks, then the state (negative indexes as 0).
bool WriteContestState(TIniFile &Ini, const TContestState &State);
// A negative or missing index reads as 0.
TContestState ReadContestState(const TIniFile &Ini);

// This station's own state of a contest, kept in the main INI file so that stations sharing
// the contest file keep their own band, mode and operator. The section is named by a digest of
// the contest file's path (a path may hold characters a section name cannot) and holds the
// path as File.
QString StationStateSection(const QString &ContestFile);
// The state written in one save (negative indexes as 0).
bool WriteStationState(TIniFile &MainIni, const QString &ContestFile, const TContestState &State);
// None when this station has kept no state for the contest.
std::optional<TContestState> ReadStationState(const TIniFile &MainIni, const QString &ContestFile);

// This station's operator and mode as last set in any contest, kept in the main INI file
// ([Station] Operator, Mode): where the station starts in a contest it has kept no state of,
// since the contest file holds the last writer's. The mode by its text: contest types list
// different modes.
struct TStationLast {
    QString Operator;
    QString Mode;
};
bool WriteStationLast(TIniFile &MainIni, const TStationLast &Last);
// None when the station has never kept them.
std::optional<TStationLast> ReadStationLast(const TIniFile &MainIni);

// Deletes the files of a contest name: ".vhf", ".dat" with its journal, and the ".idx" of older
// versions. Missing files are no error; a file that stays is, with its name in Error, and then
// nothing further is deleted.
bool DeleteContestFiles(const QString &ContestFile, QString &Error);

// Whether two names lead to the same file (links and other spellings resolved); names of files
// that do not exist compare by their absolute cleaned paths.
bool SameFile(const QString &A, const QString &B);

// Save As: copies the open table to "<target>.dat" through a temporary file renamed into place,
// then writes the contest file through WriteContestFile on a temporary INI file that is renamed
// into place. On failure Error tells why, the temporary files are gone and the source is
// untouched.
bool CopyContestTo(TDatabase &Source, const QString &TargetContestFile,
                   const std::function<bool(TIniFile &)> &WriteContestFile, QString &Error);

// Opening a contest table: a table that fails to open or fails its integrity check is repaired
// by copying every readable row into a fresh table (the damaged file is kept beside it as
// "<name>.dat.damaged"); a table locked by another station is reported busy and left alone.
enum class TTableOpen {
    Opened,    // fine as it is
    Repaired,  // Recovered rows are in the fresh table
    Valid,     // the file is a sound database that does not hold the table: left closed
    Busy,      // locked by another station: left closed
    Failed     // anything else: left closed
};
struct TTableOpenResult {
    TTableOpen Result = TTableOpen::Failed;
    int Recovered = 0;
    // What the operator is shown; empty when the table opened as it was.
    QString Message;
    bool IsOpen() const { return Result == TTableOpen::Opened || Result == TTableOpen::Repaired; }
};
TTableOpenResult OpenOrRepairTable(const QString &TableFile);

// The recent contest files of the File menu, most recent first, at most Count, kept in
// [RecentFiles] Item<i><MenuIndex> of the main INI file.
class TRecentList {
public:
    static constexpr int Count = 5;
    static constexpr int MenuIndex = 0;

    QStringList Files;

    // Reads Item(Count-1) down to Item0, adding each.
    void Load(const TIniFile &Ini);
    // Writes one key per entry; keys beyond the list keep their values.
    bool Save(TIniFile &Ini) const;
    // An empty name changes nothing; otherwise the same text moves to the front, and the list
    // is cut to Count.
    void Add(const QString &FileName);
    static QString Key(int Index);
};
