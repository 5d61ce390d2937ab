// The mask editor control: the text editor whose typing, caret moves, clipboard and text
// changes go through the mask mode while it is masked. Unmasked, there is no mode and every
// operation is the text editor's own.
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxEditAsFocused.h"
#include "toolkit/editors/cxOneChange.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/QueryScope.h"
#include "platform/vcl/SystemFacade.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/data/cxVariants.h"

namespace cx {

// The control as the modes see it. Keys the mode sends itself go straight to the field's own
// processing (past the editor), so they neither reach the mode again nor raise key events.
class TcxCustomMaskEdit::THost : public IcxMaskEditHost {
public:
    explicit THost(TcxCustomMaskEdit* edit) : edit_(edit) {}
    bool CanEdit() override { return !edit_->PropertiesChangeLocked(); }
    bool HandleAllocated() override
    {
        TcxCustomInnerTextEdit* inner = edit_->InnerTextEditControl();
        return inner && inner->HandleAllocated();
    }
    TcxMaskModeSettings Settings() override { return edit_->ActiveProperties()->ModeSettings(); }
    std::u16string GetText() override { return edit_->InnerText(); }
    // The changed stretch is replaced as typing replaces a selection, so that the field keeps an
    // undo step for every write of the mode (Ctrl+Z after a cut brings the text back). Without a
    // window there is no field to undo in: the text is set through the display value.
    void SetDisplayText(const std::u16string& text) override
    {
        TcxCustomInnerTextEdit* inner = edit_->InnerTextEditControl();
        if (!inner || !inner->HandleAllocated()) {
            edit_->DataBinding()->SetDisplayValue(Variant(Utf16ToUtf8(text)));
            return;
        }
        const TcxTextChange change = cxTextChange(GetText(), text);
        if (change.Empty())
            return;
        SetSelection(int(change.Start), int(change.OldLength));
        const std::string replacement = Utf16ToUtf8(text.substr(change.Start, change.NewLength));
        inner->Perform(EM_REPLACESEL, 1, LPARAM(replacement.c_str()));
    }
    void GiveOverItself() override { cxGiveOverItself(edit_); }
    int GetSelStart() override { return edit_->InnerTextEdit() ? edit_->InnerTextEdit()->GetSelStart() : 0; }
    int GetSelLength() override { return edit_->InnerTextEdit() ? edit_->InnerTextEdit()->GetSelLength() : 0; }
    bool IsCaretAtSelStart() override { return edit_->GetCursorPos() <= GetSelStart(); }
    void SetSelection(int start, int length) override
    {
        TcxCustomInnerTextEdit* inner = edit_->InnerTextEditControl();
        if (!inner || !inner->HandleAllocated())
            return;
        // Anchor at the far end, caret at the start, where the masks keep it.
        const bool old = edit_->directSelection_;
        edit_->directSelection_ = true;
        inner->Perform(EM_SETSEL, WPARAM(start + length), LPARAM(start));
        edit_->directSelection_ = old;
    }
    bool IsSelecting() override { return edit_->selecting_; }
    void SetSelecting(bool value) override { edit_->selecting_ = value; }
    void SendOwnKeyDown(Word key) override
    {
        edit_->SendOwnKey(WM_KEYDOWN, key);
        // The field deletes backwards on the character a Backspace key makes, as a typed one would.
        if (key == VK_BACK)
            edit_->SendOwnKey(WM_CHAR, u'\b');
    }
    void SendOwnChar(char16_t ch) override { edit_->SendOwnKey(WM_CHAR, ch); }
    void Beep() override { vcl::System().Beep(); }
    bool IsCharValidForPos(char16_t& ch, int position) override { return edit_->IsCharValidForPos(ch, position); }
    bool ModifiedAfterEnter() override { return edit_->ModifiedAfterEnter(); }
    std::u16string PrepareDisplayText() override
    {
        Variant shown;
        edit_->ActiveProperties()->PrepareDisplayValue(edit_->EditValue(), shown, edit_->InternalFocused());
        return Utf8ToUtf16(VarToStr(shown));
    }
    void SetInternalDisplayValue(const std::u16string& text) override
    {
        edit_->SetInternalDisplayValue(Variant(Utf16ToUtf8(text)));
    }
    void SetEditValue(const std::u16string& text) override
    {
        edit_->InternalSetEditValue(Variant(Utf16ToUtf8(text)), false);
    }

private:
    TcxCustomMaskEdit* edit_;
};

TcxEditClasses TcxCustomMaskEdit::ClassesWith(TcxCustomEditPropertiesClass properties)
{
    TcxEditClasses c;
    c.Properties = properties;
    c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
    return c;
}

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* owner, bool isInplace)
    : TcxCustomMaskEdit(owner, isInplace,
                        ClassesWith(TcxCustomEditPropertiesClass::Of<TcxCustomMaskEditProperties>()))
{
}

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomTextEdit(owner, isInplace, classes), host_(std::make_unique<THost>(this))
{
    // The base constructors ran their own set-up; the mask part follows here, where the kind's
    // overrides are in effect.
    InitializeMode();
    PropertiesChanged(Properties());
}

