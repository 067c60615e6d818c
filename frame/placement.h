// Window placement in the main INI file between runs: plain forms (main window, statistics,
// DX cluster), the dock groups, and the column layout of the log grid in [LogGrid]. The caller
// passes the INI object (the main window's, open for the whole run).
//
// Placement section of a plain form (named after the form): FormWindowState, Floating,
// FormParent (docked only), FormLeft, FormTop, FormWidth, FormHeight; the DX cluster window adds
// Visible. Section of a dock group (its IniSection): Floating, Dockable (floating in a host
// only), FormParent (docked only), the four bounds, Visible and AlwaysOnTop. A key that a state
// does not write keeps its earlier value in the file and is not read in that state.
#pragma once
#include <QRect>
#include <QSize>
#include <QString>

class QAction;
class QHeaderView;
class QTableView;
class QWidget;
class TIniFile;
class TVestaDockGroup;

// The virtual desktop (all screens).
QSize DesktopSize();
// 0 normal, 1 minimised, 2 maximised.
int WindowStateCode(const QWidget *Form);
void SetWindowStateCode(QWidget *Form, int State);
// The bounds a placement stores: the normal-state bounds of a window (position including any
// frame), the geometry in the parent of a docked or child widget.
QRect PlacementBounds(const QWidget *Form);
void SetPlacementBounds(QWidget *Form, const QRect &Bounds);

void SaveFormPlacement(TIniFile &Ini, QWidget *Form);
void LoadFormPlacement(TIniFile &Ini, QWidget *Form);
// Visible comes from and goes to the menu item's check; the window is shown or hidden to match.
void SaveDXClusterPlacement(TIniFile &Ini, QWidget *Window, QAction *MenuItem);
void LoadDXClusterPlacement(TIniFile &Ini, QWidget *Window, QAction *MenuItem);

// Stores where the group lives: its host's bounds when floating, its own in the dock site
// when docked.
void SaveDockGroup(TIniFile &Ini, TVestaDockGroup *Group, QAction *MenuItem);
// Called right after the group floated into a new host: docks it when the section says so,
// restores the bounds with the desktop clamp, the edge band width ([GeneralOptions] EdgeSize),
// and the visibility from Visible. MenuItem becomes the group's View menu item.
void LoadDockGroup(TIniFile &Ini, TVestaDockGroup *Group, QAction *MenuItem);
void LoadDockGroupAlwaysOnTop(TIniFile &Ini, TVestaDockGroup *Group);

// Column N (its logical index, fixed by creation order) is stored as Column[N].Index (its
// position, 0 leftmost) and Column[N].Width.
void SaveGridLayout(TIniFile &Ini, const QHeaderView *Header, const QString &Section);
void LoadGridLayout(TIniFile &Ini, QHeaderView *Header, const QString &Section);
// The log grid in [LogGrid]; hidden columns are stored with their real positions and widths.
void SaveLogGridLayout(TIniFile &Ini, QTableView *Grid);
void LoadLogGridLayout(TIniFile &Ini, QTableView *Grid);
