// The statistics commands, the windows that follow the entry line and the two uploads of the
// main window.
#include "core/bands.h"
#include "core/contest_table.h"
#include "core/country_form.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "core/frequency.h"
#include "entry/data_form.h"
#include "entry/entry_services.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "frame/dock_group.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "frame/placement.h"
#include "frame/vesta_settings.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "reports/follow_windows.h"
#include "reports/results_publishing.h"
#include "reports/statistics_form.h"
#include "shell/main_window.h"
#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QToolBar>

namespace {

// The beam angle of the options (degrees); 30 while it is no number.
int AntennaAngle()
{
    // ok stays false when there is no options window, so that case also falls back to 30. For
    // example, "45" gives 45, while "", "abc", "0" and "-5" each give 30.
    bool ok = false;
    const int angle = Options ? Options->EditAntennaAngle->text().trimmed().toInt(&ok) : 0;
    return ok && angle > 0 ? angle : 30;
}

// The text of the entry window's band box, or an empty string when the entry window or its band
// box does not exist.
QString EntryBand()
{
    return LogForm && LogForm->Band ? LogForm->Band->currentText() : QString();
}

// Builds the publish settings afresh on each call from the options window, the entry band and the
// band check boxes. Publishing receives this function rather than a copy, so it sees changes made
// between runs. Without the main window or the options, it returns default settings.
TPublishSettings CurrentPublishSettings()
{
    TPublishSettings s;
    if (!MainWindow || !Options)
        return s;
    s.ProgramFolder = MainWindow->ExeDir;
    s.ResultFileName = MainWindow->ResultFileName;
    s.EntryBand = LogForm ? LogForm->BandIndex() : 0;
    // Slots 1 to 16 are filled and slot 0 is left as default. A band counts only when its
    // frequency check box exists and is checked.
    if (DataForm)
        for (int n = 1; n <= 16; ++n)
            s.CheckedBands[size_t(n)] = DataForm->Frequency[size_t(n)] && DataForm->Frequency[size_t(n)]->isChecked();
    s.PublishToWeb = Options->CheckPublishToWeb->isChecked();
    s.PublishToWebCommand = Options->EditPublishToWebCommand->text();
    s.PublishToWebProxyIp = Options->EditPublishToWebProxyIp->text();
    s.PublishToWebProxyPort = Options->EditPublishToWebProxyPort->text();
    s.FTPUpload = Options->CheckFTPUpload->isChecked();
    s.FTPUsername = Options->EditFTPUsername->text();
    s.FTPPassword = Options->EditFTPPassword->text();
    s.FTPTemplate = Options->EditFTPTemplate->text();
    s.FTPFileName = Options->EditFTPFileName->text();
    s.FTPHostName = Options->EditFTPHostName->text();
    s.FTPDirectory = Options->EditFTPDirectory->text();
    s.FTPBackup = Options->CheckFTPBackup->isChecked();
    s.FTPBackupUsername = Options->EditFTPBackupUsername->text();
    s.FTPBackupPassword = Options->EditFTPBackupPassword->text();
    s.FTPBackupTemplateName = Options->EditFTPBackupTemplateName->text();
    s.FTPBackupFileName = Options->EditFTPBackupFileName->text();
    s.FTPBackupHostName = Options->EditFTPBackupHostName->text();
    s.FTPBackupDirectory = Options->EditFTPBackupDirectory->text();
    s.FTPBackupCustomFile = Options->FilenameEditFTPBackupCustomFile->text();
    s.FTPBackupPassiveMode = Options->CheckFTPBackupPassiveMode->isChecked();
    return s;
}

// Returns 0 when there is no log or the log holds no data for the band. BandValues turns this
// number into kHz text.
qint64 LastFrequency(int Band)
{
    if (!LogForm || !LogForm->Log)
        return 0;
    TBandData *data = LogForm->Log->BandData(Band);
    return data ? data->LastFrequency : 0;
}

// Fields whose window is missing keep their defaults. QrgIndex is always the band passed in, even
// when nothing else could be filled.
TPublishValues BandValues(int Band)
{
    TPublishValues v;
    if (DataForm) {
        v.Call = DataForm->Call->text();
        v.SentWWL = DataForm->WWL_sent->text();
    }
    if (Options)
        v.Username = Options->EditPublishToWebUsername->text();
    v.QrgIndex = Band;
    // BandSummary fills the contact count, score and ODX fields by reference, keyed by the band's
    // name rather than its index.
    if (LogForm && LogForm->Log)
        Quietly([&] {
            LogForm->Log->BandSummary(BandName(Band), v.ValidQSOs, v.TotalScore, v.ODXCall, v.ODXQRB, v.ODXWWL);
        });
    v.Frequency = FrequencyToKHzText(LastFrequency(Band));
    return v;
}

// The calls logged on the entry band, in the order of their sent serial numbers. The list is empty
// when no contest database is open.
QStringList WorkedCalls()
{
    QStringList calls;
    if (!DBF || !DBF->ContestDatabase())
        return calls;
    Quietly([&] {
        TQuery query(*DBF->ContestDatabase(),
                     QStringLiteral("SELECT Call FROM %1 WHERE Band=:Band ORDER BY Sent_QSO_number").arg(ContestTableName));
        // The band is bound as a parameter, while the table name is pasted into the statement
        // text.
        query.BindText(QStringLiteral("Band"), EntryBand());
        while (query.Next())
            calls << query.Text(0);
    });
    return calls;
}

// The argument of an upload the operator started with its button (the clock timer gives none).
const QString ByButton = QStringLiteral("Button");

// The masked prompt: which upload, to which server as whom, and whether the last password was
// refused. Empty when cancelled.
QString AskFTPPassword(bool Backup, bool Refused)
{
    // Host and user are trimmed. Without the options window both stay empty and the label reads
    // "... to " with no host.
    QString host, user;
    if (Options) {
        host = (Backup ? Options->EditFTPBackupHostName : Options->EditFTPHostName)->text().trimmed();
        user = (Backup ? Options->EditFTPBackupUsername : Options->EditFTPUsername)->text().trimmed();
    }
    QString label = Refused ? QStringLiteral("The server refused the login.\n") : QString();
    label += (Backup ? QStringLiteral("FTP backup to %1") : QStringLiteral("Results upload to %1")).arg(host);
    if (!user.isEmpty())
        label += QStringLiteral(" as ") + user;
    label += QStringLiteral("\nPassword");
    // Password mode masks what is typed. getText returns an empty string on cancel, which is how
    // callers recognise it; an accepted empty field looks the same.
    return QInputDialog::getText(MainWindow, QStringLiteral("Please type FTP password"), label, QLineEdit::Password);
}

// One flag per row of the options list, in row order, true where the row is checked. The list is
// empty without the options window.
QList<bool> StatisticsPages()
{
    QList<bool> pages;
    if (Options)
        for (int i = 0; i < Options->ListStatisticsToView->count(); ++i)
            pages << (Options->ListStatisticsToView->item(i)->checkState() == Qt::Checked);
    return pages;
}

}  // namespace

