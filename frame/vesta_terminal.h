// A text terminal: an output pane over a one-line command line. Received text is shown as plain
// text, never interpreted as markup. Keys typed into the output go to the command line; Enter
// there hands the line to OnNewLine. The output keeps its number of lines bounded by MaxLines.
#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

class TVestaTerminal : public QWidget {
    Q_OBJECT
public:
    explicit TVestaTerminal(QWidget *Parent = nullptr);

    QPlainTextEdit *Output = nullptr;
    QLineEdit *Input = nullptr;
    int MaxLines = 500;
    // Sender is the command line.
    std::function<void(QObject *Sender, const QString &Line)> OnNewLine;
    // Enter also writes the line to the output.
    bool LocalEcho = false;

    // The output's lines (an empty output has none).
    QStringList Lines() const;
    void SetLines(const QStringList &Value);
    int LineCount() const;
    QString CommandLine() const;
    void SetCommandLine(const QString &Value);

    // Appends S to the end of the output without a line break of its own: S continues the last
    // line and its own line breaks (LF or CR LF) start new lines. Trims the output to
    // MaxLines - 1 lines first once it has grown to 2 * MaxLines.
    void Write(const QString &S);
    // Keeps the last MaxLines lines, then adds S as a new last line.
    void WriteLn(const QString &S);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void DeleteFirstLines(int Count);
    void EnterPressed();
};
