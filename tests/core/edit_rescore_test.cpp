// An edit of a stored contact scores its band again: every contact of the band then holds what
// a rescoring gives it, whichever field changed, on both bands of a band change, and an edit
// undone leaves the table as it was.
#include "contest_fixture.h"
#include "core/locator.h"
#include <QRandomGenerator>
#include <functional>
#include <utility>

namespace {

// Fixture whose helpers edit stored contacts through the entry line and compare the live table
// with a fresh rescoring of it.
class EditRescore : public ContestFixture {
protected:
    // Returns what QRB gives from JN76TA to the locator; the checks expect a valid, non-repeated
    // contact's points to equal it.
    int Km(const char *wwl) { return QRB(QStringLiteral("JN76TA"), QString::fromLatin1(wwl)); }

    // Loads the contact into the entry line, sets the fields given and stores it.
    void Edit(const QString &band, int number, std::initializer_list<std::pair<C, QString>> fields)
    {
        // The contact must load into the entry line before any field is set, so the edit changes
        // the stored row rather than typing a new one.
        ASSERT_TRUE(Log->LoadQSOForEdit(band, number));
        for (const auto &[control, text] : fields)
            View.Set(control, text);
        ASSERT_TRUE(Log->SaveEntry());
    }
    // Edits a contact on 144 MHz, the band every case works on unless it names another.
    void Edit(int number, std::initializer_list<std::pair<C, QString>> fields)
    {
        Edit(QStringLiteral("144 MHz"), number, fields);
    }

    // The table as a rescoring leaves it (the table is left so).
    QStringList Rescored()
    {
        // Rescores the whole log and dumps it afterwards, so a caller's earlier Dump of the live
        // table can be compared with this one.
        Log->RecalculateScore();
        return Dump();
    }
};

}

