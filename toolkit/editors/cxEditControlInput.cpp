// The editor control and its user and host: validation and its error handling, in-place
// activation and deactivation, focus entry and exit, keys, mouse and button clicks, the wheel,
// the clipboard messages, hints and accelerators.
#include "toolkit/editors/cxEditControl.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/editors/cxEditAsFocused.h"

#include <cwctype>

#include "platform/rtl/Profile.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ChildFocus.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SystemFacade.h"

namespace cx {

namespace {

// The character after the accelerator mark of a caption (lower case), 0 when none.
char16_t AccelCharOf(const std::string& caption)
{
    const std::u16string s = Utf8ToUtf16(caption);
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != u'&')
            continue;
        if (s[i + 1] == u'&') {
            ++i;
            continue;
        }
        return char16_t(std::towlower(s[i + 1]));
    }
    return 0;
}
} // namespace

// ---- validation -----------------------------------------------------------------------------------

bool TcxCustomEdit::ValidateEdit(bool raiseException)
{
    if (!modifiedAfterEnter_ || editValidated_ || validateLockCount_ != 0)
        return true;
    // The validation and value-changed handlers may free the editor: the flag is put back only
    // while it is there.
    const vcl::Alive alive(this);
    FlagScope validating(validating_, true, alive);
    Variant displayValue = GetDisplayValue();
    std::string errorText;
    bool error = false;
    TcxCustomEditProperties* properties = ActiveProperties();
    if (properties->CanValidate())
        properties->ValidateDisplayValue(displayValue, errorText, error, this);
    if (error) {
        revertedAfterError_ = false;
        // The validated text goes into the field once the error was told (or raised).
        const vcl::UndoScope putValidatedText(alive, [&] {
            // After a revert the display already shows the last valid value.
            if (revertedAfterError_ || VarToStr(GetDisplayValue()) == VarToStr(displayValue))
                return;
            SetInternalDisplayValue(displayValue);
            if (Visible()) {
                SelectAll();
                if (!IsEditClass())
                    UpdateDrawValue();
            }
        });
        if (raiseException) {
            HandleValidationError(errorText, true);
            Application->ProcessMessages();
        }
        return false;
    }
    if (isUserChange_ && !DoEditing())
        return bool(alive);   // refused stays valid; an editing handler that freed it, not
    InternalValidateDisplayValue(displayValue);
    if (!isInplace_ && !IsEditFocused())
        SetModifiedAfterEnter(false);
    editValidated_ = true;
    return true;
}

void TcxCustomEdit::HandleValidationError(const std::string& errorText, bool canAbortExecution)
{
    if (!CanFocus()) {
        // The editor cannot show the error where it is: rather than accept the bad text on the
        // next try, it goes back to the last valid value.
        SynchronizeDisplayValue();
        SetModifiedAfterEnterValue(false);
        revertedAfterError_ = true;
    } else if (Visible()) {
        if (!IsEditFocused()) {
            FlagScope focusing(focusingAfterError_, true);
            if (innerEdit_ && innerEdit_->GetControl()->CanFocus())
                innerEdit_->GetControl()->SetFocus();
            else
                SetFocus();
        }
        SelectAll();
    }
    if (ActiveProperties()->BeepOnError())
        vcl::System().Beep();
    if (!errorText.empty())
        throw EcxEditValidationError(errorText);
    if (canAbortExecution)
        throw EAbort("");
}

// ---- in-place activation ----------------------------------------------------------------------------

void TcxCustomEdit::Activate(TcxCustomEditData*& editData)
{
    if (!editData && GetEditDataClass())
        editData = GetEditDataClass().Create(this);
    editData_ = editData;
    editDataAlive_ = vcl::Alive(editData);
    DoClearEditData(editData);
    SetVisible(true);
    if (HandleAllocated() && CanFocus()) {
        SetFocus();   // the focus handlers may free the editor (in place: its grid)
        if (ActiveProperties()->AutoSelect())
            SelectAll();
    }
    SynchronizeDisplayValue();
    SetModified(false);
    activated_ = true;
}

