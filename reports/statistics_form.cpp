/*
 * The window builds its pages once in the constructor, each a tab holding a chart, paint box or
 * table, and every tab but the distance list gets a save button. LoadStatistics reads the band's
 * rows into Rows and works out Charts, Beam, Squares, the prefix table and the mode counts from
 * them. FillCharts, FillPrefixGrid and FillQSOsByQRB then push those figures into the widgets,
 * while the paint boxes draw from the stored figures each time they paint. The distance list's
 * model reads Rows by index and holds no copy, and it is reset on each load. An application-wide
 * event filter hands Escape, Space and Alt+S to this window while it is visible.
 */
#include "reports/statistics_form.h"
#include "core/contest_table.h"
#include "frame/handler_guard.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "reports/gif_image.h"
#include "reports/paint_box.h"
#include "reports/qso_statistics.h"
#include "reports/statistics_paint.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <vector>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Indexed by the TPage values, so the order must match the enum, with PageQSOsByQRB last at index
// 10.
const char *const PageCaptions[] = {"QSOs/QRB",        "QSO/h",          "Points/h",
                                    "Cumulative QSO/h", "Cumulative PTS/h", "Statistics by Azimuth",
                                    "Statistics by mode", "QSO's by prefix", "Worked UL fields",
                                    "Worked UL-map",   "QSOs by QRB"};

// The chart gets a white background, a 16-pixel title and no legend; its series and axes are added
// later by FillBars or FillCharts. The returned view takes the chart.
QChartView *MakeChart(const QString &Title)
{
    auto *chart = new QChart;
    chart->setTitle(Title);
    QFont font = chart->titleFont();
    font.setPixelSize(16);
    chart->setTitleFont(font);
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->hide();
    auto *view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// One bar per label in one colour, value marks on every bar.
void FillBars(QChartView *View, const QString &Name, const QStringList &Labels, const QList<qreal> &Values,
              const QColor &Colour)
{
    // Old series and axes are removed before the new ones are added, so each load replaces the
    // chart instead of stacking a second one on it. removeAxis does not free the axis, which is
    // why it is deleted here.
    QChart *chart = View->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    auto *set = new QBarSet(Name);
    set->setColor(Colour);
    set->setBorderColor(Colour.darker(130));
    for (qreal v : Values)
        *set << v;
    auto *series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(Labels);
    auto *y = new QValueAxis;
    // The top of the scale is the largest value, but at least 1, plus 15 % so the labels outside
    // the bars still fit. For example, values {3, 8} give a range of 0 to 9.2, and an empty list
    // gives 0 to 1.15.
    const qreal top = Values.isEmpty() ? 1 : std::max<qreal>(1, *std::max_element(Values.begin(), Values.end()));
    y->setRange(0, top * 1.15);
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

}  // namespace

// The scoring contacts of the band, the longest distance first: the window's rows by their
// places, so the list holds no copy of them.
class TQRBModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The reset around the swap makes attached views drop what they cached. Rows is not owned, and
    // Order holds places in *Rows, not copies of rows.
    void SetRows(const QList<TStatRow> *Rows, std::vector<int> Order)
    {
        beginResetModel();
        FRows = Rows;
        FOrder = std::move(Order);
        endResetModel();
    }
    int rowCount(const QModelIndex &Parent = {}) const override { return Parent.isValid() ? 0 : int(FOrder.size()); }
    int columnCount(const QModelIndex &Parent = {}) const override { return Parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        // Returns nothing for other roles, before SetRows has run, or for a row past the order
        // list.
        if (Role != Qt::DisplayRole || !Index.isValid() || !FRows || Index.row() >= int(FOrder.size()))
            return {};
        const int place = FOrder[size_t(Index.row())];
        // A place beyond the list yields nothing, which covers Rows having shrunk since the order
        // was built.
        if (place >= FRows->size())
            return {};
        const TStatRow &row = (*FRows)[place];
        switch (Index.column()) {
        case 0: return row.Call;
        case 1: return row.Locator;
        default: return row.Distance;
        }
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
            return {};
        const char *titles[] = {"Call", "WWL", "QRB"};
        // Clamping means a section outside 0 to 2 takes the nearest title; columnCount asks only
        // for 0 to 2.
        return QString::fromLatin1(titles[std::clamp(Section, 0, 2)]);
    }

private:
    const QList<TStatRow> *FRows = nullptr;
    std::vector<int> FOrder;
};

