/*
 * Checks the menu bar that MenuBar1::get() hands out, one instance shared by every test function
 * here. A table-driven test compares each of the 30 entries against its expected position, kind,
 * caption and shortcut. Other tests cover lookups by name, that get() returns the same object each
 * time, and that attaching the bar to two windows gives each its own QMenuBar showing the same
 * menu actions. The rest check which item a key fires when two items share it, and that
 * application-wide shortcuts fire from any shown window. Tests that change a caption or an item's
 * enabled state set it back, because later tests see the same instance.
 */
#include "shell/menubar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

// The menu bar on its own: its entries, their kinds and shortcuts, its
// sharing between windows and the rule for shortcuts that two items share.
class TestMenuBar : public QObject {
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void menusInOrder();
    void everyNameOnce();
    void builtOnce();
    void sharedBetweenWindows();
    void sharedShortcut_data();
    void sharedShortcut();
    void shortcutReachesEveryWindow();

private:
    QString triggeredBy(QMainWindow &window, const QKeySequence &keys);
};

namespace {
// Maps an action to the kind column of entries_data(). The tests run in a fixed order: a submenu's
// action is reported as "menu" whatever its role, and a separator is caught before the role
// switch.
QString kindName(QAction *action)
{
    if (action->menu())
        return QStringLiteral("menu");
    // A separator would otherwise fall to the role switch and could read as "plain".
    if (action->isSeparator())
        return QStringLiteral("separator");
    switch (action->menuRole()) {
    case QAction::QuitRole: return QStringLiteral("quit");
    case QAction::AboutRole: return QStringLiteral("application menu");
    // Qt gives a new QAction TextHeuristicRole, not NoRole, so an entry reading "plain" must have
    // had NoRole set on it. A default-role item would read "other role".
    case QAction::NoRole: return QStringLiteral("plain");
    default: return QStringLiteral("other role");
    }
}

// Actions of the menu bar in the order a user sees them: each menu, then its
// items.
QList<QAction *> shownInOrder()
{
    // Each menu's own action comes before its items. For example, FileMenu is 0, FileNew 1,
    // FileQuit 7, EditMenu 8 and TextureMenu 15, matching the table's positions.
    QList<QAction *> shown;
    for (QMenu *menu : MenuBar1::get().menus()) {
        shown << menu->menuAction();
        shown << menu->actions();
    }
    return shown;
}
} // namespace

