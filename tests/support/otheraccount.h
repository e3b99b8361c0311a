#pragma once

#include "childprocess.h"

#include <grp.h>
#include <initializer_list>
#include <vector>

// Turns the calling process, for good, into another account: user uid,
// primary group gid and the further groups given, with no privilege left.
// Only root can; false when the process could not.
inline bool becomeAccount(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups)
{
    const std::vector<gid_t> list(groups);
    return ::setgroups(list.size(), list.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0
           && ::getuid() == uid && ::geteuid() == uid;
}

// Runs body in a child process as another account (becomeAccount). The test
// must run as root. Gives the body's result as the child's exit status, or
// -1 when the child could not become that account or did not exit normally.
template <typename Body>
int asAccount(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups, Body body)
{
    return inChildProcess([uid, gid, groups] { return becomeAccount(uid, gid, groups); }, body);
}
