// The keyer settings form: the ten CW message texts (F1 to F10) with the legend of the macros,
// and the ten voice message files (F1S to F10S). The texts are read from the main INI file when
// the form is made and written back when it is destroyed at the program's end.
#pragma once
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QTabWidget;
class TIniFile;

class T_Keyer : public QDialog {
    Q_OBJECT
public:
    // MainIni: where the texts live (not owned; null: they are not kept).
    explicit T_Keyer(QWidget *Parent = nullptr, TIniFile *MainIni = nullptr);
    ~T_Keyer() override;

    QTabWidget *PageControl = nullptr;
    // Index 1 to 10; index 0 is unused.
    std::array<QLineEdit *, 11> CWEdits{};
    std::array<QLineEdit *, 11> SSBEdits{};
    QList<QLabel *> MacroLabels;

    // The edit of a key name "F1" ... "F10" (null for any other).
    QLineEdit *CWMessage(const QString &Key) const;
    QLineEdit *SSBMessage(const QString &Key) const;

    static QString DesignedCWText(int N);
    static QString DesignedSSBFile(int N);

    // A macro label double-clicked: its code goes to the end of the edit that has the focus.
    void MacroLabelDblClick(QLabel *Label);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLineEdit *ActiveEdit() const;
    TIniFile *FMainIni;
};