T_Statistika::T_Statistika(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("_Statistika"));
    setWindowTitle(QStringLiteral("Statistics"));
    resize(720, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // Wraps the content in a tab whose bottom row holds either the given widget or a stretch, plus
    // a save button named SaveAs<index> on every page but the distance list. Tabs are appended in
    // call order, and ApplyOptions and NextPage use the TPage values as tab indices, so the calls
    // must follow the enum order.
    auto page = [this](int index, QWidget *content, QWidget *bottom = nullptr) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(2, 2, 2, 2);
        v->addWidget(content, 1);
        auto *row = new QHBoxLayout;
        if (bottom)
            row->addWidget(bottom, 1);
        else
            row->addStretch(1);
        if (index != PageQSOsByQRB) {
            auto *save = new QPushButton(QStringLiteral("Save as..."), w);
            save->setObjectName(QStringLiteral("SaveAs%1").arg(index));
            save->setFocusPolicy(Qt::NoFocus);
            // The page index is captured by value, so each button saves its own page.
            connect(save, &QPushButton::clicked, this, [this, index] { Guarded([&] { SaveAsClick(index); }); });
            row->addWidget(save);
        }
        v->addLayout(row);
        PageControl->addTab(w, QString::fromLatin1(PageCaptions[index]));
    };

    // Left without a title here; FillCharts sets it from DistanceChartTitle on every load.
    GrafQSOQRB = MakeChart(QString());
    GrafQSOH = MakeChart(QStringLiteral("Number of QSO's per hour"));
    GrafPtsH = MakeChart(QStringLiteral("Number of points per hour ( x 1000)"));
    GrafCumulativeQSOH = MakeChart(QStringLiteral("Cumulative number of QSO's per hour"));
    GrafCumulativePTSH = MakeChart(QStringLiteral("Cumulative number of points per hour ( x 1000)"));
    GrafMode = MakeChart(QStringLiteral("Number of QSO's per mode"));
    page(PageQSOQRB, GrafQSOQRB);
    page(PageQSOH, GrafQSOH);
    page(PagePtsH, GrafPtsH);
    page(PageCumulativeQSOH, GrafCumulativeQSOH);
    page(PageCumulativePTSH, GrafCumulativePTSH);

    Azimut = new TPaintBox;
    Azimut->setObjectName(QStringLiteral("Azimut"));
    // The beam is drawn from Beam at paint time, so a repaint after LoadStatistics shows the new
    // figures.
    Azimut->OnPaint = [this](QPainter &p, int w, int h) { PaintBeam(p, w, h, Beam); };
    page(PageAzimuth, Azimut);
    page(PageMode, GrafMode);

    GridPrefix = new QTableWidget;
    GridPrefix->setObjectName(QStringLiteral("GridPrefix"));
    // The columns are Prefix, the digits 0 to 9, sum, Prefix again, pts and % pts: 15 in all. This
    // puts sum at column 11, which FillPrefixGrid sets in bold.
    QStringList heads{QStringLiteral("Prefix")};
    for (int d = 0; d < 10; ++d)
        heads << QString::number(d);
    heads << QStringLiteral("sum") << QStringLiteral("Prefix") << QStringLiteral("pts") << QStringLiteral("% pts");
    GridPrefix->setColumnCount(int(heads.size()));
    GridPrefix->setHorizontalHeaderLabels(heads);
    // Narrows the ten digit columns, 1 to 10.
    for (int d = 1; d <= 10; ++d)
        GridPrefix->setColumnWidth(d, 35);
    GridPrefix->verticalHeader()->hide();
    GridPrefix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PanelNumberOfDXCC = new QLabel;
    PanelNumberOfDXCC->setObjectName(QStringLiteral("PanelNumberOfDXCC"));
    page(PagePrefix, GridPrefix, PanelNumberOfDXCC);

    WorkedUL = new TPaintBox;
    WorkedUL->setObjectName(QStringLiteral("WorkedUL"));
    WorkedUL->OnPaint = [this](QPainter &p, int w, int h) { PaintWorkedSquares(p, w, h, Squares); };
    StLokatorjev = new QLabel;
    StLokatorjev->setObjectName(QStringLiteral("StLokatorjev"));
    page(PageWorkedUL, WorkedUL, StLokatorjev);

    WorkedWWL = new TPaintBox;
    WorkedWWL->setObjectName(QStringLiteral("WorkedWWL"));
    WorkedWWL->OnPaint = [this](QPainter &p, int w, int h) {
        // The map reads MapsFolder, OwnLocator and Rows at paint time and loads the field pictures
        // again on each paint.
        PaintWorkedMap(p, w, h, MapsFolder, OwnLocator, Rows);
    };
    page(PageWorkedWWL, WorkedWWL);

    GridQSOsByQRB = new QTableView;
    GridQSOsByQRB->setObjectName(QStringLiteral("GridQSOsByQRB"));
    // Parented to the view, so the model is deleted along with it.
    FQRBModel = new TQRBModel(GridQSOsByQRB);
    GridQSOsByQRB->setModel(FQRBModel);
    GridQSOsByQRB->verticalHeader()->hide();
    GridQSOsByQRB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page(PageQSOsByQRB, GridQSOsByQRB);

    // The default save dialog; replacing AskSaveFileName changes how SaveAsClick gets its name.
    AskSaveFileName = [this](const QString &path) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save graph as..."), path, QStringLiteral("GIF (*.gif)"));
    };
    // Filtering the whole application lets the window see keys whichever child has focus,
    // including the ShortcutOverride events. The destructor removes the filter.
    qApp->installEventFilter(this);
}

