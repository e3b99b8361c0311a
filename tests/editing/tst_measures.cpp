#include "editingfixture.h"
#include "queuedevents.h"

#include <QSlider>

using namespace editing;

namespace {

// Types into field k as a user does, then moves the focus to the row list.
void typeInto(int k, const QString &text)
{
    controls::EditField *field = start().ef_h[k];
    field->setFocus(Qt::MouseFocusReason);
    QVERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    start().ListBox1->setFocus(Qt::MouseFocusReason);
    QVERIFY(!field->hasFocus());
}

// The user moves slider k to the value (the track reports only once let go).
void moveSlider(int k, int value)
{
    start().Sliderh[k]->track()->setValue(value);
}

} // namespace

// The six measure lines: the sliders' change handling and the typed values.
class TestMeasures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void hoverTracking();
    void sliderMoves_data();
    void sliderMoves();
    void typedValues_data();
    void typedValues();
    void typedValueWithinRangeAfterOneBeyond_data();
    void typedValueWithinRangeAfterOneBeyond();
    void typedBeyondRangeSurvivesReselection();
    void typedValueUndoesWhole_data();
    void typedValueUndoesWhole();
    void fieldDisabledWhileTyping();
    void refillCarriesNoWidth_data();
    void refillCarriesNoWidth();
    void undoAfterWidthDragWithPointerOnIt();
    void oneRedrawPerStep_data();
    void oneRedrawPerStep();

private:
    FakeServices m_services;
    std::unique_ptr<App> m_app;
};

void TestMeasures::initTestCase()
{
    m_app = startProgram();
    start().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&start()));
}

// Three fixture rows, row 2 selected; no slider under the mouse.
void TestMeasures::init()
{
    resetDocument(m_services);
    // The refill then always moves the border slider, whose change handling
    // gives the current row row 0's border width (3).
    start().Sliderh[0]->setValue(0);
    loadRows(3);
    start().ListBox1->setSelectedIndex(2);
    QCOMPARE(Globali::puntatore, 2);
    start().tiro = 0;
}

void TestMeasures::hoverTracking()
{
    Start &w = start();
    hover(w.Sliderh[3]);
    QCOMPARE(w.tiro, 3);
    hover(w.Sliderh[5]);
    QCOMPARE(w.tiro, 5);
    leave(w.Sliderh[5]);
    QCOMPARE(w.tiro, 0);
}

void TestMeasures::sliderMoves_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("hovered"); // -1: the mouse on no slider
    QTest::addColumn<int>("value");
    // Fields of row 2 after the move, then row 0's border, then whether the
    // move took a snapshot.
    QTest::addColumn<QList<int>>("measures");
    QTest::addColumn<int>("border0");
    QTest::addColumn<bool>("snapshot");

    Globali::Row r2 = fixtureRow(2);
    r2[0] = 3;
    QTest::newRow("border writes row 0 too") << 0 << 0 << 15 << QList<int>{15, r2[1], r2[2], r2[3], r2[4], r2[5]}
                                             << 15 << true;
    QTest::newRow("height") << 1 << 1 << 640 << QList<int>{r2[0], 640, r2[2], r2[3], r2[4], r2[5]} << 3 << true;
    QTest::newRow("width 1 drags widths 2 and 3")
        << 2 << 2 << 70 << QList<int>{r2[0], r2[1], 70, 70, 70, r2[5]} << 3 << true;
    QTest::newRow("width 1 from the keyboard moves it alone")
        << 2 << -1 << 70 << QList<int>{r2[0], r2[1], 70, r2[3], r2[4], r2[5]} << 3 << false;
    QTest::newRow("width 2 alone") << 3 << 3 << 90 << QList<int>{r2[0], r2[1], r2[2], 90, r2[4], r2[5]} << 3 << true;
    QTest::newRow("width 3 alone") << 4 << 4 << 95 << QList<int>{r2[0], r2[1], r2[2], r2[3], 95, r2[5]} << 3 << true;
    QTest::newRow("offset") << 5 << 5 << 60 << QList<int>{r2[0], r2[1], r2[2], r2[3], r2[4], 60} << 3 << true;
    QTest::newRow("offset, mouse on another slider")
        << 5 << 1 << 60 << QList<int>{r2[0], r2[1], r2[2], r2[3], r2[4], 60} << 3 << false;
}

