/*
 * Peer stations send frequency messages with band, id and frequency tags. These are parsed and
 * kept as one entry per id, with at most MaxSenders entries, and each is shown as a label on
 * Panel. On every message, entries older than MaxRefreshMinutes are dropped and the labels are
 * rebuilt to match. Now lets tests supply the clock, and UTCNow is used when it is empty. Font and
 * colour are applied to every label when they change and to each new label.
 */
#include "net/frequencies_form.h"
#include "core/bands.h"
#include "core/common.h"
#include "core/frequency.h"
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

bool ParseFrequencyMessage(const QString &Payload, TNetworkFrequency &Frequency)
{
    const int band = XMLTagIntValue(Payload, QStringLiteral("band"));
    const QString id = XMLTagValue(Payload, QStringLiteral("id"));
    bool ok = false;
    const double hz = XMLTagValue(Payload, QStringLiteral("frequency")).toDouble(&ok);
    // The message is rejected if the band is negative, the id is empty or longer than
    // MaxFrequencyIdLength, or the frequency is non-numeric, infinite, NaN, negative or above 1e12
    // Hz. On rejection, Frequency is left untouched.
    if (band < 0 || id.isEmpty() || id.size() > MaxFrequencyIdLength || !ok || !std::isfinite(hz) || hz < 0 ||
        hz > 1e12)
        return false;
    Frequency.Id = id;
    Frequency.Band = band;
    // The message may carry a fractional Hz value, and RoundHalfEven turns it into the stored
    // whole value.
    Frequency.Hz = RoundHalfEven(hz);
    return true;
}

T_Frequencies::T_Frequencies(QWidget *Parent) : TVestaGroupForm(Parent)
{
    setObjectName(QStringLiteral("Frequencies"));
    setWindowTitle(QStringLiteral("Frequencies over network"));
    Group()->IniSection = QStringLiteral("Frequencies");
    auto *layout = new QVBoxLayout(Group());
    layout->setContentsMargins(0, 0, 0, 0);
    Panel = new QWidget(Group());
    Panel->setObjectName(QStringLiteral("Panel1"));
    Panel->setAutoFillBackground(true);
    layout->addWidget(Panel);
    FLayout = new QVBoxLayout(Panel);
    // The stretch stays last, so the labels inserted before it keep to the top of the panel.
    FLayout->addStretch(1);
    resize(260, 120);
}

T_Frequencies::~T_Frequencies() = default;

void T_Frequencies::SetFontColor(const QColor &Color)
{
    FFontColor = Color;
    for (QLabel *label : Labels)
        StyleLabel(label);
}

void T_Frequencies::SetFontSize(int Size)
{
    FFontSize = Size;
    for (QLabel *label : Labels)
        StyleLabel(label);
}

void T_Frequencies::StyleLabel(QLabel *Label) const
{
    QFont font = Label->font();
    font.setPointSize(FFontSize);
    Label->setFont(font);
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, FFontColor);
    Label->setPalette(palette);
}

void T_Frequencies::SetBackgroundColor(const QColor &Color)
{
    QPalette palette = Panel->palette();
    palette.setColor(QPalette::Window, Color);
    Panel->setPalette(palette);
}

void T_Frequencies::ShowFrequency(const QString &Payload)
{
    TNetworkFrequency frequency;
    if (!ParseFrequencyMessage(Payload, frequency))
        return;
    frequency.Received = Now ? Now() : UTCNow();
    bool found = false;
    // There is no break, so every entry with this id is overwritten.
    for (TNetworkFrequency &entry : FEntries)
        if (entry.Id == frequency.Id) {
            entry = frequency;
            found = true;
        }
    if (!found) {
        // When the list is full, the entry received longest ago makes room for a new sender.
        if (FEntries.size() >= MaxSenders) {
            auto oldest = std::min_element(FEntries.begin(), FEntries.end(),
                                           [](const TNetworkFrequency &A, const TNetworkFrequency &B) {
                                               return A.Received < B.Received;
                                           });
            FEntries.erase(oldest);
        }
        FEntries << frequency;
    }
    // Stale entries are only removed when a message arrives.
    DropStale();
}

void T_Frequencies::DropStale()
{
    const QDateTime now = Now ? Now() : UTCNow();
    FEntries.removeIf([&](const TNetworkFrequency &Entry) {
        // qint64 keeps the minutes-to-seconds product from overflowing int. An entry exactly
        // MaxRefreshMinutes old is kept, and one a second older is dropped.
        return Entry.Received.secsTo(now) > qint64(MaxRefreshMinutes) * 60;
    });
    UpdateLabels();
}

void T_Frequencies::UpdateLabels()
{
    // Deleting a label also takes it out of FLayout.
    while (Labels.size() > FEntries.size())
        delete Labels.takeLast();
    while (Labels.size() < FEntries.size()) {
        auto *label = new QLabel(Panel);
        label->setTextFormat(Qt::PlainText);
        StyleLabel(label);
        // Inserting at index Labels.size() puts the new label after the others but before the
        // stretch.
        FLayout->insertWidget(Labels.size(), label);
        Labels << label;
    }
    // Font and colour are set when they change: setting them again on every message costs a
    // restyle of each label.
    for (int i = 0; i < FEntries.size(); ++i) {
        QLabel *label = Labels[i];
        const TNetworkFrequency &entry = FEntries[i];
        // The text is the band name, two spaces and the frequency in kHz.
        label->setText(BandName(TBandIndex(entry.Band)) + QStringLiteral("  ") + FrequencyToKHzText(entry.Hz));
        // A tooltip that looks like markup is shown as rich text: the peer's id is escaped.
        label->setToolTip(Qt::convertFromPlainText(entry.Id, Qt::WhiteSpaceNoWrap));
    }
}
