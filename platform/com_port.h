// A serial port for rig control and keying: line parameters set before opening, open and close,
// write, a receive signal on the GUI thread and the modem lines (DTR/RTS out, DSR/CD in, on the
// port's descriptor). The bytes travel over a QIODevice: a QSerialPort in the program, any
// device a test hands in. Nothing here waits: a port that fails while open (a pulled adapter,
// a pseudo-terminal whose peer went away) is closed at once and the failure is reported once,
// through a queued signal.
#pragma once
#include "platform/serial_lines.h"
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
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
    // The lines of the open port (usable from any thread while the port stays open); null while
    // closed.
    ISerialLines *Lines() const;
    // Lines to use instead of the descriptor's (a test double; not owned). Null: the descriptor's.
    void SetLines(ISerialLines *Lines) { FInjectedLines = Lines; }

    QIODevice *Device() const { return FDevice; }

signals:
    // Bytes arrived (on the GUI thread).
    void RxChar(int Count);
    // The open port failed and has been closed; sent once per opening, after the failing call
    // has returned.
    void PortFailed(const QString &Message);

private:
    void DeviceFailed(const QString &Message);
    bool ApplySettings();
    QSerialPort *FSerial = nullptr;   // owned (child) when the port made it
    QPointer<QIODevice> FDevice;
    std::unique_ptr<TSerialLines> FLines;
    ISerialLines *FInjectedLines = nullptr;
    QString FLastError;
    bool FFailed = false;
};
