// The four contest types: what each shows, how it numbers, checks, scores and marks contacts,
// and what its score line and band score say.
#pragma once
#include "core/custom_log.h"
#include <memory>

// The type names stored in contest files, by kind.
QStringList ContestTypeNames();
// The kind of a type name, compared upper-cased; any other name gives 0 (Reg1Test).
TContestKind ContestTypeIndex(const QString &Name);
// A new log of the given kind on the open contest table.
std::unique_ptr<TCustomLog> CreateContestLog(TContestKind Kind, const QString &ProgramName,
                                             const QString &VersionText, TDatabase *Database);

// IARU Region 1 VHF contests: a point per km, duplicates by base call on a band.
class TLogReg1Test : public TCustomLog {
public:
    TLogReg1Test(const QString &ProgramName, const QString &VersionText, TDatabase *Database);

    int NextQSONumber() override;
    // Complete with a locator that is one, "?" standing for characters not known (a 6-character
    // text that is not gives IsEntryLocatorInvalid). A "?" makes the contact worth 0 points.
    bool IsEntryComplete() override;
    bool IsEntryLocatorInvalid() override;
    // Every field filled in, the locator with 6 characters, whatever they are.
    QList<TEntryControl> MissingFields() override;
    bool IsDupe(const TQSORecord &Record) override;
    QString ScoreLine() override;
    qint64 BandScore(const QString &Band) override;
    QString SpotComment() override;
    // Distinct 4-character locator squares of the band's valid contacts.
    QStringList BandMultipliers(const QString &Band) override;

protected:
    int PointsOf(const TQSORecord &Record, bool Duplicate) override;
    QString DupeKey(const TQSORecord &Record) const override;
    // No field missing.
    bool AreFieldsComplete();
    // The band score from the band's totals.
    virtual qint64 TotalsScore(const TBandTotals &Totals) const;
};

// The national marathon: Reg1Test points times a mode factor, multiplied by the home-country
// subsquares worked on the band.
class TZRSMaraton : public TLogReg1Test {
public:
    TZRSMaraton(const QString &ProgramName, const QString &VersionText, TDatabase *Database);

    bool IsNewWWL(const TQSORecord &Record) override;
    // And the channel of an FM contact.
    QList<TEntryControl> MissingFields() override;
    // Distinct home-country subsquares of the band's valid contacts.
    QStringList BandMultipliers(const QString &Band) override;

protected:
    int PointsOf(const TQSORecord &Record, bool Duplicate) override;
    qint64 TotalsScore(const TBandTotals &Totals) const override;
    bool KeepsNewWWL() const override { return true; }
    QString NewWWLKey(const TQSORecord &Record) const override;
};

// The national short-wave championship: SSB 1 point, CW 2, multipliers are the exchanges
// worked per mode.
class TKVP : public TCustomLog {
public:
    TKVP(const QString &ProgramName, const QString &VersionText, TDatabase *Database);

    int NextQSONumber() override;
    bool IsEntryComplete() override;
    QList<TEntryControl> MissingFields() override;
    QString EntryNewExchangeFlag() override;
    bool IsNewExchange(const TQSORecord &Record) override;
    bool IsDupe(const TQSORecord &Record) override;
    QString ScoreLine() override;
    qint64 BandScore(const QString &Band) override;
    QString SpotComment() override;
    // Distinct exchange + "-" + mode of the band's valid contacts.
    QStringList BandMultipliers(const QString &Band) override;

    // The figures of the score line and the band score.
    struct TFigures {
        int Total = 0;
        int SSBCount = 0;
        int CWCount = 0;
        int SSBMultipliers = 0;
        int CWMultipliers = 0;
        qint64 Points() const { return qint64(SSBCount + 2 * CWCount) * (SSBMultipliers + CWMultipliers); }
    };
    TFigures Figures(const QString &Band) const;

protected:
    int PointsOf(const TQSORecord &Record, bool Duplicate) override;
    QString DupeKey(const TQSORecord &Record) const override;
    bool KeepsNewExchange() const override { return true; }
    QString NewExchangeKey(const TQSORecord &Record) const override;
};

// A general log: points are the distance, no duplicates, no score.
class TLogEveryDay : public TCustomLog {
public:
    TLogEveryDay(const QString &ProgramName, const QString &VersionText, TDatabase *Database);

    int NextQSONumber() override;
    bool IsEntryComplete() override;
    QList<TEntryControl> MissingFields() override;
    // Distinct 4-character locator squares of the band's valid contacts.
    QStringList BandMultipliers(const QString &Band) override;
};
