#include "entry_fixture.h"
#include "core/custom_log.h"
#include "core/frequency.h"
#include "core/locator.h"
#include "platform/messages.h"
#include "entry/log_grid.h"
#include "frame/vesta_db_grid.h"
#include "frame/globals.h"
#include "rig/keyer_status.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QTimer>
#include <stdexcept>

namespace {

TQSORecord StoredContact(const QString &call, const QString &freq = QStringLiteral("144.300,00"))
{
    TQSORecord record;
    record.Date = QStringLiteral("04.05.2024");
    record.Time = QStringLiteral("14:05");
    record.Band = QStringLiteral("144 MHz");
    record.Freq = freq;
    record.Call = call;
    record.Mode = QStringLiteral("SSB");
    return record;
}

const QString Degree = QString(QChar(0xB0));

}

TEST_F(EntryLineTest, EnterStoresTheContactAndThenAnnouncesIt)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51XYZ"));
    EXPECT_EQ(Cell(1, QStringLiteral("Freq")), QStringLiteral("144.300,00"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_WWL")), QStringLiteral("JN65AB"));
    EXPECT_EQ(NextDatagram(ContactListener),
              ContactInfoDatagram(QStringLiteral("S59ABC"), StoredContact(QStringLiteral("S51XYZ")), Clock::UtcNow()));
    // The spot is made after the store (the table already holds the row).
    EXPECT_EQ(Calls, QStringList{QStringLiteral("band map S51XYZ 14:05 Q 144300000 rows=1")});
    EXPECT_EQ(Form->Call->text(), QString());
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(Form->LastSaveFrequency, 144300000);

    // The rig has not moved: that frequency becomes the CQ frequency and the next contact is
    // neither put into the band map nor spotted.
    Options->CheckAddQSOsToCluster->setChecked(true);
    Calls.clear();
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Calls, QStringList{QStringLiteral("band map CQ FREQUENCY 14:06 Q 144300000 rows=1")});
    EXPECT_EQ(Form->Log->BandData(3)->CQFrequency, 144300000);
    EXPECT_FALSE(NextDatagram(ContactListener).isEmpty());

    // Tuned away (search and pounce): the contact is spotted to both.
    Calls.clear();
    TypeInto(Form->Call, QStringLiteral("144310\r"));
    EnterContact(QStringLiteral("S53CC"), QStringLiteral("7"), QStringLiteral("JN75AA"));
    EXPECT_EQ(Cell(3, QStringLiteral("Freq")), QStringLiteral("144.310,00"));
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("band map S53CC 14:05 Q 144310000 rows=3"),
                                  QStringLiteral("cluster S53CC  144310000")}));
}

TEST_F(EntryLineTest, AFailingDatagramStillStoresTheContact)
{
    Form->Datagrams.ContactPort = 0;  // cannot be sent
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("QSO saved, but the contact datagram failed")))
        << Form->StatusText().toStdString();
    EXPECT_EQ(Calls.size(), 1);  // the band map spot still goes out
    EXPECT_EQ(Form->Call->text(), QString());
}

TEST_F(EntryLineTest, AFailingSpotStillStoresTheContactAndTheOtherAnnouncementsGoOut)
{
    Options->CheckAddQSOsToCluster->setChecked(true);
    Form->Peers.AddSpotToBandMap = [](const QString &, const QString &, const QString &, const QString &,
                                      const QString &, qint64) { throw std::runtime_error("band map gone"); };
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_FALSE(NextDatagram(ContactListener).isEmpty());
    EXPECT_EQ(Calls, QStringList{QStringLiteral("cluster S51XYZ  144300000")});
    EXPECT_EQ(Form->StatusText(), QStringLiteral("QSO saved, but the band map spot failed: band map gone"));
    EXPECT_EQ(Form->Call->text(), QString());

    // The rig has not moved: the CQ frequency's spot fails before the store and blocks nothing.
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Form->StatusText(), QStringLiteral("QSO saved, but the CQ frequency spot failed: band map gone"));
    EXPECT_EQ(Form->Log->BandData(3)->CQFrequency, 144300000);
    EXPECT_FALSE(NextDatagram(ContactListener).isEmpty());
}

TEST_F(EntryLineTest, AContactThatCannotBeStoredIsAnnouncedNowhere)
{
    Db->Exec(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                 .arg(ContestTableName));
    TScopedMessageCapture messages;
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EXPECT_EQ(RowCount(), 0);
    // The engine's own words and the statement stay out of the status line; no box.
    EXPECT_EQ(Form->StatusText(), QStringLiteral("The contact was not stored: the contest table cannot be"
                                                 " written. Check the disk and the contest folder, then"
                                                 " press Enter again."));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_TRUE(NextDatagram(ContactListener, 200).isEmpty());
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XYZ"));  // the line is kept
}

