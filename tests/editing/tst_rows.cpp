/*
 * Drives the row list and the Add, Duplicate and Delete buttons of the shared main window, then
 * checks the global row arrays (dati, mappa, fmappa), the list lines, which controls are enabled,
 * the help text and the undo snapshot. The program starts once in initTestCase, and init gives
 * every test a freshly reset document. Most tests capture documentNow() before acting and expect
 * snapshotNow() to equal it afterwards. compareRows checks the whole row layout against fixture
 * row numbers, and picturesFollowReferences ties each slot picture to its reference.
 */
#include "editingfixture.h"

#include "core/renderer.h"

using namespace editing;

namespace {

// Index 0 holds the English text and index 1 the Italian one; selectionSwitchesEditing maps lingua
// 1 to index 0 and every other value to index 1.
const QString kSelectedHelp[2] = {
    QStringLiteral("Use controls below for editing\rmeasures, colors or textures"),
    QStringLiteral("Usa i controlli in basso per cambiare\rmisure, colori e textures")};
const QString kNoSelectionHelp[2] = {
    QStringLiteral("Select a row from list for activating\rsliders and editing measures"),
    QStringLiteral("Seleziona una fila dalla lista per\rattivare gli slider e editare le misure")};

// Gathers the five controls of each of the six measure lines, 30 widgets in all, which the tests
// expect to be enabled or disabled together with the selection.
QList<QWidget *> editingControls()
{
    Start &w = start();
    QList<QWidget *> all;
    for (int k = 0; k < 6; ++k)
        all << w.st_h[k] << w.ef_h[k] << w.Sliderh[k] << w.color_t[k] << w.patt[k];
    return all;
}

// Clicks the centre of the item's rectangle inside the list's viewport, so the selection takes the
// mouse path a user takes rather than setSelectedIndex.
void clickLine(int index)
{
    ListBox *list = start().ListBox1;
    const QRect place = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

// Every slot picture is the one its reference names.
bool picturesFollowReferences()
{
    // Walks every row and each of the kSlots slots, and stops at the first picture that differs
    // from what its reference resolves to.
    for (size_t r = 0; r < Globali::dati.size(); ++r) {
        for (size_t s = 0; s < size_t(Globali::kSlots); ++s) {
            if (Globali::mappa[r][s] != Globali::resolveReference(Globali::fmappa[r][s]))
                return false;
        }
    }
    return true;
}

// The rows the document should hold: fixture row numbers, -1 for a new row.
void compareRows(const QList<int> &expected)
{
    // qdati holds the last row index, so it is one less than the count: three expected rows give
    // 2, and an empty list gives -1.
    QCOMPARE(Globali::qdati, int(expected.size()) - 1);
    QCOMPARE(Globali::dati.size(), size_t(expected.size()));
    QCOMPARE(Globali::mappa.size(), size_t(expected.size()));
    QCOMPARE(Globali::fmappa.size(), size_t(expected.size()));
    QCOMPARE(start().ListBox1->count(), int(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const size_t row = size_t(i);
        const int from = expected.at(i);
        // A -1 entry must equal newRowFields() and have no textures; any other entry must equal
        // that fixture row.
        QCOMPARE(Globali::dati[row], from < 0 ? Globali::newRowFields() : fixtureRow(from));
        for (int s = 0; s < Globali::kSlots; ++s) {
            // Texture number 0 expects an empty reference; any other number t expects
            // kBuiltinPrefix followed by t, so 5 gives the prefix plus "5".
            const int t = from < 0 ? 0 : fixtureTexture(from, s);
            QCOMPARE(Globali::fmappa[row][size_t(s)],
                     t == 0 ? QString() : Globali::kBuiltinPrefix + QString::number(t));
        }
        // Each list line comes from the row's field 1 through rowLine, so it follows that field
        // and no other.
        QCOMPARE(start().ListBox1->lineText(int(i)), Globali::rowLine(Globali::dati[row][1]));
    }
    QVERIFY(picturesFollowReferences());
}

} // namespace

// The row list's selection and the Add, Duplicate and Delete operations,
// through the window's own list and buttons.
class TestRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void selectionSwitchesEditing_data();
    void selectionSwitchesEditing();
    void selectingTakesNoSnapshot();
    void add_data();
    void add();
    void duplicate_data();
    void duplicate();
    void remove_data();
    void remove();
    void withoutSelectionNothingHappens();
    void snapshotHoldsStateBeforeLastEdit();
    void deletedRowsLeaveUndoOfTheDeletion();

private:
    FakeServices m_services;
    std::unique_ptr<App> m_app;
};

void TestRows::initTestCase()
{
    // The program is started once for the whole class; the per-test state comes from init.
    m_app = startProgram();
    QVERIFY(QTest::qWaitForWindowExposed(&start()));
}

void TestRows::init()
{
    // Something in the rows first, so the new document has really emptied it.
    loadRows(2);
    resetDocument(m_services);
}

void TestRows::selectionSwitchesEditing_data()
{
    QTest::addColumn<int>("lingua");
    QTest::newRow("English") << 1;
    QTest::newRow("Italian") << 2;
}

void TestRows::selectionSwitchesEditing()
{
    QFETCH(int, lingua);
    Globali::lingua = lingua;
    // lingua 1 picks index 0 of the help tables and 2 picks index 1.
    const int language = lingua == 1 ? 0 : 1;
    Start &w = start();
    loadRows(3);
    // Disabling the menu item first means its being enabled afterwards shows the selection made
    // the menus be asked again.
    menuItem("TextureDuplicateRow")->setEnabled(false);

    clickLine(1);
    QCOMPARE(w.ListBox1->selectedIndex(), 1);
    QCOMPARE(Globali::puntatore, 1);
    QVERIFY(w.but_dup->isEnabled());
    QVERIFY(w.but_del->isEnabled());
    for (QWidget *control : editingControls())
        QVERIFY(control->isEnabled());
    QCOMPARE(w.sthelp->text(), kSelectedHelp[language]);
    // The row's values, and row 0's border width.
    QCOMPARE(w.Sliderh[0]->value(), fixtureRow(0)[0]);
    for (int k = 1; k < 6; ++k) {
        QCOMPARE(w.Sliderh[k]->value(), fixtureRow(1)[size_t(k)]);
        QCOMPARE(w.ef_h[k]->text(), QString::number(fixtureRow(1)[size_t(k)]));
    }
    QCOMPARE(w.color_t[3]->fillColor(), QColor(13, 113, 213));
    QVERIFY(menuItem("TextureDuplicateRow")->isEnabled());

    menuItem("TextureDuplicateRow")->setEnabled(false);
    // Clearing the selection leaves puntatore at 1: the last selected row index survives with
    // nothing selected.
    w.ListBox1->setSelectedIndex(-1);
    QCOMPARE(Globali::puntatore, 1);
    QVERIFY(!w.but_dup->isEnabled());
    QVERIFY(!w.but_del->isEnabled());
    for (QWidget *control : editingControls())
        QVERIFY(!control->isEnabled());
    QCOMPARE(w.sthelp->text(), kNoSelectionHelp[language]);
    // The menus were asked again: Duplicate Row follows the lines, not the selection.
    QVERIFY(menuItem("TextureDuplicateRow")->isEnabled());
    QVERIFY(w.but_add->isEnabled());
}

// The refill moves the sliders, whose change handling must take no snapshot,
// and stores nothing new.
void TestRows::selectingTakesNoSnapshot()
{
    loadRows(3);
    const QByteArray before = documentNow();
    // A nonzero tiro stands for the mouse resting on slider 1, the case in which a slider change
    // would otherwise take a snapshot.
    start().tiro = 1; // even with the mouse resting on a slider
    for (int line : {0, 2, 1}) {
        clickLine(line);
        QCOMPARE(Globali::puntatore, line);
    }
    QVERIFY(!Globali::undoactive);
    QVERIFY(!QFile::exists(appFile(m_services, Globali::kUndoFile)));
    QCOMPARE(documentNow(), before);
}

void TestRows::add_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("expected");

