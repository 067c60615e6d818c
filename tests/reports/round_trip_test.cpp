// A contest on four bands, 24 GHz and 120 GHz among them, written by the program's own exports
// and read back by its imports into an empty contest: every contact comes back with its fields,
// its duplicate mark and its points. What a format cannot carry: EDI no frequency, remarks or
// operator; ADIF 2.2.5 no received exchange; Cabrillo (the KV contest's, one band) no number,
// locator or frequency, which the contact doors' test covers.
#include "export_fixture.h"
#include "reports/adif.h"
#include "reports/small_exports.h"

namespace {

class RoundTrip : public ExportFixture {
protected:
    struct TEmptyContest {
        QTemporaryDir Dir;
        std::unique_ptr<TDatabase> Db;
        std::unique_ptr<TCustomLog> Log;
    };
    static std::unique_ptr<TEmptyContest> EmptyContest()
    {
        auto other = std::make_unique<TEmptyContest>();
        const QString file = other->Dir.filePath(QStringLiteral("Empty.dat"));
        CreateLogTable(file);
        other->Db = OpenLogTable(file);
        other->Log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), other->Db.get());
        other->Log->OwnWWL = QStringLiteral("JN76TA");
        return other;
    }

    // The columns (texts without a comma inside) of every row.
    static QStringList Rows(TDatabase &db, const QString &columns)
    {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY Band, Sent_QSO_number, Call").arg(columns, ContestTableName));
        const int count = int(columns.count(QLatin1Char(',')) + 1);
        while (query.Next())
            rows << RowText(query, count);
        return rows;
    }

    // On each band both modes and a repeat in the other mode (a duplicate by the rules); calls of
    // 14 characters, the most a call holds; number 3 on 144 MHz given by two stations.
    void EnterContest()
    {
        MakeLog(ckReg1Test);
        const struct {
            const char *band;
            qint64 hz;
            const char *time;
            int number;
            const char *call;
            const char *wwl;
            const char *mode;
            const char *received;
        } contacts[] = {
            {"144 MHz", 144300000, "14:05", 1, "S51ABCDEFGH/PP", "JN76PO", "SSB", "001"},
            {"144 MHz", 144050000, "14:06", 2, "S51ABCDEFGH/PP", "JN76PO", "CW", "002"},
            {"144 MHz", 144050000, "14:07", 3, "9A1XYZ", "JN75XT", "CW", "003"},
            {"144 MHz", 144300000, "14:08", 3, "OK1KKK", "JO70FE", "SSB", "004"},
            {"144 MHz", 144310000, "14:09", 4, "DL1ABC", "JN58TD", "SSB", ""},
            {"432 MHz", 432200000, "15:00", 1, "S57X", "JN76HD", "SSB", "003"},
            {"24 GHz", 24048200000, "16:00", 1, "OE3ABCDEFGH/PP", "JN78DK", "CW", "005"},
            {"24 GHz", 24048250000, "16:10", 2, "OE3ABCDEFGH/PP", "JN78DK", "SSB", "006"},
            {"120 GHz", 122250100000, "17:00", 1, "S59DEF", "JN76TB", "CW", "001"},
            {"120 GHz", 122250200000, "17:05", 2, "S59DEF/P", "JN76TB", "SSB", "002"},
            {"120 GHz", 120000000000, "17:10", 3, "S53ABCDEFG/QRP", "JN76TC", "SSB", "003"},
        };
        for (const auto &c : contacts) {
            SetBand(QString::fromLatin1(c.band));
            EnterQSO(QString::fromLatin1(c.time), c.number, QString::fromLatin1(c.call), QString::fromLatin1(c.wwl),
                     QString::fromLatin1(c.mode), QString::fromLatin1(c.received), c.hz);
        }
        SetBand(QStringLiteral("144 MHz"));
        Exec("UPDATE %1 SET Remarks='from the hill', Operator='S51OP' WHERE Call='S59DEF'");
    }
};

