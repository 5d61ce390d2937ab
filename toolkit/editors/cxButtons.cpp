// The push button: states, painting through the painters, clicks per kind, the drop-down menu,
// hot tracking and the speed-button groups.
#include "toolkit/editors/cxButtons.h"

#include "platform/gdi/Text.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/SystemFacade.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/core/dxThemeManager.h"

namespace cx {

// The button's run-time behaviour. Mouse, key and window messages set and clear flags in
// internalState_, GetButtonState reduces those flags to one painter state, and PaintButton draws
// background, glyph, caption and arrow from it. The drop-down menu works through posted messages:
// a request leads to ShowDropDownMenu, which posts the message that runs CloseUpMenu. Buttons that
// cannot take the focus do their own capture and clicking in RecordPress and MouseUp, while
// focusable ones leave the click to the platform button. A grouped button that goes down announces
// it through its options, and its siblings answer in ButtonPressed.
TcxCustomLookAndFeelPainterClass GetButtonPainterClass(TcxLookAndFeel* lookAndFeel)
{
    // A skin wins over every style, so the Office 11 substitution below applies only without one.
    if (TcxCustomLookAndFeelPainterClass skin = lookAndFeel->SkinPainter())
        return skin;
    TcxCustomLookAndFeelPainterClass painter = lookAndFeel->GetPainter();
    if (painter->LookAndFeelStyle() == lfsOffice11)
        return AreVisualStylesAvailable() ? TcxCustomLookAndFeelPainterClass(TcxWinXPLookAndFeelPainter::Class())
                                          : TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::Class());
    return painter;
}

TcxCustomButton::TcxCustomButton(TComponent* owner) : TButton(owner)
{
    // A double click is a second press (the window procedure turns it into one).
    ControlStyle.Exclude(csDoubleClicks);
    colors_ = std::make_unique<TcxButtonColors>(this);
    glyph_ = std::make_unique<TcxButtonGlyph>();
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxCustomButton::LookAndFeelChanged);
    speedButtonOptions_ = std::make_unique<TcxSpeedButtonOptions>(this);
}

TcxCustomButton::~TcxCustomButton() = default;

void TcxCustomButton::BeforeDestruction()
{
    // MouseMove registers this object as the tracking caller, so tracking has to end while the
    // object is still whole; otherwise the leave callback could reach a destroyed button.
    EndMouseTracking(this);
    TButton::BeforeDestruction();
}

// ---- properties ----

void TcxCustomButton::SetDropDownMenu(TPopupMenu* value)
{
    if (dropDownMenu_ == value)
        return;
    // The link to the former menu stays until either goes (see cxSetPopupMenu): the menu may
    // name this control as its popup component, or be its popup menu too.
    dropDownMenu_ = value;
    // Asks the menu to report its destruction, so that Notification can clear the pointer.
    if (value)
        value->FreeNotification(this);
}

void TcxCustomButton::SetPopupMenu(TComponent* value) { cxSetPopupMenu(this, popupMenu_, value); }

void TcxCustomButton::Notification(TComponent* component, TOperation operation)
{
    TButton::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Two separate tests, because one menu may serve as both the drop-down and the popup menu.
    if (component == dropDownMenu_)
        dropDownMenu_ = nullptr;
    if (component == popupMenu_)
        popupMenu_ = nullptr;
}

void TcxCustomButton::SetKind(TcxButtonKind value)
{
    if (kind_ == value)
        return;
    kind_ = value;
    if (HandleAllocated())
        RecreateWnd();
    Invalidate();
}

void TcxCustomButton::SetLayout(TButtonLayout value)
{
    if (layout_ != value) {
        layout_ = value;
        Invalidate();
    }
}

void TcxCustomButton::SetMargin(int value)
{
    // -1, the initial value, is the smallest margin accepted; anything lower is ignored without an
    // error. Spacing has no such limit.
    if (value >= -1 && value != margin_) {
        margin_ = value;
        Invalidate();
    }
}

void TcxCustomButton::SetSpacing(int value)
{
    if (value != spacing_) {
        spacing_ = value;
        Invalidate();
    }
}

void TcxCustomButton::SetAutoSize(bool value)
{
    // There is no test for an unchanged value, so setting true again measures again. Switching it
    // off keeps the current size.
    autoSize_ = value;
    if (value)
        SetBounds(Left(), Top(), Width(), Height());
}

