// ADIF: the 2.2.5 file of each contest type and the 1.00 file byte for byte, the rules ADIF 3
// readers rely on, the field parser, the reader's contacts, round trips and refused imports.
#include "core/contact_checks.h"
#include "core/locator.h"
#include "export_fixture.h"
#include "reports/adif.h"

namespace {

class Adif : public ExportFixture {
protected:
    QStringList ExportLog(const QString &name = QStringLiteral("out.adi"))
    {
        TScopedMessageCapture capture;
        EXPECT_TRUE(ExportLogADIF(*Log, TempFile(name)));
        EXPECT_TRUE(capture.Messages().isEmpty());
        return Lines(TempFile(name));
    }

    // An empty contest table in a folder of its own, with a Reg1Test log from JN76TA.
    struct TOtherContest {
        QTemporaryDir Dir;
        std::unique_ptr<TDatabase> Db;
        std::unique_ptr<TCustomLog> Log;
    };
    static std::unique_ptr<TOtherContest> EmptyContest(TContestKind kind = ckReg1Test)
    {
        auto other = std::make_unique<TOtherContest>();
        const QString file = other->Dir.filePath(QStringLiteral("Other.dat"));
        CreateLogTable(file);
        other->Db = OpenLogTable(file);
        other->Log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), other->Db.get());
        other->Log->OwnWWL = QStringLiteral("JN76TA");
        return other;
    }

    // Rows of a table as "band|number|call|date|time|mode|sent|received|srx|wwl|points|dupe".
    static QStringList Contacts(TDatabase &db)
    {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT Band, Sent_QSO_number, Call, Date, Time, Mode, Sent_RST, Received_RST,"
                                        " Received_QSO_number, Received_WWL, QSO_points, IFNULL(Duplicate_QSO,'')"
                                        " FROM %1 ORDER BY Band, Sent_QSO_number")
                                .arg(ContestTableName));
        while (query.Next()) {
            QStringList cells;
            for (int i = 0; i < 12; ++i)
                cells << query.Text(i);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The bands of the sample contest.
    static QStringList ContestBands()
    {
        return {QStringLiteral("144 MHz"), QStringLiteral("432 MHz"), QStringLiteral("1,3 GHz"), QStringLiteral("24 GHz")};
    }

    // The given columns of every row, "|"-joined, in band and number order.
    static QStringList Columns(TDatabase &db, const char *columns, int count)
    {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY Band, Sent_QSO_number")
                             .arg(QString::fromLatin1(columns), ContestTableName));
        while (query.Next()) {
            QStringList cells;
            for (int i = 0; i < count; ++i)
                cells << query.Text(i);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    TImportResult Import(const QString &path, TScopedMessageCapture &capture)
    {
        capture.Clear();
        return ImportADIF(path, *Log, ContestBands(), MessageDlg);
    }

    // A record of a 144 MHz contact at Time; Extra fields follow.
    static QByteArray Record(const char *call, const char *time, const QByteArray &extra = "<BAND:2>2m")
    {
        return "<CALL:" + QByteArray::number(qstrlen(call)) + ">" + call + "<QSO_DATE:8>20240504<TIME_ON:4>" + time
            + "<MODE:3>SSB" + extra + "<eor>\r\n";
    }
};

}

// The whole-log file of each type: a text line, ADIF_VER 2.2.5, PROGRAMID and PROGRAMVERSION,
// the fields the type switches on, FREQ only for a known frequency, MY_RIG by the band's
// equipment, TX_PWR only where the band has a power.
TEST_F(Adif, LogFileOfEachContestTypeByteForByte)
{
    const struct {
        TContestKind kind;
        const char *golden;
    } cases[] = {
        {ckReg1Test, "reg1test.adi"},
        {ckKVP, "kvp.adi"},
        {ckEveryDay, "everyday.adi"},
    };
    MakeExportContest();
    for (const auto &c : cases) {
        UseLog(c.kind);
        Log->ContestName = QStringLiteral("IARU R1");
        ExportLog(QString::fromLatin1(c.golden));
        ExpectGolden(TempFile(QString::fromLatin1(c.golden)), QString::fromLatin1(c.golden));
    }
}

