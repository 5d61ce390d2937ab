// The program's Text given to an editor open in place, in a vertical grid's cell and as a filter
// builder's value, beside the user's paste of the same text over the whole field: every kind the
// grid edits, a table of texts some kinds read and some refuse. The program's text gives the value
// the paste gives once the edit is taken, or, where the paste is refused, leaves the value it had,
// without a word; the user's other paste roads (Shift+Insert, the middle button, the field menu's
// 粘贴) give what Ctrl+V gives, refusals included.
#include "tests/common/FocusKeys.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/toolkit/grid/TextKindsInPlaceTest.h"

#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/grid/cxFilterControl.h"

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <type_traits>

using namespace fbtest;

namespace program_text_in_place {

using Roads = InPlaceRoads;
using Kind = TextKind;

template <class E>
TcxCustomEditPropertiesClass ClassOf()
{
    using Properties = std::remove_pointer_t<decltype(std::declval<E>().Properties())>;
    return TcxCustomEditPropertiesClass::Of<Properties>();
}

template <class P>
std::function<void(TcxCustomEditProperties*)> With(std::function<void(P*)> f)
{
    return [f](TcxCustomEditProperties* p) { f(static_cast<P*>(p)); };
}

std::vector<Kind> Kinds()
{
    const Variant old(std::string("原值"));
    const Variant digits(std::string("1999"));
    const Variant day = Variant::FromDate(rtl::EncodeDate(2024, 3, 13));
    return {
        {"text", ClassOf<TcxTextEdit>(), "String", {}, old},
        {"memo", ClassOf<TcxMemo>(), "String", {}, old},
        {"hyperlink", ClassOf<TcxHyperLinkEdit>(), "String", {}, old},
        {"button", ClassOf<TcxButtonEdit>(), "String", {}, old},
        {"combo", ClassOf<TcxComboBox>(), "String",
         With<TcxComboBoxProperties>([](TcxComboBoxProperties* p) { p->SetImmediateDropDown(false); }), old},
        {"mru", ClassOf<TcxMRUEdit>(), "String", {}, old},
        {"popup", ClassOf<TcxPopupEdit>(), "String", {}, old},
        {"standard mask 0000", ClassOf<TcxMaskEdit>(), "String", With<TcxMaskEditProperties>([](TcxMaskEditProperties* p) {
             p->SetMaskKind(emkStandard);
             p->SetEditMask("0000;1;_");
         }), digits},
        {"expression mask [0-9]{4}", ClassOf<TcxMaskEdit>(), "String",
         With<TcxMaskEditProperties>([](TcxMaskEditProperties* p) {
             p->SetMaskKind(emkRegExpr);
             p->SetEditMask("[0-9]{4}");
         }), digits},
        {"extended expression mask [0-9]{4}", ClassOf<TcxMaskEdit>(), "String",
         With<TcxMaskEditProperties>([](TcxMaskEditProperties* p) {
             p->SetMaskKind(emkRegExprEx);
             p->SetEditMask("[0-9]{4}");
         }), digits},
        {"integer spin", ClassOf<TcxSpinEdit>(), "Integer",
         With<TcxSpinEditProperties>([](TcxSpinEditProperties* p) { p->SetValueType(vtInt); }), Variant(7)},
        {"float spin", ClassOf<TcxSpinEdit>(), "Float",
         With<TcxSpinEditProperties>([](TcxSpinEditProperties* p) { p->SetValueType(vtFloat); }), Variant(7.5)},
        {"currency", ClassOf<TcxCurrencyEdit>(), "Float", {}, Variant(7.0)},
        {"calculator", ClassOf<TcxCalcEdit>(), "Float", {}, Variant(7.0)},
        {"time", ClassOf<TcxTimeEdit>(), "DateTime", {}, Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0))},
        {"date", ClassOf<TcxDateEdit>(), "DateTime", {}, day},
        {"date mask", ClassOf<TcxDateEdit>(), "DateTime",
         With<TcxDateEditProperties>([](TcxDateEditProperties* p) { p->SetInputKind(ikMask); }), day},
    };
}

// The fixed lists a cell edits, their items "旧值", "电表读数" and "A相电压" (the image combo box's
// values 1 to 3), the first one the cell's.
std::vector<Kind> FixedListKinds()
{
    return {
        {"combo of a fixed list", ClassOf<TcxComboBox>(), "String",
         With<TcxComboBoxProperties>([](TcxComboBoxProperties* p) {
             p->SetItems({"旧值", "电表读数", "A相电压"});
             p->SetDropDownListStyle(lsFixedList);
         }),
         Variant(std::string("旧值"))},
        {"image combo", ClassOf<TcxImageComboBox>(), "Integer",
         With<TcxImageComboBoxProperties>([](TcxImageComboBoxProperties* p) {
             int value = 1;
             for (const char* text : {"旧值", "电表读数", "A相电压"}) {
                 TcxImageComboBoxItem* item = p->Items()->Add();
                 item->SetValue(Variant(value++));
                 item->SetDescription(text);
             }
         }),
         Variant(1)},
    };
}

