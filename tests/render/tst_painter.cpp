/*
 * Checks the tile painter: how paintTile samples a picture into a tile, which corner shapes it
 * cuts, and how it clips huge or partial tiles. It also checks that coversOpaquely, PreparedTile,
 * and Globali::mattone with RowTiles agree with painting each tile by paintTile on its own. Every
 * target starts filled with kBackground, so a pixel keeping that colour was not painted, and fill
 * colours come from fixture::slotColour. init loads one row and zeroes its fields 21 to 23 before
 * each test, and tests needing other shapes write those fields of Globali::dati directly.
 * fixture::coordinatePicture pixels read back as qRgb(x, y, 0x80), so an expected colour names its
 * source pixel.
 */
#include "core/painter.h"
#include "core/renderer.h"
#include "core/rowtiles.h"
#include "documentfixture.h"
#include "platform/errors.h"

#include <QtTest>
#include <cmath>

namespace {

const QRgb kBackground = qRgb(1, 2, 3);

QImage blankTarget(int width, int height)
{
    // A premultiplied target, filled with the background before any tile is painted.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    return image;
}

// Where a pixel centre lies against a tile's corner ellipses: below 1 inside
// the shape, above 1 outside; 0 away from the corners.
double cornerDistance(double u, double v, double w, double h, double rx, double ry)
{
    // Without a radius there is no corner, and every centre counts as inside.
    if (rx <= 0 || ry <= 0)
        return 0;
    // Clamps the point to the tile inset by the radii, so points in that inner box are 0 away.
    // Outside it, the distance to the nearest corner ellipse's centre is measured in radius units,
    // so 1 lies on the curve. In a 60 by 40 oval (rx 30, ry 20), centre (0.5, 0.5) gives about
    // 0.967 + 0.951 = 1.92, which is outside.
    const double cx = u < rx ? rx : (u > w - rx ? w - rx : u);
    const double cy = v < ry ? ry : (v > h - ry ? h - ry : v);
    const double dx = (u - cx) / rx;
    const double dy = (v - cy) / ry;
    return dx * dx + dy * dy;
}

// One rectangle handed to the tile painter: which of a few pictures, and
// only a part of it where within is not empty.
struct Handed {
    // Row of the table whose fields and colours the tile uses.
    int row;
    int slot;
    int picture; // 0 none, 1 opaque, 2 another opaque, 3 translucent
    QRect place;
    // An empty within is handed over as no restriction, std::nullopt.
    QRect within;
};
using Sequence = QList<Handed>;

} // namespace

// Lets a list of Handed travel through a QTest data column.
Q_DECLARE_METATYPE(Sequence)

class TestPainter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void magnification_data();
    void magnification();
    void cornerSize_data();
    void cornerSize();
    void shapes_data();
    void shapes();
    void shapeRows_data();
    void shapeRows();
    void opaquePictureCoversTheWholeRectangle();
    void translucentPictureBlendsOverTheShape();
    void emptyTilesPaintNothing_data();
    void emptyTilesPaintNothing();
    void hugeTilesAreClipped_data();
    void hugeTilesAreClipped();
    void partsPaintAsTheWhole_data();
    void partsPaintAsTheWhole();
    void coversOpaquely_data();
    void coversOpaquely();
    void preparedTileRepeatsPaintTile_data();
    void preparedTileRepeatsPaintTile();
    void renderTilesPaintAsOneTileAtATime_data();
    void renderTilesPaintAsOneTileAtATime();
};

// Runs before every test slot, so each starts from one loaded row with shape fields 0, where a
// slot paints as a plain rectangle.
void TestPainter::init()
{
    fixture::load({fixture::row(1, 10, 10, 10, 10, 0)});
    for (int field = 21; field <= 23; ++field)
        Globali::dati[0][size_t(field)] = 0;
}

