/*
 * Exercises TIniFile against real files in a temporary folder, comparing the exact bytes on disk
 * after each write, since every saved write reaches the disk at once. Names match regardless of
 * case and keep their first spelling, and hand-made lines, comments and the file's own line ends
 * survive a rewrite. Typed reads fall back to their default when the text doesn't parse. Objects
 * on one file share one document and notice changes made by another program. A write that cannot
 * be saved returns false, names the reason and leaves the file as it was, including files over the
 * size limit and lock files that are not plain files.
 */
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test its own temporary folder, removed with the fixture; Path names a file in it,
// tropolog.ini unless told otherwise.
class IniFile : public ::testing::Test {
protected:
    QString Path(const QString &name = QStringLiteral("tropolog.ini")) const { return Dir.filePath(name); }
    QTemporaryDir Dir;
};

}

TEST_F(IniFile, NamesAreCaseInsensitiveAndKeepTheirFirstCase)
{
    TIniFile ini(Path());
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Station"), QStringLiteral("MyCall"), QStringLiteral("S59ABC")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("STATION"), QStringLiteral("mycall"), QString()), QStringLiteral("S59ABC"));
    // Written again under another case: the line is updated, not added.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("station"), QStringLiteral("MYCALL"), QStringLiteral("S50XX")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("STATION"), QStringLiteral("Locator"), QStringLiteral("JN76")));
    // The first spellings are kept, "Station" and "MyCall", though the later write used "station"
    // and "MYCALL". A file made by the object gets CR LF line ends.
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[Station]\r\nMyCall=S50XX\r\nLocator=JN76\r\n"));

    // Case folding beyond ASCII (Slovenian letters in a hand-written file).
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Čas"), QStringLiteral("Šum"), QStringLiteral("1")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("čAS"), QStringLiteral("šUM"), QString()), QStringLiteral("1"));

    QStringList list;
    ini.ReadSections(list);
    // Sections come in file order under their first spelling.
    EXPECT_EQ(list, QStringList({QStringLiteral("Station"), QStringLiteral("Čas")}));
    // ReadSection replaces what the list held: the two section names from the last call are gone,
    // and only the two keys remain.
    ini.ReadSection(QStringLiteral("station"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("MyCall"), QStringLiteral("Locator")}));
    ini.ReadSectionValues(QStringLiteral("STATION"), list);
    // ReadSectionValues gives each key as "key=value", in file order.
    EXPECT_EQ(list, QStringList({QStringLiteral("MyCall=S50XX"), QStringLiteral("Locator=JN76")}));
}

// A hand-edited file with comments, blank lines, spacing and mixed line ends: written back with
// the file's first line end.
TEST_F(IniFile, RewriteKeepsOrderCommentsAndOtherLines)
{
    // The line ends are mixed, but the first one is LF, so the rewrite checked below uses LF
    // everywhere, even on the "[Station]" line that was read with CR LF.
    WriteBytes(Path(),
               "; settings\n"
               "\n"
               "[Station]\r\n"
               "  MyCall = S59ABC  \n"
               "; the locator is checked on start\n"
               "Locator=JN76TO\n"
               "not a key line\n"
               "\n"
               "[Window]\n"
               "Left=10\n"
               "Top=20"); // no end on the last line
    TIniFile ini(Path());
    // Names and values are trimmed on read, so "  MyCall = S59ABC  " gives "S59ABC".
    EXPECT_EQ(ini.ReadString(QStringLiteral("Station"), QStringLiteral("MyCall"), QString()), QStringLiteral("S59ABC"));
    QStringList keys;
    ini.ReadSection(QStringLiteral("Station"), keys);
    // "not a key line" has no "=", so it is not listed, but it stays in the file.
    EXPECT_EQ(keys, QStringList({QStringLiteral("MyCall"), QStringLiteral("Locator")}));

    // Only the Locator line is rewritten; the MyCall line keeps its spacing.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Station"), QStringLiteral("Locator"), QStringLiteral("JN65")));
    // A new key goes after the section's last non-blank line ("not a key line"), ahead of the
    // blank line that comes before the next section.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Station"), QStringLiteral("Power"), QStringLiteral("100")));
    // "Top=20" had no line end; it gets one so that "Width=800" can follow.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Window"), QStringLiteral("Width"), QStringLiteral("800")));
    // A section that doesn't exist is appended at the end of the file, with no blank line before
    // it.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Rig"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(ReadBytes(Path()),
              QByteArray("; settings\n"
                         "\n"
                         "[Station]\n"
                         "  MyCall = S59ABC  \n"
                         "; the locator is checked on start\n"
                         "Locator=JN65\n"
                         "not a key line\n"
                         "Power=100\n"
                         "\n"
                         "[Window]\n"
                         "Left=10\n"
                         "Top=20\n"
                         "Width=800\n"
                         "[Rig]\n"
                         "Port=/dev/ttyUSB0\n"));

    // Only the MyCall line goes; section and key names match regardless of case.
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("station"), QStringLiteral("mycall")));
    // The header and every line up to the end of the file are removed. The blank line before
    // "[Window]" belongs to Station and stays.
    ASSERT_TRUE(ini.EraseSection(QStringLiteral("WINDOW")));
    EXPECT_EQ(ReadBytes(Path()),
              QByteArray("; settings\n"
                         "\n"
                         "[Station]\n"
                         "; the locator is checked on start\n"
                         "Locator=JN65\n"
                         "not a key line\n"
                         "Power=100\n"
                         "\n"
                         "[Rig]\n"
                         "Port=/dev/ttyUSB0\n"));
}

