// The statistics window, the short statistics, the QSO map and the multiplier window offscreen:
// pages, keys, saved pictures read back, and the painted marks.
#include "core/common.h"
#include "core/country_form.h"
#include "fakes/file_size_limit.h"
#include "frame/vesta_settings.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include "reports/follow_windows.h"
#include "reports/gif_image.h"
#include "reports/paint_box.h"
#include "reports/statistics_form.h"
#include "statistics_fixture.h"
#include "test_support.h"
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the first bar set of every bar series in the chart, in series order, and skips series of
// other kinds. The tests compare the result against one whole list.
QList<qreal> BarValues(QChartView *View)
{
    QList<qreal> values;
    for (QAbstractSeries *s : View->chart()->series())
        if (auto *bars = qobject_cast<QBarSeries *>(s))
            for (int i = 0; i < bars->barSets().first()->count(); ++i)
                values << bars->barSets().first()->at(i);
    return values;
}

// A field map of one colour, made with our own writer.
void MakeMap(const QString &Folder, const QString &Field, QColor Colour, QSize Size = {240, 240})
{
    // The map goes to Maps/<Field>.gif under the folder, which is the folder the tests give the
    // window as MapsFolder. An ASSERT_TRUE failure here ends only this helper, not the calling
    // test.
    QDir(Folder).mkpath(QStringLiteral("Maps"));
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Colour);
    ASSERT_TRUE(WriteGif(image, QDir(Folder).filePath(QStringLiteral("Maps/") + Field + QStringLiteral(".gif"))));
}

// A pixel of that colour (within a few steps a channel, as colour reduction leaves it).
bool HasColourIn(const QImage &Image, const QRect &Area, QColor Colour, int Tolerance = 0)
{
    // The area includes both ends, and pixels outside the image are skipped, so an area near the
    // border needs no clipping. Tolerance applies per channel: 6 accepts (250, 6, 0) as red.
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            if (!Image.valid(x, y))
                continue;
            const QColor c(Image.pixel(x, y));
            if (std::abs(c.red() - Colour.red()) <= Tolerance && std::abs(c.green() - Colour.green()) <= Tolerance &&
                std::abs(c.blue() - Colour.blue()) <= Tolerance)
                return true;
        }
    return false;
}

// Builds a country table from the small cty test data and adds five contacts. Four are on 144 MHz,
// including S52C with distance 2 and no points. The fifth, OK1X, is on 432 MHz, and the 144 MHz
// pages must leave it out.
class StatisticsWindowTest : public StatisticsFixture {
protected:
    void SetUp() override
    {
        StatisticsFixture::SetUp();
        QStringList lines;
        ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
        const QString countryFile = Dir.filePath(QStringLiteral("Country.dat"));
        WriteCountryTable(countryFile, ReadCtyPrefixes(lines));
        Countries = std::make_unique<T_CountryForm>(countryFile);
        Add({{"10:05", "144 MHz", "S51A", "CW", "", "JN76PO", 50, 50},
             {"10:40", "144 MHz", "S53B", "SSB", "", "JN75XT", 150, 150},
             {"13:10", "144 MHz", "DL1AB", "SSB", "", "JN58TD", 420, 420},
             {"13:20", "144 MHz", "S52C", "SSB", "", "JN76TB", 0, 2},
             {"13:30", "432 MHz", "OK1X", "CW", "", "JO70FE", 500, 500}});
        // The own locator JN76TA sets the own field and square for the map pages. MapsFolder is
        // the test directory, which is where MakeMap writes field maps.
        Form = std::make_unique<T_Statistika>();
        Form->OwnLocator = QStringLiteral("JN76TA");
        Form->MapsFolder = Dir.path();
        Form->Countries = Countries.get();
        Form->resize(700, 520);
    }
    std::unique_ptr<T_CountryForm> Countries;
    std::unique_ptr<T_Statistika> Form;
};

}  // namespace

