#pragma once

#include "core/snapshots.h"

// The single-level undo: before every edit the whole document is written to
// "zellaroundo.kq4" in the application's folder; Edit > Undo reads it back.
// There is no stack and no redo; each snapshot replaces the one before.
namespace Globali {

// Takes the snapshot when the row list has lines and snapshots are enabled;
// otherwise leaves everything, undoactive and lastlist included, as it was.
void undoreg();

} // namespace Globali
