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

// A child its panel does not own outlives the panel's Free: while the panel is going the child
// counts as going too (its windows take nothing from the queue), yet its drag is told its end, as
// on every other road, also when the Free waits for a handler's end, and whatever the end does.
TEST_F(WindowTakenDownMidDrag, AChildOutlivingItsFreedPanelIsToldItsDragEnded)
{
    RunRoads({{"its panel freed", [](TPanel* p, TCustomControl*) { p->Free(); }},
                 {"its panel freed while a handler runs",
                     [](TPanel* p, TCustomControl*) {
                         const rtl::DispatchScope dispatch;
                         p->Free();
                     }}},
        {{"does nothing", [](TPanel*, TCustomControl*) {}},
            {"makes the window again", [](TPanel*, TCustomControl* s) { s->RecreateWnd(); }},
            {"frees the control", [](TPanel*, TCustomControl* s) { s->Free(); }},
            {"moves it onto another panel", [](TPanel* o, TCustomControl* s) { s->SetParent(o); }}});
}

// Whether the dragged child is told follows what becomes of it, not where it sits: owned by the
// panel it goes with it and hears nothing (nor is anything of it touched once it went); owned by
// the form it stands alone after the panel and is told.
TEST_F(WindowTakenDownMidDrag, APanelFreedMidDragTellsOnlyTheChildThatOutlivesIt)
{
    struct Case {
        const char* name;
        bool panelOwnsIt;
        bool inHandler;
    };
    for (const Case& c : {Case{"owned by the panel, freed at once", true, false},
             Case{"owned by the panel, freed while a handler runs", true, true},
             Case{"owned by the form, freed at once", false, false},
             Case{"owned by the form, freed while a handler runs", false, true}}) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 220);
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 150, 200);
        auto* source = new TCustomControl(c.panelOwnsIt ? static_cast<rtl::TComponent*>(panel) : form);
        source->SetParent(panel);
        source->SetBounds(10, 10, 80, 40);
        source->DragMode = dmAutomatic;
        int ends = 0;
        vcl::Alive alive(source);
        source->OnEndDrag = [&](rtl::TObject*, rtl::TObject*, int, int) { ++ends; };
        ASSERT_TRUE(Activate(form));
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(source->Dragging());
        if (c.inHandler) {
            const rtl::DispatchScope dispatch;
            panel->Free();
        } else {
            panel->Free();
        }
        vcl::DrainPostedMessages();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        EXPECT_EQ(bool(alive), !c.panelOwnsIt);
        EXPECT_EQ(ends, c.panelOwnsIt ? 0 : 1);
        EXPECT_EQ(GetCapture(), nullptr);
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(200, 100));
        EXPECT_EQ(ends, c.panelOwnsIt ? 0 : 1);
        form->Free();
        Settle();
    }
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
