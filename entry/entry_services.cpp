/*
 * Runs the background work of the entry window: named operations started with arguments, a
 * half-second clock, numbered copies of the contest table, score updates and station network
 * messages. TOperation keeps a running flag that its Work clears through a done callback, and the
 * clock and score code start operations only while that flag is clear. TEntryClock keeps tick
 * counters, turns option intervals into counts of half-second ticks and gets every value and duty
 * from its host on each tick. TTableBackup plans a copy on the GUI thread and copies on a worker
 * thread, then takes the result back on the GUI thread through a numbered, queued call.
 */
#include "entry/entry_services.h"
#include "platform/text_file.h"
#include "core/bands.h"
#include "core/common.h"
#include "core/custom_log.h"
#include "frame/handler_guard.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/date_text.h"
#include "platform/program_folder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

// ---------------------------------------------------------------- TOperation

TOperation::TOperation(const QString &Name) : Name(Name), FRunning(std::make_shared<bool>(false)) {}

TOperation::~TOperation() = default;

bool TOperation::IsRunning() const
{
    // The flag sits behind a shared pointer so that the done callback can hold only a weak
    // reference to it.
    return *FRunning;
}

bool TOperation::Start(const QStringList &Arguments)
{
    // A second Start while Work is still running is refused and is not counted.
    if (*FRunning)
        return false;
    ++FStarts;
    // Without Work the call counts as a start, but the flag is never set, so IsRunning stays
    // false.
    if (!Work)
        return true;
    *FRunning = true;
    // Done may come after this object is gone (a transfer that outlives the window).
    std::weak_ptr<bool> running = FRunning;
    try {
        // Work may call done later; until then the flag stays true. If the operation is gone by
        // then, lock fails and the callback does nothing.
        Work(Arguments, [running] {
            if (const auto flag = running.lock())
                *flag = false;
        });
    } catch (...) {
        *FRunning = false;
        // The flag is cleared before the exception goes on, so a failed start does not block every
        // later Start.
        throw;
    }
    return true;
}

// ---------------------------------------------------------------- TEntryClock

TEntryClock::TEntryClock(IClockTickHost *Host, TNow UtcNow, TNow LocalNow, QObject *Parent)
    : QObject(Parent), FHost(Host), FUtcNow(UtcNow ? std::move(UtcNow) : TNow(&Clock::UtcNow)),
      FLocalNow(LocalNow ? std::move(LocalNow) : TNow(&Clock::LocalNow))
{
    ClockTimer = new QTimer(this);
    // Each interval below is a count of these 500 ms ticks: 120 ticks make a minute and 2 ticks
    // make a second.
    ClockTimer->setInterval(500);
    connect(ClockTimer, &QTimer::timeout, this, &TEntryClock::ClockTimerTimer);
}

void TEntryClock::Start()
{
    ClockTimer->start();
}

void TEntryClock::Stop()
{
    ClockTimer->stop();
}

