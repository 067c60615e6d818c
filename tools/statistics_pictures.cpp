// Pictures of the statistics window's pages, the short statistics, the QSO map and both layouts
// of the multiplier window, drawn on the display from a small sample contest with plain field
// maps. Usage: statistics_pictures <folder>
#include "core/contest_table.h"
#include "core/country_form.h"
#include "core/locator.h"
#include "core/prefixes.h"
#include "frame/vesta_settings.h"
#include "platform/database.h"
#include "reports/follow_windows.h"
#include "reports/gif_image.h"
#include "reports/paint_box.h"
#include "reports/statistics_form.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// Twenty rounds of event processing with 10 ms sleeps, about 200 ms, let queued layout and paint
// work run before a grab.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

bool Save(QWidget *Widget, const QString &Folder, const QString &Name)
{
    Settle();
    const QString file = QDir(Folder).filePath(Name + QStringLiteral(".png"));
    const bool ok = Widget->grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: statistics_pictures <folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The maps, the sample contest, the country table and the settings file all live in this
    // directory, which is removed when main returns.
    QTemporaryDir dir;
    const QString own = QStringLiteral("JN76TA");

    // Plain field maps with a grid of their squares.
    QDir(dir.path()).mkpath(QStringLiteral("Maps"));
    for (char a = 'I'; a <= 'K'; ++a)
        for (char b = 'M'; b <= 'O'; ++b) {
            QImage map(240, 240, QImage::Format_RGB32);
            map.fill(QColor(200 + (a - 'I') * 15, 225, 190 + (b - 'M') * 15));
            QPainter p(&map);
            p.setPen(QColor(150, 150, 150));
            for (int k = 0; k <= 240; k += 24) {
                p.drawLine(k, 0, k, 240);
                p.drawLine(0, k, 240, k);
            }
            p.setPen(Qt::black);
            p.drawText(4, 14, QString(QLatin1Char(a)) + QLatin1Char(b));
            p.end();
            // Each map is written as Maps/<two letters>.gif inside the temporary directory, the
            // folder MapsFolder points to below.
            WriteGif(map, dir.filePath(QStringLiteral("Maps/%1%2.gif").arg(QLatin1Char(a)).arg(QLatin1Char(b))));
        }

    const QString contest = dir.filePath(QStringLiteral("Sample.dat"));
    CreateLogTable(contest);
    auto db = OpenLogTable(contest);
    {
        const char *calls[] = {"S51A", "S52B", "9A1C", "OE3D", "DL1E", "OK1F", "HA5G", "I3H", "S53J", "S54K"};
        const char *locators[] = {"JN76PO", "JN75XT", "JN85AB", "JN88EF", "JN58TD", "JO70FE", "JN97KL", "JN65AB",
                                  "JN76HD", "JN86DR"};
        const char *exchanges[] = {"05", "61", "93", "12", "44", "05", "70", "88", "31", "02"};
        // :P is bound once and fills both QSO_points and QSO_distance with the same value.
        TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Mode, "
                                          "Received_Exchange, Received_WWL, QSO_points, QSO_distance) VALUES "
                                          "('2024-05-04', :Time, '144 MHz', :N, :Call, :Mode, :Ex, :WWL, :P, :P)")
                               .arg(ContestTableName));
        // Forty rows cycle through the ten calls and locators; for i = 13 the call is OE3D1, the
        // time 15:31 (hour 14 + 13/8, minute 91 mod 60), the mode SSB because 13 is not a multiple
        // of three, and the exchange "02" from index 39 mod 10.
        for (int i = 0; i < 40; ++i) {
            const QString wwl = QLatin1String(locators[i % 10]);
            insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(14 + i / 8, 2, 10, QLatin1Char('0'))
                                                        .arg(i * 7 % 60, 2, 10, QLatin1Char('0')));
            insert.BindInt(QStringLiteral("N"), i + 1);
            insert.BindText(QStringLiteral("Call"), QLatin1String(calls[i % 10]) + QString::number(i / 10));
            insert.BindText(QStringLiteral("Mode"), i % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
            insert.BindText(QStringLiteral("Ex"), QLatin1String(exchanges[(i * 3) % 10]));
            insert.BindText(QStringLiteral("WWL"), wwl);
            // Points come from QRB between the own locator JN76TA and the row's locator.
            insert.BindInt(QStringLiteral("P"), QRB(own, wwl));
            insert.Exec();
        }
    }
    QList<TCountryPrefix> countries;
    for (const char *p : {"S5", "9A", "OE", "DL", "OK", "HA", "I"})
        countries.append({QLatin1String(p), QLatin1String(p)});
    WriteCountryTable(dir.filePath(QStringLiteral("Country.dat")), countries);
    // The country form is built after the table file is written and is given that file's path.
    T_CountryForm countryForm(dir.filePath(QStringLiteral("Country.dat")));

    int failures = 0;
    T_Statistika statistics;
    statistics.OwnLocator = own;
    statistics.MapsFolder = dir.path();
    statistics.Countries = &countryForm;
    statistics.resize(760, 560);
    statistics.ShowStatistics(*db, QStringLiteral("144 MHz"), 20000);
    for (int page = 0; page < T_Statistika::PageCount; ++page) {
        statistics.PageControl->setCurrentIndex(page);
        // Pages are saved as statistics-00, statistics-01 and so on; a failed save adds one to
        // failures.
        failures += !Save(&statistics, out, QStringLiteral("statistics-%1").arg(page, 2, 10, QLatin1Char('0')));
    }

    T_ShortStatistics shortStatistics;
    // The reverse bearing shown is the Azimuth of JO70FE and the own locator, followed by a degree
    // sign.
    shortStatistics.ShowReverseBearing(QString::number(Azimuth(QStringLiteral("JO70FE"), own)) + QChar(0xB0));
    shortStatistics.Group()->resize(220, 50);
    shortStatistics.Group()->show();
    failures += !Save(shortStatistics.Group(), out, QStringLiteral("short-statistics"));

    T_QSOMap map;
    map.MapsFolder = dir.path();
    map.Group()->resize(260, 260);
    map.Group()->show();
    map.SetLocator(QStringLiteral("JN76TA"));
    failures += !Save(map.Group(), out, QStringLiteral("qso-map"));

    TVestaSettings settings(dir.filePath(QStringLiteral("Tropolog.ini")));
    QWidget owner;
    auto *multipliers = TVestaForm::Create<T_MultiplierWindow>(&owner, &settings);
    multipliers->LicenceYear = [] { return QStringLiteral("93"); };
    multipliers->resize(470, 260);
    multipliers->show();
    // The window is given the contest file filled above.
    multipliers->SetTableName(contest);
    failures += !Save(multipliers, out, QStringLiteral("multipliers-horizontal"));
    // The second picture is taken after HorizontalItem's action fires and the window is made tall
    // and narrow.
    multipliers->HorizontalItem->trigger();
    multipliers->resize(250, 480);
    failures += !Save(multipliers, out, QStringLiteral("multipliers-vertical"));
    delete multipliers;
    // Exit 0 only when every picture was written.
    return failures == 0 ? 0 : 1;
}
