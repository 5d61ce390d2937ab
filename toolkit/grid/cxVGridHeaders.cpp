// Row header layout: indents, expand button, captions, the header's lines and focus rectangle.
#include "toolkit/grid/cxVGridHeaders.h"

#include <algorithm>

#include "platform/vcl/ImgList.h"

#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

namespace {
// A caption's text sits where an in-place text editor would draw it in the same cell.
TRect CaptionTextOffsets(TAlignment alignment) { return GetTextEditDrawTextOffset(alignment, true); }

// The cast gives null when the row's properties are of a kind without a caption. Callers test for
// that: the header then makes no caption and the hint text stays empty. The row itself must not be
// null.
TcxCaptionRowProperties* CaptionPropertiesOf(TcxCustomRow* row)
{
    return dynamic_cast<TcxCaptionRowProperties*>(row->PropertiesObject());
}
} // namespace

// --- TcxRowCaptionInfo --------------------------------------------------------------------------
TcxRowCaptionInfo::TcxRowCaptionInfo(TcxCustomRow* row)
    : Row(row), grid_(row->VerticalGrid()), gridAlive_(grid_)
{
}

TcxRowCaptionInfo::~TcxRowCaptionInfo()
{
    // The order of the tests matters: gridAlive_ comes first because grid_ must not be touched
    // once the grid has gone. While the grid is being destroyed the hit test controller is not
    // called either.
    if (gridAlive_ && !grid_->IsGridDestroying())
        if (TcxCustomControlController* controller = grid_->Controller())
            controller->HitTestController()->DestroyingItem(this);
}

bool TcxRowCaptionInfo::IsNeedHint(TcxCanvas* canvas, const TPoint&, std::string& text, bool& isMultiLine,
                                   TRect& hintRect, bool& isHintAtMousePos)
{
    // A multi-editor row's caption shows its own editor's hint.
    TcxCaptionRowProperties* properties = CaptionPropertiesOf(Row);
    // RowCellIndex is the editor's index stored at layout time. The range test covers editors
    // removed since then; in that case the row's own caption properties, if it has them, supply
    // the hint.
    if (auto* multi = dynamic_cast<TcxMultiEditorRowProperties*>(Row->PropertiesObject());
        multi && RowCellIndex < multi->Editors()->Count())
        properties = multi->Editors()->GetItem(RowCellIndex);
    std::string hint = properties ? properties->Hint : std::string();
    // The caption's own font wins, then the grid's. With neither, the text extents below are 0 by
    // 0, so a cut caption asks for no hint.
    TFont* font = ViewParams.Font ? ViewParams.Font : (Row->VerticalGrid() ? Row->VerticalGrid()->Font() : nullptr);
    if (canvas && font)
        canvas->SetFont(font);
    isMultiLine = false;
    if (!hint.empty()) {
        // A hint text set on the properties shows whether or not the caption fits. Its rectangle
        // starts at the caption cell's top left corner and takes the size of the hint text, not of
        // the cell.
        text = hint;
        TSize extent = font ? cxTextExtent(font, hint) : TSize{0, 0};
        hintRect = TRect{CaptionRect.Left, CaptionRect.Top, CaptionRect.Left + extent.cx, CaptionRect.Top + extent.cy};
        isHintAtMousePos = true;
        return true;
    }
    text = Caption;
    // The text rectangle is cut down to the header and to the grid's client area, so a caption
    // partly hidden by either counts as cut, even if its own cell is wide enough.
    hintRect = CaptionTextRect;
    if (HeaderInfo)
        hintRect = cxvgRectAnd(hintRect, HeaderInfo->HeaderRect);
    if (Row->VerticalGrid())
        hintRect = cxvgRectAnd(hintRect, Row->VerticalGrid()->GetClientBounds());
    isHintAtMousePos = false;
    TSize extent = font ? cxTextExtent(font, text) : TSize{0, 0};
    // One missing pixel is tolerated in each direction: for a text 50 wide, a visible width of 49
    // gives no hint and 48 gives one. The caption text is handed back even when the result is
    // false.
    return hintRect.Width() < extent.cx - 1 || hintRect.Height() < extent.cy - 1;
}

