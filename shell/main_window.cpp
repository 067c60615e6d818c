#include "shell/main_window.h"
#include "reports/follow_windows.h"
#include "core/country_form.h"
#include "entry/simulator.h"
#include "entry/small_dialogs.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "frame/partial_search_control.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/partial_call_search_form.h"
#include "rig/keyer_status.h"
#include "frame/dock_group.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/options_form.h"
#include "net/frequencies_form.h"
#include "net/network_communication.h"
#include "net/spot_store.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/program_folder.h"
#include "core/contest_header.h"
#include "reports/edi_export.h"
#include "reports/edi_import.h"
#include "reports/export_wizard.h"
#include "frame/dock_site.h"
#include "frame/placement.h"
#include "frame/vesta_settings.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>


namespace {

const QString Credit = QStringLiteral("Tropolog by the Tropolog developers");
const QString MainSection = QStringLiteral("Main");
const QString LastOpenedKey = QStringLiteral("LastOpened");
int FontId = -1;

// The build date as "mm.dd.yyyy".
QString CompileDate()
{
    const QDate date = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return date.toString(QStringLiteral("MM.dd.yyyy"));
}

void SelectIndex(QComboBox *Box, int Index)
{
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : (Box->count() > 0 ? 0 : -1));
}

// The option "Load default values on new contest" (on by design) once the options dialog has it.
bool LoadDefaultOnNew()
{
    if (Options)
        if (auto *box = Options->findChild<QCheckBox *>(QStringLiteral("CheckLoadDefault")))
            return box->isChecked();
    return true;
}

}

QString T_Tropolog::DesignedCaption()
{
    return Credit;
}

// ---------------------------------------------------------------- creation

T_Tropolog::T_Tropolog(QWidget *Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("_Tropolog"));
    setWindowTitle(DesignedCaption());
    resize(1024, 700);

    TempDir = ProgramFolder() + QStringLiteral("/Temp/");
    if (!QDir().mkpath(TempDir)) {
        MessageDlg(QStringLiteral("Failed to create temporary directory ") + QDir::toNativeSeparators(TempDir) +
                       QStringLiteral(" program will now exit!"),
                   mtError, mbOK);
        TerminateRequested = true;
    }
    ResultFileName = TempDir + QStringLiteral("Result.htm");
    VersionText = QStringLiteral("Test version 1.0 release 1 on %1.").arg(CompileDate());
    const QString font = ProgramFile(QStringLiteral("R93O.TTF"));
    if (QFileInfo::exists(font)) {
        FontId = QFontDatabase::addApplicationFont(font);
        if (FontId >= 0)
            InputFontName = QStringLiteral("R93O");
    }
    ExeDir = ProgramFolder() + QLatin1Char('/');
    OpenIniFile(ExeDir + QStringLiteral("Tropolog.ini"), MainIni);
    Settings = std::make_unique<TVestaSettings>(ExeDir + QStringLiteral("Tropolog.ini"));

    DockSite1 = new TVestaDockSite(this);
    DockSite1->setObjectName(QStringLiteral("DockSite1"));
    setCentralWidget(DockSite1);
    BuildMenus();
    LoadFormPlacement(*MainIni, this);

    RecentList.Load(*MainIni);
    RebuildRecentMenu();

    PanelInvisible = new QWidget;
    PanelInvisible->setObjectName(QStringLiteral("PanelInvisible"));
    PutIntoParent(PanelInvisible, DockSite1->Canvas(), QRect(0, 0, 0, 0));
    Created = true;
}

