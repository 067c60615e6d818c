// Pictures of the options dialog's pages, the About box, the clock and the shortcuts help, each
// window grabbed as it shows on the display (run under a virtual X display by
// scripts/screenshot-options).
//   shell_pictures <folder>
#include "entry/options_form.h"
#include "shell/clock_window.h"
#include "shell/small_windows.h"
#include "shell/version.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {

bool Save(QWidget &Window, const QString &File)
{
    Window.show();
    // Waits up to five seconds for the window to be shown on the display; an unexposed window is
    // not grabbed and counts as a failure.
    if (!QTest::qWaitForWindowExposed(&Window, 5000))
        return false;
    // A further 200 ms lets pending paints land before the grab.
    QTest::qWait(200);
    return Window.grab().save(File);
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: shell_pictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = QDir().mkpath(folder.path());
    {
        T_Options options;
        for (int i = 0; i < options.PageControl->count(); ++i) {
            // Hidden tabs get no picture.
            if (!options.PageControl->isTabVisible(i))
                continue;
            options.PageControl->setCurrentIndex(i);
            QString name = options.PageControl->tabText(i);
            // Spaces become dashes, so a tab named "Serial port" is saved as
            // options-Serial-port.png.
            name.replace(QLatin1Char(' '), QLatin1Char('-'));
            // Save comes before && ok, so every page is still grabbed after an earlier failure
            // while ok stays false.
            ok = Save(options, folder.filePath(QStringLiteral("options-%1.png").arg(name))) && ok;
        }
    }
    {
        T_AboutBox about;
        about.Version->setText(GetVersionText());
        ok = Save(about, folder.filePath(QStringLiteral("about.png"))) && ok;
    }
    {
        T_Clock clock(nullptr, nullptr);
        clock.resize(260, 150);
        clock.SetTexts(QStringLiteral("#123"), QStringLiteral("12:34"));
        ok = Save(clock, folder.filePath(QStringLiteral("clock.png"))) && ok;
    }
    {
        T_KeyboardShortcuts help;
        ok = Save(help, folder.filePath(QStringLiteral("keyboard-shortcuts.png"))) && ok;
    }
    // Exit 1 when the folder could not be made or any picture failed.
    return ok ? 0 : 1;
}
