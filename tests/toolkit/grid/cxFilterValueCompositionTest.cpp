// A word composed into a filter builder's value ends in that value when the focus leaves during the
// composition and the input method commits only afterwards, to the value's field.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include <QPointer>

using namespace cx;
using namespace fbtest;

namespace {

class FilterValueCompositionTest : public FilterBuilderTest {};

TEST_F(FilterValueCompositionTest, AWordCommittedAfterTheFocusLeftIsTheConditionsValue)
{
    builder = new TcxFilterControl(form);
    builder->SetBounds(0, 0, 480, 200);
    builder->SetParent(form);
    builder->HandleNeeded();
    builder->SetLinkComponent(host);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 240, 150, 24);
    ASSERT_TRUE(Activate(form));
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

} // namespace

namespace {

// The value editor is one for every value of its kind: a word still owed to it when the next value
// already opened it belongs to the value it was composed for, and the value open now keeps its text.
TEST_F(FilterValueCompositionTest, ALateWordEndsInItsOwnValueWhateverTheFocusOpenedSince)
{
    builder = new TcxFilterControl(form);
    builder->SetBounds(0, 0, 480, 200);
    builder->SetParent(form);
    builder->HandleNeeded();
    builder->SetLinkComponent(host);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 240, 150, 24);
    ASSERT_TRUE(Activate(form));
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

// A word owed to a value whose condition was set to another column meanwhile belongs to no value
// there: the condition's values are the new column's, and the word is not one of them.
TEST_F(FilterValueCompositionTest, ALateWordForAConditionSetToAnotherColumnIsNoValueOfIt)
{
    builder = new TcxFilterControl(form);
    builder->SetBounds(0, 0, 480, 200);
    builder->SetParent(form);
    builder->HandleNeeded();
    builder->SetLinkComponent(host);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 240, 150, 24);
    ASSERT_TRUE(Activate(form));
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
        TestInputMethod im(TestInputMethod::DropsLater);
        im.Compose("1");
        auto* value = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
        ASSERT_NE(value, nullptr) << "the composition opened no value editor";
        QPointer<QWidget> field = static_cast<TCustomEdit*>(value->InnerEdit()->GetControl())->Box()->Widget();
        other->SetFocus();
        vcl::DrainPostedMessages();
        c->SetItem(1);
        builder->LayoutChanged();
        vcl::DrainPostedMessages();
        if (field) {
            QInputMethodEvent ev;
            ev.setCommitString("12");
            QCoreApplication::sendEvent(field, &ev);
            vcl::DrainPostedMessages();
        }
    }
    EXPECT_EQ(VarToStr(c->Values()->Items(0)->Value), "");
    EXPECT_EQ(other->Text(), "");
}

} // namespace
