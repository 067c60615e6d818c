/*
 * Builds and runs the "User information" dialog: five tabs covering contest details, the
 * responsible operator, bands with per-band equipment frames, operator rows and comments. The
 * widgets are read into a TContestData by Data() and written back by SetData(); every file load or
 * save goes Data() → contest_data routine → SetData(), so fields outside the loaded section keep
 * what the user typed. The comment memo edits one entry of CommentLists at a time, and FCommentTab
 * records which entry it holds. Closing runs CloseQuery's checks, then ApplyToLog, which updates
 * the entry window's band list and transverter offsets and writes the contest file.
 * ContestTypeChange switches the band layout between the KVP type (band 16 only) and the others
 * (bands 1 to 15).
 */
#include "entry/data_form.h"
#include "entry/small_dialogs.h"
#include "core/bands.h"
#include "core/contact_checks.h"
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "entry/log_form.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {

constexpr int LastBand = TContestHeader::LastBand;

// Sets the object name and returns the same widget, so creating and naming can be done in one
// expression.
template <class TEdit>
TEdit *Named(TEdit *Widget, const QString &Name)
{
    Widget->setObjectName(Name);
    return Widget;
}

// Adds a caption and an edit as one form row; the label is returned through Label only when the
// caller wants to turn it red later.
QLineEdit *AddEdit(QFormLayout *Layout, QWidget *Parent, const QString &Name, const QString &Caption,
                   QLabel **Label = nullptr)
{
    auto *edit = Named(new QLineEdit(Parent), Name);
    auto *label = new QLabel(Caption, Parent);
    Layout->addRow(label, edit);
    if (Label)
        *Label = label;
    return edit;
}

// The offset text as the entry window takes it: empty is 0.
bool ParseOffset(const QString &Text, qint64 &Hz)
{
    // Blank or whitespace-only text counts as an offset of 0 Hz, so an empty field never blocks
    // closing the dialog.
    if (Text.trimmed().isEmpty()) {
        Hz = 0;
        return true;
    }
    bool ok = false;
    // Surrounding spaces are allowed: " -1000 " gives -1000, while "12.5" or "1k" fail and leave
    // ok false.
    Hz = Text.trimmed().toLongLong(&ok);
    return ok;
}

}

// Red marks a label whose field blocks closing; black is set explicitly rather than by restoring
// the palette's default.
void SetLabelRed(QLabel *Label, bool Red)
{
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, Red ? QColor(Qt::red) : QColor(Qt::black));
    Label->setPalette(palette);
}

bool T_DataForm::IsRed(const QLabel *Label)
{
    // Only an exact red window-text color counts as red, the same color SetLabelRed sets.
    return Label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// ---------------------------------------------------------------- band frame and operator row

T_BandData::T_BandData(int Index, QWidget *Parent) : QWidget(Parent), BandIndex(Index)
{
    // The frame's object name carries its band number, for example "Band7".
    setObjectName(QStringLiteral("Band") + QString::number(Index));
    auto *layout = new QGridLayout(this);
    int row = 0;
    // Each call places a caption and an edit on the next grid row and advances the row counter
    // shared by the whole frame.
    auto add = [&](const QString &name, const QString &caption, QLabel **label) {
        auto *l = new QLabel(caption, this);
        auto *edit = Named(new QLineEdit(this), name);
        layout->addWidget(l, row, 0);
        layout->addWidget(edit, row, 1);
        ++row;
        if (label)
            *label = l;
        return edit;
    };
    Category = add(QStringLiteral("Category"), QStringLiteral("Category"), nullptr);
    TXPower = add(QStringLiteral("TXPower"), QStringLiteral("TX power (W)"), &LblTXPower);
    // A new frame starts with 1500 W in the power field and 0 Hz in the oscillator field.
    TXPower->setText(QStringLiteral("1500"));
    RX = add(QStringLiteral("RX"), QStringLiteral("RX"), &LblRX);
    TX = add(QStringLiteral("TX"), QStringLiteral("TX"), &LblTX);
    Antennas = add(QStringLiteral("Antennas"), QStringLiteral("Antenna(s)"), &LblAntennas);
    HeightAboveGround =
        add(QStringLiteral("HeightAboveGround"), QStringLiteral("Antenna height above ground level (m)"), &LblHABG);
    HeightAboveSea = add(QStringLiteral("HeightAboveSea"), QStringLiteral("Height above sea level (m)"), &LblHASL);
    OscilatorFrequency = add(QStringLiteral("OscilatorFrequency"), QStringLiteral("Transverter osc. freq. (Hz)"),
                             &LblTransverterOscFreq);
    OscilatorFrequency->setText(QStringLiteral("0"));
    KategorijaNovinci = Named(new QCheckBox(QStringLiteral("Prijava v kategorijo novinci"), this),
                              QStringLiteral("KategorijaNovinci"));
    // The beginners' box stays hidden until ContestTypeChange shows it on the band 16 frame for
    // KVP.
    KategorijaNovinci->hide();
    layout->addWidget(KategorijaNovinci, row++, 1);
    auto *buttons = new QHBoxLayout;
    LoadDefault = Named(new QPushButton(QStringLiteral("Load default"), this), QStringLiteral("LoadDefault"));
    StoreDefault = Named(new QPushButton(QStringLiteral("Set as default"), this), QStringLiteral("StoreDefault"));
    buttons->addStretch();
    buttons->addWidget(LoadDefault);
    buttons->addWidget(StoreDefault);
    layout->addLayout(buttons, row, 0, 1, 2);
}

TOperator::TOperator(int Row, QWidget *Parent) : QObject(Parent)
{
    // Rows are laid out three per line; for example, row 5 gives r = 1 and c = 1, putting its box
    // at (150, 37) and its edit at (210, 35).
    const int r = (Row - 1) / 3;
    const int c = (Row - 1) % 3;
    CheckBox = new QCheckBox(QStringLiteral("Op. ") + QString::number(Row), Parent);
    CheckBox->setObjectName(QStringLiteral("OpCheck") + QString::number(Row));
    CheckBox->setGeometry(140 * c + 10, 25 * r + 12, 55, 17);
    // Click-only focus keeps Tab moving between the name edits and skipping the check boxes.
    CheckBox->setFocusPolicy(Qt::ClickFocus);
    Edit = new TCaseEdit(Parent);
    Edit->setObjectName(QStringLiteral("Op") + QString::number(Row));
    Edit->SetUpperCase(true);
    Edit->setGeometry(140 * c + 70, 25 * r + 10, 75, 21);
    // Typing a name ticks the row and clearing it unticks it, so any programmatic SetText must set
    // the stored tick afterwards.
    connect(Edit, &QLineEdit::textChanged, this, [this](const QString &text) { CheckBox->setChecked(!text.isEmpty()); });
}

// ---------------------------------------------------------------- building

T_DataForm::T_DataForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_DataForm"));
    setWindowTitle(QStringLiteral("User information"));
    auto *layout = new QVBoxLayout(this);
    PageControl = Named(new QTabWidget(this), QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    // The pages are added in this order, so the contest page is index 0, which Refuse and
    // CloseQuery use directly.
    BuildContestPage();
    BuildResponsiblePage();
    BuildBandPage();
    BuildOperatorsPage();
    BuildCommentsPage();
    auto *bottom = new QHBoxLayout;
    CloseButton = Named(new QPushButton(QStringLiteral("Close"), this), QStringLiteral("CloseButton"));
    CloseButton->setDefault(false);
    CloseButton->setAutoDefault(false);
    bottom->addStretch();
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);
    // Close goes through accept(), and so through the overridden done(), which may refuse to
    // close.
    connect(CloseButton, &QPushButton::clicked, this, [this] { accept(); });

    PageControl->setCurrentIndex(0);
    // The initial band layout is the non-KVP one; showEvent corrects it for the selected type once
    // the dialog appears.
    for (int n = 1; n <= 15; ++n)
        Frequency[n]->setVisible(true);
    Frequency[16]->setVisible(false);
    UpdateBandTabs();
    // Builds the comment tabs and loads the memo from CommentLists before any data is set.
    RebuildCommentTabs();
    resize(640, 480);
    // Enter in a field must not press a button ("Load default" would overwrite the page).
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // The first field has the focus when the dialog first shows.
    ContestName->setFocus();
}