TEST_F(EntryLineTest, EnterSpaceCommaAndDotMoveTheFocus)
{
    // A contest type whose line also holds the exchange and the remarks. The tab order follows
    // the columns: Call, the received number, the locator, the exchange, the remarks; the band
    // box, the Mode box and the fields without a tab stop are skipped.
    Form->Log->ColumnList << QStringLiteral("Received_Exchange=1") << QStringLiteral("Remarks=1");
    Form->ApplyColumnLayout();
    TypeInto(Form->Call, QStringLiteral("S51XYZ\r"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);
    TypeInto(Form->Mode, QStringLiteral("\r"));  // a Mode box picked with the mouse: on to what is missing
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);
    TypeInto(Form->Received_QSO_number, QStringLiteral("0a7 "));
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_WWL);
    EXPECT_EQ(Form->Received_QSO_number->text(), QStringLiteral("7"));  // only digits, leading zeros gone on exit
    QTest::keyClick(Form->Received_WWL, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_Exchange);
    QTest::keyClick(Form->Received_Exchange, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), Form->Remarks);
    TypeInto(Form->Call, QStringLiteral(","));
    EXPECT_EQ(QApplication::focusWidget(), Form->Sent_RST);
    TypeInto(Form->Call, QStringLiteral("."));
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_RST);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XYZ"));

    Form->Received_QSO_number->clear();
    TypeInto(Form->Received_QSO_number, QString());
    TypeInto(Form->Remarks, QStringLiteral("a b"));
    EXPECT_EQ(Form->Received_QSO_number->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->Remarks->text(), QStringLiteral("a b"));  // Space is typed in Remarks
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(EntryLineTest, TheTabOrderFollowsTheColumnsAsTheyStand)
{
    // The operator dragged the locator column before the received number: the next layout gives
    // the controls that order, and then puts the columns back in the contest type's order.
    QHeaderView *header = Form->Grid->LogGrid->horizontalHeader();
    header->moveSection(header->visualIndex(TLogGridModel::ColumnOf(QStringLiteral("Received_WWL"))),
                        header->visualIndex(TLogGridModel::ColumnOf(QStringLiteral("Received_QSO_number"))));
    Form->ApplyColumnLayout();
    EXPECT_LT(header->visualIndex(TLogGridModel::ColumnOf(QStringLiteral("Received_QSO_number"))),
              header->visualIndex(TLogGridModel::ColumnOf(QStringLiteral("Received_WWL"))));
    TypeInto(Form->Mode, QStringLiteral("\t"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_WWL);
    EXPECT_EQ(Form->Label1->text(), QStringLiteral("Received_WWL taborder 8"));
    QTest::keyClick(Form->Received_WWL, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);
}

TEST_F(EntryLineTest, CommandWords)
{
    const struct {
        const char *Mode;
        const char *Word;
        QStringList Calls;
    } cases[] = {
        {"SSB", "QSY", {QStringLiteral("NextBand")}},
        {"SSB", "QRT", {QStringLiteral("FileExit")}},
        {"SSB", "OPON", {QStringLiteral("OperatorDialog"), QStringLiteral("UpdateTitle")}},
        {"FM", "SOUND", {}},
        {"CW", "NOSOUND", {}},
        {"SSB", "POSTCONTEST", {QStringLiteral("PostContest")}},
        {"SSB", "DATE", {QStringLiteral("DateTimeDialog 04.05.2024 14:05")}},
    };
    // The monitor words switch the keyer status window's monitor of the mode.
    T_KeyerStatus status;
    KeyerStatus = &status;
    status.CWMonitor->setChecked(true);
    for (const auto &c : cases) {
        Calls.clear();
        Form->Mode->setCurrentIndex(Form->Mode->findText(QLatin1String(c.Mode)));
        TypeInto(Form->Call, QLatin1String(c.Word) + QLatin1Char('\r'));
        EXPECT_EQ(Calls, c.Calls) << c.Word;
        if (QLatin1String(c.Word) == QLatin1String("SOUND")) {
            EXPECT_TRUE(status.SSBMonitor->isChecked());
        }
        if (QLatin1String(c.Word) == QLatin1String("NOSOUND")) {
            EXPECT_FALSE(status.CWMonitor->isChecked());
            EXPECT_TRUE(status.SSBMonitor->isChecked());
        }
        EXPECT_EQ(Form->Call->text(), QString()) << c.Word;
        EXPECT_EQ(QApplication::focusWidget(), Form->Call) << c.Word;
    }
    // "TIME" opens the dialog on Space in another field; "DATE" only on Enter in Call.
    Calls.clear();
    TypeInto(Form->Call, QStringLiteral("DATE "));
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_EQ(Form->Call->text(), QStringLiteral("DATE"));
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("TIME"));
    TypeInto(Form->Received_WWL, QStringLiteral(" "));
    EXPECT_EQ(Calls, QStringList{QStringLiteral("DateTimeDialog 04.05.2024 14:05")});
    EXPECT_EQ(Form->Call->text(), QString());
    EXPECT_EQ(RowCount(), 0);
    KeyerStatus = nullptr;
}

