/*
 * The program's main window: it builds the menus, opens, loads and closes contests, keeps each
 * station's own band, mode and operator, and saves settings at close. The constructor opens the
 * main INI file and builds the menus. CreateForms then creates the shared forms around the window
 * and wires their peers. The first show runs FormShow, which reopens the last contest: OpenContest
 * checks the file, and LoadContest builds the contest object and opens the table through
 * OpenContestTables. Closing saves options, station state and contest state. DestroyForms deletes
 * the forms, the window last, and then writes any INI changes still waiting.
 */
#include "shell/main_window.h"
#include "core/contact_checks.h"
#include "platform/audio_engine.h"
#include "platform/audio_mixer.h"
#include "platform/wave_file.h"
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
#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"
#include "core/contest_header.h"
#include "reports/edi_export.h"
#include "reports/edi_import.h"
#include "reports/export_wizard.h"
#include "frame/dock_site.h"
#include "frame/placement.h"
#include "frame/vesta_settings.h"
#include "platform/global_hot_key.h"
#include "shell/clock_window.h"
#include "shell/translations.h"
#include "shell/version.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QKeySequenceEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>


namespace {

// The window's caption before a contest is open, and the tail of the caption UpdateTitle builds
// once one is.
const QString Credit = QStringLiteral("Tropolog by the Tropolog developers");
const QString MainSection = QStringLiteral("Main");
const QString LastOpenedKey = QStringLiteral("LastOpened");
// Id of the application font loaded from the program's font file. It stays -1 when there is no
// such font, and the destructor removes the font only when the id is 0 or more.
int FontId = -1;

// Falls back instead of leaving a stale selection. With 3 items, index 5 or -1 selects item 0.
// With an empty box, -1 clears the selection. An index inside the range is used as it is.
void SelectIndex(QComboBox *Box, int Index)
{
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : (Box->count() > 0 ? 0 : -1));
}

// The option "Load default values on new contest" (on by design) once the options dialog has it.
bool LoadDefaultOnNew()
{
    // Options is created late in CreateForms, and the check box is looked up by object name.
    // Before the dialog exists, or if the box is not found, the answer is the default, true.
    if (Options)
        if (auto *box = Options->findChild<QCheckBox *>(QStringLiteral("CheckLoadDefault")))
            return box->isChecked();
    return true;
}

// The defaults file, or nullptr when it cannot be read (too large, unreadable): the operator is
// told, and nothing is then taken from it or stored in it.
TIniFile *ReadableDefaults(TIniFile *Ini)
{
    // No defaults file has been opened yet (UserInfoIni is opened in FormShow), so there is
    // nothing to read.
    if (!Ini)
        return nullptr;
    // Callers go on only with a non-null result, so a file with a read error is neither read from
    // nor written to.
    const QString error = Ini->ReadErrorText();
    if (error.isEmpty())
        return Ini;
    MessageDlg(error + QStringLiteral(" No default values were taken from it or written to it."), mtError, mbOK);
    return nullptr;
}

}

// The fixed credit, used as the window title until UpdateTitle names a contest.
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
    // A missing temporary folder does not stop construction. TerminateRequested is only set here
    // and is left for whoever creates the window to act on.
    if (!QDir().mkpath(TempDir)) {
        MessageDlg(QStringLiteral("Failed to create temporary directory ") + QDir::toNativeSeparators(TempDir) +
                       QStringLiteral(" program will now exit!"),
                   mtError, mbOK);
        TerminateRequested = true;
    }
    ResultFileName = TempDir + QStringLiteral("Result.htm");
    VersionText = ExportVersionText();
    // The font is added from the file's bytes read through OpenRegularFile. If the file cannot be
    // opened, a warning is shown and FontId stays -1. InputFontName changes only when the font was
    // accepted.
    const QString font = ProgramFile(QStringLiteral("R93O.TTF"));
    if (QFileInfo::exists(font)) {
        QFile file(font);
        QString error;
        if (OpenRegularFile(file, &error))
            FontId = QFontDatabase::addApplicationFontFromData(file.readAll());
        else
            ShowNotice(error, mtWarning);
        if (FontId >= 0)
            InputFontName = QStringLiteral("R93O");
    }
    ExeDir = ProgramFolder() + QLatin1Char('/');
    // A main INI file that cannot be read is reported but does not stop the start: the program
    // runs on defaults and does not write to that file.
    OpenIniFile(ExeDir + QStringLiteral("Tropolog.ini"), MainIni);
    if (const QString error = MainIni->ReadErrorText(); !error.isEmpty())
        MessageDlg(error + QStringLiteral(" The program starts with its default settings and leaves the file as it is; "
                                          "settings changed in this run are not kept."),
                   mtError, mbOK);
    // A second reader of the same main INI file, used for tool window visibility and the default
    // call and locator.
    Settings = std::make_unique<TVestaSettings>(ExeDir + QStringLiteral("Tropolog.ini"));

    DockSite1 = new TVestaDockSite(this);
    DockSite1->setObjectName(QStringLiteral("DockSite1"));
    setCentralWidget(DockSite1);
    BuildMenus();
    // The translator and its Language menu between View and Settings.
    Translations = std::make_unique<TTranslations>(QStringLiteral("translations.xml"));
    // The 5 counts the menus BuildMenus has added to the bar, hidden ones included: File,
    // Import/Export, Print, View and Database come before Keyer and Settings.
    Translations->AddLanguageMenu(menuBar(), 5);
    Translations->OnLanguageChanged = [this] { LanguageChanged(); };
    // A menu of the bar closed without a command (Escape, a click beside it) leaves the bar
    // holding the keys: the next Space would open it again. The field that had them gets them
    // back once the menu has gone and no other menu of the bar took its place.
    for (QAction *top : menuBar()->actions())
        if (QMenu *m = top->menu())
            connect(m, &QMenu::aboutToHide, this, [this] {
                QTimer::singleShot(0, this, [] {
                    if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget()
                        && qobject_cast<QMenuBar *>(QApplication::focusWidget()) && LogForm)
                        Guarded([] { LogForm->ReturnKeysToEntryLine(); });
                });
            });
    LoadFormPlacement(*MainIni, this);

    // RebuildRecentMenu fills the placeholder items BuildMenus made from RecentList.Files. The
    // list must be loaded first, or the menu shows no recent files.
    RecentList.Load(*MainIni);
    RebuildRecentMenu();

    // A zero-sized panel put on the dock site's canvas; it takes no room on the site.
    PanelInvisible = new QWidget;
    PanelInvisible->setObjectName(QStringLiteral("PanelInvisible"));
    PutIntoParent(PanelInvisible, DockSite1->Canvas(), QRect(0, 0, 0, 0));
    // The tool windows open at the last exit open again.
    // (The network and statistics windows reopen their own.)
    const std::pair<const char *, QAction *> tools[] = {{"_Clock", MenuItemViewClock}};
    for (const auto &tool : tools)
        if (Settings->ReadBool(QLatin1String(tool.first), QStringLiteral("Visible"), false))
            Guarded([&] { ToggleToolWindow(tool.second); });
    // Created is read by the entry window through Peers.MainWindowCreated. It turns true only
    // after the menus, recent list and tool windows are set up.
    UpdateCommandState();
    Created = true;
}

