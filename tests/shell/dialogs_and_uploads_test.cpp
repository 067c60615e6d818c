// The running program's dialogs and uploads as the operator meets them: the FTP passwords asked
// at start and again after a refused login, a timer's upload that leaves the typing alone, the
// country table's fallback, failed saves told, the clock's place, dialogs above the floating
// windows, and the frequencies window following its options at once.
#include "core/contest_table.h"
#include "core/country_form.h"
#include "core/custom_log.h"
#include "platform/database.h"
#include "entry/entry_services.h"
#include "entry/options_form.h"
#include "frame/vesta_color.h"
#include "net/frequencies_form.h"
#include "platform/messages.h"
#include "program_fixture.h"
#include "program_keys.h"
#include "reports/export_wizard.h"
#include "reports/statistics_form.h"
#include "shell/clock_window.h"
#include "shell/small_windows.h"
#include "shell/translations.h"
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <functional>

namespace {

QByteArray ReadAll(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Answers the next password prompt with Password (cancels it when null) and records its label.
// It looks for the prompt on a timer, so that whatever runs before it goes on meanwhile.
void AnswerPrompt(QStringList &Labels, const QString &Password)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->start(20);
    QTimer::singleShot(20000, poll, &QObject::deleteLater);
    QObject::connect(poll, &QTimer::timeout, [poll, &Labels, Password] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        Labels << dialog->windowTitle() + QStringLiteral("|") + dialog->labelText();
        EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
        if (Password.isNull()) {
            dialog->reject();
        } else {
            dialog->setTextValue(Password);
            dialog->accept();
        }
    });
}

// The FTP server on loopback (user "user", password "secret"), serving a temporary folder.
class TFtpServer {
public:
    TFtpServer()
    {
        QDir(Root.path()).mkpath(QStringLiteral("KST"));
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        Server.start(python, {TestDataPath(QStringLiteral("ftp_server.py")), Root.path()});
        if (Server.waitForStarted(5000) && Server.waitForReadyRead(10000))
            Port = Server.readLine().trimmed().toInt();
    }
    ~TFtpServer()
    {
        Server.kill();
        Server.waitForFinished(3000);
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(Port); }
    QString File(const QString &Name) const { return QDir(Root.path()).filePath(QStringLiteral("KST/") + Name); }

    QTemporaryDir Root;
    QProcess Server;
    int Port = 0;
};

class DialogsAndUploadsTest : public TProgramTest {
protected:
    // FTP backups on, to the test server, without a password.
    void BackupsOn(const QString &Host)
    {
        TIniFile ini(MainIni());
        ini.WriteString(QStringLiteral("Backup"), QStringLiteral("EnableFTPBackup"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Backup"), QStringLiteral("FTPBackupHostName"), Host);
        ini.WriteString(QStringLiteral("Backup"), QStringLiteral("FTPBackupUsername"), QStringLiteral("user"));
        ini.WriteString(QStringLiteral("Backup"), QStringLiteral("FTPBackupDirectory"), QStringLiteral("KST/"));
    }
    // Runs an upload to its end while watching for any modal window meanwhile.
    bool RunUpload(const std::function<void()> &Start, bool *ModalSeen)
    {
        *ModalSeen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [ModalSeen] {
            if (QApplication::activeModalWidget())
                *ModalSeen = true;
        });
        watch.start(5);
        Start();
        return QTest::qWaitFor([] { return !LogForm->EntryClock->FTPUpload.IsRunning(); }, 10000);
    }
};

}  // namespace

