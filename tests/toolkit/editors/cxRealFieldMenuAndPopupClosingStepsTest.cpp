// The field's own menu as the window system shows it (the real menu in its own loop, not a stand-in
// that answers at once), opened by a right click, the menu key and Shift+F10, each of its items
// chosen with the keyboard beside the key that does the same (撤消 beside Ctrl+Z, 剪切 beside
// Ctrl+X, 粘贴 beside Ctrl+V, 删除 beside Delete, 全选 beside Ctrl+A): the field, the clipboard and the
// step to undo end alike. And a popup closed without a choice by the roads beside Esc (F4 again,
// Alt+Up, its button again) keeps the step typed before it.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "tests/common/FocusKeys.h"
#include "tests/common/MenuChoice.h"

#include "toolkit/core/cxGeometry.h"
#include "toolkit/editors/cxCalc.h"
#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <QApplication>

using namespace cx;

namespace real_field_menu_steps {

class RealFieldMenuTest : public TextInputTest {
protected:
    enum class Ask { RightClick, MenuKey, ShiftF10 };
    static const char* AskName(Ask a)
    {
        return a == Ask::RightClick ? "a right click" : a == Ask::MenuKey ? "the menu key" : "Shift+F10";
    }
    void AskForMenu(TcxCustomTextEdit* e, Ask ask)
    {
        switch (ask) {
        case Ask::RightClick: QTest::mouseClick(Field(e), Qt::RightButton, {}, CharPoint(e, 0)); break;
        case Ask::MenuKey: Key(e, Qt::Key_Menu); break;
        case Ask::ShiftF10: Key(e, Qt::Key_F10, Qt::ShiftModifier); break;
        }
        vcl::DrainPostedMessages();
        // The offscreen platform leaves no window active once a real menu closes; a user's window
        // manager gives the form its activation back.
        EXPECT_TRUE(Activate(form));
        vcl::DrainPostedMessages();
    }

