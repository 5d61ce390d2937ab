// The customization form, its lists and page control, the new-category dialog, and the grid's
// side of row drags to and from the form.
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QWidget>

#include "platform/rtl/Updates.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGraphics.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridConsts.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridHeaders.h"
#include "toolkit/grid/cxVGridPainter.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

namespace {

// Lets rows and categories be hidden from a vertical grid and brought back by dragging them
// between it and a floating form with a list for each kind. The grid owns one customizing object,
// made on first request, which builds the form and its controls when shown and takes them apart
// when hidden. A drag begun in a list leaves its row and picture in the grid's controller and then
// runs as a drag of the grid itself, so receivers tell it by the grid being the source. The
// picture points into the list's own view infos, so these must be let go before they are freed.
bool IsCategoryRow(TcxCustomRow* row) { return dynamic_cast<TcxCategoryRow*>(row) != nullptr; }

// The holder frees a part it still holds (none when the host freed it), out of its window first.
template <class T>
void FreeControlOf(TPart<T>& part)
{
    if (T* control = part.Release()) {
        control->SetParent(nullptr);
        control->Free();
    }
}

// A top line with its highlight under it, as a dialog's separating bevel.
class TcxvgBevelLine : public TGraphicControl {
    RTL_CLASS(TcxvgBevelLine, TGraphicControl)
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override
    {
        TCanvas* c = Canvas();
        c->Pen()->SetColor(clBtnShadow);
        c->MoveTo(0, 0);
        c->LineTo(Width(), 0);
        c->Pen()->SetColor(clBtnHighlight);
        c->MoveTo(0, 1);
        c->LineTo(Width(), 1);
    }
};

} // namespace

// --- the grid's side ----------------------------------------------------------------------------
TcxVerticalGridCustomizing* TcxCustomVerticalGrid::Customizing()
{
    // Made on the first request. A grid being destroyed makes nothing new, so a caller may then
    // get null.
    if (!customizing_ && !destroying_)
        customizing_.reset(new TcxVerticalGridCustomizing(this));
    return static_cast<TcxVerticalGridCustomizing*>(customizing_.get());
}

void TcxCustomVerticalGrid::CustomizingLayoutChanged()
{
    // Reads the member instead of calling Customizing(), so a mere layout change does not make the
    // object. A hidden form is skipped because ShowCustomizingForm refreshes the lists when it
    // opens.
    auto* customizing = static_cast<TcxVerticalGridCustomizing*>(customizing_.get());
    if (customizing && customizing->Visible())
        customizing->Update();
}

void TcxCustomVerticalGrid::CustomizingRowRemoved(TcxCustomRow* row)
{
    if (auto* customizing = static_cast<TcxVerticalGridCustomizing*>(customizing_.get()))
        customizing->RowRemoved(row);
}

// For callers that must not make the object as a side effect: null until Customizing() has been
// called once.
TcxVerticalGridCustomizing* TcxCustomVerticalGrid::CustomizingIfMade() const
{
    return static_cast<TcxVerticalGridCustomizing*>(customizing_.get());
}

bool TcxCustomVerticalGrid::CanDrag(int x, int y) const
{
    auto* controller = static_cast<TcxvgController*>(controller_.get());
    return controller && TcxExtEditingControl::CanDrag(x, y) && controller->CanDrag(x, y);
}

// Runs after the row has been put into the controller's DragRow; without one the drag is refused,
// even if the base agreed to it.
bool TcxCustomVerticalGrid::StartDrag(TDragObject*& dragObject)
{
    // Only a row (pressed in the grid or taken from the customization form) is dragged.
    if (!TcxExtEditingControl::StartDrag(dragObject) || GridController()->DragRow == nullptr)
        return false;
    GridController()->StartDrag();
    return true;
}

// --- the picture of a dragged row -----------------------------------------------------------------
TRect TcxCustomVerticalGrid::DragDropImageDisplayRect()
{
    TcxvgController* controller = GridController();
    if (!controller->DragImageRow)
        return cxNullRect;
    // The header's place moved from where it was laid out (the grid, or the customization
    // form's list) into the grid's client coordinates.
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    // For a header at (10, 40) in a list whose client origin is at (500, 100) on screen, with the
    // grid's at (200, 80), the offset is (300, 20) and the picture starts at (310, 60) in the
    // grid.
    return cxRectOffset(DragImageHeaderRect(controller->DragImageRow), controller->DragImageOrigin.X - origin.X,
                        controller->DragImageOrigin.Y - origin.Y);
}

// The picture is the framed caption part of the header: the indents stay behind.
TRect TcxCustomVerticalGrid::DragImageHeaderRect(TcxCustomRowViewInfo* row)
{
    TcxCustomRowHeaderInfo* header = row->HeaderInfo();
    TRect r = header->HeaderRect;
    // With the header starting at 0 and the indents ending at 32, the picture starts at 32. Where
    // the indents end left of the header, the header's own left edge stands.
    r.Left = std::max(r.Left, header->IndentBounds.Right);
    return r;
}

// Turns false in the middle of a drag when a list lets go of the pictured info; DragRow stays set,
// so the row can still be dropped.
bool TcxCustomVerticalGrid::HasDragDropImages() { return GridController()->DragImageRow != nullptr; }

void TcxCustomVerticalGrid::DrawDragDropImage(TBitmap*, TcxCanvas* canvas)
{
    TcxCustomRowViewInfo* row = GridController()->DragImageRow;
    if (!row || !canvas)
        return;
    const TRect header = DragImageHeaderRect(row);
    const TPoint savedOrigin = canvas->GetWindowOrg();
    // The header keeps the coordinates it was laid out with; shifting the window origin brings its
    // corner to (0, 0) of the picture. A header at (32, 60) would otherwise be drawn 32 pixels
    // right and 60 down.
    canvas->SetWindowOrg(TPoint{header.Left, header.Top});
    // Puts the origin back at the end of the scope. The painter is declared later and so goes
    // first, while the canvas is still shifted.
    const vcl::UndoScope restore(vcl::Unwatched(), [canvas, savedOrigin] { canvas->SetWindowOrg(savedOrigin); });
    UniqueObject<TcxvgPainter> painter(GetPainterClass().Create(canvas, this));
    painter->DrawHeaderDragImage(row);
}

