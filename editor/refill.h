#pragma once

// Putting the document's values into the main control window's editing
// lines. Both operations reach the window through its single instance.
namespace Globali {

// Shows the current row (puntatore) in the six sliders and fields and its
// slot colours in swatches 0 to 4. Undo snapshots are off while it runs and
// on afterwards, however it ends. A current row outside the table raises
// std::out_of_range.
void aggiornacontrolli();

// Paints the six swatches from the colour table.
void mostra_colori();

} // namespace Globali
