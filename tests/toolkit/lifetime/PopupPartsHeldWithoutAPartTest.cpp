// Parts of a drop-down editor a public accessor hands out: the combo box's list (its lookup data's
// List()), the calculator editor's Calculator(), the date editor's Calendar() and every drop-down
// editor's PopupWindow(). A program frees one (Free or a plain delete) while the popup is closed,
// or by a timer while it shows; the user goes on with keys and the accessor is asked again.
// Nothing reads the freed part, the accessor never hands it out again, and the popup opens and
// closes as before.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <QTest>

#include <string>
#include <utility>

using namespace lifetime;

namespace {

class PopupPartsFreed : public LifetimeTest {
protected:
    TcxComboBox* Combo()
    {
        auto* combo = Place(new TcxComboBox(form), 10);
        combo->Properties()->SetItems({"北京", "上海", "广州"});
        combo->SetFocus();
        Spin();
        return combo;
    }
    enum class Kind { List, Calculator, Calendar };
    void PartFreed(Kind kind);
    TcxCalcEdit* Calc()
    {
        auto* calc = Place(new TcxCalcEdit(form), 10);
        calc->SetFocus();
        Spin();
        return calc;
    }
    TcxDateEdit* DateEdit()
    {
        auto* edit = Place(new TcxDateEdit(form), 10);
        edit->SetDate(EncodeDate(2026, 12, 16));
        edit->SetFocus();
        Spin();
        return edit;
    }
};

} // namespace

