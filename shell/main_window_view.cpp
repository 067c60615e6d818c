// The main window's View menu, speed buttons, Settings > Options, post-contest entry, Lock view,
// the shortcut dispatcher and the call-field hot key.
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/log_grid_model.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "entry/peer_operations.h"
#include "frame/dock_group.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "frame/vesta_db_grid.h"
#include "frame/placement.h"
#include "frame/vesta_form.h"
#include "frame/window_geometry.h"
#include "frame/vesta_settings.h"
#include "platform/global_hot_key.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "net/band_map_form.h"
#include "net/chat_form.h"
#include "shell/clock_window.h"
#include "shell/main_window.h"
#include "shell/small_windows.h"
#include "shell/version.h"
#include "shell/translations.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTime>
#include <QToolBar>
#include <QToolButton>

// ---------------------------------------------------------------- speed buttons

void T_Tropolog::BuildSpeedButtons()
{
    // The bar is fixed in place and its toggle action is hidden, so the button row cannot be
    // moved, floated or hidden from a toolbar menu.
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBarShortcuts"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, bar);
    PanelShortcuts = new QWidget(bar);
    PanelShortcuts->setObjectName(QStringLiteral("PanelShortcuts"));
    auto *layout = new QHBoxLayout(PanelShortcuts);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    bar->addWidget(PanelShortcuts);
    // Each button takes no focus, so clicking it leaves typing in the entry fields undisturbed.
    // Every handler runs inside Guarded.
    auto button = [this, layout](const char *name, const QString &caption, const QString &hint,
                                 std::function<void()> handler) {
        auto *b = new QToolButton(PanelShortcuts);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [handler] { Guarded(handler); });
        return b;
    };
    SpeedBtn_Recalculate = button("SpeedBtn_Recalculate", QStringLiteral("Recalc"), QStringLiteral("Recalculate score"),
                                  [this] { SpeedBtn_RecalculateClick(); });
    SpeedBtn_Statistics = button("SpeedBtn_Statistics", QStringLiteral("Stat"), QStringLiteral("Show statistics"),
                                 [this] { MenuItemViewStatisticsClick(); });
    SpeedButton1 = button("SpeedButton1", QStringLiteral("CQ FREQ"), QString(), [] {
        if (LogForm)
            LogForm->StoreCQFrequency();
    });
    // CAT goes through the ToggleCAT command, which may be unset; UpdateCommandState disables the
    // button in that case.
    SpeedBtn_CAT = button("SpeedBtn_CAT", QStringLiteral("CAT"), QStringLiteral("Enable CIV interfacing"),
                          [this] { CallPeer(Commands.ToggleCAT); });
    SpeedBtn_DXCluster = button("SpeedBtn_DXCluster", QStringLiteral("DXC"), QStringLiteral("Connect to DX cluster"),
                                [this] { CallPeer(Commands.DXClusterConnect); });
    SpeedBtn_DXClSHDX = button("SpeedBtn_DXClSHDX", QStringLiteral("SH/DX"), QStringLiteral("Send SH/DX to DXCluster"),
                               [this] { CallPeer(Commands.DXClusterSHDX); });
    SpeedBtn_SPOT = button("SpeedBtn_SPOT", QStringLiteral("SPOT"), QString(), [] {
        if (LogForm)
            CallPeer(LogForm->Peers.AnnounceDXSpot);
    });
    SpeedBtn_Publish = button("SpeedBtn_Publish", QStringLiteral("PUBLISH"), QString(), [this] { CallPeer(Commands.Publish); });
    // Stays hidden until CreateStatisticsForm sets its visibility from the options.
    SpeedBtn_Publish->hide();
    // Built by hand as a push button, but with the same no-focus policy and Guarded handler as the
    // helper gives.
    SpeedBtnFTPUpload = new QPushButton(QStringLiteral("FTP Upload"), PanelShortcuts);
    SpeedBtnFTPUpload->setObjectName(QStringLiteral("SpeedBtnFTPUpload"));
    SpeedBtnFTPUpload->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(SpeedBtnFTPUpload);
    connect(SpeedBtnFTPUpload, &QPushButton::clicked, this, [this] { Guarded([this] { CallPeer(Commands.FTPUpload); }); });
    // The stretch keeps the buttons packed at the left.
    layout->addStretch();
}

