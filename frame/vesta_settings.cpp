/*
 * Keeps settings in an INI file, opening a new TIniFile on FileName for every read and write.
 * SaveForm records a window under a section named after its objectName: its state code, whether it
 * floats, the parent name and its bounds. LoadForm reads these back, reparents the window first,
 * then places it clamped to the desktop and restores its state. The finders search all widget
 * trees by case-insensitive name.
 */
#include "frame/vesta_settings.h"
#include "platform/ini_file.h"
#include "frame/dock_site.h"
#include "frame/placement.h"
#include "frame/vesta_form.h"
#include "frame/window_geometry.h"
#include <QApplication>
#include <QWidget>

TVestaSettings::TVestaSettings(const QString &IniFileName) : FileName(IniFileName) {}

QString TVestaSettings::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    return TIniFile(FileName).ReadString(Section, Key, Default);
}

void TVestaSettings::WriteString(const QString &Section, const QString &Key, const QString &Value) const
{
    TIniFile(FileName).WriteString(Section, Key, Value);
}

int TVestaSettings::ReadInteger(const QString &Section, const QString &Key, int Default) const
{
    return TIniFile(FileName).ReadInteger(Section, Key, Default);
}

void TVestaSettings::WriteInteger(const QString &Section, const QString &Key, int Value) const
{
    TIniFile(FileName).WriteInteger(Section, Key, Value);
}

bool TVestaSettings::ReadBool(const QString &Section, const QString &Key, bool Default) const
{
    return TIniFile(FileName).ReadBool(Section, Key, Default);
}

void TVestaSettings::WriteBool(const QString &Section, const QString &Key, bool Value) const
{
    TIniFile(FileName).WriteBool(Section, Key, Value);
}

void TVestaSettings::SaveForm(QWidget *Form) const
{
    const QString section = Form->objectName();
    WriteInteger(section, QStringLiteral("FormWindowState"), WindowStateCode(Form));
    const bool floating = TVestaDockSite::Of(Form) == nullptr;
    WriteBool(section, QStringLiteral("Floating"), floating);
    // Floating only means "not in a dock site". A window embedded in another control is floating
    // but not FloatingNew, so its parent's name is stored.
    const bool floatingNew = floating && Form->isWindow();
    WriteBool(section, QStringLiteral("FloatingNew"), floatingNew);
    if (!floatingNew)
        WriteString(section, QStringLiteral("FormParent"), ParentControlName(Form));
    const QRect bounds = PlacementBounds(Form);
    // Runs after the state and bounds were recorded, so saving leaves the window at state code 0.
    SetWindowStateCode(Form, 0);
    WriteInteger(section, QStringLiteral("FormLeft"), bounds.x());
    WriteInteger(section, QStringLiteral("FormTop"), bounds.y());
    WriteInteger(section, QStringLiteral("FormWidth"), bounds.width());
    WriteInteger(section, QStringLiteral("FormHeight"), bounds.height());
}

void TVestaSettings::LoadForm(QWidget *Form) const
{
    const QString section = Form->objectName();
    const int state = ReadInteger(section, QStringLiteral("FormWindowState"), 0);
    // Width and height fall back to the current bounds, and the top-left is kept for now. The
    // position is read later, once reparenting may have moved the window.
    const QRect current = PlacementBounds(Form);
    const QSize size(ReadInteger(section, QStringLiteral("FormWidth"), current.width()),
                     ReadInteger(section, QStringLiteral("FormHeight"), current.height()));
    const QRect sized(current.topLeft(), size);
    // Docked: the window goes into the first top-level window, other than itself, whose name
    // matches FormParent. An empty name matches nothing.
    if (!ReadBool(section, QStringLiteral("Floating"), true)) {
        // Docked into one of the application's windows of that name.
        const QString parent = ReadString(section, QStringLiteral("FormParent"), QString());
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (!parent.isEmpty() && window != Form && window->objectName().compare(parent, Qt::CaseInsensitive) == 0) {
                if (auto *form = qobject_cast<TVestaForm *>(Form))
                    form->Dock(window, sized);
                else
                    PutIntoParent(Form, window, sized);
                break;
            }
    } else if (!ReadBool(section, QStringLiteral("FloatingNew"), true)) {
        if (QWidget *control = FindControlInApplication(ReadString(section, QStringLiteral("FormParent"), QString())))
            PutIntoParent(Form, control, sized);
    }
    const QRect now = PlacementBounds(Form);
    const int left = ReadInteger(section, QStringLiteral("FormLeft"), now.x());
    const int top = ReadInteger(section, QStringLiteral("FormTop"), now.y());
    // Position defaults come from the bounds after reparenting. The stored size is used for
    // clamping. The saved state is applied last, after placement.
    const QPoint at = ClampToDesktop(left, top, size.width(), size.height(), DesktopSize());
    SetPlacementBounds(Form, QRect(at, size));
    SetWindowStateCode(Form, state);
}

QWidget *TVestaSettings::FindControlByName(QWidget *Parent, const QString &Name)
{
    if (!Parent || Name.isEmpty())
        return nullptr;
    // Depth-first: each child is tested before its own children, so the first match in child order
    // wins.
    for (QObject *child : Parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        if (widget->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return widget;
        if (QWidget *found = FindControlByName(widget, Name))
            return found;
    }
    return nullptr;
}

QWidget *TVestaSettings::FindControlInApplication(const QString &Name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (QWidget *found = FindControlByName(window, Name))
            return found;
    return nullptr;
}
