// The entry window's keyer glue: the CW keyer's events, PTT, abort and auto-repeat, the keyer
// panel by mode, the keying by mode, the CW-from-keyboard line and the voice messages.
#include "entry/log_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "platform/com_port.h"
#include "platform/messages.h"
#include "rig/custom_keyer.h"
#include "rig/cw_keyer.h"
#include "rig/winkey.h"
#include "rig/keyer_status.h"
#include "rig/messages_form.h"
#include "rig/ssb_keyer.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

namespace {

bool VoiceMode(const QString &Mode)
{
    return Mode == QLatin1String("SSB") || Mode == QLatin1String("S/C") || Mode == QLatin1String("FM");
}

}

void T_LogForm::BuildKeyers()
{
    VoiceKeyer = std::make_unique<TSSBKeyer>();
    // Without a settings provider the voice keyer gets default-constructed settings, so it can
    // still be used before any settings exist.
    VoiceKeyer->Settings = [this] { return SSBSettings ? SSBSettings() : TSSBSettings{}; };
    // Answers whatever CW keyer is current at call time, which is null after SetKeyer(nullptr), so
    // the voice keyer never holds a stale pointer.
    VoiceKeyer->CurrentKeyer = [this] { return KeyerThread.get(); };
    VoiceKeyer->ClearStatus = [this] { PanelStatus->clear(); };
    // With no KeyerStatus panel the repeat callbacks report unchecked, a pause of -1 and a timer
    // switch that does nothing.
    VoiceKeyer->RepeatChecked = [] { return KeyerStatus && KeyerStatus->RepeatCheck->isChecked(); };
    VoiceKeyer->RepeatPause = [] { return KeyerStatus ? KeyerStatus->RepeatPause() : -1; };
    VoiceKeyer->EnableRepeatTimer = [](bool On) {
        if (!KeyerStatus)
            return;
        if (On)
            KeyerStatus->RepeatTimer->start();
        else
            KeyerStatus->RepeatTimer->stop();
    };
}

// Each operation acts on whichever keyer KeyerThread holds when it is called, and most of them do
// nothing when there is none, so settings sent before CreateKeyer are dropped rather than stored
// and take effect only if sent again afterwards.
void T_LogForm::BindKeyerOperations()
{
    Keyer.FreeKeyer = [this] { SetKeyer(nullptr); };
    // Type 1 builds the TK1ELWinKey keyer and any other value builds a TCWKeyer; only the TCWKeyer
    // receives PaddleConnected. Each call replaces and frees the previous keyer through SetKeyer.
    Keyer.CreateKeyer = [this](int KeyerType, bool PaddleConnected) {
        std::unique_ptr<TCustomKeyer> keyer;
        if (KeyerType == 1) {
            keyer = std::make_unique<TK1ELWinKey>();
        } else {
            auto cw = std::make_unique<TCWKeyer>();
            cw->SetPaddleConnected(PaddleConnected);
            keyer = std::move(cw);
        }
        // The footswitch switches the VFOs of whichever rig is current when it acts.
        keyer->Station = [this] { return Station.get(); };
        // The connection has this form as its context, so it ends when either the keyer or the
        // form is destroyed.
        connect(keyer.get(), &TCustomKeyer::OnError, this, [](const QString &Message) { ShowNotice(Message); });
        SetKeyer(std::move(keyer));  // binds its events
    };
    Keyer.SetToneAndDelays = [this](int SpeakerFreq, int PTTDelay) {
        if (KeyerThread) {
            KeyerThread->SetToneFrequency(SpeakerFreq);
            KeyerThread->SetPTTDelays(PTTDelay);
        }
    };
    Keyer.SetPortKind = [this](int PortKind, int LPTAddress) {
        if (KeyerThread) {
            KeyerThread->SetKeyerPortKind(PortKind);
            KeyerThread->SetLPTAddress(LPTAddress);
        }
    };
    // Fixed serial framing: 1200 baud, 8 data bits, 1 stop bit, no parity and no flow control.
    Keyer.ConfigurePort = [](TComPort *Port) {
        Port->BaudRate = br1200;
        Port->DataBits = dbEight;
        Port->StopBits = sbOneStopBit;
        Port->Parity = prNone;
        Port->FlowControl = fcNone;
    };
    Keyer.AssignPort = [this](TComPort *Port, bool SetKeyingEnabled) {
        if (!KeyerThread)
            return;
        // A missing or closed port detaches the keyer, so the previously assigned device is not
        // left attached.
        if (!Port || !Port->Connected()) {
            KeyerThread->AssignPort(nullptr);
            return;
        }
        // The keyer shares the lines of this opening; once the port closes they fail, so a
        // keyer thread that has not yet seen the port go never reaches a closed descriptor.
        KeyerThread->AssignPort(Port->Device(), Port->Lines());
        // Keying is switched on only when asked; this operation never switches it off.
        if (SetKeyingEnabled)
            KeyerThread->SetKeyingEnabled(true);
    };
    // Bytes that arrive while there is no keyer are discarded.
    Keyer.ReceiveData = [this](const QByteArray &Data) {
        if (KeyerThread)
            KeyerThread->ReceiveData(Data);
    };
}

