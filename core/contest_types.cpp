/*
 * Implements the four contest types on top of the shared contest table. CreateContestLog picks a
 * class by kind. Each constructor sets the columns shown, the modes, the library table and the
 * import/export abilities. Entry checks build on MissingFields, which IsEntryComplete and the
 * locator test read. Duplicate and new-multiplier tests ask the table for an earlier valid
 * contact: QSO_points>0 and a lower Sent_QSO_number on the same band. PointsOf turns a record into
 * points, and ScoreLine and BandScore add them up per band from band totals or from KVP figures.
 * TZRSMaraton reuses the Reg1Test checks and scales their points.
 */
#include "core/contest_types.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/locator.h"
#include "platform/database.h"
#include <QMap>
#include <QSet>

namespace {

using C = TEntryControl;

// A statement on the contest table: "%1" stands for the table name.
QString Sql(const char *text)
{
    // Every statement names its table through "%1", so "SELECT 1 FROM %1" becomes "SELECT 1 FROM
    // Tekmovanje". The statement text is read as Latin-1.
    return QString::fromLatin1(text).arg(ContestTableName);
}

const QString pBand = QStringLiteral("Band");

// Each name becomes "Name=1", so {"Date", "Call"} gives "Date=1", "Call=1"; the constructors store
// the result in ColumnList.
QStringList Columns(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name) + QStringLiteral("=1");
    return list;
}

const QStringList AllModes = {QStringLiteral("SSB"), QStringLiteral("CW"), QStringLiteral("C/S"),
                              QStringLiteral("S/C"), QStringLiteral("FM")};

// Only the letters a to z are raised, so the comparison does not depend on the locale and leaves
// other characters as they are: "zrs Maraton" gives "ZRS MARATON".
QString AsciiUpper(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

// Distinct 4-character locator squares of the band's valid contacts.
QStringList SquareMultipliers(const TCustomLog &log, const QString &band)
{
    QStringList squares;
    // With no database or no open handle there is nothing to count, so an empty list comes back
    // instead of a query on a closed file.
    if (!log.Database() || !log.Database()->Handle())
        return squares;
    // substr takes the first four characters, so "JN75DS" and "JN75AA" both give "JN75". DISTINCT
    // with ORDER BY returns each square once, sorted. Rows without a locator and contacts at 0
    // points are left out.
    TQuery query(*log.Database(), Sql("SELECT DISTINCT substr(Received_WWL, 1, 4) AS Square FROM %1"
                                      " WHERE Band=:Band AND QSO_points>0 AND Received_WWL IS NOT NULL"
                                      " ORDER BY Square"));
    query.BindText(pBand, band);
    while (query.Next())
        squares << query.Text(QStringLiteral("Square"));
    return squares;
}

}

QStringList ContestTypeNames()
{
    // ContestTypeIndex turns a position in this list into a TContestKind, so the order here must
    // follow the kinds.
    return {QStringLiteral("Reg1Test"), QStringLiteral("ZRS Maraton"), QStringLiteral("KVP-KV Prvenstvo"),
            QStringLiteral("Every day log")};
}

TContestKind ContestTypeIndex(const QString &Name)
{
    // An unknown name falls back to ckReg1Test. "every day LOG" matches position 3 after both
    // sides are raised.
    const QString wanted = AsciiUpper(Name);
    const QStringList names = ContestTypeNames();
    for (int kind = 0; kind < names.size(); ++kind)
        if (AsciiUpper(names[kind]) == wanted)
            return TContestKind(kind);
    return ckReg1Test;
}

std::unique_ptr<TCustomLog> CreateContestLog(TContestKind Kind, const QString &ProgramName,
                                             const QString &VersionText, TDatabase *Database)
{
    // Any kind not named in a case, ckReg1Test included, ends in the TLogReg1Test after the
    // switch.
    switch (Kind) {
    case ckZRSMaraton:
        return std::make_unique<TZRSMaraton>(ProgramName, VersionText, Database);
    case ckKVP:
        return std::make_unique<TKVP>(ProgramName, VersionText, Database);
    case ckEveryDay:
        return std::make_unique<TLogEveryDay>(ProgramName, VersionText, Database);
    case ckReg1Test:
        break;
    }
    return std::make_unique<TLogReg1Test>(ProgramName, VersionText, Database);
}