TEST_F(EntryLineTest, TypedFrequenciesTuneTheRig)
{
    auto rig = std::make_unique<TRecordingRig>();
    TRecordingRig *recorder = rig.get();
    Form->Station = std::move(rig);
    Form->Station->SetActive(true);
    Form->SetupStation();
    const struct {
        const char *Band;
        const char *Text;
        qint64 Hz;  // 0: not a frequency
        const char *BandAfter;
    } cases[] = {
        {"144 MHz", "144300", 144300000, "144 MHz"},
        {"144 MHz", ";250", 144250000, "144 MHz"},
        {"144 MHz", "1296", 1296000, "144 MHz"},   // four digits are kHz, outside every band
        {"144 MHz", "432200", 432200000, "432 MHz"},  // the band follows the rig
        {"432 MHz", ";025", 432025000, "432 MHz"},
        {"144 MHz", "3550", 3550000, "3,5 MHz"},
        {"144 MHz", ";25", 0, "144 MHz"},
        {"144 MHz", "300", 0, "144 MHz"},
    };
    for (const auto &c : cases) {
        Form->Band->setCurrentIndex(Form->Band->findText(QLatin1String(c.Band)));
        recorder->Frequencies.clear();
        Form->Call->clear();
        TypeInto(Form->Call, QLatin1String(c.Text) + QLatin1Char('\r'));
        if (c.Hz == 0) {
            EXPECT_TRUE(recorder->Frequencies.empty()) << c.Text;
            EXPECT_EQ(Form->Call->text(), QLatin1String(c.Text)) << c.Text;
            continue;
        }
        EXPECT_EQ(recorder->Frequencies, std::vector<qint64>{c.Hz}) << c.Text;
        EXPECT_EQ(Form->LabelFrequencyHz(), c.Hz) << c.Text;
        EXPECT_EQ(Form->CurrentFrequency(), c.Hz) << c.Text;
        EXPECT_EQ(Form->Band->currentText(), QLatin1String(c.BandAfter)) << c.Text;
        EXPECT_EQ(Form->Call->text(), QString()) << c.Text;
    }
    // On 3,5 MHz the section of the band sets the rig's mode.
    EXPECT_EQ(recorder->Modes, std::vector<TRigMode>{rmCW});

    // On a band without a default frequency a semicolon and three digits are no frequency: the
    // text stays and Enter goes on to the completeness test (incomplete: the focus goes to the
    // received number, the first field missing).
    Form->Band->setCurrentIndex(-1);
    recorder->Frequencies.clear();
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral(";250\r"));
    EXPECT_TRUE(recorder->Frequencies.empty());
    // The last band change (to 144 MHz) tuned the rig back to that band's last frequency.
    EXPECT_EQ(Form->LabelFrequencyHz(), 144250000);
    EXPECT_EQ(Form->Call->text(), QStringLiteral(";250"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);
    EXPECT_EQ(RowCount(), 0);
}

