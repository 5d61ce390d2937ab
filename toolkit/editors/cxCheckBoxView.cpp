// The check box as view data and view info: the square and caption laid out and painted for a
// cell without a control (or measured for one), the check state from the mouse, preview mode and
// the constant part of the size.
#include "toolkit/editors/cxCheckBox.h"

#include "toolkit/core/cxGeometry.h"
#include "toolkit/controls/cxControls.h"
#include "toolkit/editors/cxEditUtils.h"

#include <algorithm>

namespace cx {

// ---- view info --------------------------------------------------------------------------------

void TcxCustomCheckBoxViewInfo::Assign(TObject* source)
{
    // Only CheckState and State are copied here; the rectangles, caption and glyph are worked out
    // again by Calculate. CheckState has to travel because Calculate reads the old value to tell a
    // press that began on this cell from a button already held when the mouse came in.
    TcxCustomEditViewInfo::Assign(source);
    if (auto* vi = dynamic_cast<TcxCustomCheckBoxViewInfo*>(source)) {
        CheckState = vi->CheckState;
        State = vi->State;
    }
}

void TcxCustomCheckBoxViewInfo::Offset(int dx, int dy)
{
    TcxCustomEditViewInfo::Offset(dx, dy);
    CheckRect = cxRectOffset(CheckRect, dx, dy);
    TextRect = cxRectOffset(TextRect, dx, dy);
    // An empty FocusRect means that no focus is shown, so it is left at cxNullRect and not moved
    // to an empty rectangle somewhere else.
    if (!cxRectIsEmpty(FocusRect))
        FocusRect = cxRectOffset(FocusRect, dx, dy);
}

void TcxCustomCheckBoxViewInfo::InternalPaint(TcxCanvas* canvas)
{
    // When transparent, neither the bounds nor the square's own background is filled, so what lies
    // beneath stays visible. The focus rectangle is drawn last, on top of the caption.
    const bool transparent = IsTransparent();
    if (!transparent)
        canvas->FillRect(Bounds, BackgroundColor);
    DrawEditCheck(canvas, CheckRect, State, CheckState, Glyph, GlyphCount, CheckBorderStyle, NativeStyle, BorderColor,
                  BackgroundColor, !transparent, IsDesigning, Focused, true, Painter, NullShowingStyle);
    if (Alignment != taCenter)
        DrawText(canvas);
    if (!cxRectIsEmpty(FocusRect))
        canvas->DrawFocusRect(FocusRect);
}

void TcxCustomCheckBoxViewInfo::DrawText(TcxCanvas* canvas)
{
    DrawCheckBoxText(canvas, Text, Font, TextColor, TextRect, DrawTextFlags, TextEnabled);
}

// ---- view data --------------------------------------------------------------------------------

void TcxCustomCheckBoxViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                          TcxMouseButton button, TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                          bool isMouseEvent)
{
    // The base call comes first because ClientRect, BorderRect and the other common fields of the
    // view info are read below. The order after it matters too: alignment depends on the caption,
    // the square on alignment, TextRect on the square, and FocusRect on TextRect.
    TcxCustomEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = dynamic_cast<TcxCustomCheckBoxViewInfo*>(viewInfo);
    auto* props = dynamic_cast<TcxCustomCheckBoxProperties*>(Properties());
    if (!vi || !props)
        return;
    // box is null for a cell painted without a control; the caption then comes from the view data,
    // and the check state from the mouse.
    auto* box = Edit ? dynamic_cast<TcxCustomCheckBox*>(Edit->GetEditContainer()) : nullptr;
    // Kept before the field is overwritten, since the pressed test below needs the state of the
    // last calculation.
    const TcxEditCheckState previous = vi->CheckState;
    vi->Text = box ? box->Caption() : Caption;
    vi->Alignment = props->GetCheckAlignment(IsInplace(), !vi->Text.empty());
    vi->CheckBorderStyle = GetStyle()->GetBorderStyle();
    vi->Glyph = props->HasGlyph() ? props->Glyph() : nullptr;
    vi->GlyphCount = props->GlyphCount();
    vi->NullShowingStyle = props->NullStyle();
    // A glyph counts only with a positive count and a bitmap that VerifyBitmap accepts.
    const bool hasGlyph = vi->GlyphCount > 0 && VerifyBitmap(vi->Glyph);
    vi->CheckBorderOffset = GetEditCheckBorderOffset(vi->CheckBorderStyle, NativeStyle, hasGlyph, vi->Painter);
    const TSize check = GetEditCheckSize(canvas, NativeStyle, vi->Glyph, vi->GlyphCount, vi->Painter);

    const TRect client = vi->ClientRect;
    vi->CheckRect = GetEditCheckRect(client, check, vi->Alignment, IsInplace());

    // The caption beside it.
    TRect t = client;
    if (IsInplace()) {
        if (vi->Alignment == taLeftJustify)
            t.Right -= 2;
        else if (vi->Alignment == taRightJustify)
            t.Left += 2;
    } else {
        t = cxRectInflate(t, -2, -2);
        --t.Top;
    }
    // A square as wide as the client leaves no room, so the caption gets zero width. Otherwise it
    // starts 3 pixels from the square: with left alignment and a square ending at x = 15, the text
    // begins at 18.
    if (vi->CheckRect.Width() >= client.Width())
        t.Right = t.Left;
    else if (vi->Alignment == taLeftJustify)
        t.Left = vi->CheckRect.Right + 3;
    else if (vi->Alignment == taRightJustify)
        t.Right = vi->CheckRect.Left - 3;
    vi->TextEnabled = Enabled || NativeStyle;
    if (!vi->TextEnabled) {
        ++t.Right;
        ++t.Bottom;
    }
    vi->TextRect = t;
    vi->DrawTextFlags = props->GetDrawTextFlags(vi->Alignment, IsInplace());

    // The square's state: a control knows its own; a cell follows the mouse.
    if (!Enabled)
        vi->CheckState = ecsDisabled;
    else if (box)
        vi->CheckState = box->CheckState();
    else if (!IsDesigning && cxRectPtIn(vi->BorderRect, p)) {
        // With no button down the square is hot. With the left button down it is pressed if this
        // event is that button's or if it was pressed already. Dragging in from elsewhere with the
        // left button held gives ecsNormal, because previous was not ecsPressed.
        const bool noButton = !shift.Contains(ssLeft) && !shift.Contains(ssRight) && !shift.Contains(ssMiddle);
        if (noButton)
            vi->CheckState = ecsHot;
        else if (shift.Contains(ssLeft) && (button == cxmbLeft || previous == ecsPressed))
            vi->CheckState = ecsPressed;
        else
            vi->CheckState = ecsNormal;
    } else {
        vi->CheckState = ecsNormal;
    }
    // For a cell, State is left alone here; EditValueToDrawValue sets it from the value.
    if (box)
        vi->State = box->State();
    // Only a single in-place border gets its colour here: highlighted when hot, or at design time
    // unless disabled, and shadowed otherwise.
    if (IsInplace() && vi->CheckBorderStyle == ebsSingle)
        vi->BorderColor = vi->CheckState == ecsHot || (IsDesigning && vi->CheckState != ecsDisabled) ? clHighlight
                                                                                                    : clBtnShadow;
    CalculateFocusRect(canvas, vi);
}