void T_Tropolog::BuildMenus()
{
    OpenDlg = new QFileDialog(this);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg->setOption(QFileDialog::ReadOnly, false);
    SaveDlg = new QFileDialog(this);
    SaveDlg->setObjectName(QStringLiteral("SaveDlg"));
    SaveDlg->setAcceptMode(QFileDialog::AcceptSave);

    MenuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    auto item = [this](QMenu *menu, const QString &caption, const char *name, void (T_Tropolog::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return action;
    };
    MenuItemFileNew = item(MenuFile, QStringLiteral("&New"), "MenuItemFileNew", &T_Tropolog::MenuItemFileNewClick);
    MenuItemFileOpen = item(MenuFile, QStringLiteral("&Open"), "MenuItemFileOpen", &T_Tropolog::MenuItemFileOpenClick);
    MenuItemFileSave = item(MenuFile, QStringLiteral("&Save"), "MenuItemFileSave", &T_Tropolog::MenuItemFileSaveClick);
    MenuItemFileSaveAs =
        item(MenuFile, QStringLiteral("Save &As"), "MenuItemFileSaveAs", &T_Tropolog::MenuItemFileSaveAsClick);
    RecentSeparator = MenuFile->addSeparator();
    for (int i = 0; i < TRecentList::Count; ++i) {
        QAction *recent = MenuFile->addAction(QString());
        recent->setObjectName(QStringLiteral("RecentFile%1").arg(i));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this,
                [this, recent] { Guarded([&] { RecentFileClick(recent->data().toString()); }); });
        RecentItems << recent;
    }
    MenuFile->addSeparator();
    MenuItemFileExit = MenuFile->addAction(QStringLiteral("E&xit"));
    MenuItemFileExit->setObjectName(QStringLiteral("MenuItemFileExit"));
    connect(MenuItemFileExit, &QAction::triggered, this, [this] { close(); });

    MenuImportExport = menuBar()->addMenu(QStringLiteral("&Import/Export"));
    MenuImportExport->setObjectName(QStringLiteral("MenuImportExport"));
    MenuItemExportToEDI = item(MenuImportExport, QStringLiteral("Export to EDI"), "MenuItemExportToEDI",
                               &T_Tropolog::MenuItemExportToEDIClick);
    MenuItemImportFromEDI = item(MenuImportExport, QStringLiteral("Import from EDI"), "MenuItemImportFromEDI",
                                 &T_Tropolog::MenuItemImportFromEDIClick);
    BuildExportMenuItems();

    MenuSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    MenuSettings->setObjectName(QStringLiteral("MenuSettings"));
    MenuItemSettingsUserData = item(MenuSettings, QStringLiteral("&User data"), "MenuItemSettingsUserData",
                                    &T_Tropolog::MenuItemSettingsUserDataClick);
    BuildRigControls();

    MenuView = menuBar()->addMenu(QStringLiteral("&View"));
    MenuView->setObjectName(QStringLiteral("MenuView"));
    auto toggle = [this](const QString &caption, const char *name, auto group) {
        QAction *action = MenuView->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        // triggered, not toggled: the groups set the check themselves when they show or hide.
        connect(action, &QAction::triggered, this, [this, action, group] {
            Guarded([&] {
                if (TVestaDockGroup *g = group())
                    ToggleDockWindow(g, action);
            });
        });
        return action;
    };
    // The Keyer menu is hidden and exists for its shortcuts: the item lives on the window, so
    // that its shortcut works while no menu shows it.
    MenuItemEscape = new QAction(QStringLiteral("Escape"), this);
    MenuItemEscape->setObjectName(QStringLiteral("MenuItemEscape"));
    MenuItemEscape->setShortcut(QKeySequence(Qt::Key_Escape));
    MenuItemEscape->setShortcutContext(Qt::ApplicationShortcut);
    addAction(MenuItemEscape);
    connect(MenuItemEscape, &QAction::triggered, this, [] {
        Guarded([] {
            if (LogForm)
                LogForm->EscapeClick();
        });
    });

    MenuItemViewLog = toggle(QStringLiteral("Log"), "MenuItemViewLog",
                             [] { return LogForm ? LogForm->Group() : nullptr; });
    MenuItemViewPartialCallSearch = toggle(QStringLiteral("Partial call search"), "MenuItemViewPartialCallSearch",
                                           [] { return PartialCallSearch ? PartialCallSearch->Group() : nullptr; });
    BuildNetworkMenus();
    BuildStatisticsMenus();
    MenuItemViewKeyerStatus = toggle(QStringLiteral("CW/Voice keyer status"), "MenuItemViewKeyerStatus",
                                     [] { return KeyerStatus ? KeyerStatus->Group() : nullptr; });
    BuildKeyerMenus();
}