// Keys typed into Call show at once and are searched on the next turn of the event loop, once
// for a burst; a key that acts on the call (Enter) runs that search first, so it sees the
// duplicate as a search at every key would have shown it.
TEST_F(EntryLineTest, TypedKeysAreSearchedOnceAfterTheyShowAndBeforeEnterActs)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    Form->Call->clear();
    Form->Call->setFocus(Qt::MouseFocusReason);
    const quint64 version = Engine->ResultsVersion();
    QTest::keyClicks(Form->Call, QStringLiteral("s51xy"));
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XY"));
    EXPECT_TRUE(Form->CallSearchPending());
    EXPECT_EQ(Engine->ResultsVersion(), version);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->CallSearchPending(); }, 5000));
    EXPECT_EQ(Engine->Pattern(), QStringLiteral("S51XY"));
    EXPECT_EQ(Engine->ResultsVersion(), version + 1);

    // The last key and Enter at once: the duplicate shows and sounds before Enter acts.
    Tones.Played.clear();
    QTest::keyClick(Form->Call, Qt::Key_Z);
    EXPECT_EQ(Form->Duplicate_QSO->text(), QString());
    QTest::keyClick(Form->Call, Qt::Key_Return);
    EXPECT_FALSE(Form->CallSearchPending());
    EXPECT_EQ(Engine->Pattern(), QStringLiteral("S51XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));
    EXPECT_EQ(Tones.Played.size(), 1);
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Dupe! Received QSO number: 3"));
    EXPECT_EQ(RowCount(), 1);

    // A call set by the program is searched at once.
    Form->Call->SetText(QStringLiteral("S51XY"));
    EXPECT_FALSE(Form->CallSearchPending());
    EXPECT_EQ(Engine->Pattern(), QStringLiteral("S51XY"));
}

namespace {

// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget *Widget) { Widget->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        Paints += Event->type() == QEvent::Paint;
        return false;
    }
};

}

TEST_F(EntryLineTest, DuplicateShowsAndSounds)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    Tones.Played.clear();
    QApplication::processEvents();
    TPaintCounter gridPaints(Form->Grid->LogGrid->viewport());
    TypeInto(Form->Call, QStringLiteral("S51XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));
    // The grid's rows are painted again to show the earlier contact highlighted.
    QApplication::processEvents();
    EXPECT_GT(gridPaints.Paints, 0);
    ASSERT_FALSE(Tones.Played.isEmpty());
    EXPECT_EQ(Tones.Played.last(), DupeAlarm());
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Dupe! Received QSO number: 3"));
    EXPECT_FALSE(Form->DisplayQRV->isVisible());
    EXPECT_TRUE(!Form->LocatorLabels[1] || !Form->LocatorLabels[1]->isVisible());

    // Without the dupe status the locators stay; without the sound there is no alarm.
    Options->CheckShowDupeStatus->setChecked(false);
    Options->CheckSoundOnDupe->setChecked(false);
    Tones.Played.clear();
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("S51XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));
    EXPECT_TRUE(Tones.Played.isEmpty());
    ASSERT_TRUE(Form->LocatorLabels[1]);
    EXPECT_TRUE(Form->LocatorLabels[1]->isVisible());
    EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN65AB"));
    EXPECT_EQ(Form->LocatorLabels[1]->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Another call is no dupe: the strip shows the library's bands, the highlight goes.
    QApplication::processEvents();
    gridPaints.Paints = 0;
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("OE3XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QString());
    QApplication::processEvents();
    EXPECT_GT(gridPaints.Paints, 0);
    EXPECT_TRUE(Form->DisplayQRV->isVisible());
    EXPECT_EQ(Form->DisplayQRV->LibraryBits(), QStringLiteral("101000000000000"));
}

TEST_F(EntryLineTest, ABroadSearchListsItsFirstCallsAtOnceAndTheRestWhenIdle)
{
    // Far more calls fit "S5" than the first pass lists; the station's own portable call comes
    // last in the library and brings its bands and locator.
    std::vector<TLibraryRow> rows;
    for (int i = 0; i < 700; ++i)
        rows.push_back({QStringLiteral("S5%1AA").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("JN76AA"), 0, QString(),
                        QString()});
    rows.push_back({QStringLiteral("Z/S5"), QStringLiteral("JN65ZZ"), 0x5000, QString(), QString()});
    Library.ReplaceRows(rows);
    TPartialSearchEngine full;
    full.SetLogDatabase(Db.get());
    full.SetLibrary(&Library);
    full.Search(QStringLiteral("S5"), Form->Band->currentText(), 0, QString());
    ASSERT_EQ(full.Results().size(), 701);

    // Completed on the next idle turn, then by anything that acts on the call (here leaving it).
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        Form->Call->setFocus(Qt::MouseFocusReason);
        Form->Call->SetText(QString());
        Engine->SearchByLocator(QString(), Form->Band->currentText());  // the next search is a full one
        Form->Call->SetText(QStringLiteral("S5"));
        ASSERT_TRUE(Engine->ListIncomplete());
        EXPECT_EQ(Engine->ResultLines(), full.ResultLines().mid(0, int(Engine->Results().size())));
        EXPECT_LT(Engine->Results().size(), 701);
        EXPECT_EQ(Form->DisplayQRV->LibraryBits(), QStringLiteral("000000000000000"));
        if (leave)
            QTest::keyClick(Form->Call, Qt::Key_Tab);
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Engine->ListIncomplete(); }, 5000));
        EXPECT_FALSE(Engine->ListIncomplete());
        EXPECT_EQ(Engine->ResultLines(), full.ResultLines());
        EXPECT_EQ(Engine->Locators(), full.Locators());
        EXPECT_EQ(Engine->LibraryQRVMask(), full.LibraryQRVMask());
        if (!leave) {
            EXPECT_EQ(Form->DisplayQRV->LibraryBits(), QStringLiteral("101000000000000"));
            ASSERT_TRUE(Form->LocatorLabels[1]);
            EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN65ZZ"));
        }
    }
}

