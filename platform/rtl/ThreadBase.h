#pragma once
// The base of a thread that runs no event loop (a TThread runs Execute on one): every call of the
// thread's code happens above it, so it is that thread's turn, as the event loop is the main
// thread's (FreeDeferral.h). While it stands, what the thread's dispatches free waits; its end
// destroys what waits. It does nothing on the main thread, or above another base or a dispatch.
namespace rtl {

class ThreadBase {
public:
    ThreadBase();
    ~ThreadBase();
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

private:
    bool held_ = false;
};

} // namespace rtl