QString T_Tropolog::ActiveOperator() const
{
    return OperatorForm ? OperatorForm->Operator->text() : QString();
}

void T_Tropolog::SetActiveOperator(const QString &Operator)
{
    if (OperatorForm)
        OperatorForm->Operator->SetText(Operator);
}

T_Tropolog::~T_Tropolog()
{
    Guarded([this] { CloseNetworkWindows(); });
    Guarded([this] {
        RecentList.Save(*MainIni);
        SaveFormPlacement(*MainIni, this);
        // A refused contest file counts too: it is tried again at the next start.
        if (ContestIni)
            MainIni->WriteString(MainSection, LastOpenedKey, ContestIni->FileName());
    });
    FreeIniFile(ContestIni);
    FreeIniFile(UserInfoIni);
    FreeIniFile(MainIni);
    Settings.reset();
    InputFontName = QStringLiteral("Arial");
    if (FontId >= 0)
        QFontDatabase::removeApplicationFont(FontId);
    FontId = -1;
    if (MainWindow == this)
        MainWindow = nullptr;
}

// ---------------------------------------------------------------- start and stop

void T_Tropolog::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    Guarded([this] { FormShow(); });
}

void T_Tropolog::FormShow()
{
    if (!LogForm)
        return;
    LogForm->EntryMode = 2;
    ApplyInputFont();
    CloseContest();
    const QString last = NormalizeStoredPath(MainIni->ReadString(MainSection, LastOpenedKey, QString()));
    OpenDlg->selectFile(last);
    if (!last.isEmpty())
        OpenContest(last);
    else
        CloseContest();
    LogForm->EntryMode = 2;
    OpenIniFile(ExeDir + QStringLiteral("UserInfo.ini"), UserInfoIni);
    Guarded([this] { OpenSpotTables(); });
    CreateNetwork();
    ApplyNetworkOptions();
    ApplyPortSetup();
    KeyerFormShow();
    if (PartialCallSearch)
        LoadDockGroupAlwaysOnTop(*MainIni, PartialCallSearch->Group());
    if (ShortStatistics)
        LoadDockGroupAlwaysOnTop(*MainIni, ShortStatistics->Group());
    if (KeyerStatus)
        LoadDockGroupAlwaysOnTop(*MainIni, KeyerStatus->Group());
    LoadDockGroupAlwaysOnTop(*MainIni, LogForm->Group());
    LogForm->EntryMode = 0;
    LogForm->Time->SetText(TimeToHM(Clock::UtcNow().time()));
    LogForm->AlignEntryControls();
    LogForm->RefreshScoreInfo();
    if (LogForm->Log)
        LogForm->Log->ClearEntry();
}

void T_Tropolog::ApplyInputFont()
{
    if (!LogForm)
        return;
    const QList<QWidget *> controls = {LogForm->Date,         LogForm->Time,          LogForm->Call,
                                       LogForm->Sent_RST,     LogForm->Sent_QSO_number, LogForm->Received_RST,
                                       LogForm->Received_QSO_number, LogForm->Mode, LogForm->Received_WWL,
                                       LogForm->QSO_distance, LogForm->Duplicate_QSO, LogForm->QSO_azimuth,
                                       LogForm->InLibReceived_WWL, LogForm->LabelFrequency, LogForm->LabelODX,
                                       LogForm->Grid};
    for (QWidget *control : controls) {
        if (!control)
            continue;
        QFont font = control->font();
        font.setFamily(InputFontName);
        control->setFont(font);
    }
}

bool T_Tropolog::FormCloseQuery()
{
    if (!LogForm)
        return true;
    LogForm->EscapeClick();
    if (KeyerStatus)
        SaveDockGroup(*MainIni, KeyerStatus->Group(), MenuItemViewKeyerStatus);
    SaveStatisticsForms();
    if (PartialCallSearch)
        SaveDockGroup(*MainIni, PartialCallSearch->Group(), MenuItemViewPartialCallSearch);
    if (Frequencies)
        SaveDockGroup(*MainIni, Frequencies->Group(), MenuItemViewFrequencies);
    SaveDockGroup(*MainIni, LogForm->Group(), MenuItemViewLog);
    SaveKeyerStatus();
    if (LogForm->EntryMode == 0)
        LogForm->Grid->SaveLayout();
    return true;
}

