// The text editor's layout and painting: draw-text flags and offsets, selection colours, the text
// rows laid out once per calculation (and moved, not remade, by Offset), hints and measuring.
#include "toolkit/editors/cxTextEdit.h"

#include "platform/rtl/Unicode.h"

namespace cx {

namespace {
// Bits for the text layout calls, or-ed with the horizontal alignment values 0 to 2. kCalcRect and
// kCalcRowCount go only into measuring calls and are not stored in DrawTextFlags, which real
// drawing uses.
constexpr unsigned kVCenter = 0x10, kBottom = 0x20, kWordBreak = 0x100, kSingleLine = 0x200,
                   kEndEllipsis = 0x800, kEditControl = 0x4000, kCalcRect = 0x100000, kCalcRowCount = 0x200000,
                   kPreventLeft = 0x40000, kPreventTop = 0x80000;

// ColorToRGB comes first because a system colour such as clHighlight is an index, not an RGB
// value. The xor then flips all 24 bits: 0x0000FF gives 0xFFFF00.
TColor Inverse(TColor c) { return TColor(ColorToRGB(c) ^ 0xFFFFFF); }

// Measures with the font the canvas holds now, so callers set the font first. "Zg" has a capital
// and a descender, which makes the height independent of the editor's text.
int LineHeight(TcxCanvas* canvas) { return cxTextHeight(canvas->GetFont(), "Zg"); }

// Rows of a text in a rectangle with the given flags, released at once; answers the row count
// and the longest row.
int CountRows(TcxCanvas* canvas, const std::u16string& text, const TRect& r, unsigned flags, int maxRows,
              int* longest = nullptr)
{
    TcxTextParams params = cxCalcTextParams(canvas->WrappedCanvas(), flags);
    TcxTextRows rows;
    int count = 0;
    cxMakeTextRows(canvas->WrappedCanvas(), text, cxPrepareRect(r, params, 0, 0), params, rows, count, maxRows);
    // The width is read from the rows, so this has to come before they are released.
    if (longest)
        *longest = cxGetLongestTextRowWidth(rows, count);
    cxResetTextRows(rows);
    return count;
}
} // namespace

// One counter shared by all view infos, raised by InternalTextOut for each layout it really makes.
// A paint from cached rows or a call of Offset leaves it unchanged.
int& TcxCustomTextEditViewInfo::LayoutCount()
{
    static int count = 0;
    return count;
}

// ---- view data --------------------------------------------------------------------------------

void TcxCustomTextEditViewData::InitCacheData()
{
    TcxCustomEditViewData::InitCacheData();
    // Kept here so that InternalEditValueToDisplayText need not ask the properties for each value.
    // A later change of the properties shows only after InitCacheData runs again.
    valueFormatting_ = Properties()->IsValueEditorWithValueFormatting();
}

unsigned TcxCustomTextEditViewData::GetDrawTextFlags()
{
    // Both tables are indexed by the alignment enums, so their order must follow them. Right
    // aligned and vertically centred gives 2 | 0x10 | 0x200 | 0xC0000 = 0xC0212.
    static const unsigned horz[] = {0, 2, 1};   // left, right, centre
    static const unsigned vert[] = {0, kBottom, kVCenter};
    return horz[HorzAlignment] | vert[VertAlignment] | kSingleLine | kPreventLeft | kPreventTop;
}

TRect TcxCustomTextEditViewData::GetDrawTextOffset() { return GetTextEditDrawTextOffset(this); }

bool TcxCustomTextEditViewData::GetIsEditClass()
{
    if (!Edit)
        return false;
    auto* edit = dynamic_cast<TcxCustomEdit*>(Edit->GetEditContainer());
    return edit && edit->IsEditClass();
}

// Reads TextRect, Text and PaintOptions of the view info, so these must be set before the call. An
// empty text skips the row count and stays single-line.
void TcxCustomTextEditViewData::PrepareDrawTextFlags(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    unsigned flags = GetDrawTextFlags();
    TcxCustomTextEditProperties* p = TextProperties();
    if (!p->IsMultiLine() && p->GetSupportedOperations().Contains(esoAutoHeight) &&
        GetPaintOptions().Contains(epoAutoHeight) && !vi->Text.empty()) {
        canvas->SetFont(GetStyle()->GetVisibleFont());
        const TRect offsets = GetDrawTextOffset();
        const unsigned measure = (flags & ~kSingleLine) | kWordBreak | kEditControl | kCalcRowCount;
        // TextRect has had the offsets cut off. They are added back and the editor's own size
        // correction is taken instead, so that wrapping here agrees with the content measuring.
        int width = vi->TextRect.Width() + offsets.Left + offsets.Right - GetEditContentSizeCorrection().cx;
        if (HorzAlignment == taRightJustify)
            ++width;
        const int rowHeight = cxCalcTextParams(canvas->WrappedCanvas(), measure).RowHeight;
        // The rows that fit, rounded up, plus one: height 40 with rows of 13 gives 52 / 13 + 1 =
        // 5. One row too many is enough to show an overflow, so a long text need not be laid out
        // whole. The test also keeps a row height of 0 from being divided by.
        const int maxRows = rowHeight > 0 ? (vi->TextRect.Height() + rowHeight - 1) / rowHeight + 1 : 1;
        const int rows = CountRows(canvas, vi->Text, TRect{0, 0, std::max(width, 1), 0x7FFF}, measure, maxRows);
        if (rows > 1) {
            flags = (flags & ~kSingleLine) | kWordBreak | kEditControl;
            // Rows higher than the rectangle lose their vertical alignment and start at the top,
            // so the beginning of the text stays visible. Three rows of 13 need 39, which is too
            // much for a height of 30.
            if (rows * rowHeight > vi->TextRect.Height())
                flags &= ~(kSingleLine | kBottom | kVCenter);
        }
    }
    // Added after the measuring, so the ellipsis has no part in the row count.
    if (vi->PaintOptions.Contains(epoShowEndEllipsis))
        flags |= kEndEllipsis;
    vi->DrawTextFlags = flags;
    vi->ComboBoxStyle = IsComboBoxStyle();
}

void TcxCustomTextEditViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                          TcxMouseButton button, TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                          bool isMouseEvent)
{
    // The base calculation runs first, since the text rectangle below is cut from ClientRect.
    TcxCustomEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    vi->DrawSelectionBar = false;
    vi->EditingStyle = TextProperties()->GetEditingStyle();
    vi->IsEditClass = GetIsEditClass();
    vi->HasPopupWindow = false;
    const TRect o = GetDrawTextOffset();
    TRect r = vi->ClientRect;
    r = TRect{r.Left + o.Left, r.Top + o.Top, r.Right - o.Right, r.Bottom - o.Bottom};
    if (!IsInplace()) {
        canvas->SetFont(GetStyle()->GetVisibleFont());
        const int h = LineHeight(canvas);
        // Offsets may leave less than a line. The rectangle then grows downwards, but not past the
        // client area: with top 3, line height 16 and client bottom 20 it ends at 19; with line
        // height 18 it ends at 20, not 21.
        if (r.Height() < h)
            r.Bottom = std::min(r.Top + h, vi->ClientRect.Bottom);
    }
    vi->TextRect = r;
    vi->MaxLineCount = GetMaxLineCount();
    // Cached rows belong to the old rectangle and flags. Dropping them makes the next paint lay
    // the text out again.
    vi->ResetTextOut();
    PrepareDrawTextFlags(canvas, vi);
}

