// A text terminal: an output pane over a one-line command line. Received text is shown as plain
// text, never interpreted as markup. Keys typed into the output go to the command line; Enter
// there hands the line to OnNewLine. The output keeps its number of lines bounded by MaxLines and
// the length of each line by MaxLineLength.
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
    // A line that grows beyond this many characters goes on as a new line, so text without line
    // breaks never makes one huge line.
    int MaxLineLength = 2048;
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
    // Shows S at the end of the output as text still arriving (a prompt without its line end):
    // the next Write, WriteLn or WritePending takes it away before it writes.
    void WritePending(const QString &S);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void DeleteFirstLines(int Count);
    void RemovePending();
    // Appends S (trimming first as Write does) and gives the number of characters added.
    qsizetype Append(const QString &S);
    // Text with its line breaks as the document takes them and a break wherever a line would
    // grow beyond MaxLineLength, given that the output's last line holds LastLength characters.
    QString Broken(const QString &S, qsizetype LastLength) const;
    qsizetype LastLineLength() const;
    qsizetype FPendingLength = 0;
    void EnterPressed();
};