void T_Tropolog::FormClose()
{
    SaveContestState(ContestIni.get());
}

void T_Tropolog::closeEvent(QCloseEvent *Event)
{
    bool allowed = true;
    Guarded([&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        Event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    Event->accept();
    emit Closed();
}

// ---------------------------------------------------------------- contests

void T_Tropolog::FocusCall()
{
    if (LogForm)
        LogForm->FocusEntryControl(LogForm->Call);
}

bool T_Tropolog::OpenContest(const QString &Name)
{
    const QString FileName = NormalizeStoredPath(Name);
    CloseContest();
    FreeIniFile(ContestIni);
    if (!QFileInfo::exists(FileName))
        return false;
    OpenIniFile(FileName, ContestIni);
    // Written now, not only at exit: a restart after a crash reopens this contest.
    MainIni->WriteString(MainSection, LastOpenedKey, FileName);
    const TContestFileCheck check = CheckContestFile(FileName, *ContestIni);
    if (check != TContestFileCheck::Ok) {
        ShowMessage(ContestFileCheckMessage(check));
        return false;
    }
    LoadContest();
    UpdateTitle();
    if (LogForm)
        LogForm->EntryMode = 0;
    RecentList.Add(FileName);
    RecentList.Save(*MainIni);
    RebuildRecentMenu();
    return ContestOpen;
}

void T_Tropolog::LoadContest()
{
    DataForm->LoadContestData(*ContestIni);
    CloseContest();
    const QString table = ContestTableFileOf(ContestIni->FileName());
    OpenContestTables(table);

    const TContestKind kind = ContestTypeIndex(ContestIni->ReadString(QStringLiteral("General"), QStringLiteral("ContestType"), QString()));
    std::unique_ptr<TCustomLog> log = CreateContestLog(kind, ProgramName, VersionText, DBF->ContestDatabase());
    log->DatabaseName = QFileInfo(table).absolutePath();
    log->TableName = QFileInfo(table).fileName();
    ApplyHeaderToLog(DataForm->Data().Header, *log);
    // The own exchange (KVP's year of the first licence) counts as a multiplier.
    log->OwnExchange = DataForm->Data().LetnicaLicence;
    log->DefaultCall = Settings->ReadString(QStringLiteral("General"), QStringLiteral("DefaultCall"), QString());
    log->DefaultWWL = Settings->ReadString(QStringLiteral("General"), QStringLiteral("DefaultUL"), QStringLiteral("JN"));
    LogForm->SetLog(std::move(log));
    UpdateImportExportMenu();
    DataForm->ApplyToEntryWindow();
    if (ContestOpen)
        OpenLibraryTables();

    const TContestState state = ReadContestState(*ContestIni);
    SetActiveOperator(state.ActiveOperator);
    LogForm->EntryMode = 2;
    SelectIndex(LogForm->Band, state.ActiveBand);
    SelectIndex(LogForm->Mode, state.ActiveMode);
    if (LogForm->Log)
        LogForm->Log->ClearEntry();
    LogForm->RefreshScoreInfo();
    FillPacketSpotsBands();
}

bool T_Tropolog::OpenContestTables(const QString &TableFile)
{
    const TTableOpenResult result = OpenOrRepairTable(TableFile);
    if (!result.Message.isEmpty())
        ShowMessage(result.Message);
    bool open = false;
    if (result.IsOpen()) {
        try {
            DBF->OpenContestTable(TableFile);
            PartialCallSearch->LogTableAfterOpen(DBF->ContestDatabase());
            DBF->OpenStatisticsQueryAll();
            DBF->PrepareLogQuery();
            open = true;
        } catch (const EDatabaseError &e) {
            PartialCallSearch->LogTableBeforeClose();
            DBF->CloseContestTable();
            ShowMessage(e.IsBusy() ? e.Message() : QStringLiteral("Unknown error!!"));
        }
    }
    ContestOpen = open;
    LogForm->PanelVnosPodatkov->setEnabled(open);
    LogForm->Band->setEnabled(open);
    UpdateMenuState();
    FocusCall();
    return open;
}

void T_Tropolog::OpenLibraryTables()
{
    const QString name = LogForm->Log ? LogForm->Log->LibraryTableName : QString();
    try {
        PartialCallSearch->CloseLibrary();
        if (!name.isEmpty())
            PartialCallSearch->OpenLibrary(name);
    } catch (const EDatabaseError &e) {
        // The contest stays open; the search then works without the library.
        MessageDlg(QStringLiteral("The call library %1 could not be opened: %2").arg(name, e.Message()), mtWarning,
                   mbOK);
    }
}

void T_Tropolog::CloseContest()
{
    ContestOpen = false;
    UpdateMenuState();
    if (LogForm) {
        LogForm->PanelVnosPodatkov->setEnabled(false);
        LogForm->Band->setEnabled(false);
        // The contest object reads the table: it goes before the table closes.
        LogForm->SetLog(nullptr);
    }
    if (PartialCallSearch)
        PartialCallSearch->LogTableBeforeClose();
    if (DBF)
        DBF->CloseContestTable();
}

void T_Tropolog::ToggleDockWindow(TVestaDockGroup *Group, QAction *MenuItem)
{
    const bool show = !Group->isVisible();
    Group->setVisible(show);
    if (show) {
        Group->raise();
        if (QWidget *host = Group->window(); host != this)
            host->raise();
        Group->SetAlwaysOnTop(true);
    }
    MenuItem->setChecked(show);
    FocusCall();
}

void T_Tropolog::UpdateMenuState()
{
    if (LogForm)
        LogForm->Group()->setEnabled(ContestOpen);
    MenuImportExport->setEnabled(ContestOpen);
    MenuSettings->setEnabled(ContestOpen);
    MenuItemSettingsUserData->setEnabled(ContestOpen);
    MenuView->setEnabled(ContestOpen);
    MenuItemViewLog->setEnabled(ContestOpen);
    MenuItemFileSaveAs->setEnabled(ContestOpen);
}

void T_Tropolog::UpdateImportExportMenu()
{
    const TCustomLog *log = LogForm ? LogForm->Log.get() : nullptr;
    MenuItemExportToEDI->setVisible(log && log->CanExportEDI);
    MenuItemImportFromEDI->setVisible(log && log->CanImportEDI);
    UpdateExportMenuItems(log);
}

bool T_Tropolog::SaveContestState(TIniFile *Ini)
{
    if (!ContestOpen || !Ini || !LogForm || !DataForm)
        return true;
    TContestState state;
    state.ActiveBand = LogForm->Band->currentIndex();
    state.ActiveMode = LogForm->Mode->currentIndex();
    state.ActiveOperator = ActiveOperator();
    bool ok = WriteContestState(*Ini, state);
    ok = DataForm->SaveContestData(*Ini) && ok;
    if (!ok)
        MessageDlg(QStringLiteral("The contest file %1 could not be written: %2")
                       .arg(QDir::toNativeSeparators(Ini->FileName()), Ini->LastWriteError()),
                   mtError, mbOK);
    return ok;
}

void T_Tropolog::UpdateTitle()
{
    if (!ContestIni)
        return;
    const QString caption = ContestIni->ReadString(QStringLiteral("General"), QStringLiteral("TName"), QString()) +
                            QStringLiteral(" (") + QFileInfo(ContestIni->FileName()).absoluteFilePath() +
                            QStringLiteral(")") + QStringLiteral(" - ") + Credit;
    if (windowTitle() != caption)
        setWindowTitle(caption);
    if (LogForm && DataForm)
        LogForm->Group()->SetCaption(QLocale::system().toString(Clock::UtcNow().date(), QLocale::ShortFormat) +
                                     QStringLiteral(", ") + DataForm->Call->text() + QStringLiteral(" - ") +
                                     DataForm->WWL_sent->text() + QStringLiteral(" op. ") + ActiveOperator());
}

bool T_Tropolog::NewContest(const QString &FileName)
{
    const QString previous = ContestOpen && ContestIni ? ContestIni->FileName() : QString();
    // Closed first: the files of an open contest cannot be replaced under it.
    CloseContest();
    FreeIniFile(ContestIni);
    QString error;
    bool created = DeleteContestFiles(FileName, error);
    if (created) {
        try {
            CreateLogTable(ContestTableFileOf(FileName));
        } catch (const EDatabaseError &e) {
            error = e.Message();
            created = false;
        }
    }
    if (!created) {
        MessageDlg(QStringLiteral("The new contest could not be created. ") + error, mtError, mbOK);
        if (!previous.isEmpty())
            OpenContest(previous);
        return false;
    }
    OpenIniFile(FileName, ContestIni);
    WriteVersionMarks(*ContestIni);
    DataForm->LoadContestData(*ContestIni);
    if (LoadDefaultOnNew() && UserInfoIni) {
        DataForm->LoadContestGeneral(*UserInfoIni);
        DataForm->ContestName->clear();
        DataForm->DateStart->setDate(Clock::UtcNow().date());
        DataForm->DateEnd->setDate(Clock::UtcNow().date());
        DataForm->LoadResponsibleOperator(*UserInfoIni);
    }
    DataForm->ContestType->setCurrentIndex(0);
    DataForm->ShowModal();
    UpdateTitle();
    if (!DataForm->SaveContestData(*ContestIni))
        MessageDlg(QStringLiteral("The contest file %1 could not be written: %2")
                       .arg(QDir::toNativeSeparators(FileName), ContestIni->LastWriteError()),
                   mtError, mbOK);
    return OpenContest(FileName);
}

bool T_Tropolog::SaveContestAs(const QString &FileName)
{
    if (!ContestOpen || !ContestIni || !DBF->ContestDatabase()) {
        ShowMessage(QStringLiteral("Please open a contest first."));
        return false;
    }
    if (SameFile(FileName, ContestIni->FileName()))
        return false;
    QString error;
    if (!CopyContestTo(*DBF->ContestDatabase(), FileName, [this](TIniFile &ini) { return SaveContestState(&ini); },
                       error)) {
        MessageDlg(QStringLiteral("The contest could not be saved as %1: %2").arg(QDir::toNativeSeparators(FileName), error),
                   mtError, mbOK);
        return false;
    }
    FreeIniFile(ContestIni);
    const bool open = OpenContest(FileName);
    FocusCall();
    return open;
}

void T_Tropolog::RebuildRecentMenu()
{
    for (int i = 0; i < RecentItems.size(); ++i) {
        const QString file = i < RecentList.Files.size() ? RecentList.Files[i] : QString();
        QString caption = file;
        RecentItems[i]->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        RecentItems[i]->setData(file);
        RecentItems[i]->setVisible(!file.isEmpty());
    }
    RecentSeparator->setVisible(!RecentList.Files.isEmpty());
}

void T_Tropolog::RecentFileClick(const QString &FileName)
{
    OpenContest(FileName);
}

// ---------------------------------------------------------------- menu commands

void T_Tropolog::MenuItemFileNewClick()
{
    SaveDlg->setWindowTitle(QStringLiteral("Start new vhf contest"));
    SaveDlg->setNameFilter(QStringLiteral("VHF contest (*.vhf)"));
    SaveDlg->setDefaultSuffix(QStringLiteral("vhf"));
    // No file chosen yet (the dialog then names its folder): start in the program folder.
    const QStringList chosen = SaveDlg->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty() || QFileInfo(chosen.first()).isDir())
        SaveDlg->setDirectory(ProgramFolder());
    if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
        NewContest(SaveDlg->selectedFiles().first());
    FocusCall();
}

void T_Tropolog::MenuItemFileOpenClick()
{
    OpenDlg->setWindowTitle(QStringLiteral("Open vhf contest"));
    OpenDlg->setNameFilter(QStringLiteral("Vhf contest (*.vhf)"));
    OpenDlg->setDefaultSuffix(QStringLiteral("vhf"));
    OpenDlg->setFileMode(QFileDialog::ExistingFile);
    // Start in the folder of the open (or last) contest; without one in the program folder.
    QString contest = ContestIni ? ContestIni->FileName() : QString();
    if (contest.isEmpty())
        contest = NormalizeStoredPath(MainIni->ReadString(MainSection, LastOpenedKey, QString()));
    const QString folder = contest.isEmpty() ? QString() : QFileInfo(contest).absolutePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        OpenDlg->setDirectory(folder);
        OpenDlg->selectFile(contest);
    } else {
        OpenDlg->setDirectory(ProgramFolder());
    }
    if (OpenDlg->exec() == QDialog::Accepted && !OpenDlg->selectedFiles().isEmpty())
        OpenContest(OpenDlg->selectedFiles().first());
    FocusCall();
}