// --- TcxCustomRowHeaderInfo -----------------------------------------------------------------------
TcxCustomRowHeaderInfo::~TcxCustomRowHeaderInfo() = default;

// Takes ownership of the raw pointer. The caption lives until the next Clear or the header's end,
// so its HeaderInfo pointer does not outlive this header.
void TcxCustomRowHeaderInfo::AddCaption(TcxRowCaptionInfo* caption)
{
    caption->HeaderInfo = this;
    captions_.emplace_back(caption);
}

// Calc may return early or find no button, so the button and focus rectangles are emptied here;
// otherwise those of the last layout would remain. Freeing the captions also runs their
// destructors, which take them out of the grid's hit testing.
void TcxCustomRowHeaderInfo::Clear()
{
    captions_.clear();
    LinesInfo.Clear();
    CategoryIndents.Clear();
    RowIndents.Clear();
    ButtonRect = TRect{};
    FocusRect = TRect{};
}

TcxvgPaintStyle TcxCustomRowHeaderInfo::GetPaintStyle() const
{
    return row_->VerticalGrid()->OptionsView()->PaintStyle();
}

void TcxCustomRowHeaderInfo::Calc(const TRect& headerRect, TcxvgCustomViewInfo* viewInfo, bool calculate,
                                  TcxCustomRow* nextRow)
{
    // The steps below depend on their order. They read viewInfo_ and Focused, the indents copy
    // IndentViewParams, the button is placed from IndentBounds, and a category's captions may end
    // where its button begins.
    viewInfo_ = viewInfo;
    Clear();
    Transparent = false;
    HeaderRect = headerRect;
    Focused = viewInfo->Grid()->GetFocusedRow() == row_;
    CalcViewParams(calculate);
    CalcIndentBounds(nextRow, calculate);
    CalcExpandButton();
    AddBoundHeaderLines();
    HeaderCellsRect = TRect{IndentBounds.Right, headerRect.Top, headerRect.Right, headerRect.Bottom};
    // Deep indents can use up the whole header width. Such a header keeps its indents and button
    // but gets no divider, captions or focus rectangle.
    if (cxRectIsEmpty(HeaderCellsRect)) {
        HeaderCellsRect = TRect{};
        return;
    }
    AddRightVertLine(headerRect);
    CalcRowCaptionsInfo();
    FocusRect = GetFocusRect();
}

bool TcxCustomRowHeaderInfo::GetShowButton() const
{
    TcxvgOptionsView* options = row_->VerticalGrid()->OptionsView();
    return options->ShowButtons() && options->ShowHeaders() && row_->Options()->ShowExpandButton() &&
           row_->HasVisibleChildren();
}

void TcxCustomRowHeaderInfo::CalcExpandButton()
{
    if (!GetShowButton())
        return;
    // The rectangle and colour are set only for a row that shows a button, so an empty ButtonRect
    // means there is none. GetButtonColor may read ViewParams, which must already be calculated.
    DoCalcExpandButton();
    ButtonColor = GetButtonColor();
}

void TcxCustomRowHeaderInfo::CalcViewParams(bool allowFocus)
{
    TcxCustomVerticalGrid* grid = row_->VerticalGrid();
    IndentViewParams = grid->GetRowHeaderParams(row_);
    // Only the caption part takes the selected look, and only in the psdotNet style.
    // IndentViewParams keeps the plain header look even for the focused row.
    ViewParams = allowFocus && Focused && GetPaintStyle() == psdotNet ? grid->GetRowSelectedHeaderParams(row_)
                                                                      : IndentViewParams;
}

