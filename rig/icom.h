// Icom equipment: the CI-V transceivers (TIC), the emulated Icom rig that answers another
// program on the CAT port (TIC_Computer), and the IC-R2500 receiver's text protocol.
#pragma once
#include "rig/station.h"

// CI-V: FE FE, destination, source, command, data, FD; frequencies in packed BCD, least
// significant byte first.
class TIC : public TStation {
public:
    TIC();
    quint8 CIVAddress = 0;             // the rig's address
    quint8 ControllerAddress = 0xE1;   // the program's own
    QByteArray Header;                 // FE FE address controller
    QByteArray Trailer;                // FD
    int FrequencyBytes = 5;

    void SetAddress(int A) override;
    QByteArray FirstPollTelegram() override;
    QByteArray SecondPollTelegram() override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    QByteArray ModeToText(TRigMode Mode) override;
    QByteArray FilterToText(qint32 Filter) override;
    TRigMode TextToMode(const QByteArray &S) override;
    qint32 TextToFilter(const QByteArray &S) override;
    bool CarriesFrequency(qint64 Hz) override;
    void ProcessTelegram(const QByteArray &Data) override;

protected:
    // The frequency's BCD bytes, least significant first; empty when Hz does not fit.
    QByteArray FrequencyBCD(qint64 Hz) const;
    // Calls Frame for every FD-terminated piece holding FE FE before its FD, with the bytes
    // between the last FE FE and the FD (destination, source, command, data): a stray FE, a
    // longer preamble or a frame cut short by a collision in front of it does not hide it.
    // Bytes that end in no FD are kept from their last FE FE, at most MaxTelegramBytes.
    template <class F> void ForEachFrame(const QByteArray &Data, F Frame);
};

class TIC_Computer : public TIC {
public:
    TIC_Computer();
    QByteArray FirstPollTelegram() override { return {}; }
    QByteArray SecondPollTelegram() override { return {}; }
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    // The emulation sets no rig: it holds any frequency and reports those CI-V can carry.
    bool CarriesFrequency(qint64) override { return true; }
    void ProcessTelegram(const QByteArray &Data) override;
};

class TIC_R2500 : public TStation {
public:
    TIC_R2500();
    QByteArray FrequencyToText(qint64 Hz) override;
    QByteArray ModeToText(TRigMode Mode) override;
    TRigMode TextToMode(const QByteArray &S) override;
    QByteArray FilterToText(qint32 Filter) override;
    qint64 TextToFrequency(const QByteArray &S) override;
    qint32 TextToFilter(const QByteArray &) override { return 0; }
    qint32 DefaultFilter(TRigMode Mode) override;
    bool CarriesFrequency(qint64 Hz) override;
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override;
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override;
    QByteArray FilterTelegram(quint8 VFO) override;
    QByteArray VolumeTelegram(quint8 VFO, quint8 Value) override;
    QByteArray SquelchTelegram(quint8 VFO, quint8 Value) override;
    QByteArray OptionTelegram(bool Flag) override;
    QByteArray InitTelegram() override;
    QByteArray CloseTelegram() override { return "H100"; }
    void ProcessTelegram(const QByteArray &Data) override;
};
