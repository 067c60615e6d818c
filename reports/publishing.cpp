/*
 * Fills placeholders for both URLs and template lines, writes expanded templates, and sends GETs
 * one at a time. Start queues the URLs and Next takes them in turn. While a reply runs, readyRead
 * feeds TakeBody, and the single-shot timer or an overlong body calls CutOff. ReplyFinished fills
 * the memos, writes the response file and calls Next again; Finished comes once the queue is
 * empty.
 */
#include "reports/publishing.h"
#include "core/common.h"
#include "platform/atomic_file.h"
#include "platform/text_file.h"
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <utility>

QString ExpandPublishTemplate(const QString &Template, const TPublishValues &V, bool ForUrl)
{
    const QPair<const char *, QString> values[] = {
        {"{callsign}", V.Call},
        {"{sent_wwl}", V.SentWWL},
        {"{valid_qsos}", QString::number(V.ValidQSOs)},
        {"{total_score}", QString::number(V.TotalScore)},
        {"{qrgindex}", QString::number(V.QrgIndex)},
        {"{username}", V.Username},
        {"{odx_call}", V.ODXCall},
        {"{odx_wwl}", V.ODXWWL},
        {"{odx_qrb}", QString::number(V.ODXQRB)},
        {"{frequency}", V.Frequency},
    };
    QString text = Template;
    for (const auto &[name, value] : values) {
        // For a URL each value is percent-encoded before it goes in: a call "AB1CD/P" becomes
        // "AB1CD%2FP". Numbers carry no group separator.
        const QString v = ForUrl ? QString::fromLatin1(QUrl::toPercentEncoding(value)) : value;
        text.replace(QLatin1String(name), v, Qt::CaseInsensitive);
    }
    return text;
}

void WriteTemplate(QIODevice &Output, const QString &TemplateFile, const TPublishValues &Values)
{
    QStringList lines;
    // A missing or unreadable template leaves Output untouched and reports nothing.
    if (!QFileInfo::exists(TemplateFile) || !ReadTextLines(TemplateFile, lines, nullptr))
        return;
    for (const QString &line : std::as_const(lines))
        Output.write(EncodeText(ExpandPublishTemplate(line, Values, false)) + "\r\n");
}

QString QRGIniText(qint64 Hz)
{
    // Hz to kHz, then the default locale's grouping: 144300000 Hz gives 144300, shown as "144,300"
    // in an English locale.
    return QLocale().toString(qint64(RoundHalfEven(double(Hz) / 1000.0)));
}

QString BodyToMemoText(const QByteArray &Body)
{
    QString text = QString::fromUtf8(Body);
    // Only the bare tag matches; "<br/>" or "<br />" stay in the text.
    text.replace(QRegularExpression(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    return text;
}

THttpPublisher::THttpPublisher(QObject *Parent)
    : QObject(Parent), FManager(new QNetworkAccessManager(this)), FTimeLimit(new QTimer(this))
{
    FTimeLimit->setSingleShot(true);
    // The one timer serves each request in turn: Next starts it, ReplyFinished stops it, and when
    // it fires it cuts off whatever reply is current.
    connect(FTimeLimit, &QTimer::timeout, this, [this] {
        CutOff(QStringLiteral("The results server did not finish its answer within %1 s: cut off")
                   .arg(QString::number(TimeoutMs / 1000.0)));
    });
}

THttpPublisher::~THttpPublisher()
{
    // Quietly: no result of a run is reported while the publisher goes.
    if (FReply) {
        // Disconnected first, so the abort's finished signal never reaches ReplyFinished, which
        // would start the next URL and emit signals from an object that is going.
        FReply->disconnect(this);
        FReply->abort();
    }
}

bool THttpPublisher::Start(const QStringList &Urls, const QString &ProxyHost, const QString &ProxyPort)
{
    // A run in progress keeps its queue; false tells the caller that nothing was started.
    if (FRunning)
        return false;
    HeaderText.clear();
    DetailText.clear();
    emit MemosChanged();
    // The port is read as a number; text that is not one gives port 0.
    if (ProxyHost.trimmed().isEmpty())
        FManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        FManager->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, ProxyHost.trimmed(), quint16(ProxyPort.trimmed().toUInt())));
    FQueue = Urls;
    FRunning = true;
    // With an empty list Next emits Finished before Start returns true.
    Next();
    return true;
}

