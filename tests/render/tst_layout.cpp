/*
 * Checks the layout module, which turns table rows into painted rectangles, picture sizes and
 * scale factors. Most tests call layoutRows and compare its rectangles with lists worked out by
 * hand or with naiveLayout and naiveRun, which follow the placement rule tile by tile. Both kinds
 * of reference first go through showing, because layoutRows hands over only rectangles that show
 * in the W by H picture. Rotated layouts are checked as the upright one with x and y, and width
 * and height, swapped. Row fields are read in the order border, height, three widths and offset,
 * as the names in hostileFieldsStayBounded_data list them.
 */
#include "core/layout.h"
#include "documentfixture.h"
#include "platform/numbers.h"

#include <QtTest>
#include <climits>

using layout::Layout;
using layout::PaintedRect;
using Rows = std::vector<Globali::Row>;
using Rects = std::vector<PaintedRect>;

// Registering the vector types lets them travel through QTest data columns, QFETCH and QTEST.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Rects)

namespace {

// Tiles of one row laid at the given x positions, slots cycling 2, 3, 4.
void addRun(Rects &rects, int row, const QList<qint64> &xs, qint64 y, const QList<qint64> &widths, qint64 h)
{
    // Slot and width cycle together: with seven positions, the fourth tile is slot 2 again and
    // takes widths[0].
    for (int i = 0; i < xs.size(); ++i)
        rects.push_back({row, 2 + i % 3, xs[i], y, widths[i % 3], h});
}

// Keeps row and slot and swaps x with y and w with h; a rotated layout must equal this applied to
// the upright one.
Rects transposedRects(const Rects &rects)
{
    Rects out;
    for (const PaintedRect &r : rects)
        out.push_back({r.row, r.slot, r.y, r.x, r.h, r.w});
    return out;
}

// A rectangle shows only with positive width and height and some overlap with [0,W) by [0,H); one
// ending exactly at an edge, like the thumbnail's wrap tile at x -10 with width 10, does not.
bool shows(const PaintedRect &r, qint64 W, qint64 H)
{
    return r.w > 0 && r.h > 0 && r.x < W && r.y < H && r.x + r.w > 0 && r.y + r.h > 0;
}

// The rectangles of a list that show in a W by H picture.
Rects showing(const Rects &rects, qint64 W, qint64 H)
{
    Rects out;
    for (const PaintedRect &r : rects)
        if (shows(r, W, H))
            out.push_back(r);
    return out;
}

// Text used in failure messages, so a mismatch names the row, slot, place and size.
QString describe(const PaintedRect &r)
{
    return QStringLiteral("row %1 slot %2 at %3,%4 size %5x%6").arg(r.row).arg(r.slot).arg(r.x).arg(r.y).arg(r.w).arg(r.h);
}

// The run of one row exactly as the rule states it, without any shortcut;
// only usable where the run is short.
Rects naiveRun(int row, qint64 offset, qint64 b, qint64 y, qint64 h, const qint64 (&widths)[3], qint64 W)
{
    Rects out;
    // k starts at 1 so that the first advance gives slot 2; after that the order is 2, 3, 4, 2 and
    // so on.
    qint64 x = offset;
    int k = 1;
    // x is tested before the border is added, so the last tile may start past W; showing drops it
    // later. With no border and zero widths x never grows, which is why every run must advance.
    while (x <= W) {
        k = k == 4 ? 2 : k + 1;
        // Each tile begins one border after the end of the tile before it.
        x += b;
        out.push_back({row, k, x, y, widths[k - 2], h});
        x += widths[k - 2];
    }
    return out;
}

// The whole layout exactly as the rule states it, every rectangle included;
// only usable where every run advances and is short.
Rects naiveLayout(const Rows &rows, double divisor, qint64 b, qint64 W, qint64 H)
{
    // Each field is divided by the divisor before conversion to a 64-bit integer, so rounding
    // happens field by field, not on sums.
    auto scaled = [divisor](double value) { return platform::toInteger64(value / divisor); };
    // The first rectangle is row 0, slot 0, covering the whole picture.
    Rects out = {{0, 0, 0, 0, W, H}};
    qint64 y = 0;
    qint64 h = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Globali::Row &row = rows[size_t(i)];
        // Each row starts one border below the bottom of the row before; the first starts at b,
        // since h begins at 0.
        y += h + b;
        h = scaled(double(row[1]));
        // The offset is the third width times the sixth field over 100, multiplied in 64 bits
        // before scaling. Renderer example, row 0: 200 × 25 / 100 = 50, halved to 25, so tile 1
        // starts at 25 + 2 = 27.
        const qint64 offset = scaled(double(qint64(row[4]) * row[5]) / 100.0);
        const qint64 widths[3] = {scaled(double(row[2])), scaled(double(row[3])), scaled(double(row[4]))};
        // Row 0 lays its three tiles exactly once; every later row repeats its cycle up to W.
        if (i == 0) {
            qint64 x = offset;
            for (int slot = 2; slot <= 4; ++slot) {
                x += b;
                out.push_back({0, slot, x, y, widths[slot - 2], h});
                x += widths[slot - 2];
            }
        } else {
            const Rects run = naiveRun(i, offset, b, y, h, widths, W);
            out.insert(out.end(), run.begin(), run.end());
        }
        // Every row, row 0 included, ends with a slot 4 tile ending at the offset, just left of
        // the first cycle; in the renderer example it sits at 25 − 100 = −75.
        out.push_back({i, 4, offset - widths[2], y, widths[2], h});
    }
    return out;
}

