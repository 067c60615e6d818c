// Notes, the last contacts, the summit CSV files and the import of another contest file.
#include "export_fixture.h"
#include "core/contact_checks.h"
#include "core/locator.h"
#include "reports/small_exports.h"

namespace {

// ExpectWritten checks that an export reported success and compares the file it wrote with the
// golden file of the same name.
class SmallExports : public ExportFixture {
protected:
    void ExpectWritten(bool written, const QString &name)
    {
        EXPECT_TRUE(written);
        ExpectGolden(TempFile(name), name);
    }
};

}

TEST_F(SmallExports, NotesOfTheBandByteForByte)
{
    MakeExportContest();
    TScopedMessageCapture capture;
    ExpectWritten(ExportNotes(TempFile(QStringLiteral("notes.txt")), *Log, ExportHeader(), QStringLiteral("144 MHz")),
                  QStringLiteral("notes.txt"));
    // A band without remarks: the header lines and two empty lines.
    ASSERT_TRUE(ExportNotes(TempFile(QStringLiteral("n2.txt")), *Log, ExportHeader(), QStringLiteral("432 MHz")));
    const QStringList lines = Lines(TempFile(QStringLiteral("n2.txt")));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Notes for: S59ABC from JN76TA at 432 MHz"));
    // The third line is five characters longer than the title line.
    EXPECT_EQ(lines[2].size(), lines[0].size() + 5);
    EXPECT_EQ(lines.mid(3), QStringList({QString(), QString()}));
}

TEST_F(SmallExports, LastContactsByteForByteAndTheLast21)
{
    MakeExportContest();
    auto query = OpenEdiBandQuery(*Log, QStringLiteral("144 MHz"));
    ExpectWritten(WriteLastQsosText(TempFile(QStringLiteral("last.txt")), *query, QStringLiteral("S59ABC"),
                                    QStringLiteral("JN76TA")),
                  QStringLiteral("last.txt"));
    // 30 contacts: the last 21.
    SetBand(QStringLiteral("50 MHz"));
    // These are thirty contacts at 10:01 to 10:30, whose calls cycle by i % 10. With only the last
    // 21 kept, the first one listed is i = 10 (10:10, S50A) and the last is i = 30 (10:30, S50A).
    for (int i = 1; i <= 30; ++i)
        EnterAt(QStringLiteral("10:%1").arg(i, 2, 10, QLatin1Char('0')), i, QStringLiteral("S5%1A").arg(i % 10),
                QStringLiteral("JN76PO"), "SSB", "001");
    auto fifty = OpenEdiBandQuery(*Log, QStringLiteral("50 MHz"));
    const QStringList lines = LastQsosLines(*fifty, QStringLiteral("S59ABC"), QStringLiteral("JN76TA"));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10:10 S50A SSB"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[21].startsWith(QStringLiteral("10:30 S50A SSB")));
}

// Summit files by date and time; a comma or quote inside a value is quoted as in RFC 4180; the
// chaser file leaves out contacts without an exchange.
TEST_F(SmallExports, SummitFilesByteForByte)
{
    MakeExportContest();
    // These two rows get summit references, so the chaser file has contacts to list.
    Exec("UPDATE %1 SET Received_Exchange='S5/GO-001' WHERE Call='9A1XYZ'");
    Exec("UPDATE %1 SET Received_Exchange='OE/ST-123', Remarks='x' WHERE Call='S57X'");
    ExpectWritten(ExportSummitCSV(TempFile(QStringLiteral("activator.csv")),
                                  SummitActivatorLines(*Log, QStringLiteral("S59ABC/P"), QStringLiteral("S5/KA-061"))),
                  QStringLiteral("activator.csv"));
    ExpectWritten(ExportSummitCSV(TempFile(QStringLiteral("chaser.csv")), SummitChaserLines(*Log, QStringLiteral("S59ABC"))),
                  QStringLiteral("chaser.csv"));
    // Quotes in the own texts go into the file, not into the statement.
    const QStringList odd = SummitActivatorLines(*Log, QStringLiteral("S5'9"), QStringLiteral("A,'B\""));
    // The summit value A,'B" holds a comma, so it is quoted and its inner quote doubled. The
    // remark is quoted for its comma. S5'9 has neither a comma nor a double quote, so it stays
    // bare with its apostrophe.
    EXPECT_EQ(odd.first(), QStringLiteral("S5'9,04/05/24,14:05,\"A,'B\"\"\",144 MHz,SSB,S51ABC,\"Good signal, QSB\""));
}

