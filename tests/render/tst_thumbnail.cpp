/*
 * Tests the catalogue thumbnail that modbrowser::nonvisualizza builds into modbrowser::disegnino.
 * They check its size for sample documents, single pixel colours, the cases that leave no
 * thumbnail at all, that the texture view and Globali's render state are left alone, and that it
 * matches painting each layout rectangle in order. They also check that each tile painter writes
 * only its own picture, and that hostile field values neither hang nor crash. initTestCase points
 * Globali's row list and texture view providers at this object's own members. init resets Globali
 * before every test function, so no thumbnail, zoom or rows leak from one test into the next.
 */
#include "catalogue/modbrowser.h"
#include "core/layout.h"
#include "core/painter.h"
#include "core/renderer.h"
#include "core/rowtiles.h"
#include "documentfixture.h"
#include "fakeservices.h"
#include "platform/errors.h"

#include <QtTest>

using Rows = std::vector<Globali::Row>;
// Registers the vector as a metatype so QTest can hold Rows in a data column and QFETCH can read
// it back.
Q_DECLARE_METATYPE(Rows)

namespace {
const Globali::Row kDocument1 = fixture::row(2, 120, 162, 168, 168, 50);
const Globali::Row kTall = fixture::row(0, 300, 150, 150, 150, 0);
// A fill colour for blank targets, so a pixel still equal to it proves nothing was painted there.
const QRgb kBackground = qRgb(1, 2, 3);
} // namespace

class TestThumbnail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void examples_data();
    void examples();
    void documentTwoPixels();
    void noThumbnail_data();
    void noThumbnail();
    void leavesTheTextureAlone();
    void paintsLikeEveryRectangleInOrder_data();
    void paintsLikeEveryRectangleInOrder();
    void usesPaintTheirOwnTargets();
    void hostileFieldsNeitherHangNorCrash_data();
    void hostileFieldsNeitherHangNorCrash();

private:
    // Owned by this object: created in initTestCase and deleted in cleanupTestCase.
    FakeServices *m_services = nullptr;
    PlainRowList m_list;
    PlainTextureView m_view;
};

void TestThumbnail::initTestCase()
{
    m_services = new FakeServices;
    // Both lambdas capture this, so cleanupTestCase must clear the providers before the test
    // object goes away.
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    Globali::setTextureViewProvider([this]() -> TextureView & { return m_view; });
}

void TestThumbnail::init()
{
    // Runs before each test function: every case starts at zoom 1, with no thumbnail and an empty
    // row list.
    Globali::initialise();
    Globali::zoom = 1;
    modbrowser::disegnino.reset();
    m_list.removeAll();
}

void TestThumbnail::cleanupTestCase()
{
    // Empty providers drop the lambdas that hold this.
    Globali::setRowListProvider({});
    Globali::setTextureViewProvider({});
    delete m_services;
}

void TestThumbnail::examples_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QSize>("size");

    QTest::newRow("1: 86 wide by a raised border") << Rows{kDocument1} << QSize(86, 21);
    QTest::newRow("2") << Rows{kDocument1, fixture::row(0, 60, 60, 60, 60, 0)} << QSize(86, 32);
    QTest::newRow("3: fitted by height") << Rows{kTall, kTall, kTall} << QSize(30, 60);
    QTest::newRow("4: enlarged twice") << Rows{fixture::row(0, 10, 14, 14, 14, 0)} << QSize(84, 20);
}

void TestThumbnail::examples()
{
    QFETCH(Rows, rows);
    fixture::load(rows);
    modbrowser::nonvisualizza();
    // Guards the dereference in QTEST below: a missing thumbnail fails here rather than crashing.
    QVERIFY(modbrowser::disegnino);
    QTEST(modbrowser::disegnino->size(), "size");
}

void TestThumbnail::documentTwoPixels()
{
    fixture::load({kDocument1, fixture::row(0, 60, 60, 60, 60, 0)});
    modbrowser::nonvisualizza();
    // Converted so every pixel() read returns the same format that fixture::slotColour is compared
    // against, whatever format nonvisualizza produced.
    const QImage picture = modbrowser::disegnino->convertToFormat(QImage::Format_ARGB32);
    // Each probe names a point and the row and slot whose colour must be found there.
    const struct {
        QPoint at;
        int row;
        int slot;
    } probes[] = {
        // Row 0 and its wrap tile, which shows what runs past the right edge.
        {{0, 0}, 0, 0}, {{5, 10}, 0, 4}, {{14, 10}, 0, 0}, {{15, 1}, 0, 2}, {{43, 20}, 0, 3}, {{85, 20}, 0, 4},
        {{72, 1}, 0, 4}, {{71, 1}, 0, 0}, {{5, 21}, 0, 0},
        // Row 1 has no offset: its wrap tile lies wholly outside.
        {{0, 25}, 0, 0}, {{1, 22}, 1, 2}, {{10, 31}, 1, 2}, {{11, 22}, 0, 0}, {{12, 22}, 1, 3}, {{85, 31}, 1, 3}};
    // The failure message gives the coordinates of the probe that missed.
    for (const auto &probe : probes)
        QVERIFY2(picture.pixel(probe.at) == fixture::slotColour(probe.row, probe.slot),
                 qPrintable(QStringLiteral("%1,%2").arg(probe.at.x()).arg(probe.at.y())));
}

