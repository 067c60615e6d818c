// EDI import: the round trip, the header and contact fields, the header order errors with their
// messages, files that end early or hold more contacts than they count, and the delete question
// with an all-or-nothing store.
#include "edi_fixture.h"
#include "core/contact_checks.h"
#include "core/locator.h"
#include "reports/adif.h"
#include "reports/contact_import.h"
#include "test_support.h"
#include <QDir>

namespace {

class EdiImport : public EdiFixture {
protected:
    // Imports with messages captured and answered from the list; returns the messages' texts.
    QStringList Import(const QString &path, TContestHeader &header, bool expectOk, std::initializer_list<int> answers = {})
    {
        TScopedMessageCapture capture;
        for (int answer : answers)
            capture.QueueAnswer(answer);
        EXPECT_EQ(ImportEdiFile(path, header, *Log, MessageDlg, [this](const QString &text) { Status = text; }),
                  expectOk);
        return capture.Texts();
    }

    QString FormatError(const QString &path, int line, const QString &expected)
    {
        return QStringLiteral("Error: file %1 is not an vaild edi file (line%2 must be '%3')").arg(path).arg(line).arg(expected);
    }

    // "number:mark" of every contact of the band in number order, "-" for no mark ("NULL" as the
    // column: every contact without one).
    QString Marks(const QString &band, const char *column)
    {
        TQuery query(*Db, QStringLiteral("SELECT Sent_QSO_number, %1 FROM %2 WHERE Band=:Band ORDER BY Sent_QSO_number")
                              .arg(QString::fromLatin1(column), ContestTableName));
        query.BindText(QStringLiteral("Band"), band);
        QStringList marks;
        while (query.Next())
            marks << query.Text(0) + QLatin1Char(':') + (query.IsNull(1) ? QStringLiteral("-") : query.Text(1));
        return marks.join(QLatin1Char(' '));
    }

    // The kinds whose logs import EDI files.
    static std::vector<TContestKind> ImportingKinds()
    {
        std::vector<TContestKind> kinds;
        for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP, ckEveryDay})
            if (CreateContestLog(kind, QString(), QString(), nullptr)->CanImportEDI)
                kinds.push_back(kind);
        return kinds;
    }

    // A new log of the kind on an empty contest table.
    void EmptyContest(TContestKind kind)
    {
        Exec("DELETE FROM %1");
        MakeLog(kind);
    }

    QString Status;
};

}

TEST(EdiModeName, CodesAndTheirModeTexts)
{
    const struct {
        const char *code;
        const char *mode;
    } cases[] = {
        {"1", "SSB"}, {"2", "CW"},   {"3", "S/C"}, {"4", "C/S"}, {"5", "AM"}, {"6", "FM"}, {"7", "RTTY"},
        {"8", "SSTV"}, {"9", "ATV"}, {"0", "NONE"}, {"", "NONE"}, {" ", "NONE"}, {"10", ""}, {"12", ""},
        {"-1", ""},    {"99999999999", ""}, {"X", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EdiModeName(QString::fromLatin1(c.code)), QString::fromLatin1(c.mode)) << c.code;
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(EdiModeCode(EdiModeName(QString::number(code))), QString::number(code));
}

TEST(SplitAtSemicolon, HeadBeforeTheFirstSemicolonOrEmptyWithoutOne)
{
    const struct {
        const char *text, *head, *rest;
    } cases[] = {
        {"a;b;c", "a", "b;c"}, {";b", "", "b"}, {"a;", "a", ""}, {"abc", "", "abc"}, {"", "", ""},
    };
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.text);
        QString head = QStringLiteral("old");
        SplitAtSemicolon(text, head);
        EXPECT_EQ(head, QString::fromLatin1(c.head)) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
}

