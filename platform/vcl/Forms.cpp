#include "platform/vcl/Forms.h"

#include "platform/gdi/Draw.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Desktop.h"
#include "platform/vcl/DropDownsClosing.h"
#include "platform/vcl/FocusWent.h"
#include "platform/vcl/FocusWithin.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/LoopTurn.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/Stacking.h"
#include "platform/vcl/Unwatched.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcVclMsg)

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);
TMouse* Mouse = new TMouse;

TCustomForm* GetParentForm(TControl* control) { return control ? control->GetParentForm() : nullptr; }

// ---------------------------------------------------------------------------------------------
void TCustomForm::WinRef::Set(TWinControl* c)
{
    control = c;
    alive = vcl::Alive(c);
}

TWinControl* TCustomForm::WinRef::Get(const TWinControl* form) const
{
    return alive && form->ContainsControl(control) ? control : nullptr;
}

TCustomForm::TCustomForm(rtl::TComponent* owner) : TWinControl(owner)
{
    SetVisible(false);
    SetColor(clBtnFace);
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 320, 240);
    Screen->forms_.push_back(this);
}

namespace {
// The form that takes the activation a window left as it went or hid (`leaving`, when it is a
// form), as the window system hands it on: the form of the control the program focused meanwhile
// (the keys go where it put the focus), else the form standing highest in the stacking order, the
// one that was below the window that went (a drop-down's own form, not whichever form was made
// last). A form hosted inside a Qt window is no window of its own and is never chosen. Null when
// no shown form of ours can take it.
TCustomForm* FormTakingTheActivation(TCustomForm* leaving)
{
    auto candidate = [leaving](TCustomForm* f) {
        return f && f != leaving && f->Visible() && f->Enabled() && f->Peer() && f->Peer()->isWindow() && f->Peer()->isVisible() &&
               !f->ComponentState().Contains(rtl::csDestroying) && !f->Peer()->testAttribute(Qt::WA_ShowWithoutActivating);
    };
    if (TWinControl* focused = FindControl(::GetFocus())) {
        TCustomForm* form = nullptr;
        for (TWinControl* c = focused; c; c = c->Parent())
            if (auto* f = dynamic_cast<TCustomForm*>(c))
                form = f;
        if (candidate(form))
            return form;
    }
    for (QWidget* top : vcl::StackedWindows())
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (TCustomForm* f = Screen->Forms(i); f->Peer() == top && candidate(f))
                return f;
    return nullptr;
}

// The window system activates another window when the active one goes (`FormTakingTheActivation`).
// Only while the program is active: the user who turned to another program meanwhile keeps it
// (the window system hands nothing back).
void ActivateNextForm(TCustomForm* leaving)
{
    if (!Screen || !vcl::ApplicationActive())
        return;
    TCustomForm* next = FormTakingTheActivation(leaving);
    if (!next)
        return;
    vcl::input::AskActivation(next->Peer());
    // The window system may hold that window focused already (the going form's activation was
    // ours alone, not its answer yet): it would tell nothing. While the program is active and
    // no other window holds the activation, it is told now.
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible() || (leaving && active == leaving->Peer()))
        QApplication::setActiveWindow(next->Peer());
}

// A late activation of a window that went leaves the program with no usable active window: the
// window system's choice takes it. Handed on later, once Qt's notices are told (should the user
// have turned to another program by then, the activation stays there).
[[maybe_unused]] const bool goneWindowsHandOn = (vcl::input::SetGoneWindowActivated([] {
                                    QWidget* active = QApplication::activeWindow();
                                    if (!active || !active->isVisible())
                                        ActivateNextForm(nullptr);
                                }),
                                true);

// A modal form hiding as it closes: it hands the activation back to the form it came from.
int modalFormsHiding = 0;
// The modal form ShowModal hides as its run ends: no one else hides a modal form.
const TCustomForm* hidingModalForm = nullptr;

// A modal form that goes hands the activation back to the form that had it when it opened, as the
// window system does for a dialog's owner: what the user types next goes where it went before
// the dialog, not to whichever other window of the program the window system would pick.
void ActivateFormBack(TCustomForm* back, const vcl::Alive& backAlive, TCustomForm* leaving)
{
    if (!vcl::ApplicationActive())
        return;
    if (backAlive && back != leaving && back->Visible() && back->Enabled() && back->Peer() && back->Peer()->isWindow() &&
        back->Peer()->isVisible() && !back->ComponentState().Contains(rtl::csDestroying)) {
        vcl::input::AskActivation(back->Peer());
        QApplication::setActiveWindow(back->Peer());
        return;
    }
    // The form it came from cannot take it: the next form does, unless a window holds it still
    // (the screen may still name a form that hid meanwhile).
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible() || (leaving && active == leaving->Peer()))
        ActivateNextForm(leaving);
}
} // namespace