std::string TcxCustomTextEditViewData::InternalEditValueToDisplayText(const Variant& value)
{
    std::string text;
    try {
        if (valueFormatting_) {
            text = VarToStr(value);
        } else {
            Variant dv;
            TextProperties()->GetDefaultDisplayValue(value, InternalFocused(), dv);
            text = VarToStr(dv);
        }
    } catch (const Exception&) {
        // The paint path shows an empty text rather than fail.
        text.clear();
    }
    // Runs after a failed conversion too, so the properties still get to turn the empty text into
    // what is shown.
    TextProperties()->DisplayValueToDisplayText(text);
    return text;
}

void TcxCustomTextEditViewData::EditValueToDrawValue(TcxCanvas*, const Variant& value,
                                                     TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    // The view info holds UTF-16, and InternalTextOut clips the selection against this string's
    // size, so SelStart and SelLength count UTF-16 units, not UTF-8 bytes.
    vi->Text = ShowNoText ? std::u16string() : Utf8ToUtf16(EditValueToDisplayText(value));
    vi->ResetTextOut();
    PrepareSelection(vi);
}

// Like EditValueToDrawValue, but the value is already a display value, so no edit value conversion
// is done. ShowNoText is not consulted and the selection fields stay as they were.
void TcxCustomTextEditViewData::DisplayValueToDrawValue(const Variant& displayValue, TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    std::string text;
    try {
        text = VarToStr(displayValue);
    } catch (const Exception&) {
    }
    TextProperties()->DisplayValueToDisplayText(text);
    vi->Text = Utf8ToUtf16(text);
    vi->ResetTextOut();
}

