// A contact being typed keeps what it was given: its number through a band change and back,
// the default call in any case leaves the line unbegun, Ctrl+Enter puts it into the band map
// instead of the log, and an edit of a stored contact gives it back afterwards; a number given on
// the air before any call is typed stays given, and only on its own band.
#include "entry_fixture.h"
#include "entry/message_macros.h"
#include "frame/globals.h"
#include "net/spot_store.h"
#include "platform/messages.h"
#include "rig/custom_keyer.h"
#include "rig/keyer_form.h"

namespace {

class BegunContactTest : public EntryLineTest {
protected:
    void SetUp() override
    {
        EntryLineTest::SetUp();
        Other = OpenLogTable(Db->Path());
        Form->Peers.NextBand = [this] { Form->MenuItemChangeBandClick(); };
    }
    void TearDown() override
    {
        Other.reset();
        EntryLineTest::TearDown();
    }

    // A contact stored by a second station through its own connection.
    void OtherStores(const QString &band, int number, const QString &call)
    {
        Other->Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points) VALUES"
                                   " ('2024-05-04', '13:00', '%2', %3, '%4', 1)")
                        .arg(ContestTableName, band)
                        .arg(number)
                        .arg(call));
    }
    void Ticks()
    {
        for (int tick = 0; tick < 3; ++tick)
            Form->EntryClock->ClockTimerTimer();
    }
    QString StoredNumberOf(const QString &call)
    {
        TQuery stored(*Db, QStringLiteral("SELECT Sent_QSO_number FROM %1 WHERE Call=:Call").arg(ContestTableName));
        stored.BindText(QStringLiteral("Call"), call);
        return stored.Next() ? stored.Text(0) : QStringLiteral("<no row>");
    }

    std::unique_ptr<TDatabase> Other;
};

}

// The default call of the options in lower case: the cleared line shows it in capitals and is
// still no begun contact, so the clock follows another station's contacts.
TEST_F(BegunContactTest, ALowerCaseDefaultCallLeavesTheClearedLineUnbegun)
{
    Form->Log->DefaultCall = QStringLiteral("s5");
    Form->MenuItemClearQSO1Click();
    Ticks();
    ASSERT_EQ(Form->Call->text(), QStringLiteral("S5"));
    EXPECT_FALSE(Form->ContactBegun());
    const int shown = Form->Sent_QSO_number->text().toInt();
    OtherStores(QStringLiteral("144 MHz"), shown, QStringLiteral("S52OTH"));
    Ticks();
    EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(shown + 1));
    // A letter typed after it begins the contact.
    TypeInto(Form->Call, QStringLiteral("1"));
    EXPECT_TRUE(Form->ContactBegun());
}

// Alt+B around all four bands and back while a call is typed: the number shown on 144 MHz is
// the number stored there, though another station stored it meanwhile (which the store tells);
// the other bands showed their own next numbers on the way.
TEST_F(BegunContactTest, ABegunContactKeepsItsNumberThroughABandChangeAndBack)
{
    for (int number = 1; number <= 3; ++number)
        OtherStores(QStringLiteral("432 MHz"), number, QStringLiteral("S52AA%1").arg(number));
    Form->MenuItemClearQSO1Click();
    Ticks();
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("144 MHz"));
    const int shown = Form->Sent_QSO_number->text().toInt();
    TypeInto(Form->Call, QStringLiteral("S51K"));

    QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("4"));
    OtherStores(QStringLiteral("144 MHz"), shown, QStringLiteral("S52OTH"));
    Ticks();
    for (const char *band : {"3,5 MHz", "50 MHz", "144 MHz"}) {
        QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
        ASSERT_EQ(Form->Band->currentText(), QLatin1String(band));
        Ticks();
    }
    EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(shown));

    EnterContact(QStringLiteral("EE"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    EXPECT_EQ(StoredNumberOf(QStringLiteral("S51KEE")), QString::number(shown));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Number %1 on 144 MHz is also used by S52OTH").arg(shown));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(shown + 1));

    // A line that is no begun contact when the band changes takes the band's next number back.
    Form->MenuItemClearQSO1Click();
    const QString next = Form->Sent_QSO_number->text();
    QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    OtherStores(QStringLiteral("144 MHz"), next.toInt(), QStringLiteral("S52OTI"));
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("144 MHz"));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(next.toInt() + 1));
}

