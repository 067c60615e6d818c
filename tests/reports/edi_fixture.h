// A small 144 MHz contest with its header, and helpers to write and read EDI files.
#pragma once
#include "platform/messages.h"
#include "platform/text_file.h"
#include "reports/edi_export.h"
#include "reports/edi_import.h"
#include "tests/core/contest_fixture.h"
#include <QFile>

// The exact text of the question the import asks about a band's stored contacts; import tests
// compare captured message texts against it character for character.
const QString DeleteQuestion = QStringLiteral("Do you want to delete existing qso's from log");

class EdiFixture : public ContestFixture {
protected:
    // The header of the sample contest; band 3 (144 MHz) is worked.
    static TContestHeader SampleHeader()
    {
        TContestHeader h;
        h.ContestName = QStringLiteral("IARU Region 1 UHF/Microwaves");
        h.DateStart = QDate(2024, 5, 4);
        h.DateEnd = QDate(2024, 5, 5);
        h.Call = QStringLiteral("S59ABC");
        h.WWL_sent = QStringLiteral("JN76TA");
        h.Adress1 = QStringLiteral("Hill 1");
        h.Adress2 = QStringLiteral("1000 Ljubljana");
        h.RadioClub = QStringLiteral("S59ABC");
        // The letters outside ASCII here and in RCity reach the byte-for-byte reference file,
        // which checks how the text is encoded.
        h.RName = QStringLiteral("Janez Žnidaršič");
        h.RCallSign = QStringLiteral("S51OP");
        h.RAdress1 = QStringLiteral("Cesta 2");
        h.RAdress2 = QStringLiteral("p.p. 5");
        h.RPostalCode = QStringLiteral("3230");
        h.RCity = QStringLiteral("Šentjur");
        h.RCountry = QStringLiteral("Slovenia");
        h.RPhone = QStringLiteral("+386 1 234");
        h.RHBBS = QStringLiteral("s51op@example.org");
        TBandEquipment &band = h.Bands[3];
        band.Active = true;
        band.Category = QStringLiteral("MULTI");
        band.TXPower = QStringLiteral("500");
        band.RX = QStringLiteral("IC-9700");
        band.TX = QStringLiteral("IC-9700 + PA");
        band.Antennas = QStringLiteral("4x 17el");
        band.HeightAboveGround = QStringLiteral("12");
        band.HeightAboveSea = QStringLiteral("1200");
        // Band 4 gets a category but is not marked active; the export of band 4 still writes it.
        h.Bands[4].Category = QStringLiteral("SINGLE");
        // The operator list has rows 0 to 11 in the first half and rows 12 to 23 in the second;
        // row 5 is not ticked. The ticked order is S51A, S52B, S56F, S54D, S55E.
        h.Operators[0] = {QStringLiteral("S51A"), true};
        h.Operators[1] = {QStringLiteral("S52B"), true};
        h.Operators[5] = {QStringLiteral("S53C"), false};
        h.Operators[11] = {QStringLiteral("S56F"), true};   // last of the first half
        h.Operators[12] = {QStringLiteral("S54D"), true};   // first of the second half
        h.Operators[23] = {QStringLiteral("S55E"), true};
        h.SameCommentForAllBands = false;
        h.Comments[0] = QStringList{QStringLiteral("one comment for all")};
        // The empty line and the leading blanks test how band remarks are written; the reference
        // file fixes the result.
        h.Comments[3] = QStringList{QStringLiteral("Good conditions."), QString(), QStringLiteral("  WX: rain")};
        return h;
    }

    // A valid file of band PBand with the contact lines given.
    static QStringList MinimalEdi(const QStringList &contacts, const QString &tdate = QStringLiteral("20240504;20240505"),
                                  const QString &band = QStringLiteral("144 MHz"))
    {
        // 38 header lines in the order the import checks, so each key sits at a fixed index (line
        // n at index n − 1). Tests replace lines by index: lines[7] is PAdr2, lines[14] RAdr2, and
        // lines[20] and [21] the operator lines.
        QStringList lines = {QStringLiteral("[REG1TEST;1]"),       QStringLiteral("TName=Test"),
                             QStringLiteral("TDate=") + tdate,     QStringLiteral("PCall=S59ABC"),
                             QStringLiteral("PWWLo=JN76TA"),       QStringLiteral("PExch="),
                             QStringLiteral("PAdr1="),             QStringLiteral("PAdr2="),
                             QStringLiteral("PSect=SO"),           QStringLiteral("PBand=") + band,
                             QStringLiteral("PClub="),             QStringLiteral("RName="),
                             QStringLiteral("RCall="),             QStringLiteral("RAdr1="),
                             QStringLiteral("RAdr2="),             QStringLiteral("RPoCo="),
                             QStringLiteral("RCity="),             QStringLiteral("RCoun="),
                             QStringLiteral("RPhon="),             QStringLiteral("RHBBS="),
                             QStringLiteral("MOpe1="),             QStringLiteral("MOpe2="),
                             QStringLiteral("STXEq="),             QStringLiteral("SPowe="),
                             QStringLiteral("SRXEq="),             QStringLiteral("SAnte="),
                             QStringLiteral("SAntH=10;300"),       QStringLiteral("CQSOs=0;1"),
                             QStringLiteral("CQSOP=0"),            QStringLiteral("CWWLs=1;0;1"),
                             QStringLiteral("CWWLB="),             QStringLiteral("CExcs=;;"),
                             QStringLiteral("CExcB="),             QStringLiteral("CDXCs=;;"),
                             QStringLiteral("CDXCB="),             QStringLiteral("CToSc=0"),
                             QStringLiteral("CODXC=;;0"),          QStringLiteral("[Remarks]")};
        // The records count is taken from the contacts given, so it matches unless a test
        // overwrites lines[38] afterwards.
        lines << QStringLiteral("[QSORecords;%1]").arg(contacts.size()) << contacts
              << QStringLiteral("[END;converted from Test 1]");
        return lines;
    }

