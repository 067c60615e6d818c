#include "reports/adif.h"
#include "core/bands.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "core/frequency.h"
#include "core/locator.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include "reports/contest_columns.h"
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace {

// The rig text of MY_RIG; empty without receiver, transmitter and antennas.
QString RigText(const TBandData &band)
{
    QString text;
    if (!band.RX.isEmpty())
        text = QStringLiteral("RX: ") + band.RX;
    if (!band.TX.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("TX: ") + band.TX;
    }
    if (!band.Antennas.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("Antennas: ") + band.Antennas;
        if (!band.HeightAboveGround.isEmpty())
            text += QStringLiteral(" at ") + band.HeightAboveGround + QStringLiteral("m abg.");
    }
    return text;
}

bool IsNameChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The fields the reader takes, and their names.
enum TReadField {
    kCall, kQsoDate, kTimeOn, kBand, kFreq, kMode, kRstSent, kRstRcvd, kStx, kSrx, kGridsquare, kComment, kOperator,
    kReadFieldCount
};
constexpr const char *ReadFieldNames[kReadFieldCount] = {"CALL", "QSO_DATE", "TIME_ON", "BAND", "FREQ",
                                                         "MODE", "RST_SENT", "RST_RCVD", "STX", "SRX",
                                                         "GRIDSQUARE", "COMMENT", "OPERATOR"};

// The fields of one record that the reader takes, as views into the file's text; a later
// field of the same name replaces an earlier one.
struct TRecordFields {
    int Line = 0;  // line of the record's first field
    bool Any = false;
    std::array<QStringView, kReadFieldCount> Values;

    void Set(QStringView name, QStringView value, int line)
    {
        if (!Any) {
            Line = line;
            Any = true;
        }
        for (int k = 0; k < kReadFieldCount; ++k) {
            const QLatin1String known(ReadFieldNames[k]);
            if (name.size() == known.size() && name.compare(known, Qt::CaseInsensitive) == 0) {
                Values[size_t(k)] = value;
                return;
            }
        }
    }
};

// The band of a frequency as ADIF's band table spans it (2mm is 134 to 149 GHz), else as the
// program's band window has it; a band this program lacks ("14 MHz") is none.
QString ADIFFrequencyBand(qint64 hz)
{
    QString band = ADIFFrequencyToBand(hz);
    if (band.isEmpty())
        band = FrequencyToBand(hz);
    return BandIndexOf(band) < 1 ? QString() : band;
}

// A locator of 8 or 10 characters: a subsquare, two digits and then two letters A to X.
bool IsExtendedLocator(const QString &text)
{
    if ((text.size() != 8 && text.size() != 10) || !IsLocator(text.left(6)))
        return false;
    const auto within = [&text](qsizetype i, char low, char high) {
        return text[i] >= QLatin1Char(low) && text[i] <= QLatin1Char(high);
    };
    return within(6, '0', '9') && within(7, '0', '9') && (text.size() == 8 || (within(8, 'A', 'X') && within(9, 'A', 'X')));
}

// A record's fields checked and converted to a contact; nothing for a record without CALL.
// Number is the record's place in the file (1 for the first). A record on a band that is not
// one of ContestBands is left out whatever it holds, so only its band is read.
std::optional<TImportedContact> ReadRecord(const TRecordFields &record, int number, const QString &fileName,
                                           const QStringList &contestBands)
{
    const auto field = [&record](TReadField name) { return record.Values[size_t(name)].trimmed().toString(); };
    const auto fail = [&](const QString &what, const QString &value) {
        throw EImportError(QStringLiteral("Error: file %1, line %2, record %3: %4 '%5'")
                               .arg(QFileInfo(fileName).fileName())
                               .arg(record.Line)
                               .arg(number)
                               .arg(what, PrintableValue(value)));
    };
    TImportedContact contact;
    contact.Line = record.Line;
    contact.Call = field(kCall).toUpper();
    if (contact.Call.isEmpty())
        return std::nullopt;

    // The band from BAND, else from FREQ; a band this program lacks stays empty and is named by
    // the file's text.
    const QString band = field(kBand).toUpper();
    const QString freq = field(kFreq);
    if (!band.isEmpty()) {
        contact.Band = ADIFBandToBand(band);
        if (BandIndexOf(contact.Band) < 1)
            contact.Band.clear();  // an ADIF band that is none of this program's ("20m")
        contact.BandLabel = band;
        if (!contestBands.contains(contact.Band))
            return contact;
    }
    QString freqBand;
    qint64 hz = 0;
    if (!freq.isEmpty()) {
        bool ok = false;
        const double mhz = freq.toDouble(&ok);
        if (!ok || !(mhz > 0) || mhz > 1e6)
            fail(QStringLiteral("FREQ is not a frequency"), freq);
        hz = qRound64(mhz * 1e6);
        freqBand = ADIFFrequencyBand(hz);
    }
    if (band.isEmpty()) {
        if (freq.isEmpty())
            fail(QStringLiteral("no BAND and no FREQ"), QString());
        contact.Band = freqBand;
        contact.BandLabel = freq + QStringLiteral(" MHz");
        if (!contestBands.contains(contact.Band))
            return contact;
    }
    if (!freqBand.isEmpty() && freqBand == contact.Band)
        contact.Freq = FrequencyToFreqText(hz);

    if (contact.Call.size() > MaxCallLength)
        fail(QStringLiteral("CALL is longer than %1 characters").arg(MaxCallLength), contact.Call.left(40));
    if (!IsCallText(contact.Call))
        fail(QStringLiteral("CALL is not a call"), contact.Call);
    const QString date = field(kQsoDate);
    const QString time = field(kTimeOn);
    if (date.size() == 8)
        contact.Date = DateOfDigits(QStringView(date).left(4), QStringView(date).mid(4, 2), QStringView(date).mid(6, 2));
    if (!contact.Date.isValid())
        fail(QStringLiteral("QSO_DATE is not a date"), date);
    if (!IsContactDate(contact.Date))
        fail(QStringLiteral("QSO_DATE is not a date from %1 to %2").arg(FirstContactYear).arg(LastContactYear()), date);
    // hhmm or hhmmss; the seconds are checked and dropped.
    if (time.size() == 4 || (time.size() == 6 && DigitsValue(QStringView(time).mid(4)) >= 0
                             && DigitsValue(QStringView(time).mid(4)) < 60))
        contact.Time = TimeOfDigits(QStringView(time).left(2), QStringView(time).mid(2, 2));
    if (!contact.Time.isValid())
        fail(QStringLiteral("TIME_ON is not a time"), time);

    contact.Mode = field(kMode).toUpper();
    if (contact.Mode.size() > MaxModeLength)
        fail(QStringLiteral("MODE is longer than %1 characters").arg(MaxModeLength), contact.Mode.left(40));
    if (!IsModeText(contact.Mode))
        fail(QStringLiteral("MODE is not a mode"), contact.Mode);
    // A report as the report editor keeps it, or none.
    const auto report = [&](const char *name, const QString &text) {
        if (text.size() > 3)
            fail(QLatin1String(name) + QStringLiteral(" is longer than 3 characters"), text.left(40));
        if (!text.isEmpty() && !IsReportText(text))
            fail(QLatin1String(name) + QStringLiteral(" is not a report"), text);
        return ReportAsStored(text);
    };
    contact.SentRST = report("RST_SENT", field(kRstSent));
    contact.ReceivedRST = report("RST_RCVD", field(kRstRcvd));
    // Only the text before the first blank counts ("012 001" is 12).
    const QString stx = field(kStx).section(QLatin1Char(' '), 0, 0);
    const QString srx = field(kSrx).section(QLatin1Char(' '), 0, 0);
    const auto serial = [&](const char *name, const QString &text, int lowest) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok)
            fail(QLatin1String(name) + QStringLiteral(" is not a number"), text.left(40));
        if (value < lowest || value > MaxNumber)
            fail(QStringLiteral("%1 is not a number from %2 to %3").arg(QLatin1String(name)).arg(lowest).arg(MaxNumber),
                 text);
        return value;
    };
    if (!stx.isEmpty())
        contact.SentNumber = serial("STX", stx, 1);
    if (!srx.isEmpty())
        contact.ReceivedNumber = serial("SRX", srx, 0);
    contact.ReceivedWWL = field(kGridsquare).toUpper();
    // An 8- or 10-character locator is kept to its subsquare, as the log holds it.
    if (IsExtendedLocator(contact.ReceivedWWL))
        contact.ReceivedWWL.truncate(6);
    if (!IsLocatorText(contact.ReceivedWWL))
        fail(QStringLiteral("GRIDSQUARE is not a locator"), contact.ReceivedWWL.left(40));
    // A comment is free text of any length: the log keeps its first characters. The operator
    // as the log's column holds it, or the file is refused.
    const QString comment = field(kComment);
    contact.RemarksCut = IsRemarksCut(comment);
    contact.Remarks = RemarksToStore(comment);
    if (!IsRemarksText(contact.Remarks))
        fail(QStringLiteral("COMMENT is not a remark"), contact.Remarks);
    contact.Operator = field(kOperator).toUpper();
    if (contact.Operator.size() > MaxOperatorLength)
        fail(QStringLiteral("OPERATOR is longer than %1 characters").arg(MaxOperatorLength), contact.Operator.left(40));
    if (!IsOperatorText(contact.Operator))
        fail(QStringLiteral("OPERATOR is not an operator"), contact.Operator);
    return contact;
}

}

