// "Packet window - DXCluster": the terminal of the DX cluster session, its host list and
// command buttons, and the DXC and SH/DX speed-button commands of the main window. A window of
// its own (own taskbar button) that lives for the whole run.
#pragma once
#include "net/cluster_session.h"
#include "net/spot_parser.h"
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QTcpSocket;
class QTimer;
class TSpotStore;
class TVestaTerminal;

// Text with every "$M", in any letter case, replaced by the own call.
QString ReplaceOwnCallMarker(const QString &Text, const QString &OwnCall);

class T_DXCluster : public QWidget {
    Q_OBJECT
public:
    explicit T_DXCluster(QWidget *Parent = nullptr);
    ~T_DXCluster() override;

    QComboBox *ClusterHostName = nullptr;
    QPushButton *BtnConnect = nullptr;
    QPushButton *BtnDisconnect = nullptr;
    std::array<QPushButton *, 10> Buttons{};
    TVestaTerminal *Terminal = nullptr;
    QMenuBar *MainMenu = nullptr;
    QAction *Telnet1 = nullptr;
    QAction *LAN1 = nullptr;
    QAction *COMport1 = nullptr;
    QTcpSocket *TelnetClient = nullptr;
    TClusterSession *Session = nullptr;
    // Never started: no keep-alive and no automatic reconnect.
    QTimer *TimerReconnect = nullptr;
    // The DXC button's wait for the session (30 s).
    QTimer *ConnectWait = nullptr;
    TSpotLineBuffer LineBuffer;

    // Set by the main window: the spot store, the network, the own call, the DXC button colour.
    TSpotStore *Store = nullptr;
    std::function<void(int Kind, const QString &Text)> SendNetwork;
    std::function<QString()> OwnCall;
    std::function<void(const QColor &Color)> SetDXCButtonColor;
    // The window was hidden by its close button (the View item unchecks).
    std::function<void()> OnHidden;

    // From the options: the cluster entries, the default's index (-1 none) and the buttons.
    QStringList ClusterList;
    int DefaultCluster = -1;
    std::array<QString, 10> ButtonCaptions;
    std::array<QString, 10> ButtonCommands;

    bool Connected() const { return Session->Connected; }
    void UpdateButtonCaptions();
    void LoadClusterList();

    void ConnectToCluster(const QString &Entry) { Session->ConnectToCluster(Entry); }
    void SendLine(const QString &Text) { Session->SendLine(Text); }
    void ReceiveClusterData(int Source, const QString &Text) { Session->ReceiveClusterData(Source, Text); }
    void ExecuteRemoteCommand(int Source, const QString &Text) { Session->ExecuteRemoteCommand(Source, Text); }
    // A logged contact spotted: "DX <kHz> <call> <remarks>".
    void SpotQSO(const QString &Call, const QString &Remarks, qint64 Hz);
    void SendSpot(const QString &KHz, const QString &Call, const QString &Remarks);

    void BtnConnectClick();
    void BtnDisconnectClick();
    void ButtonsClick(int Number);  // 1 to 10
    void TerminalNewLine(const QString &Line);
    void LAN1Click();
    void Telnet1Click();
    // The main window's speed buttons.
    void DXCButtonClick();
    void SHDXButtonClick();

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void SessionChange(bool Open);
    void ConnectWaitTimeout();
    bool FWaiting = false;
};
