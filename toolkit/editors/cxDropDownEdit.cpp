// The drop-down editor base: its settings, its view data, the popup controls' look and feel, and
// the editor that opens its popup (by a posted show message), closes it with a reason and hands
// the choice back; keys, in-place activation, mouse, focus, paste and wheel.
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxOneChange.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/Graphics.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <utility>

namespace cx {

namespace {

bool HasStepToUndo(TcxCustomTextEdit* edit)
{
    auto* field = edit->InnerEdit() ? dynamic_cast<TCustomEdit*>(edit->InnerEdit()->GetControl()) : nullptr;
    return field && field->HandleAllocated() && field->Box()->CanUndo();
}

} // namespace

// ---- properties ----------------------------------------------------------------------------------

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner)
{
    BeginUpdate();
    Buttons()->Add()->SetKind(bkDown);
    glyphButtonIndex_ = DropDownButtonVisibleIndex();
    EndUpdate(false);
}

TcxCustomDropDownEditProperties::~TcxCustomDropDownEditProperties() = default;

TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph()
{
    if (!glyph_)
        glyph_ = std::make_unique<TBitmap>();
    return glyph_.get();
}

bool TcxCustomDropDownEditProperties::HasButtonGlyph() const { return glyph_ && !glyph_->GetEmpty(); }

void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* value)
{
    if (value)
        ButtonGlyph()->Assign(value);
    else
        glyph_.reset();
    Changed();
}

void TcxCustomDropDownEditProperties::SetGlyphButtonIndex(int value)
{
    if (value == glyphButtonIndex_)
        return;
    BeginUpdate();
    if (glyphButtonIndex_ >= 0 && glyphButtonIndex_ < Buttons()->Count()) {
        TcxEditButton* old = Buttons()->Items(glyphButtonIndex_);
        if (old->Kind() == bkGlyph)
            old->SetKind(bkDown);
        old->SetGlyph(nullptr);
    }
    glyphButtonIndex_ = value;
    EndUpdate();
}

void TcxCustomDropDownEditProperties::CheckGlyphButtonKind()
{
    if (glyphButtonIndex_ < 0 || glyphButtonIndex_ >= Buttons()->Count())
        return;
    TcxEditButton* b = Buttons()->Items(glyphButtonIndex_);
    if (HasButtonGlyph()) {
        b->SetGlyph(glyph_.get());
        b->SetKind(bkGlyph);
    } else if (b->Kind() == bkGlyph) {
        b->SetKind(bkDown);
    }
}

void TcxCustomDropDownEditProperties::Changed()
{
    if (changing_)
        return;
    {
        const FlagScope changing(changing_, true);
        CheckGlyphButtonKind();
    }
    TcxCustomMaskEditProperties::Changed();
}

void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment value)
{
    popupAlignment_ = value;
    popupHorzAlignment_ = value == taRightJustify ? pahRight : value == taCenter ? pahCenter : pahLeft;
    Changed();
}

void TcxCustomDropDownEditProperties::SetPopupHeight(int value) { popupHeight_ = std::max(value, popupMinHeight_); }

void TcxCustomDropDownEditProperties::SetPopupWidth(int value)
{
    popupWidth_ = value < 0 ? 0 : (value > 0 && value < popupMinWidth_ ? popupMinWidth_ : value);
}

void TcxCustomDropDownEditProperties::SetPopupMinHeight(int value)
{
    popupMinHeight_ = std::max(0, value);
    SetPopupHeight(popupHeight_);
}

void TcxCustomDropDownEditProperties::SetPopupMinWidth(int value)
{
    popupMinWidth_ = std::max(0, value);
    SetPopupWidth(popupWidth_);
}

void TcxCustomDropDownEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomDropDownEditProperties*>(source);
    if (!s) {
        TcxCustomMaskEditProperties::Assign(source);
        return;
    }
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomMaskEditProperties::Assign(source);
            SetButtonGlyph(s->HasButtonGlyph() ? s->glyph_.get() : nullptr);
            immediateDropDown_ = s->immediateDropDown_;
            immediatePopup_ = s->immediatePopup_;
            keepArrowPressed_ = s->keepArrowPressed_;
            SetPopupAlignment(s->popupAlignment_);
            popupAutoSize_ = s->popupAutoSize_;
            popupClientEdge_ = s->popupClientEdge_;
            popupDirection_ = s->popupDirection_;
            popupHorzAlignment_ = s->popupHorzAlignment_;
            popupVertAlignment_ = s->popupVertAlignment_;
            popupMinHeight_ = s->popupMinHeight_;
            popupMinWidth_ = s->popupMinWidth_;
            popupHeight_ = s->popupHeight_;
            popupWidth_ = s->popupWidth_;
            popupSizeable_ = s->popupSizeable_;
            popupSysPanelStyle_ = s->popupSysPanelStyle_;
            postPopupValueOnTab_ = s->postPopupValueOnTab_;
            OnCloseQuery = s->OnCloseQuery;
            OnCloseUp = s->OnCloseUp;
            OnInitPopup = s->OnInitPopup;
            OnPopup = s->OnPopup;
            OnPopupFinalized = s->OnPopupFinalized;
        },
        [this] { EndUpdate(); });
}

TcxCustomEditPopupWindowClass TcxCustomDropDownEditProperties::GetPopupWindowClass() const
{
    return TcxCustomEditPopupWindowClass::Of<TcxCustomEditPopupWindow>();
}

