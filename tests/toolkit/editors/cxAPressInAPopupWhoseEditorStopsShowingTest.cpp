// The user holds the mouse button down on an item of a combo box's open list, and the combo box
// stops showing or stops taking input by the host's call: it hidden, its panel hidden, its form
// hidden, it disabled. The list is a window of its own, no child of the panel or the form, so it
// is its editor's going that must close it: the list closes, nobody holds the mouse, and the
// release that follows picks nothing.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/ListBox.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pressinpopup {

using namespace cx;

class APressInAPopupWhoseEditorStopsShowing : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        units.Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 240);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 300, 100);
        combo = new TcxComboBox(form);
        combo->SetParent(panel);
        combo->SetBounds(10, 10, 150, 24);
        combo->Properties()->SetItems({"apple", "banana", "cherry", "date"});
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        form->Free();
        EXPECT_EQ(cxPopupWindowCount(), 0);
        units.Finalize();
    }
    const EditorUnits units{cxTextEditUnit::Initialize, cxDropDownEditUnit::Initialize};
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TcxComboBox* combo = nullptr;
};

TEST_F(APressInAPopupWhoseEditorStopsShowing, TheListClosesAndTheReleasePicksNothing)
{
    struct Road {
        const char* name;
        std::function<void(TcxComboBox*, TPanel*, TForm*)> act;
        std::function<void(TcxComboBox*, TPanel*, TForm*)> undo;
    };
    const Road roads[] = {
        {"the combo box is hidden", [](TcxComboBox* c, TPanel*, TForm*) { c->SetVisible(false); },
         [](TcxComboBox* c, TPanel*, TForm*) { c->SetVisible(true); }},
        {"its panel is hidden", [](TcxComboBox*, TPanel* p, TForm*) { p->SetVisible(false); },
         [](TcxComboBox*, TPanel* p, TForm*) { p->SetVisible(true); }},
        {"its form is hidden", [](TcxComboBox*, TPanel*, TForm* f) { f->Hide(); },
         [](TcxComboBox*, TPanel*, TForm* f) { f->Show(); }},
        {"the combo box is disabled", [](TcxComboBox* c, TPanel*, TForm*) { c->SetEnabled(false); },
         [](TcxComboBox* c, TPanel*, TForm*) { c->SetEnabled(true); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Activate(form));
        combo->SetText("banana");
        combo->InnerTextEditControl()->SetFocus();
        combo->SetDroppedDown(true);
        ASSERT_TRUE(SpinUntil([this] { return combo->DroppedDown(); }));
        auto* list = combo->LookupData()->List();
        ASSERT_NE(list, nullptr);
        const TRect item = list->ItemRect(2);
        const TPoint at = list->ClientToScreen({item.Left + 10, (item.Top + item.Bottom) / 2});
        Fixed().ticks += 1000;
        Fixed().SetCursorPos(at);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
        vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 2, at.Y}, MK_LBUTTON);
        ASSERT_NE(GetCapture(), nullptr) << "the press is not held in the list";
        road.act(combo, panel, form);
        vcl::DrainPostedMessages();
        EXPECT_TRUE(SpinUntil([this] { return !combo->DroppedDown() && cxPopupWindowCount() == 0; }))
            << "the list stands after its editor stopped showing";
        EXPECT_EQ(GetCapture(), nullptr);
        vcl::input::InjectMouse(WM_LBUTTONUP, {at.X + 2, at.Y}, 0);
        vcl::DrainPostedMessages();
        EXPECT_EQ(combo->Text(), "banana");
        road.undo(combo, panel, form);
        if (combo->DroppedDown())
            combo->SetDroppedDown(false);
        SpinUntil([] { return cxPopupWindowCount() == 0; });
    }
}

} // namespace pressinpopup
