// Uploads against pyftpdlib on a free port of 127.0.0.1, and against a server that accepts and
// never answers.
#include "reports/ftp_upload.h"
#include "reports/results_publishing.h"
#include "test_support.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &Name, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(Name).path());
    QFile f(Name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

class FtpUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Remote.isValid() && Local.isValid());
        QDir(Remote.path()).mkpath(QStringLiteral("KST"));
        // The system's interpreter, which holds the Debian package of the server.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        // The script is given the served root folder and is expected to print the port it listens
        // on as its first stdout line; SetUp waits up to 10 s for that line and shows the server's
        // stderr if it never comes.
        Server.start(python,
                     {TestDataPath(QStringLiteral("ftp_server.py")), Remote.path()});
        ASSERT_TRUE(Server.waitForStarted(5000));
        ASSERT_TRUE(Server.waitForReadyRead(10000)) << Server.readAllStandardError().toStdString();
        // toInt yields 0 for a line that is not a number, so ASSERT_GT below also catches a
        // garbled first line.
        Port = Server.readLine().trimmed().toInt();
        ASSERT_GT(Port, 0);
        Host = QStringLiteral("127.0.0.1:%1").arg(Port);

        Settings.ProgramFolder = Local.path();
        // Bands 3, 5 and 7 are checked, with 3 as the entry band; LastFrequency below gives band 5
        // no frequency, so the results page expects details for 3 and 7 only.
        Settings.EntryBand = 3;
        Settings.CheckedBands[3] = Settings.CheckedBands[5] = Settings.CheckedBands[7] = true;
        Settings.FTPBackup = true;
        Settings.FTPBackupUsername = QStringLiteral("user");
        Settings.FTPBackupTemplateName = QStringLiteral("FTPBackup");
        Settings.FTPBackupFileName = QStringLiteral("worked_callsigns.txt");
        Settings.FTPBackupHostName = Host;
        // The backup folder has a trailing slash and the results folder has none; the tests expect
        // files from both in KST.
        Settings.FTPBackupDirectory = QStringLiteral("KST/");
        Settings.FTPBackupCustomFile = QStringLiteral("notqrv.txt");
        Settings.FTPUpload = true;
        Settings.FTPUsername = QStringLiteral("user");
        Settings.FTPTemplate = QStringLiteral("Web");
        Settings.FTPFileName = QStringLiteral("results.htm");
        Settings.FTPHostName = Host;
        Settings.FTPDirectory = QStringLiteral("KST");

        // Short timeouts keep every failure case of FailuresAreReportedWithinTheTimeout under its
        // 6000 ms limit.
        Publishing.FtpConnectTimeoutMs = 2000;
        Publishing.FtpResponseTimeoutSeconds = 1;
        Publishing.FtpStallSeconds = 2;
        // Returns a copy of the fixture's Settings on each call, so changes a test makes between
        // runs, and passwords written back by KeepPassword, are seen by the next run.
        Publishing.Settings = [this] { return Settings; };
        Publishing.BandValues = [](int n) {
            TPublishValues v;
            v.Call = QStringLiteral("S59ABC");
            v.QrgIndex = n;
            v.Frequency = QStringLiteral("f%1").arg(n);
            return v;
        };
        // Entry band 3 gives 144300003 Hz, which the backup test expects as "144,300" in QRG.ini;
        // band 5 returns 0, the case of a band without a frequency.
        Publishing.LastFrequency = [](int n) { return n == 5 ? qint64(0) : qint64(144300000) + n; };
        // S51A appears twice, and the backup test expects both lines in order, so duplicates are
        // not removed.
        Publishing.WorkedCalls = [] { return QStringList{QStringLiteral("S51A"), QStringLiteral("DL1AB"), QStringLiteral("S51A")}; };
        Publishing.ShowMessage = [this](const QString &m) { Messages << m; };
        // Records each prompt as "backup" or "results", plus " refused" after a rejected login,
        // and answers with Typed; an empty Typed stands for a cancelled prompt.
        Publishing.AskPassword = [this](bool backup, bool refused) {
            ++Prompts;
            Asked << QStringLiteral("%1%2").arg(backup ? "backup" : "results", refused ? " refused" : "");
            return Typed;
        };
        Publishing.ShowStatus = [this](const QString &m) { Status << m; };
        // Writes the accepted password into the field of the matching upload, which is why a
        // second run within the same test does not prompt.
        Publishing.KeepPassword = [this](bool backup, const QString &p) {
            (backup ? Settings.FTPBackupPassword : Settings.FTPPassword) = p;
        };
        const QString reports = Local.filePath(QStringLiteral("Reports/"));
        // The header holds a non-ASCII byte and bare LF endings; the backup test expects that byte
        // unchanged and each LF turned into CRLF.
        WriteFile(reports + QStringLiteral("FTPBackupHeader.tem"), "Calls of {callsign} \xE8\n");  // code page byte
        WriteFile(reports + QStringLiteral("FTPBackupFooter.tem"), "end\n");
        WriteFile(reports + QStringLiteral("WebHeader.tem"), "<p>{callsign} {qrgindex}</p>\n");
        WriteFile(reports + QStringLiteral("WebDetail.tem"), "<b>{qrgindex} {frequency}</b>\n");
        WriteFile(reports + QStringLiteral("WebFooter.tem"), "</html>\n");
        // The custom file already ends in CRLF, and the test expects it to arrive byte for byte.
        WriteFile(Local.filePath(QStringLiteral("notqrv.txt")), "not QRV on 23 cm\r\n");
    }
    void TearDown() override
    {
        // Killing rather than asking the server to stop keeps TearDown short; waitForFinished
        // reaps the process.
        Server.kill();
        Server.waitForFinished(3000);
    }
    // Runs the backup (or publishing) and waits with the event loop running; counts the ticks of
    // a 20 ms timer meanwhile.
    bool Run(bool Backup, int *Ticks = nullptr, bool FromTimer = false)
    {
        // Set by the completion callback; qWaitFor below returns false if it is still unset after
        // 10 s, so a run that never finishes fails the test rather than hanging it.
        bool done = false;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // Each tick needs the event loop, so the tick count shows whether the loop kept running
        // during the upload.
        timer.start(20);
        if (Backup)
            Publishing.UploadBackup([&] { done = true; }, FromTimer);
        else
            Publishing.Publish([&] { done = true; }, FromTimer);
        const bool ok = QTest::qWaitFor([&] { return done; }, 10000);
        if (Ticks)
            *Ticks = ticks;
        return ok;
    }
    // Files arrive under KST of the server's root, whichever form of the folder setting was used.
    QString RemoteFile(const QString &Name) const { return QDir(Remote.path()).filePath(QStringLiteral("KST/") + Name); }

    QTemporaryDir Remote, Local;
    QProcess Server;
    int Port = 0;
    QString Host;
    TPublishSettings Settings;
    TResultsPublishing Publishing;
    QStringList Messages;
    QStringList Status;
    QStringList Asked;
    int Prompts = 0;
    // The default answer to every prompt; tests clear it to simulate a cancel.
    QString Typed = QStringLiteral("secret");
};

}  // namespace

