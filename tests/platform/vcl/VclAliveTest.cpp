// The one spelling for "did my object go?": an Alive answers false once its object's token
// expired (a control withdrawn by a Free inside a dispatch, too), Fire fires nothing of an object
// that went and answers whether it lives afterwards (an object without a token that defers its
// release counts as gone once its Free waits), and an UndoScope undoes its step on every way
// out of the scope only while its object lives (always, for a step on no object: vcl::Unwatched).
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Unwatched.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Anything holding a token, as a data controller does.
struct Holder {
    const vcl::LifeToken& Life() const { return life; }
    vcl::LifeToken life;
};

class VclAliveTest : public ::testing::Test, public VclFixture {
};

TEST_F(VclAliveTest, UndoScopeUndoesOnEveryWayOutWhileItsObjectLives)
{
    struct Case {
        const char* how;
        std::function<void(Holder&, vcl::UndoScope<std::function<void()>>&)> body;
        bool undone;
    };
    const Case cases[] = {
        {"the scope ends", [](Holder&, auto&) {}, true},
        {"an exception leaves the scope", [](Holder&, auto&) { throw rtl::Exception("failed"); }, true},
        {"the object went inside the scope", [](Holder& h, auto&) { h.life.Expire(); }, false},
        {"the object went, then an exception", [](Holder& h, auto&) {
             h.life.Expire();
             throw rtl::Exception("failed");
         }, false},
        {"the step was dismissed", [](Holder&, auto& scope) { scope.Dismiss(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Holder holder;
        int undone = 0;
        try {
            vcl::UndoScope<std::function<void()>> scope(&holder, [&] { ++undone; });
            c.body(holder, scope);
        } catch (const rtl::Exception&) {
        }
        EXPECT_EQ(undone, c.undone ? 1 : 0);
    }
    // A step on no object a handler can free is undone on both ways out, unless dismissed.
    for (const std::string how : {"ends", "fails", "dismissed"}) {
        SCOPED_TRACE(how);
        int undone = 0;
        try {
            vcl::UndoScope scope(vcl::Unwatched(), [&] { ++undone; });
            if (how == "fails")
                throw rtl::Exception("failed");
            if (how == "dismissed")
                scope.Dismiss();
        } catch (const rtl::Exception&) {
        }
        EXPECT_EQ(undone, how == "dismissed" ? 0 : 1);
    }
}

TEST_F(VclAliveTest, AnUndoFailingWhileAnExceptionLeavesGoesToTheHandlerAndTheFirstGoesOn)
{
    Holder holder;
    std::string caught;
    try {
        const vcl::UndoScope undo(&holder, [] { throw rtl::Exception("undo failed"); });
        throw rtl::Exception("work failed");
    } catch (const rtl::Exception& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "work failed");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("undo failed", 0), 0u) << shown[0];

    // Without an exception leaving, the undo's own failure is the scope's.
    EXPECT_THROW({ const vcl::UndoScope undo(&holder, [] { throw rtl::Exception("undo failed"); }); }, rtl::Exception);
}

TEST_F(VclAliveTest, FireAnswersWhetherTheControlLivesAndOneThatWentFiresNothing)
{
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    int calls = 0;
    button->OnClick = [&](rtl::TObject*) {
        ++calls;
        button->Free();
    };
    {
        const rtl::DispatchScope dispatch;   // a handler's Free withdraws the button at once
        const vcl::Alive alive(button);
        EXPECT_TRUE(alive);
        EXPECT_FALSE(vcl::Fire(button, button->OnClick, button));
        EXPECT_FALSE(alive);
        EXPECT_FALSE(vcl::Alive(button));   // one taken after it went
        EXPECT_FALSE(vcl::Fire(button, button->OnClick, button));
        EXPECT_EQ(calls, 1);
    }
    // It goes once the event loop turns.
    EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
    EXPECT_FALSE(vcl::Alive(static_cast<TControl*>(nullptr)));
    EXPECT_FALSE(vcl::Alive());
    form->Free();
}

// A menu item holds no token but defers its release: its waiting Free is what Fire watches, so
// the code after the firing stops and a second firing calls nothing. An object of no kind the
// platform watches fires and is taken to live; no object at all fires nothing.
TEST_F(VclAliveTest, FireWatchesAnObjectThatWaitsToGoWithoutAToken)
{
    auto* item = new TMenuItem(nullptr);
    int calls = 0;
    item->OnClick = [&](rtl::TObject*) {
        ++calls;
        item->Free();
    };
    {
        const rtl::DispatchScope dispatch;
        EXPECT_FALSE(vcl::Fire(item, item->OnClick, item));
        EXPECT_TRUE(rtl::FreePending(item));
        EXPECT_FALSE(vcl::Fire(item, item->OnClick, item));
        EXPECT_EQ(calls, 1);
    }
    EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));

    struct Plain {
    } plain;
    int plainCalls = 0;
    const rtl::Event<void(int)> event = [&](int) { ++plainCalls; };
    EXPECT_TRUE(vcl::Fire(&plain, event, 1));
    EXPECT_FALSE(vcl::Fire(static_cast<const Plain*>(nullptr), event, 1));
    EXPECT_EQ(plainCalls, 1);
}

} // namespace