const TClassMeta* TcxCustomDropDownEditProperties::GetContainerClass() const
{
    return &TcxCustomDropDownEdit::StaticClass();
}

TcxCustomEditViewDataClass TcxCustomDropDownEditProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomDropDownEditViewData>();
}

// ---- view data -------------------------------------------------------------------------------------

void TcxCustomDropDownEditViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                              TcxMouseButton button, TShiftState shift,
                                              TcxCustomEditViewInfo* viewInfo, bool isMouseEvent)
{
    auto* props = static_cast<TcxCustomDropDownEditProperties*>(Properties());
    keepArrowPressed_ = props->KeepArrowButtonPressedWhenDroppedDown();
    TcxCustomTextEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    vi->HasPopupWindow = HasPopupWindow;
    const TcxEditEditingStyle style = props->GetEditingStyle();
    vi->DrawSelectionBar = !IsInplace() && style == esFixedList && InternalFocused() && !HasPopupWindow &&
                           !vi->Transparent;
}

TcxContainerState TcxCustomDropDownEditViewData::GetContainerState(const TRect& bounds, const TPoint& p,
                                                                   TcxMouseButton button, TShiftState shift,
                                                                   bool isMouseEvent)
{
    TcxContainerState state = TcxCustomTextEditViewData::GetContainerState(bounds, p, button, shift, isMouseEvent);
    if (HasPopupWindow && state.Contains(csNormal)) {
        state.Exclude(csNormal);
        state.Include(csActive);
    }
    return state;
}

bool TcxCustomDropDownEditViewData::CanPressButton(TcxCustomEditViewInfo*, int) { return !IsHotAndPopup; }

bool TcxCustomDropDownEditViewData::IsButtonPressed(TcxCustomEditViewInfo*, int buttonVisibleIndex)
{
    auto* props = static_cast<TcxCustomDropDownEditProperties*>(Properties());
    return keepArrowPressed_ && (HasPopupWindow || IsHotAndPopup) &&
           buttonVisibleIndex == props->DropDownButtonVisibleIndex();
}

// ---- popup controls' look and feel ------------------------------------------------------------------

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* edit)
    : TcxLookAndFeel(edit), edit_(edit)
{
    kind_ = InternalGetKind();
    nativeStyle_ = InternalGetNativeStyle();
}

TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::InternalGetKind() const
{
    return edit_->GetPopupWindowControlsLookAndFeelKind();
}

bool TcxEditPopupControlLookAndFeel::InternalGetNativeStyle() const { return edit_->IsNativeStyle(); }

void TcxEditPopupControlLookAndFeel::EditStyleChanged()
{
    TcxLookAndFeelValues changed;
    const TcxLookAndFeelKind kind = InternalGetKind();
    const bool native = InternalGetNativeStyle();
    if (kind != kind_)
        changed.Include(lfvKind);
    if (native != nativeStyle_)
        changed.Include(lfvNativeStyle);
    kind_ = kind;
    nativeStyle_ = native;
    if (!changed.Empty())
        MasterLookAndFeelChanged(this, changed);
}

// ---- the editor: construction and the window ----------------------------------------------------------

TcxEditClasses TcxCustomDropDownEdit::DropDownClassesWith(TcxCustomEditPropertiesClass properties)
{
    TcxEditClasses c;
    c.Properties = properties;
    c.InnerEdit = TcxInnerEditClass::Of<TcxCustomDropDownInnerEdit>();
    c.EditData = TcxCustomEditDataClass::Of<TcxCustomDropDownEditData>();
    return c;
}

TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomMaskEdit(owner, isInplace, classes)
{
    Construct();
}

void TcxCustomDropDownEdit::Construct()
{
    popupLookAndFeel_ = std::make_unique<TcxEditPopupControlLookAndFeel>(this);
    popupLookAndFeel_->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) {
        PopupControlsLookAndFeelChanged(popupLookAndFeel_.get());
    };
}

TcxCustomDropDownEdit::~TcxCustomDropDownEdit()
{
    if (popupWindow_)
        BeforeDestruction();
}

void TcxCustomDropDownEdit::BeforeDestruction()
{
    if (popupWindow_) {
        if (DroppedDown())
            CloseUp(crUnknown);
        if (IsShowPopupQueued())
            KillMessages(popupWindow_->Handle(), CM_SHOWPOPUPWINDOW, CM_SHOWPOPUPWINDOW);
        // A close-up handler that freed the window left no window here (its removal notice).
        if (TcxCustomEditPopupWindow* w = std::exchange(popupWindow_, nullptr))
            w->Free();
    }
    if (ChangeEventsCatcher())
        TcxCustomMaskEdit::BeforeDestruction();
}

TcxCustomEditPopupWindow* TcxCustomDropDownEdit::PopupWindow()
{
    if (!popupWindow_)
        CreatePopupWindow();
    return popupWindow_;
}

TcxEditPopupControlLookAndFeel* TcxCustomDropDownEdit::PopupControlsLookAndFeel() { return popupLookAndFeel_.get(); }

void TcxCustomDropDownEdit::CreatePopupWindow()
{
    popupWindow_ = ActiveProperties()->GetPopupWindowClass().Create(this);
    popupAlive_ = vcl::Alive(popupWindow_);
    popupWindow_->SetCaptureFocus(ActiveProperties()->PopupWindowCapturesFocus());
    popupWindow_->SetIsTopMost(!IsInplace());
    popupWindow_->Style()->GetLookAndFeel()->SetMasterLookAndFeel(EditStyle()->GetLookAndFeel());
    popupWindow_->OnClosed = TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowClosed);
    popupWindow_->OnShowed = TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowShowed);
}