namespace {

// A file dialog's name completion can leave its list open after Enter: the list takes the next
// key and keeps every shortcut from working. Once the dialog is done its lists go.
void TidyAfterFileDialog(QFileDialog *Dialog, QWidget *Owner)
{
    // Hides every visible completion list of the dialog, then closes the popups still active.
    // There are at most 8 rounds, so a popup that will not close cannot hold the loop.
    for (QCompleter *completer : Dialog->findChildren<QCompleter *>())
        if (QAbstractItemView *list = completer->popup(); list && list->isVisible())
            list->hide();
    for (int guard = 0; guard < 8; ++guard) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    // Once the dialog has gone, and only when no window of the program has the keyboard then
    // (a window manager may give it back on its own): the entry line's window takes it.
    QTimer::singleShot(0, Owner, [Owner] {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        const QWidget *active = QApplication::activeWindow();
        if (active && active->isVisible())
            return;
        // The entry window's top-level window when the entry group shows, otherwise the main
        // window.
        QWidget *entry = LogForm && LogForm->Group()->isVisible() ? LogForm->Group()->window() : Owner;
        entry->activateWindow();
    });
}

}

void T_Tropolog::BuildMenus()
{
    // Both dialogs are built once and reused by every command. Each command sets the title, filter
    // and suffix again before it calls exec, and a dialog keeps its last folder between uses.
    OpenDlg = new QFileDialog(this);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg->setOption(QFileDialog::ReadOnly, false);
    SaveDlg = new QFileDialog(this);
    SaveDlg->setObjectName(QStringLiteral("SaveDlg"));
    SaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    // Every use of either dialog, accepted or cancelled, ends with TidyAfterFileDialog.
    for (QFileDialog *dialog : {OpenDlg, SaveDlg})
        connect(dialog, &QDialog::finished, this, [this, dialog] { TidyAfterFileDialog(dialog, this); });

    // A hidden menu is marked by the property Tag = -1 on its menu action. The item helper reads
    // that mark to decide whether the window itself must carry the item.
    auto menu = [this](const QString &caption, const char *name, bool hidden = false) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        if (hidden) {
            m->menuAction()->setProperty("Tag", -1);
            m->menuAction()->setVisible(false);
        }
        return m;
    };
    // An item; its handler runs guarded. Items of hidden menus also go on the window, so that
    // their shortcuts work while no menu shows them.
    auto item = [this](QMenu *m, const QString &caption, const char *name, std::function<void()> handler,
                       const QKeySequence &shortcut = QKeySequence()) {
        // Shortcuts are application-wide, so they also work while a floating dock window has the
        // focus. An item whose menu action is tagged -1 is added to the window as well, since
        // actions of a hidden menu are not reachable otherwise.
        QAction *action = m->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (m->menuAction()->property("Tag").toInt() < 0 ||
            (m->parent() && m->parent()->property("Tag").toInt() < 0))
            addAction(action);
        // The handler is copied into the connection. Every item therefore runs inside Guarded, and
        // a handler that throws does not leave the event loop.
        connect(action, &QAction::triggered, this, [handler] { Guarded(handler); });
        return action;
    };
    // Turns a member function of this window into a handler for item.
    auto method = [this](void (T_Tropolog::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    // Takes the address of a Commands member rather than its value. The function is read only when
    // the item is triggered, so a command assigned later through ConnectMainCommands is still
    // reached; a copy taken here would stay empty.
    auto command = [](const std::function<void()> *operation) {
        return [operation] { CallPeer(*operation); };
    };

    MenuFile = menu(QStringLiteral("&File"), "MenuFile");
    MenuItemFileNew = item(MenuFile, QStringLiteral("&New..."), "MenuItemFileNew", method(&T_Tropolog::MenuItemFileNewClick));
    MenuItemFileOpen =
        item(MenuFile, QStringLiteral("&Open..."), "MenuItemFileOpen", method(&T_Tropolog::MenuItemFileOpenClick));
    MenuItemFileSave = item(MenuFile, QStringLiteral("&Save"), "MenuItemFileSave", method(&T_Tropolog::MenuItemFileSaveClick));
    MenuItemFileSaveAs =
        item(MenuFile, QStringLiteral("Save &As..."), "MenuItemFileSaveAs", method(&T_Tropolog::MenuItemFileSaveAsClick));
    // The separator and the Count placeholder items stay hidden until RebuildRecentMenu gives them
    // files. Each item reads its file path from data() when clicked, so the items never need to be
    // connected again.
    RecentSeparator = MenuFile->addSeparator();
    for (int i = 0; i < TRecentList::Count; ++i) {
        QAction *recent = MenuFile->addAction(QString());
        recent->setObjectName(QString());
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this,
                [this, recent] { Guarded([&] { RecentFileClick(recent->data().toString()); }); });
        RecentItems << recent;
    }
    MenuFile->addSeparator();
    // close() goes through closeEvent, so Alt+F4 and this item run the same close queries.
    MenuItemFileExit = item(MenuFile, QStringLiteral("Exit"), "MenuItemFileExit", [this] { close(); },
                            QKeySequence(Qt::ALT | Qt::Key_F4));

    MenuImportExport = menu(QStringLiteral("&Import/Export"), "MenuImportExport");
    MenuItemExportWizard = item(MenuImportExport, QStringLiteral("Export Wizard"), "MenuItemExportWizard",
                                command(&Commands.ExportWizard));
    MenuItemExportToEDI = item(MenuImportExport, QStringLiteral("Export to EDI"), "MenuItemExportToEDI",
                               method(&T_Tropolog::MenuItemExportToEDIClick));
    MenuItemExportToADIF = item(MenuImportExport, QStringLiteral("Export to ADIF"), "MenuItemExportToADIF",
                                method(&T_Tropolog::MenuItemExportToADIFClick));
    MenuItemExportToCabrillo = item(MenuImportExport, QStringLiteral("Export to Cabrillo"),
                                    "MenuItemExportToCabrillo", command(&Commands.ExportToCabrillo));
    MenuItemExportContestReport = item(MenuImportExport, QStringLiteral("Contest report"), "MenuItemExportContestReport",
                                 command(&Commands.ContestReport));
    MenuItemExportNotes = item(MenuImportExport, QStringLiteral("Notes"), "MenuItemExportNotes", command(&Commands.Notes));
    MenuItemExportQSOsToTxt = item(MenuImportExport, QStringLiteral("Export QSO's to txt"), "MenuItemExportQSOsToTxt",
                                   command(&Commands.ExportQSOsToTxt));
    MenuItemExportToSOTAActivator = item(MenuImportExport, QStringLiteral("Export to SOTA activator"),
                                         "MenuItemExportToSOTAActivator", command(&Commands.ExportToSOTAActivator));
    MenuItemExportToSOTAChaser = item(MenuImportExport, QStringLiteral("Export to SOTA chaser"),
                                      "MenuItemExportToSOTAChaser", command(&Commands.ExportToSOTAChaser));
    MenuItemImportSeparator = MenuImportExport->addSeparator();
    MenuItemImportFromTropolog = item(MenuImportExport, QStringLiteral("Import from Tropolog"),
                                      "MenuItemImportFromTropolog", command(&Commands.ImportFromTropolog));
    MenuItemImportFromEDI = item(MenuImportExport, QStringLiteral("Import from EDI"), "MenuItemImportFromEDI",
                                 method(&T_Tropolog::MenuItemImportFromEDIClick));
    MenuItemImportFromADIF = item(MenuImportExport, QStringLiteral("Import from ADIF"), "MenuItemImportFromADIF",
                                  command(&Commands.ImportFromADIF));
    MenuItemImportFromCabrillo = item(MenuImportExport, QStringLiteral("Import from Cabrillo"),
                                      "MenuItemImportFromCabrillo", command(&Commands.ImportFromCabrillo));

    // The Print menu is hidden and its only item does nothing when triggered.
    MenuPrint = menu(QStringLiteral("Print"), "MenuPrint", true);
    MenuItemQSLCards = item(MenuPrint, QStringLiteral("QSL Cards"), "MenuItemQSLCards", [] {});

    MenuView = menu(QStringLiteral("View"), "MenuView");
    auto groupToggle = [this, &item](const QString &caption, const char *name, std::function<TVestaDockGroup *()> group) {
        // The item is made with an empty handler. Its default connection is then removed so that
        // the toggle handler is the only one.
        QAction *action = item(MenuView, caption, name, {});
        action->setCheckable(true);
        // triggered, not toggled: the groups set the check themselves when they show or hide.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, action, group] {
            Guarded([&] {
                // The group is asked for at click time, so groups created after the menus are
                // still reached. While there is no group, the item just loses the check Qt gave
                // it.
                if (TVestaDockGroup *g = group ? group() : nullptr)
                    ToggleDockWindow(g, action);
                else
                    action->setChecked(false);
            });
        });
        return action;
    };
    // A tool window's toggle: the window's own command, or (the clock) the main window's.
    auto toolToggle = [this, &item](const QString &caption, const char *name, void (T_Tropolog::*toggle)() = nullptr) {
        QAction *action = item(MenuView, caption, name, {});
        action->setCheckable(true);
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, action, toggle] {
            Guarded([&] {
                // Items with their own toggle member call it. The clock has none and goes through
                // ToggleToolWindow with its item.
                if (toggle)
                    (this->*toggle)();
                else
                    ToggleToolWindow(action);
            });
        });
        return action;
    };
    auto formToggle = [this, &item](const QString &caption, const char *name, const std::function<QWidget *()> *form) {
        QAction *action = item(MenuView, caption, name, {});
        action->setCheckable(true);
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, action, form] {
            Guarded([&] {
                // The form is taken from the Commands member at click time. Without a form, the
                // check is taken off again.
                if (QWidget *f = *form ? (*form)() : nullptr)
                    ToggleDockForm(f, action);
                else
                    action->setChecked(false);
            });
        });
        return action;
    };
    auto fromCommand = [](std::function<TVestaDockGroup *()> *operation) {
        // Wraps a Commands member so that a command that is still empty gives nullptr, which
        // groupToggle then handles.
        return [operation]() -> TVestaDockGroup * { return *operation ? (*operation)() : nullptr; };
    };
    MenuItemViewLog = groupToggle(QStringLiteral("Log"), "MenuItemViewLog",
                                  [] { return LogForm ? LogForm->Group() : nullptr; });
    MenuItemViewBandMap = toolToggle(QStringLiteral("Band Map"), "MenuItemViewBandMap", &T_Tropolog::ToggleBandMap);
    MenuItemViewPartialCallSearch =
        groupToggle(QStringLiteral("Partial call search"), "MenuItemViewPartialCallSearch",
                    [] { return PartialCallSearch ? PartialCallSearch->Group() : nullptr; });
    // Statistics is a plain item, not a check item, and runs MenuItemViewStatisticsClick.
    MenuItemViewStatistics = item(MenuView, QStringLiteral("Statistics"), "MenuItemViewStatistics",
                                  method(&T_Tropolog::MenuItemViewStatisticsClick), QKeySequence(Qt::ALT | Qt::Key_S));
    MenuItemViewKeyerStatus = groupToggle(QStringLiteral("CW/Voice keyer status"), "MenuItemViewKeyerStatus",
                                          fromCommand(&Commands.KeyerStatusGroup));
    MenuItemViewPacketSpots = toolToggle(QStringLiteral("PacketSpots"), "MenuItemViewPacketSpots", &T_Tropolog::TogglePacketSpots);
    MenuItemViewDXCluster =
        toolToggle(QStringLiteral("Packet window - DXCluster"), "MenuItemViewDXCluster", &T_Tropolog::ToggleDXCluster);
    MenuItemViewChat = toolToggle(QStringLiteral("Chat window"), "MenuItemViewChat", &T_Tropolog::ToggleChatForm);
    MenuItemViewKeyboardShortcuts =
        item(MenuView, QStringLiteral("Keyboard shortcuts"), "MenuItemViewKeyboardShortcuts",
             method(&T_Tropolog::MenuItemViewKeyboardShortcutsClick), QKeySequence(Qt::ALT | Qt::Key_H));
    // No toggle member is given, so the clock goes through ToggleToolWindow. This matches the
    // "_Clock" entry the constructor and destructor use.
    MenuItemViewClock = toolToggle(QStringLiteral("Clock"), "MenuItemViewClock");
    MenuItemViewShortStatistics = groupToggle(QStringLiteral("Short statistics"), "MenuItemViewShortStatistics",
                                              fromCommand(&Commands.ShortStatisticsGroup));
    MenuItemViewQSOMap =
        groupToggle(QStringLiteral("QSO Map"), "MenuItemViewQSOMap", fromCommand(&Commands.QSOMapGroup));
    MenuItemViewFrequencies = groupToggle(QStringLiteral("Frequencies"), "MenuItemViewFrequencies",
                                          fromCommand(&Commands.FrequenciesGroup));
    MenuItemViewMultiplierWindow = toolToggle(QStringLiteral("Multiplier window"), "MenuItemViewMultiplierWindow",
                                              &T_Tropolog::MenuItemMultiplierWindowClick);
    MenuItemViewPostContest = item(MenuView, QStringLiteral("PostContest"), "MenuItemViewPostContest",
                                   method(&T_Tropolog::MenuItemViewPostContestClick));
    MenuItemViewPostContest->setCheckable(true);
    // Lock view takes its checked state from triggered(bool). Its default handler is replaced,
    // like the toggles above.
    MenuItemViewLockView = item(MenuView, QStringLiteral("Lock view"), "MenuItemViewLockView", {});
    MenuItemViewLockView->setCheckable(true);
    disconnect(MenuItemViewLockView, &QAction::triggered, this, nullptr);
    connect(MenuItemViewLockView, &QAction::triggered, this,
            [this](bool checked) { Guarded([&] { SetViewLocked(checked); }); });

    MenuDatabase = menu(QStringLiteral("Database"), "MenuDatabase", true);
    MenuItemDatabaseRefresh = item(MenuDatabase, QStringLiteral("Refresh"), "MenuItemDatabaseRefresh", [] {
        if (LogForm && LogForm->Grid)
            LogForm->Grid->RefreshRows();
    });
    // formToggle always creates its item in MenuView. The item is then moved to the hidden
    // Database menu.
    MenuItemDatabaseViewDBF = formToggle(QStringLiteral("View DBF"), "MenuItemDatabaseViewDBF", &Commands.DBFForm);
    MenuView->removeAction(MenuItemDatabaseViewDBF);
    MenuDatabase->addAction(MenuItemDatabaseViewDBF);

    MenuKeyer = menu(QStringLiteral("Keyer"), "MenuKeyer", true);
    MenuKeyerNormal = MenuKeyer->addMenu(QStringLiteral("Normal"));
    MenuKeyerNormal->setObjectName(QStringLiteral("MenuKeyerNormal"));
    MenuKeyerShift = MenuKeyer->addMenu(QStringLiteral("Shift"));
    MenuKeyerShift->setObjectName(QStringLiteral("MenuKeyerShift"));
    // Builds 20 keyer keys: F1 to F10 and Shift+F1 to Shift+F10, named F1..F10 and SF1..SF10. The
    // key code is Key_F1 + key - 1; for example key 3 gives Key_F3. These actions do not go
    // through item, so they are added to the window here and wrapped in Guarded by hand.
    for (int shift = 0; shift < 2; ++shift)
        for (int key = 1; key <= 10; ++key) {
            const QString name = (shift ? QStringLiteral("SF%1") : QStringLiteral("F%1")).arg(key);
            QAction *action = (shift ? MenuKeyerShift : MenuKeyerNormal)->addAction(name);
            action->setObjectName(QStringLiteral("MenuItemKeyer") + name);
            action->setData(name);
            action->setShortcut(QKeySequence((shift ? Qt::ShiftModifier : Qt::NoModifier) | Qt::Key(Qt::Key_F1 + key - 1)));
            action->setShortcutContext(Qt::ApplicationShortcut);
            addAction(action);
            connect(action, &QAction::triggered, this, [name, action] {
                Guarded([&] {
                    if (LogForm)
                        LogForm->FClick(name, action);
                });
            });
            MenuItemKeyerKeys << action;
        }
    // Escape sits in the hidden Keyer menu, so item adds it to the window. Application-wide, it
    // reaches the entry window from any window of the program.
    MenuItemEscape = item(MenuKeyer, QStringLiteral("Escape"), "MenuItemEscape",
                          [] {
                              if (LogForm)
                                  LogForm->EscapeClick();
                          },
                          QKeySequence(Qt::Key_Escape));

    MenuSettings = menu(QStringLiteral("Settings"), "MenuSettings");
    MenuItemSettingsUserData = item(MenuSettings, QStringLiteral("User data"), "MenuItemSettingsUserData",
                                    method(&T_Tropolog::MenuItemSettingsUserDataClick));
    MenuItemSettingsPortSetup = item(MenuSettings, QStringLiteral("Port setup"), "MenuItemSettingsPortSetup",
                                     method(&T_Tropolog::MenuItemSettingsPortSetupClick));
    // The lambda captures this and reads Commands.KeyerMessages at trigger time, as command does.
    MenuItemSettingsKeyer = item(MenuSettings, QStringLiteral("CW/SSB keyer"), "MenuItemSettingsKeyer",
                                 [this] { CallPeer(Commands.KeyerMessages); });
    MenuItemSettingsOptions = item(MenuSettings, QStringLiteral("Options"), "MenuItemSettingsOptions",
                                   method(&T_Tropolog::MenuItemSettingsOptionsClick));

    MenuTest = menu(QStringLiteral("Test"), "MenuTest", true);
    MenuItemTestSimulate =
        item(MenuTest, QStringLiteral("Simulate contest"), "MenuItemTestSimulate", command(&Commands.SimulateContest));
    MenuItemTestStatusBar =
        item(MenuTest, QStringLiteral("Status bar"), "MenuItemTestStatusBar", command(&Commands.ShowStatusBar));

    MenuShortucts = menu(QStringLiteral("Shortucts"), "MenuShortucts", true);
    // F12, application-wide, puts the keys back into the call field.
    MenuItemToCallField = item(MenuShortucts, QStringLiteral("ToCallField"), "MenuItemToCallField",
                               method(&T_Tropolog::FocusCallField), QKeySequence(Qt::Key_F12));

    MenuHelp = menu(QStringLiteral("Help"), "MenuHelp");
    MenuItemHelpAbout = item(MenuHelp, QStringLiteral("About"), "MenuItemHelpAbout",
                             method(&T_Tropolog::MenuItemHelpAboutClick));

    // The speed buttons are built after the menus they mirror.
    BuildSpeedButtons();
    InstallShortcutDispatcher(this);
}

