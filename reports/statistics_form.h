// The statistics window "Statistics": distance classes, hourly charts, the beam diagram, the
// contacts per mode and per prefix, the worked squares and the worked locator map of the entry
// window's band. Every page but the distance list saves its picture as a GIF file. Escape
// closes the window; Space and Alt+S step to the next visible page and close after the last.
#pragma once
#include "core/database_form.h"
#include "reports/statistics_figures.h"
#include <QWidget>
#include <functional>

class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class TQRBModel;
class TDatabase;
class TPaintBox;
class T_CountryForm;

class T_Statistika : public QWidget {
    Q_OBJECT
public:
    explicit T_Statistika(QWidget *Parent = nullptr);
    ~T_Statistika() override;

    // The pages in their order.
    enum TPage {
        PageQSOQRB, PageQSOH, PagePtsH, PageCumulativeQSOH, PageCumulativePTSH, PageAzimuth, PageMode,
        PagePrefix, PageWorkedUL, PageWorkedWWL, PageQSOsByQRB, PageCount
    };

    QString OwnLocator;
    int AntennaAngle = 30;
    // Where "Maps/" lies (the program folder) and where the save dialog starts.
    QString MapsFolder;
    QString SaveFolder;
    const T_CountryForm *Countries = nullptr;
    // The save dialog: the chosen file, or empty when cancelled. Tests set it.
    std::function<QString(const QString &DefaultPath)> AskSaveFileName;

    QTabWidget *PageControl = nullptr;
    QChartView *GrafQSOQRB = nullptr;
    QChartView *GrafQSOH = nullptr;
    QChartView *GrafPtsH = nullptr;
    QChartView *GrafCumulativeQSOH = nullptr;
    QChartView *GrafCumulativePTSH = nullptr;
    QChartView *GrafMode = nullptr;
    TPaintBox *Azimut = nullptr;
    TPaintBox *WorkedUL = nullptr;
    TPaintBox *WorkedWWL = nullptr;
    QTableWidget *GridPrefix = nullptr;
    QTableView *GridQSOsByQRB = nullptr;  // call, locator and distance, the longest first
    QLabel *PanelNumberOfDXCC = nullptr;
    QLabel *StLokatorjev = nullptr;

    // The figures of the last ShowStatistics.
    TChartFigures Charts;
    TBeamFigures Beam;
    TWorkedSquares Squares;
    TQSOsByPrefixTable PrefixTable;
    QList<TStatRow> Rows;          // in the table's order
    QList<QPair<QString, int>> ModeCounts;

    // Reads the band's contacts of the contest table, works out every page, selects the first
    // visible page and shows the window.
    void ShowStatistics(TDatabase &Contest, const QString &Band, qint64 BandScore);
    // Works out the figures only (no window shown).
    void LoadStatistics(TDatabase &Contest, const QString &Band, qint64 BandScore);
    // The nine option items ("QSOs/QRB" ... "Worked UL-map") show or hide their pages.
    void ApplyOptions(const QList<bool> &VisiblePages, int Angle);

    // The page's picture as it is saved, and the save itself.
    QImage PagePicture(int Page);
    static QString DefaultFileName(int Page);
    bool SavePage(int Page, const QString &FileName);
    void SaveAsClick(int Page);
    // Space and Alt+S: the next visible page, or closes after the last.
    void NextPage();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FillCharts();
    void FillPrefixGrid();
    void FillQSOsByQRB();
    bool IsStatisticsKey(const QKeyEvent *Event) const;

    QString FBand;
    TQRBModel *FQRBModel = nullptr;
};
