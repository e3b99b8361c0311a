/*
 * Tests the dialog that adds the kept texture to the catalogue under a typed name. openDialog
 * enters the catalogue with a two-row user texture and presses Add current texture. Each test then
 * fills ef_h and presses but_nome[1] (Add), but_nome[0] (Cancel) or a key. The bytes stored come
 * from the snapshot taken on entering, not from whichever entry is loaded at that moment. A
 * refused name leaves the dialog open with one beep, and most refusals also give a message. Many
 * checks compare listings of the catalogue and the application folder before and after, so any
 * file a refused name wrote or removed would show up.
 */
#include "cataloguefixture.h"

#include "editor/controls.h"
#include "readonlyfolder.h"

#include <QLineEdit>
#include <unistd.h>

using namespace fixture;

namespace {

// Expected messages, each shared by several data rows.
const QString kDuplicated = QStringLiteral("Duplicated name, please change..");
const QString kDuplicatedItalian = QStringLiteral("Nome esistente, sceglierne un'altro..");
const QString kInvalid = QStringLiteral("Invalid name, please change..");
const QString kInvalidItalian = QStringLiteral("Nome non valido, sceglierne un altro..");
const QString kNotStored = QStringLiteral("The texture could not be added to the browser.");
const QString kNotStoredItalian = QStringLiteral("Impossibile aggiungere la texture al catalogo.");

QByteArray userTexture()
{
    // For this texture the tests read dati[0][1] as 120, against 70 for gamma, to tell which
    // document is loaded.
    std::vector<Globali::Row> rows = {row(4, 120, 100, 60, 80, 50), row(1, 80, 200, 200, 200, 0)};
    rows[0][22] = 1;
    // One refs entry per row; a single cell gets a reference.
    std::vector<Globali::RowRefs> refs(2);
    refs[0][2] = QStringLiteral("xxintmappaxx5");
    return document(rows, refs);
}

} // namespace

// The dialog that stores the user's texture in the catalogue under a typed
// name, reached through "Add current texture".
class TestWinstore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void design_data();
    void design();
    void storesTheSnapshotUnderTheTypedName();
    void keyboard_data();
    void keyboard();
    void typingReplacesTheProposedName_data();
    void typingReplacesTheProposedName();
    void refusedNames_data();
    void refusedNames();
    void entryWithoutExtensionDoesNotBlock();
    void longestName();
    void cancelLeavesTheCatalogueAsItWas();
    void missingSnapshotStoresNothing();
    void snapshotNames_data();
    void snapshotNames();
    void ownFilesThroughALink_data();
    void ownFilesThroughALink();
    void keptCopyAtTheNameIsNamed_data();
    void keptCopyAtTheNameIsNamed();
    void failedWriteIsReported_data();
    void failedWriteIsReported();

private:
    // Enters the catalogue with the user's texture and opens the dialog.
    Winstore &openDialog();
    // Rebuilt by init and dropped by cleanup, so nothing a Session holds carries over from one
    // test function or data row to the next.
    std::unique_ptr<Session> m_session;
};

void TestWinstore::init()
{
    m_session = std::make_unique<Session>();
    fixture::writeFile(m_session->entry("alpha.kq4"), rowsOfHeight(1, 60));
    // Alpha and gamma leave room between them for brick in name order.
    fixture::writeFile(m_session->entry("gamma.kq4"), rowsOfHeight(2, 70));
}

void TestWinstore::cleanup()
{
    m_session.reset();
}

Winstore &TestWinstore::openDialog()
{
    // Each caller starts in catalogue mode, with the user's texture snapshotted and the dialog
    // already open.
    m_session->openDocument(userTexture());
    start().esegui_cat();
    click(browser().but_sav);
    return winstore();
}

void TestWinstore::design_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QStringList>("texts"); // title, label, cancel, add

    QTest::newRow("English") << 1 << QStringList{"Add current..", "Name", "Cancel", "Add"};
    QTest::newRow("Italian") << 2 << QStringList{"Aggiungi attuale..", "Nome", "Annulla", "Aggiungi"};
}

