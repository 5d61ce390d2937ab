// The stand-alone radio button: states that follow the mouse, the glyph through the painter, the
// caption with its insets and colour, the focus rectangle, transparency and the popup menu.
#include "toolkit/editors/cxRadioGroup.h"

#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/SystemFacade.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/controls/cxContainer.h"
#include "toolkit/controls/cxControls.h"
#include "toolkit/editors/cxEdit.h"
#include "toolkit/editors/cxEditConsts.h"

#include <algorithm>

namespace cx {

// The result is four insets, not a rectangle: CorrectTextRect adds Left and Top and takes Right
// and Bottom away. For a plain stand-alone button with its glyph on the left, {5, -1, 0, 0} moves
// a text rectangle starting at (14, 0) to (19, -1); the negative Top lets the text start one pixel
// higher. In place, neither word wrap nor the side of the glyph matters.
TRect RadioButtonTextCorrection(bool inplace, bool native, bool wordWrap, bool textLeftOfGlyph)
{
    if (inplace)
        return native ? TRect{3, 0, 0, 0} : TRect{5, 0, 1, 0};
    TRect r;
    if (!native) {
        if (!wordWrap)
            r = textLeftOfGlyph ? TRect{2, -1, 1, 0} : TRect{5, -1, 0, 0};
        else
            r = textLeftOfGlyph ? TRect{2, -1, 6, 0} : TRect{5, -1, 2, 0};
        return r;
    }
    if (!wordWrap)
        r = textLeftOfGlyph ? TRect{0, -1, 1, 0} : TRect{3, -1, 0, 0};
    else
        r = textLeftOfGlyph ? TRect{0, -1, 3, 0} : TRect{3, -1, 0, 0};
    // Only the native stand-alone case gets this far; here the one pixel lift is dropped and the
    // side insets stay.
    if (EmulateStandardControlDrawing())
        r.Top = r.Bottom = 0;
    return r;
}

// Centres the glyph by integer division, so an odd pixel goes below it: a glyph 13 high in a cell
// 20 high starts 3 down and leaves 4 under it. The extra pixel of a glyph that is not native
// applies on the left side only.
TRect GetRadioButtonGlyphRect(const TRect& cell, const TSize& size, bool textLeftOfGlyph, bool native)
{
    const int top = cell.Top + (cell.Height() - size.cy) / 2;
    if (textLeftOfGlyph)
        return cxRectBounds(cell.Right - size.cx, top, size.cx, size.cy);
    return cxRectBounds(cell.Left + (native ? 0 : 1), top, size.cx, size.cy);
}

// DrawCaption draws and measures with the same flags, so the focus rectangle fits the text as
// drawn. Wrapped text is not clipped, so lines that outgrow the rectangle still show; otherwise
// the caption stays on one line.
int RadioButtonTextFlags(bool wordWrap)
{
    return cxtfLeft | cxtfVCenter | cxtfShowPrefix | (wordWrap ? cxtfWordBreak | cxtfNoClip : cxtfSingleLine);
}

TcxRadioButton::TcxRadioButton(TComponent* owner) : TRadioButton(owner)
{
    ControlStyle.Include(csDoubleClicks);
    lookAndFeel_ = new TcxLookAndFeel(this);
    lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxRadioButton::LookAndFeelChanged);
    PrepareRadioButtonImageList();   // the painters' radio images, made once
}

TcxRadioButton::~TcxRadioButton()
{
    // The handler is taken off first, so that a change announced while the look and feel is being
    // freed cannot call into a button that is half destroyed.
    lookAndFeel_->OnChanged = {};
    lookAndFeel_->Free();
}

TcxCustomLookAndFeelPainterClass TcxRadioButton::Painter() const { return lookAndFeel_->GetAvailablePainter(totButton); }

void TcxRadioButton::SetAlignment(TAlignment value)
{
    if (alignment_ != value) {
        alignment_ = value;
        Invalidate();
    }
}

void TcxRadioButton::SetParentBackground(bool value)
{
    parentBackground_ = value;
    Invalidate();
}

void TcxRadioButton::SetTransparent(bool value)
{
    transparent_ = value;
    Invalidate();
}

void TcxRadioButton::SetWordWrap(bool value)
{
    wordWrap_ = value;
    Invalidate();
}

