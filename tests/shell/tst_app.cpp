/*
 * Tests the App object against real windows and FakeServices. Before each test, init makes a fresh
 * App through App::startUp. cleanup destroys it, closes the about and tiling-test windows, deletes
 * them through deferred deletion, removes the preferences and snapshot files and empties the row
 * list. Most tests run Event_Open first, then trigger menu actions, keys or document opening, and
 * compare Globali fields, window titles and what FakeServices recorded. observed() turns the
 * visible effects into one string per fact, so a test can diff the state before and after a
 * command.
 */
#include "shell/app.h"

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/filetypes.h"
#include "core/globali.h"
#include "editor/controls.h"
#include "editor/fintexture.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "editor/wintest.h"
#include "fakeservices.h"
#include "shell/info.h"
#include "shell/languageswitch.h"
#include "queuedevents.h"
#include "shell/menubar.h"
#include "testfiles.h"
#include "unreadablefile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <unistd.h>

namespace {

// Looks an action up by name on the MenuBar1 singleton; the names are Latin-1 literals.
QAction *item(const char *name)
{
    return MenuBar1::get().item(QString::fromLatin1(name));
}

// A document of the given rows, each 2 border, height h, tiles 30, 40, 50.
QByteArray document(const QList<int> &heights)
{
    // Each row starts from newRowFields, so only fields 0 to 4 are set here.
    std::vector<Globali::Row> rows;
    for (int h : heights) {
        Globali::Row row = Globali::newRowFields();
        row[0] = 2;
        row[1] = h;
        row[2] = 30;
        row[3] = 40;
        row[4] = 50;
        rows.push_back(row);
    }
    // One empty RowRefs per row, and the last row's index as the final argument, which is -1 for
    // an empty list.
    return DocumentFile::write(rows, std::vector<Globali::RowRefs>(rows.size()), int(rows.size()) - 1);
}

// The items Event_EnableMenuItems decides on; enabling checks each of them against the expected
// list, and the other tests force them all enabled.
const char *const kEditingItems[] = {
    "AppleQuorvelinfo", "FileNew", "FileOpen", "EditUndo", "TextureControl", "TextureBrowser",
    "TextureAddRow", "FileSave", "FileImportfolder", "TextureDuplicateRow", "TextureDeleteRow",
    "TextureRotate", "TextureTest", "TextureZoombest", "TextureZoomin", "TextureZoomout"};
// Items that enabling expects to find enabled and unchecked whatever the state.
const char *const kUntouchedItems[] = {"FileQuit", "EditCut", "EditCopy", "EditPaste", "EditClear",
                                       "FileMenu", "EditMenu", "TextureMenu"};

} // namespace

// The application object in this process: its start-up events, its quit, the
// menu bindings and the menus' enabling, over the real windows and a scripted
// desktop whose application folder is a temporary folder.
class TestApp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRun();
    void languageFromPreferences_data();
    void languageFromPreferences();
    void closeWritesPreferencesAndDeletesSnapshots();
    void pathReadBackAfterQuit_data();
    void pathReadBackAfterQuit();
    void bindings_data();
    void bindings();
    void undoReadsOnlyItsOwnSnapshot_data();
    void undoReadsOnlyItsOwnSnapshot();
    void unboundItems_data();
    void unboundItems();
    void enabling_data();
    void enabling();
    void enablingOnRequest();
    void shortcutsFollowTheState_data();
    void shortcutsFollowTheState();
    void fileMenuMnemonic_data();
    void fileMenuMnemonic();
    void openDocument_data();
    void openDocument();
    void documentArguments();
    void documentNamedInBytes();
    void documentsAfterOpen();
    void documentsWaitForAModalWindow();
    void unopenableDocumentsAreReported();
    void quitThroughTheMenu();

private:
    QString appFile(const char *name) const { return m_services.path(QString::fromLatin1(name)); }
    // The same path as the file system's bytes, as documents are handed over.
    QByteArray appPath(const char *name) const { return QFile::encodeName(appFile(name)); }
    // Fills ListBox1 with count lines from rowLine(200): the row count that enabling and the
    // shortcuts see.
    void setRows(int count);
    QStringList observed() const;

    // Its folder is the temporary application folder, and it records dialogs, beeps and messages;
    // cleanup calls forget() between tests.
    FakeServices m_services;
    std::unique_ptr<App> m_app;
};

void TestApp::init()
{
    m_app = App::startUp();
}

