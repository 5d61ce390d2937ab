// A cell's button lit under the pointer goes back when the pointer leaves the grid by the roads a
// hand takes: onto a field of the form beside the grid, or out of the form's window. In each
// layout of the grid.
#include "tests/toolkit/grid/ComboRowLayouts.h"

#include "platform/vcl/StdCtrls.h"
#include "tests/common/TestPictures.h"
#include "tests/common/Waits.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTest>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vgrid_lit_button_leaves {

using namespace vgtest;

// Takes a picture of the grid with the pointer away from the button, moves the pointer onto the
// button until its pixels change, then plays one way of leaving and waits for the same pixels to
// match the first picture again. Make runs before each case, since the grid's place decides where
// the form's field goes. Only the button's rectangle is compared, so a change elsewhere in the
// grid neither passes nor fails a case.
class LitButtonLeavesTest : public ComboRowsTest {
protected:
    // The grid, and a field of the form below it.
    void Make(ComboRowsLayout layout)
    {
        MakeGrid(layout);
        // The field is made once and kept for the later cases; only its bounds are set again,
        // after MakeGrid, from the host's current place.
        if (!field) {
            field = new TEdit(form);
            field->SetParent(form);
        }
        field->SetBounds(host->Left(), host->Top() + host->Height() + 10, 120, 24);
    }
    TEdit* field = nullptr;
};

TEST_F(LitButtonLeavesTest, TheLitButtonGoesBackWhenThePointerLeavesTheGrid)
{
    struct Road {
        const char* name;
        std::function<void()> leave;
    };
    const Road roads[] = {
        {"onto a field of the form beside the grid",
         [this] { QTest::mouseMove(field->Peer(), QPoint(field->Width() / 2, field->Height() / 2)); }},
        {"out of the form's window",
         [this] {
             // The event is delivered before sendEvent returns, so it can live on the stack; the
             // test pointer itself does not move.
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(host->Peer(), &leave);
         }},
    };
    const std::pair<ComboRowsLayout, const char*> layouts[] = {
        {ComboRowsLayout::OneRecord, "one record"}, {ComboRowsLayout::Bands, "bands"}, {ComboRowsLayout::Records, "records"}};
    for (const auto& [layout, layoutName] : layouts)
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(layoutName) + ", " + road.name);
            Make(layout);
            // Near the grid's corner, so the picture to compare with is taken off the button, even
            // when the case before ended with the pointer still on it.
            QTest::mouseMove(host->Peer(), QPoint(1, 1));
            vcl::DrainPostedMessages();
            const QImage away = Picture();
            const TRect place = ButtonPlace(CellOfRecord(host, rows[0], 0));
            ASSERT_FALSE(cxRectIsEmpty(place));
            // The middle of the button: edges 100 and 116 give 108.
            QTest::mouseMove(host->Peer(), QPoint((place.Left + place.Right) / 2, (place.Top + place.Bottom) / 2));
            vcl::DrainPostedMessages();
            QImage now;
            // Fatal, because a button that never lit would pass the check after leaving without
            // proving anything.
            ASSERT_TRUE(testwait::SpinAtMost(
                [&] {
                    now = Picture();
                    return Differing(away, now, place) > 0;
                },
                std::chrono::seconds(5)))
                << "the button under the pointer never lit";
            road.leave();
            vcl::DrainPostedMessages();
            EXPECT_TRUE(testwait::SpinAtMost(
                [&] {
                    now = Picture();
                    return Differing(away, now, place) == 0;
                },
                std::chrono::seconds(5)))
                << "the button stays lit after the pointer left";
            // Saved on failure too, showing the last picture polled.
            SaveTestPicture(now, (std::string("lit_button_left_") + layoutName + "_" + road.name + ".png").c_str());
        }
}

} // namespace vgrid_lit_button_leaves
