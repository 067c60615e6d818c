/*
 * Maps baud-rate values to their texts and bit rates, lists serial ports, and runs TComPort over a
 * QIODevice. Open applies the line parameters, opens the device and creates a fresh TPortLines
 * over the descriptor's lines or lines injected by a test. CloseDevice detaches those lines before
 * the device closes. A resource or read error on an open QSerialPort goes to DeviceFailed, which
 * closes the port, records the message once, starts the reopen timer and posts PortFailed.
 * TryReopen then retries Open on each tick while the path exists, until Close stops it.
 */
#include "platform/com_port.h"
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

namespace {

// The device file of a port name, as the serial port takes it: a path as it stands, a bare
// name under /dev.
QString SystemPath(const QString &Port)
{
    // Example: "ttyUSB0" becomes "/dev/ttyUSB0", while "./pty1" stays as given.
    if (Port.startsWith(QLatin1Char('/')) || Port.startsWith(QLatin1String("./")) ||
        Port.startsWith(QLatin1String("../")))
        return Port;
    return QStringLiteral("/dev/") + Port;
}

// The table is indexed by TBaudRate, so its order must match the enum; entry 0 is brCustom's
// label, not a number.
const char *const BaudTexts[BaudRateCount] = {"Custom", "110",   "300",   "600",   "1200",   "2400",   "4800",  "9600",
                                              "14400",  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};

}

QString BaudRateToStr(TBaudRate Rate)
{
    // A rate read from a file may hold any number: test it as one.
    const int i = Rate;
    return i >= 0 && i < BaudRateCount ? QString::fromLatin1(BaudTexts[i]) : QString();
}

bool StrToBaudRate(const QString &Text, TBaudRate &Rate)
{
    for (int i = 0; i < BaudRateCount; ++i)
        if (Text == QLatin1String(BaudTexts[i])) {
            // Matching is exact and case-sensitive, so "custom" names no rate.
            Rate = TBaudRate(i);
            return true;
        }
    return false;
}

qint32 BaudRateValue(TBaudRate Rate)
{
    const int i = Rate;
    // Parses the table text: br115200 (index 13) gives 115200, and brCustom or a value out of
    // range gives 0.
    return i > brCustom && i < BaudRateCount ? QByteArray(BaudTexts[i]).toInt() : 0;
}

QStringList SerialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    // Sorting keeps the list order independent of the order in which ports are enumerated.
    names.sort();
    return names;
}

TComPort::TComPort(QObject *Parent) : QObject(Parent)
{
    FSerial = new QSerialPort(this);
    FDevice = FSerial;
    // Only resource and read errors while the port is open count as the device failing; the error
    // from a failed open is left to Open.
    connect(FSerial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError Error) {
        if ((Error == QSerialPort::ResourceError || Error == QSerialPort::ReadError) && FSerial->isOpen())
            DeviceFailed(FSerial->errorString());
    });
    // RxChar reports all bytes buffered so far, not only those of this notification.
    connect(FDevice, &QIODevice::readyRead, this, [this] { emit RxChar(int(FDevice->bytesAvailable())); });
    FReopenTimer.setInterval(ReopenIntervalMs);
    connect(&FReopenTimer, &QTimer::timeout, this, [this] { TryReopen(); });
}

// On a device handed in there is no QSerialPort: ApplySettings does nothing, no error handler is
// connected, and the reopen timer never starts.
TComPort::TComPort(QIODevice *Device, QObject *Parent) : QObject(Parent), FDevice(Device)
{
    connect(FDevice, &QIODevice::readyRead, this, [this] { emit RxChar(int(FDevice->bytesAvailable())); });
}

TComPort::~TComPort()
{
    Close();
}

bool TComPort::ApplySettings()
{
    if (!FSerial)
        return true;
    // A pseudo-terminal takes its parameters only before it is open; so do they all here.
    FSerial->setPortName(Port);
    // brCustom uses CustomBaudRate and any other rate uses its table value; br9600, for example,
    // gives 9600.
    const qint32 rate = BaudRate == brCustom ? CustomBaudRate : BaudRateValue(BaudRate);
    FSerial->setBaudRate(rate);
    // The enum counts from five bits, so dbEight (3) gives 8.
    FSerial->setDataBits(QSerialPort::DataBits(5 + int(DataBits)));
    switch (StopBits) {
    case sbOneStopBit: FSerial->setStopBits(QSerialPort::OneStop); break;
    case sbOne5StopBits: FSerial->setStopBits(QSerialPort::OneAndHalfStop); break;
    case sbTwoStopBits: FSerial->setStopBits(QSerialPort::TwoStop); break;
    }
    switch (Parity) {
    case prNone: FSerial->setParity(QSerialPort::NoParity); break;
    case prOdd: FSerial->setParity(QSerialPort::OddParity); break;
    case prEven: FSerial->setParity(QSerialPort::EvenParity); break;
    case prMark: FSerial->setParity(QSerialPort::MarkParity); break;
    case prSpace: FSerial->setParity(QSerialPort::SpaceParity); break;
    }
    switch (FlowControl) {
    case fcHardware: FSerial->setFlowControl(QSerialPort::HardwareControl); break;
    case fcSoftware: FSerial->setFlowControl(QSerialPort::SoftwareControl); break;
    // fcNone and fcCustom both end here, as no flow control.
    default: FSerial->setFlowControl(QSerialPort::NoFlowControl); break;
    }
    return true;
}

