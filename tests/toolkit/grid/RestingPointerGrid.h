#pragma once
// A vertical grid under a resting pointer: twelve combo rows whose buttons always show, in a grid
// too small for them all (one record, bands side by side, or twelve records side by side), a text
// field below it, the pointer resting on the lit button of the first cell shown. The tests of what
// a layout the pointer did not make lights play on it, with what they look at (the cell at a point,
// its button, the hot cell, the buttons drawn lit).
#include "tests/toolkit/grid/VGridPaintTestSupport.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/Waits.h"

#include <QApplication>
#include <QPoint>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

namespace vgtest {

enum class RestingLayout { OneRecord, Bands, Records };

class RestingPointerTest : public VGridPaintTest {
public:   // the tables' roads reach the grid through the fixture
    RestingPointerTest() : VGridPaintTest({cxTextEditUnit::Initialize, cxDropDownEditUnit::Initialize}) {}
    void Build(RestingLayout layout)
    {
        rows.clear();
        g = grid;
        if (layout == RestingLayout::Records) {
            auto* records = new TcxVirtualVerticalGrid(form);
            records->Font()->SetHeight(-16);
            records->RecreateViewInfo();
            records->SetLayoutStyle(lsMultiRecordView);
            records->OptionsView()->SetValueWidth(60);
            g = records;
        } else if (layout == RestingLayout::Bands) {
            grid->OptionsView()->SetAutoScaleBands(false);
            grid->SetLayoutStyle(ulsBandsView);
        }
        for (int i = 0; i < 12; ++i) {
            auto* row = g->Add<TcxEditorRow>();
            row->Properties()->SetCaption("r" + std::to_string(i));
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
            row->Properties()->Options()->SetShowEditButtons(eisbAlways);
            rows.push_back(row);
        }
        if (layout == RestingLayout::Records)
            g->DataController()->SetRecordCount(12);
        g->LookAndFeel()->SetNativeStyle(false);
        g->LookAndFeel()->SetKind(lfUltraFlat);
        PutOnForm(g, form, 220, 100, true);
        field = new TEdit(form);
        field->SetParent(form);
        field->SetBounds(0, 140, 120, 24);
        TcxRowValueInfo* first = nullptr;
        for (int i = 0; i < g->ViewInfo()->CellCount() && !first; ++i)
            if (Button(g->ViewInfo()->Cells(i)))
                first = static_cast<TcxRowValueInfo*>(g->ViewInfo()->Cells(i));
        ASSERT_NE(first, nullptr) << "no button shown";
        const TRect r = cxRectOffset(Button(first)->Bounds, first->GetOrigin().X, first->GetOrigin().Y);
        at = QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // Qt drops a move to where its pointer already is (the road before left it there).
        QTest::mouseMove(g->Peer(), at + QPoint(1, 1));
        QTest::mouseMove(g->Peer(), at);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(testwait::SpinAtMost([&] { return Hot() == first; }, testwait::kBound)) << "the first button not hot";
        before = {first->Row, first->RecordIndex};
    }
    // The fixture made anew and the grid built in the layout: each road of a table starts from it.
    void Afresh(RestingLayout layout)
    {
        TearDown();
        SetUp();
        Build(layout);
    }
    // The grid holding the focus, on its first row.
    void Focused()
    {
        g->SetFocus();
        g->FocusRow(rows[0]);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == g->Peer(); }));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        ASSERT_TRUE(testkeys::Key(key, m));
        vcl::DrainPostedMessages();
    }
    // The cell the grid shows at the point.
    TcxRowValueInfo* CellAt(QPoint p)
    {
        for (int i = 0; i < g->ViewInfo()->CellCount(); ++i) {
            TcxEditCellViewInfo* cell = g->ViewInfo()->Cells(i);
            if (cell->Visible && cxRectPtIn(cell->VisibleBounds, TPoint{p.x(), p.y()}))
                return dynamic_cast<TcxRowValueInfo*>(cell);
        }
        return nullptr;
    }
    static TcxEditButtonViewInfo* Button(TcxEditCellViewInfo* c)
    {
        return c && c->CellEditViewInfo && c->CellEditViewInfo->ButtonCount() == 1 ? c->CellEditViewInfo->ButtonsInfo[0]
                                                                                    : nullptr;
    }
    // The cell when its button lies at the point (a pointer there lights it), else none.
    static TcxRowValueInfo* LitAt(TcxRowValueInfo* cell, QPoint p)
    {
        const TcxEditButtonViewInfo* b = Button(cell);
        if (!b)
            return nullptr;
        const TRect r = cxRectOffset(b->Bounds, cell->GetOrigin().X, cell->GetOrigin().Y);
        return cxRectPtIn(r, TPoint{p.x(), p.y()}) ? cell : nullptr;
    }
    TObject* Hot() { return g->Controller()->HotTrackController()->HotElement; }
    // Only the button `lit` (of any cell) is drawn selected; the others normal.
    void ExpectOnlyLit(TcxEditCellViewInfo* lit)
    {
        for (int i = 0; i < g->ViewInfo()->CellCount(); ++i) {
            TcxEditCellViewInfo* cell = g->ViewInfo()->Cells(i);
            if (TcxEditButtonViewInfo* button = Button(cell)) {
                EXPECT_EQ(button->Data.State, cell == lit ? ebsSelected : ebsNormal)
                    << "row " << cell->Item << " in record " << cell->RecordIndex;
            }
        }
    }
    TForm* Form() { return form; }
    TcxCustomVerticalGrid* g = nullptr;
    TEdit* field = nullptr;
    std::vector<TcxEditorRow*> rows;
    QPoint at;
    // The first cell shown, where the pointer rests: its row and record.
    std::pair<TcxCustomRow*, int> before;
};

} // namespace vgtest