void TestPainter::magnification_data()
{
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<qint64>("f");
    QTest::addColumn<qint64>("sw");
    QTest::addColumn<qint64>("sh");

    // In every row, f is the smallest power of two for which both tile sides divided by f fall
    // below the picture's sides. sw and sh are those quotients, truncated. Here 100 / 4 = 25 and
    // 60 / 4 = 15 are below 32, while 100 / 2 = 50 is not.
    QTest::newRow("100x60, 32x32") << QSize(100, 60) << QSize(32, 32) << qint64(4) << qint64(25) << qint64(15);
    QTest::newRow("100x60, 256x256") << QSize(100, 60) << QSize(256, 256) << qint64(1) << qint64(100) << qint64(60);
    QTest::newRow("50x200, 64x48") << QSize(50, 200) << QSize(64, 48) << qint64(8) << qint64(6) << qint64(25);
    // 64 / 1 is not below 64, so equal sizes still take f 2.
    QTest::newRow("64x64, 64x64: twice") << QSize(64, 64) << QSize(64, 64) << qint64(2) << qint64(32) << qint64(32);
    QTest::newRow("wider but lower") << QSize(40, 100) << QSize(64, 16) << qint64(8) << qint64(5) << qint64(12);
    // The height's factor leaves less than a source column: nothing is drawn.
    QTest::newRow("source narrows to nothing") << QSize(10, 200) << QSize(100, 2) << qint64(128) << qint64(0)
                                               << qint64(1);
    // A zero-width picture gives zeros throughout, and the tile shows only its fill.
    QTest::newRow("picture of no width") << QSize(10, 10) << QSize(0, 5) << qint64(0) << qint64(0) << qint64(0);
}

void TestPainter::magnification()
{
    QFETCH(QSize, tile);
    QFETCH(QSize, picture);
    QFETCH(qint64, f);
    QFETCH(qint64, sw);
    QFETCH(qint64, sh);

    // The leading :: calls the free function, not this test slot of the same name.
    const Magnification mag = ::magnification(picture.width(), picture.height(), tile.width(), tile.height());
    QCOMPARE(mag.f, f);
    QCOMPARE(mag.sw, sw);
    QCOMPARE(mag.sh, sh);

    // The pixels: the source rectangle stretched over the whole tile, each
    // tile pixel taking the source pixel under its centre, no smoothing.
    const Picture source = picture.isEmpty() ? std::make_shared<QImage>()
                                             : std::make_shared<QImage>(fixture::coordinatePicture(picture.width(),
                                                                                                   picture.height()));
    // The target is larger than the tile, with the tile at 3,5, so the pixels around it can be
    // checked as untouched.
    QImage target = blankTarget(tile.width() + 9, tile.height() + 12);
    const int x0 = 3;
    const int y0 = 5;
    paintTile(target, 0, 2, source, x0, y0, tile.width(), tile.height());
    const QImage result = target.convertToFormat(QImage::Format_ARGB32);
    const QRgb fill = fixture::slotColour(0, 2);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            QRgb expected = kBackground;
            const int u = x - x0;
            const int v = y - y0;
            if (u >= 0 && v >= 0 && u < tile.width() && v < tile.height()) {
                if (sw > 0 && sh > 0) {
                    // The source column is the floor of the pixel centre times sw over the tile
                    // width: with 25 over 100, tile column 7 maps to floor(7.5 × 0.25) = 1.
                    const int sx = int(std::floor((u + 0.5) * double(sw) / tile.width()));
                    const int sy = int(std::floor((v + 0.5) * double(sh) / tile.height()));
                    expected = qRgb(sx, sy, 0x80);
                } else {
                    // When the source narrows to nothing, the tile falls back to its slot colour.
                    expected = fill;
                }
            }
            if (result.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(result.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
    // Where f is exact, the tile shows the top-left part magnified f times.
    if (sw > 0 && sh > 0 && tile.width() == sw * f && tile.height() == sh * f)
        QCOMPARE(result.pixel(x0 + int(f) * 3, y0 + int(f) * 2), qRgb(3, 2, 0x80));
}

void TestPainter::cornerSize_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<qint64>("corner");

    // In every row, the corner is the shorter side divided by 100, times the code, truncated
    // toward zero: 40 / 100 × 2 = 0.8 gives 0, 60 / 100 × 50 gives 30, and −50 gives −30.
    QTest::newRow("2 on 40x80: 0.8") << qint64(40) << qint64(80) << qint64(2) << qint64(0);
    // 29 / 100 × 100 is 28.999999999999996: divided first, then multiplied.
    QTest::newRow("100 on a side of 29") << qint64(29) << qint64(50) << qint64(100) << qint64(28);
    // With a shorter side of 100, the code itself comes back.
    QTest::newRow("100 on 200x100") << qint64(200) << qint64(100) << qint64(100) << qint64(100);
    QTest::newRow("50 on 100x60") << qint64(100) << qint64(60) << qint64(50) << qint64(30);
    QTest::newRow("negative code") << qint64(100) << qint64(60) << qint64(-50) << qint64(-30);
}

void TestPainter::cornerSize()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, code);
    QTEST(::cornerSize(width, height, code), "corner");
}