// Export, import into an empty contest whose own locator is stale, export again: the same file
// but the operator lines (not read back) and the marks the sample set by hand, which the rules do
// not give. The file's points and marks are ignored and worked out again.
TEST_F(EdiImport, RoundTripGivesTheSameFile)
{
    MakeSampleContest();
    const QStringList first = Export(SampleHeader(), 3, QStringLiteral("first.edi"));
    QStringList tampered = first;
    for (int i = first.indexOf(QStringLiteral("[QSORecords;7]")) + 1; i < first.size() - 1; ++i) {
        QStringList fields = first[i].split(QLatin1Char(';'));
        fields[10] = QStringLiteral("9999");
        tampered[i] = fields.join(QLatin1Char(';'));
    }
    const QString path = WriteEdi(QStringLiteral("tampered.edi"), tampered);

    Log.reset();
    Db.reset();
    FileName = Dir.filePath(QStringLiteral("Other.dat"));
    CreateLogTable(FileName);
    Db = OpenLogTable(FileName);
    MakeLog(ckReg1Test);
    Log->OwnWWL = QStringLiteral("IO91WM");

    TContestHeader header;
    EXPECT_EQ(Import(path, header, true), QStringList());  // an empty band: no question
    EXPECT_EQ(Status, QStringLiteral("Imported 7 QSO's"));
    EXPECT_EQ(Log->OwnWWL, QStringLiteral("JN76TA"));

    TContestHeader expected = SampleHeader();
    expected.Operators = TContestHeader().Operators;
    expected.Bands[4] = TBandEquipment();
    expected.Comments[0].clear();
    EXPECT_EQ(header, expected);

    QStringList second = Export(header, 3, QStringLiteral("second.edi"));
    EXPECT_EQ(second[20], QStringLiteral("MOpe1="));
    EXPECT_EQ(second[21], QStringLiteral("MOpe2="));
    second[20] = first[20];
    second[21] = first[21];
    QStringList unmarked = first;
    int marked = 0;
    for (QString &line : unmarked) {
        if (!line.contains(QLatin1String(";9A1XYZ;")))
            continue;
        QStringList fields = line.split(QLatin1Char(';'));
        EXPECT_EQ(fields.mid(11, 3), QStringList({"N", "N", "N"}));
        fields[11] = fields[12] = fields[13] = QString();
        line = fields.join(QLatin1Char(';'));
        ++marked;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(second, unmarked);
    EXPECT_EQ(Flag(123, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1235, QStringLiteral("Received_QSO_number")), QStringLiteral("NULL"));
}

// Each field of a contact line, scored with the file's own locator and the contest's rules.
TEST_F(EdiImport, ContactFieldsAndTheirScoring)
{
    MakeLog(ckReg1Test);
    Log->OwnWWL = QStringLiteral("IO91WM");  // stale: the file's JN76TA counts
    const QString path = WriteEdi(
        QStringLiteral("lines.edi"),
        MinimalEdi({QStringLiteral("240504;1405;S51ABC;1;59;001;59;001;;JN76PO;1;;;;"),
                    QStringLiteral("240504;1406;S52X;2;599;2;599;17;LJ;JN76**;5;;;;"),
                    QStringLiteral("240504;1407;S53X;0;59;003;59;;;JN86AA;5;;;;"),
                    QStringLiteral("240504;1408;S54X;;59;004;59;004;;JN86AA;5;;;;D"),
                    QStringLiteral("240504;1409;S55X;12;59;005;59;005;;JN86AA;5;N;N;N;"),
                    QStringLiteral("240504;1410;S51ABC/P;4;59;006;59;006;;JN76PO;5;;;;"),
                    QStringLiteral("240504;1411;S56X;6;59;007;59;000;;JN86AA;5;;;;")},
                   QStringLiteral("20240504;20240505"), QStringLiteral("145 MHz")));
    TContestHeader header;
    EXPECT_EQ(Import(path, header, true), QStringList());
    EXPECT_EQ(Status, QStringLiteral("Imported 7 QSO's"));
    EXPECT_TRUE(header.Bands[3].Active);  // "145 MHz" names band 3
    EXPECT_EQ(header.Bands[3].Category, QStringLiteral("SO"));
    EXPECT_EQ(header.Bands[3].HeightAboveGround, QStringLiteral("10"));
    EXPECT_EQ(header.Bands[3].HeightAboveSea, QStringLiteral("300"));
    EXPECT_EQ(RowCount(), 7);

    const QString own = QStringLiteral("JN76TA");
    auto row = [this](int number) {
        QStringList cells;
        for (const char *column : {"Date", "Time", "Call", "BaseCall", "Mode", "Sent_RST", "Received_RST",
                                   "Received_QSO_number", "Received_Exchange", "Received_WWL", "QSO_points",
                                   "QSO_distance", "QSO_azimuth", "New_Exchange", "New_WWL", "New_DXCC",
                                   "Duplicate_QSO", "Freq", "Operator", "Remarks"})
            cells << Cell(QStringLiteral("144 MHz"), number, QString::fromLatin1(column));
        return cells.join(QLatin1Char('|'));
    };
    const QString near = QString::number(QRB(own, QStringLiteral("JN76PO")));
    const QString bearing = QString::number(Azimuth(own, QStringLiteral("JN76PO")));
    const QString far = QString::number(QRB(own, QStringLiteral("JN86AA")));
    const QString farBearing = QString::number(Azimuth(own, QStringLiteral("JN86AA")));
    EXPECT_EQ(row(1), QStringLiteral("2024-05-04|14:05|S51ABC|S51ABC|SSB|59|59|1|NULL|JN76PO|%1|%1|%2|NULL|NULL|NULL|NULL|NULL|NULL|NULL")
                          .arg(near, bearing));
    // "*" becomes "?": no distance, no bearing, no points.
    EXPECT_EQ(row(2), QStringLiteral("2024-05-04|14:06|S52X|S52X|CW|599|599|17|LJ|JN76??|0|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"));
    // Code 0 reads as NONE; no received number scores 0.
    EXPECT_EQ(row(3), QStringLiteral("2024-05-04|14:07|S53X|S53X|NONE|59|59|NULL|NULL|JN86AA|0|%1|%2|NULL|NULL|NULL|NULL|NULL|NULL|NULL")
                          .arg(far, farBearing));
    // An empty code reads as NONE; the organiser's "D" scores 0, but the rules find no earlier
    // contact of S54X, so no duplicate mark is stored.
    EXPECT_EQ(row(4), QStringLiteral("2024-05-04|14:08|S54X|S54X|NONE|59|59|4|NULL|JN86AA|0|%1|%2|NULL|NULL|NULL|NULL|NULL|NULL|NULL")
                          .arg(far, farBearing));
    // An unknown code gives no mode; the file's marks are not the rules' (none in this type).
    EXPECT_EQ(row(5), QStringLiteral("2024-05-04|14:09|S55X|S55X|NULL|59|59|5|NULL|JN86AA|%1|%1|%2|NULL|NULL|NULL|NULL|NULL|NULL|NULL")
                          .arg(far, farBearing));
    // A duplicate by the contest's rules scores 0 and is marked.
    EXPECT_EQ(Points(6), 0);
    EXPECT_EQ(Flag(6, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 6, QStringLiteral("Mode")), QStringLiteral("C/S"));
    // A received 000 scores 0.
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 7, QStringLiteral("Call")), QStringLiteral("S56X"));
    EXPECT_EQ(Points(7), 0);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 7, QStringLiteral("Received_QSO_number")), QStringLiteral("0"));
}

// A code of 10 or more, or a negative one, gives no mode, and a blank code reads as NONE; such
// contacts leave the program again: the EDI export writes code 0, the ADIF export no mode.
TEST_F(EdiImport, CodesOutsideTheTableGiveNoModeAndLeaveAgain)
{
    MakeLog(ckReg1Test);
    const QString path = WriteEdi(QStringLiteral("codes.edi"),
                                  MinimalEdi({QStringLiteral("240504;1405;S51A;-1;59;001;59;001;;JN76PO;1;;;;"),
                                              QStringLiteral("240504;1406;S52B;10;59;002;59;002;;JN76PO;1;;;;"),
                                              QStringLiteral("240504;1407;S53C; ;59;003;59;003;;JN76PO;1;;;;")}));
    TContestHeader header;
    EXPECT_EQ(Import(path, header, true), QStringList());
    const QString band = QStringLiteral("144 MHz");
    EXPECT_EQ(Cell(band, 1, QStringLiteral("Mode")), QStringLiteral("NULL"));
    EXPECT_EQ(Cell(band, 2, QStringLiteral("Mode")), QStringLiteral("NULL"));
    EXPECT_EQ(Cell(band, 3, QStringLiteral("Mode")), QStringLiteral("NONE"));
    EXPECT_GT(Points(1), 0);

    const QStringList lines = Export(header, BandIndexOf(band), QStringLiteral("again.edi"));
    EXPECT_TRUE(lines.contains(QStringLiteral("240504;1405;S51A;0;59;001;59;001;;JN76PO;%1;;;;").arg(Points(1))))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("240504;1406;S52B;0;59;002;59;002;;JN76PO;%1;;;;").arg(Points(2))))
        << lines.join(QLatin1Char('\n')).toStdString();

    TScopedMessageCapture capture;
    const QString adif = TempFile(QStringLiteral("again.adi"));
    ASSERT_TRUE(ExportLogADIF(*Log, adif));
    EXPECT_TRUE(capture.Messages().isEmpty()) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    const QStringList rows = Dump();
    Exec("DELETE FROM %1");
    ASSERT_EQ(ImportADIF(adif, *Log, {band}, MessageDlg), TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Dump(), rows);
}

