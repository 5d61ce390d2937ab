// How late the console's reply leaves, as an operator runs it: the whole program (serial link,
// receive cycle, core, meter and the shown main window, its log panes at their cap) on the real
// event loop, read over a pseudo-terminal by an independent master in a thread of its own on its
// own clock. Each read: the request in one write, then the time to the first reply byte, less
// the designed 30 + 30 ms waits.
//   /gap_ms:150  the master waits 150 ms after each reply before the next request;
//   /gap_ms:0    back to back: the next request as soon as the reply is in.
// Reported: p50, p99 and max lateness, and the console's CPU time per answered read (the whole
// process, every thread, less the master's own). The anchor is the same master against the bare
// receive cycle on the same pty answering a fixed frame (no window, no core): what the machine's
// timers and pty give at best. AMMERLIN_BENCH_READS sets the number of reads (default 1,000);
// ten reads before them warm the program up and are not counted.
#include "ConsoleWindowBench.h"

#include <benchmark/benchmark.h>

#include <QTimer>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace benchsupport;
using Clock = std::chrono::steady_clock;

double CpuMs(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Reads one whole reply (68 .. 16) from the master end; false on a timeout.
bool ReadReply(int fd, Clock::time_point& first)
{
    Bytes got;
    bool started = false;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) != 1)
            continue;
        std::uint8_t buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        if (!started) {
            first = Clock::now();
            started = true;
        }
        got.insert(got.end(), buffer, buffer + n);
        const auto start = std::find(got.begin(), got.end(), std::uint8_t{0x68});
        const auto at = static_cast<std::size_t>(start - got.begin());
        if (got.size() >= at + 10 && got.size() >= at + 12u + got[at + 9])
            return true;
    }
    return false;
}

// The master: `reads` requests on `fd`, `gapMs` after each reply; the event loop of the program
// under test runs meanwhile and ends with the master.
void RunMaster(benchmark::State& state, int fd, int gapMs)
{
    const int reads = CountFromEnv("AMMERLIN_BENCH_READS", 1000);
    const Bytes request = ReadRequest();
    std::vector<double> lateMs;
    double cpuMs = 0;
    std::atomic<bool> done = false;
    int lost = 0;
    std::thread master([&] {
        constexpr int kWarmUp = 10;
        double processStart = 0, ownStart = 0;
        for (int k = -kWarmUp; k < reads; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(k == -kWarmUp ? 10 : gapMs));
            if (k == 0) {
                processStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
                ownStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            }
            if (::write(fd, request.data(), request.size()) != ssize_t(request.size())) {
                ++lost;
                continue;
            }
            const auto sent = Clock::now();
            Clock::time_point first;
            if (!ReadReply(fd, first)) {
                ++lost;
                continue;
            }
            if (k >= 0)
                lateMs.push_back(std::chrono::duration<double, std::milli>(first - sent).count() - 60.0);
        }
        cpuMs = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart) - (CpuMs(CLOCK_THREAD_CPUTIME_ID) - ownStart);
        done = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            App().quit();
    });
    poll.start(50);
    App().exec();
    master.join();
    std::sort(lateMs.begin(), lateMs.end());
    const auto at = [&](double q) {
        return lateMs.empty() ? -1.0 : lateMs[std::min(lateMs.size() - 1, std::size_t(q * double(lateMs.size())))];
    };
    state.counters["p50_late_ms"] = at(0.50);
    state.counters["p99_late_ms"] = at(0.99);
    state.counters["max_late_ms"] = lateMs.empty() ? -1.0 : lateMs.back();
    state.counters["cpu_ms_per_read"] = lateMs.empty() ? -1.0 : cpuMs / double(lateMs.size());
    state.counters["reads"] = double(lateMs.size());
    state.counters["unanswered"] = lost;
}

void BM_ReplyLatency(benchmark::State& state)
{
    ConsoleOnPty console;
    console.ShowWithFullPanes();
    for (auto _ : state)
        RunMaster(state, console.Master(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ReplyLatency)->ArgName("gap_ms")->Arg(150)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The anchor: the receive cycle alone on a pty, a fixed reply written in its burst handler.
void BM_ReplyLatencyAnchor(benchmark::State& state)
{
    App();
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    {
        TSerialLink link;
        link.Comm().SetDevice(name);
        if (!link.OpenPort(true).Open) {
            state.SkipWithError("the link could not open the pty");
        } else {
            const TBytes reply = {0x68, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x68, 0x81, 0x00, 0x52, 0x16};
            link.OnBurst = [&](const TBytes&, int) { link.Send(reply); };
            for (auto _ : state)
                RunMaster(state, master, static_cast<int>(state.range(0)));
        }
    }
    ::close(master);
    ::close(slave);
}
BENCHMARK(BM_ReplyLatencyAnchor)->ArgName("gap_ms")->Arg(150)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
