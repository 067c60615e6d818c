// Shared pieces of the window-frame tests: a main window with the dock site, a temporary
// INI file, and printing of rectangles.
#pragma once
#include "frame/dock_site.h"
#include "frame/window_geometry.h"
#include <QApplication>
#include <QMouseEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const TWinRect &r, std::ostream *out)
{
    *out << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
}

// A main window whose client area is the dock site "DockSite1".
class TTestMainWindow : public QMainWindow {
public:
    TTestMainWindow()
    {
        setObjectName(QStringLiteral("_Tropolog"));
        DockSite1 = new TVestaDockSite(this);
        DockSite1->setObjectName(QStringLiteral("DockSite1"));
        setCentralWidget(DockSite1);
        setGeometry(20, 20, 600, 400);
    }
    TVestaDockSite *DockSite1;
};

// A mouse move with no button held, sent straight to the widget (QTest moves the real cursor
// then, and the window under it depends on the platform's stacking).
inline void Hover(QWidget *Widget, QPoint Pos)
{
    QMouseEvent event(QEvent::MouseMove, Pos, Widget->mapToGlobal(Pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &event);
}

// Hosts free themselves with deleteLater.
inline void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        IniName = Dir.filePath(QStringLiteral("Tropolog.ini"));
        Main = new TTestMainWindow;
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
    }
    void TearDown() override
    {
        delete Main;
        FlushDeletes();
    }

    QTemporaryDir Dir;
    QString IniName;
    TTestMainWindow *Main = nullptr;
};
