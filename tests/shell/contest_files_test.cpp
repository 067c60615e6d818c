// Contest files without windows: the check before opening, the contest state, the files of a new
// contest, the Save As copy, the table repair and the recent-file list.
#include "core/contest_table.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "shell/contest_files.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test works inside its own temporary folder, which QTemporaryDir removes with the fixture.
// File builds a path in that folder, and the helpers make a contest table, count its rows, and
// write the INI marks that CheckContestFile reads.
class ContestFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString File(const QString &name) const { return Dir.filePath(name); }

    // A contest table with Count contacts on 144 MHz, numbered 1..Count.
    void MakeTable(const QString &file, int count)
    {
        // The table is created before it is opened, and all inserts share one transaction that is
        // committed once at the end.
        CreateLogTable(file);
        auto db = OpenLogTable(file);
        TTransaction transaction(*db);
        TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points, Remarks) "
                                          "VALUES ('2024-05-04', '14:00', '144 MHz', :N, :Call, 100, :Remarks)")
                               .arg(ContestTableName));
        for (int n = 1; n <= count; ++n) {
            insert.BindInt(QStringLiteral("N"), n);
            insert.BindText(QStringLiteral("Call"), QStringLiteral("S5%1AA").arg(n));
            // 40-character remarks make each row larger, so 400 rows spread over many pages; the
            // damage test can then ruin some rows and spare others.
            insert.BindText(QStringLiteral("Remarks"), QString(40, QLatin1Char('r')));
            insert.Exec();
        }
        transaction.Commit();
    }
    int Rows(const QString &file)
    {
        auto db = OpenLogTable(file);
        TQuery q(*db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        q.Next();
        return q.Int(0);
    }
    // A null Version or TableVersion leaves that key out, so the check can be tried with a mark
    // missing; General/TName is always written.
    void WriteMarks(const QString &file, const QString &version, const QString &tableVersion)
    {
        TIniFile ini(file);
        if (!version.isNull())
            ini.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), version);
        if (!tableVersion.isNull())
            ini.WriteString(QStringLiteral("Program"), QStringLiteral("TableVersion"), tableVersion);
        ini.WriteString(QStringLiteral("General"), QStringLiteral("TName"), QStringLiteral("x"));
    }

    QTemporaryDir Dir;
};

}

TEST_F(ContestFilesTest, TheCheckBeforeOpeningNeedsTheTableAndBothMarks)
{
    struct TCase {
        const char *Name;
        bool Table;
        QString Version;
        QString TableVersion;
        TContestFileCheck Expected;
        QString Message;
    };
    const QString error = QStringLiteral("Error opening file!");
    const QString upgrade = QStringLiteral("Sorry wrong contest file version. Please upgrade!");
    // Only "sound" passes. Version is compared with case, so "tropolog v1.0" fails. A wrong or
    // missing Version gives WrongVersion with the generic error, and a wrong or missing
    // TableVersion gives WrongTableVersion with the upgrade text.
    const std::vector<TCase> cases = {
        {"sound", true, QStringLiteral("Tropolog V1.0"), QStringLiteral("2.0"), TContestFileCheck::Ok, QString()},
        {"no table", false, QStringLiteral("Tropolog V1.0"), QStringLiteral("2.0"), TContestFileCheck::NoTable, error},
        {"other program", true, QStringLiteral("Tropolog V0.9"), QStringLiteral("2.0"), TContestFileCheck::WrongVersion, error},
        {"marks compared with case", true, QStringLiteral("tropolog v1.0"), QStringLiteral("2.0"), TContestFileCheck::WrongVersion, error},
        {"no version", true, QString(), QStringLiteral("2.0"), TContestFileCheck::WrongVersion, error},
        {"old table", true, QStringLiteral("Tropolog V1.0"), QStringLiteral("1.0"), TContestFileCheck::WrongTableVersion, upgrade},
        {"no table version", true, QStringLiteral("Tropolog V1.0"), QString(), TContestFileCheck::WrongTableVersion, upgrade},
    };
    // Each case writes its own file, c0.vhf, c1.vhf and so on, so no case sees another case's
    // marks or table.
    int i = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString vhf = File(QStringLiteral("c%1.vhf").arg(i++));
        WriteMarks(vhf, c.Version, c.TableVersion);
        // The table's name comes from ContestTableFileOf, so it lies where the check looks for it.
        if (c.Table)
            CreateLogTable(ContestTableFileOf(vhf));
        TIniFile ini(vhf);
        EXPECT_EQ(CheckContestFile(vhf, ini), c.Expected);
        EXPECT_EQ(ContestFileCheckMessage(c.Expected), c.Message);
    }
    // A contest file that does not exist gives Missing, and its message is empty.
    TIniFile missing(File(QStringLiteral("missing.vhf")));
    EXPECT_EQ(CheckContestFile(File(QStringLiteral("missing.vhf")), missing), TContestFileCheck::Missing);
    EXPECT_EQ(ContestFileCheckMessage(TContestFileCheck::Missing), QString());
}

