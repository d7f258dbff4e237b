#pragma once
// The id of a process that has ended, as a run that was killed leaves its id
// on the files it named after itself: no process runs under it (until the
// system hands it out again, long after a test). -1 when none could be made.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace krmtest {

inline pid_t endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child < 0 || ::waitpid(child, nullptr, 0) != child) return -1;
    return child;
}

}  // namespace krmtest
