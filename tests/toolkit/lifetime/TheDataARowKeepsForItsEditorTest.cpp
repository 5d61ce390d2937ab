// The data a grid's row keeps for its in-place editor between edits (a drop-down's list size) is
// the row's, which frees it when it likes (its editor kind changed). The editor, kept for the next
// edit, holds none of it once its edit ended, and none the row freed while it edited: an edit
// closed while the editor is placed for it (its init handler closes it, as an activation of the
// window system's does) and an edit closed after its data went read nothing freed.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/grid/cxVGrid.h"

namespace keptdata {

using namespace lifetime;

class TheDataARowKeeps : public LifetimeTest {};

TEST_F(TheDataARowKeeps, IsTheEditorsOnlyWhileItsEditLastsAndWhileTheRowKeepsIt)
{
    TcxVerticalGrid* grid = ShowGrid();
    TcxEditorRow* b = Row(grid, 1);
    b->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
    EditRow(grid, b);
    TcxCustomEdit* editor = grid->GetInplaceEditor();
    TcxCustomInplaceEditContainer* item = grid->EditingController()->EditingItem();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->SavedEditData(), nullptr);
    EXPECT_EQ(editor->EditData(), item->SavedEditData());
    grid->HideEdit();
    ASSERT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(editor->EditData(), nullptr) << "the closed editor still holds the row's data";

    // The row's editor kind changes between edits, and its data goes; the next edit is closed by
    // its init handler while the same editor is placed for it, before it is activated.
    static_cast<TcxComboBoxProperties*>(b->Properties()->EditProperties())->SetDropDownRows(5);
    ASSERT_EQ(item->SavedEditData(), nullptr) << "the change kept the row's data";
    bool closed = false;
    grid->OnInitEdit = [&closed, grid](TObject*, TcxCustomInplaceEditContainer*, TWinControl*) {
        if (!closed) {
            closed = true;
            grid->EditingController()->HideEdit(true);
        }
    };
    KeyToFocus(Qt::Key_F2);
    EXPECT_TRUE(closed) << "the init handler never ran";
    grid->OnInitEdit = nullptr;

    // The row frees its data while the editor edits with it: the editor holds none of it and
    // closes as usual.
    if (!grid->GetIsEditing())
        KeyToFocus(Qt::Key_F2);
    ASSERT_TRUE(grid->GetIsEditing());
    ASSERT_EQ(grid->GetInplaceEditor(), editor);
    ASSERT_NE(editor->EditData(), nullptr);
    FreeAndNil(item->SavedEditData());
    EXPECT_EQ(editor->EditData(), nullptr) << "the editor still holds the data its row freed";
    TypeToFocus(QStringLiteral("y"));
    KeyToFocus(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());

    // The next edit is handed data of its own.
    KeyToFocus(Qt::Key_F2);
    ASSERT_TRUE(grid->GetIsEditing());
    EXPECT_NE(editor->EditData(), nullptr);
    EXPECT_EQ(editor->EditData(), item->SavedEditData());
    KeyToFocus(Qt::Key_Escape);
}

} // namespace keptdata
