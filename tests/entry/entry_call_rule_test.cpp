// The entry line stores only calls that its own exports write and its imports read back: a call
// they would refuse is refused at Enter, Force QSO and an edit, the line kept; every call the
// line stores leaves through ADIF, EDI and Cabrillo and comes back equal.
#include "entry_fixture.h"
#include "core/contest_header.h"
#include "platform/messages.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "reports/edi_export.h"
#include "reports/edi_import.h"

namespace {

QString Refusal(const QString &Call)
{
    return QStringLiteral("The contact was not stored: '%1' is not a call (letters, digits and \"/\", with a digit or a"
                          " \"?\" for one not copied, at most 14 characters).")
        .arg(Call);
}

QStringList Rows(TDatabase &Db, const QString &Columns)
{
    QStringList rows;
    TQuery query(Db, QStringLiteral("SELECT %1 FROM %2 ORDER BY Band, Sent_QSO_number, Call").arg(Columns, ContestTableName));
    const int count = int(Columns.count(QLatin1Char(',')) + 1);
    while (query.Next())
        rows << RowText(query, count);
    return rows;
}

TContestHeader Header(TBandIndex Band)
{
    TContestHeader header;
    header.ContestName = QStringLiteral("Test contest");
    header.DateStart = QDate(2024, 5, 4);
    header.DateEnd = QDate(2024, 5, 5);
    header.Call = QStringLiteral("S59ABC");
    header.WWL_sent = QStringLiteral("JN76TA");
    header.Bands[Band].Active = true;
    header.Bands[Band].Category = QStringLiteral("SINGLE");
    return header;
}

// Calls of many kinds, typed as an operator types them (lower case, "?" for a character not
// copied, the digit among them); each is stored in capitals.
const char *const TypedCalls[] = {"s51abc",   "s51abc/p", "s51abc/mm", "oe/s51abc", "9a/s51abc/p",
                                  "4x4abc",   "2e0abc",   "3d2aa",     "s5?abc",    "s51abcdefgh/pp",
                                  "ok1kkk/qrp", "s52?",   "ok?abc"};

const QString Carried = QStringLiteral(
    "Band, Sent_QSO_number, Date, Time, Call, BaseCall, Mode, Sent_RST, Received_RST, Received_QSO_number,"
    " Received_WWL, QSO_points, QSO_distance, QSO_azimuth, New_WWL, Duplicate_QSO");
const QString CarriedByCabrillo = QStringLiteral(
    "Band, Sent_QSO_number, Date, Time, Call, BaseCall, Mode, Sent_RST, Received_RST, Received_Exchange,"
    " QSO_points, New_Exchange, Duplicate_QSO");

}

// "-", "=", "#" and a lone letter: Enter and Force QSO store nothing, say why and keep the line;
// an edit that would store such a call is refused the same way.
TEST_F(EntryLineTest, CallsTheExportsWouldRefuseAreRefusedAtEnterAndTheLineKept)
{
    const struct {
        const char *Typed;
        const char *Shown;
    } cases[] = {{"s51ab-", "S51AB-"}, {"s51ab=", "S51AB="}, {"s5#1ab", "S5#1AB"}, {"c", "C"}, {"test", "TEST"}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Typed);
        Form->MenuItemClearQSO1Click();
        TScopedMessageCapture messages;
        EnterContact(QLatin1String(row.Typed), QStringLiteral("5"), QStringLiteral("JN65AB"));
        EXPECT_EQ(RowCount(), 0);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Form->StatusText(), Refusal(QLatin1String(row.Shown)));
        EXPECT_EQ(QApplication::focusWidget(), Form->Call);
        EXPECT_EQ(Form->Call->text(), QLatin1String(row.Shown));
        EXPECT_EQ(Form->Received_QSO_number->text(), QStringLiteral("5"));
        EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN65AB"));

        Form->ShowStatusWarning(QString());
        QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
        EXPECT_EQ(RowCount(), 0);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Form->StatusText(), Refusal(QLatin1String(row.Shown)));
        EXPECT_EQ(Form->Call->text(), QLatin1String(row.Shown));
        EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN65AB"));
    }

    // Force QSO on an empty call still stores its "ERROR"; an edit keeps to the rule.
    Form->MenuItemClearQSO1Click();
    Form->Call->clear();
    QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("ERROR"));
    EnterContact(QStringLiteral("s51fir"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 2);
    ASSERT_TRUE(Form->Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 2));
    TScopedMessageCapture messages;
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("s51xy-\r"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->StatusText(), Refusal(QStringLiteral("S51XY-")));
    EXPECT_EQ(Cell(2, QStringLiteral("Call")), QStringLiteral("S51FIR"));
    EXPECT_EQ(Form->Log->EntryState, 1);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XY-"));
    messages.Clear();
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("s51xyz\r"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Cell(2, QStringLiteral("Call")), QStringLiteral("S51XYZ"));
}

