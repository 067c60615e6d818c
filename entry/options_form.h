// The options dialog. One instance, the global Options, lives for the whole run; its controls
// hold the current option values, which other windows read directly. This form holds the
// controls that the entry line reads, at their designed values.
#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TVestaColor;

class T_Options : public QDialog {
    Q_OBJECT
public:
    explicit T_Options(QWidget *Parent = nullptr);

    QTabWidget *PageControl = nullptr;

    // General
    QLineEdit *DefaultUL = nullptr;              // "JN": the first two characters of a locator
    QCheckBox *CheckAutoSearchByWWL = nullptr;   // on
    QCheckBox *CheckSoundOnDupe = nullptr;       // on
    QCheckBox *CheckShowDupeStatus = nullptr;    // on
    QCheckBox *CheckGoogleOnAltG = nullptr;      // off
    QCheckBox *CheckEdiS5Filenameing = nullptr;  // "EDI S5 filenameing": EDI names by the S5 rule, off

    // Log: input colours
    TVestaColor *ColorInputFont = nullptr;                // black
    TVestaColor *ColorSelectedInput = nullptr;            // light green
    TVestaColor *ColorSelectedInputFont = nullptr;        // black
    TVestaColor *ColorSentQSONumberFont = nullptr;        // black
    TVestaColor *ColorSentQSONumberBackground = nullptr;  // white

    // CW: the F key that Insert and '+' stand for, items "F1" to "F10"
    QComboBox *CWComboInsertKeyLikeF = nullptr;  // F3
    QComboBox *CWComboPluskeyLikeF = nullptr;    // F2

    // DXCluster
    QCheckBox *CheckAddQSOsToCluster = nullptr;  // "Auto spot S&P QSO's", off

    // BandMap
    QCheckBox *CheckAddQSOsToBandMap = nullptr;  // on

    // Backup: the table backups and the FTP upload of the worked calls
    QCheckBox *CheckEnableBackup = nullptr;                   // off
    QDoubleSpinBox *EditBackupInterval = nullptr;             // seconds, at least 30; 60
    QLineEdit *BackupDirectory = nullptr;                     // "C:\"
    QCheckBox *CheckFTPBackup = nullptr;                      // "Enable FTP upload", on
    QDoubleSpinBox *EditFTPBackupUploadInterval = nullptr;    // seconds, at least 30; 600

    // Network Settings: the hidden "Refresh" group
    QSpinBox *EditRefreshInterval = nullptr;  // ticks of 0.5 s; 20

    // Announcing
    QCheckBox *CheckAutoPublish = nullptr;    // "Auto publish every (min)", off
    QSpinBox *EditPublishInterval = nullptr;  // minutes, at least 1; 10

    // SSB: the voice keyer's devices (item indexes, -1 none), recording format and mute
    QComboBox *rgSSBInputDevice = nullptr;
    QComboBox *rgSSBOutputDevice = nullptr;
    QComboBox *cbSSBPCMFormat = nullptr;
    QComboBox *rgSSBMixerDevice = nullptr;
    QComboBox *rgSSBMixerLine = nullptr;
    QCheckBox *AutoMute = nullptr;  // on

    // "F1" to "F10" of a combo's selection; empty without one.
    static QString FKeyName(const QComboBox *Combo);
};
