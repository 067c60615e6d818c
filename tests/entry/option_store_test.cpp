// The option store: every key of the options dialog through Tropolog.ini and back, the fixed
// defaults, the special sections and the golden file of the designed values.
#include "entry/option_store.h"
#include "entry/contest_data.h"
#include "entry/options_form.h"
#include "frame/vesta_color.h"
#include "platform/ini_file.h"
#include "test_support.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds fixed audio lists so the device tests know every list's size: three inputs, two outputs
// and two mixers, where mixer 0 has three lines and any other mixer has two.
TAudioLists FakeAudio()
{
    TAudioLists audio;
    audio.InputDevices = [] { return QStringList{"In A", "In B", "In C"}; };
    audio.OutputDevices = [] { return QStringList{"Out A", "Out B"}; };
    audio.Mixers = [] { return QStringList{"Mix A", "Mix B"}; };
    audio.MixerLines = [](int mixer) {
        return mixer == 0 ? QStringList{"Line", "Microphone", "CD"} : QStringList{"Capture", "Mic"};
    };
    audio.RecorderFormat = [] { return 4; };
    return audio;
}

// Each test gets its own temporary directory, and every ini file a test names is created inside
// it, so no test sees another's files.
class OptionStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString File(const QString &name) const { return Dir.filePath(name); }
    // Dialogs built here get the fixed audio lists; the golden-file test instead uses the
    // default-constructed dialog.
    std::unique_ptr<T_Options> Dialog() { return std::make_unique<T_Options>(nullptr, FakeAudio()); }
    // The text SaveOptions wrote for a key.
    static QString Stored(const QString &file, const TOptionKey &key)
    {
        TIniFile ini(file);
        return ini.ReadString(key.Section, key.Key, QStringLiteral("<none>"));
    }
    // A value for the key that differs from Designed and that its control can hold.
    static QString OtherValue(const TOptionKey &key, const QString &designed)
    {
        // Bool, CheckItem and Integer are picked by comparing with the designed value (Integer
        // uses 33, or 34 when the designed value is 33), so they always differ; the other kinds
        // use fixed values, and the test checks separately that each of these differs too.
        switch (key.Kind) {
        case TOptionKind::Text: return QStringLiteral("Q");
        case TOptionKind::Bool:
        case TOptionKind::CheckItem: return designed == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
        case TOptionKind::Integer: return designed == QStringLiteral("33") ? QStringLiteral("34") : QStringLiteral("33");
        case TOptionKind::Rounded: return QStringLiteral("45");
        case TOptionKind::IntegerText: return QStringLiteral("77");
        case TOptionKind::Color: return QString::number(0x123456);
        case TOptionKind::FKey: return QStringLiteral("5");
        case TOptionKind::ComboIndex: return QStringLiteral("7");
        // MixerLine gets 0 because the designed line is 1 ("Microphone"); the other devices get 1,
        // which lies inside every fake list (3 inputs, 2 outputs, 2 mixers).
        case TOptionKind::Device: return key.Key == QStringLiteral("MixerLine") ? QStringLiteral("0") : QStringLiteral("1");
        case TOptionKind::DefaultCluster: return QStringLiteral("1");
        case TOptionKind::AntennaAngle: return QStringLiteral("45");
        }
        // Reached only for a kind the switch does not list.
        return QString();
    }
    QTemporaryDir Dir;
};

}

