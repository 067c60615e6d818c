// The modem lines of an open serial port: DTR and RTS out, DSR and CD in. The keyer thread keys
// through them and the rig object sets them on opening, so they work on the port's file
// descriptor directly (ioctl), from any thread. A port without modem lines (a pseudo-terminal
// answers ENOTTY) reports failure and is otherwise usable.
#pragma once
#include <QString>

class ISerialLines {
public:
    virtual ~ISerialLines() = default;
    // False when the line could not be set or read (LastError tells why).
    virtual bool SetDTR(bool On) = 0;
    virtual bool SetRTS(bool On) = 0;
    virtual bool DSR(bool &On) = 0;
    virtual bool CD(bool &On) = 0;
    virtual QString LastError() const = 0;
};

// The lines of a file descriptor of an open tty; it does not own the descriptor.
class TSerialLines : public ISerialLines {
public:
    explicit TSerialLines(int Descriptor) : FDescriptor(Descriptor) {}
    int Descriptor() const { return FDescriptor; }
    bool SetDTR(bool On) override;
    bool SetRTS(bool On) override;
    bool DSR(bool &On) override;
    bool CD(bool &On) override;
    QString LastError() const override { return FLastError; }

private:
    bool SetBits(int Bits, bool On);
    bool ReadBit(int Bit, bool &On);
    int FDescriptor;
    QString FLastError;
};
