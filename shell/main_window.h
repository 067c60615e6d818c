// The main window "_Tropolog": the dock site of the working windows, the File menu with the
// contest commands, the INI files of the run (Tropolog.ini, UserInfo.ini and the open contest
// file) and the contest's opening, closing and state. Creation prepares the shell only; the
// first show opens the last contest (the second start stage); closing saves what the run keeps.
#pragma once
#include "frame/globals.h"
#include "shell/contest_files.h"
#include <QMainWindow>
#include <memory>

class QAction;
class QFileDialog;
class QMenu;
class TIniFile;
class TVestaDockSite;
class TVestaSettings;
class T_DBF;
class T_PartialCallSearch;

class TVestaDockGroup;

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
    bool CatEnabled = false;
    // The temporary folder could not be made: the program ends once the loop starts.
    bool TerminateRequested = false;
    // The active operator of the contest file, kept until the operator dialog holds it.
    QString ActiveOperator;

    TVestaDockSite *DockSite1 = nullptr;
    QWidget *PanelInvisible = nullptr;
    QMenu *MenuFile = nullptr;
    QAction *MenuItemFileNew = nullptr;
    QAction *MenuItemFileOpen = nullptr;
    QAction *MenuItemFileSave = nullptr;
    QAction *MenuItemFileSaveAs = nullptr;
    QAction *MenuItemFileExit = nullptr;
    // Its items show as the contest type allows (UpdateImportExportMenu).
    QMenu *MenuImportExport = nullptr;
    QAction *MenuItemExportToEDI = nullptr;
    QAction *MenuItemImportFromEDI = nullptr;
    QMenu *MenuSettings = nullptr;
    QAction *MenuItemSettingsUserData = nullptr;
    // Mirrors the entry window's visibility (its dock group's View item).
    QMenu *MenuView = nullptr;
    QAction *MenuItemViewLog = nullptr;
    QAction *MenuItemViewPartialCallSearch = nullptr;
    // The hidden Keyer menu's "Escape" (Esc): the entry window's Escape command from any of
    // the program's windows that no dialog covers.
    QAction *MenuItemEscape = nullptr;
    // Keying (main_window_keyer.cpp): the keyer status window's View item, the keyer messages
    // form's Settings item, and the hidden Keyer menu's F1 .. F10 and SF1 .. SF10 (the key name
    // in their data).
    QAction *MenuItemViewKeyerStatus = nullptr;
    QAction *MenuItemSettingsKeyer = nullptr;
    QList<QAction *> KeyerItems;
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
    // The marks, the state and the contest data into Ini while a contest is open.
    bool SaveContestState(TIniFile *Ini);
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

    // Keying (main_window_keyer.cpp).
    void BuildKeyerMenus();
    void MenuItemSettingsKeyerClick();
    // The keyer from [_PortSetup]: the old one stops and goes, the new one is bound to the
    // entry window, its tone, PTT delay, port kind, LPT address and COM port set.
    void ApplyKeyerPortSetup();
    // Start (keyer status loaded and applied) and close query ([KeyerStatus] saved).
    void KeyerFormShow();
    void SaveKeyerStatus();
    QAction *KeyerItem(const QString &Key) const;

    // Start and stop.
    void FormShow();
    // Saves what the close keeps; false refuses the close.
    bool FormCloseQuery();
    void FormClose();
    void ApplyInputFont();

    // The caption before any contest is opened.
    static QString DesignedCaption();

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
    void FocusCall();
    // View menu toggle of a dock group: shown groups come to the front and stay on top.
    void ToggleDockWindow(TVestaDockGroup *Group, QAction *MenuItem);
    bool FShown = false;
};

// The long-lived forms of the program, created in its fixed order by CreateForms and destroyed in
// reverse by DestroyForms.

void CreateForms();
void DestroyForms();
// The keyer windows in their places of that order.
void CreateKeyerStatus();
void CreateKeyerForms();
void DestroyKeyerForms();
