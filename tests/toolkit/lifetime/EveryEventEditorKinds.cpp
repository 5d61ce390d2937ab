// The table's kinds of the editors, each on its own on the form.
#include "tests/toolkit/lifetime/EveryEventWays.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Input.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxGroupBox.h"

namespace lifetime {

using namespace cx;

namespace {

// Reasons the editors share.
const char* const spinKeys = "a spin editor uses every navigation key itself: none comes after its key handling";
const char* const spinWheel = "the wheel steps the value in its field; the editor's OnMouseWheel is not asked";
// A list editor with items keeps every navigation key.
const char* const listKeys =
    "its arrows and page keys scroll its list and its other navigation keys move the caret: no key is left over";
// Given by the toolkit's button and radio button kinds below; the check box and the navigator word
// the same reason for themselves.
const char* const twoClicks = "a button takes a double click as a second click (no double-click style)";
// Only an editor in place posts its value through OnPostEditValue (its grid's hook).
const char* const postsInPlace = "only an editor in place posts through OnPostEditValue; a stand-alone one stores its value";

// Drags that start on, pass over or drop onto the editor's own area: where an inner field covers
// the editor, its frame (the inner field takes the pointer inside, starts no drag of the editor
// and takes text drops itself).
TPoint DragPoint(EveryEvent& t, Subject& s)
{
    // The cast gives null for a control that is no container. That case, and a container with no
    // inner control, use the subject's own point; only a covered editor is taken at {1, 1}, one
    // pixel in from its top left corner.
    auto* c = dynamic_cast<TcxContainer*>(s.control);
    return c && c->InnerControl() ? TPoint{1, 1} : t.PointOf(s);
}

// These ways belong to the kind, so they stand in place of the common ones for the same four
// events. Start and end share one gesture and differ only in the event the row hooks; in the other
// two the editor is the target and a panel of the fixture is the source.
EventWays EditorDrags()
{
    return {
        {&ev::TControl_OnStartDrag, {Act("a drag begun on it", [](EveryEvent& t, Subject& s) {
             // Set in the action and not in the build, so that only the drag rows have an editor
             // that starts a drag on a press and move; the other rows keep its ordinary mouse
             // handling.
             s.control->DragMode = dmAutomatic;
             t.DragFromTo(s.control, DragPoint(t, s), t.Other(), {10, 10});
         })}},
        {&ev::TControl_OnEndDrag, {Act("a drag begun on it and ended", [](EveryEvent& t, Subject& s) {
             s.control->DragMode = dmAutomatic;
             // The drag is released over the other field, which nothing here makes accept it: the
             // row counts on the end of a drag being told for a refused drop too.
             t.DragFromTo(s.control, DragPoint(t, s), t.Other(), {10, 10});
         })}},
        {&ev::TControl_OnDragOver, {Act("a drag from another control over it", [](EveryEvent& t, Subject& s) {
             // The editor is only passed over here, so its own DragMode stays as it was built.
             t.DragFromTo(t.DragSource(), {10, 10}, s.control, DragPoint(t, s));
         })}},
        {&ev::TControl_OnDragDrop, {Act("a drop from another control onto it", [](EveryEvent& t, Subject& s) {
             // A drop is delivered only to a control that accepted the drag while it was over it,
             // so without this handler OnDragDrop would not come. It takes the OnDragOver slot,
             // which is free because the row hooks OnDragDrop.
             s.control->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
             t.DragFromTo(t.DragSource(), {10, 10}, s.control, DragPoint(t, s));
         })}},
    };
}

// An editor of class E on the form (its properties carry handlers too), `setup` run on it before
// the row: dragged on its own area, storing its value itself, drawing itself.
template <class E>
Kind EditorKind(std::string name, int height, std::function<void(E*, EveryEvent&)> setup = nullptr)
{
    // The chained calls return a reference to this temporary, and the function's return copies the
    // finished kind out of it. A caller that chains further replaces what is said here, event by
    // event: the last word on an event wins, whether it is Fires or NotFired.
    return Kind(std::move(name),
                [height, setup](EveryEvent& t) {
                    // The form owns the editor, so a row whose handler never frees it leaves it to
                    // go with the form.
                    auto* e = new E(t.Form());
                    e->SetParent(t.Form());
                    e->SetBounds(10, 10, 220, height);
                    // Runs with the parent and the bounds set but before the window is asked for,
                    // so items, styles and values are in place when the handle is made. Kinds
                    // without a setup pass null, which gives an empty function that must not be
                    // called.
                    if (setup)
                        setup(e, t);
                    // The window has to exist, and the messages of its creation have to be worked
                    // off, before the row hooks a handler and acts; otherwise they would mix with
                    // the user's action.
                    e->HandleNeeded();
                    t.Spin();
                    // Two holders, because the events are split between two objects: OnEditing,
                    // for one, is declared by the editor's classes, OnChange and OnValidate by
                    // those of its properties. No target or point is given, so the pointer acts on
                    // the editor's centre unless a kind changes that.
                    return Subject{e, {{e}, {e->Properties()}}};
                })
        .Fires(EditorDrags())
        .NotFired(ev::TcxCustomEdit_OnPostEditValue, postsInPlace)
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

// An editor without a button or a popup.
Kind Plain(Kind k)
{
    // Put around a finished chain, so these reasons also remove any ways said earlier for the two
    // events. A kind that does have a button must therefore not go through here.
    return k.NotFired(ev::TcxCustomEditProperties_OnButtonClick, noButton).NotFired(ev::TcxCustomEditProperties_OnPopupClosed, noPopup);
}

// A drop-down editor, whose button drops its popup (its list, if it has one, drawn and measured
// as it drops).
Kind DropDown(Kind k) { return k.NotFired(ev::TcxCustomEditProperties_OnButtonClick, dropButton); }
// The drawing and measuring events of the list fire while the popup is being shown, so dropping it
// is the whole action; nothing has to be picked.
Kind ListDropDown(Kind k)
{
    return DropDown(k.Fires({&ev::TcxCustomComboBoxProperties_OnDrawItem, &ev::TcxCustomComboBoxProperties_OnMeasureItem}, {Dropped()}));
}

// Used for OnAfterKeyDown by the editors that have no use of their own for this key (BLOB, check
// box, image), so that it is left over after their key handling.
Way PageDown() { return Pressed("Page Down", Qt::Key_PageDown); }

// ---- the text family ----

Kind TextEditor() { return Plain(EditorKind<TcxTextEdit>("text editor", 24).Fires(TextWays(QStringLiteral("ab"), true))); }

// OnValidate gets two ways in place of the one the text ways may give: the value is validated when
// the focus leaves and also when Enter is pressed, and the handler may free the editor on either
// path.
Kind MaskEditor()
{
    return Plain(EditorKind<TcxMaskEdit>("mask editor", 24)
                     .Fires(TextWays(QStringLiteral("12"), true))
                     .Fires(ev::TcxCustomEditProperties_OnValidate,
                            {TypedThenLeft(QStringLiteral("12")), TypedThenEnter(QStringLiteral("12"))}));
}

// Not wrapped in Plain, which would mark OnButtonClick as never fired and drop the way given here;
// only the popup half of Plain's reasons is repeated. Button 0 is the first button of the editor.
Kind ButtonEditor()
{
    return EditorKind<TcxButtonEdit>("button editor", 24)
        .Fires(TextWays(QStringLiteral("ab"), true))
        .Fires(ev::TcxCustomEditProperties_OnButtonClick, {ButtonClicked(0)})
        .NotFired(ev::TcxCustomEditProperties_OnPopupClosed, noPopup);
}

// The up button held: the press steps once, the repeat steps again (the handler frees on it).
Way UpButtonHeld()
{
    // The 2 at the end makes the handler free on its second call: call 1 comes from the press,
    // call 2 from the first repeat. With the default of 1 the editor would go on the press, and
    // the repeat would never be tested.
    return Act("its up button held (freed on the first repeat)",
               [](EveryEvent& t, Subject& s) {
                   auto* e = static_cast<cx::TcxCustomEdit*>(s.control);
                   const auto& buttons = e->EditViewInfo()->ButtonsInfo;
                   // Guards the index used below. A failed ASSERT leaves only this lambda, so the
                   // button is then never pressed. The casts to int let the unsigned size be
                   // compared with the enumerator.
                   ASSERT_GT(int(buttons.size()), int(sebForward));
                   // The centre is computed before the hold begins. Once it runs, the editor and
                   // its view info may be freed, so neither `e` nor `buttons` may be used after
                   // this call.
                   t.HoldAt(e, Centre(buttons[std::size_t(sebForward)]->Bounds));
               },
               2);
}

// OnChange gets a way for each path by which the value moves: typing, a click, a held button, the
// arrow key and the wheel. The wheel therefore appears as a way of OnChange although OnMouseWheel
// is marked as not fired. The chain relies on order: TextWays comes first, and the later calls
// replace its entries for the same events.
Kind SpinEditor()
{
    return Plain(EditorKind<TcxSpinEdit>("spin editor", 24)
                     .Fires(TextWays(QStringLiteral("5"), false))
                     .Fires(ev::TcxCustomEditProperties_OnChange,
                            {Typed(QStringLiteral("5")), ButtonClicked(sebForward, "a click on its up button"),
                             UpButtonHeld(), Pressed("Up", Qt::Key_Up), WheelTurned(120)})
                     // The handler is asked for text that is no number.
                     .Fires(ev::TcxCustomSpinEditProperties_OnGetValue, {TypedThenLeft(QStringLiteral("-"))})
                     .Fires(ev::TWinControl_OnKeyPress, {Typed(QStringLiteral("5"))})
                     .NotFired(ev::TControl_OnMouseWheel, spinWheel)
                     .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, spinKeys));
}

// Its properties inherit OnGetValue from the spin editor's, so the event is a row here as well and
// needs a reason, although "-" fires it on the spin editor. The two reasons on the wheel and the
// navigation keys are shared with that kind.
Kind TimeEditor()
{
    return Plain(EditorKind<TcxTimeEdit>("time editor", 24)
                     .Fires(TextWays(QStringLiteral("1"), false))
                     .Fires(ev::TcxCustomEditProperties_OnChange, {Pressed("Up", Qt::Key_Up)})
                     .Fires(ev::TWinControl_OnKeyPress, {Typed(QStringLiteral("1"))})
                     .NotFired(ev::TControl_OnMouseWheel, spinWheel)
                     .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, spinKeys)
                     .NotFired(ev::TcxCustomSpinEditProperties_OnGetValue,
                               "the time editor reads its text as a time itself; the number handler is never asked"));
}

// Takes digits like the spin editor, but gives no reasons for the wheel or OnAfterKeyDown: those
// two events keep what the text ways or the common ways say of them.
Kind CurrencyEditor()
{
    return Plain(EditorKind<TcxCurrencyEdit>("currency editor", 24)
                     .Fires(TextWays(QStringLiteral("5"), false))
                     .Fires(ev::TWinControl_OnKeyPress, {Typed(QStringLiteral("5"))}));
}

// The setup stores a link first, because Ctrl+Enter needs one to open.
Kind HyperLinkEditor()
{
    return Plain(
        EditorKind<TcxHyperLinkEdit>("hyperlink editor", 24,
                                     [](TcxHyperLinkEdit* e, EveryEvent&) { e->SetEditValue(Variant(std::string("http://a.example"))); })
            .Fires(TextWays(QStringLiteral("ab"), true))
            .Fires(ev::TcxCustomHyperLinkEditProperties_OnStartClick,
                   {Pressed("Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"))})
            .Fires(ev::TcxCustomHyperLinkEdit_OnOpenFailed, {Act("Ctrl+Enter on a link the desktop cannot open", [](EveryEvent& t, Subject& s) {
                       // The opener is set by a free function and not on the editor, so it
                       // outlives the row. This one answers false for every link, which the editor
                       // takes as a failed opening and tells to OnOpenFailed, without the desktop
                       // being asked.
                       const TcxHyperLinkOpener old = SetHyperLinkOpener([](const std::string&) { return false; });
                       t.FocusSubject(s);
                       t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                       // The handler has probably freed the editor by now, so this line must touch
                       // neither `s.control` nor anything of it; it only puts back the opener that
                       // the first call returned.
                       SetHyperLinkOpener(old);
                   })}));
}

