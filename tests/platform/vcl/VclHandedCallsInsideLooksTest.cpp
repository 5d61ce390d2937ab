// Calls a worker thread hands the main thread (Synchronize) while the main thread looks at its
// queue over and over (vcl::PeekMessage, as a drop-down editor does while its window goes) wait
// for the loop's turns between the looks: none runs inside a look. A control such a call frees
// waits for the loop, a thread it makes and frees goes once its Execute returned, and the
// worker's own frees go at once or with its Execute. Every object goes once.
#include "VclThreadsTestSupport.h"

#include <gtest/gtest.h>

namespace handedinsidelooks {

using namespace vclthreads;

class HandingWorker : public rtl::TThread {
public:
    HandingWorker() : rtl::TThread(true) {}
    std::atomic<int> handed{0}, destroyed{0};
    std::function<void()> call;

protected:
    void Execute() override
    {
        for (int round = 0; round < 400 && !Terminated(); ++round) {
            MakeAndFreeAnOwner(destroyed);
            if (round % 20 == 0) {
                Synchronize(call);
                ++handed;
            }
        }
    }
};

class HandedCallsInsideLooks : public ::testing::Test, public VclFixture {};

TEST_F(HandedCallsInsideLooks, WaitForTheLoopsTurnAndEveryObjectGoesOnce)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    ASSERT_TRUE(Activate(form));
    std::atomic<int> threadsGone{0};
    int callsInsideALook = 0, calls = 0, waited = 0;
    bool looking = false;
    HandingWorker worker;
    worker.call = [&] {
        ++calls;
        if (looking)
            ++callsInsideALook;
        FreeAPanelAndAThread(form, waited, threadsGone);
    };
    worker.Start();
    // The worker's rounds end by themselves; a failure names how far it came.
    LookAndTurnUntil(looking, [&worker] { return worker.Finished(); });
    EXPECT_TRUE(worker.Finished()) << worker.handed << " calls handed";
    worker.WaitFor();
    SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(callsInsideALook, 0) << "a handed call ran inside a look at the queue";
    EXPECT_EQ(waited, calls) << "a control freed by a handed call did not wait for the loop";
    EXPECT_EQ(threadsGone, calls);
    EXPECT_EQ(worker.destroyed, 400);
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    form->Free();
}

} // namespace handedinsidelooks
