// Control utilities and the hint window.
#include "toolkit/controls/cxControls.h"

#include "platform/gdi/GdiConsts.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/CaptureLoss.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/LoopTurn.h"
#include "platform/vcl/Keys.h"
#include "platform/vcl/Unwatched.h"

#include <cstdlib>
#include <utility>

namespace cx {

// Answers questions about keys, mouse, monitors and window relations for controls, and opens popup
// menus, message dialogs and hints on their behalf. Drag detection is the part with shared state:
// DragDetect takes the mouse capture, RunInspectingLoop pushes an entry on a stack, and a single
// message hook shows retrieved messages to the innermost entry. Loops must therefore end in the
// reverse order of their start. For hints, cxProcessControlHintInfo settles the window and its
// rectangle, the activate functions show it, and TcxBaseHintWindow keeps itself inside the
// monitor's work area.
IdxSpellChecker* dxISpellChecker = nullptr;

// ---- keys and characters ----

bool IsCtrlPressed() { return vcl::System().GetKeyState(VK_CONTROL) < 0; }
bool IsTextChar(char16_t ch) { return ch >= 32; }

char16_t GetCharFromKeyCode(std::uint16_t key)
{
    const auto& sys = vcl::System();
    // Ctrl held together with Alt does not count as Ctrl here, so that pair goes on to the
    // ordinary character lookup.
    const bool ctrl = sys.GetKeyState(VK_CONTROL) < 0 && sys.GetKeyState(VK_MENU) >= 0;
    // Ctrl+C gives 67 - 65 + 1 = 3; Ctrl with a key that is not a letter gives 0.
    if (ctrl)
        return key >= 'A' && key <= 'Z' ? char16_t(key - 'A' + 1) : 0;
    bool shift = sys.GetKeyState(VK_SHIFT) < 0;
    // The low bit of the state is the Caps Lock toggle. It inverts Shift for letters alone, so
    // Caps Lock with Shift gives a small letter while digits keep their plain Shift meaning.
    if (key >= 'A' && key <= 'Z' && (sys.GetKeyState(VK_CAPITAL) & 1))
        shift = !shift;
    return vcl::keys::UsCharOf(key, shift);
}
// Besides text, backspace (8), Ctrl+V (22) and Ctrl+X (24) may start an edit, since they change
// the content. The numbers match what GetCharFromKeyCode returns, for example 'V' as 86 - 65 + 1 =
// 22.
bool IsEditStartChar(char16_t ch) { return IsTextChar(ch) || ch == 8 || ch == 22 || ch == 24; }
bool IsIncSearchStartChar(char16_t ch) { return IsTextChar(ch) || ch == 8; }

// Judges one character without its position: signs pass for every number type, so a string such as
// "1-+2" passes character by character and still needs parsing.
bool IsNumericChar(char16_t ch, TcxNumberType type)
{
    if (ch == '+' || ch == '-' || (ch >= '0' && ch <= '9'))
        return true;
    if (type == ntInteger)
        return false;
    // The separator is a single byte. Going through unsigned char keeps a value above 127 from
    // being sign-extended into a different UTF-16 code.
    if (ch == char16_t(static_cast<unsigned char>(LocaleService().FormatSettings().DecimalSeparator)))
        return true;
    return type == ntExponent && (ch == 'e' || ch == 'E');
}

bool IsSysKey(unsigned key)
{
    if (key > 255)
        return false;
    return key == 3 || key == 8 || key == 9 || key == 12 || key == 13 || (key >= 16 && key <= 20) || key == 27 ||
           (key >= 33 && key <= 47) || (key >= 91 && key <= 145) || (key >= 160 && key <= 165) || key == 229 ||
           (key >= 246 && key <= 254);
}

// Shift, Ctrl and the three mouse buttons have a flag in the result; other members of the set,
// such as Alt, are dropped.
std::uint16_t ShiftStateToKeys(TShiftState shift)
{
    std::uint16_t r = 0;
    if (shift.Contains(ssShift))
        r |= MK_SHIFT;
    if (shift.Contains(ssCtrl))
        r |= MK_CONTROL;
    if (shift.Contains(ssLeft))
        r |= MK_LBUTTON;
    if (shift.Contains(ssRight))
        r |= MK_RBUTTON;
    if (shift.Contains(ssMiddle))
        r |= MK_MBUTTON;
    return r;
}

std::uint16_t GetMouseKeys()
{
    // A negative state means the key is down. Testing for non-zero instead would also accept the
    // toggle bit of a key that is up.
    auto down = [](int vk) { return vcl::System().GetKeyState(vk) < 0; };
    std::uint16_t r = 0;
    if (down(VK_LBUTTON))
        r |= MK_LBUTTON;
    if (down(VK_RBUTTON))
        r |= MK_RBUTTON;
    if (down(VK_MBUTTON))
        r |= MK_MBUTTON;
    if (down(VK_SHIFT))
        r |= MK_SHIFT;
    if (down(VK_CONTROL))
        r |= MK_CONTROL;
    return r;
}

unsigned GetDblClickInterval() { return vcl::System().GetDoubleClickTime(); }

// The comparison is strict on both axes: with a threshold of 4, an offset of 3 is still inside and
// an offset of 4 is outside.
bool IsPointInDragDetectArea(const TPoint& mouseDownPos, int x, int y)
{
    const int t = vcl::System().DragThreshold();
    return std::abs(x - mouseDownPos.X) < t && std::abs(y - mouseDownPos.Y) < t;
}

namespace detail {

namespace {
// One running loop. The pointers refer to the parameter and a local of RunInspectingLoop, so the
// entry must leave the stack before that call returns.
struct Looker {
    const std::function<TcxLoopAction(const MSG&)>* look;
    bool* over;
    // How many loops of their own run while the loop's own turn runs (vcl::LoopsOfTheirOwn).
    int ownTurns;
};
// Used as a stack, with the innermost loop last.
std::vector<Looker> lookers;
// Shared by all nested loops: set when there is none yet and released when the last entry is
// popped.
HHOOK loopHook = nullptr;

LRESULT LoopHookProc(int code, WPARAM, LPARAM lParam)
{
    if (code != HC_ACTION || lookers.empty())
        return 0;
    // Only the innermost mouse loop retrieves messages, and only in its own turns: a message a
    // loop begun inside a turn takes (a box's, a dialog's exec) is not the suspended loop's to end
    // on or swallow. A loop that is over looks at nothing more.
    const Looker l = lookers.back();
    if (*l.over || vcl::LoopsOfTheirOwn() != l.ownTurns)
        return 0;
    MSG& msg = *reinterpret_cast<MSG*>(lParam);
    // The entry was copied because look may run code that starts another loop, and the push could
    // move the vector's storage under a reference.
    const TcxLoopAction a = (*l.look)(msg);
    if (a.End)
        *l.over = true;
    // A get-message hook cannot take a message out of the retrieval, so the message is turned into
    // one that does nothing when dispatched.
    if (a.Drop)
        msg.message = WM_NULL;
    return 0;
}
} // namespace

// The caller must already have given captureWnd the capture; otherwise no turn runs and only ended
// is told. The scopes unwind in reverse order: the capture hook goes first, then ended runs if it
// has not yet, and the stack entry is popped last.
void RunInspectingLoop(HWND captureWnd, const std::function<TcxLoopAction(const MSG&)>& look,
                       const std::function<void()>& ended)
{
    bool over = false, endTold = false;
    // Reached both from the capture loss and from the scope at return; the exchange lets only the
    // first of them call ended.
    const auto end = [&] {
        if (!std::exchange(endTold, true) && ended)
            ended();
    };
    // Each ProcessMessages below is one loop of its own deeper than the code here.
    lookers.push_back({&look, &over, vcl::LoopsOfTheirOwn() + 1});
    if (!loopHook)
        SetHook(loopHook, WH_GETMESSAGE, LoopHookProc);
    const vcl::UndoScope left(vcl::Unwatched(), [] {
        lookers.pop_back();
        if (lookers.empty())
            ReleaseHook(loopHook);
    });
    const vcl::UndoScope returned(vcl::Unwatched(), end);
    // The capture taken from the window (a box beginning in a turn, a cancel, a release) ends the
    // loop there and then, though its turn goes on under the box until the box is over.
    const vcl::CaptureLossHook lost(captureWnd, [&] {
        // Set before ended runs, so that the hook already ignores this loop if the callback
        // retrieves messages.
        over = true;
        end();
    });
    // The conditions are tested between turns, so a turn that is under way finishes first even
    // when over is already set.
    while (!over && ::GetCapture() == captureWnd && !Application->Terminated())
        Application->ProcessMessages();
}

} // namespace detail

TcxDragDetect DragDetect(HWND wnd)
{
    // Starting as a cancel covers the ends that look never reports: the capture lost or the
    // application terminating.
    TcxDragDetect result = ddCancel;
    // A control that takes no input (a modal box disabled its form) or whose mouse mode a box
    // opening is ending must not hold the mouse: the detection ends at once, as a drag would.
    if (TWinControl* control = ::FindControl(wnd)) {
        // Walks from the control itself up to its outermost parent; one disabled link is enough to
        // refuse.
        for (const TControl* c = control; c; c = c->Parent())
            if (!c->Enabled())
                return ddCancel;
        if (vcl::input::EndingMouseMode(control))
            return ddCancel;
    }
    const int t = vcl::System().DragThreshold();
    const TPoint c = vcl::System().GetCursorPos();
    // The square is in screen coordinates around the cursor's present position, not around the
    // press. A cursor at 100,100 with a threshold of 4 gives 96 to 104 on both axes.
    const TRect area{c.X - t, c.Y - t, c.X + t, c.Y + t};
    ::SetCapture(wnd);
    // The check leaves alone a capture that another window has taken in the meantime.
    const vcl::UndoScope release(vcl::Unwatched(), [wnd] {
        if (::GetCapture() == wnd)
            ::ReleaseCapture();
    });
    // Drop is never set here, so the watched messages still reach their windows after being looked
    // at.
    detail::RunInspectingLoop(wnd, [&](const MSG& m) {
        detail::TcxLoopAction a;
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (m.wParam == VK_ESCAPE)
                result = ddCancel, a.End = true;
            break;
        case WM_MOUSEMOVE:
            // The coordinates of a mouse message are relative to its own window, so only moves
            // sent to wnd can be converted with wnd's control.
            if (m.hwnd == wnd) {
                TPoint p{XFromLParam(m.lParam), YFromLParam(m.lParam)};
                if (TWinControl* c = ::FindControl(wnd))
                    p = c->ClientToScreen(p);
                if (!cxRectPtIn(area, p))
                    result = ddDrag, a.End = true;
            }
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // The release of any of the three buttons ends the detection, whichever button began
            // it.
            result = ddNone, a.End = true;
            break;
        }
        return a;
    });
    return result;
}