// The backup password is asked at start (masked, naming server and user); a refused login says
// so and asks again, and the files then arrive. The password never reaches the INI file.
TEST_F(DialogsAndUploadsTest, TheFTPPasswordIsAskedAtStartAndAgainWhenRefused)
{
    TFtpServer server;
    ASSERT_GT(server.Port, 0);
    BackupsOn(server.Host());
    TScopedMessageCapture messages;
    QStringList labels;
    AnswerPrompt(labels, QStringLiteral("wrong"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    const QString asked = QStringLiteral("Please type FTP password|FTP backup to %1 as user\nPassword").arg(server.Host());
    EXPECT_EQ(labels, QStringList{asked});
    EXPECT_EQ(Options->EditFTPBackupPassword->text(), QStringLiteral("wrong"));
    ASSERT_TRUE(NewContestWith(File(QStringLiteral("May.vhf")), {.Name = QStringLiteral("May")}));

    AnswerPrompt(labels, QStringLiteral("secret"));
    bool modal = false;
    ASSERT_TRUE(RunUpload([] { MainWindow->SpeedBtnFTPUpload->click(); }, &modal));
    EXPECT_EQ(labels, (QStringList{asked, QStringLiteral("Please type FTP password|The server refused the login.\n"
                                                         "FTP backup to %1 as user\nPassword")
                                              .arg(server.Host())}));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ReadAll(server.File(QStringLiteral("QRG.ini"))), ReadAll(File(QStringLiteral("QRG.ini"))));
    EXPECT_TRUE(QFile::exists(server.File(QStringLiteral("worked_callsigns.txt"))));
    EXPECT_EQ(Options->EditFTPBackupPassword->text(), QStringLiteral("secret"));
    StopProgram();
    EXPECT_EQ(IniKey(MainIni(), QStringLiteral("Backup"), QStringLiteral("FTPBackupPassword")), QStringLiteral("<none>"));
    EXPECT_FALSE(ReadAll(MainIni()).contains("secret"));
}

// The clock's upload while the operator types a call: no box, the status line tells, and the
// typing goes on in the call field. With the line empty it asks nothing either.
TEST_F(DialogsAndUploadsTest, ATimersUploadLeavesTheTypingAlone)
{
    TFtpServer server;
    ASSERT_GT(server.Port, 0);
    BackupsOn(server.Host());
    TScopedMessageCapture messages;
    QStringList labels;
    AnswerPrompt(labels, QString());  // cancelled at start
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    ASSERT_EQ(labels.size(), 1);
    ASSERT_TRUE(NewContestWith(File(QStringLiteral("May.vhf")), {.Name = QStringLiteral("May")}));
    // The closed contest data dialog leaves the offscreen desktop's activation behind.
    QApplication::setActiveWindow(MainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));

    struct Case {
        const char *name;
        QString password;
        QString status;
    };
    const Case cases[] = {
        {"no password", QString(), QStringLiteral("FTP backup not sent: no password yet (press FTP Upload to type it)")},
        {"refused", QStringLiteral("wrong"),
         QStringLiteral("FTP backup not sent: the server refused the login (press FTP Upload to type the password again)")},
    };
    for (const Case &c : cases) {
        LogForm->Call->clear();
        Options->EditFTPBackupPassword->setText(c.password);
        TypeInto(LogForm->Call, QStringLiteral("S59"));
        ASSERT_EQ(LogForm->Call->text(), QStringLiteral("S59"));
        bool modal = true;
        ASSERT_TRUE(RunUpload([] { LogForm->EntryClock->FTPUpload.Start(); }, &modal)) << c.name;
        EXPECT_FALSE(modal) << c.name;
        EXPECT_EQ(LogForm->StatusText(), c.status) << c.name;
        EXPECT_TRUE(Options->EditFTPBackupPassword->text().isEmpty()) << c.name;
        TypeInto(LogForm->Call, QStringLiteral("ABC"));
        EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S59ABC")) << c.name;
    }
    EXPECT_EQ(labels.size(), 1);
    EXPECT_FALSE(QFile::exists(server.File(QStringLiteral("QRG.ini"))));

    // The line empty: the timer's run asks nothing either, and the contact typed blind right
    // after it is stored whole; the server gets no login.
    LogForm->Call->clear();
    server.Server.readAllStandardError();  // the sessions of the runs above
    bool modal = true;
    ASSERT_TRUE(RunUpload([] { LogForm->EntryClock->FTPUpload.Start(); }, &modal));
    EXPECT_FALSE(modal);
    EXPECT_EQ(labels.size(), 1);
    EXPECT_EQ(LogForm->StatusText(), QStringLiteral("FTP backup not sent: no password yet (press FTP Upload to type it)"));
    // The entry window's clock fills the date and time.
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, 10000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok1fte"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("23"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("jn87bb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    {
        TQuery stored(*LogForm->Log->Database(),
                      QStringLiteral("SELECT Call, Received_QSO_number, Received_WWL FROM %1").arg(ContestTableName));
        ASSERT_TRUE(stored.Next());
        EXPECT_EQ(QStringList({stored.Text(0), stored.Text(1), stored.Text(2)}).join(QLatin1Char(' ')),
                  QStringLiteral("OK1FTE 23 JN87BB"));
    }
    EXPECT_TRUE(Options->EditFTPBackupPassword->text().isEmpty());
    EXPECT_FALSE(server.Server.readAllStandardError().contains("session opened"));
    EXPECT_FALSE(QFile::exists(server.File(QStringLiteral("QRG.ini"))));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// Without Country.dat in the program folder the one beside the executable counts; with neither
// the operator is told once at start.
TEST_F(DialogsAndUploadsTest, AMissingCountryTableIsToldOnceAtStart)
{
    auto countryMessages = [](const TScopedMessageCapture &capture) {
        QStringList found;
        for (const QString &text : capture.Texts())
            if (text.contains(QStringLiteral("Country.dat")))
                found << text;
        return found;
    };
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("Country.dat"))));
    {
        TScopedMessageCapture messages;
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(NewContestWith(File(QStringLiteral("May.vhf")), {.Name = QStringLiteral("May")}));
        const QStringList told = countryMessages(messages);
        ASSERT_EQ(told.size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("The country table Country.dat was found neither in %1 nor in %2.")
                                           .arg(QDir::toNativeSeparators(Dir.path()),
                                                QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))))
            << told[0].toStdString();
        StopProgram();
    }
    ASSERT_TRUE(PutCountryTable(Dir.path()));
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_TRUE(countryMessages(messages).isEmpty());
    EXPECT_EQ(CountryForm->BasePrefixOf(QStringLiteral("DL1ABC")), QStringLiteral("DL"));
}