// Two rows at divisor 2. Only row 0's border of 4 counts, giving b 2.
const Rows kRendererExample = {fixture::row(4, 240, 400, 300, 200, 25), fixture::row(9, 120, 100, 160, 140, 50)};

// Row 0's tiles, 200, 150 and 100 wide, step by width plus 2 from 27, giving 229 and 381. Row 1
// starts at y 2 + 120 + 2 = 124 with widths 50, 80, 70, height 60 and offset 140 × 50 / 100 / 2 =
// 35, so its first tile is at 37 and its wrap tile at 35 − 70 = −35. W 456 is 200 + 150 + 100 plus
// three borders; H 184 is 2 + 120 + 2 + 60.
Rects rendererExampleRects()
{
    Rects rects = {{0, 0, 0, 0, 456, 184},
                   {0, 2, 27, 2, 200, 120},
                   {0, 3, 229, 2, 150, 120},
                   {0, 4, 381, 2, 100, 120},
                   {0, 4, -75, 2, 100, 120}};
    addRun(rects, 1, {37, 89, 171, 243, 295, 377, 449}, 124, {50, 80, 70}, 60);
    rects.push_back({1, 4, -35, 124, 70, 60});
    return rects;
}

} // namespace

// Each _data slot fills the table that its namesake reads through QFETCH and QTEST.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void workedExamples_data();
    void workedExamples();
    void handsOverExactlyWhatShows_data();
    void handsOverExactlyWhatShows();
    void thumbnailScale_data();
    void thumbnailScale();
    void fitFactor_data();
    void fitFactor();
    void fullSizesDoNotOverflow();
    void border_data();
    void border();
    void wrapTiles();
    void offsetIsA64BitProduct();
    void stalledRunEndsAfterOnePass();
    void farLeftRunSkipsOnlyInvisibleTiles_data();
    void farLeftRunSkipsOnlyInvisibleTiles();
    void unpaintableSizesLayNoTiles_data();
    void unpaintableSizesLayNoTiles();
    void hostileFieldsStayBounded_data();
    void hostileFieldsStayBounded();
    void uncoveredParts_data();
    void uncoveredParts();
};

