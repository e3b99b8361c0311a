#include "catalogue/modbrowser.h"

#include "core/globali.h"
#include "core/layout.h"
#include "core/painter.h"
#include "platform/errors.h"

// The thumbnail renderer: the texture renderer's upright layout, divided by a
// real scale that fits the 84 by 60 box, painted into modbrowser::disegnino.
// It leaves the rendered picture, the reduction factor and the texture window
// alone.
namespace modbrowser {

namespace {

Picture slotPicture(int row, int slot)
{
    const auto &pictures = Globali::mappa;
    return size_t(row) < pictures.size() ? pictures[size_t(row)][size_t(slot)] : Picture();
}

} // namespace

void mattoncino(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height)
{
    if (!disegnino)
        throw NilObjectException("no thumbnail to paint into");
    paintTile(*disegnino, row, slot, picture, x, y, width, height);
}

void nonvisualizza()
{
    // An entry without a row, with a full size that is not positive, or too
    // flat or narrow to give a pixel, gets no thumbnail.
    disegnino.reset();
    const double scale = layout::thumbnailScale(layout::fullSize(Globali::dati, Globali::qdati));
    if (scale <= 0)
        return;
    const layout::Layout tiles = layout::layoutRows(Globali::dati, Globali::qdati, scale);
    if (!tiles.paintable())
        return;
    disegnino = platform::newPicture(tiles.W, tiles.H);
    if (!disegnino)
        return;
    for (const layout::PaintedRect &r : tiles.rects)
        mattoncino(r.row, r.slot, slotPicture(r.row, r.slot), r.x, r.y, r.w, r.h);
}

} // namespace modbrowser
