// A long KVP contest: contacts stored through the entry window's own Enter, the call of each
// typed key by key before it, into a log of 1,000 and of 20,000 contacts, with the multiplier
// window open, the statistics window shown and the chat window open (the station's own band
// score comes back as a datagram and refreshes the score line once more). The goal: the time to
// store a contact and to answer a key does not grow with the log.
//
// Counters per log size: save_p50_us (from Enter until the windows are idle again), key_p99_us
// and key_p50_us (a key typed into Call until the search has shown and the windows painted),
// statistics_show_ms (the statistics window opened on the band once before the stores),
// held_bytes (heap held by the windows after the stores, beyond what the heap held before they
// opened, SQLite's own memory taken off: its page caches hold the table itself) and
// sqlite_held_bytes. The 20,000 run adds save_ratio and key_p99_ratio (each against the 1,000
// run; goal: at most 1.3), edit_ratio (the same for edit_p50_us: an earlier contact of the band
// loaded by its number, given another call and stored with Enter, until the windows are idle
// again; the edit scores again what the old and the new call reach) and bytes_per_contact (the growth of held_bytes per contact between the
// two runs; goal: under 1 KB). Beside them bare_insert_us: one bare durable INSERT into the same
// log in the same run, the machine's baseline for a store.
#include "bench_data.h"
#include "bench_entry.h"
#include "core/custom_log.h"
#include "entry/entry_services.h"
#include "entry/simulator.h"
#include "reports/follow_windows.h"
#include "reports/statistics_form.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <sqlite3.h>

namespace {

constexpr int LibraryCount = 100000;
constexpr int StoredContacts = 200;
constexpr int EditedContacts = 50;
const QString &Band144 = BenchBand144;

// A KVP log of count contacts: 60 % on 144 MHz, the rest on three other bands; 70 % SSB (1
// point), 30 % CW (2 points); exchanges 00 to 99.
void FillKVPLog(TDatabase &db, const QStringList &calls, std::mt19937 &random, int count)
{
    const QString bands[] = {Band144, QStringLiteral("432 MHz"), QStringLiteral("1,3 GHz"), QStringLiteral("50 MHz")};
    TTransaction transaction(db);
    TQuery insert(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                     " Sent_RST, Received_RST, Received_Exchange, QSO_points)"
                                     " VALUES ('2024-05-04', :Time, :Band, :N, :Call, :BaseCall, :Mode, :RST,"
                                     " :RST, :Exchange, :P)")
                              .arg(ContestTableName));
    int numbers[4] = {};
    for (int i = 0; i < count; ++i) {
        const QString call = calls.at(int(random() % unsigned(calls.size())));
        const int band = random() % 10 < 6 ? 0 : int(1 + random() % 3);
        const bool cw = random() % 10 < 3;
        insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2")
                                                     .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                                                     .arg(i % 60, 2, 10, QLatin1Char('0')));
        insert.BindText(QStringLiteral("Band"), bands[band]);
        insert.BindInt(QStringLiteral("N"), ++numbers[band]);
        insert.BindText(QStringLiteral("Call"), call);
        insert.BindText(QStringLiteral("BaseCall"), BaseCall(call));
        insert.BindText(QStringLiteral("Mode"), cw ? QStringLiteral("CW") : QStringLiteral("SSB"));
        insert.BindText(QStringLiteral("RST"), cw ? QStringLiteral("599") : QStringLiteral("59"));
        insert.BindText(QStringLiteral("Exchange"), QStringLiteral("%1").arg(int(random() % 100), 2, 10, QLatin1Char('0')));
        insert.BindInt(QStringLiteral("P"), cw ? 2 : 1);
        insert.Exec();
    }
    transaction.Commit();
}

// The library (made once) and a log of each size.
struct TData {
    QTemporaryDir Dir;
    QStringList Calls;
    std::map<int, QString> Logs;

    TData()
    {
        std::mt19937 random(20240504);
        Calls = MakeBenchLibrary(random, LibraryCount, Dir.path());
    }
    const QString &Log(int count)
    {
        auto found = Logs.find(count);
        if (found != Logs.end())
            return found->second;
        const QString file = Dir.filePath(QStringLiteral("KVP%1.dat").arg(count));
        CreateLogTable(file);
        auto db = OpenLogTable(file);
        std::mt19937 random{unsigned(count)};
        FillKVPLog(*db, Calls, random, count);
        return Logs.emplace(count, file).first->second;
    }
};

