/*
 * Shows the store's packet spots table in a three-column grid through a model that holds only row
 * indexes into that table, picked and ordered by the store for the chosen band. The band box, the
 * "Follow me" box and band changes in the entry window set that band and reload the model. A
 * one-minute timer expires old spots in the store and reloads again. A double click tunes the rig
 * and fills the entry call through the entry link. Stored indexes go stale when the store's table
 * changes, so rows are read through RowAt, which bounds-checks them.
 */
#include "net/packet_spots_form.h"
#include "core/frequency.h"
#include "frame/handler_guard.h"
#include "net/entry_link.h"
#include "net/spot_store.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

QColor PacketSpotColor(const TPacketSpotRow &Row, const QString &EntryBand)
{
    // The duplicate test comes first, so a worked station shows red whatever its band.
    if (Row.Duplicate_QSO)
        return Qt::red;
    if (Row.Band.isEmpty())
        return Qt::gray;
    // With no entry link EntryBand is empty, so every spot that has a band shows maroon.
    return Row.Band == EntryBand ? QColor(0, 0, 128) : QColor(128, 0, 0);
}

void TPacketSpotsModel::Reload()
{
    beginResetModel();
    // Without a store the grid is empty rather than reading through a null pointer.
    Rows = Store ? Store->VisiblePacketRows(BandFilter) : QList<int>();
    endResetModel();
}

int TPacketSpotsModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(Rows.size());
}

int TPacketSpotsModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : 3;
}

const TPacketSpotRow *TPacketSpotsModel::RowAt(int Row) const
{
    // The table can shrink between reloads (expiry or trimming), so an index kept in Rows may
    // point past its end; such a row reads as empty.
    if (!Store || Row < 0 || Row >= Rows.size() || Rows[Row] >= Store->PacketSpotsTable.size())
        return nullptr;
    return &Store->PacketSpotsTable[Rows[Row]];
}

QVariant TPacketSpotsModel::data(const QModelIndex &Index, int Role) const
{
    const TPacketSpotRow *row = RowAt(Index.row());
    if (!row)
        return {};
    if (Role == Qt::DisplayRole) {
        switch (Index.column()) {
        case 0:
            return row->Call;
        case 1:
            // Freq holds Hz and is shown with English digit grouping, so 144300000 shows as
            // "144,300,000" whatever the system locale.
            return QLocale(QLocale::English).toString(row->Freq);
        default:
            return row->DeCall;
        }
    }
    if (Role == Qt::ForegroundRole)
        return PacketSpotColor(*row, EntryBand ? EntryBand() : QString());
    return {};
}

QVariant TPacketSpotsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    static const char *names[] = {"Call", "Freq", "DeCall"};
    return Section >= 0 && Section < 3 ? QString::fromLatin1(names[Section]) : QString();
}

