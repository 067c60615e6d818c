/*
 * Checks the frequency helpers against tables of hertz values. The tables cover the band window
 * and section of a frequency, each band's default frequency, inclusive windows given in MHz, ADIF
 * band names in both directions with the wider ADIF spans, and the kHz text shown for a frequency.
 * Each row's input is streamed into its failure message, so a failing row names itself. The kHz
 * test changes the process-wide default locale and restores the one it found.
 */
#include "core/bands.h"
#include "core/frequency.h"
#include "test_support.h"
#include <gtest/gtest.h>
#include <QLocale>

TEST(Frequency, BandWindowsAndSections)
{
    struct Case {
        qint64 hz;
        // The section is empty for every band except 3,5 MHz. There 3'600'000 Hz is still CW and
        // 3'600'001 Hz is SSB, so the split point itself belongs to CW.
        const char *band, *section;
    } cases[] = {
        {49'999'999, "", ""},
        {50'000'000, "50 MHz", ""},
        {54'000'000, "50 MHz", ""},
        {54'000'001, "", ""},
        {70'500'000, "70 MHz", ""},
        {145'000'000, "144 MHz", ""},
        {429'999'999, "", ""},
        {440'000'000, "432 MHz", ""},
        {3'499'999, "", ""},
        {3'500'000, "3,5 MHz", "CW"},
        {3'600'000, "3,5 MHz", "CW"},
        {3'600'001, "3,5 MHz", "SSB"},
        {3'800'000, "3,5 MHz", "SSB"},
        {3'800'001, "", ""},
        {3'600'000'000, "3,4 GHz", ""},
        {75'500'000'000, "76 GHz", ""},
        {81'000'000'000, "76 GHz", ""},
        {119'999'999'999, "", ""},
        {120'000'000'000, "120 GHz", ""},
        {120'000'000'001, "", ""},
        {142'000'000'000, "144 GHz", ""},
        {250'000'000'000, "248 GHz", ""},
        {250'000'000'001, "", ""},
        {0, "", ""},
        {-50'000'000, "", ""},
        {std::numeric_limits<qint64>::max(), "", ""},
    };
    for (const Case &c : cases) {
        // Both outputs start as "old", so an expected empty result proves the call clears them
        // rather than leaving them untouched.
        QString band = QStringLiteral("old"), section = QStringLiteral("old");
        FrequencyToBandSection(c.hz, band, section);
        EXPECT_EQ(band, QString::fromLatin1(c.band)) << c.hz;
        EXPECT_EQ(section, QString::fromLatin1(c.section)) << c.hz;
        // FrequencyToBand must agree with the band half of FrequencyToBandSection on every row,
        // including rows that lie off any band.
        EXPECT_EQ(FrequencyToBand(c.hz), QString::fromLatin1(c.band)) << c.hz;
    }
}

TEST(Frequency, DefaultFrequencyOfEveryBandLiesInItsWindow)
{
    // Walks band indices 1 to 16 and requires each band's default frequency to map back to that
    // same band.
    for (TBandIndex index = 1; index <= 16; ++index) {
        const QString band = BandName(index);
        const qint64 hz = BandDefaultFrequency(band);
        EXPECT_GT(hz, 0) << qPrintable(band);
        EXPECT_EQ(FrequencyToBand(hz), band) << qPrintable(band);
    }
    EXPECT_EQ(BandDefaultFrequency(QStringLiteral("1,3 GHz")), 1'296'200'000);
    EXPECT_EQ(BandDefaultFrequency(QStringLiteral("144 MHz")), 144'300'000);
    EXPECT_EQ(BandDefaultFrequency(QStringLiteral("3,5 MHz")), 3'600'000);
    // Names outside the band table give 0, including a known band written in another letter case.
    for (const char *other : {"145 MHz", "All bands", "", "144 mhz"})
        EXPECT_EQ(BandDefaultFrequency(QString::fromLatin1(other)), 0) << other;
}

TEST(Frequency, InWindow)
{
    // Window ends are in MHz and inclusive: 144 to 146 accepts exactly 144'000'000 and 146'000'000
    // Hz, but not one hertz beyond either end.
    EXPECT_TRUE(FrequencyInWindow(144'000'000, 144, 146));
    EXPECT_TRUE(FrequencyInWindow(146'000'000, 144, 146));
    EXPECT_FALSE(FrequencyInWindow(143'999'999, 144, 146));
    EXPECT_FALSE(FrequencyInWindow(146'000'001, 144, 146));
    EXPECT_TRUE(FrequencyInWindow(144'050'000, 144.05, 144.3));
    EXPECT_FALSE(FrequencyInWindow(144'300'001, 144.05, 144.3));
    // A window of zero width still holds its single frequency: 10368.2 MHz is 10'368'200'000 Hz.
    EXPECT_TRUE(FrequencyInWindow(10'368'200'000, 10368.2, 10368.2));
}

TEST(Frequency, ADIFBands)
{
    struct Row {
        const char *band, *adif;
    } rows[] = {
        {"1,8 MHz", "160m"}, {"3,5 MHz", "80m"},   {"7 MHz", "40m"},    {"10 MHz", "30m"},
        {"14 MHz", "20m"},   {"18 MHz", "17m"},    {"21 MHz", "15m"},   {"24 MHz", "12m"},
        {"28 MHz", "10m"},   {"50 MHz", "6m"},     {"70 MHz", "4m"},    {"144 MHz", "2m"},
        {"220 MHz", "1.25m"}, {"432 MHz", "70cm"}, {"902 MHz", "33cm"}, {"1,3 GHz", "23cm"},
        {"2,3 GHz", "13cm"}, {"3,4 GHz", "9cm"},   {"5,7 GHz", "6cm"},  {"10 GHz", "3cm"},
        {"24 GHz", "1.25cm"}, {"47 GHz", "6mm"},    {"76 GHz", "4mm"},   {"120 GHz", "2.5mm"},
        {"144 GHz", "2mm"},  {"248 GHz", "1mm"},
    };
    for (const Row &row : rows) {
        const QString band = QString::fromLatin1(row.band), adif = QString::fromLatin1(row.adif);
        EXPECT_EQ(BandToADIFBand(band), adif) << row.band;
        EXPECT_EQ(ADIFBandToBand(adif), band) << row.adif;
        // ADIF names are read without regard to case, so 2M reads as 144 MHz, while BandToADIFBand
        // always writes the lower-case form listed in the table.
        EXPECT_EQ(ADIFBandToBand(adif.toUpper()), band) << row.adif;
        EXPECT_EQ(BandToADIFBand(ADIFBandToBand(adif)), adif) << row.adif;
    }
    // Every band of the band table has an ADIF name.
    for (TBandIndex index = 1; index <= 16; ++index)
        EXPECT_EQ(ADIFBandToBand(BandToADIFBand(BandName(index))), BandName(index)) << index;

    EXPECT_EQ(ADIFBandToBand(QStringLiteral("70Cm")), QStringLiteral("432 MHz"));
    // Some names outside the band table still get an ADIF name, as 435 MHz and 145 MHz show.
    EXPECT_EQ(BandToADIFBand(QStringLiteral("435 MHz")), QStringLiteral("70cm"));
    EXPECT_EQ(BandToADIFBand(QStringLiteral("145 MHz")), QStringLiteral("2m"));
    // Files of earlier versions named 24 GHz "1.5cm"; it reads, but is never written.
    EXPECT_EQ(ADIFBandToBand(QStringLiteral("1.5CM")), QStringLiteral("24 GHz"));
    // This direction accepts only band names: 2m is an ADIF name, and All bands is not a band, so
    // both give an empty result.
    for (const char *band : {"All bands", "", "432 mhz", "2m"})
        EXPECT_TRUE(BandToADIFBand(QString::fromLatin1(band)).isEmpty()) << band;
    for (const char *adif : {"", "2 m", "70", "432 MHz", "145 MHz", "1,25m", "35cm"})
        EXPECT_TRUE(ADIFBandToBand(QString::fromLatin1(adif)).isEmpty()) << adif;
}

// ADIF's band table spans each band wider than the band windows: both ends belong to it.
TEST(Frequency, ADIFBandSpans)
{
    const struct {
        qint64 hz;
        const char *band;
    } cases[] = {
        {133'999'999'999, ""},        {134'000'000'000, "144 GHz"}, {134'928'000'000, "144 GHz"},
        {149'000'000'000, "144 GHz"}, {149'000'000'001, ""},        {419'999'999, ""},
        {420'000'000, "432 MHz"},     {423'200'000, "432 MHz"},     {450'000'000, "432 MHz"},
        {450'000'001, ""},            {119'980'000'000, "120 GHz"}, {123'000'000'000, "120 GHz"},
        {3'300'000'000, "3,4 GHz"},   {5'925'000'000, "5,7 GHz"},   {70'900'000, "70 MHz"},
        {14'074'000, "14 MHz"},       {3'550'000'000, ""},          {0, ""},
    };
    // Each span is tested one hertz inside and outside: 144 GHz runs from 134'000'000'000 to
    // 149'000'000'000 Hz, and 432 MHz from 420 to 450 MHz. For example, 3'550'000'000 Hz lies in
    // no ADIF span.
    for (const auto &c : cases)
        EXPECT_EQ(ADIFFrequencyToBand(c.hz), QString::fromLatin1(c.band)) << c.hz;
}

TEST(Frequency, KHzTextInFixedNotation)
{
    // A default-constructed QLocale captures the current default. The checks use EXPECT rather
    // than ASSERT, so a failure does not skip the restore at the end.
    const QLocale saved;
    struct Case {
        qint64 hz;
        const char *english, *german;
    } cases[] = {
        {144'300'000, "144,300.00 kHz", "144.300,00 kHz"},
        {50'150'000, "50,150.00 kHz", "50.150,00 kHz"},
        {3'600'005, "3,600.01 kHz", "3.600,01 kHz"},           // two decimals, half up
        {144'300'125, "144,300.13 kHz", "144.300,13 kHz"},
        {144'300'124, "144,300.12 kHz", "144.300,12 kHz"},
        {1'296'200'149, "1,296,200.10 kHz", "1.296.200,10 kHz"}, // 8 significant digits
        {1'296'200'150, "1,296,200.20 kHz", "1.296.200,20 kHz"},
        {10'368'200'499, "10,368,200.00 kHz", "10.368.200,00 kHz"},
        {10'368'200'500, "10,368,201.00 kHz", "10.368.201,00 kHz"},
        {120'000'000'000, "120,000,000.00 kHz", "120.000.000,00 kHz"},
        {248'123'456'789, "248,123,460.00 kHz", "248.123.460,00 kHz"},
        {999, "1.00 kHz", "1,00 kHz"},
        {0, "0.00 kHz", "0,00 kHz"},
    };
    // The value is rounded to eight significant digits in kHz before being shown with two
    // decimals. For example, 248'123'456'789 Hz is 248'123'456.789 kHz, shown as 248'123'460.00,
    // and 10'368'200'500 Hz rounds up to 10'368'201.00.
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(FrequencyToKHzText(c.hz), QString::fromLatin1(c.english)) << c.hz;
        // The same value under a German default locale: only the group and decimal separators
        // swap.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(FrequencyToKHzText(c.hz), QString::fromLatin1(c.german)) << c.hz;
    }
    QLocale::setDefault(saved);
}