// ---------------------------------------------------------------- TLogReg1Test

TLogReg1Test::TLogReg1Test(const QString &ProgramName, const QString &VersionText, TDatabase *Database)
    : TCustomLog(ProgramName, VersionText, Database)
{
    ContestKind = ckReg1Test;
    ColumnList = Columns({"Date", "Time", "Call", "Band", "Sent_RST", "Sent_QSO_number", "Mode", "Received_RST",
                          "Received_QSO_number", "Received_WWL", "QSO_distance", "QSO_azimuth"});
    ModeList = AllModes;
    LibraryTableName = QStringLiteral("vhfmstr");
    CanExportEDI = true;
    CanExportADIF = true;
    CanExportReport = true;
    CanImportEDI = true;
    CanImportADIF = true;
    // Reg1Test exports every ADIF field, while TKVP switches on only a chosen few.
    ADIFExportFields.fill(true);
}

int TLogReg1Test::NextQSONumber()
{
    return BandNextQSONumber();
}

bool TLogReg1Test::IsEntryComplete()
{
    // When the entry has a locator control, IsEntryComplete and IsEntryLocatorInvalid split
    // complete entries on the locator check, so at most one of them holds. Without a locator
    // control the entry is never locator-invalid.
    return AreFieldsComplete() && (!Has(C::Received_WWL) || IsLocatorOrUnknown(Text(C::Received_WWL)));
}

bool TLogReg1Test::IsEntryLocatorInvalid()
{
    return Has(C::Received_WWL) && !IsLocatorOrUnknown(Text(C::Received_WWL)) && AreFieldsComplete();
}

bool TLogReg1Test::AreFieldsComplete()
{
    return MissingFields().isEmpty();
}

QList<TEntryControl> TLogReg1Test::MissingFields()
{
    // Call, sent RST, mode and received RST count as missing when empty; the two checks below add
    // to the list.
    QList<C> missing = EmptyFields({C::Call, C::Sent_RST, C::Mode, C::Received_RST});
    if (Has(C::Received_QSO_number)) {
        const QString received = Text(C::Received_QSO_number);
        // A received number that is empty or that TextToInt reads as 0 counts as missing.
        if (received.isEmpty() || TextToInt(received) == 0)
            missing << C::Received_QSO_number;
    }
    // Any locator shorter than six characters is missing, so "JN75" is listed here; its content is
    // judged by IsLocatorOrUnknown.
    if (Has(C::Received_WWL) && Text(C::Received_WWL).size() < 6)
        missing << C::Received_WWL;
    return missing;
}

bool TLogReg1Test::IsDupe(const TQSORecord &Record)
{
    const QString base = BaseCall(Record.Call);
    // A call with no base call, or a log without a table, is never a duplicate.
    if (base.isEmpty() || !HasTable())
        return false;
    // "+Band" keeps the planner on ByBaseCall: a call has few rows, a band has thousands.
    TQuery query(*Database(), Sql("SELECT 1 FROM %1 WHERE +Band=:Band AND BaseCall=:BaseCall AND QSO_points>0"
                                  " AND Sent_QSO_number<:Sent_QSO_number LIMIT 1"));
    query.BindText(pBand, Record.Band);
    query.BindText(QStringLiteral("BaseCall"), base);
    query.BindInt(QStringLiteral("Sent_QSO_number"), Record.Sent_QSO_number);
    return query.Next();
}

