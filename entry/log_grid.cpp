/*
 * Builds the entry window's log panel: a band combo and a label above a grid view over
 * TLogGridModel, with a popup of commands. Every read of the rows goes through OpenRows, which
 * opens the model with the band the filter resolves to and an optional single-contact filter
 * (FContact), then decides whether to land on the last row. Nothing is read until SetContest hands
 * over a database. Scrolling the grid switches browse mode through the host, which saves or
 * restores the column layout and widens columns into FColumnWidths. The edit, claim, note and
 * delete commands run inside Guarded, Quietly or GuardedTelling and hand the table work to the
 * contest object.
 */
#include "entry/log_grid.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "frame/handler_guard.h"
#include "frame/vesta_db_grid.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "frame/placement.h"
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using M = TLogGridModel;

// A cell's own colour (the earlier contact of a duplicate, the distance of a contact without
// points) shows on the selected row too, so that a claim or unclaim of the selected row is seen.
class TOwnColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the model first; only then is the selected-text colour
    // replaced by the cell's foreground role, and cells without a valid colour keep the style's
    // highlight text.
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const QVariant colour = Index.data(Qt::ForegroundRole);
        if (colour.isValid() && colour.canConvert<QColor>())
            Option->palette.setColor(QPalette::HighlightedText, colour.value<QColor>());
    }
};

// These two texts are compared against FBandFilterText in FilterBand, FollowBand and
// LastQSOToDelete, so they must equal the first and last items of BandFilterItems.
const QString kAll = QStringLiteral("All");
const QString kFollowMe = QStringLiteral("Follow me");

// The filter text of one contact, as the contest object saves and restores it.
QString ContactFilterText(const TContactKey &Key)
{
    // Single quotes are doubled so the band sits inside a quoted literal: band "1,3 GHz" with
    // number 12 gives "Band='1,3 GHz' AND Sent_QSO_number=12".
    QString band = Key.Band;
    band.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("Band='%1' AND Sent_QSO_number=%2").arg(band).arg(Key.Number);
}

// The inverse of ContactFilterText, accepting only that exact form; any other text gives nullopt,
// which SetFilter reads as no contact filter. "Band='a''b' AND Sent_QSO_number=-3" gives band
// "a'b" and number -3.
std::optional<TContactKey> ParseContactFilter(const QString &Text)
{
    static const QRegularExpression pattern(QStringLiteral("^Band='((?:[^']|'')*)' AND Sent_QSO_number=(-?\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(Text);
    if (!match.hasMatch())
        return std::nullopt;
    QString band = match.captured(1);
    band.replace(QStringLiteral("''"), QStringLiteral("'"));
    return TContactKey{band, match.captured(2).toInt()};
}

QString NamePart(const QString &Entry)
{
    // "Date=1" gives "Date"; an entry without '=' gives the whole entry, trimmed.
    return Entry.section(QLatin1Char('='), 0, 0).trimmed();
}

}

TLogGrid::TLogGrid(ILogGridHost *Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 10, 0);
    BandFilter = new QComboBox(this);
    BandFilter->setObjectName(QStringLiteral("BandFilter"));
    BandFilter->addItems(BandFilterItems());
    // FBandFilterText starts as "50 MHz", so that item is selected before any contest is set.
    BandFilter->setCurrentText(FBandFilterText);
    LabelODX = new QLabel(QStringLiteral("ODX info"), this);
    LabelODX->setObjectName(QStringLiteral("LabelODX"));
    LabelODX->setTextFormat(Qt::PlainText);
    top->addWidget(BandFilter);
    top->addStretch(1);
    top->addWidget(LabelODX);
    layout->addLayout(top);

    Model = new TLogGridModel(this);
    // The model asks for the duplicate's earlier contact on demand; without a host it gets an
    // empty key.
    Model->DupeContact = [this] {
        return FHost ? TContactKey{FHost->CurrentBand(), FHost->DupeSentQSONumber()} : TContactKey{};
    };
    LogGrid = new TVestaDBGrid(this);
    LogGrid->setObjectName(QStringLiteral("LogGrid"));
    LogGrid->setModel(Model);
    LogGrid->setItemDelegate(new TOwnColourDelegate(LogGrid));
    // The model takes the grid's font as its base; FollowFont keeps this in step when the font
    // changes later.
    Model->BaseFont = LogGrid->font();
    QHeaderView *header = LogGrid->horizontalHeader();
    header->setDefaultSectionSize(60);
    header->resizeSection(M::cSent_RST, 33);
    header->resizeSection(M::cSent_QSO_number, 39);
    header->resizeSection(M::cQSO_azimuth, 31);
    // Columns the model marks as hidden by design start hidden; ApplyColumnLayout and browse mode
    // change visibility later.
    for (int column = 0; column < M::ColumnCount; ++column)
        header->setSectionHidden(column, M::HiddenByDesign(column));
    layout->addWidget(LogGrid, 1);
    // One zero per column, so AutoSizeColumns can index FColumnWidths by column number.
    FColumnWidths.assign(M::ColumnCount, 0);

    PopupLog = new QMenu(this);
    MenuItemEditQSO2 = PopupLog->addAction(QStringLiteral("Edit QSO"));
    ClaimUnclaimQSO1 = PopupLog->addAction(QStringLiteral("Claim QSO"));
    connect(MenuItemEditQSO2, &QAction::triggered, this, [this] { EditSelectedQSO(); });
    connect(ClaimUnclaimQSO1, &QAction::triggered, this, [this] { ClaimUnclaimQSO(); });
    LogGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click first makes the clicked cell current, so PopupLogPopup captions the claim item
    // for that row and not for the one selected before.
    connect(LogGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = LogGrid->indexAt(at);
        if (index.isValid())
            LogGrid->setCurrentIndex(index);
        PopupLogPopup();
        PopupLog->popup(LogGrid->viewport()->mapToGlobal(at));
    });
    connect(LogGrid, &QAbstractItemView::doubleClicked, this, [this] { EditSelectedQSO(); });
    // The hook passes the position the bar is about to take, before the bar's value changes.
    LogGrid->OnScroll = [this](TVestaDBGrid *, int code, int &position) { LogGridScroll(code, position); };
    // While browsing, each scroll step widens columns to the rows that come into view.
    connect(LogGrid->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] {
        if (FHost && FHost->EntryMode() == 1)
            AutoSizeColumns();
    });
    // activated fires on the operator's choice; the text is stored before the rows are reopened
    // because OpenRows reads it through FilterBand.
    connect(BandFilter, &QComboBox::activated, this, [this](int index) {
        FBandFilterText = BandFilter->itemText(index);
        BandFilterChange();
    });
    LogGrid->installEventFilter(this);
}

