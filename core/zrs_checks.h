// The ZRS Maraton rule checks of the entry line: the FM simplex channel typed as the exchange,
// three contacts on one channel in short gaps, and the 10-minute rule for changes between FM
// and the other modes. They only warn; the caller shows the texts and beeps.
#pragma once
#include <QDateTime>
#include <QString>

class TDatabase;

// What the channel check makes of a number typed into the exchange of an FM contact.
struct TChannelCheck {
    enum TVerdict { Pass, Reject, Convert } Verdict = Pass;
    QString Text;     // Reject: the rule or range text for "Wrong simplex channel (...)!!!"
    int Channel = 0;  // Convert: the channel the kHz offset names
};

// The channel rules of the band text: inside the band's channels passes (but its refused
// channel); a kHz offset above the band's base converts to its channel; anything else is
// refused with the range text. Bands without a channel table, and n <= 0, pass.
TChannelCheck CheckFMChannelNumber(const QString &Band, int N);

// The warning texts.
QString WrongChannelText(const QString &Text);  // "Wrong simplex channel (" + Text + ")!!!"
extern const QString ChannelRepeatsText;        // "3 QSO's on same FM channel in less than 10 minutes!!!"
extern const QString TenMinuteRuleText;         // "Possible 10 minute rulle violation!!!"

// The band's contacts before the entry line's number (newest first) decide both checks.
// Times are measured with date and time, so the checks hold across 00:00 UTC.

// True when the last two contacts of the band hold Channel too, the last less than 600 s before
// Entry and the one before it less than 600 s before the last.
bool ChannelRepeats(TDatabase &Db, const QString &Band, int EntryNumber, const QDateTime &Entry,
                    const QString &Channel);

// True when a change to NewMode breaks the 10-minute rule: the band's previous contact lies less
// than 600 s before Entry, one of the two modes is FM and the other not, and the run of contacts
// of the previous contact's kind (FM or not) began less than 600 s before that contact.
bool TenMinuteRuleViolated(TDatabase &Db, const QString &Band, int EntryNumber, const QDateTime &Entry,
                           const QString &NewMode);
