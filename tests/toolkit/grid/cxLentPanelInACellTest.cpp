// A panel of the form lent to a popup editor open in a vertical grid's cell (its popup drops as F2
// opens the cell), while the popup shows: the program cancels the edit, changes the row's kind,
// frees the row or the grid, from inside the popup's own loop or by a timer of its own, or a
// button on the lent panel frees the grid (a row whose kind changed keeps its open editor, whose
// popup the user then closes). Each time the panel comes back to its form whole (its
// parent, bounds, visibility and its own field), no popup window is left, and the panel lends
// again to the next cell.
#include "tests/toolkit/grid/LentPanelTestSupport.h"

#include "platform/vcl/Alive.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>

namespace lent_panel_in_a_cell {

using namespace vgtest;
using namespace kindtest;

enum class Road { CancelEdit, KindChanged, RowFreed, GridFreed, ButtonFreesTheGrid, TimerFreesTheGrid, TimerFreesTheRow };
const char* const kRoadNames[] = {"the program's CancelEdit", "the row's kind changed", "the row freed", "the grid freed",
                                  "a button on the lent panel freeing the grid", "a timer freeing the grid",
                                  "a timer freeing the row"};

class LentPanelInACellTest : public LentPanelCellTest {
protected:
    void SetUp() override
    {
        // The panel the popup editors lend has a button beside its field.
        LentPanelCellTest::SetUp();
        button = new TButton(form);
        button->SetParent(panel);
        button->SetBounds(10, 44, 60, 24);
    }
    void MakeHost(GridHost h)
    {
        host = NewGridHost(form, h);
        popupRow = AddKindRow<TcxPopupEditProperties>(host, "popup");
        PropertiesOf<TcxPopupEditProperties>(popupRow)->SetPopupControl(panel);
        AddKindRow<TcxTextEditProperties>(host, "text");
        TwoRecordsTheLastFocused(host);
        ASSERT_TRUE(ShowGridHost(form, host, 200));
    }
    void Play(GridHost h, Road road);

    TButton* button = nullptr;
    TcxEditorRow* popupRow = nullptr;
};

void LentPanelInACellTest::Play(GridHost h, Road road)
{
    const std::string row = std::string(GridHostName(h)) + ", " + kRoadNames[int(road)];
    MakeHost(h);
    const vcl::Alive hostAlive(host);
    TTimer* timer = nullptr;
    const auto freeTheGrid = [this] {
        TcxCustomVerticalGrid* g = host;
        host = nullptr;
        g->Free();
    };
    button->OnClick = {};
    if (road == Road::ButtonFreesTheGrid)
        button->OnClick = [freeTheGrid](TObject*) { freeTheGrid(); };
    if (road == Road::TimerFreesTheGrid || road == Road::TimerFreesTheRow) {
        timer = new TTimer(form);
        timer->SetEnabled(false);
        timer->SetInterval(1);
        timer->SetOnTimer([this, road, freeTheGrid, &timer](TObject*) {
            timer->SetEnabled(false);
            if (road == Road::TimerFreesTheGrid)
                freeTheGrid();
            else
                popupRow->Free();
        });
    }
    bool played = false;
    {
        testmodal::TModalAnswer answer("the cell's popup: " + row);
        answer.Loop([this] { return PopupShows(); },
                    [this] {
                        if (TcxCustomDropDownEdit* e = CellEditor())
                            e->SetDroppedDown(false);
                    });
        answer.MayEndFirst().Then(
            [&] {
                played = true;
                switch (road) {
                case Road::CancelEdit: host->CancelEdit(); break;
                case Road::KindChanged:
                    popupRow->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
                    break;
                case Road::RowFreed: popupRow->Free(); break;
                case Road::GridFreed: freeTheGrid(); break;
                case Road::ButtonFreesTheGrid: QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(10, 10)); break;
                case Road::TimerFreesTheGrid:
                case Road::TimerFreesTheRow: timer->SetEnabled(true); break;
                }
            },
            [this] { return PopupShows() && button->Peer() && button->Peer()->isVisible(); });
        // The open editor outlives its row's change of kind (the grid keeps an open editor until it
        // closes): the user closes its popup.
        if (road == Road::KindChanged)
            answer.Then([] { KeyToFocus(Qt::Key_Escape); });
        host->SetFocus();
        testwait::Turn();
        host->FocusRow(popupRow, 0);
        testwait::Turn();
        KeyToFocus(Qt::Key_F2);
        SpinUntil([&] { return answer.Answered() && !PopupShows(); });
    }
    EXPECT_TRUE(played) << row << ": the popup never stood";
    // The rest of the road (a timer's freeing, a release deferred to the loop's turn) ends.
    SpinUntil([&] { return cxPopupWindowCount() == 0 && panel->Parent() == holder; });
    for (int turn = 0; turn < 20; ++turn)
        testwait::Turn();
    EXPECT_EQ(panel->Parent(), holder) << row;
    EXPECT_EQ(panel->BoundsRect(), (TRect{5, 6, 125, 86})) << row;
    EXPECT_FALSE(panel->Visible()) << row;
    EXPECT_EQ(field->Parent(), panel) << row;
    EXPECT_EQ(button->Parent(), panel) << row;
    EXPECT_EQ(cxPopupWindowCount(), 0) << row;
    if (road == Road::GridFreed || road == Road::ButtonFreesTheGrid || road == Road::TimerFreesTheGrid) {
        EXPECT_FALSE(hostAlive) << row << ": the grid was not freed";
    }
    if (timer)
        timer->Free();
    if (host) {
        if (host->GetIsEditing())
            host->CancelEdit();
        host->Free();
        host = nullptr;
    }
    testwait::Turn();
}

TEST_F(LentPanelInACellTest, APanelLentToACellsPopupComesBackWhateverEndsTheCellOrItsGrid)
{
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
        for (Road road : {Road::CancelEdit, Road::KindChanged, Road::RowFreed, Road::GridFreed, Road::ButtonFreesTheGrid,
                          Road::TimerFreesTheGrid, Road::TimerFreesTheRow})
            Play(h, road);
}

} // namespace lent_panel_in_a_cell
