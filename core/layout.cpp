#include "core/layout.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace layout {

namespace {

// Sums that saturate: a damaged document may push a running total to the
// 64-bit limit, and it must stay there rather than wrap to the other sign.
qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 mul(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a > 0) == (b > 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return product;
}

// Reduced size while fitting: the full size over F, converted.
qint64 reduced(qint64 full, qint64 factor)
{
    return platform::toInteger64(double(full) / double(factor));
}

// Doubling stops at the screen limit, and also once the reduced size is a
// pixel or less: on a screen no wider than 260 (or no higher than 60) the
// limit is never passed. The cap keeps F itself from overflowing.
bool keepDoubling(qint64 reducedSize, qint64 limit, qint64 factor)
{
    constexpr qint64 kFactorCap = qint64(1) << 61;
    return reducedSize >= limit && reducedSize > 1 && factor < kFactorCap;
}

// Hands a rectangle to the visitor when it shows at least one pixel of the
// upright W by H picture, with its axes exchanged for the rotated view.
class Emitter {
public:
    Emitter(const Geometry &upright, bool rotated, const RectVisitor &visit)
        : m_W(upright.W), m_H(upright.H), m_rotated(rotated), m_visit(visit)
    {
    }

    bool showsBand(qint64 y, qint64 h) const { return h > 0 && y < m_H && add(y, h) > 0; }

    // False once the visitor has asked to stop.
    bool operator()(int row, int slot, qint64 x, qint64 y, qint64 w, qint64 h) const
    {
        if (w <= 0 || x >= m_W || add(x, w) <= 0 || !showsBand(y, h))
            return true;
        return m_rotated ? m_visit({row, slot, y, x, h, w}) : m_visit({row, slot, x, y, w, h});
    }

private:
    qint64 m_W;
    qint64 m_H;
    bool m_rotated;
    const RectVisitor &m_visit;
};

// One row's run of tiles after row 0: tiles 1, 2, 3, 1, 2 ... until x passes
// W. A run that does not advance over a whole cycle ends after one pass; a
// run that starts far left of the picture skips the cycles that would lie
// wholly outside it, so a huge negative offset costs nothing. With widths of
// at least 0 a run has at most three tiles per pixel of W (plus two cycles);
// only negative widths, which no editor makes, could go past that, and there
// the run is cut.
bool layRun(const Emitter &handOver, qint64 W, qint64 b, int row, qint64 x, qint64 y, qint64 h,
            const qint64 (&widths)[3])
{
    qint64 edge = 0;
    qint64 farthestEdge = std::numeric_limits<qint64>::min();
    for (qint64 w : widths) {
        edge = add(add(edge, b), w);
        farthestEdge = std::max(farthestEdge, edge);
    }
    const qint64 cycle = edge;
    if (cycle > 0 && add(x, farthestEdge) <= 0) {
        const qint64 skipped = -add(x, farthestEdge) / cycle + 1;
        x = add(x, mul(skipped, cycle));
    }
    const qint64 maxTiles = cycle > 0 ? 3 * (W + 2) : 3;
    int k = 1;
    for (qint64 painted = 0; x <= W && painted < maxTiles; ++painted) {
        k = k == 4 ? 2 : k + 1;
        x = add(x, b);
        const qint64 w = widths[k - 2];
        if (!handOver(row, k, x, y, w, h))
            return false;
        x = add(x, w);
    }
    return true;
}

} // namespace

int lastRow(const std::vector<Globali::Row> &rows, int qdati)
{
    if (rows.empty() || qdati < 0)
        return -1;
    return int(std::min<qint64>(qdati, qint64(rows.size()) - 1));
}

FullSize fullSize(const std::vector<Globali::Row> &rows, int qdati)
{
    FullSize full;
    const int last = lastRow(rows, qdati);
    if (last < 0)
        return full;
    const qint64 border = rows[0][0];
    full.width = 3 * border + qint64(rows[0][2]) + rows[0][3] + rows[0][4];
    for (int i = 0; i <= last; ++i)
        full.height = add(full.height, qint64(rows[size_t(i)][1]) + border);
    return full;
}

qint64 fitFactor(FullSize full, QSize screen, int zoom, bool rotated)
{
    const qint64 across = rotated ? full.height : full.width;
    const qint64 down = rotated ? full.width : full.height;
    const qint64 widthLimit = qint64(screen.width()) - 260;
    const qint64 heightLimit = qint64(screen.height()) - 60;
    qint64 factor = 1;
    qint64 reducedAcross = across;
    qint64 reducedDown = down;
    while (keepDoubling(reducedAcross, widthLimit, factor)) {
        factor *= 2;
        reducedAcross = reduced(across, factor);
        reducedDown = reduced(down, factor);
    }
    while (keepDoubling(reducedDown, heightLimit, factor)) {
        factor *= 2;
        reducedAcross = reduced(across, factor);
        reducedDown = reduced(down, factor);
    }
    return mul(factor, std::max(1, zoom));
}

