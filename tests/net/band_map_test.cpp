/*
 * Tests the band map's scale and label layout, the band map window's painting and double click,
 * the packet spots window's band filter, the colours read from the ini file, and the frequencies
 * window. Layout tests call SetFrequency in Hz, then LayoutScale with the pixel height, then
 * BuildLabels over a row table. Window tests build forms with TVestaForm::Create over a test-owned
 * table and a TFakeEntryLink. The fake records each call the window makes into the entry form, so
 * tests compare those call lists.
 */
#include "fake_entry_link.h"
#include "net/band_map_form.h"
#include "net/frequencies_form.h"
#include "core/frequency.h"
#include "platform/ini_file.h"
#include <QLabel>
#include <QTemporaryDir>
#include "net/packet_spots_form.h"
#include "net/spot_store.h"
#include "test_support.h"
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Builds a band map row of spot type "B" whose display text is the call, timed 12:00 unless given,
// not a duplicate and with no multiplier.
TBandMapRow Spot(const QString &Call, qint64 Hz, QTime Time = QTime(12, 0), bool Dupe = false,
                 const QString &Multiplier = QString())
{
    TBandMapRow row;
    row.Call = Call;
    row.Display = Call;
    row.Freq = Hz;
    row.Time = Time;
    row.Duplicate_QSO = Dupe;
    row.Multiplier = Multiplier;
    row.SpotType = QStringLiteral("B");
    return row;
}

// Returns a pointer into Layout.Labels, or nullptr when no label has the call; it stays valid only
// until the labels are rebuilt.
const TBandMapLabel *LabelOf(const TBandMapLayout &Layout, const QString &Call)
{
    for (const TBandMapLabel &label : Layout.Labels)
        if (label.Call == Call)
            return &label;
    return nullptr;
}

}

TEST(BandMapLayout, TheScaleOfA450PixelMap)
{
    // Frequencies are in kHz and FirstTickY in pixels. The numbers fit 15 pixels per kHz: an odd
    // centre 144301 has its first tick 144286 at y 0, so the centre is at 15 * 15 = 225.
    struct Case {
        qint64 Centre;
        qint64 Low, High, FirstTick, LastTick;
        int FirstTickY;
    } cases[] = {
        {144300, 144286, 144315, 144286, 144314, 15},  // even centre
        {144301, 144286, 144316, 144286, 144316, 0},   // odd centre: a half rounds to the even neighbour
        {10368101, 10368086, 10368116, 10368086, 10368116, 0},
    };
    for (const Case &c : cases) {
        TBandMapLayout layout;
        // SetFrequency takes Hz, so each kHz centre is scaled by 1000.
        layout.SetFrequency(c.Centre * 1000);
        layout.LayoutScale(450);
        EXPECT_EQ(layout.HalfHeight, 225);
        EXPECT_EQ(layout.LowKHz, c.Low) << c.Centre;
        EXPECT_EQ(layout.HighKHz, c.High) << c.Centre;
        EXPECT_EQ(layout.FirstTickKHz, c.FirstTick) << c.Centre;
        EXPECT_EQ(layout.LastTickKHz(), c.LastTick) << c.Centre;
        EXPECT_EQ(layout.FirstTickY, c.FirstTickY) << c.Centre;
        // The centre's tick stands at the marker.
        EXPECT_EQ(layout.TickY(c.Centre), 225) << c.Centre;
    }
}

