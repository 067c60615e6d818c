// A store the entry line cannot make (a date outside the range the imports take, the edited
// contact gone, a table that cannot be written, a lock that outlasts an edit's wait) is told in
// the status line with the warning beep, never in a box; the line keeps the contact and the
// keys go to the field at fault.
#include "entry_fixture.h"
#include "platform/messages.h"

namespace {

QString DateRefusal(const QString &Date)
{
    // The fixture's clock is in 2024: the last year a contact may have is 2025.
    return QStringLiteral("The contact was not stored: '%1' is not a date from 1990 to 2025.").arg(Date);
}

}

// One date rule at Enter, Force QSO and the edit save: the imports' range, 1990 to next year.
TEST_F(EntryLineTest, ADateOutsideTheImportsRangeIsRefusedAtEveryDoorTheLineKept)
{
    const struct {
        const char *Date;
        bool Stored;
    } cases[] = {{"06.05.1989", false}, {"04.05.2042", false}, {"31.12.1989", false}, {"01.01.2026", false},
                 {"01.01.1990", true},  {"31.12.2025", true}};
    int stored = 0;
    for (const auto &row : cases) {
        const QString date = QLatin1String(row.Date);
        SCOPED_TRACE(row.Date);
        TScopedMessageCapture messages;
        Form->MenuItemClearQSO1Click();
        Form->Date->setText(date);
        Tones.Played.clear();
        EnterContact(QStringLiteral("S51DAT"), QStringLiteral("5"), QStringLiteral("JN65AB"));
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        if (row.Stored) {
            ASSERT_EQ(RowCount(), ++stored);
            EXPECT_EQ(Cell(stored, QStringLiteral("Date")), QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).toString(Qt::ISODate));
            continue;
        }
        EXPECT_EQ(RowCount(), stored);
        EXPECT_EQ(Form->StatusText(), DateRefusal(date));
        EXPECT_EQ(Tones.Played, QList<TToneSequence>{WarningBeep()});
        EXPECT_EQ(QApplication::focusWidget(), Form->Date);
        EXPECT_EQ(Form->Date->text(), date);
        EXPECT_EQ(Form->Call->text(), QStringLiteral("S51DAT"));
        EXPECT_EQ(Form->Received_QSO_number->text(), QStringLiteral("5"));
        EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN65AB"));

        // Force QSO keeps to the same rule and gives the line back as typed.
        Form->ShowStatusWarning(QString());
        Form->Received_WWL->SetText(QStringLiteral("JN65"));
        QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
        EXPECT_EQ(RowCount(), stored);
        EXPECT_EQ(Form->StatusText(), DateRefusal(date));
        EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN65"));
        EXPECT_EQ(Form->Date->text(), date);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    }

    // An edit that would move a stored contact out of the range is refused; the edit goes on.
    ASSERT_TRUE(Form->Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    TScopedMessageCapture messages;
    Form->Date->setText(QStringLiteral("06.05.1989"));
    TypeInto(Form->Call, QStringLiteral("\r"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->StatusText(), DateRefusal(QStringLiteral("06.05.1989")));
    EXPECT_EQ(Cell(1, QStringLiteral("Date")), QStringLiteral("1990-01-01"));
    EXPECT_EQ(Form->Log->EntryState, 1);
    Form->Date->setText(QStringLiteral("04.05.2024"));
    TypeInto(Form->Call, QStringLiteral("\r"));
    EXPECT_EQ(Cell(1, QStringLiteral("Date")), QStringLiteral("2024-05-04"));
    EXPECT_EQ(Form->Log->EntryState, 0);
}

// The edit save of a contact another station deleted, an edit save under a lock that outlasts
// its wait, and a new contact the table cannot take: each a held notice with the beep, no box,
// the line kept.
TEST_F(EntryLineTest, EveryFailedStoreIsANoticeInTheStatusLineNotABox)
{
    EnterContact(QStringLiteral("S51ONE"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
    TScopedMessageCapture messages;
    const auto told = [&](const QString &Text) {
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Form->StatusText(), Text);
        EXPECT_EQ(Tones.Played, QList<TToneSequence>{WarningBeep()});
        EXPECT_EQ(Notices().value(Notices().size() - 1), Text);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        Tones.Played.clear();
    };

    // An edit under a lock that outlasts the wait.
    ASSERT_TRUE(Form->Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    Form->Call->SetText(QStringLiteral("S51TWO"));
    Tones.Played.clear();
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        TBusyTimeout shortWait(Db.get(), 50);
        TypeInto(Form->Received_WWL, QStringLiteral("\r"));
    }
    other->Exec(QStringLiteral("COMMIT"));
    told(QStringLiteral("The contest table is busy (another station is writing): press Enter again"));
    EXPECT_EQ(Form->Log->EntryState, 1);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51TWO"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51ONE"));

    // The edited contact deleted by another station meanwhile.
    other->Exec(QStringLiteral("DELETE FROM %1").arg(ContestTableName));
    TypeInto(Form->Received_WWL, QStringLiteral("\r"));
    told(QStringLiteral("The contact being edited (144 MHz, number 1, S51ONE) is no longer in the log."));
    EXPECT_EQ(Form->Log->EntryState, 1);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51TWO"));
    EXPECT_EQ(RowCount(), 0);
    Form->EscapeClick();

    // A table that cannot take the contact, at Force QSO.
    Db->Exec(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                 .arg(ContestTableName));
    TypeInto(Form->Call, QStringLiteral("S51THR"));
    QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
    told(QStringLiteral("The contact was not stored: the contest table cannot be written. Check the disk and the"
                        " contest folder, then press Enter again."));
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51THR"));
    EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN"));
    EXPECT_EQ(RowCount(), 0);
}

// A next contact typed blind onto a refused one: what the keys added to the fields of the
// refused contact keeps the line from being stored; once the operator has corrected the call and
// retyped the fields the next contact's keys changed, it is.
TEST_F(EntryLineTest, KeysTypedOnAfterARefusalNeverStoreAMixOfTwoContacts)
{
    TScopedMessageCapture messages;
    EnterContact(QStringLiteral("test"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 0);
    ASSERT_EQ(QApplication::focusWidget(), Form->Call);
    // The next contact, typed on at once as keys to whatever holds them.
    for (const QChar key : QStringLiteral("s50nxt 90 jn76na\r")) {
        if (key == QLatin1Char('\r'))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        Form->FinishCallSearch();
    }
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("The contact was not stored: received number '590'")))
        << Form->StatusText().toStdString();
    EXPECT_TRUE(Form->StatusText().contains(QStringLiteral("after the refused call 'TEST'")))
        << Form->StatusText().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    // Force QSO keeps to it too.
    QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(RowCount(), 0);

    // The operator corrects the call: the line stores.
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("s51fix"));
    TypeInto(Form->Received_QSO_number, QStringLiteral("\b\b\b\b\b\b7"));
    TypeInto(Form->Received_WWL, QStringLiteral("\b\b\b\b\b\bjn65ab\r"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51FIX"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_QSO_number")), QStringLiteral("7"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_WWL")), QStringLiteral("JN65AB"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
