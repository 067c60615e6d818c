// A serial port for rig control and keying: line parameters set before opening, open and close,
// write, a receive signal on the GUI thread and the modem lines (DTR/RTS out, DSR/CD in, on the
// port's descriptor). The bytes travel over a QIODevice: a QSerialPort in the program, any
// device a test hands in. Nothing here waits: a port that fails while open (a pulled adapter,
// a pseudo-terminal whose peer went away) is closed at once and the failure is reported once,
// through a queued signal; then a timer tries the path until the device is back and opens it
// again, unless the port is closed on purpose first.
#pragma once
#include "platform/serial_lines.h"
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QIODevice;
class QSerialPort;

// Line parameters, numbered as the settings store them.
enum TBaudRate {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000, br57600,
    br115200, br128000, br256000
};
constexpr int BaudRateCount = 16;
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };

// "Custom", "110", ... "256000".
QString BaudRateToStr(TBaudRate Rate);
// The rate of a baud text; false (Rate untouched) for a text that names none of them.
bool StrToBaudRate(const QString &Text, TBaudRate &Rate);
// Bits per second of a rate; 0 for brCustom.
qint32 BaudRateValue(TBaudRate Rate);

// Names of the computer's serial ports ("ttyUSB0", ...), sorted.
QStringList SerialPortNames();

class TComPort : public QObject {
    Q_OBJECT
public:
    // A port on a QSerialPort of its own.
    explicit TComPort(QObject *Parent = nullptr);
    // A port on a device that the caller owns and keeps alive while the port exists.
    explicit TComPort(QIODevice *Device, QObject *Parent = nullptr);
    ~TComPort() override;

    // A system name ("ttyUSB0") or a full path.
    QString Port;
    TBaudRate BaudRate = br9600;
    qint32 CustomBaudRate = 9600;  // used with brCustom
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbOneStopBit;
    TParityBits Parity = prNone;
    TFlowControl FlowControl = fcNone;

    // Opens with the line parameters above; false with LastError on failure.
    bool Open();
    void Close();
    bool Connected() const;
    // Opens or closes; false with LastError when that failed.
    bool SetConnected(bool Value);
    QString LastError() const { return FLastError; }

    // Queues bytes for writing; -1 while closed.
    qint64 WriteStr(const QByteArray &Data);
    // The bytes waiting to be read.
    QByteArray ReadAll();

    // Modem lines; false when the port is closed or has no such lines.
    bool SetDTR(bool On);
    bool SetRTS(bool On);
    bool DSR(bool &On);
    bool CD(bool &On);
    // The lines of this opening of the port, usable from any thread; null while closed. A holder
    // may keep them: once the port closes they fail and never touch the descriptor again.
    std::shared_ptr<ISerialLines> Lines() const;
    // Lines to use instead of the descriptor's (a test double; not owned, kept alive while the
    // port is open). Null: the descriptor's. Takes effect at once on an open port.
    void SetLines(ISerialLines *Lines);

    // How often a failed port tries its path again.
    static constexpr int ReopenIntervalMs = 1000;
    // True while a failed port waits for its device to come back.
    bool Reopening() const { return FReopenTimer.isActive(); }

    QIODevice *Device() const { return FDevice; }

signals:
    // Bytes arrived (on the GUI thread).
    void RxChar(int Count);
    // The open port failed and has been closed; sent once per opening, after the failing call
    // has returned.
    void PortFailed(const QString &Message);
    // The port has opened (also when a failed port opened again by itself).
    void Opened();
    // The port is about to close (on purpose or because it failed); its lines still work.
    void Closing();
    // A failed port has opened again by itself (after Opened).
    void Reopened();

private:
    void DeviceFailed(const QString &Message);
    void CloseDevice();
    void TryReopen();
    bool ApplySettings();
    std::shared_ptr<ISerialLines> TargetLines() const;
    QSerialPort *FSerial = nullptr;   // owned (child) when the port made it
    QPointer<QIODevice> FDevice;
    std::shared_ptr<TSerialLines> FDescriptorLines;
    std::shared_ptr<TPortLines> FLines;
    ISerialLines *FInjectedLines = nullptr;
    QTimer FReopenTimer;
    QString FLastError;
    bool FFailed = false;
};
