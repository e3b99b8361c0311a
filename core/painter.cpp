#include "core/painter.h"

#include "core/globali.h"
#include "platform/numbers.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// The part of the target a tile covers, in target pixels, right and bottom
// exclusive.
struct Clip {
    qint64 left, top, right, bottom;
};

// Semi-axes of the corner ellipses; 0 for a plain rectangle.
struct Corners {
    double rx = 0;
    double ry = 0;
};

quint32 opaque(int red, int green, int blue)
{
    return 0xff000000u | quint32(std::clamp(red, 0, 255)) << 16 | quint32(std::clamp(green, 0, 255)) << 8
           | quint32(std::clamp(blue, 0, 255));
}

// Right (or bottom) edge of a tile, held at the 64-bit limit.
qint64 endOf(qint64 start, qint64 size)
{
    qint64 end = 0;
    return __builtin_add_overflow(start, size, &end) ? std::numeric_limits<qint64>::max() : end;
}

// Each channel of a premultiplied pixel times a / 255, rounded.
quint32 byteMul(quint32 pixel, quint32 a)
{
    quint32 redBlue = (pixel & 0xff00ffu) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ffu) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

// Source column (or row) sampled by the centre of tile pixel u when sw source
// pixels are stretched over w tile pixels. Exact integer arithmetic: a tile
// may be far larger than the picture, where the product needs 128 bits.
qint64 sample(qint64 u, qint64 sw, qint64 w)
{
    constexpr qint64 kNarrow = qint64(1) << 30;
    if (w < kNarrow && sw < kNarrow)
        return (2 * u + 1) * sw / (2 * w);
    return qint64((__int128(2 * u + 1) * sw) / (__int128(2) * w));
}

// sample() for the consecutive pixels from u on, stepping the quotient
// instead of dividing for each; the same values.
void sampleRun(std::vector<int> &out, qint64 u, qint64 sw, qint64 w)
{
    if (out.empty())
        return;
    constexpr qint64 kSteppable = qint64(1) << 60;
    if (w >= kSteppable) {
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = int(sample(u + qint64(k), sw, w));
        return;
    }
    // The numerator (2u + 1)·sw grows by 2·sw per pixel over the fixed 2w.
    const qint64 denominator = 2 * w;
    const qint64 stepQuotient = 2 * sw / denominator;
    const qint64 stepRemainder = 2 * sw % denominator;
    qint64 quotient = sample(u, sw, w);
    qint64 remainder = qint64((__int128(2 * u + 1) * sw) - __int128(quotient) * denominator);
    for (size_t k = 0; k < out.size(); ++k) {
        out[k] = int(quotient);
        quotient += stepQuotient;
        remainder += stepRemainder;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++quotient;
        }
    }
}

// Corners larger than half a side meet in the middle of that side.
Corners cappedCorners(qint64 w, qint64 h, qint64 cornerWidth, qint64 cornerHeight)
{
    return {std::min(double(std::max<qint64>(0, cornerWidth)), w / 2.0),
            std::min(double(std::max<qint64>(0, cornerHeight)), h / 2.0)};
}

Corners cornersOf(const Globali::Row &fields, int slot, qint64 w, qint64 h)
{
    if (slot < 2 || slot > 4)
        return {};
    const qint64 code = fields[size_t(slot + 19)];
    if (code == 0)
        return {};
    if (code == 1)
        return {w / 2.0, h / 2.0};
    const qint64 c = cornerSize(w, h, code);
    return cappedCorners(w, h, c, c);
}

// Fills the shape row by row: a pixel belongs to it when its centre does.
void fillShape(const Canvas &target, const Clip &clip, qint64 x, qint64 y, qint64 w, qint64 h,
               Corners corners, quint32 colour)
{
    uchar *bits = target.bits;
    const qsizetype stride = target.stride;
    const bool rounded = corners.rx > 0 && corners.ry > 0;
    for (qint64 j = clip.top; j < clip.bottom; ++j) {
        qint64 first = clip.left;
        qint64 end = clip.right;
        if (rounded) {
            const double v = double(j - y) + 0.5;
            double dy = 0;
            if (v < corners.ry)
                dy = corners.ry - v;
            else if (v > double(h) - corners.ry)
                dy = v - (double(h) - corners.ry);
            if (dy > 0) {
                const double t = dy / corners.ry;
                const double inset = corners.rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - t * t)));
                // Local columns whose centre u + 0.5 lies within [inset, w - inset].
                const double lo = std::ceil(inset - 0.5);
                const double hi = std::floor(double(w) - inset - 0.5) + 1.0;
                first = std::max(first, x + qint64(std::clamp(lo, 0.0, double(w))));
                end = std::min(end, x + qint64(std::clamp(hi, 0.0, double(w))));
            }
        }
        if (first >= end)
            continue;
        auto *line = reinterpret_cast<quint32 *>(bits + j * stride);
        std::fill(line + first, line + end, colour);
    }
}

