// A contest table with contacts written straight into it, for the statistics, the windows that
// follow the entry line and publishing.
#pragma once
#include "core/contest_table.h"
#include "platform/database.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// One contact for Add. The text fields are Latin-1 C strings, bound in this order, and Points and
// Distance go in as integers.
struct TFixtureQSO {
    const char *Time;
    const char *Band;
    const char *Call;
    const char *Mode;
    const char *Exchange;
    const char *Locator;
    int Points;
    int Distance;
};

class StatisticsFixture : public ::testing::Test {
protected:
    // Each test gets a new contest.dat in its own temporary directory. The directory check comes
    // first because the file path and the table are built inside that directory.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FileName = Dir.filePath(QStringLiteral("contest.dat"));
        CreateLogTable(FileName);
        Db = OpenLogTable(FileName);
    }

    void Add(const QList<TFixtureQSO> &QSOs)
    {
        // One prepared insert serves every contact, and every row gets the same date.
        // Sent_QSO_number comes from Number, which keeps counting across Add calls, so the first
        // contact of a test gets 1.
        TQuery insert(*Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Mode, "
                                          "Received_Exchange, Received_WWL, QSO_points, QSO_distance) VALUES "
                                          "('2024-05-04', :Time, :Band, :Number, :Call, :Mode, :Exchange, :WWL, "
                                          ":Points, :Distance)")
                                 .arg(ContestTableName));
        for (const TFixtureQSO &q : QSOs) {
            insert.BindText(QStringLiteral("Time"), QString::fromLatin1(q.Time));
            insert.BindText(QStringLiteral("Band"), QString::fromLatin1(q.Band));
            insert.BindInt(QStringLiteral("Number"), ++Number);
            insert.BindText(QStringLiteral("Call"), QString::fromLatin1(q.Call));
            insert.BindText(QStringLiteral("Mode"), QString::fromLatin1(q.Mode));
            insert.BindText(QStringLiteral("Exchange"), QString::fromLatin1(q.Exchange));
            insert.BindText(QStringLiteral("WWL"), QString::fromLatin1(q.Locator));
            insert.BindInt(QStringLiteral("Points"), q.Points);
            insert.BindInt(QStringLiteral("Distance"), q.Distance);
            insert.Exec();
        }
    }

    QTemporaryDir Dir;
    QString FileName;
    std::unique_ptr<TDatabase> Db;
    int Number = 0;
};