// DataForm is a global pointer to the dialog; it is cleared only when it points to this instance.
T_DataForm::~T_DataForm()
{
    if (DataForm == this)
        DataForm = nullptr;
}

void T_DataForm::BuildContestPage()
{
    FContestPage = new QWidget;
    FContestPage->setObjectName(QStringLiteral("TabContest"));
    PageControl->addTab(FContestPage, QStringLiteral("Contest information"));
    auto *form = new QFormLayout(FContestPage);
    ContestName = AddEdit(form, FContestPage, QStringLiteral("ContestName"), QStringLiteral("Contest name"), &LblContestName);
    auto addDate = [&](const QString &name, const QString &caption, QLabel **label) {
        auto *date = Named(new QDateEdit(FContestPage), name);
        // Dates are shown as day.month.year, for example 05.03.2024 for 5 March.
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
        *label = new QLabel(caption, FContestPage);
        form->addRow(*label, date);
        return date;
    };
    DateStart = addDate(QStringLiteral("DateStart"), QStringLiteral("Start date"), &LblDateStart);
    DateEnd = addDate(QStringLiteral("DateEnd"), QStringLiteral("End date"), &LblDateEnd);
    Call = Named(new TCaseEdit(FContestPage), QStringLiteral("Call"));
    Call->SetUpperCase(true);
    LblCall = new QLabel(QStringLiteral("Call sign used:"), FContestPage);
    form->addRow(LblCall, Call);
    WWL_sent = Named(new TLocatorEdit(FContestPage), QStringLiteral("WWL_sent"));
    WWL_sent->SetUpperCase(true);
    LblWWL = new QLabel(QStringLiteral("WWL used"), FContestPage);
    form->addRow(LblWWL, WWL_sent);
    Adress1 = AddEdit(form, FContestPage, QStringLiteral("Adress1"), QStringLiteral("Address"));
    Adress2 = AddEdit(form, FContestPage, QStringLiteral("Adress2"), QString());
    RadioClub = AddEdit(form, FContestPage, QStringLiteral("RadioClub"), QStringLiteral("Radio club"));
    ContestType = Named(new QComboBox(FContestPage), QStringLiteral("ContestType"));
    // The designed items; ContestTypeIndex maps "VHF-Region 1" (no type name) to Reg1Test.
    ContestType->addItems({QStringLiteral("VHF-Region 1"), QStringLiteral("ZRS Maraton"),
                           QStringLiteral("KVP-KV Prvenstvo"), QStringLiteral("Every day log")});
    ContestType->setCurrentIndex(0);
    // The event filter drops typed letters on this combo; see eventFilter.
    ContestType->installEventFilter(this);
    form->addRow(new QLabel(QStringLiteral("Contest type"), FContestPage), ContestType);
    Team = AddEdit(form, FContestPage, QStringLiteral("Team"), QStringLiteral("Team"), &LblTeam);
    LetnicaLicence = Named(new TNREdit(FContestPage), QStringLiteral("LetnicaLicence"));
    // Length and the maximum length both limit the field to two digits; on focus loss a single
    // digit gets a leading zero.
    LetnicaLicence->Length = 2;
    LetnicaLicence->setMaxLength(2);
    LetnicaLicence->installEventFilter(this);
    LblLetnicaLicence = new QLabel(QStringLiteral("Letnica prve licence:"), FContestPage);
    form->addRow(LblLetnicaLicence, LetnicaLicence);
    auto *buttons = new QHBoxLayout;
    auto *load = Named(new QPushButton(QStringLiteral("Load default"), FContestPage), QStringLiteral("GeneralLoadDefault"));
    auto *store = Named(new QPushButton(QStringLiteral("Set as default"), FContestPage), QStringLiteral("GeneralSetDefault"));
    buttons->addStretch();
    buttons->addWidget(load);
    buttons->addWidget(store);
    form->addRow(buttons);

    connect(Call, &QLineEdit::textChanged, this, [this](const QString &t) { SetLabelRed(LblCall, t.isEmpty()); });
    connect(ContestName, &QLineEdit::textChanged, this,
            [this](const QString &t) { SetLabelRed(LblContestName, t.isEmpty()); });
    // The label stays red until the locator has at least 6 characters, the same limit CloseQuery
    // enforces.
    connect(WWL_sent, &QLineEdit::textChanged, this, [this](const QString &t) { SetLabelRed(LblWWL, t.size() < 6); });
    // Any date change clears the red set by Refuse, since a date is always present.
    connect(DateStart, &QDateEdit::dateChanged, this, [this] { SetLabelRed(LblDateStart, false); });
    connect(DateEnd, &QDateEdit::dateChanged, this, [this] { SetLabelRed(LblDateEnd, false); });
    connect(ContestType, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ContestTypeChange(); }); });
    connect(load, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (TIniFile *ini = UserInfo()) {
                // The defaults file does not give the contest name or dates: after loading, the
                // name is cleared and both dates are set to today's UTC date.
                LoadContestGeneral(*ini);
                ContestName->clear();
                DateStart->setDate(Clock::UtcNow().date());
                DateEnd->setDate(Clock::UtcNow().date());
            }
        });
    });
    connect(store, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (TIniFile *ini = UserInfo())
                SaveContestGeneral(*ini);
        });
    });
}

