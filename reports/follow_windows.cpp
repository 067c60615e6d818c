/*
 * Builds three small windows: two dock-group forms, one holding a reverse-bearing label and one a
 * painted locator map, and a standalone multiplier window that paints the worked-multiplier sets.
 * The map and multiplier windows paint through a TPaintBox OnPaint callback that reads the form's
 * fields at each repaint, so setters only store a value and call update(). The multiplier window
 * keeps its three view choices in checkable popup actions, and the flags ShowCW, ShowSSB and
 * HorizontalLayout mirror them after each trigger and after LoadSettings. SetTableName feeds the
 * tally and repaints only when the path or the computed sets changed.
 */
#include "reports/follow_windows.h"
#include "frame/handler_guard.h"
#include "frame/placement.h"
#include "frame/vesta_settings.h"
#include "reports/paint_box.h"
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// One section name shared by LoadSettings and SaveSettings, so both read and write the same keys.
const QString MultiplierSection = QStringLiteral("Multiplier_window");
}

T_ShortStatistics::T_ShortStatistics(QWidget *Parent) : TVestaGroupForm(Parent)
{
    setObjectName(QStringLiteral("_ShortStatistics"));
    setWindowTitle(QStringLiteral("Short statistics"));
    setGeometry(720, 300, 200, 60);
    TVestaDockGroup *group = Group();
    group->IniSection = QStringLiteral("ShortStatistics");
    QFont font;
    font.setPixelSize(16);
    auto *caption = new QLabel(QStringLiteral("Reverse QTF:"), group);
    caption->setFont(font);
    LblReverseQTF = new QLabel(QStringLiteral("???"), group);
    LblReverseQTF->setObjectName(QStringLiteral("LblReverseQTF"));
    LblReverseQTF->setFont(font);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(caption);
    // Stretch factor 1 gives the value label all spare width and keeps the caption at its natural
    // size.
    layout->addWidget(LblReverseQTF, 1);
}

void T_ShortStatistics::LoadPlacement(TIniFile &MainIni, QAction *MenuItem)
{
    FloatGroup();
    LoadDockGroup(MainIni, Group(), MenuItem);
}

void T_ShortStatistics::ShowReverseBearing(const QString &Text)
{
    LblReverseQTF->setText(Text);
}

T_QSOMap::T_QSOMap(QWidget *Parent) : TVestaGroupForm(Parent)
{
    setObjectName(QStringLiteral("_QSOMap"));
    setWindowTitle(QStringLiteral("QSO Map"));
    setGeometry(720, 380, 240, 240);
    TVestaDockGroup *group = Group();
    group->IniSection = QStringLiteral("QSOMap");
    WorkedWWL = new TPaintBox(group);
    WorkedWWL->setObjectName(QStringLiteral("WorkedWWL"));
    // The lambda reads MapsFolder and Locator at paint time, so a change to either needs only a
    // repaint, which is what SetLocator does.
    WorkedWWL->OnPaint = [this](QPainter &p, int w, int h) { PaintQSOMap(p, w, h, MapsFolder, Locator); };
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WorkedWWL);
}

void T_QSOMap::LoadPlacement(TIniFile &MainIni, QAction *MenuItem)
{
    FloatGroup();
    LoadDockGroup(MainIni, Group(), MenuItem);
    // Unlike the short statistics group, the map is closed right after its placement is loaded.
    close();
}

void T_QSOMap::SetLocator(const QString &Value)
{
    Locator = Value;
    WorkedWWL->update();
}

