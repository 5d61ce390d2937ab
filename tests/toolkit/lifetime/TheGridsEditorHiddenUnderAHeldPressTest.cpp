// The user holds the mouse button down in the vertical grid's in-place editor (a selection of its
// text under way), and the editor goes from the screen by the host's own call: the edit hidden,
// cancelled, another row focused, the grid hidden. The held press ends with the editor: nobody
// holds the mouse, and the move and the release that follow neither select in the hidden editor
// nor open or change anything in the grid; the grid then takes the user's next edit.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/vcl/Input.h"

#include <functional>
#include <string>

namespace heldpressineditor {

using namespace lifetime;

class GridsEditorHiddenUnderAHeldPress : public LifetimeTest {};

TEST_F(GridsEditorHiddenUnderAHeldPress, ThePressEndsWithTheEditor)
{
    TcxVerticalGrid* grid = ShowGrid(3);
    struct Road {
        const char* name;
        std::function<void(TcxVerticalGrid*)> act;
    };
    const Road roads[] = {
        {"the host hides the edit", [](TcxVerticalGrid* g) { g->HideEdit(); }},
        {"the host cancels the edit", [](TcxVerticalGrid* g) { g->CancelEdit(); }},
        {"the host focuses another row",
         [](TcxVerticalGrid* g) { g->SetFocusedRow(g->Rows()->GetRow(2)); }},
        {"the host hides the grid", [](TcxVerticalGrid* g) { g->SetVisible(false); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        grid->SetVisible(true);
        ASSERT_TRUE(Activate(form));
        Row(grid, 0)->Properties()->SetValue(Variant(std::string("abcdef")));
        EditRow(grid, Row(grid, 0), QString());
        TcxCustomEdit* editor = grid->GetInplaceEditor();
        ASSERT_NE(editor, nullptr);
        const TPoint at = editor->ClientToScreen({4, editor->Height() / 2});
        Fixed().ticks += 1000;
        Fixed().SetCursorPos(at);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
        vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 20, at.Y}, MK_LBUTTON);
        ASSERT_NE(GetCapture(), nullptr) << "the press is not held in the editor";
        road.act(grid);
        Spin();
        EXPECT_FALSE(grid->GetIsEditing());
        EXPECT_FALSE(editor->Visible());
        EXPECT_EQ(GetCapture(), nullptr);
        const std::string value = Row(grid, 0)->Properties()->Value().ToString();
        vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 40, at.Y}, MK_LBUTTON);
        vcl::input::InjectMouse(WM_LBUTTONUP, {at.X + 40, at.Y}, 0);
        Spin();
        EXPECT_FALSE(grid->GetIsEditing());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Row(grid, 0)->Properties()->Value().ToString(), value);
        grid->SetVisible(true);
        // The user's next edit opens and takes what is typed.
        EditRow(grid, Row(grid, 1), QStringLiteral("z"));
        EXPECT_TRUE(grid->GetIsEditing());
        KeyToFocus(Qt::Key_Escape);
        KeyToFocus(Qt::Key_Escape);
    }
}

} // namespace heldpressineditor