void TEntryClock::ClockTimerTimer()
{
    // A message box shown by a duty runs its own event loop, in which the timer fires again.
    if (FInTick)
        return;
    FInTick = true;
    // Clears the reentry flag on every way out of the tick, an exception included.
    struct TTickEnd {
        bool &InTick;
        ~TTickEnd() { InTick = false; }
    } tickEnd{FInTick};
    // The time is read once, so the date, the time and the clock all show the same moment.
    const QDateTime utc = FUtcNow().toUTC();
    Quietly([&] { FHost->FollowContestFile(); });
    TClockOptions options;
    bool plain = false;
    Quietly([&] {
        options = FHost->ClockOptions();
        plain = FHost->PlainEntry();
    });

    // The entry line's duties fail quietly: the table may be locked by another station for a
    // moment, and the next tick tries again.
    if (plain) {
        Quietly([&] { FHost->ShowDateTime(DateToDMY(utc.date()), TimeToHM(utc.time())); });
        // At or past the interval, so a shorter interval set meanwhile still refreshes.
        if (options.RefreshInterval > 0 && RefreshTicks >= options.RefreshInterval) {
            Quietly([&] { FHost->RefreshTables(); });
            RefreshTicks = 0;
        }
        Quietly([&] { FHost->UpdateNextNumber(); });
        // The counter goes up after the check. With RefreshInterval 4, a refresh resets it to 0
        // and the next refresh comes when it reaches 4, four ticks or two seconds later.
        ++RefreshTicks;
    }
    Quietly([&] { FHost->ShowClock(QStringLiteral("#") + FHost->NextNumberText(), utc.time().toString(QStringLiteral("HH:mm:ss"))); });

    if (options.Autopublish) {
        const QDateTime local = FLocalNow();
        // The window runs from ContestStart to one day after ContestEnd, and outside it
        // PublishTicks does not go up. An invalid start or end turns publishing off.
        const bool inContest = options.ContestStart.isValid() && options.ContestEnd.isValid()
                               && local >= options.ContestStart && local <= options.ContestEnd.addDays(1);
        if (inContest) {
            // A publication still running delays the next one to the first tick after it ends.
            if (PublishTicks >= options.PublishInterval * 120 && !PublishResults.IsRunning()) {
                PublishTicks = 0;
                Unasked([this] { PublishResults.Start(); });
            }
            ++PublishTicks;
        }
    }
    if (options.EnableFTPBackup) {
        // FTPBackupUploadInterval is in seconds: 30 gives 60 ticks.
        if (FTPUploadTicks >= options.FTPBackupUploadInterval * 2 && !FTPUpload.IsRunning()) {
            FTPUploadTicks = 0;
            Unasked([this] { FTPUpload.Start(); });
        }
        ++FTPUploadTicks;
    }
}

// ---------------------------------------------------------------- TTableBackup

TTableBackup::TTableBackup(QObject *Parent) : QObject(Parent)
{
    TimerBackupTable = new QTimer(this);
    TimerBackupTable->setInterval(60000);
    connect(TimerBackupTable, &QTimer::timeout, this, &TTableBackup::TimerBackupTableTimer);
}

void TTableBackup::ApplyOptions(bool Enable, int IntervalSeconds)
{
    // Intervals under 30 seconds become 30, so 10 gives 30000 ms.
    TimerBackupTable->setInterval(std::max(IntervalSeconds, 30) * 1000);
    if (Enable)
        TimerBackupTable->start();
    else
        TimerBackupTable->stop();
}

TTableBackup::~TTableBackup()
{
    // Stops and joins the worker before the members it uses are destroyed.
    Cancel();
}

TTableBackup::TPlan TTableBackup::PlanBackup(TDatabase &Contest, const QString &Directory)
{
    // An empty plan means no backup: no folder, a folder that is not a directory, a missing table
    // or the contest's own folder.
    const QString folder = NormalizeStoredPath(Directory).trimmed();
    const QFileInfo table(Contest.Path());
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !table.exists())
        return {};
    // The same folder by any name (a trailing separator, "..", a link) is the contest's own.
    if (QFileInfo(folder).canonicalFilePath() == table.absoluteDir().canonicalPath())
        return {};

    const QDir backups(folder);
    const QString base = table.completeBaseName();
    const auto name = [&](int number, const char *extension) {
        return backups.filePath(QStringLiteral("%1_%2.%3").arg(base).arg(number).arg(QLatin1String(extension)));
    };
    // The search starts from the last number used and moves past every existing .dat. With base
    // "contest" and number 3 already taken, the copy is contest_4.dat. The .vhf copy takes the
    // same number.
    int number = BackupNumber;
    while (QFileInfo::exists(name(number, "dat")))
        ++number;
    BackupNumber = number;
    // The contest file is the .vhf with the table's base name in the table's folder.
    return {Contest.Path(), name(number, "dat"), table.absoluteDir().filePath(base + QStringLiteral(".vhf")),
            name(number, "vhf")};
}

