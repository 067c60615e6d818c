// The main window's side of the station network, the DX cluster, the spot store and the band
// map: their View items and speed buttons, the network object's life, the options they take,
// and the operations the entry window calls.
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "frame/placement.h"
#include "frame/vesta_color.h"
#include "frame/vesta_settings.h"
#include "net/add_spot_form.h"
#include "net/band_map_form.h"
#include "net/chat_form.h"
#include "net/dx_cluster_form.h"
#include "net/frequencies_form.h"
#include "net/network_communication.h"
#include "net/packet_spots_form.h"
#include "net/spot_store.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "shell/main_window.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The key under each window's section in Settings: written when the windows close, read when they
// reopen.
const QString VisibleKey = QStringLiteral("Visible");

// Option controls by their names: the options dialog holds them; while it lacks one, the
// designed value stands.
QWidget *OptionControl(const char *Name)
{
    // Finds a descendant of the options dialog by object name. With no dialog, or no such child,
    // it gives null.
    return Options ? Options->findChild<QWidget *>(QLatin1String(Name)) : nullptr;
}

// A line edit gives its text, and a spin box gives its shown text, prefix and suffix included. Any
// other control, or none, gives Default.
QString OptionText(const char *Name, const QString &Default = QString())
{
    QWidget *control = OptionControl(Name);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->text();
    return Default;
}

// A spin box gives its value. A line edit is trimmed and parsed, so " 30 " gives 30 and "abc"
// gives Default.
int OptionInt(const char *Name, int Default)
{
    QWidget *control = OptionControl(Name);
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        return ok ? value : Default;
    }
    return Default;
}

// Only a check box is read; a missing control or any other kind gives Default.
bool OptionBool(const char *Name, bool Default)
{
    if (auto *box = qobject_cast<QCheckBox *>(OptionControl(Name)))
        return box->isChecked();
    return Default;
}

// The cluster list, its default entry and the ten buttons, as the options hold them.
void ReadClusterOptions(T_DXCluster &Cluster)
{
    // The list and default are cleared first, so entries from an earlier read never stay on.
    Cluster.ClusterList.clear();
    Cluster.DefaultCluster = -1;
    if (auto *list = qobject_cast<QListWidget *>(OptionControl("ListDXClusters"))) {
        for (int i = 0; i < list->count(); ++i)
            Cluster.ClusterList << list->item(i)->text();
        if (QWidget *label = OptionControl("LabelDXCDefaultDXCluster")) {
            // Both spellings of the tag property are tried, and the later one that parses wins.
            for (const char *property : {"Tag", "tag"}) {
                bool ok = false;
                const int tag = label->property(property).toInt(&ok);
                if (ok)
                    Cluster.DefaultCluster = tag;
            }
        }
    } else if (MainWindow && MainWindow->MainIni) {
        // While the options dialog holds no cluster list, the main INI file's stands.
        TIniFile &ini = *MainWindow->MainIni;
        // The keys run Cluster1 to ClusterN, and the count is capped at 1000 entries.
        const int count = ini.ReadInteger(QStringLiteral("DXClusterList"), QStringLiteral("ClusterCount"), 0);
        for (int i = 1; i <= count && i <= 1000; ++i)
            Cluster.ClusterList << ini.ReadString(QStringLiteral("DXClusterList"), QStringLiteral("Cluster%1").arg(i), QString());
        Cluster.DefaultCluster = ini.ReadInteger(QStringLiteral("DXCluster"), QStringLiteral("DefaultDXCluster"), -1);
    }
    // A default index that is not in the list is dropped. For example, index 3 with three entries
    // (0 to 2) becomes -1.
    if (Cluster.DefaultCluster >= Cluster.ClusterList.size())
        Cluster.DefaultCluster = -1;
    // These are the designed captions and commands for buttons 1 to 10. Buttons 5 to 9 are empty.
    static const char *const captions[] = {"&BYE", "SH/DX", "SH/U", "SH/WWV", "", "", "", "", "", "$M"};
    static const char *const commands[] = {"BYE", "SH/DX", "SH/U", "SH/WWV", "", "", "", "", "", "$M"};
    for (int i = 0; i < 10; ++i) {
        // Option names count from 1, so i = 0 reads "Button1Caption" and "Button1Command".
        const QByteArray caption = QStringLiteral("Button%1Caption").arg(i + 1).toLatin1();
        const QByteArray command = QStringLiteral("Button%1Command").arg(i + 1).toLatin1();
        Cluster.ButtonCaptions[size_t(i)] = OptionText(caption.constData(), QString::fromLatin1(captions[i]));
        Cluster.ButtonCommands[size_t(i)] = OptionText(command.constData(), QString::fromLatin1(commands[i]));
    }
}

