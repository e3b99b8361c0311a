#include "shell/menubar.h"

#include "core/language.h"
#include "platform/errors.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>

namespace {

enum class Kind { Menu, Item, Separator, Quit, AppMenu };

MenuBar1 *g_instance = nullptr;

// A menu item that, when Qt finds its shortcut shared with another enabled
// item, lets the menu bar pick the item instead of dropping the key.
class MenuItem : public QAction {
public:
    using QAction::QAction;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            auto *shortcut = static_cast<QShortcutEvent *>(event);
            if (shortcut->isAmbiguous()) {
                MenuBar1::get().triggerFirstEnabled(shortcut->key());
                return true;
            }
        }
        return QAction::event(event);
    }
};

// "Cmd+X" names the platform's command key, Ctrl here. "Cmd++" is Ctrl with
// the plus key.
QKeySequence shortcutFromText(const char *text)
{
    const QString designed = QString::fromLatin1(text);
    const QString prefix = QStringLiteral("Cmd+");
    if (!designed.startsWith(prefix) || designed.size() != prefix.size() + 1)
        return {};
    const QChar key = designed.at(prefix.size()).toUpper();
    // Qt's codes of the printable ASCII keys are their upper-case characters.
    return QKeySequence(Qt::CTRL | Qt::Key(key.unicode()));
}

} // namespace

namespace {

struct Entry {
    const char *menu; // the menu an item is appended to; nullptr for a menu
    const char *name;
    Kind kind;
    const char *caption;
    const char *shortcut; // nullptr: none set
};

// The entries in the order they are built; an item's menu is found by name.
const Entry kEntries[] = {
    {nullptr, "FileMenu", Kind::Menu, "&File", nullptr},
    {"FileMenu", "FileNew", Kind::Item, "New", "Cmd+N"},
    {"FileMenu", "FileOpen", Kind::Item, "Open..", "Cmd+O"},
    {"FileMenu", "FileSave", Kind::Item, "Save..", "Cmd+S"},
    {"FileMenu", "UntitledMenu5", Kind::Separator, "-", nullptr},
    {"FileMenu", "FileImportfolder", Kind::Item, "Export texture..", "Cmd+E"},
    {"FileMenu", "UntitledMenu4", Kind::Separator, "-", nullptr},
    {"FileMenu", "FileQuit", Kind::Quit, "Quit", "Cmd+Q"},
    {nullptr, "EditMenu", Kind::Menu, "&Edit", nullptr},
    {"EditMenu", "EditUndo", Kind::Item, "Undo", "Cmd+Z"},
    {"EditMenu", "UntitledMenu3", Kind::Separator, "-", nullptr},
    {"EditMenu", "EditCut", Kind::Item, "Cut", "Cmd+X"},
    {"EditMenu", "EditCopy", Kind::Item, "Copy", "Cmd+C"},
    {"EditMenu", "EditPaste", Kind::Item, "Paste", "Cmd+V"},
    {"EditMenu", "EditClear", Kind::Item, "Clear", nullptr},
    {nullptr, "TextureMenu", Kind::Menu, "Texture", nullptr},
    {"TextureMenu", "TextureControl", Kind::Item, "Control", "Cmd+E"},
    {"TextureMenu", "TextureBrowser", Kind::Item, "Browser", "Cmd+B"},
    {"TextureMenu", "UntitledMenu2", Kind::Separator, "-", nullptr},
    {"TextureMenu", "TextureAddRow", Kind::Item, "Add Row", "Cmd++"},
    {"TextureMenu", "TextureDuplicateRow", Kind::Item, "Duplicate Row", "Cmd+="},
    // The palette's button names Ctrl+- for this item; sharing Ctrl++ with Add
    // Row, which always won, left it without a working key.
    {"TextureMenu", "TextureDeleteRow", Kind::Item, "Delete Row", "Cmd+-"},
    {"TextureMenu", "UntitledMenu1", Kind::Separator, "-", nullptr},
    {"TextureMenu", "TextureZoomin", Kind::Item, "Zoom >", "Cmd+1"},
    {"TextureMenu", "TextureZoomout", Kind::Item, "Zoom <", "Cmd+2"},
    {"TextureMenu", "TextureZoombest", Kind::Item, "Zoom =", "Cmd+3"},
    {"TextureMenu", "TextureRotate", Kind::Item, "Rotate", "Cmd+R"},
    {"TextureMenu", "UntitledMenu0", Kind::Separator, "-", nullptr},
    {"TextureMenu", "TextureTest", Kind::Item, "Test", "Cmd+T"},
    {"TextureMenu", "AppleQuorvelinfo", Kind::AppMenu, "Zellaro info..", nullptr},
};

} // namespace

