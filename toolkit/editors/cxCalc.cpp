/*
 * Paints a keypad calculator and runs it from mouse and keyboard. Clicks, virtual keys and
 * characters are turned into a button kind, which ButtonClick passes to RunButton. The number
 * being worked on exists as display text and is read back through Display() when arithmetic needs
 * it. status_ tells whether the next digit starts a new number, while lastOperator_ and operand_
 * hold the operation still waiting for its second operand. Display changes may run handlers that
 * destroy the control, so a false result must end the calling chain without touching members.
 */
#include "toolkit/editors/cxCalc.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/SystemFacade.h"
#include "toolkit/core/cxGeometry.h"

#include <cmath>

namespace cx {

namespace {

// The constructor copies each row into buttons_ by position. The group later selects the colour of
// the caption in DrawButton.
struct ButtonDef {
    const char* caption;
    TcxCalcEditButtonType group;
};

// In TcxCalcButtonKind order; the decimal button's caption comes from the locale.
constexpr ButtonDef kButtons[cbNone] = {
    {"Back", cebtButton},     {"CE", cebtButton},       {"C", cebtButton},        {"MC", cebtOperation},
    {"MR", cebtOperation},    {"MS", cebtOperation},    {"M+", cebtOperation},    {"0", cebtDigit},
    {"1", cebtDigit},         {"2", cebtDigit},         {"3", cebtDigit},         {"4", cebtDigit},
    {"5", cebtDigit},         {"6", cebtDigit},         {"7", cebtDigit},         {"8", cebtDigit},
    {"9", cebtDigit},         {"+/-", cebtDigit},       {"", cebtDigit},          {"/", cebtOperation},
    {"*", cebtOperation},     {"-", cebtOperation},     {"+", cebtOperation},     {"sqrt", cebtFunction},
    {"%", cebtFunction},      {"1/x", cebtFunction},    {"=", cebtOperation},
};

// The keypad, rows 1 to 4, columns 1 to 5.
constexpr TcxCalcButtonKind kKeypad[4][5] = {
    {cbNum7, cbNum8, cbNum9, cbDiv, cbSqrt},
    {cbNum4, cbNum5, cbNum6, cbMul, cbPercent},
    {cbNum1, cbNum2, cbNum3, cbSub, cbRev},
    {cbNum0, cbSign, cbDecimal, cbAdd, cbEqual},
};

// Relies on the four operators standing next to each other in the enumeration.
bool IsOperator(TcxCalcButtonKind kind) { return kind >= cbDiv && kind <= cbAdd; }

// Read anew at each call, whereas the caption of the decimal button is fixed at construction.
char DecimalSeparator() { return rtl::FormatSettings().DecimalSeparator; }

} // namespace

TcxCustomCalculator::TcxCustomCalculator(TComponent* owner) : TcxControl(owner)
{
    ControlStyle.Include(csOpaque);
    ControlStyle.Include(csCaptureMouse);
    // Without double clicks, the second of two quick clicks arrives as an ordinary press, so fast
    // clicking on a digit enters it each time.
    ControlStyle.Exclude(csDoubleClicks);
    SetColor(clBtnFace);
    TabStop = true;
    SetKeys(TcxKeys{kAll, kArrows, kChars, kTab});
    // Kind equals the position in the array, so buttons_ can be indexed by kind. cbNone is the
    // number of buttons and must not be used as an index.
    for (int i = 0; i < cbNone; ++i) {
        buttons_[std::size_t(i)].Kind = TcxCalcButtonKind(i);
        buttons_[std::size_t(i)].ButtonType = kButtons[i].group;
        buttons_[std::size_t(i)].Text = kButtons[i].caption;
    }
    buttons_[cbDecimal].Text = std::string(1, DecimalSeparator());
    CreateLayout();
    // The creation size is kept as it is; the size rule applies from the first real resize.
    sizing_ = true;
    SetBounds(Left(), Top(), calcWidth_, calcHeight_);
    sizing_ = false;
}

TcxCustomLookAndFeelPainterClass TcxCustomCalculator::GetPainter() const
{
    return TcxStandardLookAndFeelPainter::Class();
}

void TcxCustomCalculator::HidePopup(rtl::TObject* sender, TcxEditCloseUpReason reason)
{
    (void)vcl::Fire(this, OnHidePopup, sender, reason);
}

void TcxCustomCalculator::SetFocusRectVisible(bool value)
{
    if (focusRectVisible_ != value) {
        focusRectVisible_ = value;
        Invalidate();
    }
}

// ---- layout and size ----

void TcxCustomCalculator::CreateLayout()
{
    // Row 0 holds the wide buttons, rows 1 to 4 the rest. With height 22 and gap 3, row 1 runs
    // from 28 to 50.
    const int bw = buttonWidth_, bh = buttonHeight_, xs = xSpace_, ys = ySpace_;
    auto rowRect = [&](int row, int left, int width) {
        return TRect{left, row * (bh + ys) + ys, left + width, (row + 1) * (bh + ys)};
    };
    const TcxCalcButtonKind memory[4] = {cbMC, cbMR, cbMS, cbMP};
    for (int r = 1; r <= 4; ++r)
        buttons_[memory[r - 1]].BtnRect = rowRect(r, xs, bw);
    // A wider gap sets the memory column apart. With buttons 28 wide and gap 3 the keypad starts
    // at 41 and its fifth column ends at 193, which with the last gap fills the width of 196 that
    // CalcSize computes.
    const int x0 = xs + bw + 2 * xs + 4;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 5; ++c)
            buttons_[kKeypad[r - 1][c - 1]].BtnRect = rowRect(r, x0 + (c - 1) * (bw + xs), bw);
    // The wide buttons are placed from right to left, flush with the equals button, so the keypad
    // must be laid out first.
    int right = buttons_[cbEqual].BtnRect.Right;
    for (TcxCalcButtonKind kind : {cbClear, cbCancel, cbBack}) {
        buttons_[kind].BtnRect = {right - bigButtonWidth_, ys, right, ys + bh};
        right -= bigButtonWidth_ + ys;
    }
    // A new layout also starts a new calculation: the pending operator and the memory are dropped,
    // while the display text stays.
    lastOperator_ = cbEqual;
    status_ = csFirst;
    memory_ = 0;
    UpdateMemoryButtons();
}