TcxCustomMaskEdit::~TcxCustomMaskEdit() = default;

TcxMaskEdit::TcxMaskEdit(TComponent* owner, bool isInplace)
    : TcxCustomMaskEdit(owner, isInplace, ClassesWith(TcxCustomEditPropertiesClass::Of<TcxMaskEditProperties>()))
{
}

void TcxCustomMaskEdit::InitializeMode()
{
    TcxCustomMaskEditProperties* p = ActiveProperties();
    modeKind_ = p->MaskKind();
    echoMode_ = p->EchoMode();
    charCase_ = p->CharCase();
    mode_ = p->CreateMode(host_.get());
    selecting_ = false;
    p->SetEmptyString(mode_ ? mode_->GetEmptyString() : std::u16string());
}

std::u16string TcxCustomMaskEdit::InnerText() { return Utf8ToUtf16(VarToStr(GetDisplayValue())); }

void TcxCustomMaskEdit::SendOwnKey(UINT message, WPARAM key)
{
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    if (!inner || !inner->HandleAllocated())
        return;
    const FlagScope own(ownKey_, true, vcl::Alive(this));
    TMessage m{message, key, 0, 0};
    inner->DefWndProc(m);
}

void TcxCustomMaskEdit::UpdateTextFormatting() { InternalSetDisplayValue(Variant(VarToStr(GetDisplayValue()))); }

// ---- properties changes ----------------------------------------------------------------------------

bool TcxCustomMaskEdit::UpdateMode()
{
    TcxCustomMaskEditProperties* p = ActiveProperties();
    const TcxEditMaskKind kind = p->MaskKind();
    bool changed = false;
    if (kind != modeKind_) {
        modeKind_ = kind;
        changed = true;
    }
    const std::u16string mask = p->IsMasked() ? Utf8ToUtf16(p->GetEditMask()) : std::u16string();
    if (changed || (mode_ ? mode_->Mask() : std::u16string()) != mask) {
        const bool hadMode = mode_ != nullptr;
        mode_ = p->CreateMode(host_.get());
        changed = true;
        if (mode_ && !EditValue().IsNull())
            mode_->SynchronizeEditValue();
        else if (!mode_ && hadMode && SelLength() == 1)
            SetSelection(SelStart(), 0);
    }
    p->SetEmptyString(mode_ ? mode_->GetEmptyString() : std::u16string());
    if (mode_ && (p->EchoMode() != echoMode_ || p->CharCase() != charCase_)) {
        const int start = SelStart(), length = SelLength();
        if (p->EchoMode() != eemPassword)
            mode_->SynchronizeEditValue();
        SetSelection(start, length);
        changed = true;
    }
    echoMode_ = p->EchoMode();
    charCase_ = p->CharCase();
    return changed;
}

