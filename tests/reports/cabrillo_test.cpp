// Cabrillo of the KV contest: the band's file byte for byte, reports and long calls in their
// columns, every remark line as SOAPBOX, the reader's contacts, round trip and refused files.
#include "export_fixture.h"
#include "core/contact_checks.h"
#include "reports/cabrillo.h"
#include <QTemporaryDir>

namespace {

class Cabrillo : public ExportFixture {
protected:
    // The same station goes into every export here; with it the seventh output line reads
    // "CATEGORY-OVERLAY: NOVINCI", while a default-constructed station leaves that line empty
    // after the colon.
    TCabrilloStation Station() const { return {QStringLiteral("Team A"), QStringLiteral("88"), true}; }

    // Exports the 3,5 MHz band of the fixture's log into a temporary file and returns the file's
    // lines. The default name "out.cbr" is the file that the import cases later read back.
    QStringList Export(const TContestHeader &header, const QString &name = QStringLiteral("out.cbr"))
    {
        auto query = OpenEdiBandQuery(*Log, QStringLiteral("3,5 MHz"));
        // Collects every message shown while exporting, so that the expectation below can demand
        // that none appeared and a successful export stays silent.
        TScopedMessageCapture capture;
        EXPECT_TRUE(ExportKVPCabrillo(TempFile(name), *query, *Log, header, Station(), 16, QStringLiteral("Tropolog"),
                                      QStringLiteral("1.0")));
        EXPECT_TRUE(capture.Messages().isEmpty());
        return Lines(TempFile(name));
    }

