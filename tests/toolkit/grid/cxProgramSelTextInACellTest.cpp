// The program's SelText over the whole text of an editor open in a vertical grid's cell, beside the
// user's paste of the same text: the calculator, the date editors and an expression mask, given
// texts they read and texts they refuse. Taken by Enter or by the focus leaving the grid, the cell
// holds the value the paste gives, or keeps its value where the paste is refused.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/TextKindsInPlaceTest.h"

#include "toolkit/editors/cxCalcEdit.h"

#include <map>
#include <sstream>
#include <type_traits>

using namespace fbtest;

namespace program_sel_text_in_a_cell {

using Roads = InPlaceRoads;
using Kind = TextKind;

std::vector<Kind> Kinds()
{
    const Variant day = Variant::FromDate(rtl::EncodeDate(2024, 3, 13));
    const auto dateOf = [](TcxInputKind kind) {
        return [kind](TcxCustomEditProperties* p) { static_cast<TcxDateEditProperties*>(p)->SetInputKind(kind); };
    };
    return {
        {"calculator", TcxCustomEditPropertiesClass::Of<TcxCalcEditProperties>(), "Float", {}, Variant(7.0)},
        {"date", TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>(), "DateTime", dateOf(ikRegExpr), day},
        {"date mask", TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>(), "DateTime", dateOf(ikMask), day},
        {"date standard", TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>(), "DateTime", dateOf(ikStandard), day},
        {"expression mask [0-9]{4}", TcxCustomEditPropertiesClass::Of<TcxMaskEditProperties>(), "String",
         [](TcxCustomEditProperties* p) {
             static_cast<TcxMaskEditProperties*>(p)->SetMaskKind(emkRegExpr);
             static_cast<TcxMaskEditProperties*>(p)->SetEditMask("[0-9]{4}");
         },
         Variant(std::string("1999"))},
    };
}

const char* const kTexts[] = {"电表读数", "甲\t乙", "0050-1-1", "24年3月5日", "1,234.50", "２０２５"};

std::string Shown(const Variant& v)
{
    if (v.IsNull() || v.IsEmpty())
        return "(null)";
    std::ostringstream o;
    o.precision(12);
    if (VarType(v) == varDate)
        o << "date " << v.ToDate();
    else if (VarIsNumeric(v))
        o << v.ToDouble();
    else
        o << '"' << VarToStr(v) << '"';
    return o.str();
}

class ProgramSelTextInACell : public TextKindsInPlaceTest {
protected:
    void SetUp() override
    {
        TextKindsInPlaceTest::SetUp();
        grid = new TcxVerticalGrid(form);
        grid->SetBounds(10, 10, 480, 260);
        grid->SetParent(form);
        rows = AddRowsOfKinds(grid, Kinds());
        grid->DataController()->SetRecordCount(1);
        grid->HandleNeeded();
        grid->LayoutChanged();
    }
    void TearDown() override
    {
        if (grid && grid->GetIsEditing())
            grid->CancelEdit();
        TextKindsInPlaceTest::TearDown();
    }
    // The kind's cell opened by F2, given the text by a paste or by the program's SelText over the
    // whole text; the edit taken by Enter or by the focus leaving: the row's value then.
    std::string InACell(const Kind& kind, const char* text, bool bySelText, bool byEnter)
    {
        TcxEditorRow* row = rows[kind.name];
        TcxCustomTextEdit* e = OpenCell(grid, row, kind.initial);
        if (!e)
            return "(no editor opened)";
        e->SelectAll();
        if (bySelText)
            e->SetSelText(text);
        else
            Roads::Give(e, QString::fromUtf8(text), Roads::ByPaste);
        vcl::DrainPostedMessages();
        try {
            if (byEnter)
                QTest::keyClick(Roads::Field(e), Qt::Key_Return);
            else
                other->InnerEdit()->GetControl()->SetFocus();
            vcl::DrainPostedMessages();
        } catch (const Exception&) {
            // A user's text refused is told so; the value is what is compared.
        }
        const std::string out = Shown(row->Properties()->GetValue());
        if (grid->GetIsEditing())
            grid->CancelEdit();
        shown.clear();
        return out;
    }
    TcxVerticalGrid* grid = nullptr;
    std::map<std::string, TcxEditorRow*> rows;
};

TEST_F(ProgramSelTextInACell, TheProgramsSelTextInACellIsThePastesValueOrLeavesTheCell)
{
    ASSERT_TRUE(Activate(form));
    for (const Kind& kind : Kinds())
        for (const char* text : kTexts)
            for (bool byEnter : {true, false}) {
                const std::string reference = InACell(kind, text, false, byEnter);
                EXPECT_EQ(InACell(kind, text, true, byEnter), reference)
                    << kind.name << " given \"" << text << "\" by the program's SelText, "
                    << (byEnter ? "Enter" : "the focus leaving");
            }
}

} // namespace program_sel_text_in_a_cell
