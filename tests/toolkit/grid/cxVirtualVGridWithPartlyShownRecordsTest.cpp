// Records side by side in a grid a little wider than six of them: the seventh stands cut at the
// right edge. Focused by any road (a click on what shows of it, the arrow key, the navigator, the
// program), it is scrolled into the grid whole, and what the user types then opens its editor
// there, whole too, and is stored in it alone.
#include "tests/toolkit/grid/MultiRecordGridTestSupport.h"
#include "tests/toolkit/grid/NavigatorClicks.h"

#include "tests/common/FocusKeys.h"
#include "tests/common/Waits.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vgrid_partly_shown_record {

using namespace vgtest;

class PartlyShownRecordTest : public MultiRecordGridTest {
protected:
    PartlyShownRecordTest() : MultiRecordGridTest({cxTextEditUnit::Initialize, cxNavigatorUnit::Initialize}) {}
    void SetUp() override
    {
        MultiRecordGridTest::SetUp();
        form->SetBounds(100, 100, 520, 300);
        NewMultiRecordGrid(50);
        row = vgrid->Add<TcxEditorRow>();
        row->Properties()->SetCaption("Name");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        navigator = new TcxNavigator(form);
        navigator->SetParent(form);
        navigator->SetBounds(10, 250, 400, 25);
        navigator->SetControl(vgrid);
        vgrid->SetLayoutStyle(lsMultiRecordView);
        vgrid->DataController()->SetRecordCount(12);
        for (int r = 0; r < 12; ++r)
            SetText(row, r, "");
        // Six records of 51 pixels beside the header, and 25 pixels of the seventh.
        vgrid->SetBounds(0, 0, 60 + 1 + 6 * 51 + 2 + 25, 200);
        vgrid->SetParent(form);
        vgrid->HandleNeeded();
        Activate(form);
        vgrid->LayoutChanged();
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
    }
    // The bounds the focused record's value is laid out at; empty when it shows nowhere.
    TRect FocusedValue()
    {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(row);
        for (int i = 0; info && i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == Focused() && info->ValuesInfo(i)->Visible)
                return info->ValuesInfo(i)->Bounds;
        return TRect{};
    }
    // The value of `record` clicked at the middle of what shows of it.
    void ClickShownPartOf(int record)
    {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(row);
        for (int i = 0; info && i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == record && info->ValuesInfo(i)->Visible) {
                const TRect b = info->ValuesInfo(i)->Bounds;
                const int right = std::min(b.Right, vgrid->ClientWidth());
                QTest::mouseClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint((b.Left + right) / 2, (b.Top + b.Bottom) / 2));
                vcl::DrainPostedMessages();
                return;
            }
        ADD_FAILURE() << "record " << record << " shows nothing";
    }

    TcxEditorRow* row = nullptr;
    TcxNavigator* navigator = nullptr;
};

TEST_F(PartlyShownRecordTest, ARecordCutAtTheEdgeFocusedByAnyRoadIsScrolledInWhole)
{
    struct Road {
        const char* name;
        std::function<void()> move;
    };
    const Road roads[] = {
        {"a click on what shows of it", [&] { ClickShownPartOf(6); }},
        {"Right", [&] { testkeys::Key(Qt::Key_Right); }},
        {"the navigator's Next", [&] { ClickNavigatorButton(navigator, 3); }},
        {"the program's SetFocusedRecordIndex", [&] { vgrid->SetFocusedRecordIndex(6); }},
        {"the data controller's focus", [&] { vgrid->DataController()->ChangeFocusedRowIndex(6); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (vgrid->GetIsEditing())
            vgrid->CancelEdit();
        vgrid->SetLeftVisibleRecord(0);
        vgrid->SetFocusedRecordIndex(5);
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
        ASSERT_EQ(vgrid->GetLeftVisibleRecord(), 0);
        ASSERT_EQ(Focused(), 5);
        ASSERT_GT(FocusedValue().Right, 0) << "record 5 not shown";
        road.move();
        ASSERT_EQ(Focused(), 6);
        const TRect shown = FocusedValue();
        EXPECT_GT(shown.Right, shown.Left) << "record 6 shows nowhere";
        EXPECT_LE(shown.Right, vgrid->ClientWidth()) << "record 6 stays cut at the edge";
        EXPECT_EQ(vgrid->GetLeftVisibleRecord(), 1);
        // What the user types opens its editor there, whole, and is stored in it alone.
        testkeys::Keys(QStringLiteral("new"));
        vcl::DrainPostedMessages();
        ASSERT_TRUE(vgrid->GetIsEditing());
        EXPECT_LE(vgrid->GetInplaceEditor()->Left() + vgrid->GetInplaceEditor()->Width(), vgrid->ClientWidth())
            << "the editor stands cut at the edge";
        testkeys::Key(Qt::Key_Return);
        vcl::DrainPostedMessages();
        vgrid->DataController()->Post(false);
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ(Text(row, r), r == 6 ? "new" : "") << "record " << r;
        SetText(row, 6, "");
    }
}

} // namespace vgrid_partly_shown_record