TEST_F(StatisticsWindowTest, PagesShowTheEntryBand)
{
    Form->ShowStatistics(*Db, QStringLiteral("144 MHz"), 620);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->PageControl->currentIndex(), 0);
    // Only the three scoring 144 MHz rows feed the figures. They give bars for hours 10 to 13, and
    // (50 + 150 + 420) / 3 = 206.7, shown as 207 km per QSO.
    EXPECT_EQ(BarValues(Form->GrafQSOH), (QList<qreal>{2, 0, 0, 1}));
    EXPECT_EQ(BarValues(Form->GrafCumulativeQSOH), (QList<qreal>{2, 2, 2, 3}));
    EXPECT_EQ(Form->GrafQSOQRB->chart()->title(), QStringLiteral("QRB/QSO = 207 km/QSO - 3 QSO's"));
    EXPECT_EQ(Form->Charts.Classes[1], 1);  // the 432 MHz contact of 500 km is not on this band
    EXPECT_EQ(Form->Charts.Classes[5], 0);
    EXPECT_EQ(Form->PanelNumberOfDXCC->text(), QStringLiteral("Number of DXCC worked = 2"));
    EXPECT_EQ(Form->GridPrefix->rowCount(), 2);
    EXPECT_EQ(Form->GridPrefix->item(1, 0)->text(), QStringLiteral("S5"));
    EXPECT_EQ(Form->GridPrefix->item(1, 11)->text(), QStringLiteral("2"));
    EXPECT_EQ(Form->StLokatorjev->text(), QStringLiteral("Number of locators: 3"));
    const QAbstractItemModel *qrb = Form->GridQSOsByQRB->model();
    // The QRB grid lists the scoring rows from DL1AB at 420 km down to S51A at 50 km. The mode
    // counts likewise leave out the SSB row without points.
    ASSERT_EQ(qrb->rowCount(), 3);
    EXPECT_EQ(qrb->index(0, 0).data().toString(), QStringLiteral("DL1AB"));
    EXPECT_EQ(qrb->index(2, 2).data().toInt(), 50);
    EXPECT_EQ(qrb->headerData(1, Qt::Horizontal).toString(), QStringLiteral("WWL"));
    EXPECT_EQ(Form->ModeCounts, (QList<QPair<QString, int>>{{QStringLiteral("CW"), 1}, {QStringLiteral("SSB"), 2}}));
}

// An application-wide Escape action on another window counts its triggers. While the form is
// active, its own keys take precedence, so the count stays 0 until the main window becomes active
// again.
TEST_F(StatisticsWindowTest, OwnKeysWinOverTheApplicationEscape)
{
    QMainWindow main;
    auto *escape = new QAction(&main);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::ApplicationShortcut);
    main.addAction(escape);
    int escapes = 0;
    QObject::connect(escape, &QAction::triggered, [&] { ++escapes; });
    main.show();

    Form->ShowStatistics(*Db, QStringLiteral("144 MHz"), 620);
    // Hidden pages are stepped over.
    Form->ApplyOptions({true, false, false, true, true, true, true, true, true}, 30);
    Form->PageControl->setCurrentIndex(0);
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Form->PageControl->currentIndex(), int(T_Statistika::PageCumulativeQSOH));
    QTest::keyClick(Form.get(), Qt::Key_Space);
    EXPECT_EQ(Form->PageControl->currentIndex(), int(T_Statistika::PageCumulativePTSH));
    Form->PageControl->setCurrentIndex(T_Statistika::PageQSOsByQRB);
    QTest::keyClick(Form.get(), Qt::Key_Space);  // the last page: closes
    EXPECT_FALSE(Form->isVisible());

    // Showing the window again starts at the first page, whatever page it was closed on.
    Form->ShowStatistics(*Db, QStringLiteral("144 MHz"), 620);
    EXPECT_EQ(Form->PageControl->currentIndex(), 0);
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form->PageControl, Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(escapes, 0);

    // Elsewhere Escape is the application's again.
    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
}

