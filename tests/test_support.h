// Small helpers shared by the test programs.
#pragma once
#include <QString>

// Full path of a fixture in tests/data.
QString TestDataPath(const QString &name);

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
