// Every door into the contest table stores a contact as the entry line stores it: the same
// contacts, saved in the entry line and exported, come back through ADIF, EDI, Cabrillo and the
// contest-file import with equal fields, points and marks, repeats in another mode and a number
// that two stations gave among them.
#include "export_fixture.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "reports/small_exports.h"

namespace {

class ContactDoors : public ExportFixture {
protected:
    // An empty contest table in a folder of its own, with a log of the kind from JN76TA.
    struct TEmptyContest {
        QTemporaryDir Dir;
        std::unique_ptr<TDatabase> Db;
        std::unique_ptr<TCustomLog> Log;
    };
    static std::unique_ptr<TEmptyContest> EmptyContest(TContestKind kind)
    {
        auto other = std::make_unique<TEmptyContest>();
        const QString file = other->Dir.filePath(QStringLiteral("Empty.dat"));
        CreateLogTable(file);
        other->Db = OpenLogTable(file);
        other->Log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), other->Db.get());
        other->Log->OwnWWL = QStringLiteral("JN76TA");
        return other;
    }

    // The entry line's 144 and 432 MHz contacts: the same station in SSB and CW on one band, a
    // number given twice, a repeat by base call, a contact without a received number.
    void EnterReg1TestContacts()
    {
        MakeLog(ckReg1Test);
        EnterAt("14:05", 1, "S51ABC", "JN76PO", "SSB", "001");
        EnterAt("14:06", 2, "S51ABC", "JN76PO", "CW", "002");
        EnterAt("14:07", 3, "9A1XYZ", "JN75XT", "CW", "003");
        EnterAt("14:08", 3, "OK1KKK", "JO70FE", "SSB", "004");  // number 3 from a second station
        EnterAt("14:09", 4, "S51ABC/P", "JN76PO", "SSB", "005");
        EnterAt("14:10", 5, "DL1ABC", "JN58TD", "SSB", "");
        SetBand(QStringLiteral("432 MHz"));
        EnterAt("16:00", 1, "S57X", "JN76HD", "SSB", "003");
        SetBand(QStringLiteral("144 MHz"));
    }

    // The stored fields every door carries and the figures the contest gives, one row a
    // contact, in band, number and call order.
    static constexpr const char *AllColumns =
        "Band, Sent_QSO_number, Date, Time, Call, BaseCall, Mode, Sent_RST, Received_RST, Received_QSO_number,"
        " Received_WWL, Received_Exchange, QSO_points, QSO_distance, QSO_azimuth, New_WWL, New_Exchange, Duplicate_QSO";
    // A Cabrillo line carries no locator nor received number.
    static constexpr const char *CabrilloColumns =
        "Band, Sent_QSO_number, Date, Time, Call, BaseCall, Mode, Sent_RST, Received_RST, Received_Exchange,"
        " QSO_points, New_Exchange, Duplicate_QSO";
    static QStringList Rows(TDatabase &db, const char *columns = AllColumns, const QString &band = QString())
    {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT %1 FROM %2 WHERE IFNULL(:Band,'')='' OR Band=:Band ORDER BY Band, Sent_QSO_number, Call")
                             .arg(QString::fromLatin1(columns), ContestTableName));
        query.BindText(QStringLiteral("Band"), band);
        const int count = int(QString::fromLatin1(columns).count(QLatin1Char(',')) + 1);
        while (query.Next())
            rows << RowText(query, count);
        return rows;
    }
};

}

// The entry line marks the repeat in CW a duplicate; ADIF, EDI and the contest-file import bring
// every contact back as the entry line stored it, both contacts of number 3 among them.
TEST_F(ContactDoors, Reg1TestContactsComeBackAsTheEntryLineStoredThem)
{
    EnterReg1TestContacts();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
    EXPECT_EQ(Points(2), 0);
    EXPECT_GT(Points(1), 0);
    const QStringList entered = Rows(*Db);
    ASSERT_EQ(entered.size(), 7);

    {
        TScopedMessageCapture capture;
        ASSERT_TRUE(ExportLogADIF(*Log, TempFile(QStringLiteral("all.adi"))));
        ASSERT_TRUE(ExportToEDI(TempFile(QStringLiteral("144.edi")), SampleHeader(), *Log, 3));
        ASSERT_TRUE(capture.Messages().isEmpty()) << capture.Texts().join(QLatin1Char('\n')).toStdString();
    }

    {
        auto adif = EmptyContest(ckReg1Test);
        TScopedMessageCapture capture;
        ASSERT_EQ(ImportADIF(TempFile(QStringLiteral("all.adi")), *adif->Log,
                             {QStringLiteral("144 MHz"), QStringLiteral("432 MHz")}),
                  TImportResult::Imported)
            << capture.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*adif->Db), entered);
    }
    {
        auto edi = EmptyContest(ckReg1Test);
        TContestHeader header;
        TScopedMessageCapture capture;
        ASSERT_TRUE(ImportEdiFile(TempFile(QStringLiteral("144.edi")), header, *edi->Log))
            << capture.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*edi->Db), Rows(*Db, AllColumns, QStringLiteral("144 MHz")));
    }
    {
        // The other file's figures are not taken as they stand: this contest gives them.
        Exec("UPDATE %1 SET QSO_points=QSO_points+7, QSO_distance=1, QSO_azimuth=1, Duplicate_QSO=NULL");
        auto copy = EmptyContest(ckReg1Test);
        TScopedMessageCapture capture;
        ASSERT_EQ(ImportFromTropolog(FileName, *copy->Log), TImportResult::Imported)
            << capture.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*copy->Db), entered);
    }
}

