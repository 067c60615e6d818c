// A pair of connected pseudo-terminals made by socat, for serial-port tests: what one end
// writes the other reads. The test owns the socat process and may kill it to pull the "cable".
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

// Runs the event loop until Done is true or Ms passed; true when Done.
inline bool WaitUntil(const std::function<bool()> &Done, int Ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done()) {
        if (timer.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for Ms.
inline void Pump(int Ms)
{
    WaitUntil([] { return false; }, Ms);
}

class TPtyPair {
public:
    TPtyPair() { Start(); }
    ~TPtyPair() { Kill(); }
    // Paths of the two ends.
    QString A() const { return FDir.path() + QStringLiteral("/a"); }
    QString B() const { return FDir.path() + QStringLiteral("/b"); }
    bool Ok() const { return FOk; }

    bool Start()
    {
        Kill();
        QFile::remove(A());
        QFile::remove(B());
        FProcess = std::make_unique<QProcess>();
        FProcess->start(QStringLiteral("socat"),
                        {QStringLiteral("pty,rawer,link=") + A(), QStringLiteral("pty,rawer,link=") + B()});
        FOk = FProcess->waitForStarted(3000) &&
              WaitUntil([this] { return QFileInfo::exists(A()) && QFileInfo::exists(B()); }, 3000);
        return FOk;
    }
    void Kill()
    {
        if (!FProcess)
            return;
        FProcess->kill();
        FProcess->waitForFinished(3000);
        FProcess.reset();
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    bool FOk = false;
};

// The far end of a pair, as a rig or another program would hold it.
class TPtyPeer {
public:
    explicit TPtyPeer(const QString &Path)
    {
        Port.setPortName(Path);
        Port.open(QIODevice::ReadWrite);
        QObject::connect(&Port, &QIODevice::readyRead, [this] {
            const QByteArray bytes = Port.readAll();
            Total += bytes.size();
            Received += bytes;
        });
    }
    // Waits until at least Count bytes arrived since the last Take; returns and forgets them.
    QByteArray Take(int Count, int Ms = 10000)
    {
        WaitUntil([&] { return Received.size() >= Count; }, Ms);
        const QByteArray taken = Received;
        Received.clear();
        return taken;
    }
    // The bytes that arrive within Ms.
    QByteArray Collect(int Ms)
    {
        Pump(Ms);
        const QByteArray taken = Received;
        Received.clear();
        return taken;
    }
    void Write(const QByteArray &Data)
    {
        Port.write(Data);
        Port.flush();
    }
    QSerialPort Port;
    QByteArray Received;
    qint64 Total = 0;  // bytes received since the port opened
};