    // Each expected entry is a fixture row number and -1 marks the new row: with no selection it
    // goes on top, otherwise right after the selected row.
    QTest::newRow("first row of a new document") << 0 << -1 << QList<int>{-1};
    QTest::newRow("none selected: at the top") << 3 << -1 << QList<int>{-1, 0, 1, 2};
    QTest::newRow("after the first") << 3 << 0 << QList<int>{0, -1, 1, 2};
    QTest::newRow("after the last") << 3 << 2 << QList<int>{0, 1, 2, -1};
}

void TestRows::add()
{
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(QList<int>, expected);
    Start &w = start();
    // With rows 0 the reset document stays empty, so Add makes the very first row.
    if (rows > 0)
        loadRows(rows);
    w.ListBox1->setSelectedIndex(selected);
    const QByteArray before = documentNow();
    // Disabling Save first lets the check below show that Add made the menus be asked again.
    menuItem("FileSave")->setEnabled(false);

    QTest::mouseClick(w.but_add, Qt::LeftButton);

    compareRows(expected);
    // The selected index is unchanged, and since Add inserts after it, the same original row stays
    // selected.
    QCOMPARE(w.ListBox1->selectedIndex(), selected);
    QCOMPARE(w.but_dup->isEnabled(), selected >= 0);
    for (QWidget *control : editingControls())
        QCOMPARE(control->isEnabled(), selected >= 0);
    QCOMPARE(w.sthelp->text(), kNoSelectionHelp[0]);
    // Redrawn, and the menus asked again.
    QVERIFY(Globali::disegno);
    QVERIFY(fintexture().isVisible());
    QVERIFY(menuItem("FileSave")->isEnabled());
    // An empty list takes no snapshot; otherwise it is the document before.
    QCOMPARE(Globali::undoactive, rows > 0);
    if (rows > 0) {
        QCOMPARE(snapshotNow(m_services), before);
        // lastlist records the selection at the time of the edit, so it is -1 when no row was
        // selected.
        QCOMPARE(Globali::lastlist, selected);
    } else {
        QVERIFY(!QFile::exists(appFile(m_services, Globali::kUndoFile)));
    }
}

