// The contacts that wait for the contest table, kept on disk beside the contest file until they
// are in the table, so a program killed meanwhile stores them when the contest is next opened.
// Each station and instance has a file of its own ("<contest>.<user>@<computer>.waiting", a
// further instance of the same station "-2", "-3" ... after it), locked while it is in use.
// The file is a header line and one line per contact, oldest first:
//   Tropolog waiting contacts 1
//   QSO Entered=2024-05-04T14:05:07Z FrequencyHz=144300000 Date=04.05.2024 Band=144%20MHz ...
// every value percent-encoded UTF-8, so any text of the line comes back exactly.
#pragma once
#include "core/entry_view.h"
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

struct TWaitingEntry {
    QHash<int, QString> Texts;  // by TEntryControl: the texts of the line at Enter
    qint64 FrequencyHz = 0;
    QDateTime Entered;  // UTC

    bool operator==(const TWaitingEntry &) const = default;
};

QByteArray WaitingFileBytes(const std::vector<TWaitingEntry> &Entries);
// False when the bytes are not such a file; Error then names the line and what is wrong with it.
bool ParseWaitingFile(const QByteArray &Bytes, std::vector<TWaitingEntry> &Entries, QString &Error);

// This station's part of the file name: the user and computer names, letters, digits, "-", "_"
// and "." kept, anything else as "_".
QString WaitingStationName();
// The waiting file of a contest table ("<folder>/<contest>.dat") for the station, instance Slot
// (1, 2, ...).
QString WaitingFileName(const QString &TableFile, const QString &Station, int Slot);
