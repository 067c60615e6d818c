// Draws the keyer status window as it looks while a message is sent (PTT "TX", CW panel,
// monitor on, auto-repeat ticked) and saves a picture of it.
//   keyer_screenshot picture.png
#include "frame/dock_group.h"
#include "rig/custom_keyer.h"
#include "rig/keyer_status.h"
#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QSpinBox>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyer_screenshot picture.png\n");
        return 2;
    }
    TCustomKeyer keyer;
    T_KeyerStatus status;
    status.CurrentKeyer = [&keyer] { return &keyer; };
    status.FloatGroup();
    status.Group()->show();
    status.ShowPanelForMode(QStringLiteral("CW"));
    status.Hitrost->setValue(28);
    status.CWMonitor->setChecked(true);
    status.RepeatCheck->setChecked(true);
    status.ShowPTT(true);
    QWidget *window = status.Group()->window();
    window->resize(window->sizeHint().expandedTo(QSize(300, 110)));
    QApplication::processEvents();
    if (!window->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "keyer_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
