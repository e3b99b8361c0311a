/*
 * Exercises the Texture menu and the about item end to end: each test opens Bricks.kq4 through the
 * menu with a generated texture document, fires commands by their action names, and checks the
 * Globali state, the fintexture window's title and size, the row list and which menu items are
 * enabled. Row heights stack into the rendering, so rows {24, 36} render 144x60, and each list
 * line reads "N pixels/mm.". The data-driven tests run every row through the same open-then-act
 * path. The modal test checks that keys and menus stay inert until the modal window closes.
 */
#include "commandsfixture.h"

#include "catalogue/browser.h"
#include "catalogue/winstore.h"
#include "editor/finmappe.h"
#include "editor/wintest.h"
#include "shell/info.h"

#include <QApplication>
#include <QTest>

namespace {

// Row heights of the usual test document and the list lines they give, one "N pixels/mm." per
// height in the same order; the two lists must stay in step.
const QList<int> kThreeRows = {50, 60, 70};
const QStringList kThreeLines = {"50 pixels/mm.", "60 pixels/mm.", "70 pixels/mm."};

} // namespace

// The commands of the Texture menu and the about item: the view (rotation,
// zoom), the row operations, the mode switch and the windows they show,
// chosen through their menu items.
class TestTextureCommands : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each test function, once per data row, so no
    // state carries from one test or row to the next.
    void init() { m.setUp(); }
    void cleanup() { m.tearDown(); }

    void rotateTwiceGivesTheUprightViewBack();
    void zoomSequence();
    void rowCommands_data();
    void rowCommands();
    void browserThenControl();
    void modeCommandsInTheWrongMode_data();
    void modeCommandsInTheWrongMode();
    void windowsShown_data();
    void windowsShown();
    void nothingActsBeneathAModalWindow_data();
    void nothingActsBeneathAModalWindow();

private:
    CommandsFixture m;
};

void TestTextureCommands::rotateTwiceGivesTheUprightViewBack()
{
    // Rows of 24 and 36 stack to a height of 60 at the document's width of 144, the size checked
    // below.
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument({24, 36})));
    QVERIFY(Globali::disegno);
    const QImage upright = Globali::disegno->copy();
    QCOMPARE(upright.size(), QSize(144, 60));

    // The first rotate transposes: width and height swap in the title, the client area and the
    // rendering, and ruotato is set.
    QVERIFY(CommandsFixture::choose("TextureRotate"));
    QVERIFY(Globali::ruotato);
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Bricks", 60, 144));
    QCOMPARE(fintexture().clientSize(), QSize(60, 144));
    QCOMPARE(Globali::disegno->size(), QSize(60, 144));
    // Transposed: the first row's band runs down the left edge.
    QCOMPARE(Globali::disegno->pixel(10, 100), upright.pixel(100, 10));

    // A second rotate turns back; converting both images to one format compares only their pixels,
    // not the format each rendering came out in.
    QVERIFY(CommandsFixture::choose("TextureRotate"));
    QVERIFY(!Globali::ruotato);
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Bricks", 144, 60));
    QCOMPARE(fintexture().clientSize(), QSize(144, 60));
    QCOMPARE(Globali::disegno->convertToFormat(QImage::Format_ARGB32),
             upright.convertToFormat(QImage::Format_ARGB32));
}

void TestTextureCommands::zoomSequence()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument({24, 36})));
    // One row per command: the expected zoom, the title's percent, the rendered size, and whether
    // Zoom In and Zoom Out are enabled after it. The size is 144x60 divided by the zoom, so zoom 3
    // gives 48x20 and 33.3333%; Zoom Out is off at 4 and Zoom In off at 1, while Best stays on
    // throughout.
    struct Step {
        const char *command;
        int zoom;
        const char *percent;
        QSize size;
        bool zoomIn;
        bool zoomOut;
    };
    // Each command refreshes the menus itself: the items are taken as they
    // stand after the previous one, with no menu shown in between.
    const Step steps[] = {
        {"TextureZoomout", 2, "50", {72, 30}, true, true},
        {"TextureZoomout", 3, "33.3333", {48, 20}, true, true},
        {"TextureZoomout", 4, "25", {36, 15}, true, false},
        {"TextureZoomin", 3, "33.3333", {48, 20}, true, true},
        {"TextureZoomout", 4, "25", {36, 15}, true, false},
        {"TextureZoombest", 1, "100", {144, 60}, false, true},
        {"TextureZoomout", 2, "50", {72, 30}, true, true},
        {"TextureZoomin", 1, "100", {144, 60}, false, true},
    };
    // Starts from zoom 1, where Zoom In is already disabled, so the first step can only zoom out.
    QVERIFY(CommandsFixture::choose("TextureZoombest"));
    QVERIFY(!CommandsFixture::item("TextureZoomin")->isEnabled());
    for (const Step &step : steps) {
        // A label such as "TextureZoomout to 3" that names the failing step in the messages.
        const QByteArray at = QByteArray(step.command) + " to " + QByteArray::number(step.zoom);
        QAction *action = CommandsFixture::item(step.command);
        QVERIFY2(action->isEnabled(), at.constData());
        action->trigger();
        QVERIFY2(Globali::zoom == step.zoom, at.constData());
        QCOMPARE(Globali::disegno->size(), step.size);
        // The title is built from the step: the name, two spaces, the percent in parentheses, then
        // the rendered size in pixels.
        QCOMPARE(fintexture().windowTitle(), QStringLiteral("Bricks  (") + QLatin1String(step.percent)
                                                 + QStringLiteral("%) - ") + QString::number(step.size.width())
                                                 + QLatin1Char('x') + QString::number(step.size.height())
                                                 + QStringLiteral(" pixels"));
        QVERIFY2(CommandsFixture::item("TextureZoomin")->isEnabled() == step.zoomIn, at.constData());
        QVERIFY2(CommandsFixture::item("TextureZoomout")->isEnabled() == step.zoomOut, at.constData());
        QVERIFY(CommandsFixture::item("TextureZoombest")->isEnabled());
    }
}

