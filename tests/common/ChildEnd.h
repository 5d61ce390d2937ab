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
#include <functional>
#include <optional>
#include <vector>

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

// Forked children that begin their work together: each waits until every one is forked and the
// test calls Go, so their work overlaps. A work that returns false or throws ends its child with
// status 1. Wait gives every child's status as WaitForEnd does.
class TTogether {
public:
    TTogether(int count, const std::function<bool(int)>& work)
    {
        if (::pipe(start_) != 0)
            return;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid < 0)
                break;
            if (pid == 0) {
                ::close(start_[1]);
                char c;
                while (::read(start_[0], &c, 1) < 0 && errno == EINTR) {
                }
                bool ok = false;
                try {
                    ok = work(i);
                } catch (...) {
                }
                ::_exit(ok ? 0 : 1);
            }
            children_.push_back(pid);
        }
    }
    ~TTogether() { (void)Wait(std::chrono::seconds(1)); }
    TTogether(const TTogether&) = delete;
    TTogether& operator=(const TTogether&) = delete;

    // Whether every child was forked.
    bool Started(int count) const { return int(children_.size()) == count; }
    // The children begin.
    void Go()
    {
        for (int& end : start_)
            if (end >= 0) {
                ::close(end);
                end = -1;
            }
    }
    std::vector<std::optional<int>> Wait(std::chrono::milliseconds bound)
    {
        Go();
        std::vector<std::optional<int>> ends;
        for (const pid_t pid : children_)
            ends.push_back(WaitForEnd(pid, bound));
        children_.clear();
        return ends;
    }

private:
    int start_[2] = {-1, -1};
    std::vector<pid_t> children_;
};

} // namespace testchild