const char* const kTexts[] = {"甲\t乙", "电表读数", "1,234.50", "１２３４５", "0099-12-31", "24年3月5日", "下午1:30", "1234"};

std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

std::string Shown(const Variant& v)
{
    if (v.IsNull() || v.IsEmpty())
        return "(null)";
    std::ostringstream o;
    o.precision(15);
    if (VarType(v) == varDate)
        o << "date " << v.ToDate();
    else if (VarIsNumeric(v))
        o << v.ToDouble();
    else
        o << '"' << Escaped(VarToStr(v)) << '"';
    return o.str();
}

enum Road { ByCtrlV, ByProgramText, ByProgramMessage, ByTyping, ByCommit, ByShiftInsert, ByMiddleButton, ByMenuPaste };
const char* const kRoadNames[] = {"Ctrl+V",     "the program's Text", "WM_SETTEXT",        "keys",
                                  "one commit", "Shift+Insert",       "the middle button", "the menu's 粘贴"};
// The user's roads beside Ctrl+V that give a text at once.
constexpr Road kOtherPasteRoads[] = {ByShiftInsert, ByMiddleButton, ByMenuPaste};
// A road of the user's, as the editors' own tests drive it.
Roads::TextRoad UsersRoad(Road road)
{
    switch (road) {
    case ByTyping: return Roads::ByKeys;
    case ByCommit: return Roads::ByOneCommit;
    case ByShiftInsert: return Roads::ByShiftInsert;
    case ByMiddleButton: return Roads::ByMiddleButton;
    case ByMenuPaste: return Roads::ByMenuPaste;
    default: return Roads::ByPaste;
    }
}

