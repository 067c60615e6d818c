/*
 * Checks the rig model table and its helpers: for each model name, CreateRig must build an object
 * of the expected class whose address, baud rates, serial framing and poll interval agree with the
 * name-based lookup functions. Rows() builds the expected table that EveryRowOfTheTable walks row
 * by row. The other tests check the maker and model lists, the BCD and digit helpers, and how the
 * poll timer's interval steps from initialising to fast to slow polling. Each test creates its own
 * rigs, so no state is shared between tests.
 */
#include "../test_support.h"
#include "rig/icom.h"
#include "rig/kenwood.h"
#include "rig/rig_models.h"
#include "rig/yaesu.h"
#include <QTimer>
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// One expected model. Name is what CreateRig and the lookups are given, and ModelName is what the
// object reports; the two differ for "FT-1000MP_VFOAOnly" and "EK-Custom". Class holds a reference
// to a std::type_info, which typeid keeps for the whole program.
struct TRow {
    const char *Name;
    const char *ModelName;
    const std::type_info &Class;
    int Address;
    const char *DefaultBaud;
    QStringList Bauds;
    int QueryInterval;
    TDataBits DataBits;
    TStopBits StopBits;
    TParityBits Parity;
    bool RTS, DTR;
};

// The two Icom baud lists differ only by 19200 at the end.
const QStringList IcomSlow = {"300", "1200", "4800", "9600"};
const QStringList IcomFast = {"300", "1200", "4800", "9600", "19200"};

