// The two uploads of a running contest: publishing (a GET per checked band to the results web
// service, then the results page by FTP) and the FTP backup (the band's frequency in
// "QRG.ini", the calls worked on the band and a file of the user's choice). Both run without
// blocking the event loop, report through callbacks and always end by calling Done, so the
// PUBLISH button comes back after every outcome. A run the clock timer started never prompts and
// never shows a box: what it would ask or say goes to the status line. A refused login forgets
// the password and asks for it again when the operator started the run.
#pragma once
#include "reports/ftp_upload.h"
#include "reports/publishing.h"
#include <QObject>
#include <array>
#include <functional>

// The option and contest values that a run reads, taken when it starts.
struct TPublishSettings {
    QString ProgramFolder;   // local files are written here
    QString ResultFileName;  // the response file of the GETs
    int EntryBand = 0;       // the entry window's band index
    std::array<bool, 17> CheckedBands{};  // the contest data's band boxes, index 1 to 16

    bool PublishToWeb = false;
    QString PublishToWebCommand;
    QString PublishToWebProxyIp;
    QString PublishToWebProxyPort;

    bool FTPUpload = false;
    QString FTPUsername, FTPPassword, FTPTemplate, FTPFileName, FTPHostName, FTPDirectory;

    bool FTPBackup = false;
    QString FTPBackupUsername, FTPBackupPassword, FTPBackupTemplateName, FTPBackupFileName, FTPBackupHostName,
        FTPBackupDirectory, FTPBackupCustomFile;
    bool FTPBackupPassiveMode = true;
};

class TResultsPublishing : public QObject {
    Q_OBJECT
public:
    explicit TResultsPublishing(QObject *Parent = nullptr);

    std::function<TPublishSettings()> Settings;
    // The placeholder values of a band (its {frequency} included) and its last frequency in Hz.
    std::function<TPublishValues(int Band)> BandValues;
    std::function<qint64(int Band)> LastFrequency;
    // The calls of the entry window's band, by sent number.
    std::function<QStringList()> WorkedCalls;
    // The masked password prompt for the backup (true) or the results upload; Refused: the
    // server refused the last one. Empty when cancelled.
    std::function<QString(bool Backup, bool Refused)> AskPassword;
    // The status line: what a timer's run may not show in a box.
    std::function<void(const QString &Text)> ShowStatus;
    // The typed password, kept in the options for the rest of the run (never written to a file).
    std::function<void(bool Backup, const QString &Password)> KeepPassword;
    std::function<void(const QString &Text)> ShowMessage;
    // The two memos of the options.
    std::function<void(const QString &Header, const QString &Detail)> ShowMemos;
    // The PUBLISH button.
    std::function<void(bool Enabled)> EnablePublish;

    THttpPublisher Http;
    TFtpUploader ResultsFtp;
    TFtpUploader BackupFtp;
    int FtpConnectTimeoutMs = 15000;
    int FtpResponseTimeoutSeconds = 15;
    int FtpStallSeconds = 15;

    // Publishing and the backup; Done follows when everything has ended. FromTimer: started by
    // the clock timer, not by the operator.
    void Publish(std::function<void()> Done, bool FromTimer = false);
    void UploadBackup(std::function<void()> Done, bool FromTimer = false);
    // At program start: asks the passwords of the uploads that are on and have a host.
    void AskPasswordsAtStart();

    // The local files (tests call them directly).
    bool WriteResultsPage(const TPublishSettings &S, QString *Error);
    bool WriteBackupFiles(const TPublishSettings &S, QString *Error);

private:
    void PublishFtp(TPublishSettings S, std::function<void()> Done, bool FromTimer);
    // Puts the job's files with the password (asked when empty); a refused login asks again.
    void RunFtp(bool Backup, TFtpJob Job, bool FromTimer, bool Refused, std::function<void()> Done);
    // A message box, or the status line for a timer's run.
    void Tell(bool FromTimer, const QString &Text);
    void Message(const QString &Text);
    TFtpJob Job(const QString &Host, const QString &User, const QString &Password, bool Passive,
                const QString &Directory) const;
};