void T_DataForm::BuildResponsiblePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabResponsible"));
    PageControl->addTab(page, QStringLiteral("Responsible operator"));
    auto *form = new QFormLayout(page);
    RName = AddEdit(form, page, QStringLiteral("RName"), QStringLiteral("Name"));
    RCallSign = AddEdit(form, page, QStringLiteral("RCallSign"), QStringLiteral("Call sign"));
    RAdress1 = AddEdit(form, page, QStringLiteral("RAdress1"), QStringLiteral("Address"));
    RAdress2 = AddEdit(form, page, QStringLiteral("RAdress2"), QString());
    RPostalCode = AddEdit(form, page, QStringLiteral("RPostalCode"), QStringLiteral("Postal code"));
    RCity = AddEdit(form, page, QStringLiteral("RCity"), QStringLiteral("City"));
    RCountry = AddEdit(form, page, QStringLiteral("RCountry"), QStringLiteral("Country"));
    RPhone = AddEdit(form, page, QStringLiteral("RPhone"), QStringLiteral("Phone"));
    RHBBS = AddEdit(form, page, QStringLiteral("RHBBS"), QStringLiteral("E-mail"));
    auto *buttons = new QHBoxLayout;
    auto *load = Named(new QPushButton(QStringLiteral("Load default"), page), QStringLiteral("ResponsibleLoadDefault"));
    auto *store = Named(new QPushButton(QStringLiteral("Set as default"), page), QStringLiteral("ResponsibleSetDefault"));
    buttons->addStretch();
    buttons->addWidget(load);
    buttons->addWidget(store);
    form->addRow(buttons);
    connect(load, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (TIniFile *ini = UserInfo())
                LoadResponsibleOperator(*ini);
        });
    });
    connect(store, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (TIniFile *ini = UserInfo())
                SaveResponsibleOperator(*ini);
        });
    });
}

void T_DataForm::BuildBandPage()
{
    FBandPage = new QWidget;
    FBandPage->setObjectName(QStringLiteral("TabBandInfo"));
    PageControl->addTab(FBandPage, QStringLiteral("Band info"));
    auto *layout = new QHBoxLayout(FBandPage);
    GroupBands = Named(new QGroupBox(QStringLiteral("Bands"), FBandPage), QStringLiteral("GroupBands"));
    auto *bands = new QVBoxLayout(GroupBands);
    auto *equipment = new QGroupBox(QStringLiteral("Equipment"), FBandPage);
    auto *equipmentLayout = new QVBoxLayout(equipment);
    EquipmentPages = Named(new QTabWidget(equipment), QStringLiteral("EquipmentPages"));
    equipmentLayout->addWidget(EquipmentPages);
    for (int n = 1; n <= LastBand; ++n) {
        // Frequency and BandFrames are indexed by band number from 1, while the equipment tab for
        // band n sits at index n - 1.
        Frequency[n] = Named(new QCheckBox(BandName(n), GroupBands), QStringLiteral("Frequency") + QString::number(n));
        bands->addWidget(Frequency[n]);
        // clicked covers the user, and toggled also covers SetData's setChecked, so the band tabs
        // follow every change of the box.
        connect(Frequency[n], &QCheckBox::clicked, this, [this] { Guarded([this] { UpdateBandTabs(); }); });
        connect(Frequency[n], &QCheckBox::toggled, this, [this] { UpdateBandTabs(); });
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("TabBand") + QString::number(n));
        auto *tabLayout = new QVBoxLayout(tab);
        BandFrames[n] = new T_BandData(n, tab);
        tabLayout->addWidget(BandFrames[n]);
        tabLayout->addStretch();
        EquipmentPages->addTab(tab, BandName(n));
        T_BandData *frame = BandFrames[n];
        // n is captured by value, so each frame's buttons act on their own band.
        connect(frame->LoadDefault, &QPushButton::clicked, this, [this, n] {
            Guarded([this, n] {
                if (TIniFile *ini = UserInfo())
                    LoadEquipmentBand(*ini, n);
            });
        });
        connect(frame->StoreDefault, &QPushButton::clicked, this, [this, n] {
            Guarded([this, n] {
                if (TIniFile *ini = UserInfo())
                    SaveEquipmentBand(*ini, n);
            });
        });
    }
    bands->addStretch();
    // The band boxes follow one another in the tab order (and for the arrow keys); each band's
    // equipment comes after them.
    for (int n = 2; n <= LastBand; ++n)
        setTabOrder(Frequency[n - 1], Frequency[n]);
    layout->addWidget(GroupBands);
    layout->addWidget(equipment, 1);
}

