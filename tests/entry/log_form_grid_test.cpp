// The log grid and the timed duties inside the real entry window: what the window adds to the
// grid component (the keys of the entry line, the band and mode changes, the column layout under
// which the entry controls stand, the popup commands, the clock tick and the score line).
#include "entry_fixture.h"
#include "core/custom_log.h"
#include "entry/log_grid.h"
#include "frame/vesta_db_grid.h"
#include "net/add_spot_form.h"
#include "net/dx_cluster_form.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include <QAction>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMenu>
#include <QSpinBox>
#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace {

using M = TLogGridModel;

class LogFormGridTest : public EntryLineTest {
protected:
    // A stored row written directly, as another station sharing the table would.
    void Insert(TDatabase &db, const QString &band, int number, const QString &call, const QString &time)
    {
        TQuery query(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall, Mode,"
                                        " Sent_RST, Received_RST, Received_WWL, QSO_points, QSO_distance, QSO_azimuth,"
                                        " Operator) VALUES ('2024-05-04', :Time, :Band, '144.300,00', :N, :Call, :Call,"
                                        " 'SSB', '59', '59', 'JN86AA', 100, 100, 45, 'S51OP')")
                             .arg(ContestTableName));
        query.BindText(QStringLiteral("Time"), time);
        query.BindText(QStringLiteral("Band"), band);
        query.BindInt(QStringLiteral("N"), number);
        query.BindText(QStringLiteral("Call"), call);
        query.Exec();
    }

    QStringList GridCalls() const
    {
        QStringList calls;
        for (int row = 0; row < Form->Grid->Model->rowCount(); ++row)
            calls << Form->Grid->Model->Text(row, M::cCall);
        return calls;
    }

    // Left edge in the dock group's coordinates.
    int LeftOf(QWidget *widget, int x = 0) const { return widget->mapTo(Form->Group(), QPoint(x, 0)).x(); }
    int ColumnLeft(int column) const
    {
        const TVestaDBGrid *grid = Form->Grid->LogGrid;
        const int origin = grid->frameWidth() + grid->verticalHeader()->width();
        return LeftOf(Form->Grid->LogGrid, origin + grid->horizontalHeader()->sectionViewportPosition(column));
    }
};

}

TEST_F(LogFormGridTest, ASavedContactAppearsAtTheGridsEndAndTheScoreLineFollows)
{
    EXPECT_EQ(Form->LabelODX, Form->Grid->LabelODX);
    EXPECT_EQ(Form->LabelODX->text(), QStringLiteral("0 QSO's"));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("S51XYZ"), QStringLiteral("S52AA")}));
    EXPECT_EQ(Form->Grid->CurrentRow(), 1);
    EXPECT_TRUE(Form->Grid->IsAtEnd());
    EXPECT_TRUE(Form->LabelODX->text().startsWith(QStringLiteral("QSO's: 2 "))) << Form->LabelODX->text().toStdString();

    // Unclaiming from the grid fires the contest object's change: the score line follows.
    Form->Grid->MoveBy(-1);
    Form->Grid->ClaimUnclaimQSO();
    EXPECT_EQ(Cell(1, QStringLiteral("QSO_points")), QStringLiteral("0"));
    EXPECT_TRUE(Form->LabelODX->text().startsWith(QStringLiteral("QSO's: 1 "))) << Form->LabelODX->text().toStdString();
    EXPECT_EQ(Form->LabelODX->text(), Form->Log->ScoreLine());
}

TEST_F(LogFormGridTest, PageKeysAndCtrlHomeEndBrowseTheGrid)
{
    for (int number = 1; number <= 40; ++number)
        Insert(*Db, QStringLiteral("144 MHz"), number, QStringLiteral("S5%1A").arg(number),
               QTime(10, 0).addSecs(60 * number).toString(QStringLiteral("HH:mm")));
    Window->resize(900, 400);
    QCoreApplication::processEvents();
    Form->Grid->ReopenAtEnd();
    const int last = 39;
    const int page = Form->Grid->VisibleRowCount() - 1;
    ASSERT_GT(page, 1);
    ASSERT_LT(2 * page, last);

    const struct {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Row;
        int Mode;
    } steps[] = {
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, last - page, 1},
        {"Page Up again", Qt::Key_PageUp, Qt::NoModifier, last - 2 * page, 1},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, last - page, 1},
        {"Page Down to the end", Qt::Key_PageDown, Qt::NoModifier, last, 0},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, 1},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, last, 0},
    };
    Form->Call->setFocus();
    for (const auto &step : steps) {
        QTest::keyClick(Form->Call, step.Key, step.Modifiers);
        EXPECT_EQ(Form->Grid->CurrentRow(), step.Row) << step.Name;
        EXPECT_EQ(Form->EntryMode, step.Mode) << step.Name;
        // The grid's own browse mode: Freq shows only while browsing.
        EXPECT_EQ(Form->Grid->IsColumnVisible(QStringLiteral("Freq")), step.Mode == 1) << step.Name;
    }
    EXPECT_EQ(Form->Call->text(), QString());

    // An ordinary key in Call ends browsing and is typed; post-contest entry stays through it.
    QTest::keyClick(Form->Call, Qt::Key_PageUp);
    ASSERT_EQ(Form->EntryMode, 1);
    QTest::keyClick(Form->Call, Qt::Key_A);
    EXPECT_EQ(Form->EntryMode, 0);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("A"));
    EXPECT_EQ(Form->Grid->CurrentRow(), last);
    Form->EntryMode = 3;
    QTest::keyClick(Form->Call, Qt::Key_PageUp);
    EXPECT_EQ(Form->EntryMode, 3);
    EXPECT_EQ(Form->Grid->CurrentRow(), last - page);
}

