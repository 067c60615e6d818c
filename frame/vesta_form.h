// Base of the tool windows that the main window opens on demand (clock, band map, multiplier
// window, packet spots, chat): a frameless tool window with the small caption, the system-menu
// commands "Always On Top" and "Dock", a dock drag when the caption is pressed, and its
// placement stored and restored through a TVestaSettings object.
#pragma once
#include "frame/dock_drag.h"
#include "frame/small_caption_form.h"
#include <QPointer>

class TVestaSettings;

class TVestaForm : public TSmallCaptionForm, public TDockClient {
    Q_OBJECT
public:
    // Owner: the main window; Settings is not owned. Create descendants with Create<>, which
    // loads the settings once the whole object exists.
    TVestaForm(QWidget *Owner, TVestaSettings *Settings);
    ~TVestaForm() override;

    template <class TForm, class... TArgs>
    static TForm *Create(QWidget *Owner, TVestaSettings *Settings, TArgs &&...Args)
    {
        auto *form = new TForm(Owner, Settings, static_cast<TArgs &&>(Args)...);
        form->LoadSettings();
        return form;
    }

    TVestaSettings *Settings = nullptr;

    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    // When the window is topmost or Value is true, it becomes topmost (true) or not (false);
    // when it is not topmost and Value is false, it is only brought to the top. The check of
    // "Always On Top" follows.
    void SetAlwaysOnTop(bool Value);
    // A caption press starts a dock drag (true) or moves the window (false); the "Dock" item
    // shows it.
    bool CanDock() const { return FCanDock; }
    void SetCanDock(bool Value);
    // Always false; kept for the stored form designs.
    bool Lock() const { return false; }
    void SetLock(bool) {}

    // Restore and store the placement under the window's name; descendants add their own keys
    // after calling these.
    virtual void LoadSettings();
    virtual void SaveSettings();

    // The site (or any control) becomes the parent and the window takes Rect.
    void Dock(QWidget *NewDockSite, const QRect &Rect);

    QWidget *DockControl() override { return this; }
    void ManualDock(TVestaDockSite *Site, const QRect &Bounds) override;
    void ManualFloat(const QRect &ScreenRect) override;

    void SysCommand(int Command) override;

protected:
    void CaptionPress(QMouseEvent *Event) override;

private:
    QPointer<QWidget> FOwner;
    bool FAlwaysOnTop = false;
    bool FCanDock = true;
};
