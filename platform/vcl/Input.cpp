#include "platform/vcl/Input.h"
#include "platform/vcl/LateCommit.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/CaptureLoss.h"
#include "platform/vcl/Desktop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keys.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/QueuedInput.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/SystemFacade.h"
#include "platform/vcl/Unwatched.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace vcl::input {

HWND EnabledWindowFor(HWND wnd)
{
    TWinControl* c = wnd ? FindControl(wnd) : nullptr;
    if (!c)
        return wnd;
    TWinControl* taker = c;
    for (TWinControl* p = c; p; p = p->Parent())
        if (!p->Enabled())
            taker = p->Parent();
    return taker == c ? wnd : (taker && taker->HandleAllocated() ? taker->Handle() : nullptr);
}

namespace {

// A control pointer that knows when its control died.
struct ControlRef {
    TControl* control = nullptr;
    vcl::Alive alive;

    void Set(TControl* c)
    {
        control = c;
        alive = vcl::Alive(c);
    }
    TControl* Get() const { return alive ? control : nullptr; }
};

struct ClickState {
    HWND wnd = nullptr;
    UINT downMsg = 0;
    std::uint32_t time = 0;
    TPoint pt;
    bool wasDouble = false;
};

// A control that took a press of a button and has had no release for it yet.
struct PressTaken {
    unsigned press = 0;   // which press (numbered as they come)
    int button = 0;       // 0 left, 1 right, 2 middle
    ControlRef taker;
    // Its release was made up when its mode was cancelled, while the user still holds the button:
    // the button's own release is the press's no more.
    bool given = false;
};

// A press being handled.
struct PressInHand {
    int button = 0;
    unsigned press = 0;
};

// A release being handled: the press it ends, or none for one made up for a cancelled press.
struct ReleaseInHand {
    int button = 0;
    unsigned press = 0;
    bool madeUp = false;
};

struct InputState {
    HWND focus = nullptr;
    HWND capture = nullptr;
    ControlRef captureControl;
    // One press, one release (MouseButtonReaches): the records of the held presses, each button's press
    // from its press to its release (0: none), the presses whose handling runs and the releases
    // being handled, innermost last.
    std::vector<PressTaken> taken;
    unsigned pressOf[3] = {};
    unsigned lastPress = 0;
    std::vector<PressInHand> pressesInHand;
    std::vector<ReleaseInHand> releasesInHand;
    // Loops of its own begun (CancelMouseMode): input that came while one ran was that loop's.
    unsigned loopsBegun = 0;
    ControlRef mouseControl;
    ClickState lastClick;
    // The input method's state: the window whose composition is open, its text, the last result.
    HWND composing = nullptr;
    std::u16string composition;
    std::u16string result;
    bool finishing = false;
    HWND finishingIn = nullptr;   // the window whose composition is being finished
    // The window whose composition the input method was asked to commit and did not: it may still
    // answer there, late, until it sends anything else.
    HWND owed = nullptr;
    bool deliveringIme = false;   // an input method's event is being handed to its window
    CommitRequest commitRequest;
    // The buttons held whose press Qt's record of the window system's buttons saw too.
    Qt::MouseButtons seenByQt;
    // The controls whose mouse mode a cancel under way is ending (EndingMode), outermost first.
    std::vector<ControlRef> ending;
    // The modes starting from a press (StartingMode), innermost last.
    std::vector<StartingMode*> starting;
};

InputState& St()
{
    static InputState s;
    return s;
}

// The press a starting mode stands on ended for each start from a control the cancel ends.
template <class Ends>
void PressEndedAt(const Ends& ends)
{
    for (StartingMode* m : St().starting)
        if (ends(m->Gone() ? nullptr : m->Control()) || ends(m->Pressed()))
            m->PressEnded();
}

bool IsDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

// The buttons' messages come in threes (down, up, double click): left, right, middle.
bool IsButtonMessage(UINT m) { return m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK; }
int ButtonOf(UINT m) { return int(m - WM_LBUTTONDOWN) / 3; }
bool IsUp(UINT m) { return IsButtonMessage(m) && (m - WM_LBUTTONDOWN) % 3 == 1; }
UINT UpOf(int button) { return WM_LBUTTONUP + 3 * button; }

HWND LiveHandle(TWinControl* c) { return c && c->HandleAllocated() ? c->Handle() : nullptr; }

// The double click rule: the same button on the same window, within the double-click time and
// the double-click square of the first press; a third press starts over.
UINT CountClick(HWND target, UINT msg, const TPoint& screen)
{
    auto& last = St().lastClick;
    auto& sys = System();
    const std::uint32_t now = sys.GetTickCount();
    const int cx = sys.GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int cy = sys.GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool isDouble = !last.wasDouble && last.wnd == target && last.downMsg == msg &&
                          now - last.time <= sys.GetDoubleClickTime() &&
                          std::abs(screen.X - last.pt.X) <= cx && std::abs(screen.Y - last.pt.Y) <= cy;
    last = {target, msg, now, screen, isDouble};
    return isDouble ? msg + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN) : msg;
}

UINT DownOf(UINT msg)
{
    return msg >= WM_LBUTTONDBLCLK && msg <= WM_MBUTTONDBLCLK && (msg - WM_LBUTTONDOWN) % 3 == 2
               ? msg - (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN)
               : msg;
}

int ButtonKeyOf(UINT down)
{
    return down == WM_LBUTTONDOWN ? VK_LBUTTON : down == WM_RBUTTONDOWN ? VK_RBUTTON : VK_MBUTTON;
}

bool ButtonHeld(int button) { return System().GetKeyState(ButtonKeyOf(WM_LBUTTONDOWN + 3 * button)) < 0; }

Qt::MouseButton QtButtonOf(UINT down)
{
    return down == WM_LBUTTONDOWN ? Qt::LeftButton : down == WM_RBUTTONDOWN ? Qt::RightButton : Qt::MiddleButton;
}

bool InHand(unsigned press)
{
    const auto& in = St().pressesInHand;
    return std::any_of(in.begin(), in.end(), [press](const PressInHand& p) { return p.press == press; });
}

// The press a button's press or release reaching a control belongs to (a release that is not the
// button's own: one the program sends): the innermost press of the button being handled, also
// when a loop in it took its release before the press reached the control; else the button's
// press while the user holds it. 0: none, as for a press the program makes up on its own.
unsigned CurrentPress(int button)
{
    const auto& in = St().pressesInHand;
    const auto it = std::find_if(in.rbegin(), in.rend(), [button](const PressInHand& p) { return p.button == button; });
    if (it != in.rend())
        return it->press;
    return ButtonHeld(button) ? St().pressOf[button] : 0;
}

// Our record of the buttons sees only the releases that reach our windows: one taken by a window
// of Qt's own (a message box, the file dialog), dropped by Qt while such a dialog is modal, or
// made over a window that hid meanwhile (a popup closed by the press) never does, and the button
// would count as held until the next press (a radio button entered by Tab would not check
// itself). Qt's record of the window system's buttons sees every one: for a press it saw too,
// its word that the button is up counts.
void ForgetReleasedButtons()
{
    auto& s = St();
    const Qt::MouseButtons qt = QGuiApplication::mouseButtons();
    for (UINT down : {UINT(WM_LBUTTONDOWN), UINT(WM_RBUTTONDOWN), UINT(WM_MBUTTONDOWN)}) {
        const Qt::MouseButton b = QtButtonOf(down);
        if ((s.seenByQt & b) && !(qt & b)) {
            s.seenByQt &= ~b;
            System().SetKeyDown(ButtonKeyOf(down), false);
        }
    }
}

// A double click is a press of its button too. A press that comes with `releasedMeanwhile` is
// one whose release the window system has already handed out: it waited while a loop of its own
// ran in the program (a mouse hook closed a popup whose handler showed a box), and that loop took
// the release. The button is up, whatever the press says.
void SetButtonState(UINT msg, bool releasedMeanwhile)
{
    const UINT button = DownOf(msg);
    const bool down = button == WM_LBUTTONDOWN || button == WM_RBUTTONDOWN || button == WM_MBUTTONDOWN;
    if (!down && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP)
        return;
    const UINT press = down ? button : msg - 1;
    const Qt::MouseButton b = QtButtonOf(press);
    auto& s = St();
    if (down && (QGuiApplication::mouseButtons() & b))
        s.seenByQt |= b;
    else
        s.seenByQt &= ~b;
    System().SetKeyDown(ButtonKeyOf(press), down && !releasedMeanwhile);
}