void TcxCustomDropDownEdit::Notification(TComponent* component, TOperation operation)
{
    TcxCustomMaskEdit::Notification(component, operation);
    if (operation == opRemove && component && component == popupWindow_) {
        popupWindow_ = nullptr;
        popupAlive_ = vcl::Alive();
    }
}

bool TcxCustomDropDownEdit::DroppedDown() const { return PopupWhole() && popupWindow_->IsVisible(); }

bool TcxCustomDropDownEdit::HasPopupWindow() const { return DroppedDown(); }

bool TcxCustomDropDownEdit::IsShowPopupQueued() const
{
    return PopupWhole() && popupWindow_->HandleAllocated() &&
           IsMessageInQueue(popupWindow_->Handle(), CM_SHOWPOPUPWINDOW);
}

void TcxCustomDropDownEdit::SetDroppedDown(bool value)
{
    if (value == DroppedDown())
        return;
    if (value) {
        if (IsShowPopupQueued())
            return;
        // A list stands only while its editor has the focus: the program's open gives the editor
        // the focus first. One that cannot take it (hidden, disabled, its form not shown), or whose
        // focus handlers sent the focus on, opens nothing.
        if (!IsEditFocused()) {
            if (!CanFocus())
                return;
            SetFocus();   // the focus handlers may free the editor
            if (!IsEditFocused())
                return;
        }
        DropDown();
    } else {
        CloseUp(crUnknown);
    }
}

TcxCustomDropDownEditData* TcxCustomDropDownEdit::DropDownEditData() const
{
    return dynamic_cast<TcxCustomDropDownEditData*>(EditData());
}

bool TcxCustomDropDownEdit::FireOwnAndRepository(TNotifyEvent TcxCustomDropDownEditProperties::*event)
{
    if (!vcl::Fire(this, Properties()->*event, this))
        return false;
    if (!RepositoryItem() || ActiveProperties() == Properties())
        return true;
    return vcl::Fire(this, ActiveProperties()->*event, this);
}

// ---- opening -------------------------------------------------------------------------------------------

void TcxCustomDropDownEdit::DropDown()
{
    popupAwaitsText_ = false;
    if (!HandleAllocated() || !Showing())
        return;
    popupGivesText_ = cxFieldText(this, textBeforePopup_);
    stepBeforePopup_ = popupGivesText_ && cxStepUndoesTo(this, undoneBeforePopup_);
    DoInitPopup();   // OnInitPopup may free the editor
    if (Going())
        return;   // freed: it opens nothing
    // Whether the focus is where the popup may stand is asked when the queued show arrives: a press
    // that asks for the popup may give the editor the focus after it asked.
    if (!CanDropDown()) {
        DoFinalizePopup();
        return;
    }
    SetupPopupWindow();
    TcxCustomEditPopupWindow* w = PopupWindow();
    w->HandleNeeded();
    w->SetFocusedControl(GetPopupFocusedControl());
    vcl::PostMessage(w->Handle(), CM_SHOWPOPUPWINDOW);
}

bool TcxCustomDropDownEdit::LacksTheFocus()
{
    if (IsEditFocused())
        return false;
    // A popup that takes the focus itself keeps it for its editor.
    TWinControl* focused = FindControl(::GetFocus());
    return !(PopupWhole() && focused && (focused == popupWindow_ || popupWindow_->ContainsControl(focused)));
}

void TcxCustomDropDownEdit::DoInitPopup()
{
    if (popupInitialized_)
        return;
    popupInitialized_ = true;
    {
        // A handler that fails leaves the popup not initialised.
        vcl::UndoScope failed(this, [this] { popupInitialized_ = false; });
        if (!FireOwnAndRepository(&TcxCustomDropDownEditProperties::OnInitPopup))
            return;
        failed.Dismiss();
    }
    if (LookupData() && ActiveProperties()->UseLookupData())
        LookupData()->DropDown();
}

void TcxCustomDropDownEdit::DoFinalizePopup()
{
    GiveBackBorrowed();
    if (!popupInitialized_)
        return;
    popupInitialized_ = false;
    if (LookupData())
        LookupData()->CloseUp();
    (void)FireOwnAndRepository(&TcxCustomDropDownEditProperties::OnPopupFinalized);
}

void TcxCustomDropDownEdit::DoPopup()
{
    closeUpReason_ = crUnknown;
    closeUpReasonSet_ = false;
    (void)FireOwnAndRepository(&TcxCustomDropDownEditProperties::OnPopup);
}

void TcxCustomDropDownEdit::DoCloseUp()
{
    // Each handler may free the editor: the next is asked only while it lives.
    if (vcl::Fire(this, OnClosePopup, this, closeUpReason_) && vcl::Fire(this, Properties()->OnPopupClosed, this, closeUpReason_))
        (void)FireOwnAndRepository(&TcxCustomDropDownEditProperties::OnCloseUp);
}

void TcxCustomDropDownEdit::DoCloseQuery(bool& canClose)
{
    if (vcl::Fire(this, Properties()->OnCloseQuery, this, canClose) && canClose && RepositoryItem() &&
        ActiveProperties() != Properties())
        (void)vcl::Fire(this, ActiveProperties()->OnCloseQuery, this, canClose);
}

