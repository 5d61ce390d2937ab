// The field menu of a vertical grid's cell editor: its 粘贴 and 撤消 act as Ctrl+V and Ctrl+Z do.
#include "tests/toolkit/grid/VGridCellFieldTestSupport.h"


#include <QApplication>

using namespace cx;
using namespace vgtest;

namespace {

class VGridCellMenuTest : public VGridCellFieldTest {};

// In a cell's editor the field menu's 粘贴 and 撤消 do what Ctrl+V and Ctrl+Z do: a paste by the
// menu, then 撤消, gives back the text before it.
TEST_F(VGridCellMenuTest, TheCellFieldsMenuPastesAndUndoes)
{
    struct Row {
        const char* name;
        TcxCustomEditPropertiesClass properties;
        const char* valueType;
        Variant value;
        const char* pasted;
    };
    const Row rows[] = {
        {"text", TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>(), "String", Variant(std::string("原值")), "值"},
        {"currency", TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>(), "Float", Variant(7.0), "1,234.50"},
        {"date", TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>(), "DateTime",
         Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "2024年3月5日"},
    };
    ASSERT_TRUE(Activate(form));
    for (const Row& r : rows) {
        auto* row = AddEditor(r.name, r.valueType);
        row->Properties()->SetEditPropertiesClass(r.properties);
        grid->DataController()->SetRecordCount(1);
        row->Properties()->SetValue(r.value);
        grid->LayoutChanged();
        grid->SetFocus();
        grid->SetFocusedRow(row);
        vcl::DrainPostedMessages();
        QTest::keyClick(grid->Peer(), Qt::Key_F2);
        vcl::DrainPostedMessages();
        auto* e = dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor());
        ASSERT_NE(e, nullptr) << r.name;
        e->SelectAll();
        auto* field = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl());
        const std::string before = field->Text();
        Clipboard()->SetAsText(r.pasted);
        EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "粘贴(&P)")) << r.name;
        const std::string pasted = field->Text();
        EXPECT_NE(pasted, before) << r.name;
        EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)")) << r.name;
        EXPECT_EQ(field->Text(), before) << r.name << " (pasted \"" << pasted << "\")";
        grid->CancelEdit();
        grid->ClearRows();
    }
}

} // namespace
