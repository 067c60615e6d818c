// A frequency off its contact's band, as earlier versions stored it: the contest-file import
// stores the contact without it, and the ADIF export writes no FREQ outside the record's BAND.
#include "export_fixture.h"
#include "reports/adif.h"
#include "reports/small_exports.h"

namespace {

class FreqDoors : public ExportFixture {
protected:
    // Rows as an earlier version stored them, each with the rig's frequency whatever its band.
    void InsertRows(TDatabase &db)
    {
        db.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall, Mode, Sent_RST,"
                               " Received_RST, Received_QSO_number, Received_WWL) VALUES"
                               " ('2024-05-04','17:00','144 MHz','10.368.200,00',1,'S52Q','S52Q','SSB','59','59',1,'JN76HD'),"
                               " ('2024-05-04','17:01','144 MHz','144.300,00',2,'S52R','S52R','SSB','59','59',2,'JN76HD'),"
                               " ('2024-05-04','17:02','432 MHz','423.200,00',1,'S52Q','S52Q','SSB','59','59',3,'JN76HD'),"
                               " ('2024-05-04','17:03','50 MHz','14.200,00',1,'S52Q','S52Q','SSB','59','59',4,'JN76HD'),"
                               " ('2024-05-04','17:04','50 MHz','0,00',2,'S52R','S52R','SSB','59','59',5,'JN76HD'),"
                               " ('2024-05-04','17:05','3,4 GHz','3.550.000,00',1,'S52Q','S52Q','SSB','59','59',6,'JN76HD')")
                    .arg(ContestTableName));
    }
    QStringList Freqs()
    {
        QStringList rows;
        TQuery query(*Db, QStringLiteral("SELECT Band, Sent_QSO_number, IFNULL(Freq, 'NULL') FROM %1"
                                         " ORDER BY Band, Sent_QSO_number")
                              .arg(ContestTableName));
        while (query.Next())
            rows << RowText(query, 3);
        return rows;
    }
};

}

// Another contest file's frequency off its contact's band (the rig on its IF, or off the band)
// is no frequency of the contact: the contact comes in without it; the others come in as stored.
TEST_F(FreqDoors, ContestFileImportStoresAFrequencyOffItsBandAsNone)
{
    MakeLog(ckReg1Test);
    const QString other = TempFile(QStringLiteral("Other.dat"));
    CreateLogTable(other);
    InsertRows(*OpenLogTable(other));
    TScopedMessageCapture capture;
    ASSERT_EQ(ImportFromTropolog(other, *Log), TImportResult::Imported) << capture.Texts().join('\n').toStdString();
    EXPECT_EQ(Freqs(), QStringList({"144 MHz|1|NULL", "144 MHz|2|144.300,00", "3,4 GHz|1|3.550.000,00",
                                    "432 MHz|1|423.200,00", "50 MHz|1|NULL", "50 MHz|2|0,00"}));
}

// FREQ goes with its BAND as ADIF spans it: a stored frequency off the band, or on the program's
// band but outside ADIF's span of it (9cm is 3.3 to 3.5 GHz), is left out.
TEST_F(FreqDoors, ADIFExportWritesNoFrequencyOutsideItsBand)
{
    MakeLog(ckReg1Test);
    Log->ADIFExportFields.fill(true);
    InsertRows(*Db);
    const QString text = ADIFLogText(*Log);
    auto query = Log->NewQuery(QStringLiteral("SELECT * FROM %1 ORDER BY Band, Sent_QSO_number").arg(ContestTableName));
    const QString lines = ADIFQueryLines(*query, QStringLiteral("Tropolog"), QStringLiteral("Test")).join('\n');
    for (const QString &adif : {text, lines}) {
        EXPECT_EQ(adif.count(QStringLiteral("FREQ:"), Qt::CaseInsensitive), 2) << adif.toStdString();
        EXPECT_TRUE(adif.contains(QStringLiteral("FREQ:5>144.3"), Qt::CaseInsensitive)) << adif.toStdString();
        EXPECT_TRUE(adif.contains(QStringLiteral("FREQ:5>423.2"), Qt::CaseInsensitive)) << adif.toStdString();
    }
}