void T_Tropolog::MenuItemStatisticsClick()
{
    if (!Statistika || !LogForm || !LogForm->Log || !DBF || !DBF->ContestDatabase())
        return;
    // A contact anywhere in the table is enough. The statistics are those of the entry band;
    // while it has no contact, those of the band with the most (the lowest band of a tie),
    // and the status line says so.
    const QString entryBand = EntryBand();
    // The band stays empty when the table has no rows, and the command then does nothing.
    QString band;
    // COUNT(*) is at least 1 for every grouped row, so the first row always beats this starting
    // value of 0.
    qint64 most = 0;
    TQuery count(*DBF->ContestDatabase(),
                 QStringLiteral("SELECT Band, COUNT(*) FROM %1 GROUP BY Band").arg(ContestTableName));
    while (count.Next()) {
        const QString rowBand = count.Text(0);
        const qint64 contacts = count.Int64(1);
        // The entry band wins as soon as its row appears, whatever its count and whatever was
        // chosen before it.
        if (rowBand == entryBand) {
            band = rowBand;
            break;
        }
        // A row is "lower" only if its band is known to BandIndexOf and either no known band is
        // held yet or its index is smaller. For example, A=5 contacts at index 3 is taken first;
        // B=5 at index 2 then ties and replaces A.
        const bool lower = BandIndexOf(rowBand) > 0
                           && (BandIndexOf(band) <= 0 || BandIndexOf(rowBand) < BandIndexOf(band));
        if (contacts > most || (contacts == most && lower)) {
            band = rowBand;
            most = contacts;
        }
    }
    if (band.isEmpty())
        return;
    // The warning names the band shown and the band that had no contacts, or "the entry band" when
    // the band box gave no text.
    if (band != entryBand)
        LogForm->ShowStatusWarning(QStringLiteral("Statistics of %1: %2 has no contacts")
                                       .arg(band, entryBand.isEmpty() ? QStringLiteral("the entry band") : entryBand));
    Statistika->OwnLocator = DataForm ? DataForm->WWL_sent->text() : QString();
    // Pages and beam angle are reapplied before every showing, so option changes made since the
    // last one take effect.
    Statistika->ApplyOptions(StatisticsPages(), AntennaAngle());
    Statistika->MapsFolder = ExeDir;
    Statistika->SaveFolder = DBF->ContestFolder();
    Statistika->Countries = CountryForm;
    // The score passed in is the log's score for the chosen band, which may not be the entry band.
    Statistika->ShowStatistics(*DBF->ContestDatabase(), band, LogForm->Log->BandScore(band));
}

