// The navigator's button hint beside the roads its own tests take: a hint whose pause runs out after
// another window took the activation, and a hint showing while the navigator or its form is hidden,
// disabled or minimised. A hint never stands over a window the user left.
#include "tests/toolkit/editors/NavigatorWithHints.h"

#include "platform/vcl/ExtCtrls.h"

#include <QGuiApplication>
#include <QWindow>

#include <functional>
#include <vector>

using namespace cx;

namespace navigator_hint_roads {

// The ways a navigator or its form leaves the user's sight while its hint shows.
struct Way {
    const char* name;
    std::function<void()> act, undo;
};

class NavigatorHintRoadsTest : public NavigatorWithHintsTest {
protected:
    // The pointer comes from beside the navigator to rest over the Prior button: the hint's
    // pause starts.
    void Rest()
    {
        const TPoint beside = ScreenOf(nav, 5, 40);
        Fixed().SetCursorPos(beside);
        vcl::input::InjectMouse(WM_MOUSEMOVE, beside, 0);
        Fixed().SetCursorPos(CentreOf(nbiPrior));
        vcl::input::InjectMouse(WM_MOUSEMOVE, CentreOf(nbiPrior), 0);
    }
    bool HintStands()
    {
        TcxNavigatorViewInfo* vi = nav->ViewInfo();
        return vi->HintShowing() && vi->ButtonHintWindow() && vi->ButtonHintWindow()->Visible();
    }
    void ExpectTheHintGoes(const std::vector<Way>& ways);
};

// The pointer rests on a button, and before the pause runs out another form of the program or
// another program takes the activation: the pause running out shows no hint over it.
TEST_F(NavigatorHintRoadsTest, APauseRunningOutAfterTheActivationWentShowsNoHint)
{
    for (bool anotherForm : {true, false}) {
        const char* name = anotherForm ? "another form" : "another program";
        ASSERT_TRUE(Activate(form)) << name;
        Rest();
        TcxNavigatorViewInfo* vi = nav->ViewInfo();
        ASSERT_TRUE(vi->HintTimer()->Enabled()) << name;
        TEdit* field = nullptr;
        TForm* second = nullptr;
        // Another program: a window of no widget stands for it (the widgets see no active window),
        // told inactive as another program's focus makes the program.
        QWindow elsewhere;
        elsewhere.setGeometry(700, 400, 120, 80);
        if (anotherForm) {
            second = ShowAnotherFormWithAField(field);
            ASSERT_TRUE(Activate(second)) << name;
        } else {
            elsewhere.show();
            elsewhere.requestActivate();
            testwait::SpinAtMost([&] { return QGuiApplication::focusWindow() == &elsewhere; }, testwait::kWindowManagerAnswer);
            ApplicationStateFromWindowSystem(false);
        }
        if (vi->HintTimer()->Enabled())
            vi->HintTimer()->TimeOut();
        EXPECT_FALSE(HintStands()) << name << ": the hint showed over the window the user works in";
        if (second) {
            second->Free();
        } else {
            ApplicationStateFromWindowSystem(true);
            elsewhere.hide();
        }
        if (vi->HintShowing())
            vi->HintActivate(false);
    }
}

void NavigatorHintRoadsTest::ExpectTheHintGoes(const std::vector<Way>& ways)
{
    for (const Way& way : ways) {
        ASSERT_TRUE(Activate(form)) << way.name;
        Rest();
        TcxNavigatorViewInfo* vi = nav->ViewInfo();
        vi->HintTimer()->TimeOut();
        ASSERT_TRUE(HintStands()) << way.name << ": no hint to begin with";
        way.act();
        vcl::DrainPostedMessages();
        // A window manager answers a minimise in its own time.
        testwait::SpinAtMost([&] { return !HintStands(); }, testwait::kWindowManagerAnswer);
        EXPECT_FALSE(HintStands()) << way.name;
        way.undo();
        vcl::DrainPostedMessages();
        if (vi->HintShowing())
            vi->HintActivate(false);
    }
}

// A hint showing goes when its navigator is disabled or its form hidden.
TEST_F(NavigatorHintRoadsTest, AHintGoesWhenItsNavigatorIsDisabledOrItsFormHidden)
{
    ExpectTheHintGoes({
        {"the navigator disabled", [&] { nav->SetEnabled(false); }, [&] { nav->SetEnabled(true); }},
        {"the form hidden", [&] { form->Hide(); }, [&] { form->Show(); }},
    });
}

// A hint showing goes when its navigator is hidden or its form minimised, as it goes when the
// navigator is disabled or its form hidden.
// Seen: the hint window stays shown over the place the navigator left (offscreen and under Xvfb
// with openbox), and over the desktop after the form was minimised (offscreen always; under openbox
// in one run of five), until the pointer moves (cosmetic).
TEST_F(NavigatorHintRoadsTest, AHintGoesWhenItsNavigatorIsHiddenOrItsFormMinimised)
{
    ExpectTheHintGoes({
        {"the navigator hidden", [&] { nav->SetVisible(false); }, [&] { nav->SetVisible(true); }},
        {"the form minimised", [&] { form->Peer()->showMinimized(); }, [&] { form->Peer()->showNormal(); }},
    });
    // So it goes when a parent of the navigator other than its form hides.
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 450, 60);
    nav->SetParent(panel);
    ExpectTheHintGoes({{"the panel holding it hidden", [&] { panel->SetVisible(false); }, [&] { panel->SetVisible(true); }}});
}

} // namespace navigator_hint_roads