TcxDragImageHelper* TcxCustomVerticalGrid::CreateDragImageHelper()
{
    return new TcxvgDragImageHelper(this, DragStartPoint);
}

bool TcxCustomVerticalGrid::IsInternalDragging() { return GridController()->IsInternalDragging(); }

void TcxCustomVerticalGrid::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    TcxExtEditingControl::DragOver(source, x, y, state, accept);
    // For the grid's own drag the controller's answer replaces the base's. Drags out of the
    // customization form come here too, since the list begins them on the grid. On leaving, the
    // controller is not asked and nothing is accepted.
    if (source == this)
        accept = state != dsDragLeave && GridController()->DragOver(x, y);
}

void TcxCustomVerticalGrid::DragDrop(TObject* source, int x, int y)
{
    if (source != this) {
        TcxExtEditingControl::DragDrop(source, x, y);
        return;
    }
    TcxCustomRow* row = GridController()->DragRow;
    // Showing the row and moving it are one update, closed by EndUpdate. The row is looked up in
    // the grid by its pointer before it is used, because it may have been removed while the drag
    // was under way.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // A row taken from the customization form comes back into view where it is dropped.
            if (row && Rows()->IndexOf(row) >= 0 && !row->Visible())
                row->SetVisible(true);
            GridController()->DragDrop(x, y);
        },
        [this] { EndUpdate(); });
}

void TcxCustomVerticalGrid::DoEndDrag(TObject* target, int x, int y)
{
    // The base goes first, so whatever it does at the end of the drag still finds the controller's
    // drag state in place.
    TcxExtEditingControl::DoEndDrag(target, x, y);
    GridController()->EndDrag();
}

// --- page control ---------------------------------------------------------------------------------
TcxvgCustomizePage::TcxvgCustomizePage(TComponent* owner) : TCustomPanel(owner)
{
    BevelOuter = bvNone;
    SetCaption("");
}

// Stacks the visible panels from the bottom edge upwards and gives the room above them to the
// other controls. On a page 200 high with a button panel of 35, the panel lies at 165 and the list
// takes the 165 pixels above it. A hidden panel takes no room, so the list then gets all 200.
void TcxvgCustomizePage::Resize()
{
    TCustomPanel::Resize();
    int bottom = ClientHeight();
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* panel = dynamic_cast<TPanel*>(Controls(i)); panel && panel->Visible()) {
            bottom -= panel->Height();
            panel->SetBounds(0, bottom, ClientWidth(), panel->Height());
        }
    // A second pass, since the height left over is known only after all panels have been placed.
    // It is kept from going below zero when the panels are taller than the page.
    for (int i = 0; i < ControlCount(); ++i)
        if (!dynamic_cast<TPanel*>(Controls(i)))
            Controls(i)->SetBounds(0, 0, ClientWidth(), std::max(0, bottom));
}

TcxvgCustomizePageControl::TcxvgCustomizePageControl(TComponent* owner) : TCustomControl(owner) {}

int TcxvgCustomizePageControl::TabHeight() { return cxTextHeight(Font(), "Wg") + 6; }

// Tabs start at 2, and each is as wide as its caption plus 12, that is 6 on either side, matching
// where Paint puts the text. With captions 30 and 50 wide, the second tab runs from 44 to 106. The
// index must be that of an existing page.
TRect TcxvgCustomizePageControl::TabRect(int index)
{
    int left = 2;
    for (int i = 0; i < index; ++i)
        left += cxTextWidth(Font(), Pages(i)->Caption()) + 12;
    return TRect{left, 0, left + cxTextWidth(Font(), Pages(index)->Caption()) + 12, TabHeight()};
}

void TcxvgCustomizePageControl::AddPage(TcxvgCustomizePage* page)
{
    pages_.push_back(page);
    // Has the page tell this control when it is freed, so that Notification can drop the pointer.
    // The control lists its pages without owning them.
    page->FreeNotification(this);
    page->SetParent(this);
    // The first page added becomes the active one; later pages start hidden and wait for their
    // tab.
    if (!active_)
        SetActivePage(page);
    else
        page->SetVisible(false);
    Resize();
}

// Only forgets the page: it is neither freed nor taken out of its window, and no other page
// becomes active. A null page is harmless, which ReleaseParts relies on when the categories page
// was not made or a page is already gone.
void TcxvgCustomizePageControl::RemovePage(TcxvgCustomizePage* page)
{
    if (page)
        page->RemoveFreeNotification(this);
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    if (active_ == page)
        active_ = nullptr;
}

void TcxvgCustomizePageControl::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The component is on its way out here, so it is only compared by address and not used.
    pages_.erase(std::remove(pages_.begin(), pages_.end(), component), pages_.end());
    if (active_ == component) {
        active_ = nullptr;
        Invalidate();
    }
}

void TcxvgCustomizePageControl::SetActivePage(TcxvgCustomizePage* page)
{
    active_ = page;
    // All pages share the same bounds, so switching tabs is purely a matter of which one is
    // visible.
    for (TcxvgCustomizePage* p : pages_)
        p->SetVisible(p == page);
    Invalidate();
}

void TcxvgCustomizePageControl::Resize()
{
    TCustomControl::Resize();
    const int top = TabHeight();
    // Leaves two pixels on each side for the frame that Paint draws. With a client height of 300
    // and tabs 19 high, a page starts at 21, is 277 high and ends at 298.
    for (TcxvgCustomizePage* page : pages_)
        page->SetBounds(2, top + 2, std::max(0, ClientWidth() - 4), std::max(0, ClientHeight() - top - 4));
}