void TcxCustomEdit::ActivateByKey(char16_t key, TcxCustomEditData*& editData)
{
    const vcl::Alive alive(this);
    LockInnerEditRepainting();
    const vcl::UndoScope unlock(alive, [this] { UnlockInnerEditRepainting(); });
    Activate(editData);
    if (SendActivationKey(key))
        SendKeyPress(this, key);
}

void TcxCustomEdit::ActivateByMouse(TShiftState shift, int x, int y, TcxCustomEditData*& editData)
{
    Activate(editData);
    TPoint p{x, y};
    if (Parent())
        p = ScreenToClient(Parent()->ClientToScreen(p));
    if (shift.Contains(ssLeft)) {
        SendMouseEvent(this, WM_MOUSEMOVE, {}, p);
        SendMouseEvent(this, WM_LBUTTONDOWN, shift, p);
        if (MouseCapture() && !(vcl::System().GetKeyState(VK_LBUTTON) & 0x8000))
            SetMouseCapture(false);
    } else {
        SendMouseEvent(this, WM_LBUTTONUP, shift, p);
    }
    dblClickTimer_->SetInterval(GetDblClickInterval());
    dblClickTimer_->SetEnabled(true);
}

bool TcxCustomEdit::Deactivate()
{
    // A word still being composed in the editor is part of what the user typed: the edit ends
    // with it finished there (committed, or dropped, as the input method says), before the value
    // is judged and taken. The commit's handlers may free the editor.
    if (const HWND composing = vcl::input::ComposingWindow(); composing && ContainsControl(FindControl(composing))) {
        vcl::input::FinishComposition();
    }
    dblClickTimer_->SetEnabled(false);
    isUserChange_ = false;
    const bool result = ValidateEdit(true);
    if (result) {
        SynchronizeDisplayValue();
        editValidated_ = true;
    }
    return result;
}

void TcxCustomEdit::ForgetEditData()
{
    editData_ = nullptr;
    editDataAlive_ = vcl::Alive();
}

void TcxCustomEdit::DoClearEditData(TcxCustomEditData* editData)
{
    if (editData && editData == EditData() && editData->Cleared) {
        InitializeEditData();
        editData->Cleared = false;
    }
}

void TcxCustomEdit::DblClickTimerHandler(TObject*) { dblClickTimer_->SetEnabled(false); }

// ---- focus ----------------------------------------------------------------------------------------

void TcxCustomEdit::DoEnter()
{
    if (IsDestroying())
        return;
    if (!focusingAfterError_)
        DoShowEdit();   // OnEnter may free the editor
    ShortRefreshContainer(false);
    if (dxISpellChecker)
        dxISpellChecker->CheckStart(GetInnerEditControl());
}

void TcxCustomEdit::DoShowEdit()
{
    SaveModified();
    const vcl::Alive alive(this);
    bool keepsGivenText = false;
    const vcl::UndoScope restore(alive, [this, &keepsGivenText] {
        RestoreModified();
        SetModifiedAfterEnterValue(keepsGivenText);
    });
    TcxContainer::DoEnter();
    // A text the user gave without the focus that did not read stays, the user's change to finish.
    keepsGivenText = cxTakeBackGivenText(this, [&] {
        if (UpdateContentOnFocusChanging())
            dataBinding_->UpdateDisplayValue();   // its change handler may free the editor
        if (ActiveProperties()->IsResetEditClass())
            prevEditValue_ = GetEditValue();
        if (UpdateContentOnFocusChanging())
            SynchronizeDisplayValue();
    });
    if (keepsGivenText && ActiveProperties()->IsResetEditClass())
        prevEditValue_ = GetEditValue();
}

void TcxCustomEdit::DoExit()
{
    // The exit and value-changed handlers may free the editor: the flag goes back only while it
    // is there.
    FlagScope userChange(isUserChange_, false, vcl::Alive(this));
    if (dxISpellChecker)
        dxISpellChecker->CheckFinish();
    DoHideEdit(true);
}

