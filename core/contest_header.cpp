/*
 * Copies the contest header's station, dates, band equipment and ticked operators into the log
 * object.
 */
#include "core/contest_header.h"
#include "core/custom_log.h"
#include <QTime>

void ApplyHeaderToLog(const TContestHeader &Header, TCustomLog &Log)
{
    Log.OwnCall = Header.Call;
    Log.OwnWWL = Header.WWL_sent;
    Log.ContestName = Header.ContestName;
    Log.DateStart = QDateTime(Header.DateStart, QTime(0, 0), Qt::UTC);
    Log.DateEnd = QDateTime(Header.DateEnd, QTime(0, 0), Qt::UTC);
    Log.Address1 = Header.Adress1;
    Log.Address2 = Header.Adress2;
    for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n) {
        // Assigning through the TBandStation base copies only the station fields; Active and
        // HeightAboveSea are not copied, and index 0 is skipped.
        static_cast<TBandStation &>(*Log.BandData(n)) = Header.Bands[n];
    }
    // Cleared first so the log holds only the ticked names, in row order.
    Log.Operators.clear();
    for (const TOperatorRow &row : Header.Operators)
        if (row.Checked)
            Log.Operators << row.Name;
}