// Calls, locators and report letters are stored as the entry line types them, so a typed call
// finds the imported one in the duplicate test; values at their limits are taken.
TEST_F(EdiImport, ValuesAreStoredAsTheEntryLineStoresThem)
{
    MakeLog(ckReg1Test);
    const QString path = WriteEdi(
        QStringLiteral("case.edi"),
        MinimalEdi({QStringLiteral("240504;1405;s51abc;1;59;001;59;001;;jn76po;1;;;;"),
                    QStringLiteral("240504;1406;S51ABCDEFGH/P;2;59A;32767;11s;32767;ABCDEFGHIJ;JN7?;1;;;;")}));
    TContestHeader header;
    EXPECT_EQ(Import(path, header, true), QStringList());
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Call")), QStringLiteral("S51ABC"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("BaseCall")), QStringLiteral("S51ABC"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Received_WWL")), QStringLiteral("JN76PO"));
    EXPECT_GT(Points(1), 0);
    const QString last = QStringLiteral("144 MHz");
    EXPECT_EQ(Cell(last, 32767, QStringLiteral("Call")), QStringLiteral("S51ABCDEFGH/P"));
    EXPECT_EQ(Cell(last, 32767, QStringLiteral("Sent_RST")), QStringLiteral("59a"));
    EXPECT_EQ(Cell(last, 32767, QStringLiteral("Received_RST")), QStringLiteral("11s"));
    EXPECT_EQ(Cell(last, 32767, QStringLiteral("Received_QSO_number")), QStringLiteral("32767"));
    EXPECT_EQ(Cell(last, 32767, QStringLiteral("Received_Exchange")), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(Cell(last, 32767, QStringLiteral("Received_WWL")), QStringLiteral("JN7?"));

    TQSORecord typed;
    typed.Call = QStringLiteral("S51ABC");
    typed.Band = QStringLiteral("144 MHz");
    typed.Mode = QStringLiteral("SSB");
    typed.Sent_QSO_number = 3;
    EXPECT_TRUE(Log->IsDupe(typed));
}

// A contest from 31 December to 1 January: each contact keeps its own year.
TEST_F(EdiImport, ContactsAfterNewYearGetTheirOwnYear)
{
    MakeLog(ckReg1Test);
    QStringList lines = MinimalEdi({QStringLiteral("241231;2355;S51A;1;59;001;59;001;;JN76PO;1;;;;"),
                                    QStringLiteral("250101;0005;S52B;1;59;002;59;001;;JN76PO;1;;;;")},
                                   QStringLiteral("20241231;20250101"));
    // Written with LF line ends, which the reader takes too.
    const QString path = TempFile(QStringLiteral("newyear.edi"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
    file.close();

    TContestHeader header;
    EXPECT_EQ(Import(path, header, true), QStringList());
    EXPECT_EQ(header.DateStart, QDate(2024, 12, 31));
    EXPECT_EQ(header.DateEnd, QDate(2025, 1, 1));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Date")), QStringLiteral("2024-12-31"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Date")), QStringLiteral("2025-01-01"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Time")), QStringLiteral("00:05"));
}

// Every header line that breaks the order: its exact message, and nothing changes.
TEST_F(EdiImport, HeaderOrderErrorsChangeNothing)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    const QStringList valid = MinimalEdi({QStringLiteral("240504;1405;S51ABC;1;59;001;59;001;;JN76PO;1;;;;")});
    const char *const keys[] = {"[REG1TEST;1]", "TName=", "TDate=", "PCall=", "PWWLo=", "PExch=", "PAdr1=",
                                "PAdr2=", "PSect=", "PBand=", "PClub=", "RName=", "RCall=", "RAdr1=", "RAdr2=",
                                "RPoCo=", "RCity=", "RCoun=", "RPhon=", "RHBBS=", nullptr, nullptr, "STXEq=",
                                "SPowe=", "SRXEq=", "SAnte=", "SAntH=", "CQSOs=", "CQSOP=", "CWWLs=", "CWWLB=",
                                "CExcs=", "CExcB=", "CDXCs=", "CDXCB=", "CToSc=", "CODXC=", "[Remarks]"};
    for (int line = 1; line <= 38; ++line) {
        if (!keys[line - 1])
            continue;
        SCOPED_TRACE(line);
        QStringList lines = valid;
        lines[line - 1] = QStringLiteral("XXXXX=") + valid[line - 1].mid(6);
        const QString path = WriteEdi(QStringLiteral("bad%1.edi").arg(line), lines);
        TContestHeader header = SampleHeader();
        EXPECT_EQ(Import(path, header, false, {mrYes}),
                  QStringList{FormatError(path, line, QString::fromLatin1(keys[line - 1]))});
        EXPECT_EQ(header, SampleHeader());
        EXPECT_EQ(Log->OwnWWL, QStringLiteral("JN76TA"));
        EXPECT_EQ(Dump(), rows);
    }

    const struct {
        const char *name;
        int line;
        const char *replacement;  // nullptr: the file ends before the line
        int error;
        const char *expected;
    } cases[] = {
        {"unknown band", 10, "PBand=145.5 MHz", 10, "Unknown frequency 145.5 MHz"},
        {"the whole band name", 10, "PBand=144", 10, "Unknown frequency 144"},
        {"line 1 exactly", 1, "[REG1TEST;1] ", 1, "[REG1TEST;1]"},
        {"line 38 exactly", 38, "[Remarks] ", 38, "[Remarks]"},
        {"ends in the header", 16, nullptr, 16, "RPoCo="},
        {"ends before the remarks", 38, nullptr, 38, "[Remarks]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = valid;
        if (c.replacement)
            lines[c.line - 1] = QString::fromUtf8(c.replacement);
        else
            lines = lines.mid(0, c.line - 1);
        const QString path = WriteEdi(QStringLiteral("case.edi"), lines);
        TContestHeader header = SampleHeader();
        EXPECT_EQ(Import(path, header, false, {mrYes}), QStringList{FormatError(path, c.error, QString::fromUtf8(c.expected))});
        EXPECT_EQ(header, SampleHeader());
        EXPECT_EQ(Dump(), rows);
    }
}

// RAdr2 is the responsible operator's second address line, never the station's; an empty one
// keeps the line there was.
TEST_F(EdiImport, RAdr2GoesToTheResponsibleOperatorsSecondLine)
{
    const struct {
        const char *padr2, *radr2, *adress2, *radress2;
    } cases[] = {
        {"PAdr2=Station 2", "RAdr2=Operator 2", "Station 2", "Operator 2"},
        {"PAdr2=Station 2", "RAdr2=", "Station 2", "old operator line"},
        {"PAdr2=", "RAdr2=Operator 2", "", "Operator 2"},
    };
    MakeLog(ckReg1Test);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radr2);
        QStringList lines = MinimalEdi({QStringLiteral("240504;1405;S51ABC;1;59;001;59;001;;JN76PO;1;;;;")});
        lines[7] = QString::fromLatin1(c.padr2);
        lines[14] = QString::fromLatin1(c.radr2);
        TContestHeader header;
        header.Adress2 = QStringLiteral("old station line");
        header.RAdress2 = QStringLiteral("old operator line");
        Import(WriteEdi(QStringLiteral("radr2.edi"), lines), header, true, {mrYes});
        EXPECT_EQ(header.Adress2, QString::fromLatin1(c.adress2));
        EXPECT_EQ(header.RAdress2, QString::fromLatin1(c.radress2));
    }
}

