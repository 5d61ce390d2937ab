// What a drag holds of the program's while it goes: the picture it shows, an image list of the
// program's (its source's GetDragImages), and the drag object the program made in OnStartDrag. A
// handler of the program frees one of them while the drag goes on (the target's OnDragOver, a
// timer of the program's): its going must reach the drag, so that the pointer's next moves and the
// drop run over nothing freed, and the drop is made as if the picture had never been there.
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dragimagesfreed {

class Source : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TDragImageList* images = nullptr;
    TDragImageList* GetDragImages() override { return images; }
};

class Spot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

enum class Frees { TheTargetsDragOver, AProgramsTimer };

class DragImagesFreedMidDrag : public ::testing::Test, public VclFixture {};

// The list freed by the road while the pointer is over the target; then moves, and a drop.
// Seen, by both roads: the drag keeps its own pointer to the list and moves the freed list's
// picture at the pointer's next move (a member call on a freed object), then ends its drag at the
// release: the list's going never reaches the drag.
TEST_F(DragImagesFreedMidDrag, TheDragGoesOnAndDropsOverNothingFreed)
{
    for (const auto& [road, name] : {std::pair{Frees::TheTargetsDragOver, "the target's OnDragOver"},
                                     std::pair{Frees::AProgramsTimer, "a timer of the program's"}}) {
        SCOPED_TRACE(name);
        const Frees frees = road;
        auto* form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        auto* source = new Source(form);
        source->SetParent(form);
        source->SetBounds(10, 10, 60, 40);
        auto* target = new Spot(form);
        target->SetParent(form);
        target->SetBounds(200, 10, 60, 40);
        auto* images = new TDragImageList(nullptr);
        images->SetWidth(8);
        images->SetHeight(8);
        TBitmap picture;
        picture.SetSize(8, 8);
        images->Add(&picture, nullptr);
        ASSERT_TRUE(images->SetDragImage(0, 2, 3));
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
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(source->Dragging());
        QTest::mouseMove(form->Peer(), QPoint(120, 30));
        ASSERT_NE(images->DragWindow(), nullptr) << "the drag shows no picture";
        QTest::mouseMove(form->Peer(), QPoint(220, 30));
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

// The drag object the program made in its source's OnStartDrag (which the program frees itself,
// in OnEndDrag by custom) freed early instead, by the target's OnDragOver. Seen: the drag goes on
// with the freed object: the drop side's next notice looks into it (which control it carries), and
// the drag writes to it and asks it for its cursor at the pointer's next move and at the drop.
TEST_F(DragImagesFreedMidDrag, ADragObjectOfTheProgramsFreedByTheTargetEndsTheDragOverNothingFreed)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(100, 100, 300, 200);
    auto* source = new Source(form);
    source->SetParent(form);
    source->SetBounds(10, 10, 60, 40);
    auto* target = new Spot(form);
    target->SetParent(form);
    target->SetBounds(200, 10, 60, 40);
    TDragObject* made = nullptr;
    source->OnStartDrag = [&made, source](rtl::TObject*, TDragObject*& object) {
        made = new TDragControlObject(source);
        object = made;
    };
    source->OnMouseDown = [source](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
    bool freed = false;
    // (A control's drag object shows the drop side the control as the drag's source.)
    target->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
        accept = true;
        if (!freed && made) {
            freed = true;
            made->Free();
            made = nullptr;
        }
    };
    ASSERT_TRUE(Activate(form));
    QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(source->Dragging());
    QTest::mouseMove(form->Peer(), QPoint(120, 30));
    QTest::mouseMove(form->Peer(), QPoint(220, 30));
    ASSERT_TRUE(freed) << "the target was never asked";
    QTest::mouseMove(form->Peer(), QPoint(225, 32));
    QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(225, 32));
    EXPECT_FALSE(source->Dragging());
    form->Free();
    Settle();
}

} // namespace dragimagesfreed
