#include "editor/refill.h"

#include "core/globali.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "platform/errors.h"
#include "platform/numbers.h"

namespace Globali {

using controls::need;

namespace {

// Snapshots stay off for exactly as long as the refill runs: the sliders'
// change handling it raises must take none, and an exception must not leave
// them off for the rest of the run.
class SnapshotsOff {
public:
    SnapshotsOff() { undosi = false; }
    ~SnapshotsOff() { undosi = true; }
    SnapshotsOff(const SnapshotsOff &) = delete;
    SnapshotsOff &operator=(const SnapshotsOff &) = delete;
};

// The row is looked up anew at every read: the change handling a slider
// raises may write into the table, and the field shows what it holds then.
int32_t field(size_t row, size_t index)
{
    return dati.at(row).at(index);
}

// A document may hold components outside 0..255; Qt would make an invalid
// colour of them, so they are held to the nearest bound.
QColor slotColour(size_t row, size_t slot)
{
    auto component = [row](size_t index) { return qBound(0, int(field(row, index)), 255); };
    return QColor(component(3 * slot + 6), component(3 * slot + 7), component(3 * slot + 8));
}

} // namespace

void aggiornacontrolli()
{
    const SnapshotsOff off;
    Start &window = start();
    const size_t current = size_t(puntatore); // a negative row fails the lookup

    need(window.Sliderh[0], "start.Sliderh(0)").setValue(field(0, 0));
    need(window.ef_h[0], "start.ef_h(0)").setText(platform::Str(field(0, 0)));
    for (size_t k = 1; k <= 5; ++k) {
        need(window.Sliderh[k], "start.Sliderh").setValue(field(current, k));
        need(window.ef_h[k], "start.ef_h").setText(platform::Str(field(current, k)));
    }
    for (size_t s = 0; s <= 4; ++s)
        need(window.color_t[s], "start.color_t").setFillColor(slotColour(current, s));
}

void mostra_colori()
{
    Start &window = start();
    for (size_t s = 0; s < colore.size(); ++s)
        need(window.color_t[s], "start.color_t").setFillColor(colore[s]);
}

} // namespace Globali
