// The main window "_Tropolog": the dock site of the working windows, the File menu with the
// contest commands, the INI files of the run (Tropolog.ini, UserInfo.ini and the open contest
// file) and the contest's opening, closing and state. Creation prepares the shell only; the
// first show opens the last contest (the second start stage); closing saves what the run keeps.
#pragma once
#include "frame/globals.h"
#include "shell/contest_files.h"
#include "shell/main_commands.h"
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QTimer;
class QAbstractButton;
class QToolButton;
class QPushButton;
class TGlobalHotKey;
class TTranslations;
class TVestaForm;
class T_Clock;
class QFileDialog;
class QMenu;
class TIniFile;
class TVestaDockSite;
class TVestaSettings;
class T_DBF;
class T_PartialCallSearch;

class TVestaDockGroup;
class TNetworkCommunication;
class TSpotStore;
class T_BandMap;
class T_ChatForm;
class T_PacketSpots;
class T_MultiplierWindow;
class TResultsPublishing;

class T_Tropolog : public QMainWindow {
    Q_OBJECT
public:
    explicit T_Tropolog(QWidget *Parent = nullptr);
    ~T_Tropolog() override;

    TRecentList RecentList;
    QString TempDir;         // program folder + "Temp/"
    QString ResultFileName;  // TempDir + "Result.htm"
    QString InputFontName = QStringLiteral("Arial");
    QString ExeDir;          // program folder with a trailing "/"
    QString ProgramName = QStringLiteral("Tropolog");
    QString VersionText;
    std::unique_ptr<TIniFile> MainIni;
    std::unique_ptr<TIniFile> UserInfoIni;
    // The contest file; also a refused one, while no contest is open.
    std::unique_ptr<TIniFile> ContestIni;
    std::unique_ptr<TVestaSettings> Settings;
    bool Created = false;
    bool ContestOpen = false;
    // Set while LoadContest fills the entry line: its changes are no choice of the operator.
    bool LoadingContest = false;
    bool CatEnabled = false;
    // The temporary folder could not be made: the program ends once the loop starts.
    bool TerminateRequested = false;
    // The active operator: the operator dialog's text.
    QString ActiveOperator() const;
    void SetActiveOperator(const QString &Operator);

    TVestaDockSite *DockSite1 = nullptr;
    QWidget *PanelInvisible = nullptr;
    // Commands other windows carry out (empty: their items and buttons stay disabled).
    TMainCommands Commands;
    std::unique_ptr<TTranslations> Translations;
    std::unique_ptr<TGlobalHotKey> HotKey;

