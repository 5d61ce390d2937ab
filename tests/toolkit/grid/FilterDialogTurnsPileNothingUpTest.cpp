// The filter builder's dialog opened by a click (inside an event, so that what its loop's turns free
// cannot wait for that event's end without piling up): the user adds and removes conditions for
// many turns of the dialog's loop. What a turn makes and drops (a condition's editor properties,
// its row) goes between the turns; the objects waiting to be destroyed do not grow with the turns.
#include "FilterBuilderTestSupport.h"

#include "platform/rtl/FreeDeferral.h"

namespace {

using namespace fbtest;

class FilterDialogTurnsTest : public FilterDialogTest {};

TEST_F(FilterDialogTurnsTest, WhatTheTurnsMakeAndDropIsNotKeptUntilTheDialogCloses)
{
    constexpr int kTurns = 40;
    std::vector<int> waiting;
    TfmFilterControlDialog* dialog = nullptr;
    testmodal::TModalAnswer answer("the filter dialog");
    answer.Then(
        [&] {
            dialog = dynamic_cast<TfmFilterControlDialog*>(Screen->ActiveForm());
            ASSERT_NE(dialog, nullptr) << "another form stands";
        },
        [] {
            TCustomForm* f = Screen->ActiveForm();
            QWindow* window = f && f->Peer() ? f->Peer()->windowHandle() : nullptr;
            return window && window->isExposed();
        });
    for (int turn = 0; turn < kTurns; ++turn)
        answer.Then([&] {
            if (!dialog)
                return;
            waiting.push_back(rtl::PendingFreeCount());
            TcxCustomFilterControl* fc = dialog->FilterControl;
            // Two conditions made by Insert and the focused one removed by Ctrl+Delete: the rows
            // grow by one each turn, and every turn drops a condition.
            KeyTo(fc, Qt::Key_Insert);
            KeyTo(fc, Qt::Key_Insert);
            QTest::keyClick(fc->Peer(), Qt::Key_Delete, Qt::ControlModifier);
            vcl::DrainPostedMessages();
        });
    answer.Then([&] {
        if (dialog)
            Press(dialog->btCancel);
    });
    // The dialog opened from the grid's button click, as a handler of the user's.
    vcl::GuardQtEntry(form, [&] { (void)host->DoFilterDialog(); });
    ASSERT_EQ(int(waiting.size()), kTurns);
    // The first turns may still hold what the dialog's opening dropped; from then on, nothing
    // a turn dropped is left for the next.
    const int settled = waiting[4];
    EXPECT_LE(waiting.back(), settled + 2) << "from " << settled << " waiting after four turns to " << waiting.back()
                                           << " after " << kTurns;
}

} // namespace
