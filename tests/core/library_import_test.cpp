#include "core/call_library.h"
#include "core/library_import.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include "test_support.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

class LibraryImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Library.Open(QStringLiteral("vhfmstr"), Dir.path());
    }

    QString Write(const QString &name, const QStringList &lines)
    {
        const QString file = Dir.filePath(name);
        EXPECT_TRUE(WriteTextFile(file, lines, nullptr));
        return file;
    }

    // The rows in memory as "call wwl qrv last_active info".
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < Library.Count(); ++i) {
            const TLibraryRow &row = Library.Row(i);
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(row.Call, row.WWL, QString::number(row.QRV, 16), row.Last_active, row.Info);
        }
        return rows;
    }

    // A library line of the .vhf format.
    static QString VHFLine(const QString &call, const QString &ul1, const QString &ul2, const QString &flags)
    {
        return call.leftJustified(14) + ul1.leftJustified(14) + ul2.leftJustified(14) + flags;
    }

    QTemporaryDir Dir;
    TCallLibrary Library;
    TScopedMessageCapture Messages;
};

const std::vector<TLibraryRow> Existing = {{QStringLiteral("S59ABC"), QStringLiteral("JN76TA"), 0x1000,
                                            QStringLiteral("2020"), QStringLiteral("LJ")}};

}

TEST_F(LibraryImport, LibraryFileCreatedEmptyAndRowsInCallOrder)
{
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("vhfmstr.dat"))));
    EXPECT_EQ(Library.Count(), 0);

    Library.ReplaceRows({{"S53CA", "JN76TO", 0, "", ""},
                         {"OE3XYZ", "JN88AA", 0, "", ""},
                         {"S53CA", "JN76PO", 0, "", ""},
                         {"9A2AA", "JN75XT", 0, "", ""},
                         {"9A2AB", "JN76PO00", 0, "", ""}});
    // Reopened: ascending by call, the rows of one call in table order.
    TCallLibrary reopened;
    reopened.Open(QStringLiteral("vhfmstr"), Dir.path());
    ASSERT_EQ(reopened.Count(), 5);
    EXPECT_EQ(reopened.Calls(), QStringList({"9A2AA", "9A2AB", "OE3XYZ", "S53CA", "S53CA"}));
    EXPECT_EQ(reopened.Row(3).WWL, QStringLiteral("JN76TO"));
    EXPECT_EQ(reopened.Row(4).WWL, QStringLiteral("JN76PO"));
    EXPECT_EQ(reopened.IndexOf(QStringLiteral("S53CA")), 3);
    EXPECT_EQ(reopened.IndexOf(QStringLiteral("S53C")), -1);
    EXPECT_EQ(reopened.RowsWithWWL(QStringLiteral("JN76PO")), std::vector<int>{4});
    EXPECT_EQ(reopened.RowsWithWWL(QStringLiteral("JN76PO00")), std::vector<int>{1});
    EXPECT_EQ(reopened.RowsWithWWL(QStringLiteral("JN76")), std::vector<int>{});

    TCallLibrary bad;
    EXPECT_THROW(bad.Open(QStringLiteral("vhfmstr; DROP TABLE x"), Dir.path()), EDatabaseError);
    EXPECT_FALSE(bad.IsOpen());
}

TEST_F(LibraryImport, VHFFileReplacesTheLibrary)
{
    Library.ReplaceRows(Existing);
    const auto count = ImportVHFLibrary(Library, TestDataPath(QStringLiteral("library_small.vhf")));
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 4);  // OE3XYZ has no locator: no row, but it counts
    EXPECT_EQ(LibraryImportStatus(*count), QStringLiteral("Imported 4 QSOs to Library!"));
    EXPECT_EQ(Rows(), QStringList({"9A2AA JN75XT 1040 2002 ", "9A2AA JN85AA 1040 2002 ", "S51A JN65UM 1000 2002 ",
                                   "S53CA JN76TO 1800 2002 ", "S53CA JN76PO 1800 2002 "}));
    EXPECT_TRUE(Messages.Texts().isEmpty());
}

TEST_F(LibraryImport, VHFBandFlagsSetTheirOwnBandsBit)
{
    // A flag that is not 0 sets its band's bit, whatever the digit; the eighth column is not read.
    const struct {
        const char *flags;
        TBandMask qrv;
    } cases[] = {
        {"10000000", 0x1000}, {"01000000", 0x800}, {"00100000", 0x400}, {"00010000", 0x200},
        {"00001000", 0x100},  {"00000100", 0x80},  {"00000010", 0x40},  {"00000001", 0},
        {"20000000", 0x1000}, {"99999999", 0x1fc0},
    };
    for (const auto &c : cases) {
        const QString file = Write(QStringLiteral("flags.vhf"),
                                   {VHFLibraryHeader, QString(), VHFLine("S53CA", "JN76TO", "", QLatin1String(c.flags))});
        ASSERT_TRUE(ImportVHFLibrary(Library, file)) << c.flags;
        ASSERT_EQ(Library.Count(), 1);
        EXPECT_EQ(Library.Row(0).QRV, c.qrv) << c.flags;
    }
}

