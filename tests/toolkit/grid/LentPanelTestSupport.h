#pragma once
// A panel of the form lent to a popup editor open in a vertical grid's cell (or standing on the
// form): the panel hidden on a holder of its own, with a field, and the grid host the test makes
// (freed, its edit cancelled, before the form goes); the cell's open drop-down and whether its
// popup shows.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

namespace kindtest {

class LentPanelCellTest : public vgtest::VGridTest {
protected:
    // kinds: the units of the editor kinds the test's rows use, the in-place kinds' unless named.
    explicit LentPanelCellTest(std::initializer_list<EditorUnits::Start> kinds = {INPLACE_KIND_UNIT_LIST})
        : VGridTest(kinds)
    {
    }
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        form->SetBounds(100, 100, 560, 400);
        holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(420, 100, 130, 200);
        panel = new TPanel(form);
        panel->SetParent(holder);
        panel->SetBounds(5, 6, 120, 80);
        panel->SetVisible(false);
        field = new TEdit(form);
        field->SetParent(panel);
        field->SetBounds(10, 10, 90, 24);
    }
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        if (host)
            host->Free();
        host = nullptr;
        VGridTest::TearDown();
    }
    TcxCustomDropDownEdit* CellEditor() const
    {
        return host && host->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(host->GetInplaceEditor()) : nullptr;
    }
    bool PopupShows() const
    {
        TcxCustomDropDownEdit* e = CellEditor();
        TcxCustomEditPopupWindow* w = e && e->DroppedDown() ? e->PopupWindow() : nullptr;
        return w && w->Peer() && w->Peer()->isVisible();
    }

    TPanel* holder = nullptr;
    TPanel* panel = nullptr;
    TEdit* field = nullptr;
    TcxCustomVerticalGrid* host = nullptr;
};

} // namespace kindtest