QString OwnCall()
{
    // Gives an empty call while there is no log form or no log.
    return LogForm && LogForm->Log ? LogForm->Log->OwnCall : QString();
}

}


// ---------------------------------------------------------------- the spot store

void T_Tropolog::CreateSpotStore()
{
    // The store works on the band map and packet spot tables of the database form, so that form
    // must exist first.
    SpotStore = std::make_unique<TSpotStore>(DBF->BandMapTable, DBF->PacketSpotsTable);
    // The store keeps a pointer to the flag, so a later change to it is seen without copying it
    // again.
    SpotStore->PacketSpotsMultsOnly = &DBF->PacketSpotsMultsOnly;
    // The store sees the log only while a contest is open; otherwise it gets null.
    SpotStore->Log = [this]() -> TCustomLog * { return ContestOpen && LogForm ? LogForm->Log.get() : nullptr; };
    SpotStore->Library = []() -> const TCallLibrary * {
        // The call library is offered only while its table is open.
        return PartialCallSearch && PartialCallSearch->LibTable.IsOpen() ? &PartialCallSearch->LibTable : nullptr;
    };
    SpotStore->EntryBand = [] { return LogForm ? LogForm->EntryBand() : QString(); };
    SpotStore->OnChange = [this] { RefreshSpotWindows(); };
    SpotExpiryTimer = new QTimer(this);
    SpotExpiryTimer->setObjectName(QStringLiteral("SpotExpiryTimer"));
    // 60000 ms is one minute between expiry passes. The timer is only built here; OpenSpotTables
    // starts it.
    SpotExpiryTimer->setInterval(60000);
    connect(SpotExpiryTimer, &QTimer::timeout, this, [this] { Unasked([this] { SpotExpiryTimerTimer(); }); });
}

void T_Tropolog::SpotExpiryTimerTimer()
{
    if (SpotStore)
        SpotStore->ExpireSpots();
}

void T_Tropolog::OpenSpotTables()
{
    // This needs CreateSpotStore to have run, since the store and the timer are used without
    // checks. It clears the old spots, loads the beacons and then starts expiry.
    SpotStore->Clear();
    SpotStore->LoadBeacons(ProgramFile(QStringLiteral("BeaconList.csv")));
    SpotExpiryTimer->start();
}

void T_Tropolog::FillPacketSpotsBands()
{
    if (!PacketSpots || !LogForm)
        return;
    QStringList bands;
    // The packet spot window gets the entry window's bands in the same order as its band box.
    for (int i = 0; i < LogForm->Band->count(); ++i)
        bands << LogForm->Band->itemText(i);
    PacketSpots->FillBandList(bands);
}

void T_Tropolog::RefreshSpotWindows()
{
    if (BandMap)
        BandMap->RefreshBandMap();
    if (PacketSpots)
        PacketSpots->Refresh();
}

// ---------------------------------------------------------------- the network

void T_Tropolog::CreateNetwork()
{
    Network = std::make_unique<TNetworkCommunication>();
    // Incoming frames go to the log form while one exists, and are dropped otherwise.
    Network->OnMessage = [](QObject *Sender, const QString &Frame) {
        if (LogForm)
            LogForm->OnNetworkMessage(Sender, Frame);
    };
    Network->OnChat = [this](QObject *Sender, const QString &Text) { OnNetworkChat(Sender, Text); };
}

