/*
 * Checks that band names and band indices convert both ways, and that a frequency in kHz converts
 * to an FM channel number.
 */
#include "core/bands.h"
#include "test_support.h"
#include <gtest/gtest.h>

TEST(Bands, IndexAndTextBothWays)
{
    const char *names[] = {"All bands", "50 MHz", "70 MHz", "144 MHz", "432 MHz", "1,3 GHz",
                           "2,3 GHz",   "3,4 GHz", "5,7 GHz", "10 GHz", "24 GHz", "47 GHz",
                           "76 GHz",    "120 GHz", "144 GHz", "248 GHz", "3,5 MHz"};
    // Every index from 0 to 16 has a name, but only indices above 0 are checked for the way back.
    // Index 0 is covered by the case table, where "All bands" and any text that is not a band name
    // both give 0.
    for (TBandIndex index = 0; index <= 16; ++index) {
        EXPECT_EQ(BandName(index), QString::fromLatin1(names[index])) << index;
        if (index > 0) {
            EXPECT_EQ(BandIndexOf(BandName(index)), index) << index;
        }
    }
    EXPECT_TRUE(BandName(17).isEmpty());
    EXPECT_TRUE(BandName(-1).isEmpty());

    // The expected indices show that matching needs the exact text. A different letter case,
    // missing or extra space, or a point for the comma gives 0, while "145 MHz" and "435 MHz" map
    // to the 144 and 432 MHz bands.
    struct Case {
        const char *text;
        TBandIndex index;
    } cases[] = {
        {"145 MHz", 3}, {"435 MHz", 4}, {"144 mhz", 0}, {"All bands", 0}, {"", 0},
        {"144MHz", 0},  {"1.3 GHz", 0}, {" 50 MHz", 0}, {"28 MHz", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BandIndexOf(QString::fromLatin1(c.text)), c.index) << c.text;
}

TEST(Bands, FMChannels)
{
    // A frequency exactly halfway between channels goes to the even channel, as 51415 and 51425
    // kHz show. Anything outside a band's channel range gives 0, and so do zero, negative values,
    // NaN and infinity.
    struct Case {
        double kHz;
        int channel;
    } cases[] = {
        {51410, 41},  {51590, 59},  {51600, 0},   {51400, 0},   {51415, 42}, // 41.5 -> even 42
        {51425, 42},                                                       // 42.5 -> even 42
        {145200, 16}, {145587, 47}, {145600, 0},  {145187, 0},  {145193.75, 16},
        {433400, 272}, {433575, 286}, {433587.5, 0}, {433393.75, 272},
        {70200, 0},   {1296200, 0}, {0, 0},       {-145200, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FMChannelOf(c.kHz), c.channel) << c.kHz;
}
