#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;

// The program's one menu bar: File, Edit and Texture with their 30 entries,
// built once. Its menus and items are shared by every window that shows a
// menu bar, so a caption, enabled state or check mark set once shows
// everywhere; items are found by their unique names.
//
// The kind of an entry is told by Qt's own means: a menu's action has a
// menu(), a separator isSeparator(), the quit item has QAction::QuitRole and
// the application-menu item QAction::AboutRole; every other item NoRole.
class MenuBar1 : public QObject {
    Q_OBJECT
public:
    // The accessor: returns the one menu bar, building it on first use.
    static MenuBar1 &get();

    // The item (or menu's action) of that name; nullptr when there is none.
    QAction *item(const QString &name) const;
    // The same for an item that must exist: raises NilObjectException when
    // there is none.
    QAction &need(const char *name) const;
    QMenu *menu(const QString &name) const;
    // The three menus in order.
    QList<QMenu *> menus() const;
    // All 30 entries in the order they were built (menus' actions included).
    QList<QAction *> entries() const { return m_items; }
    // Gives the window a menu bar showing the shared menus.
    void attachTo(QMainWindow *window);

    // Two enabled items sharing a shortcut make Qt refuse the key as
    // ambiguous; the program's rule is that the first of them in menu-bar
    // order is chosen. Triggers that item; false when none is enabled.
    bool triggerFirstEnabled(const QKeySequence &shortcut);

    // Sets the switched items' texts of one language, in table order; the
    // texts already set stay when an item is missing.
    void applyTexts(bool english);

private:
    MenuBar1();
    ~MenuBar1() override;
    static void destroyInstance();
    QList<QMenu *> m_menus;
    QList<QAction *> m_items;
};
