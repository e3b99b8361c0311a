#pragma once

#include "shell/menubar.h"

#include <QAction>
#include <QMenu>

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
