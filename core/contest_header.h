// The contest header as plain data: the station, the responsible operator, the bands with their
// equipment, the operators and the comments of the contest data dialog. The EDI writer reads it,
// the EDI reader fills it; the dialog moves it to and from its controls.
#pragma once
#include "core/band_station.h"
#include "core/bands.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class TCustomLog;

// Station data of one band (the dialog's band frame and band check box).
struct TBandEquipment : TBandStation {
    bool Active = false;  // the band is worked (its check box)
    QString HeightAboveSea;

    bool operator==(const TBandEquipment &) const = default;
};

// One row of the operators page: a name and its tick.
struct TOperatorRow {
    QString Name;
    bool Checked = false;

    bool operator==(const TOperatorRow &) const = default;
};

struct TContestHeader {
    static constexpr int OperatorRowCount = 24;
    static constexpr TBandIndex LastBand = 16;

    // Contest information.
    QString ContestName;
    QDate DateStart;
    QDate DateEnd;
    QString Call;
    QString WWL_sent;
    QString Adress1;
    QString Adress2;
    QString RadioClub;
    // Responsible operator.
    QString RName;
    QString RCallSign;
    QString RAdress1;
    QString RAdress2;
    QString RPostalCode;
    QString RCity;
    QString RCountry;
    QString RPhone;
    QString RHBBS;
    // Band n at index n (1..16); index 0 is unused.
    std::array<TBandEquipment, LastBand + 1> Bands;
    QList<TOperatorRow> Operators = QList<TOperatorRow>(OperatorRowCount);
    // Comment list 0 serves every band while SameCommentForAllBands is set; list n is band n's.
    bool SameCommentForAllBands = true;
    std::array<QStringList, LastBand + 1> Comments;

    bool operator==(const TContestHeader &) const = default;
};

// Copies the header into the contest object as the entry window does when the contest data
// changes: own call and locator, contest name, dates, address lines, each band's category,
// power, receiver, transmitter, antennas and antenna height, and the names of the ticked operators in row order.
void ApplyHeaderToLog(const TContestHeader &Header, TCustomLog &Log);
