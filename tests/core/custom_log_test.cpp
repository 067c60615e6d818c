// The contest log object: storing, clearing, numbering, editing and deleting contacts, the NULL
// conventions of the table, band totals, and the indexes behind the hot questions.
#include "contest_fixture.h"
#include "core/locator.h"
#include "platform/errors.h"
#include <QFile>
#include <limits>
#include <sqlite3.h>

namespace {

class CustomLog : public ContestFixture {};

// Inserts a row the way an importer would: points, distance and flags given.
void InsertRow(TDatabase &db, const QString &band, int number, const QString &call, int points, int distance,
               const QString &duplicate = QString())
{
    // Writes with SQL directly, without SaveEntry, so nothing is numbered or scored. The call
    // doubles as BaseCall, and the received number 1 and locator JN86AA are fixed.
    TQuery insert(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                     " Received_QSO_number, Received_WWL, QSO_points, QSO_distance, Duplicate_QSO)"
                                     " VALUES ('2024-05-04', '15:00', :Band, :N, :Call, :Call, 'SSB', 1, 'JN86AA',"
                                     " :P, :D, :Dup)")
                          .arg(ContestTableName));
    insert.BindText(QStringLiteral("Band"), band);
    insert.BindInt(QStringLiteral("N"), number);
    insert.BindText(QStringLiteral("Call"), call);
    insert.BindInt(QStringLiteral("P"), points);
    insert.BindInt(QStringLiteral("D"), distance);
    // An empty text is bound as NULL (see the IFNULL test below), which keeps unset duplicate
    // marks NULL.
    insert.BindText(QStringLiteral("Dup"), duplicate);
    insert.Exec();
}

}

// Hz become kHz with two decimals, "." between thousands and "," as the decimal mark. At most 8
// significant digits are kept: 248 000 005 kHz has nine, and its last digit 5 rounds up to 248 000
// 010.
TEST(FreqText, KiloHertzWithDotsAndCommaNeverInExponentForm)
{
    const struct {
        qint64 hz;
        const char *text;
    } cases[] = {
        {0, "0,00"},
        {3500000, "3.500,00"},
        {50123456, "50.123,46"},           // two decimals of kHz
        {144300000, "144.300,00"},
        {1296200000, "1.296.200,00"},      // 8 significant digits
        {10368123456, "10.368.123,00"},    // from 10 GHz up: more than 12 characters
        {122250000000, "122.250.000,00"},  // from 100 GHz up: more than 8 digits, still no exponent
        {248000005000, "248.000.010,00"},  // a half rounds up
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrequencyToFreqText(c.hz), QString::fromLatin1(c.text)) << c.hz;
}

