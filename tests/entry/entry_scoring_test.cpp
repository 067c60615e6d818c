// The figures the entry line stores are the ones a rescoring gives: a new contact, an edit of a
// stored one, and the same contacts come back through the program's own Cabrillo file.
#include "entry_fixture.h"
#include "core/contest_header.h"
#include "platform/messages.h"
#include "reports/cabrillo.h"
#include "reports/edi_export.h"

namespace {

const QString Scored = QStringLiteral("Band, Sent_QSO_number, Call, QSO_points, QSO_distance, QSO_azimuth,"
                                      " Duplicate_QSO, New_WWL, New_Exchange");

QStringList Rows(TDatabase &Db, const QString &Columns = Scored)
{
    QStringList rows;
    TQuery query(Db, QStringLiteral("SELECT %1 FROM %2 ORDER BY Band, Sent_QSO_number, Call").arg(Columns, ContestTableName));
    const int count = int(Columns.count(QLatin1Char(',')) + 1);
    while (query.Next())
        rows << RowText(query, count);
    return rows;
}

// A column of a contact of the table; "NULL" for no value.
QString Value(TDatabase &Db, const QString &Band, int Number, const QString &Column)
{
    TQuery query(Db, QStringLiteral("SELECT %1 FROM %2 WHERE Band=:Band AND Sent_QSO_number=:N").arg(Column, ContestTableName));
    query.BindText(QStringLiteral("Band"), Band);
    query.BindInt(QStringLiteral("N"), Number);
    if (!query.Next())
        return QStringLiteral("<no row>");
    return query.IsNull(0) ? QStringLiteral("NULL") : query.Text(0);
}

QString Joined(const QStringList &Rows)
{
    return Rows.join(QLatin1Char('\n'));
}

}

// A remark changed on each stored contact in turn (a scoring one, a duplicate, one bringing a
// new subsquare or exchange) stores the points, "D" and "N" a rescoring gives the contact.
TEST_F(EntryLineTest, AnEditedRemarkLeavesTheFiguresARescoringGives)
{
    TScopedMessageCapture messages;
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP}) {
        SCOPED_TRACE(int(kind));
        TEmptyContest contest(kind);
        TDatabase &db = *contest.Db;
        Form->SetLog(std::move(contest.Log));
        const std::unique_ptr<T_LogForm, void (*)(T_LogForm *)> detach(Form, [](T_LogForm *form) { form->SetLog(nullptr); });
        QString band = QStringLiteral("144 MHz");
        if (kind == ckKVP) {
            band = QStringLiteral("3,5 MHz");
            Form->Band->setCurrentIndex(Form->Band->findText(band));
            ASSERT_EQ(Form->Band->currentText(), band);
            const char *const typed[][2] = {{"s51a", "12"}, {"s51b", "12"}, {"s51a/p", "34"}, {"s51c", "34"}};
            for (const auto &contact : typed) {
                TypeInto(Form->Call, QLatin1String(contact[0]));
                TypeInto(Form->Received_Exchange, QLatin1String(contact[1]) + QLatin1Char('\r'));
            }
        } else {
            Form->Band->setCurrentIndex(Form->Band->findText(band));
            EnterContact(QStringLiteral("s51a"), QStringLiteral("1"), QStringLiteral("JN76PB"));
            EnterContact(QStringLiteral("s51b"), QStringLiteral("2"), QStringLiteral("JN76PB"));
            EnterContact(QStringLiteral("s51a/p"), QStringLiteral("3"), QStringLiteral("JN76PC"));
            EnterContact(QStringLiteral("s51c"), QStringLiteral("4"), QStringLiteral("JN76PC"));
        }
        ASSERT_EQ(Rows(db).size(), 4) << messages.Texts().join(QLatin1Char('\n')).toStdString();
        // The first contact scores and the third repeats it.
        ASSERT_GT(Value(db, band, 1, QStringLiteral("QSO_points")).toInt(), 0);
        ASSERT_EQ(Value(db, band, 3, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
        ASSERT_EQ(Value(db, band, 1, kind == ckKVP ? QStringLiteral("New_Exchange") : QStringLiteral("New_WWL")),
                  kind == ckReg1Test ? QStringLiteral("NULL") : QStringLiteral("N"));

        // The line stored what a rescoring gives.
        const QStringList entered = Rows(db);
        Form->Log->RecalculateScore();
        EXPECT_EQ(Joined(Rows(db)), Joined(entered));

        for (int number = 1; number <= 4; ++number) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(Form->Log->LoadQSOForEdit(band, number));
            // These types hide the remarks field: the remark goes into it as text, and Enter is
            // pressed in Call.
            Form->Remarks->SetText(QStringLiteral("RIG%1").arg(number));
            TypeInto(Form->Call, QStringLiteral("\r"));
            ASSERT_EQ(Form->Log->EntryState, 0) << messages.Texts().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(Value(db, band, number, QStringLiteral("Remarks")), QStringLiteral("RIG%1").arg(number));
            const QStringList edited = Rows(db);
            EXPECT_EQ(Joined(edited), Joined(entered));
            Form->Log->RecalculateScore();
            EXPECT_EQ(Joined(Rows(db)), Joined(edited));
        }
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    }
}