void TestApp::cleanup()
{
    // The App goes first, then the windows are closed and their deferred deletes delivered. The
    // next test then starts without leftover windows, files or rows.
    m_app.reset();
    m_services.forget();
    // peek() returns a window only if one was made, so cleanup never creates one just to close it.
    for (QWidget *window : {static_cast<QWidget *>(infoInstance().peek()), static_cast<QWidget *>(wintestInstance().peek())}) {
        if (window)
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char *name : {"zellaroprfs.txt", "zellaroundo.kq4", "zellarotemp.kq4"})
        QFile::remove(appFile(name));
    setRows(0);
}

void TestApp::setRows(int count)
{
    start().ListBox1->removeAll();
    for (int i = 0; i < count; ++i)
        start().ListBox1->addLine(Globali::rowLine(200));
}

// What the program shows of itself, to tell which command ran: the desktop's
// dialogs and beeps, the windows shown, the state and the document's rows.
QStringList TestApp::observed() const
{
    // A window that was never made counts as not shown and prints 0.
    const auto shown = [](QWidget *window) { return window && window->isVisible(); };
    QStringList rows;
    for (int i = 0; i < start().ListBox1->count(); ++i)
        rows << start().ListBox1->lineText(i);
    // One fact per string, so bindings can remove the entries a command left unchanged.
    return {QStringLiteral("open dialogs %1").arg(m_services.openTypes.size()),
            QStringLiteral("save dialogs %1").arg(m_services.saveRequests.size()),
            QStringLiteral("export dialogs %1").arg(m_services.exportTitles.size()),
            QStringLiteral("beeps %1").arg(m_services.beeps),
            QStringLiteral("about box %1").arg(shown(infoInstance().peek())),
            QStringLiteral("tiling test %1").arg(shown(wintestInstance().peek())),
            QStringLiteral("rotated %1").arg(Globali::ruotato),
            QStringLiteral("zoom %1").arg(Globali::zoom),
            QStringLiteral("control %1").arg(Globali::controllo),
            QStringLiteral("undo %1").arg(Globali::undoactive),
            QStringLiteral("rows ") + rows.join(QLatin1Char('|'))};
}

void TestApp::firstRun()
{
    // Each field gets the opposite of its start value, so every reset done by Event_Open is seen.
    Globali::zoom = 3;
    Globali::controllo = false;
    Globali::undoactive = true;
    Globali::undosi = false;
    Globali::lastlist = 4;
    // A picture here lets the test see Event_Open clear it.
    Globali::disegno = platform::newPicture(4, 4);
    m_app->Event_Open();

    QCOMPARE(Globali::zoom, 1);
    QCOMPARE(Globali::lastlist, 0);
    QVERIFY(Globali::controllo);
    QVERIFY(Globali::undosi);
    QVERIFY(!Globali::undoactive);
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!Globali::disegno);

    // English, and the catalogue folder "Browser" made beside the program.
    QCOMPARE(Globali::lingua, 1);
    QCOMPARE(item("FileMenu")->text(), QStringLiteral("&File"));
    QCOMPARE(item("TextureAddRow")->text(), QStringLiteral("Add row"));
    QCOMPARE(start().windowTitle(), QStringLiteral("Control"));
    QCOMPARE(browser().windowTitle(), QStringLiteral("Browser"));
    QVERIFY(!browser().isVisible());
    QVERIFY(QFileInfo(appFile("Browser")).isDir());
    QCOMPARE(QDir(modbrowser::cartpa), QDir(appFile("Browser")));

    // The start colours, truncated per channel, and on the swatches.
    QCOMPARE(Globali::colore[0], QColor(127, 127, 127));
    // Swatches 1 to 5 share one colour; swatch 0 differs.
    for (size_t k = 1; k < 6; ++k)
        QCOMPARE(Globali::colore[k], QColor(127, 63, 63));
    for (size_t k = 0; k < 6; ++k)
        QCOMPARE(start().color_t[k]->fillColor(), Globali::colore[k]);

    // The texture window, made here, stands at its place, titled, empty.
    QVERIFY(fintextureInstance().exists());
    QCOMPARE(fintexture().geometry().topLeft(), QPoint(228, 46));
    QCOMPARE(fintexture().windowTitle(), QStringLiteral("Texture"));
    QVERIFY(!fintexture().backdrop());

    // The built-in textures are the very pictures the accessors share.
    QVERIFY(!Globali::texture[0]);
    const Picture expected[] = {wood1(), wood2(), wood3(), marble1(), marble2(), marble3(), marble4(), marble5(),
                                marble6(), marble7(), marble8(), cls1(), cls2(), cls3(), cls4(), cls5(),
                                rock1(), rock2(), rock3(), rock4(), patch(), pyramid()};
    // Texture slot n holds expected[n - 1]; slot 0 stays empty.
    for (size_t n = 1; n <= 22; ++n) {
        QVERIFY(Globali::texture[n]);
        // The pointers are compared, not the pixels, so the slot must be the same shared picture.
        QCOMPARE(Globali::texture[n].get(), expected[n - 1].get());
    }
}