// Copies the selection and settles its two colours. If only one colour is given, the other is its
// inverse; if neither is given, the system highlight pair is used. InternalTextOut copies the
// result along with the rows, so a change made after a layout needs ResetTextOut to be seen.
void TcxCustomTextEditViewData::PrepareSelection(TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    vi->SelStart = SelStart;
    vi->SelLength = SelLength;
    if (SelLength == 0)
        return;
    if (SelBackgroundColor == clDefault) {
        if (SelTextColor != clDefault) {
            vi->SelTextColor = SelTextColor;
            vi->SelBackgroundColor = Inverse(SelTextColor);
        } else if (GetStyle()->GetColor() == clHighlight) {
            // On an editor that is itself painted in clHighlight the system selection would not
            // stand out, so it becomes white on black.
            vi->SelBackgroundColor = TColor(0);
            vi->SelTextColor = TColor(0xFFFFFF);
        } else {
            vi->SelBackgroundColor = clHighlight;
            vi->SelTextColor = clHighlightText;
        }
    } else {
        vi->SelBackgroundColor = SelBackgroundColor;
        vi->SelTextColor = SelTextColor == clDefault ? Inverse(SelBackgroundColor) : SelTextColor;
    }
}

TSize TcxCustomTextEditViewData::InternalGetEditContentSize(TcxCanvas* canvas, const Variant& value,
                                                            const TcxEditSizeProperties& sizeProperties)
{
    TSize size = TcxCustomEditViewData::InternalGetEditContentSize(canvas, value, sizeProperties);
    const TSize text = GetTextEditContentSize(canvas, this, EditValueToDisplayText(value), GetDrawTextFlags(),
                                              sizeProperties, 0, true);
    size.cx = std::max(size.cx, text.cx);
    size.cy = std::max(size.cy, text.cy);
    return size;
}

// ---- unit routines ----------------------------------------------------------------------------

TRect GetTextEditDrawTextOffset(TAlignment, bool isInplace) { return EditContentDefaultOffsets[isInplace ? 1 : 0]; }

// Works on a copy of the offsets, so the content parameters stay unchanged. For a standalone fixed
// list or no-edit style the text moves down a pixel at the same height (2 and 2 become 3 and 1)
// and gets one more pixel on the side it is aligned to.
TRect GetTextEditDrawTextOffset(TcxCustomEditViewData* viewData)
{
    TRect r = viewData->EditContentParams().Offsets;
    auto* text = dynamic_cast<TcxCustomTextEditViewData*>(viewData);
    if (!viewData->IsInplace() && text) {
        const TcxEditEditingStyle style = text->TextProperties()->GetEditingStyle();
        if (style == esFixedList || style == esNoEdit) {
            ++r.Top;
            --r.Bottom;
            if (text->Properties()->Alignment()->Horz() == taRightJustify)
                ++r.Right;
            else
                ++r.Left;
        }
    }
    return r;
}

