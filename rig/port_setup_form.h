// The port setup dialog (which port keys CW, the keyer type, the rig's port) and the CAT
// settings dialog (maker, model, baud rate, poll interval), kept in [_PortSetup] and [CAT] of the
// main INI file.
#pragma once
#include "frame/radio_group.h"
#include <QDialog>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TIniFile;

class T_PortSetup : public QDialog {
    Q_OBJECT
public:
    // Ports: the serial port names offered for "COM port" and "RIG".
    T_PortSetup(const QStringList &Ports, QWidget *Parent = nullptr);

    TRadioGroup *CWPortGroup;
    QCheckBox *CheckCWPaddleConnected;
    TRadioGroup *ComPorts;
    // The keyer's port by name or path (a link under /dev/serial/by-id, an adapter not yet
    // plugged); a click on a listed port fills it in.
    QLineEdit *ComPortName;
    TRadioGroup *LPTPorts;
    QSpinBox *EditPort;
    TRadioGroup *RadioGroupKeyerType;
    QLabel *LabelPTTDelay;
    QLineEdit *PTTDelay;
    QLabel *LabelFrequency;
    QLineEdit *Frequency;
    QCheckBox *CheckBoxCAT;
    TRadioGroup *CATPorts;
    QLineEdit *CATPortName;  // as ComPortName, for the rig
    QPushButton *ChangeRig;
    QGroupBox *RigSettings;
    QLabel *LabelManufacturer;
    QLabel *LabelModel;
    QLabel *LabelBaudRate;
    QLabel *LabelQueryInterval;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    TIniFile *Ini = nullptr;
    void LoadPortSetup();
    // False (nothing written, the faulty field marked and focused) when a number is no integer.
    bool SavePortSetup();
    void DescribeCatSettings();
    // Visibility of the CW controls by "CW on port:".
    void CWPortGroupClick();
    void CheckBoxCATClick();
    void ChangeRigClick();
    void accept() override;

private:
    QStringList FPorts;
};

class T_SettingsCAT : public QDialog {
    Q_OBJECT
public:
    explicit T_SettingsCAT(QWidget *Parent = nullptr);

    QListWidget *ListBoxManufacturer;
    QListWidget *ListBoxModelType;
    QListWidget *ListBoxBaudRate;
    QLabel *LabelSelectedStation;
    QSpinBox *EditCATQueryInterval;
    QSpinBox *EditAddress;  // shown only; nothing reads it
    QPushButton *OKButton;
    QPushButton *CancelButton;

    TIniFile *Ini = nullptr;
    void FillModels();
    void FillBaudRates();
    void UpdateStationLabel();
    // Selects the stored maker, model and baud rate and sets the interval.
    void LoadCatSettings();
    void SaveCatSettings();
};

// Shown modally on Ini; OK writes the section. The modal result.
int ExecutePortSetup(TIniFile &Ini);
int ExecuteSettingsCAT(TIniFile &Ini, QWidget *Parent = nullptr);
