// A vertical grid of one record and one row of an editor kind, on a form beside a field to leave the
// cell for and a field to drag a text from, the clock standing still: for the tables of texts given
// to a cell by every road, its editor open or closed. Beneath it, the form without a grid and the
// still clock alone, for the tests that host grids of other kinds.
#pragma once

#include "tests/toolkit/editors/FixedLocaleTextTest.h"
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "platform/rtl/Locale.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/core/cxFormats.h"

#include <QInputMethodEvent>

#include <memory>

namespace kindtest {

// A vertical grid test whose form holds no grid of its own (the test makes the grids it hosts) and
// whose clock stands still (a fixed locale service, the formats read again from it).
class StillClockGridTest : public FixedLocaleTextTest<vgtest::VGridTest> {
protected:
    explicit StillClockGridTest(std::initializer_list<EditorUnits::Start> kinds) : FixedLocaleTextTest(kinds) {}
    void SetUp() override
    {
        FixedLocaleTextTest::SetUp();
        grid->Free();
        grid = nullptr;
    }
};

class OneCellGridTest : public StillClockGridTest {
protected:
    // kinds: the units of the editor kinds, every in-place kind unless the test names more.
    explicit OneCellGridTest(std::initializer_list<EditorUnits::Start> kinds = INPLACE_KIND_UNITS)
        : StillClockGridTest(kinds)
    {
    }
    void SetUp() override
    {
        StillClockGridTest::SetUp();
        form->SetBounds(100, 100, 520, 500);
        elsewhere = new TEdit(form);
        elsewhere->SetParent(form);
        elsewhere->SetBounds(420, 10, 80, 24);
        source = new TEdit(form);
        source->SetParent(form);
        source->SetBounds(420, 60, 90, 24);
        source->DragMode = dmAutomatic;
    }
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        StillClockGridTest::TearDown();
    }

    // A grid of one record with one row of the properties' kind holding the value (a date as a
    // date), `height` pixels high when given; shown, the row focused, no editor open.
    template <class P>
    TcxEditorRow* MakeRow(const Variant& value, int height = 0)
    {
        if (host)
            host->Free();
        host = new TcxVerticalGrid(form);
        host->Font()->SetHeight(-16);
        host->OptionsView()->SetRowHeaderWidth(100);
        TcxEditorRow* row = AddKindRow<P>(host, "row");
        if (!value.IsEmpty() && VarType(value) == varDate)
            row->Properties()->DataBinding()->SetValueType("DateTime");
        if (height)
            row->SetHeight(height);
        row->Properties()->SetValue(value);
        host->SetBounds(0, 0, 400, 300);
        host->SetParent(form);
        host->HandleNeeded();
        EXPECT_TRUE(Activate(form));
        host->LayoutChanged();
        host->SetFocus();
        Turn();
        host->FocusRow(row, 0);
        Turn();
        return row;
    }
    // An input method's commit of `text` to the focused widget, after a preedit of `preedit` when
    // one is given.
    static void Commit(const QString& text, const QString& preedit = {})
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        if (!preedit.isEmpty()) {
            QInputMethodEvent compose(preedit, {});
            QCoreApplication::sendEvent(w, &compose);
            Turn();
            w = FocusOrFail();
            if (!w)
                return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(w, &commit);
        Turn();
    }
    // A click on another control of the form ends the edit, as a user leaves a cell.
    void LeaveByAClick()
    {
        ClickAt(elsewhere, TPoint{5, 5});
        Turn();
    }

    TcxVerticalGrid* host = nullptr;
    TEdit* elsewhere = nullptr;  // the field a click leaves the cell for
    TEdit* source = nullptr;     // the field a text is dragged from
};

} // namespace kindtest