void T_DataForm::BuildOperatorsPage()
{
    auto *page = new QWidget;
    FOperatorsPage = page;
    page->setObjectName(QStringLiteral("TabOperators"));
    PageControl->addTab(page, QStringLiteral("Operators"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Operators"), page);
    group->setObjectName(QStringLiteral("GroupOperators"));
    group->setMinimumSize(430, 215);
    layout->addWidget(group);
    for (int n = 1; n <= TContestHeader::OperatorRowCount; ++n)
        OperatorRows << new TOperator(n, group);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &caption, const QString &name, std::function<void()> action) {
        auto *b = Named(new QPushButton(caption, page), name);
        buttons->addWidget(b);
        // Each action is copied into the connection and run through Guarded when the button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [action] { Guarded(action); });
    };
    button(QStringLiteral("All"), QStringLiteral("OperatorsAll"), [this] { AllOperators(); });
    button(QStringLiteral("None"), QStringLiteral("OperatorsNone"), [this] { NoneOperators(); });
    button(QStringLiteral("Sort"), QStringLiteral("OperatorsSort"), [this] { SortOperators(); });
    button(QStringLiteral("Empty"), QStringLiteral("OperatorsEmpty"), [this] { EmptyOperators(); });
    button(QStringLiteral("Load default"), QStringLiteral("OperatorsLoadDefault"), [this] {
        // The All and None buttons act on the widgets directly; Load default and Set as default go
        // through the defaults file like the other pages.
        if (TIniFile *ini = UserInfo())
            LoadOperators(*ini);
    });
    button(QStringLiteral("Set as default"), QStringLiteral("OperatorsSetDefault"), [this] {
        if (TIniFile *ini = UserInfo())
            SaveOperators(*ini);
    });
    layout->addLayout(buttons);
    LblOperatorRefused = Named(new QLabel(page), QStringLiteral("LblOperatorRefused"));
    LblOperatorRefused->setWordWrap(true);
    // The refusal label is red from the start and shown only when CloseQuery finds a bad operator.
    SetLabelRed(LblOperatorRefused, true);
    LblOperatorRefused->hide();
    layout->addWidget(LblOperatorRefused);
    layout->addStretch();
}

void T_DataForm::BuildCommentsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabComments"));
    PageControl->addTab(page, QStringLiteral("Comments"));
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    CheckSameCommentForAllBands = Named(new QCheckBox(QStringLiteral("Same coment for all bands"), page),
                                        QStringLiteral("CheckSameCommentForAllBands"));
    // Checked by default, which matches LoadComments' default when SingleComment is missing.
    CheckSameCommentForAllBands->setChecked(true);
    top->addWidget(CheckSameCommentForAllBands);
    top->addStretch();
    auto *clear = Named(new QPushButton(QStringLiteral("Clear comment"), page), QStringLiteral("ClearComment"));
    auto *load = Named(new QPushButton(QStringLiteral("Load from txt file"), page), QStringLiteral("LoadComment"));
    auto *save = Named(new QPushButton(QStringLiteral("Save to txt file"), page), QStringLiteral("SaveComment"));
    top->addWidget(clear);
    top->addWidget(load);
    top->addWidget(save);
    layout->addLayout(top);
    TabControlComments = Named(new QTabBar(page), QStringLiteral("TabControlComments"));
    layout->addWidget(TabControlComments);
    MemoComments = Named(new QPlainTextEdit(page), QStringLiteral("MemoComments"));
    MemoComments->setFont(QFont(QStringLiteral("Courier New")));
    MemoComments->installEventFilter(this);
    layout->addWidget(MemoComments, 1);

    connect(CheckSameCommentForAllBands, &QCheckBox::clicked, this, [this] { Guarded([this] { RebuildCommentTabs(); }); });
    connect(TabControlComments, &QTabBar::currentChanged, this, [this](int) {
        // Set while RebuildCommentTabs removes and adds tabs; without this check, each
        // intermediate tab change would store the memo into the wrong list.
        if (FRebuildingTabs)
            return;
        Guarded([this] {
            // Stores the memo under the tab it was showing (FCommentTab) before switching it to
            // the new tab's list.
            StoreBandComment();
            ShowBandComment();
        });
    });
    connect(clear, &QPushButton::clicked, this, [this] { Guarded([this] { ClearComment(); }); });
    connect(load, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load comment from text file"),
                                                              QString(), QStringLiteral("Text file (*.txt)"));
            // A cancelled file dialog gives an empty name, which LoadCommentFromFile ignores.
            LoadCommentFromFile(name);
        });
    });
    connect(save, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            QFileDialog dialog(this, QStringLiteral("Save comment to text file"), QString(),
                               QStringLiteral("Text file (*.txt)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A name typed without an extension gets ".txt" appended.
            dialog.setDefaultSuffix(QStringLiteral("txt"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                SaveCommentToFile(dialog.selectedFiles().first());
        });
    });
}