TEST_F(EdiImport, OperatorLinesMayHoldAnything)
{
    MakeLog(ckReg1Test);
    QStringList lines = MinimalEdi({QStringLiteral("240504;1405;S51ABC;1;59;001;59;001;;JN76PO;1;;;;")});
    lines[20] = QStringLiteral("anything at all");
    lines[21] = QString();
    TContestHeader header;
    EXPECT_EQ(Import(WriteEdi(QStringLiteral("ops.edi"), lines), header, true), QStringList());
    EXPECT_EQ(RowCount(), 1);
}

// A file without its "[QSORecords;" line ends with a message at the end of the file (before,
// the reader went on for ever).
TEST_F(EdiImport, MissingRecordsLineIsAFormatError)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    QStringList lines = MinimalEdi({});
    lines = lines.mid(0, 38);
    lines << QStringLiteral("remark") << QStringLiteral("[QSORecords 1]") << QStringLiteral("240504;1405;S51ABC;1;59;001;59;001;;JN76PO;1;;;;");
    const QString path = WriteEdi(QStringLiteral("norecords.edi"), lines);
    TContestHeader header = SampleHeader();
    EXPECT_EQ(Import(path, header, false, {mrYes}), QStringList{FormatError(path, 42, QStringLiteral("[QSORecords;"))});
    EXPECT_EQ(header, SampleHeader());
    EXPECT_EQ(Dump(), rows);
}

// The count of the records line must match the contact lines: a file that holds more would lose
// contacts, one that holds fewer reads its END line as a contact.
TEST_F(EdiImport, ContactCountMustMatchTheLines)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    const QStringList contacts = {QStringLiteral("240504;1405;S51ABC;1;59;501;59;001;;JN76PO;1;;;;"),
                                  QStringLiteral("240504;1406;S52ABC;1;59;502;59;001;;JN76PO;1;;;;")};
    QStringList more = MinimalEdi(contacts);
    more[38] = QStringLiteral("[QSORecords;1]");
    const QString morePath = WriteEdi(QStringLiteral("more.edi"), more);
    TContestHeader header = SampleHeader();
    EXPECT_EQ(Import(morePath, header, false, {mrYes}), QStringList{FormatError(morePath, 41, QStringLiteral("[END;"))});

    // A count larger than the lines is told as such, whether an END line or the file's end
    // comes first.
    QStringList fewer = MinimalEdi(contacts);
    fewer[38] = QStringLiteral("[QSORecords;3]");
    const QString fewerPath = WriteEdi(QStringLiteral("fewer.edi"), fewer);
    EXPECT_EQ(Import(fewerPath, header, false, {mrYes}),
              QStringList{fewerPath + QStringLiteral(", line 39: '[QSORecords;3]' counts 3 contacts, but 2 contact lines follow it")});
    fewer.removeLast();
    const QString endless = WriteEdi(QStringLiteral("endless.edi"), fewer);
    EXPECT_EQ(Import(endless, header, false, {mrYes}),
              QStringList{endless + QStringLiteral(", line 39: '[QSORecords;3]' counts 3 contacts, but 2 contact lines follow it")});

    QStringList notNumber = MinimalEdi(contacts);
    notNumber[38] = QStringLiteral("[QSORecords;two]");
    const QString nan = WriteEdi(QStringLiteral("nan.edi"), notNumber);
    EXPECT_EQ(Import(nan, header, false, {mrYes}),
              QStringList{nan + QStringLiteral(", line 39: 'two' is not a valid integer value")});
    EXPECT_EQ(header, SampleHeader());
    EXPECT_EQ(Dump(), rows);

    // Without an END line, or with an empty line after it, the file is whole.
    MakeLog(ckReg1Test);
    QStringList noEnd = MinimalEdi(contacts);
    noEnd.removeLast();
    EXPECT_EQ(Import(WriteEdi(QStringLiteral("noend.edi"), noEnd), header, true, {mrNo}), QStringList{DeleteQuestion});
    EXPECT_EQ(RowCount(), rows.size() + 2);
}

