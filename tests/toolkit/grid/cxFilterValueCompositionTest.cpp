// A word composed into a filter builder's value ends in that value when the focus leaves during the
// composition and the input method commits only afterwards, to the value's field.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include <QPointer>

using namespace cx;
using namespace fbtest;

namespace {

// A builder linked to the grid and a field beside it, where the focus goes, on the active form.
class FilterValueCompositionTest : public FilterBuilderTest {
protected:
    void SetUp() override
    {
        FilterBuilderTest::SetUp();
        builder = new TcxFilterControl(form);
        builder->SetBounds(0, 0, 480, 200);
        builder->SetParent(form);
        builder->HandleNeeded();
        builder->SetLinkComponent(host);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 240, 150, 24);
        ASSERT_TRUE(Activate(form));
    }
    // A condition added at the end on the first column, with the operator and the values given
    // (each shown by its text).
    TcxConditionViewInfo* AddConditionWith(TcxFilterControlOperator op, const std::vector<const char*>& values = {})
    {
        builder->AddCondition(nullptr);
        TcxConditionViewInfo* c = Condition(builder->RowCount() - 1);
        if (!c) {
            ADD_FAILURE() << "no condition added";
            return nullptr;
        }
        c->SetItem(0);
        c->SetOperator(op);
        c->InitValues(false);
        while (c->Values()->Count() < int(values.size()))
            c->Values()->AddValue();
        for (int i = 0; i < int(values.size()); ++i) {
            c->Values()->Items(i)->Value = Variant(std::string(values[std::size_t(i)]));
            c->Values()->Items(i)->ValueText = values[std::size_t(i)];
        }
        return c;
    }
    // The builder focused on a part of a condition (its value `index` for a value).
    void FocusPart(TcxConditionViewInfo* c, TcxFilterControlHitTest part, int index)
    {
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(part, index);
        vcl::DrainPostedMessages();
    }
    // Opens a part's list with a click near its left end and chooses `text` in it.
    void Choose(const TRect& part, const char* text)
    {
        vcl::input::ResetClickCount();
        QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(part.Left + 2, (part.Top + part.Bottom) / 2));
        vcl::DrainPostedMessages();
        Pick(builder, text);
    }
    TEdit* other = nullptr;
};

TEST_F(FilterValueCompositionTest, AWordCommittedAfterTheFocusLeftIsTheConditionsValue)
{
    for (auto answer : {TestInputMethod::Commits, TestInputMethod::DropsLater}) {
        const char* name = answer == TestInputMethod::Commits ? "committed when asked" : "committed later";
        builder->Clear();
        TcxConditionViewInfo* c = AddConditionWith(fcoEqual);
        ASSERT_NE(c, nullptr);
        builder->LayoutChanged();
        FocusPart(c, fhtValue, 0);
        {
            TestInputMethod im(answer);
            im.Compose("x");
            auto* value = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
            ASSERT_NE(value, nullptr) << name << ": the composition opened no value editor";
            im.Compose(QString::fromUtf8("电表"));
            QPointer<QWidget> field = static_cast<TCustomEdit*>(value->InnerEdit()->GetControl())->Box()->Widget();
            other->SetFocus();
            vcl::DrainPostedMessages();
            if (answer == TestInputMethod::DropsLater) {
                SCOPED_TRACE(name);
                ASSERT_NO_FATAL_FAILURE(im.CommitLate(field, QString::fromUtf8("电表")));
            }
        }
        EXPECT_EQ(other->Text(), "") << name;
        EXPECT_EQ(VarToStr(c->Values()->Items(0)->Value), "电表") << name;
        other->SetText("");
    }
}

// The value editor is one for every value of its kind: a word still owed to it when the next value
// already opened it belongs to the value it was composed for, and the value open now keeps its text.
TEST_F(FilterValueCompositionTest, ALateWordEndsInItsOwnValueWhateverTheFocusOpenedSince)
{
    auto click = [](TWinControl* control, const TRect& r) {
        vcl::input::ResetClickCount();
        QTest::mouseClick(control->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    };
    struct Road {
        const char* name;
        bool reopens;   // the second condition's value is open afterwards
    };
    for (const Road road : {Road{"a click into another control", false}, Road{"a click on the next value", true}}) {
        SCOPED_TRACE(road.name);
        builder->Clear();
        std::vector<TcxConditionViewInfo*> conditions;
        for (const char* value : {"甲", "乙"}) {
            conditions.push_back(AddConditionWith(fcoEqual, {value}));
            ASSERT_NE(conditions.back(), nullptr);
        }
        builder->LayoutChanged();
        FocusPart(conditions[0], fhtValue, 0);
        QPointer<QWidget> field;
        {
            TestInputMethod im(TestInputMethod::DropsLater);
            im.Compose("x");
            auto* value = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
            ASSERT_NE(value, nullptr) << "the composition opened no value editor";
            im.Compose(QString::fromUtf8("电表"));
            field = static_cast<TCustomEdit*>(value->InnerEdit()->GetControl())->Box()->Widget();
            if (road.reopens)
                click(builder, conditions[1]->Values()->Items(0)->ValueRect);
            else
                click(other, TRect{0, 0, other->Width(), other->Height()});
            ASSERT_NO_FATAL_FAILURE(im.CommitLate(field, QString::fromUtf8("电表")));
        }
        EXPECT_EQ(other->Text(), "");
        EXPECT_EQ(VarToStr(conditions[0]->Values()->Items(0)->Value), "电表");
        EXPECT_EQ(VarToStr(conditions[1]->Values()->Items(0)->Value), "乙");
        auto* open = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
        EXPECT_EQ(open != nullptr, road.reopens);
        if (open) {
            EXPECT_EQ(static_cast<TCustomEdit*>(open->InnerEdit()->GetControl())->Box()->Text(), u"乙");
            builder->SetFocus();
        }
        other->SetText("");
    }
}

} // namespace

