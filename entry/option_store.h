// How the options dialog's controls are kept in Tropolog.ini: one table of every stored key with
// its section, its control, how the value is held, and its fixed default where the control's
// value is not the default. LoadOptions, SaveOptions and the tests walk it.
#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TIniFile;

enum class TOptionKind {
    Text,           // line edit or editable combo: the text
    Bool,           // check box: 1 or 0
    Integer,        // spin box: its value
    Rounded,        // floating spin box: its value rounded to an integer
    IntegerText,    // digit-only edit: its text as an integer; an empty field keeps the stored key
    Color,          // colour swatch: a decimal colour value (Windows byte order)
    FKey,           // "F1".."F10" combo: item index + 1
    ComboIndex,     // combo: item index
    Device,         // radio group: item index, applied only inside 0..count-1
    CheckItem,      // an item of a check list, found by its text
    DefaultCluster, // the default cluster's index (the label's tag)
    AntennaAngle,   // the beam angle of the azimuth statistics
};

struct TOptionKey {
    QString Section;
    QString Key;
    QString Control;  // the control's object name
    TOptionKind Kind;
    QVariant Fixed;   // the default when the key is missing; invalid: the control's value
    QString Item;     // CheckItem: the item's text
};

// Every key that SaveOptions writes, in the order LoadOptions reads them ([DXClusterList] and
// the [SSB] devices are handled around the table).
const std::vector<TOptionKey> &OptionKeys();

// Colours as the file holds them: $00BBGGRR in decimal; a system colour has the top byte $FF
// (a negative number) and maps to a colour of the application's palette.
int ColorToIni(const QColor &Color);
QColor ColorFromIni(int Value);
bool IsSystemColor(int Value);

// [DXClusterList] goes through ReadIniStringList and WriteIniStringList (contest_data.h).

// Writes Text as an integer when it is one; an empty or non-numeric text leaves the stored key
// as it is (false).
bool WriteIniIntegerText(TIniFile &Ini, const QString &Section, const QString &Key, const QString &Text);

// [DXCluster] ReconnectTimeout as an integer, 5 when missing or not a number.
int LoadDXClusterReconnectTimeout(const TIniFile &Ini);