void T_Tropolog::MenuItemFileSaveClick()
{
    // Contacts are stored as they are entered.
    FocusCall();
}

void T_Tropolog::MenuItemFileSaveAsClick()
{
    SaveDlg->setWindowTitle(QStringLiteral("Save vhf contest as"));
    SaveDlg->setNameFilter(QStringLiteral("VHF contest (*.vhf)"));
    SaveDlg->setDefaultSuffix(QStringLiteral("vhf"));
    if (SaveDlg->exec() != QDialog::Accepted || SaveDlg->selectedFiles().isEmpty()) {
        FocusCall();
        return;
    }
    SaveContestAs(SaveDlg->selectedFiles().first());
}

void T_Tropolog::MenuItemSettingsUserDataClick()
{
    if (!ContestIni)
        return;
    const QString locator = DataForm->WWL_sent->text();
    DataForm->ShowModal();
    SaveContestState(ContestIni.get());
    LoadContest();
    if (DataForm->WWL_sent->text() != locator && LogForm->Log && LogForm->Log->Database())
        LogForm->Log->RecalculateScore();
    FocusCall();
    UpdateTitle();
    LogForm->ApplyColumnLayout();
}

namespace {

const QString EdiFilter = QStringLiteral("Electronic Data Interchange (EDI) (*.edi)");

}

