/*
 * Maps rig model names to configured rig objects and supplies the CAT dialog's lists. One table
 * row per model carries its family, bus address, default and permitted baud rates, poll interval
 * and DTR line. CreateRig looks a name up, builds the family's class, copies the row into it and
 * then sets the family's fast and steady poll intervals. The maker lists are separate arrays, so
 * their order is the dialog's order, independent of the table's. The baud, interval and
 * default-baud queries each build a throwaway rig through CreateRig and read its fields.
 */
#include "rig/rig_models.h"
#include "rig/icom.h"
#include "rig/kenwood.h"
#include "rig/yaesu.h"

namespace {

// Packs the rates into a bit set, with the bit numbered by each rate's enumerator value. Only
// enumerators below 16 fit the quint16. Being constexpr, the sets are built at compile time.
constexpr quint16 Bauds(std::initializer_list<TBaudRate> Rates)
{
    quint16 set = 0;
    for (TBaudRate r : Rates)
        set |= quint16(1u << r);
    return set;
}

// IcomFast is IcomSlow plus 19200.
constexpr quint16 IcomSlow = Bauds({br300, br1200, br4800, br9600});
constexpr quint16 IcomFast = Bauds({br300, br1200, br4800, br9600, br19200});

// The family picks the class built in MakeFamily and the settings and intervals applied in
// CreateRig. Icom735 and FT1000MPA share a class with Icom and FT1000MP but differ in one setting.
enum class TFamily { Icom, Icom735, IcomComputer, IcomR2500, FT817, FT847, FT920, FT990, FT1000MP, FT1000MPA, FT2000,
                     TS, TS850, TS590, EK893 };

// One model's settings, copied into the rig by CreateRig. QueryInterval is read only for families
// that reach the default branch of CreateRig's interval switch, so the values in the Icom and
// Kenwood rows are ignored.
struct TModelRow {
    const char *Name;
    TFamily Family;
    int Address;
    TBaudRate DefaultBaud;
    quint16 BaudSet;
    int QueryInterval;  // 0: the family's own
    bool DTR;
};

// FindModel returns the first row whose name matches, so a duplicated name would hide the later
// row.
const TModelRow Models[] = {
    {"IC-Computer", TFamily::IcomComputer, 0xE1, br9600, IcomFast, 0, false},
    {"IC-Custom", TFamily::Icom, 0x10, br1200, IcomFast, 0, false},
    {"IC-735", TFamily::Icom735, 0x04, br1200, Bauds({br1200, br9600}), 0, false},
    {"IC-275", TFamily::Icom, 0x10, br1200, IcomSlow, 0, true},
    {"IC-475", TFamily::Icom, 0x14, br1200, IcomSlow, 0, true},
    {"IC-575", TFamily::Icom, 0x16, br1200, IcomSlow, 0, true},
    {"IC-970", TFamily::Icom, 0x2E, br1200, IcomSlow, 0, true},
    {"IC-1275", TFamily::Icom, 0x18, br1200, IcomSlow, 0, true},
    {"IC-706", TFamily::Icom, 0x48, br1200, IcomSlow, 0, false},
    {"IC-706MkII", TFamily::Icom, 0x4E, br1200, IcomSlow, 0, false},
    {"IC-706MkIIG", TFamily::Icom, 0x58, br1200, IcomSlow, 0, false},
    {"IC-736", TFamily::Icom, 0x40, br1200, IcomSlow, 0, false},
    {"IC-746", TFamily::Icom, 0x56, br1200, IcomSlow, 0, false},
    {"IC-746Pro", TFamily::Icom, 0x66, br1200, IcomSlow, 0, false},
    {"IC-756", TFamily::Icom, 0x50, br1200, IcomSlow, 0, false},
    {"IC-756Pro", TFamily::Icom, 0x5C, br1200, IcomSlow, 0, false},
    {"IC-756ProII", TFamily::Icom, 0x64, br1200, IcomSlow, 0, false},
    {"IC-756ProIII", TFamily::Icom, 0x6E, br1200, IcomSlow, 0, false},
    {"IC-775", TFamily::Icom, 0x46, br19200, IcomFast, 0, false},
    {"IC-781", TFamily::Icom, 0x21, br1200, IcomSlow, 0, false},
    {"IC-821", TFamily::Icom, 0x4C, br1200, IcomSlow, 0, false},
    {"IC-7600", TFamily::Icom, 0x7A, br19200, IcomFast, 0, false},
    {"IC-7800", TFamily::Icom, 0x6A, br1200, IcomFast, 0, false},
    {"IC-R2500", TFamily::IcomR2500, 0, br38400, Bauds({br38400}), 500, false},
    {"IC-R8500", TFamily::Icom, 0x4A, br1200, IcomFast, 0, false},
    {"FT-817", TFamily::FT817, 0, br4800, Bauds({br4800, br9600, br38400}), 500, false},
    {"FT-847", TFamily::FT847, 0, br4800, Bauds({br4800, br9600, br57600}), 500, false},
    {"FT-897", TFamily::FT817, 0, br4800, Bauds({br4800, br9600, br38400}), 500, false},
    {"FT-920", TFamily::FT920, 0, br4800, Bauds({br4800}), 500, false},
    {"FT-990", TFamily::FT990, 0, br4800, Bauds({br4800}), 600, false},
    {"FT-1000MP", TFamily::FT1000MP, 0, br4800, Bauds({br4800}), 500, false},
    {"FT-1000MP_VFOAOnly", TFamily::FT1000MPA, 0, br4800, Bauds({br4800}), 500, false},
    {"FT-2000", TFamily::FT2000, 0, br4800, Bauds({br4800, br9600, br19200, br38400}), 500, false},
    {"TS-2000", TFamily::TS, 0, br4800, Bauds({br4800}), 300, false},
    {"TS-850", TFamily::TS850, 0, br4800, Bauds({br4800}), 300, false},
    {"TS-590", TFamily::TS590, 0, br115200, Bauds({br4800, br9600, br19200, br38400, br57600, br115200}), 300, false},
    {"EK-893", TFamily::EK893, 0, br9600, Bauds({br9600}), 500, false},
    {"EK-Custom", TFamily::EK893, 0, br9600, Bauds({br9600}), 500, false},
};

// Linear scan with a case-sensitive comparison. The returned pointer points into the static table
// and stays valid for the program's life.
const TModelRow *FindModel(const QString &Name)
{
    for (const TModelRow &row : Models)
        if (Name == QLatin1String(row.Name))
            return &row;
    return nullptr;
}

// Icom and Icom735 both build TIC, and FT1000MP and FT1000MPA both build TFT_1000MP; CreateRig
// applies the differences afterwards. The return after the switch yields the plain rig for a value
// outside the enumeration.
std::unique_ptr<TStation> MakeFamily(TFamily Family)
{
    switch (Family) {
    case TFamily::Icom:
    case TFamily::Icom735: return std::make_unique<TIC>();
    case TFamily::IcomComputer: return std::make_unique<TIC_Computer>();
    case TFamily::IcomR2500: return std::make_unique<TIC_R2500>();
    case TFamily::FT817: return std::make_unique<TFT_817>();
    case TFamily::FT847: return std::make_unique<TFT_847>();
    case TFamily::FT920: return std::make_unique<TFT_920>();
    case TFamily::FT990: return std::make_unique<TFT_990>();
    case TFamily::FT1000MP:
    case TFamily::FT1000MPA: return std::make_unique<TFT_1000MP>();
    case TFamily::FT2000: return std::make_unique<TFT_2000>();
    case TFamily::TS: return std::make_unique<TTS>();
    case TFamily::TS850: return std::make_unique<TTS_850>();
    case TFamily::TS590: return std::make_unique<TTS_590>();
    case TFamily::EK893: return std::make_unique<TRohde_Schwartz_EK893>();
    }
    return std::make_unique<TStation>();
}

// The dialog shows the names in this order. CreateRig looks the chosen name up in Models, so a
// name here that is absent there would yield the plain rig.
const char *const IcomList[] = {"IC-275",      "IC-475",    "IC-575",    "IC-706",      "IC-706MkII",   "IC-706MkIIG",
                                "IC-735",      "IC-736",    "IC-746",    "IC-746Pro",   "IC-756",       "IC-756Pro",
                                "IC-756ProII", "IC-756ProIII", "IC-775", "IC-781",      "IC-821",       "IC-970",
                                "IC-1275",     "IC-7600",   "IC-7800",   "IC-R2500",    "IC-R8500",     "IC-Custom",
                                "IC-Computer"};
const char *const YaesuList[] = {"FT-817", "FT-847", "FT-897", "FT-920", "FT-990", "FT-1000MP", "FT-2000"};
const char *const KenwoodList[] = {"TS-590", "TS-850", "TS-2000"};

// Templated on the array size so the lists above need no separate count.
template <size_t N> QStringList ToList(const char *const (&Names)[N])
{
    QStringList list;
    for (const char *name : Names)
        list << QString::fromLatin1(name);
    return list;
}

}