void TestApp::languageFromPreferences_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("title");
    QTest::newRow("1") << QByteArray("1") << 1 << QStringLiteral("&File") << QStringLiteral("Control");
    QTest::newRow("2") << QByteArray("2") << 2 << QStringLiteral("&Archivio") << QStringLiteral("Controlli");
    QTest::newRow("0") << QByteArray("0") << 0 << QStringLiteral("&Archivio") << QStringLiteral("Controlli");
    // An empty first line reads as language 0, which gets the same Italian titles as language 2.
    QTest::newRow("empty") << QByteArray() << 0 << QStringLiteral("&Archivio") << QStringLiteral("Controlli");
}

void TestApp::languageFromPreferences()
{
    QFETCH(QByteArray, firstLine);
    QFETCH(int, lingua);
    QFETCH(QString, fileMenu);
    QFETCH(QString, title);
    // The preferences layout: the language on the first line, two empty lines, then the catalogue
    // folder, as Event_Close writes it.
    fixture::writeFile(appFile("zellaroprfs.txt"), firstLine + "\n\n\n" + QDir(appFile("Browser")).path().toUtf8() + "\n");
    m_app->Event_Open();
    QCOMPARE(Globali::lingua, lingua);
    QCOMPARE(item("FileMenu")->text(), fileMenu);
    QCOMPARE(start().windowTitle(), title);
    // Titles that no language changes.
    QCOMPARE(item("EditMenu")->text(), QStringLiteral("&Edit"));
    QCOMPARE(item("TextureTest")->text(), QStringLiteral("Test"));
}

void TestApp::closeWritesPreferencesAndDeletesSnapshots()
{
    fixture::writeFile(appFile("zellaroprfs.txt"), "old contents that must go\nx\ny\nz\nw\n");
    fixture::writeFile(appFile("zellaroundo.kq4"), document({50}));
    fixture::writeFile(appFile("zellarotemp.kq4"), document({50}));
    Globali::lingua = 2;
    // A path with a blank and an accented letter; the expected file holds its UTF-8 bytes,
    // "\xc3\xb9" for the accented u.
    modbrowser::cartpa = QStringLiteral("/srv/trame e più");
    m_app->Event_Close();
    // The whole file is replaced: none of the old contents remain.
    QCOMPARE(fixture::fileContents(appFile("zellaroprfs.txt")), QByteArray("2\n\n\n/srv/trame e pi\xc3\xb9\n"));
    QVERIFY(!QFile::exists(appFile("zellaroundo.kq4")));
    QVERIFY(!QFile::exists(appFile("zellarotemp.kq4")));

    // Without snapshot files there is nothing to delete, and no harm done.
    App second;
    // A second App with no snapshot files left still closes, writing the same preferences.
    second.Event_Close();
    QCOMPARE(fixture::fileContents(appFile("zellaroprfs.txt")), QByteArray("2\n\n\n/srv/trame e pi\xc3\xb9\n"));
}

void TestApp::pathReadBackAfterQuit_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("cartpa");
    // An empty cartpa keeps whatever folder Event_Open resolved.
    QTest::newRow("resolved default") << 1 << QString();
    // Leading and trailing blanks must survive the round trip unchanged.
    QTest::newRow("blanks and accents") << 2 << QStringLiteral(" /home/zoë/le mie texture ");
}

void TestApp::pathReadBackAfterQuit()
{
    QFETCH(int, lingua);
    QFETCH(QString, cartpa);
    m_app->Event_Open();
    Globali::lingua = lingua;
    if (!cartpa.isEmpty())
        modbrowser::cartpa = cartpa;
    const QString written = modbrowser::cartpa;
    m_app->Event_Close();

    // Both globals are overwritten, so the comparison proves next.Event_Open read them back from
    // the file.
    modbrowser::cartpa = QStringLiteral("something else");
    Globali::lingua = 7;
    App next;
    next.Event_Open();
    QCOMPARE(Globali::lingua, lingua);
    QCOMPARE(modbrowser::cartpa, written);
}