bool TLogGrid::eventFilter(QObject *Watched, QEvent *Event)
{
    // A font change of the grid reruns FollowFont; the event is still passed on and not consumed.
    if (Watched == LogGrid && Event->type() == QEvent::FontChange)
        Quietly([this] { FollowFont(); });
    return QWidget::eventFilter(Watched, Event);
}

namespace {

// The longest text a column usually shows; none for the free texts.
QString UsualWidestText(int Column)
{
    switch (Column) {
    case M::cDate: return QStringLiteral("00.00.0000");
    case M::cTime: return QStringLiteral("00:00");
    case M::cCall: return QStringLiteral("OK1ABC/P");
    case M::cBand: return QStringLiteral("1,3 GHz");
    case M::cFreq: return QStringLiteral("144.300,00");
    case M::cSent_RST:
    case M::cReceived_RST: return QStringLiteral("599");
    case M::cSent_QSO_number:
    case M::cReceived_QSO_number:
    case M::cQSO_points:
    case M::cQSO_distance: return QStringLiteral("8888");
    case M::cMode: return QStringLiteral("S/C");
    case M::cReceived_Exchange:
    case M::cQSO_azimuth: return QStringLiteral("888");
    case M::cReceived_WWL: return QStringLiteral("JN76TA");
    case M::cOperator: return QStringLiteral("S59ABC");
    default: return QString();
    }
}

}