TIndentRectInfoList* TcxCustomRowHeaderInfo::CalcIndentsInfo(int levelCount, TcxCustomRow* nextRow)
{
    auto* list = new TIndentRectInfoList;
    TcxvgCustomPaintStyleCalcHelper* helper = viewInfo_->CalcHelper();
    int rowLevel = row_->GetLevel();
    // Walks from the row up through its parents, so item 0 is the row itself and the last item its
    // outermost ancestor. A levelCount of -1 gives an empty list.
    TcxCustomRow* r = row_;
    for (int j = 0; j <= levelCount && r; ++j, r = r->GetParent()) {
        bool isCategory = dynamic_cast<TcxCategoryRow*>(r) != nullptr;
        // A category's indent has its bottom line left out while the next row is deeper than that
        // category, so the band runs on. For a category at level 0, a next row at level 1 gives no
        // line, while level 0 or no next row gives one. Among other rows only the row's own indent
        // gets the line.
        bool bottomLine = isCategory ? !(nextRow && r->GetLevel() < nextRow->GetLevel()) : r->GetLevel() == rowLevel;
        TcxViewParams params = helper ? helper->GetIndentViewParams(row_, r) : IndentViewParams;
        list->Add(TSize{viewInfo_->RowIndentWidth(), HeaderRect.Height()}, isCategory, params, bottomLine);
    }
    return list;
}

void TcxCustomRowHeaderInfo::CalcIndentBounds(TcxCustomRow* nextRow, bool calculate)
{
    const int h = HeaderRect.Height();
    TRect pending{HeaderRect.Left, HeaderRect.Top, HeaderRect.Left, HeaderRect.Top + h};
    // Without calculation the indents collapse to zero width at the header's left edge, and the
    // captions start there.
    if (!calculate) {
        IndentBounds = pending;
        return;
    }
    const int v = viewInfo_->VertLineWidth();
    // With headers hidden n is -1: the loop does not run and the bounds stay zero wide.
    const int n = row_->VerticalGrid()->OptionsView()->ShowHeaders() ? row_->GetLevel() : -1;
    std::unique_ptr<TIndentRectInfoList> list(CalcIndentsInfo(n, nextRow));
    const int nextLevel = nextRow ? nextRow->GetLevel() : -1;
    int x = 0;
    int lastPlain = 0;
    // Runs from the outermost level inwards, so the list is read backwards. Neighbouring plain
    // levels are joined in pending, while each category gets its own cell. Take a plain row in a
    // category, with indent width 16 and line width 1: the category cell is 0 to 17, the plain
    // indent 17 to 33, and IndentBounds ends at 33.
    for (int i = 0; i <= n; ++i) {
        const TIndentRectInfo& item = list->Items(n - i);
        if (item.IsCategory) {
            if (pending.Width() > 0) {
                // A plain run that meets a category is closed first. It is widened by its right
                // line, and x moves on by the same width so that the category's cell starts after
                // the line.
                pending.Right += v;
                TRect clipped = cxvgRectAnd(pending, HeaderRect);
                if (!cxRectIsEmpty(clipped))
                    AddNextIndentInfo(clipped, list->Items(n - lastPlain).ViewParams, true, nextLevel - i <= 0, false);
                x += v;
            }
            TRect cell{HeaderRect.Left + x, HeaderRect.Top, HeaderRect.Left + x + item.Width + v,
                       HeaderRect.Top + item.Height};
            if (!cxRectIsEmpty(cxvgRectAnd(cell, HeaderRect)))
                AddNextIndentInfo(cell, item.ViewParams, i < n, item.BottomLine, true);
            if (i < n || IncreaseBoundsByLastVertLine())
                x += v;
            // A new plain run starts with zero width at this cell's right edge. If no plain level
            // follows, it stays empty and is dropped after the loop.
            pending = TRect{HeaderRect.Left + x + item.Width, HeaderRect.Top, HeaderRect.Left + x + item.Width,
                            HeaderRect.Top + h};
        } else {
            pending.Right += item.Width;
            lastPlain = i;
        }
        x += item.Width;
    }
    // Adds the plain run left at the end, cut to the header. The n test keeps the list from being
    // read when it is empty.
    TRect clipped = cxvgRectAnd(pending, HeaderRect);
    if (!cxRectIsEmpty(clipped) && n >= 0)
        AddNextIndentInfo(clipped, list->Items(n - lastPlain).ViewParams, false, true, false);
    // The bounds are not cut to the header, so their right edge may pass the header's. Calc then
    // finds an empty HeaderCellsRect and stops.
    IndentBounds = TRect{HeaderRect.Left, HeaderRect.Top, HeaderRect.Left + x, HeaderRect.Top + h};
}