void TestMenuBar::entries_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    const QString file = QStringLiteral("FileMenu");
    const QString edit = QStringLiteral("EditMenu");
    const QString texture = QStringLiteral("TextureMenu");
    const QString menu = QStringLiteral("menu");
    const QString plain = QStringLiteral("plain");
    const QString separator = QStringLiteral("separator");
    struct Row {
        const char *name;
        QString menu;
        QString kind;
        const char *caption;
        QKeySequence shortcut;
    };
    // The rows' order is the expected order: position is counted from it, not written out.
    const Row rows[] = {
        {"FileMenu", QString(), menu, "&File", {}},
        {"FileNew", file, plain, "New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"FileOpen", file, plain, "Open..", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"FileSave", file, plain, "Save..", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"UntitledMenu5", file, separator, "", {}},
        {"FileImportfolder", file, plain, "Export texture..", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"UntitledMenu4", file, separator, "", {}},
        {"FileQuit", file, QStringLiteral("quit"), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"EditMenu", QString(), menu, "&Edit", {}},
        {"EditUndo", edit, plain, "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"UntitledMenu3", edit, separator, "", {}},
        {"EditCut", edit, plain, "Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"EditCopy", edit, plain, "Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"EditPaste", edit, plain, "Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"EditClear", edit, plain, "Clear", {}},
        {"TextureMenu", QString(), menu, "Texture", {}},
        {"TextureControl", texture, plain, "Control", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"TextureBrowser", texture, plain, "Browser", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"UntitledMenu2", texture, separator, "", {}},
        {"TextureAddRow", texture, plain, "Add Row", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"TextureDuplicateRow", texture, plain, "Duplicate Row", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"TextureDeleteRow", texture, plain, "Delete Row", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"UntitledMenu1", texture, separator, "", {}},
        {"TextureZoomin", texture, plain, "Zoom >", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"TextureZoomout", texture, plain, "Zoom <", QKeySequence(Qt::CTRL | Qt::Key_2)},
        {"TextureZoombest", texture, plain, "Zoom =", QKeySequence(Qt::CTRL | Qt::Key_3)},
        {"TextureRotate", texture, plain, "Rotate", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"UntitledMenu0", texture, separator, "", {}},
        {"TextureTest", texture, plain, "Test", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"AppleQuorvelinfo", texture, QStringLiteral("application menu"), "Zellaro info..", {}},
    };
    int position = 0;
    for (const Row &row : rows) {
        QTest::newRow(row.name) << position++ << row.menu << row.kind << QString::fromUtf8(row.caption)
                                << row.shortcut;
    }
}

void TestMenuBar::entries()
{
    QFETCH(int, position);
    QFETCH(QString, menu);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    // The row's tag is the object name being looked up, so each row name must match an item's
    // objectName exactly.
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QAction *action = MenuBar1::get().item(name);
    QVERIFY(action);
    QCOMPARE(action->objectName(), name);
    QCOMPARE(kindName(action), kind);
    // entries() must list actions in the same order as the visible bar, so both indexOf checks
    // land on the same position.
    QCOMPARE(MenuBar1::get().entries().indexOf(action), position);
    QCOMPARE(shownInOrder().indexOf(action), position);
    // Menus are checked through their QMenu title and the menu() lookup. Other items are checked
    // through their text and their membership in the menu named by the row's menu column, which is
    // empty for menus.
    if (kind == QLatin1String("menu")) {
        QCOMPARE(action->menu()->title(), caption);
        QCOMPARE(MenuBar1::get().menu(name), action->menu());
    } else {
        QCOMPARE(action->text(), caption);
        QVERIFY(MenuBar1::get().menu(menu)->actions().contains(action));
    }
    QCOMPARE(action->shortcut(), shortcut);
    // Application scope lets a key fire whichever window has focus; shortcutReachesEveryWindow
    // relies on this.
    if (!shortcut.isEmpty())
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    // Every entry starts enabled. sharedShortcut disables items only for a moment and sets them
    // back.
    QVERIFY(action->isEnabled());
}

void TestMenuBar::menusInOrder()
{
    const QList<QMenu *> menus = MenuBar1::get().menus();
    QCOMPARE(menus.size(), 3);
    const QStringList names = {QStringLiteral("FileMenu"), QStringLiteral("EditMenu"), QStringLiteral("TextureMenu")};
    // Item counts are File 7, Edit 6 and Texture 14, separators included. With the 3 menu actions
    // that gives the 30 entries below.
    const QList<int> sizes = {7, 6, 14};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(menus[i]->objectName(), names[i]);
        QCOMPARE(menus[i]->actions().size(), sizes[i]);
    }
    QCOMPARE(MenuBar1::get().entries().size(), 30);
}

void TestMenuBar::everyNameOnce()
{
    // Lookups by name are what every other part relies on: no name may stand
    // twice, and none may be left unnamed.
    QHash<QString, int> seen;
    for (QAction *action : shownInOrder())
        ++seen[action->objectName()];
    // Thirty distinct names means no two actions share one, since shownInOrder() yields exactly
    // the 30 entries.
    QCOMPARE(seen.size(), 30);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    QVERIFY(!seen.contains(QString()));
    QCOMPARE(MenuBar1::get().item(QStringLiteral("NoSuchItem")), nullptr);
    // menu() finds menus only: the name of a plain item gives null, just as an unknown name does
    // for item().
    QCOMPARE(MenuBar1::get().menu(QStringLiteral("FileNew")), nullptr);
}

void TestMenuBar::builtOnce()
{
    // The same object and the same action pointer on a second get() show the bar is built once,
    // not rebuilt per call.
    MenuBar1 &first = MenuBar1::get();
    QAction *save = first.item(QStringLiteral("FileSave"));
    QCOMPARE(&MenuBar1::get(), &first);
    QCOMPARE(MenuBar1::get().item(QStringLiteral("FileSave")), save);
}

void TestMenuBar::sharedBetweenWindows()
{
    QMainWindow one;
    QMainWindow two;
    MenuBar1::get().attachTo(&one);
    MenuBar1::get().attachTo(&two);
    // Each window gets a bar of its own, yet both list the very same three menu actions, so a
    // change to one action shows in both.
    QVERIFY(one.menuBar() != two.menuBar());
    for (QMainWindow *window : {&one, &two}) {
        const QList<QAction *> shown = window->menuBar()->actions();
        QCOMPARE(shown.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shown[i], MenuBar1::get().menus()[i]->menuAction());
    }
    // A caption set once is the caption in both windows.
    QAction *file = MenuBar1::get().item(QStringLiteral("FileMenu"));
    file->setText(QStringLiteral("Archivio"));
    QCOMPARE(one.menuBar()->actions().first()->text(), QStringLiteral("Archivio"));
    QCOMPARE(two.menuBar()->actions().first()->text(), QStringLiteral("Archivio"));
    // Restores the caption because the instance outlives this test, and entries() expects the menu
    // titled "&File".
    file->setText(QStringLiteral("&File"));
}

// Returns the object names of the entries the key fired, comma-joined in firing order, for example
// "FileImportfolder". It returns an empty string when nothing fired.
QString TestMenuBar::triggeredBy(QMainWindow &window, const QKeySequence &keys)
{
    QString triggered;
    // Each connection is tied to this local object, so all of them drop when the function returns.
    // Each call then counts only its own key press, and the captured reference to triggered is
    // never used after return.
    QObject listening;
    // Listening on every entry, not just the ones under test, lets an item that fires unexpectedly
    // show up in the result.
    for (QAction *action : MenuBar1::get().entries()) {
        connect(action, &QAction::triggered, &listening, [&triggered, action] {
            triggered += (triggered.isEmpty() ? QString() : QStringLiteral(",")) + action->objectName();
        });
    }
    QTest::keySequence(&window, keys);
    return triggered;
}

void TestMenuBar::sharedShortcut_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("firstEnabled");
    QTest::addColumn<bool>("secondEnabled");
    QTest::addColumn<QString>("expected");

    // Ctrl+E belongs to both FileImportfolder and TextureControl in the entries table, and Ctrl++
    // belongs to TextureAddRow alone.
    const QKeySequence e(Qt::CTRL | Qt::Key_E);
    const QKeySequence plus(Qt::CTRL | Qt::Key_Plus);
    const QString exportItem = QStringLiteral("FileImportfolder");
    const QString control = QStringLiteral("TextureControl");
    const QString add = QStringLiteral("TextureAddRow");
    const QString del = QStringLiteral("TextureDeleteRow");
    // With both holders enabled, the File item is the one that fires. A disabled holder is passed
    // over, and the key then goes to the other holder.
    QTest::newRow("Ctrl+E, both enabled") << e << exportItem << control << true << true << exportItem;
    QTest::newRow("Ctrl+E, only Control") << e << exportItem << control << false << true << control;
    QTest::newRow("Ctrl+E, only Export") << e << exportItem << control << true << false << exportItem;
    QTest::newRow("Ctrl+E, neither") << e << exportItem << control << false << false << QString();
    QTest::newRow("Ctrl++, both enabled") << plus << add << del << true << true << add;
    // Delete Row has a key of its own: Ctrl++ never reaches it.
    QTest::newRow("Ctrl++, only Delete Row") << plus << add << del << false << true << QString();
}

