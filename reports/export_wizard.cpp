/*
 * A five-page export dialog. Page 1 picks the file kinds, pages 2 to 4 pick the folder, bands and
 * file names of EDI, report and ADIF, and page 5 holds Finish. Prepare fills the pages from a
 * context and returns to page 1. Next and Previous skip the pages of unticked kinds. Finish calls
 * Run, which builds the plan, asks before replacing files, creates folders, writes the files and
 * closes the dialog only on success. Every widget gets a fixed object name.
 */
#include "reports/export_wizard.h"
#include "core/custom_log.h"
#include "platform/date_text.h"
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Restored by Prepare and by Previous after Next has shown "&Finish".
const QString NextCaption = QStringLiteral("&Next ->");

}

T_ExportWizard::T_ExportWizard(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ExportWizard"));
    setWindowTitle(QStringLiteral("Export Wizard"));
    auto *layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    layout->addWidget(Pages);

    // Returns the same pointer with its own type, so a call can name a widget and assign it in one
    // line.
    auto named = [](auto *widget, const QString &name) {
        widget->setObjectName(name);
        return widget;
    };
    // Step 1.
    auto *step1 = new QWidget;
    auto *l1 = new QVBoxLayout(step1);
    CheckBoxExportToEDI = named(new QCheckBox(QStringLiteral("Export to EDI (*.edi)")), QStringLiteral("CheckBoxExportToEDI"));
    CheckBoxExportToREP = named(new QCheckBox(QStringLiteral("Export contest report (*.rep)")), QStringLiteral("CheckBoxExportToREP"));
    CheckBoxExportToADI = named(new QCheckBox(QStringLiteral("Export to ADIF (*.adi)")), QStringLiteral("CheckBoxExportToADI"));
    // Every kind starts ticked.
    for (QCheckBox *box : {CheckBoxExportToEDI, CheckBoxExportToREP, CheckBoxExportToADI}) {
        box->setChecked(true);
        l1->addWidget(box);
    }
    l1->addStretch();

    // Steps 2 to 4.
    auto singleRow = [&](QCheckBox *&box, QLineEdit *&edit, QPushButton *&browse, const QString &caption,
                         const QString &boxName, const QString &editName, const QString &filter, const QString &suffix) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        box = named(new QCheckBox(caption), boxName);
        box->setChecked(true);
        edit = named(new QLineEdit, editName);
        browse = named(new QPushButton(QStringLiteral("...")), QStringLiteral("Btn") + editName);
        // The lambda copies the edit pointer, filter and suffix by value, because the parameters
        // they come from no longer exist when the button is clicked.
        QLineEdit *target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target, filter, suffix] { BrowseFile(target, filter, suffix); });
        h->addWidget(box);
        h->addWidget(edit);
        h->addWidget(browse);
        return row;
    };
    // EDI has no single-file row; only report and ADIF can go to one file.
    QWidget *step2 = BandPage(EDI, QStringLiteral("Export to EDI"), nullptr);
    QWidget *step3 = BandPage(REP, QStringLiteral("Export contest report"),
                              singleRow(CheckBoxSingleREPFile, FilenameEditREP, FilenameBrowseREP,
                                        QStringLiteral("Single report file:"), QStringLiteral("CheckBoxSingleREPFile"),
                                        QStringLiteral("FilenameEditREP"), QStringLiteral("VHF contest report (*.rep)"),
                                        QStringLiteral("rep")));
    QWidget *step4 = BandPage(ADI, QStringLiteral("Export to ADIF"),
                              singleRow(CheckBoxSingleADIFile, FilenameEditADI, FilenameBrowseADI,
                                        QStringLiteral("Single ADIF file:"), QStringLiteral("CheckBoxSingleADIFile"),
                                        QStringLiteral("FilenameEditADI"),
                                        QStringLiteral("Amateur Data Interchange Format ADIF (*.adi)"), QStringLiteral("adi")));
    // Names are set here because BandPage leaves its widgets unnamed, e.g. band 3 of the report
    // page becomes "CheckBoxREPBand3" and "EditREPBand3".
    const char *prefixes[3] = {"EDI", "REP", "ADI"};
    TBandPage *pages[3] = {&EDI, &REP, &ADI};
    for (int k = 0; k < 3; ++k) {
        const QString p = QLatin1String(prefixes[k]);
        pages[k]->DirectoryEdit->setObjectName(QStringLiteral("DirectoryEdit") + p);
        pages[k]->DirectoryBrowse->setObjectName(QStringLiteral("BtnDirectoryEdit") + p);
        pages[k]->Group->setObjectName(QStringLiteral("GroupBox") + p);
        for (int n = 1; n <= LastBand; ++n) {
            pages[k]->Bands[n]->setObjectName(QStringLiteral("CheckBox%1Band%2").arg(p).arg(n));
            pages[k]->Names[n]->setObjectName(QStringLiteral("Edit%1Band%2").arg(p).arg(n));
        }
    }
    EDI.S5Names->setObjectName(QStringLiteral("BtnEDIS5DefaultFileNames"));
    EDI.CustomNames->setObjectName(QStringLiteral("BtnEdiCustomFileNames"));
    REP.S5Names->setObjectName(QStringLiteral("BtnREPS5DefaultFileNames"));
    REP.CustomNames->setObjectName(QStringLiteral("BtnREPCustomFileName"));
    ADI.S5Names->setObjectName(QStringLiteral("BtnADIS5DefaultFileNamesClick"));
    ADI.CustomNames->setObjectName(QStringLiteral("BtnADICustomFileName"));
    // clicked fires only on user clicks, not on setChecked, so the two handlers are also called
    // once at the end of the constructor.
    connect(CheckBoxSingleREPFile, &QCheckBox::clicked, this, [this] { CheckBoxSingleREPFileClick(); });
    connect(CheckBoxSingleADIFile, &QCheckBox::clicked, this, [this] { CheckBoxSingleADIFileClick(); });

    // Step 5.
    auto *step5 = new QWidget;
    auto *l5 = new QVBoxLayout(step5);
    l5->addWidget(new QLabel(QStringLiteral("Press finish to start exporting")));
    l5->addStretch();

    QWidget *steps[5] = {step1, step2, step3, step4, step5};
    // Step s is stored at index s, so FStep can index PanelExportStep directly; index 0 is not set
    // here.
    for (int s = 1; s <= 5; ++s) {
        PanelExportStep[s] = steps[s - 1];
        PanelExportStep[s]->setObjectName(QStringLiteral("PanelExportStep%1").arg(s));
        Pages->addWidget(PanelExportStep[s]);
    }

    auto *buttons = new QHBoxLayout;
    BtnPrevious = named(new QPushButton(QStringLiteral("<- &Previous")), QStringLiteral("BtnPrevious"));
    BtnNext = named(new QPushButton(NextCaption), QStringLiteral("BtnNext"));
    BtnCancel = named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(BtnPrevious);
    buttons->addWidget(BtnNext);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connect(BtnPrevious, &QPushButton::clicked, this, [this] { BtnPreviousClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Brings the enabled state of the band groups and browse buttons in line with the initially
    // ticked single-file boxes.
    CheckBoxSingleREPFileClick();
    CheckBoxSingleADIFileClick();
}

// Builds one kind's page: title, optional single-file row, folder row, a grid of 15 band
// checkboxes with name edits, and the two name-preset buttons.
QWidget *T_ExportWizard::BandPage(TBandPage &Page, const QString &Title, QWidget *Extra)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(Title));
    if (Extra)
        v->addWidget(Extra);
    auto *folder = new QHBoxLayout;
    folder->addWidget(new QLabel(QStringLiteral("Export to directory:")));
    Page.DirectoryEdit = new QLineEdit;
    folder->addWidget(Page.DirectoryEdit);
    Page.DirectoryBrowse = new QPushButton(QStringLiteral("..."));
    folder->addWidget(Page.DirectoryBrowse);
    QLineEdit *edit = Page.DirectoryEdit;
    connect(Page.DirectoryBrowse, &QPushButton::clicked, this, [this, edit] { BrowseFolder(edit); });
    v->addLayout(folder);
    Page.Group = new QGroupBox(QStringLiteral("Select bands to export"));
    auto *grid = new QGridLayout(Page.Group);
    for (int n = 1; n <= LastBand; ++n) {
        Page.Bands[n] = new QCheckBox(BandName(n));
        Page.Names[n] = new QLineEdit;
        // Bands 1 to 8 fill the left column pair and bands 9 to 15 the right one. For example,
        // band 10 lands in row (10-1)%8 = 1 and columns (9/8)*2 = 2 and 3.
        grid->addWidget(Page.Bands[n], (n - 1) % 8, ((n - 1) / 8) * 2);
        grid->addWidget(Page.Names[n], (n - 1) % 8, ((n - 1) / 8) * 2 + 1);
    }
    v->addWidget(Page.Group);
    auto *h = new QHBoxLayout;
    Page.S5Names = new QPushButton(QStringLiteral("S5 Default file names"));
    Page.CustomNames = new QPushButton(QStringLiteral("Custom file names"));
    h->addWidget(Page.S5Names);
    h->addWidget(Page.CustomNames);
    h->addStretch();
    v->addLayout(h);
    // Page is one of the members EDI, REP or ADI, so capturing it by reference stays valid for the
    // dialog's lifetime.
    connect(Page.S5Names, &QPushButton::clicked, this, [this, &Page] { SetDefaultFileNames(Page, true); });
    connect(Page.CustomNames, &QPushButton::clicked, this, [this, &Page] { SetDefaultFileNames(Page, false); });
    return page;
}

