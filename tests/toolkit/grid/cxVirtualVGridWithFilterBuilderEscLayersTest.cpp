// The filter builder on a plain form whose menu holds Esc (取消): a value editor of every kind the
// builder opens (text, spin, date, check box, combo; a range's second bound), opened by Enter or a
// click, left unchanged or with its list dropped, and the builder's own item and operator lists.
// Each Esc ends the innermost open thing (the list, then the editor) and the menu hears only the
// Esc after the last of them.
#include "FilterBuilderKindRows.h"

#include "platform/vcl/Menus.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace builderesc {

using namespace fbtest;

class BuilderBesideEscMenuTest : public BuilderOfEveryKindTest {
protected:
    void SetUp() override
    {
        BuilderOfEveryKindTest::SetUp();
        form->SetBounds(100, 100, 500, 340);
        menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->Caption = "取消";
        item->ShortCut = ShortCut(VK_ESCAPE, TShiftState{});
        item->OnClick = [this](TObject*) { ++escapes; };
        menu->Items()->Add(item);
        form->SetPopupMenu(menu);
    }
    void ClickIn(const TRect& r)
    {
        QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 2, r.Top + r.Height() / 2));
        vcl::DrainPostedMessages();
    }

    TPopupMenu* menu = nullptr;
    int escapes = 0;
};

// Every kind's value editor opened by Enter or by a click on the value and left unchanged, and the
// same with its list dropped by Alt+Down where it has one: the Escs end the list, then the editor,
// with the menu silent; the Esc after is the menu's, once. A range's second bound likewise.
TEST_F(BuilderBesideEscMenuTest, EscsEndTheValuesListThenItsEditorThenReachTheMenu)
{
    struct Item {
        const char* name;
        int item;
        Variant value;
        bool range = false;
    };
    const Item items[] = {
        {"text", 0, Variant(std::string("东区"))},
        {"spin", 1, Variant(5)},
        {"date", 2, Variant::FromDate(EncodeDate(2024, 3, 5))},
        {"check box", 3, Variant(true)},
        {"combo", 4, Variant(std::string("平"))},
        {"spin, a range's second bound", 1, Variant(5), true},
    };
    std::vector<std::string> dropped;
    for (const Item& it : items)
        for (const char* open : {"Enter", "a click"})
            for (bool drop : {false, true}) {
                SCOPED_TRACE(testing::Message() << it.name << ", opened by " << open << (drop ? ", list dropped" : ""));
                const int at = it.range ? 1 : 0;
                TcxConditionViewInfo* c = Fresh(it.item, it.value, it.range, at);
                ASSERT_EQ(c->Values()->Count(), it.range ? 2 : 1);
                if (std::string_view(open) == "Enter")
                    Key(Qt::Key_Return);
                else
                    ClickIn(c->Values()->Items(at)->ValueRect);
                TcxCustomEdit* editor = builder->ValueEditor();
                ASSERT_NE(editor, nullptr) << "no value editor";
                auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(editor);
                if (drop && !dropDown)
                    continue;
                if (drop) {
                    Key(Qt::Key_Down, Qt::AltModifier, Field(editor));
                    ASSERT_TRUE(SpinUntil([&] { return dropDown->DroppedDown(); })) << "the list did not drop";
                    dropped.push_back(it.name);
                }
                escapes = 0;
                int escs = 0;
                if (drop) {
                    KeyToFocus(Qt::Key_Escape);
                    ++escs;
                    SpinUntil([&] { return !dropDown->DroppedDown(); });
                    vcl::DrainPostedMessages();
                    EXPECT_FALSE(dropDown->DroppedDown()) << "Esc " << escs;
                    EXPECT_EQ(builder->ValueEditor(), editor) << "Esc " << escs << " closed the editor with the list";
                    EXPECT_EQ(escapes, 0) << "Esc " << escs;
                }
                if (builder->ValueEditor()) {
                    KeyToFocus(Qt::Key_Escape);
                    ++escs;
                    EXPECT_EQ(builder->ValueEditor(), nullptr) << "Esc " << escs;
                    EXPECT_EQ(escapes, 0) << "Esc " << escs;
                }
                EXPECT_EQ(VarToStr(c->Values()->Items(at)->Value), VarToStr(it.value));
                KeyToFocus(Qt::Key_Escape);
                EXPECT_EQ(escapes, 1) << "the Esc after";
            }
    // The date, the combo, and the check box row (the builder offers its values as a list).
    EXPECT_EQ(dropped.size(), 6u) << testing::PrintToString(dropped);
}

// The builder's own lists (a condition's item and operator, the group's operator) dropped by
// Enter or a click beside the menu: the first Esc closes the list, the menu silent; the next is
// the menu's.
TEST_F(BuilderBesideEscMenuTest, EscClosesTheBuildersOwnListsBeforeTheMenu)
{
    struct Part {
        const char* name;
        int row;
        TcxFilterControlHitTest part;
        std::function<TRect(TcxConditionViewInfo*)> rect;
    };
    const Part parts[] = {
        {"the item list", 1, fhtItem, [](TcxConditionViewInfo* c) { return c->ItemRect; }},
        {"the operator list", 1, fhtOperator, [](TcxConditionViewInfo* c) { return c->OperatorRect; }},
        {"the group's operator list", 0, fhtBoolOperator, [this](TcxConditionViewInfo*) { return builder->Root()->BoolOperatorRect; }},
    };
    for (const Part& part : parts)
        for (bool byClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << part.name << (byClick ? ", dropped by a click" : ", dropped by Enter"));
            TcxConditionViewInfo* c = Fresh(0, Variant(std::string("东区")));
            builder->SetFocusedRow(builder->Rows(part.row));
            builder->RowNavigate(part.part);
            vcl::DrainPostedMessages();
            if (byClick)
                ClickIn(part.rect(c));
            else
                Key(Qt::Key_Return);
            ASSERT_TRUE(SpinUntil([this] { return builder->ComboBox()->DroppedDown(); })) << "the list did not drop";
            escapes = 0;
            KeyToFocus(Qt::Key_Escape);
            SpinUntil([this] { return !builder->ComboBox()->DroppedDown(); });
            EXPECT_FALSE(builder->ComboBox()->DroppedDown());
            EXPECT_EQ(escapes, 0) << "the first Esc";
            KeyToFocus(Qt::Key_Escape);
            EXPECT_EQ(escapes, 1) << "the Esc after";
        }
}

} // namespace builderesc
