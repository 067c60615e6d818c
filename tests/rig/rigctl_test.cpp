// Hamlib's rigctl as the other program on the emulated Icom rig, over a socat pty pair: as three
// Icom models at their usual CI-V addresses, every frame it sends is answered at once (its data,
// FB or FA) from the address it used, so no command waits out rigctl's timeout.
#include "../fakes/pty_pair.h"
#include "rig_on_pty.h"
#include <QElapsedTimer>
#include <algorithm>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The CI-V frames in Bytes (FE FE ... FD), each without its FE FE and FD.
QList<QByteArray> Frames(const QByteArray &Bytes)
{
    QList<QByteArray> frames;
    for (const QByteArray &piece : Bytes.split(char(0xFD)))
        if (piece.startsWith("\xFE\xFE"))
            frames << piece.mid(2);
    return frames;
}

struct TRigctlRun {
    bool Finished = false;
    int ExitCode = -1;
    QStringList Output;
    QString Errors;
    qint64 Ms = 0;
};

// Runs rigctl with Commands while the event loop serves the emulation on the other end.
TRigctlRun RunRigctl(const QString &Program, int Model, const QString &Port, const QStringList &Commands)
{
    TRigctlRun run;
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(Program, QStringList{QStringLiteral("-m"), QString::number(Model), QStringLiteral("-r"), Port} + Commands);
    run.Finished = process.waitForStarted(10000)
                   && WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    run.Ms = timer.elapsed();
    if (!run.Finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.ExitCode = process.exitCode();
    run.Output = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}

TEST(Rigctl, ThreeIcomModelsAtTheirOwnAddressesGetEveryCommandAnswered)
{
    const QString rigctl = QStandardPaths::findExecutable(QStringLiteral("rigctl"));
    if (rigctl.isEmpty())
        GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
    // The older model sets the frequency with 05 and reads the mode with 04; the newer ones use
    // commands the emulation has not for both (it refuses them) and read the frequency with 03.
    const QStringList older{QStringLiteral("f"), QStringLiteral("F"), QStringLiteral("432200000"),
                            QStringLiteral("f"), QStringLiteral("m"), QStringLiteral("t")};
    const QStringList newer{QStringLiteral("f"), QStringLiteral("F"), QStringLiteral("432200000"), QStringLiteral("t")};
    const struct {
        const char *Name;
        int Model;       // rigctl -l
        quint8 Address;  // the model's usual CI-V address
        QStringList Commands;
        int CommandCount;
        QStringList Lines;  // what rigctl prints first
        qint64 Hz;          // the emulation's frequency afterwards
    } rows[] = {
        {"IC-7600", 3063, 0x7A, older, 5, {"144300000", "432200000", "CW"}, 432200000},
        {"IC-7300", 3073, 0x94, newer, 3, {"144300000"}, 144300000},
        {"IC-9700", 3081, 0xA2, newer, 3, {"144300000"}, 144300000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TPtyPair pair;
        ASSERT_TRUE(pair.Ok());
        TRigOnPty emulation(QStringLiteral("IC-Computer"), pair.A());
        ASSERT_TRUE(emulation.Port.Connected());
        QList<QByteArray> answers;
        emulation.Rig->OnSendTelegram = [&](const QByteArray &t) {
            answers << t;
            emulation.Port.WriteStr(t);
        };
        TVFO *vfo = emulation.Rig->GetVFO(0);
        vfo->UpdateFrequency(144300000);
        vfo->UpdateMode(rmCW);

        const TRigctlRun run = RunRigctl(rigctl, row.Model, pair.B(), row.Commands);
        ASSERT_TRUE(run.Finished) << run.Errors.right(2000).toStdString();
        EXPECT_EQ(run.ExitCode, 0) << run.Errors.right(2000).toStdString();
        const QString output = run.Output.join(QLatin1Char('|'));
        SCOPED_TRACE(output.toStdString());

        // Every frame rigctl sent went to the model's address and had one answer from there.
        const QList<QByteArray> frames = Frames(emulation.Received);
        ASSERT_FALSE(frames.isEmpty());
        ASSERT_EQ(answers.size(), frames.size()) << emulation.Received.toHex(' ').toStdString();
        for (int i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(frames[i].toHex(' ').toStdString());
            EXPECT_EQ(quint8(frames[i][0]), row.Address);
            const QList<QByteArray> answer = Frames(answers[i]);
            ASSERT_EQ(answer.size(), 1);
            EXPECT_EQ(answer[0].left(2), QByteArray(1, frames[i][1]) + frames[i][0]);
        }
        // Read (and set) right; the refused PTT read comes last, after the answers.
        ASSERT_GE(run.Output.size(), row.Lines.size());
        EXPECT_EQ(run.Output.mid(0, row.Lines.size()), row.Lines);
        EXPECT_EQ(vfo->Frequency, row.Hz);
        EXPECT_TRUE(std::any_of(answers.begin(), answers.end(), [](const QByteArray &a) { return a.endsWith("\xFA\xFD"); }));
        // Nothing waited out a timeout: each command took well under rigctl's one second.
        EXPECT_LT(run.Ms, 1000 * row.CommandCount) << run.Ms << " ms";
    }
}
