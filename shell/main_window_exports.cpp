// The Import/Export commands beside EDI: ADIF, Cabrillo, the contest report, notes, last
// contacts, summit files, the export wizard and the imports. Each runs its dialog and hands
// the file to the writer or reader in reports/.
#include "core/contest_table.h"
#include "core/country_form.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "reports/contest_report.h"
#include "reports/export_wizard.h"
#include "reports/small_exports.h"
#include "shell/contest_files.h"
#include "shell/main_window.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

namespace {

// Gives the folder of the contest's INI file, which every dialog below opens in. With no INI file
// it gives an empty string.
QString ContestFolder(const TIniFile *ini)
{
    return ini ? QFileInfo(ini->FileName()).absolutePath() : QString();
}

// The names of the bands the contest holds (ticked in the contest data).
QStringList ContestBandNames(const TContestHeader &header)
{
    // Band indexes run from 1 to LastBand inclusive, so the names come out in band order and index
    // 0 is never read.
    QStringList names;
    for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n)
        if (header.Bands[n].Active)
            names << BandName(n);
    return names;
}

// The contest file's name with another extension, in its folder.
QString ContestFileWith(const TIniFile *ini, const QString &extension)
{
    // With no contest INI file there is no name to build on, so the result is empty.
    if (!ini)
        return QString();
    const QFileInfo file(ini->FileName());
    // completeBaseName drops only the last suffix. For example, "/logs/cup.2m.ini" with ".rep"
    // gives "/logs/cup.2m.rep".
    return file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + extension;
}

}


// Runs only after an import reports Imported. It reloads the grid rows, the window title and the
// score panel so that they show the contacts just added.
void T_Tropolog::AfterImport()
{
    LogForm->Grid->RefreshRows();
    UpdateTitle();
    LogForm->RefreshScoreInfo();
}

void T_Tropolog::MenuItemExportWizardClick()
{
    // All four must exist. The wizard gets pointers to the log, the country form and the prefix
    // table, plus the header as the data form gives it at this moment.
    if (!ContestOpen || !ContestIni || !LogForm->Log || !ExportWizard)
        return;
    TExportWizardContext context;
    context.Sources.Log = LogForm->Log.get();
    context.Sources.Header = DataForm->Data().Header;
    context.Sources.ProgramName = ProgramName;
    context.Sources.VersionText = VersionText;
    context.Sources.Countries = CountryForm;
    context.Sources.PrefixTable = &DBF->QSOsByPrefixTable;
    context.ContestFileName = ContestIni->FileName();
    ExportWizard->Execute(context);
    FocusCall();
}


void T_Tropolog::MenuItemExportToCabrilloClick()
{
    // Unlike the report and notes exports, this early return skips FocusCall.
    if (!ContestOpen || !ContestIni || !LogForm->Log)
        return;
    const TContestData data = DataForm->Data();
    SaveDlg->setWindowTitle(QStringLiteral("Export to Cabrillo"));
    SaveDlg->setNameFilter(QStringLiteral("KVP version of cabrillo (*.cbr)"));
    SaveDlg->setDefaultSuffix(QStringLiteral("cbr"));
    SaveDlg->setDirectory(ContestFolder(ContestIni.get()));
    // The proposed file name is the station's own call from the contest header with ".cbr", for
    // example "X1ABC.cbr" for a call X1ABC.
    SaveDlg->selectFile(data.Header.Call + QStringLiteral(".cbr"));
    if (SaveDlg->exec() != QDialog::Accepted || SaveDlg->selectedFiles().isEmpty())
        return;
    TCustomLog &log = *LogForm->Log;
    // The score is recalculated and the score panel refreshed before the file is written, so the
    // file and the panel show the same totals.
    log.RecalculateScore();
    LogForm->RefreshScoreInfo();
    const TBandIndex band = LogForm->BandIndex();
    // KategorijaNovinci is indexed only for a band from 1 to LastBand. For band 0, known is false,
    // the third station field is false, and the short-circuit keeps the array untouched.
    const bool known = band >= 1 && band <= TContestHeader::LastBand;
    const TCabrilloStation station{data.Team, data.LetnicaLicence, known && data.KategorijaNovinci[band]};
    // The query is limited to the log rows of the entry band, so the Cabrillo file holds one band
    // only.
    auto query = OpenEdiBandQuery(log, BandName(band));
    ExportKVPCabrillo(SaveDlg->selectedFiles().first(), *query, log, data.Header, station, band, ProgramName,
                      VersionText);
    FocusCall();
}

