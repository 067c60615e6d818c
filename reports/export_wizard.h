// The export wizard: the end-of-contest files of several bands in one run. Step 1 chooses EDI,
// report and ADIF; steps 2 to 4 the folder, bands and file names of each; step 5 asks to
// finish. The pages only gather the choice; reports/export_plan.h writes it. Finish asks before
// it replaces files, creates the folders that are missing and says what was written.
#pragma once
#include "reports/export_plan.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// What the wizard needs of the open contest.
struct TExportWizardContext {
    TExportSources Sources;
    QString ContestFileName;  // the contest file (".vhf"), for the folder and the custom names
};

class T_ExportWizard : public QDialog {
    Q_OBJECT
public:
    explicit T_ExportWizard(QWidget *Parent = nullptr);

    static constexpr int LastBand = TExportChoice::LastBand;

    // One page of band boxes and file names (steps 2 to 4).
    struct TBandPage {
        QLineEdit *DirectoryEdit = nullptr;
        QPushButton *DirectoryBrowse = nullptr;  // "...": a folder dialog that may create folders
        QGroupBox *Group = nullptr;
        std::array<QCheckBox *, LastBand + 1> Bands{};
        std::array<QLineEdit *, LastBand + 1> Names{};
        QPushButton *S5Names = nullptr;
        QPushButton *CustomNames = nullptr;
    };

    QStackedWidget *Pages = nullptr;
    std::array<QWidget *, 6> PanelExportStep{};  // 1..5
    QCheckBox *CheckBoxExportToEDI = nullptr;
    QCheckBox *CheckBoxExportToREP = nullptr;
    QCheckBox *CheckBoxExportToADI = nullptr;
    TBandPage EDI, REP, ADI;
    QCheckBox *CheckBoxSingleREPFile = nullptr;
    QLineEdit *FilenameEditREP = nullptr;
    QCheckBox *CheckBoxSingleADIFile = nullptr;
    QLineEdit *FilenameEditADI = nullptr;
    // "...": a save dialog that asks before it picks a file that exists.
    QPushButton *FilenameBrowseREP = nullptr;
    QPushButton *FilenameBrowseADI = nullptr;
    QPushButton *BtnPrevious = nullptr;
    QPushButton *BtnNext = nullptr;
    QPushButton *BtnCancel = nullptr;

    // Prepares the pages for the contest and shows the wizard modally.
    int Execute(const TExportWizardContext &Context);
    // Execute without showing: step 1, the bands of the contest, default names and folders.
    void Prepare(const TExportWizardContext &Context);
    int Step() const { return FStep; }
    void ShowStep(int Step);
    bool IsStepUsed() const;
    // The 15 name edits of a page: S5 names, or the contest file's name and the band.
    void SetDefaultFileNames(TBandPage &Page, bool S5);
    // The pages' choice as data.
    TExportChoice Choice() const;
    // Plans, checks, asks before replacing files, creates missing folders and writes; says what
    // was written and closes with OK, else shows why and stays open.
    bool Run();
    // The browse buttons: the edit gets the chosen folder (with a trailing separator) or file.
    void BrowseFolder(QLineEdit *Edit);
    void BrowseFile(QLineEdit *Edit, const QString &Filter, const QString &Suffix);

    void BtnNextClick();
    void BtnPreviousClick();
    void CheckBoxSingleREPFileClick();
    void CheckBoxSingleADIFileClick();

    // How the wizard shows errors (MessageDlg; tests capture it).
    TMessageFunction Message = MessageDlg;

private:
    QWidget *BandPage(TBandPage &Page, const QString &Title, QWidget *Extra);
    TExportWizardContext FContext;
    int FStep = 1;
};
