#include "reports/results_publishing.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

TResultsPublishing::TResultsPublishing(QObject *Parent) : QObject(Parent) {}

void TResultsPublishing::Message(const QString &Text)
{
    if (ShowMessage)
        ShowMessage(Text);
}

QString TResultsPublishing::Ask(bool Backup, QString Password)
{
    if (Password.isEmpty() && AskPassword) {
        Password = AskPassword();
        if (!Password.isEmpty() && KeepPassword)
            KeepPassword(Backup, Password);
    }
    return Password;
}

TFtpJob TResultsPublishing::Job(const QString &Host, const QString &User, const QString &Password, bool Passive,
                                const QString &Directory) const
{
    TFtpJob job;
    job.Host = Host;
    job.User = User;
    job.Password = Password;
    job.Passive = Passive;
    job.Directory = Directory;
    job.ConnectTimeoutMs = FtpConnectTimeoutMs;
    job.ResponseTimeoutSeconds = FtpResponseTimeoutSeconds;
    job.StallSeconds = FtpStallSeconds;
    return job;
}

static QString TemplatePath(const TPublishSettings &S, const QString &Name, const char *Part)
{
    return QDir(S.ProgramFolder).filePath(QStringLiteral("Reports/") + Name + QLatin1String(Part));
}

bool TResultsPublishing::WriteResultsPage(const TPublishSettings &S, QString *Error)
{
    QSaveFile file(QDir(S.ProgramFolder).filePath(S.FTPFileName));
    if (!file.open(QIODevice::WriteOnly)) {
        *Error = file.errorString();
        return false;
    }
    WriteTemplate(file, TemplatePath(S, S.FTPTemplate, "Header.tem"), BandValues(S.EntryBand));
    for (int n = 1; n <= 16; ++n)
        if (S.CheckedBands[size_t(n)] && LastFrequency(n) != 0)
            WriteTemplate(file, TemplatePath(S, S.FTPTemplate, "Detail.tem"), BandValues(n));
    WriteTemplate(file, TemplatePath(S, S.FTPTemplate, "Footer.tem"), BandValues(S.EntryBand));
    if (!file.commit()) {
        *Error = file.errorString();
        return false;
    }
    return true;
}

bool TResultsPublishing::WriteBackupFiles(const TPublishSettings &S, QString *Error)
{
    const QDir folder(S.ProgramFolder);
    QSaveFile qrg(folder.filePath(QStringLiteral("QRG.ini")));
    if (!qrg.open(QIODevice::WriteOnly) || qrg.write(QRGIniText(LastFrequency(S.EntryBand)).toUtf8() + "\r\n") < 0 ||
        !qrg.commit()) {
        *Error = qrg.errorString();
        return false;
    }
    QSaveFile calls(folder.filePath(S.FTPBackupFileName));
    if (!calls.open(QIODevice::WriteOnly)) {
        *Error = calls.errorString();
        return false;
    }
    const TPublishValues values = BandValues(S.EntryBand);
    WriteTemplate(calls, TemplatePath(S, S.FTPBackupTemplateName, "Header.tem"), values);
    for (const QString &call : WorkedCalls())
        calls.write(call.toUtf8() + "\r\n");
    WriteTemplate(calls, TemplatePath(S, S.FTPBackupTemplateName, "Footer.tem"), values);
    if (!calls.commit()) {
        *Error = calls.errorString();
        return false;
    }
    return true;
}

void TResultsPublishing::Publish(std::function<void()> Done)
{
    if (EnablePublish)
        EnablePublish(false);
    auto done = [this, Done] {
        if (EnablePublish)
            EnablePublish(true);
        if (Done)
            Done();
    };
    const TPublishSettings s = Settings();
    if (!s.PublishToWeb) {
        PublishFtp(s, done);
        return;
    }
    QStringList urls;
    for (int n = 1; n <= 16; ++n)
        if (s.CheckedBands[size_t(n)])
            urls << ExpandPublishTemplate(s.PublishToWebCommand, BandValues(n), true);
    Http.ResultFileName = s.ResultFileName;
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto memos = std::make_shared<QMetaObject::Connection>();
    *memos = connect(&Http, &THttpPublisher::MemosChanged, this, [this] {
        if (ShowMemos)
            ShowMemos(Http.HeaderText, Http.DetailText);
    });
    *connection = connect(&Http, &THttpPublisher::Finished, this, [this, s, done, connection, memos] {
        disconnect(*connection);
        disconnect(*memos);
        PublishFtp(s, done);
    });
    if (!Http.Start(urls, s.PublishToWebProxyIp, s.PublishToWebProxyPort)) {
        disconnect(*connection);
        disconnect(*memos);
        PublishFtp(s, done);
    }
}

