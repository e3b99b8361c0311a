#pragma once

#include "platform/picture.h"

#include <QString>

class RowList;

// The row operations and the chooser's slot assignment, on the row tables
// and the row list together, without a window: line i of the list is row i
// before and after each of them. The window handlers take the undo snapshot,
// set their help lines and redraw around them.
namespace Globali {

// Inserts a row with the new-row values after line `selected` (-1 puts it at
// the top), its line reading the new row's height. Returns its index.
int insertRowAfter(RowList &list, int selected);
// Inserts a copy of row `row` below it: fields, pictures (shared, not copied)
// and references, its line the same text.
void duplicateRow(RowList &list, int row);
// Removes row `row` and its line; the rows below move up.
void deleteRow(RowList &list, int row);

// What the chooser puts into a slot: a picture with its reference (none and
// an empty reference clear the slot), a tile shape code, or nothing, as when
// the open dialog was cancelled.
struct SlotChoice {
    enum class Kind { Keep, Fill, Shape };
    Kind kind = Kind::Keep;
    Picture picture;
    QString reference;
    int shape = 0;

    static SlotChoice keep() { return {}; }
    static SlotChoice fill(const Picture &picture, const QString &reference)
    {
        return {Kind::Fill, picture, reference, 0};
    }
    static SlotChoice clear() { return {Kind::Fill, {}, {}, 0}; }
    static SlotChoice tileShape(int code) { return {Kind::Shape, {}, {}, code}; }
};

// Whether row `row` and slot `slot` (0 border, 1 whole row, 2 to 4 tiles) are
// in the tables: the menus stay usable while the chooser is shown, so its row
// may be gone by the time it is used.
bool slotExists(int row, int slot);

// Applies the choice to the slot, then the copies every choice makes: the
// border is drawn from row 0, so a row's border goes to row 0's; the whole
// row's picture goes to its three tiles. A shape sets the tile's shape, or
// all three for the whole row; the border has none. Nothing happens when the
// slot does not exist.
void assignSlot(int row, int slot, const SlotChoice &choice);

} // namespace Globali
