#pragma once
// The filter builder's host with its "Reading" row a spin editor, and beside it the host with a row
// of every value editor kind the builder opens: for the tests that play a road through each kind.
#include "FilterBuilderTestSupport.h"
#include "tests/common/Waits.h"

#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <initializer_list>

namespace fbtest {

// The host's "Reading" row edited by a spin editor; the units of the kinds the test places (the spin
// editor's unless it names others) started for each test.
class SpinReadingBuilderTest : public FilterBuilderTest {
protected:
    explicit SpinReadingBuilderTest(std::initializer_list<EditorUnits::Start> units = {cxSpinEditUnit::Initialize})
        : kinds(units)
    {
    }
    void SetUp() override
    {
        FilterBuilderTest::SetUp();
        kinds.Initialize();
        auto* reading = static_cast<TcxEditorRow*>(host->Rows()->GetRow(1));
        reading->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>());
    }
    void TearDown() override
    {
        FilterBuilderTest::TearDown();
        kinds.Finalize();
    }

    const GridUnits kinds;
};

// The host's rows, one of each value editor kind: 0 "Meter" text, 1 "Reading" spin, 2 "Installed"
// date, 3 "Active" check box, 4 "Tariff" combo of 峰, 平 and 谷; three records.
class BuilderOfEveryKindTest : public SpinReadingBuilderTest {
protected:
    BuilderOfEveryKindTest()
        : SpinReadingBuilderTest({cxSpinEditUnit::Initialize, cxDropDownEditUnit::Initialize,
                                  cxDateEditUnit::Initialize, cxCheckBoxUnit::Initialize})
    {
    }
    void SetUp() override
    {
        SpinReadingBuilderTest::SetUp();
        AddRow<TcxDateEditProperties>("Installed", "DateTime");
        AddRow<TcxCheckBoxProperties>("Active", "Boolean");
        AddRow<TcxComboBoxProperties>("Tariff", "String")->SetItems({"峰", "平", "谷"});
        host->DataController()->SetRecordCount(3);
    }
    template <class P>
    P* AddRow(const char* caption, const char* type)
    {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType(type);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
        return static_cast<P*>(row->Properties()->EditProperties());
    }
    // A fresh builder with one condition on the item (a range when `range`), its value `at`
    // focused, no editor open.
    TcxConditionViewInfo* Fresh(int item, const Variant& value, bool range = false, int at = 0)
    {
        if (builder)
            builder->Free();
        NewBuilder();
        builder->AddCondition(nullptr);
        auto* c = Condition(1);
        c->SetItem(item);
        c->SetOperator(range ? fcoBetween : fcoEqual);
        c->InitValues(false);
        for (int i = 0; i < c->Values()->Count(); ++i) {
            c->Values()->Items(i)->Value = value;
            c->Values()->Items(i)->ValueText = VarToStr(value);
        }
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(fhtValue, at);
        vcl::DrainPostedMessages();
        return c;
    }
    // The key to the focused widget, once there is one: a popup that took the activation gives it
    // back when the window system has said so.
    void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        SpinUntil([] { return FocusedWidget() != nullptr; });
        QWidget* w = FocusedWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        QTest::keyClick(w, key, m);
        vcl::DrainPostedMessages();
    }
};

} // namespace fbtest