TData &Data()
{
    static TData data;
    return data;
}

// Heap in use by the program (SQLite's share included).
qint64 HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

double Percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1))];
}

// The figures of the 1,000-contact run, which the 20,000 run compares itself with.
struct TSmallRun {
    bool Done = false;
    double SaveP50 = 0;
    double EditP50 = 0;
    double KeyP99 = 0;
    double Held = 0;
    int Contacts = 0;
};
TSmallRun &SmallRun()
{
    static TSmallRun run;
    return run;
}

// One bare durable INSERT into a copy of the log: the machine's price of a store.
double BareInsertMicros(const QString &log)
{
    QTemporaryDir dir;
    auto db = OpenLogTable(BenchCopy(log, dir, QStringLiteral("Bare.dat")));
    TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                      " Sent_RST, Received_RST, Received_Exchange, QSO_points)"
                                      " VALUES ('2024-05-05', '10:00', :Band, :N, 'S51ZZZ', 'S51ZZZ', 'SSB', '59',"
                                      " '59', '42', 1)")
                              .arg(ContestTableName));
    std::vector<double> micros;
    for (int i = 0; i < 50; ++i) {
        const auto start = SteadyClock::now();
        insert.BindText(QStringLiteral("Band"), Band144);
        insert.BindInt(QStringLiteral("N"), 100000 + i);
        insert.Exec();
        micros.push_back(Micros(start, SteadyClock::now()));
    }
    return Percentile(micros, 0.5);
}

// Lets the windows finish what the last event asked for: the call search, the datagram that
// comes back, the repaints.
void Settle(T_LogForm *form)
{
    QApplication::processEvents();
    while (form->CallSearchPending())
        QApplication::processEvents();
    QApplication::processEvents();
}

