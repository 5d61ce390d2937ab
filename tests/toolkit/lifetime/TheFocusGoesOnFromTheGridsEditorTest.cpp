// The vertical grid's editor holds the focus (the user typed into a row) and goes: its row removed,
// freed or hidden by a timer, by the program outside any event or by the editor's own change
// handler, the editor itself freed or hidden by a timer; on a plain form or in a modal dialog. The focus goes on to the
// grid, so the user's next keys move among its rows and edit another one, and nothing freed is
// handed out by the grid's editor accessor.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "tests/common/ModalAnswer.h"

#include <QTest>

#include <functional>
#include <string>
#include <utility>

using namespace lifetime;

namespace gridfocus {

class GridEditorGoes : public LifetimeTest {
public: // the table of roads reaches the fixture through a reference
    using LifetimeTest::KeyToFocus;
    using LifetimeTest::Spin;
    using LifetimeTest::TypeToFocus;
    void ByATimer(const std::function<void()>& what)
    {
        bool done = false;
        auto* timer = new TTimer(form);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (!std::exchange(done, true))
                what();
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(SpinUntil([&] { return done; })) << "the program's timer never ticked";
        timer->Free();
        Spin();
    }
};

struct Road {
    const char* how;
    std::function<void(GridEditorGoes&, TcxVerticalGrid*, TcxEditorRow* editing)> act;
};

// After the road: the focus is inside the grid, and the user's keys edit the first row.
void ExpectTheGridTakesTheKeys(GridEditorGoes& t, TcxVerticalGrid* grid)
{
    ASSERT_TRUE(SpinUntil([] { return QApplication::focusWidget() != nullptr; })) << "the keys reach nothing";
    EXPECT_TRUE(grid->Focused() || grid->ContainsControl(grid->GetParentForm()->ActiveControl()))
        << "focus in " << testkeys::Describe(QApplication::focusWidget());
    TcxCustomEdit* editor = grid->GetIsEditing() ? grid->GetInplaceEditor() : nullptr;
    EXPECT_TRUE(editor == nullptr || editor->Parent() == grid) << "the grid hands out an editor that went";
    GridEditorGoes::KeyToFocus(Qt::Key_Escape);
    GridEditorGoes::KeyToFocus(Qt::Key_Home, Qt::ControlModifier);
    grid->SetFocusedRow(grid->Rows()->GetRow(0));
    GridEditorGoes::Spin();
    GridEditorGoes::KeyToFocus(Qt::Key_F2);
    GridEditorGoes::TypeToFocus(QStringLiteral("z"));
    GridEditorGoes::KeyToFocus(Qt::Key_Return);
    auto* first = static_cast<TcxEditorRow*>(grid->Rows()->GetRow(0));
    EXPECT_EQ(VarToStr(first->Properties()->Value()), "z") << "the user's keys edited no row";
}

const Road kRoads[] = {
    {"its row removed by a timer", [](GridEditorGoes& t, TcxVerticalGrid* grid, TcxEditorRow* row) {
         t.ByATimer([grid, row] { grid->Remove(row); });
     }},
    {"its row freed by the program outside any event", [](GridEditorGoes&, TcxVerticalGrid*, TcxEditorRow* row) {
         row->Free();
     }},
    {"its row removed by the editor's own change handler", [](GridEditorGoes&, TcxVerticalGrid* grid, TcxEditorRow* row) {
         bool done = false;
         grid->GetInplaceEditor()->ActiveProperties()->OnChange = [grid, row, &done](TObject*) {
             if (!std::exchange(done, true))
                 grid->Remove(row);
         };
         GridEditorGoes::TypeToFocus(QStringLiteral("y"));
         ASSERT_TRUE(done) << "the change handler never ran";
     }},
    {"the editor freed by a timer", [](GridEditorGoes& t, TcxVerticalGrid* grid, TcxEditorRow*) {
         TcxCustomEdit* editor = grid->GetInplaceEditor();
         t.ByATimer([editor] { editor->Free(); });
     }},
    {"its row hidden by a timer", [](GridEditorGoes& t, TcxVerticalGrid*, TcxEditorRow* row) {
         t.ByATimer([row] { row->SetVisible(false); });
     }},
    {"its row hidden by the program outside any event", [](GridEditorGoes&, TcxVerticalGrid*, TcxEditorRow* row) {
         row->SetVisible(false);
     }},
    {"the editor hidden by a timer", [](GridEditorGoes& t, TcxVerticalGrid* grid, TcxEditorRow*) {
         TcxCustomEdit* editor = grid->GetInplaceEditor();
         t.ByATimer([editor] { editor->SetVisible(false); });
     }},
};

TEST_F(GridEditorGoes, OnAPlainFormTheFocusGoesOnToTheGrid)
{
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.how);
        TcxVerticalGrid* grid = ShowGrid();
        TcxEditorRow* row = Row(grid, 1);
        EditRow(grid, row);
        ASSERT_TRUE(grid->GetIsEditing());
        road.act(*this, grid, row);
        Spin();
        ExpectTheGridTakesTheKeys(*this, grid);
        grid->Free();
        Spin();
        ExpectTheFormWorks();
        if (HasFatalFailure())
            return;
    }
}

TEST_F(GridEditorGoes, InAModalDialogTheFocusGoesOnToTheGrid)
{
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.how);
        auto* dialog = new TForm(form);
        dialog->SetBounds(100, 100, 340, 260);
        {
            testmodal::TModalAnswer answer(road.how);
            answer.Then([&] {
                TcxVerticalGrid* grid = ShowGrid(3, dialog);
                TcxEditorRow* row = Row(grid, 1);
                EditRow(grid, row);
                ASSERT_TRUE(grid->GetIsEditing());
                road.act(*this, grid, row);
                Spin();
                ExpectTheGridTakesTheKeys(*this, grid);
                dialog->SetModalResult(mrOk);
            });
            dialog->ShowModal();
        }
        dialog->Free();
        Spin();
        ExpectTheFormWorks();
        if (HasFatalFailure())
            return;
    }
}

} // namespace gridfocus