void T_ExportWizard::Prepare(const TExportWizardContext &Context)
{
    // FContext is stored first because SetDefaultFileNames below reads it.
    FContext = Context;
    FStep = 1;
    ShowStep(1);
    BtnPrevious->setEnabled(false);
    BtnNext->setText(NextCaption);
    for (TBandPage *page : {&EDI, &REP, &ADI}) {
        for (int n = 1; n <= LastBand; ++n) {
            // A band is ticked and editable only when the header marks it active. An inactive band
            // cannot be ticked by the user, so it never reaches the plan.
            const bool active = Context.Sources.Header.Bands[n].Active;
            page->Bands[n]->setChecked(active);
            page->Bands[n]->setEnabled(active);
            page->Names[n]->setEnabled(active);
        }
        SetDefaultFileNames(*page, true);
        const QFileInfo contest(Context.ContestFileName);
        // Each kind's folder starts as the contest file's folder, with the trailing "/" that
        // BrowseFolder also keeps.
        page->DirectoryEdit->setText(contest.absolutePath() + QLatin1Char('/'));
    }
    const QFileInfo contest(Context.ContestFileName);
    // For example, contest "/logs/may.db" gives "/logs/may.adi" and "/logs/may.rep". The
    // single-file checkboxes keep their previous state.
    const QString base = contest.absolutePath() + QLatin1Char('/') + contest.completeBaseName();
    FilenameEditADI->setText(base + QStringLiteral(".adi"));
    FilenameEditREP->setText(base + QStringLiteral(".rep"));
}