void BM_LongContestStores(benchmark::State &state)
{
    TData &data = Data();
    const int contacts = int(state.range(0));
    const QString &log = data.Log(contacts);
    const double bareInsert = BareInsertMicros(log);
    QTemporaryDir copyDir;
    const QString contest = BenchCopy(log, copyDir, QStringLiteral("Contest.dat"));

    QApplication::processEvents();
    malloc_trim(0);
    const qint64 heapBefore = HeapInUse();
    const qint64 sqliteBefore = sqlite3_memory_used();

    std::vector<double> saves;
    std::vector<double> keys;
    std::vector<double> edits;
    double statisticsMs = 0;
    int stored = 0;
    double held = 0;
    double sqliteHeld = 0;
    {
        TBenchEntryWindow window(contest, data.Dir.path(), ckKVP);
        T_LogForm *form = window.Form;
        form->Log->DatabaseName = copyDir.path();
        form->Log->TableName = QStringLiteral("Contest.dat");
        form->Log->OwnExchange = QStringLiteral("93");

        // The multiplier window, as the main window opens it and follows the score line.
        auto *multipliers = TVestaForm::Create<T_MultiplierWindow>(nullptr, nullptr);
        multipliers->LicenceYear = [] { return QStringLiteral("93"); };
        multipliers->resize(460, 230);
        multipliers->show();
        form->Peers.MultiplierSetTableName = [multipliers](const QString &path) { multipliers->SetTableName(path); };
        // The chat window open: the band score goes out and comes back as the network's frame.
        form->ScoreInfo.ChatWindowOpen = [] { return true; };
        form->ScoreInfo.SendBandScore.Work = [form](const QStringList &arguments, std::function<void()> done) {
            const QString frame = QStringLiteral("<TLG><SCR>") + arguments.value(0) + QStringLiteral("</SCR></TLG>");
            QTimer::singleShot(0, form, [form, frame] { form->OnNetworkMessage(nullptr, frame); });
            done();
        };
        form->RefreshScoreInfo();

        // The statistics window shown on the entry band.
        auto *statistics = new T_Statistika;
        statistics->OwnLocator = QStringLiteral("JN76TA");
        {
            const auto start = SteadyClock::now();
            statistics->ShowStatistics(*window.Db, Band144, form->Log->BandScore(Band144));
            QApplication::processEvents();
            statisticsMs = Micros(start, SteadyClock::now()) / 1000.0;
        }
        form->Group()->window()->activateWindow();
        Settle(form);

        const int rowsBefore = form->Log->BandQSOCount(Band144);
        std::mt19937 random{unsigned(contacts) + 1};
        for (auto _ : state) {
            for (int i = 0; i < StoredContacts; ++i) {
                const QString call = data.Calls.at(int(random() % unsigned(data.Calls.size())));
                form->Mode->setCurrentText(i % 3 == 2 ? QStringLiteral("CW") : QStringLiteral("SSB"));
                form->FocusEntryControl(form->Call);
                form->Call->clear();
                Settle(form);
                for (QChar key : call) {
                    const auto start = SteadyClock::now();
                    SendKey(form->Call, key);
                    Settle(form);
                    keys.push_back(Micros(start, SteadyClock::now()));
                }
                form->FocusEntryControl(form->Received_Exchange);
                form->Received_Exchange->SetText(QStringLiteral("%1").arg(int(random() % 100), 2, 10, QLatin1Char('0')));
                form->FocusEntryControl(form->Call);
                Settle(form);
                const auto start = SteadyClock::now();
                SendKeyTo(form->Call, Qt::Key_Return);
                Settle(form);
                saves.push_back(Micros(start, SteadyClock::now()));
            }
        }
        stored = form->Log->BandQSOCount(Band144) - rowsBefore;

        // Edits of earlier contacts anywhere on the band: another call, stored with Enter in Call.
        const int bandContacts = form->Log->BandQSOCount(Band144);
        for (int i = 0; i < EditedContacts; ++i) {
            const int number = 1 + int(random() % unsigned(bandContacts));
            if (!form->Grid->EditQSOByNumber(number)) {
                state.SkipWithError("a contact could not be loaded for editing");
                break;
            }
            form->FocusEntryControl(form->Call);
            form->Call->setText(data.Calls.at(int(random() % unsigned(data.Calls.size()))));
            Settle(form);
            const auto start = SteadyClock::now();
            SendKeyTo(form->Call, Qt::Key_Return);
            Settle(form);
            edits.push_back(Micros(start, SteadyClock::now()));
            if (form->Log->EntryState != 0) {
                state.SkipWithError("an edit was not stored");
                break;
            }
        }

        Settle(form);
        malloc_trim(0);
        sqliteHeld = double(sqlite3_memory_used() - sqliteBefore);
        held = double(HeapInUse() - heapBefore) - sqliteHeld;
        form->Peers.MultiplierSetTableName = nullptr;
        form->ScoreInfo.ChatWindowOpen = nullptr;
        form->ScoreInfo.SendBandScore.Work = nullptr;
        delete statistics;
        delete multipliers;
    }
    if (stored != int(state.iterations()) * StoredContacts)
        state.SkipWithError("not every contact was stored");

    const double saveP50 = Percentile(saves, 0.5);
    const double keyP99 = Percentile(keys, 0.99);
    const double editP50 = Percentile(edits, 0.5);
    state.counters["contacts"] = contacts;
    state.counters["stored"] = stored;
    state.counters["save_p50_us"] = saveP50;
    state.counters["save_p99_us"] = Percentile(saves, 0.99);
    state.counters["edit_p50_us"] = editP50;
    state.counters["edit_p99_us"] = Percentile(edits, 0.99);
    state.counters["key_p50_us"] = Percentile(keys, 0.5);
    state.counters["key_p99_us"] = keyP99;
    state.counters["statistics_show_ms"] = statisticsMs;
    state.counters["held_bytes"] = held;
    state.counters["sqlite_held_bytes"] = sqliteHeld;
    state.counters["bare_insert_us"] = bareInsert;
    TSmallRun &small = SmallRun();
    if (!small.Done || contacts <= small.Contacts) {
        small = {true, saveP50, editP50, keyP99, held, contacts};
        return;
    }
    state.counters["save_ratio"] = saveP50 / small.SaveP50;
    state.counters["edit_ratio"] = editP50 / small.EditP50;
    state.counters["key_p99_ratio"] = keyP99 / small.KeyP99;
    state.counters["bytes_per_contact"] = (held - small.Held) / double(contacts - small.Contacts);
}
BENCHMARK(BM_LongContestStores)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Keys and stores as above while the table backup runs again and again: a new backup starts
// after every contact once the last one has ended (a real contest backs up every minute or so).
// Counters: key_p99_us and key_p50_us, backups (the backups finished), backup_ms (their mean time
// in the worker), gui_backup_ms (one backup of the same log made on the calling thread: what the
// GUI thread would stand still for), and at 20,000 key_p99_ratio against the 1,000 run (goal:
// at most 1.3).
double &SmallRunKeyP99WithBackups()
{
    static double p99 = 0;
    return p99;
}