void TcxCustomDropDownEdit::PopupWindowCloseQuery(TObject*, bool& canClose) { DoCloseQuery(canClose); }

void TcxCustomDropDownEdit::InitializeLookupData()
{
    TcxCustomTextEditLookupData* lookup = LookupData();
    if (lookup && ActiveProperties()->IsLookupDataVisual() && !IsDesigning())
        lookup->Initialize(PopupWindow());
}

void TcxCustomDropDownEdit::InitializePopupWindow()
{
    TcxCustomEditPopupWindow* w = PopupWindow();
    TcxCustomDropDownEditProperties* p = ActiveProperties();
    w->SetParent(nullptr);
    w->Direction = p->PopupDirection();
    w->AlignHorz = p->PopupHorzAlignment();
    w->AlignVert = p->PopupVertAlignment();
    w->SetClientEdge(p->PopupClientEdge());
    w->SetMinHeight(p->PopupMinHeight());
    w->SetMinWidth(p->PopupMinWidth());
    w->SetPopupAutoSize(p->PopupAutoSize());
    w->SetSizeable(p->PopupSizeable());
    w->SetSysPanelStyle(p->PopupSysPanelStyle());
    TcxCustomDropDownEditData* data = DropDownEditData();
    if (IsInplace() && p->PopupSizeable() && data && data->PopupSizeStored) {
        w->SetPopupWidth(data->PopupWidth);
        w->SetPopupHeight(data->PopupHeight);
    } else {
        w->SetPopupWidth(p->PopupWidth());
        w->SetPopupHeight(p->PopupHeight());
    }
    w->SetCloseButton(GetEditActiveStyle()->GetPopupCloseButton());
    TcxCustomEditViewInfo* vi = EditViewInfo();
    TcxEditPopupBorderStyle border = vi ? vi->PopupBorderStyle : epbsDefault;
    if (border == epbsDefault)
        border = epbsSingle;
    w->SetBorderStyle(border);
    w->SetNativeStyle(vi && vi->NativeStyle);
    w->SetShadow(vi && vi->Shadow);
    w->OwnerParent = Parent();
}

TRect TcxCustomDropDownEdit::GetPopupWindowOwnerControlBounds()
{
    TRect r{0, 0, Width(), Height()};
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (vi && vi->Shadow)
        r.Right += 3;
    return {r.Left + Left(), r.Top + Top(), r.Right + Left(), r.Bottom + Top()};
}

TSize TcxCustomDropDownEdit::GetMaxVisualAreaSize()
{
    TcxCustomEditPopupWindow* w = PopupWindow();
    const TRect ob = GetPopupWindowOwnerControlBounds();
    const TPoint tl = Parent() ? Parent()->ClientToScreen({ob.Left, ob.Top}) : TPoint{ob.Left, ob.Top};
    const TRect o{tl.X, tl.Y, tl.X + ob.Width(), tl.Y + ob.Height()};
    const TRect a = GetDesktopWorkArea({o.Left, o.Top});
    const int shadow = w->Shadow() ? 3 : 0;
    const TRect e = w->EditViewInfo()->GetClientExtent();
    TSize s;
    if (w->Direction == pdVertical) {
        s.cx = a.Width();
        s.cy = std::max(a.Bottom - o.Bottom, o.Top - a.Top) + shadow;
    } else {
        s.cx = std::max(a.Right - o.Right, o.Left - a.Left) + shadow + 1;
        s.cy = a.Height();
    }
    s.cx -= e.Left + e.Right;
    s.cy -= e.Top + e.Bottom;
    return s;
}

void TcxCustomDropDownEdit::PositionPopupWindowChilds(const TRect& clientRect)
{
    if (LookupData() && ActiveProperties()->IsLookupDataVisual())
        LookupData()->PositionVisualArea(clientRect);
}

void TcxCustomDropDownEdit::SetupPopupWindow()
{
    TcxCustomEditPopupWindow* w = PopupWindow();
    w->SetCaptureFocus(ActiveProperties()->PopupWindowCapturesFocus());
    InitializeLookupData();
    InitializePopupWindow();
    TPoint p{};
    {
        w->Calculating = true;
        const vcl::UndoScope calculated(w, [w] { w->Calculating = false; });
        w->CalculateSize();
        p = w->CalculatePosition();
        w->CorrectBoundsWithDesktopWorkArea(p);
    }
    w->SetBounds(p.X, p.Y, w->Width(), w->Height());
    RefreshPopupWindow();
}

void TcxCustomDropDownEdit::RefreshPopupWindow()
{
    TcxCustomEditPopupWindow* w = PopupWindow();
    w->CalculateViewInfo();
    PositionPopupWindowChilds(w->EditViewInfo()->ClientRect);
    w->Invalidate();
}

void TcxCustomDropDownEdit::PopupWindowShowed(TObject*)
{
    ShortRefreshContainer(false);
    RefreshPopupWindow();
    DoPopup();   // OnPopup may free the editor
    // The focus went elsewhere while the popup showed (a handler measuring or drawing its items
    // showed a box): the popup closes as it does when the focus leaves an open one.
    if (LacksTheFocus()) {
        CloseUp(crUnknown);
        return;
    }
    UpdateDrawValue();
    popupResizedNow_ = false;
}

// ---- closing -------------------------------------------------------------------------------------------