// The innermost release of the button being handled; null when none is.
const ReleaseInHand* ReleaseOf(int button)
{
    const auto& in = St().releasesInHand;
    const auto it = std::find_if(in.rbegin(), in.rend(), [button](const ReleaseInHand& r) { return r.button == button; });
    return it != in.rend() ? &*it : nullptr;
}

// The record of `press` taken by `control`; end() when there is none.
std::vector<PressTaken>::iterator TakenBy(unsigned press, const TControl* control)
{
    auto& taken = St().taken;
    return std::find_if(taken.begin(), taken.end(),
                        [&](const PressTaken& t) { return press && t.press == press && t.taker.Get() == control; });
}

// The release made up for a press whose mode was cancelled, or whose release a loop took: away
// from every part of the control, so that it clicks nothing, and no half of a double click.
// Its handlers may free the control.
void GiveRelease(TControl* control, int button)
{
    auto& s = St();
    s.lastClick = {};
    if (button == 0)
        control->ControlState.Exclude(csClicked);
    s.releasesInHand.push_back({button, 0, true});
    const UndoScope handled(Unwatched(), [&s] { s.releasesInHand.pop_back(); });
    control->Perform(UpOf(button), 0, MakeLParam(0x7FFF, 0x7FFF));
}

// The cancel reaches the control itself, windowed or painted (a painted control holds the mouse
// through its parent's window, which would not pass the cancel on).
void SendCancel(TControl* control)
{
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
        SendMessage(w->Handle(), WM_CANCELMODE);
    else
        control->Perform(WM_CANCELMODE);
}

// One cancel of the mouse mode. Each control it ends (the capture holder, each control whose press
// is held) is ending its mode while the cancel runs: what that control's handling of the cancel
// or of its made-up release asks again (a handler that disables it or its parent, or that ends
// the mode itself) is answered by the cancel under way, which tells the control once, not by
// another, which would tell it again, without end. Cancels nest: an inner one ends first.
class EndingMode {
public:
    EndingMode() : mark_(St().ending.size()) {}
    ~EndingMode()
    {
        auto& e = St().ending;
        e.erase(e.begin() + std::ptrdiff_t(std::min(mark_, e.size())), e.end());
    }
    EndingMode(const EndingMode&) = delete;
    EndingMode& operator=(const EndingMode&) = delete;

    // Whether a cancel under way (this one or one around it) ends `c`.
    static bool Ending(const TControl* c)
    {
        const auto& e = St().ending;
        return c && std::any_of(e.begin(), e.end(), [c](const ControlRef& r) { return r.Get() == c; });
    }
    // Whether this cancel ends `c` already.
    bool Ends(const TControl* c) const
    {
        const auto& e = St().ending;
        return c && std::any_of(e.begin() + std::ptrdiff_t(std::min(mark_, e.size())), e.end(),
                                [c](const ControlRef& r) { return r.Get() == c; });
    }
    // This cancel takes `c` to end; false when a cancel under way ends it already.
    bool Take(TControl* c)
    {
        if (Ending(c))
            return false;
        ControlRef r;
        r.Set(c);
        St().ending.push_back(std::move(r));
        return true;
    }

private:
    std::size_t mark_;
};

// The control holding the mouse, windowed or painted, ends its mode, and the mouse is nobody's,
// whatever it did with the cancel. `inside` says which holders end here. A holder a cancel under
// way ends already is left to it.
template <class Inside>
void CancelCapture(const Inside& inside, EndingMode& mode)
{
    HWND capture = GetCapture();
    if (!capture)
        return;
    TControl* holder = St().captureControl.Get();
    if (!holder)
        holder = FindControl(capture);
    if (!inside(holder))
        return;
    if (holder && !mode.Take(holder))
        return;
    if (holder)
        SendCancel(holder);
    if (GetCapture())
        ReleaseCapture();
}

// `press`, released where no control that took it saw the release, has its release made up at
// each such control. Their handlers may free them.
void EndReleasedPress(int button, unsigned press)
{
    auto& s = St();
    for (;;) {
        const auto it = std::find_if(s.taken.begin(), s.taken.end(), [press](const PressTaken& t) { return press && t.press == press; });
        if (it == s.taken.end())
            break;
        TControl* c = it->taker.Get();
        s.taken.erase(it);
        if (c)
            GiveRelease(c, button);
    }
}

// A press's handling ended. A press whose button was released meanwhile (its handler ran a loop,
// a modal box, that took the release, or the release came before the press reached its window)
// gets its release now, at each control that took it and had none: what the rest of the press
// began (a sizing, a thumb drag, a held spin button, with or without the mouse) ends with it, and
// a capture taken during it ends too, or the control would keep the mouse for ever and every
// later click would go to it. A press still held keeps its record for its release, or a cancel.
void EndHandledPress(int button, unsigned press, HWND captureBefore)
{
    auto& s = St();
    ForgetReleasedButtons();
    if (ButtonHeld(button))
        return;
    if (s.pressOf[button] == press)
        s.pressOf[button] = 0;
    EndReleasedPress(button, press);
    if (GetCapture() != captureBefore) {
        EndingMode mode;
        CancelCapture([](const TControl*) { return true; }, mode);
    }
}

// The window the window system delivered an event to lies on top at its point: the window system
// knows best, so only a point outside that window (a drag past its edge), or input we synthesise
// ourselves, is looked up in the stacking order we keep.
TWidgetPeer* PeerUnder(const TPoint& screen, TWidgetPeer* delivered)
{
    QWidget* top = delivered ? delivered->window() : nullptr;
    const QPoint g(screen.X, screen.Y);
    if (top && top->isVisible() && top->geometry().contains(g)) {
        QWidget* child = top->childAt(top->mapFromGlobal(g));
        for (QWidget* w = child ? child : top; w; w = w->parentWidget())
            if (auto* p = dynamic_cast<TWidgetPeer*>(w); p && p->Control())
                return p;
    }
    TWidgetPeer* p = PeerAt(screen);
    return p ? p : delivered;
}

// What was posted, and input taken into the queue early, comes before input handled now: each
// queued message is handled with the key state it came with, and this input then has the state
// of its own moment again.
void DrainBeforeInput()
{
    const SystemFacade::KeyStates now = System().Keys();
    DrainPostedMessages();
    System().SetKeys(now);
}

// A mouse message handled, at once or taken out of the queue: a press is in hand while its
// handling runs and ends after it (EndHandledPress); a release is handled as the one that ends
// `released`, the press it belonged to when it came, and that press is over at every control that
// took it and got none (a right press released over another control), unless the press's own
// handling still runs. A message the queue's drain drops (WM_NULL: its window is not the mouse's
// any more) still ends its press so.
void HandleMouse(const MSG& m, UINT kind, unsigned press, unsigned released)
{
    auto& s = St();
    if (press) {
        const int button = ButtonOf(kind);
        const HWND captureBefore = GetCapture();
        {
            s.pressesInHand.push_back({button, press});
            const UndoScope handled(Unwatched(), [&s] { s.pressesInHand.pop_back(); });
            ProcessRetrievedMessage(m);
        }
        EndHandledPress(button, press, captureBefore);
        return;
    }
    if (!IsUp(kind)) {
        ProcessRetrievedMessage(m);
        return;
    }
    s.releasesInHand.push_back({ButtonOf(kind), released, false});
    const UndoScope releaseHandled(Unwatched(), [&s, released] {
        s.releasesInHand.pop_back();
        if (!InHand(released))
            std::erase_if(s.taken, [released](const PressTaken& t) { return t.press == released; });
    });
    ProcessRetrievedMessage(m);
}