void TcxRadioButton::SetPopupMenu(TComponent* value) { cxSetPopupMenu(this, popupMenu_, value); }

void TcxRadioButton::Notification(TComponent* component, TOperation operation)
{
    TRadioButton::Notification(component, operation);
    // The menu belongs to someone else and may go first; without this the button would keep a
    // dangling pointer for the next right click or shortcut.
    if (operation == opRemove && component == popupMenu_)
        popupMenu_ = nullptr;
}

bool TcxRadioButton::IsNativeStyle() const
{
    return AreVisualStylesMustBeUsed(lookAndFeel_->GetNativeStyle(), totButton);
}

bool TcxRadioButton::IsNativeBackground() const
{
    return IsNativeStyle() && parentBackground_ && !IsInplace() && !transparent_;
}

// ---- state ------------------------------------------------------------------------------------

void TcxRadioButton::SetState(TcxRadioButtonState value)
{
    if (state_ == value)
        return;
    state_ = value;
    // Only the glyph and one pixel around it are repainted, as the caption does not depend on the
    // mouse state. The rectangle is the one the last PaintButton left, so that method has to keep
    // it current.
    InvalidateRect(cxRectInflate(buttonRect_, 1, 1), false);
}

// The order of the tests is the rule: disabled wins over design time, and design time over the
// mouse. With the mouse captured, dragging off the button turns pressed into hot, not normal.
// Without capture the button is hot only when the mouse is inside and the shift state is empty, so
// passing over it with Ctrl held leaves it normal.
void TcxRadioButton::UpdateState(TShiftState shift, const TPoint& p)
{
    const bool inside = cxRectPtIn(GetClientRect(), p);
    if (!Enabled())
        SetState(rbsDisabled);
    else if (ComponentState().Contains(csDesigning))
        SetState(rbsNormal);
    else if (MouseCapture())
        SetState(inside ? rbsPressed : rbsHot);
    else
        SetState(!inside || !shift.Empty() ? rbsNormal : rbsHot);
}

// For changes that come without mouse coordinates: the cursor's place is asked of the system, and
// the empty shift state lets a button under the cursor turn hot.
void TcxRadioButton::ShortUpdateState()
{
    UpdateState({}, ScreenToClient(vcl::System().GetCursorPos()));
}

void TcxRadioButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The inherited call runs the user's handler, which may free the button. The guard lives on
    // the stack, so it can still be asked afterwards, and no member is touched once the button is
    // gone. MouseMove and MouseUp do the same.
    const vcl::Alive alive(this);
    TRadioButton::MouseDown(button, shift, x, y);
    if (alive)
        UpdateState(shift, {x, y});
}

void TcxRadioButton::MouseMove(TShiftState shift, int x, int y)
{
    const vcl::Alive alive(this);
    TRadioButton::MouseMove(shift, x, y);
    if (alive)
        UpdateState(shift, {x, y});
}

void TcxRadioButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const vcl::Alive alive(this);
    TRadioButton::MouseUp(button, shift, x, y);
    if (alive)
        UpdateState(shift, {x, y});
}

void TcxRadioButton::DoEnter()
{
    TRadioButton::DoEnter();
    // Entering an unchecked button checks it, which clicks once.
    if (!Checked() && !ComponentState().Contains(csLoading))
        SetChecked(true);
}

void TcxRadioButton::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    // Tells the system that the background is done. PaintButton draws it together with the glyph
    // and the caption, so erasing first would only flicker.
    case WM_ERASEBKGND: msg.Result = 1; return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TRadioButton::Dispatch(msg);   // OnMouseEnter and OnMouseLeave may free the button
        if (msg.Msg == CM_MOUSEENTER)
            ShortUpdateState();
        else
            UpdateState({}, {-1, -1});
        return;
    }
    case CM_ENABLEDCHANGED:
        TRadioButton::Dispatch(msg);
        ShortUpdateState();
        Invalidate();
        return;
    case CM_SYSCOLORCHANGE: Invalidate(); break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        // A shortcut of the popup menu ends here with a result of 1; passed on, the same key could
        // also act as a dialog key.
        if (popupMenu_ && IsPopupMenuShortCut(popupMenu_, msg)) {
            msg.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TRadioButton::Dispatch(msg);
}