class ProgramTextInPlace : public TextKindsInPlaceTest {
protected:
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    // The text given to the open editor by the road.
    void Give(TcxCustomTextEdit* e, const char* text, Road road)
    {
        switch (road) {
        case ByProgramText: e->SetText(text); break;
        case ByProgramMessage: e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); break;
        default:
            e->InnerEdit()->GetControl()->SetFocus();
            vcl::DrainPostedMessages();
            e->SelectAll();
            Roads::Give(e, QString::fromUtf8(text), UsersRoad(road));
            break;
        }
        vcl::DrainPostedMessages();
    }
    // The focus leaves the host for the other field: the stored value, or what the editor's
    // refusal to let the focus go left in its field.
    Variant Leave(TcxCustomTextEdit* e, const std::function<Variant()>& stored)
    {
        try {
            other->InnerEdit()->GetControl()->SetFocus();
            vcl::DrainPostedMessages();
        } catch (const Exception& x) {
            return Variant("(refused: \"" + (e ? FieldText(e) : std::string()) + "\" " + x.Message + ")");
        }
        return stored();
    }

    // ---- a vertical grid's cell
    void MakeGrid()
    {
        grid = new TcxVerticalGrid(form);
        grid->SetBounds(10, 10, 480, 260);
        grid->SetParent(form);
        rows = AddRowsOfKinds(grid, Kinds());
        rows.merge(AddRowsOfKinds(grid, FixedListKinds()));
        grid->DataController()->SetRecordCount(1);
        grid->HandleNeeded();
        grid->LayoutChanged();
    }
    TcxCustomTextEdit* CellEditor() { return TextKindsInPlaceTest::CellEditor(grid); }
    // The kind's cell, holding its initial value, opened by F2, given the text by the road; the
    // edit taken by Enter or by the focus leaving the grid: the row's value then.
    std::string InACell(const Kind& kind, const char* text, Road road, bool byEnter)
    {
        TcxEditorRow* row = rows[kind.name];
        TcxCustomTextEdit* e = OpenCell(grid, row, kind.initial);
        if (!e)
            return "(no editor opened)";
        Give(e, text, road);
        std::string out;
        if (byEnter) {
            try {
                QTest::keyClick(Roads::Field(e), Qt::Key_Return,
                                dynamic_cast<TcxMemo*>(e) ? Qt::ControlModifier : Qt::NoModifier);
                vcl::DrainPostedMessages();
            } catch (const Exception& x) {
                out = " (refused by Enter: " + x.Message + ")";
            }
            if (TcxCustomTextEdit* still = CellEditor())
                out += " (still editing \"" + Escaped(FieldText(still)) + "\")";
            out = Shown(row->Properties()->GetValue()) + out;
        } else {
            out = Shown(Leave(CellEditor(), [row] { return row->Properties()->GetValue(); }));
        }
        if (grid->GetIsEditing())
            grid->CancelEdit();
        shown.clear();
        return out;
    }

    // ---- the filter builder: a condition on the host grid's row of the kind, its value edited
    void MakeBuilder()
    {
        host = new HostGrid(form);
        AddRowsOfKinds(host, Kinds());
        builder = new TcxFilterControl(form);
        builder->SetBounds(0, 0, 480, 260);
        builder->SetParent(form);
        builder->HandleNeeded();
        builder->SetLinkComponent(host);
    }
    TcxCustomTextEdit* ValueEditor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    std::string InTheBuilder(int index, const Kind& kind, const char* text, Road road)
    {
        TcxConditionViewInfo* c = FocusConditionValue(builder, index, kind.initial);
        if (!c)
            return "(no condition)";
        QTest::keyClick(builder->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        TcxCustomTextEdit* e = ValueEditor();
        if (!e)
            return "(no editor opened)";
        Give(e, text, road);
        std::string out;
        try {
            QTest::keyClick(Roads::Field(e), Qt::Key_Return,
                            dynamic_cast<TcxMemo*>(e) ? Qt::ControlModifier : Qt::NoModifier);
            vcl::DrainPostedMessages();
        } catch (const Exception& x) {
            out = " (refused by Enter: " + x.Message + ")";
        }
        if (TcxCustomTextEdit* still = ValueEditor()) {
            out += " (still editing \"" + Escaped(FieldText(still)) + "\")";
            QTest::keyClick(Roads::Field(still), Qt::Key_Escape);
            vcl::DrainPostedMessages();
        }
        shown.clear();
        return Shown(c->Values()->Items(0)->Value) + out;
    }

    // What a refused paste leaves: the value before it; a refusal's words stripped.
    static bool Refused(const std::string& seen)
    {
        return seen.find("(refused") != std::string::npos || seen.find("(still editing") != std::string::npos;
    }

    TcxVerticalGrid* grid = nullptr;
    std::map<std::string, TcxEditorRow*> rows;
    HostGrid* host = nullptr;
    TcxFilterControl* builder = nullptr;
};

// In a grid's cell, taken by Enter and by the focus leaving: the program's Text and WM_SETTEXT
// on the open editor store what a paste of the text stores, or, where the paste is refused,
// leave the cell's value (and the editor goes as the edit is taken, nothing said); Shift+Insert,
// the middle button and the menu's 粘贴 store what Ctrl+V stores. One test per
// kind, so that no shard waits on the whole table. (The hyperlink's prefix is added to a user's
// edit only; the calculator is below.)
class ProgramTextInACell : public ProgramTextInPlace, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramTextInACell, IsThePastesValueOrLeavesTheCell)
{
    const std::vector<Kind> kinds = Kinds();
    const auto at = std::find_if(kinds.begin(), kinds.end(), [](const Kind& k) { return k.name == std::string(GetParam()); });
    ASSERT_NE(at, kinds.end()) << GetParam();
    const Kind& kind = *at;
    MakeGrid();
    ASSERT_TRUE(Activate(form));
    for (const char* text : kTexts)
        for (bool byEnter : {true, false}) {
            const std::string reference = InACell(kind, text, ByCtrlV, byEnter);
            const std::string expected = Refused(reference) ? Shown(kind.initial) : reference;
            for (Road road : {ByProgramText, ByProgramMessage})
                EXPECT_EQ(InACell(kind, text, road, byEnter), expected)
                    << kind.name << " given \"" << Escaped(text) << "\" by " << kRoadNames[road]
                    << (byEnter ? ", Enter" : ", the focus leaving") << "; Ctrl+V gave " << reference;
            for (Road road : kOtherPasteRoads)
                EXPECT_EQ(InACell(kind, text, road, byEnter), reference)
                    << kind.name << " given \"" << Escaped(text) << "\" by " << kRoadNames[road]
                    << (byEnter ? ", Enter" : ", the focus leaving");
        }
}

std::string KindTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    bool upper = true;
    for (const char* c = info.param; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProgramTextInACell,
                         ::testing::Values("text", "memo", "button", "combo", "mru", "popup", "standard mask 0000",
                                           "expression mask [0-9]{4}", "extended expression mask [0-9]{4}",
                                           "integer spin", "float spin", "currency", "time", "date", "date mask"),
                         KindTestName);

