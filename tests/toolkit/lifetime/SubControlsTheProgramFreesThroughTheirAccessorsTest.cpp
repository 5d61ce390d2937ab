// Controls and menus a control makes for itself and hands out through a public accessor, beside
// the timers and hint windows: a control's scroll bars and size grip, an inner list box's scroll
// bars, the date editor's calendar and its buttons, month list, clock and time editor, a BLOB
// editor's popup editor and buttons, the vertical grid customizing's form, lists and buttons, the
// image's context menu, the filter builder's drop-down list and row menu, the in-place editors of
// the filter builder and of a grid and their edit lists; and the month list's timer while the
// list scrolls. A program frees one (Free or a plain delete; outside any event, from a click on a
// button of its own, from a timer's tick, inside a box it shows modally), and then the user goes
// on with the control: it is laid out again, drawn, takes keys and opens its popup again, and is
// freed. Nothing reads the freed part, nothing frees it twice, and the form takes keys afterwards.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "tests/common/ModalAnswer.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace lifetime;

namespace {

enum class When { OutsideAnyEvent, InAClick, InATick, InAModalLoop };

struct Way {
    bool plainDelete;
    When when;
    std::string name;
};

std::vector<Way> Ways()
{
    std::vector<Way> ways;
    for (bool plainDelete : {false, true})
        for (auto [when, how] : {std::pair{When::OutsideAnyEvent, "outside any event"},
                                 std::pair{When::InAClick, "in a click on the program's button"},
                                 std::pair{When::InATick, "in a timer's tick"},
                                 std::pair{When::InAModalLoop, "in a box the program shows modally"}})
            ways.push_back({plainDelete, when, std::string(plainDelete ? "deleted " : "freed ") + how});
    return ways;
}

// The first editor an edit list holds (an index, not a properties object).
TcxCustomEdit* FirstEdit(const TcxInplaceEditList* list)
{
    return list->GetEdit(int{});
}

// A part of a holder: how the holder is made and brought to where it has the part, the part, and
// what the user does with the holder afterwards.
struct HeldPart {
    std::string name;
    std::function<TWinControl*()> make;
    std::function<TComponent*(TWinControl*)> part;
    std::function<void(TWinControl*)> use;
};

class SubControlsFreedThroughTheirAccessors : public LifetimeTest {
protected:
    void FreeThePart(TComponent* part, const Way& way)
    {
        auto freeIt = [part, plainDelete = way.plainDelete] {
            if (plainDelete)
                delete part;
            else
                part->Free();
        };
        bool freed = false;
        switch (way.when) {
        case When::OutsideAnyEvent:
            freeIt();
            freed = true;
            break;
        case When::InAClick: {
            auto* button = new TButton(form);
            button->SetParent(form);
            button->SetBounds(320, 320, 80, 24);
            button->OnClick = [&](TObject*) {
                if (!std::exchange(freed, true))
                    freeIt();
            };
            Spin();
            Click(button, {40, 12});
            button->Free();
            break;
        }
        case When::InATick: {
            auto* timer = new TTimer(form);
            timer->SetInterval(1);
            timer->SetOnTimer([&](TObject*) {
                if (!std::exchange(freed, true))
                    freeIt();
            });
            timer->SetEnabled(true);
            SpinUntil([&] { return freed; });
            timer->Free();
            break;
        }
        case When::InAModalLoop: {
            auto* box = new TForm(nullptr);
            box->SetBounds(150, 150, 200, 100);
            testmodal::TModalAnswer answer("the program's box the part is freed in");
            answer.WhenShown()
                .Then([&] {
                    freeIt();
                    freed = true;
                })
                .Then([&] { box->SetModalResult(mrOk); });
            box->ShowModal();
            box->Free();
            break;
        }
        }
        ASSERT_TRUE(freed) << "the program never freed the part";
        Spin();
    }

