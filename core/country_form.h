// The country form: it holds the country prefix table "Country.dat" of the program folder for
// the whole run and turns a call into its prefix, call area and country. It is never shown,
// so it is a plain object, created in the program's order of forms.
#pragma once
#include "core/prefixes.h"

class T_CountryForm {
public:
    // Opens the table of FileName (default: Country.dat in the program folder). A missing file
    // leaves the table empty; a file that is no prefix table is reported and left empty.
    explicit T_CountryForm(const QString &FileName = TCountryTable::DefaultFileName());

    TCountryTable TableCountry;

    TParsedPrefix ParsePrefix(const QString &Call) const { return ::ParsePrefix(Call); }
    QString BasePrefixOf(const QString &Call) const { return TableCountry.BasePrefixOf(Call); }
};
