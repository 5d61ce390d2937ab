// A cell's open editor in the vertical grid, and a condition's value in the filter builder, given a
// text at the caret (nothing selected) by every road a user has: one Ctrl+Z, or one 撤消, takes it
// back, and two texts by two roads are two steps; the open cell's real field menu asked by the menu
// key or Shift+F10 makes steps Ctrl+Z and its 撤消 take back.
#include "tests/toolkit/grid/TextByEveryRoadInPlace.h"
#include "tests/toolkit/grid/FilterValueByEveryRoad.h"
#include "tests/common/FocusKeys.h"



#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

namespace cell_steps_at_the_caret {

using namespace everyroadinplace;

// Each entry pairs a name for the messages with a function that adds the row to a given grid and
// the value the cell starts from. Text, number and date editors are mixed on purpose of coverage:
// some may refuse part of a text, so the tests compare what the field shows and assume no fixed
// result.
std::vector<CellKind> Kinds()
{
    return {
        {"text", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxTextEditProperties>(g, "text"); },
         Variant(std::string("旧值"))},
        {"memo", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxMemoProperties>(g, "memo"); },
         Variant(std::string("旧值"))},
        {"spin", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxSpinEditProperties>(g, "spin"); }, Variant(7)},
        {"currency", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxCurrencyEditProperties>(g, "currency"); },
         Variant(7.0)},
        {"calculator", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxCalcEditProperties>(g, "calc"); },
         Variant(7.0)},
        {"plain date",
         [](TcxCustomVerticalGrid* g) {
             // The input kind is set while the row is being made, before its editor opens. The
             // cell starts with no value, so a test that needs text in the field must allow for an
             // empty one.
             TcxEditorRow* row = AddKindRow<TcxDateEditProperties>(g, "date");
             PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(ikStandard);
             return row;
         },
         Variant()},
    };
}

class CellStepsAtTheCaretTest : public TextByEveryRoadInPlaceTest {
protected:
    // Works on the focused field, so the editor must still have the focus. The menu is asked for
    // inside the field, near its left edge at half height, and a menu without 撤消 fails the test
    // there.
    void Undo(bool menu)
    {
        if (menu) {
            QWidget* w = FocusOrFail();
            if (w) {
                EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "撤消(&U)")) << "no 撤消";
            }
            Turn();
        } else {
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
        }
    }
    // Giving text to a drop-down editor may leave its list open, and an open list could take the
    // key or menu meant for the field. For editors of other kinds the cast gives null and nothing
    // happens.
    void CloseList()
    {
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(Editor()); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
    }
};

// Every kind, every road, either undo: "12" given at the end of the cell's text is taken back whole.
TEST_F(CellStepsAtTheCaretTest, ATextGivenAtTheCaretInACellIsOneStepByEitherUndo)
{
    for (const CellKind& kind : Kinds())
        for (const char* text : {"12", "电表"})
            for (Road road : kRoads)
                for (bool menu : {false, true}) {
                    // A kind that fails to open is reported and passed over, so the remaining
                    // kinds are still tried.
                    if (!Open(kind)) {
                        ADD_FAILURE() << kind.name << ": no editor opened";
                        continue;
                    }
                    // End drops the selection and puts the caret after the text, so what follows
                    // is inserted instead of replacing the value.
                    KeyToFocus(Qt::Key_End);
                    const std::string before = FieldText(Editor());
                    Give(QString::fromUtf8(text), road);
                    CloseList();
                    const std::string after = FieldText(Editor());
                    // An editor may refuse the text, as a number field may refuse 电表. The field is
                    // then unchanged, there is no step to take back, and the undo is not tried.
                    if (after != before) {
                        Undo(menu);
                        EXPECT_EQ(FieldText(Editor()), before)
                            << kind.name << " cell given \"" << text << "\" at the caret by " << kRoadNames[int(road)]
                            << " (it showed \"" << after << "\"), then " << (menu ? "撤消" : "Ctrl+Z");
                    }
                    // The edit is dropped, not stored, so the next pass opens its cell with no
                    // editor left over. The check covers an edit that has already ended.
                    if (grid->GetIsEditing())
                        grid->CancelEdit();
                    shown.clear();
                }
}