void TestThumbnail::noThumbnail_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("qdati");

    // The qdati column is written into Globali::qdati after loading, so "last row deleted" keeps
    // kDocument1's data but still gets -1, like "no rows".
    QTest::newRow("no rows") << Rows{} << -1;
    QTest::newRow("last row deleted") << Rows{kDocument1} << -1;
    QTest::newRow("all zero") << Rows{fixture::row(0, 0, 0, 0, 0, 0)} << 0;
    QTest::newRow("negative full width") << Rows{fixture::row(0, 10, -50, 10, 10, 0)} << 0;
    QTest::newRow("negative full height") << Rows{fixture::row(0, -10, 50, 10, 10, 0)} << 0;
    // 3000 / 84 is about 35.7: a height of 1 becomes 0.
    QTest::newRow("too flat for a pixel") << Rows{fixture::row(0, 1, 1000, 1000, 1000, 0)} << 0;
}

void TestThumbnail::noThumbnail()
{
    QFETCH(Rows, rows);
    QFETCH(int, qdati);
    fixture::load(rows);
    Globali::qdati = qdati;
    // Starting from an existing image proves nonvisualizza clears an earlier thumbnail, not merely
    // that it makes none.
    modbrowser::disegnino = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    modbrowser::nonvisualizza();
    QVERIFY(!modbrowser::disegnino);
}

void TestThumbnail::leavesTheTextureAlone()
{
    fixture::load({kDocument1, fixture::row(0, 60, 60, 60, 60, 0)});
    modbrowser::nonvisualizza();
    // A copy of the thumbnail, taken before any state is changed.
    const QImage upright = *modbrowser::disegnino;

    // Every piece of render and view state gets a distinctive value, so any write from
    // nonvisualizza would show in the checks below.
    const Picture rendered = std::make_shared<QImage>(3, 3, QImage::Format_RGB32);
    Globali::disegno = rendered;
    Globali::scala = 7;
    Globali::ruotato = true;
    Globali::zoom = 4;
    m_view.visible = false;
    m_view.title = QStringLiteral("untouched");
    m_view.width = 5;
    // The row list is not read: an empty one makes no difference.
    m_list.removeAll();

    modbrowser::nonvisualizza();

    // Rotation, scale, zoom and the emptied row list change nothing: the second thumbnail equals
    // the first one exactly.
    QCOMPARE(*modbrowser::disegnino, upright);
    QVERIFY(Globali::disegno == rendered);
    QCOMPARE(Globali::scala, 7);
    QVERIFY(!m_view.visible);
    QCOMPARE(m_view.title, QStringLiteral("untouched"));
    QCOMPARE(m_view.width, 5);
    QVERIFY(!m_view.backdrop);
}


void TestThumbnail::paintsLikeEveryRectangleInOrder_data()
{
    QTest::addColumn<Rows>("rows");

    // Runs of repeated tiles, which are copied rather than painted again, at
    // scales that round neighbouring tiles to different widths.
    QTest::newRow("reduced") << Rows{fixture::row(3, 240, 400, 300, 200, 25), fixture::row(0, 120, 100, 160, 140, 50),
                                     fixture::row(0, 90, 70, 90, 110, 10)};
    QTest::newRow("many narrow tiles") << Rows{fixture::row(1, 30, 37, 23, 41, 10), fixture::row(0, 20, 11, 13, 17, 5),
                                               fixture::row(2, 25, 7, 9, 5, 3)};
    QTest::newRow("enlarged") << Rows{fixture::row(1, 10, 5, 3, 4, 2), fixture::row(0, 6, 3, 2, 5, 1),
                                      fixture::row(0, 4, 2, 3, 2, 0)};
    // A negative tile 1 starts each cycle over the last one's tile 3: no copy
    // may be taken from a tile painted over since.
    QTest::newRow("overlapping tiles") << Rows{fixture::row(3, 240, 400, 300, 200, 25),
                                               fixture::row(0, 120, -70, 100, 140, 50),
                                               fixture::row(0, 90, 70, 90, 110, 10)};
}

