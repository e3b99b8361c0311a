#pragma once

#include "shell/menubar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QtTest>

// The frame the design gives the program's fixed windows: of one kind, not
// resizable by the user, a minimise button, never a maximise one, a close
// button only where asked for, and the program's three menus. A failure here
// returns from this function only: check QTest::currentTestFailed() after it.
inline void verifyFixedFrame(QMainWindow &window, Qt::WindowType kind, bool closeButton)
{
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY((flags & Qt::WindowType_Mask) == kind);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeButton);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QCOMPARE(window.menuBar()->actions(), QList<QAction *>({MenuBar1::get().item("FileMenu"),
                                                             MenuBar1::get().item("EditMenu"),
                                                             MenuBar1::get().item("TextureMenu")}));
}
