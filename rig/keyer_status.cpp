/*
 * Runs the keyer status dock group: the constructor builds the CW speed, monitor, voice and repeat
 * panels and connects them. Everything outside the window is reached only through the
 * CurrentKeyer, MuteLine and FKeyCommand operations, and each is skipped while unset. The speed
 * spin box and slider mirror each other, and every speed change that parses is sent, together with
 * the monitor switch, to the current keyer. LoadKeyerStatus and SaveKeyerStatus move the settings
 * between the widgets and the [KeyerStatus] section.
 */
#include "rig/keyer_status.h"
#include "frame/handler_guard.h"
#include "frame/placement.h"
#include "frame/vesta_status_display.h"
#include "platform/ini_file.h"
#include "rig/custom_keyer.h"
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace {
const QString Section = QStringLiteral("KeyerStatus");
}

T_KeyerStatus::T_KeyerStatus(QWidget *Parent) : TVestaGroupForm(Parent)
{
    setObjectName(QStringLiteral("_KeyerStatus"));
    setWindowTitle(QStringLiteral("CW/Voice keyer status"));
    setGeometry(720, 300, 260, 120);
    BorderIcons = biSystemMenu;
    TVestaDockGroup *group = Group();
    group->IniSection = Section;
    group->EdgeSize = 5;
    group->Locked = false;

    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);

    PanelCWKeyer = new QWidget(group);
    PanelCWKeyer->setObjectName(QStringLiteral("PanelCWKeyer"));
    auto *cw = new QHBoxLayout(PanelCWKeyer);
    cw->setContentsMargins(0, 0, 0, 0);
    LabelSpeed = new QLabel(QStringLiteral("speed (WPM)"), PanelCWKeyer);
    Hitrost = new QSpinBox(PanelCWKeyer);
    Hitrost->setObjectName(QStringLiteral("Hitrost"));
    // The spin box allows 5 to 70 WPM but the slider only 10 to 60; HitrostChange deals with the
    // difference.
    Hitrost->setRange(5, 70);
    Hitrost->setValue(20);
    HitrostSlider = new QSlider(Qt::Horizontal, PanelCWKeyer);
    HitrostSlider->setObjectName(QStringLiteral("HitrostSlider"));
    HitrostSlider->setRange(10, 60);
    HitrostSlider->setSingleStep(5);
    HitrostSlider->setPageStep(5);
    HitrostSlider->setValue(20);
    CWMonitor = new QCheckBox(QStringLiteral("monitor"), PanelCWKeyer);
    CWMonitor->setObjectName(QStringLiteral("CWMonitor"));
    cw->addWidget(LabelSpeed);
    cw->addWidget(Hitrost);
    cw->addWidget(HitrostSlider, 1);
    cw->addWidget(CWMonitor);
    layout->addWidget(PanelCWKeyer);

    PanelSSBKeyer = new QWidget(group);
    PanelSSBKeyer->setObjectName(QStringLiteral("PanelSSBKeyer"));
    auto *ssb = new QHBoxLayout(PanelSSBKeyer);
    ssb->setContentsMargins(0, 0, 0, 0);
    SSBMonitor = new QCheckBox(QStringLiteral("monitor"), PanelSSBKeyer);
    SSBMonitor->setObjectName(QStringLiteral("SSBMonitor"));
    // SSBMonitor and SliderVolume are hidden inside the panel as well, so showing PanelSSBKeyer
    // alone does not show them.
    SSBMonitor->setVisible(false);
    SliderVolume = new QSlider(Qt::Horizontal, PanelSSBKeyer);
    SliderVolume->setObjectName(QStringLiteral("SliderVolume"));
    SliderVolume->setVisible(false);
    ssb->addWidget(SSBMonitor);
    ssb->addWidget(SliderVolume, 1);
    PanelSSBKeyer->setVisible(false);
    layout->addWidget(PanelSSBKeyer);

    PanelRepeat = new QWidget(group);
    PanelRepeat->setObjectName(QStringLiteral("PanelRepeat"));
    auto *repeat = new QHBoxLayout(PanelRepeat);
    repeat->setContentsMargins(0, 0, 0, 0);
    RepeatCheck = new QCheckBox(QStringLiteral("Repeat-pause of (ms) "), PanelRepeat);
    RepeatCheck->setObjectName(QStringLiteral("RepeatCheck"));
    AutoRepeatPause = new QLineEdit(QStringLiteral("3000"), PanelRepeat);
    AutoRepeatPause->setObjectName(QStringLiteral("AutoRepeatPause"));
    // Digits only: the pause is always a number or empty.
    AutoRepeatPause->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), AutoRepeatPause));
    VestaStatusDisplayPTT = new TVestaStatusDisplay(PanelRepeat);
    VestaStatusDisplayPTT->setObjectName(QStringLiteral("VestaStatusDisplayPTT"));
    VestaStatusDisplayPTT->SetText(QStringLiteral("RX"));
    repeat->addWidget(RepeatCheck);
    repeat->addWidget(AutoRepeatPause);
    repeat->addWidget(VestaStatusDisplayPTT);
    layout->addWidget(PanelRepeat);

    RepeatTimer = new QTimer(this);
    RepeatTimer->setObjectName(QStringLiteral("RepeatTimer"));

    // textChanged also fires while the box is emptied by typing; HitrostChange skips that case
    // through cleanText.
    connect(Hitrost, &QSpinBox::textChanged, this, [this] { Guarded([this] { HitrostChange(); }); });
    connect(HitrostSlider, &QSlider::valueChanged, this, [this] { Guarded([this] { HitrostSliderChange(); }); });
    connect(CWMonitor, &QCheckBox::clicked, this, [this] { Guarded([this] { ApplyKeyerSettings(); }); });
    // The checkbox state goes straight to the voice keyer's mute, not through ApplyKeyerSettings.
    connect(SSBMonitor, &QCheckBox::clicked, this, [this](bool On) {
        Guarded([&] {
            if (MuteLine)
                MuteLine(On);
        });
    });
    connect(RepeatTimer, &QTimer::timeout, this, [this] { Unasked([this] { RepeatTimerTimer(); }); });
}

