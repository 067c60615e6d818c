// Contacts that wait for a busy contest table are kept on disk until they are in the table, are
// stored in order when the contest is opened again, and the commands on the last contact see
// them.
#include "entry/small_dialogs.h"
#include "entry/waiting_file.h"
#include "entry_fixture.h"
#include "platform/file_lock.h"
#include "platform/messages.h"
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

void WhenModal(std::function<void()> Action)
{
    QTimer::singleShot(0, [Action] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        Action();
    });
}

}

TEST(WaitingFile, EveryTextOfTheLineComesBackExactly)
{
    const QStringList texts = {QString(), QStringLiteral("a b  c"), QStringLiteral("x=y%20z%"),
                               QStringLiteral("Šđčćž ÄÖ"), QStringLiteral("tab\there"), QStringLiteral("QSO Entered=1")};
    std::vector<TWaitingEntry> entries;
    for (const QString &text : texts) {
        TWaitingEntry entry;
        entry.Entered = QDateTime(QDate(2024, 5, 4), QTime(14, 5, 7), Qt::UTC);
        entry.FrequencyHz = 144300123;
        for (int control = int(TEntryControl::Date); control <= int(TEntryControl::Operator); ++control)
            entry.Texts.insert(control, text + QString::number(control));
        entries.push_back(entry);
    }
    entries.back().Texts.remove(int(TEntryControl::Remarks));  // a control the line did not have
    std::vector<TWaitingEntry> back;
    QString error;
    ASSERT_TRUE(ParseWaitingFile(WaitingFileBytes(entries), back, error)) << error.toStdString();
    EXPECT_EQ(back, entries);
    // LF alone is read too, and an empty queue is a file of its header.
    ASSERT_TRUE(ParseWaitingFile(WaitingFileBytes(entries).replace("\r\n", "\n"), back, error));
    EXPECT_EQ(back, entries);
    ASSERT_TRUE(ParseWaitingFile(WaitingFileBytes({}), back, error));
    EXPECT_TRUE(back.empty());
}

TEST(WaitingFile, AFileThatIsNotWholeIsRefusedNamingTheLine)
{
    const QByteArray header = "Tropolog waiting contacts 1\r\n";
    const QByteArray good = "QSO Entered=2024-05-04T14:05:07Z FrequencyHz=0 Date=04.05.2024 Time=14:05"
                            " Band=144%20MHz Call=S51XYZ Sent_QSO_number=7";
    const struct {
        QByteArray Bytes;
        QString Error;
    } rows[] = {
        {"", "line 1: not a file of waiting contacts"},
        {"Tropolog waiting contacts 2\r\n", "line 1: not a file of waiting contacts"},
        {header + good + "\r\nQSO Entered=2024-05-04T14:05:07Z", "line 3: the time of Enter or the frequency is missing"},
        {header + QByteArray(good).replace(" Call=S51XYZ", ""), "line 2: Call is missing"},
        {header + good + " Call=S51XYZ", "line 2: 'Call' is not expected there"},
        {header + good + " Colour=red", "line 2: 'Colour' is not expected there"},
        {header + good + " Remarks", "line 2: 'Remarks' is no value"},
        {header + QByteArray(good).replace("FrequencyHz=0", "FrequencyHz=1x"), "line 2: '1x' is no frequency"},
        {header + QByteArray(good).replace("14:05:07Z", "25:05:07Z"), "line 2: '2024-05-04T25:05:07Z' is no time"},
        {header + "\r\n" + good, "line 2: no contact"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Bytes.toStdString());
        std::vector<TWaitingEntry> entries;
        QString error;
        EXPECT_FALSE(ParseWaitingFile(row.Bytes, entries, error));
        EXPECT_EQ(error, row.Error);
        EXPECT_TRUE(entries.empty());
    }
}

