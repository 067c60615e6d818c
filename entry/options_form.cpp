#include "entry/options_form.h"
#include "frame/vesta_color.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QCheckBox *Check(QWidget *Parent, const char *Name, const QString &Caption, bool Checked)
{
    auto *box = new QCheckBox(Caption, Parent);
    box->setObjectName(QLatin1String(Name));
    box->setChecked(Checked);
    return box;
}

TVestaColor *Swatch(QWidget *Parent, const char *Name, const QColor &Color)
{
    auto *swatch = new TVestaColor(Parent);
    swatch->setObjectName(QLatin1String(Name));
    swatch->setFixedSize(30, 16);
    swatch->SetColor(Color);
    return swatch;
}

QDoubleSpinBox *Seconds(QWidget *Parent, const char *Name, double Value)
{
    auto *edit = new QDoubleSpinBox(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setDecimals(0);
    edit->setRange(30, 86400);
    edit->setValue(Value);
    return edit;
}

QSpinBox *Count(QWidget *Parent, const char *Name, int Minimum, int Value)
{
    auto *edit = new QSpinBox(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setRange(Minimum, 100000);
    edit->setValue(Value);
    return edit;
}

QComboBox *FKeyCombo(QWidget *Parent, const char *Name, int Index)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QLatin1String(Name));
    for (int key = 1; key <= 10; ++key)
        combo->addItem(QStringLiteral("F%1").arg(key));
    combo->setCurrentIndex(Index);
    return combo;
}

}