// In the KV contest a station worked again under a prefix ("HB9/DL1ABC/P" after "DL1ABC/P") is a
// duplicate whose exchange no earlier valid contact brought: "D" and "N", 0 points. The
// program's own Cabrillo file, read back, gives every contact the marks the line gave it.
TEST_F(EntryLineTest, AKvDuplicateCarriesTheSameMarksLiveAndAfterTheCabrilloRoundTrip)
{
    TScopedMessageCapture messages;
    TEmptyContest kvp(ckKVP);
    TDatabase &db = *kvp.Db;
    Form->SetLog(std::move(kvp.Log));
    const std::unique_ptr<T_LogForm, void (*)(T_LogForm *)> detach(Form, [](T_LogForm *form) { form->SetLog(nullptr); });
    const QString band = QStringLiteral("3,5 MHz");
    Form->Band->setCurrentIndex(Form->Band->findText(band));
    ASSERT_EQ(Form->Band->currentText(), band);
    const char *const typed[][2] = {{"dl1abc/p", "12"}, {"hb9/dl1abc/p", "34"}, {"s51a", "34"}, {"s51b", "12"}};
    for (const auto &contact : typed) {
        TypeInto(Form->Call, QLatin1String(contact[0]));
        TypeInto(Form->Received_Exchange, QLatin1String(contact[1]) + QLatin1Char('\r'));
    }
    const QString columns = QStringLiteral("Sent_QSO_number, Call, QSO_points, Duplicate_QSO, New_Exchange");
    const QStringList entered = Rows(db, columns);
    ASSERT_EQ(Joined(entered), QStringLiteral("1|DL1ABC/P|1|NULL|N\n"
                                              "2|HB9/DL1ABC/P|0|D|N\n"
                                              "3|S51A|1|NULL|N\n"
                                              "4|S51B|1|NULL|NULL"))
        << messages.Texts().join(QLatin1Char('\n')).toStdString();

    const QString cabrillo = Dir.filePath(QStringLiteral("kv.cbr"));
    {
        TContestHeader header;
        header.ContestName = QStringLiteral("KV");
        header.Call = QStringLiteral("S59ABC");
        header.Bands[16].Active = true;
        header.Bands[16].Category = QStringLiteral("SINGLE");
        auto query = OpenEdiBandQuery(*Form->Log, band);
        ASSERT_TRUE(ExportKVPCabrillo(cabrillo, *query, *Form->Log, header,
                                      {QStringLiteral("Team A"), QStringLiteral("88"), false}, 16,
                                      QStringLiteral("Tropolog"), QStringLiteral("1.0")))
            << messages.Texts().join(QLatin1Char('\n')).toStdString();
    }
    TEmptyContest back(ckKVP);
    ASSERT_EQ(ImportKVPCabrillo(cabrillo, *back.Log, band), TImportResult::Imported)
        << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Joined(Rows(*back.Db, columns)), Joined(entered));
    // And a rescoring of the live table changes none of them.
    Form->Log->RecalculateScore();
    EXPECT_EQ(Joined(Rows(db, columns)), Joined(entered));
}
