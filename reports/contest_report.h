// The text contest report of one band (the ".rep" file beside an EDI log): station and band
// totals, contacts by distance class beside the contacts per country prefix, the ten longest
// contacts and a map of the worked locator fields. The contest report command writes it from
// the contest object; the export wizard from the contest data, several bands into one file.
#pragma once
#include "reports/edi_export.h"
#include <QDate>
#include <QString>
#include <QStringList>

class T_CountryForm;
class TQSOsByPrefixTable;

// The texts of the report's header that differ by who writes it.
struct TBandReportStation {
    QString OwnCall;
    QString OwnWWL;
    QString ContestName;
    QDate DateStart;
    QDate DateEnd;
    QString Address1;
    QString Address2;
    QString BandName;
    QString Category;
    QString Antennas;
    QString RX;
    QString TX;
    QString TXPower;
    QString ProgramName;
    QString VersionText;
    QStringList OperatorLines;       // from "OP's:" on
    bool EmptyLineBeforeMap = false; // the wizard's report
};

// The worked-field map: fields (first 4 characters of locators) placed by letters and digits,
// the own field marked "<" and its east neighbour ">". A field that is not A-R, A-R, digit,
// digit is left off the map.
QStringList WorkedFieldMap(const QStringList &WorkedFields, const QString &OwnField);

// The whole report of the band. PrefixTable is filled for the band on the way (the statistics
// window shows the same table).
QStringList BandReportLines(TCustomLog &Log, const TBandReportStation &Station, const T_CountryForm &Countries,
                            TQSOsByPrefixTable &PrefixTable);

// The contest object's report of the band: the station texts from Log and its band data.
TBandReportStation LogReportStation(const TCustomLog &Log, const QString &Band);
// The wizard's report of band n: the station texts from the contest data, the program's
// name and version.
TBandReportStation HeaderReportStation(const TContestHeader &Header, TBandIndex BandIndex, const QString &ProgramName,
                                       const QString &VersionText);

// "Contest report": writes the report of Band into the file for the contest types that have
// one (CanExportReport); false, after showing a failure, when it could not be written.
bool ExportContestReport(TCustomLog &Log, const QString &FileName, const QString &Band,
                         const T_CountryForm &Countries, TQSOsByPrefixTable &PrefixTable,
                         const TMessageFunction &Message = MessageDlg);