// A form destroyed neither by Free nor by delete (a delete is a Free: TObject's operator delete)
// skips BeforeDestruction. Its teardown happens here instead, while
// the form's window, peer and children still stand: hidden first, out of the screen's list, the
// children and the window destroyed, the activation handed to another form. What a descendant
// class added is gone already, so no event of the form (OnHide, OnDeactivate, OnDestroy) runs.
TCustomForm::~TCustomForm()
{
    if (vcl::Alive(this)) {
        const bool wasActive = active_ || (Screen && Screen->activeForm_ == this);
        active_ = false;
        FormState.Exclude(fsModal);
        ForgetForm();
        if (vcl::TWidgetPeer* peer = Peer(); peer && peer->isVisible())
            peer->SetVisibleQuietly(false);
        TWinControl::BeforeDestruction();
        if (wasActive)
            ActivateNextForm(this);
    }
    ForgetForm();
}

void TCustomForm::ForgetForm()
{
    if (!Screen)
        return;
    auto& forms = Screen->forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Screen->activeForm_ == this)
        Screen->activeForm_ = nullptr;
    if (Application && Application->MainForm == this)
        Application->MainForm = nullptr;
}

void TCustomForm::BeforeDestruction()
{
    // Also a form withdrawn during a dispatch (which fires nothing else) hears of its end. What
    // OnDestroy raises goes to the application's handler, as a failure of any handler called in
    // a teardown does (rtl::Event), and the teardown goes on: the owned controls go while the form
    // is whole.
    rtl::CallEvent(OnDestroy, this);
    const bool wasActive = active_ || (Screen && Screen->activeForm_ == this);
    ForgetForm();
    TWinControl::BeforeDestruction();
    if (wasActive)
        ActivateNextForm(this);
}

void TCustomForm::LeaveScreen(const std::function<void()>& withdraw)
{
    const bool wasActive = active_ || (Screen && Screen->activeForm_ == this);
    active_ = false;
    ForgetForm();
    withdraw();
    if (wasActive)
        ActivateNextForm(this);
}

void TCustomForm::Withdraw()
{
    LeaveScreen([this] { TWinControl::Withdraw(); });
}