TEST_F(FtpUpload, BackupFilesArriveByteForByte)
{
    // The default locale is set only for the run and restored before the checks, so the frequency
    // written to QRG.ini does not depend on the machine's locale.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(Run(true));
    QLocale::setDefault(old);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    // The backup password starts empty, so the first run asks exactly once.
    EXPECT_EQ(Prompts, 1);
    EXPECT_EQ(Settings.FTPBackupPassword, QStringLiteral("secret"));  // kept for the run
    EXPECT_EQ(ReadAll(RemoteFile(QStringLiteral("QRG.ini"))), QByteArray("144,300\r\n"));
    EXPECT_EQ(ReadAll(RemoteFile(QStringLiteral("worked_callsigns.txt"))),
              QByteArray("Calls of S59ABC \xE8\r\nS51A\r\nDL1AB\r\nS51A\r\nend\r\n"));
    EXPECT_EQ(ReadAll(RemoteFile(QStringLiteral("notqrv.txt"))), QByteArray("not QRV on 23 cm\r\n"));
    // The uploaded files must equal the local copies, which shows they are also written locally.
    for (const char *name : {"QRG.ini", "worked_callsigns.txt"})
        EXPECT_EQ(ReadAll(RemoteFile(QString::fromLatin1(name))), ReadAll(Local.filePath(QString::fromLatin1(name))));

    // The second run asks no more; a missing custom file is left out.
    QFile::remove(Local.filePath(QStringLiteral("notqrv.txt")));
    // Removing the remote copies means their return after the second run proves that run uploaded
    // again.
    QFile::remove(RemoteFile(QStringLiteral("notqrv.txt")));
    QFile::remove(RemoteFile(QStringLiteral("QRG.ini")));
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Prompts, 1);
    EXPECT_TRUE(QFile::exists(RemoteFile(QStringLiteral("QRG.ini"))));
    EXPECT_FALSE(QFile::exists(RemoteFile(QStringLiteral("notqrv.txt"))));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FtpUpload, ResultsPageHasDetailsOfCheckedBandsWithAFrequency)
{
    QList<bool> enabled;
    // The expected sequence false then true means PUBLISH is disabled while the run lasts and
    // re-enabled when it ends.
    Publishing.EnablePublish = [&](bool on) { enabled << on; };
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(enabled, (QList<bool>{false, true}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    // The header shows the entry band 3; the detail lines cover 3 and 7, with band 5 left out for
    // its zero frequency.
    EXPECT_EQ(ReadAll(RemoteFile(QStringLiteral("results.htm"))),
              QByteArray("<p>S59ABC 3</p>\r\n<b>3 f3</b>\r\n<b>7 f7</b>\r\n</html>\r\n"));

    // A refused upload is told with the file and the server's reason, and PUBLISH comes back.
    Settings.FTPUsername = QStringLiteral("reader");
    // The "reader" login may not write, so the server answers 550; the message must name the local
    // file that failed.
    enabled.clear();
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(enabled, (QList<bool>{false, true}));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("FTP upload of %1 failed: 550").arg(Local.filePath(QStringLiteral("results.htm")))))
        << Messages[0].toStdString();

    Messages.clear();
    // An empty file name is reported, and the button is still turned back on.
    Settings.FTPFileName.clear();
    enabled.clear();
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(enabled, (QList<bool>{false, true}));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Can not FTP upload results! Please set FileName")});
}

