/*
 * Checks the port setup dialog and the CAT settings dialog against a temporary INI file. It covers
 * which keys they write, in what order and with what values, and which widgets show for each CW
 * port kind. It also covers how stored ports and rig choices come back, and how typed port names
 * and bad numbers are handled. The fixture makes a fresh INI for each test, and its Dialog helper
 * builds the dialog over given port names, points it at that INI and runs LoadPortSetup, then
 * DescribeCatSettings. Keys reads back a section's key names, so a test can check that nothing, or
 * exactly ten keys, was written. ExecutePortSetup is driven by nested zero-delay timers that act
 * inside each modal loop.
 */
#include "platform/ini_file.h"
#include "rig/port_setup_form.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Port names the section the port dialog writes; Cat names the section the CAT dialog writes and
// the port dialog reads for its labels.
const QString Port = QStringLiteral("_PortSetup");
const QString Cat = QStringLiteral("CAT");

class PortSetupTest : public ::testing::Test {
protected:
    // A failed temporary directory stops the test before any INI path is built from it.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Ini = std::make_unique<TIniFile>(Dir.filePath(QStringLiteral("Tropolog.ini")));
    }
    // The default list puts ttyS0 at index 0 and ttyUSB0 at index 1, and the index checks in later
    // tests rely on that order.
    std::unique_ptr<T_PortSetup> Dialog(const QStringList &Ports = {"ttyS0", "ttyUSB0"})
    {
        auto dialog = std::make_unique<T_PortSetup>(Ports);
        dialog->Ini = Ini.get();
        dialog->LoadPortSetup();
        dialog->DescribeCatSettings();
        return dialog;
    }
    // Returns the key names of Section in file order; the tests read an empty list as "nothing
    // written".
    QStringList Keys(const QString &Section)
    {
        QStringList keys;
        Ini->ReadSection(Section, keys);
        return keys;
    }
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
};

// isVisibleTo tells whether W would show once Dialog is shown, so visibility is checked without
// showing the dialog.
bool Shown(QWidget *W, QWidget *Dialog)
{
    return W->isVisibleTo(Dialog);
}

}

// Kind 2 is LPT. With the address box at 956, the written address follows the chosen LPT: LPT1
// gives 888 and LPT2 632, the $378 and $278 in their labels, while LPT3 takes the typed 956.
TEST_F(PortSetupTest, SavedKeysInOrderAndTheLPTAddress)
{
    struct { int Lpt; int Box; int Address; } rows[] = {{0, 956, 888}, {1, 956, 632}, {2, 956, 956}};
    for (const auto &row : rows) {
        auto dialog = Dialog();
        dialog->CWPortGroup->SetItemIndex(2);
        dialog->LPTPorts->SetItemIndex(row.Lpt);
        dialog->EditPort->setValue(row.Box);
        ASSERT_TRUE(dialog->SavePortSetup());
        EXPECT_EQ(Ini->ReadInteger(Port, QStringLiteral("PortAddress"), -1), row.Address);
    }
    // All ten keys in write order. CATPort exists but is empty because CAT was never checked, and
    // the default x shows that the key is really there.
    EXPECT_EQ(Keys(Port), QStringList({"CWPaddleConnected", "CWPort", "CWComPort", "CWLPTPort", "PortAddress",
                                       "KeyerType", "PTTDelay", "SpeakerFreq", "RigConnected", "CATPort"}));
    EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("CWPort"), {}), "2");
    EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("PTTDelay"), {}), "200");
    EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("SpeakerFreq"), {}), "800");
    EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("CATPort"), QStringLiteral("x")), "");
}

