/*
 * Saves and restores where forms, dock groups and grid columns were, as integer, boolean and
 * string keys in INI sections. Forms and dock groups share one path. PlacementBounds takes the
 * normal-state bounds and WriteBounds stores them. On load, RestorePosition reads left and top,
 * clamps them to the desktop and, for top-level windows, keeps a caption strip on some screen. The
 * load functions dock first when the section says so, then restore the bounds, and only then apply
 * the stored window state. Grid layout stores each logical column's visual position and width, and
 * replays the moves from the leftmost position first.
 */
#include "frame/placement.h"
#include "platform/ini_file.h"
#include "frame/dock_group.h"
#include "frame/dock_host.h"
#include "frame/dock_site.h"
#include "frame/window_geometry.h"
#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace {

const QString kFormWindowState = QStringLiteral("FormWindowState");
const QString kFloating = QStringLiteral("Floating");
const QString kDockable = QStringLiteral("Dockable");
const QString kFormParent = QStringLiteral("FormParent");
const QString kFormLeft = QStringLiteral("FormLeft");
const QString kFormTop = QStringLiteral("FormTop");
const QString kFormWidth = QStringLiteral("FormWidth");
const QString kFormHeight = QStringLiteral("FormHeight");
const QString kVisible = QStringLiteral("Visible");
const QString kAlwaysOnTop = QStringLiteral("AlwaysOnTop");
const QString kDefaultDockSite = QStringLiteral("DockSite1");

// A missing key gives a band of 10.
int ReadEdgeSize(const TIniFile &Ini)
{
    return Ini.ReadInteger(QStringLiteral("GeneralOptions"), QStringLiteral("EdgeSize"), 10);
}

void WriteBounds(TIniFile &Ini, const QString &Section, const QRect &Bounds)
{
    Ini.WriteInteger(Section, kFormLeft, Bounds.x());
    Ini.WriteInteger(Section, kFormTop, Bounds.y());
    Ini.WriteInteger(Section, kFormWidth, Bounds.width());
    Ini.WriteInteger(Section, kFormHeight, Bounds.height());
}

// The part of a window's top that must be on a screen for it to be reached by its caption.
constexpr int CaptionStripHeight = 16;

// Left and top from the section, the desktop clamp, the move onto a screen, and the size read
// before.
void RestorePosition(const TIniFile &Ini, const QString &Section, QWidget *Placed, QSize Size)
{
    // The current bounds are the fallback for each missing key, so a section written before never
    // leaves the form where it is.
    const QRect current = PlacementBounds(Placed);
    const int left = Ini.ReadInteger(Section, kFormLeft, current.x());
    const int top = Ini.ReadInteger(Section, kFormTop, current.y());
    // The clamp uses the size read from the section, not the form's present size, so a form
    // restored larger is pulled back accordingly.
    QPoint at = ClampToDesktop(left, top, Size.width(), Size.height(), DesktopSize());
    if (Placed->isWindow()) {
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens << screen->geometry();
        // Only top-level windows are fitted onto screens; a docked or child widget is placed in
        // its parent's coordinates, where screen geometry does not apply.
        at = FitCaptionOnScreens(QRect(at, Size), CaptionStripHeight, screens);
    }
    SetPlacementBounds(Placed, QRect(at, Size));
}

QString ColumnKey(int Column, const char *What)
{
    // Column 3 and "Width" give the key Column[3].Width.
    return QStringLiteral("Column[%1].%2").arg(Column).arg(QLatin1String(What));
}

TVestaDockGroup *GroupOf(QWidget *Form)
{
    // A group form hands out its own group; any other form is searched for a child named Group,
    // giving null when it has none.
    if (auto *form = qobject_cast<TVestaGroupForm *>(Form))
        return form->Group();
    return Form->findChild<TVestaDockGroup *>(QStringLiteral("Group"));
}

}

QSize DesktopSize()
{
    // Without a primary screen the size is empty.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->virtualSize();
    return QSize();
}

int WindowStateCode(const QWidget *Form)
{
    // A docked or child widget always reports the normal state, so a docked form saves state 0.
    if (!Form->isWindow())
        return 0;
    if (Form->isMinimized())
        return 1;
    if (Form->isMaximized())
        return 2;
    return 0;
}

void SetWindowStateCode(QWidget *Form, int State)
{
    if (!Form->isWindow())
        return;
    // Only the minimised and maximised bits are cleared and set, so other state bits such as full
    // screen or active stay as they are.
    Qt::WindowStates states = Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (State == 1)
        states |= Qt::WindowMinimized;
    else if (State == 2)
        states |= Qt::WindowMaximized;
    // The state is set only when it differs, so an unchanged window gets no state change.
    if (states != Form->windowState())
        Form->setWindowState(states);
}

