// One contact as it travels between the entry line, the scoring, the importers and the network
// datagrams.
#pragma once
#include <QString>

class TQuery;

// Every field is text as the entry line shows it ("dd.MM.yyyy", "hh:mm", the frequency display's
// text), except Sent_QSO_number. Received_QSO_number is digits, or empty when none was received.
struct TQSORecord {
    QString Date;
    QString Time;
    QString Band;
    QString Freq;
    QString Call;
    QString Sent_RST;
    int Sent_QSO_number = 0;
    QString Mode;
    QString Received_RST;
    QString Received_QSO_number;
    QString Received_WWL;
    QString Received_Exchange;
    QString Remarks;
    QString Operator;

    bool operator==(const TQSORecord &) const = default;
};

// Fills a record field by field.
TQSORecord MakeQSORecord(const QString &Date, const QString &Time, const QString &Band, const QString &Freq,
                         const QString &Call, const QString &Sent_RST, int Sent_QSO_number, const QString &Mode,
                         const QString &Received_RST, const QString &Received_QSO_number,
                         const QString &Received_WWL, const QString &Received_Exchange, const QString &Remarks,
                         const QString &Operator);

// The current row of a query over the contest table: each field from the column of the same
// name, the date and time converted to the entry line's form, no value read as empty text.
TQSORecord QSORecordFromRow(const TQuery &Row);
