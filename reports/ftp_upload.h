// FTP uploads on a worker thread: one login per job, the files put one after another into the
// remote folder, every step checked. The worker touches nothing of the windows; the result
// comes back to the GUI thread as a queued signal. User and password go to the library as
// options and never into a URL or a message.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <thread>

struct TFtpFile {
    QString LocalPath;
    QString RemoteName;
};

struct TFtpJob {
    QString Host;  // "name" or "name:port"
    QString User;
    QString Password;
    bool Passive = true;
    QString Directory;  // relative to the login folder; empty: the login folder
    QList<TFtpFile> Files;
    int ConnectTimeoutMs = 15000;
    int ResponseTimeoutSeconds = 15;  // each server answer
    int StallSeconds = 15;            // a transfer without progress
};

struct TFtpResult {
    bool LoggedIn = false;      // the server accepted the login
    bool LoginRefused = false;  // the server refused the user or the password
    bool Ok = false;            // every file arrived
    QString FailedFile;         // the local file whose step failed; empty for the connection
    QString Reason;             // the server's last answer or the library's error text
    QStringList Uploaded;       // remote names that arrived
};

// The user's message of a failed job: ConnectMessage when the login did not succeed, else the
// failing file with the reason; empty when everything arrived.
QString FtpResultMessage(const TFtpResult &Result, const QString &ConnectMessage);

// Runs one job in the calling thread (the worker's body; tests may call it directly).
TFtpResult RunFtpJob(const TFtpJob &Job);

class TFtpUploader : public QObject {
    Q_OBJECT
public:
    explicit TFtpUploader(QObject *Parent = nullptr);
    // Waits for a job still running (at most its timeouts).
    ~TFtpUploader() override;

    bool IsRunning() const { return FRunning; }
    // False (nothing started) while a job runs.
    bool Start(const TFtpJob &Job);

signals:
    void Finished(const TFtpResult &Result);

private:
    std::thread FWorker;
    bool FRunning = false;
};
Q_DECLARE_METATYPE(TFtpResult)
