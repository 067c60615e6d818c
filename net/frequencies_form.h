// "Frequencies over network": the rig frequency of every station that sends one, a label per
// sender id with its latest band and kHz. A label not refreshed for the set number of minutes
// is dropped, and at most MaxSenders labels are kept (the one not refreshed longest goes first).
// A dock group window that lives for the whole run.
#pragma once
#include "frame/dock_group.h"
#include <QDateTime>
#include <QList>
#include <functional>

class QLabel;
class QVBoxLayout;

// One sender's latest frequency message.
struct TNetworkFrequency {
    QString Id;
    int Band = 0;
    qint64 Hz = 0;
    QDateTime Received;  // UTC
};

// The longest sender id taken (user, computer and address run to about 110 characters).
constexpr int MaxFrequencyIdLength = 256;

// The values of a frequency message ("<band>..</band><id>..</id><frequency>..</frequency>");
// false when the id is empty or longer than MaxFrequencyIdLength, or band or frequency is not a
// number.
bool ParseFrequencyMessage(const QString &Payload, TNetworkFrequency &Frequency);

class T_Frequencies : public TVestaGroupForm {
    Q_OBJECT
public:
    explicit T_Frequencies(QWidget *Parent = nullptr);
    ~T_Frequencies() override;

    QWidget *Panel = nullptr;
    QList<QLabel *> Labels;
    // Minutes a label stays without a new message ([Network] FrequencyOverNetworkMaxRefreshTime).
    int MaxRefreshMinutes = 60;
    // Senders shown at most: a station has a handful of computers.
    static constexpr int MaxSenders = 32;
    // The clock; UTCNow() when empty.
    std::function<QDateTime()> Now;

    void SetFontColor(const QColor &Color);
    void SetFontSize(int Size);
    void SetBackgroundColor(const QColor &Color);
    // A frequency message sent or received: the sender's label shows it. Bad payloads change
    // nothing.
    void ShowFrequency(const QString &Payload);
    // Drops the labels not refreshed in time.
    void DropStale();
    // The held frequencies, one per sender, in the order they first came.
    QList<TNetworkFrequency> Frequencies() const { return FEntries; }

private:
    void UpdateLabels();
    void StyleLabel(QLabel *Label) const;
    QVBoxLayout *FLayout = nullptr;
    QList<TNetworkFrequency> FEntries;
    QColor FFontColor = Qt::black;
    int FFontSize = 14;
};