void TcxCustomRowHeaderInfo::AddNextIndentInfo(const TRect& rect, const TcxViewParams& viewParams, bool rightLine,
                                               bool bottomLine, bool isCategory)
{
    (isCategory ? CategoryIndents : RowIndents).Add(rect, viewParams);
    // The indent's lines come from the paint style's helper; without one only the filled rectangle
    // is recorded.
    if (TcxvgCustomPaintStyleCalcHelper* helper = viewInfo_->CalcHelper())
        helper->AddHeaderIndentLines(this, rect, rightLine, bottomLine, isCategory, viewParams);
}

int TcxCustomRowHeaderInfo::GetButtonPlaceBackgroundWidth() const
{
    return viewInfo_->RowIndentWidth();
}

void TcxCustomRowHeaderInfo::DoCalcExpandButton()
{
    const int w = GetButtonPlaceBackgroundWidth();
    const int size = viewInfo_->ButtonSize();
    // The button is centred in the innermost indent, measured back from the right end of the
    // bounds. With bounds 0 to 33 and width 16 its place is 17 to 33, and a button of size 8 lies
    // at 21 to 29.
    ButtonRect = cxRectCenter(TRect{IndentBounds.Right - w, IndentBounds.Top, IndentBounds.Right, IndentBounds.Bottom},
                              size, size);
}

void TcxCustomRowHeaderInfo::AddBoundHeaderLines()
{
    if (TcxvgCustomPaintStyleCalcHelper* helper = viewInfo_->CalcHelper())
        helper->AddBoundHeaderLines(this);
}

void TcxCustomRowHeaderInfo::AddBottomHorzLine(const TRect& rect)
{
    const int hw = viewInfo_->HorzLineWidth();
    if (hw <= 0)
        return;
    // The line lies directly below the rectangle, not inside it. A brush, when the view has one,
    // takes precedence over the band's border colour.
    TRect line{rect.Left, rect.Bottom, rect.Right, rect.Bottom + hw};
    if (TBrush* brush = viewInfo_->HorzLineBrush())
        LinesInfo.Add(line, brush);
    else
        LinesInfo.Add(line, viewInfo_->BandBorderColor());
}

void TcxCustomRowHeaderInfo::AddRightVertLine(const TRect& rect)
{
    if (viewInfo_->ShowHeaders())
        if (TcxvgCustomPaintStyleCalcHelper* helper = viewInfo_->CalcHelper())
            helper->AddDivider(&LinesInfo, rect, false, clNone);
}

void TcxCustomRowHeaderInfo::CalcRowCaptionsInfo()
{
    if (TcxCaptionRowProperties* properties = CaptionPropertiesOf(row_))
        AddCaption(CalcCaptionInfo(properties, HeaderCellsRect));
}

TcxRowCaptionInfo* TcxCustomRowHeaderInfo::CalcCaptionInfo(TcxCaptionRowProperties* properties, const TRect& rect)
{
    TcxCustomVerticalGrid* grid = row_->VerticalGrid();
    // The caption belongs to no one yet: the caller must pass it to AddCaption, which also sets
    // its HeaderInfo.
    auto* caption = new TcxRowCaptionInfo(row_);
    caption->CaptionRect = rect;
    int imageWidth = 0;
    int imageHeight = 0;
    if (TCustomImageList* images = grid->Images()) {
        imageHeight = images->GetHeight();
        int index = properties->ImageIndex();
        if (index >= 0 && index < images->Count()) {
            caption->ImageIndex = index;
            imageWidth = images->GetWidth();
        } else {
            // A row without a valid picture can still keep the picture's width free, so that its
            // caption lines up with those of rows that have one.
            caption->ImageIndex = -1;
            imageWidth = grid->OptionsView()->ShowEmptyRowImage() ? images->GetWidth() : 0;
        }
    }
    // A picture taller than the cell sticks out evenly: a height of 20 in a cell of 16 starts 2
    // above its top.
    int imageTop = GetTopCentralPoint(imageHeight, rect);
    caption->ImageRect = TRect{rect.Left, imageTop, rect.Left + imageWidth, imageTop + imageHeight};
    const int imageRight = caption->ImageRect.Right;
    // For a cell from 100 to 200 with a picture 16 wide, the picture takes 100 to 116 and the text
    // 117 to 199. The editor's text offsets plus one pixel are then taken off each side.
    TRect text{imageRight + 1, rect.Top, imageRight + 1 + std::max(0, rect.Right - imageRight - 2), rect.Bottom};
    TRect offsets = CaptionTextOffsets(properties->HeaderAlignmentHorz());
    text.Left += offsets.Left + 1;
    text.Top += offsets.Top + 1;
    text.Right -= offsets.Right + 1;
    text.Bottom -= offsets.Bottom + 1;
    caption->CaptionTextRect = text;
    caption->TextFlags = GetTextAligmentFlags(properties);
    if (grid->OptionsView()->CellEndEllipsis())
        caption->TextFlags |= cxvgEndEllipsisFlag;
    caption->ViewParams = GetCaptionViewParams();
    caption->Caption = properties->GetCaption();
    caption->Focused = grid->GetFocusedRow() == row_;
    return caption;
}