TEST(BandMapLayout, LabelsMeetTheirTicksAndStackOutwards)
{
    TBandMapLayout layout;
    // Set before the layout so stacked labels step by 14 and a label's Top sits half of 16 above
    // its Y.
    layout.RowHeight = 14;
    layout.LabelHeight = 16;
    layout.SetFrequency(144300000);  // even centre: the ticks start a row below the low end
    layout.LayoutScale(450);
    TBandMapTable rows = {
        Spot(QStringLiteral("ABOVE2"), 144304000, QTime(12, 5)),
        Spot(QStringLiteral("ABOVE1"), 144304000, QTime(12, 1)),
        Spot(QStringLiteral("BELOW"), 144295000),
        Spot(QStringLiteral("CENTRE1"), 144300000, QTime(11, 0)),
        Spot(QStringLiteral("CENTRE2"), 144300000, QTime(11, 1)),
        Spot(QStringLiteral("FAR"), 144400000),
        Spot(QStringLiteral("FARTHER"), 145000000),
        Spot(QStringLiteral("X10G"), 10368105000),
    };
    // Labels measure 8 pixels a character. CENTRE is 0 kHz off, ABOVE 4, BELOW 5 and FAR 100.
    // FARTHER and X10G come after FAR, the first spot off the scale, so they get no label.
    layout.BuildLabels(rows, [](const QString &Text) { return int(Text.size()) * 8; });
    // Nearest first, ties by time; the walk stops after the first spot off the scale.
    QStringList order;
    for (const TBandMapLabel &label : layout.Labels)
        order << label.Call;
    EXPECT_EQ(order, (QStringList{QStringLiteral("CENTRE1"), QStringLiteral("CENTRE2"), QStringLiteral("ABOVE1"),
                                  QStringLiteral("ABOVE2"), QStringLiteral("BELOW"), QStringLiteral("FAR")}));
    for (const TBandMapLabel &label : layout.Labels)
        EXPECT_EQ(label.ScaleY, layout.TickY(label.KHz)) << label.Call.toStdString();
    // On the centre: up, then down, by the placement count.
    EXPECT_EQ(LabelOf(layout, QStringLiteral("CENTRE1"))->Y, 225);
    EXPECT_EQ(LabelOf(layout, QStringLiteral("CENTRE2"))->Y, 225 + 14);
    // Two on one kHz above the centre: the earlier at its tick, the later a row further down.
    EXPECT_EQ(LabelOf(layout, QStringLiteral("ABOVE1"))->Y, layout.TickY(144304));
    EXPECT_EQ(LabelOf(layout, QStringLiteral("ABOVE2"))->Y, layout.TickY(144304) + 14);
    EXPECT_EQ(LabelOf(layout, QStringLiteral("BELOW"))->Y, layout.TickY(144295));
    EXPECT_EQ(LabelOf(layout, QStringLiteral("BELOW"))->Top, layout.TickY(144295) - 8);
    // BELOW has 5 characters, so its box ends 40 pixels right of its left edge at 90.
    EXPECT_EQ(LabelOf(layout, QStringLiteral("BELOW"))->Right, 90 + 5 * 8);
    // BuildLabels writes each row's distance from the centre back into the table: ABOVE2 at 144304
    // is 4 kHz from 144300.
    EXPECT_EQ(rows[0].OffSet, 4.0);

    // A 10 GHz spot has its place on a 10 GHz scale.
    layout.SetFrequency(10368101000);
    layout.LayoutScale(450);
    layout.BuildLabels(rows, [](const QString &) { return 40; });
    ASSERT_EQ(layout.Labels.first().Call, QStringLiteral("X10G"));
    EXPECT_EQ(layout.Labels.first().Y, layout.TickY(10368105));

    // The scale runs from 14 kHz below an even centre to 15 above: at 15 kHz off, a spot on the
    // scale shows when it comes before the first one off it, by time, and not after it.
    layout.SetFrequency(144300000);
    layout.LayoutScale(450);
    // Relative to the centre, NEAR is 1 kHz off. HIGHEARLY and HIGHLATE are 15 above, at the
    // scale's top. LOWOFF is 15 below and so just off the low end at 144286. The tie at 15 kHz
    // goes by time: HIGHEARLY at 9:00 and LOWOFF at 10:00 are placed, then the walk stops before
    // HIGHLATE at 10:30.
    rows = {
        Spot(QStringLiteral("HIGHLATE"), 144315000, QTime(10, 30)),
        Spot(QStringLiteral("LOWOFF"), 144285000, QTime(10, 0)),
        Spot(QStringLiteral("HIGHEARLY"), 144315000, QTime(9, 0)),
        Spot(QStringLiteral("NEAR"), 144301000, QTime(11, 0)),
        Spot(QStringLiteral("FAR"), 144400000, QTime(8, 0)),
    };
    layout.BuildLabels(rows, [](const QString &) { return 40; });
    order.clear();
    for (const TBandMapLabel &label : layout.Labels)
        order << label.Call;
    EXPECT_EQ(order, (QStringList{QStringLiteral("NEAR"), QStringLiteral("HIGHEARLY"), QStringLiteral("LOWOFF")}));
    // FAR gets no label, yet its distance is still recorded, so OffSet is set on every row and not
    // only on the rows the walk reached.
    EXPECT_EQ(rows[4].OffSet, 100.0);
}

