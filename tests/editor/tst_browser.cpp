/*
 * Tests the texture catalogue window: its creation, its texts in each language, the place and
 * state of every control, its status line and how it finds its texture folder. browser() hands
 * back the window, creating one when none exists, and browserInstance() tells whether one exists.
 * closeBrowser closes the window and flushes deferred deletes, and cleanup checks that the window
 * is gone, so each test gets a new window built from the globals it set beforehand. init gives
 * each test new fake services and resets the globals, with the stored folder set to the bare name
 * Browser. The folder tests build real folders and files on disk and read back modbrowser::cartpa,
 * modbrowser::cartella and the status line.
 */
#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/globali.h"
#include "editor/controls.h"
#include "fakeservices.h"
#include "readonlyfolder.h"
#include "platform/folderitem.h"

#include <QLayout>
#include <QtTest>

using namespace controls;

namespace {

QString tag(const char *english, const char *italian)
{
    // A help tag is the English text, a slash, a carriage return and the Italian text.
    return QString::fromUtf8(english) + "/\r" + QString::fromUtf8(italian);
}

void touch(const QString &path)
{
    QFile file(path);
    // QVERIFY in a void helper returns only from the helper; the failure is recorded, but the
    // calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0\r");
}

// Closes the catalogue window as its exits do, and lets Qt delete it.
void closeBrowser()
{
    // peek gives the window only when one exists, so closeBrowser acts only on a window that is
    // there.
    if (Browser *window = browserInstance().peek()) {
        window->close();
        // Delivering the pending deferred deletes now removes the closed window at once, instead
        // of at a later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class TestBrowser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createdHiddenInItsLanguage_data();
    void createdHiddenInItsLanguage();
    void controlDesign_data();
    void controlDesign();
    void statusLineText_data();
    void statusLineText();
    void statusLineCountsTextureDocuments();
    void missingFolderFallsBack_data();
    void missingFolderFallsBack();
    void existingFallbackFolderIsKept();
    void fallbackThatCannotBeCreated_data();
    void fallbackThatCannotBeCreated();
    void closedWindowIsCreatedAfresh();

private:
    FakeServices *m_services = nullptr;
};

void TestBrowser::init()
{
    // A new FakeServices for each test, deleted in cleanup only after the window is closed.
    m_services = new FakeServices;
    Globali::initialise();
    modbrowser::initialise();
    // A bare name rather than a path, as on a first run; the folder tests change it before the
    // window is created.
    modbrowser::cartpa = QStringLiteral("Browser");
}

void TestBrowser::cleanup()
{
    closeBrowser();
    QVERIFY(!browserInstance().exists());
    delete m_services;
    m_services = nullptr;
}

void TestBrowser::createdHiddenInItsLanguage_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QStringList>("texts"); // title, con, app, rem, sav, fol

    // The same suffix goes on the Control caption in both languages.
    const QString hint = QStringLiteral("  ") + QChar(0xF8FF) + "E";
    const QStringList english = {"Browser", "Control.." + hint, "Edit this texture", "Delete this texture",
                                 "Add current texture", "Select texture folder"};
    const QStringList italian = {"Catalogo", "Controlli.." + hint, "Modifica questa texture",
                                 "Elimina questa texture", "Aggiungi attuale al catalogo",
                                 "Scegli la cartella con texture"};
    QTest::newRow("English") << 1 << english;
    QTest::newRow("Italian") << 2 << italian;
    // lingua 0, meaning no language was read, falls back to the Italian texts.
    QTest::newRow("no language read") << 0 << italian;
}

void TestBrowser::createdHiddenInItsLanguage()
{
    QFETCH(int, lingua);
    QFETCH(QStringList, texts);
    Globali::lingua = lingua;

    // Created hidden at (2, 40), with a central area of 220 by 555 once its layout has run.
    Browser &w = browser();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.geometry().topLeft(), QPoint(2, 40));
    // activate makes the layout size the central widget now, before the window is shown.
    w.layout()->activate();
    QCOMPARE(w.centralWidget()->size(), QSize(220, 555));
    QCOMPARE(w.windowTitle(), texts.at(0));
    QCOMPARE(w.but_con->caption(), texts.at(1));
    QCOMPARE(w.but_app->caption(), texts.at(2));
    QCOMPARE(w.but_rem->caption(), texts.at(3));
    QCOMPARE(w.but_sav->caption(), texts.at(4));
    QCOMPARE(w.but_fol->caption(), texts.at(5));
    // The same in both languages.
    QCOMPARE(w.but_bro[0]->caption(), QStringLiteral("<"));
    QCOMPARE(w.but_bro[1]->caption(), QStringLiteral(">"));
    QVERIFY(w.sthelp->text().isEmpty());
    // The new fallback folder holds no textures, so the count is 0.
    QVERIFY(w.testo_folder->text().endsWith(QStringLiteral("  ***  0 texture(s)")));
}