T_Options::T_Options(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_Options"));
    setWindowTitle(QStringLiteral("Options"));
    resize(629, 406);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);

    auto *general = new QWidget;
    auto *generalLayout = new QFormLayout(general);
    DefaultUL = new QLineEdit(QStringLiteral("JN"), general);
    DefaultUL->setObjectName(QStringLiteral("DefaultUL"));
    DefaultUL->setMaxLength(2);
    DefaultUL->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), DefaultUL));
    connect(DefaultUL, &QLineEdit::textEdited, DefaultUL, [this](const QString &text) {
        if (text != text.toUpper())
            DefaultUL->setText(text.toUpper());
    });
    generalLayout->addRow(QStringLiteral("Default UL"), DefaultUL);
    CheckAutoSearchByWWL = Check(general, "CheckAutoSearchByWWL", QStringLiteral("Auto search by WWL"), true);
    CheckSoundOnDupe = Check(general, "CheckSoundOnDupe", QStringLiteral("Sound on dupe"), true);
    CheckShowDupeStatus = Check(general, "CheckShowDupeStatus", QStringLiteral("Show dupe status"), true);
    CheckGoogleOnAltG =
        Check(general, "CheckGoogleOnAltG", QStringLiteral("Alt+G asks google for Call or WWL"), false);
    CheckEdiS5Filenameing = Check(general, "CheckEdiS5Filenameing", QStringLiteral("EDI S5 filenameing"), false);
    for (QCheckBox *box :
         {CheckAutoSearchByWWL, CheckSoundOnDupe, CheckShowDupeStatus, CheckGoogleOnAltG, CheckEdiS5Filenameing})
        generalLayout->addRow(box);
    PageControl->addTab(general, QStringLiteral("General"));

    auto *log = new QWidget;
    auto *logLayout = new QVBoxLayout(log);
    auto *inputColors = new QGroupBox(QStringLiteral("Input color settings"), log);
    auto *inputLayout = new QFormLayout(inputColors);
    ColorInputFont = Swatch(inputColors, "ColorInputFont", Qt::black);
    ColorSelectedInput = Swatch(inputColors, "ColorSelectedInput", QColor(128, 255, 128));
    ColorSelectedInputFont = Swatch(inputColors, "ColorSelectedInputFont", Qt::black);
    inputLayout->addRow(QStringLiteral("Input font color:"), ColorInputFont);
    inputLayout->addRow(QStringLiteral("Selected input color:"), ColorSelectedInput);
    inputLayout->addRow(QStringLiteral("Selected input font color:"), ColorSelectedInputFont);
    auto *sentNumber = new QGroupBox(QStringLiteral("Sent qso number"), inputColors);
    auto *sentLayout = new QFormLayout(sentNumber);
    ColorSentQSONumberFont = Swatch(sentNumber, "ColorSentQSONumberFont", Qt::black);
    ColorSentQSONumberBackground = Swatch(sentNumber, "ColorSentQSONumberBackground", Qt::white);
    sentLayout->addRow(QStringLiteral("Font color"), ColorSentQSONumberFont);
    sentLayout->addRow(QStringLiteral("Background color"), ColorSentQSONumberBackground);
    inputLayout->addRow(sentNumber);
    logLayout->addWidget(inputColors);
    logLayout->addStretch();
    PageControl->addTab(log, QStringLiteral("Log"));

    auto *cw = new QWidget;
    auto *cwLayout = new QFormLayout(cw);
    CWComboInsertKeyLikeF = FKeyCombo(cw, "CWComboInsertKeyLikeF", 2);
    CWComboPluskeyLikeF = FKeyCombo(cw, "CWComboPluskeyLikeF", 1);
    cwLayout->addRow(QStringLiteral("Insert key acts like "), CWComboInsertKeyLikeF);
    cwLayout->addRow(QStringLiteral("'+' key acts like"), CWComboPluskeyLikeF);
    cwLayout->addRow(new QLabel(QStringLiteral("and Enter"), cw));
    PageControl->addTab(cw, QStringLiteral("CW"));

    auto *cluster = new QWidget;
    auto *clusterLayout = new QVBoxLayout(cluster);
    CheckAddQSOsToCluster = Check(cluster, "CheckAddQSOsToCluster", QStringLiteral("Auto spot S&&P QSO's"), false);
    clusterLayout->addWidget(CheckAddQSOsToCluster);
    clusterLayout->addStretch();
    PageControl->addTab(cluster, QStringLiteral("DXCluster"));

    auto *bandMap = new QWidget;
    auto *bandMapLayout = new QVBoxLayout(bandMap);
    CheckAddQSOsToBandMap = Check(bandMap, "CheckAddQSOsToBandMap", QStringLiteral("Add QSO's to bandmap"), true);
    bandMapLayout->addWidget(CheckAddQSOsToBandMap);
    bandMapLayout->addStretch();
    PageControl->addTab(bandMap, QStringLiteral("BandMap"));

    auto *network = new QWidget;
    auto *networkLayout = new QVBoxLayout(network);
    auto *refresh = new QGroupBox(QStringLiteral("Refresh"), network);
    auto *refreshLayout = new QFormLayout(refresh);
    EditRefreshInterval = Count(refresh, "EditRefreshInterval", 0, 20);
    refreshLayout->addRow(QStringLiteral("Refresh tables every (0.5*s)"), EditRefreshInterval);
    refresh->hide();
    networkLayout->addWidget(refresh);
    networkLayout->addStretch();
    PageControl->addTab(network, QStringLiteral("Network Settings"));

    auto *backup = new QWidget;
    auto *backupLayout = new QVBoxLayout(backup);
    auto *tables = new QGroupBox(backup);
    auto *tablesLayout = new QFormLayout(tables);
    CheckEnableBackup = Check(tables, "CheckEnableBackup", QStringLiteral("Enable backup"), false);
    EditBackupInterval = Seconds(tables, "EditBackupInterval", 60);
    BackupDirectory = new QLineEdit(QStringLiteral("C:\\"), tables);
    BackupDirectory->setObjectName(QStringLiteral("BackupDirectory"));
    tablesLayout->addRow(CheckEnableBackup);
    tablesLayout->addRow(QStringLiteral("Backup interval (s)"), EditBackupInterval);
    tablesLayout->addRow(QStringLiteral("Backup directory:"), BackupDirectory);
    backupLayout->addWidget(tables);
    auto *ftp = new QGroupBox(QStringLiteral("FTP"), backup);
    auto *ftpLayout = new QFormLayout(ftp);
    CheckFTPBackup = Check(ftp, "CheckFTPBackup", QStringLiteral("Enable FTP upload"), true);
    EditFTPBackupUploadInterval = Seconds(ftp, "EditFTPBackupUploadInterval", 600);
    ftpLayout->addRow(CheckFTPBackup);
    ftpLayout->addRow(QStringLiteral("Backup interval (s)"), EditFTPBackupUploadInterval);
    backupLayout->addWidget(ftp);
    backupLayout->addStretch();
    PageControl->addTab(backup, QStringLiteral("Backup"));

    auto *announcing = new QWidget;
    auto *announcingLayout = new QVBoxLayout(announcing);
    auto *publish = new QGroupBox(QStringLiteral("Publish results"), announcing);
    auto *publishLayout = new QHBoxLayout(publish);
    CheckAutoPublish = Check(publish, "CheckAutoPublish", QStringLiteral("Auto publish every (min)"), false);
    EditPublishInterval = Count(publish, "EditPublishInterval", 1, 10);
    publishLayout->addWidget(CheckAutoPublish);
    publishLayout->addWidget(EditPublishInterval);
    publishLayout->addStretch();
    announcingLayout->addWidget(publish);
    announcingLayout->addStretch();
    PageControl->addTab(announcing, QStringLiteral("Announcing"));
}

QString T_Options::FKeyName(const QComboBox *Combo)
{
    const int index = Combo ? Combo->currentIndex() : -1;
    return index >= 0 && index < 10 ? QStringLiteral("F%1").arg(index + 1) : QString();
}