TEST_F(LogFormGridTest, NoteDeleteLastAndTheGridPopupThroughTheWindow)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    Form->Grid->InputQuery = [](const QString &, const QString &, QString &value) {
        value = QStringLiteral("QSB");
        return true;
    };
    TypeInto(Form->Call, QStringLiteral("S5"));
    QTest::keyClick(Form->Call, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Cell(2, QStringLiteral("Remarks")), QStringLiteral("QSB"));
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S5"));  // the half-typed contact stays
    EXPECT_EQ(Form->Grid->Model->Text(1, M::cRemarks), QStringLiteral("QSB"));

    TScopedMessageCapture messages;
    messages.QueueAnswer(mrOk);
    QTest::keyClick(Form->Call, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("You are about to delete last QSO from log: 2 S52AA 14:05")});
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("S51XYZ")});
    EXPECT_TRUE(Form->LabelODX->text().startsWith(QStringLiteral("QSO's: 1 "))) << Form->LabelODX->text().toStdString();

    // The grid's popup opens with the two announcements of the entry line.
    const QList<QAction *> items = Form->Grid->PopupLog->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Announce DX spot"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Send sked info"));
    EXPECT_EQ(items[2], Form->Grid->MenuItemEditQSO2);
    EXPECT_EQ(items[3], Form->Grid->ClaimUnclaimQSO1);
}

TEST_F(LogFormGridTest, DeleteLastQSOOnASharedBandDeletesTheContactItNames)
{
    // A second station writes the same contest table through its own connection.
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
    const auto refresh = [this] {
        Form->RefreshTables();
        Form->UpdateNextNumber();
    };
    Insert(*other, QStringLiteral("144 MHz"), 1, QStringLiteral("9A2OLD"), QStringLiteral("13:58"));
    refresh();
    EnterContact(QStringLiteral("S51OWN"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(Cell(2, QStringLiteral("Call")), QStringLiteral("S51OWN"));
    // This station's contact on another band is not what the 144 MHz grid deletes.
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("432 MHz")));
    EnterContact(QStringLiteral("S51UHF"), QStringLiteral("4"), QStringLiteral("JN65AB"));
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("144 MHz")));
    // The other station's next contact is shown at the grid's end; its last one is stored
    // after the refresh and never shown here.
    Insert(*other, QStringLiteral("144 MHz"), 3, QStringLiteral("S52SEEN"), QStringLiteral("14:06"));
    refresh();
    Insert(*other, QStringLiteral("144 MHz"), 4, QStringLiteral("S52LAST"), QStringLiteral("14:07"));
    ASSERT_EQ(GridCalls(), (QStringList{QStringLiteral("9A2OLD"), QStringLiteral("S51OWN"), QStringLiteral("S52SEEN")}));

    TScopedMessageCapture messages;
    const auto callsStored = [&] {
        QStringList calls;
        TQuery query(*Db, QStringLiteral("SELECT Call FROM %1 ORDER BY Time, Call").arg(ContestTableName));
        while (query.Next())
            calls << query.Text(0);
        return calls.join(QLatin1Char(' '));
    };
    const struct {
        const char *Name;
        TModalResult Answer;
        const char *StoreBefore;  // the other station stores it just before Ctrl+Del
        const char *Question;
        const char *Left;
    } steps[] = {
        {"Cancel", mrCancel, nullptr, "2 S51OWN 14:05", "9A2OLD S51OWN S51UHF S52SEEN S52LAST"},
        {"this station's own latest contact", mrOk, nullptr, "2 S51OWN 14:05", "9A2OLD S51UHF S52SEEN S52LAST"},
        // None of its own left on the band: the grid's last row as shown, not the one stored
        // just now by the other station.
        {"the last row shown", mrOk, "S53NEW", "4 S52LAST 14:07", "9A2OLD S51UHF S52SEEN S53NEW"},
    };
    for (const auto &step : steps) {
        if (step.StoreBefore)
            Insert(*other, QStringLiteral("144 MHz"), 5, QLatin1String(step.StoreBefore), QStringLiteral("14:08"));
        messages.Clear();
        messages.QueueAnswer(step.Answer);
        QTest::keyClick(Form->Call, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(messages.Texts(),
                  QStringList{QStringLiteral("You are about to delete last QSO from log: ") + QLatin1String(step.Question)})
            << step.Name;
        EXPECT_EQ(callsStored(), QLatin1String(step.Left)) << step.Name;
    }
}

