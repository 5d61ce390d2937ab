#pragma once
// The timing of the receive path and of byte-by-byte replies, driven by timers so that the UI
// thread never sleeps: the designed waits (30 ms before and after a read, the reply delays) are
// kept, while redraws, timers and the operator's input go on.
#include "console/SerialLine.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A wait that ends at a moment of the monotonic clock, to the microsecond (a kernel timer the
// event loop watches), where QTimer counts whole milliseconds.
class TDeadlineTimer : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    explicit TDeadlineTimer(QObject* parent = nullptr);
    ~TDeadlineTimer() override;

    // Fires OnDue once, at `due` or as soon as the event loop is free after it (at once for a
    // moment already past). Starting again replaces the previous moment.
    void StartAt(Clock::time_point due);
    void Stop();
    bool Active() const { return active_; }

    std::function<void()> OnDue;

private:
    void Expired();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false;
};

// One receive event: wait, take every byte that is there, wait again, look at what is still
// pending, then hand (bytes, pending) on. Bytes that arrive meanwhile wait for the next cycle, as
// they did while the designed handler slept. The waits count from when the bytes reached the line
// (where it can tell), so a UI thread busy elsewhere when they came does not make the reply late.
class TReceiveCycle : public QObject {
    Q_OBJECT
public:
    explicit TReceiveCycle(ISerialLine& line, QObject* parent = nullptr);

    // Milliseconds of each of the two waits (30).
    void SetWait(int ms) { waitMs_ = ms; }
    // The display modes read at once, without the waits.
    void SetImmediate(bool immediate) { immediate_ = immediate; }
    // While held, no cycle starts (a reply is still being sent); bytes keep waiting.
    void SetHeld(bool held);
    bool Busy() const { return state_ != State::Idle; }
    // When the cycle in progress hands its bytes on (and the reply goes out); none when idle.
    std::optional<std::chrono::steady_clock::time_point> NextDeadline() const
    {
        return state_ == State::Idle ? std::nullopt : std::optional(secondDue_);
    }
    // Forgets a cycle in progress (the port closed).
    void Reset();

    // Called for each data-received event of the line.
    void DataArrived();

    // How late the event loop may get to an event and the waits still count from then, as they
    // always did; later than this they count from the bytes' arrival.
    static constexpr std::chrono::milliseconds PromptEvent{1};

    // At the start of every cycle, before anything is read.
    std::function<void()> OnEvent;
    // The bytes of one read and the count of bytes still pending after the second wait.
    std::function<void(const TBytes& bytes, int pending)> OnBurst;

private:
    enum class State { Idle, FirstWait, SecondWait };
    using Clock = std::chrono::steady_clock;
    void Start(std::optional<Clock::time_point> arrived);
    void Resume() { Start(std::nullopt); }
    void Step();
    void Deliver(int pending);

    ISerialLine& line_;
    TDeadlineTimer timer_;
    State state_ = State::Idle;
    TBytes bytes_;
    int waitMs_ = 30;
    // When the waits end, both counted from the start of the cycle, so a first wait that ends
    // late does not make the reply late twice.
    Clock::time_point firstDue_, secondDue_;
    bool immediate_ = false;
    bool held_ = false;
};

// Sends a reply one byte at a time: byte k leaves once delays[k] ms have passed since byte k-1
// left (byte 0: since the given moment), timed from the monotonic clock. Replies handed in while
// one is being sent queue behind it; nothing is dropped but by Cancel.
class TByteSender : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // What the sender tells of one reply: Done after its last byte was handed to the line; Cut
    // when it is dropped before that, with the count of its bytes the line took.
    struct TReplyCalls {
        std::function<void()> Done;
        std::function<void(std::size_t sent)> Cut;
    };

    explicit TByteSender(ISerialLine& line, QObject* parent = nullptr);

    // A missing delay counts as 0; a delay of 0 sends at once.
    void Send(const TBytes& bytes, const std::vector<int>& delays, Clock::time_point since,
              TReplyCalls calls = {});
    bool Busy() const { return !jobs_.empty(); }
    // Drops what has not been sent (the port closed or was lost); every reply dropped is told.
    void Cancel();

    // After the last byte of a reply was handed to the line (before the reply's own Done).
    std::function<void()> OnDone;

private:
    struct Job {
        TBytes Bytes;
        std::vector<int> Delays;
        Clock::time_point Since;
        TReplyCalls Calls;
    };
    void Step();

    ISerialLine& line_;
    QTimer timer_;
    std::deque<Job> jobs_;
    std::size_t next_ = 0;  // index in the first job
    std::size_t sent_ = 0;  // bytes of the first job the line took
    Clock::time_point last_;
};

// The delay before each of `count` reply bytes from the delay table (up to 50 entries): entry 0
// is the response delay before byte 0; byte k waits entry k (entry 49 from byte 50 on) with
// per-byte delays, else entry 1.
std::vector<int> ReplyByteDelays(const std::vector<int>& table, bool perByteDelays, std::size_t count);