// Runs on every font change of the grid, so row height and column widths follow the log font size.
void TLogGrid::FollowFont()
{
    const QFont font = LogGrid->font();
    Model->BaseFont = font;
    // The earlier contact of a duplicate is painted bold and a point larger.
    QFont highlight = font;
    highlight.setBold(true);
    // A font sized in points grows by one point, one sized in pixels by one pixel; if neither size
    // is positive, only bold is added.
    if (highlight.pointSizeF() > 0)
        highlight.setPointSizeF(highlight.pointSizeF() + 1);
    else if (highlight.pixelSize() > 0)
        highlight.setPixelSize(highlight.pixelSize() + 1);
    const QFontMetrics metrics(highlight);
    // Rows are sized from the bold, larger font, so the duplicate's highlighted row fits.
    LogGrid->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    const int margins = 2 * (LogGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LogGrid) + 1) + 3;
    QHeaderView *header = LogGrid->horizontalHeader();
    for (int column = 0; column < M::ColumnCount; ++column) {
        const QString text = UsualWidestText(column);
        if (text.isEmpty() || header->isSectionHidden(column))
            continue;
        // The width needed is the larger of the sample text plus margins and the header's own
        // hint; a column already wider is left as it is.
        const int needed = std::max(metrics.horizontalAdvance(text) + margins, header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
    LogGrid->viewport()->update();
}

TLogGrid::~TLogGrid()
{
    // The children go after this body: the view's scroll bar, moving while the model goes,
    // must not reach this object any more.
    disconnect(LogGrid->verticalScrollBar(), nullptr, this, nullptr);
}

QStringList TLogGrid::BandFilterItems()
{
    return {kAll,
            QStringLiteral("50 MHz"),
            QStringLiteral("70 MHz"),
            QStringLiteral("144 MHz"),
            QStringLiteral("432 MHz"),
            QStringLiteral("1,3 GHz"),
            QStringLiteral("2,3 GHz"),
            QStringLiteral("3,4 GHz"),
            QStringLiteral("5,7 GHz"),
            QStringLiteral("10 GHz"),
            QStringLiteral("24 GHz"),
            QStringLiteral("47 GHz"),
            QStringLiteral("76 GHz"),
            QStringLiteral("120 GHz"),
            QStringLiteral("144 GHz"),
            QStringLiteral("248 GHz"),
            kFollowMe};
}

void TLogGrid::SetContest(TDatabase *Database, TCustomLog *Log)
{
    // Resetting FContact keeps a contact filter of the previous contest from applying to the new
    // table; with a null database the model is detached and no rows are read.
    FLog = Log;
    FDatabase = Database;
    FContact.reset();
    Model->SetDatabase(Database);
    if (Database)
        Quietly([this] { OpenRows(true); });
}

// ---------------------------------------------------------------- band filter

void TLogGrid::SetBandFilterText(const QString &Text)
{
    // Sets the combo and the stored text first, because BandFilterChange reads the rows through
    // FilterBand.
    ShowBandFilterText(Text);
    BandFilterChange();
}

void TLogGrid::ShowBandFilterText(const QString &Text)
{
    FBandFilterText = Text.trimmed();
    // findText gives -1 for a text that is not an item; setting index -1 clears the selection so
    // the placeholder below can show.
    const int item = BandFilter->findText(FBandFilterText);
    // Blocks the combo's index signals while its index is set from code.
    const QSignalBlocker blocker(BandFilter);
    BandFilter->setCurrentIndex(item);
    // A band without an item of its own (3,5 MHz) still shows what the grid is filtered by.
    BandFilter->setPlaceholderText(item < 0 ? FBandFilterText : QString());
}

QString TLogGrid::FilterBand() const
{
    const QString text = FBandFilterText.trimmed();
    // For "Follow me" the entry line's band is returned, or an empty text when there is no host;
    // "All" comes back unchanged and callers compare against kAll.
    if (text == kFollowMe)
        return FHost ? FHost->CurrentBand().trimmed() : QString();
    return text;
}

void TLogGrid::BandFilterChange()
{
    Guarded([this] { OpenRows(true); });
}

bool TLogGrid::FollowBand(const QString &Band)
{
    // A filter of "All", or one already on this band, needs no new read.
    if (FBandFilterText == kAll || FBandFilterText == Band.trimmed())
        return true;
    // A key command of the entry line: a table another station holds is no box.
    ShowBandFilterText(Band);
    // The combo already shows the new band even if the read fails, so the next refresh reads with
    // it; only a busy table is swallowed, any other database error goes to the caller.
    try {
        OpenRows(true);
    } catch (const EDatabaseError &error) {
        if (!error.IsBusy())
            throw;
        return false;
    }
    return true;
}

void TLogGrid::OpenRows(bool AtEnd)
{
    // Without a database (no contest, or after SetContest with nulls) nothing is read.
    if (!FDatabase)
        return;
    // The position is taken before Open, since reopening the model changes the rows and the scroll
    // bar; a grid that was at its end is brought back to its last row even when AtEnd is false.
    const bool wasAtEnd = IsAtEnd();
    Model->Open(TLogGridFilter{FilterBand(), FContact});
    if (AtEnd || wasAtEnd)
        Last();
}

// ---------------------------------------------------------------- the contest object's view

void TLogGrid::ReopenAtEnd()
{
    OpenRows(true);
}

TGridFilter TLogGrid::Filter() const
{
    // Without a contact filter the default TGridFilter goes back; otherwise the text is built so
    // SetFilter can parse it back.
    if (!FContact)
        return TGridFilter{};
    return TGridFilter{ContactFilterText(*FContact), true};
}

void TLogGrid::SetFilter(const TGridFilter &Filter)
{
    // Text that does not parse clears the contact filter as well.
    FContact = Filter.Filtered ? ParseContactFilter(Filter.Filter) : std::nullopt;
    Quietly([this] { OpenRows(true); });
}

void TLogGrid::FilterToContact(const QString &Band, int Number)
{
    FContact = TContactKey{Band, Number};
    Quietly([this] { OpenRows(true); });
}

void TLogGrid::RefreshRows()
{
    Quietly([this] { OpenRows(false); });
}

// ---------------------------------------------------------------- navigation

int TLogGrid::CurrentRow() const
{
    // -1 when the view has no current index.
    return LogGrid->currentIndex().isValid() ? LogGrid->currentIndex().row() : -1;
}

bool TLogGrid::IsAtEnd() const
{
    // An empty grid counts as being at its end.
    const int rows = Model->rowCount();
    if (rows == 0)
        return true;
    const int current = CurrentRow();
    const QScrollBar *bar = LogGrid->verticalScrollBar();
    // With 10 rows, row 9 current and the bar at its maximum this gives true; row 9 current but
    // scrolled up gives false.
    return (current < 0 || current == rows - 1) && bar->value() >= bar->maximum();
}

namespace {

int FirstVisibleColumn(const QHeaderView *header)
{
    // Columns are walked in visual order; when all are hidden, column 0 is used.
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (!header->isSectionHidden(column))
            return column;
    }
    return 0;
}

}