void TestWinstore::design()
{
    QFETCH(int, lingua);
    QFETCH(QStringList, texts);
    Globali::lingua = lingua;
    Winstore &w = openDialog();

    QVERIFY(w.isVisible());
    QCOMPARE(w.windowModality(), Qt::ApplicationModal);
    QCOMPARE(w.centralWidget()->size(), QSize(300, 80));
    QCOMPARE(w.windowTitle(), texts.at(0));
    QCOMPARE(w.st_h->text(), texts.at(1));
    QCOMPARE(w.but_nome[0]->caption(), texts.at(2));
    QCOMPARE(w.but_nome[1]->caption(), texts.at(3));
    // The proposed name is the design text; stored without a change, it becomes Texture.kq4.
    QCOMPARE(w.ef_h->text(), QStringLiteral("Texture"));
    // longestName depends on this limit.
    QCOMPARE(w.ef_h->maxLength(), 30);
    QVERIFY(!w.st_h->isEnabled());
    QVERIFY(w.but_nome[1]->isDefault());
    QCOMPARE(w.ef_h->geometry(), QRect(106, 14, 180, 20));
    QCOMPARE(w.st_h->geometry(), QRect(14, 14, 80, 20));
    QCOMPARE(w.but_nome[0]->geometry(), QRect(14, 50, 130, 20));
    QCOMPARE(w.but_nome[1]->geometry(), QRect(156, 50, 130, 20));
}

void TestWinstore::storesTheSnapshotUnderTheTypedName()
{
    m_session->openDocument(userTexture());
    start().esegui_cat();
    Browser &b = browser();
    // Browsing loads other entries; the texture stored is still the user's.
    click(b.iwell[2]);
    click(b.iwell[1]);
    // Alpha is loaded now, yet the stored entry must still hold the user's rows.
    QCOMPARE(Globali::nometexture, QStringLiteral("alpha"));
    click(b.but_sav);
    Winstore &w = winstore();
    w.ef_h->clear();
    QTest::keyClicks(w.ef_h, QStringLiteral("brick"));
    click(w.but_nome[1]);
    settle();

    QVERIFY(!winstoreInstance().exists());
    QCOMPARE(fixture::fileContents(m_session->entry("brick.kq4")), userTexture());
    // The snapshot itself is left unchanged by the store.
    QCOMPARE(fixture::fileContents(m_session->snapshot()), userTexture());
    QCOMPARE(m_session->services.beeps, 0);
    QVERIFY(m_session->services.messages.isEmpty());
    QCOMPARE(Globali::nometexture, QStringLiteral("alpha"));

    // Rescanned: the new entry in its place by name, nothing selected.
    QCOMPARE(modbrowser::qbrow, 3);
    // Brick sorts between alpha and gamma, so it takes the second well and a third well now shows
    // an image.
    QCOMPARE(modbrowser::qitem[2], 2);
    QVERIFY(b.iwell[3]->image());
    // The rescan clears the selection, so Remove is disabled.
    QVERIFY(!b.but_rem->isEnabled());
    QVERIFY(b.testo_folder->text().endsWith(QStringLiteral("  ***  3 texture(s)")));
    click(b.iwell[2]);
    QCOMPARE(Globali::nometexture, QStringLiteral("brick"));
    // This cell matches the one set in userTexture, so the loaded entry really holds the user's
    // rows.
    QCOMPARE(Globali::dati.at(0)[22], 1);

    // And Control still gives the texture back.
    click(b.but_con);
    settle();
    QCOMPARE(Globali::nometexture, QStringLiteral("zellarotemp"));
    QCOMPARE(start().ListBox1->count(), 2);
}

void TestWinstore::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("stores");

    // Return and Enter both trigger the default Add button; Escape closes the dialog without
    // writing.
    QTest::newRow("Return adds") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter adds") << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
}

void TestWinstore::keyboard()
{
    QFETCH(int, key);
    QFETCH(bool, stores);
    Winstore &w = openDialog();
    w.ef_h->setFocus();
    QTest::keyClick(w.ef_h, Qt::Key(key));
    settle();

    QVERIFY(!winstoreInstance().exists());
    // With no typing, Add stores the proposal as Texture.kq4.
    QCOMPARE(QFile::exists(m_session->entry("Texture.kq4")), stores);
}