// Pushes the current statistics pages and beam angle to the statistics window, if one exists.
void ApplyStatisticsOptions()
{
    if (Statistika)
        Statistika->ApplyOptions(StatisticsPages(), AntennaAngle());
}

// Acts as a toggle. Closing does not clear the pointer here; the Closed handler below does that.
void T_Tropolog::MenuItemMultiplierWindowClick()
{
    if (MultiplierWindow) {
        MultiplierWindow->close();
        return;
    }
    MultiplierWindow = TVestaForm::Create<T_MultiplierWindow>(this, Settings.get());
    // The callback reads the licence field each time it is called, and returns "-1" when there is
    // no data form.
    MultiplierWindow->LicenceYear = [] { return DataForm ? DataForm->LetnicaLicence->text() : QString(QStringLiteral("-1")); };
    T_MultiplierWindow *window = MultiplierWindow;
    // The window is captured by value, so a late Closed signal from an earlier window cannot clear
    // a newer one or untick its menu item.
    connect(window, &T_MultiplierWindow::Closed, this, [this, window] {
        if (MultiplierWindow == window) {
            MultiplierWindow = nullptr;
            MenuItemViewMultiplierWindow->setChecked(false);
        }
    });
    // The path joins the log's database folder with its table name. It is set only when a table
    // name exists.
    if (LogForm && LogForm->Log && !LogForm->Log->TableName.isEmpty())
        MultiplierWindow->SetTableName(QDir(LogForm->Log->DatabaseName).filePath(LogForm->Log->TableName));
    MultiplierWindow->show();
    MenuItemViewMultiplierWindow->setChecked(true);
}

// Starts the clock's publish task with the ByButton argument. The Work callback then passes false
// as Publish's second argument, whereas timer runs pass true.
void T_Tropolog::SpeedBtn_PublishClick()
{
    if (LogForm && LogForm->EntryClock)
        LogForm->EntryClock->PublishResults.Start({ByButton});
}

void T_Tropolog::SpeedBtnFTPUploadClick()
{
    if (LogForm && LogForm->EntryClock)
        LogForm->EntryClock->FTPUpload.Start({ByButton});
}

// A warning appears only when the country window reports a non-empty message.
void T_Tropolog::TellMissingCountryTable()
{
    if (!CountryForm)
        return;
    const QString text = CountryForm->MissingMessage();
    if (!text.isEmpty())
        MessageDlg(text, mtWarning, mbOK);
}

void T_Tropolog::AskFTPPasswordsAtStart()
{
    if (ResultsPublishing)
        ResultsPublishing->AskPasswordsAtStart();
}

// Needs MainWindow and its MainIni. Each window's placement is loaded together with the View menu
// item that mirrors its visibility.
void CreateShortStatisticsForms()
{
    ShortStatistics = new T_ShortStatistics;
    ShortStatistics->LoadPlacement(*MainWindow->MainIni, MainWindow->MenuItemViewShortStatistics);
    QSOMap = new T_QSOMap;
    QSOMap->MapsFolder = MainWindow->ExeDir;
    QSOMap->LoadPlacement(*MainWindow->MainIni, MainWindow->MenuItemViewQSOMap);
}

