// The contest report: the band's file byte for byte, a band without valid contacts, prefix rows
// beyond the nine classes, the operators of both builders and the worked-field map.
#include "core/country_form.h"
#include "core/database_form.h"
#include "core/prefixes.h"
#include "export_fixture.h"
#include "reports/contest_report.h"

namespace {

class ContestReport : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Eleven countries, so that a band can have more prefix rows than distance classes.
        QStringList cty;
        for (const char *prefix : {"S5", "DL", "9A", "HA", "OK", "OE", "I", "F", "G", "SP", "YU"})
            cty << QStringLiteral("Country %1:  15:  28:  EU:   46.00:   -14.00:    -1.0:  %1:").arg(QLatin1String(prefix))
                << QStringLiteral("    %1;").arg(QLatin1String(prefix));
        const QString file = TempFile(QStringLiteral("Country.dat"));
        WriteCountryTable(file, ReadCtyPrefixes(cty));
        Countries = std::make_unique<T_CountryForm>(file);
    }

    QStringList Report(const QString &band, const QString &name = QStringLiteral("out.rep"))
    {
        TScopedMessageCapture capture;
        EXPECT_TRUE(ExportContestReport(*Log, TempFile(name), band, *Countries, Prefixes));
        EXPECT_TRUE(capture.Messages().isEmpty()) << capture.Texts().join(QLatin1Char('\n')).toStdString();
        return Lines(TempFile(name));
    }

    std::unique_ptr<T_CountryForm> Countries;
    TQSOsByPrefixTable Prefixes;
};

}

// Header, totals, classes beside the prefix columns, top ten and a map in which the own field
// has a worked east neighbour.
TEST_F(ContestReport, BandReportByteForByte)
{
    MakeExportContest();
    Log->Operators = QStringList{QStringLiteral("S51A"), QStringLiteral("S52B")};
    Report(QStringLiteral("144 MHz"));
    ExpectGolden(TempFile(QStringLiteral("out.rep")), QStringLiteral("band_144.rep"));
}

TEST_F(ContestReport, OnlyTypesWithAReportWriteOne)
{
    MakeExportContest(ckEveryDay);
    TScopedMessageCapture capture;
    EXPECT_FALSE(ExportContestReport(*Log, TempFile(QStringLiteral("x.rep")), QStringLiteral("144 MHz"), *Countries,
                                     Prefixes));
    EXPECT_FALSE(QFile::exists(TempFile(QStringLiteral("x.rep"))));
}

TEST_F(ContestReport, BandWithoutValidContacts)
{
    MakeExportContest();
    const QStringList lines = Report(QStringLiteral("2,3 GHz"));
    EXPECT_EQ(lines.at(13), QStringLiteral("QSOs          : 0"));
    EXPECT_EQ(lines.at(14), QStringLiteral("Valid QSOs    : 0"));
    EXPECT_EQ(lines.at(15), QStringLiteral("Sum of dist.  : 0 km"));
    EXPECT_EQ(lines.at(16), QStringLiteral("QRB/QSO       : 0"));
    EXPECT_EQ(lines.at(17), QStringLiteral("ODX           :  from  at 0 km"));
    const qsizetype classes = lines.indexOf(QStringLiteral("    < 100 km : 0"));
    ASSERT_GT(classes, 0);
    EXPECT_EQ(lines.mid(classes, 9).join(QLatin1Char('|')),
              QStringLiteral("    < 100 km : 0|100 - 200 km : 0|200 - 300 km : 0|300 - 400 km : 0|400 - 500 km : 0|"
                             "500 - 600 km : 0|600 - 700 km : 0|700 - 800 km : 0|    > 800 km : 0"));
    EXPECT_EQ(lines.mid(classes + 9), QStringList({QString(), QString(), QString(), QStringLiteral("Top ten per QRB:"),
                                                   QString(), QString(), QStringLiteral("Worked UL fields - 0"),
                                                   QStringLiteral("<JN76")}));
}