// A fresh table is built on each call. The last two rows are names with no model: a plain TStation
// with an empty model, "Custom" baud, no baud list and interval 0. The lowercase "ic-706mkiig"
// falls there, so name lookup is case sensitive.
std::vector<TRow> Rows()
{
    const auto one = sbOneStopBit;
    const auto two = sbTwoStopBits;
    return {
        {"IC-Computer", "IC-Computer", typeid(TIC_Computer), 0xE1, "9600", IcomFast, 2000, dbEight, one, prNone, false, false},
        {"IC-Custom", "IC-Custom", typeid(TIC), 0x10, "1200", IcomFast, 2000, dbEight, one, prNone, false, false},
        {"IC-735", "IC-735", typeid(TIC), 0x04, "1200", {"1200", "9600"}, 2000, dbEight, one, prNone, false, false},
        {"IC-275", "IC-275", typeid(TIC), 0x10, "1200", IcomSlow, 2000, dbEight, one, prNone, false, true},
        {"IC-475", "IC-475", typeid(TIC), 0x14, "1200", IcomSlow, 2000, dbEight, one, prNone, false, true},
        {"IC-575", "IC-575", typeid(TIC), 0x16, "1200", IcomSlow, 2000, dbEight, one, prNone, false, true},
        {"IC-970", "IC-970", typeid(TIC), 0x2E, "1200", IcomSlow, 2000, dbEight, one, prNone, false, true},
        {"IC-1275", "IC-1275", typeid(TIC), 0x18, "1200", IcomSlow, 2000, dbEight, one, prNone, false, true},
        {"IC-706", "IC-706", typeid(TIC), 0x48, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-706MkII", "IC-706MkII", typeid(TIC), 0x4E, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-706MkIIG", "IC-706MkIIG", typeid(TIC), 0x58, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-736", "IC-736", typeid(TIC), 0x40, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-746", "IC-746", typeid(TIC), 0x56, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-746Pro", "IC-746Pro", typeid(TIC), 0x66, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-756", "IC-756", typeid(TIC), 0x50, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-756Pro", "IC-756Pro", typeid(TIC), 0x5C, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-756ProII", "IC-756ProII", typeid(TIC), 0x64, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-756ProIII", "IC-756ProIII", typeid(TIC), 0x6E, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-775", "IC-775", typeid(TIC), 0x46, "19200", IcomFast, 2000, dbEight, one, prNone, false, false},
        {"IC-781", "IC-781", typeid(TIC), 0x21, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-821", "IC-821", typeid(TIC), 0x4C, "1200", IcomSlow, 2000, dbEight, one, prNone, false, false},
        {"IC-7600", "IC-7600", typeid(TIC), 0x7A, "19200", IcomFast, 2000, dbEight, one, prNone, false, false},
        {"IC-7800", "IC-7800", typeid(TIC), 0x6A, "1200", IcomFast, 2000, dbEight, one, prNone, false, false},
        {"IC-R2500", "IC-R2500", typeid(TIC_R2500), 0, "38400", {"38400"}, 500, dbEight, one, prNone, false, false},
        {"IC-R8500", "IC-R8500", typeid(TIC), 0x4A, "1200", IcomFast, 2000, dbEight, one, prNone, false, false},
        {"FT-817", "FT-817", typeid(TFT_817), 0, "4800", {"4800", "9600", "38400"}, 500, dbEight, two, prNone, false, false},
        {"FT-847", "FT-847", typeid(TFT_847), 0, "4800", {"4800", "9600", "57600"}, 500, dbEight, two, prNone, false, false},
        {"FT-897", "FT-897", typeid(TFT_817), 0, "4800", {"4800", "9600", "38400"}, 500, dbEight, two, prNone, false, false},
        {"FT-920", "FT-920", typeid(TFT_920), 0, "4800", {"4800"}, 500, dbEight, two, prNone, false, false},
        {"FT-990", "FT-990", typeid(TFT_990), 0, "4800", {"4800"}, 600, dbEight, two, prNone, false, false},
        {"FT-1000MP", "FT-1000MP", typeid(TFT_1000MP), 0, "4800", {"4800"}, 500, dbEight, two, prNone, false, false},
        {"FT-1000MP_VFOAOnly", "FT-1000MP", typeid(TFT_1000MP), 0, "4800", {"4800"}, 500, dbEight, two, prNone, false, false},
        {"FT-2000", "FT-2000", typeid(TFT_2000), 0, "4800", {"4800", "9600", "19200", "38400"}, 500, dbEight, two, prNone, false, false},
        {"TS-2000", "TS-2000", typeid(TTS), 0, "4800", {"4800"}, 300, dbEight, two, prNone, true, false},
        {"TS-850", "TS-850", typeid(TTS_850), 0, "4800", {"4800"}, 300, dbEight, two, prNone, true, false},
        {"TS-590", "TS-590", typeid(TTS_590), 0, "115200", {"4800", "9600", "19200", "38400", "57600", "115200"}, 300, dbEight, two, prNone, true, false},
        {"EK-893", "EK-893", typeid(TRohde_Schwartz_EK893), 0, "9600", {"9600"}, 500, dbSeven, one, prOdd, false, false},
        {"EK-Custom", "EK-893", typeid(TRohde_Schwartz_EK893), 0, "9600", {"9600"}, 500, dbSeven, one, prOdd, false, false},
        {"ic-706mkiig", "", typeid(TStation), 0, "Custom", {}, 0, dbEight, one, prNone, false, false},
        {"NONE", "", typeid(TStation), 0, "Custom", {}, 0, dbEight, one, prNone, false, false},
    };
}

}

