/*
 * Publish sends the web GETs through Http; then PublishFtp writes the results page and hands it to
 * RunFtp. UploadBackup writes QRG.ini and the calls file and hands them to RunFtp. RunFtp gets or
 * asks the password, starts an uploader and waits for its Finished, trying again after a refused
 * login. Every branch ends by calling the Done it was given, which in Publish also turns the
 * PUBLISH button back on. Settings is called unchecked at each run's start, so it must be set
 * first.
 */
#include "reports/results_publishing.h"
#include "platform/atomic_file.h"
#include "platform/text_file.h"
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <memory>

TResultsPublishing::TResultsPublishing(QObject *Parent) : QObject(Parent) {}

// Without a ShowMessage callback the text is dropped.
void TResultsPublishing::Message(const QString &Text)
{
    if (ShowMessage)
        ShowMessage(Text);
}

void TResultsPublishing::Tell(bool FromTimer, const QString &Text)
{
    // A timer's run never opens a box: the operator may be typing blind.
    if (!FromTimer)
        Message(Text);
    else if (ShowStatus)
        ShowStatus(Text);
}

void TResultsPublishing::AskPasswordsAtStart()
{
    // Both callbacks are needed; without them nothing is asked at start.
    if (!Settings || !AskPassword)
        return;
    const TPublishSettings s = Settings();
    // Asked only for an upload that is on, has a non-blank host and has no password yet; the
    // backup's prompt comes first.
    const bool backup = s.FTPBackup && !s.FTPBackupHostName.trimmed().isEmpty() && s.FTPBackupPassword.isEmpty();
    const bool results = s.FTPUpload && !s.FTPHostName.trimmed().isEmpty() && s.FTPPassword.isEmpty();
    for (const bool isBackup : {true, false}) {
        if (!(isBackup ? backup : results))
            continue;
        const QString password = AskPassword(isBackup, false);
        // A cancelled prompt keeps nothing, so the first upload will ask again.
        if (!password.isEmpty() && KeepPassword)
            KeepPassword(isBackup, password);
    }
}

void TResultsPublishing::RunFtp(bool Backup, TFtpJob Job, bool FromTimer, bool Refused, std::function<void()> Done)
{
    if (Job.Password.isEmpty()) {
        // Only the operator's own command prompts: keys typed blind must never become a password.
        if (FromTimer) {
            if (ShowStatus)
                ShowStatus(Backup ? (Refused ? QStringLiteral("FTP backup not sent: the server refused the login (press "
                                                              "FTP Upload to type the password again)")
                                             : QStringLiteral("FTP backup not sent: no password yet (press FTP Upload "
                                                              "to type it)"))
                                  : (Refused ? QStringLiteral("Results not uploaded: the FTP server refused the login "
                                                              "(press PUBLISH to type the password again)")
                                             : QStringLiteral("Results not uploaded: no FTP password yet (press "
                                                              "PUBLISH to type it)")));
            Done();
            return;
        }
        // Without an AskPassword callback this counts as cancelled.
        Job.Password = AskPassword ? AskPassword(Backup, Refused) : QString();
        // A cancelled prompt skips the upload quietly; the next one asks again.
        if (Job.Password.isEmpty()) {
            Done();
            return;
        }
        if (KeepPassword)
            KeepPassword(Backup, Job.Password);
    }
    TFtpUploader &uploader = Backup ? BackupFtp : ResultsFtp;
    // Held in a shared pointer so the handler can disconnect itself: each connection serves this
    // one job, and a later RunFtp on the same uploader adds its own.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&uploader, &TFtpUploader::Finished, this,
                          [this, Backup, Job, FromTimer, Done, connection](const TFtpResult &r) {
                              disconnect(*connection);
                              // The retry runs with Refused set. A timer's run then stops with the
                              // status line, while the operator's run prompts again. This repeats
                              // until a login succeeds or the prompt is cancelled.
                              if (r.LoginRefused) {
                                  // Forgotten, so that no later upload tries it again.
                                  if (KeepPassword)
                                      KeepPassword(Backup, QString());
                                  TFtpJob again = Job;
                                  again.Password.clear();
                                  RunFtp(Backup, again, FromTimer, true, Done);
                                  return;
                              }
                              const QString text = FtpResultMessage(
                                  r, Backup ? QStringLiteral("Can not connect to the FTP backup server!")
                                            : QStringLiteral("Can not connect to the server!"));
                              // An empty message means there is nothing to report.
                              if (!text.isEmpty())
                                  Tell(FromTimer, text);
                              Done();
                          });
    // When Start refuses the job, the connection is dropped and Done is called at once, so the
    // chain still ends.
    if (!uploader.Start(Job)) {
        disconnect(*connection);
        Done();
    }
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
    // Timeouts come from this object's fields as they are when the job is built.
    job.ConnectTimeoutMs = FtpConnectTimeoutMs;
    job.ResponseTimeoutSeconds = FtpResponseTimeoutSeconds;
    job.StallSeconds = FtpStallSeconds;
    return job;
}