void TcxCustomMaskEdit::PropertiesChanged(TObject* sender)
{
    if (!host_ || modeUpdating_) {
        TcxCustomTextEdit::PropertiesChanged(sender);
        return;
    }
    TcxCustomMaskEditProperties* p = ActiveProperties();
    bool changed = false;
    {
        const FlagScope updating(modeUpdating_, true, vcl::Alive(this));
        p->LockUpdate(true);
        const vcl::UndoScope unlock(vcl::Unwatched(), [p] { p->LockUpdate(false); });
        changed = UpdateMode();
        if (mode_ && !PropertiesChangeLocked() && !EditValue().IsNull())
            mode_->UpdateEditValue();
    }
    TcxCustomTextEdit::PropertiesChanged(sender);
    if (changed)
        maskText_ = mode_ ? Utf16ToUtf8(mode_->GetUpdatedText(InnerText())) : std::string();
}

void TcxCustomMaskEdit::Loaded()
{
    TcxCustomTextEdit::Loaded();
    if (!mode_)
        return;
    LockChangeEvents(true);
    const vcl::UndoScope unlock(this, [this] { LockChangeEvents(false); });
    UpdateTextFormatting();
}

// ---- values and text ---------------------------------------------------------------------------

void TcxCustomMaskEdit::InternalSetDisplayValue(const Variant& value)
{
    if (!mode_ || IsLoading()) {
        TcxCustomTextEdit::InternalSetDisplayValue(value);
        return;
    }
    TcxCustomMaskEditProperties* p = ActiveProperties();
    const std::u16string text = Utf8ToUtf16(VarToStr(value));
    std::u16string shown;
    if (InternalFocused() || mode_->GetMaskKind() != emkStandard || p->AlwaysShowBlanksAndLiterals())
        shown = mode_->GetFormattedText(text);
    else
        shown = mode_->GetUpdatedText(text);
    TcxCustomTextEdit::InternalSetDisplayValue(Variant(Utf16ToUtf8(shown)));   // its change handler may free the editor
    if (mode_ && CanSynchronizeModeText())
        mode_->SetText(InnerText());
}

std::string TcxCustomMaskEdit::Text()
{
    if (!mode_)
        return TcxCustomTextEdit::Text();
    return Utf16ToUtf8(mode_->GetUpdatedText(InnerText()));
}

bool TcxCustomMaskEdit::SetDisplayText(const std::string& value)
{
    if (!mode_)
        return TcxCustomTextEdit::SetDisplayText(value);
    SetInternalEditValue(Variant(value));
    SetEditValueSilently(Variant(Text()));
    return true;
}

std::optional<std::u16string> TcxCustomMaskEdit::ReadWholeText(const std::u16string& given)
{
    const std::optional<std::u16string> text = TcxCustomTextEdit::ReadWholeText(given);
    if (!mode_ || !text || text->empty())
        return text;
    // Judged on a mode of its own: the field's mode keeps the state its typing goes on from.
    const std::unique_ptr<TcxMaskEditCustomMode> judge = ActiveProperties()->CreateMode();
    if (!judge)
        return text;
    // What the mask keeps of it (as SetDisplayText would keep it): a text no position takes is
    // refused, as a paste of it leaves the text as it was; one the mask cannot hold whole is
    // refused, as a paste of it is on leaving.
    const std::u16string kept = judge->GetFormattedText(*text);
    if (kept == judge->GetFormattedText(std::u16string()) || !judge->IsFullValidText(kept))
        return std::nullopt;
    return text;
}

void TcxCustomMaskEdit::SynchronizeDisplayValue()
{
    TcxCustomTextEdit::SynchronizeDisplayValue();   // its change handler may free the editor
    if (mode_ && CanSynchronizeModeText())
        mode_->SetText(InnerText());
}

void TcxCustomMaskEdit::UndoPerformed()
{
    TcxCustomTextEdit::UndoPerformed();
    if (mode_ && CanSynchronizeModeText())
        mode_->SetText(InnerText());
}