TEST_F(LibraryImport, BadVHFFileChangesNothing)
{
    Library.ReplaceRows(Existing);
    const QStringList before = Rows();

    const QString header = Write(QStringLiteral("header.vhf"), {QStringLiteral("CALL UL1 UL2"), QString(),
                                                                VHFLine("S53CA", "JN76TO", "", "10000000")});
    EXPECT_FALSE(ImportVHFLibrary(Library, header));
    ASSERT_EQ(Messages.Messages().size(), 1);
    EXPECT_EQ(Messages.Messages().first().Text,
              QStringLiteral("Error: file ") + header
                  + QStringLiteral(" is not an vaild edi file (line1 must be 'Napacna vrstica 1!')"));
    EXPECT_EQ(Messages.Messages().first().DlgType, mtError);
    EXPECT_EQ(Rows(), before);

    // A flag that is not a digit, after good lines: the message names the line.
    Messages.Clear();
    const QString flag = Write(QStringLiteral("flag.vhf"), {VHFLibraryHeader, QString(),
                                                            VHFLine("S53CA", "JN76TO", "", "10000000"),
                                                            VHFLine("S51A", "JN65UM", "", "10x00000")});
    EXPECT_FALSE(ImportVHFLibrary(Library, flag));
    EXPECT_EQ(Messages.Texts(), QStringList{QStringLiteral("'x' is not a valid integer value (line 4 of %1)").arg(flag)});
    EXPECT_EQ(Rows(), before);

    // A line too short for its flags.
    Messages.Clear();
    const QString shortLine = Write(QStringLiteral("short.vhf"), {VHFLibraryHeader, QString(), QStringLiteral("S53CA JN76TO")});
    EXPECT_FALSE(ImportVHFLibrary(Library, shortLine));
    EXPECT_EQ(Messages.Texts(), QStringList{QStringLiteral("'' is not a valid integer value (line 3 of %1)").arg(shortLine)});
    EXPECT_EQ(Rows(), before);

    Messages.Clear();
    EXPECT_FALSE(ImportVHFLibrary(Library, Dir.filePath(QStringLiteral("missing.vhf"))));
    EXPECT_EQ(Messages.Messages().size(), 1);
    EXPECT_EQ(Rows(), before);
}

// A write that fails after some rows (here a trigger refuses S51A, the third row of each file):
// the library keeps exactly the rows it had, on file as in memory, and one message says why.
TEST_F(LibraryImport, WriteThatFailsHalfwayKeepsTheLibrary)
{
    const QString exFile = Write(QStringLiteral("initial.ex"),
                                 {QStringLiteral("S53CA LJ"), QStringLiteral("S52B"), QStringLiteral("S51A MB")});
    const struct {
        const char *name;
        std::function<std::optional<int>()> import;
    } cases[] = {
        {".vhf", [&] { return ImportVHFLibrary(Library, TestDataPath(QStringLiteral("library_small.vhf"))); }},
        {".ex", [&] { return ImportEXLibrary(Library, exFile); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Library.Database()->Exec(QStringLiteral("DROP TRIGGER IF EXISTS Refuse"));
        Library.ReplaceRows(Existing);
        const QStringList before = Rows();
        Library.Database()->Exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON vhfmstr WHEN NEW.Call='S51A'"
                                                " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        Messages.Clear();
        EXPECT_FALSE(c.import());
        ASSERT_EQ(Messages.Texts().size(), 1);
        EXPECT_TRUE(Messages.Texts()[0].contains(QStringLiteral("disk full"))) << Messages.Texts()[0].toStdString();
        EXPECT_EQ(Rows(), before);
        Library.Reload();
        EXPECT_EQ(Rows(), before);
    }
}

TEST_F(LibraryImport, EXFileReplacesTheLibrary)
{
    Library.ReplaceRows(Existing);
    const QString file = Write(QStringLiteral("initial.ex"),
                               {QStringLiteral("S53CA LJ"), QString(), QStringLiteral("S51A M B  X"),
                                QStringLiteral("S52B"), QStringLiteral(" NOCALL"), QStringLiteral("   ")});
    const auto count = ImportEXLibrary(Library, file);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 3);
    // A line without a blank is all call; empty lines and lines without a call give no row.
    EXPECT_EQ(Rows(), QStringList({"S51A  0 -2003 MBX", "S52B  0 -2003 ", "S53CA  0 -2003 LJ"}));

    const QStringList before = Rows();
    EXPECT_FALSE(ImportEXLibrary(Library, Dir.filePath(QStringLiteral("missing.ex"))));
    EXPECT_EQ(Messages.Messages().size(), 1);
    EXPECT_EQ(Rows(), before);
}

TEST_F(LibraryImport, CSVFileUpdatesKnownCallsAndAppendsOthers)
{
    Library.ReplaceRows({{"S59ABC", "JN76TA", 0x1000, "2020", "LJ"}, {"S59ABC", "JN76TB", 0x1000, "2020", "LJ"}});
    const QString file = Write(QStringLiteral("kvpmstr.csv"),
                               {QStringLiteral("S59ABC;2024;x;y;M B"), QStringLiteral(";2024;;;NOCALL"), QString(),
                                QStringLiteral("S53CA;2023;;;KR"), QStringLiteral("S52B;2022")});
    const auto count = ImportCSVLibrary(Library, file);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 3);
    // The first row of a known call is updated (QRV back to 0, locator kept), the second stays;
    // everything after the fourth ";" without blanks is the Info.
    EXPECT_EQ(Rows(), QStringList({"S52B  0 2022 ", "S53CA  0 2023 KR", "S59ABC JN76TA 0 2024 MB",
                                   "S59ABC JN76TB 1000 2020 LJ"}));
}

