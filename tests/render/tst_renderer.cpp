/*
 * Drives Globali::visualizza against a fake row list, texture view and screen, and checks the
 * picture size, title, scale and pixels it produces. initTestCase hands the test's own list and
 * view to Globali through providers, and init resets the globals before every test. Each test
 * loads rows, either through the fixture or by reading document bytes, and sets orientation, zoom
 * or screen. It then renders and inspects Globali::disegno and m_view. Several tests also demand
 * that the picture equal one painted rectangle by rectangle from the same layout, whatever the
 * renderer does internally.
 */
#include "core/documentfile.h"
#include "core/layout.h"
#include "core/painter.h"
#include "core/renderer.h"
#include "documentfixture.h"
#include "fakeservices.h"

#include <QBuffer>
#include <QtTest>
#include <climits>

using Rows = std::vector<Globali::Row>;
// QTest needs a metatype for any type used in addColumn and QFETCH, so the row lists can be test
// data.
Q_DECLARE_METATYPE(Rows)

// What every tile of a row shows.
enum class Shown { Colour, OpaquePicture, TranslucentPicture };
using Shows = QList<Shown>;
// Registered so that paintsLikeEveryRectangleInOrder_data can pass a list of Shown values per row.
Q_DECLARE_METATYPE(Shows)

