// Cabrillo of the KV contest: the band's file byte for byte, reports and long calls in their
// columns, every remark line as SOAPBOX, the reader's contacts, round trip and refused files.
#include "export_fixture.h"
#include "reports/cabrillo.h"

namespace {

class Cabrillo : public ExportFixture {
protected:
    TCabrilloStation Station() const { return {QStringLiteral("Team A"), QStringLiteral("88"), true}; }

    QStringList Export(const TContestHeader &header, const QString &name = QStringLiteral("out.cbr"))
    {
        auto query = OpenEdiBandQuery(*Log, QStringLiteral("3,5 MHz"));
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
        TQuery query(*Db, QStringLiteral("SELECT Band, Sent_QSO_number, Call, Date, Time, Mode, Sent_RST, Received_RST,"
                                         " Received_Exchange, QSO_points, Received_WWL FROM %1 ORDER BY Band, Sent_QSO_number")
                              .arg(ContestTableName));
        while (query.Next()) {
            QStringList cells;
            for (int i = 0; i < 11; ++i)
                cells << query.Text(i);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

}

TEST_F(Cabrillo, BandFileByteForByte)
{
    MakeKVPContest();
    Export(KVPHeader());
    ExpectGolden(TempFile(QStringLiteral("out.cbr")), QStringLiteral("kvp.cbr"));
}

TEST_F(Cabrillo, QSOLineColumnsAndSoapbox)
{
    MakeKVPContest();
    TContestHeader header = KVPHeader();
    header.Comments[0] = QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    const QStringList lines = Export(header);
    EXPECT_EQ(lines.filter(QStringLiteral("SOAPBOX: ")),
              QStringList({QStringLiteral("SOAPBOX: one"), QStringLiteral("SOAPBOX: two"), QStringLiteral("SOAPBOX: three")}));
    EXPECT_EQ(lines.at(6), QStringLiteral("CATEGORY-OVERLAY: NOVINCI"));
    const QStringList qso = lines.filter(QStringLiteral("QSO:"));
    ASSERT_EQ(qso.size(), 3);
    // A 2-character report gets a blank in front; calls keep their columns.
    EXPECT_EQ(qso[0], QStringLiteral("QSO:  3500 PH  2024-03-02 0700 S59ABC           59  88     S51A            59  88"));
    EXPECT_EQ(qso[1], QStringLiteral("QSO:  3500 CW  2024-03-02 0701 S59ABC          599  88     S52BB          579  01"));
    // A call that fills its column is written whole with a blank after it.
    EXPECT_EQ(qso[2], QStringLiteral("QSO:  3500 PH  2024-03-02 0702 S59ABC           59  88     S59ABCDEFGH/QRP  58  75"));

    header.Comments[0] = QStringList{QStringLiteral("only")};
    header.Call = QStringLiteral("S59ABCDEFGHIJ/QRP");  // 17 characters
    const QStringList single = Export(header);
    EXPECT_EQ(single.filter(QStringLiteral("SOAPBOX: ")), QStringList({QStringLiteral("SOAPBOX: only")}));
    EXPECT_TRUE(single.filter(QStringLiteral("QSO:")).at(1).contains(QStringLiteral(" S59ABCDEFGHIJ/QRP 599  88")));
    TCabrilloStation plain;
    auto query = OpenEdiBandQuery(*Log, QStringLiteral("3,5 MHz"));
    EXPECT_EQ(CabrilloLines(*query, *Log, header, plain, 16, "T", "1").at(6), QStringLiteral("CATEGORY-OVERLAY: "));
}

TEST(NextCabrilloToken, SplitsAtBlanks)
{
    QString line = QStringLiteral("3500 PH   2024-03-02");
    QString token;
    NextCabrilloToken(line, token);
    EXPECT_EQ(token, QStringLiteral("3500"));
    EXPECT_EQ(line, QStringLiteral("PH   2024-03-02"));
    NextCabrilloToken(line, token);
    NextCabrilloToken(line, token);
    EXPECT_EQ(token, QStringLiteral("2024-03-02"));
    EXPECT_EQ(line, QString());
    NextCabrilloToken(line, token);
    EXPECT_EQ(token, QString());
    EXPECT_EQ(CabrilloMode(QStringLiteral("CW")), QStringLiteral("CW"));
    EXPECT_EQ(CabrilloMode(QStringLiteral("cw")), QStringLiteral("PH"));
}

// The exported file read back replaces the band: same calls, reports, exchanges, dates and
// times, SSB at 1 and CW at 2 points, numbered in file order; other bands stay.
TEST_F(Cabrillo, RoundTripReplacesTheBand)
{
    MakeKVPContest();
    Export(KVPHeader());
    SetBand(QStringLiteral("144 MHz"));
    View.Set(C::Date, QStringLiteral("02.03.2024"));
    EnterKVP("08:00", "S55ZZ", "SSB", "59", "59", "11");
    Exec("UPDATE %1 SET QSO_points=7 WHERE Band='3,5 MHz'");
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportKVPCabrillo(TempFile(QStringLiteral("out.cbr")), *Log, QStringLiteral("3,5 MHz")),
              TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Contacts(), QStringList({
                              "144 MHz|1|S55ZZ|2024-03-02|08:00|SSB|59|59|11|" + Cell("144 MHz", 1, "QSO_points") + "|JN",
                              "3,5 MHz|1|S51A|2024-03-02|07:00|SSB|59|59|88|1|",
                              "3,5 MHz|2|S52BB|2024-03-02|07:01|CW|599|579|01|2|",
                              "3,5 MHz|3|S59ABCDEFGH/QRP|2024-03-02|07:02|SSB|59|58|75|1|",
                          }));
}

// A bad line stops the import before the band is deleted: the table stays as it was.
TEST_F(Cabrillo, RefusedFilesChangeNothing)
{
    MakeKVPContest();
    const QString head = QStringLiteral("START-OF-LOG: 2.0\nCALLSIGN: S59ABC\n"
                                        "QSO:  3500 PH  2024-03-02 0800 S59ABC 59  88 S51Q 59 01\n");
    const struct {
        const char *name;
        const char *line;
        const char *message;
    } cases[] = {
        {"bad date", "QSO:  3500 PH  2024-02-30 0801 S59ABC 59  88 S51R 59 01", "line 4: not a date '2024-02-30'"},
        {"bad time", "QSO:  3500 PH  2024-03-02 08x1 S59ABC 59  88 S51R 59 01", "line 4: not a time '08X1'"},
        {"bad frequency", "QSO:  35OO PH  2024-03-02 0801 S59ABC 59  88 S51R 59 01", "line 4: not a frequency '35OO'"},
        {"frequency in no band", "QSO:  7050 PH  2024-03-02 0801 S59ABC 59  88 S51R 59 01",
         "line 4: frequency in no band '7050'"},
    };
    const QStringList before = Dump();
    TScopedMessageCapture capture;
    for (const auto &c : cases) {
        capture.Clear();
        const QString path = WriteEdi(QStringLiteral("bad.cbr"),
                                      (head + QString::fromLatin1(c.line) + QStringLiteral("\nEND-OF-LOG:")).split('\n'));
        EXPECT_EQ(ImportKVPCabrillo(path, *Log, QStringLiteral("3,5 MHz")), TImportResult::Failed) << c.name;
        ASSERT_EQ(capture.Messages().size(), 1) << c.name;
        EXPECT_EQ(capture.Messages()[0].Text, QStringLiteral("Error: file bad.cbr, ") + QString::fromLatin1(c.message));
        EXPECT_EQ(Dump(), before) << c.name;
    }
    EXPECT_EQ(ImportKVPCabrillo(TempFile(QStringLiteral("none.cbr")), *Log, QStringLiteral("3,5 MHz")),
              TImportResult::NoFile);
    EXPECT_EQ(Dump(), before);
}
