// Painting of an editing control: value cells calculated through the editor view data and view
// info of their properties (no editor control), the painter that walks them onto the canvas
// (optionally through an off-screen bitmap) with a custom-draw hook per cell, the control's four
// styles and the shared edit style's look per cell.
#include "toolkit/grid/cxInplaceContainer.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/QueryScope.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/editors/cxTextEdit.h"

namespace cx {

namespace {

TcxCanvas* CellCanvas(TcxEditCellViewInfo* cell)
{
    return cell->Item->GetControlCanvas();
}

// Flips each of the three colour channels, after ColorToRGB has turned a system colour into a real
// one: 0xFF8000 gives 0x007FFF. The final mask keeps the result a plain RGB value with an empty
// top byte.
TColor InvertedRGB(TColor color) { return TColor((ColorToRGB(color) ^ 0xFFFFFF) & 0xFFFFFF); }

void SetPaintOption(TcxEditPaintOptions& options, TcxEditPaintOption option, bool on)
{
    options = on ? options + TcxEditPaintOptions{option} : options - TcxEditPaintOptions{option};
}

// Builds the cell for its record: its properties (per record through OnGetEditProperties), the
// value, its look, and view data and view info for those properties.
void InitEditViewInfo(TcxEditCellViewInfo* cell)
{
    TcxCustomInplaceEditContainer* item = cell->Item;
    // Kept to notice a change of properties: the view info's class comes from the properties, so
    // new ones need a new view info, while the same ones let the existing view info be used again.
    TcxCustomEditProperties* previous = cell->CellProperties;
    cell->CellProperties = item->DoGetEditProperties(cell->GetViewInfoData());
    // Read after CellProperties is set, because GetDisplayValue formats the value through those
    // properties when the cell has them.
    cell->DisplayValue = cell->GetDisplayValue();
    cell->ViewParams = cell->GetEditViewParams();
    if (!cell->CellProperties)
        return;
    // Cells that use the item's own properties borrow the item's one view data. A cell whose
    // record got other properties has view data made for it alone and must free it, which
    // OwnsViewData records.
    const bool shared = cell->CellProperties == item->PropertiesValue();
    if (cell->CellProperties != previous || !cell->CellEditViewInfo) {
        if (cell->OwnsViewData)
            FreeAndNil(cell->CellViewData);
        FreeAndNil(cell->CellEditViewInfo);
        cell->CellViewData = shared ? item->SharedViewData()
                                    : item->CreateEditViewData(cell->CellProperties, cell->GetViewInfoData());
        cell->OwnsViewData = !shared;
        cell->CellEditViewInfo = cell->CellProperties->GetViewInfoClass().Create();
        if (shared && cell->CellViewData)
            cell->CellViewData->InitCacheData();
    } else if (shared)
        // The item may have made its shared view data again since.
        cell->CellViewData = item->SharedViewData();
    if (!cell->CellViewData)
        return;
    // Set at every initialisation, not just when the view data is made: shared view data serves
    // many cells, and the options of the control's view may have changed since.
    SetPaintOption(cell->CellViewData->PaintOptionsBase, epoAutoHeight, cell->IsAutoHeight());
    SetPaintOption(cell->CellViewData->PaintOptionsBase, epoShowEndEllipsis, cell->IsEndEllipsis());
    cell->CellViewData->Data = item;
}

// Loads the view data with this cell's look, search highlight, value and offset, then lets it lay
// out the cell's view info. Since the view data and the edit style may serve other cells too,
// nothing from an earlier cell can be relied on, and the settings must come before CalculateEx.
void CalculateEditViewInfo(TcxEditCellViewInfo* cell, const TPoint& mouse)
{
    TcxCustomEditViewData* viewData = cell->CellViewData;
    if (!viewData || !cell->CellEditViewInfo)
        return;
    cxAssignEditStyle(cell);
    if (auto* text = dynamic_cast<TcxCustomTextEditViewData*>(viewData)) {
        // The cell's control: a handler asked on the way may have taken the item out of it.
        TcxCustomControlController* controller = cell->Owner()->Control()->Controller();
        if (controller->IsIncSearching() && controller->IncSearchingItem() == cell->Item &&
            controller->GetFocusedRecordIndex() == cell->RecordIndex) {
            text->SelTextColor = cell->GetSelectedTextColor();
            text->SelBackgroundColor = cell->GetSelectedBKColor();
            text->SelStart = 0;
            // The length is counted in UTF-16 units, not in the bytes of the UTF-8 search text: a
            // search for "né" is three bytes long but highlights two characters.
            text->SelLength = static_cast<int>(rtl::Utf8ToUtf16(controller->GetIncSearchingText()).size());
        } else
            text->SelLength = 0;
        text->MaxLineCount = cell->GetMaxLineCount();
    }
    TcxCanvas* canvas = CellCanvas(cell);
    viewData->EditValueToDrawValue(canvas, cell->DisplayValue, cell->CellEditViewInfo);
    viewData->ContentOffset = cell->ContentOffset();
    viewData->CalculateEx(canvas, cell->ContentBounds, mouse, cxmbNone, {}, cell->CellEditViewInfo, false);
}

// The pointer's place in the cell's editor while the cell is the hot element (where its buttons
// light), else cxInvalidPoint: every calculation of the cell takes its state from it.
TPoint HotTrackPoint(const TcxEditCellViewInfo* cell)
{
    TcxCustomControlController* controller = cell->Owner()->Control()->Controller();
    if (!controller || !cell->IsSupportedHotTrack())
        return cxInvalidPoint;
    const TcxHotTrackController* hot = controller->HotTrackController();
    if (hot->HotElement != cell || hot->HotPoint == cxInvalidPoint)
        return cxInvalidPoint;
    // HotPoint is in the control's coordinates and the editor calculates in the cell's own, so the
    // cell's origin is taken off: a pointer at (120, 45) with an origin of (100, 40) becomes (20,
    // 5).
    const TPoint org = cell->GetCellOrg();
    return TPoint{hot->HotPoint.X - org.X, hot->HotPoint.Y - org.Y};
}

} // namespace

// ---- cells ---------------------------------------------------------------------------------------

void TcxEditCellViewInfo::FreeEditViewInfo()
{
    FreeAndNil(CellEditViewInfo);
    // Borrowed view data belongs to the item, so the pointer to it is merely dropped. The flag is
    // cleared as well, so that a second call frees nothing.
    if (OwnsViewData)
        FreeAndNil(CellViewData);
    CellViewData = nullptr;
    OwnsViewData = false;
}

// Derives all of the cell's rectangles from its place and the area it may show in. Bounds
// (10,10,110,30) in an area (0,0,60,100) give VisibleBounds (10,10,60,30), so the cell is visible
// and clipped. With a left and a bottom border, ContentBounds becomes (11,10,110,29) and the edit
// rectangle starts from (11,10,60,29), before ContentOffset narrows it.
void TcxEditCellViewInfo::CheckClipping(const TRect& displayRect, const TRect& availableRect)
{
    Bounds = displayRect;
    ClipArea = availableRect;
    if (!cxRectIntersect(VisibleBounds, Bounds, ClipArea))
        VisibleBounds = TRect{};
    Visible = !cxRectIsEmpty(VisibleBounds);
    IsClipped = !cxRectIsEqual(VisibleBounds, Bounds);
    ContentBounds = Bounds;
    TRect r = VisibleBounds;
    if (Borders != 0) {
        if (Borders & cxBorder(bLeft))
            ++ContentBounds.Left;
        if (Borders & cxBorder(bTop))
            ++ContentBounds.Top;
        if (Borders & cxBorder(bRight))
            --ContentBounds.Right;
        if (Borders & cxBorder(bBottom))
            --ContentBounds.Bottom;
        // Just the border shows, or nothing at all. The edit rectangle is empty, but it still
        // counts as set, so DoCalculate does not clip the cell again against the client area.
        if (!cxRectIntersect(r, VisibleBounds, ContentBounds)) {
            editRect_ = TRect{};
            editRectSet_ = true;
            return;
        }
    }
    const TRect offset = ContentOffset();
    editRect_ = TRect{r.Left + offset.Left, r.Top + offset.Top, r.Right - offset.Right, r.Bottom - offset.Bottom};
    editRectSet_ = true;
}

void TcxEditCellViewInfo::CheckClipping(const TRect& displayRect) { CheckClipping(displayRect, owner_->ClientBounds); }

void TcxEditCellViewInfo::SetBounds(const TRect& displayRect, const TRect& availableRect)
{
    CheckClipping(displayRect, availableRect);
    DoCalculate();
}

// Moves the cell without laying out its editor. The rectangles are clipped again in the same area,
// and the cleared flag makes CheckVisibleInfo calculate the details later, if the cell is visible
// then. Cells scrolled out of view thus cost next to nothing.
void TcxEditCellViewInfo::Scroll(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    CheckClipping(cxRectOffset(Bounds, dx, dy), ClipArea);
    DetailsCalculated = false;
}

// Brings the cell's editor layout up to date: bounds first, then properties and view data, then
// the calculation itself. An item that is gone or has left its control ends it at once, since the
// canvas, styles and options are all reached through them.
void TcxEditCellViewInfo::DoCalculate()
{
    if (!Item || !Item->EditingControl())
        return;
    if (!editRectSet_)
        // Placed by its bounds alone: clipped against the client area now.
        CheckClipping(Bounds, owner_->ClientBounds);
    if (IsAutoHeight() && CellEditViewInfo && CellViewData)
        CellViewData->Data = Item;   // measuring initialised the cell already
    else
        InitEditViewInfo(this);
    // A style handler asked on the way may have freed the cell's row: it is calculated no further.
    if (withdrawn_)
        return;
    // Laid out again while hot (a paint, the focus moving, a refresh), the cell keeps the state
    // the pointer gave it: the hot tracking hears of it again only when the pointer moves.
    CalculateEditViewInfo(this, HotTrackPoint(this));
}

// Calculates a visible cell when it is first needed and not again until the flag is cleared, as
// Scroll does. The painter calls this before it looks at the cell's visibility, and Draw calls it
// for cells painted in other ways.
void TcxEditCellViewInfo::CheckVisibleInfo()
{
    const TcxEditingControl::LayoutWalk walk(owner_->Control());
    if (Visible && !DetailsCalculated) {
        DoCalculate();
        DetailsCalculated = true;
    }
}

Variant TcxEditCellViewInfo::GetDisplayValue() const
{
    TcxCustomDataController* dc = Item ? Item->DataController() : nullptr;
    // A record index outside 0 to count - 1 yields Null, so a cell without a record, or one whose
    // record has since been deleted, shows an empty value instead of reading past the data.
    if (!dc || RecordIndex < 0 || RecordIndex >= dc->GetRecordCount())
        return Null;
    return Item->GetDisplayValue(CellProperties ? CellProperties : Item->GetPropertiesValue(), RecordIndex);
}

TcxViewParams TcxEditCellViewInfo::GetEditViewParams() { return owner_->Control()->Styles()->GetBackgroundParams(); }

int TcxEditCellViewInfo::GetMaxLineCount() const
{
    return owner_->Control()->GetOptions()->GetOptionsView()->CellTextMaxLineCount();
}

bool TcxEditCellViewInfo::IsAutoHeight() const
{
    return owner_->Control()->GetOptions()->GetOptionsView()->CellAutoHeight();
}

bool TcxEditCellViewInfo::IsEndEllipsis() const
{
    return owner_->Control()->GetOptions()->GetOptionsView()->CellEndEllipsis();
}

TColor TcxEditCellViewInfo::GetSelectedTextColor() const { return InvertedRGB(ViewParams.TextColor); }

TColor TcxEditCellViewInfo::GetSelectedBKColor() const { return InvertedRGB(ViewParams.Color); }

// Stores the new height and answers whether it differs from the previous one. Refresh passes
// CalculatedHeight by value, so the old height is still there to compare after the member is
// overwritten.
bool TcxEditCellViewInfo::ChangedHeight(int previous, int value)
{
    CalculatedHeight = value;
    return previous != value;
}

// Measures the height the value needs at the present content width, so the cell must have been
// clipped to its bounds first. Without auto height, or without view data, the control's default
// height is the answer.
int TcxEditCellViewInfo::CalculateEditHeight()
{
    if (!IsAutoHeight())
        return owner_->DefaultEditHeight();
    InitEditViewInfo(this);
    if (!CellViewData)
        return owner_->DefaultEditHeight();
    cxAssignEditStyle(this);   // the cell is measured in its own font
    CellViewData->ContentOffset = ContentOffset();
    const TcxEditSizeProperties size{-1, GetMaxLineCount(), ContentBounds.Right - ContentBounds.Left};
    // The editor's height covers the content alone. The pixel that CheckClipping takes off for a
    // top and for a bottom border is added back: content of 17 with both borders needs a cell of
    // 19.
    int height = CellViewData->GetEditSize(CellCanvas(this), DisplayValue, size).cy;
    if (Borders & cxBorder(bTop))
        ++height;
    if (Borders & cxBorder(bBottom))
        ++height;
    return height;
}

// Answers true when an auto-height cell now needs another height. In that case it is neither
// calculated nor invalidated here, because its bounds no longer fit and the rows need a new
// layout. Without recalculate, just the colours, font and transparency are renewed and the cell is
// repainted.
bool TcxEditCellViewInfo::Refresh(bool recalculate)
{
    if (!Item || !CellEditViewInfo)
        return false;
    // A control on its way out lays out nothing more: its cells may name items and rows that
    // already left it, and a cell laid out asks the handlers of its row for its text.
    if (owner_ && owner_->Control() && owner_->Control()->IsDestroying())
        return false;
    const TcxEditingControl::LayoutWalk walk(owner_ ? owner_->Control() : nullptr);
    bool changed = false;
    if (recalculate) {
        if (IsAutoHeight())
            changed = ChangedHeight(CalculatedHeight, CalculateEditHeight());
        if (!changed)
            DoCalculate();
    } else {
        ViewParams = GetEditViewParams();
        CellEditViewInfo->TextColor = ViewParams.TextColor;
        CellEditViewInfo->Font = ViewParams.Font;
        CellEditViewInfo->BackgroundColor = ViewParams.Color;
        CellEditViewInfo->Transparent = GetTransparent();
    }
    if (!changed)
        Invalidate(false);
    return changed;
}

void TcxEditCellViewInfo::Draw(TcxCanvas* canvas)
{
    CheckVisibleInfo();
    // The previous canvas is put back when the scope ends, also when drawing throws, so
    // PaintCanvas does not keep pointing at a canvas whose paint is over.
    TcxCanvas* saved = PaintCanvas;
    PaintCanvas = canvas;
    const vcl::UndoScope restore(vcl::Unwatched(), [this, saved] { PaintCanvas = saved; });
    DoDraw(canvas);
}

void TcxEditCellViewInfo::DoDraw(TcxCanvas* canvas)
{
    if (CellEditViewInfo) {
        CellEditViewInfo->PaintEx(canvas);
        return;
    }
    // A cell without an editor view info still covers its visible part with its own look, unless
    // it is transparent and the background has to show through.
    if (!GetTransparent())
        canvas->FillRect(VisibleBounds, ViewParams);
}

bool TcxEditCellViewInfo::IsTransparent() const { return ViewParams.Bitmap && !ViewParams.Bitmap->GetEmpty(); }

bool TcxEditCellViewInfo::GetTransparent() const
{
    return (CellEditViewInfo && CellEditViewInfo->Transparent) || ForceTransparent;
}

void TcxEditCellViewInfo::SetTransparent(bool value)
{
    // Remembered apart from the view info, which may not exist yet or may be made again later:
    // GetTransparent keeps answering true for a cell that was forced.
    ForceTransparent = value;
    if (CellEditViewInfo)
        CellEditViewInfo->Transparent = value;
}

void TcxEditCellViewInfo::Invalidate(bool recalculate)
{
    if (recalculate)
        DoCalculate();
    if (IsVisiblePart())
        owner_->Control()->InvalidateRect(VisibleBounds, false);
}

TPoint TcxEditCellViewInfo::GetOrigin()
{
    if (CellEditViewInfo)
        return TPoint{CellEditViewInfo->Left, CellEditViewInfo->Top};
    return TPoint{ContentBounds.Left, ContentBounds.Top};
}

bool TcxEditCellViewInfo::IsNeedHint(TcxCanvas* canvas, const TPoint& p, std::string& text, bool& isMultiLine,
                                     TRect& textRect, bool& atCursor)
{
    atCursor = false;
    // Only a cell calculated for painting knows whether its value fits.
    if (!IsVisiblePart() || !CellEditViewInfo)
        return false;
    return CellEditViewInfo->NeedShowHint(canvas, p, owner_->Control()->GetClientBounds(), text, isMultiLine,
                                          textRect);
}

// Hot tracking needs all of these: calculated properties and view data, a control that is not
// being designed, properties that support it, and a look-and-feel painter whose buttons change
// under the pointer. HotTrackPoint asks here too, so other cells are calculated with no pointer
// over them.
bool TcxEditCellViewInfo::IsSupportedHotTrack() const
{
    TcxEditingControl* control = owner_->Control();
    if (!CellProperties || !CellViewData || control->IsDesigning())
        return false;
    if (!CellProperties->GetSupportedOperations().Contains(esoHotTrack))
        return false;
    TcxCustomEditStyle* style = CellViewData->GetStyle();
    return style && style->GetLookAndFeel()->GetPainter()->IsButtonHotTrack();
}

void TcxEditCellViewInfo::UpdateHotTrackState(const TPoint& p)
{
    if (!CellEditViewInfo || !IsSupportedHotTrack())
        return;
    // A copy of the state before the move. The view info is then recalculated in place for the new
    // pointer position, and Repaint compares the two, so a move that changes nothing visible
    // causes no repaint.
    UniqueObject<TcxCustomEditViewInfo> old(CellProperties->GetViewInfoClass().Create());
    old->Assign(CellEditViewInfo);
    cxAssignEditStyle(this);
    CellViewData->ContentOffset = ContentOffset();
    const TPoint org = GetCellOrg();
    CellViewData->CalculateEx(CellCanvas(this), ContentBounds, TPoint{p.X - org.X, p.Y - org.Y}, cxmbNone, {},
                              CellEditViewInfo, false);
    TcxEditingControl* control = owner_->Control();
    if (control->DragAndDropState() != ddsNone || !CellEditViewInfo->Repaint(control, old.get()))
        return;
    // An unbuffered cell with a zero origin needs no more than Repaint has done. Otherwise the
    // content rectangle is invalidated where the cell really lies: (10,5,60,20) with an origin of
    // (100,0) becomes (110,5,160,20).
    if (!control->Painter()->Buffered() && org.X == 0 && org.Y == 0)
        return;
    control->InvalidateRect(cxRectOffset(ContentBounds, org.X, org.Y), false);
}

bool cxPtInViewInfoItem(TcxEditCellViewInfo* item, const TPoint& p)
{
    // Tests the visible part instead of the full bounds, so a point over the clipped-off part of a
    // cell does not hit it. A null item is simply not hit.
    return item && item->IsVisiblePart() && cxRectPtIn(item->VisibleBounds, p);
}

// Loads the control's one edit style with this cell's font, colours and button transparency. As
// the style is shared by all the control's cells, this has to run right before each measuring or
// calculation; otherwise the cell would be laid out in the look of the cell handled before it.
void cxAssignEditStyle(TcxEditCellViewInfo* cell)
{
    TcxEditStyle* style = cell->Owner()->Control()->EditStyle();
    rtl::ChangeInUpdate(
        *style,
        [&] {
            TcxContainerStyleValues assigned = style->GetAssignedValues();
            assigned |= cxStyleValue(csvColor) | cxStyleValue(svButtonTransparency);
            assigned &= ~cxStyleValue(csvFont);
            style->SetAssignedValues(assigned);
            style->SetFont(cell->ViewParams.Font ? cell->ViewParams.Font : cell->GetEditViewParams().Font);
            style->SetColor(cell->ViewParams.Color);
            style->SetTextColor(cell->ViewParams.TextColor);
            style->SetButtonTransparency(cell->GetButtonTransparency());
            style->Changed();
        },
        [&] { style->EndUpdate(); });
    // A cell with a background bitmap must not fill its own background, or the editor would cover
    // the picture.
    if (cell->CellEditViewInfo)
        cell->CellEditViewInfo->Transparent = cell->IsTransparent();
}

// ---- view info -----------------------------------------------------------------------------------

TcxCustomControlPainter* TcxCustomControlViewInfo::Painter()
{
    // Made on first use with the class the control names, and owned by the view info, whose
    // destructor frees it.
    if (!painter_)
        painter_ = owner_->GetControlPainterClass().Create(owner_);
    return painter_;
}

TcxCustomControlViewInfo::~TcxCustomControlViewInfo()
{
    ClearCells();
    if (painter_)
        painter_->Free();
}

void TcxCustomControlViewInfo::CalculateStyles()
{
    if (!StylesDirty)
        return;
    // The height depends on the font, which may have changed with the styles; -1 makes
    // DefaultEditHeight measure again at the next request.
    defaultEditHeight_ = -1;
    BackgroundParams = owner_->Styles()->GetBackgroundParams();
    SelectionParams = owner_->Styles()->GetSelectionParams();
}

// Renews just the selection colours, for a change of focus: GetSelectionParams picks the active or
// the inactive look by it, while the background stays the same.
void TcxCustomControlViewInfo::UpdateSelection() { SelectionParams = owner_->Styles()->GetSelectionParams(); }

void TcxCustomControlViewInfo::ValidateDirty()
{
    if (IsDirty)
        Calculate();
}

void TcxCustomControlViewInfo::Invalidate(bool recalculate)
{
    if (recalculate)
        owner_->LayoutChanged();
    else
        owner_->InvalidateRect(ClientBounds, false);
}

int TcxCustomControlViewInfo::DefaultEditHeight()
{
    if (defaultEditHeight_ < 0)
        defaultEditHeight_ = CalculateDefaultEditHeight();
    return defaultEditHeight_;
}

// The first item that has view data decides the height for the whole control. With no such item it
// is the height of the control's font plus 2, so 13 gives 15, and without a canvas it is 0.
int TcxCustomControlViewInfo::CalculateDefaultEditHeight()
{
    for (int i = 0; i < owner_->ItemCount(); ++i) {
        TcxCustomEditViewData* viewData = owner_->Items(i)->SharedViewData();
        if (!viewData)
            continue;
        // The shared view data may still hold the offset of the last calculated cell, which would
        // distort the default height.
        viewData->ContentOffset = TRect{};
        TcxCanvas* canvas = owner_->Items(i)->GetControlCanvas();
        canvas->SetFont(owner_->Font());
        return viewData->GetEditSize(canvas, Null, DefaultcxEditSizeProperties).cy;
    }
    return owner_->Canvas() ? owner_->Canvas()->FontHeight(owner_->Font()) + 2 : 0;
}

// ---- painter -------------------------------------------------------------------------------------

TcxCustomControlPainter::~TcxCustomControlPainter()
{
    // The canvas wraps the bitmap's own canvas, so it goes before the bitmap.
    delete bufferCanvas_;
    if (bufferBitmap_)
        bufferBitmap_->Free();
}

TcxCustomControlViewInfo* TcxCustomControlPainter::ViewInfo() const { return control_->ViewInfo(); }

// Creates or frees the off-screen bitmap and its canvas together, so that both exist while
// buffering is on and both are null when it is off. The early return matters: setting true twice
// would otherwise leak the first pair, and setting false twice would use a null bitmap.
void TcxCustomControlPainter::SetBuffered(bool value)
{
    if (buffered_ == value)
        return;
    buffered_ = value;
    if (value) {
        bufferBitmap_ = new TBitmap();
        bufferCanvas_ = new TcxCanvas(bufferBitmap_->Canvas());
    } else {
        delete bufferCanvas_;
        bufferCanvas_ = nullptr;
        bufferBitmap_->Free();
        bufferBitmap_ = nullptr;
    }
    ViewInfo()->Invalidate(false);
}

// Brings the layout up to date, chooses the canvas to paint on and, when buffering, copies the
// finished bitmap over in one step, so half-painted states do not reach the screen. The layout
// comes first because the bounds and cells used afterwards are its results.
void TcxCustomControlPainter::Paint(TcxCanvas* canvas)
{
    TcxCustomControlViewInfo* viewInfo = ViewInfo();
    if (viewInfo->IsDirty && control_->IsLocked()) {
        // The cells of a layout that waits for its update lock may name freed items: only the
        // background is painted until the new layout.
        canvas->FillRect(control_->GetClientBounds(), viewInfo->BackgroundParams.Color);
        return;
    }
    viewInfo->ValidateDirty();
    if (!canvas->RectVisible(viewInfo->ClientBounds))
        return;
    TcxCanvas* saved = targetCanvas_;
    targetCanvas_ = canvas;
    if (buffered_) {
        ++bufferedPaints_;
        // Follows the control's present size at each paint. Outside the clip region set below, the
        // bitmap keeps the pixels of earlier paints.
        bufferBitmap_->SetSize(control_->Width(), control_->Height());
        if (control_->RepaintAll) {
            // A full repaint was asked for since the last layout change.
            control_->RepaintAll = false;
            bufferCanvas_->SetClipRegion(new TcxRegion(viewInfo->ClientBounds), roSet);
        } else
            bufferCanvas_->SetClipRegion(canvas->GetClipRegion(), roSet);
        targetCanvas_ = bufferCanvas_;
    }
    {
        // The paint's handlers (custom draw) may free the control, this painter with it.
        const vcl::UndoScope restore(control_, [this, saved] { targetCanvas_ = saved; });
        DoPaint();
    }
    if (buffered_)
        canvas->CopyRect(TRect{0, 0, control_->Width(), control_->Height()}, bufferBitmap_->Canvas(),
                         TRect{0, 0, control_->Width(), control_->Height()});
}

void TcxCustomControlPainter::DoPaint()
{
    TcxCustomControlViewInfo* viewInfo = ViewInfo();
    // The background goes first, as the cells are painted over it and transparent ones let it
    // show.
    targetCanvas_->FillRect(viewInfo->ClientBounds, viewInfo->BackgroundParams.Color);
    PaintCells();
}

void TcxCustomControlPainter::PaintCells()
{
    TcxCustomControlViewInfo* viewInfo = ViewInfo();
    for (int i = 0; i < viewInfo->CellCount(); ++i) {
        TcxEditCellViewInfo* cell = viewInfo->Cells(i);
        // Comes before the visibility test and the drawing, so that a cell scrolled into view
        // since the last paint has its editor calculated by the time it is drawn.
        cell->CheckVisibleInfo();
        if (!cell->IsVisiblePart() || !targetCanvas_->RectVisible(cell->VisibleBounds))
            continue;
        // The clip region is saved and narrowed just for cells that are cut off. It is restored at
        // the end of each such cell; otherwise the next cell would be limited to the visible part
        // of this one.
        if (cell->IsClipped) {
            targetCanvas_->SaveClipRegion();
            const vcl::UndoScope restore(control_, [this] { targetCanvas_->RestoreClipRegion(); });
            targetCanvas_->IntersectClipRect(cell->VisibleBounds);
            DrawCell(cell);
        } else
            DrawCell(cell);
    }
}

// Loads the cell's look into the canvas, offers the cell to the custom-draw hook and paints it
// unless the hook has done so. The scope undoes the changes on every way out, the early return
// included. The saved look has room for one cell, so the drawing of two cells must not be nested.
void TcxCustomControlPainter::DrawCell(TcxEditCellViewInfo* cell)
{
    BeforeCustomDraw(cell);
    const vcl::UndoScope drawn(control_, [this, cell] { AfterCustomDraw(cell); });
    if (DoCustomDraw(cell))
        return;
    // What the hook left on the canvas (a brush colour, a font colour) is the cell's look now.
    TcxViewParams painted = cell->ViewParams;
    painted.Color = targetCanvas_->GetBrush()->GetColor();
    painted.TextColor = targetCanvas_->GetFont()->GetColor();
    cell->ViewParams = painted;
    if (cell->CellEditViewInfo) {
        cell->CellEditViewInfo->BackgroundColor = painted.Color;
        cell->CellEditViewInfo->TextColor = painted.TextColor;
    }
    // The cell's text is drawn on the device context: its font must be the selected one (a fresh
    // buffer bitmap still has the stock font).
    targetCanvas_->WrappedCanvas()->RequiredState();
    cell->Draw(targetCanvas_);
}

// Paints the cell's editor straight onto the current target, without loading or restoring its look
// as DrawCell does. Excluding the cell from clipping afterwards keeps whatever is painted next
// from covering it.
void TcxCustomControlPainter::DoPaintEditCell(TcxEditCellViewInfo* cell, bool excludeFromClipping)
{
    if (!DoCustomDraw(cell) && cell->CellEditViewInfo)
        cell->CellEditViewInfo->PaintEx(targetCanvas_);
    if (excludeFromClipping && cell->IsVisiblePart())
        targetCanvas_->ExcludeClipRect(cell->VisibleBounds);
}

bool TcxCustomControlPainter::DoCustomDraw(TcxEditCellViewInfo* cell)
{
    // True means that nothing is left to draw, which also holds for a cell outside the visible or
    // clipped area; the handler is not asked about such a cell.
    if (!cell->IsVisiblePart() || !targetCanvas_->RectVisible(cell->VisibleBounds))
        return true;
    return control_->DoCustomDrawCell(targetCanvas_, cell);
}

void TcxCustomControlPainter::BeforeCustomDraw(TcxEditCellViewInfo* cell)
{
    // Saved before anything is changed, as the lines below point the cell at the canvas's own
    // font. A hook that alters the canvas's font thereby alters the font the cell is drawn with.
    savedParams_ = cell->ViewParams;
    savedFont_ = cell->CellEditViewInfo ? cell->CellEditViewInfo->Font : nullptr;
    cxApplyViewParams(targetCanvas_, cell->ViewParams);
    cell->ViewParams.Font = targetCanvas_->GetFont();
    if (cell->CellEditViewInfo)
        cell->CellEditViewInfo->Font = targetCanvas_->GetFont();
}

void TcxCustomControlPainter::AfterCustomDraw(TcxEditCellViewInfo* cell)
{
    cell->ViewParams = savedParams_;
    if (cell->CellEditViewInfo) {
        // A view info that had no font of its own gets the one from the saved parameters, so it is
        // not left pointing at the canvas's font.
        cell->CellEditViewInfo->Font = savedFont_ ? savedFont_ : savedParams_.Font;
        cell->CellEditViewInfo->TextColor = savedParams_.TextColor;
        cell->CellEditViewInfo->BackgroundColor = savedParams_.Color;
    }
}

// ---- styles --------------------------------------------------------------------------------------

TcxCustomControlStyles::~TcxCustomControlStyles()
{
    if (defaultStyle_)
        defaultStyle_->Free();
}

TcxEditingControl* TcxCustomControlStyles::EditingControl() const
{
    return dynamic_cast<TcxEditingControl*>(const_cast<TcxCustomControlStyles*>(this)->GetOwner());
}

void TcxCustomControlStyles::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TcxCustomControlStyles*>(source)) {
        BeginUpdate();
        // Copies the styles by walking the index range from content to selection, so a new style
        // index has to lie between these two to be copied. The surrounding update joins the single
        // changes into one.
        for (int i = ecs_Content; i <= ecs_Selection; ++i)
            SetValue(i, other->GetValue(i));
        EndUpdate();
    }
    TcxStyles::Assign(source);
    Changed(0);
}

