// Writes a whole export in one piece: the text is encoded once rather than line by line, which
// costs more than the rest of a large export.
#pragma once
#include "platform/text_file.h"

// The lines with CR LF after each, as WriteTextFile writes them.
inline bool WriteExportFile(const QString &Path, const QStringList &Lines, QString *Error)
{
    if (Lines.isEmpty())
        return WriteTextFile(Path, Lines, Error);
    return WriteTextFile(Path, {Lines.join(QStringLiteral("\r\n"))}, Error);
}
