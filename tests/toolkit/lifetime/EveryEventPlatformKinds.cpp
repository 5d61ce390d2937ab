// The table's kinds of the platform layer and of the control layer.
#include "tests/toolkit/lifetime/EveryEventWays.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListBox.h"
#include "toolkit/controls/cxControlsListBox.h"
#include "toolkit/controls/cxScrollBar.h"

namespace lifetime {

namespace {

// Describes the platform controls and the control layer's controls to the table: each kind pairs a
// function that builds a control on the test's form with the user actions that fire its events and
// the reasons for events that none fires. The table calls the build function once to find the
// kind's events and again for each row, so a row starts with a new control. Actions get the
// Subject when they run and find their control through it. The two sorts of list share
// ListBoxWays, which takes one function to find the list and one to find its down arrow.
template <class C>
C* Put(C* c, TWinControl* parent, TRect r)
{
    c->SetParent(parent);
    // The rectangle holds edges but SetBounds takes a size: {10, 10, 100, 35} gives a control at
    // (10, 10) that is 90 wide and 25 high.
    c->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    return c;
}

Subject Single(TControl* c, TPoint point = {-1, -1})
{
    // The control is holder 0. The table appends its menu, item and action behind it, and a row
    // names its holder by that index.
    Subject s(c, {Holder(c)});
    s.point = point;
    return s;
}

// A button, check box or radio button: a double click is two clicks.
const char* const twoClicks = "a button takes a double click as a second click (no double-click style)";
const char* const noMenuRequest = "a right click on a control without a window makes no context-menu request";

// ---- the list boxes ----

// Thirty items, so that the bars show.
void Fill(TCustomListBox* list)
{
    for (int i = 0; i < 30; ++i)
        list->Items()->Add("项目 " + std::to_string(i));
}

// The list box a kind's ways act on, and its vertical bar's down arrow (the control and the
// point in it).
using ListOf = TCustomListBox* (*)(Subject&);
using ArrowOf = std::pair<TControl*, TPoint> (*)(Subject&);

Way ArrowHeld(ArrowOf arrow)
{
    // The 2 is the call on which the handler frees the control: the press makes the first call and
    // the held button's repeat the second, so the control goes while the button is still down.
    return Act("its bar's down arrow held (freed on the first repeat)",
               [arrow](EveryEvent& t, Subject& s) {
                   const auto [c, p] = arrow(s);
                   t.HoldAt(c, p);
               },
               2);
}

Way ArrowClicked(ArrowOf arrow)
{
    return Act("its bar's down arrow clicked", [arrow](EveryEvent& t, Subject& s) {
        const auto [c, p] = arrow(s);
        t.ClickAt(c, p);
    });
}

Way ListWheel(ListOf list)
{
    return Act("the wheel", [list](EveryEvent& t, Subject& s) {
        // The wheel goes to the focused control, so without this step the list would not scroll.
        t.FocusSubject(s);
        t.WheelAt(list(s), {20, 20});
    });
}

// The host switches the list to a style of its own and the window system repaints it.
Way RepaintedAs(std::string how, ListOf list, TListBoxStyle style)
{
    return Act(std::move(how), [list, style](EveryEvent& t, Subject& s) {
        // The list is not touched after this call, because the change of style may itself run the
        // handler that frees it. Expose needs no list.
        list(s)->SetStyle(style);
        t.Expose();
    });
}

Way SearchedInAVirtualList(ListOf list)
{
    return Act("a typed letter searched in a virtual list", [list](EveryEvent& t, Subject& s) {
        TCustomListBox* l = list(s);
        // The style comes before the count: as in the VCL, a count is set on a virtual list. Such
        // a list holds no strings to search, so a typed letter has to be looked up through
        // OnDataFind.
        l->SetStyle(lbVirtual);
        l->SetCount(30);
        t.FocusSubject(s);
        t.Type(QStringLiteral("b"));
    });
}

Way ItemPressed(ListOf list)
{
    return Act("a press on an item", [list](EveryEvent& t, Subject& s) { t.ClickAt(list(s), {30, 12}); });
}

// The ways a list box fires its own events.
EventWays ListBoxWays(ListOf list, ArrowOf arrow)
{
    // A kind's own ways replace the common ones for the same event, so OnClick names the press on
    // an item again beside the Down key.
    return {
        {&ev::TCustomListBox_OnScrolled, {ArrowHeld(arrow), ArrowClicked(arrow), ListWheel(list)}},
        {&ev::TCustomListBox_OnDrawItem, {RepaintedAs("a repaint of an owner-drawn list", list, lbOwnerDrawFixed)}},
        // No user action measures items: the host's change of the style or the items does.
        {&ev::TCustomListBox_OnMeasureItem,
         {RepaintedAs("the host making the rows variable (the items are measured)", list, lbOwnerDrawVariable)}},
        {&ev::TCustomListBox_OnDataFind, {SearchedInAVirtualList(list)}},
        {&ev::TControl_OnClick, {ItemPressed(list), Pressed("Down", Qt::Key_Down)}},
    };
}

// The cast checks nothing. It holds because ListBox, which passes this function on, makes
// s.control a list box.
TCustomListBox* TheControl(Subject& s) { return static_cast<TCustomListBox*>(s.control); }
std::pair<TControl*, TPoint> TheControlsArrow(Subject& s)
{
    // The platform list box draws its bar itself, so the point is in the list's own coordinates:
    // midway across the bar and 4 pixels above its bottom. A bar from 153 to 170 gives x = 161.
    const TListBoxScrollBar bar = TheControl(s)->ScrollBarState(sbVertical);
    return {s.control, {(bar.Rect.Left + bar.Rect.Right) / 2, bar.Rect.Bottom - 4}};
}

// The inner list box of a container scrolls by the toolkit's bars, which it places beside itself.
TCustomListBox* TheInnerList(Subject& s) { return static_cast<TCustomListBox*>(s.target); }
std::pair<TControl*, TPoint> TheInnerListsArrow(Subject& s)
{
    // This bar is a control of its own, so it is the one clicked, and the point counts from the
    // bar's corner and not from the list's. The kind's build must have set s.target to the inner
    // list.
    cx::TcxScrollBar* bar = static_cast<cx::TcxCustomInnerListBox*>(s.target)->VScrollBar();
    return {bar, {bar->Width() / 2, bar->Height() - 5}};
}

// ---- the platform's kinds ----

Kind Button()
{
    // Listing OnClick here puts the common click aside, so Clicked() is named again next to the
    // space bar and the event gets two rows.
    return Kind("button",
                [](EveryEvent& t) {
                    auto* b = Put(new TButton(t.Form()), t.Form(), {10, 10, 100, 35});
                    b->SetCaption("确定");
                    return Single(b);
                })
        .Fires(ev::TControl_OnClick, {Clicked(), Pressed("the space bar", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "))})
        .NotFired(ev::TControl_OnDblClick, twoClicks)
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

// A check box or a radio button, pressed on its box.
template <class B>
Kind TwoStateButton(std::string name, const char* caption)
{
    // The closure keeps caption as a bare pointer and runs long after this function has returned,
    // so callers must pass a string that lives as long as the kind, such as a literal.
    return Kind(std::move(name),
                [caption](EveryEvent& t) {
                    auto* b = Put(new B(t.Form()), t.Form(), {10, 10, 140, 27});
                    b->SetCaption(caption);
                    // The control is 130 by 17, so (8, 8) is at its left end, on the box and not
                    // on the caption.
                    return Single(b, {8, 8});
                })
        .NotFired(ev::TControl_OnDblClick, twoClicks)
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

Kind Edit()
{
    // Text reaches an edit by two roads, a key press and an input-method commit, and OnChange gets
    // a row for each.
    return Kind("edit", [](EveryEvent& t) { return Single(Put(new TEdit(t.Form()), t.Form(), {10, 10, 200, 34})); })
        .Fires(ev::TCustomEdit_OnChange, {TypedCharacter(), Committed(QStringLiteral("电表"))});
}

Kind Memo()
{
    return Kind("memo", [](EveryEvent& t) { return Single(Put(new TMemo(t.Form()), t.Form(), {10, 10, 200, 90})); })
        .Fires(ev::TCustomEdit_OnChange, {TypedCharacter(), Pressed("Enter", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"))})
        .NotFired(ev::TControl_OnMouseWheel, "the memo scrolls its lines on the wheel without asking OnMouseWheel");
}

Kind Label()
{
    // The popup's OnPopup and its item's OnClick both wait for the menu to open, so they share the
    // reason given for the context-menu request.
    return Kind("label",
                [](EveryEvent& t) {
                    auto* l = Put(new TLabel(t.Form()), t.Form(), {10, 10, 120, 24});
                    l->SetCaption("标签");
                    return Single(l);
                })
        .NotFired(ev::TControl_OnMouseWheel, wheelToFocus)
        // The platform turns a right click into a context-menu request for windows only; a label
        // (no window) never gets one, so its menu never shows.
        .NotFired({&ev::TControl_OnContextPopup, &ev::TPopupMenu_OnPopup, &ev::TMenuItem_OnClick}, noMenuRequest);
}

Kind Panel()
{
    // The item's click has one way here: the common ways by the Menu key and Shift+F10 need the
    // focus, which a panel does not take.
    return Kind("panel", [](EveryEvent& t) { return Single(Put(new TPanel(t.Form()), t.Form(), {10, 10, 200, 120})); })
        .Fires(ev::TMenuItem_OnClick, {RightClicked("its popup menu's item, taken after a right click")})
        .NotFired(ev::TCustomControl_OnPaint, drawsItself)
        .NotFired({&ev::TWinControl_OnEnter, &ev::TWinControl_OnExit, &ev::TWinControl_OnKeyDown, &ev::TWinControl_OnKeyUp,
                   &ev::TWinControl_OnKeyPress},
                  noFocus)
        .NotFired(ev::TControl_OnMouseWheel, wheelToFocus);
}

// The platform list box and the toolkit's customize list box (a platform list box too).
template <class L>
Kind ListBox(std::string name)
{
    return Kind(std::move(name),
                [](EveryEvent& t) {
                    // The box is 160 by 120, so thirty rows overflow it once a row is more than 4
                    // pixels high, and the vertical bar has somewhere to scroll.
                    auto* l = Put(new L(t.Form()), t.Form(), {10, 10, 170, 130});
                    Fill(l);
                    return Single(l, {30, 12});
                })
        .Fires(ListBoxWays(TheControl, TheControlsArrow))
        // The platform list box itself searches no typed text through OnDataFind (the toolkit's
        // inner list box does), and it reports no double click.
        .NotFired(ev::TCustomListBox_OnDataFind, "the platform list box asks it nowhere; the toolkit's inner list box does")
        .NotFired(ev::TControl_OnDblClick, "the platform list box has no click events style: it reports no double click");
}

// The form closed by the window system: its close button.
Way ClosedByTheWindowSystem()
{
    // One close asks the query, then closes, then hides, so Form() uses this single way for all
    // three events.
    return Act("closed by the window system", [](EveryEvent& t, Subject& s) {
        // Nothing reads s.control after the close, since a handler may have freed the form by
        // then.
        static_cast<TForm*>(s.control)->Peer()->close();
        t.Spin();
    });
}

Kind Form()
{
    const char* const notAField = "a form is the focus's container, not a field: ";
    return Kind("form",
                [](EveryEvent& t) {
                    auto* f = new TForm(t.Form());
                    f->SetBounds(560, 100, 300, 200);
                    EXPECT_TRUE(Activate(f));
                    // The point is the middle of the 300 by 200 form.
                    Subject s = Single(f, {150, 100});
                    // A form gets the focus by being activated, so this step stands in for the
                    // usual way of focusing a subject.
                    s.focus = [](EveryEvent&, Subject& s) { EXPECT_TRUE(Activate(static_cast<TForm*>(s.control))); };
                    return s;
                })
        .Fires(ev::TCustomForm_OnShow, {Act("shown again by a button's click", [](EveryEvent& t, Subject& s) {
                   auto* f = static_cast<TForm*>(s.control);
                   // The build leaves the form visible, and showing a visible form fires nothing,
                   // so it is hidden first. The row hooks OnShow alone, so this hiding does not
                   // count as a call.
                   f->SetVisible(false);
                   auto* b = Put(new TButton(t.Form()), t.Form(), {10, 10, 100, 35});
                   // Show is the last thing the closure does with f, because the OnShow handler
                   // may free the form inside it. The button belongs to the main form and outlives
                   // it.
                   b->OnClick = [f](TObject*) { f->Show(); };
                   t.ClickAt(b, {20, 10});
               })})
        .Fires({&ev::TCustomForm_OnHide, &ev::TCustomForm_OnClose, &ev::TCustomForm_OnCloseQuery}, {ClosedByTheWindowSystem()})
        .Fires(ev::TCustomForm_OnActivate, {Act("activated after the main form", [](EveryEvent& t, Subject& s) {
                   // The build has already activated the form, so the activation must go elsewhere
                   // first or there would be no change to report.
                   EXPECT_TRUE(Activate(t.Form()));
                   auto* f = static_cast<TForm*>(s.control);
                   f->Peer()->activateWindow();
                   t.WaitFor([f] { return f->Active(); });
               })})
        .Fires(ev::TCustomForm_OnDeactivate,
               {Act("the main form activated", [](EveryEvent& t, Subject&) { EXPECT_TRUE(Activate(t.Form())); })})
        .NotFired(ev::TCustomForm_OnDestroy, "fired by the form's Free itself: freeing it again is a second free of one object")
        .NotFired(ev::TWinControl_OnEnter, std::string(notAField) + "entering is its fields' event")
        .NotFired(ev::TWinControl_OnExit, std::string(notAField) + "leaving is its fields' event")
        .NotFired({&ev::TControl_OnDragOver, &ev::TControl_OnDragDrop}, "a form is no drop target of its own fields here");
}

// ---- the control layer's kinds ----

Kind ScrollBar()
{
    const char* const barNoFocus = "a scroll bar takes no focus (it is not a tab stop and a press does not focus it)";
    // The bar is 200 by 17, so the arrow is pressed at (195, 8). The width is read when the action
    // runs.
    const auto lineArrow = [](Subject& s) { return TPoint{s.control->Width() - 5, 8}; };
    // In the held way the closing 3 lets two calls pass before the one that frees the bar, so it
    // goes during the repeats and not at the press. The page area is clicked at x = 170, short of
    // the arrow.
    return Kind("scroll bar",
                [](EveryEvent& t) { return Single(Put(new cx::TcxScrollBar(t.Form()), t.Form(), {10, 10, 210, 27})); })
        .Fires(ev::TcxScrollBar_OnScroll,
               {Act("a click on its line arrow", [lineArrow](EveryEvent& t, Subject& s) { t.ClickAt(s.control, lineArrow(s)); }),
                Act("its line arrow held (freed on a repeat)", [lineArrow](EveryEvent& t, Subject& s) { t.HoldAt(s.control, lineArrow(s)); },
                    3)})
        .Fires(ev::TcxScrollBar_OnChange,
               {Act("a click on its page area", [](EveryEvent& t, Subject& s) { t.ClickAt(s.control, {s.control->Width() - 30, 8}); })})
        .Fires(ev::TMenuItem_OnClick, {RightClicked("its popup menu's item, taken after a right click")})
        .NotFired({&ev::TWinControl_OnEnter, &ev::TWinControl_OnExit, &ev::TWinControl_OnKeyDown, &ev::TWinControl_OnKeyUp,
                   &ev::TWinControl_OnKeyPress},
                  barNoFocus)
        .NotFired(ev::TControl_OnMouseWheel, "the wheel goes to the focused control, and a scroll bar takes no focus")
        .NotFired(ev::TBasicAction_OnExecute, "a press on a scroll bar scrolls; it has no click to run an action")
        .NotFired(ev::TControl_OnClick, "a press on a scroll bar scrolls; it has no click events")
        .NotFired(ev::TControl_OnDblClick, "a press on a scroll bar scrolls; it has no click events")
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

// The container with an inner list box: the list box's events reach the container's handlers,
// and its own list events are the container's too.
Kind ContainerWithAList()
{
    const char* const noArea =
        "the container has no area of its own outside its list box; a drag starts by the list box's drag mode";
    return Kind("container with an inner list box",
                [](EveryEvent& t) {
                    auto* container = Put(new cx::TcxContainer(t.Form()), t.Form(), {10, 10, 170, 130});
                    // The container owns the list, so freeing the container takes the list with
                    // it.
                    auto* list = new cx::TcxCustomInnerListBox(container);
                    list->SetBounds(0, 0, 170, 130);
                    list->SetParent(container);
                    list->SetContainer(container);
                    Fill(list);
                    // A row may hook its handler on either holder, but what the handler frees is
                    // s.control, the container, in both cases.
                    Subject s(container, {Holder(container), Holder(list, &TCustomControl::StaticClass())});
                    // Pointer actions land on the list while s.control stays the container.
                    // TheInnerList and TheInnerListsArrow cast this pointer back, so it must be
                    // the inner list.
                    s.target = list;
                    s.point = {30, 12};
                    return s;
                })
        .Fires(ListBoxWays(TheInnerList, TheInnerListsArrow))
        .Fires(ev::TCustomListBox_OnScrolled, {ListWheel(TheInnerList)})
        .Fires(ev::TWinControl_OnKeyDown, {Pressed("Down in the inner list", Qt::Key_Down)})
        .NotFired(ev::TCustomControl_OnPaint, drawsItself)
        .NotFired(ev::TControl_OnContextPopup,
                  "the inner list box shows the container's menu without asking the container's OnContextPopup")
        .NotFired(ev::TControl_OnDblClick, "its inner list box reports no double click")
        .NotFired({&ev::TControl_OnStartDrag, &ev::TControl_OnEndDrag}, noArea);
}

} // namespace

std::vector<Kind> PlatformKinds()
{
    // Each call makes new kinds, while the table's rows keep pointers to the ways inside them for
    // the whole program, so the caller must hold on to one result. The order here is the order in
    // which LIFETIME_FROM counts.
    return {Button(),
            TwoStateButton<TCheckBox>("check box", "选中"),
            TwoStateButton<TRadioButton>("radio button", "单选"),
            Edit(),
            Memo(),
            Label(),
            Panel(),
            ListBox<TListBox>("list box"),
            ListBox<cx::TcxCustomizeListBox>("customize list box"),
            Form()};
}

std::vector<Kind> ControlLayerKinds() { return {ScrollBar(), ContainerWithAList()}; }

} // namespace lifetime