TEST_F(LogFormGridTest, TheGridPopupsAnnouncementsAreFilledFromTheSelectedRow)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    // The real dialogs; the modal loop is replaced by a look at what they are filled with.
    DXCluster = new T_DXCluster;
    AddSpot = new T_AddSpot;
    DXCluster->LAN1Click();
    ASSERT_TRUE(DXCluster->Connected());
    QStringList shown;
    AddSpot->Execute = [&shown] {
        shown << AddSpot->windowTitle() + QLatin1Char('|')
                     + (AddSpot->Frequency->isVisibleTo(AddSpot) ? AddSpot->Frequency->text() : QStringLiteral("-"))
                     + QLatin1Char('|') + AddSpot->Callsign->text() + QLatin1Char('|') + AddSpot->Remarks->text();
        return int(QDialog::Rejected);
    };
    const QString azimuth = Cell(1, QStringLiteral("QSO_azimuth"));
    // A half-typed call in the entry line is not what the grid's items announce.
    TypeInto(Form->Call, QStringLiteral("S53"));
    Form->Grid->First();
    const QList<QAction *> items = Form->Grid->PopupLog->actions();
    items[0]->trigger();
    items[1]->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Announce packet spot|144300.00|S51XYZ|JN65AB<>JN76TA"),
                                  QStringLiteral("Announce sked|-|S51XYZ|JN65AB %1\u00B0 ").arg(azimuth)}));
    // The grid stays on the row the operator picked.
    EXPECT_EQ(Form->Grid->CurrentRow(), 0);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S53"));

    // The entry line's own commands announce the entry line.
    shown.clear();
    Form->AnnounceDXSpotClick(false);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].section(QLatin1Char('|'), 2, 2), QStringLiteral("S53")) << shown[0].toStdString();
    delete AddSpot;
    AddSpot = nullptr;
    delete DXCluster;
    DXCluster = nullptr;
}

TEST_F(LogFormGridTest, ABandChangeTakesTheGridsFilterAlongUnlessItShowsAll)
{
    Insert(*Db, QStringLiteral("144 MHz"), 1, QStringLiteral("A144"), QStringLiteral("14:00"));
    Insert(*Db, QStringLiteral("432 MHz"), 1, QStringLiteral("A432"), QStringLiteral("14:01"));
    const struct {
        const char *Filter;
        QStringList On144;
        QStringList On432;
    } cases[] = {
        {"Follow me", {QStringLiteral("A144")}, {QStringLiteral("A432")}},
        {"144 MHz", {QStringLiteral("A144")}, {QStringLiteral("A432")}},
        {"All", {QStringLiteral("A144"), QStringLiteral("A432")}, {QStringLiteral("A144"), QStringLiteral("A432")}},
    };
    QComboBox *filter = Form->Grid->BandFilter;
    for (const auto &c : cases) {
        Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("144 MHz")));
        const int item = filter->findText(QLatin1String(c.Filter));
        filter->setCurrentIndex(item);
        emit filter->activated(item);
        EXPECT_EQ(GridCalls(), c.On144) << c.Filter;
        Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("432 MHz")));
        EXPECT_EQ(GridCalls(), c.On432) << c.Filter;
        // The score line is the new band's.
        EXPECT_EQ(Form->LabelODX->text(), Form->Log->ScoreLine()) << c.Filter;
        EXPECT_TRUE(Form->LabelODX->text().startsWith(QStringLiteral("QSO's: 1 "))) << c.Filter;
    }
}