    void Run(const std::vector<HeldPart>& rows)
    {
        for (const HeldPart& row : rows) {
            for (const Way& way : Ways()) {
                SCOPED_TRACE(row.name + ", " + way.name);
                TWinControl* holder = row.make();
                ASSERT_NE(holder, nullptr);
                TComponent* part = row.part(holder);
                ASSERT_NE(part, nullptr) << "the holder handed out no part";
                FreeThePart(part, way);
                row.use(holder);
                holder->Free();
                Spin();
                ExpectTheFormWorks();
                if (HasFatalFailure())
                    return;
            }
        }
    }

    // A grid of many rows on the form, narrow enough to show both scroll bars.
    TWinControl* ScrollingGrid()
    {
        TcxVerticalGrid* grid = ShowGrid(30);
        grid->OptionsView()->SetRowHeaderWidth(400);
        grid->SetBounds(0, 0, 200, 150);
        grid->LayoutChanged();
        Spin();
        return grid;
    }
    // The user resizes, draws and scrolls the grid by keys, and edits a row.
    void WorkTheGrid(TWinControl* holder)
    {
        auto* grid = static_cast<TcxVerticalGrid*>(holder);
        grid->SetBounds(0, 0, 260, 180);
        grid->LayoutChanged();
        grid->Repaint();
        Spin();
        (void)grid->Peer()->grab();
        grid->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_PageDown);
        KeyToFocus(Qt::Key_End);
        KeyToFocus(Qt::Key_Home);
        grid->SetBounds(0, 0, 120, 90);
        grid->LayoutChanged();
        Spin();
        (void)grid->Peer()->grab();
    }

    // A popup editor on the form: how it is placed and filled, and what the user does in its popup
    // before closing it by a key (the date editor's calendar, the BLOB editor's memo).
    struct PopupEditor {
        std::function<TcxCustomPopupEdit*()> place;
        std::function<void(TcxCustomPopupEdit*)> inThePopup;
    };
    PopupEditor DateEditor()
    {
        return {
            [this] {
                auto* edit = Place(new TcxDateEdit(form), 10);
                edit->Properties()->SetKind(ckDateTime);
                edit->SetDate(EncodeDate(2026, 12, 16));
                return edit;
            },
            [](TcxCustomPopupEdit* edit) {
                if (TcxPopupCalendar* calendar = static_cast<TcxDateEdit*>(edit)->Calendar())
                    (void)calendar->Peer()->grab();
                KeyToFocus(Qt::Key_Right);
                KeyToFocus(Qt::Key_Return);
            }};
    }
    PopupEditor BlobEditor()
    {
        return {
            [this] {
                auto* edit = Place(new TcxBlobEdit(form), 10);
                edit->Properties()->SetBlobEditKind(bekMemo);
                edit->SetEditValue(Variant(std::string("电表")));
                return edit;
            },
            [](TcxCustomPopupEdit*) {
                TypeToFocus(QStringLiteral("地址"));
                KeyToFocus(Qt::Key_Return, Qt::ControlModifier);
            }};
    }
    // The editor placed, its popup dropped down once and closed.
    static TWinControl* DroppedOnce(const PopupEditor& editor)
    {
        TcxCustomPopupEdit* edit = editor.place();
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        EXPECT_TRUE(edit->DroppedDown());
        KeyToFocus(Qt::Key_Escape);
        Spin();
        return edit;
    }
    // The user drops the popup down again, works in it and closes it by its key, then drops it
    // down once more and closes it by Esc.
    static void WorkThePopup(TWinControl* holder, const PopupEditor& editor)
    {
        auto* edit = static_cast<TcxCustomPopupEdit*>(holder);
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        editor.inThePopup(edit);
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        KeyToFocus(Qt::Key_Escape);
        Spin();
    }