// The CW keyer goes first through SetKeyer, which disables keying and aborts it; the voice keyer
// is aborted before it is destroyed.
void T_LogForm::FreeKeyers()
{
    SetKeyer(nullptr);
    if (VoiceKeyer) {
        VoiceKeyer->Abort();
        VoiceKeyer.reset();
    }
}

// The outgoing keyer has keying disabled and is aborted. It is moved out of KeyerThread before it
// is destroyed, so KeyerThread is null during that destruction. Passing nullptr leaves
// KeyerStopped at its last value.
void T_LogForm::SetKeyer(std::unique_ptr<TCustomKeyer> Keyer)
{
    if (KeyerThread) {
        KeyerThread->SetKeyingEnabled(false);
        KeyerThread->Abort();
        // Freed while no longer current: its late events find the current keyer (or none).
        std::unique_ptr<TCustomKeyer> old = std::move(KeyerThread);
        old.reset();
    }
    KeyerThread = std::move(Keyer);
    if (KeyerThread) {
        // A newly installed keyer counts as running until OnKeyerTerminate sets the flag again.
        KeyerStopped = false;
        BindKeyerEvents(KeyerThread.get());
    }
}

void T_LogForm::BindKeyerEvents(TCustomKeyer *Keyer)
{
    // Sent, PTT, speed and buffer events reach their handlers through Unasked; termination calls
    // OnKeyerTerminate directly.
    connect(Keyer, &TCustomKeyer::OnSent, this, [this] { Unasked([this] { OnKeyerSent(); }); });
    connect(Keyer, &TCustomKeyer::OnPTT, this, [this] { Unasked([this] { OnKeyerPTT(); }); });
    connect(Keyer, &TCustomKeyer::OnSpeedChange, this, [this] { Unasked([this] { OnKeyerSpeedChange(); }); });
    connect(Keyer, &TCustomKeyer::OnBufferChange, this, [this] { Unasked([this] { OnKeyerBufferChange(); }); });
    connect(Keyer, &TCustomKeyer::OnTerminate, this, [this] { OnKeyerTerminate(); });
}

bool T_LogForm::CWMode() const
{
    // Only CW and C/S count as CW modes; anything else, including an empty selection, does not.
    const QString mode = Mode->currentText();
    return mode == QLatin1String("CW") || mode == QLatin1String("C/S");
}

void T_LogForm::SetKeyingForMode()
{
    // Keying follows the mode each time this is called: enabled in CW modes, disabled in every
    // other mode.
    if (KeyerThread)
        KeyerThread->SetKeyingEnabled(CWMode());
}

void T_LogForm::ShowKeyerPanel(const QString &ModeText)
{
    if (KeyerStatus)
        KeyerStatus->ShowPanelForMode(ModeText);
}

void T_LogForm::KeyerSetPTT(bool On)
{
    if (KeyerThread)
        KeyerThread->SetPTT(On);
}

void T_LogForm::AbortCWKeyer()
{
    if (KeyerThread)
        KeyerThread->Abort();
}

void T_LogForm::AbortVoiceKeyer()
{
    if (VoiceKeyer)
        VoiceKeyer->Abort();
}

void T_LogForm::StopAutoRepeat()
{
    if (KeyerStatus)
        KeyerStatus->RepeatTimer->stop();
}

void T_LogForm::SetMonitor(bool SSB, bool On)
{
    if (!KeyerStatus)
        return;
    // Uses click() rather than setChecked so the box's own click handling runs, and only when the
    // state differs, so a repeated call changes nothing.
    QCheckBox *box = SSB ? KeyerStatus->SSBMonitor : KeyerStatus->CWMonitor;
    if (box->isChecked() != On)
        box->click();
}

