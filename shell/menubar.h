#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

// The program's one menu bar: File, Edit and Texture with their 30 entries,
// built once. Its menus and items are shared by every window that shows a
// menu bar, so a caption, enabled state or check mark set once shows
// everywhere; items are found by their unique names.
class MenuBar1 : public QObject {
    Q_OBJECT
public:
    // The accessor: returns the one menu bar, building it on first use.
    static MenuBar1 &get();

    // The item (or menu's action) of that name; nullptr when there is none.
    QAction *item(const QString &name) const;
    QMenu *menu(const QString &name) const;
    // The three menus in order.
    QList<QMenu *> menus() const;
    // Gives the window a menu bar showing the shared menus.
    void attachTo(QMainWindow *window);

private:
    MenuBar1();
    struct Entry;
    QList<QMenu *> m_menus;
    QList<QAction *> m_items;
};

// Asks the application to recompute which menu items are enabled (its
// EnableMenuItems event). Windows call this after changes that affect it.
void requestMenuEnabling();