T_Statistika::~T_Statistika()
{
    // Without this, the application would keep calling the filter of a destroyed object.
    qApp->removeEventFilter(this);
}

void T_Statistika::LoadStatistics(TDatabase &Contest, const QString &Band, qint64 BandScore)
{
    FBand = Band;
    {
        // The rows come in the log's order (date, time, sent number, call), which the hourly bars
        // and cumulative totals depend on. The query lives in its own block so it is gone before
        // the figures are worked out.
        TQuery query(Contest, QStringLiteral("SELECT Time, QSO_points, QSO_distance, Received_WWL, Call, Mode FROM %1 "
                                             "WHERE Band=:Band ORDER BY Date, Time, Sent_QSO_number, Call")
                                  .arg(ContestTableName));
        query.BindText(QStringLiteral("Band"), Band);
        Rows = ReadStatRows(query);
    }
    Charts = FillChartFigures(Rows);
    // Uses Charts.DistanceTotal, so Charts must be filled first. OwnLocator and AntennaAngle are
    // read now, so a change made through ApplyOptions shows only from the next load.
    Beam = AnalyseBeam(Rows, OwnLocator, AntennaAngle, Charts.DistanceTotal);
    {
        // The squares are counted over the rows ordered by locator; the order is not kept.
        QList<TStatRow> byLocator = Rows;
        // WorkedSquares expects rows ordered by locator. The stable, case-insensitive sort keeps
        // rows with the same locator in log order, so "jn75" and "JN75" fall together.
        std::stable_sort(byLocator.begin(), byLocator.end(), [](const TStatRow &a, const TStatRow &b) {
            return QString::compare(a.Locator, b.Locator, Qt::CaseInsensitive) < 0;
        });
        Squares = WorkedSquares(byLocator, OwnLocator);
    }

    // The prefix table gets call, points and distance for each row; when no country table is set,
    // it is cleared instead.
    QList<TStatisticsRow> prefixRows;
    for (const TStatRow &row : Rows)
        prefixRows.append({row.Call, row.Points, row.Distance});
    if (Countries)
        FillPrefixTable(PrefixTable, prefixRows, *Countries, BandScore);
    else
        PrefixTable.Clear();

    // Only scoring rows (points above 0) are counted, with modes kept in the order they first
    // appear. For example, CW, SSB, CW gives {CW: 2, SSB: 1}.
    ModeCounts.clear();
    for (const TStatRow &row : Rows) {
        if (row.Points <= 0)
            continue;
        auto it = std::find_if(ModeCounts.begin(), ModeCounts.end(), [&](const auto &m) { return m.first == row.Mode; });
        if (it == ModeCounts.end())
            ModeCounts.append({row.Mode, 1});
        else
            ++it->second;
    }

    FillCharts();
    FillPrefixGrid();
    FillQSOsByQRB();
    StLokatorjev->setText(QStringLiteral("Number of locators: %1").arg(Squares.SquareCount));
    update();
}

// If no tab is visible, the current tab is left as it was.
void T_Statistika::ShowStatistics(TDatabase &Contest, const QString &Band, qint64 BandScore)
{
    LoadStatistics(Contest, Band, BandScore);
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i)) {
            PageControl->setCurrentIndex(i);
            break;
        }
    show();
    raise();
    activateWindow();
}

