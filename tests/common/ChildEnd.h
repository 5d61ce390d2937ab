#pragma once
// Waiting for a forked child to end: asleep until it ends or the bound passes, never polling.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

namespace testchild {

// The child's wait status once it ended; nothing when it had not ended within `bound` (it is then
// killed and reaped, so no test leaves a process behind). The bound only catches a child that
// never ends.
inline std::optional<int> WaitForEnd(pid_t pid, std::chrono::milliseconds bound)
{
    // A descriptor that becomes readable when the process ends (Linux 5.3 on).
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    if (fd >= 0) {
        pollfd end{fd, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const int n = ::poll(&end, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (n < 0 && errno == EINTR)
                continue;
            ended = n > 0;
            break;
        }
        ::close(fd);
    }
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended)
        return std::nullopt;
    return status;
}

// Whether the status is an ordinary end with status 0.
inline bool EndedWell(const std::optional<int>& status)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

} // namespace testchild
