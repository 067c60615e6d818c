// The main window's dock site: a scroll area whose canvas holds the docked windows at free
// positions. Docking is reparenting into the canvas; the canvas grows with its children so that
// the scroll bars reach every docked window.
#pragma once
#include <QRect>
#include <QScrollArea>

class TVestaDockSite : public QScrollArea {
    Q_OBJECT
public:
    explicit TVestaDockSite(QWidget *Parent = nullptr);
    ~TVestaDockSite() override;

    // Docked windows are children of the canvas; their bounds are in its coordinates.
    QWidget *Canvas() const { return FCanvas; }

    // The live site with this name (letter case ignored), or none.
    static TVestaDockSite *Find(const QString &Name);
    // The visible site under a screen point, leaving out sites inside Dragged.
    static TVestaDockSite *At(QPoint Global, const QWidget *Dragged);
    // The site a control is docked in, or none.
    static TVestaDockSite *Of(const QWidget *Control);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void UpdateExtent();

    QWidget *FCanvas;
};

// Puts Control into Target at Bounds (in Target's coordinates; a site's canvas stands for the
// site), keeping the control's own shown or hidden state. Refused, with false, when Target is
// the control itself or lies inside it.
bool PutIntoParent(QWidget *Control, QWidget *Target, const QRect &Bounds);

// While a window is moved to another parent or its window flags change, Qt hides and shows it;
// those are not the user's doing, and the visibility handlers of the frame ignore them.
class TReparentGuard {
public:
    explicit TReparentGuard(const QWidget *Control);
    ~TReparentGuard();
    TReparentGuard(const TReparentGuard &) = delete;
    TReparentGuard &operator=(const TReparentGuard &) = delete;
    static bool Active(const QWidget *Control);

private:
    const QWidget *FControl;
};

// Name of the control a window sits in, as the placement sections store it: the site's name
// when docked, else the parent's name.
QString ParentControlName(const QWidget *Control);
