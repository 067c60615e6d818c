// The K1EL WinKey driver: the keyer's operations become WinKey command bytes written to the
// keyer's serial port; the device keys and times the text and answers with echoes, status
// bytes and speed-pot reports, which the entry window hands to ReceiveData. Everything runs on
// the GUI thread. Host mode opens 400 ms after the port is assigned (a single-shot timer),
// followed by the speed, sidetone, PTT delays and weighting as they are then; other bytes
// written meanwhile wait behind them.
#pragma once
#include "rig/custom_keyer.h"
#include <QList>
#include <QTimer>

class TK1ELWinKey : public TCustomKeyer {
    Q_OBJECT
public:
    explicit TK1ELWinKey(const TKeyerDevices &Devices = {}, QObject *Parent = nullptr);
    ~TK1ELWinKey() override;

    void SetToneFrequency(int Hz) override;
    void SetSidetone(bool On) override;
    void SetPTTLead(int Ms) override;
    void SetPTTTail(int Ms) override;
    void SetWeighting(int Value) override;
    void SetPTT(bool On) override;
    void ReceiveData(const QByteArray &S) override;
    void AddText(const QString &S) override;
    void DeleteLastChar() override;
    void ReplaceChar(int Pos, QChar Ch) override;
    void Abort() override;
    void PortOpened() override;
    void BeforeClose() override;
    void SetSpeed(int WPM) override;

    // The sidetone code of a frequency (1 for 4000 Hz and above ... 10 for 400 to 443 Hz).
    static int SidetoneCode(int Hz);
    // A delay in the device's 10 ms units (0 to 250).
    static int DelayUnits(int Ms);
    static constexpr int OpenDelayMs = 400;
    static constexpr int PotMinimum = 15;

private:
    void Write(const QByteArray &Bytes);
    void WriteDelays();
    void WriteSetting(const QByteArray &Bytes);
    void HostOpen();

    QTimer FOpenTimer;
    bool FOpening = false;
    QList<QByteArray> FPending;
};