int TcxCustomRowHeaderInfo::LeftViewPoint() const
{
    // Outside the psDelphi style the view begins at the innermost plain indent, which is the last
    // one added by CalcIndentBounds.
    if (GetPaintStyle() == psDelphi || RowIndents.Count() == 0)
        return HeaderRect.Left;
    return RowIndents.Items(RowIndents.Count() - 1).Rect.Left;
}

// --- category headers ------------------------------------------------------------------------------
void TcxCategoryRowHeaderInfo::CalcViewParams(bool)
{
    // The focus argument is ignored: a focused category keeps its normal colours and is marked by
    // the focus rectangle instead.
    IndentViewParams = Row()->VerticalGrid()->GetRowCategoryParams(Row());
    ViewParams = IndentViewParams;
}

void TcxCategoryRowHeaderInfo::DoCalcExpandButton()
{
    if (!Row()->HasVisibleChildren())
        return;
    TcxvgCustomViewInfo* vi = ViewInfo();
    if (!vi->UseCategoryExplorerStyle()) {
        TcxCustomRowHeaderInfo::DoCalcExpandButton();
        return;
    }
    TSize size = vi->ExplorerButtonSize();
    // In the explorer style the button sits at the right end of the header, not in the indents.
    // With a right edge of 200 and a button 18 wide, its place is 180 to 200 and the button 181 to
    // 199.
    ButtonRect = cxRectCenter(TRect{HeaderRect.Right - size.cx - 2, HeaderRect.Top, HeaderRect.Right, HeaderRect.Bottom},
                              size);
}

TColor TcxCategoryRowHeaderInfo::GetButtonColor() const
{
    return GetPaintStyle() == psDelphi ? clWindow : ViewParams.Color;
}

TRect TcxCategoryRowHeaderInfo::GetFocusRect()
{
    TcxvgCustomPaintStyleCalcHelper* helper = ViewInfo()->CalcHelper();
    return helper ? helper->GetCategoryFocusRect(this) : TRect{};
}

void TcxCategoryRowHeaderInfo::AddBottomHorzLine(const TRect& rect)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    const int v = vi->VertLineWidth();
    // Widened by the vertical line width on both sides, so the line also runs under the side
    // borders: 10 to 110 with width 1 becomes 9 to 111.
    TcxCustomRowHeaderInfo::AddBottomHorzLine(TRect{rect.Left - v, rect.Top, rect.Right + v, rect.Bottom});
}

void TcxCategoryRowHeaderInfo::AddRightVertLine(const TRect&)
{
    // A category row has no divider, only the band's right border.
    TcxvgCustomViewInfo* vi = ViewInfo();
    const int v = vi->VertLineWidth();
    if (v <= 0)
        return;
    TcxCustomRowViewInfo* rowViewInfo = Row()->GetViewInfo();
    // The border follows the whole row's rectangle, not the header's, so the row's view info must
    // exist and have its RowRect before the header is calculated. The extra height covers the
    // corner with the horizontal line.
    const TRect& r = rowViewInfo->RowRect;
    LinesInfo.Add(r.Right, r.Top, v, r.Height() + vi->HorzLineWidth(), vi->BandBorderColor());
}