void DeliverMouse(UINT msg, const TPoint& screen, unsigned keys, TWidgetPeer* hint, bool releasedMeanwhile = false)
{
    // Input a look-ahead took into the queue came first, and is handled first: a release handled
    // before its queued press would leave the press to take the mouse with no button down.
    // The buttons are as this input leaves them (the drain hands each queued message its own
    // state): a press handled from the queue does not take this release, which Qt's record
    // already shows, for one that went elsewhere.
    auto& s = St();
    ForgetReleasedButtons();
    SetButtonState(msg, releasedMeanwhile);
    const QPointer<TWidgetPeer> hintAlive(hint);
    const unsigned loopsBefore = s.loopsBegun;
    DrainBeforeInput();
    if (!hintAlive)
        hint = nullptr;
    // A loop of its own that the queued input ran (a press that opened a box) stood when this
    // input came, and took it: the window it was meant for gets none of it, as the window system
    // gives a loop the input that waits behind the message that began it. The press a release
    // taken so ends has its release made up, as one a loop took during the press's handling.
    if (s.loopsBegun != loopsBefore) {
        if (IsUp(msg))
            EndReleasedPress(ButtonOf(msg), std::exchange(s.pressOf[ButtonOf(msg)], 0));
        return;
    }
    // A press finishes a composition first, where it was composed: the click then moves the
    // caret, or the focus, as it would without one.
    if (IsDown(msg))
        FinishComposition();
    // A button's release ends its press, wherever it goes, or if it goes nowhere: a control the
    // press reached that the release does not reach gets none (a right press released over
    // another control), unless the press's own handling still runs.
    const bool release = IsUp(msg);
    const unsigned released = release ? std::exchange(s.pressOf[ButtonOf(msg)], 0) : 0;
    bool handled = false;
    const UndoScope releaseEnds(Unwatched(), [&s, release, released, &handled] {
        if (release && !handled && !InHand(released))
            std::erase_if(s.taken, [released](const PressTaken& t) { return t.press == released; });
    });
    HWND target = s.capture;
    if (!target || !IsWindow(target)) {
        TWidgetPeer* p = PeerUnder(screen, hint);
        target = p && p->Control() ? EnabledWindowFor(LiveHandle(p->Control())) : nullptr;
    }
    if (!target)
        return;
    // The system's steps before a mouse message: activation by a press, then the cursor.
    if (IsDown(msg) && (!MouseActivate(target, msg) || !IsWindow(target)))
        return;
    if (target != St().capture) {
        UpdateCursorFor(target, msg, screen);
        if (!IsWindow(target))
            return;
    }
    if (IsDown(msg))
        msg = CountClick(target, msg, screen);
    TrackMouseControl(screen);
    TWinControl* c = FindControl(target);
    if (!c)
        return;
    const TPoint client = c->ScreenToClient(screen);
    MSG m;
    m.hwnd = target;
    m.message = msg;
    m.wParam = keys;
    m.lParam = MakeLParam(client.X, client.Y);
    m.time = System().GetTickCount();
    m.ptX = screen.X;
    m.ptY = screen.Y;
    unsigned press = 0;
    if (IsDown(DownOf(msg))) {
        // A new press of the button: its earlier press is over, its release seen or not.
        const int button = ButtonOf(msg);
        press = ++s.lastPress;
        std::erase_if(s.taken, [button](const PressTaken& t) { return t.button == button && !InHand(t.press); });
        s.pressOf[button] = press;
    }
    handled = true;
    // Input that comes while a loop reads the queue ahead waits there, and is handled, press and
    // release as they are here, when the drain takes it out.
    if (LookingAhead()) {
        QueueInput(m, [kind = m.message, press, released](MSG& queued) { HandleMouse(queued, kind, press, released); });
        return;
    }
    HandleMouse(m, m.message, press, released);
}

unsigned KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    unsigned k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

void SetModifierState(Qt::KeyboardModifiers mods)
{
    auto& sys = System();
    sys.SetKeyDown(VK_SHIFT, mods & Qt::ShiftModifier);
    sys.SetKeyDown(VK_CONTROL, mods & Qt::ControlModifier);
    sys.SetKeyDown(VK_MENU, mods & Qt::AltModifier);
}

HWND KeyTarget(TWidgetPeer* peer)
{
    HWND f = St().focus;
    if (f && IsWindow(f))
        return EnabledWindowFor(f);
    return peer ? EnabledWindowFor(LiveHandle(peer->Control())) : nullptr;
}

// A key of the user's, delivered by Qt to `peer`'s widget (null: synthesised), goes to the window
// that has the focus once what was posted before it is handled: the characters of the last key
// precede this one, and may have moved the focus (a character that opened an editor).
void DeliverKey(std::uint16_t vk, bool down, const std::u16string& text, TWidgetPeer* peer, bool repeat = false)
{
    ForgetReleasedButtons();
    const QPointer<TWidgetPeer> peerAlive(peer);
    DrainBeforeInput();
    const HWND target = KeyTarget(peerAlive ? peer : nullptr);
    if (!target || !IsWindow(target))
        return;
    auto& sys = System();
    // Alt without Ctrl makes system keys (Alt itself included); Ctrl+Alt is the AltGr of
    // layouts that type with it, and F10 is the menu key.
    const bool alt = (sys.GetKeyState(VK_MENU) < 0 || (vk == VK_MENU && !down)) && sys.GetKeyState(VK_CONTROL) >= 0;
    const bool sys10 = alt || (vk == VK_F10 && sys.GetKeyState(VK_CONTROL) >= 0);
    LPARAM keyData = 1;
    if (alt)
        keyData |= LPARAM(1) << 29;
    if (repeat)
        keyData |= LPARAM(1) << 30;
    if (!down)
        keyData |= LPARAM(3) << 30;
    MSG m;
    m.hwnd = target;
    m.message = down ? (sys10 ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys10 ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = vk;
    m.lParam = keyData;
    m.time = sys.GetTickCount();
    auto translate = [text, alt](const MSG& mm) {
        for (char16_t unit : text)
            PostMessage(mm.hwnd, alt ? WM_SYSCHAR : WM_CHAR, unit, mm.lParam);
    };
    if (down)
        ProcessRetrievedMessage(m, translate);
    else
        ProcessRetrievedMessage(m);
}

void DeliverInputMethodEvent(HWND target, QInputMethodEvent* e);

// The window an input method's event was sent to: Qt sends it to the focus widget of the moment,
// which is that window's peer even while our focus is moving on (the commit Qt asks for when the
// focus leaves a field comes to the field that composed).
HWND ImeTarget(TWidgetPeer* peer)
{
    // Asked to commit, the input method answers to the focus widget of the moment, which may
    // already be another window's (a modal dialog being shown, a window being activated): the
    // answer belongs to the composition it was asked about.
    // A word the user composed finishes in its field even when a modal dialog disabled that
    // field's form as it opened; a word the input method sends of itself is input, and no input
    // reaches a disabled window.
    if (St().finishing && St().composing && IsWindow(St().composing))
        return St().composing;
    HWND own = peer ? LiveHandle(peer->Control()) : nullptr;
    return own ? EnabledWindowFor(own) : KeyTarget(peer);
}

// Ends the open composition without a result: its window shows its own text and selection again.
void DropComposition()
{
    auto& s = St();
    HWND wnd = s.composing;
    s.composing = nullptr;
    s.composition.clear();
    if (wnd && IsWindow(wnd))
        SendMessage(wnd, WM_IME_ENDCOMPOSITION);
}

bool IsTypedCharacter(char16_t c) { return c >= 0x20 && c != 0x7F; }

// What an input method commits is text: control characters (Ctrl+V's character) are commands of
// the keyboard, not characters it may type. Its line breaks and tabs stay for the window that
// takes the commit whole to judge, a commit of nothing else included (a memo keeps them as a
// paste of them keeps them, a one-line editor keeps its first line and no tab); typed as
// characters by a window's default handling, they stay no characters (PostResultCharacters).
std::u16string CommittedText(const QString& commit)
{
    std::u16string text;
    for (QChar c : commit)
        if (IsTypedCharacter(c.unicode()) || c == u'\r' || c == u'\n' || c == u'\t')
            text.push_back(c.unicode());
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
void MouseEvent(TWidgetPeer* peer, QMouseEvent* e)
{
    const QPointF g = e->globalPosition();
    const TPoint screen{int(g.x()), int(g.y())};
    SetModifierState(e->modifiers());
    UINT msg = WM_MOUSEMOVE;
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (e->type() != QEvent::MouseMove) {
        switch (e->button()) {
        case Qt::LeftButton: msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Qt::RightButton: msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case Qt::MiddleButton: msg = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
        }
    }
    // The window system's record of its buttons runs ahead of the events it delivers: a press
    // whose button it already holds up was released while the press waited.
    const bool releasedMeanwhile = press && !(QGuiApplication::mouseButtons() & e->button());
    DeliverMouse(msg, screen, KeysOf(e->buttons(), e->modifiers()), peer, releasedMeanwhile);
}

// Taken out of the queue, input goes where it would go were it handled now: a key to the window
// that has the focus then (what was handled before it may have moved the focus: a character that
// opened an editor), a mouse message where the mouse goes then, and to nobody (WM_NULL) when a
// loop begun meanwhile blocks its window; the drain then handles it as input handled at once
// (HandleMouse).
void RouteQueuedInput(MSG& msg)
{
    // An input method's event queued among the keys (InputMethodEvent) is routed as they are.
    if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_IME_COMPOSITION) {
        const HWND focus = St().focus;
        if (focus && IsWindow(focus))
            msg.hwnd = focus;
        if (msg.hwnd && !(msg.hwnd = EnabledWindowFor(msg.hwnd)))
            msg.message = WM_NULL;
        return;
    }
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MBUTTONDBLCLK)
        return;
    const HWND capture = GetCapture();
    if (capture && capture != msg.hwnd && IsWindow(capture)) {
        if (TWinControl* c = FindControl(capture)) {
            const TPoint client = c->ScreenToClient({msg.ptX, msg.ptY});
            msg.hwnd = capture;
            msg.lParam = MakeLParam(client.X, client.Y);
        }
    }
    // A window disabled meanwhile hands the mouse on, as it would were it handled now.
    if (msg.hwnd != capture) {
        const HWND to = EnabledWindowFor(msg.hwnd);
        TWinControl* taker = to ? FindControl(to) : nullptr;
        if (!to) {
            msg.message = WM_NULL;
            return;
        }
        if (to != msg.hwnd && taker) {
            const TPoint client = taker->ScreenToClient({msg.ptX, msg.ptY});
            msg.hwnd = to;
            msg.lParam = MakeLParam(client.X, client.Y);
        }
    }
    // A loop of its own that began meanwhile (a box the press before it opened) serves only its
    // window: the others, disabled by a modal form or blocked by a modal window of Qt's, take no
    // mouse input, as Qt gives them none.
    TWinControl* c = FindControl(msg.hwnd);
    QWidget* top = c && c->Peer() ? c->Peer()->window() : nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (top && (!top->isEnabled() || (modal && top != modal && !modal->isAncestorOf(top))))
        msg.message = WM_NULL;
}