namespace {

// A whole number appended as decimal digits, without a temporary text.
void AppendNumber(QString &line, qsizetype number)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 24);
    while (count > 0)
        line += QLatin1Char(digits[--count]);
}

// ADIFField appended to Line without temporaries: a large log writes a million fields. With a
// Skip character, the value is written without it ("2024-05-04" as "20240504").
void AppendField(QString &line, QLatin1String name, const QString &value, QChar skip = QChar())
{
    // Plain ASCII is one byte a character in every code page; only other text is encoded.
    qsizetype bytes = value.size();
    for (QChar c : value)
        if (c.unicode() >= 0x80) {
            bytes = EncodeText(value).size();
            break;
        }
    if (!skip.isNull())
        bytes -= value.count(skip);
    line += QLatin1Char('<');
    line += name;
    line += QLatin1Char(':');
    AppendNumber(line, bytes);
    line += QLatin1Char('>');
    if (skip.isNull()) {
        line += value;
        return;
    }
    for (QChar c : value)
        if (c != skip)
            line += c;
}

// The field of a number column: its digits, empty when it holds none.
void AppendNumberField(QString &line, QLatin1String name, const TQuery &query, int column)
{
    if (query.IsNull(column)) {
        AppendField(line, name, QString());
        return;
    }
    const qint64 number = query.Int64(column);
    if (number < 0) {  // not written by the program; as the text reads
        AppendField(line, name, query.Text(column));
        return;
    }
    line += QLatin1Char('<');
    line += name;
    line += QLatin1Char(':');
    qsizetype digits = 1;
    for (qint64 rest = number; rest >= 10; rest /= 10)
        ++digits;
    AppendNumber(line, digits);
    line += QLatin1Char('>');
    AppendNumber(line, number);
}

}