void TestMeasures::sliderMoves()
{
    QFETCH(int, k);
    QFETCH(int, hovered);
    QFETCH(int, value);
    QFETCH(QList<int>, measures);
    QFETCH(int, border0);
    QFETCH(bool, snapshot);
    Start &w = start();
    if (hovered >= 0)
        hover(w.Sliderh[hovered]);
    const QByteArray before = documentNow();
    const Picture earlier = Globali::disegno;

    moveSlider(k, value);

    for (int f = 0; f < 6; ++f) {
        QCOMPARE(Globali::dati[2][size_t(f)], measures.at(f));
        QCOMPARE(w.Sliderh[f]->value(), f == 0 ? border0 : measures.at(f));
        QCOMPARE(w.ef_h[f]->text(), QString::number(f == 0 ? border0 : measures.at(f)));
    }
    QCOMPARE(Globali::dati[0][0], border0);
    QCOMPARE(Globali::dati[1], fixtureRow(1));
    QCOMPARE(lines(), QStringList({"100 pixels/mm.", "110 pixels/mm.", Globali::rowLine(measures.at(1))}));
    QVERIFY(Globali::disegno && Globali::disegno != earlier);
    // Only the slider under the mouse takes one, and before anything changed.
    QCOMPARE(Globali::undoactive, snapshot);
    if (snapshot)
        QCOMPARE(snapshotNow(m_services), before);
}

void TestMeasures::typedValues_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("typed");
    // Fields 0 to 5 of row 2 afterwards, row 0's border, the six fields'
    // texts and the six sliders' values.
    QTest::addColumn<QList<int>>("measures");
    QTest::addColumn<int>("border0");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("sliders");

    // Row 2 of the fixture once selected: border 3 (row 0's), height 120, widths 22, 32,
    // 42, offset 12; the sliders show 3, 120, 22, 32, 42, 12.
    QTest::newRow("border nothing") << 0 << "" << QList<int>{1, 120, 22, 32, 42, 12} << 1
                                    << QStringList{"1", "120", "22", "32", "42", "12"}
                                    << QList<int>{1, 120, 22, 32, 42, 12};
    QTest::newRow("border 0") << 0 << "0" << QList<int>{1, 120, 22, 32, 42, 12} << 1
                              << QStringList{"1", "120", "22", "32", "42", "12"}
                              << QList<int>{1, 120, 22, 32, 42, 12};
    QTest::newRow("border 25 stays off the slider") << 0 << "25" << QList<int>{25, 120, 22, 32, 42, 12} << 25
                                                    << QStringList{"25", "120", "22", "32", "42", "12"}
                                                    << QList<int>{3, 120, 22, 32, 42, 12};
    QTest::newRow("border takes two characters") << 0 << "178" << QList<int>{17, 120, 22, 32, 42, 12} << 17
                                                 << QStringList{"17", "120", "22", "32", "42", "12"}
                                                 << QList<int>{17, 120, 22, 32, 42, 12};
    QTest::newRow("height 12 and letters") << 1 << "12ab" << QList<int>{3, 12, 22, 32, 42, 12} << 3
                                           << QStringList{"3", "12", "22", "32", "42", "12"}
                                           << QList<int>{3, 12, 22, 32, 42, 12};
    QTest::newRow("height 5 is raised to 10") << 1 << "5" << QList<int>{3, 10, 22, 32, 42, 12} << 3
                                              << QStringList{"3", "10", "22", "32", "42", "12"}
                                              << QList<int>{3, 10, 22, 32, 42, 12};
    QTest::newRow("height beyond the slider") << 1 << "2500" << QList<int>{3, 2500, 22, 32, 42, 12} << 3
                                              << QStringList{"3", "2500", "22", "32", "42", "12"}
                                              << QList<int>{3, 120, 22, 32, 42, 12};
    QTest::newRow("width 1 beyond: three widths") << 2 << "1500" << QList<int>{3, 120, 1500, 1500, 1500, 12} << 3
                                                  << QStringList{"3", "120", "1500", "1500", "1500", "12"}
                                                  << QList<int>{3, 120, 22, 32, 42, 12};
    QTest::newRow("width 1 within: three sliders") << 2 << "300" << QList<int>{3, 120, 300, 300, 300, 12} << 3
                                                   << QStringList{"3", "120", "300", "300", "300", "12"}
                                                   << QList<int>{3, 120, 300, 300, 300, 12};
    QTest::newRow("width 2 alone") << 3 << "0077" << QList<int>{3, 120, 22, 77, 42, 12} << 3
                                   << QStringList{"3", "120", "22", "77", "42", "12"}
                                   << QList<int>{3, 120, 22, 77, 42, 12};
    QTest::newRow("width 3 beyond") << 4 << "4000" << QList<int>{3, 120, 22, 32, 4000, 12} << 3
                                    << QStringList{"3", "120", "22", "32", "4000", "12"}
                                    << QList<int>{3, 120, 22, 32, 42, 12};
    QTest::newRow("offset nothing") << 5 << "x" << QList<int>{3, 120, 22, 32, 42, 0} << 3
                                    << QStringList{"3", "120", "22", "32", "42", "0"}
                                    << QList<int>{3, 120, 22, 32, 42, 0};
}

