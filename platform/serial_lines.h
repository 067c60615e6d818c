// The modem lines of an open serial port: DTR and RTS out, DSR and CD in. The keyer thread keys
// through them and the rig object sets them on opening, so they work on the port's file
// descriptor directly (ioctl), from any thread. A port without modem lines (a pseudo-terminal
// answers ENOTTY) reports failure and is otherwise usable.
#pragma once
#include <QString>
#include <memory>
#include <mutex>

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

// The lines of one opening of a port, as handed to whoever keys them (the keyer thread). They
// forward to the port's lines until the port detaches them on closing; from then on every call
// fails. A holder may keep them past the port's closing and even past the port itself: a call
// never reaches a descriptor that has been closed, since closing waits for a call under way.
class TPortLines : public ISerialLines {
public:
    explicit TPortLines(std::shared_ptr<ISerialLines> Target) : FTarget(std::move(Target)) {}
    bool SetDTR(bool On) override;
    bool SetRTS(bool On) override;
    bool DSR(bool &On) override;
    bool CD(bool &On) override;
    QString LastError() const override;
    // Lines to forward to from now on (the port keeps its opening); null detaches.
    void Retarget(std::shared_ptr<ISerialLines> Target);
    void Detach() { Retarget(nullptr); }
    bool Attached() const;

private:
    template <typename F> bool Call(F &&Function);
    mutable std::mutex FMutex;
    std::shared_ptr<ISerialLines> FTarget;
    QString FLastError;
};