void TestBrowser::controlDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("helpTag");

    // Each row names a control, its geometry within the central widget, whether it starts enabled
    // and its two-language help tag, which is empty where it has none.
    auto row = [](const char *name, QRect place, bool enabled, const QString &help = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << place << enabled << help;
    };
    row("Rectangle1", {0, 0, 220, 24}, true);
    row("StaticText2", {13, 3, 14, 20}, true);
    row("sthelp", {33, 3, 160, 20}, true);
    row("but_con", {10, 29, 200, 20}, true, tag("Back to control palette", "Ritorna alla finestra di controllo"));
    // The page buttons and the edit, delete and add buttons start disabled.
    row("but_bro(0)", {10, 57, 90, 20}, false, tag("Previous eight textures", "Otto textures precedenti"));
    row("but_app", {10, 85, 200, 20}, false, tag("Edit choosen texture", "Modifica la texture scelta"));
    row("but_bro(1)", {120, 57, 90, 20}, false, tag("Next eight textures", "Otto textures successive"));
    // The eight image wells form two columns at x 10 and 114 and four rows 82 pixels apart (72
    // high plus a gap of 10), from y 227 to y 473.
    row("iwell(1)", {10, 227, 96, 72}, true);
    row("iwell(2)", {114, 227, 96, 72}, true);
    row("iwell(3)", {10, 309, 96, 72}, true);
    row("iwell(4)", {114, 309, 96, 72}, true);
    row("iwell(5)", {10, 391, 96, 72}, true);
    row("iwell(6)", {114, 391, 96, 72}, true);
    row("iwell(7)", {10, 473, 96, 72}, true);
    row("iwell(8)", {114, 473, 96, 72}, true);
    row("but_sav", {10, 141, 200, 20}, false,
        tag("Add current texture into browser", "Aggiunge la texture attuale al catalogo"));
    row("but_fol", {10, 169, 200, 20}, true, tag("Choose texture folder", "Sceglie la cartella con texture"));
    row("testo_folder", {10, 198, 200, 20}, true);
    row("but_rem", {10, 113, 200, 20}, false, tag("Delete choosen texture", "Elimina la texture scelta"));
}