void TcxvgCustomizePageControl::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(GetClientRect());
    c->Font()->Assign(Font());
    const int top = TabHeight();
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(TRect{0, top - 1, ClientWidth(), ClientHeight()});
    for (int i = 0; i < PageCount(); ++i) {
        TRect r = TabRect(i);
        // Inactive tabs are drawn two pixels lower, so the active one stands out. MouseDown tests
        // the full TabRect, so a click on those two pixels still counts.
        if (Pages(i) != active_)
            r.Top += 2;
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(r);
        c->Brush()->SetColor(Color());
        // Reaches down to r.Bottom, past the tab's own lower border and over the page frame's top
        // line, which was drawn before. The tab so opens into the page; drawing the frame after
        // the tabs would close it again.
        c->FillRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom});
        // Keeps the text from painting a background box. The solid style comes back afterwards
        // because the next tab's fills need it.
        c->Brush()->SetStyle(bsClear);
        c->TextOut(r.Left + 6, r.Top + 2, Pages(i)->Caption());
        c->Brush()->SetStyle(bsSolid);
    }
}

void TcxvgCustomizePageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    for (int i = 0; i < PageCount(); ++i)
        if (cxRectPtIn(TabRect(i), x, y)) {
            SetActivePage(Pages(i));
            return;
        }
}

// --- the lists ----------------------------------------------------------------------------------
TcxVerticalGridItemsCustomizeListBox::TcxVerticalGridItemsCustomizeListBox(TComponent* owner,
                                                                           TcxCustomVerticalGrid* grid,
                                                                           bool categories)
    : TcxCustomizeListBox(owner), grid_(grid), gridAlive_(grid), categories_(categories)
{
    // RefreshList adds the items with empty text and a header info as their object, so DrawItem
    // has to paint all there is to see. Their height is set later, in AdjustControls.
    SetStyle(lbOwnerDrawFixed);
}

TcxVerticalGridItemsCustomizeListBox::~TcxVerticalGridItemsCustomizeListBox() = default;

void TcxVerticalGridItemsCustomizeListBox::Withdraw()
{
    TcxCustomizeListBox::Withdraw();
    // Each info is let go before the clear below frees it; otherwise the controller's DragImageRow
    // could still point to it.
    for (const auto& info : rowViewInfos_)
        LetGoOf(info.get());
    rowViewInfos_.clear();
}

// The picture of a row dragged out of this list is drawn from the list's own view info of it (laid
// out where it was pressed). When the list lays itself out anew, forgets the row or goes (a handler
// of the drag's start adds a row, moves the grid, closes the customization form), that info goes,
// and the drag goes on without a picture instead of drawing one from freed memory.
void TcxVerticalGridItemsCustomizeListBox::LetGoOf(const TcxCustomRowViewInfo* info) const
{
    // gridAlive_ is asked before grid_ is used, because the list can outlive the grid.
    if (!gridAlive_ || grid_->IsGridDestroying())
        return;
    if (TcxvgController* controller = grid_->GridController(); controller && controller->DragImageRow == info)
        controller->DragImageRow = nullptr;
}

// Rebuilds the list from the grid's hidden rows of this list's kind. Each gets a view info of its
// own, owned here, and an item that carries that info's header; RowViewInfoAt later finds its way
// back through this header.
void TcxVerticalGridItemsCustomizeListBox::RefreshList()
{
    const int selected = ItemIndex();
    Items()->BeginUpdate();
    // The items point at the headers of the view infos, so they are emptied before the infos are
    // freed.
    Items()->Clear();
    for (const auto& info : rowViewInfos_)
        LetGoOf(info.get());
    rowViewInfos_.clear();
    TcxVerticalGridRows* rows = grid_->Rows();
    for (int i = 0; i < rows->GetCount(); ++i) {
        TcxCustomRow* row = rows->GetRow(i);
        // A row is listed only if it is of this list's kind, is hidden in the grid and its options
        // allow it in the form.
        if (IsCategoryRow(row) != categories_ || row->Visible() || !row->Options()->ShowInCustomizationForm())
            continue;
        rowViewInfos_.emplace_back(row->CreateViewInfo());
        Items()->AddObject("", rowViewInfos_.back()->HeaderInfo());
    }
    Items()->EndUpdate();
    // The selection survives by index, and only while the left button is held, so that a rebuild
    // during a press does not lose the pressed item. With item 3 selected and only three items
    // left, nothing is selected.
    SetItemIndex(mouseDown_ && selected < ItemCount() ? selected : -1);
    Invalidate();
}

void TcxVerticalGridItemsCustomizeListBox::ForgetRow(TcxCustomRow* row)
{
    for (std::size_t i = 0; i < rowViewInfos_.size(); ++i)
        if (rowViewInfos_[i]->Row() == row) {
            // Looked up by object, not taken from the position in rowViewInfos_, since the two can
            // differ: DeleteCategory deletes the item while its view info is still here. The
            // search then gives a negative index and there is no item to delete.
            const int item = Items()->IndexOfObject(rowViewInfos_[i]->HeaderInfo());
            if (item >= 0)
                Items()->Delete(item);
            // Freed while the row still exists: a row view info looks at its row when it goes.
            LetGoOf(rowViewInfos_[i].get());
            rowViewInfos_.erase(rowViewInfos_.begin() + std::ptrdiff_t(i));
            Invalidate();
            return;
        }
}

// Maps an item to its view info through the header stored in it, so it stays right when items and
// infos are no longer in step. An index out of range, such as -1 for no selection, gives null.
TcxCustomRowViewInfo* TcxVerticalGridItemsCustomizeListBox::RowViewInfoAt(int index) const
{
    TObject* header = index >= 0 && index < Items()->Count() ? Items()->GetObject(index) : nullptr;
    for (const auto& info : rowViewInfos_)
        if (header && info->HeaderInfo() == header)
            return info.get();
    return nullptr;
}

TcxCustomRow* TcxVerticalGridItemsCustomizeListBox::RowAt(int index) const
{
    TcxCustomRowViewInfo* info = RowViewInfoAt(index);
    return info ? info->Row() : nullptr;
}