// Each menu item is enabled exactly when its command function is set. The speed buttons also need
// an open contest, and the cluster buttons need ClusterButtonsAllowed as well.
void T_Tropolog::UpdateCommandState()
{
    // Generic because the Commands members are std::function objects of differing types; each is
    // tested only for being set.
    auto set = [](QAction *item, const auto &operation) { item->setEnabled(bool(operation)); };
    set(MenuItemExportWizard, Commands.ExportWizard);
    set(MenuItemExportToADIF, Commands.ExportToADIF);
    set(MenuItemExportToCabrillo, Commands.ExportToCabrillo);
    set(MenuItemExportContestReport, Commands.ContestReport);
    set(MenuItemExportNotes, Commands.Notes);
    set(MenuItemExportQSOsToTxt, Commands.ExportQSOsToTxt);
    set(MenuItemExportToSOTAActivator, Commands.ExportToSOTAActivator);
    set(MenuItemExportToSOTAChaser, Commands.ExportToSOTAChaser);
    set(MenuItemImportFromTropolog, Commands.ImportFromTropolog);
    set(MenuItemImportFromADIF, Commands.ImportFromADIF);
    set(MenuItemImportFromCabrillo, Commands.ImportFromCabrillo);
    set(MenuItemSettingsPortSetup, Commands.PortSetup);
    set(MenuItemSettingsKeyer, Commands.KeyerMessages);
    set(MenuItemTestSimulate, Commands.SimulateContest);
    set(MenuItemTestStatusBar, Commands.ShowStatusBar);
    set(MenuItemViewKeyerStatus, Commands.KeyerStatusGroup);
    set(MenuItemViewShortStatistics, Commands.ShortStatisticsGroup);
    set(MenuItemViewQSOMap, Commands.QSOMapGroup);
    set(MenuItemViewFrequencies, Commands.FrequenciesGroup);
    set(MenuItemViewDXCluster, Commands.DXClusterForm);
    set(MenuItemDatabaseViewDBF, Commands.DBFForm);
    MenuItemViewStatistics->setEnabled(ContestOpen && Commands.ShowStatistics);
    // Buttons that act on the contest wait for one.
    SpeedBtn_Recalculate->setEnabled(ContestOpen);
    SpeedBtn_Statistics->setEnabled(ContestOpen && Commands.ShowStatistics);
    SpeedButton1->setEnabled(ContestOpen);
    SpeedBtn_CAT->setEnabled(bool(Commands.ToggleCAT));
    SpeedBtn_DXCluster->setEnabled(ClusterButtonsAllowed && Commands.DXClusterConnect);
    SpeedBtn_DXClSHDX->setEnabled(ClusterButtonsAllowed && Commands.DXClusterSHDX);
    // SPOT needs all of these: cluster buttons allowed, an open contest, an entry window and its
    // AnnounceDXSpot hook.
    SpeedBtn_SPOT->setEnabled(ClusterButtonsAllowed && ContestOpen && LogForm && LogForm->Peers.AnnounceDXSpot);
    SpeedBtn_Publish->setEnabled(ContestOpen && Commands.Publish);
    SpeedBtnFTPUpload->setEnabled(ContestOpen && Commands.FTPUpload);
}

// Recalculates the score, refreshes the score display, then returns the cursor to the call field.
void T_Tropolog::SpeedBtn_RecalculateClick()
{
    if (!ContestOpen || !LogForm || !LogForm->Log)
        return;
    LogForm->Log->RecalculateScore();
    LogForm->RefreshScoreInfo();
    FocusCallField();
}

// ---------------------------------------------------------------- View menu

void T_Tropolog::FocusCallField()
{
    if (LogForm)
        LogForm->FocusEntryControl(LogForm->Call);
}

void T_Tropolog::ReturnKeysAfterWindow()
{
    if (LogForm)
        LogForm->ReturnKeysAfterWindow();
}