void TcxRadioButton::DoContextPopup(TPoint mousePos, bool& handled)
{
    if (ComponentState().Contains(csDesigning))
        return;
    const vcl::Alive alive(this);
    TRadioButton::DoContextPopup(mousePos, handled);
    // The flag belongs to the caller, so it can be set even after the button has been freed. It
    // stops the caller from going on with the menu, and the test below leaves before a member is
    // used.
    if (!alive)
        handled = true;
    if (handled)
        return;
    // The pair (-1, -1) is how Windows reports a context menu asked for from the keyboard, with no
    // mouse position; the menu then opens at the top left corner of the button.
    if (mousePos.X == -1 && mousePos.Y == -1)
        mousePos = {0, 0};
    const TPoint s = ClientToScreen(mousePos);
    handled = DoShowPopupMenu(popupMenu_, s.X, s.Y);
}

bool TcxRadioButton::DoShowPopupMenu(TComponent* menu, int x, int y) { return ShowPopupMenu(this, menu, x, y); }

// ---- painting ---------------------------------------------------------------------------------

TRect TcxRadioButton::GetRadioButtonRect(const TSize& size, bool nativeStyle) const
{
    // In place too the glyph stands one pixel in, where the cell under the group drew it.
    return GetRadioButtonGlyphRect(GetClientRect(), size, alignment_ != taRightJustify, nativeStyle);
}

// The painter's colour replaces only the standard window text colour, so a font colour chosen by
// the program is kept. When the painter answers clDefault, a disabled stand-alone button falls
// back to the shadow colour, while a button of a group keeps its font colour.
TColor TcxRadioButton::GetTextColor() const
{
    const TColor fontColor = Font()->GetColor();
    if (fontColor == clWindowText) {
        const TColor c = Painter()->DefaultEditorTextColor(!Enabled());
        if (c != clDefault)
            return c;
    }
    return Enabled() || IsRadioGroupButton() ? fontColor : TColor(clBtnShadow);
}

TColor TcxRadioButton::GlyphBrushColor() const
{
    if (IsTransparentBackground())
        return lookAndFeel_->SkinPainter() ? TColor(clNone) : TColor(clDefault);
    return Color();
}

void TcxRadioButton::CorrectTextRect(TRect& r, bool nativeStyle) const
{
    const TRect c = RadioButtonTextCorrection(IsInplace(), nativeStyle, wordWrap_, alignment_ != taRightJustify);
    r = {r.Left + c.Left, r.Top + c.Top, r.Right - c.Right, r.Bottom - c.Bottom};
}

void TcxRadioButton::DrawBackground(TcxCanvas* canvas)
{
    if (!IsTransparentBackground())
        canvas->FillRect(GetClientRect(), Color());
}

void TcxRadioButton::DrawCaption(TcxCanvas* canvas, bool nativeStyle)
{
    canvas->SetFont(Font());
    canvas->GetFont()->SetColor(GetTextColor());
    TRect r = GetClientRect();
    // The caption gets what the glyph leaves of the client area, so buttonRect_ must already hold
    // this paint's rectangle.
    if (alignment_ == taRightJustify)
        r.Left = buttonRect_.Right;
    else
        r.Right = buttonRect_.Left;
    canvas->GetBrush()->SetStyle(bsClear);
    CorrectTextRect(r, nativeStyle);
    const int flags = RadioButtonTextFlags(wordWrap_);
    // The text is drawn in the disabled manner only when nothing else shows the state: a painter
    // with a disabled colour of its own has already given it through GetTextColor, and native and
    // group buttons are left out.
    const bool disabledManner = !Enabled() && Painter()->DefaultEditorTextColor(true) == clDefault &&
                                !IsRadioGroupButton() && !nativeStyle;
    canvas->DrawTexT(Caption(), r, flags, !disabledManner);
    canvas->GetBrush()->SetStyle(bsSolid);
    if (!Focused() || Caption().empty())
        return;
    TRect text = r;
    canvas->TextExtent(Caption(), text, flags);
    text = cxRectInflate(text, 1, 1, 1, 2);
    // In place the button has only its cell to draw in, so the frame is pulled back inside it:
    // with a height of 18, a bottom edge at 19 becomes 17. The left edge needs no limit here, as
    // the text starts beside the glyph or at the inset.
    if (IsInplace()) {
        text.Top = std::max(text.Top, 1);
        text.Bottom = std::min(text.Bottom, Height() - 1);
        text.Right = std::min(text.Right, Width());
    }
    canvas->GetBrush()->SetColor(Color());
    canvas->GetFont()->SetColor(Font()->GetColor());
    canvas->DrawFocusRect(text);
}

