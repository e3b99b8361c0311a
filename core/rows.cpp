/*
 * Keeps the per-row tables dati, mappa and fmappa in step with the row list when rows are
 * inserted, duplicated or deleted, and applies a chosen picture or shape to a slot. Each edit
 * changes the list first, sets qdati to the list's count minus one, then resizes the tables to
 * qdati + 1 and shifts rows by whole-row copies.
 */
#include "core/rows.h"

#include "core/globali.h"
#include "core/rowlist.h"

namespace Globali {

namespace {

// Row `to` takes row `from` whole: fields, pictures (shared, not copied) and
// the references that name them.
void copyRow(size_t from, size_t to)
{
    dati.at(to) = dati.at(from);
    mappa.at(to) = mappa.at(from);
    fmappa.at(to) = fmappa.at(from);
}

void sizeTables(int rows)
{
    const size_t n = size_t(qMax(0, rows));
    dati.resize(n);
    mappa.resize(n);
    fmappa.resize(n);
}

// Makes room at row n: rows n to qdati - 1 move down by one. The tables must
// already hold qdati + 1 rows.
void openRowAt(int n)
{
    // Runs bottom-up so each row moves before it is overwritten: qdati 5, n 2 copies 4→5, 3→4,
    // 2→3.
    for (int j = qdati; j > n; --j)
        copyRow(size_t(j - 1), size_t(j));
}

} // namespace

int insertRowAfter(RowList &list, int selected)
{
    const int n = selected + 1;
    list.insertLine(n, rowLine(200));
    // qdati is the last row index: five lines give 4.
    qdati = list.count() - 1;
    sizeTables(qdati + 1);
    openRowAt(n);
    dati.at(size_t(n)) = newRowFields();
    mappa.at(size_t(n)) = RowPictures{};
    fmappa.at(size_t(n)) = RowRefs{};
    return n;
}

void duplicateRow(RowList &list, int row)
{
    const int n = row + 1;
    list.insertLine(n, list.lineText(row));
    qdati = list.count() - 1;
    sizeTables(qdati + 1);
    openRowAt(n);
    copyRow(size_t(row), size_t(n));
}

void deleteRow(RowList &list, int row)
{
    list.removeLine(row);
    // Rows are shifted up before the tables shrink, so the old last row survives one place higher.
    for (int j = row; j < qdati; ++j)
        copyRow(size_t(j + 1), size_t(j));
    qdati -= 1;
    sizeTables(qdati + 1);
}

bool slotExists(int row, int slot)
{
    return row >= 0 && size_t(row) < dati.size() && size_t(row) < mappa.size() && size_t(row) < fmappa.size()
           && slot >= 0 && slot < kSlots;
}

void assignSlot(int row, int slot, const SlotChoice &choice)
{
    // A row or slot out of range changes nothing.
    if (!slotExists(row, slot))
        return;
    const size_t r = size_t(row);
    const size_t s = size_t(slot);

    switch (choice.kind) {
    case SlotChoice::Kind::Keep:
        break;
    case SlotChoice::Kind::Fill:
        mappa[r][s] = choice.picture;
        fmappa[r][s] = choice.reference;
        break;
    case SlotChoice::Kind::Shape:
        // Slot 2 sets field 21, slot 3 field 22; slot 1 sets fields 21 to 23 together; slot 0
        // ignores the shape.
        if (s >= 2)
            dati[r][s + 19] = choice.shape;
        else if (s == 1)
            for (size_t field = 21; field <= 23; ++field)
                dati[r][field] = choice.shape;
        break;
    }

    // Runs for every choice, Keep included: slot 0 of any row is copied into row 0, and slot 1 is
    // spread to slots 2 to 4.
    if (s == 0) {
        mappa[0][0] = mappa[r][0];
        fmappa[0][0] = fmappa[r][0];
    } else if (s == 1) {
        for (size_t tile = 2; tile <= 4; ++tile) {
            mappa[r][tile] = mappa[r][1];
            fmappa[r][tile] = fmappa[r][1];
        }
    }
}

} // namespace Globali
