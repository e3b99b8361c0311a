#pragma once

#include <QByteArray>

namespace platform {

// Whether an account other than this process's user can add, remove or
// replace files in the folder, and so plant a link at a name the program
// writes: the folder is owned by another account (which can always make it
// writable), or another account or a group with another member may write it,
// by its mode or its access control list. A group's members are the accounts
// the group database lists and those whose primary group it is. A folder that
// cannot be examined counts as shared.
bool othersMayWrite(const QByteArray &folder);

} // namespace platform