void BM_LongContestKeysWithBackups(benchmark::State &state)
{
    TData &data = Data();
    const int contacts = int(state.range(0));
    const QString &log = data.Log(contacts);
    QTemporaryDir copyDir;
    QTemporaryDir backupDir;
    const QString contest = BenchCopy(log, copyDir, QStringLiteral("Contest.dat"));

    std::vector<double> keys;
    std::vector<double> backupMs;
    double guiBackupMs = 0;
    int stored = 0;
    {
        TBenchEntryWindow window(contest, data.Dir.path(), ckKVP);
        T_LogForm *form = window.Form;
        form->Log->OwnExchange = QStringLiteral("93");
        TTableBackup *backup = form->Backup;
        backup->BackupDirectory = [&backupDir] { return backupDir.path(); };
        {
            const auto start = SteadyClock::now();
            backup->Backup(*window.Db, backupDir.path());
            guiBackupMs = Micros(start, SteadyClock::now()) / 1000.0;
        }
        SteadyClock::time_point backupStart;
        QObject::connect(backup, &TTableBackup::BackupFinished, [&](const QString &copy, const QString &error) {
            if (error.isEmpty()) {
                backupMs.push_back(Micros(backupStart, SteadyClock::now()) / 1000.0);
                QFile::remove(copy);
            }
        });
        const auto startBackup = [&] {
            if (backup->IsRunning())
                return;
            backupStart = SteadyClock::now();
            backup->TimerBackupTableTimer();
        };
        form->Group()->window()->activateWindow();
        Settle(form);

        const int rowsBefore = form->Log->BandQSOCount(Band144);
        std::mt19937 random{unsigned(contacts) + 2};
        for (auto _ : state) {
            for (int i = 0; i < StoredContacts; ++i) {
                startBackup();
                const QString call = data.Calls.at(int(random() % unsigned(data.Calls.size())));
                form->FocusEntryControl(form->Call);
                form->Call->clear();
                Settle(form);
                for (QChar key : call) {
                    const auto start = SteadyClock::now();
                    SendKey(form->Call, key);
                    Settle(form);
                    keys.push_back(Micros(start, SteadyClock::now()));
                }
                form->FocusEntryControl(form->Received_Exchange);
                form->Received_Exchange->SetText(QStringLiteral("%1").arg(int(random() % 100), 2, 10, QLatin1Char('0')));
                form->FocusEntryControl(form->Call);
                Settle(form);
                SendKeyTo(form->Call, Qt::Key_Return);
                Settle(form);
            }
        }
        stored = form->Log->BandQSOCount(Band144) - rowsBefore;
        while (backup->IsRunning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (stored != int(state.iterations()) * StoredContacts)
        state.SkipWithError("not every contact was stored");

    const double keyP99 = Percentile(keys, 0.99);
    double meanBackup = 0;
    for (double ms : backupMs)
        meanBackup += ms / double(backupMs.size());
    state.counters["contacts"] = contacts;
    state.counters["key_p50_us"] = Percentile(keys, 0.5);
    state.counters["key_p99_us"] = keyP99;
    state.counters["backups"] = double(backupMs.size());
    state.counters["backup_ms"] = meanBackup;
    state.counters["gui_backup_ms"] = guiBackupMs;
    double &small = SmallRunKeyP99WithBackups();
    if (small == 0 || contacts <= 1000) {
        small = keyP99;
        return;
    }
    state.counters["key_p99_ratio"] = keyP99 / small;
}
BENCHMARK(BM_LongContestKeysWithBackups)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
