/*
 * Builds the keyer settings dialog: one tab of ten upper-cased CW message edits beside a macro
 * legend, and one tab of ten voice-file edits with browse buttons. The constructor fills each edit
 * from the INI file or from the designed defaults, and the destructor writes all twenty back. A
 * double-click on a legend label is caught by eventFilter and appends that macro's code to
 * whichever edit inside the dialog has focus.
 */
#include "rig/keyer_form.h"
#include "frame/handler_guard.h"
#include "platform/ini_file.h"
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString CWSection = QStringLiteral("CWKeyer");
const QString SSBSection = QStringLiteral("SSBKeyer");

// Gives the array index for a key name, or 0 for none. "F3" and "F03" both give 3, while "F11",
// "f3" and "F" give 0.
int KeyNumber(const QString &Key)
{
    if (!Key.startsWith(QLatin1Char('F')))
        return 0;
    bool ok = false;
    const int n = Key.mid(1).toInt(&ok);
    return ok && n >= 1 && n <= 10 ? n : 0;
}

// Upper case as typed, the caret kept.
void MakeUpperCase(QLineEdit *Edit)
{
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit](const QString &Text) {
        const QString upper = Text.toUpper();
        if (upper == Text)
            return;
        // setText moves the caret to the end, so the caret is saved and restored. setText emits no
        // textEdited, so this handler does not re-enter itself, and the early return leaves text
        // that is already upper case untouched.
        const int caret = Edit->cursorPosition();
        Edit->setText(upper);
        Edit->setCursorPosition(caret);
    });
}

}

QString T_Keyer::DesignedCWText(int N)
{
    static const char *texts[] = {"",
                                  "CQ CQ TEST DE $M  $M  $M  TEST K",
                                  "CFM 73 TU  QRZ? DE $M TEST K",
                                  "LOC  LOC? BK",
                                  "$C $H $R $N / $U BK",
                                  "$C $H $R $N  $R $N / $U  $U BK",
                                  "$C ? $H $R $N IN $U K",
                                  "$C ? AGN BK",
                                  "CQ CQ CQ TEST DE $M $M $M",
                                  "CQ CQ CQ TEST DE $M $M $M PSE K",
                                  ""};
    // Index 0 and index 10 hold empty strings, so F10 starts blank; any N outside 1..10 returns a
    // null string.
    return N >= 1 && N <= 10 ? QString::fromLatin1(texts[N]) : QString();
}

QString T_Keyer::DesignedSSBFile(int N)
{
    // There is no range check here: N = 3 gives "message3.wav".
    return QStringLiteral("message%1.wav").arg(N);
}

