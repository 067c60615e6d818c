/*
 * Provides two modal dialogs. T_PortSetup shows the CW keying port, the keyer type, the PTT delay,
 * the speaker tone and the CAT port. LoadPortSetup reads these from the [_PortSetup] section and
 * SavePortSetup writes them; accept runs the save, so invalid numbers keep the dialog open. Its
 * Change RIG button runs T_SettingsCAT on the same INI, where manufacturer, model and baud rate
 * are chosen from the rig tables and stored in [CAT]; DescribeCatSettings then rereads that
 * section into the summary labels. Ini must be set before the load, save and describe methods run;
 * ExecutePortSetup and ExecuteSettingsCAT set it and drive each dialog.
 */
#include "rig/port_setup_form.h"
#include "platform/com_port.h"
#include "platform/ini_file.h"
#include "rig/rig_models.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString PortSection = QStringLiteral("_PortSetup");
const QString CatSection = QStringLiteral("CAT");

bool IsInteger(const QString &Text, int &Value)
{
    bool ok = false;
    // The text is trimmed before parsing: " 200 " gives 200, while "", "2.5" or "200ms" fail and
    // leave Value at 0.
    Value = Text.trimmed().toInt(&ok);
    return ok;
}

void MarkLabel(QLabel *Label, bool Bad)
{
    QPalette palette = Label->palette();
    // Both branches set the colour, so a label marked red turns black again once its field is
    // valid.
    palette.setColor(QPalette::WindowText, Bad ? Qt::red : Qt::black);
    Label->setPalette(palette);
}

// Selects Name among the group's items; a name the computer lacks (an unplugged adapter, a
// by-id path) is added, so that OK keeps it.
void SelectPort(TRadioGroup *Group, const QString &Name)
{
    if (Name.isEmpty()) {
        // An empty name clears the choice rather than matching anything.
        Group->SetItemIndex(-1);
        return;
    }
    QStringList items = Group->Items();
    // For example, with items COM1 and COM3 and a saved name COM7, the items become COM1, COM3,
    // COM7 and index 2 is chosen.
    if (!items.contains(Name)) {
        items << Name;
        Group->SetItems(items);
    }
    Group->SetItemIndex(int(items.indexOf(Name)));
}

QString ChosenText(const TRadioGroup *Group)
{
    const int index = Group->ItemIndex();
    // value() returns an empty string for an index past the last item.
    return index >= 0 ? Group->Items().value(index) : QString();
}

// A line under the group's ports that takes any name or path; the group and the line follow
// each other.
QLineEdit *AddNameEdit(TRadioGroup *Group, const char *Name)
{
    auto *edit = new QLineEdit(Group);
    edit->setObjectName(QLatin1String(Name));
    edit->setPlaceholderText(QStringLiteral("Other port or path"));
    // Row 1000 puts the line below every row the ports use, and column span -1 stretches it to the
    // last column. The static_cast requires the group's layout to be a QGridLayout.
    static_cast<QGridLayout *>(Group->layout())->addWidget(edit, 1000, 0, 1, -1);
    QObject::connect(Group, &TRadioGroup::Clicked, edit,
                     [Group, edit](int Index) { edit->setText(Group->Items().value(Index)); });
    QObject::connect(edit, &QLineEdit::textEdited, Group, [Group](const QString &Text) {
        // A typed name that matches no item gives index -1, so the group shows no choice while the
        // line holds the name.
        Group->SetItemIndex(int(Group->Items().indexOf(Text.trimmed())));
    });
    return edit;
}

// The port named in the line, else the one chosen in the group.
QString PortName(const TRadioGroup *Group, const QLineEdit *Edit)
{
    const QString typed = Edit->text().trimmed();
    // A typed name wins over the group's choice, so a port missing from the list can still be
    // saved. A blank line falls back to the chosen item, or to an empty string when nothing is
    // chosen.
    return typed.isEmpty() ? ChosenText(Group) : typed;
}

void LoadPort(TRadioGroup *Group, QLineEdit *Edit, const QString &Name)
{
    SelectPort(Group, Name);
    // The group and the line both show the saved name; an empty name gives no choice and a blank
    // line.
    Edit->setText(Name);
}

}

// ---------------------------------------------------------------- T_PortSetup