void TestTextureCommands::rowCommands_data()
{
    // Each row names a command and the list lines expected after it runs on row 1, the 60 row: Add
    // inserts a 200 row after it, Duplicate repeats it and Delete removes it.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("add") << "TextureAddRow"
                         << QStringList{"50 pixels/mm.", "60 pixels/mm.", "200 pixels/mm.", "70 pixels/mm."};
    QTest::newRow("duplicate") << "TextureDuplicateRow"
                               << QStringList{"50 pixels/mm.", "60 pixels/mm.", "60 pixels/mm.", "70 pixels/mm."};
    QTest::newRow("delete") << "TextureDeleteRow" << QStringList{"50 pixels/mm.", "70 pixels/mm."};
}

void TestTextureCommands::rowCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    // Selects the 60 row, the one each command acts on.
    start().ListBox1->setSelectedIndex(1);

    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    QCOMPARE(CommandsFixture::rowLines(), lines);
    // qdati is the last row index, one less than the number of lines.
    QCOMPARE(Globali::qdati, int(lines.size()) - 1);
    QVERIFY(Globali::undoactive);
    // Redrawn with the new rows.
    qsizetype height = 0;
    // Sums each line's leading number to get the expected height, e.g. 50+60+200+70 = 380 after
    // Add, or 50+70 = 120 after Delete; the width stays 144.
    for (const QString &line : lines)
        height += line.section(QLatin1Char(' '), 0, 0).toInt();
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Bricks", 144, int(height)));
}

void TestTextureCommands::browserThenControl()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    // The file where browser mode stores the open document; the Control command later reads it
    // back.
    const QString snapshot = m.appFile(QStringLiteral("zellarotemp.kq4"));

    // Browser mode clears controllo, hides the start window and writes the current document to the
    // snapshot byte for byte.
    QVERIFY(CommandsFixture::choose("TextureBrowser"));
    QVERIFY(!Globali::controllo);
    QVERIFY(browserInstance().exists() && browser().isVisible());
    QVERIFY(!start().isVisible());
    QCOMPARE(fixture::fileContents(snapshot), textureDocument(kThreeRows));
    QVERIFY(CommandsFixture::item("TextureBrowser")->isChecked());
    // File Open does not go through while the browser is up.
    QVERIFY(!CommandsFixture::choose("FileOpen"));

    // Back in control mode the start window returns with the rows read from the snapshot, so the
    // texture now takes the snapshot's name.
    QVERIFY(CommandsFixture::choose("TextureControl"));
    QVERIFY(Globali::controllo);
    QVERIFY(start().isVisible());
    QCOMPARE(CommandsFixture::rowLines(), kThreeLines);
    QCOMPARE(Globali::nometexture, QStringLiteral("zellarotemp"));
    QVERIFY(CommandsFixture::item("TextureControl")->isChecked());
}

void TestTextureCommands::modeCommandsInTheWrongMode_data()
{
    // Each row runs a mode command while already in that mode: Control with controllo set, Browser
    // with it cleared.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("controlMode");
    QTest::newRow("Control in control mode") << "TextureControl" << true;
    QTest::newRow("Browser in catalogue mode") << "TextureBrowser" << false;
}