TEST_F(IniFile, ValuesAreRawText)
{
    // Values are raw text: quotes, backslashes, a second "=" and ";" are kept as they are. Only
    // the surrounding spaces are trimmed, so " a=b " reads "a=b".
    WriteBytes(Path(), "[S]\n"
                       "Quoted=\"a b\"\n"
                       "Escaped=C:\\Logs\\n.vhf\n"
                       "Equals= a=b \n"
                       "Comment=x ; not a comment\n");
    TIniFile ini(Path());
    const struct {
        const char *key, *value;
    } cases[] = {
        {"Quoted", "\"a b\""}, {"Escaped", "C:\\Logs\\n.vhf"}, {"Equals", "a=b"}, {"Comment", "x ; not a comment"}};
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QString::fromLatin1(c.key), QString()), QString::fromLatin1(c.value)) << c.key;
}

TEST_F(IniFile, EmptyValueIsNotMissing)
{
    // "Blank=   " trims to an empty value; "[Bare]" holds only a comment line.
    WriteBytes(Path(), "[S]\nEmpty=\nBlank=   \n[Bare]\n; only a comment\n");
    TIniFile ini(Path());
    for (const char *key : {"Empty", "Blank"}) {
        const QString k = QString::fromLatin1(key);
        // A key that is present with an empty value reads as empty, not as the default.
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), k, QStringLiteral("default")), QString()) << key;
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), k)) << key;
        // Typed reads of an empty value give the default, since empty text doesn't parse.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), k, 7), 7) << key;
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), k, true)) << key;
    }
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Missing"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("Missing")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Nowhere"), QStringLiteral("Empty"), QStringLiteral("d")), QStringLiteral("d"));
    // A section counts as existing only when it holds a key.
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("s")));
    // A section with a header but no key counts as missing.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Bare")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Nowhere")));

    // Writing an empty value keeps the key.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("New"), QString()));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("New"), QStringLiteral("default")), QString());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("New")));
}

