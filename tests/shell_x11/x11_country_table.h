// The country table the program ships, put into a test's program folder (a small one from the
// test data), so that no start warns of a missing table.
#pragma once
#include "core/prefixes.h"
#include "platform/text_file.h"
#include <QString>
#include <QStringList>

inline void PutCountryTable(const QString &ProgramFolder)
{
    QStringList lines;
    if (ReadTextLines(QStringLiteral(TROPOLOG_TEST_DATA "/cty_small.dat"), lines, nullptr))
        WriteCountryTable(ProgramFolder + QStringLiteral("/Country.dat"), ReadCtyPrefixes(lines));
}