// The two reasons are chained after the text ways, so they hold even where those name the same
// events.
Kind Memo()
{
    return Plain(EditorKind<TcxMemo>("memo (toolkit)", 60)
                     .Fires(TextWays(QStringLiteral("电表"), true))
                     .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, "a memo moves its caret with every navigation key: none is left over")
                     .NotFired(ev::TControl_OnMouseWheel, "the memo scrolls its lines on the wheel without asking OnMouseWheel"));
}

// ---- the drop-down editors ----

Kind CalculatorEditor()
{
    // A popup can close in more than one way, so OnPopupClosed gets two: the helper's default key,
    // and Enter, which takes the result. They replace what PopupWays says of the event, so they
    // must come after it.
    return DropDown(EditorKind<TcxCalcEdit>("calculator editor", 24)
                        .Fires(TextWays(QStringLiteral("5"), false))
                        .Fires(PopupWays())
                        .Fires(ev::TWinControl_OnKeyPress, {Typed(QStringLiteral("5"))})
                        .Fires(ev::TcxCustomEditProperties_OnPopupClosed, {DroppedAndClosed(), DroppedAndClosed(Qt::Key_Return)}));
}

// OnKeyPress needs one character only, so "1" is enough there. The events that need a changed
// value get the whole date "2024-3-5" through the text ways.
Kind DateEditor()
{
    // A whole date: a number alone is no date, and the editor refuses it unchanged.
    return DropDown(EditorKind<TcxDateEdit>("date editor", 24)
                        .Fires(TextWays(QStringLiteral("2024-3-5"), false))
                        .Fires(PopupWays())
                        .Fires(ev::TWinControl_OnKeyPress, {Typed(QStringLiteral("1"))}));
}