TEST_F(Adif, KVPFileLeavesOutNumbersLocatorsAndComments)
{
    MakeExportContest(ckKVP);
    const QString text = ExportLog().join(QLatin1Char('\n'));
    for (const char *name : {"<STX:", "<SRX:", "<GRIDSQUARE:", "<QRB:", "<MY_GRIDSQUARE:", "<COMMENT:"})
        EXPECT_FALSE(text.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(text.contains(QStringLiteral("<RST_SENT:2>59<RST_RCVD:2>59\n")));
}

// The wizard's 1.00 file of a query: program name, version, every row in the query's order.
TEST_F(Adif, QueryFileByteForByte)
{
    MakeExportContest();
    auto query = OpenEdiBandQuery(*Log, QStringLiteral("144 MHz"));
    TScopedMessageCapture capture;
    ASSERT_TRUE(ExportQueryADIF(TempFile(QStringLiteral("v1.adi")), *query, QStringLiteral("Tropolog"),
                                QStringLiteral("IARU R1")));
    ExpectGolden(TempFile(QStringLiteral("v1.adi")), QStringLiteral("query_144.adi"));
}

// What ADIF 3 readers of ADI files need: text before the first field, "<eoh>", every record
// ended by "<eor>", and every length the bytes of the value in the code page.
TEST_F(Adif, FilesFollowTheADIRules)
{
    MakeExportContest();
    Exec("UPDATE %1 SET Remarks='x☃y č' WHERE Call='S51ABC'");  // a snowman is not in the code page
    ExportLog();
    const QByteArray bytes = Bytes(TempFile(QStringLiteral("out.adi")));
    ASSERT_FALSE(bytes.startsWith('<'));
    EXPECT_TRUE(bytes.contains("<eoh>\r\n"));
    EXPECT_TRUE(bytes.contains("<COMMENT:5>x?y \xe8"));  // 5 bytes in Windows-1250
    const TADIFFile file = ParseADIF(DecodeText(bytes), QStringLiteral("out.adi"));
    EXPECT_EQ(file.Header.value(QStringLiteral("ADIF_VER")), QStringLiteral("2.2.5"));
    EXPECT_EQ(file.Header.value(QStringLiteral("PROGRAMID")), QStringLiteral("Tropolog"));
    EXPECT_EQ(file.Header.value(QStringLiteral("PROGRAMVERSION")), QStringLiteral("1.0"));
    EXPECT_EQ(int(file.Records.size()), 8);
    EXPECT_EQ(bytes.count("<eor>\r\n"), 8);
    // Each length is the byte count of the value that follows it.
    qsizetype at = 0;
    int fields = 0;
    while ((at = bytes.indexOf('<', at)) >= 0) {
        const qsizetype colon = bytes.indexOf(':', at), gt = bytes.indexOf('>', at);
        if (colon > 0 && colon < gt) {
            const int length = bytes.mid(colon + 1, gt - colon - 1).toInt();
            const QByteArray value = bytes.mid(gt + 1, length);
            EXPECT_FALSE(value.contains("\r\n")) << value.toStdString();
            EXPECT_TRUE(gt + 1 + length == bytes.size() || bytes.at(gt + 1 + length) == '<'
                        || bytes.at(gt + 1 + length) == '\r')
                << bytes.mid(at, 40).toStdString();
            ++fields;
            at = gt + 1 + length;
        } else {
            at = gt + 1;
        }
    }
    EXPECT_GT(fields, 100);
}

TEST(ADIFFrequency, KHzTextsAsMHz)
{
    const struct {
        const char *freq;
        const char *value;
    } cases[] = {{"144.300,00", "144.3"}, {"1.296.200,00", "1296.2"}, {"50.150,50", "50.1505"},
                 {"10.368.100,00", "10368.1"}, {"0,00", ""}, {"", ""}, {"abc", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ADIFFrequency(QString::fromUtf8(c.freq)), QString::fromLatin1(c.value)) << c.freq;
    EXPECT_EQ(ADIFField(QStringLiteral("FREQ"), ADIFFrequency(QStringLiteral("1.296.200,00"))),
              QStringLiteral("<FREQ:6>1296.2"));
    EXPECT_EQ(ADIFField(QStringLiteral("COMMENT"), QString()), QStringLiteral("<COMMENT:0>"));
}

// The parser: fields by length wherever lines break, names in any case, values as written, the
// header only up to an <EOH> before the first <EOR>, free text in the header passed over.
TEST(ParseADIF, RecordsAndHeaderTable)
{
    const struct {
        const char *name;
        const char *text;
        const char *header;   // "NAME=VALUE;..." sorted
        const char *records;  // records joined by " | ", fields "NAME=VALUE;..." sorted
    } cases[] = {
        {"records on one line", "x<eoh><CALL:4>S51A<EOR><CALL:4>S52B<EOR>", "", "CALL=S51A | CALL=S52B"},
        {"record across lines", "x<eoh>\r\n<CALL:4>S51A\r\n<BAND:2>2m\r\n<EOR>\r\n", "", "BAND=2m;CALL=S51A"},
        {"no header", "<CALL:4>S51A<BAND:4>70cm<EOR>", "", "BAND=70cm;CALL=S51A"},
        {"header and first record on one line", "<ADIF_VER:5>2.2.5<EOH><CALL:4>S51A<EOR>", "ADIF_VER=2.2.5",
         "CALL=S51A"},
        {"old file beginning with a field", "<ADIF_VER:10>ADIF 2.2.5<PROGRAMID:3>abc\r\n<eoh>\r\n<CALL:2>K1<eor>",
         "ADIF_VER=ADIF 2.2.5;PROGRAMID=abc", "CALL=K1"},
        {"type indicator", "<eoh><CALL:5:S>S51AB<eor>", "", "CALL=S51AB"},
        {"lower-case names and values", "<eoh><call:4>s51a<Band:2>2m<eor>", "", "BAND=2m;CALL=s51a"},
        {"< inside a value", "<eoh><COMMENT:5>a<b>c<CALL:2>K1<eor>", "", "CALL=K1;COMMENT=a<b>c"},
        {"< in free text", "made by <me> 1 < 2\r\n<eoh><CALL:2>K1<eor>", "", "CALL=K1"},
        {"link in free text", "Exported by Foo <http://foo.org>\r\n<ADIF_VER:5>3.1.0<EOH><CALL:2>K1<EOR>",
         "ADIF_VER=3.1.0", "CALL=K1"},
        {"free text between header fields", "<ADIF_VER:5>3.1.0 by <http://foo.org> <x:zz>\r\n<EOH><CALL:2>K1<EOR>",
         "ADIF_VER=3.1.0", "CALL=K1"},
        {"field past the end in free text", "see <NOTE:99>\r\n<eoh><CALL:2>K1<eor>", "", "CALL=K1"},
        {"last record without EOR", "<eoh><CALL:2>K1<eor><CALL:2>K2", "", "CALL=K1 | CALL=K2"},
        {"EOH after a record is no header", "<CALL:2>K1<eor><X:1>1<eoh><CALL:2>K2<eor>", "",
         "CALL=K1 | CALL=K2;X=1"},
        {"second EOH is no header", "text<eoh><CALL:2>K1<eoh><eor>", "", "CALL=K1"},
        {"zero length", "<eoh><CALL:2>K1<COMMENT:0><eor>", "", "CALL=K1;COMMENT="},
    };
    for (const auto &c : cases) {
        const TADIFFile file = ParseADIF(QString::fromLatin1(c.text), QStringLiteral("t.adi"));
        auto fields = [](const QHash<QString, QString> &hash) {
            QStringList list;
            for (auto it = hash.begin(); it != hash.end(); ++it)
                list << it.key() + QLatin1Char('=') + it.value();
            list.sort();
            return list.join(QLatin1Char(';'));
        };
        QStringList records;
        for (const TADIFRecord &record : file.Records)
            records << fields(record.Fields);
        EXPECT_EQ(fields(file.Header), QString::fromLatin1(c.header)) << c.name;
        EXPECT_EQ(records.join(QStringLiteral(" | ")), QString::fromLatin1(c.records)) << c.name;
    }
}

TEST(ParseADIF, BadFieldsNameTheLine)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"<eoh>\r\n<CALL:4>S51A<eor>\r\n<CALL:x>S51A<eor>", "line 3: bad ADIF field '<CALL:x>'"},
        {"<eoh>\r\n\r\n<CALL:40>S51A<eor>", "line 3: ADIF field runs past the end of the file '<CALL:40>'"},
    };
    for (const auto &c : cases) {
        try {
            ParseADIF(QString::fromLatin1(c.text), QStringLiteral("/x/t.adi"));
            ADD_FAILURE() << c.text;
        } catch (const EImportError &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Error: file t.adi, ") + QString::fromLatin1(c.message));
        }
    }
}

