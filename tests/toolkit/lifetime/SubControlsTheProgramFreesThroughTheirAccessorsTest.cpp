// Controls and menus a control makes for itself and hands out through a public accessor, beside
// the timers and hint windows: a control's scroll bars and size grip, an inner list box's scroll
// bars, the date editor's calendar and its buttons, month list, clock and time editor, a BLOB
// editor's popup editor and buttons, the vertical grid customizing's form, lists and buttons, the
// image's context menu, the filter builder's drop-down list and row menu; and the month list's
// timer while the list scrolls. A program frees one
// (Free or a plain delete; outside any event, from a click on a button of its own, from a timer's
// tick), and then the user goes on with the control: it is laid out again, drawn, takes keys and
// opens its popup again, and is freed. Nothing reads the freed part, nothing frees it twice, and
// the form takes keys afterwards.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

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

enum class When { OutsideAnyEvent, InAClick, InATick };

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
                                 std::pair{When::InATick, "in a timer's tick"}})
            ways.push_back({plainDelete, when, std::string(plainDelete ? "deleted " : "freed ") + how});
    return ways;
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

    // A date editor on the form whose calendar was dropped down once and closed.
    TWinControl* DateEditDroppedOnce()
    {
        auto* edit = Place(new TcxDateEdit(form), 10);
        edit->Properties()->SetKind(ckDateTime);
        edit->SetDate(EncodeDate(2026, 12, 16));
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        EXPECT_TRUE(edit->DroppedDown());
        KeyToFocus(Qt::Key_Escape);
        Spin();
        return edit;
    }
    // The user drops the calendar down again, moves a day, closes it by Enter and then by Esc.
    void WorkTheDateEdit(TWinControl* holder)
    {
        auto* edit = static_cast<TcxDateEdit*>(holder);
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        if (edit->Calendar())
            (void)edit->Calendar()->Peer()->grab();
        KeyToFocus(Qt::Key_Right);
        KeyToFocus(Qt::Key_Return);
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        KeyToFocus(Qt::Key_Escape);
        Spin();
    }

    // A BLOB editor on the form whose memo popup was dropped down once and closed.
    TWinControl* BlobEditDroppedOnce()
    {
        auto* edit = Place(new TcxBlobEdit(form), 10);
        edit->Properties()->SetBlobEditKind(bekMemo);
        edit->SetEditValue(Variant(std::string("电表")));
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        EXPECT_TRUE(edit->DroppedDown());
        KeyToFocus(Qt::Key_Escape);
        Spin();
        return edit;
    }
    void WorkTheBlobEdit(TWinControl* holder)
    {
        auto* edit = static_cast<TcxBlobEdit*>(holder);
        edit->SetFocus();
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        TypeToFocus(QStringLiteral("地址"));
        KeyToFocus(Qt::Key_Return, Qt::ControlModifier);
        Spin();
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        Spin();
        KeyToFocus(Qt::Key_Escape);
        Spin();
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
    auto make = [this] { return DateEditDroppedOnce(); };
    auto work = [this](TWinControl* h) { WorkTheDateEdit(h); };
    Run({{"the date editor's Calendar()", make,
          [](TWinControl* h) { return static_cast<TcxDateEdit*>(h)->Calendar(); }, work}});
}

// The calendar hears its button, month list, clock or time editor go and puts another in its
// place, so the next drop-down lays out, draws and takes keys with the whole set.
TEST_F(SubControlsFreedThroughTheirAccessors, TheDateEditorsCalendarsButtonsListClockAndTimeEditor)
{
    auto make = [this] { return DateEditDroppedOnce(); };
    auto work = [this](TWinControl* h) { WorkTheDateEdit(h); };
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
    auto make = [this] { return BlobEditDroppedOnce(); };
    auto work = [this](TWinControl* h) { WorkTheBlobEdit(h); };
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
    auto make = [this]() -> TWinControl* {
        auto* builder = new TcxFilterControl(form);
        builder->SetParent(form);
        builder->SetBounds(10, 10, 380, 200);
        auto* host = new fbtest::HostGrid(form);
        for (const char* caption : {"表号", "读数"}) {
            auto* row = host->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->DataBinding()->SetValueType("String");
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        }
        builder->SetLinkComponent(host);
        builder->HandleNeeded();
        builder->LayoutChanged();
        builder->SetFocus();
        Spin();
        return builder;
    };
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
        if (way.when == When::InAClick)
            continue;   // a click elsewhere closes the list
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