// The field comes with its proposal selected and the focus in it, so the
// user's first keys replace it; a key that only moves keeps it.
void TestWinstore::typingReplacesTheProposedName_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("a name") << QList<int>{} << "brick" << "brick.kq4";
    QTest::newRow("Backspace, then a name") << QList<int>{Qt::Key_Backspace} << "brick" << "brick.kq4";
    // End collapses the selection onto the end, so " 2" is appended and gives "Texture 2.kq4".
    QTest::newRow("End, then more") << QList<int>{Qt::Key_End} << " 2" << "Texture 2.kq4";
}

void TestWinstore::typingReplacesTheProposedName()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Winstore &w = openDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Waited for, since focus reaches the field through the event loop after the window is
    // exposed.
    QTRY_COMPARE(QApplication::focusWidget(), w.ef_h);
    QCOMPARE(w.ef_h->selectedText(), QStringLiteral("Texture"));

    // Keys go to whichever widget has focus, as a user's keys would.
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();

    QVERIFY(!winstoreInstance().exists());
    QCOMPARE(fixture::fileContents(m_session->entry(stored)), userTexture());
}

void TestWinstore::refusedNames_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing"); // an item made first; a trailing / makes a folder
    QTest::addColumn<QString>("message");  // empty: a beep alone

    QTest::newRow("duplicate, English") << 1 << "brick" << "brick.kq4" << kDuplicated;
    QTest::newRow("duplicate, Italian") << 2 << "brick" << "brick.kq4" << kDuplicatedItalian;
    QTest::newRow("duplicate in other case") << 1 << "BRICK" << "brick.kq4" << kDuplicated;
    QTest::newRow("name of a folder") << 2 << "set" << "set.kq4/" << kDuplicatedItalian;
    QTest::newRow("name of a plain file") << 1 << "x" << "x.kq4" << kDuplicated;
    // An empty name is refused with a beep and no message.
    QTest::newRow("empty") << 1 << "" << "" << "";
    QTest::newRow("empty, Italian") << 2 << "" << "" << "";
    QTest::newRow("path out, English") << 1 << "../escape" << "" << kInvalid;
    QTest::newRow("path out, Italian") << 2 << "../escape" << "" << kInvalidItalian;
    QTest::newRow("into a subfolder") << 1 << "sub/inner" << "sub/" << kInvalid;
    // Replaced with the application folder's absolute path before use.
    QTest::newRow("absolute path") << 2 << "@app/out" << "" << kInvalidItalian;
    QTest::newRow("backslash") << 1 << "a\\b" << "" << kInvalid;
    QTest::newRow("dot") << 1 << "." << "" << kInvalid;
    QTest::newRow("dot dot") << 2 << ".." << "" << kInvalidItalian;
    QTest::newRow("NUL") << 1 << QStringLiteral("a") + QChar(0) + "b" << "" << kInvalid;
    QTest::newRow("carriage return") << 1 << "a\rb" << "" << kInvalid;
    QTest::newRow("line feed") << 2 << "a\nb" << "" << kInvalidItalian;
}

void TestWinstore::refusedNames()
{
    QFETCH(int, lingua);
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    // An absolute path into the application's folder, beside the catalogue.
    if (typed.startsWith(QLatin1String("@app")))
        typed.replace(0, 4, m_session->services.appFolder());
    // The field keeps at most 30 characters, and setText would cut the path short, so the row is
    // skipped rather than run with a different name.
    if (typed.size() > 30)
        QSKIP("the temporary folder's path is longer than the field takes");
    if (existing.endsWith(QLatin1Char('/')))
        QVERIFY(QDir(m_session->catalogue()).mkdir(existing.chopped(1)));
    else if (!existing.isEmpty())
        fixture::writeFile(m_session->entry(existing), "older");
    Winstore &w = openDialog();
    // Listings are taken after opening, so the snapshot written on entering already counts as
    // present.
    const QStringList catalogue = listing(m_session->catalogue());
    const QStringList appFolder = listing(m_session->services.appFolder());

    w.ef_h->setText(typed);
    // Confirms the field took the text whole, control characters and NUL included.
    QCOMPARE(w.ef_h->text(), typed);
    click(w.but_nome[1]);
    settle();

    QCOMPARE(m_session->services.messages, message.isEmpty() ? QStringList() : QStringList{message});
    // Exactly one beep for every refused name, with or without a message.
    QCOMPARE(m_session->services.beeps, 1);
    QCOMPARE(listing(m_session->catalogue()), catalogue);
    QCOMPARE(listing(m_session->services.appFolder()), appFolder);
    // The catalogue's parent is the application folder, so "../escape" would have landed at
    // services.path("escape.kq4").
    QVERIFY(!QFile::exists(m_session->services.path("escape.kq4")));
    if (!existing.isEmpty() && !existing.endsWith(QLatin1Char('/')))
        QCOMPARE(fixture::fileContents(m_session->entry(existing)), QByteArray("older"));
    // Still open, with the name to change.
    QVERIFY(winstoreInstance().exists());
    QCOMPARE(w.ef_h->text(), typed);
}

