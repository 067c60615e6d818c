// The save road of the entry line and the commands that clear, force or abandon an entry.
#include "core/contact_checks.h"
#include "core/frequency.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "frame/handler_guard.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/messages.h"
#include "platform/tone.h"
#include <sqlite3.h>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <exception>
#include <optional>
#include <utility>

namespace {

// Runs one announcement; what went wrong, or an empty text.
template <class TWork>
QString Failure(TWork &&Work)
{
    try {
        return Work();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A failed announcement of a stored contact is told in the status line and never touches the
// contact.
void TellFailure(T_LogForm &Form, const QString &What, const QString &Problem)
{
    if (!Problem.isEmpty())
        Form.ShowStatusWarning(QStringLiteral("QSO saved, but %1 failed: %2").arg(What, Problem));
}

template <class TWork>
void Announce(T_LogForm &Form, const QString &What, TWork &&Work)
{
    TellFailure(Form, What, Failure(std::forward<TWork>(Work)));
}

}

QList<QLineEdit *> T_LogForm::GuardedFields() const
{
    return {Date, Time, Call, Sent_RST, Received_RST, Sent_QSO_number, Received_QSO_number, Received_Exchange,
            Received_WWL, Remarks};
}

void T_LogForm::WatchRefusedLine()
{
    for (QLineEdit *edit : GuardedFields())
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // A change while the field has the keys is the operator's (typed, pasted, a label
            // picked); the program's own (the clock, a mode's report form) are not.
            if (!FRefusal || edit == FRefusal->Fault || !edit->hasFocus())
                return;
            FRefusal->Touched.insert(edit);
            if (edit->text().isEmpty())
                FRefusal->Anew.insert(edit);
        });
}

void T_LogForm::NoteKeyOverWholeField(QWidget *Control)
{
    // The entry line's fields are never entered selected: a whole text selected is the
    // operator's doing, and the key that follows replaces it or keeps it knowingly.
    auto *edit = qobject_cast<QLineEdit *>(Control);
    if (FRefusal && edit && FRefusal->Values.contains(edit) && !edit->text().isEmpty()
        && edit->selectedText().size() == edit->text().size())
        FRefusal->Anew.insert(edit);
}

QList<QLineEdit *> T_LogForm::SuspectFields() const
{
    QList<QLineEdit *> suspects;
    if (!FRefusal)
        return suspects;
    QList<QWidget *> order = FTabOrder;
    for (QLineEdit *edit : GuardedFields())
        if (!order.contains(edit))
            order << edit;
    for (QWidget *control : order) {
        auto *edit = qobject_cast<QLineEdit *>(control);
        const auto refused = edit ? FRefusal->Values.constFind(edit) : FRefusal->Values.cend();
        if (refused != FRefusal->Values.cend() && edit != FRefusal->Fault && FRefusal->Touched.contains(edit)
            && !FRefusal->Anew.contains(edit) && edit->text() != *refused)
            suspects << edit;
    }
    return suspects;
}

namespace {

QString GuardedFieldName(const T_LogForm &Form, const QLineEdit *Edit)
{
    if (Edit == Form.Date)
        return QStringLiteral("date");
    if (Edit == Form.Time)
        return QStringLiteral("time");
    if (Edit == Form.Call)
        return QStringLiteral("call");
    if (Edit == Form.Sent_RST)
        return QStringLiteral("sent report");
    if (Edit == Form.Received_RST)
        return QStringLiteral("received report");
    if (Edit == Form.Sent_QSO_number)
        return QStringLiteral("sent number");
    if (Edit == Form.Received_QSO_number)
        return QStringLiteral("received number");
    if (Edit == Form.Received_Exchange)
        return QStringLiteral("exchange");
    if (Edit == Form.Received_WWL)
        return QStringLiteral("locator");
    return QStringLiteral("remarks");
}

}