bool TComPort::Open()
{
    FLastError.clear();
    if (!FDevice) {
        FLastError = QStringLiteral("No device");
        return false;
    }
    // An already open port succeeds without reapplying its settings or emitting Opened.
    if (FDevice->isOpen())
        return true;
    // Settings changed while the port is open take effect only at its next opening.
    ApplySettings();
    if (!FDevice->open(QIODevice::ReadWrite)) {
        FLastError = FDevice->errorString();
        // Clears the error the failed open left, so error() reads NoError before the next attempt.
        if (FSerial)
            FSerial->clearError();
        return false;
    }
    // A successful open rearms the one-time failure report and ends any waiting for the device.
    FFailed = false;
    FReopenTimer.stop();
    if (FSerial)
        FDescriptorLines = std::make_shared<TSerialLines>(int(FSerial->handle()));
    // Each opening gets a new TPortLines, so holders of an earlier opening's lines are not moved
    // onto this one.
    FLines = std::make_shared<TPortLines>(TargetLines());
    emit Opened();
    return true;
}

void TComPort::Close()
{
    // Closed on purpose: a failed port stops waiting for its device.
    FReopenTimer.stop();
    CloseDevice();
}

void TComPort::CloseDevice()
{
    // Read before detaching, so Closing is sent only for a device that was open, while its lines
    // still work.
    const bool open = FDevice && FDevice->isOpen();
    if (open)
        emit Closing();
    // Whoever still holds the lines is cut off before the descriptor goes (a call under way
    // finishes first).
    if (FLines)
        FLines->Detach();
    FLines.reset();
    FDescriptorLines.reset();
    // Checked again because a Closing handler may already have closed the device.
    if (!open || !FDevice->isOpen())
        return;
    // What is still queued goes out first (without waiting: flush never blocks).
    if (FSerial && FSerial->error() == QSerialPort::NoError)
        FSerial->flush();
    FDevice->close();
}

void TComPort::TryReopen()
{
    // A port opened meanwhile by other means needs no more retries.
    if (Connected()) {
        FReopenTimer.stop();
        return;
    }
    // Only a path that is there again is opened; the attempt never waits.
    if (!QFileInfo::exists(SystemPath(Port)))
        return;
    // A failed Open leaves the timer running, so the next tick tries again.
    if (Open())
        emit Reopened();
}

bool TComPort::Connected() const
{
    return FDevice && FDevice->isOpen();
}

bool TComPort::SetConnected(bool Value)
{
    if (Value)
        return Open();
    Close();
    return true;
}

void TComPort::DeviceFailed(const QString &Message)
{
    // Qt repeats the error for as long as the descriptor stays open: close at once.
    CloseDevice();
    // Only the first failure of an opening is recorded and reported; later errors up to the next
    // successful Open only close the device.
    if (FFailed)
        return;
    FFailed = true;
    FLastError = Message;
    // Only a port with its own QSerialPort waits for its path to return.
    if (FSerial)
        FReopenTimer.start();
    // Goes through the event loop, so receivers never run inside QSerialPort's error emission.
    QMetaObject::invokeMethod(this, [this, Message] { emit PortFailed(Message); }, Qt::QueuedConnection);
}

qint64 TComPort::WriteStr(const QByteArray &Data)
{
    if (!Connected())
        return -1;
    return FDevice->write(Data);
}

QByteArray TComPort::ReadAll()
{
    return Connected() ? FDevice->readAll() : QByteArray();
}

std::shared_ptr<ISerialLines> TComPort::TargetLines() const
{
    if (FInjectedLines)
        return std::shared_ptr<ISerialLines>(FInjectedLines, [](ISerialLines *) {});
    return FDescriptorLines;
}

std::shared_ptr<ISerialLines> TComPort::Lines() const
{
    // Null once the port has closed or its lines were detached, so callers never get the lines of
    // a finished opening.
    if (!Connected() || !FLines || !FLines->Attached())
        return nullptr;
    return FLines;
}

void TComPort::SetLines(ISerialLines *Lines)
{
    FInjectedLines = Lines;
    // An open port's current lines switch to the new target at once; a closed port picks the
    // target up at its next Open.
    if (FLines)
        FLines->Retarget(TargetLines());
}

bool TComPort::SetDTR(bool On)
{
    const std::shared_ptr<ISerialLines> lines = Lines();
    // False both when there are no lines and when the line call itself fails.
    return lines && lines->SetDTR(On);
}

bool TComPort::SetRTS(bool On)
{
    const std::shared_ptr<ISerialLines> lines = Lines();
    return lines && lines->SetRTS(On);
}

bool TComPort::DSR(bool &On)
{
    const std::shared_ptr<ISerialLines> lines = Lines();
    return lines && lines->DSR(On);
}

bool TComPort::CD(bool &On)
{
    const std::shared_ptr<ISerialLines> lines = Lines();
    return lines && lines->CD(On);
}
