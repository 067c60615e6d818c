// Small helpers shared by the test programs.
#pragma once
#include <QString>

// Full path of a fixture in tests/data.
QString TestDataPath(const QString &name);

#include <ostream>
// Lets GoogleTest print QString values as text in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
