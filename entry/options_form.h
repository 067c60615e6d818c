// The options dialog. One instance, the global Options, lives for the whole run; its controls
// hold the current option values, which other windows read directly. LoadOptions and SaveOptions
// (option_store.cpp) keep them in Tropolog.ini; ApplyOptions pushes them into the other windows
// when the dialog closes.
#pragma once
#include "frame/radio_group.h"
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TIniFile;
class TVestaColor;

// The audio layer's lists (device, mixer and line names, PCM format texts). Empty functions give
// empty lists: the dialog then lists no device and describes the formats itself.
struct TAudioLists {
    std::function<QStringList()> InputDevices;
    std::function<QStringList()> OutputDevices;
    std::function<QStringList()> Mixers;
    std::function<QStringList(int Mixer)> MixerLines;
    // The text of PCM format 1 to 20.
    std::function<QString(int Format)> FormatText;
    // The recorder's current format, 1 to 20.
    std::function<int()> RecorderFormat;
};

// What the options reach on other windows and objects that other parts of the program own.
// Each does nothing while it is empty.
struct TOptionsOperations {
    // Host IPv4 addresses (LocalIPAddresses when empty).
    std::function<QStringList()> LocalIPAddresses;
    // The main window: InputFontName and ApplyInputFont.
    std::function<void(const QString &FontName)> SetInputFont;
    // The main window's speed buttons "FTP Upload" and "PUBLISH" (shown or hidden), and "DXC",
    // "SH/DX" and "SPOT" (enabled or disabled).
    std::function<void(bool Visible)> ShowFTPUploadButton;
    std::function<void(bool Visible)> ShowPublishButton;
    std::function<void(bool Enabled)> EnableClusterButtons;
    // The statistics window: its tab list and beam angle.
    std::function<void()> StatisticsApplyOptions;
    // The statistics window's tabs by their caption, shown or hidden by the loaded options.
    std::function<void(const QString &Tab, bool Visible)> SetStatisticsTabVisible;
    // The DX cluster window: button captions, cluster list and default cluster.
    std::function<void()> DXClusterUpdateButtonCaptions;
    std::function<void()> DXClusterLoadClusterList;
    // The band map window, when it exists.
    std::function<void()> BandMapRefresh;
    // The frequencies window.
    std::function<void(int Size)> FrequenciesSetFontSize;
    std::function<void(const QColor &Color)> FrequenciesSetFontColor;
    std::function<void(const QColor &Color)> FrequenciesSetBackgroundColor;
    // The network object: the broadcast address (reopens its socket).
    std::function<void(const QString &Address)> SetBroadcastAddress;
    // A folder exists (QDir when empty).
    std::function<bool(const QString &Folder)> FolderExists;
    // The warning box (MessageDlg when empty).
    std::function<void(const QString &Text)> Warning;
};

class T_Options : public QDialog {
    Q_OBJECT
public:
    // The audio lists come from Audio (empty: none).
    explicit T_Options(QWidget *Parent = nullptr, const TAudioLists &Audio = TAudioLists());

    // The lists that the next dialog is created with, when none are given.
    static TAudioLists DefaultAudioLists;

    TOptionsOperations Operations;
    TAudioLists Audio;

    QTabWidget *PageControl = nullptr;
    QPushButton *ButtonClose = nullptr;
    QPushButton *ButtonHidden = nullptr;

    // General
    QLineEdit *DefaultUL = nullptr;              // "JN": the first two characters of a locator
    QLineEdit *DefaultCall = nullptr;            // "Default Call(Prefix)", empty
    QCheckBox *CheckAutoSearchByWWL = nullptr;   // on
    QComboBox *ComboBox_Font = nullptr;          // "Font for inputs"
    QCheckBox *CheckLoadDefault = nullptr;       // on
    QCheckBox *CheckSoundOnDupe = nullptr;       // on
    QCheckBox *CheckShowDupeStatus = nullptr;    // on
    QCheckBox *CheckGoogleOnAltG = nullptr;      // off
    QKeySequenceEdit *HotKeySetFocusOnCall = nullptr;  // disabled, Esc
    QCheckBox *BringToCallGlobaly = nullptr;     // off
    QCheckBox *CheckEdiS5Filenameing = nullptr;  // "EDI S5 filenameing": EDI names by the S5 rule, off

