/*
 * Drives the program between Control mode and catalogue mode, and checks what becomes of the
 * user's texture on each way in and out. Each test gets a fresh Session holding two catalogue
 * entries, and may open a three-row user texture. It enters the catalogue by the start window's
 * button or by calling esegui_cat, then leaves by Control, by Edit this texture, by a document
 * handed over from outside, or not at all. The checks read global state directly:
 * Globali::controllo, nometexture and dati, and the modbrowser counters qundo, qbrow and qelimina.
 * They also read the snapshot file's bytes, which windows are shown, and the checked and enabled
 * flags of the menu actions. Every leaving action is followed by settle() before anything is
 * checked.
 */
#include "cataloguefixture.h"

#include "editor/controls.h"

#include <unistd.h>

using namespace fixture;

namespace {

// Three rows with distinct values, a built-in texture and a picture path.
QByteArray userTexture()
{
    // Three rows, unlike the one row of alpha and the two of beta, so the count in ListBox1 shows
    // which document is loaded.
    std::vector<Globali::Row> rows = {row(3, 120, 162, 168, 168, 50), row(1, 80, 60, 70, 80, 0),
                                      row(5, 40, 20, 30, 40, 25)};
    // Cells set away from their defaults, so a restored document must carry these columns through
    // the snapshot as well.
    rows[0][12] = 200;
    rows[1][22] = 1;
    rows[2][23] = 40;
    // One refs entry per row; only two cells get a reference and every other cell is left
    // default-constructed.
    std::vector<Globali::RowRefs> refs(3);
    refs[0][2] = QStringLiteral("xxintmappaxx7");
    refs[1][0] = QStringLiteral("/nonexistent-zellaro/brick.png");
    return document(rows, refs);
}

} // namespace

// Entering the catalogue and leaving it by Control or by Edit this texture:
// the user's texture survives the visit only through the temporary snapshot.
class TestModeSwitch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entering_data();
    void entering();
    void enteringAgainInsideDoesNothing();
    void unwritableSnapshotKeepsControlMode_data();
    void unwritableSnapshotKeepsControlMode();
    void controlGivesTheTextureBack();
    void controlAfterEmptyEntryStartsNewDocument_data();
    void controlAfterEmptyEntryStartsNewDocument();
    void unreadableSnapshotIsToldOnLeaving_data();
    void unreadableSnapshotIsToldOnLeaving();
    void editKeepsTheClickedEntry();
    void deleteKeepsCatalogueMode();
    void reenteringCreatesTheWindowAfresh();
    void documentOpenedInsideIsTheOneEdited_data();
    void documentOpenedInsideIsTheOneEdited();

private:
    // Rebuilt by init and dropped by cleanup, so nothing a Session holds carries over from one
    // test function or data row to the next.
    std::unique_ptr<Session> m_session;
};

void TestModeSwitch::init()
{
    m_session = std::make_unique<Session>();
    // As the tests confirm, clicking iwell[1] loads alpha and clicking iwell[2] loads beta.
    fixture::writeFile(m_session->entry("alpha.kq4"), rowsOfHeight(1, 60));
    fixture::writeFile(m_session->entry("beta.kq4"), rowsOfHeight(2, 70));
}

void TestModeSwitch::cleanup()
{
    m_session.reset();
}

void TestModeSwitch::entering_data()
{
    // Per the row names and expected texts, lingua 1 selects English and 2 selects Italian.
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("help");

    const QString english = QStringLiteral("Choose a saved texture by clicking upon a thumbnail");
    const QString italian = QStringLiteral("Scegli una texture dal catalogo cliccando sulle miniature");
    QTest::newRow("English, three rows") << 1 << true << english;
    QTest::newRow("Italian, three rows") << 2 << true << italian;
    QTest::newRow("English, empty document") << 1 << false << english;
    QTest::newRow("Italian, empty document") << 2 << false << italian;
}