void TcxCustomButton::SetBounds(int left, int top, int width, int height)
{
    // While auto-sizing, the caller's width and height are discarded and only the position counts.
    // That is why the other methods can pass the current bounds just to trigger a new measurement.
    if (autoSize_) {
        const TSize size = GetOptimalSize();
        width = size.cx;
        height = size.cy;
    }
    TButton::SetBounds(left, top, width, height);
}

// Changes the down state under the group rules. A button without a group can only be up, so true
// becomes false there.
void TcxCustomButton::SetDown(bool value)
{
    if (GroupIndex() == 0)
        value = false;
    if (value == Down())
        return;
    // In a group that does not allow all buttons up, the down button refuses to be released
    // directly; it goes up when a sibling goes down. Locked options lift this rule.
    if (Down() && !AllowAllUp() && GroupIndex() != 0 && !speedButtonOptions_->Locked())
        return;
    if (value)
        internalState_.Include(bisDown);
    else
        internalState_.Exclude(bisDown);
    Invalidate();
    // The flag must be set before the group is told, because the siblings read this button's
    // Down() in ButtonPressed. Going up is not announced.
    if (value)
        speedButtonOptions_->UpdateGroup();
}

void TcxCustomButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues)
{
    if (UseSystemPaint && HandleAllocated())
        RecreateWnd();
    else
        Invalidate();
}

// ---- measuring and state ----

TSize TcxCustomButton::GetOptimalSize()
{
    TcxCanvas* canvas = cxScreenCanvas();
    // Before the shared canvases exist (or after they went) a scratch bitmap measures.
    TBitmap scratch;
    // Declared after the bitmap, so it is destroyed first and the canvas never outlives the bitmap
    // it draws on.
    std::unique_ptr<TcxCanvas> own;
    if (!canvas) {
        scratch.SetSize(1, 1);
        own = std::make_unique<TcxCanvas>(scratch.Canvas());
        canvas = own.get();
    }
    canvas->SetFont(Font());
    std::string text = RemoveAccelChars(Caption(), false);
    if (text.empty())
        text = " ";
    // Caption width plus three letters R, and 14/8 of the text height. With a 40-pixel caption, a
    // 7-pixel R and 16-pixel text the size is 61 by 28.
    const int width = canvas->TextWidth(text) + 3 * canvas->TextWidth("R");
    const int height = MulDiv(canvas->TextHeight("Wg"), 14, 8);
    return {width, height};
}

bool TcxCustomButton::IsDefaultState() const
{
    const bool designing = ComponentState().Contains(csDesigning);
    // A button that cannot be focused never looks like the default one. The Default property by
    // itself counts only while designing; at run time the button must be focused or active.
    return (Focused() || (Default && designing) || Active()) && CanBeFocused();
}

TcxButtonState TcxCustomButton::GetButtonState()
{
    // Three ways to look pressed: the platform button is pressed outside the arrow part, the menu
    // of a cxbkDropDown button is open, or a speed button is down or held with the pointer over
    // it. The last needs bisHot too, so a held speed button that is not down looks released once
    // the hot flag goes.
    isPressed_ = (Pressed() && !internalState_.Contains(bisMenuButtonPressed)) ||
                 (internalState_.Contains(bisMenuVisible) && kind_ == cxbkDropDown) ||
                 (IsSpeedButtonMode() &&
                  (Down() || (internalState_.Contains(bisHot) && internalState_.Contains(bisPressed))));
    // The order of the tests is the priority: disabled, pressed, hot, default, normal. A focused
    // button under the pointer shows hot if the painter hot-tracks, and otherwise falls through to
    // default.
    if (!Enabled())
        return cxbsDisabled;
    if (isPressed_)
        return cxbsPressed;
    if (internalState_.Contains(bisHot) && GetPainterClass()->IsButtonHotTrack())
        return cxbsHot;
    if (IsDefaultState())
        return cxbsDefault;
    return cxbsNormal;
}

TRect TcxCustomButton::GetMenuButtonBounds() const
{
    // The area whose press belongs to the menu: the whole client for cxbkDropDown, the right strip
    // for cxbkDropDownButton (85 to 100 in a client 100 wide), and an empty rectangle for a
    // standard button.
    const TRect r = GetClientRect();
    switch (kind_) {
    case cxbkDropDown: return r;
    case cxbkDropDownButton: return {r.Right - cxDropDownButtonWidth, r.Top, r.Right, r.Bottom};
    default: return {};
    }
}

