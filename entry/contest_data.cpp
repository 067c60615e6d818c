/*
 * Moves the contest data dialog's values between a TContestData and an INI file, one section group
 * at a time: general contest fields, the responsible operator, per-band equipment, operator rows
 * and band comments. Each Save routine collects write results so that a single failed write makes
 * it return false, while the remaining writes still run. Each Load routine overwrites the fields
 * its section covers and leaves every other field of Data as it was, which lets callers load one
 * section over data taken from the dialog. SaveContestData and LoadContestData run all sections in
 * a fixed order. The line and list helpers store string lists as numbered keys, and
 * SortOperatorRows orders operator rows by name.
 */
#include "entry/contest_data.h"
#include "core/bands.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include <algorithm>

namespace {

// Section names shared by the save and load routines, so a key always goes to and comes from the
// same section.
const QString General = QStringLiteral("General");
const QString Responsible = QStringLiteral("ResponsibleOperator");
const QString OperatorsSection = QStringLiteral("Operators");
const QString CommentsSection = QStringLiteral("Comments");

// Collects the outcome of a run of writes: one failure makes the whole save fail.
class TWrites {
public:
    explicit TWrites(TIniFile &Ini) : FIni(Ini) {}
    void Str(const QString &Section, const QString &Key, const QString &Value)
    {
        // The operands must stay in this order: with FOk first, && would skip every write after
        // the first failure.
        FOk = FIni.WriteString(Section, Key, Value) && FOk;
    }
    void Bool(const QString &Section, const QString &Key, bool Value)
    {
        FOk = FIni.WriteBool(Section, Key, Value) && FOk;
    }
    void Date(const QString &Section, const QString &Key, const QDate &Value)
    {
        FOk = WriteIniDate(FIni, Section, Key, Value) && FOk;
    }
    // True only if every write since construction succeeded; a fresh TWrites with no writes
    // reports true.
    bool Ok() const { return FOk; }

private:
    TIniFile &FIni;
    bool FOk = true;
};

// Only EConvertError is caught; any other exception from ReadIniDate passes to the caller.
QDate ReadDateOrToday(const TIniFile &Ini, const QString &Section, const QString &Key)
{
    try {
        return ReadIniDate(Ini, Section, Key);
    } catch (const EConvertError &) {
        // A damaged date must not keep the contest from opening.
        return Clock::UtcNow().date();
    }
}

// A missing key reads as an empty string; callers that need another default call ReadString
// directly.
QString Str(const TIniFile &Ini, const QString &Section, const QString &Key)
{
    return Ini.ReadString(Section, Key, QString());
}

}

// Band 3 gives "EquipementBand3"; the section's spelling is part of the file format, so it must
// not change.
QString EquipmentSection(int Band)
{
    return QStringLiteral("EquipementBand") + QString::number(Band);
}

// Writes only the [General] keys; ContestType is stored as the list text, not as an index.
bool SaveContestGeneral(TIniFile &Ini, const TContestData &Data)
{
    const TContestHeader &h = Data.Header;
    TWrites w(Ini);
    w.Str(General, QStringLiteral("TName"), h.ContestName);
    w.Date(General, QStringLiteral("TDateStart"), h.DateStart);
    w.Date(General, QStringLiteral("TDateEnd"), h.DateEnd);
    w.Str(General, QStringLiteral("PCall"), h.Call);
    w.Str(General, QStringLiteral("PWWL"), h.WWL_sent);
    w.Str(General, QStringLiteral("PAdr1"), h.Adress1);
    w.Str(General, QStringLiteral("PAdr2"), h.Adress2);
    w.Str(General, QStringLiteral("ContestType"), Data.ContestType);
    w.Str(General, QStringLiteral("PClub"), h.RadioClub);
    w.Str(General, QStringLiteral("Team"), Data.Team);
    w.Str(General, QStringLiteral("LetnicaLicence"), Data.LetnicaLicence);
    return w.Ok();
}

