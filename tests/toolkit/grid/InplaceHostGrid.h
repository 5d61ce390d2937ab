// A grid of one of the vertical grid's hosts (one record, bands, records side by side) made again
// for each case on a form of its own, with one row whose cell's text editor the test opens as a
// user opens it: for the tables of texts given to an open cell by every road, in every host.
#pragma once

#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/OneCellGrid.h"

#include "toolkit/grid/cxVirtualVGrid.h"

#include <functional>
#include <string>

namespace kindtest {

class InplaceHostGridTest : public StillClockGridTest {
protected:
    explicit InplaceHostGridTest(int formHeight) : StillClockGridTest(INPLACE_KIND_UNITS), formHeight_(formHeight) {}
    void SetUp() override
    {
        StillClockGridTest::SetUp();
        form->SetBounds(100, 100, 520, formHeight_);
    }
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        StillClockGridTest::TearDown();
    }

public:
    // A grid of the host's kind, `height` pixels high, with one row of the properties' kind (set
    // by `set` first) holding the value in every record; shown, the last record focused.
    template <class P>
    TcxEditorRow* MakeHost(GridHost h, const Variant& value, int height, const std::function<void(P*)>& set = {})
    {
        if (host)
            host->Free();
        TcxCustomVerticalGrid* g = NewGridHost(form, h);
        host = g;
        TcxEditorRow* row = AddKindRow<P>(g, "row");
        if (set)
            set(PropertiesOf<P>(row));
        if (TwoRecordsTheLastFocused(g))
            row->Properties()->EditContainer()->SetValue(0, value);
        row->Properties()->EditContainer()->SetValue(g->DataController()->GetFocusedRowIndex(), value);
        EXPECT_TRUE(ShowGridHost(form, g, height));
        return row;
    }
    // The value of the focused record, or of `record`.
    Variant Value(TcxEditorRow* row, int record = -1)
    {
        return row->Properties()->EditContainer()->GetValue(record < 0 ? host->DataController()->GetFocusedRowIndex()
                                                                        : record);
    }
    // The row's editor opened by F2, all of it selected by Ctrl+A; null when none opened.
    TcxCustomTextEdit* Open(TcxEditorRow* row)
    {
        host->SetFocus();
        Turn();
        host->FocusRow(row, 0);
        Turn();
        KeyToFocus(Qt::Key_F2);
        auto* e = host->GetIsEditing() ? dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor()) : nullptr;
        if (e)
            KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        return e;
    }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    TcxCustomVerticalGrid* host = nullptr;

private:
    int formHeight_;
};

} // namespace kindtest