// Every key: a value other than the designed one loads into its control and saves back as it
// was written.
TEST_F(OptionStoreTest, EveryKeyLoadsIntoItsControlAndSavesBackUnchanged)
{
    // The designed values on disk are the baseline that OtherValue has to differ from.
    TIniFile designedIni(File("designed.ini"));
    Dialog()->SaveOptions(designedIni);

    TIniFile input(File("input.ini"));
    // Two clusters are written while the dialog below already holds one entry; a count of 2 after
    // loading shows the list is replaced, not appended to.
    input.WriteInteger("DXClusterList", "ClusterCount", 2);
    input.WriteString("DXClusterList", "Cluster1", "a.example:23");
    input.WriteString("DXClusterList", "Cluster2", "b.example:7300");
    for (const TOptionKey &key : OptionKeys())
        input.WriteString(key.Section, key.Key, OtherValue(key, Stored(File("designed.ini"), key)));

    auto dialog = Dialog();
    dialog->ListDXClusters->addItem(QStringLiteral("old.example:23"));
    // Every key now holds a non-designed value, so each control has to change for the round trip
    // to pass.
    dialog->LoadOptions(input);
    EXPECT_EQ(dialog->ListDXClusters->count(), 2);
    TIniFile output(File("output.ini"));
    ASSERT_TRUE(dialog->SaveOptions(output));
    for (const TOptionKey &key : OptionKeys()) {
        SCOPED_TRACE((key.Section + "/" + key.Key).toStdString());
        const QString written = OtherValue(key, Stored(File("designed.ini"), key));
        // Without this guard, a key whose chosen value equals the designed one would pass the
        // round trip without proving anything.
        EXPECT_NE(written, Stored(File("designed.ini"), key));
        EXPECT_EQ(Stored(File("output.ini"), key), written);
    }
    // The DefaultCluster value "1" indexes from 0, so it picks the second entry, b.example:7300.
    EXPECT_EQ(dialog->LabelDXCDefaultDXCluster->text(), QStringLiteral("b.example:7300"));
    EXPECT_EQ(dialog->CWComboInsertKeyLikeF->currentText(), QStringLiteral("F5"));
    // MixerDevice "1" picks the second mixer, so the line list is the two-item one FakeAudio gives
    // for any mixer but 0.
    EXPECT_EQ(dialog->rgSSBMixerLine->Items(), (QStringList{"Capture", "Mic"}));
}