T_PortSetup::T_PortSetup(const QStringList &Ports, QWidget *Parent) : QDialog(Parent), FPorts(Ports)
{
    setObjectName(QStringLiteral("_PortSetup"));
    setWindowTitle(QStringLiteral("Port setup"));
    auto *main = new QGridLayout(this);

    CWPortGroup = new TRadioGroup(QStringLiteral("CW on port:"),
                                  {QStringLiteral("None"), QStringLiteral("COM"), QStringLiteral("LPT")}, 1, this);
    CWPortGroup->setObjectName(QStringLiteral("CWPortGroup"));
    // Items None, COM and LPT are indexes 0, 1 and 2; LPT stays the default until LoadPortSetup
    // runs.
    CWPortGroup->SetItemIndex(2);
    CheckCWPaddleConnected = new QCheckBox(QStringLiteral("CW paddle connected"), this);
    CheckCWPaddleConnected->setObjectName(QStringLiteral("CheckCWPaddleConnected"));
    // The same port list feeds this COM group and the RIG group below, each with its own name
    // line.
    ComPorts = new TRadioGroup(QStringLiteral("COM port"), Ports, 2, this);
    ComPorts->setObjectName(QStringLiteral("ComPorts"));
    ComPortName = AddNameEdit(ComPorts, "ComPortName");
    LPTPorts = new TRadioGroup(QStringLiteral("LPT"),
                               {QStringLiteral("LPT1 ($378)"), QStringLiteral("LPT2 ($278)"), QStringLiteral("LPT3")}, 1,
                               this);
    LPTPorts->setObjectName(QStringLiteral("LPTPorts"));
    LPTPorts->SetItemIndex(0);
    EditPort = new QSpinBox(this);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    EditPort->setDisplayIntegerBase(16);
    EditPort->setPrefix(QStringLiteral("$"));
    EditPort->setRange(0, 0xFFFF);
    // 888 is shown in base 16 as $378, the address named in the LPT1 item.
    EditPort->setValue(888);
    RadioGroupKeyerType =
        new TRadioGroup(QStringLiteral("Keyer type"), {QStringLiteral("PC"), QStringLiteral("Winkeyer")}, 1, this);
    RadioGroupKeyerType->setObjectName(QStringLiteral("RadioGroupKeyerType"));
    RadioGroupKeyerType->SetItemIndex(0);
    LabelPTTDelay = new QLabel(QStringLiteral("PTT delay (ms)"), this);
    PTTDelay = new QLineEdit(QStringLiteral("200"), this);
    PTTDelay->setObjectName(QStringLiteral("PTTDelay"));
    LabelFrequency = new QLabel(QStringLiteral("Speaker freq (Hz):"), this);
    Frequency = new QLineEdit(QStringLiteral("800"), this);
    Frequency->setObjectName(QStringLiteral("Frequency"));
    CheckBoxCAT = new QCheckBox(QStringLiteral("CAT port"), this);
    CheckBoxCAT->setObjectName(QStringLiteral("CheckBoxCAT"));
    CATPorts = new TRadioGroup(QStringLiteral("RIG"), Ports, 2, this);
    CATPorts->setObjectName(QStringLiteral("CATPorts"));
    CATPortName = AddNameEdit(CATPorts, "CATPortName");
    ChangeRig = new QPushButton(QStringLiteral("Change RIG"), this);
    ChangeRig->setObjectName(QStringLiteral("ChangeRig"));
    RigSettings = new QGroupBox(QStringLiteral("RIG settings"), this);
    auto *rigLayout = new QVBoxLayout(RigSettings);
    // Each call adds an empty label inside the RIG settings box; DescribeCatSettings fills them
    // in.
    auto label = [&](const char *name) {
        auto *l = new QLabel(RigSettings);
        l->setObjectName(QLatin1String(name));
        rigLayout->addWidget(l);
        return l;
    };
    LabelManufacturer = label("LabelManufacturer");
    LabelModel = label("LabelModel");
    LabelBaudRate = label("LabelBaudRate");
    LabelQueryInterval = label("LabelQueryInterval");
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    main->addWidget(CWPortGroup, 0, 0);
    main->addWidget(CheckCWPaddleConnected, 1, 0);
    main->addWidget(ComPorts, 0, 1);
    main->addWidget(LPTPorts, 0, 2);
    main->addWidget(EditPort, 1, 2);
    main->addWidget(RadioGroupKeyerType, 1, 1);
    main->addWidget(LabelPTTDelay, 2, 0);
    main->addWidget(PTTDelay, 2, 1);
    main->addWidget(LabelFrequency, 3, 0);
    main->addWidget(Frequency, 3, 1);
    main->addWidget(CheckBoxCAT, 4, 0);
    main->addWidget(CATPorts, 5, 0, 1, 2);
    main->addWidget(ChangeRig, 4, 2);
    main->addWidget(RigSettings, 5, 2);
    main->addWidget(OKButton, 6, 1);
    main->addWidget(CancelButton, 6, 2);

    connect(CWPortGroup, &TRadioGroup::Clicked, this, &T_PortSetup::CWPortGroupClick);
    connect(CheckBoxCAT, &QCheckBox::clicked, this, &T_PortSetup::CheckBoxCATClick);
    connect(ChangeRig, &QPushButton::clicked, this, &T_PortSetup::ChangeRigClick);
    connect(OKButton, &QPushButton::clicked, this, &T_PortSetup::accept);
    connect(CancelButton, &QPushButton::clicked, this, &T_PortSetup::reject);
    // These run once here so that visibility and the CAT group's enabled state match the initial
    // choices; setChecked emits no clicked.
    CWPortGroupClick();
    CheckBoxCATClick();
}