void TCustomForm::OwnerGoing()
{
    LeaveScreen([this] { TWinControl::OwnerGoing(); });
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // A form placed inside another control (a form lent to a popup) is a child window there:
    // as a window of its own it would float apart and take the activation from its host.
    if (Parent()) {
        params.Style |= WS_CLIPCHILDREN;
        return;
    }
    params.Style &= ~(WS_CHILD | WS_CAPTION | WS_THICKFRAME);
    params.Style |= WS_POPUP | WS_CLIPCHILDREN;
    switch (BorderStyle) {
    case bsNone: break;
    case bsSingle:
    case bsDialog: params.Style |= WS_CAPTION; break;
    case bsToolWindow: params.Style |= WS_CAPTION; params.ExStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; params.ExStyle |= WS_EX_TOOLWINDOW; break;
    }
    if (FormStyle == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    params.WndParent = nullptr;
}

void TCustomForm::VisibleChanging()
{
    if (FormState.Contains(fsModal) && Visible() && hidingModalForm != this)
        throw rtl::EInvalidOperation("Cannot change Visible in OnShow or OnHide");
}

bool TCustomForm::OwnerIsGoing() const
{
    // A control owner is going from the start of its Free, before its teardown marks it
    // destroying: a panel freed lets go of its children first, then frees what it owns.
    for (const rtl::TComponent* c = Owner(); c; c = c->Owner()) {
        const auto* control = dynamic_cast<const TControl*>(c);
        if (c->ComponentState().Contains(rtl::csDestroying) || (control && control->Going()))
            return true;
    }
    return false;
}

void TCustomForm::SetParent(TWinControl* parent)
{
    const bool hadParent = Parent() != nullptr;
    const vcl::Alive alive(this);
    TWinControl::SetParent(parent);
    // Its window went with the old parent (a form lent to a panel given back, a host that let go
    // of a form it embedded): a visible form now without a parent is shown as a top-level window,
    // or the user would lose it and its controls. A form that goes, or whose owner goes, goes with
    // it unshown: no window flashes on the screen in a teardown.
    if (!hadParent || !alive || Parent() || !Visible() || ComponentState().Contains(rtl::csDestroying) || Going() ||
        OwnerIsGoing())
        return;
    UpdateShowing();
}

void TCustomForm::Show()
{
    SetVisible(true);   // OnShow may free the form
    BringToFront();
    // A window made not to take the activation (WS_EX_NOACTIVATE) shows without it.
    if (Peer() && !Peer()->testAttribute(Qt::WA_ShowWithoutActivating))
        vcl::input::AskActivation(Peer());
}

void TCustomForm::Close()
{
    if (FormState.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    const vcl::Alive alive(this);
    if (!CloseQuery() || !alive)
        return;
    TCloseAction action = Application->MainForm == this ? caFree : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application->MainForm == this) {
        Application->Terminate();
        Hide();
        return;
    }
    if (action == caHide || action == caMinimize)
        Hide();
    else if (action == caFree)
        Release();
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    (void)vcl::Fire(this, OnCloseQuery, this, canClose);
    return canClose;
}

void TCustomForm::Release() { vcl::PostMessage(Handle(), CM_RELEASE); }

void TCustomForm::CloseModal()
{
    TCloseAction action = caNone;
    const vcl::Alive alive(this);
    if (CloseQuery() && alive) {
        action = caHide;
        DoClose(action);
    }
    if (!alive)
        return;
    if (action == caNone)
        modalResult_ = mrNone;
    else if (action == caFree)
        Release();
}

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || FormState.Contains(fsModal))
        throw rtl::EInvalidOperation("Cannot make a visible window modal");
    // The run is a dispatch from its first step to its last (FreeDeferral.h): the form, or
    // anything else a handler frees in its steps or its loop, is destroyed once the program is
    // back in its event loop, never while this code goes on, even when ShowModal was called
    // outside any event.
    const rtl::DispatchScope run;
    vcl::input::CancelMouseMode();
    const vcl::Alive alive(this);
    TCustomForm* back = Screen ? Screen->ActiveCustomForm() : nullptr;
    const vcl::Alive backAlive(back);
    FormState.Include(fsModal);
    ++Application->modalLevel_;
    // What the run changes (the modal level, the forms it disabled) is undone on every way out of
    // it: a result, the form freed in its loop, or an exception from any step. Disabling a form
    // takes the focus from its control, whose handlers may raise (an editor whose text does not
    // validate as it leaves): the run then ends there, and nothing is left disabled or counted.
    std::vector<std::pair<TCustomForm*, vcl::Alive>> disabled;
    auto restore = [&] {
        --Application->modalLevel_;
        rtl::FirstFailure failure;
        for (const auto& form : disabled)
            failure.Run([&form] {
                if (form.second)
                    form.first->SetEnabled(true);
            });
        disabled.clear();
        return failure.Failed();
    };
    // A run that ends by an exception ends as a result would: the form unmarked and hidden, the
    // activation back where it came from, and the focus back in that form if the form kept the
    // activation (the run ended before this form showed). The exception told is the first one.
    auto abandon = [&] {
        if (alive) {
            FormState.Exclude(fsModal);
            // Shown, its window has the activation or is about to be given it (a handler that
            // raised as it showed stopped the form asking for it, not the window system).
            const bool wasActive =
                active_ || (Peer() && Peer()->isVisible()) || !QApplication::activeWindow();
            try {
                Hide();
            } catch (...) {
            }
            if (wasActive)
                ActivateFormBack(back, backAlive, alive ? this : nullptr);
        } else {
            ActivateFormBack(back, backAlive, nullptr);
        }
        if (backAlive && back->active_ && back->Enabled() && !::GetFocus())
            back->SetWindowFocus();
    };
    try {
        for (TCustomForm* f : std::vector<TCustomForm*>(Screen->forms_)) {
            if (f != this && f->Visible() && f->Enabled()) {
                disabled.emplace_back(f, vcl::Alive(f));
                f->SetEnabled(false);
            }
        }
        Show();
        if (alive)
            modalResult_ = mrNone;
        const std::uint64_t loopBegan = rtl::MadeMark();
        const vcl::OwnLoop ownLoop;
        for (;;) {
            // Between two turns: what the turns made and dropped does not pile up for the
            // whole session (LoopFrees.h).
            rtl::FinishMadeSince(loopBegan);
            if (!alive || Application->Terminated())
                break;
            if (modalResult_ != mrNone) {
                CloseModal();
                if (modalResult_ != mrNone)
                    break;
            }
            vcl::GuardQtEntry(this, [&] { vcl::RunLoopTurn(QEventLoop::WaitForMoreEvents); });
        }
    } catch (...) {
        // Putting back may fail too; the exception told is the run's own.
        (void)restore();
        abandon();
        throw;
    }
    if (const std::exception_ptr failed = restore()) {
        abandon();
        std::rethrow_exception(failed);
    }
    if (!alive) {
        // Freed or deleted inside its own loop: the forms it disabled were no candidates for the
        // activation then; now that they take input again, the one it came from gets it.
        ActivateFormBack(back, backAlive, nullptr);
        return mrCancel;
    }
    const TModalResult result = modalResult_;
    // Active, or no window holds the activation (a Qt box it ran went with its owner): the
    // window system gives it to the dialog's owner as the dialog goes.
    const bool wasActive = active_ || !QApplication::activeWindow();
    {
        // The form is still modal, hidden and closing with its result while the focus leaves its
        // controls: a control that loses the focus then can tell OK from Cancel (an editor stores
        // the text the user confirmed by the dialog's OK, and keeps its value on Cancel).
        const vcl::UndoScope unmark(vcl::Unwatched(), [&, outer = hidingModalForm] {
            hidingModalForm = outer;
            if (alive)
                FormState.Exclude(fsModal);
        });
        hidingModalForm = this;
        // Handed back once the form is hidden, whichever way its hiding ends; the form itself
        // may be gone by then, so nothing of it is watched.
        const vcl::UndoScope handBack(vcl::Unwatched(), [&] {
            if (wasActive)
                ActivateFormBack(back, backAlive, alive ? this : nullptr);
        });
        ++modalFormsHiding;
        const struct Hidden {
            ~Hidden() { --modalFormsHiding; }
        } hidden;
        Hide();   // its OnHide may free it, or raise once the form is hidden
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control && (!ContainsControl(control) || control == this))
        throw rtl::EInvalidOperation("Invalid active control");
    activeControl_.Set(control);
    if (control && active_ && control->CanFocus())
        ::SetFocus(control->Handle());
}