void TestPainter::shapes_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<double>("rx");
    QTest::addColumn<double>("ry");

    // rx and ry are the expected radii: the corner from cornerSize, capped at half of each side.
    // Slots 0 and 1 stay rectangles whatever the shape code.
    QTest::newRow("border is a rectangle whatever the shapes") << 0 << 1 << QSize(40, 30) << 0.0 << 0.0;
    QTest::newRow("whole row is a rectangle") << 1 << 5 << QSize(40, 30) << 0.0 << 0.0;
    QTest::newRow("tile 1 rectangle") << 2 << 0 << QSize(40, 30) << 0.0 << 0.0;
    QTest::newRow("tile 2 oval") << 3 << 1 << QSize(60, 40) << 30.0 << 20.0;
    QTest::newRow("tile 3 rounded 20") << 4 << 20 << QSize(100, 60) << 12.0 << 12.0;
    // The corner is 28, so rx is capped to 14.5 while ry stays 28.
    QTest::newRow("rounded 100 on a side of 29") << 2 << 100 << QSize(29, 90) << 14.5 << 28.0;
    QTest::newRow("rounded past half a side") << 3 << 80 << QSize(60, 40) << 30.0 << 20.0;
    QTest::newRow("rounded 2 on 40x80 has no corner") << 4 << 2 << QSize(40, 80) << 0.0 << 0.0;
    QTest::newRow("negative code: no corner") << 2 << -40 << QSize(40, 30) << 0.0 << 0.0;
}

void TestPainter::shapes()
{
    QFETCH(int, slot);
    QFETCH(int, shape);
    QFETCH(QSize, tile);
    QFETCH(double, rx);
    QFETCH(double, ry);

    // The same code goes into all three shape fields for whichever slot the row tests.
    for (int field = 21; field <= 23; ++field)
        Globali::dati[0][size_t(field)] = shape;
    QImage target = blankTarget(tile.width() + 4, tile.height() + 4);
    // An empty Picture paints only the slot colour in the tile's shape.
    paintTile(target, 0, slot, Picture(), 2, 2, tile.width(), tile.height());
    const QImage result = target.convertToFormat(QImage::Format_ARGB32);
    const QRgb fill = fixture::slotColour(0, slot);
    int inside = 0;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            // The pixel centre, in tile coordinates, with the tile placed at 2,2.
            const double u = x - 2 + 0.5;
            const double v = y - 2 + 0.5;
            const bool inTile = u > 0 && v > 0 && u < tile.width() && v < tile.height();
            const double d = inTile ? cornerDistance(u, v, tile.width(), tile.height(), rx, ry) : 99;
            const QRgb got = result.pixel(x, y);
            // Every pixel is fill or untouched: the shape edge is never blended.
            QVERIFY(got == fill || got == kBackground);
            // Pixels right on the curve may go either way.
            if (d < 0.85)
                QVERIFY2(got == fill, qPrintable(QStringLiteral("%1,%2 should be filled").arg(x).arg(y)));
            else if (d > 1.15)
                QVERIFY2(got == kBackground, qPrintable(QStringLiteral("%1,%2 should be clear").arg(x).arg(y)));
            inside += got == fill;
        }
    }
    if (rx == 0) {
        QCOMPARE(inside, tile.width() * tile.height());
    } else {
        // The area agrees with the shape's within a pixel or so per row.
        const double area = tile.width() * tile.height() - (4 - M_PI) * rx * ry;
        QVERIFY2(std::abs(inside - area) < tile.height(), qPrintable(QString::number(inside - area)));
    }
}