void T_Tropolog::MenuItemExportToEDIClick()
{
    if (ContestOpen && ContestIni && LogForm->Log) {
        TCustomLog &log = *LogForm->Log;
        const TContestHeader header = DataForm->Data().Header;
        const TBandIndex band = LogForm->BandIndex();
        const bool s5 = Options && Options->CheckEdiS5Filenameing->isChecked();
        SaveDlg->setWindowTitle(QStringLiteral("Export to EDI"));
        SaveDlg->setNameFilter(EdiFilter);
        SaveDlg->setDefaultSuffix(QStringLiteral("edi"));
        SaveDlg->setDirectory(QFileInfo(ContestIni->FileName()).absolutePath());
        SaveDlg->selectFile(ProposedEdiFileName(header, log.ContestKind, band, s5, ContestIni->FileName()));
        if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
            ExportToEDI(SaveDlg->selectedFiles().first(), header, log, band);
    }
    FocusCall();
}

void T_Tropolog::MenuItemImportFromEDIClick()
{
    if (!ContestOpen || !ContestIni || !LogForm->Log)
        return;
    OpenDlg->setWindowTitle(QStringLiteral("Import from EDI"));
    OpenDlg->setNameFilter(EdiFilter);
    OpenDlg->setDefaultSuffix(QStringLiteral("edi"));
    OpenDlg->setFileMode(QFileDialog::ExistingFile);
    OpenDlg->setDirectory(QFileInfo(ContestIni->FileName()).absolutePath());
    QString fileName;
    if (OpenDlg->exec() == QDialog::Accepted && !OpenDlg->selectedFiles().isEmpty())
        fileName = OpenDlg->selectedFiles().first();

    TContestData data = DataForm->Data();
    const TEdiImportResult result =
        ImportFromEDI(fileName, data.Header, *LogForm->Log, MessageDlg, [](const QString &Text) {
            if (LogForm)
                LogForm->PanelStatus->setText(Text);
        });
    // A failed import changed nothing: the dialog and the entry window stay as they are.
    if (result == TEdiImportResult::Failed)
        return;
    if (result == TEdiImportResult::Imported)
        DataForm->SetData(data);
    DataForm->ApplyToLog();
    LogForm->Grid->RefreshRows();
    UpdateTitle();
    LogForm->RefreshScoreInfo();
    FocusCall();
}

