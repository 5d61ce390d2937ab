// The program ends a drag and begins another from each place its code runs while the user holds
// the button: the source's end handler, its start handler, a timer of its own between moves, a
// call a worker handed the main thread. Wherever it comes from, the drag that stands is the new
// one: it takes the next moves and drops at the release. Beside them: the program's own drop
// whose handlers free their sender, Escape met by the program's look mid-drag, and a drag begun
// while a box of the program's stands.
#include "DragStage.h"
#include "HandedCall.h"
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dragrestarted {

using dragstage::Spot;
using Handing = handedcall::HandingCall;

class DragRestartedFromEveryEntry : public ::testing::Test, public VclFixture {};

// A source on the left that makes its own object per drag (freed in its end handler, as is the
// custom), a target that accepts on the right; ends and drops counted.
struct Scene {
    TForm* form = nullptr;
    TCustomControl* source = nullptr;
    Spot* target = nullptr;
    std::vector<rtl::TObject*> ends;
    int drops = 0, starts = 0;
    std::function<void()> onStart, onEnd, onDrop;

    Scene()
    {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        source = new TCustomControl(form);
        source->SetParent(form);
        source->SetBounds(10, 10, 60, 40);
        target = new Spot(form);
        target->SetParent(form);
        target->SetBounds(200, 10, 60, 40);
        source->OnStartDrag = [this](rtl::TObject*, TDragObject*&) {
            ++starts;
            if (onStart)
                onStart();
        };
        source->OnMouseDown = [this](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
        source->OnEndDrag = [this](rtl::TObject*, rtl::TObject* to, int, int) {
            ends.push_back(to);
            if (onEnd)
                onEnd();
        };
        target->OnDragOver = [](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        target->OnDragDrop = [this](rtl::TObject*, rtl::TObject*, int, int) {
            ++drops;
            if (onDrop)
                onDrop();
        };
    }
    void PressAndMoveOver()
    {
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(form->Peer(), QPoint(120, 30));
        QTest::mouseMove(form->Peer(), QPoint(220, 30));
    }
    void Restart()
    {
        source->EndDrag(false);
        source->BeginDrag(true);
    }
    ~Scene()
    {
        if (source && source->Dragging())
            source->EndDrag(false);
        if (form)
            form->Free();
        Settle();
    }
};

// The user still holds the button: the new drag takes the next moves and drops at the release.
TEST_F(DragRestartedFromEveryEntry, ANewDragBegunWhileTheButtonIsHeldDropsAtTheRelease)
{
    enum class From { EndHandlerAfterEscape, ATimer, AHandedCall, StartHandler };
    for (const auto& [from, name] :
         {std::pair{From::EndHandlerAfterEscape, "the end handler of a drag Escape ended"},
          std::pair{From::ATimer, "a timer of the program's between moves"},
          std::pair{From::AHandedCall, "a call a worker handed between moves"},
          std::pair{From::StartHandler, "the start handler (a nested BeginDrag)"}}) {
        SCOPED_TRACE(name);
        Scene s;
        ASSERT_TRUE(Activate(s.form));
        s.source->SetFocus();
        bool restarted = false;
        const auto once = [&] {
            if (restarted)
                return;
            restarted = true;
            s.Restart();
        };
        if (from == From::EndHandlerAfterEscape)
            s.onEnd = once;
        if (from == From::StartHandler)
            s.onStart = once;
        s.PressAndMoveOver();
        ASSERT_TRUE(s.source->Dragging());
        switch (from) {
        case From::EndHandlerAfterEscape: {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            // Held down while the new drag runs (its release: the test below).
            QTest::keyPress(focused, Qt::Key_Escape);
            break;
        }
        case From::ATimer: {
            auto* timer = new TTimer(nullptr);
            timer->SetInterval(1);
            timer->SetOnTimer([&, timer](rtl::TObject*) {
                timer->SetEnabled(false);
                once();
            });
            EXPECT_TRUE(SpinUntil([&] { return restarted; })) << "the timer never ticked";
            timer->Free();
            break;
        }
        case From::AHandedCall: {
            Handing worker(once);
            worker.Start();
            EXPECT_TRUE(SpinUntil([&] { return restarted; })) << "the handed call never ran";
            worker.WaitFor();
            break;
        }
        case From::StartHandler: break;
        }
        EXPECT_TRUE(restarted);
        EXPECT_TRUE(s.source->Dragging()) << "the new drag did not stand";
        QTest::mouseMove(s.form->Peer(), QPoint(222, 31));
        QTest::mouseMove(s.form->Peer(), QPoint(224, 32));
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(224, 32));
        EXPECT_FALSE(s.source->Dragging());
        EXPECT_EQ(s.drops, 1) << "the new drag did not drop at the release";
        ASSERT_FALSE(s.ends.empty());
        EXPECT_EQ(s.ends.back(), s.target) << "the new drag's end";
        EXPECT_EQ(GetCapture(), nullptr);
        if (from == From::EndHandlerAfterEscape) {
            QTest::keyRelease(s.source->Peer(), Qt::Key_Escape);
        }
    }
}

// The user presses and lets go of Escape once; the program's end handler begins a new drag at
// the press (the button still held). The release of that same key ends the new drag too, so a
// program can never restart a drag at Escape, and one keystroke ends two drags.
// Seen: the new drag stands after the key's press and ends, as a cancel, at its release (the
// drag's key hook takes Escape's key up as a cancel as well as its key down). Expected: the
// keystroke that ended the first drag is spent; the new one drops at the button's release.
TEST_F(DragRestartedFromEveryEntry, TheReleaseOfTheEscapeThatEndedADragEndsTheOneBegunAtItsPress)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    s.source->SetFocus();
    bool restarted = false;
    s.onEnd = [&] {
        if (restarted)
            return;
        restarted = true;
        s.Restart();
    };
    s.PressAndMoveOver();
    ASSERT_TRUE(s.source->Dragging());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Escape);
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(s.source->Dragging()) << "Escape's release ended the drag begun at its press";
    QTest::mouseMove(s.form->Peer(), QPoint(224, 32));
    QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(224, 32));
    EXPECT_EQ(s.drops, 1);
}

} // namespace dragrestarted

