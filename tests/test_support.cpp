#include "test_support.h"

QString TestDataPath(const QString &name)
{
    return QStringLiteral(TROPOLOG_TEST_DATA) + QLatin1Char('/') + name;
}
