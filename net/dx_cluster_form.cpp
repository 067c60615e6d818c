/*
 * The DX cluster window builds its menu, host list, Connect and Disconnect buttons, terminal and
 * ten command buttons, and drives a TClusterSession over its own QTcpSocket. The session's
 * callbacks send node text to the terminal, relay messages to SendNetwork when it is set, and
 * spots to the parser only while a Store is set. Typed terminal lines, command buttons, spots and
 * speed buttons all end in Session->SendLine. A DXC connect is tracked by FWaiting and the
 * single-shot ConnectWait timer: SessionChange ends the wait when the link opens, and
 * ConnectWaitTimeout reports a failure.
 */
#include "net/dx_cluster_form.h"
#include "frame/handler_guard.h"
#include "frame/vesta_terminal.h"
#include "net/spot_store.h"
#include "platform/messages.h"
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

QString ReplaceOwnCallMarker(const QString &Text, const QString &OwnCall)
{
    QString text = Text;
    // Text is const, so a copy is edited; with Qt::CaseInsensitive both "$M" and "$m" are
    // replaced.
    return text.replace(QStringLiteral("$M"), OwnCall, Qt::CaseInsensitive);
}

T_DXCluster::T_DXCluster(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("_DXCluster"));
    setWindowTitle(QStringLiteral("Packet window - DXCluster"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    QMenu *cluster = MainMenu->addMenu(QStringLiteral("Cluster"));
    auto *group = new QActionGroup(this);
    // The group is exclusive by default, so checking one of these actions unchecks the other two.
    auto radio = [&](const QString &Caption, const char *Name) {
        QAction *action = cluster->addAction(Caption);
        action->setObjectName(QLatin1String(Name));
        action->setCheckable(true);
        group->addAction(action);
        return action;
    };
    Telnet1 = radio(QStringLiteral("Telnet..."), "Telnet1");
    LAN1 = radio(QStringLiteral("LAN-UDP broadcast"), "LAN1");
    COMport1 = radio(QStringLiteral("COM port"), "COMport1");
    Telnet1->setChecked(true);
    connect(Telnet1, &QAction::triggered, this, [this] { Guarded([this] { Telnet1Click(); }); });
    connect(LAN1, &QAction::triggered, this, [this] { Guarded([this] { LAN1Click(); }); });

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Choose DX Cluster:"), this));
    ClusterHostName = new QComboBox(this);
    ClusterHostName->setObjectName(QStringLiteral("ClusterHostName"));
    ClusterHostName->setEditable(true);
    top->addWidget(ClusterHostName, 1);
    BtnConnect = new QPushButton(QStringLiteral("Connect"), this);
    BtnConnect->setObjectName(QStringLiteral("BtnConnect"));
    BtnDisconnect = new QPushButton(QStringLiteral("Disconnect"), this);
    BtnDisconnect->setObjectName(QStringLiteral("BtnDisconnect"));
    top->addWidget(BtnConnect);
    top->addWidget(BtnDisconnect);
    layout->addLayout(top);
    connect(BtnConnect, &QPushButton::clicked, this, [this] { Guarded([this] { BtnConnectClick(); }); });
    connect(BtnDisconnect, &QPushButton::clicked, this, [this] { Guarded([this] { BtnDisconnectClick(); }); });

    Terminal = new TVestaTerminal(this);
    Terminal->setObjectName(QStringLiteral("Terminal"));
    Terminal->MaxLines = 100;
    Terminal->LocalEcho = false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New is tried first; the system fixed font's own family is the fallback.
    font.setFamilies({QStringLiteral("Courier New"), font.family()});
    Terminal->setFont(font);
    // Each line typed into the terminal goes to TerminalNewLine, which sends it to the node.
    Terminal->OnNewLine = [this](QObject *, const QString &Line) { Unasked([&] { TerminalNewLine(Line); }); };
    layout->addWidget(Terminal, 1);

    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 10; ++i) {
        Buttons[size_t(i)] = new QPushButton(this);
        Buttons[size_t(i)]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        buttons->addWidget(Buttons[size_t(i)]);
        // i is captured by value, so button index 0 sends command number 1.
        connect(Buttons[size_t(i)], &QPushButton::clicked, this, [this, i] { Guarded([&] { ButtonsClick(i + 1); }); });
    }
    layout->addLayout(buttons);

    TelnetClient = new QTcpSocket(this);
    Session = new TClusterSession(TelnetClient, this);
    Session->WriteTerminal = [this](const QString &Text) { Terminal->Write(Text); };
    Session->WriteTerminalPending = [this](const QString &Text) { Terminal->WritePending(Text); };
    Session->WriteTerminalLine = [this](const QString &Line) { Terminal->WriteLn(Line); };
    Session->SendNetwork = [this](int Kind, const QString &Text) {
        if (SendNetwork)
            SendNetwork(Kind, Text);
    };
    // LineBuffer is a member, so the parser's buffer carries over between calls.
    Session->ParseSpots = [this](const QString &Text) {
        if (Store)
            ParseSpotLines(LineBuffer, *Store, Text);
    };
    Session->OnSessionChange = [this](bool Open) { SessionChange(Open); };

    TimerReconnect = new QTimer(this);
    TimerReconnect->setObjectName(QStringLiteral("TimerReconnect"));
    ConnectWait = new QTimer(this);
    ConnectWait->setSingleShot(true);
    ConnectWait->setInterval(30000);
    connect(ConnectWait, &QTimer::timeout, this, [this] { Unasked([this] { ConnectWaitTimeout(); }); });
    // OwnCall is still empty here, so every "$M" becomes empty text; the captions must be updated
    // again once OwnCall and ButtonCaptions are set.
    UpdateButtonCaptions();
}

