// The radio group painted without child controls: cells laid out in columns like the control's
// buttons, the painter's radio glyphs (the checked item, or the first in preview mode) and the
// captions beside them.
#include "toolkit/editors/cxRadioGroup.h"

#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxLookAndFeels.h"

#include <algorithm>

namespace cx {

// The cells hold absolute positions, so they have to move along with the base's rectangles. Glyph
// and caption rectangles are worked out from the cells while painting and need no shift of their
// own.
void TcxCustomRadioGroupViewInfo::Offset(int dx, int dy)
{
    TcxCustomEditViewInfo::Offset(dx, dy);
    for (TRect& r : Cells)
        r = cxRectOffset(r, dx, dy);
}

// Derived on each call from the cell and the GlyphSize stored by Calculate, so it has a meaning
// only after Calculate. The index is not checked and must lie between 0 and Cells.size() - 1.
TRect TcxCustomRadioGroupViewInfo::GetGlyphRect(int index) const
{
    return GetRadioButtonGlyphRect(Cells[std::size_t(index)], GlyphSize, false, false);
}

// Paints the frame and background first, then each item on top in its own cell. Relies on
// Calculate for Cells, Captions and GlyphSize and on EditValueToDrawValue for ItemIndex; at -1 no
// glyph is drawn checked.
void TcxCustomRadioGroupViewInfo::InternalPaint(TcxCanvas* canvas)
{
    DrawCustomEdit(canvas, true, bpsSolid);
    TcxCustomLookAndFeelPainterClass painter = Painter;
    if (!painter && EditProperties)
        painter = TcxCustomLookAndFeelPainter::Class();
    const bool transparent = IsTransparent();
    for (int i = 0; i < int(Cells.size()); ++i) {
        const TRect& cell = Cells[std::size_t(i)];
        canvas->SaveClipRegion();
        // Clipping to the cell keeps a caption that is too long from running into the next column.
        // The region is saved and restored per item, otherwise each cell would be cut by the one
        // before it.
        canvas->IntersectClipRect(cell);
        const TRect glyph = GetGlyphRect(i);
        const TcxButtonState state = Enabled ? cxbsNormal : cxbsDisabled;
        painter->DrawRadioButton(canvas, glyph.Left, glyph.Top, state, i == ItemIndex, false,
                                 transparent ? clDefault : BackgroundColor, IsDesigning);
        // The caption where the in-place button draws it.
        const TRect inset = RadioButtonTextCorrection(true, false, false, false);
        const TRect text{glyph.Right + inset.Left, cell.Top + inset.Top, cell.Right - inset.Right,
                         cell.Bottom - inset.Bottom};
        canvas->SetFont(Font);
        canvas->GetFont()->SetColor(TextColor);
        // A clear brush lets the caption be drawn over the background already painted; the solid
        // style is put back for whatever draws next on this canvas.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->DrawTexT(Captions[std::size_t(i)], text, DrawTextFlags, Enabled);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->RestoreClipRegion();
    }
}

void TcxCustomRadioGroupViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                            TcxMouseButton button, TShiftState shift,
                                            TcxCustomEditViewInfo* viewInfo, bool isMouseEvent)
{
    TcxCustomEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = dynamic_cast<TcxCustomRadioGroupViewInfo*>(viewInfo);
    auto* props = dynamic_cast<TcxCustomRadioGroupProperties*>(Properties());
    if (!vi || !props)
        return;
    // A painter already set on the view info wins over the look-and-feel's. It is stored back so
    // that InternalPaint draws with the same painter whose glyph size is measured here.
    TcxCustomLookAndFeelPainterClass painter = vi->Painter ? vi->Painter : GetStyle()->GetLookAndFeel()->GetPainter();
    vi->Painter = painter;
    vi->GlyphSize = painter->RadioButtonSize();
    vi->DrawTextFlags = RadioButtonTextFlags(props->WordWrap());
    const int n = props->Items()->Count();
    // Emptied before the check for no items, so a view info used again does not keep cells of
    // items that are gone. Both lists grow together because InternalPaint reads Captions with the
    // index of a cell.
    vi->Cells.clear();
    vi->Captions.clear();
    if (n == 0)
        return;
    const TcxEditMetrics metrics = GetEditMetrics();
    for (int i = 0; i < n; ++i) {
        vi->Cells.push_back(GetButtonGroupCell(vi->ClientRect, metrics, props->GetColumnCount(),
                                               props->GetButtonsPerColumn(), i));
        vi->Captions.push_back(props->Items()->Items(i)->Caption());
    }
}

void TcxCustomRadioGroupViewData::EditValueToDrawValue(TcxCanvas*, const Variant& value,
                                                       TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = dynamic_cast<TcxCustomRadioGroupViewInfo*>(viewInfo);
    auto* props = dynamic_cast<TcxCustomRadioGroupProperties*>(Properties());
    if (!vi || !props)
        return;
    // A value that matches no item gives -1. In preview mode the index is 0 even without items,
    // which does no harm because it is only compared with the indexes of existing cells.
    vi->ItemIndex = PreviewMode ? 0 : props->GetRadioGroupItemIndex(value);
    if (GetPaintOptions().Contains(epoAutoHeight))
        vi->PaintOptions.Include(epoAutoHeight);
}

