#pragma once
// The one place where Qt's input events become window messages, in the order the design's
// system produces them:
// - mouse: our own double-click detection (second press of the same button on the same window
//   within the double-click time and square gives WM_xBUTTONDBLCLK), the capture (a captured
//   window gets every mouse message; taking the capture away sends WM_CAPTURECHANGED), and
//   CM_MOUSEENTER / CM_MOUSELEAVE when the control under the pointer changes (none while the
//   capture is held);
// - keys: WM_KEYDOWN goes to the focus window through the hooks and the application's
//   preprocessing (CN_KEYDOWN, dialog keys); when that leaves it, WM_CHAR is queued (one per
//   UTF-16 unit of the key's text) and WM_KEYDOWN is dispatched; posted messages are handled
//   before a key, as the system retrieves them before input, and the key goes to the window that
//   has the focus after them; a held key repeats its key-down;
// - focus: WM_KILLFOCUS to the old window, WM_SETFOCUS to the new one;
// - input methods: a composition belongs to the window whose peer the input method's events were
//   sent to, and it ends there: before a press anywhere, a focus change or the window's
//   deactivation the input method is asked to commit (FinishComposition), what it commits is
//   typed where the composition was, and a composition it does not commit is dropped.
#include "platform/vcl/Controls.h"

#include <functional>

class QEvent;
class QMouseEvent;
class QKeyEvent;
class QInputMethodEvent;
class QWheelEvent;
class QWidget;