// Takes the wanted client size and replaces it with the size the buttons really fill, updating the
// metrics and the layout on the way.
void TcxCustomCalculator::CalcSize(int& width, int& height)
{
    int bh;
    if (AutoFontSize) {
        // The width is converted to the height it would allow, and the smaller height sets the
        // limit. For 300 by 200 the limit is 198.
        const int limit = std::min(rtl::MulDiv(width, 131, 198), height);
        auto total = [](int h) { return 5 * h + 6 * rtl::MulDiv(h, 3, 22); };
        bh = 22;
        // Grows the button from its minimum of 22 while the next size comes closer to the limit.
        // For 198, height 34 gives a total of 200 and beats 33 with 195, so the result, 302 by
        // 200, can slightly exceed the request.
        while (std::abs(total(bh + 1) - limit) < std::abs(total(bh) - limit))
            ++bh;
    } else {
        // Without automatic font size the font decides: a button is twice as high as a digit, and
        // the incoming size is ignored.
        TcxCanvas* canvas = GetActiveCanvas();
        canvas->SetFont(Font());
        bh = 2 * canvas->TextExtent("0").cy;
    }
    buttonHeight_ = bh;
    // The other metrics scale with the button height; 22 gives width 28, gap 3, wide buttons of 48
    // and font size 8.
    buttonWidth_ = rtl::MulDiv(bh, 28, 22);
    xSpace_ = ySpace_ = rtl::MulDiv(bh, 3, 22);
    bigButtonWidth_ = rtl::MulDiv(buttonWidth_, 17, 10);
    fontSize_ = rtl::MulDiv(bh, 8, 22);
    height = 5 * bh + 6 * ySpace_;
    width = 6 * buttonWidth_ + 8 * xSpace_ + 4;
    calcWidth_ = width;
    calcHeight_ = height;
    CreateLayout();
}

void TcxCustomCalculator::Resize()
{
    TcxControl::Resize();
    // The SetBounds call below leads back into Resize; the flag stops that inner call from
    // computing the size again.
    if (sizing_)
        return;
    int w = ClientWidth(), h = ClientHeight();
    CalcSize(w, h);
    if (w != ClientWidth() || h != ClientHeight()) {
        sizing_ = true;
        // CalcSize works on the client area, so the width and height of the frame are added back
        // for the outer bounds.
        SetBounds(Left(), Top(), Width() - ClientWidth() + w, Height() - ClientHeight() + h);
        sizing_ = false;
    }
    Invalidate();
}