// Flips the group's visibility. When shown, it is raised and set always on top; the menu tick
// follows, and focus returns to the call field either way.
void T_Tropolog::ToggleDockWindow(TVestaDockGroup *Group, QAction *MenuItem)
{
    const bool show = !Group->isVisible();
    Group->setVisible(show);
    if (show) {
        Group->raise();
        // A floating group lives in its own top-level window, which must be raised too; a docked
        // group's window is the main window itself.
        if (QWidget *host = Group->window(); host != this)
            host->raise();
        Group->SetAlwaysOnTop(true);
    }
    MenuItem->setChecked(show);
    FocusCallField();
}

// The menu tick is read back from the form after the change rather than assumed.
void T_Tropolog::ToggleDockForm(QWidget *Form, QAction *MenuItem)
{
    Form->setVisible(!Form->isVisible());
    MenuItem->setChecked(Form->isVisible());
}

namespace {

// Tells the main window when a tool window is closed by any means.
class TToolCloseFilter : public QObject {
public:
    // Parented to the owner, so the filter is deleted with the main window.
    TToolCloseFilter(T_Tropolog *Owner) : QObject(Owner), FOwner(Owner) {}

protected:
    // Returns false, so the close always goes ahead; only close events of TVestaForm windows are
    // reported.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Close)
            if (auto *form = qobject_cast<TVestaForm *>(Watched)) {
                Guarded([&] { FOwner->ToolWindowClose(form); });
            }
        return false;
    }

private:
    T_Tropolog *FOwner;
};

}

void T_Tropolog::ToggleToolWindow(QAction *MenuItem)
{
    // The clock; the other tool windows have toggles of their own.
    if (MenuItem != MenuItemViewClock)
        return;
    if (Clock) {
        Clock->close();
    } else {
        // A stored left position shows the clock has been placed before; only a clock with none
        // gets the default spot.
        const bool placed = !Settings->ReadString(QStringLiteral("_Clock"), QStringLiteral("FormLeft"), QString()).isEmpty();
        Clock = TVestaForm::Create<T_Clock>(this, Settings.get());
        Clock->installEventFilter(new TToolCloseFilter(this));
        // Never placed before: at the right of the main window, below its menus and buttons.
        if (!placed) {
            const QRect main = geometry();
            // For example, main top 100, menu bar 22 and button panel 30 give 100+22+30+8 = 160.
            const int top = main.top() + (menuBar() ? menuBar()->sizeHint().height() : 0) +
                            (PanelShortcuts ? PanelShortcuts->sizeHint().height() : 0) + 8;
            const QSize size = Clock->frameGeometry().size();
            // Left is right edge minus width minus 8, but never left of the main window. For
            // example, right 999 with width 200 gives 791. The result goes through ClampToDesktop
            // with the desktop size.
            Clock->move(ClampToDesktop(qMax(main.left(), main.right() - size.width() - 8), top, size.width(),
                                       size.height(), DesktopSize()));
        }
        Clock->show();
        // Written now, not only at exit: a restart after a crash opens it again where it was.
        Clock->SaveSettings();
        Settings->WriteBool(QStringLiteral("_Clock"), QStringLiteral("Visible"), true);
    }
    // close() delivers the close event at once, so ToolWindowClose has already cleared Clock and
    // the tick comes off.
    MenuItem->setChecked(Clock != nullptr);
}

// The "Closing" property makes a second close event for the same window return early. deleteLater
// is used because this runs inside the window's own close handling.
void T_Tropolog::ToolWindowClose(TVestaForm *Window)
{
    if (!Window || Window->property("Closing").toBool())
        return;
    Window->setProperty("Closing", true);
    Window->SaveSettings();
    // Only the clock has its pointer, menu tick and Visible flag reset here.
    if (Clock && Clock.data() == Window) {
        Clock = nullptr;
        MenuItemViewClock->setChecked(false);
        Settings->WriteBool(QStringLiteral("_Clock"), QStringLiteral("Visible"), false);
    }
    Window->deleteLater();
}

