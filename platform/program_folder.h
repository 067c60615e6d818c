// The program folder holds the main INI file, the defaults file, Temp/ and the shipped data.
// It is the folder named by TROPOLOG_HOME when that is set (tests point it at a temporary
// folder), else the folder of the executable.
#pragma once
#include <QString>

// Without a trailing "/". A TROPOLOG_HOME folder that does not exist yet is created.
QString ProgramFolder();
// A name inside the program folder; an absolute name is returned as it is.
QString ProgramFile(const QString &name);
// The folder of the executable, where the program's data files are shipped.
QString ExecutableFolder();
// A data file shipped with the program: the program folder's copy, else the one beside the
// executable (ExeFolder; the executable's folder when empty). Empty when neither exists.
QString ShippedFile(const QString &name, const QString &ExeFolder = QString());
// Stored file names may come from Windows: "C:\Logs\x.vhf" reads as "C:/Logs/x.vhf".
QString NormalizeStoredPath(const QString &text);