Kind ComboBox()
{
    // The text ways use the second item of the list, while OnChange is also given texts that are
    // no item ("x" and the commit), an item picked in the popup, and the Down key with the list
    // closed.
    const Kind k = EditorKind<TcxComboBox>("combo box", 24, [](TcxComboBox* e, EveryEvent&) { e->Properties()->SetItems({"一", "二", "三"}); })
                 .Fires(TextWays(QStringLiteral("二"), true))
                 .Fires(PopupWays())
                 .Fires(ev::TcxCustomEditProperties_OnChange,
                        {Typed(QStringLiteral("x")), Committed(QStringLiteral("电表")),
                         Act("an item picked in its list",
                             [](EveryEvent& t, Subject& s) {
                                 t.FocusSubject(s);
                                 // The keys go in the callback, which runs from a timer once the
                                 // popup is open. Sent after DropDown returned, they would come
                                 // too late, as the popup is closed by then.
                                 t.DropDown(s.control, [](EveryEvent& t) {
                                     // Down moves to an item and Enter takes it, which changes the
                                     // text. Should the handler free the editor on the first key,
                                     // the second does nothing.
                                     t.Key(Qt::Key_Down);
                                     t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                                 });
                             }),
                         Pressed("Down", Qt::Key_Down)})
                 .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, listKeys);
    // Wrapped last, so that the button's reason and the list's two events win over what PopupWays
    // said.
    return ListDropDown(k);
}