// A bad contact line is found before anything is asked or deleted.
TEST_F(EdiImport, BadContactLineKeepsTheStoredContacts)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {"240504;1x05;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'1x05' is not a valid time"},
        {"240532;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'240532' is not a valid date"},
        // A date is six digits: a blank is not skipped into another year.
        {"4 0504;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'4 0504' is not a valid date"},
        {"2405041;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'2405041' is not a valid date"},
        {"24054;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'24054' is not a valid date"},
        // A mode code is a number: "X" is none.
        {"240504;1405;S53X;X;59;003;59;001;;JN76PO;1;;;;", "'X' is not a mode code"},
        {"240504;1405;S53X;2a;59;003;59;001;;JN76PO;1;;;;", "'2a' is not a mode code"},
        {"240504;1405;S53X;-;59;003;59;001;;JN76PO;1;;;;", "'-' is not a mode code"},
        {"240504;1405;S53X;1;59;3a;59;001;;JN76PO;1;;;;", "'3a' is not a valid integer value"},
        {"240504;1405;S53X;1;59;003;59;one;;JN76PO;1;;;;", "'one' is not a valid integer value"},
        // A number holds digits only: a sign is refused, so "-1" can never be written back as "0-1".
        {"240504;1405;S53X;1;59;-1;59;001;;JN76PO;1;;;;", "'-1' is not a valid integer value"},
        {"240504;1405;S53X;1;59;003;59;-1;;JN76PO;1;;;;", "'-1' is not a valid integer value"},
        {"240504;1405;S53X;1;59;003;59;+1;;JN76PO;1;;;;", "'+1' is not a valid integer value"},
        {"240504;1405;S53X;1;59; 3;59;001;;JN76PO;1;;;;", "' 3' is not a valid integer value"},
        // A time is exactly four digits: "149" is not 14:09.
        {"240504;149;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'149' is not a valid time"},
        {"240504;14050;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'14050' is not a valid time"},
        {"240504;1 05;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'1 05' is not a valid time"},
        {";1405;S53X;1;59;003;59;001;;JN76PO;1;;;;", "'' is not a valid date"},
        // Each value as the entry line holds it: a call of letters, digits and "/" up to 14
        // characters, a report as the report editor makes it, numbers within their columns, a
        // locator's letters and digits in their places, an exchange up to 10 characters.
        {"240504;1405;s5 1xy;1;59;003;59;001;;JN76PO;1;;;;", "'s5 1xy' is not a call"},
        {"240504;1405;;1;59;003;59;001;;JN76PO;1;;;;", "'' is not a call"},
        {"240504;1405;S51ABCDEFGHIJ/P;1;59;003;59;001;;JN76PO;1;;;;", "'S51ABCDEFGHIJ/P' is not a call"},
        {"240504;1405;S5ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC;1;59;003;59;001;;JN76PO;1;;;;",
         "'S5ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB' is not a call"},
        {"240504;1405;12345;1;59;003;59;001;;JN76PO;1;;;;", "'12345' is not a call"},
        {"240504;1405;S53X;1;5x;003;59;001;;JN76PO;1;;;;", "'5x' is not a report"},
        {"240504;1405;S53X;1;59;003;60;001;;JN76PO;1;;;;", "'60' is not a report"},
        {"240504;1405;S53X;1;59;003;5999;001;;JN76PO;1;;;;", "'5999' is not a report"},
        {"240504;1405;S53X;1;59;000;59;001;;JN76PO;1;;;;", "'000' is not a number from 1 to 32767"},
        {"240504;1405;S53X;1;59;;59;001;;JN76PO;1;;;;", "'' is not a valid integer value"},
        {"240504;1405;S53X;1;59;32768;59;001;;JN76PO;1;;;;", "'32768' is not a number from 1 to 32767"},
        {"240504;1405;S53X;1;59;003;59;32768;;JN76PO;1;;;;", "'32768' is not a number from 0 to 32767"},
        {"240504;1405;S53X;1;59;003;59;001;;XX99ZZ;1;;;;", "'XX99ZZ' is not a locator"},
        {"240504;1405;S53X;1;59;003;59;001;;JN76PO1;1;;;;", "'JN76PO1' is not a locator"},
        {"240504;1405;S53X;1;59;003;59;001;;JN 76;1;;;;", "'JN 76' is not a locator"},
        {"240504;1405;S53X;1;59;003;59;001;ABCDEFGHIJK;JN76PO;1;;;;", "'ABCDEFGHIJK' is not an exchange"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString path = WriteEdi(QStringLiteral("bad.edi"),
                                      MinimalEdi({QStringLiteral("240504;1405;S51A;1;59;001;59;001;;JN76PO;1;;;;"),
                                                  QStringLiteral("240504;1406;S52A;1;59;002;59;001;;JN76PO;1;;;;"),
                                                  QString::fromLatin1(c.line)}));
        TContestHeader header = SampleHeader();
        EXPECT_EQ(Import(path, header, false, {mrYes}), QStringList{path + QStringLiteral(", line 42: ") + QString::fromLatin1(c.message)});
        EXPECT_EQ(header, SampleHeader());
        EXPECT_EQ(Dump(), rows);
    }
}

// Yes deletes the band's contacts and No keeps them; a contact the table refuses (the same date,
// time, band, number and call as a stored one) puts everything back, also after Yes.
TEST_F(EdiImport, DeleteQuestionAndAnAllOrNothingStore)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    const QString line1 = QStringLiteral("240504;1405;S51A;1;59;001;59;001;;JN76PO;1;;;;");
    const QString line2 = QStringLiteral("240504;1406;S52A;1;59;002;59;001;;JN76PO;1;;;;");

    // The same contact twice in the file: refused after the band was emptied.
    const QString twice = WriteEdi(QStringLiteral("twice.edi"), MinimalEdi({line1, line2, line2}));
    TContestHeader header = SampleHeader();
    Log->OwnWWL = QStringLiteral("IO91WM");
    QStringList messages = Import(twice, header, false, {mrYes});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], DeleteQuestion);
    EXPECT_EQ(messages[1], QStringLiteral("Line 42: S52A on 04.05.2024 14:06 is already in the log."));
    EXPECT_EQ(Dump(), rows);
    EXPECT_EQ(header, SampleHeader());
    EXPECT_EQ(Log->OwnWWL, QStringLiteral("IO91WM"));

    // No: a contact equal to a stored one is refused, nothing is appended.
    QStringList sample = Lines(TestDataPath(QStringLiteral("edi/sample_144.edi")));
    const QString stored = sample[sample.indexOf(QStringLiteral("[QSORecords;7]")) + 1];
    const QString clash = WriteEdi(QStringLiteral("clash.edi"), MinimalEdi({line1, stored}));
    EXPECT_EQ(Import(clash, header, false, {mrNo}).size(), 2);
    EXPECT_EQ(Dump(), rows);

    // No appends.
    const QString two = WriteEdi(QStringLiteral("two.edi"),
                                 MinimalEdi({QStringLiteral("240504;1405;S51A;1;59;2001;59;001;;JN76PO;1;;;;"),
                                             QStringLiteral("240504;1406;S52A;1;59;2002;59;001;;JN76PO;1;;;;")}));
    EXPECT_EQ(Import(two, header, true, {mrNo}), QStringList{DeleteQuestion});
    EXPECT_EQ(Status, QStringLiteral("Imported 9 QSO's"));
    EXPECT_EQ(RowCount(), rows.size() + 2);
    EXPECT_EQ(Log->OwnWWL, QStringLiteral("JN76TA"));

    // Yes replaces the band's contacts; other bands keep theirs.
    EXPECT_EQ(Import(two, header, true, {mrYes}), QStringList{DeleteQuestion});
    EXPECT_EQ(Status, QStringLiteral("Imported 2 QSO's"));
    EXPECT_EQ(Log->BandQSOCount(QStringLiteral("144 MHz")), 2);
    EXPECT_EQ(Log->BandQSOCount(QStringLiteral("432 MHz")), 1);
}

