/*
 * Uploads a list of files over FTP with libcurl, using one easy handle configured once per job and
 * reused for each file. HeaderLine collects the server's answers into a TResponse: the last
 * non-empty line, and whether any 230 reply appeared. RunFtpJob turns the curl code, the FTP
 * response code and that record into a TFtpResult, and stops at the first file that fails.
 * TFtpUploader runs RunFtpJob on a std::thread and posts the result back as a queued call on its
 * own thread, which clears FRunning and emits Finished.
 */
#include "reports/ftp_upload.h"
#include "platform/text_file.h"
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <curl/curl.h>
#include <cstdio>
#include <unistd.h>
#include <mutex>

namespace {

// Shared across every transfer of a job; only LastLine is cleared per file, so LoggedIn stays set
// once a login succeeded.
struct TResponse {
    QString LastLine;
    bool LoggedIn = false;
};

size_t HeaderLine(char *Data, size_t Size, size_t Count, void *User)
{
    auto *response = static_cast<TResponse *>(User);
    // Size*Count is the byte length of this header line; trimming drops the line ending.
    const QString line = QString::fromLatin1(Data, qsizetype(Size * Count)).trimmed();
    if (!line.isEmpty()) {
        response->LastLine = line;
        // 230 is the FTP reply for a completed login.
        if (line.startsWith(QLatin1String("230")))
            response->LoggedIn = true;
    }
    // Returning the full length tells libcurl the data was consumed; any other value aborts the
    // transfer.
    return Size * Count;
}

size_t ReadFile(char *Buffer, size_t Size, size_t Count, void *User)
{
    // fread returns 0 at end of file, which ends the upload body.
    return std::fread(Buffer, 1, Size * Count, static_cast<FILE *>(User));
}

QByteArray RemoteUrl(const TFtpJob &Job, const QString &RemoteName)
{
    QByteArray url = "ftp://" + Job.Host.trimmed().toUtf8() + "/";
    QString dir = Job.Directory.trimmed();
    if (dir.startsWith(QLatin1Char('/')))
        url += "%2F";
    for (const QString &part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += QUrl::toPercentEncoding(part) + "/";
    return url + QUrl::toPercentEncoding(RemoteName);
}

void GlobalInit()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe; call_once lets Start on the GUI thread and RunFtpJob on
    // the worker both call this.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QString FtpResultMessage(const TFtpResult &Result, const QString &ConnectMessage)
{
    if (Result.Ok)
        return {};
    if (!Result.LoggedIn)
        return ConnectMessage;
    return QStringLiteral("FTP upload of %1 failed: %2").arg(Result.FailedFile, Result.Reason);
}

TFtpResult RunFtpJob(const TFtpJob &Job)
{
    GlobalInit();
    TFtpResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.Reason = QStringLiteral("No FTP client");
        return result;
    }
    TResponse response;
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray user = Job.User.toUtf8();
    const QByteArray password = Job.Password.toUtf8();
    // Keeps libcurl from using signals for its timeouts, as is required when it runs on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Only the ftp scheme is accepted, so the built URL cannot lead to another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // One CWD per path part, matching the per-part URL built by RemoteUrl.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(Job.ConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(Job.ResponseTimeoutSeconds));
    // A transfer slower than 1 byte per second for StallSeconds is aborted, which catches a
    // stalled upload.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(Job.StallSeconds));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFile);
    // A null FTPPORT selects passive mode; "-" selects active mode on the default address.
    if (Job.Passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, static_cast<char *>(nullptr));
    else
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");

    // Ok starts true, so an empty Files list succeeds with nothing uploaded.
    result.Ok = true;
    for (const TFtpFile &file : Job.Files) {
        const int fd = OpenRegularFile(file.LocalPath, nullptr);
        FILE *local = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
        if (!local) {
            if (fd >= 0)
                ::close(fd);
            result.Ok = false;
            // An earlier file's login is kept, so FtpResultMessage names this file instead of
            // reporting a connection failure.
            result.LoggedIn = result.LoggedIn || response.LoggedIn;
            result.FailedFile = file.LocalPath;
            result.Reason = QStringLiteral("The file cannot be read");
            break;
        }
        std::fseek(local, 0, SEEK_END);
        const long size = std::ftell(local);
        std::fseek(local, 0, SEEK_SET);
        const QByteArray url = RemoteUrl(Job, file.RemoteName);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_READDATA, local);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        // The error buffer and last line are reset per file, so the reason describes only this
        // transfer.
        error[0] = 0;
        response.LastLine.clear();
        const CURLcode code = curl_easy_perform(curl);
        std::fclose(local);
        long status = 0;
        // The last FTP response code; it stays 0 when no answer arrived.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.LoggedIn = result.LoggedIn || response.LoggedIn;
        // Recomputed for each file; true only while no login has succeeded and either curl reports
        // a denied login or the server answered 530.
        result.LoginRefused = !result.LoggedIn && (code == CURLE_LOGIN_DENIED || status == 530);
        // A transfer that the server did not confirm with a 2xx answer did not arrive.
        if (code != CURLE_OK || status < 200 || status >= 300) {
            result.Ok = false;
            result.FailedFile = file.LocalPath;
            QString reason = response.LastLine;
            // On a timeout or a failed connect, curl's text is used because any last server line
            // predates the failure.
            if (reason.isEmpty() || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_CONNECT)
                reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
            result.Reason = reason;
            break;
        }
        result.Uploaded << file.RemoteName;
    }
    // Closing the handle quits the session.
    curl_easy_cleanup(curl);
    return result;
}

TFtpUploader::TFtpUploader(QObject *Parent) : QObject(Parent)
{
    // Registration lets TFtpResult travel through the queued call from the worker thread.
    qRegisterMetaType<TFtpResult>("TFtpResult");
}

TFtpUploader::~TFtpUploader()
{
    // The worker's lambda captures this, so it must finish before the object goes away.
    if (FWorker.joinable())
        FWorker.join();
}

bool TFtpUploader::Start(const TFtpJob &Job)
{
    if (FRunning)
        return false;
    GlobalInit();
    // A finished worker is still joinable; assigning over a joinable std::thread terminates the
    // program, so it is joined first.
    if (FWorker.joinable())
        FWorker.join();
    FRunning = true;
    // Job is captured by copy, so the caller's job may go away while the worker runs.
    FWorker = std::thread([this, Job] {
        const TFtpResult result = RunFtpJob(Job);
        // With this as context the lambda runs on the object's thread, so FRunning is written only
        // there.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                FRunning = false;
                emit Finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}