// ---------------------------------------------------------------- data

TContestData T_DataForm::Data() const
{
    // The memo may hold edits not stored yet.
    const_cast<T_DataForm *>(this)->StoreBandComment();
    // Built fresh from the widgets, so fields the dialog does not show stay as TContestData
    // defaults.
    TContestData d;
    TContestHeader &h = d.Header;
    h.ContestName = ContestName->text();
    h.DateStart = DateStart->date();
    h.DateEnd = DateEnd->date();
    h.Call = Call->text();
    h.WWL_sent = WWL_sent->text();
    h.Adress1 = Adress1->text();
    h.Adress2 = Adress2->text();
    h.RadioClub = RadioClub->text();
    // With no item selected the type is empty text, which saves as an empty ContestType.
    d.ContestType = ContestType->currentIndex() >= 0 ? ContestType->currentText() : QString();
    d.Team = Team->text();
    d.LetnicaLicence = LetnicaLicence->text();
    h.RName = RName->text();
    h.RCallSign = RCallSign->text();
    h.RAdress1 = RAdress1->text();
    h.RAdress2 = RAdress2->text();
    h.RPostalCode = RPostalCode->text();
    h.RCity = RCity->text();
    h.RCountry = RCountry->text();
    h.RPhone = RPhone->text();
    h.RHBBS = RHBBS->text();
    for (int n = 1; n <= LastBand; ++n) {
        const T_BandData *f = BandFrames[n];
        TBandEquipment &e = h.Bands[n];
        e.Active = Frequency[n]->isChecked();
        e.Category = f->Category->text();
        e.TXPower = f->TXPower->text();
        e.RX = f->RX->text();
        e.TX = f->TX->text();
        e.Antennas = f->Antennas->text();
        e.HeightAboveGround = f->HeightAboveGround->text();
        e.HeightAboveSea = f->HeightAboveSea->text();
        d.OscilatorFrequency[n] = f->OscilatorFrequency->text();
        d.KategorijaNovinci[n] = f->KategorijaNovinci->isChecked();
    }
    for (int i = 0; i < OperatorRows.size(); ++i)
        h.Operators[i] = {OperatorRows[i]->Edit->text(), OperatorRows[i]->CheckBox->isChecked()};
    h.SameCommentForAllBands = CheckSameCommentForAllBands->isChecked();
    // CommentLists is current here because StoreBandComment ran at the top.
    h.Comments = CommentLists;
    return d;
}

void T_DataForm::SetData(const TContestData &d)
{
    const TContestHeader &h = d.Header;
    ContestName->setText(h.ContestName);
    DateStart->setDate(h.DateStart);
    DateEnd->setDate(h.DateEnd);
    Call->SetText(h.Call);
    WWL_sent->SetText(h.WWL_sent);
    Adress1->setText(h.Adress1);
    Adress2->setText(h.Adress2);
    RadioClub->setText(h.RadioClub);
    // The last item matching case-insensitively wins; with no match, the index stays -1 and the
    // combo shows no selection.
    int type = -1;
    for (int i = 0; i < ContestType->count(); ++i)
        if (ContestType->itemText(i).compare(d.ContestType, Qt::CaseInsensitive) == 0)
            type = i;
    ContestType->setCurrentIndex(type);
    Team->setText(d.Team);
    LetnicaLicence->setText(d.LetnicaLicence);
    RName->setText(h.RName);
    RCallSign->setText(h.RCallSign);
    RAdress1->setText(h.RAdress1);
    RAdress2->setText(h.RAdress2);
    RPostalCode->setText(h.RPostalCode);
    RCity->setText(h.RCity);
    RCountry->setText(h.RCountry);
    RPhone->setText(h.RPhone);
    RHBBS->setText(h.RHBBS);
    for (int n = 1; n <= LastBand; ++n) {
        T_BandData *f = BandFrames[n];
        const TBandEquipment &e = h.Bands[n];
        // setChecked emits toggled, which calls UpdateBandTabs, so the band tabs follow each band
        // as it is set.
        Frequency[n]->setChecked(e.Active);
        f->Category->setText(e.Category);
        f->TXPower->setText(e.TXPower);
        f->RX->setText(e.RX);
        f->TX->setText(e.TX);
        f->Antennas->setText(e.Antennas);
        f->HeightAboveGround->setText(e.HeightAboveGround);
        f->HeightAboveSea->setText(e.HeightAboveSea);
        f->OscilatorFrequency->setText(d.OscilatorFrequency[n]);
        f->KategorijaNovinci->setChecked(d.KategorijaNovinci[n]);
    }
    // The name first (which sets the box), then the stored tick.
    for (int i = 0; i < OperatorRows.size() && i < h.Operators.size(); ++i) {
        OperatorRows[i]->Edit->SetText(h.Operators[i].Name);
        OperatorRows[i]->CheckBox->setChecked(h.Operators[i].Checked);
    }
    CheckSameCommentForAllBands->setChecked(h.SameCommentForAllBands);
    // The comment lists are replaced wholesale, including the shared list at index 0.
    CommentLists = h.Comments;
    UpdateBandTabs();
    // The memo must not be stored over the lists just loaded.
    FCommentTab = -2;
    RebuildCommentTabs();
}

