/*
 * Shows the band map window: a coloured frequency panel on top and a paint box below, with the
 * box's painting and mouse handling all routed through this form's event filter. SetFrequency
 * moves the scale centre in Layout and calls RefreshBandMap. RefreshBandMap lays out the scale for
 * the box height, rebuilds the spot labels from the table using cached text widths, and schedules
 * a repaint. BandMapPaint then draws from Layout alone. Mouse moves and presses record the
 * pointer, and a double click tunes the rig through the entry link to the label under it.
 */
#include "net/band_map_form.h"
#include "core/frequency.h"
#include "frame/handler_guard.h"
#include "net/entry_link.h"
#include "platform/ini_file.h"
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The ini section holding the colour keys that LoadSettings reads.
const QString Section = QStringLiteral("BandMap");

}

T_BandMap::T_BandMap(QWidget *Owner, TVestaSettings *Settings, TBandMapTable *Table, IEntryLink *Entry,
                     TIniFile *Ini)
    : TVestaForm(Owner, Settings), FTable(Table), FEntry(Entry), FIni(Ini)
{
    setObjectName(QStringLiteral("_BandMap"));
    setWindowTitle(QStringLiteral("Band Map"));
    // The form is freed once closed; closeEvent saves settings and notifies OnClosed before that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(120);
    resize(220, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelFrequency = new QWidget(this);
    PanelFrequency->setObjectName(QStringLiteral("PanelFrequency"));
    PanelFrequency->setFixedHeight(50);
    PanelFrequency->setAutoFillBackground(true);
    QPalette panel = PanelFrequency->palette();
    panel.setColor(QPalette::Window, QColor(0, 128, 128));
    PanelFrequency->setPalette(panel);
    auto *panelLayout = new QVBoxLayout(PanelFrequency);
    Frekvenca = new QLabel(QStringLiteral("0.0 kHz"), PanelFrequency);
    Frekvenca->setObjectName(QStringLiteral("Frekvenca"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    Frekvenca->setFont(font);
    QPalette label = Frekvenca->palette();
    label.setColor(QPalette::WindowText, QColor(0, 255, 0));
    Frekvenca->setPalette(label);
    panelLayout->addWidget(Frekvenca);
    layout->addWidget(PanelFrequency);
    BandMap = new QWidget(this);
    BandMap->setObjectName(QStringLiteral("BandMap"));
    // Mouse tracking lets moves without a pressed button reach the filter, so MouseX and MouseY
    // follow the pointer.
    BandMap->setMouseTracking(true);
    BandMap->installEventFilter(this);
    layout->addWidget(BandMap, 1);
    // Row height comes from the paint box font and label height from the 11-point label font.
    // PlaceLabel uses the first to space labels, and BuildLabels uses the second to size label
    // boxes.
    Layout.RowHeight = BandMap->fontMetrics().height();
    Layout.LabelHeight = QFontMetrics(LabelFont()).height();
}

T_BandMap::~T_BandMap() = default;

QFont T_BandMap::LabelFont() const
{
    // The same font is used for measuring in RefreshBandMap and for drawing, so the cached widths
    // match the painted text.
    QFont font = BandMap->font();
    font.setPointSize(11);
    return font;
}

void T_BandMap::LoadSettings()
{
    TVestaForm::LoadSettings();
    // Without an ini file, the colours keep their member defaults.
    if (!FIni)
        return;
    // Each key falls back to its default when absent, and the stored integer is turned into a
    // QColor by WindowsColor.
    auto colour = [this](const char *Key, quint32 Default) {
        return WindowsColor(quint32(FIni->ReadInteger(Section, QLatin1String(Key), int(Default))));
    };
    ScaleColor = colour("ScaleColor", 16777088);
    BackGroundColor = colour("BackGroundColor", 0);
    MarkerColor = colour("MarkerColor", 0xFF0000);
    NewStationColor = colour("NewStationColor", 0x00FF00);
    DupeColor = colour("DupeColor", 0x0000FF);
}

void T_BandMap::SetFrequency(qint64 Hz)
{
    // Only the centre changes here. RefreshBandMap then recomputes the scale bounds from it, so a
    // new frequency also rebuilds the labels.
    Layout.SetFrequency(Hz);
    Frekvenca->setText(FrequencyToKHzText(Hz));
    RefreshBandMap();
}

void T_BandMap::RefreshBandMap()
{
    // The scale is recomputed first because BuildLabels keeps or drops spots by LowKHz and
    // HighKHz.
    Layout.LayoutScale(BandMap->height());
    const QFont font = LabelFont();
    // The width cache is dropped when the label font changes, or once it holds more than 4096
    // texts, which bounds its memory across many distinct spots.
    if (font != FWidthFont || FWidths.size() > 4096) {
        FWidths.clear();
        FWidthFont = font;
    }
    const QFontMetrics metrics(font);
    const auto width = [&](const QString &Text) {
        if (const auto known = FWidths.constFind(Text); known != FWidths.constEnd())
            return *known;
        const int measured = metrics.horizontalAdvance(Text);
        FWidths.insert(Text, measured);
        return measured;
    };
    // Without a table the label list is emptied, so only the scale is painted.
    if (FTable)
        Layout.BuildLabels(*FTable, width);
    else
        Layout.Labels.clear();
    BandMap->update();
}

void T_BandMap::BandMapPaint(QPainter &Painter, int Width, int Height)
{
    Painter.fillRect(0, 0, Width, Height, BackGroundColor);
    Painter.setPen(QPen(ScaleColor, 1));
    Painter.drawLine(75, 0, 75, Height);
    Painter.setFont(LabelFont());

    // h is the rounded vertical middle; for example, a height of 401 gives 201. The marker arrow
    // points at the scale line x=75 there.
    const int h = int(Height / 2.0 + 0.5);
    Painter.setPen(QPen(MarkerColor, 3));
    const QPoint arrow[] = {{75, h}, {60, h - 15}, {65, h}, {60, h + 15}, {75, h}};
    Painter.drawPolyline(arrow, 5);
    Painter.setPen(QPen(ScaleColor, 1));

    const int halfRow = int(Layout.RowHeight / 2.0 + 0.5);
    const QFontMetrics metrics(Painter.font());
    // Ticks run from the first tick to its mirror around the centre. Every 5 kHz gets a longer
    // tick, and every 10 kHz gets its number, right-aligned to the left of x=60.
    for (qint64 k = Layout.FirstTickKHz; k <= Layout.LastTickKHz(); ++k) {
        const int y = Layout.TickY(k);
        Painter.drawLine(k % 5 == 0 ? 65 : 70, y, 75, y);
        if (k % 10 == 0) {
            const QString text = QString::number(k);
            const int width = metrics.horizontalAdvance(text);
            Painter.drawText(QRect(60 - width, y - halfRow, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                             text);
        }
    }
    for (const TBandMapLabel &label : Layout.Labels) {
        // Dupe wins over multiplier, which wins over new station. The multiplier colour is fixed
        // yellow, not read from the ini.
        const QColor colour = label.IsDupe ? DupeColor : label.IsMultiplier ? QColor(Qt::yellow) : NewStationColor;
        Painter.setPen(colour);
        // The width is kept at least 1, so a label with no measured width still gets a rectangle.
        Painter.drawText(QRect(label.Left, label.Top, qMax(1, label.Right - label.Left), label.Bottom - label.Top),
                         Qt::AlignLeft | Qt::AlignTop, label.Display);
        Painter.setPen(QPen(ScaleColor, 1));
        // A line joins the label at x=85 to its spot's own tick, since a stacked label may sit
        // away from its frequency.
        Painter.drawLine(85, label.Y, 75, label.ScaleY);
    }
}

void T_BandMap::BandMapDblClick()
{
    // This uses the position the event filter stored from the double click itself.
    const TBandMapLabel *found = Layout.LabelAt(MouseX, MouseY);
    if (!found || !FEntry)
        return;
    // The label is copied so that the later uses do not depend on Layout.Labels staying unchanged
    // across the entry-link calls.
    const TBandMapLabel label = *found;
    FEntry->SetEntryCall(label.Call);
    // Label frequencies are whole kHz, so the rig is tuned to a whole kHz; for example, 14025
    // gives 14025000 Hz.
    const qint64 hz = label.KHz * 1000;
    QString band, section;
    FrequencyToBandSection(hz, band, section);
    FEntry->TuneRig(hz);
    // The mode is switched only when the band plan gives a section and that section differs from
    // the entry's current mode text.
    if (!section.isEmpty() && section != FEntry->EntryModeText())
        FEntry->TuneRigMode(section);
    FEntry->FocusEntryCall();
}

bool T_BandMap::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == BandMap) {
        switch (Event->type()) {
        case QEvent::Paint: {
            QPainter painter(BandMap);
            BandMapPaint(painter, BandMap->width(), BandMap->height());
            // Paint is consumed here, so the paint box draws nothing of its own.
            return true;
        }
        case QEvent::Resize:
            // A resize recomputes only the scale; label positions change at the next
            // RefreshBandMap.
            Layout.LayoutScale(BandMap->height());
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            const QPoint point = static_cast<QMouseEvent *>(Event)->position().toPoint();
            MouseX = point.x();
            MouseY = point.y();
            break;
        }
        case QEvent::MouseButtonDblClick: {
            const QPoint point = static_cast<QMouseEvent *>(Event)->position().toPoint();
            MouseX = point.x();
            MouseY = point.y();
            // The double click is consumed after the pointer position is stored for
            // BandMapDblClick.
            Guarded([this] { BandMapDblClick(); });
            return true;
        }
        default:
            break;
        }
    }
    return TVestaForm::eventFilter(Watched, Event);
}

void T_BandMap::closeEvent(QCloseEvent *Event)
{
    // Settings are saved before OnClosed runs; WA_DeleteOnClose frees the form after the close.
    Guarded([this] { SaveSettings(); });
    if (OnClosed)
        OnClosed();
    TVestaForm::closeEvent(Event);
}