TEST_F(FtpUpload, FailuresAreReportedWithinTheTimeout)
{
    // The kernel completes the handshake but no reply ever comes, which exercises the response
    // timeout rather than the connect timeout.
    QTcpServer silent;  // accepts connections (the kernel does) and never says a word
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Listening and then closing leaves a port with nothing behind it, so connecting there should
    // be refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char *name;
        QString host, user, password, directory;
        QString message;  // a prefix
    };
    const QString connect = QStringLiteral("Can not connect to the FTP backup server!");
    // Each case has a password, so no case may prompt; Prompts stays 0 at the end.
    const QList<Case> cases = {
        {"refused connection", QStringLiteral("127.0.0.1:%1").arg(closedPort), QStringLiteral("user"),
         QStringLiteral("secret"), QStringLiteral("KST"), connect},
        {"server never answers", QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), QStringLiteral("user"),
         QStringLiteral("secret"), QStringLiteral("KST"), connect},
        {"read-only user", Host, QStringLiteral("reader"), QStringLiteral("secret"), QStringLiteral("KST"),
         QStringLiteral("FTP upload of %1 failed: 550").arg(Local.filePath(QStringLiteral("QRG.ini")))},
        {"missing folder", Host, QStringLiteral("user"), QStringLiteral("secret"), QStringLiteral("NOPE"),
         QStringLiteral("FTP upload of %1 failed: 550").arg(Local.filePath(QStringLiteral("QRG.ini")))},
    };
    for (const Case &c : cases) {
        Messages.clear();
        Settings.FTPBackupHostName = c.host;
        Settings.FTPBackupUsername = c.user;
        Settings.FTPBackupPassword = c.password;
        Settings.FTPBackupDirectory = c.directory;
        QElapsedTimer clock;
        clock.start();
        int ticks = 0;
        // A run must both finish and end within 6000 ms, even when the server never answers.
        ASSERT_TRUE(Run(true, &ticks)) << c.name;
        EXPECT_LT(clock.elapsed(), 6000) << c.name;
        ASSERT_EQ(Messages.size(), 1) << c.name;
        EXPECT_TRUE(Messages[0].startsWith(c.message)) << c.name << ": " << Messages[0].toStdString();
        // Whatever the failure, the message must not reveal the password.
        EXPECT_FALSE(Messages[0].contains(c.password)) << c.name;
        // At 20 ms per tick, 20 ticks means the loop ran for at least 400 ms while the worker
        // waited on the silent server.
        if (QByteArray(c.name) == "server never answers") {
            EXPECT_GE(ticks, 20) << c.name;  // the event loop ran while the worker waited
        }
    }
    // No case may upload: the refused, silent and read-only cases fail before the file lands, and
    // NOPE is a folder that does not exist.
    EXPECT_FALSE(QFile::exists(RemoteFile(QStringLiteral("QRG.ini"))));
    EXPECT_EQ(Prompts, 0);
}