// Lays the header out in the given rectangle, in the list's client coordinates. The same info
// serves DrawItem and the drag picture, so each lays it out again for its own place before use. A
// header that is not from this list is ignored.
void TcxVerticalGridItemsCustomizeListBox::CalcHeaderViewInfo(const TRect& rect, TcxCustomRowHeaderInfo* header)
{
    for (auto& info : rowViewInfos_)
        if (info->HeaderInfo() == header) {
            info->OwnerViewInfo = grid_->ViewInfo();
            info->RowRect = rect;
            header->HeaderRect = rect;
            header->Calc(rect, grid_->ViewInfo(), true, nullptr);
            return;
        }
}

void TcxVerticalGridItemsCustomizeListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    TcxCanvas canvas(Canvas());
    TcxCustomRowViewInfo* info = RowViewInfoAt(index);
    // Without an info or a laid-out grid there is nothing to draw a header from, so the item is
    // just filled with the list's colour.
    if (!info || !grid_->ViewInfo()) {
        canvas.FillRect(rect, Color());
        return;
    }
    CalcHeaderViewInfo(rect, info->HeaderInfo());
    UniqueObject<TcxvgPainter> painter(grid_->GetPainterClass().Create(&canvas, grid_));
    painter->DrawRowHeader(info);
    painter->DrawLines(info->HeaderInfo()->LinesInfo, rect);
    // The selection is shown by inverting the finished header, so the grid's painter need not know
    // about it.
    if (state.Contains(odSelected))
        canvas.InvertRect(rect);
}

void TcxVerticalGridItemsCustomizeListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    mouseDown_ = button == mbLeft;
    // Passing true gives a negative index below the last item, so a press on the empty part of the
    // list records no position.
    const int index = ItemAtPos({x, y}, true);
    if (mouseDown_ && index >= 0) {
        mouseDownPos_ = {x, y};
        const TRect r = ItemRect(index);
        // Where in the item the press fell. For an item starting at (0, 40) and a press at (15,
        // 47) it is (15, 7); BeginDragAndDrop uses it to put the header back under the mouse.
        pressOffset_ = {x - r.Left, y - r.Top};
    }
    // Comes last, so the press is fully recorded by the time the base's handling runs.
    TcxCustomizeListBox::MouseDown(button, shift, x, y);
}

void TcxVerticalGridItemsCustomizeListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    mouseDown_ = false;
    TcxCustomizeListBox::MouseUp(button, shift, x, y);
}

void TcxVerticalGridItemsCustomizeListBox::Dispatch(TMessage& msg)
{
    // The system is calling off whatever the mouse was doing, so the press and the selection are
    // dropped. The message still goes on to the base.
    if (msg.Msg == WM_CANCELMODE) {
        mouseDown_ = false;
        SetItemIndex(-1);
    }
    TcxCustomizeListBox::Dispatch(msg);
}

void TcxVerticalGridItemsCustomizeListBox::BeginDragAndDrop()
{
    TcxCustomRowViewInfo* info = RowViewInfoAt(DragItemIndex());
    if (!info)
        return;
    grid_->CancelEdit();
    TRect r = ItemRect(DragItemIndex());
    // Moves the item's rectangle to where it was when pressed, in case the list has scrolled
    // since. With the press at 47, an offset of 7 and the item now at 20, the shift is 20 and the
    // top is back at 40; without scrolling the shift is 0.
    r = cxRectOffset(r, mouseDownPos_.X - pressOffset_.X - r.Left, mouseDownPos_.Y - pressOffset_.Y - r.Top);
    CalcHeaderViewInfo(r, info->HeaderInfo());
    mouseDown_ = false;
    TcxvgController* controller = grid_->GridController();
    // Must be set before BeginDrag, as the grid's StartDrag refuses a drag without a row.
    controller->DragRow = info->Row();
    // The picture is the header as this list draws it, held where it was pressed.
    controller->DragImageRow = info;
    // The header was laid out in the list's client coordinates, so the list's screen origin is
    // what DragDropImageDisplayRect needs to carry it over to the grid.
    controller->DragImageOrigin = ClientToScreen(TPoint{0, 0});
    // Read by FormFreed, which takes the picture away if the form goes while the drag is on.
    controller->DragFromCustomizationForm = true;
    // The press goes by way of the screen into the grid's coordinates, and may well lie outside
    // the grid.
    grid_->DragStartPoint = grid_->ScreenToClient(ClientToScreen(mouseDownPos_));
    // Begun on the grid, not on the list, so the source that the grid and both lists compare
    // against is the grid. The drag starts at once, without waiting for the mouse to move.
    grid_->BeginDrag(true, -1);
}

void TcxVerticalGridItemsCustomizeListBox::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    // The row is taken from the controller only when the grid is the source; for a foreign source
    // it stays null and the drop is refused. Its kind does not matter here, as DragDrop switches
    // to the right page afterwards.
    TcxCustomRow* row = source == grid_ ? grid_->GridController()->DragRow : nullptr;
    accept = row && row->Options()->CanMovedToCustomizationForm;
}

void TcxVerticalGridItemsCustomizeListBox::DragDrop(TObject* source, int, int)
{
    TcxCustomRow* row = source == grid_ ? grid_->GridController()->DragRow : nullptr;
    // The row may have left the grid during the drag, so it is looked up by pointer before its
    // options are read.
    if (!row || grid_->Rows()->IndexOf(row) < 0 || !row->Options()->CanMovedToCustomizationForm)
        return;
    grid_->GridController()->MoveDragRowToCustomizationForm();
    TcxVerticalGridCustomizing* customizing = grid_->Customizing();
    // Only now is the row hidden, so a rebuild finds it. The page of its kind is then brought
    // forward, even if the row was dropped on the other list.
    customizing->Update();
    if (IsCategoryRow(row))
        customizing->MakeCategorySheetVisible();
    else
        customizing->MakeRowSheetVisible();
}