// As a filter builder's value, taken by Enter: the same. (The date kinds are below.)
TEST_F(ProgramTextInPlace, AProgramsTextAsAFilterValueIsThePastesValueOrLeavesTheValue)
{
    MakeBuilder();
    ASSERT_TRUE(Activate(form));
    const std::vector<Kind> kinds = Kinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::string name = kinds[k].name;
        if (!FilterEditsController()->FindHelper(kinds[k].properties.Meta()) || name == "hyperlink" ||
            name == "calculator" || name.rfind("date", 0) == 0)
            continue;
        for (const char* text : kTexts) {
            const std::string reference = InTheBuilder(int(k), kinds[k], text, ByCtrlV);
            const std::string expected = Refused(reference) ? Shown(kinds[k].initial) : reference;
            for (Road road : {ByProgramText, ByProgramMessage})
                EXPECT_EQ(InTheBuilder(int(k), kinds[k], text, road), expected)
                    << kinds[k].name << " given \"" << Escaped(text) << "\" by " << kRoadNames[road]
                    << "; Ctrl+V gave " << reference;
            for (Road road : kOtherPasteRoads)
                EXPECT_EQ(InTheBuilder(int(k), kinds[k], text, road), reference)
                    << kinds[k].name << " given \"" << Escaped(text) << "\" by " << kRoadNames[road];
        }
    }
}

// The calculator in a cell and as a filter value, given a text that is no number: the user's
// Ctrl+V is refused as typed (the value 7 kept), and the user's other paste roads, the program's
// Text and WM_SETTEXT are refused alike, the value kept once the edit is taken, nothing said (they once stored the text, and the
// value became Null).
TEST_F(ProgramTextInPlace, AProgramsTextTheCalculatorRefusesLeavesTheCellAndTheFilterValue)
{
    const std::vector<Kind> kinds = Kinds();
    const auto at = std::find_if(kinds.begin(), kinds.end(), [](const Kind& k) { return k.name == std::string("calculator"); });
    const Kind& kind = *at;
    const char* const texts[] = {"甲\t乙", "电表读数", "0099-12-31", "下午1:30"};
    MakeGrid();
    ASSERT_TRUE(Activate(form));
    for (const char* text : texts)
        for (bool byEnter : {true, false}) {
            EXPECT_EQ(InACell(kind, text, ByCtrlV, byEnter), "7") << "the paste of \"" << Escaped(text) << "\"";
            for (Road road : {ByProgramText, ByProgramMessage, ByShiftInsert, ByMiddleButton, ByMenuPaste})
                EXPECT_EQ(InACell(kind, text, road, byEnter), "7")
                    << "cell given \"" << Escaped(text) << "\" by " << kRoadNames[road]
                    << (byEnter ? ", Enter" : ", the focus leaving");
        }
    grid->Free();
    grid = nullptr;
    MakeBuilder();
    for (const char* text : texts)
        for (Road road : {ByCtrlV, ByProgramText, ByProgramMessage, ByShiftInsert, ByMiddleButton, ByMenuPaste})
            EXPECT_EQ(InTheBuilder(int(at - kinds.begin()), kind, text, road), "7")
                << "filter value given \"" << Escaped(text) << "\" by " << kRoadNames[road];
}

// A fixed list in a grid's cell given a text over its whole field, the edit taken by Enter and by
// the focus leaving: a text given at once, by every road of the user's and the program's, is read
// whole: an item's text is that item, in the item's own letter case, and a text that is no item's
// (an item's in full-width letters is none) leaves the cell's item. Typed keys are the list's own
// search as typed, where a character no item continues starts the search anew ("Ａ相电压" finds
// 电表读数 by its 电).
TEST_F(ProgramTextInPlace, AFixedListInACellGivenAnItemsTextPicksItAlikeByEveryRoad)
{
    struct Row {
        const char* given;
        const char* picks;   // the item's text, or null: the cell keeps its item
        const char* typed;   // the same typed by keys
    };
    const Row texts[] = {{"电表读数", "电表读数", "电表读数"},
                         {"a相电压", "A相电压", "A相电压"},
                         {"甲乙", nullptr, nullptr},
                         {"Ａ相电压", nullptr, "电表读数"}};
    const Road roads[] = {ByTyping,      ByCommit,       ByCtrlV,     ByShiftInsert,
                          ByMiddleButton, ByMenuPaste,   ByProgramText, ByProgramMessage};
    MakeGrid();
    ASSERT_TRUE(Activate(form));
    for (const Kind& kind : FixedListKinds()) {
        const bool image = kind.name == std::string("image combo");
        const auto valueOf = [&](const char* item) {
            return !item ? Shown(kind.initial)
                   : image ? (item == std::string("电表读数") ? "2" : "3")
                           : std::string("\"") + item + "\"";
        };
        for (const Row& row : texts) {
            for (bool byEnter : {true, false})
                for (Road road : roads)
                    EXPECT_EQ(InACell(kind, row.given, road, byEnter), valueOf(road == ByTyping ? row.typed : row.picks))
                        << kind.name << " given \"" << row.given << "\" by " << kRoadNames[road]
                        << (byEnter ? ", Enter" : ", the focus leaving");
        }
    }
}