// The four hourly charts share one label per hour bar, taken from Charts.Hours in order.
void T_Statistika::FillCharts()
{
    QStringList hours;
    QList<qreal> qsos, points, cumQsos, cumPoints;
    for (const THourBar &bar : Charts.Hours) {
        hours << QString::number(bar.Hour);
        qsos << bar.QSOs;
        points << qreal(bar.Points);
        cumQsos << bar.CumulativeQSOs;
        cumPoints << qreal(bar.CumulativePoints);
    }
    FillBars(GrafQSOH, QStringLiteral("QSO/h"), hours, qsos, QColor(255, 0, 255));
    FillBars(GrafPtsH, QStringLiteral("Points/h"), hours, points, Qt::red);
    FillBars(GrafCumulativeQSOH, QStringLiteral("Cumulative QSO/h"), hours, cumQsos, QColor(0, 255, 0));
    FillBars(GrafCumulativePTSH, QStringLiteral("Cumulative PTS/h"), hours, cumPoints, Qt::yellow);

    QStringList modes;
    QList<qreal> modeValues;
    for (const auto &m : ModeCounts) {
        // A contact without a mode is counted under "?".
        modes << (m.first.isEmpty() ? QStringLiteral("?") : m.first);
        modeValues << m.second;
    }
    FillBars(GrafMode, QStringLiteral("QSOs"), modes, modeValues, Qt::blue);

    // Distance classes, the longest on top; each class a bar in its own colour.
    QChart *chart = GrafQSOQRB->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    chart->setTitle(DistanceChartTitle(Charts));
    const char *labels[9] = {"&lt;100 km",    "100-200 km", "200-300 km", "300-400 km", "400-500 km",
                             "500-600 km", "600-700 km", "700-800 km", ">800 km"};
    const QColor colours[9] = {QColor(0, 128, 128), QColor(0, 128, 128), Qt::darkBlue, Qt::darkBlue, Qt::blue,
                               Qt::blue,            Qt::red,             Qt::red,      QColor(255, 0, 255)};
    auto *series = new QHorizontalStackedBarSeries;
    QStringList categories;
    for (int c = 0; c < 9; ++c)
        categories << QString::fromLatin1(labels[c]);
    for (int c = 0; c < 9; ++c) {
        auto *set = new QBarSet(categories[c]);
        set->setColor(colours[c]);
        for (int k = 0; k < 9; ++k)
            *set << (k == c ? Charts.Classes[size_t(c)] : 0);
        series->append(set);
    }
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto *y = new QBarCategoryAxis;
    y->append(categories);
    auto *x = new QValueAxis;
    // The scale runs to the largest class, but at least 1, plus 15 %.
    x->setRange(0, std::max(1, *std::max_element(Charts.Classes.begin(), Charts.Classes.end())) * 1.15);
    x->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
}

void T_Statistika::FillPrefixGrid()
{
    // Only the table's visible rows are shown. Each row fills 15 cells, and the rows are shaded
    // white and grey in turn.
    const QList<TQSOsByPrefixRow> rows = PrefixTable.VisibleRows();
    GridPrefix->setRowCount(int(rows.size()));
    QFont bold = GridPrefix->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const TQSOsByPrefixRow &row = rows[r];
        QStringList cells{row.Prefix};
        for (int d = 0; d < 10; ++d)
            cells << QString::number(row.Digits[size_t(d)]);
        cells << QString::number(row.Sum) << row.Prefix << QString::number(row.Points)
              << QString::number(row.PercentPoints);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setBackground(r % 2 == 0 ? QColor(Qt::white) : QColor(192, 192, 192));
            // Column 11 is the sum column.
            if (c == 11)
                item->setFont(bold);
            GridPrefix->setItem(r, c, item);
        }
    }
    // The DXCC count shown is the number of visible prefix rows.
    PanelNumberOfDXCC->setText(QStringLiteral("Number of DXCC worked = %1").arg(rows.size()));
}

// Holds the places of the scoring rows, sorted by distance with the longest first. The stable sort
// keeps equal distances in log order: distances 120, 300, 120 give the order 1, 0, 2.
void T_Statistika::FillQSOsByQRB()
{
    std::vector<int> order;
    for (int place = 0; place < Rows.size(); ++place)
        if (Rows[place].Points > 0)
            order.push_back(place);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return Rows[a].Distance > Rows[b].Distance; });
    FQRBModel->SetRows(&Rows, std::move(order));
}

// VisiblePages[i] shows or hides the i-th of the nine pages listed below, so the mode page and the
// distance list are never affected. Entries past nine are ignored, and a shorter list leaves the
// remaining pages as they are. The angle is only stored here and is used at the next load.
void T_Statistika::ApplyOptions(const QList<bool> &VisiblePages, int Angle)
{
    const int pages[9] = {PageQSOQRB,   PageQSOH,   PagePtsH,     PageCumulativeQSOH, PageCumulativePTSH,
                          PageAzimuth, PagePrefix, PageWorkedUL, PageWorkedWWL};
    for (int i = 0; i < 9 && i < VisiblePages.size(); ++i)
        PageControl->setTabVisible(pages[i], VisiblePages[i]);
    AntennaAngle = Angle;
}

