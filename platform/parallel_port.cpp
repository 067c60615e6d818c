/*
 * Finds the ppdev device for a parallel-port I/O address and drives that port's control and status
 * registers through ioctl. The constructor resolves the device name once. Open then opens and
 * claims the device, and WriteControl and ReadStatus do nothing or fail until Open has succeeded.
 * Failures are kept as text in FLastError rather than thrown, and the destructor releases the
 * claim and closes the descriptor.
 */
#include "platform/parallel_port.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

QString FindParallelPortDevice(quint16 Address, const QString &ProcRoot, const QString &DeviceDir)
{
    const QDir root(ProcRoot);
    // Sorted by name, so when more than one port lists the same address, the first match in that
    // order is returned.
    const QStringList ports = root.entryList({QStringLiteral("parport*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &port : ports) {
        QFile file(root.filePath(port + QStringLiteral("/base-addr")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "888\t1912": the base address first, then the extended one.
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        bool ok = false;
        // simplified() turns the tab into a space; a blank or non-numeric first field leaves ok
        // false, so that port is skipped rather than matched as 0.
        const uint base = fields.isEmpty() ? 0 : fields.first().toUInt(&ok);
        if (ok && base == Address)
            return QDir(DeviceDir).filePath(port);
    }
    return {};
}

TParallelPort::TParallelPort(quint16 Address, const QString &ProcRoot, const QString &DeviceDir)
{
    FDeviceName = FindParallelPortDevice(Address, ProcRoot, DeviceDir);
    if (FDeviceName.isEmpty())
        FDeviceName = QStringLiteral("LPT $") + QString::number(Address, 16).toUpper();
}

TParallelPort::~TParallelPort()
{
    if (FDescriptor >= 0) {
        ioctl(FDescriptor, PPRELEASE);
        ::close(FDescriptor);
    }
}

bool TParallelPort::Open()
{
    if (FDescriptor >= 0)
        return true;
    if (!FDeviceName.startsWith(QLatin1Char('/'))) {
        FLastError = QStringLiteral("No parallel port at this address");
        return false;
    }
    const int fd = ::open(QFile::encodeName(FDeviceName).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // PPCLAIM must succeed before the register ioctls; on failure the descriptor is closed here
    // and FDescriptor stays -1, so Open may be tried again.
    if (ioctl(fd, PPCLAIM) != 0) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    FDescriptor = fd;
    return true;
}

void TParallelPort::WriteControl(quint8 Value)
{
    if (FDescriptor < 0)
        return;
    unsigned char value = Value;
    // A failed write only records the error; callers learn of it through LastError.
    if (ioctl(FDescriptor, PPWCONTROL, &value) != 0)
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
}

bool TParallelPort::ReadStatus(quint8 &Value)
{
    if (FDescriptor < 0)
        return false;
    unsigned char value = 0;
    if (ioctl(FDescriptor, PPRSTATUS, &value) != 0) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    Value = value;
    return true;
}