bool T_LogForm::RefuseMixedContact()
{
    const QList<QLineEdit *> suspects = SuspectFields();
    if (suspects.isEmpty())
        return false;
    // The refused contact as it was typed: the fields of the contact the operator types, in the
    // line's order.
    QStringList refused;
    for (QWidget *control : FTabOrder) {
        auto *edit = qobject_cast<QLineEdit *>(control);
        if (!edit || edit == Date || edit == Time || edit == Sent_QSO_number || edit == Sent_RST
            || edit == Received_RST || !edit->isVisible())
            continue;
        const QString value = FRefusal->Values.value(edit);
        if (!value.isEmpty())
            refused << value;
    }
    QStringList fields;
    for (const QLineEdit *edit : suspects)
        fields << QStringLiteral("%1 '%2'").arg(GuardedFieldName(*this, edit), edit->text());
    const bool one = suspects.size() == 1;
    QLineEdit *fault = FRefusal->Fault;
    const QString faultText = fault ? QStringLiteral("%1 '%2'").arg(GuardedFieldName(*this, fault),
                                                                    FRefusal->Values.value(fault))
                                    : QStringLiteral("contact");
    ToneOut().Play(WarningBeep());
    HoldNotice(QStringLiteral("The contact was not stored: %1 %2 typed on after the refused %3 (%4). Retype %5, or"
                              " select %6 whole and press Enter to keep it.")
                   .arg(fields.join(QStringLiteral(", ")), one ? QStringLiteral("was") : QStringLiteral("were"),
                        faultText, refused.join(QLatin1Char(' ')), one ? QStringLiteral("it") : QStringLiteral("them"),
                        one ? QStringLiteral("it") : QStringLiteral("each")));
    // The keys stay where a refusal puts them: keys typed on blind add to the refused value.
    if (fault) {
        FocusEntryControl(fault);
        fault->setCursorPosition(int(fault->text().size()));
    }
    return true;
}

bool T_LogForm::FollowContestFile()
{
    // Has the file at the table's path been replaced (a backup renamed over it) or deleted since
    // the connection opened it?
    if (FFollowingFile || !Log || !Log->Database() || !Log->Database()->FileMoved())
        return true;
    if (!Peers.ReopenContest)
        return false;
    // The contacts that wait for the table go into the file now at the path: they are kept
    // aside while the contest closes, which would otherwise store them into the old file.
    const bool onDisk = FWaitingOnDisk;
    std::deque<TWaitingContact> waiting = std::exchange(FWaiting, {});
    FFollowingFile = true;
    bool reopened = false;
    try {
        reopened = Peers.ReopenContest();
    } catch (...) {
    }
    FFollowingFile = false;
    // The contest opened again read the waiting file of this station: it holds the same
    // contacts in the same order, each checked against the table before it is stored.
    if (Log && onDisk && FWaitingOnDisk)
        waiting.clear();
    while (!FWaiting.empty()) {
        waiting.push_back(std::move(FWaiting.front()));
        FWaiting.pop_front();
    }
    FWaiting = std::move(waiting);
    if (FWaiting.empty())
        return reopened;
    if (!Log) {
        // The contest could not be opened again: the waiting contacts are named.
        LetGoOfWaitingContacts();
        return false;
    }
    if (FWaitingTimer && !FWaitingTimer->isActive())
        FWaitingTimer->start();
    return reopened;
}

void T_LogForm::SaveRoad()
{
    if (RefuseMixedContact())
        return;
    // A contact never goes into a file that is no longer the contest's.
    if (!FollowContestFile()) {
        RefuseStore(QStringLiteral("The contest file was replaced on disk and could not be read again: press Enter"
                                   " again"));
        return;
    }
    // An edit waits for another station's lock the designed while. A new contact waits only a
    // moment: then it waits for the table behind the line, which is free for the next contact.
    const bool editing = Log->EntryState == 1;
    const QDeadlineTimer lockWait(editing ? TDatabase::BusyTimeoutMs : EnterLockWaitMs);
    const qint64 current = CurrentFrequency();
    // The CQ frequency's band map spot goes out before the store; its failure never blocks it.
    QString cqSpotProblem;
    if (current == LastSaveFrequency) {
        TBusyDeadline wait(Log->Database(), lockWait);
        cqSpotProblem = Failure([this] {
            StoreCQFrequency();
            return QString();
        });
    }
    // What the announcements need, read before the store clears the line.
    TWaitingContact contact = TakeContact(true, current);

    // The contact is stored first: an announcement that fails must never lose it, and a contact
    // that could not be stored is announced nowhere. Contacts that wait for the table go first.
    const int scoreRefreshes = ScoreInfo.Refreshes();
    const TStoreResult result = StoreInOrder(editing, lockWait);
    if (!result.Stored && result.Busy && !editing) {
        LastSaveFrequency = CurrentFrequency();
        HoldContact(std::move(contact));
        TellFailure(*this, QStringLiteral("the CQ frequency spot"), cqSpotProblem);
        return;
    }
    if (!result.Stored) {
        RefuseStore(result.Problem);
        return;
    }
    TBusyDeadline wait(Log->Database(), lockWait);
    TellFailure(*this, QStringLiteral("the CQ frequency spot"), cqSpotProblem);
    AnnounceStored(contact);
    LastSaveFrequency = CurrentFrequency();
    // The store's change event has refreshed the score line and the multiplier window, unless
    // the table could not answer then.
    if (ScoreInfo.Refreshes() == scoreRefreshes)
        RefreshScoreInfo();
    if (EntryMode == 3)
        FocusEntryControl(Time);
    else
        FocusEntryControl(Call);
    HoldNotice(Log->SaveNotice);
}