void TcxRadioButton::PaintButton(TCanvas* c, const TRect& client, bool)
{
    TcxCanvas canvas(c);
    const bool native = IsNativeStyle();
    if (IsTransparent() || IsNativeBackground())
        cxDrawTransparentControlBackground(this, &canvas, client);
    else if (native)
        DrawBackground(&canvas);
    const TcxCustomLookAndFeelPainterClass painter = Painter();
    // Worked out anew at each paint, since the glyph size comes from the painter and the side from
    // the alignment. DrawCaption and SetState both read it later.
    buttonRect_ = GetRadioButtonRect(painter->RadioButtonSize(), native);
    // Indexed by state_, so the entries must stand in the order of TcxRadioButtonState; a state
    // added or moved there has to be matched here.
    static constexpr TcxButtonState states[] = {cxbsDisabled, cxbsHot, cxbsNormal, cxbsPressed};
    painter->DrawRadioButton(&canvas, buttonRect_.Left, buttonRect_.Top, states[state_], Checked(), Focused(),
                             GlyphBrushColor(), ComponentState().Contains(csDesigning));
    canvas.SaveClipRegion();
    // The glyph is cut out of the clip region before the background is filled, otherwise the fill
    // would paint over the glyph just drawn. The caption is kept off it in the same way.
    canvas.ExcludeClipRect(buttonRect_);
    DrawBackground(&canvas);
    DrawCaption(&canvas, native);
    canvas.RestoreClipRegion();
}

} // namespace cx

// ---- the radio group --------------------------------------------------------------------------

namespace cx {


TcxRadioGroupItem::TcxRadioGroupItem(TCollection* collection) : TcxButtonGroupItem(collection), value_(Null) {}

void TcxRadioGroupItem::Assign(TPersistent* source)
{
    if (auto* item = dynamic_cast<TcxRadioGroupItem*>(source))
        value_ = item->value_;
    TcxButtonGroupItem::Assign(source);
}

void TcxRadioGroupItem::SetValue(const Variant& value)
{
    // Setting an equal value announces nothing. A real change is reported for this item alone,
    // which is what false means to the collection.
    if (!InternalVarEqualsExact(value_, value)) {
        value_ = value;
        Changed(false);
    }
}

const TClassMeta* TcxCustomRadioGroupProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxRadioGroup>().Meta();
}

TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties(TPersistent* owner)
    : TcxCustomButtonGroupProperties(owner, TCollectionItemClass::Of<TcxRadioGroupItem>())
{
}

void TcxCustomRadioGroupProperties::Assign(TPersistent* source)
{
    auto* p = dynamic_cast<TcxCustomRadioGroupProperties*>(source);
    // The items and both defaults are copied inside one update, so listeners do not see new items
    // with old defaults. The fields are written directly, as the setters would each announce a
    // change; a source of another class gets only the inherited copy.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomButtonGroupProperties::Assign(source);
            if (p) {
                defaultCaption_ = p->defaultCaption_;
                defaultValue_ = p->defaultValue_;
            }
        },
        [this] { EndUpdate(); });
}

TcxRadioGroupItem* TcxCustomRadioGroupProperties::AddItem(const std::string& caption, const Variant& value)
{
    // Adding the item, its caption and its value are held together as one change, so nobody is
    // told of an item that has no caption yet. The collection owns the item returned.
    Items()->BeginUpdate();
    auto* item = static_cast<TcxRadioGroupItem*>(Items()->Add());
    item->SetCaption(caption);
    item->SetValue(value);
    Items()->EndUpdate();
    return item;
}

void TcxCustomRadioGroupProperties::SetDefaultCaption(const std::string& value)
{
    if (defaultCaption_ != value) {
        defaultCaption_ = value;
        Changed();
    }
}

void TcxCustomRadioGroupProperties::SetDefaultValue(const Variant& value)
{
    if (!InternalVarEqualsExact(defaultValue_, value)) {
        defaultValue_ = value;
        Changed();
    }
}