namespace {

// At zoom 1 on the 1024x768 screen set by init, these two rows render at scala 2 into a 456x184
// picture. workedExample, emptyListHidesAndKeepsTheLastRendering and
// unrenderableTextureStaysHidden all rely on this.
const Rows kExample = {fixture::row(4, 240, 400, 300, 200, 25), fixture::row(9, 120, 100, 160, 140, 50)};

// A pixel to check and the row and slot whose colour must be there.
struct Probe {
    // Given for the upright picture; workedExample swaps x and y to check the rotated one.
    QPoint point; // upright
    int row;
    int slot;
};

// Pixels of the worked example and the tile that must have painted them.
const QList<Probe> kExampleProbes = {
    {{0, 1}, 0, 0},     {{26, 50}, 0, 0},    {{27, 2}, 0, 2},     {{226, 121}, 0, 2}, {{227, 60}, 0, 0},
    {{229, 60}, 0, 3},  {{455, 60}, 0, 4},   {{10, 60}, 0, 4},    {{25, 60}, 0, 0},   {{100, 123}, 0, 0},
    {{10, 130}, 1, 4},  {{35, 130}, 0, 0},   {{37, 130}, 1, 2},   {{447, 150}, 0, 0}, {{455, 183}, 1, 2},
    {{300, 150}, 1, 3},
};

// The picture painted the plain way: a white picture, then every rectangle
// of the layout in order.
QImage paintedRectByRect(double factor, bool rotated)
{
    // Uses the same data, factor and orientation the renderer was given, so both sides paint the
    // same rectangles.
    const layout::Layout tiles = layout::layoutRows(Globali::dati, Globali::qdati, factor, rotated);
    QImage reference = *platform::newPicture(tiles.W, tiles.H);
    for (const layout::PaintedRect &r : tiles.rects)
        paintTile(reference, r.row, r.slot, Globali::mappa[size_t(r.row)][size_t(r.slot)], r.x, r.y, r.w, r.h);
    return reference;
}

// Rows of small opaque tiles, more than the renderer sorts out one by one,
// some of them ovals the background shows around.
Rows manySmallTiles()
{
    // The first row is followed by 40 small ones. The third value cycles 3, 4, 2 as r goes 1, 2,
    // 3, and the last value grows by 13 per row.
    Rows rows = {fixture::row(1, 30, 200, 200, 200, 10)};
    for (int r = 1; r <= 40; ++r) {
        Globali::Row fields = fixture::row(1, 10, 2 + r % 3, 3, 4, 13 * r);
        // Every fourth row (r = 4, 8, ..., 40, ten rows) gets 1 in field 22. The twins rows below
        // also use 1 as their oval shape.
        fields[22] = r % 4 == 0 ? 1 : 0;
        rows.push_back(fields);
    }
    return rows;
}

// A document as the reader reads it from these bytes, with one row list line
// per row.
void open(const QByteArray &bytes, PlainRowList &list)
{
    // The buffer must be opened read-only before DocumentFile::read can parse it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const DocumentFile::Content content = DocumentFile::read(&buffer);
    // Per-row state is sized to the number of rows read before the rows and qdati are installed.
    Globali::resizeRows(int(content.rows.size()));
    Globali::dati = content.rows;
    Globali::qdati = content.qdati;
    // The list is cleared first, so it ends up with exactly one line per row read and is empty
    // only for an empty document.
    list.removeAll();
    for (const Globali::Row &fields : content.rows)
        list.addLine(Globali::rowLine(fields[1]));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name. All tests share the three members below.
class TestRenderer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void workedExample_data();
    void workedExample();
    void titlePercentage_data();
    void titlePercentage();
    void slotPicturesReachTheirTiles();
    void paintsLikeEveryRectangleInOrder_data();
    void paintsLikeEveryRectangleInOrder();
    void workIsBoundedByThePicture_data();
    void workIsBoundedByThePicture();
    void rowsComeFromQdati();
    void emptyListHidesAndKeepsTheLastRendering();
    void withoutPermissionNothingIsRendered();
    void unrenderableTextureStaysHidden_data();
    void unrenderableTextureStaysHidden();
    void hostileFieldsNeitherHangNorCrash_data();
    void hostileFieldsNeitherHangNorCrash();

private:
    // Created in initTestCase and deleted in cleanupTestCase; tests change its screen size to
    // steer scaling.
    FakeServices *m_services = nullptr;
    // Handed to Globali by the row list provider; the tests fill and empty it.
    PlainRowList m_list;
    // Handed to Globali by the texture view provider; the renderer's visible flag, title, size and
    // backdrop are read back from it.
    PlainTextureView m_view;
};

void TestRenderer::initTestCase()
{
    m_services = new FakeServices;
    // The lambdas capture this, so they must be removed in cleanupTestCase before the members they
    // return go away.
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    Globali::setTextureViewProvider([this]() -> TextureView & { return m_view; });
}

void TestRenderer::init()
{
    // Runs before every test and data row, so no test sees another's zoom, orientation, screen,
    // view or list.
    Globali::initialise();
    Globali::zoom = 1;
    Globali::nometexture = QStringLiteral("Texture");
    m_services->screen = QSize(1024, 768);
    m_view = PlainTextureView();
    m_list.removeAll();
}

void TestRenderer::cleanupTestCase()
{
    // Empty providers leave Globali with no reference to this object once the tests end.
    Globali::setRowListProvider({});
    Globali::setTextureViewProvider({});
    delete m_services;
}

void TestRenderer::workedExample_data()
{
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");

    // The title is the texture name, two spaces, the percentage and the size. Rotating swaps width
    // and height.
    QTest::newRow("upright") << false << QStringLiteral("Texture  (50%) - 456x184 pixels") << QSize(456, 184);
    QTest::newRow("rotated") << true << QStringLiteral("Texture  (50%) - 184x456 pixels") << QSize(184, 456);
}

void TestRenderer::workedExample()
{
    QFETCH(bool, rotated);
    QFETCH(QSize, size);
    fixture::load(kExample, &m_list);
    // Starting hidden makes the later check prove that visualizza showed the view.
    m_view.visible = false;
    Globali::ruotato = rotated;

    Globali::visualizza(true);

    QVERIFY(m_view.visible);
    QTEST(m_view.title, "title");
    QCOMPARE(QSize(m_view.width, m_view.height), size);
    // The title's percentage is 100 / scala: 2 gives 50%, 3 gives 33.3333%, 8 gives 12.5%.
    QCOMPARE(Globali::scala, 2);
    QVERIFY(Globali::disegno);
    QCOMPARE(Globali::disegno->size(), size);
    // The view shows the very picture the renderer keeps, not just an equal one.
    QVERIFY(m_view.backdrop == Globali::disegno);
    // Converting to ARGB32 makes pixel() comparable with fixture::slotColour.
    const QImage picture = Globali::disegno->convertToFormat(QImage::Format_ARGB32);
    for (const Probe &probe : kExampleProbes) {
        // The rotated picture is the transpose, so a probe at (26, 50) is checked at (50, 26).
        const QPoint at = rotated ? QPoint(probe.point.y(), probe.point.x()) : probe.point;
        QVERIFY2(picture.pixel(at) == fixture::slotColour(probe.row, probe.slot),
                 qPrintable(QStringLiteral("at %1,%2 expected row %3 slot %4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(probe.row)
                                .arg(probe.slot)));
    }
}

void TestRenderer::titlePercentage_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scala");
    QTest::addColumn<QString>("title");

    const Globali::Row small = fixture::row(1, 100, 100, 100, 100, 0);
    QTest::newRow("zoom 2: 50%") << Rows{small} << 2 << 2 << QStringLiteral("Doc  (50%) - 153x51 pixels");
    // The percentage is printed unrounded.
    QTest::newRow("zoom 3: not rounded") << Rows{small} << 3 << 3 << QStringLiteral("Doc  (33.3333%) - 102x34 pixels");
    // Even at zoom 1, a row 3000 high ends at scala 8; the row pins that result.
    QTest::newRow("3000 high: F 8, 12.5%") << Rows{fixture::row(0, 3000, 100, 100, 100, 0)} << 1 << 8
                                           << QStringLiteral("Doc  (12.5%) - 36x375 pixels");
    QTest::newRow("fits at 100%") << Rows{small} << 1 << 1 << QStringLiteral("Doc  (100%) - 303x101 pixels");
}

void TestRenderer::titlePercentage()
{
    QFETCH(Rows, rows);
    QFETCH(int, zoom);
    fixture::load(rows, &m_list);
    Globali::zoom = zoom;
    Globali::nometexture = QStringLiteral("Doc");
    Globali::visualizza(true);
    QTEST(Globali::scala, "scala");
    QTEST(m_view.title, "title");
}

void TestRenderer::slotPicturesReachTheirTiles()
{
    fixture::load(kExample, &m_list);
    // Makes an 8x8 opaque picture of one colour to place in a slot.
    auto solid = [](QRgb colour) {
        auto picture = std::make_shared<QImage>(8, 8, QImage::Format_RGB32);
        picture->fill(colour);
        return picture;
    };
    // The probes say (26, 50) is painted by row 0 slot 0, so that slot's red picture must appear
    // there.
    Globali::mappa[0][0] = solid(qRgb(250, 1, 1));
    // (300, 150) belongs to row 1 slot 3, so this green picture must appear there, while (37, 130)
    // of row 1 slot 2 keeps its plain colour.
    Globali::mappa[1][3] = solid(qRgb(1, 250, 1));
    // The whole row's slot is never painted.
    Globali::mappa[1][1] = solid(qRgb(1, 1, 250));
    Globali::visualizza(true);
    const QImage picture = Globali::disegno->convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.pixel(26, 50), qRgb(250, 1, 1));
    QCOMPARE(picture.pixel(300, 150), qRgb(1, 250, 1));
    QCOMPARE(picture.pixel(37, 130), fixture::slotColour(1, 2));
    // Every pixel is scanned to prove the picture given to slot 1 never appears.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QVERIFY(picture.pixel(x, y) != qRgb(1, 1, 250));
}