TEST_F(EntryLineTest, KnownLocatorsAndTheRotor)
{
    TypeInto(Form->Call, QStringLiteral("S53AB"));
    ASSERT_TRUE(Form->LocatorLabels[1] && Form->LocatorLabels[2]);
    EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN76PO"));
    EXPECT_EQ(Form->LocatorLabels[2]->text(), QStringLiteral("JN86AB"));
    EXPECT_LT(Form->LocatorLabels[1]->x(), Form->LocatorLabels[2]->x());
    EXPECT_EQ(Form->LocatorLabels[2]->geometry().right() + 1, Form->StatusPanel->width() - 2);
    const int bearing = Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN76PO"));
    EXPECT_EQ(Form->QSO_azimuth->text(), QString::number(bearing) + Degree);
    // One rotor command after the bearing timer, for the final bearing.
    EXPECT_EQ(NextDatagram(RotorListener),
              RotorDatagram(QStringLiteral("unknown"), QString::number(bearing), QStringLiteral("144 MHz")));

    // Down in the locator field walks the known locators round.
    Form->Received_WWL->setFocus();
    for (const char *expected : {"JN76PO", "JN86AB", "JN76PO"}) {
        QTest::keyClick(Form->Received_WWL, Qt::Key_Down);
        EXPECT_EQ(Form->Received_WWL->text(), QLatin1String(expected));
    }
    EXPECT_EQ(Form->QSO_distance->text(), QString::number(QRB(QStringLiteral("JN76TA"), QStringLiteral("JN76PO"))));
    NextDatagram(RotorListener);

    // An unknown character: distance 0, no bearing, no rotor command.
    Form->Received_WWL->SetText(QStringLiteral("JN76??"));
    EXPECT_EQ(Form->QSO_distance->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->QSO_azimuth->text(), QStringLiteral("??") + Degree);
    EXPECT_TRUE(NextDatagram(RotorListener, 500).isEmpty());

    // Six characters that are no locator: distance and bearing show as missing, no rotor command.
    Form->Received_WWL->SetText(QStringLiteral("ZZ99ZZ"));
    EXPECT_EQ(Form->QSO_distance->text(), QString());
    EXPECT_EQ(Form->QSO_azimuth->text(), QString());
    Form->AzimuthChangeTimerTimer();
    EXPECT_TRUE(NextDatagram(RotorListener, 500).isEmpty());

    // A library locator without a bearing never turns the rotor.
    Form->Received_WWL->SetText(QStringLiteral("JN"));
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("S53BAD"));
    EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN76??"));
    EXPECT_TRUE(NextDatagram(RotorListener, 500).isEmpty());
}

TEST_F(EntryLineTest, FastBearingChangesSendOneRotorCommandForTheLastBearing)
{
    EXPECT_EQ(Form->AzimuthChangeTimer->interval(), 300);
    EXPECT_TRUE(Form->AzimuthChangeTimer->isSingleShot());
    Form->Received_WWL->SetText(QStringLiteral("JN65AB"));
    Form->Received_WWL->SetText(QStringLiteral("JN86AA"));
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("432 MHz")));
    Form->Received_WWL->SetText(QStringLiteral("JN88EF"));
    EXPECT_TRUE(Form->AzimuthChangeTimer->isActive());
    Form->AzimuthChangeTimerTimer();
    EXPECT_FALSE(Form->AzimuthChangeTimer->isActive());
    EXPECT_EQ(NextDatagram(RotorListener),
              RotorDatagram(QStringLiteral("unknown"),
                            QString::number(Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN88EF"))),
                            QStringLiteral("432 MHz")));
    EXPECT_TRUE(NextDatagram(RotorListener, 400).isEmpty());
}

