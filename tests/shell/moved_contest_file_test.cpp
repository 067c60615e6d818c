// A backup renamed over the open contest table while the program runs: every window (score line,
// band figures, grid, multiplier window, partial-call search) follows the file now at the path,
// as a fresh reader of it shows it, and this station's contacts go into that file.
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "core/partial_search.h"
#include "entry/entry_services.h"
#include "entry/entry_snapshot.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid_model.h"
#include "entry/partial_call_search_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "program_fixture.h"
#include "program_keys.h"
#include "reports/follow_windows.h"
#include "reports/statistics_figures.h"
#include "shell/main_window.h"
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>

namespace {

const QString Licence = QStringLiteral("93");
const QStringList SearchedCalls = {QStringLiteral("S51A"), QStringLiteral("S52A"), QStringLiteral("S53A"),
                                   QStringLiteral("S54A"), QStringLiteral("DL9O"), QStringLiteral("DL8O"),
                                   QStringLiteral("S59HALF1"), QStringLiteral("S55A")};

QString Marked(const TMultiplierSets &Sets)
{
    QStringList marked;
    for (size_t n = 0; n < 100; ++n)
        marked << QStringLiteral("%1%2").arg(Sets.CW[n]).arg(Sets.SSB[n]);
    return marked.join(QString());
}

// A contact stored by the other station, straight into the file at Path.
void OtherStationStores(const QString &Path, const QString &Band, int Number, const QString &Call)
{
    TDatabase db;
    db.Open(Path, false);
    TQuery insert(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                     " Received_Exchange, Received_WWL, QSO_points, QSO_distance, New_WWL)"
                                     " VALUES ('2024-05-04', '14:05', :Band, :N, :Call, :Call, 'CW', '42', '', 1, 0, '')")
                          .arg(ContestTableName));
    insert.BindText(QStringLiteral("Band"), Band);
    insert.BindInt(QStringLiteral("N"), Number);
    insert.BindText(QStringLiteral("Call"), Call);
    insert.Exec();
}

int Stored(const QString &Path, const QString &Call)
{
    TDatabase db;
    db.Open(Path, false);
    TQuery count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Call=:Call").arg(ContestTableName));
    count.BindText(QStringLiteral("Call"), Call);
    return count.Next() ? count.Int(0) : -1;
}

// One text per window: the score line, the band figures, the grid's calls (sorted), the
// multiplier marks and the search's duplicate states, as the program shows them (Log, Grid,
// Multipliers, Search) or as readers made afresh on the file give them.
QStringList Shown(TCustomLog &Log, const std::function<QStringList()> &GridCalls, const QString &Multipliers,
                  TPartialSearchEngine &Search, const QString &ScoreLine)
{
    QStringList figures;
    for (int n = 0; n < LogForm->Band->count(); ++n) {
        const QString band = LogForm->Band->itemText(n);
        const TBandTotals totals = Log.BandTotals(band, TBandFigures::Score);
        figures << QStringLiteral("%1: %2 %3 %4 %5").arg(band).arg(Log.BandQSOCount(band)).arg(totals.ValidCount)
                       .arg(totals.SumQRB).arg(totals.SumPoints);
        for (const TModeExchangeCount &g : Log.BandModeExchangeCounts(band))
            figures << QStringLiteral("%1/%2=%3").arg(g.Mode, g.Exchange).arg(g.Count);
    }
    QStringList grid = GridCalls();
    grid.sort();
    QStringList search;
    for (const QString &call : SearchedCalls) {
        Search.Search(call, LogForm->Band->currentText(), 0, QString());
        search << QStringLiteral("%1:%2:%3").arg(call).arg(Search.IsDupe()).arg(Search.DupeSentQSONumber());
    }
    return {QStringLiteral("score ") + ScoreLine, QStringLiteral("figures ") + figures.join(QLatin1Char(' ')),
            QStringLiteral("grid ") + grid.join(QLatin1Char(' ')), QStringLiteral("multipliers ") + Multipliers,
            QStringLiteral("search ") + search.join(QLatin1Char(' '))};
}

class MovedContestFileTest : public TRunningProgramTest {
protected:
    void SetUp() override
    {
        TRunningProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewContestWith(Dir.filePath(QStringLiteral("Kvp.vhf")),
                                   {.Name = QStringLiteral("KVP"), .Type = ckKVP, .Licence = Licence}));
        ASSERT_EQ(LogForm->Log->ContestKind, ckKVP);
        Table = QDir(LogForm->Log->DatabaseName).filePath(LogForm->Log->TableName);
        Backup = Dir.filePath(QStringLiteral("backup.dat"));
        MainWindow->MenuItemViewMultiplierWindow->trigger();
        ASSERT_TRUE(MainWindow->MultiplierWindow);
        MainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
        ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, 10000));
    }

    void Enter(const QString &Call, const QString &Exchange, const QString &Mode = QStringLiteral("CW"))
    {
        LogForm->Mode->setCurrentText(Mode);
        TypeInto(LogForm->Call, Call);
        TypeInto(LogForm->Received_Exchange, Exchange);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // The backup of the table as it is now, and later renamed over it as "mv" does.
    void TakeBackup()
    {
        TDatabase db;
        db.Open(Table, false);
        db.BackupTo(Backup);
    }
    void RenameBackupOverTable() { ASSERT_EQ(std::rename(QFile::encodeName(Backup).constData(), QFile::encodeName(Table).constData()), 0); }

    QStringList ProgramShows()
    {
        // The entry window's refresh for other stations' writes, as its clock does it.
        LogForm->RefreshTables();
        QCoreApplication::processEvents();
        return Shown(
            *LogForm->Log,
            [] {
                QStringList calls;
                for (int row = 0; row < LogForm->Grid->Model->rowCount(); ++row)
                    calls << LogForm->Grid->Model->Text(row, TLogGridModel::cCall);
                return calls;
            },
            Marked(MainWindow->MultiplierWindow->Sets), PartialCallSearch->Engine(), LogForm->LabelODX->text());
    }

    QStringList FreshShows()
    {
        TDatabase db;
        db.Open(Table, false);
        std::unique_ptr<TCustomLog> log = CreateContestLog(ckKVP, QStringLiteral("Tropolog"), QStringLiteral("1.0"), &db);
        log->OwnExchange = LogForm->Log->OwnExchange;
        TEntrySnapshot line(*LogForm);
        log->AttachControls(&line);
        TPartialSearchEngine search;
        search.SetLogDatabase(&db);
        const QStringList shown = Shown(
            *log,
            [&db] {
                QStringList calls;
                TQuery rows(db, QStringLiteral("SELECT Call FROM %1").arg(ContestTableName));
                while (rows.Next())
                    calls << rows.Text(0);
                return calls;
            },
            Marked(ReadMultiplierSets(db, Licence)), search, log->ScoreLine());
        log->AttachControls(nullptr);
        return shown;
    }

    QString Table;
    QString Backup;
};

}  // namespace

