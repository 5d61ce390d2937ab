#pragma once
// Workers that hand the main thread one call: one whose call notes that it ran (a test asks of a
// loop whether it runs the calls workers hand it, while it stands or once it ends), and one that
// hands the call it is given (the program's work that a loop runs when it takes the call).
#include "platform/rtl/Threads.h"

#include <atomic>
#include <functional>
#include <utility>

namespace handedcall {

class Handing : public rtl::TThread {
public:
    Handing() : rtl::TThread(true) {}
    std::atomic<bool> ran{false};

protected:
    void Execute() override
    {
        Synchronize([this] { ran = true; });
    }
};

// Started by the test; hands `call` and ends once the main thread ran it.
class HandingCall : public rtl::TThread {
public:
    explicit HandingCall(std::function<void()> call) : rtl::TThread(true), call_(std::move(call)) {}

protected:
    void Execute() override { Synchronize(call_); }

private:
    std::function<void()> call_;
};

} // namespace handedcall