// Every call of the table typed into a Reg1Test entry line leaves through ADIF and EDI, and
// typed into a KV contest's line through Cabrillo, and each file comes back into an empty
// contest as the line stored it.
TEST_F(EntryLineTest, EveryCallTheLineStoresExportsAndImportsBackEqual)
{
    TScopedMessageCapture messages;
    int received = 0;
    for (const char *call : TypedCalls)
        EnterContact(QLatin1String(call), QString::number(++received), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), int(std::size(TypedCalls))) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    const QStringList entered = Rows(*Db, Carried);
    EXPECT_TRUE(entered.filter(QStringLiteral("|S5?ABC|")).size() == 1) << entered.join(QLatin1Char('\n')).toStdString();

    const QString adif = Dir.filePath(QStringLiteral("all.adi"));
    const QString edi = Dir.filePath(QStringLiteral("144.edi"));
    ASSERT_TRUE(ExportLogADIF(*Form->Log, adif));
    ASSERT_TRUE(ExportToEDI(edi, Header(3), *Form->Log, 3));
    ASSERT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    {
        SCOPED_TRACE("ADIF");
        TEmptyContest back(ckReg1Test);
        ASSERT_EQ(ImportADIF(adif, *back.Log, {QStringLiteral("144 MHz")}), TImportResult::Imported)
            << messages.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*back.Db, Carried), entered);
    }
    {
        SCOPED_TRACE("EDI");
        TEmptyContest back(ckReg1Test);
        TContestHeader header;
        ASSERT_TRUE(ImportEdiFile(edi, header, *back.Log)) << messages.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*back.Db, Carried), entered);
    }

    // The KV contest's line on 3,5 MHz, in its own table.
    TEmptyContest kvp(ckKVP);
    TDatabase *kvpDb = kvp.Db.get();
    Form->SetLog(std::move(kvp.Log));
    // The log goes before its table, however the test ends.
    const std::unique_ptr<T_LogForm, void (*)(T_LogForm *)> detach(Form, [](T_LogForm *form) { form->SetLog(nullptr); });
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("3,5 MHz")));
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("3,5 MHz"));
    for (const char *call : TypedCalls) {
        TypeInto(Form->Call, QLatin1String(call));
        TypeInto(Form->Received_Exchange, QStringLiteral("88\r"));
    }
    const QStringList kvpEntered = Rows(*kvpDb, CarriedByCabrillo);
    ASSERT_EQ(kvpEntered.size(), int(std::size(TypedCalls))) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    const QString cabrillo = Dir.filePath(QStringLiteral("out.cbr"));
    {
        auto query = OpenEdiBandQuery(*Form->Log, QStringLiteral("3,5 MHz"));
        ASSERT_TRUE(ExportKVPCabrillo(cabrillo, *query, *Form->Log, Header(16),
                                      {QStringLiteral("Team A"), QStringLiteral("88"), false}, 16,
                                      QStringLiteral("Tropolog"), QStringLiteral("1.0")))
            << messages.Texts().join(QLatin1Char('\n')).toStdString();
    }
    {
        SCOPED_TRACE("Cabrillo");
        TEmptyContest back(ckKVP);
        ASSERT_EQ(ImportKVPCabrillo(cabrillo, *back.Log, QStringLiteral("3,5 MHz")), TImportResult::Imported)
            << messages.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(*back.Db, CarriedByCabrillo), kvpEntered);
    }
}
