// What a popup gives its editor (a day picked in the calendar, an item of the list, the
// calculator's result) is one change of the user's, whatever road picked it: Ctrl+Z, the field
// menu's 撤消 and the program's Undo give back the text before it, and a second undo takes
// nothing further. A popup closed by Esc changes nothing and leaves nothing to undo.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "tests/common/FocusKeys.h"

#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxCalc.h"
#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxDropDownEdit.h"

using namespace cx;

namespace {

class PopupPickUndoTest : public TextInputTest {
protected:
    static void ClickAt(TWinControl* w, QPoint at)
    {
        QTest::mouseMove(w->Peer(), at);
        QTest::mouseClick(w->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
    }
    static void ClickMiddle(TWinControl* w) { ClickAt(w, QPoint(w->Width() / 2, w->Height() / 2)); }
    static void PopupKey(TWinControl* w, Qt::Key key)
    {
        QTest::keyClick(w->Peer(), key);
        vcl::DrainPostedMessages();
    }

    enum Kind { Date, DateTime, Combo, Calc };
    // An editor of the kind, focused, holding a value the program set (no history to undo).
    TcxCustomDropDownEdit* Make(Kind kind)
    {
        TcxCustomDropDownEdit* e = nullptr;
        if (kind == Date) {
            auto* d = Place(new TcxDateEdit(form), 10);
            d->SetDate(rtl::EncodeDate(2024, 3, 13));
            e = d;
        } else if (kind == DateTime) {
            auto* d = Place(new TcxDateEdit(form), 10);
            d->Properties()->SetKind(ckDateTime);
            d->SetDate(rtl::EncodeDate(2024, 3, 13) + rtl::EncodeTime(9, 45, 0, 0));
            e = d;
        } else if (kind == Combo) {
            auto* c = Place(new TcxComboBox(form), 10);
            c->Properties()->SetItems({"苹果", "香蕉", "樱桃"});
            c->SetText("苹果");
            e = c;
        } else {
            auto* c = Place(new TcxCalcEdit(form), 10);
            c->SetValue(5);
            e = c;
        }
        Focus(e);
        return e;
    }
    // Opens the popup by F4 on the field, as a user does.
    static void Open(TcxCustomDropDownEdit* e, Kind kind)
    {
        Key(e, Qt::Key_F4);
        EXPECT_TRUE(SpinUntil([&] {
            if (!e->DroppedDown())
                return false;
            if (kind == Date || kind == DateTime)
                return static_cast<TcxDateEdit*>(e)->Calendar()->Showing();
            if (kind == Calc)
                return static_cast<TcxCalcEdit*>(e)->Calculator()->Focused();
            return true;
        })) << "the popup did not open";
    }
    static void Closed(TcxCustomDropDownEdit* e)
    {
        EXPECT_TRUE(SpinUntil([&] { return !e->DroppedDown(); })) << "the popup did not close";
    }

    enum UndoRoad3 { ByKeys, ByMenu, ByProgram };
    static const char* Name(UndoRoad3 road)
    {
        return road == ByKeys ? "Ctrl+Z" : road == ByMenu ? "the menu's 撤消" : "the program's Undo";
    }
    static void Undo(TcxCustomDropDownEdit* e, UndoRoad3 road, bool second)
    {
        if (road == ByKeys)
            Key(e, Qt::Key_Z, Qt::ControlModifier);
        else if (road == ByMenu) {
            const bool chosen = ChooseInFieldMenu(e, "撤消(&U)");
            // One level: after an undo there is nothing further, and the item is greyed.
            EXPECT_EQ(chosen, !second) << "撤消 " << (second ? "offered a second time" : "was not offered");
        } else {
            e->Undo();
            vcl::DrainPostedMessages();
        }
    }
};

struct PickRow {
    const char* name;
    int kind;
    std::function<void(TcxCustomDropDownEdit*)> pick;
};

TEST_F(PopupPickUndoTest, APickIsOneStepForEveryUndoRoad)
{
    const PickRow rows[] = {
        {"a day clicked in the calendar", Date,
         [](TcxCustomDropDownEdit* e) {
             TcxPopupCalendar* c = static_cast<TcxDateEdit*>(e)->Calendar();
             const TRect r = c->DayCellRect(3, 3);
             ClickAt(c, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
         }},
        {"Right and Enter in the calendar", Date,
         [](TcxCustomDropDownEdit* e) {
             TcxPopupCalendar* c = static_cast<TcxDateEdit*>(e)->Calendar();
             PopupKey(c, Qt::Key_Right);
             PopupKey(c, Qt::Key_Return);
         }},
        {"the calendar's 今天", Date,
         [](TcxCustomDropDownEdit* e) { ClickMiddle(static_cast<TcxDateEdit*>(e)->Calendar()->TodayButton()); }},
        {"the calendar's 清除", Date,
         [](TcxCustomDropDownEdit* e) { ClickMiddle(static_cast<TcxDateEdit*>(e)->Calendar()->ClearButton()); }},
        {"Right and OK in the date-and-time calendar", DateTime,
         [](TcxCustomDropDownEdit* e) {
             TcxPopupCalendar* c = static_cast<TcxDateEdit*>(e)->Calendar();
             PopupKey(c, Qt::Key_Right);
             ClickMiddle(c->OKButton());
         }},
        {"the date-and-time calendar's 现在", DateTime,
         [](TcxCustomDropDownEdit* e) { ClickMiddle(static_cast<TcxDateEdit*>(e)->Calendar()->NowButton()); }},
        {"an item clicked in the list", Combo,
         [](TcxCustomDropDownEdit* e) {
             TcxCustomEditListBox* list = static_cast<TcxComboBox*>(e)->LookupData()->List();
             const TRect r = list->ItemRect(2);
             ClickAt(list, QPoint(r.Left + 5, (r.Top + r.Bottom) / 2));
         }},
        {"Down and Enter in the list", Combo,
         [](TcxCustomDropDownEdit* e) {
             Key(e, Qt::Key_Down);
             Key(e, Qt::Key_Return);
         }},
        {"7*6 and Enter in the calculator", Calc,
         [](TcxCustomDropDownEdit* e) {
             TcxPopupCalculator* c = static_cast<TcxCalcEdit*>(e)->Calculator();
             for (const char* k = "7*6"; *k; ++k)
                 QTest::keyClick(c->Peer(), *k);
             PopupKey(c, Qt::Key_Return);
         }},
    };
    for (const PickRow& row : rows)
        for (UndoRoad3 road : {ByKeys, ByMenu, ByProgram}) {
            SCOPED_TRACE(std::string(row.name) + ", then " + Name(road));
            TcxCustomDropDownEdit* e = Make(Kind(row.kind));
            const std::string before = FieldText(e);
            Open(e, Kind(row.kind));
            row.pick(e);
            Closed(e);
            const std::string picked = FieldText(e);
            EXPECT_NE(picked, before) << "the pick changed nothing";
            Undo(e, road, false);
            EXPECT_EQ(FieldText(e), before) << "picked \"" << picked << "\"";
            Undo(e, road, true);
            EXPECT_EQ(FieldText(e), before) << "the second undo";
            e->Free();
            vcl::DrainPostedMessages();
        }
}

// Esc closes the popup with the text as it was, whatever was moved in the calendar or typed into
// the calculator, and leaves nothing to undo: Ctrl+Z after it changes nothing.
TEST_F(PopupPickUndoTest, EscChangesNothingAndLeavesNothingToUndo)
{
    for (Kind kind : {Date, Combo, Calc}) {
        SCOPED_TRACE(kind);
        TcxCustomDropDownEdit* e = Make(kind);
        const std::string before = FieldText(e);
        Open(e, kind);
        if (kind == Date) {
            TcxPopupCalendar* c = static_cast<TcxDateEdit*>(e)->Calendar();
            PopupKey(c, Qt::Key_Right);
            PopupKey(c, Qt::Key_Escape);
        } else if (kind == Combo) {
            // (Down in an open list takes the next item into the field at once, as a key's own
            // change: Esc after it keeps that.)
            Key(e, Qt::Key_Escape);
        } else {
            TcxPopupCalculator* c = static_cast<TcxCalcEdit*>(e)->Calculator();
            QTest::keyClick(c->Peer(), '9');
            PopupKey(c, Qt::Key_Escape);
        }
        Closed(e);
        EXPECT_EQ(FieldText(e), before);
        Key(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FieldText(e), before);
        e->Free();
        vcl::DrainPostedMessages();
    }
}

// What the user typed before opening a popup stays the step to undo when Esc closes it, by
// whatever road the popup opened and whatever it wrote into the field meanwhile (the calculator
// writes each key's result as it goes, and Esc writes the text back): the field shows the typed
// text, and Ctrl+Z gives the text before the typing. Keys go to the focused widget.
class EscAfterTypingTest : public PopupPickUndoTest {
protected:
    enum Road { ByF4, ByAltDown, ByButton, ByTheTyping };
    struct Row {
        const char* name;
        Kind kind;
        Road road;
        const char* inside;   // keys typed into the open popup
    };

    TcxCustomDropDownEdit* MakeAndType(const Row& row)
    {
        TcxCustomDropDownEdit* e = Make(row.kind);
        // (A combo opens its list at a typed character only where the row opens it so.)
        if (auto* c = dynamic_cast<TcxComboBox*>(e))
            c->Properties()->SetImmediateDropDown(row.road == ByTheTyping);
        before = FieldText(e);
        if (row.kind == Date) {
            // The year's last digit: 2024 becomes 2025.
            testkeys::Key(Qt::Key_Home);
            for (int i = 0; i < 3; ++i)
                testkeys::Key(Qt::Key_Right);
            testkeys::Keys("5");
        } else {
            testkeys::Key(Qt::Key_End);
            testkeys::Keys("1");
        }
        vcl::DrainPostedMessages();
        typed = FieldText(e);
        EXPECT_NE(typed, before) << "the typing changed nothing";
        return e;
    }
    // Opens the popup by the road (the typed character has opened it already), and waits for it.
    static void OpenBy(TcxCustomDropDownEdit* e, Road road)
    {
        if (road == ByF4)
            testkeys::Key(Qt::Key_F4);
        else if (road == ByAltDown)
            testkeys::Key(Qt::Key_Down, Qt::AltModifier);
        else if (road == ByButton) {
            const TPoint at = cxRectCenter(e->EditViewInfo()->ButtonsInfo[0]->Bounds);
            ClickAt(e, QPoint(at.X, at.Y));
        }
        vcl::DrainPostedMessages();
        EXPECT_TRUE(SpinUntil([&] { return e->DroppedDown(); })) << "the popup did not open";
    }
    static void TypeInside(TcxCustomDropDownEdit* e, Kind kind, const char* keys)
    {
        // The calculator takes the focus as it shows.
        if (kind == Calc) {
            EXPECT_TRUE(SpinUntil([&] { return static_cast<TcxCalcEdit*>(e)->Calculator()->Focused(); }));
        }
        testkeys::Keys(keys);
        vcl::DrainPostedMessages();
    }
    void EscKeepsTheTypedStep(TcxCustomDropDownEdit* e)
    {
        testkeys::Key(Qt::Key_Escape);
        Closed(e);
        EXPECT_EQ(FieldText(e), typed) << "Esc did not give the typed text back";
        testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
        vcl::DrainPostedMessages();
        EXPECT_EQ(FieldText(e), before) << "the typed step was forgotten";
    }

    std::string before, typed;
};

TEST_F(EscAfterTypingTest, EscKeepsTheStepTypedBeforeThePopup)
{
    const Row rows[] = {
        {"the calculator by F4, no key in it", Calc, ByF4, ""},
        {"the calculator by F4, 9 in it", Calc, ByF4, "9"},
        {"the calculator by Alt+Down, 7*6 in it", Calc, ByAltDown, "7*6"},
        {"the calculator by its button, 9 in it", Calc, ByButton, "9"},
        {"the calendar by F4", Date, ByF4, ""},
        {"the list by F4", Combo, ByF4, ""},
        {"the list by its button", Combo, ByButton, ""},
        {"the list by the typed character itself", Combo, ByTheTyping, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcxCustomDropDownEdit* e = MakeAndType(row);
        OpenBy(e, row.road);
        TypeInside(e, row.kind, row.inside);
        EscKeepsTheTypedStep(e);
        e->Free();
        vcl::DrainPostedMessages();
    }
}

} // namespace