void TResultsPublishing::PublishFtp(TPublishSettings S, std::function<void()> Done)
{
    if (!S.FTPUpload) {
        Done();
        return;
    }
    if (S.FTPFileName.isEmpty()) {
        Message(QStringLiteral("Can not FTP upload results! Please set FileName"));
        Done();
        return;
    }
    QString error;
    if (!WriteResultsPage(S, &error)) {
        Message(QStringLiteral("Can not write ") + S.FTPFileName + QStringLiteral(": ") + error);
        Done();
        return;
    }
    const QString password = Ask(false, S.FTPPassword);
    if (password.isEmpty()) {
        Done();
        return;
    }
    // The results upload takes the backup's passive-mode option.
    TFtpJob job = Job(S.FTPHostName, S.FTPUsername, password, S.FTPBackupPassiveMode, S.FTPDirectory);
    job.Files = {{QDir(S.ProgramFolder).filePath(S.FTPFileName), S.FTPFileName}};
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&ResultsFtp, &TFtpUploader::Finished, this, [this, Done, connection](const TFtpResult &r) {
        disconnect(*connection);
        const QString text = FtpResultMessage(r, QStringLiteral("Can not connect to the server!"));
        if (!text.isEmpty())
            Message(text);
        Done();
    });
    if (!ResultsFtp.Start(job)) {
        disconnect(*connection);
        Done();
    }
}

void TResultsPublishing::UploadBackup(std::function<void()> Done)
{
    const TPublishSettings s = Settings();
    auto finish = [Done] {
        if (Done)
            Done();
    };
    if (!s.FTPBackup) {
        finish();
        return;
    }
    if (s.FTPBackupFileName.isEmpty()) {
        Message(QStringLiteral("Can not FTP upload backup! Please set FileName"));
        finish();
        return;
    }
    QString error;
    if (!WriteBackupFiles(s, &error)) {
        Message(QStringLiteral("Can not write the FTP backup files: ") + error);
        finish();
        return;
    }
    const QString password = s.FTPBackupHostName.isEmpty() ? s.FTPBackupPassword : Ask(true, s.FTPBackupPassword);
    if (password.isEmpty() || s.FTPBackupHostName.isEmpty()) {
        finish();
        return;
    }
    const QDir folder(s.ProgramFolder);
    TFtpJob job = Job(s.FTPBackupHostName, s.FTPBackupUsername, password, s.FTPBackupPassiveMode,
                      s.FTPBackupDirectory);
    job.Files = {{folder.filePath(QStringLiteral("QRG.ini")), QStringLiteral("QRG.ini")},
                 {folder.filePath(s.FTPBackupFileName), s.FTPBackupFileName}};
    if (!s.FTPBackupCustomFile.isEmpty()) {
        const QFileInfo custom(QFileInfo(s.FTPBackupCustomFile).isRelative() ? folder.filePath(s.FTPBackupCustomFile)
                                                                             : s.FTPBackupCustomFile);
        if (custom.isFile())
            job.Files.append({custom.filePath(), custom.fileName()});
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&BackupFtp, &TFtpUploader::Finished, this, [this, finish, connection](const TFtpResult &r) {
        disconnect(*connection);
        const QString text = FtpResultMessage(r, QStringLiteral("Can not connect to the FTP backup server!"));
        if (!text.isEmpty())
            Message(text);
        finish();
    });
    if (!BackupFtp.Start(job)) {
        disconnect(*connection);
        finish();
    }
}
