// The painted list of the partial-call search: the listed calls in columns, coloured by kind,
// the call under the mouse underlined, a click on a call reported. All searching is done by the
// engine (core/partial_search.h); this control only lays out and draws its results.
#pragma once
#include <QColor>
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

class TPartialSearchEngine;

class TCPartialSearch : public QWidget {
    Q_OBJECT
public:
    // A drawn call and its hit rectangle in pixels.
    struct TPartialCall {
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
        QString Call;
        QColor Color;

        bool operator==(const TPartialCall &) const = default;
    };

    explicit TCPartialSearch(QWidget *Parent = nullptr);

    // The engine whose results are shown (not owned; null shows nothing).
    void SetEngine(TPartialSearchEngine *Engine);
    TPartialSearchEngine *Engine() const { return FEngine; }

    // Search through the engine and repaint.
    void Search(const QString &Call, const QString &Band, int SentQSONumber, const QString &Mode);
    void SearchByLocator(const QString &Locator, const QString &Band);

    QColor InLogColor = Qt::red;
    QColor InLog2BandColor = Qt::blue;
    QColor InLibColor = Qt::black;

    // Lays the engine's list out for the current size and font: top to bottom in columns 3
    // pixels apart; a call that does not fit in the remaining width is left out. Paint does
    // this too.
    void LayOut();
    const QList<TPartialCall> &DrawnCalls() const { return FDrawnCalls; }
    // The call drawn underlined, if any.
    const std::optional<TPartialCall> &HoveredCall() const { return FHoveredCall; }
    // The drawn call whose rectangle strictly contains the point.
    const TPartialCall *CallAt(const QPoint &Point) const;

signals:
    // A left click on a drawn call. A click beside the calls is left to the parent widget.
    void CallClicked(const QString &Call);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    TPartialSearchEngine *FEngine = nullptr;
    QList<TPartialCall> FDrawnCalls;
    std::optional<TPartialCall> FHoveredCall;
    quint64 FLaidOutVersion = 0;
    QSize FLaidOutSize;
    // A call's width in FWidthsFont and its laid-out text, kept for the paints that follow.
    struct TKeptText {
        int Width = -1;
        std::optional<QStaticText> Text;
    };
    // Two generations: the calls of recent paints (FKept), and the ones before (FOlderKept),
    // which move back to FKept when drawn again. When FKept is full the older ones are dropped,
    // a few thousand at a time, never the whole store at once.
    TKeptText &Kept(const QString &Call);
    QHash<QString, TKeptText> FKept;
    QHash<QString, TKeptText> FOlderKept;
    QFont FWidthsFont;
    // Per character below 128, a width that no text holding it is narrower by: the sum over a
    // call's characters bounds its width from below without measuring it.
    std::array<int, 128> FCharWidths{};
    bool FWidthsKnown = false;
};