T_LogForm::TWaitingContact T_LogForm::TakeContact(bool Announce, qint64 Frequency)
{
    TWaitingContact contact{TEntrySnapshot(*this), TQSORecord(), Announce, Call->text(), Time->text(),
                            Received_Exchange->text(), Log->OwnCall, Frequency, false, Clock::UtcNow(), false};
    // A number that is not one is refused by the store, which reads it again.
    Quietly([&] { contact.Record = Log->ReadEntry(); });
    contact.Record.Freq = FrequencyToFreqText(LabelFrequencyHz());
    const TBandData *band = Log->BandData(BandIndex());
    contact.AwayFromCQ = Frequency != (band ? band->CQFrequency : 0);
    return contact;
}

void T_LogForm::AnnounceStored(const TWaitingContact &Contact)
{
    if (!Contact.Announce)
        return;
    Announce(*this, QStringLiteral("the contact datagram"), [&] {
        QString error;
        Datagrams.BroadcastContactInfo(Contact.OwnCall, Contact.Record, &error);
        return error;
    });
    if (Opt().CheckAddQSOsToBandMap->isChecked() && Contact.AwayFromCQ)
        Announce(*this, QStringLiteral("the band map spot"), [&] {
            CallPeer(Peers.AddSpotToBandMap, Contact.Call, Contact.Time, QStringLiteral("Q"), QString(), QString(),
                     Contact.Frequency);
            return QString();
        });
    if (Opt().CheckAddQSOsToCluster->isChecked() && Contact.AwayFromCQ)
        Announce(*this, QStringLiteral("the cluster spot"), [&] {
            CallPeer(Peers.SpotQSO, Contact.Call, Contact.Exchange, Contact.Frequency);
            return QString();
        });
}

T_LogForm::TStoreResult T_LogForm::StoreInOrder(bool Editing, const QDeadlineTimer &LockWait)
{
    if (Editing || StoreWaitingContacts(LockWait))
        return StoreEntry(LockWait);
    // Contacts wait for the table before this one: it waits behind them, once its values pass.
    TStoreResult result;
    try {
        Log->CheckEntry();
        result.Busy = true;
    } catch (const EConvertError &error) {
        result.Problem = error.Message();
    } catch (...) {
        result.Problem = QStringLiteral("The contact was not stored.");
    }
    return result;
}

T_LogForm::TStoreResult T_LogForm::StoreEntry(const QDeadlineTimer &LockWait)
{
    // A failed store keeps the line as it was typed, so a clash is looked up from it afterwards.
    const auto storedAlready = [this]() -> std::optional<TQSORecord> {
        std::optional<TQSORecord> stored;
        Quietly([&] {
            const TQSORecord record = Log->ReadEntry();
            if (Log->IsStored(record))
                stored = record;
        });
        return stored;
    };
    TStoreResult result;
    TBusyDeadline wait(Log->Database(), LockWait);
    try {
        Log->SaveEntry();
        result.Stored = true;
        NoticeContactStored();
    } catch (const EDatabaseError &error) {
        if (error.IsBusy()) {
            result.Busy = true;
            result.Problem = QStringLiteral("The contest table is busy (another station is writing): press Enter again");
        } else if (const std::optional<TQSORecord> stored =
                       error.Code() == SQLITE_CONSTRAINT ? storedAlready() : std::nullopt) {
            result.Clash = true;
            result.Problem = QStringLiteral("%1 at %2 is already logged with number %3")
                                 .arg(stored->Call, stored->Time)
                                 .arg(stored->Sent_QSO_number);
        } else if (error.Code() == SQLITE_NOTFOUND) {
            result.Problem = error.Message();  // the edited contact is gone: our own words
        } else {
            result.Problem = QStringLiteral("The contact was not stored: the contest table cannot be written. Check the"
                                            " disk and the contest folder, then press Enter again.");
        }
    } catch (const EConvertError &error) {
        result.Problem = error.Message();
    } catch (...) {
        result.Problem = QStringLiteral("The contact was not stored.");
    }
    return result;
}

