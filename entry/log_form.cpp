#include "entry/log_form.h"
#include "platform/window_activation.h"
#include "entry/small_dialogs.h"
#include "platform/caps_lock.h"
#include "core/common.h"
#include "core/contact_checks.h"
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "core/partial_search.h"
#include "core/frequency.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "entry/log_grid.h"
#include "entry/log_grid_model.h"
#include "frame/vesta_db_grid.h"
#include "entry/options_form.h"
#include "platform/tone.h"
#include "frame/vesta_color.h"
#include "rig/station.h"
#include "platform/messages.h"
#include <QKeyEvent>
#include <QFocusEvent>
#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QStringList DefaultModes = {QStringLiteral("SSB"), QStringLiteral("CW"), QStringLiteral("C/S"),
                                  QStringLiteral("S/C"), QStringLiteral("FM")};

template <class TEdit>
TEdit *MakeEdit(QWidget *Parent, const char *Name)
{
    auto *edit = new TEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    return edit;
}

}

T_LogForm::T_LogForm(QWidget *Parent, TIniFile *MainIni) : TVestaGroupForm(Parent)
{
    setObjectName(QStringLiteral("_LogForm"));
    setWindowTitle(QStringLiteral("Please start new contest or open it from &File menu"));
    Group()->IniSection = QStringLiteral("LogForm");
    // Never smaller than a grid of a few rows over the whole entry and status lines, whatever
    // size a placement stored or a drag left.
    Group()->setMinimumSize(MinimumSize);
    StationID = MachineID();
    BuildControls(MainIni);
    BuildPopupMenu();
    AlignEntryControls();
    // Notices nobody asked for wait in the status line while a contest is open.
    SetNoticeShower([form = QPointer<T_LogForm>(this)](const QString &Text, TMsgDlgType DlgType) {
        if (form)
            form->TellNotice(Text, DlgType);
        else
            MessageDlg(Text, DlgType, mbOK);
    });

    AzimuthChangeTimer = new QTimer(this);
    AzimuthChangeTimer->setObjectName(QStringLiteral("AzimuthChangeTimer"));
    AzimuthChangeTimer->setInterval(300);
    AzimuthChangeTimer->setSingleShot(true);
    connect(AzimuthChangeTimer, &QTimer::timeout, this, [this] { Unasked([this] { AzimuthChangeTimerTimer(); }); });

    Peers.NextBand = [this] { MenuItemChangeBandClick(); };
    Peers.NextMode = [this] { MenuItemChangeModeClick(); };
    // The small dialogs, once the program has made them.
    Peers.EditQSO = [this] { EditQSOClick(); };
    Peers.OperatorDialog = [] { return OperatorForm && OperatorForm->exec() == QDialog::Accepted; };
    Peers.DateTimeDialog = [](QString &DateText, QString &TimeText) {
        return SetDateTime && SetDateTime->Execute(DateText, TimeText);
    };

    Station = std::make_unique<TStation>();
    Station->SetActive(true);
    SetupStation();
    BuildServices();
    BuildKeyers();
    BindKeyerOperations();
}

T_LogForm::~T_LogForm()
{
    // Contacts that still wait are stored without announcements: the windows those go to may
    // be gone already.
    for (TWaitingContact &contact : FWaiting)
        contact.Announce = false;
    Quietly([this] { LetGoOfWaitingContacts(); });
    EntryClock->Stop();
    Backup->TimerBackupTable->stop();
    Backup->Cancel();
    AzimuthChangeTimer->stop();
    // The controls live in the dock group, which the base class frees after this body: no
    // handler of this window may run for them from here on.
    for (QWidget *control : EntryControls()) {
        control->removeEventFilter(this);
        disconnect(control, nullptr, this, nullptr);
        if (auto *edit = qobject_cast<TCaseEdit *>(control))
            edit->OnEnter = nullptr;
    }
    FModeView->removeEventFilter(this);
    Group()->removeEventFilter(this);
    FreeKeyers();
    FreeRigAndPorts();
    // The grid lets go of the table before the contest object goes; it asks this window as its
    // host, so it goes first (and no alignment runs for it meanwhile).
    TLogGrid *grid = std::exchange(Grid, nullptr);
    grid->SetContest(nullptr, nullptr);
    delete grid;
    LabelODX = nullptr;
    ScoreInfo.ShowScore = nullptr;
    if (Log) {
        Log->AttachControls(nullptr);
        Log->OnChange = nullptr;
        Log->OnEditEnd = nullptr;
        Log->HeldNumber = nullptr;
    }
    Log.reset();
    if (LogForm == this)
        LogForm = nullptr;
}