// The reader's contacts: numbers from STX before its blank, the band's next numbers for records
// without STX, records without CALL skipped; points and marks as the entry line gives them (a
// point per km with a received number, "D" when an earlier valid contact of the log or the file
// has the call on the band, in whatever mode).
TEST_F(Adif, ImportsContactsWithPointsDuplicatesAndNumbers)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51ABC"), QStringLiteral("JN76PO"));  // stored: 144 MHz number 1
    const QString path = WriteFile(QStringLiteral("in.adi"),
        "Some program\r\n<ADIF_VER:5>2.2.5<EOH>"
        "<call:6>9a1xyz<QSO_DATE:8>20240504<TIME_ON:6>141500<BAND:2>2m<MODE:3>SSB<RST_SENT:2>59<RST_RCVD:2>57"
        "<STX:7>012 001<SRX:3>004<GRIDSQUARE:6>JN75XT<MY_GRIDSQUARE:6>AA00AA<EOR>\r\n"
        "<CALL:6>S51ABC<QSO_DATE:8>20240504<TIME_ON:4>1420<BAND:2>2M<MODE:3>SSB<STX:2>13<SRX:1>5<GRIDSQUARE:6>JN76PO<EOR>"
        "<CALL:6>9A1XYZ<QSO_DATE:8>20240504<TIME_ON:4>1425<BAND:2>2M<MODE:2>CW<STX:2>14<SRX:1>6<GRIDSQUARE:6>JN75XT<EOR>\r\n"
        "<CALL:6>9A1XYZ<QSO_DATE:8>20240504<TIME_ON:4>1426<BAND:2>2M<MODE:2>CW<STX:2>15<SRX:1>7<GRIDSQUARE:6>JN75XT<EOR>\r\n"
        "<CALL:5>OK1AA<QSO_DATE:8>20240504<TIME_ON:4>1430<BAND:2>2M<MODE:3>SSB<SRX:1>8<GRIDSQUARE:6>JO70FE<EOR>\r\n"
        "<CALL:5>OK1BB<QSO_DATE:8>20240504<TIME_ON:4>1431<BAND:2>2M<MODE:3>SSB<STX:2>16<GRIDSQUARE:6>JO70FE<EOR>\r\n"
        "<CALL:5>OK1CC<QSO_DATE:8>20240504<TIME_ON:4>1432<BAND:4>70CM<MODE:3>SSB<STX:1>1<SRX:1>1<EOR>\r\n"
        "<QSO_DATE:8>20240504<TIME_ON:4>1433<BAND:2>2M<EOR>\r\n"
        "<CALL:5>OK1DD<QSO_DATE:8>20240504<TIME_ON:4>1434<BAND:2>2M<MODE:3>SSB<EOR>\r\n");
    TScopedMessageCapture capture;
    ASSERT_EQ(Import(path, capture), TImportResult::Imported) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("in.adi: 8 contacts stored: 7 on 144 MHz, 1 on 432 MHz.")});
    const int d9a = QRB(QStringLiteral("JN76TA"), QStringLiteral("JN75XT"));
    const int dOK = QRB(QStringLiteral("JN76TA"), QStringLiteral("JO70FE"));
    const QString s = QString::number(d9a);
    EXPECT_EQ(Contacts(*Db),
              QStringList({
                  "144 MHz|1|S51ABC|2024-05-04|14:05|SSB|59|59|1|JN76PO|" + QString::number(Points(1)) + "|",
                  "144 MHz|12|9A1XYZ|2024-05-04|14:15|SSB|59|57|4|JN75XT|" + s + "|",
                  "144 MHz|13|S51ABC|2024-05-04|14:20|SSB|||5|JN76PO|0|D",   // stored contact
                  "144 MHz|14|9A1XYZ|2024-05-04|14:25|CW|||6|JN75XT|0|D",    // other mode, same band
                  "144 MHz|15|9A1XYZ|2024-05-04|14:26|CW|||7|JN75XT|0|D",    // earlier in the file
                  "144 MHz|16|OK1BB|2024-05-04|14:31|SSB||||JO70FE|0|",      // no SRX
                  "144 MHz|17|OK1AA|2024-05-04|14:30|SSB|||8|JO70FE|" + QString::number(dOK) + "|",  // no STX: next number
                  "144 MHz|18|OK1DD|2024-05-04|14:34|SSB|||||0|",
                  "432 MHz|1|OK1CC|2024-05-04|14:32|SSB|||1||0|",            // no locator
              }));
    EXPECT_GT(dOK, 0);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 17, QStringLiteral("QSO_distance")), QString::number(dOK));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 17, QStringLiteral("BaseCall")), QStringLiteral("OK1AA"));
}