// Prefix rows beyond the ninth follow the classes, each after 37 blanks; the wizard's report
// puts "OP's:" and the first half on one line and the second half on the next, and an empty
// line before the map.
TEST_F(ContestReport, MorePrefixesThanClassesAndTheWizardsOperators)
{
    MakeLog(ckReg1Test);
    const char *calls[] = {"S51A", "DL1A", "9A1A", "HA1A", "OK1A", "OE1A", "I1A", "F1A", "G1A", "SP1A", "YU1A"};
    for (int i = 0; i < 11; ++i)
        EnterAt(QStringLiteral("14:%1").arg(10 + i), i + 1, QLatin1String(calls[i]), QStringLiteral("JN65AB"), "SSB",
                "001");
    TContestHeader header = ExportHeader();
    header.Operators = QList<TOperatorRow>(24);
    header.Operators[2] = {QStringLiteral("S53C"), true};
    header.Operators[19] = {QStringLiteral("S50T"), true};
    ApplyHeaderToLog(header, *Log);
    const QStringList lines =
        BandReportLines(*Log, HeaderReportStation(header, 3, QStringLiteral("Tropolog"), QStringLiteral("2.0")),
                        *Countries, Prefixes);
    EXPECT_EQ(lines.at(23), QStringLiteral("OP's:S53C"));
    EXPECT_EQ(lines.at(24), QStringLiteral("S50T"));
    EXPECT_EQ(lines.at(21), QStringLiteral("Software      : Tropolog 2.0"));
    const qsizetype classes = lines.indexOf(QStringLiteral("QSO's/QRB:                           QSO's/DXCC      Pts   %Pts"));
    ASSERT_GT(classes, 0);
    const int points = Points(1);
    const QString pts = QString::number(points);
    const QString pct = QStringLiteral("9");  // 1 of 11 equal contacts
    auto columns = [&](const char *prefix) {
        return QString::fromLatin1(prefix).leftJustified(5, QLatin1Char(' ')) + QStringLiteral("1")
            + QString(14 - pts.size(), QLatin1Char(' ')) + pts + QStringLiteral("    ") + pct;
    };
    EXPECT_EQ(lines.at(classes + 2), QStringLiteral("    < 100 km : 0") + QString(21, QLatin1Char(' ')) + columns("9A"));
    EXPECT_EQ(lines.at(classes + 4), QStringLiteral("200 - 300 km : 11") + QString(20, QLatin1Char(' ')) + columns("F"));
    EXPECT_EQ(lines.at(classes + 11), QString(37, QLatin1Char(' ')) + columns("SP"));
    EXPECT_EQ(lines.at(classes + 12), QString(37, QLatin1Char(' ')) + columns("YU"));
    EXPECT_EQ(lines.at(classes + 13), QString());
    EXPECT_EQ(lines.filter(QStringLiteral("JN65")).size(), 12);  // the ODX, ten top lines, the map
    const qsizetype worked = lines.indexOf(QStringLiteral("Worked UL fields - 1"));
    ASSERT_GT(worked, 0);
    EXPECT_EQ(lines.at(worked + 1), QString());
    EXPECT_EQ(lines.mid(worked + 2), QStringList({QStringLiteral("     <JN76"), QStringLiteral(" JN65")}));
    // The whole file: prefix rows beside and after the classes, the top ten of eleven.
    ASSERT_TRUE(WriteTextFile(TempFile(QStringLiteral("prefixes.rep")), lines, nullptr));
    ExpectGolden(TempFile(QStringLiteral("prefixes.rep")), QStringLiteral("prefixes.rep"));
}

// The map: own field "<", worked fields after a blank, ">" on the own field's east neighbour,
// rows north to south cut after their last field; malformed fields stay off the map.
TEST(WorkedFieldMap, Table)
{
    const struct {
        const char *name;
        QStringList worked;
        const char *own;
        QStringList map;
    } cases[] = {
        {"own field alone", {}, "JN76", {"<JN76"}},
        {"east neighbour worked", {"JN86"}, "JN76", {"<JN76>JN86"}},
        {"east neighbour empty", {"JN96"}, "JN76", {"<JN76>     JN96"}},
        {"north and west", {"JN77", "JN66"}, "JN76", {"      JN77", " JN66<JN76"}},
        {"empty row between", {"JN78"}, "JN76", {" JN78", "", "<JN76"}},
        {"north across the letter", {"JO70", "JN89"}, "JN79", {" JO70", "<JN79>JN89"}},
        {"malformed left off", {"jn77", "", "JN7", "JNA6", "SN76", "JN76"}, "JN76", {"<JN76"}},
        {"malformed own field", {"JN77"}, "jn76", {" JN77"}},
        {"nothing on the map", {"xx"}, "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorkedFieldMap(c.worked, QString::fromLatin1(c.own)), c.map) << c.name;
}