// A refused login says so in the prompt, forgets the password and asks again; the upload goes
// on with the new one. A cancelled prompt leaves no password behind.
TEST_F(FtpUpload, ARefusedLoginIsToldAndAskedAgain)
{
    // The same refused-login rules are checked for both the backup and the results upload.
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "backup" : "results");
        Asked.clear();
        Messages.clear();
        (backup ? Settings.FTPBackupPassword : Settings.FTPPassword) = QStringLiteral("wrong");
        Typed = QStringLiteral("secret");
        ASSERT_TRUE(Run(backup));
        const QString kind = backup ? QStringLiteral("backup") : QStringLiteral("results");
        EXPECT_EQ(Asked, QStringList{kind + QStringLiteral(" refused")});
        EXPECT_EQ(backup ? Settings.FTPBackupPassword : Settings.FTPPassword, QStringLiteral("secret"));
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFile::exists(RemoteFile(backup ? QStringLiteral("QRG.ini") : QStringLiteral("results.htm"))));

        // Wrong twice, then cancelled: asked twice, nothing kept, nothing more said.
        Asked.clear();
        (backup ? Settings.FTPBackupPassword : Settings.FTPPassword) = QStringLiteral("wrong");
        int answers = 0;
        // The first answer is refused again and the second is empty (a cancel), giving two refused
        // prompts and an empty stored password.
        Publishing.AskPassword = [&](bool b, bool refused) {
            Asked << QStringLiteral("%1%2").arg(b ? "backup" : "results", refused ? " refused" : "");
            return ++answers == 1 ? QStringLiteral("wrong again") : QString();
        };
        ASSERT_TRUE(Run(backup));
        EXPECT_EQ(Asked, (QStringList{kind + QStringLiteral(" refused"), kind + QStringLiteral(" refused")}));
        EXPECT_TRUE((backup ? Settings.FTPBackupPassword : Settings.FTPPassword).isEmpty());
        EXPECT_TRUE(Messages.isEmpty());
        // Restores the fixture's prompt so the next iteration counts Prompts and answers with
        // Typed again.
        Publishing.AskPassword = [this](bool b, bool refused) {
            ++Prompts;
            Asked << QStringLiteral("%1%2").arg(b ? "backup" : "results", refused ? " refused" : "");
            return Typed;
        };
    }
}

// A run the timer started never prompts and never shows a box, whatever the entry line holds:
// the status line says what happened. Only the operator's own button asks.
TEST_F(FtpUpload, ATimersRunNeverPromptsNorShowsABox)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString closedHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    struct Case {
        const char *name;
        bool backup;
        QString host, password;
        QString status;
        QString passwordAfter;
    };
    // Timer runs report only through ShowStatus: a refused login clears the stored password, while
    // a failed connection keeps it.
    const QList<Case> cases = {
        {"backup, no password", true, Host, QString(),
         QStringLiteral("FTP backup not sent: no password yet (press FTP Upload to type it)"), QString()},
        {"backup, refused", true, Host, QStringLiteral("wrong"),
         QStringLiteral("FTP backup not sent: the server refused the login (press FTP Upload to type the password again)"),
         QString()},
        {"backup, no server", true, closedHost, QStringLiteral("secret"),
         QStringLiteral("Can not connect to the FTP backup server!"), QStringLiteral("secret")},
        {"results, no password", false, Host, QString(),
         QStringLiteral("Results not uploaded: no FTP password yet (press PUBLISH to type it)"), QString()},
        {"results, refused", false, Host, QStringLiteral("wrong"),
         QStringLiteral("Results not uploaded: the FTP server refused the login (press PUBLISH to type the password again)"),
         QString()},
    };
    for (const Case &c : cases) {
        Status.clear();
        (c.backup ? Settings.FTPBackupHostName : Settings.FTPHostName) = c.host;
        (c.backup ? Settings.FTPBackupPassword : Settings.FTPPassword) = c.password;
        // FromTimer is true, so the run must not prompt or show a box.
        ASSERT_TRUE(Run(c.backup, nullptr, true)) << c.name;
        EXPECT_EQ(Status, QStringList{c.status}) << c.name;
        EXPECT_EQ(c.backup ? Settings.FTPBackupPassword : Settings.FTPPassword, c.passwordAfter) << c.name;
    }
    EXPECT_EQ(Prompts, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(RemoteFile(QStringLiteral("QRG.ini"))));

    // The button asks, and the files arrive.
    Settings.FTPBackupHostName = Host;
    // With the password cleared, the operator's run asks once, without the refused flag, and
    // leaves the status line empty.
    Settings.FTPBackupPassword.clear();
    Status.clear();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Asked, QStringList{QStringLiteral("backup")});
    EXPECT_TRUE(QFile::exists(RemoteFile(QStringLiteral("QRG.ini"))));
    EXPECT_TRUE(Status.isEmpty());
}