    // Enters a contact on the current band with the sent number and time given.
    void EnterAt(const QString &time, int number, const QString &call, const QString &wwl, const QString &mode,
                 const QString &received)
    {
        // Only these fields are set through the entry view before saving; the date and band are
        // whatever the view already holds.
        View.Set(C::Time, time);
        View.Set(C::Mode, mode);
        View.Set(C::Sent_QSO_number, QString::number(number));
        View.Set(C::Call, call);
        View.Set(C::Received_WWL, wwl);
        View.Set(C::Received_QSO_number, received);
        // On failure, ASSERT_TRUE returns from EnterAt only, not from the calling test.
        ASSERT_TRUE(Log->SaveEntry());
    }

    // The sample contest: 144 MHz contacts showing every kind of contact line, and one 432 MHz
    // contact that the 144 MHz file leaves out.
    void MakeSampleContest()
    {
        // Numbers out of order (1, 7, 45, 123, 1234 …) and received numbers of one to four digits
        // test the export's ordering and padding.
        MakeLog(ckReg1Test);
        EnterAt("14:05", 1, "S51ABC", "JN76PO", "SSB", "001");
        EnterAt("14:07", 7, "9A1XYZ", "JN75XT", "CW", "012");
        EnterAt("14:07", 45, "OK1KKK/P", "JO70FE", "S/C", "5");
        EnterAt("14:30", 123, "S51ABC/P", "JN76PO", "C/S", "7");     // duplicate of number 1
        EnterAt("15:00", 1234, "DL1ABC", "JN58TD", "FM", "1034");
        EnterAt("15:10", 1235, "I3XYZ", "JN65AB", "SSB", "");        // no number received
        EnterAt("15:11", 1236, "HA5X", "JN97", "SSB", "99");         // incomplete locator
        // These are set after saving, straight in the table: the modes AM and PKT, and N marks on
        // 9A1XYZ that scoring did not give, so the export shows them as stored.
        Exec("UPDATE %1 SET Mode='AM' WHERE Call='DL1ABC'");
        Exec("UPDATE %1 SET Mode='PKT' WHERE Call='I3XYZ'");
        Exec("UPDATE %1 SET New_WWL='N', New_DXCC='N', New_Exchange='N' WHERE Call='9A1XYZ'");
        // The 432 MHz contact is entered, then 144 MHz is left as the current band.
        SetBand(QStringLiteral("432 MHz"));
        EnterAt("16:00", 1, "S57X", "JN76HD", "SSB", "003");
        SetBand(QStringLiteral("144 MHz"));
    }

    // Every test file lives in the fixture's directory Dir.
    QString TempFile(const QString &name) { return Dir.filePath(name); }

    // The file bytes.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, not as a failure.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList Lines(const QString &path)
    {
        QStringList lines;
        ReadTextLines(path, lines, nullptr);
        return lines;
    }

    // Writes lines with CR LF in the code page; returns the path.
    QString WriteEdi(const QString &name, const QStringList &lines)
    {
        const QString path = TempFile(name);
        // A failed write is reported, but the path is still returned, so the test goes on.
        EXPECT_TRUE(WriteTextFile(path, lines, nullptr));
        return path;
    }

    // Exports band n of the open contest with Header and returns the file's lines.
    QStringList Export(const TContestHeader &header, TBandIndex band, const QString &name = QStringLiteral("out.edi"))
    {
        // Any message shown during the export is captured here, instead of reaching a dialog.
        TScopedMessageCapture capture;
        const QString path = TempFile(name);
        EXPECT_TRUE(ExportToEDI(path, header, *Log, band));
        // The export must succeed silently; the captured texts are printed if it does not.
        EXPECT_TRUE(capture.Messages().isEmpty()) << capture.Texts().join(QLatin1Char('\n')).toStdString();
        return Lines(path);
    }
};
