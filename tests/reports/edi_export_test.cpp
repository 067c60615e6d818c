// EDI export: the whole file of a band byte for byte, a band without contacts, the parts of the
// file, the "S5" file names and a file that cannot be written.
#include "edi_fixture.h"
#include "test_support.h"

namespace {

// Adds nothing to EdiFixture; it only names the suite, so each TEST_F below runs on a fresh sample
// contest built by the fixture.
class EdiExport : public EdiFixture {};

}

// The sample contest's 144 MHz file: header in order, totals of the valid contacts, operators
// split at row 12, the band's own remarks, every contact row in date, time and number order with
// mode codes, padded numbers and marks, CR LF and Windows-1250 text.
TEST_F(EdiExport, WritesTheBandFileByteForByte)
{
    MakeSampleContest();
    // Band 3 is the band SampleHeader marks active (144 MHz). Export fails the test on any message
    // and leaves the file at out.edi, which is read back raw below, so line ends and the code page
    // are compared along with the text.
    Export(SampleHeader(), 3);
    const QByteArray expected = Bytes(TestDataPath(QStringLiteral("edi/sample_144.edi")));
    // Bytes returns an empty array when a file cannot be opened; without this check, a missing
    // reference file and an empty export would compare equal.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Bytes(TempFile(QStringLiteral("out.edi"))), expected);
}

TEST_F(EdiExport, BandWithoutContactsHasZeroTotalsAndNoContactLines)
{
    MakeSampleContest();
    TContestHeader header = SampleHeader();
    // With this set, the remarks come from Comments[0] instead of the band's own list.
    header.SameCommentForAllBands = true;
    const QStringList lines = Export(header, 5);  // 1,3 GHz: nothing worked
    // 38 header lines ending with [Remarks], then the one shared remark, the records line and the
    // END line; there are no contact lines.
    ASSERT_EQ(lines.size(), 38 + 1 + 2);
    EXPECT_EQ(lines[9], QStringLiteral("PBand=1,3 GHz"));
    // SampleHeader gives band 5 no category, so the key is written with an empty value.
    EXPECT_EQ(lines[8], QStringLiteral("PSect="));
    EXPECT_EQ(lines[27], QStringLiteral("CQSOs=0;1"));
    EXPECT_EQ(lines[28], QStringLiteral("CQSOP=0"));
    EXPECT_EQ(lines[29], QStringLiteral("CWWLs=1;0;1"));  // at least 1
    EXPECT_EQ(lines[35], QStringLiteral("CToSc=0"));
    EXPECT_EQ(lines[36], QStringLiteral("CODXC=;;0"));
    EXPECT_EQ(lines[37], QStringLiteral("[Remarks]"));
    EXPECT_EQ(lines[38], QStringLiteral("one comment for all"));  // list 0 serves every band
    EXPECT_EQ(lines[39], QStringLiteral("[QSORecords;0]"));
    // The program name and version in the END line come from the log, as the next test shows by
    // changing them.
    EXPECT_EQ(lines[40], QStringLiteral("[END;converted from Tropolog 1.0]"));
}

TEST_F(EdiExport, OtherBandsAndTheProgramNameComeFromTheLog)
{
    MakeSampleContest();
    Log->ProgramName = QStringLiteral("Logger");
    Log->VersionText = QStringLiteral("2.5 beta");
    const QStringList lines = Export(SampleHeader(), 4);
    // Band 4 is not marked active, but its category is still written.
    EXPECT_EQ(lines[8], QStringLiteral("PSect=SINGLE"));
    EXPECT_EQ(lines[9], QStringLiteral("PBand=432 MHz"));
    EXPECT_EQ(lines[27], QStringLiteral("CQSOs=1;1"));
    EXPECT_EQ(lines[37], QStringLiteral("[Remarks]"));
    // Band 4 has no comment list and SameCommentForAllBands is false, so the records line follows
    // [Remarks] directly.
    EXPECT_EQ(lines[38], QStringLiteral("[QSORecords;1]"));  // band 4 has no comment of its own
    // Date, time, call, mode code 1 (SSB), sent report, sent number padded to 001, received
    // report, received number 003, empty exchange and locator; the fields after the locator are
    // not compared.
    EXPECT_TRUE(lines[39].startsWith(QStringLiteral("240504;1600;S57X;1;59;001;59;003;;JN76HD;")));
    EXPECT_EQ(lines.last(), QStringLiteral("[END;converted from Logger 2.5 beta]"));
}