// Two cases give a focus rectangle: a standalone box with a non-empty caption that is not centred,
// and a centred in-place box whose paint options ask for one. All others leave cxNullRect, which
// InternalPaint and Offset take as nothing to draw or move.
void TcxCustomCheckBoxViewData::CalculateFocusRect(TcxCanvas* canvas, TcxCustomCheckBoxViewInfo* vi)
{
    vi->FocusRect = cxNullRect;
    if (!vi->Focused)
        return;
    auto* props = static_cast<TcxCustomCheckBoxProperties*>(Properties());
    TRect focus = cxNullRect;
    if (!IsInplace() && vi->Alignment != taCenter) {
        if (vi->Text.empty())
            return;
        focus = vi->TextRect;
        // TextExtent shrinks the rectangle to the measured caption, so the font must be set first.
        // Without a canvas the full TextRect is kept.
        if (!props->FullFocusRect() && canvas) {
            canvas->SetFont(vi->Font);
            canvas->TextExtent(vi->Text, focus, vi->DrawTextFlags);
        }
        focus = cxRectInflate(focus, 1, 1, 1, 2);
    } else if (IsInplace() && vi->Alignment == taCenter && GetPaintOptions().Contains(epoShowFocusRectWhenInplace)) {
        focus = cxRectInflate(vi->ClientRect, -1, -1);
    } else {
        return;
    }
    // The frame may reach at most one pixel beyond TextRect, or for a centred box the client's top
    // and bottom, and must stop one pixel short of the border's right edge. If nothing is left
    // after clipping, no focus is shown.
    TRect limit = vi->Alignment == taCenter ? TRect{focus.Left, vi->ClientRect.Top, focus.Right, vi->ClientRect.Bottom}
                                            : cxRectInflate(vi->TextRect, 1, 1);
    limit.Right = std::min(limit.Right, vi->BorderRect.Right - 1);
    if (!cxRectIntersect(vi->FocusRect, focus, limit))
        vi->FocusRect = cxNullRect;
}