void TestWinstore::entryWithoutExtensionDoesNotBlock()
{
    // A name without the extension is not the same as brick.kq4, so the store goes ahead and
    // leaves this file alone.
    fixture::writeFile(m_session->entry("brick"), "an older entry without extension");
    Winstore &w = openDialog();
    w.ef_h->setText(QStringLiteral("brick"));
    click(w.but_nome[1]);

    QCOMPARE(m_session->services.beeps, 0);
    QCOMPARE(fixture::fileContents(m_session->entry("brick.kq4")), userTexture());
    QCOMPARE(fixture::fileContents(m_session->entry("brick")), QByteArray("an older entry without extension"));
}

void TestWinstore::longestName()
{
    Winstore &w = openDialog();
    w.ef_h->clear();
    // Thirty-five characters are typed and only thirty are kept.
    QTest::keyClicks(w.ef_h, QString(35, QLatin1Char('x')));
    QCOMPARE(w.ef_h->text().size(), 30);
    click(w.but_nome[1]);

    // Thirty characters plus ".kq4" make the 34-character file name.
    const QString name = QString(30, QLatin1Char('x')) + QStringLiteral(".kq4");
    QCOMPARE(name.size(), 34);
    QCOMPARE(fixture::fileContents(m_session->entry(name)), userTexture());
}

void TestWinstore::cancelLeavesTheCatalogueAsItWas()
{
    // With the nine added entries, the click on but_bro[1] leads to a well that loads e08, as
    // checked below.
    m_session->addEntries(9);
    m_session->openDocument(userTexture());
    start().esegui_cat();
    Browser &b = browser();
    click(b.but_bro[1]);
    click(b.iwell[1]);
    const QStringList before = listing(m_session->catalogue());

    click(b.but_sav);
    click(winstore().but_nome[0]);
    settle();

    QVERIFY(!winstoreInstance().exists());
    QCOMPARE(listing(m_session->catalogue()), before);
    // Cancel leaves the browsing position, the selection and both entry buttons as they were.
    QCOMPARE(modbrowser::qpoint, 9);
    QCOMPARE(modbrowser::qelimina, modbrowser::qitem[9]);
    QVERIFY(b.but_app->isEnabled());
    QVERIFY(b.but_rem->isEnabled());
    QCOMPARE(Globali::nometexture, QStringLiteral("e08"));
    QCOMPARE(m_session->services.beeps, 0);

    // A new use starts from the design text again.
    click(b.but_sav);
    // Opening the dialog again shows the design text, not what was in the field before.
    QCOMPARE(winstore().ef_h->text(), QStringLiteral("Texture"));
}

void TestWinstore::missingSnapshotStoresNothing()
{
    Winstore &w = openDialog();
    // Removed after the dialog is open, so the store finds no snapshot to copy.
    QVERIFY(QFile::remove(m_session->snapshot()));
    const int rows = start().ListBox1->count();
    w.ef_h->setText(QStringLiteral("brick"));
    click(w.but_nome[1]);

    QCOMPARE(m_session->services.beeps, 1);
    QCOMPARE(m_session->services.messages,
             QStringList{"The texture saved on entering the browser could not be read back."});
    QVERIFY(!QFile::exists(m_session->entry("brick.kq4")));
    // The loaded document is left as it was.
    QCOMPARE(start().ListBox1->count(), rows);
}