namespace {
// A negative Width asks for the natural size, otherwise the height for that width is found. A
// positive lineCount fixes the number of lines in both cases. The height here is whole lines only;
// GetTextEditContentSize adds the offsets.
TSize MeasureTextContent(TcxCanvas* canvas, TcxCustomEditViewData* viewData, const std::string& text, unsigned flags,
                         const TcxEditSizeProperties& sizeProperties, int lineCount, bool correctWidth)
{
    canvas->SetFont(viewData->GetStyle()->GetVisibleFont());
    const TSize correction = viewData->GetEditContentSizeCorrection();
    auto* textData = dynamic_cast<TcxCustomTextEditViewData*>(viewData);
    bool paintedList = false;
    if (!viewData->IsInplace() && textData) {
        const TcxEditEditingStyle style = textData->TextProperties()->GetEditingStyle();
        paintedList = (style == esFixedList || style == esNoEdit) && !textData->IsComboBoxStyle();
    }
    const std::u16string wide = Utf8ToUtf16(text);
    const int line = LineHeight(canvas);
    const bool allowZero = viewData->GetPaintOptions().Contains(epoAllowZeroHeight);
    TSize size{0, 0};
    if (sizeProperties.Width < 0) {
        const bool autoHeight = viewData->GetPaintOptions().Contains(epoAutoHeight) &&
                                viewData->Properties()->GetSupportedOperations().Contains(esoAutoHeight);
        if (!(flags & kSingleLine) || autoHeight) {
            const unsigned measure = (flags & ~kSingleLine) | kWordBreak | kEditControl | kCalcRect;
            const int maxRows = lineCount > 0 ? lineCount : sizeProperties.MaxLineCount;
            int longest = 0;
            // The rectangle is practically unbounded, so rows end only at the text's own line
            // breaks and the longest one gives the width.
            const int rows = CountRows(canvas, wide, TRect{0, 0, 0x3FFFFFFF, 0x3FFFFFFF}, measure, maxRows, &longest);
            size.cx = longest;
            size.cy = line * (lineCount > 0 ? lineCount : std::max(rows, 1));
        } else {
            size.cx = wide.empty() ? 0 : canvas->TextWidth(text);
            size.cy = line;
        }
        if (paintedList)
            ++size.cx;
        if (correctWidth)
            size.cx += correction.cx;
        return size;
    }
    const int w = sizeProperties.Width;
    if (lineCount > 0)
        return {w, line * lineCount};
    // The width left for wrapping. For w = 100 a standalone editor gets 100 + 2 + 1 - 3 = 100, a
    // painted list 99 and an in-place editor 98.
    const int available = w + (viewData->IsInplace() ? 0 : 2) + (paintedList ? 0 : 1) - 3;
    if (available <= 0)
        return {0, wide.empty() && allowZero ? 0 : line};
    size.cx = w;
    if (wide.empty()) {
        size.cy = allowZero ? 0 : line;
        return size;
    }
    const unsigned measure = ((flags & ~(kSingleLine | kVCenter | kBottom)) | kWordBreak | kEditControl | kCalcRowCount);
    const int rows = CountRows(canvas, wide, TRect{0, 0, available, 0x3FFFFFFF}, measure, sizeProperties.MaxLineCount);
    size.cy = line * std::max(rows, 1);
    return size;
}
} // namespace

TSize GetTextEditContentSize(TcxCanvas* canvas, TcxCustomEditViewData* viewData, const std::string& text,
                             unsigned flags, const TcxEditSizeProperties& sizeProperties, int lineCount,
                             bool correctWidth)
{
    // An empty text under epoAllowZeroHeight measures 0 high and stays 0, because the correction
    // is added only to a positive height.
    TSize size = MeasureTextContent(canvas, viewData, text, flags, sizeProperties, lineCount, correctWidth);
    // The content offsets (the room above and below the text) belong to the height: without them
    // an auto-sized editor is too short for its frame and loses the bottom edge.
    if (size.cy > 0)
        size.cy += viewData->GetEditContentSizeCorrection().cy;
    return size;
}

// ---- view info --------------------------------------------------------------------------------