const QStringList Bands = {QStringLiteral("144 MHz"), QStringLiteral("432 MHz"), QStringLiteral("24 GHz"),
                           QStringLiteral("120 GHz")};

const QString Carried = QStringLiteral(
    "Band, Sent_QSO_number, Date, Time, Call, BaseCall, Mode, Sent_RST, Received_RST, Received_QSO_number,"
    " Received_WWL, QSO_points, QSO_distance, QSO_azimuth, New_WWL, New_Exchange, New_DXCC, Duplicate_QSO");

}

TEST_F(RoundTrip, OurOwnFilesImportBackWhole)
{
    EnterContest();
    // The entry line's marks: each repeat in the other mode is a duplicate at 0 points.
    EXPECT_EQ(Rows(*Db, QStringLiteral("Call, Mode, QSO_points>0, Duplicate_QSO"))
                  .filter(QStringLiteral("|D")),
              QStringList({"S59DEF/P|SSB|0|D", "S51ABCDEFGH/PP|CW|0|D", "OE3ABCDEFGH/PP|SSB|0|D"}));
    const QStringList entered = Rows(*Db, Carried);
    ASSERT_EQ(entered.size(), 11);
    const QString withFreq = Carried + QStringLiteral(", Freq, Remarks, Operator");

    TScopedMessageCapture capture;
    ASSERT_TRUE(ExportLogADIF(*Log, TempFile(QStringLiteral("all.adi"))));
    for (const QString &band : Bands)
        ASSERT_TRUE(ExportToEDI(TempFile(band + QStringLiteral(".edi")), ExportHeader(), *Log, BandIndexOf(band)))
            << band.toStdString();
    ASSERT_TRUE(capture.Messages().isEmpty()) << capture.Texts().join(QLatin1Char('\n')).toStdString();

    {
        SCOPED_TRACE("ADIF");
        auto adif = EmptyContest();
        ASSERT_EQ(ImportADIF(TempFile(QStringLiteral("all.adi")), *adif->Log, Bands), TImportResult::Imported)
            << capture.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*adif->Db, withFreq), Rows(*Db, withFreq));
    }
    {
        SCOPED_TRACE("EDI");
        auto edi = EmptyContest();
        for (const QString &band : Bands) {
            TContestHeader header;
            ASSERT_TRUE(ImportEdiFile(TempFile(band + QStringLiteral(".edi")), header, *edi->Log))
                << band.toStdString() << capture.Texts().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(Rows(*edi->Db, Carried), entered);
    }
}

// A table logged under an operator of 14 characters, the most the Operator column holds, comes
// back equal through ADIF and through "Import from Tropolog".
TEST_F(RoundTrip, OperatorOfFourteenCharactersComesBack)
{
    EnterContest();
    const QString op = QStringLiteral("S51ABC/S52XY/P");
    ASSERT_EQ(op.size(), 14);
    TQuery update(*Db, QStringLiteral("UPDATE %1 SET Operator=:Operator").arg(ContestTableName));
    update.BindText(QStringLiteral("Operator"), op);
    update.Exec();
    const QString withOperator = Carried + QStringLiteral(", Freq, Remarks, Operator");
    const QStringList logged = Rows(*Db, withOperator);
    ASSERT_EQ(Rows(*Db, QStringLiteral("Operator")), QStringList(logged.size(), op));

    TScopedMessageCapture capture;
    ASSERT_TRUE(ExportLogADIF(*Log, TempFile(QStringLiteral("op.adi"))));
    {
        SCOPED_TRACE("ADIF");
        auto adif = EmptyContest();
        ASSERT_EQ(ImportADIF(TempFile(QStringLiteral("op.adi")), *adif->Log, Bands), TImportResult::Imported)
            << capture.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*adif->Db, withOperator), logged);
    }
    {
        SCOPED_TRACE("Import from Tropolog");
        auto table = EmptyContest();
        ASSERT_EQ(ImportFromTropolog(FileName, *table->Log), TImportResult::Imported)
            << capture.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*table->Db, withOperator), logged);
    }
}