void TestRows::duplicate_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("first of three") << 3 << 0 << QList<int>{0, 0, 1, 2};
    QTest::newRow("middle") << 3 << 1 << QList<int>{0, 1, 1, 2};
    QTest::newRow("last") << 3 << 2 << QList<int>{0, 1, 2, 2};
    QTest::newRow("only row") << 1 << 0 << QList<int>{0, 0};
}

void TestRows::duplicate()
{
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(QList<int>, expected);
    Start &w = start();
    loadRows(rows);
    clickLine(selected);
    const QByteArray before = documentNow();
    // The selected row's picture pointers are copied before the click so the duplicate's pictures
    // can be compared by address.
    const Globali::RowPictures pictures = Globali::mappa[size_t(selected)];

    QTest::mouseClick(w.but_dup, Qt::LeftButton);

    compareRows(expected);
    // The copy shares the very pictures of its original.
    for (size_t s = 0; s < size_t(Globali::kSlots); ++s)
        QCOMPARE(Globali::mappa[size_t(selected) + 1][s].get(), pictures[s].get());
    QCOMPARE(w.ListBox1->selectedIndex(), selected);
    QCOMPARE(Globali::puntatore, selected);
    QCOMPARE(w.sthelp->text(), kSelectedHelp[0]);
    QVERIFY(w.but_del->isEnabled());
    QCOMPARE(snapshotNow(m_services), before);
    QCOMPARE(Globali::lastlist, selected);
}

