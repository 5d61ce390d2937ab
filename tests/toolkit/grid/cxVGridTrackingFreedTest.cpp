// The vertical grid's row tracking (the left button held and dragged past the bottom edge, the
// focus walking down on a timer) when a handler of the focus change frees the grid and shows a
// box about it: the grid that went moves its focus no more while the box stands (its walk's timer
// may still tick: the rows of a grid that went take no focus), and goes once the program is back
// in its loop.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/ProgramFreesATimer.h"
#include "tests/common/Waits.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Input.h"

using namespace vgtest;

class VGridTrackingFreedTest : public VGridPaintTest {
protected:
    class TrackingFreesItsGrid;
};

// Thirty rows in a short grid. The user presses on the first row's value and drags below the
// grid: the focus walks down a row per tick. The host's item-changed handler, once the walk has
// begun, frees the grid (the view closes at the row it wanted) and tells so in a box. While the
// box stands the user still holds the button and the walk's ticks come: the focus stays.
class VGridTrackingFreedTest::TrackingFreesItsGrid {
public:
    explicit TrackingFreesItsGrid(VGridTrackingFreedTest& t) : t_(t) {}

    void ThirtyRowsInAShortGrid()
    {
        for (int i = 0; i < 30; ++i)
            rows_.push_back(t_.AddEditor("行" + std::to_string(i)));
        t_.Show(200, 100);
        t_.grid->SetFocus();
        vcl::DrainPostedMessages();
        controller_ = t_.grid->GridController();
        t_.grid->OnItemChanged = [this](TObject*, TcxCustomRow*, int) { ItemChanged(); };
    }
    void PressOnTheFirstRowAndDragBelow()
    {
        const TRect r = t_.grid->ViewInfo()->RowsViewInfo().front()->RowRect;
        const TPoint press = t_.grid->ClientToScreen({150, r.Top + 3});
        below_ = t_.grid->ClientToScreen({150, t_.grid->ClientHeight() + 20});
        vcl::input::InjectMouse(WM_MOUSEMOVE, press, 0);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(controller_->TrackingEnabled()) << "the press began no row tracking";
        walking_ = true;
        vcl::input::InjectMouse(WM_MOUSEMOVE, below_, MK_LBUTTON);
        vcl::DrainPostedMessages();
        ASSERT_NE(controller_->ScrollTimer(), nullptr) << "the drag below the grid started no walk";
        SpinUntil([this] { return freed_; });
    }
    void ExpectTheFocusStayedWhileTheBoxStood()
    {
        EXPECT_TRUE(boxAnswered_) << "the box was never answered";
        EXPECT_EQ(changesAfterTheFree_, 0) << "the grid that went moved its focus in the box's loop";
    }
    void LetGo()
    {
        vcl::input::InjectMouse(WM_LBUTTONUP, below_, 0);
        Settle();   // the grid goes now
        t_.grid = nullptr;
    }

private:
    void ItemChanged()
    {
        if (!walking_ || freed_)
            return;
        freed_ = true;
        TcxVerticalGrid* going = t_.grid;
        going->Free();
        testmodal::TModalAnswer answer("the box shown after the grid went");
        answer.Then([this, going] {
            const TcxCustomRow* before = going->GetFocusedRow();
            testwait::TimerTicks(std::chrono::milliseconds(5), 3);
            changesAfterTheFree_ = going->GetFocusedRow() != before ? 1 : 0;
        });
        answer.Then([](QWidget* box) { testmodal::KeyInBox(box, Qt::Key_Return); });
        boxAnswered_ = MessageDlg("已到所需的行", mtInformation, TMsgDlgButtons{mbOK}, 0) == mrOk;
    }

    VGridTrackingFreedTest& t_;
    std::vector<TcxEditorRow*> rows_;
    TcxvgController* controller_ = nullptr;
    TPoint below_{};
    bool walking_ = false;
    bool freed_ = false;
    int changesAfterTheFree_ = 0;
    bool boxAnswered_ = false;
};

TEST_F(VGridTrackingFreedTest, ARowWalkWhoseFocusChangeFreesTheGridAndShowsABoxMovesNoMore)
{
    TrackingFreesItsGrid run(*this);
    ASSERT_NO_FATAL_FAILURE(run.ThirtyRowsInAShortGrid());
    ASSERT_NO_FATAL_FAILURE(run.PressOnTheFirstRowAndDragBelow());
    run.ExpectTheFocusStayedWhileTheBoxStood();
    run.LetGo();
}

// The program frees the row walk's timer (ScrollTimer()), by Free or a plain delete: outside any
// event, from the timer's own tick (chained to its handler), or from the grid's OnItemChanged. The
// walk goes on when the mouse comes back into the grid and leaves it again, on a new timer; the
// release and the grid's Free free no timer twice.
TEST_F(VGridTrackingFreedTest, AWalkTimerTheProgramFreesIsMadeAgainAndTheGridFreesNoFreedOne)
{
    using timerfree::When;
    for (const timerfree::Way& way : timerfree::Ways("OnItemChanged")) {
        SCOPED_TRACE(way.name);
        if (!grid) {
            grid = new TcxVerticalGrid(form);
            grid->Font()->SetHeight(-16);
            grid->RecreateViewInfo();
        }
        for (int i = 0; i < 30; ++i)
            AddEditor("行" + std::to_string(i));
        Show(200, 100);
        grid->SetFocus();
        vcl::DrainPostedMessages();
        TcxvgController* controller = grid->GridController();
        const TRect r = grid->ViewInfo()->RowsViewInfo().front()->RowRect;
        const TPoint press = grid->ClientToScreen({150, r.Top + 3});
        const TPoint below = grid->ClientToScreen({150, grid->ClientHeight() + 20});
        vcl::input::InjectMouse(WM_MOUSEMOVE, press, 0);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(controller->TrackingEnabled()) << "the press began no row tracking";
        vcl::input::InjectMouse(WM_MOUSEMOVE, below, MK_LBUTTON);
        vcl::DrainPostedMessages();
        ASSERT_NE(controller->ScrollTimer(), nullptr) << "the drag below the grid started no walk";
        timerfree::Freeing freeIt(controller->ScrollTimer(), way);
        int changes = 0;
        grid->OnItemChanged = [&](TObject*, TcxCustomRow*, int) {
            ++changes;
            if (way.when == When::InAHandler)
                freeIt();
        };
        if (way.when == When::InItsOwnTick)
            freeIt.AfterItsOwnTick();
        if (way.when == When::OutsideAnyEvent)
            freeIt();
        ASSERT_TRUE(SpinUntil([&] { return freeIt.Freed(); })) << "the walk never ticked";
        // Back over the rows and below again: the walk goes on.
        vcl::input::InjectMouse(WM_MOUSEMOVE, press, MK_LBUTTON);
        vcl::DrainPostedMessages();
        const int before = changes;
        vcl::input::InjectMouse(WM_MOUSEMOVE, below, MK_LBUTTON);
        vcl::DrainPostedMessages();
        EXPECT_NE(controller->ScrollTimer(), nullptr);
        EXPECT_TRUE(SpinUntil([&] { return changes > before; })) << "the walk stopped for good";
        vcl::input::InjectMouse(WM_LBUTTONUP, below, 0);
        vcl::DrainPostedMessages();
        EXPECT_EQ(controller->ScrollTimer(), nullptr);
        grid->Free();
        grid = nullptr;
        Settle();
    }
}
