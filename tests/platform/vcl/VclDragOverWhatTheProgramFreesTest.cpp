// The drag stands on what the program may free while it goes (its object, the control the object
// carries, the image list, the source, the panel of a source that outlives it). These cases take
// roads beside the plain ones: the end reached by Escape or by the loss of the capture after the
// object went, the object and the source freed in one handler, a new image list given after the
// old one went, an end handler that frees the panel whose Free told it.
#include "DragStage.h"
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dragoverfreed {

using dragstage::APicture;
using dragstage::Source;
using dragstage::Spot;

class DragOverWhatTheProgramFrees : public ::testing::Test, public VclFixture {};

// A form with a source on the left and a target that accepts on the right; the source's drag
// object is the program's own (made in OnStartDrag), its ends counted.
struct Scene : dragstage::Stage {
    TDragObject* made = nullptr;
    std::vector<rtl::TObject*> ends;
    int drops = 0;

    Scene()
    {
        source->OnStartDrag = [this](rtl::TObject*, TDragObject*& object) {
            made = new TDragControlObject(source);
            object = made;
        };
        source->OnMouseDown = [this](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
        source->OnEndDrag = [this](rtl::TObject*, rtl::TObject* to, int, int) { ends.push_back(to); };
        target->OnDragOver = [](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        target->OnDragDrop = [this](rtl::TObject*, rtl::TObject*, int, int) { ++drops; };
    }
    void FreeTheObject()
    {
        if (made) {
            TDragObject* o = made;
            made = nullptr;
            o->Free();
        }
    }
    // Pressed on the source and moved over the target.
    bool DragOverTheTarget()
    {
        if (!Activate(form))
            return false;
        source->SetFocus();
        if (!Press())
            return false;
        MoveOverTheTarget();
        return source->Dragging();
    }
    ~Scene()
    {
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(225, 32));
        FreeTheObject();
        form->Free();
        Settle();
    }
};

// The object freed by a timer of the program's, then the drag reaches its end by a road that is
// no move: Escape to the focused window, the capture taken by the program, a box opening. The
// drag ends as a cancel at that step, over nothing freed, its source told once with no target.
TEST_F(DragOverWhatTheProgramFrees, AnObjectFreedByATimerEndsTheDragAtEscapeOrTheCapturesLoss)
{
    enum class End { Escape, ReleaseCapture, ABoxOpens, TheProgramsEndDrag };
    for (const auto& [end, name] : {std::pair{End::Escape, "Escape"}, std::pair{End::ReleaseCapture, "ReleaseCapture"},
                                    std::pair{End::ABoxOpens, "a box opening"},
                                    std::pair{End::TheProgramsEndDrag, "the program's EndDrag(true)"}}) {
        SCOPED_TRACE(name);
        Scene s;
        ASSERT_TRUE(s.DragOverTheTarget());
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&, timer](rtl::TObject*) {
            timer->SetEnabled(false);
            s.FreeTheObject();
        });
        EXPECT_TRUE(SpinUntil([&] { return s.made == nullptr; })) << "the timer never ticked";
        timer->Free();
        switch (end) {
        case End::Escape: {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Escape);
            break;
        }
        case End::ReleaseCapture: ReleaseCapture(); break;
        case End::TheProgramsEndDrag: s.source->EndDrag(true); break;
        case End::ABoxOpens: {
            auto* box = new TForm(nullptr);
            box->SetBounds(120, 120, 100, 60);
            CloseOnceSeen(box, [] {}, [] { return true; });
            EXPECT_EQ(box->ShowModal(), mrOk);
            box->Free();
            break;
        }
        }
        EXPECT_FALSE(s.source->Dragging());
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_EQ(s.drops, 0);
    }
}