bool drawnDirectly(const QImage &picture)
{
    const QImage::Format format = picture.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// Whether a tile hides what lies beneath: under an opaque picture, or with a
// fill that is not rounded (a translucent picture only blends over it).
bool hidesBeneath(bool opaquePicture, Corners corners)
{
    return opaquePicture || !(corners.rx > 0 && corners.ry > 0);
}

// A picture not drawnDirectly() in a form whose pixels can be copied or
// blended directly: opaque RGB32 or premultiplied ARGB32. Only the source
// rectangle is converted, so a large picture costs no more than the part a
// tile shows.
QImage converted(const QImage &picture, const Magnification &mag)
{
    const QImage part = picture.copy(0, 0, int(mag.sw), int(mag.sh));
    return part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

// The one loop that samples pixel by pixel; where the processor has vector
// gathers it uses them.
__attribute__((target_clones("avx2", "default")))
void gatherRow(quint32 *__restrict dst, const quint32 *__restrict src, const int *__restrict columns, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        dst[k] = src[columns[k]];
}

// gatherRow() where column u of the tile samples source column u >> shift:
// each source pixel is repeated over a run of 2^shift tile pixels, written
// without loading a column table.
__attribute__((target_clones("avx2", "default")))
void expandRow(quint32 *__restrict dst, const quint32 *__restrict src, qint64 first, size_t count, int shift)
{
    const qint64 run = qint64(1) << shift;
    size_t k = 0;
    qint64 u = first;
    for (; k < count && (u & (run - 1)) != 0; ++k, ++u)
        dst[k] = src[u >> shift];
    const quint32 *from = src + (u >> shift);
    const size_t runs = (count - k) >> shift;
    quint32 *to = dst + k;
    if (shift == 1) {
        for (size_t i = 0; i < runs; ++i)
            to[2 * i] = to[2 * i + 1] = from[i];
    } else if (shift == 2) {
        for (size_t i = 0; i < runs; ++i)
            for (int r = 0; r < 4; ++r)
                to[4 * i + size_t(r)] = from[i];
    } else {
        for (size_t i = 0; i < runs; ++i)
            std::fill_n(to + (i << shift), run, from[i]);
    }
    k += runs << shift;
    u += qint64(runs) << shift;
    for (; k < count; ++k, ++u)
        dst[k] = src[u >> shift];
}

// Nearest-neighbour stretch of (0, 0, sw, sh) over the whole tile, laid over
// what is there: opaque pixels replace it, translucent ones blend. An opaque
// picture's magnified rows repeat, and an unmagnified row is a plain copy,
// so most rows are copied rather than sampled pixel by pixel.
// Given a shift, columns are not read: tile column u samples source column
// u >> shift, and the clip starts at tile column first.
void drawPicture(const Canvas &target, const Clip &clip, qint64 w, const QImage &source, const Magnification &mag,
                 const int *rows, const int *columns, int shift = 0, qint64 first = 0)
{
    const size_t count = size_t(clip.right - clip.left);
    const bool contiguous = mag.sw == w;
    const bool opaqueSource = source.format() == QImage::Format_RGB32;
    uchar *bits = target.bits;
    const qsizetype stride = target.stride;
    const uchar *sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    int previousRow = -1;
    for (qint64 j = clip.top; j < clip.bottom; ++j) {
        const int sourceRow = rows[j - clip.top];
        const auto *src = reinterpret_cast<const quint32 *>(sourceBits + sourceRow * sourceStride);
        auto *dst = reinterpret_cast<quint32 *>(bits + j * stride) + clip.left;
        if (opaqueSource) {
            if (sourceRow == previousRow)
                std::memcpy(dst, reinterpret_cast<const quint32 *>(bits + (j - 1) * stride) + clip.left,
                            count * sizeof(quint32));
            else if (contiguous)
                std::memcpy(dst, src + columns[0], count * sizeof(quint32));
            else if (shift > 0)
                expandRow(dst, src, first, count, shift);
            else
                gatherRow(dst, src, columns, count);
            previousRow = sourceRow;
        } else {
            for (size_t k = 0; k < count; ++k) {
                const quint32 s = src[columns[k]];
                const quint32 alpha = s >> 24;
                if (alpha == 255)
                    dst[k] = s;
                else if (alpha != 0)
                    dst[k] = s + byteMul(dst[k], 255 - alpha);
            }
        }
    }
}

} // namespace

Magnification magnification(qint64 pictureWidth, qint64 pictureHeight, qint64 width, qint64 height)
{
    if (pictureWidth < 1 || pictureHeight < 1 || width < 1 || height < 1)
        return {};
    // f <= width / pictureWidth is pictureWidth * f <= width without the
    // product, which could overflow for a huge tile.
    constexpr qint64 kCap = qint64(1) << 62;
    qint64 f = 1;
    while (f <= width / pictureWidth && f < kCap)
        f *= 2;
    while (f <= height / pictureHeight && f < kCap)
        f *= 2;
    return {f, platform::toInteger64(double(width) / double(f)), platform::toInteger64(double(height) / double(f))};
}

qint64 cornerSize(qint64 width, qint64 height, qint64 shapeCode)
{
    const double shorter = double(std::min(width, height));
    return platform::toInteger64(shorter / 100.0 * double(shapeCode));
}

bool coversOpaquely(int row, int slot, const Picture &picture, qint64 width, qint64 height)
{
    if (row < 0)
        throw std::out_of_range("tile of a row before the first");
    return coversOpaquely(Globali::dati.at(size_t(row)), slot, picture, width, height);
}

// Decided without preparing the tile: the picture shown is opaque when it is
// drawn as RGB32 or converted to it, which a picture without an alpha channel
// is.
bool coversOpaquely(const Globali::Row &fields, int slot, const Picture &picture, qint64 width, qint64 height)
{
    if (slot < 0 || size_t(3 * slot + 8) >= fields.size())
        throw std::out_of_range("slot the row lacks");
    if (width <= 0 || height <= 0)
        return false;
    const Magnification mag = picture ? magnification(picture->width(), picture->height(), width, height)
                                      : Magnification();
    const bool opaquePicture = mag.sw >= 1 && mag.sh >= 1
                               && (picture->format() == QImage::Format_RGB32
                                   || (!drawnDirectly(*picture) && !picture->hasAlphaChannel()));
    return hidesBeneath(opaquePicture, cornersOf(fields, slot, width, height));
}

void paintTile(QImage &target, int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width,
               qint64 height, const std::optional<QRect> &within)
{
    if (row < 0)
        throw std::out_of_range("tile of a row before the first");
    paintTile(target, Globali::dati.at(size_t(row)), slot, picture, x, y, width, height, within);
}

void paintTile(QImage &target, const Globali::Row &fields, int slot, const Picture &picture, qint64 x, qint64 y,
               qint64 width, qint64 height, const std::optional<QRect> &within)
{
    PreparedTile tile(fields, slot, picture, width, height);
    // A target is converted only when the tile touches it.
    if (tile.touches(Canvas{nullptr, 0, target.width(), target.height()}, x, y, within))
        tile.paint(Canvas::of(target), x, y, within);
}

Canvas Canvas::of(QImage &target)
{
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied)
        target.convertTo(QImage::Format_ARGB32_Premultiplied);
    return {target.bits(), target.bytesPerLine(), target.width(), target.height()};
}

