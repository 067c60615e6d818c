// The contest simulator: at random intervals it types a station of the VHF call library into
// the entry line (call, received number, locator) and presses Enter in Call, so that the entry
// line's own Enter stores the contact. A test aid, reached from the hidden Test menu.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TCallLibrary;
class T_LogForm;

// A random whole number from Low up to, not including, High.
using TRandom = std::function<int(int Low, int High)>;

// Synthesised key input: the modifiers pressed (Ctrl, Shift, Alt), the key pressed and released,
// the modifiers released (Alt, Shift, Ctrl), all sent to Target only.
void SendKeyTo(QWidget *Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

// What the simulator does, without its window.
class TContestSimulator {
public:
    explicit TContestSimulator(TRandom Random);

    // The interval in ms for Min and Max seconds: from Min x 1000 up to Max x 1000.
    int NextInterval(int MinSeconds, int MaxSeconds) const;
    // Types one station of the library into the entry window and presses Enter in Call; nothing
    // without a library row.
    void PostContact(const TCallLibrary &Library, T_LogForm &Form) const;

private:
    TRandom FRandom;
};

class T_Simulate : public QWidget {
    Q_OBJECT
public:
    // Random: the generator (the system's when empty).
    explicit T_Simulate(QWidget *Parent = nullptr, TRandom Random = {});
    ~T_Simulate() override;

    QLineEdit *Edit_MinS = nullptr;
    QLineEdit *Edit_MaxS = nullptr;
    QPushButton *ButtonStart = nullptr;
    QPushButton *ButtonStop = nullptr;
    QTableWidget *Grid = nullptr;
    QTimer *Timer = nullptr;

    // Opens "vhfmstr" of the program folder when it is there and lists it.
    void OpenLibrary();
    // Start refuses (with a message) intervals that are not whole seconds, 1 <= Min < Max.
    void StartClick();
    void StopClick();
    void TimerTimer();
    const TCallLibrary *Library() const { return FLibrary.get(); }

protected:
    void showEvent(QShowEvent *Event) override;

private:
    bool Intervals(int &MinSeconds, int &MaxSeconds) const;
    TContestSimulator FSimulator;
    std::unique_ptr<TCallLibrary> FLibrary;
};
