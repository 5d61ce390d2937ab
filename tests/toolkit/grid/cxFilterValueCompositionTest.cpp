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