// Settings > Options and Language > Save tell when their file cannot be written.
TEST_F(DialogsAndUploadsTest, FailedSavesAreTold)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Dir.path());  // the translator reads translations.xml from the working folder
    ASSERT_TRUE(QFile::copy(QStringLiteral(TROPOLOG_TEST_DATA "/translations_s5.xml"), File(QStringLiteral("translations.xml"))));
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    messages.Clear();
    // Files that cannot be replaced: a folder stands in their place.
    for (const char *name : {"Tropolog.ini", "translations.xml"}) {
        ASSERT_TRUE(QFile::remove(File(QString::fromLatin1(name))));
        ASSERT_TRUE(QDir(Dir.path()).mkdir(QString::fromLatin1(name)));
    }
    QTimer::singleShot(0, [] { Options->ButtonClose->click(); });
    MainWindow->MenuItemSettingsOptions->trigger();
    ASSERT_TRUE(MainWindow->Translations->SaveItem->isEnabled());
    MainWindow->Translations->SaveItem->trigger();
    EXPECT_EQ(messages.Texts(),
              (QStringList{QStringLiteral("The options could not be saved to %1. They apply until the program ends; make "
                                          "sure the folder can be written to and close Settings > Options again to save "
                                          "them.")
                               .arg(QDir::toNativeSeparators(MainIni())),
                           QStringLiteral("The translations could not be saved to %1. Make sure the file and its folder "
                                          "can be written to and choose Language > Save again.")
                               .arg(QDir::toNativeSeparators(File(QStringLiteral("translations.xml"))))}));
    // At exit too, in plain words.
    messages.Clear();
    StopProgram();
    EXPECT_TRUE(messages.Texts().contains(
        QStringLiteral("The options could not be written to %1. Make sure the file and its folder can be written to "
                       "and the disk is not full.")
            .arg(QDir::toNativeSeparators(MainIni()))))
        << messages.Texts().join(QLatin1Char('|')).toStdString();
    for (const char *name : {"Tropolog.ini", "translations.xml"})
        QDir(Dir.path()).rmdir(QString::fromLatin1(name));
    QDir::setCurrent(previous);
}

