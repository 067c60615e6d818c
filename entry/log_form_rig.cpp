// The entry window's glue to the rig object and the serial ports: the rig's events, the CAT
// port's bytes both ways, the CAT button's colour, the CAT error box and the port setup.
#include "entry/log_form.h"
#include "frame/globals.h"
#include "rig/keyer_status.h"
#include "frame/handler_guard.h"
#include "platform/com_port.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "rig/station.h"
#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {

const QString PortSection = QStringLiteral("_PortSetup");
const QString CatSection = QStringLiteral("CAT");

// The CAT button's colours while the rig stays silent, one step per tick.
const QColor Green(0, 128, 0);
const QColor Steps[] = {Green, QColor(0, 128, 64), QColor(128, 128, 0), QColor(255, 128, 128), QColor(255, 0, 0)};

}

void T_LogForm::SetupStation()
{
    Station->OnSendTelegram = [this](const QByteArray &Telegram) {
        // Dropped while the port is closed (CAT off, or a port that failed).
        if (CATPort && CATPort->Connected())
            CATPort->WriteStr(Telegram);
    };
    Station->OnRig = [this](bool Responding) { Unasked([&] { OnRig(Responding); }); };
    Station->OnError = [this](TStation *, const QString &Message) { Unasked([&] { CATError(Message); }); };
    for (int index = 0; index < 2; ++index) {
        TVFO *vfo = Station->GetVFO(index);
        vfo->OnChangeFrequency = [this](TVFO *sender) { Unasked([&] { OnChangeFrequency(sender); }); };
        vfo->OnChangeMode = [this](TVFO *sender) { Unasked([&] { OnChangeMode(sender); }); };
        vfo->OnChangeActive = [this](TVFO *sender) { Unasked([&] { OnChangeActive(sender); }); };
    }
    if (!CATPort)
        return;
    Station->SetActive(false);
    Station->AssignPort(CATPort);
    // A baud text that is no rate ("brCustom") keeps the model's own.
    TBaudRate rate = CATPort->BaudRate;
    if (FRigIni && StrToBaudRate(FRigIni->ReadString(CatSection, QStringLiteral("BaudRate"), QStringLiteral("1200")),
                                 rate) && rate != brCustom)
        CATPort->BaudRate = rate;
    CATPort->Parity = Station->Parity;
    CATPort->StopBits = Station->StopBits;
    CATPort->DataBits = Station->DataBits;
    CATPort->FlowControl = Station->FlowControl;
}

void T_LogForm::CATError(const QString &Message)
{
    ShowNotice(QStringLiteral("Error opening port ") + (CATPort ? CATPort->Port : QString()) +
               QStringLiteral(". CAT will not function! ") + Message);
}

QColor T_LogForm::CATButtonColor(const QWidget *Button)
{
    return Button ? Button->palette().color(QPalette::ButtonText) : QColor();
}

void T_LogForm::SetCATButtonColor(QWidget *Button, const QColor &Color)
{
    if (!Button)
        return;
    QPalette palette = Button->palette();
    palette.setColor(QPalette::ButtonText, Color);
    palette.setColor(QPalette::WindowText, Color);
    Button->setPalette(palette);
}

void T_LogForm::OnRig(bool Responding)
{
    if (!CATButton)
        return;
    const QColor current = CATButtonColor(CATButton);
    const int count = int(std::size(Steps));
    for (int i = 0; i < count; ++i)
        if (current == Steps[i]) {
            // Any other colour (CAT off) is left alone.
            SetCATButtonColor(CATButton, Responding ? Green : Steps[std::min(i + 1, count - 1)]);
            return;
        }
}

void T_LogForm::COMPortRxChar(TComPort *Sender)
{
    const QByteArray data = Sender->ReadAll();
    if (data.isEmpty())
        return;
    if (Sender == CATPort)
        Station->ProcessTelegram(data);
    else if (Sender == KeyerPort && Keyer.ReceiveData)
        Keyer.ReceiveData(data);
}

TComPort *T_LogForm::NewPort(const QString &Name)
{
    auto *port = new TComPort(this);
    port->Port = Name;
    connect(port, &TComPort::RxChar, this, [this, port](int) { Unasked([&] { COMPortRxChar(port); }); });
    connect(port, &TComPort::PortFailed, this, [this, port](const QString &Message) {
        // The rig stays active and its telegrams are dropped until the port is back.
        if (port == CATPort || port == KeyerPort)
            Unasked([&] { PortLost(port, Message); });
    });
    // The keyer holds the port only while it is open: also the CAT port it shares, which opens
    // and closes with CAT.
    connect(port, &TComPort::Opened, this, [this, port] {
        if (port == KeyerPort && Keyer.AssignPort)
            Unasked([&] { Keyer.AssignPort(port, false); });
    });
    connect(port, &TComPort::Closing, this, [this, port] {
        if (port == KeyerPort && Keyer.AssignPort)
            Unasked([&] { Keyer.AssignPort(nullptr, false); });
    });
    connect(port, &TComPort::Reopened, this, [this, port] {
        // The rig's lines as its model wants them.
        if (port == CATPort && Station && Station->Active() && Station->Port() == port)
            Unasked([&] { Station->SetActive(true); });
    });
    return port;
}