void TcxCustomControlStyles::GetDefaultViewParams(int index, TObject* data, TcxViewParams& params)
{
    TcxStyles::GetDefaultViewParams(index, data, params);
    TcxEditingControl* control = EditingControl();
    if (!control)
        return;
    // From here the control's font and the look-and-feel's colours replace the inherited defaults.
    // Content and background share one pair of colours; an index not listed below gets the font
    // and no bitmap, but keeps its inherited colours.
    params.Bitmap = nullptr;
    params.Font = control->Font();
    TcxCustomLookAndFeelPainterClass painter = control->GetLookAndFeelPainter();
    switch (index) {
    case ecs_Content:
    case ecs_Background:
        params.Color = painter->DefaultContentColor();
        params.TextColor = painter->DefaultContentTextColor();
        break;
    case ecs_Inactive:
        params.Color = painter->DefaultInactiveColor();
        params.TextColor = painter->DefaultInactiveTextColor();
        break;
    case ecs_Selection:
        params.Color = painter->DefaultSelectionColor();
        params.TextColor = painter->DefaultSelectionTextColor();
        break;
    default:
        break;
    }
}

// Fills one style object that is reused for each call, so the result holds just until the next
// call. Asking for the content style and then the selection style returns the same pointer twice,
// now with the selection's colours. The object stays owned here and must not be freed by the
// caller.
TcxStyle* TcxCustomControlStyles::GetDefaultStyle(int index, TObject* data)
{
    if (!defaultStyle_)
        defaultStyle_ = new TcxStyle(nullptr);
    TcxViewParams params;
    GetDefaultViewParams(index, data, params);
    defaultStyle_->SetColor(params.Color);
    if (params.Font)
        defaultStyle_->SetFont(params.Font);
    defaultStyle_->SetTextColor(params.TextColor);
    defaultStyle_->SetAssignedValues(TcxStyleValues{svColor, svFont, svTextColor});
    return defaultStyle_;
}