QWidget *T_LogForm::FieldAtFault() const
{
    if (!IsEntryCallText(Call->text()))
        return Call;
    bool dateStored = false;
    Quietly([&] { dateStored = IsContactDate(ParseDMY(Date->text())); });
    return dateStored ? static_cast<QWidget *>(Call) : Date;
}

void T_LogForm::RefuseStore(const QString &Problem)
{
    // The refused contact stays in the line and the keys go to the field at fault, its caret
    // after the text: keys typed on blind for the next contact are added to the refused value,
    // and what they add to the other fields keeps the line from being stored until the
    // operator has looked at them. No field is suspect here (Enter refuses those first), so
    // the line as it stands is the refused contact.
    ToneOut().Play(WarningBeep());
    HoldNotice(Problem);
    QWidget *field = FieldAtFault();
    FRefusal = TRefusal{qobject_cast<QLineEdit *>(field), {}, {}, {}};
    for (QLineEdit *edit : GuardedFields())
        FRefusal->Values.insert(edit, edit->text());
    FocusEntryControl(field);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setCursorPosition(int(edit->text().size()));
}

void T_LogForm::ForceQSO1Click()
{
    if (!Log || RefuseMixedContact() || !FollowContestFile() || !Log)
        return;
    const QString call = Call->text();
    const QString received = Received_QSO_number->text();
    const QString wwl = Received_WWL->text();
    if (call.isEmpty())
        Call->SetText(MissingCall);
    if (received.isEmpty())
        Received_QSO_number->SetText(QStringLiteral("0"));
    Received_WWL->SetText(wwl.left(6).leftJustified(6, QLatin1Char('?')));
    // As Enter: a new contact waits for another station's lock a moment, then behind the line.
    const bool editing = Log->EntryState == 1;
    const QDeadlineTimer lockWait(editing ? TDatabase::BusyTimeoutMs : EnterLockWaitMs);
    TWaitingContact contact = TakeContact(false, CurrentFrequency());
    const TStoreResult result = StoreInOrder(editing, lockWait);
    if (!result.Stored && result.Busy && !editing) {
        HoldContact(std::move(contact));
        return;
    }
    if (!result.Stored) {
        // Not stored: the line is given back as it was typed.
        Call->SetText(call);
        Received_QSO_number->SetText(received);
        Received_WWL->SetText(wwl);
        RefuseStore(result.Problem);
        return;
    }
    HoldNotice(Log->SaveNotice);
}

void T_LogForm::MenuItemClearQSO1Click()
{
    ShowStatusWarning(QString());
    QStringList waits;
    if (Log) {
        // The line is cleared without a table another station holds; its number then comes from
        // what is known without it, or follows on the clock.
        TBusyDeadline wait(Log->Database(), QDeadlineTimer(EnterLockWaitMs));
        TableStep(waits, QStringLiteral("the number"), [this] {
            Log->ClearEntry();  // an edit keeps its contact's number (Escape leaves the edit)
        });
        if (!waits.isEmpty())
            FocusCall();
    }
    ModeChange();
    TellTableWaits(waits);
}

void T_LogForm::EscapeClick()
{
    AbortVoiceKeyer();
    if (!RecordingFile.isEmpty()) {
        PanelStatus->clear();
        RecordingFile.clear();
        KeyerSetPTT(false);
    } else {
        AbortCWKeyer();
    }
    StopAutoRepeat();
    if (EntryMode == 1)
        SetBrowseMode(false);
    if (Log && Log->EntryState == 1)
        Log->CancelEdit();
    FocusEntryControl(Call);
}
