// The export wizard's run without its window: the files to write as a plan of (band, kind,
// path), checked for empty names and clashes before anything is written, then written.
#pragma once
#include "reports/edi_export.h"
#include <QList>
#include <QString>
#include <array>

class T_CountryForm;
class TQSOsByPrefixTable;

enum class TExportKind { EDI, Report, ADIF };

struct TPlannedFile {
    TBandIndex Band = 0;  // 0: every band in one file
    TExportKind Kind = TExportKind::EDI;
    QString Path;
};

// What the wizard's pages chose. Band n at index n (1..15).
struct TExportChoice {
    static constexpr int LastBand = 15;
    struct TKindChoice {
        bool On = false;
        bool Single = false;  // report and ADIF: one file for every band
        QString SingleFile;
        QString Folder;
        std::array<bool, LastBand + 1> Bands{};
        std::array<QString, LastBand + 1> Names;  // without folder and extension
    };
    TKindChoice EDI, Report, ADIF;
};

// The folder and a name joined as a path, with the kind's extension.
QString PlannedPath(const QString &Folder, const QString &Name, const QString &Extension);

// The files of a choice in the order they are written. False, with the reason in Error
// naming the bands, when a chosen band has an empty name or two files would be one.
bool MakeExportPlan(const TExportChoice &Choice, QList<TPlannedFile> &Plan, QString &Error);

// What writing needs beside the plan.
struct TExportSources {
    TCustomLog *Log = nullptr;
    TContestHeader Header;
    QString ProgramName;
    QString VersionText;
    const T_CountryForm *Countries = nullptr;
    TQSOsByPrefixTable *PrefixTable = nullptr;
};

// Writes the plan: EDI and ADIF per band, the reports of a single report file one after the
// other with three empty lines between them, the single ADIF file from every contact of the
// contest. False after showing the first failure (naming the file) through Message; files
// written before it stay.
bool WriteExportPlan(const QList<TPlannedFile> &Plan, const TExportSources &Sources,
                     const TMessageFunction &Message = MessageDlg);
