// The parallel port of the CW keyer: the control register (key and PTT outputs) and the status
// register (footswitch and paddle inputs). On Linux it goes through the ppdev driver: the device
// /dev/parportN is the one whose base address, as the kernel lists it under
// /proc/sys/dev/parport/parportN/base-addr, is the port's I/O address.
#pragma once
#include <QString>
#include <QtGlobal>

class IParallelPort {
public:
    virtual ~IParallelPort() = default;
    // The device opened and claimed; false leaves the port closed (LastError tells why).
    virtual bool Open() = 0;
    virtual bool IsOpen() const = 0;
    // Writes the control register whole; nothing while closed.
    virtual void WriteControl(quint8 Value) = 0;
    // Reads the status register; false while closed or when the read fails.
    virtual bool ReadStatus(quint8 &Value) = 0;
    // The device name shown in messages ("/dev/parport0").
    virtual QString DeviceName() const = 0;
    virtual QString LastError() const = 0;
};

// The /dev/parportN whose base address is Address; empty when no port has it. ProcRoot and
// DeviceDir are the kernel's folders (tests point them elsewhere).
QString FindParallelPortDevice(quint16 Address, const QString &ProcRoot = QStringLiteral("/proc/sys/dev/parport"),
                               const QString &DeviceDir = QStringLiteral("/dev"));

class TParallelPort : public IParallelPort {
public:
    explicit TParallelPort(quint16 Address, const QString &ProcRoot = QStringLiteral("/proc/sys/dev/parport"),
                           const QString &DeviceDir = QStringLiteral("/dev"));
    ~TParallelPort() override;
    TParallelPort(const TParallelPort &) = delete;
    TParallelPort &operator=(const TParallelPort &) = delete;

    bool Open() override;
    bool IsOpen() const override { return FDescriptor >= 0; }
    void WriteControl(quint8 Value) override;
    bool ReadStatus(quint8 &Value) override;
    QString DeviceName() const override { return FDeviceName; }
    QString LastError() const override { return FLastError; }

private:
    QString FDeviceName;
    QString FLastError;
    int FDescriptor = -1;
};