void TestMenuBar::sharedShortcut()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, firstEnabled);
    QFETCH(bool, secondEnabled);
    QFETCH(QString, expected);

    QMainWindow window;
    MenuBar1::get().attachTo(&window);
    window.show();
    // Key events only reach a window that is shown, so the test waits until it is exposed before
    // pressing anything.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    MenuBar1::get().item(first)->setEnabled(firstEnabled);
    MenuBar1::get().item(second)->setEnabled(secondEnabled);
    // Pressed twice: Qt hands an ambiguous key to each holder in turn.
    const QString once = triggeredBy(window, keys);
    const QString twice = triggeredBy(window, keys);
    // The items are re-enabled before the comparisons, since a failing QCOMPARE returns at once
    // and would otherwise leave them disabled for later rows and tests.
    MenuBar1::get().item(first)->setEnabled(true);
    MenuBar1::get().item(second)->setEnabled(true);

    // Both presses must give the same answer, so the holder that fires is chosen by a fixed rule
    // rather than in turn.
    QCOMPARE(once, expected);
    QCOMPARE(twice, expected);
}

void TestMenuBar::shortcutReachesEveryWindow()
{
    QMainWindow one;
    QMainWindow two;
    MenuBar1::get().attachTo(&one);
    MenuBar1::get().attachTo(&two);
    one.show();
    two.show();
    // Only the second window is awaited, as it is shown last.
    QVERIFY(QTest::qWaitForWindowExposed(&two));
    const QKeySequence rotate(Qt::CTRL | Qt::Key_R);
    QCOMPARE(triggeredBy(one, rotate), QStringLiteral("TextureRotate"));
    QCOMPARE(triggeredBy(two, rotate), QStringLiteral("TextureRotate"));
    // With one window hidden, the key sent to the other still fires the item, so the shortcut is
    // not bound to the first window attached.
    one.hide();
    QCOMPARE(triggeredBy(two, rotate), QStringLiteral("TextureRotate"));
}

// QTEST_MAIN creates the application object that the windows, menus and key events here need.
QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