void TcxCustomDropDownEdit::CloseUp(TcxEditCloseUpReason reason)
{
    if (!DroppedDown() || closingUp_)
        return;
    if (!closeUpReasonSet_) {
        closeUpReason_ = reason;
        closeUpReasonSet_ = true;
    }
    const vcl::Alive alive(this);
    {
        FlagScope closing(closingUp_, true, alive);
        LockChangeEvents(true);
        // Tells the held change, whose handler may free the editor.
        const vcl::UndoScope unlock(alive, [this] { LockChangeEvents(false); });
        if ((reason == crTab || reason == crClose || reason == crEnter) && LookupData() &&
            ActiveProperties()->UseLookupData()) {
            const int old = LookupData()->CurrentKey();
            {
                LockClick(true);
                const vcl::UndoScope unlockClick(alive, [this] { LockClick(false); });
                LookupData()->SelectItem();
            }
            if (ModifiedAfterEnter() && LookupData()->CurrentKey() != old)
                DoClick();
            if (!ActiveProperties()->GetAlwaysPostEditValue() && ActiveProperties()->ImmediatePost() &&
                CanPostEditValue())
                InternalPostEditValue(true);
        }
    }
    if (popupWindow_)
        popupWindow_->CloseUp();
}

void TcxCustomDropDownEdit::PopupWindowClosed(TObject*)
{
    const vcl::Alive alive(this);
    // What the closing and its handlers write (a close-up handler's text) is what the popup gives.
    const FlagScope closing(popupWrites_, true, alive);
    TcxCustomDropDownEditProperties* p = ActiveProperties();
    if (p->PopupSizeable() && popupResizedNow_ && popupWindow_) {
        if (IsInplace()) {
            if (TcxCustomDropDownEditData* data = DropDownEditData()) {
                data->PopupSizeStored = true;
                data->PopupWidth = popupWindow_->Width();
                data->PopupHeight = popupWindow_->Height();
            }
        } else {
            p->SetPopupWidth(popupWindow_->Width());
            p->SetPopupHeight(popupWindow_->Height());
        }
    }
    popupResizedNow_ = false;
    DoFinalizePopup();
    if (p->GetEditingStyle() == esFixedList)
        ShortRefreshContainer(false);
    DoCloseUp();
    if (!alive)
        return;
    if (p->GetAlwaysPostEditValue() && p->ImmediatePost() && CanPostEditValue() && ValidateEdit(false)) {
        LockChangeEvents(true);
        {
            // The held change events' handlers may free the editor.
            const vcl::UndoScope unlock(alive, [this] { LockChangeEvents(false); });
            InternalPostEditValue(false);
        }
    }
    if (!alive)
        return;
    // Whatever the popup wrote (the kind's value on closing, or a close-up handler's text) is the
    // user's change: one step back to the text before it opened, as a paste is. Its writes set the
    // text anew, which forgot the history; a field that still has a step to undo was changed last
    // by the user in it (typing while the list stood open), and keeps that step. A popup closed
    // without a choice (Esc) leaves the text as it found it, and the step to undo with it: what
    // the user typed before opening it, which the popup's writes in between forgot, or nothing.
    std::u16string now;
    if (std::exchange(popupGivesText_, false) && !HasStepToUndo(this) && cxFieldText(this, now)) {
        if (now != textBeforePopup_)
            cxOneStepFrom(this, textBeforePopup_);
        else if (stepBeforePopup_)
            cxOneStepFrom(this, undoneBeforePopup_);
    }
    ShortRefreshContainer(false);
    isHotAndPopup_ = false;
}

void TcxCustomDropDownEdit::SetEditValue(const Variant& value)
{
    const vcl::Alive alive(this);   // the change handlers may free the editor
    TcxCustomMaskEdit::SetEditValue(value);
    if (alive)
        ProgramValueGiven();
}

void TcxCustomDropDownEdit::ProgramValueGiven()
{
    if (!popupGivesText_ || popupWrites_)
        return;
    popupGivesText_ = cxFieldText(this, textBeforePopup_);
    stepBeforePopup_ = popupGivesText_ && cxStepUndoesTo(this, undoneBeforePopup_);
}

// ---- keys ------------------------------------------------------------------------------------------------

bool TcxCustomDropDownEdit::HandlePopupKey(std::uint16_t key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt)) {
        if (DroppedDown())
            CloseUp(crClose);
        else
            DropDown();
        return true;
    }
    if ((key == VK_RETURN || key == VK_ESCAPE) && !alt && DroppedDown()) {
        PopupClosedByKey = true;
        CloseUp(key == VK_RETURN && DoEditing() ? crEnter : crCancel);
        return true;
    }
    if (key == VK_TAB && DroppedDown() && ActiveProperties()->PostPopupValueOnTab()) {
        CloseUp(crTab);
        return false;
    }
    return false;
}

void TcxCustomDropDownEdit::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    const vcl::Alive alive(this);
    if (key != VK_TAB && HandlePopupKey(key, shift)) {
        // Closing the popup runs the close-up handlers, which may have freed the editor.
        if (!alive) {
            key = 0;
            return;
        }
        if (key == VK_ESCAPE && MouseCapture())
            SetMouseCapture(false);
        key = 0;
        return;
    }
    if (key == VK_RETURN && FindSelection() && LookupData() && InnerTextEdit() &&
        !InnerTextEdit()->GetEditValue().IsNull()) {
        const std::string text = VarToStr(InnerTextEdit()->GetEditValue());
        if (LookupData()->Find(text)) {
            std::string display;
            LookupData()->GetDisplayText(LookupData()->GetCurrentKey(), display);
            InnerTextEdit()->SetEditValue(Variant(display));
        }
    }
    TcxCustomMaskEdit::DoEditKeyDown(key, shift);
}

