#pragma once
// The multi-record grid (TcxVirtualVerticalGrid) on the vertical grid's test form: laid out by the
// same dotNet stand-in, in the tests' font, and its records' values read and written by row.
#include "tests/toolkit/grid/VGridTestSupport.h"
#include "platform/rtl/Variant.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <string>

namespace vgtest {

class MultiRecordTestGrid : public TcxVirtualVerticalGrid {
    RTL_CLASS(MultiRecordTestGrid, TcxVirtualVerticalGrid)
    explicit MultiRecordTestGrid(TComponent* owner) : TcxVirtualVerticalGrid(owner) { RecreateViewInfo(); }
    TcxvgCustomPaintStyleCalcHelperClass GetCalcHelperClass() const override
    {
        return TcxvgCustomPaintStyleCalcHelperClass::Of<DotNetCalcHelper>();
    }
};

class MultiRecordGridTest : public VGridTest {
protected:
    using VGridTest::VGridTest;
    // A new grid owned by the form (not on it yet), with a row header 60 pixels wide and values
    // `valueWidth` wide.
    MultiRecordTestGrid* NewMultiRecordGrid(int valueWidth)
    {
        vgrid = new MultiRecordTestGrid(form);
        vgrid->Font()->SetHeight(-16);
        vgrid->OptionsView()->SetRowHeaderWidth(60);
        vgrid->OptionsView()->SetValueWidth(valueWidth);
        return vgrid;
    }
    void SetText(TcxEditorRow* row, int record, const std::string& text)
    {
        vgrid->DataController()->SetValue(record, row->Properties()->EditContainer()->DataItemIndex(), Variant(text));
    }
    std::string Text(TcxEditorRow* row, int record)
    {
        return VarToStr(vgrid->DataController()->GetValue(record, row->Properties()->EditContainer()->DataItemIndex()));
    }
    int Focused() { return vgrid->DataController()->GetFocusedRowIndex(); }
    MultiRecordTestGrid* vgrid = nullptr;
};

} // namespace vgtest
