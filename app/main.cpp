// Program body: the application, the long-lived forms in their fixed order, the message loop;
// the forms are destroyed in reverse order.
#include "frame/message_box.h"
#include "shell/main_window.h"
#include "shell/small_windows.h"
#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // The program places its own tool windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    InstallMessageBox();
    auto *splash = new T_Uvod;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    splash->StepProgress(1);
    QApplication::setApplicationName(QStringLiteral("Tropolog"));
    // Floating tool windows stay open while the main window closes: closing it ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    CreateForms([splash](int Steps) { splash->StepProgress(Steps); });
    splash->hide();
    delete splash;
    QObject::connect(MainWindow, &T_Tropolog::Closed, &app, &QCoreApplication::quit);
    MainWindow->show();
    if (MainWindow->TerminateRequested)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int result = app.exec();
    DestroyForms();
    return result;
}
