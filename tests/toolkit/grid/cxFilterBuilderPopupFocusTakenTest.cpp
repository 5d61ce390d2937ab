// The filter builder on a plain form with a Cancel button and a text field of its own, a list or a
// popup of the builder down (a value's calendar, a value's list, the builder's own item, operator
// and group lists): the focus taken to the form's field by the program from a timer, or by a click
// at pixels. The popup closes, the value keeps what it held, the form stays active with the field
// focused and taking the keys, and the Esc after is the form's (its Cancel button).
#include "FilterBuilderKindRows.h"

#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxContainerPopup.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace builderfocustaken {

using namespace fbtest;

class BuilderPopupFocusTakenTest : public BuilderOfEveryKindTest {
protected:
    void SetUp() override
    {
        BuilderOfEveryKindTest::SetUp();
        form->SetBounds(100, 100, 640, 340);
        cancel = new TButton(form);
        cancel->SetParent(form);
        cancel->SetBounds(500, 50, 100, 24);
        cancel->Cancel = true;
        cancel->OnClick = [this](TObject*) { ++cancels; };
        field = new TEdit(form);
        field->SetParent(form);
        field->SetBounds(500, 10, 100, 24);
    }
    // What is down: the value editor's popup, or the builder's own list.
    bool Down()
    {
        if (auto* e = dynamic_cast<TcxCustomDropDownEdit*>(builder->ValueEditor()); e && e->DroppedDown())
            return true;
        return builder->ComboBox() && builder->ComboBox()->DroppedDown();
    }

    TButton* cancel = nullptr;
    TEdit* field = nullptr;
    int cancels = 0;
};

// Every list or popup the builder drops, the focus taken by each road: the popup closes, nothing
// the value held is lost, the field has the focus and the keys with the form active, and the Esc
// after is heard by the Cancel button once.
TEST_F(BuilderPopupFocusTakenTest, TheFocusTakenToTheFormsFieldClosesThePopupAndGivesTheFieldTheKeys)
{
    struct Drop {
        const char* name;
        int item;
        Variant value;
        // Drops it from the condition focused on its value.
        std::function<void(TcxConditionViewInfo*)> drop;
    };
    const auto valueList = [this](TcxConditionViewInfo*) {
        Key(Qt::Key_Return);
        TcxCustomEdit* editor = builder->ValueEditor();
        ASSERT_NE(editor, nullptr) << "no value editor";
        if (auto* e = dynamic_cast<TcxCustomDropDownEdit*>(editor); e && !e->DroppedDown())
            Key(Qt::Key_Down, Qt::AltModifier, Field(editor));
    };
    const auto ownList = [this](int row, TcxFilterControlHitTest part) {
        return [this, row, part](TcxConditionViewInfo*) {
            builder->SetFocusedRow(builder->Rows(row));
            builder->RowNavigate(part);
            vcl::DrainPostedMessages();
            Key(Qt::Key_Return);
        };
    };
    const Drop drops[] = {
        {"a date's calendar", 2, Variant::FromDate(EncodeDate(2024, 3, 5)), valueList},
        {"a check box's list", 3, Variant(true), valueList},
        {"a combo's list", 4, Variant(std::string("平")), valueList},
        {"the item list", 0, Variant(std::string("东区")), ownList(1, fhtItem)},
        {"the operator list", 0, Variant(std::string("东区")), ownList(1, fhtOperator)},
        {"the group's operator list", 0, Variant(std::string("东区")), ownList(0, fhtBoolOperator)},
    };
    struct Road {
        const char* name;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"the program from a timer", [this] {
             bool done = false;
             QTimer::singleShot(0, [&] {
                 field->SetFocus();
                 done = true;
             });
             SpinUntil([&] { return done; });
         }},
        {"a click at pixels", [this] {
             QTest::mouseClick(field->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
             vcl::DrainPostedMessages();
             // A click that only closed the popup: the user's next click reaches the field.
             if (QApplication::focusWidget() != field->Box()->Widget()) {
                 SpinUntil([] { return cxPopupWindowCount() == 0; });
                 QTest::mouseClick(field->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                 vcl::DrainPostedMessages();
             }
         }},
    };
    for (const Drop& d : drops)
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << d.name << ", the focus taken by " << road.name);
            TcxConditionViewInfo* c = Fresh(d.item, d.value);
            const std::string before = VarToStr(c->Values()->Items(0)->Value);
            d.drop(c);
            ASSERT_TRUE(SpinUntil([this] { return Down(); })) << "nothing dropped";
            cancels = 0;
            road.take();
            SpinUntil([this] { return !Down() && cxPopupWindowCount() == 0; });
            SpinUntil([this] { return QApplication::focusWidget() == field->Box()->Widget(); });
            vcl::DrainPostedMessages();
            EXPECT_FALSE(Down()) << "the popup stays down";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            EXPECT_EQ(builder->ValueEditor(), nullptr) << "the value editor stays open";
            EXPECT_TRUE(form->Active());
            EXPECT_EQ(QApplication::activeWindow(), form->Peer());
            EXPECT_EQ(QApplication::focusWidget(), field->Box()->Widget());
            field->SetText("");
            KeyToFocus(Qt::Key_K);
            EXPECT_EQ(field->Text(), "k");
            c = Condition(1);
            ASSERT_NE(c, nullptr) << "the condition went";
            EXPECT_EQ(VarToStr(c->Values()->Items(0)->Value), before);
            EXPECT_EQ(cancels, 0);
            KeyToFocus(Qt::Key_Escape);
            EXPECT_EQ(cancels, 1) << "the Esc after is not the form's";
        }
}

} // namespace builderfocustaken
