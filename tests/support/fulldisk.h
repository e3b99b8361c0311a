#pragma once

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs body in a child process in which no file may grow past limitBytes, as
// on a file system that has filled up; no privilege bypasses the limit. Gives
// the body's result as the child's exit status, or -1 when the child did not
// exit normally. The child shares nothing with the test afterwards.
template <typename Body>
int onFullDisk(rlim_t limitBytes, Body body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The write then fails with an error instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