void T_LogForm::MenuItemCWFromKeyboardClick()
{
    // Outside CW modes, or without a messages window, the menu item does nothing.
    if (!CWMode() || !MessagesForm)
        return;
    // QRQ and QRS are bound again on every call, then the current keyer (possibly null) is handed
    // to the keyboard sender.
    MessagesForm->OnQRQ = [this] { QRQClick(); };
    MessagesForm->OnQRS = [this] { QRSClick(); };
    if (KeyerStatus)
        KeyerStatus->LastMessageSender = nullptr;
    MessagesForm->SendFromKeyboard(KeyerThread.get());
    ReturnKeysAfterWindow();
}

void T_LogForm::QRQClick()
{
    // Steps Hitrost by one within the spin box's own range; outside CW modes the key is ignored.
    if (CWMode() && KeyerStatus)
        KeyerStatus->Hitrost->stepBy(1);
}

void T_LogForm::QRSClick()
{
    if (CWMode() && KeyerStatus)
        KeyerStatus->Hitrost->stepBy(-1);
}

void T_LogForm::MenuItemAutorepeatONOFFClick()
{
    if (KeyerStatus)
        KeyerStatus->RepeatCheck->click();
}

void T_LogForm::MenuItemMonitorONOFFClick()
{
    if (!KeyerStatus)
        return;
    (VoiceMode(Mode->currentText()) ? KeyerStatus->SSBMonitor : KeyerStatus->CWMonitor)->click();
}

void T_LogForm::OnKeyerSent()
{
    TCustomKeyer *keyer = KeyerThread.get();
    // Call stays red while the call being sent can still be corrected.
    if (CanCorrectCall())
        PaintControl(Call, Qt::red, InputFontColor);
    else if (Call->hasFocus())
        PaintControl(Call, SelectedInputColor, SelectedInputFontColor);
    else
        PaintControl(Call, QApplication::palette().color(QPalette::Base), InputFontColor);
    // Auto-repeat starts again only when the keyer has nothing left to send (SendPosition below
    // zero and an empty buffer) and Repeat is checked.
    if (keyer && keyer->SendPosition() < 0 && keyer->BufferLength() == 0 && KeyerStatus &&
        KeyerStatus->RepeatCheck->isChecked())
        KeyerStatus->RepeatTimer->start();
}

void T_LogForm::OnKeyerPTT()
{
    if (KeyerStatus && KeyerThread)
        KeyerStatus->ShowPTT(KeyerThread->PTTState());
}

void T_LogForm::OnKeyerSpeedChange()
{
    // Copies the keyer's speed into Hitrost only when the two differ.
    if (KeyerStatus && KeyerThread && KeyerStatus->Hitrost->value() != KeyerThread->Speed())
        KeyerStatus->Hitrost->setValue(KeyerThread->Speed());
}

void T_LogForm::OnKeyerBufferChange()
{
    // The filler that pads a call in the buffer is sent as nothing and shown as nothing.
    QString text = KeyerThread ? KeyerThread->Buffer() : QString();
    // Every occurrence of the filler character is removed, wherever it sits in the buffer.
    text.remove(QChar(uchar(KeyerFiller)));
    PanelStatus->setText(text);
}

void T_LogForm::OnKeyerTerminate()
{
    // Only the flag is set; the ended keyer stays installed until SetKeyer replaces it.
    KeyerStopped = true;
}

bool T_LogForm::PlayVoiceMessage(const QString &FileName)
{
    if (!VoiceKeyer)
        return false;
    // Started gives true. A missing output device gives false with a status warning. A missing
    // file gives false without a message, and any other result also gives false.
    switch (VoiceKeyer->PlayFile(FileName)) {
    case TSSBKeyer::Started:
        return true;
    case TSSBKeyer::NoDevice:
        ShowStatusWarning(QStringLiteral("No sound output device!"));
        return false;
    case TSSBKeyer::MissingFile:
        return false;
    }
    return false;
}

bool T_LogForm::RecordVoiceMessage(const QString &FileName)
{
    if (!VoiceKeyer)
        return false;
    // Any result other than Started is reported as a missing input device, whatever its actual
    // cause.
    if (VoiceKeyer->RecordFile(FileName) == TSSBKeyer::Started)
        return true;
    ShowStatusWarning(QStringLiteral("No sound input device!"));
    return false;
}
