#include "core/zrs_checks.h"
#include "core/bands.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include "platform/date_text.h"

namespace {

struct TChannelRule {
    const char *Band;
    int First, Last;      // channels
    int Refused;          // a channel the rules forbid
    const char *RefusedText;
    int FirstKHz, LastKHz;  // kHz offsets taken as kHz above the base
    int BaseKHz;
    const char *RangeText;
};

const TChannelRule ChannelRules[] = {
    {"50 MHz", 41, 59, 51, "contest rules don't allow using F51", 410, 590, 51000, "41-59"},
    {"144 MHz", 16, 47, 40, "contest rules don't allow using V40", 200, 587, 145000, "16-47"},
    {"432 MHz", 272, 286, 280, "contest rules don't allow using V40", 400, 575, 433000, "272-286"},
};

const int RuleSeconds = 600;

// The band's contacts numbered below the entry line, newest first.
std::unique_ptr<TQuery> PreviousContacts(TDatabase &Db, const QString &Band, int EntryNumber)
{
    auto query = std::make_unique<TQuery>(
        Db, QStringLiteral("SELECT Date, Time, Mode, Received_Exchange FROM %1 "
                           "WHERE Band=:Band AND Sent_QSO_number<:Number ORDER BY Sent_QSO_number DESC")
                .arg(ContestTableName));
    query->BindText(QStringLiteral("Band"), Band);
    query->BindInt(QStringLiteral("Number"), EntryNumber);
    return query;
}

QDateTime RowTime(const TQuery &Row)
{
    return QDateTime(SqlToDate(Row.Text(0)), SqlToTime(Row.Text(1)), Qt::UTC);
}

// Seconds from Earlier to Later; -1 when either is no time or Earlier is later.
qint64 Gap(const QDateTime &Earlier, const QDateTime &Later)
{
    if (!Earlier.isValid() || !Later.isValid())
        return -1;
    return Earlier.secsTo(Later);
}

bool Within(const QDateTime &Earlier, const QDateTime &Later)
{
    const qint64 gap = Gap(Earlier, Later);
    return gap >= 0 && gap < RuleSeconds;
}

bool IsFM(const QString &Mode)
{
    return Mode == QLatin1String("FM");
}

}

const QString ChannelRepeatsText = QStringLiteral("3 QSO's on same FM channel in less than 10 minutes!!!");
const QString TenMinuteRuleText = QStringLiteral("Possible 10 minute rulle violation!!!");

QString WrongChannelText(const QString &Text)
{
    return QStringLiteral("Wrong simplex channel (") + Text + QStringLiteral(")!!!");
}

TChannelCheck CheckFMChannelNumber(const QString &Band, int N)
{
    if (N <= 0)
        return {};
    for (const TChannelRule &rule : ChannelRules) {
        if (Band != QLatin1String(rule.Band))
            continue;
        if (N >= rule.First && N <= rule.Last) {
            if (N == rule.Refused)
                return {TChannelCheck::Reject, QLatin1String(rule.RefusedText), 0};
            return {};
        }
        if (N >= rule.FirstKHz && N <= rule.LastKHz) {
            const int channel = FMChannelOf(double(N + rule.BaseKHz));
            if (channel == 0)
                return {TChannelCheck::Reject, QLatin1String(rule.RangeText), 0};
            return {TChannelCheck::Convert, QString(), channel};
        }
        return {TChannelCheck::Reject, QLatin1String(rule.RangeText), 0};
    }
    return {};
}

bool ChannelRepeats(TDatabase &Db, const QString &Band, int EntryNumber, const QDateTime &Entry,
                    const QString &Channel)
{
    auto rows = PreviousContacts(Db, Band, EntryNumber);
    if (!rows->Next() || rows->Text(3) != Channel)
        return false;
    const QDateTime latest = RowTime(*rows);
    if (!Within(latest, Entry))
        return false;
    if (!rows->Next() || rows->Text(3) != Channel)
        return false;
    return Within(RowTime(*rows), latest);
}

bool TenMinuteRuleViolated(TDatabase &Db, const QString &Band, int EntryNumber, const QDateTime &Entry,
                           const QString &NewMode)
{
    auto rows = PreviousContacts(Db, Band, EntryNumber);
    if (!rows->Next())
        return false;
    const QDateTime t0 = RowTime(*rows);
    const QString m0 = rows->Text(2);
    if (!Within(t0, Entry) || m0 == NewMode || (!IsFM(m0) && !IsFM(NewMode)))
        return false;
    const bool f0 = IsFM(m0);
    // Back through the contacts of the last 10 minutes before t0: one of the other kind breaks
    // the rule; so does a run that began inside them (the row after it is of the other kind, or
    // there is none: the band's first contact lies inside).
    while (rows->Next()) {
        if (IsFM(rows->Text(2)) != f0)
            return true;
        if (!Within(RowTime(*rows), t0))
            return false;
    }
    return true;
}
