// The entry window: the log grid of the stored contacts, the entry line into which the operator
// types one contact at a time, its status line, the clock and backup timers, and the glue to the
// contest object, the rig object, the call search and the datagrams to outside software. It is
// the dock group "LogForm" on the window frame.
//
// The window's code is split by duty: log_form.cpp (building, the contest object's view,
// colours, focus, rig and score glue), log_form_grid.cpp (the log grid, the column layout, band
// and mode switching, the clock tick and the backups), log_form_keys.cpp (key handling, command
// words, typed frequencies), log_form_save.cpp (the save road, Force QSO, Clear QSO, Escape),
// log_form_waiting.cpp (contacts that wait while another station holds the table),
// log_form_search.cpp (call and locator typing, locator labels, the bearing timer) and
// log_form_notices.cpp (notices nobody asked for).
#pragma once
#include "core/bands.h"
#include "core/entry_view.h"
#include "core/qso_record.h"
#include "entry/entry_snapshot.h"
#include "entry/entry_services.h"
#include "entry/keyer_operations.h"
#include "entry/log_grid.h"
#include "entry/peer_operations.h"
#include "net/entry_link.h"
#include "net/outside_datagrams.h"
#include "platform/file_lock.h"
#include "platform/messages.h"
#include "rig/custom_keyer.h"
#include "rig/ssb_keyer.h"
#include "frame/dock_group.h"
#include <QColor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <array>
#include <deque>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class ITone;
class TCaseEdit;
class TComPort;
class TCustomLog;
class TDisplayQRV;
class TIniFile;
class TLocatorEdit;
class TNREdit;
class TPartialSearchEngine;
class TRSTEdit;
class TStation;
class TTimeEdit;
class TVFO;
class T_Options;

