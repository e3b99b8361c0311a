#include "core/renderer.h"

#include "core/globali.h"
#include "core/layout.h"
#include "core/painter.h"
#include "core/rowlist.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/services.h"

namespace Globali {

namespace {

Picture slotPicture(int row, int slot)
{
    return size_t(row) < mappa.size() ? mappa[size_t(row)][size_t(slot)] : Picture();
}

// The background first, then every tile in order. The background is painted
// only where no tile will cover it with opaque pixels: the result is the
// same, and most of the picture is written once instead of twice.
void paintLayout(const layout::Layout &tiles)
{
    std::vector<layout::PaintedRect> covers;
    for (size_t i = 1; i < tiles.rects.size(); ++i) {
        const layout::PaintedRect &r = tiles.rects[i];
        if (coversOpaquely(r.row, r.slot, slotPicture(r.row, r.slot), r.w, r.h))
            covers.push_back(r);
    }
    const layout::PaintedRect &background = tiles.rects.front();
    const Picture backdrop = slotPicture(background.row, background.slot);
    for (const QRect &part : layout::uncoveredParts(tiles.W, tiles.H, covers))
        mattone(background.row, background.slot, backdrop, background.x, background.y, background.w,
                background.h, part);
    for (size_t i = 1; i < tiles.rects.size(); ++i) {
        const layout::PaintedRect &r = tiles.rects[i];
        mattone(r.row, r.slot, slotPicture(r.row, r.slot), r.x, r.y, r.w, r.h);
    }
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
    layout::Layout tiles = layout::layoutRows(dati, qdati, double(factor));
    if (rotated)
        tiles = layout::transposed(tiles);
    const Picture picture = tiles.paintable() ? platform::newPicture(tiles.W, tiles.H) : Picture();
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
    paintLayout(tiles);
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