TcxCalcButtonKind TcxCustomCalculator::GetButtonKindAt(int x, int y) const
{
    // The gaps between buttons belong to none of them and give cbNone.
    for (const auto& b : buttons_)
        if (cxRectPtIn(b.BtnRect, x, y))
            return b.Kind;
    return cbNone;
}

// ---- display ----

std::string TcxCustomCalculator::DisplayText() const
{
    std::string text;
    GetEditorValue(text);
    return text;
}

// Unchanged text counts as success and fires no event. Otherwise the result is false once the
// control has been destroyed, by the editor value's change or by the OnDisplayChange handler.
bool TcxCustomCalculator::SetDisplayText(const std::string& text)
{
    if (text == DisplayText())
        return true;
    const vcl::Alive alive(this);
    SetEditorValue(text);
    return alive && vcl::Fire(this, OnDisplayChange, this);
}

// An error, an empty display and text that does not parse read as 0. Thousand separators are
// removed first because the conversion does not expect them.
long double TcxCustomCalculator::Display() const
{
    if (status_ == csError)
        return 0;
    std::string text = rtl::Trim(DisplayText());
    const char thousands = rtl::FormatSettings().ThousandSeparator;
    std::erase(text, thousands);
    if (text.empty())
        text = "0";
    double value = 0;
    return rtl::TryStrToFloat(text, value) ? value : 0;
}

bool TcxCustomCalculator::SetDisplay(long double value)
{
    return SetDisplayText(rtl::FloatToStrG(value, std::max(2, Precision)));
}

// Starts a new number when one is due, so a digit typed after a result replaces it instead of
// extending it.
bool TcxCustomCalculator::CheckFirst()
{
    if (status_ != csFirst)
        return true;
    status_ = csValid;
    return SetDisplayText("0");
}

bool TcxCustomCalculator::Clear()
{
    // The status is reset before the display is written, which also ends an error state. The
    // memory is kept.
    status_ = csFirst;
    if (!SetDisplay(0))
        return false;
    lastOperator_ = cbEqual;
    return true;
}

// The error status stays until the display is cleared, and Display() gives 0 meanwhile. The result
// is true although the calculation failed, as it tells whether the control survived.
bool TcxCustomCalculator::Error()
{
    status_ = csError;
    if (!SetDisplayText(cxGetResourceString(&scxSCalcError)))
        return false;
    if (BeepOnError)
        vcl::System().Beep();
    return true;
}

void TcxCustomCalculator::UpdateMemoryButtons()
{
    // Zero stands for an empty memory, so storing 0 greys the two buttons just as clearing does.
    const bool empty = memory_ == 0;
    for (TcxCalcButtonKind kind : {cbMC, cbMR}) {
        buttons_[kind].Grayed = empty;
        InvalidateButton(kind);
    }
}

void TcxCustomCalculator::InvalidateButton(TcxCalcButtonKind kind)
{
    // CreateLayout gets here from the constructor, when there is no window to invalidate yet.
    if (kind != cbNone && HandleAllocated())
        InvalidateRect(buttons_[kind].BtnRect, false);
}

// ---- buttons ----

bool TcxCustomCalculator::Digit(TcxCalcButtonKind kind)
{
    if (!CheckFirst())
        return false;
    std::string text = DisplayText();
    if (text == "0")
        text.clear();
    const std::size_t minus = text.find('-');
    // The minus sign does not count towards the limit, but a decimal separator does: with
    // Precision 13, a negative number may take 14 characters.
    const std::size_t limit = (minus == std::string::npos ? 0 : minus + 1) + std::size_t(std::max(2, Precision));
    if (text.size() < limit)
        return SetDisplayText(text + char('0' + (kind - cbNum0)));
    if (BeepOnError)
        vcl::System().Beep();
    return true;
}