// ---- monitors and geometry ----

TPoint GetMouseCursorPos() { return vcl::System().GetCursorPos(); }

TRect GetDesktopWorkArea(const TPoint& p) { return vcl::System().MonitorFromPoint(p).WorkArea; }

// Moves the rectangle without resizing it. Left and top are corrected last so that they win when
// it is too large: in an area from 0 to 1000, bounds of 200 to 1400 move to -200 to 1000 and then
// to 0 to 1200, which keeps the left edge visible.
void MakeVisibleOnDesktop(TRect& bounds, const TPoint& desktopPoint)
{
    const TRect a = GetDesktopWorkArea(desktopPoint);
    auto moveBy = [&](int dx, int dy) { bounds = cxRectOffset(bounds, dx, dy); };
    if (bounds.Right > a.Right)
        moveBy(a.Right - bounds.Right, 0);
    if (bounds.Bottom > a.Bottom)
        moveBy(0, a.Bottom - bounds.Bottom);
    if (bounds.Left < a.Left)
        moveBy(a.Left - bounds.Left, 0);
    if (bounds.Top < a.Top)
        moveBy(0, a.Top - bounds.Top);
}

void MakeVisibleOnDesktop(TControl* control)
{
    TRect r = control->BoundsRect();
    MakeVisibleOnDesktop(r, {r.Left, r.Top});
    control->SetBoundsRect(r);
}

