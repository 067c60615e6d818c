// An on/off status panel: a short text on OnColor (on) or OffColor (off), such as the PTT
// indicator of the keyer status window.
#pragma once
#include <QColor>
#include <QLabel>

class TVestaStatusDisplay : public QLabel {
    Q_OBJECT
public:
    explicit TVestaStatusDisplay(QWidget *Parent = nullptr);

    QString Text;  // the last text shown
    QColor OnColor = Qt::red;
    QColor OffColor;  // the button face colour

    void ShowStatus(const QString &Text, bool On);
    void SetText(const QString &Text);
    // The panel's present colour.
    QColor PanelColor() const;
};