// Empty while the operator dialog does not exist.
QString T_Tropolog::ActiveOperator() const
{
    return OperatorForm ? OperatorForm->Operator->text() : QString();
}

void T_Tropolog::SetActiveOperator(const QString &Operator)
{
    if (OperatorForm)
        OperatorForm->Operator->SetText(Operator);
    // Every operator change is kept at once. During LoadContest this save returns at its first
    // check, because LoadingContest is set.
    SaveStationState();
}

// Called from CreateForms once the entry window and operator dialog exist. From then on, a band or
// mode change, or an accepted operator dialog, each saves the station state.
void T_Tropolog::ConnectStationState()
{
    const auto save = [this] { Guarded([this] { SaveStationState(); }); };
    if (LogForm) {
        connect(LogForm->Band, &QComboBox::currentIndexChanged, this, save);
        connect(LogForm->Mode, &QComboBox::currentIndexChanged, this, save);
    }
    if (OperatorForm)
        connect(OperatorForm, &QDialog::accepted, this, save);
}

void T_Tropolog::SaveStationState()
{
    // No save while a contest loads. LoadContest selects band and mode one after the other, and a
    // save in between would keep a half-restored state.
    if (!ContestOpen || LoadingContest || !ContestIni || !MainIni || !LogForm)
        return;
    TContestState state;
    state.ActiveBand = LogForm->Band->currentIndex();
    state.ActiveMode = LogForm->Mode->currentIndex();
    state.ActiveOperator = ActiveOperator();
    // One save of both; a failed write is told in the status line: a box must not take the keys
    // from the entry line, and the next change tries again.
    TIniBatch batch(*MainIni);
    // The state is kept under the contest file's path, so each contest has its own entry.
    bool ok = WriteStationState(*MainIni, ContestIni->FileName(), state);
    // The write comes first in the expression so that it still runs after an earlier failure. The
    // mode is stored as text because mode lists differ between contest types.
    ok = WriteStationLast(*MainIni, {state.ActiveOperator, LogForm->Mode->currentText()}) && ok;
    if (!batch.Commit() || !ok)
        LogForm->ShowStatusWarning(QStringLiteral("This station's band, mode and operator could not be written to %1")
                                       .arg(QDir::toNativeSeparators(MainIni->FileName())));
}

