// The shell's small windows: the splash shown while the forms are created, the About box and
// the keyboard-shortcuts help.
#pragma once
#include <QDialog>
#include <QWidget>
#include <functional>

#include <QLabel>
class QProgressBar;

// The program's own picture (splash and About box).
QPixmap ProgramPicture(const QSize &Size);

class T_Uvod : public QWidget {
    Q_OBJECT
public:
    explicit T_Uvod(QWidget *Parent = nullptr);
    QProgressBar *Progress = nullptr;  // maximum 31
    QLabel *Verzija = nullptr;
    void StepProgress(int N);

protected:
    void showEvent(QShowEvent *Event) override;
};

// A label that underlines itself under the mouse and runs OnClick when clicked.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
};

// "mailto:" + Address + "?subject=Tropolog&Body=".
QString MailToText(const QString &Address);

class T_AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit T_AboutBox(QWidget *Parent = nullptr);
    QLabel *Version = nullptr;
    TLinkLabel *LabelEmail = nullptr;
    TLinkLabel *LabelWebPage = nullptr;
    TLinkLabel *LabelMailingList = nullptr;
    // Opens a link (QDesktopServices when empty); tests watch it.
    static std::function<void(const QString &Url)> OpenLink;
};

// Shows the About box modally with the version text.
void ShowAboutBox(const QString &VersionText, QWidget *Parent = nullptr);

class T_KeyboardShortcuts : public QDialog {
    Q_OBJECT
public:
    explicit T_KeyboardShortcuts(QWidget *Parent = nullptr);

protected:
    // Any key closes it.
    void keyPressEvent(QKeyEvent *Event) override;
};