void TestApp::bindings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QStringList>("changes");

    // A document of two rows, the first selected, at zoom 3, with a step to
    // undo.
    QTest::newRow("AppleQuorvelinfo") << "AppleQuorvelinfo" << false << QStringList{"about box 1"};
    QTest::newRow("FileOpen") << "FileOpen" << false << QStringList{"open dialogs 1"};
    QTest::newRow("FileSave") << "FileSave" << false << QStringList{"save dialogs 1"};
    QTest::newRow("FileNew") << "FileNew" << false << QStringList{"zoom 1", "undo 0", "rows "};
    QTest::newRow("FileImportfolder") << "FileImportfolder" << false << QStringList{"export dialogs 1"};
    QTest::newRow("EditUndo") << "EditUndo" << false << QStringList{"undo 0"};
    QTest::newRow("TextureRotate") << "TextureRotate" << false << QStringList{"rotated 1"};
    // Add row inserts a line from rowLine(200) after the selected row 0, giving 100, 200, 50.
    QTest::newRow("TextureAddRow") << "TextureAddRow" << false << QStringList{"rows 100 pixels/mm.|200 pixels/mm.|50 pixels/mm."};
    QTest::newRow("TextureControl") << "TextureControl" << true << QStringList{"control 1"};
    QTest::newRow("TextureBrowser") << "TextureBrowser" << false << QStringList{"control 0"};
    // The selected 100 row is duplicated just after itself.
    QTest::newRow("TextureDuplicateRow") << "TextureDuplicateRow" << false << QStringList{"rows 100 pixels/mm.|100 pixels/mm.|50 pixels/mm."};
    QTest::newRow("TextureDeleteRow") << "TextureDeleteRow" << false << QStringList{"rows 50 pixels/mm."};
    QTest::newRow("TextureTest") << "TextureTest" << false << QStringList{"tiling test 1"};
    // Zooming in moves zoom from 3 to 2, and zooming out moves it to 4.
    QTest::newRow("TextureZoomin") << "TextureZoomin" << false << QStringList{"zoom 2"};
    QTest::newRow("TextureZoomout") << "TextureZoomout" << false << QStringList{"zoom 4"};
    QTest::newRow("TextureZoombest") << "TextureZoombest" << false << QStringList{"zoom 1"};
}

// Each item reaches its own handler, told by what that handler alone does.
void TestApp::bindings()
{
    QFETCH(QString, name);
    QFETCH(bool, catalogue);
    QFETCH(QStringList, changes);
    m_app->Event_Open();
    fixture::writeFile(appFile("Two.kq4"), document({100, 50}));
    m_app->Event_OpenDocument(*platform::FolderItem::fromPath(appFile("Two.kq4")));
    Globali::rowList().setSelectedIndex(0);
    Globali::zoom = 3;
    Globali::undoactive = true;
    // Only the TextureControl case starts in catalogue mode, so switching to control shows up as a
    // change.
    if (catalogue)
        start().esegui_cat();
    const QStringList before = observed();

    QAction *action = MenuBar1::get().item(name);
    // Forced enabled so that the current enabling state cannot stop the trigger.
    action->setEnabled(true);
    action->trigger();
    QStringList after = observed();
    // Keeps only the entries that differ from before, in observed()'s order.
    after.removeIf([&before](const QString &entry) { return before.contains(entry); });
    QCOMPARE(after, changes);
}

void TestApp::undoReadsOnlyItsOwnSnapshot_data()
{
    QTest::addColumn<QString>("standing"); // what stands at the snapshot's name
    QTest::addColumn<QString>("rows");
    const QString two = QStringLiteral("100 pixels/mm.|50 pixels/mm.");
    // Only a snapshot written in place is restored: the rows 60, 70 and 80 replace the two open
    // rows.
    QTest::newRow("its own snapshot") << "own" << "60 pixels/mm.|70 pixels/mm.|80 pixels/mm.";
    QTest::newRow("a link to a document") << "link" << two;
    QTest::newRow("another account's document") << "foreign" << two;
}