class T_LogForm : public TVestaGroupForm,
                  public IEntryView,
                  public IClockTickHost,
                  public INetworkMessageTarget,
                  public IEntryLink {
    Q_OBJECT
public:
    // MainIni: the main INI file that keeps the grid's layout in [LogGrid] (not owned; null:
    // the layout is not kept).
    explicit T_LogForm(QWidget *Parent = nullptr, TIniFile *MainIni = nullptr);
    ~T_LogForm() override;
    // The smallest the window's dock group gets.
    static constexpr QSize MinimumSize{480, 220};

    // The log grid with its band filter and score label above the entry line.
    TLogGrid *Grid = nullptr;
    // The entry line's panel: the controls stand under their grid columns.
    QWidget *PanelVnosPodatkov = nullptr;

    // Entry controls, named as the contest table's columns.
    QLineEdit *Date = nullptr;
    TTimeEdit *Time = nullptr;
    QComboBox *Band = nullptr;
    TCaseEdit *Call = nullptr;
    TRSTEdit *Sent_RST = nullptr;
    TRSTEdit *Received_RST = nullptr;
    TNREdit *Sent_QSO_number = nullptr;
    TNREdit *Received_QSO_number = nullptr;
    QComboBox *Mode = nullptr;
    TNREdit *Received_Exchange = nullptr;
    TLocatorEdit *Received_WWL = nullptr;
    TCaseEdit *Remarks = nullptr;
    QLabel *QSO_distance = nullptr;
    QLabel *QSO_azimuth = nullptr;
    QLabel *Duplicate_QSO = nullptr;
    QLabel *LabelFrequency = nullptr;
    QLabel *Label1 = nullptr;    // name and tab order of the focused control
    QLabel *LabelODX = nullptr;  // score line (the grid's)

    // Status line.
    QWidget *StatusPanel = nullptr;
    QLabel *PanelStatus = nullptr;
    TDisplayQRV *DisplayQRV = nullptr;
    QLabel *InLibReceived_WWL = nullptr;  // never shown
    // Slots 1 to 10; created on first use.
    std::array<QLabel *, 11> LocatorLabels{};

    QTimer *AzimuthChangeTimer = nullptr;
    QMenu *PopUpLogForm = nullptr;
    // The 500 ms clock tick (started with the window) and the table backups (ApplyOptions).
    TEntryClock *EntryClock = nullptr;
    TTableBackup *Backup = nullptr;
    TScoreInfo ScoreInfo;

    // The open contest; none while no contest is open.
    std::unique_ptr<TCustomLog> Log;
    std::unique_ptr<TStation> Station;
    // The CW keyer (a PC keyer or a WinKey; none until the port setup makes one) and the voice
    // keyer (log_form_keyer.cpp).
    std::unique_ptr<TCustomKeyer> KeyerThread;
    std::unique_ptr<TSSBKeyer> VoiceKeyer;
    // Set when the keyer has stopped.
    bool KeyerStopped = false;
    // The [SSB] options of the voice keyer (the options dialog's; empty: nothing selected).
    std::function<TSSBSettings()> SSBSettings;
    // The call search: the partial call search window's engine and list while that window
    // exists, else this engine (not owned; null: no search).
    TPartialSearchEngine *SearchEngine = nullptr;
    TOutsideDatagrams Datagrams;
    TPeerOperations Peers;
    // The tone output; null: the program's.
    ITone *Tone = nullptr;

    // Frequency when the previous contact was stored (Hz).
    qint64 LastSaveFrequency = 0;
    QPointer<QWidget> FocusedControl;
    QColor InputFontColor = Qt::black;
    QColor SelectedInputColor = QColor(128, 255, 128);
    QColor SelectedInputFontColor = Qt::black;
    // 0 normal entry, 1 browsing the grid, 2 opening a contest, 3 post-contest entry.
    int EntryMode = 0;
    int CallBufferPosition = -1;
    QString RecordingFile;
    // The keyer sent this contact's number: it stays until the line gets a new one.
    bool NumberSent = false;
    // The contact being typed has begun (Call holds more than the default call, or its number
    // was sent): its number is no longer renewed by the clock.
    bool ContactBegun() const;

    // Takes the contest object, binds it to the entry line and the grid, lays out the columns
    // of its type and clears the line (null: none). The previous object's table may close
    // afterwards.
    void SetLog(std::unique_ptr<TCustomLog> NewLog);
    // The contest type's columns in the grid, the entry controls shown and placed under them.
    void ApplyColumnLayout();
    // Places the entry controls under their grid columns (normal and post-contest entry only).
    void AlignEntryControls();
    // The options the window's timers take from the options dialog: the backup timer.
    void ApplyOptions();
    // The band texts of the Band list, and the mode list of the contest type.
    void SetBandList(const QStringList &Bands);
    void SetModeList(const QStringList &Modes);
    // Binds the rig object's events and, when there is a CAT port, the port with the [CAT] baud
    // rate and the model's line parameters (the rig object is left inactive then).
    void SetupStation();

    // Rig and keyer ports (log_form_rig.cpp). Owned by this window; the same object when CW and
    // CAT share a port.
    TComPort *CATPort = nullptr;
    TComPort *KeyerPort = nullptr;
    TKeyerOperations Keyer;
    // The main window's CAT button, whose font colour shows whether the rig answers.
    QPointer<QWidget> CATButton;
    // Rebuilds the keyer and the keyer and CAT ports from [_PortSetup] of Ini; with CatEnabled
    // the rig object goes on again on the new CAT port.
    void ApplyPortSetup(TIniFile &Ini, bool CatEnabled);
    // A new rig object in place of the current one (which is switched off and freed first).
    void ReplaceStation(std::unique_ptr<TStation> NewStation);
    // Serial data of CATPort go to the rig, else of KeyerPort to the keyer.
    void COMPortRxChar(TComPort *Sender);
    // The rig answered since the last tick (true) or not: the CAT button's colour.
    void OnRig(bool Responding);
    // "Error opening port <name>. CAT will not function! <message>"
    void CATError(const QString &Message);
    // An open port failed (a pulled adapter): "Lost <name>: <message>"; it opens again by
    // itself when the device is back.
    void PortLost(TComPort *Port, const QString &Message);
    // The CAT button's font colour.
    static QColor CATButtonColor(const QWidget *Button);
    static void SetCATButtonColor(QWidget *Button, const QColor &Color);

    // IEntryView
    bool HasControl(TEntryControl Control) const override;
    QString ControlText(TEntryControl Control) const override;
    void SetControlText(TEntryControl Control, const QString &Text) override;
    qint64 LabelFrequencyHz() const override { return FLabelFrequencyHz; }
    void FocusCall() override;
    bool HasLogGrid() const override { return true; }
    void ReopenLogGridAtEnd() override;
    TGridFilter LogGridFilter() const override;
    void SetLogGridFilter(const TGridFilter &Filter) override;
    void FilterLogGridToContact(const QString &Band, int Number) override;

    // IClockTickHost
    TClockOptions ClockOptions() const override;
    bool PlainEntry() const override;
    void ShowDateTime(const QString &DateText, const QString &TimeText) override;
    void RefreshTables() override;
    void UpdateNextNumber() override;
    QString NextNumberText() const override;
    void ShowClock(const QString &Number, const QString &TimeText) override;
    bool FollowContestFile() override;

    // Station network, cluster and spot windows (log_form_net.cpp).
    // INetworkMessageTarget
    int CurrentBandIndex() const override;
    void ShowFrequency(const QString &Payload) override;
    void ReceiveClusterData(int Source, const QString &Text) override;
    void ExecuteRemoteCommand(int Source, const QString &Command) override;
    // The receive handler of the station network.
    void OnNetworkMessage(QObject *Sender, const QString &Frame);
    // IEntryLink
    qint64 OperatingFrequency() const override { return CurrentFrequency(); }
    void TuneRig(qint64 Hz) override { SetRigFrequency(Hz); }
    void TuneRigMode(const QString &ModeText) override { SetRigMode(ModeText); }
    QString EntryBand() const override;
    int EntryBandIndex() const override { return CurrentBandIndex(); }
    QString EntryModeText() const override;
    QString EntryCall() const override;
    void SetEntryCall(const QString &CallText) override;
    void FocusEntryCall() override;
    // The frequency message of a rig frequency: band index, this computer's id, Hz.
    QString FrequencyPayload() const;
    // This computer's id in frequency messages.
    QString StationID;
    // Spot commands of the entry popup: the contact to the DX cluster (from the entry line, or
    // from the grid's current row when Call is empty; FromGrid keeps the grid's row), a sked to
    // the other stations, a manual spot into the band map.
    void AnnounceDXSpotClick(bool FromGrid);
    void SendSkedInfoClick(bool FromGrid);
    void AddToBandMapClick(bool ClearLine);

    // Focus an entry control when it can take the focus; never fails.
    void FocusEntryControl(QWidget *Edit);
    // After the grid's popup, a menu of the bar or a click beside the partial calls: the field
    // that last held the keys (else Call) has them again, unless a command put them into the
    // entry line itself.
    void ReturnKeysToEntryLine();
    // A window the operator opened has closed (a dialog of the menus, the keyer's windows): over
    // a contact being typed the field that last held the keys has them again, over an empty line
    // Call.
    void ReturnKeysAfterWindow();
    // The contact being typed and the field that holds the keys, held while the contest object
    // is built again (User data), and given back afterwards: the line as it was, the keys in
    // that field (over an empty line, Call). An edit under way holds the contact it put aside.
    void HoldEntryLine();
    void GiveBackHeldLine();
    // The next (Step 1) or previous (Step -1) entry control in tab order that has a tab stop and
    // is shown, wrapping around the entry line: Tab, Space and Enter never leave the entry line.
    void FocusNextEntryControl(QWidget *Control, int Step = 1);
    // A red status text; hides the band strip. Empty clears the warning.
    void ShowStatusWarning(const QString &Text);
    QString StatusText() const;
    QColor StatusColor() const;
    // The operator is typing a contact (Call, the received number or exchange, or a locator
    // beyond its preset letters): a box now would take the keys meant for the entry line.
    bool EntryLineHoldsTyping() const;
    // A notice the operator did not ask for (the notice shower this window sets): while a
    // contest is open it is held in the status line, else it is a box (log_form_notices.cpp).
    void TellNotice(const QString &Text, TMsgDlgType DlgType);
    // Shows Text in the status line and holds it there for NoticeReadMs and until the next
    // contact is stored, whichever is later; the status panel's tip lists the last notices.
    void HoldNotice(const QString &Text);
    bool NoticeHeld() const;
    // A contact was stored: the held notice may go once it has been shown long enough.
    void NoticeContactStored();
    // The last notices, newest first, each after its UTC time.
    QStringList PastNotices() const;
    int NoticeReadMs = 5000;
    static constexpr int PastNoticesKept = 20;
    // Clears the status line, unless a held notice is still to be read: the per-key search
    // would otherwise wipe it at the next key.
    void ClearStatus();
    // Runs a key command or a handler of the entry line: a failure is held in the status line
    // with the warning beep, never a box, so the keys typed on stay in the line. False when it
    // failed.
    bool LineCommand(const std::function<void()> &Work);

    // Stores the contacts that wait for the table, in order, until one cannot be stored (each
    // waits for the lock until LockWait at the latest); true when none waits any more.
    bool StoreWaitingContacts(const QDeadlineTimer &LockWait);
    int WaitingContacts() const { return int(FWaiting.size()); }
    // How long Enter waits for another station's lock before the contact waits behind the
    // line, how often a waiting contact is tried, and when a table that stays busy is told.
    static constexpr int EnterLockWaitMs = 250;
    static constexpr int WaitingRetryMs = 200;
    static constexpr int WaitingTryMs = 20;
    int WaitingTellMs = 10000;
    // How long a closing contest waits for the table to store the waiting contacts.
    int CloseWaitMs = 5 * 1500;
    // The file that keeps the waiting contacts on disk while the contest is open (empty: none
    // could be had); see entry/waiting_file.h.
    QString WaitingFile() const { return FWaitingFile; }
    // "Delete last QSO": the operator's latest contact, which may still wait for the table
    // (then it is taken out of the queue and never stored), else the grid's.
    void DeleteLastQSOClick();

    // Commands.
    void EscapeClick();
    void MenuItemClearQSO1Click();
    void ForceQSO1Click();
    // True when the text is a command word; the command has run.
    bool ExecuteCommandWord(const QString &Word);
    void TimeDblClick();
    // Browsing the grid (EntryMode 1) or normal entry; post-contest entry stays.
    void SetBrowseMode(bool On);
    // The current mode applied: report forms and lengths, the ZRS Maraton channel's tab stop,
    // the column layout and the rig's mode (run by every change of the Mode box).
    void ModeChange();
    // Next mode (Alt+M) and next band (Alt+B, the word QSY), wrapping around.
    void MenuItemChangeModeClick();
    void MenuItemChangeBandClick();
    // "Edit QSO": the number dialog preset with the entry line's number less one; on OK the
    // contact of that number on the band is opened for editing.
    void EditQSOClick();
    // Message keys (log_form_fkeys.cpp): KeyName "F1" ... "F10" sends the message, "SF1" ...
    // "SF10" edits the CW text or records the voice file; Sender is the menu item (null from the
    // entry line's keys).
    void FClick(const QString &KeyName, QAction *Sender = nullptr);
    void MessageKey(const QString &KeyName, QAction *Sender);
    void EditCWMessage(const QString &Key);
    // The call queued by "$C" can still be corrected; its buffer characters follow Call.
    bool CanCorrectCall();
    void CorrectSentCall();
    // The voice message file of "F1" ... "F10".
    QString VoiceFileOf(const QString &Key) const;
    // Tunes the rig into the band: nothing when it is there; else to the band's last frequency
    // when that lies in the band, or to the band's default frequency.
    void BandQSY(const QString &BandText);

    // ZRS Maraton rule checks (log_form_rules.cpp); they warn with a beep and never refuse.
    // The channel typed into the exchange of an FM contact: false when it was refused (the
    // focus comes back to the field).
    bool CheckFMChannel();
    bool CheckChannelRepeats(const QString &Channel, bool Beep);
    bool CheckTenMinuteRule(const QString &NewMode, bool Beep);

    // Keyer glue (log_form_keyer.cpp).
    // Replaces the keyer (null: none): the old one stops keying, is aborted and freed; the new
    // one's events come to this window.
    void SetKeyer(std::unique_ptr<TCustomKeyer> Keyer);
    void BindKeyerEvents(TCustomKeyer *Keyer);
    // The keyer keys only in "CW" and "C/S".
    void SetKeyingForMode();
    void ShowKeyerPanel(const QString &ModeText);
    void KeyerSetPTT(bool On);
    void AbortCWKeyer();
    void AbortVoiceKeyer();
    void StopAutoRepeat();
    void SetMonitor(bool SSB, bool On);
    void MenuItemCWFromKeyboardClick();
    void QRQClick();
    void QRSClick();
    void MenuItemAutorepeatONOFFClick();
    void MenuItemMonitorONOFFClick();
    void OnKeyerSent();
    void OnKeyerPTT();
    void OnKeyerSpeedChange();
    void OnKeyerBufferChange();
    void OnKeyerTerminate();
    // Voice messages: "No sound output device!" when there is none to play on.
    bool PlayVoiceMessage(const QString &FileName);
    bool RecordVoiceMessage(const QString &FileName);

    // Rig glue.
    TBandIndex BandIndex() const;
    qint64 CurrentFrequency() const;
    void SetRigFrequency(qint64 Hz);
    void SetRigMode(const QString &ModeText);
    void StoreCQFrequency();
    void RefreshScoreInfo() override;

    // Locator labels from "locator=kind" lines (at most ten shown).
    void ShowLocatorLabels(const QStringList &Locators, int Count);
    // A label click: its locator into Received_WWL.
    void LocatorLabelClick(int Slot);

    // Handlers (public for the tests and the benchmark).
    void CallChange();
    // Whether a typed call's search waits for the next turn of the event loop, and that search
    // run now.
    bool CallSearchPending() const { return FCallSearchPending; }
    void FinishCallSearch() const;
    void Received_WWLChange();
    void AzimuthChangeTimerTimer();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    friend class TEntryKeys;
    class TGridHost;
    void BuildControls(TIniFile *MainIni);
    void BuildGrid(TIniFile *MainIni);
    void BuildServices();
    // The grid keys of Call and Remarks (Page Up/Down, Ctrl+Home/End); true when consumed.
    bool GridKey(QKeyEvent *Event);
    void BandChange();
    // What a command could not do while another station holds the table, told in the status
    // line: each part follows by itself once the table is free.
    void TellTableWaits(const QStringList &Parts);
    // Runs Work; a busy table adds What to Waits instead of failing.
    static void TableStep(QStringList &Waits, const QString &What, const std::function<void()> &Work);
    // Sent_QSO_number := the contest type's next number; the clock's tick leaves a begun
    // contact's number alone (Always: a band change renumbers it).
    void FollowNextNumber(bool Always);
    // The band change's number: the new band's next one, or the one a begun contact was shown
    // with on that band before.
    void FollowBandNumber();
    void BuildPopupMenu();
    void BuildKeyers();
    // The keyer steps of the port setup, done by the keyer objects.
    void BindKeyerOperations();
    void FreeKeyers();
    bool CWMode() const;
    QList<QWidget *> EntryControls() const;
    // The entry controls in tab order: the grid's column order at the last column layout.
    QList<QWidget *> FTabOrder;
    QWidget *ControlOf(TEntryControl Control) const;
    const T_Options &Opt() const;
    ITone &ToneOut() const;

    // Keys (log_form_keys.cpp). Each returns true when it consumed the key.
    bool KeyDown(QWidget *Sender, QKeyEvent *Event);
    bool CallKeyDown(QWidget *Sender, QKeyEvent *Event);
    bool Received_WWLKeyDown(QKeyEvent *Event);
    bool ControlKeyPress(QWidget *Sender, QChar Key);
    bool LocatorKeyPress(QChar Key);
    void KeyUp(QWidget *Sender, QKeyEvent *Event);
    bool ControlKeyUp(QKeyEvent *Event);
    void OpenSearchLink(const QString &Text);
    // A frequency typed into Call: four or more digits (kHz), or ";" and three digits (kHz within
    // the band's MHz). False for any other text.
    bool TypedFrequency(const QString &Text, qint64 &Hz) const;

    // Save road (log_form_save.cpp).
    void SaveRoad();
    // A contact Enter or Force QSO hands to the table: the line as it was, and what Enter
    // announces once the contact is stored (Force QSO announces nothing).
    struct TWaitingContact {
        TEntrySnapshot Line;
        TQSORecord Record;
        bool Announce = false;
        QString Call, Time, Exchange, OwnCall;
        qint64 Frequency = 0;
        bool AwayFromCQ = false;
        QDateTime Entered;  // UTC of Enter
        // Read back from the waiting file at the contest's opening: it may be in the table
        // already (a run ended between the store and the file's update).
        bool FromFile = false;
    };
    TWaitingContact TakeContact(bool Announce, qint64 Frequency);
    // How a store ended; Problem is what the operator is told: it names the contact, never the
    // statement or the engine's words.
    struct TStoreResult {
        bool Stored = false;
        bool Busy = false;   // another station holds the table
        bool Clash = false;  // the same contact is in the table already
        QString Problem;
    };
    // Stores the entry line, waiting for another station's lock until LockWait at the latest,
    // so a save's statements together wait it once. Nothing is told here.
    TStoreResult StoreEntry(const QDeadlineTimer &LockWait);
    // A new contact is stored after the contacts that wait for the table; while they still
    // wait, it waits too (Busy) once its values pass. An edit is stored at once.
    TStoreResult StoreInOrder(bool Editing, const QDeadlineTimer &LockWait);
    // A store that failed: the reason held in the status line with the warning beep, never a
    // box; the line keeps the contact and the focus goes to the field at fault.
    void RefuseStore(const QString &Problem);
    QWidget *FieldAtFault() const;
    // The contact of the last refusal, so that a next contact typed on blind onto it is never
    // stored as a mix of the two. The field at fault may be edited freely. Any other field whose
    // text changed while it had the keys is suspect, unless the operator retyped it (emptied
    // it, or typed over its whole text selected), confirmed it (Enter, Space or Tab with its
    // whole text selected) or its text is the refused one again. While a field is suspect the
    // line is not stored. The mark goes when the contest object numbers the line (stored,
    // cleared, a contact loaded for editing).
    struct TRefusal {
        QPointer<QLineEdit> Fault;
        QHash<QLineEdit *, QString> Values;  // each field's text at the refusal
        QSet<QLineEdit *> Touched;
        QSet<QLineEdit *> Anew;
    };
    std::optional<TRefusal> FRefusal;
    QList<QLineEdit *> GuardedFields() const;
    void WatchRefusedLine();
    void NoteKeyOverWholeField(QWidget *Control);
    QList<QLineEdit *> SuspectFields() const;
    // Enter and Force QSO refuse a line with suspect fields; the notice names the refused
    // contact and the fields.
    bool RefuseMixedContact();
    // What Enter announces of a stored contact (datagram, band map and cluster spots); a
    // failure is told in the status line and never touches the contact.
    void AnnounceStored(const TWaitingContact &Contact);
    // Contacts that wait while another station holds the table (log_form_waiting.cpp): Enter
    // keeps the contact, clears the line for the next one at once and stores the kept ones in
    // order as soon as the table is free; the numbers follow them. Only a table that stays
    // busy (WaitingTellMs) or cannot be written is told.
    std::deque<TWaitingContact> FWaiting;
    QTimer *FWaitingTimer = nullptr;
    QElapsedTimer FWaitingSince;
    bool FWaitingTold = false;
    QString FWaitingProblem;  // the last problem told of a waiting contact
    void HoldContact(TWaitingContact Contact);
    TStoreResult StoreWaiting(TWaitingContact &Contact, const QDeadlineTimer &LockWait);
    int HeldNumber(const QString &BandText) const;
    // A contest closing: the waiting contacts are stored while the table allows, the rest named
    // in a message, so that none goes without a word.
    void LetGoOfWaitingContacts();
    // The waiting file of this station and instance, locked, and the contacts it holds back
    // into the queue (those the store would refuse named in a message); a file that cannot be
    // read is named and kept aside.
    void TakeWaitingFile();
    // The queue written to the waiting file (the file removed when the queue is empty); false,
    // with the reason told in the status line, when it could not be written.
    bool KeepWaitingOnDisk();
    void StartWaitingTimer();
    // The waiting contact of the band with that number; null when none waits.
    const TWaitingContact *WaitingContact(const QString &BandText, int Number) const;
    // A contact named whole for the operator: date, time, band, number, call, received number,
    // locator and operator.
    static QString NamedContact(const TQSORecord &Record);
    QString FWaitingFile;
    TFileLock FWaitingLock;
    bool FWaitingOnDisk = false;  // the file holds the queue as it stands
    bool FFollowingFile = false;  // the contest is being read again from its moved file
    // A refused Enter: the focus to the first missing field in tab order, and the status line
    // names it unless the focus goes where Enter moves it anyway. False when no field shown is
    // missing.
    bool FocusFirstMissingField(QWidget *Sender);
    QWidget *NextEntryControl(QWidget *Control, int Step) const;

    // Focus and colours.
    void EditEnter(QWidget *Control);
    void EditExit(QWidget *Control);
    // Leaving an entry control: the exit handlers of Call, Remarks and Received_QSO_number,
    // then the exit colours.
    void ControlExit(QWidget *Control);
    void CallExit();
    void Received_QSO_numberExit();
    void Received_ExchangeExit();
    void RejectChannel(const QString &Text);
    void Warn(const QString &Text);
    // The entry line's date and time, and its sent number.
    QDateTime EntryDateTime() const;
    int EntryNumber() const;
    void PaintControl(QWidget *Control, const QColor &Background, const QColor &Font);
    void SetStatusColor(const QColor &Color);
    void FormActivate();
    void FormDeactivate();

    // Rig events.
    void OnChangeFrequency(TVFO *Sender);
    void OnChangeMode(TVFO *Sender);
    void OnChangeActive(TVFO *Sender);
    void ShowFrequency(qint64 Hz);
    // The rig object switched off (close telegram first), the ports let go and freed.
    void FreeRigAndPorts();
    void FreePorts();
    TComPort *NewPort(const QString &Name);
    TIniFile *FRigIni = nullptr;

    bool LastSearchDupe() const;
    // Ends the status line while the duplicate state comes from the search's snapshot (another
    // station holds the table); the next number's refresh looks it up again when it is shown.
    static constexpr QLatin1String SnapshotNote{" (from snapshot: table busy)"};
    TPartialSearchEngine *Engine() const;
    // A key typed into Call is drawn first; its search runs on the next turn of the event loop,
    // once for a burst of keys. Any other key, a click or leaving the field runs it at once, so
    // that Enter and the commands see the search of the call as it stands.
    void CallTextChanged();
    bool EndsTyping(QObject *Watched, QEvent *Event) const;
    QTimer *FCallSearchTimer = nullptr;
    bool FCallEdited = false;
    mutable bool FCallSearchPending = false;
    // The call search, through the search window's list when there is one.
    void SearchCall();
    // A broad call search lists its first calls at once; the rest of the list follows on the
    // next idle turn, or at once before anything acts on the call.
    QTimer *FCompleteListTimer = nullptr;
    QObject *FCompleteListArm = nullptr;  // starts the timer once the first pass is painted
    bool CallSearchUnfinished() const;
    void RunPendingCallSearch() const;
    void CompleteSearchList() const;
    // The bands and locators known of the searched call; again once its list is complete.
    void ShowSearchFacts(const TPartialSearchEngine *Engine, bool Dupe, bool Warned);
    // The bearing to the locator, its timer for the rotor restarted; a text that gives no
    // bearing stops the timer and shows none.
    void ShowBearing(const QString &WWL);
    bool FSearchFactsShown = false;
    bool FLastWarned = false;
    // The numbers a begun contact was shown with on the bands it left, by band; forgotten when
    // the contest object numbers the line.
    struct TBegunNumber {
        QString Number;
        bool Sent = false;
    };
    QHash<QString, TBegunNumber> FBegunNumbers;
    QString FNumberBand;  // the band of the number Sent_QSO_number shows
    // The contact being typed when a stored one was loaded for editing: given back to the line
    // when the edit ends.
    struct TKeptLine {
        QString Band, Mode, Date, Time, Call, Sent_RST, Received_RST, Sent_QSO_number, Received_QSO_number,
            Received_WWL, Received_Exchange, Remarks;
        bool NumberSent = false;
        QHash<QString, TBegunNumber> BegunNumbers;
        QString NumberBand;
    };
    std::optional<TKeptLine> FKeptLine;
    std::optional<TKeptLine> CurrentLine() const;
    void KeepEntryLine();
    // The kept line back into the entry line; false when there was none to give back.
    bool RestoreKeptLine();
    // The line held by HoldEntryLine and the field that had the keys.
    std::optional<TKeptLine> FHeldLine;
    QPointer<QWidget> FHeldField;
    // The keys to Field when it is an entry control that can take them, else to Call.
    void FocusField(QWidget *Field);
    QString FHeldNotice;  // a notice held in the status line until read
    QElapsedTimer FHeldNoticeSince;
    bool FHeldNoticeStored = false;  // a contact was stored since it was told
    QStringList FPastNotices;
    void SearchByLocator(const QString &Locator);

    qint64 FLabelFrequencyHz = 0;
    std::unique_ptr<TGridHost> FGridHost;
    bool FLastDupe = false;
    // The earlier contact the grid's rows were last painted highlighting (number 0: none).
    QString FPaintedDupeBand;
    int FPaintedDupeNumber = 0;
    int FWWLTag = 0;          // Received_WWL's tag: the label slot Down arrow picks
    int FDistanceTag = 0;
    int FAzimuthTag = -1;
    std::unique_ptr<T_Options> FOwnOptions;
    QWidget *FModeView = nullptr;
};

// The grid's view of the window; a class of its own since the window's EntryMode is a field.
class T_LogForm::TGridHost : public ILogGridHost {
public:
    explicit TGridHost(T_LogForm &Form) : FForm(Form) {}
    QString CurrentBand() const override;
    QString CurrentMode() const override;
    int EntryMode() const override { return FForm.EntryMode; }
    void SetEntryMode(int Mode) override { FForm.EntryMode = Mode; }
    int DupeSentQSONumber() const override;
    void FocusEntryControl() override { FForm.FocusCall(); }
    void RefreshScoreInfo() override { FForm.RefreshScoreInfo(); }
    void KeepEntryLine() override { FForm.KeepEntryLine(); }
    void ForgetKeptLine() override { FForm.FKeptLine.reset(); }

private:
    T_LogForm &FForm;
};