TEST_F(ContestFilesTest, TheContestStateIsWrittenWithTheMarksAndNegativeIndexesReadAsZero)
{
    const QString vhf = File(QStringLiteral("state.vhf"));
    {
        TIniFile ini(vhf);
        // The state is given as band, mode and operator, and WriteContestState writes the version
        // marks along with it.
        ASSERT_TRUE(WriteContestState(ini, {2, 1, QStringLiteral("S51A")}));
    }
    QFile file(vhf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file has CRLF line ends, with the two version marks first, then ActiveBand, ActiveMode
    // and ActiveOperator.
    EXPECT_EQ(file.readAll(), QByteArray("[Program]\r\nVersion=Tropolog V1.0\r\nTableVersion=2.0\r\nActiveBand=2\r\n"
                                         "ActiveMode=1\r\nActiveOperator=S51A\r\n"));
    TIniFile ini(vhf);
    // A negative band and a mode that is no number are both read back as 0, while the operator is
    // kept.
    ini.WriteInteger(QStringLiteral("Program"), QStringLiteral("ActiveBand"), -1);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("ActiveMode"), QStringLiteral("x"));
    const TContestState state = ReadContestState(ini);
    EXPECT_EQ(state.ActiveBand, 0);
    EXPECT_EQ(state.ActiveMode, 0);
    EXPECT_EQ(state.ActiveOperator, QStringLiteral("S51A"));
}

// Each contest file has a state of its own in the main INI file, whatever its name holds;
// another spelling of the same file finds the same state.
TEST_F(ContestFilesTest, AStationKeepsAStateOfItsOwnPerContestFile)
{
    const QString main = File(QStringLiteral("Tropolog.ini"));
    // The names differ only in case, are full of INI syntax characters, or repeat a name in a
    // subfolder; each still needs a state of its own.
    const struct {
        const char *Name;
        TContestState State;
    } contests[] = {
        {"May.vhf", {1, 2, QStringLiteral("S51A")}},
        {"may.vhf", {0, 1, QStringLiteral("S52B")}},
        {"odd]name=x;[y].vhf", {3, 0, QStringLiteral("S53C")}},
        {"sub/May.vhf", {2, 1, QString()}},
    };
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("sub")));
    {
        TIniFile ini(main);
        for (const auto &c : contests)
            ASSERT_TRUE(WriteStationState(ini, File(QLatin1String(c.Name)), c.State)) << c.Name;
    }
    TIniFile ini(main);
    for (const auto &c : contests) {
        const std::optional<TContestState> state = ReadStationState(ini, File(QLatin1String(c.Name)));
        ASSERT_TRUE(state) << c.Name;
        EXPECT_EQ(state->ActiveBand, c.State.ActiveBand) << c.Name;
        EXPECT_EQ(state->ActiveMode, c.State.ActiveMode) << c.Name;
        EXPECT_EQ(state->ActiveOperator, c.State.ActiveOperator) << c.Name;
    }
    // A path through sub/.. finds May.vhf's state, while a file whose state was never written
    // gives no state at all.
    EXPECT_EQ(ReadStationState(ini, File(QStringLiteral("sub/../May.vhf")))->ActiveOperator, QStringLiteral("S51A"));
    EXPECT_FALSE(ReadStationState(ini, File(QStringLiteral("June.vhf"))));
    // The section holds the full path of its contest file under the key File.
    EXPECT_EQ(ini.ReadString(StationStateSection(File(QStringLiteral("May.vhf"))), QStringLiteral("File"), QString()),
              File(QStringLiteral("May.vhf")));
}

