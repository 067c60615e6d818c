/*
 * Keeps the colour in the palette's Window role, so the auto-filled background shows it. The
 * constructor sets the palette directly and fires no OnChange. SetColor is the one path for later
 * changes, whether from code or from the dialog.
 */
#include "frame/vesta_color.h"
#include "frame/handler_guard.h"
#include <QColorDialog>
#include <QMouseEvent>

TVestaColor::TVestaColor(QWidget *Parent) : QFrame(Parent), FColor(Qt::green)
{
    resize(30, 16);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FColor);
    setPalette(palette);
    FColorDialog = new QColorDialog(this);
}

void TVestaColor::SetColor(const QColor &Value)
{
    // An equal colour ends here, so a dialog accepted without a change fires nothing.
    if (Value == FColor)
        return;
    FColor = Value;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FColor);
    setPalette(palette);
    if (OnChange)
        Guarded([this] { OnChange(this); });
}

void TVestaColor::mouseDoubleClickEvent(QMouseEvent *Event)
{
    QFrame::mouseDoubleClickEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    FColorDialog->setCurrentColor(FColor);
    if (FColorDialog->exec() == QDialog::Accepted)
        SetColor(FColorDialog->selectedColor());
}

QColor WindowsColor(quint32 Value)
{
    // Example: 0x0000FF gives red 255, green 0, blue 0.
    return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}
