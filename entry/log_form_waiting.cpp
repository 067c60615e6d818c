// Contacts that wait while another station holds the contest table. Enter does not fail for a
// lock another station holds a few seconds: the contact is kept as the line held it, the line
// is cleared for the next contact at once (the keys typed meanwhile belong to that one), and the
// kept contacts are stored in order as soon as the table is free, each with the figures the
// table gives it then. Their numbers are held, so the next contact of the band follows them.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/handler_guard.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/tone.h"
#include <QLabel>
#include <QTimer>
#include <algorithm>

int T_LogForm::HeldNumber(const QString &BandText) const
{
    int held = 0;
    for (const TWaitingContact &contact : FWaiting)
        if (contact.Record.Band == BandText)
            held = std::max(held, contact.Record.Sent_QSO_number);
    return held;
}

void T_LogForm::HoldContact(TWaitingContact Contact)
{
    FWaiting.push_back(std::move(Contact));
    if (!FWaitingTimer) {
        FWaitingTimer = new QTimer(this);
        FWaitingTimer->setInterval(WaitingRetryMs);
        connect(FWaitingTimer, &QTimer::timeout, this,
                [this] {
                    Unasked([this] {
                        if (FollowContestFile())
                            StoreWaitingContacts(QDeadlineTimer(WaitingTryMs));
                    });
                });
    }
    if (!FWaitingTimer->isActive()) {
        FWaitingSince.start();
        FWaitingTold = false;
        FWaitingProblem.clear();
        FWaitingTimer->start();
    }
    // The line is free for the next contact, cleared as a store clears it; its number follows
    // the waiting ones even while the table cannot be read.
    {
        TBusyTimeout wait(Log->Database(), TDatabase::TypingBusyTimeoutMs);
        Quietly([this] { Log->ClearEntry(); });
    }
    if (EntryMode == 3)
        FocusEntryControl(Time);
    else
        FocusEntryControl(Call);
}

T_LogForm::TStoreResult T_LogForm::StoreWaiting(TWaitingContact &Contact, const QDeadlineTimer &LockWait)
{
    // The contact is stored from the line it was typed in; a stored contact being edited in the
    // line meanwhile stays in its edit.
    const int state = Log->EntryState;
    Log->EntryState = 0;
    Log->AttachControls(&Contact.Line);
    const TStoreResult result = StoreEntry(LockWait);
    Log->AttachControls(this);
    Log->EntryState = state;
    // The grid shows the new row unless the operator is in it (an edit, browsing).
    if (result.Stored && state != 1 && EntryMode != 1)
        Quietly([this] { ReopenLogGridAtEnd(); });
    return result;
}

bool T_LogForm::StoreWaitingContacts(const QDeadlineTimer &LockWait)
{
    if (!Log)
        FWaiting.clear();
    while (!FWaiting.empty()) {
        TStoreResult result = StoreWaiting(FWaiting.front(), LockWait);
        if (!result.Stored && !result.Clash) {
            // Another station still writes: tried again shortly. Anything else is told once and
            // the contact kept.
            if (!result.Busy && result.Problem != FWaitingProblem) {
                FWaitingProblem = result.Problem;
                const TQSORecord &record = FWaiting.front().Record;
                ToneOut().Play(WarningBeep());
                HoldNotice(QStringLiteral("%1 (number %2) waits: %3").arg(record.Call).arg(record.Sent_QSO_number).arg(result.Problem));
            }
            break;
        }
        const TWaitingContact done = std::move(FWaiting.front());
        FWaiting.pop_front();
        if (result.Clash) {
            // The same contact is in the table: nothing is lost.
            HoldNotice(result.Problem);
            continue;
        }
        AnnounceStored(done);
        RefreshScoreInfo();
        HoldNotice(Log->SaveNotice);
    }
    if (FWaiting.empty()) {
        if (FWaitingTimer)
            FWaitingTimer->stop();
        if (FWaitingTold || !FWaitingProblem.isEmpty())
            HoldNotice(QStringLiteral("The contacts that waited for the contest table are stored"));
        FWaitingTold = false;
        FWaitingProblem.clear();
        return true;
    }
    if (!FWaitingTold && FWaitingProblem.isEmpty() && FWaitingSince.isValid() && FWaitingSince.elapsed() >= WaitingTellMs) {
        FWaitingTold = true;
        QStringList calls;
        for (const TWaitingContact &contact : FWaiting)
            calls << contact.Record.Call;
        ToneOut().Play(WarningBeep());
        HoldNotice(QStringLiteral("Not stored yet, the contest table is busy (another station is writing): %1;"
                                  " stored as soon as it is free")
                       .arg(calls.join(QStringLiteral(", "))));
    }
    return false;
}

void T_LogForm::LetGoOfWaitingContacts()
{
    if (FWaiting.empty())
        return;
    if (Log && StoreWaitingContacts(QDeadlineTimer(CloseWaitMs)))
        return;
    // The contest closes: what could not be stored is named, so the operator can log it again.
    QStringList contacts;
    for (const TWaitingContact &contact : FWaiting) {
        const TQSORecord &r = contact.Record;
        contacts << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                        .arg(r.Date, r.Time, r.Band, QString::number(r.Sent_QSO_number), r.Call,
                             r.Received_QSO_number, r.Received_WWL)
                        .simplified();
    }
    FWaiting.clear();
    if (FWaitingTimer)
        FWaitingTimer->stop();
    MessageDlg(QStringLiteral("These contacts could not be stored (the contest table stayed busy or cannot be written):\n%1")
                   .arg(contacts.join(QLatin1Char('\n'))),
               mtError, mbOK);
}