// An item with a value is matched by that value alone, never by its caption; one without is
// matched by its caption, and only against a string. With items "Yes" (no value) and "No" (value
// 0), the string "Yes" gives 0, the number 0 gives 1 and the string "No" gives -1. Of duplicates
// the first wins.
int TcxCustomRadioGroupProperties::GetRadioGroupItemIndex(const Variant& editValue) const
{
    for (int i = 0; i < Items()->Count(); ++i) {
        const TcxRadioGroupItem* item = Item(i);
        if (item->Value().IsNull() ? VarIsStr(editValue) && VarToStr(editValue) == item->Caption()
                                   : VarEqualsExact(item->Value(), editValue))
            return i;
    }
    return -1;
}

// No more columns than items and at least one: 3 columns with 2 items give 2, and an empty group
// still gives 1.
int TcxCustomRadioGroupProperties::GetColumnCount() const { return std::max(1, std::min(Columns(), Items()->Count())); }

std::u16string TcxCustomRadioGroupProperties::GetDisplayText(const Variant& editValue, bool, bool)
{
    const int i = GetRadioGroupItemIndex(editValue);
    return Utf8ToUtf16(i < 0 ? defaultCaption_ : Item(i)->Caption());
}

// The way back from GetRadioGroupItemIndex: an item without a value gives its caption. An index
// outside the items, -1 included, gives the default value, which may itself name an item.
Variant TcxCustomRadioGroupProperties::ItemIndexToEditValue(int index) const
{
    if (index < 0 || index >= Items()->Count())
        return defaultValue_;
    const TcxRadioGroupItem* item = Item(index);
    return item->Value().IsNull() ? Variant(item->Caption()) : item->Value();
}

// ---- group buttons ----

TcxCustomRadioGroupButton::TcxCustomRadioGroupButton(TcxCustomRadioGroup* group) : TcxRadioButton(group), group_(group)
{
    LookAndFeel()->SetMasterLookAndFeel(group->Style()->GetLookAndFeel());
}

bool TcxCustomRadioGroupButton::IsInplace() const { return group_->IsInplace(); }

// For checks the group makes itself. While the flag is up, Click does not report to ButtonChecked,
// so a value set by the program is not taken for the user's choice and ButtonChecked does not
// start itself again when it clears the other buttons.
void TcxCustomRadioGroupButton::InternalSetChecked(bool value)
{
    internalChecking_ = true;
    const vcl::UndoScope reset(this, [this] { internalChecking_ = false; });
    SetChecked(value);
}

void TcxCustomRadioGroupButton::Click()
{
    // A click checks the button only when it is checked already or the group may be edited.
    const bool wasChecked = Checked();
    // When the group refuses the edit, the inherited click does not run either, so the check stays
    // as it was and no click is announced.
    if (!wasChecked && !(group_->CanModify() && group_->DoEditing()))
        return;
    TcxRadioButton::Click();
    if (!wasChecked && Checked() && !internalChecking_)
        group_->ButtonChecked(this);
}

void TcxCustomRadioGroupButton::Dispatch(TMessage& msg)
{
    if (msg.Msg == WM_GETDLGCODE) {
        // The arrow keys reach the group, which moves along its columns; in place the host
        // moves on with Tab.
        TcxRadioButton::Dispatch(msg);
        msg.Result |= DLGC_WANTARROWS;
        // A key state below zero means the key is down, so Tab is claimed only without Ctrl;
        // Ctrl+Tab keeps its usual meaning.
        if (group_->IsInplace() && vcl::System().GetKeyState(VK_CONTROL) >= 0)
            msg.Result |= DLGC_WANTTAB;
        return;
    }
    if (msg.Msg == WM_LBUTTONDOWN) {
        // Pressing the mouse also moves the focus, so DoEnter runs inside this dispatch. The flag
        // keeps it from checking the button on the press; the check is left to the click.
        mouseDownInProgress_ = true;
        const vcl::UndoScope done(this, [this] { mouseDownInProgress_ = false; });
        TcxRadioButton::Dispatch(msg);
        return;
    }
    TcxRadioButton::Dispatch(msg);
}

void TcxCustomRadioGroupButton::DoEnter()
{
    // The plain radio button's own rule is replaced by the group's below.
    TButtonControl::DoEnter();
    // Reaching an unchecked button by the keyboard checks it, when the group may be edited.
    if (!Checked() && !mouseDownInProgress_ && !IsInplace() && group_->CanModify() && group_->DoEditing()) {
        // The group is told directly, so that it clears the other buttons and takes over the
        // value. DoEditing stands last in the test above because it may start an edit, which
        // should not happen when one of the other conditions already rules the check out.
        SetChecked(true);
        group_->ButtonChecked(this);
    }
}