TEST_F(StatisticsWindowTest, EveryPageSavesAGifOfItsPicture)
{
    MakeMap(Dir.path(), QStringLiteral("JN"), Qt::blue);
    Form->ShowStatistics(*Db, QStringLiteral("144 MHz"), 620);
    QString asked;
    // Returning an empty name acts as a cancelled dialog. The lambda records the proposed path,
    // which joins SaveFolder and the page's default file name.
    Form->AskSaveFileName = [&](const QString &path) {
        asked = path;
        return QString();
    };
    Form->SaveFolder = Dir.path();
    Form->SaveAsClick(T_Statistika::PageAzimuth);
    EXPECT_EQ(asked, QDir(Dir.path()).filePath(QStringLiteral("StatByAzimuth.gif")));
    EXPECT_FALSE(QFile::exists(asked));  // cancelled: nothing written

    // Every page before PageQSOsByQRB is made current, events are processed, and the page is saved
    // under its default name and read back. The saved size must match PagePicture for that page.
    for (int page = 0; page < T_Statistika::PageQSOsByQRB; ++page) {
        Form->PageControl->setCurrentIndex(page);
        QApplication::processEvents();
        const QString file = Dir.filePath(T_Statistika::DefaultFileName(page));
        Form->AskSaveFileName = [&](const QString &) { return file; };
        Form->SaveAsClick(page);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page;
        EXPECT_EQ(f.read(4), QByteArray("GIF8")) << page;
        const QImage back = ReadGif(file);
        EXPECT_EQ(back.size(), Form->PagePicture(page).size()) << page;
    }
    // The map page is saved as WorkedUL.gif, at the size of the WorkedWWL widget.
    EXPECT_EQ(ReadGif(Dir.filePath(QStringLiteral("WorkedUL.gif"))).size(), Form->WorkedWWL->size());

    // The map page: the own field fills its place, a green dot marks each scoring contact.
    const QImage map = ReadGif(Dir.filePath(QStringLiteral("WorkedUL.gif")));
    const QSize size = Form->WorkedWWL->size();
    // The 240 by 240 field map is centred in the widget: half the width and half the height,
    // rounded half to even, less 120. For a 500-wide widget that is 250 - 120 = 130.
    const QPoint o(int(RoundHalfEven(size.width() / 2.0)) - 120, int(RoundHalfEven(size.height() / 2.0)) - 120);
    const auto dot = MapDotPosition(QStringLiteral("JN76PO"), QStringLiteral("JN76TA"), o, 240, 240);
    ASSERT_TRUE(dot);
    EXPECT_EQ(QColor(map.pixel(*dot)), QColor(Qt::green));
    EXPECT_EQ(QColor(map.pixel(o + QPoint(3, 3))), QColor(Qt::blue));
    const auto none = MapDotPosition(QStringLiteral("JN76TB"), QStringLiteral("JN76TA"), o, 240, 240);
    // JN76TB has no points, so its place keeps the map colour. MapDotPosition still returns a
    // position for it, because it is a full locator inside the field.
    EXPECT_EQ(QColor(map.pixel(*none)), QColor(Qt::blue));  // no points: no dot

    // The squares page: the own square's cell in the middle, coloured by its share.
    const QImage squares = ReadGif(Dir.filePath(QStringLiteral("WorkedULFields.gif")));
    // JN76: one scoring contact of the two with a distance, so half the maximum of 2.
    const QColor half = WindowsColor(PercentColor(50));
    const QPoint centre(squares.width() / 2, squares.height() / 2);
    // A tolerance of 6 allows for colours shifted by the GIF colour reduction. No square scores 2,
    // so the centre area must not show the colour for a full share.
    EXPECT_TRUE(HasColourIn(squares, QRect(centre - QPoint(12, 4), QSize(24, 8)), half, 6));
    EXPECT_FALSE(HasColourIn(squares, QRect(centre - QPoint(12, 4), QSize(24, 8)), WindowsColor(PercentColor(100)), 6));
}

// Saved over an earlier picture on a full disk: the old picture stays whole, no temporary file
// is left and the message names the file.
TEST_F(StatisticsWindowTest, AFullDiskKeepsTheOldPicture)
{
    Form->ShowStatistics(*Db, QStringLiteral("144 MHz"), 620);
    const QString file = Dir.filePath(QStringLiteral("StatByAzimuth.gif"));
    QImage old(40, 30, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(WriteGif(old, file));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    before.close();
    // The file list is taken before the save, so any temporary file left behind would show up as a
    // difference afterwards.
    const QStringList filesBefore = AllFilesIn(Dir.path());
    TScopedMessageCapture messages;
    Form->AskSaveFileName = [&](const QString &) { return file; };
    {
        TFileSizeLimit limit(oldBytes.size());  // the new picture is larger than the old one
        Form->SaveAsClick(T_Statistika::PageAzimuth);
    }
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), oldBytes);
    EXPECT_EQ(AllFilesIn(Dir.path()), filesBefore);
    // Exactly one message reports the failure, and it names the target path.
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains(file)) << messages.Texts()[0].toStdString();
}

