#pragma once
// Threads of the program. A thread runs Execute on its own system thread; whatever must touch
// the user interface goes through Synchronize, which hands the call to the main thread and
// waits. The main thread runs the waiting calls from its event loop (a queued call is posted to
// the Qt application when there is one) or from CheckSynchronize.
//
// A thread made running (TThread(false)) starts once the object is whole, on whatever thread it
// is made: objects are made by a plain new, with no step after the last constructor, so the start
// waits for the making thread's next turn, or an earlier Start, WaitFor or Free of the thread. The
// main thread's turn is its next CheckSynchronize (the event loop's next turn); another thread's,
// its next Synchronize or its end (a TThread's, once its Execute has returned). So a class whose
// constructor pumps (ProcessMessages, a box, another thread's WaitFor), which runs that turn, is
// made suspended and calls Start as its constructor's last step (or its maker calls Start).
#include "platform/rtl/Object.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace rtl {

class TThread : public TObject {
    RTL_CLASS(TThread, TObject)
    // A suspended thread starts with Start; one made running starts when the object is whole.
    explicit TThread(bool createSuspended = true);
    // Terminates the thread and waits for it (a thread on the stack or a member; Free, and so a
    // delete, has waited already, in BeforeDestruction).
    ~TThread() override;
    // Terminates the thread and waits for it while the whole object still stands, so Execute
    // finds the members of the program's own class whole until it returns (a thread made running
    // whose start was still due starts first, so its Execute runs, told to stop).
    void BeforeDestruction() override;
    // Owed until the wait above ran (an override of the program's that raised before it called
    // its base skipped it).
    bool TeardownOwed() const override { return !tornDown_; }

    void Start();
    // Asks Execute to stop (it reads Terminated).
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const { return finished_; }
    // Waits until Execute has returned and gives ReturnValue; on the main thread the calls
    // the thread synchronizes meanwhile are run.
    int WaitFor();
    // What escaped Execute (null when nothing did).
    std::exception_ptr FatalException() const { return fatal_; }
    int ReturnValue = 0;

    static bool IsMainThread();

protected:
    // Freed by a call it handed the main thread (its own "done" call), the thread waits for that
    // call to return: its release then waits for the main thread's turn (FreeDeferral.h), and
    // BeforeDestruction waits for Execute to end. Freed elsewhere (another thread too, while that
    // call runs), it goes at once. Each thread asks only its own record of the calls it runs.
    bool DefersFree() const override;
    virtual void Execute() = 0;
    // Runs the method on the main thread and waits for it (at once when called there); an
    // exception of the method is raised again here.
    void Synchronize(const std::function<void()>& method);

private:
    void Run();
    bool Started() const;
    void StartLocked();
    // The making thread's turn: starts what it made running whose start is still due.
    static bool StartDueOfThisThread();
    // Held by a thread other than the main thread that made one running: its end is its last turn.
    struct MakerEnds {
        ~MakerEnds();
    };
    friend bool CheckSynchronize();
    // Drops a start that was due and not made yet (a thread on the stack or a member goes: the
    // object is no longer whole).
    void CancelStart();
    // Makes a start that was due now (the object is whole: WaitFor, Free).
    void StartIfDue();

    std::thread thread_;
    std::atomic<bool> terminated_{false}, finished_{false};
    bool tornDown_ = false;
    bool started_ = false;
    std::exception_ptr fatal_;
    std::mutex mutex_;
    // Held while the system thread is joined: two waiters never join it both.
    std::mutex joinMutex_;
    std::condition_variable done_;
};

// Runs the calls threads are waiting to have run on the main thread; true when there were any.
// Only the main thread calls it.
bool CheckSynchronize();

// The event layer's say in when the event loop runs the handed calls: while `held` answers true
// (the program is looking into its queue from its own work), the loop's check waits, and
// ReleaseHeldHandedCalls asks for it again once the look is over or a loop started inside it
// runs. A direct CheckSynchronize (a wait for a thread) runs them whatever `held` says.
void HoldHandedCallsWhile(bool (*held)());
void ReleaseHeldHandedCalls();
// How many handed calls wait for the main thread to run them, each with the loop's check for it
// posted already (a test makes sure a call is handed before the look that should hold it).
std::size_t HandedCallsWaiting();

} // namespace rtl