TEST(CsvField, QuotesOnlyWhereNeeded)
{
    const struct {
        const char *value;
        const char *field;
    } cases[] = {{"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"two\nlines", "\"two\nlines\""}, {"semi;colon", "semi;colon"}};
    // A value is quoted only when it holds a comma, a double quote or a line break, and inner
    // quotes are doubled. A semicolon and the empty string stay unquoted.
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(QString::fromLatin1(c.value)), QString::fromLatin1(c.field)) << c.value;
}

namespace {

// Builds other contest files to feed ImportFromTropolog, and reads rows back from either file so
// they can be compared.
class ImportTropolog : public ExportFixture {
protected:
    // Another contest file with two 432 MHz and one 2,3 GHz contacts, as stored.
    QString OtherContest(const QString &name = QStringLiteral("Other.dat"))
    {
        const QString file = TempFile(name);
        CreateLogTable(file);
        auto db = OpenLogTable(file);
        // The stored points (79), New_WWL, the D mark and the NULL azimuth here are the source's
        // own. The tests expect the import to replace them with figures worked out by the
        // importing contest.
        db->Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall, Mode, Sent_RST,"
                                " Received_RST, Received_QSO_number, Received_WWL, QSO_points, QSO_distance, QSO_azimuth,"
                                " New_WWL, Duplicate_QSO, Remarks, Operator) VALUES"
                                " ('2024-05-04','17:00','432 MHz','432.200,00',5,'S52Q','S52Q','SSB','59','59',3,"
                                "  'JN76HD',79,79,200,'N',NULL,'from the hill','S51OP'),"
                                " ('2024-05-04','17:05','432 MHz',NULL,6,'S52Q','S52Q','SSB','59','59',4,"
                                "  'JN76HD',0,79,200,NULL,'D',NULL,NULL),"
                                " ('2024-05-04','17:10','2,3 GHz',NULL,1,'OK2Z','OK2Z','CW','599','599',1,"
                                "  'JN89AA',0,0,NULL,NULL,NULL,NULL,NULL)")
                     .arg(ContestTableName));
        return file;
    }

    // The stored fields of the rows (the figures aside, which the importing contest gives).
    QStringList Rows(TDatabase &db, const QString &where)
    {
        QStringList rows;
        // Points, distance, azimuth, the duplicate mark and the New_ columns are left out, since
        // the importing contest recomputes them, so a copied row compares equal to its source.
        TQuery query(db, QStringLiteral("SELECT Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall, Mode, Sent_RST,"
                                        " Received_RST, Received_QSO_number, Received_Exchange, Received_WWL, Remarks,"
                                        " Sent_QSL, Received_QSL, Operator, Last_updated FROM %1 WHERE %2"
                                        " ORDER BY Band, Sent_QSO_number")
                             .arg(ContestTableName, where));
        while (query.Next())
            rows << RowText(query, 18);
        return rows;
    }

    // Points, distance, bearing and the duplicate mark of a call's rows, by number.
    QStringList Figures(const QString &call)
    {
        QStringList rows;
        TQuery query(*Db, QStringLiteral("SELECT QSO_points, QSO_distance, QSO_azimuth, Duplicate_QSO FROM %1"
                                         " WHERE Call=:Call ORDER BY Sent_QSO_number")
                              .arg(ContestTableName));
        // The call is bound as a parameter. Ordering by Sent_QSO_number puts the first S52Q
        // contact (number 5) before its repeat (6).
        query.BindText(QStringLiteral("Call"), call);
        while (query.Next())
            rows << RowText(query, 4);
        return rows;
    }
};

}