T_DXCluster::~T_DXCluster()
{
    // The socket closes with the window: no session events into half-destroyed controls.
    QObject::disconnect(TelnetClient, nullptr, Session, nullptr);
    // abort() closes at once and drops unsent data, and the disconnect above keeps its events from
    // reaching the session.
    TelnetClient->abort();
}

void T_DXCluster::UpdateButtonCaptions()
{
    const QString call = OwnCall ? OwnCall() : QString();
    for (size_t i = 0; i < Buttons.size(); ++i)
        Buttons[i]->setText(ReplaceOwnCallMarker(ButtonCaptions[i], call));
}

void T_DXCluster::LoadClusterList()
{
    ClusterHostName->clear();
    ClusterHostName->addItems(ClusterList);
    // An index out of range, including -1, leaves the edit text empty instead of failing.
    ClusterHostName->setCurrentText(DefaultCluster >= 0 && DefaultCluster < ClusterList.size()
                                        ? ClusterList[DefaultCluster]
                                        : QString());
}

void T_DXCluster::SpotQSO(const QString &Call, const QString &Remarks, qint64 Hz)
{
    // For example, 144300000 Hz becomes "DX 144300 <call> <remarks>".
    SendSpot(SpotKHzText(Hz), Call, Remarks);
}

void T_DXCluster::SendSpot(const QString &KHz, const QString &Call, const QString &Remarks)
{
    SendLine(QStringLiteral("DX ") + KHz + QLatin1Char(' ') + Call + QLatin1Char(' ') + Remarks);
}

void T_DXCluster::BtnConnectClick()
{
    // Connect always uses telnet: the action is checked and LinkMode is set directly, without
    // SetTelnetMode.
    Telnet1->setChecked(true);
    Session->LinkMode = 0;
    ConnectToCluster(ClusterHostName->currentText());
}

void T_DXCluster::BtnDisconnectClick()
{
    // SessionChange reads LoginSent to decide whether the own call still has to go as the login.
    Session->LoginSent = false;
    TimerReconnect->stop();
    Session->DisconnectCluster();
}

void T_DXCluster::ButtonsClick(int Number)
{
    // Numbers outside 1 to 10 are ignored; Number maps to index Number - 1.
    if (Number < 1 || Number > 10)
        return;
    // The own call is filled in at click time, so a call changed after the buttons were loaded is
    // still used.
    SendLine(ReplaceOwnCallMarker(ButtonCommands[size_t(Number - 1)], OwnCall ? OwnCall() : QString()));
}

void T_DXCluster::TerminalNewLine(const QString &Line)
{
    SendLine(Line);
}

void T_DXCluster::LAN1Click()
{
    LAN1->setChecked(true);
    Session->SetLANMode();
}

void T_DXCluster::Telnet1Click()
{
    Telnet1->setChecked(true);
    Session->SetTelnetMode();
}

void T_DXCluster::DXCButtonClick()
{
    if (DefaultCluster < 0 || DefaultCluster >= ClusterList.size()) {
        ShowMessage(QStringLiteral("Please set default DX cluster in options dialog."));
        return;
    }
    // In LAN mode the link belongs to the station that holds it for everyone: nothing to toggle
    // here, and a "BYE" would log out all of them.
    if (Session->LinkMode == 1)
        return;
    // When connected, the node is asked to log out; nothing here waits for the link to close.
    if (Connected()) {
        SendLine(QStringLiteral("BYE"));
        return;
    }
    // Blue means the connect is waiting. FWaiting is set before connecting so that SessionChange
    // can match the open to this click.
    if (SetDXCButtonColor)
        SetDXCButtonColor(Qt::blue);
    FWaiting = true;
    ConnectWait->start();
    ConnectToCluster(ClusterList[DefaultCluster]);
}

void T_DXCluster::SHDXButtonClick()
{
    if (Connected())
        SendLine(QStringLiteral("SH/DX"));
}

void T_DXCluster::SessionChange(bool Open)
{
    if (SetDXCButtonColor)
        SetDXCButtonColor(Open ? Qt::blue : Qt::red);
    // Only a DXC-started connect sends the own call and turns the button green. A plain open
    // leaves it blue, and a close turns it red.
    if (Open && FWaiting) {
        FWaiting = false;
        ConnectWait->stop();
        // The own call is the login only when the session did not send a remembered line.
        if (!Session->LoginSent)
            SendLine(OwnCall ? OwnCall() : QString());
        if (SetDXCButtonColor)
            SetDXCButtonColor(Qt::darkGreen);
    }
}

void T_DXCluster::ConnectWaitTimeout()
{
    // SessionChange may already have ended the wait, and a timeout signal may still arrive after
    // that.
    if (!FWaiting)
        return;
    FWaiting = false;
    // A link that is up without a session change that cleared the wait gets no failure notice.
    if (Connected())
        return;
    ShowNotice(QStringLiteral("Can not connect to dx cluster"));
    if (SetDXCButtonColor)
        SetDXCButtonColor(Qt::red);
}

void T_DXCluster::closeEvent(QCloseEvent *Event)
{
    // The window lives for the whole run: closing hides it.
    Event->accept();
    if (OnHidden)
        OnHidden();
}
