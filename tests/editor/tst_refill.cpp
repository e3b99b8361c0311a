/*
 * Tests Globali::aggiornacontrolli, which the tests expect to copy the row indexed by
 * Globali::puntatore into the Start window's sliders, fields and colour swatches. It also tests
 * Globali::mostra_colori, which paints all six swatches. init rebuilds a three-row table before
 * each test. Tests connect probes to the sliders' valueChanged to record what happens while the
 * sliders report, such as the value of Globali::undosi or writes back into the row. The Start
 * window lives across tests, so cleanup disconnects every probe kept with store; otherwise a probe
 * from one test would fire during the next.
 */
#include "core/globali.h"
#include "editor/controls.h"
#include "editor/refill.h"
#include "editor/start.h"
#include "fakeservices.h"

#include <QSlider>
#include <QtTest>

using controls::Slider;

namespace {

// Row r: border 2r+1, height, widths, offset as given, slot colours distinct
// per row.
Globali::Row makeRow(int r, int height, int w1, int w2, int w3, int offset)
{
    // Indexes 0-5 hold the six measures, and five RGB triples follow from index 6. For example,
    // row 1 slot 2 is (12, 112, 212), which equals slotColour(1, 2).
    Globali::Row row = Globali::newRowFields();
    row[0] = 2 * r + 1;
    row[1] = height;
    row[2] = w1;
    row[3] = w2;
    row[4] = w3;
    row[5] = offset;
    for (int s = 0; s < 5; ++s) {
        row[size_t(3 * s + 6)] = 10 * r + s;
        row[size_t(3 * s + 7)] = 100 + 10 * r + s;
        row[size_t(3 * s + 8)] = 200 + 10 * r + s;
    }
    return row;
}

QColor slotColour(int row, int slot)
{
    return QColor(10 * row + slot, 100 + 10 * row + slot, 200 + 10 * row + slot);
}

} // namespace

class TestRefill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsCurrentRow_data();
    void showsCurrentRow();
    void measureBeyondRangeSurvivesChangeHandling();
    void fieldShowsRowAfterChangeHandling();
    void snapshotsOffOnlyDuringRefill();
    void snapshotsBackOnAfterFailure_data();
    void snapshotsBackOnAfterFailure();
    void colourTablePaintsAllSix();
    void refillLeavesOffsetSwatchAndTables();

private:
    void store(QList<QMetaObject::Connection> connection) { m_probes << connection; }
    FakeServices m_services;
    QList<QMetaObject::Connection> m_probes;
};

void TestRefill::initTestCase()
{
    Globali::initialise();
    start();
}

void TestRefill::init()
{
    Globali::resizeRows(3);
    Globali::dati[0] = makeRow(0, 100, 20, 30, 40, 5);
    Globali::dati[1] = makeRow(1, 300, 50, 60, 70, 25);
    // Row 2 exceeds the slider ranges: a height of 1500 and a first width of 1200 against a
    // maximum of 1000. Its border of 25 is over 20, though the border line shows row 0's border
    // anyway.
    Globali::dati[2] = makeRow(2, 1500, 1200, 10, 999, 99);
    Globali::dati[2][0] = 25;
    Globali::qdati = 2;
    // Starts each test with undosi true, so a test that needs it false sets it itself.
    Globali::undosi = true;
}

void TestRefill::cleanup()
{
    for (const QMetaObject::Connection &probe : m_probes)
        QObject::disconnect(probe);
    m_probes.clear();
}

void TestRefill::showsCurrentRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("measures");

    // The border line always shows row 0's width.
    QTest::newRow("first row") << 0 << QList<int>{1, 100, 20, 30, 40, 5};
    QTest::newRow("middle row") << 1 << QList<int>{1, 300, 50, 60, 70, 25};
    QTest::newRow("measures beyond the sliders") << 2 << QList<int>{1, 1500, 1200, 10, 999, 99};
}

void TestRefill::showsCurrentRow()
{
    QFETCH(int, row);
    QFETCH(QList<int>, measures);
    Start &w = start();

    // From another row first, so every line really changes.
    Globali::puntatore = (row + 1) % 3;
    Globali::aggiornacontrolli();
    Globali::puntatore = row;
    Globali::aggiornacontrolli();

    for (int k = 0; k < 6; ++k) {
        QCOMPARE(w.Sliderh[k]->value(), measures.at(k));
        QCOMPARE(w.ef_h[k]->text(), QString::number(measures.at(k)));
        // The thumb shows the measure clamped to the slider's range. For example, row 2's height
        // of 1500 puts the thumb at 1000.
        const int thumb = qBound(w.Sliderh[k]->minimum(), measures.at(k), w.Sliderh[k]->maximum());
        QCOMPARE(w.Sliderh[k]->track()->value(), thumb);
    }
    // The border swatch shows the current row's own border colour.
    for (int s = 0; s < 5; ++s)
        QCOMPARE(w.color_t[s]->fillColor(), slotColour(row, s));
}