TEST_F(EdiImport, CommandSkipsAMissingFile)
{
    MakeSampleContest();
    TScopedMessageCapture capture;
    TContestHeader header = SampleHeader();
    EXPECT_EQ(ImportFromEDI(QString(), header, *Log), TEdiImportResult::NoFile);
    EXPECT_EQ(ImportFromEDI(TempFile(QStringLiteral("none.edi")), header, *Log), TEdiImportResult::NoFile);
    EXPECT_EQ(ImportFromEDI(Dir.path(), header, *Log), TEdiImportResult::NoFile);
    EXPECT_TRUE(capture.Messages().isEmpty());
    EXPECT_EQ(header, SampleHeader());

    const QString bad = WriteEdi(QStringLiteral("bad.edi"), {QStringLiteral("[REG1TEST;2]")});
    EXPECT_EQ(ImportFromEDI(bad, header, *Log), TEdiImportResult::Failed);
    EXPECT_EQ(capture.Messages().size(), 1);
    capture.Clear();
    capture.QueueAnswer(mrNo);
    const QString good = WriteEdi(QStringLiteral("good.edi"),
                                  MinimalEdi({QStringLiteral("240504;1405;S51A;1;59;2001;59;001;;JN76PO;1;;;;")}));
    EXPECT_EQ(ImportFromEDI(good, header, *Log), TEdiImportResult::Imported);
    EXPECT_EQ(header.ContestName, QStringLiteral("Test"));
}

// Whatever order and marks the file has, the imported band is what a rescore makes of it: the
// duplicate test sees lower numbers first, and the marks are the rules', not the file's.
TEST_F(EdiImport, ImportedBandScoresAndIsMarkedAsARescoreLeavesIt)
{
    ASSERT_TRUE(IsHomeCountryLocator(QStringLiteral("JN76PB")));
    ASSERT_TRUE(IsHomeCountryLocator(QStringLiteral("JN76PC")));
    ASSERT_FALSE(IsHomeCountryLocator(QStringLiteral("JN75XT")));
    const struct {
        const char *name;
        QStringList lines;
        const char *duplicates;   // Duplicate_QSO by number
        const char *points;       // which numbers score ("+") or not ("0")
        const char *maratonWWL;   // New_WWL of the marathon; the other kinds keep none
    } cases[] = {
        {"numbers 2 and 1 in file order",
         {"240504;1402;S51A/P;1;59;002;59;002;;JN76PB;70;;;;", "240504;1401;S51A;1;59;001;59;001;;JN76PB;70;;;;"},
         "1:- 2:D", "1:+ 2:0", "1:N 2:-"},
        {"marks the rules do not give",
         {"240504;0801;S51A;2;599;002;599;002;;JN76PB;9;;N;;", "240504;0800;S52B;1;59;001;59;001;;JN76PB;9;;N;;",
          "240504;0803;S53C;6;59;003;59;003;;JN76PC;9;N;;N;", "240504;0804;9A1A;1;59;004;59;004;;JN75XT;9;;N;;"},
         "1:- 2:- 3:- 4:-", "1:+ 2:+ 3:+ 4:+", "1:N 2:- 3:N 4:-"},
        {"';' and ' ' in the mark field",
         {"240504;1401;S51A;1;59;001;59;001;;JN76PB;1;;;;;", "240504;1402;S52B;1;59;002;59;002;;JN76PC;1;;;; "},
         "1:- 2:-", "1:+ 2:+", "1:N 2:N"},
        {"the organiser's D, no received number and an unusable locator",
         {"240504;1405;S51A;1;59;005;59;005;;JN76PB;1;;;;D", "240504;1406;S52B;1;59;006;59;;;JN76PB;1;;;;",
          "240504;1401;S53C;1;59;001;59;001;;JN76PC;1;;;;", "240504;1402;S53C/P;1;59;002;59;;;JN76PC;0;;;;D",
          "240504;1403;S54D;1;59;003;59;003;;JN76**;1;;;;", "240504;1404;S54D/P;1;59;004;59;004;;JN76PB;1;;;;"},
         // 5 is no duplicate by the rules: unclaimed without a mark; 2 is one: "D"; 4 is no
         // duplicate, as 3 scores nothing.
         "1:- 2:D 3:- 4:- 5:- 6:-", "1:+ 2:0 3:0 4:+ 5:0 6:0", "1:N 2:- 3:- 4:N 5:- 6:-"},
    };
    for (TContestKind kind : ImportingKinds()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(int(kind)));
            EmptyContest(kind);
            TContestHeader header;
            EXPECT_EQ(Import(WriteEdi(QStringLiteral("marks.edi"), MinimalEdi(c.lines)), header, true), QStringList());
            const QString band = QStringLiteral("144 MHz");
            EXPECT_EQ(Marks(band, "Duplicate_QSO"), QString::fromLatin1(c.duplicates));
            QStringList scoring;
            TQuery query(*Db, QStringLiteral("SELECT Sent_QSO_number, QSO_points FROM %1 ORDER BY Sent_QSO_number").arg(ContestTableName));
            while (query.Next())
                scoring << query.Text(0) + (query.Int(1) > 0 ? QStringLiteral(":+") : QStringLiteral(":0"));
            EXPECT_EQ(scoring.join(QLatin1Char(' ')), QString::fromLatin1(c.points));
            const QString none = Marks(band, "NULL");
            EXPECT_EQ(Marks(band, "New_WWL"), kind == ckZRSMaraton ? QString::fromLatin1(c.maratonWWL) : none);
            EXPECT_EQ(Marks(band, "New_DXCC"), none);
            EXPECT_EQ(Marks(band, "New_Exchange"), none);

            const qint64 score = Log->BandScore(band);
            EXPECT_GT(score, 0);
            const QStringList rows = Dump();
            Log->RecalculateScore();
            EXPECT_EQ(Log->BandScore(band), score);
            EXPECT_EQ(Dump(), rows);
        }
    }
}

