#include "frame/partial_search_control.h"
#include "core/partial_search.h"
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>

namespace {

// Widths and laid-out texts of this many calls are kept in each of two generations (a paint
// draws a few hundred).
constexpr qsizetype KeptPerGeneration = 4096;

}

TCPartialSearch::TCPartialSearch(QWidget *Parent) : QWidget(Parent)
{
    setMouseTracking(true);  // hover without a button held
    setAutoFillBackground(true);
}

void TCPartialSearch::SetEngine(TPartialSearchEngine *Engine)
{
    FEngine = Engine;
    FHoveredCall.reset();
    update();
}

void TCPartialSearch::Search(const QString &Call, const QString &Band, int SentQSONumber, const QString &Mode)
{
    if (!FEngine)
        return;
    FEngine->Search(Call, Band, SentQSONumber, Mode);
    update();
}

void TCPartialSearch::SearchByLocator(const QString &Locator, const QString &Band)
{
    if (!FEngine)
        return;
    FEngine->SearchByLocator(Locator, Band);
    update();
}

void TCPartialSearch::LayOut()
{
    FDrawnCalls.clear();
    const quint64 version = FEngine ? FEngine->ResultsVersion() : 0;
    if (version != FLaidOutVersion || size() != FLaidOutSize)
        FHoveredCall.reset();  // a new list or size: the underline waits for the mouse to move
    FLaidOutVersion = version;
    FLaidOutSize = size();
    if (!FEngine)
        return;

    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    if (!FWidthsKnown || !(FWidthsFont == font())) {
        FWidthsKnown = true;
        FKept.clear();
        FOlderKept.clear();
        FWidthsFont = font();
        // The narrowest advance of each character, less a pixel for kerning and rounding: a
        // text is at least as wide as the sum over its characters.
        FCharWidths.fill(0);
        for (int c = 32; c < int(FCharWidths.size()); ++c)
            FCharWidths[size_t(c)] = std::max(0, metrics.horizontalAdvance(QChar(c)) - 1);
    }
    auto atLeast = [this](const QString &text) {
        int sum = 0;
        for (QChar c : text)
            sum += c.unicode() < FCharWidths.size() ? FCharWidths[c.unicode()] : 0;
        return sum;
    };
    // Only the calls that fit are measured: a short pattern lists thousands, of which the window
    // shows a few hundred, and once the last column is reached most of the rest are too wide to
    // be measured at all.
    int x = 0;
    int y = 0;
    int columnWidth = 0;
    for (const TPartialResult &result : FEngine->Results()) {
        if (x >= width())
            break;
        if (atLeast(result.Call) + x >= width())
            continue;  // not drawn; the cursor stays
        TKeptText &kept = Kept(result.Call);
        if (kept.Width < 0)
            kept.Width = metrics.horizontalAdvance(result.Call);
        const int textWidth = kept.Width;
        if (textWidth + x >= width())
            continue;
        const QColor color = result.Kind == pkInLog            ? InLogColor
                             : result.Kind == pkInLogOtherBand ? InLog2BandColor
                                                               : InLibColor;
        FDrawnCalls.append({x, y, x + textWidth, y + lineHeight, result.Call, color});
        y += lineHeight;
        columnWidth = std::max(columnWidth, textWidth);
        if (y + lineHeight > height()) {
            y = 0;
            x += columnWidth + 3;
            columnWidth = 0;
        }
    }
}

TCPartialSearch::TKeptText &TCPartialSearch::Kept(const QString &Call)
{
    auto found = FKept.find(Call);
    if (found != FKept.end())
        return *found;
    if (FKept.size() >= KeptPerGeneration) {
        FOlderKept = std::move(FKept);
        FKept = QHash<QString, TKeptText>();
    }
    if (FKept.capacity() < KeptPerGeneration)
        FKept.reserve(KeptPerGeneration);  // grown once, not rehashed while it fills
    const auto older = FOlderKept.find(Call);
    if (older == FOlderKept.end())
        return *FKept.insert(Call, TKeptText());
    TKeptText &moved = *FKept.insert(Call, std::move(*older));
    FOlderKept.erase(older);
    return moved;
}

const TCPartialSearch::TPartialCall *TCPartialSearch::CallAt(const QPoint &Point) const
{
    for (const TPartialCall &call : FDrawnCalls)
        if (call.Left < Point.x() && Point.x() < call.Right && call.Top < Point.y() && Point.y() < call.Bottom)
            return &call;
    return nullptr;
}

void TCPartialSearch::paintEvent(QPaintEvent *)
{
    LayOut();
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    // Each call's text is laid out once and drawn from then on (a paint draws a few hundred).
    for (const TPartialCall &call : std::as_const(FDrawnCalls)) {
        painter.setPen(call.Color);
        if (FHoveredCall && *FHoveredCall == call) {
            painter.setFont(underlined);
            painter.drawText(QRect(call.Left, call.Top, call.Right - call.Left, call.Bottom - call.Top),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, call.Call);
            painter.setFont(font());
            continue;
        }
        TKeptText &kept = Kept(call.Call);
        if (!kept.Text) {
            kept.Text.emplace(call.Call);
            kept.Text->setTextFormat(Qt::PlainText);
            kept.Text->prepare(QTransform(), font());
        }
        painter.drawStaticText(call.Left, call.Top, *kept.Text);
    }
}

void TCPartialSearch::mouseMoveEvent(QMouseEvent *Event)
{
    const TPartialCall *call = CallAt(Event->position().toPoint());
    if (call) {
        if (!FHoveredCall || !(*FHoveredCall == *call)) {
            FHoveredCall = *call;
            update();
        }
        return;
    }
    if (FHoveredCall) {
        FHoveredCall.reset();
        update();
    }
    QWidget::mouseMoveEvent(Event);
}

void TCPartialSearch::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        if (const TPartialCall *call = CallAt(Event->position().toPoint())) {
            const QString text = call->Call;
            emit CallClicked(text);
            return;
        }
    }
    QWidget::mouseReleaseEvent(Event);
}
