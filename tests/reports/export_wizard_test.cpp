// The export wizard offscreen: the step order, the contest's bands, the default names, a run
// that writes two bands' reports into one file, and refused plans that write nothing.
#include "core/country_form.h"
#include "core/database_form.h"
#include "export_fixture.h"
#include "reports/export_wizard.h"
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Drives T_ExportWizard offscreen against the export contest. Each test builds its own wizard and
// fills its sources through Context.
class ExportWizard : public ExportFixture {
protected:
    void SetUp() override
    {
        // Contest1.vhf supplies the default folder and the base name of the default report and
        // ADIF names. The out folder is made up front for the tests that write there.
        ExportFixture::SetUp();
        Countries = std::make_unique<T_CountryForm>(TempFile(QStringLiteral("NoCountry.dat")));
        ContestFile = TempFile(QStringLiteral("Contest1.vhf"));
        ASSERT_TRUE(QDir().mkpath(TempFile(QStringLiteral("out"))));
    }

    TExportWizardContext Context(const TContestHeader &header)
    {
        // Hands the wizard the live log and the given header, so a test can change active bands or
        // operators before Prepare.
        TExportWizardContext context;
        context.Sources.Log = Log.get();
        context.Sources.Header = header;
        context.Sources.ProgramName = QStringLiteral("Tropolog");
        context.Sources.VersionText = QStringLiteral("1.0");
        context.Sources.Countries = Countries.get();
        context.Sources.PrefixTable = &Prefixes;
        context.ContestFileName = ContestFile;
        return context;
    }

    static int Shown(T_ExportWizard &w)
    {
        // Compares the current page with step pages 1 to 5; 0 means no step page is shown.
        for (int s = 1; s <= 5; ++s)
            if (w.Pages->currentWidget() == w.PanelExportStep[s])
                return s;
        return 0;
    }

    QStringList Files(const QString &folder)
    {
        // Returns file names only, sorted by name, so the expected lists are written in
        // alphabetical order.
        return QDir(TempFile(folder)).entryList(QDir::Files, QDir::Name);
    }

    // These are held by the fixture so they outlive any wizard a test makes.
    std::unique_ptr<T_CountryForm> Countries;
    TQSOsByPrefixTable Prefixes;
    QString ContestFile;
};

}

// Next and Previous skip the steps whose export is off; Finish on step 5; Previous is off on
// step 1.
TEST_F(ExportWizard, StepsFollowTheChosenExports)
{
    // Each flag adds one step: EDI is step 2, report step 3 and ADIF step 4, while step 5 is
    // always shown. For {true, false, true}, Next goes 1→2→4→5 and Previous goes back 5→4→2→1.
    const struct {
        bool edi, rep, adi;
        std::vector<int> next;      // pages shown by Next from step 1, up to step 5
        std::vector<int> previous;  // pages shown by Previous from step 5
    } cases[] = {
        {true, true, true, {2, 3, 4, 5}, {4, 3, 2, 1}},
        {false, false, true, {4, 5}, {4, 1}},
        {false, false, false, {5}, {1}},
        {true, false, true, {2, 4, 5}, {4, 2, 1}},
    };
    MakeExportContest();
    T_ExportWizard wizard;
    for (const auto &c : cases) {
        // The wizard is reused across cases, so Prepare must put it back on step 1 with Previous
        // off.
        wizard.Prepare(Context(ExportHeader()));
        EXPECT_EQ(Shown(wizard), 1);
        EXPECT_FALSE(wizard.BtnPrevious->isEnabled());
        EXPECT_EQ(wizard.BtnNext->text(), QStringLiteral("&Next ->"));
        wizard.CheckBoxExportToEDI->setChecked(c.edi);
        wizard.CheckBoxExportToREP->setChecked(c.rep);
        wizard.CheckBoxExportToADI->setChecked(c.adi);
        std::vector<int> shown;
        // The number of Next clicks equals the number of pages expected, so the last click lands
        // on step 5 and turns Next into Finish.
        for (size_t k = 0; k < c.next.size(); ++k) {
            wizard.BtnNext->click();
            shown.push_back(Shown(wizard));
        }
        EXPECT_EQ(shown, c.next);
        EXPECT_EQ(wizard.BtnNext->text(), QStringLiteral("&Finish"));
        EXPECT_TRUE(wizard.BtnPrevious->isEnabled());
        shown.clear();
        for (size_t k = 0; k < c.previous.size(); ++k) {
            wizard.BtnPrevious->click();
            shown.push_back(Shown(wizard));
        }
        EXPECT_EQ(shown, c.previous);
        EXPECT_FALSE(wizard.BtnPrevious->isEnabled());
        EXPECT_EQ(wizard.BtnNext->text(), QStringLiteral("&Next ->"));
    }
    // Nothing chosen: Finish writes nothing and closes.
    for (QCheckBox *box : {wizard.CheckBoxExportToEDI, wizard.CheckBoxExportToREP, wizard.CheckBoxExportToADI})
        box->setChecked(false);
    // After the last case the wizard is on step 1. With every export off, the first click goes
    // straight to step 5 and the second one is Finish.
    for (int k = 0; k < 2; ++k)
        wizard.BtnNext->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Only the root of the temporary folder is searched for the three extensions.
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.edi"), QStringLiteral("*.rep"), QStringLiteral("*.adi")},
                                         QDir::Files),
              QStringList());
}