namespace dragrestarted {

// The program ends the drag with a drop itself (EndDrag(true)) from its own code: outside any
// event, from a timer, from a call a worker handed. The drop side's handler frees what it is
// handed (the target, its sender), or the source's end handler frees the source (its sender) or
// the whole form. The drop is made and the end told once; nothing freed is touched before the
// program's call returns, and all of it goes after.
TEST_F(DragRestartedFromEveryEntry, TheProgramsDropWhoseHandlersFreeTheirSender)
{
    enum class Entry { Outside, ATimer, AHandedCall };
    enum class Frees { TheTarget, TheSource, TheForm };
    for (const auto& [entry, entryName] : {std::pair{Entry::Outside, "outside any event"}, std::pair{Entry::ATimer, "a timer"},
                                          std::pair{Entry::AHandedCall, "a handed call"}})
        for (const auto& [frees, freesName] :
             {std::pair{Frees::TheTarget, "the drop frees the target"}, std::pair{Frees::TheSource, "the end frees the source"},
              std::pair{Frees::TheForm, "the end frees the form"}}) {
            SCOPED_TRACE(std::string(entryName) + ", " + freesName);
            const Frees what = frees;
            auto* s = new Scene;
            ASSERT_TRUE(Activate(s->form));
            vcl::Alive targetAlive(s->target), sourceAlive(s->source), formAlive(s->form);
            bool freed = false;
            if (frees == Frees::TheTarget)
                s->onDrop = [&] {
                    if (!freed) {
                        freed = true;
                        s->target->Free();
                    }
                };
            else
                s->onEnd = [&] {
                    if (freed)
                        return;
                    freed = true;
                    if (what == Frees::TheSource)
                        s->source->Free();
                    else
                        s->form->Free();
                };
            s->PressAndMoveOver();
            ASSERT_TRUE(s->source->Dragging());
            bool called = false;
            const auto drop = [&] {
                if (called)
                    return;
                called = true;
                s->source->EndDrag(true);
            };
            switch (entry) {
            case Entry::Outside: drop(); break;
            case Entry::ATimer: {
                auto* timer = new TTimer(nullptr);
                timer->SetInterval(1);
                timer->SetOnTimer([&, timer](rtl::TObject*) {
                    timer->SetEnabled(false);
                    drop();
                });
                EXPECT_TRUE(SpinUntil([&] { return called; })) << "the timer never ticked";
                timer->Free();
                break;
            }
            case Entry::AHandedCall: {
                Handing worker(drop);
                worker.Start();
                EXPECT_TRUE(SpinUntil([&] { return called; })) << "the handed call never ran";
                worker.WaitFor();
                break;
            }
            }
            EXPECT_TRUE(freed);
            EXPECT_EQ(s->drops, 1);
            EXPECT_EQ(s->ends.size(), 1u);
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            EXPECT_EQ(rtl::PendingFreeCount(), 0);
            EXPECT_EQ(GetCapture(), nullptr);
            if (formAlive) {
                QTest::mouseRelease(s->form->Peer(), Qt::LeftButton, {}, QPoint(224, 32));
            } else {
                // The user lets go over the desktop where the form was.
                QWidget elsewhere;
                elsewhere.setGeometry(100, 100, 300, 200);
                elsewhere.show();
                QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(224, 32));
            }
            EXPECT_EQ(s->drops, 1);
            if (!formAlive) {
                s->form = nullptr;
            }
            if (!sourceAlive) {
                s->source = nullptr;
            }
            if (!targetAlive) {
                s->target = nullptr;
            }
            delete s;
        }
}

} // namespace dragrestarted