TcxViewParams TcxCustomControlStyles::GetBackgroundParams()
{
    TcxViewParams params;
    GetViewParams(ecs_Background, nullptr, nullptr, params);
    return params;
}

TcxViewParams TcxCustomControlStyles::GetSelectionParams()
{
    TcxViewParams params;
    TcxEditingControl* control = EditingControl();
    // Focus counts whether the controller or the control itself reports it. With neither, or
    // without a control, the inactive colours are used.
    const bool focused = control && ((control->Controller() && control->Controller()->Focused()) || control->Focused());
    GetViewParams(focused ? ecs_Selection : ecs_Inactive, nullptr, nullptr, params);
    return params;
}

// ---- the control's painting ----------------------------------------------------------------------

TcxCustomControlPainterClass TcxEditingControl::GetControlPainterClass() const
{
    return TcxCustomControlPainterClass::Of<TcxCustomControlPainter>();
}

bool TcxEditingControl::DoCustomDrawCell(TcxCanvas* canvas, TcxEditCellViewInfo* cell)
{
    // Stays false when no handler sets it, and the painter then draws the cell itself.
    bool done = false;
    const vcl::QueryScope asking(this);
    (void)vcl::Fire(this, OnCustomDrawCell, this, canvas, cell, done);
    return done;
}

} // namespace cx