class WaitingContactsTest : public EntryLineTest {
protected:
    void SetUp() override
    {
        EntryLineTest::SetUp();
        EditQSONumber = new T_EditQSONumber;
        OperatorForm = new T_Operator;
        OperatorForm->Operator->SetText(QStringLiteral("S51OP"));
        Other = OpenLogTable(Db->Path());
    }
    void TearDown() override
    {
        Unlock();
        EntryLineTest::TearDown();
        delete EditQSONumber;
        EditQSONumber = nullptr;
        delete OperatorForm;
        OperatorForm = nullptr;
    }
    void Lock()
    {
        Other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        Locked = true;
    }
    // Reads go on, writes wait.
    void LockWrites()
    {
        Other->Exec(QStringLiteral("BEGIN IMMEDIATE"));
        Locked = true;
    }
    void Unlock()
    {
        if (Locked)
            Other->Exec(QStringLiteral("COMMIT"));
        Locked = false;
    }
    // Contacts Entered while the table is locked; each waits.
    void EnterWaiting(const QStringList &Calls)
    {
        for (const QString &call : Calls) {
            const int waiting = Form->WaitingContacts();
            EnterContact(call, QStringLiteral("5"), QStringLiteral("JN65AB"));
            ASSERT_EQ(Form->WaitingContacts(), waiting + 1) << call.toStdString();
        }
    }
    // The contest closed and opened again as File > Open does.
    void OpenAgain()
    {
        Form->SetLog(nullptr);
        auto log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        log->OwnCall = QStringLiteral("S59ABC");
        log->OwnWWL = QStringLiteral("JN76TA");
        log->DefaultWWL = QStringLiteral("JN");
        Form->SetLog(std::move(log));
    }
    // The calls of the table in the order they were stored.
    QStringList StoredCalls()
    {
        QStringList calls;
        TQuery query(*Db, QStringLiteral("SELECT Call, Sent_QSO_number FROM %1 ORDER BY rowid").arg(ContestTableName));
        while (query.Next())
            calls << query.Text(0) + QLatin1Char(' ') + QString::number(query.Int(1));
        return calls;
    }
    // The line holds the remarks too, as the contest types that log them do.
    void ShowRemarks()
    {
        Form->Log->ColumnList << QStringLiteral("Remarks=1");
        Form->ApplyColumnLayout();
    }
    // The waiting file of this station's first instance.
    QString OwnFile() const { return WaitingFileName(Db->Path(), WaitingStationName(), 1); }
    std::vector<TWaitingEntry> FileEntries()
    {
        std::vector<TWaitingEntry> entries;
        QString error;
        EXPECT_TRUE(ParseWaitingFile(ReadBytes(Form->WaitingFile()), entries, error)) << error.toStdString();
        return entries;
    }

    std::unique_ptr<TDatabase> Other;
    bool Locked = false;
};

// The contact is in the file, whole and with the operator of its Enter, before the line is
// cleared for the next one; stored, it leaves the file, and the operator changed meanwhile is
// not its operator.
TEST_F(WaitingContactsTest, AWaitingContactIsOnDiskBeforeTheLineClearsUntilItIsStored)
{
    ASSERT_EQ(Form->WaitingFile(), OwnFile());
    ShowRemarks();
    Lock();
    TypeInto(Form->Call, QStringLiteral("S51XYZ"));
    TypeInto(Form->Received_QSO_number, QStringLiteral("3"));
    TypeInto(Form->Received_WWL, QStringLiteral("JN65AB"));
    TypeInto(Form->Remarks, QStringLiteral("1=2%3"));
    // The line as it stands when Enter clears it, compared with the file at that moment.
    QByteArray atClear;
    QString callAtClear = QStringLiteral("<not cleared>");
    QMetaObject::Connection watch = QObject::connect(Form->Call, &QLineEdit::textChanged, [&](const QString &text) {
        if (callAtClear == QLatin1String("<not cleared>")) {
            callAtClear = text;
            atClear = ReadBytes(Form->WaitingFile());
        }
    });
    const qint64 hz = Form->LabelFrequencyHz();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QObject::disconnect(watch);
    ASSERT_EQ(Form->WaitingContacts(), 1);
    EXPECT_EQ(callAtClear, QString());
    EXPECT_EQ(atClear, ReadBytes(Form->WaitingFile()));
    std::vector<TWaitingEntry> entries = FileEntries();
    ASSERT_EQ(entries.size(), 1u);
    const QHash<int, QString> &texts = entries[0].Texts;
    EXPECT_EQ(texts.value(int(TEntryControl::Call)), QStringLiteral("S51XYZ"));
    EXPECT_EQ(texts.value(int(TEntryControl::Band)), QStringLiteral("144 MHz"));
    EXPECT_EQ(texts.value(int(TEntryControl::Sent_QSO_number)), QStringLiteral("1"));
    EXPECT_EQ(texts.value(int(TEntryControl::Received_WWL)), QStringLiteral("JN65AB"));
    EXPECT_EQ(texts.value(int(TEntryControl::Remarks)), QStringLiteral("1=2%3"));
    EXPECT_EQ(texts.value(int(TEntryControl::Operator)), QStringLiteral("S51OP"));
    EXPECT_EQ(entries[0].Entered, QDateTime(QDate(2024, 5, 4), QTime(14, 6, 7), Qt::UTC));
    EXPECT_EQ(entries[0].FrequencyHz, hz);

    OperatorForm->Operator->SetText(QStringLiteral("S52OP"));
    EnterWaiting({QStringLiteral("S52NXT")});
    EXPECT_EQ(FileEntries().size(), 2u);
    Unlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(StoredCalls(), (QStringList{QStringLiteral("S51XYZ 1"), QStringLiteral("S52NXT 2")}));
    EXPECT_EQ(Cell(1, QStringLiteral("Operator")), QStringLiteral("S51OP"));
    EXPECT_EQ(Cell(1, QStringLiteral("Remarks")), QStringLiteral("1=2%3"));
    EXPECT_EQ(Cell(2, QStringLiteral("Operator")), QStringLiteral("S52OP"));
    EXPECT_FALSE(QFileInfo::exists(Form->WaitingFile()));
}

