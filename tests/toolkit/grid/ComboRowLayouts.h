// A grid of each layout (one record, bands, records side by side) with two combo rows, "a" and
// "b", whose buttons always show: the tests of the button under the pointer play on it, with what
// they look at (where a cell's button is drawn, the grid's picture, the pixels that differ).
#pragma once

#include "tests/toolkit/grid/VGridTestSupport.h"

#include "toolkit/core/cxGeometry.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QImage>

#include <vector>

namespace vgtest {

enum class ComboRowsLayout { OneRecord, Bands, Records };

// The grid made on `form` (active, 300 x 120), its rows added to `rows`; three records side by
// side in the records layout.
inline cx::TcxCustomVerticalGrid* GridOfTwoComboRows(TForm* form, ComboRowsLayout layout, std::vector<cx::TcxEditorRow*>& rows)
{
    using namespace cx;
    TcxCustomVerticalGrid* host = nullptr;
    if (layout == ComboRowsLayout::Records) {
        auto* v = new TcxVirtualVerticalGrid(form);
        v->SetLayoutStyle(lsMultiRecordView);
        v->OptionsView()->SetValueWidth(70);
        host = v;
    } else {
        auto* u = new TcxVerticalGrid(form);
        u->SetLayoutStyle(layout == ComboRowsLayout::Bands ? ulsBandsView : ulsSingleRecordView);
        host = u;
    }
    host->Font()->SetHeight(-16);
    host->LookAndFeel()->SetNativeStyle(false);
    host->LookAndFeel()->SetKind(lfUltraFlat);
    for (const char* caption : {"a", "b"}) {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
        row->Properties()->Options()->SetShowEditButtons(eisbAlways);
        rows.push_back(row);
    }
    if (auto* v = dynamic_cast<TcxVirtualVerticalGrid*>(host))
        v->DataController()->SetRecordCount(3);
    PutOnForm(host, form, 300, 120, true);
    host->LayoutChanged();
    return host;
}

// The row's cell of a record, as the layout holds it now (its cells are in no screen order).
inline cx::TcxRowValueInfo* CellOfRecord(cx::TcxCustomVerticalGrid* host, cx::TcxEditorRow* row, int record)
{
    cx::TcxCustomRowViewInfo* info = host->ViewInfo()->GetRowViewInfo(row);
    for (int i = 0; info && i < info->ValueCount(); ++i)
        if (info->ValuesInfo(i)->RecordIndex == record)
            return info->ValuesInfo(i);
    return nullptr;
}

// A test on one such grid, `host`, made again in another layout by MakeGrid.
class ComboRowsTest : public VGridTest {
protected:
    ComboRowsTest() : VGridTest({cx::cxTextEditUnit::Initialize, cx::cxDropDownEditUnit::Initialize}) {}
    void MakeGrid(ComboRowsLayout layout)
    {
        if (host)
            host->Free();
        rows.clear();
        if (grid)
            grid->Free();
        grid = nullptr;
        host = GridOfTwoComboRows(form, layout, rows);
    }
    // Where the cell's button is drawn in the grid; empty when the cell shows no one button.
    static TRect ButtonPlace(cx::TcxRowValueInfo* cell)
    {
        cx::TcxEditButtonViewInfo* b =
            cell && cell->CellEditViewInfo->ButtonCount() == 1 ? cell->CellEditViewInfo->ButtonsInfo[0] : nullptr;
        return b ? cx::cxRectOffset(b->Bounds, cell->GetOrigin().X, cell->GetOrigin().Y) : TRect{};
    }
    // The grid as it draws itself now.
    QImage Picture()
    {
        host->Invalidate();
        host->Update();
        return host->Surface().Image().convertToFormat(QImage::Format_RGB32);
    }
    // How many pixels of the place differ between the two pictures.
    static int Differing(const QImage& a, const QImage& b, const TRect& r)
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    ++n;
        return n;
    }
    cx::TcxCustomVerticalGrid* host = nullptr;
    std::vector<cx::TcxEditorRow*> rows;
};

} // namespace vgtest
