#pragma once

#include "core/globali.h"
#include "platform/picture.h"

#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <functional>
#include <vector>

// The row layout shared by the texture renderer and the thumbnail renderer:
// the document's rows in, the rectangles to paint out, in painting order. It
// touches no picture, no window and no global, so both renderers (and the
// tests) see the same geometry, and several threads may lay out at once.
// Every size is 64-bit: a document may hold any 32-bit value in any field,
// and neither a sum, a product nor the reduction factor may wrap.
namespace layout {

// A layout beyond the largest picture is refused before a single tile is
// laid out.
using platform::kMaxPictureSide;

struct PaintedRect {
    int row = 0;
    int slot = 0;
    qint64 x = 0;
    qint64 y = 0;
    qint64 w = 0;
    qint64 h = 0;

    friend bool operator==(const PaintedRect &, const PaintedRect &) = default;
};

// The picture a layout fills: W by H pixels (in the view asked for), with a
// scaled border of b.
struct Geometry {
    qint64 W = 0;
    qint64 H = 0;
    qint64 b = 0;

    bool paintable() const { return W >= 1 && H >= 1 && W <= kMaxPictureSide && H <= kMaxPictureSide; }
};

struct FullSize {
    qint64 width = 0;  // 3·border + the three tile widths of row 0
    qint64 height = 0; // sum over the rows of (height + border)
};

// Rows 0 to qdati that the table really holds; none when qdati < 0 or the
// table is empty.
int lastRow(const std::vector<Globali::Row> &rows, int qdati);

FullSize fullSize(const std::vector<Globali::Row> &rows, int qdati);

// The renderer's reduction factor: the smallest power of two that brings the
// full size below the screen less 260 by less 60, times the zoom level (below
// 1 counts as 1). The rotated view measures the full height against the
// screen's width and the full width against its height.
qint64 fitFactor(FullSize full, QSize screen, int zoom, bool rotated);

// The thumbnail's scale: whichever of width / 84 and height / 60 is larger;
// 0 when either full size is not positive (no thumbnail can be made).
double thumbnailScale(FullSize full);

// The picture that rows 0 to qdati divided by divisor (the factor F or the
// scale s) make, upright or rotated (axes exchanged: H wide and W high).
Geometry measure(const std::vector<Globali::Row> &rows, int qdati, double divisor, bool rotated = false);

// Returns false to stop the layout early.
using RectVisitor = std::function<bool(const PaintedRect &)>;

// Lays out rows 0 to qdati divided by divisor and hands each rectangle to
// visit as it is made, in painting order: the background (row 0, slot 0)
// over the whole picture first, then each row's tiles and its wrap tile. Only
// rectangles that show at least one pixel of the picture are handed over:
// the others would paint nothing, so the work stays bounded by the picture,
// whatever the fields say. Nothing is laid out when the picture is not
// paintable. The rotated view hands over each rectangle with its axes
// exchanged.
Geometry forEachRect(const std::vector<Globali::Row> &rows, int qdati, double divisor, bool rotated,
                     const RectVisitor &visit);

// Every rectangle of forEachRect in one list, for checking a layout whole.
struct Layout : Geometry {
    std::vector<PaintedRect> rects;
};
Layout layoutRows(const std::vector<Globali::Row> &rows, int qdati, double divisor, bool rotated = false);

// The parts of a W by H picture that none of the covers reaches, as disjoint
// rectangles in bands from the top. Past kMaxCovers covers it gives up
// sorting them out and returns the whole picture.
constexpr size_t kMaxCovers = 4096;
std::vector<QRect> uncoveredParts(qint64 W, qint64 H, const std::vector<PaintedRect> &covers);

} // namespace layout
