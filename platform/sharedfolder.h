#pragma once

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

// The name a path leads to through its links, each read from its own folder;
// or the first link on the way, in a folder of the path or at its name, that
// may not be followed, and its owner. In a folder that
// another account may write, a link is followed only where the user or the
// folder's owner made it, as the kernel does in sticky folders open to all:
// anyone else's could lead a save into any file of the user's.
struct FollowedPath {
    QByteArray path;
    QByteArray refused;
    uid_t owner = 0;
};
FollowedPath followTrustedLinks(const QByteArray &path);

// The account's name; its number where the database knows none.
QString accountName(uid_t uid);

} // namespace platform
