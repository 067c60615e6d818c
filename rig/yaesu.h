// Yaesu transceivers: five-byte CAT commands (FT-817, FT-897, and the FT-847 behind its CAT-on
// prefix), status-block reads (FT-920, FT-990, FT-1000MP) and the text protocol of the FT-2000.
// Each driver reads its whole status with one telegram, on every other poll tick.
#pragma once
#include "rig/station.h"

class TFT : public TStation {
public:
    TFT();
    // The five-byte commands carry tens of Hz in four BCD bytes.
    bool CarriesFrequency(qint64 Hz) override;
};

// FT-817 and FT-897.
class TFT_817 : public TFT {
public:
    QByteArray FirstPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    void ProcessTelegram(const QByteArray &Data) override;
};

class TFT_847 : public TFT {
public:
    QByteArray FirstPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    bool CarriesFrequency(qint64 Hz) override;
    void ProcessTelegram(const QByteArray &Data) override;
};

class TFT_920 : public TFT {
public:
    QByteArray FirstPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    void ProcessTelegram(const QByteArray &Data) override;
};

class TFT_990 : public TFT {
public:
    QByteArray FirstPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    void ProcessTelegram(const QByteArray &Data) override;
};

class TFT_1000MP : public TFT_920 {
public:
    quint8 ReadStep = 0;    // 0: the flags next, 3: both VFO records
    bool VFOAOnly = false;  // VFO A is always the one in use
    QByteArray FirstPollTelegram() override;
    QByteArray SelectVFOTelegram(quint8 VFO, bool On) override;
    TRigMode TextToMode(const QByteArray &S) override;
    void ProcessTelegram(const QByteArray &Data) override;
};

class TFT_2000 : public TFT {
public:
    TFT_2000() { TelegramEnd = ';'; }
    QByteArray FirstPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    QByteArray SelectVFOTelegram(quint8 VFO, bool On) override;
    TRigMode TextToMode(const QByteArray &S) override;
    bool CarriesFrequency(qint64 Hz) override;
    void ProcessTelegram(const QByteArray &Data) override;
};
