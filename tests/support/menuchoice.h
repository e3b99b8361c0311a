#pragma once

#include "shell/menubar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// Chooses a menu item as the user does: the item's menu is about to be
// shown, which runs the enabling, then the item is chosen; false when it is
// not enabled.
inline bool chooseMenuItem(const char *name)
{
    QAction *action = MenuBar1::get().item(QString::fromLatin1(name));
    if (!action)
        return false;
    for (QMenu *menu : MenuBar1::get().menus()) {
        if (menu->actions().contains(action))
            emit menu->aboutToShow();
    }
    if (!action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// The menu that holds the item (or nullptr).
inline QMenu *menuHolding(const char *name)
{
    QAction *action = MenuBar1::get().item(QString::fromLatin1(name));
    for (QMenu *menu : MenuBar1::get().menus()) {
        if (action && menu->actions().contains(action))
            return menu;
    }
    return nullptr;
}

// Opens the menu that holds the item with a click on its title in the
// window's menu bar; the menu as it pops up, or nullptr.
inline QMenu *openMenuOf(QMainWindow &window, const char *name)
{
    QMenu *menu = menuHolding(name);
    if (!menu)
        return nullptr;
    QMenuBar *bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return nullptr;
    return menu;
}

// Chooses the item with the mouse through the window's menu bar, as the user
// does; false when its menu did not open or the item was not enabled.
inline bool clickMenuItem(QMainWindow &window, const char *name)
{
    QMenu *menu = openMenuOf(window, name);
    if (!menu)
        return false;
    QAction *action = MenuBar1::get().item(QString::fromLatin1(name));
    const bool enabled = action->isEnabled();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    if (menu->isVisible())
        menu->close();
    return enabled;
}