// The expected b is checked with QTEST against the column of that name, so it needs no QFETCH.
void TestLayout::workedExamples_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<qint64>("W");
    QTest::addColumn<qint64>("H");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<Rects>("rects");

    QTest::newRow("renderer upright") << kRendererExample << 2.0 << false << qint64(456) << qint64(184) << qint64(2)
                                      << rendererExampleRects();
    QTest::newRow("renderer rotated") << kRendererExample << 2.0 << true << qint64(184) << qint64(456) << qint64(2)
                                      << transposedRects(rendererExampleRects());

    // At divisor 6, widths 162, 168 and 168 become 27, 28 and 28, and the border 2 becomes 1. The
    // offset 168 × 50 / 100 / 6 = 14 puts tile 1 at 15 and the wrap tile at −14. W is 27 + 28 + 28
    // + 3 = 86 and H is 1 + 20 + 1 + 10 = 32.
    Rects thumbnail = {{0, 0, 0, 0, 86, 32},
                       {0, 2, 15, 1, 27, 20},
                       {0, 3, 43, 1, 28, 20},
                       {0, 4, 72, 1, 28, 20},
                       {0, 4, -14, 1, 28, 20}};
    // Row 1's 60s scale to tiles 10 wide, stepping 11 from x 1. They stop after 78, because the
    // next would start at 89, past 86. y is 1 + 20 + 1 = 22.
    addRun(thumbnail, 1, {1, 12, 23, 34, 45, 56, 67, 78}, 22, {10, 10, 10}, 10);
    thumbnail.push_back({1, 4, -10, 22, 10, 10}); // ends at the left edge: shows nothing
    QTest::newRow("thumbnail document 2")
        << Rows{fixture::row(2, 120, 162, 168, 168, 50), fixture::row(0, 60, 60, 60, 60, 0)} << 6.0 << false
        << qint64(86) << qint64(32) << qint64(1) << thumbnail;
}

void TestLayout::workedExamples()
{
    QFETCH(Rows, rows);
    QFETCH(double, divisor);
    QFETCH(bool, rotated);
    QFETCH(Rects, rects);

    QFETCH(qint64, W);
    QFETCH(qint64, H);
    // Rectangles that show nothing are not handed over.
    rects = showing(rects, W, H);

    // The second argument is the index of the last row to lay, here the last of the table.
    const Layout result = layout::layoutRows(rows, int(rows.size()) - 1, divisor, rotated);
    QCOMPARE(result.W, W);
    QCOMPARE(result.H, H);
    QTEST(result.b, "b");
    QVERIFY(result.paintable());
    // Compares element by element before the sizes, so a failure names the first differing
    // rectangle and not only the counts.
    for (size_t i = 0; i < std::min(result.rects.size(), rects.size()); ++i)
        QVERIFY2(result.rects[i] == rects[i], qPrintable(QStringLiteral("#%1: %2, expected %3")
                                                             .arg(i)
                                                             .arg(describe(result.rects[i]), describe(rects[i]))));
    QCOMPARE(result.rects.size(), rects.size());
}

void TestLayout::handsOverExactlyWhatShows_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<double>("divisor");

    // The cases cover empty rows and tiles, rows below the picture, offsets past both edges,
    // enlargement and reduction below a pixel.
    QTest::newRow("renderer example") << kRendererExample << 2.0;
    QTest::newRow("rows and tiles of no size")
        << Rows{fixture::row(2, 50, 30, 40, 50, 10), fixture::row(0, 0, 5, 5, 5, 0), fixture::row(0, 30, 0, 7, 0, 20),
                fixture::row(0, 60, 9, 0, 7, -30)}
        << 1.0;
    // The last row's negative height pulls H up past the row before it.
    QTest::newRow("a row below the picture")
        << Rows{fixture::row(1, 40, 20, 20, 20, 0), fixture::row(0, 40, 5, 6, 7, 50), fixture::row(0, -60, 3, 3, 3, 0)}
        << 1.0;
    QTest::newRow("offsets past either edge")
        << Rows{fixture::row(1, 20, 30, 30, 30, 300), fixture::row(0, 20, 4, 5, 6, 900),
                fixture::row(0, 20, 4, 5, 6, -700)}
        << 1.0;
    // A divisor of 0.5 doubles every field.
    QTest::newRow("enlarged") << Rows{fixture::row(0, 10, 14, 14, 14, 30), fixture::row(0, 10, 3, 2, 1, 0)} << 0.5;
    // At divisor 8, row 1's fields of 2 fall below a pixel.
    QTest::newRow("reduced to nothing") << Rows{fixture::row(3, 400, 400, 400, 400, 10), fixture::row(0, 2, 2, 2, 2, 0),
                                                fixture::row(0, 400, 1, 3, 300, 0)}
                                        << 8.0;
}