// Each cleanup step is guarded on its own, so that a failure closing the network windows does not
// skip the settings written after it.
T_Tropolog::~T_Tropolog()
{
    Guarded([this] { CloseNetworkWindows(); });
    Guarded([this] {
        // Which tool windows were open; each saves its own settings as it closes.
        const std::pair<const char *, QAction *> tools[] = {{"_Clock", MenuItemViewClock}};
        for (const auto &[section, item] : tools) {
            const bool open = item->isChecked();
            // Closing the window writes "not visible"; the real state is written after it, so the
            // next start reopens what was open.
            if (open)
                ToggleToolWindow(item);  // its close writes "not visible"
            Settings->WriteBool(QLatin1String(section), QStringLiteral("Visible"), open);
        }
        RecentList.Save(*MainIni);
        SaveFormPlacement(*MainIni, this);
        // A refused contest file counts too: it is tried again at the next start.
        if (ContestIni)
            MainIni->WriteString(MainSection, LastOpenedKey, ContestIni->FileName());
    });
    // The INI files are freed only after every write to them above.
    FreeIniFile(ContestIni);
    FreeIniFile(UserInfoIni);
    FreeIniFile(MainIni);
    Settings.reset();
    HotKey.reset();
    InputFontName = QStringLiteral("Arial");
    if (FontId >= 0)
        QFontDatabase::removeApplicationFont(FontId);
    FontId = -1;
    Translations.reset();
    // MainWindow is cleared only if it points at this window.
    if (MainWindow == this)
        MainWindow = nullptr;
}

// ---------------------------------------------------------------- start and stop

void T_Tropolog::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Only the first show runs FormShow. Later shows, after a hide or minimise, change nothing.
    if (FShown)
        return;
    FShown = true;
    Guarded([this] { FormShow(); });
}

