#pragma once

#include <sys/wait.h>
#include <unistd.h>

// Runs prepare, then body, in a child process that shares nothing with the
// test afterwards. Gives body's result as the child's exit status; -1 when
// prepare failed or the child did not exit normally.
template <typename Prepare, typename Body>
int inChildProcess(Prepare prepare, Body body)
{
    constexpr int kNotPrepared = 255;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(prepare() ? body() : kNotPrepared);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kNotPrepared)
        return -1;
    return WEXITSTATUS(status);
}