TEST_F(IniFile, NumbersThatDoNotParseReadAsTheDefault)
{
    // One key, N/I, is rewritten for each case, so each read sees only that case's text.
    TIniFile ini(Path());
    // Integers take a sign, surrounding spaces and "$", "0x" or "0X" for hex. "010" is decimal 10.
    // Hex is read as 32 bits, so "$FFFFFFFF" gives -1. Decimal text past the int range, and
    // "$100000000", give the default, as do fractions, exponents and any trailing text.
    const struct {
        const char *text;
        int value; // 7 is the default
    } integers[] = {
        {"12", 12}, {"-5", -5}, {"+5", 5}, {"010", 10}, {"  42  ", 42},
        {"$1F", 31}, {"0x1F", 31}, {"0X1f", 31}, {"-$10", -16}, {"$FFFFFFFF", -1},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 7}, {"$100000000", 7}, {"", 7}, {"abc", 7}, {"12abc", 7}, {"1 2", 7},
        {"1.5", 7}, {"1e3", 7}, {"$", 7}, {"0x", 7}, {"-", 7}, {"$G", 7}, {"true", 7},
    };
    for (const auto &c : integers) {
        ASSERT_TRUE(ini.WriteString(QStringLiteral("N"), QStringLiteral("I"), QString::fromLatin1(c.text)));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("I"), 7), c.value) << '"' << c.text << '"';
    }

    // Any text that parses as a nonzero integer is true ("2", "-1"), and one that parses as zero
    // ("$0") is false. Words such as "true" and "yes" give the default.
    const struct {
        const char *text;
        int value; // 1 true, 0 false, -1 the default
    } booleans[] = {{"1", 1}, {"0", 0}, {"2", 1}, {"-1", 1}, {"$0", 0}, {"true", -1}, {"yes", -1}, {"", -1}};
    for (const auto &c : booleans) {
        ASSERT_TRUE(ini.WriteString(QStringLiteral("N"), QStringLiteral("B"), QString::fromLatin1(c.text)));
        // Both defaults are tried, so a case that should give the default can't pass by matching
        // one fixed value.
        for (bool def : {false, true})
            EXPECT_EQ(ini.ReadBool(QStringLiteral("N"), QStringLiteral("B"), def), c.value < 0 ? def : c.value == 1)
                << '"' << c.text << "\" default " << def;
    }

    // Only "." is taken as the decimal point, so "1,5" gives the default. An exponent is accepted,
    // but an overflowing one ("1e999"), "nan" and "inf" give the default.
    const struct {
        const char *text;
        double value; // NAN: the default
    } floats[] = {
        {"1.5", 1.5}, {"-0.25", -0.25}, {"144", 144}, {".5", 0.5}, {"1e3", 1000}, {"2.5E-2", 0.025},
        {"1,5", NAN}, {"abc", NAN}, {"", NAN}, {"1.5.2", NAN}, {"1e999", NAN}, {"nan", NAN}, {"inf", NAN},
    };
    for (const auto &c : floats) {
        ASSERT_TRUE(ini.WriteString(QStringLiteral("N"), QStringLiteral("F"), QString::fromLatin1(c.text)));
        // -9.0 is the default; the table marks those cases with NAN because NAN never compares
        // equal.
        EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("N"), QStringLiteral("F"), -9.0), std::isnan(c.value) ? -9.0 : c.value)
            << '"' << c.text << '"';
    }

    // What the typed writers put in the file.
    ini.WriteInteger(QStringLiteral("W"), QStringLiteral("I"), -1200);
    ini.WriteBool(QStringLiteral("W"), QStringLiteral("T"), true);
    ini.WriteBool(QStringLiteral("W"), QStringLiteral("F"), false);
    ini.WriteFloat(QStringLiteral("W"), QStringLiteral("R"), 144.3);
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet it is written as "0.3".
    ini.WriteFloat(QStringLiteral("W"), QStringLiteral("S"), 0.1 + 0.2);
    QStringList values;
    ini.ReadSectionValues(QStringLiteral("W"), values);
    // Booleans are written as 1 and 0, and the keys keep their write order.
    EXPECT_EQ(values, QStringList({QStringLiteral("I=-1200"), QStringLiteral("T=1"), QStringLiteral("F=0"),
                                   QStringLiteral("R=144.3"), QStringLiteral("S=0.3")}));
    // The text "144.3" reads back as the same double that was written.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("W"), QStringLiteral("R"), 0), 144.3);
}