void WheelEvent(TWidgetPeer* peer, QWheelEvent* e)
{
    SetModifierState(e->modifiers());
    const QPointer<TWidgetPeer> peerAlive(peer);
    DrainBeforeInput();
    if (!peerAlive)
        peer = nullptr;
    const QPointF g = e->globalPosition();
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    HWND target = KeyTarget(peer);
    if (!target)
        return;
    MSG m;
    m.hwnd = target;
    m.message = WM_MOUSEWHEEL;
    m.wParam = WPARAM(std::uint16_t(KeysOf(e->buttons(), e->modifiers()))) | (WPARAM(std::uint16_t(delta)) << 16);
    m.lParam = MakeLParam(int(g.x()), int(g.y()));
    m.time = System().GetTickCount();
    m.ptX = int(g.x());
    m.ptY = int(g.y());
    ProcessRetrievedMessage(m);
}

void KeyEvent(TWidgetPeer* peer, QKeyEvent* e)
{
    const bool down = e->type() == QEvent::KeyPress;
    // A held key repeats its key-down alone; the system sends one key-up at the end.
    if (!down && e->isAutoRepeat())
        return;
    SetModifierState(e->modifiers());
    const std::uint16_t vk = keys::VirtualKeyOf(e->key(), e->modifiers(), e->nativeScanCode(), e->text());
    if (vk == 0)
        return;
    System().SetKeyDown(vk, down);
    const bool types = down && !keys::IsDeadKey(e->key());
    const std::u16string text = types ? keys::CharsOf(vk, e->modifiers(), e->text()) : std::u16string();
    DeliverKey(vk, down, text, peer, down && e->isAutoRepeat());
}

namespace {
// Called once what came before the event is handled (it was taken out of the queue at its turn,
// or the posted messages were drained to pick its target); the input behind it waits.
void DeliverInputMethodEventNow(HWND target, QInputMethodEvent* e)
{
    auto& s = St();
    const bool wasDelivering = s.deliveringIme;
    s.deliveringIme = true;
    const UndoScope delivered(Unwatched(), [&s, wasDelivering] { s.deliveringIme = wasDelivering; });
    DeliverInputMethodEvent(target, e);
}
} // namespace

void InputMethodEvent(TWidgetPeer* peer, QInputMethodEvent* e)
{
    // The modifiers of the moment, not those of the last key: a commit carries none of its own.
    SetModifierState(QGuiApplication::keyboardModifiers());
    // While a loop reads the queue ahead, the keys typed before this event wait there: the event
    // waits behind them, its word typed at its turn where the focus is then (a Tab before it moved
    // the focus on), as a key typed there would be, so nothing typed before it lands after it. The
    // answer the platform asked for (FinishComposition) is the composition's and goes at once.
    if (LookingAhead() && !St().finishing) {
        HWND target = ImeTarget(peer);
        if (!target)
            return;
        MSG m;
        m.hwnd = target;
        m.message = WM_IME_COMPOSITION;
        m.time = System().GetTickCount();
        std::shared_ptr<QInputMethodEvent> held(static_cast<QInputMethodEvent*>(e->clone()));
        QueueInput(m, [held](MSG& queued) {
            if (queued.message == WM_IME_COMPOSITION && queued.hwnd && IsWindow(queued.hwnd))
                DeliverInputMethodEventNow(queued.hwnd, held.get());
        });
        return;
    }
    // What was posted before the event is handled first, as before a key, and its target is
    // picked after it: a posted message may have disabled the field, moved the focus or freed
    // the window.
    const QPointer<TWidgetPeer> peerAlive(peer);
    DrainBeforeInput();
    HWND target = ImeTarget(peerAlive ? peer : nullptr);
    if (!target)
        return;
    DeliverInputMethodEventNow(target, e);
}

namespace {
void DeliverInputMethodEvent(HWND target, QInputMethodEvent* e)
{
    auto& s = St();
    const std::u16string commit = CommittedText(e->commitString());
    const std::u16string preedit = e->preeditString().toStdU16String();
    if (s.composing && (s.composing != target || !IsWindow(s.composing)))
        DropComposition();   // left open in another window: it ends there
    // Whatever the input method sends now, to the window that waits for it or to another, is not
    // the answer still owed to an earlier composition any more.
    s.owed = nullptr;
    if (commit.empty() && preedit.empty() && !s.composing)
        return;
    if (!s.composing) {
        // A window may hand the composition on as it starts (a grid opens the editor that takes
        // it): the rest of the event still goes to it, which passes it on.
        s.composing = target;
        SendMessage(target, WM_IME_STARTCOMPOSITION);
    }
    if (!commit.empty()) {
        s.result = commit;
        s.composition.clear();
        // The window's default handling queues the result as characters (PostResultCharacters);
        // a window may take the result itself instead. A composition that goes on shows only
        // after they are typed, where they went.
        SendMessage(target, WM_IME_COMPOSITION, commit.back(), GCS_RESULTSTR);
        if (!preedit.empty())
            DrainBeforeInput();
    }
    s.composition = preedit;
    if (!preedit.empty()) {
        SendMessage(target, WM_IME_COMPOSITION, preedit.front(), GCS_COMPSTR);
    } else {
        s.composing = nullptr;
        SendMessage(target, WM_IME_ENDCOMPOSITION);
        // A word committed is typed by the time its event is over, as a key's characters are by
        // its release: what their typing sets off (a list the first character opens) is then as
        // far along as after the key, not a step behind it.
        if (!commit.empty())
            DrainBeforeInput();
    }
}
} // namespace

