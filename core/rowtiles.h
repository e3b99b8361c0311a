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
