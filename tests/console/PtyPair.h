#pragma once
// A pseudo-terminal pair for serial tests. The program under test opens the slave end by its
// path, as it would a serial device; the test holds the master end and plays the equipment on
// the other side of the line: it writes requests and reads what the program sends, with time
// stamps and bounded waits. The Qt event loop runs while the test waits, so the program's
// timers and notifiers keep working.
#include "QtApp.h"
#include "console/SerialLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

class PtyPair {
public:
    using Clock = std::chrono::steady_clock;
    struct TimedByte {
        std::uint8_t Byte;
        Clock::time_point Time;
    };

    PtyPair()
    {
        EnsureQtApp();
        // A line some serial lock file names is skipped: a run that died with its port open (a
        // killed child, a display that ended) leaves its lock behind, and in the shared lock
        // folder a lock of another user cannot be taken away, so the program would rightly find
        // that line busy. Such a lock is taken away here where this process may, and the line
        // then used. The skipped pairs stay open until a free one is found, so the system does
        // not hand the same line back.
        std::vector<int> skipped;
        for (int tries = 0;; ++tries) {
            char name[256] = {};
            if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
                for (int fd : skipped)
                    ::close(fd);
                throw std::runtime_error("openpty failed");
            }
            slavePath_ = name;
            if (tries == 63 || !LockFileNames(slavePath_))
                break;
            skipped.push_back(master_);
            skipped.push_back(slave_);
        }
        for (int fd : skipped)
            ::close(fd);
        // Raw from the start, so nothing written before the program opens the port is echoed.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair()
    {
        CloseMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // Writes every byte to the line (the program receives them); bounded by one second.
    void Write(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t done = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (done < bytes.size() && Clock::now() < deadline) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                Pump(std::chrono::milliseconds(1));
        }
        if (done < bytes.size())
            throw std::runtime_error("pty write timed out");
    }

    // What the program sent, up to `count` bytes, waiting at most `timeout` (bytes that are bound
    // to come are waited for as long as any wait of a test).
    std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds timeout = testwait::kBound)
    {
        std::vector<std::uint8_t> out;
        for (const TimedByte& b : ReadTimed(count, timeout))
            out.push_back(b.Byte);
        return out;
    }

    std::vector<TimedByte> ReadTimed(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::vector<TimedByte> out;
        const auto deadline = Clock::now() + timeout;
        for (; !held_.empty() && out.size() < count; held_.erase(held_.begin()))
            out.push_back({held_.front(), Clock::now()});
        while (out.size() < count && Clock::now() < deadline) {
            std::uint8_t buf[4096];
            const std::size_t want = std::min(sizeof buf, count - out.size());
            const ssize_t n = master_ >= 0 ? ::read(master_, buf, want) : -1;
            const auto now = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                out.push_back({buf[i], now});
            if (n <= 0)
                Pump(std::chrono::milliseconds(1));
        }
        return out;
    }

    // Whatever arrives within `time`.
    std::vector<std::uint8_t> Drain(std::chrono::milliseconds time)
    {
        return Read(SIZE_MAX, time);
    }

    // Packet mode on the master end, so the line tells when the program drops what waits on its
    // side. Opening the port, the program sets the line (the serial layer opens at 9600 and is
    // set after) and drops its input as the last step: a frame written before that drop is lost,
    // so a program in another process is known ready only by the drop, never by the rate.
    void WatchInputDrop()
    {
        int on = 1;
        if (::ioctl(master_, TIOCPKT, &on) != 0)
            throw std::runtime_error("packet mode refused on the pty");
        watchingDrop_ = true;
        dropped_ = false;
    }

    // Whether the program dropped its input since WatchInputDrop. At the first drop seen the
    // master end leaves packet mode; bytes the program sent meanwhile are kept for Read.
    bool InputDropped()
    {
        if (!watchingDrop_)
            return dropped_;
        std::uint8_t buf[4096];
        ssize_t n;
        while (!dropped_ && (n = ::read(master_, buf, sizeof buf)) > 0) {
            if (buf[0] == TIOCPKT_DATA)
                held_.insert(held_.end(), buf + 1, buf + n);
            else if (buf[0] & TIOCPKT_FLUSHREAD)
                dropped_ = true;
        }
        if (dropped_) {
            int off = 0;
            ::ioctl(master_, TIOCPKT, &off);
            watchingDrop_ = false;
        }
        return dropped_;
    }

    // The equipment goes away: the program's side of the line hangs up.
    void CloseMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // The line rate the program has set on its end.
    int Baud() const
    {
        termios t{};
        if (::tcgetattr(slave_, &t) != 0)
            return -1;
        switch (::cfgetospeed(&t)) {
        case B1200: return 1200;
        case B2400: return 2400;
        case B4800: return 4800;
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B115200: return 115200;
        default: return 0;
        }
    }

    // The equipment as a process of its own, on its own clock: for each request in turn it writes
    // the request on the master end and reads one whole reply (an optional preamble, then 68 ..
    // 16 of the length its L byte gives). The test's thread runs the program meanwhile. Returns
    // the replies read, an empty one for a request not answered.
    // Each request waits for its own reply: bytes still on the line when a request is written
    // (a reply that came after its exchange gave up) are dropped first, so they are never taken
    // for the next reply. An empty request writes nothing and reads what the program sends of its
    // own accord, bytes already on the line included. `each` only bounds a reply that never
    // comes: by default as long as any wait of a test, as a loaded machine may be slow to answer.
    std::vector<std::vector<std::uint8_t>> Exchange(const std::vector<std::vector<std::uint8_t>>& requests,
                                                    std::chrono::milliseconds each = testwait::kBound)
    {
        int results[2];
        if (::pipe(results) != 0)
            throw std::runtime_error("pipe failed");
        const pid_t pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0) {
            ::close(results[0]);
            for (const auto& request : requests)
                MasterExchange(request, static_cast<int>(each.count()), results[1]);
            ::_exit(0);
        }
        ::close(results[1]);
        ::fcntl(results[0], F_SETFL, ::fcntl(results[0], F_GETFL) | O_NONBLOCK);
        std::vector<std::uint8_t> got;
        // The child keeps its own deadlines; this only waits for it to end.
        const bool ended = testwait::SpinAtMost([&] {
            std::uint8_t buf[4096];
            ssize_t n;
            while ((n = ::read(results[0], buf, sizeof buf)) > 0)
                got.insert(got.end(), buf, buf + n);
            int status = 0;
            return ::waitpid(pid, &status, WNOHANG) == pid;
        }, each * static_cast<int>(requests.size() + 1));
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ADD_FAILURE() << "the equipment's exchange of " << requests.size() << " requests did not end within "
                          << (each * static_cast<int>(requests.size() + 1)).count() << " ms";
        }
        std::uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(results[0], buf, sizeof buf)) > 0)
            got.insert(got.end(), buf, buf + n);
        ::close(results[0]);
        // Each reply as its length (two bytes, high first) and its bytes.
        std::vector<std::vector<std::uint8_t>> replies;
        for (std::size_t at = 0; at + 2 <= got.size();) {
            const std::size_t length = static_cast<std::size_t>(got[at] << 8 | got[at + 1]);
            const std::size_t end = std::min(got.size(), at + 2 + length);
            replies.emplace_back(got.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                 got.begin() + static_cast<std::ptrdiff_t>(end));
            at = end;
        }
        return replies;
    }

