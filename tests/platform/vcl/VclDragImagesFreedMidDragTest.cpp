// What a drag holds of the program's while it goes: the picture it shows, an image list of the
// program's (its source's GetDragImages), and the drag object the program made in OnStartDrag. A
// handler of the program frees one of them while the drag goes on (the target's OnDragOver, a
// timer of the program's): its going must reach the drag, so that the pointer's next moves and the
// drop run over nothing freed, and the drop is made as if the picture had never been there.
#include "DragStage.h"
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dragimagesfreed {

using dragstage::Spot;

enum class Frees { TheTargetsDragOver, AProgramsTimer };

class DragImagesFreedMidDrag : public ::testing::Test, public VclFixture {};

// The list freed by the road while the pointer is over the target; then moves, and a drop. The
// drag goes on without its picture (it never moves the freed list's window) and drops where it is
// released.
TEST_F(DragImagesFreedMidDrag, TheDragGoesOnAndDropsOverNothingFreed)
{
    for (const auto& [road, name] : {std::pair{Frees::TheTargetsDragOver, "the target's OnDragOver"},
                                     std::pair{Frees::AProgramsTimer, "a timer of the program's"}}) {
        SCOPED_TRACE(name);
        const Frees frees = road;
        const dragstage::Stage stage;
        auto* const form = stage.form;
        auto* const source = stage.source;
        auto* const target = stage.target;
        auto* images = dragstage::APicture();
        source->images = images;
        source->OnMouseDown = [source](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
        int drops = 0;
        bool freed = false;
        const auto freeTheList = [&] {
            if (freed)
                return;
            freed = true;
            source->images = nullptr;   // the program's own pointer goes with it
            images->Free();
        };
        target->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
            accept = true;
            if (frees == Frees::TheTargetsDragOver)
                freeTheList();
        };
        target->OnDragDrop = [&](rtl::TObject*, rtl::TObject*, int, int) { ++drops; };
        ASSERT_TRUE(Activate(form));
        ASSERT_TRUE(stage.Press());
        stage.MoveOverTheTarget([&] { ASSERT_NE(images->DragWindow(), nullptr) << "the drag shows no picture"; });
        ASSERT_FALSE(HasFatalFailure());
        if (frees == Frees::AProgramsTimer) {
            auto* timer = new TTimer(nullptr);
            timer->SetInterval(1);
            timer->SetOnTimer([&, timer](rtl::TObject*) {
                timer->SetEnabled(false);
                freeTheList();
            });
            EXPECT_TRUE(SpinUntil([&] { return freed; })) << "the timer never ticked";
            timer->Free();
        }
        ASSERT_TRUE(freed);
        QTest::mouseMove(form->Peer(), QPoint(225, 32));
        QTest::mouseMove(form->Peer(), QPoint(230, 34));
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(230, 34));
        EXPECT_FALSE(source->Dragging());
        EXPECT_EQ(drops, 1);
        form->Free();
        Settle();
    }
}

// What the drag carries of the program's goes mid-drag: the drag object the program made in its
// source's OnStartDrag (which it frees itself, in OnEndDrag by custom) freed early instead, or the
// control a control's drag object carries. The drag stands on it: it ends at its next step, as a
// cancel, and the source (which lives) hears its end once, with no target; it never looks into
// the freed object (which control it carries, its cursor) nor shows the drop side a freed control.
// An object freed by the drop's own handler leaves the drop made: the source hears the target.
TEST_F(DragImagesFreedMidDrag, ADragObjectOfTheProgramsFreedByTheTargetEndsTheDragOverNothingFreed)
{
    enum class Road { TargetsDragOver, ProgramBetweenMoves, TargetsDragDrop, CarriedControlBetweenMoves };
    const struct {
        Road road;
        const char* name;
        bool dropped;
    } cases[] = {
        {Road::TargetsDragOver, "the object, by the target's OnDragOver", false},
        {Road::ProgramBetweenMoves, "the object, by the program between two moves (a timer's tick)", false},
        {Road::TargetsDragDrop, "the object, by the target's OnDragDrop", true},
        {Road::CarriedControlBetweenMoves, "the control the object carries, by the program between two moves", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const dragstage::Stage stage;
        auto* const form = stage.form;
        auto* const source = stage.source;
        auto* const target = stage.target;
        // The control the object carries, when it is not the source: an item's owner, say.
        auto* carried = new Spot(form);
        carried->SetParent(form);
        carried->SetBounds(100, 100, 20, 20);
        TDragObject* made = nullptr;
        source->OnStartDrag = [&](rtl::TObject*, TDragObject*& object) {
            made = new TDragControlObject(c.road == Road::CarriedControlBetweenMoves ? static_cast<TControl*>(carried) : source);
            object = made;
        };
        source->OnMouseDown = [source](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
        std::vector<rtl::TObject*> ends;
        source->OnEndDrag = [&](rtl::TObject*, rtl::TObject* to, int, int) { ends.push_back(to); };
        bool freed = false;
        const auto freeTheObject = [&] {
            if (!freed && made) {
                freed = true;
                made->Free();
                made = nullptr;
            }
        };
        int drops = 0;
        // (A control's drag object shows the drop side the control as the drag's source.)
        target->OnDragOver = [&](rtl::TObject*, rtl::TObject* from, int, int, TDragState, bool& accept) {
            EXPECT_TRUE(from == source || from == carried) << "the drop side was shown no control of the drag's";
            accept = true;
            if (c.road == Road::TargetsDragOver)
                freeTheObject();
        };
        target->OnDragDrop = [&](rtl::TObject*, rtl::TObject*, int, int) {
            ++drops;
            if (c.road == Road::TargetsDragDrop)
                freeTheObject();
        };
        ASSERT_TRUE(Activate(form));
        ASSERT_TRUE(stage.Press());
        stage.MoveOverTheTarget();
        if (c.road == Road::ProgramBetweenMoves)
            freeTheObject();
        if (c.road == Road::CarriedControlBetweenMoves) {
            carried->Free();   // outside any dispatch: gone at once
            carried = nullptr;
            freed = true;
        }
        if (c.road != Road::TargetsDragDrop) {
            ASSERT_TRUE(freed) << "the target was never asked";
            QTest::mouseMove(form->Peer(), QPoint(225, 32));
            EXPECT_FALSE(source->Dragging()) << "the drag went on with what it carries gone";
        }
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(225, 32));
        EXPECT_FALSE(source->Dragging());
        EXPECT_TRUE(freed);
        EXPECT_EQ(drops, c.dropped ? 1 : 0);
        EXPECT_EQ(ends, std::vector<rtl::TObject*>{c.dropped ? target : nullptr}) << "the source heard its end otherwise than once";
        if (made)
            made->Free();   // the program's own, when nothing freed it early
        form->Free();
        Settle();
    }
}

} // namespace dragimagesfreed
