#include "platform/program_folder.h"
#include <QCoreApplication>
#include <QDir>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("TROPOLOG_HOME");
    if (home.isEmpty())
        return QCoreApplication::applicationDirPath();
    const QString folder = QDir::cleanPath(QDir(home).absolutePath());
    QDir().mkpath(folder);
    return folder;
}

QString ProgramFile(const QString &name)
{
    return QDir(ProgramFolder()).filePath(name);
}

QString NormalizeStoredPath(const QString &text)
{
    QString path = text;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}