// A missing key keeps the control's value, except the keys with a fixed default.
TEST_F(OptionStoreTest, AMissingKeyKeepsTheControlsValueOrTakesItsFixedDefault)
{
    TIniFile changed(File("changed.ini"));
    for (const TOptionKey &key : OptionKeys())
        changed.WriteString(key.Section, key.Key, OtherValue(key, QStringLiteral("1")));
    auto dialog = Dialog();
    // Two entries keep the DefaultCluster value of 1 inside the list when it loads.
    dialog->ListDXClusters->addItems({"a:1", "b:2"});
    dialog->LoadOptions(changed);
    TIniFile before(File("before.ini"));
    // before.ini records the control values after loading, before the empty file is applied.
    dialog->SaveOptions(before);

    TIniFile empty(File("empty.ini"));
    // The empty file has no keys at all, so each key shows either keeping its control value or
    // taking its fixed default.
    dialog->LoadOptions(empty);
    TIniFile after(File("after.ini"));
    dialog->SaveOptions(after);
    for (const TOptionKey &key : OptionKeys()) {
        SCOPED_TRACE((key.Section + "/" + key.Key).toStdString());
        if (!key.Fixed.isValid()) {
            EXPECT_EQ(Stored(File("after.ini"), key), Stored(File("before.ini"), key));
        } else if (key.Fixed.typeId() == QMetaType::Bool) {
            EXPECT_EQ(Stored(File("after.ini"), key), key.Fixed.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        } else {
            EXPECT_EQ(Stored(File("after.ini"), key), key.Fixed.toString());
        }
    }
}

// A fresh file: the designed values, except the fixed defaults.
TEST_F(OptionStoreTest, AFreshFileGivesTheDesignedValuesAndTheFixedDefaults)
{
    auto dialog = Dialog();
    QStringList calls;
    // This records each EnableClusterButtons call; a fresh file has no default cluster, so exactly
    // one call with false is expected.
    dialog->Operations.EnableClusterButtons = [&](bool on) { calls << QStringLiteral("cluster buttons %1").arg(on); };
    TIniFile ini(File("Tropolog.ini"));
    dialog->LoadOptions(ini);
    EXPECT_EQ(dialog->ComboBox_Font->currentText(), QStringLiteral("R93O"));
    EXPECT_EQ(dialog->VestaColorClockColor->Color(), QColor(Qt::black));
    EXPECT_EQ(dialog->DefaultDXClusterTag(), -1);
    EXPECT_EQ(dialog->LabelDXCDefaultDXCluster->text(), QStringLiteral("No default cluster set!"));
    EXPECT_EQ(calls, QStringList{"cluster buttons 0"});
    EXPECT_EQ(dialog->AntennaAngle, 30);
    EXPECT_EQ(dialog->DefaultUL->text(), QStringLiteral("JN"));
    EXPECT_EQ(dialog->ColorScale->Color(), QColor(128, 255, 255));
    EXPECT_EQ(dialog->EditFTPBackupFileName->text(), QStringLiteral("worked_callsigns.txt"));
    EXPECT_EQ(dialog->rgSSBInputDevice->ItemIndex(), 0);
    // Index 1 in mixer 0's fake list (Line, Microphone, CD) is "Microphone".
    EXPECT_EQ(dialog->rgSSBMixerLine->ItemIndex(), 1);  // "Microphone"
    EXPECT_EQ(dialog->cbSSBPCMFormat->currentIndex(), 3);
}

// The designed values as SaveOptions writes them: sections, order and spellings.
TEST_F(OptionStoreTest, SaveOptionsOfTheDesignedValuesMatchesTheGoldenFile)
{
    // The default-constructed dialog is compared byte for byte with the golden file, so any change
    // to section order, key order or spelling fails here.
    T_Options dialog;
    TIniFile ini(File("Tropolog.ini"));
    ASSERT_TRUE(dialog.SaveOptions(ini));
    QFile written(File("Tropolog.ini"));
    QFile golden(QStringLiteral(TROPOLOG_TEST_DATA "/options_golden.ini"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), golden.readAll().toStdString());
}

TEST_F(OptionStoreTest, FKeyCombosStoreTheKeyNumber)
{
    auto dialog = Dialog();
    TIniFile ini(File("Tropolog.ini"));
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"5", "F5"}, {"10", "F10"}, {"1", "F1"}, {"0", "F1"}, {"11", "F1"}, {"x", "F1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ini.WriteString("CW", "InsertKeyLikeF", c.stored);
        dialog->LoadOptions(ini);
        EXPECT_EQ(dialog->CWComboInsertKeyLikeF->currentText(), QLatin1String(c.shown));
    }
    // Index 9 is saved as "10", because the stored number is the index plus one.
    dialog->CWComboInsertKeyLikeF->setCurrentIndex(9);
    dialog->SaveOptions(ini);
    EXPECT_EQ(ini.ReadString("CW", "InsertKeyLikeF", QString()), QStringLiteral("10"));
}

TEST_F(OptionStoreTest, AShrunkClusterListLeavesNoOldEntries)
{
    auto dialog = Dialog();
    TIniFile ini(File("Tropolog.ini"));
    dialog->ListDXClusters->addItems({"a:1", "b:2", "c:3", "d:4", "e:5"});
    dialog->SaveOptions(ini);
    EXPECT_EQ(ini.ReadString("DXClusterList", "Cluster5", QString()), QStringLiteral("e:5"));
    delete dialog->ListDXClusters->takeItem(4);
    delete dialog->ListDXClusters->takeItem(3);
    // Saving three entries after five must remove Cluster4 and Cluster5; the section is then only
    // the count and Cluster1 to Cluster3, in that order.
    dialog->SaveOptions(ini);
    QStringList keys;
    ini.ReadSection("DXClusterList", keys);
    EXPECT_EQ(keys, (QStringList{"ClusterCount", "Cluster1", "Cluster2", "Cluster3"}));
    QStringList entries;
    // Given the name DXCluster, the list helper reads back the entries that SaveOptions wrote
    // under DXClusterList.
    ReadIniStringList(ini, entries, "DXCluster", "Cluster");
    EXPECT_EQ(entries, (QStringList{"a:1", "b:2", "c:3"}));
}