void TestRenderer::paintsLikeEveryRectangleInOrder_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<bool>("backgroundPicture");
    QTest::addColumn<bool>("manyCovers");
    QTest::addColumn<Shows>("later"); // what the tiles of the rows after the fixture's three show

    // Three rows, so the twins rows added below become rows 3 and 4.
    const Rows mixed = {fixture::row(3, 240, 400, 300, 200, 25), fixture::row(0, 120, 100, 160, 140, 50),
                        fixture::row(0, 90, 70, 90, 110, 10)};
    QTest::newRow("upright") << mixed << false << true << false << Shows{};
    QTest::newRow("rotated") << mixed << true << true << false << Shows{};
    QTest::newRow("coloured background") << mixed << false << false << false << Shows{};
    // Past the limit the background is painted whole, under every tile.
    QTest::newRow("more opaque tiles than sorted out") << manySmallTiles() << false << true << true << Shows{};
    QTest::newRow("more opaque tiles than sorted out, rotated")
        << manySmallTiles() << true << true << true << Shows{};
    // A negative tile 1 makes each cycle of row 1 start over the last one's
    // tile 3.
    const Rows overlapping = {mixed[0], fixture::row(0, 120, -70, 100, 140, 50), mixed[2]};
    QTest::newRow("overlapping tiles") << overlapping << false << true << false << Shows{};
    QTest::newRow("overlapping tiles, rotated") << overlapping << true << true << false << Shows{};
    // Two rows of tiles of the same sizes, the first covering the background
    // and the second not: the decision is each row's own.
    const auto twins = [&mixed](int firstShape, int secondShape) {
        Rows rows = mixed;
        for (int shape : {firstShape, secondShape}) {
            Globali::Row fields = fixture::row(0, 50, 60, 70, 80, 0);
            fields[21] = fields[22] = fields[23] = shape;
            rows.push_back(fields);
        }
        return rows;
    };
    constexpr int kRectangle = 0;
    constexpr int kOval = 1;
    constexpr int kRounded = 40;
    QTest::newRow("same tiles, rectangles then ovals")
        << twins(kRectangle, kOval) << false << true << false << Shows{Shown::Colour, Shown::Colour};
    QTest::newRow("same tiles, rectangles then ovals, rotated")
        << twins(kRectangle, kOval) << true << true << false << Shows{Shown::Colour, Shown::Colour};
    QTest::newRow("same tiles, rectangles then rounded corners")
        << twins(kRectangle, kRounded) << false << true << false << Shows{Shown::Colour, Shown::Colour};
    QTest::newRow("same ovals, opaque pictures then translucent")
        << twins(kOval, kOval) << false << true << false
        << Shows{Shown::OpaquePicture, Shown::TranslucentPicture};
    QTest::newRow("same ovals, pictures then colours")
        << twins(kOval, kOval) << false << false << false << Shows{Shown::OpaquePicture, Shown::Colour};
}