namespace {

// The shift s for which every column samples u >> s, when the magnification
// 2^s lays whole runs; 0 otherwise.
int runShift(const std::vector<int> &columns, qint64 f)
{
    int shift = 0;
    while (shift < 30 && (qint64(1) << shift) < f)
        ++shift;
    if (shift == 0 || (qint64(1) << shift) != f)
        return 0;
    for (size_t u = 0; u < columns.size(); ++u)
        if (columns[u] != int(u >> shift))
            return 0;
    return shift;
}

} // namespace

PreparedTile::PreparedTile(const Globali::Row &fields, int slot, const Picture &picture, qint64 width,
                           qint64 height)
    : m_width(width), m_height(height),
      m_colour(opaque(fields.at(size_t(3 * slot + 6)), fields.at(size_t(3 * slot + 7)),
                      fields.at(size_t(3 * slot + 8))))
{
    if (width <= 0 || height <= 0)
        return;
    if (picture)
        m_mag = magnification(picture->width(), picture->height(), width, height);
    if (m_mag.sw >= 1 && m_mag.sh >= 1) {
        if (drawnDirectly(*picture))
            m_original = picture.get();
        else
            m_converted = converted(*picture, m_mag);
    }
    // An opaque picture hides the whole rectangle, so its fill would never show.
    m_fills = source().isNull() || source().format() != QImage::Format_RGB32;
    const Corners corners = cornersOf(fields, slot, width, height);
    m_cornerX = corners.rx;
    m_cornerY = corners.ry;
    m_covers = hidesBeneath(!m_fills, corners);
}

