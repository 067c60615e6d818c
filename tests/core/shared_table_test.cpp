// Several stations on one contest table: two stations that number at the same moment store two
// contacts with one band and number; a command on one of them (delete, edit, claim, unclaim)
// must change that contact alone, and the save tells the operator about the shared number. The
// multi-process tests run this program again as station processes.
#include "contest_fixture.h"
#include "platform/errors.h"
#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

// A second station: its own connection and contest object on the fixture's file.
struct TStation {
    std::unique_ptr<TDatabase> Db;
    TFakeEntryView View;
    std::unique_ptr<TCustomLog> Log;

    explicit TStation(const QString &file, const QString &operatorCall)
    {
        using C = TEntryControl;
        Db = OpenLogTable(file);
        Log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->OwnWWL = QStringLiteral("JN76TA");
        Log->AttachControls(&View);
        View.Set(C::Date, QStringLiteral("04.05.2024"));
        View.Set(C::Time, QStringLiteral("14:05"));
        View.Set(C::Band, QStringLiteral("144 MHz"));
        View.Set(C::Mode, QStringLiteral("SSB"));
        View.Set(C::Operator, operatorCall);
        Log->ClearEntry();
    }

    // Saves the line as it stands with the number it was given when it was cleared.
    qint64 Save(const QString &call, const QString &wwl = QStringLiteral("JN86AA"))
    {
        using C = TEntryControl;
        View.Set(C::Call, call);
        View.Set(C::Received_WWL, wwl);
        View.Set(C::Received_QSO_number, QStringLiteral("5"));
        EXPECT_TRUE(Log->SaveEntry());
        return Db->LastInsertRowId();
    }
};

// Every row of a table whose call starts with the prefix, all columns and the row id, in row id
// order: to compare one station's contacts before and after another station's command.
QStringList RowsOf(TDatabase &db, const QString &prefix)
{
    QStringList rows;
    TQuery query(db, QStringLiteral("SELECT rowid, * FROM %1 WHERE Call LIKE :Prefix ORDER BY rowid").arg(ContestTableName));
    query.BindText(QStringLiteral("Prefix"), prefix + QLatin1Char('%'));
    const int columns = ContestTableColumns().size() + 1;
    while (query.Next())
        rows << RowText(query, columns);
    return rows;
}

class SharedTable : public ContestFixture {};

}

// Both stations clear their line before either stores: both take number 1 (and 2).
TEST_F(SharedTable, ACommandOnATwinNumberChangesThatContactAlone)
{
    struct TCase {
        const char *name;
        std::function<void(TCustomLog &, const TQSOKey &)> command;
        bool changesOwnRow;
    };
    const TCase cases[] = {
        {"delete", [](TCustomLog &log, const TQSOKey &key) { EXPECT_TRUE(log.DeleteQSO(key)); }, true},
        {"unclaim", [](TCustomLog &log, const TQSOKey &key) { log.UnclaimQSO(key); }, true},
        {"unclaim and claim",
         [](TCustomLog &log, const TQSOKey &key) {
             log.UnclaimQSO(key);
             log.ClaimQSO(key);
         },
         false},
        {"edit",
         [](TCustomLog &log, const TQSOKey &key) {
             ASSERT_TRUE(log.LoadQSOForEdit(key));
             EXPECT_EQ(log.View()->ControlText(TEntryControl::Call), key.Call);
             log.View()->SetControlText(TEntryControl::Remarks, QStringLiteral("edited"));
             log.View()->SetControlText(TEntryControl::Received_WWL, QStringLiteral("JO60AA"));
             EXPECT_TRUE(log.SaveEntry());
         },
         true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DELETE FROM %1"));
        TStation a(FileName, QStringLiteral("S51A"));
        TStation b(FileName, QStringLiteral("S52B"));
        const qint64 b1 = b.Save(QStringLiteral("S52BB"));  // B stores its 1 first
        const qint64 a1 = a.Save(QStringLiteral("S51AA"));  // A's line still says 1
        ASSERT_EQ(a.Log->SaveNotice, QStringLiteral("Number 1 on 144 MHz is also used by S52BB"));
        EXPECT_TRUE(b.Log->SaveNotice.isEmpty());
        a.Save(QStringLiteral("S51AC"));
        const std::optional<TQSOKey> key = ReadQSOKey(*a.Db, a1);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->Number, 1);
        ASSERT_NE(a1, b1);

        const QStringList before = RowsOf(*Db, QStringLiteral("S52"));
        const QStringList ownBefore = RowsOf(*Db, QStringLiteral("S51AA"));
        ASSERT_EQ(before.size(), 1);
        c.command(*a.Log, *key);
        EXPECT_EQ(RowsOf(*Db, QStringLiteral("S52")), before);
        if (c.changesOwnRow) {
            EXPECT_NE(RowsOf(*Db, QStringLiteral("S51AA")), ownBefore) << "the command changed nothing";
        }
    }
}