// One handler frees both what the drag stands on: the source and the program's object, in either
// order, from the target's OnDragOver (a dispatch: both frees wait) and from the program between
// moves (outside any: both at once). The drag ends; the source is told nothing (it went), and
// nothing freed is touched by the moves and the release that follow.
TEST_F(DragOverWhatTheProgramFrees, TheSourceAndTheObjectFreedTogetherEndTheDragOverNothingFreed)
{
    for (const bool inTheTarget : {true, false})
        for (const bool objectFirst : {true, false}) {
            SCOPED_TRACE(std::string(inTheTarget ? "the target's OnDragOver" : "the program between moves") +
                         (objectFirst ? ", the object first" : ", the source first"));
            Scene s;
            bool freed = false;
            const auto freeBoth = [&] {
                if (freed)
                    return;
                freed = true;
                Source* source = s.source;
                s.source = nullptr;
                if (objectFirst)
                    s.FreeTheObject();
                source->Free();
                if (!objectFirst)
                    s.FreeTheObject();
            };
            if (inTheTarget)
                s.target->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
                    accept = true;
                    freeBoth();
                };
            ASSERT_TRUE(Activate(s.form));
            ASSERT_TRUE(s.Press());
            s.MoveOverTheTarget();
            if (!inTheTarget)
                freeBoth();
            ASSERT_TRUE(freed);
            QTest::mouseMove(s.form->Peer(), QPoint(225, 32));
            QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(225, 32));
            vcl::DrainPostedMessages();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            EXPECT_TRUE(s.ends.empty()) << "the freed source heard its end";
            EXPECT_EQ(s.drops, 0);
            EXPECT_EQ(GetCapture(), nullptr);
        }
}

// The program frees its object in OnEndDrag, as is the custom, on every end: a drop, a cancel
// by Escape, and a cancel after the target's OnDragOver freed the source's carried object early
// (the end handler then has nothing more to free). Each object is freed once.
TEST_F(DragOverWhatTheProgramFrees, AnEndHandlerThatFreesTheObjectFreesItOnce)
{
    enum class End { Drop, Escape, FreedEarly };
    for (const auto& [end, name] : {std::pair{End::Drop, "a drop"}, std::pair{End::Escape, "Escape"},
                                    std::pair{End::FreedEarly, "freed early by the target"}}) {
        SCOPED_TRACE(name);
        Scene s;
        s.source->OnEndDrag = [&](rtl::TObject*, rtl::TObject* to, int, int) {
            s.ends.push_back(to);
            s.FreeTheObject();
        };
        if (end == End::FreedEarly)
            s.target->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
                accept = true;
                s.FreeTheObject();
            };
        ASSERT_TRUE(Activate(s.form));
        s.source->SetFocus();
        (void)s.Press();
        s.MoveOverTheTarget();
        if (end == End::Escape) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Escape);
        }
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(222, 31));
        EXPECT_FALSE(s.source->Dragging());
        EXPECT_EQ(s.ends.size(), 1u);
        EXPECT_EQ(s.drops, end == End::Drop ? 1 : 0);
        EXPECT_EQ(s.made, nullptr);
    }
}

// Any window of ours that shows a drag image, visible: none is left on the screen once the list
// that showed it went.
int DragPicturesShown()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->testAttribute(Qt::WA_TransparentForMouseEvents))
            ++n;
    return n;
}

// The image list freed mid-drag and a new one given to the source at once (the program changes
// its picture): the drag goes on without a picture, shows none of the freed list's, never starts
// the new one, and drops where it is released.
TEST_F(DragOverWhatTheProgramFrees, AnImageListFreedAndANewOneGivenLeavesNoPictureBehind)
{
    for (const bool inADispatch : {false, true}) {
        SCOPED_TRACE(inADispatch ? "freed by the target's OnDragOver" : "freed by the program between moves");
        Scene s;
        TDragImageList* old = APicture();
        TDragImageList* fresh = nullptr;
        s.source->images = old;
        const auto change = [&] {
            if (fresh)
                return;
            fresh = APicture();
            s.source->images = fresh;
            old->Free();
        };
        if (inADispatch)
            s.target->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
                accept = true;
                change();
            };
        ASSERT_TRUE(s.DragOverTheTarget());
        if (!inADispatch) {
            EXPECT_EQ(DragPicturesShown(), 1) << "the drag showed no picture to lose";
            change();
        }
        ASSERT_NE(fresh, nullptr);
        QTest::mouseMove(s.form->Peer(), QPoint(225, 32));
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        QTest::mouseMove(s.form->Peer(), QPoint(228, 33));
        EXPECT_TRUE(s.source->Dragging());
        EXPECT_EQ(fresh->DragWindow(), nullptr) << "the new list was shown by a drag that never asked for it";
        EXPECT_EQ(DragPicturesShown(), 0) << "a picture of the freed list stays on the screen";
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(228, 33));
        EXPECT_EQ(s.drops, 1);
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{s.target});
        s.source->images = nullptr;
        fresh->Free();
    }
}