// Locks or unlocks every dock group that exists: the entry window's, partial call search's and
// those returned by the three command hooks. Floating forms use SetLock; missing ones are skipped.
void T_Tropolog::SetViewLocked(bool Value)
{
    QList<TVestaDockGroup *> groups;
    if (LogForm)
        groups << LogForm->Group();
    if (PartialCallSearch)
        groups << PartialCallSearch->Group();
    for (const std::function<TVestaDockGroup *()> *group :
         {&Commands.KeyerStatusGroup, &Commands.QSOMapGroup, &Commands.FrequenciesGroup})
        if (*group)
            groups << (*group)();
    for (TVestaDockGroup *group : groups)
        if (group)
            group->Locked = Value;
    for (TVestaForm *window : {static_cast<TVestaForm *>(BandMap.data()), static_cast<TVestaForm *>(ChatForm.data()),
                               static_cast<TVestaForm *>(Clock.data())})
        if (window)
            window->SetLock(Value);
}

void T_Tropolog::MenuItemViewStatisticsClick()
{
    // Whether the table holds a contact is the command's question, not the grid's: the grid
    // shows one band.
    CallPeer(Commands.ShowStatistics);
}

void T_Tropolog::MenuItemViewPostContestClick()
{
    if (!LogForm)
        return;
    // The new state is the opposite of the tick before this handler.
    const bool on = !MenuItemViewPostContest->isChecked();
    MenuItemViewPostContest->setChecked(on);
    if (!on) {
        // Leaving post-contest entry sets EntryMode back to 0 and hides the Print menu.
        LogForm->EntryMode = 0;
        MenuPrint->menuAction()->setVisible(false);
        return;
    }
    LogForm->EntryMode = 3;
    MenuPrint->menuAction()->setVisible(true);
    TLogGrid *grid = LogForm->Grid;
    const int row = grid ? grid->CurrentRow() : -1;
    // Copies the current grid row's time and date into the entry fields. "12:34:56" gives time
    // "12:34" with Tag 56; "12:34" gives Tag 0; text that does not parse leaves the time field
    // alone.
    if (row >= 0 && grid->Model) {
        const QString text = grid->Model->Text(row, TLogGridModel::cTime);
        QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(text, QStringLiteral("HH:mm"));
        if (time.isValid()) {
            LogForm->Time->SetText(time.toString(QStringLiteral("HH:mm")));
            LogForm->Time->setProperty("Tag", time.second());
        }
        LogForm->Date->setText(grid->Model->Text(row, TLogGridModel::cDate));
    }
    // Runs whether or not a row was copied.
    LogForm->TimeDblClick();
}

// Suggests a file beside the contest's ini with the same base name, so field.ini proposes
// field.adi. Only the first selected file is exported.
void T_Tropolog::MenuItemExportToADIFClick()
{
    if (!ContestOpen || !ContestIni || !Commands.ExportToADIF)
        return;
    const QFileInfo contest(ContestIni->FileName());
    SaveDlg->setWindowTitle(QStringLiteral("Export to ADIF"));
    SaveDlg->setDirectory(contest.absolutePath());
    SaveDlg->setDefaultSuffix(QStringLiteral("adi"));
    SaveDlg->setNameFilter(QStringLiteral("Amateur Data Interchange Format(ADIF) (*.adi)"));
    SaveDlg->selectFile(contest.completeBaseName() + QStringLiteral(".adi"));
    if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
        Commands.ExportToADIF(SaveDlg->selectedFiles().first());
}

void T_Tropolog::MenuItemSettingsOptionsClick()
{
    if (!Options)
        return;
    // Options are saved after the dialog whatever way it was closed; a failed save shows an error
    // naming the ini file.
    Options->LoadOptions(*MainIni);
    Options->exec();
    if (!Options->SaveOptions(*MainIni))
        MessageDlg(QStringLiteral("The options could not be saved to %1. They apply until the program ends; make sure "
                                  "the folder can be written to and close Settings > Options again to save them.")
                       .arg(QDir::toNativeSeparators(MainIni->FileName())),
                   mtError, mbOK);
    ReturnKeysAfterWindow();
    if (LogForm && LogForm->Log) {
        // The log's default call and locator are reread from the ini. The locator falls back to
        // "JN" when the key is missing.
        LogForm->Log->DefaultCall = MainIni->ReadString(QStringLiteral("General"), QStringLiteral("DefaultCall"), QString());
        LogForm->Log->DefaultWWL =
            MainIni->ReadString(QStringLiteral("General"), QStringLiteral("DefaultUL"), QStringLiteral("JN"));
    }
    if (Clock)
        Clock->LoadSettings();
}

