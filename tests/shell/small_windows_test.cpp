// Version texts, the clock's picture, the About box's mail link and the shortcuts help.
#include "shell/clock_window.h"
#include "shell/small_windows.h"
#include "shell/version.h"
#include "test_support.h"
#include <QAction>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds a reader that fills in the four given numbers and reports success; its result is passed
// wherever a version reader is expected.
TVersionReader Version(int major, int minor, int release, int build)
{
    return [=](TFileVersion &v) {
        v = {major, minor, release, build};
        return true;
    };
}

// Fills in numbers yet reports failure, so the cases below show that a failed reader's values are
// not used and the texts fall back to question marks or -1.
bool Unreadable(TFileVersion &v)
{
    v = {7, 7, 7, 7};
    return false;
}

}

TEST(VersionText, NumbersAndDatesInTheirPlaces)
{
    // Each case pairs a reader with a build date given month first and a release number. The about
    // text joins the major and build numbers as the version and turns the date day first; the
    // exported text keeps the date as given. A null reader gives the same fallbacks as a failing
    // one.
    const struct {
        TVersionReader reader;
        const char *date;
        const char *number;
        const char *about;
        const char *exported;
    } cases[] = {
        {Version(2, 9, 8, 5), "03.14.2021", "300", "Version 2.5 release 300 on 14.03.2021.",
         "Test version 2.5 release 300 on 03.14.2021."},
        {Version(1, 0, 0, 12), "12.01.2026", "7", "Version 1.12 release 7 on 01.12.2026.",
         "Test version 1.12 release 7 on 12.01.2026."},
        {Unreadable, "03.14.2021", "300", "Version ?? build ??", "Test version -1.-1 release 300 on 03.14.2021."},
        {nullptr, "03.14.2021", "1", "Version ?? build ??", "Test version -1.-1 release 1 on 03.14.2021."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.about);
        EXPECT_EQ(GetVersionText(c.reader, QLatin1String(c.date), QLatin1String(c.number)), QLatin1String(c.about));
        EXPECT_EQ(ExportVersionText(c.reader, QLatin1String(c.date), QLatin1String(c.number)), QLatin1String(c.exported));
    }
    EXPECT_EQ(GetExeMajorVersion(Unreadable), -1);
    EXPECT_EQ(GetExeBuildNumber(Unreadable), -1);
    EXPECT_EQ(GetExeBuildNumber(Version(2, 9, 8, 5)), 5);
    // The build stamps a date "mm.dd.yyyy".
    EXPECT_TRUE(QDate::fromString(CompileDate(), QStringLiteral("MM.dd.yyyy")).isValid()) << CompileDate().toStdString();
}

TEST(ClockWindow, ThePictureFitsTheTextsShown)
{
    // Expected sizes traced from the inputs: the number alone gives 30+5 by 10+5, the time alone
    // 44+5 by 12+5, and both give the wider 44+5 by 10+12+7. With neither text, the current size
    // comes back unchanged.
    const QSize current(50, 40), number(30, 10), time(44, 12);
    const struct {
        bool showNumber, showTime;
        QSize size;
    } cases[] = {{true, true, QSize(49, 29)}, {true, false, QSize(35, 15)}, {false, true, QSize(49, 17)},
                 {false, false, current}};
    for (const auto &c : cases)
        EXPECT_EQ(ClockPictureSize(current, number, time, c.showNumber, c.showTime), c.size)
            << c.showNumber << c.showTime;

    // With both texts hidden the window keeps its last picture.
    T_Clock clock(nullptr, nullptr);
    clock.resize(200, 100);
    clock.show();
    clock.SetTexts(QStringLiteral("#123"), QStringLiteral("12:34"));
    // grab renders the widget at once, so the picture reflects the texts just set without waiting
    // for a paint event.
    clock.grab();
    const QSize both = clock.Picture.size();
    EXPECT_GT(both.height(), clock.Clock->height());
    clock.ShowQSOnumber->trigger();
    clock.ShowTime->trigger();
    clock.grab();
    EXPECT_EQ(clock.Picture.size(), both);
}

TEST(AboutBox, TheMailLinkOpensAMailWithTheProgramAsSubject)
{
    EXPECT_EQ(MailToText(QStringLiteral("a@b.example")), QStringLiteral("mailto:a@b.example?subject=Tropolog&Body="));
    QStringList opened;
    // OpenLink is a static hook, so here it records each URL instead of opening one. It is reset
    // at the end so that later tests do not keep a recorder that points into this test's local
    // list.
    T_AboutBox::OpenLink = [&](const QString &url) { opened << url; };
    T_AboutBox box;
    box.LabelEmail->setText(QStringLiteral("x@y.example"));
    box.LabelWebPage->setText(QStringLiteral("http://localhost/"));
    QTest::mouseClick(box.LabelEmail, Qt::LeftButton);
    QTest::mouseClick(box.LabelWebPage, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{"mailto:x@y.example?subject=Tropolog&Body=", "http://localhost/"}));
    T_AboutBox::OpenLink = nullptr;
}

TEST(KeyboardShortcuts, AnyKeyClosesTheHelp)
{
    for (int key : {int(Qt::Key_A), int(Qt::Key_Escape), int(Qt::Key_F5), int(Qt::Key_Space)}) {
        T_KeyboardShortcuts help;
        // The key is sent once exec has started its event loop. The two-second done(99) ends a
        // dialog that ignored the key, so such a failure shows as 99 instead of a hung test. Both
        // timers use the dialog as context and are dropped when it is destroyed.
        QTimer::singleShot(0, &help, [&help, key] { QTest::keyClick(&help, Qt::Key(key)); });
        QTimer::singleShot(2000, &help, [&help] { help.done(99); });
        EXPECT_NE(help.exec(), 99) << key;
    }
}
