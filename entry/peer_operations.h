// Operations of the windows and objects around the entry line that the program does not have
// yet: the keyers, the band map and DX cluster, the main window's commands, the small dialogs,
// the clock window, the short statistics and the QSO map. The entry window calls them by these
// names; each does nothing while it is empty. Tests set them to watch the calls.
#pragma once
#include <QString>
#include <functional>

class QAction;

struct TPeerOperations {
    // Keyers.
    // The main window's message item of a key name ("F1" ... "F10", "SF1" ... "SF10").
    std::function<QAction *(const QString &KeyName)> MessageItem;

    // Band map and DX cluster.
    std::function<void(const QString &Call, const QString &Time, const QString &SpotType, const QString &Spotter,
                       const QString &Remarks, qint64 Hz)>
        AddSpotToBandMap;
    std::function<void(const QString &Call, const QString &Exchange, qint64 Hz)> SpotQSO;
    // A rig frequency change: the frequency message (payload) to the other stations and the
    // own frequencies window, when the options say so.
    std::function<void(const QString &Payload)> SendFrequency;
    // The entry line changed band: the packet spots list follows when asked to.
    std::function<void(const QString &Band)> PacketSpotsFollowBand;

    // Main window.
    std::function<void()> PostContestCommand;
    std::function<void()> FileExit;
    std::function<void()> UpdateTitle;
    // Opens the contest again from its files, keeping the entry line; false when it cannot be
    // done now (a dialog is open) and the contest stays as it is.
    std::function<bool()> ReopenContest;
    std::function<bool()> MainWindowCreated;  // FocusEntryControl waits for it (true when empty)

    // Dialogs: the operator dialog (true on OK) and the date and time dialog (true on OK, with
    // the texts written back).
    std::function<bool()> OperatorDialog;
    std::function<bool(QString &Date, QString &Time)> DateTimeDialog;

    // Mode and band switching: the next-band and next-mode commands (the entry window sets
    // them to its own commands when it is built).
    std::function<void()> NextBand;
    std::function<void()> NextMode;
    // The band map window centres on the rig's frequency.
    std::function<void(qint64 Hz)> BandMapSetFrequency;

    // The edit-by-number dialog (preset with the band's last number; on OK the grid's
    // EditQSOByNumber loads the contact).
    std::function<void()> EditQSO;

    // Entry popup commands of the keyer and spot glue.
    std::function<void()> AnnounceDXSpot;
    std::function<void()> SendSkedInfo;
    std::function<void(bool ClearLine)> AddToBandMap;

    // The clock window, while it exists: "#" and the next number, and the UTC time.
    std::function<void(const QString &Number, const QString &Time)> ClockSetTexts;

    // Short statistics (reverse bearing label) and the QSO map.
    std::function<void(const QString &Text)> ShowReverseBearing;
    std::function<void(const QString &Locator)> QSOMapSetLocator;
    // The multiplier window, given the contest table's path.
    std::function<void(const QString &Path)> MultiplierSetTableName;

    // Opens a link in the browser (Alt+G).
    std::function<bool(const QString &Url)> OpenUrl;
};

// Calls an operation when it is set.
template <class TOperation, class... TArgs>
void CallPeer(const TOperation &Operation, TArgs &&...Args)
{
    if (Operation)
        Operation(static_cast<TArgs &&>(Args)...);
}
