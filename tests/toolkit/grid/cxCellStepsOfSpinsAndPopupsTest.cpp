// A grid cell's open editor changed by the roads beside typing, each one step to undo: a spin cell
// stepped by Up, by PageUp and by the wheel with Ctrl held (its text not typed: typed text leaves
// the row with the row keys; in place, the wheel alone is the grid's unless the properties give it
// to the editor), and a date cell given a day picked
// in its calendar: one Ctrl+Z gives the text before the change, and the cell stores that text.
#include "tests/toolkit/grid/OneCellGrid.h"

#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QWheelEvent>

namespace cell_steps_of_spins_and_popups {

using namespace vgtest;
using namespace kindtest;

class CellStepsTest : public OneCellGridTest {
protected:
    std::string EditorText() const
    {
        auto* t = host->GetIsEditing() ? dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor()) : nullptr;
        return t ? t->Text() : std::string("(no editor)");
    }
    void StepsAreOneStepToUndo(const std::vector<std::pair<const char*, std::function<void()>>>& steps,
                               const std::function<void(TcxSpinEditProperties*)>& setUp = {});
};

void CellStepsTest::StepsAreOneStepToUndo(const std::vector<std::pair<const char*, std::function<void()>>>& steps,
                                          const std::function<void(TcxSpinEditProperties*)>& setUp)
{
    for (const auto& [name, step] : steps) {
        TcxEditorRow* row = MakeRow<TcxSpinEditProperties>(Variant(12));
        if (setUp)
            setUp(PropertiesOf<TcxSpinEditProperties>(row));
        KeyToFocus(Qt::Key_F2);
        ASSERT_TRUE(host->GetIsEditing()) << name;
        ASSERT_EQ(EditorText(), "12") << name;
        step();
        EXPECT_NE(EditorText(), "12") << name << " changed nothing";
        KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(EditorText(), "12") << name << ", then Ctrl+Z";
        LeaveByAClick();
        EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "12") << name << ": stored";
    }
}

TEST_F(CellStepsTest, AStepOfASpinCellIsOneStepToUndo)
{
    StepsAreOneStepToUndo({{"Up", [] { KeyToFocus(Qt::Key_Up); }}, {"PageUp", [] { KeyToFocus(Qt::Key_PageUp); }}});
}

// In place, the wheel with Ctrl held is the editor's even when the properties keep the wheel alone
// for the grid: a notch steps the open spin cell, one step to undo.
TEST_F(CellStepsTest, ACtrlWheelNotchStepsAnOpenSpinCell)
{
    StepsAreOneStepToUndo({{"a notch of the wheel with Ctrl", [this] {
                                QWidget* w = FocusOrFail();
                                auto* e = dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor());
                                if (!w || !e || !e->InnerTextEditControl())
                                    return;
                                // A wheel sent by code does not climb from the focused line edit
                                // to its window as the system's does: it goes to the field's
                                // window, where the system delivers it.
                                QWidget* field = e->InnerTextEditControl()->Peer();
                                QWheelEvent ev(QPointF(5, 5), QPointF(field->mapToGlobal(QPoint(5, 5))), QPoint(),
                                               QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                                               false);
                                // Ctrl held as a hand holds it: pressed before the notch, let go after it.
                                QTest::keyPress(w, Qt::Key_Control);
                                QCoreApplication::sendEvent(field, &ev);
                                QTest::keyRelease(w, Qt::Key_Control);
                                Turn();
                            }}},
                          [](TcxSpinEditProperties* p) { p->SetUseMouseWheel(false); });
}

TEST_F(CellStepsTest, ADayPickedInADateCellsCalendarIsOneStepToUndo)
{
    for (int year : {1, 100, 2024, 9999}) {
        const std::string name = "year " + std::to_string(year);
        TcxEditorRow* row = MakeRow<TcxDateEditProperties>(Variant::FromDate(rtl::EncodeDate(year, 6, 14)));
        KeyToFocus(Qt::Key_F2);
        ASSERT_TRUE(host->GetIsEditing()) << name;
        const std::string before = EditorText();
        auto* e = dynamic_cast<TcxDateEdit*>(host->GetInplaceEditor());
        ASSERT_NE(e, nullptr) << name;
        KeyToFocus(Qt::Key_F4);
        ASSERT_TRUE(SpinUntil([&] { return e->DroppedDown() && e->Calendar() && e->Calendar()->Showing(); })) << name;
        QTest::keyClick(e->Calendar()->Peer(), Qt::Key_Right);
        QTest::keyClick(e->Calendar()->Peer(), Qt::Key_Return);
        Turn();
        EXPECT_TRUE(SpinUntil([&] { return !e->DroppedDown(); })) << name << ": the calendar stayed open";
        EXPECT_NE(EditorText(), before) << name << ": the pick changed nothing";
        KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(EditorText(), before) << name << ", then Ctrl+Z";
        LeaveByAClick();
        EXPECT_EQ(row->Properties()->GetValue().ToDate(), rtl::EncodeDate(year, 6, 14)) << name << ": stored";
    }
}

} // namespace cell_steps_of_spins_and_popups