void TLogGrid::MoveBy(int Rows)
{
    const int count = Model->rowCount();
    if (count == 0)
        return;
    // Without a current row the move counts from the last row; the target is clamped, so with 5
    // rows and row 3 current, MoveBy(10) lands on row 4 and MoveBy(-10) on row 0.
    const int from = CurrentRow() < 0 ? count - 1 : CurrentRow();
    const int to = std::clamp(from + Rows, 0, count - 1);
    const QModelIndex index = Model->index(to, FirstVisibleColumn(LogGrid->horizontalHeader()));
    LogGrid->setCurrentIndex(index);
    LogGrid->scrollTo(index);
}

void TLogGrid::First()
{
    // Moving back by the full row count always clamps to row 0.
    MoveBy(-Model->rowCount());
    LogGrid->scrollToTop();
}

void TLogGrid::Last()
{
    // An empty grid is left as it is.
    const int count = Model->rowCount();
    if (count == 0)
        return;
    LogGrid->setCurrentIndex(Model->index(count - 1, FirstVisibleColumn(LogGrid->horizontalHeader())));
    LogGrid->scrollToBottom();
}

int TLogGrid::VisibleRowCount() const
{
    // The floor of 1 keeps the division from dividing by zero; a 200-pixel viewport with 20-pixel
    // rows gives 10, and the result is at least 1.
    const int rowHeight = std::max(1, LogGrid->verticalHeader()->defaultSectionSize());
    return std::max(1, LogGrid->viewport()->height() / rowHeight);
}

bool TLogGrid::Locate(const TContactKey &Key)
{
    int row = -1;
    // A failed lookup inside Quietly and a contact not in the rows both give false without moving.
    if (!Quietly([&] { row = Model->RowOf(Key); }) || row < 0)
        return false;
    // The difference from the current row (or the last row when none) lands exactly on the found
    // row, since it is within range.
    MoveBy(row - (CurrentRow() < 0 ? Model->rowCount() - 1 : CurrentRow()));
    return true;
}

void TLogGrid::RepaintRows()
{
    LogGrid->viewport()->update();
}

void TLogGrid::LogGridScroll(int, int &ScrollPos)
{
    // The position the bar is about to take: below its end means browsing.
    SetBrowseMode(ScrollPos < LogGrid->verticalScrollBar()->maximum());
}

// ---------------------------------------------------------------- browse mode and columns