TEST_F(StatisticsWindowTest, MapPageIsBlankWithoutTheOwnField)
{
    Form->ShowStatistics(*Db, QStringLiteral("144 MHz"), 620);
    // No map file was made in this test, so the page shows no green dot, even for scoring
    // contacts.
    const QImage picture = Form->PagePicture(T_Statistika::PageWorkedWWL);
    EXPECT_FALSE(HasColourIn(picture, picture.rect(), Qt::green));
}

TEST_F(StatisticsWindowTest, QSOMapMarksTheTypedLocator)
{
    // A 120 by 100 map of field JN, smaller than the 200 by 160 widget, so the render shows it
    // stretched.
    MakeMap(Dir.path(), QStringLiteral("JN"), Qt::blue, {120, 100});
    T_QSOMap map;
    map.MapsFolder = Dir.path();
    map.WorkedWWL->resize(200, 160);
    struct Case {
        const char *locator;
        bool mapShown;
        bool dot;
    };
    // A full locator in JN, in upper or lower case, shows both the map and the dot. A square alone
    // or a '?' subsquare shows the map but no dot. 'J' and KN06AA, whose field has no map file,
    // show neither.
    const Case cases[] = {{"JN76TA", true, true}, {"jn76ta", true, true}, {"JN76", true, false},
                          {"J", false, false},    {"KN06AA", false, false}, {"JN76T?", true, false}};
    for (const Case &c : cases) {
        map.SetLocator(QString::fromLatin1(c.locator));
        const QImage image = map.WorkedWWL->Render();
        EXPECT_EQ(QColor(image.pixel(5, 5)) == QColor(Qt::blue), c.mapShown) << c.locator;
        // The dot is always checked at the place of JN76TA, so the cases without a dot confirm
        // that nothing green is painted there.
        const auto dot = MapDotPosition(QStringLiteral("JN76TA"), QStringLiteral("JN76TA"), {0, 0}, 200, 160);
        EXPECT_EQ(QColor(image.pixel(*dot)) == QColor(0, 255, 0), c.dot) << c.locator;
    }
    // The lime dot at its subsquare: stretched 200 x 160, 187 steps east and 95 south.
    map.SetLocator(QStringLiteral("JN76TA"));
    const QImage image = map.WorkedWWL->Render();
    // Each step scales by 200/240 across and 160/240 down, plus half a step. So x = round(0.42) +
    // round(155.8) = 156 and y = round(0.33) + round(63.3) = 63.
    const QPoint expected(int(RoundHalfEven(200 / 240.0 / 2) + RoundHalfEven(187 * 200 / 240.0)),
                          int(RoundHalfEven(160 / 240.0 / 2) + RoundHalfEven(95 * 160 / 240.0)));
    EXPECT_EQ(QColor(image.pixel(expected)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(expected + QPoint(4, 0))), QColor(Qt::black));  // the outline
}

TEST_F(StatisticsWindowTest, ShortStatisticsShowsTheReverseBearing)
{
    T_ShortStatistics form;
    EXPECT_EQ(form.LblReverseQTF->text(), QStringLiteral("???"));
    form.ShowReverseBearing(QStringLiteral("123\u00b0"));
    EXPECT_EQ(form.LblReverseQTF->text(), QStringLiteral("123\u00b0"));
    EXPECT_EQ(form.Group()->IniSection, QStringLiteral("ShortStatistics"));
}

