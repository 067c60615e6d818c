/*
 * Stores the options dialog in an ini file through one static table of keys. Each entry names a
 * section, a key, a control's object name and a kind; LoadKey and SaveKey find the control by that
 * name and convert its value by kind. LoadOptions and SaveOptions walk the table in order and
 * handle the cluster list, the default cluster and an old backup password around it. Colours move
 * between QColor and the file's integer form, and a swatch keeps a system colour index while it
 * still shows that colour.
 */
#include "entry/option_store.h"
#include "entry/contest_data.h"
#include "entry/options_form.h"
#include "entry/peer_operations.h"
#include "frame/vesta_color.h"
#include "platform/ini_file.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QSpinBox>
#include <cmath>
#include <limits>

namespace {

using K = TOptionKind;

// Fixed and Item stay invalid or empty for most keys, so the control's own value serves as the
// default when a key is missing.
void Add(std::vector<TOptionKey> &Keys, const char *Section, const char *Key, const char *Control, TOptionKind Kind,
         QVariant Fixed = QVariant(), const QString &Item = QString())
{
    Keys.push_back({QLatin1String(Section), QLatin1String(Key), QLatin1String(Control), Kind, Fixed, Item});
}

// The order here is the order of loading and saving. The Control strings must match the object
// names the dialog sets; otherwise LoadKey and SaveKey find no control and skip the key.
std::vector<TOptionKey> BuildKeys()
{
    std::vector<TOptionKey> k;
    Add(k, "General", "DefaultUL", "DefaultUL", K::Text);
    Add(k, "General", "DefaultCall", "DefaultCall", K::Text);
    Add(k, "General", "AutoSearchByWWL", "CheckAutoSearchByWWL", K::Bool);
    Add(k, "General", "LoadDefaults", "CheckLoadDefault", K::Bool);
    Add(k, "General", "SoundOnDupe", "CheckSoundOnDupe", K::Bool);
    Add(k, "General", "ShowDupeStatus", "CheckShowDupeStatus", K::Bool);
    Add(k, "General", "BringToCallGlobaly", "BringToCallGlobaly", K::Bool);
    Add(k, "General", "GoogleOnAltG", "CheckGoogleOnAltG", K::Bool);
    Add(k, "General", "EDIS5Filenameing", "CheckEdiS5Filenameing", K::Bool);
    // When the key is missing, FontForInputs takes this fixed text, not the combo's current font.
    Add(k, "General", "FontForInputs", "ComboBox_Font", K::Text, QStringLiteral("R93O"));

    // This key defaults to false whatever the check box shows.
    Add(k, "DXCluster", "AutoSpotSAndP", "CheckAddQSOsToCluster", K::Bool, false);
    // Fixed -1 gives no default cluster when the key is missing.
    Add(k, "DXCluster", "DefaultDXCluster", "LabelDXCDefaultDXCluster", K::DefaultCluster, -1);
    // The loop builds Button1Text to Button10Text for the caption edits and Button1Command to
    // Button10Command for the command edits, all in [DXClusterButtons].
    static const QByteArray names[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (const QByteArray &i : names) {
        k.push_back({QStringLiteral("DXClusterButtons"), QStringLiteral("Button%1Text").arg(QLatin1String(i)),
                     QStringLiteral("Button%1Caption").arg(QLatin1String(i)), K::Text, QVariant(), QString()});
        k.push_back({QStringLiteral("DXClusterButtons"), QStringLiteral("Button%1Command").arg(QLatin1String(i)),
                     QStringLiteral("Button%1Command").arg(QLatin1String(i)), K::Text, QVariant(), QString()});
    }
    // Stored as text here; LoadDXClusterReconnectTimeout reads the same key back as an integer.
    Add(k, "DXCluster", "ReconnectTimeout", "EditReconnectTimeout", K::Text);

    Add(k, "CW", "CWAbbreviation", "CWAbbreviation", K::Bool);
    Add(k, "CW", "AddLeadingZero", "CWAddLeadingZero", K::Bool);
    Add(k, "CW", "CWStopAutoCQ", "CWStopAutoCQ", K::Bool);
    Add(k, "CW", "InsertKeyLikeF", "CWComboInsertKeyLikeF", K::FKey);
    Add(k, "CW", "PlusKeyLikeF", "CWComboPluskeyLikeF", K::FKey);
    Add(k, "CW", "DashDotRatio", "DashDotRatio", K::IntegerText);
    Add(k, "CW", "PauseBetweenDashDot", "PauseBetweenDashDot", K::IntegerText);
    Add(k, "CW", "PauseBetweenCharacters", "PauseBetweenChar", K::IntegerText);
    Add(k, "CW", "PauseBetweenWords", "PauseBetweenWords", K::IntegerText);
    Add(k, "CW", "ShortPause", "ShortPause", K::IntegerText);
    Add(k, "CW", "SpecialPauseCharacter", "SpecialPauseChar", K::Text);

    Add(k, "SSB", "AutoMute", "AutoMute", K::Bool);
    Add(k, "SSB", "MessagesByOperator", "CheckMessagesByOperator", K::Bool);
    Add(k, "SSB", "InputDevice", "rgSSBInputDevice", K::Device);
    Add(k, "SSB", "InputPCMFormat", "cbSSBPCMFormat", K::ComboIndex);
    Add(k, "SSB", "OutputDevice", "rgSSBOutputDevice", K::Device);
    Add(k, "SSB", "MixerDevice", "rgSSBMixerDevice", K::Device);
    // MixerLine follows MixerDevice on purpose: loading the mixer goes through SelectMixer, which
    // refills the line list before the line index is applied.
    Add(k, "SSB", "MixerLine", "rgSSBMixerLine", K::Device);

    Add(k, "Clock", "ShowTime", "CheckClockShowTime", K::Bool);
    Add(k, "Clock", "ShowQSONumber", "CheckClockShowQSONumber", K::Bool);
    // Fixed 0 gives black through ColorFromIni when the key is missing.
    Add(k, "Clock", "FontColor", "VestaColorClockColor", K::Color, 0);

    const std::pair<const char *, const char *> statistics[] = {
        {"VisibleQSOsQRB", "QSOs/QRB"},
        {"VisibleQSOh", "QSO/h"},
        {"VisiblePointsh", "Points/h"},
        {"VisibleCumulateiveQSOh", "Cumulative QSO/h"},
        {"VisibleCumulativePTSh", "Cumulative PTS/h"},
        {"StatisticsByAzimuth", "Statistics by Azimuth"},
        {"QSOsByPrefix", "QSO's by prefix"},
        {"WorkedULFIelds", "Worked UL Fields"},
        {"WorkedULmap", "Worked UL-map"}};
    // Every statistics entry shares one list control and is told apart by Item, the exact item
    // text CheckListItem searches for. The default true shows the tab.
    for (const auto &[key, item] : statistics)
        Add(k, "Statistics", key, "ListStatisticsToView", K::CheckItem, true, QLatin1String(item));
    // Fixed 30 is the beam angle used when the key is missing.
    Add(k, "Statistics", "AntennaAngle", "EditAntennaAngle", K::AntennaAngle, 30);

    Add(k, "BandMap", "ScaleColor", "ColorScale", K::Color);
    Add(k, "BandMap", "BackGroundColor", "ColorBackGround", K::Color);
    Add(k, "BandMap", "MarkerColor", "ColorMarker", K::Color);
    Add(k, "BandMap", "NewStationColor", "ColorNewStation", K::Color);
    Add(k, "BandMap", "DupeColor", "ColorDupe", K::Color);
    Add(k, "BandMap", "DeleteSpotsFromBandMap", "EditDeletespotsFromBandmap", K::Integer);
    Add(k, "BandMap", "DeleteQSOsFromBandMap", "EditDeleteQSOsFromBandMap", K::Integer);
    Add(k, "BandMap", "DeleteManualSpotsFromBandMap", "EditDeleteManualSpotsFromBandMap", K::Integer);

    Add(k, "Backup", "EnableBackup", "CheckEnableBackup", K::Bool);
    // The backup intervals are floating spin boxes held in the file as whole numbers.
    Add(k, "Backup", "BackupInterval", "EditBackupInterval", K::Rounded);
    Add(k, "Backup", "BackupDirectory", "BackupDirectory", K::Text);
    Add(k, "Backup", "EnableFTPBackup", "CheckFTPBackup", K::Bool);
    Add(k, "Backup", "FTPBackupUsername", "EditFTPBackupUsername", K::Text);
    Add(k, "Backup", "FTPBackupTemplateName", "EditFTPBackupTemplateName", K::Text);
    Add(k, "Backup", "FTPBackupFileName", "EditFTPBackupFileName", K::Text);
    Add(k, "Backup", "FTPBackupHostName", "EditFTPBackupHostName", K::Text);
    Add(k, "Backup", "FTPBackupDirectory", "EditFTPBackupDirectory", K::Text);
    Add(k, "Backup", "FTPBackupPassiveMode", "CheckFTPBackupPassiveMode", K::Bool);
    Add(k, "Backup", "FTPBackupUploadInterval", "EditFTPBackupUploadInterval", K::Rounded);
    Add(k, "Backup", "FTPBackupCustomFile", "FilenameEditFTPBackupCustomFile", K::Text);

    Add(k, "Network", "AutoAssignIP", "CheckAutoIP", K::Bool);
    Add(k, "Network", "AutoAssignNickName", "CheckAutoNickName", K::Bool);
    Add(k, "Network", "SoundOnNewMessage", "CheckMessageSound", K::Bool);
    Add(k, "Network", "BroadcastIP", "EditBroadcast", K::Text);
    Add(k, "Network", "Nickname", "EditNickname", K::Text);
    Add(k, "Network", "BroadcastFrequency", "CheckFrequencyOverNetworkSendFrequency", K::Bool);
    Add(k, "Network", "FrequencyOverNetworkFontSize", "EditFrequencyOverNetworkFontSize", K::Integer);
    Add(k, "Network", "FrequencyOverNetworkFontColor", "ColorFrequencyOverNetworkFont", K::Color);
    Add(k, "Network", "FrequencyOverNetworkBackGroundColor", "ColorFrequencyOverNetworkBackground", K::Color);
    Add(k, "Network", "FrequencyOverNetworkMaxRefreshTime", "EditFrequencyOverNetworkMaxRefreshTime", K::Integer);
    Add(k, "Network", "RefreshInterval", "EditRefreshInterval", K::Integer);

    Add(k, "Announceing", "PublishToWeb", "CheckPublishToWeb", K::Bool);
    Add(k, "Announceing", "PublishToWebUsername", "EditPublishToWebUsername", K::Text);
    Add(k, "Announceing", "PublishToWebCommand", "EditPublishToWebCommand", K::Text);
    Add(k, "Announceing", "PublishToWebProxyIp", "EditPublishToWebProxyIp", K::Text, QString());
    Add(k, "Announceing", "PublishToWebProxyPort", "EditPublishToWebProxyPort", K::Text, QString());
    // Autopublish and PublishInterval have fixed defaults (off, 10) rather than the controls'
    // values.
    Add(k, "Announceing", "Autopublish", "CheckAutoPublish", K::Bool, false);
    Add(k, "Announceing", "PublishInterval", "EditPublishInterval", K::Integer, 10);
    Add(k, "Announceing", "FTPUpload", "CheckFTPUpload", K::Bool);
    Add(k, "Announceing", "FTPUsername", "EditFTPUsername", K::Text);
    Add(k, "Announceing", "FTPTemplate", "EditFTPTemplate", K::Text);
    Add(k, "Announceing", "FTPFileName", "EditFTPFileName", K::Text);
    Add(k, "Announceing", "FTPHostName", "EditFTPHostName", K::Text);
    Add(k, "Announceing", "FTPDirectory", "EditFTPDirectory", K::Text);

    Add(k, "Log", "ColorInputFont", "ColorInputFont", K::Color);
    Add(k, "Log", "ColorSelectedInput", "ColorSelectedInput", K::Color);
    Add(k, "Log", "ColorSelectedInputFont", "ColorSelectedInputFont", K::Color);
    Add(k, "Log", "ColorSentQSONumberFont", "ColorSentQSONumberFont", K::Color);
    Add(k, "Log", "ColorSentQSONumberBackground", "ColorSentQSONumberBackground", K::Color);
    Add(k, "Log", "ColorLogFont", "ColorLogFont", K::Color);
    Add(k, "Log", "ColorLogBackground", "ColorLogBackground", K::Color);
    Add(k, "Log", "LogFontSize", "EditLogFontSize", K::Integer);
    return k;
}

// ClusterSection and ClusterListName have the same text but different uses. The first is matched
// against the table's sections; the second names the list that ReadIniStringList and
// WriteIniStringList handle.
const QString ClusterSection = QStringLiteral("DXCluster");
const QString ClusterListName = QStringLiteral("DXCluster");
const QString ClusterPrefix = QStringLiteral("Cluster");
const QString BackupSection = QStringLiteral("Backup");
const QString PasswordKey = QStringLiteral("FTPBackupPassword");

// The system colour of the application's palette for a Windows colour index.
QPalette::ColorRole RoleOfSystemColor(int Index)
{
    // Any index not listed below maps to QPalette::Button.
    switch (Index) {
    case 1: case 4: return QPalette::Window;
    case 5: return QPalette::Base;
    case 6: case 16: return QPalette::Dark;
    case 7: return QPalette::WindowText;
    case 8: return QPalette::Text;
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 17: return QPalette::PlaceholderText;
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Button;
    }
}

// The swatch keeps the stored system colour while its colour is that colour.
const char *const SystemColorProperty = "IniSystemColor";

// The swatch writes back the system colour value it was loaded with only while it still shows the
// palette colour that value maps to. Picking any other colour stores a plain RGB value.
int SwatchToIni(const TVestaColor *Swatch)
{
    const QVariant stored = Swatch->property(SystemColorProperty);
    if (stored.isValid() && ColorFromIni(stored.toInt()) == Swatch->Color())
        return stored.toInt();
    return ColorToIni(Swatch->Color());
}

void SwatchFromIni(TVestaColor *Swatch, int Value)
{
    // A plain RGB value clears the property, so a later SwatchToIni converts the colour itself.
    Swatch->setProperty(SystemColorProperty, IsSystemColor(Value) ? QVariant(Value) : QVariant());
    Swatch->SetColor(ColorFromIni(Value));
}

int RoundHalfEven(double Value)
{
    // std::nearbyint under the default rounding mode rounds halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(Value));
}

QListWidgetItem *CheckListItem(const T_Options &Dialog, const QString &Text)
{
    // The match is exact. With duplicate items the first wins, and a missing item gives nullptr,
    // which makes LoadKey and SaveKey skip the key.
    const QList<QListWidgetItem *> items = Dialog.ListStatisticsToView->findItems(Text, Qt::MatchExactly);
    return items.isEmpty() ? nullptr : items.first();
}

// One key into its control.
void LoadKey(T_Options &Dialog, const TIniFile &Ini, const TOptionKey &Key)
{
    // findChild searches the dialog's whole tree by object name. A missing control, or one of
    // another class, makes each case below do nothing.
    QWidget *control = Dialog.findChild<QWidget *>(Key.Control);
    const bool fixed = Key.Fixed.isValid();
    switch (Key.Kind) {
    case K::Text:
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(Ini.ReadString(Key.Section, Key.Key, fixed ? Key.Fixed.toString() : edit->text()));
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentText(
                Ini.ReadString(Key.Section, Key.Key, fixed ? Key.Fixed.toString() : combo->currentText()));
        break;
    case K::Bool:
        if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(Ini.ReadBool(Key.Section, Key.Key, fixed ? Key.Fixed.toBool() : box->isChecked()));
        break;
    case K::Integer:
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            spin->setValue(Ini.ReadInteger(Key.Section, Key.Key, fixed ? Key.Fixed.toInt() : spin->value()));
        break;
    case K::Rounded:
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
            spin->setValue(Ini.ReadInteger(Key.Section, Key.Key, RoundHalfEven(spin->value())));
        break;
    case K::IntegerText:
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            // The field's text is the default; an empty field takes only a stored number.
            bool ok = false;
            const int current = edit->text().toInt(&ok);
            // INT_MIN is a sentinel that a digit-only field cannot hold. When the read gives it
            // back, the field is left unchanged.
            const int none = std::numeric_limits<int>::min();
            const int value = Ini.ReadInteger(Key.Section, Key.Key, ok ? current : none);
            if (value != none)
                edit->setText(QString::number(value));
        }
        break;
    case K::Color:
        if (auto *swatch = qobject_cast<TVestaColor *>(control)) {
            // The default goes through SwatchToIni, so a swatch holding a system colour keeps its
            // index when the key is missing.
            const int value = Ini.ReadInteger(Key.Section, Key.Key, fixed ? Key.Fixed.toInt() : SwatchToIni(swatch));
            SwatchFromIni(swatch, value);
        }
        break;
    case K::FKey:
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // The file holds 1 for F1. A stored 0, or a value above the item count, leaves the
            // selection unchanged.
            const int value = Ini.ReadInteger(Key.Section, Key.Key, combo->currentIndex() + 1);
            if (value >= 1 && value <= combo->count())
                combo->setCurrentIndex(value - 1);
        }
        break;
    case K::ComboIndex:
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            const int value = Ini.ReadInteger(Key.Section, Key.Key, combo->currentIndex());
            // -1 is accepted and clears the combo's selection.
            if (value >= -1 && value < combo->count())
                combo->setCurrentIndex(value);
        }
        break;
    case K::Device:
        // A missing key leaves the selection (and a mixer's line list) as it is.
        if (auto *group = qobject_cast<TRadioGroup *>(control); group && Ini.ValueExists(Key.Section, Key.Key)) {
            const int value = Ini.ReadInteger(Key.Section, Key.Key, group->ItemIndex());
            // Out-of-range device indexes are ignored. The mixer goes through SelectMixer so that
            // its line list matches the chosen mixer.
            if (value >= 0 && value < group->Count()) {
                if (group == Dialog.rgSSBMixerDevice)
                    Dialog.SelectMixer(value);
                else
                    group->SetItemIndex(value);
            }
        }
        break;
    case K::CheckItem:
        if (QListWidgetItem *item = CheckListItem(Dialog, Key.Item)) {
            // The statistics peer is told the loaded state whether it is on or off, so its tab
            // follows the list.
            const bool on = Ini.ReadBool(Key.Section, Key.Key, Key.Fixed.toBool());
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            CallPeer(Dialog.Operations.SetStatisticsTabVisible, Key.Item, on);
        }
        break;
    case K::DefaultCluster:
        // A valid index leaves the cluster buttons as they are.
        Dialog.SetDefaultDXCluster(Ini.ReadInteger(Key.Section, Key.Key, Key.Fixed.toInt()), false);
        break;
    case K::AntennaAngle:
        // The member is set as well as the edit, so ApplyOptions can fall back to it when the edit
        // is empty.
        Dialog.AntennaAngle = Ini.ReadInteger(Key.Section, Key.Key, Key.Fixed.toInt());
        Dialog.EditAntennaAngle->setText(QString::number(Dialog.AntennaAngle));
        break;
    }
}