    struct KindCase {
        const char* name;
        std::function<TcxCustomTextEdit*(RealFieldMenuTest*)> make;
        const char* typed;   // typed at the end of the text before a change
        const char* pasted;  // on the clipboard
    };
    static std::vector<KindCase> Kinds()
    {
        return {
            {"text",
             [](RealFieldMenuTest* t) {
                 auto* e = t->Place(new TcxTextEdit(t->form), 10);
                 e->SetEditValue(Variant(std::string("电表读数")));
                 return e;
             },
             "甲", "乙丙"},
            {"memo",
             [](RealFieldMenuTest* t) {
                 auto* e = t->Place(new TcxMemo(t->form), 10, 60);
                 e->SetEditValue(Variant(std::string("电表\r\n读数")));
                 return e;
             },
             "甲", "乙丙"},
            {"currency",
             [](RealFieldMenuTest* t) {
                 auto* e = t->Place(new TcxCurrencyEdit(t->form), 10);
                 e->SetValue(1234.5);
                 return e;
             },
             "7", "1,234.50"},
            {"integer spin",
             [](RealFieldMenuTest* t) {
                 auto* e = t->Place(new TcxSpinEdit(t->form), 10);
                 e->SetValue(Variant(42));
                 return e;
             },
             "7", "12,345"},
            {"date",
             [](RealFieldMenuTest* t) {
                 auto* e = t->Place(new TcxDateEdit(t->form), 10);
                 e->SetDate(rtl::EncodeDate(2024, 3, 5));
                 return e;
             },
             "", "2024年3月6日"},
        };
    }
};

// Each item of the real menu chosen with the keyboard does what its key does: the field and the
// clipboard end alike, and one Ctrl+Z then gives the same text (the text before the change, or
// for 撤消 what Ctrl+Z after Ctrl+Z gives).
TEST_F(RealFieldMenuTest, EveryItemOfTheRealMenuDoesWhatItsKeyDoesByEveryRoadThatOpensIt)
{
    struct Item {
        const char* caption;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool selectFirst;   // the item acts on a selection: all of the text is selected first
    } const items[] = {
        {"撤消(&U)", Qt::Key_Z, Qt::ControlModifier, false},
        {"剪切(&T)", Qt::Key_X, Qt::ControlModifier, true},
        {"粘贴(&P)", Qt::Key_V, Qt::ControlModifier, true},
        {"删除(&D)", Qt::Key_Delete, Qt::NoModifier, true},
        {"全选(&A)", Qt::Key_A, Qt::ControlModifier, false},
    };
    for (const KindCase& kind : Kinds())
        for (const Item& item : items) {
            // Ready: the kind's text, a character typed at its end (a step to undo), the clipboard
            // holding the kind's text, all selected for the items that act on a selection.
            const auto ready = [&] {
                TcxCustomTextEdit* e = kind.make(this);
                Focus(e);
                Key(e, Qt::Key_End);
                if (*kind.typed)
                    Type(e, QString::fromUtf8(kind.typed));
                else
                    Key(e, Qt::Key_Backspace);
                Clipboard()->SetAsText(kind.pasted);
                if (item.selectFirst)
                    e->SelectAll();
                return e;
            };
            const auto seen = [](TcxCustomTextEdit* e) {
                int start = 0, end = 0;
                static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->GetSelection(start, end);
                return "\"" + FieldText(e) + "\" selected " + std::to_string(start) + ".." + std::to_string(end) +
                       ", clipboard \"" + Clipboard()->AsText() + "\"";
            };
            std::string byKey, byKeyUndone;
            {
                TcxCustomTextEdit* e = ready();
                Key(e, item.key, item.mods);
                byKey = seen(e);
                Key(e, Qt::Key_Z, Qt::ControlModifier);
                byKeyUndone = FieldText(e);
                e->Free();
                vcl::DrainPostedMessages();
            }
            for (Ask ask : {Ask::RightClick, Ask::MenuKey, Ask::ShiftF10}) {
                const std::string row = std::string(kind.name) + ", " + item.caption + " by " + AskName(ask);
                TcxCustomTextEdit* e = ready();
                auto answer = testmenus::ChooseInNextRealMenu(QString::fromUtf8(item.caption));
                AskForMenu(e, ask);
                EXPECT_TRUE(answer->acted) << row << ": no menu showed";
                EXPECT_TRUE(answer->enabled) << row << ": the item was greyed";
                EXPECT_TRUE(e->InnerEdit()->GetControl()->Focused()) << row << ": the field lost the focus";
                EXPECT_EQ(seen(e), byKey) << row << " (left) beside its key (right)";
                if (e->InnerEdit()->GetControl()->Focused()) {
                    Key(e, Qt::Key_Z, Qt::ControlModifier);
                    EXPECT_EQ(FieldText(e), byKeyUndone) << row << ", then Ctrl+Z";
                }
                e->Free();
                vcl::DrainPostedMessages();
            }
        }
}

// A date editor's text, all selected, deleted by 删除 in the real menu opened by the menu key, comes
// back by Ctrl+Z every time, the first real menu of the program too (run first, its first attempt
// left the field empty with nothing to undo while the menu ran inside the key release's change).
TEST_F(RealFieldMenuTest, ADateDeletedByTheMenuKeysMenuComesBackByCtrlZEveryTime)
{
    for (int attempt = 1; attempt <= 10; ++attempt) {
        auto* e = Place(new TcxDateEdit(form), 10);
        e->SetDate(rtl::EncodeDate(2024, 3, 5));
        Focus(e);
        Key(e, Qt::Key_End);
        Key(e, Qt::Key_Backspace);
        const std::string before = FieldText(e);
        e->SelectAll();
        auto answer = testmenus::ChooseInNextRealMenu(QStringLiteral("删除(&D)"));
        AskForMenu(e, Ask::MenuKey);
        EXPECT_TRUE(answer->acted && answer->enabled) << "attempt " << attempt << ": no 删除 chosen";
        EXPECT_EQ(FieldText(e), "") << "attempt " << attempt;
        if (e->InnerEdit()->GetControl()->Focused()) {
            Key(e, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(e), before) << "attempt " << attempt << ": Ctrl+Z after 删除";
        }
        e->Free();
        vcl::DrainPostedMessages();
    }
}

// A popup closed without a choice by the roads beside Esc (F4 again, Alt+Up) leaves the field as typed, and Ctrl+Z or the menu's 撤消 then gives the text before the
// typing: the popup's own writes of the same text are no step.
class PopupClosedWithoutAChoiceTest : public TextInputTest {
protected:
    enum Kind { Date, Combo, Calc };
    enum Close { ByEsc, ByF4, ByAltUp };
};

TEST_F(PopupClosedWithoutAChoiceTest, EveryClosingWithoutAChoiceKeepsTheTypedStep)
{
    const char* kindNames[] = {"the calendar", "the list", "the calculator"};
    const char* closeNames[] = {"Esc", "F4", "Alt+Up"};
    for (Kind kind : {Date, Combo, Calc})
        for (Close close : {ByEsc, ByF4, ByAltUp})
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const std::string row =
                    std::string(kindNames[kind]) + " closed by " + closeNames[close] + ", then " + UndoName(undo);
                TcxCustomDropDownEdit* e = nullptr;
                if (kind == Date) {
                    auto* d = Place(new TcxDateEdit(form), 10);
                    d->SetDate(rtl::EncodeDate(2024, 3, 13));
                    e = d;
                } else if (kind == Combo) {
                    auto* c = Place(new TcxComboBox(form), 10);
                    c->Properties()->SetItems({"苹果", "香蕉"});
                    // The list opens by the road of the row, not at the typed character.
                    c->Properties()->SetImmediateDropDown(false);
                    c->SetText("苹果");
                    e = c;
                } else {
                    auto* c = Place(new TcxCalcEdit(form), 10);
                    c->SetValue(5);
                    e = c;
                }
                Focus(e);
                const std::string before = FieldText(e);
                if (kind == Date) {
                    Key(e, Qt::Key_Home);
                    for (int i = 0; i < 3; ++i)
                        Key(e, Qt::Key_Right);
                    Type(e, "5");
                } else {
                    Key(e, Qt::Key_End);
                    Type(e, "1");
                }
                const std::string typed = FieldText(e);
                ASSERT_NE(typed, before) << row << ": the typing changed nothing";
                Key(e, Qt::Key_F4);
                if (!SpinUntil([&] { return e->DroppedDown(); })) {
                    ADD_FAILURE() << row << ": the popup did not open";
                    e->Free();
                    continue;
                }
                switch (close) {
                case ByEsc: testkeys::Key(Qt::Key_Escape); break;
                case ByF4: testkeys::Key(Qt::Key_F4); break;
                case ByAltUp: testkeys::Key(Qt::Key_Up, Qt::AltModifier); break;
                }
                vcl::DrainPostedMessages();
                EXPECT_TRUE(SpinUntil([&] { return !e->DroppedDown(); })) << row << ": the popup did not close";
                if (e->DroppedDown()) {
                    // The next row must not find this popup standing.
                    e->SetDroppedDown(false);
                    vcl::DrainPostedMessages();
                }
                if (!e->InnerEdit()->GetControl()->Focused())
                    Focus(e);
                EXPECT_EQ(FieldText(e), typed) << row << ": the closing changed the text";
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), before) << row << ": the typed step was lost";
                e->Free();
                vcl::DrainPostedMessages();
            }
}

} // namespace real_field_menu_steps