// An import appended to a band's contacts scores the whole band as a rescore does: a stored
// contact with a higher number becomes the duplicate of an imported one.
TEST_F(EdiImport, AppendedContactsRescoreTheBand)
{
    for (TContestKind kind : ImportingKinds()) {
        SCOPED_TRACE(int(kind));
        EmptyContest(kind);
        SetBand(QStringLiteral("144 MHz"));
        View.Set(C::Sent_QSO_number, QStringLiteral("10"));
        Enter(QStringLiteral("S51A"), QStringLiteral("JN76PB"));
        EXPECT_GT(Points(10), 0);
        TContestHeader header;
        EXPECT_EQ(Import(WriteEdi(QStringLiteral("append.edi"),
                                  MinimalEdi({QStringLiteral("240504;1401;S51A/P;1;59;001;59;001;;JN76PB;1;;;;")})),
                         header, true, {mrNo}),
                  QStringList{DeleteQuestion});
        EXPECT_GT(Points(1), 0);
        EXPECT_EQ(Points(10), 0);
        EXPECT_EQ(Flag(10, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
        QStringList rows = Dump();
        Log->RecalculateScore();
        EXPECT_EQ(Dump(), rows);

        // A stored contact whose points are stale (its locator no longer scores) makes no
        // duplicate of the imported one once the band is rescored.
        EmptyContest(kind);
        Enter(QStringLiteral("S51A"), QStringLiteral("JN76PB"));
        Exec("UPDATE %1 SET Received_WWL='JN76?\?'");
        ASSERT_GT(Points(1), 0);
        EXPECT_EQ(Import(WriteEdi(QStringLiteral("stale.edi"),
                                  MinimalEdi({QStringLiteral("240504;1401;S51A/P;1;59;002;59;002;;JN76PC;1;;;;")})),
                         header, true, {mrNo}),
                  QStringList{DeleteQuestion});
        EXPECT_EQ(Points(1), 0);
        EXPECT_GT(Points(2), 0);
        EXPECT_EQ(Flag(2, QStringLiteral("Duplicate_QSO")), QString());
        rows = Dump();
        Log->RecalculateScore();
        EXPECT_EQ(Dump(), rows);
    }
}

// Every fixture that imports goes out and comes back unchanged: each exported contact line is a
// valid one, and the second import stores what the first did.
TEST_F(EdiImport, EveryFixtureRoundTrips)
{
    const QDir folder(TestDataPath(QStringLiteral("edi")));
    const QStringList fixtures = folder.entryList({QStringLiteral("*.edi")}, QDir::Files, QDir::Name);
    ASSERT_GE(fixtures.size(), 3);
    for (TContestKind kind : ImportingKinds()) {
        for (const QString &fixture : fixtures) {
            SCOPED_TRACE(fixture.toStdString() + ", kind " + std::to_string(int(kind)));
            EmptyContest(kind);
            TContestHeader first;
            EXPECT_EQ(Import(folder.filePath(fixture), first, true), QStringList());
            const QStringList rows = Dump();
            ASSERT_FALSE(rows.isEmpty());
            TBandIndex band = 0;
            for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n)
                if (first.Bands[n].Active)
                    band = n;
            const QStringList exported = Export(first, band, QStringLiteral("again.edi"));

            EmptyContest(kind);
            TContestHeader second;
            EXPECT_EQ(Import(TempFile(QStringLiteral("again.edi")), second, true), QStringList());
            EXPECT_EQ(Dump(), rows);
            EXPECT_EQ(second, first);
            EXPECT_EQ(Export(second, band, QStringLiteral("third.edi")), exported);
        }
    }
}

// The contact lines of the two fixtures of other loggers, as they are stored.
TEST_F(EdiImport, OtherLoggersFilesAreScoredByTheRules)
{
    MakeLog(ckReg1Test);
    TContestHeader header;
    EXPECT_EQ(Import(TestDataPath(QStringLiteral("edi/unordered_432.edi")), header, true), QStringList());
    const QString uhf = QStringLiteral("432 MHz");
    EXPECT_EQ(Marks(uhf, "Duplicate_QSO"), QStringLiteral("1:- 2:D 3:- 4:- 5:- 6:D"));
    EXPECT_EQ(Marks(uhf, "QSO_points"),
              QStringLiteral("1:%1 2:0 3:%2 4:0 5:%3 6:0")
                  .arg(QRB(QStringLiteral("JN76TA"), QStringLiteral("JN76PO")))
                  .arg(QRB(QStringLiteral("JN76TA"), QStringLiteral("JN75XT")))
                  .arg(QRB(QStringLiteral("JN76TA"), QStringLiteral("JO70FE"))));
    EXPECT_EQ(Marks(uhf, "New_WWL"), QStringLiteral("1:- 2:- 3:- 4:- 5:- 6:-"));
    EXPECT_EQ(Cell(uhf, 4, QStringLiteral("Received_WWL")), QStringLiteral("JN58??"));

    // The marathon's multiplier is its New_WWL marks: the file's three wrong ones would count.
    Exec("DELETE FROM %1");
    MakeLog(ckZRSMaraton);
    EXPECT_EQ(Import(TestDataPath(QStringLiteral("edi/maraton_144.edi")), header, true), QStringList());
    const QString vhf = QStringLiteral("144 MHz");
    EXPECT_EQ(Marks(vhf, "New_WWL"), QStringLiteral("1:N 2:- 3:N 4:- 5:-"));
    EXPECT_EQ(Marks(vhf, "Duplicate_QSO"), QStringLiteral("1:- 2:- 3:- 4:- 5:D"));
    const qint64 points = Log->BandSumPoints(vhf);
    EXPECT_EQ(Log->BandScore(vhf), points * 2);
    Log->RecalculateScore();
    EXPECT_EQ(Log->BandScore(vhf), points * 2);
}

namespace {

// A log that runs out of memory while the second contact is stored.
class TOutOfMemoryLog : public TLogReg1Test {
public:
    using TLogReg1Test::TLogReg1Test;
    bool IsNewDXCC(const TQSORecord &Record) override
    {
        if (++Calls == 2)
            throw std::bad_alloc();
        return TLogReg1Test::IsNewDXCC(Record);
    }
    int Calls = 0;
};

}

// Running out of memory is told as a file too large, and nothing changes: the band's deleted
// contacts come back and the log keeps its own locator.
TEST_F(EdiImport, FileTooLargeForMemoryChangesNothing)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    auto log = std::make_unique<TOutOfMemoryLog>(QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
    log->OwnWWL = QStringLiteral("IO91WM");
    const QString path = WriteEdi(QStringLiteral("big.edi"),
                                  MinimalEdi({QStringLiteral("240504;1405;S51A;1;59;001;59;001;;JN76PO;1;;;;"),
                                              QStringLiteral("240504;1406;S52A;1;59;002;59;001;;JN76PO;1;;;;")}));
    TContestHeader header = SampleHeader();
    TScopedMessageCapture capture;
    capture.QueueAnswer(mrYes);
    EXPECT_FALSE(ImportEdiFile(path, header, *log));
    EXPECT_EQ(log->Calls, 2);
    EXPECT_EQ(capture.Texts(), QStringList({DeleteQuestion, QStringLiteral("File is too large to import")}));
    EXPECT_EQ(capture.Messages().last().DlgType, mtError);
    EXPECT_EQ(Dump(), rows);
    EXPECT_EQ(header, SampleHeader());
    EXPECT_EQ(log->OwnWWL, QStringLiteral("IO91WM"));
}

// A failed store puts back the contest object's own copy of the header: every band's station
// data and the operator list as well as the station fields.
TEST_F(EdiImport, FailedImportPutsBackTheLogsBandDataAndOperators)
{
    MakeSampleContest();
    auto state = [this] {
        QStringList fields = {Log->OwnCall, Log->OwnWWL, Log->ContestName, Log->Address1, Log->Address2,
                              Log->DateStart.toString(Qt::ISODate), Log->DateEnd.toString(Qt::ISODate),
                              Log->Operators.join(QLatin1Char(','))};
        for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n) {
            const TBandData *band = Log->BandData(n);
            fields << QStringList{band->Category, band->TXPower, band->RX, band->TX, band->Antennas}.join(QLatin1Char('|'));
        }
        return fields;
    };
    Log->OwnCall = QStringLiteral("S50OLD");
    Log->ContestName = QStringLiteral("Old contest");
    Log->Operators = QStringList{QStringLiteral("S59X"), QStringLiteral("S58Y")};
    for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n) {
        TBandData *band = Log->BandData(n);
        band->Category = QStringLiteral("category %1").arg(n);
        band->TXPower = QStringLiteral("power %1").arg(n);
        band->RX = QStringLiteral("rx %1").arg(n);
        band->TX = QStringLiteral("tx %1").arg(n);
        band->Antennas = QStringLiteral("antennas %1").arg(n);
    }
    const QStringList before = state();
    const QStringList rows = Dump();

    const QString line = QStringLiteral("240504;1405;S51A;1;59;001;59;001;;JN76PO;1;;;;");
    const QString twice = WriteEdi(QStringLiteral("twice.edi"), MinimalEdi({line, line}));
    TContestHeader header = SampleHeader();  // other band data and operators than the log's
    const QStringList messages = Import(twice, header, false, {mrYes});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Line 41: S51A on 04.05.2024 14:05 is already in the log."));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Dump(), rows);
    EXPECT_EQ(header, SampleHeader());

    // The same file without the clash goes in and takes the file's data.
    EXPECT_EQ(Import(WriteEdi(QStringLiteral("once.edi"), MinimalEdi({line})), header, true, {mrYes}),
              QStringList{DeleteQuestion});
    EXPECT_EQ(Log->BandData(3)->Category, QStringLiteral("SO"));
    EXPECT_EQ(Log->BandData(3)->TX, QString());  // the file's empty STXEq
    EXPECT_EQ(Log->BandData(4)->Category, QStringLiteral("SINGLE"));
    EXPECT_EQ(Log->Operators, QStringList({"S51A", "S52B", "S56F", "S54D", "S55E"}));
}