TEST_F(PortSetupTest, DesignedValuesAndVisibility)
{
    // Built over one port and never loaded, so these are the designed values: LPT chosen and
    // address 888.
    T_PortSetup dialog({"ttyS0"});
    EXPECT_EQ(dialog.windowTitle(), "Port setup");
    EXPECT_EQ(dialog.CWPortGroup->ItemIndex(), 2);
    EXPECT_EQ(dialog.LPTPorts->Items(), QStringList({"LPT1 ($378)", "LPT2 ($278)", "LPT3"}));
    EXPECT_EQ(dialog.EditPort->value(), 888);
    // Kind 0 shows none of these widgets. Kind 1 shows the keyer type, the COM list and the paddle
    // box. Kind 2 shows the LPT list, the paddle box and the address.
    struct { int Kind; bool KeyerType, Com, Lpt, Paddle, Address; } rows[] = {
        {0, false, false, false, false, false}, {1, true, true, false, true, false}, {2, false, false, true, true, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Kind);
        // The keyer type is set to 1 before each click so the check can see that choosing LPT
        // resets it to 0 while the other kinds leave it.
        dialog.RadioGroupKeyerType->SetItemIndex(1);
        dialog.CWPortGroup->SetItemIndex(row.Kind);
        dialog.CWPortGroupClick();
        EXPECT_EQ(Shown(dialog.RadioGroupKeyerType, &dialog), row.KeyerType);
        EXPECT_EQ(Shown(dialog.ComPorts, &dialog), row.Com);
        EXPECT_EQ(Shown(dialog.LPTPorts, &dialog), row.Lpt);
        EXPECT_EQ(Shown(dialog.CheckCWPaddleConnected, &dialog), row.Paddle);
        EXPECT_EQ(Shown(dialog.EditPort, &dialog), row.Address);
        EXPECT_EQ(dialog.RadioGroupKeyerType->ItemIndex(), row.Kind == 2 ? 0 : 1) << "LPT keys with the PC keyer";
    }
    // The CAT check box enables the CAT port list, and a second click disables it again.
    dialog.CheckBoxCAT->click();
    EXPECT_TRUE(dialog.CATPorts->isEnabled());
    dialog.CheckBoxCAT->click();
    EXPECT_FALSE(dialog.CATPorts->isEnabled());
}

TEST_F(PortSetupTest, AStoredPortTheComputerLacksIsKept)
{
    // A by-id path missing from the dialog's port list, stored with RigConnected, must be appended
    // as a third CAT choice and saved back unchanged.
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-FTDI_rig-if00");
    Ini->WriteBool(Port, QStringLiteral("RigConnected"), true);
    Ini->WriteString(Port, QStringLiteral("CATPort"), byId);
    Ini->WriteInteger(Port, QStringLiteral("CWPort"), 1);
    Ini->WriteString(Port, QStringLiteral("CWComPort"), QStringLiteral("ttyUSB0"));
    auto dialog = Dialog();
    EXPECT_TRUE(dialog->CheckBoxCAT->isChecked());
    EXPECT_EQ(dialog->CATPorts->Items(), QStringList({"ttyS0", "ttyUSB0", byId}));
    EXPECT_EQ(dialog->CATPorts->ItemIndex(), 2);
    // The stored CWComPort ttyUSB0 is found at index 1 of the given list.
    EXPECT_EQ(dialog->ComPorts->ItemIndex(), 1);
    ASSERT_TRUE(dialog->SavePortSetup());
    EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("CATPort"), {}), byId);
    EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("CWComPort"), {}), "ttyUSB0");
}

