// The painter base: cell content, headers and header-control sections, sorting marks, footers,
// the filter panel and its buttons, indicators and the calendar's month header.
#include "toolkit/core/cxLookAndFeelPainters.h"

#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGeometry.h"

using namespace cx;

namespace {

// Builds the flag word handed to DrawTexT. Both enums index their lookup tables directly, so enum
// order and table order must stay in step. Word wrapping and single-line layout exclude each
// other, while the end ellipsis can be added to either.
int TextFlags(TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis)
{
    return cxAlignmentsHorz[alignHorz] | cxAlignmentsVert[alignVert] | (multiLine ? cxtfWordBreak : cxtfSingleLine) |
           (showEndEllipsis ? cxtfEndEllipsis : 0);
}

// A null font means "keep what the canvas has", yet the colour is still applied. The colour is set
// last so that it wins over whatever colour came with the font.
void SetFontAndColor(TcxCanvas* canvas, TFont* font, TColor color)
{
    if (font)
        canvas->SetFont(font);
    canvas->GetFont()->SetColor(color);
}

// The six indicator pictures, 10 x 9 each, one row a string ('#' ink): arrow, edit (a pencil
// stroke), insert (a star), multi-dot, multi-arrow and filter (a funnel). They stand for the
// indicator bitmaps; drawn in the window-text colour.
const char* const indicatorPictures[6][9] = {
    {"..........", "...#......", "...##.....", "...###....", "...####...", "...###....", "...##.....", "...#......",
     ".........."},
    {"..........", "......##..", ".....#.#..", "....#.#...", "...#.#....", "..#.#.....", "..##......", "..#.......",
     ".........."},
    {"..........", "....#.....", ".#..#..#..", "..#.#.#...", "...###....", "..#.#.#...", ".#..#..#..", "....#.....",
     ".........."},
    {"..........", "..........", "..##..##..", "..##..##..", "..........", "..##..##..", "..##..##..", "..........",
     ".........."},
    {"..........", "#.........", "##........", "###.##.##.", "####.#.##.", "###.##.##.", "##........", "#.........",
     ".........."},
    {"..........", ".#######..", "..#####...", "...###....", "...###....", "...###....", "...##.....", "...#......",
     ".........."},
};
// These must match the picture table above: each row string has 10 characters and each picture 9
// rows. DrawIndicatorImage uses them both to centre a picture and to bound its loops over the
// table.
constexpr int indicatorWidth = 10, indicatorHeight = 9;

} // namespace

// The flag chooses the source, not the image pointer. The colour counts only when bitmap is false,
// and with bitmap true and a null image nothing is painted, so the old pixels stay.
void TcxCustomLookAndFeelPainter::DrawBackground(TcxCanvas* canvas, const TRect& r, bool bitmap, TColor color,
                                                 TBitmap* image) const
{
    if (!bitmap)
        canvas->FillRect(r, color);
    else if (image)
        canvas->FillRect(r, image);
}

void TcxCustomLookAndFeelPainter::DrawGroupByBox(TcxCanvas* canvas, const TRect& r, bool bitmap, TColor color,
                                                 TBitmap* image) const
{
    DrawBackground(canvas, r, bitmap, color, image);
}

void TcxCustomLookAndFeelPainter::DrawFilterPanel(TcxCanvas* canvas, const TRect& r, bool bitmap, TColor color,
                                                  TBitmap* image) const
{
    DrawBackground(canvas, r, bitmap, color, image);
}

// Shared by headers, footer cells and indicators, which compute the two rectangles themselves. The
// background fills bounds while the text is laid out in textArea. The state and the last flag are
// ignored at this level.
void TcxCustomLookAndFeelPainter::DrawContent(TcxCanvas* canvas, const TRect& bounds, const TRect& textArea, int,
                                              TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                              bool showEndEllipsis, const std::string& text, TFont* font,
                                              TColor textColor, TColor bkColor,
                                              const TcxDrawBackgroundEvent& onDrawBackground, bool) const
{
    // The handler's result tells whether it painted the background. On false, or with no handler
    // assigned, the plain fill takes over.
    if (!onDrawBackground.Assigned() || !onDrawBackground(canvas, bounds))
        canvas->FillRect(bounds, bkColor);
    // Leaving here keeps the canvas's font and brush untouched, which lets callers without text
    // pass a null font and clNone.
    if (text.empty())
        return;
    // A clear brush keeps the text output from filling a box behind the characters, which would
    // cover a background painted by the handler. The style goes back to solid afterwards, whatever
    // it was before.
    canvas->GetBrush()->SetStyle(bsClear);
    SetFontAndColor(canvas, font, textColor);
    canvas->DrawTexT(text, textArea, TextFlags(alignHorz, alignVert, multiLine, showEndEllipsis), true);
    canvas->GetBrush()->SetStyle(bsSolid);
}

