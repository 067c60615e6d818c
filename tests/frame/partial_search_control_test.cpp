/*
 * Checks the partial-search control against a search engine built from the shared fixture's
 * contacts and library: Search fills the engine's result list, LayOut places the calls that fit in
 * columns, and DrawnCalls gives each one's rectangle and colour. Expected places are computed with
 * QFontMetrics of the control's own font, so they use the control's measurements. Mouse events go
 * straight to the control to test the hovered call and the CallClicked signal on release.
 */
#include "frame/partial_search_control.h"
#include "core/search_fixture.h"
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <algorithm>

namespace {

// Three contacts, one with a call long enough to be left out of a narrow window, and three library
// calls; all six share the prefix S53C.
class PartialSearchControl : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        AddContact(QStringLiteral("S53CA"), B144, 1, QStringLiteral("JN76TO"));
        AddContact(QStringLiteral("S53CB"), B432, 1, QStringLiteral("JN76TO"));
        AddContact(QStringLiteral("S53CWWWWWWWWWWWW"), B144, 2, QStringLiteral("JN76TO"));
        SetLibrary({{"S53CC", "JN76CC", 0, "", ""}, {"S53CD", "JN76CD", 0, "", ""}, {"S53CE", "JN76CE", 0, "", ""}});
        Engine = NewEngine();
        Control.SetEngine(Engine.get());
        // Made from the control's font, so a width measured here is the width the control lays
        // out.
        Metrics = std::make_unique<QFontMetrics>(Control.font());
        LineHeight = Metrics->height();
    }

    void Move(const QPoint &point)
    {
        QMouseEvent event(QEvent::MouseMove, point, Control.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Control, &event);
    }

    void Release(const QPoint &point, Qt::MouseButton button)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, point, Control.mapToGlobal(point), button, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&Control, &event);
    }

    // The centre of a drawn call; hover needs a point strictly inside its rectangle, not on its
    // edge.
    static QPoint Inside(const TCPartialSearch::TPartialCall &call)
    {
        return {(call.Left + call.Right) / 2, (call.Top + call.Bottom) / 2};
    }

    std::unique_ptr<TPartialSearchEngine> Engine;
    TCPartialSearch Control;
    std::unique_ptr<QFontMetrics> Metrics;
    int LineHeight = 0;
};

}

TEST_F(PartialSearchControl, ColumnsColoursAndCallsThatDoNotFit)
{
    int shortWidth = 0;
    for (const char *call : {"S53CA", "S53CB", "S53CC", "S53CD", "S53CE"})
        shortWidth = std::max(shortWidth, Metrics->horizontalAdvance(QLatin1String(call)));
    const int longWidth = Metrics->horizontalAdvance(QStringLiteral("S53CWWWWWWWWWWWW"));
    ASSERT_GT(longWidth, shortWidth);

    // Three lines to a column, room for two columns.
    Control.resize(longWidth + 3 + shortWidth + 1, 3 * LineHeight + 1);
    Control.Search(QStringLiteral("S53C"), B144, 0, QString());
    ASSERT_EQ(Engine->ResultLines(),
              QStringList({"S53CA=1", "S53CB=2", "S53CWWWWWWWWWWWW=1", "S53CC=3", "S53CD=3", "S53CE=3"}));
    Control.LayOut();
    const auto &drawn = Control.DrawnCalls();
    ASSERT_EQ(drawn.size(), 6);
    const int widthA = Metrics->horizontalAdvance(QStringLiteral("S53CA"));
    // The numbers after '=' in the result lines go with the colours checked here: S53CA=1 red,
    // S53CB=2 blue, S53CC=3 black.
    EXPECT_EQ(drawn[0], (TCPartialSearch::TPartialCall{0, 0, widthA, LineHeight, "S53CA", Qt::red}));
    EXPECT_EQ(drawn[1].Color, QColor(Qt::blue));
    EXPECT_EQ(drawn[1].Top, LineHeight);
    EXPECT_EQ(drawn[2].Top, 2 * LineHeight);
    // The next column starts 3 pixels right of the widest call of the first.
    EXPECT_EQ(drawn[3].Call, QStringLiteral("S53CC"));
    EXPECT_EQ(drawn[3].Left, longWidth + 3);
    EXPECT_EQ(drawn[3].Top, 0);
    EXPECT_EQ(drawn[3].Color, QColor(Qt::black));
    EXPECT_EQ(drawn[5].Top, 2 * LineHeight);

    // Narrow: the long call is left out and the shorter ones after it are drawn.
    Control.resize(shortWidth + 1, 10 * LineHeight);
    Control.LayOut();
    QStringList calls;
    for (const auto &call : Control.DrawnCalls())
        calls << call.Call;
    EXPECT_EQ(calls, QStringList({"S53CA", "S53CB", "S53CC", "S53CD", "S53CE"}));
}

