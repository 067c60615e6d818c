// Keys of the entry line: key down, key press and key up of the entry controls, in that order,
// through one event filter per control; command words and frequencies typed into Call.
#include "core/common.h"
#include "core/custom_log.h"
#include "core/frequency.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "entry/small_dialogs.h"
#include "frame/globals.h"
#include "platform/caps_lock.h"
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QUrl>

namespace {

bool IsDigit(QChar Key)
{
    // Only ASCII 0 to 9 count; other Unicode digits do not.
    return Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
}

bool AllDigits(QStringView Text)
{
    // An empty text counts as all digits, so callers must check the length themselves.
    for (QChar c : Text)
        if (!IsDigit(c))
            return false;
    return true;
}

// The key left of 1 on most layouts (a dead cedilla on the Slovenian one).
bool IsPTTKey(const QKeyEvent *Event)
{
    const int key = Event->key();
    // Either the Qt key code or the native scan code is enough to match.
    return key == Qt::Key_QuoteLeft || key == Qt::Key_Dead_Cedilla || Event->nativeScanCode() == 49;
}

// The character a key types in a control that is not one of our edits.
QChar PlainKeyChar(const QKeyEvent *Event)
{
    // Backspace and Enter map to '\b' and '\r' whatever modifiers are held. Other keys with Ctrl,
    // Alt or Meta give a null char, as does text that is not exactly one printable character.
    if (Event->key() == Qt::Key_Backspace)
        return QLatin1Char('\b');
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        return QLatin1Char('\r');
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    const QString text = Event->text();
    return text.size() == 1 && text[0].isPrint() ? text[0] : QChar();
}

// OpenSearchLink appends the percent-encoded text to this prefix.
const QString SearchLink = QStringLiteral("https://www.google.com/search?sourceid=navclient&ie=UTF-8&q=");

}

bool T_LogForm::KeyDown(QWidget *Sender, QKeyEvent *Event)
{
    // The order of checks matters: the open Mode list, then Ctrl+Enter, Tab, the Call/Remarks and
    // locator key-downs, and only then the typed character. Returning true consumes the key so the
    // control never receives it.
    if (Sender == Mode && Mode->view()->isVisible()) {
        // Space closes the open list and moves on; the list handles every other key.
        if (Event->key() != Qt::Key_Space)
            return false;
        Mode->hidePopup();
        FocusNextEntryControl(Mode);
        return true;
    }
    // Ctrl+Enter is the hidden "Add to BandMap" item, which being hidden has no shortcut of its
    // own: Ctrl is looked at before Enter is read as Enter, which would store the contact.
    const bool enterKey = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Ctrl+Alt+Enter is excluded and falls through to the later checks. Auto-repeats are
    // swallowed, so holding the keys down adds only one spot.
    if (enterKey && (Event->modifiers() & Qt::ControlModifier) && !(Event->modifiers() & Qt::AltModifier)) {
        if (!Event->isAutoRepeat())
            CallPeer(Peers.AddToBandMap, true);
        return true;
    }
    // Tab and Shift+Tab walk the entry line's fields, as Space and Enter do.
    const Qt::KeyboardModifiers held = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Tab is left alone when Ctrl, Alt or Meta is held. Shift+Tab can arrive as Backtab or as Tab
    // with Shift, and both move backwards.
    if ((Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) && !held) {
        const bool back = Event->key() == Qt::Key_Backtab || (Event->modifiers() & Qt::ShiftModifier);
        FocusNextEntryControl(Sender, back ? -1 : 1);
        return true;
    }
    if ((Sender == Call || Sender == Remarks) && CallKeyDown(Sender, Event))
        return true;
    if (Sender == Received_WWL && Received_WWLKeyDown(Event))
        return true;
    auto *edit = qobject_cast<TCaseEdit *>(Sender);
    // Case edits translate the key themselves; other controls go through PlainKeyChar. A null
    // result leaves the key to the control.
    const QChar key = edit ? edit->KeyChar(Event) : PlainKeyChar(Event);
    if (key.isNull())
        return false;
    if (Sender == Received_WWL)
        return LocatorKeyPress(key);
    // Date and Band keep their typed characters without any entry-line handling.
    if (Sender == Date || Sender == Band)
        return false;
    return ControlKeyPress(Sender, key);
}

// The first parameter is unused. Alt+G searches the Call text when that option is on; the PTT key
// keys on press and KeyUp releases it; Caps Lock sets PTT to its toggle state.
bool T_LogForm::CallKeyDown(QWidget *, QKeyEvent *Event)
{
    const int key = Event->key();
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_G && modifiers == Qt::AltModifier && Opt().CheckGoogleOnAltG->isChecked()
        && !Call->text().isEmpty()) {
        OpenSearchLink(Call->text());
        return true;
    }
    if (IsPTTKey(Event)) {
        if (!Event->isAutoRepeat())
            KeyerSetPTT(true);
        return true;
    }
    // Caps Lock: the PTT follows its toggle state (no shortcut fires for it, so it is a key).
    if (key == Qt::Key_CapsLock) {
        if (!Event->isAutoRepeat())
            KeyerSetPTT(CapsLockOn());
        return true;
    }
    if (GridKey(Event))
        return true;
    const bool modifierKey = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                             || key == Qt::Key_Meta || key == Qt::Key_Pause || key == Qt::Key_AltGr;
    // Any real key other than a modifier or Pause leaves browse mode, except when EntryMode is 0
    // or 3.
    if (key != 0 && !modifierKey && EntryMode != 0 && EntryMode != 3)
        SetBrowseMode(false);
    return false;
}

