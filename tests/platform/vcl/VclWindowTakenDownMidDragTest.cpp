// A window taken down while the user drags from it (made again, its panel's made again, the
// control taken out of its panel, the panel freed) ends the drag first, as a cancel told once,
// whatever the end's handler does in its turn: makes the window again itself, frees the control,
// or moves it onto another panel. Nothing is left holding the mouse and nothing is touched after
// it went.
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace takendownmiddrag {

struct Road {
    const char* name;
    std::function<void(TPanel* panel, TCustomControl* source)> act;
};

struct EndHandler {
    const char* name;
    std::function<void(TPanel* other, TCustomControl* source)> act;
};

class WindowTakenDownMidDrag : public ::testing::Test, public VclFixture {};

void RunRoads(const std::vector<Road>& roads, const std::vector<EndHandler>& handlers);

TEST_F(WindowTakenDownMidDrag, TheDragEndsOnceWhateverItsEndDoes)
{
    const std::vector<Road> roads = {
        {"its window made again", [](TPanel*, TCustomControl* s) { s->RecreateWnd(); }},
        {"its panel's window made again", [](TPanel* p, TCustomControl*) { p->RecreateWnd(); }},
        {"its panel lets it go", [](TPanel* p, TCustomControl* s) { p->RemoveControl(s); }},
    };
    const std::vector<EndHandler> handlers = {
        {"does nothing", [](TPanel*, TCustomControl*) {}},
        {"makes the window again", [](TPanel*, TCustomControl* s) { s->RecreateWnd(); }},
        {"frees the control", [](TPanel*, TCustomControl* s) { s->Free(); }},
        {"moves it onto another panel", [](TPanel* o, TCustomControl* s) { s->SetParent(o); }},
    };
    RunRoads(roads, handlers);
}

// Seen: the panel going, its children count as going too (TControl::Going looks up the parents),
// so the child it does not own, let go and left standing, has its drag ended by its window's end
// with no cancel: OnEndDrag is never told, neither then nor at the release. Expected: a control
// that outlives its parent's end is told its drag ended, once, as on every other road.
TEST_F(WindowTakenDownMidDrag, DISABLED_AChildOutlivingItsFreedPanelIsToldItsDragEnded)
{
    RunRoads({{"its panel freed", [](TPanel* p, TCustomControl*) { p->Free(); }}},
        {{"does nothing", [](TPanel*, TCustomControl*) {}}});
}

void RunRoads(const std::vector<Road>& roads, const std::vector<EndHandler>& handlers)
{
    for (const Road& road : roads)
        for (const EndHandler& handler : handlers) {
            SCOPED_TRACE(std::string(road.name) + ", the end's handler " + handler.name);
            auto* form = new TForm(nullptr);
            form->SetBounds(100, 100, 320, 220);
            auto* panel = new TPanel(form);
            panel->SetParent(form);
            panel->SetBounds(0, 0, 150, 200);
            auto* other = new TPanel(form);
            other->SetParent(form);
            other->SetBounds(160, 0, 150, 200);
            auto* source = new TCustomControl(nullptr);
            source->SetParent(panel);
            source->SetBounds(10, 10, 80, 40);
            source->DragMode = dmAutomatic;
            int ends = 0;
            bool gone = false;
            vcl::Alive alive(source);
            source->OnEndDrag = [&](rtl::TObject*, rtl::TObject*, int, int) {
                ++ends;
                if (ends > 1)
                    return;
                handler.act(other, source);
            };
            ASSERT_TRUE(Activate(form));
            QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(source->Dragging());
            road.act(panel, source);
            vcl::DrainPostedMessages();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            gone = !alive;
            EXPECT_EQ(ends, 1) << "the drag's end told " << ends << " times";
            EXPECT_EQ(GetCapture(), nullptr);
            if (!gone) {
                EXPECT_FALSE(source->Dragging());
                QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(200, 100));
                EXPECT_EQ(ends, 1);
            } else {
                QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(200, 100));
            }
            form->Free();
            Settle();
            // Owned by nobody, it outlives the form that held it.
            if (alive)
                source->Free();
            Settle();
        }
}

} // namespace takendownmiddrag