// Every refused file names its line, record and value and leaves the table as it was, also when
// good records come before the bad one; values are checked as the entry line checks them.
TEST_F(Adif, RefusedImportsChangeNothing)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51ABC"), QStringLiteral("JN76PO"));
    const QByteArray good = "<eoh>\r\n<CALL:4>S52A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<STX:2>40<eor>\r\n";
    const QByteArray call300 = QByteArray(296, 'A') + "1ABC";
    const struct {
        const char *name;
        QByteArray record;
        const char *message;
    } cases[] = {
        {"bad date", "<CALL:4>S53A<QSO_DATE:8>20241304<TIME_ON:4>1500<BAND:2>2m<eor>", "QSO_DATE is not a date '20241304'"},
        {"bad time", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>15x0<BAND:2>2m<eor>", "TIME_ON is not a time '15x0'"},
        {"bad seconds", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:6>120099<BAND:2>2m<eor>",
         "TIME_ON is not a time '120099'"},
        {"bad number", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<STX:2>4a<eor>", "STX is not a number '4a'"},
        {"negative STX", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<STX:3>-12<eor>",
         "STX is not a number from 1 to 32767 '-12'"},
        {"STX 0", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<STX:1>0<eor>",
         "STX is not a number from 1 to 32767 '0'"},
        {"STX past 16 bits", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<STX:5>32768<eor>",
         "STX is not a number from 1 to 32767 '32768'"},
        {"bad received number", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<SRX:1>?<eor>",
         "SRX is not a number '?'"},
        {"negative SRX", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<SRX:2>-3<eor>",
         "SRX is not a number from 0 to 32767 '-3'"},
        {"call of 300 characters", "<CALL:300>" + call300 + "<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<eor>",
         "CALL is longer than 14 characters 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'"},
        {"no call", "<CALL:4>S5-A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<eor>", "CALL is not a call 'S5-A'"},
        {"no band and no frequency", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<eor>", "no BAND and no FREQ ''"},
        {"bad frequency", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<FREQ:5>144,3<eor>",
         "FREQ is not a frequency '144,3'"},
        {"bad locator", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<GRIDSQUARE:7>JN76PO1<eor>",
         "GRIDSQUARE is not a locator 'JN76PO1'"},
        {"long report", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<RST_SENT:4>5999<eor>",
         "RST_SENT is longer than 3 characters '5999'"},
        // Each report field has its own checks.
        {"long received report", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<RST_RCVD:4>5999<eor>",
         "RST_RCVD is longer than 3 characters '5999'"},
        {"sent report 5x", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<RST_SENT:2>5x<eor>",
         "RST_SENT is not a report '5x'"},
        {"received serial as report", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<RST_RCVD:3>001<eor>",
         "RST_RCVD is not a report '001'"},
        {"received report 5x", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<RST_RCVD:2>5x<eor>",
         "RST_RCVD is not a report '5x'"},
        {"seconds 60", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:6>120060<BAND:2>2m<eor>",
         "TIME_ON is not a time '120060'"},
        {"call of 15 characters", "<CALL:15>S51ABCDEFGHIJ/P<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<eor>",
         "CALL is longer than 14 characters 'S51ABCDEFGHIJ/P'"},
        {"digits only", "<CALL:5>12345<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<eor>", "CALL is not a call '12345'"},
        {"bad mode", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<MODE:3>S;B<eor>", "MODE is not a mode 'S;B'"},
        {"comment with a line break", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<COMMENT:3>a\nb<eor>",
         "COMMENT is not a remark 'a?b'"},
        {"number stored", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<STX:1>1<eor>",
         "the number 1 on 144 MHz is already taken, contact 'S53A'"},
        {"bad field", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:a>1500<eor>", "bad ADIF field '<TIME_ON:a>'"},
        // A digital mode's report on a band of the contest: the table holds RS(T).
        {"FT8 report", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<MODE:3>FT8<RST_SENT:3>-10<eor>",
         "RST_SENT is not a report '-10'"},
        {"FT8 report +00", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<MODE:3>FT8<RST_RCVD:3>+00<eor>",
         "RST_RCVD is not a report '+00'"},
        // Dates from 1990 to the year after the clock's.
        {"year 1", "<CALL:4>S53A<QSO_DATE:8>00010504<TIME_ON:4>1500<BAND:2>2m<eor>",
         "QSO_DATE is not a date from 1990 to {last} '00010504'"},
        {"year 1989", "<CALL:4>S53A<QSO_DATE:8>19891231<TIME_ON:4>1500<BAND:2>2m<eor>",
         "QSO_DATE is not a date from 1990 to {last} '19891231'"},
        {"year 9999", "<CALL:4>S53A<QSO_DATE:8>99990504<TIME_ON:4>1500<BAND:2>2m<eor>",
         "QSO_DATE is not a date from 1990 to {last} '99990504'"},
        {"operator with NUL", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<OPERATOR:5>S5" + QByteArray(1, '\0')
                                  + "OP<eor>",
         "OPERATOR is not an operator 'S5?OP'"},
        {"operator of 15 characters", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<OPERATOR:15>S51ABCDEFGHIJKL<eor>",
         "OPERATOR is longer than 14 characters 'S51ABCDEFGHIJKL'"},
        {"square of 8 with letters", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<GRIDSQUARE:8>JN76POAB<eor>",
         "GRIDSQUARE is not a locator 'JN76POAB'"},
        {"square of 10 with digits", "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<GRIDSQUARE:10>JN76PO1234<eor>",
         "GRIDSQUARE is not a locator 'JN76PO1234'"},
        // Another mode, so no repeat of the first record, but its number, call and minute.
        {"same row twice", "<CALL:4>S52A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<MODE:2>CW<STX:2>40<eor>",
         "the contest file refused the contact 'S52A'"},
    };
    const QStringList before = Dump();
    TScopedMessageCapture capture;
    for (const auto &c : cases) {
        const QString path = WriteFile(QStringLiteral("bad.adi"), good + c.record + "\r\n");
        EXPECT_EQ(Import(path, capture), TImportResult::Failed) << c.name;
        ASSERT_EQ(capture.Messages().size(), 1) << c.name;
        const QString message = QString::fromLatin1(c.message);
        // The checks of one record name its record; the number and field errors name the line.
        const bool record = !message.startsWith(QLatin1String("the number")) && !message.startsWith(QLatin1String("bad ADIF"))
            && !message.startsWith(QLatin1String("the contest file"));
        // {last}: the last year a contact may have, the year after the clock's.
        EXPECT_EQ(capture.Messages()[0].Text,
                  QStringLiteral("Error: file bad.adi, line 3") + (record ? QStringLiteral(", record 2: ") : QStringLiteral(": "))
                      + QString(message).replace(QStringLiteral("{last}"), QString::number(LastContactYear())))
            << c.name;
        EXPECT_EQ(Dump(), before) << c.name;
    }
    EXPECT_EQ(ImportADIF(TempFile(QStringLiteral("missing.adi")), *Log, ContestBands()), TImportResult::NoFile);
    EXPECT_EQ(ImportADIF(QString(), *Log, ContestBands()), TImportResult::NoFile);
}

// Values at their limits are taken and stored as the entry line stores them: a call of 14
// characters, the last number of the columns, seconds 59, a report's letter in lower case.
TEST_F(Adif, ValuesAtTheirLimitsAreTaken)
{
    MakeLog(ckReg1Test);
    const QString path = WriteFile(QStringLiteral("edge.adi"),
        "<EOH><CALL:14>s51abcdefgh/pp<QSO_DATE:8>20240504<TIME_ON:6>235959<BAND:2>2m<MODE:6>C4FM/X"
        "<RST_SENT:3>59A<RST_RCVD:3>11s<STX:5>32767<SRX:5>32767<GRIDSQUARE:4>jn76<EOR>"
        "<CALL:4>S52B<QSO_DATE:8>19900101<TIME_ON:4>0000<BAND:2>2m<COMMENT:40>" + QByteArray(40, 'c')
        + "<OPERATOR:14>s51abcdefgh/pp<STX:1>1<EOR>"
        "<CALL:4>S53C<QSO_DATE:8>" + QByteArray::number(LastContactYear()) + "1231<TIME_ON:4>0000<BAND:2>2m<STX:1>2<EOR>");
    TScopedMessageCapture capture;
    ASSERT_EQ(Import(path, capture), TImportResult::Imported) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Columns(*Db, "Call, Date, Time, Mode, Sent_RST, Received_RST, Sent_QSO_number, Received_QSO_number,"
                           " Received_WWL, Remarks, Operator", 11),
              QStringList({"S52B|1990-01-01|00:00||||1|||" + QString(40, QLatin1Char('c')) + "|S51ABCDEFGH/PP",
                           QStringLiteral("S53C|%1-12-31|00:00||||2||||").arg(LastContactYear()),
                           "S51ABCDEFGH/PP|2024-05-04|23:59|C4FM/X|59a|11s|32767|32767|JN76||"}));
}

// A comment is free text of any length: the log keeps its first 40 characters, stores every
// contact and says how many comments it shortened and the line of the first.
TEST_F(Adif, LongCommentsAreShortened)
{
    MakeLog(ckReg1Test);
    const QByteArray comment = "OP: Simon, RIG: FT-817, ANT: Slim-G, PWR: 5 W.";
    ASSERT_EQ(comment.size(), 46);
    const QString path = WriteFile(QStringLiteral("long.adi"),
        "<EOH>\r\n" + Record("S51A", "1500", "<BAND:2>2m<COMMENT:8>portable")
            + Record("S52B", "1501", "<BAND:2>2m<COMMENT:46>" + comment));
    TScopedMessageCapture capture;
    ASSERT_EQ(Import(path, capture), TImportResult::Imported) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("long.adi: 2 contacts stored: 2 on 144 MHz.\n1 remark longer than 40 characters "
                                         "was shortened to 40 (the first: line 3).")});
    EXPECT_EQ(Columns(*Db, "Call, Remarks", 2),
              QStringList({QStringLiteral("S51A|portable"), QStringLiteral("S52B|") + QString::fromLatin1(comment.left(40))}));

    // Of several, the summary counts them all and names the first; 41 characters are cut too.
    auto other = EmptyContest();
    const QString more = WriteFile(QStringLiteral("more.adi"),
        "<EOH>\r\n" + Record("S53C", "1502", "<BAND:2>2m<COMMENT:40>" + QByteArray(40, 'c'))
            + Record("S54D", "1503", "<BAND:2>2m<COMMENT:41>" + QByteArray(41, 'd'))
            + Record("S55E", "1504", "<BAND:2>2m<COMMENT:95>" + QByteArray(95, 'e')));
    capture.Clear();
    ASSERT_EQ(ImportADIF(more, *other->Log, ContestBands(), MessageDlg), TImportResult::Imported);
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("more.adi: 3 contacts stored: 3 on 144 MHz.\n2 remarks longer than 40 "
                                         "characters were shortened to 40 (the first: line 3).")});
    EXPECT_EQ(Columns(*other->Db, "Remarks", 1),
              QStringList({QString(40, QLatin1Char('c')), QString(40, QLatin1Char('d')), QString(40, QLatin1Char('e'))}));
}