void TestLayout::handsOverExactlyWhatShows()
{
    QFETCH(Rows, rows);
    QFETCH(double, divisor);
    const Layout upright = layout::layoutRows(rows, int(rows.size()) - 1, divisor);
    QVERIFY(upright.paintable());
    // The reference is built with the border and sizes layoutRows chose, so this test checks only
    // where tiles go, not those values.
    const Rects expected = showing(naiveLayout(rows, divisor, upright.b, upright.W, upright.H), upright.W, upright.H);
    QCOMPARE(upright.rects, expected);

    const Layout rotated = layout::layoutRows(rows, int(rows.size()) - 1, divisor, true);
    // Rotation swaps the picture's sides.
    QCOMPARE(rotated.W, upright.H);
    QCOMPARE(rotated.H, upright.W);
    QCOMPARE(rotated.rects, transposedRects(expected));
}

void TestLayout::thumbnailScale_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<double>("scale");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("W");
    QTest::addColumn<qint64>("H");

    // Each expected scale brings the full size to 84 across or 60 down: one is 162 + 168 + 168
    // plus three borders of 2, which is 504, and 504 / 6 = 84; three tall rows are 900 high, and
    // 900 / 15 = 60. W can still end above 84, because widths are rounded one by one (86 here).
    const Globali::Row one = fixture::row(2, 120, 162, 168, 168, 50);
    const Globali::Row tall = fixture::row(0, 300, 150, 150, 150, 0);
    QTest::newRow("1: width-limited, border raised") << Rows{one} << 6.0 << qint64(1) << qint64(86) << qint64(21);
    QTest::newRow("2: second row") << Rows{one, fixture::row(0, 60, 60, 60, 60, 0)} << 6.0 << qint64(1) << qint64(86)
                                   << qint64(32);
    QTest::newRow("3: height-limited") << Rows{tall, tall, tall} << 15.0 << qint64(0) << qint64(30) << qint64(60);
    // The full width is 42, so scale 0.5 brings it to 84.
    QTest::newRow("4: enlarged") << Rows{fixture::row(0, 10, 14, 14, 14, 0)} << 0.5 << qint64(0) << qint64(84)
                                 << qint64(20);
    // 420 / 84 = 5 and 300 / 5 = 60 exactly: the comparison is strict, the
    // width keeps the factor.
    QTest::newRow("exactly 60 high keeps the width's factor")
        << Rows{fixture::row(0, 300, 140, 140, 140, 0)} << 5.0 << qint64(0) << qint64(84) << qint64(60);
}

void TestLayout::thumbnailScale()
{
    QFETCH(Rows, rows);
    QFETCH(double, scale);
    const int qdati = int(rows.size()) - 1;
    // thumbnailScale sees only the full size, which covers rows up to qdati.
    QCOMPARE(layout::thumbnailScale(layout::fullSize(rows, qdati)), scale);
    const Layout result = layout::layoutRows(rows, qdati, scale);
    QTEST(result.b, "b");
    QTEST(result.W, "W");
    QTEST(result.H, "H");
}