int TLogReg1Test::PointsOf(const TQSORecord &Record, bool Duplicate)
{
    // The checks run before QSODistance, so a "?" in the call or locator, a missing or zero
    // received number, or a duplicate scores 0 whatever the distance.
    if (Record.Call.contains(QLatin1Char('?')) || Record.Received_WWL.contains(QLatin1Char('?')))
        return 0;
    if (Record.Received_QSO_number.isEmpty() || TextToInt(Record.Received_QSO_number) == 0)
        return 0;
    if (Duplicate)
        return 0;
    return QSODistance(Record);
}

QString TLogReg1Test::DupeKey(const TQSORecord &Record) const
{
    return BaseCall(Record.Call);
}

// Reg1Test scores the plain sum of the band's points; TZRSMaraton overrides this with its
// multiplier.
qint64 TLogReg1Test::TotalsScore(const TBandTotals &Totals) const
{
    return Totals.SumPoints;
}

qint64 TLogReg1Test::BandScore(const QString &Band)
{
    if (!HasTable())
        return 0;
    // Only a type that keeps new locators needs the fuller totals; the others take the plain band
    // sum.
    if (!KeepsNewWWL())
        return BandSumPoints(Band);
    return TotalsScore(BandTotals(Band, TBandFigures::ScoreAndNewWWL));
}

QString TLogReg1Test::ScoreLine()
{
    // "-----" stands in when there is no band to score or no table.
    if (!Has(C::Band) || !HasTable())
        return QStringLiteral("-----");
    const QString band = Text(C::Band);
    const TBandTotals totals =
        BandTotals(band, KeepsNewWWL() ? TBandFigures::ScoreAndNewWWL : TBandFigures::Score);
    if (totals.ValidCount == 0)
        return QStringLiteral("0 QSO's");
    const TODX odx = BandODX(band);
    // The mean distance is rounded half to even, so a SumQRB of 1005 km over 2 contacts gives 502
    // km/QSO.
    const qint64 average = RoundHalfEven(double(totals.SumQRB) / totals.ValidCount);
    return QStringLiteral("QSO's: ") + QString::number(totals.ValidCount) + QStringLiteral(" ODX:  ") + odx.Call
           + QStringLiteral("  ") + odx.WWL + QStringLiteral("   ") + QString::number(odx.QRB)
           + QStringLiteral("km   Points: ") + QString::number(TotalsScore(totals)) + QStringLiteral("   ")
           + QString::number(average) + QStringLiteral(" km/QSO");
}

QString TLogReg1Test::SpotComment()
{
    // The received locator and the own one joined by "<>", as in "JN65AA<>JN75DS".
    return Text(C::Received_WWL) + QStringLiteral("<>") + OwnWWL;
}

QStringList TLogReg1Test::BandMultipliers(const QString &Band)
{
    return SquareMultipliers(*this, Band);
}

// ---------------------------------------------------------------- TZRSMaraton

TZRSMaraton::TZRSMaraton(const QString &ProgramName, const QString &VersionText, TDatabase *Database)
    : TLogReg1Test(ProgramName, VersionText, Database)
{
    ContestKind = ckZRSMaraton;
    ColumnList = Columns({"Date", "Time", "Call", "Band", "Sent_RST", "Sent_QSO_number", "Mode", "Received_RST",
                          "Received_QSO_number", "Received_Exchange", "Received_WWL", "QSO_distance",
                          "QSO_azimuth"});
}

QList<TEntryControl> TZRSMaraton::MissingFields()
{
    // Adds to the Reg1Test list rather than replacing it.
    QList<C> missing = TLogReg1Test::MissingFields();
    // In FM the exchange is the simplex channel.
    if (Text(C::Mode) == QLatin1String("FM") && Has(C::Received_Exchange) && Text(C::Received_Exchange).isEmpty())
        missing << C::Received_Exchange;
    return missing;
}

int TZRSMaraton::PointsOf(const TQSORecord &Record, bool Duplicate)
{
    // The mode factor scales the Reg1Test points, so a 0 there stays 0. A valid 250 km CW contact
    // gives 750, the same in SSB gives 500, and FM or any other mode keeps 250.
    const int points = TLogReg1Test::PointsOf(Record, Duplicate);
    const QString &mode = Record.Mode;
    if (mode == QLatin1String("CW") || mode == QLatin1String("S/C"))
        return points * 3;
    if (mode == QLatin1String("SSB") || mode == QLatin1String("C/S"))
        return points * 2;
    return points;
}

