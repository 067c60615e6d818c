// Small helpers shared by the test programs.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// Full path of a fixture in tests/data.
QString TestDataPath(const QString &name);

// The whole file at Path, empty when it cannot be read.
QByteArray ReadBytes(const QString &path);
// Writes Bytes as the whole file at Path; a failure fails the calling test.
void WriteBytes(const QString &path, const QByteArray &bytes);

// How much more resident memory than at its start the process held at its peak while Work ran,
// in bytes (Linux: the peak is started over through /proc/self/clear_refs and read as VmHWM);
// -1 when the peak cannot be read. For generous memory bounds of a test, never tight ones.
qint64 PeakMemoryGrowth(const std::function<void()> &Work);

class TQuery;
// The row the query stands on: its first Columns cells joined by "|", "NULL" for a null cell.
QString RowText(const TQuery &query, int columns);

#include <ostream>
// Lets GoogleTest print QString values as text in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The program in ProgramFolder takes no broadcast address from this machine's network: tests
// talk to loopback only.
void LoopbackOnlyNetwork(const QString &ProgramFolder);