TEST(EdiOperatorLines, TickedRowsOfEachHalfWithOrWithoutKeys)
{
    // Rows 0 to 11 form the first half (MOpe1) and rows 12 to 23 the second (MOpe2); only ticked
    // rows are listed, so row 3 is left out.
    QList<TOperatorRow> rows(24);
    rows[0] = {QStringLiteral("S51A"), true};
    rows[3] = {QStringLiteral("S52B"), false};
    rows[11] = {QStringLiteral("S53C"), true};
    rows[12] = {QStringLiteral("S54D"), true};
    rows[13] = {QString(), true};  // a ticked empty row still takes its place
    EXPECT_EQ(EdiOperatorLines(rows, QStringLiteral(";"), true),
              QStringList({QStringLiteral("MOpe1=S51A;S53C"), QStringLiteral("MOpe2=S54D;")}));
    // With the last argument false, no "MOpeN=" key is put in front, and the separator is used
    // exactly as given.
    EXPECT_EQ(EdiOperatorLines(rows, QStringLiteral(", "), false),
              QStringList({QStringLiteral("S51A, S53C"), QStringLiteral("S54D, ")}));
    // Default rows list nobody, but both lines are still produced, each with its bare key.
    EXPECT_EQ(EdiOperatorLines(QList<TOperatorRow>(24), QStringLiteral(";"), true),
              QStringList({QStringLiteral("MOpe1="), QStringLiteral("MOpe2=")}));
    // An odd count: the first half is count div 2 rows.
    const QList<TOperatorRow> three = {{QStringLiteral("A"), true}, {QStringLiteral("B"), true}, {QStringLiteral("C"), true}};
    // 3 div 2 = 1, so only A goes to the first line, and B and C go to the second.
    EXPECT_EQ(EdiOperatorLines(three, QStringLiteral(";"), true),
              QStringList({QStringLiteral("MOpe1=A"), QStringLiteral("MOpe2=B;C")}));
}

// The match is exact and case-sensitive: "ssb", an empty text, NONE and PKT all map to 0.
TEST(EdiModeCode, ModeTextsAndTheirCodes)
{
    const struct {
        const char *mode;
        const char *code;
    } cases[] = {
        {"SSB", "1"}, {"CW", "2"},   {"S/C", "3"},  {"C/S", "4"}, {"AM", "5"}, {"FM", "6"},
        {"RTTY", "7"}, {"SSTV", "8"}, {"ATV", "9"}, {"PKT", "0"}, {"", "0"},  {"ssb", "0"}, {"NONE", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EdiModeCode(QString::fromLatin1(c.mode)), QString::fromLatin1(c.code)) << c.mode;
}

// For the Reg1Test and EveryDay kinds, the name is built from the last digit of the year, the
// month's letters (none in December and January), a band digit, and the base call from its third
// character. For example, S59ABC/P in July on 10 GHz gives 4, jl, 7, 9ABC. The marathon instead
// uses the base call, then the month minus 3 (November: 11 − 3 = 8; January: −2), then the
// category.
TEST(MakeEdiFileName, S5NamesByYearMonthBandAndCall)
{
    const struct {
        const char *call;
        const char *date;
        const char *category;
        const char *band;
        TContestKind kind;
        const char *name;
    } cases[] = {
        {"AB1CD", "04.05.2024", "SO", "432 MHz", ckReg1Test, "4mj21CD.edi"},
        {"AB1CD", "06.04.2024", "SO", "432 MHz", ckReg1Test, "4mr21CD.edi"},     // April shares "mr"
        {"AB1CD", "02.03.2025", "SO", "144 MHz", ckReg1Test, "5mr11CD.edi"},
        {"AB1CD", "07.12.2024", "SO", "144 MHz", ckReg1Test, "411CD.edi"},       // December: no code
        {"AB1CD", "06.01.2024", "SO", "144 MHz", ckReg1Test, "411CD.edi"},
        {"AB1CD", "01.11.2024", "SO", "70 MHz", ckReg1Test, "4no91CD.edi"},     // any other band: 9
        {"AB1CD", "01.10.2024", "SO", "24 GHz", ckReg1Test, "4ok81CD.edi"},
        {"AB1CD", "07.09.2024", "SO", "1,3 GHz", ckEveryDay, "4sp31CD.edi"},
        {"S59ABC/P", "06.07.2024", "SO", "10 GHz", ckReg1Test, "4jl79ABC.edi"}, // base call
        {"AB1CD", "03.03.2024", "A", "144 MHz", ckZRSMaraton, "AB1CD0A.edi"},
        {"AB1CD/P", "03.11.2024", "B", "432 MHz", ckZRSMaraton, "AB1CD8B.edi"},
        {"AB1CD", "03.01.2024", "A", "144 MHz", ckZRSMaraton, "AB1CD-2A.edi"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeEdiFileName(QString::fromLatin1(c.call), QString::fromLatin1(c.date),
                                  QString::fromLatin1(c.category), QString::fromLatin1(c.band), c.kind),
                  QString::fromLatin1(c.name))
            << c.call << " " << c.date << " " << c.band;
}

// With the fourth argument true, this yields the S5 name for the band given. With it false, it
// yields the contest file's path with its extension replaced by .edi.
TEST(ProposedEdiFileName, S5NameOrTheContestFileWithEdiExtension)
{
    TContestHeader header;
    header.Call = QStringLiteral("AB1CD");
    header.DateStart = QDate(2024, 5, 4);
    header.Bands[4].Category = QStringLiteral("SO");
    EXPECT_EQ(ProposedEdiFileName(header, ckReg1Test, 4, true, QStringLiteral("/logs/May.vhf")),
              QStringLiteral("4mj21CD.edi"));
    // The marathon takes the category from the band given (SO) and May's 5 − 3 = 2.
    EXPECT_EQ(ProposedEdiFileName(header, ckZRSMaraton, 4, true, QStringLiteral("/logs/May.vhf")),
              QStringLiteral("AB1CD2SO.edi"));
    EXPECT_EQ(ProposedEdiFileName(header, ckReg1Test, 4, false, QStringLiteral("/logs/May.vhf")),
              QStringLiteral("/logs/May.edi"));
    // A dot in a folder name is not taken as an extension; ".edi" is appended to the bare file
    // name.
    EXPECT_EQ(ProposedEdiFileName(header, ckReg1Test, 4, false, QStringLiteral("/logs.2024/May")),
              QStringLiteral("/logs.2024/May.edi"));
    // Only the last suffix is replaced.
    EXPECT_EQ(ProposedEdiFileName(header, ckReg1Test, 4, false, QStringLiteral("/logs/May.2024.vhf")),
              QStringLiteral("/logs/May.2024.edi"));
}

TEST_F(EdiExport, FileThatCannotBeWrittenShowsWhyAndKeepsTheOldOne)
{
    MakeSampleContest();
    TScopedMessageCapture capture;
    // The "missing" folder does not exist in the test directory, so the file cannot be created;
    // exactly one error naming the file is expected.
    EXPECT_FALSE(ExportToEDI(TempFile(QStringLiteral("missing/out.edi")), SampleHeader(), *Log, 3));
    ASSERT_EQ(capture.Messages().size(), 1);
    EXPECT_EQ(capture.Messages()[0].DlgType, mtError);
    EXPECT_TRUE(capture.Messages()[0].Text.contains(QStringLiteral("out.edi")));

    // The contest table closed under the export: the old file stays as it was.
    const QString path = WriteEdi(QStringLiteral("old.edi"), {QStringLiteral("old")});
    capture.Clear();
    // This log is made with nullptr where the other logs get a database.
    auto closed = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), nullptr);
    EXPECT_FALSE(ExportToEDI(path, SampleHeader(), *closed, 3));
    EXPECT_EQ(capture.Messages().size(), 1);
    // A failed export must leave an existing file exactly as it was.
    EXPECT_EQ(Lines(path), QStringList{QStringLiteral("old")});
}

