// The timed and background duties of the entry window, as plain objects the window owns: the
// 500 ms clock tick, the numbered table backups, the score label, the band-score notice and the
// dispatch of received station-network frames. Each reaches the window through a small
// interface, so tests drive them with fakes and call the ticks directly.
#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTimer;
class TCustomLog;
class TDatabase;

// Work that a timer or an event starts and that belongs to another part of the program (a
// transfer, a datagram). It is never started again while it still runs. Until that part sets
// Work, starting it does nothing.
class TOperation {
public:
    explicit TOperation(const QString &Name);
    ~TOperation();
    TOperation(const TOperation &) = delete;
    TOperation &operator=(const TOperation &) = delete;

    const QString Name;
    // Does the work and calls Done when it has finished (at once or later, on the GUI thread).
    std::function<void(const QStringList &Arguments, std::function<void()> Done)> Work;

    // Starts the work; false when it still runs from the last start (nothing is started then).
    bool Start(const QStringList &Arguments = {});
    bool IsRunning() const;
    // Starts so far, for the window's status and for tests.
    int Starts() const { return FStarts; }

private:
    std::shared_ptr<bool> FRunning;
    int FStarts = 0;
};

// ---------------------------------------------------------------- clock tick

// The options the clock reads on every tick (from the options dialog and the contest data).
struct TClockOptions {
    int RefreshInterval = 20;           // [Network] RefreshInterval: ticks of 0.5 s; 0 or below never
    bool Autopublish = false;           // [Announceing] Autopublish
    int PublishInterval = 10;           // [Announceing] PublishInterval, minutes
    QDateTime ContestStart;             // local time, from the contest data
    QDateTime ContestEnd;
    bool EnableFTPBackup = false;       // [Backup] EnableFTPBackup
    int FTPBackupUploadInterval = 600;  // [Backup] FTPBackupUploadInterval, seconds
};

class IClockTickHost {
public:
    virtual ~IClockTickHost() = default;
    virtual TClockOptions ClockOptions() const = 0;
    // A contest table is open, the grid is at its end (normal entry) and no stored contact is
    // being edited.
    virtual bool PlainEntry() const = 0;
    // The entry line's date ("dd.MM.yyyy") and time ("hh:mm") fields.
    virtual void ShowDateTime(const QString &Date, const QString &Time) = 0;
    // The periodic table refresh: the grid and the tables re-read, so contacts stored by other
    // stations appear.
    virtual void RefreshTables() = 0;
    // Sent_QSO_number := the contest type's next number.
    virtual void UpdateNextNumber() = 0;
    // The Sent_QSO_number field's text.
    virtual QString NextNumberText() const = 0;
    // The clock window's texts, when that window exists.
    virtual void ShowClock(const QString &Number, const QString &Time) = 0;
    // The contest is read again when its table file was renamed over or deleted (a backup
    // moved into place): the windows then show the file the contest names. False while the
    // open table is not that file (it could not be read again now).
    virtual bool FollowContestFile() { return true; }
};

class TEntryClock : public QObject {
    Q_OBJECT
public:
    using TNow = std::function<QDateTime()>;
    // Now functions default to the program's clock (UTC and local).
    explicit TEntryClock(IClockTickHost *Host, TNow UtcNow = {}, TNow LocalNow = {}, QObject *Parent = nullptr);

    QTimer *ClockTimer = nullptr;  // 500 ms; started by the window
    void Start();
    void Stop();

    // One tick of the clock timer.
    void ClockTimerTimer();

    int RefreshTicks = 0;
    int PublishTicks = 0;
    int FTPUploadTicks = 0;
    // The main window's publish command (results by HTTP and the results page by FTP) and its
    // FTP upload of the worked calls.
    TOperation PublishResults{QStringLiteral("PublishResults")};
    TOperation FTPUpload{QStringLiteral("FTPUpload")};

private:
    IClockTickHost *FHost;
    TNow FUtcNow;
    TNow FLocalNow;
    bool FInTick = false;
};

// ---------------------------------------------------------------- table backup

// Numbered copies of the contest into a backup folder: "<table>_<n>.dat" (a consistent copy of
// the table, made while other stations may be writing) and "<table>_<n>.vhf" (the contest
// file). The number starts at 0, only grows, and skips numbers whose table copy exists.
// The timer's backups copy in a worker thread on a connection of their own, so typing goes on
// meanwhile; only one runs at a time, and the owner's end cancels it and waits for the thread.
class TTableBackup : public QObject {
    Q_OBJECT
public:
    explicit TTableBackup(QObject *Parent = nullptr);
    ~TTableBackup() override;

