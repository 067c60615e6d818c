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
        TBandData *band = Log.BandData(n);
        const TBandEquipment &equipment = Header.Bands[n];
        band->Category = equipment.Category;
        band->TXPower = equipment.TXPower;
        band->RX = equipment.RX;
        band->TX = equipment.TX;
        band->Antennas = equipment.Antennas;
        band->HeightAboveGround = equipment.HeightAboveGround;
    }
    Log.Operators.clear();
    for (const TOperatorRow &row : Header.Operators)
        if (row.Checked)
            Log.Operators << row.Name;
}
