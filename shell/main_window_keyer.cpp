// The main window's keying: the keyer windows in the program's form order, their menu items,
// the keyer made from the port setup, and the keyer status at start and close.
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/serial_lines.h"
#include "rig/cw_keyer.h"
#include "rig/keyer_form.h"
#include "rig/keyer_status.h"
#include "rig/messages_form.h"
#include "rig/winkey.h"
#include "shell/main_window.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace {


// A missing combo box gives -1, the same value Qt returns for no selection.
int ComboIndex(const QComboBox *Combo)
{
    return Combo ? Combo->currentIndex() : -1;
}

int GroupIndex(const TRadioGroup *Group)
{
    return Group ? Group->ItemIndex() : -1;
}

// The [SSB] options the voice keyer reads.
TSSBSettings SSBSettingsFromOptions()
{
    TSSBSettings settings;
    // Without the options dialog, every field keeps the default of TSSBSettings.
    if (!Options)
        return settings;
    settings.OutputDevice = GroupIndex(Options->rgSSBOutputDevice);
    settings.InputDevice = GroupIndex(Options->rgSSBInputDevice);
    // The PCM format is clamped to at least 0, so -1 (no box or no selection) becomes the first
    // format. The device indexes stay at -1.
    settings.PCMFormatIndex = std::max(0, ComboIndex(Options->cbSSBPCMFormat));
    settings.MixerDevice = GroupIndex(Options->rgSSBMixerDevice);
    settings.MixerLine = GroupIndex(Options->rgSSBMixerLine);
    settings.AutoMute = Options->AutoMute && Options->AutoMute->isChecked();
    return settings;
}

}

QAction *T_Tropolog::KeyerItem(const QString &Key) const
{
    // A linear search by each action's data string; the first match wins, and no match gives
    // nullptr.
    for (QAction *action : MenuItemKeyerKeys)
        if (action->data().toString() == Key)
            return action;
    return nullptr;
}

void T_Tropolog::MenuItemSettingsKeyerClick()
{
    if (Keyer)
        Keyer->exec();
    // Runs whether or not the keyer dialog exists.
    ReturnKeysAfterWindow();
}

void T_Tropolog::KeyerFormShow()
{
    if (!KeyerStatus)
        return;
    // The status is loaded from the main INI file first, so ApplyKeyerSettings applies the values
    // just read.
    KeyerStatus->LoadKeyerStatus(*MainIni);
    KeyerStatus->ApplyKeyerSettings();
}

void T_Tropolog::SaveKeyerStatus()
{
    if (KeyerStatus)
        KeyerStatus->SaveKeyerStatus(*MainIni);
}

void CreateKeyerStatus()
{
    // MainWindow and LogForm are dereferenced without checks below, so both must exist before this
    // is called. The callbacks look up LogForm only when they are called.
    KeyerStatus = new T_KeyerStatus;
    KeyerStatus->CurrentKeyer = [] { return LogForm ? LogForm->KeyerThread.get() : nullptr; };
    KeyerStatus->MuteLine = [](bool On) {
        if (LogForm && LogForm->VoiceKeyer)
            LogForm->VoiceKeyer->MuteLine(On);
    };
    KeyerStatus->FKeyCommand = [](QAction *Item) {
        if (LogForm && Item)
            LogForm->FClick(Item->data().toString(), Item);
    };
    KeyerStatus->LoadPlacement(*MainWindow->MainIni, MainWindow->MenuItemViewKeyerStatus);
    // The SSB settings are rebuilt from the options dialog each time the log form asks for them.
    LogForm->SSBSettings = [] { return SSBSettingsFromOptions(); };
}

void CreateKeyerForms()
{
    MessagesForm = new T_MessagesForm(MainWindow);
    Keyer = new T_Keyer(MainWindow, MainWindow->MainIni.get());
}

void DestroyKeyerForms()
{
    // Each global is set back to null after its delete, so later null checks see the form as gone.
    delete Keyer;
    Keyer = nullptr;
    delete MessagesForm;
    MessagesForm = nullptr;
}