bool T_DataForm::SaveContestData(TIniFile &Ini)
{
    // Data() stores the memo first, so text typed but not yet stored is saved too.
    return ::SaveContestData(Ini, Data());
}

void T_DataForm::LoadContestData(const TIniFile &Ini)
{
    // Starting from the current widget values means keys missing from the file keep what the
    // dialog shows, except where the loader sets a default.
    TContestData d = Data();
    ::LoadContestData(Ini, d, [this](QStringList &Lines) {
        // The editor is a modal dialog on this window; the lines are replaced only when it is
        // accepted.
        T_EditComments editor(Lines, this);
        if (editor.exec() != QDialog::Accepted)
            return false;
        Lines = editor.Lines();
        return true;
    });
    SetData(d);
}

bool T_DataForm::SaveContestGeneral(TIniFile &Ini)
{
    return ::SaveContestGeneral(Ini, Data());
}

void T_DataForm::LoadContestGeneral(const TIniFile &Ini)
{
    // The same read–modify–write pattern as LoadContestData, limited to the [General] keys.
    TContestData d = Data();
    ::LoadContestGeneral(Ini, d);
    SetData(d);
}

bool T_DataForm::SaveResponsibleOperator(TIniFile &Ini)
{
    return ::SaveResponsibleOperator(Ini, Data());
}

void T_DataForm::LoadResponsibleOperator(const TIniFile &Ini)
{
    // Changes only the responsible operator fields, then writes every field back through SetData.
    TContestData d = Data();
    ::LoadResponsibleOperator(Ini, d);
    SetData(d);
}

bool T_DataForm::SaveEquipmentBand(TIniFile &Ini, int Band)
{
    return ::SaveEquipmentBand(Ini, Data(), Band);
}

void T_DataForm::LoadEquipmentBand(const TIniFile &Ini, int Band)
{
    // Band is passed through unchecked, and only that band's frame keys change.
    TContestData d = Data();
    ::LoadEquipmentBand(Ini, d, Band);
    SetData(d);
}

bool T_DataForm::SaveOperators(TIniFile &Ini)
{
    return ::SaveOperators(Ini, Data());
}

void T_DataForm::LoadOperators(const TIniFile &Ini)
{
    // Replaces every operator row, with names missing from the file becoming empty and unticked.
    TContestData d = Data();
    ::LoadOperators(Ini, d);
    SetData(d);
}

// ---------------------------------------------------------------- events

bool T_DataForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ContestType && Event->type() == QEvent::KeyPress) {
        // The list is chosen with the mouse or the arrow keys; typed letters are dropped.
        const int key = static_cast<QKeyEvent *>(Event)->key();
        // Up and Down change the selection; Tab, Backtab, Escape and F4 keep their navigation and
        // popup roles; every other key is consumed.
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Tab && key != Qt::Key_Backtab &&
            key != Qt::Key_Escape && key != Qt::Key_F4)
            return true;
    }
    // Pads a single digit on focus loss, for example "7" becomes "07", so the two-character check
    // in CloseQuery passes.
    if (Watched == LetnicaLicence && Event->type() == QEvent::FocusOut && LetnicaLicence->text().size() == 1)
        LetnicaLicence->setText(QStringLiteral("0") + LetnicaLicence->text());
    // Leaving the memo stores its text at once, so a later read of CommentLists sees it.
    if (Watched == MemoComments && Event->type() == QEvent::FocusOut)
        Guarded([this] { StoreBandComment(); });
    // Focus events are not consumed; they reach the base filter after the handling above.
    return QDialog::eventFilter(Watched, Event);
}

void T_DataForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Applies the layout of the selected contest type each time the dialog is shown, after SetData
    // may have changed the selection.
    Guarded([this] { ContestTypeChange(); });
}

void T_DataForm::UpdateBandTabs()
{
    bool any = false;
    for (int n = 1; n <= LastBand; ++n) {
        // Band n's equipment tab is at index n - 1 because the tabs were added in band order.
        EquipmentPages->setTabVisible(n - 1, Frequency[n]->isChecked());
        any = any || Frequency[n]->isChecked();
    }
    QPalette palette = GroupBands->palette();
    // The Bands group title turns red while no band is checked, the same condition that blocks
    // closing.
    palette.setColor(QPalette::WindowText, any ? QColor(Qt::black) : QColor(Qt::red));
    GroupBands->setPalette(palette);
}

void T_DataForm::ContestTypeChange()
{
    // With no selection, kvp is false, so the non-KVP layout applies.
    const bool kvp = ContestType->currentIndex() >= 0 && ContestTypeIndex(ContestType->currentText()) == ckKVP;
    for (QWidget *w : std::initializer_list<QWidget *>{LblTeam, Team, LblLetnicaLicence, LetnicaLicence})
        w->setVisible(kvp);
    if (!kvp) {
        Frequency[16]->setVisible(false);
        for (int n = 1; n <= 15; ++n)
            Frequency[n]->setVisible(true);
        return;
    }
    T_BandData *f = BandFrames[16];
    // For KVP, band 16's frame keeps only category and oscillator frequency, plus the beginners'
    // box shown below.
    for (QWidget *w : std::initializer_list<QWidget *>{f->LblTXPower, f->TXPower, f->LblRX, f->RX, f->LblTX, f->TX,
                                                       f->LblAntennas, f->Antennas, f->LblHABG, f->HeightAboveGround,
                                                       f->LblHASL, f->HeightAboveSea})
        w->setVisible(false);
    f->KategorijaNovinci->setVisible(true);
    // KVP offers band 16 alone; the other types offer bands 1 to 15. Checked boxes stay checked
    // even while hidden.
    Frequency[16]->setVisible(true);
    for (int n = 1; n <= 15; ++n)
        Frequency[n]->setVisible(false);
}

