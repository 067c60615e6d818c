// A pair of connected pseudo-terminals made by socat: what is written to one end is read at the
// other, as over a null-modem cable. Stopped with the object.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

class TSocatPair {
public:
    TSocatPair()
    {
        A = FDir.path() + QStringLiteral("/a");
        B = FDir.path() + QStringLiteral("/b");
    }
    ~TSocatPair()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(2000))
                FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }
    // False when socat could not start or made no ends within 5 s.
    bool Start()
    {
        FProcess.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + A,
                                                 QStringLiteral("pty,raw,echo=0,link=") + B});
        if (!FProcess.waitForStarted(3000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!(QFile::exists(A) && QFile::exists(B)) && timer.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return QFile::exists(A) && QFile::exists(B);
    }
    QString A, B;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
};