void TestModeSwitch::entering()
{
    QFETCH(int, lingua);
    QFETCH(bool, withRows);
    QFETCH(QString, help);
    // Set before entering, because the help text checked below belongs to the window that entering
    // creates.
    Globali::lingua = lingua;
    // A snapshot left from an earlier visit.
    const QByteArray stale = rowsOfHeight(4, 300);
    // With rows, entering must overwrite this stale file with the user's texture; with an empty
    // document, the check below expects it left byte for byte.
    fixture::writeFile(m_session->snapshot(), stale);
    if (withRows)
        m_session->openDocument(userTexture());

    click(start().but_cat);

    QVERIFY(!Globali::controllo);
    QVERIFY(start().isHidden());
    Browser &w = browser();
    QVERIFY(w.isVisible());
    // Across this file, qundo equals the rows of the kept texture: 3 here, 0 for an empty
    // document, 2 once beta has become the user's texture, and 0 after Control has given the
    // texture back.
    QCOMPARE(modbrowser::qundo, withRows ? 3 : 0);
    // Add current texture is offered only when something was kept.
    QCOMPARE(w.but_sav->isEnabled(), withRows);
    QCOMPARE(fixture::fileContents(m_session->snapshot()), withRows ? userTexture() : stale);
    QCOMPARE(w.sthelp->text(), help);

    // Catalogue mode in the menus.
    QVERIFY(checked("TextureBrowser"));
    QVERIFY(!checked("TextureControl"));
    QVERIFY(enabled("TextureControl"));
    QVERIFY(!enabled("FileNew"));
    QVERIFY(!enabled("TextureAddRow"));

    // Rescanned: the two entries, and the document is the last of them.
    QCOMPARE(modbrowser::qbrow, 2);
    QVERIFY(w.iwell[1]->image());
    QVERIFY(w.iwell[2]->image());
    // Only two entries exist, so the third well stays without an image.
    QVERIFY(!w.iwell[3]->image());
    QCOMPARE(start().ListBox1->count(), 2);
    QCOMPARE(start().ListBox1->lineText(0), QStringLiteral("70 pixels/mm."));
}

void TestModeSwitch::enteringAgainInsideDoesNothing()
{
    m_session->openDocument(userTexture());
    // Entered by calling esegui_cat directly rather than clicking; the state checked afterwards is
    // the same.
    start().esegui_cat();
    click(browser().iwell[1]);
    QCOMPARE(Globali::nometexture, QStringLiteral("alpha"));

    // A second entry while already inside must change nothing. Otherwise alpha, which is loaded
    // now, would be snapshotted over the user's texture, and the selection and Edit would be lost.
    start().esegui_cat();
    QCOMPARE(fixture::fileContents(m_session->snapshot()), userTexture());
    QCOMPARE(modbrowser::qundo, 3);
    QVERIFY(browser().but_app->isEnabled());
    QCOMPARE(modbrowser::qelimina, 1);
}

void TestModeSwitch::unwritableSnapshotKeepsControlMode_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << 1 << "The current texture could not be saved: the browser was not opened.";
    QTest::newRow("Italian") << 2 << "Impossibile salvare la texture attuale: il catalogo non è stato aperto.";
}

void TestModeSwitch::unwritableSnapshotKeepsControlMode()
{
    // The rescan would replace the user's texture; without a snapshot to give
    // it back, the catalogue is not entered at all.
    QFETCH(int, lingua);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    m_session->openDocument(userTexture());
    // A directory that is not empty, sitting at the snapshot path, makes it impossible to write
    // the snapshot as a file.
    QVERIFY(QDir().mkpath(m_session->snapshot() + QStringLiteral("/occupied")));
    // Beep baseline, so the check counts only the beep caused by this refusal.
    const int beeps = m_session->services.beeps;

    click(start().but_cat);

    QVERIFY(Globali::controllo);
    QVERIFY(!start().isHidden());
    // The catalogue window may never have been created, or may have been created and left hidden.
    QVERIFY(!browserInstance().exists() || browser().isHidden());
    QCOMPARE(m_session->services.messages, QStringList{message});
    QCOMPARE(m_session->services.beeps, beeps + 1);
    // The user's three rows and the name "user" are still loaded, which shows the rescan never
    // ran.
    QCOMPARE(start().ListBox1->count(), 3);
    QCOMPARE(Globali::nometexture, QStringLiteral("user"));
}