    // "band|number|call|date|time|mode|sent|received|exchange|points|wwl"
    QStringList Contacts()
    {
        QStringList rows;
        // Ordering by band and then by sent number makes the list the same on every run, so it can
        // be compared with a fixed list.
        TQuery query(*Db, QStringLiteral("SELECT Band, Sent_QSO_number, Call, Date, Time, Mode, Sent_RST, Received_RST,"
                                         " Received_Exchange, QSO_points, Received_WWL FROM %1 ORDER BY Band, Sent_QSO_number")
                              .arg(ContestTableName));
        while (query.Next()) {
            QStringList cells;
            // Eleven cells, one for each column in the SELECT above, in the order given in the
            // comment over this method.
            for (int i = 0; i < 11; ++i)
                cells << query.Text(i);
            // An empty cell leaves nothing between its bars, so a contact with no locator ends in
            // "|", as in "…|88|1|".
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

}

TEST_F(Cabrillo, BandFileByteForByte)
{
    // Builds the contest whose 3,5 MHz band holds the three contacts that the expected QSO lines
    // below show.
    MakeKVPContest();
    Export(KVPHeader());
    // Compares the written file with the stored "kvp.cbr" byte for byte, so any change in spacing,
    // header order or line endings shows here.
    ExpectGolden(TempFile(QStringLiteral("out.cbr")), QStringLiteral("kvp.cbr"));
}

TEST_F(Cabrillo, QSOLineColumnsAndSoapbox)
{
    MakeKVPContest();
    TContestHeader header = KVPHeader();
    // Three comment strings must give three SOAPBOX lines, one for each string, in the same order.
    header.Comments[0] = QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    const QStringList lines = Export(header);
    EXPECT_EQ(lines.filter(QStringLiteral("SOAPBOX: ")),
              QStringList({QStringLiteral("SOAPBOX: one"), QStringLiteral("SOAPBOX: two"), QStringLiteral("SOAPBOX: three")}));
    // Index 6 is the seventh line of the file, where the overlay category sits for this header and
    // station.
    EXPECT_EQ(lines.at(6), QStringLiteral("CATEGORY-OVERLAY: NOVINCI"));
    const QStringList qso = lines.filter(QStringLiteral("QSO:"));
    // Only the contacts of the 3,5 MHz band are written, and the contest holds three of them
    // there.
    ASSERT_EQ(qso.size(), 3);
    // A 2-character report gets a blank in front; calls keep their columns.
    EXPECT_EQ(qso[0], QStringLiteral("QSO:  3500 PH  2024-03-02 0700 S59ABC           59  88     S51A            59  88"));
    EXPECT_EQ(qso[1], QStringLiteral("QSO:  3500 CW  2024-03-02 0701 S59ABC          599  88     S52BB          579  01"));
    // A call of 14 characters, the most a call holds, keeps a blank before the report.
    EXPECT_EQ(qso[2], QStringLiteral("QSO:  3500 PH  2024-03-02 0702 S59ABC           59  88     S59ABCDEFG/QRP  58  75"));

    // A single comment and an own call that fills the whole call column, so the export also has to
    // keep the blank on the sent side.
    header.Comments[0] = QStringList{QStringLiteral("only")};
    header.Call = QStringLiteral("S59ABCDEF/QRPP");  // 14 characters
    const QStringList single = Export(header);
    EXPECT_EQ(single.filter(QStringLiteral("SOAPBOX: ")), QStringList({QStringLiteral("SOAPBOX: only")}));
    // Entry 1 is the CW contact; the own call of 14 characters is followed by two blanks and the
    // three-place report "599".
    EXPECT_TRUE(single.filter(QStringLiteral("QSO:")).at(1).contains(QStringLiteral(" S59ABCDEF/QRPP  599  88")));
    TCabrilloStation plain;
    auto query = OpenEdiBandQuery(*Log, QStringLiteral("3,5 MHz"));
    // CabrilloLines builds the lines without writing a file. With a default station and the same
    // header, the overlay line keeps its key and has no value.
    EXPECT_EQ(CabrilloLines(*query, *Log, header, plain, 16, "T", "1").at(6), QStringLiteral("CATEGORY-OVERLAY: "));
}

TEST(NextCabrilloToken, SplitsAtBlanks)
{
    QString line = QStringLiteral("3500 PH   2024-03-02");
    QString token;
    // Each call takes the leading word into the token and cuts it from the line, together with the
    // blank after it. Here "3500" leaves "PH   2024-03-02", whose inner blanks are skipped by the
    // next call.
    NextCabrilloToken(line, token);
    EXPECT_EQ(token, QStringLiteral("3500"));
    EXPECT_EQ(line, QStringLiteral("PH   2024-03-02"));
    NextCabrilloToken(line, token);
    NextCabrilloToken(line, token);
    EXPECT_EQ(token, QStringLiteral("2024-03-02"));
    // Taking the last word empties the line. One more call then yields an empty token rather than
    // keeping the previous one.
    EXPECT_EQ(line, QString());
    NextCabrilloToken(line, token);
    EXPECT_EQ(token, QString());
    EXPECT_EQ(CabrilloMode(QStringLiteral("CW")), QStringLiteral("CW"));
    // Only the upper-case "CW" maps to CW here; the lower-case form falls through to PH.
    EXPECT_EQ(CabrilloMode(QStringLiteral("cw")), QStringLiteral("PH"));
}

// The exported file read back into the band: asked first, Yes replaces the band's contacts with
// the same calls, reports, exchanges, dates and times, SSB at 1 and CW at 2 points, numbered in
// file order; other bands stay.
TEST_F(Cabrillo, RoundTripReplacesTheBand)
{
    MakeKVPContest();
    Export(KVPHeader());
    // A contact on another band, entered before the import, has to survive the replacement of the
    // 3,5 MHz band.
    SetBand(QStringLiteral("144 MHz"));
    View.Set(C::Date, QStringLiteral("02.03.2024"));
    EnterKVP("08:00", "S55ZZ", "SSB", "59", "59", "11");
    // Setting every 3,5 MHz point value to 7 shows that the imported rows get their points from
    // the contest's rules (1 for SSB, 2 for CW) rather than from what was stored before.
    Exec("UPDATE %1 SET QSO_points=7 WHERE Band='3,5 MHz'");
    TScopedMessageCapture capture;
    // Answers Yes to the delete question, so the band's existing contacts are removed before the
    // file's contacts are stored.
    capture.QueueAnswer(mrYes);
    ASSERT_EQ(ImportKVPCabrillo(TempFile(QStringLiteral("out.cbr")), *Log, QStringLiteral("3,5 MHz")),
              TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Texts(), QStringList({QStringLiteral("Do you want to delete existing qso's from log"),
                                            QStringLiteral("out.cbr: 3 contacts stored: 3 on 3,5 MHz.")}));
    // The 144 MHz row's points are read from the database, not fixed here, because only the 3,5
    // MHz band is expected to change. The imported rows have empty locators and are numbered 1 to
    // 3 in file order.
    EXPECT_EQ(Contacts(), QStringList({
                              "144 MHz|1|S55ZZ|2024-03-02|08:00|SSB|59|59|11|" + Cell("144 MHz", 1, "QSO_points") + "|JN",
                              "3,5 MHz|1|S51A|2024-03-02|07:00|SSB|59|59|88|1|",
                              "3,5 MHz|2|S52BB|2024-03-02|07:01|CW|599|579|01|2|",
                              "3,5 MHz|3|S59ABCDEFG/QRP|2024-03-02|07:02|SSB|59|58|75|1|",
                          }));
}

// Into an empty contest the file gives back every field it carries: call, date, time, mode,
// both reports and the received exchange, without a question.
TEST_F(Cabrillo, RoundTripIntoAnEmptyContest)
{
    MakeKVPContest();
    Export(KVPHeader());
    // Reads only the eight fields a Cabrillo QSO line carries, ordered by date and time, so that
    // rows in two databases can be compared whatever their row ids.
    const auto carried = [](TDatabase &db) {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT Band, Call, Date, Time, Mode, Sent_RST, Received_RST, Received_Exchange"
                                        " FROM %1 ORDER BY Date, Time")
                             .arg(ContestTableName));
        while (query.Next())
            rows << RowText(query, 8);
        return rows;
    };
    // Snapshot of the exported contacts, taken before anything is imported.
    const QStringList original = carried(*Db);
    ASSERT_EQ(original.size(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Empty.dat"));
    // A new log file in its own temporary directory, with a fresh KV contest log whose band is
    // still empty.
    CreateLogTable(file);
    auto db = OpenLogTable(file);
    auto log = CreateContestLog(ckKVP, QStringLiteral("Tropolog"), QStringLiteral("1.0"), db.get());
    // No answer is queued: importing into an empty band must not ask anything, and the single
    // summary message checked below proves it.
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportKVPCabrillo(TempFile(QStringLiteral("out.cbr")), *log, QStringLiteral("3,5 MHz")),
              TImportResult::Imported);
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("out.cbr: 3 contacts stored: 3 on 3,5 MHz.")});
    EXPECT_EQ(carried(*db), original);
}