void TTableBackup::CopyFiles(const TPlan &Plan, const std::atomic<bool> *Cancel)
{
    try {
        TDatabase::BackupFile(Plan.TableFile, Plan.TableCopy, Cancel);
    } catch (const EDatabaseError &error) {
        // The table itself is fine: the copy failed. Say which one and why, without the statement.
        throw std::runtime_error(QStringLiteral("The backup %1 could not be written: %2")
                                     .arg(QDir::toNativeSeparators(Plan.TableCopy),
                                          error.Message().section(QStringLiteral("\nin: "), 0, 0))
                                     .toStdString());
    }
    // A missing contest file is skipped, and the copy of an existing one is written as a whole or
    // not at all.
    if (QFileInfo::exists(Plan.ContestFile)) {
        QFile source(Plan.ContestFile);
        QByteArray bytes;
        const bool opened = OpenRegularFile(source, nullptr);
        if (opened)
            bytes = source.readAll();
        if (!opened || source.error() != QFileDevice::NoError || !WriteFileAtomically(Plan.ContestCopy, bytes, nullptr))
            throw std::runtime_error(
                QStringLiteral("Cannot copy %1 to %2").arg(Plan.ContestFile, Plan.ContestCopy).toStdString());
    }
}

QString TTableBackup::Backup(TDatabase &Contest, const QString &Directory)
{
    // A synchronous backup. It returns an empty string when nothing is planned; an exception from
    // CopyFiles reaches the caller and skips SaveContestState.
    const TPlan plan = PlanBackup(Contest, Directory);
    if (plan.TableCopy.isEmpty())
        return QString();
    CopyFiles(plan, nullptr);
    if (SaveContestState)
        SaveContestState(plan.ContestCopy);
    return plan.TableCopy;
}

bool TTableBackup::IsRunning() const
{
    return FRunning;
}

void TTableBackup::TimerBackupTableTimer()
{
    // A tick while a backup runs is dropped, not queued.
    if (FRunning || !ContestTable || !BackupDirectory)
        return;
    TPlan plan;
    // Only planning happens on the GUI thread; the worker gets a copy of the plan and touches no
    // table object.
    if (!Unasked([&] {
            if (TDatabase *contest = ContestTable())
                plan = PlanBackup(*contest, BackupDirectory());
        })
        || plan.TableCopy.isEmpty())
        return;
    FRunning = true;
    // The number tells this run's result apart from one queued by an earlier, cancelled run.
    const int generation = ++FGeneration;
    FCancel = std::make_shared<std::atomic<bool>>(false);
    // The worker reaches this object only by the queued call at its end, which the owner's end
    // never misses: Cancel joins the thread before this object goes.
    FWorker = std::thread([this, plan, generation, cancel = FCancel] {
        QString error;
        try {
            CopyFiles(plan, cancel.get());
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error!!");
        }
        // A cancelled worker posts nothing.
        if (!cancel->load())
            QMetaObject::invokeMethod(
                this, [this, plan, error, generation] { WorkerDone(generation, plan.TableCopy, plan.ContestCopy, error); },
                Qt::QueuedConnection);
    });
}

void TTableBackup::WorkerDone(int Generation, const QString &TableCopy, const QString &ContestCopy, const QString &Error)
{
    // The end of a backup that was cancelled after it had finished its copies.
    if (Generation != FGeneration || !FRunning)
        return;
    // The join waits only for the worker's return, because the worker posts this call as its last
    // step.
    if (FWorker.joinable())
        FWorker.join();  // it has nothing left to do but return
    FRunning = false;
    if (Error.isEmpty()) {
        if (SaveContestState)
            Unasked([&] { SaveContestState(ContestCopy); });
    } else {
        ShowNotice(Error, mtError);
    }
    // On success the signal carries the table copy's path and an empty error; on failure it
    // carries an empty path and the message.
    emit BackupFinished(Error.isEmpty() ? TableCopy : QString(), Error);
}

void TTableBackup::Cancel()
{
    // The flag is set before the join so that a running copy may stop early; the call blocks until
    // the thread has ended.
    if (FCancel)
        FCancel->store(true);
    if (FWorker.joinable())
        FWorker.join();
    // A result already queued is dropped: this backup has ended.
    FRunning = false;
}

// ---------------------------------------------------------------- score