T_KeyerStatus::~T_KeyerStatus() = default;

void T_KeyerStatus::LoadPlacement(TIniFile &MainIni, QAction *MenuItem)
{
    FloatGroup();
    LoadDockGroup(MainIni, Group(), MenuItem);
}

void T_KeyerStatus::LoadKeyerStatus(TIniFile &Ini)
{
    // A negative stored pause becomes 0, and a missing key gives 3000.
    AutoRepeatPause->setText(QString::number(std::max(0, Ini.ReadInteger(Section, QStringLiteral("AutoRepeatPause"), 3000))));
    RepeatCheck->setChecked(Ini.ReadBool(Section, QStringLiteral("AutoRepeat"), false));
    SSBMonitor->setChecked(Ini.ReadBool(Section, QStringLiteral("SSBMonitor"), false));
    CWMonitor->setChecked(Ini.ReadBool(Section, QStringLiteral("CWMonitor"), false));
    // The speed is set last. setValue clamps it to 5..70 and, when the value changes, runs
    // HitrostChange, whose ApplyKeyerSettings then also sends the CWMonitor state loaded above.
    // setChecked emits no clicked, so this is the only way the loaded monitor state reaches the
    // keyer here.
    Hitrost->setValue(Ini.ReadInteger(Section, QStringLiteral("CWSpeed"), 20));
}

void T_KeyerStatus::SaveKeyerStatus(TIniFile &Ini)
{
    // RepeatPause is written, so an emptied edit is saved as 3000 rather than as nothing.
    Ini.WriteInteger(Section, QStringLiteral("AutoRepeatPause"), RepeatPause());
    Ini.WriteBool(Section, QStringLiteral("AutoRepeat"), RepeatCheck->isChecked());
    Ini.WriteBool(Section, QStringLiteral("SSBMonitor"), SSBMonitor->isChecked());
    Ini.WriteBool(Section, QStringLiteral("CWMonitor"), CWMonitor->isChecked());
    Ini.WriteInteger(Section, QStringLiteral("CWSpeed"), Hitrost->value());
}

int T_KeyerStatus::RepeatPause() const
{
    // Blank text gives 3000 and "0" gives 0. The validator limits typing to nine digits, so the
    // INT_MAX clamp only matters for text put in with setText.
    const QString text = AutoRepeatPause->text().trimmed();
    if (text.isEmpty())
        return DefaultPause;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return DefaultPause;
    return int(std::min<qlonglong>(value, INT_MAX));
}

void T_KeyerStatus::ApplyKeyerSettings()
{
    TCustomKeyer *keyer = CurrentKeyer ? CurrentKeyer() : nullptr;
    if (!keyer)
        return;
    bool ok = false;
    // cleanText drops any prefix and suffix. If the text does not parse, the speed is skipped but
    // the sidetone is still set.
    const int speed = Hitrost->cleanText().toInt(&ok);
    if (ok)
        keyer->SetSpeed(speed);
    keyer->SetSidetone(CWMonitor->isChecked());
}

void T_KeyerStatus::HitrostChange()
{
    // An emptied spin box leaves both the slider and the keyer alone until a number is typed.
    if (Hitrost->cleanText().isEmpty())
        return;
    {
        // The slider stops at its ends; a typed 70 stays 70.
        const QSignalBlocker blocker(HitrostSlider);
        // Without the blocker, a typed 70 would clamp the slider to 60, and the slider's
        // valueChanged would call HitrostSliderChange and set the spin box back to 60.
        HitrostSlider->setValue(Hitrost->value());
    }
    ApplyKeyerSettings();
}

void T_KeyerStatus::HitrostSliderChange()
{
    // Setting the spin box fires its textChanged, so a slider move also reaches HitrostChange and
    // the keyer.
    Hitrost->setValue(HitrostSlider->value());
}

void T_KeyerStatus::RepeatTimerTimer()
{
    // The item is re-sent only while it is still the last message sent. QPointer reads null for a
    // destroyed action, which stops the repeat as well.
    if (LastMessageItem && LastMessageItem == LastMessageSender && FKeyCommand)
        FKeyCommand(LastMessageItem);
}

void T_KeyerStatus::ShowPanelForMode(const QString &Mode)
{
    // "C/S" counts as CW and "S/C" as voice.
    const bool cw = Mode == QLatin1String("CW") || Mode == QLatin1String("C/S");
    const bool voice = Mode == QLatin1String("SSB") || Mode == QLatin1String("S/C") || Mode == QLatin1String("FM") ||
                       Mode == QLatin1String("AM");
    if (!cw && !voice)
        return;
    PanelCWKeyer->setVisible(cw);
    PanelSSBKeyer->setVisible(voice);
}

void T_KeyerStatus::ShowPTT(bool On)
{
    VestaStatusDisplayPTT->ShowStatus(On ? QStringLiteral("TX") : QStringLiteral("RX"), On);
}