std::u16string CompositionString(unsigned which)
{
    return which == GCS_RESULTSTR ? St().result : St().composition;
}

void PostResultCharacters(HWND wnd)
{
    // Typed as characters, a line break is none: it is the Enter key's, not the input method's.
    for (char16_t unit : St().result)
        if (IsTypedCharacter(unit))
            PostMessage(wnd, WM_CHAR, unit, 1);
}

HWND ComposingWindow()
{
    HWND wnd = St().composing;
    return wnd && IsWindow(wnd) ? wnd : nullptr;
}

void FinishComposition()
{
    auto& s = St();
    if (!s.composing || s.finishing)
        return;
    if (!IsWindow(s.composing)) {
        s.composing = nullptr;
        s.composition.clear();
        return;
    }
    const HWND wnd = s.composing;
    s.finishing = true;
    s.finishingIn = wnd;
    const UndoScope finished(Unwatched(), [&s] {
        s.finishing = false;
        s.finishingIn = nullptr;
    });
    // The input method answers at once with its commit to the focus widget, the field that
    // composes; the characters are typed there before anything else happens.
    if (s.commitRequest)
        s.commitRequest();
    else if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->inputMethod()->commit();
    DrainBeforeInput();
    if (s.composing == wnd) {
        s.owed = wnd;
        DropComposition();
    }
}

HWND CharacterTarget(HWND wnd)
{
    if (St().finishing && wnd && wnd == St().finishingIn)
        return wnd;
    return EnabledWindowFor(wnd);
}

bool CommitOwed(HWND wnd)
{
    return wnd && St().owed == wnd && IsWindow(wnd);
}

CommitRequest SetCommitRequest(CommitRequest request)
{
    CommitRequest old = std::move(St().commitRequest);
    St().commitRequest = std::move(request);
    return old;
}

void PointerLeftWindow(TWidgetPeer*)
{
    if (St().captureControl.Get())
        return;
    if (TControl* old = St().mouseControl.Get()) {
        St().mouseControl.Set(nullptr);
        old->Perform(CM_MOUSELEAVE);
    }
}

namespace {
int activationNotices = 0;
}

bool ActivationNoticeRuns() { return activationNotices > 0; }

namespace {
std::function<void()>& HandOn()
{
    static std::function<void()> handOn;
    return handOn;
}
} // namespace

void SetGoneWindowActivated(std::function<void()> handOn) { HandOn() = std::move(handOn); }

void GoneWindowActivated()
{
    if (HandOn())
        QMetaObject::invokeMethod(qApp, [] { HandOn()(); }, Qt::QueuedConnection);
}

namespace {
// The drop-down last shown or told active, whether anything explains an activation since, the
// window Qt holds active whose activation was withheld from the program, and a loss of the
// activation held to the next rest: the windows whose notices wait, the program's deactivation.
struct DropDownActivation {
    QPointer<QWidget> dropDown;
    bool explained = false;
    QPointer<QWidget> held;
    // The drop-down last shown (one that takes the activation, or a list that never takes it),
    // and whether anything explains a loss of the activation since it was shown or told active.
    QPointer<QWidget> fresh;
    bool lossExplained = true;
    std::vector<QPointer<TWidgetPeer>> lossHeld;
    bool appLossHeld = false;
    // The list that never takes the activation shown last (it holds the pointer while it stands).
    QPointer<QWidget> list;
    bool weighAsked = false;
    bool weighing = false;
};

DropDownActivation& DA()
{
    static DropDownActivation d;
    return d;
}

// A window of ours without a frame that another window owns: a drop-down.
bool IsDropDown(const QWidget* w)
{
    return w && w->isWindow() && w->parentWidget() && (w->windowFlags() & Qt::FramelessWindowHint) &&
           dynamic_cast<const TWidgetPeer*>(w);
}

// The drop-down the program holds active now: told so, shown, its form still the active one.
TWidgetPeer* ActiveDropDown()
{
    auto* p = dynamic_cast<TWidgetPeer*>(DA().dropDown.data());
    auto* form = p ? dynamic_cast<TCustomForm*>(p->Control()) : nullptr;
    return form && !form->Going() && form->Active() && p->isVisible() ? p : nullptr;
}

// Whether `w` lies under the drop-down: its owner's window, that window's owner, and so on.
bool UnderDropDown(const QWidget* dropDown, const QWidget* w)
{
    for (const QWidget* o = dropDown->parentWidget(); o && w; o = o->window()->parentWidget())
        if (o->window() == w)
            return true;
    return false;
}

// A form of ours that drops down: a drop-down, or a list that never takes the activation (a
// window of the tool-tip kind the window system leaves alone, owned by no window of ours).
bool DropsDown(const QWidget* w)
{
    const auto* p = dynamic_cast<const TWidgetPeer*>(w);
    return p && (IsDropDown(w) || (w->isWindow() && w->windowType() == Qt::ToolTip)) &&
           dynamic_cast<const TCustomForm*>(p->Control());
}

// A drop-down or list shown and standing, whether told active yet or not, when nothing explains a
// loss of the activation since it was shown or told active.
TWidgetPeer* FreshDropDown()
{
    auto& d = DA();
    auto* p = dynamic_cast<TWidgetPeer*>(d.fresh.data());
    auto* form = p ? dynamic_cast<TCustomForm*>(p->Control()) : nullptr;
    return !d.lossExplained && form && !form->Going() && p->isVisible() ? p : nullptr;
}

void StartAfresh(QWidget* dropDown)
{
    auto& d = DA();
    if (IsDropDown(dropDown)) {
        if (d.dropDown != dropDown)
            d.held = nullptr;
        d.dropDown = dropDown;
        d.explained = false;
    }
    if (DropsDown(dropDown)) {
        d.fresh = dropDown;
        d.lossExplained = false;
    }
}

// After what is queued at the rest: a loss held and taken back since is dropped; one that stands
// is told now, each window as Qt holds it, then the program's deactivation.
void WeighLoss()
{
    auto& d = DA();
    d.weighAsked = false;
    if (d.weighing)
        return;
    d.weighing = true;
    const UndoScope done(Unwatched(), [&d] { d.weighing = false; });
    const std::vector<QPointer<TWidgetPeer>> peers = std::exchange(d.lossHeld, {});
    for (const QPointer<TWidgetPeer>& peer : peers) {
        if (!peer || !peer->isWindow() || !peer->Control())
            continue;
        GuardQtEntry(peer->Control(), [&peer] {
            TWidgetPeer* told = ActivationNoticeFor(peer);
            if (!told)
                return;
            // Where Qt holds the window as the program was told last, the loss was taken back.
            auto* form = dynamic_cast<TCustomForm*>(told->Control());
            const bool active = QApplication::activeWindow() == told && told->isVisible();
            if (!form || form->Active() != active)
                WindowActivation(told, active);
        });
    }
    if (std::exchange(d.appLossHeld, false))
        AgreeOnApplicationState();
}
} // namespace

bool LossHeld(TWidgetPeer* peer)
{
    auto& d = DA();
    // No window of ours active: whatever window the notice is for, the loss is the same. A window
    // that hid lost the activation by the program's own doing.
    if (d.weighing || !FreshDropDown() || (peer && (QApplication::activeWindow() || !peer->isVisible())))
        return false;
    if (!peer)
        d.appLossHeld = true;
    else if (std::find(d.lossHeld.begin(), d.lossHeld.end(), peer) == d.lossHeld.end())
        d.lossHeld.emplace_back(peer);
    return true;
}

void ActivateToClose(QWidget* window)
{
    // The close the window system asks for explains the loss of the activation that follows.
    DA().lossExplained = true;
    const QPointer<QWidget> active = QApplication::activeWindow();
    if (!active || active == window || !window->isWindow() || !window->isVisible() || !window->isEnabled())
        return;
    for (const QWidget* o = active->parentWidget(); o; o = o->window()->parentWidget())
        if (o->window() == window) {
            AskActivation(window);
            QApplication::setActiveWindow(window);
            return;
        }
}