// The rows come with every field; their points and marks are this contest's (its own locator,
// its duplicate rule), and a contact the other log left unclaimed stays so.
TEST_F(ImportTropolog, CopiesEveryRowScoredByTheContest)
{
    MakeExportContest();
    // The path holds an apostrophe and double quotes, and the summary message must still name the
    // file exactly as it is.
    const QString other = OtherContest(QStringLiteral("it's \"odd\".dat"));  // quotes in the path
    const QStringList stored = Dump();
    auto source = OpenLogTable(other);
    // The condition "1" selects every row of the source.
    const QStringList copied = Rows(*source, QStringLiteral("1"));
    source.reset();
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportFromTropolog(other, *Log), TImportResult::Imported) << capture.Texts().join('\n').toStdString();
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("it's \"odd\".dat: 3 contacts stored: 2 on 432 MHz, 1 on 2,3 GHz.")});
    EXPECT_EQ(Rows(*Db, QStringLiteral("Call IN ('S52Q','OK2Z')")), copied);
    EXPECT_EQ(RowCount(), stored.size() + 3);
    // The expected figures are worked out from this contest's locator JN76TA to JN76HD, not taken
    // from the 79 stored in the source.
    const int km = QRB(QStringLiteral("JN76TA"), QStringLiteral("JN76HD"));
    const int degrees = Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN76HD"));
    // The first S52Q contact gets as many points as kilometres and no mark. The second gets 0
    // points and D, as this contest's duplicate rule decides.
    EXPECT_EQ(Figures(QStringLiteral("S52Q")), QStringList({QStringLiteral("%1|%1|%2|NULL").arg(km).arg(degrees),
                                                            QStringLiteral("0|%1|%2|D").arg(km).arg(degrees)}));
    const QString unclaimed = Figures(QStringLiteral("OK2Z")).value(0);
    EXPECT_EQ(unclaimed.section(QLatin1Char('|'), 0, 0), QStringLiteral("0"));
    EXPECT_EQ(unclaimed.section(QLatin1Char('|'), 3), QStringLiteral("NULL"));
    // The bands stand as a rescoring leaves them.
    const QStringList imported = Dump();
    Log->RecalculateScore();
    EXPECT_EQ(Dump(), imported);
    // The other file is let go again: it can be attached once more.
    EXPECT_EQ(ImportFromTropolog(other, *Log), TImportResult::Failed);  // now every number is taken
}

// A table whose calls, locators, modes and operators an earlier version stored in lower case
// comes in with them in capitals, as the entry line and the other imports store them.
TEST_F(ImportTropolog, LowerCaseCallsAreStoredInCapitals)
{
    MakeExportContest();
    const QString other = OtherContest(QStringLiteral("Lower.dat"));
    {
        auto db = OpenLogTable(other);
        // The lowered calls, locators and modes, and the lower-case operator, stand in for such an
        // earlier table.
        db->Exec(QStringLiteral("UPDATE %1 SET Call=lower(Call), BaseCall=lower(BaseCall), Received_WWL=lower(Received_WWL),"
                                " Mode=lower(Mode), Operator='s51op/p'")
                     .arg(ContestTableName));
    }
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportFromTropolog(other, *Log), TImportResult::Imported) << capture.Texts().join('\n').toStdString();
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("Lower.dat: 3 contacts stored: 2 on 432 MHz, 1 on 2,3 GHz.")});
    TQuery rows(*Db, QStringLiteral("SELECT Call || '/' || BaseCall, Received_WWL, Mode, Operator FROM %1"
                                    " WHERE Call IN ('S52Q','OK2Z') ORDER BY Band, Sent_QSO_number")
                         .arg(ContestTableName));
    QStringList calls;
    while (rows.Next())
        calls << RowText(rows, 4);
    EXPECT_EQ(calls, QStringList({"OK2Z/OK2Z|JN89AA|CW|S51OP/P", "S52Q/S52Q|JN76HD|SSB|S51OP/P",
                                  "S52Q/S52Q|JN76HD|SSB|S51OP/P"}));
    // The duplicate check sees the capitalised call, so the repeat of S52Q is still marked D.
    EXPECT_EQ(Figures(QStringLiteral("S52Q")).value(1).section(QLatin1Char('|'), 3), QStringLiteral("D"));
}