// In place, the open list has Esc and Enter before the host, which ends the edit on both: Esc
// closes only the list (the next Esc is the host's), and Enter takes the list's entry before it
// goes on to the host.
void TcxCustomDropDownEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (IsInplace() && DroppedDown() && (key == VK_ESCAPE || key == VK_RETURN) && shift == TShiftState{}) {
        const vcl::Alive alive(this);
        if (key == VK_ESCAPE) {
            DoEditKeyDown(key, shift);
            return;
        }
        HandlePopupKey(key, shift);
        if (!alive) {
            key = 0;
            return;
        }
    }
    TcxCustomMaskEdit::KeyDown(key, shift);
}

void TcxCustomDropDownEdit::DoEditProcessTab(TShiftState shift)
{
    if (DroppedDown() && ActiveProperties()->PostPopupValueOnTab())
        CloseUp(crTab);
    TcxCustomMaskEdit::DoEditProcessTab(shift);
}

bool TcxCustomDropDownEdit::TabsNeeded() const
{
    return TcxCustomMaskEdit::TabsNeeded() || (DroppedDown() && ActiveProperties()->PostPopupValueOnTab());
}

bool TcxCustomDropDownEdit::IsEditorKey(std::uint16_t key, TShiftState shift)
{
    if (IsInplace() && DroppedDown() && (shift.Contains(ssCtrl) || shift.Contains(ssAlt)))
        return true;
    return TcxCustomMaskEdit::IsEditorKey(key, shift);
}

void TcxCustomDropDownEdit::DoEditKeyPress(char16_t& key)
{
    if (typingHeldChars_) {
        TcxCustomMaskEdit::DoEditKeyPress(key);
        return;
    }
    // The characters that reach the editor while those held for the opening popup still wait
    // (an input method's word, queued at once; keys typed fast) join them, in their order: the
    // text goes whole to one place.
    if (IsTextChar(key) && key != VK_RETURN && CharsWaitForPopup()) {
        HoldForPopup(key);
        key = 0;
        return;
    }
    // The first character of a text the editor was opened for opens the popup that opening by a
    // key opens with its key, and is held for it as that key is.
    if (IsTextChar(key) && (ActiveProperties()->ImmediateDropDown() || popupAwaitsText_) && !DroppedDown() &&
        !IsShowPopupQueued()) {
        const vcl::Alive alive(this);
        DropDown();   // OnInitPopup may free the editor
        if (!alive)
            return;
        if (ActiveProperties()->ImmediateDropDown() && IsShowPopupQueued() && popupWindow_->CaptureFocus() &&
            key != VK_RETURN && GetPopupFocusedControl()) {
            HoldForPopup(key);
            key = 0;
            return;
        }
    }
    TcxCustomMaskEdit::DoEditKeyPress(key);
}