TEST_F(EntryLineTest, ForceQSOAndEscape)
{
    Form->Call->setFocus();
    QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("ERROR"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_QSO_number")), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_WWL")), QStringLiteral("JN????"));
    EXPECT_TRUE(NextDatagram(ContactListener, 200).isEmpty());  // no datagram, no spots
    EXPECT_TRUE(Calls.isEmpty());

    ASSERT_TRUE(Form->Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    Form->SetKeyer(std::make_unique<TCustomKeyer>());
    Form->KeyerThread->AddText(QStringLiteral("CQ TEST"));
    Form->EntryMode = 1;
    Form->Remarks->setFocus();
    Form->EscapeClick();
    EXPECT_EQ(Form->Log->EntryState, 0);
    EXPECT_EQ(Form->EntryMode, 0);
    EXPECT_EQ(Form->Call->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(Form->KeyerThread->BufferLength(), 0);  // the CW keyer was aborted
}

TEST_F(EntryLineTest, MessageKeysAndTheSearchLink)
{
    TypeInto(Form->Call, QStringLiteral("S51ABC/P+"));
    EXPECT_EQ(Calls, QStringList{QStringLiteral("FClick F2")});
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);  // '+' then acts as Enter
    Calls.clear();
    QTest::keyClick(Form->Received_QSO_number, Qt::Key_Insert);
    EXPECT_EQ(Calls, QStringList{QStringLiteral("FClick F3")});

    // Without an F key named, '+' does nothing at all.
    Calls.clear();
    Options->CWComboPluskeyLikeF->setCurrentIndex(-1);
    TypeInto(Form->Call, QStringLiteral("+"));
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51ABC/P"));

    QTest::keyClick(Form->Call, Qt::Key_G, Qt::AltModifier);  // off by default
    EXPECT_TRUE(Calls.isEmpty());
    Options->CheckGoogleOnAltG->setChecked(true);
    QTest::keyClick(Form->Call, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Calls, QStringList{QStringLiteral(
                         "OpenUrl https://www.google.com/search?sourceid=navclient&ie=UTF-8&q=S51ABC%2FP")});
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51ABC/P"));
}

TEST_F(EntryLineTest, EnteredFieldTakesTheSelectedColours)
{
    Form->Received_WWL->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Form->Received_WWL->palette().color(QPalette::Base), QColor(128, 255, 128));
    EXPECT_EQ(Form->Received_WWL->cursorPosition(), 2);
    EXPECT_FALSE(Form->Received_WWL->hasSelectedText());
    EXPECT_EQ(Form->Label1->text(), QStringLiteral("Received_WWL taborder 9"));
    Form->Sent_RST->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Form->Sent_RST->cursorPosition(), 2);
    EXPECT_TRUE(Form->Sent_RST->JustEntered);
    EXPECT_EQ(Form->Received_WWL->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    Options->ColorSentQSONumberBackground->SetColor(Qt::yellow);
    Form->Sent_QSO_number->setFocus();
    Form->Call->setFocus();
    EXPECT_EQ(Form->Sent_QSO_number->palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST_F(EntryLineTest, UpAndDownStepTheTimeOnlyInPostContestEntry)
{
    Form->Time->setFocus();
    QTest::keyClick(Form->Time, Qt::Key_Up);
    EXPECT_EQ(Form->Time->text(), QStringLiteral("14:05"));
    Form->EntryMode = 3;
    QTest::keyClick(Form->Time, Qt::Key_Up);
    QTest::keyClick(Form->Time, Qt::Key_Up);
    EXPECT_EQ(Form->Time->text(), QStringLiteral("14:07"));
    Form->Time->SetText(QStringLiteral("00:00"));
    QTest::keyClick(Form->Time, Qt::Key_Down);
    EXPECT_EQ(Form->Time->text(), QStringLiteral("23:59"));
}

// The rig reports through its VFO: the band follows, the last frequency stays with the band it
// lies in, a band change tunes the rig, and the transverter offset counts both ways.
TEST_F(EntryLineTest, RigFollowingAndBandTuning)
{
    auto rig = std::make_unique<TRecordingRig>();
    TRecordingRig *recorder = rig.get();
    Form->Station = std::move(rig);
    Form->Station->SetActive(true);
    Form->SetupStation();
    TVFO *vfo = Form->Station->ActiveVFO();
    TBandData *band144 = Form->Log->BandData(BandIndexOf(QStringLiteral("144 MHz")));
    TBandData *band432 = Form->Log->BandData(BandIndexOf(QStringLiteral("432 MHz")));
    TBandData *band50 = Form->Log->BandData(BandIndexOf(QStringLiteral("50 MHz")));

    vfo->UpdateFrequency(144310000);
    EXPECT_EQ(band144->LastFrequency, 144310000);
    vfo->UpdateFrequency(432200000);
    EXPECT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
    EXPECT_EQ(band144->LastFrequency, 144310000);  // not the 432 MHz frequency
    EXPECT_EQ(band432->LastFrequency, 432200000);

    // Band changes: back to the band's last frequency, or to its default without one; a rig
    // already in the band stays.
    recorder->Frequencies.clear();
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("144 MHz")));
    EXPECT_EQ(recorder->Frequencies, std::vector<qint64>{144310000});
    vfo->UpdateFrequency(144310000);
    recorder->Frequencies.clear();
    band50->LastFrequency = 144000000;  // not in its band: the default
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("50 MHz")));
    EXPECT_EQ(recorder->Frequencies, std::vector<qint64>{BandDefaultFrequency(QStringLiteral("50 MHz"))});
    recorder->Frequencies.clear();
    Form->BandQSY(QStringLiteral("50 MHz"));  // the rig is in the band already
    EXPECT_TRUE(recorder->Frequencies.empty());

    // A transverter: the VFO at 28.3 MHz is 144.3 MHz; "To CQ Frequency" sets the VFO back.
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("144 MHz")));
    band144->TransverterOffset = 116000000;
    vfo->UpdateFrequency(28300000);
    EXPECT_EQ(Form->CurrentFrequency(), 144300000);
    EXPECT_EQ(Form->LabelFrequencyHz(), 144300000);
    EXPECT_EQ(band144->LastFrequency, 144300000);
    Form->StoreCQFrequency();
    EXPECT_EQ(band144->CQFrequency, 144300000);
    vfo->UpdateFrequency(28350000);
    recorder->Frequencies.clear();
    Form->Call->setFocus();
    QTest::keyClick(Form->Call, Qt::Key_F12);
    EXPECT_EQ(recorder->Frequencies, std::vector<qint64>{28300000});
}