// Another account that may write in the application's folder must not hand
// Undo a document of its own: the texture stays and there is nothing to undo.
void TestApp::undoReadsOnlyItsOwnSnapshot()
{
    QFETCH(QString, standing);
    QFETCH(QString, rows);
    m_app->Event_Open();
    fixture::writeFile(appFile("Two.kq4"), document({100, 50}));
    m_app->Event_OpenDocument(*platform::FolderItem::fromPath(appFile("Two.kq4")));
    const QByteArray planted = document({60, 70, 80});
    QTemporaryDir elsewhere;
    if (standing == QLatin1String("link")) {
        fixture::writeFile(elsewhere.filePath(QStringLiteral("planted.kq4")), planted);
        // The snapshot's name becomes a symbolic link to a document written in another folder.
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("planted.kq4")), appFile("zellaroundo.kq4")));
    } else {
        fixture::writeFile(appFile("zellaroundo.kq4"), planted);
    }
    if (standing == QLatin1String("foreign")) {
        // Giving a file to another account needs root; the account taken is the effective uid plus
        // one.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another account");
        QCOMPARE(::chown(appPath("zellaroundo.kq4").constData(), ::geteuid() + 1, ::getegid()), 0);
    }
    Globali::undoactive = true;

    QAction *undo = item("EditUndo");
    undo->setEnabled(true);
    undo->trigger();
    QStringList shown;
    for (int i = 0; i < start().ListBox1->count(); ++i)
        shown << start().ListBox1->lineText(i);
    QCOMPARE(shown.join(QLatin1Char('|')), rows);
    // In every case the undo step is used up.
    QVERIFY(!Globali::undoactive);
}

void TestApp::unboundItems_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "FileMenu", "EditMenu",
                             "TextureMenu", "UntitledMenu0", "UntitledMenu5"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestApp::unboundItems()
{
    QFETCH(QString, name);
    m_app->Event_Open();
    setRows(2);
    const QStringList before = observed();
    MenuBar1::get().item(name)->trigger();
    // An unbound item leaves every observed fact as it was.
    QCOMPARE(observed(), before);
}

void TestApp::enabling_data()
{
    QTest::addColumn<bool>("controlMode");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QStringList>("enabled");

    const QStringList always = {"AppleQuorvelinfo", "TextureControl", "TextureBrowser"};
    const QStringList editing = always + QStringList{"FileNew", "FileOpen", "TextureAddRow"};
    const QStringList withRows = editing + QStringList{"FileSave", "FileImportfolder", "TextureDuplicateRow",
                                                       "TextureDeleteRow", "TextureRotate", "TextureTest",
                                                       "TextureZoombest"};
    QTest::newRow("control, empty, no undo") << true << false << 0 << 1 << editing;
    QTest::newRow("control, empty, undo") << true << true << 0 << 1 << editing + QStringList{"EditUndo"};
    // At zoom 1 only Zoom out is offered, at zoom 4 only Zoom in, and at zoom 2 both.
    QTest::newRow("control, rows, zoom 1") << true << false << 2 << 1 << withRows + QStringList{"TextureZoomout"};
    QTest::newRow("control, rows, zoom 2")
        << true << true << 1 << 2 << withRows + QStringList{"EditUndo", "TextureZoomin", "TextureZoomout"};
    QTest::newRow("control, rows, zoom 4") << true << false << 3 << 4 << withRows + QStringList{"TextureZoomin"};
    // In catalogue mode only the three always-enabled items remain, even with rows and an undo
    // step.
    QTest::newRow("catalogue, empty") << false << false << 0 << 1 << always;
    QTest::newRow("catalogue, rows, undo, zoom 2") << false << true << 2 << 2 << always;
}

void TestApp::enabling()
{
    QFETCH(bool, controlMode);
    QFETCH(bool, undo);
    QFETCH(int, rows);
    QFETCH(int, zoom);
    QFETCH(QStringList, enabled);

    // From the opposite of what is expected, so every item is really set.
    for (const char *name : kEditingItems)
        item(name)->setEnabled(!enabled.contains(QString::fromLatin1(name)));
    Globali::controllo = controlMode;
    Globali::undoactive = undo;
    Globali::zoom = zoom;
    setRows(rows);
    m_app->Event_EnableMenuItems();

    for (const char *name : kEditingItems)
        QVERIFY2(item(name)->isEnabled() == enabled.contains(QString::fromLatin1(name)), name);
    for (const char *name : kUntouchedItems)
        QVERIFY2(item(name)->isEnabled(), name);
    // Control and Browser are checked as opposites, following Globali::controllo.
    QCOMPARE(item("TextureControl")->isChecked(), controlMode);
    QCOMPARE(item("TextureBrowser")->isChecked(), !controlMode);
    for (const char *name : kUntouchedItems)
        QVERIFY2(!item(name)->isChecked(), name);
}

