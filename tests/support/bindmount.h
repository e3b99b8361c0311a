#pragma once

#include "childprocess.h"

#include <QByteArray>
#include <sched.h>
#include <sys/mount.h>

// Gives the calling process a mount namespace of its own, private so that
// nothing mounted in it reaches the test's; false when the system refuses
// (no root, no mount namespaces).
inline bool ownMountNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Shows `from` also at `to`, an existing file or folder.
inline bool bindMount(const char *from, const char *to)
{
    return ::mount(from, to, nullptr, MS_BIND, nullptr) == 0;
}

// What a child gives when the system let it have no mount of its own.
constexpr int kNoBindMount = 77;

// Runs body in a child process that alone sees the folder `from` also at
// `to`, an existing folder: a bind mount in a mount namespace of the child's
// own, which no path in it tells from another folder. The test must run as
// root. Gives body's result as the child's exit status; kNoBindMount when
// the namespace or the mount was refused, -1 when the child did not exit
// normally.
template <typename Body>
int withBindMount(const QByteArray &from, const QByteArray &to, Body body)
{
    return inChildProcess([] { return true; }, [&from, &to, &body] {
        if (!ownMountNamespace() || !bindMount(from.constData(), to.constData()))
            return kNoBindMount;
        return body();
    });
}
