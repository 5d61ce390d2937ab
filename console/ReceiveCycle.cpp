/*
 * Times reading from and replying on a serial line out of the event loop, without sleeping. An
 * arrival starts a cycle that moves from one wait to the next on a single deadline timer, until
 * Deliver hands the bytes to OnBurst and looks for more. Replies wait in a queue of jobs, from
 * which the sender's Step sends what is due and sets a timer for the rest. OnBurst, Done and Cut
 * run after the state is settled, so they may call back in.
 */
#include "console/ReceiveCycle.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

TDeadlineTimer::TDeadlineTimer(QObject* parent) : QObject(parent)
{
    // steady_clock is CLOCK_MONOTONIC, so its time points are the timer's absolute moments.
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TDeadlineTimer::Expired);
}

TDeadlineTimer::~TDeadlineTimer()
{
    // The notifier goes before its descriptor is closed, so it never watches a number the system
    // may already have given to something else.
    delete notifier_;
    ::close(fd_);
}

void TDeadlineTimer::StartAt(Clock::time_point due)
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    itimerspec spec{};
    // A zero moment would disarm the timer: a moment that early is long past anyway.
    spec.it_value.tv_sec = since > 0 ? static_cast<time_t>(since / 1000000000) : 0;
    spec.it_value.tv_nsec = since > 0 ? static_cast<long>(since % 1000000000) : 1;
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    active_ = true;
}

void TDeadlineTimer::Stop()
{
    const itimerspec off{};
    ::timerfd_settime(fd_, 0, &off, nullptr);
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    active_ = false;
}

void TDeadlineTimer::Expired()
{
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations)
        return;  // re-armed or stopped after it fired: nothing is due
    // Cleared before the call, because OnDue may start the timer again, as the first wait does for
    // the second.
    active_ = false;
    if (OnDue)
        OnDue();
}

// ---------------------------------------------------------------------------------------------

TReceiveCycle::TReceiveCycle(ISerialLine& line, QObject* parent) : QObject(parent), line_(line)
{
    timer_.OnDue = [this] { Step(); };
}

void TReceiveCycle::SetHeld(bool held)
{
    held_ = held;
    // Bytes that came while held started no cycle, so one is started here, from the event loop and
    // not inside the caller.
    if (!held_ && line_.InBufferCount() > 0)
        QTimer::singleShot(0, this, &TReceiveCycle::Resume);
}

void TReceiveCycle::Reset()
{
    timer_.Stop();
    state_ = State::Idle;
    bytes_.clear();
}

void TReceiveCycle::DataArrived()
{
    Start(line_.ArrivalTime());
}

// Bytes waiting after a cycle or a paced reply start the next cycle from now, as the designed
// handler's next event came only once it had returned.
void TReceiveCycle::Start(std::optional<Clock::time_point> arrived)
{
    if (state_ != State::Idle || held_ || !line_.PortOpen() || line_.InBufferCount() == 0)
        return;
    if (OnEvent)
        OnEvent();
    if (immediate_) {
        bytes_ = line_.Read(line_.InBufferCount());
        Deliver(0);
        return;
    }
    const auto now = Clock::now();
    // With waits of 30 ms, bytes that came 5 ms ago are read in 25 ms and delivered in 55; bytes
    // that came 0.5 ms ago count from now, giving 30 and 60.
    const Clock::time_point start = arrived && *arrived <= now && now - *arrived > PromptEvent ? *arrived : now;
    state_ = State::FirstWait;
    firstDue_ = start + std::chrono::milliseconds(waitMs_);
    secondDue_ = firstDue_ + std::chrono::milliseconds(waitMs_);
    timer_.StartAt(firstDue_);
}

void TReceiveCycle::Step()
{
    if (state_ == State::FirstWait) {
        bytes_ = line_.Read(line_.InBufferCount());
        state_ = State::SecondWait;
        timer_.StartAt(secondDue_);
    } else if (state_ == State::SecondWait) {
        // These bytes are only counted; they stay in the line for the next cycle.
        Deliver(line_.InBufferCount());
    }
}

void TReceiveCycle::Deliver(int pending)
{
    state_ = State::Idle;
    TBytes bytes;
    bytes.swap(bytes_);
    if (OnBurst && !bytes.empty())
        OnBurst(bytes, pending);
    // Bytes that came during the cycle raise no new event of their own.
    if (state_ == State::Idle && !held_ && line_.PortOpen() && line_.InBufferCount() > 0)
        QTimer::singleShot(0, this, &TReceiveCycle::Resume);
}

// ---------------------------------------------------------------------------------------------

TByteSender::TByteSender(ISerialLine& line, QObject* parent) : QObject(parent), line_(line)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TByteSender::Step);
}

void TByteSender::Send(const TBytes& bytes, const std::vector<int>& delays, Clock::time_point since,
                       TReplyCalls calls)
{
    if (bytes.empty())
        return;
    jobs_.push_back({bytes, delays, since, std::move(calls)});
    // A reply behind another is only queued; the loop in Step reaches it once those before it are
    // done.
    if (jobs_.size() == 1) {
        next_ = 0;
        sent_ = 0;
        last_ = since;
        Step();
    }
}

void TByteSender::Cancel()
{
    timer_.stop();
    std::deque<Job> dropped;
    dropped.swap(jobs_);
    std::size_t sent = sent_;  // only the first had begun
    next_ = 0;
    sent_ = 0;
    // The queue is already empty here, so a Cut that sends a new reply starts it afresh and does
    // not see it dropped too.
    for (Job& job : dropped) {
        if (job.Calls.Cut)
            job.Calls.Cut(sent);
        sent = 0;
    }
}

void TByteSender::Step()
{
    while (!jobs_.empty()) {
        const Job& job = jobs_.front();
        const int delay = next_ < job.Delays.size() ? std::max(job.Delays[next_], 0) : 0;
        // Counted from when the previous byte really left: with delays 20 and 5, a byte 0 that
        // leaves at 21 makes byte 1 due at 26, not 25.
        const auto due = last_ + std::chrono::milliseconds(delay);
        const auto now = Clock::now();
        if (now < due) {
            // Rounded up, so no byte ever leaves early.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
            timer_.start(static_cast<int>(wait.count()));
            return;
        }
        if (line_.Output({job.Bytes[next_]}))
            ++sent_;
        last_ = Clock::now();
        if (++next_ < job.Bytes.size())
            continue;
        // Taken out first, since pop_front destroys the job and with it the function.
        const std::function<void()> done = std::move(jobs_.front().Calls.Done);
        jobs_.pop_front();
        next_ = 0;
        sent_ = 0;
        // The next reply cannot count from before this one ended: given at 100 with a delay of 20,
        // it leaves at 160 if the last byte here left at 140.
        if (!jobs_.empty())
            last_ = std::max(last_, jobs_.front().Since);
        if (OnDone)
            OnDone();
        if (done)
            done();
    }
}

// The table 20, 5, 7 gives four bytes the delays 20, 5, 7, 0 with per-byte delays, and 20, 5, 5, 5
// without.
std::vector<int> ReplyByteDelays(const std::vector<int>& table, bool perByteDelays, std::size_t count)
{
    auto entry = [&](std::size_t k) { return k < table.size() ? table[k] : 0; };
    std::vector<int> delays;
    for (std::size_t k = 0; k < count; ++k) {
        if (k == 0)
            delays.push_back(entry(0));
        else if (perByteDelays)
            delays.push_back(entry(std::min<std::size_t>(k, 49)));
        else
            delays.push_back(entry(1));
    }
    return delays;
}
