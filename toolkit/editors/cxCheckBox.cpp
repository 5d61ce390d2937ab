// Check marks: the square per border style and state, sizes and offsets, the caption text, the
// mark mask, and the four value formats of per-item check states.
#include "toolkit/editors/cxCheckBox.h"

#include "platform/gdi/Draw.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxGraphicsPixels.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"

#include <algorithm>
#include <memory>

namespace cx {

namespace {

// Built on the first call of cxCheckMarkMask and released by the unit's Finalize. Callers get a
// plain pointer to it and must not free it.
std::unique_ptr<TBitmap> checkMarkMask;

// The mark is where the platform's unchecked and checked squares differ.
std::unique_ptr<TBitmap> BuildCheckMarkMask()
{
    const TSize size = TcxCustomLookAndFeelPainter::Class()->CheckButtonSize();
    TBitmap strip;
    cxDrawSystemCheckBoxes(strip);
    auto mask = std::make_unique<TBitmap>();
    mask->SetPixelFormat(pf24bit);
    mask->SetSize(size.cx, size.cy);
    TCanvas* source = strip.Canvas();
    TCanvas* target = mask->Canvas();
    // The unchecked square is the strip's first cell and the checked one its second, so with
    // 13-pixel cells column 4 is compared with column 17. Pixels that differ, the mark itself,
    // turn black and the others white.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            target->SetPixel(x, y, source->GetPixel(x, y) == source->GetPixel(x + size.cx, y) ? clWhite : clBlack);
    return mask;
}

// The count is tested first, and a count of zero or less makes the glyph unusable. That also
// guards the divisions by glyphCount in GetEditCheckSize and DrawGlyphCheck, which run only after
// this test.
bool IsUsableGlyph(TBitmap* glyph, int glyphCount) { return glyphCount > 0 && VerifyBitmap(glyph); }

bool IsFlatBorder(TcxEditBorderStyle style) { return style == ebsUltraFlat || style == ebsOffice11; }

TcxButtonState ButtonStateOf(TcxEditCheckState s)
{
    switch (s) {
    case ecsHot: return cxbsHot;
    case ecsPressed: return cxbsPressed;
    case ecsDisabled: return cxbsDisabled;
    default: return cxbsNormal;
    }
}

void DrawGlyphCheck(TcxCanvas* canvas, const TRect& r, TcxCheckBoxState state, TcxEditCheckState checkState,
                    TBitmap* glyph, int glyphCount, TColor backgroundColor, bool supportGrayed)
{
    // The glyph is a horizontal strip of equal cells: 78 pixels with 6 cells gives 13 each.
    const int cellWidth = glyph->GetWidth() / glyphCount;
    // A glyph with fewer cells than the index rule asks for shows its last cell instead of
    // reading past the strip.
    const int index = std::min(GetEditCheckGlyphIndex(state, checkState, supportGrayed, glyphCount), glyphCount - 1);
    TBitmap cell;
    // Assigning the glyph first gives the cell the glyph's bitmap settings. Its size and pixels
    // are then replaced by those of the one cell to show.
    cell.Assign(glyph);
    cell.SetSize(r.Right - r.Left, r.Bottom - r.Top);
    // The square is cut from the vertical middle of the strip: a 16-pixel glyph shown in 12 pixels
    // starts at row 2.
    const int top = (glyph->GetHeight() - (r.Bottom - r.Top)) / 2;
    cell.Canvas()->CopyRect({0, 0, r.Right - r.Left, r.Bottom - r.Top}, glyph->Canvas(),
                            cxRectBounds(index * cellWidth, top, r.Right - r.Left, r.Bottom - r.Top));
    // clNone is passed on as it is, because it marks a background that must not be painted; a real
    // colour is first turned into its RGB value.
    DrawGlyph(canvas, r.Left, r.Top, &cell, checkState != ecsDisabled,
              backgroundColor == TColor(clNone) ? backgroundColor : TColor(ColorToRGB(backgroundColor)));
}

TColor FlatFrameColor(TcxEditBorderStyle borderStyle, TcxEditCheckState checkState, bool isDesigning, bool focused)
{
    // The order matters. An Office 11 square at rest is caught first and gets the text colour;
    // then hot, pressed, focused or designed squares get the highlight. What is left, a disabled
    // square or an ultra-flat one at rest, gets the shadow colour. A disabled square is not
    // highlighted even while designing or focused.
    const bool office11 = borderStyle == ebsOffice11;
    if (office11 && checkState == ecsNormal && !isDesigning && !focused)
        return clBtnText;
    if (checkState == ecsHot || checkState == ecsPressed || (isDesigning && checkState != ecsDisabled) ||
        (checkState == ecsNormal && focused))
        return GetEditBorderHighlightColor(office11);
    return clBtnShadow;
}

void DrawCheckFrame(TcxCanvas* canvas, TRect& r, TcxEditBorderStyle borderStyle, TcxEditCheckState checkState,
                    TColor borderColor, TColor backgroundColor, bool drawBackground, bool isDesigning, bool focused)
{
    // The offset is 2 minus the border width, so the background ring and the frame together take
    // two pixels: a 1-pixel border gets a 1-pixel ring, a 2-pixel border none. The mark drawing
    // relies on this, as it starts two pixels inside the square.
    const int o = GetEditCheckBorderOffset(borderStyle, false, false, nullptr);
    if (drawBackground && o > 0)
        canvas->FrameRect(r, backgroundColor, o);
    // r belongs to the caller and is shrunk here, so a caller that still needs the full square
    // must pass a copy, as DrawEditCheck does.
    r = cxRectInflate(r, -o, -o);
    switch (borderStyle) {
    case ebsNone: break;
    case ebsSingle: canvas->FrameRect(r, borderColor, 1); break;
    case ebsThick: canvas->FrameRect(r, borderColor, 2); break;
    // The outer edge takes one pixel and the frame in the button's face colour the next, again two
    // in all.
    case ebsFlat:
        canvas->DrawEdge(r, true, true);
        r = cxRectInflate(r, -1, -1);
        canvas->FrameRect(r, clBtnFace);
        break;
    case ebs3D:
        canvas->DrawEdge(r, true, true);
        r = cxRectInflate(r, -1, -1);
        canvas->DrawComplexFrame(r, cl3DDkShadow, cl3DLight, cxBordersAll, 1);
        break;
    case ebsUltraFlat:
    case ebsOffice11: canvas->FrameRect(r, FlatFrameColor(borderStyle, checkState, isDesigning, focused)); break;
    }
}

void DrawFlatMark(TcxCanvas* canvas, const TRect& checkRect, TcxCheckBoxState state, TcxEditCheckState checkState,
                  TcxEditBorderStyle borderStyle, TcxCheckBoxNullValueShowingStyle nullStyle)
{
    // Stays inside the two border pixels that DrawCheckFrame has already painted.
    const TRect r = cxRectInflate(checkRect, -2, -2);
    const bool grayed = state == cbsGrayed;
    // Hot and pressed come before the inactive look, so a grayed square still lights up under the
    // mouse. The plain button face is left for disabled squares and for a grayed one shown as
    // inactive.
    TColor fill = clWindow;
    if (checkState == ecsHot || checkState == ecsPressed)
        fill = GetEditButtonHighlightColor(checkState == ecsPressed, borderStyle == ebsOffice11);
    else if (checkState == ecsDisabled || (grayed && nullStyle == nssInactive))
        fill = clBtnFace;
    canvas->FillRect(r, fill);
    // A grayed state shows a mark only in the nssGrayedChecked style; otherwise the fill alone
    // represents it.
    if (!(state == cbsChecked || (grayed && nullStyle == nssGrayedChecked)))
        return;
    TBitmap* mask = cxCheckMarkMask();
    canvas->SaveClipRegion();
    // The mask covers a whole square, border included, and is placed at checkRect's corner. The
    // clip keeps the blit off the border.
    canvas->IntersectClipRect(r);
    // The brush colour becomes the mark's colour: the text colour for an enabled checked square,
    // the shadow colour for a grayed or disabled one.
    canvas->SetBrushColor(state == cbsChecked && checkState != ecsDisabled ? clBtnText : clBtnShadow);
    canvas->WrappedCanvas()->RequiredState();   // the brush is the blit's pattern
    cxBitBlt(canvas->GetHandle(), mask->Canvas()->GetHandle(),
             cxRectBounds(checkRect.Left, checkRect.Top, mask->GetWidth(), mask->GetHeight()), {0, 0}, 0xB8074A);
    canvas->RestoreClipRegion();
}

} // namespace

// ---- sizes and offsets ------------------------------------------------------------------------

int GetEditCheckBorderOffset(TcxContainerBorderStyle borderStyle, bool nativeStyle, bool hasGlyph,
                             TcxCustomLookAndFeelPainterClass painter)
{
    // Native squares, glyphs and painters bring their whole look with them, so no space is kept
    // for a border around them.
    if (nativeStyle || hasGlyph || painter)
        return 0;
    return 2 - GetContainerBorderWidth(borderStyle);
}

int GetEditCheckBorderOffset(TcxEditBorderStyle borderStyle, bool nativeStyle, bool hasGlyph,
                             TcxCustomLookAndFeelPainterClass painter)
{
    // The style is converted by its numeric value, so the two enumerations must keep their common
    // members in the same order.
    return GetEditCheckBorderOffset(TcxContainerBorderStyle(borderStyle), nativeStyle, hasGlyph, painter);
}

int GetEditCheckBorderOffset(TcxLookAndFeelKind kind, bool nativeStyle, bool hasGlyph,
                             TcxCustomLookAndFeelPainterClass painter)
{
    if (nativeStyle || hasGlyph || painter)
        return 0;
    return 2 - GetContainerBorderWidth(kind);
}

TSize GetEditCheckSize(TcxCanvas*, bool nativeStyle, TBitmap* glyph, int glyphCount,
                       TcxCustomLookAndFeelPainterClass painter)
{
    // The choice goes glyph, painter, theme, standard square. DrawEditCheck also tries the glyph
    // before the painter; keep both orders alike, or the measured size will not fit what is drawn.
    if (IsUsableGlyph(glyph, glyphCount))
        return {glyph->GetWidth() / glyphCount, glyph->GetHeight()};
    if (painter)
        return painter->CheckButtonSize();
    if (AreVisualStylesMustBeUsed(nativeStyle, totButton))
        return TcxWinXPLookAndFeelPainter::Class()->CheckButtonSize();
    return TcxCustomLookAndFeelPainter::Class()->CheckButtonSize();
}

TRect GetEditCheckRect(const TRect& client, const TSize& check, TAlignment alignment, bool isInplace)
{
    // A standalone check box keeps a 2-pixel margin on all sides. Inside a cell only the side the
    // check is aligned to gives up 2 pixels, and a centred check none.
    TRect r = client;
    if (!isInplace)
        r = cxRectInflate(r, -2, -2);
    else if (alignment == taLeftJustify)
        r.Left += 2;
    else if (alignment == taRightJustify)
        r.Right -= 2;
    // The width is cut to the space available, but the height is not, so a check taller than the
    // client area sticks out above and below.
    const int w = std::min(check.cx, r.Width());
    // For a standalone client area of 100 by 21 and a 13-pixel check, r is 2 to 98 by 2 to 19 and
    // the top is 2 + (17 - 13) / 2 = 4. The left side is then 2 when left-justified, 85 when
    // right-justified and 43 when centred.
    const int top = r.Top + (r.Height() - check.cy) / 2;
    if (w < r.Width() && alignment == taLeftJustify)
        return cxRectBounds(r.Left, top, w, check.cy);
    if (w < r.Width() && alignment == taRightJustify)
        return cxRectBounds(r.Right - w, top, w, check.cy);
    return cxRectBounds(r.Left + (r.Width() - w) / 2, top, w, check.cy);
}

int GetEditCheckGlyphIndex(TcxCheckBoxState state, TcxEditCheckState checkState, bool supportGrayed, int glyphCount)
{
    // The number of cells per group: normally three (unchecked, checked, grayed), but two when
    // grayed is not supported and the count is even and no multiple of 3. Four cells then mean two
    // normal and two pressed ones, while six still count as two groups of three.
    const int c = !supportGrayed && glyphCount % 3 != 0 && glyphCount % 2 == 0 ? 2 : 3;
    int i = int(state);
    // Only the pressed state has a group of its own; hot and disabled use the normal cells. With
    // six cells, checked and pressed gives 1 + 3 = 4.
    if (checkState == ecsPressed)
        i += c;
    // A strip without pressed cells falls back to the normal ones: with three cells, index 4
    // becomes 4 % 3 = 1. An index inside the first group is returned even if the strip is shorter,
    // for example 1 for a single cell, so the caller must limit it as DrawGlyphCheck does.
    if (i < glyphCount || i <= c - 1)
        return i;
    return i % c;
}

// ---- drawing ----------------------------------------------------------------------------------

unsigned GetClassicCheckButtonFlags(TcxCheckBoxState state, TcxEditCheckState checkState,
                                    TcxEditBorderStyle borderStyle, TcxCheckBoxNullValueShowingStyle nullStyle)
{
    unsigned flags = 0;
    // Disabled squares carry the pushed flag for its button-face fill in DrawClassicCheckButton,
    // and the three-state flag, which dims the mark. A grayed one keeps its mark only in the
    // nssGrayedChecked style.
    if (checkState == ecsDisabled) {
        if (state == cbsUnchecked || (state == cbsGrayed && nullStyle != nssGrayedChecked))
            flags = cxDFCS_BUTTON3STATE | cxDFCS_INACTIVE | cxDFCS_PUSHED;
        else
            flags = cxDFCS_BUTTON3STATE | cxDFCS_PUSHED | cxDFCS_CHECKED;
    } else {
        // An enabled unchecked square leaves the flags at zero. A grayed one has the three-state
        // flag, so the mark that nssGrayedChecked adds comes out dimmed, while nssInactive adds
        // the button face and no mark.
        if (state == cbsChecked)
            flags = cxDFCS_CHECKED;
        else if (state == cbsGrayed)
            flags = cxDFCS_BUTTON3STATE | (nullStyle == nssInactive ? cxDFCS_INACTIVE : 0u) |
                    (nullStyle == nssGrayedChecked ? cxDFCS_CHECKED : 0u);
        if (checkState == ecsPressed)
            flags |= cxDFCS_PUSHED;
    }
    if (borderStyle != ebs3D)
        flags |= cxDFCS_FLAT;
    return flags;
}

void DrawClassicCheckButton(TcxCanvas* canvas, const TRect& bounds, unsigned flags)
{
    // The square: a sunken 3-D edge (or a 1-pixel shadow line when flat), a window-coloured face
    // (button face while pushed or inactive) and the mark, dimmed for the third state and for an
    // inactive square.
    const TRect inner = cxRectInflate(bounds, -2, -2);
    // DrawCheckFrame has already painted the two border pixels, and this clip preserves them. The
    // edge or line drawn next therefore falls outside the clip; what shows is the face and the
    // mark.
    canvas->SaveClipRegion();
    canvas->IntersectClipRect(inner);
    TRect r = bounds;
    if (flags & cxDFCS_FLAT) {
        canvas->FrameRect(r, clBtnShadow);
        r = cxRectInflate(r, -1, -1);
    } else {
        gdi::DrawEdge(*canvas->GetHandle(), r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    const bool dim = (flags & (cxDFCS_INACTIVE | cxDFCS_BUTTON3STATE)) != 0;
    canvas->FillRect(r, (flags & (cxDFCS_PUSHED | cxDFCS_INACTIVE)) ? clBtnFace : clWindow);
    if (flags & cxDFCS_CHECKED)
        cxDrawSystemCheckMark(canvas->WrappedCanvas(), inner, dim ? clBtnShadow : clWindowText);
    canvas->RestoreClipRegion();
}

void DrawEditCheck(TcxCanvas* canvas, const TRect& checkRect, TcxCheckBoxState state, TcxEditCheckState checkState,
                   TBitmap* glyph, int glyphCount, TcxEditBorderStyle borderStyle, bool nativeStyle,
                   TColor borderColor, TColor backgroundColor, bool drawBackground, bool isDesigning, bool focused,
                   bool supportGrayed, TcxCustomLookAndFeelPainterClass painter,
                   TcxCheckBoxNullValueShowingStyle nullValueShowingStyle)
{
    // From here on clNone tells the glyph path to leave the background alone.
    if (!drawBackground)
        backgroundColor = clNone;
    // Done before the paths split, so that glyph, painter and classic drawing all treat such a
    // null value as unchecked.
    if (state == cbsGrayed && nullValueShowingStyle == nssUnchecked)
        state = cbsUnchecked;
    if (IsUsableGlyph(glyph, glyphCount)) {
        DrawGlyphCheck(canvas, checkRect, state, checkState, glyph, glyphCount, backgroundColor, supportGrayed);
        return;
    }
    if (painter) {
        // The painter is given no background colour, so the area behind its button is filled here
        // first.
        if (drawBackground)
            canvas->FillRect(checkRect, backgroundColor);
        painter->DrawCheckButton(canvas, checkRect, ButtonStateOf(checkState), state);
        return;
    }
    // Themes never open here, so a native square takes the classic path.
    TRect r = checkRect;
    // The frame shrinks its own copy r. The mark routines get the full checkRect, because they
    // step over the border themselves.
    DrawCheckFrame(canvas, r, borderStyle, checkState, borderColor, backgroundColor, drawBackground, isDesigning,
                   focused);
    if (IsFlatBorder(borderStyle))
        DrawFlatMark(canvas, checkRect, state, checkState, borderStyle, nullValueShowingStyle);
    else
        DrawClassicCheckButton(canvas, checkRect,
                               GetClassicCheckButtonFlags(state, checkState, borderStyle, nullValueShowingStyle));
}

void DrawCheckBoxText(TcxCanvas* canvas, const std::string& text, TFont* font, TColor textColor, const TRect& r,
                      int drawTextFlags, bool enabled)
{
    // The font comes first: setting it afterwards would bring its own colour back and undo
    // textColor.
    canvas->SetFont(font);
    canvas->GetFont()->SetColor(textColor);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->DrawTexT(text, r, drawTextFlags, enabled);
    canvas->GetBrush()->SetStyle(bsSolid);
}

TBitmap* cxCheckMarkMask()
{
    // The mask is made on demand, so a call after Finalize builds a new one. A pointer obtained
    // before Finalize must not be used after it.
    if (!checkMarkMask)
        checkMarkMask = BuildCheckMarkMask();
    return checkMarkMask.get();
}

// ---- caption items ---------------------------------------------------------------------------

void TcxCaptionItem::Assign(TPersistent* source)
{
    // Copies the fields directly and reports one change for both, even when they are equal. A
    // source of another type goes to the base class.
    if (auto* item = dynamic_cast<TcxCaptionItem*>(source)) {
        caption_ = item->caption_;
        tag_ = item->tag_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TcxCaptionItem::SetCaption(const std::string& value)
{
    // Setting the same caption again causes no notification, unlike Assign.
    if (caption_ != value) {
        caption_ = value;
        Changed(false);
    }
}

// ---- values -----------------------------------------------------------------------------------

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One or more decimal digits, never above 2147483647.
bool ReadNumber(const std::u16string& s, size_t& pos, int& n)
{
    // On failure pos may already have moved past some digits, so callers have to give up instead
    // of trying another reading at the same place.
    if (pos >= s.size() || !IsDigit(s[pos]))
        return false;
    n = 0;
    for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
        const int d = s[pos] - u'0';
        // Tested before multiplying, so that n cannot overflow: 214748364 followed by 7 gives
        // exactly 2147483647, while a following 8 is refused.
        if (n > 214748364 || (n == 214748364 && d > 7))
            return false;
        n = n * 10 + d;
    }
    return true;
}

// Null is accepted as well as text, because it reads as an empty string and so means that nothing
// is checked.
bool IsTextOrNull(const Variant& v) { return v.IsNull() || VarIsStr(v); }

// One caption read from a value; checked is false for the part before the semicolon, which lists
// the grayed items.
struct CaptionEntry {
    std::u16string caption;
    bool checked;
};

bool ReadCaptions(const std::u16string& s, std::vector<CaptionEntry>& entries)
{
    // Each entry is a length, a colon and that many UTF-16 units. "3:Red;4:Blue" gives Red as
    // grayed and Blue as checked, and ";3:Red" has checked entries only. An empty string fails
    // here, so the caller deals with it beforehand.
    size_t pos = 0;
    bool checkedPart = false;
    while (true) {
        // The semicolon is accepted once. A second one is left for ReadNumber, which fails on it,
        // and so does a semicolon with no entry after it.
        if (!checkedPart && pos < s.size() && s[pos] == u';') {
            checkedPart = true;
            ++pos;
        }
        int n = 0;
        if (!ReadNumber(s, pos, n) || pos >= s.size() || s[pos] != u':')
            return false;
        ++pos;
        // Comparing with the remaining length avoids adding to pos. Because the length decides
        // where a caption ends, captions may themselves contain digits, colons and semicolons.
        if (s.size() - pos < size_t(n))
            return false;
        entries.push_back({s.substr(pos, size_t(n)), checkedPart});
        pos += size_t(n);
        if (pos == s.size())
            return true;
    }
}

bool CaptionsToStates(const Variant& value, IcxCheckItems* items, TcxCheckStates& states)
{
    if (!IsTextOrNull(value))
        return false;
    const std::u16string s = Utf8ToUtf16(VarToStr(value));
    // An empty value is valid and leaves the states as CalculateCheckStates set them, all
    // unchecked.
    if (s.empty())
        return true;
    std::vector<CaptionEntry> entries;
    if (!ReadCaptions(s, entries))
        return false;
    // The sort is stable, so equal captions keep their order in the value, grayed ones before
    // checked ones.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CaptionEntry& a, const CaptionEntry& b) { return a.caption < b.caption; });
    // Each item takes the first entry with its caption, ignoring case, and removes it, so items
    // sharing a caption use up one entry each. With two items named A, the value "1:A;1:A" makes
    // the first grayed and the second checked.
    for (int i = 0; i < int(states.size()); ++i) {
        const std::string caption = items->GetCaption(i);
        auto it = std::find_if(entries.begin(), entries.end(), [&](const CaptionEntry& e) {
            return AnsiSameText(Utf16ToUtf8(e.caption), caption);
        });
        if (it == entries.end())
            continue;
        states[size_t(i)] = it->checked ? cbsChecked : cbsGrayed;
        entries.erase(it);
    }
    // An entry left over names no item, or more items of that caption than there are, and makes
    // the whole value invalid.
    return entries.empty();
}

bool IndicesToStates(const Variant& value, TcxCheckStates& states)
{
    if (!IsTextOrNull(value))
        return false;
    const std::u16string s = Utf8ToUtf16(VarToStr(value));
    size_t pos = 0;
    bool checkedPart = false;
    // Indices before the semicolon are grayed and those after it checked: "0,2;5" grays items 0
    // and 2 and checks item 5. An index given twice keeps its later state.
    while (pos < s.size()) {
        if (!checkedPart && s[pos] == u';') {
            checkedPart = true;
            ++pos;
        }
        int index = 0;
        // An index at or beyond the item count rejects the whole value; states already set are
        // cleared by CalculateCheckStates.
        if (!ReadNumber(s, pos, index) || index >= int(states.size()))
            return false;
        states[size_t(index)] = checkedPart ? cbsChecked : cbsGrayed;
        // The comma is skipped when present and not demanded, so one at the very end is accepted
        // too.
        if (pos < s.size() && s[pos] == u',')
            ++pos;
    }
    return true;
}

bool IntegerToStates(const Variant& value, TcxCheckStates& states)
{
    if (!(VarIsNumericEx(value) || VarIsStr(value) || VarIsDate(value) || value.IsNull()))
        return false;
    // Null keeps this zero, which means all unchecked. Text must be a whole number, and other
    // accepted types are converted, with a failed conversion reported as false instead of an
    // exception.
    std::int64_t bits = 0;
    if (VarIsStr(value)) {
        if (!TryStrToInt64(VarToStr(value), bits))
            return false;
    } else if (!value.IsNull()) {
        try {
            bits = value.ToInt64();
        } catch (const Exception&) {
            return false;
        }
    }
    // Bit i stands for item i: the value 5 checks items 0 and 2. Items from 64 on are unchecked,
    // and the i < 64 test must stay in front because shifting a 64-bit value by 64 or more is
    // undefined.
    for (size_t i = 0; i < states.size(); ++i)
        states[i] = i < 64 && (std::uint64_t(bits) >> i & 1) ? cbsChecked : cbsUnchecked;
    return true;
}

bool StatesStringToStates(const Variant& value, TcxCheckStates& states)
{
    if (!IsTextOrNull(value))
        return false;
    const std::string s = VarToStr(value);
    // One character per item: "021" means unchecked, grayed, checked. A shorter string leaves the
    // remaining items unchecked, and characters beyond the last item are not looked at.
    const size_t n = std::min(s.size(), states.size());
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '2')
            return false;
        states[i] = TcxCheckBoxState(s[i] - '0');
    }
    return true;
}

} // namespace

void CalculateCheckStatesValue(const TcxCheckStates& checkStates, IcxCheckItems* items,
                               TcxCheckStatesValueFormatEx valueFormat, Variant& value)
{
    // The custom format has no rule here, so its value stays null.
    value = Variant::MakeNull();
    const int count = int(checkStates.size());
    switch (valueFormat) {
    case cvfCaptions:
    case cvfIndices: {
        std::string grayed, checked;
        for (int i = 0; i < count; ++i) {
            if (checkStates[size_t(i)] == cbsUnchecked)
                continue;
            // Items are collected in two lists while walking in index order, because the value
            // holds all grayed items before the checked ones.
            std::string& part = checkStates[size_t(i)] == cbsGrayed ? grayed : checked;
            if (valueFormat == cvfCaptions) {
                const std::string caption = items->GetCaption(i);
                // The length counts UTF-16 units although the text itself is UTF-8, matching
                // ReadCaptions, which measures after conversion. A caption with one accented
                // letter may take more bytes than its length says.
                part += std::to_string(Utf8ToUtf16(caption).size()) + ":" + caption;
            } else {
                part += (part.empty() ? "" : ",") + std::to_string(i);
            }
        }
        // The semicolon is written only when something is checked: item 1 alone gives "1" when
        // grayed and ";1" when checked.
        value = checked.empty() ? grayed : grayed + ";" + checked;
        break;
    }
    case cvfInteger: {
        // One bit per item leaves no room for grayed, which is stored as unchecked, nor for items
        // from 64 on. Bit 63 makes the stored number negative; IntegerToStates converts it back to
        // unsigned and recovers it.
        std::uint64_t bits = 0;
        for (int i = 0; i < std::min(count, 64); ++i)
            if (checkStates[size_t(i)] == cbsChecked)
                bits |= std::uint64_t(1) << i;
        value = Variant(std::int64_t(bits));
        break;
    }
    case cvfStatesString: {
        std::string s;
        for (TcxCheckBoxState st : checkStates)
            s += char('0' + int(st));
        value = s;
        break;
    }
    case cvfCustom: break;
    }
}

bool CalculateCheckStates(const Variant& value, IcxCheckItems* items, TcxCheckStatesValueFormatEx valueFormat,
                          TcxCheckStates& checkStates)
{
    // The caption, index and string readers set only the items they find, so they depend on this
    // size and on the unchecked start.
    checkStates.assign(size_t(items->GetCount()), cbsUnchecked);
    bool ok = false;
    switch (valueFormat) {
    case cvfCaptions: ok = CaptionsToStates(value, items, checkStates); break;
    case cvfIndices: ok = IndicesToStates(value, checkStates); break;
    case cvfInteger: ok = IntegerToStates(value, checkStates); break;
    case cvfStatesString: ok = StatesStringToStates(value, checkStates); break;
    case cvfCustom: break;
    }
    // A reader can fail halfway with some states already set. Clearing them means a failed call
    // leaves all items unchecked, never a partial result. The custom format also ends here.
    if (!ok)
        std::fill(checkStates.begin(), checkStates.end(), cbsUnchecked);
    return ok;
}

// ---- component streams -----------------------------------------------------------------------------

namespace {
// What a check box stores in a component stream: its state (kept while the box is read and taken
// when loading ends), its caption and the properties a stream can carry.
const bool checkBoxPropsRegistered = [] {
    using P = TcxCustomCheckBoxProperties;
    auto flag = [](const char* name, bool (P::*get)() const, void (P::*set)(bool)) {
        TPropInfo p = PublishedProp<P, bool>(name, tkEnumeration, get, set);
        p.EnumNames = {"False", "True"};
        p.HasDefault = true;
        return p;
    };
    // The display texts are plain string members without a setter, so writing one must call
    // Changed itself. The member pointer and the resource pointer are captured by value because
    // the accessors outlive this call.
    auto display = [](const char* name, std::string P::*text, const TResStringRec* standard) {
        TPropInfo p;
        p.Name = name;
        p.Kind = tkString;
        p.Get = [text](TObject* o) { return Variant(static_cast<P*>(o)->*text); };
        p.Set = [text](TObject* o, const Variant& v) {
            static_cast<P*>(o)->*text = v.ToString();
            static_cast<P*>(o)->Changed();
        };
        // A text equal to the current resource string is not stored, so a box with standard texts
        // picks up the resource strings in force where it is loaded.
        p.Stored = [text, standard](TObject* o) { return static_cast<P*>(o)->*text != cxGetResourceString(standard); };
        return p;
    };
    // A property at its declared default is left out of the stream. The default given here must
    // therefore equal the value a new properties object starts with, or a reloaded box would
    // differ from the saved one.
    auto glyphCount = PublishedProp<P, int>("GlyphCount", tkInteger, &P::GlyphCount, &P::SetGlyphCount);
    glyphCount.HasDefault = true;
    glyphCount.Default = 6;
    auto nullStyle =
        PublishedProp<P, TcxCheckBoxNullValueShowingStyle>("NullStyle", tkEnumeration, &P::NullStyle, &P::SetNullStyle);
    nullStyle.EnumNames = {"nssUnchecked", "nssInactive", "nssGrayedChecked"};
    nullStyle.HasDefault = true;
    nullStyle.Default = nssGrayedChecked;
    // The accessors are those of the custom base class, but the names are registered for the
    // published class.
    RegisterPublishedProperties(TcxCheckBoxProperties::StaticClass(),
                                {flag("AllowGrayed", &P::AllowGrayed, &P::SetAllowGrayed),
                                 display("DisplayChecked", &P::DisplayChecked, &cxSEditCheckBoxChecked),
                                 display("DisplayGrayed", &P::DisplayGrayed, &cxSEditCheckBoxGrayed),
                                 display("DisplayUnchecked", &P::DisplayUnchecked, &cxSEditCheckBoxUnchecked),
                                 flag("FullFocusRect", &P::FullFocusRect, &P::SetFullFocusRect), glyphCount,
                                 flag("MultiLine", &P::MultiLine, &P::SetMultiLine), nullStyle,
                                 flag("UseAlignmentWhenInplace", &P::UseAlignmentWhenInplace,
                                      &P::SetUseAlignmentWhenInplace)});

    using C = TcxCustomCheckBox;
    auto state = PublishedProp<C, TcxCheckBoxState>("State", tkEnumeration, &C::State, &C::SetState);
    state.EnumNames = {"cbsUnchecked", "cbsChecked", "cbsGrayed"};
    state.HasDefault = true;
    state.Default = cbsUnchecked;
    RegisterPublishedProperties(
        TcxCheckBox::StaticClass(),
        {PublishedProp<TControl, const std::string&>("Caption", tkString, &TControl::Caption, &TControl::SetCaption),
         PublishedObjectProp<TcxCheckBox, TcxCheckBoxProperties>("Properties", &TcxCheckBox::Properties), state});
    return true;
}();
} // namespace

namespace cxCheckBoxUnit {

namespace {
TcxEditKindUnit<TcxCheckBoxProperties, TcxFilterCheckBoxHelper> unit;
}

void Initialize()
{
    // The mask is requested as part of the unit's start-up, so that later drawing finds it ready;
    // cxCheckMarkMask would otherwise build it at the first use.
    unit.Initialize("CheckBox|Represents a check box control that allows selecting an option", TcxNoUnitStep{},
                    [] { cxCheckMarkMask(); });
}

// Releases the bitmap explicitly instead of leaving it to static destruction.
void Finalize() { unit.Finalize([] { checkMarkMask.reset(); }); }

} // namespace cxCheckBoxUnit

} // namespace cx
