#pragma once

#include "platform/descriptor.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace platform {

// Whether an account other than this process's user can add, remove or
// replace files in the folder, and so plant a link at a name the program
// writes: the folder is owned by another account (which can always make it
// writable), or another account or a group with another member may write it,
// by its mode or its access control list. A group's members are the accounts
// the group database lists and those whose primary group it is. A folder that
// cannot be examined counts as shared.
bool othersMayWrite(const QByteArray &folder);

// The folder that holds the file a path names, opened part by part and never
// by its path again, so that whatever takes a name on the way later changes
// nothing for whoever holds it; and the file's name in it. Links are
// followed as the kernel follows them, each from its own folder, but in a
// folder another account may write only a link the user or root made: any
// other could lead a save into any file of the user's, and any member who
// may write a folder's parent may put a folder of their own, with its links,
// in place of the user's. The link at the name itself is followed only when
// told. No folder, with no refused link, when the path ends at no name or a
// part of it cannot be opened.
struct WalkedPath {
    Descriptor folder;     // O_PATH, for the *at calls
    QByteArray folderPath; // as walked, free of links
    QByteArray name;
    QByteArray refused; // the first link not followed, and its owner
    uid_t owner = 0;
    QByteArray path() const;
};
enum class LastLink { Follow, Keep };
WalkedPath walkToName(const QByteArray &path, LastLink last = LastLink::Follow);

// The account's name; its number where the database knows none.
QString accountName(uid_t uid);

} // namespace platform
