// A plain canvas whose picture comes from a painting routine, so the same routine paints the
// window and the saved picture.
#pragma once
#include <QWidget>
#include <functional>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *Parent = nullptr);
    std::function<void(QPainter &Painter, int Width, int Height)> OnPaint;
    // The picture at the box's size on white.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
};
