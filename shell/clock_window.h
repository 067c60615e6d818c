// The clock tool window: the next serial number and the UTC time in large digits, drawn on an
// off-screen picture that is stretched over the window. It has no timer: the entry window's clock
// tick hands it the texts (SetTexts). A pop-up menu shows or hides either text.
#pragma once
#include "frame/vesta_form.h"
#include <QColor>
#include <QPixmap>

class QAction;
class QMenu;

// The picture size for the texts shown: both, the larger width + 5 by twice the larger height
// + 5; one, its size + 5 each way; neither, Current.
QSize ClockPictureSize(QSize Current, QSize Number, QSize Time, bool ShowNumber, bool ShowTime);

class T_Clock : public TVestaForm {
    Q_OBJECT
public:
    T_Clock(QWidget *Owner, TVestaSettings *Settings);

    QWidget *Clock = nullptr;  // the paint box
    QMenu *ClockPopUp = nullptr;
    QAction *ShowQSOnumber = nullptr;
    QAction *ShowTime = nullptr;
    QString QSONumberText;
    QString TimeText;
    QColor FontColor = Qt::black;
    QString FontName = QStringLiteral("Arial");
    QPixmap Picture;

    void SetTexts(const QString &Number, const QString &Time);
    void ShowTimeClick(QAction *Item);
    void LoadSettings() override;
    void SaveSettings() override;

    // Draws the texts on the picture and the picture over the paint box.
    void PaintClock();

private:
    friend class TClockPaintBox;
};