// Goes through screen coordinates. A handle with no control skips its half, so the point is then
// taken as, or left in, screen coordinates.
void MapWindowPoint(HWND from, HWND to, TPoint& p)
{
    if (TWinControl* f = ::FindControl(from))
        p = f->ClientToScreen(p);
    if (TWinControl* t = ::FindControl(to))
        p = t->ScreenToClient(p);
}

void MapWindowRect(HWND from, HWND to, TRect& r)
{
    TPoint a{r.Left, r.Top}, b{r.Right, r.Bottom};
    MapWindowPoint(from, to, a);
    MapWindowPoint(from, to, b);
    r = {a.X, a.Y, b.X, b.Y};
}

TRect cxGetClientRect(HWND wnd)
{
    TWinControl* c = ::FindControl(wnd);
    return c ? c->GetClientRect() : cxNullRect;
}

TRect cxGetClientRect(TWinControl* control)
{
    // HandleAllocated is asked first because Handle would create the window on demand, and a query
    // should not do that.
    return control && control->HandleAllocated() ? cxGetClientRect(control->Handle()) : cxNullRect;
}

TRect cxGetWindowRect(HWND wnd)
{
    TWinControl* c = ::FindControl(wnd);
    if (!c)
        return cxNullRect;
    // A child's position is relative to its parent's client area, while a control without a parent
    // already holds screen coordinates.
    const TPoint o = c->Parent() ? c->Parent()->ClientToScreen({c->Left(), c->Top()}) : TPoint{c->Left(), c->Top()};
    return {o.X, o.Y, o.X + c->Width(), o.Y + c->Height()};
}