void THttpPublisher::Next()
{
    // Each pass takes one URL. An unusable one gets the same failure lines as a failed GET, and
    // the loop moves on without a request; a valid one starts a GET and returns.
    while (!FQueue.isEmpty()) {
        const QUrl url(FQueue.takeFirst(), QUrl::TolerantMode);
        if (!url.isValid() || url.scheme().isEmpty()) {
            AppendDetail({QStringLiteral("GET Failed !"), QStringLiteral("StatusCode   = 0"),
                          QStringLiteral("ReasonPhrase = Invalid URL")});
            continue;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0 (compatible; ICS)"));
        // Redirects are followed up to five times, but never from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        FBody.clear();
        FCut = false;
        FReply = FManager->get(request);
        // Read as it arrives, so a long or endless answer never piles up in the reply: it holds
        // the head's size at most, and the transfer waits meanwhile.
        FReply->setReadBufferSize(MaxBodyBytes);
        // False from TakeBody means bytes beyond MaxBodyBytes are waiting, so the transfer is cut.
        connect(FReply, &QNetworkReply::readyRead, this, [this] {
            if (!TakeBody())
                CutOff(TooLongText());
        });
        connect(FReply, &QNetworkReply::finished, this, &THttpPublisher::ReplyFinished);
        FTimeLimit->start(TimeoutMs);
        return;
    }
    // Cleared before Finished, so a slot on Finished may call Start again.
    FRunning = false;
    emit Finished();
}

void THttpPublisher::AppendDetail(const QStringList &Lines)
{
    for (const QString &line : Lines) {
        // A line break goes only between lines: "a" followed by "b" and "c" gives three lines,
        // with no leading break in an empty memo.
        if (!DetailText.isEmpty() && !DetailText.endsWith(QLatin1Char('\n')))
            DetailText += QLatin1Char('\n');
        DetailText += line;
    }
    emit MemosChanged();
}

bool THttpPublisher::TakeBody()
{
    QNetworkReply *reply = FReply;
    if (!reply || FCut)
        return true;
    // With the 64 KiB limit, 60000 bytes kept and 10000 waiting, 5536 are read and 4464 remain, so
    // the result is false.
    const qint64 room = MaxBodyBytes - FBody.size();
    if (room > 0)
        FBody += reply->read(room);
    return reply->bytesAvailable() == 0;
}

QString THttpPublisher::TooLongText() const
{
    return QStringLiteral("The results server's answer was longer than %1 KiB: cut off").arg(MaxBodyBytes / 1024);
}

void THttpPublisher::CutOff(const QString &Why)
{
    // Only once per reply, though the timer and readyRead can both ask.
    if (!FReply || FCut)
        return;
    FCut = true;
    emit Notice(Why);
    // Ends in ReplyFinished, which runs before abort returns.
    FReply->abort();
}

void THttpPublisher::ReplyFinished()
{
    QNetworkReply *reply = FReply;
    if (!reply)
        return;
    FTimeLimit->stop();
    // Whatever is still unread when finished arrives is taken here, and an excess still counts as
    // a cut.
    if (!TakeBody() && !FCut) {
        FCut = true;
        emit Notice(TooLongText());
    }
    // Status 0 means no HTTP response at all, such as a failed connection; the reason then comes
    // from errorString.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Moved out, leaving FBody empty for the next request.
    const QByteArray body = std::exchange(FBody, QByteArray());
    // An answer cut off shows its head like a whole one.
    const bool ok = (reply->error() == QNetworkReply::NoError || (FCut && status != 0)) && status >= 200 && status < 300;
    // A response arrived: its body goes into the response file, whole or not at all.
    QString fileError;
    // Written only when a server answered, the body is whole and a file name is set; a write error
    // is added after the memo text.
    if (status != 0 && !FCut && !ResultFileName.isEmpty())
        WriteFileAtomically(ResultFileName, body, &fileError);
    if (ok) {
        // The headers of every successful response pile up in HeaderText, which only Start clears.
        for (const auto &header : reply->rawHeaderPairs()) {
            if (!HeaderText.isEmpty())
                HeaderText += QLatin1Char('\n');
            HeaderText += QString::fromLatin1(header.first + ": " + header.second);
        }
        // The detail memo is replaced, so it holds the last successful body, with any later
        // failure lines after it.
        DetailText = BodyToMemoText(body);
        emit MemosChanged();
    } else {
        if (reason.isEmpty())
            reason = reply->errorString();
        AppendDetail({QStringLiteral("GET Failed !"), QStringLiteral("StatusCode   = %1").arg(status),
                      QStringLiteral("ReasonPhrase = ") + reason});
    }
    // After the body, which replaces the memo's text.
    if (!fileError.isEmpty())
        AppendDetail({fileError});
    // Deleted later, since this runs inside the reply's own finished signal.
    reply->deleteLater();
    // Cleared before Next, so that when the queue is empty the timer, CutOff and TakeBody find no
    // reply.
    FReply = nullptr;
    Next();
}