// The first in the grid's order: by date, time and call.
TEST_F(SharedTable, TheBandAndNumberCommandsActOnTheFirstTwinOnly)
{
    TStation a(FileName, QStringLiteral("S51A"));
    TStation b(FileName, QStringLiteral("S52B"));
    b.Save(QStringLiteral("S52BB"));
    a.Save(QStringLiteral("S51AA"));
    const QStringList second = RowsOf(*Db, QStringLiteral("S52"));
    EXPECT_TRUE(b.Log->DeleteQSO(QStringLiteral("144 MHz"), 1));
    EXPECT_TRUE(RowsOf(*Db, QStringLiteral("S51")).isEmpty());
    EXPECT_EQ(RowsOf(*Db, QStringLiteral("S52")), second);
    EXPECT_FALSE(b.Log->DeleteQSO(QStringLiteral("144 MHz"), 7));
}

TEST_F(SharedTable, AKeyWhoseRowIsGoneOrGivenToAnotherContactChangesNothing)
{
    TStation a(FileName, QStringLiteral("S51A"));
    const qint64 first = a.Save(QStringLiteral("S51AA"));
    const std::optional<TQSOKey> key = ReadQSOKey(*a.Db, first);
    ASSERT_TRUE(key);
    EXPECT_TRUE(a.Log->DeleteQSO(*key));
    // The freed row id goes to the next contact: the old key must not reach it.
    const qint64 next = a.Save(QStringLiteral("S51AB"));
    ASSERT_EQ(next, first);
    const QStringList rows = RowsOf(*Db, QStringLiteral("S51"));
    EXPECT_FALSE(a.Log->DeleteQSO(*key));
    a.Log->UnclaimQSO(*key);
    EXPECT_FALSE(a.Log->LoadQSOForEdit(*key));
    EXPECT_EQ(RowsOf(*Db, QStringLiteral("S51")), rows);
}

// ---------------------------------------------------------------- station processes

namespace {

const char StationVariable[] = "TROPOLOG_STATION_CHILD";

// Reads one line of the parent's commands; empty at the end of input.
std::string ReadCommand()
{
    char line[64];
    if (!fgets(line, sizeof line, stdin))
        return {};
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void Tell(const QString &Line)
{
    const QByteArray bytes = (Line + QLatin1Char('\n')).toLatin1();
    if (write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size())
        _exit(3);
}

// A station process: "<file>|<station letter>". For each "SAVE" it clears its line (taking the
// band's next number), says READY, waits for "GO" and stores; "COMMANDS" deletes its last
// contact, edits its first and unclaims and claims its second; "SAVELOOP" stores until killed.
// Each stored contact is told as "SAVED <row id> <call>".
void RunStation(const QString &Setup)
{
    using C = TEntryControl;
    const QString file = Setup.section(QLatin1Char('|'), 0, 0);
    const QString letter = Setup.section(QLatin1Char('|'), 1, 1);
    TStation station(file, QStringLiteral("S5%1OP").arg(letter));
    std::vector<qint64> own;
    int count = 0;
    auto save = [&] {
        const QString call = QStringLiteral("S5%1%2").arg(letter).arg(count + 1);
        own.push_back(station.Save(call, count % 2 ? QStringLiteral("JN75XX") : QStringLiteral("JN86AA")));
        ++count;
        Tell(QStringLiteral("SAVED %1 %2").arg(own.back()).arg(call));
    };
    for (std::string command = ReadCommand(); !command.empty(); command = ReadCommand()) {
        if (command == "SAVE") {
            station.Log->ClearEntry();
            station.View.Set(C::Time, QStringLiteral("14:05"));
            Tell(QStringLiteral("READY"));
            if (ReadCommand() != "GO")
                return;
            save();
        } else if (command == "COMMANDS") {
            TDatabase &db = *station.Db;
            station.Log->DeleteQSO(*ReadQSOKey(db, own.back()));
            if (!station.Log->LoadQSOForEdit(*ReadQSOKey(db, own[0])))
                _exit(4);
            station.View.Set(C::Remarks, QStringLiteral("edited"));
            station.Log->SaveEntry();
            station.Log->UnclaimQSO(*ReadQSOKey(db, own[1]));
            station.Log->ClaimQSO(*ReadQSOKey(db, own[1]));
            Tell(QStringLiteral("DONE"));
        } else if (command == "SAVELOOP") {
            for (;;) {
                // A save that finds the table busy past the timeout is not stored and not
                // told; the station tries again, as an operator would press Enter again.
                try {
                    station.Log->ClearEntry();
                    save();
                } catch (const EDatabaseError &error) {
                    if (!error.IsBusy())
                        throw;
                }
                usleep(1000);
            }
        }
    }
}

class TStationProcess {
public:
    TStationProcess(const QString &File, const QString &Letter)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(StationVariable), File + QLatin1Char('|') + Letter);
        Process.setProcessEnvironment(environment);
        Process.setStandardErrorFile(QProcess::nullDevice());
        Process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StationChild.Run")});
    }
    ~TStationProcess()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(10000);
        }
    }
    void Send(const char *Command)
    {
        Process.write(QByteArray(Command) + '\n');
        Process.waitForBytesWritten(10000);
    }
    // The next line the station tells (the test program's own lines skipped); empty when it
    // tells nothing within 30 s.
    QString Line()
    {
        for (;;) {
            while (!Process.canReadLine())
                if (!Process.waitForReadyRead(30000))
                    return QString();
            const QString line = QString::fromLatin1(Process.readLine()).trimmed();
            if (line == QLatin1String("READY") || line == QLatin1String("DONE") || line.startsWith(QLatin1String("SAVED ")))
                return line;
        }
    }
    // Every whole line told so far.
    QStringList Lines()
    {
        QStringList lines;
        while (Process.canReadLine())
            lines << QString::fromLatin1(Process.readLine()).trimmed();
        return lines;
    }
    QProcess Process;
};