void TcxCustomMaskEdit::ChangeHandler(TObject* sender)
{
    maskText_ = mode_ ? Utf16ToUtf8(mode_->GetUpdatedText(InnerText())) : std::string();
    TcxCustomTextEdit::ChangeHandler(sender);
}

void TcxCustomMaskEdit::PrepareEditValue(const Variant& displayValue, Variant& editValue, bool editFocused)
{
    if (!mode_) {
        TcxCustomTextEdit::PrepareEditValue(displayValue, editValue, editFocused);
        return;
    }
    const bool standard = mode_->GetMaskKind() == emkStandard;
    if (!editFocused && standard) {
        auto* m = static_cast<TcxMaskEditStandardMode*>(mode_.get());
        if (m->StandardMask().SaveLiteralCharacters() || !ActiveProperties()->AlwaysShowBlanksAndLiterals()) {
            TcxCustomTextEdit::PrepareEditValue(displayValue, editValue, editFocused);
            return;
        }
    }
    editValue = Variant(Utf16ToUtf8(mode_->GetUpdatedText(Utf8ToUtf16(VarToStr(displayValue)))));
}

// ---- keys ----------------------------------------------------------------------------------------

void TcxCustomMaskEdit::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (!mode_ || ownKey_ || IsSpecialKey(key, shift)) {
        TcxCustomTextEdit::DoEditKeyDown(key, shift);
        return;
    }
    if (!ValidateKeyDown(key, shift)) {
        DoAfterKeyDown(key, shift);
        key = 0;
        return;
    }
    if (key == VK_TAB) {
        TcxCustomTextEdit::DoEditKeyDown(key, shift);
        return;
    }
    // Shift extends a selection for this key alone: what comes after it (a character typed with
    // Shift, one an input method commits, a paste) never finds the flag still raised.
    const FlagScope selecting(selecting_, shift.Contains(ssShift), vcl::Alive(this));
    const bool ctrl = shift.Contains(ssCtrl);
    // The mask's mode feeds the field keys of its own and goes on with the editor after each: the
    // handlers they fire (a change) may not free the editor under it, so a Free they ask for waits
    // behind the key.
    const vcl::QueryScope feeding(this);
    auto consumeUnless = [&](bool modeLetsThrough) {
        if (!modeLetsThrough)
            key = 0;
    };
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        if (!HasPopupWindow()) {
            DoAfterKeyDown(key, shift);
            key = 0;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        if (ctrl) {
            // A word move is a move to the end the arrow points at.
            if (left ? mode_->PressHome() : mode_->PressEnd())
                SendOwnKey(WM_KEYDOWN, left ? VK_HOME : VK_END);
            key = 0;
            break;
        }
        if (left ? mode_->IsCursorBegin() : mode_->IsCursorEnd())
            DoAfterKeyDown(key, shift);
        if (key != 0)
            consumeUnless(left ? mode_->PressLeft() : mode_->PressRight());
        break;
    }
    case VK_DELETE:
        if (!shift.Contains(ssShift))
            consumeUnless(mode_->PressDelete());
        else if (SelLength() == 0)
            consumeUnless(mode_->PressBackSpace());
        break;
    case VK_HOME: consumeUnless(mode_->PressHome()); break;
    case VK_END: consumeUnless(mode_->PressEnd()); break;
    default: break;
    }
    if (key != 0)
        TcxCustomTextEdit::DoEditKeyDown(key, shift);
}