T_Keyer::T_Keyer(QWidget *Parent, TIniFile *MainIni) : QDialog(Parent), FMainIni(MainIni)
{
    setObjectName(QStringLiteral("_Keyer"));
    setWindowTitle(QStringLiteral("Keyer settings"));
    PageControl = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);

    auto *cwPage = new QWidget;
    auto *cwGrid = new QGridLayout(cwPage);
    auto *ssbPage = new QWidget;
    auto *ssbGrid = new QGridLayout(ssbPage);
    // Row n-1 of each tab holds key Fn, stored at index n so that CWEdits[n] and SSBEdits[n] match
    // the key. The INI key is "MessageFn" in the CWKeyer or SSBKeyer section, and the designed
    // value is used when that key is missing or there is no INI.
    for (int n = 1; n <= 10; ++n) {
        const QString key = QStringLiteral("F%1").arg(n);
        cwGrid->addWidget(new QLabel(key + QLatin1Char(':')), n - 1, 0);
        QLineEdit *cw = new QLineEdit(cwPage);
        cw->setObjectName(key);
        MakeUpperCase(cw);
        cw->setText(MainIni ? MainIni->ReadString(CWSection, QStringLiteral("MessageF%1").arg(n), DesignedCWText(n))
                            : DesignedCWText(n));
        cwGrid->addWidget(cw, n - 1, 1);
        CWEdits[n] = cw;

        ssbGrid->addWidget(new QLabel(key + QLatin1Char(':')), n - 1, 0);
        QLineEdit *ssb = new QLineEdit(ssbPage);
        ssb->setObjectName(key + QLatin1Char('S'));
        ssb->setText(MainIni ? MainIni->ReadString(SSBSection, QStringLiteral("MessageF%1").arg(n), DesignedSSBFile(n))
                             : DesignedSSBFile(n));
        ssbGrid->addWidget(ssb, n - 1, 1);
        auto *browse = new QPushButton(QStringLiteral("..."), ssbPage);
        connect(browse, &QPushButton::clicked, this, [this, ssb] {
            Guarded([&] {
                const QString name = QFileDialog::getOpenFileName(this, QString(), ssb->text(),
                                                                  QStringLiteral("Wave files (*.wav)"));
                // A cancelled file dialog returns an empty name, which leaves the edit as it was.
                if (!name.isEmpty())
                    ssb->setText(name);
            });
        });
        ssbGrid->addWidget(browse, n - 1, 2);
        SSBEdits[n] = ssb;
    }
    // The macro legend.
    const QStringList legend = {QStringLiteral("$M - my call"),   QStringLiteral("$C - ur call"),
                                QStringLiteral("$E - call correction"),
                                QStringLiteral("$H - GA (12-18 GMT), \nGE (18-24 GMT), \nGM (00-12 GMT)"),
                                QStringLiteral("$R - RSTsent"),   QStringLiteral("$N - NRsent"),
                                QStringLiteral("$U - my UL")};
    for (int i = 0; i < legend.size(); ++i) {
        auto *label = new QLabel(legend[i], cwPage);
        label->setObjectName(QStringLiteral("LabelMacro%1").arg(i + 1));
        // eventFilter recognises the label through MacroLabels; row i places it beside the F(i+1)
        // edit.
        label->installEventFilter(this);
        cwGrid->addWidget(label, i, 2);
        MacroLabels << label;
    }
    PageControl->addTab(cwPage, QStringLiteral("CW messages"));
    PageControl->addTab(ssbPage, QStringLiteral("SSB messages"));
}

T_Keyer::~T_Keyer()
{
    if (!FMainIni)
        return;
    // All twenty texts are written, including those still at their defaults.
    Guarded([this] {
        for (int n = 1; n <= 10; ++n) {
            FMainIni->WriteString(CWSection, QStringLiteral("MessageF%1").arg(n), CWEdits[n]->text());
            FMainIni->WriteString(SSBSection, QStringLiteral("MessageF%1").arg(n), SSBEdits[n]->text());
        }
    });
}

QLineEdit *T_Keyer::CWMessage(const QString &Key) const
{
    const int n = KeyNumber(Key);
    return n ? CWEdits[n] : nullptr;
}

QLineEdit *T_Keyer::SSBMessage(const QString &Key) const
{
    const int n = KeyNumber(Key);
    return n ? SSBEdits[n] : nullptr;
}

QLineEdit *T_Keyer::ActiveEdit() const
{
    QWidget *focus = focusWidget();
    auto *edit = qobject_cast<QLineEdit *>(focus);
    // focusWidget is the child that has, or last had, focus in this window, so an edit clicked
    // before the double-click still counts. The ancestor check limits the result to this dialog's
    // own edits, CW or SSB.
    return edit && isAncestorOf(edit) ? edit : nullptr;
}

void T_Keyer::MacroLabelDblClick(QLabel *Label)
{
    QLineEdit *edit = ActiveEdit();
    if (!edit)
        return;
    const QString text = Label->text();
    // The code is the label text up to and including its first space: "$M - my call" appends "$M
    // ", which keeps consecutive macros apart. A label with no space is appended whole.
    const int space = int(text.indexOf(QLatin1Char(' ')));
    edit->setText(edit->text() + (space < 0 ? text : text.left(space + 1)));
    edit->setCursorPosition(int(edit->text().size()));
}

bool T_Keyer::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *label = qobject_cast<QLabel *>(Watched);
    if (!label || !MacroLabels.contains(label))
        return QDialog::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonDblClick:
        // Returning true consumes the double-click.
        Guarded([&] { MacroLabelDblClick(label); });
        return true;
    case QEvent::Enter:
    case QEvent::Leave: {
        QFont font = label->font();
        // Leave always clears the underline; Enter underlines only while an edit has focus, that
        // is, only when a double-click would insert something.
        font.setUnderline(Event->type() == QEvent::Enter && ActiveEdit());
        label->setFont(font);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}
