// Notices the operator did not ask for (a port lost, a CAT or keyer error, a cluster or network
// event, a timer's failure): while a contest is open they go to the status line, held there until
// read, so that no box takes the keys meant for the entry line; the status panel's tip lists the
// last of them.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "platform/clock.h"
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

bool T_LogForm::EntryLineHoldsTyping() const
{
    // No contest open: the entry line takes no typing (its locator shows the preset letters).
    if (!Log)
        return false;
    // Call and the locator start with their preset texts (the default call and field letters).
    const auto typed = [](const QLineEdit *Field, const QString &Preset) {
        const QString text = Field ? Field->text().trimmed() : QString();
        return !text.isEmpty() && text.compare(Preset.trimmed(), Qt::CaseInsensitive) != 0;
    };
    return typed(Call, Log->DefaultCall) || typed(Received_QSO_number, QString()) || typed(Received_Exchange, QString())
           || typed(Received_WWL, Log->DefaultWWL);
}

void T_LogForm::TellNotice(const QString &Text, TMsgDlgType DlgType)
{
    // No contest open: nobody types a contact, and a box is read at once.
    if (!Log) {
        MessageDlg(Text, DlgType, mbOK);
        return;
    }
    // A contest is open: the operator may type blind, empty line or not; no box takes the keys.
    HoldNotice(Text);
}

void T_LogForm::HoldNotice(const QString &Text)
{
    if (Text.isEmpty())
        return;
    FHeldNotice = Text;
    FHeldNoticeStored = false;
    FHeldNoticeSince.start();
    // The latest first, a bounded few: the status panel's tip lists them.
    FPastNotices.prepend(Clock::UtcNow().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ")
                         + Text);
    while (FPastNotices.size() > PastNoticesKept)
        FPastNotices.removeLast();
    PanelStatus->setToolTip(QStringLiteral("Notices (UTC):\n") + FPastNotices.join(QLatin1Char('\n')));
    ShowStatusWarning(Text);
}

bool T_LogForm::NoticeHeld() const
{
    // Readable for a few seconds, and until the next contact is stored: whichever is later.
    return !FHeldNotice.isEmpty()
           && (!FHeldNoticeStored || !FHeldNoticeSince.isValid() || FHeldNoticeSince.elapsed() < NoticeReadMs);
}

void T_LogForm::NoticeContactStored()
{
    FHeldNoticeStored = true;
    // Read long enough already: it goes with the contact.
    if (!FHeldNotice.isEmpty() && !NoticeHeld()) {
        if (PanelStatus->text() == FHeldNotice)
            ShowStatusWarning(QString());
        FHeldNotice.clear();
    }
}

QStringList T_LogForm::PastNotices() const
{
    return FPastNotices;
}

void T_LogForm::ClearStatus()
{
    if (NoticeHeld()) {
        ShowStatusWarning(FHeldNotice);
        return;
    }
    FHeldNotice.clear();
    PanelStatus->clear();
    SetStatusColor(Qt::black);
}