TEST_F(IniFile, ObjectsOnOnePathShareOneDocument)
{
    // The folder must exist so that the "sub/.." spelling below passes through a real folder.
    QDir(Dir.path()).mkdir(QStringLiteral("sub"));
    TIniFile a(Path());
    // The same file under other spellings.
    TIniFile b(Dir.path() + QStringLiteral("/sub/../tropolog.ini"));
    TIniFile c(Dir.path() + QStringLiteral("/./tropolog.ini"));

    ASSERT_TRUE(a.WriteString(QStringLiteral("Contest"), QStringLiteral("Name"), QStringLiteral("IARU")));
    // The write through a is seen through b at once, with no reload, because all three objects
    // share one document.
    EXPECT_EQ(b.ReadString(QStringLiteral("contest"), QStringLiteral("name"), QString()), QStringLiteral("IARU"));
    ASSERT_TRUE(b.WriteString(QStringLiteral("Contest"), QStringLiteral("Band"), QStringLiteral("144")));
    EXPECT_EQ(c.ReadInteger(QStringLiteral("Contest"), QStringLiteral("Band"), 0), 144);
    // Erasing through c removes what a wrote.
    ASSERT_TRUE(c.EraseSection(QStringLiteral("Contest")));
    EXPECT_FALSE(a.ValueExists(QStringLiteral("Contest"), QStringLiteral("Name")));

    // Every write is on disk at once.
    ASSERT_TRUE(a.WriteString(QStringLiteral("Contest"), QStringLiteral("Name"), QStringLiteral("Marconi")));
    // The erased section is gone from the file, which holds only the new write.
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[Contest]\r\nName=Marconi\r\n"));
    // FileName gives the path as the object was given it, not the spelling the three objects
    // share.
    EXPECT_EQ(b.FileName(), Dir.path() + QStringLiteral("/sub/../tropolog.ini"));
}

TEST_F(IniFile, ChangesByAnotherProgramArePickedUp)
{
    TIniFile ini(Path());
    // The file doesn't exist yet, so the read gives the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")), QStringLiteral("none"));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")));

    // Edited in place.
    WriteBytes(Path(), "[S]\nK=2\nOther=x\n");
    // The read notices that the file changed on disk and reloads it before answering.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("2"));
    // Our next write keeps the other program's line.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("Mine"), QStringLiteral("y")));
    // The other program's LF line ends and its Other line are kept; the new key goes at the end of
    // [S].
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[S]\nK=2\nOther=x\nMine=y\n"));

    // Replaced by a rename, same size as before.
    const QString other = Path(QStringLiteral("other.tmp"));
    WriteBytes(other, "[S]\r\nK=3\r\nOther=x\r\nMine=y\r\n");
    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(QFile::rename(other, Path()));
    // The replacement is noticed although it is a new file, not an edit of the old one.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("3"));

    // Deleted.
    ASSERT_TRUE(QFile::remove(Path()));
    // Once the file is gone, its keys read as missing.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("K")));
}

TEST_F(IniFile, CodePageTextsRoundTrip)
{
    const QString name = QStringLiteral("Šime Čuček, Žužemberk");
    {
        // The scope ends this object before the file's bytes are checked and replaced.
        TIniFile ini(Path());
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Operator"), QStringLiteral("Name"), name));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Operator"), QStringLiteral("Note"), QStringLiteral("Ж")));
    }
    // The name's letters are stored as single bytes of a code page, and "Ж", which that code page
    // lacks, is saved as "?".
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[Operator]\r\nName=\x8Aime \xC8u\xE8" "ek, \x8Eu\x9E" "emberk\r\nNote=?\r\n"));

    // Read by a new document from the bytes on disk.
    WriteBytes(Path(), "[Operator]\nName=\x9Aime \xE8u\xE8" "ek\n");
    TIniFile ini(Path());
    // The new object decodes the bytes written above, and the lowercase section and key names
    // still match.
    EXPECT_EQ(ini.ReadString(QStringLiteral("OPERATOR"), QStringLiteral("name"), QString()), QStringLiteral("šime čuček"));
}