QString ADIFField(const QString &Name, const QString &Value)
{
    QString field;
    AppendField(field, QLatin1String(Name.toLatin1()), Value);
    return field;
}

QString ADIFFrequency(const QString &Freq)
{
    if (Freq.isEmpty())
        return QString();
    QString text = Freq;
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double kHz = text.toDouble(&ok);
    if (!ok || kHz == 0)
        return QString();
    return FloatToStrDotFull(kHz / 1000.0);
}

namespace {

// Conversions that repeat over a log's rows: few bands and frequencies, many contacts.
class TConversionCache {
public:
    const QString &Band(const QString &band)
    {
        auto it = FBands.find(band);
        if (it == FBands.end())
            it = FBands.insert(band, BandToADIFBand(band));
        return *it;
    }
    // FREQ of a contact of the band: none outside the span ADIF gives its BAND.
    const QString &Frequency(const QString &band, const QString &freq)
    {
        QHash<QString, QString> &frequencies = FFrequencies[band];
        auto it = frequencies.find(freq);
        if (it == frequencies.end())
            it = frequencies.insert(freq, ADIFFrequencyToBand(FreqTextToHz(freq)) == band ? ADIFFrequency(freq) : QString());
        return *it;
    }

private:
    QHash<QString, QString> FBands;
    QHash<QString, QHash<QString, QString>> FFrequencies;
};

}

