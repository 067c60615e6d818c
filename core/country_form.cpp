/*
 * Finds the country table Country.dat and opens it. A given path is used only when that file
 * exists. Otherwise ShippedFile locates it, and the searched folders are kept for the message
 * shown when it is absent. A failed open is shown in a dialog, not thrown.
 */
#include "core/country_form.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/program_folder.h"
#include <QDir>
#include <QFileInfo>

T_CountryForm::T_CountryForm(const QString &Given, const QString &ExeFolder)
{
    const QString name = QStringLiteral("Country.dat");
    if (Given.isEmpty()) {
        FileName = ShippedFile(name, ExeFolder);
        SearchedFolders << QDir::toNativeSeparators(ProgramFolder());
        // The executable folder is added only when it differs from the program folder, so the
        // message never names one folder twice.
        const QString exe = QDir::toNativeSeparators(QDir::cleanPath(ExeFolder.isEmpty() ? ExecutableFolder() : ExeFolder));
        if (!SearchedFolders.contains(exe))
            SearchedFolders << exe;
    } else {
        // A given path that does not exist leaves both FileName and SearchedFolders empty, so
        // MissingMessage stays silent.
        FileName = QFileInfo::exists(Given) ? Given : QString();
    }
    if (FileName.isEmpty())
        return;
    try {
        TableCountry.Open(FileName);
    } catch (const EDatabaseError &e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

QString T_CountryForm::MissingMessage() const
{
    // No message when the table was found, or when a given path was used and nothing was searched.
    if (!FileName.isEmpty() || SearchedFolders.isEmpty())
        return {};
    const QString where = SearchedFolders.size() == 1
                              ? QStringLiteral("was not found in %1").arg(SearchedFolders.first())
                              : QStringLiteral("was found neither in %1").arg(SearchedFolders.join(QStringLiteral(" nor in ")));
    return QStringLiteral("The country table Country.dat %1. Calls cannot be told by country: the statistics and the "
                          "contest report count every call as \"Exot\". Put Country.dat into %2 and start the "
                          "program again.")
        .arg(where, SearchedFolders.size() == 1 ? QStringLiteral("that folder") : QStringLiteral("one of these folders"));
}