void T_DataForm::Refuse(int Page, QLabel *Label, QWidget *Focus)
{
    // Page is a PageControl index: 0 is the contest page, and the others are looked up with
    // indexOf.
    PageControl->setCurrentIndex(Page);
    if (Label)
        SetLabelRed(Label, true);
    Focus->setFocus();
}

bool T_DataForm::CloseQuery()
{
    // The checks run in a fixed order and only the first failure is shown: call, contest name,
    // locator, licence year, bands, operators, then offsets.
    if (Call->text().isEmpty()) {
        Refuse(0, LblCall, Call);
        return false;
    }
    if (ContestName->text().isEmpty()) {
        Refuse(0, LblContestName, ContestName);
        return false;
    }
    if (WWL_sent->text().size() < 6) {
        Refuse(0, LblWWL, WWL_sent);
        return false;
    }
    // The licence year is required only while its field is shown, which happens for the KVP type.
    if (!LetnicaLicence->isHidden() && LetnicaLicence->text().size() < 2) {
        Refuse(0, LblLetnicaLicence, LetnicaLicence);
        return false;
    }
    bool any = false;
    for (int n = 1; n <= LastBand; ++n)
        any = any || Frequency[n]->isChecked();
    if (!any) {
        // Refreshes the red title of the Bands group before switching to that page.
        UpdateBandTabs();
        // Frequency1 is hidden in KVP: the first band box shown takes the focus.
        QCheckBox *first = Frequency[1];
        // The loop looks for a visible band box, skipping the band boxes the current contest type
        // hides.
        for (int n = 1; n <= LastBand && first->isHidden(); ++n)
            first = Frequency[n];
        Refuse(PageControl->indexOf(FBandPage), nullptr, first);
        return false;
    }
    // Every operator keeps the operator rule of the contest table.
    LblOperatorRefused->hide();
    for (qsizetype i = 0; i < OperatorRows.size(); ++i) {
        // OperatorFault returns empty text for an acceptable name; the first row with a fault
        // stops the check and its fault text is shown.
        const QString fault = OperatorFault(OperatorRows[i]->Edit->text());
        if (!fault.isEmpty()) {
            LblOperatorRefused->setText(QStringLiteral("Op. %1: %2.").arg(i + 1).arg(fault));
            LblOperatorRefused->show();
            Refuse(PageControl->indexOf(FOperatorsPage), LblOperatorRefused, OperatorRows[i]->Edit);
            return false;
        }
    }
    // A transverter offset must be a whole number before anything is applied.
    for (int n = 1; n <= LastBand; ++n) {
        qint64 hz = 0;
        T_BandData *f = BandFrames[n];
        // Each pass starts with every offset label black, so only the failing band is marked.
        SetLabelRed(f->LblTransverterOscFreq, false);
        // Only checked bands are checked; an unchecked band may hold any text, and
        // ApplyToEntryWindow skips it if it does not parse.
        if (Frequency[n]->isChecked() && !ParseOffset(f->OscilatorFrequency->text(), hz)) {
            // Shows the failing band's equipment tab before moving focus to its field.
            EquipmentPages->setCurrentIndex(n - 1);
            Refuse(PageControl->indexOf(FBandPage), f->LblTransverterOscFreq, f->OscilatorFrequency);
            return false;
        }
    }
    return true;
}

void T_DataForm::done(int Result)
{
    bool close = false;
    // The dialog closes only if the checks pass and ApplyToLog runs to the end; otherwise close
    // stays false and the dialog remains open.
    Guarded([&] {
        if (!CloseQuery())
            return;
        ApplyToLog();
        close = true;
    });
    if (close)
        QDialog::done(Result);
}

int T_DataForm::ShowModal()
{
    return exec();
}

void T_DataForm::ApplyToEntryWindow()
{
    // Without the entry window there is nothing to update; the contest file is still written by
    // ApplyToLog.
    if (!LogForm)
        return;
    QComboBox *band = LogForm->Band;
    const int index = band->currentIndex();
    // The band text is captured before the list is rebuilt, so the same band can be selected again
    // afterwards.
    const QString previous = band->currentText();
    QStringList bands;
    TCustomLog *log = LogForm->Log.get();
    // Every band's offset is applied, checked or not, as long as its text parses.
    for (int n = 1; n <= LastBand; ++n) {
        if (Frequency[n]->isChecked())
            bands << Frequency[n]->text();
        qint64 hz = 0;
        if (log && ParseOffset(BandFrames[n]->OscilatorFrequency->text(), hz))
            log->BandData(n)->TransverterOffset = hz;
    }
    {
        const QSignalBlocker blocker(band);
        band->clear();
        band->addItems(bands);
        // The same band again, not the same position: a band checked or unchecked before it
        // would otherwise move the entry line to another band without a word. A band that is
        // gone falls back to the old position, then to the first band.
        band->setCurrentIndex(-1);
    }
    // For example, if the list was A, B with B selected and a band checked before them makes it C,
    // A, B, then indexOf finds B at 2 and the selection follows it.
    int target = bands.indexOf(previous);
    if (target < 0)
        target = index >= 0 && index < band->count() ? index : 0;
    // Unblocked, from no selection: the entry window's band change always runs.
    band->setCurrentIndex(target);
    if (log) {
        // The received exchange length is set only for these two types and left as it was for the
        // others.
        if (log->ContestKind == ckZRSMaraton)
            LogForm->Received_Exchange->Length = 3;
        else if (log->ContestKind == ckKVP)
            LogForm->Received_Exchange->Length = 2;
        // An empty mode list leaves the entry window's modes unchanged.
        if (!log->ModeList.isEmpty())
            LogForm->SetModeList(log->ModeList);
    }
}

