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
    TEdit* other = nullptr;
};

TEST_F(FilterValueCompositionTest, AWordCommittedAfterTheFocusLeftIsTheConditionsValue)
{
    for (auto answer : {TestInputMethod::Commits, TestInputMethod::DropsLater}) {
        const char* name = answer == TestInputMethod::Commits ? "committed when asked" : "committed later";
        builder->Clear();
        builder->AddCondition(nullptr);
        auto* c = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
        ASSERT_NE(c, nullptr);
        c->SetItem(0);
        c->SetOperator(fcoEqual);
        c->InitValues(false);
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(fhtValue, 0);
        vcl::DrainPostedMessages();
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
                ASSERT_TRUE(field) << name << ": the value's field went with the focus";
                QInputMethodEvent ev;
                ev.setCommitString(QString::fromUtf8("电表"));
                QCoreApplication::sendEvent(field, &ev);
                vcl::DrainPostedMessages();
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
            builder->AddCondition(nullptr);
            auto* c = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(builder->RowCount() - 1));
            ASSERT_NE(c, nullptr);
            c->SetItem(0);
            c->SetOperator(fcoEqual);
            c->InitValues(false);
            c->Values()->Items(0)->Value = Variant(std::string(value));
            c->Values()->Items(0)->ValueText = value;
            conditions.push_back(c);
        }
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(conditions[0]);
        builder->RowNavigate(fhtValue, 0);
        vcl::DrainPostedMessages();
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
            ASSERT_TRUE(field) << "the value's field went";
            QInputMethodEvent ev;
            ev.setCommitString(QString::fromUtf8("电表"));
            QCoreApplication::sendEvent(field, &ev);
            vcl::DrainPostedMessages();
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
    auto click = [this](const TRect& r) {
        vcl::input::ResetClickCount();
        QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    };
    // Opens a part's list with a click and chooses `text` in it.
    auto choose = [&](const TRect& part, const char* text) {
        click(part);
        Pick(builder, text);
    };
    auto focusPart = [this](TcxConditionViewInfo* c, TcxFilterControlHitTest part, int value) {
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(part, value);
        vcl::DrainPostedMessages();
    };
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
             choose(c->ItemRect, "Reading");
             EXPECT_EQ(c->ItemText(), "Reading");
         },
         {""}},
        {"the user chooses one value and two again", fcoBetween, {"甲", "乙"}, 1,
         [&](TcxConditionViewInfo* c) {
             choose(c->OperatorRect, "equals");
             choose(c->OperatorRect, "between");
         },
         {"甲", ""}},
        {"the user chooses one value and a list again, which gets a second value", fcoInList, {"甲", "乙"}, 1,
         [&](TcxConditionViewInfo* c) {
             choose(c->OperatorRect, "equals");
             choose(c->OperatorRect, "in");
             builder->AddValue();
         },
         {"甲", ""}},
        {"the user removes the value before it", fcoInList, {"甲", "乙", "丙"}, 1,
         [&](TcxConditionViewInfo* c) {
             focusPart(c, fhtValue, 0);
             Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         {"12", "丙"}},
        {"the user removes the value itself", fcoInList, {"甲", "乙", "丙"}, 1,
         [&](TcxConditionViewInfo* c) {
             focusPart(c, fhtValue, 1);
             Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         {"甲", "丙"}},
        {"the user removes the condition", fcoEqual, {"甲"}, 0,
         [&](TcxConditionViewInfo* c) {
             focusPart(c, fhtItem, 0);
             Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         {}},
        {"the program clears the filter", fcoEqual, {"甲"}, 0, [this](TcxConditionViewInfo*) { builder->Clear(); }, {}},
        {"nothing changes", fcoEqual, {"甲"}, 0, [](TcxConditionViewInfo*) {}, {"12"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        builder->Clear();
        builder->AddCondition(nullptr);
        ASSERT_EQ(builder->RowCount(), 2);
        TcxConditionViewInfo* c = Condition(1);
        ASSERT_NE(c, nullptr);
        c->SetItem(0);
        c->SetOperator(road.op);
        c->InitValues(false);
        while (c->Values()->Count() < int(road.values.size()))
            c->Values()->AddValue();
        for (int i = 0; i < int(road.values.size()); ++i) {
            c->Values()->Items(i)->Value = Variant(std::string(road.values[size_t(i)]));
            c->Values()->Items(i)->ValueText = road.values[size_t(i)];
        }
        builder->LayoutChanged();
        focusPart(c, fhtValue, road.composed);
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
            ASSERT_TRUE(field) << "the value's field went";
            QInputMethodEvent ev;
            ev.setCommitString("12");
            QCoreApplication::sendEvent(field, &ev);
            vcl::DrainPostedMessages();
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