// A comment cut where a blank falls keeps its meaning both ways: the log keeps it without the
// blanks the cut leaves at its end, so its own file brings back what it stored.
TEST_F(Adif, CutCommentsComeBackAsStored)
{
    MakeLog(ckReg1Test);
    const struct {
        const char *call;
        QByteArray comment;
        QString stored;
    } cases[] = {
        {"S51A", "Good signal from the hill top, QSB deep, ant 9el", "Good signal from the hill top, QSB deep,"},
        {"S52B", QByteArray(39, 'b') + " tail", QString(39, QLatin1Char('b'))},
        {"S53C", "b" + QByteArray(44, ' ') + "c", QStringLiteral("b")},
        {"S54D", QByteArray(41, 'd'), QString(40, QLatin1Char('d'))},
    };
    QByteArray records;
    QStringList expected;
    for (const auto &c : cases) {
        records += Record(c.call, "1500", "<BAND:2>2m<COMMENT:" + QByteArray::number(c.comment.size()) + ">" + c.comment);
        expected << QString::fromLatin1(c.call) + QLatin1Char('|') + c.stored;
    }
    ASSERT_EQ(expected.size(), 4);
    TScopedMessageCapture capture;
    ASSERT_EQ(Import(WriteFile(QStringLiteral("cut.adi"), "<EOH>\r\n" + records), capture), TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Columns(*Db, "Call, Remarks", 2), expected);

    ExportLog(QStringLiteral("again.adi"));
    auto other = EmptyContest();
    ASSERT_EQ(ImportADIF(TempFile(QStringLiteral("again.adi")), *other->Log, ContestBands(), MessageDlg),
              TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Columns(*other->Db, "Call, Remarks", 2), expected);
}