TEST(BandMapWindow, PaintsTheScaleAndColoursTheLabels)
{
    TBandMapTable rows = {
        Spot(QStringLiteral("DUPMULT"), 144302000, QTime(12, 0), true, QStringLiteral("M")),
        Spot(QStringLiteral("MULT"), 144296000, QTime(12, 0), false, QStringLiteral("M")),
        Spot(QStringLiteral("NEW"), 144310000),
    };
    TFakeEntryLink entry;
    auto *map = TVestaForm::Create<T_BandMap>(nullptr, nullptr, &rows, &entry, nullptr);
    // The widget is sized before SetFrequency; the Height check shows the layout takes that size
    // when it is laid out.
    map->BandMap->resize(220, 450);
    map->BackGroundColor = QColor(1, 2, 3);
    map->ScaleColor = QColor(200, 200, 100);
    map->DupeColor = QColor(250, 0, 0);
    map->NewStationColor = QColor(0, 250, 0);
    map->SetFrequency(144300000);
    EXPECT_EQ(map->Layout.Height, 450);
    ASSERT_EQ(map->Layout.Labels.size(), 3);

    QImage image(220, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    // Painting into an offscreen image of the widget's size lets single pixels be checked.
    map->BandMapPaint(painter, 220, 450);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), map->BackGroundColor);
    EXPECT_EQ(image.pixelColor(75, 3), map->ScaleColor);
    const int tick = map->Layout.TickY(144301);
    // At x 71 the short tick of 144301 is drawn. At x 67 only the long tick of 144305 reaches.
    EXPECT_EQ(image.pixelColor(71, tick), map->ScaleColor);
    EXPECT_EQ(image.pixelColor(67, tick), map->BackGroundColor);  // short tick
    EXPECT_EQ(image.pixelColor(67, map->Layout.TickY(144305)), map->ScaleColor);  // long tick
    // The colours used inside each label's box.
    auto coloursIn = [&](const QString &Call) {
        QSet<QRgb> colours;
        const TBandMapLabel *label = LabelOf(map->Layout, Call);
        for (int x = label->Left; x < label->Right; ++x)
            for (int y = label->Top; y < label->Bottom; ++y)
                colours.insert(image.pixel(x, y));
        colours.remove(map->BackGroundColor.rgb());
        return colours;
    };
    auto hasHue = [](const QSet<QRgb> &Colours, QRgb Colour) {
        return Colours.contains(Colour);
    };
    // A duplicate multiplier is drawn in the dupe colour and not in the multiplier yellow. A plain
    // multiplier shows yellow, and a new station shows the new station colour.
    EXPECT_TRUE(hasHue(coloursIn(QStringLiteral("DUPMULT")), map->DupeColor.rgb()));
    EXPECT_FALSE(hasHue(coloursIn(QStringLiteral("DUPMULT")), QColor(Qt::yellow).rgb()));
    EXPECT_TRUE(hasHue(coloursIn(QStringLiteral("MULT")), QColor(Qt::yellow).rgb()));
    EXPECT_TRUE(hasHue(coloursIn(QStringLiteral("NEW")), map->NewStationColor.rgb()));
    delete map;
}