QSet<QString> SavedCalls(const QStringList &Lines)
{
    QSet<QString> calls;
    for (const QString &line : Lines)
        if (line.startsWith(QLatin1String("SAVED ")))
            calls.insert(line.section(QLatin1Char(' '), 2, 2));
    return calls;
}

}

TEST(StationChild, Run)
{
    const QString setup = qEnvironmentVariable(StationVariable);
    if (setup.isEmpty())
        GTEST_SKIP() << "runs only as a station process of the SharedTableStations tests";
    RunStation(setup);
}

// Three stations on 144 MHz clear their lines together and store together, so they share
// numbers; then station A deletes its last contact, edits one and claims one.
TEST(SharedTableStations, OneStationsCommandsLeaveTheOthersRowsByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Shared.dat"));
    CreateLogTable(file);
    TStationProcess a(file, QStringLiteral("A")), b(file, QStringLiteral("B")), c(file, QStringLiteral("C"));
    TStationProcess *stations[] = {&a, &b, &c};
    for (int round = 0; round < 4; ++round) {
        for (TStationProcess *station : stations)
            station->Send("SAVE");
        for (TStationProcess *station : stations)
            ASSERT_EQ(station->Line(), QStringLiteral("READY")) << "round " << round;
        for (TStationProcess *station : stations)
            station->Send("GO");
        for (TStationProcess *station : stations)
            ASSERT_TRUE(station->Line().startsWith(QLatin1String("SAVED "))) << "round " << round;
    }
    auto db = OpenLogTable(file);
    {
        TQuery twins(*db, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 GROUP BY Band, Sent_QSO_number"
                                         " HAVING COUNT(*)>1)")
                              .arg(ContestTableName));
        ASSERT_TRUE(twins.Next());
        ASSERT_GT(twins.Int(0), 0) << "the stations never shared a number";
    }
    const QStringList others = RowsOf(*db, QStringLiteral("S5B")) + RowsOf(*db, QStringLiteral("S5C"));
    const QStringList ownBefore = RowsOf(*db, QStringLiteral("S5A"));
    ASSERT_EQ(others.size(), 8);
    ASSERT_EQ(ownBefore.size(), 4);

    a.Send("COMMANDS");
    ASSERT_EQ(a.Line(), QStringLiteral("DONE"));
    EXPECT_EQ(RowsOf(*db, QStringLiteral("S5B")) + RowsOf(*db, QStringLiteral("S5C")), others);
    const QStringList ownAfter = RowsOf(*db, QStringLiteral("S5A"));
    ASSERT_EQ(ownAfter.size(), 3);
    EXPECT_TRUE(ownAfter[0].contains(QLatin1String("|edited|")));
    EXPECT_FALSE(RowsOf(*db, QStringLiteral("S5A4")).size());
}

// Station A is killed at random moments while station B keeps saving: afterwards the table is
// whole and holds every contact either station had stored.
TEST(SharedTableStations, AKilledWriterLosesNoStoredContactOfEitherStation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Crash.dat"));
    CreateLogTable(file);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    TStationProcess b(file, QStringLiteral("B"));
    b.Send("SAVELOOP");
    QSet<QString> confirmed;
    for (int round = 0; round < 3; ++round) {
        TStationProcess a(file, QStringLiteral("A%1").arg(round));
        a.Send("SAVELOOP");
        const int killAfter = std::uniform_int_distribution<int>(1, 15)(random);
        QStringList told;
        while (SavedCalls(told).size() < killAfter) {
            const QString line = a.Line();
            ASSERT_FALSE(line.isEmpty()) << "station A stopped";
            told << line;
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        a.Process.kill();
        ASSERT_TRUE(a.Process.waitForFinished(10000));
        told << a.Lines();
        confirmed += SavedCalls(told);
    }
    b.Process.kill();
    ASSERT_TRUE(b.Process.waitForFinished(10000));
    const QSet<QString> fromB = SavedCalls(b.Lines());
    EXPECT_GT(fromB.size(), 0);
    confirmed += fromB;

    auto db = OpenLogTable(file);
    QString problems;
    ASSERT_TRUE(db->IntegrityCheck(&problems)) << problems.toStdString();
    QSet<QString> stored;
    TQuery rows(*db, QStringLiteral("SELECT Call FROM %1").arg(ContestTableName));
    while (rows.Next())
        stored.insert(rows.Text(0));
    for (const QString &call : std::as_const(confirmed))
        EXPECT_TRUE(stored.contains(call)) << call.toStdString() << " is lost";
}