void TCustomForm::FocusControl(TWinControl* control)
{
    if (!control->CanFocus()) {
        if (!vcl::DropDownsClosingForTheirPlace::Open())
            throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
        // The form itself goes (hidden, disabled, minimised): a control that may be focused in
        // it is the one it gives the focus when it comes back; any other request is dropped.
        if (!vcl::CanFocusWithin(control, this))
            return;
        activeControl_.Set(control);
        return;
    }
    activeControl_.Set(control);
    if (Visible())
        ::SetFocus(control->Handle());
}

bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    ++focusCount_;
    const int count = focusCount_;
    activeControl_.Set(control != this ? control : nullptr);
    Screen->activeForm_ = this;
    if (control->ControlState.Contains(csFocusing))
        return true;
    control->ControlState.Include(csFocusing);
    // The mark goes however the walk ends: a CM_EXIT that raises (a refused validation) must not
    // leave the target marked, or every later focus move to it would skip the walk.
    const vcl::UndoScope unmark(control, [control] { control->ControlState.Exclude(csFocusing); });
    // A handler that moved the focus elsewhere ends the walk, and so does one that freed the
    // form or the control taking the focus (with the control its handler belonged to).
    const vcl::Alive formAlive(this), controlAlive(control);
    auto send = [&](TWinControl* target, UINT msg) {
        target->Perform(msg);
        return formAlive && controlAlive && focusCount_ == count;
    };
    TWinControl* focused = FocusedControl();
    if (!focused)
        focused = this;
    // The controls the focus leaves, taken before the first exit: an exit handler may free one
    // further up (a grid whose editor the focus leaves), which then hears of nothing more.
    std::vector<std::pair<TWinControl*, vcl::Alive>> leaving;
    while (focused && focused != control && !focused->ContainsControl(control)) {
        leaving.emplace_back(focused, vcl::Alive(focused));
        focused = focused->Parent();
    }
    for (const auto& [left, leftAlive] : leaving) {
        if (!leftAlive)
            continue;
        focusedControl_.Set(left->Parent());
        if (!send(left, CM_EXIT))
            return false;
    }
    while (focused != control) {
        TControl* step = control;
        while (step->Parent() != focused)
            step = step->Parent();
        auto* w = static_cast<TWinControl*>(step);
        focusedControl_.Set(w);
        focused = w;
        if (!send(w, CM_ENTER))
            return false;
    }
    // Sent, so that hooks hear it (a drop-down over the form goes when the focus leaves its editor).
    if (HandleAllocated())
        vcl::SendMessage(Handle(), CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    else
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return true;
}

// The activated form gives the focus to its active control; one without (or whose active
// control cannot take it now) to its first control in tab order, so that what the user types
// into a form just shown reaches a control. Only a form without any such control keeps it.
void TCustomForm::SetWindowFocus()
{
    TWinControl* target = ActiveControl();
    if (!target || !target->CanFocus())
        target = FindNextControl(nullptr, true, true, false);
    ::SetFocus(target ? target->Handle() : Handle());
}