void T_Tropolog::MenuItemExportContestReportClick()
{
    // Without an open contest, nothing is written, but FocusCall below still runs.
    if (ContestOpen && ContestIni && LogForm->Log) {
        SaveDlg->setWindowTitle(QStringLiteral("Contest report"));
        SaveDlg->setNameFilter(QStringLiteral("VHF contest report (*.rep)"));
        SaveDlg->setDefaultSuffix(QStringLiteral("rep"));
        SaveDlg->setDirectory(ContestFolder(ContestIni.get()));
        // The proposed file is the contest file's own path with ".rep", in the contest folder.
        SaveDlg->selectFile(ContestFileWith(ContestIni.get(), QStringLiteral(".rep")));
        if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
            ExportContestReport(*LogForm->Log, SaveDlg->selectedFiles().first(), LogForm->Band->currentText(),
                                *CountryForm, DBF->QSOsByPrefixTable);
    }
    FocusCall();
}

void T_Tropolog::MenuItemExportNotesClick()
{
    if (ContestOpen && ContestIni && LogForm->Log) {
        SaveDlg->setWindowTitle(QStringLiteral("Notes"));
        SaveDlg->setNameFilter(QStringLiteral("Notes text file (*.txt)"));
        SaveDlg->setDefaultSuffix(QStringLiteral("txt"));
        SaveDlg->setDirectory(ContestFolder(ContestIni.get()));
        // The proposed file is the contest file's path with ".txt", so it sits beside the contest
        // file.
        SaveDlg->selectFile(ContestFileWith(ContestIni.get(), QStringLiteral(".txt")));
        if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
            ExportNotes(SaveDlg->selectedFiles().first(), *LogForm->Log, DataForm->Data().Header,
                        LogForm->Band->currentText());
    }
    FocusCall();
}

void T_Tropolog::MenuItemExportQSOsToTxtClick()
{
    if (ContestOpen && ContestIni && LogForm->Log) {
        const TContestHeader header = DataForm->Data().Header;
        const TBandIndex band = LogForm->BandIndex();
        // The S5 naming rule applies only when the options dialog exists and its box is ticked.
        const bool s5 = Options && Options->CheckEdiS5Filenameing->isChecked();
        // The text file takes the name proposed for the band's EDI file. The chop below removes
        // its last four characters, so "name.edi" becomes "name" and then "name.txt".
        QString name = ProposedEdiFileName(header, LogForm->Log->ContestKind, band, s5, ContestIni->FileName());
        name.chop(4);  // ".edi"
        SaveDlg->setWindowTitle(QStringLiteral("Export QSO's to txt"));
        SaveDlg->setNameFilter(QStringLiteral("Text file (*.txt)"));
        SaveDlg->setDefaultSuffix(QStringLiteral("txt"));
        SaveDlg->setDirectory(ContestFolder(ContestIni.get()));
        SaveDlg->selectFile(name + QStringLiteral(".txt"));
        if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty()) {
            // The query takes the band shown in the band box, and the file carries the own call
            // and the sent locator from the header.
            auto query = OpenEdiBandQuery(*LogForm->Log, LogForm->Band->currentText());
            WriteLastQsosText(SaveDlg->selectedFiles().first(), *query, header.Call, header.WWL_sent);
        }
    }
    FocusCall();
}

namespace {

// Both summit exports offer this one filter.
const QString SummitFilter = QStringLiteral("SOTA Activator TSV/CSV file format (*.csv)");

}

void T_Tropolog::MenuItemExportToSOTAActivatorClick()
{
    if (!ContestOpen || !ContestIni || !LogForm->Log)
        return;
    // AskOwnSummit is an optional callback. When it is unset, or gives an empty summit, the export
    // stops before any dialog opens.
    const QString summit = AskOwnSummit ? AskOwnSummit() : QString();
    if (summit.isEmpty())
        return;
    SaveDlg->setWindowTitle(QStringLiteral("Export to SOTA activator"));
    SaveDlg->setNameFilter(SummitFilter);
    SaveDlg->setDefaultSuffix(QStringLiteral("csv"));
    SaveDlg->setDirectory(ContestFolder(ContestIni.get()));
    // Both summit exports propose the contest file's base name with ".csv".
    SaveDlg->selectFile(QFileInfo(ContestIni->FileName()).completeBaseName() + QStringLiteral(".csv"));
    if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
        ExportSummitCSV(SaveDlg->selectedFiles().first(),
                        SummitActivatorLines(*LogForm->Log, DataForm->Data().Header.Call, summit));
}

