// The entry window's log grid and timed duties: the grid as the contest object sees it, the
// grid keys and browse mode, the column layout of the contest type with the entry controls
// under their columns, band and mode changes with the next-band and next-mode commands, the
// 500 ms clock tick and the table backups.
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "core/partial_search.h"
#include "entry/field_editors.h"
#include "frame/handler_guard.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "frame/vesta_db_grid.h"
#include "platform/database.h"
#include "platform/tone.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <utility>

QString T_LogForm::TGridHost::CurrentBand() const
{
    return FForm.Band->currentText();
}

QString T_LogForm::TGridHost::CurrentMode() const
{
    return FForm.Mode->currentText();
}

int T_LogForm::TGridHost::DupeSentQSONumber() const
{
    const TPartialSearchEngine *engine = FForm.Engine();
    return engine && engine->IsDupe() ? engine->DupeSentQSONumber() : 0;
}

void T_LogForm::BuildGrid(TIniFile *MainIni)
{
    FGridHost = std::make_unique<TGridHost>(*this);
    Grid = new TLogGrid(FGridHost.get(), Group());
    Grid->setObjectName(QStringLiteral("LogGridPanel"));
    Grid->SetIni(MainIni);
    // Add note, Edit QSO and Delete last QSO are keys of the entry line: no box takes the keys
    // typed on.
    Grid->TellLineFailure = [this](const QString &Text) {
        ToneOut().Play(WarningBeep());
        HoldNotice(Text);
    };

    // The grid's popup starts with the two announcements, of the contact in the row selected.
    auto *announce = new QAction(QStringLiteral("Announce DX spot"), Grid->PopupLog);
    auto *sked = new QAction(QStringLiteral("Send sked info"), Grid->PopupLog);
    connect(announce, &QAction::triggered, this, [this] { Guarded([this] { AnnounceDXSpotClick(true); }); });
    connect(sked, &QAction::triggered, this, [this] { Guarded([this] { SendSkedInfoClick(true); }); });
    Grid->PopupLog->insertActions(Grid->MenuItemEditQSO2, {announce, sked});
    // Whatever an item did (a dialog closed with OK or Escape, a claim), the keys go back to the
    // entry line, never into the grid's keyboard search. Runs after the item's own handler.
    connect(Grid->PopupLog, &QMenu::triggered, this, [this] { Guarded([this] { ReturnKeysToEntryLine(); }); });
    // Closed without an item (Escape, a click beside it): the keys go back all the same, once
    // the popup has gone. An item's dialog still open keeps them; its close gives them back.
    connect(Grid->PopupLog, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget())
                Guarded([this] { ReturnKeysToEntryLine(); });
        });
    });

    // The controls follow their columns when these are resized, moved, shown or scrolled.
    const auto align = [this] { Guarded([this] { AlignEntryControls(); }); };
    QHeaderView *header = Grid->LogGrid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, align);
    connect(header, &QHeaderView::sectionMoved, this, align);
    connect(Grid->LogGrid->verticalHeader(), &QHeaderView::geometriesChanged, this, align);
    connect(Grid->LogGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, align);
}

void T_LogForm::BuildServices()
{
    ScoreInfo.ShowScore = [this](const QString &Text) { LabelODX->setText(Text); };
    ScoreInfo.SetMultiplierTable = [this](const QString &Path) { CallPeer(Peers.MultiplierSetTableName, Path); };

    EntryClock = new TEntryClock(this, {}, {}, this);
    Backup = new TTableBackup(this);
    Backup->ContestTable = [this]() -> TDatabase * { return Log ? Log->Database() : nullptr; };
    Backup->BackupDirectory = [this] { return Opt().BackupDirectory->text(); };
    ApplyOptions();
    EntryClock->Start();

    connect(Band, &QComboBox::currentTextChanged, this, [this] { LineCommand([this] { BandChange(); }); });
    // A band picked from the Band box itself sends the operator back to Call: the box takes no
    // typing, and a call typed into it would be lost.
    connect(Band, &QComboBox::activated, this, [this] { LineCommand([this] { FocusEntryControl(Call); }); });
    connect(Mode, &QComboBox::currentTextChanged, this, [this] { LineCommand([this] { ModeChange(); }); });
}

void T_LogForm::ReturnKeysToEntryLine()
{
    if (EntryControls().contains(QApplication::focusWidget()))
        return;  // the item put the keys into the entry line itself (Edit QSO)
    FocusField(FocusedControl);
}