void TcxCustomEdit::DoHideEdit(bool exit)
{
    if (IsDestroying() || focusingAfterError_)
        return;
    SaveModified();
    bool valid = false;
    const vcl::Alive alive(this);   // the held change events and the exit handler may free it
    // Taken before the text is judged: judging may write it anew and move the caret.
    const auto left = cxWhereUserLeaves(this);
    {
        vcl::UndoScope failed(alive, [this] { RestoreModified(); });
        WithChangeEventsLocked(true, [&] {
            valid = ValidateEdit(true);
            if (valid && !isInplace_ && CanPostEditValue())
                InternalPostEditValue(false);
        });
        failed.Dismiss();
    }
    if (!valid) {
        RestoreModified();
        return;
    }
    if (UpdateContentOnFocusChanging())
        cxShowLeavingEditor(this, left, [this] { dataBinding_->UpdateDisplayValue(); });
    if (!alive)
        return;
    UpdateDrawValue();
    ShortRefreshContainer(false);
    RestoreModified();
    if (exit) {
        TcxContainer::DoExit();
    }
    SetModifiedAfterEnterValue(false);
    SaveModified();
    RestoreModified();
}

void TcxCustomEdit::FocusChanged()
{
    if (IsDestroying() || focusingAfterError_ || !changeEventsCatcher_)
        return;
    const bool focused = IsEditFocused() && Application->Active();
    if (focused == hasFocus_)
        return;
    hasFocus_ = focused;
    TcxContainer::FocusChanged();   // OnFocusChanged may free the editor
    DoFocusChanged();
}

void TcxCustomEdit::DoFocusChanged()
{
    UpdateDrawValue();
    // The focus leaves with the modal dialog the editor stands on, closing with a result that
    // confirms it (OK, by whatever road): what the user gave the editor is the value the program
    // reads once the dialog has returned, as leaving the editor would have posted it. No error is
    // shown on a form that has gone; a text that does not validate leaves the value as it was.
    TCustomForm* form = GetParentForm();
    if (!form || form->Visible() || !form->FormState.Contains(fsModal) || form->ModalResult() == mrNone ||
        form->ModalResult() == mrCancel)
        return;
    WithChangeEventsLocked(true, [this] {
        if (ValidateEdit(false) && CanPostEditValue())
            InternalPostEditValue(false);
    });
}

bool TcxCustomEdit::IsActiveControl()
{
    if (IsEditFocused())
        return true;
    TCustomForm* form = GetParentForm();
    if (!form)
        return false;
    TWinControl* active = form->ActiveControl();
    return active && (active == this || active == GetInnerEditControl());
}

// ---- keys -----------------------------------------------------------------------------------------

bool TcxCustomEdit::IsEditorKey(std::uint16_t key, TShiftState shift)
{
    return GetDefaultButtonVisibleIndex() != -1 && ShortCut(key, shift) == ActiveProperties()->ClickKey();
}

bool TcxCustomEdit::IsSpecialKey(std::uint16_t key, TShiftState shift)
{
    const TShortCut s = ShortCut(key, shift);
    return s == ActiveProperties()->ClearKey() ||
           (GetDefaultButtonVisibleIndex() != -1 && s == ActiveProperties()->ClickKey());
}

void TcxCustomEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    auto handle = [&] {
        escapeHandled_ = false;
        if (!IsEditorKey(key, shift))
            TcxContainer::KeyDown(key, shift);
        if (key != 0)
            DoEditKeyDown(key, shift);
        if (key != 0 && NeedsInvokeAfterKeyDown(key, shift))
            DoAfterKeyDown(key, shift);
        // An in-place editor claims every key for its host. An Esc that neither took (the editor
        // was not changed) goes on to the form, as from a field that does not claim it: one Esc
        // both closes the editor and cancels the dialog.
        if (key == VK_ESCAPE && isInplace_ && shift == TShiftState{})
            if (TCustomForm* form = GetParentForm(); form && form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0) != 0)
                key = 0;
    };
    // The editor has a key before its field has the key's message, and may answer it by writing
    // the field here (a mask's Delete writes what still fits and takes the key): the key is a
    // change of the user's in the run of typing from here, as the field's own messages are.
    TMessage m{WM_KEYDOWN, key, 0, 0};
    if (auto* text = dynamic_cast<TcxCustomTextEdit*>(this);
        text && text->TypingRun().Frame(text, m, false, [&](TMessage&) { handle(); }))
        return;
    handle();
}