    // Log
    TVestaColor *ColorInputFont = nullptr;                // black
    TVestaColor *ColorSelectedInput = nullptr;            // light green
    TVestaColor *ColorSelectedInputFont = nullptr;        // black
    TVestaColor *ColorSentQSONumberFont = nullptr;        // black
    TVestaColor *ColorSentQSONumberBackground = nullptr;  // white
    QSpinBox *EditLogFontSize = nullptr;                  // 4 to 40; 8
    TVestaColor *ColorLogFont = nullptr;                  // black
    TVestaColor *ColorLogBackground = nullptr;            // white

    // Network Settings
    QCheckBox *CheckAutoIP = nullptr;        // on
    QLineEdit *EditBroadcast = nullptr;      // empty
    QCheckBox *CheckAutoNickName = nullptr;  // on
    QLineEdit *EditNickname = nullptr;       // empty
    QCheckBox *CheckMessageSound = nullptr;  // on
    QSpinBox *EditRefreshInterval = nullptr;  // hidden group "Refresh": ticks of 0.5 s; 20
    QCheckBox *CheckFrequencyOverNetworkSendFrequency = nullptr;  // off
    QSpinBox *EditFrequencyOverNetworkFontSize = nullptr;         // 8 to 40; 14
    TVestaColor *ColorFrequencyOverNetworkFont = nullptr;         // black
    TVestaColor *ColorFrequencyOverNetworkBackground = nullptr;   // green
    QSpinBox *EditFrequencyOverNetworkMaxRefreshTime = nullptr;   // minutes, at least 1; 60
    QCheckBox *CheckBoxBroadcastContact = nullptr;                // on, not stored
    QLineEdit *EditBroadcastContactPort = nullptr;                // "12060", not stored

    // LogGridSettings (hidden page, no function)
    QList<QCheckBox *> LogGridChecks;

    // CW
    QCheckBox *CWAbbreviation = nullptr;     // on
    QCheckBox *CWAddLeadingZero = nullptr;   // on
    QCheckBox *CWStopAutoCQ = nullptr;       // on
    QLineEdit *DashDotRatio = nullptr;       // "30"
    QLineEdit *PauseBetweenDashDot = nullptr;  // "10"
    QLineEdit *PauseBetweenChar = nullptr;   // "30"
    QLineEdit *PauseBetweenWords = nullptr;  // "50"
    QLineEdit *ShortPause = nullptr;         // "45"
    QLineEdit *SpecialPauseChar = nullptr;   // "^"; left empty it becomes "~"
    QComboBox *CWComboInsertKeyLikeF = nullptr;  // F3
    QComboBox *CWComboPluskeyLikeF = nullptr;    // F2
    QCheckBox *CheckSendPartialCallCorrection = nullptr;  // hidden

    // SSB
    QCheckBox *AutoMute = nullptr;                  // on
    QCheckBox *CheckMessagesByOperator = nullptr;   // off
    QComboBox *cbSSBPCMFormat = nullptr;            // the 20 PCM formats
    TRadioGroup *rgSSBInputDevice = nullptr;
    TRadioGroup *rgSSBOutputDevice = nullptr;
    TRadioGroup *rgSSBMixerDevice = nullptr;
    TRadioGroup *rgSSBMixerLine = nullptr;

    // DXCluster
    QLineEdit *EditDXCHostName = nullptr;
    QLineEdit *EditDXCPort = nullptr;  // "23"
    QListWidget *ListDXClusters = nullptr;
    QPushButton *BtnDXCAddSave = nullptr;
    QPushButton *BtnDXCEdit = nullptr;
    QPushButton *BtnDXCDelete = nullptr;
    QPushButton *BtnDXCSetAsDefault = nullptr;
    // Shows the default cluster; its tag (DefaultDXClusterTag) holds the entry's index, -1: none.
    QLabel *LabelDXCDefaultDXCluster = nullptr;
    QLineEdit *ButtonCaption[10] = {};  // "Button1Caption" ...
    QLineEdit *ButtonCommand[10] = {};  // "Button1Command" ...
    QLineEdit *EditDeletePacketSpotsInterval = nullptr;  // hidden, "600", not stored
    QLineEdit *EditReconnectTimeout = nullptr;           // hidden, "5"
    QCheckBox *CheckAddQSOsToCluster = nullptr;          // "Auto spot S&P QSO's", off

    // Misc
    QCheckBox *CheckClockShowTime = nullptr;       // on
    QCheckBox *CheckClockShowQSONumber = nullptr;  // on
    TVestaColor *VestaColorClockColor = nullptr;   // green until the first load

    // Statistics
    QListWidget *ListStatisticsToView = nullptr;  // nine items, all checked
    QLineEdit *EditAntennaAngle = nullptr;        // degrees

