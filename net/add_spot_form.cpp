/*
 * Builds a small modal dialog with frequency, call and remarks fields for two announcements: a
 * packet spot sent as a DX cluster line, or a sked sent to the station network. The plain
 * frequency edit and the editable frequency combo box share one row, and each Announce method
 * chooses which one shows. Each Announce method fills the fields, runs the dialog through Run, and
 * on OK hands the joined text to SendClusterLine or SendNetwork. An event filter on every field
 * makes Return, Enter and Space move between fields and Escape cancel.
 */
#include "net/add_spot_form.h"
#include "frame/handler_guard.h"
#include "net/network_communication.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QHBoxLayout>

namespace {

// Typing in upper case.
class TUpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place to upper case and accepts any input, so the edit holds upper case
    // whether it is typed or pasted; the length limit is left to setMaxLength.
    State validate(QString &Input, int &) const override
    {
        Input = Input.toUpper();
        return Acceptable;
    }
};

}

T_AddSpot::T_AddSpot(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_AddSpot"));
    setWindowTitle(QStringLiteral("Add spot"));
    auto *form = new QFormLayout(this);
    Frequency = new QLineEdit(this);
    Frequency->setObjectName(QStringLiteral("Frequency"));
    ComboBoxFrequency = new QComboBox(this);
    ComboBoxFrequency->setObjectName(QStringLiteral("ComboBoxFrequency"));
    ComboBoxFrequency->setEditable(true);
    // The combo box starts hidden. AnnounceSked shows it in place of Frequency, and
    // AnnouncePacketSpot swaps back.
    ComboBoxFrequency->hide();
    auto *frequencyPlace = new QWidget(this);
    auto *stack = new QHBoxLayout(frequencyPlace);
    // Zero margins keep whichever frequency widget is visible aligned with the other form rows.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(Frequency);
    stack->addWidget(ComboBoxFrequency);
    form->addRow(QStringLiteral("Frequency"), frequencyPlace);
    Callsign = new QLineEdit(this);
    Callsign->setObjectName(QStringLiteral("Callsign"));
    Callsign->setMaxLength(14);
    Callsign->setValidator(new TUpperValidator(Callsign));
    form->addRow(QStringLiteral("Callsign"), Callsign);
    Remarks = new QLineEdit(this);
    Remarks->setObjectName(QStringLiteral("Remarks"));
    Remarks->setMaxLength(30);
    form->addRow(QStringLiteral("Remarks"), Remarks);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every field, including the hidden combo, goes through eventFilter, so keys behave the same
    // whichever frequency widget is shown.
    for (QWidget *edit : {static_cast<QWidget *>(Frequency), static_cast<QWidget *>(Callsign),
                          static_cast<QWidget *>(Remarks), static_cast<QWidget *>(ComboBoxFrequency)})
        edit->installEventFilter(this);
}

T_AddSpot::~T_AddSpot() = default;

int T_AddSpot::Run()
{
    // When the Execute hook is set, it replaces the modal exec. Callers compare either result with
    // QDialog::Accepted.
    return Execute ? Execute() : exec();
}

void T_AddSpot::AnnouncePacketSpot(const QString &KHz, const QString &Call, const QString &RemarksText)
{
    Frequency->show();
    ComboBoxFrequency->hide();
    Frequency->setText(KHz);
    Callsign->setText(Call.toUpper());
    Remarks->setText(RemarksText);
    setWindowTitle(QStringLiteral("Announce packet spot"));
    Callsign->setFocus();
    // Cancel or Escape returns without sending anything.
    if (Run() != QDialog::Accepted)
        return;
    // The line is built from the edits after the dialog closes, so the operator's changes are
    // sent. For example, 14025.5, K1ABC and "tnx" give "DX 14025.5 K1ABC tnx".
    if (SendClusterLine)
        SendClusterLine(QStringLiteral("DX ") + Frequency->text() + QLatin1Char(' ') + Callsign->text() +
                        QLatin1Char(' ') + Remarks->text());
}

void T_AddSpot::AnnounceSked(const QString &Call, const QString &RemarksText)
{
    Callsign->setText(Call.toUpper());
    Remarks->setText(RemarksText);
    // The cursor goes to the end of the remarks so that typing appends to the given text.
    Remarks->setCursorPosition(Remarks->text().size());
    Frequency->hide();
    ComboBoxFrequency->show();
    ComboBoxFrequency->clear();
    if (SkedFrequencies)
        for (qint64 hz : SkedFrequencies())
            ComboBoxFrequency->addItem(QString::number(double(hz) / 1000.0, 'f', 2));
    // The frequency used last time is offered again even when it is not in the list, since the
    // combo is editable.
    ComboBoxFrequency->setCurrentText(LastSkedFrequency);
    ComboBoxFrequency->setFocus();
    setWindowTitle(QStringLiteral("Announce sked"));
    const int result = Run();
    // The frequency is remembered whether or not the dialog was accepted.
    LastSkedFrequency = ComboBoxFrequency->currentText();
    if (result == QDialog::Accepted && SendNetwork)
        SendNetwork(nmSked, ComboBoxFrequency->currentText() + QLatin1Char(' ') + Callsign->text() + QLatin1Char(' ') +
                                Remarks->text());
}

bool T_AddSpot::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const auto *key = static_cast<QKeyEvent *>(Event);
    // Return or Enter in Remarks accepts the dialog. In any other field it only moves focus on, so
    // OK comes after the last field.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (Watched == Remarks)
            accept();
        else
            focusNextChild();
        return true;
    }
    // Space moves on in every field except Remarks, where it is typed as text; calls and
    // frequencies therefore cannot contain a space.
    if (key->key() == Qt::Key_Space && Watched != Remarks) {
        focusNextChild();
        return true;
    }
    // Escape is handled here because the filter sees the key before the dialog does.
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