namespace {
// A list of ours that never takes the activation (a window of the tool-tip kind) and takes the
// mouse: a drag image lets it through to what lies under it.
bool IsList(const QWidget* w)
{
    return DropsDown(w) && w->windowType() == Qt::ToolTip && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// The list shown last while it stands over a form of the program that holds the activation.
TWidgetPeer* StandingList()
{
    auto* p = dynamic_cast<TWidgetPeer*>(DA().list.data());
    auto* form = p ? dynamic_cast<TCustomForm*>(p->Control()) : nullptr;
    return form && !form->Going() && p->isVisible() && QApplication::activeWindow() ? p : nullptr;
}
} // namespace

void WindowShown(QWidget* window)
{
    StartAfresh(window);
    if (IsList(window))
        DA().list = window;
}

TWidgetPeer* DropDownHoldingThePointer()
{
    // A list stands over whatever took the activation before it (a drop-down it was opened from).
    if (TWidgetPeer* list = StandingList())
        return list;
    if (TWidgetPeer* active = ActiveDropDown())
        return active;
    // One the program showed over its active form whose activation the window system has yet to
    // answer: a press meanwhile outside the program is taken as if it held it.
    auto* shown = dynamic_cast<TWidgetPeer*>(DA().dropDown.data());
    return shown && QApplication::activeWindow() && ActivationAwaited(shown) ? shown : nullptr;
}

TWidgetPeer* ActivationNoticeFor(TWidgetPeer* peer)
{
    auto& d = DA();
    if (LossHeld(peer))
        return nullptr;
    TWidgetPeer* dropDown = ActiveDropDown();
    if (!dropDown) {
        d.held = nullptr;
        return peer;
    }
    QWidget* now = QApplication::activeWindow();
    const bool mine = peer == dropDown || UnderDropDown(dropDown, peer);
    if (now == dropDown) {
        // Back to the drop-down: the program held it so all along, and never told the window in
        // between that it was active.
        if (!d.held || !mine)
            return peer;
        if (peer == d.held)
            d.held = nullptr;
        return nullptr;
    }
    if (now && UnderDropDown(dropDown, now) && (!d.explained || now == d.held)) {
        if (!mine)
            return peer;
        d.held = now;
        return nullptr;
    }
    // The activation moved on from the window it was withheld for: that window was never told it
    // was active; the drop-down, which held the activation for the program, loses it.
    if (d.held && peer == d.held) {
        d.held = nullptr;
        return dropDown;
    }
    return peer;
}

void NoteUserInput()
{
    DA().explained = true;
    DA().lossExplained = true;
}

bool ActivationWithheld(const QWidget* window)
{
    return window && DA().held == window && QApplication::activeWindow() == window && ActiveDropDown();
}

bool ActivationAwaited(const QWidget* window)
{
    const auto* p = dynamic_cast<const TWidgetPeer*>(window);
    const auto* form = p ? dynamic_cast<const TCustomForm*>(p->Control()) : nullptr;
    return form && !form->Going() && DA().dropDown == window && window->isVisible() && !form->Active();
}

void AskActivation(QWidget* window)
{
    // The program's request for a drop-down it shows starts afresh what explains a change of the
    // activation while it stands; a request for another window is such an explanation.
    if (IsDropDown(window)) {
        StartAfresh(window);
    } else {
        DA().explained = true;
        DA().lossExplained = true;
    }
    window->activateWindow();
}

void DropDownHid(TWidgetPeer* dropDown)
{
    UpdateMouseGrab();
    auto& d = DA();
    QWidget* held = d.held;
    if (!held || d.dropDown != dropDown || QApplication::activeWindow() != held)
        return;
    d.held = nullptr;
    auto* heldPeer = dynamic_cast<TWidgetPeer*>(held);
    const QPointer<TWidgetPeer> alive(dropDown);
    if (heldPeer && heldPeer->Control() && heldPeer->isVisible())
        GuardQtEntry(heldPeer->Control(), [heldPeer] { WindowActivation(heldPeer, true); });
    if (alive && alive->Control() && QApplication::activeWindow() != alive)
        GuardQtEntry(alive->Control(), [&alive] { WindowActivation(alive.data(), false); });
}

void WindowActivation(TWidgetPeer* peer, bool active)
{
    ++activationNotices;
    // Whatever the notice's handlers did, the pointer grab follows the drop-down that holds the
    // activation after it.
    const struct Told {
        ~Told()
        {
            --activationNotices;
            UpdateMouseGrab();
        }
    } told;
    TWinControl* c = peer->Control();
    HWND wnd = LiveHandle(c);
    if (!wnd)
        return;
    if (active) {
        // A drop-down told active: what explains an activation of a window under it starts afresh.
        if (IsDropDown(peer)) {
            StartAfresh(peer);
            DA().held = nullptr;
        }
        SendMessage(wnd, WM_ACTIVATE, WA_ACTIVE, 0);
        return;
    }
    // The capture and the focus do not outlive the window's activation, nor does a composition.
    // The handlers of the cancelled capture and of the deactivation may free the window, or let
    // its activation back in (a loop they run takes the window system's answer to a request of
    // theirs): that activation was told in full, and the rest of this deactivation is void.
    const vcl::Alive alive(c);
    const auto goesOn = [&] {
        return alive && (QApplication::activeWindow() != peer->window() || !peer->window()->isVisible());
    };
    if (HWND composing = ComposingWindow(); composing && c->ContainsControl(FindControl(composing)))
        FinishComposition();
    if (!goesOn())
        return;
    auto& s = St();
    CancelMouseMode(c);
    if (!goesOn())
        return;
    // A handler of the deactivation that focuses a field of the window asks for the window's
    // activation again (`::SetFocus` activates the field's form once the notices are told): the
    // focus stays where it put it, or the field would lose it and no window would hold it.
    const HWND focusBefore = s.focus;
    SendMessage(wnd, WM_ACTIVATE, WA_INACTIVE, 0);
    if (goesOn() && s.focus && s.focus == focusBefore) {
        TWinControl* f = FindControl(s.focus);
        if (f && c->ContainsControl(f))
            ::SetFocus(nullptr);
    }
}

bool MouseButtonHeld()
{
    ForgetReleasedButtons();
    const auto& sys = System();
    return sys.GetKeyState(VK_LBUTTON) < 0 || sys.GetKeyState(VK_RBUTTON) < 0 || sys.GetKeyState(VK_MBUTTON) < 0;
}

StartingMode::StartingMode(const TControl* control)
    : control_(control), alive_(control), held_(MouseButtonHeld())
{
    // The control the user pressed: the first to take the press being handled or held.
    auto& s = St();
    for (int button = 0; button < 3 && !pressed_; ++button)
        if (const unsigned press = CurrentPress(button))
            for (const PressTaken& t : s.taken)
                if (t.press == press && !t.given && t.taker.Get()) {
                    if (t.taker.Get() != control) {
                        pressed_ = t.taker.Get();
                        pressedAlive_ = vcl::Alive(pressed_);
                    }
                    break;
                }
    s.starting.push_back(this);
}

StartingMode::~StartingMode() { std::erase(St().starting, this); }

bool StartingMode::Stands() const
{
    // The button held at the start let go meanwhile (a loop the handler ran took its release, or
    // a dialog of Qt's own did, unseen by any control of ours).
    if (held_ && !MouseButtonHeld())
        return false;
    if (pressed_ && (!pressedAlive_ || pressed_->Going()))
        return false;
    return !ended_ && alive_ && !control_->Going();
}

void InjectMouse(UINT msg, const TPoint& screen, unsigned keys)
{
    if (IsButtonMessage(msg) && !IsUp(msg))
        NoteUserInput();
    DeliverMouse(msg, screen, keys, nullptr);
}

void InjectKey(std::uint16_t vk, bool down, const std::string& text)
{
    System().SetKeyDown(vk, down);
    if (down)
        NoteUserInput();
    DeliverKey(vk, down, rtl::Utf8ToUtf16(text), nullptr);
}

void TrackMouseControl(const TPoint& screen)
{
    auto& s = St();
    TControl* now = s.captureControl.Get();
    if (!now) {
        if (TWidgetPeer* p = PeerAt(screen)) {
            now = p->Control();
            if (TControl* sub = p->Control()->ControlAtPos(p->Control()->ScreenToClient(screen), true))
                now = sub;
        }
    }
    TControl* old = s.mouseControl.Get();
    if (now == old)
        return;
    s.mouseControl.Set(now);
    const vcl::Alive nowAlive(now);
    if (old)
        old->Perform(CM_MOUSELEAVE);
    if (nowAlive)
        now->Perform(CM_MOUSEENTER);
}

TControl* MouseControl() { return St().mouseControl.Get(); }

bool Inside(const TControl* control, const TControl* c)
{
    for (const TControl* p = control; p; p = p->Parent())
        for (const rtl::TComponent* o = p; o; o = o->Owner())
            if (o == c)
                return true;
    return false;
}

void ControlDestroying(TControl* control)
{
    auto& s = St();
    if (s.mouseControl.control == control)
        s.mouseControl.Set(nullptr);
    if (s.captureControl.control == control)
        s.captureControl.Set(nullptr);
    std::erase_if(s.taken, [control](const PressTaken& t) { return t.taker.control == control; });
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated()) {
        HWND h = w->Handle();
        if (s.focus == h)
            s.focus = nullptr;
        if (s.capture == h)
            s.capture = nullptr;
        if (s.composing == h) {
            s.composing = nullptr;
            s.composition.clear();
        }
        if (s.owed == h)
            s.owed = nullptr;
    }
}