// A KV contest marks a repeat in the same mode, not in the other: the Cabrillo file of the band
// comes back so, not at 1 point for SSB and 2 for CW whatever the contact.
TEST_F(ContactDoors, CabrilloContactsComeBackAsTheEntryLineStoredThem)
{
    MakeKVPContest();
    EnterKVP("07:03", "S51A", "CW", "599", "599", "88");   // the other mode: scored
    EnterKVP("07:04", "S51A/P", "SSB", "59", "57", "88");  // the same mode: a duplicate
    EXPECT_EQ(Cell(QStringLiteral("3,5 MHz"), 4, QStringLiteral("QSO_points")), QStringLiteral("2"));
    EXPECT_EQ(Cell(QStringLiteral("3,5 MHz"), 5, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
    const QStringList entered = Rows(*Db, CabrilloColumns);
    ASSERT_EQ(entered.size(), 5);
    {
        auto query = OpenEdiBandQuery(*Log, QStringLiteral("3,5 MHz"));
        TScopedMessageCapture capture;
        ASSERT_TRUE(ExportKVPCabrillo(TempFile(QStringLiteral("out.cbr")), *query, *Log, KVPHeader(),
                                      {QStringLiteral("Team A"), QStringLiteral("88"), false}, 16,
                                      QStringLiteral("Tropolog"), QStringLiteral("1.0")));
    }
    auto cabrillo = EmptyContest(ckKVP);
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportKVPCabrillo(TempFile(QStringLiteral("out.cbr")), *cabrillo->Log, QStringLiteral("3,5 MHz")),
              TImportResult::Imported)
        << capture.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(*cabrillo->Db, CabrilloColumns), entered);
}

// One numbering rule at every door: a sent number the band already holds is refused by the EDI
// import (also when the operator keeps the stored contacts) as by the ADIF import, naming the
// number, the band and the call; nothing is stored.
TEST_F(ContactDoors, EveryDoorRefusesANumberTheBandAlreadyHolds)
{
    MakeLog(ckReg1Test);
    EnterAt("14:05", 1, "S51ABC", "JN76PO", "SSB", "001");
    const QStringList stored = Rows(*Db);
    const QString edi =
        WriteEdi(QStringLiteral("same.edi"), MinimalEdi({QStringLiteral("240504;1410;S52XYZ;1;59;001;59;005;;JN76PO;1;;;;")}));
    const QString adif = WriteFile(QStringLiteral("same.adi"),
                                   "<CALL:6>S52XYZ<QSO_DATE:8>20240504<TIME_ON:4>1410<MODE:3>SSB<BAND:2>2m<STX:3>001"
                                   "<SRX:3>005<GRIDSQUARE:6>JN76PO<eor>\r\n");
    const QString taken = QStringLiteral("the number 1 on 144 MHz is already taken, contact 'S52XYZ'");
    {
        TScopedMessageCapture capture;
        capture.QueueAnswer(mrNo);
        TContestHeader header = SampleHeader();
        EXPECT_FALSE(ImportEdiFile(edi, header, *Log));
        EXPECT_EQ(capture.Texts(), QStringList({DeleteQuestion, QStringLiteral("Error: file same.edi, line 40: ") + taken}));
    }
    {
        TScopedMessageCapture capture;
        EXPECT_EQ(ImportADIF(adif, *Log, {QStringLiteral("144 MHz")}), TImportResult::Failed);
        EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("Error: file same.adi, line 1: ") + taken});
    }
    EXPECT_EQ(Rows(*Db), stored);
}

// A contact without a sent number on a band whose numbers reach the column's end (32767) would
// be numbered past it: the file is refused naming the band, nothing stored.
TEST_F(ContactDoors, NoContactIsNumberedPastTheColumn)
{
    MakeLog(ckReg1Test);
    EnterAt("14:05", 32767, "S51ABC", "JN76PO", "SSB", "001");
    const QStringList stored = Rows(*Db);
    const QString adif = WriteFile(QStringLiteral("full.adi"),
                                   "<CALL:4>S52A<QSO_DATE:8>20240504<TIME_ON:4>1410<MODE:3>SSB<BAND:4>70cm<eor>\r\n"
                                   "<CALL:6>S52XYZ<QSO_DATE:8>20240504<TIME_ON:4>1410<MODE:3>SSB<BAND:2>2m<eor>\r\n");
    TScopedMessageCapture capture;
    EXPECT_EQ(ImportADIF(adif, *Log, {QStringLiteral("144 MHz"), QStringLiteral("432 MHz")}), TImportResult::Failed);
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("Error: file full.adi, line 2: no sent number is left on "
                                                          "144 MHz (the numbers end at 32767), contact 'S52XYZ'")});
    EXPECT_EQ(Rows(*Db), stored);
}
