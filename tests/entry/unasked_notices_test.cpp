// Notices the operator did not ask for, through the real entry window: while a contest is open
// they go to the status line, held there until read, and no box takes the keys, whether a
// contact is being typed or not; without a contest they are a box.
#include "../fakes/pty_pair.h"
#include "entry_fixture.h"
#include "entry/field_editors.h"
#include "platform/com_port.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "rig/rig_models.h"
#include <QLabel>
#include <iterator>

namespace {

class UnaskedNoticesTest : public EntryLineTest {
protected:
    // Where the keyboard goes: an open dialog, else the focus widget.
    static QWidget *KeyboardTarget()
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal->focusWidget() ? modal->focusWidget() : modal;
        return QApplication::focusWidget();
    }
    // One key at a time, the event loop running between them as it does between keystrokes.
    static void Type(const QString &Text)
    {
        for (QChar c : Text) {
            QTest::keyClick(KeyboardTarget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    static void Key(int Key) { QTest::keyClick(KeyboardTarget(), Qt::Key(Key)); }
};

}

TEST_F(UnaskedNoticesTest, ANoticeNeverTakesTheKeysWhileAContestIsOpen)
{
    const struct {
        const char *Name;
        const char *PresetCall;
        QWidget *Field;
        const char *Text;
    } cases[] = {
        // A cleared line: its locator holds the preset letters "JN".
        {"a cleared line", "", nullptr, ""},
        {"a cleared line with a preset call", "S5", nullptr, ""},
        {"a call", "", Form->Call, "s5"},
        {"a call beyond the preset", "S5", Form->Call, "1"},
        {"a received number", "", Form->Received_QSO_number, "1"},
        {"a locator beyond the preset letters", "", Form->Received_WWL, "7"},
    };
    const QString notice = QStringLiteral("Lost /dev/ttyUSB0: Input/output error");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form->Log->DefaultCall = QLatin1String(c.PresetCall);
        Form->MenuItemClearQSO1Click();
        ASSERT_EQ(Form->Call->text(), QLatin1String(c.PresetCall));
        ASSERT_EQ(Form->Received_WWL->text(), QStringLiteral("JN"));
        if (c.Field)
            TypeInto(c.Field, QLatin1String(c.Text));
        TScopedMessageCapture messages;
        ShowNotice(notice, mtWarning);
        EXPECT_EQ(messages.Texts(), QStringList{});
        EXPECT_EQ(Form->StatusText(), notice);
    }
    // Each was kept for the status panel's list, newest first, after its UTC time.
    const QStringList past = Form->PastNotices();
    ASSERT_EQ(past.size(), int(std::size(cases)));
    EXPECT_TRUE(past.first().endsWith(QStringLiteral("  ") + notice)) << past.first().toStdString();
    EXPECT_TRUE(Form->PanelStatus->toolTip().contains(past.first()));
    // The list keeps the last few only.
    for (int i = 0; i < T_LogForm::PastNoticesKept + 5; ++i)
        ShowNotice(QStringLiteral("notice %1").arg(i));
    EXPECT_EQ(Form->PastNotices().size(), T_LogForm::PastNoticesKept);
    EXPECT_TRUE(Form->PastNotices().first().endsWith(QStringLiteral("notice %1").arg(T_LogForm::PastNoticesKept + 4)));

    // Without a contest nobody types a contact: the notice is a box.
    Form->SetLog(nullptr);
    TScopedMessageCapture messages;
    ShowNotice(notice, mtWarning);
    EXPECT_EQ(messages.Texts(), QStringList{notice});
}

// A notice stays to be read for a few seconds and until the next contact is stored, whichever
// is later: neither the next keys nor an Enter right after it take it away.
TEST_F(UnaskedNoticesTest, ANoticeStaysUntilReadAndTheNextContactIsStored)
{
    TScopedMessageCapture messages;
    const QString notice = QStringLiteral("FTP backup not sent: no password yet (press FTP Upload to type it)");
    // Told over the empty line; the next contact is typed blind and stored whole.
    ShowNotice(notice, mtWarning);
    TypeInto(Form->Call, QStringLiteral("s51nb"));
    EXPECT_EQ(Form->StatusText(), notice);
    TypeInto(Form->Received_QSO_number, QStringLiteral("5"));
    TypeInto(Form->Received_WWL, QStringLiteral("jn76ab\r"));
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51NB"));
    // Stored before the few seconds passed: still there, through the next call's keys.
    TypeInto(Form->Call, QStringLiteral("s5"));
    EXPECT_EQ(Form->StatusText(), notice);
    // Read long enough but no contact stored since: still there.
    ShowNotice(notice, mtWarning);
    Form->NoticeReadMs = 0;
    TypeInto(Form->Call, QStringLiteral("2"));
    EXPECT_EQ(Form->StatusText(), notice);
    // Both: the next key takes it away.
    TypeInto(Form->Received_QSO_number, QStringLiteral("6"));
    TypeInto(Form->Received_WWL, QStringLiteral("jn76ab\r"));
    EXPECT_EQ(Cell(2, QStringLiteral("Call")), QStringLiteral("S52"));
    TypeInto(Form->Call, QStringLiteral("s"));
    EXPECT_EQ(Form->StatusText(), QString());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// The rig's adapter is pulled while a call is typed key by key: the keys stay in Call, the loss
// is told in the status line, and the contact is stored with the whole call.
TEST_F(UnaskedNoticesTest, APortLostWhileACallIsTypedTakesNoKeys)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    auto peer = std::make_unique<TPtyPeer>(pair.B());
    TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
    ini.WriteString(QStringLiteral("CAT"), QStringLiteral("ModelType"), QStringLiteral("IC-706MkIIG"));
    ini.WriteBool(QStringLiteral("_PortSetup"), QStringLiteral("RigConnected"), true);
    ini.WriteString(QStringLiteral("_PortSetup"), QStringLiteral("CATPort"), pair.A());
    Form->ApplyPortSetup(ini, false);
    Form->ReplaceStation(CreateRig(QStringLiteral("IC-706MkIIG")));
    Form->Station->PollTimer()->stop();
    Form->Station->SetActive(true);
    ASSERT_TRUE(Form->CATPort && Form->CATPort->Connected());

    TScopedMessageCapture messages;
    TypeInto(Form->Call, QString());
    Type(QStringLiteral("ok1pul"));
    peer.reset();
    pair.Kill();
    const QString lost = QStringLiteral("Lost ") + pair.A() + QStringLiteral(": ");
    // Typing goes on while the loss comes in.
    const QString rest = QStringLiteral("led");
    int typed = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (Form->StatusText().startsWith(lost))
                return true;
            if (typed < rest.size())
                Type(rest.mid(typed++, 1));
            return false;
        },
        10000))
        << Form->StatusText().toStdString();
    EXPECT_GT(Form->StatusText().size(), lost.size()) << "the port's own words follow";
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Type(rest.mid(typed));
    // Keys typed after the notice run the search again; the notice stays to be read.
    Type(QStringLiteral("x"));
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(Form->StatusText().startsWith(lost)) << Form->StatusText().toStdString();
    EXPECT_EQ(Form->Call->text(), QStringLiteral("OK1PULLED"));
    Key(Qt::Key_Space);
    Type(QStringLiteral("7"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("jn75ds"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("OK1PULLED"));
    // Told just before Enter: still to be read after it.
    Type(QStringLiteral("s5"));
    EXPECT_TRUE(Form->StatusText().startsWith(lost)) << Form->StatusText().toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