void TLogGrid::SetBrowseMode(bool On)
{
    // Without a host there is no entry mode to switch, so nothing changes.
    if (!FHost)
        return;
    const int mode = FHost->EntryMode();
    // The layout is saved only when browsing starts from normal entry and restored only when it
    // ends from browsing, so repeated calls in the same direction neither save nor restore again.
    if (On && mode == 0)
        SaveLayout();
    else if (!On && mode == 1)
        LoadLayout();
    // Post-contest entry (3) keeps its mode, but the browse columns still show or hide below.
    if (mode != 3)
        FHost->SetEntryMode(On ? 1 : 0);
    ShowBrowseColumns(On);
    // The mode is read again after SetEntryMode, so columns widen only if the host really entered
    // browsing.
    if (On && FHost->EntryMode() == 1)
        AutoSizeColumns();
}

void TLogGrid::ShowBrowseColumns(bool Browsing)
{
    SetColumnVisible(QStringLiteral("Freq"), Browsing);
    SetColumnVisible(QStringLiteral("Operator"), Browsing);
    // In ZRS Maraton the exchange column also shows in FM outside browsing, and Remarks is left
    // untouched; in any other contest Remarks follows browsing.
    if (FLog && FLog->ContestKind == ckZRSMaraton)
        SetColumnVisible(QStringLiteral("Received_Exchange"),
                         Browsing || (FHost && FHost->CurrentMode() == QLatin1String("FM")));
    else
        SetColumnVisible(QStringLiteral("Remarks"), Browsing);
}

void TLogGrid::SetColumnVisible(const QString &FieldName, bool Visible)
{
    // An unknown field name is ignored.
    const int column = M::ColumnOf(FieldName);
    if (column >= 0)
        LogGrid->horizontalHeader()->setSectionHidden(column, !Visible);
}

bool TLogGrid::IsColumnVisible(const QString &FieldName) const
{
    const int column = M::ColumnOf(FieldName);
    return column >= 0 && !LogGrid->horizontalHeader()->isSectionHidden(column);
}

void TLogGrid::AutoSizeColumns()
{
    // Every column takes the widest text seen while browsing (rows shown so far and the title).
    QHeaderView *header = LogGrid->horizontalHeader();
    // rowAt gives -1 below the last row; when the viewport reaches past the rows, the last model
    // row ends the range.
    const int firstRow = LogGrid->rowAt(0);
    int lastRow = LogGrid->rowAt(LogGrid->viewport()->height() - 1);
    if (lastRow < 0)
        lastRow = Model->rowCount() - 1;
    for (int column = 0; column < M::ColumnCount; ++column) {
        int &widest = FColumnWidths[size_t(column)];
        // FColumnWidths is never reset here, so a column's width only grows over a browsing
        // session.
        widest = std::max(widest, header->sectionSizeHint(column) + 3);
        if (firstRow >= 0) {
            for (int row = firstRow; row <= lastRow; ++row) {
                const QModelIndex index = Model->index(row, column);
                // Each visible cell is measured by the grid's delegate with the grid's font and
                // the model's text, plus the same 3 pixels added to the title's hint.
                QStyleOptionViewItem option;
                option.initFrom(LogGrid);
                option.font = LogGrid->font();
                option.text = Model->Text(row, column);
                const QSize size = LogGrid->itemDelegate()->sizeHint(option, index);
                widest = std::max(widest, size.width() + 3);
            }
        }
        if (header->sectionSize(column) != widest)
            header->resizeSection(column, widest);
    }
}

void TLogGrid::ApplyColumnLayout(const QStringList &ColumnList)
{
    QStringList names;
    for (const QString &entry : ColumnList)
        names << NamePart(entry);
    QHeaderView *header = LogGrid->horizontalHeader();
    // Visibility is matched without regard to case against the model's field names.
    for (int column = 0; column < M::ColumnCount; ++column)
        header->setSectionHidden(column, !names.contains(M::FieldName(column), Qt::CaseInsensitive));
    // Each named column moves to the visual position of its index in the list: for
    // "Call=1","Date=1", Call goes to 0 and then Date to 1. An unknown name still uses up its
    // position.
    for (int position = 0; position < names.size(); ++position) {
        const int column = M::ColumnOf(names[position]);
        if (column >= 0 && position < header->count())
            header->moveSection(header->visualIndex(column), position);
    }
}

