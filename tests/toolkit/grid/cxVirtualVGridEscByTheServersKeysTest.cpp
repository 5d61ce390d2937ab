// Esc given through the X server (its XTEST keys, as a keyboard gives it), one press at a time, on
// a grid of records side by side beside a form's menu holding Esc (取消) and a Cancel button: a
// record holding a change, and an editor of every in-place kind opened on it by F2 and left as it
// opened. Each Esc ends the innermost thing (the popup that dropped as the editor opened, the
// editor, the record's change) and only the Esc after the last is the menu's.
#include "InplaceKindsTestSupport.h"
#include "MultiRecordGridTestSupport.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace servesc {

using namespace vgtest;

constexpr std::uint32_t kEscape = 0xFF1B, kDown = 0xFF54, kF2 = 0xFFBF;

class EscByTheServersKeysTest : public MultiRecordGridTest {
protected:
    EscByTheServersKeysTest() : MultiRecordGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        MultiRecordGridTest::SetUp();
        form->SetBounds(100, 100, 560, 360);
        menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->Caption = "取消";
        item->ShortCut = ShortCut(VK_ESCAPE, TShiftState{});
        item->OnClick = [this](TObject*) { ++menuRan; };
        menu->Items()->Add(item);
        form->SetPopupMenu(menu);
        auto* cancel = new TButton(form);
        cancel->SetParent(form);
        cancel->SetBounds(450, 10, 80, 24);
        cancel->Cancel = true;
        cancel->OnClick = [this](TObject*) { ++cancelRan; };
    }
    // Records side by side: Name, Serial and the kind's row; three records, Name "n0".."n2"; shown,
    // active and focused on the first record's Name.
    void ShowGrid(const kindtest::Kind& k)
    {
        if (vgrid)
            vgrid->Free();
        NewMultiRecordGrid(90);
        vgrid->SetLayoutStyle(lsMultiRecordView);
        rows.clear();
        for (const char* caption : {"Name", "Serial"}) {
            auto* row = vgrid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            rows.push_back(row);
        }
        rows.push_back(k.add(vgrid));
        vgrid->DataController()->SetRecordCount(3);
        for (int r = 0; r < 3; ++r) {
            SetText(rows[0], r, "n" + std::to_string(r));
            vgrid->DataController()->SetValue(r, rows[2]->Properties()->EditContainer()->DataItemIndex(), k.value);
        }
        vgrid->SetBounds(0, 0, 440, 240);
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
    TcxDataControllerEditState State() { return vgrid->DataController()->GetEditState(); }
    // A key through the server to the widget of ours that holds the focus, and its effects waited for.
    void Key(TXSession& x, std::uint32_t keysym)
    {
        kindtest::Turn();
        x.KeyToOurFocus(keysym);
        Settle();
    }

    TPopupMenu* menu = nullptr;
    std::vector<TcxEditorRow*> rows;
    int menuRan = 0, cancelRan = 0;
};

TEST_F(EscByTheServersKeysTest, EscsOverAnUnchangedEditorOverARecordToCancelEndItTheRecordThenReachTheMenu)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("EscByTheServersKeysTest.EscsOverAnUnchangedEditorOverARecordToCancelEndItTheRecordThenReachTheMenu", true);
        return;
    }
    TXSession x;
    ASSERT_TRUE(x.Ready()) << x.Why();
    for (const kindtest::Kind& k : kindtest::InplaceKinds()) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(k));
        Key(x, 'x');
        ASSERT_TRUE(SpinUntil([this] { return vgrid->GetIsEditing(); })) << "typing opened no editor; " << x.Keyboard();
        Key(x, kDown);
        Key(x, kDown);
        ASSERT_TRUE(SpinUntil([this] { return vgrid->GetFocusedRow() == rows[2]; })) << "not on the kind's row";
        ASSERT_TRUE(State().Contains(dceModified)) << "the record holds no change";
        if (!vgrid->GetIsEditing())
            Key(x, kF2);
        ASSERT_TRUE(SpinUntil([this] { return vgrid->GetIsEditing(); })) << "F2 opened no editor";
        menuRan = cancelRan = 0;
        std::vector<std::string> ended;
        for (int esc = 0; esc < 5 && menuRan + cancelRan == 0; ++esc) {
            const bool popup = cxPopupWindowCount() > 0, editing = vgrid->GetIsEditing(), record = State().Contains(dceModified);
            Key(x, kEscape);
            // The server tells the key in its own time: each Esc's effect is waited for, within a
            // bound, by what stood when it was pressed (the menu's run where nothing stood).
            testwait::SpinAtMost(
                [&] {
                    return menuRan + cancelRan > 0 || (popup     ? cxPopupWindowCount() == 0
                                                       : editing ? !vgrid->GetIsEditing()
                                                       : record  ? !State().Contains(dceModified)
                                                                 : false);
                },
                std::chrono::seconds(5));
            kindtest::Turn();
            if (menuRan + cancelRan > 0)
                ended.push_back(menuRan ? "menu" : "Cancel");
            else if (popup && cxPopupWindowCount() == 0)
                ended.push_back("popup");
            else if (editing && !vgrid->GetIsEditing())
                ended.push_back("editor");
            else if (record && !State().Contains(dceModified))
                ended.push_back("record");
            else
                ended.push_back("nothing");
        }
        std::vector<std::string> expected;
        if (k.dropsAtOnce)
            expected.push_back("popup");
        expected.insert(expected.end(), {"editor", "record", "menu"});
        EXPECT_EQ(ended, expected);
        Settle();
        EXPECT_EQ(menuRan, 1) << "the menu ran for more than one Esc";
        EXPECT_EQ(Text(rows[0], 0), "n0") << "the record's change was kept";
        EXPECT_EQ(cancelRan, 0) << "the Cancel button heard an Esc the menu holds";
        if (vgrid->GetIsEditing())
            vgrid->CancelEdit();
        if (!State().Empty())
            vgrid->DataController()->Cancel();
    }
}

} // namespace servesc