T_MultiplierWindow::T_MultiplierWindow(QWidget *Owner, TVestaSettings *Settings) : TVestaForm(Owner, Settings)
{
    setObjectName(QStringLiteral("_MultiplierWindow"));
    setWindowTitle(QStringLiteral("Multiplier window"));
    resize(460, 230);
    PB = new TPaintBox(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->OnPaint = [this](QPainter &p, int, int) {
        // With no table path nothing is painted and the box stays blank.
        if (TablePath.isEmpty())
            return;
        PaintMultipliers(p, Sets, View());
    };
    // The base form may already carry a layout; otherwise a margin-free box layout is made so PB
    // fills the window.
    if (layout())
        layout()->addWidget(PB);
    else {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(PB);
    }
    PopupMenu = new QMenu(this);
    ShowCWMultipliers = PopupMenu->addAction(QStringLiteral("Show CW Multipliers"));
    ShowSSBMultipliers = PopupMenu->addAction(QStringLiteral("Show SSB Multipliers"));
    HorizontalItem = PopupMenu->addAction(QStringLiteral("Horizontal"));
    for (QAction *a : {ShowCWMultipliers, ShowSSBMultipliers, HorizontalItem})
        a->setCheckable(true);
    // Defaults that hold until LoadSettings: both modes shown, vertical layout.
    ShowCWMultipliers->setChecked(true);
    ShowSSBMultipliers->setChecked(true);
    HorizontalItem->setChecked(false);
    // One lambda serves all three actions because it re-reads every action's state on each
    // trigger.
    auto follow = [this] {
        ShowCW = ShowCWMultipliers->isChecked();
        ShowSSB = ShowSSBMultipliers->isChecked();
        HorizontalLayout = HorizontalItem->isChecked();
        PB->update();
    };
    for (QAction *a : {ShowCWMultipliers, ShowSSBMultipliers, HorizontalItem})
        connect(a, &QAction::triggered, this, follow);
    // CustomContextMenu makes PB emit customContextMenuRequested with a widget-relative point,
    // which is mapped to screen coordinates for the popup.
    PB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { PopupMenu->popup(PB->mapToGlobal(point)); });
}

void T_MultiplierWindow::SetTableName(const QString &Path)
{
    // Taken before TablePath is overwritten on the next line.
    const bool pathChanged = Path != TablePath;
    TablePath = Path;
    // LicenceYear is optional; when it is unset, LetnicaLicence keeps its last value, which starts
    // as "-1".
    if (LicenceYear)
        LetnicaLicence = LicenceYear();
    TMultiplierSets sets;
    // Follow runs first so that Sets reads counts brought up to date on this call, with the
    // licence year read above.
    Quietly([&] {
        Tally.Follow(Path);
        sets = Tally.Sets(LetnicaLicence);
    });
    // A new path always repaints, even when the sets come out equal, because TablePath also
    // decides whether anything is painted at all.
    if (!pathChanged && sets == Sets)
        return;
    Sets = sets;
    PB->update();
}

void T_MultiplierWindow::LoadSettings()
{
    TVestaForm::LoadSettings();
    if (Settings) {
        ShowCWMultipliers->setChecked(Settings->ReadBool(MultiplierSection, QStringLiteral("ShowCWMultipliers"), true));
        ShowSSBMultipliers->setChecked(Settings->ReadBool(MultiplierSection, QStringLiteral("ShowSSBMultipliers"), true));
        HorizontalItem->setChecked(Settings->ReadBool(MultiplierSection, QStringLiteral("Horizontal"), true));
    }
    // The flags are copied from the actions, so with no Settings they take the states set in the
    // constructor.
    ShowCW = ShowCWMultipliers->isChecked();
    ShowSSB = ShowSSBMultipliers->isChecked();
    HorizontalLayout = HorizontalItem->isChecked();
}

void T_MultiplierWindow::SaveSettings()
{
    TVestaForm::SaveSettings();
    if (!Settings)
        return;
    Settings->WriteBool(MultiplierSection, QStringLiteral("ShowCWMultipliers"), ShowCWMultipliers->isChecked());
    Settings->WriteBool(MultiplierSection, QStringLiteral("ShowSSBMultipliers"), ShowSSBMultipliers->isChecked());
    Settings->WriteBool(MultiplierSection, QStringLiteral("Horizontal"), HorizontalItem->isChecked());
}

void T_MultiplierWindow::closeEvent(QCloseEvent *Event)
{
    // Settings are saved before deleteLater, while the actions still exist.
    Quietly([this] { SaveSettings(); });
    Event->accept();
    emit Closed();
    // Deletion is deferred to the event loop, so receivers of Closed can still use the window.
    deleteLater();
}
