#pragma once
// Shared pieces of the tests in which worker threads make and free objects while the main thread
// looks into its queue between its loop's turns: objects that count their end, so that a test
// sees every one go once, and the main thread's own work beside them.
#include "VclTestSupport.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"

#include <atomic>
#include <functional>

namespace vclthreads {

// A component that would wait for the end of a dispatch if it were freed on the main thread.
class Counted : public rtl::TComponent {
public:
    Counted(rtl::TComponent* owner, std::atomic<int>& destroyed) : rtl::TComponent(owner), destroyed_(destroyed) {}
    ~Counted() override { ++destroyed_; }

protected:
    bool DefersFree() const override { return true; }

private:
    std::atomic<int>& destroyed_;
};

// A worker's round: an owner made with a counted component and freed, which frees it with it.
inline void MakeAndFreeAnOwner(std::atomic<int>& destroyed)
{
    auto* owner = new rtl::TComponent(nullptr);
    new Counted(owner, destroyed);
    owner->Free();
}

// A thread with nothing to do, counting its end.
class Idle : public rtl::TThread {
public:
    explicit Idle(std::atomic<int>& gone) : rtl::TThread(true), gone_(gone) {}
    ~Idle() override { ++gone_; }

protected:
    void Execute() override {}

private:
    std::atomic<int>& gone_;
};

// The main thread's work in a tick or a handed call: a panel freed, which waits for the loop
// (counted in `waited`), and a thread of its own started and freed (counted in `threadsGone`).
inline void FreeAPanelAndAThread(TForm* form, int& waited, std::atomic<int>& threadsGone)
{
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->Free();
    if (rtl::FreePending(panel))
        ++waited;
    auto* idle = new Idle(threadsGone);
    idle->Start();
    idle->Free();
}

// The main thread looks at its queue (as a drop-down editor does while its window goes) and turns
// its loop between the looks, until `done`; `looking` says whether a look runs. Bounded by a
// count of rounds: the caller's checks name how far it came.
inline void LookAndTurnUntil(bool& looking, const std::function<bool()>& done)
{
    for (int i = 0; i < 2000000 && !done(); ++i) {
        looking = true;
        MSG m{};
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        looking = false;
        Application->ProcessMessages();
    }
}

} // namespace vclthreads
