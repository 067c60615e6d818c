/*
 * Expands the macros of an F-key message into the text the keyer queues. The call goes in padded
 * to a fixed room, and its place in the buffer is recorded, so CanCorrectCall and CallCorrections
 * can later overwrite just the characters of a call that changed before the keyer sent them.
 * VoiceMessageFile picks the wav file for a key.
 */
#include "entry/message_macros.h"
#include <QDir>

QString Greeting(const QTime &LocalTime)
{
    // Times before 12:00 fall through to "GM"; 17:59:59 is still "GA".
    if (LocalTime >= QTime(12, 0) && LocalTime < QTime(18, 0))
        return QStringLiteral("GA");
    if (LocalTime >= QTime(18, 0))
        return QStringLiteral("GE");
    return QStringLiteral("GM");
}

QString PaddedCall(const QString &Call)
{
    // The true argument cuts a call longer than CallRoom to its first 15 characters, so the padded
    // call always fills exactly its room.
    return Call.leftJustified(CallRoom, QChar(CallFiller), true);
}

TCWMessage BuildCWMessage(const QString &Message, const TMessageFields &Fields, const QString &Buffer, int Unsent)
{
    // The message is upper-cased before replacing, so the values put in for the macros keep the
    // case they are given in.
    QString text = Message.toUpper();
    const auto replace = [&text](const char *Macro, const QString &Value) {
        text.replace(QLatin1String(Macro), Value, Qt::CaseInsensitive);
    };
    replace("$M", Fields.OwnCall);
    replace("$H", Greeting(Fields.LocalTime));
    replace("$R", Fields.CWAbbreviation && Fields.SentRST == QLatin1String("599") ? QStringLiteral("5NN")
                                                                                   : Fields.SentRST);
    QString number = Fields.SentNumber;
    // Example: number "7" becomes "007", or "TT7" with CW abbreviation; "123" stays as it is.
    if (Fields.AddLeadingZero && number.size() < 3)
        number = number.rightJustified(3, Fields.CWAbbreviation ? QLatin1Char('T') : QLatin1Char('0'));
    replace("$N", number);
    replace("$U", Fields.OwnLocator);
    if (Unsent > 0)
        text.prepend(QLatin1Char(' '));
    TCWMessage message;
    // The call's place is taken after the other macros are expanded and the blank is prepended, so
    // it counts their final lengths; a 10-character buffer and text " $C TU" give 10 + 1 + 1 = 12.
    // Only the first "$C" is recorded, though every one is replaced.
    const int at = text.indexOf(QLatin1String("$C"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        message.CallBufferPosition = int(Buffer.size()) + at + 1;
        text.replace(QLatin1String("$C"), PaddedCall(Fields.Call), Qt::CaseInsensitive);
    }
    message.Text = text;
    return message;
}

bool CanCorrectCall(bool KeyerHasText, int CallBufferPosition, int SendPosition)
{
    // Example: a call at 12 can be corrected while SendPosition is below 27.
    return KeyerHasText && CallBufferPosition >= 0 && SendPosition < CallBufferPosition + CallRoom;
}

QList<TCallCorrection> CallCorrections(const QString &Buffer, int CallBufferPosition, const QString &Call)
{
    QList<TCallCorrection> corrections;
    // -1 (no call queued) and 0 both give no corrections.
    if (CallBufferPosition < 1)
        return corrections;
    const QString padded = PaddedCall(Call);
    // p is 1-based in the buffer, hence Buffer.at(p - 1); a call at 12 with only 20 characters in
    // Buffer checks positions 12 to 20.
    for (int p = CallBufferPosition; p < CallBufferPosition + CallRoom && p <= Buffer.size(); ++p) {
        const QChar wanted = padded.at(p - CallBufferPosition);
        if (Buffer.at(p - 1) != wanted)
            corrections.append({p, wanted});
    }
    return corrections;
}

QString VoiceMessageFile(const QString &FileEditText, const QString &ProgramFolder, bool ByOperator,
                         const QString &Operator, const QString &Key)
{
    QString folder = Operator;
    // Example: operator "OK/1" becomes folder "OK_1" and the file profiles/OK_1/messageF1.wav
    // under the program folder.
    folder.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    folder.remove(QLatin1Char('"'));
    if (ByOperator && !folder.isEmpty() && folder != QLatin1String(".") && folder != QLatin1String(".."))
        return ProgramFolder + QStringLiteral("profiles/") + folder + QStringLiteral("/message") + Key +
               QStringLiteral(".wav");
    QString file = FileEditText;
    file.remove(QLatin1Char('"'));
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A bare name such as message.wav is taken from the program folder; any text with a slash is
    // kept as typed.
    if (!file.contains(QLatin1Char('/')))
        file.prepend(ProgramFolder);
    return file;
}