void TestRenderer::paintsLikeEveryRectangleInOrder()
{
    QFETCH(Rows, rows);
    QFETCH(bool, rotated);
    QFETCH(bool, backgroundPicture);
    QFETCH(bool, manyCovers);
    QFETCH(Shows, later);
    fixture::load(rows, &m_list);
    fixture::givePictures(backgroundPicture);
    const auto opaque = std::make_shared<QImage>(fixture::coordinatePicture(48, 40));
    auto translucent = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
    // An alpha of 90 lets what lies under these tiles show through.
    translucent->fill(qRgba(200, 10, 10, 90));
    // Entry i of later belongs to row 3 + i; slots 2 to 4 get the opaque or translucent picture,
    // and Colour leaves the slot as the fixture set it.
    for (qsizetype i = 0; i < later.size(); ++i) {
        for (int slot = 2; slot <= 4; ++slot) {
            Picture &picture = Globali::mappa[size_t(3 + i)][size_t(slot)];
            if (later.at(i) == Shown::OpaquePicture)
                picture = opaque;
            else if (later.at(i) == Shown::TranslucentPicture)
                picture = translucent;
        }
    }
    Globali::ruotato = rotated;

    Globali::visualizza(true);

    // The layout is rebuilt with the scala the renderer chose, to count the rectangles past slot 0
    // that cover opaquely.
    const layout::Layout tiles = layout::layoutRows(Globali::dati, Globali::qdati, Globali::scala, rotated);
    const auto covers = std::count_if(tiles.rects.begin(), tiles.rects.end(), [](const layout::PaintedRect &r) {
        return r.slot != 0 && coversOpaquely(r.row, r.slot, Globali::mappa[size_t(r.row)][size_t(r.slot)], r.w, r.h);
    });
    // This confirms each row really is above or below layout::kMaxCovers, as the manyCovers column
    // claims.
    QCOMPARE(covers > qsizetype(layout::kMaxCovers), manyCovers);
    // Whatever the renderer skips or reorders, its pixels must match plain painting in order.
    QCOMPARE(*Globali::disegno, paintedRectByRect(Globali::scala, rotated));
}