// Only the contest's bands are checked and enabled; the S5 button names every band; the custom
// names take the contest file's name; the single-file boxes switch their group and folder.
TEST_F(ExportWizard, BandsNamesAndSingleFiles)
{
    MakeExportContest();
    T_ExportWizard wizard;
    wizard.Prepare(Context(ExportHeader()));
    for (T_ExportWizard::TBandPage *page : {&wizard.EDI, &wizard.REP, &wizard.ADI})
        for (int n = 1; n <= 15; ++n) {
            // Indexes 3, 4 and 5 are 144 MHz, 432 MHz and 1,3 GHz, the bands of the export
            // contest. Every other band is unchecked and disabled but still gets a name.
            const bool used = n == 3 || n == 4 || n == 5;
            EXPECT_EQ(page->Bands[n]->isChecked(), used) << n;
            // isEnabledTo(page->Group) looks only at the widgets up to their group, so this holds
            // even while the group itself is disabled.
            EXPECT_EQ(page->Bands[n]->isEnabledTo(page->Group), used) << n;
            EXPECT_EQ(page->Names[n]->isEnabledTo(page->Group), used) << n;
            EXPECT_FALSE(page->Names[n]->text().isEmpty()) << n;
        }
    EXPECT_EQ(wizard.EDI.Names[3]->text(), QStringLiteral("4mj19ABC"));
    EXPECT_EQ(wizard.EDI.Names[1]->text(), QStringLiteral("4mj99ABC"));  // 50 MHz: no band of the contest
    // The default folder is the contest file's folder with a trailing '/'.
    EXPECT_EQ(wizard.EDI.DirectoryEdit->text(), QFileInfo(ContestFile).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(wizard.FilenameEditREP->text(), TempFile(QStringLiteral("Contest1.rep")));
    EXPECT_EQ(wizard.FilenameEditADI->text(), TempFile(QStringLiteral("Contest1.adi")));
    // Custom names are the contest file's base name plus the band name, and they apply only on the
    // page clicked: the EDI page keeps its name.
    wizard.ADI.CustomNames->click();
    EXPECT_EQ(wizard.ADI.Names[3]->text(), QStringLiteral("Contest1-144 MHz"));
    EXPECT_EQ(wizard.EDI.Names[3]->text(), QStringLiteral("4mj19ABC"));
    // The single report file is on by default, so the per-band group and folder start disabled.
    // Clicking the box turns them on, while the ADIF page, still single-file, stays off.
    EXPECT_FALSE(wizard.REP.Group->isEnabled());
    EXPECT_FALSE(wizard.REP.DirectoryEdit->isEnabled());
    wizard.CheckBoxSingleREPFile->click();
    EXPECT_TRUE(wizard.REP.Group->isEnabled());
    EXPECT_TRUE(wizard.REP.DirectoryEdit->isEnabled());
    EXPECT_FALSE(wizard.ADI.Group->isEnabled());
}

// Two bands' reports in one file with three empty lines between them, an EDI file per band and
// the single ADIF file with every contact.
TEST_F(ExportWizard, RunWritesTheChosenFiles)
{
    MakeExportContest();
    // The header does not activate 3,5 MHz, yet this contact still goes into the single ADIF file.
    SetBand(QStringLiteral("3,5 MHz"));
    EnterAt("17:00", 1, "S51KV", "JN76PO", "SSB", "001");
    TContestHeader header = ExportHeader();
    // With 1,3 GHz off, only 144 MHz and 432 MHz get EDI files and reports.
    header.Bands[5].Active = false;
    // 24 operator rows, two of them set; their effect shows only in the golden report.
    header.Operators = QList<TOperatorRow>(24);
    header.Operators[2] = {QStringLiteral("S53C"), true};
    header.Operators[19] = {QStringLiteral("S50T"), true};
    T_ExportWizard wizard;
    TScopedMessageCapture capture;
    wizard.Prepare(Context(header));
    wizard.FilenameEditREP->setText(TempFile(QStringLiteral("out/both.rep")));
    wizard.FilenameEditADI->setText(TempFile(QStringLiteral("out/all.adi")));
    // Even without a separator, the EDI files must land inside out, not beside it.
    wizard.EDI.DirectoryEdit->setText(TempFile(QStringLiteral("out")));  // no trailing separator
    // Four clicks reach steps 2, 3, 4 and 5; the fifth is Finish.
    for (int k = 0; k < 5; ++k)
        wizard.BtnNext->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(Files(QStringLiteral("out")), QStringList({"4mj19ABC.edi", "4mj29ABC.edi", "all.adi", "both.rep"}));
    const QString out = QDir::toNativeSeparators(TempFile(QStringLiteral("out"))) + QDir::separator();
    // One information message lists every file written, with native separators: the EDI files,
    // then the report, then the ADIF file.
    const QString written = QStringLiteral("Export finished. Written:\n") + out + "4mj19ABC.edi\n" + out +
                            "4mj29ABC.edi\n" + out + "both.rep\n" + out + "all.adi";
    ASSERT_EQ(capture.Messages().size(), 1) << capture.Texts().join('\n').toStdString();
    EXPECT_EQ(capture.Messages()[0].Text, written);
    EXPECT_EQ(capture.Messages()[0].DlgType, mtInformation);
    ExpectGolden(TempFile(QStringLiteral("out/both.rep")), QStringLiteral("wizard.rep"));
    const QString adif = Lines(TempFile(QStringLiteral("out/all.adi"))).join('\n');
    // 6 contacts on 144 MHz plus one each on 432 MHz, 1,3 GHz and 3,5 MHz make 9 records.
    EXPECT_EQ(adif.count(QStringLiteral("<eor>")), 9);
    EXPECT_TRUE(adif.contains(QStringLiteral("<Call:5>S51KV")));
}

// Finish asks before it replaces files: No writes nothing and stays on the last page, Yes
// replaces them. A folder that does not exist is created; one that cannot be is told.
TEST_F(ExportWizard, FinishAsksBeforeReplacingAndCreatesFolders)
{
    MakeExportContest();
    TContestHeader header = ExportHeader();
    header.Bands[5].Active = false;
    // Only EDI stays on, so two clicks reach step 5 by way of step 2. A failing ASSERT inside the
    // lambda returns only from the lambda.
    auto prepare = [&](T_ExportWizard &wizard, const QString &folder) {
        wizard.Prepare(Context(header));
        wizard.CheckBoxExportToREP->setChecked(false);
        wizard.CheckBoxExportToADI->setChecked(false);
        wizard.EDI.DirectoryEdit->setText(folder);
        for (int k = 0; k < 2; ++k)  // steps 2 and 5
            wizard.BtnNext->click();
        ASSERT_EQ(Shown(wizard), 5);
    };
    const QString deep = TempFile(QStringLiteral("out/new/deeper/"));
    const QString first = TempFile(QStringLiteral("out/new/deeper/4mj19ABC.edi"));
    {
        T_ExportWizard wizard;
        TScopedMessageCapture capture;
        // out/new/deeper does not exist yet, so Finish must create every level and write both
        // files without asking.
        prepare(wizard, deep);
        wizard.BtnNext->click();
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
        ASSERT_EQ(capture.Messages().size(), 1);
        EXPECT_TRUE(capture.Messages()[0].Text.startsWith(QStringLiteral("Export finished. Written:\n")));
        EXPECT_EQ(Files(QStringLiteral("out/new/deeper")), QStringList({"4mj19ABC.edi", "4mj29ABC.edi"}));
    }
    // Gives the first file known content, so a refusal to replace it can be checked by its bytes.
    QFile mark(first);
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("mine");
    mark.close();
    // Both EDI files exist after the first run, so both are listed, one per line, in native form.
    const QString question = QStringLiteral("These files exist already:\n%1\n%2\nReplace them?")
                                 .arg(QDir::toNativeSeparators(first),
                                      QDir::toNativeSeparators(TempFile(QStringLiteral("out/new/deeper/4mj29ABC.edi"))));
    for (const int answer : {int(mrNo), int(mrYes)}) {
        T_ExportWizard wizard;
        TScopedMessageCapture capture;
        // The queued answer is returned to the question: No on the first pass, Yes on the second.
        capture.QueueAnswer(answer);
        prepare(wizard, deep);
        wizard.BtnNext->click();
        ASSERT_GE(capture.Messages().size(), 1) << answer;
        EXPECT_EQ(capture.Messages()[0].Text, question);
        EXPECT_EQ(capture.Messages()[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // On No there is no further message, the file still holds "mine", the dialog is not
        // accepted and step 5 stays shown.
        if (answer == mrNo) {
            EXPECT_EQ(capture.Messages().size(), 1);
            EXPECT_EQ(file.readAll(), QByteArray("mine"));
            EXPECT_EQ(wizard.result(), QDialog::Rejected);
            EXPECT_EQ(Shown(wizard), 5);
        } else {
            // On Yes there are two messages, the question and the finish message, and the file is
            // replaced by an EDI file.
            EXPECT_EQ(capture.Messages().size(), 2);
            EXPECT_TRUE(file.readAll().startsWith("[REG1TEST;1]"));
            EXPECT_EQ(wizard.result(), QDialog::Accepted);
        }
    }

    // A folder under a plain file cannot be made.
    {
        T_ExportWizard wizard;
        TScopedMessageCapture capture;
        // `first` is a plain file, so no folder can be made under it; the message names the path
        // without the trailing '/'.
        prepare(wizard, first + QStringLiteral("/sub/"));
        wizard.BtnNext->click();
        ASSERT_EQ(capture.Messages().size(), 1);
        EXPECT_EQ(capture.Messages()[0].Text,
                  QStringLiteral("The folder %1 could not be created. Choose another folder and press Finish again.")
                      .arg(QDir::toNativeSeparators(first + QStringLiteral("/sub"))));
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        EXPECT_EQ(Shown(wizard), 5);
    }
}

// The browse buttons open a folder dialog and a save dialog that fill their edits.
TEST_F(ExportWizard, BrowseButtonsFillTheirEdits)
{
    MakeExportContest();
    T_ExportWizard wizard;
    wizard.Prepare(Context(ExportHeader()));
    QStringList titles;
    // Must be called before the click, because the click blocks in the dialog's own event loop,
    // where the zero-delay timer fires. The lambda waits up to 10 s for a QFileDialog to become
    // the active modal widget, records its starting folder, selects Choice and accepts.
    auto answer = [&titles](const QString &Choice) {
        QTimer::singleShot(0, [&titles, Choice] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr; }, 10000));
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            titles << dialog->directory().absolutePath();
            dialog->selectFile(Choice);
            static_cast<QDialog *>(dialog)->accept();
        });
    };
    answer(TempFile(QStringLiteral("out")));
    wizard.EDI.DirectoryBrowse->click();
    // The folder dialog's choice is stored with a trailing '/'.
    EXPECT_EQ(wizard.EDI.DirectoryEdit->text(), TempFile(QStringLiteral("out/")));

    wizard.CheckBoxSingleADIFile->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called directly to switch the
    // browse buttons.
    wizard.CheckBoxSingleADIFileClick();
    EXPECT_TRUE(wizard.FilenameBrowseADI->isEnabled());
    EXPECT_FALSE(wizard.ADI.DirectoryBrowse->isEnabled());
    answer(TempFile(QStringLiteral("out/whole")));
    wizard.FilenameBrowseADI->click();
    // The save dialog adds the .adi suffix to the chosen name "whole".
    EXPECT_EQ(wizard.FilenameEditADI->text(), TempFile(QStringLiteral("out/whole.adi")));
    // Each dialog starts where its edit points.
    EXPECT_EQ(titles, QStringList({QFileInfo(ContestFile).absolutePath(), QFileInfo(ContestFile).absolutePath()}));
}

