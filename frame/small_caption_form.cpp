/*
 * Draws and runs a window's own small caption and frame: the title band, the system box, the
 * minimise, maximise and close buttons, and the border used for resizing. All rectangles come from
 * helper functions given the style built from FBorderIcons and FSizeable, and the contents margins
 * keep child widgets out of the frame and caption. A left press is classified by hit test and
 * starts one tracking mode in FTrack. Moves then drag, resize or follow a caption button, and the
 * release ends the mode; a move or size begun from the menu ends at the next press instead. Menu
 * commands reach SysCommand through the event queue, and the caption buttons call it directly.
 */
#include "frame/small_caption_form.h"
#include "frame/dock_drag.h"
#include "frame/dock_site.h"
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {

// The caption colours of the classic Windows scheme the program was drawn for.
const QColor clActiveCaption(0, 0, 128);
const QColor clInactiveCaption(128, 128, 128);
const QColor clCaptionText(255, 255, 255);
const QColor clInactiveCaptionText(192, 192, 192);
const QColor clWindowFrame(0, 0, 0);
const QColor clButtonGrey(0xC0, 0xC0, 0xC0);
const QColor clButtonShadow(0x80, 0x80, 0x80);

// Empty rectangles are skipped, so a helper returning an empty rectangle draws nothing.
void Fill(QPainter &painter, const TWinRect &r, const QColor &colour)
{
    if (!r.IsEmpty())
        painter.fillRect(r.ToQRect(), colour);
}

}

int SystemCaptionHeight()
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

QFont CaptionFont(int CaptionHeight)
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    // The pixel size is three below the caption height, at least 1, and bold only above 19: height
    // 20 gives 17 px bold, height 15 gives 12 px regular.
    font.setPixelSize(std::max(1, CaptionHeight - 3));
    font.setBold(CaptionHeight > 19);
    return font;
}

TSmallCaptionForm::TSmallCaptionForm(QWidget *Parent, Qt::WindowFlags Flags)
    : QWidget(Parent, Flags), CaptionHeight(SmallCaptionHeight(SystemCaptionHeight())), FSystemMenu(new QMenu(this))
{
    // Tracking delivers moves with no button held, so the sizing cursor follows the pointer.
    setMouseTracking(true);
    struct TItem {
        int Id;
        const char *Text;
    };
    const TItem items[] = {
        {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},  {SC_SIZE, "&Size"},   {SC_MINIMIZE, "Mi&nimize"},
        {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},      {SC_CLOSE, "&Close"}, {0, nullptr},
        {CmdAlwaysOnTop, "Always On Top"}, {CmdDock, "Dock"},
    };
    // Entries with no text become separators.
    for (const TItem &item : items) {
        if (!item.Text) {
            FSystemMenu->addSeparator();
            continue;
        }
        QAction *action = FSystemMenu->addAction(QString::fromLatin1(item.Text));
        // The command id is kept in the action's data, which is how SysMenuItem finds the action
        // again.
        action->setData(item.Id);
        const int id = item.Id;
        if (id == CmdAlwaysOnTop || id == CmdDock)
            action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action, id] {
            // The check marks follow the window's state, not the click.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            // Posted rather than run at once, so the command runs from the event loop after the
            // trigger handling has returned.
            PostSysCommand(id);
        });
    }
    // Dock starts checked.
    CheckSysMenuItem(CmdDock, true);
    connect(FSystemMenu, &QMenu::aboutToHide, this, [this] {
        // Once the menu closes, the system box is drawn normally again.
        FSysBoxInverted = false;
        update();
    });
    UpdateMargins();
}

TSmallCaptionForm::~TSmallCaptionForm() = default;

void TSmallCaptionForm::SetBorderIcons(TBorderIcons Icons)
{
    FBorderIcons = Icons;
    UpdateMargins();
    update();
}

void TSmallCaptionForm::SetSizeable(bool Value)
{
    FSizeable = Value;
    UpdateMargins();
    update();
}

TWindowStyle TSmallCaptionForm::Style() const
{
    // A sizeable form adds the thick frame to the plain border.
    TWindowStyle style = FSizeable ? (wsThickFrame | wsBorder) : wsBorder;
    if (FBorderIcons & biSystemMenu)
        style |= wsSysMenu;
    if (FBorderIcons & biMinimize)
        style |= wsMinimizeBox;
    if (FBorderIcons & biMaximize)
        style |= wsMaximizeBox;
    return style;
}

