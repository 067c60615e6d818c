// The entry window's small dialogs: the contact to edit by its number.
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/small_dialogs.h"
#include "frame/globals.h"
#include <QComboBox>
#include <QLineEdit>

void T_LogForm::EditQSOClick()
{
    if (!EditQSONumber || !Log)
        return;
    EditQSONumber->QSONumber->setText(QString::number(Sent_QSO_number->text().toInt() - 1));
    // Centred on the entry window, wherever it is docked or floating.
    EditQSONumber->adjustSize();
    EditQSONumber->move(Group()->mapToGlobal(Group()->rect().center()) - EditQSONumber->rect().center());
    if (EditQSONumber->exec() != QDialog::Accepted)
        return;
    // A contact that waits for the table is not there to edit yet: the operator is told so, and
    // edits it once it is stored (the queue and its file stay the one place that holds it).
    const QString band = Band->currentText();
    if (const TWaitingContact *waiting = WaitingContact(band, EditQSONumber->Number())) {
        HoldNotice(QStringLiteral("%1 (number %2 on %3) waits for the contest table: edit it once it is stored")
                       .arg(waiting->Record.Call)
                       .arg(waiting->Record.Sent_QSO_number)
                       .arg(band));
        return;
    }
    Grid->EditQSOByNumber(EditQSONumber->Number());
}