void TestBrowser::controlDesign()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    QFETCH(QString, helpTag);

    Browser &w = browser();
    // Maps each data-row name to its control; a name missing here makes value return null, and the
    // QVERIFY below fails.
    const QHash<QString, QWidget *> named = {
        {"Rectangle1", w.Rectangle1}, {"StaticText2", w.StaticText2}, {"sthelp", w.sthelp},
        {"but_con", w.but_con},       {"but_bro(0)", w.but_bro[0]},   {"but_app", w.but_app},
        {"but_bro(1)", w.but_bro[1]}, {"iwell(1)", w.iwell[1]},       {"iwell(2)", w.iwell[2]},
        {"iwell(3)", w.iwell[3]},     {"iwell(4)", w.iwell[4]},       {"iwell(5)", w.iwell[5]},
        {"iwell(6)", w.iwell[6]},     {"iwell(7)", w.iwell[7]},       {"iwell(8)", w.iwell[8]},
        {"but_sav", w.but_sav},       {"but_fol", w.but_fol},         {"testo_folder", w.testo_folder},
        {"but_rem", w.but_rem},
    };
    QWidget *widget = named.value(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), w.centralWidget());
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->isEnabled(), enabled);
    QVERIFY(!widget->isHidden());
    QCOMPARE(controls::helpTag(widget), helpTag);
    // Each image well starts empty, and no push button is the default.
    if (auto *well = qobject_cast<ImageWell *>(widget))
        QVERIFY(!well->image());
    if (auto *button = qobject_cast<PushButton *>(widget))
        QVERIFY(!button->isDefault());

    // The creation order, which is also the stacking order.
    QList<QWidget *> order;
    // children lists the widgets in creation order, which also sets their stacking; Line1 appears
    // here although it has no data row of its own.
    for (QObject *child : w.centralWidget()->children())
        order << qobject_cast<QWidget *>(child);
    const QList<QWidget *> expected = {w.Rectangle1, w.StaticText2, w.sthelp,   w.but_con,  w.but_bro[0],
                                       w.but_app,    w.but_bro[1],  w.Line1,    w.iwell[1], w.iwell[2],
                                       w.iwell[3],   w.iwell[4],    w.iwell[5], w.iwell[6], w.iwell[7],
                                       w.iwell[8],   w.but_sav,     w.but_fol,  w.testo_folder, w.but_rem};
    QCOMPARE(order, expected);
    // Line1 is a vertical divider at x 110, between the page buttons that end at 100 and start at
    // 120.
    QCOMPARE(w.Line1->from(), QPoint(110, 60));
    QCOMPARE(w.Line1->to(), QPoint(110, 74));
    QCOMPARE(w.Line1->color(), QColor(126, 126, 126));
    QCOMPARE(w.testo_folder->textColor(), QColor(0, 64, 128));
}

void TestBrowser::statusLineText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    // The status line is the path, two spaces, three asterisks, two spaces, the count and "
    // texture(s)".
    QTest::newRow("three") << "/home/u/Browser" << 3 << "/home/u/Browser  ***  3 texture(s)";
    QTest::newRow("none") << "/a b/c" << 0 << "/a b/c  ***  0 texture(s)";
    QTest::newRow("many") << "x" << 1234 << "x  ***  1234 texture(s)";
}

void TestBrowser::statusLineText()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(catalogueStatusLine(path, count), expected);
}

void TestBrowser::statusLineCountsTextureDocuments()
{
    QTemporaryDir folder;
    touch(folder.filePath("alpha.kq4"));
    // Only files ending in .kq4, in any letter case, are counted, three here; the text file, the
    // subfolder and the folder named like a document are not.
    touch(folder.filePath("Beta.KQ4"));
    touch(folder.filePath("gamma.kq4"));
    touch(folder.filePath("notes.txt"));
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    QVERIFY(QDir(folder.path()).mkdir("looks-like.kq4"));
    modbrowser::cartpa = folder.path();

    Browser &w = browser();
    // The stored path is made absolute, and the folder object is opened on it.
    QCOMPARE(modbrowser::cartpa, QFileInfo(folder.path()).absoluteFilePath());
    QCOMPARE(modbrowser::cartella.absolutePath(), modbrowser::cartpa);
    QCOMPARE(w.testo_folder->text(), modbrowser::cartpa + "  ***  " + "3" + " texture(s)");
    // An existing folder is used as it is, and the Browser fallback is not created.
    QVERIFY(!QFileInfo::exists(m_services->path("Browser")));
}

void TestBrowser::missingFolderFallsBack_data()
{
    QTest::addColumn<QString>("stored");

    // Each case is a stored folder that cannot be used: a bare name, nothing, a path that does not
    // exist and a plain file.
    QTest::newRow("bare name, first run") << "Browser";
    QTest::newRow("empty path") << "";
    QTest::newRow("folder gone") << "/nonexistent-zellaro/Textures";
    QTest::newRow("a file, not a folder") << "@file";
}