int T_ExportWizard::Execute(const TExportWizardContext &Context)
{
    Prepare(Context);
    // Returns Accepted only when Run succeeded, since Run is the only caller of accept.
    return exec();
}

void T_ExportWizard::ShowStep(int Step)
{
    // Steps outside 1..5 leave the current page as it is.
    if (Step >= 1 && Step <= 5)
        Pages->setCurrentWidget(PanelExportStep[Step]);
}

bool T_ExportWizard::IsStepUsed() const
{
    // Steps 1 and 5, and 0 and 6 beyond them, always count as used. This is what stops the
    // do-while loops in Next and Previous.
    switch (FStep) {
    case 2: return CheckBoxExportToEDI->isChecked();
    case 3: return CheckBoxExportToREP->isChecked();
    case 4: return CheckBoxExportToADI->isChecked();
    default: return true;
    }
}

// S5 names come from MakeEdiFileName with the extension stripped. Custom names are the contest
// file's base name, "-" and the band name. Without a log the names use ckReg1Test. All 15 bands
// get a name, ticked or not.
void T_ExportWizard::SetDefaultFileNames(TBandPage &Page, bool S5)
{
    const TContestHeader &header = FContext.Sources.Header;
    const TContestKind kind = FContext.Sources.Log ? FContext.Sources.Log->ContestKind : ckReg1Test;
    const QString contest = QFileInfo(FContext.ContestFileName).completeBaseName();
    for (int n = 1; n <= LastBand; ++n) {
        if (S5) {
            const QString name =
                MakeEdiFileName(header.Call, DateToDMY(header.DateStart), header.Bands[n].Category, BandName(n), kind);
            Page.Names[n]->setText(QFileInfo(name).completeBaseName());
        } else {
            Page.Names[n]->setText(contest + QLatin1Char('-') + BandName(n));
        }
    }
}