// ZRS Maraton: a channel typed into the exchange of an FM contact is checked when the field is
// left: a refused one beeps, keeps the focus and shows the rule; a kHz offset becomes its
// channel; other bands, other modes and other contest types are not checked.
TEST_F(EntryLineTest, ZrsChannelCheckOnLeavingTheExchange)
{
    auto log = CreateContestLog(ckZRSMaraton, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
    log->OwnCall = QStringLiteral("S59ABC");
    log->OwnWWL = QStringLiteral("JN76TA");
    Form->SetLog(std::move(log));
    Form->SetModeList(Form->Log->ModeList);
    const struct {
        const char *band, *mode, *typed, *warning, *after;
        bool refused;
    } cases[] = {
        {"144 MHz", "FM", "40", "Wrong simplex channel (contest rules don't allow using V40)!!!", "40", true},
        {"144 MHz", "FM", "500", "Wrong simplex channel (contest rules don't allow using V40)!!!", "40", true},
        {"144 MHz", "FM", "520", "", "42", false},
        {"144 MHz", "FM", "48", "Wrong simplex channel (16-47)!!!", "48", true},
        {"50 MHz", "FM", "51", "Wrong simplex channel (contest rules don't allow using F51)!!!", "51", true},
        {"50 MHz", "FM", "410", "", "41", false},
        {"432 MHz", "FM", "280", "Wrong simplex channel (contest rules don't allow using V40)!!!", "280", true},
        {"432 MHz", "FM", "400", "", "272", false},
        {"144 MHz", "SSB", "48", "", "48", false},
    };
    for (const auto &c : cases) {
        Form->Band->setCurrentIndex(Form->Band->findText(QLatin1String(c.band)));
        Form->Mode->setCurrentIndex(Form->Mode->findText(QLatin1String(c.mode)));
        Form->ShowStatusWarning(QString());
        Form->Received_Exchange->SetText(QString());
        Tones.Played.clear();
        Form->Received_Exchange->setFocus(Qt::TabFocusReason);  // reachable in FM only
        Form->Received_Exchange->SetText(QLatin1String(c.typed));
        Form->Call->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->StatusText(), QLatin1String(c.warning)) << c.band << " " << c.typed;
        EXPECT_EQ(Form->Received_Exchange->text(), QLatin1String(c.after)) << c.band << " " << c.typed;
        EXPECT_EQ(QApplication::focusWidget() == Form->Received_Exchange, c.refused) << c.band << " " << c.typed;
        EXPECT_EQ(Tones.Played.size(), c.refused ? 1 : 0) << c.band << " " << c.typed;
    }
}

