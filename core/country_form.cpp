#include "core/country_form.h"
#include "platform/database.h"
#include "platform/messages.h"

T_CountryForm::T_CountryForm(const QString &FileName)
{
    try {
        TableCountry.Open(FileName);
    } catch (const EDatabaseError &e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}
