/*
 * Maps band indexes to the band texts kept in the contest table and back, and derives FM simplex
 * channels from a frequency. It first finds the frequency's band through FrequencyToBand, then
 * divides the offset from that band's base by the band's channel spacing.
 */
#include "core/bands.h"
#include "core/common.h"
#include "core/frequency.h"
#include <cmath>

namespace {

constexpr const char *kBandNames[] = {
    "All bands", "50 MHz",  "70 MHz",  "144 MHz", "432 MHz", "1,3 GHz", "2,3 GHz", "3,4 GHz", "5,7 GHz",
    "10 GHz",    "24 GHz",  "47 GHz",  "76 GHz",  "120 GHz", "144 GHz", "248 GHz", "3,5 MHz",
};
// The count follows the table, so a band added to kBandNames becomes a valid index at once. Index
// 0, "All bands", is counted too.
constexpr TBandIndex kBandCount = TBandIndex(std::size(kBandNames));

struct FMBand {
    const char *band;
    double baseKHz;
    double spacingKHz;
    int firstChannel;
    int lastChannel;
};

constexpr FMBand kFMBands[] = {
    {"50 MHz", 51000, 10, 41, 59},
    {"144 MHz", 145000, 12.5, 16, 47},
    {"432 MHz", 430000, 12.5, 272, 286},
};

}

QString BandName(TBandIndex index)
{
    if (index < 0 || index >= kBandCount)
        return {};
    return QString::fromLatin1(kBandNames[index]);
}

TBandIndex BandIndexOf(const QString &text)
{
    // The search starts at 1, so "All bands" and any unknown text both end at the final return of
    // 0.
    for (TBandIndex index = 1; index < kBandCount; ++index) {
        if (text == QLatin1String(kBandNames[index]))
            return index;
    }
    if (text == QLatin1String("145 MHz"))
        return 3;
    if (text == QLatin1String("435 MHz"))
        return 4;
    return 0;
}

int FMChannelOf(double kHz)
{
    if (!std::isfinite(kHz))
        return 0;
    const QString band = FrequencyToBand(std::llround(kHz * 1000.0));
    for (const FMBand &fm : kFMBands) {
        if (band != QLatin1String(fm.band))
            continue;
        // Example: 145500 kHz on 144 MHz gives (145500 - 145000) / 12.5 = 40, which lies inside
        // 16-47, so the channel is 40. 145506.25 kHz gives 40.5, which rounds half to even to 40.
        const qint64 channel = RoundHalfEven((kHz - fm.baseKHz) / fm.spacingKHz);
        return channel >= fm.firstChannel && channel <= fm.lastChannel ? int(channel) : 0;
    }
    return 0;
}