void TestBrowser::missingFolderFallsBack()
{
    QFETCH(QString, stored);
    // "@file" is replaced by the path of a real file made in the services' folder.
    if (stored == "@file") {
        stored = m_services->path("plain.txt");
        touch(stored);
    }
    modbrowser::cartpa = stored;
    const QString fallback = QFileInfo(m_services->path("Browser")).absoluteFilePath();
    // The fallback must not exist beforehand, so the test sees the window create it.
    QVERIFY(!QFileInfo::exists(fallback));

    Browser &w = browser();
    QVERIFY(QFileInfo(fallback).isDir());
    // cartpa is rewritten to the fallback, so it now names a folder that exists.
    QCOMPARE(modbrowser::cartpa, fallback);
    QCOMPARE(modbrowser::cartella.absolutePath(), fallback);
    QCOMPARE(w.testo_folder->text(), fallback + "  ***  0 texture(s)");
}

void TestBrowser::existingFallbackFolderIsKept()
{
    // A fallback folder that already holds two documents is used without being emptied or made
    // again.
    QVERIFY(QDir(m_services->appFolder()).mkdir("Browser"));
    touch(m_services->path("Browser/one.kq4"));
    touch(m_services->path("Browser/two.kq4"));
    modbrowser::cartpa = QStringLiteral("/nonexistent-zellaro");

    Browser &w = browser();
    QVERIFY(w.testo_folder->text().endsWith("  ***  2 texture(s)"));
    QVERIFY(QFileInfo::exists(m_services->path("Browser/one.kq4")));
}

void TestBrowser::fallbackThatCannotBeCreated_data()
{
    QTest::addColumn<int>("lingua");
    // The fallback is made to fail in one of two ways: a plain file under its name, or an
    // application folder that cannot be written to.
    QTest::addColumn<bool>("fileInItsPlace"); // else a read-only application folder
    QTest::addColumn<QString>("message");

    const QString english = QStringLiteral("The texture folder could not be created.");
    const QString italian = QStringLiteral("Impossibile creare la cartella delle texture.");
    QTest::newRow("a file in its place, English") << 1 << true << english;
    QTest::newRow("a file in its place, Italian") << 2 << true << italian;
    QTest::newRow("read-only application folder") << 1 << false << english;
}

void TestBrowser::fallbackThatCannotBeCreated()
{
    QFETCH(int, lingua);
    QFETCH(bool, fileInItsPlace);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (fileInItsPlace) {
        touch(m_services->path("Browser"));
    } else {
        readOnly = std::make_unique<ReadOnlyFolder>(m_services->appFolder());
        // Where the folder cannot be made read-only for the running user, this case is skipped.
        if (!readOnly->active())
            QSKIP("the application's folder cannot be made read-only here");
    }

    Browser &w = browser();
    // One message appears, in the window's language, and the window is still built, with a count
    // of 0.
    QCOMPARE(m_services->messages, QStringList{message});
    QVERIFY(w.testo_folder->text().endsWith("  ***  0 texture(s)"));
}

void TestBrowser::closedWindowIsCreatedAfresh()
{
    Globali::lingua = 2;
    Browser *first = &browser();
    // Changes to the first window that a new window must not inherit.
    first->but_app->setEnabled(true);
    first->sthelp->setText(QStringLiteral("Modifica o elimina"));
    QCOMPARE(first->windowTitle(), QStringLiteral("Catalogo"));

    // After closing, no window exists until browser() is called again.
    closeBrowser();
    QVERIFY(!browserInstance().exists());

    QTemporaryDir folder;
    touch(folder.filePath("a.kq4"));
    modbrowser::cartpa = folder.path();
    // The new window must pick up the new language and the new folder when it is created.
    Globali::lingua = 1;
    Browser &second = browser();
    QCOMPARE(second.windowTitle(), QStringLiteral("Browser"));
    QCOMPARE(second.but_fol->caption(), QStringLiteral("Select texture folder"));
    QVERIFY(!second.but_app->isEnabled());
    QVERIFY(second.sthelp->text().isEmpty());
    QCOMPARE(second.testo_folder->text(), QFileInfo(folder.path()).absoluteFilePath() + "  ***  1 texture(s)");
}

// Needs the full application object because the tests create widgets.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
