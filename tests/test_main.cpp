// Shared test main: runs every test inside an offscreen QApplication.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler PreviousHandler = nullptr;

// The offscreen platform warns about every raise and size hint a window test makes.
void QuietOffscreenWarnings(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    if (Text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (PreviousHandler)
        PreviousHandler(Type, Context, Text);
}

}

int main(int argc, char **argv)
{
    // Set before the QApplication exists; test discovery runs the binary without a display too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir;
    if (runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
    PreviousHandler = qInstallMessageHandler(QuietOffscreenWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
