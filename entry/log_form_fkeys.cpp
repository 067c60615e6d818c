// The message keys F1 ... F10 (send the message) and Shift+F1 ... Shift+F10 (edit the CW text or
// record the voice file), and the live correction of the call the keyer is sending.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/message_macros.h"
#include "entry/options_form.h"
#include "entry/small_dialogs.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/program_folder.h"
#include "rig/custom_keyer.h"
#include "rig/keyer_form.h"
#include "rig/keyer_status.h"
#include "rig/messages_form.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTime>
#include <QTimer>

namespace {

// Shift+key records a voice file in SSB, S/C, FM and AM, but a plain key plays one only in SSB,
// S/C and FM (see VoicePlayMode), so AM can record but not play.
bool VoiceRecordMode(const QString &Mode)
{
    return Mode == QLatin1String("SSB") || Mode == QLatin1String("S/C") || Mode == QLatin1String("FM") ||
           Mode == QLatin1String("AM");
}

bool VoicePlayMode(const QString &Mode)
{
    return Mode == QLatin1String("SSB") || Mode == QLatin1String("S/C") || Mode == QLatin1String("FM");
}

// Adds one trailing slash only when it is missing: "msgs" becomes "msgs/", while "msgs/" stays as
// it is.
QString WithSlash(QString Folder)
{
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder;
}

}

QString T_LogForm::VoiceFileOf(const QString &Key) const
{
    // With no keyer or no SSB box for the key, an empty message text is passed on, and the path is
    // built from the folder, operator and key alone.
    const QLineEdit *edit = ::Keyer ? ::Keyer->SSBMessage(Key) : nullptr;
    return VoiceMessageFile(edit ? edit->text() : QString(), WithSlash(ProgramFolder()),
                            Opt().CheckMessagesByOperator->isChecked(),
                            ControlText(TEntryControl::Operator), Key);
}

void T_LogForm::FClick(const QString &KeyName, QAction *Sender)
{
    // A message key is a key command of the entry line, whichever window has the keys.
    LineCommand([&] { MessageKey(KeyName, Sender); });
}

void T_LogForm::MessageKey(const QString &KeyName, QAction *Sender)
{
    StopAutoRepeat();
    // "SF3" is a shifted key, and mid(1) drops the S so that the key is "F3"; "F3" itself stays
    // unshifted.
    const bool shift = KeyName.startsWith(QLatin1String("SF"));
    const QString key = shift ? KeyName.mid(1) : KeyName;
    const QString mode = Mode->currentText();
    if (shift) {
        if (VoiceRecordMode(mode)) {
            // A Shift+key pressed while a recording runs stops it through EscapeClick and does not
            // start a second one.
            if (!RecordingFile.isEmpty()) {
                EscapeClick();
                return;
            }
            const QString file = VoiceFileOf(key);
            if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
                MessageDlg(QStringLiteral("Can not create directory for ssb message: ") + file, mtError, mbOK);
                return;
            }
            // RecordingFile is set before recording starts and cleared if it fails, so the next
            // Shift+key starts a recording rather than stopping one.
            RecordingFile = file;
            if (!RecordVoiceMessage(file))
                RecordingFile.clear();
        } else if (CWMode()) {
            EditCWMessage(key);
        }
        return;
    }

    // A busy table only costs the band-map entry, and the CQ still goes out; any other database
    // error is rethrown and the message is not sent.
    if (key == QLatin1String("F1")) {
        // The message goes out all the same when the band map cannot look into the table.
        try {
            StoreCQFrequency();
        } catch (const EDatabaseError &error) {
            if (!error.IsBusy())
                throw;
            HoldNotice(QStringLiteral("The contest table is busy (another station is writing): the CQ frequency is not"
                                      " in the band map"));
        }
    }
    if (KeyerStatus) {
        KeyerStatus->LastMessageSender = Sender;
        KeyerStatus->LastMessageItem = Peers.MessageItem ? Peers.MessageItem(QStringLiteral("F1")) : nullptr;
        // A repeat pause of zero or less still gives the timer at least 1 ms.
        KeyerStatus->RepeatTimer->setInterval(qMax(KeyerStatus->RepeatPause(), 1));
    }
    if (VoicePlayMode(mode)) {
        const QString file = VoiceFileOf(key);
        const bool started = PlayVoiceMessage(file);
        QCoreApplication::processEvents();
        // The "Playing" warning appears only when playback started and the file is there.
        if (started && QFileInfo::exists(file))
            ShowStatusWarning(QStringLiteral("Playing ") + file);
    } else if (CWMode() && KeyerThread) {
        const QLineEdit *edit = ::Keyer ? ::Keyer->CWMessage(key) : nullptr;
        TMessageFields fields;
        fields.OwnCall = Log ? Log->OwnCall : QString();
        fields.LocalTime = QTime::currentTime();
        fields.SentRST = Sent_RST->text();
        fields.SentNumber = Sent_QSO_number->text();
        fields.OwnLocator = Log ? Log->OwnWWL : QString();
        fields.Call = Call->text();
        fields.CWAbbreviation = Opt().CWAbbreviation->isChecked();
        fields.AddLeadingZero = Opt().CWAddLeadingZero->isChecked();
        // The keyer's current buffer is passed in so the built message can place the call relative
        // to the text already queued.
        const TCWMessage message = BuildCWMessage(edit ? edit->text() : QString(), fields, KeyerThread->Buffer(),
                                                  KeyerThread->BufferLength());
        // A negative position means the message holds no call, so the earlier position stays for
        // CorrectSentCall.
        if (message.CallBufferPosition >= 0)
            CallBufferPosition = message.CallBufferPosition;
        KeyerThread->AddText(message.Text);
        // The number went on the air: it stays this contact's.
        if (edit && edit->text().contains(QLatin1String("$N"), Qt::CaseInsensitive))
            NumberSent = true;
    }
}

void T_LogForm::EditCWMessage(const QString &Key)
{
    QLineEdit *edit = ::Keyer ? ::Keyer->CWMessage(Key) : nullptr;
    if (!MessagesForm || !edit)
        return;
    // The shared messages dialog is borrowed: its title is put back afterwards, and the key's text
    // changes only on OK.
    const QString caption = MessagesForm->windowTitle();
    MessagesForm->setWindowTitle(QStringLiteral("Set ") + Key + QStringLiteral(" message!"));
    MessagesForm->Messages->setText(edit->text());
    MessagesForm->Messages->setCursorPosition(int(edit->text().size()));
    if (MessagesForm->exec() == QDialog::Accepted)
        edit->setText(MessagesForm->Messages->text());
    MessagesForm->setWindowTitle(caption);
    ReturnKeysAfterWindow();
}

bool T_LogForm::CanCorrectCall()
{
    const bool hasText = KeyerThread && KeyerThread->BufferLength() > 0;
    // An empty keyer buffer forgets the call's position, so a later correction cannot write into
    // text that is no longer there.
    if (!hasText)
        CallBufferPosition = -1;
    return KeyerThread && ::CanCorrectCall(hasText, CallBufferPosition, KeyerThread->SendPosition());
}

void T_LogForm::CorrectSentCall()
{
    if (!CanCorrectCall())
        return;
    // Each correction overwrites one buffered character at its position, and only after
    // CanCorrectCall has checked the buffer and send position.
    for (const TCallCorrection &c : CallCorrections(KeyerThread->Buffer(), CallBufferPosition, Call->text()))
        KeyerThread->ReplaceChar(c.Position, c.Character);
}