TEST_F(ContestFilesTest, ANewContestNameLosesItsOldFilesIncludingAStaleJournal)
{
    const QString vhf = File(QStringLiteral("new.vhf"));
    // A contest named new.vhf owns new.dat, its journal and new.idx, and DeleteContestFiles
    // removes all four.
    const QStringList files = {vhf, File(QStringLiteral("new.dat")), File(QStringLiteral("new.dat-journal")),
                               File(QStringLiteral("new.idx"))};
    for (const QString &name : files) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString error;
    ASSERT_TRUE(DeleteContestFiles(vhf, error));
    for (const QString &name : files)
        EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
    // Nothing there is no error.
    EXPECT_TRUE(DeleteContestFiles(vhf, error));
}

TEST_F(ContestFilesTest, AFileThatCannotBeDeletedStopsTheDeletion)
{
    const QString vhf = File(QStringLiteral("busy.vhf"));
    QFile f(vhf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A folder where the table file should be cannot be removed as a file.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("busy.dat/inner")));
    QFile idx(File(QStringLiteral("busy.idx")));
    ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
    idx.close();
    QString error;
    // The deletion fails with a message naming busy.dat, and busy.idx is still there, so nothing
    // after the failing file is removed.
    EXPECT_FALSE(DeleteContestFiles(vhf, error));
    EXPECT_TRUE(error.contains(QStringLiteral("busy.dat"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("busy.idx"))));
}

