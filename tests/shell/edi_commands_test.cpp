// The Import/Export menu's EDI commands through the real main window, entry window, contest data
// dialog and options dialog on a temporary program folder: which items each contest type shows,
// the export of the entry line's band under the proposed name, and the import into an open
// contest (and a failed one changing nothing).
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "frame/dock_group.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "program_keys.h"
#include "test_support.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a file dialog showed while it was open.
struct TDialogSeen {
    bool Shown = false;
    QString Directory;
    QString Selected;
    QStringList Filters;
    QString Suffix;
};

class EdiCommandsTest : public TRunningProgramTest {
protected:
    // File > New of a contest of the type (index of the dialog's list) working the bands given;
    // band 3's category is set too.
    bool NewContest(const QString &file, int type, const QList<int> &bands, const QString &category = QString())
    {
        return NewContestWith(file, {.Name = QStringLiteral("May contest"), .Bands = bands, .Type = type,
                                     .Licence = QStringLiteral("1990"),  // KVP asks for it
                                     .Category = category});
    }
    void SelectBand(const QString &band)
    {
        const int index = LogForm->Band->findText(band);
        ASSERT_GE(index, 0) << band.toStdString();
        LogForm->Band->setCurrentIndex(index);
    }

    // Runs the menu item while the file dialog is answered: accepted with Name, or cancelled
    // when Name is empty.
    TDialogSeen Run(QAction *item, QFileDialog *dialog, const QString &name)
    {
        // Shared: a command that shows no dialog leaves the answer pending past this call.
        auto seen = std::make_shared<TDialogSeen>();
        // Away from Call, so that the command has to put it back.
        LogForm->Received_WWL->setFocus();
        QTimer::singleShot(0, dialog, [seen, dialog, name] {
            seen->Shown = dialog->isVisible();
            seen->Directory = dialog->directory().absolutePath();
            seen->Selected = dialog->selectedFiles().value(0);
            seen->Filters = dialog->nameFilters();
            seen->Suffix = dialog->defaultSuffix();
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed as the operator would (selectFile leaves a focused name field alone); the
            // dialog's own checks run (its accept is not public).
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            static_cast<QDialog *>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        item->trigger();
        return *seen;
    }

    // The contacts of the table, one text per row.
    QStringList Contacts()
    {
        QStringList rows;
        if (!DBF->ContestDatabase())
            return rows;
        TQuery q(*DBF->ContestDatabase(),
                 QStringLiteral("SELECT Band, Call, Sent_QSO_number, QSO_points, Duplicate_QSO FROM %1 ORDER BY rowid")
                     .arg(ContestTableName));
        while (q.Next())
            rows << QStringList{q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4)}.join(QLatin1Char('|'));
        return rows;
    }
    QStringList BandList() const
    {
        QStringList bands;
        for (int i = 0; i < LogForm->Band->count(); ++i)
            bands << LogForm->Band->itemText(i);
        return bands;
    }
    static QStringList FileLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString WriteFile(const QString &name, const QStringList &lines)
    {
        const QString path = File(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return path;
    }
    // The Call field is the entry window's focus (also while the closing dialog still holds the
    // active window).
    static bool CallFocused() { return LogForm->Call->window()->focusWidget() == LogForm->Call; }
};

const QString EdiFilter = QStringLiteral("Electronic Data Interchange (EDI) (*.edi)");

}

// The menu stands after File, is disabled while no contest is open, and shows the EDI items as the
// contest type's capability flags say, also after a contest of another type was open.
TEST_F(EdiCommandsTest, TheImportExportMenuFollowsTheOpenContest)
{
    TScopedMessageCapture messages;
    QMenu *menu = MainWindow->MenuImportExport;
    EXPECT_EQ(menu->title(), QStringLiteral("&Import/Export"));
    EXPECT_EQ(MainWindow->MenuItemExportToEDI->text(), QStringLiteral("Export to EDI"));
    EXPECT_EQ(MainWindow->MenuItemImportFromEDI->text(), QStringLiteral("Import from EDI"));
    const QList<QAction *> bar = MainWindow->menuBar()->actions();
    EXPECT_EQ(bar.indexOf(menu->menuAction()), bar.indexOf(MainWindow->MenuFile->menuAction()) + 1);
    EXPECT_FALSE(menu->menuAction()->isEnabled());

    const struct {
        const char *type;
        int index;
        int band;
        bool edi;
    } cases[] = {
        {"KVP-KV Prvenstvo", 2, 16, false},
        {"VHF-Region 1", 0, 3, true},
        {"Every day log", 3, 3, false},
        {"ZRS Maraton", 1, 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(NewContest(File(QString::fromLatin1(c.type) + QStringLiteral(".vhf")), c.index, {c.band}));
        ASSERT_EQ(DataForm->ContestType->currentText(), QString::fromLatin1(c.type));
        EXPECT_TRUE(menu->menuAction()->isEnabled());
        EXPECT_EQ(MainWindow->MenuItemExportToEDI->isVisible(), c.edi);
        EXPECT_EQ(MainWindow->MenuItemImportFromEDI->isVisible(), c.edi);
    }
    MainWindow->CloseContest();
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// The save dialog opens in the contest's folder with the proposed name; the file written is the
// entry line's band with the contest data dialog's header.
TEST_F(EdiCommandsTest, ExportWritesTheEntryLinesBandUnderTheProposedName)
{
    TScopedMessageCapture messages;
    EXPECT_FALSE(Options->CheckEdiS5Filenameing->isChecked());
    EXPECT_EQ(Options->CheckEdiS5Filenameing->text(), QStringLiteral("EDI S5 filenameing"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("contest")));
    const QString folder = File(QStringLiteral("contest"));
    ASSERT_TRUE(NewContest(folder + QStringLiteral("/May.vhf"), 0, {3, 4}, QStringLiteral("MULTI")));
    SelectBand(QStringLiteral("144 MHz"));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("OE3XYZ"), QStringLiteral("7"), QStringLiteral("JN88EF"));
    SelectBand(QStringLiteral("432 MHz"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    ASSERT_EQ(Contacts().size(), 3);
    // Changed after the contest was opened: the export reads the dialog as it is now.
    DataForm->RName->setText(QStringLiteral("Janez"));

    const struct {
        const char *band;
        bool s5;
        const char *name;
        QStringList calls;
    } cases[] = {
        {"144 MHz", false, "May.edi", {QStringLiteral("S51XYZ"), QStringLiteral("OE3XYZ")}},
        {"432 MHz", true, "4mj29ABC.edi", {QStringLiteral("S52AA")}},
        {"144 MHz", true, "4mj19ABC.edi", {QStringLiteral("S51XYZ"), QStringLiteral("OE3XYZ")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SelectBand(QString::fromLatin1(c.band));
        Options->CheckEdiS5Filenameing->setChecked(c.s5);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
        const TDialogSeen seen = Run(MainWindow->MenuItemExportToEDI, MainWindow->SaveDlg, path);
        EXPECT_TRUE(seen.Shown);
        EXPECT_EQ(seen.Directory, folder);
        EXPECT_EQ(seen.Selected, path);
        EXPECT_EQ(seen.Filters, QStringList{EdiFilter});
        EXPECT_EQ(seen.Suffix, QStringLiteral("edi"));

        const QStringList lines = FileLines(path);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QStringLiteral("[REG1TEST;1]"));
        EXPECT_TRUE(lines.contains(QStringLiteral("TName=May contest")));
        EXPECT_TRUE(lines.contains(QStringLiteral("PCall=S59ABC")));
        EXPECT_TRUE(lines.contains(QStringLiteral("RName=Janez")));
        EXPECT_TRUE(lines.contains(QStringLiteral("PBand=") + QString::fromLatin1(c.band)));
        const qsizetype records = lines.indexOf(QStringLiteral("[QSORecords;%1]").arg(c.calls.size()));
        ASSERT_GE(records, 0);
        for (int i = 0; i < c.calls.size(); ++i)
            EXPECT_EQ(lines.value(records + 1 + i).section(QLatin1Char(';'), 2, 2), c.calls[i]);
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("[END;converted from Tropolog ")));
        EXPECT_TRUE(CallFocused());
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// ZRS Maraton names the file by the base call, the month and the band's category; a cancelled
// dialog writes nothing and still puts the focus back.
TEST_F(EdiCommandsTest, ExportOfAZrsMaratonAndACancelledExport)
{
    TScopedMessageCapture messages;
    ASSERT_TRUE(NewContest(File(QStringLiteral("Maraton.vhf")), 1, {3}, QStringLiteral("A")));
    Options->CheckEdiS5Filenameing->setChecked(true);
    TDialogSeen seen = Run(MainWindow->MenuItemExportToEDI, MainWindow->SaveDlg, QString());
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Selected, File(QStringLiteral("S59ABC2A.edi")));
    EXPECT_FALSE(QFileInfo::exists(seen.Selected));
    EXPECT_TRUE(CallFocused());

    seen = Run(MainWindow->MenuItemExportToEDI, MainWindow->SaveDlg, File(QStringLiteral("S59ABC2A.edi")));
    const QStringList lines = FileLines(File(QStringLiteral("S59ABC2A.edi")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PSect=A")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[QSORecords;0]")));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// An import fills the contest data dialog and the contest file, adds the file's band to the
// entry line, and the grid, the score line and the captions show the new state at once.
TEST_F(EdiCommandsTest, ImportFillsTheDialogAndTheTable)
{
    TScopedMessageCapture messages;
    const QString vhf = File(QStringLiteral("Import.vhf"));
    ASSERT_TRUE(NewContest(vhf, 0, {4}));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    LogForm->Grid->SetBandFilterText(QStringLiteral("All"));
    const QString scoreBefore = LogForm->LabelODX->text();
    ASSERT_EQ(BandList(), QStringList{QStringLiteral("432 MHz")});

    const QString sample = TestDataPath(QStringLiteral("edi/sample_144.edi"));
    const TDialogSeen seen = Run(MainWindow->MenuItemImportFromEDI, MainWindow->OpenDlg, sample);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Directory, Dir.path());
    EXPECT_EQ(seen.Filters, QStringList{EdiFilter});
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(DataForm->ContestName->text(), QStringLiteral("IARU Region 1 UHF/Microwaves"));
    EXPECT_EQ(DataForm->DateStart->date(), QDate(2024, 5, 4));
    EXPECT_EQ(DataForm->DateEnd->date(), QDate(2024, 5, 5));
    EXPECT_EQ(DataForm->Adress1->text(), QStringLiteral("Hill 1"));
    EXPECT_EQ(DataForm->Adress2->text(), QStringLiteral("1000 Ljubljana"));
    EXPECT_EQ(DataForm->RName->text(), QStringLiteral("Janez Žnidaršič"));
    EXPECT_EQ(DataForm->RAdress2->text(), QStringLiteral("p.p. 5"));
    EXPECT_EQ(DataForm->RCity->text(), QStringLiteral("Šentjur"));
    EXPECT_TRUE(DataForm->Frequency[3]->isChecked());
    EXPECT_TRUE(DataForm->Frequency[4]->isChecked());
    EXPECT_EQ(DataForm->BandFrames[3]->Category->text(), QStringLiteral("MULTI"));
    EXPECT_EQ(DataForm->BandFrames[3]->TX->text(), QStringLiteral("IC-9700 + PA"));
    EXPECT_EQ(DataForm->BandFrames[3]->HeightAboveSea->text(), QStringLiteral("1200"));
    EXPECT_FALSE(DataForm->CheckSameCommentForAllBands->isChecked());
    EXPECT_EQ(DataForm->Data().Header.Comments[3],
              (QStringList{QStringLiteral("Good conditions."), QString(), QStringLiteral("  WX: rain")}));

    // The contest file and the contest object hold the imported header.
    TIniFile ini(vhf);
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("TName"), QString()),
              QStringLiteral("IARU Region 1 UHF/Microwaves"));
    EXPECT_EQ(LogForm->Log->ContestName, QStringLiteral("IARU Region 1 UHF/Microwaves"));
    EXPECT_EQ(LogForm->Log->BandData(3)->Category, QStringLiteral("MULTI"));

    EXPECT_EQ(BandList(), (QStringList{QStringLiteral("144 MHz"), QStringLiteral("432 MHz")}));
    EXPECT_EQ(Contacts().size(), 8);
    EXPECT_EQ(LogForm->Log->BandQSOCount(QStringLiteral("144 MHz")), 7);
    EXPECT_EQ(LogForm->Grid->Model->rowCount(), 8);
    EXPECT_EQ(LogForm->PanelStatus->text(), QStringLiteral("Imported 7 QSO's"));
    // The entry line stays on its band, whose contacts the import did not touch.
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("432 MHz"));
    const QString score = LogForm->LabelODX->text();
    EXPECT_EQ(score, scoreBefore);
    LogForm->RefreshScoreInfo();
    EXPECT_EQ(LogForm->LabelODX->text(), score);
    EXPECT_TRUE(MainWindow->windowTitle().startsWith(QStringLiteral("IARU Region 1 UHF/Microwaves (")));
    EXPECT_TRUE(CallFocused());
}