// ---- painting ----

TColor TcxCustomButton::InitializeCanvasColors(TcxCanvas* canvas, TcxButtonState state)
{
    // Indexed directly by the state, so the rows must stay in the order of the TcxButtonState
    // values.
    static const TcxButtonAssignedColor map[][2] = {
        {cxbcDefault, cxbcDefaultText}, // cxbsDefault
        {cxbcNormal, cxbcNormalText},   // cxbsNormal
        {cxbcHot, cxbcHotText},         // cxbsHot
        {cxbcPressed, cxbcPressedText}, // cxbsPressed
        {cxbcDisabled, cxbcDisabledText}};
    canvas->SetFont(Font());
    const TcxButtonAssignedColors assigned = colors_->AssignedColors();
    const auto [back, fore] = map[state];
    // An unassigned state borrows the normal colour, and the normal state borrows the default one.
    // The fallback is a single step: with only cxbcDefault assigned, the normal state uses it, but
    // the hot state reads cxbcNormal and gets clDefault.
    TColor color = assigned.Contains(back) ? colors_->GetColor(back)
                                           : colors_->GetColor(state == cxbsNormal ? cxbcDefault : cxbcNormal);
    TColor text = assigned.Contains(fore) ? colors_->GetColor(fore)
                                          : colors_->GetColor(state == cxbsNormal ? cxbcDefaultText : cxbcNormalText);
    // Only the text colour is resolved here; a background of clDefault goes on to the painter as
    // it is.
    if (text == clDefault)
        text = GetPainterClass()->ButtonSymbolColor(state, Font()->GetColor());
    // Set before the event, so that the handler sees the final colour and can replace it through
    // the font. DrawBackground later reads the text colour back from this font.
    canvas->GetFont()->SetColor(text);
    (void)vcl::Fire(this, OnGetDrawParams, this, state, color, canvas->GetFont());
    return color;
}

void TcxCustomButton::DrawBackground(TcxCanvas* canvas, TRect r, TcxButtonState state, TColor color)
{
    TcxCustomLookAndFeelPainterClass painter = GetPainterClass();
    const TcxSpeedButtonOptions* o = speedButtonOptions_.get();
    const TColor text = canvas->GetFont()->GetColor();
    // Flat and Transparent take effect only on a button that cannot be focused and has no skin; in
    // all other cases the painter draws the complete button with its border.
    if (!((o->Flat() || o->Transparent()) && !CanBeFocused() && !lookAndFeel_->SkinPainter())) {
        painter->DrawButton(canvas, r, "", state, true, color, text, false, false);
        return;
    }
    const bool designing = ComponentState().Contains(csDesigning);
    const bool native = painter->LookAndFeelStyle() == lfsNative || lookAndFeel_->GetKind() == lfOffice11;
    // A flat button gets its border only while designing or in a state other than normal and
    // disabled, such as hot. The native and Office 11 looks get no separate border here. The
    // rectangle then shrinks so that the fill does not cover the border.
    if (!native && (!o->Flat() || designing || (state != cxbsDisabled && state != cxbsNormal))) {
        painter->DrawButtonBorder(canvas, r, state);
        r = cxRectInflate(r, -painter->ButtonBorderSize(state), -painter->ButtonBorderSize(state));
    }
    canvas->SaveClipRegion();
    canvas->IntersectClipRect(r);
    // Even a transparent button is filled when default, pressed or visibly hot; in the remaining
    // states the background behind the control shows through.
    if (!o->Transparent() || state == cxbsDefault || state == cxbsPressed ||
        (state == cxbsHot && painter->IsButtonHotTrack()))
        painter->DrawButton(canvas, r, "", state, false, color, text, false, true);
    else
        cxDrawTransparentControlBackground(this, canvas, r);
    canvas->RestoreClipRegion();
}