    // BandMap
    TVestaColor *ColorScale = nullptr;       // $FFFF80
    TVestaColor *ColorBackGround = nullptr;  // black
    TVestaColor *ColorMarker = nullptr;      // blue
    TVestaColor *ColorNewStation = nullptr;  // lime
    TVestaColor *ColorDupe = nullptr;        // red
    QSpinBox *EditDeletespotsFromBandmap = nullptr;        // 600
    QSpinBox *EditDeleteQSOsFromBandMap = nullptr;         // 600
    QSpinBox *EditDeleteManualSpotsFromBandMap = nullptr;  // 600
    QCheckBox *CheckAddQSOsToBandMap = nullptr;            // on, not stored

    // Backup: the table backups and the FTP upload of the worked calls
    QCheckBox *CheckEnableBackup = nullptr;                   // off
    QDoubleSpinBox *EditBackupInterval = nullptr;             // seconds, at least 30; 60
    QLineEdit *BackupDirectory = nullptr;                     // "C:\"
    QCheckBox *CheckFTPBackup = nullptr;                      // "Enable FTP upload", on
    QLineEdit *EditFTPBackupUsername = nullptr;               // empty
    QLineEdit *EditFTPBackupPassword = nullptr;               // empty, never stored
    QLineEdit *EditFTPBackupTemplateName = nullptr;           // "FTPBackup"
    QLineEdit *EditFTPBackupFileName = nullptr;               // "worked_callsigns.txt"
    QLineEdit *EditFTPBackupHostName = nullptr;               // empty
    QLineEdit *EditFTPBackupDirectory = nullptr;              // "KST/"
    QCheckBox *CheckFTPBackupPassiveMode = nullptr;           // on
    QDoubleSpinBox *EditFTPBackupUploadInterval = nullptr;    // seconds, at least 30; 600
    QLineEdit *FilenameEditFTPBackupCustomFile = nullptr;     // "notqrv.txt"

    // Announcing
    QCheckBox *CheckPublishToWeb = nullptr;         // off
    QLineEdit *EditPublishToWebUsername = nullptr;  // empty
    QLineEdit *EditPublishToWebCommand = nullptr;   // the results service's address
    QLineEdit *EditPublishToWebProxyIp = nullptr;
    QLineEdit *EditPublishToWebProxyPort = nullptr;
    QCheckBox *CheckAutoPublish = nullptr;    // "Auto publish every (min)", off
    QSpinBox *EditPublishInterval = nullptr;  // minutes, at least 1; 10
    QCheckBox *CheckFTPUpload = nullptr;      // off
    QLineEdit *EditFTPUsername = nullptr;
    QLineEdit *EditFTPPassword = nullptr;     // never stored
    QLineEdit *EditFTPTemplate = nullptr;
    QLineEdit *EditFTPFileName = nullptr;
    QLineEdit *EditFTPHostName = nullptr;
    QLineEdit *EditFTPDirectory = nullptr;
    QPlainTextEdit *MemoHeader = nullptr;
    QPlainTextEdit *MemoDetail = nullptr;

    // The default cluster's index in ListDXClusters, -1: none (the label's tag).
    int DefaultDXClusterTag() const;
    // Shows entry Index as the default, or "No default cluster set!" (tag -1) when Index names
    // no entry; EnableButtons tells the main window's cluster buttons to follow.
    void SetDefaultDXCluster(int Index, bool EnableButtons);
    // The beam angle of the azimuth statistics; stands for the statistics window's until that
    // window exists. Takes EditAntennaAngle's value at the apply step.
    int AntennaAngle = 30;

    // The option store (option_store.cpp).
    void LoadOptions(TIniFile &Ini);
    // False when the file could not be written.
    bool SaveOptions(TIniFile &Ini);
    // The FTP backup password read from an older file: used for this run only.
    QString StoredFTPBackupPassword;

    // The apply step: into the entry window, the main window and the other windows.
    void ApplyOptions();
    void AutoAssignBroadcastIP();
    void AssignNickname();
    void AutoAssignNickname();

    // The DX cluster list editor.
    void BtnDXCAddSaveClick();
    void BtnDXCEditClick();
    void BtnDXCDeleteClick();
    void BtnDXCSetAsDefaultClick();
    // Selects a mixer and lists its lines, "Microphone" (else "Mic") selected.
    void SelectMixer(int Index);


    // "F1" to "F10" of a combo's selection; empty without one.
    static QString FKeyName(const QComboBox *Combo);

    // The text of PCM format 1 to 20 when the audio layer gives none.
    static QString PCMFormatText(int Format);

protected:
    void done(int Result) override;

private:
    void FillAudioLists();
    void ConnectLiveHandlers();
};