void TestLayout::fitFactor_data()
{
    QTest::addColumn<qint64>("fullWidth");
    QTest::addColumn<qint64>("fullHeight");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<qint64>("factor");

    const QSize screen(1024, 768);
    // On 1024 by 768, the rows below show the thresholds. 764 across or 708 down already needs 2,
    // and one less in each does not. 912 / 2 = 456 and 368 / 2 = 184 fit.
    QTest::newRow("example upright") << qint64(912) << qint64(368) << screen << 1 << false << qint64(2);
    QTest::newRow("example rotated") << qint64(912) << qint64(368) << screen << 1 << true << qint64(2);
    // 3000 / 4 = 750 is still at or over 708, and 3000 / 8 = 375 fits, so the factor is 8.
    QTest::newRow("3000 high on 768") << qint64(500) << qint64(3000) << screen << 1 << false << qint64(8);
    // Rotated, the 1600 height faces the 764 width limit: 1600 / 2 = 800 is too much and 1600 / 4
    // = 400 fits.
    QTest::newRow("rotated measures height across") << qint64(100) << qint64(1600) << screen << 1 << true
                                                    << qint64(4);
    QTest::newRow("just under both limits") << qint64(763) << qint64(707) << screen << 1 << false << qint64(1);
    QTest::newRow("at the width limit") << qint64(764) << qint64(10) << screen << 1 << false << qint64(2);
    QTest::newRow("at the height limit") << qint64(10) << qint64(708) << screen << 1 << false << qint64(2);
    QTest::newRow("rotated at the height limit") << qint64(708) << qint64(10) << screen << 1 << true << qint64(2);
    QTest::newRow("zoom 2") << qint64(100) << qint64(100) << screen << 2 << false << qint64(2);
    // The fit of 2 times zoom 3 gives 6.
    QTest::newRow("zoom multiplies the fit") << qint64(912) << qint64(368) << screen << 3 << false << qint64(6);
    QTest::newRow("zoom 0 counts as 1") << qint64(100) << qint64(100) << screen << 0 << false << qint64(1);
    QTest::newRow("negative sizes need no fit") << qint64(-500) << qint64(-9) << screen << 1 << false << qint64(1);
    // Screens too small for any limit: doubling stops at a pixel (1000 / 512).
    QTest::newRow("screen 260 wide") << qint64(1000) << qint64(10) << QSize(260, 768) << 1 << false << qint64(512);
    QTest::newRow("screen 40 high") << qint64(10) << qint64(1000) << QSize(1024, 40) << 1 << false << qint64(512);
    QTest::newRow("empty screen, negative size") << qint64(-7) << qint64(-7) << QSize(0, 0) << 1 << false
                                                 << qint64(1);
    // 40000 × INT_MAX / 2^37 is about 625, under 708, while 2^36 leaves about 1250, so the factor
    // is 2^37, found without overflow.
    QTest::newRow("huge sizes") << qint64(6) * INT_MAX << 40000 * qint64(INT_MAX) << screen << 1 << false
                                << (qint64(1) << 37);
}

void TestLayout::fitFactor()
{
    QFETCH(qint64, fullWidth);
    QFETCH(qint64, fullHeight);
    QFETCH(QSize, screen);
    QFETCH(int, zoom);
    QFETCH(bool, rotated);
    QTEST(layout::fitFactor({fullWidth, fullHeight}, screen, zoom, rotated), "factor");
}

void TestLayout::fullSizesDoNotOverflow()
{
    // Every width, height and border of row 0 is INT_MAX, so any sum in 32 bits would wrap. Three
    // widths and three borders give the 6 × INT_MAX checked below.
    const Rows rows = {fixture::row(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0),
                       fixture::row(INT_MIN, INT_MAX, 0, 0, 0, 0)};
    // Full height is each row's height plus row 0's border: two rows give 4 × INT_MAX; row 1's
    // INT_MIN border is never read.
    const layout::FullSize full = layout::fullSize(rows, 1);
    QCOMPARE(full.width, 6 * qint64(INT_MAX));
    // The border of row 0 counts for every row; row 1's own is not read.
    QCOMPARE(full.height, 4 * qint64(INT_MAX));
    // Only rows up to qdati count, and never past the table.
    QCOMPARE(layout::fullSize(rows, 0).height, 2 * qint64(INT_MAX));
    QCOMPARE(layout::fullSize(rows, 7).height, 4 * qint64(INT_MAX));
    QCOMPARE(layout::fullSize(rows, -1).height, qint64(0));
}