void LoadContestGeneral(const TIniFile &Ini, TContestData &Data)
{
    TContestHeader &h = Data.Header;
    h.ContestName = Str(Ini, General, QStringLiteral("TName"));
    // Both dates go through ReadDateOrToday, so a broken date leaves the contest openable with
    // today's UTC date.
    h.DateStart = ReadDateOrToday(Ini, General, QStringLiteral("TDateStart"));
    h.DateEnd = ReadDateOrToday(Ini, General, QStringLiteral("TDateEnd"));
    h.Call = Str(Ini, General, QStringLiteral("PCall"));
    h.WWL_sent = Str(Ini, General, QStringLiteral("PWWL"));
    h.Adress1 = Str(Ini, General, QStringLiteral("PAdr1"));
    h.Adress2 = Str(Ini, General, QStringLiteral("PAdr2"));
    // A file without the key yields "Reg1Test", which the dialog then matches case-insensitively
    // against its list items.
    Data.ContestType = Ini.ReadString(General, QStringLiteral("ContestType"), QStringLiteral("Reg1Test"));
    h.RadioClub = Str(Ini, General, QStringLiteral("PClub"));
    Data.Team = Str(Ini, General, QStringLiteral("Team"));
    Data.LetnicaLicence = Str(Ini, General, QStringLiteral("LetnicaLicence"));
}

bool SaveResponsibleOperator(TIniFile &Ini, const TContestData &Data)
{
    const TContestHeader &h = Data.Header;
    TWrites w(Ini);
    w.Str(Responsible, QStringLiteral("RName"), h.RName);
    w.Str(Responsible, QStringLiteral("RCall"), h.RCallSign);
    w.Str(Responsible, QStringLiteral("RAdr1"), h.RAdress1);
    w.Str(Responsible, QStringLiteral("RAdr2"), h.RAdress2);
    w.Str(Responsible, QStringLiteral("RPoCo"), h.RPostalCode);
    w.Str(Responsible, QStringLiteral("RCity"), h.RCity);
    w.Str(Responsible, QStringLiteral("RCoun"), h.RCountry);
    w.Str(Responsible, QStringLiteral("RPhon"), h.RPhone);
    w.Str(Responsible, QStringLiteral("RHBBS"), h.RHBBS);
    return w.Ok();
}

void LoadResponsibleOperator(const TIniFile &Ini, TContestData &Data)
{
    TContestHeader &h = Data.Header;
    h.RName = Str(Ini, Responsible, QStringLiteral("RName"));
    h.RCallSign = Str(Ini, Responsible, QStringLiteral("RCall"));
    h.RAdress1 = Str(Ini, Responsible, QStringLiteral("RAdr1"));
    h.RAdress2 = Str(Ini, Responsible, QStringLiteral("RAdr2"));
    h.RPostalCode = Str(Ini, Responsible, QStringLiteral("RPoCo"));
    // Here the default is the city Data already holds, so a defaults file without RCity does not
    // blank a city that is already filled in.
    h.RCity = Ini.ReadString(Responsible, QStringLiteral("RCity"), h.RCity);
    h.RCountry = Str(Ini, Responsible, QStringLiteral("RCoun"));
    h.RPhone = Str(Ini, Responsible, QStringLiteral("RPhon"));
    h.RHBBS = Str(Ini, Responsible, QStringLiteral("RHBBS"));
}

bool SaveEquipmentBand(TIniFile &Ini, const TContestData &Data, int Band)
{
    // Bands and the two per-band arrays are indexed by band number (1..LastBand), not from zero.
    const TBandEquipment &e = Data.Header.Bands[Band];
    const QString s = EquipmentSection(Band);
    TWrites w(Ini);
    w.Str(s, QStringLiteral("PSect"), e.Category);
    w.Str(s, QStringLiteral("SPowe"), e.TXPower);
    w.Str(s, QStringLiteral("OscilatorFrequency"), Data.OscilatorFrequency[Band]);
    w.Str(s, QStringLiteral("RX"), e.RX);
    w.Str(s, QStringLiteral("TX"), e.TX);
    w.Str(s, QStringLiteral("SAnte"), e.Antennas);
    w.Str(s, QStringLiteral("HeightAboveGround"), e.HeightAboveGround);
    w.Str(s, QStringLiteral("HeightAboveSea"), e.HeightAboveSea);
    w.Bool(s, QStringLiteral("KategorijaNovinci"), Data.KategorijaNovinci[Band]);
    return w.Ok();
}

void LoadEquipmentBand(const TIniFile &Ini, TContestData &Data, int Band)
{
    TBandEquipment &e = Data.Header.Bands[Band];
    const QString s = EquipmentSection(Band);
    e.Category = Str(Ini, s, QStringLiteral("PSect"));
    e.TXPower = Str(Ini, s, QStringLiteral("SPowe"));
    // A missing offset reads as "0", the same text the band frame shows when it is new.
    Data.OscilatorFrequency[Band] = Ini.ReadString(s, QStringLiteral("OscilatorFrequency"), QStringLiteral("0"));
    e.RX = Str(Ini, s, QStringLiteral("RX"));
    e.TX = Str(Ini, s, QStringLiteral("TX"));
    e.Antennas = Str(Ini, s, QStringLiteral("SAnte"));
    e.HeightAboveGround = Str(Ini, s, QStringLiteral("HeightAboveGround"));
    e.HeightAboveSea = Str(Ini, s, QStringLiteral("HeightAboveSea"));
    Data.KategorijaNovinci[Band] = Ini.ReadBool(s, QStringLiteral("KategorijaNovinci"), false);
}