void TestApp::enablingOnRequest()
{
    // Every way the states are asked for: a routine's request, a menu about
    // to be shown.
    Globali::controllo = true;
    setRows(1);
    item("FileSave")->setEnabled(false);
    // In control mode with one row, the request enables FileSave.
    requestMenuEnabling();
    QVERIFY(item("FileSave")->isEnabled());

    Globali::controllo = false;
    // Emitting aboutToShow stands for the File menu opening; in catalogue mode Save goes off.
    emit MenuBar1::get().menu(QStringLiteral("FileMenu"))->aboutToShow();
    QVERIFY(!item("FileSave")->isEnabled());

    Globali::controllo = true;
    emit MenuBar1::get().menu(QStringLiteral("TextureMenu"))->aboutToShow();
    QVERIFY(item("FileSave")->isEnabled());

    // With the App gone, the request reaches no one and FileSave stays as set.
    m_app.reset();
    item("FileSave")->setEnabled(false);
    requestMenuEnabling(); // no application object: nothing to ask
    QVERIFY(!item("FileSave")->isEnabled());
}

void TestApp::shortcutsFollowTheState_data()
{
    QTest::addColumn<bool>("controlMode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QStringList>("handled");

    const QKeySequence e(Qt::CTRL | Qt::Key_E);
    const QKeySequence plus(Qt::CTRL | Qt::Key_Plus);
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    // Ctrl+E reaches export when the state enables it, and TextureControl otherwise; the key must
    // refresh the enabling before Qt picks one.
    QTest::newRow("Ctrl+E with rows: export") << true << 2 << e << QStringList{"FileImportfolder"};
    QTest::newRow("Ctrl+E without rows: control") << true << 0 << e << QStringList{"TextureControl"};
    QTest::newRow("Ctrl+E in the catalogue: control") << false << 2 << e << QStringList{"TextureControl"};
    QTest::newRow("Ctrl++ with rows: add row") << true << 2 << plus << QStringList{"TextureAddRow"};
    QTest::newRow("Ctrl++ without rows: add row") << true << 0 << plus << QStringList{"TextureAddRow"};
    // Add row is disabled in catalogue mode, so Ctrl++ triggers nothing.
    QTest::newRow("Ctrl++ in the catalogue: nothing") << false << 2 << plus << QStringList();
    QTest::newRow("Ctrl+S without rows: nothing") << true << 0 << save << QStringList();
    QTest::newRow("Ctrl+S with rows: save") << true << 1 << save << QStringList{"FileSave"};
}

void TestApp::shortcutsFollowTheState()
{
    QFETCH(bool, controlMode);
    QFETCH(int, rows);
    QFETCH(QKeySequence, keys);
    QFETCH(QStringList, handled);

    start().show();
    QVERIFY(QTest::qWaitForWindowExposed(&start()));
    // Everything enabled beforehand: the key itself must bring the states
    // up to date before Qt matches it.
    for (const char *name : kEditingItems)
        item(name)->setEnabled(true);
    Globali::controllo = controlMode;
    Globali::undoactive = false;
    Globali::zoom = 1;
    setRows(rows);
    QStringList triggered;
    // The connections are made with receiver as context and end with it when this test returns.
    QObject receiver;
    for (const char *name : kEditingItems) {
        connect(item(name), &QAction::triggered, &receiver,
                [&triggered, name] { triggered << QString::fromLatin1(name); });
    }
    QTest::keySequence(&start(), keys);
    QCOMPARE(triggered, handled);
}

void TestApp::fileMenuMnemonic_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<int>("key");
    QTest::newRow("English: Alt+F") << 1 << int(Qt::Key_F);
    QTest::newRow("Italian: Alt+A") << 2 << int(Qt::Key_A);
}