void T_PortSetup::CWPortGroupClick()
{
    const int kind = CWPortGroup->ItemIndex();
    // COM (1) shows the keyer type and COM ports. LPT (2) shows the LPT ports and address, and
    // forces the keyer type to PC (0) while hiding it. None (0) hides all of these and the paddle
    // box too.
    RadioGroupKeyerType->setVisible(kind == 1);
    ComPorts->setVisible(kind == 1);
    LPTPorts->setVisible(kind == 2);
    if (kind == 2)
        RadioGroupKeyerType->SetItemIndex(0);
    CheckCWPaddleConnected->setVisible(kind == 1 || kind == 2);
    EditPort->setVisible(kind == 2);
}

void T_PortSetup::CheckBoxCATClick()
{
    // Disabling the group also disables its name line, which is a child widget.
    CATPorts->setEnabled(CheckBoxCAT->isChecked());
}

void T_PortSetup::ChangeRigClick()
{
    // Without an INI there is nothing to edit. The summary is reread whether the CAT dialog was
    // accepted or cancelled, because only an accepted one writes.
    if (!Ini)
        return;
    ExecuteSettingsCAT(*Ini, this);
    DescribeCatSettings();
}

void T_PortSetup::LoadPortSetup()
{
    // The default is the checkbox's current state, so a missing key leaves it as it is.
    CheckCWPaddleConnected->setChecked(
        Ini->ReadBool(PortSection, QStringLiteral("CWPaddleConnected"), CheckCWPaddleConnected->isChecked()));
    const int cwPort = Ini->ReadInteger(PortSection, QStringLiteral("CWPort"), 0);
    // Any stored value other than 1 or 2 falls back to None.
    CWPortGroup->SetItemIndex(cwPort == 1 || cwPort == 2 ? cwPort : 0);
    LoadPort(ComPorts, ComPortName, Ini->ReadString(PortSection, QStringLiteral("CWComPort"), QString()));
    LPTPorts->SetItemIndex(Ini->ReadInteger(PortSection, QStringLiteral("CWLPTPort"), 0));
    EditPort->setValue(Ini->ReadInteger(PortSection, QStringLiteral("PortAddress"), 888));
    // The CWPortGroupClick call below resets this to PC when the port is LPT.
    RadioGroupKeyerType->SetItemIndex(Ini->ReadInteger(PortSection, QStringLiteral("KeyerType"), 0));
    PTTDelay->setText(QString::number(Ini->ReadInteger(PortSection, QStringLiteral("PTTDelay"), 200)));
    Frequency->setText(QString::number(Ini->ReadInteger(PortSection, QStringLiteral("SpeakerFreq"), 800)));
    CheckBoxCAT->setChecked(Ini->ReadBool(PortSection, QStringLiteral("RigConnected"), false));
    LoadPort(CATPorts, CATPortName, Ini->ReadString(PortSection, QStringLiteral("CATPort"), QString()));
    // These calls apply the loaded choices to visibility and enabling, since the setChecked above
    // emits no clicked.
    CWPortGroupClick();
    CheckBoxCATClick();
}