// ---- headers ----

void TcxCustomLookAndFeelPainter::DrawHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                             TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                                             TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                             bool showEndEllipsis, const std::string& text, TFont* font,
                                             TColor textColor, TColor bkColor,
                                             const TcxDrawBackgroundEvent& onDrawBackground, bool, bool) const
{
    // The border takes the outer edge, and the content fills only what HeaderContentBounds leaves
    // inside it. Both calls must get the same borders, or the fill would cover a drawn edge or
    // leave an unpainted strip.
    DrawHeaderBorder(canvas, bounds, neighbors, borders);
    // The text area goes through as it came, so the caller must already have kept it clear of the
    // borders.
    DrawContent(canvas, HeaderContentBounds(bounds, borders), textAreaBounds, state, alignHorz, alignVert, multiLine,
                showEndEllipsis, text, font, textColor, bkColor, onDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::DrawHeaderEx(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                               TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                                               TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                               bool showEndEllipsis, const std::string& text, TFont* font,
                                               TColor textColor, TColor bkColor,
                                               const TcxDrawBackgroundEvent& onDrawBackground) const
{
    DrawHeader(canvas, bounds, textAreaBounds, neighbors, borders, state, alignHorz, alignVert, multiLine,
               showEndEllipsis, text, font, textColor, bkColor, onDrawBackground, false, false);
}

// Marks the header as pressed by inverting the pixels already there, so the header has to be drawn
// first. A second call on the same rectangle restores the original look.
void TcxCustomLookAndFeelPainter::DrawHeaderPressed(TcxCanvas* canvas, const TRect& r) const { canvas->InvertRect(r); }

// Grows the rectangle by one border width on each side where a border is asked for but
// HeaderBorders does not grant one for these neighbours. With a border size of 1 and only the left
// side in that position, a header from 10 to 60 becomes 9 to 60.
TRect TcxCustomLookAndFeelPainter::HeaderBounds(const TRect& bounds, TcxNeighbors neighbors,
                                                TcxBorders borders) const
{
    // Set difference on bit masks: what remains are the requested borders that
    // HeaderBorders(neighbors) does not contain.
    const TcxBorders outer = borders & ~HeaderBorders(neighbors);
    const int size = HeaderBorderSize();
    TRect r = bounds;
    if (outer & cxBorder(bLeft))
        r.Left -= size;
    if (outer & cxBorder(bTop))
        r.Top -= size;
    if (outer & cxBorder(bRight))
        r.Right += size;
    if (outer & cxBorder(bBottom))
        r.Bottom += size;
    return r;
}

// Works inwards where HeaderBounds works outwards: each side that has a border loses one border
// width, and a side without one keeps its edge. A 50 x 20 header at the origin with left and top
// borders of size 1 gives {1, 1, 50, 20}.
TRect TcxCustomLookAndFeelPainter::HeaderContentBounds(const TRect& bounds, TcxBorders borders) const
{
    const int size = HeaderBorderSize();
    TRect r = bounds;
    if (borders & cxBorder(bLeft))
        r.Left += size;
    if (borders & cxBorder(bTop))
        r.Top += size;
    if (borders & cxBorder(bRight))
        r.Right -= size;
    if (borders & cxBorder(bBottom))
        r.Bottom -= size;
    return r;
}

// Font height plus the top and bottom borders plus 4 pixels of padding. A font height of 13 with a
// border size of 1 gives 13 + 2 + 4 = 19. Both borders are counted whether or not they are drawn.
int TcxCustomLookAndFeelPainter::HeaderHeight(int fontHeight) const { return fontHeight + 2 * HeaderBorderSize() + 4; }

// Measures with the given font, or with the canvas's current one when font is null. A given font
// stays selected on the canvas afterwards. For text 50 wide with both side borders of size 1 the
// result is 50 + 4 + 1 + 1 = 56.
int TcxCustomLookAndFeelPainter::HeaderWidth(TcxCanvas* canvas, TcxBorders borders, const std::string& text,
                                             TFont* font) const
{
    if (font)
        canvas->SetFont(font);
    // A right border counts like a left one: both take room from the text.
    int width = canvas->TextWidth(text) + 4;
    if (borders & cxBorder(bLeft))
        width += HeaderBorderSize();
    if (borders & cxBorder(bRight))
        width += HeaderBorderSize();
    return width;
}

// The width is a fixed 16, whatever the mark's own width, while the height follows
// SortingMarkSize.
TSize TcxCustomLookAndFeelPainter::SortingMarkAreaSize() const { return {16, SortingMarkSize().cy}; }

void TcxCustomLookAndFeelPainter::DrawHeaderControlSection(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds, TcxNeighbors, TcxBorders borders,
    TcxButtonState state, TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
    const std::string& text, TFont* font, TColor textColor, TColor bkColor) const
{
    // The border depends on the state, and HeaderControlSectionContentBounds asks for the border
    // size of that same state, so the fill starts where the border ends. The neighbours are not
    // used here.
    DrawHeaderControlSectionBorder(canvas, bounds, borders, state);
    DrawHeaderControlSectionContent(canvas, HeaderControlSectionContentBounds(bounds, state), textAreaBounds, state,
                                    alignHorz, alignVert, multiLine, showEndEllipsis, text, font, textColor, bkColor);
}

void TcxCustomLookAndFeelPainter::DrawHeaderControlSectionContent(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds, TcxButtonState state, TAlignment alignHorz,
    TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis, const std::string& text, TFont* font,
    TColor textColor, TColor bkColor) const
{
    canvas->FillRect(bounds, bkColor);
    // The pressed shift is applied here, once. DrawHeaderControlSectionText gets the final
    // rectangle and must not shift it again.
    DrawHeaderControlSectionText(canvas, HeaderControlSectionTextAreaBounds(textAreaBounds, state), state, alignHorz,
                                 alignVert, multiLine, showEndEllipsis, text, font, textColor);
}

void TcxCustomLookAndFeelPainter::DrawHeaderControlSectionText(TcxCanvas* canvas, const TRect& r,
                                                               TcxButtonState state, TAlignment alignHorz,
                                                               TcxAlignmentVert alignVert, bool multiLine,
                                                               bool showEndEllipsis, const std::string& text,
                                                               TFont* font, TColor textColor) const
{
    const int flags = TextFlags(alignHorz, alignVert, multiLine, showEndEllipsis);
    // Sets font and colour anew on each pass, because the disabled look draws the same text twice
    // in different colours. Empty text draws nothing and leaves the font alone.
    auto draw = [&](const TRect& where, TColor color) {
        if (text.empty())
            return;
        SetFontAndColor(canvas, font, color);
        canvas->DrawTexT(text, where, flags, true);
    };
    canvas->GetBrush()->SetStyle(bsClear);
    if (state == cxbsDisabled) {
        // Disabled text looks engraved: a highlight copy one pixel right and down first, then the
        // shadow-coloured text over it. In the other order the highlight would cover parts of the
        // text. The caller's textColor is not used in this state.
        draw(cxRectOffset(r, 1, 1), clBtnHighlight);
        draw(r, clBtnShadow);
    } else
        draw(r, textColor);
    canvas->GetBrush()->SetStyle(bsSolid);
}

TRect TcxCustomLookAndFeelPainter::HeaderControlSectionTextAreaBounds(const TRect& bounds, TcxButtonState state) const
{
    // A pressed section moves its text one pixel right and down without changing its size, so {2,
    // 2, 50, 18} becomes {3, 3, 51, 19}.
    return state == cxbsPressed ? cxRectOffset(bounds, 1, 1) : bounds;
}

TRect TcxCustomLookAndFeelPainter::HeaderControlSectionContentBounds(const TRect& bounds, TcxButtonState state) const
{
    return cxRectInflate(bounds, -HeaderControlSectionBorderSize(state), -HeaderControlSectionBorderSize(state));
}

void TcxCustomLookAndFeelPainter::DrawHeaderSeparator(TcxCanvas* canvas, const TRect& bounds, int indent,
                                                      TColor color, const TcxViewParams& viewParams) const
{
    // Three strips side by side: the two ends get the view's look and the middle gets the
    // separator colour. For bounds from 0 to 50 and an indent of 4 they are 0-4, 46-50 and 4-46,
    // with neither gap nor overlap.
    canvas->FillRect({bounds.Left, bounds.Top, bounds.Left + indent, bounds.Bottom}, viewParams);
    canvas->FillRect({bounds.Right - indent, bounds.Top, bounds.Right, bounds.Bottom}, viewParams);
    canvas->FillRect({bounds.Left + indent, bounds.Top, bounds.Right - indent, bounds.Bottom}, color);
}

// Draws the mark as one continuous pen path around a triangle, centred in r. The right edge uses
// color2 and the left edge color1. The base takes color2 when ascending and color1 when
// descending, which gives the two directions consistent light and shade.
void TcxCustomLookAndFeelPainter::DrawSortingArrow(TcxCanvas* canvas, const TRect& r, TColor color1, TColor color2,
                                                   bool ascending) const
{
    const TSize size = SortingMarkSize();
    // The sign d flips the drawing vertically: y is the apex row, and the base lies h - 1 rows
    // from it in direction d.
    const int w = size.cx, h = size.cy, d = ascending ? 1 : -1;
    int x = (r.Left + r.Right) / 2;
    // An even width has two middle columns. x becomes the left one, and x + half - hl is the right
    // one. For r from 0 to 16 and a mark 8 wide, x is 7 and the right apex column is 8.
    if (w % 2 == 0)
        --x;
    // Both directions cover the same rows. For r from 0 to 15 and a mark 7 high, ascending starts
    // at 4 and runs down to 10, while descending starts at 10 and runs up to 4.
    const int y = ascending ? (r.Top + r.Bottom - h) / 2 : (r.Top + r.Bottom + h) / 2 - 1;
    const int half = w / 2, hl = w % 2 == 0 ? half - 1 : half;
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetColor(color2);
    canvas->MoveTo(x + half, y + (h - 2) * d);
    canvas->LineTo(x + half - hl, y);
    canvas->LineTo(x + half, y + (h - 1) * d);
    // The colour change has to fall before the base line when descending and after it when
    // ascending. That is why the same statement stands on both sides of the LineTo that draws the
    // base.
    if (!ascending)
        pen->SetColor(color1);
    canvas->LineTo(x - hl, y + (h - 1) * d);
    if (ascending)
        pen->SetColor(color1);
    canvas->LineTo(x, y);
    canvas->LineTo(x - hl, y + (h - (w % 2)) * d);
}

// ---- footers ----

void TcxCustomLookAndFeelPainter::DrawFooterCell(TcxCanvas* canvas, const TRect& bounds, TAlignment alignHorz,
                                                 TcxAlignmentVert alignVert, bool multiLine, const std::string& text,
                                                 TFont* font, TColor textColor, TColor bkColor,
                                                 const TcxDrawBackgroundEvent& onDrawBackground) const
{
    // The border takes the whole cell, and the content call then fills only inside it.
    // DrawFooterCellContent gets the same outer bounds and takes off the border itself, so callers
    // must not shrink them first.
    DrawFooterCellBorder(canvas, bounds);
    DrawFooterCellContent(canvas, bounds, alignHorz, alignVert, multiLine, text, font, textColor, bkColor,
                          onDrawBackground);
}

void TcxCustomLookAndFeelPainter::DrawFooterCellContent(TcxCanvas* canvas, const TRect& bounds, TAlignment alignHorz,
                                                        TcxAlignmentVert alignVert, bool multiLine,
                                                        const std::string& text, TFont* font, TColor textColor,
                                                        TColor bkColor,
                                                        const TcxDrawBackgroundEvent& onDrawBackground) const
{
    DrawContent(canvas, FooterCellContentBounds(bounds), FooterCellTextAreaBounds(bounds), 0, alignHorz, alignVert,
                multiLine, false, text, font, textColor, bkColor, onDrawBackground, true);
}

TRect TcxCustomLookAndFeelPainter::FooterCellContentBounds(const TRect& r) const
{
    return cxRectInflate(r, -FooterCellBorderSize(), -FooterCellBorderSize());
}

// Lies 2 pixels inside the content area on each side. With a border size of 1, a cell {0, 0, 60,
// 20} has the content {1, 1, 59, 19} and the text area {3, 3, 57, 17}.
TRect TcxCustomLookAndFeelPainter::FooterCellTextAreaBounds(const TRect& r) const
{
    return cxRectInflate(FooterCellContentBounds(r), -2, -2);
}

void TcxCustomLookAndFeelPainter::DrawFooterBorderEx(TcxCanvas* canvas, const TRect& r, TcxBorders) const
{
    // Splits r from the top: the separator gets the first FooterSeparatorSize() rows and the
    // footer border everything below. The borders argument has no effect at this level.
    const int size = FooterSeparatorSize();
    DrawFooterSeparator(canvas, {r.Left, r.Top, r.Right, r.Top + size});
    DrawFooterBorder(canvas, {r.Left, r.Top + size, r.Right, r.Bottom});
}

void TcxCustomLookAndFeelPainter::DrawFooterSeparator(TcxCanvas* canvas, const TRect& r) const
{
    canvas->FillRect(r, FooterSeparatorColor());
}

void TcxCustomLookAndFeelPainter::DrawFooterContent(TcxCanvas* canvas, const TRect& r,
                                                    const TcxViewParams& viewParams) const
{
    if (!cxRectIsEmpty(r))
        canvas->FillRect(r, viewParams);
}

void TcxCustomLookAndFeelPainter::DrawFooterPanel(TcxCanvas* canvas, const TRect& bounds,
                                                  const TcxViewParams& viewParams, TcxBorders borders) const
{
    // The save must come before the scope object, so that the restore it runs on leaving always
    // has a matching save. Clipping keeps the content and border drawing inside bounds.
    canvas->SaveClipRegion();
    const vcl::UndoScope restore(vcl::Unwatched(), [canvas] { canvas->RestoreClipRegion(); });
    canvas->IntersectClipRect(bounds);
    // The content goes first because it fills the whole of bounds. The separator and border are
    // then drawn over its edges.
    DrawFooterContent(canvas, bounds, viewParams);
    DrawFooterBorderEx(canvas, bounds, borders);
}

// ---- filter parts ----

void TcxCustomLookAndFeelPainter::DrawFilterActivateButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                           bool checked) const
{
    DrawCheckButton(canvas, r, state, checked);
}

void TcxCustomLookAndFeelPainter::DrawFilterCloseButton(TcxCanvas* canvas, const TRect& bounds,
                                                        TcxButtonState state) const
{
    DrawButtonBorder(canvas, bounds, state);
    // The inset uses the border size of the normal state whatever the actual state is, so the area
    // holding the cross keeps its size and place when the button is hot or pressed.
    const TRect r = cxRectInflate(bounds, -ButtonBorderSize(cxbsNormal), -ButtonBorderSize(cxbsNormal));
    canvas->FillRect(r, ButtonColor(state));
    DrawButtonCross(canvas, r, ButtonSymbolColor(state, clDefault), ButtonSymbolState(state));
}

// ---- indicators ----

void TcxCustomLookAndFeelPainter::DrawIndicatorItem(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind,
                                                    TColor color, const TcxDrawBackgroundEvent& onDrawBackground) const
{
    // An indicator is a header without text, so the null font and clNone are not used by
    // DrawContent. Its borders are those HeaderBorders gives for a header with neighbours above
    // and below.
    DrawHeader(canvas, r, r, {}, HeaderBorders({nTop, nBottom}), cxbsNormal, taLeftJustify, vaTop, false, false, "",
               nullptr, clNone, color, onDrawBackground, false, false);
    // The picture must follow the header, whose background fill would otherwise cover it.
    DrawIndicatorImage(canvas, r, kind);
}

void TcxCustomLookAndFeelPainter::DrawIndicatorItemEx(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind,
                                                      TColor color,
                                                      const TcxDrawBackgroundEvent& onDrawBackground) const
{
    // Differs from DrawIndicatorItem in going through DrawHeaderEx and in asking for borders on
    // all four sides.
    DrawHeaderEx(canvas, r, r, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false, "", nullptr, clNone,
                 color, onDrawBackground);
    DrawIndicatorImage(canvas, r, kind);
}

// Sets only the ink pixels, so the background shows through the rest. In a 20 x 19 rectangle at
// the origin the picture starts at (5, 5).
void TcxCustomLookAndFeelPainter::DrawIndicatorImage(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind) const
{
    if (kind == ikNone)
        return;
    const int x = (r.Left + r.Right - indicatorWidth) / 2, y = (r.Top + r.Bottom - indicatorHeight) / 2;
    // ikNone has no picture, so the table starts with the kind after it and the index is one
    // lower. A new kind needs its own row in the table at the matching place.
    const char* const* picture = indicatorPictures[kind - 1];
    for (int row = 0; row < indicatorHeight; ++row)
        for (int col = 0; col < indicatorWidth; ++col)
            if (picture[row][col] == '#')
                canvas->SetPixel(x + col, y + row, clWindowText);
}

void TcxCustomLookAndFeelPainter::DrawIndicatorCustomizationMark(TcxCanvas* canvas, const TRect& r,
                                                                 TColor color) const
{
    // Five lines two rows apart take 9 rows, hence the 9 in the centring. In a rectangle 20 wide,
    // x is 3 and length 14. Each line runs from 5 up to but not including 17, leaving 3 pixels
    // free on the right as on the left.
    const int x = r.Left + 3, length = r.Right - r.Left - 6, y0 = (r.Top + r.Bottom - 9) / 2;
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetColor(color);
    for (int i = 0; i < 5; ++i) {
        const int y = y0 + 2 * i;
        // Rows 0, 2 and 4 get a dot in front of the line, and rows 1 and 3 have the line alone.
        if (i % 2 == 0)
            canvas->SetPixel(x, y, color);
        canvas->MoveTo(x + 2, y);
        canvas->LineTo(x + length, y);
    }
}

// ---- month header ----

void TcxCustomLookAndFeelPainter::DrawMonthHeader(TcxCanvas* canvas, const TRect& bounds, const std::string& text,
                                                  TcxNeighbors neighbors, const TcxViewParams& viewParams,
                                                  TcxHeaderArrows arrows, int sideWidth,
                                                  const TcxDrawBackgroundEvent& onDrawBackground) const
{
    // The text is centred over the full width, including the side parts where the arrows go.
    DrawHeader(canvas, bounds, bounds, neighbors, HeaderBorders(neighbors), cxbsNormal, taCenter, vaCenter, false,
               false, text, viewParams.Font, viewParams.TextColor, viewParams.Color, onDrawBackground, false, false);
    // Drawn after the header so that its fill does not cover the arrows. They use clWindowText,
    // not the text colour from viewParams.
    DrawMonthHeaderArrows(canvas, bounds, arrows, sideWidth, clWindowText);
}

void TcxCustomLookAndFeelPainter::DrawMonthHeaderArrows(TcxCanvas* canvas, const TRect& bounds,
                                                        TcxHeaderArrows arrows, int sideWidth, TColor color) const
{
    if (arrows == haNone)
        return;
    TRect r = bounds;
    r.Top += BorderSize();
    r = cxRectInflate(r, 0, -1);
    // The arrow is half as high as the space left. An odd h puts the tip exactly halfway along the
    // base: 17 rows give 8, raised to 9.
    int h = (r.Bottom - r.Top) / 2;
    if (h % 2 == 0)
        ++h;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(color);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetColor(color);
    // Builds one triangle from the outer edge x0, with d = 1 pointing left and d = -1 pointing
    // right. For rows 2 to 19, h = 9, x0 = 0 and a sideWidth of 16, the base runs from (15, 5) to
    // (15, 15) and the tip is at (10, 10).
    auto arrow = [&](int x0, int d) {
        TPoint p[3];
        p[0] = {x0 + (sideWidth - 1) * d, (r.Top + r.Bottom - h) / 2 - 1};
        p[1] = {p[0].X, p[0].Y + h + 1};
        p[2] = {p[0].X - d * (h / 2 + 1), p[0].Y + h / 2 + 1};
        // The second argument is the index of the last point, not the number of points.
        canvas->Polygon(p, 2);
    };
    if (arrows == haLeft || arrows == haBoth)
        arrow(r.Left, 1);
    if (arrows == haRight || arrows == haBoth)
        arrow(r.Right, -1);
}