void TestLayout::border_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<qint64>("b");

    // b is the border over the divisor: a positive border that scales to 0 becomes 1, 0 stays 0,
    // and a negative one gives 0.
    QTest::newRow("1 at F 4 stays 1") << 1 << 4.0 << qint64(1);
    QTest::newRow("3 at F 4 is raised to 1") << 3 << 4.0 << qint64(1);
    QTest::newRow("0 stays 0") << 0 << 4.0 << qint64(0);
    QTest::newRow("8 at F 4") << 8 << 4.0 << qint64(2);
    QTest::newRow("negative is not raised") << -8 << 16.0 << qint64(0);
}

void TestLayout::border()
{
    QFETCH(int, border);
    QFETCH(double, divisor);
    QFETCH(qint64, b);
    // rects[0] is the whole picture, so rects[1] is row 0's first tile.
    const Layout result = layout::layoutRows({fixture::row(border, 400, 400, 400, 400, 0)}, 0, divisor);
    QCOMPARE(result.b, b);
    // The gaps: tile 1 starts b after the left edge and the row b below the top.
    QCOMPARE(result.rects.at(1).x, b);
    QCOMPARE(result.rects.at(1).y, b);
}

void TestLayout::wrapTiles()
{
    // Offset 0 puts row 0's wrap tile wholly left of the picture, where it
    // shows nothing.
    Layout result = layout::layoutRows({fixture::row(2, 100, 100, 100, 100, 0)}, 0, 1);
    // At b 2 the tiles sit at 2, 104 and 206. The wrap tile at 0 − 100 = −100 ends before 0 and is
    // dropped, which leaves 1 + 3 rectangles.
    QCOMPARE(result.rects.back(), (PaintedRect{0, 4, 206, 2, 100, 100}));
    QCOMPARE(result.rects.size(), size_t(1 + 3));

    // A later row whose offset lies past W paints only its wrap tile.
    result = layout::layoutRows({fixture::row(0, 50, 100, 100, 100, 0), fixture::row(0, 50, 100, 100, 400, 99)}, 1, 1);
    // Row 1's offset is 400 × 99 / 100 = 396, past W 300 (three 100s, no border). Only its wrap
    // tile at 396 − 400 = −4, 400 wide, shows, at y 50 below row 0.
    QCOMPARE(result.W, qint64(300));
    const PaintedRect &last = result.rects.back();
    QCOMPARE(last, (PaintedRect{1, 4, 396 - 400, 50, 400, 50}));
    QCOMPARE(result.rects.size(), size_t(1 + 3 + 1));
}

void TestLayout::offsetIsA64BitProduct()
{
    // 100000 × 100000 does not fit 32 bits: wrapped, the offset would be 14.
    const Rows rows = {fixture::row(0, 1000000000, 1000000000, 0, 100000, 100000)};
    // At divisor 1e6, width 1 gives 1000 (the whole W), and the other widths scale to 0. The
    // offset is 1e10 / 100 / 1e6 = 100. The zero-width tiles and wrap tile are dropped, so the
    // last rectangle handed over is tile 1 again.
    const Layout result = layout::layoutRows(rows, 0, 1e6);
    QCOMPARE(result.W, qint64(1000));
    QCOMPARE(result.rects.at(1).x, qint64(100));
    QCOMPARE(result.rects.back().x, qint64(100));
}

void TestLayout::stalledRunEndsAfterOnePass()
{
    // No border, and row 1's tiles all shrink to nothing at F 64: x never
    // moves, the run stops, and no tile of it shows.
    const Rows rows = {fixture::row(0, 640, 6400, 6400, 6400, 0), fixture::row(0, 640, 10, 20, 30, 0)};
    // Row 0's widths become 100 each (W 300); row 1 is 10 high.
    Layout result = layout::layoutRows(rows, 1, 64);
    QCOMPARE(result.rects.size(), size_t(1 + 3));

    // Widths that go backwards over a cycle stall as well, after one pass:
    // tile 1 at 0, tile 2 of width -20, tile 3 at -10 ending at -5.
    result = layout::layoutRows({rows[0], fixture::row(0, 640, 640, -1280, 320, 0)}, 1, 64);
    QCOMPARE(result.rects.size(), size_t(1 + 3 + 1));
    // Only tile 1, at x 0 and y 10, shows.
    QCOMPARE(result.rects.back(), (PaintedRect{1, 2, 0, 10, 10, 10}));
}

