// Writes the country prefix table Country.dat from a country file in the cty.dat format.
// Usage: make_country_table <cty.dat> <Country.dat>
#include "core/prefixes.h"
#include "platform/database.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <cty.dat> <Country.dat>\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QList<TCountryPrefix> rows;
    QString error;
    if (!ReadCountryFile(source, rows, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (rows.isEmpty()) {
        std::fprintf(stderr, "%s holds no prefixes\n", qPrintable(source));
        return 1;
    }
    try {
        WriteCountryTable(target, rows);
    } catch (const EDatabaseError &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.Message()));
        return 1;
    }
    return 0;
}