void TestTextureCommands::modeCommandsInTheWrongMode()
{
    QFETCH(QString, command);
    QFETCH(bool, controlMode);
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    const Picture rendered = Globali::disegno;
    // Sets the mode flag directly rather than through its command, so nothing else changes before
    // the command runs.
    Globali::controllo = controlMode;

    // Both items stay enabled in either mode; the command tests the mode.
    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    QCOMPARE(Globali::controllo, controlMode);
    QCOMPARE(CommandsFixture::rowLines(), kThreeLines);
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    // The same pointer as before means nothing re-rendered the picture, and no snapshot file may
    // have been written.
    QCOMPARE(Globali::disegno.get(), rendered.get());
    QVERIFY(start().isVisible());
    QVERIFY(!browserInstance().exists() || !browser().isVisible());
    QVERIFY(!QFile::exists(m.appFile(QStringLiteral("zellarotemp.kq4"))));
}

void TestTextureCommands::windowsShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("tiling test") << "TextureTest";
    QTest::newRow("about box") << "AppleQuorvelinfo";
}

void TestTextureCommands::windowsShown()
{
    QFETCH(QString, command);
    // One body serves both rows: test picks the tiling-test window or the about box for the checks
    // below.
    const bool test = command == QLatin1String("TextureTest");
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    const auto exists = [test] { return test ? wintestInstance().exists() : infoInstance().exists(); };
    const auto window = [test]() -> QWidget & {
        if (test)
            return wintest();
        return info();
    };
    // Neither window exists until its command runs.
    QVERIFY(!exists());

    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    QVERIFY(exists());
    QVERIFY(window().isVisible());
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));

    // Closed, the window is gone; the command makes a new one.
    window().close();
    // QTRY_VERIFY keeps processing events until the check holds or times out, so the window may go
    // away only after close returns.
    QTRY_VERIFY(!exists());
    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    QVERIFY(exists());
    QVERIFY(window().isVisible());
    window().close();
    QTRY_VERIFY(!exists());
}

void TestTextureCommands::nothingActsBeneathAModalWindow_data()
{
    // Each row pairs a modal window with a shortcut that would change the document if the window
    // did not block it.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QKeySequence>("keys");
    const QKeySequence newDocument(Qt::CTRL | Qt::Key_N);
    const QKeySequence rotate(Qt::CTRL | Qt::Key_R);
    const QKeySequence addRow(Qt::CTRL | Qt::Key_Plus);
    const QKeySequence browser(Qt::CTRL | Qt::Key_B);
    QTest::newRow("chooser, New") << "chooser" << newDocument;
    QTest::newRow("chooser, Rotate") << "chooser" << rotate;
    QTest::newRow("chooser, Add Row") << "chooser" << addRow;
    QTest::newRow("name dialog, New") << "name dialog" << newDocument;
    QTest::newRow("name dialog, Browser") << "name dialog" << browser;
    QTest::newRow("about box, New") << "about box" << newDocument;
    QTest::newRow("about box, Rotate") << "about box" << rotate;
}

void TestTextureCommands::nothingActsBeneathAModalWindow()
{
    QFETCH(QString, window);
    QFETCH(QKeySequence, keys);
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    start().ListBox1->setSelectedIndex(1);
    const Picture rendered = Globali::disegno;

    QWidget *modal = nullptr;
    if (window == QLatin1String("chooser")) {
        Globali::textindex = 2;
        modal = &finmappe();
    } else if (window == QLatin1String("name dialog")) {
        modal = &winstore();
    } else {
        modal = &info();
    }
    // The window must be on screen and be the application's active modal widget before the keys
    // are sent, otherwise the checks below would not test blocking.
    QVERIFY(QTest::qWaitForWindowExposed(modal));
    QCOMPARE(QApplication::activeModalWidget(), modal);

    // The keys go to the modal window; the rows, name, rotation, mode and rendering must all stay
    // as opened.
    QTest::keySequence(modal, keys);
    QCOMPARE(CommandsFixture::rowLines(), kThreeLines);
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QVERIFY(!Globali::ruotato);
    QVERIFY(Globali::controllo);
    QCOMPARE(Globali::disegno.get(), rendered.get());

    // The menus offer Quit alone while the window is up.
    for (QMenu *menu : MenuBar1::get().menus())
        emit menu->aboutToShow();
    for (QAction *action : MenuBar1::get().entries()) {
        // Submenu entries and separators are skipped; every other item must be enabled exactly
        // when it is FileQuit.
        if (action->menu() || action->isSeparator())
            continue;
        QVERIFY2(action->isEnabled() == (action->objectName() == QLatin1String("FileQuit")),
                 qPrintable(action->objectName()));
    }

    // Once the modal window is gone, commands act again: rotate works and Edit Copy is enabled.
    modal->close();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(CommandsFixture::choose("TextureRotate"));
    QVERIFY(Globali::ruotato);
    QVERIFY(CommandsFixture::item("EditCopy")->isEnabled());
}

QTEST_MAIN(TestTextureCommands)
#include "tst_texturecommands.moc"