// The rename is found by the clock's tick, or by Enter itself before any tick: either way the
// half-typed contact is given back whole and stored into the new file, and with both stations
// writing afterwards every window shows the new file.
TEST_F(MovedContestFileTest, EveryWindowFollowsABackupRenamedOverTheTable)
{
    const struct {
        const char *Name;
        bool ClockRuns;
    } cases[] = {{"found by the clock's tick", true}, {"found by Enter", false}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TScopedMessageCapture messages;
        const QString band = LogForm->Band->currentText();
        const QString tag = QString::number(++round);
        Enter(QStringLiteral("S51A"), QStringLiteral("1") + tag);
        TakeBackup();
        // Contacts in the old file only: the backup does not know them.
        Enter(QStringLiteral("S52A"), QStringLiteral("2") + tag, QStringLiteral("SSB"));
        Enter(QStringLiteral("S53A"), QStringLiteral("3") + tag);
        // A contact half typed when the file is replaced.
        const QString half = QStringLiteral("S59HALF") + tag;
        TypeInto(LogForm->Call, half);
        TypeInto(LogForm->Received_Exchange, QStringLiteral("7"));
        const QString number = LogForm->Sent_QSO_number->text();
        if (!c.ClockRuns)
            LogForm->EntryClock->Stop();
        RenameBackupOverTable();
        OtherStationStores(Table, band, 900 + round, QStringLiteral("DL9O"));

        if (c.ClockRuns) {
            ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->StatusText().contains(QLatin1String("replaced on disk")); }, 10000));
            EXPECT_EQ(LogForm->Call->text(), half);
            EXPECT_EQ(LogForm->Received_Exchange->text(), QStringLiteral("7"));
            EXPECT_EQ(LogForm->Sent_QSO_number->text(), number);
            EXPECT_EQ(QApplication::focusWidget(), LogForm->Received_Exchange);
            TypeInto(LogForm->Received_Exchange, QStringLiteral("7"));
            QTest::keyClick(LogForm->Received_Exchange, Qt::Key_Return);
        } else {
            LogForm->Received_Exchange->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(LogForm->Received_Exchange, QLatin1Char('7').toLatin1());
            QTest::keyClick(LogForm->Received_Exchange, Qt::Key_Return);
            EXPECT_EQ(LogForm->PastNotices().filter(QStringLiteral("replaced on disk")).size(), round);
        }
        EXPECT_EQ(Stored(Table, half), 1) << LogForm->StatusText().toStdString();
        EXPECT_TRUE(LogForm->Call->text().isEmpty());
        // Both stations write on.
        Enter(QStringLiteral("S54A"), QStringLiteral("4") + tag);
        EXPECT_EQ(Stored(Table, QStringLiteral("S54A")), round);
        OtherStationStores(Table, band, 950 + round, QStringLiteral("DL8O"));
        const QStringList fresh = FreshShows();
        EXPECT_TRUE(fresh[0].contains(QLatin1String("QSO's"))) << fresh[0].toStdString();
        EXPECT_EQ(ProgramShows(), fresh);
        LogForm->EntryClock->Start();
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    }
}

// A contact that waits for the table (another station holds the old file's lock) when the file is
// replaced is stored into the new file, not into the old one nor lost.
TEST_F(MovedContestFileTest, AWaitingContactGoesIntoTheNewFile)
{
    TScopedMessageCapture messages;
    Enter(QStringLiteral("S51A"), QStringLiteral("11"));
    TakeBackup();
    {
        TDatabase holder;
        holder.Open(Table, false);
        holder.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        Enter(QStringLiteral("S55A"), QStringLiteral("55"));
        ASSERT_EQ(LogForm->WaitingContacts(), 1) << LogForm->StatusText().toStdString();
        RenameBackupOverTable();
        holder.Exec(QStringLiteral("ROLLBACK"));
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->WaitingContacts() == 0; }, 15000));
    EXPECT_EQ(Stored(Table, QStringLiteral("S55A")), 1) << LogForm->StatusText().toStdString();
    EXPECT_EQ(ProgramShows(), FreshShows());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