bool TZRSMaraton::IsNewWWL(const TQSORecord &Record)
{
    // Only home-country locators can be new; foreign ones and a log without a table give false.
    if (!IsHomeCountryLocator(Record.Received_WWL) || !HasTable())
        return false;
    // "+Band" keeps the planner on ByWWL: a subsquare has few rows, a band has thousands.
    TQuery query(*Database(), Sql("SELECT 1 FROM %1 WHERE QSO_points>0 AND +Band=:Band AND Received_WWL=:Received_WWL"
                                  " AND Sent_QSO_number<:Sent_QSO_number LIMIT 1"));
    query.BindText(pBand, Record.Band);
    query.BindText(QStringLiteral("Received_WWL"), Record.Received_WWL);
    query.BindInt(QStringLiteral("Sent_QSO_number"), Record.Sent_QSO_number);
    return !query.Next();
}

QString TZRSMaraton::NewWWLKey(const TQSORecord &Record) const
{
    // Foreign locators get an empty key, matching IsNewWWL, which never counts them.
    return IsHomeCountryLocator(Record.Received_WWL) ? Record.Received_WWL : QString();
}

qint64 TZRSMaraton::TotalsScore(const TBandTotals &Totals) const
{
    // qMax keeps a band without new home subsquares at its plain points instead of zero: 12000
    // points with 5 subsquares give 60000, and with 0 give 12000.
    return Totals.SumPoints * qMax(1, Totals.NewWWLCount);
}

QStringList TZRSMaraton::BandMultipliers(const QString &Band)
{
    QStringList subsquares;
    if (!HasTable())
        return subsquares;
    TQuery query(*Database(), Sql("SELECT DISTINCT Received_WWL FROM %1 WHERE Band=:Band AND QSO_points>0"
                                  " ORDER BY Received_WWL"));
    query.BindText(pBand, Band);
    // Home-country locators are picked out here rather than in SQL because IsHomeCountryLocator is
    // a C++ function. Skipping rows keeps the sort order of the query.
    while (query.Next()) {
        const QString wwl = query.Text(QStringLiteral("Received_WWL"));
        if (IsHomeCountryLocator(wwl))
            subsquares << wwl;
    }
    return subsquares;
}

// ---------------------------------------------------------------- TKVP

TKVP::TKVP(const QString &ProgramName, const QString &VersionText, TDatabase *Database)
    : TCustomLog(ProgramName, VersionText, Database)
{
    ContestKind = ckKVP;
    ColumnList = Columns({"Date", "Time", "Call", "Band", "Sent_RST", "Sent_QSO_number", "Mode", "Received_RST",
                          "Received_Exchange"});
    ModeList = QStringList{QStringLiteral("SSB"), QStringLiteral("CW")};
    LibraryTableName = QStringLiteral("kvpmstr");
    CanExportADIF = true;
    CanExportCabrillo = true;
    CanImportCabrillo = true;
    // Every ADIF field is switched off first, so only the ones listed below are exported.
    ADIFExportFields.fill(false);
    for (TADIFField field : {afQSO_DATE, afTIME_ON, afBAND, afFREQ, afCALL, afMODE, afRST_SENT, afRST_RCVD,
                             afMY_STREET, afOPERATOR, afTX_PWR, afMY_RIG})
        ADIFExportFields[field] = true;
}

int TKVP::NextQSONumber()
{
    return BandNextQSONumber();
}

bool TKVP::IsEntryComplete()
{
    return MissingFields().isEmpty();
}

QList<TEntryControl> TKVP::MissingFields()
{
    return EmptyFields({C::Call, C::Sent_RST, C::Mode, C::Received_RST, C::Received_Exchange});
}