    // A filter builder on the form linked to a grid with a text row "表号" and a text row "读数",
    // focused; with a condition on "读数" whose value the builder focuses when `condition`.
    TcxFilterControl* FilterBuilder(bool condition)
    {
        auto* builder = fbtest::BuilderOnMeterRows(form, form);
        builder->HandleNeeded();
        builder->LayoutChanged();
        builder->SetFocus();
        Spin();
        if (condition) {
            builder->AddCondition(nullptr);
            auto* row = dynamic_cast<TcxConditionViewInfo*>(builder->FocusedRow());
            EXPECT_NE(row, nullptr);
            row->SetItem(1);
            builder->LayoutChanged();
            builder->RowNavigate(fhtValue, 0);
            Spin();
        }
        return builder;
    }
    static TcxConditionViewInfo* TheCondition(TcxFilterControl* builder)
    {
        return builder->RowCount() > 1 ? dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1)) : nullptr;
    }
    // The builder's value editor opened by typing on the focused value.
    TWinControl* BuilderEditingAValue()
    {
        TcxFilterControl* builder = FilterBuilder(true);
        KeyToFocus(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        Spin();
        EXPECT_NE(builder->ValueEditor(), nullptr);
        return builder;
    }
    // The builder's value edited once and committed: its editor is hidden in the edit list.
    TWinControl* BuilderThatEditedAValue()
    {
        auto* builder = static_cast<TcxFilterControl*>(BuilderEditingAValue());
        KeyToFocus(Qt::Key_Return);
        Spin();
        EXPECT_EQ(builder->ValueEditor(), nullptr);
        EXPECT_EQ(builder->InplaceEditList()->Count(), 1);
        return builder;
    }
    // The user clicks the value and leaves its editor by Esc, types a new value and accepts it by
    // Enter, paints the builder, opens the value again by typing and leaves it by Esc: each time
    // the builder has a live editor.
    void WorkTheValue(TWinControl* holder)
    {
        auto* builder = static_cast<TcxFilterControl*>(holder);
        TcxConditionViewInfo* condition = TheCondition(builder);
        ASSERT_NE(condition, nullptr);
        builder->SetFocus();
        Spin();
        EXPECT_EQ(builder->State(), fcsNormal) << "the builder still edits with the freed editor";
        const TRect r = condition->Values()->Items(0)->ValueRect;
        Click(builder, {r.Left + 2, (r.Top + r.Bottom) / 2});
        Spin();
        ASSERT_NE(builder->ValueEditor(), nullptr) << "a click on the value opened no editor";
        KeyToFocus(Qt::Key_Escape);
        TypeToFocus(QStringLiteral("42"));
        EXPECT_NE(builder->ValueEditor(), nullptr);
        KeyToFocus(Qt::Key_Return);
        Spin();
        EXPECT_EQ(condition->Values()->Items(0)->ValueText, "42");
        (void)builder->Peer()->grab();
        KeyToFocus(Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        Spin();
        EXPECT_NE(builder->ValueEditor(), nullptr);
        KeyToFocus(Qt::Key_Escape);
        Spin();
        EXPECT_EQ(condition->Values()->Items(0)->ValueText, "42");
        EXPECT_NE(FirstEdit(builder->InplaceEditList()), nullptr);
        (void)builder->Peer()->grab();
    }

    // A grid editing its first row, and one whose first row was edited and left by Esc (its editor
    // waits hidden in the grid's editor cache).
    TWinControl* GridEditing()
    {
        TcxVerticalGrid* grid = ShowGrid();
        EditRow(grid, Row(grid, 0));
        return grid;
    }
    TWinControl* GridThatEdited()
    {
        auto* grid = static_cast<TcxVerticalGrid*>(GridEditing());
        KeyToFocus(Qt::Key_Escape);
        Spin();
        EXPECT_FALSE(grid->GetIsEditing());
        return grid;
    }
    // The user edits the second row and accepts the text by Enter, opens the first again and leaves
    // it by Esc; the grid is drawn.
    void WorkTheEdits(TWinControl* holder)
    {
        auto* grid = static_cast<TcxVerticalGrid*>(holder);
        grid->SetFocus();
        Spin();
        EditRow(grid, Row(grid, 1), QStringLiteral("y"));
        KeyToFocus(Qt::Key_Return);
        Spin();
        EXPECT_EQ(VarToStr(Row(grid, 1)->Properties()->Value()), "y");
        EditRow(grid, Row(grid, 0));
        KeyToFocus(Qt::Key_Escape);
        Spin();
        (void)grid->Peer()->grab();
    }

    // A grid whose customization form shows.
    TWinControl* GridBeingCustomized()
    {
        TcxVerticalGrid* grid = ShowGrid();
        grid->Customizing()->SetVisible(true);
        Spin();
        EXPECT_NE(grid->Customizing()->Form(), nullptr);
        return grid;
    }
    // The user closes the customizing, opens it again, and closes it.
    void WorkTheCustomizing(TWinControl* holder)
    {
        auto* grid = static_cast<TcxVerticalGrid*>(holder);
        grid->Customizing()->SetVisible(false);
        Spin();
        grid->Customizing()->SetVisible(true);
        Spin();
        if (grid->Customizing()->Form())
            (void)grid->Customizing()->Form()->Peer()->grab();
        grid->Customizing()->SetVisible(false);
        Spin();
    }
};

// The control hears its bar or grip go and makes another at its next layout; the next paint reads
// nothing freed and its teardown frees nothing twice.
TEST_F(SubControlsFreedThroughTheirAccessors, AControlsScrollBarsAndSizeGrip)
{
    auto grid = [this] { return ScrollingGrid(); };
    auto work = [this](TWinControl* h) { WorkTheGrid(h); };
    auto cx = [](TWinControl* h) { return static_cast<TcxControl*>(h); };
    Run({{"the grid's VScrollBar()", grid, [cx](TWinControl* h) { return cx(h)->VScrollBar(); }, work},
         {"the grid's HScrollBar()", grid, [cx](TWinControl* h) { return cx(h)->HScrollBar(); }, work},
         {"the grid's SizeGrip()", grid, [cx](TWinControl* h) { return cx(h)->SizeGrip(); }, work}});
}

TEST_F(SubControlsFreedThroughTheirAccessors, AnInnerListBoxsScrollBars)
{
    auto make = [this]() -> TWinControl* {
        TcxContainer* container = ShowContainerWithList();
        auto* list = static_cast<TcxCustomInnerListBox*>(container->Controls(0));
        for (int i = 0; i < 30; ++i)
            list->Items()->Add("第" + std::to_string(i) + "块表的地址很长很长很长很长很长很长");
        Spin();
        return container;
    };
    auto list = [](TWinControl* h) { return static_cast<TcxCustomInnerListBox*>(h->Controls(0)); };
    auto work = [list](TWinControl* h) {
        h->SetBounds(10, 10, 120, 90);
        list(h)->SetBounds(0, 0, 120, 90);
        list(h)->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_End);
        KeyToFocus(Qt::Key_Home);
        (void)h->Peer()->grab();
    };
    Run({{"the list's VScrollBar()", make, [list](TWinControl* h) { return list(h)->VScrollBar(); }, work},
         {"the list's HScrollBar()", make, [list](TWinControl* h) { return list(h)->HScrollBar(); }, work}});
}