// A count far beyond the entries (a damaged or hostile file) loads no more than the cap.
TEST_F(OptionStoreTest, TheClusterCountReadIsBounded)
{
    auto dialog = Dialog();
    TIniFile ini(File("Tropolog.ini"));
    ini.WriteString("DXClusterList", "Cluster1", "a:1");
    // Only Cluster1 exists, yet both counts, including INT_MAX, load exactly the cap, with the
    // real entry first; reusing one dialog also shows the second load replaces the list.
    for (const char *count : {"3000000", "2147483647"}) {
        ini.WriteString("DXClusterList", "ClusterCount", count);
        dialog->LoadOptions(ini);
        EXPECT_EQ(dialog->ListDXClusters->count(), MaxIniStringListEntries) << count;
        EXPECT_EQ(dialog->ListDXClusters->item(0)->text(), QStringLiteral("a:1"));
    }
}

TEST_F(OptionStoreTest, ADefaultClusterOutsideTheListIsNoDefault)
{
    const struct {
        int stored;
        int tag;
        const char *label;
        const char *calls;
    } cases[] = {{2, -1, "No default cluster set!", "0"},
                 {1, 1, "b:2", ""},
                 {0, 0, "a:1", ""},
                 {-1, -1, "No default cluster set!", "0"},
                 {-5, -1, "No default cluster set!", "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        auto dialog = Dialog();
        QString calls;
        dialog->Operations.EnableClusterButtons = [&](bool on) { calls += on ? "1" : "0"; };
        TIniFile ini(File(QStringLiteral("c%1.ini").arg(c.stored)));
        WriteIniStringList(ini, {"a:1", "b:2"}, "DXCluster", "Cluster");
        ini.WriteInteger("DXCluster", "DefaultDXCluster", c.stored);
        dialog->LoadOptions(ini);
        EXPECT_EQ(dialog->DefaultDXClusterTag(), c.tag);
        EXPECT_EQ(dialog->LabelDXCDefaultDXCluster->text(), QLatin1String(c.label));
        EXPECT_EQ(calls, QLatin1String(c.calls));
    }
}

TEST_F(OptionStoreTest, ColoursAreDecimalWindowsValuesAndSystemColoursKeepTheirValue)
{
    // Ini colours are Windows values laid out as 0x00BBGGRR: 0xFFFF80 has red 0x80, green 0xFF and
    // blue 0xFF, so it is (128, 255, 255).
    EXPECT_EQ(ColorFromIni(0xFFFF80), QColor(128, 255, 255));
    EXPECT_EQ(ColorToIni(QColor(128, 255, 128)), 0x80FF80);
    // With the high bit set this int is negative, -16777201; the test expects it to resolve to the
    // palette's button colour.
    const int buttonFace = int(0xFF00000Fu);
    EXPECT_EQ(ColorFromIni(buttonFace), QApplication::palette().color(QPalette::Button));

    auto dialog = Dialog();
    TIniFile ini(File("Tropolog.ini"));
    ini.WriteString("BandMap", "ScaleColor", "16777088");
    ini.WriteInteger("BandMap", "DupeColor", buttonFace);
    dialog->LoadOptions(ini);
    EXPECT_EQ(dialog->ColorScale->Color(), QColor(128, 255, 255));
    dialog->SaveOptions(ini);
    EXPECT_EQ(ini.ReadString("BandMap", "ScaleColor", QString()), QStringLiteral("16777088"));
    // The system colour is saved as its original signed value, not as the colour it resolved to,
    // while ScaleColor round-trips as 16777088 (0xFFFF80).
    EXPECT_EQ(ini.ReadString("BandMap", "DupeColor", QString()), QStringLiteral("-16777201"));
    // A colour chosen afterwards is stored as that colour.
    dialog->ColorDupe->SetColor(QColor(1, 2, 3));
    dialog->SaveOptions(ini);
    // (1, 2, 3) packs in reverse byte order as 0x030201.
    EXPECT_EQ(ini.ReadInteger("BandMap", "DupeColor", 0), 0x030201);
}

// Device indexes apply only inside the lists; a missing mixer leaves the mixer and its line.
TEST_F(OptionStoreTest, SSBDevicesApplyOnlyInsideTheirLists)
{
    const struct {
        const char *key;
        int stored;
        int input, output, mixer, line;
    } cases[] = {
        {"InputDevice", 2, 2, 0, 0, 1},  {"InputDevice", 3, 0, 0, 0, 1},  {"InputDevice", -1, 0, 0, 0, 1},
        {"OutputDevice", 1, 0, 1, 0, 1}, {"OutputDevice", 2, 0, 0, 0, 1}, {"MixerDevice", 1, 0, 0, 1, 1},
        {"MixerDevice", 2, 0, 0, 0, 1},  {"MixerDevice", 7, 0, 0, 0, 1},  {"MixerLine", 2, 0, 0, 0, 2},
        {"MixerLine", 3, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        auto dialog = Dialog();
        // A file per key and value keeps the cases from reading each other's keys.
        TIniFile ini(File(QStringLiteral("%1%2.ini").arg(QLatin1String(c.key)).arg(c.stored)));
        ini.WriteInteger("SSB", c.key, c.stored);
        if (QLatin1String(c.key) == QLatin1String("MixerDevice"))
            ini.WriteInteger("SSB", "MixerLine", 0);
        dialog->LoadOptions(ini);
        EXPECT_EQ(dialog->rgSSBInputDevice->ItemIndex(), c.input);
        EXPECT_EQ(dialog->rgSSBOutputDevice->ItemIndex(), c.output);
        EXPECT_EQ(dialog->rgSSBMixerDevice->ItemIndex(), c.mixer);
        EXPECT_EQ(dialog->rgSSBMixerLine->ItemIndex(), c.mixer == 1 ? 0 : c.line);
    }
}

// The FTP backup password: a stored one serves this run and goes at the next save; a typed one
// is never written.
TEST_F(OptionStoreTest, TheFTPBackupPasswordIsNeverWritten)
{
    auto dialog = Dialog();
    TIniFile ini(File("Tropolog.ini"));
    ini.WriteString("Backup", "FTPBackupPassword", "secret12");
    dialog->LoadOptions(ini);
    // The stored password does fill the field for this run.
    EXPECT_EQ(dialog->EditFTPBackupPassword->text(), QStringLiteral("secret12"));
    dialog->EditFTPBackupPassword->setText(QStringLiteral("typed"));
    dialog->EditFTPPassword->setText(QStringLiteral("typed2"));
    ASSERT_TRUE(dialog->SaveOptions(ini));
    QFile file(File("Tropolog.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Not even a Password key name is written, so neither the stored password nor either typed one
    // reaches the file.
    EXPECT_FALSE(text.contains("Password"));
    EXPECT_FALSE(text.contains("secret12"));
    EXPECT_FALSE(text.contains("typed"));
    // The designed dialog ships no user, password or host.
    T_Options designed;
    EXPECT_TRUE(designed.EditFTPBackupUsername->text().isEmpty());
    EXPECT_TRUE(designed.EditFTPBackupPassword->text().isEmpty());
    EXPECT_TRUE(designed.EditFTPBackupHostName->text().isEmpty());
}

// An empty CW timing field keeps its stored value; the keys after it are written.
TEST_F(OptionStoreTest, AnEmptyCWTimingFieldKeepsItsStoredValue)
{
    auto dialog = Dialog();
    TIniFile ini(File("Tropolog.ini"));
    ini.WriteString("CW", "PauseBetweenWords", "55");
    dialog->LoadOptions(ini);
    EXPECT_EQ(dialog->PauseBetweenWords->text(), QStringLiteral("55"));
    dialog->PauseBetweenWords->clear();
    dialog->ShortPause->setText(QStringLiteral("12"));
    dialog->EditLogFontSize->setValue(11);
    ASSERT_TRUE(dialog->SaveOptions(ini));
    // The cleared field leaves the value on disk as it was, while keys saved after it, in CW and
    // in Log, are still written.
    EXPECT_EQ(ini.ReadString("CW", "PauseBetweenWords", QString()), QStringLiteral("55"));
    EXPECT_EQ(ini.ReadString("CW", "ShortPause", QString()), QStringLiteral("12"));
    EXPECT_EQ(ini.ReadString("Log", "LogFontSize", QString()), QStringLiteral("11"));
    // Loading keeps an empty field empty while nothing is stored.
    auto fresh = Dialog();
    fresh->DashDotRatio->clear();
    TIniFile empty(File("empty.ini"));
    fresh->LoadOptions(empty);
    EXPECT_TRUE(fresh->DashDotRatio->text().isEmpty());
    // Empty text makes the helper return false and write nothing, so no key appears.
    EXPECT_FALSE(WriteIniIntegerText(empty, "CW", "DashDotRatio", QString()));
    EXPECT_FALSE(empty.ValueExists("CW", "DashDotRatio"));
}

TEST_F(OptionStoreTest, StatisticsItemsAreFoundByTheirText)
{
    auto dialog = Dialog();
    QStringList tabs;
    dialog->Operations.SetStatisticsTabVisible = [&](const QString &tab, bool on) {
        if (!on)
            tabs << tab;
    };
    TIniFile ini(File("Tropolog.ini"));
    // These key names are used exactly as the store spells them.
    ini.WriteBool("Statistics", "WorkedULFIelds", false);
    ini.WriteBool("Statistics", "VisibleCumulateiveQSOh", false);
    dialog->LoadOptions(ini);
    // The tabs are hidden in the order of the statistics list, not in the order the keys were
    // written.
    EXPECT_EQ(tabs, (QStringList{"Cumulative QSO/h", "Worked UL Fields"}));
    EXPECT_EQ(dialog->ListStatisticsToView->item(7)->checkState(), Qt::Unchecked);
    dialog->ListStatisticsToView->item(0)->setCheckState(Qt::Unchecked);
    dialog->SaveOptions(ini);
    // Unchecking item 0 saves its key as 0; QSOsByPrefix, untouched, stays 1.
    EXPECT_EQ(ini.ReadString("Statistics", "VisibleQSOsQRB", QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("Statistics", "QSOsByPrefix", QString()), QStringLiteral("1"));
}

TEST_F(OptionStoreTest, ReconnectTimeoutForTheClusterWindow)
{
    TIniFile ini(File("Tropolog.ini"));
    // A missing or non-numeric timeout gives 5; a number is taken as it is.
    EXPECT_EQ(LoadDXClusterReconnectTimeout(ini), 5);
    ini.WriteString("DXCluster", "ReconnectTimeout", "abc");
    EXPECT_EQ(LoadDXClusterReconnectTimeout(ini), 5);
    ini.WriteString("DXCluster", "ReconnectTimeout", "12");
    EXPECT_EQ(LoadDXClusterReconnectTimeout(ini), 12);
}

// The batch of SaveOptions saves the file once, at its end; reads see the changes at once.
TEST_F(OptionStoreTest, ABatchSavesTheFileOnceAtItsEnd)
{
    TIniFile ini(File("batch.ini"));
    {
        TIniBatch batch(ini);
        ini.WriteString("A", "x", "1");
        ini.WriteString("A", "y", "2");
        EXPECT_EQ(ini.ReadString("A", "x", QString()), QStringLiteral("1"));
        // Inside the batch, reads already see the writes, but the file is not created until the
        // batch ends.
        EXPECT_FALSE(QFile::exists(File("batch.ini")));
    }
    EXPECT_TRUE(QFile::exists(File("batch.ini")));
    // A second TIniFile on the same path reads what the batch saved.
    TIniFile other(File("batch.ini"));
    EXPECT_EQ(other.ReadString("A", "y", QString()), QStringLiteral("2"));
}