void T_ExportWizard::BtnNextClick()
{
    // Skips the pages of unticked kinds. For example, with reports unticked, Next from step 2
    // passes 3 and stops at 4; from step 5 it reaches 6.
    do
        ++FStep;
    while (!IsStepUsed());
    if (FStep < 6) {
        ShowStep(FStep);
    } else if (FStep == 6) {
        if (!Run())
            FStep = 5;  // stays open on the last page
    }
    if (FStep == 5)
        BtnNext->setText(QStringLiteral("&Finish"));
    BtnPrevious->setEnabled(true);
}

void T_ExportWizard::BtnPreviousClick()
{
    // The loop stops at 1 at the latest, or at 0 only if FStep was already 1. For example, with
    // EDI unticked, Previous from 3 passes 2 and stops at 1, which then disables Previous.
    do
        --FStep;
    while (!IsStepUsed());
    if (FStep > 0)
        ShowStep(FStep);
    if (FStep <= 1) {
        FStep = 1;
        BtnPrevious->setEnabled(false);
    }
    BtnNext->setText(NextCaption);
}

void T_ExportWizard::CheckBoxSingleREPFileClick()
{
    // A single file replaces the folder and band names, so those are disabled and the single-file
    // browse button enabled. The ticked bands are still read by Choice as the bands of the single
    // file.
    const bool single = CheckBoxSingleREPFile->isChecked();
    REP.Group->setEnabled(!single);
    REP.DirectoryEdit->setEnabled(!single);
    REP.DirectoryBrowse->setEnabled(!single);
    FilenameBrowseREP->setEnabled(single);
}

void T_ExportWizard::CheckBoxSingleADIFileClick()
{
    const bool single = CheckBoxSingleADIFile->isChecked();
    ADI.Group->setEnabled(!single);
    ADI.DirectoryEdit->setEnabled(!single);
    ADI.DirectoryBrowse->setEnabled(!single);
    FilenameBrowseADI->setEnabled(single);
}