void TestApp::fileMenuMnemonic()
{
    QFETCH(int, lingua);
    QFETCH(int, key);
    Globali::lingua = lingua;
    // Retitles the menus for the chosen language, so "&File" or "&Archivio" gives the mnemonic
    // letter.
    if (lingua == 1)
        Globali::local_usa();
    else
        Globali::local_ita();
    start().show();
    start().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&start()));

    QMenu *file = MenuBar1::get().menu(QStringLiteral("FileMenu"));
    QTest::keyClick(&start(), Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    file->hide();
    // English is restored for the tests that follow.
    Globali::local_usa();
}

void TestApp::openDocument_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("controlMode");
    QTest::addColumn<QString>("name");
    QTest::newRow("Bricks") << QStringLiteral("Bricks.kq4") << true << QStringLiteral("Bricks");
    QTest::newRow("in the catalogue") << QStringLiteral("Wall.kq4") << false << QStringLiteral("Wall");
    QTest::newRow("other extension") << QStringLiteral("floor.txt") << true << QStringLiteral("floor");
    // The expected names match dropping the last four characters: "Bricks.kq4" gives "Bricks",
    // "floor.txt" gives "floor", and "abc" gives an empty name.
    QTest::newRow("name shorter than four") << QStringLiteral("abc") << true << QString();
}

void TestApp::openDocument()
{
    QFETCH(QString, fileName);
    QFETCH(bool, controlMode);
    QFETCH(QString, name);

    m_app->Event_Open();
    Globali::controllo = controlMode;
    Globali::undoactive = true;
    const QString path = m_services.path(fileName);
    fixture::writeFile(path, document({50, 20}));
    // Opening keeps the mode and the undo flag as they were set.
    m_app->Event_OpenDocument(*platform::FolderItem::fromPath(path));

    QCOMPARE(Globali::nometexture, name);
    QCOMPARE(Globali::rowList().count(), 2);
    QCOMPARE(start().ListBox1->lineText(1), QStringLiteral("20 pixels/mm."));
    QCOMPARE(Globali::controllo, controlMode);
    QVERIFY(Globali::undoactive);
    QVERIFY(Globali::undosi);
    // Redrawn: width 3*2 + 30 + 40 + 50, height 2 + 50 + 2 + 20.
    QVERIFY(fintexture().isVisible());
    // The title pattern is the name, two blanks, the zoom percentage, then width by height.
    QCOMPARE(fintexture().windowTitle(), name + QStringLiteral("  (100%) - 126x74 pixels"));
    QFile::remove(path);
}

void TestApp::documentArguments()
{
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    // The program's own name alone yields no documents.
    QCOMPARE(App::documentArguments({"zellaro"}), QList<QByteArray>());
    // Relative names are joined to the current folder with ".." folded, even across bytes that are
    // not UTF-8; empty names are dropped and absolute ones kept.
    QCOMPARE(App::documentArguments({"/usr/bin/zellaro", "a.kq4", "/abs/b c.kq4", "", "sub/../d.kq4", "x\xff/../\xfe.kq4"}),
             (QList<QByteArray>{here + "/a.kq4", "/abs/b c.kq4", here + "/d.kq4", here + "/\xfe.kq4"}));
}

// A name that is not valid UTF-8 opens: the path stays the system's bytes.
void TestApp::documentNamedInBytes()
{
    m_app->Event_Open();
    const QByteArray path = QFile::encodeName(m_services.folder.path()) + "/Bricks\xff.kq4";
    QVERIFY(fixture::writeFileNamedInBytes(path, document({50, 20})));

    m_app->openDocuments({path});
    QCOMPARE(Globali::rowList().count(), 2);
    // The invalid byte shows as U+FFFD in the name, while the file itself is opened by its raw
    // bytes.
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks\uFFFD"));
    // Removed by its bytes, since a QString path would not name the same file.
    QVERIFY(::unlink(path.constData()) == 0);
}

void TestApp::documentsAfterOpen()
{
    fixture::writeFile(appFile("Bricks.kq4"), document({50}));
    fixture::writeFile(appFile("Wall.kq4"), document({10, 20, 30}));
    Globali::zoom = 3;
    // Wall, a missing file, Bricks and a folder are queued by raiseOpen; the checks below expect
    // Bricks, the last readable document, to be shown.
    m_app->raiseOpen({appPath("Wall.kq4"), appPath("missing.kq4"), appPath("Bricks.kq4"),
                      QFile::encodeName(m_services.folder.path())});
    // Nothing before the event loop runs.
    QCOMPARE(Globali::zoom, 3);
    QTRY_COMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    // Opening resets zoom 3 to 1.
    QCOMPARE(Globali::zoom, 1);
    QCOMPARE(Globali::rowList().count(), 1);
    QVERIFY(Globali::texture[1]);
    QFile::remove(appFile("Bricks.kq4"));
    QFile::remove(appFile("Wall.kq4"));
}

