// Commands of the main window's menus and speed buttons that other windows carry out (export
// and import, statistics, rig and keyer setup, DX cluster, publishing, the contest simulator),
// and the forms of those windows. Each is empty until its window exists; the main window's item
// or button stays disabled while its command is empty.
#pragma once
#include <QString>
#include <functional>

class QWidget;
class TVestaDockGroup;

struct TMainCommands {
    // Import/Export.
    std::function<void()> ExportWizard;
    std::function<void(const QString &FileName)> ExportToADIF;  // after the main window's save dialog
    std::function<void()> ExportToCabrillo;
    std::function<void()> ContestReport;
    std::function<void()> Notes;
    std::function<void()> ExportQSOsToTxt;
    std::function<void()> ExportToSOTAActivator;
    std::function<void()> ExportToSOTAChaser;
    std::function<void()> ImportFromTropolog;
    std::function<void()> ImportFromADIF;
    std::function<void()> ImportFromCabrillo;

    // View > Statistics and its speed button: the statistics window on the contest table.
    std::function<void()> ShowStatistics;
    // Settings > Port setup: the dialog on MainIni, then the port setup applied.
    std::function<void()> PortSetup;
    // Settings > CW/SSB keyer: the keyer messages form, modal.
    std::function<void()> KeyerMessages;
    // Test menu.
    std::function<void()> SimulateContest;
    std::function<void()> ShowStatusBar;

    // Speed buttons.
    std::function<void()> ToggleCAT;
    std::function<void()> DXClusterConnect;
    std::function<void()> DXClusterSHDX;
    std::function<void()> Publish;
    std::function<void()> FTPUpload;

    // The dock groups of windows the View menu shows and hides, and the plain forms.
    std::function<TVestaDockGroup *()> KeyerStatusGroup;
    std::function<TVestaDockGroup *()> ShortStatisticsGroup;
    std::function<TVestaDockGroup *()> QSOMapGroup;
    std::function<TVestaDockGroup *()> FrequenciesGroup;
    std::function<QWidget *()> DXClusterForm;
    std::function<QWidget *()> DBFForm;
};