namespace vcl {
class TWidgetPeer;

namespace input {

void MouseEvent(TWidgetPeer* peer, QMouseEvent* e);
void WheelEvent(TWidgetPeer* peer, QWheelEvent* e);
void KeyEvent(TWidgetPeer* peer, QKeyEvent* e);
// An input method's preedit and commit, to the window of the peer the event was sent to (the
// focus may have moved on meanwhile): WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (GCS_COMPSTR
// while composing, GCS_RESULTSTR with the commit), WM_IME_ENDCOMPOSITION when the preedit is
// gone. The default handling of the commit's message queues one WM_CHAR per UTF-16 unit of the
// committed text (typed at once when a new composition follows the commit in the same event,
// before that composition shows); a window that takes the result string itself types none.
// Committed text is text: control characters in it are not typed.
void InputMethodEvent(TWidgetPeer* peer, QInputMethodEvent* e);
// Input that waited in the queue (a look-ahead took it) goes where it would go were it handled
// when it is taken out, after the messages posted before it: a key to the window that has the
// focus then (a character before it opened an editor), a mouse message to the window that took
// the capture meanwhile (the press before it did), at its own screen point.
void RouteQueuedInput(MSG& msg);
// The composition string (GCS_COMPSTR) or the last result string (GCS_RESULTSTR).
std::u16string CompositionString(unsigned which);
// Queues the last result string to the window as typed characters: the default handling of
// WM_IME_COMPOSITION with GCS_RESULTSTR.
void PostResultCharacters(HWND wnd);
// The window whose composition is open (null when none is).
HWND ComposingWindow();
// Ends an open composition in its own window, before input goes anywhere else: the input method
// is asked to commit, its commit is typed where the composition was; when it commits nothing the
// composition is dropped (the window's text and selection stay as they were).
void FinishComposition();
// How the input method is asked to commit: Qt's QInputMethod::commit() (the input method answers
// with a QInputMethodEvent to the focus widget, or drops its text). Tests put an input method of
// their own here; the old request is returned.
using CommitRequest = std::function<void()>;
CommitRequest SetCommitRequest(CommitRequest request);
// The pointer left the peer's window for a place outside our windows.
void PointerLeftWindow(TWidgetPeer* peer);
// The peer's top-level window was activated or deactivated by the window system.
void WindowActivation(TWidgetPeer* peer, bool active);
// Whether the handlers of a window's activation notice run now. Qt reads the window that was
// active before once the notices are told: no top-level window may be deleted until then.
bool ActivationNoticeRuns();
// Qt activated a window that went or hid (its control freed or its window hidden since, its
// notice came late): the window system would hand the activation to another window of the
// program. The forms say how (`SetGoneWindowActivated`); called outside Qt's notices.
void GoneWindowActivated();
void SetGoneWindowActivated(std::function<void()> handOn);
// A drop-down that holds the activation (a frameless window of ours owned by another window, told
// active) keeps it against an activation of a window under it (its owner's form, and that one's
// owner...) that nothing of the user's or the program's explains: the window system may answer an
// old request as it maps the drop-down, and tell the form under it active between two notices of
// the drop-down's own. Explained is what follows a press or a key anywhere in the program, or an
// activation the program asked for (`AskActivation`) of another window than the drop-down, since
// the drop-down was told active. Such a notice is withheld (neither the form's activation nor the
// drop-down's deactivation is told) until Qt's activation moves on: back to the drop-down (nothing
// is told), or to another window, or none (the drop-down is told its deactivation then). The peer
// of a top-level window asks for each activation notice it gets which window to tell: itself, the
// drop-down, or none (null).
TWidgetPeer* ActivationNoticeFor(TWidgetPeer* peer);
// A press or a key of the user, in any window of the program.
void NoteUserInput();
// Whether Qt holds `window` active while a drop-down keeps the activation against it.
bool ActivationWithheld(const QWidget* window);
// The program asks the window system to activate `window`.
void AskActivation(QWidget* window);
// Whether `window` is a drop-down the program showed or asked the window system to activate that
// is not yet told active: the window system's answer is on its way (under X it comes in its own
// time), and what happens meanwhile (a press elsewhere) is to be taken as if it held it.
bool ActivationAwaited(const QWidget* window);
// The drop-down that holds the window system's pointer while it stands with no capture
// (`vcl::GrabMouseFor`): the list that never takes the activation shown last over the active
// program; else the drop-down that holds the activation (told so, shown, its form the active
// one), or the one shown whose activation the window system has yet to answer.
TWidgetPeer* DropDownHoldingThePointer();
// A drop-down that kept the activation against such a notice hid: the window Qt holds active is
// told it is active, and the drop-down that it is not, as the window system's notices would tell.
void DropDownHid(TWidgetPeer* dropDown);
// The window system closes `window` (its close box, the window manager's close): while a window
// it owns holds the activation, `window` is activated first, as the press on its close box would
// activate it, so that what stands over it (a drop-down) is deactivated and closes before it.
void ActivateToClose(QWidget* window);
// A top-level window of ours was shown. A drop-down shown (or a list of ours that never takes the
// activation) starts afresh what explains a change of the activation while it stands (`LossHeld`).
void WindowShown(QWidget* window);
// A loss of the activation nothing explains while a drop-down just shown stands (shown or told
// active, no press, key or activation request of the program since; a list that never takes the
// activation counts too): the window manager may take the activation from the program, or from
// the drop-down's form, for a moment as it maps the drop-down. The loss is held and weighed once,
// after what is queued at the next rest of the event loop: taken back by then, it is never told;
// standing still, it is told then as Qt told it. `LossHeld(peer)` asks it for the notice of a
// top-level window Qt tells while no window of ours is active (true: not told now);
// `LossHeld(nullptr)` for the program's deactivation.
bool LossHeld(TWidgetPeer* peer);
// At a turn of the event loop with no dispatch running: the form Qt holds active is told so (as a
// notice of the window system would tell it) when the program holds it inactive or its focus
// nowhere, whatever order the window system's notices came in.
void AgreeAtRest();

// Input of every kind reaches no disabled window, nor a window inside one: what is meant for such
// a window goes to the window its outermost disabled part stands in (as the window system finds
// no disabled window at a point, and the mouse there is its parent's), and to none when that part
// is a form. Null when no window takes it; a window we do not know keeps it.
HWND EnabledWindowFor(HWND wnd);
// The window that takes a character (WM_CHAR, WM_SYSCHAR, their dead keys) queued for `wnd`, judged
// as it is taken out of the queue: a key's characters wait behind what was posted before them, and
// the window they were meant for may have been disabled meanwhile; they follow the enabled rule
// above. The characters of a word the input method is asked to finish go where it was composed
// (a modal dialog that opened may have disabled that field's form). Null: nobody takes them.
HWND CharacterTarget(HWND wnd);

// Input injection for tests and for code that synthesises input: screen coordinates.
void InjectMouse(UINT msg, const TPoint& screen, unsigned keys = 0);
// A key press with the characters it types (UTF-8); WM_KEYUP when down is false.
void InjectKey(std::uint16_t vk, bool down, const std::string& text = {});

// Whether a mouse button is held: our record of the buttons, corrected by the window system's (a
// release taken by a dialog of Qt's own, or made over a window that went, reached no window of ours).
bool MouseButtonHeld();

// The mouse mode ends: a loop of its own begins (a modal form or box, ours or Qt's, a menu, a
// popup's own loop), as the window system ends the mouse mode when a modal window opens, or a
// window, or the program, loses the activation, or the program disables a window (`within`: only
// what lies inside that control, the control itself included).
// The mouse belongs to nobody after it. The control holding the capture, windowed or painted, is
// told to end its mode (WM_CANCELMODE) and loses the capture, told by WM_CAPTURECHANGED, whatever
// it does with the cancel; so is each control whose press is held (one that follows its press
// without the mouse, a spin button repeating; a right or middle press). Each such press gets its
// one release (see MouseButtonReaches): a press it was tracking is over, and the box's buttons
// take the clicks meant for them. A control a cancel under way ends already (its handling of the
// cancel disables it or its form, or asks for the cancel itself) is left to that cancel: each is
// told once.
void CancelMouseMode(const TControl* within = nullptr);
// A control begins to go (its Free, or its owner's): the controls inside it that outlive it (a
// child it does not own, owned by nobody or by what stays) end their modes as above, told, while
// nothing of it counts as going yet. What goes with it is told nothing (TControl::GoesWith).
void CancelMouseModeOutliving(const TControl* going);

// A drag (or another mode a press starts) is starting from `control`: its start runs the program's
// handler, which may end the press the mode would stand on (hide, disable or free the control,
// take it out of its window, cancel the mouse mode, run a loop that takes the release). Made on
// the stack before that handler runs, it notes the press's end while it stands: a cancelled mouse
// mode reaching the control (which hiding, disabling and taking it out of its window all do), a
// release reaching it, the button held when it was made going up, or the control going. The press
// may be another control's, which hands the mode to this one (an item dragged out of a list starts
// the drag of the list's owner): the same ends reaching the control the user pressed end it too.
// Whoever starts the mode asks `Stands()` before taking the capture: false, the mode ends as a
// cancel instead of following a pointer with no press.
class StartingMode {
public:
    explicit StartingMode(const TControl* control);
    ~StartingMode();
    StartingMode(const StartingMode&) = delete;
    StartingMode& operator=(const StartingMode&) = delete;