TEST_F(CustomLog, SaveEntryStoresOneRowWithTheTableConventionsAndClearsTheLine)
{
    MakeLog(ckReg1Test);
    View.Set(C::Remarks, QStringLiteral("big signal"));
    // "007" is stored as 7, because the received number is kept as an integer.
    const int number = Enter(QStringLiteral("S51XYZ/P"), QStringLiteral("JN86AA"), QStringLiteral("SSB"),
                             QStringLiteral("007"));
    ASSERT_EQ(number, 1);
    ASSERT_EQ(RowCount(), 1);

    // The row is looked up by band and sent number 1.
    auto cell = [this](const char *column) { return Cell(QStringLiteral("144 MHz"), 1, QString::fromLatin1(column)); };
    // The table holds the ISO date, while the line keeps "04.05.2024".
    EXPECT_EQ(cell("Date"), QStringLiteral("2024-05-04"));
    EXPECT_EQ(cell("Time"), QStringLiteral("14:05"));
    EXPECT_EQ(cell("Call"), QStringLiteral("S51XYZ/P"));
    // The portable suffix is stripped for BaseCall, which the duplicate check uses.
    EXPECT_EQ(cell("BaseCall"), QStringLiteral("S51XYZ"));
    // Freq is the view's rig frequency, formatted by FrequencyToFreqText.
    EXPECT_EQ(cell("Freq"), QStringLiteral("144.300,00"));
    EXPECT_EQ(cell("Mode"), QStringLiteral("SSB"));
    // Both reports are the SSB defaults that ClearEntry fills in.
    EXPECT_EQ(cell("Sent_RST"), QStringLiteral("59"));
    EXPECT_EQ(cell("Received_RST"), QStringLiteral("59"));
    EXPECT_EQ(cell("Received_QSO_number"), QStringLiteral("7"));
    EXPECT_EQ(cell("Received_WWL"), QStringLiteral("JN86AA"));
    const int km = QRB(QStringLiteral("JN76TA"), QStringLiteral("JN86AA"));
    // For Reg1Test, points and distance are the same number.
    EXPECT_EQ(cell("QSO_points"), QString::number(km));
    EXPECT_EQ(cell("QSO_distance"), QString::number(km));
    EXPECT_EQ(cell("QSO_azimuth"), QString::number(Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN86AA"))));
    EXPECT_EQ(cell("Remarks"), QStringLiteral("big signal"));
    EXPECT_EQ(cell("Operator"), QStringLiteral("S51OP"));
    // Empty texts and unset flags are NULL; the reserved columns stay untouched.
    for (const char *column : {"Received_Exchange", "New_Exchange", "New_WWL", "New_DXCC", "Duplicate_QSO",
                               "Sent_QSL", "Received_QSL", "Last_updated"})
        EXPECT_EQ(cell(column), QStringLiteral("NULL")) << column;

    // The line is ready for the next contact.
    EXPECT_EQ(View[C::Call], QString());
    // The locator is reset to "JN", not emptied; the every-day test relies on this default.
    EXPECT_EQ(View[C::Received_WWL], QStringLiteral("JN"));
    EXPECT_EQ(View[C::Received_QSO_number], QString());
    EXPECT_EQ(View[C::Remarks], QString());
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("2"));
    EXPECT_EQ(View[C::Date], QStringLiteral("04.05.2024"));  // date, time, band and mode stay
    EXPECT_EQ(View[C::Mode], QStringLiteral("SSB"));
    // One grid reopen for this save. The focus was set twice, once per clear.
    EXPECT_EQ(View.GridReopens, 1);
    EXPECT_EQ(View.FocusCount, 2);  // MakeLog's clear and this one
    // One change event for the one stored contact.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Log->EntryState, 0);

    // A Freq text longer than 12 characters is stored whole; no rig report reads 0,00.
    SetBand(QStringLiteral("120 GHz"));
    // 122.25 GHz gives a 14-character text.
    View.FrequencyHz = 122250000000;
    Enter(QStringLiteral("S51Q"), QStringLiteral("JN86AA"));
    EXPECT_EQ(Cell(QStringLiteral("120 GHz"), 1, QStringLiteral("Freq")), QStringLiteral("122.250.000,00"));
    // On a new band the contact is number 1 again, so its row can be read by that key.
    SetBand(QStringLiteral("432 MHz"));
    View.FrequencyHz = 0;
    Enter(QStringLiteral("S51Q"), QStringLiteral("JN86AA"));
    EXPECT_EQ(Cell(QStringLiteral("432 MHz"), 1, QStringLiteral("Freq")), QStringLiteral("0,00"));
}

TEST_F(CustomLog, ClearEntrySetsReportsByModeAndDefaults)
{
    MakeLog(ckReg1Test);
    Log->DefaultCall = QStringLiteral("S5");
    const struct {
        const char *mode, *sent, *received;
    } cases[] = {{"SSB", "59", "59"}, {"CW", "599", "599"}, {"C/S", "59", "599"}, {"S/C", "599", "59"}, {"FM", "59", "59"}};
    for (const auto &c : cases) {
        View.Set(C::Mode, QString::fromLatin1(c.mode));
        // The exchange is filled before each clear, to show that the clear empties it.
        View.Set(C::Received_Exchange, QStringLiteral("X"));
        Log->ClearEntry();
        EXPECT_EQ(View[C::Sent_RST], QString::fromLatin1(c.sent)) << c.mode;
        EXPECT_EQ(View[C::Received_RST], QString::fromLatin1(c.received)) << c.mode;
        // DefaultCall prefills the call on each clear.
        EXPECT_EQ(View[C::Call], QStringLiteral("S5"));
        EXPECT_EQ(View[C::Received_Exchange], QString());
    }

    // A focus that cannot be set does not stop the clearing.
    View.ThrowOnFocus = true;
    View.Set(C::Call, QStringLiteral("S51A"));
    // The view now throws when focus is set; ClearEntry must absorb that and still reset the line.
    EXPECT_NO_THROW(Log->ClearEntry());
    EXPECT_EQ(View[C::Call], QStringLiteral("S5"));
}

TEST_F(CustomLog, MissingReceivedNumberAndLocatorAreStoredAsNoValue)
{
    MakeLog(ckEveryDay);
    // Default locator "JN": no distance and no bearing.
    const int number = Enter(QStringLiteral("S51XYZ"), QStringLiteral("JN"), QStringLiteral("SSB"), QString());
    // The empty received number and the missing bearing are stored as NULL, but the distance is
    // stored as 0, not NULL.
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), number, QStringLiteral("Received_QSO_number")), QStringLiteral("NULL"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), number, QStringLiteral("QSO_azimuth")), QStringLiteral("NULL"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), number, QStringLiteral("QSO_distance")), QStringLiteral("0"));

    TQuery row(*Db, QStringLiteral("SELECT * FROM %1").arg(ContestTableName));
    ASSERT_TRUE(row.Next());
    // Read back, the NULL number becomes empty text and the ISO date comes back in dd.mm.yyyy
    // form.
    const TQSORecord record = QSORecordFromRow(row);
    EXPECT_EQ(record.Received_QSO_number, QString());
    EXPECT_EQ(record.Date, QStringLiteral("04.05.2024"));
    EXPECT_EQ(record.Time, QStringLiteral("14:05"));
    EXPECT_EQ(record.Sent_QSO_number, 1);

    // A rescoring writes the missing bearing the same way.
    Log->RecalculateScore();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), number, QStringLiteral("QSO_azimuth")), QStringLiteral("NULL"));
}

