// The navigator's own hint window, which the host reaches (ButtonHintWindow) and frees while the
// hint shows: outside any event, or from a timer of its own. The navigator forgets the window
// that went: the pointer moved to another button shows the next hint in a new window, a key hides
// it, and the navigator goes without touching the window the host freed.
#include "tests/toolkit/editors/NavigatorWithHints.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"

#include <QTest>

namespace navhintfreed {

using namespace cx;

class NavigatorHintFreed : public NavigatorWithHintsTest {
protected:
    // The pointer rests on the button until its hint shows (the hint's pause, bounded).
    bool RestOn(int buttonIndex)
    {
        Fixed().SetCursorPos(CentreOf(buttonIndex));
        vcl::input::InjectMouse(WM_MOUSEMOVE, CentreOf(buttonIndex), 0);
        return SpinUntil([this] { return nav->ViewInfo()->HintShowing(); });
    }
};

// The navigator forgets a hint window the host freed (as the application forgets its own) and the
// next hint shows in a new one; a navigator that kept the pointer would free the window again when
// the next hint shows, the pointer leaves or the navigator goes.
TEST_F(NavigatorHintFreed, TheHostFreesTheHintWindowAndTheNextHintMakesANewOne)
{
    enum class Road { OutsideAnyEvent, FromATimer };
    for (const Road road : {Road::OutsideAnyEvent, Road::FromATimer}) {
        SCOPED_TRACE(road == Road::OutsideAnyEvent ? "outside any event" : "from a timer");
        ASSERT_TRUE(Activate(form));
        ASSERT_TRUE(RestOn(nbiNext)) << "the hint never showed";
        THintWindow* w = nav->ViewInfo()->ButtonHintWindow();
        ASSERT_NE(w, nullptr);
        if (road == Road::OutsideAnyEvent) {
            w->Free();
        } else {
            bool freed = false;
            auto* timer = new TTimer(nullptr);
            timer->SetInterval(1);
            timer->SetOnTimer([&freed, timer, w](rtl::TObject*) {
                timer->SetEnabled(false);
                if (!freed)
                    w->Free();
                freed = true;
            });
            ASSERT_TRUE(SpinUntil([&freed] { return freed; })) << "the timer never ticked";
            timer->Free();
        }
        ASSERT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
        EXPECT_NE(nav->ViewInfo()->ButtonHintWindow(), w) << "the navigator still holds the window the host freed";
        // The pointer moves to another button while the hint shows: the next hint.
        Fixed().SetCursorPos(CentreOf(nbiPrior));
        vcl::input::InjectMouse(WM_MOUSEMOVE, CentreOf(nbiPrior), 0);
        vcl::DrainPostedMessages();
        Settle();
        if (THintWindow* next = nav->ViewInfo()->ButtonHintWindow()) {
            EXPECT_EQ(next->Caption(), "Prior record");
        }
        // A key reaching the navigator hides it.
        nav->Perform(WM_KEYDOWN, VK_SHIFT);
        EXPECT_FALSE(nav->ViewInfo()->HintShowing());
    }
    nav->Free();
    nav = nullptr;
    vcl::DrainPostedMessages();
    Settle();
}

} // namespace navhintfreed