// No keeps the band's contacts and adds the file's; a contact already stored is not stored
// twice. An empty band is filled without a question.
TEST_F(Cabrillo, NoKeepsTheBandAndStoresNothingTwice)
{
    MakeKVPContest();
    Export(KVPHeader());
    // Snapshot of all rows, used to show that exactly one row is added.
    const QStringList before = Dump();
    // The first QSO line repeats S51A at 07:00, which the exported contest already holds; only the
    // S53CC line is new.
    const QString path = WriteEdi(QStringLiteral("more.cbr"),
                                  {QStringLiteral("START-OF-LOG: 3.0"),
                                   QStringLiteral("QSO:  3500 PH  2024-03-02 0700 S59ABC 59 88 S51A 59 88"),
                                   QStringLiteral("QSO:  3500 PH  2024-03-02 0710 S59ABC 59 88 S53CC 59 77"),
                                   QStringLiteral("END-OF-LOG:")});
    TScopedMessageCapture capture;
    capture.QueueAnswer(mrNo);
    ASSERT_EQ(ImportKVPCabrillo(path, *Log, QStringLiteral("3,5 MHz")), TImportResult::Imported);
    EXPECT_EQ(capture.Texts(),
              QStringList({QStringLiteral("Do you want to delete existing qso's from log"),
                           QStringLiteral("more.cbr: 1 contact stored: 1 on 3,5 MHz.\n1 contact already in the log, not "
                                          "stored again (the first: line 2, S51A 02.03.2024 07:00 on 3,5 MHz).")}));
    EXPECT_EQ(RowCount(), before.size() + 1);
    // The new contact takes number 4, after the three contacts kept on the band.
    EXPECT_EQ(Cell(QStringLiteral("3,5 MHz"), 4, QStringLiteral("Call")), QStringLiteral("S53CC"));

    // Empties the table, so the second import of the same file stores both lines and asks nothing.
    Exec("DELETE FROM %1");
    capture.Clear();
    ASSERT_EQ(ImportKVPCabrillo(path, *Log, QStringLiteral("3,5 MHz")), TImportResult::Imported);
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("more.cbr: 2 contacts stored: 2 on 3,5 MHz.")});
}