bool SaveKey(T_Options &Dialog, TIniFile &Ini, const TOptionKey &Key)
{
    // A missing control breaks out of the switch and returns true, so a key without its control
    // does not fail the save.
    QWidget *control = Dialog.findChild<QWidget *>(Key.Control);
    switch (Key.Kind) {
    case K::Text:
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return Ini.WriteString(Key.Section, Key.Key, edit->text());
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return Ini.WriteString(Key.Section, Key.Key, combo->currentText());
        break;
    case K::Bool:
        if (auto *box = qobject_cast<QCheckBox *>(control))
            return Ini.WriteBool(Key.Section, Key.Key, box->isChecked());
        break;
    case K::Integer:
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            return Ini.WriteInteger(Key.Section, Key.Key, spin->value());
        break;
    case K::Rounded:
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
            return Ini.WriteInteger(Key.Section, Key.Key, RoundHalfEven(spin->value()));
        break;
    case K::IntegerText:
        // WriteIniIntegerText writes nothing for an empty or non-numeric text. The result is then
        // taken from the ini's LastWriteFailed flag, not from that function's false.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            WriteIniIntegerText(Ini, Key.Section, Key.Key, edit->text());
        return !Ini.LastWriteFailed();
    case K::Color:
        if (auto *swatch = qobject_cast<TVestaColor *>(control))
            return Ini.WriteInteger(Key.Section, Key.Key, SwatchToIni(swatch));
        break;
    case K::FKey:
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return Ini.WriteInteger(Key.Section, Key.Key, combo->currentIndex() + 1);
        break;
    case K::ComboIndex:
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return Ini.WriteInteger(Key.Section, Key.Key, combo->currentIndex());
        break;
    case K::Device:
        if (auto *group = qobject_cast<TRadioGroup *>(control))
            return Ini.WriteInteger(Key.Section, Key.Key, group->ItemIndex());
        break;
    case K::CheckItem:
        if (QListWidgetItem *item = CheckListItem(Dialog, Key.Item))
            return Ini.WriteBool(Key.Section, Key.Key, item->checkState() == Qt::Checked);
        break;
    case K::DefaultCluster:
        // The label's Tag is -1 when no default is set.
        return Ini.WriteInteger(Key.Section, Key.Key, Dialog.DefaultDXClusterTag());
    case K::AntennaAngle:
        return Ini.WriteInteger(Key.Section, Key.Key, Dialog.AntennaAngle);
    }
    return true;
}

