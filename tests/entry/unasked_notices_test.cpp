// Notices the operator did not ask for, through the real entry window: while a contact is typed
// they go to the status line and no box takes the keys; with the line empty they are a box.
#include "../fakes/pty_pair.h"
#include "entry_fixture.h"
#include "entry/field_editors.h"
#include "platform/com_port.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "rig/rig_models.h"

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

TEST_F(UnaskedNoticesTest, ANoticeIsABoxOnlyWhileTheEntryLineHoldsNoTyping)
{
    const struct {
        const char *Name;
        const char *PresetCall;
        QWidget *Field;
        const char *Text;
        bool Box;
    } cases[] = {
        // A cleared line: its locator holds the preset letters "JN".
        {"a cleared line", "", nullptr, "", true},
        {"a cleared line with a preset call", "S5", nullptr, "", true},
        {"a call", "", Form->Call, "s5", false},
        {"a call beyond the preset", "S5", Form->Call, "1", false},
        {"a received number", "", Form->Received_QSO_number, "1", false},
        {"a locator beyond the preset letters", "", Form->Received_WWL, "7", false},
    };
    const QString notice = QStringLiteral("Lost /dev/ttyUSB0: Input/output error");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form->Log->DefaultCall = QLatin1String(c.PresetCall);
        Form->MenuItemClearQSO1Click();
        ASSERT_EQ(Form->Call->text(), QLatin1String(c.PresetCall));
        Form->ShowStatusWarning(QString());
        ASSERT_EQ(Form->Received_WWL->text(), QStringLiteral("JN"));
        if (c.Field)
            TypeInto(c.Field, QLatin1String(c.Text));
        TScopedMessageCapture messages;
        ShowNotice(notice, mtWarning);
        EXPECT_EQ(messages.Texts(), c.Box ? QStringList{notice} : QStringList{});
        EXPECT_EQ(Form->StatusText(), c.Box ? QString() : notice);
    }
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
    // The next contact starts without it.
    Type(QStringLiteral("s5"));
    EXPECT_FALSE(Form->StatusText().startsWith(lost)) << Form->StatusText().toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
