// A contact's frequency lies on its band or is none: the rule, the entry line's save and an edit
// that moves a contact to another band.
#include "contest_fixture.h"
#include "core/contact_checks.h"
#include "core/frequency.h"

namespace {

class FreqOnBandLog : public ContestFixture {};

}

TEST(FreqOnBand, ABandsWindowOrTheSpanADIFGivesIt)
{
    const struct {
        qint64 Hz;
        const char *Band;
        bool On;
    } cases[] = {
        {144300000, "144 MHz", true},     {144300000, "432 MHz", false},   {14200000, "50 MHz", false},
        {70200000, "50 MHz", false},      {70200000, "70 MHz", true},      {54000000, "50 MHz", true},
        {54000001, "50 MHz", false},      {49999999, "50 MHz", false},     {423200000, "432 MHz", true},  // ADIF 70cm
        {419999999, "432 MHz", false},    {3550000000, "3,4 GHz", true},   {122250000000, "120 GHz", true},
        {134928000000, "144 GHz", true},  {0, "144 MHz", false},           {144300000, "", false},
        {144300000, "All bands", false},  {144300000, "145 MHz", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrequencyOnBand(c.Hz, QString::fromLatin1(c.Band)), c.On) << c.Hz << " " << c.Band;
}

TEST(FreqOnBand, FreqTextsAsTheTableKeepsThem)
{
    const struct {
        const char *Freq;
        qint64 Hz;
    } hz[] = {{"", 0}, {"0,00", 0}, {"144.300,00", 144300000}, {"1.296.200,50", 1296200500},
              {"122.250.000,00", 122250000000}, {"abc", -1}, {"-144.300,00", -1}};
    for (const auto &c : hz)
        EXPECT_EQ(FreqTextToHz(QString::fromLatin1(c.Freq)), c.Hz) << c.Freq;

    const struct {
        const char *Freq;
        const char *Band;
        const char *Stored;
    } kept[] = {
        {"", "144 MHz", ""},
        {"0,00", "50 MHz", "0,00"},  // no rig report
        {"144.300,00", "144 MHz", "144.300,00"},
        {"10.368.200,00", "144 MHz", ""},
        {"14.200,00", "50 MHz", ""},
        {"70.200,00", "50 MHz", ""},
        {"144,3", "144 MHz", ""},
    };
    for (const auto &c : kept) {
        const QString freq = QString::fromLatin1(c.Freq), band = QString::fromLatin1(c.Band);
        EXPECT_EQ(FreqOnBand(freq, band), QString::fromLatin1(c.Stored)) << c.Freq << " " << c.Band;
        EXPECT_EQ(IsFreqOnBand(freq, band), freq == QLatin1String(c.Stored)) << c.Freq << " " << c.Band;
    }
}

// The rig's frequency with the band's transverter offset: a contact stored while it lies off the
// contact's band has none, and an edit that moves a contact to another band drops its old one.
TEST_F(FreqOnBandLog, EntryLineAndEditKeepAFrequencyOnlyOnItsBand)
{
    MakeLog(ckReg1Test);
    View.FrequencyHz = 432200000;  // the rig on another band of the contest
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    View.FrequencyHz = 144310000;
    Enter(QStringLiteral("S51B"), QStringLiteral("JN86AA"));
    View.FrequencyHz = 0;  // no rig report yet
    Enter(QStringLiteral("S51C"), QStringLiteral("JN86AA"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Freq")), QStringLiteral("NULL"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Freq")), QStringLiteral("144.310,00"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 3, QStringLiteral("Freq")), QStringLiteral("0,00"));

    // Edited on its band, the contact keeps its frequency; moved to 432 MHz, it has none.
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 2));
    View.Set(C::Remarks, QStringLiteral("edited"));
    ASSERT_TRUE(Log->SaveEntry());
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Freq")), QStringLiteral("144.310,00"));
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 2));
    View.Set(C::Band, QStringLiteral("432 MHz"));
    ASSERT_TRUE(Log->SaveEntry());
    EXPECT_EQ(Cell(QStringLiteral("432 MHz"), 2, QStringLiteral("Freq")), QStringLiteral("NULL"));
    EXPECT_EQ(Cell(QStringLiteral("432 MHz"), 2, QStringLiteral("Remarks")), QStringLiteral("edited"));
}