// The thumbnail prepares each tile once and copies repeated ones; it must
// leave every pixel as painting the layout rectangle by rectangle would.
void TestThumbnail::paintsLikeEveryRectangleInOrder()
{
    QFETCH(Rows, rows);
    fixture::load(rows);
    fixture::givePictures(true);

    // This overload takes the data, the row count and the map explicitly and returns the picture.
    const Picture thumbnail = modbrowser::nonvisualizza({Globali::dati, Globali::qdati, Globali::mappa});
    QVERIFY(thumbnail);

    // The reference uses the same scale and layout functions, then paints every rectangle in order
    // with paintTile. Comparing whole images checks the thumbnail's copy shortcut pixel by pixel.
    const double scale = layout::thumbnailScale(layout::fullSize(Globali::dati, Globali::qdati));
    const layout::Layout tiles = layout::layoutRows(Globali::dati, Globali::qdati, scale, false);
    QImage reference = *platform::newPicture(tiles.W, tiles.H);
    for (const layout::PaintedRect &r : tiles.rects)
        paintTile(reference, r.row, r.slot, Globali::mappa[size_t(r.row)][size_t(r.slot)], r.x, r.y, r.w, r.h);
    QCOMPARE(*thumbnail, reference);
}

// The texture's tile painter and the thumbnail's each paint on their own
// picture.
void TestThumbnail::usesPaintTheirOwnTargets()
{
    fixture::load({fixture::row(1, 10, 10, 10, 10, 0)});
    for (int field = 21; field <= 23; ++field)
        Globali::dati[0][size_t(field)] = 0;
    const auto blankTarget = [] {
        auto image = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32_Premultiplied);
        image->fill(kBackground);
        return image;
    };

    Globali::disegno.reset();
    modbrowser::disegnino.reset();
    // With both pictures null, each painter throws NilObjectException rather than painting
    // anything.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, Globali::mattone(0, 2, Picture(), 0, 0, 4, 4));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, modbrowser::mattoncino(0, 2, Picture(), 0, 0, 4, 4));

    Globali::disegno = blankTarget();
    modbrowser::disegnino = blankTarget();
    // mattone paints the 4x4 square at 0,0 only into Globali::disegno. Pixel 3,3 lies inside that
    // square, and the thumbnail keeps its background there.
    Globali::mattone(0, 2, Picture(), 0, 0, 4, 4);
    QCOMPARE(fixture::pixel(*Globali::disegno, 3, 3), fixture::slotColour(0, 2));
    QCOMPARE(fixture::pixel(*modbrowser::disegnino, 3, 3), kBackground);
    // The square at 4,4 covers pixels 4 to 7, so pixel 4,4 is its corner, and it is painted only
    // on the thumbnail.
    modbrowser::mattoncino(0, 3, Picture(), 4, 4, 4, 4);
    QCOMPARE(fixture::pixel(*modbrowser::disegnino, 4, 4), fixture::slotColour(0, 3));
    QCOMPARE(fixture::pixel(*Globali::disegno, 4, 4), kBackground);

    // A row the model does not hold is refused, not read past the table.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Globali::mattone(1, 2, Picture(), 0, 0, 4, 4));
    // Only row 0 was loaded, so 1 is one past the end and -1 is before the start.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Globali::mattone(-1, 2, Picture(), 0, 0, 4, 4));

    // So does the form the renderers paint every rectangle through.
    const Picture rendered = Globali::disegno;
    // Each RowTiles is built on one picture; the pointer rendered keeps Globali::disegno's image
    // alive after the reset below.
    RowTiles renderTiles(Globali::dati, *rendered, false);
    RowTiles thumbnailTiles(Globali::dati, *modbrowser::disegnino, false);
    for (int row : {1, -1}) {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Globali::mattone(renderTiles, row, 2, Picture(), 0, 0, 4, 4));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 modbrowser::mattoncino(thumbnailTiles, row, 2, Picture(), 0, 0, 4, 4));
    }
    Globali::disegno.reset();
    // The RowTiles form still throws once Globali::disegno is null, although renderTiles was built
    // on an image that is still alive.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, Globali::mattone(renderTiles, 0, 2, Picture(), 0, 0, 4, 4));
    modbrowser::disegnino.reset();
}

void TestThumbnail::hostileFieldsNeitherHangNorCrash_data()
{
    // fixture::hostileFields supplies the field and value columns fetched below.
    fixture::hostileFields();
}

void TestThumbnail::hostileFieldsNeitherHangNorCrash()
{
    QFETCH(int, field);
    QFETCH(int, value);
    // Each hostile value is reloaded and tried both unrotated and rotated.
    for (bool rotated : {false, true}) {
        fixture::loadHostile(field, value, &m_list);
        Globali::ruotato = rotated;
        modbrowser::nonvisualizza();
        // Having no thumbnail is accepted; one that is made must be at least 1x1.
        if (modbrowser::disegnino)
            QVERIFY(modbrowser::disegnino->width() >= 1 && modbrowser::disegnino->height() >= 1);
    }
}

QTEST_GUILESS_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