void TestWinstore::snapshotNames_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inAppFolder"); // the catalogue is the application's folder
    QTest::addColumn<QString>("message");  // empty: stored

    // The temporary and undo snapshot names are refused in the application folder, in any letter
    // case.
    QTest::newRow("temporary snapshot") << 1 << "zellarotemp" << true << kInvalid;
    QTest::newRow("undo snapshot, Italian") << 2 << "zellaroundo" << true << kInvalidItalian;
    QTest::newRow("in another case") << 1 << "ZellaroUndo" << true << kInvalid;
    // In a different catalogue folder the same name is stored like any other.
    QTest::newRow("elsewhere a name like any") << 1 << "zellarotemp" << false << "";
    QTest::newRow("another name in the app folder") << 1 << "mine" << true << "";
}

void TestWinstore::snapshotNames()
{
    QFETCH(int, lingua);
    QFETCH(QString, typed);
    QFETCH(bool, inAppFolder);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    // Through a path with "..", as a folder chooser may hand it over.
    if (inAppFolder)
        modbrowser::cartpa = m_session->catalogue() + QStringLiteral("/..");
    Winstore &w = openDialog();
    // Resolved after entering, so an allowed name can be looked for where the store put it.
    const QString folder = modbrowser::cartella.absolutePath();
    const QByteArray snapshot = fixture::fileContents(m_session->snapshot());

    w.ef_h->setText(typed);
    click(w.but_nome[1]);
    settle();

    if (message.isEmpty()) {
        QVERIFY(m_session->services.messages.isEmpty());
        QCOMPARE(fixture::fileContents(folder + "/" + typed + ".kq4"), userTexture());
        return;
    }
    QCOMPARE(m_session->services.messages, QStringList{message});
    QCOMPARE(m_session->services.beeps, 1);
    // A refused snapshot name leaves the snapshot's bytes as they were, and no undo file is
    // written beside it.
    QCOMPARE(fixture::fileContents(m_session->snapshot()), snapshot);
    QVERIFY(!QFile::exists(m_session->services.path("zellaroundo.kq4")));
}

void TestWinstore::ownFilesThroughALink_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("own"); // the file in the application's folder the link names
    QTest::addColumn<bool>("there");  // false: the link dangles
    QTest::addColumn<bool>("hard");   // a second name of the file, not a link to its name

    QTest::newRow("the lock") << 1 << "zellaro.lock" << true << false;
    QTest::newRow("the preferences, Italian") << 2 << "zellaroprfs.txt" << true << false;
    QTest::newRow("the undo snapshot, not there yet") << 1 << "zellaroundo.kq4" << false << false;
    QTest::newRow("a hard link to the preferences") << 1 << "zellaroprfs.txt" << true << true;
    QTest::newRow("a hard link to the undo snapshot, Italian") << 2 << "zellaroundo.kq4" << true << true;
}

// A link at the typed name that leads to one of the program's own files, or
// a second name of one, is refused as the name of one would be, and nothing
// is written through it.
void TestWinstore::ownFilesThroughALink()
{
    QFETCH(int, lingua);
    QFETCH(QString, own);
    QFETCH(bool, there);
    QFETCH(bool, hard);
    Globali::lingua = lingua;
    const QString target = m_session->services.path(own);
    // Existing targets get known bytes; for a dangling link, the check expects the target still
    // absent, read back as the text fileContents gives for a missing file.
    const QByteArray before = there ? QByteArrayLiteral("0\r") : QByteArrayLiteral("(missing)");
    if (there)
        fixture::writeFile(target, before);
    const QString name = m_session->entry("brick.kq4");
    if (hard)
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    else
        QVERIFY(QFile::link(target, name));
    Winstore &w = openDialog();

    w.ef_h->setText(QStringLiteral("brick"));
    click(w.but_nome[1]);
    settle();

    // Refused as an invalid name, and the bytes behind the link are untouched.
    QCOMPARE(m_session->services.messages, QStringList{lingua == 1 ? kInvalid : kInvalidItalian});
    QCOMPARE(m_session->services.beeps, 1);
    QCOMPARE(fixture::fileContents(target), before);
    QVERIFY(winstoreInstance().exists());
}

