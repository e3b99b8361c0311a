/*
 * Tests the row operations insertRowAfter, duplicateRow, deleteRow and assignSlot against the
 * global parallel tables dati, mappa and fmappa and a PlainRowList that has no window.
 * makeDocument rebuilds those tables and the list from a list of heights before every case, giving
 * each slot a reference and a picture of its own, so that a row moved by an operation can be
 * traced by what it carries. shownHeights then checks that the tables and the list still agree and
 * returns the heights in list order for comparison with the expected ones.
 */
#include "core/globali.h"
#include "core/rowlist.h"
#include "core/rows.h"

#include <QtTest>

namespace {

// A document of rows of the given heights, each row's slot s referring to
// "<height>-<s>" and holding a picture of its own; the list's lines read the
// heights.
void makeDocument(PlainRowList &list, const QList<int> &heights)
{
    // The tables are global and outlive each case, so every document is rebuilt from scratch:
    // state reset, list emptied and tables resized before any row is written.
    Globali::initialise();
    list.removeAll();
    // The tables keep at least one row even for an empty document: heights {} gives one row and
    // qdati 0, while {10, 20, 30} gives three rows and qdati 2.
    Globali::resizeRows(int(qMax(qsizetype(1), heights.size())));
    // qdati holds the index of the last row, so it is the count minus one.
    Globali::qdati = int(heights.size()) - 1;
    if (heights.isEmpty())
        Globali::qdati = 0;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        const size_t row = size_t(i);
        // Every field starts from newRowFields; only field 1, the height, is set afterwards.
        Globali::dati[row] = Globali::newRowFields();
        Globali::dati[row][1] = heights[i];
        for (size_t slot = 0; slot < Globali::kSlots; ++slot) {
            // For height 20 and slot 3 the reference reads "20-3", so after a move the reference
            // tells which row it came from and which slot it was in.
            Globali::fmappa[row][slot] = QStringLiteral("%1-%2").arg(heights[i]).arg(slot);
            // A separate 1x1 image per slot lets the tests compare pictures by pointer identity.
            Globali::mappa[row][slot] = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
        }
        list.addLine(Globali::rowLine(heights[i]));
    }
}

// The heights of the rows the list shows, after checking that line i reads
// row i's height and that the tables hold a row for every line.
QList<int> shownHeights(const PlainRowList &list)
{
    // The assertions sit in a lambda because QCOMPARE and QVERIFY return from the function they
    // are in, which must return void; this lets the helper still return the heights.
    QList<int> heights;
    [&] {
        QCOMPARE(Globali::qdati, list.count() - 1);
        // The three tables must grow and shrink together.
        QCOMPARE(Globali::dati.size(), Globali::mappa.size());
        QCOMPARE(Globali::dati.size(), Globali::fmappa.size());
        // The tables may hold more rows than the list shows, as with the one row kept for an empty
        // document.
        QVERIFY(Globali::dati.size() >= size_t(list.count()));
        for (int i = 0; i < list.count(); ++i) {
            const int height = Globali::dati[size_t(i)][1];
            // Line i must read exactly the height stored in row i's field 1.
            QCOMPARE(list.lineText(i), Globali::rowLine(height));
            heights << height;
        }
    }();
    return heights;
}

} // namespace

// The row operations on the tables and a list without a window, and the
// chooser's assignment with the copies it makes.
class TestRowOperations : public QObject {
    Q_OBJECT
private slots:
    void insertRowAfter_data();
    void insertRowAfter();
    void duplicateRowSharesPicturesAndReferences();
    void deleteRow_data();
    void deleteRow();
    void assignSlot_data();
    void assignSlot();
};

void TestRowOperations::insertRowAfter_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("empty document") << QList<int>{} << -1 << QList<int>{200};
    QTest::newRow("none selected: top") << QList<int>{10, 20, 30} << -1 << QList<int>{200, 10, 20, 30};
    QTest::newRow("after the first") << QList<int>{10, 20, 30} << 0 << QList<int>{10, 200, 20, 30};
    QTest::newRow("after the last") << QList<int>{10, 20, 30} << 2 << QList<int>{10, 20, 30, 200};
}

void TestRowOperations::insertRowAfter()
{
    QFETCH(QList<int>, heights);
    QFETCH(int, selected);
    QFETCH(QList<int>, expected);
    PlainRowList list;
    makeDocument(list, heights);

    // The returned index is where the new row landed: selected -1 gives 0, selected 2 gives 3.
    const int n = Globali::insertRowAfter(list, selected);

    QCOMPARE(n, selected + 1);
    QCOMPARE(shownHeights(list), expected);
    // The inserted row gets default fields, no pictures and empty references, not a copy of a
    // neighbour.
    QVERIFY(Globali::dati[size_t(n)] == Globali::newRowFields());
    QVERIFY(Globali::mappa[size_t(n)] == Globali::RowPictures{});
    QVERIFY(Globali::fmappa[size_t(n)] == Globali::RowRefs{});
    // The rows below moved with their pictures and references.
    for (int i = n + 1; i < list.count(); ++i)
        QCOMPARE(Globali::fmappa[size_t(i)][2], QStringLiteral("%1-2").arg(expected[i]));
}