namespace real_field_menu_steps {

// A day picked in the calendar (Right and Enter, the calendar opened by F4 on a date of each year
// from 1 to 9999) gives the field what the program's date of that day shows, and the value that
// date; one Ctrl+Z gives the text before the pick.
TEST_F(PopupClosedWithoutAChoiceTest, ADayPickedInTheCalendarAtEveryYearIsTheProgramsDateOfIt)
{
    const int years[] = {1, 99, 100, 999, 1000, 2024, 9999};
    for (int year : years) {
        const std::string row = "year " + std::to_string(year);
        const TDateTime day = rtl::EncodeDate(year, 6, 14);
        std::string reference;
        {
            auto* d = Place(new TcxDateEdit(form), 10);
            d->SetDate(day + 1);
            Focus(d);
            reference = FieldText(d);
            d->Free();
            vcl::DrainPostedMessages();
        }
        auto* d = Place(new TcxDateEdit(form), 10);
        d->SetDate(day);
        Focus(d);
        const std::string before = FieldText(d);
        EXPECT_NE(before.find(std::to_string(year)), std::string::npos) << row << ": shown as \"" << before << "\"";
        Key(d, Qt::Key_F4);
        ASSERT_TRUE(SpinUntil([&] { return d->DroppedDown() && d->Calendar()->Showing(); })) << row << ": no calendar";
        QTest::keyClick(d->Calendar()->Peer(), Qt::Key_Right);
        QTest::keyClick(d->Calendar()->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        EXPECT_TRUE(SpinUntil([&] { return !d->DroppedDown(); })) << row << ": the calendar stayed open";
        EXPECT_EQ(FieldText(d), reference) << row << ": the picked day";
        EXPECT_EQ(TextInputTest::ValueShown(d->EditValue()), TextInputTest::ValueShown(Variant::FromDate(day + 1)))
            << row << ": the picked day's value";
        if (d->InnerEdit()->GetControl()->Focused()) {
            Key(d, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(d), before) << row << ": Ctrl+Z after the pick";
        }
        d->Free();
        vcl::DrainPostedMessages();
    }
}

} // namespace real_field_menu_steps

namespace real_field_menu_steps {

// A character given over the same character (selected) by any road is the last change made: one
// undo, by Ctrl+Z or the menu's 撤消, leaves the text as it is and never takes back the change
// before it (the character first given in its place), in every kind that takes it.
class OverItselfTest;
struct OverItselfKind {
    const char* name;
    std::function<TcxCustomTextEdit*(OverItselfTest*)> make;
    const char* given;
};

class OverItselfTest : public TextInputTest {
protected:
    void GivenOverItselfByEveryRoad(const std::vector<OverItselfKind>& kinds, const std::vector<UndoRoad>& undos);
};

TEST_F(OverItselfTest, ACharacterGivenOverItselfByAnyRoadIsTheStepUndone)
{
    const std::vector<OverItselfKind> kinds = {
        {"text", [](OverItselfTest* t) { auto* e = t->Place(new TcxTextEdit(t->form), 10); e->SetEditValue(Variant(std::string("电表读数"))); return e; }, "值"},
        {"memo", [](OverItselfTest* t) { auto* e = t->Place(new TcxMemo(t->form), 10, 60); e->SetEditValue(Variant(std::string("电表读数"))); return e; }, "值"},
        {"integer spin", [](OverItselfTest* t) { auto* e = t->Place(new TcxSpinEdit(t->form), 10); e->SetValue(Variant(12)); return e; }, "5"},
        {"currency", [](OverItselfTest* t) { auto* e = t->Place(new TcxCurrencyEdit(t->form), 10); e->SetValue(12.0); return e; }, "5"},
        {"date", [](OverItselfTest* t) { auto* e = t->Place(new TcxDateEdit(t->form), 10); e->SetDate(rtl::EncodeDate(2024, 3, 13)); return e; }, "5"},
    };
    GivenOverItselfByEveryRoad(kinds, {ByCtrlZ});
}

// The menu offers the undo Ctrl+Z would do: after a text given over itself by any road the step is
// there to take, and 撤消 is not greyed.
TEST_F(OverItselfTest, AfterATextGivenOverItselfTheMenuOffersItsUndo)
{
    GivenOverItselfByEveryRoad(
        {{"text", [](OverItselfTest* t) { auto* e = t->Place(new TcxTextEdit(t->form), 10); e->SetEditValue(Variant(std::string("电表读数"))); return e; }, "值"},
         {"memo", [](OverItselfTest* t) { auto* e = t->Place(new TcxMemo(t->form), 10, 60); e->SetEditValue(Variant(std::string("电表读数"))); return e; }, "值"},
         {"integer spin", [](OverItselfTest* t) { auto* e = t->Place(new TcxSpinEdit(t->form), 10); e->SetValue(Variant(12)); return e; }, "5"}},
        {ByMenuUndo});
}

// In a mask editor too the character given over itself is the last change, and one undo leaves the
// text: a standard mask "0000" holding "1234", its last digit replaced by "5" ("1235") and then
// given "5" over the selected "5" by any road; Ctrl+Z and 撤消 never reach back to "1234".
TEST_F(OverItselfTest, ACharacterGivenOverItselfInAMaskIsTheStepUndone)
{
    GivenOverItselfByEveryRoad({{"mask 0000", [](OverItselfTest* t) { return t->Masked(emkStandard, "0000;1;_", "1234", -1); }, "5"}}, {ByCtrlZ, ByMenuUndo});
}

void OverItselfTest::GivenOverItselfByEveryRoad(const std::vector<OverItselfKind>& kinds, const std::vector<UndoRoad>& undos)
{
    using T = OverItselfTest;
    OverItselfTest* t = this;
    for (const OverItselfKind& kind : kinds)
        for (T::TextRoad road : T::kEveryRoad)
            for (T::UndoRoad undo : undos) {
                const std::string row = std::string(kind.name) + ", " + T::RoadName(road) + ", " + T::UndoName(undo);
                SCOPED_TRACE(row);
                TcxCustomTextEdit* e = kind.make(t);
                t->Focus(e);
                const auto selectLast = [&] {
                    T::Key(e, Qt::Key_End, kind.name == std::string("memo") ? Qt::ControlModifier : Qt::NoModifier);
                    T::Key(e, Qt::Key_Left, Qt::ShiftModifier);
                };
                selectLast();
                T::Give(e, QString::fromUtf8(kind.given), T::ByPaste);
                const std::string once = T::FieldText(e);
                selectLast();
                T::Give(e, QString::fromUtf8(kind.given), road);
                EXPECT_EQ(T::FieldText(e), once) << row << ": given over itself, the text changed";
                T::UndoBy(e, undo);
                EXPECT_EQ(T::FieldText(e), once) << row << ": the undo took back the change before";
                e->Free();
                vcl::DrainPostedMessages();
            }
}

} // namespace real_field_menu_steps

namespace real_field_menu_steps {

// Ctrl+A selects all of a date editor's text, whole or half typed, as 全选 does (the text kinds'
// Ctrl+A does): its mask takes no control character, yet select all is the field's key, not one
// the mask refuses.
TEST_F(OverItselfTest, CtrlASelectsAllOfADatesTextWholeOrHalfTyped)
{
    for (bool halfTyped : {false, true}) {
        auto* e = Place(new TcxDateEdit(form), 10);
        e->SetDate(rtl::EncodeDate(2024, 3, 5));
        Focus(e);
        Key(e, Qt::Key_End);
        if (halfTyped)
            Key(e, Qt::Key_Backspace);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        int start = 0, end = 0;
        static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->GetSelection(start, end);
        EXPECT_EQ(end - start, int(QString::fromStdString(FieldText(e)).size()))
            << (halfTyped ? "half typed" : "whole") << " \"" << FieldText(e) << "\": selected " << start << ".." << end;
        e->Free();
        vcl::DrainPostedMessages();
    }
}

} // namespace real_field_menu_steps