// The key Band is written here, next to the frame keys, because SaveEquipmentBand leaves it out
// for the defaults file.
bool SaveEquipment(TIniFile &Ini, const TContestData &Data)
{
    bool ok = true;
    // Index 0 of Bands is not used by the equipment routines; bands run from 1 to LastBand.
    for (int n = 1; n <= TContestHeader::LastBand; ++n) {
        ok = Ini.WriteBool(EquipmentSection(n), QStringLiteral("Band"), Data.Header.Bands[n].Active) && ok;
        ok = SaveEquipmentBand(Ini, Data, n) && ok;
    }
    return ok;
}

void LoadEquipment(const TIniFile &Ini, TContestData &Data)
{
    for (int n = 1; n <= TContestHeader::LastBand; ++n) {
        // A band with no key Band reads as unchecked, so an old or partial file opens with those
        // bands off.
        Data.Header.Bands[n].Active = Ini.ReadBool(EquipmentSection(n), QStringLiteral("Band"), false);
        LoadEquipmentBand(Ini, Data, n);
    }
}

bool SaveOperators(TIniFile &Ini, const TContestData &Data)
{
    TWrites w(Ini);
    // Row n uses the keys "Op<n>" and "Op<n>Checked"; for example, row 3 writes Op3 and
    // Op3Checked, taken from Operators[2].
    for (int n = 1; n <= TContestHeader::OperatorRowCount; ++n) {
        const TOperatorRow &row = Data.Header.Operators[n - 1];
        const QString key = QStringLiteral("Op") + QString::number(n);
        w.Str(OperatorsSection, key, row.Name);
        w.Bool(OperatorsSection, key + QStringLiteral("Checked"), row.Checked);
    }
    return w.Ok();
}

void LoadOperators(const TIniFile &Ini, TContestData &Data)
{
    // The resize guarantees every index used below exists, whatever size Operators had before;
    // rows beyond OperatorRowCount are dropped.
    Data.Header.Operators.resize(TContestHeader::OperatorRowCount);
    for (int n = 1; n <= TContestHeader::OperatorRowCount; ++n) {
        TOperatorRow &row = Data.Header.Operators[n - 1];
        const QString key = QStringLiteral("Op") + QString::number(n);
        row.Name = Str(Ini, OperatorsSection, key);
        row.Checked = Ini.ReadBool(OperatorsSection, key + QStringLiteral("Checked"), false);
    }
}

bool SaveComments(TIniFile &Ini, const TContestData &Data)
{
    // Comments[0] is written too, as section "Comments0", alongside one section per band, so both
    // the shared comment and the per-band comments survive a save.
    bool ok = Ini.WriteBool(CommentsSection, QStringLiteral("SingleComment"), Data.Header.SameCommentForAllBands);
    for (int b = 0; b <= TContestHeader::LastBand; ++b)
        ok = WriteIniLines(Data.Header.Comments[b], Ini, CommentsSection + QString::number(b), QStringLiteral("Ln")) && ok;
    return ok;
}

void LoadComments(const TIniFile &Ini, TContestData &Data, const TCommentEditor &Editor)
{
    // With no SingleComment key, one comment for all bands is assumed.
    Data.Header.SameCommentForAllBands = Ini.ReadBool(CommentsSection, QStringLiteral("SingleComment"), true);
    for (int b = 0; b <= TContestHeader::LastBand; ++b) {
        QStringList &lines = Data.Header.Comments[b];
        ReadIniLines(lines, Ini, CommentsSection + QString::number(b), QStringLiteral("Ln"));
        // Comments of up to 100 lines load silently; a comment of 101 lines or more triggers the
        // question below.
        if (lines.size() <= 100)
            continue;
        const QString question =
            QStringLiteral("Comment for band: \"%1\" is %2 lines long. There was a bug in one of previous versions "
                           "of software: \"comments were duplicated every time log was opened\". This may result in "
                           "slow load time. Do you wish to edit comment?")
                .arg(BandName(TBandIndex(b)))
                .arg(lines.size());
        // A No answer, or a call with no editor, keeps the lines exactly as read.
        if (MessageDlg(question, mtConfirmation, mbYes | mbNo) != mrYes || !Editor)
            continue;
        // The editor works on a copy, so a cancelled edit leaves the loaded lines untouched.
        QStringList edited = lines;
        if (Editor(edited))
            lines = edited;
    }
}