// There are no text ways, because the field takes no free text: "b" is the first letter of
// "banana" and of no other item, so typing it chooses that item. One letter is enough for OnChange
// and OnEditing; the value events also need the focus to leave. Tab brings the focus in place of
// the default click, which would act on the editor itself.
Kind FixedListComboBox()
{
    const Kind k = EditorKind<TcxComboBox>("fixed-list combo box", 24,
                                     [](TcxComboBox* e, EveryEvent&) {
                                         e->Properties()->SetItems({"apple", "banana"});
                                         e->Properties()->SetDropDownListStyle(lsFixedList);
                                     })
                 .Fires(PopupWays())
                 .Fires({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomEdit_OnEditing}, {Typed(QStringLiteral("b"))})
                 .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEditProperties_OnValidate},
                        {TypedThenLeft(QStringLiteral("b"))})
                 .NotFired(ev::TcxCustomTextEditProperties_OnNewLookupDisplayText, "a fixed list takes no new text")
                 .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, "a fixed list uses every navigation key")
                 .Then(FocusedByTab);
    return ListDropDown(k);
}

// The value and the shown text differ: "t" begins only "two", so typing it can choose the item
// whose value is 2. As with the fixed list, OnChange and OnEditing come on the choice, and the
// value events once the focus has left.
Kind ImageComboBox()
{
    const Kind k = EditorKind<TcxImageComboBox>("image combo box", 24,
                                          [](TcxImageComboBox* e, EveryEvent&) {
                                              // Both pairs deduce to an int and a const char*,
                                              // which the braced list needs, since its elements
                                              // must have one type.
                                              for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
                                                  TcxImageComboBoxItem* item = e->Properties()->Items()->Add();
                                                  item->SetValue(Variant(value));
                                                  item->SetDescription(text);
                                              }
                                          })
                 .Fires(PopupWays())
                 .Fires(ev::TcxCustomEditProperties_OnChange, {Pressed("Down", Qt::Key_Down)})
                 .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEditProperties_OnValidate},
                        {TypedThenLeft(QStringLiteral("t"))})
                 .Fires(ev::TcxCustomEdit_OnEditing, {Typed(QStringLiteral("t"))})
                 .NotFired(ev::TcxCustomTextEditProperties_OnNewLookupDisplayText, "an image combo box takes no new text")
                 .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, "an image combo box uses every navigation key")
                 .Then(FocusedByTab);
    return ListDropDown(k);
}

// The ellipsis is shown by the setup because it is the button at index 1 that the OnButtonClick
// way presses. That event is the MRU editor's own; the general OnButtonClick is marked as not
// fired by ListDropDown.
Kind MRUEditor()
{
    const Kind k = EditorKind<TcxMRUEdit>("MRU editor", 24,
                                    [](TcxMRUEdit* e, EveryEvent&) {
                                        e->Properties()->SetShowEllipsis(true);
                                        e->Properties()->SetLookupItems({"甲"});
                                    })
                 .Fires(TextWays(QStringLiteral("乙"), true))
                 .Fires(PopupWays())
                 .Fires(ev::TcxCustomMRUEditProperties_OnButtonClick, {ButtonClicked(1, "a click on its ellipsis button")})
                 .Fires(ev::TcxCustomMRUEditProperties_OnDeleteLookupItem,
                        {Act("a new text entered past the most items it keeps",
                             [](EveryEvent& t, Subject& s) {
                                 // The setup left one item in the list. With room for one,
                                 // entering a second text makes two, and the surplus item is
                                 // deleted, which is what OnDeleteLookupItem tells. The limit is
                                 // set here so that the other rows keep the default.
                                 static_cast<TcxMRUEdit*>(s.control)->Properties()->SetMaxItemCount(1);
                                 t.FocusSubject(s);
                                 t.Type(QStringLiteral("乙"));
                                 // The typed text joins the list only when it is entered, and
                                 // leaving the field does that.
                                 t.FocusOther();
                             })})
                 .NotFired(ev::TcxCustomEdit_OnAfterKeyDown, listKeys);
    return ListDropDown(k);
}