QStringList ADIFQueryLines(TQuery &Query, const QString &ProgramName, const QString &ContestName)
{
    const TContestColumns &c = TContestColumns::Get();
    TConversionCache cache;
    QStringList lines = {ProgramName, QStringLiteral("<adif_ver:4>1.00"), QStringLiteral("<eoh>")};
    Query.Reset();
    while (Query.Next()) {
        QString a, b, cc;
        a.reserve(128);
        CheckExportCall(Query.Text(c.Call), ExportContactText(Query.Text(c.Band), Query.Text(c.Date), Query.Text(c.Time)));
        AppendField(a, QLatin1String("Call"), Query.Text(c.Call));
        AppendField(a, QLatin1String("QSO_DATE"), Query.Text(c.Date), QLatin1Char('-'));
        AppendField(a, QLatin1String("TIME_ON"), Query.Text(c.Time), QLatin1Char(':'));
        AppendField(a, QLatin1String("BAND"), cache.Band(Query.Text(c.Band)));
        const QString &frequency = cache.Frequency(Query.Text(c.Band), Query.Text(c.Freq));
        if (!frequency.isEmpty())
            AppendField(a, QLatin1String("FREQ"), frequency);
        AppendField(a, QLatin1String("MODE"), Query.Text(c.Mode));
        AppendField(b, QLatin1String("RST_SENT"), Query.Text(c.Sent_RST));
        AppendField(b, QLatin1String("STX"), Query.Text(c.Sent_QSO_number));
        AppendField(b, QLatin1String("RST_RCVD"), Query.Text(c.Received_RST));
        AppendField(b, QLatin1String("SRX"), Query.Text(c.Received_QSO_number));
        AppendField(cc, QLatin1String("GRIDSQUARE"), Query.Text(c.Received_WWL));
        AppendField(cc, QLatin1String("QRB"), Query.Text(c.QSO_distance));
        AppendField(cc, QLatin1String("CONTEST_ID"), ContestName);
        lines << a << b << cc << QStringLiteral("<eor>");
    }
    return lines;
}

bool ExportQueryADIF(const QString &FileName, TQuery &Query, const QString &ProgramName, const QString &ContestName,
                     const TMessageFunction &Message)
{
    return WriteExportOf(FileName, [&] { return ADIFQueryLines(Query, ProgramName, ContestName); }, Message);
}