// ---- the group ----

TcxCustomRadioGroup::TcxCustomRadioGroup(TComponent* owner, bool isInplace)
    : TcxCustomButtonGroup(owner, isInplace, TcxCustomEditPropertiesClass::Of<TcxRadioGroupProperties>())
{
    ControlStyle.Exclude(csAcceptsControls);
    ControlStyle.Include(csSetCaption);
    ControlStyle.Include(csDoubleClicks);
}

TcxCustomRadioGroupProperties* TcxCustomRadioGroup::Properties() const
{
    return static_cast<TcxCustomRadioGroupProperties*>(ActiveProperties());
}

TcxCustomRadioGroupButton* TcxCustomRadioGroup::RadioButton(int index) const
{
    return static_cast<TcxCustomRadioGroupButton*>(Buttons(index));
}

TWinControl* TcxCustomRadioGroup::GetButtonInstance() { return new TcxCustomRadioGroupButton(this); }

void TcxCustomRadioGroup::InitButtonInstance(TWinControl* button)
{
    TcxCustomButtonGroup::InitButtonInstance(button);
    // Only the checked button is a tab stop (the platform keeps TabStop with the check).
    button->TabStop = false;
}

TcxEditMetrics TcxCustomRadioGroup::GetEditMetrics() const
{
    return GetRadioGroupEditMetrics(IsInplace(), Style()->GetLookAndFeel()->GetPainter()->RadioButtonSize());
}

int TcxCustomRadioGroup::GetButtonRowsHeight(int width)
{
    std::unique_ptr<TcxCustomEditViewData> data(CreateViewData());
    // Answers -1 when the view data is not a radio group's, so a caller must not take the result
    // for a height unchecked.
    auto* radioData = dynamic_cast<TcxCustomRadioGroupViewData*>(data.get());
    if (!radioData)
        return -1;
    TcxScreenCanvas* canvas = cxScreenCanvas();
    const int height = radioData->GetButtonRowsHeight(canvas, width);
    canvas->Dormant();
    return height;
}

// While loading, the buttons may not exist yet, so the stored index answers for them. Afterwards
// the buttons are the only record of which item is checked.
int TcxCustomRadioGroup::ItemIndex() const
{
    if (IsLoading())
        return storedItemIndex_;
    for (int i = 0; i < ButtonCount(); ++i)
        if (RadioButton(i)->Checked())
            return i;
    return -1;
}

void TcxCustomRadioGroup::SetItemIndex(int value)
{
    if (IsLoading()) {
        storedItemIndex_ = value;
        return;
    }
    // Limits the index to the buttons there are: with 3 buttons 7 becomes 2, and with none any
    // index becomes -1. An index stored while loading is not limited until AfterLoading passes it
    // through here. Note that -1 sets the default value, which checks an item when it names one.
    value = std::clamp(value, -1, ButtonCount() - 1);
    SetInternalValues(Properties()->ItemIndexToEditValue(value), false, false);
}

void TcxCustomRadioGroup::InternalSetEditValue(const Variant& value, bool validateEditValue)
{
    SetInternalValues(value, validateEditValue, false);
}

void TcxCustomRadioGroup::SetFocus()
{
    // The focus goes to the checked button; the group takes it only when there is none or it
    // cannot be focused.
    if (IsLoading() || !FocusButton(ItemIndex()))
        TcxCustomButtonGroup::SetFocus();
}

void TcxCustomRadioGroup::Activate(TcxCustomEditData*& editData)
{
    TcxCustomButtonGroup::Activate(editData);
    FocusButton(std::max(ItemIndex(), 0));
}

void TcxCustomRadioGroup::FocusCheckedButton(int index)
{
    // Follows the check only when the focus is already on something inside the group. It takes no
    // focus from other controls, and leaves it alone when the group itself has it.
    if (IsEditFocused() && !Focused())
        FocusButton(index);
}