// Gives the list's texts in row order, so saved indexes such as the default cluster's Tag keep
// pointing at the same entries.
QStringList ClusterEntries(const T_Options &Dialog)
{
    QStringList entries;
    for (int i = 0; i < Dialog.ListDXClusters->count(); ++i)
        entries << Dialog.ListDXClusters->item(i)->text();
    return entries;
}

}

const std::vector<TOptionKey> &OptionKeys()
{
    // The table is built once, on the first call; function-local static initialization is
    // thread-safe since C++11.
    static const std::vector<TOptionKey> keys = BuildKeys();
    return keys;
}

int ColorToIni(const QColor &Color)
{
    // Example: QColor(0, 128, 0) gives 128 << 8 = 32768, and white gives 16777215. Alpha is
    // dropped.
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

bool IsSystemColor(int Value)
{
    // The cast to quint32 stops the shift from carrying the sign, so only values whose top byte is
    // 0xFF match.
    return (quint32(Value) >> 24) == 0xFF;
}

QColor ColorFromIni(int Value)
{
    // Only the low byte selects the palette role; the two middle bytes are ignored for system
    // colours.
    if (IsSystemColor(Value))
        return QApplication::palette().color(QPalette::Active, RoleOfSystemColor(Value & 0xFF));
    // This is the inverse of ColorToIni: 32768 gives red 0, green 128, blue 0.
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

bool WriteIniIntegerText(TIniFile &Ini, const QString &Section, const QString &Key, const QString &Text)
{
    bool ok = false;
    // Surrounding blanks are trimmed, so " 30 " writes 30.
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    return Ini.WriteInteger(Section, Key, value);
}

int LoadDXClusterReconnectTimeout(const TIniFile &Ini)
{
    // 5 is the default when the key is missing.
    return Ini.ReadInteger(ClusterSection, QStringLiteral("ReconnectTimeout"), 5);
}

void T_Options::LoadOptions(TIniFile &Ini)
{
    // The cluster list is read once, just before the first [DXCluster] key. It must be in place
    // before the DefaultDXCluster key, because SetDefaultDXCluster only accepts an index below the
    // list's count.
    bool listRead = false;
    for (const TOptionKey &key : OptionKeys()) {
        if (key.Section == ClusterSection && !listRead) {
            ListDXClusters->clear();
            QStringList entries;
            ReadIniStringList(Ini, entries, ClusterListName, ClusterPrefix);
            ListDXClusters->addItems(entries);
            listRead = true;
        }
        // A mixer that is not there leaves its line as it is.
        if (key.Key == QStringLiteral("MixerLine") && key.Section == QStringLiteral("SSB")) {
            // The mixer index is read again from the file, with the group's current index as
            // default. When it lies outside the loaded mixers, the MixerLine key is skipped.
            const int mixer = Ini.ReadInteger(key.Section, QStringLiteral("MixerDevice"), rgSSBMixerDevice->ItemIndex());
            if (mixer < 0 || mixer >= rgSSBMixerDevice->Count())
                continue;
        }
        LoadKey(*this, Ini, key);
        // The test sits on the backup username key, so the stored password is read once per load.
        if (key.Section == BackupSection && key.Key == QStringLiteral("FTPBackupUsername") &&
            Ini.ValueExists(BackupSection, PasswordKey)) {
            // A password an older version stored: used for this run, removed at the next save.
            StoredFTPBackupPassword = Ini.ReadString(BackupSection, PasswordKey, QString());
            EditFTPBackupPassword->setText(StoredFTPBackupPassword);
        }
    }
}

bool T_Options::SaveOptions(TIniFile &Ini)
{
    // The batch groups the writes; its Commit result joins the overall result.
    TIniBatch batch(Ini);
    bool ok = true;
    bool listWritten = false;
    for (const TOptionKey &key : OptionKeys()) {
        if (key.Section == ClusterSection && !listWritten) {
            // Each call comes before "&& ok", so every write is still attempted after a failure,
            // and ok only records that one failed.
            ok = WriteIniStringList(Ini, ClusterEntries(*this), ClusterListName, ClusterPrefix) && ok;
            // The default cluster's index is written right after the list it points into. Its own
            // table entry is skipped further down, so it is written once.
            for (const TOptionKey &first : OptionKeys())
                if (first.Kind == K::DefaultCluster)
                    ok = SaveKey(*this, Ini, first) && ok;
            listWritten = true;
        }
        if (key.Kind == K::DefaultCluster)
            continue;
        ok = SaveKey(*this, Ini, key) && ok;
    }
    // Passwords are never written.
    if (Ini.ValueExists(BackupSection, PasswordKey))
        ok = Ini.DeleteKey(BackupSection, PasswordKey) && ok;
    // batch.Commit() is evaluated before ok, so the commit runs even when a write has failed.
    return batch.Commit() && ok;
}