// Completes the waiting operation, then remembers the new one, strictly from left to right: 2 + 3
// * 4 = shows 5 at the second operator and 20 at the end.
bool TcxCustomCalculator::Calculate(TcxCalcButtonKind kind)
{
    // Without a newly entered operand there is nothing to compute, so pressing + and then * just
    // swaps the operator.
    if (status_ == csValid) {
        status_ = csFirst;
        long double value = Display();
        // After + or - the percentage is taken of the first operand: 200 + 10 % adds 20 and gives
        // 220. After * or / the value is simply divided by 100, so 200 * 10 % gives 20.
        if (kind == cbPercent) {
            if (lastOperator_ == cbDiv || lastOperator_ == cbMul)
                value /= 100;
            else if (lastOperator_ == cbSub || lastOperator_ == cbAdd)
                value = operand_ * value / 100;
        }
        long double result = value;
        switch (lastOperator_) {
        case cbDiv:
            if (value == 0)
                return Error();
            result = operand_ / value;
            break;
        case cbMul: result = operand_ * value; break;
        case cbSub: result = operand_ - value; break;
        case cbAdd: result = operand_ + value; break;
        default: break;
        }
        // The display is read back as a double: a result beyond its range cannot go on.
        if (!std::isfinite(double(result)))
            return Error();
        if (!SetDisplay(result))
            return false;
    }
    lastOperator_ = kind;
    // The operand is read back from the display, so the calculation goes on with the rounded
    // number the user sees.
    operand_ = Display();
    if (kind != cbPercent && kind != cbEqual)
        return true;
    return vcl::Fire(this, OnResult, this);
}

void TcxCustomCalculator::ButtonClick(TcxCalcButtonKind kind)
{
    if (!vcl::Fire(this, OnButtonClick, this, kind) || kind == cbNone)
        return;
    // In the error state the buttons other than the two clearing ones just report the error again.
    if (status_ == csError && kind != cbCancel && kind != cbClear) {
        Error();
        return;
    }
    const std::string before = DisplayText();
    // Brackets the edit, so the closing call can report whether the text differs in the end. That
    // call is skipped after false, because the control no longer exists.
    LockChanges(true, false);
    if (RunButton(kind))
        LockChanges(false, DisplayText() != before);
}

bool TcxCustomCalculator::RunButton(TcxCalcButtonKind kind)
{
    switch (kind) {
    case cbBack: {
        if (!CheckFirst())
            return false;
        const std::string text = DisplayText();
        // Deleting the last digit leaves "0", and "-5" becomes "0" too rather than a lone minus
        // sign.
        if (text.size() <= 1 || (text.size() == 2 && text[0] == '-'))
            return SetDisplayText("0");
        return SetDisplayText(text.substr(0, text.size() - 1));
    }
    case cbCancel:
    case cbClear: return Clear();
    case cbMC:
        memory_ = 0;
        UpdateMemoryButtons();
        return true;
    case cbMR:
    case cbMS:
    case cbMP:
        status_ = csFirst;
        // CheckFirst marks the number as entered, so a recalled value serves as the second operand
        // of a waiting operator.
        if (kind == cbMR)
            return CheckFirst() && SetDisplay(memory_);
        memory_ = kind == cbMS ? Display() : memory_ + Display();
        UpdateMemoryButtons();
        return true;
    case cbSign: return SetDisplay(-Display());
    case cbDecimal: {
        // When a new number is due the display becomes "0" first, so the separator alone gives a
        // zero with a separator. A second separator is ignored.
        if (!CheckFirst())
            return false;
        const std::string text = DisplayText();
        if (text.find(DecimalSeparator()) == std::string::npos)
            return SetDisplayText(text + DecimalSeparator());
        return true;
    }
    case cbSqrt:
    case cbRev: {
        // With an operator waiting, the result counts as its second operand: 2 + 9 sqrt = gives 5.
        // Otherwise the next digit starts a new number.
        status_ = IsOperator(lastOperator_) ? csValid : csFirst;
        const long double value = Display();
        // The -1 is a placeholder that keeps a negative value away from the square root; the test
        // below turns that case into an error before it is shown.
        const long double result = value < 0 && kind == cbSqrt ? -1 : kind == cbSqrt ? std::sqrt(value) : 1 / value;
        if ((kind == cbSqrt && value < 0) || (kind == cbRev && value == 0) || !std::isfinite(double(result)))
            return Error();
        return SetDisplay(result);
    }
    case cbDiv:
    case cbMul:
    case cbSub:
    case cbAdd:
    case cbPercent:
    case cbEqual: return Calculate(kind);
    default:
        if (kind >= cbNum0 && kind <= cbNum9)
            return Digit(kind);
        return true;
    }
}

// ---- clipboard ----

void TcxCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(DisplayText()); }

