#pragma once

#include "platform/picture.h"

// The redraw: renders the whole document into a new Globali::disegno, fitted
// to the screen and zoomed, upright or rotated, and hands it to the texture
// display window. The argument has no effect; every caller passes true.
namespace Globali {

void visualizza(bool render);
void visualizzadri(bool render);
void visualizzarot(bool render);

// The tile painter's use on the rendered picture.
void mattone(int row, int slot, const Picture &picture, int x, int y, int width, int height);

} // namespace Globali