// The date editor's calendar itself: the editor watches it and makes another at the next drop-down.
TEST_F(SubControlsFreedThroughTheirAccessors, TheDateEditorsCalendar)
{
    auto make = [this] { return DroppedOnce(DateEditor()); };
    auto work = [this](TWinControl* h) { WorkThePopup(h, DateEditor()); };
    Run({{"the date editor's Calendar()", make,
          [](TWinControl* h) { return static_cast<TcxDateEdit*>(h)->Calendar(); }, work}});
}

// The calendar hears its button, month list, clock or time editor go and puts another in its
// place, so the next drop-down lays out, draws and takes keys with the whole set.
TEST_F(SubControlsFreedThroughTheirAccessors, TheDateEditorsCalendarsButtonsListClockAndTimeEditor)
{
    auto make = [this] { return DroppedOnce(DateEditor()); };
    auto work = [this](TWinControl* h) { WorkThePopup(h, DateEditor()); };
    auto cal = [](TWinControl* h) { return static_cast<TcxDateEdit*>(h)->Calendar(); };
    Run({{"the calendar's TodayButton()", make, [cal](TWinControl* h) { return cal(h)->TodayButton(); }, work},
         {"the calendar's OKButton()", make, [cal](TWinControl* h) { return cal(h)->OKButton(); }, work},
         {"the calendar's MonthListBox()", make, [cal](TWinControl* h) { return cal(h)->MonthListBox(); }, work},
         {"the calendar's Clock()", make, [cal](TWinControl* h) { return cal(h)->Clock(); }, work},
         {"the calendar's TimeEdit()", make, [cal](TWinControl* h) { return cal(h)->TimeEdit(); }, work}});
}

