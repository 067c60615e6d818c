/*
 * Runs a simulated contest for testing: a window holds the shortest and longest gap in seconds,
 * Start and Stop buttons and a listing of the call library, and a repeating timer posts one
 * contact per tick. TContestSimulator does the posting without the window: it picks a random
 * library row, writes its call, a random received number and its locator into the log form, then
 * synthesises Enter on Call through SendKeyTo. The library is reopened each time the window is
 * shown. A tick posts only when both a library and LogForm exist. Each tick also draws the next
 * gap from the current fields.
 */
#include "entry/simulator.h"
#include "core/call_library.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "frame/handler_guard.h"
#include "platform/messages.h"
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>

namespace {

void SendKeyEvent(QWidget *Target, QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers)
{
    // Only Return carries a text ("\r"); every other key, modifiers included, is sent with empty
    // text, so no character comes with it.
    const QString text = Key == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QKeyEvent event(Type, Key, Modifiers, text);
    // sendEvent delivers at once to Target itself, bypassing the event queue and whatever widget
    // has the keyboard focus.
    QApplication::sendEvent(Target, &event);
}

}

void SendKeyTo(QWidget *Target, int Key, Qt::KeyboardModifiers Modifiers)
{
    if (!Target)
        return;
    // The array's order is the press order; the loop further down walks it backwards to release.
    const std::pair<Qt::KeyboardModifier, int> order[] = {
        {Qt::ControlModifier, Qt::Key_Control}, {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
    // held grows as each modifier goes down, so each event carries the modifiers already pressed:
    // for Ctrl+Shift+X the Ctrl press has Ctrl, the Shift press Ctrl|Shift, and X is pressed and
    // released with Ctrl|Shift.
    Qt::KeyboardModifiers held;
    for (const auto &[modifier, key] : order)
        if (Modifiers & modifier) {
            held |= modifier;
            SendKeyEvent(Target, QEvent::KeyPress, key, held);
        }
    SendKeyEvent(Target, QEvent::KeyPress, Key, held);
    SendKeyEvent(Target, QEvent::KeyRelease, Key, held);
    // Each flag is cleared before its own release is sent, so Shift's release carries Ctrl only
    // and Ctrl's release carries none; modifiers outside these three are never added to held.
    for (int i = 2; i >= 0; --i)
        if (Modifiers & order[i].first) {
            held &= ~order[i].first;
            SendKeyEvent(Target, QEvent::KeyRelease, order[i].second, held);
        }
}

// ---------------------------------------------------------------- TContestSimulator

TContestSimulator::TContestSimulator(TRandom Random) : FRandom(std::move(Random))
{
    // bounded(Low, High) excludes High; when Low is not below High the generator returns Low
    // instead, e.g. (5, 5) gives 5.
    if (!FRandom)
        FRandom = [](int Low, int High) { return Low < High ? int(QRandomGenerator::global()->bounded(Low, High)) : Low; };
}

int TContestSimulator::NextInterval(int MinSeconds, int MaxSeconds) const
{
    // For 5 and 20 seconds the gap is 5000 to 19999 ms; Intervals caps Max at 86400 s, so the
    // product stays within int.
    return FRandom(MinSeconds * 1000, MaxSeconds * 1000);
}

void TContestSimulator::PostContact(const TCallLibrary &Library, T_LogForm &Form) const
{
    // With an empty library nothing is typed and no Enter is sent.
    if (Library.Count() == 0)
        return;
    // High is excluded, so the row index runs from 0 to Count() - 1.
    const TLibraryRow &row = Library.Row(FRandom(0, Library.Count()));
    // Each control is focused through the form before it is written, as typing would; a control
    // that is not a TCaseEdit gets the focus but no text.
    const auto fill = [&Form](QWidget *Control, const QString &Text) {
        Form.FocusEntryControl(Control);
        if (auto *edit = qobject_cast<TCaseEdit *>(Control))
            edit->SetText(Text);
    };
    fill(Form.Call, row.Call);
    // The entry line takes no received number 0: from 1 to 999.
    fill(Form.Received_QSO_number, QString::number(FRandom(1, 1000)));
    fill(Form.Received_WWL, row.WWL);
    // Focus returns to Call so the form is on Call when Enter arrives.
    Form.FocusEntryControl(Form.Call);
    // Enter goes to Call itself, never to whatever window has the keyboard.
    SendKeyTo(Form.Call, Qt::Key_Return);
}

// ---------------------------------------------------------------- T_Simulate

T_Simulate::T_Simulate(QWidget *Parent, TRandom Random)
    : QWidget(Parent, Qt::Window), FSimulator(std::move(Random))
{
    setObjectName(QStringLiteral("_Simulate"));
    setWindowTitle(QStringLiteral("Simulate contest"));
    Edit_MinS = new QLineEdit(QStringLiteral("5"), this);
    Edit_MinS->setObjectName(QStringLiteral("Edit_MinS"));
    Edit_MaxS = new QLineEdit(QStringLiteral("20"), this);
    Edit_MaxS->setObjectName(QStringLiteral("Edit_MaxS"));
    ButtonStart = new QPushButton(QStringLiteral("Start"), this);
    ButtonStop = new QPushButton(QStringLiteral("Stop"), this);
    // Stop stays disabled until Start accepts the intervals; from then on the two buttons are
    // enabled one at a time.
    ButtonStop->setEnabled(false);
    Grid = new QTableWidget(0, 2, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Call"), QStringLiteral("WWL")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Timer = new QTimer(this);
    // The timer repeats; TimerTimer changes its interval on each tick, so the gap varies without a
    // restart.
    Timer->setSingleShot(false);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Post QSO in interval:"), this), 0, 0);
    layout->addWidget(Edit_MinS, 0, 1);
    layout->addWidget(Edit_MaxS, 0, 2);
    layout->addWidget(ButtonStart, 0, 3);
    layout->addWidget(ButtonStop, 0, 4);
    layout->addWidget(Grid, 1, 0, 1, 5);
    connect(ButtonStart, &QPushButton::clicked, this, [this] { Guarded([this] { StartClick(); }); });
    connect(ButtonStop, &QPushButton::clicked, this, [this] { Guarded([this] { StopClick(); }); });
    connect(Timer, &QTimer::timeout, this, [this] { Unasked([this] { TimerTimer(); }); });
}

T_Simulate::~T_Simulate() = default;

void T_Simulate::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    Guarded([this] { OpenLibrary(); });
}

void T_Simulate::OpenLibrary()
{
    // With no file nothing changes: an earlier library and its listing stay, and on a first show
    // FLibrary stays null, so ticks post nothing.
    if (!QFile::exists(TCallLibrary::FileNameOf(QStringLiteral("vhfmstr"))))
        return;
    // The library object is created once and reopened on each show, so the grid lists the file as
    // it is now.
    if (!FLibrary)
        FLibrary = std::make_unique<TCallLibrary>();
    FLibrary->Open(QStringLiteral("vhfmstr"));
    Grid->setRowCount(FLibrary->Count());
    for (int i = 0; i < FLibrary->Count(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(FLibrary->Row(i).Call));
        Grid->setItem(i, 1, new QTableWidgetItem(FLibrary->Row(i).WWL));
    }
}

bool T_Simulate::Intervals(int &MinSeconds, int &MaxSeconds) const
{
    bool okMin = false, okMax = false;
    MinSeconds = Edit_MinS->text().trimmed().toInt(&okMin);
    MaxSeconds = Edit_MaxS->text().trimmed().toInt(&okMax);
    // Both trimmed texts must be integers: "5" and "20" pass; "5" and "5", "0" and "20", or a Max
    // above 86400 all fail.
    return okMin && okMax && MinSeconds >= 1 && MinSeconds < MaxSeconds && MaxSeconds <= 86400;
}

void T_Simulate::StartClick()
{
    int low = 0, high = 0;
    if (!Intervals(low, high)) {
        MessageDlg(QStringLiteral("The interval must be whole seconds, the first at least 1 and below the second."),
                   mtError, mbOK);
        return;
    }
    // The first gap comes from the fields; every later one is set in TimerTimer.
    Timer->start(FSimulator.NextInterval(low, high));
    ButtonStart->setEnabled(false);
    ButtonStop->setEnabled(true);
}

void T_Simulate::StopClick()
{
    Timer->stop();
    ButtonStart->setEnabled(true);
    ButtonStop->setEnabled(false);
}

void T_Simulate::TimerTimer()
{
    int low = 0, high = 0;
    // If the fields were made invalid while running, the previous interval is kept and the timer
    // goes on.
    if (Intervals(low, high))
        Timer->setInterval(FSimulator.NextInterval(low, high));
    if (FLibrary && LogForm)
        FSimulator.PostContact(*FLibrary, *LogForm);
}