// Small shapes pixel by pixel: a pixel is filled exactly when its centre lies
// inside the shape, so each edge pixel has one right value.
void TestPainter::shapeRows_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QStringList>("rows");

    // Only field 21 is set for these rows, and slot 2 is painted.
    QTest::newRow("oval 8x6") << 1
                              << QStringList{"..####..", //
                                             ".######.", //
                                             "########", //
                                             "########", //
                                             ".######.", //
                                             "..####.."};
    QTest::newRow("rounded 50 on 10x8") << 50
                                        << QStringList{"..######..", //
                                                       ".########.", //
                                                       "##########", //
                                                       "##########", //
                                                       "##########", //
                                                       "##########", //
                                                       ".########.", //
                                                       "..######.."};
    // Corner 100 of the shorter side 6 is 6, capped to half of each side: 3 across and 5 down.
    QTest::newRow("rounded 100 on 6x10: corners 3 by 5") << 100
                                                         << QStringList{"..##..", //
                                                                        ".####.", //
                                                                        "######", //
                                                                        "######", //
                                                                        "######", //
                                                                        "######", //
                                                                        "######", //
                                                                        "######", //
                                                                        ".####.", //
                                                                        "..##.."};
}

void TestPainter::shapeRows()
{
    QFETCH(int, shape);
    QFETCH(QStringList, rows);

    const int width = int(rows.first().size());
    const int height = int(rows.size());
    // The other two shape fields stay 0, as init left them.
    Globali::dati[0][21] = shape;
    QImage target = blankTarget(width + 2, height + 2);
    paintTile(target, 0, 2, Picture(), 1, 1, width, height);
    const QImage result = target.convertToFormat(QImage::Format_ARGB32);
    const QRgb fill = fixture::slotColour(0, 2);
    // The expected picture is framed by one untouched pixel on each side, since the tile sits at
    // 1,1.
    QStringList expected{QString(width + 2, u'.')};
    for (const QString &row : rows)
        expected << u'.' + row + u'.';
    expected << QString(width + 2, u'.');
    QStringList got;
    for (int y = 0; y < result.height(); ++y) {
        QString line;
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = result.pixel(x, y);
            // '?' marks a pixel that is neither fill nor background, which always fails the
            // comparison.
            line += pixel == fill ? u'#' : (pixel == kBackground ? u'.' : u'?');
        }
        got << line;
    }
    QCOMPARE(got, expected);
}

void TestPainter::opaquePictureCoversTheWholeRectangle()
{
    Globali::dati[0][21] = 1;
    const auto picture = std::make_shared<QImage>(fixture::coordinatePicture(16, 16));
    QImage target = blankTarget(48, 36);
    paintTile(target, 0, 2, picture, 4, 3, 40, 30);
    const QImage result = target.convertToFormat(QImage::Format_ARGB32);
    // f = 4, source 10 by 7: the oval's corners are covered too.
    QCOMPARE(result.pixel(4, 3), qRgb(0, 0, 0x80));
    // The picture's corner source pixels appear at the tile's corners, where the oval alone would
    // leave background.
    QCOMPARE(result.pixel(43, 3), qRgb(9, 0, 0x80));
    QCOMPARE(result.pixel(4, 32), qRgb(0, 6, 0x80));
    QCOMPARE(result.pixel(43, 32), qRgb(9, 6, 0x80));
    // Blue 0x80 on every tile pixel shows the picture, not the fill, covers the whole rectangle.
    for (int y = 3; y < 33; ++y)
        for (int x = 4; x < 44; ++x)
            QCOMPARE(qBlue(result.pixel(x, y)), 0x80);
    // Just outside the tile, both before and after it, stays background.
    QCOMPARE(result.pixel(3, 3), kBackground);
    QCOMPARE(result.pixel(44, 33), kBackground);
}

void TestPainter::translucentPictureBlendsOverTheShape()
{
    Globali::dati[0][21] = 1;
    // Left half transparent, right half red at half strength.
    auto picture = std::make_shared<QImage>(64, 64, QImage::Format_ARGB32);
    picture->fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 20; x < 64; ++x)
            picture->setPixel(x, y, qRgba(255, 0, 0, 128));
    QImage target = blankTarget(40, 40);
    paintTile(target, 0, 2, picture, 0, 0, 40, 40);
    const QImage result = target.convertToFormat(QImage::Format_ARGB32);
    const QRgb fill = fixture::slotColour(0, 2);

    // Through the transparent half: the oval and, outside it, what was there.
    QCOMPARE(result.pixel(10, 20), fill);
    QCOMPARE(result.pixel(0, 0), kBackground);
    // The red half blends over both.
    auto blend = [](QRgb under) {
        // Alpha 128 over an opaque pixel: red is 255 × 128 / 255 plus the under colour times 127 /
        // 255; each channel may differ by 1 for rounding.
        return qRgb(int(255 * 128 / 255.0 + qRed(under) * 127 / 255.0), int(qGreen(under) * 127 / 255.0),
                    int(qBlue(under) * 127 / 255.0));
    };
    // One point over the oval's fill, and one at the top-right corner, outside the oval, both on
    // the red half.
    for (const auto &[point, under] : {std::pair{QPoint(30, 20), fill}, std::pair{QPoint(39, 0), kBackground}}) {
        const QRgb got = result.pixel(point);
        const QRgb want = blend(under);
        QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 1 && std::abs(qGreen(got) - qGreen(want)) <= 1
                     && std::abs(qBlue(got) - qBlue(want)) <= 1 && qAlpha(got) == 255,
                 qPrintable(QString::number(got, 16) + QStringLiteral(" vs ") + QString::number(want, 16)));
    }
}