bool PreparedTile::placeWithin(const Canvas &target, qint64 x, qint64 y, const std::optional<QRect> &within,
                               Place &place) const
{
    if (m_width <= 0 || m_height <= 0)
        return false;
    place = {std::max<qint64>(x, 0), std::max<qint64>(y, 0), std::min(endOf(x, m_width), target.width),
             std::min(endOf(y, m_height), target.height)};
    if (within) {
        place.left = std::max<qint64>(place.left, within->left());
        place.top = std::max<qint64>(place.top, within->top());
        place.right = std::min(place.right, qint64(within->left()) + within->width());
        place.bottom = std::min(place.bottom, qint64(within->top()) + within->height());
    }
    return place.left < place.right && place.top < place.bottom;
}

bool PreparedTile::touches(const Canvas &target, qint64 x, qint64 y, const std::optional<QRect> &within) const
{
    Place place;
    return placeWithin(target, x, y, within, place);
}

bool PreparedTile::fitsWhole(const Canvas &target, qint64 x, qint64 y) const
{
    return m_width > 0 && m_height > 0 && x >= 0 && y >= 0 && endOf(x, m_width) <= target.width
           && endOf(y, m_height) <= target.height;
}

void PreparedTile::paint(const Canvas &target, qint64 x, qint64 y, const std::optional<QRect> &within)
{
    Place place;
    if (!placeWithin(target, x, y, within, place))
        return;
    const Clip clip{place.left, place.top, place.right, place.bottom};
    if (m_fills)
        fillShape(target, clip, x, y, m_width, m_height, Corners{m_cornerX, m_cornerY}, m_colour);
    const QImage &picture = source();
    if (picture.isNull())
        return;
    // A tile no larger than the target samples all its columns (and rows)
    // once for every place it is painted at; a larger one only those it shows.
    const qint64 first = clip.left - x;
    const int *columns = nullptr;
    int shift = 0;
    if (m_width <= target.width && m_width <= kMaxSampledWidth) {
        if (m_columns.size() != size_t(m_width)) {
            m_columns.resize(size_t(m_width));
            sampleRun(m_columns, 0, m_mag.sw, m_width);
            m_runShift = runShift(m_columns, m_mag.f);
        }
        columns = m_columns.data() + first;
        shift = m_runShift;
    } else {
        m_someColumns.resize(size_t(clip.right - clip.left));
        sampleRun(m_someColumns, first, m_mag.sw, m_width);
        columns = m_someColumns.data();
    }
    const int *rows = nullptr;
    if (m_height <= target.height && m_height <= kMaxSampledWidth) {
        if (m_rows.size() != size_t(m_height)) {
            m_rows.resize(size_t(m_height));
            sampleRun(m_rows, 0, m_mag.sh, m_height);
        }
        rows = m_rows.data() + (clip.top - y);
    } else {
        m_someRows.resize(size_t(clip.bottom - clip.top));
        sampleRun(m_someRows, clip.top - y, m_mag.sh, m_height);
        rows = m_someRows.data();
    }
    drawPicture(target, clip, m_width, picture, m_mag, rows, columns, shift, first);
}

void PreparedTile::copyRows(const Canvas &target, qint64 left, qint64 top, qint64 right, qint64 bottom,
                            qint64 fromLeft, qint64 fromTop)
{
    const qsizetype step = target.stride / qsizetype(sizeof(quint32));
    const size_t bytes = size_t(right - left) * sizeof(quint32);
    auto *to = reinterpret_cast<quint32 *>(target.bits) + top * step + left;
    const auto *from = reinterpret_cast<const quint32 *>(target.bits) + fromTop * step + fromLeft;
    for (qint64 j = top; j < bottom; ++j, to += step, from += step)
        std::memmove(to, from, bytes);
}

void fillRoundedRect(QImage &target, qint64 x, qint64 y, qint64 width, qint64 height, qint64 cornerWidth,
                     qint64 cornerHeight, QRgb colour)
{
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || width > target.width() || height > target.height()
        || x > target.width() - width || y > target.height() - height)
        return;
    const Clip clip{x, y, x + width, y + height};
    fillShape(Canvas::of(target), clip, x, y, width, height, cappedCorners(width, height, cornerWidth, cornerHeight),
              opaque(qRed(colour), qGreen(colour), qBlue(colour)));
}
