// Positions of the contest table's columns in a "SELECT *" row: the exporters read many rows
// and look each column up once.
#pragma once
#include "core/contest_table.h"

// Indices into the list ContestTableColumns returns, each looked up once; a name missing from that
// list gives -1.
struct TContestColumns {
    int Date, Time, Band, Freq, Sent_QSO_number, Call, Mode, Sent_RST, Received_RST, Received_QSO_number,
        Received_Exchange, Received_WWL, QSO_points, QSO_distance, Remarks, Operator;

    static const TContestColumns &Get()
    {
        // A function-local static is built once on the first call, with initialization C++11 makes
        // thread-safe; every call returns that same object.
        static const TContestColumns columns;
        return columns;
    }

private:
    // Private, so Get is the only way to obtain the positions.
    TContestColumns()
    {
        const QStringList names = ContestTableColumns();
        auto at = [&names](const char *name) { return int(names.indexOf(QLatin1String(name))); };
        Date = at("Date");
        Time = at("Time");
        Band = at("Band");
        Freq = at("Freq");
        Sent_QSO_number = at("Sent_QSO_number");
        Call = at("Call");
        Mode = at("Mode");
        Sent_RST = at("Sent_RST");
        Received_RST = at("Received_RST");
        Received_QSO_number = at("Received_QSO_number");
        Received_Exchange = at("Received_Exchange");
        Received_WWL = at("Received_WWL");
        QSO_points = at("QSO_points");
        QSO_distance = at("QSO_distance");
        Remarks = at("Remarks");
        Operator = at("Operator");
    }
};