void TcxCustomDropDownEdit::HoldForPopup(char16_t key)
{
    if (!PopupWhole() || !popupWindow_->HandleAllocated()) {
        TypeHeldCharsHere(std::u16string(1, key));   // no popup to wait for
        return;
    }
    const bool first = !CharsWaitForPopup();
    if (first)
        vcl::PostMessage(popupWindow_->Handle(), CM_POPUPCONTROLKEY);
    charsForPopup_.push_back(key);
    if (!first)
        return;
    // The keys and words that came with this one (typed fast, an input method's word) join our
    // queue now, behind the popup's show, so they reach this editor before the popup's loop runs
    // and are held with this one, the same whatever road opened the popup: in a cell the grid
    // opens it without the look-ahead the form's key road has, and the popup's loop would give
    // them to whatever their delivery found. Only a popup that takes the focus, for its first
    // held character, reads ahead: the other drop-downs open as they always did.
    // (The look is a dispatch: what it lets through and frees waits until this key is handled.)
    MSG ahead{};
    vcl::PeekMessage(ahead, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
}

bool TcxCustomDropDownEdit::CharsWaitForPopup()
{
    if (charsForPopup_.empty())
        return false;
    if (PopupWhole() && popupWindow_->HandleAllocated() && IsMessageInQueue(popupWindow_->Handle(), CM_POPUPCONTROLKEY))
        return true;
    TypeHeldCharsHere(std::exchange(charsForPopup_, {}));
    return false;
}

void TcxCustomDropDownEdit::GiveHeldCharsToPopup()
{
    const std::u16string chars = std::exchange(charsForPopup_, {});
    if (chars.empty())
        return;
    // The focus is judged as the text arrives: the popup took it when it showed (its first
    // focusable control), and keeps it while it stands.
    TWinControl* focused = FindControl(::GetFocus());
    if (DroppedDown() && focused && (focused == popupWindow_ || popupWindow_->ContainsControl(focused)))
        popupWindow_->DoPopupControlChars(chars);
    else
        TypeHeldCharsHere(chars);
}

void TcxCustomDropDownEdit::TypeHeldCharsHere(const std::u16string& chars)
{
    // Typed as the keys would have typed them had the popup not been asked for: the editor's own
    // rules apply, and they open no popup again.
    const vcl::Alive alive(this);
    FlagScope typing(typingHeldChars_, true, alive);
    TypeCharacters(chars);
}

bool TcxCustomDropDownEdit::GetScrollLookupDataList(TcxEditScrollCause cause)
{
    if (ActiveProperties()->ChangedLocked())
        return false;
    if (IsInplace() && cause != escMouseWheel && EditData() && !DroppedDown())
        return false;
    return true;
}

// ---- in-place activation -----------------------------------------------------------------------------------

void TcxCustomDropDownEdit::InitializeEditData()
{
    if (TcxCustomDropDownEditData* data = DropDownEditData()) {
        data->PopupSizeStored = false;
        data->PopupWidth = ActiveProperties()->PopupWidth();
        data->PopupHeight = ActiveProperties()->PopupHeight();
    }
}

void TcxCustomDropDownEdit::Activate(TcxCustomEditData*& editData)
{
    const bool forText = std::exchange(popupAwaitsText_, false);
    TcxCustomMaskEdit::Activate(editData);
    TcxCustomDropDownEditData* data = DropDownEditData();
    popupSizeChanged_ = data && data->PopupSizeStored && ActiveProperties()->PopupSizeable();
    if (!ActiveProperties()->ImmediatePopup())
        return;
    // Opened for a text: the popup is asked for with the text's first character, which it takes
    // as it takes a typed opening key; shown before the text came, it would run its own loop
    // while the text waits, and the text would land after it closed.
    if (forText)
        popupAwaitsText_ = true;
    else
        DropDown();
}

void TcxCustomDropDownEdit::ActivateForText(TcxCustomEditData*& editData)
{
    popupAwaitsText_ = true;
    Activate(editData);
}

void TcxCustomDropDownEdit::TextForActivationGiven()
{
    if (popupAwaitsText_)
        DropDown();
}

void TcxCustomDropDownEdit::CompositionEnded()
{
    // The word's characters are queued to the field: the popup waits behind them.
    if (popupAwaitsText_ && HandleAllocated())
        vcl::PostMessage(Handle(), CM_OPENAWAITEDPOPUP);
}

bool TcxCustomDropDownEdit::SendActivationKey(char16_t key)
{
    return !(ActiveProperties()->ImmediateDropDown() && ActiveProperties()->PopupWindowCapturesFocus() &&
             key != VK_RETURN);
}

void TcxCustomDropDownEdit::ActivateByKey(char16_t key, TcxCustomEditData*& editData)
{
    TcxCustomMaskEdit::ActivateByKey(key, editData);
    TcxCustomDropDownEditProperties* p = ActiveProperties();
    if (IsTextChar(key) && p->ImmediateDropDown() && !p->ImmediatePopup() && !SendActivationKey(key))
        DropDown();
    if (!SendActivationKey(key) && popupWindow_ && GetPopupFocusedControl())
        HoldForPopup(key);
}

void TcxCustomDropDownEdit::ActivateByMouse(TShiftState shift, int x, int y, TcxCustomEditData*& editData)
{
    activatingByMouse_ = true;
    const vcl::UndoScope activated(this, [this] { activatingByMouse_ = false; });
    TcxCustomMaskEdit::ActivateByMouse(shift, x, y, editData);
}

bool TcxCustomDropDownEdit::Deactivate()
{
    // The editing is over: an in-place editor serves the next cell, which gets nothing of it.
    charsForPopup_.clear();
    popupAwaitsText_ = false;
    CloseUp(crUnknown);
    if (TcxCustomDropDownEditData* data = DropDownEditData(); data && popupSizeChanged_)
        data->PopupSizeStored = true;
    if (popupWindow_ && popupWindow_->HandleAllocated() &&
        KillMessages(popupWindow_->Handle(), CM_SHOWPOPUPWINDOW, CM_SHOWPOPUPWINDOW))
        PopupWindowClosed(popupWindow_);
    return TcxCustomMaskEdit::Deactivate();
}

// ---- mouse, focus, paste, wheel ------------------------------------------------------------------------

void TcxCustomDropDownEdit::DoButtonDown(int buttonVisibleIndex)
{
    TcxCustomMaskEdit::DoButtonDown(buttonVisibleIndex);
    if (buttonVisibleIndex != ActiveProperties()->DropDownButtonVisibleIndex())
        return;
    if (popupWindow_ && popupWindow_->GetJustClosed())
        return;
    if (DroppedDown())
        CloseUp(crUnknown);
    else if (!IsShowPopupQueued())
        DropDown();
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const bool wasOpen = DroppedDown();
    TcxCustomMaskEdit::MouseDown(button, shift, x, y);
    if (button != mbLeft || ButtonVisibleIndexAt({x, y}) != -1)
        return;
    if (wasOpen) {
        CloseUp(crUnknown);
        return;
    }
    if (ActiveProperties()->DropDownOnClick() && IsEditFocused() && !DroppedDown() && !isHotAndPopup_ &&
        !activatingByMouse_ && !IsShowPopupQueued() && !(popupWindow_ && popupWindow_->GetJustClosed()))
        DropDown();
}

bool TcxCustomDropDownEdit::DoRefreshContainer(const TPoint& p, TcxMouseButton button, TShiftState shift,
                                               bool isMouseEvent)
{
    const bool result = TcxCustomMaskEdit::DoRefreshContainer(p, button, shift, isMouseEvent);
    if (isMouseEvent && !(button == cxmbLeft)) {
        const bool over = p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height();
        isHotAndPopup_ = DroppedDown() && over;
    }
    if (popupLookAndFeel_)
        popupLookAndFeel_->EditStyleChanged();
    return result;
}

void TcxCustomDropDownEdit::InitializeViewData(TcxCustomEditViewData* viewData)
{
    TcxCustomMaskEdit::InitializeViewData(viewData);
    if (auto* vd = dynamic_cast<TcxCustomDropDownEditViewData*>(viewData)) {
        vd->HasPopupWindow = DroppedDown();
        vd->IsHotAndPopup = isHotAndPopup_;
    }
}

void TcxCustomDropDownEdit::FocusChanged()
{
    TcxCustomMaskEdit::FocusChanged();
    if (!popupWindow_ || popupWindow_->CaptureFocus() || IsDestroying())
        return;
    TWinControl* inner = GetInnerEditControl();
    if (!Focused() && !(inner && inner->Focused()))
        CloseUp(crUnknown);
}

void TcxCustomDropDownEdit::DoExit()
{
    if (!(popupWindow_ && popupWindow_->CaptureFocus() && DroppedDown()))
        CloseUp(crUnknown);
    TcxCustomMaskEdit::DoExit();
}

void TcxCustomDropDownEdit::DestroyWnd()
{
    CloseUp(crUnknown);
    DoFinalizePopup();
    if (popupWindow_ && popupWindow_->HandleAllocated())
        KillMessages(popupWindow_->Handle(), CM_SHOWPOPUPWINDOW, CM_SHOWPOPUPWINDOW);
    TcxCustomMaskEdit::DestroyWnd();
}

bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TcxCustomMaskEdit::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    TcxCustomTextEditLookupData* lookup = LookupData();
    if (!DroppedDown() || !lookup || !ActiveProperties()->UseLookupData() || lookup->IsEmpty())
        return false;
    if (TWinControl* list = lookup->GetActiveControl())
        list->Perform(CM_MOUSEWHEEL, WPARAM(std::uint16_t(wheelDelta)) << 16, 0);
    return true;
}

