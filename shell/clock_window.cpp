/*
 * Draws the next serial number and the time into an off-screen pixmap and stretches that pixmap
 * over a child paint box. The paint box only forwards its paint and context-menu events to
 * T_Clock. SetTexts stores new texts and asks for a repaint. The two checkable menu items choose
 * which texts are drawn, and each click saves its state at once. LoadSettings restores the check
 * states, font colour and font name.
 */
#include "shell/clock_window.h"
#include "entry/option_store.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "frame/vesta_settings.h"
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Settings section for the clock's own keys; the font name is read from the General section
// instead.
const QString ClockSection = QStringLiteral("Clock");

}

// The paint box: paints through the clock and opens its pop-up menu.
class TClockPaintBox : public QWidget {
public:
    TClockPaintBox(T_Clock *Owner) : QWidget(Owner), FClock(Owner)
    {
        setObjectName(QStringLiteral("Clock"));
        // Qt does not clear the box before painting, because PaintClock covers its whole rectangle
        // with the stretched picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        Guarded([this] { FClock->PaintClock(); });
    }
    // The menu opens at the screen position of the right-click.
    void contextMenuEvent(QContextMenuEvent *Event) override { FClock->ClockPopUp->popup(Event->globalPos()); }

private:
    T_Clock *FClock;
};

// Example: number 40x20 and time 60x22, both shown, give (60+5) by (2*22+5), that is 65x49.
QSize ClockPictureSize(QSize Current, QSize Number, QSize Time, bool ShowNumber, bool ShowTime)
{
    if (ShowNumber && ShowTime)
        return QSize(qMax(Number.width(), Time.width()) + 5, 2 * qMax(Number.height(), Time.height()) + 5);
    if (ShowNumber)
        return Number + QSize(5, 5);
    if (ShowTime)
        return Time + QSize(5, 5);
    // With neither text shown the picture keeps its size, and PaintClock only fills it with the
    // background.
    return Current;
}

T_Clock::T_Clock(QWidget *Owner, TVestaSettings *Settings) : TVestaForm(Owner, Settings)
{
    setObjectName(QStringLiteral("_Clock"));
    setWindowTitle(QStringLiteral("Clock"));
    SetSizeable(true);
    resize(200, 120);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Clock = new TClockPaintBox(this);
    layout->addWidget(Clock);
    ClockPopUp = new QMenu(this);
    ClockPopUp->setObjectName(QStringLiteral("ClockPopUp"));
    ShowQSOnumber = ClockPopUp->addAction(QStringLiteral("Show QSO number"));
    ShowQSOnumber->setObjectName(QStringLiteral("ShowQSOnumber"));
    ShowTime = ClockPopUp->addAction(QStringLiteral("Show time"));
    ShowTime->setObjectName(QStringLiteral("ShowTime"));
    for (QAction *item : {ShowQSOnumber, ShowTime}) {
        item->setCheckable(true);
        // Both items start checked, so both texts show until LoadSettings reads the stored choice.
        item->setChecked(true);
        connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { ShowTimeClick(item); }); });
    }
    // A 1x1 picture gives Picture.size() a valid value before the first paint, which
    // ClockPictureSize returns when nothing is shown.
    Picture = QPixmap(1, 1);
}

void T_Clock::SetTexts(const QString &Number, const QString &Time)
{
    QSONumberText = Number;
    TimeText = Time;
    // Only schedules a repaint; PaintClock runs from the paint box's paint event.
    Clock->update();
}

void T_Clock::PaintClock()
{
    QFont font(QStringLiteral("Arial"));
    // The text is measured at the box's full height, and the resulting picture is scaled back down
    // into the box. qMax keeps the pixel size positive when the box has zero height.
    font.setPixelSize(qMax(1, Clock->height()));
    font.setFamily(FontName);
    const QFontMetrics metrics(font);
    const bool number = ShowQSOnumber->isChecked();
    const bool time = ShowTime->isChecked();
    const QSize size = ClockPictureSize(Picture.size(), metrics.size(0, QSONumberText), metrics.size(0, TimeText),
                                        number, time);
    // The picture is reallocated only when the measured size changes and is positive.
    if (size != Picture.size() && size.isValid() && !size.isEmpty())
        Picture = QPixmap(size);
    {
        QPainter painter(&Picture);
        // The whole picture is filled first, since a new pixmap holds undefined pixels and an old
        // one holds the previous texts.
        painter.fillRect(QRect(QPoint(0, 0), Picture.size()), palette().color(QPalette::Window));
        painter.setPen(FontColor);
        painter.setFont(font);
        const int ascent = metrics.ascent();
        if (number) {
            // The baseline sits at 1 + ascent, so the glyph tops start one pixel down.
            painter.drawText(QPoint(1, 1 + ascent), QSONumberText);
            if (time)
                painter.drawText(QPoint(1, int(std::nearbyint(Picture.height() / 2.0)) + ascent), TimeText);
        } else if (time) {
            painter.drawText(QPoint(1, 1 + ascent), TimeText);
        }
    }
    // The block above has already ended the picture's painter, so the finished picture is drawn.
    QPainter box(Clock);
    // Stretches the picture to the box's rectangle without keeping its aspect ratio.
    box.drawPixmap(Clock->rect(), Picture);
}

void T_Clock::ShowTimeClick(QAction *)
{
    // The check mark already moved with the click. The options dialog's boxes follow, so that
    // saving the options at exit keeps this choice.
    if (Options) {
        Options->CheckClockShowTime->setChecked(ShowTime->isChecked());
        Options->CheckClockShowQSONumber->setChecked(ShowQSOnumber->isChecked());
    }
    SaveSettings();
    Clock->update();
}

void T_Clock::LoadSettings()
{
    TVestaForm::LoadSettings();
    if (!Settings)
        return;
    // A missing key leaves the item checked.
    ShowQSOnumber->setChecked(Settings->ReadBool(ClockSection, QStringLiteral("ShowQSONumber"), true));
    ShowTime->setChecked(Settings->ReadBool(ClockSection, QStringLiteral("ShowTime"), true));
    const int color = Settings->ReadInteger(ClockSection, QStringLiteral("FontColor"), 0);
    FontColor = ColorFromIni(color);
    FontName = Settings->ReadString(QStringLiteral("General"), QStringLiteral("FontForInputs"), QStringLiteral("Arial"));
    Clock->update();
}

void T_Clock::SaveSettings()
{
    TVestaForm::SaveSettings();
    if (!Settings)
        return;
    // The font name belongs to the General section and is not written here.
    Settings->WriteBool(ClockSection, QStringLiteral("ShowTime"), ShowTime->isChecked());
    Settings->WriteBool(ClockSection, QStringLiteral("ShowQSONumber"), ShowQSOnumber->isChecked());
    Settings->WriteInteger(ClockSection, QStringLiteral("FontColor"), ColorToIni(FontColor));
}