TcxEditMetrics GetRadioGroupEditMetrics(bool inplace, const TSize& glyph)
{
    TcxEditMetrics m;
    m.TextLeftOffset = 3;
    m.WidthCorrection = inplace ? -5 : -6;
    m.GlyphTextGap = 7;
    m.AutoWidthCorrection = inplace ? 1 : 6;
    m.ButtonLeftOffset = inplace ? 1 : 6;
    m.ColumnWidthCorrection = inplace ? -2 : -6;
    m.ColumnOffset = 0;
    m.GlyphWidth = glyph.cx;
    m.GlyphHeight = glyph.cy;
    return m;
}

TcxEditMetrics TcxCustomRadioGroupViewData::GetEditMetrics() const
{
    return GetRadioGroupEditMetrics(IsInplace(), GetStyle()->GetLookAndFeel()->GetPainter()->RadioButtonSize());
}

// Leaves the style's font selected in the canvas, and the callers count on that: their later
// TextExtent and TextWidth calls measure with it. "Zg" spans a capital and a descender.
int TcxCustomRadioGroupViewData::GetTextRowHeight(TcxCanvas* canvas)
{
    canvas->SetFont(GetStyle()->GetVisibleFont());
    return canvas->TextHeight("Zg") + GetEditContentDefaultOffsets().Top;
}

int TcxCustomRadioGroupViewData::GetButtonRowsHeight(TcxCanvas* canvas, int width)
{
    const int textRow = GetTextRowHeight(canvas);
    auto* props = dynamic_cast<TcxCustomRadioGroupProperties*>(Properties());
    const int n = props ? props->Items()->Count() : 0;
    if (n == 0)
        return textRow;
    const TcxEditMetrics m = GetEditMetrics();
    const TRect offsets = GetEditContentDefaultOffsets();
    const int columns = std::max(1, props->GetColumnCount());
    // Rounded up so that a partly filled last column still counts: 7 items in 3 columns give (7 +
    // 2) / 3 = 3 rows.
    const int per = std::max(1, (n + columns - 1) / columns);
    // The width left for text in one column. In place, 200 wide with 3 columns, side insets of 2
    // and a 13 pixel glyph: (200 - 5 - 2 - 2) / 3 = 63, less 13 and 3 leaves 47. The lower bound
    // of 1 keeps the wrapping width positive in a very narrow editor.
    const int t = std::max(1, (width + m.WidthCorrection - offsets.Left - offsets.Right -
                               (columns - 1) * m.ColumnOffset) / columns - m.GlyphWidth - m.TextLeftOffset);
    int rowHeight = textRow;
    if (props->WordWrap())
        for (int i = 0; i < n; ++i) {
            const std::string& caption = props->Items()->Items(i)->Caption();
            if (caption.empty())
                continue;
            TRect r{0, 0, t, 0};
            canvas->TextExtent(caption, r, cxtfLeft | cxtfTop | cxtfWordBreak | cxtfShowPrefix | cxtfCalcRect);
            // One tall caption raises every row, since the result is a single row height times the
            // number of rows.
            rowHeight = std::max(rowHeight, r.Height() + offsets.Top);
        }
    return rowHeight * per;
}

TSize TcxCustomRadioGroupViewData::InternalGetEditConstantPartSize(TcxCanvas* canvas, bool isInplace,
                                                                   const TcxEditSizeProperties& sizeProperties,
                                                                   TSize& minContentSize,
                                                                   TcxCustomEditViewInfo* viewInfo)
{
    TSize frame = TcxCustomEditViewData::InternalGetEditConstantPartSize(canvas, isInplace, sizeProperties,
                                                                        minContentSize, viewInfo);
    auto* props = dynamic_cast<TcxCustomRadioGroupProperties*>(Properties());
    if (!props || !canvas)
        return frame;
    const int n = props->Items()->Count();
    // A width of zero or more is fixed by the caller and returned unchanged, so only the height is
    // worked out; a negative one asks for the automatic width below.
    if (sizeProperties.Width >= 0)
        return {sizeProperties.Width, frame.cy + GetButtonRowsHeight(canvas, sizeProperties.Width)};
    // Has to come before the captions are measured, because it also selects the font that
    // TextWidth uses.
    const int textRow = GetTextRowHeight(canvas);
    if (n == 0)
        return {frame.cx, frame.cy + textRow};
    const TcxEditMetrics m = GetEditMetrics();
    const int columns = std::max(1, props->GetColumnCount());
    const int per = std::max(1, (n + columns - 1) / columns);
    int widest = 0;
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, canvas->TextWidth(props->Items()->Items(i)->Caption()));
    // Every column is as wide as the widest caption needs. With a widest caption of 40, a 13 pixel
    // glyph and 2 columns: (40 + 7 + 13) * 2 = 120, plus 1 in place or 6 in a control.
    const int width =
        (widest + m.GlyphTextGap + m.GlyphWidth) * columns + (columns - 1) * m.ColumnOffset + m.AutoWidthCorrection;
    return {frame.cx + width, frame.cy + std::max(m.GlyphHeight, textRow) * per};
}

// This class and the one from GetViewInfoClass belong together: the view data casts the view info
// to TcxCustomRadioGroupViewInfo and leaves it without cells or a checked item when the cast
// fails.
TcxCustomEditViewDataClass TcxCustomRadioGroupProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomRadioGroupViewData>();
}

TcxCustomEditViewInfoClass TcxCustomRadioGroupProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxCustomRadioGroupViewInfo>();
}

} // namespace cx