// A picture BLOB: its popup loads the picture (asking the graphic class), a pasted picture taken
// with Enter is stored (and told to OnAssignPicture).
Way PictureDropped(std::string how, bool paste)
{
    // `paste` chooses between two rows: false only drops the popup, true also puts a new picture
    // in and takes it.
    return Act(std::move(how), [paste](EveryEvent& t, Subject& s) {
        // The popup's kind is set by each way and not by the build, because the same editor serves
        // picture rows and memo rows. It must be set before F4, which builds the popup for it.
        static_cast<TcxBlobEdit*>(s.control)->Properties()->SetBlobEditKind(bekPict);
        // The picture has to be on the clipboard before the popup opens, since the paste key is
        // sent from inside it.
        if (paste)
            PictureOnClipboard();
        t.FocusSubject(s);
        t.DropDown(s.control, [paste](EveryEvent& t) {
            // The drop alone has loaded the picture, so nothing more is pressed; DropDown closes
            // the open popup with Esc.
            if (!paste)
                return;
            // Shift+Insert is the paste key; the Enter after it takes the picture and closes the
            // popup.
            t.Key(Qt::Key_Insert, Qt::ShiftModifier);
            t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        });
    });
}

// A memo BLOB: a text typed in its popup memo and taken with Ctrl+Enter is its new value.
Way MemoTaken(bool leave)
{
    // One gesture serves three events. OnEditing and OnEditValueChanged come by the time the text
    // is taken, so they use it without leaving; OnValidate comes when the focus goes and needs
    // `leave`.
    return Act(leave ? "a text typed in its popup memo, taken with Ctrl+Enter, then the focus leaving"
                     : "a text typed in its popup memo, taken with Ctrl+Enter",
               [leave](EveryEvent& t, Subject& s) {
                   static_cast<TcxBlobEdit*>(s.control)->Properties()->SetBlobEditKind(bekMemo);
                   t.FocusSubject(s);
                   t.DropDown(s.control, [](EveryEvent& t) {
                       t.Type(QStringLiteral("ab"));
                       // The memo's text is taken with Ctrl+Enter, where the picture popup above
                       // is taken with Enter alone.
                       t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                   });
                   // Runs after the popup has closed. If the handler has already freed the editor,
                   // the fixture's action does nothing.
                   if (leave)
                       t.FocusOther();
               });
}

// No text ways here, as the shown text cannot be typed; each value event gets a way through the
// popup instead. OnGetGraphicClass exists twice, on the editor and on its properties: the first
// gets a way, the second a reason.
Kind BlobEditor()
{
    return DropDown(EditorKind<TcxBlobEdit>("BLOB editor", 24)
                        .Fires(PopupWays())
                        .Fires(ev::TcxCustomBlobEdit_OnGetGraphicClass, {PictureDropped("F4 dropping its picture", false)})
                        .Fires(ev::TcxCustomBlobEditProperties_OnAssignPicture,
                               {PictureDropped("a picture pasted in its popup and taken with Enter", true)})
                        .Fires({&ev::TcxCustomEdit_OnEditing, &ev::TcxCustomEditProperties_OnEditValueChanged}, {MemoTaken(false)})
                        .Fires(ev::TcxCustomEditProperties_OnValidate, {MemoTaken(true)})
                        .Fires(ev::TcxCustomEdit_OnAfterKeyDown, {PageDown()})
                        .NotFired(ev::TcxCustomEditProperties_OnChange, "its text is the value's kind, not typed")
                        .NotFired(ev::TcxCustomTextEditProperties_OnNewLookupDisplayText,
                                  "its text is the value's kind: nothing typed is looked up")
                        .NotFired(ev::TcxCustomBlobEditProperties_OnGetGraphicClass, "asked in place only; a stand-alone editor asks its own")
                        .Then(FocusedByTab));
}

