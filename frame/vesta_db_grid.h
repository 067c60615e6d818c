// The log window's data grid: a table view with a scroll event and its column layout kept in an
// INI section. Columns keep the logical index they were created with (their ID); the layout
// stores position and width per ID.
#pragma once
#include <QTableView>
#include <functional>

class TIniFile;

class TVestaDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TVestaDBGrid(QWidget *Parent = nullptr);

    // Called for every scroll-bar action of the vertical scroll bar (ScrollCode is the
    // QAbstractSlider::SliderAction), with the position the bar is about to take. The handler
    // may change ScrollPos; the bar then moves there instead.
    std::function<void(TVestaDBGrid *Sender, int ScrollCode, int &ScrollPos)> OnScroll;

    // Widths and positions from Section ("Column[N].Width", "Column[N].Index"); a missing key
    // keeps what the column has.
    void LoadLayout(TIniFile &Ini, const QString &Section);
    void SaveLayout(TIniFile &Ini, const QString &Section);

private:
    void ScrollAction(int Action);
};