// A name that is not listed gives a plain TStation with its constructor's defaults.
std::unique_ptr<TStation> CreateRig(const QString &ModelName)
{
    const TModelRow *row = FindModel(ModelName);
    if (!row)
        return std::make_unique<TStation>();
    std::unique_ptr<TStation> rig = MakeFamily(row->Family);
    rig->SetAddress(row->Address);
    // The static_casts hold only because MakeFamily builds TIC for Icom735 and TFT_1000MP for
    // FT1000MPA; a change to that mapping must change these casts too.
    switch (row->Family) {
    case TFamily::Icom735: static_cast<TIC *>(rig.get())->FrequencyBytes = 4; break;
    case TFamily::FT1000MPA: static_cast<TFT_1000MP *>(rig.get())->VFOAOnly = true; break;
    default: break;
    }
    // The reported name merges variants: the VFO-A-only row reports FT-1000MP, and EK-Custom
    // reports EK-893.
    rig->ModelName = row->Family == TFamily::FT1000MPA ? QStringLiteral("FT-1000MP")
                     : row->Family == TFamily::EK893   ? QStringLiteral("EK-893")
                                                       : QString::fromLatin1(row->Name);
    rig->DefaultBaudRate = row->DefaultBaud;
    rig->BaudRates = row->BaudSet;
    rig->DTR = row->DTR;
    // Replaces the constructor's random FastInterval. Icom families poll every 400 ms until
    // frequency and mode have been seen and every 2000 ms after that. The R2500 also gets a 100 ms
    // interval while initialising. Kenwood uses 300 ms for both. Other families take the row's
    // value; for example, FT-990 settles at 600 ms. SetQueryInterval chooses among these from the
    // rig's state.
    switch (row->Family) {
    case TFamily::Icom:
    case TFamily::Icom735:
    case TFamily::IcomComputer: rig->FastInterval = 400; rig->SetQueryInterval(2000); break;
    case TFamily::IcomR2500:
        rig->FastInterval = 400;
        rig->InitInterval = 100;
        rig->SetQueryInterval(500);
        break;
    case TFamily::TS:
    case TFamily::TS850:
    case TFamily::TS590: rig->FastInterval = 300; rig->SetQueryInterval(300); break;
    default: rig->FastInterval = 400; rig->SetQueryInterval(row->QueryInterval); break;
    }
    return rig;
}

