// The Import/Export menu's other commands through the real main window: the items each contest
// type shows in their order, ADIF out and back in through the file dialogs (the entry window
// refreshed), a refused import changing nothing, and the export wizard's own window.
#include "core/contest_table.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "entry/log_grid.h"
#include "entry/log_grid_model.h"
#include "platform/messages.h"
#include "program_keys.h"
#include "reports/export_wizard.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture helpers over the running-program fixture: a contest maker with a fixed name and licence,
// a runner that answers a command's file dialog, and a row count read straight from the contest
// database rather than from the entry window.
class ExportCommandsTest : public TRunningProgramTest {
protected:
    bool NewContest(const QString &file, int type, const QList<int> &bands)
    {
        // Only the type and the band list vary between callers, so the menu cases differ in
        // nothing else.
        return NewContestWith(file, {.Name = QStringLiteral("May contest"), .Bands = bands, .Type = type,
                                     .Licence = QStringLiteral("1990")});
    }

    // Runs the item while its file dialog is answered with Name.
    void Run(QAction *item, QFileDialog *dialog, const QString &name)
    {
        // A zero-delay shot runs only when an event loop turns again, which here is the file
        // dialog's own modal loop, started by the trigger below; the dialog as context drops the
        // shot if the dialog is gone.
        QTimer::singleShot(0, dialog, [dialog, name] {
            // If the dialog has no child of that name, the name is left as it stands and the
            // dialog is accepted with whatever it holds.
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            static_cast<QDialog *>(dialog)->accept();
            // A dialog still shown after accept has not taken the name; rejecting it lets the
            // triggered command return instead of leaving the test waiting in the modal loop.
            if (dialog->isVisible())
                dialog->reject();
        });
        item->trigger();
    }

    int RowCount()
    {
        // Counts rows in the database itself, so import results are checked apart from what the
        // grid shows.
        TQuery q(*DBF->ContestDatabase(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        // -1 when the query yields no row, which keeps a failed query apart from an empty table's
        // 0.
        return q.Next() ? q.Int(0) : -1;
    }
};

}

TEST_F(ExportCommandsTest, ItemsFollowTheContestType)
{
    TScopedMessageCapture messages;
    T_Tropolog *w = MainWindow;
    // The menu's order.
    QStringList captions;
    // Every action is listed, hidden or not, so this checks the full order; separators become "-".
    for (QAction *a : w->MenuImportExport->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, QStringList({"Export Wizard", "Export to EDI", "Export to ADIF", "Export to Cabrillo",
                                     "Contest report", "Notes", "Export QSO's to txt", "Export to SOTA activator",
                                     "Export to SOTA chaser", "-", "Import from Tropolog", "Import from EDI",
                                     "Import from ADIF", "Import from Cabrillo"}));
    // Each case is a contest type, the single band it is made with, and whether the reg1 pair
    // (contest report, ADIF import) and the kvp pair (Cabrillo export and import) are expected to
    // show.
    const struct {
        int type;
        int band;
        bool reg1, kvp;
    } cases[] = {{2, 16, false, true}, {0, 3, true, false}, {3, 3, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Each case opens a new contest in its own file, so the visibility checked below is the
        // one set by that contest's type.
        ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("T%1.vhf").arg(c.type)), c.type, {c.band}));
        for (QAction *always : {w->MenuItemExportWizard, w->MenuItemExportNotes, w->MenuItemImportFromTropolog,
                                w->MenuItemExportToADIF})
            EXPECT_TRUE(always->isVisible()) << always->text().toStdString();
        for (QAction *hidden : {w->MenuItemExportQSOsToTxt, w->MenuItemExportToSOTAActivator,
                                w->MenuItemExportToSOTAChaser, w->MenuItemImportSeparator})
            EXPECT_FALSE(hidden->isVisible());
        EXPECT_EQ(w->MenuItemExportContestReport->isVisible(), c.reg1);
        EXPECT_EQ(w->MenuItemImportFromADIF->isVisible(), c.reg1);
        EXPECT_EQ(w->MenuItemExportToCabrillo->isVisible(), c.kvp);
        EXPECT_EQ(w->MenuItemImportFromCabrillo->isVisible(), c.kvp);
    }
    // Switching contest types must raise no message at all; the joined texts show what came up if
    // one did.
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
}

