#include "catalogue/modbrowser.h"

#include "core/globali.h"
#include "core/layout.h"
#include "core/painter.h"
#include "core/rowtiles.h"
#include "platform/errors.h"

// The thumbnail renderer: the texture renderer's upright layout, divided by a
// real scale that fits the 84 by 60 box. It reads only the document it is
// given, so a rescan draws many at once; the rendered picture, the reduction
// factor and the texture window are left alone.
namespace modbrowser {

namespace {

const Picture &slotPicture(const ThumbnailSource &document, int row, int slot)
{
    return Globali::slotPicture(document.pictures, row, slot);
}

ThumbnailSource documentInMemory()
{
    return {Globali::dati, Globali::qdati, Globali::mappa};
}

} // namespace

void mattoncino(RowTiles &tiles, int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width,
                qint64 height)
{
    tiles.paint(row, slot, picture, x, y, width, height);
}

void mattoncino(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height)
{
    if (!disegnino)
        throw NilObjectException("no thumbnail to paint into");
    RowTiles tiles(Globali::dati, *disegnino, false);
    mattoncino(tiles, row, slot, picture, x, y, width, height);
}

Picture nonvisualizza(const ThumbnailSource &document)
{
    // A document without a row, with a full size that is not positive, or
    // too flat or narrow to give a pixel, gets no thumbnail.
    const double scale = layout::thumbnailScale(layout::fullSize(document.rows, document.qdati));
    if (scale <= 0)
        return {};
    const layout::Geometry size = layout::measure(document.rows, document.qdati, scale);
    if (!size.paintable())
        return {};
    Picture picture = platform::newPicture(size.W, size.H);
    if (!picture)
        return {};
    // Tiles are prepared once for all their places, as in the texture
    // renderer: a rescan draws thousands of thumbnails.
    RowTiles tiles(document.rows, *picture, false);
    layout::forEachRect(document.rows, document.qdati, scale, false, [&](const layout::PaintedRect &r) {
        mattoncino(tiles, r.row, r.slot, slotPicture(document, r.row, r.slot), r.x, r.y, r.w, r.h);
        return true;
    });
    return picture;
}

void nonvisualizza()
{
    disegnino.reset();
    disegnino = nonvisualizza(documentInMemory());
}

} // namespace modbrowser