// Two texts by two roads at the caret of a cell: the undo (one level) gives what the first left.
TEST_F(CellStepsAtTheCaretTest, TwoTextsByTwoRoadsInACellAreTwoSteps)
{
    // Keys with Ctrl+V, and one commit with the menu's paste, come in both orders, since a step
    // has to end properly whichever road comes first. One undo must take back the whole second
    // text, however many events its road sends.
    const struct {
        Road first, second;
    } pairs[] = {{Road::Keys, Road::CtrlV},
                 {Road::CtrlV, Road::Keys},
                 {Road::OneCommit, Road::MenuPaste},
                 {Road::MenuPaste, Road::OneCommit},
                 {Road::MiddleButton, Road::CommitEach},
                 {Road::ShiftInsert, Road::CommitWords}};
    for (const CellKind& kind : Kinds())
        for (const auto& pair : pairs)
            for (bool menu : {false, true}) {
                if (!Open(kind)) {
                    ADD_FAILURE() << kind.name << ": no editor opened";
                    continue;
                }
                KeyToFocus(Qt::Key_End);
                const std::string before = FieldText(Editor());
                Give("12", pair.first);
                CloseList();
                // For the text cell the field goes from "旧值" to "旧值12" to "旧值1234", and one undo
                // must give "旧值12". The caret is not moved in between: the second text goes where
                // the first left it.
                const std::string middle = FieldText(Editor());
                Give("34", pair.second);
                CloseList();
                const std::string after = FieldText(Editor());
                const std::string what = std::string(kind.name) + " cell given \"12\" by " + kRoadNames[int(pair.first)] +
                                         " (\"" + middle + "\") then \"34\" by " + kRoadNames[int(pair.second)] + " (\"" +
                                         after + "\"), then " + (menu ? "撤消" : "Ctrl+Z");
                // If the second text was refused, the last step is still the first text. An undo
                // would then take "12" away and the comparison with middle would fail for no good
                // reason.
                if (after != middle) {
                    Undo(menu);
                    EXPECT_EQ(FieldText(Editor()), middle) << what << " once";
                }
                if (grid->GetIsEditing())
                    grid->CancelEdit();
                shown.clear();
            }
}

// The real field menu (in its own loop) opened in the open editor of a cell by the menu key or
// Shift+F10: 删除 of all its text, then Ctrl+Z, gives the text back; a paste by its 粘贴, then its
// 撤消 (the menu asked the same way again), gives the text back too.
class CellRealMenuStepsTest : public CellStepsAtTheCaretTest {
protected:
    // Shared between the timer and the caller: acted says a menu was seen and answered, enabled
    // that the caption was found and could be chosen, and tries counts the ticks without a menu.
    struct MenuAnswer {
        bool acted = false, enabled = false;
        int tries = 0;
    };
    // Must be called before the menu is asked for. The menu runs its own loop, so the key that
    // opens it may not return until the menu closes, and the timer firing inside that loop is what
    // answers it.
    static std::shared_ptr<MenuAnswer> ChooseInNextMenu(const QString& caption)
    {
        // Held by both the lambda and the caller, so it stays valid whichever of them finishes
        // first.
        auto answer = std::make_shared<MenuAnswer>();
        // The timer has no parent. It deletes itself on both ways out, after answering a menu or
        // after giving up.
        auto* timer = new QTimer;
        timer->setInterval(2);
        QObject::connect(timer, &QTimer::timeout, [timer, answer, caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && menu->isVisible()) {
                // Stopped before the key is sent, because handling that key can run events, and
                // another tick would answer the same menu twice.
                timer->stop();
                timer->deleteLater();
                answer->acted = true;
                for (QAction* a : menu->actions())
                    if (a->text() == caption) {
                        answer->enabled = a->isEnabled();
                        menu->setActiveAction(a);
                    }
                // Return runs the item made active above. If the caption is missing or disabled,
                // Escape closes the menu instead, so its loop ends and the test does not hang.
                QTest::keyClick(menu, answer->enabled ? Qt::Key_Return : Qt::Key_Escape);
                return;
            }
            // At 2 ms a tick, 400 tries are about 0.8 seconds. After that acted stays false, and a
            // menu opened later is not answered by this timer.
            if (++answer->tries > 400) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
        return answer;
    }
    bool Choose(const QString& caption, bool menuKey)
    {
        // The answer is armed first, then the key is sent; the other way round, the menu's loop
        // would wait with nothing to close it.
        const auto answer = ChooseInNextMenu(caption);
        if (menuKey)
            KeyToFocus(Qt::Key_Menu);
        else
            KeyToFocus(Qt::Key_F10, Qt::ShiftModifier);
        Turn();
        SpinUntil([&] { return answer->acted; });
        // The popup took input away from the form, so the form is made active again before more
        // keys are sent to the field.
        EXPECT_TRUE(Activate(form));
        Turn();
        // A menu that did not come, a missing caption and a disabled item all give false.
        return answer->acted && answer->enabled;
    }
};

TEST_F(CellRealMenuStepsTest, TheOpenCellsRealMenuByKeysMakesStepsCtrlZAndItsUndoTakeBack)
{
    for (const CellKind& kind : Kinds())
        for (bool menuKey : {true, false}) {
            const std::string how = std::string(kind.name) + " cell, the menu by " + (menuKey ? "the menu key" : "Shift+F10");
            if (!Open(kind)) {
                ADD_FAILURE() << how << ": no editor opened";
                continue;
            }
            const std::string before = FieldText(Editor());
            // An empty field has nothing to delete, so the kind is passed over here without a
            // failure.
            if (before.empty()) {
                grid->CancelEdit();
                continue;
            }
            EXPECT_TRUE(Choose(QString::fromUtf8("删除(&D)"), menuKey)) << how << ": no 删除";
            const std::string deleted = FieldText(Editor());
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(Editor()), before) << how << ": 删除 (\"" << deleted << "\"), then Ctrl+Z";
            // After the undo the caret goes to the end, so the paste adds "12" to the text and
            // replaces nothing.
            KeyToFocus(Qt::Key_End);
            Clipboard()->SetAsText("12");
            const std::string beforePaste = FieldText(Editor());
            EXPECT_TRUE(Choose(QString::fromUtf8("粘贴(&P)"), menuKey)) << how << ": no 粘贴";
            const std::string pasted = FieldText(Editor());
            // When the paste changed nothing there is no new step, and 撤消 is not asked for.
            if (pasted != beforePaste) {
                EXPECT_TRUE(Choose(QString::fromUtf8("撤消(&U)"), menuKey)) << how << ": no 撤消";
                EXPECT_EQ(FieldText(Editor()), beforePaste) << how << ": 粘贴 (\"" << pasted << "\"), then 撤消";
            }
            if (grid->GetIsEditing())
                grid->CancelEdit();
            shown.clear();
        }
}

} // namespace cell_steps_at_the_caret

