// The entry window's small dialogs: the contact to edit by its number.
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/small_dialogs.h"
#include "frame/globals.h"
#include <QLineEdit>

void T_LogForm::EditQSOClick()
{
    if (!EditQSONumber || !Log)
        return;
    EditQSONumber->QSONumber->setText(QString::number(Sent_QSO_number->text().toInt() - 1));
    // Centred on the entry window, wherever it is docked or floating.
    EditQSONumber->adjustSize();
    EditQSONumber->move(Group()->mapToGlobal(Group()->rect().center()) - EditQSONumber->rect().center());
    if (EditQSONumber->exec() == QDialog::Accepted)
        Grid->EditQSOByNumber(EditQSONumber->Number());
}
