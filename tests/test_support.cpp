#include "platform/ini_file.h"
#include "test_support.h"
#include "platform/database.h"
#include <QStringList>

QString TestDataPath(const QString &name)
{
    return QStringLiteral(TROPOLOG_TEST_DATA) + QLatin1Char('/') + name;
}

QString RowText(const TQuery &query, int columns)
{
    QStringList cells;
    for (int i = 0; i < columns; ++i)
        cells << (query.IsNull(i) ? QStringLiteral("NULL") : query.Text(i));
    return cells.join(QLatin1Char('|'));
}

void LoopbackOnlyNetwork(const QString &ProgramFolder)
{
    TIniFile(ProgramFolder + QStringLiteral("/Tropolog.ini"))
        .WriteBool(QStringLiteral("Network"), QStringLiteral("AutoAssignIP"), false);
}
