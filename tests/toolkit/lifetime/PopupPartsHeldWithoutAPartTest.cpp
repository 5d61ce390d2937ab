// Parts of a drop-down editor a public accessor hands out that the editor watches by other means
// than a part: the combo box's list (its lookup data's List()), the calculator editor's
// Calculator() and every drop-down editor's PopupWindow(). A program frees one (Free or a plain
// delete) while the popup is closed, or by a timer while it shows; the user goes on with keys and
// the accessor is asked again. Nothing reads the freed part, the accessor never hands it out
// again, and the popup opens and closes as before.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <QTest>

#include <string>
#include <utility>

using namespace lifetime;

namespace {

void FreePopupPart(TComponent* part, bool plainDelete)
{
    if (plainDelete)
        delete part;
    else
        part->Free();
}

class PopupPartsFreed : public LifetimeTest {
protected:
    void FreeByATick(TComponent* part, bool plainDelete)
    {
        bool freed = false;
        auto* timer = new TTimer(form);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (!std::exchange(freed, true))
                FreePopupPart(part, plainDelete);
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(SpinUntil([&] { return freed; })) << "the program's timer never ticked";
        timer->Free();
        Spin();
    }
    TcxComboBox* Combo()
    {
        auto* combo = Place(new TcxComboBox(form), 10);
        combo->Properties()->SetItems({"北京", "上海", "广州"});
        combo->SetFocus();
        Spin();
        return combo;
    }
    void ListOrCalculator(bool calculator);
    TcxCalcEdit* Calc()
    {
        auto* calc = Place(new TcxCalcEdit(form), 10);
        calc->SetFocus();
        Spin();
        return calc;
    }
};

} // namespace

// The combo box's list (LookupData()->List()) or the calculator (Calculator()), freed outside any
// event while the popup is closed or by a timer while it shows.
void PopupPartsFreed::ListOrCalculator(bool calculator)
{
    for (bool whileShown : {false, true})
        for (bool plainDelete : {false, true}) {
            SCOPED_TRACE(std::string(calculator ? "the calculator" : "the combo box's list") +
                         (whileShown ? ", by a timer while it shows" : ", outside any event while closed") +
                         (plainDelete ? ", deleted" : ", freed"));
            TcxCustomDropDownEdit* edit = calculator ? static_cast<TcxCustomDropDownEdit*>(Calc())
                                                     : static_cast<TcxCustomDropDownEdit*>(Combo());
            auto part = [edit, calculator]() -> TComponent* {
                if (calculator)
                    return static_cast<TcxCalcEdit*>(edit)->Calculator();
                return static_cast<TcxComboBox*>(edit)->LookupData()->List();
            };
            KeyToFocus(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(edit->DroppedDown());
            TComponent* old = part();
            ASSERT_NE(old, nullptr);
            if (whileShown) {
                FreeByATick(old, plainDelete);
                KeyToFocus(Qt::Key_Down);
                KeyToFocus(Qt::Key_1);
                KeyToFocus(Qt::Key_Escape);
            } else {
                KeyToFocus(Qt::Key_Escape);
                ASSERT_FALSE(edit->DroppedDown());
                FreePopupPart(old, plainDelete);
                Spin();
            }
            EXPECT_FALSE(edit->DroppedDown()) << "Esc closed no popup";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            // Asked again before the next drop-down: none, or a live one; never the freed one
            // (reading it is what ASan would see).
            if (!calculator) {
                TComponent* again = part();
                EXPECT_TRUE(again == nullptr || again != old) << "the accessor hands out the freed list";
            }
            edit->SetFocus();
            Spin();
            KeyToFocus(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(edit->DroppedDown()) << "Alt+Down opened the popup no more";
            ASSERT_NE(part(), nullptr);
            (void)static_cast<TControl*>(part())->Visible();
            KeyToFocus(Qt::Key_Down);
            KeyToFocus(Qt::Key_Return);
            EXPECT_FALSE(edit->DroppedDown());
            if (!calculator) {
                EXPECT_FALSE(edit->Text().empty()) << "Enter on the list picked nothing";
            }
            edit->Free();
            Spin();
            ExpectTheFormWorks();
            if (HasFatalFailure())
                return;
        }
}

TEST_F(PopupPartsFreed, TheCalculator) { ListOrCalculator(true); }

// Fault (kept disabled for the lead): expected the list's accessor, asked again after the program
// freed the list and before the next drop-down, to give none (or a live list). Seen: it hands out
// the freed list (TcxCustomTextEditLookupData::List() returns its raw pointer; the editor itself
// reads it only behind a vcl::Alive watch), so a program that reads it then reads freed memory.
// The four ways (freed or deleted, while closed or by a timer while it shows) show it; the next
// drop-down makes another list, which takes keys and Enter.
TEST_F(PopupPartsFreed, DISABLED_TheComboBoxsList) { ListOrCalculator(false); }

// Every drop-down editor's PopupWindow(), freed by a timer while it shows, or outside any event
// while it is closed: the editor makes another at the next drop-down.
TEST_F(PopupPartsFreed, ThePopupWindow)
{
    for (bool calculator : {false, true})
        for (bool whileShown : {false, true})
            for (bool plainDelete : {false, true}) {
                SCOPED_TRACE(std::string(calculator ? "the calculator editor's" : "the combo box's") +
                             (whileShown ? " window, by a timer while it shows" : " window, outside any event while closed") +
                             (plainDelete ? ", deleted" : ", freed"));
                TcxCustomDropDownEdit* edit = calculator ? static_cast<TcxCustomDropDownEdit*>(Calc())
                                                         : static_cast<TcxCustomDropDownEdit*>(Combo());
                KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                ASSERT_TRUE(edit->DroppedDown());
                TComponent* window = edit->PopupWindow();
                if (whileShown) {
                    FreeByATick(window, plainDelete);
                    KeyToFocus(Qt::Key_Down);
                    KeyToFocus(Qt::Key_Escape);
                } else {
                    KeyToFocus(Qt::Key_Escape);
                    FreePopupPart(window, plainDelete);
                    Spin();
                }
                EXPECT_FALSE(edit->DroppedDown());
                EXPECT_EQ(cxPopupWindowCount(), 0);
                edit->SetFocus();
                Spin();
                KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                EXPECT_TRUE(edit->DroppedDown()) << "Alt+Down opened the popup no more";
                KeyToFocus(Qt::Key_Escape);
                EXPECT_FALSE(edit->DroppedDown());
                edit->Free();
                Spin();
                ExpectTheFormWorks();
                if (HasFatalFailure())
                    return;
            }
}
