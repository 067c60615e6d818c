// The partial-call search follows the log row by row: every station's insert, update and delete
// reaches its snapshot without the whole log being read again, and while another station holds
// the table the snapshot answers what the table would.
#include "search_fixture.h"
#include <QElapsedTimer>
#include <cstring>
#include <functional>
#include <random>

namespace {

using SearchSnapshot = SearchFixture;

// Everything a search answers.
QStringList Answer(TPartialSearchEngine &engine, const QString &pattern, const QString &band, int own = 0)
{
    // Runs the search and then reads every answer the engine gives, so two engines compare equal
    // only when the list, the dupe state with both numbers, the locators, both band masks, the
    // matched call and the exchange all agree.
    engine.Search(pattern, band, own, QString());
    return QStringList{QStringLiteral("list ") + engine.ResultLines().join(QLatin1Char(' ')),
                       QStringLiteral("dupe %1 %2 %3")
                           .arg(engine.IsDupe())
                           .arg(engine.DupeSentQSONumber())
                           .arg(engine.DupeReceivedQSONumber()),
                       QStringLiteral("locators ") + engine.Locators().join(QLatin1Char(' ')),
                       QStringLiteral("masks %1 %2").arg(engine.InLogBandMask()).arg(engine.LibraryQRVMask()),
                       QStringLiteral("call %1 exchange %2").arg(engine.MatchedCall(), engine.Exchange())};
}

// S59Z and AB fit no call at the start; they come to list calls only after the cases below rename
// S51A to S59Z and insert AB1CD, so these patterns show whether those changes reached the
// snapshot.
const char *const Patterns[] = {"S5", "S51", "S52B", "S5?A", "OE3", "AB", "S59Z"};

}

TEST_F(SearchSnapshot, EveryStationsChangesReachTheSnapshotRowByRow)
{
    // Both library calls are also logged, so the answers mix what the log and the library say
    // about the same call.
    SetLibrary({{QStringLiteral("S52B"), QStringLiteral("JN86AA"), 0x1000, QString(), QStringLiteral("LJ")},
                {QStringLiteral("OE3ABC"), QStringLiteral("JN88EF"), 0x800, QString(), QString()}});
    AddContact(QStringLiteral("S51A"), B144, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S52B"), B144, 2, QStringLiteral("JN86AA"), 100, QStringLiteral("CW"), 7, QStringLiteral("X1"));
    AddContact(QStringLiteral("OE3ABC"), B432, 1, QStringLiteral("JN88EF"));
    // A second connection to the same file stands for another station writing to the shared log.
    TDatabase other;
    other.Open(Dir.filePath(QStringLiteral("Contest.dat")), false);
    const QString table = ContestTableName;
    auto own = [this, table](const char *sql) { return [this, sql, table] { Db->Exec(QString::fromLatin1(sql).arg(table)); }; };
    auto theirs = [&other, table](const char *sql) { return [&other, sql, table] { other.Exec(QString::fromLatin1(sql).arg(table)); }; };
    // The cases run in order on one table, each building on the ones before: the band change moves
    // the S59Z made by the first edit, their edit renames the S51AB of the own append, and their
    // delete removes the S52B/P of their append.
    const struct {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"own edit of a call", own("UPDATE %1 SET Call='S59Z', BaseCall='S59Z' WHERE Call='S51A'")},
        {"own unclaim", own("UPDATE %1 SET QSO_points=0 WHERE Call='S52B'")},
        {"own claim", own("UPDATE %1 SET QSO_points=50 WHERE Call='S52B'")},
        {"own band change", own("UPDATE %1 SET Band='432 MHz' WHERE Call='S59Z'")},
        {"own note", own("UPDATE %1 SET Remarks='note' WHERE Call='OE3ABC'")},
        {"own delete", own("DELETE FROM %1 WHERE Call='OE3ABC'")},
        {"own append", own("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode, QSO_points,"
                           " Received_WWL) VALUES ('2024-05-04', '13:00', '144 MHz', 3, 'S51AB', 'S51AB', 'SSB', 9, 'JN65AA')")},
        {"their append", theirs("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode, QSO_points,"
                                " Received_QSO_number) VALUES ('2024-05-04', '13:01', '144 MHz', 3, 'S52B/P', 'S52B', 'SSB', 5, 4)")},
        {"their edit", theirs("UPDATE %1 SET Received_WWL='JN75XX', Call='S51A' WHERE Call='S51AB'")},
        {"their delete", theirs("DELETE FROM %1 WHERE Call='S52B/P'")},
        {"their rescore", theirs("UPDATE %1 SET QSO_points=QSO_points+1")},
        {"a deleted row id given again",
         [&] {
             // Without AUTOINCREMENT SQLite gives a new row one more than the largest rowid in
             // use, so after this delete the insert can get the same rowid; the snapshot must take
             // it as a new contact on 50 MHz, not as the deleted one.
             other.Exec(QStringLiteral("DELETE FROM %1 WHERE rowid=(SELECT MAX(rowid) FROM %1)").arg(table));
             other.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                       " QSO_points) VALUES ('2024-05-04', '13:05', '50 MHz', 1, 'AB1CD', 'AB1CD', 'CW', 3)")
                            .arg(table));
         }},
    };
    // Made before any change: its single full read is the one FullReads counts from here on.
    auto engine = NewEngine();
    ASSERT_EQ(engine->FullReads(), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Built after the change, it reads the table as it now stands and is the reference every
        // answer is compared with.
        auto fresh = NewEngine();
        for (const char *pattern : Patterns)
            for (const QString &band : {B144, B432})
                EXPECT_EQ(Answer(*engine, QString::fromLatin1(pattern), band), Answer(*fresh, QString::fromLatin1(pattern), band))
                    << pattern << " " << band.toStdString();
        // One read still means every change, whichever connection made it, was taken in row by
        // row.
        EXPECT_EQ(engine->FullReads(), 1) << "the whole log was read again";
    }
}