// What other loggers write reads as well: words parted by tabs, "X-QSO:" lines passed over, an
// exchange of two words, another contest's line with a sent exchange of two words, Cabrillo's
// band names, FM (stored, scored by the contest's rules).
TEST_F(Cabrillo, LinesOfOtherLoggersFitTheirColumns)
{
    MakeKVPContest();
    // With the table empty, the single row read after each import can only come from that case's
    // QSO line.
    Exec("DELETE FROM %1");
    // Each case gives the band imported into, one QSO line and the row it must leave. For example,
    // "limits" stores the received report 57S as "57s" and keeps an exchange of exactly 10
    // characters.
    const struct {
        const char *name;
        const char *band;
        const char *line;
        const char *contact;  // "call|mode|sent|received|exchange|points"
    } cases[] = {
        {"ours", "3,5 MHz", "QSO:  3500 PH  2024-03-02 0800 S59ABC           59  88     S51A            59  88",
         "S51A|SSB|59|59|88|1"},
        {"tabs", "3,5 MHz", "QSO:\t3550\tCW\t2024-03-02\t0800\tS59ABC\t599\t88\tS51A\t579\t01", "S51A|CW|599|579|01|2"},
        {"two-word exchange", "3,5 MHz", "QSO: 3500 PH 2024-03-02 0800 S59ABC 59 88 S51A 59 12 A", "S51A|SSB|59|59|12 A|1"},
        {"two-word sent exchange", "3,5 MHz", "QSO: 3700 PH 2024-03-02 0800 YO5XYZ 59 018 TM YO5OBA 59 003 BH",
         "YO5OBA|SSB|59|59|003 BH|1"},
        {"locator exchange", "144 MHz", "qso: 144 fm 2024-03-02 0800 S59ABC 59 001 JN76TA S51A 59 002 JN75XT",
         "S51A|FM|59|59|002 JN75XT|0"},  // FM scores nothing in the KV contest
        {"kHz on 144 MHz", "144 MHz", "QSO: 144300 CW 2024-03-02 0800 S59ABC 599 001 S51A 599 002", "S51A|CW|599|599|002|2"},
        {"24 GHz", "24 GHz", "QSO: 24G PH 2024-03-02 0800 S59ABC 59 001 S51A 59 002", "S51A|SSB|59|59|002|1"},
        // Values at their limits: a call of 14 characters, an exchange of 10, report letters.
        {"Force QSO's call", "3,5 MHz", "QSO: 3500 PH 2024-03-02 0800 S59ABC 59 88 ERROR 59 01", "ERROR|SSB|59|59|01|1"},
        {"limits", "3,5 MHz", "QSO: 3500 PH 2024-03-02 0800 S59ABC 59a 88 S51ABCDEFGH/PP 57S ABCDEFGHIJ",
         "S51ABCDEFGH/PP|SSB|59a|57s|ABCDEFGHIJ|1"},
    };
    for (const auto &c : cases) {
        // Each file also carries an X-QSO line, and the check that exactly one row exists shows
        // that this line is not stored.
        const QString path = WriteEdi(QStringLiteral("other.cbr"),
                                      {QStringLiteral("START-OF-LOG: 3.0"), QStringLiteral("CALLSIGN: S59ABC"),
                                       QStringLiteral("X-QSO: 3500 CW 2024-03-02 0759 S59ABC 599 88 S55X 599 01"),
                                       QString::fromLatin1(c.line), QStringLiteral("END-OF-LOG:")});
        TScopedMessageCapture capture;
        ASSERT_EQ(ImportKVPCabrillo(path, *Log, QString::fromLatin1(c.band)), TImportResult::Imported)
            << c.name << capture.Texts().join(QLatin1Char('\n')).toStdString();
        TQuery row(*Db, QStringLiteral("SELECT Call, Mode, Sent_RST, Received_RST, Received_Exchange, QSO_points, Band"
                                       " FROM %1")
                            .arg(ContestTableName));
        QStringList rows;
        while (row.Next())
            rows << QStringList({row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5)})
                        .join(QLatin1Char('|'));
        EXPECT_EQ(rows, QStringList{QString::fromLatin1(c.contact)}) << c.name;
        // Clears the stored row so that the next case starts from an empty table again.
        Exec("DELETE FROM %1");
    }
}