TEST(RigModels, EveryRowOfTheTable)
{
    for (const TRow &row : Rows()) {
        SCOPED_TRACE(row.Name);
        const std::unique_ptr<TStation> rig = CreateRig(QString::fromLatin1(row.Name));
        const TStation &station = *rig;
        // typeid is taken of the referenced object rather than of the pointer, so when TStation is
        // polymorphic it names the most derived class.
        EXPECT_EQ(typeid(station), row.Class);
        EXPECT_EQ(rig->ModelName, QString::fromLatin1(row.ModelName));
        EXPECT_EQ(rig->Address, row.Address);
        // The default baud is checked both on the created object and through the name lookup, so
        // the two sources must agree.
        EXPECT_EQ(BaudRateToStr(rig->DefaultBaudRate), QString::fromLatin1(row.DefaultBaud));
        EXPECT_EQ(GetRigBaudRates(QString::fromLatin1(row.Name)), row.Bauds);
        EXPECT_EQ(GetRigDefaultBaudRate(QString::fromLatin1(row.Name)), QString::fromLatin1(row.DefaultBaud));
        EXPECT_EQ(GetRigQueryInterval(QString::fromLatin1(row.Name)), row.QueryInterval);
        EXPECT_EQ(rig->DataBits, row.DataBits);
        EXPECT_EQ(rig->StopBits, row.StopBits);
        EXPECT_EQ(rig->Parity, row.Parity);
        EXPECT_EQ(rig->FlowControl, fcNone);
        EXPECT_EQ(rig->RTS, row.RTS);
        EXPECT_EQ(rig->DTR, row.DTR);
    }
    // The unchecked static_cast relies on the rows above having proved the class. The temporary
    // unique_ptr lives to the end of the full expression, so get() stays valid. IC-735 carries 4
    // frequency bytes, which hold 8 BCD digits, and IC-7600 carries 5.
    EXPECT_EQ(static_cast<TIC *>(CreateRig(QStringLiteral("IC-735")).get())->FrequencyBytes, 4);
    EXPECT_EQ(static_cast<TIC *>(CreateRig(QStringLiteral("IC-7600")).get())->FrequencyBytes, 5);
    EXPECT_TRUE(static_cast<TFT_1000MP *>(CreateRig(QStringLiteral("FT-1000MP_VFOAOnly")).get())->VFOAOnly);
    EXPECT_FALSE(static_cast<TFT_1000MP *>(CreateRig(QStringLiteral("FT-1000MP")).get())->VFOAOnly);
}

TEST(RigModels, ListsOfTheSettingsDialog)
{
    EXPECT_EQ(GetRigMakers(), QStringList({"NONE", "ICOM", "YAESU", "KENWOOD", "ROHDE&SCHWARZ"}));
    EXPECT_EQ(GetRigModels("KENWOOD"), QStringList({"TS-590", "TS-850", "TS-2000"}));
    EXPECT_EQ(GetRigModels("YAESU"),
              QStringList({"FT-817", "FT-847", "FT-897", "FT-920", "FT-990", "FT-1000MP", "FT-2000"}));
    EXPECT_EQ(GetRigModels("ROHDE&SCHWARZ"), QStringList({"EK-893"}));
    EXPECT_EQ(GetRigModels("NONE"), QStringList({"NONE"}));
    // An unknown or lowercase maker yields {"NONE"} rather than an empty list.
    EXPECT_EQ(GetRigModels("icom"), QStringList({"NONE"}));
    const QStringList icom = GetRigModels("ICOM");
    EXPECT_EQ(icom.size(), 25);
    EXPECT_EQ(icom.first(), "IC-275");
    EXPECT_EQ(icom.last(), "IC-Computer");
    const QStringList all = GetAllRigModels();
    // 37 entries: NONE, 25 Icom, 7 Yaesu, 3 Kenwood and 1 Rohde & Schwarz. The mid(1, 25) check
    // shows that Icom follows NONE in the same order, and ending on EK-893 shows that "EK-Custom"
    // is not listed.
    EXPECT_EQ(all.size(), 1 + 25 + 7 + 3 + 1);
    EXPECT_EQ(all.first(), "NONE");
    EXPECT_EQ(all.mid(1, 25), icom);
    // The loop below skips the leading NONE, whose model name is empty by the table.
    EXPECT_EQ(all.last(), "EK-893");
    // Every listed model is a known one.
    for (const QString &model : all.mid(1))
        EXPECT_FALSE(CreateRig(model)->ModelName.isEmpty()) << model.toStdString();
}