TRect cxGetWindowRect(TWinControl* control)
{
    return control && control->HandleAllocated() ? cxGetWindowRect(control->Handle()) : cxNullRect;
}

// With both axes, the rectangle's diagonals divide the plane into four sectors. With one axis, the
// centre line decides, and a point on it counts as right or bottom.
TcxPosition GetPointPosition(const TRect& r, const TPoint& p, bool horz, bool vert)
{
    if (horz && vert) {
        auto side = [&](TPoint a, TPoint b) {
            // The sign tells on which side of the line from a to b the point lies. The 64-bit
            // factors keep the products from overflowing int.
            return std::int64_t(p.X - a.X) * (b.Y - a.Y) - std::int64_t(p.Y - a.Y) * (b.X - a.X);
        };
        const auto s1 = side({r.Left, r.Bottom}, {r.Right, r.Top});
        const auto s2 = side({r.Left, r.Top}, {r.Right, r.Bottom});
        // In a rectangle from 0,0 to 10,10 the point 5,9 gives s1 = -50 - 90 + 100 = -40 and s2 =
        // 50 - 90 = -40, hence bottom. The exact centre gives zero twice and counts as top.
        if (s1 < 0)
            return s2 < 0 ? posBottom : posRight;
        return s2 < 0 ? posLeft : posTop;
    }
    if (horz)
        return p.X < GetRangeCenter(r.Left, r.Right) ? posLeft : posRight;
    if (vert)
        return p.Y < GetRangeCenter(r.Top, r.Bottom) ? posTop : posBottom;
    return posNone;
}

// ---- windows and controls ----

namespace {
TWinControl* ParentOf(HWND wnd)
{
    TWinControl* c = ::FindControl(wnd);
    return c ? c->Parent() : nullptr;
}
} // namespace

bool IsChildClassWindow(HWND wnd) { return ParentOf(wnd) != nullptr; }

// Owner here means an ancestor in the parent chain, not the component owner; a window is not its
// own owner. HandleAllocated guards the comparison so that the walk creates no windows.
bool IsOwner(HWND ownerWnd, HWND wnd)
{
    if (!ownerWnd)
        return false;
    for (TWinControl* p = ParentOf(wnd); p; p = p->Parent())
        if (p->HandleAllocated() && p->Handle() == ownerWnd)
            return true;
    return false;
}

// Unlike IsOwner, this also accepts the window itself, and that case is decided by the handles
// alone without looking for a control.
bool IsChildEx(HWND parentWnd, HWND wnd) { return parentWnd && (parentWnd == wnd || IsOwner(parentWnd, wnd)); }
bool IsOwnerEx(HWND ownerWnd, HWND wnd) { return ownerWnd && (ownerWnd == wnd || IsOwner(ownerWnd, wnd)); }

bool IsWindowEnabledEx(HWND wnd)
{
    TWinControl* c = ::FindControl(wnd);
    if (!c || !::IsWindowEnabled(wnd))
        return false;
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
        if (!p->Enabled())
            return false;
    return true;
}

bool IsMDIChild(TCustomForm* form)
{
    return form && !form->ComponentState().Contains(csDesigning) && form->FormStyle == fsMDIChild;
}

bool IsMDIForm(TCustomForm* form)
{
    return form && !form->ComponentState().Contains(csDesigning) && form->FormStyle == fsMDIForm;
}

