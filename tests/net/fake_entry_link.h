// The entry window as the spot windows see it, recording what they ask of it.
#pragma once
#include "net/entry_link.h"
#include <QStringList>

// Answers the spot windows' questions about the entry window from plain public fields, and records
// each change they ask for as one line in Calls. A test can set Hz, Band, ModeText or Call
// beforehand, then check the order of tunings, mode changes, call entries and focus requests
// afterwards. TuneRig, TuneRigMode and SetEntryCall also store their value, so later reads see it.
// EntryBandIndex always answers 3.
class TFakeEntryLink : public IEntryLink {
public:
    qint64 OperatingFrequency() const override { return Hz; }
    void TuneRig(qint64 Value) override
    {
        Hz = Value;
        Calls << QStringLiteral("TuneRig %1").arg(Value);
    }
    void TuneRigMode(const QString &Value) override
    {
        ModeText = Value;
        Calls << QStringLiteral("TuneRigMode ") + Value;
    }
    QString EntryBand() const override { return Band; }
    int EntryBandIndex() const override { return 3; }
    QString EntryModeText() const override { return ModeText; }
    QString EntryCall() const override { return Call; }
    void SetEntryCall(const QString &Value) override
    {
        Call = Value;
        Calls << QStringLiteral("SetEntryCall ") + Value;
    }
    void FocusEntryCall() override { Calls << QStringLiteral("FocusEntryCall"); }

    qint64 Hz = 144300000;
    QString Band = QStringLiteral("144 MHz");
    QString ModeText = QStringLiteral("SSB");
    QString Call;
    QStringList Calls;
};