// A child its panel does not own is dragged when the panel is freed; its end handler, told before
// the panel counts as going, frees the panel again, or the form that holds both, or moves itself
// back onto the panel. The panel goes once, the child is told once, and nothing freed is touched.
TEST_F(DragOverWhatTheProgramFrees, AnOutlivingChildsEndHandlerThatFreesItsPanelAgain)
{
    enum class Then { FreesThePanelAgain, FreesTheForm, MovesOntoThePanel };
    for (const bool inADispatch : {false, true})
        for (const auto& [how, name] : {std::pair{Then::FreesThePanelAgain, "frees the panel again"},
                                        std::pair{Then::FreesTheForm, "frees the form"},
                                        std::pair{Then::MovesOntoThePanel, "moves itself back onto the panel"}}) {
            const Then then = how;
            SCOPED_TRACE(std::string(inADispatch ? "freed while a handler runs, " : "freed at once, ") + name);
            auto* form = new TForm(nullptr);
            form->SetBounds(100, 100, 320, 220);
            vcl::Alive formAlive(form);
            auto* panel = new TPanel(form);
            panel->SetParent(form);
            panel->SetBounds(0, 0, 150, 200);
            auto* child = new TCustomControl(nullptr);
            child->SetParent(panel);
            child->SetBounds(10, 10, 80, 40);
            child->DragMode = dmAutomatic;
            vcl::Alive childAlive(child);
            int ends = 0;
            child->OnEndDrag = [&](rtl::TObject*, rtl::TObject*, int, int) {
                if (++ends > 1)
                    return;
                switch (then) {
                case Then::FreesThePanelAgain: panel->Free(); break;
                case Then::FreesTheForm: form->Free(); break;
                case Then::MovesOntoThePanel: child->SetParent(panel); break;
                }
            };
            ASSERT_TRUE(Activate(form));
            QTest::mousePress(child->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(child->Dragging());
            if (inADispatch) {
                const rtl::DispatchScope dispatch;
                panel->Free();
            } else {
                panel->Free();
            }
            vcl::DrainPostedMessages();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(GetCapture(), nullptr);
            if (childAlive) {
                EXPECT_FALSE(child->Dragging());
                if (then == Then::MovesOntoThePanel) {
                    EXPECT_EQ(child->Parent(), nullptr) << "the child stands on a panel that went";
                }
            }
            if (formAlive) {
                QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(200, 100));
                form->Free();
            } else {
                QWidget elsewhere;   // the user's release, over a window that is not the freed form
                QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
            }
            Settle();
            if (childAlive)
                child->Free();
            Settle();
        }
}

// A press held on a child the panel does not own (no drag: the left button's capture, or a right
// press), on the panel or inside a box of the panel's, when the program frees the panel, at once, while a handler runs or from a timer's tick:
// the child outlives the panel and is given its release once, before anything counts as going;
// the user's real release later gives it nothing more. A child the panel owns goes untold.
TEST_F(DragOverWhatTheProgramFrees, APanelFreedUnderAHeldPressGivesTheOutlivingChildItsReleaseOnce)
{
    enum class Frees { AtOnce, InAHandler, ByATimer };
    for (const bool deeper : {false, true})
    for (const bool panelOwnsIt : {false, true})
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
            for (const auto& [how, name] : {std::pair{Frees::AtOnce, "at once"}, std::pair{Frees::InAHandler, "while a handler runs"},
                                            std::pair{Frees::ByATimer, "by a timer's tick"}}) {
                const Frees frees = how;
                SCOPED_TRACE(std::string(deeper ? "inside a box the panel owns, " : "on the panel, ") +
                             (panelOwnsIt ? "owned by the panel, " : "owned by nobody, ") +
                             (button == Qt::LeftButton ? "left press, " : "right press, ") + name);
                auto* form = new TForm(nullptr);
                form->SetBounds(100, 100, 320, 220);
                auto* panel = new TPanel(form);
                panel->SetParent(form);
                panel->SetBounds(0, 0, 150, 200);
                TWinControl* holder = panel;
                if (deeper) {
                    auto* box = new TPanel(panel);   // goes with the panel
                    box->SetParent(panel);
                    box->SetBounds(5, 5, 120, 120);
                    holder = box;
                }
                auto* child = new TCustomControl(panelOwnsIt ? panel : nullptr);
                child->SetParent(holder);
                child->SetBounds(10, 10, 80, 40);
                vcl::Alive childAlive(child);
                int ups = 0;
                child->OnMouseUp = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
                ASSERT_TRUE(Activate(form));
                QTest::mousePress(child->Peer(), button, {}, QPoint(5, 5));
                switch (frees) {
                case Frees::AtOnce: panel->Free(); break;
                case Frees::InAHandler: {
                    const rtl::DispatchScope dispatch;
                    panel->Free();
                    break;
                }
                case Frees::ByATimer: {
                    auto* timer = new TTimer(nullptr);
                    timer->SetInterval(1);
                    bool ticked = false;
                    timer->SetOnTimer([&, timer](rtl::TObject*) {
                        timer->SetEnabled(false);
                        ticked = true;
                        panel->Free();
                    });
                    EXPECT_TRUE(SpinUntil([&] { return ticked; })) << "the timer never ticked";
                    timer->Free();
                    break;
                }
                }
                vcl::DrainPostedMessages();
                SpinUntil([] { return rtl::PendingFreeCount() == 0; });
                EXPECT_EQ(bool(childAlive), !panelOwnsIt);
                EXPECT_EQ(GetCapture(), nullptr);
                EXPECT_EQ(ups, panelOwnsIt ? 0 : 1) << "the release given to the child";
                QTest::mouseRelease(form->Peer(), button, {}, QPoint(200, 100));
                EXPECT_EQ(ups, panelOwnsIt ? 0 : 1) << "after the user's release";
                form->Free();
                Settle();
                if (childAlive)
                    child->Free();
                Settle();
            }
}