void T_ExportWizard::BrowseFolder(QLineEdit *Edit)
{
    QFileDialog dialog(this, QStringLiteral("Export to directory:"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Starts in the edit's folder, else in the contest's.
    const QString current = Edit->text().trimmed();
    // Starts in the edit's folder when that text names an existing folder, otherwise in the
    // contest file's folder.
    dialog.setDirectory(!current.isEmpty() && QFileInfo(current).isDir() ? current
                                                                         : QFileInfo(FContext.ContestFileName).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = QDir::cleanPath(dialog.selectedFiles().first());
    // cleanPath drops a trailing "/" except on a root folder, hence the check before adding one.
    Edit->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void T_ExportWizard::BrowseFile(QLineEdit *Edit, const QString &Filter, const QString &Suffix)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Filter);
    dialog.setDefaultSuffix(Suffix);
    const QFileInfo current(Edit->text().trimmed());
    // Starts in the folder of the current path when that folder exists, otherwise in the contest
    // file's folder, and preselects the current file name.
    dialog.setDirectory(!Edit->text().trimmed().isEmpty() && current.absoluteDir().exists()
                            ? current.absolutePath()
                            : QFileInfo(FContext.ContestFileName).absolutePath());
    if (!Edit->text().trimmed().isEmpty())
        dialog.selectFile(current.fileName());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit->setText(dialog.selectedFiles().first());
}

TExportChoice T_ExportWizard::Choice() const
{
    // Texts are copied untrimmed; MakeExportPlan rejects blank names and cleans the paths.
    TExportChoice choice;
    auto fill = [](TExportChoice::TKindChoice &kind, const TBandPage &page, bool on) {
        kind.On = on;
        kind.Folder = page.DirectoryEdit->text();
        for (int n = 1; n <= LastBand; ++n) {
            kind.Bands[n] = page.Bands[n]->isChecked();
            kind.Names[n] = page.Names[n]->text();
        }
    };
    fill(choice.EDI, EDI, CheckBoxExportToEDI->isChecked());
    fill(choice.Report, REP, CheckBoxExportToREP->isChecked());
    choice.Report.Single = CheckBoxSingleREPFile->isChecked();
    choice.Report.SingleFile = FilenameEditREP->text();
    fill(choice.ADIF, ADI, CheckBoxExportToADI->isChecked());
    choice.ADIF.Single = CheckBoxSingleADIFile->isChecked();
    choice.ADIF.SingleFile = FilenameEditADI->text();
    return choice;
}

bool T_ExportWizard::Run()
{
    QList<TPlannedFile> plan;
    QString error;
    // Steps run in a fixed order: check the plan, check that a contest is open, confirm
    // replacements, create folders, write, report. Each early return keeps the wizard open on the
    // last page.
    if (!MakeExportPlan(Choice(), plan, error)) {
        Message(error, mtError, mbOK);
        return false;
    }
    if (!plan.isEmpty() && !FContext.Sources.Log) {
        Message(QStringLiteral("No contest is open."), mtError, mbOK);
        return false;
    }
    // Paths once each, in the order they are written (the bands of a single report share one).
    QStringList paths;
    // Each path is kept once; the path-less band entries of a single report add nothing.
    for (const TPlannedFile &file : std::as_const(plan))
        if (!file.Path.isEmpty() && !paths.contains(file.Path))
            paths << file.Path;
    // Shows at most 20 paths in native form. For example, 23 paths give 20 lines and "and 3 more".
    auto listed = [](const QStringList &Paths) {
        const int shown = 20;
        QStringList lines;
        for (int i = 0; i < Paths.size() && i < shown; ++i)
            lines << QDir::toNativeSeparators(Paths[i]);
        if (Paths.size() > shown)
            lines << QStringLiteral("and %1 more").arg(Paths.size() - shown);
        return lines.join(QLatin1Char('\n'));
    };
    QStringList existing;
    // Only existing regular files are listed for confirmation.
    for (const QString &path : std::as_const(paths))
        if (QFileInfo(path).isFile())
            existing << path;
    if (!existing.isEmpty() &&
        Message(QStringLiteral("These files exist already:\n%1\nReplace them?").arg(listed(existing)), mtConfirmation,
                mbYes | mbNo) != mrYes)
        return false;
    for (const QString &path : std::as_const(paths)) {
        const QString folder = QFileInfo(path).absolutePath();
        // mkpath also succeeds when the folder already exists. A failure stops before any file is
        // written.
        if (!QDir().mkpath(folder)) {
            Message(QStringLiteral("The folder %1 could not be created. Choose another folder and press Finish again.")
                        .arg(QDir::toNativeSeparators(folder)),
                    mtError, mbOK);
            return false;
        }
    }
    if (!WriteExportPlan(plan, FContext.Sources, Message))
        return false;
    // An empty plan still ends with a message and closes the wizard.
    Message(paths.isEmpty() ? QStringLiteral("Nothing was chosen to export: no file was written.")
                            : QStringLiteral("Export finished. Written:\n%1").arg(listed(paths)),
            mtInformation, mbOK);
    accept();
    return true;
}
