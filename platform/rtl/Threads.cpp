#include "platform/rtl/Threads.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/ThreadBase.h"
#include "platform/rtl/ThreadLists.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <vector>

namespace rtl {

namespace {

// Static initialisation runs on the main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

struct SyncCall {
    std::function<void()> method;
    std::promise<void> done;
    TThread* thread;
};

// The threads whose handed calls this thread runs now, innermost last. Handed calls run on the
// main thread only, so only its record ever holds any; each thread has its own, and so no thread
// reads what another writes (a worker freeing a thread in a handler of its own finds its own
// record empty while the main thread pushes and pops). Each listed thread waits for its call to
// return.
thread_local std::vector<const TThread*> handedCallsRunning;

// A handed call's thread listed for as long as its call runs, however the call ends.
struct HandedCallRunning {
    explicit HandedCallRunning(const TThread* thread) { handedCallsRunning.push_back(thread); }
    ~HandedCallRunning() { handedCallsRunning.pop_back(); }
    HandedCallRunning(const HandedCallRunning&) = delete;
    HandedCallRunning& operator=(const HandedCallRunning&) = delete;
};

std::mutex queueMutex;
std::deque<SyncCall*> queue;
// Threads made running, with the thread that made each: started at that thread's next turn (the
// constructor of the program's class has returned by then), or earlier by their own Start,
// WaitFor or Free.
struct DueStart {
    TThread* thread;
    std::thread::id maker;
};
std::deque<DueStart> startsDue;

// Main thread only: whether the event loop's check waits now, and whether one waited.
bool (*handedCallsHeld)() = nullptr;
bool checkOwed = false;

void PostCheck()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {
            if (handedCallsHeld && handedCallsHeld()) {
                checkOwed = true;
                return;
            }
            CheckSynchronize();
        }, Qt::QueuedConnection);
}

} // namespace

void HoldHandedCallsWhile(bool (*held)()) { handedCallsHeld = held; }

void ReleaseHeldHandedCalls()
{
    if (!checkOwed)
        return;
    checkOwed = false;
    PostCheck();
}

std::size_t HandedCallsWaiting()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}

bool TThread::IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

bool CheckSynchronize()
{
    bool ran = TThread::StartDueOfThisThread();
    for (;;) {
        SyncCall* call = nullptr;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (queue.empty())
                return ran;
            call = queue.front();
            queue.pop_front();
        }
        ran = true;
        try {
            // A synchronized method runs as a dispatch of the main thread.
            const DispatchScope dispatch;
            {
                const HandedCallRunning running(call->thread);
                call->method();
            }
            call->done.set_value();
        } catch (...) {
            call->done.set_exception(std::current_exception());
        }
    }
}

TThread::TThread(bool createSuspended)
{
    if (createSuspended)
        return;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        startsDue.push_back({this, std::this_thread::get_id()});
    }
    if (IsMainThread()) {
        PostCheck();
        return;
    }
    // Made on another thread: that thread's end is its last turn.
    thread_local const MakerEnds makerEnds;
    (void)&makerEnds;
}

void TThread::CancelStart()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    std::erase_if(startsDue, [this](const DueStart& d) { return d.thread == this; });
}

TThread::~TThread()
{
    CancelStart();
    Terminate();
    if (Started())
        WaitFor();
}

void MakeThisThreadsHandedCalls() { (void)handedCallsRunning.size(); }

bool TThread::DefersFree() const
{
    // This thread's own record: freed on another thread while its call runs on the main thread,
    // the thread goes at once there (BeforeDestruction waits for Execute, which waits for the call).
    return std::find(handedCallsRunning.begin(), handedCallsRunning.end(), this) != handedCallsRunning.end();
}

void TThread::BeforeDestruction()
{
    tornDown_ = true;
    StartIfDue();
    Terminate();
    if (Started())
        WaitFor();
    TObject::BeforeDestruction();
}

// The maker's turn and the program's own Start, WaitFor or Free may meet on two threads: each
// starts under the lock, the first one starts the thread, and an object whose start is due is
// never freed meanwhile (its Free starts it first, under the same lock).
void TThread::Start()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    StartLocked();
}

void TThread::StartLocked()
{
    std::erase_if(startsDue, [this](const DueStart& d) { return d.thread == this; });
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { Run(); });
}

bool TThread::StartDueOfThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(queueMutex);
    bool ran = false;
    for (;;) {
        const auto it =
            std::find_if(startsDue.begin(), startsDue.end(), [&](const DueStart& d) { return d.maker == self; });
        if (it == startsDue.end())
            return ran;
        it->thread->StartLocked();
        ran = true;
    }
}

TThread::MakerEnds::~MakerEnds() { StartDueOfThisThread(); }

bool TThread::Started() const
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return started_;
}

void TThread::Run()
{
    {
        // What Execute's handlers free waits until Execute has returned (FreeDeferral.h).
        const ThreadBase base;
        try {
            Execute();
        } catch (...) {
            fatal_ = std::current_exception();
        }
    }
    // The threads Execute made running and left due start before this one counts as finished.
    StartDueOfThisThread();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
}

void TThread::StartIfDue()
{
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        due = std::any_of(startsDue.begin(), startsDue.end(), [this](const DueStart& d) { return d.thread == this; });
    }
    if (due)
        Start();
}

int TThread::WaitFor()
{
    // The main thread runs the handed calls while it waits, as a dispatch: a thread one of them
    // frees (this one too) is destroyed after this wait has returned, not under it.
    std::optional<DispatchScope> waiting;
    if (IsMainThread())
        waiting.emplace();
    StartIfDue();
    if (!Started())
        return ReturnValue;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!finished_) {
        if (IsMainThread()) {
            lock.unlock();
            CheckSynchronize();
            lock.lock();
        }
        done_.wait_for(lock, std::chrono::milliseconds(5));
    }
    lock.unlock();
    // Several threads may wait for one thread (the main thread and another worker): the first to
    // get here joins it, the others find it joined.
    {
        std::lock_guard<std::mutex> joining(joinMutex_);
        if (thread_.joinable())
            thread_.join();
    }
    return ReturnValue;
}

void TThread::Synchronize(const std::function<void()>& method)
{
    if (IsMainThread()) {
        method();
        return;
    }
    // Waiting for the main thread is this thread's turn: what it made running starts.
    StartDueOfThisThread();
    SyncCall call{method, {}, this};
    std::future<void> done = call.done.get_future();
    {
        // The check is posted under the lock: a call counted as waiting has its check on the way.
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(&call);
        PostCheck();
    }
    done.get();
}

} // namespace rtl
