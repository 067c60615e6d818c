/*
 * Finds a band's bit by exact, case-sensitive comparison against a fixed table of fifteen band
 * texts, and shows a mask as binary digits: BandMaskToBits(0x1000) gives "001000000000000".
 */
#include "core/band_mask.h"

TBandMask BandBit(const QString &Band)
{
    static const struct {
        const char *band;
        TBandMask bit;
    } bits[] = {{"50 MHz", 0x4000}, {"70 MHz", 0x2000}, {"144 MHz", 0x1000}, {"432 MHz", 0x800},
                {"1,3 GHz", 0x400}, {"2,3 GHz", 0x200}, {"3,4 GHz", 0x100},  {"5,7 GHz", 0x80},
                {"10 GHz", 0x40},   {"24 GHz", 0x20},   {"47 GHz", 0x10},    {"76 GHz", 8},
                {"120 GHz", 4},     {"144 GHz", 2},     {"248 GHz", 1}};
    for (const auto &entry : bits)
        if (Band == QLatin1String(entry.band))
            return entry.bit;
    return 0;
}

QString BandMaskToBits(TBandMask Mask)
{
    return QString::number(Mask, 2).rightJustified(15, QLatin1Char('0'));
}