// A plan with two files of one name or a band without a name is refused naming the bands, and
// nothing is written; so is a run whose folder cannot take the file, and the wizard stays open.
TEST_F(ExportWizard, RefusedPlansWriteNothing)
{
    MakeExportContest();
    TContestHeader header = ExportHeader();
    header.Bands[1].Active = true;  // 50 MHz and 70 MHz share the S5 band digit 9
    header.Bands[2].Active = true;
    // Each case changes the prepared wizard. `message` is the expected refusal, with %1 standing
    // for the temporary folder, or null when only an "Error writing" message is expected.
    const struct {
        const char *name;
        std::function<void(T_ExportWizard &)> change;
        const char *message;
    } cases[] = {
        {"S5 clash", [](T_ExportWizard &) {},
         "The EDI file of 50 MHz and the EDI file of 70 MHz would both be %1/out/4mj99ABC.edi."},
        {"empty name", [](T_ExportWizard &w) { w.EDI.Names[1]->clear(); }, "The EDI file of 50 MHz has no name."},
        {"report clash with EDI names", [](T_ExportWizard &w) {
             // Distinct EDI names keep the EDI clash from being the one reported.
             w.EDI.Names[1]->setText(QStringLiteral("a"));
             w.EDI.Names[2]->setText(QStringLiteral("b"));
             // Per-band reports go into the EDI folder; the expected message names only the two
             // reports called x.
             w.CheckBoxSingleREPFile->setChecked(false);
             w.REP.DirectoryEdit->setText(w.EDI.DirectoryEdit->text());
             w.REP.Names[1]->setText(QStringLiteral("a"));
             w.REP.Names[2]->setText(QStringLiteral("b"));
             w.REP.Names[3]->setText(QStringLiteral("x"));
             w.REP.Names[4]->setText(QStringLiteral("x"));
         }, "The report file of 144 MHz and the report file of 432 MHz would both be %1/out/x.rep."},
        {"file cannot be written", [](T_ExportWizard &w) {
             w.EDI.Names[1]->setText(QStringLiteral("a"));
             w.EDI.Names[2]->setText(QStringLiteral("taken"));  // a folder of that name is in the way
             // A folder named taken.edi sits where the 70 MHz file would go, so writing that file
             // fails.
             QDir(w.EDI.DirectoryEdit->text()).mkpath(QStringLiteral("taken.edi"));
         }, nullptr},
    };
    for (const auto &c : cases) {
        T_ExportWizard wizard;
        TScopedMessageCapture capture;
        wizard.Prepare(Context(header));
        // Every case points its EDI files at out, so the final check can show that out stayed
        // empty.
        wizard.EDI.DirectoryEdit->setText(TempFile(QStringLiteral("out/")));
        wizard.CheckBoxExportToADI->setChecked(false);
        wizard.FilenameEditREP->setText(TempFile(QStringLiteral("out/r.rep")));
        c.change(wizard);
        for (int k = 0; k < 3; ++k)  // 2, 3 and 5: no ADIF
            wizard.BtnNext->click();
        EXPECT_EQ(Shown(wizard), 5) << c.name;
        // This click is Finish, on step 5.
        wizard.BtnNext->click();
        ASSERT_EQ(capture.Messages().size(), 1) << c.name;
        const QString expected = QString::fromLatin1(c.message);
        // Plan refusals are compared in full, with %1 replaced by the temporary folder; a write
        // failure is checked only by its "Error writing " prefix and folder.
        if (c.message)
            EXPECT_EQ(capture.Messages()[0].Text, expected.contains(QLatin1String("%1")) ? expected.arg(Dir.path()) : expected)
                << c.name;
        else
            EXPECT_TRUE(capture.Messages()[0].Text.startsWith(QStringLiteral("Error writing ") + Dir.path()))
                << capture.Messages()[0].Text.toStdString();
        EXPECT_EQ(wizard.result(), QDialog::Rejected) << c.name;  // still open, nothing accepted
        EXPECT_EQ(Shown(wizard), 5) << c.name;
        // Step() must agree with the page shown.
        EXPECT_EQ(wizard.Step(), 5) << c.name;
        // Only the cases with a refused plan are required to leave out empty.
        if (c.message) {
            EXPECT_EQ(Files(QStringLiteral("out")), QStringList()) << c.name;
        }
    }
}