void TSmallCaptionForm::UpdateMargins()
{
    const int f = FrameInset(Style());
    // The frame inset is applied on every side plus the caption on top: inset 3 with caption 14
    // gives a top margin of 17.
    setContentsMargins(f, f + CaptionHeight, f, f);
}

TWinRect TSmallCaptionForm::Caption() const
{
    return CaptionRect(WindowRect(), Style(), CaptionHeight);
}

TWinRect TSmallCaptionForm::ButtonOf(THitCode Hit) const
{
    switch (Hit) {
    case htMinButton:
        return MinButtonRect(Caption(), Style(), CaptionHeight);
    case htMaxButton:
        return MaxButtonRect(Caption(), Style(), CaptionHeight);
    case htClose:
        return CloseButtonRect(Caption(), Style(), CaptionHeight);
    default:
        return {};
    }
}

QSize TSmallCaptionForm::OuterSize(QSize Client) const
{
    const int f = FrameInset(Style());
    // For example, client 200×100 with inset 3 and caption 14 gives 206×120.
    return Client + QSize(2 * f, 2 * f + CaptionHeight);
}

QSize TSmallCaptionForm::MinimumTrackSize() const
{
    return MinTrackSize(Style(), CaptionHeight, ShowSysBox);
}

bool TSmallCaptionForm::ChangeAlwaysOnTop(bool Value, bool Current)
{
    // Turning on, or any change while already topmost, applies Value. Asking for off on a window
    // that is not topmost only raises it and returns Current unchanged. The returned state also
    // sets the menu check.
    if (Topmost() || Value) {
        Current = Value;
        ApplyTopmost(Value);
    } else {
        raise();
    }
    CheckSysMenuItem(CmdAlwaysOnTop, Current);
    return Current;
}

void TSmallCaptionForm::ApplyTopmost(bool Topmost)
{
    FTopmost = Topmost;
    // FTopmost is recorded even when the form is not a window, so FloatingFlags includes it once
    // the form floats; the flags change only for a window whose hint differs.
    if (!isWindow() || bool(windowFlags() & Qt::WindowStaysOnTopHint) == Topmost)
        return;
    const QRect bounds = geometry();
    const bool shown = !isHidden();
    TReparentGuard guard(this); // changing the flags hides the window for a moment
    setWindowFlag(Qt::WindowStaysOnTopHint, Topmost);
    // Geometry and visibility are put back after the flag change.
    setGeometry(bounds);
    if (shown)
        show();
}

