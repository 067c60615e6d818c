// The floating host of a dock group: a small frameless tool window with the small caption,
// made when a group floats and released when its group leaves. The whole client area drags it;
// with "Dock" checked in its system menu a drag of its caption takes the group along to a dock
// site.
#pragma once
#include "frame/small_caption_form.h"
#include <QList>

class TVestaDockGroup;

class TVestaDockForm : public TSmallCaptionForm {
    Q_OBJECT
public:
    TVestaDockForm();
    ~TVestaDockForm() override;

    // Outer size of a host whose client area is Client.
    static QSize HostSizeFor(QSize Client);

    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    // Topmost, not topmost, or only brought to the top (see TVestaForm::SetAlwaysOnTop); the
    // groups inside take the new value.
    void SetAlwaysOnTop(bool Value);
    // Whether the group may be dragged out by the caption; mirrored by the "Dock" check.
    bool DockClient() const { return FDockClient; }
    void SetDockClient(bool Value);

    int DockClientCount() const { return int(FClients.size()); }
    QWidget *DockClients(int Index) const { return FClients.value(Index); }
    // A host takes a client only while it has none.
    bool GetSiteInfo(const QWidget *Client) const;
    // Takes Client into the host so that it fills the client area; false when refused.
    bool AddDockClient(QWidget *Client);

    // Notifications from a client.
    void ClientCaptionChanged(QWidget *Client, const QString &Caption);
    void ClientVisibilityChanged(QWidget *Client, bool Visible);

    // Hiding the host hides its groups; showing it shows them.
    void setVisible(bool Visible) override;
    void SysCommand(int Command) override;

protected:
    void CaptionPress(QMouseEvent *Event) override;
    bool DockedColours() const override { return false; }
    bool CaptionActive() const override;
    bool ClientIsCaption() const override { return true; }
    void childEvent(QChildEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // Hides the host and frees it once the current event is done.
    void Release();

    bool FAlwaysOnTop = false;
    bool FDockClient = true;
    bool FReleasing = false;
    bool FDestroying = false;
    QList<QWidget *> FClients;
};

// The caption of a group up to its first line break.
QString FirstCaptionLine(const QString &Caption);
