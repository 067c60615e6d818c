// The options dialog: the DX cluster list editor, the short pause character, the audio lists and
// the live handlers on the entry window.
#include "entry/options_form.h"
#include "entry/log_grid.h"
#include "entry_fixture.h"
#include "frame/vesta_db_grid.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Collects the list's texts in row order, so a whole list can be compared in one assertion; an
// empty list gives an empty QStringList.
QStringList Entries(const T_Options &o)
{
    QStringList entries;
    for (int i = 0; i < o.ListDXClusters->count(); ++i)
        entries << o.ListDXClusters->item(i)->text();
    return entries;
}

}

TEST(OptionsDialog, TheClusterListEditorAddsEditsAndCancels)
{
    T_Options o;
    o.EditDXCHostName->setText(QStringLiteral("dx.example"));
    o.EditDXCPort->setText(QStringLiteral("7300"));
    // Adding with a host stores the entry as "host:port" and then resets the editor: the host is
    // cleared and the port goes back to 23.
    o.BtnDXCAddSave->click();
    EXPECT_EQ(o.EditDXCPort->text(), QStringLiteral("23"));
    EXPECT_TRUE(o.EditDXCHostName->text().isEmpty());
    o.EditDXCPort->setText(QStringLiteral("41112"));
    o.BtnDXCAddSave->click();  // no host: nothing
    // Only the first add reached the list; the port 41112 on its own added nothing.
    EXPECT_EQ(Entries(o), QStringList{"dx.example:7300"});
    // An entry without a colon, put straight into the list, checks how Edit splits it: the whole
    // text becomes the host and the port falls back to 23.
    o.ListDXClusters->addItem(QStringLiteral("nocolon.example"));

    // Each row names a list row and the host and port that Edit must split it into; row 1 is the
    // colonless entry.
    const struct {
        int row;
        const char *host, *port;
    } splits[] = {{0, "dx.example", "7300"}, {1, "nocolon.example", "23"}};
    for (const auto &s : splits) {
        o.ListDXClusters->setCurrentRow(s.row);
        // Edit switches the editor into edit mode: its own caption becomes Cancel, Add becomes
        // Save, and the list and Delete are disabled while the entry is open.
        o.BtnDXCEdit->click();
        EXPECT_EQ(o.EditDXCHostName->text(), QLatin1String(s.host));
        EXPECT_EQ(o.EditDXCPort->text(), QLatin1String(s.port));
        EXPECT_EQ(o.BtnDXCEdit->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(o.BtnDXCAddSave->text(), QStringLiteral("Save"));
        EXPECT_FALSE(o.ListDXClusters->isEnabled());
        EXPECT_FALSE(o.BtnDXCDelete->isEnabled());
        o.BtnDXCEdit->click();  // Cancel
        // Cancelling clears the fields and restores the captions and the list, so the next row
        // starts from the same state.
        EXPECT_TRUE(o.EditDXCHostName->text().isEmpty());
        EXPECT_EQ(o.BtnDXCEdit->text(), QStringLiteral("Edit"));
        EXPECT_TRUE(o.ListDXClusters->isEnabled());
    }
    // Editing row 1 and saving replaces that row in place; the port kept the 23 from the split, so
    // the entry becomes "new.example:23".
    o.ListDXClusters->setCurrentRow(1);
    o.BtnDXCEdit->click();
    o.EditDXCHostName->setText(QStringLiteral("new.example"));
    o.BtnDXCAddSave->click();  // Save
    EXPECT_EQ(Entries(o), (QStringList{"dx.example:7300", "new.example:23"}));
    EXPECT_EQ(o.BtnDXCAddSave->text(), QStringLiteral("Add"));
    EXPECT_TRUE(o.BtnDXCSetAsDefault->isEnabled());
}

// Deleting keeps the default on the cluster it named; deleting the default clears it.
TEST(OptionsDialog, DeletingAClusterKeepsTheDefaultOnItsEntry)
{
    // Row 2, "c:3", is made the default before each deletion; the tag follows that entry's row:
    // deleting row 0 or 1 moves it to 1, deleting row 3 leaves it at 2, and deleting row 2 itself
    // gives -1 and the no-default label.
    const struct {
        int deleted;
        int tag;
        const char *label;
        // Each EnableClusterButtons call is recorded as "1" or "0"; among the deletions, only
        // deleting the default itself makes a call, once with false.
        const char *buttons;
    } cases[] = {{0, 1, "c:3", ""}, {1, 1, "c:3", ""}, {2, -1, "No default cluster set!", "0"}, {3, 2, "c:3", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deleted);
        T_Options o;
        QString buttons;
        o.ListDXClusters->addItems({"a:1", "b:2", "c:3", "d:4"});
        o.ListDXClusters->setCurrentRow(2);
        o.BtnDXCSetAsDefault->click();
        // The handler is installed after Set as Default, so the string records only what the
        // deletion triggers.
        o.Operations.EnableClusterButtons = [&](bool on) { buttons += on ? "1" : "0"; };
        o.ListDXClusters->setCurrentRow(c.deleted);
        o.BtnDXCDelete->click();
        EXPECT_EQ(o.DefaultDXClusterTag(), c.tag);
        EXPECT_EQ(o.LabelDXCDefaultDXCluster->text(), QLatin1String(c.label));
        EXPECT_EQ(buttons, QLatin1String(c.buttons));
    }
    // Set as Default enables the cluster buttons.
    T_Options o;
    QString buttons;
    // Here the handler is installed before Set as Default, so that click's call is recorded.
    o.Operations.EnableClusterButtons = [&](bool on) { buttons += on ? "1" : "0"; };
    o.ListDXClusters->addItems({"a:1"});
    o.ListDXClusters->setCurrentRow(0);
    o.BtnDXCSetAsDefault->click();
    EXPECT_EQ(buttons, QStringLiteral("1"));
    EXPECT_EQ(o.LabelDXCDefaultDXCluster->text(), QStringLiteral("a:1"));
}

TEST(OptionsDialog, AnEmptyShortPauseCharacterBecomesATilde)
{
    T_Options o;
    o.show();
    o.SpecialPauseChar->setFocus();
    o.SpecialPauseChar->clear();
    // The signal is emitted directly; the handler replaces an empty text with "~" and leaves any
    // other character, such as "#", as it is.
    emit o.SpecialPauseChar->editingFinished();
    EXPECT_EQ(o.SpecialPauseChar->text(), QStringLiteral("~"));
    o.SpecialPauseChar->setText(QStringLiteral("#"));
    emit o.SpecialPauseChar->editingFinished();
    EXPECT_EQ(o.SpecialPauseChar->text(), QStringLiteral("#"));
}

TEST(OptionsDialog, WithoutAudioDevicesTheListsAreEmptyAndTheFormatsListed)
{
    T_Options o;
    // With no audio devices the input and mixer lists stay empty, and ItemIndex reports -1 for no
    // selection.
    EXPECT_EQ(o.rgSSBInputDevice->Count(), 0);
    EXPECT_EQ(o.rgSSBInputDevice->ItemIndex(), -1);
    EXPECT_EQ(o.rgSSBMixerLine->Count(), 0);
    // The PCM format list is filled even with no devices, from 8000 Hz 8 bit mono at index 0 up to
    // 48000 Hz 16 bit stereo at index 19.
    ASSERT_EQ(o.cbSSBPCMFormat->count(), 20);
    EXPECT_EQ(o.cbSSBPCMFormat->itemText(0), QStringLiteral("8000 Hz, 8 bit, mono"));
    EXPECT_EQ(o.cbSSBPCMFormat->itemText(3), QStringLiteral("8000 Hz, 16 bit, stereo"));
    EXPECT_EQ(o.cbSSBPCMFormat->itemText(19), QStringLiteral("48000 Hz, 16 bit, stereo"));
    o.SelectMixer(0);  // no mixer: nothing
    EXPECT_EQ(o.rgSSBMixerDevice->ItemIndex(), -1);
}

TEST(OptionsDialog, TheMixerLineIsTheMicrophoneByEitherName)
{
    // Each case gives the lines of the single mixer "M" and the index expected to be selected: in
    // the first, Microphone at index 1 is chosen over Mic at index 2; lines with neither name, or
    // none at all, leave -1.
    const struct {
        QStringList lines;
        int selected;
    } cases[] = {{{"Line", "Microphone", "Mic"}, 1}, {{"Capture", "Mic"}, 1}, {{"Line", "CD"}, -1}, {{}, -1}};
    for (const auto &c : cases) {
        TAudioLists audio;
        audio.Mixers = [] { return QStringList{"M"}; };
        // The lambda ignores the mixer index, so whichever mixer is asked for reports the case's
        // lines.
        audio.MixerLines = [&c](int) { return c.lines; };
        // The audio lists are passed at construction, so the mixer line is already selected once
        // the dialog is built, with no further call.
        T_Options o(nullptr, audio);
        EXPECT_EQ(o.rgSSBMixerLine->ItemIndex(), c.selected) << c.lines.join(",").toStdString();
    }
}

// The live handlers reach the entry window and its grid as the swatches change.
TEST_F(EntryLineTest, OptionColoursReachTheEntryWindowAndTheGridAtOnce)
{
    // Each swatch and the font size spin box reach the entry window and its log grid as soon as
    // they change, with no ApplyOptions call.
    Options->ColorInputFont->SetColor(QColor(10, 20, 30));
    Options->ColorSelectedInput->SetColor(QColor(1, 2, 3));
    Options->ColorSelectedInputFont->SetColor(QColor(4, 5, 6));
    Options->ColorSentQSONumberBackground->SetColor(QColor(7, 8, 9));
    Options->ColorLogBackground->SetColor(QColor(11, 12, 13));
    Options->EditLogFontSize->setValue(17);
    EXPECT_EQ(Form->InputFontColor, QColor(10, 20, 30));
    EXPECT_EQ(Form->SelectedInputColor, QColor(1, 2, 3));
    EXPECT_EQ(Form->SelectedInputFontColor, QColor(4, 5, 6));
    // The sent number's background lands in the field's Base palette role, and the log background
    // in the grid's.
    EXPECT_EQ(Form->Sent_QSO_number->palette().color(QPalette::Base), QColor(7, 8, 9));
    EXPECT_EQ(Form->Grid->LogGrid->palette().color(QPalette::Base), QColor(11, 12, 13));
    EXPECT_EQ(Form->Grid->LogGrid->font().pointSize(), 17);

    // The apply step: the input font colour on the fields and the nickname from the band.
    Options->ApplyOptions();
    // The input font colour reaches the Call field's Text role only through ApplyOptions, although
    // InputFontColor itself changed at once.
    EXPECT_EQ(Form->Call->palette().color(QPalette::Text), QColor(10, 20, 30));
    // ApplyOptions fills the nickname from the fixture's band, here 144 MHz.
    EXPECT_EQ(Options->EditNickname->text(), QStringLiteral("144 MHz"));
}
