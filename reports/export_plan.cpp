/*
 * Turns the export wizard's choice into an ordered list of files and then writes them.
 * MakeExportPlan adds EDI files first, then report files, then ADIF files, and stops at the first
 * blank name or at two entries with the same path. A single report file appears as one band-0
 * entry followed by path-less entries for its bands. WriteExportPlan walks the plan in that order,
 * writing each file with a path at once. It gathers the path-less report bands and writes them to
 * the band-0 path after the loop.
 */
#include "reports/export_plan.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include "reports/adif.h"
#include "reports/contest_report.h"
#include <QDir>
#include <QHash>

namespace {

// The kind's word in error messages; an unknown value gives an empty word.
const char *KindName(TExportKind kind)
{
    switch (kind) {
    case TExportKind::EDI: return "EDI";
    case TExportKind::Report: return "report";
    case TExportKind::ADIF: return "ADIF";
    }
    return "";
}

// For example "ADIF file of all bands" for band 0, otherwise the band's name after "of".
QString FileLabel(const TPlannedFile &file)
{
    return QStringLiteral("%1 file of %2")
        .arg(QLatin1String(KindName(file.Kind)), file.Band ? BandName(file.Band) : QStringLiteral("all bands"));
}

}

QString PlannedPath(const QString &Folder, const QString &Name, const QString &Extension)
{
    // cleanPath makes "dir//x.edi" and "dir/./x.edi" the same text, so the clash check below sees
    // them as one path.
    return QDir::cleanPath(QDir(Folder).filePath(Name + Extension));
}

bool MakeExportPlan(const TExportChoice &Choice, QList<TPlannedFile> &Plan, QString &Error)
{
    Plan.clear();
    Error.clear();
    // Bands go in order 1 to LastBand. An unticked band is skipped even with a blank name. A
    // ticked band whose name is only spaces stops the plan. The name is used as typed, without
    // trimming.
    auto perBand = [&](const TExportChoice::TKindChoice &kind, TExportKind type, const char *extension) {
        for (TBandIndex n = 1; n <= TExportChoice::LastBand; ++n) {
            if (!kind.Bands[n])
                continue;
            if (kind.Names[n].trimmed().isEmpty()) {
                Error = QStringLiteral("The %1 file of %2 has no name.").arg(QLatin1String(KindName(type)), BandName(n));
                return false;
            }
            Plan << TPlannedFile{n, type, PlannedPath(kind.Folder, kind.Names[n], QLatin1String(extension))};
        }
        return true;
    };
    auto single = [&](const TExportChoice::TKindChoice &kind, TExportKind type) {
        // The typed path gets no extension added, unlike the per-band names.
        if (kind.SingleFile.trimmed().isEmpty()) {
            Error = QStringLiteral("The %1 file of all bands has no name.").arg(QLatin1String(KindName(type)));
            return false;
        }
        Plan << TPlannedFile{0, type, QDir::cleanPath(kind.SingleFile)};
        return true;
    };
    // The order EDI, report, ADIF set here is the order WriteExportPlan writes in.
    if (Choice.EDI.On && !perBand(Choice.EDI, TExportKind::EDI, ".edi"))
        return false;
    if (Choice.Report.On) {
        if (Choice.Report.Single) {
            if (!single(Choice.Report, TExportKind::Report))
                return false;
            // The bands of the single file, without paths of their own.
            for (TBandIndex n = 1; n <= TExportChoice::LastBand; ++n)
                if (Choice.Report.Bands[n])
                    Plan << TPlannedFile{n, TExportKind::Report, QString()};
        } else if (!perBand(Choice.Report, TExportKind::Report, ".rep")) {
            return false;
        }
    }
    if (Choice.ADIF.On) {
        if (Choice.ADIF.Single) {
            if (!single(Choice.ADIF, TExportKind::ADIF))
                return false;
        } else if (!perBand(Choice.ADIF, TExportKind::ADIF, ".adi")) {
            return false;
        }
    }
    // Paths are compared as exact text after cleanPath. The path-less band entries of a single
    // report are skipped because they share the band-0 path.
    QHash<QString, TPlannedFile> paths;
    for (const TPlannedFile &file : std::as_const(Plan)) {
        if (file.Path.isEmpty())
            continue;
        const auto it = paths.constFind(file.Path);
        if (it != paths.constEnd()) {
            // Names the earlier file first, then the later one, e.g. "The EDI file of <band> and
            // the report file of <band> would both be …".
            Error = QStringLiteral("The %1 and the %2 would both be %3.").arg(FileLabel(*it), FileLabel(file), file.Path);
            return false;
        }
        paths.insert(file.Path, file);
    }
    return true;
}