// A typed letter drops its popup (where it goes, with what follows it) instead of editing the text:
// its text comes from the input method where typing opens no popup.
Kind PopupEditor()
{
    return DropDown(EditorKind<TcxPopupEdit>("popup editor", 24,
                                             [](TcxPopupEdit* e, EveryEvent& t) {
                                                 // The popup's content. The form owns it, and it gets
                                                 // no parent here and is hidden, so it does not lie
                                                 // on the form before the popup takes it.
                                                 auto* panel = new TPanel(t.Form());
                                                 panel->SetBounds(0, 0, 120, 80);
                                                 panel->SetVisible(false);
                                                 e->Properties()->SetPopupControl(panel);
                                             })
                        .Fires(TextWays(QStringLiteral("ab"), true))
                        .Fires(PopupWays())
                        .Fires({&ev::TcxCustomEdit_OnEditing, &ev::TcxCustomEditProperties_OnChange},
                               {Act("an input-method commit where typing opens no popup", [](EveryEvent& t, Subject& s) {
                                   // With the immediate drop-down on, the committed text would
                                   // open the popup instead of changing the field. It is switched
                                   // off only for this way, before the focus goes in.
                                   static_cast<TcxPopupEdit*>(s.control)->Properties()->SetImmediateDropDown(false);
                                   t.FocusSubject(s);
                                   t.Commit(QStringLiteral("电表"));
                               })})
                        .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEditProperties_OnValidate},
                               {CommittedThenLeft()})
                        .Fires(ev::TcxCustomTextEditProperties_OnNewLookupDisplayText,
                               {Act("a new text committed where lookup items are, then the focus leaving", [](EveryEvent& t, Subject& s) {
                                   // A text counts as new only against a list that lacks it: the
                                   // list holds one item, and the text committed below is another.
                                   // Without lookup items there would be nothing to miss. The
                                   // lookup is made when the focus leaves.
                                   static_cast<TcxCustomTextEdit*>(s.control)->Properties()->SetLookupItems({"甲乙"});
                                   t.FocusSubject(s);
                                   t.Commit(QStringLiteral("电表"));
                                   t.FocusOther();
                               })}));
}

// ---- the buttons and boxes ----

