// The multi-record grid on a form that hears keys besides it: a menu of short cuts and a Cancel
// button, each counting what it ran; the grid shown with a Name and a Serial row over three records
// (and a row of an editor kind when asked). For the tests of which key is the grid's and which the
// form's.
#pragma once

#include "tests/toolkit/grid/InplaceKindsTestSupport.h"
#include "tests/toolkit/grid/MultiRecordGridTestSupport.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vgtest {

class GridBesideFormHearersTest : public MultiRecordGridTest {
protected:
    // What ran, by the menu item's caption or "Cancel", and how often.
    using Heard = std::map<std::string, int>;

    GridBesideFormHearersTest() : MultiRecordGridTest(INPLACE_KIND_UNITS) {}
    // The form's menu with an item a short cut (its caption and key), each counting its runs, and
    // the Cancel button at `cancelLeft` near the top, counting its clicks; neither on duty yet
    // (Hearers puts them there).
    void MakeHearers(std::initializer_list<std::pair<const char*, TShortCut>> shortCuts, int cancelLeft)
    {
        menu = new TPopupMenu(form);
        for (const auto& [caption, shortCut] : shortCuts) {
            auto* item = new TMenuItem(menu);
            item->Caption = caption;
            item->ShortCut = shortCut;
            const std::string name = caption;
            item->OnClick = [this, name](TObject*) { ++ran[name]; };
            menu->Items()->Add(item);
            items[name] = item;
        }
        cancel = new TButton(form);
        cancel->SetParent(form);
        cancel->SetBounds(cancelLeft, 10, 80, 24);
        cancel->OnClick = [this](TObject*) { ++ran["Cancel"]; };
    }
    // What stands on the form to hear the keys: the menu, the Cancel button (for Esc), or both.
    void Hearers(bool withMenu, bool withCancel)
    {
        form->SetPopupMenu(withMenu ? menu : nullptr);
        cancel->Cancel = withCancel;
    }
    // A grid of the layout (values `valueWidth` wide, at `gridBounds`): a Name and a Serial row,
    // and a row of the kind below them holding the kind's value if given; three records, Name
    // "n0".."n2"; shown and focused on the first record's Name.
    void ShowGrid(TcxvgLayoutStyle style, const kindtest::Kind* extra = nullptr)
    {
        if (vgrid)
            vgrid->Free();
        NewMultiRecordGrid(valueWidth);
        vgrid->SetLayoutStyle(style);
        rows.clear();
        for (const char* caption : {"Name", "Serial"}) {
            auto* row = vgrid->Add<cx::TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->SetEditPropertiesClass(cx::TcxCustomEditPropertiesClass::Of<cx::TcxTextEditProperties>());
            rows.push_back(row);
        }
        if (extra)
            rows.push_back(extra->add(vgrid));
        vgrid->DataController()->SetRecordCount(3);
        for (int r = 0; r < 3; ++r) {
            SetText(rows[0], r, "n" + std::to_string(r));
            if (extra)
                vgrid->DataController()->SetValue(r, rows[2]->Properties()->EditContainer()->DataItemIndex(), extra->value);
        }
        vgrid->SetBounds(gridBounds.Left, gridBounds.Top, gridBounds.Width(), gridBounds.Height());
        vgrid->SetParent(form);
        vgrid->HandleNeeded();
        vgrid->LayoutChanged();
        ASSERT_TRUE(Activate(form));
        vgrid->SetFocus();
        vgrid->SetFocusedRecordIndex(0);
        vgrid->GridController()->SetFocusedRowAndCell(rows[0], 0);
        kindtest::Turn();
        ASSERT_TRUE(vgrid->Focused());
    }
    cx::TcxDataControllerEditState State() { return vgrid->DataController()->GetEditState(); }
    // What ran since the last call.
    Heard TakeHeard()
    {
        Heard heard;
        for (const auto& [name, count] : ran)
            if (count != 0)
                heard[name] = count;
        ran.clear();
        return heard;
    }

    int valueWidth = 80;
    TRect gridBounds{0, 0, 400, 200};
    TPopupMenu* menu = nullptr;
    TButton* cancel = nullptr;
    std::map<std::string, TMenuItem*> items;
    std::vector<cx::TcxEditorRow*> rows;
    std::map<std::string, int> ran;
};

} // namespace vgtest