    // The menu tree. Menus with the tag -1 (property "Tag") are hidden and exist for their
    // shortcuts; their items also sit on the window as application shortcuts.
    QMenu *MenuFile = nullptr;
    QAction *MenuItemFileNew = nullptr;
    QAction *MenuItemFileOpen = nullptr;
    QAction *MenuItemFileSave = nullptr;
    QAction *MenuItemFileSaveAs = nullptr;
    QAction *MenuItemFileExit = nullptr;
    // Its items show as the contest type allows (UpdateImportExportMenu).
    QMenu *MenuImportExport = nullptr;
    QAction *MenuItemExportWizard = nullptr;
    QAction *MenuItemExportToEDI = nullptr;
    QAction *MenuItemExportToADIF = nullptr;
    QAction *MenuItemExportToCabrillo = nullptr;
    QAction *MenuItemExportContestReport = nullptr;
    QAction *MenuItemExportNotes = nullptr;
    QAction *MenuItemExportQSOsToTxt = nullptr;
    QAction *MenuItemExportToSOTAActivator = nullptr;
    QAction *MenuItemExportToSOTAChaser = nullptr;
    QAction *MenuItemImportSeparator = nullptr;
    QAction *MenuItemImportFromTropolog = nullptr;
    QAction *MenuItemImportFromEDI = nullptr;
    QAction *MenuItemImportFromADIF = nullptr;
    QAction *MenuItemImportFromCabrillo = nullptr;
    QMenu *MenuPrint = nullptr;
    QAction *MenuItemQSLCards = nullptr;
    QMenu *MenuView = nullptr;
    QAction *MenuItemViewLog = nullptr;
    QAction *MenuItemViewBandMap = nullptr;
    QAction *MenuItemViewPartialCallSearch = nullptr;
    QAction *MenuItemViewStatistics = nullptr;
    QAction *MenuItemViewKeyerStatus = nullptr;
    QAction *MenuItemViewPacketSpots = nullptr;
    QAction *MenuItemViewDXCluster = nullptr;
    QAction *MenuItemViewChat = nullptr;
    QAction *MenuItemViewKeyboardShortcuts = nullptr;
    QAction *MenuItemViewClock = nullptr;
    QAction *MenuItemViewShortStatistics = nullptr;
    QAction *MenuItemViewQSOMap = nullptr;
    QAction *MenuItemViewFrequencies = nullptr;
    QAction *MenuItemViewMultiplierWindow = nullptr;
    QAction *MenuItemViewPostContest = nullptr;
    QAction *MenuItemViewLockView = nullptr;
    QMenu *MenuDatabase = nullptr;
    QAction *MenuItemDatabaseRefresh = nullptr;
    QAction *MenuItemDatabaseViewDBF = nullptr;
    QMenu *MenuKeyer = nullptr;
    QMenu *MenuKeyerNormal = nullptr;
    QMenu *MenuKeyerShift = nullptr;
    // "F1".."F10" and "SF1".."SF10"; each carries its key name in data().
    QList<QAction *> MenuItemKeyerKeys;
    // The hidden Keyer menu's "Escape" (Esc): the entry window's Escape command from any of
    // the program's windows that no dialog covers.
    QAction *MenuItemEscape = nullptr;
    QMenu *MenuSettings = nullptr;
    QAction *MenuItemSettingsUserData = nullptr;
    QAction *MenuItemSettingsPortSetup = nullptr;
    QAction *MenuItemSettingsKeyer = nullptr;
    QAction *MenuItemSettingsOptions = nullptr;
    QMenu *MenuTest = nullptr;
    QAction *MenuItemTestSimulate = nullptr;
    QAction *MenuItemTestStatusBar = nullptr;
    QMenu *MenuShortucts = nullptr;
    QAction *MenuItemToCallField = nullptr;
    QMenu *MenuHelp = nullptr;
    QAction *MenuItemHelpAbout = nullptr;

    // Speed buttons of PanelShortcuts, left to right.
    QWidget *PanelShortcuts = nullptr;
    QToolButton *SpeedBtn_Recalculate = nullptr;
    QToolButton *SpeedBtn_Statistics = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedBtn_CAT = nullptr;
    QToolButton *SpeedBtn_DXCluster = nullptr;
    QToolButton *SpeedBtn_DXClSHDX = nullptr;
    QToolButton *SpeedBtn_SPOT = nullptr;
    QToolButton *SpeedBtn_Publish = nullptr;
    QPushButton *SpeedBtnFTPUpload = nullptr;
    // The options' default cluster allows the cluster buttons.
    bool ClusterButtonsAllowed = true;

    // The on-demand tool windows, null while closed.
    QPointer<T_Clock> Clock;
    QPointer<T_BandMap> BandMap;
    QPointer<T_MultiplierWindow> MultiplierWindow;
    QPointer<T_PacketSpots> PacketSpots;
    QPointer<T_ChatForm> ChatForm;

    QList<QAction *> RecentItems;
    QAction *RecentSeparator = nullptr;
    QFileDialog *OpenDlg = nullptr;
    QFileDialog *SaveDlg = nullptr;

