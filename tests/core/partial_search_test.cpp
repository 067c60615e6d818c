#include "core/band_mask.h"
#include "search_fixture.h"
#include <cstring>
#include <random>

namespace {

using PartialSearch = SearchFixture;

TLibraryRow LibRow(const QString &call, const QString &wwl, TBandMask qrv = 0, const QString &info = QString())
{
    return {call, wwl, qrv, QString(), info};
}

}

TEST(BandMask, BitsOfTheBands)
{
    const struct {
        const char *band;
        TBandMask bit;
    } cases[] = {{"50 MHz", 0x4000}, {"70 MHz", 0x2000}, {"144 MHz", 0x1000}, {"432 MHz", 0x800},
                 {"1,3 GHz", 0x400}, {"2,3 GHz", 0x200}, {"3,4 GHz", 0x100},  {"5,7 GHz", 0x80},
                 {"10 GHz", 0x40},   {"24 GHz", 0x20},   {"47 GHz", 0x10},    {"76 GHz", 8},
                 {"120 GHz", 4},     {"144 GHz", 2},     {"248 GHz", 1},      {"3,5 MHz", 0},
                 {"145 MHz", 0},     {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(BandBit(QLatin1String(c.band)), c.bit) << c.band;

    EXPECT_EQ(BandMaskToBits(0), QStringLiteral("000000000000000"));
    EXPECT_EQ(BandMaskToBits(0x4000), QStringLiteral("100000000000000"));
    EXPECT_EQ(BandMaskToBits(0x1001), QStringLiteral("001000000000001"));
    EXPECT_EQ(BandMaskToBits(0x10000), QStringLiteral("10000000000000000"));  // more than 15 bits
}

TEST_F(PartialSearch, PiecesAndMatching)
{
    auto engine = NewEngine();
    const struct {
        const char *pattern;
        QStringList pieces;
        QStringList matching, failing;
    } cases[] = {
        {"S5?AA", {"S5?AA", "S5", "AA"}, {"S59AA", "S5AA", "OE/S51AAB"}, {"S5A", "AAS5", "S59A"}},
        {"S53C", {"S53C", "S53C"}, {"S53C", "DL/S53C", "S53CA"}, {"S53", "S5C"}},
        {"DL/S53C", {"S53C", "DL/S53C"}, {"DL/S53C/P"}, {"S53C"}},
        // each piece is searched from the second character of the one before: pieces may overlap
        {"AA?AB", {"AA?AB", "AA", "AB"}, {"AAB", "AAXAB"}, {"ABAA"}},
        {"??", {"??"}, {"ANY"}, {}},
    };
    for (const auto &c : cases) {
        engine->Search(QLatin1String(c.pattern), B144, 0, QString());
        EXPECT_EQ(engine->Pieces(), c.pieces) << c.pattern;
        for (const QString &text : c.matching)
            EXPECT_TRUE(engine->MatchesPieces(text)) << c.pattern << " " << text.toStdString();
        for (const QString &text : c.failing)
            EXPECT_FALSE(engine->MatchesPieces(text)) << c.pattern << " " << text.toStdString();
    }
    engine->Search(QStringLiteral("S53CA"), B144, 0, QString());
    EXPECT_EQ(engine->PatternSuffix(), QStringLiteral("CA"));
    engine->Search(QStringLiteral("S53C"), B144, 0, QString());
    EXPECT_EQ(engine->PatternSuffix(), QString());  // one character is no suffix yet
}

TEST_F(PartialSearch, DuplicateStateFromTheWholeLog)
{
    AddContact(QStringLiteral("S53C"), B144, 1, QStringLiteral("JN76TO"), 100, QStringLiteral("SSB"), 11, QStringLiteral("LJ"));
    AddContact(QStringLiteral("S53A"), B144, 2, QStringLiteral("JN76AA"));
    AddContact(QStringLiteral("DL/S53C"), B432, 1, QStringLiteral("JO40AA"), 100, QStringLiteral("SSB"), 12, QStringLiteral("DX"));
    AddContact(QStringLiteral("S52X"), B144, 3, QStringLiteral("JN75AA"), 0);  // not valid
    auto engine = NewEngine();

    // S53C and DL/S53C are far apart in call order; both count.
    engine->Search(QStringLiteral("S53C"), B144, 7, QString());
    EXPECT_TRUE(engine->IsDupe());
    EXPECT_EQ(engine->DupeSentQSONumber(), 1);
    EXPECT_EQ(engine->DupeReceivedQSONumber(), 11);
    EXPECT_EQ(engine->Locators(), QStringList({"JO40AA=LOGB", "JN76TO=LOG"}));
    EXPECT_EQ(engine->Exchange(), QStringLiteral("LJ"));
    EXPECT_EQ(engine->MatchedCall(), QStringLiteral("S53C"));

    // Worked as DL/S53C on 432 MHz: a duplicate there, whichever form is typed.
    engine->Search(QStringLiteral("S53C/P"), B432, 7, QString());
    EXPECT_TRUE(engine->IsDupe());
    EXPECT_EQ(engine->DupeSentQSONumber(), 1);
    EXPECT_EQ(engine->DupeReceivedQSONumber(), 12);

    // The contact being edited is not its own duplicate.
    engine->Search(QStringLiteral("S53C"), B144, 1, QString());
    EXPECT_FALSE(engine->IsDupe());
    EXPECT_EQ(engine->DupeSentQSONumber(), 0);

    // A contact without points never makes a duplicate, but is listed.
    engine->Search(QStringLiteral("S52X"), B144, 7, QString());
    EXPECT_FALSE(engine->IsDupe());
    EXPECT_EQ(engine->ResultLines(), QStringList{QStringLiteral("S52X=1")});

    // A locator search in between changes nothing for the next duplicate test.
    engine->SearchByLocator(QStringLiteral("JN76TO"), B144);
    engine->Search(QStringLiteral("S53C"), B144, 7, QString());
    EXPECT_TRUE(engine->IsDupe());
    EXPECT_EQ(engine->DupeSentQSONumber(), 1);
}

TEST_F(PartialSearch, DuplicateByModeWhenAModeIsGiven)
{
    AddContact(QStringLiteral("S53C"), B144, 1, QStringLiteral("JN76TO"), 100, QStringLiteral("CW"), 5);
    auto engine = NewEngine();
    engine->Search(QStringLiteral("S53C"), B144, 9, QStringLiteral("SSB"));
    EXPECT_FALSE(engine->IsDupe());
    EXPECT_EQ(engine->Locators(), QStringList{QStringLiteral("JN76TO=LOGB")});
    EXPECT_EQ(engine->ResultLines(), QStringList{QStringLiteral("S53C=2")});

    engine->Search(QStringLiteral("S53C"), B144, 9, QStringLiteral("CW"));
    EXPECT_TRUE(engine->IsDupe());
    EXPECT_EQ(engine->DupeReceivedQSONumber(), 5);
    EXPECT_EQ(engine->ResultLines(), QStringList{QStringLiteral("S53C=1")});
}

TEST_F(PartialSearch, ResultListAndKinds)
{
    AddContact(QStringLiteral("S53CA"), B144, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S53CA"), B432, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S53CB"), B432, 2, QStringLiteral("JN76PB"));
    AddContact(QStringLiteral("S53CA/P"), B144, 2, QStringLiteral("JN75AA"));
    AddContact(QStringLiteral("OE3CA"), B144, 3, QStringLiteral("JN88AA"));
    SetLibrary({LibRow("S53CA", "JN76TO"), LibRow("S53CC", "JN76CC"), LibRow("S53CC", "JN76CD"),
                LibRow("S51CA", "JN65AA"), LibRow("S52ACA", "JN65AB")});
    auto engine = NewEngine();

    // Log calls in call order, a call on this band and another once with kind 1, then the
    // library's other calls once each; "/" sorts before "=" but not before the call itself.
    engine->Search(QStringLiteral("S53C"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S53CA=1", "S53CA/P=1", "S53CB=2", "S53CC=3"}));

    // From a 2-character suffix on, calls with that suffix follow: the log's, then the library's.
    engine->Search(QStringLiteral("S53CA"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S53CA=1", "S53CA/P=1", "OE3CA=1", "S51CA=3", "S52ACA=3"}));

    // Pieces between "?" in their order.
    engine->Search(QStringLiteral("S5?CC"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S53CC=3"}));
    engine->Search(QStringLiteral("O?3?A"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"OE3CA=1"}));

    // A pattern made only of "?" lists nothing.
    engine->Search(QStringLiteral("??"), B144, 0, QString());
    EXPECT_TRUE(engine->Results().isEmpty());

    // A one-character call resets the results but leaves the list.
    engine->Search(QStringLiteral("S53CA"), B144, 0, QString());
    const QStringList list = engine->ResultLines();
    const quint64 version = engine->ResultsVersion();
    engine->Search(QStringLiteral("S"), B144, 0, QString());
    EXPECT_TRUE(engine->Locators().isEmpty());
    EXPECT_EQ(engine->InLogBandMask(), 0u);
    EXPECT_EQ(engine->ResultLines(), list);
    EXPECT_EQ(engine->ResultsVersion(), version);
}

TEST_F(PartialSearch, MasksLocatorsAndExchangeOfTheCall)
{
    AddContact(QStringLiteral("S53CA"), B50, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S53CA"), B50, 2, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S53CAB"), B144, 3, QStringLiteral("JN75XX"));
    AddContact(QStringLiteral("S53CXA"), B144, 4, QStringLiteral("JN75ZZ"));
    SetLibrary({LibRow("S53CA", "JN76PO", 0x1800, "LJ"), LibRow("S53CA", "JN76TO", 0x40, "LJ"),
                LibRow("S53CX", "JN65AA", 0x1000, "KR")});
    auto engine = NewEngine();

    engine->Search(QStringLiteral("S53CA"), B144, 0, QString());
    EXPECT_FALSE(engine->IsDupe());
    EXPECT_EQ(engine->InLogBandMask(), 0x4000u);
    EXPECT_EQ(BandMaskToBits(engine->InLogBandMask()), QStringLiteral("100000000000000"));
    EXPECT_EQ(engine->LibraryQRVMask(), 0x1840u);
    EXPECT_EQ(engine->Locators(), QStringList({"JN76TO=LOGB", "JN76PO=LIB"}));
    EXPECT_EQ(engine->Exchange(), QString());  // the log's exchange (none) is taken first

    // Known only from the library: its rows take over from a partial match of the log.
    engine->Search(QStringLiteral("S53CX"), B144, 0, QString());
    EXPECT_EQ(engine->MatchedCall(), QStringLiteral("S53CX"));
    EXPECT_EQ(engine->Locators(), QStringList{QStringLiteral("JN65AA=LIB")});
    EXPECT_EQ(engine->Exchange(), QStringLiteral("KR"));
    EXPECT_EQ(engine->LibraryQRVMask(), 0x1000u);
    EXPECT_EQ(engine->InLogBandMask(), 0u);

    // An unknown call: the first matching call of the log gives a locator.
    engine->Search(QStringLiteral("S53C"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S53CA=2", "S53CAB=1", "S53CXA=1", "S53CX=3"}));
    EXPECT_EQ(engine->MatchedCall(), QStringLiteral("S53CA"));
    EXPECT_EQ(engine->Locators().first(), QStringLiteral("JN76TO=LIB"));
}

TEST_F(PartialSearch, NarrowingGivesTheSameListAsAFullSearch)
{
    // A log and a library of random calls with shared parts, searched as each call is typed.
    std::mt19937 random(73);
    auto pick = [&random](const char *set) { return QChar::fromLatin1(set[random() % std::strlen(set)]); };
    auto call = [&] {
        QString text;
        if (random() % 8 == 0)
            text += QStringLiteral("DL/");
        text += pick("SOD9");
        text += pick("5LE3");
        text += pick("0123");
        for (int n = 1 + int(random() % 3); n > 0; --n)
            text += pick("ABC");
        if (random() % 8 == 0)
            text += QStringLiteral("/P");
        return text;
    };
    const QString bands[] = {B144, B432, B50};
    // Locators with and without a bearing, so that the call whose data is gathered shows.
    const QString locators[] = {QStringLiteral("JN76TO"), QStringLiteral("JO54JP"), QStringLiteral("KO31BM"),
                                QString(), QStringLiteral("JN76??"), QStringLiteral("IO91WM")};
    auto locator = [&] { return locators[random() % std::size(locators)]; };
    {
        TTransaction transaction(*Db);
        for (int i = 1; i <= 300; ++i)
            AddContact(call(), bands[random() % 3], i, locator(), int(random() % 4));
        transaction.Commit();
    }
    std::vector<TLibraryRow> library;
    for (int i = 0; i < 600; ++i)
        library.push_back(LibRow(i % 30 == 0 ? call().toLower() : call(), locator(), TBandMask(random() % 0x8000),
                                 QString::number(i)));
    SetLibrary(library);
    // What the entry line shows beside the list: the call whose data is gathered, its exchange,
    // the known locators and the bearing target.
    auto facts = [](const TPartialSearchEngine &engine) {
        return QStringList{engine.MatchedCall(), engine.Exchange(), engine.BearingLocator(QStringLiteral("JN76TA"))}
               + engine.Locators();
    };

    auto typing = NewEngine();
    auto fresh = NewEngine();
    auto bursts = NewEngine();
    // Lists its first calls at once and the rest when completed; now and then the next key
    // comes before that.
    auto capped = NewEngine();
    const int firstPass = 7;
    capped->SetFirstPassLimit(firstPass);
    int refined = 0;
    int burstsRefined = 0;
    int incomplete = 0;
    int keyBeforeCompletion = 0;
    // Patterns that begin with "??" list nothing at "??" and all their calls after it.
    const QStringList patterns = {QStringLiteral("DL/S53ABC"), QStringLiteral("S5?AB"), QStringLiteral("O/L2C"),
                                  QStringLiteral("AB"),        QStringLiteral("?A"),    QStringLiteral("3A?C"),
                                  QStringLiteral("L2"),        QStringLiteral("2B"),    QStringLiteral("??3"),
                                  QStringLiteral("??2W"),      QStringLiteral("??A"),   QStringLiteral("??2A"),
                                  QStringLiteral("S5"),        QStringLiteral("S5")};
    QStringList typed = patterns;
    for (int i = 0; i < 40; ++i)
        typed << call();
    for (const QString &whole : typed) {
        for (int length = 2; length <= whole.size(); ++length) {
            const QString pattern = whole.left(length);
            typing->Search(pattern, B144, 0, QString());
            refined += typing->LastListRefined();
            fresh->SearchByLocator(QString(), B144);  // the next call search is a full one
            fresh->Search(pattern, B144, 0, QString());
            ASSERT_FALSE(fresh->LastListRefined());
            ASSERT_EQ(typing->ResultLines(), fresh->ResultLines()) << pattern.toStdString();
            ASSERT_EQ(ListedCalls(*fresh), PlainScanCalls(*fresh)) << pattern.toStdString();
            ASSERT_EQ(typing->IsDupe(), fresh->IsDupe());
            ASSERT_EQ(typing->InLogBandMask(), fresh->InLogBandMask()) << pattern.toStdString();
            ASSERT_EQ(typing->LibraryQRVMask(), fresh->LibraryQRVMask()) << pattern.toStdString();
            ASSERT_EQ(facts(*typing), facts(*fresh)) << pattern.toStdString();
            capped->Search(pattern, B144, 0, QString());
            ASSERT_EQ(capped->IsDupe(), fresh->IsDupe());
            ASSERT_EQ(capped->DupeSentQSONumber(), fresh->DupeSentQSONumber());
            const bool cappedFull = !capped->LastListRefined();
            if (capped->ListIncomplete()) {
                ++incomplete;
                ASSERT_EQ(capped->ResultLines(), fresh->ResultLines().mid(0, firstPass)) << pattern.toStdString();
                if (length < whole.size() && random() % 3 == 0) {
                    ++keyBeforeCompletion;
                } else {
                    capped->CompleteList();
                    ASSERT_FALSE(capped->ListIncomplete());
                }
            }
            if (!capped->ListIncomplete()) {
                ASSERT_EQ(capped->ResultLines(), fresh->ResultLines()) << pattern.toStdString();
                ASSERT_EQ(capped->InLogBandMask(), fresh->InLogBandMask()) << pattern.toStdString();
                ASSERT_EQ(capped->LibraryQRVMask(), fresh->LibraryQRVMask()) << pattern.toStdString();
                if (cappedFull) {
                    ASSERT_EQ(capped->Locators(), fresh->Locators()) << pattern.toStdString();
                    ASSERT_EQ(capped->MatchedCall(), fresh->MatchedCall()) << pattern.toStdString();
                    ASSERT_EQ(capped->Exchange(), fresh->Exchange()) << pattern.toStdString();
                }
            }
            // Now and then two keys come in a burst and are searched once.
            if (length == whole.size() || random() % 4 != 0) {
                bursts->Search(pattern, B144, 0, QString());
                burstsRefined += bursts->LastListRefined();
                ASSERT_EQ(bursts->ResultLines(), fresh->ResultLines()) << pattern.toStdString();
                ASSERT_EQ(bursts->InLogBandMask(), fresh->InLogBandMask()) << pattern.toStdString();
                ASSERT_EQ(facts(*bursts), facts(*fresh)) << pattern.toStdString();
            }
        }
    }
    EXPECT_GT(refined, 100);
    EXPECT_GT(burstsRefined, 60);
    EXPECT_GT(incomplete, 40);
    EXPECT_GT(keyBeforeCompletion, 10);
}

TEST_F(PartialSearch, TheMatchedCallAndItsLocatorsDoNotDependOnHowTheListWasMade)
{
    // The first log call in call order that fits is the matched one, also when the list was
    // narrowed from an earlier one: the first listed call beginning with the text (OK1A) or of
    // the same prefix must not take its place.
    AddContact(QStringLiteral("OK1A"), B144, 1, QStringLiteral("KO31BM"));
    AddContact(QStringLiteral("DL1OK"), B144, 2, QStringLiteral("JO54JP"));
    AddContact(QStringLiteral("S51ZZ"), B432, 3, QStringLiteral("JO54JP"));
    AddContact(QStringLiteral("DS5A"), B432, 4, QStringLiteral("PM95AA"));
    SetLibrary({LibRow(QStringLiteral("OK1AB"), QStringLiteral("JO70AA"), 0, QStringLiteral("lib")),
                LibRow(QStringLiteral("S52X"), QStringLiteral("KN05AA"))});
    const struct {
        QStringList typed;  // the last one is compared
        const char *otherStation;  // a call stored before the last search, or nothing
    } cases[] = {
        {{"OK", "OK"}, nullptr},
        {{"OK", "OK"}, "OK2OK"},
        {{"S5", "S5"}, nullptr},
        {{"S5", "S5?"}, nullptr},
        {{"?K", "?K1"}, nullptr},
    };
    int number = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.join(QLatin1Char(' ')).toStdString());
        auto typing = NewEngine();
        for (const QString &text : c.typed.mid(0, c.typed.size() - 1))
            typing->Search(text, B144, 0, QString());
        if (c.otherStation)
            AddContact(QLatin1String(c.otherStation), B144, ++number, QStringLiteral("JN65AA"));
        typing->Search(c.typed.last(), B144, 0, QString());
        EXPECT_TRUE(typing->LastListRefined());
        auto fresh = NewEngine();
        fresh->Search(c.typed.last(), B144, 0, QString());
        EXPECT_EQ(typing->ResultLines(), fresh->ResultLines());
        EXPECT_FALSE(fresh->MatchedCall().isEmpty());
        EXPECT_EQ(typing->MatchedCall(), fresh->MatchedCall());
        EXPECT_EQ(typing->Locators(), fresh->Locators());
        EXPECT_EQ(typing->Exchange(), fresh->Exchange());
        EXPECT_EQ(typing->BearingLocator(QStringLiteral("JN76TA")), fresh->BearingLocator(QStringLiteral("JN76TA")));
    }
    // The first log call that fits, by call order, and its first locator.
    auto engine = NewEngine();
    engine->Search(QStringLiteral("OK"), B144, 0, QString());
    EXPECT_EQ(engine->MatchedCall(), QStringLiteral("DL1OK"));
    EXPECT_EQ(engine->Locators().value(0), QStringLiteral("JO54JP=LIB"));
}

TEST_F(PartialSearch, TheBearingTargetIsTheFirstKnownLocatorThatGivesABearing)
{
    AddContact(QStringLiteral("S51Q"), B432, 1, QString());
    AddContact(QStringLiteral("S51Q"), B432, 2, QStringLiteral("JN76??"));
    AddContact(QStringLiteral("S51Q"), B50, 3, QStringLiteral("JN65AA"));
    AddContact(QStringLiteral("S52Q"), B432, 4, QStringLiteral("JN76?A"));
    SetLibrary({LibRow(QStringLiteral("S53Q"), QString())});
    const struct {
        const char *call, *own, *target;
    } cases[] = {
        {"S51Q", "JN76TA", "JN65AA"},  // after a contact without a locator and one with "?"
        {"S52Q", "JN76TA", ""},        // only a locator with "?"
        {"S53Q", "JN76TA", ""},        // a library row without a locator
        {"S54Q", "JN76TA", ""},        // known nowhere
        {"S51Q", "", ""},              // no own locator
    };
    auto engine = NewEngine();
    for (const auto &c : cases) {
        engine->Search(QLatin1String(c.call), B144, 0, QString());
        EXPECT_EQ(engine->BearingLocator(QLatin1String(c.own)), QLatin1String(c.target)) << c.call << " " << c.own;
    }
}

TEST_F(PartialSearch, AFirstPassOfLogCallsAloneKnowsItIsIncomplete)
{
    // More log calls fit than the first pass lists, and nothing else would follow them: the
    // list must still be marked incomplete and complete to the whole list.
    const struct {
        const char *call;
        QString band;
    } contacts[] = {{"S59F", B144}, {"S51B", B432}, {"S57E", B144}, {"S53C", B432},
                    {"S55D", B144}, {"S50A", B432}, {"OE5S5", B144}, {"S51B", B144}};
    int number = 0;
    for (const auto &contact : contacts)
        AddContact(QLatin1String(contact.call), contact.band, ++number, QStringLiteral("JN76TO"));
    SetLibrary({LibRow(QStringLiteral("DL1ABC"), QStringLiteral("JO62AA"))});
    const QStringList whole = {"OE5S5=1", "S50A=2", "S51B=1", "S53C=2", "S55D=1", "S57E=1", "S59F=1"};
    for (int limit : {3, 4, 5}) {
        auto engine = NewEngine();
        engine->SetFirstPassLimit(limit);
        engine->Search(QStringLiteral("S5"), B144, 0, QString());
        EXPECT_TRUE(engine->ListIncomplete()) << limit;
        EXPECT_EQ(engine->ResultLines(), whole.mid(0, limit));
        engine->CompleteList();
        EXPECT_FALSE(engine->ListIncomplete());
        EXPECT_EQ(engine->ResultLines(), whole) << limit;
    }
}

TEST_F(PartialSearch, WhenTheListIsNarrowedAndWhenSearchedInFull)
{
    AddContact(QStringLiteral("AB1CDE"), B144, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S53CA"), B144, 2, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S53C"), B144, 3, QStringLiteral("JN76TO"));
    auto engine = NewEngine();
    const struct {
        const char *pattern, *band, *mode;
        bool refined;
    } steps[] = {
        {"AB", "144 MHz", "", false},     {"AB1", "144 MHz", "", true},
        {"AB1C", "144 MHz", "", true},    {"AB1CD", "144 MHz", "", false},  // the suffix reaches 2 characters
        {"AB1CDE", "144 MHz", "", true},  {"AB1CDE", "144 MHz", "", true},  // unchanged
        {"AB1CDE", "432 MHz", "", false}, {"AB1CDE", "432 MHz", "CW", false},
        {"AB1CD", "432 MHz", "CW", false},                                   // shorter
        {"S5", "144 MHz", "", false},     {"S53C", "144 MHz", "", true},    // two keys searched once
        {"S53CAB", "144 MHz", "", false},  {"S53CABCD", "144 MHz", "", true}, // past a 2-character suffix
        {"DL/S5", "144 MHz", "", false},  {"DL/S53", "144 MHz", "", false}, // the base call moved
        {"DL/S53C", "144 MHz", "", false}, {"DL/S53C/", "144 MHz", "", true},
    };
    for (const auto &s : steps) {
        engine->Search(QLatin1String(s.pattern), QLatin1String(s.band), 0, QLatin1String(s.mode));
        EXPECT_EQ(engine->LastListRefined(), s.refined) << s.pattern << " " << s.band << " " << s.mode;
    }
    // DL/S53C lists S53C, which the list of DL/S53 could not hold.
    EXPECT_EQ(engine->ResultLines(), QStringList{QStringLiteral("S53C=1")});

    // After a locator search the next call search is full.
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    engine->SearchByLocator(QStringLiteral("JN76TO"), B144);
    engine->Search(QStringLiteral("S53"), B144, 0, QString());
    EXPECT_FALSE(engine->LastListRefined());
}

TEST_F(PartialSearch, FollowsChangesOfTheLog)
{
    AddContact(QStringLiteral("S51A"), B144, 1, QStringLiteral("JN76TO"));
    auto engine = NewEngine();
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList{QStringLiteral("S51A=1")});

    // Appended on this connection: read on their own, and placed in the narrowed list.
    AddContact(QStringLiteral("S52B"), B432, 2, QStringLiteral("JN76TO"));
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_TRUE(engine->LastListRefined());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S51A=1", "S52B=2"}));

    // Edited and deleted.
    Db->Exec(QStringLiteral("UPDATE %1 SET Call='S59Z', BaseCall='S59Z' WHERE Call='S51A'").arg(ContestTableName));
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S52B=2", "S59Z=1"}));
    Db->Exec(QStringLiteral("DELETE FROM %1 WHERE Call='S52B'").arg(ContestTableName));
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList{QStringLiteral("S59Z=1")});

    // Written by another station on its own connection.
    {
        TDatabase other;
        other.Open(Dir.filePath(QStringLiteral("Contest.dat")), false);
        other.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, QSO_points)"
                                  " VALUES ('2024-05-04', '12:00', '144 MHz', 9, 'S57Q', 'S57Q', 10)")
                       .arg(ContestTableName));
    }
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S57Q=1", "S59Z=1"}));

    // Rolled back after a search inside the transaction.
    {
        TTransaction transaction(*Db);
        AddContact(QStringLiteral("S58R"), B144, 10, QStringLiteral("JN76TO"));
        engine->Search(QStringLiteral("S5"), B144, 0, QString());
        EXPECT_EQ(engine->ResultLines(), QStringList({"S57Q=1", "S58R=1", "S59Z=1"}));
    }
    engine->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_EQ(engine->ResultLines(), QStringList({"S57Q=1", "S59Z=1"}));
}

TEST_F(PartialSearch, LocatorSearch)
{
    AddContact(QStringLiteral("S53CA"), B144, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S51A"), B432, 1, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("S51A"), B432, 2, QStringLiteral("JN76TO"));
    AddContact(QStringLiteral("OE3X"), B144, 2, QStringLiteral("JN88AA"));
    SetLibrary({LibRow("9A2AA", "JN76TO"), LibRow("S51A", "JN76TO"), LibRow("S59Z", "JN76TO"),
                LibRow("S59Z", "JN76TO"), LibRow("S59Y", "JN76TP")});
    auto engine = NewEngine();
    engine->Search(QStringLiteral("S53CA"), B144, 0, QString());
    const QStringList locators = engine->Locators();

    engine->SearchByLocator(QStringLiteral("JN76TO"), B144);
    EXPECT_EQ(engine->SearchKind(), 2);
    EXPECT_EQ(engine->ResultLines(), QStringList({"S51A=2", "S53CA=1", "9A2AA=3", "S59Z=3"}));
    EXPECT_EQ(engine->Locators(), locators);  // the call search's results stay
}