void TcxCustomCalculator::PasteFromClipboard()
{
    if (!Clipboard()->HasFormat(CF_TEXT))
        return;
    std::string text = Clipboard()->AsText();
    const std::string& currency = rtl::FormatSettings().CurrencyString;
    if (!currency.empty())
        for (std::size_t at; (at = text.find(currency)) != std::string::npos;)
            text.erase(at, currency.size());
    double value = 0;
    if (!rtl::TryStrToFloat(rtl::Trim(text), value))
        value = 0;
    // The pasted number counts as entered, so it can be an operand and further digits extend it.
    // Text that does not parse pastes as 0.
    if (SetDisplay(value))
        status_ = csValid;
}

// ---- keys ----

void TcxCustomCalculator::PressKeyButton(TcxCalcButtonKind kind)
{
    // At most one button is held down by the keyboard, so an earlier one is released first, even
    // if its key is still pressed.
    ReleaseKeyButton();
    keyButton_ = kind;
    buttons_[kind].Down = true;
    InvalidateButton(kind);
    if (kind != cbBack)
        ButtonClick(kind);
}

void TcxCustomCalculator::ReleaseKeyButton()
{
    if (keyButton_ == cbNone)
        return;
    buttons_[keyButton_].Down = false;
    InvalidateButton(keyButton_);
    keyButton_ = cbNone;
}

void TcxCustomCalculator::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxControl::KeyDown(key, shift);
    const bool ctrl = shift.Contains(ssCtrl);
    TcxCalcButtonKind kind = cbNone;
    switch (key) {
    case VK_RETURN: kind = cbEqual; break;
    case VK_ESCAPE: kind = cbClear; break;
    case VK_DELETE: kind = cbCancel; break;
    case VK_F9: kind = cbSign; break;
    // Ctrl+C is left alone here because KeyPress handles it as copy. Letter key codes are the
    // capital letters, so Shift makes no difference.
    case 'C': kind = ctrl ? cbNone : cbClear; break;
    case 'R': kind = ctrl ? cbMR : cbRev; break;
    case 'L': kind = ctrl ? cbMC : cbNone; break;
    case 'M': kind = ctrl ? cbMS : cbNone; break;
    case 'P': kind = ctrl ? cbMP : cbNone; break;
    default: break;
    }
    if (kind != cbNone)
        PressKeyButton(kind);
}

void TcxCustomCalculator::KeyUp(std::uint16_t& key, TShiftState shift)
{
    TcxControl::KeyUp(key, shift);
    ReleaseKeyButton();
}

void TcxCustomCalculator::KeyPress(char16_t& key)
{
    TcxControl::KeyPress(key);
    TcxCalcButtonKind kind = cbNone;
    switch (key) {
    case 0x16: PasteFromClipboard(); break; // Ctrl+V
    case 0x03: CopyToClipboard(); break;    // Ctrl+C
    case 0x08: kind = cbBack; break;
    case u'%': kind = cbPercent; break;
    case u'*': kind = cbMul; break;
    case u'+': kind = cbAdd; break;
    // Both characters enter the locale's separator, whichever it is.
    case u',':
    case u'.': kind = cbDecimal; break;
    case u'-': kind = cbSub; break;
    case u'/': kind = cbDiv; break;
    case u'=': kind = cbEqual; break;
    case u'@': kind = cbSqrt; break;
    default:
        if (key >= u'0' && key <= u'9')
            kind = TcxCalcButtonKind(cbNum0 + (key - u'0'));
        break;
    }
    if (kind != cbNone)
        PressKeyButton(kind);
    // Backspace is pressed as a key and clicked per character, so its auto-repeat repeats it.
    if (keyButton_ == cbBack)
        ButtonClick(cbBack);
}

// ---- mouse ----

void TcxCustomCalculator::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A popup calculator leaves the focus where it is when clicked.
    if (!GetIsDesigning() && !isPopup_ && CanFocus() && !Focused())
        SetFocus();
    TcxControl::MouseDown(button, shift, x, y);
    const TcxCalcButtonKind kind = GetButtonKindAt(x, y);
    if (button == mbLeft && kind != cbNone && !buttons_[kind].Grayed) {
        // The capture keeps move and release messages coming when the pointer leaves the control;
        // the button acts on release, not here.
        SetMouseCapture(true);
        tracking_ = true;
        pressedButton_ = kind;
        buttons_[kind].Down = true;
        InvalidateButton(kind);
    }
}