void TcxCustomTextEditViewInfo::Offset(int dx, int dy)
{
    TcxCustomEditViewInfo::Offset(dx, dy);
    TextRect = cxRectOffset(TextRect, dx, dy);
    // With no layout yet, moving TextRect is enough, as the first paint lays the rows out from it.
    if (!TextOut.Initialized)
        return;
    TextOut.Rect = cxRectOffset(TextOut.Rect, dx, dy);
    for (int i = 0; i < TextOut.RowCount; ++i) {
        // Each row stores its own origin, so all of them move with the rectangle. The size is
        // unchanged, so the line breaks still hold.
        PcxTextRow row = cxGetTextRow(TextOut.Rows, i);
        row->TextOriginX += dx;
        row->TextOriginY += dy;
    }
}

// DrawTextEdit paints background, frame and focus, and comes back through DrawText for the text
// itself.
void TcxCustomTextEditViewInfo::InternalPaint(TcxCanvas* canvas) { DrawTextEdit(canvas, this); }

void TcxCustomTextEditViewInfo::DrawText(TcxCanvas* canvas) { DrawEditText(canvas, this); }

bool TcxCustomTextEditViewInfo::NeedShowHint(TcxCanvas* canvas, const TPoint& p, const TRect& visibleBounds,
                                             std::string& text, bool& isMultiLine, TRect& textRect)
{
    TRect area = TextRect;
    // The point and visibleBounds are in outer coordinates while TextRect is relative to Left and
    // Top, so both are shifted. A null visibleBounds means no clipping.
    if (!(visibleBounds == cxNullRect))
        cxRectIntersect(area, cxRectOffset(visibleBounds, -Left, -Top), TextRect);
    const TPoint q{p.X - Left, p.Y - Top};
    if (!Text.empty() && cxRectPtIn(area, q)) {
        canvas->SetFont(Font);
        TRect r = area;
        const unsigned flags = (DrawTextFlags & ~(kSingleLine | kBottom | kVCenter)) | kCalcRect;
        TRect calc{0, 0, area.Width(), 0};
        cxTextOut(canvas->WrappedCanvas(), Text, calc, flags);
        // A hint is due if the wrapped text is too wide or too high, or if the whole text on one
        // line is wider than the visible area: 120 pixels of text in an area of 80, even where
        // wrapping would make it fit.
        if (calc.Width() > r.Width() || calc.Height() > r.Height() ||
            canvas->TextWidth(Utf16ToUtf8(Text)) > r.Width()) {
            text = Utf16ToUtf8(Text);
            isMultiLine = !(DrawTextFlags & kSingleLine) && (DrawTextFlags & kWordBreak);
            textRect = cxRectOffset(TextRect, Left, Top);
            return true;
        }
    }
    text.clear();
    return TcxCustomEditViewInfo::NeedShowHint(canvas, p, visibleBounds, text, isMultiLine, textRect);
}

namespace {
// Lays the text out once per calculation, then draws the cached rows.
void InternalTextOut(TcxCanvas* canvas, TcxCustomTextEditViewInfo* vi, const TRect& r)
{
    auto& c = vi->TextOut;
    if (!c.Initialized) {
        cxResetTextRows(c.Rows);
        c.Params = cxCalcTextParams(canvas->WrappedCanvas(), vi->DrawTextFlags);
        c.Rect = cxPrepareRect(r, c.Params, 0, 0);
        c.RowCount = 0;
        // Set before the early return, so an empty rectangle counts as laid out with no rows and
        // is not tried again at each paint.
        c.Initialized = true;
        if (c.Rect.Width() <= 0 || c.Rect.Height() <= 0)
            return;
        ++TcxCustomTextEditViewInfo::LayoutCount();
        // A false answer means the rows do not hold the whole text, which forces the ellipsis when
        // they are drawn.
        c.ForceEndEllipsis = !cxMakeTextRows(canvas->WrappedCanvas(), vi->Text, c.Rect, c.Params, c.Rows, c.RowCount,
                                             vi->MaxLineCount);
        cxPlaceTextRows(canvas->GetHandle(), c.Rect, c.Params, c.Rows, c.RowCount);
        const int length = int(vi->Text.size());
        c.SelStart = vi->SelStart;
        c.SelLength = vi->SelLength;
        // Clips the selection to the text. For 5 characters, start 3 with length 10 becomes length
        // 2, and start 5 selects nothing.
        if (c.SelStart < 0 || c.SelStart >= length)
            c.SelLength = 0;
        else if (c.SelStart + c.SelLength > length)
            c.SelLength = length - c.SelStart;
        c.SelBackgroundColor = vi->SelBackgroundColor;
        c.SelTextColor = vi->SelTextColor;
    }
    if (c.RowCount == 0)
        return;
    cxTextRowsOutHighlight(canvas->GetHandle(), c.Rect, c.Params, c.Rows, c.RowCount, c.SelStart, c.SelLength,
                           c.SelBackgroundColor, c.SelTextColor, c.ForceEndEllipsis);
}
} // namespace