// Remarks are free text: a longer one is shortened to what the log keeps, and the summary says
// how many were and the row of the first.
TEST_F(ImportTropolog, LongRemarksAreShortened)
{
    MakeExportContest();
    const QString other = OtherContest(QStringLiteral("Long.dat"));
    const QString remark = QStringLiteral("George, N. Norfolk, IC-7600, Sure 444 mic, W2IHY EQ Plus");
    {
        auto db = OpenLogTable(other);
        // Sent number 6 is the second S52Q row and OK2Z is the third, so two remarks are too long.
        // The first of them is row 2 in the source's order.
        TQuery update(*db, QStringLiteral("UPDATE %1 SET Remarks=:Remarks WHERE Sent_QSO_number>=6 OR Call='OK2Z'")
                               .arg(ContestTableName));
        update.BindText(QStringLiteral("Remarks"), remark);
        update.Exec();
    }
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportFromTropolog(other, *Log), TImportResult::Imported) << capture.Texts().join('\n').toStdString();
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("Long.dat: 3 contacts stored: 2 on 432 MHz, 1 on 2,3 GHz.\n"
                                                          "2 remarks longer than 40 characters were shortened to 40 "
                                                          "(the first: row 2).")});
    TQuery rows(*Db, QStringLiteral("SELECT Call, Remarks FROM %1 WHERE Call IN ('S52Q','OK2Z') ORDER BY Band, Sent_QSO_number")
                         .arg(ContestTableName));
    QStringList remarks;
    while (rows.Next())
        remarks << RowText(rows, 2);
    // Rows are ordered by band as text, so "2,3 GHz" sorts before "432 MHz" and OK2Z comes first.
    // Each long remark keeps its first 40 characters, and the short one is unchanged.
    EXPECT_EQ(remarks, QStringList({"OK2Z|" + remark.left(40), QStringLiteral("S52Q|from the hill"), "S52Q|" + remark.left(40)}));
}