void T_LogForm::PortLost(TComPort *Port, const QString &Message)
{
    ShowNotice(QStringLiteral("Lost ") + Port->Port + QStringLiteral(": ") + Message);
}

void T_LogForm::FreePorts()
{
    // The rig and the keyer let go before the ports go.
    if (Station)
        Station->AssignPort(nullptr);
    if (Keyer.AssignPort)
        Keyer.AssignPort(nullptr, false);
    if (KeyerPort != CATPort)
        delete KeyerPort;
    KeyerPort = nullptr;
    delete CATPort;
    CATPort = nullptr;
}

void T_LogForm::FreeRigAndPorts()
{
    if (Station) {
        Station->Close();
        if (Keyer.SetStation)
            Keyer.SetStation(nullptr);
        Station.reset();
    }
    FreePorts();
}

void T_LogForm::ReplaceStation(std::unique_ptr<TStation> NewStation)
{
    if (Station) {
        Station->Close();
        Station->AssignPort(nullptr);
    }
    Station = std::move(NewStation);
    SetupStation();
    if (Keyer.SetStation)
        Keyer.SetStation(Station.get());
}

void T_LogForm::ApplyPortSetup(TIniFile &Ini, bool CatEnabled)
{
    FRigIni = &Ini;
    // The keyer object is rebuilt.
    if (Keyer.FreeKeyer)
        Keyer.FreeKeyer();
    const int keyerType = Ini.ReadInteger(PortSection, QStringLiteral("KeyerType"), 0);
    if (Keyer.CreateKeyer)
        Keyer.CreateKeyer(keyerType, Ini.ReadBool(PortSection, QStringLiteral("CWPaddleConnected"), false));

    // The ports are rebuilt; the rig keeps its object and lets go of the old port first.
    if (Station)
        Station->SetActive(false);
    FreePorts();
    const bool rigConnected = Ini.ReadBool(PortSection, QStringLiteral("RigConnected"), false);
    const QString catPort = Ini.ReadString(PortSection, QStringLiteral("CATPort"), QString());
    if (rigConnected && !catPort.isEmpty()) {
        CATPort = NewPort(catPort);
        SetupStation();
    }

    if (Keyer.BindKeyerEvents)
        Keyer.BindKeyerEvents();
    if (Keyer.SetToneAndDelays)
        Keyer.SetToneAndDelays(Ini.ReadInteger(PortSection, QStringLiteral("SpeakerFreq"), 800),
                               Ini.ReadInteger(PortSection, QStringLiteral("PTTDelay"), 200));
    const int cwPort = Ini.ReadInteger(PortSection, QStringLiteral("CWPort"), 0);
    const int portKind = cwPort == 1 || cwPort == 2 ? cwPort : 0;
    if (Keyer.SetPortKind)
        Keyer.SetPortKind(portKind, Ini.ReadInteger(PortSection, QStringLiteral("PortAddress"), 888));
    if (portKind == 1) {
        const QString cwComPort = Ini.ReadString(PortSection, QStringLiteral("CWComPort"), QString());
        // " ": two missing keys never match.
        if (cwComPort == Ini.ReadString(PortSection, QStringLiteral("CATPort"), QStringLiteral(" ")) && rigConnected) {
            // The keyer takes the port when CAT opens it.
            KeyerPort = CATPort;
            if (Keyer.AssignPort)
                Keyer.AssignPort(KeyerPort, false);
        } else if (!cwComPort.isEmpty()) {
            TComPort *port = NewPort(cwComPort);
            if (Keyer.ConfigurePort)
                Keyer.ConfigurePort(port);
            if (!port->Open())
                MessageDlg(QStringLiteral("Error opening port ") + cwComPort +
                               QStringLiteral(". CW keyer will not function!"),
                           mtInformation, mbOK);
            KeyerPort = port;
            if (Keyer.AssignPort)
                Keyer.AssignPort(KeyerPort, true);
        }
    }
    if (Keyer.SetStation)
        Keyer.SetStation(Station.get());
    // With CAT on, rig control goes on at once on the new port.
    if (CatEnabled && Station)
        Station->SetActive(true);
    // Speed and sidetone come from the keyer status window; keying follows the mode.
    if (KeyerStatus)
        KeyerStatus->ApplyKeyerSettings();
    SetKeyingForMode();
}