static QString TemplatePath(const TPublishSettings &S, const QString &Name, const char *Part)
{
    // For example, folder "C:/Log", name "Std" and part "Header.tem" give
    // "C:/Log/Reports/StdHeader.tem".
    return QDir(S.ProgramFolder).filePath(QStringLiteral("Reports/") + Name + QLatin1String(Part));
}

bool TResultsPublishing::WriteResultsPage(const TPublishSettings &S, QString *Error)
{
    // Built in memory, then written whole or not at all.
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    WriteTemplate(page, TemplatePath(S, S.FTPTemplate, "Header.tem"), BandValues(S.EntryBand));
    // Each band 1 to 16 that is checked and has a frequency adds a detail block, while header and
    // footer use the entry band's values. A missing template adds nothing, so the page can be
    // empty.
    for (int n = 1; n <= 16; ++n)
        if (S.CheckedBands[size_t(n)] && LastFrequency(n) != 0)
            WriteTemplate(page, TemplatePath(S, S.FTPTemplate, "Detail.tem"), BandValues(n));
    WriteTemplate(page, TemplatePath(S, S.FTPTemplate, "Footer.tem"), BandValues(S.EntryBand));
    return WriteFileAtomically(QDir(S.ProgramFolder).filePath(S.FTPFileName), page.data(), Error);
}

bool TResultsPublishing::WriteBackupFiles(const TPublishSettings &S, QString *Error)
{
    const QDir folder(S.ProgramFolder);
    // QRG.ini comes first; when it cannot be written, the calls file is not touched.
    if (!WriteFileAtomically(folder.filePath(QStringLiteral("QRG.ini")),
                             EncodeText(QRGIniText(LastFrequency(S.EntryBand))) + "\r\n", Error))
        return false;
    QBuffer calls;
    calls.open(QIODevice::WriteOnly);
    const TPublishValues values = BandValues(S.EntryBand);
    WriteTemplate(calls, TemplatePath(S, S.FTPBackupTemplateName, "Header.tem"), values);
    // One call per line, ending in CR LF, between the backup template's header and footer.
    for (const QString &call : WorkedCalls())
        calls.write(EncodeText(call) + "\r\n");
    WriteTemplate(calls, TemplatePath(S, S.FTPBackupTemplateName, "Footer.tem"), values);
    return WriteFileAtomically(folder.filePath(S.FTPBackupFileName), calls.data(), Error);
}