// With "Auto assign nickname" on, the station-network nickname follows the band; off, it stays.
TEST_F(EntryLineTest, TheNicknameFollowsTheBand)
{
    Options->CheckAutoNickName->setChecked(true);
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("432 MHz")));
    EXPECT_EQ(Options->EditNickname->text(), QStringLiteral("432 MHz"));
    Options->CheckAutoNickName->setChecked(false);
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("144 MHz")));
    EXPECT_EQ(Options->EditNickname->text(), QStringLiteral("432 MHz"));
}

// The mode maps both ways: the entry line's mode sets the rig's (LSB for KVP, USB elsewhere unless
// the rig is in a sideband already), and the rig's mode selects the entry line's (S/C and C/S
// kept, modes without an entry mode ignored).
TEST_F(EntryLineTest, ModeMapsBothWays)
{
    auto rig = std::make_unique<TRecordingRig>();
    TRecordingRig *recorder = rig.get();
    Form->Station = std::move(rig);
    Form->Station->SetActive(true);
    Form->SetupStation();
    Form->SetModeList(Form->Log->ModeList);
    TVFO *vfo = Form->Station->ActiveVFO();
    const struct {
        TRigMode before;
        const char *entry;
        std::vector<TRigMode> sent;
    } toRig[] = {
        {rmNone, "SSB", {rmUSB}}, {rmLSB, "SSB", {}},  {rmSSB, "S/C", {}},   {rmCW, "S/C", {rmUSB}},
        {rmUSB, "CW", {rmCW}},    {rmCW, "C/S", {}},   {rmUSB, "FM", {rmFM}}, {rmUSB, "AM", {rmAM}},
        {rmUSB, "XX", {}},
    };
    for (const auto &c : toRig) {
        vfo->Mode = c.before;
        recorder->Modes.clear();
        Form->SetRigMode(QLatin1String(c.entry));
        EXPECT_EQ(recorder->Modes, c.sent) << c.entry << " from " << int(c.before);
    }
    const struct {
        const char *before;
        TRigMode rig;
        const char *after;
    } toEntry[] = {
        {"S/C", rmLSB, "S/C"}, {"CW", rmUSB, "SSB"}, {"FM", rmSSB, "SSB"}, {"C/S", rmCW, "C/S"},
        {"SSB", rmCW, "CW"},   {"SSB", rmFM, "FM"},  {"CW", rmAM, "CW"},   {"CW", rmRTTY, "CW"},
    };
    for (const auto &c : toEntry) {
        Form->Mode->setCurrentIndex(Form->Mode->findText(QLatin1String(c.before)));
        vfo->Mode = rmNone;
        vfo->UpdateMode(c.rig);
        EXPECT_EQ(Form->Mode->currentText(), QLatin1String(c.after)) << c.before << " rig " << int(c.rig);
    }

    // KVP keeps to LSB.
    auto kvp = CreateContestLog(ckKVP, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
    Form->SetLog(std::move(kvp));
    vfo->Mode = rmUSB;
    recorder->Modes.clear();
    Form->SetRigMode(QStringLiteral("SSB"));
    EXPECT_EQ(recorder->Modes, std::vector<TRigMode>{rmLSB});
}

TEST_F(EntryLineTest, ARigModeTheContestHasNotKeepsTheModeBoxAndWarns)
{
    // KVP logs SSB and CW only.
    Form->SetLog(CreateContestLog(ckKVP, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get()));
    Form->SetModeList(Form->Log->ModeList);
    Form->Mode->setCurrentIndex(Form->Mode->findText(QStringLiteral("CW")));
    TVFO *vfo = Form->Station->ActiveVFO();
    vfo->Mode = rmNone;
    vfo->UpdateMode(rmFM);
    EXPECT_EQ(Form->Mode->currentText(), QStringLiteral("CW"));
    EXPECT_EQ(Form->Mode->currentIndex(), Form->Mode->findText(QStringLiteral("CW")));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("FM is not a mode of this contest"));
    EXPECT_EQ(Form->StatusColor(), QColor(Qt::red));

    // A mode of the contest is still followed.
    vfo->UpdateMode(rmUSB);
    EXPECT_EQ(Form->Mode->currentText(), QStringLiteral("SSB"));
}
