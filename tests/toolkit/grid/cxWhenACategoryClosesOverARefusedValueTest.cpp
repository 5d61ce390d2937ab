// A value its row refuses, open in the editor of a row inside a category, and the category closed
// over it by the user: a click on its expand button, a double click on its caption. The refusal is
// told once and the typed text is not lost: the editor stays open on it over its row, shown, the
// category open and the focused row the edited one. An accepted value is stored, the category
// closes and the focus goes up to it. And the program closing that category while the editor is
// open.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/MessageQueue.h"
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
    // The category open, its second row holding "old" and focused, the row's editor opened with F2
    // and the text typed into it; nothing told yet.
    void TypeIntoTheSecondRow(const char* typed)
    {
        cat->SetExpanded(true);
        rows[1]->Properties()->SetValue(Variant(std::string("old")));
        grid->SetFocusedRow(rows[1]);
        grid->SetFocus();
        vcl::DrainPostedMessages();
        QTest::keyClick(grid->Peer(), Qt::Key_F2);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(grid->GetIsEditing());
        testkeys::Keys(QString::fromLatin1(typed));
        vcl::DrainPostedMessages();
        shown.clear();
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
            const char* typed = refused ? "999" : "5";
            ASSERT_NO_FATAL_FAILURE(TypeIntoTheSecondRow(typed));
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

// The program hiding the row of the open editor (a handler of its own button or timer, outside the
// grid's events) in a grid of one record or of bands: its category's Collapse, Expanded or Visible,
// the grid's FullCollapse, or the row's own Visible. It goes as the user's collapse: an accepted
// value is stored and the focus goes up to the nearest row still shown, so the keys typed after
// reach no editor out of sight; a refused value is told once, the call gives up and the row
// stays shown with the editor open on it.
TEST_F(RefusedUnderACategoryTest, TheProgramHidingTheRowOfTheOpenEditorGoesAsTheUsersCollapse)
{
    Build();
    struct Road {
        const char* name;
        std::function<void()> hide;
        TcxCustomRow* focusAfter;
    };
    const Road roads[] = {
        {"the category's Collapse", [this] { cat->Collapse(false); }, cat},
        {"the grid's FullCollapse", [this] { grid->FullCollapse(); }, cat},
        {"the category's Expanded", [this] { cat->SetExpanded(false); }, cat},
        {"the category's Visible", [this] { cat->SetVisible(false); }, outside},
        {"the row's own Visible", [this] { rows[1]->SetVisible(false); }, cat},
    };
    for (TcxvgUnboundLayoutStyle style : {ulsSingleRecordView, ulsBandsView})
        for (const Road& road : roads)
            for (bool refused : {false, true}) {
                SCOPED_TRACE(testing::Message() << (style == ulsBandsView ? "bands, " : "one record, ") << road.name
                                                << (refused ? ", refused" : ", accepted"));
                if (grid->GetIsEditing())
                    grid->CancelEdit();
                grid->SetLayoutStyle(style);
                cat->SetVisible(true);
                rows[1]->SetVisible(true);
                const char* typed = refused ? "999" : "5";
                ASSERT_NO_FATAL_FAILURE(TypeIntoTheSecondRow(typed));
                // Called as the program's own handler is: what it raises goes to the
                // application's handler.
                bool gaveUp = false;
                try {
                    road.hide();
                } catch (...) {
                    gaveUp = true;
                    vcl::HandleCurrentException(grid);
                }
                vcl::DrainPostedMessages();
                if (refused) {
                    EXPECT_TRUE(gaveUp);
                    EXPECT_EQ(shown, std::vector<std::string>{"refused."});
                    EXPECT_TRUE(grid->IsRowVisible(rows[1])) << "the row went from under the open editor";
                    ASSERT_TRUE(grid->GetIsEditing()) << "the typed text went";
                    EXPECT_EQ(VarToStr(grid->GetInplaceEditor()->GetEditingValue()), typed);
                    EXPECT_TRUE(grid->GetInplaceEditor()->Visible());
                    EXPECT_LT(grid->GetInplaceEditor()->BoundsRect().Left, grid->ClientWidth()) << "the open editor stands out of sight";
                    EXPECT_EQ(grid->GetFocusedRow(), rows[1]);
                    EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), "old");
                    continue;
                }
                EXPECT_FALSE(gaveUp);
                EXPECT_TRUE(shown.empty());
                EXPECT_FALSE(grid->IsRowVisible(rows[1]));
                EXPECT_FALSE(grid->GetIsEditing()) << "an editor stays open over a row the grid does not show";
                EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), typed);
                EXPECT_EQ(grid->GetFocusedRow(), road.focusAfter);
                testkeys::Keys(QStringLiteral("7"));
                testkeys::Key(Qt::Key_Return);
                vcl::DrainPostedMessages();
                EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), typed) << "keys typed out of sight stored in the hidden row";
            }
}

} // namespace vgrid_refused_under_category
