#pragma once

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

} // namespace Globali