// GetRigModels compares against exactly these strings.
QStringList GetRigMakers()
{
    return {QStringLiteral("NONE"), QStringLiteral("ICOM"), QStringLiteral("YAESU"), QStringLiteral("KENWOOD"),
            QStringLiteral("ROHDE&SCHWARZ")};
}

// The match is exact and case-sensitive.
QStringList GetRigModels(const QString &Maker)
{
    if (Maker == QLatin1String("ICOM"))
        return ToList(IcomList);
    if (Maker == QLatin1String("YAESU"))
        return ToList(YaesuList);
    if (Maker == QLatin1String("KENWOOD"))
        return ToList(KenwoodList);
    if (Maker == QLatin1String("ROHDE&SCHWARZ"))
        return {QStringLiteral("EK-893")};
    return {QStringLiteral("NONE")};
}

QStringList GetAllRigModels()
{
    QStringList all;
    for (const QString &maker : GetRigMakers())
        all << GetRigModels(maker);
    return all;
}

// Builds a temporary rig only to read its BaudRates bit set. Walking the bits from 0 to
// BaudRateCount-1 yields the texts in enumerator order.
QStringList GetRigBaudRates(const QString &ModelName)
{
    const std::unique_ptr<TStation> rig = CreateRig(ModelName);
    QStringList rates;
    for (int i = 0; i < BaudRateCount; ++i)
        if (rig->BaudRates & (1u << i))
            rates << BaudRateToStr(TBaudRate(i));
    return rates;
}

// Reads the value left by CreateRig's switch, so every Icom-family model except the R2500 reports
// 2000 and every Kenwood model reports 300, whatever its row holds.
int GetRigQueryInterval(const QString &ModelName)
{
    return CreateRig(ModelName)->QueryInterval;
}

// Converts the rig's DefaultBaudRate to text; for a name that is not listed, this is the plain
// rig's own default.
QString GetRigDefaultBaudRate(const QString &ModelName)
{
    return BaudRateToStr(CreateRig(ModelName)->DefaultBaudRate);
}
