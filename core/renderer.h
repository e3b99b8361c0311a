#pragma once

#include "core/globali.h"
#include "core/rowtiles.h"
#include "platform/errors.h"
#include "platform/picture.h"

#include <QRect>
#include <QtGlobal>
#include <optional>

// The redraw: renders the whole document into a new Globali::disegno, fitted
// to the screen and zoomed, upright or rotated, and hands it to the texture
// display window. The argument has no effect; every caller passes true.
namespace Globali {

void visualizza(bool render);
// The upright and the rotated view. The argument is the permission to render:
// an empty row list only hides the window, and false renders nothing.
void visualizzadri(bool render);
void visualizzarot(bool render);

// The tile painter's use on the rendered picture; raises NilObjectException
// when there is no rendered picture to paint into. Given within, only that
// part of the tile is painted.
void mattone(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height,
             const std::optional<QRect> &within = std::nullopt);
// The same as a render applies it to every rectangle, the background's parts
// first: tiles made on the rendered picture for the model's rows keep each
// tile prepared for all the places of its row.
// Inline: the worst document hands over a million one-pixel tiles.
inline void mattone(RowTiles &tiles, int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width,
                    qint64 height, const std::optional<QRect> &within = std::nullopt)
{
    if (!disegno) [[unlikely]]
        throw NilObjectException("no rendered picture to paint into");
    Q_ASSERT(&tiles.target() == disegno.get());
    tiles.paint(row, slot, picture, x, y, width, height, within);
}

} // namespace Globali