void TestPainter::emptyTilesPaintNothing_data()
{
    QTest::addColumn<QRect>("tile");
    QTest::addColumn<int>("shape");

    // Each tile here has no area or lies wholly off the 20 by 20 target.
    QTest::newRow("width 0") << QRect(2, 2, 0, 10) << 0;
    QTest::newRow("height 0") << QRect(2, 2, 10, 0) << 1;
    QTest::newRow("negative width") << QRect(8, 2, -5, 10) << 2;
    QTest::newRow("negative height") << QRect(2, 8, 10, -5) << 0;
    QTest::newRow("right of the target") << QRect(20, 2, 10, 10) << 0;
    QTest::newRow("ending at the left edge") << QRect(-10, 2, 10, 10) << 1;
}

void TestPainter::emptyTilesPaintNothing()
{
    QFETCH(QRect, tile);
    QFETCH(int, shape);
    Globali::dati[0][21] = shape;
    const QImage before = blankTarget(20, 20);
    QImage target = before;
    const auto picture = std::make_shared<QImage>(fixture::coordinatePicture(4, 4));
    paintTile(target, 0, 2, picture, tile.x(), tile.y(), tile.width(), tile.height());
    // The whole image, format and bytes, must be as before.
    QCOMPARE(target, before);
}

void TestPainter::hugeTilesAreClipped_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("magnitude");

    QTest::newRow("rectangle") << 0 << false << 40;
    QTest::newRow("oval") << 1 << false << 40;
    QTest::newRow("rounded") << 50 << false << 40;
    QTest::newRow("picture") << 1 << true << 40;
    QTest::newRow("picture on a vast tile") << 0 << true << 61;
}

void TestPainter::hugeTilesAreClipped()
{
    QFETCH(int, shape);
    QFETCH(bool, withPicture);
    QFETCH(int, magnitude);
    Globali::dati[0][21] = shape;
    // At magnitude 61, the tile is 2^62 wide, its edges far past anything int can hold.
    const qint64 half = qint64(1) << magnitude;
    Picture picture;
    if (withPicture) {
        picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
        picture->fill(qRgb(9, 99, 199));
    }
    // A tile far larger than any picture, centred on the target: the middle
    // of any of its shapes covers the target.
    QImage target = blankTarget(64, 48);
    // The tile is centred on the target at 32,24.
    paintTile(target, 0, 2, picture, 32 - half, 24 - half, 2 * half, 2 * half);
    const QImage result = target.convertToFormat(QImage::Format_ARGB32);
    // The picture is one colour, so any magnification shows the same colour.
    const QRgb expected = withPicture ? qRgb(9, 99, 199) : fixture::slotColour(0, 2);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            QCOMPARE(result.pixel(x, y), expected);
}

void TestPainter::partsPaintAsTheWhole_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QSize>("picture");

    QTest::newRow("oval, no picture") << 1 << QSize();
    QTest::newRow("rounded, stretched picture") << 30 << QSize(64, 48);
    QTest::newRow("rectangle, magnified picture") << 0 << QSize(16, 16);
}