QString ADIFLogText(TCustomLog &Log)
{
    const TContestColumns &c = TContestColumns::Get();
    const auto &on = Log.ADIFExportFields;
    TConversionCache cache;
    QString street = Log.Address1;
    if (!Log.Address2.isEmpty())
        street += QLatin1Char(' ') + Log.Address2;
    // The power and rig texts of each band, made once.
    struct TBandTexts {
        QString Power;
        QString Rig;
    };
    QHash<QString, TBandTexts> bandTexts;
    const auto textsOf = [&](const QString &band) -> const TBandTexts & {
        auto it = bandTexts.find(band);
        if (it == bandTexts.end()) {
            TBandTexts texts;
            if (const TBandData *data = Log.BandData(BandIndexOf(band))) {
                texts.Power = data->TXPower;
                texts.Rig = RigText(*data);
            }
            it = bandTexts.insert(band, texts);
        }
        return *it;
    };
    const QLatin1String newLine("\r\n");
    // A text line first: ADIF readers take a file that begins with a field as one without header.
    QString text = Log.ProgramName + QLatin1Char(' ') + Log.VersionText + newLine
        + ADIFField(QStringLiteral("ADIF_VER"), QStringLiteral("2.2.5")) + newLine
        + ADIFField(QStringLiteral("PROGRAMID"), Log.ProgramName)
        + ADIFField(QStringLiteral("PROGRAMVERSION"), Log.VersionText) + newLine + QStringLiteral("<eoh>");
    auto query = Log.NewQuery(QStringLiteral("SELECT * FROM %1").arg(ContestTableName));
    qint64 rows = 0;
    while (query->Next()) {
        // Room for the whole file, guessed from the first row and the row count.
        if (++rows == 2) {
            auto count = Log.NewQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
            if (count->Next())
                text.reserve(qsizetype(qMin<qint64>(count->Int64(0) * text.size(), qint64(1) << 26)));
        }
        const QString band = query->Text(c.Band);
        CheckExportCall(query->Text(c.Call), ExportContactText(band, query->Text(c.Date), query->Text(c.Time)));
        text += newLine;
        if (on[afCALL])
            AppendField(text, QLatin1String("CALL"), query->Text(c.Call));
        if (on[afQSO_DATE])
            AppendField(text, QLatin1String("QSO_DATE"), query->Text(c.Date), QLatin1Char('-'));
        if (on[afTIME_ON])
            AppendField(text, QLatin1String("TIME_ON"), query->Text(c.Time), QLatin1Char(':'));
        if (on[afBAND])
            AppendField(text, QLatin1String("BAND"), cache.Band(band));
        if (on[afFREQ]) {
            const QString &frequency = cache.Frequency(band, query->Text(c.Freq));
            if (!frequency.isEmpty())
                AppendField(text, QLatin1String("FREQ"), frequency);
        }
        if (on[afMODE])
            AppendField(text, QLatin1String("MODE"), query->Text(c.Mode));
        text += newLine;
        if (on[afRST_SENT])
            AppendField(text, QLatin1String("RST_SENT"), query->Text(c.Sent_RST));
        if (on[afSTX])
            AppendNumberField(text, QLatin1String("STX"), *query, c.Sent_QSO_number);
        if (on[afRST_RCVD])
            AppendField(text, QLatin1String("RST_RCVD"), query->Text(c.Received_RST));
        if (on[afSRX])
            AppendNumberField(text, QLatin1String("SRX"), *query, c.Received_QSO_number);
        text += newLine;
        if (on[afMY_GRIDSQUARE])
            AppendField(text, QLatin1String("MY_GRIDSQUARE"), Log.OwnWWL);
        if (on[afGRIDSQUARE])
            AppendField(text, QLatin1String("GRIDSQUARE"), query->Text(c.Received_WWL));
        if (on[afQRB])
            AppendNumberField(text, QLatin1String("QRB"), *query, c.QSO_distance);
        if (on[afCOMMENT]) {
            const QString remarks = query->Text(c.Remarks);
            if (!remarks.isEmpty())
                AppendField(text, QLatin1String("COMMENT"), remarks);
        }
        if (on[afMY_STREET] && !Log.Address1.isEmpty())
            AppendField(text, QLatin1String("MY_STREET"), street);
        if (on[afOPERATOR]) {
            const QString op = query->Text(c.Operator);
            if (!op.isEmpty())
                AppendField(text, QLatin1String("OPERATOR"), op);
        }
        const TBandTexts &texts = textsOf(band);
        if (on[afTX_PWR] && !texts.Power.isEmpty())
            AppendField(text, QLatin1String("TX_PWR"), texts.Power);
        if (on[afMY_RIG] && !texts.Rig.isEmpty())
            AppendField(text, QLatin1String("MY_RIG"), texts.Rig);
        AppendField(text, QLatin1String("CONTEST_ID"), Log.ContestName);
        text += newLine;
        text += QLatin1String("<eor>");
    }
    return text;
}

