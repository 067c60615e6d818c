/*
 * Resolves where the program keeps and finds its files: the TROPOLOG_HOME folder when set, created
 * if absent, else the executable's folder.
 */
#include "platform/program_folder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("TROPOLOG_HOME");
    if (home.isEmpty())
        return QCoreApplication::applicationDirPath();
    // absolutePath resolves a relative TROPOLOG_HOME against the current folder; cleanPath drops a
    // trailing slash and any "." or ".." parts.
    const QString folder = QDir::cleanPath(QDir(home).absolutePath());
    QDir().mkpath(folder);
    return folder;
}

QString ProgramFile(const QString &name)
{
    return QDir(ProgramFolder()).filePath(name);
}

QString ExecutableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString ShippedFile(const QString &name, const QString &ExeFolder)
{
    const QString own = ProgramFile(name);
    // The program folder's copy wins over the one beside the executable.
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = QDir(ExeFolder.isEmpty() ? ExecutableFolder() : ExeFolder).filePath(name);
    return QFileInfo::exists(shipped) ? shipped : QString();
}

QString NormalizeStoredPath(const QString &text)
{
    QString path = text;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}