// A text that is no date goes as the editor's DateOnError has it, alike by every road that gives
// it: the user's (keys, an input method's commit, Ctrl+V, Shift+Insert, the middle button, the
// field menu's 粘贴) and the program's (Text, WM_SETTEXT). On
// a form, the focus leaving: deNoChange refuses it (the date kept), deNull clears the date, deToday
// gives today. In a grid's cell (deNoChange) the date is kept; as a filter builder's value (its
// helper sets deNull) the value is Null once Enter takes it. (The program's Text was refused as a
// filter value and kept the date, where the user's same text gave Null.)
TEST_F(ProgramTextInPlace, ATextThatIsNoDateGoesByDateOnErrorAlikeByEveryRoad)
{
    const char* const texts[] = {"0099-12-31", "1234"};
    const Road roads[] = {ByTyping,      ByCtrlV,        ByCommit,    ByProgramText,
                          ByProgramMessage, ByShiftInsert, ByMiddleButton, ByMenuPaste};
    const TDateTime day = rtl::EncodeDate(2024, 3, 13);
    ASSERT_TRUE(Activate(form));
    for (TDateOnError onError : {deNoChange, deNull, deToday})
        for (const char* text : texts)
            for (Road road : roads) {
                const std::string name = std::string(onError == deNoChange ? "deNoChange" : onError == deNull ? "deNull" : "deToday") +
                                         " given \"" + text + "\" by " + kRoadNames[road];
                auto* e = new TcxDateEdit(form);
                e->SetParent(form);
                e->SetBounds(10, 10, 150, 24);
                e->Properties()->SetDateOnError(onError);
                e->SetDate(day);
                e->InnerEdit()->GetControl()->SetFocus();
                vcl::DrainPostedMessages();
                const TDateTime before = rtl::Date();
                Give(e, text, road);
                const std::string left = Shown(Leave(e, [e] { return e->EditValue(); }));
                const TDateTime after = rtl::Date();
                const Variant value = e->EditValue();
                switch (onError) {
                case deNoChange:
                    EXPECT_TRUE(left == Shown(Variant::FromDate(day)) || Refused(left)) << name << ": " << left;
                    EXPECT_EQ(Shown(value), Shown(Variant::FromDate(day))) << name;
                    break;
                case deNull: EXPECT_EQ(left, "(null)") << name; break;
                case deToday:
                    EXPECT_TRUE(left == Shown(Variant::FromDate(before)) || left == Shown(Variant::FromDate(after)))
                        << name << ": " << left;
                    break;
                }
                if (Refused(left)) {
                    QTest::keyClick(Roads::Field(e), Qt::Key_Escape);
                    vcl::DrainPostedMessages();
                    other->InnerEdit()->GetControl()->SetFocus();
                    vcl::DrainPostedMessages();
                }
                shown.clear();
                e->Free();
            }

    const std::vector<Kind> kinds = Kinds();
    MakeGrid();
    for (const char* kindName : {"date", "date mask"}) {
        const auto at = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.name == std::string(kindName); });
        const std::string kept = Shown(at->initial);
        for (const char* text : texts)
            for (Road road : roads) {
                const std::string seen = InACell(*at, text, road, true);
                EXPECT_EQ(seen.substr(0, kept.size()), kept) << kindName << " cell given \"" << text << "\" by " << kRoadNames[road] << ": " << seen;
            }
    }
    grid->Free();
    grid = nullptr;
    MakeBuilder();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (std::string(kinds[k].name).rfind("date", 0) != 0)
            continue;
        for (const char* text : texts)
            for (Road road : roads)
                EXPECT_EQ(InTheBuilder(int(k), kinds[k], text, road), "(null)")
                    << kinds[k].name << " filter value given \"" << text << "\" by " << kRoadNames[road];
    }
}

} // namespace program_text_in_place