TEST_F(CustomLog, UnsetFlagsCountAsNoneAndCompareEqualToEmptyText)
{
    MakeLog(ckZRSMaraton);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN76PB"));  // home-country subsquare: "N"
    Enter(QStringLiteral("S51B"), QStringLiteral("JN76PB"));  // same subsquare: no mark
    Enter(QStringLiteral("S51C"), QStringLiteral("JO60AA"));  // abroad: no mark
    // COUNT(column) skips NULLs, so Marks counts only the single "N". The two unmarked rows are
    // stored as NULL, not as empty text.
    TQuery count(*Db, QStringLiteral("SELECT COUNT(New_WWL) AS Marks, COUNT(*) AS Total FROM %1 WHERE Band=:Band")
                          .arg(ContestTableName));
    count.BindText(QStringLiteral("Band"), QStringLiteral("144 MHz"));
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Int(QStringLiteral("Marks")), 1);
    EXPECT_EQ(count.Int(QStringLiteral("Total")), 3);

    TQuery unset(*Db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(Duplicate_QSO,'')=:Empty").arg(ContestTableName));
    unset.BindText(QStringLiteral("Empty"), QStringLiteral(""));  // binds NULL: IFNULL needs the literal
    ASSERT_TRUE(unset.Next());
    // NULL = NULL is not true in SQL, so a bound empty text matches no row.
    EXPECT_EQ(unset.Int(0), 0);
    TQuery literal(*Db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(Duplicate_QSO,'')=''").arg(ContestTableName));
    ASSERT_TRUE(literal.Next());
    // The literal '' matches all three rows after IFNULL.
    EXPECT_EQ(literal.Int(0), 3);
}

TEST_F(CustomLog, FailedSaveLeavesTableEntryLineAndStateAsTheyWere)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    // A snapshot of the table, compared after the failed saves.
    const QStringList before = Dump();

    // Fills a valid line for contact 2; each bad text then spoils one field.
    auto fill = [this] {
        View.Set(C::Date, QStringLiteral("04.05.2024"));
        View.Set(C::Time, QStringLiteral("14:05"));
        View.Set(C::Call, QStringLiteral("S51B"));
        View.Set(C::Sent_QSO_number, QStringLiteral("2"));
        View.Set(C::Received_QSO_number, QStringLiteral("5"));
    };
    // 32 May and 25:00 are out of range, "2a" and "five" are not numbers, and the date and sent
    // number may not be empty.
    const struct {
        C control;
        const char *text;
    } badTexts[] = {
        {C::Date, "32.05.2024"}, {C::Date, ""}, {C::Time, "25:00"}, {C::Sent_QSO_number, "2a"},
        {C::Sent_QSO_number, ""}, {C::Received_QSO_number, "five"},
    };
    for (const auto &bad : badTexts) {
        fill();
        View.Set(bad.control, QString::fromLatin1(bad.text));
        // A copy of every text on the line, to show that a failed save leaves it untouched.
        const QMap<C, QString> line = View.Texts;
        EXPECT_THROW(Log->SaveEntry(), EConvertError) << bad.text;
        EXPECT_EQ(View.Texts, line) << bad.text;
    }

    // An engine error: the same contact again (same key) breaks the unique primary key.
    fill();
    // Sent number 1 on 144 MHz is already S51A's key. The engine's unique-key failure surfaces as
    // EDatabaseError.
    View.Set(C::Sent_QSO_number, QStringLiteral("1"));
    View.Set(C::Call, QStringLiteral("S51A"));
    View.Set(C::Received_WWL, QStringLiteral("JN86AA"));
    const QMap<C, QString> line = View.Texts;
    EXPECT_THROW(Log->SaveEntry(), EDatabaseError);
    EXPECT_EQ(View.Texts, line);

    // The same failure while editing keeps the edit going.
    Log->ClearEntry();
    // Stores contact 2 so there is a contact to edit.
    Enter(QStringLiteral("S51B"), QStringLiteral("JN86AB"));
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 2));
    // 31 February does not exist. The edit save throws, and the log stays in edit state 1.
    View.Set(C::Date, QStringLiteral("31.02.2024"));
    EXPECT_THROW(Log->SaveEntry(), EConvertError);
    EXPECT_EQ(Log->EntryState, 1);

    // Only S51B was added, and the first row is unchanged.
    EXPECT_EQ(Dump().size(), before.size() + 1);
    EXPECT_EQ(Dump().first(), before.first());
    // Two changes: the two successful Enters; the failed saves add none.
    EXPECT_EQ(Changes, 2);
}