// A file that fails, or no file chosen, leaves the dialog, the contest object, the entry line and
// the table as they were.
TEST_F(EdiCommandsTest, AFailedOrCancelledImportChangesNothing)
{
    const QString vhf = File(QStringLiteral("Keep.vhf"));
    ASSERT_TRUE(NewContest(vhf, 0, {4}));
    SelectBand(QStringLiteral("432 MHz"));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    LogForm->PanelStatus->setText(QStringLiteral("status"));

    QStringList good = FileLines(TestDataPath(QStringLiteral("edi/sample_144.edi")));
    ASSERT_EQ(good.size(), 50);
    good[1] = QStringLiteral("TName=Bad");
    good[9] = QStringLiteral("PBand=432 MHz");
    QStringList wrongKey = good;
    wrongKey[4] = QStringLiteral("PWWL=JN76TA");
    QStringList twice = good;
    twice[43] = twice[42];  // the same contact twice: the table refuses the second
    const QString wrongKeyFile = WriteFile(QStringLiteral("wrongkey.edi"), wrongKey);
    const QString twiceFile = WriteFile(QStringLiteral("twice.edi"), twice);

    const struct {
        const char *what;
        QString file;
        QStringList messages;  // a message starting with "*" is matched by what follows
    } cases[] = {
        {"cancelled", QString(), {}},
        {"wrong key", wrongKeyFile,
         {QStringLiteral("Error: file %1 is not an vaild edi file (line5 must be 'PWWLo=')").arg(wrongKeyFile)}},
        {"refused contact after Yes", twiceFile,
         {QStringLiteral("Do you want to delete existing qso's from log"),
          QStringLiteral("Line 44: S51ABC on 04.05.2024 14:05 is already in the log.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TContestData data = DataForm->Data();
        const QStringList contacts = Contacts();
        const QString title = MainWindow->windowTitle();
        const QString locator = LogForm->Log->OwnWWL;
        TScopedMessageCapture messages;
        messages.QueueAnswer(mrYes);
        Run(MainWindow->MenuItemImportFromEDI, MainWindow->OpenDlg, c.file);
        const QStringList texts = messages.Texts();
        ASSERT_EQ(texts.size(), c.messages.size()) << texts.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < texts.size(); ++i) {
            if (c.messages[i].startsWith(QLatin1Char('*')))
                EXPECT_TRUE(texts[i].contains(c.messages[i].mid(1))) << texts[i].toStdString();
            else
                EXPECT_EQ(texts[i], c.messages[i]);
        }
        EXPECT_TRUE(DataForm->Data() == data);
        EXPECT_EQ(Contacts(), contacts);
        EXPECT_EQ(MainWindow->windowTitle(), title);
        EXPECT_EQ(LogForm->Log->OwnWWL, locator);
        EXPECT_EQ(LogForm->Log->ContestName, QStringLiteral("May contest"));
        EXPECT_EQ(BandList(), QStringList{QStringLiteral("432 MHz")});
        EXPECT_EQ(LogForm->PanelStatus->text(), QStringLiteral("status"));
    }
    TIniFile ini(vhf);
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("TName"), QString()), QStringLiteral("May contest"));
}
