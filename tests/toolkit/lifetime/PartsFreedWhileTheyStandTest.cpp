// Parts a control hands out through a public accessor, freed by the program while they stand or
// are in use: an image's context menu, a drop-down's buttons, time editor, clock and memo while it
// is down (the focused one included), a scroll bar while the user holds the mouse on it, the
// filter builder's list while it is dropped; from a timer's tick or from a handler of the part
// itself. And every such part freed from inside a modal dialog's loop the program opened from a
// click. Afterwards the user goes on: hovers, clicks, keys, the wheel, and the part is asked for
// again. Nothing reads the freed part, nothing frees it twice, no popup is left standing and the
// form takes keys.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/grid/cxFilterControl.h"

#include <QPixmap>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace lifetime;

namespace {

class PartsFreedWhileTheyStand : public LifetimeTest {
protected:
    // The program opens a modal dialog from a click on a button of its own; inside the dialog's
    // loop it frees the part, then closes the dialog.
    void FreeInAModalLoop(TComponent* part, bool plainDelete)
    {
        auto* dialog = new TForm(form);
        dialog->SetBounds(150, 150, 240, 120);
        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(320, 320, 80, 24);
        bool opened = false, freed = false;
        button->OnClick = [&](TObject*) {
            opened = true;
            dialog->ShowModal();
        };
        {
            testmodal::TModalAnswer answer("the program's dialog");
            answer.Then([&](QWidget* box) {
                freed = true;
                FreePart(part, plainDelete);
                if (TCustomForm* f = testmodal::ModalFormOf(box))
                    f->SetModalResult(mrOk);
            });
            Spin();
            Click(button, {40, 12});
        }
        EXPECT_TRUE(opened) << "the program's button took no click";
        EXPECT_TRUE(freed) << "the part was not freed in the dialog's loop";
        dialog->Free();
        button->Free();
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
    }

    // A handler of whatever signature that frees `part` the first time it is heard, and notes it.
    static auto FreesOnce(bool& freed, TComponent* part, bool plainDelete)
    {
        return [&freed, part, plainDelete](auto&&...) {
            if (!std::exchange(freed, true))
                FreePart(part, plainDelete);
        };
    }
    // `body` run with the part freed, then with it deleted (traced as `how`); after each the form
    // still takes keys. False once a fatal failure stopped it, and the test then ends.
    bool FreedAndDeleted(const std::string& how, const std::function<void(bool plainDelete)>& body)
    {
        for (bool plainDelete : {false, true}) {
            SCOPED_TRACE(how + (plainDelete ? ", deleted" : ", freed"));
            body(plainDelete);
            if (!HasFatalFailure())
                ExpectTheFormWorks();
            if (HasFatalFailure())
                return false;
        }
        return true;
    }