// ---------------------------------------------------------------------------------------------
void TCustomForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_ACTIVATE: return HandleActivate(m);
    case WM_CLOSE: Close(); return;
    case WM_SHOWWINDOW:
        if (m.WParam) {
            FormState.Include(fsShowing);
            const vcl::Alive alive(this);
            DoShow();
            if (alive)
                FormState.Exclude(fsShowing);
        } else {
            const bool wasActive = active_ || (Screen && Screen->activeForm_ == this);
            DoHide();
            // The window system hands the activation of a window that hides to another window of
            // the program; the offscreen platform leaves none active. A modal form that closes
            // hands it back to the form it came from itself.
            if (wasActive && modalFormsHiding == 0 && Peer() && Peer()->isWindow())
                ActivateNextForm(this);
        }
        return;
    case CM_ACTIVATE: Activate(); return;
    case CM_DEACTIVATE: Deactivate(); return;
    case CM_FOCUSEDWINDOWWENT: {
        // Only a form that holds the activation while no window holds the focus: a handler that
        // focused a window since, or another form's activation, decided already.
        if (!active_ || ::GetFocus() || Going() || !Visible() || !Enabled())
            return;
        TWinControl* active = ActiveControl();
        TWinControl* heir = FindControl(reinterpret_cast<HWND>(m.LParam));
        if (!(active && active->CanFocus()) && heir && ContainsControl(heir) && heir->CanFocus())
            ::SetFocus(heir->Handle());
        else
            SetWindowFocus();
        return;
    }
    case CM_DIALOGKEY: return HandleDialogKey(m);
    case CM_RELEASE: Free(); return;
    case CM_ENABLEDCHANGED:
        TWinControl::Dispatch(m);
        // Active while it was disabled, it held the focus itself (no control could take it): the
        // keys are for its control again.
        if (Enabled() && active_ && HandleAllocated() && ::GetFocus() == Handle())
            SetWindowFocus();
        return;
    case WM_SETFOCUS:
        // The form itself got the focus: pass it on to its active control.
        if (TWinControl* a = ActiveControl(); a && a->CanFocus())
            ::SetFocus(a->Handle());
        else
            SetFocusedControl(this);
        return;
    default: TWinControl::Dispatch(m);
    }
}

namespace {
// The modal form that holds the program while its loop runs: the innermost one, the only one
// still enabled.
TCustomForm* RunningModalForm()
{
    if (!Screen)
        return nullptr;
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* f = Screen->Forms(i);
        if (f->FormState.Contains(fsModal) && f->Enabled() && f->Visible() && f->Peer() && f->Peer()->isVisible() &&
            !f->ComponentState().Contains(rtl::csDestroying))
            return f;
    }
    return nullptr;
}

// The window Qt holds active belongs to a form a modal form disabled: the modal form takes the
// activation.
void ActivateRunningModalForm()
{
    QWidget* active = QApplication::activeWindow();
    TCustomForm* modal = RunningModalForm();
    if (!active || !modal || active == modal->Peer())
        return;
    // A Qt dialog the modal form runs (a message box, the file dialog) holds the program above
    // it: the keys are for the dialog.
    QWidget* target = modal->Peer();
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible())
        target = dialog;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm* f = Screen->Forms(i); f->Peer() == active && !f->Enabled()) {
            vcl::input::AskActivation(target);
            QApplication::setActiveWindow(target);
            return;
        }
}
} // namespace

void TCustomForm::HandleActivate(TMessage& m)
{
    const bool activating = LoWord(m.WParam) != WA_INACTIVE;
    // A form a modal form disabled keeps no activation (the window system gave it for a click on
    // it, or its late answer to an earlier request): the modal form takes it back, as the keys
    // the user types next are for it. Asked once Qt's notices of this change are told: asked
    // from inside one, Qt's activation would run inside its own.
    if (activating && !Enabled() && Peer() && Peer()->isWindow() && RunningModalForm())
        QMetaObject::invokeMethod(qApp, [] { ActivateRunningModalForm(); }, Qt::QueuedConnection);
    if (activating == active_) {
        // Told again that it is active (notices may come out of order): whatever another form's
        // activation in between set, the screen's active form is this one, and the focus that
        // form took and lost again as it was deactivated comes back here.
        // (A form inside a Qt window leaves the focus to its host, which follows Qt's.)
        if (activating) {
            Screen->activeForm_ = this;
            // (Held by the form itself, as when it was activated hidden, it goes to its control.)
            TWinControl* focused = FindControl(::GetFocus());
            if (Peer() && Peer()->isWindow() && (!focused || focused == this || !ContainsControl(focused)))
                SetWindowFocus();
        }
        return;
    }
    active_ = activating;
    if (activating) {
        Screen->activeForm_ = this;
        FormState.Include(fsActivated);
        // The focus comes into the form however its OnActivate ends (a handler that raises is
        // told after it), unless the handler freed the form or let another window's activation
        // through: the focus then stays where that one put it.
        const vcl::UndoScope focus(this, [this] {
            if (active_)
                SetWindowFocus();
        });
        Perform(CM_ACTIVATE);
    } else {
        Perform(CM_DEACTIVATE);
    }
}

void TCustomForm::HandleDialogKey(TMessage& m)
{
    if (vcl::System().GetKeyState(VK_MENU) >= 0) {
        const auto key = std::uint16_t(m.WParam);
        if (key == VK_TAB && vcl::System().GetKeyState(VK_CONTROL) >= 0) {
            SelectNext(ActiveControl(), vcl::System().GetKeyState(VK_SHIFT) >= 0, true);
            m.Result = 1;
            return;
        }
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
            if (TWinControl* a = ActiveControl()) {
                a->Parent()->SelectNext(a, key == VK_RIGHT || key == VK_DOWN, false);
                m.Result = 1;
            }
            return;
        }
    }
    TWinControl::Dispatch(m);
}

