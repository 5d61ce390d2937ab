#pragma once
// A display of its own number that passes every connection on to an X server (a relay between
// the program and the server), and can stop reading what the program sends while the server's
// events still reach it: the program then writes into a connection whose other end is gone, as
// it does when the server goes away between the moment the program found its connection ready
// and its write. Linux only (the relay listens on an abstract socket).
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TDisplayRelay {
public:
    // Relays to the server of `display` (":N"); Ready() is false when no number could be taken.
    explicit TDisplayRelay(const std::string& display) : server_(std::stoi(display.substr(1)))
    {
        if (::pipe2(wake_, O_CLOEXEC) != 0)
            return;
        // A number no server takes: its lock file (the X servers' own reservation) made first.
        for (int n = 200; n < 400 && listener_ < 0; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0)
                continue;
            const std::string pid = std::to_string(::getpid()) + "\n";
            [[maybe_unused]] const ssize_t w = ::write(fd, pid.data(), pid.size());
            ::close(fd);
            const int s = Listen(n);
            if (s < 0) {
                ::unlink(lock.c_str());
                continue;
            }
            listener_ = s;
            number_ = n;
            lock_ = lock;
        }
        if (listener_ >= 0)
            thread_ = std::thread([this] { Run(); });
    }
    ~TDisplayRelay()
    {
        if (thread_.joinable()) {
            stop_ = true;
            Wake();
            thread_.join();
        }
        for (const auto& [program, server] : pairs_) {
            ::close(program);
            ::close(server);
        }
        for (const int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0)
                ::close(fd);
        if (!lock_.empty())
            ::unlink(lock_.c_str());
    }
    TDisplayRelay(const TDisplayRelay&) = delete;
    TDisplayRelay& operator=(const TDisplayRelay&) = delete;

    bool Ready() const { return listener_ >= 0; }
    // The relay's display (":N"), to be given to the program.
    std::string Display() const { return ":" + std::to_string(number_); }
    // How many connections were relayed so far.
    int Connections() const { return connections_; }
    // From now on nothing the program sends is read: a write of the program fails, the server's
    // events still reach it.
    void StopReading()
    {
        deaf_ = true;
        Wake();
    }
    // Ends every connection, as a server that went away: a program still waiting for an answer
    // to what it sent while not read learns then that the server is gone.
    void HangUp()
    {
        hangUp_ = true;
        Wake();
    }

private:
    static sockaddr_un Address(int number)
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(a.sun_path + 1, name.data(), name.size());  // abstract: a leading NUL
        return a;
    }
    static socklen_t Length(int number)
    {
        return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + ("/tmp/.X11-unix/X" + std::to_string(number)).size());
    }
    static int Listen(int number)
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = Address(number);
        if (s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&a), Length(number)) == 0 && ::listen(s, 8) == 0)
            return s;
        if (s >= 0)
            ::close(s);
        return -1;
    }
    void Wake()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t w = ::write(wake_[1], &byte, 1);
    }
    // Passes what `from` has on to `to`, with the descriptors sent along (the shared memory of
    // images); false once either end is gone.
    static bool Pass(int from, int to)
    {
        char buffer[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
        iovec io{buffer, sizeof buffer};
        msghdr in{};
        in.msg_iov = &io;
        in.msg_iovlen = 1;
        in.msg_control = control;
        in.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(from, &in, MSG_CMSG_CLOEXEC);
        if (n <= 0)
            return false;
        std::vector<int> passed;
        for (cmsghdr* c = CMSG_FIRSTHDR(&in); c; c = CMSG_NXTHDR(&in, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                const auto* fds = reinterpret_cast<const int*>(CMSG_DATA(c));
                passed.insert(passed.end(), fds, fds + count);
            }
        bool ok = true;
        for (ssize_t done = 0; ok && done < n;) {
            iovec out_io{buffer + done, static_cast<size_t>(n - done)};
            msghdr out{};
            out.msg_iov = &out_io;
            out.msg_iovlen = 1;
            alignas(cmsghdr) char outControl[CMSG_SPACE(sizeof(int) * 16)];
            if (done == 0 && !passed.empty()) {
                out.msg_control = outControl;
                out.msg_controllen = CMSG_SPACE(sizeof(int) * passed.size());
                cmsghdr* c = CMSG_FIRSTHDR(&out);
                c->cmsg_level = SOL_SOCKET;
                c->cmsg_type = SCM_RIGHTS;
                c->cmsg_len = CMSG_LEN(sizeof(int) * passed.size());
                std::memcpy(CMSG_DATA(c), passed.data(), sizeof(int) * passed.size());
            }
            const ssize_t w = ::sendmsg(to, &out, MSG_NOSIGNAL);
            ok = w > 0;
            done += ok ? w : 0;
        }
        for (const int fd : passed)
            ::close(fd);
        return ok;
    }
    void Run()
    {
        bool deafened = false;
        while (!stop_) {
            if (deaf_ && !deafened) {
                for (const auto& [program, server] : pairs_)
                    ::shutdown(program, SHUT_RD);
                deafened = true;
            }
            if (hangUp_) {
                for (const auto& [program, server] : pairs_) {
                    ::close(program);
                    ::close(server);
                }
                pairs_.clear();
            }
            std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const auto& [program, server] : pairs_) {
                fds.push_back({program, static_cast<short>(deafened ? 0 : POLLIN), 0});
                fds.push_back({server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents) {
                char bytes[16];
                [[maybe_unused]] const ssize_t r = ::read(wake_[0], bytes, sizeof bytes);
            }
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                const pollfd& p = fds[2 + 2 * i];
                const pollfd& s = fds[3 + 2 * i];
                // Not read any more, its end gone is only told by a hang-up.
                bool alive = !(p.revents & (POLLERR | POLLNVAL)) && !(deafened && (p.revents & POLLHUP));
                if (alive && !deafened && (p.revents & (POLLIN | POLLHUP)))
                    alive = Pass(p.fd, s.fd);
                if (alive && (s.revents & (POLLIN | POLLHUP)))
                    alive = Pass(s.fd, p.fd);
                if (!alive) {
                    ::close(pairs_[i].first);
                    ::close(pairs_[i].second);
                    pairs_[i] = {-1, -1};
                }
            }
            std::erase_if(pairs_, [](const auto& pair) { return pair.first < 0; });
            if (fds[1].revents & POLLIN)
                Accept();  // after the pairs polled, whose places in `fds` it would shift
        }
    }
    void Accept()
    {
        const int program = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (program < 0)
            return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = Address(server_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), Length(server_)) != 0) {
            ::close(program);
            if (server >= 0)
                ::close(server);
            return;
        }
        pairs_.emplace_back(program, server);
        ++connections_;
    }

    const int server_;
    int number_ = -1;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::string lock_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> deaf_{false};
    std::atomic<bool> hangUp_{false};
    std::atomic<int> connections_{0};
    std::vector<std::pair<int, int>> pairs_;  // (the program's end, the server's end), the thread's
};