// The sliders' change handling stores the slider's value into the row; a
// slider that could only hold its range would cut a measure typed beyond it.
void TestRefill::measureBeyondRangeSurvivesChangeHandling()
{
    Start &w = start();
    for (int k = 1; k < 6; ++k) {
        // Each probe writes the slider's reported value back into the current row, as change
        // handling would. The border slider (k=0) is skipped because it shows row 0, not the
        // current row.
        store({connect(w.Sliderh[k], &Slider::valueChanged, this, [k](int value) {
            Globali::dati.at(size_t(Globali::puntatore))[size_t(k)] = value;
        })});
    }
    Globali::puntatore = 1;
    Globali::aggiornacontrolli();
    Globali::puntatore = 2;
    Globali::aggiornacontrolli();

    // Both measures must survive the write-back, so the sliders must have reported 1500 and 1200,
    // not the clamped 1000.
    QCOMPARE(Globali::dati[2][1], 1500);
    QCOMPARE(Globali::dati[2][2], 1200);
    QCOMPARE(w.ef_h[1]->text(), QStringLiteral("1500"));
    QCOMPARE(w.ef_h[2]->text(), QStringLiteral("1200"));
}

// Each field shows what the row holds after its slider's change handling ran.
void TestRefill::fieldShowsRowAfterChangeHandling()
{
    Start &w = start();
    Globali::puntatore = 0;
    Globali::aggiornacontrolli();

    // Each probe overwrites the row while the refill runs: slider 0 writes 17 into row 0's border,
    // and slider 3 writes 444 into row 1's second width.
    store({connect(w.Sliderh[0], &Slider::valueChanged, this, [](int) { Globali::dati[0][0] = 17; }),
           connect(w.Sliderh[3], &Slider::valueChanged, this, [](int) { Globali::dati[1][3] = 444; })});
    Globali::puntatore = 1;
    // This moves row 0's border from 1 to 4, so slider 0 really changes and its probe fires.
    Globali::dati[0][0] = 4;
    Globali::aggiornacontrolli();

    // The sliders keep the values the refill gave them, while the fields show what the probes left
    // in the rows. This holds only if each field is filled after its slider reports.
    QCOMPARE(w.Sliderh[0]->value(), 4);
    QCOMPARE(w.ef_h[0]->text(), QStringLiteral("17"));
    QCOMPARE(w.Sliderh[3]->value(), 60);
    QCOMPARE(w.ef_h[3]->text(), QStringLiteral("444"));
}

void TestRefill::snapshotsOffOnlyDuringRefill()
{
    Start &w = start();
    Globali::puntatore = 0;
    Globali::aggiornacontrolli();

    QList<bool> seen;
    for (int k = 0; k < 6; ++k)
        store({connect(w.Sliderh[k], &Slider::valueChanged, this, [&seen] { seen << Globali::undosi; })});
    Globali::puntatore = 1;
    // Together with the row change, this makes all six sliders change, so all six probes fire.
    Globali::dati[0][0] = 9;
    Globali::undosi = false; // whatever it was, it is on afterwards
    Globali::aggiornacontrolli();

    // All six fired with undosi false, and it is true once the refill returns.
    QCOMPARE(seen.size(), 6);
    QVERIFY(!seen.contains(true));
    QVERIFY(Globali::undosi);
}

void TestRefill::snapshotsBackOnAfterFailure_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");

    QTest::newRow("current row past the table") << 3 << 3;
    QTest::newRow("negative current row") << 3 << -1;
    QTest::newRow("no rows at all") << 0 << 0;
}

void TestRefill::snapshotsBackOnAfterFailure()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    // Every case leaves puntatore outside the table, so the refill's lookup throws
    // std::out_of_range.
    Globali::dati.resize(size_t(rows));
    Globali::puntatore = current;
    // Gives slider 0 a known value before the failing refill. offInside stays true unless a report
    // arrives while undosi is on.
    start().Sliderh[0]->setValue(19);
    bool offInside = true;
    store({connect(start().Sliderh[0], &Slider::valueChanged, this,
                   [&offInside] { offInside = offInside && !Globali::undosi; })});

    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Globali::aggiornacontrolli());
    // Even after the throw, undosi must be back on.
    QVERIFY(Globali::undosi);
    QVERIFY(offInside);
}

void TestRefill::colourTablePaintsAllSix()
{
    Start &w = start();
    Globali::puntatore = 1;
    Globali::aggiornacontrolli();
    // Six distinct colours, including slot 5, which the refill does not paint.
    for (int s = 0; s < 6; ++s)
        Globali::colore[size_t(s)] = QColor(40 * s, 255 - 40 * s, 7 * s);
    Globali::mostra_colori();
    for (int s = 0; s < 6; ++s)
        QCOMPARE(w.color_t[s]->fillColor(), Globali::colore[size_t(s)]);
}

void TestRefill::refillLeavesOffsetSwatchAndTables()
{
    Start &w = start();
    Globali::colore[5] = QColor(1, 2, 3);
    Globali::mostra_colori();
    // Copies taken before the loop, so the final checks show the refills changed neither table.
    const auto colours = Globali::colore;
    const auto rows = Globali::dati;
    for (int row = 0; row < 3; ++row) {
        Globali::puntatore = row;
        Globali::aggiornacontrolli();
        // The refill of each of the three rows must leave the swatch for slot 5 as mostra_colori
        // painted it.
        QCOMPARE(w.color_t[5]->fillColor(), QColor(1, 2, 3));
    }
    QVERIFY(Globali::colore == colours);
    QVERIFY(Globali::dati == rows);
}

QTEST_MAIN(TestRefill)
#include "tst_refill.moc"