bool T_LogForm::Received_WWLKeyDown(QKeyEvent *Event)
{
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (Event->key() == Qt::Key_G && modifiers == Qt::AltModifier && Opt().CheckGoogleOnAltG->isChecked()
        && !Received_WWL->text().isEmpty()) {
        OpenSearchLink(Received_WWL->text());
        return true;
    }
    return false;
}

void T_LogForm::OpenSearchLink(const QString &Text)
{
    // For example, "OK1 ABC" is appended as OK1%20ABC. Peers.OpenUrl is used when it is set,
    // otherwise the system browser; a failure of either leaves a status warning.
    const QString url = SearchLink + QString::fromLatin1(QUrl::toPercentEncoding(Text));
    const bool opened = Peers.OpenUrl ? Peers.OpenUrl(url) : OpenInBrowser(url);
    if (!opened)
        ShowStatusWarning(QStringLiteral("The web browser could not be started."));
}

bool T_LogForm::LocatorKeyPress(QChar Key)
{
    // A '-' typed after a full six-character locator searches by that locator and returns false,
    // so the dash still reaches the field.
    if (Key == QLatin1Char('-') && Received_WWL->text().size() == 6) {
        SearchByLocator(Received_WWL->text());
        return false;
    }
    return ControlKeyPress(Received_WWL, Key);
}

bool T_LogForm::ControlKeyPress(QWidget *Sender, QChar Key)
{
    // '+' first sends the message of the F key configured for it and then acts as Enter. With no
    // key configured, the '+' is swallowed.
    if (Key == QLatin1Char('+')) {
        const QString name = T_Options::FKeyName(Opt().CWComboPluskeyLikeF);
        if (name.isEmpty())
            return true;
        FClick(name, Peers.MessageItem ? Peers.MessageItem(name) : nullptr);
        Key = QLatin1Char('\r');
    }
    const bool enter = Key == QLatin1Char('\r');
    const bool space = Key == QLatin1Char(' ');
    if (enter || space) {
        const QString text = Call->text();
        // Enter in Call tries, in order, a command word, a typed frequency and POSTCONTEST, before
        // normal storing and field walking.
        if (enter && Sender == Call) {
            if (ExecuteCommandWord(text)) {
                Call->clear();
                return true;
            }
            qint64 hz = 0;
            if (TypedFrequency(text, hz)) {
                // Call is emptied first: its search would clear a warning of the band change.
                Call->clear();
                QString band;
                QString section;
                FrequencyToBandSection(hz, band, section);
                // The rig mode is set only when the frequency falls into a named section; the
                // frequency is set in every case.
                if (!section.isEmpty())
                    SetRigMode(section);
                SetRigFrequency(hz);
                return true;
            }
            if (text == QLatin1String("POSTCONTEST")) {
                Call->clear();
                CallPeer(Peers.PostContestCommand);
                return true;
            }
        }
        // DATE needs Enter in Call, but TIME acts on Enter or Space in any field, because the text
        // tested is always Call's.
        if ((enter && Sender == Call && text == QLatin1String("DATE")) || text == QLatin1String("TIME")) {
            TimeDblClick();
            Call->clear();
            return true;
        }
        // A complete entry is stored. Otherwise an invalid locator is refused with focus on the
        // locator, and failing that, Enter jumps to the first missing field if one exists.
        if (enter && Log && Log->IsEntryComplete()) {
            SaveRoad();
            return true;
        }
        if (enter && Log && Log->IsEntryLocatorInvalid()) {
            // Nothing is stored; Force QSO still stores the line as it is.
            ShowStatusWarning(QStringLiteral("Invalid locator"));
            FocusEntryControl(Received_WWL);
            return true;
        }
        if (enter && FocusFirstMissingField(Sender))
            return true;
        // Space in Remarks types a space instead of moving to the next field.
        if (space && Sender == Remarks)
            return false;
        FocusNextEntryControl(Sender);
        return true;
    }
    // Comma and period jump straight to the sent and received report fields.
    if (Key == QLatin1Char(',')) {
        FocusEntryControl(Sent_RST);
        return true;
    }
    if (Key == QLatin1Char('.')) {
        FocusEntryControl(Received_RST);
        return true;
    }
    // The received number field accepts only digits and backspace; anything else is swallowed.
    if (Sender == Received_QSO_number && Key != QLatin1Char('\b') && !IsDigit(Key))
        return true;
    // This character code is swallowed in every control.
    if (Key.unicode() == 184)
        return true;
    // Typing a letter, a digit or '/' into Call stops auto-repeat.
    if (Sender == Call
        && (Key == QLatin1Char('/') || IsDigit(Key) || (Key.toUpper() >= QLatin1Char('A') && Key.toUpper() <= QLatin1Char('Z'))))
        StopAutoRepeat();
    return false;
}