// The control a control's drag object carries is the target itself, and it frees itself in its
// OnDragOver (at its enter or at a move): the drag ends there as a cancel, the source told once
// with no target, and the release drops nothing.
TEST_F(DragOverWhatTheProgramFrees, ACarriedControlThatIsTheTargetFreeingItselfEndsTheDrag)
{
    for (const TDragState at : {dsDragEnter, dsDragMove}) {
        SCOPED_TRACE(at == dsDragEnter ? "at its enter" : "at a move");
        Scene s;
        s.source->OnStartDrag = [&](rtl::TObject*, TDragObject*& object) {
            s.made = new TDragControlObject(s.target);
            object = s.made;
        };
        Spot* target = s.target;
        s.target->OnDragOver = [&, target](rtl::TObject*, rtl::TObject*, int, int, TDragState state, bool& accept) {
            accept = true;
            if (state == at && s.target) {
                s.target = nullptr;
                target->Free();
            }
        };
        ASSERT_TRUE(Activate(s.form));
        (void)s.Press();
        s.MoveOverTheTarget();
        QTest::mouseMove(s.form->Peer(), QPoint(224, 31));
        EXPECT_EQ(s.target, nullptr) << "the target was never asked";
        EXPECT_FALSE(s.source->Dragging());
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(224, 31));
        EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_EQ(s.drops, 0);
    }
}

// A drop side's handler ends the drag and the source begins another while the user still holds
// the button (the program restarts the drag with another object): at the target's enter, at a
// move, and at the old target's leave. The first drag's session is over; the step that asked must
// not go on writing it, and the new drag goes on to its drop.
// (A step that asked only whether some drag goes on wrote the freed session of the first.)
TEST_F(DragOverWhatTheProgramFrees, AHandlerThatEndsTheDragAndBeginsAnotherMidStep)
{
    for (const TDragState at : {dsDragEnter, dsDragMove, dsDragLeave}) {
        SCOPED_TRACE(at == dsDragEnter ? "at the target's enter" : at == dsDragMove ? "at a move" : "at the old target's leave");
        Scene s;
        auto* first = new Spot(s.form);   // the old target, left for the next one
        first->SetParent(s.form);
        first->SetBounds(110, 10, 40, 40);
        bool restarted = false;
        const auto restart = [&](TDragState state) {
            if (restarted || state != at)
                return;
            restarted = true;
            s.source->EndDrag(false);
            s.FreeTheObject();
            s.source->BeginDrag(true);
        };
        first->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState state, bool& accept) {
            accept = true;
            if (at == dsDragLeave)
                restart(state);
        };
        s.target->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState state, bool& accept) {
            accept = true;
            if (at != dsDragLeave)
                restart(state);
        };
        ASSERT_TRUE(Activate(s.form));
        (void)s.Press();
        s.MoveOverTheTarget();
        QTest::mouseMove(s.form->Peer(), QPoint(224, 31));
        EXPECT_TRUE(restarted);
        QTest::mouseMove(s.form->Peer(), QPoint(226, 32));
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(226, 32));
        EXPECT_FALSE(s.source->Dragging());
        ASSERT_FALSE(s.ends.empty());
        EXPECT_EQ(s.ends.front(), nullptr) << "the first drag, ended by the program";
    }
}

} // namespace dragoverfreed
