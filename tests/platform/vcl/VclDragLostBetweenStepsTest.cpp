// A drag whose object, or the control the object carries, the program frees from a timer of its
// own while the user holds the drag still: no step of the drag runs then. The drag is over at once
// for whoever asks, and the rest of its end (the capture, the cursor, the source's OnEndDrag) runs
// once, at the loop's next turn or at the user's next step if that comes first, never inside the
// timer's own call.
#include "DragScene.h"
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace draglostbetweensteps {

class DragLostBetweenSteps : public ::testing::Test, public VclFixture {};

using dragscene::Scene;

// What the drag stands on goes in the timer's call: the program's object, the control it carried
// from the start, or the one the program handed it mid-drag. Asked right after, no drag runs and the
// drag's cursor shows no more (a cursor the program sets then stays); the source hears its end only
// after the timer's call, once, with no target; the capture comes back without the user moving;
// the release that follows drops nothing.
TEST_F(DragLostBetweenSteps, WhatTheDragStandsOnFreedByATimerEndsItAtOnceAndTellsTheSourceAfter)
{
    enum class Goes { TheObject, TheCarriedControl, TheControlHandedMidDrag };
    for (const auto& [what, name] : {std::pair{Goes::TheObject, "the object"},
                                     std::pair{Goes::TheCarriedControl, "the control it carries"},
                                     std::pair{Goes::TheControlHandedMidDrag, "the control handed to it mid-drag"}}) {
        SCOPED_TRACE(name);
        const Goes goes = what;
        Scene s;
        if (goes == Goes::TheCarriedControl)
            s.carried = s.other;
        ASSERT_TRUE(s.DragOverTheTarget());
        if (goes == Goes::TheControlHandedMidDrag)
            s.made->Control = s.other;
        bool draggingAfter = true;
        bool anyDragAfter = true;
        std::size_t endsInTheTick = 99;
        TCursor cursorAfter = crDrag;
        s.OnATimerTick([&] {
            if (goes == Goes::TheObject)
                s.FreeTheObject();
            else
                s.other->Free();
            draggingAfter = s.source->Dragging();
            anyDragAfter = Mouse->IsDragging();
            endsInTheTick = s.ends.size();
            cursorAfter = Screen->Cursor();
            // The program's own work after it shows its own cursor.
            Screen->SetCursor(crHourGlass);
        });
        EXPECT_FALSE(draggingAfter);
        EXPECT_FALSE(anyDragAfter);
        EXPECT_EQ(cursorAfter, crDefault) << "the drag's cursor showed after the drag was over";
        EXPECT_EQ(endsInTheTick, 0u) << "the source heard its end inside the timer's call";
        EXPECT_TRUE(SpinUntil([&] { return !s.ends.empty(); })) << "the drag's end never ran";
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Screen->Cursor(), crHourGlass) << "the drag's end took the program's cursor";
        Screen->SetCursor(crDefault);
        QTest::mouseMove(s.form->Peer(), QPoint(230, 34));
        s.Release();
        Settle();
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_TRUE(s.dropped.empty());
    }
}

// The object carries one control at the start and another from mid-drag on: the one it carries
// now is watched. The first one freed leaves the drag going, and its drop shows the target the
// control carried now.
TEST_F(DragLostBetweenSteps, AControlTheObjectNoLongerCarriesMayGo)
{
    Scene s;
    s.carried = s.other;
    ASSERT_TRUE(s.DragOverTheTarget());
    s.made->Control = s.source;
    s.OnATimerTick([&] { s.other->Free(); });
    Settle();
    EXPECT_TRUE(s.source->Dragging());
    QTest::mouseMove(s.form->Peer(), QPoint(230, 34));
    s.Release();
    EXPECT_EQ(s.dropped, std::vector<rtl::TObject*>{s.source});
    EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{s.target});
}

// Another road reaches the end before the loop's turn does: the user's move or Escape, both
// arriving in the timer's call right after the free, or a new drag the program begins there. The
// drag ends once; the end posted for it finds it over and leaves alone the drag begun since.
TEST_F(DragLostBetweenSteps, AnEndReachedFirstByAnotherRoadIsTheOnlyOne)
{
    enum class First { AMove, Escape, ANewDrag };
    for (const auto& [road, name] : {std::pair{First::AMove, "a move"}, std::pair{First::Escape, "Escape"},
                                      std::pair{First::ANewDrag, "a new drag"}}) {
        SCOPED_TRACE(name);
        const First first = road;
        Scene s;
        std::vector<rtl::TObject*> otherEnds;
        s.other->OnEndDrag = [&](rtl::TObject*, rtl::TObject* to, int, int) { otherEnds.push_back(to); };
        ASSERT_TRUE(s.DragOverTheTarget());
        bool turned = false;
        std::size_t endsInTheTick = 99;
        s.OnATimerTick([&] {
            s.FreeTheObject();
            switch (first) {
            case First::AMove: QTest::mouseMove(s.form->Peer(), QPoint(230, 34)); break;
            case First::Escape: QTest::keyClick(s.source->Peer(), Qt::Key_Escape); break;
            case First::ANewDrag: s.other->BeginDrag(true); break;
            }
            endsInTheTick = s.ends.size();
            // Queued behind the end the free posted: once it ran, so did that end.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { turned = true; }, Qt::QueuedConnection);
        });
        EXPECT_EQ(endsInTheTick, 1u) << "the road that came first did not end the drag";
        EXPECT_TRUE(SpinUntil([&] { return turned; })) << "the loop never turned after the timer's call";
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        if (first == First::ANewDrag) {
            EXPECT_TRUE(s.other->Dragging()) << "the old drag's end ended the new one";
            EXPECT_TRUE(otherEnds.empty());
            QTest::mouseMove(s.form->Peer(), QPoint(230, 34));
            s.Release();
            EXPECT_EQ(otherEnds, std::vector<rtl::TObject*>{s.target});
        } else {
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_FALSE(Mouse->IsDragging());
        }
    }
}

} // namespace draglostbetweensteps