void TcxCustomCalculator::MouseMove(TShiftState shift, int x, int y)
{
    TcxControl::MouseMove(shift, x, y);
    const TcxCalcButtonKind kind = GetButtonKindAt(x, y);
    // While a button is held, it alone reacts: it rises when the pointer leaves it and sinks again
    // on return. Hot tracking pauses meanwhile.
    if (tracking_) {
        const bool down = kind == pressedButton_;
        if (buttons_[pressedButton_].Down != down) {
            buttons_[pressedButton_].Down = down;
            InvalidateButton(pressedButton_);
        }
    } else if (GetPainter()->IsButtonHotTrack() && Enabled() && DragAndDropState() == ddsNone) {
        SetHotButton(kind);
    }
}

void TcxCustomCalculator::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseUp(button, shift, x, y);
    if (!tracking_)
        return;
    // The tracking state is fully reset before the click, whose handlers may do anything, so the
    // kind is kept in a local.
    const TcxCalcButtonKind kind = pressedButton_;
    tracking_ = false;
    buttons_[kind].Down = false;
    pressedButton_ = cbNone;
    SetMouseCapture(false);
    InvalidateButton(kind);
    // Releasing outside the pressed button cancels the click.
    if (button == mbLeft && GetButtonKindAt(x, y) == kind)
        ButtonClick(kind);
}

void TcxCustomCalculator::MouseLeave(TControl* control)
{
    TcxControl::MouseLeave(control);
    SetHotButton(cbNone);
}

void TcxCustomCalculator::SetHotButton(TcxCalcButtonKind kind)
{
    if (hotButton_ == kind)
        return;
    const TcxCalcButtonKind old = hotButton_;
    hotButton_ = kind;
    // Greyed buttons have no hot look, so they need no repaint.
    for (TcxCalcButtonKind k : {old, kind})
        if (k != cbNone && !buttons_[k].Grayed)
            InvalidateButton(k);
}

void TcxCustomCalculator::DoEnter()
{
    TcxControl::DoEnter();
    // The equals button shows the focus through its default state and focus rectangle, so it is
    // repainted on entering and leaving.
    InvalidateButton(cbEqual);
}

void TcxCustomCalculator::DoExit()
{
    TcxControl::DoExit();
    InvalidateButton(cbEqual);
}

// ---- painting ----

void TcxCustomCalculator::DrawButton(TcxCanvas* canvas, const TcxButtonInfo& button)
{
    const auto* painter = GetPainter();
    TcxButtonState state = cxbsNormal;
    const bool disabled = button.Grayed || !Enabled();
    // The order gives precedence: disabled hides pressed, pressed hides hot, and hot hides the
    // default look.
    if (disabled)
        state = cxbsDisabled;
    else if (button.Down)
        state = cxbsPressed;
    else if (button.Kind == hotButton_ && button.Kind != pressedButton_)
        state = cxbsHot;
    else if (button.Kind == cbEqual && Focused())
        state = cxbsDefault;
    // The painter gets an empty caption; the text is drawn below so that it can take its group's
    // colour and shift while pressed.
    painter->DrawButton(canvas, button.BtnRect, "", state);
    TRect textRect = button.BtnRect;
    if (state == cxbsPressed)
        textRect = cxRectOffset(textRect, painter->ButtonTextShift(), painter->ButtonTextShift());
    canvas->GetFont()->SetColor(painter->CalcEditButtonTextColor(button.ButtonType));
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->DrawTexT(button.Text, textRect, cxtfHCenter | cxtfVCenter | cxtfSingleLine | cxtfShowPrefix, !disabled);
    if (button.Kind == cbEqual && focusRectVisible_ && Focused()) {
        canvas->DrawFocusRect(cxRectInflate(button.BtnRect, -3, -3));
    }
}

void TcxCustomCalculator::Paint()
{
    TcxCanvas* canvas = Canvas();
    GetPainter()->DrawWindowContent(canvas, isPopup_ ? GetClientRect() : GetBounds());
    canvas->SetFont(Font());
    if (AutoFontSize) {
        canvas->GetFont()->SetSize(fontSize_);
        TFontStyles style = canvas->GetFont()->GetStyle();
        // Bold starts at font size 10, which is reached at a button height of 27.
        if (fontSize_ > 9)
            style |= FontStyle(fsBold);
        canvas->GetFont()->SetStyle(style);
    }
    for (const auto& button : buttons_)
        DrawButton(canvas, button);
}

} // namespace cx
