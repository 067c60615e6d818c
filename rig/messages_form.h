// The one-line "CW from keyboard" dialog: characters typed into it go straight to the keyer, one
// at a time. The entry window also uses it as the editor of a CW message (another caption, no
// keying).
#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;
class QMenu;
class TCustomKeyer;

class T_MessagesForm : public QDialog {
    Q_OBJECT
public:
    explicit T_MessagesForm(QWidget *Parent = nullptr);

    QLineEdit *Messages = nullptr;
    QMenu *PopUpMessages = nullptr;
    // Speed up and down (the entry window's QRQ and QRS).
    std::function<void()> OnQRQ;
    std::function<void()> OnQRS;

    static QString KeyboardCaption() { return QStringLiteral("CW from keyboard"); }

    // The modal line: typed characters are queued to Keyer; Cancel (Esc) aborts it.
    void SendFromKeyboard(TCustomKeyer *Keyer);
    // Its two halves, for a caller that runs the dialog itself.
    void BeginKeyboard(TCustomKeyer *Keyer);
    void EndKeyboard(int Result);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool KeyPress(QKeyEvent *Event);
    QPointer<TCustomKeyer> FKeyer;
};
