/*
 * Builds the options dialog. The constructor creates every tab and gives each stored control the
 * object name that option_store's table looks up; its built-in value becomes the default when a
 * key is missing. Audio devices and formats come from injected TAudioLists callbacks, with a
 * static fallback, and choosing a mixer refills its line list. The DX cluster tab keeps a list of
 * "host:port" entries, an add or edit mode held in the button captions, and the default row in the
 * label's Tag property. Live handlers push colours and font sizes out as they change, and closing
 * the dialog in any way runs ApplyOptions.
 */
#include "entry/options_form.h"
#include "core/common.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/peer_operations.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "frame/vesta_color.h"
#include "frame/vesta_db_grid.h"
#include "platform/messages.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// Used when the lists given to the constructor carry none of the checked callbacks. As a static
// member it is shared by every dialog.
TAudioLists T_Options::DefaultAudioLists;



// ---------------------------------------------------------------- building the dialog

namespace {

// These texts must equal the Item strings of the Statistics keys in option_store, because
// CheckListItem finds the items by exact text.
const char *const StatisticsItems[] = {"QSOs/QRB",          "QSO/h",           "Points/h",
                                       "Cumulative QSO/h",  "Cumulative PTS/h", "Statistics by Azimuth",
                                       "QSO's by prefix",   "Worked UL Fields", "Worked UL-map"};

// Every helper sets the object name, because option_store finds controls only by that name.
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

// The text given here is the control's designed value, and so the default of its key when the key
// has no Fixed value.
QLineEdit *Edit(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *edit = new QLineEdit(Text, Parent);
    edit->setObjectName(QLatin1String(Name));
    return edit;
}

// The validator accepts digits only, including an empty text, and MaxLength caps their count; "30"
// fits the three digits of DashDotRatio.
QLineEdit *Digits(QWidget *Parent, const char *Name, const QString &Text, int MaxLength)
{
    QLineEdit *edit = Edit(Parent, Name, Text);
    edit->setMaxLength(MaxLength);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLineEdit *Password(QWidget *Parent, const char *Name)
{
    QLineEdit *edit = Edit(Parent, Name, QString());
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Up to two letters, shown in upper case.
QLineEdit *Prefix(QWidget *Parent, const char *Name, const QString &Text)
{
    // The validator allows up to two letters or digits in either case; a user edit is then turned
    // to upper case. textEdited fires only on user edits, so setText neither loops nor changes
    // text set by code.
    QLineEdit *edit = Edit(Parent, Name, Text);
    edit->setMaxLength(2);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,2}")), edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (text != text.toUpper())
            edit->setText(text.toUpper());
    });
    return edit;
}

QDoubleSpinBox *Seconds(QWidget *Parent, const char *Name, double Value)
{
    auto *edit = new QDoubleSpinBox(Parent);
    edit->setObjectName(QLatin1String(Name));
    // There are no decimals and the range is 30 to 86400 seconds; the spin box clamps values
    // outside it. The file holds the value rounded.
    edit->setDecimals(0);
    edit->setRange(30, 86400);
    edit->setValue(Value);
    return edit;
}

QSpinBox *Count(QWidget *Parent, const char *Name, int Minimum, int Maximum, int Value)
{
    auto *edit = new QSpinBox(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setRange(Minimum, Maximum);
    edit->setValue(Value);
    return edit;
}

QComboBox *FKeyCombo(QWidget *Parent, const char *Name, int Index)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QLatin1String(Name));
    // The items "F1" to "F10" sit at indexes 0 to 9, so Index 2 selects F3. The FKey keys store
    // index + 1.
    for (int key = 1; key <= 10; ++key)
        combo->addItem(QStringLiteral("F%1").arg(key));
    combo->setCurrentIndex(Index);
    return combo;
}

QGroupBox *Group(QWidget *Parent, const QString &Caption, const char *Name = nullptr)
{
    auto *group = new QGroupBox(Caption, Parent);
    // An unnamed group cannot be found by object name.
    if (Name)
        group->setObjectName(QLatin1String(Name));
    return group;
}

// A line edit with a button that picks a folder (Folder) or a file.
QWidget *Picker(QWidget *Parent, QLineEdit *Edit, bool Folder)
{
    auto *box = new QWidget(Parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The edit is reparented into the box so the form row holds the edit and its button together;
    // the caller's pointer still names the same edit.
    Edit->setParent(box);
    layout->addWidget(Edit);
    auto *button = new QToolButton(box);
    button->setText(QStringLiteral("..."));
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, box, [box, Edit, Folder] {
        // The edit's current text is the dialog's starting point. A cancelled dialog returns an
        // empty string and leaves the edit as it was.
        const QString chosen = Folder ? QFileDialog::getExistingDirectory(box, QString(), Edit->text())
                                      : QFileDialog::getOpenFileName(box, QString(), Edit->text());
        if (!chosen.isEmpty())
            Edit->setText(QDir::toNativeSeparators(chosen));
    });
    return box;
}

// This note is shown under both password fields.
const QString PasswordNote = QStringLiteral(
    "* Password is not saved due to security reasons. When restarting, program will ask you for password during "
    "the first upload.");

// The results web service; its host is a build setting.
QString DesignedPublishCommand()
{
    // Only %1 is filled here; the names in braces stay in the text as written.
    return QStringLiteral("http://%1/rezults.php?call={callsign}&lokator={sent_wwl}&qso={valid_qsos}&km={total_score}"
                          "&dxcall={odx_call}&dxlokator={odx_wwl}&dxqrb={odx_qrb}&qrgindex={qrgindex}&gazda={username}")
        .arg(QStringLiteral(TROPOLOG_RESULTS_HOST));
}

}

