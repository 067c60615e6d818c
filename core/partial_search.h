// The partial-call and duplicate search without widgets. While a call is typed, Search answers
// at once: has this station been worked on this band (and mode) already, what is known about it
// (locators, worked bands, bands it is active on, the last exchange), and which calls of the log
// and of the call library fit the letters typed so far. SearchByLocator lists the calls logged
// or known in one locator. Every result is ready when the call returns; the painted control
// (core/partial_search_control.h) only shows the list.
//
// The log is read from the contest table of the database it is given: the duplicate state and
// the look-ups by SQL, the partial matches from a snapshot of its calls that follows the table
// (the rows changed since the last search are read on their own, by the table's change log;
// without one, appended contacts are read on their own and any other change reads the calls
// again). Reads wait a few milliseconds for another station's lock; after that the snapshot
// answers the search.
#pragma once
#include "core/band_mask.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class TDatabase;
class TCallIndex;
class TCallLibrary;

// The kind of a listed call: logged on the searched band (and mode), logged only on another band
// or mode, or only in the call library.
enum TPartialKind { pkInLog = 1, pkInLogOtherBand = 2, pkInLibrary = 3 };

struct TPartialResult {
    QString Call;
    int Kind = pkInLibrary;

    bool operator==(const TPartialResult &) const = default;
};

class TPartialSearchEngine {
public:
    TPartialSearchEngine();
    ~TPartialSearchEngine();
    TPartialSearchEngine(const TPartialSearchEngine &) = delete;
    TPartialSearchEngine &operator=(const TPartialSearchEngine &) = delete;

    // The open contest table (not owned; null detaches). Setting it reads the log's calls.
    // Throws EDatabaseError when they cannot be read (the engine is then detached).
    void SetLogDatabase(TDatabase *Database);
    TDatabase *LogDatabase() const { return FDatabase; }
    // The call library (not owned; null detaches). Its rows in memory are used as they are.
    void SetLibrary(const TCallLibrary *Library) { FLibrary = Library; }
    const TCallLibrary *Library() const { return FLibrary; }

    // Brings the snapshot of the log up to date with the table (the rows changed since the last
    // look), waiting for another station's lock only a moment; when it cannot, the snapshot
    // stays as it was for the next try. The entry window calls it after its own writes and on
    // its clock, so a search answered from the snapshot knows them.
    void FollowLog();

    // Call search. Mode is empty for any mode; SentQSONumber is the number of the contact in the
    // entry line, which is never its own duplicate. A call of fewer than 2 characters resets
    // the results and leaves the list as it was. Without both the log and the library only the
    // duplicate state is computed and the list is empty. A database error (a lock held too long
    // by another station) ends the search quietly with what it found so far.
    void Search(const QString &Call, const QString &Band, int SentQSONumber, const QString &Mode);
    // The calls logged or known in the locator: the log's first (by call), then the library's.
    // The duplicate state and the other results stay as they were.
    void SearchByLocator(const QString &Locator, const QString &Band);

    // Input of the last searches.
    int SearchKind() const { return FSearchKind; }  // 1 call search, 2 locator search
    QString Pattern() const { return FPattern; }
    QString SearchBand() const { return FSearchBand; }
    QString SearchRadioMode() const { return FSearchRadioMode; }
    int OwnNumber() const { return FOwnNumber; }
    QString SearchLocator() const { return FSearchLocator; }
    // Entry 0 is the pattern's base call; then the texts between its "?" marks, in order
    // (S5?AA gives S5?AA, S5 and AA).
    const QStringList &Pieces() const { return FPieces; }
    // The suffix of the pattern's base call when it has at least 2 characters, else empty.
    QString PatternSuffix() const { return FPatternSuffix; }
    // True when the pieces after entry 0 occur in the text in their order, each one searched
    // from the second character of the one before (true when there are none).
    bool MatchesPieces(QStringView Text) const;
    // Whether the last list came from narrowing the list before it rather than a full search.
    bool LastListRefined() const { return FLastListRefined; }

    // When above 0, a full call search lists at first only the first this many calls (in the
    // order of the whole list) and leaves the list incomplete; the duplicate state is whole.
    // CompleteList then builds the rest: list, locators, band masks and matched call as the
    // full search gives them. The next search after an incomplete list is a full one.
    void SetFirstPassLimit(int Limit) { FFirstPassLimit = Limit; }
    bool ListIncomplete() const { return FListIncomplete; }
    void CompleteList();

    // The list a full search replaced is let go later, on the idle turn, so that a keystroke
    // does not touch its thousands of calls once more.
    bool HasRetiredList() const { return !FRetired.isEmpty(); }
    void ReleaseRetiredList() { FRetired = {}; }

    // Results of the last Search (reset at its start).
    // True when another station held the table past a few milliseconds and the snapshot of the
    // log answered (duplicate state, list and look-ups); the next search asks the table again.
    bool FromSnapshot() const { return FFromSnapshot; }
    bool IsDupe() const { return FIsDupe; }
    int DupeSentQSONumber() const { return FDupeSentQSONumber; }
    int DupeReceivedQSONumber() const { return FDupeReceivedQSONumber; }
    TBandMask InLogBandMask() const { return FInLogBandMask; }
    TBandMask LibraryQRVMask() const { return FLibraryQRVMask; }
    // "locator=kind" lines, kind LOG, LOGB or LIB, no locator twice; the first is the bearing
    // target of the entry line.
    const QStringList &Locators() const { return FLocators; }
    // The first of Locators that gives a bearing from OwnWWL, the target of the bearing and the
    // rotor; empty when none does (no locator known, or none complete and valid).
    QString BearingLocator(const QString &OwnWWL) const;
    QString Exchange() const { return FExchange; }
    QString MatchedCall() const { return FMatchedCall; }

