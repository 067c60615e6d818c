// The shared widgets: the terminal's line limits, caret and command line, the colour swatch's
// change event and dialog, the status panel, and the data grid's scroll event and layout.
#include "frame/vesta_color.h"
#include "frame/vesta_db_grid.h"
#include "frame/vesta_status_display.h"
#include "frame/vesta_terminal.h"
#include "platform/ini_file.h"
#include "test_support.h"
#include <QApplication>
#include <QColorDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Line i reads "line i". The first and last lines expected in a case therefore show which original
// lines survived trimming.
QStringList Numbered(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

}

// ---------------------------------------------------------------- terminal

TEST(VestaTerminalTest, StartsWithItsDesignedValues)
{
    TVestaTerminal terminal;
    EXPECT_EQ(terminal.MaxLines, 500);
    EXPECT_FALSE(terminal.LocalEcho);
    EXPECT_EQ(terminal.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(terminal.font().pointSize(), 10);
    EXPECT_EQ(terminal.LineCount(), 0);
}

// With MaxLines at 100, Write trims only once the output holds twice MaxLines. WriteLn trims to
// MaxLines before adding its line.
TEST(VestaTerminalTest, LineLimitsOfWriteAndWriteLn)
{
    struct TCase {
        const char *name;
        int lines;      // held before
        bool writeLn;   // WriteLn ("x") or Write ("x")
        int expected;   // lines after
        const char *first;
        const char *last;
    };
    const TCase cases[] = {
        {"Write below twice MaxLines appends to the last line", 199, false, 199, "line 0", "line 198x"},
        {"Write at twice MaxLines trims to MaxLines - 1 first", 200, false, 99, "line 101", "line 199x"},
        {"WriteLn keeps MaxLines and adds one", 150, true, 101, "line 50", "x"},
        {"WriteLn at MaxLines only adds", 100, true, 101, "line 0", "x"},
        {"WriteLn into an empty output makes one line", 0, true, 1, "x", "x"},
        {"Write into an empty output makes one line", 0, false, 1, "x", "x"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal for each case, so trimming in one case cannot carry into the next.
        TVestaTerminal terminal;
        terminal.MaxLines = 100;
        terminal.SetLines(Numbered(c.lines));
        ASSERT_EQ(terminal.LineCount(), c.lines);
        if (c.writeLn)
            terminal.WriteLn(QStringLiteral("x"));
        else
            terminal.Write(QStringLiteral("x"));
        const QStringList lines = terminal.Lines();
        EXPECT_EQ(lines.size(), c.expected);
        // Stops the case here, so first() and last() are never called on an empty list.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QString::fromLatin1(c.first));
        EXPECT_EQ(lines.last(), QString::fromLatin1(c.last));
    }
}

// WriteLn opens a new line and Write continues the last one. A CR LF inside the text ends a line
// even when the CR and LF come in different calls.
TEST(VestaTerminalTest, WriteContinuesTheLastLineAndBreaksOnItsOwnLineEnds)
{
    TVestaTerminal terminal;
    terminal.WriteLn(QStringLiteral("DX de S51A:"));
    terminal.Write(QStringLiteral(" 144300.0"));
    // Telnet text with CR LF, and a CR LF split between two chunks.
    terminal.Write(QStringLiteral(" OK1ABC\r\nDX de S52B:\r"));
    terminal.Write(QStringLiteral("\n432200.0"));
    // An empty Write leaves the lines unchanged.
    terminal.Write(QString());
    EXPECT_EQ(terminal.Lines(), (QStringList{QStringLiteral("DX de S51A: 144300.0 OK1ABC"),
                                             QStringLiteral("DX de S52B:"), QStringLiteral("432200.0")}));
}

// MaxLineLength caps each line, and text beyond the cap goes on in new lines. Worked with a cap of
// 10: 25 characters give 10, 10 and 5. A held "12345678" takes only "ab" of "abcd".
TEST(VestaTerminalTest, ALongLineGoesOnAsNewLines)
{
    struct TCase {
        const char *name;
        QString held;                // the output before
        QStringList writes;          // Write, or WriteLn for a text starting with "\n"
        QStringList expected;
    };
    const QString ten(10, QLatin1Char('a'));
    const TCase cases[] = {
        {"a line grows to the cap, then goes on", QString(), {QString(25, QLatin1Char('a'))},
         {ten, ten, QStringLiteral("aaaaa")}},
        {"text continuing a line counts what it holds", QStringLiteral("12345678"), {QStringLiteral("abcd")},
         {QStringLiteral("12345678ab"), QStringLiteral("cd")}},
        {"own line ends start counting again", QString(), {QStringLiteral("abc\r\n") + ten + QStringLiteral("b\nc")},
         {QStringLiteral("abc"), ten, QStringLiteral("b"), QStringLiteral("c")}},
        {"pieces make the same lines as one write", QString(),
         {QStringLiteral("aaaa"), QStringLiteral("aaaa"), QStringLiteral("aaaa"), QStringLiteral("aaaa")},
         {ten, QStringLiteral("aaaaaa")}},
        {"WriteLn breaks its line too", QStringLiteral("x"), {QStringLiteral("\n") + QString(12, QLatin1Char('a'))},
         {QStringLiteral("x"), ten, QStringLiteral("aa")}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TVestaTerminal terminal;
        terminal.MaxLineLength = 10;
        // Skipped when nothing is held, so those cases start with no lines at all rather than one
        // empty line.
        if (!c.held.isEmpty())
            terminal.SetLines({c.held});
        for (const QString &text : c.writes) {
            // A leading "\n" selects WriteLn of the rest. After "x", twelve a's start a new line
            // and split into 10 and 2.
            if (text.startsWith(QLatin1Char('\n')))
                terminal.WriteLn(text.mid(1));
            else
                terminal.Write(text);
        }
        EXPECT_EQ(terminal.Lines(), c.expected);
    }

    // 200 kB without a line break in pieces of 1,000 to 7,000 characters: lines of the cap, and
    // the output holds about twice MaxLines of them.
    TVestaTerminal terminal;
    terminal.MaxLines = 100;
    const QString text = QString(200 * 1024, QLatin1Char('x'));
    // Piece sizes run 1000, 2000, … 7000 and then wrap to 1000, because 7000 % 7000 + 1000 is
    // 1000. Line breaks therefore fall in the middle of pieces.
    for (qsizetype at = 0, size = 1000; at < text.size(); at += size, size = size % 7000 + 1000)
        terminal.Write(text.mid(at, size));
    // Nothing in this test sets MaxLineLength, so 2048 is the terminal's starting value.
    EXPECT_EQ(terminal.MaxLineLength, 2048);
    EXPECT_LE(terminal.LineCount(), 2 * terminal.MaxLines);
    for (const QString &line : terminal.Lines())
        ASSERT_LE(line.size(), terminal.MaxLineLength);
    // 204800 is exactly 100 × 2048. The remainder is 0, so the last line must hold a full 2048
    // characters.
    EXPECT_EQ(terminal.Lines().last().size(), 200 * 1024 % 2048 == 0 ? 2048 : 200 * 1024 % 2048);
}

// WritePending shows text that stands only until the next write, which replaces it.
TEST(VestaTerminalTest, PendingTextIsReplacedByWhatFollows)
{
    TVestaTerminal terminal;
    terminal.Write(QStringLiteral("Hello\r\n"));
    // After "Hello\r\n" the last line is empty, so the pending "log" fills that line.
    terminal.WritePending(QStringLiteral("log"));
    EXPECT_EQ(terminal.Lines(), (QStringList{QStringLiteral("Hello"), QStringLiteral("log")}));
    // The new pending text replaces the old one, giving "login: " and not "loglogin: ".
    terminal.WritePending(QStringLiteral("login: "));
    EXPECT_EQ(terminal.Lines(), (QStringList{QStringLiteral("Hello"), QStringLiteral("login: ")}));
    // The real text repeats the prompt. It replaces the pending "login: ", so the prompt does not
    // appear twice.
    terminal.Write(QStringLiteral("login: S59ABC\r\n"));
    // An empty pending text leaves the empty line that follows the CR LF.
    terminal.WritePending(QString());
    EXPECT_EQ(terminal.Lines(), (QStringList{QStringLiteral("Hello"), QStringLiteral("login: S59ABC"), QString()}));

    // A caret in the middle stays where it is; a message of the program's own replaces it too.
    QTextCursor cursor = terminal.Output->textCursor();
    cursor.setPosition(2);
    terminal.Output->setTextCursor(cursor);
    terminal.WritePending(QStringLiteral("S59ABC de S50CLX >"));
    EXPECT_EQ(terminal.Output->textCursor().position(), 2);
    terminal.WriteLn(QStringLiteral("Disconnected..."));
    // Removing the pending prompt leaves the empty line it stood on, and WriteLn puts its text on
    // a new line after it.
    EXPECT_EQ(terminal.Lines(), (QStringList{QStringLiteral("Hello"), QStringLiteral("login: S59ABC"), QString(),
                                             QStringLiteral("Disconnected...")}));
}

// Tags, an image reference and an entity from the peer must come out character for character. Even
// "&amp;" stays five characters.
TEST(VestaTerminalTest, PeerTextIsShownAsPlainTextNeverAsMarkup)
{
    TVestaTerminal terminal;
    const QString peer = QStringLiteral("<b>bold</b> <img src=\"x.png\"> &amp; <a href=\"http://x\">link</a>");
    terminal.WriteLn(peer);
    terminal.Write(QStringLiteral("<i>more</i>"));
    // There is no break between the two texts, because the Write continues the line that WriteLn
    // opened.
    EXPECT_EQ(terminal.Output->toPlainText(), peer + QStringLiteral("<i>more</i>"));
}

TEST(VestaTerminalTest, WriteKeepsTheCaretInTheMiddleAndFollowsTheEnd)
{
    TVestaTerminal terminal;
    terminal.SetLines({QStringLiteral("first"), QStringLiteral("second")});
    QTextCursor cursor = terminal.Output->textCursor();
    // Places the caret inside "first", away from the end of the text.
    cursor.setPosition(3);
    terminal.Output->setTextCursor(cursor);
    terminal.Write(QStringLiteral(" more"));
    EXPECT_EQ(terminal.Output->textCursor().position(), 3);

    cursor.movePosition(QTextCursor::End);
    terminal.Output->setTextCursor(cursor);
    terminal.Write(QStringLiteral("\nthird"));
    // The caret sat at the very end before the write, so it moves to the new end.
    EXPECT_EQ(terminal.Output->textCursor().position(), terminal.Output->toPlainText().size());
}

// Return and Enter both pass the command line to OnNewLine, with Input as the sender, and then
// clear it. Without local echo nothing reaches the output.
TEST(VestaTerminalTest, EnterHandsTheCommandLineOnAndClearsIt)
{
    TVestaTerminal terminal;
    QStringList received;
    QObject *sender = nullptr;
    terminal.OnNewLine = [&](QObject *from, const QString &line) {
        sender = from;
        received << line;
    };
    // An empty line is handed on too.
    QTest::keyClick(terminal.Input, Qt::Key_Return);
    terminal.SetCommandLine(QStringLiteral("SH/DX"));
    QTest::keyClick(terminal.Input, Qt::Key_Enter);
    EXPECT_EQ(received, (QStringList{QString(), QStringLiteral("SH/DX")}));
    EXPECT_EQ(sender, terminal.Input);
    EXPECT_EQ(terminal.CommandLine(), QString());
    // LocalEcho is off, so neither the empty line nor "SH/DX" was written to the output.
    EXPECT_EQ(terminal.LineCount(), 0);  // no echo

    terminal.LocalEcho = true;
    QTest::keyClicks(terminal.Input, QStringLiteral("bye"));
    QTest::keyClick(terminal.Input, Qt::Key_Return);
    // With LocalEcho on, the line typed and sent with Return is also written to the output.
    EXPECT_EQ(terminal.Lines(), QStringList{QStringLiteral("bye")});
}

TEST(VestaTerminalTest, KeysTypedIntoTheOutputGoToTheCommandLine)
{
    TVestaTerminal terminal;
    terminal.show();
    terminal.activateWindow();
    // Focus changes and key routing need an active window. If the platform never activates it, the
    // test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&terminal));
    terminal.Output->setFocus();
    terminal.SetLines({QStringLiteral("received")});
    QTest::keyClicks(terminal.Output, QStringLiteral("dx"));
    EXPECT_EQ(terminal.CommandLine(), QStringLiteral("dx"));
    // The keys reached the command line only. The received output text was left unchanged.
    EXPECT_EQ(terminal.Lines(), QStringList{QStringLiteral("received")});
    EXPECT_EQ(QApplication::focusWidget(), terminal.Input);
}

// ---------------------------------------------------------------- colour swatch

TEST(VestaColorTest, StartsGreenAtItsDesignedSize)
{
    TVestaColor swatch;
    EXPECT_EQ(swatch.Color(), QColor(Qt::green));
    EXPECT_EQ(swatch.size(), QSize(30, 16));
    EXPECT_EQ(swatch.frameShadow(), QFrame::Sunken);
}

// OnChange fires only when SetColor really changes the colour, and it passes the swatch itself as
// the sender.
TEST(VestaColorTest, EveryChangeFromCodeFiresOnChange)
{
    TVestaColor swatch;
    int changes = 0;
    swatch.OnChange = [&](TVestaColor *sender) {
        EXPECT_EQ(sender, &swatch);
        ++changes;
    };
    swatch.SetColor(Qt::red);
    swatch.SetColor(Qt::red);  // no change
    swatch.SetColor(Qt::blue);
    // Red, red, blue: the repeated red is not a change, so the count is 2.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(swatch.palette().color(QPalette::Window), QColor(Qt::blue));
}

// A double-click opens ColorDialog preset with the current colour. Cancelling keeps the colour and
// fires no OnChange, even though the dialog's colour was set to magenta.
TEST(VestaColorTest, DoubleClickOpensTheDialogPresetWithTheColour)
{
    struct TCase {
        const char *name;
        bool accept;
        QColor expected;
        int changes;
    };
    const TCase cases[] = {
        {"cancelled: nothing changes", false, QColor(Qt::yellow), 0},
        {"confirmed: the chosen colour", true, QColor(Qt::magenta), 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TVestaColor swatch;
        swatch.SetColor(Qt::yellow);
        int changes = 0;
        swatch.OnChange = [&](TVestaColor *) { ++changes; };
        QColor preset;
        // Queued before the double-click, it can run only when an event loop turns. That happens
        // while the dialog is open. It records the preset and closes the dialog, and only then
        // does mouseDClick return to the checks.
        QTimer::singleShot(0, swatch.ColorDialog(), [&] {
            QColorDialog *dialog = swatch.ColorDialog();
            preset = dialog->currentColor();
            if (c.accept) {
                dialog->setCurrentColor(Qt::magenta);
                dialog->accept();
            } else {
                // Setting magenta before reject shows that a cancelled choice is thrown away.
                dialog->setCurrentColor(Qt::magenta);
                dialog->reject();
            }
        });
        QTest::mouseDClick(&swatch, Qt::LeftButton);
        EXPECT_EQ(preset, QColor(Qt::yellow));
        EXPECT_EQ(swatch.Color(), c.expected);
        EXPECT_EQ(changes, c.changes);
    }
}

// ---------------------------------------------------------------- status display

TEST(VestaStatusDisplayTest, ShowsTheTextOnTheOnOrOffColour)
{
    // ShowStatus sets the text and picks OnColor for true and OffColor for false. OnColor starts
    // red, and OffColor starts as the palette's Button colour.
    TVestaStatusDisplay display;
    EXPECT_EQ(display.OnColor, QColor(Qt::red));
    EXPECT_EQ(display.OffColor, display.palette().color(QPalette::Button));
    display.ShowStatus(QStringLiteral("TX"), true);
    EXPECT_EQ(display.Text, QStringLiteral("TX"));
    EXPECT_EQ(display.text(), QStringLiteral("TX"));
    EXPECT_EQ(display.PanelColor(), QColor(Qt::red));
    display.ShowStatus(QStringLiteral("RX"), false);
    EXPECT_EQ(display.PanelColor(), display.OffColor);
    display.SetText(QStringLiteral("<b>RX</b>"));
    EXPECT_EQ(display.Text, QStringLiteral("<b>RX</b>"));
    // Markup is kept in Text as given, but the label shows it as plain text, so "<b>" appears
    // literally.
    EXPECT_EQ(display.textFormat(), Qt::PlainText);
}

// ---------------------------------------------------------------- data grid

namespace {

// 200 rows give the vertical scroll bar a range. The temporary directory holds the INI file for
// the layout test.
class VestaDBGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(Dir.isValid());
        Model.setColumnCount(6);
        Model.setRowCount(200);
        for (int row = 0; row < 200; ++row)
            Model.setItem(row, 0, new QStandardItem(QString::number(row)));
        Grid.setModel(&Model);
        Grid.resize(400, 200);
        Grid.show();
        // Lets the shown grid lay itself out, so the scroll bar's maximum is set before the tests
        // read it.
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: Grid goes before Model, so the grid never refers to
    // a model that has already been destroyed.
    QTemporaryDir Dir;
    QStandardItemModel Model;
    TVestaDBGrid Grid;
};

}

// OnScroll receives the scroll-bar action and the position it proposes, by reference. A value the
// handler writes into it is where the bar ends up.
TEST_F(VestaDBGridTest, ScrollEventGetsTheActionAndThePositionItMayChange)
{
    QScrollBar *bar = Grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    std::vector<std::pair<int, int>> calls;
    Grid.OnScroll = [&](TVestaDBGrid *sender, int code, int &position) {
        EXPECT_EQ(sender, &Grid);
        calls.emplace_back(code, position);
        if (code == QAbstractSlider::SliderToMaximum)
            position = 5;  // the handler moves the grid elsewhere
    };
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(int(QAbstractSlider::SliderSingleStepAdd), 1));
    // The handler saw the proposed maximum. The bar ends at 5 because the handler changed the
    // position.
    EXPECT_EQ(calls[1], std::make_pair(int(QAbstractSlider::SliderToMaximum), bar->maximum()));
    EXPECT_EQ(bar->value(), 5);

    // A scroll by code is not a scroll-bar action.
    Grid.scrollToBottom();
    // scrollToBottom moved the grid without calling OnScroll.
    EXPECT_EQ(calls.size(), 2u);
}

// SaveLayout stores each logical column's visual index and width under "Column[n].Index" and
// "Column[n].Width". LoadLayout restores them on another grid with the same column count.
TEST_F(VestaDBGridTest, LayoutKeepsAMovedColumnAndEveryWidth)
{
    QHeaderView *header = Grid.horizontalHeader();
    // Widths 40 to 45 tell each column apart.
    for (int column = 0; column < 6; ++column)
        header->resizeSection(column, 40 + column);
    // Moves logical column 3 to visual position 0, giving the visual order 3, 0, 1, 2, 4, 5.
    header->moveSection(header->visualIndex(3), 0);
    TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
    Grid.SaveLayout(ini, QStringLiteral("LogGrid"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[3].Index"), -1), 0);
    // Column 3 was given 40 + 3.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[3].Width"), -1), 43);

    TVestaDBGrid other;
    // A single row is enough, since the layout concerns columns only.
    QStandardItemModel model(1, 6);
    other.setModel(&model);
    other.LoadLayout(ini, QStringLiteral("LogGrid"));
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(other.horizontalHeader()->visualIndex(column), header->visualIndex(column)) << column;
        EXPECT_EQ(other.horizontalHeader()->sectionSize(column), 40 + column) << column;
    }
    // Column 3 was moved to the front before saving, so it must be the column shown first after
    // loading.
    EXPECT_EQ(other.horizontalHeader()->logicalIndex(0), 3);
}
