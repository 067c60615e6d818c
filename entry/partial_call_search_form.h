// The partial call search window: the partial-call search list over the open contest's table
// and the call library of its kind, a click on a call handed to the entry line, and the library
// imports on its context menu. It is the dock group "ParitalCallSearch" on the window frame (the
// section name is spelt so in every INI file).
#pragma once
#include "core/call_library.h"
#include "core/partial_search.h"
#include "frame/dock_group.h"

class QAction;
class QMenu;
class TCPartialSearch;
class TDatabase;
class TIniFile;

class T_PartialCallSearch : public TVestaGroupForm {
    Q_OBJECT
public:
    explicit T_PartialCallSearch(QWidget *Parent = nullptr);
    ~T_PartialCallSearch() override;

    TCPartialSearch *PartialSearch = nullptr;
    // The library of the open contest's kind.
    TCallLibrary LibTable;
    QMenu *PopupMenu1 = nullptr;
    QAction *ImportfromLibvhf1 = nullptr;
    QAction *Importex1 = nullptr;
    QAction *Importcsv1 = nullptr;

    // The search behind the list; the entry line, the importers and the sked dialog read it.
    TPartialSearchEngine &Engine() { return FEngine; }

    // The rest of the creation: the group floats out at the form's bounds and takes its
    // placement from the main INI file. MenuItem: the View menu item "Partial call search".
    void LoadPlacement(TIniFile &MainIni, QAction *MenuItem);

    // The contest table opened or about to close. Throws EDatabaseError when the log's calls
    // cannot be read (the search then has no log).
    void LogTableAfterOpen(TDatabase *LogTable);
    void LogTableBeforeClose();
    // Opens the library of that name ("vhfmstr", "kvpmstr") in the program folder and binds it
    // to the search, or unbinds and closes it. Throws EDatabaseError when it cannot be opened.
    void OpenLibrary(const QString &Name);
    void CloseLibrary();

    // A call clicked in the list: into the entry line's Call field, whose change handler then
    // searches again; only while the entry window's group is showing.
    void PartialSearchCallClicked(const QString &Call);
    // A left click in the window that picks no call (between or beside the calls, on the
    // margin): the keys go back to the entry line's field that had them.
    void PartialSearchClickedBeside();

    // The imports into the open library; the click handlers below pick the file.
    void ImportVHF(const QString &FileName);
    void ImportEX(const QString &FileName);
    void ImportCSV(const QString &FileName);

    void ImportfromLibvhf1Click();
    void Importex1Click();
    void Importcsv1Click();

signals:
    // A text for the entry window's status line (shown there while the entry window exists).
    void StatusText(const QString &Text);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The entry window is asked for the keyboard after a click in this window.
    void GiveEntryWindowTheKeyboard();
    bool LibraryIsOpen();
    void LibraryChanged();

    TPartialSearchEngine FEngine;
};