// Squares of 8 and 10 characters are kept to their subsquare, as the log holds locators.
TEST_F(Adif, ExtendedSquaresAreKeptToTheirSubsquare)
{
    MakeLog(ckReg1Test);
    const QString path = WriteFile(QStringLiteral("squares.adi"),
        "<EOH>" + Record("S51A", "1500", "<BAND:2>2m<GRIDSQUARE:8>JN76PO42")
            + Record("S52B", "1501", "<BAND:2>2m<GRIDSQUARE:10>jn75xt09ax") + Record("S53C", "1502", "<BAND:2>2m<GRIDSQUARE:6>JO70FE"));
    TScopedMessageCapture capture;
    ASSERT_EQ(Import(path, capture), TImportResult::Imported) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Columns(*Db, "Call, Received_WWL, QSO_distance", 3),
              QStringList({QStringLiteral("S51A|JN76PO|%1").arg(QRB(QStringLiteral("JN76TA"), QStringLiteral("JN76PO"))),
                           QStringLiteral("S52B|JN75XT|%1").arg(QRB(QStringLiteral("JN76TA"), QStringLiteral("JN75XT"))),
                           QStringLiteral("S53C|JO70FE|%1").arg(QRB(QStringLiteral("JN76TA"), QStringLiteral("JO70FE")))}));
}

// A record on a band the contest does not hold is left out whatever it holds: its values
// never refuse the file (a 20 m FT8 record with RST "-10", a date, a comment, a locator the
// log could not hold).
TEST_F(Adif, RecordsLeftOutAreNotChecked)
{
    MakeLog(ckReg1Test);
    const QString path = WriteFile(QStringLiteral("ft8.adi"),
        "<EOH>" + Record("S51A", "1500")
            + "<CALL:4>K1AB<QSO_DATE:8>00010504<TIME_ON:4>99xx<BAND:3>20m<FREQ:6>14.074<MODE:3>FT8<RST_SENT:3>-10"
              "<RST_RCVD:3>+00<GRIDSQUARE:6>RS63WO<COMMENT:45>" + QByteArray(45, 'c') + "<STX:1>0<OPERATOR:3>A\aB<eor>\r\n"
            + "<CALL:4>K1AC<QSO_DATE:8>20240504<TIME_ON:4>1500<FREQ:6>14.074<RST_SENT:3>-15<eor>\r\n"
            + "<CALL:4>K1AD<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<FREQ:6>14.074<eor>\r\n"
            + Record("S52B", "1501"));
    TScopedMessageCapture capture;
    capture.QueueAnswer(mrYes);
    ASSERT_EQ(Import(path, capture), TImportResult::Imported) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Texts(),
              QStringList({QStringLiteral("ft8.adi: 2 contacts on bands this contest does not hold will be left out: "
                                          "1 on 20M, 1 on 14.074 MHz.\nImport the other 3 contacts?"),
                           QStringLiteral("ft8.adi: 3 contacts stored: 3 on 144 MHz.")}));
    // A FREQ off the record's BAND is not stored with it.
    EXPECT_EQ(Columns(*Db, "Call, IFNULL(Freq, '')", 2), QStringList({"S51A|", "K1AD|", "S52B|"}));
}

// ADIF's bands span more than the program's band windows: 2mm is 134 to 149 GHz, 70cm 420 to
// 450 MHz. A FREQ there is kept with its BAND, and places a record without BAND.
TEST_F(Adif, FrequenciesAcrossADIFsBandSpansAreKept)
{
    MakeLog(ckReg1Test);
    const QStringList bands = {QStringLiteral("432 MHz"), QStringLiteral("144 GHz")};
    const QString path = WriteFile(QStringLiteral("edges.adi"),
        "<EOH>" + Record("S51A", "1500", "<BAND:3>2mm<FREQ:6>134928") + Record("S52B", "1501", "<BAND:4>70cm<FREQ:5>423.2")
            + Record("S53C", "1502", "<FREQ:8>134928.0") + Record("S54D", "1503", "<FREQ:5>423.2")
            + Record("S55E", "1504", "<FREQ:6>134000") + Record("S56F", "1505", "<FREQ:6>149000")
            + Record("S57G", "1506", "<FREQ:3>420") + Record("S58H", "1507", "<FREQ:3>450")
            + Record("S59I", "1508", "<FREQ:9>133999.99") + Record("S50J", "1509", "<FREQ:9>450.00001"));
    TScopedMessageCapture capture;
    capture.QueueAnswer(mrYes);
    ASSERT_EQ(ImportADIF(path, *Log, bands, MessageDlg), TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Texts().value(0),
              QStringLiteral("edges.adi: 2 contacts on bands this contest does not hold will be left out: "
                             "1 on 133999.99 MHz, 1 on 450.00001 MHz.\nImport the other 8 contacts?"));
    EXPECT_EQ(Columns(*Db, "Band, Call, IFNULL(Freq, '')", 3),
              QStringList({"144 GHz|S51A|134.928.000,00", "144 GHz|S53C|134.928.000,00",
                           "144 GHz|S55E|134.000.000,00", "144 GHz|S56F|149.000.000,00",
                           "432 MHz|S52B|423.200,00", "432 MHz|S54D|423.200,00", "432 MHz|S57G|420.000,00",
                           "432 MHz|S58H|450.000,00"}));
}