// A short pattern lists thousands of calls of mixed lengths; whatever the window's size, the
// drawn calls are exactly those that fit by the measured width of every call, in their places.
TEST_F(PartialSearchControl, AmongThousandsTheCallsThatFitAreDrawn)
{
    std::vector<TLibraryRow> rows;
    const char *const tails[] = {"", "W", "WW", "I", "/P", "WWWWWWWW", "MM/QRP"};
    // Numbers 0 to 4499 with the seven tails in turn give calls of many lengths.
    for (int i = 0; i < 4500; ++i)
        rows.push_back({QStringLiteral("S5%1%2").arg(i).arg(QLatin1String(tails[i % 7])), QStringLiteral("JN76AA"), 0,
                        QString(), QString()});
    std::sort(rows.begin(), rows.end(), [](const TLibraryRow &a, const TLibraryRow &b) { return CompareCalls(a.Call, b.Call) < 0; });
    SetLibrary(rows);
    Engine = NewEngine();
    Control.SetEngine(Engine.get());
    Control.Search(QStringLiteral("S5"), B144, 0, QString());
    ASSERT_GT(Engine->Results().size(), 4500);

    struct TSize {
        int width, lines;
    };
    // A window that shows every call measures more than the control keeps at once: what it
    // keeps of earlier layouts must still be right.
    std::vector<TSize> sizes = {{600, 10}, {1, 5}, {60000, 400}};
    // Thirty-seven widths from 20 to 416 pixels, with 2 to 6 lines by width % 5.
    for (int width = 20; width < 420; width += 11)
        sizes.push_back({width, 2 + width % 5});
    sizes.push_back({60000, 400});
    sizes.push_back({300, 7});
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        Control.resize(size.width, size.lines * LineHeight + 2);
        Control.LayOut();
        // Every call measured, laid out by the same rules.
        QStringList expected;
        // The reference layout: once x reaches the width no column fits and the rest is dropped; a
        // call that would reach the right edge is skipped but later ones are tried; a column is as
        // wide as its widest call, and a new one starts 3 pixels on when the next line would pass
        // the bottom.
        int x = 0, y = 0, column = 0;
        for (const TPartialResult &result : Engine->Results()) {
            if (x >= size.width)
                break;
            const int textWidth = Metrics->horizontalAdvance(result.Call);
            if (textWidth + x >= size.width)
                continue;
            expected << QStringLiteral("%1 %2 %3").arg(result.Call).arg(x).arg(y);
            y += LineHeight;
            column = std::max(column, textWidth);
            if (y + LineHeight > Control.height()) {
                y = 0;
                x += column + 3;
                column = 0;
            }
        }
        QStringList drawn;
        for (const auto &call : Control.DrawnCalls())
            drawn << QStringLiteral("%1 %2 %3").arg(call.Call).arg(call.Left).arg(call.Top);
        EXPECT_EQ(drawn, expected);
    }
    // The whole list stays for its readers.
    EXPECT_GT(Engine->Results().size(), 3000);
}

TEST_F(PartialSearchControl, HoverUnderlinesAndClickReportsTheCall)
{
    Control.resize(300, 10 * LineHeight);
    Control.Search(QStringLiteral("S53C"), B144, 0, QString());
    Control.LayOut();
    ASSERT_GE(Control.DrawnCalls().size(), 2);
    const auto first = Control.DrawnCalls()[0];
    const auto second = Control.DrawnCalls()[1];

    Move(Inside(second));
    ASSERT_TRUE(Control.HoveredCall());
    EXPECT_EQ(Control.HoveredCall()->Call, QStringLiteral("S53CB"));
    // The rectangle counts strictly inside: its edge is not on the call.
    Move(QPoint(first.Left, (first.Top + first.Bottom) / 2));
    EXPECT_FALSE(Control.HoveredCall());
    Move(Inside(first));
    EXPECT_EQ(Control.HoveredCall()->Call, QStringLiteral("S53CA"));
    Move(QPoint(290, 5));
    EXPECT_FALSE(Control.HoveredCall());
    // Painting keeps the underline; a new list drops it.
    Move(Inside(first));
    // grab paints the control offscreen; the hovered call survives a paint, but not a new search.
    Control.grab();
    EXPECT_TRUE(Control.HoveredCall());
    Control.Search(QStringLiteral("S53CB"), B144, 0, QString());
    Control.grab();
    EXPECT_FALSE(Control.HoveredCall());
    // The first list is searched and laid out again so the releases below hit the same rectangle
    // as second.
    Control.Search(QStringLiteral("S53C"), B144, 0, QString());
    Control.LayOut();

    QSignalSpy clicked(&Control, &TCPartialSearch::CallClicked);
    // Only a left-button release on a call reports it; a right release, or a left one at (290, 5),
    // reports nothing.
    Release(Inside(second), Qt::RightButton);
    Release(QPoint(290, 5), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    Release(Inside(second), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toString(), QStringLiteral("S53CB"));
}