// Paints from the button's own flags; the pressed argument of the platform button is not used.
void TcxCustomButton::PaintButton(TCanvas* target, const TRect& client, bool)
{
    TcxCanvas canvas(target);
    TcxCustomLookAndFeelPainterClass painter = GetPainterClass();
    TRect main = client;
    TRect menu;
    // In a client 100 wide the arrow part covers 85 to 100 and the main part 0 to 87.
    if (kind_ == cxbkDropDownButton) {
        menu = {client.Right - cxDropDownButtonWidth, client.Top, client.Right, client.Bottom};
        // The two parts overlap by two pixels.
        main.Right -= cxDropDownButtonWidth - 2;
    }
    const TcxButtonState state = GetButtonState();
    // Must come before any drawing, since it gives the canvas the font and text colour that the
    // background and the caption use.
    const TColor color = InitializeCanvasColors(&canvas, state);
    DrawBackground(&canvas, main, state, color);

    const int shift = state == cxbsPressed ? painter->ButtonTextShift() : 0;
    const int border = painter->ButtonBorderSize(state);
    const TRect content = cxRectInflate(main, -border, -border);
    // Clipping to the content keeps a large glyph or long caption off the border.
    canvas.SaveClipRegion();
    canvas.IntersectClipRect(content);
    glyph_->Draw(&canvas, content, {shift, shift}, Caption(), layout_, margin_, spacing_, state, 0);
    canvas.RestoreClipRegion();

    if (kind_ == cxbkDropDownButton) {
        // The arrow part looks pressed only while its menu is open. A press on the main part
        // leaves it hot on an active button and normal otherwise, so the two parts react
        // separately.
        TcxButtonState menuState = state;
        if (internalState_.Contains(bisMenuVisible))
            menuState = cxbsPressed;
        else if (state == cxbsPressed)
            menuState = Active() ? cxbsHot : cxbsNormal;
        DrawBackground(&canvas, menu, menuState, color);
        painter->DrawScrollBarArrow(&canvas, menu, menuState, adDown);
    }
    // The focus frame spans both parts and is left out while the menu is open.
    if (CanBeFocused() && Focused() && !internalState_.Contains(bisMenuVisible))
        canvas.DrawFocusRect(painter->ButtonFocusRect(&canvas, client));
}

// ---- messages ----

void TcxCustomButton::WndProc(TMessage& msg)
{
    // Only a grouped button raises OnDblClick. The message then continues as a plain press, so a
    // fast second click counts like any other.
    if (msg.Msg == WM_LBUTTONDBLCLK) {
        if (GroupIndex() != 0)
            (void)vcl::Fire(this, OnDblClick, this);
        msg.Msg = WM_LBUTTONDOWN;
    }
    TButton::WndProc(msg);
}

void TcxCustomButton::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case WM_LBUTTONDOWN:
        // A speed button that cannot be focused takes its press itself, so it never gets the focus.
        if (IsSpeedButtonMode() && !CanBeFocused()) {
            MouseDown(mbLeft, KeysToShiftState(unsigned(msg.WParam)), XFromLParam(msg.LParam),
                      YFromLParam(msg.LParam));
            return;
        }
        break;
    case CM_DIALOGCHAR:
        if (IsAccel(char16_t(msg.WParam)) && CanBeFocused() && CanFocus()) {
            // The flag tells Click that an accelerator is at work, so the button clicks without
            // toggling its down state.
            internalState_.Include(bisAccelExecute);
            Click();
            internalState_.Exclude(bisAccelExecute);
            msg.Result = 1;
            return;
        }
        break;
    case CN_KEYDOWN:
        if (popupMenu_ && IsPopupMenuShortCut(popupMenu_, msg)) {
            msg.Result = 1;
            return;
        }
        break;
    case CM_MOUSEENTER:
        // By VCL convention a nonzero LParam names a child control the pointer entered, which is
        // no concern of the button's own hot state. A disabled button does not become hot.
        if (msg.LParam == 0 && Enabled()) {
            internalState_.Include(bisHot);
            Invalidate();
            DoMouseEnter();
        }
        break;
    case CM_MOUSELEAVE:
        if (msg.LParam == 0) {
            internalState_.Exclude(bisHot);
            Invalidate();
            DoMouseLeave();
        }
        break;
    case CM_ENABLEDCHANGED:
        if (!Enabled())
            internalState_.Exclude(bisHot);
        break;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED: {
        // The capture went elsewhere while the pointer is over another window: nothing is pressed.
        vcl::TWidgetPeer* under = vcl::PeerAt(vcl::System().GetCursorPos());
        if (!under || under->Control() != this) {
            internalState_.Exclude(bisHot);
            internalState_.Exclude(bisPressed);
            internalState_.Exclude(bisMenuButtonPressed);
            Invalidate();
        }
        break;
    }
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The optimal size depends on the caption and the font, so either change measures again.
        if (autoSize_)
            SetBounds(Left(), Top(), Width(), Height());
        break;
    case CM_BUTTONPRESSED:
        // LParam carries the pressed button as a plain pointer, so that button must still exist
        // while the message is handled.
        ButtonPressed(int(msg.WParam), reinterpret_cast<TcxCustomButton*>(msg.LParam));
        return;
    case CM_BUTTONDROPDOWNMENU: ShowDropDownMenu(); return;
    case CM_BUTTONCLOSEUPMENU: CloseUpMenu(); return;
    // Reports the background as erased, which avoids flicker because PaintButton draws it anyway.
    case WM_ERASEBKGND: msg.Result = 1; return;
    default: break;
    }
    TButton::Dispatch(msg);
}