void T_LogForm::ReturnKeysAfterWindow()
{
    if (ContactBegun() || EntryLineHoldsTyping())
        FocusField(FocusedControl);
    else
        FocusCall();
}

void T_LogForm::FocusField(QWidget *Field)
{
    if (Field && Field != Call && EntryControls().contains(Field)) {
        FocusEntryControl(Field);
        // A field the contest type no longer shows cannot take them.
        if (Field->window()->focusWidget() == Field)
            return;
    }
    FocusCall();
}

void T_LogForm::ApplyOptions()
{
    const int seconds = qRound(Opt().EditBackupInterval->value());
    Backup->ApplyOptions(Opt().CheckEnableBackup->isChecked() && seconds != 0, seconds);
}

// ---------------------------------------------------------------- the contest object's view

void T_LogForm::ReopenLogGridAtEnd()
{
    Grid->ReopenAtEnd();
}

TGridFilter T_LogForm::LogGridFilter() const
{
    return Grid->Filter();
}

void T_LogForm::SetLogGridFilter(const TGridFilter &Filter)
{
    Grid->SetFilter(Filter);
}

void T_LogForm::FilterLogGridToContact(const QString &BandText, int Number)
{
    Grid->FilterToContact(BandText, Number);
}

// ---------------------------------------------------------------- browse mode, band, layout

void T_LogForm::SetBrowseMode(bool On)
{
    Grid->SetBrowseMode(On);
    AlignEntryControls();
}

bool T_LogForm::GridKey(QKeyEvent *Event)
{
    const int key = Event->key();
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const int page = Grid->VisibleRowCount() - 1;
    if (key == Qt::Key_PageUp) {
        Grid->MoveBy(-page);
        SetBrowseMode(true);
    } else if (key == Qt::Key_PageDown) {
        Grid->MoveBy(page);
        SetBrowseMode(!Grid->IsAtEnd());
    } else if (key == Qt::Key_End && modifiers == Qt::ControlModifier) {
        Grid->Last();
        SetBrowseMode(false);
    } else if (key == Qt::Key_Home && modifiers == Qt::ControlModifier) {
        Grid->First();
        SetBrowseMode(true);
    } else {
        return false;
    }
    return true;
}

void T_LogForm::TableStep(QStringList &Waits, const QString &What, const std::function<void()> &Work)
{
    try {
        Work();
    } catch (const EDatabaseError &error) {
        if (!error.IsBusy())
            throw;
        Waits << What;
    }
}

void T_LogForm::TellTableWaits(const QStringList &Parts)
{
    if (Parts.isEmpty())
        return;
    const QString parts = Parts.size() == 1 ? Parts.first()
                                            : Parts.mid(0, Parts.size() - 1).join(QStringLiteral(", "))
                                                  + QStringLiteral(" and ") + Parts.last();
    HoldNotice(QStringLiteral("The contest table is busy (another station is writing): %1 %2 once it is free")
                   .arg(parts, Parts.size() == 1 ? QStringLiteral("follows") : QStringLiteral("follow")));
}

void T_LogForm::BandChange()
{
    // Refilling the band list passes through an empty text.
    if (Band->currentText().isEmpty())
        return;
    // Another station holding the table for long (a large import committed, a restore) waits
    // the moment Enter waits, then the band changes without it: the grid and the score follow
    // on the clock's refresh, the number from the contacts waiting for the band and the band's
    // last number the table gave.
    TBusyDeadline wait(Log ? Log->Database() : nullptr, QDeadlineTimer(EnterLockWaitMs));
    QStringList waits;
    if (!Grid->FollowBand(Band->currentText()))
        waits << QStringLiteral("the log grid");
    CallPeer(Peers.PacketSpotsFollowBand, Band->currentText());
    if (!ScoreInfo.RefreshScoreInfo(Log.get()) && Log)
        waits << QStringLiteral("the score");
    // The band's own next number at once, not at the clock's next tick: a contact stored right
    // after the change must not take the previous band's number.
    if (Log && Log->Database() && Log->EntryState == 0) {
        Quietly([this] { FollowBandNumber(); });
        if (Sent_QSO_number->text().isEmpty())
            waits << QStringLiteral("the number");
    }
    // The station-network nickname follows the band when the options say so.
    if (Options)
        Options->AutoAssignNickname();
    // A call already typed is looked up again on the new band (duplicates are per band).
    if (!Call->text().isEmpty())
        TableStep(waits, QStringLiteral("the call check"), [this] { CallChange(); });
    BandQSY(Band->currentText());
    TellTableWaits(waits);
}

