// Writes a whole export in one piece: the text is encoded once rather than line by line, which
// costs more than the rest of a large export.
#pragma once
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QStringList>
#include <functional>

// The lines with CR LF after each, as WriteTextFile writes them.
inline bool WriteExportFile(const QString &Path, const QStringList &Lines, QString *Error)
{
    if (Lines.isEmpty())
        return WriteTextFile(Path, Lines, Error);
    return WriteTextFile(Path, {Lines.join(QStringLiteral("\r\n"))}, Error);
}

// The lines written as above; a failed write is shown through Message. True when written.
inline bool WriteExportLines(const QString &Path, const QStringList &Lines,
                             const TMessageFunction &Message)
{
    QString error;
    if (!WriteExportFile(Path, Lines, &error)) {
        Message(error, mtError, mbOK);
        return false;
    }
    return true;
}

// The lines that Make builds, written as above. A database error while they are built is shown
// through Message and leaves the file alone. True when written.
inline bool WriteExportOf(const QString &Path, const std::function<QStringList()> &Make,
                          const TMessageFunction &Message)
{
    QStringList lines;
    try {
        lines = Make();
    } catch (const EDatabaseError &error) {
        Message(error.Message(), mtError, mbOK);
        return false;
    }
    return WriteExportLines(Path, lines, Message);
}