// A table made before the change log: the search still follows every change, reading the log
// again after any that is not an append.
TEST_F(SearchSnapshot, WithoutAChangeLogTheLogIsReadAgain)
{
    // Dropping the three triggers removes the change log, so the engine can no longer learn what
    // changed.
    for (const char *trigger : {"Inserted", "Updated", "Deleted"})
        Db->Exec(QStringLiteral("DROP TRIGGER %1%2").arg(ContestTableName, QLatin1String(trigger)));
    ASSERT_FALSE(HasChangeLog(*Db));
    AddContact(QStringLiteral("S51A"), B144, 1, QStringLiteral("JN76TO"));
    auto engine = NewEngine();
    // An append made after the engine was built.
    AddContact(QStringLiteral("S52B"), B144, 2, QStringLiteral("JN86AA"));
    EXPECT_EQ(Answer(*engine, QStringLiteral("S5"), B144), Answer(*NewEngine(), QStringLiteral("S5"), B144));
    // An append is still taken in without reading the whole log.
    EXPECT_EQ(engine->FullReads(), 1);
    // An update is not an append, so the next search must read the log again, which makes
    // FullReads 2.
    Db->Exec(QStringLiteral("UPDATE %1 SET Call='S59Z', BaseCall='S59Z' WHERE Call='S51A'").arg(ContestTableName));
    EXPECT_EQ(Answer(*engine, QStringLiteral("S5"), B144), Answer(*NewEngine(), QStringLiteral("S5"), B144));
    EXPECT_EQ(engine->FullReads(), 2);

    // The change log can be added to an existing table, putting the triggers back.
    AddChangeLog(*Db);
    EXPECT_TRUE(HasChangeLog(*Db));
}