namespace dragrestarted {

// The user presses Escape while the program's own work looks into the queue (a long step that
// watches for keys) during a drag. The look handles nothing of the program's: the drag's end, and
// its end handler, wait until the key is taken from the queue after the look; the look sees the
// key that waits. Then the drag ends once, as a cancel.
// Seen: the drag's key hook acts on the look (it is run for a look that leaves the message as for
// one that takes it): the drag ends inside the look, its source's OnEndDrag runs there, and the
// look is handed WM_NULL instead of the Escape, so a program that watches for Escape to stop its
// work never sees it. Expected: the look sees WM_KEYDOWN; the end comes after the look.
TEST_F(DragRestartedFromEveryEntry, EscapeSeenByTheProgramsLookEndsTheDragAfterTheLook)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    s.source->SetFocus();
    bool looking = false;
    int endsInsideTheLook = 0;
    s.onEnd = [&] {
        if (looking)
            ++endsInsideTheLook;
    };
    s.PressAndMoveOver();
    ASSERT_TRUE(s.source->Dragging());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    looking = true;
    MSG m{};
    bool seen = false;
    for (int i = 0; i < 100000 && !seen; ++i)
        seen = vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
    looking = false;
    EXPECT_TRUE(seen) << "the look never found the key";
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN)) << "the look was handed something else than the key that waits";
    EXPECT_EQ(endsInsideTheLook, 0) << "the drag's end handler ran inside the program's look";
    EXPECT_TRUE(SpinUntil([&] { return !s.source->Dragging(); })) << "Escape never ended the drag";
    Settle();
    EXPECT_EQ(s.ends, std::vector<rtl::TObject*>{nullptr});
    QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(220, 30));
    EXPECT_EQ(s.drops, 0);
}

} // namespace dragrestarted

namespace dragrestarted {

// A box of the program's opens mid-drag (the user still holds the button) and the program begins
// a drag again while it stands: from the end handler of the drag the box ended, or from the box's
// own timer. The source's form takes no input while the box stands: the new drag ends at once,
// as a cancel, holding nothing; the user's release after the box drops nothing.
// Seen, from both: the new drag stands while the box does, its source (on the form the box
// disabled) holding the capture and its hook taking every mouse message, the box's own among
// them; begun from the box's timer, it drops on the target at the release after the box closed.
// Expected: Dragging() false and no capture while the box stands; no drop.
TEST_F(DragRestartedFromEveryEntry, ADragBegunWhileABoxStandsEndsAtOnce)
{
    for (const bool fromTheEnd : {true, false}) {
        SCOPED_TRACE(fromTheEnd ? "the end handler of the drag the box ended" : "the box's timer");
        Scene s;
        ASSERT_TRUE(Activate(s.form));
        bool restarted = false, draggingInTheBox = true;
        HWND captureInTheBox = nullptr;
        const auto once = [&] {
            if (restarted)
                return;
            restarted = true;
            s.Restart();
            draggingInTheBox = s.source->Dragging();
            captureInTheBox = GetCapture();
        };
        auto* box = new TForm(nullptr);
        box->SetBounds(120, 120, 100, 60);
        bool boxOpen = false;
        if (fromTheEnd)
            s.onEnd = [&] {
                if (boxOpen)
                    once();
            };
        CloseOnceSeen(box, [&] {
            if (!fromTheEnd)
                once();
        }, [&] { return restarted; });
        s.PressAndMoveOver();
        ASSERT_TRUE(s.source->Dragging());
        boxOpen = true;
        EXPECT_EQ(box->ShowModal(), mrOk) << "the drag was never begun again while the box stood";
        boxOpen = false;
        box->Free();
        EXPECT_TRUE(restarted);
        EXPECT_FALSE(draggingInTheBox) << "a drag stood on a form the box disabled";
        EXPECT_EQ(captureInTheBox, nullptr);
        QTest::mouseMove(s.form->Peer(), QPoint(224, 32));
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(224, 32));
        EXPECT_FALSE(s.source->Dragging());
        EXPECT_EQ(s.drops, 0);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

} // namespace dragrestarted