TEST(BandMapWindow, ADoubleClickTunesTheRigAndSetsCallAndMode)
{
    TBandMapTable rows = {Spot(QStringLiteral("S51CW"), 3520000), Spot(QStringLiteral("S51SSB"), 3700000)};
    TFakeEntryLink entry;
    entry.ModeText = QStringLiteral("SSB");
    auto *map = TVestaForm::Create<T_BandMap>(nullptr, nullptr, &rows, &entry, nullptr);
    map->BandMap->resize(220, 450);
    map->SetFrequency(3521000);
    const TBandMapLabel *label = LabelOf(map->Layout, QStringLiteral("S51CW"));
    ASSERT_NE(label, nullptr);
    // One pixel inside the left edge, at the label's Y, falls within S51CW's box.
    map->MouseX = label->Left + 1;
    map->MouseY = label->Y;
    map->BandMapDblClick();
    // The entry shows SSB, yet the rig is set to CW, so the mode does not come from the entry's
    // current mode.
    EXPECT_EQ(entry.Calls, (QStringList{QStringLiteral("SetEntryCall S51CW"), QStringLiteral("TuneRig 3520000"),
                                        QStringLiteral("TuneRigMode CW"), QStringLiteral("FocusEntryCall")}));
    // Outside every label nothing happens.
    entry.Calls.clear();
    // x 10 lies outside every label box.
    map->MouseX = 10;
    map->BandMapDblClick();
    EXPECT_TRUE(entry.Calls.isEmpty());
    delete map;
}

TEST(PacketSpotsWindow, BandsFollowMeAndDoubleClick)
{
    TBandMapTable bandMap;
    // Each row gives the call, time, Hz and band text, with the spotter last.
    TPacketSpotsTable packet = {
        {QStringLiteral("S51A"), QTime(12, 0), 144300000, QStringLiteral("144 MHz"), {}, false, {}, {}, QStringLiteral("S50X")},
        {QStringLiteral("S51B"), QTime(12, 0), 432200000, QStringLiteral("432 MHz"), {}, false, {}, {}, QStringLiteral("S50X")},
        {QStringLiteral("S51C"), QTime(12, 0), 3520000, QStringLiteral("3,5 MHz"), {}, false, {}, {}, QStringLiteral("S50X")},
    };
    TSpotStore store(bandMap, packet);
    TFakeEntryLink entry;
    auto *window = TVestaForm::Create<T_PacketSpots>(nullptr, nullptr, &store, &entry);
    window->FillBandList({QStringLiteral("144 MHz"), QStringLiteral("432 MHz"), QStringLiteral("3,5 MHz")});
    EXPECT_EQ(window->Model->rowCount(), 3);
    // Column 1 shows the frequency in Hz with thousands separators.
    EXPECT_EQ(window->Model->data(window->Model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("144,300,000"));

    window->Check_FollowMe->setChecked(true);
    // Following the entry band picks the fake entry's band, 144 MHz here, leaving one of the three
    // rows.
    window->Check_FollowMeClick();
    EXPECT_EQ(window->Band->currentText(), QStringLiteral("144 MHz"));
    EXPECT_EQ(window->Model->rowCount(), 1);
    window->EntryBandChanged(QStringLiteral("3,5 MHz"));
    EXPECT_EQ(window->Band->currentText(), QStringLiteral("3,5 MHz"));
    // A band the list lacks shows all bands.
    window->EntryBandChanged(QStringLiteral("10 GHz"));
    EXPECT_EQ(window->Band->currentIndex(), 0);
    window->FillBandList({QStringLiteral("144 MHz")});  // the chosen band stays when it is there
    EXPECT_EQ(window->Band->currentText(), QStringLiteral("All bands"));

    // Row 2 is S51C at 3520000. Here the rig is tuned before the call is set, the reverse of the
    // band map's order.
    window->RxDBGrid1DblClick(2);
    EXPECT_EQ(entry.Calls, (QStringList{QStringLiteral("TuneRig 3520000"), QStringLiteral("TuneRigMode CW"),
                                        QStringLiteral("SetEntryCall S51C"), QStringLiteral("FocusEntryCall")}));
    delete window;
}

TEST(BandMapWindow, ColoursComeFromTheMainIniAsWindowsColours)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("Tropolog.ini")));
    // The ini holds colours in the Windows 0x00BBGGRR layout, so 0x0000FF reads back as red and
    // 0xFF0000 as blue.
    ini.WriteInteger(QStringLiteral("BandMap"), QStringLiteral("ScaleColor"), 0x0000FF);        // red
    ini.WriteInteger(QStringLiteral("BandMap"), QStringLiteral("BackGroundColor"), 0xFF0000);   // blue
    ini.WriteInteger(QStringLiteral("BandMap"), QStringLiteral("DupeColor"), 0x00FFFF);         // yellow
    TBandMapTable rows;
    auto *map = TVestaForm::Create<T_BandMap>(nullptr, nullptr, &rows, nullptr, &ini);
    EXPECT_EQ(map->ScaleColor, QColor(255, 0, 0));
    EXPECT_EQ(map->BackGroundColor, QColor(0, 0, 255));
    EXPECT_EQ(map->DupeColor, QColor(255, 255, 0));
    // Colours absent from the ini keep the form's own values.
    EXPECT_EQ(map->MarkerColor, QColor(0, 0, 255));          // designed: blue
    EXPECT_EQ(map->NewStationColor, QColor(0, 255, 0));      // designed: lime
    delete map;
}