    // Contest files.
    // Checks and opens a contest; false when none is open afterwards. A missing file is
    // skipped without a message.
    bool OpenContest(const QString &FileName);
    void CloseContest();
    // The contest object from ContestIni, the tables opened (or repaired), the state restored.
    void LoadContest();
    // The contest read again from its files, for every window at once, when its table file was
    // replaced on disk: the entry line, its number and keys are kept, the status line tells.
    // False when it cannot be done now (a dialog is open) or the contest did not open.
    bool ReopenContestFile();
    // The marks, the state and the contest data into Ini while a contest is open.
    bool SaveContestState(TIniFile *Ini);
    // This station's band, mode and operator of the open contest into the main INI file; done
    // whenever one of them changes (not while a contest is being loaded), at open and at exit.
    void SaveStationState();
    // The changes of band, mode and operator written as they happen.
    void ConnectStationState();
    void UpdateMenuState();
    // The Import/Export items that the open contest object's type supports.
    void UpdateImportExportMenu();
    void UpdateTitle();
    // The commands after their file dialogs.
    bool NewContest(const QString &FileName);
    bool SaveContestAs(const QString &FileName);
    void RebuildRecentMenu();
    void RecentFileClick(const QString &FileName);

    // Menu commands (with their dialogs).
    void MenuItemFileNewClick();
    void MenuItemFileOpenClick();
    void MenuItemFileSaveClick();
    void MenuItemFileSaveAsClick();
    void MenuItemSettingsUserDataClick();
    // The open band as an EDI file; an EDI file into the contest data and the contest table.
    void MenuItemExportToEDIClick();
    void MenuItemImportFromEDIClick();

    // Start and stop.
    void FormShow();
    // Saves what the close keeps; false refuses the close.
    bool FormCloseQuery();
    void FormClose();
    void ApplyInputFont();

    // The caption before any contest is opened.
    static QString DesignedCaption();

    // View menu: a dock group's toggle (shown groups come to the front and stay on top), a plain
    // form's toggle, and the on-demand tool windows.
    void ToggleDockWindow(TVestaDockGroup *Group, QAction *MenuItem);
    void ToggleDockForm(QWidget *Form, QAction *MenuItem);
    void ToggleToolWindow(QAction *MenuItem);
    // The close of a tool window: its settings saved, its field cleared, its item unchecked.
    void ToolWindowClose(TVestaForm *Window);
    void SetViewLocked(bool Value);
    void FocusCallField();
    // Post-contest entry on and off (also the entry line's "POSTCONTEST").
    void MenuItemViewPostContestClick();
    void MenuItemViewStatisticsClick();
    void MenuItemExportToADIFClick();
    void MenuItemSettingsOptionsClick();
    void MenuItemSettingsPortSetupClick();
    // The commands of the windows below the main window, set into Commands at creation.
    void ConnectMainCommands();

    // Rig control (main_window_rig.cpp): the CAT button, the port setup dialog and its apply step
    // (the keyer and the keyer and CAT ports rebuilt from MainIni's port setup).
    void SpeedBtn_CATClick();
    void PortSetupCommand();
    void ApplyPortSetup();

    // ADIF, Cabrillo, the contest report, the small files, the wizard and the imports
    // (main_window_exports.cpp).
    void MenuItemExportWizardClick();
    void MenuItemExportToCabrilloClick();
    void MenuItemExportContestReportClick();
    void MenuItemExportNotesClick();
    void MenuItemExportQSOsToTxtClick();
    void MenuItemExportToSOTAActivatorClick();
    void MenuItemExportToSOTAChaserClick();
    void MenuItemImportFromTropologClick();
    void MenuItemImportFromADIFClick();
    void MenuItemImportFromCabrilloClick();
    // The own summit reference of the activator file; empty when the operator cancels.
    std::function<QString()> AskOwnSummit;

    // Statistics, the windows that follow the entry line, and publishing (main_window_stats.cpp).
    TResultsPublishing *ResultsPublishing = nullptr;
    void MenuItemStatisticsClick();
    void MenuItemMultiplierWindowClick();
    // Both start the clock's operations, so the button and the timer never overlap.
    void SpeedBtn_PublishClick();
    void SpeedBtnFTPUploadClick();
    // At the show stage: the passwords of the FTP uploads that are on (never stored).
    void AskFTPPasswordsAtStart();
    // At the show stage: says when no country table was found.
    void TellMissingCountryTable();
    // At the close query: the QSO map and short statistics groups, the statistics window's
    // placement, and the multiplier window's settings and "Visible" key.
    void SaveStatisticsForms();

