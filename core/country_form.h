// The country form: it holds the country prefix table "Country.dat" of the program folder for
// the whole run and turns a call into its prefix, call area and country. It is never shown,
// so it is a plain object, created in the program's order of forms.
#pragma once
#include "core/prefixes.h"

class T_CountryForm {
public:
    // Opens Country.dat of the program folder, else the one shipped beside the executable
    // (ExeFolder; the executable's folder when empty).
    T_CountryForm() : T_CountryForm(QString(), QString()) {}
    // Opens the table of FileName. A missing file leaves the table empty; a file that is no
    // prefix table is reported and left empty.
    explicit T_CountryForm(const QString &FileName) : T_CountryForm(FileName, QString()) {}
    static T_CountryForm Shipped(const QString &ExeFolder) { return T_CountryForm(QString(), ExeFolder); }

    TCountryTable TableCountry;
    // The file opened; empty when none was found.
    QString FileName;
    // The folders looked in (the default table only; empty after a given file).
    QStringList SearchedFolders;
    // What the operator is told when no table was found; empty when one was.
    QString MissingMessage() const;

    TParsedPrefix ParsePrefix(const QString &Call) const { return ::ParsePrefix(Call); }
    QString BasePrefixOf(const QString &Call) const { return TableCountry.BasePrefixOf(Call); }

private:
    T_CountryForm(const QString &FileName, const QString &ExeFolder);
};