double thumbnailScale(FullSize full)
{
    if (full.width <= 0 || full.height <= 0)
        return 0;
    double scale = double(full.width) / 84.0;
    if (double(full.height) / scale > 60.0)
        scale = double(full.height) / 60.0;
    return scale;
}

Geometry measure(const std::vector<Globali::Row> &rows, int qdati, double divisor, bool rotated)
{
    Geometry out;
    const int last = lastRow(rows, qdati);
    if (last < 0 || !(divisor > 0) || !std::isfinite(divisor))
        return out;

    const Globali::Row &first = rows[0];
    const qint64 border = first[0];
    out.b = platform::toInteger64(double(border) / divisor);
    if (out.b < 1 && border > 0)
        out.b = 1;
    const qint64 b = out.b;

    out.W = mul(3, b);
    for (int field = 2; field <= 4; ++field)
        out.W = platform::toInteger64(double(out.W) + double(first[size_t(field)]) / divisor);
    for (int i = 0; i <= last; ++i)
        out.H = platform::toInteger64(double(add(out.H, b)) + double(rows[size_t(i)][1]) / divisor);
    if (rotated)
        std::swap(out.W, out.H);
    return out;
}

Geometry forEachRect(const std::vector<Globali::Row> &rows, int qdati, double divisor, bool rotated,
                     const RectVisitor &visit)
{
    const Geometry upright = measure(rows, qdati, divisor);
    Geometry result = upright;
    if (rotated)
        std::swap(result.W, result.H);
    // Beyond a picture the platform can make there is nothing to lay out, and
    // a bounded W is what bounds every run below.
    if (!upright.paintable())
        return result;

    const Emitter handOver(upright, rotated, visit);
    if (!handOver(0, 0, 0, 0, upright.W, upright.H))
        return result;
    auto scaled = [divisor](double value) { return platform::toInteger64(value / divisor); };
    const qint64 b = upright.b;
    const int last = lastRow(rows, qdati);
    qint64 y = 0;
    qint64 h = 0;
    for (int i = 0; i <= last; ++i) {
        const Globali::Row &row = rows[size_t(i)];
        y = add(add(y, h), b);
        h = scaled(double(row[1]));
        // Rows of no height and rows outside the picture show nothing; only
        // their place counts.
        if (!handOver.showsBand(y, h))
            continue;
        // The offset is an integer product, divided by 100 and then by the
        // divisor, converted once.
        const qint64 offset = scaled(double(qint64(row[4]) * row[5]) / 100.0);
        const qint64 widths[3] = {scaled(double(row[2])), scaled(double(row[3])), scaled(double(row[4]))};
        if (i == 0) {
            qint64 x = offset;
            for (int slot = 2; slot <= 4; ++slot) {
                x = add(x, b);
                if (!handOver(0, slot, x, y, widths[slot - 2], h))
                    return result;
                x = add(x, widths[slot - 2]);
            }
        } else if (!layRun(handOver, upright.W, b, i, offset, y, h, widths)) {
            return result;
        }
        // The wrap tile fills the space the offset leaves at the left.
        if (!handOver(i, 4, add(offset, -widths[2]), y, widths[2], h))
            return result;
    }
    return result;
}

Layout layoutRows(const std::vector<Globali::Row> &rows, int qdati, double divisor, bool rotated)
{
    Layout out;
    static_cast<Geometry &>(out) = forEachRect(rows, qdati, divisor, rotated, [&out](const PaintedRect &r) {
        out.rects.push_back(r);
        return true;
    });
    return out;
}

std::vector<QRect> uncoveredParts(qint64 W, qint64 H, const std::vector<PaintedRect> &covers)
{
    if (W < 1 || H < 1 || W > kMaxPictureSide || H > kMaxPictureSide)
        return {};
    if (covers.size() > kMaxCovers)
        return {QRect(0, 0, int(W), int(H))};

    struct Box {
        qint64 left, top, right, bottom;
    };
    std::vector<Box> boxes;
    std::vector<qint64> edges = {0, H};
    for (const PaintedRect &r : covers) {
        const Box box{std::max<qint64>(r.x, 0), std::max<qint64>(r.y, 0), std::min(add(r.x, r.w), W),
                      std::min(add(r.y, r.h), H)};
        if (box.left >= box.right || box.top >= box.bottom)
            continue;
        boxes.push_back(box);
        edges.push_back(box.top);
        edges.push_back(box.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Between two consecutive edges the same boxes cover every line.
    std::vector<QRect> parts;
    std::vector<std::pair<qint64, qint64>> spans;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const qint64 top = edges[i];
        const qint64 bottom = edges[i + 1];
        spans.clear();
        for (const Box &box : boxes)
            if (box.top <= top && box.bottom >= bottom)
                spans.emplace_back(box.left, box.right);
        std::sort(spans.begin(), spans.end());
        qint64 x = 0;
        for (const auto &[left, right] : spans) {
            if (left > x)
                parts.emplace_back(int(x), int(top), int(left - x), int(bottom - top));
            x = std::max(x, right);
        }
        if (x < W)
            parts.emplace_back(int(x), int(top), int(W - x), int(bottom - top));
    }
    return parts;
}

} // namespace layout