// The image the button shows first is made with the window, not in its first paint.
void TcxCustomButton::CreateHandle()
{
    TButton::CreateHandle();
    glyph_->ImageIndexFor(Enabled() ? cxbsNormal : cxbsDisabled);
}

void TcxCustomButton::DestroyWindowHandle()
{
    // A posted close message would be lost with the window, so it is performed at once. Without it
    // bisMenuVisible would stay set and RequestDropDownMenu would refuse from then on. It has to
    // precede the destruction, as CloseUpMenu converts screen coordinates.
    if (internalState_.Contains(bisMenuVisible))
        Perform(CM_BUTTONCLOSEUPMENU);
    TButton::DestroyWindowHandle();
}

void TcxCustomButton::DoMouseEnter() {}
void TcxCustomButton::DoMouseLeave() {}

void TcxCustomButton::MouseTrackingCallerMouseLeave()
{
    // Clears the hot look when mouse tracking finds the pointer gone. DoMouseLeave is not called
    // on this path.
    internalState_.Exclude(bisHot);
    Invalidate();
}

// ---- keys and mouse ----

void TcxCustomButton::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TButton::KeyDown(key, shift);   // OnKeyDown may free the button
    // Alt or Shift with an up or down arrow key opens the menu from the keyboard; the key is
    // zeroed so that nothing else acts on it.
    if (kind_ == cxbkDropDownButton && (key == VK_UP || key == VK_DOWN) &&
        (shift.Contains(ssAlt) || shift.Contains(ssShift))) {
        RequestDropDownMenu();
        key = 0;
    }
}

// Notes which part was pressed; MouseUp and Click decide from these flags what the press means.
void TcxCustomButton::RecordPress(int x, int y)
{
    // The capture brings the release to this button even when the pointer has left it. MouseUp
    // gives it back under the same condition.
    if (!CanBeFocused())
        SetMouseCapture(true);
    if (kind_ != cxbkStandard && cxRectPtIn(GetMenuButtonBounds(), TPoint{x, y})) {
        internalState_.Include(bisMenuButtonPressed);
        // The arrow part opens its menu on the press. A cxbkDropDown button only records the press
        // here and opens its menu from Click.
        if (kind_ == cxbkDropDownButton)
            RequestDropDownMenu();
    } else {
        internalState_.Include(bisPressed);
    }
    Invalidate();
}

void TcxCustomButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TButton::MouseDown(button, shift, x, y);
    if (button == mbLeft)
        RecordPress(x, y);
}

void TcxCustomButton::MouseMove(TShiftState shift, int x, int y)
{
    TButton::MouseMove(shift, x, y);
    // Restores the hot flag when no enter message will, for example after the button was enabled
    // under a resting pointer. The bounds test matters because captured moves also arrive from
    // outside.
    if (Enabled() && !internalState_.Contains(bisHot) && cxRectPtIn(GetClientRect(), TPoint{x, y})) {
        internalState_.Include(bisHot);
        Invalidate();
    }
    BeginMouseTracking(this, GetClientRect(), this);
}

void TcxCustomButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TButton::MouseUp(button, shift, x, y);
    const bool over = cxRectPtIn(GetClientRect(), TPoint{x, y}) && internalState_.Contains(bisHot);
    // A release clicks only when it ends over the button after a press that began on it. A press
    // on the menu area does not count if it has just closed the menu.
    if (!CanBeFocused() && button == mbLeft && over &&
        (internalState_.Contains(bisPressed) ||
         (internalState_.Contains(bisMenuButtonPressed) && !menuJustClosed_))) {
        // Toggled before the click, so that the click handler sees the new down state. Click
        // leaves the toggle alone for a button that cannot be focused, so it happens once.
        SetDown(!Down());
        Click();
    }
    // Cleared only after Click, which reads both flags.
    internalState_.Exclude(bisPressed);
    internalState_.Exclude(bisMenuButtonPressed);
    if (!CanBeFocused())
        SetMouseCapture(false);
    // The release ends the block on reopening, so the next press can open the menu again.
    if (!internalState_.Contains(bisMenuVisible))
        menuJustClosed_ = false;
    Invalidate();
}

void TcxCustomButton::Click()
{
    // Without any recorded press, as with the keyboard or a call from code, the click counts as
    // one on the main part.
    const bool mainPart = internalState_.Contains(bisPressed) || !internalState_.Contains(bisMenuButtonPressed);
    if (CanBeFocused() && mainPart && !internalState_.Contains(bisAccelExecute))
        SetDown(!Down());
    switch (kind_) {
    case cxbkStandard: TButton::Click(); break;
    // This kind never reaches the inherited Click; its click just asks for the menu.
    case cxbkDropDown: RequestDropDownMenu(); break;
    case cxbkDropDownButton:
        // A press on the arrow has already asked for the menu and must not run the button's own
        // click as well.
        if (!internalState_.Contains(bisMenuButtonPressed))
            TButton::Click();
        break;
    }
}

void TcxCustomButton::DoContextPopup(TPoint mousePos, bool& handled)
{
    if (ComponentState().Contains(csDesigning))
        return;
    if (!vcl::Fire(this, OnContextPopup, this, mousePos, handled))
        handled = true;   // the handler freed the button: the request is answered
    if (handled)
        return;
    // Windows sends (-1, -1) when the request comes from the keyboard; the menu then opens at the
    // button's top left corner.
    if (mousePos.X == -1 && mousePos.Y == -1)
        mousePos = {0, 0};
    const TPoint s = ClientToScreen(mousePos);
    handled = DoShowPopupMenu(popupMenu_, s.X, s.Y);
}

bool TcxCustomButton::DoShowPopupMenu(TComponent* menu, int x, int y) { return ShowPopupMenu(this, menu, x, y); }

// ---- the drop-down menu ----

void TcxCustomButton::RequestDropDownMenu()
{
    // Refuses while the menu is open, while the press that closed it is still being handled, or
    // without a window to post to. Posting lets the current mouse or key message finish before the
    // menu opens.
    if (internalState_.Contains(bisMenuVisible) || menuJustClosed_ || !HandleAllocated())
        return;
    vcl::PostMessage(Handle(), CM_BUTTONDROPDOWNMENU);
}

bool TcxCustomButton::DoOnDropDownMenuPopup(TPopupMenu*& menu)
{
    bool handled = false;
    (void)vcl::Fire(this, OnDropDownMenuPopup, this, menu, handled);
    return handled;
}

void TcxCustomButton::ShowDropDownMenu()
{
    if (kind_ == cxbkStandard)
        return;
    // A local copy: the handler may put another menu in its place for this one opening without
    // changing the property.
    TPopupMenu* menu = dropDownMenu_;
    const vcl::Alive alive(this);
    // The event has to run first, since the handler may free the button; alive is tested before
    // any member is touched again.
    if (DoOnDropDownMenuPopup(menu) || !alive || !menu)
        return;
    internalState_.Exclude(bisMenuButtonPressed);
    internalState_.Include(bisMenuVisible);
    // Repaints at once, because Popup does not return until the menu has closed and the pressed
    // look must show meanwhile.
    Repaint();

    TPoint p{0, Height()};
    if (PopupAlignment == paRight)
        p.X = Width();
    else if (PopupAlignment == paCenter)
        p.X = Width() / 2;
    p = ClientToScreen(p);
    const TRect work = GetDesktopWorkArea(p);
    const int menuHeight = GetPopupMenuHeight(menu);
    // With no room below, the menu moves above the button with a gap of two pixels. For a button
    // from 700 to 725, a menu 100 high and a work area ending at 768, Y becomes 725 - 127 = 598
    // and the menu ends at 698.
    if (p.Y + menuHeight > work.Bottom)
        p.Y -= menuHeight + Height() + 2;
    // A point at the work area's left edge opens the menu to its right, one at the right edge
    // to its left, so that the menu stays on the screen.
    const TPopupAlignment saved = menu->Alignment;
    menu->Alignment = p.X <= work.Left ? paLeft : p.X >= work.Right ? paRight : PopupAlignment;
    menu->SetPopupComponent(this);
    menu->Popup(p.X, p.Y);
    // The alignment was changed for this opening only; the menu object may be used elsewhere too.
    menu->Alignment = saved;
    // The window may have gone while the menu was open; DestroyWindowHandle has then already done
    // the closing.
    if (HandleAllocated())
        vcl::PostMessage(Handle(), CM_BUTTONCLOSEUPMENU);
}

