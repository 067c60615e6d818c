// Interim results to the outside: the placeholder expansion shared by the results URL and the
// page templates, the template writer, the one-line "QRG.ini" text, and the HTTP publisher that
// sends one GET per band, one after another, without ever blocking the event loop.
#pragma once
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The values of one band's placeholders.
struct TPublishValues {
    QString Call;        // {callsign}
    QString SentWWL;     // {sent_wwl}
    int ValidQSOs = 0;   // {valid_qsos}
    qint64 TotalScore = 0;  // {total_score}
    int QrgIndex = 0;    // {qrgindex}
    QString Username;    // {username}
    QString ODXCall;     // {odx_call}
    QString ODXWWL;      // {odx_wwl}
    int ODXQRB = 0;      // {odx_qrb}
    QString Frequency;   // {frequency}
};

// Replaces every placeholder, without regard to case. For a URL each value is percent-encoded,
// so that "&", "#", "+" or a blank in a value stays inside that value.
QString ExpandPublishTemplate(const QString &Template, const TPublishValues &Values, bool ForUrl);

// Copies the template file line by line into Output, each line expanded; nothing when the file
// does not exist. Read and written in the code page of the program's text files; lines end in
// CR LF.
void WriteTemplate(QIODevice &Output, const QString &TemplateFile, const TPublishValues &Values);

// The text of "QRG.ini": the frequency in whole kHz with the thousand separator.
QString QRGIniText(qint64 Hz);

// The body of a response as the memo shows it: every "<BR>" (any case) a line break.
QString BodyToMemoText(const QByteArray &Body);

class THttpPublisher : public QObject {
    Q_OBJECT
public:
    explicit THttpPublisher(QObject *Parent = nullptr);
    ~THttpPublisher() override;

    // Per request: the whole transfer's limit; a response still coming then is cut off.
    int TimeoutMs = 30000;
    // The head of a response body that is kept and shown; a longer body is cut off there.
    qint64 MaxBodyBytes = 64 * 1024;
    // Each whole response body is written here (the file replaced); a body cut off is not.
    QString ResultFileName;
    // The two memos of the options: the headers of every response, the last body or the
    // failure lines.
    QString HeaderText;
    QString DetailText;

    bool IsRunning() const { return FRunning; }
    // Empties the memos and sends the GETs one after another; an empty proxy host means no
    // proxy. Finished follows the last one; false (nothing started) while a run is going on.
    bool Start(const QStringList &Urls, const QString &ProxyHost, const QString &ProxyPort);

signals:
    void MemosChanged();
    void Finished();
    // A word for the status line: a response was cut off at its size or time limit.
    void Notice(const QString &Text);

private:
    void Next();
    // Takes what has arrived, up to MaxBodyBytes in all; false when more than that came.
    bool TakeBody();
    QString TooLongText() const;
    // Ends the transfer; its head is shown as the body.
    void CutOff(const QString &Why);
    void ReplyFinished();
    void AppendDetail(const QStringList &Lines);

    QNetworkAccessManager *FManager = nullptr;
    QPointer<QNetworkReply> FReply;
    QTimer *FTimeLimit = nullptr;
    QByteArray FBody;  // the head of the current response
    bool FCut = false;
    QStringList FQueue;
    bool FRunning = false;
};
