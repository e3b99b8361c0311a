#include "core/renderer.h"

#include "core/globali.h"
#include "core/layout.h"
#include "core/painter.h"
#include "core/rowlist.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/services.h"

#include <QImage>
#include <array>

namespace Globali {

namespace {

// The tiles of the row being laid out, each prepared once for all its
// places. While no two of the row's tiles overlap along the row, a tile
// painted whole once is copied to its other places instead of painted again.
class RowTiles {
public:
    explicit RowTiles(bool rotated) : m_rotated(rotated) {}

    PreparedTile &tile(const layout::PaintedRect &r)
    {
        if (r.row != m_row) {
            m_row = r.row;
            m_apart = true;
            m_low = m_high = 0;
            m_started = false;
            for (Slot &slot : m_slots)
                slot = Slot();
        }
        Slot &slot = m_slots[size_t(r.slot)];
        if (!slot.tile || slot.tile->width() != r.w || slot.tile->height() != r.h)
            slot = {PreparedTile(dati[size_t(r.row)], r.slot, slotPicture(r.row, r.slot), r.w, r.h)};
        return *slot.tile;
    }

    void paint(const Canvas &target, const layout::PaintedRect &r)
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

private:
    struct Slot {
        std::optional<PreparedTile> tile;
        bool painted = false; // whole, at x, y
        qint64 x = 0;
        qint64 y = 0;
    };

    // Tiles come along the row, and the wrap tile left of the rest: each one
    // that starts past all before it or ends before them keeps them apart.
    void keepApart(qint64 start, qint64 length)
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

    bool m_rotated;
    int m_row = -1;
    std::array<Slot, kSlots> m_slots;
    bool m_started = false;
    bool m_apart = true;
    qint64 m_low = 0;
    qint64 m_high = 0;
};

// The background first, then every tile in order, each as the layout makes
// it. The background is painted only where no tile will cover it with opaque
// pixels: the result is the same, and most of the picture is written once
// instead of twice.
void paintLayout(double factor, bool rotated, const layout::Geometry &size)
{
    std::vector<layout::PaintedRect> covers;
    RowTiles measured(rotated);
    layout::forEachRect(dati, qdati, factor, rotated, [&covers, &measured](const layout::PaintedRect &r) {
        if (r.slot != 0 && measured.tile(r).coversOpaquely())
            covers.push_back(r);
        // Past the limit the parts are not sorted out anyway.
        return covers.size() <= layout::kMaxCovers;
    });
    const Canvas canvas = Canvas::of(*disegno);
    PreparedTile background(dati[0], 0, slotPicture(0, 0), size.W, size.H);
    for (const QRect &part : layout::uncoveredParts(size.W, size.H, covers))
        background.paint(canvas, 0, 0, part);
    RowTiles painted(rotated);
    layout::forEachRect(dati, qdati, factor, rotated, [&painted, &canvas](const layout::PaintedRect &r) {
        if (r.slot != 0)
            painted.paint(canvas, r);
        return true;
    });
}

// The new picture is left unfilled: the background or an opaque tile sets
// every pixel of it, so a fill would only be painted over.
Picture blankPicture(const layout::Geometry &size)
{
    if (!size.paintable())
        return {};
    auto image = std::make_shared<QImage>(int(size.W), int(size.H), QImage::Format_ARGB32_Premultiplied);
    return image->isNull() ? Picture() : image;
}

// Both views: the layout is made and the picture allocated before the window
// is touched, so a texture too small or too large to draw leaves the window
// hidden and the last rendering in place.
void render(bool permitted, bool rotated)
{
    TextureView &view = textureView();
    if (rowList().count() < 1) {
        view.hideView();
        return;
    }
    if (!permitted)
        return;

    const qint64 factor =
        layout::fitFactor(layout::fullSize(dati, qdati), platform::services().screenSize(), zoom, rotated);
    scala = platform::toInteger(double(factor));
    const layout::Geometry tiles = layout::measure(dati, qdati, double(factor), rotated);
    const Picture picture = blankPicture(tiles);
    if (!picture) {
        view.hideView();
        return;
    }

    view.showView();
    view.setViewTitle(nometexture + QStringLiteral("  (") + platform::StrReal(100.0 / double(factor))
                      + QStringLiteral("%) - ") + platform::Str(tiles.W) + QStringLiteral("x")
                      + platform::Str(tiles.H) + QStringLiteral(" pixels"));
    view.setViewWidth(int(tiles.W));
    view.setViewHeight(int(tiles.H));
    disegno = picture;
    paintLayout(double(factor), rotated, tiles);
    view.setViewBackdrop(disegno);
}

} // namespace

void visualizza(bool)
{
    if (ruotato)
        visualizzarot(true);
    else
        visualizzadri(true);
}

void visualizzadri(bool render)
{
    Globali::render(render, false);
}

void visualizzarot(bool render)
{
    Globali::render(render, true);
}

void mattone(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height,
             const std::optional<QRect> &within)
{
    if (!disegno)
        throw NilObjectException("no rendered picture to paint into");
    paintTile(*disegno, row, slot, picture, x, y, width, height, within);
}

} // namespace Globali
