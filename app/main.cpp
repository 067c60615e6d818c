// Program body: creates the application and the main window and runs the message loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    // The program places its own tool windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tropolog"));

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Tropolog"));
    mainWindow.resize(1024, 700);
    mainWindow.show();
    return app.exec();
}