TEST(RigModels, Helpers)
{
    // Packs two decimal digits per byte, most significant first, and pads to the byte count with
    // zeros: 144300000 in 5 bytes gives 01 44 30 00 00, and 12 in 3 bytes gives 00 00 12.
    EXPECT_EQ(IntToBCD(5, 144300000).toHex(), "0144300000");
    EXPECT_EQ(IntToBCD(4, 14430000).toHex(), "14430000");
    EXPECT_EQ(IntToBCD(3, 12).toHex(), "000012");
    EXPECT_EQ(BCDToInt(QByteArray::fromHex("0144300000")), 144300000);
    // Big-endian: 0x00D8CC60 = 216·65536 + 204·256 + 96 = 14208096.
    EXPECT_EQ(BytesToInt(QByteArray::fromHex("00D8CC60")), 14208096u);
    // Each byte is written as "$" followed by two upper-case hex digits.
    EXPECT_EQ(BytesToHexText(QByteArray::fromHex("FEFE")), "$FE$FE");
    // A nibble above 9 makes the data not BCD, whether it is the low nibble (0A) or the high one
    // (A0).
    EXPECT_TRUE(IsBCD(QByteArray::fromHex("0099")));
    EXPECT_FALSE(IsBCD(QByteArray::fromHex("0A00")));
    EXPECT_FALSE(IsBCD(QByteArray::fromHex("A000")));
    // A value fits when it lies in 0 to 10^Digits − 1: 10 needs two digits, 10000000000 needs
    // eleven, and −1 never fits.
    struct { qint64 Value; int Digits; bool Fits; } fits[] = {
        {0, 1, true}, {9, 1, true}, {10, 1, false}, {-1, 10, false}, {9999999999, 10, true}, {10000000000, 10, false}};
    for (const auto &f : fits)
        EXPECT_EQ(FitsDigits(f.Value, f.Digits), f.Fits) << f.Value << " " << f.Digits;
    // v starts at 7 so that a successful parse visibly overwrites it. The failing cases below
    // check only the return value, not v.
    qint64 v = 7;
    EXPECT_TRUE(DigitsToInt("0014200000", v));
    EXPECT_EQ(v, 14200000);
    for (const char *bad : {"", "12a", "-1", " 1", "1234567890123456789"})
        EXPECT_FALSE(DigitsToInt(bad, v)) << bad;
}

// The Fast and Slow values here match each model's QueryInterval from the table. For TS-590 both
// are 300, so its change of phase does not show in the interval.
TEST(RigModels, PollScheduleOfTheFamilies)
{
    // Initialising ticks at 100 ms, then fast until a frequency and a mode came, then slow.
    struct { const char *Model; int Fast; int Slow; } rows[] = {
        {"IC-706MkIIG", 400, 2000}, {"FT-817", 400, 500}, {"FT-990", 400, 600}, {"TS-590", 300, 300},
        {"EK-893", 400, 500}, {"IC-R2500", 400, 500}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Model);
        std::unique_ptr<TStation> rig = CreateRig(QString::fromLatin1(row.Model));
        // With the timer stopped, ticks come only from the explicit PollTick calls, while its
        // interval can still be read; it is 100 before activation.
        rig->PollTimer()->stop();
        EXPECT_EQ(rig->PollTimer()->interval(), 100);
        rig->SetActive(true);
        // This relies on PollTick clearing Initialising within a finite number of ticks, or the
        // loop never ends.
        while (rig->Initialising)
            rig->PollTick();
        EXPECT_EQ(rig->PollTimer()->interval(), row.Fast);
        // A frequency alone keeps the fast interval; only once a mode has also arrived does the
        // next tick switch to the slow one.
        rig->GetVFO(0)->UpdateFrequency(7000000);
        rig->PollTick();
        EXPECT_EQ(rig->PollTimer()->interval(), row.Fast);
        rig->GetVFO(0)->UpdateMode(rmCW);
        rig->PollTick();
        EXPECT_EQ(rig->PollTimer()->interval(), row.Slow);
    }
}