TEST_F(CustomLog, ClearingTheLineDuringAnEditKeepsTheEditedNumber)
{
    MakeLog(ckReg1Test);
    for (const char *call : {"S51A", "S51B"})
        Enter(QString::fromLatin1(call), QStringLiteral("JN86AA"));
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    // Clearing during an edit keeps edit state 1 and the edited number.
    Log->ClearEntry();
    EXPECT_EQ(Log->EntryState, 1);
    // Not 0: the next Enter updates contact 1 and must not store a contact numbered 0.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("1"));
    // This Enter updates contact 1 in place and returns its number.
    EXPECT_EQ(Enter(QStringLiteral("S51C"), QStringLiteral("JN86AB")), 1);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Call")), QStringLiteral("S51C"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Call")), QStringLiteral("S51B"));
    // Once the edit is saved, numbering resumes at the highest number plus one, here 3.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("3"));
}

TEST_F(CustomLog, NextNumberIsTheBandsHighestPlusOne)
{
    MakeLog(ckReg1Test);
    for (const char *call : {"S51A", "S51B", "S51C"})
        Enter(QString::fromLatin1(call), QStringLiteral("JN86AA"));
    EXPECT_EQ(Log->NextQSONumber(), 4);

    // A gap in the middle: a count would hand out 3, which is taken.
    Log->DeleteQSO(QStringLiteral("144 MHz"), 2);
    // After deleting 2 the highest number is 3, so the next is 4. A row count (2) plus one would
    // give 3.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("4"));
    EXPECT_EQ(Enter(QStringLiteral("S51D"), QStringLiteral("JN86AA")), 4);
    // So a later delete removes exactly one contact.
    Log->DeleteQSO(QStringLiteral("144 MHz"), 3);
    // The delete of 3 removed one row: 1 and 4 remain.
    EXPECT_EQ(RowCount(), 2);

    // An imported contact with a high number moves the count on; other bands count alone.
    InsertRow(*Db, QStringLiteral("144 MHz"), 40, QStringLiteral("S52X"), 10, 10);
    // The highest number is now 40, so the next is 41.
    EXPECT_EQ(Log->NextQSONumber(), 41);
    SetBand(QStringLiteral("432 MHz"));
    // 432 MHz has no rows, so its line starts at 1.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("1"));

    // While a stored contact is edited, the number being edited.
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 4));
    // While contact 4 is loaded, the next number is the one being edited.
    EXPECT_EQ(Log->NextQSONumber(), 4);
    Log->CancelEdit();

    // Without a Band control or table: 0.
    View.Present.remove(C::Band);
    // With no Band control the number falls back to 0.
    EXPECT_EQ(Log->NextQSONumber(), 0);
    // The constructor accepts a null database; with no table the number is also 0.
    TLogReg1Test noTable(QStringLiteral("Tropolog"), QStringLiteral("1.0"), nullptr);
    TFakeEntryView view;
    view.Set(C::Band, QStringLiteral("144 MHz"));
    noTable.AttachControls(&view);
    EXPECT_EQ(noTable.NextQSONumber(), 0);
}