// The editor hears its popup's button or memo go and makes another at the next drop-down.
TEST_F(SubControlsFreedThroughTheirAccessors, TheBlobEditorsPopupParts)
{
    auto make = [this] { return DroppedOnce(BlobEditor()); };
    auto work = [this](TWinControl* h) { WorkThePopup(h, BlobEditor()); };
    auto blob = [](TWinControl* h) { return static_cast<TcxBlobEdit*>(h); };
    Run({{"the BLOB editor's OKButton()", make, [blob](TWinControl* h) { return blob(h)->OKButton(); }, work},
         {"the BLOB editor's CancelButton()", make, [blob](TWinControl* h) { return blob(h)->CancelButton(); }, work},
         {"the BLOB editor's PopupControl()", make, [blob](TWinControl* h) { return blob(h)->PopupControl(); }, work}});
}

TEST_F(SubControlsFreedThroughTheirAccessors, TheGridCustomizingsFormListsAndButtons)
{
    auto make = [this] { return GridBeingCustomized(); };
    auto work = [this](TWinControl* h) { WorkTheCustomizing(h); };
    auto c = [](TWinControl* h) { return static_cast<TcxVerticalGrid*>(h)->Customizing(); };
    Run({{"the customizing's Form()", make, [c](TWinControl* h) { return c(h)->Form(); }, work},
         {"the customizing's RowList()", make, [c](TWinControl* h) { return c(h)->RowList(); }, work},
         {"the customizing's CategoryList()", make, [c](TWinControl* h) { return c(h)->CategoryList(); }, work},
         {"the customizing's NewButton()", make, [c](TWinControl* h) { return c(h)->NewButton(); }, work}});
}

// The image hears its context menu go and makes another when the menu is asked for; its
// teardown frees nothing twice.
TEST_F(SubControlsFreedThroughTheirAccessors, TheImagesContextMenu)
{
    auto make = [this]() -> TWinControl* {
        auto* image = Place(new TcxImage(form), 10, 120);
        image->UpdateContextMenu();
        Spin();
        return image;
    };
    auto work = [](TWinControl* h) {
        auto* image = static_cast<TcxImage*>(h);
        image->UpdateContextMenu();
        EXPECT_NE(image->ContextMenu(), nullptr);
        (void)image->Peer()->grab();
    };
    Run({{"the image's ContextMenu()", make, [](TWinControl* h) { return static_cast<TcxImage*>(h)->ContextMenu(); },
          work}});
}

// The filter builder hears its drop-down list or its row menu go and makes another when it needs
// one; its layout reads nothing freed and its teardown frees nothing twice.
TEST_F(SubControlsFreedThroughTheirAccessors, TheFilterBuildersComboBoxAndRowMenu)
{
    auto make = [this]() -> TWinControl* { return FilterBuilder(false); };
    auto work = [](TWinControl* h) {
        auto* builder = static_cast<TcxFilterControl*>(h);
        builder->LayoutChanged();
        (void)builder->Peer()->grab();
        builder->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Return);
        KeyToFocus(Qt::Key_Escape);
        KeyToFocus(Qt::Key_Escape);
        Spin();
    };
    auto fc = [](TWinControl* h) { return static_cast<TcxFilterControl*>(h); };
    Run({{"the builder's RowMenu()", make, [fc](TWinControl* h) { return fc(h)->RowMenu(); }, work},
         {"the builder's ComboBox()", make, [fc](TWinControl* h) { return fc(h)->ComboBox(); }, work}});
}

