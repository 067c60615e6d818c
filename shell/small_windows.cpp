/*
 * Builds the shell's small windows: a painted program picture shared by the splash widget and the
 * About dialog, a splash whose progress bar the caller advances in steps, an About dialog whose
 * contact lines are clickable labels, and a help dialog listing keyboard shortcuts. Link clicks in
 * the About dialog go through the static T_AboutBox::OpenLink hook when it is set, otherwise to
 * QDesktopServices. ShowAboutBox builds the dialog on the stack, fills in the version text and
 * runs it modally, so the dialog lives only for the length of that call.
 */
#include "shell/small_windows.h"
#include "shell/version.h"
#include "shell/version_info.h"
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Paints a gradient sky, a mast at one fifth of the width rising from a ground line at four fifths
// of the height, three arcs around the mast top, the ground strip and the name. For 400x220: x =
// 80, base = 176, the mast runs from y 176 up to 66, the arc radii are 27, 55 and 82, and the font
// is 44 px.
QPixmap ProgramPicture(const QSize &Size)
{
    QPixmap picture(Size);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, Size.height());
    sky.setColorAt(0, QColor(20, 40, 110));
    sky.setColorAt(1, QColor(120, 170, 230));
    // The gradient fill covers the whole pixmap, so whatever the new QPixmap held never shows.
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // A mast and the arcs of a signal over the horizon.
    painter.setPen(QPen(Qt::white, 3));
    const int x = Size.width() / 5;
    const int base = Size.height() * 4 / 5;
    painter.drawLine(x, base, x, base - Size.height() / 2);
    for (int r = 1; r <= 3; ++r) {
        const int radius = r * Size.height() / 8;
        // Angles are in sixteenths of a degree, so each arc runs from -45 to +45 degrees and opens
        // to the right of the mast top.
        painter.drawArc(QRect(x - radius, base - Size.height() / 2 - radius, 2 * radius, 2 * radius), -45 * 16, 90 * 16);
    }
    painter.fillRect(QRect(0, base, Size.width(), Size.height() - base), QColor(40, 90, 40));
    QFont font(QStringLiteral("Arial"));
    // Kept at 8 px or more so a very small picture still has legible text; 120 px high gives 24
    // px.
    font.setPixelSize(qMax(8, Size.height() / 5));
    font.setBold(true);
    painter.setFont(font);
    // The text box starts 20 px right of the mast and ends at the ground line, so the centred name
    // never covers the mast or the ground.
    painter.drawText(QRect(x + 20, 0, Size.width() - x - 20, base), Qt::AlignCenter, QStringLiteral("Tropolog"));
    return picture;
}

// ---------------------------------------------------------------- splash

T_Uvod::T_Uvod(QWidget *Parent) : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("_Uvod"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(this);
    picture->setPixmap(ProgramPicture(QSize(400, 220)));
    layout->addWidget(picture);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    // StepProgress clamps to this maximum, so callers may step past 31 without overflowing the
    // bar.
    Progress->setRange(0, 31);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    layout->addWidget(Progress);
    Verzija = new QLabel(this);
    Verzija->setObjectName(QStringLiteral("Verzija"));
    layout->addWidget(Verzija);
}

// The version text is fetched on every show, not in the constructor, so the label stays empty
// until the splash is first shown.
void T_Uvod::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    Verzija->setText(GetVersionText());
}

// Adds N to the current value and caps the result at the maximum: at 30, a step of 5 gives 31.
void T_Uvod::StepProgress(int N)
{
    Progress->setValue(qMin(Progress->maximum(), Progress->value() + N));
}

// ---------------------------------------------------------------- About box

void TLinkLabel::enterEvent(QEnterEvent *Event)
{
    // The font is copied, changed and set back, because font() returns a copy.
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::enterEvent(Event);
}

