#pragma once
// Freeing while the program dispatches. Every entry into the program's code (a window
// message, an event of the window system, a timer tick, a notification handed to listeners)
// runs inside a DispatchScope. A Free asked for while one runs, of an object that defers its
// release (a control), does at once what the rest of the program can see: the object leaves
// what holds it (its parent, its owner) and stops acting (TObject::Withdraw). Its memory and
// the rest of its destruction wait until the outermost dispatch has returned, so the code that
// fired the handler that freed it goes on over a whole, inert object instead of freed memory.
// Outside any dispatch Free stays immediate.
namespace rtl {

class TObject;

class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

// Whether a dispatch runs.
bool Dispatching();
// Whether the object was freed and its destruction waits for the end of the dispatch.
bool FreePending(const TObject* object);
// How many objects wait.
int PendingFreeCount();

} // namespace rtl