void T_Tropolog::MenuItemExportToSOTAChaserClick()
{
    if (!ContestOpen || !ContestIni || !LogForm->Log)
        return;
    SaveDlg->setWindowTitle(QStringLiteral("Export to SOTA chaser"));
    SaveDlg->setNameFilter(SummitFilter);
    SaveDlg->setDefaultSuffix(QStringLiteral("csv"));
    SaveDlg->setDirectory(ContestFolder(ContestIni.get()));
    SaveDlg->selectFile(QFileInfo(ContestIni->FileName()).completeBaseName() + QStringLiteral(".csv"));
    if (SaveDlg->exec() == QDialog::Accepted && !SaveDlg->selectedFiles().isEmpty())
        ExportSummitCSV(SaveDlg->selectedFiles().first(), SummitChaserLines(*LogForm->Log, DataForm->Data().Header.Call));
}

void T_Tropolog::MenuItemImportFromTropologClick()
{
    // This import also needs the log's database, which the other imports do not check.
    if (!ContestOpen || !ContestIni || !LogForm->Log || !LogForm->Log->Database())
        return;
    OpenDlg->setWindowTitle(QStringLiteral("Import from Tropolog"));
    OpenDlg->setNameFilter(QStringLiteral("Tropolog (VHF) (*.vhf)"));
    OpenDlg->setDefaultSuffix(QStringLiteral("vhf"));
    OpenDlg->setFileMode(QFileDialog::ExistingFile);
    OpenDlg->setDirectory(ContestFolder(ContestIni.get()));
    if (OpenDlg->exec() != QDialog::Accepted || OpenDlg->selectedFiles().isEmpty())
        return;
    // The chosen ".vhf" path goes through ContestTableFileOf before the import. The views are
    // refreshed only on an Imported result.
    if (ImportFromTropolog(ContestTableFileOf(OpenDlg->selectedFiles().first()), *LogForm->Log)
        == TImportResult::Imported)
        AfterImport();
}

void T_Tropolog::MenuItemImportFromADIFClick()
{
    if (ContestOpen && ContestIni && LogForm->Log) {
        OpenDlg->setWindowTitle(QStringLiteral("Import from ADIF"));
        OpenDlg->setNameFilter(QStringLiteral("Amateur Data Interchange Format(ADIF) (*.adi)"));
        OpenDlg->setDefaultSuffix(QStringLiteral("adi"));
        OpenDlg->setFileMode(QFileDialog::ExistingFile);
        OpenDlg->setDirectory(ContestFolder(ContestIni.get()));
        if (OpenDlg->exec() == QDialog::Accepted && !OpenDlg->selectedFiles().isEmpty()
            && ImportADIF(OpenDlg->selectedFiles().first(), *LogForm->Log, ContestBandNames(DataForm->Data().Header))
                   == TImportResult::Imported)
            AfterImport();
    }
    FocusCall();
}

void T_Tropolog::MenuItemImportFromCabrilloClick()
{
    if (ContestOpen && ContestIni && LogForm->Log) {
        OpenDlg->setWindowTitle(QStringLiteral("Import from Cabrillo"));
        OpenDlg->setNameFilter(QStringLiteral("Cabrillo (*.cbr)"));
        OpenDlg->setDefaultSuffix(QStringLiteral("cbr"));
        OpenDlg->setFileMode(QFileDialog::ExistingFile);
        OpenDlg->setDirectory(ContestFolder(ContestIni.get()));
        if (OpenDlg->exec() == QDialog::Accepted && !OpenDlg->selectedFiles().isEmpty()
            && ImportKVPCabrillo(OpenDlg->selectedFiles().first(), *LogForm->Log, LogForm->Band->currentText())
                   == TImportResult::Imported)
            AfterImport();
    }
    FocusCall();
}