bool T_PortSetup::SavePortSetup()
{
    // Both numbers are checked before anything is written: the section is never half written.
    int pttDelay = 0;
    int speakerFreq = 0;
    const bool pttOk = IsInteger(PTTDelay->text(), pttDelay);
    const bool freqOk = IsInteger(Frequency->text(), speakerFreq);
    MarkLabel(LabelPTTDelay, !pttOk);
    MarkLabel(LabelFrequency, !freqOk);
    if (!pttOk || !freqOk) {
        (pttOk ? Frequency : PTTDelay)->setFocus();
        return false;
    }
    const int kind = CWPortGroup->ItemIndex();
    const int lpt = LPTPorts->ItemIndex();
    Ini->WriteBool(PortSection, QStringLiteral("CWPaddleConnected"), CheckCWPaddleConnected->isChecked());
    Ini->WriteInteger(PortSection, QStringLiteral("CWPort"), kind == 1 || kind == 2 ? kind : 0);
    Ini->WriteString(PortSection, QStringLiteral("CWComPort"), PortName(ComPorts, ComPortName));
    Ini->WriteInteger(PortSection, QStringLiteral("CWLPTPort"), lpt);
    // LPT1 writes 888 ($378) and LPT2 writes 632 ($278), matching their captions; LPT3 or no
    // choice writes the address shown in EditPort.
    Ini->WriteInteger(PortSection, QStringLiteral("PortAddress"),
                      lpt == 0 ? 888 : lpt == 1 ? 632 : EditPort->value());
    Ini->WriteInteger(PortSection, QStringLiteral("KeyerType"), RadioGroupKeyerType->ItemIndex());
    // The parsed numbers are written, so " 200 " is saved as 200.
    Ini->WriteInteger(PortSection, QStringLiteral("PTTDelay"), pttDelay);
    Ini->WriteInteger(PortSection, QStringLiteral("SpeakerFreq"), speakerFreq);
    Ini->WriteBool(PortSection, QStringLiteral("RigConnected"), CheckBoxCAT->isChecked());
    Ini->WriteString(PortSection, QStringLiteral("CATPort"), PortName(CATPorts, CATPortName));
    return true;
}

void T_PortSetup::accept()
{
    // Without an INI the dialog closes and nothing is written; with one, a failed save keeps it
    // open.
    if (Ini && !SavePortSetup())
        return;
    QDialog::accept();
}

void T_PortSetup::DescribeCatSettings()
{
    const QString maker = Ini->ReadString(CatSection, QStringLiteral("Manufacturer"), QString());
    LabelManufacturer->setText(QStringLiteral("Manufacturer: ") + maker);
    LabelModel->setText(QStringLiteral("Model: "));
    LabelBaudRate->setText(QStringLiteral("BaudRate:"));
    // Model and baud rate are read only when a manufacturer is stored; otherwise those labels keep
    // just their captions.
    if (!maker.isEmpty()) {
        LabelModel->setText(QStringLiteral("Model: ") + Ini->ReadString(CatSection, QStringLiteral("ModelType"), QString()));
        LabelBaudRate->setText(QStringLiteral("BaudRate:") +
                               Ini->ReadString(CatSection, QStringLiteral("BaudRate"), QString()) +
                               QStringLiteral(" bps"));
    }
    // The label shows "500" when the key is missing.
    LabelQueryInterval->setText(QStringLiteral("Query interval: ") +
                                Ini->ReadString(CatSection, QStringLiteral("QueryInterval"), QStringLiteral("500")));
}

int ExecutePortSetup(TIniFile &Ini)
{
    // The dialog is loaded before exec and saves itself in accept, so the return value only tells
    // the caller whether OK closed it.
    T_PortSetup dialog(SerialPortNames());
    // Above the floating windows that stay on top (short statistics, QSO map).
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.Ini = &Ini;
    dialog.LoadPortSetup();
    dialog.DescribeCatSettings();
    return dialog.exec();
}

// ---------------------------------------------------------------- T_SettingsCAT