// A contest closed while the table stays busy names the contacts and its file keeps them; the
// contest opened again stores them in order, each once, the line numbered after them. A file
// left by a run that ended after the stores but before the file's update stores nothing twice
// and says nothing.
TEST_F(WaitingContactsTest, TheContestOpenedAgainStoresItsWaitingContactsOnce)
{
    TScopedMessageCapture messages;
    Lock();
    EnterWaiting({QStringLiteral("S51AA"), QStringLiteral("S52BB"), QStringLiteral("S53CC")});
    const QByteArray kept = ReadBytes(Form->WaitingFile());
    Form->CloseWaitMs = 100;
    Form->SetLog(nullptr);
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(messages.Texts()[0],
              QStringLiteral("These contacts could not be stored (the contest table stayed busy or cannot be written); %1"
                             " keeps them, and they are stored when the contest is opened again:\n"
                             "04.05.2024 14:05 144 MHz 1 S51AA 5 JN65AB S51OP\n"
                             "04.05.2024 14:05 144 MHz 2 S52BB 5 JN65AB S51OP\n"
                             "04.05.2024 14:05 144 MHz 3 S53CC 5 JN65AB S51OP")
                  .arg(OwnFile()));
    EXPECT_EQ(ReadBytes(OwnFile()), kept);
    Unlock();
    messages.Clear();

    OpenAgain();
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    const QStringList stored = {QStringLiteral("S51AA 1"), QStringLiteral("S52BB 2"), QStringLiteral("S53CC 3")};
    EXPECT_EQ(StoredCalls(), stored);
    EXPECT_FALSE(QFileInfo::exists(OwnFile()));

    WriteBytes(OwnFile(), kept);
    OpenAgain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(StoredCalls(), stored);
    EXPECT_FALSE(QFileInfo::exists(OwnFile()));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("4"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Notices().isEmpty()) << Notices().join(QLatin1Char('|')).toStdString();
}