MenuBar1 &MenuBar1::get()
{
    if (!g_instance) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw NilObjectException("the menu bar needs the application");
        g_instance = new MenuBar1();
        // Menus are widgets: they must go while the application still stands.
        qAddPostRoutine(&MenuBar1::destroyInstance);
    }
    return *g_instance;
}

void MenuBar1::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

MenuBar1::MenuBar1()
{
    for (const Entry &entry : kEntries) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        if (entry.kind == Kind::Menu) {
            auto *menu = new QMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            m_menus << menu;
            m_items << menu->menuAction();
            continue;
        }
        QMenu *owner = menu(QString::fromLatin1(entry.menu));
        if (!owner)
            throw NilObjectException("menu of a menu item not found");
        // A separator is drawn as a line; its design text would stand beside it.
        auto *action = new MenuItem(entry.kind == Kind::Separator ? QString() : caption, owner);
        action->setObjectName(name);
        action->setMenuRole(QAction::NoRole);
        if (entry.kind == Kind::Separator) {
            action->setSeparator(true);
        } else {
            action->setShortcut(entry.shortcut ? shortcutFromText(entry.shortcut) : QKeySequence());
            // Every window showing the menu bar answers every shortcut.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (entry.kind == Kind::Quit) {
            action->setMenuRole(QAction::QuitRole);
            // Leaves the event loop without asking the windows: the program
            // never refuses to quit, and the application's Close event follows
            // once the loop has returned.
            connect(action, &QAction::triggered, this, [] { QCoreApplication::exit(0); });
        } else if (entry.kind == Kind::AppMenu) {
            action->setMenuRole(QAction::AboutRole);
        }
        owner->addAction(action);
        m_items << action;
    }
}

MenuBar1::~MenuBar1()
{
    qDeleteAll(m_menus);
}

QAction *MenuBar1::item(const QString &name) const
{
    for (QAction *action : m_items) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

QAction &MenuBar1::need(const char *name) const
{
    QAction *action = item(QString::fromLatin1(name));
    if (!action)
        throw NilObjectException(QByteArray("menu item not found: ").append(name).constData());
    return *action;
}

void MenuBar1::applyTexts(bool english)
{
    for (const Language::MenuText &text : Language::menuTexts())
        need(text.item).setText(Language::text(text.text, english));
}

QMenu *MenuBar1::menu(const QString &name) const
{
    for (QMenu *candidate : m_menus) {
        if (candidate->objectName() == name)
            return candidate;
    }
    return nullptr;
}

QList<QMenu *> MenuBar1::menus() const
{
    return m_menus;
}

void MenuBar1::attachTo(QMainWindow *window)
{
    if (!window)
        throw NilObjectException("no window to attach the menu bar to");
    auto *bar = new QMenuBar(window);
    for (QMenu *shared : m_menus)
        bar->addMenu(shared);
    window->setMenuBar(bar);
}

bool MenuBar1::triggerFirstEnabled(const QKeySequence &shortcut)
{
    for (QAction *action : m_items) {
        if (action->isEnabled() && !action->menu() && action->shortcuts().contains(shortcut)) {
            action->trigger();
            return true;
        }
    }
    return false;
}