void T_Tropolog::FormShow()
{
    // FormShow needs the entry window. Without it, nothing of the start-up runs.
    if (!LogForm)
        return;
    // EntryMode is held at 2 during the start-up steps and set to 0 only at the end. OpenContest
    // sets 0 on success, so it is set to 2 again after it.
    LogForm->EntryMode = 2;
    ApplyInputFont();
    CloseContest();
    // The open dialog is pointed at the last contest even when that contest cannot be opened, so
    // File > Open starts there.
    const QString last = NormalizeStoredPath(MainIni->ReadString(MainSection, LastOpenedKey, QString()));
    OpenDlg->selectFile(last);
    if (!last.isEmpty())
        OpenContest(last);
    else
        CloseContest();
    LogForm->EntryMode = 2;
    // The defaults file is opened after the contest. NewContest and the data form read it later
    // through ReadableDefaults.
    OpenIniFile(ExeDir + QStringLiteral("UserInfo.ini"), UserInfoIni);
    Guarded([this] { OpenSpotTables(); });
    CreateNetwork();
    // Loading and applying the options also binds the network's socket.
    if (Options) {
        Options->LoadOptions(*MainIni);
        Options->ApplyOptions();
    } else {
        ApplyNetworkOptions();
    }
    ApplyPortSetup();
    KeyerFormShow();
    // Each dock group that exists gets its stored always-on-top setting. The entry group always
    // exists at this point.
    if (PartialCallSearch)
        LoadDockGroupAlwaysOnTop(*MainIni, PartialCallSearch->Group());
    if (ShortStatistics)
        LoadDockGroupAlwaysOnTop(*MainIni, ShortStatistics->Group());
    if (KeyerStatus)
        LoadDockGroupAlwaysOnTop(*MainIni, KeyerStatus->Group());
    LoadDockGroupAlwaysOnTop(*MainIni, LogForm->Group());
    LogForm->EntryMode = 0;
    // The entry line's time is set from UTC as hours and minutes.
    LogForm->Time->SetText(TimeToHM(Clock::UtcNow().time()));
    LogForm->AlignEntryControls();
    LogForm->RefreshScoreInfo();
    // The program-wide call-field hotkey is registered only when the option is on.
    if (Options && Options->BringToCallGlobaly->isChecked())
        RegisterCallFieldHotKey(Options->HotKeySetFocusOnCall->keySequence());
    if (LogForm->Log)
        LogForm->Log->ClearEntry();
    TellMissingCountryTable();
    AskFTPPasswordsAtStart();
}

void T_Tropolog::ApplyInputFont()
{
    if (!LogForm)
        return;
    // Only the font family is replaced; each control keeps its size and style. Controls the entry
    // window has not created are skipped.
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
    // Closing is never refused: the function always returns true.
    if (!LogForm)
        return true;
    // The entry line's Escape runs before anything is saved.
    LogForm->EscapeClick();
    // Options and window places go to the file in one save, so that a failed one is told once
    // and leaves the file as it was.
    TIniBatch batch(*MainIni);
    if (KeyerStatus)
        SaveDockGroup(*MainIni, KeyerStatus->Group(), MenuItemViewKeyerStatus);
    SaveStatisticsForms();
    bool saved = !Options || Options->SaveOptions(*MainIni);
    if (PartialCallSearch)
        SaveDockGroup(*MainIni, PartialCallSearch->Group(), MenuItemViewPartialCallSearch);
    if (Frequencies)
        SaveDockGroup(*MainIni, Frequencies->Group(), MenuItemViewFrequencies);
    SaveDockGroup(*MainIni, LogForm->Group(), MenuItemViewLog);
    SaveKeyerStatus();
    // The grid's column layout is saved only in EntryMode 0.
    if (LogForm->EntryMode == 0)
        LogForm->Grid->SaveLayout();
    // Commit is evaluated first so it runs even when SaveOptions already failed.
    saved = batch.Commit() && saved;
    if (!saved)
        MessageDlg(QStringLiteral("The options could not be written to %1. Make sure the file and its folder "
                                  "can be written to and the disk is not full.")
                       .arg(QDir::toNativeSeparators(MainIni->FileName())),
                   mtError, mbOK);
    return true;
}

void T_Tropolog::FormClose()
{
    // The station state goes to the main INI file, then the contest state to the contest file.
    // SaveContestState does nothing when no contest is open.
    UnregisterCallFieldHotKey();
    SaveStationState();
    SaveContestState(ContestIni.get());
}

