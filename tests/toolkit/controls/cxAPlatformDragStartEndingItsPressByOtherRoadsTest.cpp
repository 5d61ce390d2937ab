// A platform drag whose start ends the press it stands on, by the roads beside the user's press in
// a plain panel: a toolkit control (its own drag object made after the program's start handler), the drag begun by the program from a timer and outside any event
// while the button is held, and endings beside hiding: the control given another showing parent,
// its parent panel freed, its form disabled. Whatever ended the press, the drag is
// a cancel before it takes the mouse: no drag, no capture, its end told once with no target while
// the control lives, no drag object left behind, and nothing dropped at the user's next click.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "toolkit/controls/cxControlsDragDrop.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "tests/common/DropTargetFixture.h"
#include "tests/common/Waits.h"

#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace otherstartroads {

using counteddrag::liveDragObjects;

enum class Source { Panel, ToolkitControl };
enum class Call { OnThePress, FromATimer, OutsideAnyEvent };

struct Action {
    const char* name;
    std::function<void(TControl* c, TPanel* holder, TPanel* other, TForm* form)> act;
    bool frees = false;
    // Inside a parent that goes, the control counts as going with it (as during any drag) and is
    // told nothing more, though it lives on unparented.
    bool goes = false;
};

class APlatformDragStartEndingItsPress : public DropTargetTest {
protected:
    // One row: a fresh source of its kind in its own panel, pressed; the drag begun by `call`; the
    // start's handler does `action`; then the user lets go over the target and clicks there again.
    void Play(Source source, Call call, const Action& action)
    {
        SCOPED_TRACE(std::string(source == Source::Panel ? "a panel" : "a toolkit control") +
                     (call == Call::OnThePress   ? ", begun on the press, "
                      : call == Call::FromATimer ? ", begun from a timer, "
                                                 : ", begun outside any event, ") +
                     action.name);
        form->SetEnabled(true);
        ASSERT_TRUE(Activate(form));
        drops = 0;
        auto* holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(0, 0, 140, 150);
        auto* other = new TPanel(form);
        other->SetParent(form);
        other->SetBounds(140, 0, 140, 150);
        TControl* c = nullptr;
        if (source == Source::Panel)
            c = new TPanel(form);
        else
            c = new counteddrag::PlatformDraggedControl(form);
        c->SetParent(holder);
        c->SetBounds(10, 10, 100, 80);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->HandleNeeded();
        const vcl::Alive alive(c);
        const vcl::Alive holderAlive(holder);
        std::vector<rtl::TObject*> ends;
        bool started = false;
        c->OnStartDrag = [&](rtl::TObject*, TDragObject*&) {
            if (started)
                return;
            started = true;
            action.act(c, holder, other, form);
        };
        c->OnEndDrag = [&ends](rtl::TObject*, rtl::TObject* t, int, int) { ends.push_back(t); };
        if (call == Call::OnThePress)
            c->OnMouseDown = [c](rtl::TObject*, TMouseButton, TShiftState, int, int) { c->BeginDrag(true, 4); };
        Fixed().ticks += 1000;
        const TPoint at = ScreenOf(c, 20, 20);
        Fixed().SetCursorPos(at);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
        if (call == Call::FromATimer) {
            auto* timer = new TTimer(form);
            timer->SetInterval(1);
            timer->SetOnTimer([timer, c, alive](rtl::TObject*) {
                timer->SetEnabled(false);
                if (alive)
                    c->BeginDrag(true, 4);
            });
            EXPECT_TRUE(SpinUntil([&] { return started; }));
            timer->Free();
        } else if (call == Call::OutsideAnyEvent) {
            c->BeginDrag(true, 4);
        }
        vcl::DrainPostedMessages();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        EXPECT_TRUE(started);
        EXPECT_EQ(bool(alive), !action.frees);
        if (alive) {
            EXPECT_FALSE(c->Dragging());
            EXPECT_EQ(ends, action.goes ? std::vector<rtl::TObject*>{} : std::vector<rtl::TObject*>{nullptr});
        } else {
            EXPECT_TRUE(ends.empty());
        }
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(liveDragObjects, 0) << "a drag object left behind";
        form->SetEnabled(true);
        LetGoOverTheTargetAndClickThere();
        EXPECT_EQ(drops, 0);
        EXPECT_EQ(ends.size(), action.frees || action.goes ? 0u : 1u);
        EXPECT_EQ(GetCapture(), nullptr);
        if (alive)
            c->Free();
        if (holderAlive)
            holder->Free();
        other->Free();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        liveDragObjects = 0;   // each row tells its own
    }

};

const std::vector<Action>& Actions()
{
    static const std::vector<Action> actions = {
        {"it is hidden", [](TControl* c, TPanel*, TPanel*, TForm*) { c->SetVisible(false); }},
        {"it is freed", [](TControl* c, TPanel*, TPanel*, TForm*) { c->Free(); }, true},
        {"it is given another showing parent", [](TControl* c, TPanel*, TPanel* o, TForm*) { c->SetParent(o); }},
        {"its parent panel is freed", [](TControl*, TPanel* h, TPanel*, TForm*) { h->Free(); }, false, true},
        {"its form is disabled", [](TControl*, TPanel*, TPanel*, TForm* f) { f->SetEnabled(false); }},
    };
    return actions;
}

TEST_F(APlatformDragStartEndingItsPress, EndsAsACancelBeforeItTakesTheMouse)
{
    Fixed().dragThreshold = 4;
    for (const Source source : {Source::Panel, Source::ToolkitControl})
        for (const Call call : {Call::OnThePress, Call::FromATimer, Call::OutsideAnyEvent})
            for (const Action& action : Actions())
                Play(source, call, action);
}

} // namespace otherstartroads
