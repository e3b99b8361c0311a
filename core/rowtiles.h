#pragma once

#include "core/globali.h"
#include "core/layout.h"
#include "core/painter.h"

#include <array>
#include <optional>
#include <vector>

// The tiles of the row being laid out, each prepared once for all its
// places. While no two of the row's tiles overlap along the row, a tile
// painted whole once is copied to its other places instead of painted again.
// Both renderers paint their tiles (every slot but the border) through it;
// it reads only the rows and pictures it is given, so threads may each
// paint their own document at once.
class RowTiles {
public:
    RowTiles(const std::vector<Globali::Row> &rows, const std::vector<Globali::RowPictures> &pictures, bool rotated)
        : m_rows(rows), m_pictures(pictures), m_rotated(rotated)
    {
    }

    // The tile of that rectangle, prepared for its row, slot and size.
    PreparedTile &tile(const layout::PaintedRect &r);

    // Paints the rectangle's tile, as paintTile() would.
    void paint(const Canvas &target, const layout::PaintedRect &r);

private:
    struct Slot {
        std::optional<PreparedTile> tile;
        bool painted = false; // whole, at x, y
        qint64 x = 0;
        qint64 y = 0;
    };

    void keepApart(qint64 start, qint64 length);

    const std::vector<Globali::Row> &m_rows;
    const std::vector<Globali::RowPictures> &m_pictures;
    bool m_rotated;
    int m_row = -1;
    std::array<Slot, Globali::kSlots> m_slots;
    bool m_started = false;
    bool m_apart = true;
    qint64 m_low = 0;
    qint64 m_high = 0;
};

// Inline: the worst document hands over a million one-pixel tiles.

inline PreparedTile &RowTiles::tile(const layout::PaintedRect &r)
{
    if (r.row != m_row) {
        m_row = r.row;
        m_apart = true;
        m_low = m_high = 0;
        m_started = false;
        for (Slot &slot : m_slots)
            slot = Slot();
    }
    Slot &slot = m_slots.at(size_t(r.slot));
    if (!slot.tile || slot.tile->width() != r.w || slot.tile->height() != r.h) {
        const Picture &picture = Globali::slotPicture(m_pictures, r.row, r.slot);
        slot = {PreparedTile(m_rows.at(size_t(r.row)), r.slot, picture, r.w, r.h)};
    }
    return *slot.tile;
}

inline void RowTiles::paint(const Canvas &target, const layout::PaintedRect &r)
{
    PreparedTile &prepared = tile(r);
    Slot &slot = m_slots[size_t(r.slot)];
    keepApart(m_rotated ? r.y : r.x, m_rotated ? r.h : r.w);
    if (m_apart && slot.painted) {
        prepared.paintLike(target, r.x, r.y, slot.x, slot.y);
        return;
    }
    prepared.paint(target, r.x, r.y);
    if (!slot.painted && prepared.fitsWhole(target, r.x, r.y)) {
        slot.painted = true;
        slot.x = r.x;
        slot.y = r.y;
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