void TcxCustomEdit::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (key == 0)
        return;
    TcxCustomEditProperties* properties = ActiveProperties();
    const TShortCut s = ShortCut(key, shift);
    if (s != 0 && s == properties->ClearKey()) {
        WithChangeEventsLocked(true, [this] {
            FlagScope userChange(isUserChange_, true);
            SetInternalEditValue(GetClearValue());
            editValidated_ = true;
        });
        key = 0;
        return;
    }
    if (GetDefaultButtonVisibleIndex() != -1 && s == properties->ClickKey()) {
        if (HandleAllocated())
            KillMessages(Handle(), WM_CHAR, WM_CHAR);
        DefaultButtonClick();
        key = 0;
        return;
    }
    if (!ValidateKeyDown(key, shift)) {
        DoAfterKeyDown(key, shift);
        key = 0;
        return;
    }
    switch (key) {
    case VK_TAB: {
        // A field that types tabs (a memo wanting them) keeps the plain Tab for its text; Shift+Tab
        // and Ctrl+Tab still leave it, as they leave any field that types tabs.
        const bool typesTab = properties->InnerEditNeedsTabs();
        const bool leaves = typesTab ? shift.Contains(ssShift) || shift.Contains(ssCtrl) : !shift.Contains(ssCtrl);
        if (IsEditFocused() && !shift.Contains(ssAlt) && leaves) {
            DoEditProcessTab(shift);
            DoAfterKeyDown(key, shift);
            if (key == 0)
                break;
            key = 0;
            // The key moves the focus and types nothing: the character it queued for the field
            // would come there after the value was taken.
            if (TWinControl* field = GetInnerEditControl(); field && field->HandleAllocated())
                KillMessages(field->Handle(), WM_CHAR, WM_CHAR);
            // The form moves the focus as for any Tab it is offered; a form hosted inside a Qt
            // window hands it on to the window's next widget instead of cycling inside itself.
            // Ctrl+Tab is no Tab the form moves by (a page control's key): the field that types
            // tabs moves on itself.
            if (TCustomForm* form = GetParentForm()) {
                if (shift.Contains(ssCtrl))
                    form->SelectNext(form->ActiveControl(), !shift.Contains(ssShift), true);
                else
                    form->Perform(CM_DIALOGKEY, VK_TAB, 0);
            }
            if (Focused() && innerEdit_)
                innerEdit_->SafelySetFocus();
        }
        break;
    }
    case VK_RETURN:
        if (properties->ValidateOnEnter()) {
            key = 0;
            WithChangeEventsLocked(true, [this] {
                if (ValidateEdit(true) && CanPostEditValue())   // false once a handler freed the editor
                    InternalPostEditValue(false);
            });
        }
        break;
    case VK_ESCAPE:
        if (modifiedAfterEnter_ && IsResetEditClass()) {
            WithChangeEventsLocked(true, [this] {
                dataBinding_->Reset();
                SetModified(true);
            });
            escapeHandled_ = true;
            key = 0;
        }
        break;
    default:
        break;
    }
    if (key != 0 && !WantNavigationKeys() && key >= VK_PRIOR && key <= VK_DOWN) {
        DoAfterKeyDown(key, shift);
        key = 0;
    }
}

void TcxCustomEdit::DoAfterKeyDown(std::uint16_t& key, TShiftState shift)
{
    (void)vcl::Fire(this, OnAfterKeyDown, this, key, shift);
}

bool TcxCustomEdit::ValidateKeyDown(std::uint16_t& key, TShiftState shift)
{
    return dataBinding_->GetModified() || !CanKeyDownModifyEdit(key, shift) || DoEditing();
}