void TestModeSwitch::controlGivesTheTextureBack()
{
    m_session->openDocument(userTexture());
    // Copies taken before entering, for an exact comparison once Control has restored the
    // document.
    const std::vector<Globali::Row> rows = Globali::dati;
    const std::vector<Globali::RowRefs> refs = Globali::fmappa;
    start().esegui_cat();
    click(browser().iwell[2]);
    click(browser().iwell[1]);
    // Beta and then alpha were loaded, leaving one row, so three rows after Control can only have
    // come from the snapshot.
    QCOMPARE(start().ListBox1->count(), 1);

    click(browser().but_con);
    settle();

    QVERIFY(Globali::controllo);
    QVERIFY(start().isVisible());
    QVERIFY(!browserInstance().exists());
    QCOMPARE(modbrowser::qundo, 0);
    QCOMPARE(Globali::qdati, 2);
    QVERIFY(Globali::dati == rows);
    QVERIFY(Globali::fmappa == refs);
    // The reference cell set in userTexture must resolve to the same object as
    // Globali::texture[7], compared through get().
    QCOMPARE(Globali::mappa[0][2].get(), Globali::texture[7].get());
    QCOMPARE(start().ListBox1->count(), 3);
    QCOMPARE(start().ListBox1->lineText(2), QStringLiteral("40 pixels/mm."));
    // The restored document takes the snapshot's name, not "user", and the texture window shows
    // that name in its title.
    QCOMPARE(Globali::nometexture, QStringLiteral("zellarotemp"));
    QVERIFY(fintexture().isVisible());
    QVERIFY(fintexture().windowTitle().startsWith(QStringLiteral("zellarotemp")));
    QVERIFY(checked("TextureControl"));
    QVERIFY(!checked("TextureBrowser"));
    QVERIFY(enabled("FileNew"));
}

void TestModeSwitch::unreadableSnapshotIsToldOnLeaving_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("inItsPlace");
    QTest::addColumn<QString>("message");

    const QString english = QStringLiteral("The texture saved on entering the browser could not be read back.");
    const QString italian = QStringLiteral("Impossibile rileggere la texture salvata all'apertura del catalogo.");
    // An empty inItsPlace means the snapshot is only removed and nothing replaces it.
    QTest::newRow("removed, English") << 1 << "" << english;
    QTest::newRow("removed, Italian") << 2 << "" << italian;
    QTest::newRow("a folder in its place") << 1 << "folder" << english;
    // Another account that may write in the application's folder must not
    // hand the user a texture of its own.
    QTest::newRow("a link to a texture in its place") << 1 << "link" << english;
    QTest::newRow("another account's texture in its place") << 1 << "foreign" << english;
}

void TestModeSwitch::unreadableSnapshotIsToldOnLeaving()
{
    QFETCH(int, lingua);
    QFETCH(QString, inItsPlace);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    m_session->openDocument(userTexture());
    start().esegui_cat();
    // Removed while the catalogue is open, so leaving finds nothing it can read back.
    QVERIFY(QFile::remove(m_session->snapshot()));
    if (inItsPlace == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(m_session->snapshot()));
    if (inItsPlace == QLatin1String("link"))
        QVERIFY(QFile::link(m_session->entry(QStringLiteral("alpha.kq4")), m_session->snapshot()));
    if (inItsPlace == QLatin1String("foreign")) {
        // Handing a file to another user id needs root; other runs skip this row.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another account");
        fixture::writeFile(m_session->snapshot(), rowsOfHeight(4, 300));
        // Gives the file to the next user id and keeps the group, so its owner is not the running
        // account.
        QCOMPARE(::chown(QFile::encodeName(m_session->snapshot()).constData(), ::geteuid() + 1, ::getegid()), 0);
    }

    click(browser().but_con);
    settle();

    QCOMPARE(m_session->services.messages, QStringList{message});
    QVERIFY(Globali::controllo);
    QCOMPARE(modbrowser::qundo, 0);
    // A failed read-back leaves a new, empty document named Texture, with qundo cleared and the
    // texture window hidden.
    QCOMPARE(start().ListBox1->count(), 0);
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!fintexture().isVisible());
}

