// The named user actions of the table, and the ways that fire an event on most kinds.
#include "tests/toolkit/lifetime/EveryEventWays.h"

namespace lifetime {

// ---- the pointer ----

Way Clicked(std::string how)
{
    return Act(std::move(how), [](EveryEvent& t, Subject& s) { t.ClickAt(s); });
}

// The click goes to s.control itself at p, past the kind's own target and point.
Way ClickedAt(std::string how, TPoint p)
{
    return Act(std::move(how), [p](EveryEvent& t, Subject& s) { t.ClickAt(s.control, p); });
}

Way RightClicked(std::string how)
{
    return Act(std::move(how), [](EveryEvent& t, Subject& s) { t.ClickAt(s, Qt::RightButton); });
}

Way DoubleClicked()
{
    return Act("a double click", [](EveryEvent& t, Subject& s) { t.DoubleClickAt(s); });
}

Way Repainted()
{
    return Act("the window system repainting the form", [](EveryEvent& t, Subject&) { t.Expose(); });
}

Way Resized(std::string how, int wider, int taller)
{
    // The form's OnResize enlarges the control, so the control's own OnResize runs nested inside
    // the form's. With 8 and 4, a control of 90 by 25 becomes 98 by 29.
    return Act(std::move(how), [wider, taller](EveryEvent& t, Subject& s) {
        TControl* c = s.control;
        // The form keeps this handler after the action and may be resized again when the control
        // is gone. The closure's copy of alive tells it so before it uses the bare pointer c.
        const vcl::Alive alive(c);
        t.Form()->OnResize = [c, alive, wider, taller](TObject*) {
            if (alive)
                c->SetBounds(c->Left(), c->Top(), c->Width() + wider, c->Height() + taller);
        };
        t.ResizeForm();
    });
}

Way WheelTurned(int delta)
{
    return Act("the wheel", [delta](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.WheelAt(s, delta);
    });
}

// ---- the keys ----

Way Pressed(std::string how, Qt::Key key, Qt::KeyboardModifiers mods, QString text)
{
    // The closure copies the key, modifiers and text because the way outlives this call. The focus
    // comes first, since a key goes to whichever control has it.
    return Act(std::move(how), [key, mods, text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Key(key, mods, text);
    });
}

Way TypedCharacter()
{
    return Act("a typed character", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(QStringLiteral("a"));
    });
}

Way Typed(const QString& text)
{
    return Act("typed text", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(text);
    });
}

Way TypedThenLeft(const QString& text)
{
    // Typing changes the text, but an editor validates and posts its value when the focus leaves.
    // FocusOther takes no subject, so it can run even if the control has already gone.
    return Act("typed text, then the focus going to another field", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(text);
        t.FocusOther();
    });
}

Way TypedThenEnter(const QString& text)
{
    return Act("typed text, then Enter", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Type(text);
        // Enter carries the text "\r", as a keyboard sends it, so that it arrives as a character
        // as well as a key.
        t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
}

Way Committed(const QString& text)
{
    // An input method hands over its text in one piece, so several characters arrive together
    // without a key press for each.
    return Act("an input-method commit", [text](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Commit(text);
    });
}

Way CommittedThenLeft()
{
    return Act("an input-method commit, then the focus going to another field", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Commit(QStringLiteral("电表"));
        t.FocusOther();
    });
}

Way PicturePasted(bool thenLeft)
{
    // The two descriptions differ because the description is part of the row's name, and the table
    // accepts no name twice.
    return Act(thenLeft ? "a picture pasted (Shift+Insert), then the focus leaving" : "a picture pasted (Shift+Insert)",
               [thenLeft](EveryEvent& t, Subject& s) {
                   // The clipboard is shared with other programs and earlier rows, so the picture
                   // is put there anew each time.
                   PictureOnClipboard();
                   t.FocusSubject(s);
                   t.Key(Qt::Key_Insert, Qt::ShiftModifier);
                   if (thenLeft)
                       t.FocusOther();
               });
}

// ---- an editor's buttons and popup ----

Way ButtonClicked(int index, std::string how)
{
    return Act(std::move(how), [index](EveryEvent& t, Subject& s) {
        auto* e = static_cast<cx::TcxCustomEdit*>(s.control);
        const auto& buttons = e->EditViewInfo()->ButtonsInfo;
        // An index past the end fails the test and leaves the closure before the vector is read:
        // one button and index 1 give 1 > 1, which is false.
        ASSERT_GT(int(buttons.size()), index);
        // The centre is worked out before the click, because buttons refers into the editor's view
        // info and goes when the handler frees the editor.
        t.ClickAt(e, Centre(buttons[std::size_t(index)]->Bounds));
    });
}