void TestWinstore::keptCopyAtTheNameIsNamed_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("message");

    // The %1 in each text is filled with the full path of the kept copy.
    QTest::newRow("English") << 1
                             << "Nothing was written: a copy of this file, kept by an earlier save that did not "
                                "finish, is still at \"%1\". Compare the two, keep what you need and remove the "
                                "copy, then try again.";
    QTest::newRow("Italian") << 2
                             << "Non è stato scritto nulla: una copia di questo file, conservata da una "
                                "registrazione precedente non conclusa, si trova ancora in \"%1\". Confrontare i "
                                "due file, tenere ciò che serve e rimuovere la copia, poi riprovare.";
}

// A copy that an earlier save left under the typed name stops the store, as
// it stops Save, and the user is told where it is.
void TestWinstore::keptCopyAtTheNameIsNamed()
{
    QFETCH(int, lingua);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    // A copy at the typed name with the kept-copy suffix, the kind an unfinished save leaves
    // behind.
    const QString copy = m_session->entry("brick.kq4.zellaro-before-save");
    fixture::writeFile(copy, rowsOfHeight(3, 40));
    Winstore &w = openDialog();

    w.ef_h->setText(QStringLiteral("brick"));
    click(w.but_nome[1]);
    settle();

    QCOMPARE(m_session->services.messages, QStringList{message.arg(copy)});
    QVERIFY(!QFile::exists(m_session->entry("brick.kq4")));
    // Nothing is written at the name, and the copy keeps its bytes.
    QCOMPARE(fixture::fileContents(copy), rowsOfHeight(3, 40));
}

void TestWinstore::failedWriteIsReported_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("message");

    QTest::newRow("English") << 1 << kNotStored;
    QTest::newRow("Italian") << 2 << kNotStoredItalian;
}

void TestWinstore::failedWriteIsReported()
{
    QFETCH(int, lingua);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    m_session->openDocument(userTexture());
    start().esegui_cat();
    Browser &b = browser();
    // Alpha is loaded and Edit is on before the store fails, so the checks below show the rescan
    // cleared both.
    click(b.iwell[1]);
    QVERIFY(b.but_app->isEnabled());
    // Kept for the rest of the test, so the catalogue stays read-only through the store and the
    // checks after it.
    const ReadOnlyFolder readOnly(m_session->catalogue());
    if (!readOnly.active())
        QSKIP("the catalogue folder cannot be made read-only here");

    // The dialog is opened only after the folder has been made read-only.
    click(b.but_sav);
    Winstore &w = winstore();
    w.ef_h->setText(QStringLiteral("mine"));
    QTest::keyClick(w.ef_h, Qt::Key_Return);
    settle();

    QCOMPARE(m_session->services.messages, QStringList{message});
    QVERIFY(!QFile::exists(m_session->entry("mine.kq4")));
    QCOMPARE(listing(m_session->catalogue()), QStringList({"alpha.kq4", "gamma.kq4"}));
    QVERIFY(!winstoreInstance().exists());
    // Rescanned: the user's rows are no longer passed off as the entry
    // that was clicked.
    QCOMPARE(modbrowser::qbrow, 2);
    QCOMPARE(modbrowser::qelimina, 0);
    QVERIFY(!b.but_app->isEnabled());
    QVERIFY(!b.but_rem->isEnabled());
    QCOMPARE(start().ListBox1->count(), 2);
    // 70 belongs to gamma, the last entry scanned.
    QCOMPARE(Globali::dati.at(0)[1], 70);

    click(b.but_con);
    settle();
    // The snapshot survives the failed store, and Control restores the user's rows, with 120 in
    // dati[0][1].
    QCOMPARE(fixture::fileContents(m_session->snapshot()), userTexture());
    QCOMPARE(Globali::dati.at(0)[1], 120);
}

// QTEST_MAIN creates the application object and runs each private slot in order, with init and
// cleanup around every test and every data row.
QTEST_MAIN(TestWinstore)
#include "tst_winstore.moc"