// View > Clock opens the clock below the main window's menus and buttons and records it at once,
// so a program killed afterwards (its INI file as it was then) opens it again in that place.
TEST_F(DialogsAndUploadsTest, TheClockOpensBelowTheMenusAndAgainAfterAKill)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    MainWindow->MenuItemViewClock->trigger();
    ASSERT_TRUE(MainWindow->Clock);
    const QRect main = MainWindow->geometry();
    const QPoint at = MainWindow->Clock->pos();
    EXPECT_GE(at.y(), main.top() + MainWindow->menuBar()->height() + MainWindow->PanelShortcuts->height());
    EXPECT_GE(at.x(), main.left());
    EXPECT_GT(at.x(), main.center().x() - MainWindow->Clock->width());  // at the right
    // The file as a kill would leave it.
    const QByteArray atKill = ReadAll(MainIni());
    StopProgram();
    QFile ini(MainIni());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(atKill);
    ini.close();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(MainWindow->Clock);
    EXPECT_TRUE(MainWindow->MenuItemViewClock->isChecked());
    EXPECT_EQ(MainWindow->Clock->pos(), at);
}

// Options, Port setup and About stay above the floating windows that are kept on top; About
// shows "Contacts:" only with an address under it.
TEST_F(DialogsAndUploadsTest, DialogsComeAboveTheFloatingWindows)
{
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QStringList seen;
    auto look = [&seen](const std::function<void()> &Open) {
        QTimer::singleShot(0, [&seen] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            seen << dialog->windowTitle() +
                        (dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? QStringLiteral(" on top")
                                                                                    : QStringLiteral(" below"));
            if (auto *about = qobject_cast<T_AboutBox *>(dialog)) {
                auto *contacts = about->findChild<QLabel *>(QStringLiteral("LabelContacts"));
                const bool links = about->LabelEmail->isVisible() || about->LabelWebPage->isVisible() ||
                                   about->LabelMailingList->isVisible();
                EXPECT_TRUE(contacts && contacts->isVisible() == links);
            }
            dialog->reject();
        });
        Open();
    };
    look([] { MainWindow->MenuItemSettingsOptions->trigger(); });
    look([] { MainWindow->MenuItemSettingsPortSetup->trigger(); });
    look([] { MainWindow->MenuItemHelpAbout->trigger(); });
    EXPECT_EQ(seen, (QStringList{"Options on top", "Port setup on top", "About on top"}));
}

// The wizard, the results upload box and the statistics page by mode carry their captions.
TEST_F(DialogsAndUploadsTest, CaptionsOfTheWizardTheUploadBoxAndTheModePage)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(ExportWizard->windowTitle(), QStringLiteral("Export Wizard"));
    EXPECT_EQ(Options->CheckFTPUpload->text(), QStringLiteral("Enable FTP upload"));
    QStringList pages;
    for (int i = 0; i < Statistika->PageControl->count(); ++i)
        pages << Statistika->PageControl->tabText(i);
    EXPECT_TRUE(pages.contains(QStringLiteral("Statistics by mode"))) << pages.join(QLatin1Char('|')).toStdString();
}