TEST_F(PortSetupTest, ANumberThatIsNoIntegerWritesNothing)
{
    // Each row spoils one field: "2OO" has letters where digits belong, "8k" has a letter, and an
    // empty delay is no integer either.
    struct { const char *Delay; const char *Freq; } rows[] = {{"2OO", "800"}, {"200", "8k"}, {"", "800"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Delay + std::string("/") + row.Freq);
        auto dialog = Dialog();
        dialog->show();
        dialog->PTTDelay->setText(QString::fromLatin1(row.Delay));
        dialog->Frequency->setText(QString::fromLatin1(row.Freq));
        // OK with a bad number keeps the dialog open with result 0 and writes no key, not even the
        // valid ones, and the bad field's label turns red.
        dialog->OKButton->click();
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_TRUE(Keys(Port).isEmpty());
        // The row with a valid 200 delay is the one whose frequency is bad, so that row's
        // frequency label is checked.
        QLabel *bad = QString::fromLatin1(row.Delay) == "200" ? dialog->LabelFrequency : dialog->LabelPTTDelay;
        EXPECT_EQ(bad->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Corrected, the dialog closes and writes every key.
        dialog->PTTDelay->setText(QStringLiteral("150"));
        dialog->Frequency->setText(QStringLiteral("700"));
        dialog->OKButton->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Keys(Port).size(), 10);
        EXPECT_EQ(bad->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The section is erased so the next row again starts with no keys written.
        Ini->EraseSection(Port);
    }
}

// DescribeCatSettings reads the CAT section each time it is called. With nothing stored, the
// labels hold their captions and the interval 500; after the writes, they show the stored values,
// and " bps" is added only once a rate exists.
TEST_F(PortSetupTest, RigSettingsLabels)
{
    auto dialog = Dialog();
    EXPECT_EQ(dialog->LabelManufacturer->text(), "Manufacturer: ");
    EXPECT_EQ(dialog->LabelModel->text(), "Model: ");
    EXPECT_EQ(dialog->LabelBaudRate->text(), "BaudRate:");
    EXPECT_EQ(dialog->LabelQueryInterval->text(), "Query interval: 500");
    Ini->WriteString(Cat, QStringLiteral("Manufacturer"), QStringLiteral("YAESU"));
    Ini->WriteString(Cat, QStringLiteral("ModelType"), QStringLiteral("FT-847"));
    Ini->WriteString(Cat, QStringLiteral("BaudRate"), QStringLiteral("9600"));
    Ini->WriteInteger(Cat, QStringLiteral("QueryInterval"), 700);
    dialog->DescribeCatSettings();
    EXPECT_EQ(dialog->LabelManufacturer->text(), "Manufacturer: YAESU");
    EXPECT_EQ(dialog->LabelModel->text(), "Model: FT-847");
    EXPECT_EQ(dialog->LabelBaudRate->text(), "BaudRate:9600 bps");
    EXPECT_EQ(dialog->LabelQueryInterval->text(), "Query interval: 700");
}

TEST_F(PortSetupTest, CatDialogListsAndPreselection)
{
    // Before any load, the lists hold 5 makers and 37 models, the interval is 500 and the address
    // starts at 4.
    T_SettingsCAT dialog;
    dialog.Ini = Ini.get();
    EXPECT_EQ(dialog.windowTitle(), "Choose your CAT settings...");
    EXPECT_EQ(dialog.ListBoxManufacturer->count(), 5);
    EXPECT_EQ(dialog.ListBoxModelType->count(), 37);
    EXPECT_EQ(dialog.EditCATQueryInterval->value(), 500);
    EXPECT_EQ(dialog.EditAddress->value(), 4);
    // Nothing stored: NONE, its model, no baud rate.
    dialog.LoadCatSettings();
    EXPECT_EQ(dialog.ListBoxManufacturer->currentItem()->text(), "NONE");
    EXPECT_EQ(dialog.ListBoxModelType->currentItem()->text(), "NONE");
    EXPECT_EQ(dialog.ListBoxBaudRate->count(), 0);
    EXPECT_EQ(dialog.LabelSelectedStation->text(), "Selected station: NONE NONE");
    // With no rate listed, the saved BaudRate is brCustom rather than empty.
    dialog.SaveCatSettings();
    EXPECT_EQ(Ini->ReadString(Cat, QStringLiteral("BaudRate"), {}), "brCustom");

    Ini->WriteString(Cat, QStringLiteral("Manufacturer"), QStringLiteral("ICOM"));
    Ini->WriteString(Cat, QStringLiteral("ModelType"), QStringLiteral("IC-7600"));
    Ini->WriteString(Cat, QStringLiteral("BaudRate"), QStringLiteral("4800"));
    Ini->WriteInteger(Cat, QStringLiteral("QueryInterval"), 1500);
    dialog.LoadCatSettings();
    // Loading ICOM refills the model list with that maker's 25 models and selects the stored
    // model, rate and interval.
    EXPECT_EQ(dialog.ListBoxModelType->count(), 25);
    EXPECT_EQ(dialog.ListBoxModelType->currentItem()->text(), "IC-7600");
    EXPECT_EQ(dialog.ListBoxBaudRate->currentItem()->text(), "4800");
    EXPECT_EQ(dialog.EditCATQueryInterval->value(), 1500);
    EXPECT_EQ(dialog.LabelSelectedStation->text(), "Selected station: ICOM IC-7600 @ 4800 bps");

    // A stored model the maker lacks: its first model, that model's default rate and interval.
    Ini->WriteString(Cat, QStringLiteral("Manufacturer"), QStringLiteral("KENWOOD"));
    Ini->WriteString(Cat, QStringLiteral("ModelType"), QStringLiteral("TS-9999"));
    Ini->WriteString(Cat, QStringLiteral("BaudRate"), QStringLiteral("1200"));
    // TS-9999 is not a KENWOOD model, so the first model, TS-590, is chosen with its own rate
    // 115200 and interval 300; the stored 1200 is not kept.
    dialog.LoadCatSettings();
    EXPECT_EQ(dialog.ListBoxModelType->currentItem()->text(), "TS-590");
    EXPECT_EQ(dialog.ListBoxBaudRate->currentItem()->text(), "115200");
    EXPECT_EQ(dialog.EditCATQueryInterval->value(), 300);

    // Clicking a maker fills its models and the first model's rates.
    QListWidgetItem *yaesu = dialog.ListBoxManufacturer->findItems("YAESU", Qt::MatchExactly).first();
    dialog.ListBoxManufacturer->setCurrentItem(yaesu);
    // The signal is emitted by hand after setCurrentItem, as a mouse click would do both. The
    // models then become YAESU's with FT-817 first, and three rates are listed with 4800 current.
    emit dialog.ListBoxManufacturer->itemClicked(yaesu);
    EXPECT_EQ(dialog.ListBoxModelType->currentItem()->text(), "FT-817");
    EXPECT_EQ(dialog.ListBoxBaudRate->count(), 3);
    EXPECT_EQ(dialog.ListBoxBaudRate->currentItem()->text(), "4800");
    dialog.SaveCatSettings();
    EXPECT_EQ(Ini->ReadString(Cat, QStringLiteral("Manufacturer"), {}), "YAESU");
    EXPECT_EQ(Ini->ReadString(Cat, QStringLiteral("ModelType"), {}), "FT-817");
    EXPECT_EQ(Ini->ReadString(Cat, QStringLiteral("BaudRate"), {}), "4800");
    // 500 replaces the 300 set for TS-590, so choosing a model also sets its query interval.
    EXPECT_EQ(Ini->ReadString(Cat, QStringLiteral("QueryInterval"), {}), "500");
}

TEST_F(PortSetupTest, ChangeRigConfirmedThenPortSetupCancelled)
{
    // ExecutePortSetup blocks in the port dialog's modal loop, so the test acts from a zero-delay
    // timer inside it. A second timer, queued before ChangeRig is clicked, runs inside the CAT
    // dialog's own loop, picks KENWOOD and presses OK.
    QTimer::singleShot(0, [] {
        auto *setup = qobject_cast<T_PortSetup *>(QApplication::activeModalWidget());
        ASSERT_NE(setup, nullptr);
        QTimer::singleShot(0, [] {
            auto *cat = qobject_cast<T_SettingsCAT *>(QApplication::activeModalWidget());
            ASSERT_NE(cat, nullptr);
            QListWidgetItem *kenwood = cat->ListBoxManufacturer->findItems("KENWOOD", Qt::MatchExactly).first();
            cat->ListBoxManufacturer->setCurrentItem(kenwood);
            emit cat->ListBoxManufacturer->itemClicked(kenwood);
            cat->OKButton->click();
        });
        setup->ChangeRig->click();
        // Back in the port dialog, the model label already shows TS-590, the CAT choice just made.
        EXPECT_EQ(setup->LabelModel->text(), "Model: TS-590");
        setup->CancelButton->click();
    });
    // Cancelling the port dialog gives Rejected and writes no port key, yet the CAT section holds
    // TS-590, so the CAT dialog's OK wrote it.
    EXPECT_EQ(ExecutePortSetup(*Ini), int(QDialog::Rejected));
    EXPECT_EQ(Ini->ReadString(Cat, QStringLiteral("ModelType"), {}), "TS-590");
    EXPECT_TRUE(Keys(Port).isEmpty());
}

// The model and baud lists and the label follow the current maker and model however they are
// moved; OK saves a maker only with one of its own models.
TEST_F(PortSetupTest, CatListsFollowTheKeys)
{
    // Every row starts from ICOM IC-706MkIIG; a member pointer picks the list that gets the key
    // press.
    Ini->WriteString(Cat, QStringLiteral("Manufacturer"), QStringLiteral("ICOM"));
    Ini->WriteString(Cat, QStringLiteral("ModelType"), QStringLiteral("IC-706MkIIG"));
    const struct {
        QListWidget *T_SettingsCAT::*List;
        Qt::Key Key;
        const char *Maker, *Model, *Baud, *Label;
    } rows[] = {
        {&T_SettingsCAT::ListBoxManufacturer, Qt::Key_Down, "YAESU", "FT-817", "4800",
         "Selected station: YAESU FT-817 @ 4800 bps"},
        {&T_SettingsCAT::ListBoxManufacturer, Qt::Key_End, "ROHDE&SCHWARZ", "EK-893", "9600",
         "Selected station: ROHDE&SCHWARZ EK-893 @ 9600 bps"},
        {&T_SettingsCAT::ListBoxModelType, Qt::Key_Down, "ICOM", "IC-735", "1200",
         "Selected station: ICOM IC-735 @ 1200 bps"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Label);
        T_SettingsCAT dialog;
        dialog.Ini = Ini.get();
        dialog.LoadCatSettings();
        dialog.show();
        // Down on the makers moves from ICOM to YAESU, End jumps to the last maker, ROHDE&SCHWARZ,
        // and Down on the models moves from IC-706MkIIG to IC-735.
        QListWidget *list = dialog.*row.List;
        list->setFocus();
        QTest::keyClick(list, row.Key);
        EXPECT_EQ(dialog.ListBoxModelType->currentItem()->text(), row.Model);
        EXPECT_EQ(dialog.ListBoxBaudRate->currentItem()->text(), row.Baud);
        EXPECT_EQ(dialog.LabelSelectedStation->text(), row.Label);
        // Saving into a separate empty file shows exactly what SaveCatSettings writes, free of the
        // starting keys held in Ini.
        QTemporaryDir dir;
        TIniFile saved(dir.filePath(QStringLiteral("saved.ini")));
        dialog.Ini = &saved;
        dialog.SaveCatSettings();
        EXPECT_EQ(saved.ReadString(Cat, QStringLiteral("Manufacturer"), {}), row.Maker);
        EXPECT_EQ(saved.ReadString(Cat, QStringLiteral("ModelType"), {}), row.Model);
    }
}

// A port the computer does not list is typed as a name or path; a click on a listed port
// fills the line, and typing a listed name chooses it.
TEST_F(PortSetupTest, APortCanBeTyped)
{
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0");
    // Each row gives the typing done in the name lines, the expected list indices (-1 when the
    // name is not listed) and the names that must be saved.
    const struct {
        const char *Name;
        std::function<void(T_PortSetup &)> Action;
        const char *ComPort, *CATPort;
        int ComIndex, CATIndex;
    } rows[] = {
        {"typed paths",
         [&](T_PortSetup &d) {
             QTest::keyClicks(d.CATPortName, byId);
             QTest::keyClicks(d.ComPortName, QStringLiteral("/dev/pts/7"));
         },
         "/dev/pts/7", "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0", -1, -1},
        {"typed listed names",
         [&](T_PortSetup &d) {
             QTest::keyClicks(d.CATPortName, QStringLiteral("ttyUSB0"));
             QTest::keyClicks(d.ComPortName, QStringLiteral("ttyS0"));
         },
         "ttyS0", "ttyUSB0", 0, 1},
        {"clicked after typing",
         [&](T_PortSetup &d) {
             QTest::keyClicks(d.CATPortName, byId);
             // Clicking the second CAT radio button, ttyUSB0, replaces the typed path; the COM
             // line was left untouched and is saved empty.
             d.CATPorts->findChildren<QRadioButton *>().at(1)->click();
         },
         "", "ttyUSB0", -1, 1},
    };
    // RigConnected and CW port kind 1 put both a CAT port and a COM port in use, so both names are
    // saved.
    Ini->WriteBool(Port, QStringLiteral("RigConnected"), true);
    Ini->WriteInteger(Port, QStringLiteral("CWPort"), 1);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        auto dialog = Dialog();
        dialog->show();
        row.Action(*dialog);
        EXPECT_EQ(dialog->ComPorts->ItemIndex(), row.ComIndex);
        EXPECT_EQ(dialog->CATPorts->ItemIndex(), row.CATIndex);
        ASSERT_TRUE(dialog->SavePortSetup());
        EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("CWComPort"), {}), row.ComPort);
        EXPECT_EQ(Ini->ReadString(Port, QStringLiteral("CATPort"), {}), row.CATPort);
        // The saved names are blanked so the next dialog opens without the previous row's ports.
        Ini->WriteString(Port, QStringLiteral("CWComPort"), QString());
        Ini->WriteString(Port, QStringLiteral("CATPort"), QString());
    }
    // A stored path is shown in the line when the dialog opens again.
    Ini->WriteString(Port, QStringLiteral("CATPort"), byId);
    EXPECT_EQ(Dialog()->CATPortName->text(), byId);
}