QRect PlacementBounds(const QWidget *Form)
{
    if (!Form->isWindow())
        return Form->geometry();
    // While minimised, maximised or full screen, the present geometry is not the one to come back
    // to, so the normal geometry is used instead.
    if (Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        const QRect normal = Form->normalGeometry();
        if (normal.isValid()) {
            // normalGeometry is the client area while pos() includes the frame, so the frame
            // offset is subtracted. For example, geometry at (108,131) and pos at (100,100) give a
            // frame of (8,31), and a normal top-left of (50,60) is stored as (42,29).
            const QPoint frame = Form->geometry().topLeft() - Form->pos();
            return QRect(normal.topLeft() - frame, normal.size());
        }
    }
    return QRect(Form->pos(), Form->size());
}

void SetPlacementBounds(QWidget *Form, const QRect &Bounds)
{
    Form->resize(Bounds.size());
    Form->move(Bounds.topLeft());
}

void SaveFormPlacement(TIniFile &Ini, QWidget *Form)
{
    const QString section = Form->objectName();
    Ini.WriteInteger(section, kFormWindowState, WindowStateCode(Form));
    // A form outside any dock site counts as floating; FormParent is written only when docked, so
    // a floating form leaves its old value in the file.
    const bool floating = TVestaDockSite::Of(Form) == nullptr;
    Ini.WriteBool(section, kFloating, floating);
    if (!floating)
        Ini.WriteString(section, kFormParent, ParentControlName(Form));
    // The bounds are captured before the form is put back into its normal state.
    const QRect bounds = PlacementBounds(Form);
    SetWindowStateCode(Form, 0);
    WriteBounds(Ini, section, bounds);
}

void LoadFormPlacement(TIniFile &Ini, QWidget *Form)
{
    const QString section = Form->objectName();
    const int state = Ini.ReadInteger(section, kFormWindowState, 0);
    const QRect current = PlacementBounds(Form);
    const QSize size(Ini.ReadInteger(section, kFormWidth, current.width()), Ini.ReadInteger(section, kFormHeight, current.height()));
    // Only a form that owns a dock group can be docked.
    TVestaDockGroup *group = GroupOf(Form);
    // A section without Floating leaves the form floating.
    if (group && !Ini.ReadBool(section, kFloating, true)) {
        TVestaDockSite *site = TVestaDockSite::Find(Ini.ReadString(section, kFormParent, kDefaultDockSite));
        // If the named site does not exist or PutIntoParent fails, the form stays floating, and
        // neither the caption nor the edge size is set.
        if (site && PutIntoParent(Form, site, QRect(current.topLeft(), size))) {
            group->SetCaption(Form->windowTitle());
            group->EdgeSize = ReadEdgeSize(Ini);
        }
    }
    // Position comes after docking, so a docked form's bounds are restored in its site's
    // coordinates.
    RestorePosition(Ini, section, Form, size);
    // The window state is applied last, after the bounds are in place.
    SetWindowStateCode(Form, state);
}

void SaveDXClusterPlacement(TIniFile &Ini, QWidget *Window, QAction *MenuItem)
{
    // Without a menu item, false is stored.
    Ini.WriteBool(Window->objectName(), kVisible, MenuItem && MenuItem->isChecked());
    SaveFormPlacement(Ini, Window);
}

void LoadDXClusterPlacement(TIniFile &Ini, QWidget *Window, QAction *MenuItem)
{
    // The placement is loaded before the visibility is applied, so the window appears already at
    // its place.
    LoadFormPlacement(Ini, Window);
    const bool visible = Ini.ReadBool(Window->objectName(), kVisible, false);
    if (MenuItem)
        MenuItem->setChecked(visible);
    Window->setVisible(visible);
}

void SaveDockGroup(TIniFile &Ini, TVestaDockGroup *Group, QAction *MenuItem)
{
    // A group's section is its IniSection, not its object name.
    const QString section = Group->IniSection;
    const bool floating = Group->Floating();
    Ini.WriteBool(section, kFloating, floating);
    QWidget *placed = Group;
    if (floating) {
        // A floating group's bounds are those of its host, stored together with whether that host
        // accepts docking.
        TVestaDockForm *host = Group->Host();
        placed = host;
        Ini.WriteBool(section, kDockable, host->DockClient());
    } else {
        Ini.WriteString(section, kFormParent, ParentControlName(Group));
    }
    WriteBounds(Ini, section, PlacementBounds(placed));
    // Without a menu item, visibility comes from the group's own hidden flag.
    Ini.WriteBool(section, kVisible, MenuItem ? MenuItem->isChecked() : !Group->isHidden());
    Ini.WriteBool(section, kAlwaysOnTop, Group->AlwaysOnTop());
}

