// What the network, cluster, spot and band-map windows need of the entry window. The entry
// window implements it; tests use a small fake.
#pragma once
#include <QString>

class IEntryLink {
public:
    virtual ~IEntryLink() = default;
    // The operating frequency: the active VFO plus the band's transverter offset (Hz).
    virtual qint64 OperatingFrequency() const = 0;
    // Tunes the rig to Hz (the VFO gets Hz minus the transverter offset).
    virtual void TuneRig(qint64 Hz) = 0;
    // The rig mode follows an entry mode text ("CW", "SSB").
    virtual void TuneRigMode(const QString &Mode) = 0;
    // The entry line's band name ("144 MHz"), its band index and its mode text.
    virtual QString EntryBand() const = 0;
    virtual int EntryBandIndex() const = 0;
    virtual QString EntryModeText() const = 0;
    // The entry line's Call, set and read.
    virtual QString EntryCall() const = 0;
    virtual void SetEntryCall(const QString &Call) = 0;
    // The focus goes to the Call field.
    virtual void FocusEntryCall() = 0;
};