TEST_F(EditRescore, AnEditLeavesTheBandAsARescoringDoes)
{
    const QString band432 = QStringLiteral("432 MHz");
    struct TCase {
        const char *name;
        TContestKind kind;
        std::function<void()> steps;
        // Runs after the comparison, on the table as it is after the rescoring.
        std::function<void()> check;  // what the rescoring gives
    };
    const TCase cases[] = {
        {"a corrected call frees the later repeat of the old one", ckReg1Test,
         [&] {
             Enter("S51A", "JN86AA");
             Enter("S51B", "JN86AB");
             Enter("S51A", "JN86AC");
             // Contact 3 was a repeat of contact 1; with 1 renamed, 3 becomes the first S51A and
             // must get its full points.
             Edit(1, {{C::Call, "S51C"}});
         },
         [&] {
             EXPECT_EQ(Points(3), Km("JN86AC"));
             EXPECT_EQ(Flag(3, "Duplicate_QSO"), QString());
         }},
        {"a call corrected and put back: as typed straight", ckReg1Test,
         [&] {
             Enter("S51A", "JN86AA");
             Enter("S51A", "JN86AB");
             Edit(1, {{C::Call, "S51C"}});
             // The check expects S51A/P to be taken as the same station as S51A: once contact 1 is
             // S51A again, both 2 and 3 are marked D at 0 points.
             Enter("S51A/P", "JN86AC");
             Edit(1, {{C::Call, "S51A"}});
         },
         [&] {
             EXPECT_EQ(Points(1), Km("JN86AA"));
             for (int number : {2, 3}) {
                 EXPECT_EQ(Points(number), 0) << number;
                 EXPECT_EQ(Flag(number, "Duplicate_QSO"), QStringLiteral("D")) << number;
             }
         }},
        {"the subsquare mark moves to the next valid contact", ckZRSMaraton,
         [&] {
             Enter("S51A", "JN76PB");
             Enter("S51B", "JN76PB");
             // Contact 1 leaves JN76PB, so contact 2 becomes that subsquare's first contact; the
             // expected total then takes in the distances of both JN76PC and JN76PB.
             Edit(1, {{C::Received_WWL, "JN76PC"}});
         },
         [&] {
             EXPECT_EQ(Flag(2, "New_WWL"), QStringLiteral("N"));
             EXPECT_EQ(Log->BandScore(QStringLiteral("144 MHz")), 2 * (2 * Km("JN76PC") + 2 * Km("JN76PB")));
         }},
        {"a contact made valid takes its subsquare's mark from a later one", ckZRSMaraton,
         [&] {
             Enter("S51A", "JN76PB");
             Enter("S51A", "JN76PC");  // a repeat: marked, worth nothing
             Enter("S51B", "JN76PC");  // the subsquare's first valid contact
             // Renaming contact 1 stops contact 2 being a repeat, so it, not contact 3, is now the
             // first valid contact in JN76PC.
             Edit(1, {{C::Call, "S51X"}});
         },
         [&] {
             EXPECT_GT(Points(2), 0);
             EXPECT_EQ(Flag(2, "New_WWL"), QStringLiteral("N"));
             EXPECT_EQ(Flag(3, "New_WWL"), QString());
         }},
        {"a band change scores both bands", ckReg1Test,
         [&] {
             Enter("S51A", "JN86AA");
             Enter("S51A", "JN86AB");
             SetBand(band432);
             Enter("S51X", "JN86AC");
             Enter("S51A", "JN86AD");
             SetBand(QStringLiteral("144 MHz"));
             // Moving contact 1 to 432 MHz needs a number free there (1 and 2 are taken): 144 MHz
             // loses its first S51A, so 2 is freed, while on 432 MHz the moved contact comes after
             // S51A number 2 and becomes a repeat.
             Edit(1, {{C::Band, band432}, {C::Sent_QSO_number, "3"}});
         },
         [&] {
             EXPECT_EQ(Points(2), Km("JN86AB"));
             EXPECT_EQ(Flag(2, "Duplicate_QSO"), QString());
             EXPECT_EQ(Points(3, band432), 0);
             EXPECT_EQ(Flag(3, "Duplicate_QSO", band432), QStringLiteral("D"));
         }},
        {"a new number puts the repeat first", ckReg1Test,
         [&] {
             Enter("S51A", "JN86AA");
             Enter("S51B", "JN86AB");
             Enter("S51A", "JN86AC");
             // The sent number sets the order: renumbered to 4, the old contact 1 follows contact
             // 3, so 3 is the first S51A and 4 is the repeat.
             Edit(1, {{C::Sent_QSO_number, "4"}});
         },
         [&] {
             EXPECT_EQ(Points(3), Km("JN86AC"));
             EXPECT_EQ(Flag(4, "Duplicate_QSO"), QStringLiteral("D"));
         }},
        {"a new mode frees the repeat and brings its exchange", ckKVP,
         [&] {
             Enter("S51A", "", "SSB", "", "A");
             Enter("S51A", "", "SSB", "", "A");
             // After contact 1 moves to CW, contact 2 is the only SSB contact, and the check
             // expects it to be scored and to carry the New_Exchange mark for A.
             Edit(1, {{C::Mode, "CW"}});
         },
         [&] {
             EXPECT_EQ(Points(2), 1);
             EXPECT_EQ(Flag(2, "Duplicate_QSO"), QString());
             EXPECT_EQ(Flag(2, "New_Exchange"), QStringLiteral("N"));
         }},
        {"an exchange taken by an earlier contact takes the mark from a later repeat", ckKVP,
         [&] {
             Enter("S51A", "", "SSB", "", "A");
             Enter("S51B", "", "SSB", "", "A");
             Enter("S51B", "", "SSB", "", "E");  // a repeat: worth nothing, marked as the first E
             Enter("S52C", "", "SSB", "", "E");
             Enter("S53D", "", "SSB", "", "E");
             // Contact 1 now comes before every E, so the E mark moves to it and leaves contacts
             // 3, 4 and 5 unmarked.
             Edit(1, {{C::Received_Exchange, "E"}});
         },
         [&] {
             EXPECT_EQ(Flag(1, "New_Exchange"), QStringLiteral("N"));
             for (int number : {3, 4, 5})
                 EXPECT_EQ(Flag(number, "New_Exchange"), QString()) << number;
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty contest table so earlier cases cannot change its scoring.
        Exec("DELETE FROM %1");
        MakeLog(c.kind);
        c.steps();
        // Taken before Rescored, which rewrites the table, so the comparison sees what the edit
        // alone left.
        const QStringList live = Dump();
        EXPECT_EQ(Rescored(), live);
        c.check();
    }
}

// Random edits of every field the scoring reads, in each contest type: after each edit the table
// is what a rescoring gives, and with every edit undone it is the table typed at first.
TEST_F(EditRescore, RandomEditsAgreeWithARescoringAndUndoToTheTypedTable)
{
    const QStringList calls = {"S51A", "S51A/P", "S51B", "S52C", "9A1A", "S51B/M"};
    // JN76PB is listed twice, so it is picked two times in five and shared subsquares are
    // frequent.
    const QStringList locators = {"JN76PB", "JN76PC", "JN86AA", "JN75XT", "JN76PB"};
    const QStringList exchanges = {"A", "B", "C"};
    const QStringList modes = {"SSB", "CW"};
    const QStringList bands = {"144 MHz", "432 MHz"};
    // Holds only fields the scoring reads or writes, in a fixed order, so the table typed at first
    // and the table after undoing can be compared row by row.
    const QString scored = QStringLiteral(
        "SELECT Band, Sent_QSO_number, Date, Time, Call, Mode, Received_WWL, Received_Exchange, QSO_points,"
        " QSO_distance, QSO_azimuth, Duplicate_QSO, New_WWL, New_Exchange FROM %1"
        " ORDER BY Band, Sent_QSO_number");
    const auto table = [&] {
        QStringList rows;
        TQuery query(*Db, scored.arg(ContestTableName));
        while (query.Next())
            rows << RowText(query, 14);
        return rows;
    };
    // A band and number are taken when the row lookup finds a contact there.
    const auto taken = [&](const QString &band, int number) {
        return Cell(band, number, QStringLiteral("Call")) != QLatin1String("<no row>");
    };

    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP, ckEveryDay}) {
        SCOPED_TRACE(int(kind));
        // A fixed seed offset by the kind gives each contest type its own sequence that repeats
        // from run to run.
        QRandomGenerator random(20240504u + kind);
        const auto pick = [&](const QStringList &list) { return list[int(random.bounded(list.size()))]; };
        Exec("DELETE FROM %1");
        MakeLog(kind);
        for (int i = 0; i < 24; ++i) {
            // Every fifth contact (i = 4, 9, 14, 19) goes on 432 MHz, so 144 MHz holds 20 contacts
            // and both bands are in use.
            SetBand(bands[i % 5 == 4 ? 1 : 0]);
            Enter(pick(calls), pick(locators), pick(modes), QStringLiteral("001"), pick(exchanges));
        }
        SetBand(bands[0]);
        // Contact 5 on 144 MHz exists because i = 5 is the fifth contact there; it is unclaimed
        // before the snapshot so the typed table already holds it at 0.
        Log->UnclaimQSO(bands[0], 5);  // an unclaimed contact stays at 0 whatever it reaches
        const QStringList typed = table();
        ASSERT_EQ(Rescored(), Dump());

        struct TUndo {
            QString Band;
            int Number = 0;
            std::vector<std::pair<C, QString>> Fields;
        };
        std::vector<TUndo> undo;
        for (int i = 0; i < 40; ++i) {
            QString band;
            int number = 0;
            {
                TQuery row(*Db, QStringLiteral("SELECT Band, Sent_QSO_number FROM %1 ORDER BY Band, Sent_QSO_number"
                                               " LIMIT 1 OFFSET :Skip")
                                    .arg(ContestTableName));
                // A random offset into the ordered rows picks any stored contact with equal
                // weight.
                row.BindInt(QStringLiteral("Skip"), int(random.bounded(RowCount())));
                ASSERT_TRUE(row.Next());
                band = row.Text(0);
                number = row.Int(1);
            }
            // The skipped pass still counts, so fewer than 40 edits may be made.
            if (band == bands[0] && number == 5)
                continue;  // an edit stored in the entry line claims the contact again
            ASSERT_TRUE(Log->LoadQSOForEdit(band, number));
            TUndo back{band, number, {}};
            // Records each field's value before it is changed, so the undo can put back exactly
            // what this edit altered.
            const auto set = [&](C control, const QString &text) {
                back.Fields.push_back({control, View[control]});
                View.Set(control, text);
            };
            switch (random.bounded(7)) {
            case 0: set(C::Call, pick(calls)); break;
            case 1: set(C::Received_WWL, pick(locators)); break;
            case 2: set(C::Mode, View[C::Mode] == modes[0] ? modes[1] : modes[0]); break;
            case 3: set(C::Received_Exchange, pick(exchanges)); break;
            // Minutes are padded to two digits, e.g. 7 gives "14:07".
            case 4: set(C::Time, QStringLiteral("14:%1").arg(random.bounded(60), 2, 10, QLatin1Char('0'))); break;
            case 5: {
                const QString other = band == bands[0] ? bands[1] : bands[0];
                set(C::Band, other);
                back.Band = other;
                // If the same number is taken on the other band, the lowest free number there is
                // used, and the undo must look for the contact at that band and number.
                if (taken(other, number)) {
                    int free = 1;
                    while (taken(other, free))
                        ++free;
                    set(C::Sent_QSO_number, QString::number(free));
                    back.Number = free;
                }
                break;
            }
            default: {
                int free = 1 + int(random.bounded(30));
                // The contact's own number counts as taken, so the new number always differs from
                // the old one; the search starts from 1 to 30 to spread numbers out.
                while (taken(band, free))
                    ++free;
                set(C::Sent_QSO_number, QString::number(free));
                back.Number = free;
                break;
            }
            }
            ASSERT_TRUE(Log->SaveEntry());
            undo.push_back(back);
            const QStringList live = Dump();
            ASSERT_EQ(Rescored(), live) << "edit " << i;
        }
        // Edits are undone newest first: a later edit may have moved the same contact or taken the
        // number an earlier one freed, so each undo finds its contact where it was left and its
        // old number free.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            ASSERT_TRUE(Log->LoadQSOForEdit(it->Band, it->Number));
            for (const auto &[control, text] : it->Fields)
                View.Set(control, text);
            ASSERT_TRUE(Log->SaveEntry());
        }
        // Goes through the scored query rather than Dump, comparing only the typed and scored
        // fields.
        EXPECT_EQ(table(), typed);
    }
}