void TcxCustomButton::CloseUpMenu()
{
    const TPoint p = ScreenToClient(vcl::System().GetCursorPos());
    // If the pointer is over the menu area as the menu closes, the closing click is probably on
    // the button itself. The flag keeps that click from opening the menu again, and MouseUp clears
    // it.
    menuJustClosed_ = cxRectPtIn(GetMenuButtonBounds(), p);
    internalState_.Exclude(bisMenuVisible);
    Invalidate();
}

// ---- speed-button groups ----

void TcxCustomButton::ButtonPressed(int groupIndex, TcxCustomButton* sender)
{
    // Ignores its own announcement, other groups and group 0, which means no group.
    if (sender == this || !sender || !IsSpeedButtonMode() || groupIndex == 0 || groupIndex != GroupIndex())
        return;
    TcxSpeedButtonOptions* own = speedButtonOptions_.get();
    const TcxSpeedButtonOptions* other = sender->SpeedButtonOptions();
    // Takes over the settings of the pressed button, so that the group shares them. CancelUpdate
    // just lowers the lock count again.
    own->BeginUpdate();
    own->SetCanBeFocused(other->CanBeFocused());
    own->SetAllowAllUp(other->AllowAllUp());
    own->SetFlat(other->Flat());
    own->SetTransparent(other->Transparent());
    own->CancelUpdate();
    if (sender->Down() && Down()) {
        // The flag is cleared directly, because SetDown would refuse to release the down button of
        // a group that does not allow all up. A linked action is unchecked to match.
        internalState_.Exclude(bisDown);
        if (auto* action = dynamic_cast<TCustomAction*>(Action()))
            action->SetChecked(false);
    }
    Invalidate();
}

TControlActionLinkClass TcxCustomButton::GetActionLinkClass() const
{
    // Makes actions connect through the link below, which passes their images on to the glyph.
    return TControlActionLinkClass::Of<TcxButtonActionLink>();
}

void TcxCustomButton::ActionChange(TObject* sender, bool checkDefaults)
{
    TButton::ActionChange(sender, checkDefaults);
    if (auto* action = dynamic_cast<TCustomAction*>(sender))
        if (!checkDefaults || glyph_->ImageIndex() == -1)
            glyph_->SetImageList(action->Images(), action->ImageIndex());
}

// ---- action link ------------------------------------------------------------------------------

TcxButtonActionLink::~TcxButtonActionLink()
{
    // The link may outlive its button, so the glyph is touched only while the client is alive.
    if (ClientAlive())
        Button()->ButtonGlyph()->SetImageList(nullptr, -1);
}

bool TcxButtonActionLink::IsImageIndexLinked() const
{
    // Equal indexes mean the glyph still follows the action. If the action has 3 and the glyph was
    // given 5, later image changes of the action leave the glyph alone.
    return TButtonActionLink::IsImageIndexLinked() && Button()->ButtonGlyph()->ImageIndex() == CustomAction()->ImageIndex();
}

void TcxButtonActionLink::SetImageIndex(int value)
{
    // The test compares the glyph with the action's present index, so this must run before the
    // action stores the new value.
    if (ClientAlive() && IsImageIndexLinked())
        Button()->ButtonGlyph()->SetImageList(CustomAction()->Images(), value);
}

void TcxButtonActionLink::SetImages(TCustomImageList* images)
{
    if (ClientAlive() && IsImageIndexLinked())
        Button()->ButtonGlyph()->SetImageList(images, CustomAction()->ImageIndex());
}

} // namespace cx