// What the file holds that the store would refuse is named whole at the opening and left out;
// a file that cannot be read is named and kept aside, and nothing of it is stored.
TEST_F(WaitingContactsTest, WhatCannotBeStoredAgainIsNamedAndAFileThatCannotBeReadKept)
{
    TScopedMessageCapture messages;
    Lock();
    EnterWaiting({QStringLiteral("S51AA"), QStringLiteral("S52BB")});
    QByteArray kept = ReadBytes(Form->WaitingFile());
    Form->CloseWaitMs = 0;
    Form->SetLog(nullptr);
    Unlock();
    messages.Clear();

    WriteBytes(OwnFile(), QByteArray(kept).replace("Call=S51AA", "Call=SAAA"));
    OpenAgain();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral(
                                    "These contacts waited for the contest table when the contest was last open and cannot"
                                    " be stored: log them again:\n04.05.2024 14:05 144 MHz 1 SAAA 5 JN65AB S51OP (The"
                                    " contact was not stored: 'SAAA' is not a call (letters, digits and \"/\", with a"
                                    " digit or a \"?\" for one not copied, at most 14 characters).)")})
        << messages.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(StoredCalls(), QStringList{QStringLiteral("S52BB 2")});
    EXPECT_FALSE(QFileInfo::exists(OwnFile()));

    messages.Clear();
    const QByteArray broken = QByteArray(kept).replace("Call=S52BB", "Call");
    WriteBytes(OwnFile(), broken);
    OpenAgain();
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("The contacts that waited for the contest table cannot be read from %1 (line 3:"
                                         " 'Call' is no value). The file is kept as %1.damaged: log the contacts it"
                                         " names again.")
                              .arg(OwnFile())});
    EXPECT_EQ(ReadBytes(OwnFile() + QStringLiteral(".damaged")), broken);
    EXPECT_EQ(Form->WaitingContacts(), 0);
    // The next waiting contact has the file to itself; the damaged one stays as it was.
    Lock();
    EnterWaiting({QStringLiteral("S53CC")});
    EXPECT_EQ(FileEntries().size(), 1u);
    EXPECT_EQ(ReadBytes(OwnFile() + QStringLiteral(".damaged")), broken);
}

// Each instance of a station has a file of its own: one that another instance holds is neither
// read nor written.
TEST_F(WaitingContactsTest, AFileAnotherInstanceHoldsIsNotItsOwn)
{
    Form->SetLog(nullptr);
    const QByteArray theirs = "Tropolog waiting contacts 1\r\nQSO Entered=2024-05-04T14:05:07Z FrequencyHz=0"
                              " Date=04.05.2024 Time=14:05 Band=144%20MHz Call=S51XYZ Sent_QSO_number=7\r\n";
    WriteBytes(OwnFile(), theirs);
    TFileLock other;
    ASSERT_TRUE(other.Lock(OwnFile(), 0, nullptr));
    OpenAgain();
    EXPECT_EQ(Form->WaitingFile(), WaitingFileName(Db->Path(), WaitingStationName(), 2));
    EXPECT_EQ(Form->WaitingContacts(), 0);
    Lock();
    EnterWaiting({QStringLiteral("S52BB")});
    EXPECT_EQ(ReadBytes(OwnFile()), theirs);
    EXPECT_EQ(FileEntries().size(), 1u);
}

// A contest that closes while the table frees stores the waiting contacts then.
TEST_F(WaitingContactsTest, AClosingContestWaitsForTheTableToFree)
{
    TScopedMessageCapture messages;
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, closing = false;
    // Another station's write that goes on a while after the close began.
    std::thread station([&, path = Db->Path()] {
        std::unique_ptr<TDatabase> other = OpenLogTable(path);
        other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        std::unique_lock<std::mutex> lock(mutex);
        locked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return closing; });
        changed.wait_for(lock, std::chrono::milliseconds(600), [] { return false; });
        other->Exec(QStringLiteral("COMMIT"));
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return locked; });
    }
    EnterWaiting({QStringLiteral("S51AA")});
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        changed.notify_all();
    }
    Form->SetLog(nullptr);
    station.join();
    EXPECT_EQ(StoredCalls(), QStringList{QStringLiteral("S51AA 1")});
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(OwnFile()));
}

// A contact the store refuses is not queued behind waiting ones (where it would hold up the
// queue for ever): it stays in the line, and the waiting ones are stored.
TEST_F(WaitingContactsTest, ARefusedContactIsNotQueuedBehindWaitingOnes)
{
    Lock();
    EnterWaiting({QStringLiteral("S51AA")});
    EnterContact(QStringLiteral("SAAA"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    EXPECT_EQ(Form->WaitingContacts(), 1);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("SAAA"));
    Unlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(StoredCalls(), QStringList{QStringLiteral("S51AA 1")});
}

// Waiting contacts stored while a stored contact is open for editing are new contacts; the edit
// stays an edit of its own contact.
TEST_F(WaitingContactsTest, WaitingContactsStoredDuringAnEditLeaveTheEditAlone)
{
    ShowRemarks();
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    LockWrites();
    EnterWaiting({QStringLiteral("S52BB")});
    ASSERT_TRUE(Form->Grid->EditQSOByNumber(1));
    ASSERT_EQ(Form->Log->EntryState, 1);
    Unlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(Form->Log->EntryState, 1);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51AA"));
    TypeInto(Form->Remarks, QStringLiteral("77\r"));
    EXPECT_EQ(Form->Log->EntryState, 0);
    EXPECT_EQ(StoredCalls(), (QStringList{QStringLiteral("S51AA 1"), QStringLiteral("S52BB 2")}));
    EXPECT_EQ(Cell(1, QStringLiteral("Remarks")), QStringLiteral("77"));
    EXPECT_EQ(Cell(2, QStringLiteral("Remarks")), QStringLiteral("NULL"));
}

// A contact waiting on one band holds only its own band's next number.
TEST_F(WaitingContactsTest, AWaitingContactMovesOnlyItsOwnBandsNumber)
{
    LockWrites();
    EnterWaiting({QStringLiteral("S51AA"), QStringLiteral("S52BB")});
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("3"));
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("432 MHz")));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("1"));
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("144 MHz")));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("3"));
}