TEST_F(SearchSnapshot, WhileAnotherStationHoldsTheTableTheSnapshotAnswers)
{
    SetLibrary({{QStringLiteral("S52B"), QStringLiteral("JN86AA"), 0x1000, QString(), QStringLiteral("LJ")}});
    AddContact(QStringLiteral("S51A"), B144, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S52B"), B144, 2, QStringLiteral("JN86AA"), 100, QStringLiteral("SSB"), 7, QStringLiteral("X1"));
    AddContact(QStringLiteral("S52B/P"), B432, 1, QStringLiteral("JN86AB"));
    // With 0 points the contact is unclaimed, so searching S53C on 144 MHz must not report a dupe.
    AddContact(QStringLiteral("S53C"), B144, 3, QStringLiteral("JN75AA"), 0);  // unclaimed: no dupe
    auto engine = NewEngine();
    std::vector<QStringList> unlocked;
    const struct {
        const char *pattern;
        const char *band;
        // The searches vary the own number, the band (432 MHz holds only S52B/P) and a band with
        // no contact at all.
        int own;
    } searches[] = {{"S52B", "144 MHz", 5}, {"S52B", "144 MHz", 2}, {"S52B", "432 MHz", 5}, {"S53C", "144 MHz", 9},
                    {"S5", "144 MHz", 9},   {"S51A", "50 MHz", 1}};
    // Full searches, as every search is while the table is busy.
    for (const auto &s : searches) {
        // A new engine on a free table reads the table itself, which FromSnapshot false confirms;
        // its answer is what the locked searches must repeat.
        auto full = NewEngine();
        unlocked.push_back(Answer(*full, QString::fromLatin1(s.pattern), QString::fromLatin1(s.band), s.own));
        EXPECT_FALSE(full->FromSnapshot());
    }

    TDatabase other;
    other.Open(Dir.filePath(QStringLiteral("Contest.dat")), false);
    // The second connection holds an exclusive transaction until the COMMIT below, so the engine,
    // built before the lock, must answer each search from its snapshot.
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    for (size_t i = 0; i < std::size(searches); ++i) {
        const auto &s = searches[i];
        SCOPED_TRACE(s.pattern);
        EXPECT_EQ(Answer(*engine, QString::fromLatin1(s.pattern), QString::fromLatin1(s.band), s.own), unlocked[i]);
        EXPECT_TRUE(engine->FromSnapshot());
    }
    // After the busy searches the connection's timeout must be TDatabase::BusyTimeoutMs again, so
    // later writes on Db wait as long as before.
    EXPECT_EQ(Db->BusyTimeout(), TDatabase::BusyTimeoutMs) << "the search gives the writes their wait back";
    other.Exec(QStringLiteral("COMMIT"));
    // Once the lock is released the engine reads the table again instead of the snapshot.
    Answer(*engine, QStringLiteral("S52B"), B144, 5);
    EXPECT_FALSE(engine->FromSnapshot());
}

// Calls typed one key at a time while another station and this one append, edit and delete
// contacts between the keys: every key narrows the list it had, with the changed calls placed on
// their own, and answers what an engine made after the change answers for the same keys, and
// the list and masks of a full search.
TEST_F(SearchSnapshot, TypingBesideChangesAnswersAsAFreshSearch)
{
    // A fixed seed makes the calls, bands and changes the same on every run.
    std::mt19937 random(29);
    auto pick = [&random](const char *set) { return QChar::fromLatin1(set[random() % std::strlen(set)]); };
    // Small alphabets make many calls share pieces: an optional DL/ about one time in ten, three
    // characters from the sets, one to three of A, B, C, and an optional /P about one time in six.
    auto call = [&] {
        QString text;
        if (random() % 10 == 0)
            text += QStringLiteral("DL/");
        text += pick("SO9");
        text += pick("5E3");
        text += pick("0123");
        for (int n = 1 + int(random() % 3); n > 0; --n)
            text += pick("ABC");
        if (random() % 6 == 0)
            text += QStringLiteral("/P");
        return text;
    };
    const QString bands[] = {B144, B432, B50};
    QStringList logCalls;
    {
        // The 200 contacts go in one transaction; points of 0 to 2 leave about a third of them
        // unclaimed.
        TTransaction transaction(*Db);
        for (int i = 1; i <= 200; ++i) {
            logCalls << call();
            AddContact(logCalls.back(), bands[random() % 3], i, QStringLiteral("JN76TO"), int(random() % 3));
        }
        transaction.Commit();
    }
    std::vector<TLibraryRow> library;
    QStringList libraryCalls;
    for (int i = 0; i < 400; ++i) {
        // Every 25th library call (i = 0, 25, ..., 375, so 16 calls) is stored in lower case,
        // which the search must still find as PlainScanCalls does by upper-casing library text.
        libraryCalls << (i % 25 == 0 ? call().toLower() : call());
        library.push_back({libraryCalls.back(), QStringLiteral("JN65AA"), TBandMask(random() % 0x8000), QString(), QString()});
    }
    SetLibrary(library);

    TDatabase other;
    other.Open(Dir.filePath(QStringLiteral("Contest.dat")), false);
    // Appended contacts take numbers from 1001 up, apart from the 1 to 200 loaded above.
    int number = 1000;
    // A change that touches calls the pattern lists: one fitting it appended, a library call
    // logged, a logged call moved to another band or renamed, or deleted.
    auto change = [&](int step, const QString &pattern) {
        // Every third step writes through this station's connection, the others through the other
        // station.
        TDatabase &db = step % 3 == 0 ? *Db : other;
        // One letter replaces every '?' and one more is appended, so the call fits the typed
        // pattern: "S5?A" with B then C gives "S5BAC".
        QString fitting = pattern;
        fitting.replace(QLatin1Char('?'), pick("ABC"));
        fitting += pick("ABC");
        const QString some = logCalls.at(int(random() % logCalls.size()));
        const QString table = ContestTableName;
        auto insert = [&](const QString &c, const QString &band) {
            TQuery query(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                            " Received_WWL, QSO_points) VALUES ('2024-05-05', '10:00', :Band, :N,"
                                            " :Call, :Base, 'SSB', 'JN75AB', 10)").arg(table));
            query.BindText(QStringLiteral("Band"), band);
            query.BindInt(QStringLiteral("N"), ++number);
            query.BindText(QStringLiteral("Call"), c);
            query.BindText(QStringLiteral("Base"), BaseCall(c));
            query.Exec();
            logCalls << c;
        };
        // The five kinds of change come in turn, one per key typed.
        switch (step % 5) {
        case 0: insert(fitting, bands[random() % 3]); break;
        // Logging a library call puts the same call in both sources.
        case 1: insert(libraryCalls.at(int(random() % libraryCalls.size())), B144); break;
        case 2: {
            // Only one row of that call moves band, chosen by rowid through LIMIT 1.
            TQuery query(db, QStringLiteral("UPDATE %1 SET Band=:Band WHERE rowid IN (SELECT rowid FROM %1 WHERE"
                                            " Call=:Call LIMIT 1)").arg(table));
            query.BindText(QStringLiteral("Band"), bands[random() % 3]);
            query.BindText(QStringLiteral("Call"), some);
            query.Exec();
            break;
        }
        case 3: {
            // Every row of the call is renamed, with BaseCall kept in step with the new call.
            TQuery query(db, QStringLiteral("UPDATE %1 SET Call=:New, BaseCall=:Base WHERE Call=:Call").arg(table));
            query.BindText(QStringLiteral("New"), fitting);
            query.BindText(QStringLiteral("Base"), BaseCall(fitting));
            query.BindText(QStringLiteral("Call"), some);
            query.Exec();
            logCalls << fitting;
            break;
        }
        // Deletes every row of the picked call.
        default: {
            TQuery query(db, QStringLiteral("DELETE FROM %1 WHERE Call=:Call").arg(table));
            query.BindText(QStringLiteral("Call"), some);
            query.Exec();
        }
        }
    };

    const char *const patterns[] = {"S",      "O5",      "S51",     "S5?A",     "95?AB", "S50ABC", "S53ABCA",
                                    "O3?2A",  "S52A/P",  "DL/S51A", "9E1B/P",   "?5",    "SE",     "S51A?B",
                                    "3A",     "AB",      "E1?B",    "?C",       "91C",   "5?A?C"};
    int step = 0;
    int narrowedAfterChange = 0;
    auto typing = NewEngine();
    // Completes its list only after the next change of the log, or not before the next key.
    auto capped = NewEngine();
    capped->SetFirstPassLimit(4);
    int incomplete = 0;
    for (const char *whole : patterns) {
        const QString pattern = QString::fromLatin1(whole);
        // An empty search resets the engine before each pattern, so every pattern is typed from
        // its first key.
        typing->Search(QString(), B144, 0, QString());
        for (qsizetype length = 1; length <= pattern.size(); ++length) {
            const QString typed = pattern.left(length);
            SCOPED_TRACE(typed.toStdString());
            // Decided before the change: only when the previous key left the list incomplete and
            // the step is even is the list completed after the change, through FollowLog and then
            // CompleteList.
            const bool completeAfterChange = capped->ListIncomplete() && step % 2 == 0;
            change(step++, typed);
            if (completeAfterChange) {
                // A change of the log between the first pass and the rest: the key typed now
                // is searched anew.
                capped->FollowLog();
                capped->CompleteList();
            }
            capped->Search(typed, B144, 0, QString());
            // Taken after the change, so the typing engine must take in the change before it
            // narrows its list.
            QStringList answer = Answer(*typing, typed, B144);
            if (length == 1) {
                // One character resets the results and leaves the list as it was.
                QStringList reset = Answer(*NewEngine(), typed, B144);
                // Drops the "list" entry, the first one, from both answers.
                answer.removeFirst();
                reset.removeFirst();
                ASSERT_EQ(answer, reset);
                continue;
            }
            // Counts the keys whose list was narrowed from the one before rather than built again;
            // at least 21 are required below.
            narrowedAfterChange += typing->LastListRefined();
            auto fresh = NewEngine();
            // A new engine typed through the same earlier keys after the change is the reference
            // for answers that depend on the keys before.
            for (qsizetype key = 1; key < length; ++key)
                fresh->Search(typed.left(key), B144, 0, QString());
            ASSERT_EQ(answer, Answer(*fresh, typed, B144));
            auto full = NewEngine();
            full->Search(typed, B144, 0, QString());
            ASSERT_EQ(typing->ResultLines(), full->ResultLines());
            // The listed calls must equal a brute-force scan of every logged and library call.
            ASSERT_EQ(ListedCalls(*typing), PlainScanCalls(*typing));
            ASSERT_EQ(typing->InLogBandMask(), full->InLogBandMask());
            ASSERT_EQ(typing->LibraryQRVMask(), full->LibraryQRVMask());
            // The dupe answer must be right even while the capped list is incomplete.
            ASSERT_EQ(capped->IsDupe(), full->IsDupe());
            if (capped->ListIncomplete()) {
                ++incomplete;
                ASSERT_EQ(capped->ResultLines(), full->ResultLines().mid(0, 4));
                // On even steps the list stays incomplete into the next key, so the completion
                // after a change is tested; on odd steps it is completed now.
                if (step % 2 == 0)
                    continue;
                capped->CompleteList();
                ASSERT_FALSE(capped->ListIncomplete());
            }
            ASSERT_EQ(capped->ResultLines(), full->ResultLines());
            ASSERT_EQ(capped->InLogBandMask(), full->InLogBandMask());
            ASSERT_EQ(capped->LibraryQRVMask(), full->LibraryQRVMask());
        }
    }
    // Makes sure both the capped path and the narrowing path were really taken.
    EXPECT_GT(incomplete, 5);
    EXPECT_GT(narrowedAfterChange, 20);
    // Over all 20 patterns and every change the typing engine never read the whole log again.
    EXPECT_EQ(typing->FullReads(), 1);
}
