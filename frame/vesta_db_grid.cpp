#include "frame/vesta_db_grid.h"
#include "frame/handler_guard.h"
#include "frame/placement.h"
#include <QHeaderView>
#include <QScrollBar>

TVestaDBGrid::TVestaDBGrid(QWidget *Parent) : QTableView(Parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The row indicator: a narrow header without numbers.
    verticalHeader()->setFixedWidth(12);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TVestaDBGrid::ScrollAction);
}

void TVestaDBGrid::ScrollAction(int Action)
{
    if (!OnScroll)
        return;
    // actionTriggered comes after the bar took its new slider position and before the value
    // follows it, so a position changed here is the one the view scrolls to.
    QScrollBar *bar = verticalScrollBar();
    int position = bar->sliderPosition();
    Guarded([&] { OnScroll(this, Action, position); });
    if (position != bar->sliderPosition())
        bar->setSliderPosition(position);
}

void TVestaDBGrid::LoadLayout(TIniFile &Ini, const QString &Section)
{
    LoadGridLayout(Ini, horizontalHeader(), Section);
}

void TVestaDBGrid::SaveLayout(TIniFile &Ini, const QString &Section)
{
    SaveGridLayout(Ini, horizontalHeader(), Section);
}