// The contest's dates and each contact's date are whole dates of the years a contact may have
// (1990 to next year): a blank, a NUL or a year far off is refused naming the file, line and
// value, never stored as another date.
TEST_F(EdiImport, DatesAreWholeAndWithinTheContactYears)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    const QString range = QStringLiteral(" is not a date from 1990 to %1").arg(LastContactYear());
    const QString good = QStringLiteral("240504;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;");
    const struct {
        QString tdate;
        QString contact;
        int line;
        QString message;
    } cases[] = {
        {QStringLiteral("24160504;24160505"), good, 3, QStringLiteral("'24160504'") + range},
        {QStringLiteral("19890504;19890505"), good, 3, QStringLiteral("'19890504'") + range},
        {QStringLiteral("20240504;20240532"), good, 3, QStringLiteral("'20240532' is not a valid date")},
        {QStringLiteral("2024 504;20240505"), good, 3, QStringLiteral("'2024 504' is not a valid date")},
        {QStringLiteral("20240504"), good, 3, QStringLiteral("'' is not a valid date")},
        {QStringLiteral("20240504;20240505"), QStringLiteral("24") + QChar(0) + QStringLiteral("504;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;"),
         40, QStringLiteral("'24?504' is not a valid date")},
        // The century is the contest's: 99 is 2099.
        {QStringLiteral("20240504;20240505"), QStringLiteral("990504;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;"), 40,
         QStringLiteral("'990504'") + range},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tdate.toStdString());
        const QString path = WriteEdi(QStringLiteral("date.edi"), MinimalEdi({c.contact}, c.tdate));
        TContestHeader header = SampleHeader();
        EXPECT_EQ(Import(path, header, false, {mrYes}),
                  QStringList{path + QStringLiteral(", line %1: ").arg(c.line) + c.message});
        EXPECT_EQ(header, SampleHeader());
        EXPECT_EQ(Dump(), rows);
    }
}

// Files no contest log is as large as are refused, and memory stays within a small multiple of
// the file: one past the import cap, 50 MB of empty remark lines, a count past what a band can
// number. Nothing changes.
TEST_F(EdiImport, HugeFilesAreRefusedWithinBoundedMemory)
{
    MakeSampleContest();
    const QStringList rows = Dump();
    TContestHeader header = SampleHeader();

    const QString large = TempFile(QStringLiteral("large.edi"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(MaxImportFileBytes + 1));  // sparse: no disk is filled
    }
    EXPECT_EQ(Import(large, header, false),
              QStringList{QStringLiteral("Cannot read %1: the file is too large (104,857,601 bytes, at most 100 MB).").arg(large)});

    QStringList remarks = MinimalEdi({});
    const int fileBytes = 50 * 1024 * 1024;
    QByteArray bytes = EncodeText(remarks.mid(0, 38).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    bytes.append(QByteArray(fileBytes, '\n'));
    bytes.append(EncodeText(remarks.mid(38).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    const QString empty = TempFile(QStringLiteral("remarks.edi"));
    WriteBytes(empty, bytes);
    bytes.clear();
    bytes.squeeze();
    QStringList messages;
    const qint64 growth = PeakMemoryGrowth([&] { messages = Import(empty, header, false); });
    EXPECT_EQ(messages, QStringList{empty + QStringLiteral(", line 1039: the [Remarks] section holds more than 1000 lines")});
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 6 * qint64(fileBytes));

    QStringList many = MinimalEdi({QStringLiteral("240504;1405;S53X;1;59;003;59;001;;JN76PO;1;;;;")});
    many[38] = QStringLiteral("[QSORecords;40000]");
    const QString count = WriteEdi(QStringLiteral("count.edi"), many);
    EXPECT_EQ(Import(count, header, false),
              QStringList{count + QStringLiteral(", line 39: '[QSORecords;40000]' counts 40000 contacts, more than a band can number (32767)")});
    EXPECT_EQ(header, SampleHeader());
    EXPECT_EQ(Dump(), rows);
}
