#pragma once

#include "core/globali.h"
#include "platform/picture.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <vector>

// The one drawing rule of the program: a tile of a row painted into a target
// picture. The tile's rectangle is filled with its slot's colour in its shape
// (tiles 1 to 3 only; the border and the whole row are always rectangles),
// then the slot picture is laid over the whole rectangle as its top-left part
// magnified by a power of two, without smoothing. The painter keeps no state;
// it reads the colour and shape from the row's fields it is handed (only the
// paintTile() that takes a row number looks them up in Globali::dati) and
// never makes a target.
//
// Geometry is 64-bit so a renderer can hand over any rectangle its layout
// produced; only the part inside the target is touched.

// How a picture of pictureWidth by pictureHeight lies on a tile: f is the
// smallest power of two for which the magnified picture is strictly wider
// and strictly taller than the tile, and (0, 0, sw, sh) the source rectangle
// scaled into it. f is 0 when there is nothing to draw (no pixels, or a tile
// of no size).
struct Magnification {
    qint64 f = 0;
    qint64 sw = 0;
    qint64 sh = 0;
};
Magnification magnification(qint64 pictureWidth, qint64 pictureHeight, qint64 width, qint64 height);

// Corner width and height of a rounded tile: the shorter side divided by 100,
// then multiplied by the shape code, in that order, converted.
qint64 cornerSize(qint64 width, qint64 height, qint64 shapeCode);

// Fills a rectangle with an opaque colour in the shape a rounded tile gets:
// corner ellipses with semi-axes cornerWidth and cornerHeight, each held at
// half its side. Corners of 0 give a plain rectangle. A rectangle that does
// not lie wholly inside the target paints nothing.
void fillRoundedRect(QImage &target, qint64 x, qint64 y, qint64 width, qint64 height, qint64 cornerWidth,
                     qint64 cornerHeight, QRgb colour);

// The pixels of a 32-bit target, as the painter writes them.
struct Canvas {
    uchar *bits = nullptr;
    qsizetype stride = 0;
    qint64 width = 0;
    qint64 height = 0;

    // A target that is not 32-bit is converted to premultiplied ARGB first.
    static Canvas of(QImage &target);
};

// One tile of a row, slot, picture and size, made ready once to be painted
// at many places, as a run repeats the same three tiles along its row. It
// refers to the slot picture, nothing else of the model: the picture must
// outlive the tile.
class PreparedTile {
public:
    PreparedTile(const Globali::Row &fields, int slot, const Picture &picture, qint64 width, qint64 height);

    qint64 width() const { return m_width; }
    qint64 height() const { return m_height; }

    // See coversOpaquely() below.
    bool coversOpaquely() const { return m_covers; }

    // Whether the tile placed at (x, y) has a pixel inside the target (and
    // within).
    bool touches(const Canvas &target, qint64 x, qint64 y, const std::optional<QRect> &within = std::nullopt) const;

    // Whether the tile placed at (x, y) lies wholly inside the target.
    bool fitsWhole(const Canvas &target, qint64 x, qint64 y) const;

    // paintTile() at (x, y).
    void paint(const Canvas &target, qint64 x, qint64 y, const std::optional<QRect> &within = std::nullopt);

    // The same pixels as paint(), copied from (fromX, fromY), where this tile
    // was painted wholly inside the same target (fitsWhole) with nothing
    // painted over it since. A tile whose pixels depend on what lies beneath
    // is painted. Inline: a run may repeat a tile of one pixel a million
    // times.
    void paintLike(const Canvas &target, qint64 x, qint64 y, qint64 fromX, qint64 fromY)
    {
        if (!m_covers) {
            paint(target, x, y);
            return;
        }
        // The tile fits the target whole, so no sum here can overflow.
        const qint64 left = std::max<qint64>(x, 0);
        const qint64 top = std::max<qint64>(y, 0);
        const qint64 right = std::min(x + m_width, target.width);
        const qint64 bottom = std::min(y + m_height, target.height);
        if (left >= right || top >= bottom)
            return;
        if (right - left == 1 && bottom - top == 1) {
            auto *pixels = reinterpret_cast<quint32 *>(target.bits);
            const qsizetype step = target.stride / qsizetype(sizeof(quint32));
            pixels[top * step + left] = pixels[(fromY + top - y) * step + fromX + left - x];
            return;
        }
        copyRows(target, left, top, right, bottom, fromX + left - x, fromY + top - y);
    }

private:
    struct Place {
        qint64 left = 0, top = 0, right = 0, bottom = 0;
    };
    bool placeWithin(const Canvas &target, qint64 x, qint64 y, const std::optional<QRect> &within,
                     Place &place) const;
    static void copyRows(const Canvas &target, qint64 left, qint64 top, qint64 right, qint64 bottom,
                         qint64 fromLeft, qint64 fromTop);

    static constexpr qint64 kMaxSampledWidth = 32767; // or height

    qint64 m_width;
    qint64 m_height;
    quint32 m_colour;
    Magnification m_mag;
    // The picture drawn: the slot picture itself where its pixels can be
    // drawn as they are, or the converted part of it; neither when no picture
    // shows. Not a copy of the slot picture: a QImage copy counts a use of
    // pixels that threads drawing at once share.
    const QImage &source() const { return m_original ? *m_original : m_converted; }
    const QImage *m_original = nullptr;
    QImage m_converted;
    bool m_fills = true;
    bool m_covers = false;
    double m_cornerX = 0;
    double m_cornerY = 0;
    int m_runShift = 0; // see runShift()
    std::vector<int> m_columns; // source column of each tile column, once sampled
    std::vector<int> m_rows;    // source row of each tile row, once sampled
    std::vector<int> m_someColumns; // of the part shown, for a tile larger than its target
    std::vector<int> m_someRows;
};

// Paints one tile of the row whose fields are given. A target that is not
// 32-bit is converted to premultiplied ARGB first. Given a rectangle within,
// only the tile's pixels inside it are touched, each exactly as a whole
// painting would leave it. Reads nothing but its arguments, so threads may
// paint their own targets at once. Throws std::out_of_range for a slot the
// row lacks.
void paintTile(QImage &target, const Globali::Row &fields, int slot, const Picture &picture, qint64 x, qint64 y,
               qint64 width, qint64 height, const std::optional<QRect> &within = std::nullopt);
// The same for row of Globali::dati; throws std::out_of_range for a row the
// model lacks.
void paintTile(QImage &target, int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width,
               qint64 height, const std::optional<QRect> &within = std::nullopt);

// Whether painting the tile sets every pixel of its rectangle to an opaque
// value regardless of what was there: an opaque picture, or a rectangular
// fill (which a translucent picture only blends over). What lies under such a
// tile never shows.
bool coversOpaquely(const Globali::Row &fields, int slot, const Picture &picture, qint64 width, qint64 height);
bool coversOpaquely(int row, int slot, const Picture &picture, qint64 width, qint64 height);