void LoadDockGroup(TIniFile &Ini, TVestaDockGroup *Group, QAction *MenuItem)
{
    const QString section = Group->IniSection;
    // Every group mirrors its visibility in its View menu item.
    if (MenuItem)
        Group->MenuItem = MenuItem;

    QWidget *placed = nullptr;
    // A section without Floating leaves the group floating.
    if (!Ini.ReadBool(section, kFloating, true)) {
        if (TVestaDockSite *site = TVestaDockSite::Find(Ini.ReadString(section, kFormParent, kDefaultDockSite))) {
            // The group docks at the site's origin with its present size; its stored bounds are
            // set afterwards by RestorePosition.
            Group->ManualDock(site, QRect(QPoint(0, 0), Group->size()));
            placed = Group;
        }
    }
    if (!placed) {
        // Floating, or a dock site that does not exist: the group lives in a host.
        if (Group->DockSite())
            Group->ManualFloat(QRect(Group->mapToGlobal(QPoint(0, 0)), TVestaDockForm::HostSizeFor(Group->size())));
        // After floating, the group's parent widget is what gets positioned.
        placed = Group->parentWidget();
        // A missing Dockable key lets the host accept docking.
        if (TVestaDockForm *host = Group->Host())
            host->SetDockClient(Ini.ReadBool(section, kDockable, true));
    }

    // Always-on-top is switched off here; the stored value is applied only by
    // LoadDockGroupAlwaysOnTop.
    Group->SetAlwaysOnTop(false);
    const QRect current = PlacementBounds(placed);
    const QSize size(Ini.ReadInteger(section, kFormWidth, current.width()), Ini.ReadInteger(section, kFormHeight, current.height()));
    RestorePosition(Ini, section, placed, size);
    // All groups share one edge band width from [GeneralOptions].
    Group->EdgeSize = ReadEdgeSize(Ini);
    const bool visible = Ini.ReadBool(section, kVisible, false);
    if (MenuItem)
        MenuItem->setChecked(visible);
    Group->setVisible(visible);
}

void LoadDockGroupAlwaysOnTop(TIniFile &Ini, TVestaDockGroup *Group)
{
    // A missing key keeps the group's present setting.
    Group->SetAlwaysOnTop(Ini.ReadBool(Group->IniSection, kAlwaysOnTop, Group->AlwaysOnTop()));
}

void SaveGridLayout(TIniFile &Ini, const QHeaderView *Header, const QString &Section)
{
    for (int column = 0; column < Header->count(); ++column) {
        // The loop runs over logical indexes, so the key number stays fixed while Index records
        // where that column is shown.
        Ini.WriteInteger(Section, ColumnKey(column, "Index"), Header->visualIndex(column));
        Ini.WriteInteger(Section, ColumnKey(column, "Width"), Header->sectionSize(column));
    }
}

void LoadGridLayout(TIniFile &Ini, QHeaderView *Header, const QString &Section)
{
    const int count = Header->count();
    struct TPlace {
        int Position;
        int Column;
    };
    std::vector<TPlace> places;
    for (int column = 0; column < count; ++column) {
        // A missing or negative width leaves the column as it is (a hidden column reads 0).
        const int width = Ini.ReadInteger(Section, ColumnKey(column, "Width"), -1);
        if (width >= 0)
            Header->resizeSection(column, width);
        // A missing Index keeps the column at its present visual position.
        const int position = Ini.ReadInteger(Section, ColumnKey(column, "Index"), Header->visualIndex(column));
        // A stored position beyond the present count is clamped: with 5 columns a stored 9 becomes
        // 4.
        places.push_back({std::clamp(position, 0, count - 1), column});
    }
    // Leftmost first: each move then leaves the columns already placed where they are, so every
    // stored order comes back exactly.
    std::stable_sort(places.begin(), places.end(), [](const TPlace &a, const TPlace &b) { return a.Position < b.Position; });
    // For example, stored positions column0→2, column1→0 and column2→1 sort to column1, column2,
    // column0. Moving column1 to 0 gives the order 1,0,2; moving column2 to 1 gives 1,2,0; column0
    // is then already at 2.
    for (const TPlace &place : places)
        Header->moveSection(Header->visualIndex(place.Column), place.Position);
}

void SaveLogGridLayout(TIniFile &Ini, QTableView *Grid)
{
    QHeaderView *header = Grid->horizontalHeader();
    // These flags record which columns were hidden, so they can be hidden again after the save.
    std::vector<bool> hidden(size_t(header->count()));
    for (int column = 0; column < header->count(); ++column) {
        hidden[size_t(column)] = header->isSectionHidden(column);
        // A hidden section reports width 0, so it is shown while saving and its real width gets
        // stored.
        if (hidden[size_t(column)])
            header->showSection(column);
    }
    SaveGridLayout(Ini, header, QStringLiteral("LogGrid"));
    for (int column = 0; column < header->count(); ++column)
        if (hidden[size_t(column)])
            header->hideSection(column);
}

void LoadLogGridLayout(TIniFile &Ini, QTableView *Grid)
{
    // The hidden state itself is neither stored nor restored here.
    LoadGridLayout(Ini, Grid->horizontalHeader(), QStringLiteral("LogGrid"));
}