void T_Tropolog::closeEvent(QCloseEvent *Event)
{
    bool allowed = true;
    // If FormCloseQuery throws, allowed stays true and the window closes anyway.
    Guarded([&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        Event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    Event->accept();
    // Closed is sent only once the close has been accepted.
    emit Closed();
}

// ---------------------------------------------------------------- contests

bool T_Tropolog::OpenContest(const QString &Name)
{
    // Any open contest is closed first. A name that does not exist returns false without a
    // message, in line with TContestFileCheck::Missing.
    const QString FileName = NormalizeStoredPath(Name);
    CloseContest();
    FreeIniFile(ContestIni);
    if (!QFileInfo::exists(FileName))
        return false;
    OpenIniFile(FileName, ContestIni);
    // Written now, not only at exit: a restart after a crash reopens this contest.
    MainIni->WriteString(MainSection, LastOpenedKey, FileName);
    if (const QString error = ContestIni->ReadErrorText(); !error.isEmpty()) {
        ShowMessage(error + QStringLiteral(" The contest was not opened."));
        return false;
    }
    // Checks that the table file exists and that the version marks match. A failure is shown and
    // leaves no contest open.
    const TContestFileCheck check = CheckContestFile(FileName, *ContestIni);
    if (check != TContestFileCheck::Ok) {
        ShowMessage(ContestFileCheckMessage(check));
        return false;
    }
    // LoadContest sets ContestOpen through OpenContestTables. A file that passes the check but
    // whose table fails still joins the recent list, and the result is false.
    LoadContest();
    UpdateTitle();
    if (LogForm)
        LogForm->EntryMode = 0;
    RecentList.Add(FileName);
    // The recent list is written at once, as well as at exit.
    RecentList.Save(*MainIni);
    RebuildRecentMenu();
    if (Clock)
        Clock->LoadSettings();
    return ContestOpen;
}

void T_Tropolog::LoadContest()
{
    // The flag is cleared by the guard when the function is left, even by an exception. While it
    // is set, SaveStationState does nothing.
    LoadingContest = true;
    struct TLoaded {
        bool &Loading;
        ~TLoaded() { Loading = false; }
    } loaded{LoadingContest};
    // The contest data is read from the file before anything is closed. CloseContest then drops
    // the old contest object before its table is replaced.
    DataForm->LoadContestData(*ContestIni);
    CloseContest();
    const QString table = ContestTableFileOf(ContestIni->FileName());
    OpenContestTables(table);

    // The contest type is stored as text in [General] ContestType and turned into a kind here.
    const TContestKind kind = ContestTypeIndex(ContestIni->ReadString(QStringLiteral("General"), QStringLiteral("ContestType"), QString()));
    std::unique_ptr<TCustomLog> log = CreateContestLog(kind, ProgramName, VersionText, DBF->ContestDatabase());
    // For "/x/y/a.dat" the folder is "/x/y" and the table name is "a.dat".
    log->DatabaseName = QFileInfo(table).absolutePath();
    log->TableName = QFileInfo(table).fileName();
    ApplyHeaderToLog(DataForm->Data().Header, *log);
    // The own exchange (KVP's year of the first licence) counts as a multiplier.
    log->OwnExchange = DataForm->Data().LetnicaLicence;
    log->DefaultCall = Settings->ReadString(QStringLiteral("General"), QStringLiteral("DefaultCall"), QString());
    // DefaultUL is the stored default locator; "JN" is used when the setting is missing.
    log->DefaultWWL = Settings->ReadString(QStringLiteral("General"), QStringLiteral("DefaultUL"), QStringLiteral("JN"));
    LogForm->SetLog(std::move(log));
    UpdateImportExportMenu();
    DataForm->ApplyToEntryWindow();
    // The call library is opened only with an open contest table.
    if (ContestOpen)
        OpenLibraryTables();

    // This station's own state; the contest file's band for a contest it has not kept one for.
    // The file is shared by every station and holds the state of the last one that wrote it, so
    // the operator and mode are then the ones this station last had in any contest (the file's
    // only for a station that never kept any).
    const std::optional<TContestState> own = ReadStationState(*MainIni, ContestIni->FileName());
    // Example: with no kept state, band and mode come from the contest file. If [Station] holds
    // operator and mode "CW", those replace them, and findText gives -1 when "CW" is not in this
    // contest's list, so mode 0 is used.
    TContestState state = own ? *own : ReadContestState(*ContestIni);
    // Names the file the operator came from, for the notice below.
    QString operatorIni = own ? MainIni->FileName() : ContestIni->FileName();
    if (!own)
        if (const std::optional<TStationLast> last = ReadStationLast(*MainIni)) {
            state.ActiveOperator = last->Operator;
            state.ActiveMode = qMax(LogForm->Mode->findText(last->Mode), 0);
            operatorIni = MainIni->FileName();
        }
    // An operator the contact rows cannot hold is not used: the one typed next is.
    if (const QString fault = OperatorFault(state.ActiveOperator); !fault.isEmpty()) {
        ShowNotice(QStringLiteral("The operator read from %1 is not used: %2. Set the operator with OPON.")
                       .arg(QDir::toNativeSeparators(operatorIni), fault),
                   mtWarning);
        state.ActiveOperator.clear();
    }
    // The save inside SetActiveOperator does nothing here, since LoadingContest is still set.
    SetActiveOperator(state.ActiveOperator);
    LogForm->EntryMode = 2;
    // The index changes fire the station state save, which returns while LoadingContest is set.
    SelectIndex(LogForm->Band, state.ActiveBand);
    SelectIndex(LogForm->Mode, state.ActiveMode);
    if (LogForm->Log)
        LogForm->Log->ClearEntry();
    LogForm->RefreshScoreInfo();
    FillPacketSpotsBands();
    // Kept at once, so that a crash before the first change does not fall back on the file.
    LoadingContest = false;
    SaveStationState();
}

bool T_Tropolog::OpenContestTables(const QString &TableFile)
{
    // Repair or refusal happens before the table is opened by DBF. Its message, such as repaired
    // rows or a busy table, is shown even when the table then opens.
    const TTableOpenResult result = OpenOrRepairTable(TableFile);
    if (!result.Message.isEmpty())
        ShowMessage(result.Message);
    bool open = false;
    if (result.IsOpen()) {
        // A database error on any step closes the table again in reverse order. Only a busy error
        // shows its own text.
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
    // Data entry and the band list are enabled only with an open table.
    ContestOpen = open;
    LogForm->PanelVnosPodatkov->setEnabled(open);
    LogForm->Band->setEnabled(open);
    UpdateMenuState();
    FocusCall();
    return open;
}

void T_Tropolog::OpenLibraryTables()
{
    // The library name comes from the contest object, so LoadContest calls this after SetLog.
    const QString name = LogForm->Log ? LogForm->Log->LibraryTableName : QString();
    try {
        // The previous library is always closed, so a contest without one does not keep the last
        // contest's library.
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
    // Cleared before anything closes, so the menus and entry panel are disabled first.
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

void T_Tropolog::UpdateMenuState()
{
    // The menus follow ContestOpen alone; UpdateCommandState then sets the command-driven items
    // and buttons.
    if (LogForm)
        LogForm->Group()->setEnabled(ContestOpen);
    MenuImportExport->setEnabled(ContestOpen);
    MenuSettings->setEnabled(ContestOpen);
    MenuItemSettingsUserData->setEnabled(ContestOpen);
    MenuView->setEnabled(ContestOpen);
    MenuItemViewLog->setEnabled(ContestOpen);
    MenuItemFileSaveAs->setEnabled(ContestOpen);
    UpdateCommandState();
}

void T_Tropolog::UpdateImportExportMenu()
{
    const TCustomLog *log = LogForm ? LogForm->Log.get() : nullptr;
    // Everything is hidden first, separators included. Only the listed items are shown again, as
    // the contest object allows.
    for (QAction *item : MenuImportExport->actions())
        item->setVisible(false);
    MenuItemExportWizard->setVisible(true);
    MenuItemExportNotes->setVisible(true);
    MenuItemImportFromTropolog->setVisible(true);
    MenuItemExportToEDI->setVisible(log && log->CanExportEDI);
    MenuItemExportToADIF->setVisible(log && log->CanExportADIF);
    MenuItemExportToCabrillo->setVisible(log && log->CanExportCabrillo);
    MenuItemExportContestReport->setVisible(log && log->CanExportReport);
    MenuItemImportFromEDI->setVisible(log && log->CanImportEDI);
    MenuItemImportFromADIF->setVisible(log && log->CanImportADIF);
    MenuItemImportFromCabrillo->setVisible(log && log->CanImportCabrillo);
    // The text and summit exports stay hidden while a contest is open.
    const bool open = log != nullptr;
    MenuItemExportQSOsToTxt->setVisible(!open);
    MenuItemExportToSOTAActivator->setVisible(!open);
    MenuItemExportToSOTAChaser->setVisible(!open);
    MenuItemImportSeparator->setVisible(!open);
}

// Also used by Save As as the writer of the new contest file, then on the temporary INI file
// rather than ContestIni.
bool T_Tropolog::SaveContestState(TIniFile *Ini)
{
    // Returns true when there is nothing to save, so closing without a contest reports no failure.
    if (!ContestOpen || !Ini || !LogForm || !DataForm)
        return true;
    TContestState state;
    state.ActiveBand = LogForm->Band->currentIndex();
    state.ActiveMode = LogForm->Mode->currentIndex();
    state.ActiveOperator = ActiveOperator();
    // One save: the file holds either all of the state or what it held before.
    TIniBatch batch(*Ini);
    bool ok = WriteContestState(*Ini, state);
    // Each write runs even if an earlier one failed. The batch then keeps either everything or the
    // file's previous content.
    ok = DataForm->SaveContestData(*Ini) && ok;
    ok = batch.Commit() && ok;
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
    // For example "<TName> (<absolute path of the .vhf>) - <credit>". The title is set only when
    // it changes.
    const QString caption = ContestIni->ReadString(QStringLiteral("General"), QStringLiteral("TName"), QString()) +
                            QStringLiteral(" (") + QFileInfo(ContestIni->FileName()).absoluteFilePath() +
                            QStringLiteral(")") + QStringLiteral(" - ") + Credit;
    if (windowTitle() != caption)
        setWindowTitle(caption);
    // The entry window's caption is today's UTC date in the system's short format, the call, the
    // sent locator and the active operator.
    if (LogForm && DataForm)
        LogForm->Group()->SetCaption(QLocale::system().toString(Clock::UtcNow().date(), QLocale::ShortFormat) +
                                     QStringLiteral(", ") + DataForm->Call->text() + QStringLiteral(" - ") +
                                     DataForm->WWL_sent->text() + QStringLiteral(" op. ") + ActiveOperator());
}

bool T_Tropolog::NewContest(const QString &FileName)
{
    // Kept so that a failed creation can reopen the contest that was open.
    const QString previous = ContestOpen && ContestIni ? ContestIni->FileName() : QString();
    // Closed first: the files of an open contest cannot be replaced under it.
    CloseContest();
    FreeIniFile(ContestIni);
    QString error;
    // Removes old files of the same name. This stops at the first file that cannot be deleted, and
    // its name is then in error.
    bool created = DeleteContestFiles(FileName, error);
    if (created) {
        try {
            // The table is created before the INI file. A failure leaves no contest file, and the
            // previous contest is reopened.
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
    // The version marks are written first, so that CheckContestFile accepts the file when
    // OpenContest opens it at the end.
    WriteVersionMarks(*ContestIni);
    DataForm->LoadContestData(*ContestIni);
    // Defaults are taken only when the option is on and the defaults file reads without error. The
    // contest name is cleared and both dates are set to today's UTC date.
    if (TIniFile *defaults = LoadDefaultOnNew() ? ReadableDefaults(UserInfoIni.get()) : nullptr) {
        DataForm->LoadContestGeneral(*defaults);
        DataForm->ContestName->clear();
        DataForm->DateStart->setDate(Clock::UtcNow().date());
        DataForm->DateEnd->setDate(Clock::UtcNow().date());
        DataForm->LoadResponsibleOperator(*defaults);
    }
    // A new contest always starts at the first contest type, defaults or not.
    DataForm->ContestType->setCurrentIndex(0);
    DataForm->ShowModal();
    UpdateTitle();
    // A failed write is reported, and the contest is still opened by name.
    if (!DataForm->SaveContestData(*ContestIni))
        MessageDlg(QStringLiteral("The contest file %1 could not be written: %2")
                       .arg(QDir::toNativeSeparators(FileName), ContestIni->LastWriteError()),
                   mtError, mbOK);
    return OpenContest(FileName);
}

bool T_Tropolog::SaveContestAs(const QString &FileName)
{
    // Save As needs the open contest's database to copy from.
    if (!ContestOpen || !ContestIni || !DBF->ContestDatabase()) {
        ShowMessage(QStringLiteral("Please open a contest first."));
        return false;
    }
    // Saving onto the open contest's own file does nothing and returns false; SameFile also
    // resolves links and other spellings.
    if (SameFile(FileName, ContestIni->FileName()))
        return false;
    QString error;
    // The copy writes the contest file through SaveContestState, so the new file gets the current
    // state and contest data. On failure the source stays open and untouched.
    if (!CopyContestTo(*DBF->ContestDatabase(), FileName, [this](TIniFile &ini) { return SaveContestState(&ini); },
                       error)) {
        MessageDlg(QStringLiteral("The contest could not be saved as %1: %2").arg(QDir::toNativeSeparators(FileName), error),
                   mtError, mbOK);
        return false;
    }
    FreeIniFile(ContestIni);
    // The new file is opened in place of the old one. This also makes it the last opened and puts
    // it first in the recent list.
    const bool open = OpenContest(FileName);
    FocusCall();
    return open;
}

void T_Tropolog::RebuildRecentMenu()
{
    for (int i = 0; i < RecentItems.size(); ++i) {
        const QString file = i < RecentList.Files.size() ? RecentList.Files[i] : QString();
        QString caption = file;
        // A single & would be read as a mnemonic mark: "R&D.vhf" is shown through the text
        // "R&&D.vhf". The data keeps the real path for the click.
        RecentItems[i]->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        RecentItems[i]->setData(file);
        // Items beyond the list, up to Count, are hidden.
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
    // Only with no earlier choice, or a folder as the choice, does the dialog start in the program
    // folder. Otherwise it stays where the last use left it.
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
    // Cancelling returns the keys to the call field at once. An accepted name continues in
    // SaveContestAs.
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
    // Nothing to edit without a contest file.
    if (!ContestIni)
        return;
    // The sent locator before editing, compared afterwards to decide whether the score must be
    // recalculated.
    const QString locator = DataForm->WWL_sent->text();
    // The contest object is built again below, which clears the entry line: a contact being
    // typed is held and given back, with the keys in the field that had them.
    LogForm->HoldEntryLine();
    // Post-contest entry stays on; browsing ends, as the grid opens again at its end.
    const int entryMode = LogForm->EntryMode == 3 ? 3 : 0;
    DataForm->ShowModal();
    SaveContestState(ContestIni.get());
    // The contest is saved and then loaded again, so the edited data rebuilds the contest object
    // and menus.
    LoadContest();
    // The contest is open again: the clock's duties on the entry line resume.
    LogForm->EntryMode = entryMode;
    // Only a changed sent locator recalculates the score, and only with a database behind the
    // contest object.
    if (DataForm->WWL_sent->text() != locator && LogForm->Log && LogForm->Log->Database())
        LogForm->Log->RecalculateScore();
    UpdateTitle();
    LogForm->ApplyColumnLayout();
    LogForm->GiveBackHeldLine();
}

bool T_Tropolog::ReopenContestFile()
{
    // Not under a dialog (User data holds the entry line itself) nor while a contest loads: the
    // next tick or store asks again.
    if (!ContestIni || LoadingContest || QApplication::activeModalWidget())
        return false;
    LogForm->HoldEntryLine();
    const int entryMode = LogForm->EntryMode == 3 ? 3 : 0;
    // The station state is kept before reloading, so LoadContest restores this station's band,
    // mode and operator.
    SaveStationState();
    LoadContest();
    LogForm->EntryMode = entryMode;
    UpdateTitle();
    LogForm->ApplyColumnLayout();
    LogForm->GiveBackHeldLine();
    // The notice names the table file and is only shown when the contest opened again.
    if (ContestOpen)
        LogForm->HoldNotice(QStringLiteral("%1 was replaced on disk: the contest is read again from it")
                                .arg(QDir::toNativeSeparators(ContestTableFileOf(ContestIni->FileName()))));
    return ContestOpen;
}

namespace {

// The name filter shared by the EDI export and import dialogs.
const QString EdiFilter = QStringLiteral("Electronic Data Interchange (EDI) (*.edi)");

}

void T_Tropolog::MenuItemExportToEDIClick()
{
    if (ContestOpen && ContestIni && LogForm->Log) {
        TCustomLog &log = *LogForm->Log;
        const TContestHeader header = DataForm->Data().Header;
        const TBandIndex band = LogForm->BandIndex();
        // The check box chooses the file-naming scheme passed to ProposedEdiFileName. Without the
        // options dialog it counts as off.
        const bool s5 = Options && Options->CheckEdiS5Filenameing->isChecked();
        SaveDlg->setWindowTitle(QStringLiteral("Export to EDI"));
        SaveDlg->setNameFilter(EdiFilter);
        SaveDlg->setDefaultSuffix(QStringLiteral("edi"));
        SaveDlg->setDirectory(QFileInfo(ContestIni->FileName()).absolutePath());
        // The proposed name is built from the header, contest kind and active band. The dialog
        // starts in the contest file's folder.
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
    // Stays empty when the dialog is cancelled, and the import is still called with it.
    QString fileName;
    if (OpenDlg->exec() == QDialog::Accepted && !OpenDlg->selectedFiles().isEmpty())
        fileName = OpenDlg->selectedFiles().first();

    // A copy of the contest data. The import writes into its header, and the copy is handed back
    // to the form only when rows were imported.
    TContestData data = DataForm->Data();
    const TEdiImportResult result =
        ImportFromEDI(fileName, data.Header, *LogForm->Log, MessageDlg, [](const QString &Text) {
            if (LogForm)
                LogForm->PanelStatus->setText(Text);
        });
    // A failed import changed nothing: the dialog and the entry window stay as they are.
    if (result == TEdiImportResult::Failed)
        return;
    // Any result other than Failed applies the form's data to the contest object and refreshes the
    // grid, title and score.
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
    // The group is floated first, so that both a stored placement and the default docking start
    // from a floating group.
    LogForm->FloatGroup();
    // The group's INI section decides. If it exists, the stored placement is used and nothing else
    // is done here.
    if (MainWindow->MainIni->SectionExists(group->IniSection)) {
        LoadDockGroup(*MainWindow->MainIni, group, MainWindow->MenuItemViewLog);
        return;
    }
    group->MenuItem = MainWindow->MenuItemViewLog;
    QSize size = MainWindow->DockSite1->viewport()->size();
    // Early on, the viewport may not have its size yet. Below 400x200, the window size less 4x60
    // is used: 1024x700 gives 1020x640.
    if (size.width() < 400 || size.height() < 200)
        size = MainWindow->size() - QSize(4, 60);
    group->ManualDock(MainWindow->DockSite1, QRect(QPoint(0, 0), size));
    MainWindow->MenuItemViewLog->setChecked(true);
    group->setVisible(true);
}

}

namespace {

// What the options reach on the main window.
void ConnectOptionsToMainWindow()
{
    // Each operation checks MainWindow, because the options dialog may call it after the window
    // has gone.
    TOptionsOperations &o = Options->Operations;
    o.SetInputFont = [](const QString &FontName) {
        if (!MainWindow)
            return;
        MainWindow->InputFontName = FontName;
        MainWindow->ApplyInputFont();
    };
    o.ShowFTPUploadButton = [](bool Visible) {
        if (MainWindow)
            MainWindow->SpeedBtnFTPUpload->setVisible(Visible);
    };
    o.ShowPublishButton = [](bool Visible) {
        if (MainWindow)
            MainWindow->SpeedBtn_Publish->setVisible(Visible);
    };
    o.EnableClusterButtons = [](bool Enabled) {
        if (!MainWindow)
            return;
        // Kept on the window and applied through UpdateCommandState, together with the other
        // conditions of those buttons.
        MainWindow->ClusterButtonsAllowed = Enabled;
        MainWindow->UpdateCommandState();
    };
}

}

void CreateForms(const std::function<void(int Steps)> &Step)
{
    // Step may be empty. The steps sent below add up to 28; each count covers the forms made in
    // that part, as the comments name them.
    auto step = [&Step](int Steps) {
        if (Step)
            Step(Steps);
    };
    // The main window comes first. Its constructor runs while LogForm and the other forms are
    // still null, and every check of them there sees nothing.
    MainWindow = new T_Tropolog;
    ExportWizard = new T_ExportWizard(MainWindow);
    step(1);
    CreateNetworkForms(0);  // frequencies
    step(1);
    CountryForm = new T_CountryForm;
    step(1);
    SetDateTime = new T_SetDateTime(MainWindow);
    step(2);
    CreateShortStatisticsForms();  // short statistics, QSO map
    step(1 + 2);
    DBF = new T_DBF;
    CreateNetworkForms(1);
    step(1);
    // The entry window reads the main INI file. PlaceEntryWindow needs both the window and its Log
    // menu item.
    LogForm = new T_LogForm(nullptr, MainWindow->MainIni.get());
    PlaceEntryWindow();
    step(1);
    CreateKeyerStatus();
    step(1);
    // The audio device lists are set before T_Options is built.
    T_Options::DefaultAudioLists.InputDevices = [] { return AudioInputDeviceNames(); };
    T_Options::DefaultAudioLists.OutputDevices = [] { return AudioOutputDeviceNames(); };
    T_Options::DefaultAudioLists.Mixers = [] { return MixerNames(); };
    T_Options::DefaultAudioLists.MixerLines = [](int Mixer) { return MixerLineNames(Mixer); };
    T_Options::DefaultAudioLists.FormatText = [](int Format) { return PCMFormatDescription(Format); };
    Options = new T_Options;
    step(1);
    CreateNetworkForms(2);  // spot dialog
    step(1);
    Simulate = new T_Simulate(MainWindow);
    step(2);
    OperatorForm = new T_Operator(MainWindow);
    step(1 + 2 + 1);  // operator dialog, shortcuts help, statistics
    DataForm = new T_DataForm(MainWindow);
    // Both are read at call time through MainWindow. The defaults file passes through
    // ReadableDefaults, so a file with a read error reaches the data form as nullptr.
    DataForm->UserInfoIni = [] { return MainWindow ? ReadableDefaults(MainWindow->UserInfoIni.get()) : nullptr; };
    DataForm->ContestIni = [] { return MainWindow ? MainWindow->ContestIni.get() : nullptr; };
    step(1);
    EditQSONumber = new T_EditQSONumber(MainWindow);
    step(1);
    CreateKeyerForms();  // messages, keyer
    step(1 + 1 + 1);  // and prefixes
    CreateNetworkForms(3);  // DX cluster
    step(1);
    PartialCallSearch = new T_PartialCallSearch;
    PartialCallSearch->LoadPlacement(*MainWindow->MainIni, MainWindow->MenuItemViewPartialCallSearch);
    step(3);
    CreateStatisticsForm();

    // The entry window reaches the main window only through these peers. Each one checks
    // MainWindow, because the entry window may call them after the window is deleted.
    LogForm->Peers.UpdateTitle = [] {
        if (MainWindow)
            MainWindow->UpdateTitle();
    };
    LogForm->Peers.FileExit = [] {
        if (MainWindow)
            MainWindow->close();
    };
    LogForm->Peers.MainWindowCreated = [] { return MainWindow && MainWindow->Created; };
    LogForm->Peers.ReopenContest = [] { return MainWindow && MainWindow->ReopenContestFile(); };
    WireNetworkPeers();
    // Network windows reopen only after their peers are wired.
    MainWindow->ReopenNetworkWindows();
    LogForm->Peers.PostContestCommand = [] {
        if (MainWindow)
            MainWindow->MenuItemViewPostContestClick();
    };
    LogForm->Peers.ClockSetTexts = [](const QString &Number, const QString &Time) {
        if (MainWindow && MainWindow->Clock)
            MainWindow->Clock->SetTexts(Number, Time);
    };
    // These run after every form exists. ConnectStationState needs LogForm and OperatorForm, and
    // UpdateCommandState needs the commands just connected.
    ConnectOptionsToMainWindow();
    MainWindow->ConnectStationState();
    MainWindow->ConnectMainCommands();
    MainWindow->UpdateCommandState();
}

void DestroyForms()
{
    // Each global is set to nullptr after its delete, so code running later sees no form instead
    // of a deleted one.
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
    // The main window goes last among the forms. Its destructor writes the recent list, placements
    // and last contest, then frees the INI files.
    delete MainWindow;
    MainWindow = nullptr;
    // Settings that another program kept from their files until now: written at the last, or told.
    QStringList errors;
    // Runs after every INI file has been freed and written.
    if (!WriteWaitingIniChanges(FileLockTimeoutMs, &errors))
        MessageDlg(QStringLiteral("Settings changed in this run could not be written and are lost:\n") +
                       errors.join(QLatin1Char('\n')),
                   mtError, mbOK);
}
