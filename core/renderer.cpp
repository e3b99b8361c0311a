#include "core/renderer.h"

#include "core/rowlist.h"

// Provisional: only the empty-document case until the full renderer lands.
namespace Globali {

void visualizza(bool render)
{
    visualizzadri(render);
}

void visualizzadri(bool)
{
    if (rowList().count() < 1)
        textureView().hideView();
}

void visualizzarot(bool render)
{
    visualizzadri(render);
}

void mattone(int, int, const Picture &, int, int, int, int) {}

} // namespace Globali