// A file without a readable QSO line, a line on another band or a line whose words do not fit
// their columns is refused before anything changes; the message names the file and the line.
TEST_F(Cabrillo, RefusedFilesChangeNothing)
{
    MakeKVPContest();
    const QByteArray head = "START-OF-LOG: 2.0\r\nCALLSIGN: S59ABC\r\n"
                            "QSO:  3500 PH  2024-03-02 0800 S59ABC 59  88 S51Q 59 01\r\n";
    QByteArray utf16;
    // Writes each byte followed by a zero byte; together with the FF FE mark added below, this
    // gives a little-endian UTF-16 copy that is read as having no QSO line.
    for (const char c : QByteArray(head + "END-OF-LOG:\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    // For "line of 1001 characters", the line up to and including the blank after "01" is 56
    // characters, plus 945 'A's gives 1001. The message quotes only its first 40 characters, up to
    // the sent report "59".
    const struct {
        const char *name;
        QByteArray text;
        const char *message;
    } cases[] = {
        {"empty file", "", "bad.cbr: no QSO line"},
        {"binary bytes", QByteArray("\x00\x01QS\xffO:\x00", 9), "bad.cbr: no QSO line"},
        {"UTF-16 copy", "\xff\xfe" + utf16, "bad.cbr: no QSO line"},
        {"header only", "START-OF-LOG: 3.0\r\nCALLSIGN: S59ABC\r\nEND-OF-LOG:\r\n", "bad.cbr: no QSO line"},
        {"only QSO: words", "QSO:\r\nQSO: QSO:\r\n", "Error: file bad.cbr, line 1: not a frequency of a band ''"},
        {"another band", head + "QSO: 144000 PH 2024-03-02 0801 S59ABC 59 88 S51R 59 01",
         "Error: file bad.cbr, line 4: frequency not on 3,5 MHz '144000'"},
        {"no band", head + "QSO:  7050 PH  2024-03-02 0801 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a frequency of a band '7050'"},
        {"bad frequency", head + "QSO:  35OO PH  2024-03-02 0801 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a frequency of a band '35OO'"},
        {"bad mode", head + "QSO:  3500 RY  2024-03-02 0801 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a mode (PH, CW or FM) 'RY'"},
        {"bad date", head + "QSO:  3500 PH  2024-02-30 0801 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a date '2024-02-30'"},
        {"year 1", head + "QSO:  3500 PH  0001-03-02 0801 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a date from 1990 to {last} '0001-03-02'"},
        {"year 2416", head + "QSO:  3500 PH  2416-03-02 0801 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a date from 1990 to {last} '2416-03-02'"},
        {"line of 1001 characters", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59  88 S51R 59 01 " + QByteArray(945, 'A'),
         "Error: file bad.cbr, line 4: QSO line longer than 1000 characters 'QSO:  3500 PH  2024-03-02 0801 S59ABC 59'"},
        {"bad time", head + "QSO:  3500 PH  2024-03-02 08x1 S59ABC 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a time '08X1'"},
        {"own call missing", head + "QSO:  3500 PH  2024-03-02 0801 59  88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a call '59'"},
        {"bad report", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 5NN 88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a report '5NN'"},
        {"worked call missing", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59  88 59 01",
         "Error: file bad.cbr, line 4: no call followed by a report '88 59 01'"},
        {"long exchange", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59 88 S51R 59 01 JN76TA LJUBLJANA",
         "Error: file bad.cbr, line 4: exchange longer than 10 characters '01 JN76TA LJUBLJANA'"},
        {"exchange of 11 characters", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59 88 S51R 59 ABCDEFGHIJK",
         "Error: file bad.cbr, line 4: exchange longer than 10 characters 'ABCDEFGHIJK'"},
        // The worked call is the first call after the sent report, and a report follows it: a
        // serial or a call in the report column refuses the line instead of shifting it.
        {"serial as report", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59 88 S51R 001 59 01",
         "Error: file bad.cbr, line 4: no report after the call 'S51R 001'"},
        {"call in the report column", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59 88 S51R S52Q 59 01",
         "Error: file bad.cbr, line 4: no report after the call 'S51R S52Q'"},
        {"report 69", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59 88 S51R 69 01",
         "Error: file bad.cbr, line 4: no report after the call 'S51R 69'"},
        {"call of 15 characters", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 59 88 S51ABCDEFGHIJ/P 59 01",
         "Error: file bad.cbr, line 4: no call followed by a report '88 S51ABCDEFGHIJ/P 59 01'"},
        {"own call of 15 characters", head + "QSO:  3500 PH  2024-03-02 0801 S51ABCDEFGHIJ/P 59 88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a call 'S51ABCDEFGHIJ/P'"},
        {"sent serial as report", head + "QSO:  3500 PH  2024-03-02 0801 S59ABC 001 88 S51R 59 01",
         "Error: file bad.cbr, line 4: not a report '001'"},
    };
    // Rows before any refused import; every case must leave them exactly as they are.
    const QStringList before = Dump();
    TScopedMessageCapture capture;
    for (const auto &c : cases) {
        // Cleared for each case, so the message list holds only the current file's message.
        capture.Clear();
        const QString path = TempFile(QStringLiteral("bad.cbr"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.isEmpty() || c.text.endsWith('\n') ? c.text : c.text + "\r\nEND-OF-LOG:\r\n");
        file.close();
        EXPECT_EQ(ImportKVPCabrillo(path, *Log, QStringLiteral("3,5 MHz")), TImportResult::Failed) << c.name;
        // {last}: the last year a contact may have, the year after the clock's.
        EXPECT_EQ(capture.Texts(), QStringList{QString::fromLatin1(c.message).replace(
                                       QStringLiteral("{last}"), QString::number(LastContactYear()))})
            << c.name;
        EXPECT_EQ(Dump(), before) << c.name;
    }
    // "none.cbr" is never written, and a missing file reports NoFile, which differs from Failed
    // and leaves the rows unchanged.
    EXPECT_EQ(ImportKVPCabrillo(TempFile(QStringLiteral("none.cbr")), *Log, QStringLiteral("3,5 MHz")),
              TImportResult::NoFile);
    EXPECT_EQ(Dump(), before);
}