TEST_F(LogFormGridTest, ColumnLayoutShowsAndPlacesTheEntryControls)
{
    const struct {
        TContestKind Kind;
        QStringList Shown;
        QStringList Hidden;
    } cases[] = {
        {ckReg1Test,
         {QStringLiteral("Sent_QSO_number"), QStringLiteral("Received_WWL"), QStringLiteral("QSO_azimuth")},
         {QStringLiteral("Received_Exchange"), QStringLiteral("Remarks")}},
        {ckKVP,
         {QStringLiteral("Received_Exchange")},
         {QStringLiteral("Received_WWL"), QStringLiteral("QSO_distance"), QStringLiteral("Received_QSO_number")}},
        {ckEveryDay,
         {QStringLiteral("Remarks"), QStringLiteral("Received_WWL")},
         {QStringLiteral("Sent_QSO_number"), QStringLiteral("Received_Exchange")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Form->SetLog(CreateContestLog(c.Kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get()));
        for (const QString &name : c.Shown)
            EXPECT_FALSE(Form->PanelVnosPodatkov->findChild<QWidget *>(name)->isHidden()) << name.toStdString();
        for (const QString &name : c.Hidden)
            EXPECT_TRUE(Form->PanelVnosPodatkov->findChild<QWidget *>(name)->isHidden()) << name.toStdString();
        // Controls stand under their columns: the first from the grid's left edge.
        EXPECT_EQ(LeftOf(Form->Date), LeftOf(Form->Grid->LogGrid, 1));
        EXPECT_EQ(LeftOf(Form->Call), ColumnLeft(M::cCall));
        EXPECT_EQ(LeftOf(Form->Mode), ColumnLeft(M::cMode));
    }

    // A column widened by the operator moves the controls right of it; not while browsing.
    QHeaderView *header = Form->Grid->LogGrid->horizontalHeader();
    const int modeLeft = LeftOf(Form->Mode);
    header->resizeSection(M::cCall, header->sectionSize(M::cCall) + 40);
    EXPECT_EQ(LeftOf(Form->Mode), modeLeft + 40);
    EXPECT_EQ(Form->Call->width(), header->sectionSize(M::cCall) - 1);
    Form->EntryMode = 1;
    header->resizeSection(M::cCall, header->sectionSize(M::cCall) + 40);
    EXPECT_EQ(LeftOf(Form->Mode), modeLeft + 40);
}

TEST_F(LogFormGridTest, TheDateAndBandColumnsShowTheirTextsWholeAndAStoredWidthStillApplies)
{
    Insert(*Db, QStringLiteral("144 MHz"), 1, QStringLiteral("S51XYZ"), QStringLiteral("14:00"));
    Form->SetLog(CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get()));
    // The grid follows the band shown; the combo's size takes in every band of the list.
    Form->SetBandList({QStringLiteral("144 MHz"), QStringLiteral("248 GHz")});
    Form->Band->setCurrentIndex(0);
    Form->Date->setText(QStringLiteral("04.05.2024"));
    Form->ReopenLogGridAtEnd();
    Form->AlignEntryControls();
    TVestaDBGrid *grid = Form->Grid->LogGrid;
    ASSERT_EQ(Form->Grid->Model->rowCount(), 1);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.font = grid->font();
    for (int column : {int(M::cDate), int(M::cBand)}) {
        const QModelIndex cell = Form->Grid->Model->index(0, column);
        EXPECT_GE(grid->horizontalHeader()->sectionSize(column), grid->itemDelegate()->sizeHint(option, cell).width())
            << Form->Grid->Model->Text(0, column).toStdString();
    }
    EXPECT_GE(Form->Band->width(), Form->Band->sizeHint().width());
    // The edit's frame and margins take 8 pixels.
    EXPECT_GE(Form->Date->width() - 8, Form->Date->fontMetrics().horizontalAdvance(Form->Date->text()));

    // A width the operator chose is kept by the next window.
    TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
    ini.WriteInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[%1].Width").arg(M::cDate), 40);
    T_LogForm other(nullptr, &ini);
    EXPECT_EQ(other.Grid->LogGrid->horizontalHeader()->sectionSize(M::cDate), 40);
}

TEST_F(LogFormGridTest, TheClockTickKeepsTheLineCurrentAndSeesOtherStations)
{
    Options->EditRefreshInterval->setValue(2);
    QStringList clock;
    Form->Peers.ClockSetTexts = [&](const QString &number, const QString &time) { clock = {number, time}; };
    Form->Date->setText(QStringLiteral("01.01.2000"));
    Form->Time->SetText(QStringLiteral("00:00"));
    Form->Sent_QSO_number->SetText(QStringLiteral("99"));
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(Form->Date->text(), QStringLiteral("04.05.2024"));
    EXPECT_EQ(Form->Time->text(), QStringLiteral("14:06"));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("1"));
    EXPECT_EQ(clock, (QStringList{QStringLiteral("#1"), QStringLiteral("14:06:07")}));

    // Another station stores a contact: the next number follows at once, the grid and the
    // score line at the refresh interval.
    TDatabase other;
    other.Open(Dir.filePath(QStringLiteral("Contest.dat")), false);
    Insert(other, QStringLiteral("144 MHz"), 1, QStringLiteral("OTHER"), QStringLiteral("14:06"));
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));
    EXPECT_TRUE(GridCalls().isEmpty());
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("OTHER")});
    EXPECT_TRUE(Form->LabelODX->text().startsWith(QStringLiteral("QSO's: 1 "))) << Form->LabelODX->text().toStdString();

    // Browsing or editing a stored contact: the line is left alone.
    Form->Time->SetText(QStringLiteral("00:00"));
    Form->EntryMode = 1;
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(Form->Time->text(), QStringLiteral("00:00"));
    Form->EntryMode = 0;
    ASSERT_TRUE(Form->Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("1"));
}