namespace filter_steps_at_the_caret {

using namespace filterroads;

// Adds nothing to its base; it gives this test a suite name of its own.
class FilterStepsAtTheCaretTest : public FilterValueByEveryRoadTest {};

// Every value kind, every road, either undo: "12" given at the end of a condition's value is taken
// back alone: the undo (one level) gives what the text before it by Ctrl+V left.
TEST_F(FilterStepsAtTheCaretTest, ATextGivenAtTheCaretOfAValueIsOneStepByEitherUndo)
{
    // One builder serves all the passes, so each pass has to close its value editor before the
    // next one opens.
    NewBuilder();
    for (const Item& item : Items())
        for (Road road : kRoads)
            for (bool menu : {false, true}) {
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                QTest::keyClick(Field(ValueEditor()), Qt::Key_End);
                vcl::DrainPostedMessages();
                const std::string before = FieldText(ValueEditor());
                // This first paste is the step the undo must leave alone. A field showing "a" goes
                // to "a12", then "a1234", and one undo must stop at "a12" and not go back to "a".
                Give("12", Road::CtrlV);
                const std::string middle = FieldText(ValueEditor());
                Give("34", road);
                const std::string after = FieldText(ValueEditor());
                const std::string what = std::string(item.kind) + " value given \"12\" by Ctrl+V (\"" + middle +
                                         "\") then \"34\" by " + kRoadNames[int(road)] + " (\"" + after + "\"), then " +
                                         (menu ? "撤消" : "Ctrl+Z");
                // The list holds one expected text, for the one level of undo. If the field
                // already shows it, the second text was not taken, and an undo would wrongly
                // remove the first.
                for (const std::string& expected : {middle}) {
                    if (FieldText(ValueEditor()) == expected)
                        continue;
                    if (menu) {
                        QWidget* w = QApplication::focusWidget();
                        ASSERT_NE(w, nullptr) << what;
                        EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "撤消(&U)")) << what;
                    } else {
                        testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
                    }
                    vcl::DrainPostedMessages();
                    EXPECT_EQ(FieldText(ValueEditor()), expected) << what;
                }
                // Escape leaves the value without storing it. The editor is looked up again
                // because it may already be gone.
                if (TcxCustomTextEdit* e = ValueEditor()) {
                    QTest::keyClick(Field(e), Qt::Key_Escape);
                    vcl::DrainPostedMessages();
                }
                shown.clear();
            }
}

} // namespace filter_steps_at_the_caret
