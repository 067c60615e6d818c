// The entry window on a real contest table and call library in a temporary folder, shown
// offscreen, with its clock stopped, the tone output recorded, the datagrams going to listeners
// on 127.0.0.1 and the operations of windows that are not there yet recorded by name.
#pragma once
#include "core/call_library.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/partial_search.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "platform/tone.h"
#include "frame/vesta_color.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "rig/station.h"
#include "test_support.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

// A rig object that keeps the frequency and mode telegrams it is asked for.
// An empty contest table in a folder of its own, with a log of the kind.
struct TEmptyContest {
    // Dir is declared first, so it exists before the body uses its path, and it is destroyed last.
    // Log is handed the raw pointer from Db.get(), and since Log is declared after Db it is
    // destroyed before the database closes.
    explicit TEmptyContest(TContestKind Kind)
    {
        const QString file = Dir.filePath(QStringLiteral("Empty.dat"));
        CreateLogTable(file);
        Db = OpenLogTable(file);
        Log = CreateContestLog(Kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->OwnCall = QStringLiteral("S59ABC");
        Log->OwnWWL = QStringLiteral("JN76TA");
        Log->OwnExchange = QStringLiteral("88");
    }
    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
    std::unique_ptr<TCustomLog> Log;
};

// Hands back an empty telegram for every request, so a test can read the requested Hz and modes
// from the two vectors.
class TRecordingRig : public TStation {
public:
    QByteArray FrequencyTelegram(quint8, qint64 Hz) override
    {
        Frequencies.push_back(Hz);
        return {};
    }
    QByteArray ModeTelegram(quint8, TRigMode Mode) override
    {
        Modes.push_back(Mode);
        return {};
    }
    std::vector<qint64> Frequencies;
    std::vector<TRigMode> Modes;
};

class EntryLineTest : public ::testing::Test {
protected:
    // The order matters: the table and the library exist before the engine is wired to them. The
    // listeners are bound before their ports go to the form. The form is shown and active before
    // any key is clicked, because TypeInto sends keys to QApplication::focusWidget(), which stays
    // null without an active window.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QString file = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(file);
        Db = OpenLogTable(file);
        Library.Open(QStringLiteral("vhfmstr"), Dir.path());
        // S53AB has two locators, so the form shows two known locators. S53BAD's locator has
        // unknown characters, so it gives no bearing. S53AB and OE3XYZ carry nonzero band masks.
        Library.ReplaceRows({{QStringLiteral("S53AB"), QStringLiteral("JN76PO"), 0x1000, QString(), QString()},
                             {QStringLiteral("S53AB"), QStringLiteral("JN86AB"), 0x1000, QString(), QString()},
                             {QStringLiteral("S53BAD"), QStringLiteral("JN76??"), 0, QString(), QString()},
                             {QStringLiteral("OE3XYZ"), QStringLiteral("JN88EF"), 0x5000, QString(), QString()}});
        Engine = std::make_unique<TPartialSearchEngine>();
        Engine->SetLogDatabase(Db.get());
        Engine->SetLibrary(&Library);
        ASSERT_TRUE(ContactListener.bind(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(RotorListener.bind(QHostAddress::LocalHost, 0));
        // Clock::UtcNow() then gives 14:06:07, while the Time field is set to 14:05 on its own.
        // Tests can therefore tell a time taken from the clock from one taken from the field.
        Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 6, 7), Qt::UTC));

        Options = new T_Options;
        Form = new T_LogForm;
        // LogForm is the global that other code reaches the form through; TearDown sets it back to
        // null.
        LogForm = Form;
        // The tests call the clock's tick themselves.
        Form->EntryClock->Stop();
        Form->Tone = &Tones;
        Form->Datagrams.ContactPort = ContactListener.localPort();
        Form->Datagrams.RotorPort = RotorListener.localPort();
        Form->SearchEngine = Engine.get();
        auto &p = Form->Peers;
        // Each peer appends a line to Calls instead of opening a window. The band map line also
        // records RowCount() at the moment of the call, so a test can see whether the spot came
        // before or after the row was stored.
        p.AddSpotToBandMap = [this](const QString &call, const QString &time, const QString &type, const QString &,
                                    const QString &, qint64 hz) {
            Calls << QStringLiteral("band map %1 %2 %3 %4 rows=%5").arg(call, time, type).arg(hz).arg(RowCount());
        };
        p.SpotQSO = [this](const QString &call, const QString &exchange, qint64 hz) {
            Calls << QStringLiteral("cluster %1 %2 %3").arg(call, exchange).arg(hz);
        };
        p.MessageItem = [this](const QString &key) -> QAction * {
            Calls << QStringLiteral("FClick ") + key;
            return nullptr;
        };
        p.NextBand = [this] { Calls << QStringLiteral("NextBand"); };
        p.FileExit = [this] { Calls << QStringLiteral("FileExit"); };
        p.OperatorDialog = [this] {
            Calls << QStringLiteral("OperatorDialog");
            return true;
        };
        p.UpdateTitle = [this] { Calls << QStringLiteral("UpdateTitle"); };
        p.PostContestCommand = [this] { Calls << QStringLiteral("PostContest"); };
        // Records the date and time it was given, then returns false without changing them.
        p.DateTimeDialog = [this](QString &date, QString &time) {
            Calls << QStringLiteral("DateTimeDialog %1 %2").arg(date, time);
            return false;
        };
        p.OpenUrl = [this](const QString &url) {
            Calls << QStringLiteral("OpenUrl ") + url;
            return true;
        };