void TestModeSwitch::controlAfterEmptyEntryStartsNewDocument_data()
{
    QTest::addColumn<bool>("earlierSnapshot"); // one left by an earlier visit
    QTest::addColumn<int>("well");             // clicked inside; 0 for none
    QTest::newRow("an entry clicked, an earlier snapshot left") << true << 2;
    QTest::newRow("nothing clicked, an earlier snapshot left") << true << 0;
    QTest::newRow("nothing clicked, no snapshot") << false << 0;
}

// No texture was kept on entering: none is read back, and the user is not
// told of one that could not be.
void TestModeSwitch::controlAfterEmptyEntryStartsNewDocument()
{
    QFETCH(bool, earlierSnapshot);
    QFETCH(int, well);
    // As the entering test shows, entering with an empty document leaves this file untouched;
    // leaving must still not read it back.
    if (earlierSnapshot)
        fixture::writeFile(m_session->snapshot(), rowsOfHeight(4, 300));
    start().esegui_cat();
    if (well > 0) {
        click(browser().iwell[well]);
        QVERIFY(fintexture().isVisible());
        QCOMPARE(Globali::nometexture, QStringLiteral("beta"));
    }

    click(browser().but_con);
    settle();

    // No message at all, unlike the unreadable-snapshot case, because nothing was expected back.
    QCOMPARE(m_session->services.messages, QStringList());
    QVERIFY(Globali::controllo);
    QVERIFY(!browserInstance().exists());
    QCOMPARE(start().ListBox1->count(), 0);
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!fintexture().isVisible());
}

void TestModeSwitch::editKeepsTheClickedEntry()
{
    m_session->openDocument(userTexture());
    start().esegui_cat();
    click(browser().iwell[2]);
    // Edit leaves with beta loaded instead of restoring the kept texture.
    click(browser().but_app);
    settle();

    QVERIFY(Globali::controllo);
    QVERIFY(start().isVisible());
    QVERIFY(!browserInstance().exists());
    QCOMPARE(Globali::nometexture, QStringLiteral("beta"));
    QCOMPARE(start().ListBox1->count(), 2);
    QVERIFY(fintexture().isVisible());
    QVERIFY(fintexture().windowTitle().startsWith(QStringLiteral("beta")));
    // The user's snapshot stays on disk and qundo stays at 3, but nothing is loaded from it.
    QCOMPARE(fixture::fileContents(m_session->snapshot()), userTexture());
    QCOMPARE(modbrowser::qundo, 3);

    // The entry is now the user's texture: entering again keeps it instead.
    start().esegui_cat();
    // Beta's rows are now written as the snapshot, and qundo drops to beta's two rows.
    QCOMPARE(fixture::fileContents(m_session->snapshot()), fixture::fileContents(m_session->entry("beta.kq4")));
    QCOMPARE(modbrowser::qundo, 2);
}

