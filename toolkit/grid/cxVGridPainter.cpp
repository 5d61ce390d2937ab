/*
 * Paints the vertical grid and works out the line, focus and colour details that its paint styles
 * differ in. The paint style option selects a calculation helper and a matching painter; the
 * helper answers the layout with lines and rectangles, and the painter later draws them from the
 * finished layout. A paint settles any layout still owed, draws background, rows and lines, and
 * then finishes with style extras such as the 3D focus frame. Event handlers run in the middle of
 * this and may change or free what is being drawn, so the code checks for changes between cells
 * and ties its cleanup to the grid's lifetime.
 */
#include "toolkit/grid/cxVGridPainter.h"
#include "toolkit/grid/cxVGridStyles.h"

#include <algorithm>
#include <utility>

#include "platform/vcl/Alive.h"
#include "platform/vcl/ImgList.h"
#include "toolkit/core/cxDrawTextUtils.h"
#include "toolkit/core/cxGeometry.h"

namespace cx {

// From cxVGridUtils, whose line list type the layout does not use yet.
TBrush* cxCreateHalftoneBrush(TColor color1, TColor color2);

namespace {

TRect Bar(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

// Deletes the bitmap while the brush can still be asked for it, then the brush itself. The pointer
// is taken by reference and nulled, so a second call does nothing.
void FreeLineBrush(TBrush*& brush)
{
    if (!brush)
        return;
    delete brush->GetBitmap();
    delete brush;
    brush = nullptr;
}

// The caller owns the new brush; the helpers here keep it in a member that FreeLineBrush releases.
TBrush* SolidBrush(TColor color)
{
    auto* brush = new TBrush;
    brush->SetColor(color);
    return brush;
}

TcxCaptionRowProperties* CaptionProperties(TcxCustomRow* row)
{
    return dynamic_cast<TcxCaptionRowProperties*>(row->PropertiesObject());
}

// A line filled with its brush when it has one, else with its colour.
TLineInfo LineOf(const TRect& r, TColor color, TBrush* brush = nullptr)
{
    return TLineInfo{r, brush != nullptr, brush, color};
}

} // namespace

// --- the grid's paint-style choices -----------------------------------------------------------
TcxvgCustomPaintStyleCalcHelperClass TcxCustomVerticalGrid::GetCalcHelperClass() const
{
    // GetPainterClass makes the same test, so the 3D helper and the 3D painter are chosen
    // together; a new style has to be added in both places.
    if (const_cast<TcxCustomVerticalGrid*>(this)->OptionsView()->PaintStyle() == psDelphi)
        return TcxvgCustomPaintStyleCalcHelperClass::Of<TcxvgStyle3DCalcHelper>();
    return TcxvgCustomPaintStyleCalcHelperClass::Of<TcxvgDotNetStyleCalcHelper>();
}

TcxvgPainterClass TcxCustomVerticalGrid::GetPainterClass() const
{
    if (const_cast<TcxCustomVerticalGrid*>(this)->OptionsView()->PaintStyle() == psDelphi)
        return TcxvgPainterClass::Of<TcxStyle3DPainter>();
    return TcxvgPainterClass::Of<TcxvgPainter>();
}

// The order of the two scope objects matters. Locals are destroyed in reverse, so the layout walk
// ends, and runs the layout that was asked for, while layoutWithoutRepaint_ still holds its value;
// after that the flag is reset.
void TcxCustomVerticalGrid::Paint()
{
    // A layout still owed runs first; one that must wait leaves cells that may belong to records
    // or rows that went, and only the background is drawn until it has run.
    const bool laidOut = LayoutReadyToPaint();
    // Read and cleared in one step, so a paint that asks for no layout breaks the chain and the
    // next request is painted again.
    const bool askedLastTime = std::exchange(drawingAskedLayout_, false);
    MarkPaint();
    // Outlives the walk, whose end runs the layout the drawing asked for.
    const vcl::UndoScope repaintable(this, [this] { layoutWithoutRepaint_ = false; });
    // An editor placement left for the paint (after a scroll) happens before the cells are drawn;
    // a post waiting for the paint runs after it, as on every editing control.
    const LayoutWalk walk(this);
    Controller()->BeforePaint();
    TcxControl::Paint();
    // The painter casts the calculation helper to this type without a check, so the type is tested
    // here before a painter is created.
    if (laidOut && ViewInfo() && dynamic_cast<TcxvgDotNetStyleCalcHelper*>(ViewInfo()->CalcHelper())) {
        UniqueObject<TcxvgPainter> painter(GetPainterClass().Create(Canvas(), this));
        painter->DoPaint();
    }
    if (!laidOut || ShownChangedSincePaint()) {
        // A handler the drawing ran changed the records or rows: what was drawn may show some
        // that went, and the layout, run as the paint returns, paints the grid again.
        Canvas()->FillRect(GetClientBounds(), Styles()->GetBackgroundParams().Color);
    } else if (LayoutOwed()) {
        // The drawing asked for a layout with the data unchanged: it runs as the paint returns
        // and is painted once; a drawing that asks again on that paint asks on every paint, and
        // its layout is left unpainted rather than painted forever.
        drawingAskedLayout_ = true;
        // On the first paint that asks for a layout askedLastTime is false, and the layout
        // repaints. If that repaint asks again the value is true, and the layout runs without
        // another paint, which ends the loop.
        layoutWithoutRepaint_ = askedLastTime;
    }
    Controller()->AfterPaint();
}

// --- TcxvgDotNetStyleCalcHelper -------------------------------------------------------------------
TcxvgDotNetStyleCalcHelper::TcxvgDotNetStyleCalcHelper(TcxvgCustomViewInfo* viewInfo)
    : TcxvgCustomPaintStyleCalcHelper(viewInfo)
{
}

TcxvgDotNetStyleCalcHelper::~TcxvgDotNetStyleCalcHelper()
{
    FreeLineBrush(horzBrush_);
    FreeLineBrush(vertBrush_);
}

TcxCustomLookAndFeelPainterClass TcxvgDotNetStyleCalcHelper::Painter() const
{
    return ViewInfo()->Grid()->GetLookAndFeelPainter();
}

TcxvgOptionsView* TcxvgDotNetStyleCalcHelper::Options() const { return ViewInfo()->Grid()->OptionsView(); }

// The button gets four extra pixels in its column: a button of 9 gives an indent of 13.
int TcxvgDotNetStyleCalcHelper::GetIndentWidth() { return Painter()->ExpandButtonSize() + 4; }

TColor TcxvgDotNetStyleCalcHelper::GetBandBorderColor() { return Options()->GridLineColor(); }

// The brush is made on the first request and then reused for the lines of this helper, which owns
// it. Derived styles change the look by supplying their own CreateHorzLineBrush, not by replacing
// this method.
TBrush* TcxvgDotNetStyleCalcHelper::HorzLineBrush()
{
    if (!horzBrush_)
        horzBrush_ = CreateHorzLineBrush();
    return horzBrush_;
}

TBrush* TcxvgDotNetStyleCalcHelper::VertLineBrush()
{
    if (!vertBrush_)
        vertBrush_ = CreateVertLineBrush();
    return vertBrush_;
}

TBrush* TcxvgDotNetStyleCalcHelper::CreateHorzLineBrush() { return SolidBrush(Options()->GridLineColor()); }

TBrush* TcxvgDotNetStyleCalcHelper::CreateVertLineBrush() { return SolidBrush(Options()->GridLineColor()); }

// The bar starts at the right edge of the rectangle and reaches over the grid line below it, so
// the dividers of successive rows join without a gap. For a row from 20 to 40 with H() of 1 it
// runs from 20 to 41. This style ignores the separator flag and the colour.
void TcxvgDotNetStyleCalcHelper::AddDivider(std::vector<TLineInfo>& lines, const TRect& r, bool, TColor)
{
    if (ViewInfo()->DividerWidth() > 0)
        lines.push_back(LineOf(Bar(r.Right, r.Top, V(), r.Height() + H()), clNone, VertLineBrush()));
}

// Covers the part of the header to the right of the indent; the line under the indent cells comes
// from AddHeaderIndentLines.
void TcxvgDotNetStyleCalcHelper::AddBoundHeaderLines(std::vector<TLineInfo>& lines, const TRect& headerRect,
                                                     int indentRight, const TRect& indentRect, bool)
{
    if (H() > 0 && headerRect.Right > indentRight)
        lines.push_back(LineOf(Bar(indentRight, indentRect.Bottom, headerRect.Right - indentRight, H()), clNone,
                         HorzLineBrush()));
}

void TcxvgDotNetStyleCalcHelper::AddHeaderIndentLines(std::vector<TLineInfo>& lines, const TRect& r, bool rightLine,
                                                      bool bottomLine, bool, const TcxViewParams& params)
{
    if (!ViewInfo()->ShowHeaders())
        return;
    if (rightLine && V() > 0)
        lines.push_back(LineOf(Bar(r.Right - V(), r.Top, V(), r.Height() + H()), clNone, VertLineBrush()));
    if (H() <= 0)
        return;
    // The right line lies inside the rectangle and already reaches down over the grid line, so the
    // horizontal bar is shortened to keep off it. An indent 13 wide with V() of 1 gets a bar of
    // 12.
    const int w = r.Width() - (rightLine ? V() : 0);
    if (bottomLine)
        lines.push_back(LineOf(Bar(r.Left, r.Bottom, w, H()), clNone, HorzLineBrush()));
    else
        // No line under this indent: the gap takes the indent's own colour so the column runs on.
        lines.push_back(LineOf(Bar(r.Left, r.Bottom, w, H()), params.Color, nullptr));
}

// Shrinks the text rectangle to the size of the caption, following its alignment, and returns an
// empty rectangle unless the row is the focused category and has a caption. Text larger than its
// rectangle leaves that dimension as it was.
TRect TcxvgDotNetStyleCalcHelper::GetCategoryFocusRect(TcxCustomRow* row, const TRect& textRect,
                                                       const TRect& headerRect, TFont* font)
{
    TcxCustomVerticalGrid* grid = ViewInfo()->Grid();
    TcxCaptionRowProperties* props = CaptionProperties(row);
    if (!props || !dynamic_cast<TcxCategoryRow*>(row) || grid->GetFocusedRow() != row || props->GetCaption().empty())
        return {};
    // Measured apart from any paint: the grid's own canvas has no device outside one.
    const TSize size = cxTextExtent(font, props->GetCaption());
    TRect r = textRect;
    switch (props->HeaderAlignmentHorz()) {
    case taLeftJustify: r.Right = std::min(r.Right, r.Left + size.cx); break;
    case taRightJustify: r.Left = std::max(r.Left, r.Right - size.cx); break;
    case taCenter:
        if (r.Width() > size.cx) {
            // For a rectangle from 10 to 110 and text 40 wide, the left edge is (10 + 110 - 40) /
            // 2 = 40 and the right edge 80.
            r.Left = (r.Left + r.Right - size.cx) / 2;
            r.Right = r.Left + size.cx;
        }
        break;
    }
    switch (props->HeaderAlignmentVert()) {
    case vaTop: r.Bottom = std::min(r.Bottom, r.Top + size.cy); break;
    case vaBottom: r.Top = std::max(r.Top, r.Bottom - size.cy); break;
    case vaCenter:
        if (r.Height() > size.cy) {
            r.Top = (r.Top + r.Bottom - size.cy) / 2;
            r.Bottom = r.Top + size.cy;
        }
        break;
    }
    TRect result;
    // One pixel of air goes around the text, and the intersection keeps the frame from leaving the
    // header.
    return cxRectIntersect(result, cxRectInflate(r, 1, 1), headerRect) ? result : TRect{};
}

// The layout's questions, answered with the same lines the painter asks for.
namespace {
// Carries lines from the vector form into the layout's own list, picking the brush or the colour
// overload according to how the line is to be filled.
void AppendLines(TLineInfoList& target, const std::vector<TLineInfo>& lines)
{
    for (const TLineInfo& line : lines) {
        if (line.IsBrush)
            target.Add(line.Rect, line.Brush);
        else
            target.Add(line.Rect, line.Color);
    }
}
} // namespace

void TcxvgDotNetStyleCalcHelper::AddBoundHeaderLines(TcxCustomRowHeaderInfo* headerInfo)
{
    std::vector<TLineInfo> lines;
    const TRect indent = headerInfo->IndentBounds;
    // Without an indent the line starts at the header's left edge, and the header itself supplies
    // the bottom at which the line is placed.
    const int indentRight = cxRectIsEmpty(indent) ? headerInfo->HeaderRect.Left : indent.Right;
    AddBoundHeaderLines(lines, headerInfo->HeaderRect, indentRight, cxRectIsEmpty(indent) ? headerInfo->HeaderRect : indent,
                        dynamic_cast<TcxCategoryRow*>(headerInfo->Row()) != nullptr);
    AppendLines(headerInfo->LinesInfo, lines);
}

void TcxvgDotNetStyleCalcHelper::AddDivider(TLineInfoList* target, const TRect& rect, bool separator, TColor color)
{
    std::vector<TLineInfo> lines;
    AddDivider(lines, rect, separator, color);
    AppendLines(*target, lines);
}

void TcxvgDotNetStyleCalcHelper::AddHeaderIndentLines(TcxCustomRowHeaderInfo* headerInfo, const TRect& rect,
                                                      bool rightLine, bool bottomLine, bool isCategory,
                                                      const TcxViewParams& viewParams)
{
    std::vector<TLineInfo> lines;
    AddHeaderIndentLines(lines, rect, rightLine, bottomLine, isCategory, viewParams);
    AppendLines(headerInfo->LinesInfo, lines);
}

namespace {
void UniteInto(TRect& target, const TRect& r)
{
    // An empty target is replaced, not united, so its coordinates cannot stretch the result.
    target = cxRectIsEmpty(target) ? r : cxRectUnion(target, r);
}
} // namespace

// Lays the row out again in the rectangle it already has and adds that rectangle to the area to
// repaint. Null means that the row has no view info in the current layout, and the callers then
// skip it.
TcxCustomRowViewInfo* TcxvgDotNetStyleCalcHelper::RecalcRow(TcxCustomRow* row, TcxCustomRow* nextRow,
                                                            TRect& updateRect)
{
    TcxCustomRowViewInfo* rowViewInfo = ViewInfo()->GetRowViewInfo(row);
    if (!rowViewInfo)
        return nullptr;
    UniteInto(updateRect, rowViewInfo->RowRect);
    rowViewInfo->Calc(rowViewInfo->RowRect, ViewInfo(), nextRow);
    return rowViewInfo;
}

void TcxvgDotNetStyleCalcHelper::ChangeFocusedRow(TcxCustomRow* newRow, TcxCustomRow* oldRow, TRect& updateRect)
{
    // Both rows are laid out again so their headers take the focus colours; a category whose
    // colour changed passes it on to the indents of its laid-out descendants.
    TcxCustomVerticalGrid* grid = ViewInfo()->Grid();
    // Carries the outcome of the new row over to the old one: if the new row's indent colour
    // changed, an old category row refreshes its descendants even when its own colour did not.
    bool previousChanged = false;
    for (TcxCustomRow* row : {newRow, oldRow}) {
        TcxCustomRowViewInfo* before = ViewInfo()->GetRowViewInfo(row);
        // The colour has to be read before RecalcRow, which computes the header again and would
        // leave nothing to compare with.
        const TColor oldColor = before ? before->HeaderInfo()->IndentViewParams.Color : clNone;
        TcxCustomRowViewInfo* rowViewInfo = RecalcRow(row, grid->NextVisibleRow(row), updateRect);
        if (!rowViewInfo)
            continue;
        const bool changed = oldColor != rowViewInfo->HeaderInfo()->IndentViewParams.Color;
        // Descendants follow their category directly in visible order, so the walk stops at the
        // first row that does not have it as a parent. Rows without view info are passed over, but
        // the walk goes on behind them.
        if ((changed || previousChanged) && dynamic_cast<TcxCategoryRow*>(row))
            for (TcxCustomRow* next = grid->NextVisibleRow(row); next && row->IsParent(next);
                 next = grid->NextVisibleRow(next))
                if (TcxCustomRowViewInfo* child = ViewInfo()->GetRowViewInfo(next)) {
                    TcxCustomRowHeaderInfo* header = child->HeaderInfo();
                    // The header alone is computed again, since the category's colour reaches
                    // these rows through their indents; the values keep their layout and stay out
                    // of the update area.
                    header->Calc(header->HeaderRect, ViewInfo(), true, grid->NextVisibleRow(next));
                    UniteInto(updateRect, header->HeaderRect);
                }
        previousChanged = changed;
    }
}

// Supplies the first caption's text rectangle and the category font to the overload that does the
// measuring; a header without captions has no focus rectangle.
TRect TcxvgDotNetStyleCalcHelper::GetCategoryFocusRect(TcxCustomRowHeaderInfo* headerInfo)
{
    if (headerInfo->CaptionCount() == 0)
        return {};
    return GetCategoryFocusRect(headerInfo->Row(), headerInfo->Captions(0)->CaptionTextRect, headerInfo->HeaderRect,
                                ViewInfo()->Grid()->CategoryFont());
}

TcxViewParams TcxvgDotNetStyleCalcHelper::GetIndentViewParams(TcxCustomRow* row, TcxCustomRow* parentRow)
{
    // An indent below a category takes that category's look, so its colour runs down beside the
    // child rows. Below another kind of row it takes the look of the row's own header. This is why
    // ChangeFocusedRow refreshes descendants.
    TcxCustomVerticalGrid* grid = ViewInfo()->Grid();
    return dynamic_cast<TcxCategoryRow*>(parentRow) ? grid->GetRowCategoryParams(parentRow)
                                                     : grid->GetRowHeaderParams(row);
}

// --- TcxvgStyle3DCalcHelper -----------------------------------------------------------------------
TColor TcxvgStyle3DCalcHelper::GetContentColor(bool focused)
{
    return focused ? Painter()->DefaultContentColor() : Painter()->DefaultHeaderColor();
}

TBrush* TcxvgStyle3DCalcHelper::CreateHorzLineBrush()
{
    // The pattern mixes the grid line colour with the button face. The brush is cached by
    // HorzLineBrush and released, along with any bitmap it carries, by the base destructor.
    return cxCreateHalftoneBrush(Options()->GridLineColor(), clBtnFace);
}

// Draws a shadow line with a highlight line beside it, two pixels in total. A separator adds a 2
// by 2 block at either end and shortens the lines to fit between them: for a row from 20 to 40
// with H() of 1 the lines run from 22 to 38, where the lower block begins.
void TcxvgStyle3DCalcHelper::AddDivider(std::vector<TLineInfo>& lines, const TRect& r, bool separator, TColor color)
{
    if (ViewInfo()->DividerWidth() <= 0)
        return;
    int top = r.Top;
    int height = r.Height() + H();
    if (separator) {
        lines.push_back(LineOf(Bar(r.Right, r.Top, 2, 2), color));
        lines.push_back(LineOf(Bar(r.Right, r.Bottom - 2, 2, 2), color));
        top = r.Top + 2;
        height = r.Height() + H() - 5;
    }
    lines.push_back(LineOf(Bar(r.Right, top, 1, height), clBtnShadow));
    lines.push_back(LineOf(Bar(r.Right + 1, top, 1, height), clBtnHighlight));
}

void TcxvgStyle3DCalcHelper::AddBoundHeaderLines(std::vector<TLineInfo>& lines, const TRect& headerRect, int,
                                                 const TRect&, bool)
{
    // Unlike the base style, the line spans the whole header, indent included, so the indent
    // arguments are not needed.
    if (H() > 0)
        lines.push_back(LineOf(Bar(headerRect.Left, headerRect.Bottom, headerRect.Width(), H()), clNone, HorzLineBrush()));
}

// Collects the sunken frame of the focused row in focusLines_. The frame is shared by two rows:
// the row above supplies the top edge on its own bottom, and the focused row supplies its left and
// bottom edges. Lines are appended, so the list has to be cleared before a new pass.
void TcxvgStyle3DCalcHelper::CalcPaintViewParamsLines(TcxCustomRowViewInfo* rowViewInfo, TcxCustomRow* nextRow)
{
    TcxCustomRow* focused = ViewInfo()->Grid()->GetFocusedRow();
    const TRect r = rowViewInfo->RowRect;
    const int w = r.Width();
    if (nextRow && nextRow == focused) {
        TcxCustomRowViewInfo* next = ViewInfo()->GetRowViewInfo(nextRow);
        // In another band the previous row is not directly above the focused one, so a top edge
        // drawn at its bottom would appear in the wrong place.
        if (next && next->BandIndex == rowViewInfo->BandIndex) {
            focusLines_.push_back(LineOf(Bar(r.Left, r.Bottom - 1, w, 1), cl3DDkShadow));
            focusLines_.push_back(LineOf(Bar(r.Left + 1, r.Bottom, w - 1, 1), clBtnShadow));
        }
    }
    if (rowViewInfo->Row() == focused) {
        focusLines_.push_back(LineOf(Bar(r.Left, r.Bottom - 1, w, 1), clBtnFace));
        focusLines_.push_back(LineOf(Bar(r.Left, r.Bottom, w, 1), clBtnHighlight));
        // The left edge starts one pixel above the row to meet the top edge. For a row from 20 to
        // 40 the dark bar covers 19 to 40 and the inner one 20 to 39.
        focusLines_.push_back(LineOf(Bar(r.Left, r.Top - 1, 1, r.Height() + 1), cl3DDkShadow));
        focusLines_.push_back(LineOf(Bar(r.Left + 1, r.Top, 1, r.Height() - 1), clBtnShadow));
    }
}

void TcxvgStyle3DCalcHelper::ChangeFocusedRow(TcxCustomRow* newRow, TcxCustomRow* oldRow, TRect& updateRect)
{
    // The row above each of the two carries part of the frame on its bottom: it is laid out too.
    TcxCustomVerticalGrid* grid = ViewInfo()->Grid();
    // The stored lines describe the frame around the old row, so they are dropped before the rows
    // are laid out again.
    focusLines_.clear();
    for (TcxCustomRow* row : {newRow, oldRow}) {
        if (!RecalcRow(row, grid->NextVisibleRow(row), updateRect))
            continue;
        if (TcxCustomRow* above = grid->PrevVisibleRow(row))
            RecalcRow(above, row, updateRect);
    }
    // The frame's lower line is drawn at the row's bottom coordinate, one pixel past the row
    // rectangle. Without a grid line to hold it, the update area is extended by that pixel.
    if (H() == 0 && !cxRectIsEmpty(updateRect))
        ++updateRect.Bottom;
}

// --- TcxvgSkinCalcHelper --------------------------------------------------------------------------
TColor TcxvgSkinCalcHelper::GetCategoryTextColor()
{
    // clDefault means that the look-and-feel painter has no colour of its own here. The category
    // text then becomes clGrayText, while the two header colours below fall back to the base
    // style.
    const TColor c = Painter()->DefaultVGridCategoryTextColor();
    return c == clDefault ? clGrayText : c;
}

TColor TcxvgSkinCalcHelper::GetHeaderColor()
{
    const TColor c = Painter()->DefaultVGridHeaderColor();
    return c == clDefault ? TcxvgDotNetStyleCalcHelper::GetHeaderColor() : c;
}

TColor TcxvgSkinCalcHelper::GetHeaderTextColor()
{
    const TColor c = Painter()->DefaultVGridHeaderTextColor();
    return c == clDefault ? TcxvgDotNetStyleCalcHelper::GetHeaderTextColor() : c;
}

TBrush* TcxvgSkinCalcHelper::CreateHorzLineBrush() { return SolidBrush(Painter()->DefaultVGridLineColor()); }

// --- TcxvgPainter ---------------------------------------------------------------------------------
TcxvgPainter::TcxvgPainter(TcxCanvas* canvas, TcxCustomVerticalGrid* grid) : canvas_(canvas), grid_(grid) {}

TcxvgCustomViewInfo* TcxvgPainter::ViewInfo() const { return grid_->ViewInfo(); }

TcxvgDotNetStyleCalcHelper* TcxvgPainter::Helper() const
{
    // The cast is unchecked and relies on the view info holding a helper of this family; Paint
    // tests that before it creates a painter.
    return static_cast<TcxvgDotNetStyleCalcHelper*>(ViewInfo()->CalcHelper());
}

// Later steps draw over earlier ones: the grid lines must follow the cell fills, and the style
// features come last so that the 3D frame lies on top of the grid lines.
void TcxvgPainter::DoPaint()
{
    DrawBackground();
    DrawRows();
    DrawLines(ViewInfo()->LinesInfo(), ViewInfo()->ClientRect());
    DrawStyleFeatures();
}

// Without a usable bitmap the fill takes the colour the canvas brush has at that moment, so
// callers set the brush or the view parameters first.
void TcxvgPainter::FillRect(const TRect& r, TBitmap* bitmap)
{
    if (bitmap && !bitmap->GetEmpty())
        canvas_->FillRect(r, bitmap);
    else
        canvas_->FillRect(r, canvas_->GetBrush()->GetColor());
}

TcxViewParams TcxvgPainter::GetBackgroundParams() const { return grid_->Styles()->GetBackgroundParams(); }

void TcxvgPainter::DrawBackground()
{
    const TcxViewParams params = GetBackgroundParams();
    // The handler is asked separately for each empty rectangle, and setting done suppresses the
    // default fill of that rectangle alone.
    for (const TRect& r : ViewInfo()->EmptyRects()) {
        bool done = false;
        (void)vcl::Fire(grid_, grid_->OnDrawBackground, grid_, canvas_, r, params, done);
        if (done)
            continue;
        canvas_->SetBrushColor(params.Color);
        FillRect(r, params.Bitmap);
    }
}

// The change test stands before the visibility test, so once something has changed the row's view
// info is no longer read here.
void TcxvgPainter::DrawRows()
{
    // A handler asked while drawing changed what the layout shows (its records, its rows): the
    // rest of this layout may name what went, and the new one paints the grid again.
    for (TcxCustomRowViewInfo* rowViewInfo : ViewInfo()->RowsViewInfo())
        if (!grid_->ShownChangedSincePaint() && canvas_->RectVisible(rowViewInfo->RowRect))
            DrawRow(rowViewInfo);
}

// A handler that sets done replaces the default header drawing and nothing else; values and lines
// still follow. The lines come last because the header and value fills would otherwise cover them.
// A category row has no values to draw and ends early.
void TcxvgPainter::DrawRow(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRowHeaderInfo* header = rowViewInfo->HeaderInfo();
    bool done = false;
    (void)vcl::Fire(grid_, grid_->OnDrawRowHeader, grid_, canvas_, this, rowViewInfo, done);
    if (dynamic_cast<TcxCategoryRow*>(rowViewInfo->Row())) {
        if (!done)
            DrawCategoryRowHeader(rowViewInfo);
        DrawLines(header->LinesInfo, rowViewInfo->RowRect);
        return;
    }
    if (!done)
        DrawRowHeader(rowViewInfo);
    for (int i = 0; i < rowViewInfo->ValueCount() && !grid_->ShownChangedSincePaint(); ++i)
        DrawValue(rowViewInfo, i);
    DrawLines(header->LinesInfo, rowViewInfo->RowRect);
}

void TcxvgPainter::DrawCategoryRowHeader(TcxCustomRowViewInfo* rowViewInfo)
{
    // No explorer-bar theme exists in this system: categories share the ordinary header.
    DrawRowHeader(rowViewInfo);
}

// The indents go first, the captions beside them, and the focus rectangle last so that no caption
// fill covers it.
void TcxvgPainter::DrawRowHeader(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRowHeaderInfo* header = rowViewInfo->HeaderInfo();
    DrawRowIndent(rowViewInfo);
    for (int i = 0; i < header->CaptionCount(); ++i)
        DrawRowHeaderCell(header->Captions(i), header->Transparent);
    if (!cxRectIsEmpty(header->FocusRect))
        canvas_->DrawFocusRect(header->FocusRect);
}

void TcxvgPainter::DrawRowIndent(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRowHeaderInfo* header = rowViewInfo->HeaderInfo();
    // A transparent header leaves out the button along with the indent fills, because DrawButton
    // is called at the end of this method.
    if (header->Transparent)
        return;
    for (const TIndentInfoList* list : {&header->CategoryIndents, &header->RowIndents})
        for (int i = 0; i < list->Count(); ++i) {
            const TIndentInfo& indent = list->Items(i);
            canvas_->SetBrushColor(indent.ViewParams.Color);
            FillRect(indent.Rect, indent.ViewParams.Bitmap);
        }
    // Painted into the buffer, the button comes last, over its indent cell.
    DrawButton(rowViewInfo);
}

void TcxvgPainter::DrawButton(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRowHeaderInfo* header = rowViewInfo->HeaderInfo();
    // An empty button rectangle is how the layout says that the row shows no expand button.
    if (cxRectIsEmpty(header->ButtonRect))
        return;
    grid_->GetLookAndFeelPainter()->DrawExpandButton(canvas_, header->ButtonRect, rowViewInfo->Row()->Expanded(),
                                                     header->ButtonColor);
}

// The background is filled while the brush is solid. The brush is then cleared so the text brings
// no box of its own, and made solid again for the fills that follow on the same canvas. The image
// is drawn last, over the background.
void TcxvgPainter::DrawRowHeaderCell(TcxRowCaptionInfo* caption, bool transparent)
{
    canvas_->SetParams(caption->ViewParams);
    if (!transparent)
        FillRect(caption->CaptionRect, caption->ViewParams.Bitmap);
    canvas_->GetBrush()->SetStyle(bsClear);
    TRect text = caption->CaptionTextRect;
    if (!caption->Caption.empty() && !cxRectIsEmpty(text))
        cxTextOut(canvas_->WrappedCanvas(), caption->Caption, text, caption->TextFlags | CXTO_SINGLELINE);
    canvas_->GetBrush()->SetStyle(bsSolid);
    DrawImage(caption);
}

void TcxvgPainter::DrawImage(TcxRowCaptionInfo* caption)
{
    // The grid's list as it is now: a handler of this paint may have freed the one the layout
    // saw (the grid forgot it) or put another in its place.
    TCustomImageList* images = grid_->Images();
    if (!images || caption->ImageIndex < 0 || caption->ImageIndex >= images->Count())
        return;
    // The image is cut off at the caption cell, not scaled. An image from 5 to 21 in a caption
    // ending at 15 shows the part from 5 to 15, still drawn from its own left edge.
    const TRect clip = cxvgRectAnd(caption->ImageRect, caption->CaptionRect);
    if (cxRectIsEmpty(clip))
        return;
    canvas_->SaveClipRegion();
    const vcl::UndoScope restore(grid_, [this] { canvas_->RestoreClipRegion(); });
    canvas_->IntersectClipRect(clip);
    images->Draw(canvas_->WrappedCanvas(), caption->ImageRect.Left, caption->ImageRect.Top, caption->ImageIndex,
                 true);
}

// The cell's look is saved, offered to the handler through the canvas, copied back from the canvas
// into the cell, and restored at the end. A handler that turns the font red therefore colours this
// one drawing, and the stored layout keeps its own colours. The restore also runs when the handler
// sets done.
void TcxvgPainter::DrawValue(TcxCustomRowViewInfo* rowViewInfo, int valueIndex)
{
    TcxRowValueInfo* cell = rowViewInfo->ValuesInfo(valueIndex);
    if (!cell->IsVisiblePart() || !canvas_->RectVisible(cell->VisibleBounds))
        return;
    // This has to come before CellEditViewInfo is read below, so that the saved font belongs to
    // the view info that is then painted.
    cell->CheckVisibleInfo();
    canvas_->SaveState();
    TFont* savedFont = cell->CellEditViewInfo ? cell->CellEditViewInfo->Font : nullptr;
    const TcxViewParams saved = cell->ViewParams;
    // A handler of the paint may free the grid, and its cells with it.
    const vcl::UndoScope restore(grid_, [&] {
        cell->ViewParams = saved;
        if (cell->CellEditViewInfo) {
            cell->CellEditViewInfo->Font = savedFont;
            cell->CellEditViewInfo->TextColor = saved.TextColor;
            cell->CellEditViewInfo->BackgroundColor = saved.Color;
        }
        canvas_->RestoreState();
    });
    // The canvas receives the cell's look before the handler is asked, so a handler that changes
    // nothing leaves the same values to be read back.
    canvas_->SetParams(cell->ViewParams);
    bool done = false;
    (void)vcl::Fire(grid_, grid_->OnDrawValue, grid_, canvas_, this, rowViewInfo, valueIndex, done);
    if (!done) {
        // What a handler left on the canvas is the cell's look for this paint.
        cell->ViewParams.Color = canvas_->GetBrush()->GetColor();
        cell->ViewParams.TextColor = canvas_->GetFont()->GetColor();
        if (cell->CellEditViewInfo) {
            cell->CellEditViewInfo->Font = canvas_->GetFont();
            cell->CellEditViewInfo->TextColor = cell->ViewParams.TextColor;
            cell->CellEditViewInfo->BackgroundColor = cell->ViewParams.Color;
        }
        DrawRowValueCell(rowViewInfo, valueIndex);
    }
}

// Draws the default look of a value: a background bitmap first if there is one, then the editor's
// view info over it. Without view info the cell is filled with its colour, unless it is
// transparent.
void TcxvgPainter::DrawRowValueCell(TcxCustomRowViewInfo* rowViewInfo, int valueIndex)
{
    TcxRowValueInfo* cell = rowViewInfo->ValuesInfo(valueIndex);
    const TRect r = cell->Bounds;
    if (cxRectIsEmpty(r))
        return;
    if (cell->ViewParams.Bitmap && !cell->ViewParams.Bitmap->GetEmpty())
        canvas_->FillRect(r, cell->ViewParams.Bitmap);
    if (cell->CellEditViewInfo) {
        // The value is drawn on the device context: its font must be the selected one (a fresh
        // buffer bitmap still has the stock font).
        canvas_->WrappedCanvas()->RequiredState();
        cell->CellEditViewInfo->PaintEx(canvas_);
    } else if (!cell->GetTransparent())
        canvas_->FillRect(r, cell->ViewParams.Color);
    // The cell's FocusRect decides whether a focus frame is shown, but the frame itself is drawn
    // around the full bounds.
    if (cell->GetFocused() && Helper()->IsDrawValueFocusRect() && !cxRectIsEmpty(cell->FocusRect))
        canvas_->DrawFocusRect(r);
}

// Draws the header as it looks while dragged, without indents and button. Backgrounds are filled
// even if the header is transparent in the grid, and the frame starts at the right edge of the
// indent.
void TcxvgPainter::DrawHeaderDragImage(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRowHeaderInfo* header = rowViewInfo->HeaderInfo();
    for (int i = 0; i < header->CaptionCount(); ++i)
        DrawRowHeaderCell(header->Captions(i), false);
    if (dynamic_cast<TcxMultiEditorRowHeaderInfo*>(header))
        DrawLines(header->LinesInfo, header->HeaderRect);
    TRect r = header->HeaderRect;
    r.Left = header->IndentBounds.Right;
    canvas_->FrameRect(r, Helper()->GetBandBorderColor());
}

void TcxvgPainter::DrawLines(const std::vector<TLineInfo>& lines, const TRect&)
{
    for (const TLineInfo& line : lines) {
        // A line marked for a brush but holding none is filled with its colour instead.
        if (line.IsBrush && line.Brush) {
            // The brush itself goes onto the canvas so a halftone pattern paints as a pattern.
            canvas_->SetBrush(line.Brush);
            canvas_->WrappedCanvas()->FillRect(line.Rect);
            // Takes the pattern off the canvas brush again, so that later fills with this brush do
            // not repeat the halftone.
            canvas_->GetBrush()->SetBitmap(nullptr);
        } else
            canvas_->FillRect(line.Rect, line.Color);
    }
}

// Copies the layout's list into a vector so that both kinds of line list share one drawing loop;
// the clip rectangle is passed on, but that loop does not use it.
void TcxvgPainter::DrawLines(const TLineInfoList& lines, const TRect& clipRect)
{
    std::vector<TLineInfo> items;
    items.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        items.push_back(lines.Items(i));
    DrawLines(items, clipRect);
}

// --- TcxStyle3DPainter ----------------------------------------------------------------------------
void TcxStyle3DPainter::DrawStyleFeatures()
{
    // The frame lines are rebuilt on every paint: cleared, collected from the rows, then drawn
    // together. Drawing waits until the collection is complete because the top edge comes from a
    // different row than the other edges.
    TcxvgDotNetStyleCalcHelper* helper = Helper();
    helper->ClearFocusLines();
    const auto& rows = ViewInfo()->RowsViewInfo();
    for (TcxCustomRowViewInfo* rowViewInfo : rows)
        helper->CalcPaintViewParamsLines(rowViewInfo, Grid()->NextVisibleRow(rowViewInfo->Row()));
    DrawLines(helper->FocusLines(), ViewInfo()->ClientRect());
}

} // namespace cx