bool SaveContestData(TIniFile &Ini, const TContestData &Data)
{
    // Each section is written even after an earlier one fails; the result is false if any section
    // failed.
    bool ok = SaveContestGeneral(Ini, Data);
    ok = SaveResponsibleOperator(Ini, Data) && ok;
    ok = SaveEquipment(Ini, Data) && ok;
    ok = SaveOperators(Ini, Data) && ok;
    ok = SaveComments(Ini, Data) && ok;
    return ok;
}

// Sections load in the same order they are saved, and LoadComments comes last because it may stop
// to ask the user.
void LoadContestData(const TIniFile &Ini, TContestData &Data, const TCommentEditor &Editor)
{
    LoadContestGeneral(Ini, Data);
    LoadResponsibleOperator(Ini, Data);
    LoadEquipment(Ini, Data);
    LoadOperators(Ini, Data);
    LoadComments(Ini, Data, Editor);
}

bool WriteIniLines(const QStringList &Lines, TIniFile &Ini, const QString &Section, const QString &Prefix)
{
    // Erasing first removes stale keys: writing 3 lines over 5 would otherwise leave Ln3 and Ln4
    // behind, and ReadIniLines would read them back as lines.
    Ini.EraseSection(Section);
    // The erase is checked through LastWriteFailed, so a failed erase also makes the result false.
    bool ok = !Ini.LastWriteFailed();
    for (int i = 0; i < Lines.size(); ++i)
        ok = Ini.WriteString(Section, Prefix + QString::number(i), Lines[i]) && ok;
    return ok;
}

void ReadIniLines(QStringList &Lines, const TIniFile &Ini, const QString &Section, const QString &Prefix)
{
    Lines.clear();
    // Reading stops at the first missing key, so lines after a gap are not read; an empty section
    // gives an empty list.
    for (int i = 0;; ++i) {
        const QString key = Prefix + QString::number(i);
        if (!Ini.ValueExists(Section, key))
            break;
        Lines << Ini.ReadString(Section, key, QString());
    }
}

bool WriteIniStringList(TIniFile &Ini, const QStringList &Strings, const QString &Name, const QString &Prefix)
{
    // For example, Name "X" and Prefix "P" give section "XList" with keys PCount, P1, P2, and so
    // on; numbering starts at 1 here, unlike WriteIniLines.
    const QString section = Name + QStringLiteral("List");
    Ini.EraseSection(section);
    bool ok = !Ini.LastWriteFailed();
    // The count is written before the entries, and ReadIniStringList relies on it to know how many
    // keys to read.
    ok = Ini.WriteInteger(section, Prefix + QStringLiteral("Count"), int(Strings.size())) && ok;
    for (int i = 0; i < Strings.size(); ++i)
        ok = Ini.WriteString(section, Prefix + QString::number(i + 1), Strings[i]) && ok;
    return ok;
}

void ReadIniStringList(const TIniFile &Ini, QStringList &Strings, const QString &Name, const QString &Prefix)
{
    const QString section = Name + QStringLiteral("List");
    const int count = Ini.ReadInteger(section, Prefix + QStringLiteral("Count"), 0);
    // A count of zero or below reads nothing, and a count above MaxIniStringListEntries is cut to
    // 1000 entries; Strings is appended to, not cleared.
    for (int i = 1; i <= count && i <= MaxIniStringListEntries; ++i)
        Strings << Ini.ReadString(section, Prefix + QString::number(i), QString());
}

void SortOperatorRows(QList<TOperatorRow> &Rows)
{
    // Rows with an empty name are left out of the sort and come back only as padding at the end.
    QList<TOperatorRow> named;
    for (const TOperatorRow &row : Rows)
        if (!row.Name.isEmpty())
            named << row;
    // A stable sort keeps names that differ only in case in their old order; for example, "ab" and
    // "AB" keep their relative positions.
    std::stable_sort(named.begin(), named.end(), [](const TOperatorRow &a, const TOperatorRow &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    // The size is restored by padding with default-constructed rows: [B, "", a] becomes [a, B,
    // <default row>].
    const qsizetype count = Rows.size();
    Rows = named;
    Rows.resize(count);
}
