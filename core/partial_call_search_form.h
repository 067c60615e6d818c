// The partial call search window: the partial-call search list over the open contest's table
// and the call library of its kind, a click on a call handed to the entry line, and the library
// imports on its context menu. A plain tool window for now; it joins the dock groups when the
// window framework has them.
#pragma once
#include "core/call_library.h"
#include "core/partial_search.h"
#include <QWidget>

class QAction;
class QMenu;
class TCPartialSearch;
class TDatabase;

class T_PartialCallSearch : public QWidget {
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

    // The contest table opened or about to close. Throws EDatabaseError when the log's calls
    // cannot be read (the search then has no log).
    void LogTableAfterOpen(TDatabase *LogTable);
    void LogTableBeforeClose();
    // Opens the library of that name ("vhfmstr", "kvpmstr") in the program folder and binds it
    // to the search, or unbinds and closes it. Throws EDatabaseError when it cannot be opened.
    void OpenLibrary(const QString &Name);
    void CloseLibrary();

    // The imports into the open library; the click handlers below pick the file.
    void ImportVHF(const QString &FileName);
    void ImportEX(const QString &FileName);
    void ImportCSV(const QString &FileName);

public slots:
    void ImportfromLibvhf1Click();
    void Importex1Click();
    void Importcsv1Click();

signals:
    // A call clicked in the list, for the entry line's Call field.
    void CallClicked(const QString &Call);
    // A text for the entry window's status panel.
    void StatusText(const QString &Text);
    // The window was closed (its View menu item is unchecked).
    void Closed();

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    bool LibraryIsOpen();
    void LibraryChanged();

    TPartialSearchEngine FEngine;
};
