// A worker thread of the program (a TThread) makes and frees objects of the run-time library while
// the main thread handles events whose handlers free controls, which wait for the event loop. The
// waiting belongs to the main thread: the worker frees at once, also inside a handler it calls
// itself, and neither thread reads what the other one keeps. Run under ThreadSanitizer this is
// the proof that the two never share that state (docs/build.md, "ThreadSanitizer").
#include "VclTestSupport.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <atomic>

#include <gtest/gtest.h>

namespace {

// A component that would wait for the end of a dispatch if it were freed on the main thread.
class Deferring : public rtl::TComponent {
public:
    Deferring(rtl::TComponent* owner, std::atomic<int>& destroyed) : rtl::TComponent(owner), destroyed_(destroyed) {}
    ~Deferring() override { ++destroyed_; }

protected:
    bool DefersFree() const override { return true; }

private:
    std::atomic<int>& destroyed_;
};

class Worker : public rtl::TThread {
public:
    Worker() : rtl::TThread(true) {}
    std::atomic<int> rounds{0};
    std::atomic<int> destroyed{0};
    // Rounds in which something freed inside a handler was not destroyed at once.
    std::atomic<int> late{0};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            auto* list = new rtl::TStringList;
            for (int i = 0; i < 20; ++i)
                list->Add("行" + std::to_string(i));
            list->Sort();
            list->Free();
            rtl::TMemoryStream stream;
            stream.Write("0123456789", 10);
            auto* owner = new rtl::TComponent(nullptr);
            new Deferring(owner, destroyed);
            owner->Free();
            // A handler the worker calls is a dispatch of the worker's: what it frees goes at once.
            const int before = destroyed;
            rtl::Event<void()> handler = [this] {
                if (rtl::Dispatching())
                    (new Deferring(nullptr, destroyed))->Free();
            };
            handler();
            if (destroyed != before + 1 || rtl::PendingFreeCount() != 0)
                ++late;
            ++rounds;
        }
    }
};

class VclWorkerThreadTest : public ::testing::Test, public VclFixture {};

TEST_F(VclWorkerThreadTest, AWorkerFreesAtOnceWhileTheMainThreadDefersItsControls)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    ASSERT_TRUE(Activate(form));
    Worker worker;
    worker.Start();
    // The main thread's handlers free controls at every tick: each waits for the loop.
    int ticks = 0, waited = 0;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](rtl::TObject*) {
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 40, 40);
        auto* edit = new TEdit(form);
        edit->SetParent(panel);
        panel->Free();
        if (rtl::FreePending(panel))
            ++waited;
        ++ticks;
    });
    const bool enough = SpinUntil([&] { return ticks >= 200 && worker.rounds >= 2000; });
    timer->SetEnabled(false);
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(enough) << ticks << " ticks, " << worker.rounds << " rounds of the worker";
    EXPECT_EQ(waited, ticks);
    EXPECT_EQ(worker.late, 0);
    EXPECT_EQ(worker.destroyed, 2 * worker.rounds);
    SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    form->Free();
}

} // namespace