void T_Tropolog::MenuItemSettingsPortSetupClick()
{
    CallPeer(Commands.PortSetup);
    ReturnKeysAfterWindow();
}

void T_Tropolog::MenuItemViewKeyboardShortcutsClick()
{
    T_KeyboardShortcuts help(this);
    help.exec();
    ReturnKeysAfterWindow();
}

void T_Tropolog::MenuItemHelpAboutClick()
{
    ShowAboutBox(GetVersionText(), this);
}

void T_Tropolog::LanguageChanged()
{
    // Translates the menu bar under this window's object name, when translations exist.
    if (Translations)
        Translations->TranslateMenu(menuBar(), objectName());
}

// ---------------------------------------------------------------- hot key

void T_Tropolog::RegisterCallFieldHotKey(const QKeySequence &ShortCut)
{
    // The global hot key object is created on the first registration and reused afterwards; its
    // handler runs inside Guarded.
    if (!HotKey)
        HotKey = CreateGlobalHotKey();
    HotKey->Register(ShortCut, [this] { Guarded([this] { HotKeyPressed(); }); });
}

void T_Tropolog::UnregisterCallFieldHotKey()
{
    if (HotKey)
        HotKey->Unregister();
}

// Restores the window if minimized, brings it to the front and makes it active, then calls the
// entry window's EscapeClick.
void T_Tropolog::HotKeyPressed()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (LogForm)
        LogForm->EscapeClick();
}

// ---------------------------------------------------------------- shortcut dispatcher

namespace {

// An application item's key that the focused window also uses: Qt runs neither of two matching
// shortcuts, so this decides. The focused window's own item wins; else the main window's.
class TShortcutDispatcher : public QObject {
public:
    explicit TShortcutDispatcher(T_Tropolog *Window) : QObject(Window), FWindow(Window) {}

protected:
    // Acts only on ambiguous shortcut events sent to actions. It consumes the event even when
    // neither lookup finds an enabled action, so nothing then runs.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Shortcut || !qobject_cast<QAction *>(Watched))
            return false;
        auto *shortcut = static_cast<QShortcutEvent *>(Event);
        if (!shortcut->isAmbiguous())
            return false;
        Guarded([&] {
            if (QAction *focused = FocusedAction(shortcut->key()))
                focused->trigger();
            else if (QAction *application = ApplicationAction(shortcut->key()))
                application->trigger();
        });
        return true;
    }

private:
    // The main window's own actions are checked first, in any context; then any child action with
    // application context. The first enabled match wins.
    QAction *ApplicationAction(const QKeySequence &Key) const
    {
        for (QAction *a : FWindow->actions())
            if (a->isEnabled() && a->shortcuts().contains(Key))
                return a;
        for (QAction *a : FWindow->findChildren<QAction *>())
            if (a->isEnabled() && a->shortcutContext() == Qt::ApplicationShortcut && a->shortcuts().contains(Key))
                return a;
        return nullptr;
    }
    QAction *FocusedAction(const QKeySequence &Key) const
    {
        // Walks up from the focused widget, stopping below the main window or at the first
        // top-level window. Application-context actions are skipped because the other lookup
        // covers them.
        for (QWidget *w = QApplication::focusWidget(); w && w != FWindow; w = w->parentWidget()) {
            for (QAction *a : w->actions())
                if (a->isEnabled() && a->shortcutContext() != Qt::ApplicationShortcut && a->shortcuts().contains(Key))
                    return a;
            if (w->isWindow())
                break;
        }
        return nullptr;
    }
    T_Tropolog *FWindow;
};

}

// An application-wide filter sees shortcut events for every action. The window owns the filter.
void InstallShortcutDispatcher(T_Tropolog *Window)
{
    qApp->installEventFilter(new TShortcutDispatcher(Window));
}