void TestApp::documentsWaitForAModalWindow()
{
    m_app->Event_Open();
    fixture::writeFile(appFile("Bricks.kq4"), document({50}));
    Info &box = info();
    // The about box is up, so documents must wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Asked for by a later start while the about box is up.
    m_app->openDocuments({appPath("Bricks.kq4")});
    // The queued events run, but nothing opens while the box is shown.
    QVERIFY(fixture::waitForQueuedEvents());
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QCOMPARE(Globali::rowList().count(), 0);

    // Closing the box lets the waiting document open.
    box.PushButton1_Action();
    QTRY_COMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QCOMPARE(Globali::rowList().count(), 1);
    QFile::remove(appFile("Bricks.kq4"));
}

// Documents named on the command line or handed over by a later start that
// cannot be read are reported, each by name, and the document shown stays.
void TestApp::unopenableDocumentsAreReported()
{
    fixture::writeFile(appFile("Bricks.kq4"), document({50}));
    fixture::writeFile(appFile("Locked.kq4"), document({10, 20}));
    QVERIFY(QDir(m_services.folder.path()).mkdir(QStringLiteral("Folder.kq4")));
    // Folder.kq4 is a folder named like a document; it and the missing file are each reported in
    // the order given.
    m_app->raiseOpen({appPath("Bricks.kq4"), appPath("missing.kq4"), appPath("Folder.kq4")});
    QTRY_COMPARE(m_services.messages.size(), 2);
    QCOMPARE(m_services.messages, (QStringList{"The texture \"missing.kq4\" could not be opened.",
                                                "The texture \"Folder.kq4\" could not be opened."}));
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QCOMPARE(Globali::rowList().count(), 1);

    m_services.messages.clear();
    // Language 2 gives the Italian message.
    Globali::lingua = 2;
    {
        // The file is unreadable only within this scope; active() shows the lock really took hold.
        const UnreadableFile locked(appFile("Locked.kq4"));
        QVERIFY(locked.active());
        m_app->openDocuments({appPath("Locked.kq4")});
    }
    QCOMPARE(m_services.messages, QStringList{"Impossibile aprire la texture \"Locked.kq4\"."});
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QCOMPARE(Globali::rowList().count(), 1);
    QVERIFY(fintexture().isVisible());
    // One row of height 50: width 3*2 + 30 + 40 + 50 = 126, height 2 + 50 = 52.
    QCOMPARE(fintexture().windowTitle(), QStringLiteral("Bricks  (100%) - 126x52 pixels"));
    Globali::lingua = 1;
    for (const char *name : {"Bricks.kq4", "Locked.kq4"})
        QFile::remove(appFile(name));
    QDir(m_services.folder.path()).rmdir(QStringLiteral("Folder.kq4"));
}

void TestApp::quitThroughTheMenu()
{
    fixture::writeFile(appFile("zellaroundo.kq4"), document({50}));
    fixture::writeFile(appFile("zellarotemp.kq4"), document({50}));
    m_app->Event_Open();
    setRows(2);
    const QString folder = modbrowser::cartpa;
    // A zero timer runs the trigger inside qApp->exec, and quitting makes exec return 0.
    QTimer::singleShot(0, item("FileQuit"), &QAction::trigger);
    QCOMPARE(qApp->exec(), 0);

    // Language 1, the default after Event_Open, and the folder Event_Open resolved.
    const QByteArray expected = "1\n\n\n" + folder.toUtf8() + "\n";
    QCOMPARE(fixture::fileContents(appFile("zellaroprfs.txt")), expected);
    QVERIFY(!QFile::exists(appFile("zellaroundo.kq4")));
    QVERIFY(!QFile::exists(appFile("zellarotemp.kq4")));
    // Quitting asks nothing and saves no document.
    QCOMPARE(m_services.messages, QStringList());
    QCOMPARE(m_services.saveRequests, QStringList());

    // The Close event runs once per run.
    QFile::remove(appFile("zellaroprfs.txt"));
    // The preferences were written at quit; this second Close writes nothing.
    m_app->Event_Close();
    QVERIFY(!QFile::exists(appFile("zellaroprfs.txt")));
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
