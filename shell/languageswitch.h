#pragma once

// The language switch: Qt's own texts (its standard dialogs), then the menu
// bar, the main control window and the catalogue window, in that order, each
// apply their texts of one language from the core's tables. Touching a
// window creates it. A menu item or control that cannot be found raises
// NilObjectException; the texts already applied stay.
namespace Globali {

void local_usa();
void local_ita();

} // namespace Globali