T_SettingsCAT::T_SettingsCAT(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_SettingsCAT"));
    setWindowTitle(QStringLiteral("Choose your CAT settings..."));
    auto *main = new QGridLayout(this);
    auto *station = new QGroupBox(QStringLiteral("Station information"), this);
    auto *stationLayout = new QGridLayout(station);
    auto list = [&](const char *name, const QString &heading, int column) {
        stationLayout->addWidget(new QLabel(heading, station), 0, column);
        auto *box = new QListWidget(station);
        box->setObjectName(QLatin1String(name));
        stationLayout->addWidget(box, 1, column);
        return box;
    };
    ListBoxManufacturer = list("ListBoxManufacturer", QStringLiteral("Manufacturer"), 0);
    ListBoxModelType = list("ListBoxModelType", QStringLiteral("Model"), 1);
    ListBoxBaudRate = list("ListBoxBaudRate", QStringLiteral("BaudRate"), 2);
    LabelSelectedStation = new QLabel(station);
    LabelSelectedStation->setObjectName(QStringLiteral("LabelSelectedStation"));
    stationLayout->addWidget(LabelSelectedStation, 2, 0, 1, 3);
    auto *cat = new QGroupBox(QStringLiteral("CAT settings"), this);
    auto *catLayout = new QGridLayout(cat);
    catLayout->addWidget(new QLabel(QStringLiteral("Query interval (ms)"), cat), 0, 0);
    EditCATQueryInterval = new QSpinBox(cat);
    EditCATQueryInterval->setObjectName(QStringLiteral("EditCATQueryInterval"));
    // FillBaudRates overwrites this value with the selected model's interval.
    EditCATQueryInterval->setRange(100, 10000);
    EditCATQueryInterval->setSingleStep(100);
    EditCATQueryInterval->setValue(500);
    catLayout->addWidget(EditCATQueryInterval, 0, 1);
    catLayout->addWidget(new QLabel(QStringLiteral("Address"), cat), 1, 0);
    EditAddress = new QSpinBox(cat);
    EditAddress->setObjectName(QStringLiteral("EditAddress"));
    // The address is shown and typed in base 16, from 0 to $FF.
    EditAddress->setDisplayIntegerBase(16);
    EditAddress->setRange(0, 255);
    EditAddress->setValue(4);
    catLayout->addWidget(EditAddress, 1, 1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    main->addWidget(station, 0, 0, 1, 2);
    main->addWidget(cat, 1, 0, 1, 2);
    main->addWidget(OKButton, 2, 0);
    main->addWidget(CancelButton, 2, 1);

    ListBoxManufacturer->addItems(GetRigMakers());
    // Until a manufacturer becomes current, the model list holds every model.
    ListBoxModelType->addItems(GetAllRigModels());
    // The lists follow the current item, however it moved (mouse, arrow keys, typing).
    connect(ListBoxManufacturer, &QListWidget::currentRowChanged, this, [this](int Row) {
        // Row -1 means the list has no current item; the other lists are then left alone.
        if (Row < 0)
            return;
        // FillModels clears and refills the model list, which moves that list's current row, so
        // the model handler below runs as well.
        FillModels();
        FillBaudRates();
        UpdateStationLabel();
    });
    connect(ListBoxModelType, &QListWidget::currentRowChanged, this, [this] {
        FillBaudRates();
        UpdateStationLabel();
    });
    connect(ListBoxBaudRate, &QListWidget::currentRowChanged, this, [this] { UpdateStationLabel(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void T_SettingsCAT::FillModels()
{
    // With no current manufacturer, the first one is chosen. This needs at least one manufacturer,
    // because the current item's text is read directly below.
    if (ListBoxManufacturer->currentRow() < 0 && ListBoxManufacturer->count() > 0)
        ListBoxManufacturer->setCurrentRow(0);
    ListBoxModelType->clear();
    ListBoxModelType->addItems(GetRigModels(ListBoxManufacturer->currentItem()->text()));
    ListBoxModelType->setCurrentRow(0);
}

void T_SettingsCAT::FillBaudRates()
{
    ListBoxBaudRate->clear();
    // An empty model list, or no current model, leaves the baud list empty.
    if (ListBoxModelType->count() == 0 || !ListBoxModelType->currentItem())
        return;
    const QString model = ListBoxModelType->currentItem()->text();
    ListBoxBaudRate->addItems(GetRigBaudRates(model));
    const QList<QListWidgetItem *> found =
        ListBoxBaudRate->findItems(GetRigDefaultBaudRate(model), Qt::MatchExactly);
    // The model's default rate is selected when the list holds it; otherwise no rate is selected.
    ListBoxBaudRate->setCurrentRow(found.isEmpty() ? -1 : ListBoxBaudRate->row(found.first()));
    // Every model change resets the query interval to that model's own value.
    EditCATQueryInterval->setValue(GetRigQueryInterval(model));
}

void T_SettingsCAT::UpdateStationLabel()
{
    // For example, maker "M", model "X" and rate "9600" give "Selected station: M X @ 9600 bps";
    // any part with no current item is left out.
    QString text = QStringLiteral("Selected station: ");
    if (QListWidgetItem *maker = ListBoxManufacturer->currentItem())
        text += maker->text();
    if (QListWidgetItem *model = ListBoxModelType->currentItem())
        text += QLatin1Char(' ') + model->text();
    if (QListWidgetItem *baud = ListBoxBaudRate->currentItem())
        text += QStringLiteral(" @ ") + baud->text() + QStringLiteral(" bps");
    LabelSelectedStation->setText(text);
}

void T_SettingsCAT::LoadCatSettings()
{
    auto select = [](QListWidget *Box, const QString &Text) {
        const QList<QListWidgetItem *> found = Box->findItems(Text, Qt::MatchExactly);
        // A text that is not found selects the first row, or none in an empty list. The result
        // tells whether the text was found.
        Box->setCurrentRow(found.isEmpty() ? (Box->count() > 0 ? 0 : -1) : Box->row(found.first()));
        return !found.isEmpty();
    };
    select(ListBoxManufacturer, Ini->ReadString(CatSection, QStringLiteral("Manufacturer"), QStringLiteral("NONE")));
    // This is also called directly because setCurrentRow emits no currentRowChanged when the row
    // stays the same, and the models must match the manufacturer either way.
    FillModels();
    const bool modelFound =
        select(ListBoxModelType, Ini->ReadString(CatSection, QStringLiteral("ModelType"), QStringLiteral("NONE")));
    FillBaudRates();
    // A saved rate that is in the model's list overrides the default FillBaudRates chose; an
    // absent one keeps that default.
    const QList<QListWidgetItem *> baud = ListBoxBaudRate->findItems(
        Ini->ReadString(CatSection, QStringLiteral("BaudRate"), QStringLiteral("1200")), Qt::MatchExactly);
    if (!baud.isEmpty())
        ListBoxBaudRate->setCurrentRow(ListBoxBaudRate->row(baud.first()));
    // The saved interval is applied only when the saved model was found, since FillBaudRates has
    // just set the model's own interval. The 2000 default applies only when the key is missing,
    // and the spin box clamps the value to 100..10000.
    if (modelFound)
        EditCATQueryInterval->setValue(Ini->ReadInteger(CatSection, QStringLiteral("QueryInterval"), 2000));
    UpdateStationLabel();
}

void T_SettingsCAT::SaveCatSettings()
{
    auto chosen = [](QListWidget *Box, const QString &None) {
        QListWidgetItem *item = Box->currentItem();
        // When there is no current item, the given placeholder is written: "NONE" for maker and
        // model, "brCustom" for the rate.
        return item && Box->currentRow() >= 0 ? item->text() : None;
    };
    Ini->WriteString(CatSection, QStringLiteral("Manufacturer"), chosen(ListBoxManufacturer, QStringLiteral("NONE")));
    Ini->WriteString(CatSection, QStringLiteral("ModelType"), chosen(ListBoxModelType, QStringLiteral("NONE")));
    Ini->WriteString(CatSection, QStringLiteral("BaudRate"), chosen(ListBoxBaudRate, QStringLiteral("brCustom")));
    Ini->WriteInteger(CatSection, QStringLiteral("QueryInterval"), EditCATQueryInterval->value());
}

int ExecuteSettingsCAT(TIniFile &Ini, QWidget *Parent)
{
    T_SettingsCAT dialog(Parent);
    dialog.Ini = &Ini;
    dialog.LoadCatSettings();
    const int result = dialog.exec();
    // Only OK writes [CAT]; the result is returned so the caller can tell which button closed the
    // dialog.
    if (result == QDialog::Accepted)
        dialog.SaveCatSettings();
    return result;
}