// At start the passwords of the uploads that are on and have a host are asked, once each.
TEST_F(FtpUpload, PasswordsAreAskedAtStart)
{
    struct Case {
        const char *name;
        bool backup, results;
        QString backupHost, resultsHost;
        QStringList asked;
    };
    // A password is asked for only when its upload is on and has a host; the last case asks
    // nothing.
    const QList<Case> cases = {
        {"both", true, true, Host, Host, {QStringLiteral("backup"), QStringLiteral("results")}},
        {"backup only", true, false, Host, Host, {QStringLiteral("backup")}},
        {"results without host", true, true, Host, QString(), {QStringLiteral("backup")}},
        {"none on", false, false, Host, Host, {}},
    };
    for (const Case &c : cases) {
        Asked.clear();
        Settings.FTPBackup = c.backup;
        Settings.FTPUpload = c.results;
        Settings.FTPBackupHostName = c.backupHost;
        Settings.FTPHostName = c.resultsHost;
        Settings.FTPBackupPassword.clear();
        Settings.FTPPassword.clear();
        Publishing.AskPasswordsAtStart();
        EXPECT_EQ(Asked, c.asked) << c.name;
        // Only the backup password is checked against Typed here; it stays empty in the cases that
        // do not ask for it.
        EXPECT_EQ(Settings.FTPBackupPassword, c.asked.contains(QStringLiteral("backup")) ? Typed : QString()) << c.name;
    }
    // A password already typed is not asked again.
    Asked.clear();
    // Both uploads are on with hosts and passwords already set, so nothing is asked.
    Settings.FTPBackup = Settings.FTPUpload = true;
    Settings.FTPBackupHostName = Settings.FTPHostName = Host;
    Settings.FTPBackupPassword = Settings.FTPPassword = QStringLiteral("secret");
    Publishing.AskPasswordsAtStart();
    EXPECT_TRUE(Asked.isEmpty());
}

TEST_F(FtpUpload, NoHostOrNoPasswordMeansNoUpload)
{
    // Empty host and password: no prompt, no connection, no message.
    Settings.FTPBackupHostName.clear();
    // With no host the backup run neither prompts nor reports anything, but QRG.ini is still
    // written locally.
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Prompts, 0);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(QFile::exists(Local.filePath(QStringLiteral("QRG.ini"))));  // written all the same

    // A cancelled prompt skips the upload quietly and asks again next time.
    Settings.FTPBackupHostName = Host;
    // A cancelled prompt keeps no password, so the backup run and the results run each ask, giving
    // two prompts.
    Typed.clear();
    ASSERT_TRUE(Run(true));
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(Prompts, 2);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(QFile::exists(RemoteFile(QStringLiteral("QRG.ini"))));

    // An empty backup file name is reported in a message instead of being skipped quietly.
    Settings.FTPBackupFileName.clear();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Can not FTP upload backup! Please set FileName")});
}

TEST_F(FtpUpload, ActiveModeAndOneJobAtATime)
{
    // Drives the uploader directly in active mode, with a remote name containing a space.
    TFtpUploader uploader;
    WriteFile(Local.filePath(QStringLiteral("a.txt")), "abc");
    TFtpJob job;
    job.Host = Host;
    job.User = QStringLiteral("user");
    job.Password = QStringLiteral("secret");
    job.Passive = false;
    job.Directory = QStringLiteral("KST");
    job.ResponseTimeoutSeconds = 2;
    job.Files = {{Local.filePath(QStringLiteral("a.txt")), QStringLiteral("a b.txt")}};
    QSignalSpy finished(&uploader, &TFtpUploader::Finished);
    ASSERT_TRUE(uploader.Start(job));
    // A second Start while a job is running must be refused.
    EXPECT_FALSE(uploader.Start(job));
    ASSERT_TRUE(finished.wait(8000));
    // Finished carries the TFtpResult as its first argument; Reason explains a failure.
    const TFtpResult result = finished.first().first().value<TFtpResult>();
    EXPECT_TRUE(result.Ok) << result.Reason.toStdString();
    EXPECT_EQ(ReadAll(RemoteFile(QStringLiteral("a b.txt"))), QByteArray("abc"));
    // The uploader counts as idle again once Finished has been emitted.
    EXPECT_FALSE(uploader.IsRunning());
}