    // The listed calls in their order, and the same as "call=kind" lines.
    const QList<TPartialResult> &Results() const { return FResults; }
    QStringList ResultLines() const;
    // Changes whenever the list is built again.
    quint64 ResultsVersion() const { return FResultsVersion; }
    // How often the whole log was read (at the start, and after changes it could not follow
    // row by row).
    int FullReads() const { return FFullReads; }

private:
    struct TLogCalls;
    struct TStatements;

    void ResetResults();
    void AddLocator(const QString &WWL, const QString &Kind);
    void DuplicateWalk();
    void KeepWalkResults();
    // Runs Build on the table; when another station holds it past a few milliseconds, again
    // on the snapshot of the log.
    void FromTableOrSnapshot(const std::function<void()> &Build);
    void CallList();
    void FilterLog();
    void ScanLibrary();
    void RefineResults();
    // The matched call, its locator and the library rows of the station itself, from the list
    // as it stands, whether it was searched in full or narrowed.
    void GatherListFacts();
    // Whether the list of Last can be narrowed to the list of Now, Now being Last with more
    // characters typed (or the same).
    static bool NarrowsFrom(const QString &Last, const QString &Now);
    // Where a line stands in a full search's list: 0 log calls fitting the pieces, 1 library
    // calls fitting them, 2 and 3 the same with the suffix.
    int SectionOf(const QString &Call, int Kind) const;
    // Lists a call whose bands and modes in the log changed as a full search would.
    void PlaceChangedCall(const QString &Call);
    // Both stop when the first pass's list is full (and then mark it incomplete).
    void AppendUnique(const std::vector<TPartialResult> &List);
    bool FirstPassFull();
    void LookUpResult(const QString &Call, int Index);
    void LocatorList();
    int KindCode(const QString &Band, const QString &Mode) const;
    // Whether the log's call (by id) was logged on the searched band (and mode), and whether
    // on another.
    std::pair<bool, bool> KindsOf(int CallId) const;
    bool IsBaseCall(QStringView Call) const;
    bool SuffixHolds(QStringView Call) const;
    // Numbers of the texts of an index that may fit the pieces, the suffix and (WithBase) the
    // base call, ascending. UpperIndex: the index holds the texts in upper case. Fitting is set
    // to the numbers of exactly the texts that fit the pieces when the index knows them (one
    // piece of two characters), else to null.
    std::vector<int> Candidates(const TCallIndex &Index, int Count, bool WithBase, bool UpperIndex,
                                const std::vector<int> **Fitting) const;
    // The locator of the call's first contact; nothing when it was not logged.
    std::optional<QString> FirstLogWWL(const QString &Call);
    // Locator and band of the call's contacts in the order of the table's call index (the
    // first only with FirstOnly), from the table or while it is busy from the snapshot.
    std::vector<std::pair<QString, QString>> ContactsOf(const QString &Call, bool FirstOnly);
    void RefreshLog();
    void ForgetLastList();

    TDatabase *FDatabase = nullptr;
    const TCallLibrary *FLibrary = nullptr;
    std::unique_ptr<TLogCalls> FLog;
    std::unique_ptr<TStatements> FStatements;

    int FSearchKind = 1;
    QString FPattern;
    QString FSearchBand;
    QString FSearchRadioMode;
    int FOwnNumber = 0;
    QString FSearchLocator;
    QStringList FPieces;
    QString FPatternSuffix;

    // What the last call list was built from; a list is narrowed only from its own source.
    QString FLastPattern;
    QString FLastBand;
    QString FLastRadioMode;
    quint64 FLastLogGeneration = 0;
    quint64 FLastLibraryGeneration = 0;
    const TCallLibrary *FLastLibrary = nullptr;
    bool FLastListRefined = false;
    // The calls whose bands and modes in the log changed since the last list was built, and
    // whether they are all known (not after the log was read again).
    std::unordered_set<QString> FChangedCalls;
    bool FChangedCallsKnown = false;

    int FFirstPassLimit = 0;
    int FPassLimit = 0;  // of the list being built
    bool FListIncomplete = false;
    // The results after the duplicate walk, from which CompleteList builds the list again.
    QString FWalkMatchedCall;
    QString FWalkExchange;
    QStringList FWalkLocators;

    bool FFromSnapshot = false;
    bool FIsDupe = false;
    int FDupeSentQSONumber = 0;
    int FDupeReceivedQSONumber = 0;
    TBandMask FInLogBandMask = 0;
    TBandMask FLibraryQRVMask = 0;
    QStringList FLocators;
    QString FExchange;
    QString FMatchedCall;

    std::vector<TPartialResult> FLogMatches;         // sorted by call, then kind
    std::vector<TPartialResult> FLogSuffixMatches;   // sorted by call, then kind
    std::vector<TPartialResult> FLibrarySuffixMatches;
    QList<TPartialResult> FResults;
    QList<TPartialResult> FRetired;
    quint64 FResultsVersion = 0;
    int FFullReads = 0;
};