// Band data exists for bands 1 to 16 only: the export wizard's direct calls with any other index
// show why and write nothing.
TEST_F(EdiExport, BandIndexOutsideTheBandsIsRefusedWithAMessage)
{
    MakeSampleContest();
    // 0 and −1 fall below the first band and 17 above the last (16).
    for (TBandIndex band : {0, -1, 17}) {
        SCOPED_TRACE(band);
        const QString expected = QStringLiteral("There is no band %1 to export: bands are numbered 1 to 16.").arg(band);
        TScopedMessageCapture capture;
        auto query = OpenEdiBandQuery(*Log, QStringLiteral("144 MHz"));
        // Prefilled so that a refusal is seen to leave the caller's list untouched, not cleared.
        QStringList lines = {QStringLiteral("kept")};
        EXPECT_FALSE(EdiBandLines(*query, *Log, SampleHeader(), QStringLiteral("Tropolog"), QStringLiteral("1.0"), band,
                                  lines, MessageDlg));
        EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});

        // The writer is opened before the call, so the check below shows that ExportBandEDI wrote
        // nothing into an already open file.
        const QString path = TempFile(QStringLiteral("band.edi"));
        TTextFileWriter file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_FALSE(ExportBandEDI(file, *query, *Log, SampleHeader(), QStringLiteral("Tropolog"),
                                   QStringLiteral("1.0"), band, MessageDlg));
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(Lines(path), QStringList());

        // The whole command refuses before the file is even created.
        EXPECT_FALSE(ExportToEDI(TempFile(QStringLiteral("command.edi")), SampleHeader(), *Log, band));
        EXPECT_FALSE(QFile::exists(TempFile(QStringLiteral("command.edi"))));
        // One identical message for each of the three calls.
        EXPECT_EQ(capture.Texts(), QStringList({expected, expected, expected}));
    }
    // Band 16 is the last band with data.
    QStringList lines;
    auto query = OpenEdiBandQuery(*Log, BandName(16));
    EXPECT_TRUE(EdiBandLines(*query, *Log, SampleHeader(), QStringLiteral("Tropolog"), QStringLiteral("1.0"), 16, lines));
    // value() gives an empty string past the end, so a short list fails this comparison instead of
    // indexing out of range.
    EXPECT_EQ(lines.value(9), QStringLiteral("PBand=") + BandName(16));
}
