#pragma once

#include "childprocess.h"

#include <QByteArray>
#include <sched.h>
#include <sys/mount.h>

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
        // Private, so that the mount does not reach the test's own namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
            return kNoBindMount;
        return body();
    });
}
