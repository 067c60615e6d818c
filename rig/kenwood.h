// Text-protocol rigs: Kenwood transceivers (commands and answers end with ";") and the
// Rohde & Schwarz EK 893 receiver (LF, address, command, CR).
#pragma once
#include "rig/station.h"

// Kenwood's ';'-terminated protocol, shared unchanged by the two models below.
class TTS : public TStation {
public:
    TTS();
    QByteArray FirstPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    QByteArray SelectVFOTelegram(quint8 VFO, bool On) override;
    QByteArray ModeToText(TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    bool CarriesFrequency(qint64 Hz) override;
    void ProcessTelegram(const QByteArray &Data) override;
};

// Adds nothing: TTS_850 and TTS_590 speak exactly the TTS protocol.
class TTS_850 : public TTS {};
class TTS_590 : public TTS_850 {};

// An empty base; the EK 893 below holds all of the protocol.
class TRohde_Schwartz_EK : public TStation {};

class TRohde_Schwartz_EK893 : public TRohde_Schwartz_EK {
public:
    TRohde_Schwartz_EK893();
    // Two uppercase hex digits set by SetAddress; while "00", ProcessTelegram also takes answers
    // without an address.
    QByteArray AddressText = "00";
    void SetAddress(int A) override;
    QByteArray FirstPollTelegram() override;
    QByteArray SecondPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    QByteArray ModeToText(TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    bool CarriesFrequency(qint64 Hz) override;
    void ProcessTelegram(const QByteArray &Data) override;
};