void TestModeSwitch::deleteKeepsCatalogueMode()
{
    m_session->openDocument(userTexture());
    start().esegui_cat();
    click(browser().iwell[1]);
    // Removes alpha while it is the loaded entry.
    click(browser().but_rem);

    QVERIFY(!QFile::exists(m_session->entry("alpha.kq4")));
    QVERIFY(!Globali::controllo);
    QVERIFY(browser().isVisible());
    // Removing the loaded entry leaves an empty document named Texture and hides the texture
    // window, while the program stays in catalogue mode.
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!fintexture().isVisible());
    QVERIFY(enabled("TextureControl"));
    QVERIFY(checked("TextureBrowser"));
    QCOMPARE(modbrowser::qundo, 3);

    click(browser().but_con);
    settle();
    QCOMPARE(start().ListBox1->count(), 3);
    QCOMPARE(Globali::nometexture, QStringLiteral("zellarotemp"));
    // Control still restores the user's three rows, including the cell set to 200.
    QCOMPARE(Globali::dati[0][12], 200);
}

void TestModeSwitch::reenteringCreatesTheWindowAfresh()
{
    start().esegui_cat();
    // The window made by the first entry carries the English title.
    QCOMPARE(browser().windowTitle(), QStringLiteral("Browser"));
    click(browser().but_con);
    settle();

    // Switching language between visits: the second window must show Italian texts, which only a
    // window built anew would have.
    Globali::lingua = 2;
    start().esegui_cat();
    Browser &w = browser();
    QCOMPARE(w.windowTitle(), QStringLiteral("Catalogo"));
    QCOMPARE(w.but_app->caption(), QStringLiteral("Modifica questa texture"));
    QCOMPARE(w.sthelp->text(), QStringLiteral("Scegli una texture dal catalogo cliccando sulle miniature"));
    QCOMPARE(w.geometry().topLeft(), QPoint(2, 40));
}

void TestModeSwitch::documentOpenedInsideIsTheOneEdited_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<int>("clickedWell");
    QTest::newRow("texture kept, nothing clicked") << true << 0;
    QTest::newRow("texture kept, an entry clicked") << true << 2;
    QTest::newRow("empty document, an entry clicked") << false << 1;
}

// A document the desktop hands over while the catalogue is shown: the
// program goes back to Control with it, and neither the kept texture nor a
// new document takes its place afterwards.
void TestModeSwitch::documentOpenedInsideIsTheOneEdited()
{
    QFETCH(bool, withRows);
    QFETCH(int, clickedWell);
    if (withRows)
        m_session->openDocument(userTexture());
    start().esegui_cat();
    if (clickedWell)
        click(browser().iwell[clickedWell]);
    // A fourth document, so it cannot be mistaken for the user's texture or either entry.
    const QString path = m_session->services.path(QStringLiteral("doc03.kq4"));
    fixture::writeFile(path, rowsOfHeight(4, 500));

    // Handed over the way the desktop does it; this alone must end catalogue mode.
    m_session->app->openDocuments({QFile::encodeName(path)});
    settle();

    // Checked again after Texture > Control, which must neither bring back the snapshot nor start
    // a new document.
    const auto isDoc03 = [] {
        return Globali::nometexture == QStringLiteral("doc03") && start().ListBox1->count() == 4 &&
               start().ListBox1->lineText(3) == QStringLiteral("503 pixels/mm.");
    };
    QVERIFY(Globali::controllo);
    QVERIFY(start().isVisible());
    QVERIFY(!browserInstance().exists());
    QVERIFY(checked("TextureControl"));
    QVERIFY(enabled("FileNew"));
    QVERIFY(isDoc03());
    QVERIFY(fintexture().isVisible());
    QVERIFY(fintexture().windowTitle().startsWith(QStringLiteral("doc03")));

    // Texture > Control has nowhere to go now.
    m_session->app->_TextureControl_Action();
    settle();
    QVERIFY(isDoc03());

    // The next visit keeps doc03 and gives it back.
    click(start().but_cat);
    click(browser().iwell[1]);
    click(browser().but_con);
    settle();
    QCOMPARE(start().ListBox1->count(), 4);
    QCOMPARE(start().ListBox1->lineText(3), QStringLiteral("503 pixels/mm."));
}

// QTEST_MAIN creates the application object and runs each private slot in order, with init and
// cleanup around every test and every data row.
QTEST_MAIN(TestModeSwitch)
#include "tst_modeswitch.moc"
