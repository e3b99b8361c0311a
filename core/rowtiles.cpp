/*
 * Prepares each tile once for the row being laid out and paints it wherever the layout places it.
 * A tile painted whole is copied to its later places while keepApart finds that the row's tiles do
 * not overlap. The slots are reset whenever another row begins.
 */
#include "core/rowtiles.h"

PreparedTile &RowTiles::tile(const layout::PaintedRect &r)
{
    // A new row forgets every slot's tile and painted place and restarts the overlap tracking, so
    // a copy never comes from another row's tile.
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
        static const Picture none;
        // A row beyond the picture table gets the empty static picture instead of failing.
        const Picture &picture = size_t(r.row) < m_pictures.size() ? m_pictures[size_t(r.row)][size_t(r.slot)] : none;
        slot = {PreparedTile(m_rows.at(size_t(r.row)), r.slot, picture, r.w, r.h)};
    }
    return *slot.tile;
}

void RowTiles::paint(const Canvas &target, const layout::PaintedRect &r)
{
    PreparedTile &prepared = tile(r);
    Slot &slot = m_slots[size_t(r.slot)];
    keepApart(m_rotated ? r.y : r.x, m_rotated ? r.h : r.w);
    // A copy is taken only from a place painted whole, and only while no two tiles of the row have
    // overlapped.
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
void RowTiles::keepApart(qint64 start, qint64 length)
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
