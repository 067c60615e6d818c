#include "platform/serial_lines.h"
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

bool TSerialLines::SetBits(int Bits, bool On)
{
    if (FDescriptor < 0) {
        FLastError = QStringLiteral("The port is not open");
        return false;
    }
    if (ioctl(FDescriptor, On ? TIOCMBIS : TIOCMBIC, &Bits) == 0)
        return true;
    FLastError = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool TSerialLines::ReadBit(int Bit, bool &On)
{
    int status = 0;
    if (FDescriptor < 0) {
        FLastError = QStringLiteral("The port is not open");
        return false;
    }
    if (ioctl(FDescriptor, TIOCMGET, &status) != 0) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    On = (status & Bit) != 0;
    return true;
}

bool TSerialLines::SetDTR(bool On) { return SetBits(TIOCM_DTR, On); }
bool TSerialLines::SetRTS(bool On) { return SetBits(TIOCM_RTS, On); }
bool TSerialLines::DSR(bool &On) { return ReadBit(TIOCM_DSR, On); }
bool TSerialLines::CD(bool &On) { return ReadBit(TIOCM_CD, On); }