// Program values and the user's checks both pass through here. With force the buttons are right
// already, as ButtonChecked has set them, and only focus and events follow. Without it, a value
// naming item 2 while item 0 is checked clears button 0, checks button 2 and announces one click
// and one change; a value that names no item leaves all unchecked.
void TcxCustomRadioGroup::SetInternalValues(const Variant& value, bool validateEditValue, bool force)
{
    TcxCustomButtonGroup::InternalSetEditValue(value, validateEditValue);
    const int i = Properties()->GetRadioGroupItemIndex(value);
    // Stored before ItemIndex is asked, which returns this same index while loading; the two are
    // then equal, so a value set without force raises no events during loading.
    if (IsLoading())
        storedItemIndex_ = i;
    const int current = ItemIndex();
    if (force || i != current) {
        if (!force) {
            // Exclusivity is the group's own: the previous button is unchecked explicitly.
            if (current >= 0 && current != i)
                RadioButton(current)->InternalSetChecked(false);
            if (i >= 0 && i < ButtonCount())
                RadioButton(i)->InternalSetChecked(true);
        }
        FocusCheckedButton(i);
        DoClick();
        DoChange();
    }
    // A value set by the program leaves the editor unmodified. ButtonChecked raises the flag for a
    // focused group so that the user's change is not marked as posted.
    if (!keepModified_)
        SetModified(false);
    Invalidate();
}

void TcxCustomRadioGroup::Loaded()
{
    TcxCustomButtonGroup::Loaded();
    AfterLoading();
}

void TcxCustomRadioGroup::AfterLoading()
{
    // Putting the loaded state in place is no change of the user's, so clicks and change events
    // are locked meanwhile. The scope takes the locks off in reverse order, on an early exit too.
    LockChangeEvents(true);
    LockClick(true);
    const vcl::UndoScope unlock(this, [this] {
        LockClick(false);
        LockChangeEvents(false, false);
    });
    if (!IsDBEdit())
        SetInternalEditValue(Properties()->DefaultValue());
    // Comes after the default value so that an item named in the stream wins; a stored -1 gives
    // the default value again. UpdateButtons is last because it sets the checks by the edit value
    // these steps leave.
    SetItemIndex(storedItemIndex_);
    UpdateButtons();
}

void TcxCustomRadioGroup::ButtonChecked(TcxCustomRadioGroupButton* button)
{
    const bool focused = IsEditFocused();
    const vcl::Alive alive(this);
    {
        keepModified_ = focused;
        const vcl::UndoScope kept(alive, [this] { keepModified_ = false; });
        int index = -1;
        for (int i = 0; i < ButtonCount(); ++i)
            if (Buttons(i) == button)
                index = i;
        // A button checked by the platform's sibling rule leaves the others; keep only this one.
        for (int i = 0; i < ButtonCount(); ++i)
            if (i != index && RadioButton(i)->Checked())
                RadioButton(i)->InternalSetChecked(false);
        // Forced, because the button is checked by now: the new index equals the current one, and
        // without force SetInternalValues would announce neither click nor change.
        if (!ComponentState().Contains(csLoading))
            SetInternalValues(Properties()->ItemIndexToEditValue(index), false, true);
    }
    if (focused)
        SetModifiedAfterEnter(true);   // the user's change, to be posted
    if (focused && Properties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(false))
        InternalPostEditValue();
}

void TcxCustomRadioGroup::UpdateButtons()
{
    // Read before the inherited call, which may add or remove buttons. If five items become three,
    // an old index of 4 has no button left, hence the range test before it is unchecked.
    const int index = ItemIndex();
    TcxCustomButtonGroup::UpdateButtons();
    for (int i = 0; i < ButtonCount(); ++i)
        RadioButton(i)->SetWordWrap(Properties()->WordWrap());
    // The value decides the check: the item the edit value names, once the buttons exist.
    const int wanted = Properties()->GetRadioGroupItemIndex(EditValue());
    if (!ComponentState().Contains(csLoading) && wanted != ItemIndex()) {
        if (index >= 0 && index < ButtonCount() && index != wanted)
            RadioButton(index)->InternalSetChecked(false);
        if (wanted >= 0)
            RadioButton(wanted)->InternalSetChecked(true);
    }
}

void TcxCustomRadioGroup::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    TcxCustomButtonGroup::GetTabOrderList(list);
    // With an item checked, its button is the tab stop, and the group beside it would make Tab
    // stop twice. With none checked the group stays in the list, or the keyboard could not reach
    // it.
    if ((TabStop || Focused()) && ItemIndex() >= 0)
        std::erase(list, static_cast<TWinControl*>(const_cast<TcxCustomRadioGroup*>(this)));
}