void T_Tropolog::ApplyNetworkOptions()
{
    if (Frequencies) {
        // The refresh time is at least 1 minute, so a 0 in the options becomes 1. It defaults to
        // 60.
        Frequencies->MaxRefreshMinutes = qMax(1, OptionInt("EditFrequencyOverNetworkMaxRefreshTime", 60));
        // The font size is kept between 8 and 40, so 60 becomes 40. It defaults to 14.
        Frequencies->SetFontSize(qBound(8, OptionInt("EditFrequencyOverNetworkFontSize", 14), 40));
        if (auto *font = qobject_cast<TVestaColor *>(OptionControl("ColorFrequencyOverNetworkFont")))
            Frequencies->SetFontColor(font->Color());
        // Without the background colour control, the background goes back to the designed green.
        // Without the font colour control, the font colour stays as it is.
        if (auto *background = qobject_cast<TVestaColor *>(OptionControl("ColorFrequencyOverNetworkBackground")))
            Frequencies->SetBackgroundColor(background->Color());
        else
            Frequencies->SetBackgroundColor(QColor(0, 128, 0));  // designed: green
    }
    if (SpotStore) {
        // Each expiry falls back to 600 when its control is missing or does not parse.
        SpotStore->Expiry.PacketSpots = OptionInt("EditDeletePacketSpotsInterval", 600);
        SpotStore->Expiry.ClusterSpots = OptionInt("EditDeletespotsFromBandmap", 600);
        SpotStore->Expiry.QSOSpots = OptionInt("EditDeleteQSOsFromBandMap", 600);
        SpotStore->Expiry.ManualSpots = OptionInt("EditDeleteManualSpotsFromBandMap", 600);
    }
    if (DXCluster) {
        ReadClusterOptions(*DXCluster);
        DXCluster->UpdateButtonCaptions();
        DXCluster->LoadClusterList();
        // The cluster buttons are allowed only when the default entry lies in the list.
        // UpdateCommandState then brings the items and buttons in line with that.
        const bool enabled = DXCluster->DefaultCluster >= 0 && DXCluster->DefaultCluster < DXCluster->ClusterList.size();
        ClusterButtonsAllowed = enabled;
        UpdateCommandState();
    }
    if (BandMap)
        BandMap->RefreshBandMap();
    if (!Network)
        return;
    // An unusable address leaves the network off; the entry window's status line says why.
    if (!Network->SetBroadcastAddress(OptionText("EditBroadcast")) && LogForm)
        LogForm->PanelStatus->setText(Network->StatusText());
}

void T_Tropolog::OnNetworkChat(QObject *, const QString &Text)
{
    // The sender is not used; only the text reaches the chat window.
    if (ChatForm)
        ChatForm->ShowIncomingMessage(Text);
}

// ---------------------------------------------------------------- tool windows

void T_Tropolog::ToggleChatForm()
{
    // A second toggle closes the open window. The OnClosed callback set below then clears the
    // pointer and unticks the menu item.
    if (ChatForm) {
        ChatForm->close();
        return;
    }
    ChatForm = TVestaForm::Create<T_ChatForm>(this, Settings.get());
    ChatForm->Send = [this](int Kind, const QString &Text) {
        if (Network)
            Network->SendMessage(Kind, Text);
    };
    // The nickname and the sound choice are read from the options each time, so later option
    // changes take effect at once.
    ChatForm->Nickname = [] { return OptionText("EditNickname"); };
    ChatForm->SoundOnNewMessage = [] { return OptionBool("CheckMessageSound", true); };
    ChatForm->OnClosed = [this] {
        ChatForm = nullptr;
        MenuItemViewChat->setChecked(false);
    };
    ChatForm->show();
    MenuItemViewChat->setChecked(true);
}

void T_Tropolog::TogglePacketSpots()
{
    if (PacketSpots) {
        PacketSpots->close();
        return;
    }
    PacketSpots = TVestaForm::Create<T_PacketSpots>(this, Settings.get(), SpotStore.get(), LogForm);
    PacketSpots->OnClosed = [this] {
        PacketSpots = nullptr;
        MenuItemViewPacketSpots->setChecked(false);
    };
    // The band list is filled before the window is shown, so it opens with the entry bands.
    FillPacketSpotsBands();
    PacketSpots->show();
    MenuItemViewPacketSpots->setChecked(true);
}

