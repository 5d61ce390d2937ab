#pragma once
// A vertical grid's form for the tables that give a text to every editor kind the grid edits in
// place: the kinds' units, a fixed locale (zh-CN profile: "-" dates, ":" times, "." decimals), the
// form wide enough for a grid or a filter builder, and a field below them the focus can leave to;
// and a grid's row of each kind of a table.
#include "tests/toolkit/editors/FixedLocaleTextTest.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <map>
#include <memory>
#include <string>

namespace fbtest {

class TextKindsInPlaceTest : public FixedLocaleTextTest<VGridTest> {
protected:
    TextKindsInPlaceTest()
        : FixedLocaleTextTest({cxTextEditUnit::Initialize, cxMemoUnit::Initialize, cxHyperLinkEditUnit::Initialize,
                               cxButtonEditUnit::Initialize, cxMaskEditUnit::Initialize, cxSpinEditUnit::Initialize,
                               cxTimeEditUnit::Initialize, cxCurrencyEditUnit::Initialize, cxDropDownEditUnit::Initialize,
                               cxMRUEditUnit::Initialize, cxCalcEditUnit::Initialize, cxDateEditUnit::Initialize,
                               cxImageComboBoxUnit::Initialize, cxFilterControlDialogUnit::Initialize})
    {
    }
    void SetUp() override
    {
        FixedLocaleTextTest::SetUp();
        form->SetBounds(100, 100, 520, 320);
        other = new TcxTextEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 280, 150, 24);
    }

    // A row of each kind (its name, value type, properties class and their set-up) added to the
    // grid, its properties as the kind's editor on a form has them; by the kind's name.
    template <class Kinds>
    static std::map<std::string, TcxEditorRow*> AddRowsOfKinds(TcxCustomVerticalGrid* to, const Kinds& kinds)
    {
        std::map<std::string, TcxEditorRow*> added;
        for (const auto& kind : kinds) {
            auto* row = to->Add<TcxEditorRow>();
            row->Properties()->SetCaption(kind.name);
            row->Properties()->DataBinding()->SetValueType(kind.valueType);
            row->Properties()->SetEditPropertiesClass(kind.properties);
            if (kind.setUp)
                kind.setUp(row->Properties()->EditProperties());
            added[kind.name] = row;
        }
        return added;
    }

    TcxTextEdit* other = nullptr;
};

} // namespace fbtest