Way Dropped(std::string how)
{
    return Act(std::move(how), [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        // No step is given for the open popup. If it stays open, the watchdog in
        // EveryEventTable::Run closes it with Esc.
        t.DropDown(s.control, {});
    });
}

Way DroppedAndClosed(Qt::Key close)
{
    // A key other than Esc and F4 is described as Enter, so Qt::Key_Return is the one third choice
    // that fits.
    const char* how = close == Qt::Key_Escape ? "F4 dropping its popup, Esc closing it"
                      : close == Qt::Key_F4   ? "F4 dropping its popup, F4 closing it"
                                              : "F4 dropping its popup, Enter closing it";
    return Act(how, [close](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        // The closing key is passed in as a step because a popup may run a loop of its own, and
        // code after DropDown would then wait until it had closed.
        t.DropDown(s.control, [close](EveryEvent& t) {
            t.Key(close, Qt::NoModifier, close == Qt::Key_Return ? QStringLiteral("\r") : QString());
        });
    });
}

Way DroppedAndWindowClosed()
{
    return Act("F4 dropping its popup, the window system closing it", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.DropDown(s.control, [](EveryEvent& t) {
            // The handler may have closed the popup already, and a count of 0 would ask for window
            // -1. With one popup open, window 0 is closed.
            if (cx::cxPopupWindowCount() > 0)
                cx::cxPopupWindow(cx::cxPopupWindowCount() - 1)->Peer()->close();
            t.Spin();
        });
    });
}

// ---- families ----

EventWays TextWays(const QString& text, bool commits)
{
    Ways change{Typed(text)};
    // The commit adds a second row to OnChange alone. The other events keep their typed ways.
    if (commits)
        change.push_back(Committed(QStringLiteral("电表")));
    return {
        {&ev::TcxCustomEditProperties_OnChange, change},
        {&ev::TcxCustomEditProperties_OnEditValueChanged, {TypedThenLeft(text)}},
        {&ev::TcxCustomEditProperties_OnValidate, {TypedThenLeft(text)}},
        {&ev::TcxCustomEdit_OnEditing, {Typed(text)}},
        {&ev::TcxCustomEdit_OnAfterKeyDown, {Pressed("Down", Qt::Key_Down)}},
        {&ev::TcxCustomTextEditProperties_OnNewLookupDisplayText,
         {Act("a new text typed where lookup items are, then the focus leaving", [text](EveryEvent& t, Subject& s) {
             // The items are set before the typing, and text must differ from this one item, or it
             // would not be new to the lookup.
             static_cast<cx::TcxCustomTextEdit*>(s.control)->Properties()->SetLookupItems({"甲乙"});
             t.FocusSubject(s);
             t.Type(text);
             t.FocusOther();
         })}},
    };
}

EventWays PopupWays(Qt::Key close)
{
    // Events of the opening need just the drop, while those of the closing need the popup closed
    // by the given key. The close query is asked when the window system closes the popup.
    return {
        {&ev::TcxCustomEditProperties_OnPopupClosed, {DroppedAndClosed(close)}},
        {&ev::TcxCustomDropDownEditProperties_OnInitPopup, {Dropped()}},
        {&ev::TcxCustomDropDownEditProperties_OnPopup, {Dropped()}},
        {&ev::TcxCustomDropDownEditProperties_OnCloseQuery, {DroppedAndWindowClosed()}},
        {&ev::TcxCustomDropDownEditProperties_OnCloseUp, {DroppedAndClosed(close)}},
        {&ev::TcxCustomDropDownEditProperties_OnPopupFinalized, {DroppedAndClosed(close)}},
        {&ev::TcxCustomDropDownEdit_OnClosePopup, {DroppedAndClosed(close)}},
        {&ev::TControl_OnDblClick, {DoubleClicked()}},
    };
}

void FocusedByTab(EveryEvent&, Subject& s)
{
    // This replaces the subject's focus step, so it must be called while the subject is being
    // built. It relies on the subject being the next tab stop after the other field.
    s.focus = [](EveryEvent& t, Subject&) {
        t.FocusOther();
        t.Key(Qt::Key_Tab);
    };
}

// ---- the common ways ----