// ADIF's 2.5mm band is 120 GHz: its frequencies are kept, and a record with FREQ there but no
// BAND is placed on it; the 120 GHz contact of an export comes back with its frequency.
TEST_F(Adif, FrequenciesOfTheTwoAndAHalfMillimetreBandAreKept)
{
    MakeLog(ckReg1Test);
    const QStringList bands = {QStringLiteral("144 MHz"), QStringLiteral("120 GHz")};
    const QString path = WriteFile(QStringLiteral("mm.adi"),
        "<EOH>" + Record("S51A", "1500", "<BAND:5>2.5mm<FREQ:6>120000") + Record("S52B", "1501", "<FREQ:6>122250")
            + Record("S53C", "1502", "<FREQ:9>119980.00") + Record("S54D", "1503", "<FREQ:6>123000")
            + Record("S55E", "1504", "<BAND:5>2.5MM"));
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportADIF(path, *Log, bands, MessageDlg), TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("mm.adi: 5 contacts stored: 5 on 120 GHz.")});
    EXPECT_EQ(Columns(*Db, "Call, IFNULL(Freq, '')", 2),
              QStringList({"S51A|120.000.000,00", "S52B|122.250.000,00", "S53C|119.980.000,00", "S54D|123.000.000,00",
                           "S55E|"}));

    // Just outside the band: no band of this program.
    const QString outside = WriteFile(QStringLiteral("out.adi"),
                                      "<EOH>" + Record("S56F", "1505", "<FREQ:9>119979.99") + Record("S57G", "1506", "<FREQ:9>123000.01"));
    const QStringList before = Dump();
    EXPECT_EQ(ImportADIF(outside, *Log, bands, MessageDlg), TImportResult::Failed);
    EXPECT_EQ(capture.Texts().last(),
              QStringLiteral("out.adi: no contact on a band of this contest (1 on 119979.99 MHz, 1 on 123000.01 MHz)"));
    EXPECT_EQ(Dump(), before);

    ExportLog(QStringLiteral("again.adi"));
    auto other = EmptyContest();
    ASSERT_EQ(ImportADIF(TempFile(QStringLiteral("again.adi")), *other->Log, bands, MessageDlg), TImportResult::Imported);
    EXPECT_EQ(Columns(*other->Db, "Call, IFNULL(Freq, '')", 2), Columns(*Db, "Call, IFNULL(Freq, '')", 2));
}

// A file that holds no contact says so and changes nothing.
TEST_F(Adif, FileWithoutContactIsRefused)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51ABC"), QStringLiteral("JN76PO"));
    const QStringList before = Dump();
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"header only", "Log of S59ABC <http://x.org>\r\n<ADIF_VER:5>3.1.0<EOH>\r\n"},
        {"records without CALL", "<EOH><QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<EOR><CALL:0><EOR>"},
        {"binary bytes", QByteArray("\x00\x01\xff\xfe<\x00", 6)},
    };
    TScopedMessageCapture capture;
    for (const auto &c : cases) {
        EXPECT_EQ(Import(WriteFile(QStringLiteral("none.adi"), c.text), capture), TImportResult::Failed) << c.name;
        EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("none.adi: no contact found")}) << c.name;
        EXPECT_EQ(Dump(), before) << c.name;
    }
}

// Records on a band the program lacks or the contest does not hold are never stored: the
// operator is told how many of which bands are left out and chooses whether to import the rest.
TEST_F(Adif, RecordsOnOtherBandsAreLeftOutAfterAsking)
{
    MakeLog(ckReg1Test);
    const QByteArray file = "<EOH>\r\n" + Record("S51A", "1500") + Record("K1AB", "1501", "<BAND:3>20M")
        + Record("K1AC", "1502", "<BAND:3>20m") + Record("W1AW", "1503", "<FREQ:7>902.100")
        + Record("S52B", "1504", "<BAND:4>33cm") + Record("S53C", "1505", "<BAND:2>6m")
        + Record("S54D", "1506", "<FREQ:6>432.25") + Record("S55E", "1507", "<BAND:6>1.25cm");
    const QString path = WriteFile(QStringLiteral("mixed.adi"), file);
    const QString question = QStringLiteral("mixed.adi: 5 contacts on bands this contest does not hold will be left "
                                            "out: 2 on 20M, 1 on 902.100 MHz, 1 on 33CM, 1 on 50 MHz.\n"
                                            "Import the other 3 contacts?");
    TScopedMessageCapture capture;
    const QStringList before = Dump();
    capture.QueueAnswer(mrNo);
    EXPECT_EQ(Import(path, capture), TImportResult::Cancelled);
    EXPECT_EQ(capture.Texts(), QStringList{question});
    EXPECT_EQ(capture.Messages()[0].DlgType, mtConfirmation);
    EXPECT_EQ(Dump(), before);

    capture.QueueAnswer(mrYes);
    ASSERT_EQ(Import(path, capture), TImportResult::Imported);
    EXPECT_EQ(capture.Texts(), QStringList({question, QStringLiteral("mixed.adi: 3 contacts stored: 1 on 144 MHz, "
                                                                     "1 on 432 MHz, 1 on 24 GHz.")}));
    // FREQ without BAND gives the band and the frequency; 1.25cm is 24 GHz.
    EXPECT_EQ(Contacts(*Db), QStringList({"144 MHz|1|S51A|2024-05-04|15:00|SSB|||||0|",
                                          "24 GHz|1|S55E|2024-05-04|15:07|SSB|||||0|",
                                          "432 MHz|1|S54D|2024-05-04|15:06|SSB|||||0|"}));
    EXPECT_EQ(Cell(QStringLiteral("432 MHz"), 1, QStringLiteral("Freq")), QStringLiteral("432.250,00"));

    // Nothing on the contest's bands: refused without a question.
    const QStringList after = Dump();
    const QString other = WriteFile(QStringLiteral("hf.adi"), "<EOH>" + Record("K1AB", "1501", "<BAND:3>20M")
                                                                  + Record("K1AC", "1502", "<BAND:3>40M"));
    EXPECT_EQ(Import(other, capture), TImportResult::Failed);
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("hf.adi: no contact on a band of this contest (1 on 20M, 1 on 40M)")});
    EXPECT_EQ(Dump(), after);
}