void TestPainter::partsPaintAsTheWhole()
{
    QFETCH(int, shape);
    QFETCH(QSize, picture);
    Globali::dati[0][21] = shape;
    const Picture source =
        picture.isEmpty() ? Picture() : std::make_shared<QImage>(fixture::coordinatePicture(picture.width(), picture.height()));
    // Painted once whole, as the reference for the pieces.
    QImage whole = blankTarget(60, 220);
    paintTile(whole, 0, 2, source, 3, 7, 50, 200);

    // The same tile in pieces that split rows, columns and magnified pixels.
    QImage pieces = blankTarget(60, 220);
    // The four parts tile the 60 by 220 target exactly, cut at y 13, x 29 and y 113, across pixel
    // rows, columns and magnified source pixels.
    for (const QRect &part : {QRect(0, 0, 60, 13), QRect(0, 13, 29, 207), QRect(29, 13, 31, 100), QRect(29, 113, 31, 107)})
        paintTile(pieces, 0, 2, source, 3, 7, 50, 200, part);
    QCOMPARE(pieces, whole);

    // Nothing outside the part is touched.
    QImage one = blankTarget(60, 220);
    // The last argument restricts painting to that rectangle.
    paintTile(one, 0, 2, source, 3, 7, 50, 200, QRect(10, 10, 5, 5));
    const QImage painted = one.convertToFormat(QImage::Format_ARGB32);
    const QImage reference = whole.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            QCOMPARE(painted.pixel(x, y), QRect(10, 10, 5, 5).contains(x, y) ? reference.pixel(x, y) : kBackground);
}

void TestPainter::coversOpaquely_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<bool>("covers");

    const QSize tile(40, 30);
    // covers is true only when the tile leaves no pixel of what was under it.
    QTest::newRow("rectangle") << 2 << 0 << QString() << tile << true;
    QTest::newRow("oval") << 3 << 1 << QString() << tile << false;
    QTest::newRow("rounded") << 4 << 20 << QString() << tile << false;
    QTest::newRow("rounded to no corner") << 4 << 2 << QString() << tile << true;
    QTest::newRow("border, whatever the shapes") << 0 << 1 << QString() << tile << true;
    // An opaque picture covers the whole rectangle, oval corners included.
    QTest::newRow("oval under an opaque picture") << 2 << 1 << QStringLiteral("opaque") << tile << true;
    // The rectangle shape under the translucent picture is opaque, so the tile still covers.
    QTest::newRow("rectangle under a translucent picture") << 2 << 0 << QStringLiteral("translucent") << tile << true;
    QTest::newRow("oval under a translucent picture") << 2 << 1 << QStringLiteral("translucent") << tile << false;
    // Pictures not drawn as they are count by what they are converted to.
    QTest::newRow("oval under a 24-bit picture") << 2 << 1 << QStringLiteral("24-bit") << tile << true;
    QTest::newRow("oval under an opaque palette") << 2 << 1 << QStringLiteral("palette") << tile << true;
    QTest::newRow("oval under a palette with a translucent colour")
        << 2 << 1 << QStringLiteral("translucent palette") << tile << false;
    QTest::newRow("oval under a premultiplied translucent picture")
        << 2 << 1 << QStringLiteral("premultiplied") << tile << false;
    // As in the magnification test, a 100 by 2 picture on 10 by 200 narrows to no source column,
    // so only the shape counts.
    QTest::newRow("oval, picture narrowed to nothing") << 2 << 1 << QStringLiteral("sliver") << QSize(10, 200) << false;
    QTest::newRow("rectangle, picture narrowed to nothing") << 2 << 0 << QStringLiteral("sliver") << QSize(10, 200)
                                                            << true;
    // A tile without width covers nothing.
    QTest::newRow("no width") << 2 << 0 << QString() << QSize(0, 30) << false;
}