TEST_F(IniFile, UnsavableWriteReportsFailureAndChangesNothing)
{
    // Each place is a path where a save cannot succeed.
    QStringList places;
    // A "folder" that is a file.
    const QString blocker = Path(QStringLiteral("blocker"));
    WriteBytes(blocker, "x");
    places << blocker + QStringLiteral("/tropolog.ini");
    // A folder that does not exist.
    places << Path(QStringLiteral("missing/tropolog.ini"));
    // A read-only folder with the file in it (root writes there anyway, so only for others).
    const QString readOnly = Path(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("readonly")));
    WriteBytes(readOnly + QStringLiteral("/tropolog.ini"), "[S]\r\nK=old\r\n");
    // The folder keeps read and search rights, so the file can be read, but it can't be written to
    // or gain new files.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A file that cannot be read is not replaced by one holding only the new key.
    const QString unreadable = Path(QStringLiteral("unreadable.ini"));
    WriteBytes(unreadable, "[S]\r\nK=old\r\n");
    // Write rights only: the file exists, but reading it fails, and it must not be overwritten
    // with just the new key.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    // Root ignores these permission bits, so the last two places are tried only by other users.
    if (geteuid() != 0)
        places << readOnly + QStringLiteral("/tropolog.ini") << unreadable;

    for (const QString &place : places) {
        SCOPED_TRACE(place.toStdString());
        TIniFile ini(place);
        // before is "old" for the file in the read-only folder, and "none" where nothing can be
        // read.
        const QString before = ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none"));
        EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new")));
        EXPECT_TRUE(ini.LastWriteFailed());
        EXPECT_FALSE(ini.LastWriteError().isEmpty());
        // The value that could not be saved is not pretended to be there.
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")), before);
        // Typed writes report failure just as WriteString does.
        EXPECT_FALSE(ini.WriteInteger(QStringLiteral("S"), QStringLiteral("N"), 1));
        // Erasing is tried only where the section was read; it must fail and leave K as it was.
        if (before != QStringLiteral("none")) {
            EXPECT_FALSE(ini.EraseSection(QStringLiteral("S")));
        }
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")), before);
    }
    // Rights are given back so the bytes can be checked and the temporary folder removed.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadBytes(readOnly + QStringLiteral("/tropolog.ini")), QByteArray("[S]\r\nK=old\r\n"));
    QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadBytes(unreadable), QByteArray("[S]\r\nK=old\r\n"));

    // The failure is cleared by the next write that is saved.
    TIniFile ini(places.first());
    EXPECT_FALSE(ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), true));
    ASSERT_TRUE(QFile::remove(blocker));
    // With a folder in place of the file, the same path becomes savable.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("blocker")));
    EXPECT_TRUE(ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), true));
    // The saved write clears the failure left by the write before it.
    EXPECT_FALSE(ini.LastWriteFailed());
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), false));
}

TEST_F(IniFile, DatesRoundTripAndDefaultToTodayUtc)
{
    std::unique_ptr<TIniFile> ini;
    // OpenIniFile fills the pointer, which is checked next.
    OpenIniFile(Path(), ini);
    ASSERT_TRUE(ini);
    ASSERT_TRUE(WriteIniDate(*ini, QStringLiteral("Contest"), QStringLiteral("Date"), QDate(2025, 7, 5)));
    // Dates are stored as day.month.year with leading zeros.
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[Contest]\r\nDate=05.07.2025\r\n"));
    EXPECT_EQ(ReadIniDate(*ini, QStringLiteral("contest"), QStringLiteral("date")), QDate(2025, 7, 5));

    // Just before midnight UTC: the UTC date, whatever the local zone says.
    Clock::SetFixedUtc(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30), Qt::UTC));
    // A missing date gives today's UTC date from the fixed clock: 31 December, even in a zone
    // where it is already 1 January.
    EXPECT_EQ(ReadIniDate(*ini, QStringLiteral("Contest"), QStringLiteral("Missing")), QDate(2024, 12, 31));
    Clock::SetFixedUtc(QDateTime());

    // A date that is present but malformed throws instead of giving today, including an empty
    // value and the year-first database form.
    for (const char *bad : {"5.7.2025", "", "31.02.2025", "2025-07-05"}) {
        ini->WriteString(QStringLiteral("Contest"), QStringLiteral("Bad"), QString::fromLatin1(bad));
        EXPECT_THROW(ReadIniDate(*ini, QStringLiteral("Contest"), QStringLiteral("Bad")), EConvertError) << bad;
    }

    // FreeIniFile empties the pointer, and a second call on the empty pointer is allowed.
    FreeIniFile(ini);
    EXPECT_FALSE(ini);
    FreeIniFile(ini); // nothing to free
}