// ---------------------------------------------------------------------------------------------
THintWindow::THintWindow(rtl::TComponent* owner) : TCustomControl(owner)
{
    SetVisible(false);
    SetColor(clInfoBk);
}

void THintWindow::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
}

namespace {
constexpr unsigned HintTextFormat = gdi::DT_LEFT | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX;
// From the window's edge to the text: the one-pixel frame and two pixels of the hint's colour.
constexpr int HintMargin = 3;

// The hint's text is smoothed, as the window system draws its tool tips.
gdi::Font SmoothedFont(const TFont* font)
{
    gdi::Font f = font->GetHandle();
    f.lf.lfQuality = gdi::ANTIALIASED_QUALITY;
    return f;
}
} // namespace

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint, void*)
{
    // Measured with the same layout that paints it.
    gdi::Surface probe(1, 1);
    gdi::Dc dc(&probe);
    gdi::SelectFont(dc, SmoothedFont(Font()));
    TRect r{0, 0, maxWidth, 0};
    gdi::DrawText(dc, hint, r, HintTextFormat | gdi::DT_CALCRECT);
    // The frame and a margin of two pixels on every side: Chinese glyphs fill their whole cell
    // and would touch the frame otherwise.
    return {0, 0, r.Right + 2 * HintMargin, r.Bottom + 2 * HintMargin};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint)
{
    SetCaption(hint);
    SetBoundsRect(rect);
    SetVisible(true);
    Invalidate();
}

void THintWindow::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(GetClientRect());
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(GetClientRect());
    c->Font()->SetHandle(SmoothedFont(Font()));
    c->Font()->SetColor(clInfoText);
    c->RequiredState();
    HDC dc = c->GetHandle();
    gdi::SetBkMode(*dc, TRANSPARENT);
    TRect r = GetClientRect();
    r.Left += HintMargin;
    r.Top += HintMargin;
    gdi::DrawText(*dc, Caption(), r, HintTextFormat);
}

// ---------------------------------------------------------------------------------------------
TApplication::TApplication(rtl::TComponent* owner) : rtl::TComponent(owner)
{
    vcl::SetExceptionSink([this](rtl::TObject* sender) { HandleException(sender); });
    // Keys are offered to the control as CN_ notices first (dialog keys, menu short cuts).
    vcl::SetMessagePreprocessor([this](MSG& msg) {
        HintMessage(msg);
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            if (TWinControl* c = FindControl(msg.hwnd))
                return c->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
        }
        return false;
    });
    vcl::SetIdleHandler([this] { Idle(); });
}

TApplication::~TApplication() = default;

// The application's main loop is the one loop that is no dispatch: between its turns no code of
// the program runs, and what handlers freed is destroyed (FreeDeferral.h).
void TApplication::Run()
{
    if (MainForm)
        MainForm->Show();
    while (!terminated_)
        vcl::RunLoopTurn(QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (auto* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

// A loop the program runs inside a piece of work of its own (a control waiting for its popup, a
// pause for the screen): a dispatch, so that what its messages free waits until that work is over.
// Called by a host's own code with no loop running, it is that host's loop turn: what its
// handlers freed goes once the pump is over.
void TApplication::ProcessMessages()
{
    {
        const rtl::DispatchScope pumping;
        vcl::RunLoopTurnAndDrain(QEventLoop::AllEvents);
    }
    rtl::FinishAtTheProgramsOwnTurn();
}

void TApplication::HandleMessage()
{
    const rtl::DispatchScope pumping;
    vcl::RunLoopTurn(QEventLoop::WaitForMoreEvents);
}

void TApplication::Idle()
{
    bool done = true;
    (void)vcl::Fire(this, OnIdle, this, done);
}

bool TApplication::Active() const { return QApplication::activeWindow() != nullptr; }

// ---- hints ----
//
// A move onto a control that has a hint (ShowHint and a non-empty Hint) starts the hint pause
// (the short pause when a hint is showing already); when it ends, the control is asked
// (CM_HINTSHOW, a non-zero answer keeps the hint away), then OnShowHint, and the hint window
// shows the text under the pointer for the hide pause. Leaving the cursor rectangle, a press or
// a key cancels it.

void TApplication::CancelHint()
{
    if (hintTimer_)
        hintTimer_->stop();
    if (hintWindow_ && hintShowing_)
        hintWindow_->SetVisible(false);
    hintShowing_ = false;
    hintHiding_ = false;
    hintControl_ = nullptr;
}

void TApplication::HintMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_MOUSEWHEEL:
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
        CancelHint();
        return;
    default: return;
    }
    TControl* control = vcl::input::MouseControl();
    const TPoint screen{msg.ptX, msg.ptY};
    const bool sameControl = control && control == hintControl_ && hintControlAlive_;
    if (sameControl) {
        const TPoint p = control->ScreenToClient(screen);
        if (p.X >= hintCursorRect_.Left && p.X < hintCursorRect_.Right && p.Y >= hintCursorRect_.Top &&
            p.Y < hintCursorRect_.Bottom) {
            // Until the hint shows it follows the pointer: it shows below where the pointer rests
            // when the pause ends, not where the pointer came onto the control. A hint showing
            // stays where it is.
            if (!hintShowing_)
                hintCursor_ = screen;
            return;
        }
    }
    const bool wasShowing = hintShowing_;
    CancelHint();
    // A control without a hint of its own is asked too: CM_HINTSHOW may supply one for the part
    // under the pointer (an editor's button).
    if (!ShowHint || !control || !control->ShowHint)
        return;
    hintControl_ = control;
    hintControlAlive_ = vcl::Alive(control);
    hintCursor_ = screen;
    hintCursorRect_ = control->GetClientRect();
    if (!hintTimer_) {
        hintTimer_ = new QTimer;
        hintTimer_->setSingleShot(true);
        // The pause ending inside a look into the queue waits for it: the control under the
        // pointer may be half-way through the program's own work (being freed).
        QObject::connect(hintTimer_, &QTimer::timeout, [this] {
            vcl::WhenNotLooking([this] { vcl::GuardQtEntry(this, [this] { HintTimerExpired(); }); });
        });
    }
    hintTimer_->start(wasShowing ? HintShortPause : HintPause);
}

bool TApplication::HintPausing() const { return hintTimer_ && hintTimer_->isActive() && !hintHiding_; }

void TApplication::Notification(rtl::TComponent* component, rtl::TOperation operation)
{
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::opRemove && component && component == hintWindow_) {
        hintWindow_ = nullptr;
        hintShowing_ = false;
    }
}

