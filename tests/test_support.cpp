#include "platform/ini_file.h"
#include "test_support.h"
#include "platform/database.h"
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

QString TestDataPath(const QString &name)
{
    return QStringLiteral(TROPOLOG_TEST_DATA) + QLatin1Char('/') + name;
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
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

qint64 PeakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;  // "1234 kB"
    return -1;
}

void ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