namespace {

// A word owed to a value belongs to that value and to no other: once the condition was set to
// another column or operator (which gives it new values), or lost the value, or went, the word
// lands nowhere; a value that is still there takes it wherever it moved in its list.
TEST_F(FilterValueCompositionTest, ALateWordForAConditionSetToAnotherColumnIsNoValueOfIt)
{
    NewBuilder();
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 264, 150, 24);
    struct Road {
        const char* name;
        TcxFilterControlOperator op;
        std::vector<const char*> values;
        int composed;   // the value the word is composed for
        std::function<void(TcxConditionViewInfo*)> meanwhile;
        std::vector<std::string> after;   // the first condition's values then; none when it went
    };
    const Road roads[] = {
        {"the program sets another column", fcoEqual, {""}, 0,
         [](TcxConditionViewInfo* c) {
             c->SetItem(1);
             EXPECT_EQ(c->ItemText(), "Reading");
         },
         {""}},
        {"the user chooses another column", fcoEqual, {"甲"}, 0,
         [&](TcxConditionViewInfo* c) {
             Choose(c->ItemRect, "Reading");
             EXPECT_EQ(c->ItemText(), "Reading");
         },
         {""}},
        {"the user chooses one value and two again", fcoBetween, {"甲", "乙"}, 1,
         [&](TcxConditionViewInfo* c) {
             Choose(c->OperatorRect, "equals");
             Choose(c->OperatorRect, "between");
         },
         {"甲", ""}},
        {"the user chooses one value and a list again, which gets a second value", fcoInList, {"甲", "乙"}, 1,
         [&](TcxConditionViewInfo* c) {
             Choose(c->OperatorRect, "equals");
             Choose(c->OperatorRect, "in");
             builder->AddValue();
         },
         {"甲", ""}},
        {"the user removes the value before it", fcoInList, {"甲", "乙", "丙"}, 1,
         [&](TcxConditionViewInfo* c) {
             FocusPart(c, fhtValue, 0);
             Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         {"12", "丙"}},
        {"the user removes the value itself", fcoInList, {"甲", "乙", "丙"}, 1,
         [&](TcxConditionViewInfo* c) {
             FocusPart(c, fhtValue, 1);
             Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         {"甲", "丙"}},
        {"the user removes the condition", fcoEqual, {"甲"}, 0,
         [&](TcxConditionViewInfo* c) {
             FocusPart(c, fhtItem, 0);
             Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         {}},
        {"the program clears the filter", fcoEqual, {"甲"}, 0, [this](TcxConditionViewInfo*) { builder->Clear(); }, {}},
        {"nothing changes", fcoEqual, {"甲"}, 0, [](TcxConditionViewInfo*) {}, {"12"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        builder->Clear();
        TcxConditionViewInfo* c = AddConditionWith(road.op, road.values);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(builder->RowCount(), 2);
        builder->LayoutChanged();
        FocusPart(c, fhtValue, road.composed);
        {
            TestInputMethod im(TestInputMethod::DropsLater);
            im.Compose("1");
            auto* value = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
            ASSERT_NE(value, nullptr) << "the composition opened no value editor";
            QPointer<QWidget> field = Field(value);
            other->SetFocus();
            vcl::DrainPostedMessages();
            road.meanwhile(c);
            builder->LayoutChanged();
            vcl::DrainPostedMessages();
            ASSERT_NO_FATAL_FAILURE(im.CommitLate(field, "12"));
        }
        EXPECT_EQ(other->Text(), "");
        std::vector<std::string> after;
        if (TcxConditionViewInfo* now = builder->RowCount() > 1 ? Condition(1) : nullptr)
            for (int i = 0; i < now->Values()->Count(); ++i)
                after.push_back(VarToStr(now->Values()->Items(i)->Value));
        EXPECT_EQ(after, road.after);
        other->SetText("");
    }
}

} // namespace