void TestMeasures::typedValues()
{
    QFETCH(int, k);
    QFETCH(QString, typed);
    QFETCH(QList<int>, measures);
    QFETCH(int, border0);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, sliders);
    Start &w = start();
    const QByteArray before = documentNow();

    typeInto(k, typed);

    for (int f = 0; f < 6; ++f) {
        // A border handed to the slider reaches the current row through it.
        QCOMPARE(Globali::dati[2][size_t(f)], measures.at(f));
        QCOMPARE(w.ef_h[f]->text(), texts.at(f));
        QCOMPARE(w.Sliderh[f]->value(), sliders.at(f));
    }
    QCOMPARE(Globali::dati[0][0], border0);
    QCOMPARE(Globali::dati[1], fixtureRow(1));
    QCOMPARE(lines().at(2), Globali::rowLine(measures.at(1)));
    QVERIFY(Globali::undoactive);
    QCOMPARE(snapshotNow(m_services), before);
}

// A slider that already shows the typed value raises no change; the row must
// still get the value the field shows.
void TestMeasures::typedValueWithinRangeAfterOneBeyond_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("beyond");
    QTest::addColumn<QString>("within");

    QTest::newRow("border") << 0 << "40" << "3";
    QTest::newRow("height") << 1 << "1200" << "120";
    QTest::newRow("width 1") << 2 << "3000" << "22";
    QTest::newRow("width 3") << 4 << "5000" << "42";
}

void TestMeasures::typedValueWithinRangeAfterOneBeyond()
{
    QFETCH(int, k);
    QFETCH(QString, beyond);
    QFETCH(QString, within);
    typeInto(k, beyond);
    QCOMPARE(Globali::dati[2][size_t(k)], beyond.toInt());
    const int slider = start().Sliderh[k]->value();
    QCOMPARE(slider, within.toInt());

    typeInto(k, within);
    QCOMPARE(start().ef_h[k]->text(), within);
    QCOMPARE(Globali::dati[2][size_t(k)], within.toInt());
    if (k == 0)
        QCOMPARE(Globali::dati[0][0], within.toInt());
    QCOMPARE(lines().at(2), Globali::rowLine(Globali::dati[2][1]));
}

// Selecting the row again hands its measures to the sliders, whose change
// handling stores them back: a slider held to its range would cut them.
void TestMeasures::typedBeyondRangeSurvivesReselection()
{
    typeInto(1, "2500");
    typeInto(2, "3000");
    start().ListBox1->setSelectedIndex(0);
    start().ListBox1->setSelectedIndex(2);
    QCOMPARE(Globali::dati[2][1], 2500);
    QCOMPARE(Globali::dati[2][2], 3000);
    QCOMPARE(Globali::dati[2][3], 3000);
    QCOMPARE(start().ef_h[1]->text(), QStringLiteral("2500"));
    QCOMPARE(lines().at(2), QStringLiteral("2500 pixels/mm."));
}

// The field's snapshot is the document before the whole typed edit, even
// where the sliders it moves are the one under the mouse (0 stands for the
// border slider and for none).
void TestMeasures::typedValueUndoesWhole_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("hovered");
    QTest::addColumn<QString>("typed");

    QTest::newRow("border, mouse on no slider") << 0 << -1 << "9";
    QTest::newRow("height, mouse on its slider") << 1 << 1 << "333";
    QTest::newRow("width 1, mouse on width 3") << 2 << 4 << "444";
}

void TestMeasures::typedValueUndoesWhole()
{
    QFETCH(int, k);
    QFETCH(int, hovered);
    QFETCH(QString, typed);
    if (hovered >= 0)
        hover(start().Sliderh[hovered]);
    const QByteArray before = documentNow();
    typeInto(k, typed);
    QCOMPARE(Globali::dati[2][size_t(k)], typed.toInt());
    QCOMPARE(snapshotNow(m_services), before);
}

// A field that loses the focus because its row went away stores nothing and
// leaves the deletion's own snapshot alone.
void TestMeasures::fieldDisabledWhileTyping()
{
    Start &w = start();
    const QByteArray before = documentNow();
    w.ef_h[1]->setFocus(Qt::MouseFocusReason);
    QVERIFY(w.ef_h[1]->hasFocus());
    QTest::keyClicks(w.ef_h[1], "7");
    w.esegui_del();
    QVERIFY(!w.ef_h[1]->isEnabled());
    QCOMPARE(Globali::qdati, 1);
    QCOMPARE(Globali::dati[0], fixtureRow(0));
    QCOMPARE(Globali::dati[1], fixtureRow(1));
    QCOMPARE(snapshotNow(m_services), before);
    QCOMPARE(Globali::lastlist, 2);
}

