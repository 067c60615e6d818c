// The sections of the contest file ("<contest>.vhf") and of the defaults file UserInfo.ini that
// hold the contest data dialog's values: [General], [ResponsibleOperator], [EquipementBand1] to
// [EquipementBand16] (spelled so; files depend on it), [Operators], [Comments] and [Comments0]
// to [Comments16]. The dialog moves its controls to and from TContestData; these routines move
// TContestData to and from an INI file. No widgets here.
#pragma once
#include <functional>
#include "core/contest_header.h"
#include <QString>
#include <QStringList>
#include <array>

class TIniFile;

// The dialog's values: the contest header plus what only the dialog and the contest file carry.
struct TContestData {
    TContestHeader Header;
    // Text of the contest type list; empty while no item is selected.
    QString ContestType;
    QString Team;
    QString LetnicaLicence;
    // Band n at index n (1..16): the transverter oscillator (Hz, as typed) and the beginners'
    // category box of the band frame.
    std::array<QString, TContestHeader::LastBand + 1> OscilatorFrequency;
    std::array<bool, TContestHeader::LastBand + 1> KategorijaNovinci{};

    bool operator==(const TContestData &) const = default;
};

// Each Save returns false when a write failed (the file could not be saved); the keys written
// before stay. Loads take missing keys as the defaults of the contest file (RCity keeps the
// value Data holds).
bool SaveContestGeneral(TIniFile &Ini, const TContestData &Data);
// A date that is missing or does not parse reads as today's UTC date. A stored contest type is
// kept as text; the dialog selects the item equal to it regardless of case.
void LoadContestGeneral(const TIniFile &Ini, TContestData &Data);
bool SaveResponsibleOperator(TIniFile &Ini, const TContestData &Data);
void LoadResponsibleOperator(const TIniFile &Ini, TContestData &Data);
// Key Band (the band's check box) and the frame keys, for bands 1 to 16.
bool SaveEquipment(TIniFile &Ini, const TContestData &Data);
void LoadEquipment(const TIniFile &Ini, TContestData &Data);
// The frame keys of one band (no key Band: UserInfo.ini keeps only these).
bool SaveEquipmentBand(TIniFile &Ini, const TContestData &Data, int Band);
void LoadEquipmentBand(const TIniFile &Ini, TContestData &Data, int Band);
bool SaveOperators(TIniFile &Ini, const TContestData &Data);
void LoadOperators(const TIniFile &Ini, TContestData &Data);
bool SaveComments(TIniFile &Ini, const TContestData &Data);
// Edits the lines of a band comment; true on OK, with the lines replaced.
using TCommentEditor = std::function<bool(QStringList &Lines)>;
// A comment of more than 100 lines asks whether to edit it (in the editor, when one is given).
void LoadComments(const TIniFile &Ini, TContestData &Data, const TCommentEditor &Editor = {});

// All sections above, in this order.
bool SaveContestData(TIniFile &Ini, const TContestData &Data);
void LoadContestData(const TIniFile &Ini, TContestData &Data, const TCommentEditor &Editor = {});

// The section "EquipementBand" + n.
QString EquipmentSection(int Band);

// Lines as the keys Prefix0, Prefix1, ... of a section that is erased first; reading clears
// Lines and stops at the first missing key.
bool WriteIniLines(const QStringList &Lines, TIniFile &Ini, const QString &Section, const QString &Prefix);
void ReadIniLines(QStringList &Lines, const TIniFile &Ini, const QString &Section, const QString &Prefix);

// A list in section Name + "List": Prefix + "Count", then Prefix1 ... PrefixN. Writing erases
// the section first; reading appends to Strings, at most MaxIniStringListEntries of them
// whatever the count says.
constexpr int MaxIniStringListEntries = 1000;
bool WriteIniStringList(TIniFile &Ini, const QStringList &Strings, const QString &Name, const QString &Prefix);
void ReadIniStringList(const TIniFile &Ini, QStringList &Strings, const QString &Name, const QString &Prefix);

// The operator rows sorted by name (case-insensitive), each keeping its tick; empty rows go to
// the end. A name may hold any character, "=" included.
void SortOperatorRows(QList<TOperatorRow> &Rows);
