// A contest table and a call library in a temporary folder, with helpers to fill them, for the
// tests of the partial-call search.
#pragma once
#include "core/call_library.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/partial_search.h"
#include "core/prefixes.h"
#include "platform/database.h"
#include "test_support.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        CreateLogTable(Dir.filePath(QStringLiteral("Contest.dat")));
        Db = OpenLogTable(Dir.filePath(QStringLiteral("Contest.dat")));
        Library.Open(QStringLiteral("vhfmstr"), Dir.path());
    }

    // Stores a contact as the contest log would: BaseCall from the call, date and time rising.
    void AddContact(const QString &call, const QString &band, int number, const QString &wwl, int points = 100,
                    const QString &mode = QStringLiteral("SSB"), int received = 1, const QString &exchange = QString())
    {
        TQuery insert(*Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                          " Received_QSO_number, Received_WWL, Received_Exchange, QSO_points)"
                                          " VALUES ('2024-05-04', :Time, :Band, :N, :Call, :BaseCall, :Mode, :R,"
                                          " :WWL, :X, :P)")
                                   .arg(ContestTableName));
        ++Minute;
        insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(10 + Minute / 60).arg(Minute % 60, 2, 10, QLatin1Char('0')));
        insert.BindText(QStringLiteral("Band"), band);
        insert.BindInt(QStringLiteral("N"), number);
        insert.BindText(QStringLiteral("Call"), call);
        insert.BindText(QStringLiteral("BaseCall"), BaseCall(call));
        insert.BindText(QStringLiteral("Mode"), mode);
        insert.BindInt(QStringLiteral("R"), received);
        insert.BindText(QStringLiteral("WWL"), wwl);
        insert.BindText(QStringLiteral("X"), exchange);
        insert.BindInt(QStringLiteral("P"), points);
        insert.Exec();
    }

    void SetLibrary(const std::vector<TLibraryRow> &rows) { Library.ReplaceRows(rows); }

    // An engine on both tables.
    std::unique_ptr<TPartialSearchEngine> NewEngine()
    {
        auto engine = std::make_unique<TPartialSearchEngine>();
        engine->SetLogDatabase(Db.get());
        engine->SetLibrary(&Library);
        return engine;
    }

    // The calls the engine's last call search must list, found by testing every call of the log
    // and the library as it stands: its pieces in order (in upper case for the library), its
    // base call, or the pattern's suffix in its suffix. Sorted.
    QStringList PlainScanCalls(const TPartialSearchEngine &engine) const
    {
        const QStringList &pieces = engine.Pieces();
        auto fits = [&](const QString &call, const QString &text) {
            bool inOrder = true;
            qsizetype from = 0;
            for (qsizetype i = 1; i < pieces.size() && inOrder; ++i) {
                const qsizetype at = text.indexOf(pieces.at(i), from);
                inOrder = at >= 0;
                from = at + 1;
            }
            const QString suffix = engine.PatternSuffix();
            return inOrder || BaseCall(call) == pieces.first() || (!suffix.isEmpty() && Suffix(text).contains(suffix));
        };
        QStringList calls;
        if (pieces.size() < 2)
            return calls;
        TQuery logged(*Db, QStringLiteral("SELECT DISTINCT Call FROM %1").arg(ContestTableName));
        while (logged.Next())
            if (fits(logged.Text(0), logged.Text(0)))
                calls << logged.Text(0);
        for (const QString &call : Library.Calls())
            if (fits(call, call.toUpper()))
                calls << call;
        std::sort(calls.begin(), calls.end());
        calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
        return calls;
    }

    // The calls of the engine's list, sorted.
    static QStringList ListedCalls(const TPartialSearchEngine &engine)
    {
        QStringList calls;
        for (const TPartialResult &result : engine.Results())
            calls << result.Call;
        std::sort(calls.begin(), calls.end());
        return calls;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
    TCallLibrary Library;
    int Minute = 0;
};

const QString B50 = QStringLiteral("50 MHz");
const QString B144 = QStringLiteral("144 MHz");
const QString B432 = QStringLiteral("432 MHz");
