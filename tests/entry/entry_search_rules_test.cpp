// What the entry line shows beside a call being typed: the bearing and the rotor follow only a
// known locator of that call, a "?" pattern typed key by key lists what it lists at once, and a
// locator with "?" is stored by Enter and exported as it stands.
#include "entry_fixture.h"
#include "core/locator.h"
#include "net/outside_datagrams.h"
#include "reports/adif.h"
#include "reports/edi_export.h"
#include <QApplication>

namespace {

const QString Degree = QString(QChar(0xB0));

}

class EntrySearchRules : public EntryLineTest {
protected:
    // Each key searched on its own, as keys typed a moment apart are.
    void TypeKeyByKey(const QString &keys)
    {
        for (QChar key : keys)
            TypeInto(Form->Call, QString(key));
    }

    // The rotor command of a pending bearing, if any, is sent now; then a locator with a bearing
    // of its own is typed and sent. The first datagram that arrives tells whether anything was
    // pending: the marker's own when nothing was.
    QByteArray FirstRotorDatagramBeforeMarker()
    {
        if (Form->AzimuthChangeTimer->isActive())
            Form->AzimuthChangeTimerTimer();
        Form->Received_WWL->SetText(QStringLiteral("JN88EF"));
        Form->AzimuthChangeTimerTimer();
        return NextDatagram(RotorListener, 5000);
    }

    QByteArray Marker() const
    {
        return RotorDatagram(QStringLiteral("unknown"),
                             QString::number(Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN88EF"))),
                             QStringLiteral("144 MHz"));
    }
};

TEST_F(EntrySearchRules, NoBearingAndNoRotorCommandForACallWithoutAUsableKnownLocator)
{
    EnterContact(QStringLiteral("DL1APW"), QStringLiteral("5"), QStringLiteral("IO91WM"));
    ASSERT_EQ(RowCount(), 1);
    const int logged = Azimuth(QStringLiteral("JN76TA"), QStringLiteral("IO91WM"));
    const auto shortCall = [this, logged] {
        TypeKeyByKey(QStringLiteral("DL1"));
        ASSERT_EQ(Form->QSO_azimuth->text(), QString::number(logged) + Degree);
    };
    const struct {
        const char *name;
        std::function<void()> act;
    } cases[] = {
        // The bearing found for "DL1" belongs to DL1APW, not to DL1XYZ, known nowhere.
        {"typed on", [&] { TypeKeyByKey(QStringLiteral("XYZ")); }},
        {"F11", [&] { QTest::keyClick(Form->Call, Qt::Key_F11); }},
        {"Alt+W", [&] { QTest::keyClick(Form->Call, Qt::Key_W, Qt::AltModifier); }},
        // A library locator with "?" gives no bearing: none shows, "361" neither.
        {"no bearing known", [&] {
             Form->Call->clear();
             TypeKeyByKey(QStringLiteral("S53BAD"));
             ASSERT_TRUE(Form->LocatorLabels[1]);
             EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN76??"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Form->Call->clear();
        Form->Received_WWL->SetText(QStringLiteral("JN"));
        ASSERT_FALSE(Form->AzimuthChangeTimer->isActive());
        while (RotorListener.hasPendingDatagrams())
            RotorListener.receiveDatagram();
        shortCall();
        c.act();
        Form->FinishCallSearch();
        EXPECT_EQ(Form->QSO_azimuth->text(), QString());
        EXPECT_FALSE(Form->AzimuthChangeTimer->isActive());
        EXPECT_EQ(FirstRotorDatagramBeforeMarker(), Marker());
    }

    // A locator typed before the call keeps its bearing while the call has none of its own.
    Form->Call->clear();
    Form->Received_WWL->SetText(QStringLiteral("JN65AB"));
    TypeKeyByKey(QStringLiteral("DL1XYZ"));
    EXPECT_EQ(Form->QSO_azimuth->text(),
              QString::number(Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN65AB"))) + Degree);
}

TEST_F(EntrySearchRules, APatternBeginningWithQuestionMarksTypedKeyByKeyListsWhatItListsAtOnce)
{
    for (const char *call : {"S53XY", "OK1DLA", "DL3OK", "9A3ZZ"})
        EnterContact(QLatin1String(call), QStringLiteral("5"), QStringLiteral("JN65AA"));
    ASSERT_EQ(RowCount(), 4);
    for (const char *pattern : {"??3", "??3Z", "??A", "?K"}) {
        SCOPED_TRACE(pattern);
        Form->Call->clear();
        TypeKeyByKey(QLatin1String(pattern));
        TPartialSearchEngine atOnce;
        atOnce.SetLogDatabase(Db.get());
        atOnce.SetLibrary(&Library);
        atOnce.Search(QLatin1String(pattern), QStringLiteral("144 MHz"), 0, QString());
        ASSERT_FALSE(atOnce.ResultLines().isEmpty());
        EXPECT_EQ(Engine->ResultLines(), atOnce.ResultLines());
        EXPECT_EQ(Engine->MatchedCall(), atOnce.MatchedCall());
        EXPECT_EQ(Engine->Locators(), atOnce.Locators());
    }
}

TEST_F(EntrySearchRules, ALocatorWithQuestionMarksIsStoredAtNoPointsAndExported)
{
    EnterContact(QStringLiteral("S51Q"), QStringLiteral("7"), QStringLiteral("JN76??"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Received_WWL")), QStringLiteral("JN76??"));
    EXPECT_EQ(Cell(1, QStringLiteral("QSO_points")), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, QStringLiteral("QSO_distance")), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, QStringLiteral("QSO_azimuth")), QStringLiteral("NULL"));

    auto query = OpenEdiBandQuery(*Form->Log, QStringLiteral("144 MHz"));
    ASSERT_TRUE(query->Next());
    const QStringList fields = EdiQSOLine(*query).split(QLatin1Char(';'));
    ASSERT_EQ(fields.size(), 15);
    EXPECT_EQ(fields.at(2), QStringLiteral("S51Q"));
    EXPECT_EQ(fields.at(9), QStringLiteral("JN76??"));
    EXPECT_EQ(fields.at(10), QStringLiteral("0"));

    const QString adif = ADIFLogText(*Form->Log);
    EXPECT_TRUE(adif.contains(ADIFField(QStringLiteral("CALL"), QStringLiteral("S51Q")))) << adif.toStdString();
    EXPECT_TRUE(adif.contains(ADIFField(QStringLiteral("GRIDSQUARE"), QStringLiteral("JN76??")))) << adif.toStdString();
}