namespace {

// The report forms of the mode change: a phone report keeps two digits (and a letter a, r or s
// in the third place), a CW report has the tone digit (59 becomes 599, 579 stays).
QString PhoneReport(const QString &Report)
{
    if (Report.size() == 3 && QStringLiteral("sra").contains(Report[2]))
        return Report;
    return Report.left(2);
}

QString CWReport(const QString &Report)
{
    return (Report.left(3) + QLatin1Char('9')).left(3);
}

}

void T_LogForm::ModeChange()
{
    const QString mode = Mode->currentText();
    // As the band change: the mode changes without a table another station holds.
    TBusyDeadline wait(Log ? Log->Database() : nullptr, QDeadlineTimer(EnterLockWaitMs));
    QStringList waits;
    if (Log && Log->ContestKind == ckZRSMaraton)
        TableStep(waits, QStringLiteral("the ten-minute check"), [&] { CheckTenMinuteRule(mode, true); });
    if (Log && Log->ContestKind == ckKVP)
        TableStep(waits, QStringLiteral("the call check"), [this] { CallChange(); });  // duplicates count per mode

    const bool phone = mode == QLatin1String("SSB") || mode == QLatin1String("FM") || mode == QLatin1String("AM");
    const bool sc = mode == QLatin1String("S/C");
    const bool cs = mode == QLatin1String("C/S");
    const bool cw = mode == QLatin1String("CW");
    if (phone || sc || cs || cw) {
        const bool sentCW = cw || sc;
        const bool receivedCW = cw || cs;
        Received_RST->SetText(receivedCW ? CWReport(Received_RST->text()) : PhoneReport(Received_RST->text()));
        Sent_RST->SetText(sentCW ? CWReport(Sent_RST->text()) : PhoneReport(Sent_RST->text()));
        Sent_RST->Length = sentCW ? 3 : 2;
        Received_RST->Length = receivedCW ? 3 : 2;
        Received_RST->setCursorPosition(int(Received_RST->text().size()));
        if (phone || cw)
            Sent_RST->setCursorPosition(int(Sent_RST->text().size()));
    }
    // ZRS Maraton: the FM channel is typed only in FM. Every other type keeps the tab stop (the
    // KVP exchange must stay reachable after a ZRS Maraton contest was open).
    const bool exchangeTabStop = !Log || Log->ContestKind != ckZRSMaraton || mode == QLatin1String("FM");
    Received_Exchange->setFocusPolicy(exchangeTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    TableStep(waits, QStringLiteral("the log grid"), [this] { ApplyColumnLayout(); });
    SetRigMode(mode);
    ShowKeyerPanel(mode);
    SetKeyingForMode();
    TellTableWaits(waits);
}

void T_LogForm::MenuItemChangeModeClick()
{
    if (Mode->count() == 0)
        return;
    const bool exchangeFocused = Received_Exchange->hasFocus();
    const int next = (Mode->currentIndex() + 1) % Mode->count();
    if (next == Mode->currentIndex())
        ModeChange();
    else
        Mode->setCurrentIndex(next);  // its change runs ModeChange
    if (exchangeFocused && Received_WWL->isVisible())
        FocusEntryControl(Received_WWL);
}

void T_LogForm::MenuItemChangeBandClick()
{
    if (Band->count() == 0)
        return;
    const int next = Band->currentIndex() < 0 ? 0 : (Band->currentIndex() + 1) % Band->count();
    if (next == Band->currentIndex())
        BandChange();
    else
        Band->setCurrentIndex(next);  // its change runs BandChange
}

void T_LogForm::ApplyColumnLayout()
{
    if (!Log)
        return;
    // Each entry control takes the next tab order in the columns' order as they stand before
    // the layout moves them.
    const QHeaderView *header = Grid->LogGrid->horizontalHeader();
    const QList<QWidget *> controls = EntryControls();
    QList<QWidget *> order;
    for (int position = 0; position < header->count(); ++position) {
        const QString field = TLogGridModel::FieldName(header->logicalIndex(position));
        for (QWidget *control : controls)
            if (control->objectName() == field)
                order << control;
    }
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    FTabOrder = order;
    Grid->ApplyColumnLayout(Log->ColumnList);
    // An entry control is shown with its column.
    for (QWidget *control : PanelVnosPodatkov->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (TLogGridModel::ColumnOf(control->objectName()) >= 0)
            control->setVisible(Grid->IsColumnVisible(control->objectName()));
    AlignEntryControls();
}

void T_LogForm::AlignEntryControls()
{
    if (!Grid || !PanelVnosPodatkov)
        return;
    QStringList fields;
    const QList<QWidget *> controls = PanelVnosPodatkov->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *control : controls)
        if (TLogGridModel::ColumnOf(control->objectName()) >= 0)
            fields << control->objectName();
    for (const TLogGrid::TControlPlace &place : Grid->EntryControlPlaces(fields)) {
        auto *control = PanelVnosPodatkov->findChild<QWidget *>(place.FieldName, Qt::FindDirectChildrenOnly);
        const QPoint at = PanelVnosPodatkov->mapFrom(Group(), Grid->LogGrid->mapTo(Group(), QPoint(place.Left, 0)));
        control->setGeometry(at.x(), control->y(), place.Width, control->height());
    }
}

// ---------------------------------------------------------------- clock tick

TClockOptions T_LogForm::ClockOptions() const
{
    const T_Options &options = Opt();
    TClockOptions clock;
    clock.RefreshInterval = options.EditRefreshInterval->value();
    clock.Autopublish = options.CheckAutoPublish->isChecked();
    clock.PublishInterval = options.EditPublishInterval->value();
    if (Log) {
        clock.ContestStart = Log->DateStart;
        clock.ContestEnd = Log->DateEnd;
    }
    clock.EnableFTPBackup = options.CheckFTPBackup->isChecked();
    clock.FTPBackupUploadInterval = qRound(options.EditFTPBackupUploadInterval->value());
    return clock;
}

bool T_LogForm::PlainEntry() const
{
    return Log && Log->Database() && Log->Database()->Handle() && EntryMode == 0 && Log->EntryState == 0;
}

void T_LogForm::ShowDateTime(const QString &DateText, const QString &TimeText)
{
    // Only a change is written: the caret of a field being looked at stays.
    if (Date->text() != DateText)
        Date->setText(DateText);
    if (Time->text() != TimeText)
        Time->SetText(TimeText);
}

void T_LogForm::RefreshTables()
{
    // The clock's reads wait for another station's lock only a moment; the next tick tries again.
    TBusyTimeout wait(Log ? Log->Database() : nullptr, TDatabase::TypingBusyTimeoutMs);
    Grid->RefreshRows();
    RefreshScoreInfo();
}

void T_LogForm::UpdateNextNumber()
{
    FollowNextNumber(false);
}

bool T_LogForm::ContactBegun() const
{
    // The default call is compared as the other checks of the line compare it: the field shows
    // it in capitals, the options may hold it in any case.
    const QString call = Call->text().trimmed();
    return NumberSent
           || (!call.isEmpty() && (!Log || call.compare(Log->DefaultCall.trimmed(), Qt::CaseInsensitive) != 0));
}

void T_LogForm::FollowNextNumber(bool Always)
{
    TBusyTimeout wait(Log ? Log->Database() : nullptr, TDatabase::TypingBusyTimeoutMs);
    // The search's snapshot follows the table, so that it can answer while another station
    // holds the lock.
    if (TPartialSearchEngine *engine = Engine())
        engine->FollowLog();
    // A begun contact keeps the number it was shown with: it may have been given on the air.
    // Should another station store that number meanwhile, the store tells so; the next
    // contact takes the next free number.
    if (Always)
        NumberSent = false;
    // An empty field was never shown: it takes a number whatever the line holds.
    if (Always || !ContactBegun() || Sent_QSO_number->text().isEmpty()) {
        QString next;
        try {
            next = QString::number(Log->NextQSONumber());
        } catch (...) {
            // A renumbered line never keeps another band's number: empty, the clock's next
            // tick fills it in once the table answers.
            if (Always && !Sent_QSO_number->text().isEmpty())
                Sent_QSO_number->SetText(QString());
            throw;
        }
        if (Sent_QSO_number->text() != next)
            Sent_QSO_number->SetText(next);
    }
    // The table answers again: a duplicate state the status line gives from the search's
    // snapshot is looked up in the table once more.
    if (PanelStatus->text().endsWith(SnapshotNote))
        CallChange();
}

void T_LogForm::FollowBandNumber()
{
    // A begun contact's number may have been given on the air: it is kept for its band while
    // the line visits another, and shown again when the line comes back.
    const QString band = Band->currentText();
    const bool sent = std::any_of(FBegunNumbers.cbegin(), FBegunNumbers.cend(),
                                  [](const TBegunNumber &Kept) { return Kept.Sent; });
    const bool begun = ContactBegun() || sent;
    if (!begun)
        FBegunNumbers.clear();
    else if (!FNumberBand.isEmpty() && FNumberBand != band && !Sent_QSO_number->text().isEmpty())
        FBegunNumbers.insert(FNumberBand, {Sent_QSO_number->text(), NumberSent});
    FNumberBand = band;
    // A table that cannot tell the number leaves the field empty; a kept number is shown all
    // the same.
    Quietly([this] { FollowNextNumber(true); });
    const auto kept = FBegunNumbers.constFind(band);
    if (begun && kept != FBegunNumbers.cend()) {
        Sent_QSO_number->SetText(kept->Number);
        NumberSent = kept->Sent;
    }
}

void T_LogForm::KeepEntryLine()
{
    // Edit QSO in the middle of a contact: the contact may be on the air, so it is kept as a
    // begun contact keeps its number, and the operator goes on with it once the edit ends.
    FKeptLine = CurrentLine();
}

std::optional<T_LogForm::TKeptLine> T_LogForm::CurrentLine() const
{
    if (!Log || Log->EntryState != 0 || !(ContactBegun() || EntryLineHoldsTyping()))
        return std::nullopt;
    return TKeptLine{Band->currentText(),
                     Mode->currentText(),
                     Date->text(),
                     Time->text(),
                     Call->text(),
                     Sent_RST->text(),
                     Received_RST->text(),
                     Sent_QSO_number->text(),
                     Received_QSO_number->text(),
                     Received_WWL->text(),
                     Received_Exchange->text(),
                     Remarks->text(),
                     NumberSent,
                     FBegunNumbers,
                     FNumberBand};
}

bool T_LogForm::RestoreKeptLine()
{
    if (!FKeptLine || !Log || Log->EntryState != 0)
        return false;
    const TKeptLine line = std::move(*FKeptLine);
    FKeptLine.reset();
    // Band and mode first: their changes renumber the line and set the reports' form.
    if (Band->currentText() != line.Band && Band->findText(line.Band) >= 0)
        Band->setCurrentIndex(Band->findText(line.Band));
    if (Mode->currentText() != line.Mode && Mode->findText(line.Mode) >= 0)
        Mode->setCurrentIndex(Mode->findText(line.Mode));
    Date->setText(line.Date);
    Time->SetText(line.Time);
    Sent_RST->SetText(line.Sent_RST);
    Received_RST->SetText(line.Received_RST);
    Received_QSO_number->SetText(line.Received_QSO_number);
    Received_WWL->SetText(line.Received_WWL);
    Received_Exchange->SetText(line.Received_Exchange);
    Remarks->SetText(line.Remarks);
    // The number is its band's: on a band the contest no longer holds, the line keeps the
    // number of the band it is on now.
    if (Band->currentText() == line.NumberBand) {
        Sent_QSO_number->SetText(line.Sent_QSO_number);
        NumberSent = line.NumberSent;
        FBegunNumbers = line.BegunNumbers;
        FNumberBand = line.NumberBand;
    }
    Call->SetText(line.Call);
    return true;
}

void T_LogForm::HoldEntryLine()
{
    FHeldLine = Log && Log->EntryState != 0 ? FKeptLine : CurrentLine();
    FHeldField = FocusedControl;
}

void T_LogForm::GiveBackHeldLine()
{
    FKeptLine = std::exchange(FHeldLine, std::nullopt);
    if (RestoreKeptLine())
        FocusField(FHeldField);
    else
        FocusCall();
}

QString T_LogForm::NextNumberText() const
{
    return Sent_QSO_number->text();
}

void T_LogForm::ShowClock(const QString &Number, const QString &TimeText)
{
    CallPeer(Peers.ClockSetTexts, Number, TimeText);
}