// ---- filter helper ----

TcxFilterControlOperators TcxFilterRadioGroupHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                                 TcxValueTypeClass,
                                                                                 bool extendedSet) const
{
    return GetListFilterOperators(extendedSet);
}

void TcxFilterRadioGroupHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                     TcxCustomEditProperties* editProperties, bool) const
{
    auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(editProperties);
    if (!radio)
        return;
    // The captions go in item order, so a position in the filter's list is also an item index;
    // GetFilterValue and SetFilterValue both rely on that.
    std::vector<std::string> captions;
    for (int i = 0; i < radio->Items()->Count(); ++i)
        captions.push_back(radio->Item(i)->Caption());
    InitializeFixedList(properties, captions);
}

void TcxFilterRadioGroupHelper::GetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* editProperties,
                                               Variant& value, std::string& displayText) const
{
    auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(editProperties);
    if (!radio) {
        value = Null;
        displayText.clear();
        return;
    }
    int index = GetFixedListIndex(edit);
    // A position past the items counts as no choice, which gives the default value and the default
    // caption below.
    if (index >= radio->Items()->Count())
        index = -1;
    // An item without a value stands for its caption, as it does as the group's edit value: a
    // Null here would filter for blanks instead.
    value = radio->ItemIndexToEditValue(index);
    displayText = index < 0 ? radio->DefaultCaption() : radio->Item(index)->Caption();
}

void TcxFilterRadioGroupHelper::SetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* editProperties,
                                               const Variant& value) const
{
    if (auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(editProperties))
        SetFixedListIndex(edit, radio->GetRadioGroupItemIndex(value));
}

// ---- component streams -----------------------------------------------------------------------------

namespace {
// What a radio group stores in a component stream: the checked item (kept while the group is read
// and checked when loading ends), its caption and the properties a stream can carry.
const bool radioGroupPropsRegistered = [] {
    using P = TcxCustomRadioGroupProperties;
    auto columns = PublishedProp<P, int>("Columns", tkInteger, &P::Columns, &P::SetColumns);
    columns.HasDefault = true;
    columns.Default = 1;
    auto defaultCaption = PublishedProp<P, const std::string&>("DefaultCaption", tkString, &P::DefaultCaption,
                                                               &P::SetDefaultCaption);
    // The standard caption comes from a resource string and may differ by language, so it is
    // compared when the group is written instead of being a fixed default.
    defaultCaption.Stored = [](TObject* o) {
        return static_cast<P*>(o)->DefaultCaption() != cxGetResourceString(&cxSRadioGroupDefaultCaption);
    };
    auto wordWrap = PublishedProp<P, bool>("WordWrap", tkEnumeration, &P::WordWrap, &P::SetWordWrap);
    wordWrap.EnumNames = {"False", "True"};
    wordWrap.HasDefault = true;
    RegisterPublishedProperties(TcxRadioGroupProperties::StaticClass(), {columns, defaultCaption, wordWrap});

    using G = TcxCustomRadioGroup;
    auto itemIndex = PublishedProp<G, int>("ItemIndex", tkInteger, &G::ItemIndex, &G::SetItemIndex);
    itemIndex.HasDefault = true;
    // The default has to be -1, since 0 is a real item: a group with its first item checked would
    // otherwise be written without its index and come back unchecked.
    itemIndex.Default = -1;
    // The index stands before Properties, which brings the items, so it can be read when there is
    // no button to check yet; SetItemIndex stores it until loading ends.
    RegisterPublishedProperties(
        TcxRadioGroup::StaticClass(),
        {PublishedProp<TControl, const std::string&>("Caption", tkString, &TControl::Caption, &TControl::SetCaption),
         itemIndex, PublishedObjectProp<TcxRadioGroup, TcxRadioGroupProperties>("Properties", &TcxRadioGroup::Properties)});
    return true;
}();
} // namespace

namespace cxRadioGroupUnit {

namespace {
TcxEditKindUnit<TcxRadioGroupProperties, TcxFilterRadioGroupHelper> unit;
}

void Initialize() { unit.Initialize("RadioGroup|Represents a group of radio buttons"); }
void Finalize() { unit.Finalize(); }

} // namespace cxRadioGroupUnit

} // namespace cx