QString BandScorePayload(TCustomLog &Log, const QString &BandText)
{
    const TODX odx = Log.BandODX(BandText);
    // The band's totals and its ODX as XML tags, in a fixed order.
    return XMLTagInt(BandIndexOf(BandText), QStringLiteral("band"))
           + XMLTagInt(int(Log.BandSumQRB(BandText)), QStringLiteral("qsosumqrb"))
           + XMLTagInt(int(Log.BandSumPoints(BandText)), QStringLiteral("qsopoints"))
           + XMLTagInt(Log.BandQSOCount(BandText), QStringLiteral("qsos"))
           + XMLTagInt(Log.BandValidCount(BandText), QStringLiteral("validqsos"))
           + XMLTag(odx.Call, QStringLiteral("odxcall")) + XMLTag(odx.WWL, QStringLiteral("odxwwl"))
           + XMLTagInt(odx.QRB, QStringLiteral("odxqrb"));
}

TScoreInfo::TScoreInfo() = default;

TScoreInfo::~TScoreInfo() = default;

bool TScoreInfo::RefreshScoreInfo(TCustomLog *Log)
{
    // A null log or a failed score line returns false and calls no callback, and FRefreshes counts
    // only the refreshes that succeed.
    if (!Log)
        return false;
    QString line;
    if (!Quietly([&] { line = Log->ScoreLine(); }))
        return false;
    ++FRefreshes;
    if (ShowScore)
        ShowScore(line);
    // The multiplier table path is TableName inside the DatabaseName folder.
    if (SetMultiplierTable)
        SetMultiplierTable(QDir(Log->DatabaseName).filePath(Log->TableName));
    return true;
}

void TScoreInfo::OnLogChange(TCustomLog *Log)
{
    RefreshScoreInfo(Log);
    // The band score is sent only when the log has a view and the chat window is open. The band
    // comes from the entry line's band control.
    if (!Log || !Log->View() || !ChatWindowOpen || !ChatWindowOpen())
        return;
    QString payload;
    const QString band = Log->View()->ControlText(TEntryControl::Band);
    if (Quietly([&] { payload = BandScorePayload(*Log, band); }))
        Unasked([&] { SendBandScore.Start({payload}); });
}

// ---------------------------------------------------------------- station network

TNetworkFrame ParseNetworkFrame(const QString &Frame)
{
    // "<TLG><" tag ">" text "</" tag "></TLG>"
    const QString payload = XMLTagValue(Frame, QStringLiteral("TLG"));
    if (!payload.startsWith(QLatin1Char('<')))
        return {};
    const int close = payload.indexOf(QLatin1Char('>'));
    // A close index under 2 rejects "<>", which has no tag.
    if (close < 2)
        return {};
    const QString tag = payload.mid(1, close - 1);
    // A tag holding '<' or '/' is a broken or closing tag, so nothing is returned.
    if (tag.contains(QLatin1Char('<')) || tag.contains(QLatin1Char('/')))
        return {};
    QString value = payload.mid(close + 1);
    const QString end = QStringLiteral("</") + tag + QLatin1Char('>');
    // The closing tag is optional. "<FRQ>x</FRQ>" gives tag "FRQ" and value "x", and "<FRQ>x"
    // gives the same.
    if (value.endsWith(end))
        value.chop(end.size());
    return {tag, value};
}

void OnNetworkMessage(const QString &Frame, INetworkMessageTarget &Target)
{
    Unasked([&] {
        const TNetworkFrame frame = ParseNetworkFrame(Frame);
        // Unknown tags are ignored. SCR refreshes the score only when its band index is positive
        // and equals the current band.
        if (frame.Tag == QLatin1String("SCR")) {
            const int band = XMLTagIntValue(frame.Value, QStringLiteral("band"));
            if (band > 0 && band == Target.CurrentBandIndex())
                Target.RefreshScoreInfo();
        } else if (frame.Tag == QLatin1String("FRQ")) {
            Target.ShowFrequency(frame.Value);
        } else if (frame.Tag == QLatin1String("DXC")) {
            Target.ReceiveClusterData(1, frame.Value);
        } else if (frame.Tag == QLatin1String("DXCCMD")) {
            Target.ExecuteRemoteCommand(1, frame.Value);
        }
    });
}
