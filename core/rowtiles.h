#pragma once

#include "core/globali.h"
#include "core/painter.h"

#include <QImage>
#include <QRect>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

// A render's tiles painted into one target, each prepared once for all the
// places of the row being laid out. While no two of the row's tiles overlap
// along the row, a tile painted whole once is copied to its other places
// instead of painted again. The tile painters of both renderers paint every
// rectangle through one; it reads only the rows, pictures and target it is
// given, so threads may each paint their own document at once. The target,
// and every picture handed over, must outlive it.
class RowTiles {
public:
    RowTiles(const std::vector<Globali::Row> &rows, QImage &target, bool rotated)
        : m_rows(rows), m_target(target), m_canvas{nullptr, 0, target.width(), target.height()}, m_rotated(rotated)
    {
    }

    const QImage &target() const { return m_target; }

    // Paints the tile with that picture, as paintTile() would. The
    // rectangle comes as separate values: copied whole from the layout's
    // freshly written one it would stall on each of a million tiles.
    void paint(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height,
               const std::optional<QRect> &within = std::nullopt);

private:
    struct Slot {
        std::optional<PreparedTile> tile;
        const QImage *picture = nullptr; // the tile's, to tell another picture from it
        // Whole, at x, y. Kept apart: written side by side, the compiler
        // reads the rectangle's x and y in one load, which stalls on the
        // rectangle the layout has just written.
        qint64 x = 0;
        bool painted = false;
        qint64 y = 0;
    };

    PreparedTile &tile(int row, int slot, const Picture &picture, qint64 width, qint64 height);
    // Kept out of the tile's way: a run mostly repeats tiles already made.
    [[gnu::noinline, gnu::cold]] PreparedTile &prepare(int row, int slot, const Picture &picture, qint64 width,
                                                       qint64 height)
    {
        if (row != m_row) {
            m_row = row;
            m_apart = true;
            m_low = m_high = 0;
            m_started = false;
            for (Slot &each : m_slots)
                each = Slot();
        }
        if (row < 0)
            throw std::out_of_range("tile of a row before the first");
        Slot &made = m_slots[size_t(slot)];
        made = {PreparedTile(m_rows.at(size_t(row)), slot, picture, width, height), picture.get()};
        return *made.tile;
    }

    void keepApart(qint64 start, qint64 length);

    const std::vector<Globali::Row> &m_rows;
    QImage &m_target;
    // Its pixels are taken (and the target converted) only once a tile
    // touches it, as paintTile() does.
    Canvas m_canvas;
    bool m_rotated;
    int m_row = -1;
    std::array<Slot, Globali::kSlots> m_slots;
    bool m_started = false;
    bool m_apart = true;
    qint64 m_low = 0;
    qint64 m_high = 0;
};

// Inline: the worst document hands over a million one-pixel tiles.

inline PreparedTile &RowTiles::tile(int row, int slot, const Picture &picture, qint64 width, qint64 height)
{
    Slot &kept = m_slots.at(size_t(slot));
    if (row == m_row && kept.tile && kept.tile->width() == width && kept.tile->height() == height
        && kept.picture == picture.get()) [[likely]]
        return *kept.tile;
    return prepare(row, slot, picture, width, height);
}

inline void RowTiles::paint(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width,
                            qint64 height, const std::optional<QRect> &within)
{
    PreparedTile &prepared = tile(row, slot, picture, width, height);
    if (!m_canvas.bits) {
        if (!prepared.touches(m_canvas, x, y, within))
            return;
        m_canvas = Canvas::of(m_target);
    }
    Slot &kept = m_slots[size_t(slot)];
    // A part painted counts as the whole tile: it may paint over a tile a
    // copy would be taken from.
    keepApart(m_rotated ? y : x, m_rotated ? height : width);
    if (within) {
        prepared.paint(m_canvas, x, y, within);
        return;
    }
    if (m_apart && kept.painted) {
        prepared.paintLike(m_canvas, x, y, kept.x, kept.y);
        return;
    }
    prepared.paint(m_canvas, x, y);
    if (!kept.painted && prepared.fitsWhole(m_canvas, x, y)) {
        kept.painted = true;
        kept.x = x;
        kept.y = y;
    }
}

// Tiles come along the row, and the wrap tile left of the rest: each one
// that starts past all before it or ends before them keeps them apart.
inline void RowTiles::keepApart(qint64 start, qint64 length)
{
    qint64 end = 0;
    if (__builtin_add_overflow(start, length, &end))
        m_apart = false;
    else if (!m_started) {
        m_started = true;
        m_low = start;
        m_high = end;
    } else if (start >= m_high) {
        m_high = end;
    } else if (end <= m_low) {
        m_low = start;
    } else {
        m_apart = false;
    }
}