T_PacketSpots::T_PacketSpots(QWidget *Owner, TVestaSettings *Settings, TSpotStore *Store, IEntryLink *Entry)
    : TVestaForm(Owner, Settings), FStore(Store), FEntry(Entry)
{
    setObjectName(QStringLiteral("_PacketSpots"));
    setWindowTitle(QStringLiteral("Packet spots"));
    // The form is deleted once it closes; closeEvent runs OnClosed first so the owner can drop its
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(300, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bands:"), this));
    Band = new QComboBox(this);
    Band->setObjectName(QStringLiteral("Band"));
    top->addWidget(Band, 1);
    Check_FollowMe = new QCheckBox(QStringLiteral("Follow me"), this);
    Check_FollowMe->setObjectName(QStringLiteral("Check_FollowMe"));
    top->addWidget(Check_FollowMe);
    CheckMultsOnly = new QCheckBox(QStringLiteral("Mults only"), this);
    CheckMultsOnly->setObjectName(QStringLiteral("CheckMultsOnly"));
    // Hidden but still connected: its checked state is written to the store's mults-only flag on
    // every click of either box.
    CheckMultsOnly->hide();
    layout->addLayout(top);
    Model = new TPacketSpotsModel(this);
    Model->Store = Store;
    // FEntry may be null, and the colour function then gets an empty band.
    Model->EntryBand = [this] { return FEntry ? FEntry->EntryBand() : QString(); };
    RxDBGrid1 = new QTableView(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setModel(Model);
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->verticalHeader()->hide();
    layout->addWidget(RxDBGrid1, 1);

    connect(Band, &QComboBox::activated, this, [this] { Guarded([this] { BandChange(); }); });
    connect(Check_FollowMe, &QCheckBox::clicked, this, [this] { Guarded([this] { Check_FollowMeClick(); }); });
    connect(CheckMultsOnly, &QCheckBox::clicked, this, [this] { Guarded([this] { Check_FollowMeClick(); }); });
    connect(RxDBGrid1, &QTableView::doubleClicked, this,
            [this](const QModelIndex &Index) { Guarded([&] { RxDBGrid1DblClick(Index.row()); }); });
    SpotsCheck = new QTimer(this);
    SpotsCheck->setObjectName(QStringLiteral("SpotsCheck"));
    // 60000 ms: spots are expired and the grid reloaded once a minute.
    SpotsCheck->setInterval(60000);
    connect(SpotsCheck, &QTimer::timeout, this, [this] { Unasked([this] { SpotsCheckTimer(); }); });
    SpotsCheck->start();
    // Fills the box with "All bands" alone and runs BandChange, so the model has its first rows
    // before any band list arrives.
    FillBandList({});
}

T_PacketSpots::~T_PacketSpots() = default;

void T_PacketSpots::FillBandList(const QStringList &Bands)
{
    // The shown text is kept so a rebuilt list can reselect the same band; a band that is gone
    // falls back to "All bands".
    const QString shown = Band->currentText();
    Band->clear();
    Band->addItem(QStringLiteral("All bands"));
    Band->addItems(Bands);
    const int index = Band->findText(shown);
    Band->setCurrentIndex(index < 0 ? 0 : index);
    BandChange();
}

void T_PacketSpots::BandChange()
{
    // Index 0 ("All bands") or -1 (empty box) gives an empty filter, which the store reads as
    // every band.
    Model->BandFilter = Band->currentIndex() <= 0 ? QString() : Band->currentText();
    Model->Reload();
}

void T_PacketSpots::Check_FollowMeClick()
{
    if (Check_FollowMe->isChecked() && FEntry) {
        const int index = Band->findText(FEntry->EntryBand());
        Band->setCurrentIndex(index < 0 ? 0 : index);
    }
    if (FStore && FStore->PacketSpotsMultsOnly)
        *FStore->PacketSpotsMultsOnly = CheckMultsOnly->isChecked();
    BandChange();
}

void T_PacketSpots::EntryBandChanged(const QString &BandName)
{
    if (!Check_FollowMe->isChecked())
        return;
    const int index = Band->findText(BandName);
    // A band the box does not list selects "All bands" rather than leaving an old band chosen.
    Band->setCurrentIndex(index < 0 ? 0 : index);
    BandChange();
}

void T_PacketSpots::SpotsCheckTimer()
{
    if (FStore)
        FStore->ExpireSpots();
    Refresh();
}

void T_PacketSpots::RxDBGrid1DblClick(int Row)
{
    const TPacketSpotRow *row = Model->RowAt(Row);
    if (!row || !FEntry)
        return;
    // A copy, because RowAt points into the store's table and the entry calls below must not read
    // through that pointer if the table changes meanwhile.
    const TPacketSpotRow spot = *row;
    QString band, section;
    FrequencyToBandSection(spot.Freq, band, section);
    FEntry->TuneRig(spot.Freq);
    // An empty section leaves the rig's mode as it is.
    if (!section.isEmpty())
        FEntry->TuneRigMode(section);
    FEntry->SetEntryCall(spot.Call);
    FEntry->FocusEntryCall();
}

void T_PacketSpots::Refresh()
{
    // The selection is kept by row number, not by spot: after the reload that row may hold another
    // spot, and a row past the new end leaves nothing selected.
    const int current = RxDBGrid1->currentIndex().row();
    Model->Reload();
    if (current >= 0 && current < Model->rowCount())
        RxDBGrid1->selectRow(current);
}

void T_PacketSpots::closeEvent(QCloseEvent *Event)
{
    // Settings are saved before OnClosed and before the base class closes the form.
    Guarded([this] { SaveSettings(); });
    if (OnClosed)
        OnClosed();
    TVestaForm::closeEvent(Event);
}