void TestRowOperations::duplicateRowSharesPicturesAndReferences()
{
    PlainRowList list;
    makeDocument(list, {10, 20, 30});
    Globali::dati[1][5] = 42;
    // The picture pointers are copied out before duplicating, so identity can be checked
    // afterwards.
    const Globali::RowPictures pictures = Globali::mappa[1];
    // Row 2's picture in slot 3 should follow that row down to index 3.
    const Picture below = Globali::mappa[2][3];

    Globali::duplicateRow(list, 1);

    QCOMPARE(shownHeights(list), (QList<int>{10, 20, 20, 30}));
    // The copy is placed right below the original, at index 2, and equals it field by field.
    QVERIFY(Globali::dati[2] == Globali::dati[1]);
    QCOMPARE(Globali::dati[2][5], 42);
    for (size_t slot = 0; slot < Globali::kSlots; ++slot) {
        QCOMPARE(Globali::mappa[2][slot].get(), pictures[slot].get()); // the same picture, not a copy
        QCOMPARE(Globali::fmappa[2][slot], QStringLiteral("20-%1").arg(slot));
    }
    // The old row 2 moved to index 3 and kept its own picture and reference.
    QCOMPARE(Globali::mappa[3][3].get(), below.get());
    QCOMPARE(Globali::fmappa[3][3], QStringLiteral("30-3"));
}

void TestRowOperations::deleteRow_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("first") << QList<int>{10, 20, 30} << 0 << QList<int>{20, 30};
    QTest::newRow("middle") << QList<int>{10, 20, 30} << 1 << QList<int>{10, 30};
    QTest::newRow("last") << QList<int>{10, 20, 30} << 2 << QList<int>{10, 20};
    // Deleting the only row leaves the list empty.
    QTest::newRow("the only one") << QList<int>{10} << 0 << QList<int>{};
}

void TestRowOperations::deleteRow()
{
    QFETCH(QList<int>, heights);
    QFETCH(int, row);
    QFETCH(QList<int>, expected);
    PlainRowList list;
    makeDocument(list, heights);
    list.setSelectedIndex(row);

    Globali::deleteRow(list, row);

    QCOMPARE(shownHeights(list), expected);
    QCOMPARE(list.selectedIndex(), -1);
    // Each remaining row keeps its own references: after deleting the middle of {10, 20, 30}, row
    // 1 reads "30-4".
    for (int i = 0; i < list.count(); ++i)
        QCOMPARE(Globali::fmappa[size_t(i)][4], QStringLiteral("%1-4").arg(expected[i]));
}