private:
    // Whether a serial lock file names the line at `path` (/dev/pts/N gives LCK..pts_N). One
    // whose process has ended is taken away where this process may, as the serial layer takes it
    // away: runs ended by a signal leave theirs, and as the system hands out the same numbers
    // again, enough of them would leave no line free.
    static bool LockFileNames(const std::string& path)
    {
        for (const char* folder : {"/run/lock/", "/var/lock/"}) {
            const std::string file = folder + SerialLockName(path);
            if (::access(file.c_str(), F_OK) != 0)
                continue;
            if (SerialLockOwnerEnded(file) && ::unlink(file.c_str()) == 0)
                continue;
            return true;
        }
        return false;
    }

    // The child's side of Exchange: only system calls on buffers of its own stack (it was forked
    // from a process with threads).
    void MasterExchange(const std::vector<std::uint8_t>& request, int waitMs, int results) const
    {
        if (!request.empty()) {
            std::uint8_t stale[256];
            while (::read(master_, stale, sizeof stale) > 0) {
            }
        }
        for (std::size_t done = 0; done < request.size();) {
            const ssize_t n = ::write(master_, request.data() + done, request.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 10);
            }
        }
        std::uint8_t reply[1024];
        std::size_t have = 0, start = 0;
        timespec now{}, deadline{};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += waitMs / 1000;
        deadline.tv_nsec += (waitMs % 1000) * 1000000L;
        for (;;) {
            while (start < have && reply[start] != 0x68)
                ++start;
            if (have >= start + 10 && have >= start + 12 + reply[start + 9])
                break;
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const long left = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
            if (left <= 0 || have == sizeof reply) {
                have = start;  // no whole reply
                break;
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) > 0) {
                const ssize_t n = ::read(master_, reply + have, sizeof reply - have);
                if (n > 0)
                    have += static_cast<std::size_t>(n);
            }
        }
        const std::size_t length = have - start;
        const std::uint8_t head[2] = {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
        [[maybe_unused]] ssize_t written = ::write(results, head, 2);
        written = ::write(results, reply + start, length);
    }

    // Lets the program run: Qt events, then a short sleep on the master end.
    void Pump(std::chrono::milliseconds wait)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (master_ >= 0) {
            pollfd p{master_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(wait.count()));
        } else {
            ::usleep(static_cast<useconds_t>(wait.count() * 1000));
        }
    }

    int master_ = -1;
    int slave_ = -1;
    bool watchingDrop_ = false;
    bool dropped_ = false;
    std::vector<std::uint8_t> held_;  // sent while the master end was in packet mode
    std::string slavePath_;
};