T_Options::T_Options(QWidget *Parent, const TAudioLists &AudioLists) : QDialog(Parent)
{
    // Any one of the five callbacks makes the given lists win; MixerLines alone does not count.
    Audio = AudioLists.InputDevices || AudioLists.OutputDevices || AudioLists.Mixers || AudioLists.FormatText ||
                    AudioLists.RecorderFormat
                ? AudioLists
                : DefaultAudioLists;
    setObjectName(QStringLiteral("_Options"));
    setWindowTitle(QStringLiteral("Options"));
    // Above the floating windows that stay on top (short statistics, QSO map).
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(629, 406);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    ButtonHidden = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonHidden->hide();
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setDefault(true);
    bottom->addWidget(ButtonHidden);
    bottom->addWidget(ButtonClose);
    layout->addLayout(bottom);
    // Close accepts the dialog, and the done override then applies the options before the dialog
    // closes.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);

    // General
    auto *general = new QWidget;
    auto *generalLayout = new QFormLayout(general);
    // "JN" fits the two-character limit of Prefix.
    DefaultUL = Prefix(general, "DefaultUL", QStringLiteral("JN"));
    DefaultCall = Prefix(general, "DefaultCall", QString());
    generalLayout->addRow(QStringLiteral("Default UL"), DefaultUL);
    generalLayout->addRow(QStringLiteral("Default Call(Prefix)"), DefaultCall);
    CheckAutoSearchByWWL = Check(general, "CheckAutoSearchByWWL", QStringLiteral("Auto search by WWL"), true);
    generalLayout->addRow(CheckAutoSearchByWWL);
    ComboBox_Font = new QComboBox(general);
    ComboBox_Font->setObjectName(QStringLiteral("ComboBox_Font"));
    ComboBox_Font->setEditable(true);
    // The combo is editable, so a font name not in the installed list can still be typed, stored
    // and shown.
    ComboBox_Font->addItems(QFontDatabase::families());
    ComboBox_Font->setCurrentText(QStringLiteral("Arial"));
    generalLayout->addRow(QStringLiteral("Font for inputs"), ComboBox_Font);
    CheckLoadDefault = Check(general, "CheckLoadDefault", QStringLiteral("Load default values on new contest"), true);
    CheckSoundOnDupe = Check(general, "CheckSoundOnDupe", QStringLiteral("Sound on dupe"), true);
    CheckShowDupeStatus = Check(general, "CheckShowDupeStatus", QStringLiteral("Show dupe status"), true);
    CheckGoogleOnAltG =
        Check(general, "CheckGoogleOnAltG", QStringLiteral("Alt+G asks google for Call or WWL"), false);
    for (QCheckBox *box : {CheckLoadDefault, CheckSoundOnDupe, CheckShowDupeStatus, CheckGoogleOnAltG})
        generalLayout->addRow(box);
    auto *hotKeyRow = new QHBoxLayout;
    // The key edit starts on Escape and is disabled. It has no entry in OptionKeys, while the
    // check box beside it is stored as BringToCallGlobaly.
    HotKeySetFocusOnCall = new QKeySequenceEdit(QKeySequence(Qt::Key_Escape), general);
    HotKeySetFocusOnCall->setObjectName(QStringLiteral("HotKeySetFocusOnCall"));
    HotKeySetFocusOnCall->setEnabled(false);
    BringToCallGlobaly =
        Check(general, "BringToCallGlobaly", QStringLiteral("key brings you to call field globaly*"), false);
    hotKeyRow->addWidget(HotKeySetFocusOnCall);
    hotKeyRow->addWidget(BringToCallGlobaly);
    generalLayout->addRow(hotKeyRow);
    CheckEdiS5Filenameing = Check(general, "CheckEdiS5Filenameing", QStringLiteral("EDI S5 filenameing"), false);
    generalLayout->addRow(CheckEdiS5Filenameing);
    generalLayout->addRow(new QLabel(QStringLiteral("* will aply after program restart"), general));
    PageControl->addTab(general, QStringLiteral("General"));

    // Log
    auto *log = new QWidget;
    auto *logLayout = new QVBoxLayout(log);
    auto *inputColors = Group(log, QStringLiteral("Input color settings"));
    auto *inputLayout = new QFormLayout(inputColors);
    // These swatch colours become the stored defaults: a Color key without Fixed reads with the
    // swatch's colour converted by SwatchToIni.
    ColorInputFont = Swatch(inputColors, "ColorInputFont", Qt::black);
    ColorSelectedInput = Swatch(inputColors, "ColorSelectedInput", QColor(128, 255, 128));
    ColorSelectedInputFont = Swatch(inputColors, "ColorSelectedInputFont", Qt::black);
    inputLayout->addRow(QStringLiteral("Input font color:"), ColorInputFont);
    inputLayout->addRow(QStringLiteral("Selected input color:"), ColorSelectedInput);
    inputLayout->addRow(QStringLiteral("Selected input font color:"), ColorSelectedInputFont);
    auto *sentNumber = Group(inputColors, QStringLiteral("Sent qso number"));
    auto *sentLayout = new QFormLayout(sentNumber);
    ColorSentQSONumberFont = Swatch(sentNumber, "ColorSentQSONumberFont", Qt::black);
    ColorSentQSONumberBackground = Swatch(sentNumber, "ColorSentQSONumberBackground", Qt::white);
    sentLayout->addRow(QStringLiteral("Font color"), ColorSentQSONumberFont);
    sentLayout->addRow(QStringLiteral("Background color"), ColorSentQSONumberBackground);
    inputLayout->addRow(sentNumber);
    logLayout->addWidget(inputColors);
    auto *logSettings = Group(log, QStringLiteral("Log settings"));
    auto *logSettingsLayout = new QFormLayout(logSettings);
    // The range is 4 to 40 points, 8 by default; the spin box clamps any stored value outside it.
    EditLogFontSize = Count(logSettings, "EditLogFontSize", 4, 40, 8);
    ColorLogFont = Swatch(logSettings, "ColorLogFont", Qt::black);
    ColorLogBackground = Swatch(logSettings, "ColorLogBackground", Qt::white);
    logSettingsLayout->addRow(QStringLiteral("Font size"), EditLogFontSize);
    logSettingsLayout->addRow(QStringLiteral("Font color"), ColorLogFont);
    logSettingsLayout->addRow(QStringLiteral("Background color"), ColorLogBackground);
    logLayout->addWidget(logSettings);
    logLayout->addStretch();
    PageControl->addTab(log, QStringLiteral("Log"));

    // Network Settings
    auto *network = new QWidget;
    auto *networkLayout = new QVBoxLayout(network);
    auto *chat = Group(network, QStringLiteral("Network chat"));
    auto *chatLayout = new QFormLayout(chat);
    CheckAutoIP = Check(chat, "CheckAutoIP", QStringLiteral("Auto assign broadcast IP"), true);
    EditBroadcast = Edit(chat, "EditBroadcast", QString());
    CheckAutoNickName = Check(chat, "CheckAutoNickName", QStringLiteral("Auto assign nickname"), true);
    EditNickname = Edit(chat, "EditNickname", QString());
    CheckMessageSound = Check(chat, "CheckMessageSound", QStringLiteral("Sound on new message"), true);
    chatLayout->addRow(CheckAutoIP, EditBroadcast);
    chatLayout->addRow(CheckAutoNickName, EditNickname);
    chatLayout->addRow(CheckMessageSound);
    networkLayout->addWidget(chat);
    // The group is hidden, but EditRefreshInterval still has its key in OptionKeys, so its value
    // is loaded and saved.
    auto *refresh = Group(network, QStringLiteral("Refresh"), "GroupRefresh");
    auto *refreshLayout = new QFormLayout(refresh);
    // 20 half-seconds means a refresh every 10 s, as the label counts.
    EditRefreshInterval = Count(refresh, "EditRefreshInterval", 0, 100000, 20);
    refreshLayout->addRow(QStringLiteral("Refresh tables every (0.5*s)"), EditRefreshInterval);
    refresh->hide();
    networkLayout->addWidget(refresh);
    auto *frequencies = Group(network, QStringLiteral("Frequency over network"));
    auto *frequenciesLayout = new QFormLayout(frequencies);
    CheckFrequencyOverNetworkSendFrequency =
        Check(frequencies, "CheckFrequencyOverNetworkSendFrequency", QStringLiteral("Broadcast frequency"), false);
    EditFrequencyOverNetworkFontSize = Count(frequencies, "EditFrequencyOverNetworkFontSize", 8, 40, 14);
    ColorFrequencyOverNetworkFont = Swatch(frequencies, "ColorFrequencyOverNetworkFont", Qt::black);
    ColorFrequencyOverNetworkBackground =
        Swatch(frequencies, "ColorFrequencyOverNetworkBackground", QColor(0, 128, 0));
    EditFrequencyOverNetworkMaxRefreshTime =
        Count(frequencies, "EditFrequencyOverNetworkMaxRefreshTime", 1, 100000, 60);
    frequenciesLayout->addRow(CheckFrequencyOverNetworkSendFrequency);
    frequenciesLayout->addRow(QStringLiteral("Font size"), EditFrequencyOverNetworkFontSize);
    frequenciesLayout->addRow(QStringLiteral("Font color"), ColorFrequencyOverNetworkFont);
    frequenciesLayout->addRow(QStringLiteral("Background color"), ColorFrequencyOverNetworkBackground);
    frequenciesLayout->addRow(QStringLiteral("Delete if not refreshed after (min)"),
                              EditFrequencyOverNetworkMaxRefreshTime);
    networkLayout->addWidget(frequencies);
    auto *external = Group(network, QStringLiteral("External communications"));
    auto *externalLayout = new QFormLayout(external);
    // The contact check box and its port edit have no entry in OptionKeys, so they start at these
    // values every run.
    CheckBoxBroadcastContact = Check(external, "CheckBoxBroadcastContact", QStringLiteral("Broadcast contact"), true);
    EditBroadcastContactPort = Edit(external, "EditBroadcastContactPort", QStringLiteral("12060"));
    externalLayout->addRow(CheckBoxBroadcastContact, EditBroadcastContactPort);
    networkLayout->addWidget(external);
    networkLayout->addStretch();
    PageControl->addTab(network, QStringLiteral("Network Settings"));

    // LogGridSettings: a hidden page without function
    auto *gridPage = new QWidget;
    auto *gridLayout = new QGridLayout(gridPage);
    gridLayout->addWidget(new QLabel(QStringLiteral("View coloumns"), gridPage), 0, 0);
    gridLayout->addWidget(new QLabel(QStringLiteral("when editing"), gridPage), 0, 1);
    // The 14 boxes fill two columns of 7 below the header row: box i goes to row 1 + i % 7, column
    // i / 7, so box 9 lands at row 3, column 1.
    for (int i = 0; i < 14; ++i) {
        auto *box = new QCheckBox(gridPage);
        LogGridChecks << box;
        gridLayout->addWidget(box, 1 + i % 7, i / 7);
    }
    // addTab returns the new tab's index, which is used to hide that tab at once.
    PageControl->setTabVisible(PageControl->addTab(gridPage, QStringLiteral("LogGridSettings")), false);

    // CW
    auto *cw = new QWidget;
    auto *cwLayout = new QFormLayout(cw);
    CWAbbreviation = Check(cw, "CWAbbreviation", QStringLiteral("CW abbreviation"), true);
    CWAddLeadingZero = Check(cw, "CWAddLeadingZero", QStringLiteral("Add leading zero for  NRs"), true);
    CWStopAutoCQ = Check(cw, "CWStopAutoCQ", QStringLiteral("Stop auto CQ when entering call"), true);
    for (QCheckBox *box : {CWAbbreviation, CWAddLeadingZero, CWStopAutoCQ})
        cwLayout->addRow(box);
    // The CW timing fields are Digits edits stored as IntegerText, so an empty field keeps what
    // the file holds.
    DashDotRatio = Digits(cw, "DashDotRatio", QStringLiteral("30"), 3);
    PauseBetweenDashDot = Digits(cw, "PauseBetweenDashDot", QStringLiteral("10"), 3);
    PauseBetweenChar = Digits(cw, "PauseBetweenChar", QStringLiteral("30"), 3);
    PauseBetweenWords = Digits(cw, "PauseBetweenWords", QStringLiteral("50"), 3);
    ShortPause = Digits(cw, "ShortPause", QStringLiteral("45"), 3);
    SpecialPauseChar = Edit(cw, "SpecialPauseChar", QStringLiteral("^"));
    SpecialPauseChar->setMaxLength(1);
    // A short pause character left empty becomes "~" when editing ends; the designed default is
    // "^".
    connect(SpecialPauseChar, &QLineEdit::editingFinished, this, [this] {
        if (SpecialPauseChar->text().isEmpty())
            SpecialPauseChar->setText(QStringLiteral("~"));
    });
    cwLayout->addRow(QStringLiteral("dash/dot ratio*10"), DashDotRatio);
    cwLayout->addRow(QStringLiteral("pause between dash-dot(s)/dot ratio*10"), PauseBetweenDashDot);
    cwLayout->addRow(QStringLiteral("pause between characters/dot ratio*10"), PauseBetweenChar);
    cwLayout->addRow(QStringLiteral("pause between words/dot ratio*10"), PauseBetweenWords);
    cwLayout->addRow(QStringLiteral("Short pause ratio/dot*10"), ShortPause);
    cwLayout->addRow(QStringLiteral("Short pause character"), SpecialPauseChar);
    // Index 2 shows F3, and index 1 shows F2.
    CWComboInsertKeyLikeF = FKeyCombo(cw, "CWComboInsertKeyLikeF", 2);
    CWComboPluskeyLikeF = FKeyCombo(cw, "CWComboPluskeyLikeF", 1);
    cwLayout->addRow(QStringLiteral("Insert key acts like "), CWComboInsertKeyLikeF);
    auto *plusRow = new QHBoxLayout;
    plusRow->addWidget(CWComboPluskeyLikeF);
    plusRow->addWidget(new QLabel(QStringLiteral("and Enter"), cw));
    cwLayout->addRow(QStringLiteral("'+' key acts like"), plusRow);
    CheckSendPartialCallCorrection =
        Check(cw, "CheckSendPartialCallCorrection", QStringLiteral("Send partial call correction"), false);
    // The box is hidden and has no entry in OptionKeys.
    CheckSendPartialCallCorrection->hide();
    PageControl->addTab(cw, QStringLiteral("CW"));

    // SSB
    auto *ssb = new QWidget;
    auto *ssbLayout = new QGridLayout(ssb);
    auto *ssbGroup = Group(ssb, QString());
    auto *ssbGroupLayout = new QVBoxLayout(ssbGroup);
    AutoMute = Check(ssbGroup, "AutoMute", QStringLiteral("microfon auto mute"), true);
    CheckMessagesByOperator =
        Check(ssbGroup, "CheckMessagesByOperator", QStringLiteral("SSB messages by operator"), false);
    // FillAudioLists fills the combo with 20 formats later in the constructor.
    cbSSBPCMFormat = new QComboBox(ssbGroup);
    cbSSBPCMFormat->setObjectName(QStringLiteral("cbSSBPCMFormat"));
    ssbGroupLayout->addWidget(AutoMute);
    ssbGroupLayout->addWidget(CheckMessagesByOperator);
    ssbGroupLayout->addWidget(cbSSBPCMFormat);
    ssbLayout->addWidget(ssbGroup, 0, 0);
    // The four radio groups carry the Control names of the Device keys; their items come from
    // FillAudioLists.
    rgSSBInputDevice = new TRadioGroup(QStringLiteral("Input device"), ssb);
    rgSSBInputDevice->setObjectName(QStringLiteral("rgSSBInputDevice"));
    rgSSBOutputDevice = new TRadioGroup(QStringLiteral("Output device"), ssb);
    rgSSBOutputDevice->setObjectName(QStringLiteral("rgSSBOutputDevice"));
    rgSSBMixerDevice = new TRadioGroup(QStringLiteral("Mixer device"), ssb);
    rgSSBMixerDevice->setObjectName(QStringLiteral("rgSSBMixerDevice"));
    rgSSBMixerLine = new TRadioGroup(QStringLiteral("Mixer line"), ssb);
    rgSSBMixerLine->setObjectName(QStringLiteral("rgSSBMixerLine"));
    ssbLayout->addWidget(rgSSBInputDevice, 0, 1);
    ssbLayout->addWidget(rgSSBOutputDevice, 1, 0);
    ssbLayout->addWidget(rgSSBMixerDevice, 1, 1);
    ssbLayout->addWidget(rgSSBMixerLine, 2, 1);
    // A click goes through SelectMixer, which refills the mixer line list for the clicked mixer;
    // Guarded wraps the handler.
    connect(rgSSBMixerDevice, &TRadioGroup::Clicked, this, [this](int index) { Guarded([&] { SelectMixer(index); }); });
    PageControl->addTab(ssb, QStringLiteral("SSB"));

    // DXCluster
    auto *cluster = new QWidget;
    auto *clusterLayout = new QVBoxLayout(cluster);
    auto *connection = Group(cluster, QStringLiteral("Specify DXCluster connection(s)"));
    auto *connectionLayout = new QGridLayout(connection);
    EditDXCHostName = Edit(connection, "EditDXCHostName", QString());
    // Port 23 is also the value the add path and ResetClusterEditor put back.
    EditDXCPort = Edit(connection, "EditDXCPort", QStringLiteral("23"));
    // The list has no table key; LoadOptions and SaveOptions read and write it as the
    // [DXClusterList] string list.
    ListDXClusters = new QListWidget(connection);
    ListDXClusters->setObjectName(QStringLiteral("ListDXClusters"));
    BtnDXCAddSave = new QPushButton(QStringLiteral("Add"), connection);
    BtnDXCAddSave->setObjectName(QStringLiteral("BtnDXCAddSave"));
    BtnDXCEdit = new QPushButton(QStringLiteral("Edit"), connection);
    BtnDXCEdit->setObjectName(QStringLiteral("BtnDXCEdit"));
    BtnDXCDelete = new QPushButton(QStringLiteral("Delete"), connection);
    BtnDXCDelete->setObjectName(QStringLiteral("BtnDXCDelete"));
    BtnDXCSetAsDefault = new QPushButton(QStringLiteral("Set as Default"), connection);
    BtnDXCSetAsDefault->setObjectName(QStringLiteral("BtnDXCSetAsDefault"));
    LabelDXCDefaultDXCluster = new QLabel(QStringLiteral("No default cluster set!"), connection);
    LabelDXCDefaultDXCluster->setObjectName(QStringLiteral("LabelDXCDefaultDXCluster"));
    // Tag holds the default cluster's row, -1 for none. DefaultDXClusterTag reads it and
    // SaveOptions stores it.
    LabelDXCDefaultDXCluster->setProperty("Tag", -1);
    connectionLayout->addWidget(new QLabel(QStringLiteral("Host Name (or IP adress)"), connection), 0, 0);
    connectionLayout->addWidget(new QLabel(QStringLiteral("Port"), connection), 0, 1);
    connectionLayout->addWidget(EditDXCHostName, 1, 0);
    connectionLayout->addWidget(EditDXCPort, 1, 1);
    connectionLayout->addWidget(BtnDXCAddSave, 1, 2);
    connectionLayout->addWidget(ListDXClusters, 2, 0, 4, 2);
    connectionLayout->addWidget(BtnDXCEdit, 2, 2);
    connectionLayout->addWidget(BtnDXCDelete, 3, 2);
    connectionLayout->addWidget(BtnDXCSetAsDefault, 4, 2);
    connectionLayout->addWidget(new QLabel(QStringLiteral("Default DX Cluster:"), connection), 6, 0);
    connectionLayout->addWidget(LabelDXCDefaultDXCluster, 6, 1, 1, 2);
    clusterLayout->addWidget(connection);
    // Every cluster button handler runs inside Guarded.
    connect(BtnDXCAddSave, &QPushButton::clicked, this, [this] { Guarded([this] { BtnDXCAddSaveClick(); }); });
    connect(BtnDXCEdit, &QPushButton::clicked, this, [this] { Guarded([this] { BtnDXCEditClick(); }); });
    connect(BtnDXCDelete, &QPushButton::clicked, this, [this] { Guarded([this] { BtnDXCDeleteClick(); }); });
    connect(BtnDXCSetAsDefault, &QPushButton::clicked, this,
            [this] { Guarded([this] { BtnDXCSetAsDefaultClick(); }); });
    auto *buttons = Group(cluster, QStringLiteral("Button definitions"));
    auto *buttonsLayout = new QGridLayout(buttons);
    buttonsLayout->addWidget(new QLabel(QStringLiteral("Button text"), buttons), 0, 1);
    buttonsLayout->addWidget(new QLabel(QStringLiteral("Command"), buttons), 0, 2);
    // Captions and commands differ only for the first button, whose caption has an extra "&";
    // buttons 5 to 9 start empty.
    const char *const designed[10] = {"&BYE", "SH/DX", "SH/U", "SH/WWV", "", "", "", "", "", "$M"};
    const char *const commands[10] = {"BYE", "SH/DX", "SH/U", "SH/WWV", "", "", "", "", "", "$M"};
    for (int i = 0; i < 10; ++i) {
        ButtonCaption[i] = new QLineEdit(QString::fromLatin1(designed[i]), buttons);
        ButtonCaption[i]->setObjectName(QStringLiteral("Button%1Caption").arg(i + 1));
        ButtonCommand[i] = new QLineEdit(QString::fromLatin1(commands[i]), buttons);
        ButtonCommand[i]->setObjectName(QStringLiteral("Button%1Command").arg(i + 1));
        // The buttons fill two blocks of five rows, three columns each. Button i + 1 goes in row 1
        // + i % 5, starting at column (i / 5) * 3, so button 7 (i = 6) sits in row 2, columns 3 to
        // 5.
        buttonsLayout->addWidget(new QLabel(QString::number(i + 1), buttons), 1 + i % 5, (i / 5) * 3);
        buttonsLayout->addWidget(ButtonCaption[i], 1 + i % 5, (i / 5) * 3 + 1);
        buttonsLayout->addWidget(ButtonCommand[i], 1 + i % 5, (i / 5) * 3 + 2);
    }
    clusterLayout->addWidget(buttons);
    auto *spots = Group(cluster, QString(), "GroupPacketSpots");
    auto *spotsLayout = new QFormLayout(spots);
    // The spots group is hidden, and its edit has no entry in OptionKeys.
    EditDeletePacketSpotsInterval = Digits(spots, "EditDeletePacketSpotsInterval", QStringLiteral("600"), 9);
    spotsLayout->addRow(QStringLiteral("Delete spots after (s)"), EditDeletePacketSpotsInterval);
    spots->hide();
    auto *reconnect = Group(cluster, QString(), "GroupReconnect");
    auto *reconnectLayout = new QFormLayout(reconnect);
    // This group is hidden too, yet its edit is stored as ReconnectTimeout, and
    // LoadDXClusterReconnectTimeout reads it back with 5 as default.
    EditReconnectTimeout = Digits(reconnect, "EditReconnectTimeout", QStringLiteral("5"), 9);
    reconnectLayout->addRow(QStringLiteral("Reconnect timeout (min)"), EditReconnectTimeout);
    reconnect->hide();
    clusterLayout->addWidget(spots);
    clusterLayout->addWidget(reconnect);
    // "&&" shows one literal ampersand in the caption.
    CheckAddQSOsToCluster = Check(cluster, "CheckAddQSOsToCluster", QStringLiteral("Auto spot S&&P QSO's"), false);
    clusterLayout->addWidget(CheckAddQSOsToCluster);
    clusterLayout->addStretch();
    PageControl->addTab(cluster, QStringLiteral("DXCluster"));

    // Misc
    auto *misc = new QWidget;
    auto *miscLayout = new QVBoxLayout(misc);
    auto *clock = Group(misc, QStringLiteral("Clock"));
    auto *clockLayout = new QFormLayout(clock);
    CheckClockShowTime = Check(clock, "CheckClockShowTime", QStringLiteral("Show time"), true);
    CheckClockShowQSONumber = Check(clock, "CheckClockShowQSONumber", QStringLiteral("Show QSO number"), true);
    VestaColorClockColor = Swatch(clock, "VestaColorClockColor", QColor(0, 128, 0));
    clockLayout->addRow(CheckClockShowTime);
    clockLayout->addRow(CheckClockShowQSONumber);
    clockLayout->addRow(QStringLiteral("Clock font color"), VestaColorClockColor);
    miscLayout->addWidget(clock);
    miscLayout->addStretch();
    PageControl->addTab(misc, QStringLiteral("Misc"));

    // Statistics
    auto *statistics = new QWidget;
    auto *statisticsLayout = new QVBoxLayout(statistics);
    auto *toView = Group(statistics, QStringLiteral("Set statistics to view"));
    auto *toViewLayout = new QVBoxLayout(toView);
    ListStatisticsToView = new QListWidget(toView);
    ListStatisticsToView->setObjectName(QStringLiteral("ListStatisticsToView"));
    for (const char *text : StatisticsItems) {
        // Every statistics item starts checked and user-checkable; the CheckItem keys then load
        // each state by the item's text.
        auto *item = new QListWidgetItem(QString::fromUtf8(text), ListStatisticsToView);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    toViewLayout->addWidget(ListStatisticsToView);
    statisticsLayout->addWidget(toView);
    auto *azimuth = Group(statistics, QStringLiteral("Statistics by azimuth"));
    auto *azimuthLayout = new QFormLayout(azimuth);
    // The edit holds up to three digits; ApplyOptions copies it into AntennaAngle.
    EditAntennaAngle = Digits(azimuth, "EditAntennaAngle", QStringLiteral("30"), 3);
    azimuthLayout->addRow(QStringLiteral("Antenna angle (°)"), EditAntennaAngle);
    statisticsLayout->addWidget(azimuth);
    PageControl->addTab(statistics, QStringLiteral("Statistics"));

    // BandMap
    auto *bandMap = new QWidget;
    auto *bandMapLayout = new QVBoxLayout(bandMap);
    auto *colors = Group(bandMap, QStringLiteral("Colors"));
    auto *colorsLayout = new QFormLayout(colors);
    ColorScale = Swatch(colors, "ColorScale", QColor(128, 255, 255));
    ColorBackGround = Swatch(colors, "ColorBackGround", Qt::black);
    ColorMarker = Swatch(colors, "ColorMarker", QColor(0, 0, 255));
    ColorNewStation = Swatch(colors, "ColorNewStation", QColor(0, 255, 0));
    ColorDupe = Swatch(colors, "ColorDupe", QColor(255, 0, 0));
    colorsLayout->addRow(QStringLiteral("Scale"), ColorScale);
    colorsLayout->addRow(QStringLiteral("BackGround"), ColorBackGround);
    colorsLayout->addRow(QStringLiteral("Marker"), ColorMarker);
    colorsLayout->addRow(QStringLiteral("New station"), ColorNewStation);
    colorsLayout->addRow(QStringLiteral("Dupe"), ColorDupe);
    bandMapLayout->addWidget(colors);
    auto *behaviour = Group(bandMap, QStringLiteral("Spot behaviour"));
    auto *behaviourLayout = new QFormLayout(behaviour);
    // Each spot lifetime ranges from 0 to 1000000 seconds, with 600 by default.
    EditDeletespotsFromBandmap = Count(behaviour, "EditDeletespotsFromBandmap", 0, 1000000, 600);
    EditDeleteQSOsFromBandMap = Count(behaviour, "EditDeleteQSOsFromBandMap", 0, 1000000, 600);
    EditDeleteManualSpotsFromBandMap = Count(behaviour, "EditDeleteManualSpotsFromBandMap", 0, 1000000, 600);
    behaviourLayout->addRow(QStringLiteral("Delete spots from bandmap after (s):"), EditDeletespotsFromBandmap);
    behaviourLayout->addRow(QStringLiteral("Delete QSOs from bandmap after (s):"), EditDeleteQSOsFromBandMap);
    behaviourLayout->addRow(QStringLiteral("Delete manual spots after (s):"), EditDeleteManualSpotsFromBandMap);
    bandMapLayout->addWidget(behaviour);
    // CheckAddQSOsToBandMap has no entry in OptionKeys.
    CheckAddQSOsToBandMap = Check(bandMap, "CheckAddQSOsToBandMap", QStringLiteral("Add QSO's to bandmap"), true);
    bandMapLayout->addWidget(CheckAddQSOsToBandMap);
    bandMapLayout->addStretch();
    PageControl->addTab(bandMap, QStringLiteral("BandMap"));

    // Backup
    auto *backup = new QWidget;
    auto *backupLayout = new QVBoxLayout(backup);
    auto *tables = Group(backup, QString());
    auto *tablesLayout = new QFormLayout(tables);
    CheckEnableBackup = Check(tables, "CheckEnableBackup", QStringLiteral("Enable backup"), false);
    // The backup interval is 60 s by default; the spin box clamps to 30..86400, and the file holds
    // it rounded.
    EditBackupInterval = Seconds(tables, "EditBackupInterval", 60);
    BackupDirectory = Edit(tables, "BackupDirectory", QStringLiteral("C:\\"));
    tablesLayout->addRow(CheckEnableBackup);
    tablesLayout->addRow(QStringLiteral("Backup interval (s)"), EditBackupInterval);
    // true makes the button pick a folder.
    tablesLayout->addRow(QStringLiteral("Backup directory:"), Picker(tables, BackupDirectory, true));
    backupLayout->addWidget(tables);
    auto *ftp = Group(backup, QStringLiteral("FTP"));
    auto *ftpLayout = new QFormLayout(ftp);
    CheckFTPBackup = Check(ftp, "CheckFTPBackup", QStringLiteral("Enable FTP upload"), true);
    EditFTPBackupUsername = Edit(ftp, "EditFTPBackupUsername", QString());
    // This edit has no key in the table. LoadOptions fills it only from a password already in the
    // file, and SaveOptions deletes that key.
    EditFTPBackupPassword = Password(ftp, "EditFTPBackupPassword");
    EditFTPBackupTemplateName = Edit(ftp, "EditFTPBackupTemplateName", QStringLiteral("FTPBackup"));
    EditFTPBackupFileName = Edit(ftp, "EditFTPBackupFileName", QStringLiteral("worked_callsigns.txt"));
    EditFTPBackupHostName = Edit(ftp, "EditFTPBackupHostName", QString());
    EditFTPBackupDirectory = Edit(ftp, "EditFTPBackupDirectory", QStringLiteral("KST/"));
    CheckFTPBackupPassiveMode = Check(ftp, "CheckFTPBackupPassiveMode", QStringLiteral("Use passive mode"), true);
    EditFTPBackupUploadInterval = Seconds(ftp, "EditFTPBackupUploadInterval", 600);
    FilenameEditFTPBackupCustomFile = Edit(ftp, "FilenameEditFTPBackupCustomFile", QStringLiteral("notqrv.txt"));
    ftpLayout->addRow(CheckFTPBackup);
    ftpLayout->addRow(QStringLiteral("Username"), EditFTPBackupUsername);
    ftpLayout->addRow(QStringLiteral("Password*"), EditFTPBackupPassword);
    ftpLayout->addRow(QStringLiteral("Template name"), EditFTPBackupTemplateName);
    ftpLayout->addRow(QStringLiteral("FileName:"), EditFTPBackupFileName);
    ftpLayout->addRow(QStringLiteral("Hostname:"), EditFTPBackupHostName);
    ftpLayout->addRow(QStringLiteral("Directory"), EditFTPBackupDirectory);
    ftpLayout->addRow(CheckFTPBackupPassiveMode);
    ftpLayout->addRow(QStringLiteral("Backup interval (s)"), EditFTPBackupUploadInterval);
    // false makes the button pick a file.
    ftpLayout->addRow(QStringLiteral("Upload custom file:"), Picker(ftp, FilenameEditFTPBackupCustomFile, false));
    auto *backupNote = new QLabel(PasswordNote, ftp);
    backupNote->setWordWrap(true);
    ftpLayout->addRow(backupNote);
    backupLayout->addWidget(ftp);
    backupLayout->addStretch();
    PageControl->addTab(backup, QStringLiteral("Backup"));

    // Announcing
    auto *announcing = new QWidget;
    auto *announcingLayout = new QVBoxLayout(announcing);
    auto *publish = Group(announcing, QStringLiteral("Publish results"));
    auto *publishLayout = new QFormLayout(publish);
    CheckPublishToWeb = Check(publish, "CheckPublishToWeb",
                              QStringLiteral("Publish to web (%1)").arg(QStringLiteral(TROPOLOG_RESULTS_HOST)), false);
    EditPublishToWebUsername = Edit(publish, "EditPublishToWebUsername", QString());
    // The designed command is the edit's default text, and so the default of the
    // PublishToWebCommand key.
    EditPublishToWebCommand = Edit(publish, "EditPublishToWebCommand", DesignedPublishCommand());
    EditPublishToWebProxyIp = Edit(publish, "EditPublishToWebProxyIp", QString());
    EditPublishToWebProxyPort = Edit(publish, "EditPublishToWebProxyPort", QString());
    CheckAutoPublish = Check(publish, "CheckAutoPublish", QStringLiteral("Auto publish every (min)"), false);
    EditPublishInterval = Count(publish, "EditPublishInterval", 1, 100000, 10);
    publishLayout->addRow(CheckPublishToWeb);
    publishLayout->addRow(QStringLiteral("Username:"), EditPublishToWebUsername);
    publishLayout->addRow(QStringLiteral("http command:"), EditPublishToWebCommand);
    publishLayout->addRow(QStringLiteral("proxy ip:"), EditPublishToWebProxyIp);
    publishLayout->addRow(QStringLiteral("port:"), EditPublishToWebProxyPort);
    publishLayout->addRow(CheckAutoPublish, EditPublishInterval);
    announcingLayout->addWidget(publish);
    auto *upload = Group(announcing, QStringLiteral("FTP upload results"));
    auto *uploadLayout = new QFormLayout(upload);
    CheckFTPUpload = Check(upload, "CheckFTPUpload", QStringLiteral("Enable FTP upload"), false);
    EditFTPUsername = Edit(upload, "EditFTPUsername", QString());
    EditFTPPassword = Password(upload, "EditFTPPassword");
    EditFTPTemplate = Edit(upload, "EditFTPTemplate", QString());
    EditFTPFileName = Edit(upload, "EditFTPFileName", QString());
    EditFTPHostName = Edit(upload, "EditFTPHostName", QString());
    EditFTPDirectory = Edit(upload, "EditFTPDirectory", QString());
    uploadLayout->addRow(CheckFTPUpload);
    uploadLayout->addRow(QStringLiteral("Username"), EditFTPUsername);
    uploadLayout->addRow(QStringLiteral("Password*"), EditFTPPassword);
    uploadLayout->addRow(QStringLiteral("Template name"), EditFTPTemplate);
    uploadLayout->addRow(QStringLiteral("FileName:"), EditFTPFileName);
    uploadLayout->addRow(QStringLiteral("Hostname:"), EditFTPHostName);
    uploadLayout->addRow(QStringLiteral("Directory"), EditFTPDirectory);
    auto *uploadNote = new QLabel(PasswordNote, upload);
    uploadNote->setWordWrap(true);
    uploadLayout->addRow(uploadNote);
    announcingLayout->addWidget(upload);
    // The two memos have object names but no keys, so their text is not stored.
    MemoHeader = new QPlainTextEdit(announcing);
    MemoHeader->setObjectName(QStringLiteral("MemoHeader"));
    MemoHeader->setPlaceholderText(QStringLiteral("Header - response from publish..."));
    MemoDetail = new QPlainTextEdit(announcing);
    MemoDetail->setObjectName(QStringLiteral("MemoDetail"));
    MemoDetail->setPlaceholderText(QStringLiteral("Received Content when publishing"));
    auto *memos = new QHBoxLayout;
    memos->addWidget(MemoHeader);
    memos->addWidget(MemoDetail);
    announcingLayout->addLayout(memos);
    PageControl->addTab(announcing, QStringLiteral("Announcing"));

    // clicked fires only on user clicks, so a checked state loaded from the file does not assign a
    // nickname; ApplyOptions does that on close.
    connect(CheckAutoNickName, &QCheckBox::clicked, this, [this] { Guarded([this] { AutoAssignNickname(); }); });
    // FillAudioLists runs once the SSB controls exist. ConnectLiveHandlers runs last, so the
    // built-in values set above reach neither the log form nor the peers.
    FillAudioLists();
    ConnectLiveHandlers();
}

// ---------------------------------------------------------------- audio lists

QString T_Options::PCMFormatText(int Format)
{
    // Format 1..20 maps n = Format - 1 to a rate n / 4 and a kind n % 4; kinds 0 and 1 are 8 bit,
    // 2 and 3 are 16 bit, and even kinds are mono. Format 14 gives n 13, rate 44100, kind 1:
    // "44100 Hz, 8 bit, stereo". Format 20 gives "48000 Hz, 16 bit, stereo".
    static const int rates[] = {8000, 11025, 22050, 44100, 48000};
    // Outside 1..20 the text is empty; FillAudioLists asks only for 1 to 20.
    if (Format < 1 || Format > 20)
        return QString();
    const int n = Format - 1;
    const int kind = n % 4;
    return QStringLiteral("%1 Hz, %2 bit, %3")
        .arg(rates[n / 4])
        .arg(kind < 2 ? 8 : 16)
        .arg(kind % 2 == 0 ? QStringLiteral("mono") : QStringLiteral("stereo"));
}

namespace {

QStringList ListOf(const std::function<QStringList()> &List)
{
    // An unset callback gives an empty list, so the group shows no devices.
    return List ? List() : QStringList();
}

int IndexOfLine(const QStringList &Lines)
{
    // ALSA names the microphone line "Mic".
    int index = Lines.indexOf(QStringLiteral("Microphone"));
    if (index < 0)
        index = Lines.indexOf(QStringLiteral("Mic"));
    // Gives -1 when neither name is in the list; SelectMixer passes that on as the line index.
    return index;
}

}

void T_Options::FillAudioLists()
{
    rgSSBInputDevice->SetItems(ListOf(Audio.InputDevices));
    // The first device is selected, or -1 for an empty list.
    rgSSBInputDevice->SetItemIndex(rgSSBInputDevice->Count() > 0 ? 0 : -1);
    rgSSBOutputDevice->SetItems(ListOf(Audio.OutputDevices));
    rgSSBOutputDevice->SetItemIndex(rgSSBOutputDevice->Count() > 0 ? 0 : -1);
    rgSSBMixerDevice->SetItems(ListOf(Audio.Mixers));
    // With no mixers, SelectMixer is not called and the line list stays as built.
    if (rgSSBMixerDevice->Count() > 0)
        SelectMixer(0);
    for (int format = 1; format <= 20; ++format) {
        // The callback's text wins; an empty one falls back to PCMFormatText. Either way, items 0
        // to 19 stand for formats 1 to 20.
        const QString text = Audio.FormatText ? Audio.FormatText(format) : QString();
        cbSSBPCMFormat->addItem(text.isEmpty() ? PCMFormatText(format) : text);
    }
    // Without a callback, format 1 (item 0) is current; a recorder format outside 1..20 leaves no
    // item selected.
    const int recorder = Audio.RecorderFormat ? Audio.RecorderFormat() : 1;
    cbSSBPCMFormat->setCurrentIndex(recorder >= 1 && recorder <= 20 ? recorder - 1 : -1);
}

void T_Options::SelectMixer(int Index)
{
    // An out-of-range index changes nothing, the line list included.
    if (Index < 0 || Index >= rgSSBMixerDevice->Count())
        return;
    rgSSBMixerDevice->SetItemIndex(Index);
    // Without a MixerLines callback, the line list is emptied.
    const QStringList lines = Audio.MixerLines ? Audio.MixerLines(Index) : QStringList();
    rgSSBMixerLine->SetItems(lines);
    rgSSBMixerLine->SetItemIndex(IndexOfLine(lines));
}

// ---------------------------------------------------------------- DX cluster list

int T_Options::DefaultDXClusterTag() const
{
    // toInt on the -1 set in the constructor gives -1 until a default is chosen.
    return LabelDXCDefaultDXCluster->property("Tag").toInt();
}

void T_Options::SetDefaultDXCluster(int Index, bool EnableButtons)
{
    // With three entries, index 2 shows the third entry's text; 3 or -1 take the clearing path
    // below.
    if (Index >= 0 && Index < ListDXClusters->count()) {
        LabelDXCDefaultDXCluster->setText(ListDXClusters->item(Index)->text());
        LabelDXCDefaultDXCluster->setProperty("Tag", Index);
        // Only an explicit choice enables the peer's cluster buttons; LoadKey and the delete
        // handler pass false.
        if (EnableButtons)
            CallPeer(Operations.EnableClusterButtons, true);
        return;
    }
    LabelDXCDefaultDXCluster->setText(QStringLiteral("No default cluster set!"));
    LabelDXCDefaultDXCluster->setProperty("Tag", -1);
    // Clearing always disables the buttons, whatever EnableButtons says.
    CallPeer(Operations.EnableClusterButtons, false);
}

namespace {

// Returns the editor to add mode: host cleared, port 23, captions back to Add and Edit, and the
// controls that editing locked are unlocked.
void ResetClusterEditor(T_Options &Dialog)
{
    Dialog.EditDXCHostName->clear();
    Dialog.EditDXCPort->setText(QStringLiteral("23"));
    Dialog.BtnDXCAddSave->setText(QStringLiteral("Add"));
    Dialog.BtnDXCEdit->setText(QStringLiteral("Edit"));
    for (QWidget *control : {static_cast<QWidget *>(Dialog.ListDXClusters), static_cast<QWidget *>(Dialog.BtnDXCDelete),
                             static_cast<QWidget *>(Dialog.BtnDXCSetAsDefault)})
        control->setEnabled(true);
}

}

void T_Options::BtnDXCAddSaveClick()
{
    // Both modes build the entry from host and port the same way; host H with port 23 gives
    // "H:23".
    const QString entry = EditDXCHostName->text() + QLatin1Char(':') + EditDXCPort->text();
    // The caption holds the mode: it reads "Save" only while BtnDXCEditClick has an entry open.
    if (BtnDXCAddSave->text() != QStringLiteral("Save")) {
        // An empty host adds nothing; the port is not checked.
        if (EditDXCHostName->text().isEmpty())
            return;
        ListDXClusters->addItem(entry);
        EditDXCHostName->clear();
        EditDXCPort->setText(QStringLiteral("23"));
        EditDXCHostName->setFocus();
        return;
    }
    // The list is disabled while editing, so the current item is still the one that was opened.
    if (QListWidgetItem *item = ListDXClusters->currentItem()) {
        item->setText(entry);
        // The label shows the entry it names.
        if (ListDXClusters->row(item) == DefaultDXClusterTag())
            LabelDXCDefaultDXCluster->setText(entry);
    }
    ResetClusterEditor(*this);
}

void T_Options::BtnDXCEditClick()
{
    // The Edit button reads "Cancel" while editing; pressing it then drops the typed changes.
    if (BtnDXCEdit->text() == QStringLiteral("Cancel")) {
        ResetClusterEditor(*this);
        return;
    }
    QListWidgetItem *item = ListDXClusters->currentItem();
    if (!item)
        return;
    const QString entry = item->text();
    // Only the first colon splits host and port; an entry without one keeps its whole text as host
    // and gets port 23.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    EditDXCHostName->setText(colon < 0 ? entry : entry.left(colon));
    EditDXCPort->setText(colon < 0 ? QStringLiteral("23") : entry.mid(colon + 1));
    BtnDXCEdit->setText(QStringLiteral("Cancel"));
    BtnDXCAddSave->setText(QStringLiteral("Save"));
    // The list, Delete and Set as Default are locked so the entry being edited cannot change or
    // vanish; ResetClusterEditor unlocks them.
    ListDXClusters->setEnabled(false);
    BtnDXCDelete->setEnabled(false);
    BtnDXCSetAsDefault->setEnabled(false);
}

void T_Options::BtnDXCDeleteClick()
{
    QListWidgetItem *item = ListDXClusters->currentItem();
    if (!item)
        return;
    // Row and default are taken before the removal, since takeItem shifts every later row up by
    // one.
    const int row = ListDXClusters->row(item);
    const int defaultIndex = DefaultDXClusterTag();
    // takeItem hands over the item, which is deleted here. With the default at row 3, deleting row
    // 1 moves it to 2, deleting row 3 clears it, and deleting row 5 leaves it. With no default, -1
    // matches neither branch.
    delete ListDXClusters->takeItem(row);
    // The default keeps naming the same cluster; deleting the default clears it.
    if (row == defaultIndex)
        SetDefaultDXCluster(-1, false);
    else if (row < defaultIndex)
        SetDefaultDXCluster(defaultIndex - 1, false);
}

void T_Options::BtnDXCSetAsDefaultClick()
{
    // true: an explicit choice also enables the cluster buttons.
    if (QListWidgetItem *item = ListDXClusters->currentItem())
        SetDefaultDXCluster(ListDXClusters->row(item), true);
}

// ---------------------------------------------------------------- live handlers and apply step

void T_Options::ConnectLiveHandlers()
{
    // onColor sets the swatch's OnChange callback, which hands the new colour to effect inside
    // Guarded. The assignment replaces any earlier callback on that swatch.
    auto onColor = [](TVestaColor *swatch, std::function<void(const QColor &)> effect) {
        swatch->OnChange = [effect](TVestaColor *sender) { Guarded([&] { effect(sender->Color()); }); };
    };
    onColor(ColorInputFont, [](const QColor &c) {
        // LogForm is tested on every change, so a colour change with no log form does nothing.
        if (LogForm)
            LogForm->InputFontColor = c;
    });
    onColor(ColorSelectedInput, [](const QColor &c) {
        if (LogForm)
            LogForm->SelectedInputColor = c;
    });
    onColor(ColorSelectedInputFont, [](const QColor &c) {
        if (LogForm)
            LogForm->SelectedInputFontColor = c;
    });
    onColor(ColorSentQSONumberFont, [](const QColor &c) {
        // The sent number field's Text and Base roles carry its font and background colours.
        if (LogForm && LogForm->Sent_QSO_number) {
            QPalette palette = LogForm->Sent_QSO_number->palette();
            palette.setColor(QPalette::Text, c);
            LogForm->Sent_QSO_number->setPalette(palette);
        }
    });
    onColor(ColorSentQSONumberBackground, [](const QColor &c) {
        if (LogForm && LogForm->Sent_QSO_number) {
            QPalette palette = LogForm->Sent_QSO_number->palette();
            palette.setColor(QPalette::Base, c);
            LogForm->Sent_QSO_number->setPalette(palette);
        }
    });
    // Looks the log grid up on each call, so the handlers reach whatever grid exists at that
    // moment; gives null when any link is missing.
    auto gridWidget = []() -> QWidget * { return LogForm && LogForm->Grid ? LogForm->Grid->LogGrid : nullptr; };
    // The new point size applies to the grid at once.
    connect(EditLogFontSize, &QSpinBox::valueChanged, this, [gridWidget](int size) {
        if (QWidget *grid = gridWidget()) {
            QFont font = grid->font();
            font.setPointSize(size);
            grid->setFont(font);
        }
    });
    onColor(ColorLogFont, [gridWidget](const QColor &c) {
        if (QWidget *grid = gridWidget()) {
            QPalette palette = grid->palette();
            palette.setColor(QPalette::Text, c);
            grid->setPalette(palette);
        }
    });
    onColor(ColorLogBackground, [gridWidget](const QColor &c) {
        if (QWidget *grid = gridWidget()) {
            QPalette palette = grid->palette();
            palette.setColor(QPalette::Base, c);
            grid->setPalette(palette);
        }
    });
    // The peer always gets EditFrequencyOverNetworkFontSize's value, whichever of the two spin
    // boxes changed.
    auto fontSize = [this] {
        Guarded([this] { CallPeer(Operations.FrequenciesSetFontSize, EditFrequencyOverNetworkFontSize->value()); });
    };
    connect(EditFrequencyOverNetworkFontSize, &QSpinBox::valueChanged, this, fontSize);
    connect(EditFrequencyOverNetworkMaxRefreshTime, &QSpinBox::valueChanged, this, fontSize);
    // The frequency colours go straight to the peer operations, with no LogForm test.
    onColor(ColorFrequencyOverNetworkFont,
            [this](const QColor &c) { CallPeer(Operations.FrequenciesSetFontColor, c); });
    onColor(ColorFrequencyOverNetworkBackground,
            [this](const QColor &c) { CallPeer(Operations.FrequenciesSetBackgroundColor, c); });
}

void T_Options::done(int Result)
{
    // ApplyOptions runs for every result, so Close, Escape and the window's close button all apply
    // the options. It runs inside Guarded, and the dialog closes after it returns.
    Guarded([this] { ApplyOptions(); });
    QDialog::done(Result);
}

void T_Options::AutoAssignBroadcastIP()
{
    // An injected LocalIPAddresses operation takes the place of the global function.
    const QStringList addresses = Operations.LocalIPAddresses ? Operations.LocalIPAddresses() : ::LocalIPAddresses();
    if (addresses.isEmpty())
        return;
    const QString first = addresses.first();
    // Keeps the first address up to and including its last dot and appends 255: a.b.c.d gives
    // a.b.c.255, and an address with no dot gives just "255".
    EditBroadcast->setText(first.left(first.lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral("255"));
}

void T_Options::AssignNickname()
{
    // The nickname is the log form's band combo text; without a log form or band combo, it is left
    // as it is.
    if (LogForm && LogForm->Band)
        EditNickname->setText(LogForm->Band->currentText());
}

void T_Options::AutoAssignNickname()
{
    if (CheckAutoNickName->isChecked())
        AssignNickname();
}

void T_Options::ApplyOptions()
{
    // The address and nickname are assigned first, so the broadcast address sent at the end is the
    // assigned one.
    if (CheckAutoIP->isChecked())
        AutoAssignBroadcastIP();
    if (CheckAutoNickName->isChecked())
        AssignNickname();
    if (LogForm) {
        // Each log input field gets the input font colour in both Text and WindowText, so edit and
        // label widgets alike take it; null fields are skipped.
        const QList<QWidget *> fields = {LogForm->Time,         LogForm->Call,         LogForm->Sent_RST,
                                         LogForm->Received_RST, LogForm->Received_QSO_number, LogForm->Mode,
                                         LogForm->Received_Exchange, LogForm->Received_WWL, LogForm->QSO_azimuth,
                                         LogForm->QSO_distance};
        for (QWidget *field : fields) {
            if (!field)
                continue;
            QPalette palette = field->palette();
            palette.setColor(QPalette::Text, ColorInputFont->Color());
            palette.setColor(QPalette::WindowText, ColorInputFont->Color());
            field->setPalette(palette);
        }
    }
    CallPeer(Operations.SetInputFont, ComboBox_Font->currentText());
    // An empty angle edit keeps the previous AntennaAngle. The edit holds only digits, so toInt
    // reads at most three of them.
    AntennaAngle = EditAntennaAngle->text().isEmpty() ? AntennaAngle : EditAntennaAngle->text().toInt();
    CallPeer(Operations.StatisticsApplyOptions);
    if (LogForm)
        LogForm->ApplyOptions();
    CallPeer(Operations.ShowFTPUploadButton, CheckFTPBackup->isChecked());
    CallPeer(Operations.DXClusterUpdateButtonCaptions);
    CallPeer(Operations.DXClusterLoadClusterList);
    CallPeer(Operations.BandMapRefresh);
    // The publish button shows when either web publishing or FTP upload is on.
    CallPeer(Operations.ShowPublishButton, CheckPublishToWeb->isChecked() || CheckFTPUpload->isChecked());
    // The folder is checked only with backup enabled; a missing folder warns but stops neither the
    // rest of the apply step nor the closing.
    if (CheckEnableBackup->isChecked()) {
        const QString folder = BackupDirectory->text();
        // An injected FolderExists takes the place of the QDir check.
        const bool exists = Operations.FolderExists ? Operations.FolderExists(folder) : QDir(folder).exists();
        if (!exists) {
            // An injected Warning takes the place of the message box.
            if (Operations.Warning)
                Operations.Warning(QStringLiteral("Backup directory does not exist!"));
            else
                MessageDlg(QStringLiteral("Backup directory does not exist!"), mtWarning, mbOK);
        }
    }
    // The broadcast address is sent even when it is empty.
    CallPeer(Operations.SetBroadcastAddress, EditBroadcast->text());
}

QString T_Options::FKeyName(const QComboBox *Combo)
{
    // A null combo counts as no selection.
    const int index = Combo ? Combo->currentIndex() : -1;
    // Index 0 to 9 gives "F1" to "F10"; -1 or a larger index gives an empty string.
    return index >= 0 && index < 10 ? QStringLiteral("F%1").arg(index + 1) : QString();
}