QList<TLogGrid::TControlPlace> TLogGrid::EntryControlPlaces(const QStringList &FieldsWithControls) const
{
    QList<TControlPlace> places;
    const int mode = FHost ? FHost->EntryMode() : 0;
    // Browsing and opening a contest get no places, so the entry controls are not laid out over a
    // changing grid.
    if (mode != 0 && mode != 3)
        return places;
    const QHeaderView *header = LogGrid->horizontalHeader();
    // Columns start right of the frame and the row indicator; the first control also covers
    // the indicator. A pixel between neighbouring controls stands for the grid line.
    const int origin = LogGrid->frameWidth() + LogGrid->verticalHeader()->width();
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        // A column being hidden is first resized to 0 while it still reads as shown: its
        // control keeps its place instead of shrinking to nothing.
        if (header->isSectionHidden(column) || header->sectionSize(column) == 0
            || !FieldsWithControls.contains(M::FieldName(column)))
            continue;
        const int left = origin + header->sectionViewportPosition(column);
        const int width = std::max(0, header->sectionSize(column) - 1);
        // The first control starts at 1 and keeps its right edge: with origin 22, a section at 0
        // and size 60, left is 22 and width 59, so the place is {1, 80}, ending at 81 like 22+59.
        if (places.isEmpty())
            places.append({M::FieldName(column), 1, left - 1 + width});
        else
            places.append({M::FieldName(column), left, width});
    }
    return places;
}

void TLogGrid::SaveLayout()
{
    // Without an INI file the layout is not saved or loaded.
    if (FIni)
        SaveLogGridLayout(*FIni, LogGrid);
}

void TLogGrid::LoadLayout()
{
    if (FIni)
        LoadLogGridLayout(*FIni, LogGrid);
}

// ---------------------------------------------------------------- commands

bool TLogGrid::LoadForEdit(const std::function<bool()> &Load)
{
    // Loading another contact while one is edited keeps the filter saved by the first load, so
    // cancelling puts back the grid the operator had before editing.
    const bool editing = FLog->EntryState == 1;
    const TGridFilter saved = FLog->SavedFilter;
    // The typed contact is kept only for the first load; a load made while already editing keeps
    // what was kept then.
    if (!editing && FHost)
        FHost->KeepEntryLine();
    bool loaded = false;
    try {
        // Any exception drops the kept line and goes on to the caller; a load that returns false
        // also drops it.
        loaded = Load();
    } catch (...) {
        if (!editing && FHost)
            FHost->ForgetKeptLine();
        throw;
    }
    if (loaded && editing)
        FLog->SavedFilter = saved;
    if (!loaded && !editing && FHost)
        FHost->ForgetKeptLine();
    return loaded;
}

void TLogGrid::EditSelectedQSO()
{
    // Needs a contest object and a current row.
    if (!FLog || CurrentRow() < 0)
        return;
    Guarded([this] {
        const TQSOKey key = Model->QSOKeyOf(CurrentRow());
        // A row without a key loads nothing.
        if (key.IsEmpty())
            return;
        // Focus goes back to the entry line only after a contact was loaded.
        if (LoadForEdit([&] { return FLog->LoadQSOForEdit(key); }) && FHost)
            FHost->FocusEntryControl();
    });
}

bool TLogGrid::EditQSOByNumber(int Number)
{
    if (!FLog || !FHost)
        return false;
    // Leaving browse mode first restores the saved layout before the contact fills the entry line.
    SetBrowseMode(false);
    bool loaded = false;
    // A failure goes to TellFailure, and loaded stays false.
    GuardedTelling([&] { loaded = LoadForEdit([&] { return FLog->LoadQSOForEdit(FHost->CurrentBand(), Number); }); },
                   [this](const QString &Text) { TellFailure(Text); });
    return loaded;
}

void TLogGrid::PopupLogPopup()
{
    const int row = CurrentRow();
    // A row with nonzero points counts as claimed; the item is disabled without a current row or a
    // contest object.
    const bool claimed = row >= 0 && Model->Points(row) != 0;
    ClaimUnclaimQSO1->setText(claimed ? QStringLiteral("Unclaim QSO") : QStringLiteral("Claim QSO"));
    ClaimUnclaimQSO1->setEnabled(row >= 0 && FLog);
}