// Tells whether asking for the handle could succeed, without creating anything. The search climbs
// until it meets a window that exists; failing that, the outermost control must be a form and the
// application must exist. A control being destroyed on the way up gives false.
bool CanAllocateHandle(TWinControl* control)
{
    if (!control || control->ComponentState().Contains(csDestroying))
        return false;
    if (control->HandleAllocated())
        return true;
    if (control->Parent())
        return CanAllocateHandle(control->Parent());
    return dynamic_cast<TCustomForm*>(control) != nullptr && Application != nullptr;
}

void RecreateControlWnd(TWinControl* control)
{
    // A control without a window needs no message: its window will be made from the current
    // settings when it is first needed.
    if (control && control->HandleAllocated())
        vcl::SendMessage(control->Handle(), CM_RECREATEWND);
}

// Strips the accelerator marks from a caption: "&File" becomes "File" and "A && B" becomes "A &
// B". A lone mark at the end becomes an underscore or vanishes, depending on appendUnderscore.
template <class S>
static S RemoveAccel(const S& s, bool appendUnderscore)
{
    S r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            r += s[i];
            continue;
        }
        // The character after the mark is copied without being tested, which is how the second
        // half of a doubled mark survives.
        if (i + 1 < s.size())
            r += s[++i];
        else if (appendUnderscore)
            r += typename S::value_type('_');
    }
    return r;
}

std::string RemoveAccelChars(const std::string& s, bool append) { return RemoveAccel(s, append); }
std::u16string RemoveAccelChars(const std::u16string& s, bool append) { return RemoveAccel(s, append); }

std::string cxGetFullComponentName(TComponent* component)
{
    std::string r;
    // Climbs from the component to its outermost owner and puts each name in front, giving for
    // example "Form1.Panel1.Edit1". While no name has been collected yet, no dot is added.
    for (TComponent* c = component; c; c = c->Owner())
        r = r.empty() ? c->Name() : c->Name() + "." + r;
    return r;
}

void SetDesignerModified(TComponent* component)
{
    if (!component || !component->ComponentState().Contains(csDesigning))
        return;
    TComponent* root = component;
    // The designer is told about the form, so the climb goes to the outermost owner; if that is
    // not a form, nothing is reported.
    while (root->Owner())
        root = root->Owner();
    if (auto* form = dynamic_cast<TCustomForm*>(root))
        DesignController()->DesignerModified(form);
}

void cxSetPopupMenu(TComponent* control, TComponent*& field, TComponent* value)
{
    // An unsuitable component is turned into null before the comparison, so assigning one clears
    // the field instead of keeping the old menu.
    if (value && !dynamic_cast<TPopupMenu*>(value) && !dynamic_cast<IcxPopupMenu*>(value))
        value = nullptr;
    if (field == value)
        return;
    // The link to the former menu stays until either goes: the menu may still name the control
    // it was last shown for (PopupComponent), or another field of the control may name it. A word
    // of a menu the control no longer names is ignored.
    field = value;
    // The menu will tell the control when it is destroyed, which gives the control's Notification
    // the chance to clear the field before it dangles.
    if (value)
        value->FreeNotification(control);
}

bool IsPopupMenuShortCut(TComponent* popupMenu, TMessage& keyMessage)
{
    if (!popupMenu)
        return false;
    // A menu of another kind follows the rule of the platform's menus: a key the focused
    // control claims as its own is no short cut.
    if (auto* m = dynamic_cast<IcxPopupMenu*>(popupMenu))
        return !FocusClaimsKey(std::uint16_t(keyMessage.WParam)) && m->IsShortCutKey(keyMessage);
    if (auto* m = dynamic_cast<TPopupMenu*>(popupMenu))
        return m->IsShortCut(keyMessage);
    return false;
}

// Answers whether a menu was opened. An IcxPopupMenu is tried first and opens unconditionally; a
// TPopupMenu opens only with AutoPopup on, and otherwise false lets the caller go on.
bool ShowPopupMenu(TComponent* caller, TComponent* popupMenu, int x, int y)
{
    if (!popupMenu)
        return false;
    if (auto* m = dynamic_cast<IcxPopupMenu*>(popupMenu)) {
        m->PopupAt(x, y);
        return true;
    }
    auto* m = dynamic_cast<TPopupMenu*>(popupMenu);
    if (m && m->AutoPopup) {
        // Must precede Popup, so that handlers run by the opening menu can already see which
        // component it was opened for.
        m->SetPopupComponent(caller);
        m->Popup(x, y);
        return true;
    }
    return false;
}