void TcxCustomEdit::KeyPress(char16_t& key)
{
    if (key == 27 && escapeHandled_) {
        escapeHandled_ = false;
        key = 0;
        return;
    }
    TcxContainer::KeyPress(key);
    if (key == 0)
        return;
    // A kind that answers the character here (a mask, a time, a date writes it before its field
    // sees it) types it as the field would: it joins the run of typing.
    auto* text = dynamic_cast<TcxCustomTextEdit*>(this);
    if (text && (key == u'\b' || (key >= 0x20 && key != 0x7F)))
        text->TypingRun().Change(text, key == u'\b' ? TcxChangeKind::DeletingBack : TcxChangeKind::Typing,
                                 [&] { DoEditKeyPress(key); });
    else
        DoEditKeyPress(key);
    if (key != 0 && dxISpellChecker)
        dxISpellChecker->KeyPress(key);
}

bool TcxCustomEdit::ValidateKeyPress(char16_t& key)
{
    if (IsTextChar(key) && !IsValidChar(key)) {
        key = 0;
        vcl::System().Beep();
    } else if (!dataBinding_->GetModified() && CanKeyPressModifyEdit(key) && !DoEditing()) {
        key = 0;
    }
    return key != 0;
}

bool TcxCustomEdit::IsValidChar(char16_t key)
{
    IcxEditDefaultValuesProvider* provider = ActiveProperties()->GetIDefaultValuesProvider();
    return !provider || provider->IsValidChar(key) || provider->IsOnSetTextAssigned();
}

void TcxCustomEdit::KeyUp(std::uint16_t& key, TShiftState shift)
{
    TcxContainer::KeyUp(key, shift);   // OnKeyUp may free the editor
    if (key != 0)
        DoEditKeyUp(key, shift);
}

bool TcxCustomEdit::CheckButtonShortCuts(char16_t key)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi)
        return false;
    const char16_t ch = char16_t(std::towlower(key));
    TcxEditButtons* buttons = ActiveProperties()->Buttons();
    for (std::size_t i = 0; i < vi->ButtonsInfo.size(); ++i) {
        TcxEditButtonViewInfo* b = vi->ButtonsInfo[i];
        if (b->Data.State == ebsDisabled || b->Index < 0 || b->Index >= buttons->Count())
            continue;
        if (AccelCharOf(buttons->Items(b->Index)->Caption()) == ch) {
            DoButtonClick(int(i));
            return true;
        }
    }
    return false;
}

// ---- mouse and buttons ----------------------------------------------------------------------------

void TcxCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && dblClickTimer_->Enabled()) {
        dblClickTimer_->SetEnabled(false);
        if (ButtonVisibleIndexAt({x, y}) == -1)
            DblClick();
    }
    TcxContainer::MouseDown(button, shift, x, y);
    if (button == mbLeft && MouseCapture()) {
        const int index = ButtonVisibleIndexAt({x, y});
        TcxCustomEditViewInfo* vi = EditViewInfo();
        if (index != -1 && vi && vi->ButtonsInfo[std::size_t(index)]->Data.State == ebsPressed)
            capturedButton_ = index;
    }
}

void TcxCustomEdit::DblClick()
{
    const TPoint p = HandleAllocated() ? ScreenToClient(InternalGetCursorPos()) : TPoint{-1, -1};
    if (ButtonVisibleIndexAt(p) == -1) {
        TcxContainer::DblClick();
        return;
    }
    TShiftState shift = InternalGetShiftState();
    shift.Include(ssLeft);
    MouseDown(mbLeft, shift, p.X, p.Y);
    Click();
}

void TcxCustomEdit::Click()
{
    if (IsDestroying() || clickLockCount_ > 0 || (IsLoading() && !IsClickEnabledDuringLoading()))
        return;
    TcxContainer::Click();
}

void TcxCustomEdit::DoClick()
{
    SetModifiedAfterEnter(true);
    if (clickLockCount_ == 0)
        Click();
}