// --- the form -----------------------------------------------------------------------------------
TcxVerticalGridCustomizationForm::TcxVerticalGridCustomizationForm(TcxVerticalGridCustomizing* customizing)
    : TForm(nullptr), customizing_(customizing)
{
}

TcxVerticalGridCustomizationForm::~TcxVerticalGridCustomizationForm() = default;

void TcxVerticalGridCustomizationForm::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    params.Style |= WS_POPUP;
    params.ExStyle |= WS_EX_TOOLWINDOW;
    TcxCustomVerticalGrid* grid = customizing_->Grid();
    // Makes the grid's window the owner of the popup. The grid is asked for its handle only if it
    // has one and is not being destroyed, since asking could otherwise create a window.
    params.WndParent = grid->IsGridDestroying() || !grid->HandleAllocated() ? nullptr : grid->Handle();
}

void TcxVerticalGridCustomizationForm::DoShow()
{
    // The timer is set up on the first show only. If someone frees it while the form lives on, a
    // new one is made; during the form's own destruction the timer goes with it and must not come
    // back.
    if (!timer_) {
        timer_.OnGone([this] {
            if (!ComponentState().Contains(csDestroying))
                MakeTimer();
        });
        MakeTimer();
    }
    TForm::DoShow();
}

void TcxVerticalGridCustomizationForm::MakeTimer()
{
    // The form's own: it stops when the form goes, by whatever road, and never ticks on it.
    auto* timer = new TTimer(this);
    timer->SetInterval(100);
    timer->SetOnTimer([this](TObject*) { TimerTick(); });
    timer_ = timer;
}

void TcxVerticalGridCustomizationForm::FreeTimer()
{
    timer_.Free();
}