bool ShowPopupMenuFromCursorPos(TComponent* caller, TComponent* popupMenu)
{
    const TPoint p = GetMouseCursorPos();
    return ShowPopupMenu(caller, popupMenu, p.X, p.Y);
}

namespace {
// Measures on the canvas of a throw-away bitmap, so no window is needed and the caller's font is
// only copied.
int TextHeightIn(TFont* font, const std::string& text)
{
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(font);
    return measure.Canvas()->TextHeight(text);
}

// Multiplies positions and sizes by m / d at every depth. Positions are relative to the parent, so
// each level is scaled once on its own and needs no offset from the levels above.
void ScaleChildren(TWinControl* parent, int m, int d)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        c->SetBounds(MulDiv(c->Left(), m, d), MulDiv(c->Top(), m, d), MulDiv(c->Width(), m, d),
                     MulDiv(c->Height(), m, d));
        if (auto* w = dynamic_cast<TWinControl*>(c))
            ScaleChildren(w, m, d);
    }
}
} // namespace

int GetPopupMenuHeight(TPopupMenu* popupMenu)
{
    // The menu that will open, measured as the window system lays it out.
    if (const int measured = PopupMenuHeight(popupMenu); measured >= 0)
        return measured;
    // Estimate for when the window system gives no measure. With a text height of 13, three
    // visible items make 4 + 3 * 17 = 55; a null menu gives 4.
    TFont menuFont;
    const int itemHeight = TextHeightIn(&menuFont, "Qg") + 4;
    int height = 4;
    if (popupMenu)
        for (int i = 0; i < popupMenu->Items()->Count(); ++i)
            if (popupMenu->Items()->Items(i)->Visible)
                height += itemHeight;
    return height;
}

// ---- dialogs ----

int cxMessageDlg(const std::string& message, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                 int)
{
    TForm* dialog = CreateMessageDialog(message, type, buttons);
    if (!caption.empty())
        dialog->SetCaption(caption);
    return ShowMessageDialog(dialog);
}

void DialogApplyFont(TCustomForm* form, TFont* font)
{
    // Must be measured before SetFont replaces the form's font. A change from 13 to 16 scales by
    // 16 / 13, so a left of 26 becomes 32.
    const int oldHeight = TextHeightIn(form->Font(), "Qq");
    form->SetFont(font);
    const int newHeight = TextHeightIn(form->Font(), "Qq");
    // A font that measures nothing would scale every control to nothing.
    if (oldHeight <= 0 || newHeight <= 0 || oldHeight == newHeight)
        return;
    ScaleChildren(form, newHeight, oldHeight);
    form->SetBounds(form->Left(), form->Top(), MulDiv(form->ClientWidth(), newHeight, oldHeight),
                    MulDiv(form->ClientHeight(), newHeight, oldHeight));
}

// ---- hints ----

namespace {
// Whether some monitor serves the point: the nearest one, else the monitor of the form under
// it or of the main form.
bool MonitorFound(const TPoint& p) { return !vcl::System().Monitors().empty() || (Application && Application->MainForm); }
} // namespace

void cxActivateHint(THintWindow* hintWindow, const TRect& r, const std::string& hint)
{
    if (hintWindow && MonitorFound({r.Left, r.Top}))
        hintWindow->ActivateHint(r, hint);
}

void cxActivateHintData(THintWindow* hintWindow, const TRect& r, const std::string& hint, void* data)
{
    if (hintWindow && MonitorFound({r.Left, r.Top}))
        hintWindow->ActivateHintData(r, hint, data);
}

