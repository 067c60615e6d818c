// The main window's commands that the windows below it carry out: exports and imports, the
// statistics and publishing, rig and keyer setup, the DX cluster and the simulator. Set once
// when the forms are built; an item or button stays disabled while its command is empty.
#include "core/custom_log.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "entry/simulator.h"
#include "frame/globals.h"
#include "net/dx_cluster_form.h"
#include "net/frequencies_form.h"
#include "reports/adif.h"
#include "reports/follow_windows.h"
#include "rig/keyer_status.h"
#include "shell/main_window.h"

void T_Tropolog::ConnectMainCommands()
{
    TMainCommands &c = Commands;
    c.ExportWizard = [this] { MenuItemExportWizardClick(); };
    c.ExportToADIF = [](const QString &FileName) {
        if (LogForm && LogForm->Log)
            ExportLogADIF(*LogForm->Log, FileName);
    };
    c.ExportToCabrillo = [this] { MenuItemExportToCabrilloClick(); };
    c.ContestReport = [this] { MenuItemExportContestReportClick(); };
    c.Notes = [this] { MenuItemExportNotesClick(); };
    c.ExportQSOsToTxt = [this] { MenuItemExportQSOsToTxtClick(); };
    c.ExportToSOTAActivator = [this] { MenuItemExportToSOTAActivatorClick(); };
    c.ExportToSOTAChaser = [this] { MenuItemExportToSOTAChaserClick(); };
    c.ImportFromTropolog = [this] { MenuItemImportFromTropologClick(); };
    c.ImportFromADIF = [this] { MenuItemImportFromADIFClick(); };
    c.ImportFromCabrillo = [this] { MenuItemImportFromCabrilloClick(); };

    c.ShowStatistics = [this] { MenuItemStatisticsClick(); };
    c.Publish = [this] { SpeedBtn_PublishClick(); };
    c.FTPUpload = [this] { SpeedBtnFTPUploadClick(); };
    c.ShortStatisticsGroup = []() -> TVestaDockGroup * { return ShortStatistics ? ShortStatistics->Group() : nullptr; };
    c.QSOMapGroup = []() -> TVestaDockGroup * { return QSOMap ? QSOMap->Group() : nullptr; };

    c.PortSetup = [this] { PortSetupCommand(); };
    c.ToggleCAT = [this] { SpeedBtn_CATClick(); };
    c.KeyerMessages = [this] { MenuItemSettingsKeyerClick(); };
    c.KeyerStatusGroup = []() -> TVestaDockGroup * { return KeyerStatus ? KeyerStatus->Group() : nullptr; };

    c.DXClusterConnect = [] {
        if (DXCluster)
            DXCluster->DXCButtonClick();
    };
    c.DXClusterSHDX = [] {
        if (DXCluster)
            DXCluster->SHDXButtonClick();
    };
    c.DXClusterForm = []() -> QWidget * { return DXCluster; };
    c.FrequenciesGroup = []() -> TVestaDockGroup * { return Frequencies ? Frequencies->Group() : nullptr; };

    c.SimulateContest = [] {
        if (Simulate) {
            Simulate->show();
            Simulate->raise();
        }
    };
    // The options' apply step reaches the statistics and the network windows.
    if (Options) {
        Options->Operations.StatisticsApplyOptions = [] { ApplyStatisticsOptions(); };
        Options->Operations.SetBroadcastAddress = [](const QString &) {
            if (MainWindow)
                MainWindow->ApplyNetworkOptions();
        };
        // The frequencies window follows its font and colours while they are changed.
        Options->Operations.FrequenciesSetFontSize = [](int Size) {
            if (Frequencies)
                Frequencies->SetFontSize(qBound(8, Size, 40));
        };
        Options->Operations.FrequenciesSetFontColor = [](const QColor &Color) {
            if (Frequencies)
                Frequencies->SetFontColor(Color);
        };
        Options->Operations.FrequenciesSetBackgroundColor = [](const QColor &Color) {
            if (Frequencies)
                Frequencies->SetBackgroundColor(Color);
        };
    }
    if (LogForm)
        LogForm->Peers.MessageItem = [this](const QString &Key) { return KeyerItem(Key); };
    UpdateCommandState();
}