// Four or more digits are read as kHz: "14025" gives 14025000 Hz. Three digits or fewer are not a
// frequency.
bool T_LogForm::TypedFrequency(const QString &Text, qint64 &Hz) const
{
    if (Text.size() >= 4 && AllDigits(Text)) {
        Hz = Text.toLongLong() * 1000;
        return true;
    }
    if (Text.size() == 4 && Text[0] == QLatin1Char(';') && AllDigits(QStringView(Text).mid(1))) {
        // kHz within the band's whole MHz: without a default frequency there is no such MHz.
        const qint64 bandDefault = BandDefaultFrequency(Band->currentText());
        if (bandDefault <= 0)
            return false;
        // For example, with a band default of 144300000 Hz, ";050" gives (144 * 1000 + 50) * 1000
        // = 144050000 Hz.
        Hz = (bandDefault / 1000000 * 1000 + QStringView(Text).mid(1).toInt()) * 1000;
        return true;
    }
    return false;
}

// Any other word returns false, so ControlKeyPress goes on to try it as a frequency.
bool T_LogForm::ExecuteCommandWord(const QString &Word)
{
    if (Word == QLatin1String("OPON")) {
        // Emptied first: its search would clear the dialog's refusal from the status line.
        Call->clear();
        if (Peers.OperatorDialog && Peers.OperatorDialog())
            CallPeer(Peers.UpdateTitle);
        else if (OperatorForm && !OperatorForm->Refusal().isEmpty())
            ShowStatusWarning(OperatorForm->Refusal());  // told on the entry line, not in a box
    } else if (Word == QLatin1String("QSY")) {
        CallPeer(Peers.NextBand);
    } else if (Word == QLatin1String("QRT")) {
        CallPeer(Peers.FileExit);
    } else if (Word == QLatin1String("SOUND") || Word == QLatin1String("NOSOUND")) {
        // This is the same voice-mode test as VoiceMode: voice modes switch the SSB monitor and
        // other modes the CW monitor.
        const QString mode = Mode->currentText();
        const bool ssb = mode == QLatin1String("SSB") || mode == QLatin1String("S/C") || mode == QLatin1String("FM");
        SetMonitor(ssb, Word == QLatin1String("SOUND"));
    } else {
        return false;
    }
    return true;
}

void T_LogForm::TimeDblClick()
{
    QString date = Date->text();
    QString time = Time->text();
    // The dialog edits copies of the texts, so the fields change only when it is accepted; Time's
    // selection is cleared either way.
    if (Peers.DateTimeDialog && Peers.DateTimeDialog(date, time)) {
        Date->setText(date);
        Time->SetText(time);
    }
    Time->deselect();
}

void T_LogForm::KeyUp(QWidget *Sender, QKeyEvent *Event)
{
    // Auto-repeated releases are ignored, so only the final release acts.
    if (Event->isAutoRepeat())
        return;
    if (Sender == Call || Sender == Sent_RST || Sender == Received_RST || Sender == Received_QSO_number
        || Sender == Sent_QSO_number || Sender == Remarks) {
        // Releasing the PTT key in the call, report, number or remarks fields drops PTT and skips
        // the Insert handling.
        if (IsPTTKey(Event)) {
            KeyerSetPTT(false);
            return;
        }
        ControlKeyUp(Event);
    } else if (Sender == Received_Exchange) {
        ControlKeyUp(Event);
    } else if (Sender == Received_WWL) {
        // Down in the locator acts like clicking its label, then puts the cursor at the end of the
        // text.
        if (Event->key() == Qt::Key_Down) {
            LocatorLabelClick(FWWLTag);
            Received_WWL->setCursorPosition(int(Received_WWL->text().size()));
        }
        ControlKeyUp(Event);
    } else if (Sender == Time && EntryMode == 3 && (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down)) {
        if (!Time->StepMinutes(Event->key() == Qt::Key_Up ? 1 : -1))
            ShowStatusWarning(QStringLiteral("'%1' is not a valid time").arg(Time->text()));
    }
}

bool T_LogForm::ControlKeyUp(QKeyEvent *Event)
{
    // Insert sends the message of the F key configured for it, and counts as handled even when
    // none is configured; KeyUp ignores the return value.
    if (Event->key() != Qt::Key_Insert)
        return false;
    const QString name = T_Options::FKeyName(Opt().CWComboInsertKeyLikeF);
    if (!name.isEmpty())
        FClick(name, Peers.MessageItem ? Peers.MessageItem(name) : nullptr);
    return true;
}