namespace {

Way PointerMoved()
{
    return Act("the pointer moving over it", [](EveryEvent& t, Subject& s) {
        t.MoveOutside();
        t.MoveTo(t.TargetOf(s), t.PointOf(s));
        // The first move brings the pointer in and this one moves it within the control, for
        // example from (30, 12) to (31, 13).
        t.MoveTo(t.TargetOf(s), {t.PointOf(s).X + 1, t.PointOf(s).Y + 1});
    });
}

Way PointerCameIn()
{
    return Act("the pointer coming in", [](EveryEvent& t, Subject& s) {
        t.MoveOutside();
        t.MoveTo(t.TargetOf(s), t.PointOf(s));
    });
}

Way PointerWentOut()
{
    return Act("the pointer going out", [](EveryEvent& t, Subject& s) {
        t.MoveOutside();
        t.MoveTo(t.TargetOf(s), t.PointOf(s));
        // The pointer has to be inside before this move, or there would be nothing to leave.
        t.MoveOutside();
    });
}

Way DragBegun(std::string how)
{
    return Act(std::move(how), [](EveryEvent& t, Subject& s) {
        // In automatic mode the press and move start the drag by themselves. The same gesture ends
        // it over the other control, so it serves both OnStartDrag and OnEndDrag.
        s.control->DragMode = dmAutomatic;
        t.DragFromTo(t.TargetOf(s), t.PointOf(s), t.Other(), {10, 10});
    });
}

Way DraggedOver()
{
    return Act("a drag from another control over it", [](EveryEvent& t, Subject& s) {
        t.DragFromTo(t.DragSource(), {10, 10}, t.TargetOf(s), t.PointOf(s));
    });
}

Way DroppedOnto()
{
    return Act("a drop from another control onto it", [](EveryEvent& t, Subject& s) {
        // A control is offered a drop after OnDragOver has accepted it. Setting that handler here
        // is harmless to the row because it hooks OnDragDrop; DraggedOver must leave it alone.
        s.control->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
        t.DragFromTo(t.DragSource(), {10, 10}, t.TargetOf(s), t.PointOf(s));
    });
}

Way FocusCameIn()
{
    return Act("the focus coming in by a click", [](EveryEvent& t, Subject& s) {
        // If the subject already had the focus, focusing it would be no entry, so the focus is
        // sent away first.
        t.FocusOther();
        t.FocusSubject(s);
    });
}

Way FocusLeft()
{
    return Act("the focus going to another field by a click", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.FocusOther();
    });
}

} // namespace

const EventWays& CommonWays()
{
    // The map is built at the first call and must stay unchanged, since the table's rows point at
    // the ways in it. An entry applies to kinds that list no ways of their own for the event and
    // do not say that it is not fired.
    static const EventWays ways = {
        {&ev::TControl_OnClick, {Clicked()}},
        {&ev::TControl_OnDblClick, {DoubleClicked()}},
        {&ev::TControl_OnMouseDown, {Clicked("a press")}},
        {&ev::TControl_OnMouseUp, {Clicked("a release")}},
        {&ev::TControl_OnMouseMove, {PointerMoved()}},
        {&ev::TControl_OnMouseEnter, {PointerCameIn()}},
        {&ev::TControl_OnMouseLeave, {PointerWentOut()}},
        {&ev::TControl_OnContextPopup, {RightClicked()}},
        {&ev::TControl_OnMouseWheel, {WheelTurned()}},
        {&ev::TControl_OnResize, {Resized("the form resized, its handler laying the control out anew", 8, 4)}},
        {&ev::TControl_OnStartDrag, {DragBegun("a drag begun")}},
        {&ev::TControl_OnEndDrag, {DragBegun("a drag ended")}},
        {&ev::TControl_OnDragOver, {DraggedOver()}},
        {&ev::TControl_OnDragDrop, {DroppedOnto()}},
        {&ev::TWinControl_OnEnter, {FocusCameIn()}},
        {&ev::TWinControl_OnExit, {FocusLeft()}},
        {&ev::TWinControl_OnKeyDown, {Act("a key", [](EveryEvent& t, Subject& s) {
             t.FocusSubject(s);
             t.Type(QStringLiteral("a"));
         })}},
        {&ev::TWinControl_OnKeyUp, {Act("a key", [](EveryEvent& t, Subject& s) {
             // Typing a letter presses and releases the key, so the same action as for OnKeyDown
             // reaches OnKeyUp.
             t.FocusSubject(s);
             t.Type(QStringLiteral("a"));
         })}},
        {&ev::TWinControl_OnKeyPress, {TypedCharacter()}},
        {&ev::TCustomControl_OnPaint, {Repainted()}},
        {&ev::TcxControl_OnFocusChanged, {FocusCameIn()}},
        {&ev::TMenuItem_OnClick,
         {RightClicked("its popup menu's item, taken after a right click"),
          Pressed("its popup menu's item, taken after the Menu key", Qt::Key_Menu),
          Pressed("its popup menu's item, taken after Shift+F10", Qt::Key_F10, Qt::ShiftModifier)}},
        {&ev::TPopupMenu_OnPopup, {RightClicked("its popup menu shown by a right click")}},
        {&ev::TBasicAction_OnExecute, {Clicked("its action run by a click")}},
    };
    return ways;
}

} // namespace lifetime