void TestRenderer::workIsBoundedByThePicture_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("size");
    // rects is the number of rectangles forEachRect hands over, which bounds the painting work.
    QTest::addColumn<int>("rects");

    // 10000 rows whose heights and widths vanish; only the border shows.
    QTest::newRow("twenty bytes") << QByteArray("9999\r1\r0\r0\r0\r30000\r") << QSize(1024, 768) << QSize(471, 10000)
                                  << 1;

    Rows tiny = {fixture::row(1, 1, 10000, 10000, 10000, 0)};
    // The first row is wide and every other row up to DocumentFile::kMaxRows is tiny.
    tiny.resize(DocumentFile::kMaxRows, fixture::row(1, 1, 1, 1, 1, 0));
    // Each row is written with empty references.
    const std::vector<Globali::RowRefs> noRefs(tiny.size());
    QTest::newRow("rows of tiny tiles") << DocumentFile::write(tiny, noRefs, int(tiny.size()) - 1) << QSize(1024, 768)
                                        << QSize(471, 10000) << 1;

    // Every tile a pixel: 230 rows of 120 tiles each (the 121st starts at
    // the right edge), row 0's three and the background.
    Rows pixels = {fixture::row(0, 1, 40, 40, 40, 0)};
    // One first row plus 230 rows of one-pixel tiles make 231 rows; 1 + 3 + 230 * 120 is 27604
    // rectangles.
    pixels.resize(231, fixture::row(0, 1, 1, 1, 1, 0));
    QTest::newRow("tiles of one pixel") << DocumentFile::write(pixels, std::vector<Globali::RowRefs>(pixels.size()),
                                                               int(pixels.size()) - 1)
                                        << QSize(500, 300) << QSize(120, 231) << 1 + 3 + 230 * 120;
}

void TestRenderer::workIsBoundedByThePicture()
{
    QFETCH(QByteArray, document);
    QFETCH(QSize, size);
    QFETCH(int, rects);
    QFETCH(QSize, screen);
    open(document, m_list);
    m_services->screen = screen;

    // The same document is checked in both orientations, with the expected size transposed when
    // rotated.
    for (bool rotated : {false, true}) {
        Globali::ruotato = rotated;
        Globali::visualizza(true);
        QVERIFY(m_view.visible);
        QCOMPARE(QSize(m_view.width, m_view.height), rotated ? size.transposed() : size);

        int handedOver = 0;
        // The callback returns true to keep the walk going, so every rectangle is counted.
        layout::forEachRect(Globali::dati, Globali::qdati, Globali::scala, rotated, [&handedOver](const auto &) {
            ++handedOver;
            return true;
        });
        QCOMPARE(handedOver, rects);
        QCOMPARE(*Globali::disegno, paintedRectByRect(Globali::scala, rotated));
    }
}

void TestRenderer::rowsComeFromQdati()
{
    // The list only decides whether there is anything to draw.
    fixture::load(kExample);
    m_list.addLine(QStringLiteral("240 pixels/mm."));
    Globali::visualizza(true);
    // kExample's own qdati gives height 184 and qdati 0 gives 122, though the list is unchanged.
    QCOMPARE(m_view.height, 184);
    Globali::qdati = 0;
    Globali::visualizza(true);
    QCOMPARE(m_view.height, 122);
}

