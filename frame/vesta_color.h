// A colour swatch: a small sunken panel in its colour; a double-click opens a colour dialog
// preset with it. Every change of the colour fires OnChange, from the dialog or from code.
#pragma once
#include <QColor>
#include <QFrame>
#include <functional>

class QColorDialog;

// A colour stored as a Windows colour integer (red in the low byte, then green and blue), as the
// INI files keep colours.
QColor WindowsColor(quint32 Value);

class TVestaColor : public QFrame {
    Q_OBJECT
public:
    explicit TVestaColor(QWidget *Parent = nullptr);

    QColor Color() const { return FColor; }
    // Fires OnChange when the colour differs from the present one.
    void SetColor(const QColor &Value);

    // Owned by the swatch.
    QColorDialog *ColorDialog() const { return FColorDialog; }

    std::function<void(TVestaColor *Sender)> OnChange;

protected:
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    QColor FColor;
    QColorDialog *FColorDialog = nullptr;
};
