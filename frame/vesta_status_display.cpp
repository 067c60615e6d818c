/*
 * A QLabel drawn as a raised panel whose background switches between OnColor and OffColor.
 * ShowStatus sets the palette's Window role, which the auto-filled background paints, and then
 * sets the text.
 */
#include "frame/vesta_status_display.h"

TVestaStatusDisplay::TVestaStatusDisplay(QWidget *Parent) : QLabel(Parent)
{
    OffColor = palette().color(QPalette::Button);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
}

void TVestaStatusDisplay::ShowStatus(const QString &Text, bool On)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, On ? OnColor : OffColor);
    setPalette(palette);
    SetText(Text);
}

void TVestaStatusDisplay::SetText(const QString &Text)
{
    setText(Text);
    this->Text = Text;
    update();
}

QColor TVestaStatusDisplay::PanelColor() const
{
    return palette().color(QPalette::Window);
}
