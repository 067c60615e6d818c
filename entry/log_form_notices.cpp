// Notices the operator did not ask for (a port lost, a CAT or keyer error, a cluster or network
// event, a timer's failure): while a contact is typed they go to the status line, so that no box
// takes the keys meant for the entry line.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include <QLineEdit>

bool T_LogForm::EntryLineHoldsTyping() const
{
    for (const QLineEdit *field : {static_cast<const QLineEdit *>(Call), static_cast<const QLineEdit *>(Received_QSO_number),
                                   static_cast<const QLineEdit *>(Received_Exchange)})
        if (field && !field->text().trimmed().isEmpty())
            return true;
    // The locator starts with the default field letters.
    const QString wwl = Received_WWL ? Received_WWL->text().trimmed() : QString();
    const QString preset = Log ? Log->DefaultWWL : QString();
    return !wwl.isEmpty() && wwl.compare(preset, Qt::CaseInsensitive) != 0;
}

void T_LogForm::TellNotice(const QString &Text, TMsgDlgType DlgType)
{
    if (EntryLineHoldsTyping())
        ShowStatusWarning(Text);
    else
        MessageDlg(Text, DlgType, mbOK);
}