void TcxCategoryRowHeaderInfo::CalcRowCaptionsInfo()
{
    // The captions must end before a button at the right. This relies on Calc having placed the
    // button already.
    if (ViewInfo()->UseCategoryExplorerStyle() && !cxRectIsEmpty(ButtonRect))
        HeaderCellsRect.Right = ButtonRect.Left;
    TcxCustomRowHeaderInfo::CalcRowCaptionsInfo();
}

int TcxCategoryRowHeaderInfo::LeftViewPoint() const
{
    return GetPaintStyle() == psdotNet ? IndentBounds.Right : TcxCustomRowHeaderInfo::LeftViewPoint();
}

void TcxMultiEditorRowHeaderInfo::Clear()
{
    // The separators go too, since Calc may return before it reaches the captions and would
    // otherwise leave the old ones in place.
    TcxCustomRowHeaderInfo::Clear();
    SeparatorRects.Clear();
}

void TcxMultiEditorRowHeaderInfo::CalcSeparatorWidth(int dividerWidth)
{
    // The cast is unchecked: this header type may be used only for rows whose properties are
    // TcxMultiEditorRowProperties.
    auto* properties = static_cast<TcxMultiEditorRowProperties*>(Row()->PropertiesObject());
    SeparatorKind = properties->SeparatorKind();
    SeparatorCaption = properties->SeparatorString();
    if (SeparatorKind == skString) {
        TFont* font = ViewParams.Font ? ViewParams.Font : Row()->VerticalGrid()->Font();
        // The added digit gives a text separator some room beyond its own width.
        SeparatorWidth = cxTextWidth(font, SeparatorCaption + "0");
    } else
        SeparatorWidth = dividerWidth;
}

void TcxMultiEditorRowHeaderInfo::CalcSeparatorStyle()
{
    auto* properties = static_cast<TcxMultiEditorRowProperties*>(Row()->PropertiesObject());
    SeparatorViewParams = ViewParams;
    SeparatorTextFlags = GetTextAligmentFlags(taCenter, properties->SeparatorAlignmentVert());
}

void TcxMultiEditorRowHeaderInfo::CalcSeparatorRects(const TcxRectList& cellRects)
{
    // If the row has no view info, or one of another kind, no separators are made.
    if (auto* rowViewInfo = dynamic_cast<TcxMultiEditorRowViewInfo*>(Row()->GetViewInfo()))
        rowViewInfo->AddSeparatorRects(true, SeparatorRects, HeaderCellsRect, cellRects, SeparatorKind);
}

void TcxMultiEditorRowHeaderInfo::CalcRowCaptionsInfo()
{
    auto* properties = static_cast<TcxMultiEditorRowProperties*>(Row()->PropertiesObject());
    // The separator width must be known first, because it decides how the cells are divided.
    CalcSeparatorWidth(ViewInfo()->DividerWidth());
    CalcSeparatorStyle();
    std::unique_ptr<TcxRectList> cells(TcxMultiEditorRowViewInfo::GetCellRects(Row(), HeaderCellsRect, SeparatorWidth));
    if (!cells)
        return;
    // The smaller count keeps the index valid for both the cells and the editors.
    const int count = std::min(cells->Count(), Row()->GetEditContainerCount());
    for (int j = 0; j < count; ++j) {
        // A cell starting at or beyond the right edge gets no caption. Caption positions may
        // therefore differ from editor indexes, which is why RowCellIndex is stored with each
        // caption.
        if ((*cells)[j].Left >= HeaderCellsRect.Right)
            continue;
        TcxRowCaptionInfo* caption = CalcCaptionInfo(properties->Editors()->GetItem(j), (*cells)[j]);
        caption->RowCellIndex = j;
        AddCaption(caption);
    }
    // Takes all the cells, including those skipped above.
    CalcSeparatorRects(*cells);
}

} // namespace cx
