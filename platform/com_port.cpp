#include "platform/com_port.h"
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace {

const char *const BaudTexts[BaudRateCount] = {"Custom", "110",   "300",   "600",   "1200",   "2400",   "4800",  "9600",
                                              "14400",  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};

}

QString BaudRateToStr(TBaudRate Rate)
{
    return Rate >= 0 && Rate < BaudRateCount ? QString::fromLatin1(BaudTexts[Rate]) : QString();
}

bool StrToBaudRate(const QString &Text, TBaudRate &Rate)
{
    for (int i = 0; i < BaudRateCount; ++i)
        if (Text == QLatin1String(BaudTexts[i])) {
            Rate = TBaudRate(i);
            return true;
        }
    return false;
}

qint32 BaudRateValue(TBaudRate Rate)
{
    return Rate > brCustom && Rate < BaudRateCount ? QByteArray(BaudTexts[Rate]).toInt() : 0;
}

QStringList SerialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names.sort();
    return names;
}

TComPort::TComPort(QObject *Parent) : QObject(Parent)
{
    FSerial = new QSerialPort(this);
    FDevice = FSerial;
    connect(FSerial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError Error) {
        if ((Error == QSerialPort::ResourceError || Error == QSerialPort::ReadError) && FSerial->isOpen())
            DeviceFailed(FSerial->errorString());
    });
    connect(FDevice, &QIODevice::readyRead, this, [this] { emit RxChar(int(FDevice->bytesAvailable())); });
}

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
    const qint32 rate = BaudRate == brCustom ? CustomBaudRate : BaudRateValue(BaudRate);
    FSerial->setBaudRate(rate);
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
    if (FDevice->isOpen())
        return true;
    ApplySettings();
    if (!FDevice->open(QIODevice::ReadWrite)) {
        FLastError = FDevice->errorString();
        if (FSerial)
            FSerial->clearError();
        return false;
    }
    FFailed = false;
    if (FSerial)
        FLines = std::make_unique<TSerialLines>(int(FSerial->handle()));
    return true;
}

void TComPort::Close()
{
    FLines.reset();
    if (!FDevice || !FDevice->isOpen())
        return;
    // What is still queued goes out first (without waiting: flush never blocks).
    if (FSerial && FSerial->error() == QSerialPort::NoError)
        FSerial->flush();
    FDevice->close();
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
    Close();
    if (FFailed)
        return;
    FFailed = true;
    FLastError = Message;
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

ISerialLines *TComPort::Lines() const
{
    if (!Connected())
        return nullptr;
    if (FInjectedLines)
        return FInjectedLines;
    return FLines.get();
}

bool TComPort::SetDTR(bool On)
{
    ISerialLines *lines = Lines();
    return lines && lines->SetDTR(On);
}

bool TComPort::SetRTS(bool On)
{
    ISerialLines *lines = Lines();
    return lines && lines->SetRTS(On);
}

bool TComPort::DSR(bool &On)
{
    ISerialLines *lines = Lines();
    return lines && lines->DSR(On);
}

bool TComPort::CD(bool &On)
{
    ISerialLines *lines = Lines();
    return lines && lines->CD(On);
}