void TestPainter::coversOpaquely()
{
    QFETCH(int, slot);
    QFETCH(int, shape);
    QFETCH(QString, picture);
    QFETCH(QSize, tile);
    QFETCH(bool, covers);
    for (int field = 21; field <= 23; ++field)
        Globali::dati[0][size_t(field)] = shape;
    Picture source;
    if (picture == QLatin1String("opaque")) {
        source = std::make_shared<QImage>(fixture::coordinatePicture(16, 16));
    } else if (picture == QLatin1String("translucent")) {
        source = std::make_shared<QImage>(16, 16, QImage::Format_ARGB32);
        source->fill(qRgba(200, 100, 0, 100));
    } else if (picture == QLatin1String("sliver")) {
        source = std::make_shared<QImage>(fixture::coordinatePicture(100, 2));
    } else if (picture == QLatin1String("24-bit")) {
        source = std::make_shared<QImage>(fixture::coordinatePicture(16, 16).convertToFormat(QImage::Format_RGB888));
    } else if (picture.endsWith(QLatin1String("palette"))) {
        source = std::make_shared<QImage>(16, 16, QImage::Format_Indexed8);
        // Pixels alternate between the two palette colours, so both are used.
        source->setColorTable({qRgb(10, 20, 30), picture.startsWith(QLatin1String("translucent"))
                                                     ? qRgba(200, 100, 0, 100)
                                                     : qRgb(200, 100, 0)});
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                source->setPixel(x, y, uint((x + y) % 2));
    } else if (picture == QLatin1String("premultiplied")) {
        source = std::make_shared<QImage>(16, 16, QImage::Format_ARGB32_Premultiplied);
        source->fill(qRgba(200, 100, 0, 100));
    }
    QCOMPARE(::coversOpaquely(0, slot, source, tile.width(), tile.height()), covers);

    // The answer agrees with the painting: a covering tile leaves nothing of
    // two different backgrounds.
    QImage first = blankTarget(tile.width() + 2, tile.height() + 2);
    QImage second = first;
    second.fill(qRgb(250, 240, 230));
    paintTile(first, 0, slot, source, 1, 1, tile.width(), tile.height());
    paintTile(second, 0, slot, source, 1, 1, tile.width(), tile.height());
    bool same = true;
    // Only the tile's own pixels are compared.
    for (int y = 1; y <= tile.height(); ++y)
        for (int x = 1; x <= tile.width(); ++x)
            same = same && first.pixel(x, y) == second.pixel(x, y);
    // An empty tile has no pixels to compare, so same stays true even though covers is false.
    QCOMPARE(same, covers || tile.isEmpty());
}

void TestPainter::preparedTileRepeatsPaintTile_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("translucent");

    // A 16-pixel picture: runs of 2, 4 and 8 columns, and a stretch of 8
    // over 33 that lays no whole runs.
    QTest::newRow("runs of 2") << 20 << false;
    QTest::newRow("runs of 4") << 32 << false;
    QTest::newRow("runs of 8") << 64 << false;
    QTest::newRow("uneven runs") << 33 << false;
    QTest::newRow("translucent") << 32 << true;
}

void TestPainter::preparedTileRepeatsPaintTile()
{
    QFETCH(int, width);
    QFETCH(bool, translucent);
    auto picture = std::make_shared<QImage>(fixture::coordinatePicture(16, 16));
    if (translucent) {
        *picture = picture->convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                picture->setPixel(x, y, qRgba(x * 16, y * 16, 99, (x * 37 + y * 11) % 256));
    }
    // Places whole and cut off on every side, a run cut at its start.
    const QList<QPoint> places = {{3, 4}, {-5, 2}, {150, 7}, {9, -3}, {40, 50}, {-7, -9}};
    QImage prepared = blankTarget(160, 60);
    QImage reference = blankTarget(160, 60);
    // Built from row 0's fields for slot 2, once, then painted at every place.
    PreparedTile tile(Globali::dati[0], 2, picture, width, 12);
    // The canvas paints straight into prepared.
    const Canvas canvas = Canvas::of(prepared);
    for (const QPoint &place : places) {
        tile.paint(canvas, place.x(), place.y());
        // The reference paints the same tile at the same place with paintTile.
        paintTile(reference, 0, 2, picture, place.x(), place.y(), width, 12);
    }
    QCOMPARE(prepared, reference);
}