void TestRenderer::emptyListHidesAndKeepsTheLastRendering()
{
    fixture::load(kExample, &m_list);
    Globali::visualizza(true);
    const Picture last = Globali::disegno;
    const QString title = m_view.title;
    m_list.removeAll();
    // A changed qdati and zoom must not alter the kept rendering: scala stays 2 and the width
    // stays 456.
    Globali::qdati = -1;
    Globali::zoom = 2;

    Globali::visualizza(true);

    QVERIFY(!m_view.visible);
    QVERIFY(Globali::disegno == last);
    QCOMPARE(m_view.title, title);
    QCOMPARE(Globali::scala, 2);
    QCOMPARE(m_view.width, 456);

    // After a new document there is nothing to keep.
    Globali::disegno.reset();
    Globali::ruotato = true;
    Globali::visualizza(true);
    QVERIFY(!Globali::disegno);
    QVERIFY(!m_view.visible);
}

void TestRenderer::withoutPermissionNothingIsRendered()
{
    fixture::load(kExample, &m_list);
    // Both calls with false leave the picture unset and the title at its bare name.
    Globali::visualizzadri(false);
    Globali::visualizzarot(false);
    QVERIFY(!Globali::disegno);
    QCOMPARE(m_view.title, QStringLiteral("Texture"));
    m_list.removeAll();
    // Once the list is empty, the view is hidden even without rendering.
    Globali::visualizzadri(false);
    QVERIFY(!m_view.visible);
}

void TestRenderer::unrenderableTextureStaysHidden_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("rotated");

    const QSize screen(1024, 768);
    // Each row below gives a texture that cannot be rendered; the picture of the worked example
    // must survive it.
    QTest::newRow("all zero") << Rows{fixture::row(0, 0, 0, 0, 0, 0)} << screen << false;
    QTest::newRow("widths vanish at F 8") << Rows{fixture::row(0, 5000, 1, 1, 1, 0)} << screen << false;
    QTest::newRow("heights vanish at F 16") << Rows{fixture::row(0, 1, 3000, 3000, 3000, 0)} << screen << true;
    QTest::newRow("negative width") << Rows{fixture::row(2, 100, -500, 10, 10, 0)} << screen << false;
    QTest::newRow("beyond any picture") << Rows{fixture::row(0, 100, 20000, 20000, 10, 0)} << QSize(99999, 99999)
                                        << false;
}

void TestRenderer::unrenderableTextureStaysHidden()
{
    QFETCH(Rows, rows);
    QFETCH(QSize, screen);
    QFETCH(bool, rotated);
    fixture::load(kExample, &m_list);
    // A successful rendering first, so there is something to keep.
    Globali::visualizza(true);
    const Picture last = Globali::disegno;
    QVERIFY(m_view.visible);

    fixture::load(rows, &m_list);
    m_services->screen = screen;
    Globali::ruotato = rotated;
    Globali::visualizza(true);

    QVERIFY(!m_view.visible);
    QVERIFY(Globali::disegno == last);
    QVERIFY(m_view.backdrop == last);
    // The title still describes the earlier, kept rendering.
    QCOMPARE(m_view.title, QStringLiteral("Texture  (50%) - 456x184 pixels"));
}

void TestRenderer::hostileFieldsNeitherHangNorCrash_data()
{
    // Supplies the field and value columns fetched below.
    fixture::hostileFields();
}

void TestRenderer::hostileFieldsNeitherHangNorCrash()
{
    QFETCH(int, field);
    QFETCH(int, value);
    for (bool rotated : {false, true}) {
        fixture::loadHostile(field, value, &m_list);
        // Clearing the picture means a visible view can only come from this rendering.
        Globali::disegno.reset();
        Globali::ruotato = rotated;
        Globali::visualizza(true);
        // Either a picture matching the view's size and title, or no picture at all.
        if (m_view.visible) {
            QVERIFY(Globali::disegno);
            QCOMPARE(Globali::disegno->size(), QSize(m_view.width, m_view.height));
            QVERIFY(m_view.title.endsWith(QStringLiteral("%1x%2 pixels").arg(m_view.width).arg(m_view.height)));
        } else {
            QVERIFY(!Globali::disegno);
        }
    }
}

// Runs the tests without a GUI application; the moc include provides the Q_OBJECT code for a class
// defined in this file.
QTEST_GUILESS_MAIN(TestRenderer)
#include "tst_renderer.moc"