int TcxCustomEdit::ButtonVisibleIndexAt(const TPoint& p)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi)
        return -1;
    for (std::size_t i = 0; i < vi->ButtonsInfo.size(); ++i)
        if (cxRectPtIn(vi->ButtonsInfo[i]->Bounds, p))
            return int(i);
    return -1;
}

int TcxCustomEdit::GetDefaultButtonVisibleIndex()
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi)
        return -1;
    for (std::size_t i = 0; i < vi->ButtonsInfo.size(); ++i)
        if (vi->ButtonsInfo[i]->Data.Default)
            return int(i);
    return -1;
}

void TcxCustomEdit::DefaultButtonClick()
{
    const int index = GetDefaultButtonVisibleIndex();
    if (index != -1)
        DoButtonClick(index);
}

void TcxCustomEdit::DoButtonClick(int buttonVisibleIndex)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi || buttonVisibleIndex < 0 || buttonVisibleIndex >= vi->ButtonCount())
        return;
    DoButtonClickEvents(vi->ButtonsInfo[std::size_t(buttonVisibleIndex)]->Index);
}

bool TcxCustomEdit::HandleMouseWheel(TShiftState shift)
{
    return !isInplace_ || ActiveProperties()->UseMouseWheel() || shift.Contains(ssCtrl);
}

bool TcxCustomEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // An in-place editor that does not take the wheel leaves it to its host.
    if (!HandleMouseWheel(shift))
        return false;
    return TcxContainer::DoMouseWheel(shift, wheelDelta, mousePos);
}

// ---- messages -------------------------------------------------------------------------------------

void TcxCustomEdit::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE:
        return HandleClipboardMessage(msg);
    case CM_HINTSHOW:
        return HandleHintShow(msg);
    case CM_DIALOGCHAR:
        return HandleDialogChar(msg);
    case CM_WANTSPECIALKEY:
        msg.Result = ClaimsKey(std::uint16_t(msg.WParam), KeyboardStateToShiftState()) ? 1 : 0;
        return;
    case CM_CHILDKEY:
        if (TakeEscapeFromInside(msg))
            return;
        TcxContainer::Dispatch(msg);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // A key to the editor's own window (an editor without a field, or one whose field is
        // not focused) keeps the rule of its field's keys.
        TcxContainer::Dispatch(msg);
        if (msg.WParam == 0)
            DropCharactersOfTakenKey(this);
        return;
    }
    case CM_CHILDFOCUSCHANGED: {
        // The focus came to or left a window inside the editor (a button of a group, its field):
        // the editor is focused while any of them is, and what follows from losing the focus
        // (the value a closing dialog confirms) follows wherever inside it the focus was.
        const vcl::Alive alive(this);
        FocusChanged();   // its handlers may free the editor
        if (alive)
            TcxContainer::Dispatch(msg);
        return;
    }
    case CM_SHOWINGCHANGED:
        TcxContainer::Dispatch(msg);
        if (Showing())
            SetSize();
        return;
    case CM_ENTER: {
        TcxContainer::Dispatch(msg);   // OnEnter may free the editor
        // Input methods of these locales need a writable field from the start: one left
        // read-only while the data could not be changed opens up when the editor is entered.
        if (rtl::profile::FarEastLocale && !IsDestroying() && dataBinding_->CanModify() &&
            !ActiveProperties()->GetReadOnly())
            SetInternalReadOnly(false);
        return;
    }
    default:
        TcxContainer::Dispatch(msg);
    }
}

// Keys the editor takes before its form, the form's buttons and any menu's short cuts, asked by
// whatever control inside it holds the focus: Esc and Enter while its popup is down (they close
// it), and Esc in place once the editor was changed (it gives the cell its value back and closes
// the editor). An unchanged editor's Esc, and Enter where no list is down, are left to the form.
bool TcxCustomEdit::ClaimsKey(std::uint16_t key, TShiftState shift)
{
    if (shift.Contains(ssAlt) || IsDestroying() || (key != VK_ESCAPE && key != VK_RETURN))
        return false;
    if (HasPopupWindow())
        return true;
    return key == VK_ESCAPE && isInplace_ && modifiedAfterEnter_;
}

