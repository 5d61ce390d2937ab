// The delay dialog's rows hosted in a window of our own (as the lifetime table's delay-grid kind
// shows them) instead of a Qt dialog: Enter and Esc that the grid leaves go up to the host's
// parent, our window, which hands them to its focused control, the grid, again. They end there
// instead of going round until the stack runs out.
#include "tests/console/ToolkitUnitsEnvironment.h"
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "console/DelayRowsView.h"

namespace {

class RowsHostedInOurWindow : public delay_test::AsTheConsoleKeepsTheUnits<lifetime::LifetimeTest> {};

TEST_F(RowsHostedInOurWindow, EnterAndEscapeTheGridLeavesEnd)
{
    TGridDelayRowsView view;
    view.Widget()->setParent(form->Peer());
    view.Widget()->setGeometry(10, 10, 320, 260);
    view.Widget()->show();
    Spin();
    view.Grid()->SetFocus();
    Spin();
    ASSERT_TRUE(view.Grid()->Focused());
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Escape, Qt::Key_Return}) {
        KeyToFocus(key);
        EXPECT_TRUE(view.Grid()->Focused()) << key;
    }
    // The grid still takes keys: the next row.
    KeyToFocus(Qt::Key_Down);
    EXPECT_EQ(view.Grid()->GetFocusedRow(), view.Row(1));
}

} // namespace