    // Keying (main_window_keyer.cpp).
    void MenuItemSettingsKeyerClick();
    // Start (keyer status loaded and applied) and close query ([KeyerStatus] saved).
    void KeyerFormShow();
    void SaveKeyerStatus();
    // The hidden Keyer menu's item of a key name ("F1" ... "F10", "SF1" ... "SF10").
    QAction *KeyerItem(const QString &Key) const;

    // Station network, DX cluster, spots and band map (main_window_net.cpp).
    std::unique_ptr<TNetworkCommunication> Network;
    std::unique_ptr<TSpotStore> SpotStore;
    // The spot store on the database form's tables; made with the forms.
    void CreateSpotStore();
    // Expires old spots every minute once the spot tables are open, whether or not a spot
    // window is open.
    QTimer *SpotExpiryTimer = nullptr;
    void SpotExpiryTimerTimer();
    // Show steps: the spot tables opened (beacons loaded), the network object made and bound
    // to the entry window, the network options applied (the socket bound).
    void OpenSpotTables();
    void CreateNetwork();
    void ApplyNetworkOptions();
    void OnNetworkChat(QObject *Sender, const QString &Text);
    // The View toggles of the on-demand windows and the cluster window.
    void ToggleBandMap();
    void TogglePacketSpots();
    void ToggleChatForm();
    void ToggleDXCluster();
    // The packet spots window's band list from the contest's bands, while it exists.
    void FillPacketSpotsBands();
    // The spot tables changed: the open windows show them again.
    void RefreshSpotWindows();
    // Destroy step: the network freed; the open tool windows noted in the settings and closed.
    void CloseNetworkWindows();
    // Tool windows that were open at the last exit open again.
    void ReopenNetworkWindows();
    void MenuItemViewKeyboardShortcutsClick();
    void MenuItemHelpAboutClick();
    void SpeedBtn_RecalculateClick();
    // Items and buttons follow their commands, the open contest and the options.
    void UpdateCommandState();
    // The call-field hot key (registered only at the show stage).
    void RegisterCallFieldHotKey(const QKeySequence &ShortCut);
    void UnregisterCallFieldHotKey();
    void HotKeyPressed();
    // The translator's language changed: the menu again in that language.
    void LanguageChanged();

signals:
    // The window closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void BuildMenus();
    bool OpenContestTables(const QString &TableFile);
    void OpenLibraryTables();
    void FocusCall() { FocusCallField(); }
    // The end of a command whose window the operator may have opened in the middle of a contact:
    // the keys go back to the field that had them (over an empty line, to Call).
    void ReturnKeysAfterWindow();
    void BuildSpeedButtons();
    void AfterImport();
    bool FShown = false;
};

// The long-lived forms of the program, created in its fixed order by CreateForms and destroyed in
// reverse by DestroyForms.

// Step, when set, advances the splash gauge after each form.
void CreateForms(const std::function<void(int Steps)> &Step = {});
// Last, writes the settings that another program kept from their INI files, telling the operator
// what still cannot be written.
void DestroyForms();

// Decides keys that are both a main-window item and a shortcut of the focused window.
void InstallShortcutDispatcher(T_Tropolog *Window);

// The network, cluster and spot forms in their places of the start order (main_window_net.cpp):
// step 0 after the main window, 1 after the database form, 2 after the options, 3 before the
// partial call search; then the entry window's spot and network operations.
void CreateNetworkForms(int Step);
void WireNetworkPeers();
void DestroyNetworkForms();
void DestroyFrequencies();
// The short statistics, the QSO map, the statistics window and publishing: created in their
// places of the creation order, wired to the entry window and the options.
void CreateShortStatisticsForms();
void CreateStatisticsForm();
void DestroyStatisticsForms();
// The options' apply step: the statistics pages and the beam angle.
void ApplyStatisticsOptions();
// The keyer windows in their places of that order.
void CreateKeyerStatus();
void CreateKeyerForms();
void DestroyKeyerForms();