void TApplication::HintTimerExpired()
{
    if (hintHiding_) {
        CancelHint();
        return;
    }
    if (hintControl_ && hintControlAlive_)
        ShowHintFor(hintControl_);
}

void TApplication::ShowHintFor(TControl* control)
{
    THintInfo info;
    info.HintControl = control;
    info.HintWindowClass = HintWindowClass ? HintWindowClass : THintWindowClass::Of<THintWindow>();
    // Below the pointer, clear of the cursor's picture.
    info.HintPos = {hintCursor_.X, hintCursor_.Y + 20};
    info.HintMaxWidth = Screen->Width();
    info.HintColor = HintColor;
    info.CursorRect = control->GetClientRect();
    info.CursorPos = control->ScreenToClient(hintCursor_);
    info.HideTimeout = HintHidePause;
    info.HintStr = control->Hint;
    const vcl::Alive alive(control);
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || !alive)
        return;
    // The part the control named: leaving it asks again, even when it has no hint.
    hintCursorRect_ = info.CursorRect;
    bool canShow = true;
    (void)vcl::Fire(this, OnShowHint, info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty() || !alive)
        return;
    if (!hintWindow_ || &hintWindow_->ClassType() != info.HintWindowClass.Meta()) {
        if (hintWindow_)
            hintWindow_->Free();
        hintWindow_ = info.HintWindowClass.Create(this);
    }
    hintWindow_->SetColor(info.HintColor);
    TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r = {r.Left + info.HintPos.X, r.Top + info.HintPos.Y, r.Right + info.HintPos.X, r.Bottom + info.HintPos.Y};
    hintCursorRect_ = info.CursorRect;
    hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
    hintShowing_ = true;
    if (info.HideTimeout > 0) {
        hintHiding_ = true;
        hintTimer_->start(info.HideTimeout);
    }
}