void T_Tropolog::ToggleBandMap()
{
    if (BandMap) {
        BandMap->close();
        return;
    }
    BandMap = TVestaForm::Create<T_BandMap>(this, Settings.get(), &DBF->BandMapTable, LogForm, MainIni.get());
    BandMap->OnClosed = [this] {
        BandMap = nullptr;
        MenuItemViewBandMap->setChecked(false);
    };
    BandMap->show();
    // After it opens, the band map is moved to the entry window's current frequency.
    if (LogForm)
        BandMap->SetFrequency(LogForm->CurrentFrequency());
    MenuItemViewBandMap->setChecked(true);
}

void T_Tropolog::ToggleDXCluster()
{
    // The cluster window is made once, at form creation. This only shows or hides it, and raises
    // it when shown.
    if (!DXCluster)
        return;
    const bool show = !DXCluster->isVisible();
    DXCluster->setVisible(show);
    if (show)
        DXCluster->raise();
    MenuItemViewDXCluster->setChecked(show);
}

void T_Tropolog::ReopenNetworkWindows()
{
    // Each window whose section holds Visible = true is opened through its toggle. A missing key
    // counts as false.
    const std::pair<const char *, void (T_Tropolog::*)()> windows[] = {
        {"_BandMap", &T_Tropolog::ToggleBandMap},
        {"_PacketSpots", &T_Tropolog::TogglePacketSpots},
        {"_ChatForm", &T_Tropolog::ToggleChatForm},
    };
    for (const auto &[section, toggle] : windows)
        if (Settings->ReadBool(QLatin1String(section), VisibleKey, false))
            (this->*toggle)();
}

void T_Tropolog::CloseNetworkWindows()
{
    // The network goes first, so nothing arrives for the windows while they close.
    Network.reset();
    const std::pair<const char *, QWidget *> windows[] = {
        {"_BandMap", BandMap.data()},
        {"_PacketSpots", PacketSpots.data()},
        {"_ChatForm", ChatForm.data()},
    };
    for (const auto &[section, window] : windows) {
        // Visible is written as true for each window open at this moment, so ReopenNetworkWindows
        // opens the same set next time.
        Settings->WriteBool(QLatin1String(section), VisibleKey, window != nullptr);
        if (window) {
            window->close();
            delete window;
        }
    }
}

// ---------------------------------------------------------------- the forms

void CreateNetworkForms(int Step)
{
    // Steps are called in order 0 to 3. Step 3 gives the cluster the spot store, so it must follow
    // step 1. Other step numbers do nothing.
    switch (Step) {
    case 0:  // after the main window
        Frequencies = new T_Frequencies;
        Frequencies->FloatGroup();
        LoadDockGroup(*MainWindow->MainIni, Frequencies->Group(), MainWindow->MenuItemViewFrequencies);
        break;
    case 1:  // after the database form
        MainWindow->CreateSpotStore();
        break;
    case 2:  // after the options
        AddSpot = new T_AddSpot(MainWindow);
        AddSpot->SendClusterLine = [](const QString &Line) {
            if (DXCluster)
                DXCluster->SendLine(Line);
        };
        AddSpot->SendNetwork = [](int Kind, const QString &Text) {
            if (MainWindow && MainWindow->Network)
                MainWindow->Network->SendMessage(Kind, Text);
        };
        AddSpot->SkedFrequencies = [] {
            QList<qint64> list;
            // The sked list holds the frequencies window's frequencies in Hz, and is empty while
            // that window does not exist.
            if (Frequencies)
                for (const TNetworkFrequency &frequency : Frequencies->Frequencies())
                    list << frequency.Hz;
            return list;
        };
        break;
    case 3: {  // before the partial call search
        DXCluster = new T_DXCluster;
        DXCluster->Store = MainWindow->SpotStore.get();
        DXCluster->OwnCall = [] { return OwnCall(); };
        DXCluster->SendNetwork = [](int Kind, const QString &Text) {
            if (MainWindow && MainWindow->Network)
                MainWindow->Network->SendMessage(Kind, Text);
        };
        DXCluster->SetDXCButtonColor = [](const QColor &Color) {
            if (!MainWindow || !MainWindow->SpeedBtn_DXCluster)
                return;
            // Only the button text colour is changed; the rest of the button's palette stays.
            QPalette palette = MainWindow->SpeedBtn_DXCluster->palette();
            palette.setColor(QPalette::ButtonText, Color);
            MainWindow->SpeedBtn_DXCluster->setPalette(palette);
        };
        DXCluster->OnHidden = [] {
            if (MainWindow)
                MainWindow->MenuItemViewDXCluster->setChecked(false);
        };
        // Loads the cluster window's placement and the tick of its View item from the main INI
        // file.
        LoadDXClusterPlacement(*MainWindow->MainIni, DXCluster, MainWindow->MenuItemViewDXCluster);
        break;
    }
    default:
        break;
    }
}

