// A logging program killed in the middle of its work must lose no contact it reported as
// saved, and must leave a file that opens cleanly. The test runs itself again as a child that
// saves contacts (now and then rescoring, unclaiming and claiming) and reports each saved number
// on its standard output; the parent kills it with SIGKILL at a random moment and checks the
// file.
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "fake_entry_view.h"
#include "platform/database.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

const char ChildVariable[] = "TROPOLOG_CRASH_CHILD";

}

TEST(CrashSafetyChild, SavesUntilKilled)
{
    const QString file = qEnvironmentVariable(ChildVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of CrashSafety.SavedContactsSurviveAKill";
    using C = TEntryControl;
    auto db = OpenLogTable(file);
    TLogReg1Test log(QStringLiteral("Tropolog"), QStringLiteral("1.0"), db.get());
    log.OwnWWL = QStringLiteral("JN76TA");
    TFakeEntryView view;
    view.Set(C::Date, QStringLiteral("04.05.2024"));
    view.Set(C::Time, QStringLiteral("14:05"));
    view.Set(C::Band, QStringLiteral("144 MHz"));
    view.Set(C::Mode, QStringLiteral("SSB"));
    log.AttachControls(&view);
    log.ClearEntry();
    const QString locators[] = {QStringLiteral("JN86AA"), QStringLiteral("JN75XX"), QStringLiteral("JO60AA")};
    for (int i = 0;; ++i) {
        const int number = view[C::Sent_QSO_number].toInt();
        view.Set(C::Call, QStringLiteral("S5%1").arg(number % 50));  // some duplicates too
        view.Set(C::Received_WWL, locators[i % 3]);
        view.Set(C::Received_QSO_number, QString::number(i + 1));
        log.SaveEntry();
        char line[32];
        const int length = snprintf(line, sizeof line, "SAVED %d\n", number);
        if (write(STDOUT_FILENO, line, size_t(length)) != length)
            return;
        if (i % 7 == 6)
            log.RecalculateScore();
        if (i % 5 == 4) {
            log.UnclaimQSO(QStringLiteral("144 MHz"), number - 2);
            log.ClaimQSO(QStringLiteral("144 MHz"), number - 2);
        }
    }
}

TEST(CrashSafety, SavedContactsSurviveAKill)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Crash.dat"));
    CreateLogTable(file);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    QSet<int> confirmed;
    QSet<int> known;  // stored after the rounds before
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), file);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashSafetyChild.SavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));

        // Let it save a few contacts, then kill it somewhere inside its work.
        const int killAfter = std::uniform_int_distribution<int>(1, 25)(random);
        QByteArray output;
        while (output.count("SAVED ") < killAfter) {
            if (!child.waitForReadyRead(30000))
                break;
            output += child.readAllStandardOutput();
        }
        ASSERT_GE(output.count("SAVED "), killAfter) << "the child stopped: " << child.exitCode();
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("SAVED "))
                confirmed.insert(line.mid(6).toInt());

        auto db = OpenLogTable(file);
        QString problems;
        ASSERT_TRUE(db->IntegrityCheck(&problems)) << problems.toStdString();
        QSet<int> stored;
        TQuery rows(*db, QStringLiteral("SELECT Sent_QSO_number FROM %1 WHERE Band='144 MHz'").arg(ContestTableName));
        while (rows.Next())
            stored.insert(rows.Int(0));
        for (int number : std::as_const(confirmed))
            EXPECT_TRUE(stored.contains(number)) << "round " << round << ": contact " << number << " is lost";
        // At most the contact being saved at the kill is there unreported.
        EXPECT_LE((stored - known - confirmed).size(), 1) << "round " << round;
        known = stored;
    }
    EXPECT_GE(confirmed.size(), 4);
}
