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
#include <QSerialPort>

namespace {

const QString PortSetupSection = QStringLiteral("_PortSetup");

// The keyer's own serial port (while it does not share the rig's).
QPointer<QSerialPort> KeyerPort;

int ComboIndex(const QComboBox *Combo)
{
    return Combo ? Combo->currentIndex() : -1;
}

// The [SSB] options the voice keyer reads.
TSSBSettings SSBSettingsFromOptions()
{
    TSSBSettings settings;
    if (!Options)
        return settings;
    settings.OutputDevice = ComboIndex(Options->rgSSBOutputDevice);
    settings.InputDevice = ComboIndex(Options->rgSSBInputDevice);
    settings.PCMFormatIndex = std::max(0, ComboIndex(Options->cbSSBPCMFormat));
    settings.MixerDevice = ComboIndex(Options->rgSSBMixerDevice);
    settings.MixerLine = ComboIndex(Options->rgSSBMixerLine);
    settings.AutoMute = Options->AutoMute && Options->AutoMute->isChecked();
    return settings;
}

}

void T_Tropolog::BuildKeyerMenus()
{
    MenuItemSettingsKeyer = MenuSettings->addAction(QStringLiteral("CW/SSB keyer"));
    MenuItemSettingsKeyer->setObjectName(QStringLiteral("MenuItemSettingsKeyer"));
    connect(MenuItemSettingsKeyer, &QAction::triggered, this, [this] { Guarded([this] { MenuItemSettingsKeyerClick(); }); });
    // The hidden Keyer menu: its items live on the window for their shortcuts.
    for (int shift = 0; shift < 2; ++shift) {
        for (int n = 1; n <= 10; ++n) {
            const QString key = (shift ? QStringLiteral("SF") : QStringLiteral("F")) + QString::number(n);
            QAction *action = new QAction(key, this);
            action->setObjectName(QStringLiteral("MenuItem") + key);
            action->setData(key);
            action->setShortcut(QKeySequence((shift ? int(Qt::SHIFT) : 0) | int(Qt::Key_F1 + n - 1)));
            action->setShortcutContext(Qt::ApplicationShortcut);
            addAction(action);
            connect(action, &QAction::triggered, this, [action] {
                Guarded([action] {
                    if (LogForm)
                        CallPeer(LogForm->Peers.FClick, action->data().toString());
                });
            });
            KeyerItems << action;
        }
    }
}

QAction *T_Tropolog::KeyerItem(const QString &Key) const
{
    for (QAction *action : KeyerItems)
        if (action->data().toString() == Key)
            return action;
    return nullptr;
}

void T_Tropolog::MenuItemSettingsKeyerClick()
{
    if (Keyer)
        Keyer->exec();
    FocusCall();
}

void T_Tropolog::ApplyKeyerPortSetup()
{
    if (!LogForm)
        return;
    TIniFile &ini = *MainIni;
    // The old keyer stops keying, is aborted and freed; its late events are delivered.
    LogForm->SetKeyer(nullptr);
    QCoreApplication::processEvents();
    delete KeyerPort.data();

    std::unique_ptr<TCustomKeyer> keyer;
    if (ini.ReadInteger(PortSetupSection, QStringLiteral("KeyerType"), 0) == 1) {
        keyer = std::make_unique<TK1ELWinKey>();
    } else {
        auto cw = std::make_unique<TCWKeyer>();
        cw->SetPaddleConnected(ini.ReadBool(PortSetupSection, QStringLiteral("CWPaddleConnected"), false));
        keyer = std::move(cw);
    }
    TCustomKeyer *current = keyer.get();
    current->Station = [] { return LogForm ? LogForm->Station.get() : nullptr; };
    connect(current, &TCustomKeyer::OnError, LogForm, [](const QString &Message) { ShowMessage(Message); });
    LogForm->SetKeyer(std::move(keyer));

    current->SetToneFrequency(ini.ReadInteger(PortSetupSection, QStringLiteral("SpeakerFreq"), 800));
    current->SetPTTDelays(ini.ReadInteger(PortSetupSection, QStringLiteral("PTTDelay"), 200));
    const int port = ini.ReadInteger(PortSetupSection, QStringLiteral("CWPort"), 0);
    current->SetKeyerPortKind(port == 1 || port == 2 ? port : 0);
    current->SetLPTAddress(ini.ReadInteger(PortSetupSection, QStringLiteral("PortAddress"), 888));

    const QString name = ini.ReadString(PortSetupSection, QStringLiteral("CWComPort"), QString());
    if (current->KeyerPortKind() == 1 && !name.isEmpty()) {
        auto *serial = new QSerialPort(name, LogForm);
        KeyerPort = serial;
        serial->setBaudRate(1200);
        serial->setDataBits(QSerialPort::Data8);
        serial->setParity(QSerialPort::NoParity);
        serial->setStopBits(QSerialPort::OneStop);
        serial->setFlowControl(QSerialPort::NoFlowControl);
        connect(serial, &QSerialPort::readyRead, LogForm, [serial] {
            Guarded([serial] {
                const QByteArray data = serial->readAll();
                if (LogForm && LogForm->KeyerThread)
                    LogForm->KeyerThread->ReceiveData(data);
            });
        });
        if (!serial->open(QIODevice::ReadWrite))
            ShowMessage(QStringLiteral("Error opening port ") + name + QStringLiteral(". CW keyer will not function!"));
        current->AssignPort(serial, serial->isOpen() ? std::make_shared<TSerialLines>(int(serial->handle())) : nullptr);
        current->SetKeyingEnabled(true);
    }
    // Speed and sidetone come from the keyer status window.
    if (KeyerStatus)
        KeyerStatus->ApplyKeyerSettings();
    LogForm->SetKeyingForMode();
}

void T_Tropolog::KeyerFormShow()
{
    if (!KeyerStatus)
        return;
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
    KeyerStatus = new T_KeyerStatus;
    KeyerStatus->CurrentKeyer = [] { return LogForm ? LogForm->KeyerThread.get() : nullptr; };
    KeyerStatus->MuteLine = [](bool On) {
        if (LogForm && LogForm->VoiceKeyer)
            LogForm->VoiceKeyer->MuteLine(On);
    };
    KeyerStatus->FKeyCommand = [](QAction *Item) {
        if (LogForm && Item)
            CallPeer(LogForm->Peers.FClick, Item->data().toString());
    };
    KeyerStatus->LoadPlacement(*MainWindow->MainIni, MainWindow->MenuItemViewKeyerStatus);
    LogForm->SSBSettings = [] { return SSBSettingsFromOptions(); };
}

void CreateKeyerForms()
{
    MessagesForm = new T_MessagesForm(MainWindow);
    Keyer = new T_Keyer(MainWindow, MainWindow->MainIni.get());
}

void DestroyKeyerForms()
{
    delete Keyer;
    Keyer = nullptr;
    delete MessagesForm;
    MessagesForm = nullptr;
}
