// The figures an export writes are those a rescoring gives: right after an edit (the edit scored
// the band, so the ADIF import of the same contacts agrees with it), and over a band that a
// deletion or another station's write left with figures a rescoring changes.
#include "export_fixture.h"
#include "core/locator.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "reports/export_plan.h"
#include <functional>
#include <utility>

namespace {

// Helpers that compare the figures a band gets from edits, exports, imports and rescoring.
class ExportFigures : public ExportFixture {
protected:
    int Km(const char *wwl) { return QRB(QStringLiteral("JN76TA"), QString::fromLatin1(wwl)); }

    // Loads contact `number` on 144 MHz for editing, sets each listed field through View and saves
    // the edit. A failing ASSERT returns only from Edit, so the calling test goes on.
    void Edit(int number, std::initializer_list<std::pair<C, QString>> fields)
    {
        ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), number));
        for (const auto &[control, text] : fields)
            View.Set(control, text);
        ASSERT_TRUE(Log->SaveEntry());
    }

    // A second contest with its own table file. Members are destroyed in reverse order, so Log
    // goes before Db, and the temporary folder holding the file is removed last.
    struct TOtherContest {
        QTemporaryDir Dir;
        std::unique_ptr<TDatabase> Db;
        std::unique_ptr<TCustomLog> Log;
    };
    // Creates the table file, opens it and makes an empty log of the given kind over it; the
    // caller owns the folder, database and log together.
    static std::unique_ptr<TOtherContest> EmptyContest(TContestKind kind)
    {
        auto other = std::make_unique<TOtherContest>();
        const QString file = other->Dir.filePath(QStringLiteral("Other.dat"));
        CreateLogTable(file);
        other->Db = OpenLogTable(file);
        other->Log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), other->Db.get());
        other->Log->OwnWWL = QStringLiteral("JN76TA");
        return other;
    }

    // What the scoring gives each contact, in band and number order.
    static QStringList Scored(TDatabase &db)
    {
        // Eight columns per row. Ordering by band and sent number makes two tables compare equal
        // whatever order their rows were inserted in.
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT Band, Sent_QSO_number, Call, Received_WWL, QSO_points, QSO_distance,"
                                        " Duplicate_QSO, New_WWL FROM %1 ORDER BY Band, Sent_QSO_number")
                             .arg(ContestTableName));
        while (query.Next())
            rows << RowText(query, 8);
        return rows;
    }

    // The value of a "Key=value" or "KEY: value" line.
    static QString Value(const QStringList &lines, const QString &key)
    {
        // Only the first line with the prefix counts. A missing key yields "<no KEY>", which fails
        // any comparison with a number and shows which key was absent.
        for (const QString &line : lines)
            if (line.startsWith(key))
                return line.mid(key.size());
        return QStringLiteral("<no %1>").arg(key);
    }
};

}

