// "Packet spots": the cluster spots of the packet spots table, filtered by band, coloured by
// duplicate and band, expiring every minute; a double click tunes the rig to a spot.
#pragma once
#include "frame/vesta_form.h"
#include <QAbstractTableModel>
#include <QColor>

class QCheckBox;
class QComboBox;
class QTableView;
class QTimer;
class IEntryLink;
class TSpotStore;
struct TPacketSpotRow;

// The font colour of a spot row: red for a duplicate, navy on the entry band, maroon on another
// band, gray without a band.
QColor PacketSpotColor(const TPacketSpotRow &Row, const QString &EntryBand);

class TPacketSpotsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TPacketSpotsModel(QObject *Parent = nullptr) : QAbstractTableModel(Parent) {}
    TSpotStore *Store = nullptr;
    QString BandFilter;
    std::function<QString()> EntryBand;
    QList<int> Rows;  // indexes into the packet spots table
    void Reload();
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    const TPacketSpotRow *RowAt(int Row) const;
};

class T_PacketSpots : public TVestaForm {
    Q_OBJECT
public:
    T_PacketSpots(QWidget *Owner, TVestaSettings *Settings, TSpotStore *Store, IEntryLink *Entry);
    ~T_PacketSpots() override;

    QComboBox *Band = nullptr;
    QCheckBox *Check_FollowMe = nullptr;
    QCheckBox *CheckMultsOnly = nullptr;  // not shown
    QTableView *RxDBGrid1 = nullptr;
    TPacketSpotsModel *Model = nullptr;
    QTimer *SpotsCheck = nullptr;
    std::function<void()> OnClosed;

    // "All bands" and the contest's bands; the chosen band stays when it is still there.
    void FillBandList(const QStringList &Bands);
    void BandChange();
    void Check_FollowMeClick();
    // The entry window changed band: with "Follow me" the list follows.
    void EntryBandChanged(const QString &BandName);
    void SpotsCheckTimer();
    void RxDBGrid1DblClick(int Row);
    // The table changed.
    void Refresh();

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    TSpotStore *FStore;
    IEntryLink *FEntry;
};