TEST_F(CustomLog, EditUpdatesTheRowFoundByItsOldKeyAndKeepsFreqAndOperator)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("CW"), QString());
    Enter(QStringLiteral("S51B"), QStringLiteral("JN86AB"));
    // The grid's own filter, which must be saved on load and restored after a cancel.
    View.Filter = TGridFilter{QStringLiteral("Mode='CW'"), true};

    // Number 9 does not exist: the load returns false and the state stays 0.
    EXPECT_FALSE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 9));
    EXPECT_EQ(Log->EntryState, 0);

    // A different date is typed before loading; the load must overwrite it with the stored one.
    View.Set(C::Date, QStringLiteral("05.05.2024"));
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    EXPECT_EQ(Log->EntryState, 1);
    EXPECT_EQ(View[C::Date], QStringLiteral("04.05.2024"));
    EXPECT_EQ(View[C::Time], QStringLiteral("14:05"));
    EXPECT_EQ(View[C::Call], QStringLiteral("S51A"));
    EXPECT_EQ(View[C::Mode], QStringLiteral("CW"));
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("1"));
    // The stored NULL received number shows as empty.
    EXPECT_EQ(View[C::Received_QSO_number], QString());
    EXPECT_EQ(View[C::Received_WWL], QStringLiteral("JN86AA"));
    EXPECT_EQ(View[C::Sent_RST], QStringLiteral("59"));  // as stored, not by mode
    // While editing, the grid shows only the edited row.
    EXPECT_EQ(View.Filter, (TGridFilter{QStringLiteral("Band='144 MHz' AND Sent_QSO_number=1"), true}));
    EXPECT_EQ(Log->SavedFilter, (TGridFilter{QStringLiteral("Mode='CW'"), true}));

    // The rig and the operator have moved on since the contact was logged.
    View.FrequencyHz = 145500000;
    View.Set(C::Operator, QStringLiteral("S52NEW"));
    View.Set(C::Call, QStringLiteral("S51AA"));
    View.Set(C::Received_QSO_number, QStringLiteral("12"));
    // The changed rig frequency and operator must not reach the stored row.
    EXPECT_TRUE(Log->SaveEntry());

    // An update, not an insert: there are still two rows.
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Call")), QStringLiteral("S51AA"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Received_QSO_number")), QStringLiteral("12"));
    EXPECT_EQ(Points(1), QRB(QStringLiteral("JN76TA"), QStringLiteral("JN86AA")));
    // Freq and Operator keep their logged values.
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Freq")), QStringLiteral("144.300,00"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Operator")), QStringLiteral("S51OP"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Call")), QStringLiteral("S51B"));
    EXPECT_EQ(Log->EntryState, 0);
    // After a saved edit the grid filter is empty; only a cancel restores the saved one.
    EXPECT_EQ(View.Filter, TGridFilter{});
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("3"));
    // Three changes: two Enters and one edit.
    EXPECT_EQ(Changes, 3);

    // Cancel puts the grid's own filter back and clears the line.
    View.Filter = TGridFilter{QStringLiteral("Mode='SSB'"), true};
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 2));
    Log->CancelEdit();
    EXPECT_EQ(Log->EntryState, 0);
    EXPECT_EQ(View.Filter, (TGridFilter{QStringLiteral("Mode='SSB'"), true}));
    EXPECT_EQ(View[C::Call], QString());
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("3"));
    // A cancel adds no change event.
    EXPECT_EQ(Changes, 3);
}

TEST_F(CustomLog, DeleteRemovesTheContactAndClearsTheLineWithoutChangeEvent)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    Enter(QStringLiteral("S51B"), QStringLiteral("JN86AB"));
    InsertRow(*Db, QStringLiteral("432 MHz"), 2, QStringLiteral("S52X"), 10, 10);  // the same number elsewhere
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 2));
    // Snapshots, so only the effects of this delete are compared.
    const int changes = Changes;
    const int reopens = View.GridReopens;

    EXPECT_TRUE(Log->DeleteQSO(QStringLiteral("144 MHz"), 2));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Call")), QStringLiteral("<no row>"));
    // Deleting matches band and number, so 432 MHz number 2 survives.
    EXPECT_EQ(Cell(QStringLiteral("432 MHz"), 2, QStringLiteral("Call")), QStringLiteral("S52X"));
    EXPECT_EQ(Log->EntryState, 0);
    // The delete reopens the grid once and drops the edit filter.
    EXPECT_EQ(View.GridReopens, reopens + 1);
    EXPECT_EQ(View.Filter, TGridFilter{});
    EXPECT_EQ(View[C::Call], QString());
    // The line is renumbered from what is left: 144 MHz holds only 1, so 2.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("2"));
    // A delete raises no change event.
    EXPECT_EQ(Changes, changes);
}

