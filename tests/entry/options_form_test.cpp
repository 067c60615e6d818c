/*
 * Checks the values the options dialog's entry-line controls hold straight after construction,
 * before any options are loaded, and how FKeyName turns a function-key combo box's selection into
 * a key name.
 */
#include "entry/options_form.h"
#include "frame/vesta_color.h"
#include "test_support.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// The entry line reads these controls; until the options are loaded they hold their designed
// values.
TEST(OptionsForm, DesignedValuesOfTheEntryLineOptions)
{
    T_Options options;
    EXPECT_EQ(options.DefaultUL->text(), QStringLiteral("JN"));
    EXPECT_TRUE(options.CheckAutoSearchByWWL->isChecked());
    EXPECT_TRUE(options.CheckSoundOnDupe->isChecked());
    EXPECT_TRUE(options.CheckShowDupeStatus->isChecked());
    EXPECT_FALSE(options.CheckGoogleOnAltG->isChecked());
    EXPECT_FALSE(options.CheckAddQSOsToCluster->isChecked());
    EXPECT_TRUE(options.CheckAddQSOsToBandMap->isChecked());
    // FKeyName names the key from the combo's current index; the designed indexes give F3 and F2.
    EXPECT_EQ(T_Options::FKeyName(options.CWComboInsertKeyLikeF), QStringLiteral("F3"));
    EXPECT_EQ(T_Options::FKeyName(options.CWComboPluskeyLikeF), QStringLiteral("F2"));
    EXPECT_EQ(options.ColorSelectedInput->Color(), QColor(128, 255, 128));
    EXPECT_EQ(options.ColorSentQSONumberBackground->Color(), QColor(Qt::white));
    EXPECT_EQ(options.ColorSentQSONumberFont->Color(), QColor(Qt::black));

    // Index 9 gives "F10", so the name is the index plus one; with no selection, index -1,
    // FKeyName returns an empty string.
    options.CWComboPluskeyLikeF->setCurrentIndex(9);
    EXPECT_EQ(T_Options::FKeyName(options.CWComboPluskeyLikeF), QStringLiteral("F10"));
    options.CWComboPluskeyLikeF->setCurrentIndex(-1);
    EXPECT_EQ(T_Options::FKeyName(options.CWComboPluskeyLikeF), QString());
}
