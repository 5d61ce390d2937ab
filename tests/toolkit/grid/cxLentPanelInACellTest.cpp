// A panel of the form lent to the popup editor of a grid's cell comes back to where it was when the
// cell's editor goes while its popup shows: the program ends the edit, changes the row's kind,
// frees the row or the grid, or a button on the lent panel frees the grid.
#include "tests/toolkit/grid/OneCellGrid.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QTest>

#include <functional>
#include <string>

namespace lent_panel_in_a_cell {

using namespace vgtest;
using namespace kindtest;

class LentPanelInACellTest : public OneCellGridTest {
protected:
    void SetUp() override
    {
        OneCellGridTest::SetUp();
        holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(400, 120, 110, 150);
        panel = new TPanel(form);
        panel->SetParent(holder);
        panel->SetBounds(5, 6, 90, 80);
        button = new TButton(form);
        button->SetParent(panel);
        button->SetBounds(5, 5, 70, 24);
    }
    void ExpectThePanelBack(const std::string& row) const
    {
        EXPECT_EQ(panel->Parent(), holder) << row;
        EXPECT_EQ(panel->BoundsRect(), (TRect{5, 6, 95, 86})) << row;
        EXPECT_TRUE(panel->Visible()) << row;
        EXPECT_EQ(button->Parent(), panel) << row;
        EXPECT_EQ(cxPopupWindowCount(), 0) << row;
    }
    TPanel* holder = nullptr;
    TPanel* panel = nullptr;
    TButton* button = nullptr;
};

TEST_F(LentPanelInACellTest, APanelLentToACellsPopupComesBackWhenTheEditorGoesByAnyRoad)
{
    const std::pair<const char*, std::function<void(TcxEditorRow*)>> roads[] = {
        {"the program's CancelEdit", [this](TcxEditorRow*) { host->CancelEdit(); }},
        {"the row given another kind",
         [](TcxEditorRow* row) { row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>()); }},
        {"the row freed", [](TcxEditorRow* row) { row->Free(); }},
        {"the grid freed by the program",
         [this](TcxEditorRow*) {
             host->Free();
             host = nullptr;
         }},
        {"the grid freed by a button on the panel",
         [this](TcxEditorRow*) {
             button->OnClick = [this](TObject*) {
                 host->Free();
                 host = nullptr;
             };
             QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(10, 10));
         }},
    };
    for (const auto& [name, road] : roads) {
        TcxEditorRow* row = MakeRow<TcxPopupEditProperties>(Variant(std::string("原值")));
        PropertiesOf<TcxPopupEditProperties>(row)->SetPopupControl(panel);
        KeyToFocus(Qt::Key_F2);
        auto* e = host->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(host->GetInplaceEditor()) : nullptr;
        if (!e) {
            ADD_FAILURE() << name << ": F2 opened no editor";
            continue;
        }
        KeyToFocus(Qt::Key_F4);
        SpinUntil([&] { return e->DroppedDown() && panel->Parent() != holder && panel->Showing(); });
        if (!e->DroppedDown() || panel->Parent() == holder) {
            ADD_FAILURE() << name << ": F4 lent the panel to no popup";
            host->CancelEdit();
            continue;
        }
        road(row);
        for (int turn = 0; turn < 20; ++turn)
            Turn();
        SpinUntil([&] { return panel->Parent() == holder && cxPopupWindowCount() == 0; });
        ExpectThePanelBack(name);
        button->OnClick = nullptr;
    }
}

} // namespace lent_panel_in_a_cell