    bool Stands() const;
    // Bookkeeping of the input layer: the press this start stands on ended.
    void PressEnded() { ended_ = true; }
    const TControl* Control() const { return control_; }
    // The control was freed meanwhile (its start stands no more, and it is not looked at).
    bool Gone() const { return !alive_; }
    // The control that took the press, when it is not Control() (null when it is, or it went).
    const TControl* Pressed() const { return pressedAlive_ ? pressed_ : nullptr; }

private:
    const TControl* control_;
    vcl::Alive alive_;
    const TControl* pressed_ = nullptr;
    vcl::Alive pressedAlive_;
    bool held_;
    bool ended_ = false;
};

// One press, one release, for every button. The record of each held press (the control that took
// it, windowed or painted, and its button) is what a cancelled mouse mode and the button's own
// release both consult: whichever comes first gives the press its release and clears the record.
// A release made up for a cancelled press comes at (0x7FFF, 0x7FFF), away from every part of the
// control: it clicks nothing, pairs with no later press as a double click and asks for no context
// menu. A press whose mode is cancelled while its own handling runs (its handler opened the box)
// keeps its release until the handling ends, so that what the rest of the press began ends with
// it; a press whose release a loop took meanwhile gets it then.
//
// A button's message reaches `control` (TControl::WndProc). A press (or double click) of a button
// the user holds is noted as the control's; a press the control hands on while the button is held
// (a drop-down's button to its list) is the other control's too. False for the button's own
// release of a press that had its release already, made up when its mode was cancelled: the
// control takes nothing then.
bool MouseButtonReaches(TControl* control, UINT msg);
// `control`, which held the mouse, had its mode cancelled: its held presses get their release now,
// unless the press is still being handled. Its handlers may free the control.
void EndPressesOf(TControl* control);
// Whether the release of this button message being handled is one made up for a cancelled press.
bool ReleaseMadeUp(UINT msg);

// Re-evaluates the control under the pointer (after a move, a capture change, a control hidden).
void TrackMouseControl(const TPoint& screen);
TControl* MouseControl();

// Bookkeeping for the control layer.
//
// Whether `control` is `c` or lies inside it: a child of it, or owned by it (a popup).
bool Inside(const TControl* control, const TControl* c);
// A control that will not live on takes no further part in a drag: a drag it (or a control
// inside it) is the source of is cancelled; a target inside it is dropped from the drag before
// anything else asks it; a drag whose object carries it now is over, its end posted
// (DragDrop.cpp).
void DragParticipantGoing(const TControl* control);
// The mouse capture changed hands: a drag whose source no longer holds it (a modal window took
// it, the window lost the activation, a WM_CANCELMODE) ends without a drop (DragDrop.cpp).
void DragCaptureChanged();
// Whether a cancel of the mouse mode under way ends `control`'s mode: a mode its handlers begin
// for that control would not outlive the cancel (DragDrop.cpp ends such a drag at once).
bool EndingMouseMode(const TControl* control);
void ControlDestroying(TControl* control);
void RaisePeer(TWinControl* control);
// Forgets the last click, so that the next press is never a double click.
void ResetClickCount();

// Qt key to virtual key (0 when there is none).
std::uint16_t VirtualKeyOf(int qtKey);

} // namespace input
} // namespace vcl
