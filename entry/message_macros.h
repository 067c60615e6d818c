// The text of an F-key message as the keyer gets it, the file of a voice message, and the live
// correction of a call that the keyer is sending. Plain functions: the entry window feeds them
// its fields, options and the keyer's buffer.
#pragma once
#include <QList>
#include <QString>
#include <QTime>

// The filler that pads the call in the keyer's buffer; the keyers send nothing for it.
inline constexpr char16_t CallFiller = 0xFF;
// The call's room in the buffer.
inline constexpr int CallRoom = 15;

struct TMessageFields {
    QString OwnCall;      // "$M"
    QTime LocalTime;      // "$H"
    QString SentRST;      // "$R"
    QString SentNumber;   // "$N"
    QString OwnLocator;   // "$U"
    QString Call;         // "$C"
    bool CWAbbreviation = false;
    bool AddLeadingZero = false;
};

struct TCWMessage {
    QString Text;               // what to queue
    int CallBufferPosition = -1;  // 1-based place of the call in buffer + text; -1 without "$C"
};

// "GA" from 12:00 to before 18:00, "GE" from 18:00 to the end of the day, else "GM".
QString Greeting(const QTime &LocalTime);

// Message text with its macros replaced (letters of a macro in any case): $M, $H, $R, $N, $U, and
// $C as the call padded to 15 characters with the filler. Buffer is the keyer's text buffer,
// Unsent the count of its characters not sent yet: unsent text gets a blank before the message.
TCWMessage BuildCWMessage(const QString &Message, const TMessageFields &Fields, const QString &Buffer, int Unsent);

// The call padded with the filler to its room in the buffer.
QString PaddedCall(const QString &Call);

// True while the call in the buffer can still be corrected: the keyer holds text, the call was
// queued, and the keyer has not sent past its room.
bool CanCorrectCall(bool KeyerHasText, int CallBufferPosition, int SendPosition);

// The buffer positions (1-based) and characters that turn the call in Buffer into Call; none
// beyond the buffer's end or the call's room.
struct TCallCorrection {
    int Position;
    QChar Character;
};
QList<TCallCorrection> CallCorrections(const QString &Buffer, int CallBufferPosition, const QString &Call);

// The voice message file of key K ("F1" ... "F10"): with messages by operator, the program
// folder + "profiles/" + the operator as one folder name + "/message" + K + ".wav"; else the
// file edit's text without double quotes, in the program folder when it names no folder.
// ProgramFolder ends in "/". An operator name that is empty, "." or ".." uses the file edit;
// "/" and "\" in it become "_".
QString VoiceMessageFile(const QString &FileEditText, const QString &ProgramFolder, bool ByOperator,
                         const QString &Operator, const QString &Key);