// The in-place editors a holder keeps in its edit list and hands out: the filter builder's value
// editor while it edits a value (ValueEditor()) and once it edited one and waits hidden in the
// builder's list (InplaceEditList()->GetEdit()), and a grid's editor while it edits and in its
// editor cache. The holder forgets the freed editor, ends the editing it was in, and makes another
// at the next edit.
TEST_F(SubControlsFreedThroughTheirAccessors, InplaceEditorsAndTheirEditLists)
{
    auto fc = [](TWinControl* h) { return static_cast<TcxFilterControl*>(h); };
    auto grid = [](TWinControl* h) { return static_cast<TcxVerticalGrid*>(h)->EditingController(); };
    auto editing = [this] { return BuilderEditingAValue(); };
    auto edited = [this] { return BuilderThatEditedAValue(); };
    auto workValue = [this](TWinControl* h) { WorkTheValue(h); };
    auto gridEditing = [this] { return GridEditing(); };
    auto gridEdited = [this] { return GridThatEdited(); };
    auto workGrid = [this](TWinControl* h) { WorkTheEdits(h); };
    Run({{"the builder's ValueEditor() while it edits", editing, [fc](TWinControl* h) { return fc(h)->ValueEditor(); },
          workValue},
         {"the builder's InplaceEditList()->GetEdit(0) once it edited", edited,
          [fc](TWinControl* h) { return FirstEdit(fc(h)->InplaceEditList()); }, workValue},
         {"the grid's InplaceEditor() while it edits", gridEditing,
          [grid](TWinControl* h) { return grid(h)->InplaceEditor(); }, workGrid},
         {"the grid's EditorCache()->GetEdit(0) once it edited", gridEdited,
          [grid](TWinControl* h) { return FirstEdit(grid(h)->EditorCache()); }, workGrid}});
}

// The month list's ListTimer(), freed by the program while the user holds the mouse above the
// list (the list scrolls on it): outside any event or from a timer's tick. The list forgets it,
// makes another at the next move beyond it, and the release and the calendar's end free nothing
// twice.
TEST_F(SubControlsFreedThroughTheirAccessors, TheMonthListsTimerFreedWhileTheListScrolls)
{
    auto mouse = [this](TWinControl* c, unsigned msg, TPoint p, unsigned keys) {
        const TPoint s = c->ClientToScreen(p);
        Fixed().SetCursorPos(s);
        vcl::input::InjectMouse(msg, s, keys);
        vcl::DrainPostedMessages();
    };
    for (const Way& way : Ways()) {
        if (way.when == When::InAClick || way.when == When::InAModalLoop)
            continue;   // a click elsewhere, or another window taking the focus, closes the list
        SCOPED_TRACE(way.name);
        auto* cal = new TcxPopupCalendar(form);
        cal->SetParent(form);
        cal->SetBounds(10, 10, 20, 20);
        cal->Calculate();
        Spin();
        const TRect name = cal->MonthNameRect();
        const TPoint at{(name.Left + name.Right) / 2, (name.Top + name.Bottom) / 2};
        mouse(cal, WM_MOUSEMOVE, at, 0);
        mouse(cal, WM_LBUTTONDOWN, at, MK_LBUTTON);
        TcxMonthListBox* list = cal->MonthListBox();
        ASSERT_TRUE(list && list->IsVisible());
        mouse(list, WM_MOUSEMOVE, {5, -10}, MK_LBUTTON);
        ASSERT_NE(list->ListTimer(), nullptr);
        ASSERT_TRUE(list->ListTimer()->Enabled());
        FreeThePart(list->ListTimer(), way);
        mouse(list, WM_MOUSEMOVE, {5, -40}, MK_LBUTTON);
        ASSERT_NE(list->ListTimer(), nullptr) << "the list scrolls no more beyond its top";
        EXPECT_TRUE(list->ListTimer()->Enabled());
        const int before = list->TopMonthDelta();
        list->DoTimer();
        EXPECT_LT(list->TopMonthDelta(), before);
        mouse(list, WM_MOUSEMOVE, {5, 5}, MK_LBUTTON);
        mouse(list, WM_LBUTTONUP, {5, 5}, 0);
        Spin();
        cal->Free();
        Spin();
        ExpectTheFormWorks();
    }
}

} // namespace