void T_DataForm::ApplyToLog()
{
    ApplyToEntryWindow();
    // ContestIni may be empty or may return no file; in both cases nothing is written, and the
    // entry window has still been updated.
    if (TIniFile *contest = ContestIni ? ContestIni() : nullptr) {
        TIniFile &ini = *contest;
        // A failed write is reported, but done() still closes the dialog, because ApplyToLog
        // completes.
        if (!SaveContestData(ini))
            MessageDlg(QStringLiteral("The contest data could not be written to %1. Make sure the file and its "
                                      "folder can be written to and the disk is not full, then press OK again.")
                           .arg(QDir::toNativeSeparators(ini.FileName())),
                       mtError, mbOK);
    }
    // Stores the memo, then rebuilds the comment tabs so they match the bands checked now.
    StoreBandComment();
    RebuildCommentTabs();
}

// ---------------------------------------------------------------- operators

void T_DataForm::SortOperators()
{
    // Data() is used only to gather the rows; every row is then rewritten from the sorted list.
    QList<TOperatorRow> rows = Data().Header.Operators;
    SortOperatorRows(rows);
    for (int i = 0; i < OperatorRows.size(); ++i) {
        // The name goes first, since SetText's text change also sets the box, and the stored tick
        // is applied after it.
        OperatorRows[i]->Edit->SetText(rows[i].Name);
        OperatorRows[i]->CheckBox->setChecked(rows[i].Checked);
    }
}

void T_DataForm::AllOperators()
{
    for (TOperator *row : OperatorRows)
        row->CheckBox->setChecked(!row->Edit->text().isEmpty());
}

void T_DataForm::NoneOperators()
{
    for (TOperator *row : OperatorRows)
        row->CheckBox->setChecked(false);
}

void T_DataForm::EmptyOperators()
{
    for (TOperator *row : OperatorRows) {
        // Clearing the text already unticks through the text-changed connection; the explicit
        // setChecked also covers a row that was already empty.
        row->Edit->clear();
        row->CheckBox->setChecked(false);
    }
}

// ---------------------------------------------------------------- comments

int T_DataForm::CommentIndex(int Tab) const
{
    // An index outside the tab bar, for example -1 when the shared comment has no tabs, maps to
    // list 0, the common comment.
    if (Tab < 0 || Tab >= TabControlComments->count())
        return 0;
    // Tabs are labelled with the band box texts, and the band index is recovered from that text.
    return BandIndexOf(TabControlComments->tabText(Tab));
}

void T_DataForm::StoreBandComment()
{
    // -2 means the memo does not belong to any list yet, so nothing is stored.
    if (FCommentTab == -2)
        return;
    // Splitting empty text gives one empty line, so the next statement turns an empty memo into an
    // empty list instead of [""].
    CommentLists[CommentIndex(FCommentTab)] = MemoComments->toPlainText().split(QLatin1Char('\n'));
    if (MemoComments->toPlainText().isEmpty())
        CommentLists[CommentIndex(FCommentTab)].clear();
}

void T_DataForm::ShowBandComment()
{
    // Records which tab the memo now shows; StoreBandComment writes back to this tab.
    FCommentTab = TabControlComments->currentIndex();
    MemoComments->setPlainText(CommentLists[CommentIndex(FCommentTab)].join(QLatin1Char('\n')));
}

void T_DataForm::RebuildCommentTabs()
{
    // Must run before the tabs are removed, because CommentIndex reads the text of the old tab.
    StoreBandComment();
    FRebuildingTabs = true;
    while (TabControlComments->count() > 0)
        TabControlComments->removeTab(0);
    // With one comment for all bands no tabs are added, the current index becomes -1, and the memo
    // edits list 0.
    if (!CheckSameCommentForAllBands->isChecked())
        for (int n = 1; n <= LastBand; ++n)
            if (Frequency[n]->isChecked())
                TabControlComments->addTab(Frequency[n]->text());
    FRebuildingTabs = false;
    // Shows the list of the tab the bar selects after the rebuild, or the shared list when there
    // are no tabs.
    ShowBandComment();
}

void T_DataForm::ClearComment()
{
    if (MessageDlg(QStringLiteral("Do you really wish to clear comment?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    MemoComments->clear();
    // Stores at once, so the cleared comment is not lost if the tab changes before the memo loses
    // focus.
    StoreBandComment();
}

void T_DataForm::LoadCommentFromFile(const QString &FileName)
{
    QStringList lines;
    // A missing, empty or unreadable file leaves the memo as it was; the memo is stored either
    // way.
    if (!FileName.isEmpty() && QFileInfo::exists(FileName) && ReadTextLines(FileName, lines, nullptr))
        MemoComments->setPlainText(lines.join(QLatin1Char('\n')));
    StoreBandComment();
}

bool T_DataForm::SaveCommentToFile(const QString &FileName)
{
    QString error;
    const QString text = MemoComments->toPlainText();
    // An empty memo is written as no lines at all, not as a single empty line.
    if (WriteTextFile(FileName, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')), &error))
        return true;
    // The error text filled in by WriteTextFile is shown to the user as it stands.
    MessageDlg(error, mtError, mbOK);
    return false;
}