TEST_F(StatisticsWindowTest, MultiplierWindowPaintsWorkedNumbersRed)
{
    // Two scoring CW rows on 3,5 MHz, with exchanges 05 and 61, give the CW multipliers 5 and 61.
    Add({{"10:00", "3,5 MHz", "S51A", "CW", "05", "", 1, 0}, {"10:01", "3,5 MHz", "S52A", "CW", "61", "", 1, 0}});
    const QString ini = Dir.filePath(QStringLiteral("Tropolog.ini"));
    TVestaSettings settings(ini);
    // Tropolog.ini does not exist yet in the new directory, so the window comes up with its
    // first-run defaults.
    QWidget owner;
    auto *window = TVestaForm::Create<T_MultiplierWindow>(&owner, &settings);
    // A first run: all three items checked, the grids side by side.
    EXPECT_TRUE(window->ShowCWMultipliers->isChecked());
    EXPECT_TRUE(window->ShowSSBMultipliers->isChecked());
    EXPECT_TRUE(window->HorizontalItem->isChecked());
    EXPECT_TRUE(window->HorizontalLayout);
    // After SetTableName, LetnicaLicence matches what this callback returns.
    window->LicenceYear = [] { return QStringLiteral("93"); };
    window->PB->resize(500, 260);
    // Before a table is set, the paint box draws no grey at all.
    EXPECT_FALSE(HasColourIn(window->PB->Render(), QRect(0, 0, 500, 260), Qt::gray));  // no table: nothing
    window->SetTableName(FileName);
    EXPECT_EQ(window->LetnicaLicence, QStringLiteral("93"));

    // Each grid is ten cells wide, so number n sits at column n % 10 and row n / 10. For example,
    // 61 is in column 1, row 6.
    auto cell = [](const TMultiplierLayout &l, QPoint origin, int n) {
        return QRect(origin + QPoint((n % 10) * l.CellWidth, (n / 10) * l.CellHeight),
                     QSize(l.CellWidth, l.CellHeight));
    };
    QImage image(500, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    TMultiplierLayout layout;
    {
        QPainter p(&image);
        layout = PaintMultipliers(p, window->Sets, window->View());
    }
    // Side by side, the SSB grid starts ten cells plus 15 pixels from the left and one cell row
    // down.
    EXPECT_EQ(layout.SSBOrigin, QPoint(10 * layout.CellWidth + 15, layout.CellHeight));
    for (int n : {5, 61, 93})
        EXPECT_TRUE(HasColourIn(image, cell(layout, layout.CWOrigin, n), Qt::red)) << n;
    for (int n : {0, 6, 60, 92})
        EXPECT_FALSE(HasColourIn(image, cell(layout, layout.CWOrigin, n), Qt::red)) << n;
    // Numbers not worked are still drawn, in grey.
    EXPECT_TRUE(HasColourIn(image, cell(layout, layout.CWOrigin, 6), Qt::gray));
    // The log holds SSB contacts of its own (none with points on this band): the own year only.
    EXPECT_FALSE(HasColourIn(image, cell(layout, layout.SSBOrigin, 5), Qt::red));
    EXPECT_TRUE(HasColourIn(image, cell(layout, layout.SSBOrigin, 93), Qt::red));

    // Without CW the SSB grid moves to the top left, whatever "Horizontal" says.
    window->ShowCWMultipliers->trigger();
    EXPECT_FALSE(window->ShowCW);
    {
        QPainter p(&image);
        layout = PaintMultipliers(p, window->Sets, window->View());
    }
    // Hiding CW puts the SSB grid at x 5, one cell row down, and leaves the CW origin at (-1, -1).
    EXPECT_EQ(layout.SSBOrigin, QPoint(5, layout.CellHeight));
    EXPECT_EQ(layout.CWOrigin, QPoint(-1, -1));
    // Turning Horizontal off and CW back on stacks the grids: the SSB grid then starts 11 cell
    // rows plus 15 pixels plus one more row down.
    window->HorizontalItem->trigger();
    window->ShowCWMultipliers->trigger();
    {
        QPainter p(&image);
        layout = PaintMultipliers(p, window->Sets, window->View());
    }
    EXPECT_EQ(layout.SSBOrigin, QPoint(5, 11 * layout.CellHeight + 15 + layout.CellHeight));

    // SaveSettings writes the flags to the Multiplier_window section as 0 and 1. A second window
    // created with the same settings then starts with the grids stacked.
    window->SaveSettings();
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString(QStringLiteral("Multiplier_window"), QStringLiteral("Horizontal"), QString()),
              QStringLiteral("0"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Multiplier_window"), QStringLiteral("ShowCWMultipliers"), QString()),
              QStringLiteral("1"));
    delete window;
    auto *again = TVestaForm::Create<T_MultiplierWindow>(&owner, &settings);
    EXPECT_FALSE(again->HorizontalLayout);
    delete again;
}