bool MouseButtonReaches(TControl* control, UINT msg)
{
    if (!IsButtonMessage(msg))
        return true;
    auto& s = St();
    const int button = ButtonOf(msg);
    if (IsUp(msg)) {
        for (StartingMode* m : s.starting)
            if (m->Control() == control || m->Pressed() == control)
                m->PressEnded();
        const ReleaseInHand* in = ReleaseOf(button);
        if (in && in->madeUp)
            return true;
        // The button's own release ends the press it ends; one the program sends ends the button's
        // current press at this control.
        const bool own = in != nullptr;
        const auto it = TakenBy(own ? in->press : CurrentPress(button), control);
        if (it == s.taken.end())
            return true;
        const bool given = it->given;
        s.taken.erase(it);
        return !(own && given);
    }
    const unsigned press = CurrentPress(button);
    if (!press || TakenBy(press, control) != s.taken.end())
        return true;
    PressTaken t{press, button, {}, false};
    t.taker.Set(control);
    s.taken.push_back(std::move(t));
    return true;
}

void EndPressesOf(TControl* control)
{
    auto& s = St();
    const vcl::Alive alive(control);
    ForgetReleasedButtons();
    while (alive) {
        const auto it = std::find_if(s.taken.begin(), s.taken.end(), [control](const PressTaken& t) {
            return t.taker.Get() == control && !t.given && !InHand(t.press);
        });
        if (it == s.taken.end())
            return;
        const int button = it->button;
        // Still held, the button's own release will come, and be the press's no more.
        if (ButtonHeld(button) && s.pressOf[button] == it->press)
            it->given = true;
        else
            s.taken.erase(it);
        GiveRelease(control, button);
    }
}

bool ReleaseMadeUp(UINT msg)
{
    const ReleaseInHand* in = ReleaseOf(ButtonOf(msg));
    return in && in->madeUp;
}

void RaisePeer(TWinControl* control)
{
    if (control->Peer())
        control->Peer()->raise();
}

void ResetClickCount() { St().lastClick = {}; }

std::uint16_t VirtualKeyOf(int qtKey) { return keys::VirtualKeyOf(qtKey, Qt::NoModifier); }

} // namespace vcl::input

// ---------------------------------------------------------------------------------------------
using vcl::input::St;

HWND GetFocus() { return vcl::IsWindow(St().focus) ? St().focus : nullptr; }

namespace {
// The form whose window is `w`: a window of its own, owned by no other window (a drop-down window
// owned by its form takes and gives back the activation its own way).
TCustomForm* FormOfWindow(QWidget* w)
{
    auto* peer = dynamic_cast<vcl::TWidgetPeer*>(w);
    auto* form = peer ? dynamic_cast<TCustomForm*>(peer->Control()) : nullptr;
    return form && !form->Parent() && w->isWindow() && !w->parentWidget() ? form : nullptr;
}

// A window of the program's own controls (a form, a drop-down, a window a form owns), not a Qt
// dialog: the window system hands the activation from it to the window that takes the focus.
bool OwnWindow(QWidget* w)
{
    auto* peer = dynamic_cast<vcl::TWidgetPeer*>(w);
    return peer && peer->Control() && w->isWindow();
}

// A drop-down the form owns stands open (it holds the activation for the form, or is taking it,
// while the keys go to the form's field): a window without a frame. A captioned window the form
// owns (a tool window, a dialog left open beside it) is a window of its own the form's activation
// leaves standing.
bool HasOpenDropDown(const QWidget* top)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [top](const QWidget* w) {
        return w->isVisible() && w->parentWidget() && w->parentWidget()->window() == top &&
               (w->windowFlags() & Qt::FramelessWindowHint);
    });
}

// The window system activates the window that takes the focus. A control of a form that is not
// the active window (the press that activated it ran handlers that turned the activation to
// another form; a handler focuses a field of another form) takes the focus only with its form's
// activation, or the keys would go to one form while another is active. Asked while the program
// is active and a window of its controls (a form, a drop-down of another form, which closes as
// it loses the activation), or no window, holds the activation (a Qt dialog or another program
// keeps theirs). Inside Qt's activation notices the activation is asked once they are
// told. False when the activation's handlers turned the activation or the focus elsewhere, or
// freed the window: the request is void then.
bool ActivateFormOfFocus(HWND wnd)
{
    vcl::TWidgetPeer* peer = vcl::PeerOf(wnd);
    QWidget* top = peer ? peer->window() : nullptr;
    QWidget* active = QApplication::activeWindow();
    TCustomForm* form = top ? FormOfWindow(top) : nullptr;
    if (!form || top == active || !vcl::ApplicationActive() || (active && !OwnWindow(active)) || !top->isVisible() ||
        !form->Enabled() || top->testAttribute(Qt::WA_ShowWithoutActivating) || form->Going() || HasOpenDropDown(top))
        return true;
    if (vcl::input::ActivationNoticeRuns()) {
        QMetaObject::invokeMethod(
            qApp,
            [wnd, top = QPointer<QWidget>(top)] {
                if (top && top->isVisible() && vcl::IsWindow(wnd) && GetFocus() == wnd && QApplication::activeWindow() != top)
                    ActivateFormOfFocus(wnd);
            },
            Qt::QueuedConnection);
        return true;
    }
    // A menu standing over the window that was active closes as the activation moves (the window
    // system ends the menu mode then), or it would keep the keys over a form no longer active.
    const QPointer<QWidget> topAlive(top);
    for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open)
        QApplication::activePopupWidget()->close();
    if (!topAlive || !top->isVisible() || !vcl::IsWindow(wnd))
        return vcl::IsWindow(wnd);
    vcl::input::AskActivation(top);
    QApplication::setActiveWindow(top);
    return vcl::IsWindow(wnd) && QApplication::activeWindow() == top;
}
} // namespace

namespace {
// The form Qt holds active, when the program has not told it so or its focus went nowhere: the
// window system's notices come in any order and in their own time. The program takes the focus
// from a form it disables (a modal form opens over it) and gives the activation back to it as
// the modal form ends; when the window manager had not answered the modal form's activation yet,
// Qt holds that form active still and tells nothing, and no notice will bring its focus back. Null
// while the program and Qt agree (or Qt holds no form of ours that could take the keys).
vcl::TWidgetPeer* ActiveWindowUntold()
{
    auto* active = dynamic_cast<vcl::TWidgetPeer*>(QApplication::activeWindow());
    TCustomForm* form = active ? FormOfWindow(active) : nullptr;
    if (!form || !vcl::ApplicationActive() || !active->isVisible() || !form->Enabled() || form->Going() ||
        !form->HandleAllocated())
        return nullptr;
    // A drop-down keeps the activation against this window's (its notice was withheld).
    if (vcl::input::ActivationWithheld(active))
        return nullptr;
    return !form->Active() || !GetFocus() ? active : nullptr;
}
} // namespace

