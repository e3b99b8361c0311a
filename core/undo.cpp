#include "core/undo.h"

#include "core/documentfile.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "platform/folderitem.h"

namespace Globali {

void undoreg()
{
    if (rowList().count() < 1 || !undosi)
        return;
    lastlist = rowList().selectedIndex();
    const platform::FolderItem file = platform::FolderItem::inAppFolder(QString::fromLatin1(kUndoFile));
    if (file.exists())
        file.remove();
    // When the file cannot be written, whatever stands under its name (an
    // older snapshot the removal could not take away, or nothing) is not the
    // document before this edit: Undo must not offer it. The edit goes on
    // without an undo. The file is removed at quit, so a sync to disk would
    // buy nothing.
    undoactive = saveSnapshot(file, platform::FolderItem::Sync::No);
}

} // namespace Globali
