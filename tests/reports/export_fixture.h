// A small contest for the ADIF, Cabrillo and report files: contacts on 144 MHz, 432 MHz and
// 1,3 GHz with frequencies, remarks, a duplicate and a contact without rig frequency, and a
// KVP contest on 3,5 MHz; golden files in tests/data/exports.
#pragma once
#include "core/contest_header.h"
#include "edi_fixture.h"
#include <QDir>
#include <QLocale>

class ExportFixture : public EdiFixture {
protected:
    void SetUp() override
    {
        EdiFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        EdiFixture::TearDown();
    }

    static TContestHeader ExportHeader()
    {
        TContestHeader h = SampleHeader();
        h.Bands[4].Active = true;
        h.Bands[4].Antennas = QStringLiteral("23el");  // only an antenna, no height
        h.Bands[5].Active = true;
        h.Bands[5].RX = QStringLiteral("RX13");
        h.Bands[5].TX = QStringLiteral("TX13");
        return h;
    }

    // A contact with its rig frequency in Hz (0: none was read).
    void EnterQSO(const QString &time, int number, const QString &call, const QString &wwl, const QString &mode,
                  const QString &received, qint64 hz)
    {
        View.FrequencyHz = hz;
        EnterAt(time, number, call, wwl, mode, received);
    }

    // The Reg1Test contest of the ADIF files and the report, with ExportHeader applied.
    void MakeExportContest(TContestKind kind = ckReg1Test)
    {
        MakeLog(ckReg1Test);
        EnterQSO("14:05", 1, "S51ABC", "JN76PO", "SSB", "001", 144300000);
        EnterQSO("14:07", 2, "9A1XYZ", "JN75XT", "CW", "012", 144050000);
        EnterQSO("14:30", 3, "S51ABC/P", "JN76PO", "SSB", "007", 144300000);  // duplicate of number 1
        EnterQSO("15:00", 4, "DL1ABC", "JN58TD", "SSB", "1034", 0);           // no rig frequency
        EnterQSO("15:20", 5, "HA1XYZ", "JN86DR", "SSB", "099", 144310000);    // east neighbour field
        EnterQSO("15:25", 6, "I3ZZZ", "JN65AB", "FM", "", 145500000);         // nothing received: 0 points
        Exec("UPDATE %1 SET Remarks='Good signal, QSB' WHERE Call='S51ABC'");
        Exec("UPDATE %1 SET Remarks='Žiga \"č\"' WHERE Call='9A1XYZ'");
        SetBand(QStringLiteral("432 MHz"));
        EnterQSO("16:00", 1, "S57X", "JN76HD", "SSB", "003", 432200000);
        SetBand(QStringLiteral("1,3 GHz"));
        EnterQSO("16:30", 1, "OK1KKK", "JO70FE", "CW", "002", 1296200000);
        SetBand(QStringLiteral("144 MHz"));
        UseLog(kind);
    }

    // A log of another type on the same table, with the header applied.
    void UseLog(TContestKind kind)
    {
        Log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->AttachControls(&View);
        ApplyHeaderToLog(ExportHeader(), *Log);
    }

    // The KVP contest on 3,5 MHz: SSB and CW, a 2- and a 3-character report, a call of the most
    // characters a call holds.
    void MakeKVPContest()
    {
        MakeLog(ckKVP);
        ApplyHeaderToLog(KVPHeader(), *Log);
        SetBand(QStringLiteral("3,5 MHz"));
        View.FrequencyHz = 3550000;
        EnterKVP("07:00", "S51A", "SSB", "59", "59", "88");
        EnterKVP("07:01", "S52BB", "CW", "599", "579", "01");
        EnterKVP("07:02", "S59ABCDEFG/QRP", "SSB", "59", "58", "75");  // 14 characters, the column's width
    }

    static TContestHeader KVPHeader()
    {
        TContestHeader h;
        h.ContestName = QStringLiteral("KV prvenstvo");
        h.DateStart = QDate(2024, 3, 2);
        h.DateEnd = QDate(2024, 3, 2);
        h.Call = QStringLiteral("S59ABC");
        h.WWL_sent = QStringLiteral("JN76TA");
        h.RadioClub = QStringLiteral("RK Vrhnika");
        h.RName = QStringLiteral("Janez Novak");
        h.RCallSign = QStringLiteral("S51OP");
        h.RAdress1 = QStringLiteral("Cesta 2");
        h.RAdress2 = QStringLiteral("1360 Vrhnika");
        h.Bands[16].Active = true;
        h.Bands[16].Category = QStringLiteral("SOSB");
        h.SameCommentForAllBands = true;
        h.Comments[0] = QStringList{QStringLiteral("First line of the soapbox."), QStringLiteral("Second line.")};
        return h;
    }

    void EnterKVP(const QString &time, const QString &call, const QString &mode, const QString &sent,
                  const QString &received, const QString &exchange)
    {
        View.Set(C::Date, QStringLiteral("02.03.2024"));
        View.Set(C::Time, time);
        View.Set(C::Mode, mode);
        View.Set(C::Call, call);
        View.Set(C::Sent_RST, sent);
        View.Set(C::Received_RST, received);
        View.Set(C::Received_Exchange, exchange);
        ASSERT_TRUE(Log->SaveEntry());
    }

    // The file equals tests/data/exports/<name>; with TROPOLOG_UPDATE_GOLDEN set the file is
    // written there instead.
    void ExpectGolden(const QString &path, const QString &name)
    {
        const QString golden = TestDataPath(QStringLiteral("exports/") + name);
        if (qEnvironmentVariableIsSet("TROPOLOG_UPDATE_GOLDEN")) {
            QFile::remove(golden);
            ASSERT_TRUE(QFile::copy(path, golden));
            return;
        }
        const QByteArray expected = Bytes(golden);
        ASSERT_FALSE(expected.isEmpty()) << name.toStdString();
        EXPECT_EQ(Bytes(path), expected) << name.toStdString() << "\n" << Bytes(path).toStdString();
    }

    // Bytes of a text written in the code page with CR LF.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = TempFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};
