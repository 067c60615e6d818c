// The log grid of the entry window: the band filter and score label above the grid of stored
// contacts, browse mode, the column layout of the contest type, and the grid's commands (edit,
// claim or unclaim, add a note, delete the last contact). The entry window embeds it and
// answers ILogGridHost; the contest object does the work on the table.
#pragma once
#include "core/entry_view.h"
#include "entry/log_grid_model.h"
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TCustomLog;
class TDatabase;
class TIniFile;
class TVestaDBGrid;

// What the grid needs from the entry window.
class ILogGridHost {
public:
    virtual ~ILogGridHost() = default;
    // The entry line's Band and Mode texts.
    virtual QString CurrentBand() const = 0;
    virtual QString CurrentMode() const = 0;
    // 0 normal entry, 1 browsing the grid, 2 opening a contest, 3 post-contest entry.
    virtual int EntryMode() const = 0;
    virtual void SetEntryMode(int Mode) = 0;
    // Sent number of the earlier contact of the duplicate being typed on the current band;
    // 0 when none.
    virtual int DupeSentQSONumber() const = 0;
    // Focus back into the entry line.
    virtual void FocusEntryControl() = 0;
    // The score label again: a deletion does not fire the contest object's change event.
    virtual void RefreshScoreInfo() = 0;
    // Before a stored contact is loaded for editing over a new one: the host keeps the contact
    // being typed, to give it back when the edit ends; forgotten when nothing was loaded.
    virtual void KeepEntryLine() {}
    virtual void ForgetKeptLine() {}
};

class TLogGrid : public QWidget {
    Q_OBJECT
public:
    explicit TLogGrid(ILogGridHost *Host, QWidget *Parent = nullptr);
    ~TLogGrid() override;

    // Controls, for the entry window's menus and tests.
    QComboBox *BandFilter = nullptr;
    QLabel *LabelODX = nullptr;
    TVestaDBGrid *LogGrid = nullptr;
    TLogGridModel *Model = nullptr;
    // The grid's popup: "Edit QSO" and the claim item; the entry window adds its own items.
    QMenu *PopupLog = nullptr;
    QAction *MenuItemEditQSO2 = nullptr;
    QAction *ClaimUnclaimQSO1 = nullptr;

    // The main INI file that holds [LogGrid] (not owned; null: the layout is not kept).
    void SetIni(TIniFile *Ini) { FIni = Ini; }
    // The open contest's table and contest object (not owned); nulls while no contest is open.
    // Call with nulls before the table closes.
    void SetContest(TDatabase *Database, TCustomLog *Log);
    TCustomLog *Log() const { return FLog; }

    // The band filter's items: "All", the bands, "Follow me".
    static QStringList BandFilterItems();
    QString BandFilterText() const { return FBandFilterText; }
    // Selects the filter (trimmed) and reopens the grid at its last row.
    void SetBandFilterText(const QString &Text);
    // Selects the filter (trimmed) without reading the rows.
    void ShowBandFilterText(const QString &Text);
    // The band the filter shows: "All", a band text, or for "Follow me" the entry line's band.
    QString FilterBand() const;
    // Reopens the grid with the filter and goes to its last row.
    void BandFilterChange();
    // The entry line changed band: a filter other than "All" takes the band. False when the
    // rows could not be read (another station holds the table): the clock's refresh reads them.
    bool FollowBand(const QString &Band);

    // The grid part of the contest object's view of the entry window (IEntryView).
    void ReopenAtEnd();
    TGridFilter Filter() const;
    void SetFilter(const TGridFilter &Filter);
    void FilterToContact(const QString &Band, int Number);

    // The periodic table refresh: contacts written meanwhile (here or by another station) come
    // in; a grid at its last row stays at its last row, any other keeps its current contact.
    // Failures are silent: the next refresh tries again.
    void RefreshRows();

    // Navigation of the entry line's keys.
    bool IsAtEnd() const;
    void First();
    void Last();
    void MoveBy(int Rows);
    int VisibleRowCount() const;
    int CurrentRow() const;
    // Makes the contact's row current; false when the grid does not show it.
    bool Locate(const TContactKey &Key);
    // The highlight of the duplicate follows the entry line: repaint after each search.
    void RepaintRows();

    // Browse mode: the layout is saved when browsing starts from normal entry and restored
    // when it ends; Freq and Operator (and Remarks or, in ZRS Maraton, the exchange) show while
    // browsing, and the columns widen to their contents.
    void SetBrowseMode(bool On);
    void SetColumnVisible(const QString &FieldName, bool Visible);
    bool IsColumnVisible(const QString &FieldName) const;
    // The contest type's columns ("Date=1", ...): those named are shown, in the list's order,
    // the others hidden.
    void ApplyColumnLayout(const QStringList &ColumnList);
    // Where the entry controls go under their columns, in grid coordinates: for each visible
    // column with a control, in column order. Empty unless in normal or post-contest entry.
    struct TControlPlace {
        QString FieldName;
        int Left = 0;
        int Width = 0;
    };
    QList<TControlPlace> EntryControlPlaces(const QStringList &FieldsWithControls) const;
    // [LogGrid] of the INI file.
    void SaveLayout();
    void LoadLayout();

    // Commands.
    void EditSelectedQSO();
    // Leaves browse mode and loads the contact of the current band with that number for
    // editing; false when there is none.
    bool EditQSOByNumber(int Number);
    // Caption of the claim item for the current row: "Unclaim QSO" or "Claim QSO".
    void PopupLogPopup();
    void ClaimUnclaimQSO();
    // Deletes, after the operator confirms the contact named, the latest contact this station
    // stored that the filter shows; when it stored none, the grid's last row as shown.
    void DeleteLastQSO();
    std::optional<TQSOKey> LastQSOToDelete() const;
    // Edits the Remarks of the current band's latest contact (or of the earlier contact of a
    // duplicate being typed). The entry line is not touched.
    void AddNote();
    // Add note, Edit QSO by number and Delete last QSO are keys of the entry line: a failure (a
    // table another station holds) goes to TellLineFailure when it is set, else to a box.
    std::function<void(const QString &Text)> TellLineFailure;

    // The grid's font changed (the log font size): the rows take its height and every column
    // widens, where it must, to its title and its longest usual text (a portable call, a
    // locator), in the highlight's bold font. Columns never narrow: a layout stays as it was.
    void FollowFont();

    // A note was written to the contact of this call and band.
    std::function<void(const QString &Call, const QString &Band)> OnNoteWritten;
    // The note's input box: true with the answer in Value, false when cancelled. Tests replace it.
    std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> InputQuery;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void TellFailure(const QString &Text);
    void OpenRows(bool AtEnd);
    void LogGridScroll(int ScrollCode, int &ScrollPos);
    void AutoSizeColumns();
    void ShowBrowseColumns(bool Browsing);
    bool LoadForEdit(const std::function<bool()> &Load);

    ILogGridHost *FHost;
    TIniFile *FIni = nullptr;
    TDatabase *FDatabase = nullptr;
    TCustomLog *FLog = nullptr;
    QString FBandFilterText = QStringLiteral("50 MHz");
    std::optional<TContactKey> FContact;
    // The widest text seen per column while browsing; grows only.
    std::vector<int> FColumnWidths;
};