void TLinkLabel::leaveEvent(QEvent *Event)
{
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::leaveEvent(Event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *Event)
{
    // Any mouse button's release runs OnClick, after the base handler; an empty OnClick is
    // skipped.
    QLabel::mouseReleaseEvent(Event);
    if (OnClick)
        OnClick();
}

// For "a@b" this gives "mailto:a@b?subject=Tropolog&Body="; the address is put in unescaped.
QString MailToText(const QString &Address)
{
    return QStringLiteral("mailto:") + Address + QStringLiteral("?subject=") + QStringLiteral("Tropolog") +
           QStringLiteral("&Body=");
}

// Empty unless set elsewhere, in which case Open falls back to QDesktopServices.
std::function<void(const QString &)> T_AboutBox::OpenLink;

namespace {

void Open(const QString &Url)
{
    if (T_AboutBox::OpenLink)
        T_AboutBox::OpenLink(Url);
    else
        QDesktopServices::openUrl(QUrl(Url));
}

}

T_AboutBox::T_AboutBox(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // Above the floating windows that stay on top (short statistics, QSO map).
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto *layout = new QGridLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(ProgramPicture(QSize(160, 120)));
    // The picture spans rows 0 to 3 of column 0, beside the name, version and description lines.
    layout->addWidget(picture, 0, 0, 4, 1);
    auto *product = new QLabel(QStringLiteral("Tropolog"), this);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    layout->addWidget(product, 0, 1, 1, 2);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    layout->addWidget(Version, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("A contest log for VHF, UHF and microwaves."), this), 2, 1, 1, 2);
    auto *comment = new QLabel(QStringLiteral("Please report bugs and suggestions by e-mail."), this);
    comment->setWordWrap(true);
    layout->addWidget(comment, 3, 1, 1, 2);
    auto *contacts = new QLabel(QStringLiteral("Contacts:"), this);
    contacts->setObjectName(QStringLiteral("LabelContacts"));
    layout->addWidget(contacts, 4, 1);
    // Contact lines start below the heading in row 4; each address that is shown takes the next
    // row.
    int row = 5;
    auto link = [&](const QString &caption, const char *name, const QString &address, bool mail) {
        auto *label = new TLinkLabel(address, this);
        label->setObjectName(QLatin1String(name));
        label->setCursor(Qt::PointingHandCursor);
        // The label's text is read at click time; mail addresses are wrapped by MailToText first.
        label->OnClick = [label, mail] { Open(mail ? MailToText(label->text()) : label->text()); };
        // An address the build does not set hides its line.
        if (!address.isEmpty()) {
            layout->addWidget(new QLabel(caption, this), row, 1);
            layout->addWidget(label, row++, 2);
        } else {
            label->hide();
        }
        // The label is returned even when hidden, so the three link members are never null.
        return label;
    };
    LabelEmail = link(QStringLiteral("E-mail:"), "LabelEmail", QStringLiteral(TROPOLOG_ABOUT_EMAIL), true);
    LabelWebPage = link(QStringLiteral("Web page:"), "LabelWebPage", QStringLiteral(TROPOLOG_ABOUT_WEB_PAGE), false);
    LabelMailingList = link(QStringLiteral("Mailing list:"), "LabelMailingList",
                            QStringLiteral(TROPOLOG_ABOUT_MAILING_LIST), false);
    // Without any address the heading has nothing under it.
    contacts->setVisible(row > 5);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The OK button goes on the first free row: row 8 with all three addresses shown, row 5 with
    // none.
    layout->addWidget(ok, row, 2, Qt::AlignRight);
}

void ShowAboutBox(const QString &VersionText, QWidget *Parent)
{
    // A stack object: exec blocks until the dialog closes, and the dialog is destroyed on return.
    T_AboutBox box(Parent);
    box.Version->setText(VersionText);
    box.exec();
}

// ---------------------------------------------------------------- keyboard shortcuts

T_KeyboardShortcuts::T_KeyboardShortcuts(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_KeyboardShortcuts"));
    setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    // Set on the dialog, so every group box and label created below inherits this font.
    setFont(font);
    struct TGroup {
        const char *Caption;
        std::vector<std::pair<const char *, const char *>> Rows;
    };
    const TGroup groups[] = {
        {"Log editing",
         {{"Space/TAB", "= next field"},
          {"Enter", "= post QSO"},
          {"Alt+M", "= change mode"},
          {"Alt+B", "= change band"},
          {", (comma)", "= RST sent"},
          {". (dot)", "= RST rcvd"},
          {"Alt+E", "= edit QSO"},
          {"Alt+W/F11", "= clear line"},
          {"Alt+N", "= add a note"},
          {"'-' in WWL", "= search by WWL"},
          {"Ctl+Del", "= deletes last QSO"},
          {"Alt+Enter", "= force post QSO"}}},
        {"CW/Voice keyer",
         {{"F1..F10", "= play/key message under F*"},
          {"shift+F1..F10", "= record/set message under F*"},
          {"ESC", "= stops rec/sending message"},
          {"CapsLock", "= toggle PTT ON/OFF"},
          {"Alt+U/UP", "= QRQ"},
          {"Alt+D/DOWN", "= QRS"},
          {"Alt+R", "= toggle repeat ON/OFF"},
          {"Alt+T", "= tune"},
          {"Alt+Y", "= toggle CW/SSB monitor ON/OFF"},
          {"Alt+K", "= CW from keyboard"},
          {"Caps Lock", "= PTT ON/OFF"}}},
        {"DX cluster",
         {{"Alt+A", "= announce DX spot"}, {"Ctrl+S", "= send sked info"}, {"Ctrl+Enter", "= add call to BandMap"}}},
    };
    auto *layout = new QHBoxLayout(this);
    for (const TGroup &group : groups) {
        auto *box = new QGroupBox(QString::fromLatin1(group.Caption), this);
        auto *grid = new QGridLayout(box);
        int row = 0;
        for (const auto &[key, meaning] : group.Rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(key), box), row, 0);
            grid->addWidget(new QLabel(QString::fromLatin1(meaning), box), row++, 1);
        }
        // The stretch row below the last entry keeps the entries packed at the top of each box.
        grid->setRowStretch(row, 1);
        // Top alignment stops shorter groups from stretching to the height of the longest one.
        layout->addWidget(box, 0, Qt::AlignTop);
    }
}

void T_KeyboardShortcuts::keyPressEvent(QKeyEvent *Event)
{
    // Any key, Escape included, is consumed here and closes the dialog as accepted.
    Event->accept();
    accept();
}