void TcxCustomMaskEdit::DoEditKeyPress(char16_t& key)
{
    if (!mode_ || ownKey_) {
        TcxCustomTextEdit::DoEditKeyPress(key);
        return;
    }
    if (key == u'\t' || key == 27) {
        key = 0;
        return;
    }
    if (!ValidateKeyPress(key)) {
        key = 0;
        return;
    }
    // Enter, and select all, copy, paste, cut and undo (Ctrl+A, C, V, X, Z), are the field's, not
    // the mask's.
    if (key == u'\r' || key == 1 || key == 3 || key == 22 || key == 24 || key == 26) {
        TcxCustomTextEdit::DoEditKeyPress(key);
        return;
    }
    // Any other control character (Ctrl with a letter) is no character of the text: refused, as
    // the plain editor refuses it, rather than stored where a position takes any character.
    if (key != u'\b' && (!IsTextChar(key) || key == 0x7F)) {
        key = 0;
        return;
    }
    const vcl::QueryScope feeding(this);   // as in DoEditKeyDown
    const bool letThrough = key == u'\b' ? mode_->PressBackSpace() : mode_->PressSymbol(key);
    if (!letThrough) {
        key = 0;
        return;
    }
    TcxCustomTextEdit::DoEditKeyPress(key);
}

// ---- mouse, focus and selection ------------------------------------------------------------------------

void TcxCustomMaskEdit::SelChange(TObject* sender)
{
    TcxCustomTextEdit::SelChange(sender);
    if (mode_ && !directSelection_ && !ownKey_)
        mode_->LMouseDown();
}

void TcxCustomMaskEdit::FieldMouseSelection(bool dragging)
{
    if (!mode_)
        return;
    // A drag extends the selection from where the press was, as Shift does from a key.
    const FlagScope selecting(selecting_, dragging, vcl::Alive(this));
    mode_->LMouseDown();
}

void TcxCustomMaskEdit::DoEnter()
{
    TcxCustomTextEdit::DoEnter();
    if (mode_ && ActiveProperties()->AutoSelect())
        mode_->GotoEnd();
}

void TcxCustomMaskEdit::DblClick()
{
    TcxCustomTextEdit::DblClick();   // OnDblClick may free the editor
    if (mode_)
        mode_->GotoEnd();
}

// ---- clipboard ----------------------------------------------------------------------------------

void TcxCustomMaskEdit::CutToClipboard()
{
    if (!mode_) {
        TcxCustomTextEdit::CutToClipboard();
        return;
    }
    // Nothing selected, nothing cut (the mode's delete would take the character after the caret,
    // the field's Backspace the one before it, and the text would no longer fit the mask).
    if (SelLength() == 0 || (InternalFocused() && !DoEditing()))
        return;
    CopyToClipboard();
    // The field deletes a selection on the character Backspace makes, not on the key alone.
    if (mode_->PressDelete())
        host_->SendOwnKeyDown(VK_BACK);
}

void TcxCustomMaskEdit::ClearSelection()
{
    const std::u16string before = InnerText();
    const int length = SelLength();
    const vcl::Alive alive(this);   // the deletion's handlers may free the editor
    TcxCustomTextEdit::ClearSelection();
    // A text the mask cannot hold without the selection (a time has no empty text) is refused
    // whole; the user's deletion then goes as Delete takes the selection, the mask's blanks in its
    // place, rather than leaving the text as it was.
    if (!alive || !mode_ || length == 0 || !IsEditFocused() || InnerText() != before || SelLength() != length ||
        !DoEditing())
        return;
    if (mode_->PressDelete())
        host_->SendOwnKeyDown(VK_BACK);
}

void TcxCustomMaskEdit::PasteFromClipboard()
{
    cxEditAsFocused(this, [this] { TcxCustomTextEdit::PasteFromClipboard(); });
}

// The text editor's road: a masked text given by the program is the text a paste gives.
void TcxCustomMaskEdit::SetSelText(const std::string& value) { TcxCustomTextEdit::SetSelText(value); }

bool TcxCustomMaskEdit::TypesPastedText()
{
    // The mask judges a text character by character: what is pasted goes in as typed, filling
    // only the positions that take it (a paste no position takes leaves the text as it was). So
    // it is with or without a window; without one there is no field to type into yet (EnterText).
    return mode_ != nullptr;
}

} // namespace cx