void vcl::input::AgreeAtRest()
{
    // A loss of the activation held is weighed after what is queued now, inside a dispatch too
    // (a modal form's loop runs in one): the window system's answers read by then are told first.
    if (auto& d = DA(); (d.appLossHeld || !d.lossHeld.empty()) && !d.weighAsked) {
        d.weighAsked = true;
        QMetaObject::invokeMethod(qApp, [] { WeighLoss(); }, Qt::QueuedConnection);
    }
    // A window told once and still untold is not told again (its handlers turned elsewhere) until
    // the program and Qt agreed in between: a rest never turns into a loop of notices.
    static QPointer<QWidget> told;
    static bool asked = false;
    if (asked || rtl::Dispatching())
        return;
    QWidget* untold = ActiveWindowUntold();
    if (!untold)
        told = nullptr;
    if (!untold || told == untold)
        return;
    // Told after what is queued already: a focus change that asks for its form's activation once
    // Qt's notices are told, a window that went handing the activation on.
    asked = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            asked = false;
            // Run by a loop inside a dispatch: the next rest asks again.
            if (rtl::Dispatching())
                return;
            TWidgetPeer* peer = ActiveWindowUntold();
            if (!peer || told == peer)
                return;
            told = peer;
            GuardQtEntry(peer->Control(), [peer] { WindowActivation(peer, true); });
        },
        Qt::QueuedConnection);
}

HWND SetFocus(HWND wnd)
{
    auto& s = St();
    HWND old = GetFocus();
    if (wnd == old)
        return old;
    if (wnd && !vcl::IsWindow(wnd))
        return nullptr;
    if (wnd && !ActivateFormOfFocus(wnd))
        return GetFocus();
    // The activation focused the window already (the form's own active control).
    old = GetFocus();
    if (wnd == old)
        return old;
    // What the old window composes is finished there before the focus leaves it (the commit's
    // handlers may have moved the focus themselves); a window that hands the focus on while the
    // input method's own event reaches it hands the composition on with it.
    if (old && vcl::input::ComposingWindow() == old && s.deliveringIme) {
        s.composing = wnd;
    } else if (old && vcl::input::ComposingWindow() == old) {
        vcl::input::FinishComposition();
        if (wnd && !vcl::IsWindow(wnd))
            return nullptr;
        old = GetFocus();
        if (wnd == old)
            return old;
    }
    s.focus = wnd;
    if (old)
        vcl::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(wnd));
    if (s.focus != wnd || !wnd)
        return old;
    if (vcl::TWidgetPeer* p = vcl::PeerOf(wnd))
        p->setFocus(Qt::OtherFocusReason);
    vcl::SendMessage(wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
    return old;
}

HWND GetCapture() { return vcl::IsWindow(St().capture) ? St().capture : nullptr; }

namespace {
HWND CaptureTo(HWND wnd, TControl* control)
{
    auto& s = St();
    HWND old = GetCapture();
    s.capture = wnd;
    s.captureControl.Set(control);
    if (old != wnd)
        vcl::GrabMouseFor(wnd);
    vcl::input::DragCaptureChanged();
    vcl::CaptureLossHook::CaptureChanged();
    if (old && old != wnd)
        vcl::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(wnd));
    return old;
}
} // namespace

HWND SetCapture(HWND wnd)
{
    if (!vcl::IsWindow(wnd))
        return nullptr;
    return CaptureTo(wnd, FindControl(wnd));
}

namespace vcl::input {
namespace {
// One cancel of the mouse mode of the controls `ends` names (a null control is none of them);
// `everyone`: the capture ends too when no control of ours holds it.
template <class Ends>
void CancelModesOf(const Ends& ends, bool everyone)
{
    auto& s = St();
    PressEndedAt(ends);
    // Every control this cancel ends is ending its mode until the cancel is over (EndingMode).
    EndingMode mode;
    CancelCapture([&](const TControl* c) { return c ? ends(c) : everyone; }, mode);
    // The controls whose presses are held end their modes too (a spin button repeating without
    // the mouse; a right or middle press), and each press gets its release, unless its handling
    // still runs (EndHandledPress gives it then). Each is told once, the holder told above
    // included: the list is read afresh after each, since its handlers may end other presses.
    std::vector<ControlRef> done;
    for (;;) {
        const auto next = std::find_if(s.taken.begin(), s.taken.end(), [&](const PressTaken& t) {
            TControl* c = t.taker.Get();
            return c && !t.given && ends(c) &&
                   std::none_of(done.begin(), done.end(), [c](const ControlRef& r) { return r.Get() == c; });
        });
        if (next == s.taken.end())
            break;
        done.push_back(next->taker);
        TControl* c = next->taker.Get();
        const vcl::Alive alive(c);
        if (!mode.Ends(c)) {
            if (!mode.Take(c))
                continue;   // a cancel around this one ends it
            SendCancel(c);
        }
        if (alive)
            EndPressesOf(c);
    }
}
} // namespace
} // namespace vcl::input

bool vcl::input::EndingMouseMode(const TControl* control) { return EndingMode::Ending(control); }

void vcl::input::CancelMouseMode(const TControl* within)
{
    if (!within)
        ++St().loopsBegun;
    CancelModesOf([within](const TControl* c) {
        if (!c)
            return false;
        if (!within)
            return true;
        for (; c; c = c->Parent())
            if (c == within)
                return true;
        return false;
    }, !within);
}

void vcl::input::CancelMouseModeOutliving(const TControl* going)
{
    CancelModesOf([going](const TControl* c) {
        if (!c || c == going || c->GoesWith(going))
            return false;
        for (c = c->Parent(); c; c = c->Parent())
            if (c == going)
                return true;
        return false;
    }, false);
}

bool ReleaseCapture()
{
    auto& s = St();
    HWND old = GetCapture();
    s.capture = nullptr;
    s.captureControl.Set(nullptr);
    vcl::GrabMouseFor(nullptr);
    vcl::input::DragCaptureChanged();
    vcl::CaptureLossHook::CaptureChanged();
    if (old)
        vcl::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

namespace {
std::vector<vcl::CaptureLossHook*>& CaptureLossHooks()
{
    static std::vector<vcl::CaptureLossHook*> hooks;
    return hooks;
}
} // namespace

vcl::CaptureLossHook::CaptureLossHook(HWND wnd, std::function<void()> lost) : wnd_(wnd), told_(std::move(lost))
{
    CaptureLossHooks().push_back(this);
}

vcl::CaptureLossHook::~CaptureLossHook() { std::erase(CaptureLossHooks(), this); }

void vcl::CaptureLossHook::CaptureChanged()
{
    const HWND now = ::GetCapture();
    // A hook's code may change the capture again, or end hooks and begin others: the hooks that
    // stood at the change are told, each while it still stands.
    const std::vector<CaptureLossHook*> standing = CaptureLossHooks();
    for (CaptureLossHook* hook : standing) {
        const auto& live = CaptureLossHooks();
        if (std::find(live.begin(), live.end(), hook) == live.end() || hook->lost_ || hook->wnd_ == now)
            continue;
        hook->lost_ = true;
        if (!hook->told_)
            continue;
        try {
            hook->told_();
        } catch (...) {
            HandleCurrentException(nullptr);
        }
    }
}

TControl* GetCaptureControl()
{
    if (!GetCapture())
        return nullptr;
    return St().captureControl.Get();
}

void SetCaptureControl(TControl* control)
{
    if (!control) {
        ReleaseCapture();
        return;
    }
    auto* w = dynamic_cast<TWinControl*>(control);
    TWinControl* owner = w ? w : control->Parent();
    if (!owner)
        return;
    CaptureTo(owner->Handle(), control);
}

bool IsWindowVisible(HWND wnd)
{
    TWinControl* c = FindControl(wnd);
    return c && c->Peer() && c->Peer()->isVisible();
}

bool IsWindowEnabled(HWND wnd)
{
    TWinControl* c = FindControl(wnd);
    return c && c->Enabled();
}

bool EnableWindow(HWND wnd, bool enable)
{
    TWinControl* c = FindControl(wnd);
    if (!c)
        return false;
    const bool wasDisabled = !c->Enabled();
    c->SetEnabled(enable);
    return wasDisabled;
}
