// The pointer over a cell's button where the grid's customization form stands over the grid: the
// hit test names the form and no cell, so no button lights there and the hot-track controller
// hears of no cell; a button the form leaves uncovered still lights.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"
#include "tests/toolkit/grid/ComboRowLayouts.h"
#include "tests/common/Waits.h"

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <vector>

namespace hotundercustomizing {

using namespace vgtest;

class HotCellUnderTheCustomizationFormTest : public VGridPaintTest {
protected:
    TcxEditButtonViewInfo* Button(TcxRowValueInfo* cell)
    {
        return cell && cell->CellEditViewInfo->ButtonCount() == 1 ? cell->CellEditViewInfo->ButtonsInfo[0] : nullptr;
    }
    TRect ButtonPlace(TcxRowValueInfo* cell) { return cxRectOffset(Button(cell)->Bounds, cell->GetOrigin().X, cell->GetOrigin().Y); }
    TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    void MoveTo(const TPoint& p)
    {
        QTest::mouseMove(host->Peer(), QPoint(p.X, p.Y));
        vcl::DrainPostedMessages();
    }
    TObject* Hot() { return host->Controller()->HotTrackController()->HotElement; }
    TcxEditButtonState State(TcxEditorRow* row)
    {
        TcxEditButtonViewInfo* b = Button(CellOfRecord(host, row, 0));
        return b ? b->Data.State : ebsDisabled;
    }

    TcxCustomVerticalGrid* host = nullptr;
    std::vector<TcxEditorRow*> rows;
};

TEST_F(HotCellUnderTheCustomizationFormTest, AButtonUnderTheFormIsNotLitAndOneBesideItIs)
{
    grid->Free();
    grid = nullptr;
    host = GridOfTwoComboRows(form, ComboRowsLayout::OneRecord, rows);
    auto* vg = dynamic_cast<TcxVerticalGrid*>(host);
    ASSERT_NE(vg, nullptr);
    const TPoint a = Centre(ButtonPlace(CellOfRecord(host, rows[0], 0)));
    const TPoint b = Centre(ButtonPlace(CellOfRecord(host, rows[1], 0)));
    // Row a's button lights under the pointer first.
    // Away and back until it lights: a move to where the pointer already rests never reaches the
    // grid, and on an X server the server's own pointer events may come between.
    ASSERT_TRUE(testwait::SpinAtMost(
        [&] {
            MoveTo(TPoint{1, 1});
            MoveTo(a);
            return State(rows[0]) == ebsSelected;
        },
        std::chrono::seconds(5)))
        << "a's button not lit: " << State(rows[0]);
    // The customization form opened and moved so that it stands over b's button and not a's.
    vg->Customizing()->SetVisible(true);
    TcxVerticalGridCustomizationForm* f = vg->Customizing()->Form();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(SpinUntil([f] { return f->Peer()->windowHandle() && f->Peer()->windowHandle()->isExposed(); }));
    const TPoint bOnScreen = host->ClientToScreen(b);
    const TPoint aOnScreen = host->ClientToScreen(a);
    // The frame's top (a window manager's title bar above the client) just above b's button.
    const int titleBar = f->Peer()->geometry().top() - f->Peer()->frameGeometry().top();
    f->SetBounds(bOnScreen.X - 10, bOnScreen.Y - 3 + titleBar, f->Width(), f->Height());
    vcl::DrainPostedMessages();
    ASSERT_TRUE(SpinUntil([&] { return f->Peer()->frameGeometry().contains(bOnScreen.X, bOnScreen.Y); })) << "the form not over b";
    ASSERT_FALSE(f->Peer()->frameGeometry().contains(aOnScreen.X, aOnScreen.Y)) << "the form over a too";
    // The pointer at b's button, where the form stands: the hit test names the form, no cell.
    MoveTo(b);
    Settle();
    // Offscreen the move reaches the grid itself, and its hit test's own rule decides; on an X
    // server the form's window takes the pointer and the grid hears it leave.
    if (QGuiApplication::platformName() == "offscreen") {
        EXPECT_TRUE(vg->GridController()->HitTest()->HitAtCustomize());
    }
    // On an X server the pointer's arrival over the form is told a moment later.
    testwait::SpinAtMost([&] { return Hot() == nullptr && State(rows[0]) == ebsNormal; }, std::chrono::seconds(5));
    EXPECT_EQ(Hot(), nullptr) << "a cell is hot under the customization form";
    EXPECT_EQ(host->Controller()->HitTestController()->HitTestItem(), nullptr);
    EXPECT_EQ(State(rows[1]), ebsNormal) << "b's button lit under the customization form";
    EXPECT_EQ(State(rows[0]), ebsNormal) << "a's button stays lit";
    // Back at a's button, which the form leaves uncovered: it lights again.
    EXPECT_TRUE(testwait::SpinAtMost(
        [&] {
            MoveTo(TPoint{1, 1});
            MoveTo(a);
            return State(rows[0]) == ebsSelected;
        },
        std::chrono::seconds(5)))
        << "a's button not lit again: " << State(rows[0]);
    EXPECT_EQ(Hot(), CellOfRecord(host, rows[0], 0));
    vg->Customizing()->SetVisible(false);
    Settle();
}

} // namespace hotundercustomizing
