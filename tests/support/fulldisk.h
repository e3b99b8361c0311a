#pragma once

#include "childprocess.h"

#include <csignal>
#include <sys/resource.h>

// Runs body in a child process in which no file may grow past limitBytes, as
// on a file system that has filled up; no privilege bypasses the limit. Gives
// the body's result as the child's exit status, or -1 when the child did not
// exit normally.
template <typename Body>
int onFullDisk(rlim_t limitBytes, Body body)
{
    return inChildProcess(
        [limitBytes] {
            // The write then fails with an error instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limitBytes, limitBytes};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        body);
}