void T_LogForm::BuildControls(TIniFile *MainIni)
{
    QWidget *group = Group();
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    // The grid takes the room; the entry line and the status line keep their heights.
    BuildGrid(MainIni);
    layout->addWidget(Grid, 1);
    LabelODX = Grid->LabelODX;

    auto *top = new QHBoxLayout;
    Label1 = new QLabel(group);
    Label1->setObjectName(QStringLiteral("Label1"));
    LabelFrequency = new QLabel(group);
    LabelFrequency->setObjectName(QStringLiteral("LabelFrequency"));
    LabelFrequency->hide();
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(LabelFrequency);
    layout->addLayout(top);

    // The controls have no layout of their own: AlignEntryControls puts them under their
    // columns; until then they stand side by side at their designed widths.
    PanelVnosPodatkov = new QWidget(group);
    PanelVnosPodatkov->setObjectName(QStringLiteral("PanelVnosPodatkov"));
    PanelVnosPodatkov->setFixedHeight(26);
    layout->addWidget(PanelVnosPodatkov);
    group = PanelVnosPodatkov;
    int left = 1;
    auto place = [&](QWidget *control, int width) {
        control->setGeometry(left, 1, width, 24);
        left += width + 1;
    };

    Date = MakeEdit<QLineEdit>(group, "Date");
    Date->setFocusPolicy(Qt::ClickFocus);
    Time = MakeEdit<TTimeEdit>(group, "Time");
    Time->setMaxLength(5);
    Time->SetText(QStringLiteral("00:00"));
    Time->setFocusPolicy(Qt::ClickFocus);
    Band = MakeEdit<QComboBox>(group, "Band");
    // Enter and Space do not move on from the band box, so the keyboard never stops there.
    Band->setFocusPolicy(Qt::ClickFocus);
    Call = MakeEdit<TCaseEdit>(group, "Call");
    Call->SetUpperCase(true);
    Call->setMaxLength(MaxCallLength);
    Sent_RST = MakeEdit<TRSTEdit>(group, "Sent_RST");
    Received_RST = MakeEdit<TRSTEdit>(group, "Received_RST");
    for (TRSTEdit *report : {Sent_RST, Received_RST}) {
        report->setMaxLength(3);
        report->SetText(QStringLiteral("59"));
        report->setFocusPolicy(Qt::ClickFocus);
    }
    Sent_QSO_number = MakeEdit<TNREdit>(group, "Sent_QSO_number");
    Sent_QSO_number->Length = 4;
    Sent_QSO_number->setFocusPolicy(Qt::ClickFocus);
    Received_QSO_number = MakeEdit<TNREdit>(group, "Received_QSO_number");
    Received_QSO_number->Length = 4;
    Mode = MakeEdit<QComboBox>(group, "Mode");
    Mode->addItems(DefaultModes);
    Received_Exchange = MakeEdit<TNREdit>(group, "Received_Exchange");
    Received_Exchange->Length = 3;
    Received_WWL = MakeEdit<TLocatorEdit>(group, "Received_WWL");
    Received_WWL->SetUpperCase(true);
    Received_WWL->SetText(QStringLiteral("JN"));
    Remarks = MakeEdit<TCaseEdit>(group, "Remarks");
    Remarks->setMaxLength(MaxRemarksLength);

    place(Date, 80);
    place(Time, 50);
    place(Band, 80);
    place(Call, 110);
    place(Sent_RST, 40);
    place(Sent_QSO_number, 45);
    place(Received_RST, 40);
    place(Received_QSO_number, 45);
    place(Mode, 60);
    place(Received_Exchange, 45);
    place(Received_WWL, 70);
    place(Remarks, 150);
    QSO_distance = new QLabel(group);
    QSO_distance->setObjectName(QStringLiteral("QSO_distance"));
    QSO_azimuth = new QLabel(group);
    QSO_azimuth->setObjectName(QStringLiteral("QSO_azimuth"));
    Duplicate_QSO = new QLabel(group);
    Duplicate_QSO->setObjectName(QStringLiteral("Duplicate_QSO"));
    QPalette dupePalette = Duplicate_QSO->palette();
    dupePalette.setColor(QPalette::WindowText, Qt::red);
    Duplicate_QSO->setPalette(dupePalette);
    QFont dupeFont = Duplicate_QSO->font();
    dupeFont.setBold(true);
    Duplicate_QSO->setFont(dupeFont);
    place(QSO_distance, 50);
    place(QSO_azimuth, 40);
    place(Duplicate_QSO, 40);
    group = Group();

    // The designed widths of the Date and Band columns cut their texts in most fonts: these
    // columns start wide enough for their controls' texts; a stored layout then applies.
    QHeaderView *header = Grid->LogGrid->horizontalHeader();
    auto widen = [header](const QString &field, int width) {
        const int column = TLogGridModel::ColumnOf(field);
        if (column >= 0 && header->sectionSize(column) < width)
            header->resizeSection(column, width);
    };
    widen(Date->objectName(), Date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
    int bandText = 0;
    for (TBandIndex band = 1; !BandName(band).isEmpty(); ++band)
        bandText = std::max(bandText, Band->fontMetrics().horizontalAdvance(BandName(band)));
    QStyleOptionComboBox bandOption;
    bandOption.initFrom(Band);
    const QSize bandSize(bandText, Band->fontMetrics().height());
    widen(Band->objectName(), Band->style()->sizeFromContents(QStyle::CT_ComboBox, &bandOption, bandSize, Band).width() + 1);
    Grid->LoadLayout();

    // Tab order as the fields stand, until a contest lays out its columns.
    FTabOrder = EntryControls();
    for (int i = 1; i < FTabOrder.size(); ++i)
        setTabOrder(FTabOrder[i - 1], FTabOrder[i]);

    StatusPanel = new QWidget(group);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFixedHeight(23);
    PanelStatus = new QLabel(StatusPanel);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->move(4, 2);
    PanelStatus->resize(600, 19);
    DisplayQRV = new TDisplayQRV(StatusPanel);
    DisplayQRV->setObjectName(QStringLiteral("DisplayQRV"));
    DisplayQRV->setGeometry(4, 1, 420, 21);
    InLibReceived_WWL = new QLabel(StatusPanel);
    InLibReceived_WWL->setObjectName(QStringLiteral("InLibReceived_WWL"));
    InLibReceived_WWL->hide();
    layout->addWidget(StatusPanel);

    for (QWidget *control : EntryControls()) {
        control->installEventFilter(this);
        if (auto *edit = qobject_cast<TCaseEdit *>(control))
            edit->OnEnter = [this](TCaseEdit *sender) { LineCommand([&] { EditEnter(sender); }); };
    }
    FModeView = Mode->view();
    FModeView->installEventFilter(this);
    Group()->installEventFilter(this);

    connect(Call, &QLineEdit::textEdited, this, [this] { FCallEdited = true; });
    connect(Call, &QLineEdit::textChanged, this, [this] { LineCommand([this] { CallTextChanged(); }); });
    connect(Remarks, &QLineEdit::textChanged, this, [this] { LineCommand([this] { CallChange(); }); });
    connect(Received_WWL, &QLineEdit::textChanged, this, [this] { LineCommand([this] { Received_WWLChange(); }); });
    WatchRefusedLine();
}

void T_LogForm::BuildPopupMenu()
{
    PopUpLogForm = new QMenu(this);
    PopUpLogForm->setObjectName(QStringLiteral("PopUpLogForm"));
    const QList<QWidget *> targets = {Call,   Sent_RST, Received_RST, Sent_QSO_number, Received_QSO_number,
                                      Received_Exchange, Received_WWL, Time, Remarks, Band, Grid->BandFilter};
    auto item = [&](const QString &caption, const QKeySequence &shortcut, std::function<void()> action,
                    bool visible = true) {
        auto *menuItem = new QAction(caption, PopUpLogForm);
        if (!shortcut.isEmpty())
            menuItem->setShortcut(shortcut);
        menuItem->setShortcutContext(Qt::WidgetShortcut);
        menuItem->setVisible(visible);
        connect(menuItem, &QAction::triggered, this, [this, action] { LineCommand(action); });
        PopUpLogForm->addAction(menuItem);
        for (QWidget *target : targets)
            target->addAction(menuItem);
        // The Mode box (where Space from Call lands) and Date take the keys too, without the menu.
        for (QWidget *target : {static_cast<QWidget *>(Mode), static_cast<QWidget *>(Date)})
            target->addAction(menuItem);
        return menuItem;
    };
    item(QStringLiteral("Edit QSO"), QKeySequence(Qt::ALT | Qt::Key_E), [this] { CallPeer(Peers.EditQSO); });
    item(QStringLiteral("Change Mode"), QKeySequence(Qt::ALT | Qt::Key_M), [this] { CallPeer(Peers.NextMode); });
    item(QStringLiteral("Change Band"), QKeySequence(Qt::ALT | Qt::Key_B), [this] { CallPeer(Peers.NextBand); });
    item(QStringLiteral("CW from keyboard"), QKeySequence(Qt::ALT | Qt::Key_K),
         [this] { MenuItemCWFromKeyboardClick(); });
    item(QStringLiteral("Clear QSO"), QKeySequence(Qt::ALT | Qt::Key_W), [this] { MenuItemClearQSO1Click(); });
    item(QStringLiteral("Clear QSO"), QKeySequence(Qt::Key_F11), [this] { MenuItemClearQSO1Click(); });
    item(QStringLiteral("Tune"), QKeySequence(Qt::ALT | Qt::Key_T), [] {});
    item(QStringLiteral("QRQ"), QKeySequence(Qt::ALT | Qt::Key_U), [this] { QRQClick(); });
    item(QStringLiteral("QRS"), QKeySequence(Qt::ALT | Qt::Key_D), [this] { QRSClick(); });
    item(QStringLiteral("PTT"), QKeySequence(Qt::Key_CapsLock), [this] { KeyerSetPTT(CapsLockOn()); });
    // Up and Down change the speed in the text fields only: the lists and the locator field
    // keep their arrows.
    const QList<QWidget *> arrowTargets = {Call, Sent_RST, Received_RST, Sent_QSO_number, Received_QSO_number,
                                           Received_Exchange, Remarks};
    for (auto [caption, key, stepOf] : {std::tuple{"QRQ", Qt::Key_Up, 1}, std::tuple{"QRS", Qt::Key_Down, -1}}) {
        const int step = stepOf;
        auto *arrow = new QAction(QLatin1String(caption), PopUpLogForm);
        arrow->setShortcut(QKeySequence(key));
        arrow->setShortcutContext(Qt::WidgetShortcut);
        connect(arrow, &QAction::triggered, this, [this, step] {
            LineCommand([this, step] {
                if (Received_WWL->hasFocus() || Time->hasFocus())
                    return;
                if (step > 0)
                    QRQClick();
                else
                    QRSClick();
            });
        });
        PopUpLogForm->addAction(arrow);
        for (QWidget *target : arrowTargets)
            target->addAction(arrow);
    }
    item(QStringLiteral("Auto repeat ON/OFF"), QKeySequence(Qt::ALT | Qt::Key_R),
         [this] { MenuItemAutorepeatONOFFClick(); });
    item(QStringLiteral("Monitor ON/OFF"), QKeySequence(Qt::ALT | Qt::Key_Y),
         [this] { MenuItemMonitorONOFFClick(); });
    item(QStringLiteral("Add note"), QKeySequence(Qt::ALT | Qt::Key_N), [this] { Grid->AddNote(); });
    item(QStringLiteral("Announce DX spot"), QKeySequence(Qt::ALT | Qt::Key_A),
         [this] { CallPeer(Peers.AnnounceDXSpot); });
    item(QStringLiteral("Send sked info"), QKeySequence(Qt::CTRL | Qt::Key_S),
         [this] { CallPeer(Peers.SendSkedInfo); });
    item(QStringLiteral("Add to BandMap"), QKeySequence(), [this] { CallPeer(Peers.AddToBandMap, false); });
    item(QStringLiteral("Add to BandMap"), QKeySequence(Qt::CTRL | Qt::Key_Return),
         [this] { CallPeer(Peers.AddToBandMap, true); }, false);
    item(QStringLiteral("To CQ Frequency"), QKeySequence(Qt::Key_F12), [this] {
        TBandData *band = Log ? Log->BandData(BandIndex()) : nullptr;
        if (band && band->CQFrequency != 0)
            SetRigFrequency(band->CQFrequency);
    });
    item(QStringLiteral("Delete last QSO"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         [this] { DeleteLastQSOClick(); });
    item(QStringLiteral("Force QSO"), QKeySequence(Qt::ALT | Qt::Key_Return), [this] { ForceQSO1Click(); });
    for (QWidget *target : targets)
        target->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QList<QWidget *> T_LogForm::EntryControls() const
{
    return {Date, Time, Band, Call, Sent_RST, Received_RST, Sent_QSO_number, Received_QSO_number, Mode,
            Received_Exchange, Received_WWL, Remarks};
}

const T_Options &T_LogForm::Opt() const
{
    if (Options)
        return *Options;
    if (!FOwnOptions)
        const_cast<T_LogForm *>(this)->FOwnOptions = std::make_unique<T_Options>();
    return *FOwnOptions;
}

ITone &T_LogForm::ToneOut() const
{
    return Tone ? *Tone : ToneOutput();
}

// ---------------------------------------------------------------- contest object

void T_LogForm::SetLog(std::unique_ptr<TCustomLog> NewLog)
{
    // A backup of the contest that goes ends with it (its unfinished copy removed).
    if (Backup)
        Backup->Cancel();
    LetGoOfWaitingContacts();
    Grid->SetContest(nullptr, nullptr);
    if (Log) {
        Log->AttachControls(nullptr);
        Log->OnChange = nullptr;
        Log->HeldNumber = nullptr;
    }
    Log = std::move(NewLog);
    FKeptLine.reset();
    if (!Log) {
        FWaitingLock.Unlock();
        FWaitingFile.clear();
        return;
    }
    Log->AttachControls(this);
    Log->OnEditEnd = [this](TCustomLog *) {
        if (RestoreKeptLine())
            FocusCall();
    };
    Log->HeldNumber = [this](const QString &BandText) { return HeldNumber(BandText); };
    Log->OnChange = [this](TCustomLog *Sender) {
        ScoreInfo.OnLogChange(Sender);
        if (TPartialSearchEngine *engine = Engine())
            engine->FollowLog();
    };
    if (!Log->ModeList.isEmpty())
        SetModeList(Log->ModeList);
    Grid->FollowBand(Band->currentText());
    Grid->SetContest(Log->Database(), Log.get());
    ApplyColumnLayout();
    // Contacts a run of this station left waiting go back into the queue before the line is
    // numbered, so its number follows theirs.
    TakeWaitingFile();
    Log->ClearEntry();
    RefreshScoreInfo();
}

void T_LogForm::SetBandList(const QStringList &Bands)
{
    const QString current = Band->currentText();
    Band->clear();
    Band->addItems(Bands);
    Band->setCurrentIndex(Band->findText(current) >= 0 ? Band->findText(current) : 0);
}

void T_LogForm::SetModeList(const QStringList &Modes)
{
    const QString current = Mode->currentText();
    Mode->clear();
    Mode->addItems(Modes);
    Mode->setCurrentIndex(Mode->findText(current) >= 0 ? Mode->findText(current) : 0);
}

QWidget *T_LogForm::ControlOf(TEntryControl Control) const
{
    switch (Control) {
    case TEntryControl::Date: return Date;
    case TEntryControl::Time: return Time;
    case TEntryControl::Call: return Call;
    case TEntryControl::Mode: return Mode;
    case TEntryControl::Sent_RST: return Sent_RST;
    case TEntryControl::Sent_QSO_number: return Sent_QSO_number;
    case TEntryControl::Received_RST: return Received_RST;
    case TEntryControl::Received_QSO_number: return Received_QSO_number;
    case TEntryControl::Band: return Band;
    case TEntryControl::LabelFrequency: return LabelFrequency;
    case TEntryControl::Received_WWL: return Received_WWL;
    case TEntryControl::Received_Exchange: return Received_Exchange;
    case TEntryControl::Remarks: return Remarks;
    case TEntryControl::Operator: return OperatorForm ? OperatorForm->Operator : nullptr;
    }
    return nullptr;
}

bool T_LogForm::HasControl(TEntryControl Control) const
{
    return ControlOf(Control) != nullptr;
}

QString T_LogForm::ControlText(TEntryControl Control) const
{
    QWidget *control = ControlOf(Control);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return QString();
}

void T_LogForm::SetControlText(TEntryControl Control, const QString &Text)
{
    // The contest object numbers the line (cleared, or a contact loaded for editing): a number
    // sent before belonged to the contact that is over.
    if (Control == TEntryControl::Sent_QSO_number) {
        FRefusal.reset();
        NumberSent = false;
        FBegunNumbers.clear();
        FNumberBand = Band->currentText();
    }
    QWidget *control = ControlOf(Control);
    if (auto *edit = qobject_cast<TCaseEdit *>(control))
        edit->SetText(Text);
    else if (auto *line = qobject_cast<QLineEdit *>(control))
        line->setText(Text);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentIndex(combo->findText(Text));
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(Text);
}

bool T_LogForm::LineCommand(const std::function<void()> &Work)
{
    // A box would take the keys the operator types on blind: what failed is told in the status
    // line with the warning beep, and the keys stay where they are.
    return GuardedTelling(Work, [this](const QString &Text) {
        ToneOut().Play(WarningBeep());
        HoldNotice(Text);
    });
}

void T_LogForm::FocusCall()
{
    FocusEntryControl(Call);
    if (Call->hasFocus())
        Call->setCursorPosition(int(Call->text().size()));
}

// A spot the operator took by a double click in a spot window: Call gets the keys and the entry
// window the keyboard. The click's own requests to activate the spot window can still be on their
// way to the window manager, and the program may not yet know the spot window is active: the entry
// window asks in any case, as the operator's request, which comes after them.
void T_LogForm::FocusEntryCall()
{
    FocusCall();
    QWidget *window = Call->window();
    if (Group()->isVisible() && Call->isEnabled() && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget())
        ActivateForOperator(window->windowHandle());
    Call->setCursorPosition(int(Call->text().size()));
}

// ---------------------------------------------------------------- focus, status, colours

void T_LogForm::FocusEntryControl(QWidget *Edit)
{
    if (!Edit || (Peers.MainWindowCreated && !Peers.MainWindowCreated()))
        return;
    if (!Group()->isVisible())
        return;
    QWidget *parent = Edit->parentWidget();
    if (!Edit->isVisible() || !Edit->isEnabled() || (parent && (!parent->isVisible() || !parent->isEnabled())))
        return;
    Edit->setFocus(Qt::OtherFocusReason);
    // Focusing a field of the entry window from another of the program's windows (Escape in a
    // floating tool window) gives the entry window the keyboard, so that the next key goes into
    // the field. Another program keeps the keyboard, and so does an open dialog or menu.
    QWidget *window = Edit->window();
    QWidget *active = QApplication::activeWindow();
    if (active && active != window && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
        window->activateWindow();
}

QWidget *T_LogForm::NextEntryControl(QWidget *Control, int Step) const
{
    // The walk stays in the entry line (never into the grid's band filter) and skips the Mode
    // box, which Alt+M steps and where Space would only open its list.
    const qsizetype count = FTabOrder.size();
    const qsizetype from = FTabOrder.indexOf(Control);
    for (qsizetype n = 1; n <= count; ++n) {
        const qsizetype at = from < 0 ? (Step > 0 ? n - 1 : count - n) : ((from + Step * n) % count + count) % count;
        QWidget *next = FTabOrder[at];
        if (next != Mode && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled())
            return next;
    }
    return nullptr;
}

void T_LogForm::FocusNextEntryControl(QWidget *Control, int Step)
{
    if (QWidget *next = NextEntryControl(Control, Step); next && next != Control)
        next->setFocus(Qt::TabFocusReason);
}

namespace {

QString FieldName(TEntryControl Control)
{
    switch (Control) {
    case TEntryControl::Call:
        return QStringLiteral("call");
    case TEntryControl::Mode:
        return QStringLiteral("mode");
    case TEntryControl::Sent_RST:
        return QStringLiteral("sent report");
    case TEntryControl::Received_RST:
        return QStringLiteral("received report");
    case TEntryControl::Received_QSO_number:
        return QStringLiteral("received number");
    case TEntryControl::Received_WWL:
        return QStringLiteral("locator");
    case TEntryControl::Received_Exchange:
        return QStringLiteral("exchange");
    default:
        return QStringLiteral("a field");
    }
}

}

bool T_LogForm::FocusFirstMissingField(QWidget *Sender)
{
    const QList<TEntryControl> missing = Log ? Log->MissingFields() : QList<TEntryControl>();
    for (QWidget *control : FTabOrder) {
        for (TEntryControl field : missing) {
            if (ControlOf(field) != control || !control->isVisible() || !control->isEnabled())
                continue;
            const bool onTheWay = NextEntryControl(Sender, 1) == control;
            FocusEntryControl(control);
            if (!onTheWay)
                ShowStatusWarning(QStringLiteral("Missing: ") + FieldName(field));
            return true;
        }
    }
    return false;
}

void T_LogForm::ShowStatusWarning(const QString &Text)
{
    if (Text.isEmpty() && !FHeldNotice.isEmpty()) {
        if (NoticeHeld()) {
            ShowStatusWarning(FHeldNotice);
            return;
        }
        FHeldNotice.clear();
    }
    PanelStatus->setText(Text);
    SetStatusColor(Qt::red);
    DisplayQRV->hide();
    InLibReceived_WWL->hide();
}

void T_LogForm::SetStatusColor(const QColor &Color)
{
    // A palette, not a style sheet: this runs on every keystroke in Call.
    if (PanelStatus->palette().color(QPalette::WindowText) == Color)
        return;
    QPalette palette = PanelStatus->palette();
    palette.setColor(QPalette::WindowText, Color);
    PanelStatus->setPalette(palette);
}

QString T_LogForm::StatusText() const
{
    return PanelStatus->text();
}

QColor T_LogForm::StatusColor() const
{
    return PanelStatus->palette().color(QPalette::WindowText);
}

void T_LogForm::PaintControl(QWidget *Control, const QColor &Background, const QColor &Font)
{
    QPalette palette = Control->palette();
    palette.setColor(QPalette::Base, Background);
    palette.setColor(QPalette::Text, Font);
    palette.setColor(QPalette::Button, Background);
    palette.setColor(QPalette::ButtonText, Font);
    Control->setPalette(palette);
}

void T_LogForm::EditEnter(QWidget *Control)
{
    Label1->setText(Control->objectName() + QStringLiteral(" taborder ") + QString::number(FTabOrder.indexOf(Control)));
    if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        edit->deselect();
        edit->setCursorPosition(int(edit->text().size()));
        if (Control == Time)
            edit->setCursorPosition(qMax(0, int(edit->text().size()) - 1));
    }
    if (Control == Call && LastSearchDupe() && Received_WWL->text() == Opt().DefaultUL->text()
        && Received_QSO_number->text() == QLatin1String("0"))
        MenuItemClearQSO1Click();
    FocusedControl = Control;
    if (Control == Call && CanCorrectCall())
        return;
    PaintControl(Control, SelectedInputColor, SelectedInputFontColor);
}

void T_LogForm::EditExit(QWidget *Control)
{
    if (Control == Sent_QSO_number) {
        PaintControl(Control, Opt().ColorSentQSONumberBackground->Color(), Opt().ColorSentQSONumberFont->Color());
        return;
    }
    if (Control == Call && CanCorrectCall())
        return;
    PaintControl(Control, QApplication::palette().color(QPalette::Base), InputFontColor);
}

void T_LogForm::ControlExit(QWidget *Control)
{
    if (Control == Call || Control == Remarks)
        CallExit();
    else if (Control == Received_QSO_number)
        Received_QSO_numberExit();
    if (Control == Received_Exchange)
        Received_ExchangeExit();  // its exit colours only when the channel passes
    else if (Control != Band)
        EditExit(Control);
}

void T_LogForm::FormActivate()
{
    // The focus moved while the window was inactive (Call focused before the window was first
    // shown, or by Escape in a floating tool window): no focus events told the fields, so the
    // field left and the field entered are told now.
    QWidget *focused = Group()->focusWidget();
    if (focused && focused != FocusedControl && EntryControls().contains(focused)) {
        if (FocusedControl)
            ControlExit(FocusedControl);
        EditEnter(focused);
    }
    // Only a field that holds the keys shows the focus colour: not Call after the grid took them.
    if (FocusedControl && FocusedControl == focused)
        PaintControl(FocusedControl, SelectedInputColor, SelectedInputFontColor);
}

void T_LogForm::FormDeactivate()
{
    if (FocusedControl)
        PaintControl(FocusedControl, QApplication::palette().color(QPalette::Base), InputFontColor);
}

// ---------------------------------------------------------------- rig glue

TBandIndex T_LogForm::BandIndex() const
{
    return BandIndexOf(Band->currentText());
}

qint64 T_LogForm::CurrentFrequency() const
{
    const TBandData *band = Log ? Log->BandData(BandIndex()) : nullptr;
    return Station->ActiveVFO()->Frequency + (band ? band->TransverterOffset : 0);
}

void T_LogForm::SetRigFrequency(qint64 Hz)
{
    const TBandData *band = Log ? Log->BandData(BandIndex()) : nullptr;
    // A frequency the rig's protocol cannot carry is not sent and not shown; the operator is
    // told on the status line (the entry line stays free).
    if (!Station->ActiveVFO()->SetFrequency(Hz - (band ? band->TransverterOffset : 0)) && Hz > 0)
        ShowStatusWarning(QStringLiteral("The rig cannot be set to %1").arg(FrequencyToKHzText(Hz)));
}

void T_LogForm::SetRigMode(const QString &ModeText)
{
    if (!Station)
        return;
    TVFO *vfo = Station->ActiveVFO();
    const TRigMode current = vfo->Mode;
    if (ModeText == QLatin1String("SSB") || ModeText == QLatin1String("S/C")) {
        if (Log && Log->ContestKind == ckKVP)
            vfo->SetMode(rmLSB);
        else if (current != rmLSB && current != rmUSB && current != rmSSB)
            vfo->SetMode(rmUSB);
    } else if (ModeText == QLatin1String("CW") || ModeText == QLatin1String("C/S")) {
        vfo->SetMode(rmCW);
    } else if (ModeText == QLatin1String("FM")) {
        vfo->SetMode(rmFM);
    } else if (ModeText == QLatin1String("AM")) {
        vfo->SetMode(rmAM);
    }
}

void T_LogForm::StoreCQFrequency()
{
    TBandData *band = Log ? Log->BandData(BandIndex()) : nullptr;
    const qint64 current = CurrentFrequency();
    if (!band || current == band->CQFrequency)
        return;
    band->CQFrequency = current;
    CallPeer(Peers.AddSpotToBandMap, QStringLiteral("CQ FREQUENCY"), TimeToHM(UTCNow().time()), QStringLiteral("Q"),
             QString(), QString(), current);
}

void T_LogForm::RefreshScoreInfo()
{
    ScoreInfo.RefreshScoreInfo(Log.get());
}

void T_LogForm::ShowFrequency(qint64 Hz)
{
    FLabelFrequencyHz = Hz;
    LabelFrequency->setText(FrequencyToKHzText(Hz));
    LabelFrequency->show();
}

void T_LogForm::OnChangeFrequency(TVFO *Sender)
{
    if (Sender != Station->ActiveVFO())
        return;
    TBandData *band = Log ? Log->BandData(BandIndex()) : nullptr;
    const qint64 hz = Sender->Frequency + (band ? band->TransverterOffset : 0);
    ShowFrequency(hz);
    CallPeer(Peers.BandMapSetFrequency, hz);
    const QString bandText = FrequencyToBand(hz);
    // The frequency is the last one of the band it lies in, when the contest has that band (a
    // QSY to another band must not become the old band's last frequency).
    if (TBandData *own = Log && !bandText.isEmpty() ? Log->BandData(BandIndexOf(bandText)) : nullptr)
        own->LastFrequency = hz;
    if (!bandText.isEmpty() && bandText != Band->currentText()) {
        // A band the contest does not have leaves the Band box as it is: an empty Band would
        // store the next contacts on no band, where no grid and no export ever shows them.
        const int index = Band->findText(bandText);
        if (index < 0)
            ShowStatusWarning(QStringLiteral("%1 is not a band of this contest (Settings > User data)").arg(bandText));
        else
            Band->setCurrentIndex(index);  // its change runs BandChange
    }
    CallPeer(Peers.SendFrequency, FrequencyPayload());
}

void T_LogForm::OnChangeMode(TVFO *Sender)
{
    if (Sender != Station->ActiveVFO())
        return;
    const QString current = Mode->currentText();
    QString entryMode;
    switch (Sender->Mode) {
    case rmLSB:
    case rmUSB:
    case rmSSB:
        entryMode = current == QLatin1String("S/C") ? current : QStringLiteral("SSB");
        break;
    case rmCW:
        entryMode = current == QLatin1String("C/S") ? current : QStringLiteral("CW");
        break;
    case rmFM:
        entryMode = QStringLiteral("FM");
        break;
    default:
        return;
    }
    if (entryMode == current)
        return;
    // A mode the contest does not have leaves the Mode box as it is: an empty Mode would let
    // Enter store nothing until a mode is picked.
    const int index = Mode->findText(entryMode);
    if (index < 0)
        ShowStatusWarning(QStringLiteral("%1 is not a mode of this contest").arg(entryMode));
    else
        Mode->setCurrentIndex(index);  // its change runs ModeChange
}

void T_LogForm::OnChangeActive(TVFO *Sender)
{
    if (!Sender->Active)
        return;
    OnChangeFrequency(Sender);
    OnChangeMode(Sender);
}

// ---------------------------------------------------------------- events

bool T_LogForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Group()) {
        // The group is no window of its own (it lives in the main window or a floating host):
        // it learns of its window's activation by the window activate events that the window
        // passes on to its children.
        if (Event->type() == QEvent::WindowActivate)
            Guarded([this] { FormActivate(); });
        else if (Event->type() == QEvent::WindowDeactivate)
            Guarded([this] { FormDeactivate(); });
        return TVestaGroupForm::eventFilter(Watched, Event);
    }
    QWidget *control = qobject_cast<QWidget *>(Watched);
    if (Watched == FModeView)
        control = Mode;
    if (!control)
        return TVestaGroupForm::eventFilter(Watched, Event);
    if (CallSearchUnfinished() && EndsTyping(Watched, Event))
        LineCommand([this] { FinishCallSearch(); });
    bool consumed = false;
    switch (Event->type()) {
    case QEvent::KeyPress:
        NoteKeyOverWholeField(control);
        LineCommand([&] { consumed = KeyDown(control, static_cast<QKeyEvent *>(Event)); });
        return consumed;
    case QEvent::KeyRelease:
        LineCommand([&] { KeyUp(control, static_cast<QKeyEvent *>(Event)); });
        return false;
    case QEvent::FocusIn:
        // Line edits run EditEnter from their own focus handling, after the toolkit's selection.
        if (Watched == Mode && TCaseEdit::IsEnterOrExit(static_cast<QFocusEvent *>(Event)))
            LineCommand([&] { EditEnter(control); });
        return false;
    case QEvent::FocusOut:
        if (Watched == FModeView || !TCaseEdit::IsEnterOrExit(static_cast<QFocusEvent *>(Event)))
            return false;
        LineCommand([&] { ControlExit(control); });
        return false;
    default:
        return TVestaGroupForm::eventFilter(Watched, Event);
    }
}
