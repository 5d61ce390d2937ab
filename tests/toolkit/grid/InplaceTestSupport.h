#pragma once
// The in-place container tests: the units an editing control needs, started around each test, a
// form holding a test control, and a properties class registered by name.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/grid/GridUnitsTestSupport.h"
#include "toolkit/editors/cxEditRepositoryItems.h"
#include "toolkit/grid/cxInplaceContainer.h"

#include <gtest/gtest.h>

using namespace cx;

class TcxTestInplaceProperties : public TcxCustomEditProperties {
    RTL_CLASS(TcxTestInplaceProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
};

class TcxTestItem : public TcxCustomInplaceEditContainer {
    RTL_CLASS(TcxTestItem, TcxCustomInplaceEditContainer)
    using TcxCustomInplaceEditContainer::TcxCustomInplaceEditContainer;
};

// A control whose layout passes are counted through the view info.
class TcxTestEditingControl : public TcxExtEditingControl {
    RTL_CLASS(TcxTestEditingControl, TcxExtEditingControl)
    using TcxExtEditingControl::TcxExtEditingControl;
    TcxTestItem* AddItem(const std::string& valueType = {})
    {
        auto* item = new TcxTestItem(this);
        item->SetEditingControl(this);
        if (!valueType.empty())
            static_cast<TcxItemDataBinding*>(item->DataBinding())->SetValueType(valueType);
        return item;
    }
    int Layouts() { return ViewInfo()->CalculateCount(); }
};

class InplaceTest : public ::testing::Test, public VclFixture {
protected:
    // kinds: the units of the editor kinds a test of the container uses.
    explicit InplaceTest(std::initializer_list<EditorUnits::Start> kinds = {})
        : units({cxEditRepositoryItemsUnit::Initialize, cxEditDataRegisteredRepositoryItemsUnit::Initialize,
                 cxInplaceContainerUnit::Initialize},
                kinds)
    {
    }
    void SetUp() override
    {
        units.Initialize();
        GetRegisteredEditProperties()->Register(TcxCustomEditPropertiesClass::Of<TcxTestInplaceProperties>().Meta(),
                                                "TestEdit|A stand-in editor");
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 250);
        control = new TcxTestEditingControl(form);
        control->SetParent(form);
        control->SetBounds(0, 0, 200, 150);
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        units.Finalize();
    }
    const GridUnits units;
    TForm* form = nullptr;
    TcxTestEditingControl* control = nullptr;
};