void TestRows::remove_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("first") << 3 << 0 << QList<int>{1, 2};
    QTest::newRow("middle") << 3 << 1 << QList<int>{0, 2};
    QTest::newRow("last") << 3 << 2 << QList<int>{0, 1};
    QTest::newRow("only row") << 1 << 0 << QList<int>{};
}

void TestRows::remove()
{
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(QList<int>, expected);
    Start &w = start();
    loadRows(rows);
    // Showing the texture window first lets the test see that deleting the only row hides it.
    Globali::visualizza(true);
    QVERIFY(fintexture().isVisible());
    clickLine(selected);
    const QByteArray before = documentNow();

    QTest::mouseClick(w.but_del, Qt::LeftButton);

    compareRows(expected);
    QCOMPARE(w.ListBox1->selectedIndex(), -1);
    // After Delete nothing is selected, yet puntatore keeps the deleted row's index.
    QCOMPARE(Globali::puntatore, selected);
    QVERIFY(!w.but_dup->isEnabled());
    QVERIFY(!w.but_del->isEnabled());
    for (QWidget *control : editingControls())
        QVERIFY(!control->isEnabled());
    QCOMPARE(w.sthelp->text(), kNoSelectionHelp[0]);
    QCOMPARE(snapshotNow(m_services), before);
    QCOMPARE(Globali::lastlist, selected);
    // The texture window and the Delete Row menu item stay on only while rows remain.
    QCOMPARE(fintexture().isVisible(), !expected.isEmpty());
    QCOMPARE(menuItem("TextureDeleteRow")->isEnabled(), !expected.isEmpty());
}

// Duplicate and Delete reached from the menu with no line selected.
void TestRows::withoutSelectionNothingHappens()
{
    loadRows(3);
    // Setting puntatore alone, with no line selected in the list, must not be enough for either
    // operation to change the document or take a snapshot.
    Globali::puntatore = 1;
    const QByteArray before = documentNow();
    start().esegui_dup();
    start().esegui_del();
    QCOMPARE(documentNow(), before);
    QCOMPARE(lines().size(), 3);
    QCOMPARE(Globali::puntatore, 1);
    QVERIFY(!Globali::undoactive);
    QVERIFY(!QFile::exists(appFile(m_services, Globali::kUndoFile)));
}

void TestRows::snapshotHoldsStateBeforeLastEdit()
{
    Start &w = start();
    loadRows(2);
    clickLine(0);
    QTest::mouseClick(w.but_add, Qt::LeftButton);
    // Taken after Add, so the snapshot after Duplicate must hold this state and not the one before
    // Add: only the last edit is kept.
    const QByteArray afterFirst = documentNow();
    clickLine(2);
    QTest::mouseClick(w.but_dup, Qt::LeftButton);
    QVERIFY(documentNow() != afterFirst);
    QCOMPARE(snapshotNow(m_services), afterFirst);
    QCOMPARE(Globali::lastlist, 2);
}

// After the last row went, adding one takes no snapshot: Undo still gives
// back the document from before that deletion.
void TestRows::deletedRowsLeaveUndoOfTheDeletion()
{
    Start &w = start();
    loadRows(1);
    const QByteArray before = documentNow();
    clickLine(0);
    QTest::mouseClick(w.but_del, Qt::LeftButton);
    // Deleting the only row leaves qdati at -1, an empty document.
    QCOMPARE(Globali::qdati, -1);
    QTest::mouseClick(w.but_add, Qt::LeftButton);
    // The Add on the empty list takes no snapshot of its own, so the snapshot from the deletion is
    // still in place.
    compareRows({-1});
    QVERIFY(Globali::undoactive);
    QCOMPARE(snapshotNow(m_services), before);
}

QTEST_MAIN(TestRows)
#include "tst_rows.moc"