void TestLayout::farLeftRunSkipsOnlyInvisibleTiles_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("w1");
    QTest::addColumn<int>("w2");
    QTest::addColumn<int>("w3");
    QTest::addColumn<int>("offset");

    // Offsets are percentages of the third width: −5000 % of 100 is −5000 pixels; 20000 % of −50
    // is −10000.
    QTest::newRow("plain") << 1 << 7 << 11 << 100 << -5000;
    QTest::newRow("no border") << 0 << 3 << 4 << 100 << -9999;
    // Tile 2 ends past the end of its cycle: a cycle is invisible only when
    // its farthest edge is.
    QTest::newRow("a tile reaching past its cycle") << 0 << 40 << 30 << -50 << 20000;
    QTest::newRow("offset just left") << 2 << 10 << 10 << 100 << -3;
}

void TestLayout::farLeftRunSkipsOnlyInvisibleTiles()
{
    QFETCH(int, border);
    QFETCH(int, w1);
    QFETCH(int, w2);
    QFETCH(int, w3);
    QFETCH(int, offset);

    const Rows rows = {fixture::row(border, 20, 100, 100, 100, 0), fixture::row(border, 20, w1, w2, w3, offset)};
    const Layout result = layout::layoutRows(rows, 1, 1);
    QVERIFY(result.paintable());
    Rects visible;
    for (const PaintedRect &r : result.rects)
        if (r.row == 1)
            visible.push_back(r);
    QVERIFY(!visible.empty());
    // The wrap tile is known by its x, offset minus third width, and set aside, because naiveRun
    // does not lay it.
    if (visible.back().x == qint64(w3) * offset / 100 - w3)
        visible.pop_back(); // the wrap tile

    const qint64 widths[3] = {w1, w2, w3};
    // Row 1 starts at b + 20 + b, below row 0, which is 20 high.
    const Rects expected = showing(
        naiveRun(1, qint64(w3) * offset / 100, result.b, 20 + 2 * result.b, 20, widths, result.W), result.W,
        result.H);
    QVERIFY(!expected.empty());
    QCOMPARE(visible, expected);
}

void TestLayout::unpaintableSizesLayNoTiles_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<double>("divisor");

    // Each case yields a layout that is not paintable.
    QTest::newRow("all zero") << Rows{fixture::row(0, 0, 0, 0, 0, 0)} << 1.0;
    QTest::newRow("widths vanish at F") << Rows{fixture::row(0, 100, 3, 3, 3, 0)} << 4.0;
    QTest::newRow("heights vanish at F") << Rows{fixture::row(0, 3, 100, 100, 100, 0)} << 4.0;
    QTest::newRow("negative width") << Rows{fixture::row(1, 100, -100, 10, 10, 0)} << 1.0;
    QTest::newRow("wider than a picture") << Rows{fixture::row(0, 10, 20000, 20000, 0, 0)} << 1.0;
    QTest::newRow("no rows") << Rows{} << 1.0;
    QTest::newRow("no divisor") << Rows{fixture::row(1, 10, 10, 10, 10, 0)} << 0.0;
}

void TestLayout::unpaintableSizesLayNoTiles()
{
    QFETCH(Rows, rows);
    QFETCH(double, divisor);
    const Layout result = layout::layoutRows(rows, int(rows.size()) - 1, divisor);
    // Not even the background rectangle is handed over when the layout is not paintable.
    QVERIFY(!result.paintable());
    QVERIFY(result.rects.empty());
}