// Esc and Enter belong to an open popup first (Esc closes it, Enter closes it on the entry it
// points at), and Esc, in place, to the editor's own rule (it gives the cell's value back and
// closes the editor), whichever control inside the editor holds the focus. A control that does
// not claim the key itself (a radio button of a group, the text field of an editor standing on a
// form) would hand it to the form first, to its Cancel or Default button, and the editor would
// never see it: the editor takes it here, before the form is asked, and runs it through its own
// key handling as if its own field had it. A control that claims the key (a memo, where Enter is
// a line break) brings it to that handling anyway.
bool TcxCustomEdit::TakeEscapeFromInside(TMessage& msg)
{
    auto* from = reinterpret_cast<TWinControl*>(msg.LParam);
    const TShiftState shift = KeyboardStateToShiftState();
    const auto vk = std::uint16_t(msg.WParam);
    // An unchanged editor in place takes Esc too: it closes, and the key goes on to the form.
    if (!(ClaimsKey(vk, shift) || (vk == VK_ESCAPE && isInplace_ && !shift.Contains(ssAlt))) || !from ||
        IsDestroying())
        return false;
    // The editor's own claim (from is the editor itself) is the one taken here.
    if ((from != this && from->Perform(CM_WANTSPECIALKEY, msg.WParam) != 0) ||
        (from->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS) != 0)
        return false;
    const vcl::Alive alive(this);
    const vcl::Alive fromAlive(from);
    std::uint16_t key = std::uint16_t(msg.WParam);
    KeyDown(key, shift);
    // In place the key is spent either way: an Esc the editor left went on to the form from its
    // own handling.
    msg.Result = !alive || isInplace_ || key == 0 ? 1 : 0;
    if (fromAlive && isInplace_)
        DropCharactersOfTakenKey(from);
    return msg.Result != 0;
}

void TcxCustomEdit::DefaultHandler(TMessage& msg)
{
    if (isInplace_ && msg.Msg == WM_CONTEXTMENU)
        return;
    TcxContainer::DefaultHandler(msg);
}

void TcxCustomEdit::HandleClipboardMessage(TMessage& msg)
{
    const bool readOnly = ActiveProperties()->GetReadOnly();
    const bool dataAvailable = dataBinding_->GetIsDataAvailable();
    switch (msg.Msg) {
    case WM_COPY:
        CopyToClipboard();
        break;
    case WM_CUT: {
        FlagScope userChange(isUserChange_, true);
        if (readOnly || !dataAvailable)
            CopyToClipboard();
        else
            CutToClipboard();
        break;
    }
    case WM_PASTE:
        if (!readOnly && dataAvailable) {
            FlagScope userChange(isUserChange_, true);
            PasteFromClipboard();
        }
        break;
    default:
        break;
    }
}

void TcxCustomEdit::HandleHintShow(TMessage& msg)
{
    auto* info = reinterpret_cast<THintInfo*>(msg.LParam);
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!info || !vi) {
        TcxContainer::Dispatch(msg);
        return;
    }
    const int part = vi->GetPart(info->CursorPos);
    if (part == -2) {
        msg.Result = -1;
        return;
    }
    std::string text = GetHintText(part);
    if (const auto bar = text.find('|'); bar != std::string::npos)
        text.erase(bar);
    info->HintStr = text;
    info->CursorRect = vi->GetPartRect(part);
    msg.Result = 0;
}

std::string TcxCustomEdit::GetHintText(int part)
{
    std::string text;
    TcxEditButtons* buttons = ActiveProperties()->Buttons();
    if (part >= 0 && part < buttons->Count())
        text = buttons->Items(part)->Hint();
    if (text.empty() && ShowHint)
        text = Hint;
    return text;
}

void TcxCustomEdit::HandleDialogChar(TMessage& msg)
{
    if (CheckButtonShortCuts(char16_t(msg.WParam))) {
        msg.Result = 1;
        return;
    }
    TcxContainer::Dispatch(msg);
}

} // namespace cx
