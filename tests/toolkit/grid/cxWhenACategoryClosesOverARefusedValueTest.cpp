// A value its row refuses, open in the editor of a row inside a category, and the category closed
// over it by the user: a click on its expand button, a double click on its caption. The refusal is
// told once and the typed text is not lost: the editor stays open on it over its row, shown, the
// category open and the focused row the edited one. An accepted value is stored, the category
// closes and the focus goes up to it. And the program closing that category while the editor is
// open.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "tests/common/FocusKeys.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace vgrid_refused_under_category {

using namespace vgtest;

class RefusedUnderACategoryTest : public VGridPaintTest {
protected:
    RefusedUnderACategoryTest() : VGridPaintTest({cxTextEditUnit::Initialize}) {}
    void Build()
    {
        cat = AddCategory("Cat");
        for (const char* caption : {"a", "b"}) {
            TcxEditorRow* row = AddEditor(caption, cat);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            row->Properties()->EditProperties()->OnValidate = [](TObject*, Variant& value, std::string& text, bool& error) {
                if (VarToStr(value) == "999") {
                    error = true;
                    text = "refused";
                }
            };
            rows.push_back(row);
        }
        outside = AddEditor("c");
        outside->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        Show(220, 160);
        grid->SetFocus();
        vcl::DrainPostedMessages();
    }
    TRect Row(TcxCustomRow* row) { return RowInfo(row)->RowRect; }
    void Click(int x, int y)
    {
        QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        vcl::DrainPostedMessages();
    }
    TcxCategoryRow* cat = nullptr;
    std::vector<TcxEditorRow*> rows;
    TcxEditorRow* outside = nullptr;
};

TEST_F(RefusedUnderACategoryTest, ACategoryClosedOverARefusedValueLeavesTheEditorOpenOnIt)
{
    Build();
    struct Road {
        const char* name;
        std::function<void()> close;
    };
    const Road roads[] = {
        {"a click on the category's expand button",
         [&] { Click(grid->ViewInfo()->RowIndentWidth() / 2, Row(cat).Top + Row(cat).Height() / 2); }},
        {"a double click on the category's caption",
         [&] {
             const QPoint at(Row(cat).Left + 60, Row(cat).Top + Row(cat).Height() / 2);
             // The double click's own press and its release: its first click is the click road
             // above, which a user sees refused before pressing again.
             QTest::mouseDClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
             vcl::DrainPostedMessages();
         }},
    };
    for (const Road& road : roads)
        for (bool refused : {true, false}) {
            SCOPED_TRACE(testing::Message() << road.name << (refused ? ", refused" : ", accepted"));
            if (grid->GetIsEditing())
                grid->CancelEdit();
            cat->SetExpanded(true);
            rows[1]->Properties()->SetValue(Variant(std::string("old")));
            grid->SetFocusedRow(rows[1]);
            grid->SetFocus();
            vcl::DrainPostedMessages();
            QTest::keyClick(grid->Peer(), Qt::Key_F2);
            vcl::DrainPostedMessages();
            ASSERT_TRUE(grid->GetIsEditing());
            const char* typed = refused ? "999" : "5";
            testkeys::Keys(QString::fromLatin1(typed));
            vcl::DrainPostedMessages();
            shown.clear();
            road.close();
            if (!refused) {
                EXPECT_FALSE(cat->Expanded());
                EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), typed);
                EXPECT_TRUE(shown.empty());
                EXPECT_FALSE(grid->GetIsEditing());
                continue;
            }
            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
            EXPECT_TRUE(cat->Expanded()) << "the category closed over the open editor";
            ASSERT_TRUE(grid->GetIsEditing()) << "the typed text went";
            EXPECT_EQ(VarToStr(grid->GetInplaceEditor()->GetEditingValue()), typed);
            EXPECT_TRUE(grid->GetInplaceEditor()->Visible());
            EXPECT_EQ(grid->GetFocusedRow(), rows[1]);
            EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), "old");
        }
}

// Fault (kept disabled for the lead): a grid (one record or bands) with a category holding rows a
// and b; F2 on b, "5" typed; the program calls the category's Collapse(false) or the grid's
// FullCollapse (a handler of its own button or timer, outside the grid's events); the user then
// types "7" and presses Enter. Expected: no editor stays open over a row the grid does not show; what the user types after goes
// to what is shown, and no hidden row changes unseen. Seen: the category closes, the editor stays
// open with the keyboard focus, moved out of sight (x 30000), the focused row the hidden b; "7"
// goes into it and Enter stores "57" in the hidden row. A click on the category's button closes
// it soundly (the value is posted, the focus goes up to the category).
TEST_F(RefusedUnderACategoryTest, DISABLED_TheProgramClosingTheCategoryOfTheOpenEditorLeavesNoHiddenEditorTakingKeys)
{
    Build();
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"the category's Collapse", [this] { cat->Collapse(false); }},
        {"the grid's FullCollapse", [this] { grid->FullCollapse(); }},
    };
    for (TcxvgUnboundLayoutStyle style : {ulsSingleRecordView, ulsBandsView})
        for (const auto& [name, close] : roads) {
            SCOPED_TRACE(testing::Message() << (style == ulsBandsView ? "bands, " : "one record, ") << name);
            grid->SetLayoutStyle(style);
            cat->SetExpanded(true);
            rows[1]->Properties()->SetValue(Variant(std::string("old")));
            grid->SetFocusedRow(rows[1]);
            grid->SetFocus();
            vcl::DrainPostedMessages();
            QTest::keyClick(grid->Peer(), Qt::Key_F2);
            vcl::DrainPostedMessages();
            ASSERT_TRUE(grid->GetIsEditing());
            testkeys::Keys(QStringLiteral("5"));
            vcl::DrainPostedMessages();
            close();
            vcl::DrainPostedMessages();
            if (grid->GetIsEditing()) {
                EXPECT_TRUE(cat->Expanded()) << "an editor stays open over a row the grid does not show";
                EXPECT_LT(grid->GetInplaceEditor()->BoundsRect().Left, grid->ClientWidth()) << "the open editor stands out of sight";
            }
            testkeys::Keys(QStringLiteral("7"));
            testkeys::Key(Qt::Key_Return);
            vcl::DrainPostedMessages();
            if (!cat->Expanded()) {
                EXPECT_NE(VarToStr(rows[1]->Properties()->GetValue()), "57") << "keys typed out of sight stored in the hidden row";
            }
            if (grid->GetIsEditing())
                grid->CancelEdit();
        }
}

} // namespace vgrid_refused_under_category