// Calls and locators are stored in capitals; a file with a text that cannot be a call (a blank
// inside, no letter, longer than 14, a whole line of 1.8 MB), a locator or an info that the entry
// line would not hold is refused with its file, line and value.
TEST_F(LibraryImport, CallsLocatorsAndInfoAreCheckedInEveryFormat)
{
    const QString huge = QString(1800 * 1000, QLatin1Char('A')) + QStringLiteral("1");
    const struct {
        const char *name;
        const char *file;
        QStringList lines;
        std::function<std::optional<int>(TCallLibrary &, const QString &)> import;
        const char *message;  // empty: imported
        QStringList rows;
    } cases[] = {
        {".vhf lower case", "a.vhf", {VHFLibraryHeader, QString(), VHFLine("s53ca", "JN76TO", "", "10000000")},
         ImportVHFLibrary, "", {"S53CA JN76TO 1000 2002 "}},
        // A .vhf call ends at a blank, so its 14 columns hold 13 characters.
        {".vhf 13 characters", "a.vhf", {VHFLibraryHeader, QString(), VHFLine("S53ABCDEFG/PP", "JN76TO", "", "10000000")},
         ImportVHFLibrary, "", {"S53ABCDEFG/PP JN76TO 1000 2002 "}},
        {".vhf 15 characters", "b.vhf",
         {VHFLibraryHeader, QString(), VHFLine("S53CA", "JN76TO", "", "10000000"),
          VHFLine("S53ABCDEFGHI/PP", "JN76TO", "", "10000000")},
         ImportVHFLibrary, "Error: file b.vhf, line 4: not a call 'S53ABCDEFGHI/PPJN76TO'", {}},
        {".vhf digits only", "c.vhf", {VHFLibraryHeader, QString(), VHFLine("12345", "JN76TO", "", "10000000")},
         ImportVHFLibrary, "Error: file c.vhf, line 3: not a call '12345'", {}},
        {".ex lower case", "a.ex", {QStringLiteral("s53ca LJ"), QStringLiteral("S52B")}, ImportEXLibrary, "",
         {"S52B  0 -2003 ", "S53CA  0 -2003 LJ"}},
        {".ex digits only", "b.ex", {QStringLiteral("S53CA LJ"), QStringLiteral("12345 MB")}, ImportEXLibrary,
         "Error: file b.ex, line 2: not a call '12345'", {}},
        {".ex a line of 1.8 MB", "c.ex", {QStringLiteral("S53CA LJ"), huge}, ImportEXLibrary,
         "Error: file c.ex, line 2: not a call 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'", {}},
        {".csv lower case", "a.csv", {QStringLiteral("s53ca;2023;;;KR")}, ImportCSVLibrary, "", {"S53CA  0 2023 KR"}},
        {".csv blank inside", "b.csv", {QStringLiteral("S53CA;2023"), QStringLiteral("S5 1A;2024")}, ImportCSVLibrary,
         "Error: file b.csv, line 2: not a call 'S5 1A'", {}},
        {".csv sign", "c.csv", {QStringLiteral("S5-1A;2024")}, ImportCSVLibrary,
         "Error: file c.csv, line 1: not a call 'S5-1A'", {}},
        // Locators in capitals as the entry line keeps them; an info (the exchange the entry line
        // takes from the library) as the entry line's exchange holds it.
        {".vhf lower-case locators", "d.vhf", {VHFLibraryHeader, QString(), VHFLine("S53CA", "jn76to", "jn76", "10000000")},
         ImportVHFLibrary, "", {"S53CA JN76TO 1000 2002 ", "S53CA JN76 1000 2002 "}},
        {".vhf not a locator", "e.vhf",
         {VHFLibraryHeader, QString(), VHFLine("S53CA", "JN76TO", "", "10000000"), VHFLine("S52B", "JN76TO", "XX99ZZ", "10000000")},
         ImportVHFLibrary, "Error: file e.vhf, line 4: not a locator 'XX99ZZ'", {}},
        {".vhf too long", "f.vhf", {VHFLibraryHeader, QString(), VHFLine("S53CA", "JN76TO12", "", "10000000")},
         ImportVHFLibrary, "Error: file f.vhf, line 3: not a locator 'JN76TO12'", {}},
        {".ex at the limit", "d.ex", {QStringLiteral("S53CA ABCDE FGHIJ")}, ImportEXLibrary, "", {"S53CA  0 -2003 ABCDEFGHIJ"}},
        {".ex too long", "e.ex", {QStringLiteral("S53CA LJ"), QStringLiteral("S52B ABCDEFGHIJK")}, ImportEXLibrary,
         "Error: file e.ex, line 2: not an exchange 'ABCDEFGHIJK'", {}},
        {".ex control character", "f.ex", {QStringLiteral("S52B L\tJ")}, ImportEXLibrary,
         "Error: file f.ex, line 1: not an exchange 'L\tJ'", {}},
        {".csv separator", "d.csv", {QStringLiteral("S53CA;2023;;;KR"), QStringLiteral("S52B;2024;;;M B;z")},
         ImportCSVLibrary, "Error: file d.csv, line 2: not an exchange 'MB;z'", {}},
        {".csv too long", "e.csv", {QStringLiteral("S52B;2024;;;") + QString(5000, QLatin1Char('X'))}, ImportCSVLibrary,
         "Error: file e.csv, line 1: not an exchange 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX'", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Library.ReplaceRows(Existing);
        const QStringList before = Rows();
        Messages.Clear();
        const auto count = c.import(Library, Write(QString::fromLatin1(c.file), c.lines));
        if (*c.message) {
            EXPECT_FALSE(count);
            EXPECT_EQ(Messages.Texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(Rows(), before);
        } else {
            EXPECT_TRUE(count) << Messages.Texts().join(QLatin1Char('\n')).toStdString();
            // The .vhf and .ex imports replace the library, the CSV import adds to it.
            EXPECT_EQ(Rows(), QString::fromLatin1(c.file).endsWith(QLatin1String(".csv")) ? c.rows + before : c.rows);
        }
    }
}


// A library line of 30 MB is refused naming its line within a small multiple of the file's
// size, and a file larger than the cap is refused naming its size before it is read.
TEST_F(LibraryImport, HugeFilesAreRefusedWithinBoundedMemory)
{
    Library.ReplaceRows(Existing);
    const QStringList before = Rows();
    const qint64 lineBytes = 30 * 1024 * 1024;
    const QString line = Dir.filePath(QStringLiteral("initial.ex"));
    WriteBytes(line, "S53CA LJ\r\nS52B " + QByteArray(lineBytes, 'X') + "\r\n");
    std::optional<int> count;
    const qint64 growth = PeakMemoryGrowth([&] { count = ImportEXLibrary(Library, line); });
    EXPECT_FALSE(count);
    EXPECT_EQ(Messages.Texts(),
              QStringList{QStringLiteral("Error: file initial.ex, line 2: not an exchange '%1'").arg(QString(40, QLatin1Char('X')))});
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 10 * lineBytes);

    const QString large = Dir.filePath(QStringLiteral("large.vhf"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(MaxLibraryFileBytes + 1));  // sparse: no disk is filled
    }
    Messages.Clear();
    EXPECT_FALSE(ImportVHFLibrary(Library, large));
    EXPECT_EQ(Messages.Texts(),
              QStringList{QStringLiteral("Cannot read %1: the file is too large (33,554,433 bytes, at most 32 MB).").arg(large)});
    EXPECT_EQ(Rows(), before);
}
