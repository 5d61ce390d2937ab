#pragma once
// A worker that hands the main thread one call, which notes that it ran: a test asks of a loop
// whether it runs the calls workers hand it, while it stands or once it ends.
#include "platform/rtl/Threads.h"

#include <atomic>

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

} // namespace handedcall
