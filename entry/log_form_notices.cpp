// Notices the operator did not ask for (a port lost, a CAT or keyer error, a cluster or network
// event, a timer's failure): while a contact is typed they go to the status line, so that no box
// takes the keys meant for the entry line.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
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
    if (EntryLineHoldsTyping()) {
        FHeldNotice = Text;
        ShowStatusWarning(Text);
    } else
        MessageDlg(Text, DlgType, mbOK);
}

void T_LogForm::ClearStatus()
{
    if (!FHeldNotice.isEmpty() && EntryLineHoldsTyping()) {
        ShowStatusWarning(FHeldNotice);
        return;
    }
    FHeldNotice.clear();
    PanelStatus->clear();
    SetStatusColor(Qt::black);
}