// Returns an empty name for the distance list and for any unknown page.
QString T_Statistika::DefaultFileName(int Page)
{
    switch (Page) {
    case PageQSOQRB: return QStringLiteral("QRBPerQSO.gif");
    case PageQSOH: return QStringLiteral("QSOsPerH.gif");
    case PagePtsH: return QStringLiteral("PointsPerH.gif");
    case PageCumulativeQSOH: return QStringLiteral("CumulativeQSOsPerH.gif");
    case PageCumulativePTSH: return QStringLiteral("CumulativePointsPerH.gif");
    case PageAzimuth: return QStringLiteral("StatByAzimuth.gif");
    case PageMode: return QStringLiteral("QSOsByMode.gif");
    case PagePrefix: return QStringLiteral("QSOByPrefix.gif");
    case PageWorkedUL: return QStringLiteral("WorkedULFields.gif");
    case PageWorkedWWL: return QStringLiteral("WorkedUL.gif");
    default: return {};
    }
}

// Charts and the prefix grid are grabbed as they appear on screen (for the grid, only its
// viewport), while the paint boxes render their pictures. Other pages give a null image.
QImage T_Statistika::PagePicture(int Page)
{
    switch (Page) {
    case PageQSOQRB: return GrafQSOQRB->grab().toImage();
    case PageQSOH: return GrafQSOH->grab().toImage();
    case PagePtsH: return GrafPtsH->grab().toImage();
    case PageCumulativeQSOH: return GrafCumulativeQSOH->grab().toImage();
    case PageCumulativePTSH: return GrafCumulativePTSH->grab().toImage();
    case PageMode: return GrafMode->grab().toImage();
    case PageAzimuth: return Azimut->Render();
    case PageWorkedUL: return WorkedUL->Render();
    case PageWorkedWWL: return WorkedWWL->Render();
    case PagePrefix: return GridPrefix->viewport()->grab().toImage();
    default: return {};
    }
}

bool T_Statistika::SavePage(int Page, const QString &FileName)
{
    QString error;
    // If WriteGif fails, the error is shown in a message and the method returns false.
    if (!WriteGif(PagePicture(Page), FileName, &error)) {
        MessageDlg(QStringLiteral("Can not save ") + FileName + QStringLiteral(": ") + error, mtError, mbOK);
        return false;
    }
    return true;
}

void T_Statistika::SaveAsClick(int Page)
{
    // The dialog starts in SaveFolder, or in the current folder when SaveFolder is empty, with the
    // page's default name.
    const QString folder = SaveFolder.isEmpty() ? QDir::currentPath() : SaveFolder;
    const QString name = AskSaveFileName ? AskSaveFileName(QDir(folder).filePath(DefaultFileName(Page))) : QString();
    // A cancelled dialog, or no AskSaveFileName at all, saves nothing.
    if (name.isEmpty())
        return;
    // ".gif" is added unless the name already ends with it in any case: "band" becomes "band.gif",
    // while "A.GIF" is kept as it is.
    SavePage(Page, name.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".gif"));
}

void T_Statistika::NextPage()
{
    // Searches only the tabs after the current one. If none of them is visible, the window closes
    // instead.
    for (int i = PageControl->currentIndex() + 1; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i)) {
            PageControl->setCurrentIndex(i);
            return;
        }
    close();
}

bool T_Statistika::IsStatisticsKey(const QKeyEvent *Event) const
{
    // Only Shift, Control and Alt are compared; other modifier bits are masked off and do not
    // matter.
    const auto mods = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (mods == Qt::NoModifier && (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Space)) ||
           (mods == Qt::AltModifier && Event->key() == Qt::Key_S);
}

bool T_Statistika::eventFilter(QObject *Watched, QEvent *Event)
{
    // The window's own keys win over the application-wide ones while it is the active window.
    if (Event->type() != QEvent::ShortcutOverride && Event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(Watched);
    // Only events for widgets inside this window count, and only while it is visible.
    if (!widget || widget->window() != this || !isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(Event);
    if (!IsStatisticsKey(key))
        return false;
    // Accepting the override keeps application shortcuts from taking the key, so it comes back as
    // a KeyPress that the code below handles.
    if (Event->type() == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    // Escape closes the window; Space and Alt+S go to the next page. Returning true keeps the key
    // from the focused widget.
    Guarded([&] {
        if (key->key() == Qt::Key_Escape)
            close();
        else
            NextPage();
    });
    return true;
}