bool ExportLogADIF(TCustomLog &Log, const QString &FileName, const TMessageFunction &Message)
{
    // One text: written as a single line, it gives the file its lines and the closing CR LF.
    return WriteExportOf(
        FileName,
        [&] {
            TScoredReading reading(Log, {});
            const QStringList lines{ADIFLogText(Log)};
            reading.Commit();
            return lines;
        },
        Message);
}

namespace {

// Walks ADIF text: Field(name, value, line) for each field of the header or a record,
// HeaderEnd() at the <EOH> that ends the header, RecordEnd() at each <EOR> and at the end of
// the text. Names and values are views into Text.
template <typename TSink>
void ScanADIF(const QString &Text, const QString &FileName, TSink &Sink)
{
    bool recordSeen = false;  // an <EOR> was met
    bool headerSeen = false;  // an <EOH> was met
    bool fieldSeen = false;   // a field since the last <EOH> or <EOR>
    int line = 1;
    qsizetype counted = 0;  // characters up to here are counted in line
    const qsizetype size = Text.size();
    const QChar *text = Text.constData();
    auto lineAt = [&](qsizetype position) {
        for (; counted < position; ++counted)
            if (text[counted] == QLatin1Char('\n'))
                ++line;
        return line;
    };

    // Before the first field and before <EOH> everything is free text; so is a "<" in the header
    // that starts no field, when an <EOH> follows before any <EOR>.
    qsizetype eoh = -2, eor = -2;  // first "<EOH>" and "<EOR>", looked for once when needed
    auto isHeaderText = [&](qsizetype position) {
        if (headerSeen || recordSeen)
            return false;
        if (!fieldSeen)
            return true;
        if (eoh == -2) {
            eoh = Text.indexOf(QLatin1String("<EOH>"), 0, Qt::CaseInsensitive);
            eor = Text.indexOf(QLatin1String("<EOR>"), 0, Qt::CaseInsensitive);
        }
        return eoh > position && (eor < 0 || eoh < eor);
    };

    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype lt = Text.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            break;
        qsizetype i = lt + 1;
        while (i < size && IsNameChar(text[i]))
            ++i;
        if (i == lt + 1 || i >= size || (text[i] != QLatin1Char(':') && text[i] != QLatin1Char('>'))) {
            pos = lt + 1;  // a "<" that starts no field
            continue;
        }
        const QStringView name(text + lt + 1, i - lt - 1);
        if (text[i] == QLatin1Char('>')) {
            if (name.compare(QLatin1String("EOH"), Qt::CaseInsensitive) == 0) {
                if (!recordSeen && !headerSeen) {
                    Sink.HeaderEnd();
                    fieldSeen = false;
                }
                headerSeen = true;
            } else if (name.compare(QLatin1String("EOR"), Qt::CaseInsensitive) == 0) {
                recordSeen = true;
                Sink.RecordEnd();
                fieldSeen = false;
            }
            pos = i + 1;
            continue;
        }
        // "<name:length[:type]>"
        qsizetype j = i + 1;
        while (j < size && text[j].isDigit())
            ++j;
        qsizetype gt = j;
        if (j < size && text[j] == QLatin1Char(':')) {
            gt = j + 1;
            while (gt < size && IsNameChar(text[gt]))
                ++gt;
        }
        if (j == i + 1 || gt >= size || text[gt] != QLatin1Char('>')) {
            if (isHeaderText(lt)) {
                pos = lt + 1;
                continue;
            }
            const qsizetype end = Text.indexOf(QLatin1Char('>'), lt);
            ThrowImportError(FileName, lineAt(lt), QStringLiteral("bad ADIF field"),
                             Text.mid(lt, end < 0 ? 20 : qMin<qsizetype>(end - lt + 1, 40)));
        }
        const qsizetype length = DigitsValue(QStringView(text + i + 1, j - i - 1));
        if (length < 0 || length > size - (gt + 1)) {
            if (isHeaderText(lt)) {
                pos = lt + 1;
                continue;
            }
            ThrowImportError(FileName, lineAt(lt), QStringLiteral("ADIF field runs past the end of the file"),
                             Text.mid(lt, gt - lt + 1));
        }
        Sink.Field(name, QStringView(text + gt + 1, length), lineAt(lt));
        fieldSeen = true;
        pos = gt + 1 + length;
    }
    Sink.RecordEnd();
}

