#pragma once
// Freeing while the program's code runs. Every entry into the program's code (a window message,
// an event of the window system, a timer tick, a notification handed to listeners), every call
// of a handler (rtl::Event) and every loop the platform runs for a piece of work is a dispatch,
// a DispatchScope. A Free asked for while one runs, of an object that defers its release (a
// control), does at once what the rest of the program can see: the object leaves what holds it
// (its parent, its owner) and stops acting (TObject::Withdraw). Its memory and the rest of its
// destruction wait until the event loop has the control again with no dispatch running, so the
// code that fired the handler that freed it goes on over a whole, inert object instead of freed
// memory, whatever road led to the handler (an event, the program's own call outside any event,
// a timer). Outside any dispatch Free stays immediate.
//
// Each thread keeps its own dispatches and list of what waits: the main thread's goes at its loop's
// turn (with no application, at the program's own turn or the process's end, LoopFrees.h), a
// TThread's when Execute returns (ThreadBase.h), another's (a thread the host started) at its own
// turn (FinishAtTheProgramsOwnTurn called on it) or its end.
namespace rtl {

class TObject;

class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

// Whether a dispatch runs on this thread.
bool Dispatching();
// Whether the object was freed and its destruction waits.
bool FreePending(const TObject* object);
// How many objects wait on this thread.
int PendingFreeCount();

// Called inside a catch block when a teardown fails (a BeforeDestruction or a handler it runs
// raised): the application hands it to its exception handler. Without one the failure is logged.
void SetReleaseFailureHandler(void (*handler)());

// Whether this thread tears an object down (a Free, a delete, the deferred release) and the code
// running belongs to that teardown (not to an event loop it opened, a box's). A handler called
// then cannot stop it: nothing below a destructor takes a failure, and the objects after it must
// still go. Its failure is told as a failed teardown is, and the teardown goes on (rtl::Event).
bool InTeardown();
// Tells the failure being handled (called inside a catch block) as a failed teardown: to the
// application's handler on the event thread, to the log on another.
void ReportTeardownFailure();

} // namespace rtl