void TcxCustomCheckBoxViewData::EditValueToDrawValue(TcxCanvas* canvas, const Variant& value,
                                                     TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = dynamic_cast<TcxCustomCheckBoxViewInfo*>(viewInfo);
    auto* props = dynamic_cast<TcxCustomCheckBoxProperties*>(Properties());
    if (!vi || !props)
        return;
    // Preview mode shows a checked box whatever the value is. In place the caption is cleared, so
    // the cell paints no text beside the square.
    vi->State = PreviewMode ? cbsChecked : props->GetState(value);
    if (IsInplace())
        vi->Text.clear();
    CalculateFocusRect(canvas, vi);
}

// The square and caption are added to minContentSize, while the return value is the base class's
// result unchanged. Calls that take a painter get null, as this method does not read one from
// viewInfo.
TSize TcxCustomCheckBoxViewData::InternalGetEditConstantPartSize(TcxCanvas* canvas, bool isInplace,
                                                                 const TcxEditSizeProperties& sizeProperties,
                                                                 TSize& minContentSize,
                                                                 TcxCustomEditViewInfo* viewInfo)
{
    const TSize result =
        TcxCustomEditViewData::InternalGetEditConstantPartSize(canvas, isInplace, sizeProperties, minContentSize, viewInfo);
    auto* props = static_cast<TcxCustomCheckBoxProperties*>(Properties());
    TBitmap* glyph = props->HasGlyph() ? props->Glyph() : nullptr;
    TSize s = GetEditCheckSize(canvas, NativeStyle, glyph, props->GlyphCount(), nullptr);
    const bool hasGlyph = props->GlyphCount() > 0 && VerifyBitmap(glyph);
    const int offset = GetEditCheckBorderOffset(GetStyle()->GetBorderStyle(), NativeStyle, hasGlyph, nullptr);
    auto* box = Edit ? dynamic_cast<TcxCustomCheckBox*>(Edit->GetEditContainer()) : nullptr;
    const std::string text = RemoveAccelChars(box ? box->Caption() : Caption, false);
    const bool captionShown = props->CheckAlignment() != taCenter && !text.empty();
    if (canvas)
        canvas->SetFont(GetStyle()->GetVisibleFont());
    // 3 is the gap between square and caption and 2 the margin at the far side, as in Calculate: a
    // 13-pixel square with a 40-pixel caption gives 13 + 5 + 40 = 58. A standalone box adds just
    // 4, so its caption does not widen it.
    if (isInplace && captionShown && canvas)
        s.cx += 3 + 2 + canvas->TextWidth(text);
    else
        s.cx += 4;
    // In place, a border offset of 0 adds 2 pixels of height and an offset of 1 adds none.
    // Standalone, the 4 covers a margin of 2 above and below.
    s.cy += isInplace ? 2 * (1 - offset) : 4;
    if (canvas) {
        // In-place and centred boxes are measured by a sample line, so row height does not vary
        // with the caption. A standalone caption is measured within the given width, or a
        // practically unlimited one, and the taller of text and square wins.
        const std::string sample = isInplace || props->CheckAlignment() == taCenter ? std::string("Gg") : text;
        TRect r{0, 0, sizeProperties.Width > 0 ? sizeProperties.Width : 0x7FFFFF, 0};
        canvas->TextExtent(sample.empty() ? std::string("Gg") : sample, r,
                           (props->GetDrawTextFlags(props->CheckAlignment(), isInplace) | cxtfCalcRect) &
                               ~cxtfNoClip);
        s.cy = std::max(s.cy, r.Height());
    }
    minContentSize.cx += s.cx;
    minContentSize.cy += s.cy;
    return result;
}

TcxCustomEditViewDataClass TcxCustomCheckBoxProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomCheckBoxViewData>();
}

TcxCustomEditViewInfoClass TcxCustomCheckBoxProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxCustomCheckBoxViewInfo>();
}

} // namespace cx
