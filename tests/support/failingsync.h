#pragma once

#include "childprocess.h"

#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <vector>

// Makes every one of these system calls fail with the error (EIO unless
// told) in the calling process from now on, whichever library makes it;
// false when it could not. Calls made to fail with other errors take one
// call each.
inline bool failSystemCalls(std::initializer_list<unsigned int> calls, int error = EIO)
{
    const auto count = static_cast<unsigned char>(calls.size());
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    unsigned char left = count;
    for (const unsigned int call : calls)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, left--, 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Runs body in a child process in which every fsync and fdatasync fails with
// EIO, as when the disk could not keep what was written. Gives the body's
// result as the child's exit status, or -1 when the child could not be set
// up or did not exit normally.
template <typename Body>
int onFailingSync(Body body)
{
    return inChildProcess([] { return failSystemCalls({__NR_fsync, __NR_fdatasync}); }, body);
}

// The same where no file's length can be changed (ftruncate fails), as on a
// file system that refuses it.
template <typename Body>
int onFailingTruncate(Body body)
{
    return inChildProcess([] { return failSystemCalls({__NR_ftruncate}); }, body);
}