bool WriteExportPlan(const QList<TPlannedFile> &Plan, const TExportSources &Sources, const TMessageFunction &Message)
{
    // current is set before each file, so an exception caught below is reported against the file
    // being written.
    TCustomLog &log = *Sources.Log;
    QString current;  // the file being written, for the message
    auto fail = [&](const QString &reason) {
        Message(QStringLiteral("Error writing %1: %2").arg(current, reason), mtError, mbOK);
        return false;
    };
    try {
        QString singleReport;
        QStringList reportLines;
        for (const TPlannedFile &file : Plan) {
            current = file.Path;
            QString error;
            switch (file.Kind) {
            case TExportKind::EDI: {
                TTextFileWriter writer;
                // A failed Close also counts as failure, so an error flushing the last lines is
                // reported.
                if (!writer.Open(file.Path))
                    return fail(writer.ErrorText());
                auto query = OpenEdiBandQuery(log, BandName(file.Band));
                if (!ExportBandEDI(writer, *query, log, Sources.Header, Sources.ProgramName, Sources.VersionText,
                                   file.Band)
                    || !writer.Close())
                    return fail(writer.ErrorText());
                break;
            }
            case TExportKind::Report:
                // The band-0 entry only records where the single report goes; its text is
                // assembled from the band entries after it.
                if (file.Band == 0) {
                    singleReport = file.Path;
                    break;
                }
                {
                    const QStringList lines = BandReportLines(
                        log, HeaderReportStation(Sources.Header, file.Band, Sources.ProgramName, Sources.VersionText),
                        *Sources.Countries, *Sources.PrefixTable);
                    if (file.Path.isEmpty()) {  // a band of the single file
                        // Three empty lines separate the bands' reports; none go before the first
                        // one.
                        if (!reportLines.isEmpty())
                            reportLines << QString() << QString() << QString();
                        reportLines << lines;
                    } else if (!WriteExportFile(file.Path, lines, &error)) {
                        return fail(error);
                    }
                }
                break;
            case TExportKind::ADIF: {
                // A band reads through the EDI band query. Band 0 reads the whole contest table
                // ordered by date, time, sent number and call. The query is released before the
                // reading is committed, and the lines are built before both.
                TScoredReading reading(log, file.Band ? QStringList{BandName(file.Band)} : QStringList());
                std::unique_ptr<TQuery> query =
                    file.Band ? OpenEdiBandQuery(log, BandName(file.Band))
                              : log.NewQuery(QStringLiteral("SELECT * FROM %1 ORDER BY Date, Time, Sent_QSO_number, Call")
                                                 .arg(ContestTableName));
                const QStringList lines = ADIFQueryLines(*query, Sources.ProgramName, Sources.Header.ContestName);
                query.reset();
                reading.Commit();
                if (!WriteExportFile(file.Path, lines, &error))
                    return fail(error);
                break;
            }
            }
        }
        // The single report is written last of all, after every band has been added to
        // reportLines.
        if (!singleReport.isEmpty()) {
            current = singleReport;
            QString error;
            if (!WriteExportFile(singleReport, reportLines, &error))
                return fail(error);
        }
    } catch (const EDatabaseError &error) {
        return fail(error.Message());
    } catch (const EExportError &error) {
        return fail(error.Message());
    }
    return true;
}