// A file far larger than any INI (10 MB of empty lines, about a gigabyte as parsed lines) is not
// read: its size is named, reads give their defaults, writes are refused and the file stays as it
// was. One at the size limit is read.
TEST_F(IniFile, AFileLargerThanAnyIniIsRefusedNamingItsSize)
{
    // 5 × 1024 × 1024 repetitions of the two bytes "\r\n" make 10,485,760 bytes, the size the
    // message names.
    const QByteArray huge = QByteArray("\r\n").repeated(5 * 1024 * 1024);
    WriteBytes(Path(), huge);
    QString readError;
    QString value;
    bool written = true;
    QString writeError;
    // Measures how much the lambda raises peak memory; a negative result is not checked.
    const qint64 growth = PeakMemoryGrowth([&] {
        TIniFile ini(Path());
        readError = ini.ReadErrorText();
        value = ini.ReadString(QStringLiteral("Main"), QStringLiteral("Band"), QStringLiteral("none"));
        // The write fails with the read's message, because the file was never loaded into the
        // document.
        written = ini.WriteString(QStringLiteral("Main"), QStringLiteral("Band"), QStringLiteral("2"));
        writeError = ini.LastWriteError();
    });
    const QString refused =
        QStringLiteral("Cannot read %1: the file is too large (10,485,760 bytes, at most 1 MB).").arg(Path());
    EXPECT_EQ(readError, refused);
    EXPECT_EQ(value, QStringLiteral("none"));
    EXPECT_FALSE(written);
    EXPECT_EQ(writeError, refused);
    EXPECT_TRUE(ReadBytes(Path()) == huge);
    if (growth >= 0) {
        // Staying under 50 MB shows the file was refused before its lines were parsed.
        EXPECT_LT(growth, 50 * 1024 * 1024);
    }

    QByteArray largest = "[Main]\r\nBand=1\r\n";
    // "[Main]\r\nBand=1\r\n" is 16 bytes; the comment line plus its "\r\n" fills the file to
    // exactly MaxIniFileBytes.
    largest += QByteArray(MaxIniFileBytes - largest.size() - 2, ';') + "\r\n";
    WriteBytes(Path(QStringLiteral("largest.ini")), largest);
    TIniFile ini(Path(QStringLiteral("largest.ini")));
    EXPECT_EQ(ini.ReadErrorText(), QString());
    // A file of exactly the limit is read.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Band"), 0), 1);
}

