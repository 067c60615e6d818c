// Serial modem lines in memory: records every DTR/RTS change and answers DSR/CD as scripted.
#pragma once
#include "platform/serial_lines.h"
#include <QList>
#include <QPair>
#include <atomic>
#include <mutex>

class TFakeSerialLines : public ISerialLines {
public:
    bool SetDTR(bool On) override { return Record('D', On); }
    bool SetRTS(bool On) override { return Record('R', On); }
    bool DSR(bool &On) override { On = FDSR; return !FFail; }
    bool CD(bool &On) override { On = FCD; return !FFail; }
    QString LastError() const override { return FFail ? QStringLiteral("no lines") : QString(); }

    // (line 'D' or 'R', state) in order of the calls.
    QList<QPair<char, bool>> Changes() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FChanges;
    }
    std::atomic<bool> FDSR{false}, FCD{false}, FFail{false};

private:
    bool Record(char Line, bool On)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FChanges.append({Line, On});
        return !FFail;
    }
    mutable std::mutex FMutex;
    QList<QPair<char, bool>> FChanges;
};