void DrawEditText(TcxCanvas* canvas, TcxCustomTextEditViewInfo* vi)
{
    if (vi->Text.empty())
        return;
    canvas->SetFont(vi->Font);
    canvas->GetFont()->SetColor(vi->DrawSelectionBar ? clHighlightText : vi->TextColor);
    vi->PrepareCanvasFont(canvas->WrappedCanvas());
    // The rows go straight to the device context: it must hold this font and colour now, not
    // those of whatever the canvas drew last (a laid-out text makes no canvas call of its own).
    canvas->WrappedCanvas()->RequiredState();
    InternalTextOut(canvas, vi, vi->TextRect);
}

void DrawTextEdit(TcxCanvas* canvas, TcxCustomTextEditViewInfo* vi)
{
    TcxEditBackgroundPaintingStyle style = bpsSolid;
    if (vi->ComboBoxStyle)
        style = vi->EditingStyle == esEdit || vi->EditingStyle == esEditList ? bpsComboEdit : bpsComboListEdit;
    // The background is left out under a selection bar, which is filled below, and for a
    // transparent editor.
    vi->DrawCustomEdit(canvas, !(vi->Transparent || vi->DrawSelectionBar), style);
    TRect r = vi->ClientRect;
    if (!vi->IsInplace) {
        if (!((vi->NativeStyle && !vi->DrawSelectionBar) || vi->Transparent || vi->EditingStyle == esNoEdit))
            canvas->FrameRect(r, vi->BackgroundColor);
        // Done whether or not the frame was drawn, so a custom handler, the selection bar and the
        // focus rectangle keep one pixel inside the border.
        r = cxRectInflate(r, -1, -1);
    }
    // A custom handler replaces the selection bar and the text, but the background is already
    // painted and the focus rectangle still follows.
    if (vi->IsOwnerDrawing && vi->CustomDrawHandler) {
        vi->CustomDrawHandler(canvas, r, vi);
    } else {
        if (vi->DrawSelectionBar)
            canvas->FillRect(r, clHighlight);
        // With an inner edit in an edit-class editor the inner control shows the text, so it is
        // drawn here only for a paint copy or when one of those two is missing.
        if (vi->IsDBEditPaintCopyDrawing || !vi->HasInnerEdit || !vi->IsEditClass)
            vi->DrawText(canvas);
    }
    if (!vi->IsEditClass && vi->Focused && !vi->IsInplace && !vi->HasPopupWindow) {
        canvas->GetFont()->SetColor(vi->DrawSelectionBar ? clHighlightText : clBtnText);
        canvas->SetBrushColor(vi->DrawSelectionBar ? clHighlight : vi->BackgroundColor);
        canvas->DrawFocusRect(r);
    }
}

TcxCustomEditViewDataClass TcxCustomTextEditProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomTextEditViewData>();
}

// Goes together with GetViewDataClass: the view data casts its view info to
// TcxCustomTextEditViewInfo without a check, so a descendant that keeps this view data must return
// a class derived from that one.
TcxCustomEditViewInfoClass TcxCustomTextEditProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxCustomTextEditViewInfo>();
}

} // namespace cx