// Each refused file names itself and leaves the table as it was: a taken number, a table of
// another layout or a view, a damaged file, rows the entry line would not store, too many rows.
TEST_F(ImportTropolog, RefusedFilesChangeNothing)
{
    MakeExportContest();
    const QString taken = OtherContest(QStringLiteral("Taken.dat"));
    {
        auto db = OpenLogTable(taken);
        // OK2Z becomes number 1 at 18:00, and the next line moves it to 1,3 GHz, where this
        // contest already uses number 1. The whole file must then be refused.
        db->Exec(QStringLiteral("UPDATE %1 SET Sent_QSO_number=1, Time='18:00' WHERE Call='OK2Z'").arg(ContestTableName));
        db->Exec(QStringLiteral("UPDATE %1 SET Band='1,3 GHz' WHERE Call='OK2Z'").arg(ContestTableName));
    }
    const QString layout = TempFile(QStringLiteral("Layout.dat"));
    {
        TDatabase db;
        db.Open(layout, true);
        // A table named Tekmovanje with only four columns and no Freq column.
        db.Exec(QStringLiteral("CREATE TABLE Tekmovanje (Date TEXT, Time TEXT, Band TEXT, Call TEXT)"));
    }
    // A view of the right columns over a table of another name.
    const QString view = OtherContest(QStringLiteral("View.dat"));
    {
        auto db = OpenLogTable(view);
        db->Exec(QStringLiteral("ALTER TABLE %1 RENAME TO Real").arg(ContestTableName));
        // Renaming the table and recreating its name as a view keeps the same columns, yet the
        // file is still refused.
        db->Exec(QStringLiteral("CREATE VIEW %1 AS SELECT * FROM Real").arg(ContestTableName));
    }
    // One file per row the entry line would not store; the OK2Z row is changed.
    const auto badRow = [&](const char *name, const QByteArray &set) {
        // Each file starts as a valid OtherContest file with only the OK2Z row changed. That row
        // is the third, so every such message names row 3.
        const QString file = OtherContest(QString::fromLatin1(name));
        auto db = OpenLogTable(file);
        db->Exec(QStringLiteral("UPDATE %1 SET %2 WHERE Call='OK2Z'").arg(ContestTableName, QString::fromLatin1(set)));
        return file;
    };
    const QString many = OtherContest(QStringLiteral("Many.dat"));
    {
        auto db = OpenLogTable(many);
        // Adds MaxTropologImportRows rows numbered from 100 through a recursive query. Together
        // with the three base rows, the file holds more rows than the limit.
        db->Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call)"
                                " WITH RECURSIVE n(x) AS (SELECT 100 UNION ALL SELECT x+1 FROM n LIMIT %2)"
                                " SELECT '2024-05-04', '18:00', '50 MHz', x, 'S5' || x FROM n")
                     .arg(ContestTableName)
                     .arg(MaxTropologImportRows));
    }
    const QString empty = TempFile(QStringLiteral("Empty.dat"));
    // A valid contest table with no rows in it.
    CreateLogTable(empty);
    // 2048 bytes of 'x' make a file that is not a database.
    const QString notDatabase = WriteFile(QStringLiteral("Text.dat"), QByteArray(2048, 'x'));
    // Each message names the file by its name only. Values are shown in capitals where the import
    // capitalises them, as with ok-2z. Control characters and NUL appear as '?', and a long value
    // is cut short in the message.
    const struct {
        const char *name;
        QString file;
        const char *message;
    } cases[] = {
        {"taken number", taken, "Error: file Taken.dat: the number 1 on 1,3 GHz is already taken, contact 'OK2Z'"},
        {"other layout", layout, "Layout.dat: the file holds no contest table of this program (no column Freq)."},
        {"a view", view, "View.dat: the file holds no contest table of this program."},
        {"missing file", TempFile(QStringLiteral("None.dat")), "None.dat: the file was not found."},
        {"not a database", notDatabase, "Text.dat: the file is damaged; nothing was imported."},
        {"no row", empty, "Empty.dat: no contact found"},
        {"too many rows", many, "Many.dat: the file holds more than 100000 contacts, more than a contest log holds; "
                                "it is not imported."},
        {"date", badRow("Date.dat", "Date='not a date'"), "Date.dat, row 3 (OK2Z): not a date 'not a date'"},
        {"time", badRow("Time.dat", "Time='99:99'"), "Time.dat, row 3 (OK2Z): not a time '99:99'"},
        {"no call", badRow("Call.dat", "Call=NULL"), "Call.dat, row 3 (): not a call ''"},
        {"long call", badRow("Long.dat", "Call='OK2ZZZZZZZZZZZZ'"),
         "Long.dat, row 3 (OK2ZZZZZZZZZZZZ): not a call 'OK2ZZZZZZZZZZZZ'"},
        {"band", badRow("Band.dat", "Band='14 MHz'"), "Band.dat, row 3 (OK2Z): not a band of this program '14 MHz'"},
        {"points", badRow("Points.dat", "QSO_points='lots'"), "Points.dat, row 3 (OK2Z): not a number of points 'lots'"},
        {"distance", badRow("Distance.dat", "QSO_distance=-150"), "Distance.dat, row 3 (OK2Z): not a distance '-150'"},
        {"number", badRow("Number.dat", "Sent_QSO_number=NULL"), "Number.dat, row 3 (OK2Z): not a sent number ''"},
        {"received", badRow("Received.dat", "Received_QSO_number=-3"),
         "Received.dat, row 3 (OK2Z): not a received number '-3'"},
        {"locator", badRow("Locator.dat", "Received_WWL='JN89AA1'"), "Locator.dat, row 3 (OK2Z): not a locator 'JN89AA1'"},
        {"garbage locator", badRow("Garbage.dat", "Received_WWL='ZZ99'"), "Garbage.dat, row 3 (OK2Z): not a locator 'ZZ99'"},
        {"digits only", badRow("Digits.dat", "Call='12345', BaseCall='12345'"),
         "Digits.dat, row 3 (12345): not a call '12345'"},
        {"lower-case call not a call", badRow("Lower.dat", "Call='ok-2z', BaseCall='ok-2z'"),
         "Lower.dat, row 3 (OK-2Z): not a call 'OK-2Z'"},
        {"year 1", badRow("Year1.dat", "Date='0001-05-04'"), "Year1.dat, row 3 (OK2Z): not a date from 1990 to {last} '0001-05-04'"},
        {"year 2416", badRow("Year2416.dat", "Date='2416-05-04'"),
         "Year2416.dat, row 3 (OK2Z): not a date from 1990 to {last} '2416-05-04'"},
        {"sent number 0", badRow("Zero.dat", "Sent_QSO_number=0"), "Zero.dat, row 3 (OK2Z): not a sent number '0'"},
        {"operator of a million characters", badRow("Operator.dat", "Operator='S51' || char(10, 7) || hex(zeroblob(500001))"),
         "Operator.dat, row 3 (OK2Z): not an operator 'S51??00000000000000000000000000000000000'"},
        {"operator with NUL", badRow("Nul.dat", "Operator='S5' || char(0) || 'OP'"),
         "Nul.dat, row 3 (OK2Z): not an operator 'S5?OP'"},
        {"mode", badRow("Mode.dat", "Mode='C;W'"), "Mode.dat, row 3 (OK2Z): not a mode 'C;W'"},
        {"sent report", badRow("Sent.dat", "Sent_RST='5;9'"), "Sent.dat, row 3 (OK2Z): not a report '5;9'"},
        {"received report", badRow("Report.dat", "Received_RST='001'"), "Report.dat, row 3 (OK2Z): not a report '001'"},
        {"exchange", badRow("Exchange.dat", "Received_Exchange='A;B'"), "Exchange.dat, row 3 (OK2Z): not an exchange 'A;B'"},
        {"remarks", badRow("Remarks.dat", "Remarks='r' || char(9) || 'r'"), "Remarks.dat, row 3 (OK2Z): not a remark 'r?r'"},
        {"frequency", badRow("Freq.dat", "Freq='144,3'"), "Freq.dat, row 3 (OK2Z): not a frequency '144,3'"},
    };
    const QStringList before = Dump();
    for (const auto &c : cases) {
        TScopedMessageCapture capture;
        EXPECT_EQ(ImportFromTropolog(c.file, *Log), TImportResult::Failed) << c.name;
        ASSERT_EQ(capture.Messages().size(), 1) << c.name;
        // {last}: the last year a contact may have, the year after the clock's.
        EXPECT_EQ(capture.Messages()[0].Text,
                  QString::fromLatin1(c.message).replace(QStringLiteral("{last}"), QString::number(LastContactYear())))
            << c.name;
        EXPECT_EQ(Dump(), before) << c.name;
    }
    // Asking to import a missing file must not create it.
    EXPECT_FALSE(QFile::exists(TempFile(QStringLiteral("None.dat"))));
    // An empty path gives NoFile rather than Failed.
    EXPECT_EQ(ImportFromTropolog(QString(), *Log), TImportResult::NoFile);
}
