// Notes, the last contacts, the summit CSV files and the import of another contest file.
#include "export_fixture.h"
#include "reports/small_exports.h"

namespace {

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
    Exec("UPDATE %1 SET Received_Exchange='S5/GO-001' WHERE Call='9A1XYZ'");
    Exec("UPDATE %1 SET Received_Exchange='OE/ST-123', Remarks='x' WHERE Call='S57X'");
    ExpectWritten(ExportSummitCSV(TempFile(QStringLiteral("activator.csv")),
                                  SummitActivatorLines(*Log, QStringLiteral("S59ABC/P"), QStringLiteral("S5/KA-061"))),
                  QStringLiteral("activator.csv"));
    ExpectWritten(ExportSummitCSV(TempFile(QStringLiteral("chaser.csv")), SummitChaserLines(*Log, QStringLiteral("S59ABC"))),
                  QStringLiteral("chaser.csv"));
    // Quotes in the own texts go into the file, not into the statement.
    const QStringList odd = SummitActivatorLines(*Log, QStringLiteral("S5'9"), QStringLiteral("A,'B\""));
    EXPECT_EQ(odd.first(), QStringLiteral("S5'9,04/05/24,14:05,\"A,'B\"\"\",144 MHz,SSB,S51ABC,\"Good signal, QSB\""));
}

TEST(CsvField, QuotesOnlyWhereNeeded)
{
    const struct {
        const char *value;
        const char *field;
    } cases[] = {{"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"two\nlines", "\"two\nlines\""}, {"semi;colon", "semi;colon"}};
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(QString::fromLatin1(c.value)), QString::fromLatin1(c.field)) << c.value;
}

namespace {

class ImportTropolog : public ExportFixture {
protected:
    // Another contest file with two 432 MHz and one 2,3 GHz contacts, as stored.
    QString OtherContest(const QString &name = QStringLiteral("Other.dat"))
    {
        const QString file = TempFile(name);
        CreateLogTable(file);
        auto db = OpenLogTable(file);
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

    QStringList Rows(TDatabase &db, const QString &where)
    {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY Band, Sent_QSO_number").arg(ContestTableName, where));
        while (query.Next())
            rows << RowText(query, 25);
        return rows;
    }
};

}

TEST_F(ImportTropolog, CopiesEveryRowAsStored)
{
    MakeExportContest();
    const QString other = OtherContest(QStringLiteral("it's \"odd\".dat"));  // quotes in the path
    const QStringList stored = Dump();
    auto source = OpenLogTable(other);
    const QStringList copied = Rows(*source, QStringLiteral("1"));
    source.reset();
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportFromTropolog(other, *Db), TImportResult::Imported) << capture.Texts().join('\n').toStdString();
    EXPECT_EQ(Rows(*Db, QStringLiteral("Call IN ('S52Q','OK2Z')")), copied);
    EXPECT_EQ(RowCount(), stored.size() + 3);
    // The other file is let go again: it can be attached once more.
    EXPECT_EQ(ImportFromTropolog(other, *Db), TImportResult::Failed);  // now every number is taken
}

TEST_F(ImportTropolog, RefusedFilesChangeNothing)
{
    MakeExportContest();
    const QString taken = OtherContest(QStringLiteral("Taken.dat"));
    {
        auto db = OpenLogTable(taken);
        db->Exec(QStringLiteral("UPDATE %1 SET Sent_QSO_number=1, Time='18:00' WHERE Call='OK2Z'").arg(ContestTableName));
        db->Exec(QStringLiteral("UPDATE %1 SET Band='1,3 GHz' WHERE Call='OK2Z'").arg(ContestTableName));
    }
    const QString layout = TempFile(QStringLiteral("Layout.dat"));
    {
        TDatabase db;
        db.Open(layout, true);
        db.Exec(QStringLiteral("CREATE TABLE Tekmovanje (Date TEXT, Time TEXT, Band TEXT, Call TEXT)"));
    }
    const QString notDatabase = WriteFile(QStringLiteral("Text.dat"), QByteArray(2048, 'x'));
    const struct {
        const char *name;
        QString file;
        const char *message;
    } cases[] = {
        {"taken number", taken, "Error: file Taken.dat: the number 1 on 1,3 GHz is already taken, contact 'OK2Z'"},
        {"other layout", layout, "Error: file Layout.dat holds no contest table of this program (no column Freq)"},
        {"missing file", TempFile(QStringLiteral("None.dat")), nullptr},
        {"not a database", notDatabase, nullptr},
    };
    const QStringList before = Dump();
    for (const auto &c : cases) {
        TScopedMessageCapture capture;
        EXPECT_EQ(ImportFromTropolog(c.file, *Db), TImportResult::Failed) << c.name;
        ASSERT_EQ(capture.Messages().size(), 1) << c.name;
        if (c.message) {
            EXPECT_EQ(capture.Messages()[0].Text, QString::fromLatin1(c.message)) << c.name;
        }
        EXPECT_EQ(Dump(), before) << c.name;
    }
    EXPECT_FALSE(QFile::exists(TempFile(QStringLiteral("None.dat"))));
    EXPECT_EQ(ImportFromTropolog(QString(), *Db), TImportResult::NoFile);
}
