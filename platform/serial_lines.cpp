/*
 * Sets and reads the DTR, RTS, DSR and CD modem lines of an open tty with TIOCM ioctls, and
 * forwards such calls through a mutex-guarded wrapper whose target can be swapped. TSerialLines
 * works on a descriptor it does not own. TPortLines holds a shared pointer to its target, and
 * because Call, Retarget and Attached take the same mutex, a detach waits for any call under way;
 * after that, every call fails with "The port is closed".
 */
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
    // TIOCMBIS raises and TIOCMBIC lowers only the bits passed, so the other lines keep their
    // state.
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

template <typename F> bool TPortLines::Call(F &&Function)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FTarget) {
        FLastError = QStringLiteral("The port is closed");
        return false;
    }
    const bool ok = Function(*FTarget);
    // The error is cleared on success and copied from the target on failure, both under the lock,
    // so LastError describes this call.
    FLastError = ok ? QString() : FTarget->LastError();
    return ok;
}

bool TPortLines::SetDTR(bool On) { return Call([On](ISerialLines &L) { return L.SetDTR(On); }); }
bool TPortLines::SetRTS(bool On) { return Call([On](ISerialLines &L) { return L.SetRTS(On); }); }
bool TPortLines::DSR(bool &On) { return Call([&On](ISerialLines &L) { return L.DSR(On); }); }
bool TPortLines::CD(bool &On) { return Call([&On](ISerialLines &L) { return L.CD(On); }); }

QString TPortLines::LastError() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FLastError;
}

void TPortLines::Retarget(std::shared_ptr<ISerialLines> Target)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FTarget = std::move(Target);
}

bool TPortLines::Attached() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FTarget != nullptr;
}
