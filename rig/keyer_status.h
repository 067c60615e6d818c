// The keyer status window: CW speed (spin and slider), the CW and voice monitor switches, the
// auto-repeat of the CQ message with its pause, and the PTT display. It is the dock group
// "KeyerStatus" on the window frame. The keyer it acts on, the voice keyer's mute and the
// entry window's F-key command belong to higher floors and come as operations.
#pragma once
#include "frame/dock_group.h"
#include <QPointer>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTimer;
class TCustomKeyer;
class TIniFile;
class TVestaStatusDisplay;

class T_KeyerStatus : public TVestaGroupForm {
    Q_OBJECT
public:
    explicit T_KeyerStatus(QWidget *Parent = nullptr);
    ~T_KeyerStatus() override;

    QWidget *PanelCWKeyer = nullptr;
    QLabel *LabelSpeed = nullptr;
    QSpinBox *Hitrost = nullptr;
    QSlider *HitrostSlider = nullptr;
    QCheckBox *CWMonitor = nullptr;
    QWidget *PanelSSBKeyer = nullptr;
    QCheckBox *SSBMonitor = nullptr;
    QSlider *SliderVolume = nullptr;
    QWidget *PanelRepeat = nullptr;
    QCheckBox *RepeatCheck = nullptr;
    QLineEdit *AutoRepeatPause = nullptr;
    TVestaStatusDisplay *VestaStatusDisplayPTT = nullptr;
    QTimer *RepeatTimer = nullptr;

    // The F-key item of the last message and the item to repeat (set by the F-key command).
    QPointer<QAction> LastMessageSender;
    QPointer<QAction> LastMessageItem;

    // The entry window's current keyer (null: none).
    std::function<TCustomKeyer *()> CurrentKeyer;
    // The voice keyer's mute of the selected mixer line.
    std::function<void(bool On)> MuteLine;
    // The entry window's F-key command with a message item.
    std::function<void(QAction *Item)> FKeyCommand;

    // The rest of the creation: the group floats out and takes its placement from the main
    // INI file. MenuItem: the View menu item "CW/Voice keyer status".
    void LoadPlacement(TIniFile &MainIni, QAction *MenuItem);
    // [KeyerStatus] in and out.
    void LoadKeyerStatus(TIniFile &Ini);
    void SaveKeyerStatus(TIniFile &Ini);

    // Speed and CW monitor to the current keyer.
    void ApplyKeyerSettings();
    // The pause in ms: the edit takes digits only; empty reads as 3000.
    int RepeatPause() const;
    // The CW panel in "CW" and "C/S", the voice panel in "SSB", "S/C", "FM" and "AM"; any other
    // text leaves them.
    void ShowPanelForMode(const QString &Mode);
    // The PTT display.
    void ShowPTT(bool On);

    void HitrostChange();
    void HitrostSliderChange();
    void RepeatTimerTimer();

    static constexpr int DefaultPause = 3000;
};