void TestLayout::hostileFieldsStayBounded_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("divisor");

    // The extremes of int go into each field in turn, at reducing, neutral and enlarging divisors.
    const QList<int> values = {0, -1, INT_MAX, INT_MIN};
    const char *names[] = {"border", "height", "width 1", "width 2", "width 3", "offset"};
    for (int field = 0; field <= 5; ++field)
        for (int value : values)
            for (double divisor : {1.0, 16.0, 0.05})
                QTest::addRow("%s %d / %g", names[field], value, divisor) << field << value << divisor;
}

void TestLayout::hostileFieldsStayBounded()
{
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(double, divisor);

    // The value goes into every row, with a second row so the run is used.
    Rows rows = {fixture::row(1, 30, 40, 50, 60, 10), fixture::row(1, 30, 4, 5, 6, 10)};
    // The field index picks the same column in both rows.
    for (Globali::Row &fields : rows)
        fields[size_t(field)] = value;
    for (bool rotated : {false, true}) {
        const Layout result = layout::layoutRows(rows, 1, divisor, rotated);
        if (!result.paintable()) {
            QVERIFY(result.rects.empty());
            continue;
        }
        // Each tile of a run advances by at least a pixel per cycle, or the run
        // stops after one pass: never more than three tiles per pixel of W.
        const qint64 across = rotated ? result.H : result.W;
        // The bound allows the background, four rectangles for row 0, three per pixel across with
        // two pixels of slack for the run, and row 1's wrap tile.
        QVERIFY(result.rects.size() <= size_t(1 + 4 + 3 * (across + 2) + 1));
        // Every rectangle handed over must show, even with extreme fields.
        for (const PaintedRect &r : result.rects)
            QVERIFY2(shows(r, result.W, result.H), qPrintable(describe(r)));
    }
}

void TestLayout::uncoveredParts_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<Rects>("covers");
    QTest::addColumn<int>("parts");

    const QSize size(40, 30);
    // With no covers, the whole picture is one part; one cover in the middle leaves four parts
    // around it.
    QTest::newRow("no covers") << size << Rects{} << 1;
    QTest::newRow("one in the middle") << size << Rects{{0, 2, 10, 10, 5, 5}} << 4;
    QTest::newRow("all covered") << size << Rects{{0, 2, -5, -5, 50, 50}} << 0;
    QTest::newRow("overlapping tiles of a row")
        << size << Rects{{0, 2, 2, 2, 10, 8}, {0, 3, 8, 2, 10, 8}, {0, 4, 20, 2, 30, 8}} << 4;
    QTest::newRow("rows and their gaps")
        << size
        << Rects{{0, 2, 1, 1, 12, 9}, {0, 3, 14, 1, 12, 9}, {0, 4, 27, 1, 20, 9}, {0, 4, -7, 1, 7, 9},
                 {1, 2, 0, 11, 15, 19}, {1, 3, 16, 11, 30, 19}}
        << 6;
    // Covers outside the picture or of zero width change nothing: one part remains.
    QTest::newRow("outside and empty") << size << Rects{{0, 2, 40, 0, 5, 5}, {0, 2, -9, 0, 9, 9}, {0, 2, 5, 5, 0, 9}}
                                       << 1;
}

void TestLayout::uncoveredParts()
{
    QFETCH(QSize, picture);
    QFETCH(Rects, covers);
    // Only the parts' count is checked directly; the loop below checks where they lie.
    const std::vector<QRect> parts = layout::uncoveredParts(picture.width(), picture.height(), covers);
    QTEST(int(parts.size()), "parts");
    // Every pixel lies in exactly one part or under a cover, never both.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Counts the parts holding this pixel, so an overlap between parts gives 2 and fails.
            int inParts = 0;
            for (const QRect &part : parts)
                inParts += part.contains(x, y);
            bool covered = false;
            for (const PaintedRect &r : covers)
                covered = covered || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            QCOMPARE(inParts, covered ? 0 : 1);
        }
    }
}

QTEST_APPLESS_MAIN(TestLayout)
#include "tst_layout.moc"