void TResultsPublishing::Publish(std::function<void()> Done, bool FromTimer)
{
    // The button stays off until done runs, at the end of every branch below.
    if (EnablePublish)
        EnablePublish(false);
    auto done = [this, Done] {
        if (EnablePublish)
            EnablePublish(true);
        if (Done)
            Done();
    };
    const TPublishSettings s = Settings();
    // Without web publishing the FTP part starts at once.
    if (!s.PublishToWeb) {
        PublishFtp(s, done, FromTimer);
        return;
    }
    QStringList urls;
    // One URL per checked band, whether or not the band has a frequency, unlike the results page.
    for (int n = 1; n <= 16; ++n)
        if (s.CheckedBands[size_t(n)])
            urls << ExpandPublishTemplate(s.PublishToWebCommand, BandValues(n), true);
    Http.ResultFileName = s.ResultFileName;
    // The three connections sit in shared pointers so the Finished handler can drop all of them,
    // leaving Http free of this run's slots.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto memos = std::make_shared<QMetaObject::Connection>();
    *memos = connect(&Http, &THttpPublisher::MemosChanged, this, [this] {
        if (ShowMemos)
            ShowMemos(Http.HeaderText, Http.DetailText);
    });
    // A cut-off answer is a word in the status line, whoever started the run.
    auto notice = std::make_shared<QMetaObject::Connection>();
    *notice = connect(&Http, &THttpPublisher::Notice, this, [this](const QString &text) {
        if (ShowStatus)
            ShowStatus(text);
    });
    *connection = connect(&Http, &THttpPublisher::Finished, this, [this, done, connection, memos, notice, FromTimer] {
        disconnect(*connection);
        disconnect(*memos);
        disconnect(*notice);
        // The settings as they are now: a password typed meanwhile counts.
        PublishFtp(Settings(), done, FromTimer);
    });
    // Start refuses while a run is going on; the slots are then dropped and the FTP part follows
    // with the settings already read.
    if (!Http.Start(urls, s.PublishToWebProxyIp, s.PublishToWebProxyPort)) {
        disconnect(*connection);
        disconnect(*memos);
        disconnect(*notice);
        PublishFtp(s, done, FromTimer);
    }
}

void TResultsPublishing::PublishFtp(TPublishSettings S, std::function<void()> Done, bool FromTimer)
{
    // Each early return still calls Done, so the button comes back.
    if (!S.FTPUpload) {
        Done();
        return;
    }
    if (S.FTPFileName.isEmpty()) {
        Tell(FromTimer, QStringLiteral("Can not FTP upload results! Please set FileName"));
        Done();
        return;
    }
    QString error;
    if (!WriteResultsPage(S, &error)) {
        Tell(FromTimer, QStringLiteral("Can not write ") + S.FTPFileName
                            + QStringLiteral(": make sure the program folder can be written to and the disk is not full."));
        Done();
        return;
    }
    // The results upload takes the backup's passive-mode option.
    TFtpJob job = Job(S.FTPHostName, S.FTPUsername, S.FTPPassword, S.FTPBackupPassiveMode, S.FTPDirectory);
    // The local path and the remote name of each file to put.
    job.Files = {{QDir(S.ProgramFolder).filePath(S.FTPFileName), S.FTPFileName}};
    RunFtp(false, job, FromTimer, false, Done);
}

void TResultsPublishing::UploadBackup(std::function<void()> Done, bool FromTimer)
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
        Tell(FromTimer, QStringLiteral("Can not FTP upload backup! Please set FileName"));
        finish();
        return;
    }
    QString error;
    // The local files are written even when no backup host is set.
    if (!WriteBackupFiles(s, &error)) {
        Tell(FromTimer, QStringLiteral("Can not write the FTP backup files: make sure the program folder can be "
                                       "written to and the disk is not full."));
        finish();
        return;
    }
    // Without a host nothing is asked or sent.
    if (s.FTPBackupHostName.isEmpty()) {
        finish();
        return;
    }
    const QDir folder(s.ProgramFolder);
    TFtpJob job = Job(s.FTPBackupHostName, s.FTPBackupUsername, s.FTPBackupPassword, s.FTPBackupPassiveMode,
                      s.FTPBackupDirectory);
    job.Files = {{folder.filePath(QStringLiteral("QRG.ini")), QStringLiteral("QRG.ini")},
                 {folder.filePath(s.FTPBackupFileName), s.FTPBackupFileName}};
    if (!s.FTPBackupCustomFile.isEmpty()) {
        // A relative path is taken from the program folder. The file goes up under its bare name,
        // and a missing one is left out.
        const QFileInfo custom(QFileInfo(s.FTPBackupCustomFile).isRelative() ? folder.filePath(s.FTPBackupCustomFile)
                                                                             : s.FTPBackupCustomFile);
        if (custom.isFile())
            job.Files.append({custom.filePath(), custom.fileName()});
    }
    // finish guards against an empty Done, which RunFtp calls without a check.
    RunFtp(true, job, FromTimer, false, finish);
}