TEST(FrequenciesWindow, OneLabelPerSenderUntilItIsNotRefreshed)
{
    QDateTime now(QDate(2024, 5, 4), QTime(12, 0), Qt::UTC);
    T_Frequencies window;
    // The clock is injected, so label age moves only when the test moves it.
    window.Now = [&] { return now; };
    window.MaxRefreshMinutes = 10;
    window.ShowFrequency(QStringLiteral("<band>3</band><id>A</id><frequency>144300000</frequency>"));
    window.ShowFrequency(QStringLiteral("<band>4</band><id>B</id><frequency>432200000.4</frequency>"));
    window.ShowFrequency(QStringLiteral("<band>x</band><id>C</id><frequency>1</frequency>"));
    window.ShowFrequency(QStringLiteral("<band>3</band><id></id><frequency>1</frequency>"));
    window.ShowFrequency(QStringLiteral("<band>3</band><id>D</id><frequency>abc</frequency>"));
    // C has a band that is not a number, the next sender has an empty id, and D has a frequency
    // that is not a number. None of them is taken, leaving A and B.
    ASSERT_EQ(window.Labels.size(), 2);
    // B's fractional frequency is shown as 432200000.
    EXPECT_EQ(window.Labels[1]->text(), QStringLiteral("432 MHz  ") + FrequencyToKHzText(432200000));
    now = now.addSecs(6 * 60);
    // Six minutes on, A refreshes: its frequency is replaced in place and the count stays at 2.
    window.ShowFrequency(QStringLiteral("<band>3</band><id>A</id><frequency>144310000</frequency>"));
    ASSERT_EQ(window.Frequencies().size(), 2);
    EXPECT_EQ(window.Frequencies()[0].Hz, 144310000);
    now = now.addSecs(5 * 60);
    // At 11 minutes, B's last report is 11 minutes old, past the 10-minute limit, while A's is 5.
    // Only B is dropped, together with its label.
    window.DropStale();
    ASSERT_EQ(window.Frequencies().size(), 1);
    EXPECT_EQ(window.Frequencies()[0].Id, QStringLiteral("A"));
    EXPECT_EQ(window.Labels.size(), 1);
}