QString TKVP::EntryNewExchangeFlag()
{
    const QString exchange = Text(C::Received_Exchange);
    // No band, no table or an empty exchange gives no flag.
    if (!Has(C::Band) || !HasTable() || exchange.isEmpty())
        return QString();
    // "N" marks an exchange with no earlier valid contact on the same band and mode. The entry's
    // sent number is read from its text field.
    TQuery query(*Database(), Sql("SELECT 1 FROM %1 WHERE Band=:Band AND Mode=:Mode AND QSO_points>0"
                                  " AND Sent_QSO_number<:Sent_QSO_number AND Received_Exchange=:Received_Exchange"
                                  " LIMIT 1"));
    query.BindText(pBand, Text(C::Band));
    query.BindText(QStringLiteral("Mode"), Text(C::Mode));
    query.BindInt(QStringLiteral("Sent_QSO_number"), TextToInt(Text(C::Sent_QSO_number)));
    query.BindText(QStringLiteral("Received_Exchange"), exchange);
    return query.Next() ? QString() : QStringLiteral("N");
}

bool TKVP::IsNewExchange(const TQSORecord &Record)
{
    if (!HasTable())
        return false;
    // Unlike the entry flag, this test has no limit on Sent_QSO_number: any valid contact with the
    // same band, mode and exchange counts.
    TQuery query(*Database(), Sql("SELECT 1 FROM %1 WHERE Band=:Band AND Mode=:Mode AND QSO_points>0"
                                  " AND Received_Exchange=:Received_Exchange LIMIT 1"));
    query.BindText(pBand, Record.Band);
    query.BindText(QStringLiteral("Mode"), Record.Mode);
    query.BindText(QStringLiteral("Received_Exchange"), Record.Received_Exchange);
    return !query.Next();
}

bool TKVP::IsDupe(const TQSORecord &Record)
{
    const QString base = BaseCall(Record.Call);
    if (base.isEmpty() || !HasTable())
        return false;
    // Mode is part of the key, so the same base call once in SSB and once in CW on a band is not a
    // dupe.
    TQuery query(*Database(), Sql("SELECT 1 FROM %1 WHERE +Band=:Band AND +Mode=:Mode AND BaseCall=:BaseCall"
                                  " AND QSO_points>0 AND Sent_QSO_number<:Sent_QSO_number LIMIT 1"));
    query.BindText(pBand, Record.Band);
    query.BindText(QStringLiteral("Mode"), Record.Mode);
    query.BindText(QStringLiteral("BaseCall"), base);
    query.BindInt(QStringLiteral("Sent_QSO_number"), Record.Sent_QSO_number);
    return query.Next();
}

int TKVP::PointsOf(const TQSORecord &Record, bool Duplicate)
{
    // A duplicate scores 0; otherwise SSB scores 1 and CW 2, and any other mode 0.
    if (Duplicate)
        return 0;
    if (Record.Mode == QLatin1String("SSB"))
        return 1;
    if (Record.Mode == QLatin1String("CW"))
        return 2;
    return 0;
}

QString TKVP::DupeKey(const TQSORecord &Record) const
{
    const QString base = BaseCall(Record.Call);
    // The mode and base call joined by a newline, in the same way IsDupe matches them. A call with
    // no base call gives an empty key.
    return base.isEmpty() ? QString() : Record.Mode + QLatin1Char('\n') + base;
}

QString TKVP::NewExchangeKey(const TQSORecord &Record) const
{
    return Record.Received_Exchange.isEmpty() ? QString()
                                              : Record.Mode + QLatin1Char('\n') + Record.Received_Exchange;
}