// Field names in capitals, each made once: a file repeats a few names many times.
class TNameCache {
public:
    QString Get(QStringView name)
    {
        for (const QString &known : FNames)
            if (name.compare(known, Qt::CaseInsensitive) == 0)
                return known;
        QString upper = name.toString().toUpper();
        if (FNames.size() < 64)
            FNames.push_back(upper);
        return upper;
    }

private:
    std::vector<QString> FNames;
};

}

TADIFFile ParseADIF(const QString &Text, const QString &FileName)
{
    struct TSink {
        TNameCache Names;
        TADIFFile File;
        TADIFRecord Current;
        void Field(QStringView name, QStringView value, int line)
        {
            if (Current.Fields.isEmpty())
                Current.Line = line;
            Current.Fields.insert(Names.Get(name), value.toString());
        }
        void HeaderEnd()
        {
            File.Header = std::move(Current.Fields);
            Current = TADIFRecord{};
        }
        void RecordEnd()
        {
            if (!Current.Fields.isEmpty())
                File.Records.push_back(std::move(Current));
            Current = TADIFRecord{};
        }
    } sink;
    ScanADIF(Text, FileName, sink);
    return std::move(sink.File);
}

TImportResult ImportADIF(const QString &FileName, TCustomLog &Log, const QStringList &ContestBands,
                         const TMessageFunction &Message)
{
    if (const auto result = CheckImportTarget(FileName, Log.Database(), Message))
        return *result;
    return RunImport(FileName, [&] {
        TDatabase &database = *Log.Database();
        const QString decoded = DecodeText(ReadImportFile(FileName));
        // Each record is checked as it ends; the header's fields are not needed.
        struct TSink {
            const QString &FileName;
            const QStringList &ContestBands;
            std::vector<TImportedContact> Contacts;
            TBandTally LeftOut;  // only counted: a file may hold any number of them
            TRecordFields Current;
            int Number = 0;
            void Field(QStringView name, QStringView value, int line) { Current.Set(name, value, line); }
            void HeaderEnd() { Current = TRecordFields{}; }
            void RecordEnd()
            {
                if (Current.Any)
                    if (auto contact = ReadRecord(Current, ++Number, FileName, ContestBands)) {
                        if (!ContestBands.contains(contact->Band)) {
                            LeftOut.Add(LeftOutLabel(*contact));
                        } else {
                            CheckImportCount(FileName, Contacts.size() + 1);
                            Contacts.push_back(std::move(*contact));
                        }
                    }
                Current = TRecordFields{};
            }
        } sink{FileName, ContestBands, {}, {}, {}, 0};
        ScanADIF(decoded, FileName, sink);
        std::vector<TImportedContact> contacts = std::move(sink.Contacts);
        if (contacts.empty() && sink.LeftOut.Total() == 0)
            ThrowFileError(FileName, QStringLiteral("no contact found"));
        if (const auto answer = LeaveOutOtherBands(FileName, contacts.size(), sink.LeftOut, Message))
            return *answer;

        TTransaction transaction(database);
        const std::vector<TImportedContact> clashes = TakeOutClashes(database, contacts);
        AssignSentNumbers(database, FileName, contacts);
        StoreImportedContacts(Log, FileName, contacts);
        transaction.Commit();
        Message(ImportSummary(FileName, contacts, clashes), mtInformation, mbOK);
        return TImportResult::Imported;
    }, Message);
}