TEST_F(CustomLog, AbsentControlsReadEmptyAndBlockWhatNeedsThem)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));

    // A view that attaches only the Call and Sent_QSO_number controls.
    TFakeEntryView bare({C::Call, C::Sent_QSO_number}, false);
    bare.Set(C::Call, QStringLiteral("S51Q"));
    bare.Set(C::Sent_QSO_number, QStringLiteral("3"));
    Log->AttachControls(&bare);
    // ReadEntry reads the missing controls as empty.
    const TQSORecord record = Log->ReadEntry();
    EXPECT_EQ(record.Call, QStringLiteral("S51Q"));
    EXPECT_EQ(record.Sent_QSO_number, 3);
    EXPECT_EQ(record.Band, QString());
    EXPECT_EQ(record.Operator, QString());
    // With no band to read, the score line is the placeholder "-----" and the next number is 0.
    EXPECT_EQ(Log->ScoreLine(), QStringLiteral("-----"));
    EXPECT_EQ(Log->NextQSONumber(), 0);

    int valid = -1;
    qint64 points = -1;
    QString call = QStringLiteral("keep"), wwl = QStringLiteral("keep");
    int qrb = -1;
    // BandSummary returns false and leaves the output arguments as they were.
    EXPECT_FALSE(Log->BandSummary(QStringLiteral("144 MHz"), valid, points, call, qrb, wwl));
    EXPECT_EQ(valid, -1);
    EXPECT_EQ(call, QStringLiteral("keep"));

    Log->AttachControls(&View);
    EXPECT_TRUE(Log->BandSummary(QStringLiteral("144 MHz"), valid, points, call, qrb, wwl));
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(call, QStringLiteral("S51A"));
    EXPECT_EQ(wwl, QStringLiteral("JN86AA"));
    EXPECT_EQ(qrb, QRB(QStringLiteral("JN76TA"), QStringLiteral("JN86AA")));
    // Reg1Test points equal the distance of the single valid contact.
    EXPECT_EQ(points, qrb);

    // Without a table: nothing to count, and nothing can be saved.
    TLogReg1Test noTable(QStringLiteral("Tropolog"), QStringLiteral("1.0"), nullptr);
    noTable.AttachControls(&View);
    EXPECT_EQ(noTable.ScoreLine(), QStringLiteral("-----"));
    EXPECT_EQ(noTable.BandScore(QStringLiteral("144 MHz")), 0);
    // Without a table the band data counts nothing.
    EXPECT_EQ(noTable.BandData(3)->QSOCount(), 0);
    View.Set(C::Call, QStringLiteral("S51Z"));
    // Saving without a table throws EDatabaseError.
    EXPECT_THROW(noTable.SaveEntry(), EDatabaseError);
}

TEST_F(CustomLog, BandDataTotalsTakeValidContactsAndRoundAveragesHalfToEven)
{
    MakeLog(ckReg1Test);
    // Valid band indexes run from 1 to 16; 0 and 17 give null.
    EXPECT_EQ(Log->BandData(0), nullptr);
    EXPECT_EQ(Log->BandData(17), nullptr);
    EXPECT_EQ(Log->BandData(16)->BandName, QStringLiteral("3,5 MHz"));
    TBandData *band = Log->BandData(3);
    ASSERT_EQ(band->BandName, QStringLiteral("144 MHz"));
    // An empty band averages 0, and GetODX gives an empty call and 0 km.
    EXPECT_EQ(band->AverageQRB(), 0);
    QString call = QStringLiteral("x"), wwl = QStringLiteral("x");
    int qrb = -1;
    band->GetODX(call, wwl, qrb);
    EXPECT_EQ(call, QString());
    EXPECT_EQ(qrb, 0);

    // Two valid rows (100 and 101 km). A "D" duplicate and a 0-point unclaimed row count only in
    // QSOCount. The 432 MHz row is kept apart.
    InsertRow(*Db, QStringLiteral("144 MHz"), 1, QStringLiteral("S51A"), 100, 100);
    InsertRow(*Db, QStringLiteral("144 MHz"), 2, QStringLiteral("S51B"), 101, 101);
    InsertRow(*Db, QStringLiteral("144 MHz"), 3, QStringLiteral("S51A"), 0, 300, QStringLiteral("D"));
    InsertRow(*Db, QStringLiteral("144 MHz"), 4, QStringLiteral("S51C"), 0, 500);  // unclaimed
    InsertRow(*Db, QStringLiteral("432 MHz"), 1, QStringLiteral("S51D"), 700, 700);

    EXPECT_EQ(band->QSOCount(), 4);
    EXPECT_EQ(band->ValidQSOCount(), 2);
    EXPECT_EQ(band->SumPoints(), 201);
    // SumQRB is 201, not 1101: the 300 and 500 km rows score 0, so they are not valid and their
    // distance is left out.
    EXPECT_EQ(band->SumQRB(), 201);
    EXPECT_EQ(band->AverageQRB(), 100);  // 100.5 to the even neighbour
    // ODX is S51B at 101 km; the 500 km unclaimed row does not count.
    band->GetODX(call, wwl, qrb);
    EXPECT_EQ(call, QStringLiteral("S51B"));
    EXPECT_EQ(qrb, 101);
    EXPECT_EQ(band->Score(), 201);
    EXPECT_EQ(Log->ScoreLine(),
              QStringLiteral("QSO's: 2 ODX:  S51B  JN86AA   101km   Points: 201   100 km/QSO"));
    InsertRow(*Db, QStringLiteral("144 MHz"), 5, QStringLiteral("S51E"), 102, 102);
    // With 102 added, (100 + 101 + 102) / 3 = 101 exactly.
    EXPECT_EQ(band->AverageQRB(), 101);
    // Band 4 is 432 MHz, with one 700 km row.
    EXPECT_EQ(Log->BandData(4)->AverageQRB(), 700);
}