    static void Wheel(TWinControl* c, int delta)
    {
        const QPoint at(c->Width() / 2, c->Height() / 2);
        QWheelEvent ev(QPointF(at), QPointF(c->Peer()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(c->Peer(), &ev);
        Spin();
    }
    static void Hover(TControl* c)
    {
        auto* w = dynamic_cast<TWinControl*>(c);
        TPoint p{c->Width() / 2, c->Height() / 2};
        if (!w || !w->HandleAllocated()) {
            w = c->Parent();
            p = w->ScreenToClient(c->ClientToScreen(p));
        }
        QTest::mouseMove(w->Peer(), QPoint(p.X, p.Y));
        Spin();
    }

    TcxDateEdit* DateEditDroppedDown(TcxCalendarKind kind = ckDateTime)
    {
        auto* edit = Place(new TcxDateEdit(form), 10);
        edit->Properties()->SetKind(kind);
        edit->SetDate(EncodeDate(2026, 12, 16));
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        EXPECT_TRUE(edit->DroppedDown());
        return edit;
    }
    // The date editor, its drop-down closed, focused and dropped down again with Alt+Down: the
    // calendar has its part (`part` reads it, `what` names it) again; Esc closes it, and the editor goes.
    void DropDownAgainThenFree(TcxDateEdit* edit, const std::function<TWinControl*(TcxCustomCalendar*)>& part,
                               const char* what)
    {
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(edit->DroppedDown()) << "Alt+Down opened the drop-down no more";
        ASSERT_NE(edit->Calendar(), nullptr);
        EXPECT_NE(part(edit->Calendar()), nullptr) << "the calendar made no " << what << " again";
        KeyToFocus(Qt::Key_Escape);
        EXPECT_FALSE(edit->DroppedDown());
        edit->Free();
        Spin();
    }
    TcxBlobEdit* BlobEditDroppedDown()
    {
        auto* edit = Place(new TcxBlobEdit(form), 10);
        edit->Properties()->SetBlobEditKind(bekMemo);
        edit->SetEditValue(Variant(std::string("电表")));
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        EXPECT_TRUE(edit->DroppedDown());
        return edit;
    }
    TcxVerticalGrid* ScrollingGrid()
    {
        TcxVerticalGrid* grid = ShowGrid(30);
        grid->OptionsView()->SetRowHeaderWidth(400);
        grid->SetBounds(0, 0, 200, 150);
        grid->LayoutChanged();
        Spin();
        return grid;
    }
    TcxFilterControl* Builder()
    {
        auto* builder = fbtest::BuilderOnMeterRows(form, form);
        builder->HandleNeeded();
        builder->LayoutChanged();
        builder->SetFocus();
        Spin();
        return builder;
    }
    // The builder's group operator list dropped by Enter on the root's row.
    static void DropTheBuildersList(TcxFilterControl* fc)
    {
        fc->SetFocus();
        Spin();
        fc->SetFocusedRow(fc->Rows(0));
        KeyToFocus(Qt::Key_Return);
    }
    // What each row of the modal-loop table does with its holder once its part was freed (ends
    // asking for the part again).
    static void WorkDate(TWinControl* h)
    {
        auto* e = static_cast<TcxDateEdit*>(h);
        e->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(e->DroppedDown());
        if (TcxCustomCalendar* c = e->Calendar()) {
            for (TWinControl* p : std::initializer_list<TWinControl*>{c->TodayButton(), c->NowButton(), c->ClearButton(),
                                                                    c->OKButton(), c->Clock(), c->TimeEdit()})
                EXPECT_NE(p, nullptr);
            EXPECT_NE(c->MonthListBox(), nullptr);
            if (c->OKButton())
                Hover(c->OKButton());
            (void)c->Peer()->grab();
        }
        KeyToFocus(Qt::Key_Right);
        KeyToFocus(Qt::Key_Return);
        EXPECT_FALSE(e->DroppedDown());
    }
    static void WorkBlob(TWinControl* h)
    {
        auto* e = static_cast<TcxBlobEdit*>(h);
        e->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(e->DroppedDown());
        EXPECT_NE(e->PopupControl(), nullptr);
        EXPECT_NE(e->OKButton(), nullptr);
        EXPECT_NE(e->CancelButton(), nullptr);
        KeyToFocus(Qt::Key_Escape);
    }
    static void WorkGrid(TWinControl* h)
    {
        auto* g = static_cast<TcxVerticalGrid*>(h);
        g->SetBounds(0, 0, 220, 160);
        g->LayoutChanged();
        Spin();
        Wheel(g, -120);
        Hover(g);
        (void)g->Peer()->grab();
        EXPECT_NE(g->VScrollBar(), nullptr);
        EXPECT_NE(g->HScrollBar(), nullptr);
        EXPECT_NE(g->SizeGrip(), nullptr);
    }
    static void WorkImage(TWinControl* h)
    {
        auto* i = static_cast<TcxImage*>(h);
        Hover(i);
        (void)i->Peer()->grab();
        i->UpdateContextMenu();
        EXPECT_NE(i->ContextMenu(), nullptr);
    }
    static void WorkBuilder(TWinControl* h)
    {
        auto* fc = static_cast<TcxFilterControl*>(h);
        fc->LayoutChanged();
        (void)fc->Peer()->grab();
        DropTheBuildersList(fc);
        KeyToFocus(Qt::Key_Escape);
        KeyToFocus(Qt::Key_Escape);
        EXPECT_NE(fc->ComboBox(), nullptr);
    }
};

using CalendarPart = std::pair<const char*, std::function<TWinControl*(TcxCustomCalendar*)>>;
std::vector<CalendarPart> CalendarParts()
{
    return {{"NowButton()", [](TcxCustomCalendar* c) { return c->NowButton(); }},
            {"ClearButton()", [](TcxCustomCalendar* c) { return c->ClearButton(); }},
            {"OKButton()", [](TcxCustomCalendar* c) { return c->OKButton(); }},
            {"Clock()", [](TcxCustomCalendar* c) { return c->Clock(); }},
            {"TimeEdit()", [](TcxCustomCalendar* c) { return c->TimeEdit(); }}};
}

// The date-and-time calendar down, a part of it freed by a program's timer while it shows: the
// calendar puts another in its place at once, shown where the old one was, and the user hovers
// it, and closes the drop-down by clicking the OK button the calendar shows now; the date is
// taken.
TEST_F(PartsFreedWhileTheyStand, ACalendarsPartFreedWhileTheDropDownShows)
{
    for (const auto& [name, part] : CalendarParts())
        if (!FreedAndDeleted(name, [&, name = name, part = part](bool plainDelete) {
            TcxDateEdit* edit = DateEditDroppedDown();
            ASSERT_TRUE(edit->Calendar());
            TcxCustomCalendar* cal = edit->Calendar();
            TWinControl* old = part(cal);
            ASSERT_NE(old, nullptr);
            const bool shown = old->Visible();
            const TRect where = old->BoundsRect();
            FreeByATick(old, plainDelete);
            ASSERT_TRUE(edit->DroppedDown()) << "the drop-down closed as the part went";
            TWinControl* now = part(cal);
            ASSERT_NE(now, nullptr) << "the calendar made no part in its place";
            EXPECT_EQ(now->Visible(), shown);
            EXPECT_EQ(now->BoundsRect(), where);
            Hover(now);
            const QPixmap picture = cal->Peer()->grab();
            // A folder named by AMMERLIN_PART_PICTURES keeps what the calendar drew, to be looked at.
            if (const char* folder = std::getenv("AMMERLIN_PART_PICTURES"))
                picture.save(QString::fromUtf8(folder) + "/calendar-" + QString::fromUtf8(name).remove("()") +
                             (plainDelete ? "-deleted" : "-freed") + ".png");
            KeyToFocus(Qt::Key_Right);
            ASSERT_NE(cal->OKButton(), nullptr);
            Click(cal->OKButton(), {cal->OKButton()->Width() / 2, cal->OKButton()->Height() / 2});
            EXPECT_FALSE(edit->DroppedDown()) << "the OK button the calendar shows closed nothing";
            EXPECT_EQ(edit->Date(), EncodeDate(2026, 12, 17));
            edit->Free();
            Spin();
        }))
            return;
}

// The user Tabs into the calendar's time editor; the program frees it (by a timer while it holds
// the focus, or from its own OnEnter). The user's keys go on: Esc closes the drop-down, Alt+Down
// opens it again with a time editor, and the editor keeps the focus on the form.
TEST_F(PartsFreedWhileTheyStand, TheCalendarsFocusedTimeEditorFreed)
{
    for (bool inItsOwnOnEnter : {false, true})
        if (!FreedAndDeleted(inItsOwnOnEnter ? "in its own OnEnter" : "by a timer while focused", [&](bool plainDelete) {
            TcxDateEdit* edit = DateEditDroppedDown();
            TcxCustomCalendar* cal = edit->Calendar();
            ASSERT_NE(cal, nullptr);
            TcxTimeEdit* timeEdit = cal->TimeEdit();
            ASSERT_NE(timeEdit, nullptr);
            bool freed = false;
            if (inItsOwnOnEnter)
                timeEdit->OnEnter = FreesOnce(freed, timeEdit, plainDelete);
            timeEdit->SetFocus();
            Spin();
            if (!inItsOwnOnEnter) {
                ASSERT_TRUE(timeEdit->Focused() || timeEdit->IsEditFocused()) << "the time editor took no focus";
                FreeByATick(timeEdit, plainDelete);
            } else {
                ASSERT_TRUE(freed) << "the time editor heard no OnEnter";
            }
            ASSERT_NE(cal->TimeEdit(), nullptr);
            KeyToFocus(Qt::Key_Up);
            KeyToFocus(Qt::Key_Escape);
            EXPECT_FALSE(edit->DroppedDown()) << "Esc after the time editor went closed nothing";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            ASSERT_NO_FATAL_FAILURE(
                DropDownAgainThenFree(edit, [](TcxCustomCalendar* c) -> TWinControl* { return c->TimeEdit(); }, "time editor"));
        }))
            return;
}

// The BLOB editor's memo down with the focus: the program frees the memo (a timer while the user
// types in it, or the memo's own OnKeyDown as the user types). Esc closes the popup, the next
// drop-down has a memo that takes typed text, and Ctrl+Enter keeps it.
TEST_F(PartsFreedWhileTheyStand, TheBlobEditorsMemoFreedWhileItIsDown)
{
    for (bool inItsOwnKeyDown : {false, true})
        if (!FreedAndDeleted(inItsOwnKeyDown ? "in its own OnKeyDown" : "by a timer while focused", [&](bool plainDelete) {
            auto* edit = Place(new TcxBlobEdit(form), 10);
            edit->Properties()->SetBlobEditKind(bekMemo);
            edit->SetEditValue(Variant(std::string("电表")));
            edit->SetFocus();
            Spin();
            bool freed = false;
            KeyToFocus(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(edit->DroppedDown());
            TcxCustomEdit* memo = edit->PopupControl();
            ASSERT_NE(memo, nullptr);
            if (inItsOwnKeyDown) {
                memo->OnKeyDown = FreesOnce(freed, memo, plainDelete);
                TypeToFocus(QStringLiteral("x"));
                ASSERT_TRUE(freed) << "the memo heard no key";
            } else {
                TypeToFocus(QStringLiteral("x"));
                FreeByATick(memo, plainDelete);
            }
            TypeToFocus(QStringLiteral("y"));
            KeyToFocus(Qt::Key_Escape);
            EXPECT_FALSE(edit->DroppedDown()) << "Esc after the memo went closed nothing";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            EXPECT_EQ(edit->EditValue(), Variant(std::string("电表")));
            edit->SetFocus();
            Spin();
            KeyToFocus(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(edit->DroppedDown());
            ASSERT_NE(edit->PopupControl(), nullptr);
            KeyToFocus(Qt::Key_End, Qt::ControlModifier);
            TypeToFocus(QStringLiteral("表"));
            KeyToFocus(Qt::Key_Return, Qt::ControlModifier);
            EXPECT_FALSE(edit->DroppedDown());
            EXPECT_EQ(edit->EditValue(), Variant(std::string("电表表")));
            edit->Free();
            Spin();
        }))
            return;
}

struct BlobButtonWay {
    const char* name;
    TcxButton* (TcxCustomBlobEdit::*get)() const;
    bool byItsPress;
    bool typedFirst = false;   // the memo changed: the OK button is enabled and takes the press
};

// The BLOB popup's OK or Cancel button freed by a timer while the popup shows, or by its own
// OnMouseDown as the user presses it (the OK button, disabled while the memo is unchanged, hears
// no press and stays): the popup still closes by Esc, leaves no window, and opens again with both
// buttons.
class BlobButtonsFreed : public PartsFreedWhileTheyStand {
protected:
    void Run(const std::vector<BlobButtonWay>& ways)
    {
        for (const BlobButtonWay& way : ways)
            if (!FreedAndDeleted(std::string(way.name) + (way.typedFirst ? ", the memo changed" : "") +
                                     (way.byItsPress ? ", in its own OnMouseDown" : ", by a timer"),
                                 [&](bool plainDelete) {
                TcxBlobEdit* edit = BlobEditDroppedDown();
                if (way.typedFirst)
                    TypeToFocus(QStringLiteral("y"));
                TcxButton* button = (edit->*way.get)();
                ASSERT_NE(button, nullptr);
                if (way.byItsPress) {
                    bool freed = false;
                    // The memo unchanged, the OK button is disabled: the press is not its own.
                    const bool enabled = button->Enabled();
                    button->OnMouseDown = FreesOnce(freed, button, plainDelete);
                    Click(button, {button->Width() / 2, button->Height() / 2});
                    if (enabled) {
                        ASSERT_TRUE(freed) << "the button heard no press";
                    } else {
                        EXPECT_FALSE(freed) << "the disabled button heard the press";
                        if (!freed)
                            button->OnMouseDown = nullptr;
                    }
                } else {
                    FreeByATick(button, plainDelete);
                }
                if (edit->DroppedDown()) {
                    TypeToFocus(QStringLiteral("z"));
                    KeyToFocus(Qt::Key_Escape);
                }
                EXPECT_FALSE(edit->DroppedDown()) << "Esc closed no popup";
                EXPECT_EQ(cxPopupWindowCount(), 0);
                EXPECT_EQ(edit->EditValue(), Variant(std::string("电表"))) << "Esc kept what was typed";
                edit->SetFocus();
                Spin();
                if (edit->DroppedDown())
                    KeyToFocus(Qt::Key_Escape);
                KeyToFocus(Qt::Key_Down, Qt::AltModifier);
                ASSERT_TRUE(edit->DroppedDown()) << "Alt+Down opened the popup no more";
                EXPECT_NE(edit->OKButton(), nullptr);
                EXPECT_NE(edit->CancelButton(), nullptr);
                if (edit->OKButton())
                    Hover(edit->OKButton());
                KeyToFocus(Qt::Key_Escape);
                EXPECT_FALSE(edit->DroppedDown());
                edit->Free();
                Spin();
            }))
                return;
    }
};

TEST_F(BlobButtonsFreed, ByATimerOrTheOKButtonsOwnPress)
{
    Run({{"OKButton()", &TcxCustomBlobEdit::OKButton, false},
         {"OKButton()", &TcxCustomBlobEdit::OKButton, true},
         {"CancelButton()", &TcxCustomBlobEdit::CancelButton, false}});
}

// The Cancel button, or the OK button once the memo changed, freed in its own OnMouseDown as the
// user presses it (the press gave it the focus): the focus goes on to the memo, so the user's
// typed keys and Esc reach the popup, which closes without the change.
TEST_F(BlobButtonsFreed, TheCancelButtonsOwnPress)
{
    Run({{"CancelButton()", &TcxCustomBlobEdit::CancelButton, true},
         {"CancelButton()", &TcxCustomBlobEdit::CancelButton, true, true},
         {"OKButton()", &TcxCustomBlobEdit::OKButton, true, true}});
}

// The date-and-time calendar down; each of its buttons freed in its own OnMouseDown as the user
// presses it: Esc closes the drop-down without a new date, and the next drop-down shows the
// button again.
TEST_F(PartsFreedWhileTheyStand, ACalendarsButtonFreedByItsOwnPress)
{
    using Button = std::pair<const char*, std::function<TcxButton*(TcxCustomCalendar*)>>;
    const Button buttons[] = {{"TodayButton()", [](TcxCustomCalendar* c) { return c->TodayButton(); }},
                              {"NowButton()", [](TcxCustomCalendar* c) { return c->NowButton(); }},
                              {"ClearButton()", [](TcxCustomCalendar* c) { return c->ClearButton(); }},
                              {"OKButton()", [](TcxCustomCalendar* c) { return c->OKButton(); }}};
    for (const auto& [name, get] : buttons)
        if (!FreedAndDeleted(name, [&, get = get](bool plainDelete) {
            auto* edit = Place(new TcxDateEdit(form), 10);
            edit->Properties()->SetKind(ckDateTime);
            edit->Properties()->SetDateButtons({btnClear, btnNow, btnToday, btnOk});
            edit->SetDate(EncodeDate(2026, 12, 16));
            edit->SetFocus();
            Spin();
            KeyToFocus(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(edit->DroppedDown());
            ASSERT_NE(edit->Calendar(), nullptr);
            TcxButton* button = get(edit->Calendar());
            ASSERT_TRUE(button && button->Visible());
            bool freed = false;
            button->OnMouseDown = FreesOnce(freed, button, plainDelete);
            Click(button, {button->Width() / 2, button->Height() / 2});
            ASSERT_TRUE(freed) << "the button heard no press";
            if (edit->DroppedDown()) {
                KeyToFocus(Qt::Key_Right);
                KeyToFocus(Qt::Key_Escape);
            }
            EXPECT_FALSE(edit->DroppedDown()) << "Esc closed no drop-down";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            EXPECT_EQ(edit->Date(), EncodeDate(2026, 12, 16)) << "Esc kept another date";
            ASSERT_NO_FATAL_FAILURE(DropDownAgainThenFree(edit, get, "button"));
        }))
            return;
}

// The user holds the mouse on the grid's scroll bar (its arrow repeats); the program frees the bar
// by a timer meanwhile, or in the bar's own OnMouseDown. The user moves and lets go, turns the
// wheel and presses keys: the grid scrolls, shows another bar, and frees nothing twice.
TEST_F(PartsFreedWhileTheyStand, AGridsScrollBarFreedWhileTheUserHoldsTheMouseOnIt)
{
    for (bool byItsPress : {false, true})
        if (!FreedAndDeleted(byItsPress ? "in its own OnMouseDown" : "by a timer while held", [&](bool plainDelete) {
            TcxVerticalGrid* grid = ScrollingGrid();
            TcxControlScrollBar* bar = grid->VScrollBar();
            ASSERT_TRUE(bar && bar->Visible());
            auto* host = dynamic_cast<TWinControl*>(bar);
            TWinControl* w = host && host->HandleAllocated() ? host : bar->Parent();
            const TPoint at = w->ScreenToClient(bar->ClientToScreen({bar->Width() / 2, bar->Height() - 4}));
            bool freed = false;
            if (byItsPress)
                bar->OnMouseDown = FreesOnce(freed, bar, plainDelete);
            QTest::mousePress(w->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(at.X, at.Y));
            Spin();
            if (!byItsPress)
                FreeByATick(bar, plainDelete);
            else
                ASSERT_TRUE(freed) << "the bar heard no press";
            QTest::mouseMove(grid->Peer(), QPoint(50, 50));
            Spin();
            QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            Spin();
            grid->LayoutChanged();
            Spin();
            ASSERT_NE(grid->VScrollBar(), nullptr) << "the grid made no bar again";
            EXPECT_TRUE(grid->VScrollBar()->Visible());
            grid->SetTopVisibleRowIndex(0);
            Spin();
            Wheel(grid, -120);
            EXPECT_GT(grid->GetTopVisibleRowIndex(), 0) << "the wheel scrolled nothing";
            grid->SetFocus();
            Spin();
            KeyToFocus(Qt::Key_End);
            (void)grid->Peer()->grab();
            grid->Free();
            Spin();
        }))
            return;
}

// The builder's list dropped with the focus; the program frees it (a timer while it is down, or
// the list's own OnEnter as it drops). Esc leaves no popup, and Enter drops another list that
// takes the user's pick.
TEST_F(PartsFreedWhileTheyStand, TheFilterBuildersListFreedWhileItIsDropped)
{
    for (bool inItsOwnOnEnter : {false, true})
        if (!FreedAndDeleted(inItsOwnOnEnter ? "in its own OnEnter" : "by a timer while dropped", [&](bool plainDelete) {
            TcxFilterControl* fc = Builder();
            TcxComboBox* combo = fc->ComboBox();
            ASSERT_NE(combo, nullptr);
            bool freed = false;
            if (inItsOwnOnEnter)
                combo->OnEnter = FreesOnce(freed, combo, plainDelete);
            DropTheBuildersList(fc);
            if (inItsOwnOnEnter) {
                ASSERT_TRUE(freed) << "the list heard no OnEnter";
            } else {
                ASSERT_TRUE(combo->DroppedDown()) << "the list did not drop";
                FreeByATick(combo, plainDelete);
            }
            KeyToFocus(Qt::Key_Down);
            KeyToFocus(Qt::Key_Escape);
            EXPECT_EQ(cxPopupWindowCount(), 0) << "a list is left standing";
            DropTheBuildersList(fc);
            ASSERT_NE(fc->ComboBox(), nullptr);
            EXPECT_TRUE(fc->ComboBox()->DroppedDown()) << "Enter dropped no list again";
            KeyToFocus(Qt::Key_Down);
            KeyToFocus(Qt::Key_Return);
            EXPECT_FALSE(fc->ComboBox() && fc->ComboBox()->DroppedDown()) << "Enter on the list picked nothing";
            EXPECT_EQ(cxPopupWindowCount(), 0);
            fc->Free();
            Spin();
        }))
            return;
}

// The grid's own handlers (OnLayoutChanged, OnTopRowIndexChanged) free its bar or grip as the grid
// scrolls or lays out: by the wheel, PageDown, a click on the bar's arrow, a resize, the program's
// own scroll outside any event. The grid goes on scrolling, drawing and taking keys.
TEST_F(PartsFreedWhileTheyStand, AGridsBarOrGripFreedByTheGridsOwnHandlers)
{
    enum class By { Wheel, PageDown, ArrowClick, Resize, ProgramScroll };
    const std::pair<By, const char*> bys[] = {{By::Wheel, "the wheel"},
                                              {By::PageDown, "PageDown"},
                                              {By::ArrowClick, "a click on the bar's arrow"},
                                              {By::Resize, "a resize"},
                                              {By::ProgramScroll, "the program's scroll outside any event"}};
    using Get = TcxControlScrollBar* (TcxControl::*)() const;
    int freedRows = 0, rows = 0;
    const std::pair<int, const char*> parts[] = {{0, "VScrollBar()"}, {1, "HScrollBar()"}, {2, "SizeGrip()"}};
    for (const auto& [which, partName] : parts)
        for (bool onLayout : {false, true})
            for (const auto& [by, byName] : bys) {
                SCOPED_TRACE(std::string(partName) + (onLayout ? ", in OnLayoutChanged, " : ", in OnTopRowIndexChanged, ") +
                             byName);
                TcxVerticalGrid* grid = ScrollingGrid();
                grid->SetTopVisibleRowIndex(0);
                Spin();
                auto part = [grid, which = which]() -> TControl* {
                    if (which == 2)
                        return grid->SizeGrip();
                    const Get get = which == 0 ? &TcxControl::VScrollBar : &TcxControl::HScrollBar;
                    return (grid->*get)();
                };
                ASSERT_NE(part(), nullptr);
                bool freed = false;
                auto freeIt = [&](TObject*) {
                    if (!freed && part()) {
                        freed = true;
                        part()->Free();
                    }
                };
                if (onLayout)
                    grid->OnLayoutChanged = freeIt;
                else
                    grid->OnTopRowIndexChanged = freeIt;
                grid->SetFocus();
                Spin();
                switch (by) {
                case By::Wheel:
                    Wheel(grid, -120);
                    break;
                case By::PageDown:
                    KeyToFocus(Qt::Key_PageDown);
                    break;
                case By::ArrowClick: {
                    TcxControlScrollBar* bar = grid->VScrollBar();
                    ASSERT_NE(bar, nullptr);
                    Click(bar, {bar->Width() / 2, bar->Height() - 4});
                    break;
                }
                case By::Resize:
                    grid->SetBounds(0, 0, 180, 140);
                    grid->LayoutChanged();
                    Spin();
                    break;
                case By::ProgramScroll:
                    grid->SetTopVisibleRowIndex(5);
                    break;
                }
                Spin();
                ++rows;
                freedRows += freed ? 1 : 0;
                grid->OnLayoutChanged = nullptr;
                grid->OnTopRowIndexChanged = nullptr;
                Wheel(grid, -120);
                KeyToFocus(Qt::Key_End);
                grid->SetBounds(0, 0, 200, 150);
                grid->LayoutChanged();
                Spin();
                (void)grid->Peer()->grab();
                EXPECT_NE(part(), nullptr) << "the grid made no part again";
                grid->Free();
                Spin();
                ExpectTheFormWorks();
                if (HasFatalFailure())
                    return;
            }
    // Not every road fires both handlers; most must, or the table tests nothing.
    EXPECT_GT(freedRows * 2, rows) << freedRows << " of " << rows << " rows freed the part";
}

// The image's context menu freed in its own OnPopup as the user right-clicks the image, or by the
// program while the menu shows (its loop is the presenter here): the first menu shows nothing or
// clicks nothing, the next right-click shows a whole new menu, and the image's end frees nothing
// twice.
TEST_F(PartsFreedWhileTheyStand, TheImagesContextMenuFreedInItsOwnPopupOrWhileItShows)
{
    for (bool inItsOnPopup : {true, false})
        if (!FreedAndDeleted(inItsOnPopup ? "in its own OnPopup" : "while it shows", [&](bool plainDelete) {
            auto* image = Place(new TcxImage(form), 10, 120);
            image->UpdateContextMenu();
            Spin();
            TPopupMenu* menu = image->ContextMenu();
            ASSERT_NE(menu, nullptr);
            bool freed = false;
            const auto freeIt = FreesOnce(freed, menu, plainDelete);
            if (inItsOnPopup)
                menu->OnPopup = freeIt;
            int shown = 0, items = 0;
            auto old = SetMenuPresenter([&](TPopupMenu* m, TPoint) -> TMenuItem* {
                ++shown;
                items = m->Items()->Count();
                if (!inItsOnPopup)
                    freeIt();
                return m->Items()->Count() > 0 ? m->Items()->Items(m->Items()->Count() - 1) : nullptr;
            });
            auto rightClick = [&] {
                const TPoint at = image->ClientToScreen({image->Width() / 2, image->Height() / 2});
                Fixed().SetCursorPos(at);
                vcl::input::InjectMouse(WM_RBUTTONDOWN, at, MK_RBUTTON);
                vcl::input::InjectMouse(WM_RBUTTONUP, at, 0);
                vcl::DrainPostedMessages();
                Spin();
            };
            rightClick();
            EXPECT_TRUE(freed) << "the menu was not freed";
            EXPECT_EQ(shown, inItsOnPopup ? 0 : 1);
            rightClick();
            EXPECT_EQ(shown, inItsOnPopup ? 1 : 2) << "the next right-click showed no menu";
            EXPECT_GT(items, 0);
            EXPECT_NE(image->ContextMenu(), nullptr);
            SetMenuPresenter(old);
            (void)image->Peer()->grab();
            image->Free();
            Spin();
        }))
            return;
}

// Every part a control hands out, freed inside a modal dialog's loop the program opened from a
// click; afterwards the user works the control and the part is asked for again.
TEST_F(PartsFreedWhileTheyStand, EveryPartFreedInsideAModalDialogsLoop)
{
    struct Row {
        std::string name;
        std::function<TWinControl*()> make;
        std::function<TComponent*(TWinControl*)> part;
        std::function<void(TWinControl*)> use;   // ends asking for the part again
    };
    auto dateEdit = [this]() -> TWinControl* {
        TcxDateEdit* e = DateEditDroppedDown();
        KeyToFocus(Qt::Key_Escape);
        return e;
    };
    auto cal = [](TWinControl* h) { return static_cast<TcxDateEdit*>(h)->Calendar(); };
    auto blob = [this]() -> TWinControl* {
        TcxBlobEdit* e = BlobEditDroppedDown();
        KeyToFocus(Qt::Key_Escape);
        return e;
    };
    auto grid = [this]() -> TWinControl* { return ScrollingGrid(); };
    auto image = [this]() -> TWinControl* {
        auto* i = Place(new TcxImage(form), 10, 120);
        i->UpdateContextMenu();
        Spin();
        return i;
    };
    auto builder = [this]() -> TWinControl* { return Builder(); };
    const std::vector<Row> rows{
        {"the grid's VScrollBar()", grid, [](TWinControl* h) { return static_cast<TcxControl*>(h)->VScrollBar(); }, WorkGrid},
        {"the grid's HScrollBar()", grid, [](TWinControl* h) { return static_cast<TcxControl*>(h)->HScrollBar(); }, WorkGrid},
        {"the grid's SizeGrip()", grid, [](TWinControl* h) { return static_cast<TcxControl*>(h)->SizeGrip(); }, WorkGrid},
        {"the calendar's TodayButton()", dateEdit, [cal](TWinControl* h) { return cal(h)->TodayButton(); }, WorkDate},
        {"the calendar's OKButton()", dateEdit, [cal](TWinControl* h) { return cal(h)->OKButton(); }, WorkDate},
        {"the calendar's MonthListBox()", dateEdit, [cal](TWinControl* h) { return cal(h)->MonthListBox(); }, WorkDate},
        {"the calendar's Clock()", dateEdit, [cal](TWinControl* h) { return cal(h)->Clock(); }, WorkDate},
        {"the calendar's TimeEdit()", dateEdit, [cal](TWinControl* h) { return cal(h)->TimeEdit(); }, WorkDate},
        {"the date editor's Calendar()", dateEdit, [cal](TWinControl* h) { return cal(h); }, WorkDate},
        {"the BLOB editor's PopupControl()", blob,
         [](TWinControl* h) { return static_cast<TcxBlobEdit*>(h)->PopupControl(); }, WorkBlob},
        {"the BLOB editor's OKButton()", blob, [](TWinControl* h) { return static_cast<TcxBlobEdit*>(h)->OKButton(); },
         WorkBlob},
        {"the image's ContextMenu()", image, [](TWinControl* h) { return static_cast<TcxImage*>(h)->ContextMenu(); },
         WorkImage},
        {"the builder's ComboBox()", builder, [](TWinControl* h) { return static_cast<TcxFilterControl*>(h)->ComboBox(); },
         WorkBuilder},
        {"the builder's RowMenu()", builder, [](TWinControl* h) { return static_cast<TcxFilterControl*>(h)->RowMenu(); },
         WorkBuilder},
    };
    for (const Row& row : rows)
        if (!FreedAndDeleted(row.name, [&](bool plainDelete) {
            TWinControl* holder = row.make();
            ASSERT_NE(holder, nullptr);
            TComponent* part = row.part(holder);
            ASSERT_NE(part, nullptr);
            FreeInAModalLoop(part, plainDelete);
            ASSERT_TRUE(Activate(form));
            row.use(holder);
            holder->Free();
            Spin();
        }))
            return;
}

} // namespace