TEST_F(ExportFigures, AnEditedBandExportsAndImportsAsARescoringScoresIt)
{
    // `steps` enters and edits the contacts. `points` and `score` give the CQSOP= and CToSc=
    // values the EDI file must carry, worked from Km.
    struct TCase {
        const char *name;
        TContestKind kind;
        std::function<void()> steps;
        std::function<qint64()> points;  // the band's points by the rules
        std::function<qint64()> score;
    };
    const TCase cases[] = {
        {"a corrected call frees the later repeat of the old one", ckReg1Test,
         [&] {
             EnterAt("14:01", 1, "S51A", "JN86AA", "SSB", "001");
             EnterAt("14:02", 2, "S51B", "JN86AB", "SSB", "001");
             // Contact 3 repeats the call of contact 1, so it is a duplicate until the edit below.
             EnterAt("14:03", 3, "S51A", "JN86AC", "SSB", "001");
             // With contact 1 renamed to S51C, contact 3 becomes the first S51A, so all three
             // distances count for both points and score.
             Edit(1, {{C::Call, "S51C"}});
         },
         [&] { return qint64(Km("JN86AA") + Km("JN86AB") + Km("JN86AC")); },
         [&] { return qint64(Km("JN86AA") + Km("JN86AB") + Km("JN86AC")); }},
        {"a call corrected and put back: as typed straight", ckReg1Test,
         [&] {
             EnterAt("14:01", 1, "S51A", "JN86AA", "SSB", "001");
             // As typed, contact 2 repeats contact 1. Renaming contact 1 to S51C makes contact 2
             // the first S51A, so contact 3 (S51A/P) is then entered as a repeat of contact 2.
             EnterAt("14:02", 2, "S51A", "JN86AB", "SSB", "001");
             Edit(1, {{C::Call, "S51C"}});
             EnterAt("14:03", 3, "S51A/P", "JN86AC", "SSB", "001");
             // Putting S51A back must make contacts 2 and 3 repeats of contact 1 again, so only
             // contact 1's distance counts.
             Edit(1, {{C::Call, "S51A"}});
         },
         [&] { return qint64(Km("JN86AA")); }, [&] { return qint64(Km("JN86AA")); }},
        {"the subsquare mark moves to the next valid contact", ckZRSMaraton,
         [&] {
             // Both contacts are in JN76PB, so contact 1 starts with the subsquare mark.
             EnterAt("14:01", 1, "S51A", "JN76PB", "SSB", "001");
             EnterAt("14:02", 2, "S51B", "JN76PB", "SSB", "001");
             // After the edit, contact 2 is the first contact in JN76PB. The test expects each
             // contact's points to be twice its distance and the score to be twice the points.
             Edit(1, {{C::Received_WWL, "JN76PC"}});
         },
         [&] { return qint64(2 * Km("JN76PC") + 2 * Km("JN76PB")); },
         [&] { return qint64(2 * (2 * Km("JN76PC") + 2 * Km("JN76PB"))); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM %1");
        MakeLog(c.kind);
        c.steps();
        // These are the figures the edits left in the table; the import and the full rescoring
        // below must reproduce them exactly.
        const QStringList live = Scored(*Db);

        const QStringList edi = Export(SampleHeader(), 3);
        EXPECT_EQ(Value(edi, QStringLiteral("CQSOP=")), QString::number(c.points()));
        EXPECT_EQ(Value(edi, QStringLiteral("CToSc=")), QString::number(c.score()));

        {
            TScopedMessageCapture capture;
            ASSERT_TRUE(ExportLogADIF(*Log, TempFile(QStringLiteral("edited.adi"))));
            auto other = EmptyContest(c.kind);
            // Importing only the 144 MHz band of the written file into an empty contest of the
            // same kind must produce the same rows. The captured messages are printed if the
            // import fails.
            ASSERT_EQ(ImportADIF(TempFile(QStringLiteral("edited.adi")), *other->Log, {QStringLiteral("144 MHz")}),
                      TImportResult::Imported)
                << capture.Texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(Scored(*other->Db), live);
        }
        // A full rescoring must change nothing, which shows the edit alone scored the band as a
        // rescoring would.
        Log->RecalculateScore();
        EXPECT_EQ(Scored(*Db), live);
    }
}

// A deletion leaves the band as it was (the repeat of the deleted contact keeps its "D"), as may
// another station's write: each export rescores the bands it writes before it reads them, and
// the table keeps the rescored figures.
TEST_F(ExportFigures, EveryExportRescoresTheBandsItWrites)
{
    // Leaves contact 2 stale: it still carries "D" although the contact it repeated is gone.
    const auto staleReg1Test = [&] {
        Exec("DELETE FROM %1");
        MakeLog(ckReg1Test);
        Enter("S51A", "JN86AA");
        Enter("S51A/P", "JN86AB");  // a repeat of 1
        Enter("S52B", "JN86AC");
        Log->DeleteQSO(QStringLiteral("144 MHz"), 1);
        ASSERT_EQ(Flag(2, "Duplicate_QSO"), QStringLiteral("D"));
    };
    // After rescoring, contact 2 is no longer a repeat, so both remaining distances count.
    const qint64 points = Km("JN86AB") + Km("JN86AC");
    const struct {
        const char *name;
        std::function<QStringList()> exportLines;
    } ediDoors[] = {
        {"Export to EDI", [&] { return Export(SampleHeader(), 3); }},
        {"the export wizard's EDI file",
         [&] {
             // This route builds its own sources, with program name and version, and writes one
             // EDI file for band 3.
             TExportSources sources;
             sources.Log = Log.get();
             sources.Header = SampleHeader();
             sources.ProgramName = QStringLiteral("Tropolog");
             sources.VersionText = QStringLiteral("1.0");
             TScopedMessageCapture capture;
             EXPECT_TRUE(WriteExportPlan({TPlannedFile{3, TExportKind::EDI, TempFile(QStringLiteral("w.edi"))}}, sources));
             EXPECT_TRUE(capture.Messages().isEmpty()) << capture.Texts().join(QLatin1Char('\n')).toStdString();
             return Lines(TempFile(QStringLiteral("w.edi")));
         }},
    };
    for (const auto &door : ediDoors) {
        SCOPED_TRACE(door.name);
        // Each route starts from its own stale band, so the first route's rescoring cannot hide
        // whether the second one rescores.
        staleReg1Test();
        const QStringList lines = door.exportLines();
        EXPECT_EQ(Value(lines, QStringLiteral("CQSOP=")), QString::number(points));
        EXPECT_EQ(Value(lines, QStringLiteral("CQSOs=")), QStringLiteral("2;1"));
        // The rescored figures stay in the table after the export: contact 2 gets its distance and
        // loses the "D".
        EXPECT_EQ(Points(2), Km("JN86AB"));
        EXPECT_EQ(Flag(2, "Duplicate_QSO"), QString());
    }

    {
        SCOPED_TRACE("ADIF");
        staleReg1Test();
        // Every row's distance becomes 1 km, a figure that only a rescoring from JN76TA corrects.
        Exec("UPDATE %1 SET QSO_distance=1");  // as a station with another own locator wrote it
        TScopedMessageCapture capture;
        ASSERT_TRUE(ExportLogADIF(*Log, TempFile(QStringLiteral("stale.adi"))));
        const QString text = Lines(TempFile(QStringLiteral("stale.adi"))).join(QLatin1Char(' '));
        // ADIF writes the length before the value, so a distance of 123 km would be expected as
        // <QRB:3>123; the stale distance would show as <QRB:1>1.
        EXPECT_TRUE(text.contains(QStringLiteral("<QRB:%1>%2").arg(QString::number(Km("JN86AB")).size()).arg(Km("JN86AB"))))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("<QRB:1>1"))) << text.toStdString();
    }

    {
        SCOPED_TRACE("Cabrillo");
        Exec("DELETE FROM %1");
        MakeKVPContest();
        // Repeats S51A, the first of the three contacts MakeKVPContest enters.
        EnterKVP("07:03", "S51A", "SSB", "59", "59", "88");  // a repeat of 1
        Log->DeleteQSO(QStringLiteral("3,5 MHz"), 1);
        // The score as the deletion left it, read before the export has a chance to rescore.
        const qint64 stale = Log->BandScore(QStringLiteral("3,5 MHz"));
        auto query = OpenEdiBandQuery(*Log, QStringLiteral("3,5 MHz"));
        TScopedMessageCapture capture;
        // 16 is the 3,5 MHz band index, the band KVPHeader activates.
        ASSERT_TRUE(ExportKVPCabrillo(TempFile(QStringLiteral("stale.cbr")), *query, *Log, KVPHeader(),
                                      {QStringLiteral("Team A"), QStringLiteral("88"), false}, 16,
                                      QStringLiteral("Tropolog"), QStringLiteral("1.0")));
        const QString claimed = Value(Lines(TempFile(QStringLiteral("stale.cbr"))), QStringLiteral("CLAIMED-SCORE: "));
        Log->RecalculateScore();
        // The claimed score must match a full rescoring and differ from the stale score, which
        // shows the export itself rescored the band.
        EXPECT_EQ(claimed, QString::number(Log->BandScore(QStringLiteral("3,5 MHz"))));
        EXPECT_NE(claimed, QString::number(stale));
    }
}
