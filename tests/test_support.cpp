/*
 * Helpers the tests share: fixture paths, whole-file reads and writes, a probe of peak resident
 * memory through Linux /proc files, a one-line text form of a query row, and a switch that writes
 * AutoAssignIP false into a program folder's Tropolog.ini.
 */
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
    // ASSERT in a void helper returns only from this function, so the caller goes on running after
    // a failed open or a short write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

namespace {

// A "Name:   1234 kB" line of /proc/self/status in bytes; -1 when it is missing.
qint64 StatusBytes(const char *name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}

qint64 PeakMemoryGrowth(const std::function<void()> &Work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the peak (VmHWM) to the current resident size, so the peak read afterwards
    // belongs to Work alone.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const qint64 before = StatusBytes("VmRSS");
    Work();
    const qint64 peak = StatusBytes("VmHWM");
    return before < 0 || peak < 0 ? -1 : peak - before;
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