void TestRowOperations::assignSlot_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("choice"); // "keep", "fill", "clear", or a shape code
    QTest::addColumn<QStringList>("rowRefs"); // row 1's five references afterwards
    QTest::addColumn<QString>("border");      // row 0's border reference afterwards
    QTest::addColumn<QList<int>>("shapes");   // row 1's tile shapes afterwards

    // Row 1's references when nothing changes.
    const QStringList before{"20-0", "20-1", "20-2", "20-3", "20-4"};
    // Tile shape codes 0, which newRowFields leaves in fields 21 to 23.
    const QList<int> rectangles{0, 0, 0};

    // The border is drawn from row 0: whatever the choice, row 0 takes it.
    QTest::newRow("border filled") << 1 << 0 << "fill" << QStringList{"new", "20-1", "20-2", "20-3", "20-4"}
                                   << "new" << rectangles;
    // Clearing the border empties both row 1's slot 0 and row 0's border.
    QTest::newRow("border cleared") << 1 << 0 << "clear" << QStringList{"", "20-1", "20-2", "20-3", "20-4"} << ""
                                    << rectangles;
    // Keeping copies row 1's border into row 0, so row 0 then reads "20-0".
    QTest::newRow("border kept") << 1 << 0 << "keep" << before << "20-0" << rectangles;
    // A shape code on the border changes no shape, but row 0 still takes row 1's border.
    QTest::newRow("border has no shape") << 1 << 0 << "1" << before << "20-0" << rectangles;

    // The whole row's picture goes to its three tiles, its shape to all three.
    QTest::newRow("whole row filled") << 1 << 1 << "fill" << QStringList{"20-0", "new", "new", "new", "new"}
                                      << "10-0" << rectangles;
    // Slots 1 to 4 all become empty; the border in slot 0 is untouched.
    QTest::newRow("whole row cleared") << 1 << 1 << "clear" << QStringList{"20-0", "", "", "", ""} << "10-0"
                                       << rectangles;
    // Keeping copies slot 1's reference, and with it its picture, into the three tiles in slots 2
    // to 4.
    QTest::newRow("whole row kept") << 1 << 1 << "keep" << QStringList{"20-0", "20-1", "20-1", "20-1", "20-1"}
                                    << "10-0" << rectangles;
    // A shape code does the same copy as keep and also writes 40 to all three shape fields.
    QTest::newRow("whole row rounded") << 1 << 1 << "40" << QStringList{"20-0", "20-1", "20-1", "20-1", "20-1"}
                                       << "10-0" << QList<int>{40, 40, 40};

    // A tile changes alone.
    QTest::newRow("tile filled") << 1 << 3 << "fill" << QStringList{"20-0", "20-1", "20-2", "new", "20-4"}
                                 << "10-0" << rectangles;
    // Slot 4 alone is cleared.
    QTest::newRow("tile cleared") << 1 << 4 << "clear" << QStringList{"20-0", "20-1", "20-2", "20-3", ""}
                                  << "10-0" << rectangles;
    // Slot 2's shape goes to field 21, the first of the three; slot 4's goes to field 23.
    QTest::newRow("tile oval") << 1 << 2 << "1" << before << "10-0" << QList<int>{1, 0, 0};
    QTest::newRow("last tile rounded") << 1 << 4 << "100" << before << "10-0" << QList<int>{0, 0, 100};

    // The chooser's row or slot may be gone: nothing changes.
    QTest::newRow("row gone") << 2 << 0 << "fill" << before << "10-0" << rectangles;
    // Row -1 means no row was chosen.
    QTest::newRow("no row") << -1 << 1 << "fill" << before << "10-0" << rectangles;
    // Slot 5 lies past the five slots, 0 to 4.
    QTest::newRow("no such slot") << 1 << 5 << "fill" << before << "10-0" << rectangles;
}

void TestRowOperations::assignSlot()
{
    QFETCH(int, row);
    QFETCH(int, slot);
    QFETCH(QString, choice);
    QFETCH(QStringList, rowRefs);
    QFETCH(QString, border);
    QFETCH(QList<int>, shapes);
    PlainRowList list;
    // Two rows of heights 10 and 20, so row 2 in the data does not exist.
    makeDocument(list, {10, 20});

    // Every reference keeps its own picture, so pictures can be checked
    // through the references they travel with.
    QHash<QString, QImage *> pictureOf{{QString(), nullptr}};
    for (size_t r = 0; r < 2; ++r)
        for (size_t s = 0; s < Globali::kSlots; ++s)
            pictureOf.insert(Globali::fmappa[r][s], Globali::mappa[r][s].get());
    // A 2x2 image distinct from every picture made for the document.
    const Picture chosen = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    pictureOf.insert(QStringLiteral("new"), chosen.get());

    // For "keep" the choice is left as default-constructed, since none of the branches below runs.
    Globali::SlotChoice what;
    if (choice == "fill")
        what = Globali::SlotChoice::fill(chosen, QStringLiteral("new"));
    else if (choice == "clear")
        what = Globali::SlotChoice::clear();
    else if (choice != "keep")
        what = Globali::SlotChoice::tileShape(choice.toInt());

    // Row and slot are passed as given, including -1 or an out-of-range slot.
    Globali::assignSlot(row, slot, what);

    for (size_t s = 0; s < Globali::kSlots; ++s) {
        QCOMPARE(Globali::fmappa[1][s], rowRefs[qsizetype(s)]);
        // Each picture must travel with its reference: the slot holds exactly the picture first
        // made for that reference.
        QCOMPARE(Globali::mappa[1][s].get(), pictureOf.value(rowRefs[qsizetype(s)]));
    }
    QCOMPARE(Globali::fmappa[0][0], border);
    QCOMPARE(Globali::mappa[0][0].get(), pictureOf.value(border));
    // Fields 21 to 23 hold the tile shapes of slots 2 to 4.
    QCOMPARE((QList<int>{Globali::dati[1][21], Globali::dati[1][22], Globali::dati[1][23]}), shapes);
    // Only row 0's border can change; its other slots keep their own references in every case.
    for (size_t s = 1; s < Globali::kSlots; ++s)
        QCOMPARE(Globali::fmappa[0][s], QStringLiteral("10-%1").arg(s));
}

// No QApplication is created, since these operations need no window.
QTEST_APPLESS_MAIN(TestRowOperations)
#include "tst_rowoperations.moc"