// A file near the size limit stays readable after a write: it is written back with the line
// ends it was read with (a file of LF lines does not grow by a CR a line), and a write that
// would still make it too large is refused naming the size, the file kept as it was, while reads
// see the change and a later write that makes room saves it too.
TEST_F(IniFile, WritesKeepLineEndsAndNeverMakeAFileTooLargeToRead)
{
    // "[Main]", "K=old", then lines of a [Filler] section up to Size bytes.
    const auto nearLimit = [](const QByteArray &end, qint64 size) {
        // Builds a file of exactly size bytes: 100-byte comment lines while at least 200 bytes
        // would remain, then one last comment line sized to fill the rest, its line end included.
        QByteArray bytes = "[Main]" + end + "K=old" + end + "[Filler]" + end;
        const QByteArray line = QByteArray(100, ';') + end;
        while (bytes.size() + line.size() + 200 <= size)
            bytes += line;
        return bytes + QByteArray(size - bytes.size() - end.size(), ';') + end;
    };
    // At the limit less one (LF) or two (CR LF), rewriting K keeps the size. Adding "Added=1" with
    // its end adds 8 or 9 bytes and goes over, so the save is refused. The small LF file grows
    // from 1000 to 1008 bytes.
    struct Case {
        const char *name;
        QByteArray end;
        qint64 size;
        QString key;    // K: the same size again; Added: 8 or 9 bytes more
        qint64 written; // -1: refused
    } cases[] = {
        {"LF at the limit less one", "\n", MaxIniFileBytes - 1, QStringLiteral("K"), MaxIniFileBytes - 1},
        {"CR LF at the limit less two", "\r\n", MaxIniFileBytes - 2, QStringLiteral("K"), MaxIniFileBytes - 2},
        {"LF, a key more", "\n", MaxIniFileBytes - 1, QStringLiteral("Added"), -1},
        {"CR LF, a key more", "\r\n", MaxIniFileBytes - 2, QStringLiteral("Added"), -1},
        {"LF, small", "\n", 1000, QStringLiteral("Added"), 1008},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + QStringLiteral(".ini"));
        const QByteArray before = nearLimit(c.end, c.size);
        ASSERT_EQ(before.size(), c.size);
        WriteBytes(path, before);
        TIniFile ini(path);
        const QString value = c.key == QStringLiteral("K") ? QStringLiteral("new") : QStringLiteral("1");
        // WriteString returns true only when the change reached the disk.
        EXPECT_EQ(ini.WriteString(QStringLiteral("Main"), c.key, value), c.written >= 0);
        // The value reads back even when the save was refused, because the change stays in the
        // document.
        EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), c.key, QString()), value);
        const QByteArray after = ReadBytes(path);
        if (c.written >= 0) {
            EXPECT_EQ(ini.LastWriteError(), QString());
            QByteArray expected = before;
            if (c.key == QStringLiteral("K"))
                expected.replace("K=old", "K=new");
            else
                expected.insert(before.indexOf("[Filler]"), "Added=1" + c.end);
            EXPECT_TRUE(after == expected) << after.size();
            EXPECT_EQ(after.size(), c.written);
        } else {
            EXPECT_EQ(ini.LastWriteError(),
                      QStringLiteral("Cannot write %1: the file would be too large (%2 bytes, at most 1 MB), and could "
                                     "not be read again; the file was left as it was")
                          .arg(path, QLocale(QLocale::English).toString(c.size + 7 + c.end.size())));
            EXPECT_TRUE(after == before);
            // The change waits for a write that makes room.
            EXPECT_TRUE(ini.EraseSection(QStringLiteral("Filler")));
            EXPECT_EQ(ReadBytes(path), "[Main]" + c.end + "K=old" + c.end + "Added=1" + c.end);
        }
        QStringList lines;
        QString error;
        // Every case leaves a file that can still be read within the size limit.
        EXPECT_TRUE(ReadTextLines(path, lines, &error, MaxIniFileBytes)) << error.toStdString();
    }
    // A new file gets CR LF.
    TIniFile fresh(Path(QStringLiteral("new.ini")));
    ASSERT_TRUE(fresh.WriteString(QStringLiteral("Main"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("new.ini"))), QByteArray("[Main]\r\nK=v\r\n"));
}

// The lock file beside an INI file is not followed and not waited on: a link (dangling or to a
// file), a folder or a pipe in its place refuses the write naming the lock file, nothing is made
// where a link points, and the INI file stays as it was.
TEST_F(IniFile, ALockFileThatIsNoFileRefusesTheWriteNamingIt)
{
    // target is never created; the dangling link points to it.
    const QString target = Path(QStringLiteral("elsewhere"));
    const QString existing = Path(QStringLiteral("existing"));
    // An empty file: a link to it must not be written through.
    WriteBytes(existing, "");
    const struct {
        const char *name;
        const char *kind;
        std::function<bool(const QString &)> make;
    } cases[] = {
        {"dangling link", "a link", [&](const QString &lock) { return QFile::link(target, lock); }},
        {"link to a file", "a link", [&](const QString &lock) { return QFile::link(existing, lock); }},
        {"folder", "a folder", [](const QString &lock) { return QDir().mkdir(lock); }},
        {"pipe", "a pipe", [](const QString &lock) { return ::mkfifo(QFile::encodeName(lock).constData(), 0644) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + QStringLiteral(".ini"));
        WriteBytes(path, "[S]\r\nK=old\r\n");
        // LockFileName gives the path of the lock file that goes beside the INI file.
        const QString lock = LockFileName(path);
        // The wrong kind of object takes the lock file's place before any TIniFile opens the INI
        // file.
        ASSERT_TRUE(c.make(lock));
        TIniFile ini(path);
        EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new")));
        EXPECT_EQ(ini.LastWriteError(),
                  QStringLiteral("Cannot write %1: its lock file %2 is %3, not a file; the file was left as it was")
                      .arg(path, lock, QString::fromLatin1(c.kind)));
        EXPECT_EQ(ReadBytes(path), QByteArray("[S]\r\nK=old\r\n"));
        // Nothing was created where the dangling link points.
        EXPECT_FALSE(QFileInfo::exists(target));
        // The file the other link points to is still empty.
        EXPECT_EQ(ReadBytes(existing), QByteArray());
    }
}