void TcxCustomDropDownEdit::PasteFromClipboard()
{
    const vcl::Alive alive(this);
    TakeUsersText([this] { TcxCustomMaskEdit::PasteFromClipboard(); });
    if (alive)
        TextForActivationGiven();
}

void TcxCustomDropDownEdit::TakeUsersText(const std::function<void()>& give)
{
    // Judged by the text before and after it, not inside EnterText: a kind that takes a whole
    // text by a road of its own (the date editor's whole date) never reaches EnterText's end,
    // and a list's input-method word is a step of its search.
    const std::string before = Text();
    const vcl::Alive alive(this);
    give();
    if (alive)
        DropDownForGivenText(before);
}

void TcxCustomDropDownEdit::EnterText(const std::u16string& text)
{
    const vcl::Alive alive(this);
    // A text given to an editor opened for it (a cell opened by a word or a paste) goes in as
    // typed characters: the first opens the popup the opening would have shown, which gets them
    // all, as it gets those of the key that opens a cell.
    if (popupAwaitsText_ && IsEditFocused() && !typingHeldChars_) {
        TypeCharacters(PrepareEnteredText(text));
        if (alive)
            TextForActivationGiven();
        return;
    }
    TcxCustomMaskEdit::EnterText(text);
    if (alive)
        TextForActivationGiven();
}

void TcxCustomDropDownEdit::DropDownForGivenText(const std::string& before)
{
    // Only the focused editor opens its list: a paste by the middle button into one that has no
    // focus leaves it closed (an open list follows the focus and would stay over another field,
    // even over a window that closed).
    TWinControl* inner = GetInnerEditControl();
    const bool focused = Focused() || (inner && inner->Focused());
    if (Text() == before || !ActiveProperties()->ImmediateDropDown() || DroppedDown() || IsShowPopupQueued() || !focused)
        return;
    DropDown();
    if (LookupData() && HandleAllocated())
        vcl::PostMessage(Handle(), CM_DROPDOWNBYPASTE);
}

void TcxCustomDropDownEdit::HandleDropDownByPaste()
{
    TcxCustomTextEditLookupData* lookup = LookupData();
    if (!lookup || !(DroppedDown() || IsShowPopupQueued()))
        return;
    const int old = lookup->CurrentKey();
    LockClick(true);
    lookup->TextChanged();
    LockClick(false);
    if (lookup->CurrentKey() != old)
        DoClick();
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    if (style == esFixedList || (style == esEdit && SelStart() == int(Utf8ToUtf16(Text()).size()) &&
                                 lookup->Find(Text())))
        SetFindSelection(true);
}

void TcxCustomDropDownEdit::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case CM_DROPDOWNBYPASTE: HandleDropDownByPaste(); return;
    case CM_OPENAWAITEDPOPUP:
        if (!popupAwaitsText_)
            return;
        // The word's characters still queued to the field come first: the first of them opens it.
        if (TWinControl* inner = GetInnerEditControl();
            inner && inner->HandleAllocated() && IsMessageInQueue(inner->Handle(), WM_CHAR)) {
            vcl::PostMessage(Handle(), CM_OPENAWAITEDPOPUP);
            return;
        }
        TextForActivationGiven();
        return;
    case CM_HINTSHOW:
        TcxCustomMaskEdit::Dispatch(msg);
        if (DroppedDown())
            msg.Result = 1;
        return;
    default: TcxCustomMaskEdit::Dispatch(msg);
    }
}

void TcxCustomDropDownEdit::PropertiesChanged(TObject* sender)
{
    TcxCustomMaskEdit::PropertiesChanged(sender);
    if (DroppedDown() && !IsDestroying())
        SetupPopupWindow();
}

} // namespace cx