void WireNetworkPeers()
{
    // LogForm is dereferenced without a check, so the entry window must exist before the peers are
    // wired.
    TPeerOperations &peers = LogForm->Peers;
    peers.AddSpotToBandMap = [](const QString &Call, const QString &Time, const QString &SpotType,
                                const QString &Spotter, const QString &Remarks, qint64 Hz) {
        if (MainWindow && MainWindow->SpotStore)
            MainWindow->SpotStore->AddSpotToBandMap(Call, Time, SpotType, Spotter, Remarks, Hz);
    };
    peers.SpotQSO = [](const QString &Call, const QString &Remarks, qint64 Hz) {
        // A QSO is spotted only while the cluster is connected; otherwise the call is ignored.
        if (DXCluster && DXCluster->Connected())
            DXCluster->SpotQSO(Call, Remarks, Hz);
    };
    peers.BandMapSetFrequency = [](qint64 Hz) {
        if (MainWindow && MainWindow->BandMap)
            MainWindow->BandMap->SetFrequency(Hz);
    };
    peers.AnnounceDXSpot = [] { LogForm->AnnounceDXSpotClick(false); };
    peers.SendSkedInfo = [] { LogForm->SendSkedInfoClick(false); };
    peers.AddToBandMap = [](bool ClearLine) { LogForm->AddToBandMapClick(ClearLine); };
    peers.PacketSpotsFollowBand = [](const QString &Band) {
        if (MainWindow && MainWindow->PacketSpots)
            MainWindow->PacketSpots->EntryBandChanged(Band);
    };
    // Each note written in the grid marks that call on that band as a duplicate in the spot store.
    LogForm->Grid->OnNoteWritten = [](const QString &Call, const QString &Band) {
        if (MainWindow && MainWindow->SpotStore)
            MainWindow->SpotStore->MarkDuplicate(Call, Band);
    };
    peers.SendFrequency = [](const QString &Payload) {
        // The option defaults to false, so with no options dialog no frequency is sent or shown.
        if (!OptionBool("CheckFrequencyOverNetworkSendFrequency", false))
            return;
        if (MainWindow && MainWindow->Network)
            MainWindow->Network->SendMessage(nmFrequency, Payload);
        if (Frequencies)
            Frequencies->ShowFrequency(Payload);
    };
    // The chat window counts as open while ChatForm is non-null.
    LogForm->ScoreInfo.ChatWindowOpen = [] { return MainWindow && MainWindow->ChatForm; };
    LogForm->ScoreInfo.SendBandScore.Work = [](const QStringList &Arguments, std::function<void()> Done) {
        if (MainWindow && MainWindow->Network && !Arguments.isEmpty())
            MainWindow->Network->SendMessage(nmScore, Arguments.first());
        // Done is always called, even when nothing was sent, so the caller is never left waiting.
        Done();
    };
}

void DestroyNetworkForms()
{
    // The cluster window's placement is saved through Guarded before the window is deleted.
    if (DXCluster && MainWindow && MainWindow->MainIni)
        Guarded([] { SaveDXClusterPlacement(*MainWindow->MainIni, DXCluster, MainWindow->MenuItemViewDXCluster); });
    delete DXCluster;
    DXCluster = nullptr;
    delete AddSpot;
    AddSpot = nullptr;
}

void DestroyFrequencies()
{
    delete Frequencies;
    Frequencies = nullptr;
}