void TApplication::HandleException(rtl::TObject* sender)
{
    try {
        throw;
    } catch (const rtl::EAbort&) {
        return;
    } catch (rtl::Exception& e) {
        if (OnException.Assigned())
            (void)vcl::Fire(this, OnException, sender, e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        rtl::Exception wrapped(e.what());
        if (OnException.Assigned())
            (void)vcl::Fire(this, OnException, sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        rtl::Exception wrapped("Unknown exception");
        if (OnException.Assigned())
            (void)vcl::Fire(this, OnException, sender, wrapped);
        else
            ShowException(wrapped);
    }
}

namespace {
// A message made a sentence: one that ends with a letter or a digit (a character above ".") gets a
// full stop. A Chinese one (with a character of the East Asian scripts) gets "。", never a Latin
// "." after its text, and none after a question mark, an ellipsis or that script's punctuation.
std::string EndSentence(const std::string& message)
{
    const QString text = QString::fromStdString(message);
    if (text.isEmpty())
        return message;
    const bool eastAsian = std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2E80 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
               (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
    });
    const char16_t last = text.back().unicode();
    if (!eastAsian)
        return last > u'.' ? message + "." : message;
    const bool ends = last <= u'.' || last == u'?' || last == u'\u2026' || (last >= 0x3000 && last <= 0x303F) ||
                      (last >= 0xFE30 && last <= 0xFE4F) || (last >= 0xFF01 && last <= 0xFF0F) ||
                      (last >= 0xFF1A && last <= 0xFF20) || (last >= 0xFF3B && last <= 0xFF40) ||
                      (last >= 0xFF5B && last <= 0xFF65);
    return ends ? message : message + "\u3002";
}
} // namespace

void TApplication::ShowException(const rtl::Exception& e)
{
    const std::string text = EndSentence(e.Message);
    if (notifier_) {
        notifier_(text, Title);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const rtl::DispatchScope boxShown;   // the box's loop
        QMessageBox::critical(nullptr, QString::fromStdString(Title), QString::fromStdString(text));
    } else {
        qCWarning(lcVclMsg) << text.c_str();
    }
}

TMessageNotifier TApplication::SetMessageNotifier(TMessageNotifier notifier)
{
    std::swap(notifier_, notifier);
    return notifier;
}

// ---------------------------------------------------------------------------------------------
TScreen::TScreen(rtl::TComponent* owner) : rtl::TComponent(owner) {}
TScreen::~TScreen() = default;

namespace {
vcl::TMonitorInfo PrimaryMonitor()
{
    for (const auto& m : vcl::System().Monitors())
        if (m.Primary)
            return m;
    return vcl::System().MonitorFromPoint({0, 0});
}
} // namespace

int TScreen::Width() const { return PrimaryMonitor().Bounds.Width(); }
int TScreen::Height() const { return PrimaryMonitor().Bounds.Height(); }
TRect TScreen::WorkAreaRect() const { return PrimaryMonitor().WorkArea; }

TRect TScreen::DesktopRect() const
{
    const auto all = vcl::System().Monitors();
    if (all.empty())
        return PrimaryMonitor().Bounds;
    TRect r = all.front().Bounds;
    for (const auto& m : all) {
        r.Left = std::min(r.Left, m.Bounds.Left);
        r.Top = std::min(r.Top, m.Bounds.Top);
        r.Right = std::max(r.Right, m.Bounds.Right);
        r.Bottom = std::max(r.Bottom, m.Bounds.Bottom);
    }
    return r;
}

int TScreen::MonitorCount() const { return std::max<int>(1, int(vcl::System().Monitors().size())); }

TMonitor TScreen::Monitors(int index) const
{
    const auto all = vcl::System().Monitors();
    if (index < 0 || index >= int(all.size())) {
        const auto p = PrimaryMonitor();
        return {0, p.Bounds, p.WorkArea, true};
    }
    const auto& m = all[std::size_t(index)];
    return {index, m.Bounds, m.WorkArea, m.Primary};
}

TMonitor TScreen::MonitorFromPoint(const TPoint& p) const
{
    const auto m = vcl::System().MonitorFromPoint(p);
    const auto all = vcl::System().Monitors();
    int num = 0;
    for (int i = 0; i < int(all.size()); ++i)
        if (all[std::size_t(i)].Bounds == m.Bounds)
            num = i;
    return {num, m.Bounds, m.WorkArea, m.Primary};
}

namespace {
Qt::CursorShape ShapeOf(TCursor c)
{
    switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crNo: case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
    }
}
} // namespace

HCURSOR TScreen::Cursors(TCursor id) const
{
    for (const auto& [k, h] : cursors_)
        if (k == id)
            return h;
    // Dragging moves: the arrow with a box, not Qt's copy cursor.
    if (id == crDrag || id == crMultiDrag)
        return vcl::DragCursor(id == crMultiDrag, false);
    return vcl::CursorHandleOfShape(ShapeOf(id));
}

void TScreen::SetCursors(TCursor id, HCURSOR cursor)
{
    for (auto& [k, h] : cursors_)
        if (k == id) {
            h = cursor;
            return;
        }
    cursors_.push_back({id, cursor});
}

void TScreen::SetCursor(TCursor c)
{
    if (c == cursor_)
        return;
    const bool hadOverride = cursor_ != crDefault;
    cursor_ = c;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (hadOverride)
        QApplication::restoreOverrideCursor();
    if (c != crDefault)
        QApplication::setOverrideCursor(vcl::CursorOf(Cursors(c)));
}

TCustomForm* TScreen::ActiveCustomForm() const
{
    return std::find(forms_.begin(), forms_.end(), activeForm_) != forms_.end() ? activeForm_ : nullptr;
}

TWinControl* TScreen::ActiveControl() const
{
    TCustomForm* f = ActiveCustomForm();
    return f ? f->ActiveControl() : nullptr;
}

void TMouse::SetCapture(HWND wnd)
{
    if (wnd)
        ::SetCapture(wnd);
    else
        ReleaseCapture();
}