// The hot questions must each be answered from an index: no scan of the table and no sorting.
TEST_F(CustomLog, HotQuestionsAreServedByIndexes)
{
    struct TTrace {
        QStringList statements;
    } trace;
    // Callback for sqlite3_trace_v2 with SQLITE_TRACE_STMT; the third argument is the prepared
    // statement. sqlite3_expanded_sql gives its text with bound values filled in, which must be
    // freed with sqlite3_free.
    auto collect = [](unsigned, void *context, void *statement, void *) -> int {
        auto *t = static_cast<TTrace *>(context);
        char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        t->statements << QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        return 0;
    };

    // Each traced kind gets its own log and one stored contact.
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP}) {
        MakeLog(kind);
        // The band figures read the table once; after that they follow its change log, which
        // the traced questions below read for the contact stored here.
        Log->ScoreLine();
        Enter(QStringLiteral("S51A"), QStringLiteral("JN76PB"), QStringLiteral("SSB"), QStringLiteral("1"),
              QStringLiteral("A"));
        // The line repeats the stored contact, so the duplicate and new-square lookups have a row
        // to find.
        View.Set(C::Call, QStringLiteral("S51A"));
        View.Set(C::Received_WWL, QStringLiteral("JN76PB"));
        View.Set(C::Received_QSO_number, QStringLiteral("5"));
        View.Set(C::Received_Exchange, QStringLiteral("A"));

        trace.statements.clear();
        // Tracing is on only around the questions being checked.
        sqlite3_trace_v2(Db->Handle(), SQLITE_TRACE_STMT, collect, &trace);
        Log->NextQSONumber();
        Log->EntryDupeFlag();
        Log->EntryNewWWLFlag();
        Log->EntryNewExchangeFlag();
        Log->ScoreLine();
        Log->BandScore(QStringLiteral("144 MHz"));
        TBandData *band = Log->BandData(3);
        band->QSOCount();
        band->ValidQSOCount();
        band->SumPoints();
        band->AverageQRB();
        QString call, wwl;
        int qrb = 0;
        band->GetODX(call, wwl, qrb);
        // Tracing is switched off before the EXPLAIN queries run, so they are not collected.
        sqlite3_trace_v2(Db->Handle(), 0, nullptr, nullptr);
        // At least 8 statements were traced, so the questions really reached the database.
        ASSERT_GE(trace.statements.size(), 8);

        for (const QString &statement : std::as_const(trace.statements)) {
            TQuery plan(*Db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
            QStringList details;
            while (plan.Next())
                details << plan.Text(QStringLiteral("detail"));
            const QString text = details.join(QStringLiteral("; "));
            // In a plan detail, "SCAN" marks a pass over a table and "TEMP B-TREE" marks a
            // temporary sort.
            EXPECT_FALSE(text.contains(QStringLiteral("SCAN"))) << int(kind) << ": " << statement.toStdString() << " -> " << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << int(kind) << ": " << statement.toStdString() << " -> " << text.toStdString();
        }
        // The log is released before the table is emptied for the next kind.
        Log.reset();
        Exec(QStringLiteral("DELETE FROM %1"));
    }
}

TEST_F(CustomLog, EditOfAContactDeletedMeanwhileFailsAndKeepsTheLine)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    View.Set(C::Call, QStringLiteral("S51AB"));

    // Another station deletes the contact while it is being edited.
    TQuery remove(*Db, QStringLiteral("DELETE FROM %1").arg(ContestTableName));
    // Deletes every row behind the log's back.
    remove.Exec();

    // The update finds no row under the old key and throws. The log stays in edit state and keeps
    // the typed call.
    EXPECT_THROW(Log->SaveEntry(), EDatabaseError);
    EXPECT_EQ(Log->EntryState, 1);
    EXPECT_EQ(View[C::Call], QStringLiteral("S51AB"));
    // The failed save inserts nothing in place of the missing row.
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(CustomLog, AStoredContactIsReportedSavedEvenWhenTheWindowsFailToRefresh)
{
    MakeLog(ckReg1Test);
    // Reopening the grid now throws.
    View.ThrowOnReopen = true;
    const int changes = Changes;
    // The row is stored, so Enter still reports number 1.
    EXPECT_EQ(Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA")), 1);
    EXPECT_EQ(RowCount(), 1);
    // The line is cleared all the same, so a second Enter cannot store the contact twice.
    EXPECT_EQ(View[C::Call], QString());
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("2"));
    // The change event still fires for the stored contact.
    EXPECT_EQ(Changes, changes + 1);
}

TEST_F(CustomLog, ADeletedContactIsReportedDeletedEvenWhenTheWindowsFailToRefresh)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    Enter(QStringLiteral("S51B"), QStringLiteral("JN86AB"));
    View.ThrowOnReopen = true;
    // The row is gone, so the delete reports success although the refresh failed.
    EXPECT_TRUE(Log->DeleteQSO(QStringLiteral("144 MHz"), 2));
    EXPECT_EQ(RowCount(), 1);
    // The line is cleared all the same and numbered on from what is left.
    EXPECT_EQ(View[C::Call], QString());
    // Renumbered from the remaining contact 1: 2.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("2"));
    EXPECT_EQ(Log->EntryState, 0);
}

