// The options dialog. One instance, the global Options, lives for the whole run; its controls
// hold the current option values, which other windows read directly. This form holds the
// controls that the entry line reads, at their designed values.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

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

    // Statistics, FTP backup and publishing: controls at their designed values, not laid out.
    template <class T> T *Bare(const char *Name)
    {
        auto *control = new T(this);
        control->setObjectName(QLatin1String(Name));
        control->hide();
        return control;
    }
    QLineEdit *BareEdit(const char *Name, const QString &Text, bool Masked = false)
    {
        auto *edit = Bare<QLineEdit>(Name);
        edit->setText(Text);
        if (Masked)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    QCheckBox *BareCheck(const char *Name, bool Checked)
    {
        auto *check = Bare<QCheckBox>(Name);
        check->setChecked(Checked);
        return check;
    }
    // The nine statistics pages, all checked.
    QListWidget *ListStatisticsToView = [this] {
        auto *list = Bare<QListWidget>("ListStatisticsToView");
        for (const char *item : {"QSOs/QRB", "QSO/h", "Points/h", "Cumulative QSO/h", "Cumulative PTS/h",
                                 "Statistics by Azimuth", "QSO's by prefix", "Worked UL Fields", "Worked UL-map"}) {
            auto *entry = new QListWidgetItem(QLatin1String(item), list);
            entry->setCheckState(Qt::Checked);
        }
        return list;
    }();
    QSpinBox *EditAntennaAngle = [this] {
        auto *spin = Bare<QSpinBox>("EditAntennaAngle");
        spin->setRange(1, 359);
        spin->setValue(30);
        return spin;
    }();
    QLineEdit *EditFTPBackupUsername = BareEdit("EditFTPBackupUsername", QStringLiteral("N0CALL"));
    // Never written to a file; typed at the first upload of a run.
    QLineEdit *EditFTPBackupPassword = BareEdit("EditFTPBackupPassword", QString(), true);
    QLineEdit *EditFTPBackupTemplateName = BareEdit("EditFTPBackupTemplateName", QStringLiteral("FTPBackup"));
    QLineEdit *EditFTPBackupFileName = BareEdit("EditFTPBackupFileName", QStringLiteral("worked_callsigns.txt"));
    QLineEdit *EditFTPBackupHostName = BareEdit("EditFTPBackupHostName", QString());
    QLineEdit *EditFTPBackupDirectory = BareEdit("EditFTPBackupDirectory", QStringLiteral("KST/"));
    QCheckBox *CheckFTPBackupPassiveMode = BareCheck("CheckFTPBackupPassiveMode", true);
    QLineEdit *FilenameEditFTPBackupCustomFile = BareEdit("FilenameEditFTPBackupCustomFile", QStringLiteral("notqrv.txt"));
    QCheckBox *CheckPublishToWeb = BareCheck("CheckPublishToWeb", false);
    QLineEdit *EditPublishToWebUsername = BareEdit("EditPublishToWebUsername", QString());
    QLineEdit *EditPublishToWebCommand = BareEdit(
        "EditPublishToWebCommand",
        QStringLiteral("http://results.example.net/rezults.php?call={callsign}&lokator={sent_wwl}&qso={valid_qsos}"
                       "&km={total_score}&dxcall={odx_call}&dxlokator={odx_wwl}&dxqrb={odx_qrb}&qrgindex={qrgindex}"
                       "&gazda={username}"));
    QLineEdit *EditPublishToWebProxyIp = BareEdit("EditPublishToWebProxyIp", QString());
    QLineEdit *EditPublishToWebProxyPort = BareEdit("EditPublishToWebProxyPort", QString());
    QCheckBox *CheckFTPUpload = BareCheck("CheckFTPUpload", false);
    QLineEdit *EditFTPUsername = BareEdit("EditFTPUsername", QString());
    QLineEdit *EditFTPPassword = BareEdit("EditFTPPassword", QString(), true);
    QLineEdit *EditFTPTemplate = BareEdit("EditFTPTemplate", QString());
    QLineEdit *EditFTPFileName = BareEdit("EditFTPFileName", QString());
    QLineEdit *EditFTPHostName = BareEdit("EditFTPHostName", QString());
    QLineEdit *EditFTPDirectory = BareEdit("EditFTPDirectory", QString());
    QPlainTextEdit *MemoHeader = Bare<QPlainTextEdit>("MemoHeader");
    QPlainTextEdit *MemoDetail = Bare<QPlainTextEdit>("MemoDetail");
};