// Runs ten times a second to follow two things the form polls for: the application being minimized
// and the grid being out of sight.
void TcxVerticalGridCustomizationForm::TimerTick()
{
    TcxCustomVerticalGrid* grid = customizing_->Grid();
    if (customizing_->IsApplicationMinimized && customizing_->IsApplicationMinimized()) {
        // Hides only the window and leaves the customizing object's visible state alone, so the
        // last branch can bring the form back once the application is restored.
        Hide();
    } else if (!grid->Visible() || !grid->Showing()) {
        // A grid out of sight ends customizing for good, and it is not reopened when the grid
        // returns. This gives up the form from within its own timer event, which works because
        // ReleaseControls uses the form's deferred Release().
        customizing_->SetVisible(false);
    } else if (!Visible()) {
        // Back after a minimized application, without taking the focus from the grid's form.
        if (Peer())
            Peer()->setAttribute(Qt::WA_ShowWithoutActivating, true);
        SetVisible(true);
        if (Peer())
            Peer()->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void TcxVerticalGridCustomizationForm::Resize()
{
    // A form made too narrow is set back to its least width, and the layout is left to the resize
    // that follows from the new bounds.
    if (MinWidth > 0 && Width() < MinWidth) {
        SetBounds(Left(), Top(), MinWidth, Height());
        return;
    }
    TForm::Resize();
    // The form is already sized in CreateCustomizingForm, before the page control exists, and the
    // control has no parent until AdjustControls, so both are checked.
    if (TcxvgCustomizePageControl* pages = customizing_->PageControl(); pages && pages->Parent() == this)
        pages->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

// --- the customizing object -------------------------------------------------------------------------
TcxVerticalGridCustomizing::TcxVerticalGridCustomizing(TcxCustomVerticalGrid* grid)
    : TcxOwnedInterfacedPersistent(grid), grid_(grid)
{
    // A part the host freed is forgotten; the buttons stand as they do without it. The form's
    // end is told when each form is made.
    const auto updateButtons = [this] { UpdateButtons(); };
    pageControl_.OnGone(updateButtons);
    rowsPage_.OnGone(updateButtons);
    categoriesPage_.OnGone(updateButtons);
    rowList_.OnGone(updateButtons);
    categoryList_.OnGone(updateButtons);
    buttonPanel_.OnGone(updateButtons);
    newButton_.OnGone(updateButtons);
    deleteButton_.OnGone(updateButtons);
    // Held as a function that can be replaced. CreateCategoryRow treats an empty one like a
    // cancelled dialog.
    AskCategoryCaption = [this](std::string& caption) {
        return cxShowNewCategoryForm(grid_->GetParentForm(), caption, grid_->LookAndFeel());
    };
    // Without a main form, or before it has a window, the application counts as not minimized.
    IsApplicationMinimized = [] {
        TCustomForm* main = Application ? Application->MainForm : nullptr;
        return main && main->Peer() && main->Peer()->isMinimized();
    };
}

TcxVerticalGridCustomizing::~TcxVerticalGridCustomizing()
{
    ReleaseControls();
}

// Takes over the row count and the visible state. The count goes first, because showing builds the
// form and its height is worked out from the count.
void TcxVerticalGridCustomizing::Assign(TPersistent* source)
{
    if (auto* src = dynamic_cast<TcxVerticalGridCustomizing*>(source)) {
        SetRowCount(src->RowCount());
        SetVisible(src->Visible());
        return;
    }
    TcxOwnedInterfacedPersistent::Assign(source);
}

void TcxVerticalGridCustomizing::SetVisible(bool value)
{
    // A grid without rows cannot open the form, but closing is always allowed.
    if (value == visible_ || (value && !grid_->HasRows()))
        return;
    // Set before the controls are made, because showing the form notifies the grid and its
    // handlers should already see the new state.
    visible_ = value;
    if (value)
        CreateControls();
    else
        ReleaseControls();
}

// The value is kept even while there is no form, and CreateControls applies it later. The page is
// laid out anew because a hidden panel gives its room to the list.
void TcxVerticalGridCustomizing::SetShowCategoryButtons(bool value)
{
    showCategoryButtons_ = value;
    if (buttonPanel_) {
        buttonPanel_->SetVisible(value);
        if (categoriesPage_)
            categoriesPage_->Resize();
    }
}

void TcxVerticalGridCustomizing::CreateControls()
{
    if (form_)
        return;
    // Automatic dragging lets rows be dragged out of the grid while the form is open. The former
    // mode is given back by ReleaseControls or FormFreed, whichever ends the form.
    savedDragMode_ = grid_->DragMode;
    grid_->DragMode = dmAutomatic;
    CreateCustomizingForm();
    // The parts have no owner; the holders keep them and ReleaseParts frees them.
    rowList_ = new TcxVerticalGridItemsCustomizeListBox(nullptr, grid_, false);
    pageControl_ = new TcxvgCustomizePageControl(nullptr);
    pageControl_->HotTrack = true;
    rowsPage_ = new TcxvgCustomizePage(nullptr);
    rowsPage_->SetCaption(cxGetResourceString(&cxSvgCustomizeRowsCaption));
    // When no categories page is wanted, its list, panel and buttons stay null, which is why the
    // other methods test them first.
    if (CategoriesPageWanted) {
        categoryList_ = new TcxVerticalGridItemsCustomizeListBox(nullptr, grid_, true);
        categoryList_->OnClick = [this](TObject*) { UpdateButtons(); };
        categoriesPage_ = new TcxvgCustomizePage(nullptr);
        categoriesPage_->SetCaption(cxGetResourceString(&cxSvgCustomizeCategoriesCaption));
        buttonPanel_ = new TPanel(nullptr);
        buttonPanel_->BevelOuter = bvNone;
        buttonPanel_->SetBounds(0, 0, 100, 35);
        buttonPanel_->SetVisible(showCategoryButtons_);
        buttonPanel_->SetParent(categoriesPage_);
        newButton_ = new TcxButton(nullptr);
        newButton_->SetBounds(7, 7, 75, 25);
        newButton_->SetCaption(cxGetResourceString(&cxSvgCustomizeNewCategory));
        newButton_->LookAndFeel()->SetMasterLookAndFeel(grid_->LookAndFeel());
        newButton_->OnClick = [this](TObject*) { CreateCategoryRow(); };
        newButton_->SetParent(buttonPanel_);
        deleteButton_ = new TcxButton(nullptr);
        deleteButton_->SetBounds(90, 7, 75, 25);
        deleteButton_->SetCaption(cxGetResourceString(&cxSvgCustomizeDeleteCategory));
        deleteButton_->SetEnabled(false);
        deleteButton_->LookAndFeel()->SetMasterLookAndFeel(grid_->LookAndFeel());
        deleteButton_->OnClick = [this](TObject*) { DeleteCategory(); };
        deleteButton_->SetParent(buttonPanel_);
    }
    // All parts must exist by now, and must be placed before the form is shown: RefreshLists
    // passes over a list that has no parent.
    AdjustControls();
    ShowCustomizingForm();
}

void TcxVerticalGridCustomizing::CreateCustomizingForm()
{
    auto* form = new TcxVerticalGridCustomizationForm(this);
    form_ = form;
    form_.OnGone([this, form] { FormFreed(form); });
    form_->SetVisible(false);
    form_->SetCaption(cxGetResourceString(&cxSvgCustomizeCaption));
    form_->BorderStyle = bsSizeToolWin;
    form_->Font()->Assign(grid_->Font());
    const int width = SizeDelta().X * cxTextWidth(form_->Font(), "0");
    lineHeight_ = cxTextHeight(form_->Font(), "Wg") + SizeDelta().Y;
    // One line more than the row count, to leave room for the tabs. Ten rows at a line height of
    // 20 make the form 220 high.
    form_->SetBounds(form_->Left(), form_->Top(), width, (rowCount_ + 1) * lineHeight_);
    // The starting width is also the least width, which the form's Resize enforces.
    form_->MinWidth = width;
    form_->SetColor(clBtnFace);
    // A released form may still be closing: only the form in use reaches the object.
    form_->OnShow = [this](TObject* sender) {
        if (sender == form_)
            FormShow(sender);
    };
    form_->OnClose = [this](TObject* sender, TCloseAction& action) {
        if (sender == form_)
            FormClose(sender, action);
    };
}

// Places the parts from the form inwards, so each takes its font and colour from a parent that
// already has the form's. The rows page is added first and so becomes the active one.
void TcxVerticalGridCustomizing::AdjustControls()
{
    auto place = [](TControl* control, TWinControl* parent) {
        control->SetParent(parent);
        control->SetFont(parent->Font());
        control->SetColor(parent->Color());
    };
    place(pageControl_, form_);
    place(rowsPage_, pageControl_);
    pageControl_->AddPage(rowsPage_);
    place(rowList_, rowsPage_);
    // After place(), which has just given the list its parent's colour.
    rowList_->SetColor(clWindow);
    rowList_->SetItemHeight(lineHeight_);
    if (categoriesPage_) {
        place(categoriesPage_, pageControl_);
        pageControl_->AddPage(categoriesPage_);
        place(categoryList_, categoriesPage_);
        categoryList_->SetColor(clWindow);
        categoryList_->SetItemHeight(lineHeight_);
    }
    pageControl_->SetBounds(0, 0, form_->ClientWidth(), form_->ClientHeight());
    rowsPage_->Resize();
    if (categoriesPage_)
        categoriesPage_->Resize();
}

void TcxVerticalGridCustomizing::ShowCustomizingForm()
{
    if (lastPosition_.X == -10000 && lastPosition_.Y == -10000) {
        TPoint p = grid_->ClientToScreen(TPoint{grid_->Width(), 0});
        const TRect desktop = Screen->DesktopRect();
        // Keeps the form on the desktop. With a desktop from 0 to 1920, a form 200 wide and the
        // grid's right edge at 1800, the form starts at 1720. The left edge is applied last, so it
        // wins when the form is wider than the desktop.
        p.X = std::max(std::min(p.X, desktop.Right - form_->Width()), desktop.Left);
        p.Y = std::max(std::min(p.Y, desktop.Bottom - form_->Height()), desktop.Top);
        form_->SetBounds(p.X, p.Y, form_->Width(), form_->Height());
    } else {
        form_->SetBounds(lastPosition_.X, lastPosition_.Y, form_->Width(), form_->Height());
    }
    RefreshLists();
    if (lastRowIndex_ >= 0 && lastRowIndex_ < rowList_->ItemCount())
        rowList_->SetItemIndex(lastRowIndex_);
    if (categoryList_ && lastCategoryIndex_ >= 0 && lastCategoryIndex_ < categoryList_->ItemCount())
        categoryList_->SetItemIndex(lastCategoryIndex_);
    // After the lists are filled and their selection set, since the delete button depends on it.
    UpdateButtons();
    form_->Show();
}

void TcxVerticalGridCustomizing::RememberPosition(TCustomForm* form)
{
    if (form)
        lastPosition_ = TPoint{form->Left(), form->Top()};
}

// The counterpart of ReleaseControls for a form that was freed from elsewhere: the parts and the
// drag mode are given back in the same way, but the form itself is left to whoever is freeing it.
void TcxVerticalGridCustomizing::FormFreed(TcxVerticalGridCustomizationForm* form)
{
    // Told while the form is still whole: its place is kept for the next one.
    RememberPosition(form);
    ReleaseParts();
    // A grid being destroyed is left alone: its controller, drag mode and events are not touched.
    if (grid_->IsGridDestroying())
        return;
    // A row dragged out of the form's list pictured itself by the list's layout.
    if (TcxvgController* controller = grid_->GridController(); controller->DragFromCustomizationForm)
        controller->DragImageRow = nullptr;
    grid_->DragMode = savedDragMode_;
    // Cleared before the grid is told, so its handlers see the form as hidden, and a form that was
    // not counted as visible causes no notice.
    if (std::exchange(visible_, false))
        grid_->DoCustomizationVisibleChanged();
}

void TcxVerticalGridCustomizing::ReleaseParts()
{
    // Children go before what holds them, each taken out of its window first, so that no parent
    // still has a part that is freed here.
    FreeControlOf(deleteButton_);
    FreeControlOf(newButton_);
    FreeControlOf(buttonPanel_);
    FreeControlOf(rowList_);
    FreeControlOf(categoryList_);
    // The page control keeps plain pointers to its pages, so it forgets them before they are
    // freed.
    if (pageControl_) {
        pageControl_->RemovePage(rowsPage_);
        pageControl_->RemovePage(categoriesPage_);
    }
    FreeControlOf(rowsPage_);
    FreeControlOf(categoriesPage_);
    FreeControlOf(pageControl_);
    lastRowIndex_ = -1;
    lastCategoryIndex_ = -1;
}

void TcxVerticalGridCustomizing::ReleaseControls()
{
    // With no form there is nothing to give back, so a second call, such as the destructor's after
    // a close, does nothing.
    if (!form_)
        return;
    RememberPosition(form_);
    form_->FreeTimer();
    ReleaseParts();
    // form_ is emptied before the form is hidden, so the form's OnShow and OnClose handlers no
    // longer match their sender and cannot come back in here.
    TcxVerticalGridCustomizationForm* form = form_.Release();
    if (grid_->IsGridDestroying()) {
        form->Free();
        return;
    }
    grid_->DragMode = savedDragMode_;
    form->Hide();
    // Deferred, because the call may come from the form's own close or timer event, which must
    // finish before the form goes. Only with the grid being destroyed is the form freed on the
    // spot.
    form->Release();
    visible_ = false;
}

void TcxVerticalGridCustomizing::FormShow(TObject*) { grid_->DoCustomizationVisibleChanged(); }

void TcxVerticalGridCustomizing::FormClose(TObject*, TCloseAction&)
{
    RememberPosition(form_);
    lastRowIndex_ = rowList_ && rowList_->Parent() ? rowList_->ItemIndex() : -1;
    lastCategoryIndex_ = categoryList_ && categoryList_->Parent() ? categoryList_->ItemIndex() : -1;
    SetVisible(false);
    // The grid is told here because ReleaseControls does not do it. By now Visible() already
    // answers false.
    grid_->DoCustomizationVisibleChanged();
}

void TcxVerticalGridCustomizing::RefreshLists()
{
    if (rowList_ && rowList_->Parent())
        rowList_->RefreshList();
    if (categoryList_ && categoryList_->Parent())
        categoryList_->RefreshList();
}

void TcxVerticalGridCustomizing::Update()
{
    // The lists come first, as rebuilding can clear the selection that the delete button follows.
    RefreshLists();
    UpdateButtons();
}

void TcxVerticalGridCustomizing::UpdateButtons()
{
    if (deleteButton_)
        deleteButton_->SetEnabled(categoryList_ && categoryList_->ItemIndex() >= 0);
}

void TcxVerticalGridCustomizing::MakeRowSheetVisible()
{
    if (visible_ && rowList_ && rowList_->Parent())
        pageControl_->SetActivePage(rowsPage_);
}

void TcxVerticalGridCustomizing::MakeCategorySheetVisible()
{
    if (visible_ && categoryList_ && categoryList_->Parent())
        pageControl_->SetActivePage(categoriesPage_);
}

bool TcxVerticalGridCustomizing::CanDrop(const TPoint& screenPoint)
{
    if (!visible_)
        return false;
    TcxCustomRow* row = grid_->GridController()->DragRow;
    // The row must be over the list of its own kind: a category counts only over the categories
    // list. A list on the page behind is not showing and so accepts nothing.
    TcxVerticalGridItemsCustomizeListBox* list = IsCategoryRow(row) ? categoryList_.Get() : rowList_.Get();
    return list && list->Showing() && cxRectPtIn(list->GetClientRect(), list->ScreenToClient(screenPoint));
}

void TcxVerticalGridCustomizing::LookAndFeelChanged()
{
    for (TControl* c : std::initializer_list<TControl*>{rowList_.Get(), categoryList_.Get(), pageControl_.Get()})
        if (c)
            c->Invalidate();
}

void TcxVerticalGridCustomizing::CreateCategoryRow()
{
    std::string caption;
    if (!AskCategoryCaption || !AskCategoryCaption(caption))
        return;
    rtl::ChangeInUpdate(
        *grid_,
        [&] {
            // Named as a category made at run time: <grid>RuntimeCreatedRow[n].
            auto* row = static_cast<TcxCategoryRow*>(grid_->CreateChild("", "TcxCategoryRow"));
            // The lists show hidden rows, so the new category turns up in the form and not in the
            // grid until it is dragged there.
            row->SetVisible(false);
            row->Properties()->SetCaption(caption);
        },
        [this] {
            // Reported before EndUpdate, while the update is still open.
            Modified();
            grid_->EndUpdate();
        });
}

// Both lists are asked, whatever the row's kind: in a row already being destroyed the dynamic type
// may be down to a base class, so a cast could answer wrongly. A list that does not hold the row
// does nothing.
void TcxVerticalGridCustomizing::RowRemoved(TcxCustomRow* row)
{
    if (rowList_)
        rowList_->ForgetRow(row);
    if (categoryList_)
        categoryList_->ForgetRow(row);
    UpdateButtons();
}

void TcxVerticalGridCustomizing::DeleteCategory()
{
    if (!categoryList_ || categoryList_->ItemIndex() < 0)
        return;
    // Fetched before the item is deleted, because RowAt finds the row through that item.
    TcxCustomRow* row = categoryList_->RowAt(categoryList_->ItemIndex());
    categoryList_->Items()->Delete(categoryList_->ItemIndex());
    if (row)
        row->Free();
    Modified();
}

// --- the new-category dialog --------------------------------------------------------------------
TfmCreateCategory::TfmCreateCategory(TComponent* owner) : TForm(owner)
{
    // The owner's window is noted for CreateParams, which makes it the dialog's parent window. An
    // owner that is null or not a form leaves the default.
    if (auto* form = dynamic_cast<TCustomForm*>(owner))
        ownerWindow_ = form->Handle();
    BorderStyle = bsDialog;
    SetBounds(Left(), Top(), 279, 87);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    edCaption = new TcxTextEdit(this);
    edCaption->SetBounds(72, 10, 199, 21);
    edCaption->SetParent(this);
    edCaption->Properties()->OnChange = [this](TObject* sender) { edCaptionPropertiesChange(sender); };
    lbCaption = new TLabel(this);
    lbCaption->SetBounds(11, 13, 3, 13);
    lbCaption->SetFocusControl(edCaption);
    lbCaption->SetParent(this);
    auto* bevel = new TcxvgBevelLine(this);
    bevel->SetName("Bevel");
    bevel->SetBounds(11, 42, 260, 4);
    bevel->SetParent(this);
    btOK = new TcxButton(this);
    btOK->SetBounds(113, 55, 75, 24);
    btOK->Default = true;
    // A button with a modal result ends ShowModal with that value, so neither button needs a click
    // handler.
    btOK->ModalResult = mrOk;
    btOK->SetParent(this);
    btCancel = new TcxButton(this);
    btCancel->SetBounds(196, 55, 75, 24);
    btCancel->Cancel = true;
    btCancel->ModalResult = mrCancel;
    btCancel->SetParent(this);
    // Sets the captions, so it has to wait until the controls exist.
    FormCreate();
}

void TfmCreateCategory::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    if (ownerWindow_)
        params.WndParent = ownerWindow_;
}

void TfmCreateCategory::FormCreate()
{
    SetCaption(cxGetResourceString(&cxSvgNewCategoryCaption));
    lbCaption->SetCaption(cxGetResourceString(&cxSvgNewCategoryLabelCaption));
    btOK->SetCaption(cxGetResourceString(&cxSvgOKCaption));
    btCancel->SetCaption(cxGetResourceString(&cxSvgCancelCaption));
}

void TfmCreateCategory::Prepare(TCustomForm* ownerForm, TcxLookAndFeel* lookAndFeel)
{
    if (ownerForm) {
        // Only the font's name is taken over; the height set in the constructor stays, as the
        // control positions are fixed.
        Font()->SetName(ownerForm->Font()->GetName());
        // Centres the dialog on the form. For a form at 100 that is 800 wide and a dialog 279
        // wide, the left edge is 100 + 521 / 2 = 360. A negative result becomes 0.
        const int left = std::max(0, ownerForm->Left() + (ownerForm->Width() - Width()) / 2);
        const int top = std::max(0, ownerForm->Top() + (ownerForm->Height() - Height()) / 2);
        SetBounds(left, top, Width(), Height());
    }
    // A missing look and feel leaves the controls on their own.
    if (lookAndFeel) {
        btOK->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel);
        btCancel->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel);
        edCaption->Style()->SetLookAndFeel(lookAndFeel);
    }
}

void TfmCreateCategory::edCaptionPropertiesChange(TObject*)
{
    // An empty caption cannot be confirmed; one made of spaces counts as text.
    btOK->SetEnabled(!edCaption->Text().empty());
}

bool cxShowNewCategoryForm(TCustomForm* ownerForm, std::string& caption, TcxLookAndFeel* lookAndFeel)
{
    UniqueObject<TfmCreateCategory> dialog(new TfmCreateCategory(ownerForm));
    dialog->edCaption->SetText(caption);
    // Called by hand, because setting an empty text into an empty editor changes nothing and may
    // raise no event, which would leave OK enabled.
    dialog->edCaptionPropertiesChange(nullptr);
    dialog->Prepare(ownerForm, lookAndFeel);
    // On cancel the caller's caption stays as it was; the dialog is freed on either way out.
    if (dialog->ShowModal() != mrOk)
        return false;
    caption = dialog->edCaption->Text();
    return true;
}

} // namespace cx