Qt::WindowFlags TSmallCaptionForm::FloatingFlags() const
{
    // The floating host is a tool window without a native frame, since this form draws its own.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (FTopmost)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

THitCode TSmallCaptionForm::HitTest(QPoint Local)
{
    const THitCode hit = SmallCaptionHitTest(WindowRect(), Style(), CaptionHeight, ShowSysBox, Local, ClientIsCaption());
    // Any hit other than the system box clears SysMenuOpen, so the next press on the box opens the
    // menu again.
    if (hit != htSysMenu)
        SysMenuOpen = false;
    return hit;
}

QAction *TSmallCaptionForm::SysMenuItem(int Id) const
{
    // Separators are skipped; the first action with the id is returned, or null when there is
    // none.
    for (QAction *action : FSystemMenu->actions())
        if (!action->isSeparator() && action->data().toInt() == Id)
            return action;
    return nullptr;
}

bool TSmallCaptionForm::IsSysMenuItemChecked(int Id) const
{
    const QAction *action = SysMenuItem(Id);
    return action && action->isChecked();
}

void TSmallCaptionForm::CheckSysMenuItem(int Id, bool Checked)
{
    if (QAction *action = SysMenuItem(Id))
        action->setChecked(Checked);
}

void TSmallCaptionForm::UpdateSysMenuItems()
{
    const bool minimised = isMinimized();
    const bool maximised = isMaximized();
    const TWindowStyle style = Style();
    const auto enable = [this](int id, bool on) {
        if (QAction *action = SysMenuItem(id))
            action->setEnabled(on);
    };
    // Move needs the normal state and a frame, and Size also needs a thick frame; Maximize stays
    // enabled while minimised so the window can be brought back.
    enable(SC_MOVE, !minimised && !maximised && FrameInset(style) > 0);
    enable(SC_SIZE, !minimised && !maximised && (style & wsThickFrame));
    enable(SC_MINIMIZE, style & wsMinimizeBox);
    enable(SC_MAXIMIZE, (style & wsMaximizeBox) || minimised);
    enable(SC_RESTORE, maximised);
    enable(SC_CLOSE, true);
    enable(CmdAlwaysOnTop, true);
    enable(CmdDock, true);
}

bool TSmallCaptionForm::ShowOwnSysMenu()
{
    if (!(Style() & wsSysMenu))
        return false;
    // The box stays inverted while the menu is open, until aboutToHide clears it.
    FSysBoxInverted = true;
    update();
    const TWinRect client = ClientRect(WindowRect(), Style(), CaptionHeight);
    // The menu opens one pixel above the client area's top-left, just below the caption.
    const QPoint at = mapToGlobal(QPoint(client.Left, client.Top - 1));
    UpdateSysMenuItems();
    FSystemMenu->popup(at);
    return true;
}

void TSmallCaptionForm::PostSysCommand(int Command)
{
    QMetaObject::invokeMethod(this, [this, Command] { SysCommand(Command); }, Qt::QueuedConnection);
}

void TSmallCaptionForm::SysCommand(int Command)
{
    switch (Command) {
    case SC_CLOSE:
        close();
        break;
    case SC_MINIMIZE:
        if (isWindow())
            showMinimized();
        break;
    case SC_MAXIMIZE:
        if (isWindow())
            showMaximized();
        break;
    case SC_RESTORE:
        if (isWindow())
            showNormal();
        break;
    case SC_MOVE:
    case SC_SIZE:
        // The window follows the mouse until the next click.
        FTrack = Command == SC_MOVE ? tkMenuMove : tkMenuSize;
        // Sizing from the menu always drags the bottom-right corner.
        FTrackHit = htBottomRight;
        FPressGlobal = QCursor::pos();
        FStartGeometry = geometry();
        // Grabbing the mouse keeps the moves coming wherever the pointer goes; the next press ends
        // the mode in mousePressEvent.
        grabMouse();
        break;
    default:
        break;
    }
}

void TSmallCaptionForm::CaptionPress(QMouseEvent *Event)
{
    BeginMove(Event->globalPosition().toPoint());
}

bool TSmallCaptionForm::CaptionActive() const
{
    return isActiveWindow();
}

bool TSmallCaptionForm::DockedColours() const
{
    return !isWindow();
}

void TSmallCaptionForm::BeginMove(QPoint Global)
{
    FTrack = tkMove;
    FPressGlobal = Global;
    FStartGeometry = geometry();
}

void TSmallCaptionForm::EndTracking()
{
    // The mouse is grabbed only in the two menu modes, so only they release it.
    if (FTrack == tkMenuMove || FTrack == tkMenuSize)
        releaseMouse();
    FTrack = tkNone;
    FTrackHit = htNowhere;
    FTrackPressed = false;
}

void TSmallCaptionForm::mousePressEvent(QMouseEvent *Event)
{
    // Any press ends a menu-started move or size and is consumed, so that press starts nothing
    // else.
    if (FTrack == tkMenuMove || FTrack == tkMenuSize) {
        EndTracking();
        return;
    }
    if (Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    const QPoint local = Event->position().toPoint();
    const THitCode hit = HitTest(local);
    switch (hit) {
    case htCaption:
        CaptionPress(Event);
        break;
    case htSysMenu:
        // A press on the box while SysMenuOpen is set only clears the flag, so alternate presses
        // open the menu.
        if (!SysMenuOpen)
            SysMenuOpen = ShowOwnSysMenu();
        else
            SysMenuOpen = false;
        break;
    case htMinButton:
    case htMaxButton:
    case htClose:
        // A caption button acts on release; until then it is only drawn pressed.
        FTrack = tkButton;
        FTrackHit = hit;
        FTrackPressed = true;
        update();
        break;
    default:
        // A maximised window is never resized from its border.
        if (IsSizingHit(hit) && !isMaximized()) {
            FTrack = tkResize;
            FTrackHit = hit;
            FPressGlobal = Event->globalPosition().toPoint();
            FStartGeometry = geometry();
        } else {
            QWidget::mousePressEvent(Event);
        }
        break;
    }
}

void TSmallCaptionForm::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint local = Event->position().toPoint();
    const QPoint global = Event->globalPosition().toPoint();
    switch (FTrack) {
    case tkButton: {
        const bool inside = ButtonOf(FTrackHit).Contains(local);
        // The button looks pressed only while the pointer is inside it, and a repaint happens only
        // when that changes.
        if (inside != FTrackPressed) {
            FTrackPressed = inside;
            update();
        }
        return;
    }
    case tkMove:
    case tkMenuMove:
        // The window moves by the pointer's offset from the press, measured in global coordinates
        // so the window's own motion does not distort it.
        move(FStartGeometry.topLeft() + (global - FPressGlobal));
        return;
    case tkResize:
    case tkMenuSize:
        // The resize starts from the geometry at the press and is kept at least the minimum track
        // size.
        setGeometry(FrameResize(FTrackHit, TWinRect::FromQRect(FStartGeometry), global - FPressGlobal, MinimumTrackSize())
                        .ToQRect());
        return;
    case tkNone:
        // The hover cursor is updated only when nothing is being tracked.
        UpdateHoverCursor(HitTest(local));
        QWidget::mouseMoveEvent(Event);
        return;
    }
}

void TSmallCaptionForm::mouseReleaseEvent(QMouseEvent *Event)
{
    switch (FTrack) {
    case tkButton: {
        const THitCode which = FTrackHit;
        const bool inside = ButtonOf(which).Contains(Event->position().toPoint());
        EndTracking();
        update();
        // The command runs only if the release is inside the pressed button; the maximise button
        // toggles between maximise and restore.
        if (inside) {
            if (which == htMinButton)
                SysCommand(SC_MINIMIZE);
            else if (which == htClose)
                SysCommand(SC_CLOSE);
            else
                SysCommand(isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
        }
        return;
    }
    case tkMove:
    case tkResize:
        EndTracking();
        return;
    case tkMenuMove:
    case tkMenuSize:
        return; // ends with the next press
    case tkNone:
        QWidget::mouseReleaseEvent(Event);
        return;
    }
}

void TSmallCaptionForm::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        const THitCode hit = HitTest(Event->position().toPoint());
        // A double click on the system box closes the window.
        if (hit == htSysMenu) {
            close();
            return;
        }
        if (hit == htCaption && (Style() & wsMaximizeBox) && isWindow()) {
            // The second press of the double click began a drag or a move; the double click wins.
            TDockDrag::Cancel();
            EndTracking();
            SysCommand(isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
            return;
        }
    }
    QWidget::mouseDoubleClickEvent(Event);
}

void TSmallCaptionForm::changeEvent(QEvent *Event)
{
    switch (Event->type()) {
    // The caption shows the activation, the window state and the title, so it is repainted
    // whenever any of them changes.
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
    case QEvent::WindowTitleChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(Event);
}

void TSmallCaptionForm::UpdateHoverCursor(THitCode Hit)
{
    // A maximised window shows no sizing cursor.
    if (isMaximized())
        Hit = htNowhere;
    switch (Hit) {
    case htLeft:
    case htRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case htTop:
    case htBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case htTopLeft:
    case htBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case htTopRight:
    case htBottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void TSmallCaptionForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawFrame(painter);
    // A minimised window draws only its frame.
    if (!isMinimized()) {
        const TWindowStyle style = Style();
        DrawCaption(painter, style & wsSysMenu, style & wsMinimizeBox, CaptionActive(), style & wsMaximizeBox);
    }
}

void TSmallCaptionForm::DrawFrame(QPainter &Painter)
{
    const TWindowStyle style = Style();
    // The button colour fills the whole form and the window colour fills the client area, and the
    // frame is drawn over both.
    Painter.fillRect(rect(), palette().button());
    Painter.fillRect(ClientRect(WindowRect(), style, CaptionHeight).ToQRect(), palette().window());
    // A thick or modal frame is drawn as a raised panel, while a plain border is a one-pixel black
    // outline; the adjust keeps its right and bottom edges inside the widget.
    if (style & (wsThickFrame | wsModalFrame)) {
        qDrawWinPanel(&Painter, rect(), palette(), false, nullptr);
    } else if (style & wsBorder) {
        Painter.setPen(clWindowFrame);
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TSmallCaptionForm::DrawCaption(QPainter &Painter, bool HasSysMenu, bool HasMinBox, bool Active, bool HasMaxBox)
{
    const TWinRect caption = Caption();
    QColor text, back;
    // Inactive captions are grey. Active docked captions take the palette's button colours. Active
    // floating captions use navy with white text.
    if (!Active) {
        text = clInactiveCaptionText;
        back = clInactiveCaption;
    } else if (DockedColours()) {
        text = palette().color(QPalette::ButtonText);
        back = palette().color(QPalette::Button);
    } else {
        text = clCaptionText;
        back = clActiveCaption;
    }
    // A one-pixel frame-coloured line runs under the caption.
    Fill(Painter, {caption.Left, caption.Bottom - 1, caption.Right, caption.Bottom}, clWindowFrame);

    const TWindowStyle flags = (HasSysMenu ? unsigned(wsSysMenu) : 0u) | (HasMinBox ? unsigned(wsMinimizeBox) : 0u)
        | (HasMaxBox ? unsigned(wsMaximizeBox) : 0u);
    // The text band leaves out the space of the buttons present.
    const TWinRect band = CaptionTextBand(caption, flags, CaptionHeight);
    Fill(Painter, band, back);

    if (!band.IsEmpty()) {
        const QFont font = CaptionFont(CaptionHeight);
        const QString title = windowTitle();
        const int width = QFontMetrics(font).horizontalAdvance(title);
        // A narrower title is centred, and a wider one starts at the band's left and is clipped.
        // For example, a band 100 wide with a 60-wide title gives x = Left + 20, and a 130-wide
        // title gives x = Left.
        const int x = band.Left + std::max(0, (band.Width() - width) / 2);
        Painter.save();
        Painter.setClipRect(band.ToQRect());
        Painter.setFont(font);
        Painter.setPen(text);
        Painter.drawText(QRect(x, band.Top, band.Right - x, band.Height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         title);
        Painter.restore();
    }

    // A button looks pressed only while it is tracked and the pointer is inside it.
    const auto pressed = [this](THitCode hit) { return FTrack == tkButton && FTrackHit == hit && FTrackPressed; };
    if (HasSysMenu) {
        DrawSysBox(Painter, FSysBoxInverted);
        // The close button comes with the system menu, not with its own border icon.
        DrawCaptionButton(Painter, 2, pressed(htClose));
    }
    if (HasMinBox)
        DrawCaptionButton(Painter, 0, pressed(htMinButton));
    if (HasMaxBox)
        DrawCaptionButton(Painter, 1, pressed(htMaxButton));
}

void TSmallCaptionForm::DrawSysBox(QPainter &Painter, bool Inverted)
{
    const TWinRect box = SysBoxRect(Caption(), Style(), CaptionHeight, ShowSysBox);
    if (box.IsEmpty())
        return;
    Fill(Painter, box, clButtonGrey);
    Fill(Painter, {box.Right, box.Top, box.Right + 1, box.Bottom}, clWindowFrame);
    const TSysBoxBar bar = SysBoxBar(box, CaptionHeight);
    Fill(Painter, bar.Shadow, clButtonShadow);
    Fill(Painter, bar.Bar, Qt::black);
    Fill(Painter, bar.Inside, Qt::white);
    if (Inverted) {
        Painter.save();
        // XOR with white inverts every pixel of the box.
        Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        Painter.fillRect(box.ToQRect(), Qt::white);
        Painter.restore();
    }
}

void TSmallCaptionForm::DrawCaptionButton(QPainter &Painter, int Which, bool Pressed)
{
    // Which 0 is minimise, 1 is maximise, and any other value is close.
    const THitCode hit = Which == 0 ? htMinButton : Which == 1 ? htMaxButton : htClose;
    const TWinRect button = ButtonOf(hit);
    if (button.IsEmpty())
        return;
    const TButtonPaint paint = CaptionButtonPaint(button, Pressed, CaptionHeight, SystemCaptionHeight());
    for (const TButtonFill &fill : paint.Fills) {
        switch (fill.Colour) {
        case bcWindowFrame:
            Fill(Painter, fill.Rect, clWindowFrame);
            break;
        case bcFace:
            Fill(Painter, fill.Rect, clButtonGrey);
            break;
        case bcShadow:
            Fill(Painter, fill.Rect, clButtonShadow);
            break;
        case bcHighlight:
            Fill(Painter, fill.Rect, Qt::white);
            break;
        }
    }
    TGlyphKind kind = gkCross;
    // Minimise shows a down triangle, maximise an up triangle or the restore glyph when maximised,
    // and close a cross.
    if (Which == 0)
        kind = gkDownTriangle;
    else if (Which == 1)
        kind = isMaximized() ? gkRestore : gkUpTriangle;
    for (const TWinRect &pixels : ButtonGlyph(paint.GlyphArea, kind))
        Fill(Painter, pixels, Qt::black);
}