        // Index 1 is 144 MHz, the band selected below. Cell() uses that band when none is given.
        Form->SetBandList({QStringLiteral("50 MHz"), QStringLiteral("144 MHz"), QStringLiteral("432 MHz"),
                           QStringLiteral("3,5 MHz")});
        Form->Band->setCurrentIndex(1);
        Form->Date->setText(QStringLiteral("04.05.2024"));
        Form->Time->SetText(QStringLiteral("14:05"));
        auto log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        log->OwnCall = QStringLiteral("S59ABC");
        log->OwnWWL = QStringLiteral("JN76TA");
        log->DefaultWWL = QStringLiteral("JN");
        Form->FloatGroup();
        Form->Group()->show();
        Form->SetLog(std::move(log));
        Window = Form->Group()->window();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
        // 144300000 Hz is stored as "144.300,00" in the Freq column of the first contact.
        Form->SetRigFrequency(144300000);
        // Calls made during set-up are dropped, so each test sees only its own.
        Calls.clear();
    }

    // Clearing the fixed UTC keeps the stopped clock from reaching the next test. Sending
    // DeferredDelete runs objects queued with deleteLater before the folder and sockets go.
    void TearDown() override
    {
        delete Form;
        LogForm = nullptr;
        delete Options;
        Options = nullptr;
        Engine.reset();
        Db.reset();
        Clock::SetFixedUtc(QDateTime());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int RowCount()
    {
        // Counts every row of the contest table, on all bands.
        TQuery query(*Db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        query.Next();
        return query.Int(0);
    }
    // A missing row gives "<no row>" and a NULL cell gives "NULL", so neither looks like empty
    // text. A row is found by band and sent QSO number, and the first contact is number 1.
    QString Cell(int number, const QString &column, const QString &band = QStringLiteral("144 MHz"))
    {
        TQuery query(*Db, QStringLiteral("SELECT %1 FROM %2 WHERE Band=:Band AND Sent_QSO_number=:N")
                              .arg(column, ContestTableName));
        query.BindText(QStringLiteral("Band"), band);
        query.BindInt(QStringLiteral("N"), number);
        if (!query.Next())
            return QStringLiteral("<no row>");
        return query.IsNull(0) ? QStringLiteral("NULL") : query.Text(0);
    }

    // Focus a control as the operator would and type into it ("\r" is Enter, "\b" Backspace).
    void TypeInto(QWidget *control, const QString &keys)
    {
        // Mouse focus is the way the operator clicks a field; the fields are entered differently
        // on tab focus.
        control->setFocus(Qt::MouseFocusReason);
        for (QChar key : keys) {
            // Each key goes to whatever has focus at that moment, so after an Enter that moves the
            // focus, the next keys land in the new field.
            if (key == QLatin1Char('\r'))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (key == QLatin1Char('\b'))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        }
        // The typed call's search, which waits for the next turn of the event loop.
        Form->FinishCallSearch();
    }

    // The notices told in the status line, oldest first, without their times.
    QStringList Notices() const
    {
        // Prepending reverses the order of PastNotices(). section("  ", 1) keeps everything after
        // the first double space, which drops the leading time.
        QStringList texts;
        for (const QString &notice : Form->PastNotices())
            texts.prepend(notice.section(QStringLiteral("  "), 1));
        return texts;
    }

    // A complete contact typed into the line from Call on, then Enter.
    void EnterContact(const QString &call, const QString &received, const QString &wwl)
    {
        TypeInto(Form->Call, call);
        TypeInto(Form->Received_QSO_number, received);
        TypeInto(Form->Received_WWL, wwl);
        // The closing Enter goes to the field that has focus after the locator, which is not
        // always Received_WWL.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QByteArray NextDatagram(QUdpSocket &socket, int ms = 10000)
    {
        // Returns an empty array on timeout. Tests pass short waits such as 200 ms to prove that
        // nothing was sent, and keep the 10 s default when a datagram is expected.
        if (!QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, ms))
            return {};
        return socket.receiveDatagram().data();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
    TCallLibrary Library;
    std::unique_ptr<TPartialSearchEngine> Engine;
    QUdpSocket ContactListener;
    QUdpSocket RotorListener;
    // Installed as Form->Tone, so sounds are recorded in Played and never played.
    TToneRecorder Tones;
    // Owned here and deleted in TearDown before Options is deleted.
    T_LogForm *Form = nullptr;
    QWidget *Window = nullptr;
    QStringList Calls;
};