TEST_F(LogFormGridTest, TheClockRunsFromCreationAndTheBackupTimerFollowsTheOptions)
{
    T_LogForm window;
    EXPECT_TRUE(window.EntryClock->ClockTimer->isActive());
    EXPECT_EQ(window.EntryClock->ClockTimer->interval(), 500);
    EXPECT_FALSE(window.Backup->TimerBackupTable->isActive());
    Options->CheckEnableBackup->setChecked(true);
    Options->EditBackupInterval->setValue(90);
    window.ApplyOptions();
    EXPECT_TRUE(window.Backup->TimerBackupTable->isActive());
    EXPECT_EQ(window.Backup->TimerBackupTable->interval(), 90000);
    Options->CheckEnableBackup->setChecked(false);
    window.ApplyOptions();
    EXPECT_FALSE(window.Backup->TimerBackupTable->isActive());
}

// Every day log types remarks in the entry line: leaving browse mode hides the Remarks column
// again, but the field under it must keep its size.
TEST_F(LogFormGridTest, LeavingBrowseModeKeepsTheRemarksFieldOfTheEveryDayLog)
{
    Form->SetLog(CreateContestLog(ckEveryDay, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get()));
    QWidget *remarks = Form->Remarks;
    ASSERT_FALSE(remarks->isHidden());
    const int width = remarks->width();
    ASSERT_GT(width, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Form->SetBrowseMode(true);
        EXPECT_TRUE(Form->Grid->IsColumnVisible(QStringLiteral("Remarks")));
        Form->SetBrowseMode(false);
        EXPECT_FALSE(Form->Grid->IsColumnVisible(QStringLiteral("Remarks")));
        EXPECT_FALSE(remarks->isHidden());
        EXPECT_GT(remarks->width(), 0);
    }
}

TEST_F(LogFormGridTest, TheGridsColumnsAndRowsFollowTheLogFontSize)
{
    EnterContact(QStringLiteral("OK1ABC/P"), QStringLiteral("3"), QStringLiteral("JN76TA"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    TVestaDBGrid *grid = Form->Grid->LogGrid;
    QHeaderView *header = grid->horizontalHeader();
    const int callWidth = header->sectionSize(M::cCall);
    // A duplicate of the first contact paints its row bold and a point larger.
    TypeInto(Form->Call, QStringLiteral("OK1ABC/P"));
    ASSERT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));

    for (const int size : {20, 30}) {
        SCOPED_TRACE(size);
        // Settings > Options, the log's font size.
        Options->EditLogFontSize->setValue(size);
        ASSERT_EQ(grid->font().pointSize(), size);
        QCoreApplication::processEvents();
        QFont highlight = grid->font();
        highlight.setBold(true);
        highlight.setPointSize(size + 1);
        const QFontMetrics metrics(highlight);
        EXPECT_GE(grid->verticalHeader()->defaultSectionSize(), metrics.height());
        EXPECT_GE(grid->rowHeight(0), metrics.height());
        for (const int column : {int(M::cCall), int(M::cReceived_WWL), int(M::cDate), int(M::cSent_QSO_number)}) {
            const QString text = Form->Grid->Model->Text(0, column);
            EXPECT_GT(header->sectionSize(column), metrics.horizontalAdvance(text))
                << M::FieldName(column).toStdString() << " " << text.toStdString();
        }
        // The entry line's call field stands under its column.
        EXPECT_EQ(Form->Call->width(), header->sectionSize(M::cCall) - 1);
    }
    EXPECT_GT(header->sectionSize(M::cCall), callWidth);
}