// ---------------------------------------------------------------- the program's forms

namespace {

// The entry window's dock group: where the main INI file has it, else docked filling the site.
void PlaceEntryWindow()
{
    TVestaDockGroup *group = LogForm->Group();
    LogForm->FloatGroup();
    if (MainWindow->MainIni->SectionExists(group->IniSection)) {
        LoadDockGroup(*MainWindow->MainIni, group, MainWindow->MenuItemViewLog);
        return;
    }
    group->MenuItem = MainWindow->MenuItemViewLog;
    QSize size = MainWindow->DockSite1->viewport()->size();
    if (size.width() < 400 || size.height() < 200)
        size = MainWindow->size() - QSize(4, 60);
    group->ManualDock(MainWindow->DockSite1, QRect(QPoint(0, 0), size));
    MainWindow->MenuItemViewLog->setChecked(true);
    group->setVisible(true);
}

}

void CreateForms()
{
    MainWindow = new T_Tropolog;
    ExportWizard = new T_ExportWizard(MainWindow);
    CreateNetworkForms(0);
    CountryForm = new T_CountryForm;
    SetDateTime = new T_SetDateTime(MainWindow);
    CreateShortStatisticsForms();
    DBF = new T_DBF;
    CreateNetworkForms(1);
    LogForm = new T_LogForm(nullptr, MainWindow->MainIni.get());
    PlaceEntryWindow();
    CreateKeyerStatus();
    Options = new T_Options;
    CreateNetworkForms(2);
    Simulate = new T_Simulate(MainWindow);
    OperatorForm = new T_Operator(MainWindow);
    DataForm = new T_DataForm(MainWindow);
    DataForm->UserInfoIni = [] { return MainWindow ? MainWindow->UserInfoIni.get() : nullptr; };
    DataForm->ContestIni = [] { return MainWindow ? MainWindow->ContestIni.get() : nullptr; };
    EditQSONumber = new T_EditQSONumber(MainWindow);
    CreateKeyerForms();
    CreateNetworkForms(3);
    PartialCallSearch = new T_PartialCallSearch;
    PartialCallSearch->LoadPlacement(*MainWindow->MainIni, MainWindow->MenuItemViewPartialCallSearch);
    CreateStatisticsForm();

    LogForm->Peers.UpdateTitle = [] {
        if (MainWindow)
            MainWindow->UpdateTitle();
    };
    LogForm->Peers.FileExit = [] {
        if (MainWindow)
            MainWindow->close();
    };
    LogForm->Peers.MainWindowCreated = [] { return MainWindow && MainWindow->Created; };
    WireNetworkPeers();
    MainWindow->ReopenNetworkWindows();
}

void DestroyForms()
{
    DestroyStatisticsForms();
    delete PartialCallSearch;
    PartialCallSearch = nullptr;
    DestroyNetworkForms();
    DestroyKeyerForms();
    delete EditQSONumber;
    EditQSONumber = nullptr;
    delete DataForm;
    DataForm = nullptr;
    delete OperatorForm;
    OperatorForm = nullptr;
    delete Simulate;
    Simulate = nullptr;
    delete Options;
    Options = nullptr;
    delete KeyerStatus;
    KeyerStatus = nullptr;
    delete LogForm;
    LogForm = nullptr;
    delete DBF;
    DBF = nullptr;
    delete SetDateTime;
    SetDateTime = nullptr;
    delete CountryForm;
    CountryForm = nullptr;
    DestroyFrequencies();
    delete ExportWizard;
    ExportWizard = nullptr;
    delete MainWindow;
    MainWindow = nullptr;
}
