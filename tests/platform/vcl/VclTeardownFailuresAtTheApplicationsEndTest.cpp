// What still waits when the application ends goes with it: an object freed during the last
// dispatch, whose teardown runs a handler that raises, goes as the application object is
// destroyed. The failure is told once to the program's message notifier and the program ends
// cleanly. Run in a child process, which destroys its application.
#include "VclTestSupport.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/FreeDeferral.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace atappend {

// A component of the program's that waits for the loop when freed during a dispatch, and whose
// teardown tells the program (a handler that saves something and fails).
class Saving : public rtl::TComponent {
public:
    Saving() : rtl::TComponent(nullptr) {}
    rtl::Event<void(rtl::TObject*)> OnGoing;
    void BeforeDestruction() override
    {
        rtl::CallEvent(OnGoing, this);
        rtl::TComponent::BeforeDestruction();
    }

protected:
    bool DefersFree() const override { return true; }
};

class TeardownAtTheEnd : public ::testing::Test, public VclFixture {};

TEST_F(TeardownAtTheEnd, AFailureInWhatGoesWithTheApplicationEndsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A program that hangs at its end is ended by name after a bound.
            std::thread([] {
                std::this_thread::sleep_for(testwait::kBound);
                std::fprintf(stderr, "hung at the application's end\n");
                std::_Exit(3);
            }).detach();
            static int told = 0;
            Application->SetMessageNotifier([](const std::string&, const std::string&) { ++told; });
            auto* saving = new Saving;
            saving->OnGoing = [](rtl::TObject*) { throw rtl::Exception("无法保存设置"); };
            {
                const rtl::DispatchScope lastDispatch;
                saving->Free();
            }
            if (rtl::PendingFreeCount() != 1)
                std::_Exit(5);
            std::fprintf(stderr, "the application ends\n");
            delete QCoreApplication::instance();
            std::fprintf(stderr, "the application ended\n");
            std::_Exit(rtl::PendingFreeCount() != 0 ? 6 : told != 1 ? 7 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace atappend