    QTimer *TimerBackupTable = nullptr;
    // [Backup] EnableBackup and BackupInterval (seconds, at least 30).
    void ApplyOptions(bool Enable, int IntervalSeconds);

    // Where the timer takes the contest table and the backup folder from.
    std::function<TDatabase *()> ContestTable;
    std::function<QString()> BackupDirectory;
    // Writes the contest state into the given contest file (version marks, active band, mode
    // and operator, contest data); after the contest file was copied there. Optional.
    std::function<void(const QString &ContestFile)> SaveContestState;

    int BackupNumber = 0;
    // One backup, here and now; the table copy written, or empty when skipped (the folder is the
    // contest's own, does not exist, or the table file is missing). Throws when a copy fails.
    QString Backup(TDatabase &Contest, const QString &Directory);
    // The timer's duty: starts a backup of the open contest in the worker thread, unless one
    // still runs. Its end comes back as BackupFinished; a failure shows its message then.
    void TimerBackupTableTimer();
    bool IsRunning() const;
    // Stops a running backup and waits for its thread: the unfinished copy is removed, earlier
    // copies stay. Called before the contest closes.
    void Cancel();

signals:
    // On the GUI thread after a timer's backup: the table copy written, or the failure's text.
    void BackupFinished(const QString &TableCopy, const QString &Error);

private:
    struct TPlan {
        QString TableFile, TableCopy, ContestFile, ContestCopy;
    };
    // The copies' names (empty when skipped); picks the number.
    TPlan PlanBackup(TDatabase &Contest, const QString &Directory);
    // The copies themselves: no GUI state, any thread. Throws when a copy fails.
    static void CopyFiles(const TPlan &Plan, const std::atomic<bool> *Cancel);
    void WorkerDone(int Generation, const QString &TableCopy, const QString &ContestCopy, const QString &Error);

    bool FRunning = false;
    int FGeneration = 0;
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FCancel;
};

// ---------------------------------------------------------------- score and band score

// The band-score notice for other stations (message kind 4, "SCR"): band index, distance sum,
// points, contacts, valid contacts, then the best distance's call, locator and distance.
QString BandScorePayload(TCustomLog &Log, const QString &BandText);

// The score label and what follows each change of the log.
class TScoreInfo {
public:
    TScoreInfo();
    ~TScoreInfo();

    // The score label's text.
    std::function<void(const QString &)> ShowScore;
    // Set while the multiplier window exists: it is given the contest table's path.
    std::function<void(const QString &)> SetMultiplierTable;
    // True while the chat window exists.
    std::function<bool()> ChatWindowOpen;
    // Message kind 4 to the other stations; argument: the payload.
    TOperation SendBandScore{QStringLiteral("SendBandScore")};

    // The score label shows the contest object's score line. False, the label unchanged,
    // without a contest object or when the table cannot answer (another station holds its
    // lock).
    bool RefreshScoreInfo(TCustomLog *Log);
    // After every store, claim, unclaim and rescoring (the contest object's OnChange): the
    // score label, then, while the chat window is open, the band score of the entry line's band.
    void OnLogChange(TCustomLog *Log);
    // The refreshes that have shown a score line so far.
    int Refreshes() const { return FRefreshes; }

private:
    int FRefreshes = 0;
};

// ---------------------------------------------------------------- station network

// The element that follows "<TLG>" in a frame: its tag and its text.
struct TNetworkFrame {
    QString Tag;
    QString Value;
};
// An empty tag when the frame does not start its payload with an element.
TNetworkFrame ParseNetworkFrame(const QString &Frame);

class INetworkMessageTarget {
public:
    virtual ~INetworkMessageTarget() = default;
    // The band index of the entry line's band.
    virtual int CurrentBandIndex() const = 0;
    virtual void RefreshScoreInfo() = 0;
    virtual void ShowFrequency(const QString &Payload) = 0;
    // Source 1: from the network.
    virtual void ReceiveClusterData(int Source, const QString &Text) = 0;
    virtual void ExecuteRemoteCommand(int Source, const QString &Command) = 0;
};

// One received frame, told apart by the tag after "<TLG>": SCR of the own band refreshes the
// own score line; FRQ, DXC and DXCCMD go to their windows; anything else is ignored.
void OnNetworkMessage(const QString &Frame, INetworkMessageTarget &Target);