// The combo box's list (LookupData()->List()), the calculator (Calculator()) or the date editor's
// calendar (Calendar()), freed outside any event while the popup is closed or by a timer while it
// shows.
void PopupPartsFreed::PartFreed(Kind kind)
{
    const char* name = kind == Kind::List ? "the combo box's list" : kind == Kind::Calculator ? "the calculator"
                                                                                               : "the calendar";
    for (bool whileShown : {false, true})
        for (bool plainDelete : {false, true}) {
            SCOPED_TRACE(std::string(name) +
                         (whileShown ? ", by a timer while it shows" : ", outside any event while closed") +
                         (plainDelete ? ", deleted" : ", freed"));
            TcxCustomDropDownEdit* edit = kind == Kind::List         ? static_cast<TcxCustomDropDownEdit*>(Combo())
                                          : kind == Kind::Calculator ? static_cast<TcxCustomDropDownEdit*>(Calc())
                                                                     : static_cast<TcxCustomDropDownEdit*>(DateEdit());
            auto part = [edit, kind]() -> TComponent* {
                switch (kind) {
                case Kind::List: return static_cast<TcxComboBox*>(edit)->LookupData()->List();
                case Kind::Calculator: return static_cast<TcxCalcEdit*>(edit)->Calculator();
                case Kind::Calendar: return static_cast<TcxDateEdit*>(edit)->Calendar();
                }
                return nullptr;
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
                FreePart(old, plainDelete);
                Spin();
            }
            EXPECT_FALSE(edit->DroppedDown()) << "Esc closed no popup";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            // Asked again before the next drop-down: none, or a live one; never the freed one
            // (reading it is what ASan would see). The calculator's accessor makes another at once,
            // which may stand where the freed one stood.
            if (kind != Kind::Calculator) {
                TComponent* again = part();
                EXPECT_TRUE(again == nullptr || again != old) << "the accessor hands out the freed part";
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
            if (kind == Kind::List) {
                EXPECT_FALSE(edit->Text().empty()) << "Enter on the list picked nothing";
            }
            edit->Free();
            Spin();
            ExpectTheFormWorks();
            if (HasFatalFailure())
                return;
        }
}

TEST_F(PopupPartsFreed, TheCalculator) { PartFreed(Kind::Calculator); }

// The four ways (freed or deleted, while closed or by a timer while it shows): the list's accessor
// asked again before the next drop-down gives none, and the next drop-down makes another list,
// which takes keys and Enter.
TEST_F(PopupPartsFreed, TheComboBoxsList) { PartFreed(Kind::List); }

// The same four ways for the date editor's calendar: Calendar() gives none until the next
// drop-down makes another, which takes the arrow and Enter.
TEST_F(PopupPartsFreed, TheDateEditorsCalendar) { PartFreed(Kind::Calendar); }

// The list, the calculator or the calendar freed by the editor's own handler as the user opens
// the popup (OnInitPopup, OnPopup) or closes it (OnCloseUp), freed or deleted: the user's keys and
// Esc still close the popup, the accessor never hands out the freed part, and the next drop-down
// makes another, which takes the arrow and Enter.
TEST_F(PopupPartsFreed, ThePartFreedByTheEditorsOwnHandler)
{
    enum class When { InitPopup, Popup, CloseUp };
    const std::pair<When, const char*> whens[] = {
        {When::InitPopup, "OnInitPopup"}, {When::Popup, "OnPopup"}, {When::CloseUp, "OnCloseUp"}};
    for (const Kind kind : {Kind::List, Kind::Calculator, Kind::Calendar})
        for (const auto& [when, whenName] : whens)
            for (bool plainDelete : {false, true}) {
                SCOPED_TRACE(std::string(kind == Kind::List ? "the combo box's list" : kind == Kind::Calculator ? "the calculator" : "the calendar") +
                             ", by " + whenName + (plainDelete ? ", deleted" : ", freed"));
                TcxCustomDropDownEdit* edit = kind == Kind::List         ? static_cast<TcxCustomDropDownEdit*>(Combo())
                                              : kind == Kind::Calculator ? static_cast<TcxCustomDropDownEdit*>(Calc())
                                                                         : static_cast<TcxCustomDropDownEdit*>(DateEdit());
                auto part = [edit, kind = kind]() -> TComponent* {
                    switch (kind) {
                    case Kind::List: return static_cast<TcxComboBox*>(edit)->LookupData()->List();
                    case Kind::Calculator: return static_cast<TcxCalcEdit*>(edit)->Calculator();
                    case Kind::Calendar: return static_cast<TcxDateEdit*>(edit)->Calendar();
                    }
                    return nullptr;
                };
                // Opened and closed once, so that the part stands before the handler is set.
                KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                ASSERT_TRUE(edit->DroppedDown());
                KeyToFocus(Qt::Key_Escape);
                ASSERT_FALSE(edit->DroppedDown());
                TComponent* old = part();
                ASSERT_NE(old, nullptr);
                bool freed = false;
                const TNotifyEvent handler = [&, plainDelete = plainDelete](TObject*) {
                    if (!std::exchange(freed, true))
                        FreePart(old, plainDelete);
                };
                TcxCustomDropDownEditProperties* properties = edit->Properties();
                (when == When::InitPopup ? properties->OnInitPopup : when == When::Popup ? properties->OnPopup : properties->OnCloseUp) = handler;
                KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                if (when != When::CloseUp) {
                    ASSERT_TRUE(freed) << "the handler never ran";
                    KeyToFocus(Qt::Key_Down);
                    KeyToFocus(Qt::Key_Escape);
                } else {
                    KeyToFocus(Qt::Key_Escape);
                    ASSERT_TRUE(freed) << "the handler never ran";
                }
                Spin();
                EXPECT_FALSE(edit->DroppedDown()) << "Esc closed no popup";
                EXPECT_EQ(cxPopupWindowCount(), 0);
                if (kind != Kind::Calculator) {
                    TComponent* again = part();
                    EXPECT_TRUE(again == nullptr || again != old) << "the accessor hands out the freed part";
                }
                properties->OnInitPopup = nullptr;
                properties->OnPopup = nullptr;
                properties->OnCloseUp = nullptr;
                edit->SetFocus();
                Spin();
                KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                ASSERT_TRUE(edit->DroppedDown()) << "Alt+Down opened the popup no more";
                ASSERT_NE(part(), nullptr);
                (void)static_cast<TControl*>(part())->Visible();
                KeyToFocus(Qt::Key_Down);
                KeyToFocus(Qt::Key_Return);
                EXPECT_FALSE(edit->DroppedDown());
                edit->Free();
                Spin();
                ExpectTheFormWorks();
                if (HasFatalFailure())
                    return;
            }
}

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
                    FreePart(window, plainDelete);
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
