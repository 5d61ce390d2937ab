#pragma once
// A vertical grid's form for the tables that give a text to every editor kind the grid edits in
// place: the kinds' units, a fixed locale (zh-CN profile: "-" dates, ":" times, "." decimals), the
// form wide enough for a grid or a filter builder, and a field below them the focus can leave to;
// a grid's row of each kind of a table, and its cell focused and opened.
#include "tests/toolkit/editors/FixedLocaleTextTest.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fbtest {

// The roads of the editors' own tests (keys, commits, the paste roads, undo), reached from the
// tables of a grid's kinds.
struct InPlaceRoads : TextInputTest {
    using TextFamilyTest::Field;
    using TextFamilyTest::Key;
    using TextInputTest::Give;
    using TextInputTest::RoadName;
    using TextInputTest::TextRoad;
    using TextInputTest::UndoBy;
    using TextInputTest::UndoName;
    using TextInputTest::UndoRoad;
};

// A kind of a table: its name, its properties as a grid's row has them (a value type for the
// row's data, how they are set up), and the value it holds before it is given a text.
struct TextKind {
    const char* name;
    TcxCustomEditPropertiesClass properties;
    const char* valueType;
    std::function<void(TcxCustomEditProperties*)> setUp;
    Variant initial;
};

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

    // The editor open in the grid's cell, or null.
    static TcxCustomTextEdit* CellEditor(TcxCustomVerticalGrid* grid)
    {
        return grid->GetIsEditing() ? dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor()) : nullptr;
    }
    // The row's cell focused, holding `initial`, its editor not open.
    static void FocusCell(TcxCustomVerticalGrid* grid, TcxEditorRow* row, const Variant& initial)
    {
        row->Properties()->SetValue(initial);
        grid->SetFocus();
        grid->SetFocusedRow(row);
        vcl::DrainPostedMessages();
    }
    // The row's cell focused, holding `initial`, and its editor opened by F2 (null when none opened).
    static TcxCustomTextEdit* OpenCell(TcxCustomVerticalGrid* grid, TcxEditorRow* row, const Variant& initial)
    {
        FocusCell(grid, row, initial);
        QTest::keyClick(grid->Peer(), Qt::Key_F2);
        vcl::DrainPostedMessages();
        return CellEditor(grid);
    }

    TcxTextEdit* other = nullptr;
};

} // namespace fbtest
