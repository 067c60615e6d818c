/*
 * Both the window and an off-screen image are painted by the one OnPaint routine, given the box's
 * current width and height, on white.
 */
#include "reports/paint_box.h"
#include "frame/handler_guard.h"
#include <QPainter>

TPaintBox::TPaintBox(QWidget *Parent) : QWidget(Parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

QImage TPaintBox::Render() const
{
    // At least one pixel each way, so a box not yet laid out still gives a paintable image.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    if (OnPaint)
        OnPaint(painter, width(), height());
    return image;
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (OnPaint)
        Guarded([&] { OnPaint(painter, width(), height()); });
}