// The refill sets the sliders as a user's move does; with the pointer resting
// on a slider, the width-1 slider's change must still not carry its value to
// widths 2 and 3 (the refill sets width 1 before them).
void TestMeasures::refillCarriesNoWidth_data()
{
    QTest::addColumn<int>("hovered");
    for (int k = 0; k <= 5; ++k)
        QTest::addRow("pointer on slider %d", k) << k;
}

void TestMeasures::refillCarriesNoWidth()
{
    QFETCH(int, hovered);
    Start &w = start();
    hover(w.Sliderh[hovered]);
    QCOMPARE(w.tiro, hovered);
    w.ListBox1->setFocus(Qt::MouseFocusReason);
    // Up, then Down in the row list: rows 1 and 2 take their turns.
    for (const auto &[key, row] : {std::pair{Qt::Key_Up, 1}, std::pair{Qt::Key_Down, 2}}) {
        QTest::keyClick(w.ListBox1, key);
        QCOMPARE(Globali::puntatore, row);
        for (int k = 2; k <= 4; ++k) {
            QCOMPARE(Globali::dati[size_t(row)][size_t(k)], fixtureRow(row)[size_t(k)]);
            QCOMPARE(w.Sliderh[k]->value(), fixtureRow(row)[size_t(k)]);
        }
    }
    QCOMPARE(Globali::dati[0], fixtureRow(0));
    QVERIFY(!Globali::undoactive);
    QVERIFY(!QFile::exists(appFile(m_services, Globali::kUndoFile)));
}

// Undo goes through the refill too: the row it gives back keeps its three
// widths although the pointer still rests on the width-1 slider.
void TestMeasures::undoAfterWidthDragWithPointerOnIt()
{
    Start &w = start();
    hover(w.Sliderh[2]);
    const QByteArray before = documentNow();
    moveSlider(2, 70);
    QCOMPARE(Globali::dati[2][3], 70);
    QCOMPARE(snapshotNow(m_services), before);

    w.Sliderh[2]->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w.Sliderh[2]->track(), Qt::Key_Z, Qt::ControlModifier);

    QVERIFY(!Globali::undoactive);
    QCOMPARE(w.tiro, 2);
    QCOMPARE(Globali::puntatore, 2);
    Globali::Row row2 = fixtureRow(2);
    row2[0] = 3;
    QCOMPARE(Globali::dati[2], row2);
    for (int k = 2; k <= 4; ++k)
        QCOMPARE(w.Sliderh[k]->value(), row2[size_t(k)]);
    // The restore took no snapshot of its own: a second Undo has nothing.
    QCOMPARE(snapshotNow(m_services), before);
}

// One user step, however many sliders it moves, redraws once, and the
// texture window paints once.
void TestMeasures::oneRedrawPerStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("hovered");

    QTest::newRow("height drag") << "slider 1 400" << 1;
    QTest::newRow("width-1 drag carries two more") << "slider 2 70" << 2;
    QTest::newRow("border drag") << "slider 0 9" << 0;
    QTest::newRow("width 1 typed within: three sliders") << "type 2 300" << -1;
    QTest::newRow("width 1 typed within, pointer on it") << "type 2 300" << 2;
    QTest::newRow("width 1 typed beyond") << "type 2 1500" << -1;
    QTest::newRow("border typed within") << "type 0 9" << -1;
    QTest::newRow("another row selected") << "select 0" << 2;
    QTest::newRow("undo") << "undo 1" << 1;
}

void TestMeasures::oneRedrawPerStep()
{
    QFETCH(QString, step);
    QFETCH(int, hovered);
    const QStringList words = step.split(QLatin1Char(' '));
    const int k = words.at(1).toInt();
    Start &w = start();
    fintexture().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fintexture()));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (hovered >= 0)
        hover(w.Sliderh[hovered]);
    if (words.at(0) == QLatin1String("undo"))
        moveSlider(k, 300);
    CountingView view;
    PaintCounter paints(fintexture().centralWidget());
    QVERIFY(fixture::waitForQueuedEvents());
    paints.paints = 0;

    if (words.at(0) == QLatin1String("slider"))
        moveSlider(k, words.at(2).toInt());
    else if (words.at(0) == QLatin1String("type"))
        typeInto(k, words.at(2));
    else if (words.at(0) == QLatin1String("select"))
        w.ListBox1->setSelectedIndex(k);
    else
        QTest::keyClick(w.Sliderh[k]->track(), Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(view.redraws, 1);
    QTRY_COMPARE(paints.paints, 1);
    QVERIFY(fixture::waitForQueuedEvents());
    QCOMPARE(paints.paints, 1);
}

QTEST_MAIN(TestMeasures)
#include "tst_measures.moc"