void TestPainter::renderTilesPaintAsOneTileAtATime_data()
{
    QTest::addColumn<Sequence>("sequence");
    QTest::addColumn<QImage::Format>("format");

    const auto argb = QImage::Format_ARGB32_Premultiplied;
    // Each entry gives row, slot, picture index, place, and an optional part to paint.
    QTest::newRow("a run, copied along the row")
        << Sequence{{1, 2, 1, {0, 0, 10, 8}, {}}, {1, 2, 1, {10, 0, 10, 8}, {}}, {1, 2, 1, {20, 0, 10, 8}, {}}}
        << argb;
    QTest::newRow("another picture of the same size")
        << Sequence{{1, 2, 1, {0, 0, 10, 8}, {}}, {1, 2, 2, {10, 0, 10, 8}, {}}, {1, 2, 0, {20, 0, 10, 8}, {}}}
        << argb;
    // The size changes from 10 by 8 to 7 by 8 to 10 by 9.
    QTest::newRow("another size") << Sequence{{1, 3, 1, {0, 0, 10, 8}, {}}, {1, 3, 1, {10, 0, 7, 8}, {}},
                                              {1, 3, 1, {17, 0, 10, 9}, {}}}
                                  << argb;
    QTest::newRow("another row") << Sequence{{0, 2, 0, {0, 0, 10, 8}, {}}, {1, 2, 0, {10, 0, 10, 8}, {}},
                                             {0, 2, 0, {20, 0, 10, 8}, {}}}
                                 << argb;
    // A part may paint over the tile a later copy would be taken from.
    QTest::newRow("a part over the tile copied from")
        << Sequence{{1, 2, 1, {0, 0, 10, 8}, {}}, {1, 4, 3, {0, 0, 40, 8}, {2, 2, 5, 5}}, {1, 2, 1, {20, 0, 10, 8}, {}}}
        << argb;
    // Slot 0 spans the whole target and is painted in two parts before the tiles.
    QTest::newRow("the background's parts, then tiles")
        << Sequence{{0, 0, 2, {0, 0, 40, 20}, {0, 0, 40, 4}}, {0, 0, 2, {0, 0, 40, 20}, {0, 12, 40, 8}},
                    {1, 2, 3, {0, 4, 10, 8}, {}}, {1, 2, 3, {10, 4, 10, 8}, {}}}
        << argb;
    // The target is converted only once a tile touches it.
    QTest::newRow("a 24-bit target, first tile outside")
        << Sequence{{1, 2, 1, {50, 0, 10, 8}, {}}, {1, 2, 1, {0, 0, 10, 8}, {}}, {1, 2, 1, {10, 0, 10, 8}, {}}}
        << QImage::Format_RGB888;
    // With no tile on the target, the format must stay as it was.
    QTest::newRow("a 24-bit target, no tile inside") << Sequence{{1, 2, 1, {50, 0, 10, 8}, {}}}
                                                     << QImage::Format_RGB888;
}

// A render hands every rectangle to the tile painter with the tiles it keeps
// for the row; the picture must be the one painting each rectangle on its
// own gives.
void TestPainter::renderTilesPaintAsOneTileAtATime()
{
    QFETCH(Sequence, sequence);
    QFETCH(QImage::Format, format);
    // Row 1 is 8 high, matching the places in the sequences.
    fixture::load({fixture::row(1, 10, 10, 10, 10, 0), fixture::row(0, 8, 10, 10, 10, 0)});
    // Row 1 gets a non-zero value in field 22, unlike row 0.
    Globali::dati[1][22] = 1;
    auto translucent = std::make_shared<QImage>(16, 16, QImage::Format_ARGB32);
    translucent->fill(qRgba(200, 100, 0, 100));
    // Index 0 means no picture, 1 and 2 are opaque pictures of different sizes, and 3 is
    // translucent.
    const Picture pictures[] = {{},
                                std::make_shared<QImage>(fixture::coordinatePicture(16, 16)),
                                std::make_shared<QImage>(fixture::coordinatePicture(12, 16)),
                                translucent};

    // Converted to the format under test; the reference starts as the same image.
    const QImage blank = blankTarget(40, 20).convertToFormat(format);
    // Globali::disegno holds the image the tiles below paint into.
    Globali::disegno = std::make_shared<QImage>(blank);
    QImage reference = blank;
    {
        // RowTiles lives only in this block, so it is gone before the images are compared.
        RowTiles tiles(Globali::dati, *Globali::disegno, false);
        for (const Handed &h : sequence) {
            // An empty within becomes std::nullopt, painting the whole place.
            const std::optional<QRect> within = h.within.isEmpty() ? std::nullopt : std::optional(h.within);
            const Picture &picture = pictures[h.picture];
            Globali::mattone(tiles, h.row, h.slot, picture, h.place.x(), h.place.y(), h.place.width(),
                             h.place.height(), within);
            paintTile(reference, h.row, h.slot, picture, h.place.x(), h.place.y(), h.place.width(),
                      h.place.height(), within);
        }
    }
    // The formats must match first, so the 24-bit rows show conversion happens in the same cases
    // for both.
    QCOMPARE(Globali::disegno->format(), reference.format());
    QCOMPARE(*Globali::disegno, reference);
    // Cleared so no later test sees this image.
    Globali::disegno.reset();
}

QTEST_GUILESS_MAIN(TestPainter)
#include "tst_painter.moc"