TKVP::TFigures TKVP::Figures(const QString &Band) const
{
    TFigures figures;
    if (!HasTable())
        return figures;
    QSet<QString> ssbExchanges;
    QSet<QString> cwExchanges;
    // Each group is one mode and exchange with its count. Every group adds to Total, but only SSB
    // and CW groups add to their own counts and multiplier sets.
    for (const TModeExchangeCount &group : BandModeExchangeCounts(Band)) {
        const QString &mode = group.Mode;
        const QString &exchange = group.Exchange;
        const int count = group.Count;
        figures.Total += count;
        QSet<QString> *exchanges = nullptr;
        if (mode == QLatin1String("SSB")) {
            figures.SSBCount += count;
            exchanges = &ssbExchanges;
        } else if (mode == QLatin1String("CW")) {
            figures.CWCount += count;
            exchanges = &cwExchanges;
        }
        if (exchanges && !exchange.isEmpty())
            exchanges->insert(exchange);
    }
    // The own exchange counts in a mode as soon as the band has a valid contact in it.
    if (!OwnExchange.isEmpty()) {
        if (figures.SSBCount > 0)
            ssbExchanges.insert(OwnExchange);
        if (figures.CWCount > 0)
            cwExchanges.insert(OwnExchange);
    }
    // With 10 SSB and 5 CW contacts and 3 SSB plus 2 CW exchanges, Points() is (10+2·5)·(3+2) =
    // 100.
    figures.SSBMultipliers = int(ssbExchanges.size());
    figures.CWMultipliers = int(cwExchanges.size());
    return figures;
}

QString TKVP::ScoreLine()
{
    if (!Has(C::Band) || !HasTable())
        return QStringLiteral("-----");
    const TFigures f = Figures(Text(C::Band));
    return QString::number(f.Total) + QStringLiteral(" QSO's,    ") + QString::number(f.SSBCount)
           + QStringLiteral(" SSB QSO's,  ") + QString::number(f.CWCount) + QStringLiteral(" CW QSO's,  ")
           + QString::number(f.SSBMultipliers) + QStringLiteral(" SSB Mult,  ") + QString::number(f.CWMultipliers)
           + QStringLiteral(" CW Mult,   Points=") + QString::number(f.Points());
}

qint64 TKVP::BandScore(const QString &Band)
{
    if (!HasTable())
        return 0;
    return Figures(Band).Points();
}

QString TKVP::SpotComment()
{
    return Text(C::Received_Exchange);
}

QStringList TKVP::BandMultipliers(const QString &Band)
{
    QStringList multipliers;
    if (!HasTable())
        return multipliers;
    TQuery query(*Database(), Sql("SELECT DISTINCT Received_Exchange, Mode FROM %1"
                                  " WHERE Band=:Band AND QSO_points>0 AND Received_Exchange IS NOT NULL"));
    query.BindText(pBand, Band);
    // Each entry reads exchange, "-", mode. Because the text is joined here, the list is sorted
    // afterwards rather than in SQL. Rows with no exchange were left out by the query.
    while (query.Next())
        multipliers << query.Text(QStringLiteral("Received_Exchange")) + QLatin1Char('-') + query.Text(QStringLiteral("Mode"));
    multipliers.sort();
    return multipliers;
}

// ---------------------------------------------------------------- TLogEveryDay

TLogEveryDay::TLogEveryDay(const QString &ProgramName, const QString &VersionText, TDatabase *Database)
    : TCustomLog(ProgramName, VersionText, Database)
{
    ContestKind = ckEveryDay;
    // Appends to the ColumnList the base constructor left, where the other types replace it.
    ColumnList << Columns({"Received_WWL", "Remarks", "QSO_distance", "QSO_azimuth"});
    ModeList = AllModes;
    LibraryTableName = QStringLiteral("vhfmstr");
}

int TLogEveryDay::NextQSONumber()
{
    return BandNextQSONumber();
}

bool TLogEveryDay::IsEntryComplete()
{
    return MissingFields().isEmpty();
}

QList<TEntryControl> TLogEveryDay::MissingFields()
{
    return EmptyFields({C::Call, C::Sent_RST, C::Mode, C::Received_RST});
}

QStringList TLogEveryDay::BandMultipliers(const QString &Band)
{
    return SquareMultipliers(*this, Band);
}
