#pragma once

#include "core/globali.h"

#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <vector>

// The row layout shared by the texture renderer and the thumbnail renderer:
// the document's rows in, the rectangles to paint out, in painting order. It
// touches no picture and no window, so both renderers (and the tests) see the
// same geometry. Every size is 64-bit: a document may hold any 32-bit value in
// any field, and neither a sum, a product nor the reduction factor may wrap.
namespace layout {

// The largest side of a picture the platform will make; a layout beyond it
// is refused before a single tile is laid out.
constexpr qint64 kMaxPictureSide = 32767;

struct PaintedRect {
    int row = 0;
    int slot = 0;
    qint64 x = 0;
    qint64 y = 0;
    qint64 w = 0;
    qint64 h = 0;

    friend bool operator==(const PaintedRect &, const PaintedRect &) = default;
};

struct Layout {
    qint64 W = 0;
    qint64 H = 0;
    qint64 b = 0;
    // Empty unless W and H are both between 1 and kMaxPictureSide; the first
    // entry is the background (row 0, slot 0) over the whole picture.
    std::vector<PaintedRect> rects;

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

// Lays out rows 0 to qdati divided by divisor (the factor F or the scale s).
Layout layoutRows(const std::vector<Globali::Row> &rows, int qdati, double divisor);

// The rotated view: axes exchanged, the picture H wide and W high.
Layout transposed(const Layout &upright);

// The parts of a W by H picture that none of the covers reaches, as disjoint
// rectangles in bands from the top. Past a few thousand covers it gives up
// sorting them out and returns the whole picture.
std::vector<QRect> uncoveredParts(qint64 W, qint64 H, const std::vector<PaintedRect> &covers);

} // namespace layout