// Ctrl+Enter is the hidden "Add to BandMap" item: the call goes into the band map as a manual
// spot on the rig's frequency, the line is cleared and nothing is stored.
TEST_F(BegunContactTest, CtrlEnterAddsAManualSpotAndStoresNothing)
{
    TBandMapTable bandMap;
    TPacketSpotsTable packetSpots;
    TSpotStore store(bandMap, packetSpots);
    Form->Peers.AddSpotToBandMap = [&](const QString &call, const QString &time, const QString &type,
                                       const QString &spotter, const QString &remarks, qint64 hz) {
        store.AddSpotToBandMap(call, time, type, spotter, remarks, hz);
    };
    Form->Peers.AddToBandMap = [this](bool clearLine) { Form->AddToBandMapClick(clearLine); };

    for (QWidget *field : {static_cast<QWidget *>(Form->Call), static_cast<QWidget *>(Form->Received_WWL)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        bandMap.clear();
        Form->MenuItemClearQSO1Click();
        TypeInto(Form->Call, QStringLiteral("OE5CTL"));
        TypeInto(Form->Received_QSO_number, QStringLiteral("7"));
        TypeInto(Form->Received_WWL, QStringLiteral("JN78AB"));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(RowCount(), 0);
        ASSERT_EQ(bandMap.size(), 1);
        EXPECT_EQ(bandMap[0].Call, QStringLiteral("OE5CTL"));
        EXPECT_EQ(bandMap[0].SpotType, QStringLiteral("M"));
        EXPECT_EQ(bandMap[0].DeCall, QStringLiteral("S59ABC"));
        EXPECT_EQ(bandMap[0].Freq, 144300000);
        EXPECT_EQ(Form->Call->text(), QString());
        EXPECT_EQ(Form->Received_QSO_number->text(), QString());
    }
}

// The keyer's buffer pads a call with filler bytes that are sent as nothing: the status line
// shows the text alone.
TEST_F(BegunContactTest, TheStatusLineShowsTheKeyerTextWithoutItsFiller)
{
    Form->SetKeyer(std::make_unique<TCustomKeyer>());
    TMessageFields fields;
    fields.Call = QStringLiteral("OE5AB");
    const TCWMessage message = BuildCWMessage(QStringLiteral("$C GM 5NN"), fields, QString(), 0);
    ASSERT_TRUE(message.Text.contains(QChar(CallFiller)));
    Form->KeyerThread->AddText(message.Text);
    EXPECT_EQ(Form->PanelStatus->text(), QStringLiteral("OE5AB GM 5NN"));
}

// Edit QSO in the middle of a contact (the grid's pop-up or Alt+E): the stored contact is
// edited, and when the edit is stored or left with Escape the contact being typed is back
// whole, with the number it was shown with, though another station stored that number.
TEST_F(BegunContactTest, EditQSOGivesTheContactBeingTypedBackWhenTheEditEnds)
{
    EnterContact(QStringLiteral("S51FIR"), QStringLiteral("1"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    const struct {
        const char *Ends;
        bool Store;
    } cases[] = {{"stored", true}, {"left with Escape", false}};
    int n = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Ends);
        ++n;
        Form->MenuItemClearQSO1Click();
        Ticks();
        const QString shown = Form->Sent_QSO_number->text();
        TypeInto(Form->Call, QStringLiteral("S53TY%1").arg(n));
        TypeInto(Form->Received_QSO_number, QStringLiteral("12"));
        OtherStores(QStringLiteral("144 MHz"), shown.toInt(), QStringLiteral("S52OT%1").arg(n));

        Form->Grid->EditQSOByNumber(1);
        ASSERT_EQ(Form->Log->EntryState, 1);
        ASSERT_EQ(Form->Call->text(), QStringLiteral("S51FIR"));
        if (row.Store) {
            Form->Received_WWL->clear();
            TypeInto(Form->Received_WWL, QStringLiteral("JN65AC\r"));
            EXPECT_EQ(Cell(1, QStringLiteral("Received_WWL")), QStringLiteral("JN65AC"));
        } else {
            Form->EscapeClick();
        }
        EXPECT_EQ(Form->Log->EntryState, 0);
        EXPECT_EQ(Form->Call->text(), QStringLiteral("S53TY%1").arg(n));
        EXPECT_EQ(Form->Received_QSO_number->text(), QStringLiteral("12"));
        EXPECT_EQ(Form->Sent_QSO_number->text(), shown);
        EXPECT_EQ(QApplication::focusWidget(), Form->Call);
        Ticks();
        EXPECT_EQ(Form->Sent_QSO_number->text(), shown);

        TypeInto(Form->Received_WWL, QStringLiteral("JN65AB"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(StoredNumberOf(QStringLiteral("S53TY%1").arg(n)), shown);
    }
    // A line that holds no contact is not kept: the edit ends on the cleared line.
    Form->MenuItemClearQSO1Click();
    Form->Grid->EditQSOByNumber(1);
    Form->EscapeClick();
    EXPECT_EQ(Form->Call->text(), QString());
}

// F4 sends the number before any call is typed: the contact has begun with it. It stays given
// through an Edit QSO left with Escape, though another station stores that number meanwhile.
// Alt+B to another band shows that band's next number, which was not given and follows the other
// stations' contacts; back on its band the given number is there again and is stored.
TEST_F(BegunContactTest, ANumberGivenBeforeAnyCallStaysGivenOnItsBandOnly)
{
    EnterContact(QStringLiteral("S51FIR"), QStringLiteral("1"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    ::Keyer = new T_Keyer(nullptr, nullptr);
    const std::unique_ptr<T_Keyer, void (*)(T_Keyer *)> keyer(::Keyer, [](T_Keyer *k) {
        delete k;
        ::Keyer = nullptr;
    });
    Form->SetKeyer(std::make_unique<TCustomKeyer>());
    Form->Mode->setCurrentIndex(Form->Mode->findText(QStringLiteral("CW")));
    ASSERT_EQ(Form->Mode->currentText(), QStringLiteral("CW"));
    Form->MenuItemClearQSO1Click();
    Ticks();
    Form->FClick(QStringLiteral("F4"));
    const QString given = Form->Sent_QSO_number->text();
    ASSERT_TRUE(Form->ContactBegun());
    ASSERT_EQ(Form->Call->text(), QString());

    Form->Grid->EditQSOByNumber(1);
    ASSERT_EQ(Form->Log->EntryState, 1);
    Form->EscapeClick();
    ASSERT_EQ(Form->Log->EntryState, 0);
    OtherStores(QStringLiteral("144 MHz"), given.toInt(), QStringLiteral("S52OTA"));
    Ticks();
    EXPECT_EQ(Form->Sent_QSO_number->text(), given);

    QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
    const int next = Form->Sent_QSO_number->text().toInt();
    OtherStores(QStringLiteral("432 MHz"), next, QStringLiteral("S52OTB"));
    Ticks();
    EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(next + 1));
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("144 MHz"));
    Ticks();
    EXPECT_EQ(Form->Sent_QSO_number->text(), given);

    EnterContact(QStringLiteral("S51GIV"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    EXPECT_EQ(StoredNumberOf(QStringLiteral("S51GIV")), given);
}