// A file of thousands of made-up bands: the question and the refusal name the first few bands,
// each cut short and shown printable, and count the others.
TEST_F(Adif, ThousandsOfUnknownBandsAreNamedAFewAndCounted)
{
    MakeLog(ckReg1Test);
    QByteArray others;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray band =
            i == 1 ? QByteArray("2\r\nm") : "made-up band #" + QByteArray::number(i).rightJustified(5, '0') + ", one of many";
        others += "<CALL:4>K1AB<BAND:" + QByteArray::number(band.size()) + ">" + band + "<eor>\r\n";
    }
    const QString named = QStringLiteral("1 on MADE-UP BAND #00000,..., 1 on 2??M, 1 on MADE-UP BAND #00002,..., "
                                         "1 on MADE-UP BAND #00003,..., 1 on MADE-UP BAND #00004,..., "
                                         "1 on MADE-UP BAND #00005,..., 1 on MADE-UP BAND #00006,..., "
                                         "1 on MADE-UP BAND #00007,..., 1 on MADE-UP BAND #00008,..., "
                                         "1 on MADE-UP BAND #00009,... ... and 19990 more on 19990 other bands");
    const struct {
        const char *Name;
        QByteArray File;
        TImportResult Result;
        QString Text;
    } cases[] = {
        {"asked.adi", "<EOH>" + Record("S51A", "1500") + others, TImportResult::Cancelled,
         QStringLiteral("asked.adi: 20000 contacts on bands this contest does not hold will be left out: %1.\n"
                        "Import the other 1 contact?")
             .arg(named)},
        {"refused.adi", "<EOH>" + others, TImportResult::Failed,
         QStringLiteral("refused.adi: no contact on a band of this contest (%1)").arg(named)},
    };
    const QStringList before = Dump();
    for (const auto &c : cases) {
        const QString path = WriteFile(QString::fromLatin1(c.Name), c.File);
        TScopedMessageCapture capture;
        capture.QueueAnswer(mrNo);
        EXPECT_EQ(Import(path, capture), c.Result) << c.Name;
        EXPECT_EQ(capture.Texts(), QStringList{c.Text}) << c.Name;
        EXPECT_LT(capture.Texts().value(0).size(), 1000) << c.Name;
        EXPECT_EQ(Dump(), before) << c.Name;
    }
}

// A record equal to a stored contact in call, date, time, band and mode is told and not stored
// again: importing a file without STX twice leaves the band as the first import did.
TEST_F(Adif, SecondImportOfAFileStoresNothingTwice)
{
    MakeLog(ckReg1Test);
    const QString path = WriteFile(QStringLiteral("twice.adi"),
                                   "<EOH>" + Record("S51A", "1500") + Record("S52B", "1501") + Record("s51a", "1500")
                                       + Record("S51A", "1500", "<BAND:2>2m<MODE:2>CW"));
    TScopedMessageCapture capture;
    ASSERT_EQ(Import(path, capture), TImportResult::Imported);
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("twice.adi: 3 contacts stored: 3 on 144 MHz.\n1 contact already in the log, "
                                         "not stored again (the first: line 3, S51A 04.05.2024 15:00 on 144 MHz).")});
    const QStringList first = Dump();
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(Import(path, capture), TImportResult::Imported);
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("twice.adi: no contact stored.\n4 contacts already in the log, not stored "
                                         "again (the first: line 1, S51A 04.05.2024 15:00 on 144 MHz).")});
    EXPECT_EQ(Dump(), first);
}

// 2.2.5 and 1.00 files read back into an empty contest give the same contacts; the duplicate
// comes back as "D" and the points follow the reader's rule.
TEST_F(Adif, RoundTripsIntoAnEmptyContest)
{
    MakeExportContest();
    SetBand(QStringLiteral("24 GHz"));
    EnterQSO("17:00", 1, "OE3XYZ", "JN78DK", "CW", "005", 24048200000);
    Exec("UPDATE %1 SET Operator='S51OP' WHERE Call IN ('OE3XYZ', 'S57X')");
    ExportLog(QStringLiteral("all.adi"));
    auto query = Log->NewQuery(QStringLiteral("SELECT * FROM %1 ORDER BY Date, Time").arg(ContestTableName));
    ASSERT_TRUE(ExportQueryADIF(TempFile(QStringLiteral("v1.adi")), *query, QStringLiteral("Tropolog"),
                                QStringLiteral("IARU R1")));
    const QStringList original = Contacts(*Db);
    // The 2.2.5 file carries the frequency, remarks and operator; the 1.00 file the frequency.
    // No frequency ("0,00") gives no FREQ field.
    const QStringList full = Columns(*Db, "NULLIF(Freq, '0,00'), Remarks, Operator", 3);
    const QStringList freq = Columns(*Db, "NULLIF(Freq, '0,00')", 1);
    ASSERT_TRUE(full.contains(QStringLiteral("24.048.200,00||S51OP")));
    for (const char *name : {"all.adi", "v1.adi"}) {
        auto other = EmptyContest();
        TScopedMessageCapture capture;
        ASSERT_EQ(ImportADIF(TempFile(QString::fromLatin1(name)), *other->Log, ContestBands()), TImportResult::Imported)
            << name;
        EXPECT_EQ(capture.Texts(), QStringList{QString::fromLatin1(name)
                                               + QStringLiteral(": 9 contacts stored: 6 on 144 MHz, 1 on 432 MHz, "
                                                                "1 on 1,3 GHz, 1 on 24 GHz.")})
            << name;
        EXPECT_EQ(Contacts(*other->Db), original) << name;
        const bool v2 = name == QByteArray("all.adi");
        EXPECT_EQ(Columns(*other->Db, v2 ? "Freq, Remarks, Operator" : "Freq", v2 ? 3 : 1), v2 ? full : freq)
            << name;
    }
}