TEST_F(CustomLog, AContactStoredWithoutCallCanBeEdited)
{
    // An imported contact may have no call; it is stored as NULL.
    MakeLog(ckReg1Test);
    // A contact with a null call, as an importer might store it.
    InsertRow(*Db, QStringLiteral("144 MHz"), 1, QString(), 10, 10);
    ASSERT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Call")), QStringLiteral("NULL"));
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    View.Set(C::Call, QStringLiteral("S51A"));
    // An edit can fill in the missing call, and the row is updated rather than duplicated.
    EXPECT_TRUE(Log->SaveEntry());
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Call")), QStringLiteral("S51A"));
    EXPECT_EQ(Log->EntryState, 0);
}

TEST_F(CustomLog, TheHighestPossibleNumberHasNoSuccessor)
{
    MakeLog(ckReg1Test);
    const int last = std::numeric_limits<int>::max();
    // With the int maximum minus one stored, the next number is the maximum.
    InsertRow(*Db, QStringLiteral("144 MHz"), last - 1, QStringLiteral("S51A"), 10, 10);
    EXPECT_EQ(Log->NextQSONumber(), last);
    InsertRow(*Db, QStringLiteral("144 MHz"), last, QStringLiteral("S51B"), 10, 10);
    // With the maximum stored, the next number would overflow int, so EConvertError is thrown
    // instead.
    EXPECT_THROW(Log->NextQSONumber(), EConvertError);
    // Clearing the line leaves the number empty rather than wrapping it round.
    EXPECT_THROW(Log->ClearEntry(), EConvertError);
    // The failed clear leaves the number empty.
    EXPECT_EQ(View[C::Sent_QSO_number], QString());
    SetBand(QStringLiteral("432 MHz"));
    // Other bands keep numbering from 1.
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("1"));
}

// Band and number name one contact: an edit that moves a contact onto a number its band already
// holds is refused with a message and changes nothing; a free number or the contact's own is fine.
TEST_F(CustomLog, AnEditCannotMoveAContactOntoATakenNumber)
{
    struct TCase {
        const char *name;
        int edited;         // number of the 144 MHz contact loaded for edit
        const char *band;   // band and number typed before the save
        int number;
        bool refused;
    };
    // Before each case, 144 MHz holds 1 to 3 and 432 MHz holds 1 and 2. For example, contact 3
    // moved to 432 MHz keeps number 3, which is free there.
    const TCase cases[] = {
        {"onto a number the other band holds", 2, "432 MHz", 2, true},
        {"onto a number its own band holds", 1, "144 MHz", 2, true},
        {"to a number free on the other band", 2, "432 MHz", 7, false},
        {"to a band where its number is free", 3, "432 MHz", 3, false},
        {"keeping its band and number", 2, "144 MHz", 2, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case: tear down, remove the file and set up again, so one case's
        // save cannot affect the next.
        TearDown();
        QFile::remove(FileName);
        SetUp();
        MakeLog(ckReg1Test);
        Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
        Enter(QStringLiteral("S51B"), QStringLiteral("JN86AB"));
        Enter(QStringLiteral("S51C"), QStringLiteral("JN86AC"));
        SetBand(QStringLiteral("432 MHz"));
        Enter(QStringLiteral("S52A"), QStringLiteral("JN86AA"));
        Enter(QStringLiteral("S52B"), QStringLiteral("JN86AB"));
        SetBand(QStringLiteral("144 MHz"));
        // Snapshots of the table and the change count, compared after a refused save.
        const QStringList before = Dump();
        const int changes = Changes;

        ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), c.edited));
        View.Set(C::Band, QString::fromLatin1(c.band));
        View.Set(C::Sent_QSO_number, QString::number(c.number));
        View.Set(C::Remarks, QStringLiteral("edited"));
        if (c.refused) {
            // A refused move throws EConvertError. The table is unchanged, the edit goes on with
            // the typed remark, and no change event fires.
            EXPECT_THROW(Log->SaveEntry(), EConvertError);
            EXPECT_EQ(Dump(), before);
            EXPECT_EQ(Log->EntryState, 1);
            EXPECT_EQ(View[C::Remarks], QStringLiteral("edited"));
            EXPECT_EQ(Changes, changes);
        } else {
            EXPECT_TRUE(Log->SaveEntry());
            EXPECT_EQ(RowCount(), 5);
            // An accepted move is found under its new band and number, and the row count stays at
            // 5.
            EXPECT_EQ(Cell(QString::fromLatin1(c.band), c.number, QStringLiteral("Remarks")), QStringLiteral("edited"));
        }
    }
}