TEST_F(ContestFilesTest, SameFileSeesThroughOtherSpellings)
{
    const QString vhf = File(QStringLiteral("a.vhf"));
    QFile f(vhf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    // link.vhf is a symbolic link to a.vhf, and SameFile takes it for the same file.
    ASSERT_TRUE(QFile::link(vhf, File(QStringLiteral("link.vhf"))));
    EXPECT_TRUE(SameFile(vhf, Dir.path() + QStringLiteral("/sub/../a.vhf")));
    EXPECT_TRUE(SameFile(vhf, Dir.path() + QStringLiteral("//a.vhf")));
    EXPECT_TRUE(SameFile(vhf, File(QStringLiteral("link.vhf"))));
    EXPECT_FALSE(SameFile(vhf, File(QStringLiteral("b.vhf"))));
    // b.vhf does not exist, yet two spellings of it still compare equal.
    EXPECT_TRUE(SameFile(File(QStringLiteral("b.vhf")), Dir.path() + QStringLiteral("/sub/../b.vhf")));
}

TEST_F(ContestFilesTest, SaveAsCopiesTheTableThenWritesTheContestFile)
{
    const QString source = File(QStringLiteral("src.dat"));
    MakeTable(source, 3);
    auto db = OpenLogTable(source);
    const QString target = File(QStringLiteral("copy.vhf"));
    QString error;
    // The open table is copied beside the target, to copy.dat for copy.vhf. The callback then
    // writes the contest file, here only the version marks, which is enough for the check to pass.
    ASSERT_TRUE(CopyContestTo(*db, target, [](TIniFile &ini) { return WriteVersionMarks(ini); }, error))
        << error.toStdString();
    EXPECT_EQ(Rows(File(QStringLiteral("copy.dat"))), 3);
    TIniFile ini(target);
    EXPECT_EQ(CheckContestFile(target, ini), TContestFileCheck::Ok);
    // No temporary file or lock, hidden ones included, is left after a successful copy.
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp.lock")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(ContestFilesTest, AFailedSaveAsLeavesNoHalfContest)
{
    const QString source = File(QStringLiteral("src.dat"));
    MakeTable(source, 2);
    auto db = OpenLogTable(source);
    QString error;
    // A callback that returns false fails the whole copy with a message, and the table copy is
    // removed too, leaving only src.dat.
    EXPECT_FALSE(CopyContestTo(*db, File(QStringLiteral("copy.vhf")), [](TIniFile &) { return false; }, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("src.dat")});
    // The table copy fails: into a folder that does not exist. The message names the table, not
    // its temporary file.
    EXPECT_FALSE(CopyContestTo(*db, File(QStringLiteral("none/copy.vhf")), [](TIniFile &) { return true; }, error));
    // The failed copy leaves the source table's rows as they were.
    EXPECT_EQ(Rows(source), 2);
    EXPECT_TRUE(error.contains(File(QStringLiteral("none/copy.dat")))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String(".tmp"))) << error.toStdString();
    // The contest file cannot be written (a folder has its temporary name): the message names the
    // contest file.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("copy.vhf.tmp")));
    // The contest file is written through copy.vhf.tmp. With a folder under that name the write
    // fails, and the message names copy.vhf itself.
    EXPECT_FALSE(CopyContestTo(*db, File(QStringLiteral("copy.vhf")), [](TIniFile &ini) { return WriteVersionMarks(ini); },
                               error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open %1: ").arg(File(QStringLiteral("copy.vhf")))))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String(".tmp"))) << error.toStdString();
    // After the failure no file is left, hidden or not, except the source.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("src.dat")});
}

TEST_F(ContestFilesTest, ASoundTableOpensAsItIs)
{
    const QString table = File(QStringLiteral("sound.dat"));
    MakeTable(table, 3);
    // An intact table opens as Opened, with no message and no .damaged copy.
    const TTableOpenResult result = OpenOrRepairTable(table);
    EXPECT_EQ(result.Result, TTableOpen::Opened);
    EXPECT_TRUE(result.Message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(table + QStringLiteral(".damaged")));
}

TEST_F(ContestFilesTest, ADamagedTableIsRebuiltFromItsReadableRows)
{
    const QString table = File(QStringLiteral("damaged.dat"));
    MakeTable(table, 400);
    const qint64 size = QFileInfo(table).size();
    {
        // Garbage over a stretch of pages in the middle of the file.
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The offset is half the file's page count, rounded down to whole 4096-byte pages. A
        // 400000-byte file has 97 pages, half of that is 48, so the offset is 196608, and three
        // pages of filler bytes go there.
        ASSERT_TRUE(file.seek((size / 4096 / 2) * 4096));
        file.write(QByteArray(3 * 4096, '\x5a'));
    }
    const TTableOpenResult result = OpenOrRepairTable(table);
    // The repair keeps some rows but not all, puts their count in the message, and leaves the
    // table with exactly that many rows.
    ASSERT_EQ(result.Result, TTableOpen::Repaired) << result.Message.toStdString();
    EXPECT_GT(result.Recovered, 0);
    EXPECT_LT(result.Recovered, 400);
    EXPECT_EQ(result.Message, QStringLiteral("Table was corrupted, %1 QSO's recovered").arg(result.Recovered));
    EXPECT_EQ(Rows(table), result.Recovered);
    auto db = OpenLogTable(table);
    EXPECT_TRUE(db->IntegrityCheck());
    // The damaged file is kept beside the contest.
    EXPECT_EQ(QFileInfo(table + QStringLiteral(".damaged")).size(), size);
    EXPECT_EQ(OpenOrRepairTable(table).Result, TTableOpen::Opened);
}

TEST_F(ContestFilesTest, AFileThatIsNoDatabaseGivesAnEmptyTable)
{
    const QString table = File(QStringLiteral("garbage.dat"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Filler bytes with no database structure still count as a corrupted table: Repaired, with 0
    // rows recovered.
    file.write(QByteArray(8192, '\x11'));
    file.close();
    const TTableOpenResult result = OpenOrRepairTable(table);
    EXPECT_EQ(result.Result, TTableOpen::Repaired);
    EXPECT_EQ(result.Message, QStringLiteral("Table was corrupted, 0 QSO's recovered"));
    EXPECT_EQ(Rows(table), 0);
}

TEST_F(ContestFilesTest, ASoundDatabaseWithoutTheTableIsValidAndStaysClosed)
{
    const QString table = File(QStringLiteral("other.dat"));
    {
        TDatabase db;
        db.Open(table, true);
        // The database is sound but lacks the contest table, so it gives Valid with its message
        // and stays closed.
        db.Exec(QStringLiteral("CREATE TABLE Something (a)"));
    }
    const TTableOpenResult result = OpenOrRepairTable(table);
    EXPECT_EQ(result.Result, TTableOpen::Valid);
    EXPECT_EQ(result.Message, QStringLiteral("Table was valid!"));
    EXPECT_FALSE(result.IsOpen());
}

TEST_F(ContestFilesTest, ATableLockedByAnotherStationIsBusyAndNeverRepaired)
{
    const QString table = File(QStringLiteral("locked.dat"));
    MakeTable(table, 3);
    const QByteArray before = [&] {
        QFile f(table);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TDatabase other;
    other.Open(table, false);
    // A second connection holds an exclusive lock, so the open must report Busy, leave the file
    // byte for byte as it was, and make no .damaged copy.
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const TTableOpenResult result = OpenOrRepairTable(table);
    EXPECT_EQ(result.Result, TTableOpen::Busy);
    EXPECT_TRUE(result.Message.contains(QStringLiteral("locked by another station")));
    other.Exec(QStringLiteral("ROLLBACK"));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(table + QStringLiteral(".damaged")));
}

TEST_F(ContestFilesTest, TheRecentListKeepsFiveDistinctFilesMostRecentFirst)
{
    TRecentList recent;
    // Trace: the second "a" moves back to the front, "f" pushes "b" out once five are held, and
    // the empty name is not added, which leaves f, e, d, c, a.
    for (const char *name : {"a", "b", "a", "c", "d", "e", "f", ""})
        recent.Add(QString::fromLatin1(name));
    EXPECT_EQ(recent.Files, (QStringList{QStringLiteral("f"), QStringLiteral("e"), QStringLiteral("d"),
                                         QStringLiteral("c"), QStringLiteral("a")}));

    const QString iniName = File(QStringLiteral("Tropolog.ini"));
    {
        TIniFile ini(iniName);
        // Save writes keys in steps of ten, most recent first, so two files fill Item00 and Item10
        // and the key Item40 written here lies beyond them.
        ini.WriteString(QStringLiteral("RecentFiles"), QStringLiteral("Item40"), QStringLiteral("old"));
        TRecentList two;
        two.Add(QStringLiteral("x"));
        two.Add(QStringLiteral("y"));
        ASSERT_TRUE(two.Save(ini));
    }
    TIniFile ini(iniName);
    EXPECT_EQ(ini.ReadString(QStringLiteral("RecentFiles"), QStringLiteral("Item00"), QString()), QStringLiteral("y"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("RecentFiles"), QStringLiteral("Item10"), QString()), QStringLiteral("x"));
    // Keys beyond the list keep their values, and are read back.
    TRecentList loaded;
    loaded.Load(ini);
    EXPECT_EQ(loaded.Files, (QStringList{QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("old")}));
}
