// Every export writes only calls that the program's own imports take back: a stored call they
// would refuse stops the export with a message naming the contact, and the file is left alone.
#include "export_fixture.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "reports/export_plan.h"

namespace {

// Adds nothing to ExportFixture; it only names this group of tests, which use its contest, table
// and file helpers.
class ExportCalls : public ExportFixture {};

}

TEST_F(ExportCalls, ACallTheImportsRefuseIsNeverWritten)
{
    const QString message = QStringLiteral(
        "Nothing was exported: the call '%1' of %2 is not one this program can read back (letters, digits and \"/\", "
        "at most 14 characters). Correct it, then export again.");
    const QString contact = QStringLiteral("the contact on 144 MHz at 2024-05-04 14:07");
    // Each case puts its call in place of 9A1XYZ, contact 2 on 144 MHz, and `written` says whether
    // the exports are expected to accept it; the last case keeps that call and gives the header a
    // 15-character own call instead.
    const struct {
        const char *name;
        const char *call;  // of 9A1XYZ on 144 MHz; empty: the station's call on 3,5 MHz
        const char *ownCall;
        bool written;
    } cases[] = {
        {"14 characters", "9A1XYZABCDE/PP", "S59ABC", true},
        {"lower case", "9a1xyz", "S59ABC", true},  // the imports take it in capitals
        {"Force QSO's call", "ERROR", "S59ABC", true},
        {"a character not copied", "9A1?YZ", "S59ABC", true},
        {"15 characters", "9A1XYZABCDEF/PP", "S59ABC", false},
        {"a blank inside", "9A1 XYZ", "S59ABC", false},
        {"digits only", "91234", "S59ABC", false},
        {"empty", "", "S59ABC", false},
        {"own call of 15 characters", "9A1XYZ", "S59ABCDEFGHIJ/Q", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table and a newly made contest, so a call changed by an
        // earlier case cannot carry over.
        Exec(QStringLiteral("DELETE FROM %1"));
        MakeExportContest();
        Exec(QStringLiteral("UPDATE %1 SET Call='") + QString::fromLatin1(c.call) + QStringLiteral("' WHERE Call='9A1XYZ'"));
        TContestHeader header = ExportHeader();
        header.Call = QString::fromLatin1(c.ownCall);
        // True only for the last case, whose own call differs from S59ABC; it switches the
        // expected message to name the station.
        const bool ownCall = QString::fromLatin1(c.ownCall) != QLatin1String("S59ABC");
        const QString expected = ownCall ? message.arg(header.Call, QStringLiteral("the station"))
                                         : message.arg(QString::fromLatin1(c.call), contact);
        const QByteArray old = "the old file\r\n";
        auto check = [&](const char *format, const QString &path, bool ok, const TScopedMessageCapture &capture,
                         bool station) {
            SCOPED_TRACE(format);
            // This parses as (station || !ownCall) ? c.written : true. For a bad contact call
            // every export follows c.written. For a bad own call only the export passed station =
            // true (Cabrillo here) is expected to refuse, and the ADIF and EDI exports are
            // expected to write.
            const bool written = station || !ownCall ? c.written : true;
            EXPECT_EQ(ok, written);
            EXPECT_EQ(capture.Texts(), written ? QStringList() : QStringList{expected});
            if (!written) {
                // The file held `old` before the export, so equal bytes show that a refused export
                // neither truncated nor rewrote it.
                EXPECT_EQ(Bytes(path), old);
            }
        };
        {
            TScopedMessageCapture capture;
            const QString path = WriteFile(QStringLiteral("log.adi"), old);
            check("ADIF 2.2.5", path, ExportLogADIF(*Log, path), capture, false);
        }
        {
            TScopedMessageCapture capture;
            const QString path = WriteFile(QStringLiteral("query.adi"), old);
            // ADIF 1.00 and Cabrillo read the contacts through a query over the 144 MHz band,
            // opened anew for each export.
            auto query = OpenEdiBandQuery(*Log, QStringLiteral("144 MHz"));
            check("ADIF 1.00", path, ExportQueryADIF(path, *query, QStringLiteral("Tropolog"), QStringLiteral("Test")),
                  capture, false);
        }
        {
            TScopedMessageCapture capture;
            const QString path = WriteFile(QStringLiteral("band.edi"), old);
            // Band index 3 is 144 MHz in these tests, the band that holds the changed contact.
            check("EDI", path, ExportToEDI(path, header, *Log, 3), capture, false);
        }
        {
            TScopedMessageCapture capture;
            const QString path = WriteFile(QStringLiteral("band.cbr"), old);
            auto query = OpenEdiBandQuery(*Log, QStringLiteral("144 MHz"));
            check("Cabrillo", path,
                  ExportKVPCabrillo(path, *query, *Log, header, {}, 3, QStringLiteral("Tropolog"), QStringLiteral("1.0")),
                  capture, true);
        }
        {
            // The export wizard's files.
            TScopedMessageCapture capture;
            const QString path = WriteFile(QStringLiteral("plan.edi"), old);
            TExportSources sources;
            sources.Log = Log.get();
            sources.Header = header;
            // The wizard's EDI plan is expected to write even with the 15-character own call,
            // unlike Cabrillo; a bad contact call is refused as in the direct exports.
            const bool written = ownCall || c.written;
            EXPECT_EQ(WriteExportPlan({{3, TExportKind::EDI, path}}, sources), written);
            // The wizard reports the same refusal as a single message, with "Error writing <path>:
            // " in front.
            EXPECT_EQ(capture.Texts(), written ? QStringList() : QStringList{QStringLiteral("Error writing ") + path
                                                                             + QStringLiteral(": ") + expected});
            if (!written) {
                EXPECT_EQ(Bytes(path), old);
            }
        }
    }
}