// Edit QSO on the number of a waiting contact says in the status line that it waits, without
// a box and without leaving the line.
TEST_F(WaitingContactsTest, EditQSOOfAWaitingContactSaysThatItWaits)
{
    TScopedMessageCapture messages;
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    LockWrites();
    EnterWaiting({QStringLiteral("S52BB")});
    TypeInto(Form->Call, QStringLiteral("S53CC"));
    WhenModal([] {
        EXPECT_EQ(EditQSONumber->QSONumber->text(), QStringLiteral("2"));
        QTest::keyClick(EditQSONumber->QSONumber, Qt::Key_Return);
    });
    QTest::keyClick(Form->Call, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(Form->StatusText(), QStringLiteral("S52BB (number 2 on 144 MHz) waits for the contest table: edit it once"
                                                 " it is stored"));
    EXPECT_EQ(Form->Log->EntryState, 0);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S53CC"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->WaitingContacts(), 1);
}

// Delete last QSO asks about the waiting contact, the operator's latest, and on OK it leaves the
// queue and its file and is never stored; Cancel keeps it.
TEST_F(WaitingContactsTest, DeleteLastQSOTakesTheWaitingContact)
{
    TScopedMessageCapture messages;
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    Lock();
    EnterWaiting({QStringLiteral("S52BB"), QStringLiteral("S53CC")});
    for (int answer : {mrCancel, mrOk}) {
        messages.Clear();
        messages.QueueAnswer(answer);
        QTest::keyClick(Form->Call, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("You are about to delete last QSO from log: 3 S53CC"
                                                               " 14:05 (it waits for the contest table)")});
    }
    EXPECT_EQ(Form->WaitingContacts(), 1);
    EXPECT_EQ(FileEntries().size(), 1u);
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("3"));
    Unlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(StoredCalls(), (QStringList{QStringLiteral("S51AA 1"), QStringLiteral("S52BB 2")}));
    EXPECT_FALSE(QFileInfo::exists(OwnFile()));
}

// Under a lock that blocks reads, Edit QSO and Delete last QSO of a stored contact say in the
// status line that the table is busy: no box takes the keys, and the line is kept.
TEST_F(WaitingContactsTest, EditAndDeleteUnderALockThatBlocksReadsOpenNoBox)
{
    TScopedMessageCapture messages;
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52BB"), QStringLiteral("6"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 2);
    Lock();
    TypeInto(Form->Call, QStringLiteral("S53CC"));
    const struct {
        const char *Command;
        std::function<void()> Press;
    } commands[] = {
        {"Alt+E",
         [this] {
             WhenModal([] { QTest::keyClick(EditQSONumber->QSONumber, Qt::Key_Return); });
             QTest::keyClick(Form->Call, Qt::Key_E, Qt::AltModifier);
         }},
        {"Ctrl+Del", [this] { QTest::keyClick(Form->Call, Qt::Key_Delete, Qt::ControlModifier); }},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.Command);
        Form->HoldNotice(QString());
        command.Press();
        EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("The contest table is busy")))
            << Form->StatusText().toStdString();
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(Form->Log->EntryState, 0);
        EXPECT_EQ(Form->Call->text(), QStringLiteral("S53CC"));
    }
    Unlock();
    EXPECT_EQ(StoredCalls(), (QStringList{QStringLiteral("S51AA 1"), QStringLiteral("S52BB 2")}));
}