bool cxProcessControlHintInfo(THintInfo& info, THintWindow*& hintWindow, TControl* control, const std::string& hint,
                              TRect& r, void* data)
{
    const THintWindowClass standard = THintWindowClass::Of<THintWindow>();
    // The class of the caller's present window is the default offered to the handler; without a
    // window it is the standard hint class.
    THintWindowClass cls = hintWindow ? THintWindowClass::FromMeta(&hintWindow->ClassType()) : standard;
    info.HintControl = control;
    info.HintWindowClass = cls ? cls : standard;
    info.HintPos = {r.Left, r.Top};
    info.HintMaxWidth = Screen->Width();
    info.HintColor = Application->HintColor;
    info.CursorPos = control->ScreenToClient(GetMouseCursorPos());
    info.ReshowTimeout = 0;
    info.HideTimeout = Application->HintHidePause;
    info.HintStr = hint;
    info.HintData = data;
    // The control's bounds in its own client coordinates.
    const TRect b = control->BoundsRect();
    TPoint origin{0, 0};
    if (control->Parent())
        origin = control->Parent()->ClientOrigin();
    const TPoint own = control->ClientOrigin();
    // The bounds are relative to the parent: adding the parent's client origin gives screen
    // coordinates and subtracting the control's own gives its client coordinates. A left of 20
    // with origins 100 and 122 becomes -2, which takes in a 2-pixel border.
    info.CursorRect = cxRectOffset(b, origin.X - own.X, origin.Y - own.Y);
    // Without a handler the defaults stand, and neither hintWindow nor r is changed.
    if (!Application->OnShowHint.Assigned())
        return true;
    std::string text = hint;
    bool canShow = true;
    (void)vcl::Fire(Application, Application->OnShowHint, text, canShow, info);
    if (canShow && !text.empty()) {
        const THintWindowClass wanted = info.HintWindowClass ? info.HintWindowClass : standard;
        // A window of the wanted class is reused. Otherwise the caller's pointer is switched to a
        // new one owned by the application, since the handler may have asked for another class.
        if (!hintWindow || &hintWindow->ClassType() != wanted.Meta()) {
            hintWindow = wanted.Create(Application);
            hintWindow->SetColor(info.HintColor);
        }
        r = hintWindow->CalcHintRect(info.HintMaxWidth, text, info.HintData);
        // The calculated rectangle only carries the size of the text, so it is moved to HintPos,
        // which the handler may have changed.
        r = cxRectOffset(r, info.HintPos.X, info.HintPos.Y);
    }
    return canShow;
}

TcxBaseHintWindow::TcxBaseHintWindow(TComponent* owner) : THintWindow(owner) {}

TcxHintAnimationStyle TcxBaseHintWindow::GetAnimationStyle() const
{
    // The platform profile has tool-tip animation on and fading on.
    if (AnimationStyle == cxhaAuto)
        return cxhaFadeIn;
    return AnimationStyle;
}

void TcxBaseHintWindow::ActivateHint(const TRect& rect, const std::string& hint)
{
    if (!MonitorFound({rect.Left, rect.Top}))
        return;
    // The inherited hint takes over completely, so lastAnimated_ keeps the value of the last
    // toolkit-style hint.
    if (StandardHint) {
        THintWindow::ActivateHint(rect, hint);
        return;
    }
    SetCaption(hint);
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    // Window animation is not offered by this window system: the decision is kept for callers,
    // the window shows at once. The length rule counts characters, not the bytes of the UTF-8.
    lastAnimated_ = rtl::Utf8ToUtf16(hint).size() < 100 && GetAnimationStyle() != cxhaNone;
    // Runs after SetBounds, so an override that shapes the window finds its final size, and before
    // Show, so the unshaped window is not seen.
    EnableRegion();
    Show();
    // A window that was already visible would otherwise keep showing the former text.
    Invalidate();
}

// Keeps every placement inside the work area of the monitor at the requested corner. In an area
// from 0 to 1000, a width of 300 at 900 moves to 700; a hint wider than the area starts at its
// left edge.
void TcxBaseHintWindow::SetBounds(int left, int top, int width, int height)
{
    const TRect a = GetDesktopWorkArea({left, top});
    left = std::max(std::min(left, a.Right - width), a.Left);
    top = std::max(std::min(top, a.Bottom - height), a.Top);
    THintWindow::SetBounds(left, top, width, height);
}

void TcxBaseHintWindow::Show()
{
    HandleNeeded();
    SetVisible(true);
}

void TcxBaseHintWindow::CreateParams(TCreateParams& params)
{
    THintWindow::CreateParams(params);
    if (StandardHint)
        return;
    // The style is read when the window is created, so a later change of BorderFlag shows only
    // once the window is made again.
    if (!BorderFlag)
        params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_TOPMOST;
}

void TcxBaseHintWindow::Dispatch(TMessage& msg)
{
    // A result of 1 tells the system that the background is done, which avoids the flicker of an
    // erase before painting. With NeedEraseBackground off, the painting must therefore cover the
    // whole client area.
    if (msg.Msg == WM_ERASEBKGND && !NeedEraseBackground && !StandardHint) {
        msg.Result = 1;
        return;
    }
    THintWindow::Dispatch(msg);
}

} // namespace cx