Kind CheckBox()
{
    // The click is aimed near the left edge, where the box is, at half the height of 24. The
    // default point, the centre of the 220 pixel wide editor, would be far out in its empty
    // caption area.
    const Way click = ClickedAt("a click", {7, 12});
    return Plain(EditorKind<TcxCheckBox>("check box (toolkit)", 24)
                     .Fires(ev::TcxCustomEditProperties_OnChange,
                            {click, Pressed("the space bar", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "))})
                     .Fires({&ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEdit_OnEditing}, {click})
                     .Fires(ev::TcxCustomEditProperties_OnValidate, {Act("a click, then the focus leaving", [](EveryEvent& t, Subject& s) {
                                // The click changes the value, but validation waits until the
                                // focus leaves, so a click alone would not fire OnValidate.
                                t.ClickAt(s.control, {7, 12});
                                t.FocusOther();
                            })})
                     // Arrows are the form's keys between buttons (they move the focus); Page Down
                     // reaches the editor.
                     .Fires(ev::TcxCustomEdit_OnAfterKeyDown, {PageDown()})
                     .NotFired(ev::TControl_OnDblClick, "a check box takes a double click as a second click (no double-click style)"));
}

Kind RadioGroup()
{
    // Clicks the button itself and not the group, as the buttons cover most of it. The index
    // counts from 0, so 1 is the second item. The build selects none, so this click does change
    // the value. The lambda captures nothing, and the ways keep copies of it after this function
    // has returned.
    const auto second = [](EveryEvent& t, Subject& s) {
        TControl* b = static_cast<TcxRadioGroup*>(s.control)->RadioButton(1);
        t.ClickAt(b, {8, b->Height() / 2});
    };
    const char* const toItsButtons = "its buttons take the focus and hand the group their key downs only";
    // Not const like the other local kinds, because its ways are cleared below. That drops the
    // editor drags of EditorKind, while its two reasons, kept in a map of their own, stay.
    Kind k = EditorKind<TcxRadioGroup>("radio group", 90, [](TcxRadioGroup* e, EveryEvent&) {
        e->Properties()->AddItem("甲");
        e->Properties()->AddItem("乙");
    });
    // The pointer acts on the group's own frame (its buttons cover the rest), as the common ways do.
    k.ways.clear();
    // The build wrapper moves the pointer's place to the bottom left of the frame, {2, 88} for a
    // height of 90, for every way that uses the subject's point. The focus comes by Tab, as a
    // click on the frame would reach none of the buttons.
    return Plain(k.Then([](EveryEvent& t, Subject& s) {
                      s.point = {2, s.control->Height() - 2};
                      FocusedByTab(t, s);
                  })
                     .Fires({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomEditProperties_OnEditValueChanged,
                             &ev::TcxCustomEdit_OnEditing},
                            {Act("a click on its second button", second)})
                     .Fires(ev::TcxCustomEdit_OnAfterKeyDown, {Act("Down", [second](EveryEvent& t, Subject& s) {
                                // The click gives the focus to the second button, and that button
                                // hands the key down on to the group, which then asks
                                // OnAfterKeyDown.
                                second(t, s);
                                t.Key(Qt::Key_Down);
                            })})
                     .Fires(ev::TcxCustomGroupBox_OnCustomDraw, {Repainted()})
                     .NotFired(ev::TcxCustomEditProperties_OnValidate, radioNotValidated)
                     .NotFired({&ev::TWinControl_OnKeyUp, &ev::TWinControl_OnKeyPress}, toItsButtons)
                     .NotFired(ev::TcxControl_OnFocusChanged, "the focus goes to its buttons; the group's own window never holds it"));
}

Kind Image()
{
    // Cutting empties the picture, so it changes the value without a popup or the clipboard being
    // prepared. That works only because the setup gave the image an 8 x 8 bitmap; an empty image
    // would have nothing to cut.
    const Way cut = Pressed("Shift+Delete (cut)", Qt::Key_Delete, Qt::ShiftModifier);
    return Plain(
        EditorKind<TcxImage>("image", 80, [](TcxImage* e, EveryEvent&) { e->Picture()->Bitmap()->SetSize(8, 8); })
            .Fires({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomEditProperties_OnEditValueChanged, &ev::TcxCustomEdit_OnEditing},
                   {cut})
            .Fires(ev::TcxCustomEditProperties_OnValidate, {Act("Shift+Delete (cut), then the focus leaving", [](EveryEvent& t, Subject& s) {
                       // The cut alone stores the change; validation comes when the focus leaves.
                       t.FocusSubject(s);
                       t.Key(Qt::Key_Delete, Qt::ShiftModifier);
                       t.FocusOther();
                   })})
            .Fires(ev::TcxCustomEdit_OnAfterKeyDown, {PageDown()})
            .Fires(ev::TcxCustomImageProperties_OnCustomClick, {Act("the Custom item of its own menu", [](EveryEvent& t, Subject& s) {
                       // Its own menu shows where it has no popup menu of the host's.
                       auto* image = static_cast<TcxImage*>(s.control);
                       // The table gave the image a popup menu, and a host's menu goes before the
                       // image's own, so it is taken away first.
                       image->SetPopupMenu(nullptr);
                       TcxPopupMenuLayout* layout = image->Properties()->PopupMenuLayout();
                       // The set is a copy: including the custom item changes only the copy, and
                       // it takes effect when it is handed back to the layout below.
                       TcxPopupMenuItems items = layout->MenuItems();
                       items.Include(pmiCustom);
                       layout->SetMenuItems(items);
                       // The custom item comes last.
                       t.ChooseFromMenus([](TPopupMenu* menu) -> TMenuItem* {
                           // With n items the last has index n - 1; an empty menu gives null, so
                           // that index -1 is never asked for. The choice is installed before the
                           // right click because the menu opens during that click.
                           const int n = menu->Items()->Count();
                           return n > 0 ? menu->Items()->Items(n - 1) : nullptr;
                       });
                       t.FocusSubject(s);
                       t.ClickAt(s, Qt::RightButton);
                   })})
            // The picture is handed over when the pasted value is validated: on leaving.
            .Fires(ev::TcxCustomImageProperties_OnAssignPicture, {PicturePasted(true)})
            .Fires(ev::TcxCustomImage_OnGetGraphicClass, {PicturePasted()})
            .NotFired(ev::TcxCustomImageProperties_OnGetGraphicClass,
                      "a stand-alone image asks its own OnGetGraphicClass; the properties' one is asked in a grid only (its cells, its "
                      "editor in place)"));
}

// Built as an editor, so the value, key and focus events of the editor classes are all rows here,
// and most need a reason rather than a way.
Kind GroupBox()
{
    return Plain(EditorKind<TcxGroupBox>("group box", 90, [](TcxGroupBox* e, EveryEvent&) { e->SetCaption("分组"); })
                     .Fires(ev::TcxCustomGroupBox_OnCustomDraw, {Repainted()})
                     .Fires(ev::TMenuItem_OnClick, {RightClicked("its popup menu's item, taken after a right click")})
                     .NotFired({&ev::TcxCustomEditProperties_OnChange, &ev::TcxCustomEditProperties_OnEditValueChanged,
                                &ev::TcxCustomEditProperties_OnValidate, &ev::TcxCustomEdit_OnEditing},
                               "a group box has no value")
                     .NotFired({&ev::TcxCustomEdit_OnAfterKeyDown, &ev::TWinControl_OnEnter, &ev::TWinControl_OnExit,
                                &ev::TWinControl_OnKeyDown, &ev::TWinControl_OnKeyUp, &ev::TWinControl_OnKeyPress,
                                &ev::TcxControl_OnFocusChanged},
                               "a group box takes no focus")
                     .NotFired(ev::TControl_OnMouseWheel, wheelToFocus));
}

Kind Button()
{
    // Not made by EditorKind: a button has no properties object, so it is its own only holder, and
    // it gets none of the editor drags but keeps the common ones.
    return Kind("button (toolkit)",
                [](EveryEvent& t) {
                    auto* b = new TcxButton(t.Form());
                    b->SetParent(t.Form());
                    b->SetBounds(10, 10, 100, 26);
                    b->SetCaption("确定");
                    return Subject{b, {{b}}};
                })
        .Fires(ev::TcxCustomButton_OnDropDownMenuPopup, {Act("a click on a drop-down button", [](EveryEvent& t, Subject& s) {
                   auto* b = static_cast<TcxButton*>(s.control);
                   // Made in the action, so the other rows test a plain button. The menu has no
                   // items: the event comes as it is about to show, so nothing needs choosing.
                   // Kind and menu must both be set before the click.
                   auto* menu = new TPopupMenu(t.Form());
                   b->SetKind(cxbkDropDown);
                   b->SetDropDownMenu(menu);
                   t.ClickAt(s);
               })})
        .Fires(ev::TcxCustomButton_OnGetDrawParams, {Repainted()})
        .NotFired(ev::TControl_OnDblClick, twoClicks)
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

Kind RadioButton()
{
    return Kind("radio button (toolkit)",
                [](EveryEvent& t) {
                    auto* b = new TcxRadioButton(t.Form());
                    b->SetParent(t.Form());
                    b->SetBounds(10, 10, 140, 24);
                    b->SetCaption("单选");
                    Subject s{b, {{b}}};
                    // Half the height of 24, and 8 pixels from the left where the round mark is,
                    // in place of the centre at {70, 12}.
                    s.point = {8, 12};
                    return s;
                })
        .NotFired(ev::TControl_OnDblClick, twoClicks)
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

// Next held: the press clicks nothing, the repeat clicks (and the handler frees on it).
Way NextHeld()
{
    // Keeps the default of freeing on the first call, unlike the held up button of the spin
    // editor: there the press is already call 1, here the first call is the repeat's.
    return Act("its Next held (freed on the first repeat)", [](EveryEvent& t, Subject& s) {
        // The pointer comes onto the button before the press, as the window system tells of it.
        vcl::input::InjectMouse(WM_MOUSEMOVE, s.control->ClientToScreen(s.point), 0);
        t.HoldAt(s.control, s.point);
    });
}

// Three objects carry its events: the navigator, its collection of buttons and the Next button
// alone. One click on Next therefore fires both the collection's OnButtonClick and that button's
// OnClick, each hooked in its own row.
Kind Navigator()
{
    const char* const noFocusHere = "a navigator takes no focus";
    return Kind("navigator",
                [](EveryEvent& t) {
                    auto* nav = new TcxNavigator(t.Form());
                    nav->SetParent(t.Form());
                    nav->SetBounds(10, 10, 300, 25);
                    // Gives the navigator something to move through. With 3 records there is one
                    // to go to from the first, so Next has work to do; the grid gets no parent and
                    // never shows.
                    auto* grid = new fbtest::HostGrid(t.Form());
                    grid->DataController()->SetRecordCount(3);
                    nav->SetControl(grid);
                    // The button's bounds read below are the result of this calculation, so it
                    // must come after the control is set and before the point is taken.
                    nav->ViewInfo()->Calculate();
                    Subject s{nav, {{nav}, {nav->Buttons()}, {nav->Buttons()->Next()}}};
                    // The point is the centre of Next, in the navigator's client pixels; the
                    // clicks, the right click and the hold all use it.
                    s.point = Centre(nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Next())->ButtonBounds);
                    return s;
                })
        .Fires(ev::TcxCustomNavigatorButtons_OnButtonClick, {Clicked("a click on a button"), NextHeld()})
        .Fires(ev::TcxNavigatorButton_OnClick, {Clicked("a click on that button"), NextHeld()})
        .Fires(ev::TMenuItem_OnClick, {RightClicked("its popup menu's item, taken after a right click")})
        .NotFired(ev::TControl_OnDblClick, "its buttons take a double click as a second click")
        .NotFired({&ev::TWinControl_OnEnter, &ev::TWinControl_OnExit, &ev::TWinControl_OnKeyDown, &ev::TWinControl_OnKeyUp,
                   &ev::TWinControl_OnKeyPress, &ev::TcxControl_OnFocusChanged},
                  noFocusHere)
        .NotFired(ev::TControl_OnMouseWheel, wheelToFocus)
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

} // namespace

// The kinds' functions are local to this file, so one that is not listed here gives the table no
// rows. The order of the list is the order of the rows in this layer.
std::vector<Kind> EditorKinds()
{
    return {TextEditor(),  MaskEditor(),    ButtonEditor(), SpinEditor(), TimeEditor(),  CurrencyEditor(),
            CalculatorEditor(), DateEditor(), ComboBox(),   FixedListComboBox(), ImageComboBox(), MRUEditor(),
            BlobEditor(),  PopupEditor(),   HyperLinkEditor(), Memo(),    CheckBox(),    RadioGroup(),
            Image(),       GroupBox(),      Button(),       RadioButton(), Navigator()};
}

} // namespace lifetime