// The frequencies window takes its font size and colours while they are changed in the options.
TEST_F(DialogsAndUploadsTest, TheFrequenciesWindowFollowsItsOptionsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(Frequencies);
    Frequencies->ShowFrequency(QStringLiteral("<band>3</band><id>S59ABC</id><frequency>144300000</frequency>"));
    ASSERT_EQ(Frequencies->Labels.size(), 1);
    QLabel *label = Frequencies->Labels[0];
    Options->EditFrequencyOverNetworkFontSize->setValue(31);
    EXPECT_EQ(label->font().pointSize(), 31);
    Options->ColorFrequencyOverNetworkFont->SetColor(QColor(200, 0, 0));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    Options->ColorFrequencyOverNetworkBackground->SetColor(QColor(0, 0, 200));
    EXPECT_EQ(Frequencies->Panel->palette().color(QPalette::Window), QColor(0, 0, 200));
}

// The windows the operator opens from the Settings and View menus and the keyer's keys, each
// closed over a contact being typed whose number went on the air: the contact is there whole,
// its number still the one given, and the keys are in the field that had them. Over an empty
// line the keys go to Call.
TEST_F(DialogsAndUploadsTest, AWindowClosedOverABegunContactLeavesItWholeAndTheKeysWhereTheyWere)
{
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    ASSERT_TRUE(NewContestWith(File(QStringLiteral("Held.vhf")), {.Name = QStringLiteral("Held")}));
    QApplication::setActiveWindow(MainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, 10000));
    LogForm->Mode->setCurrentIndex(LogForm->Mode->findText(QStringLiteral("CW")));
    ASSERT_EQ(LogForm->Mode->currentText(), QStringLiteral("CW"));
    // The window the command opens is closed as Escape closes it.
    const auto closeIt = [] {
        QTimer::singleShot(0, [] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
            QApplication::activeModalWidget()->close();
        });
    };
    const struct {
        const char *Window;
        std::function<void()> Open;
    } windows[] = {
        {"User data", [] { MainWindow->MenuItemSettingsUserData->trigger(); }},
        {"Options", [] { MainWindow->MenuItemSettingsOptions->trigger(); }},
        {"Port setup", [] { MainWindow->MenuItemSettingsPortSetup->trigger(); }},
        {"CW/SSB keyer", [] { MainWindow->MenuItemSettingsKeyer->trigger(); }},
        {"Keyboard shortcuts", [] { MainWindow->MenuItemViewKeyboardShortcuts->trigger(); }},
        {"CW from keyboard", [] { LogForm->MenuItemCWFromKeyboardClick(); }},
        {"a message's editor", [] { LogForm->FClick(QStringLiteral("SF2")); }},
    };
    QWidget *window = LogForm->Call->window();
    for (const auto &w : windows) {
        SCOPED_TRACE(w.Window);
        // The closed dialog leaves the offscreen desktop's activation behind.
        QApplication::setActiveWindow(MainWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
        LogForm->Call->setFocus();
        LogForm->MenuItemClearQSO1Click();
        TypeInto(LogForm->Call, QStringLiteral("s51hld"));
        TypeInto(LogForm->Received_QSO_number, QStringLiteral("12"));
        ASSERT_EQ(LogForm->Received_QSO_number->text(), QStringLiteral("12"));
        LogForm->NumberSent = true;
        const QString number = LogForm->Sent_QSO_number->text();
        closeIt();
        w.Open();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S51HLD"));
        EXPECT_EQ(LogForm->Received_QSO_number->text(), QStringLiteral("12"));
        EXPECT_EQ(LogForm->Sent_QSO_number->text(), number);
        EXPECT_TRUE(LogForm->NumberSent);
        EXPECT_EQ(LogForm->Mode->currentText(), QStringLiteral("CW"));
        EXPECT_EQ(LogForm->EntryMode, 0);
        EXPECT_EQ(window->focusWidget(), LogForm->Received_QSO_number)
            << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "none");
    }
    QApplication::setActiveWindow(MainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
    LogForm->Call->setFocus();
    LogForm->MenuItemClearQSO1Click();
    LogForm->Received_WWL->setFocus();
    closeIt();
    MainWindow->MenuItemSettingsOptions->trigger();
    EXPECT_EQ(window->focusWidget(), LogForm->Call);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
