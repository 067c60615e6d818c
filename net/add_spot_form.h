// "Add spot": announces a spot to the DX cluster or a sked to the other stations of the LAN.
#pragma once
#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QLineEdit;

class T_AddSpot : public QDialog {
    Q_OBJECT
public:
    explicit T_AddSpot(QWidget *Parent = nullptr);
    ~T_AddSpot() override;

    QLineEdit *Frequency = nullptr;
    QLineEdit *Callsign = nullptr;   // upper case, at most 14 characters
    QLineEdit *Remarks = nullptr;    // at most 30 characters
    QComboBox *ComboBoxFrequency = nullptr;
    QString LastSkedFrequency;

    // A line to the DX cluster, and a message to the station network.
    std::function<void(const QString &Line)> SendClusterLine;
    std::function<void(int Kind, const QString &Text)> SendNetwork;
    // The frequencies the other stations sent (Hz), for the sked's list.
    std::function<QList<qint64>()> SkedFrequencies;
    // Shows the dialog modally; tests replace it.
    std::function<int()> Execute;

    // The spot of a contact: frequency (kHz text), call and remarks; on OK
    // "DX <kHz> <call> <remarks>" goes to the cluster.
    void AnnouncePacketSpot(const QString &KHz, const QString &Call, const QString &RemarksText);
    // A sked: on OK "<kHz> <call> <remarks>" goes to the stations as a sked message.
    void AnnounceSked(const QString &Call, const QString &RemarksText);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int Run();
};