void TLogGrid::ClaimUnclaimQSO()
{
    // The row is taken before Guarded runs, so the claim acts on the row that was current when the
    // command came.
    const int row = CurrentRow();
    if (!FLog || row < 0)
        return;
    Guarded([&] {
        const TQSOKey key = Model->QSOKeyOf(row);
        if (key.IsEmpty())
            return;
        // Nonzero points unclaim and zero points claim, matching the caption PopupLogPopup set.
        if (Model->Points(row) != 0)
            FLog->UnclaimQSO(key);
        else
            FLog->ClaimQSO(key);
        // Reopening without forcing the end keeps a grid at its last row there.
        OpenRows(false);
    });
}

std::optional<TQSOKey> TLogGrid::LastQSOToDelete() const
{
    // The station's own latest contact that is still in the table as it was stored and that
    // the filter shows.
    const QString band = FilterBand();
    // Keys are walked from the back of StoredKeys; "All" matches every band. Each is read again by
    // its row id and taken only if the row still holds the same key, so a changed or replaced row
    // is passed over. FLog and FDatabase must be set, as DeleteLastQSO checks.
    for (auto own = FLog->StoredKeys.rbegin(); own != FLog->StoredKeys.rend(); ++own) {
        if (band != kAll && own->Band != band)
            continue;
        const std::optional<TQSOKey> now = ReadQSOKey(*FDatabase, own->RowId);
        if (now && *now == *own)
            return now;
    }
    // None: the last row the grid shows, not one stored meanwhile by another station and never
    // shown here.
    const int rows = Model->rowCount();
    if (rows == 0)
        return std::nullopt;
    const TQSOKey shown = Model->QSOKeyOf(rows - 1);
    if (shown.IsEmpty())
        return std::nullopt;
    return shown;
}

void TLogGrid::DeleteLastQSO()
{
    if (!FLog || !FDatabase)
        return;
    // Failures of the read, the confirmation or the deletion go to TellFailure.
    GuardedTelling([this] {
        const std::optional<TQSOKey> key = LastQSOToDelete();
        if (!key)
            return;
        // The question names the contact: that row alone goes, whatever was stored since.
        const QString named = QStringLiteral("%1 %2 %3").arg(key->Number).arg(key->Call, key->Time);
        if (MessageDlg(QStringLiteral("You are about to delete last QSO from log: ") + named, mtConfirmation,
                       mbOK | mbCancel)
            != mrOk)
            return;
        // A false result means the row was gone or changed by then; the grid is still reopened at
        // its end and the score refreshed.
        if (!FLog->DeleteQSO(*key))
            MessageDlg(QStringLiteral("%1 is no longer in the log: nothing was deleted.").arg(named), mtInformation, mbOK);
        OpenRows(true);
        if (FHost)
            FHost->RefreshScoreInfo();
    }, [this](const QString &Text) { TellFailure(Text); });
}

void TLogGrid::TellFailure(const QString &Text)
{
    // A set TellLineFailure replaces the error box.
    if (TellLineFailure)
        TellLineFailure(Text);
    else
        MessageDlg(Text, mtError, mbOK);
}

void TLogGrid::AddNote()
{
    if (!FDatabase)
        return;
    GuardedTelling([this] {
        // The note target is read from the current band and the duplicate's sent number, 0 when
        // there is no host.
        const std::optional<TNoteTarget> target =
            ReadNoteTarget(*FDatabase, FHost ? FHost->CurrentBand() : QString(), FHost ? FHost->DupeSentQSONumber() : 0);
        if (!target)
            return;
        QString answer = target->Remarks;
        bool confirmed = false;
        // InputQuery, when set, replaces the dialog and fills answer in place.
        if (InputQuery) {
            confirmed = InputQuery(QStringLiteral("Add a note"), QStringLiteral("Enter note:"), answer);
        } else {
            answer = QInputDialog::getText(this, QStringLiteral("Add a note"), QStringLiteral("Enter note:"),
                                           QLineEdit::Normal, target->Remarks, &confirmed);
        }
        // A cancel or an unchanged text writes nothing and reads nothing again.
        if (!confirmed || answer == target->Remarks)
            return;
        // Only the row's Remarks change: the entry line (and a contact being edited in it) is
        // left alone.
        WriteNote(*FDatabase, *target, answer);
        OpenRows(false);
        // OnNoteWritten hears the call and band only after the note was written and the rows
        // reopened.
        if (OnNoteWritten)
            OnNoteWritten(target->Call, target->Key.Band);
    }, [this](const QString &Text) { TellFailure(Text); });
}