// Needs MainWindow and LogForm, since LogForm->Peers and MainWindow members are used without a
// null check.
void CreateStatisticsForm()
{
    Statistika = new T_Statistika;
    Statistika->MapsFolder = MainWindow->ExeDir;
    Statistika->Countries = CountryForm;
    Statistika->ApplyOptions(StatisticsPages(), AntennaAngle());
    Guarded([] { LoadFormPlacement(*MainWindow->MainIni, Statistika); });
    // Statistika is the connection's context object, so the link ends once Statistika is deleted.
    if (DataForm)
        QObject::connect(DataForm->WWL_sent, &QLineEdit::textChanged, Statistika,
                         [](const QString &wwl) { Statistika->OwnLocator = wwl; });

    // These peer hooks read the globals at call time. They do nothing once the windows are gone,
    // and DestroyStatisticsForms clears them.
    LogForm->Peers.ShowReverseBearing = [](const QString &text) {
        if (ShortStatistics)
            ShortStatistics->ShowReverseBearing(text);
    };
    LogForm->Peers.QSOMapSetLocator = [](const QString &locator) {
        if (QSOMap)
            QSOMap->SetLocator(locator);
    };
    LogForm->Peers.MultiplierSetTableName = [](const QString &path) {
        if (MainWindow && MainWindow->MultiplierWindow)
            MainWindow->MultiplierWindow->SetTableName(path);
    };

    // The publishing object is parented to the main window. Its callbacks are plain functions and
    // lambdas that read the forms on each call.
    auto *publishing = new TResultsPublishing(MainWindow);
    MainWindow->ResultsPublishing = publishing;
    publishing->Settings = CurrentPublishSettings;
    publishing->BandValues = BandValues;
    publishing->LastFrequency = LastFrequency;
    publishing->WorkedCalls = WorkedCalls;
    publishing->AskPassword = [](bool backup, bool refused) { return AskFTPPassword(backup, refused); };
    // A timer's run tells the status line, held there until read.
    publishing->ShowStatus = [](const QString &text) { ShowNotice(text, mtWarning); };
    publishing->KeepPassword = [](bool backup, const QString &password) {
        if (Options)
            (backup ? Options->EditFTPBackupPassword : Options->EditFTPPassword)->setText(password);
    };
    publishing->ShowMessage = [](const QString &text) { ShowMessage(text); };
    publishing->ShowMemos = [](const QString &header, const QString &detail) {
        if (Options) {
            Options->MemoHeader->setPlainText(header);
            Options->MemoDetail->setPlainText(detail);
        }
    };
    publishing->EnablePublish = [](bool on) {
        if (MainWindow)
            MainWindow->SpeedBtn_Publish->setEnabled(on);
    };
    if (LogForm->EntryClock) {
        QPointer<TResultsPublishing> guard(publishing);
        // The QPointer turns null if the publishing object is deleted. done is then called
        // directly, so the clock task still ends.
        LogForm->EntryClock->PublishResults.Work = [guard](const QStringList &arguments, std::function<void()> done) {
            if (guard)
                guard->Publish(done, !arguments.contains(ByButton));
            else
                done();
        };
        LogForm->EntryClock->FTPUpload.Work = [guard](const QStringList &arguments, std::function<void()> done) {
            if (guard)
                guard->UploadBackup(done, !arguments.contains(ByButton));
            else
                done();
        };
    }
    // Open at the last exit: open again.
    if (MainWindow->Settings->ReadBool(QStringLiteral("_MultiplierWindow"), QStringLiteral("Visible"), false))
        Guarded([] { MainWindow->MenuItemMultiplierWindowClick(); });
    // PUBLISH shows when either web publishing or FTP upload is on; FTP Upload shows only when the
    // FTP backup is on.
    if (Options) {
        MainWindow->SpeedBtn_Publish->setVisible(Options->CheckPublishToWeb->isChecked() ||
                                                 Options->CheckFTPUpload->isChecked());
        MainWindow->SpeedBtnFTPUpload->setVisible(Options->CheckFTPBackup->isChecked());
    }
}

// Writes the Visible flag that CreateStatisticsForm reads at the next start. The multiplier window
// saves its own settings only while it is open.
void T_Tropolog::SaveStatisticsForms()
{
    if (ShortStatistics)
        SaveDockGroup(*MainIni, ShortStatistics->Group(), MenuItemViewShortStatistics);
    if (QSOMap)
        SaveDockGroup(*MainIni, QSOMap->Group(), MenuItemViewQSOMap);
    if (Statistika)
        SaveFormPlacement(*MainIni, Statistika);
    const bool open = bool(MultiplierWindow);
    Settings->WriteBool(QStringLiteral("_MultiplierWindow"), QStringLiteral("Visible"), open);
    if (open)
        MultiplierWindow->SaveSettings();
}

// Hooks and clock work are cleared before anything is deleted, so no callback can reach a deleted
// window or the publishing object.
void DestroyStatisticsForms()
{
    if (LogForm) {
        LogForm->Peers.ShowReverseBearing = nullptr;
        LogForm->Peers.QSOMapSetLocator = nullptr;
        LogForm->Peers.MultiplierSetTableName = nullptr;
        if (LogForm->EntryClock) {
            LogForm->EntryClock->PublishResults.Work = nullptr;
            LogForm->EntryClock->FTPUpload.Work = nullptr;
        }
    }
    if (MainWindow) {
        if (MainWindow->MultiplierWindow)
            delete MainWindow->MultiplierWindow.data();
        delete MainWindow->ResultsPublishing;
        MainWindow->ResultsPublishing = nullptr;
    }
    delete Statistika;
    Statistika = nullptr;
    delete QSOMap;
    QSOMap = nullptr;
    delete ShortStatistics;
    ShortStatistics = nullptr;
}