// The log as ADIF, read back into a second contest; a refused file leaves it as it is. The
// export wizard is the program's one window, offering the contest's bands.
TEST_F(ExportCommandsTest, AdifOutAndBackInAndTheWizard)
{
    TScopedMessageCapture messages;
    // Type 0 with band 3: the same setup as the second case above, where ADIF import is shown.
    ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("May.vhf")), 0, {3}));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("OE3XYZ"), QStringLiteral("7"), QStringLiteral("JN88EF"));
    ASSERT_EQ(RowCount(), 2);
    const QString adif = Dir.filePath(QStringLiteral("May.adi"));
    // The export goes through the save dialog, answered with the path, and the file must exist
    // afterwards.
    Run(MainWindow->MenuItemExportToADIF, MainWindow->SaveDlg, adif);
    ASSERT_TRUE(QFileInfo::exists(adif));

    ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("June.vhf")), 0, {3}));
    // The second contest starts empty, so the two rows below can only come from the import.
    ASSERT_EQ(RowCount(), 0);
    Run(MainWindow->MenuItemImportFromADIF, MainWindow->OpenDlg, adif);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("May.adi: 2 contacts stored: 2 on 144 MHz.")});
    EXPECT_EQ(RowCount(), 2);
    // The grid model is checked too, because the import must also refresh the entry window, not
    // only the table.
    EXPECT_EQ(LogForm->Grid->Model->rowCount(), 2);  // the entry window shows them

    // The contest holds 144 MHz only: a 432 MHz record is left out, the operator says No.
    const auto write = [this](const QByteArray &text) {
        // Truncating on each call makes every write replace the previous bad file; the file closes
        // when the lambda returns, before the import reads it.
        QFile bad(Dir.filePath(QStringLiteral("bad.adi")));
        EXPECT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(text);
        return bad.fileName();
    };
    messages.Clear();
    // The queued No answers the question about the left-out 432 MHz record, so nothing from this
    // file is stored.
    messages.QueueAnswer(mrNo);
    Run(MainWindow->MenuItemImportFromADIF, MainWindow->OpenDlg,
        write("<eoh><CALL:4>S52A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<eor>"
              "<CALL:4>S53A<QSO_DATE:8>20240504<TIME_ON:4>1501<BAND:4>70cm<eor>"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("bad.adi: 1 contact on bands this contest does not hold "
                                                           "will be left out: 1 on 432 MHz.\nImport the other 1 contact?")});
    // Still 2: the refused import added neither of its two records, not even the 144 MHz one.
    EXPECT_EQ(RowCount(), 2);
    messages.Clear();
    // TIME_ON 150099 has 99 as its seconds, so the record fails to parse and the error names the
    // file, line and record.
    Run(MainWindow->MenuItemImportFromADIF, MainWindow->OpenDlg,
        write("<eoh><CALL:4>S52A<QSO_DATE:8>20240504<TIME_ON:6>150099<BAND:2>2m<eor>"));
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("Error: file bad.adi, line 1, record 1: TIME_ON is not a time '150099'")});
    EXPECT_EQ(RowCount(), 2);

    ASSERT_TRUE(ExportWizard);
    EXPECT_EQ(ExportWizard->windowTitle(), QStringLiteral("Export Wizard"));
    // Queued before the trigger, so it runs inside the wizard's modal loop; band 3 is checked and
    // band 4 disabled because the contest holds band 3 only.
    QTimer::singleShot(0, ExportWizard, [] {
        EXPECT_TRUE(ExportWizard->isVisible());
        EXPECT_TRUE(ExportWizard->EDI.Bands[3]->isChecked());
        EXPECT_FALSE(ExportWizard->EDI.Bands[4]->isEnabled());
        ExportWizard->BtnCancel->click();
    });
    MainWindow->MenuItemExportWizard->trigger();
    // Cancel leaves the wizard with a Rejected result.
    EXPECT_EQ(ExportWizard->result(), QDialog::Rejected);
}
