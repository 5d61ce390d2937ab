// cxVGrid: the bands list, the scroll strategies and the scroller.
#include <algorithm>

#include "platform/gdi/GdiConsts.h"
#include "platform/vcl/Desktop.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

// Keeps the scroll position of a vertical grid as a top row, a left record and a left band, and
// turns scroll bar events and requests to show a row or record into changes of it. A strategy
// object holds these indexes and works out how much fits in the client area; the scroller owns the
// strategy and passes the grid's calls to it. Scroll bar events go from the scroller to the
// strategy, which goes back through the scroller's setters to move, so that their limits and
// notices apply. The band lookups read a list that RecalcBandsInfo rebuilds, so it has to run
// after row heights or the client size change and before those lookups.
int TBandInfoList::Add(int bandIndex, int rowsCount, int height, int firstRow)
{
    if (items_.size() == items_.capacity())
        items_.reserve(items_.size() + 32);
    items_.push_back({bandIndex, rowsCount, height, firstRow});
    return Count() - 1;
}

// --- TcxvgCustomScrollStrategy ----------------------------------------------------------------
TcxvgCustomScrollStrategy::TcxvgCustomScrollStrategy(TcxvgScroller* scroller) : scroller_(scroller) {}

TcxvgCustomViewInfo* TcxvgCustomScrollStrategy::ViewInfo() const
{
    return scroller_->GetViewInfo();
}

TcxCustomVerticalGrid* TcxvgCustomScrollStrategy::Grid() const
{
    return scroller_->Grid();
}

TcxCustomDataController* TcxvgCustomScrollStrategy::DataController() const
{
    return Grid()->DataController();
}

int TcxvgCustomScrollStrategy::ClientHeight() const
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    return vi ? vi->ClientRect().Height() : 0;
}

bool TcxvgCustomScrollStrategy::CanContinueForward(int index)
{
    return ViewInfo() && index < ViewInfo()->GetVisibleRowCount();
}

// Returns the stored Height for a row whose view info the grid's view info already holds, and
// otherwise measures the row. The index must be that of a visible row, and the view info must
// exist, since neither is checked here.
int TcxvgCustomScrollStrategy::RowHeightAt(int visibleIndex)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    TcxCustomRow* row = vi->GetVisibleRow(visibleIndex);
    TcxCustomRowViewInfo* rowViewInfo = row->GetViewInfo();
    if (vi->GetRowViewInfo(row))
        return rowViewInfo->Height;
    return vi->GetRowHeight(rowViewInfo);
}

// Walks from startIndex by step, stacking rows into a band until the next one no longer fits, then
// goes on in the next band if there is room for it. Only whole rows count. With height 100, lines
// of 1 and rows of 24, three rows use 76 and a fourth would need 101, so the band holds 3.
int TcxvgCustomScrollStrategy::GetVisibleCount(int startIndex, int height, int step, bool forward)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    if (!vi || vi->ViewBandWidth <= 0)
        return 0;
    int lineWidth = vi->HorzLineWidth();
    int result = 0;
    int rowsInBand = 0;
    // Starts at one line width for the line above the first row; each row then adds its height and
    // the line below it.
    int used = lineWidth;
    int bandLeft = vi->ClientRect().Left;
    int bandCount = 0;
    int index = startIndex;
    while (forward ? CanContinueForward(index) : CanContinueBackward(index)) {
        int rowHeight = RowHeightAt(index);
        if (used + rowHeight + lineWidth > height) {
            // A row taller than a band fills one band alone and is counted there only.
            bool aloneAndTooTall = rowsInBand == 0;
            // An empty band here means that the row alone is too tall, so it counts as 1;
            // otherwise the rows gathered so far are added.
            result += rowsInBand > 0 ? rowsInBand : 1;
            rowsInBand = 0;
            used = lineWidth;
            bandLeft += vi->ViewBandWidth + GetBandInterval();
            ++bandCount;
            if (!CanCalcRowsOnTheNextBand(bandLeft, bandCount))
                break;
            // Only the too tall row is stepped over, as it was counted just above. Any other row
            // keeps its index and falls through to become the first row of the new band.
            if (aloneAndTooTall) {
                index += step;
                continue;
            }
        }
        used += rowHeight + lineWidth;
        ++rowsInBand;
        index += step;
    }
    return result + rowsInBand;
}

int TcxvgCustomScrollStrategy::GetVisibleRowCount()
{
    return GetVisibleCountFromTop(topVisibleRowIndex_, ClientHeight());
}

// Stores the index as given. Callers that need it limited pass it through CheckTopVisibleIndex
// first, as the scroller's SetTopVisibleRowIndex does.
void TcxvgCustomScrollStrategy::SetTopVisibleRowIndex(int index)
{
    if (topVisibleRowIndex_ == index)
        return;
    topVisibleRowIndex_ = index;
    Grid()->LayoutChanged();
    Grid()->DoTopRowIndexChanged();
}

// Limits the index in place so that the last page stays full: with 10 records and 4 visible, 9
// becomes 6. With no records the first test gives -1 and the last one brings it back to 0, which
// is why the test for negative values comes last.
void TcxvgCustomScrollStrategy::CheckLeftVisibleRecord(int& index)
{
    // A nested call made while the limits are being worked out returns with its index unchanged,
    // which stops the recursion.
    if (checking_)
        return;
    checking_ = true;
    int rowCount = DataController()->GetRowCount();
    if (index > rowCount - 1)
        index = rowCount - 1;
    if (index > 0 && index > rowCount - GetVisibleValueCount())
        index = rowCount - GetVisibleValueCount();
    if (index < 0)
        index = 0;
    checking_ = false;
}

// Raises no notice of its own; the scroller's method of the same name compares the index before
// and after and notifies the grid.
void TcxvgCustomScrollStrategy::SetLeftVisibleRecord(int index)
{
    CheckLeftVisibleRecord(index);
    if (index != leftVisibleRecord_) {
        leftVisibleRecord_ = index;
        Grid()->LayoutChanged();
    }
}

int TcxvgCustomScrollStrategy::GetScrollBarOffsetBegin()
{
    return 0;
}

int TcxvgCustomScrollStrategy::GetScrollBarOffsetEnd()
{
    return 0;
}

// A data controller that also implements the DB interface supplies its own scroll bar range and
// position. For others the cast gives null, and the range is the row count plus the two offsets.
int TcxvgCustomScrollStrategy::GetScrollBarRecordCount()
{
    if (auto* db = dynamic_cast<IcxVerticalGridDBDataContoller*>(DataController()))
        return db->GetScrollBarRecordCount();
    return GetScrollBarOffsetBegin() + DataController()->GetRowCount() + GetScrollBarOffsetEnd();
}

int TcxvgCustomScrollStrategy::GetScrollBarPos()
{
    if (auto* db = dynamic_cast<IcxVerticalGridDBDataContoller*>(DataController()))
        return db->GetScrollBarPos();
    return GetScrollBarOffsetBegin() + leftVisibleRecord_;
}

// Reverses GetScrollBarPos: the begin offset added there is taken off here, so the two must use
// the same one. A DB controller gets the position first, and only if it returns false does the
// left record move.
void TcxvgCustomScrollStrategy::SetScrollBarPos(int pos)
{
    if (auto* db = dynamic_cast<IcxVerticalGridDBDataContoller*>(DataController()))
        if (db->SetScrollBarPos(pos))
            return;
    Scroller()->SetLeftVisibleRecord(pos - GetScrollBarOffsetBegin());
}

// A delta of 1 asks the DB controller for a single step, any other delta for a page. If it
// declines, the left record moves by delta itself.
void TcxvgCustomScrollStrategy::ScrollRecords(bool forward, int delta)
{
    if (auto* db = dynamic_cast<IcxVerticalGridDBDataContoller*>(DataController()))
        if (delta == 1 ? db->DoScroll(forward) : db->DoScrollPage(forward))
            return;
    Scroller()->SetLeftVisibleRecord(leftVisibleRecord_ + (forward ? delta : -delta));
}

bool TcxvgCustomScrollStrategy::IsHideHScrollBar()
{
    int clientHeight = Grid()->ClientHeight();
    if (clientHeight - 2 < vcl::System().GetSystemMetrics(SM_CYHSCROLL))
        return true;
    // No records bar where records may not change (it would show another record than the one
    // the keys edit), nor for a single record.
    return IsRecordsScrollMode() &&
           (!Grid()->GridController()->CanChangeRecord() || DataController()->GetRowCount() <= 1);
}

// Without a view info the width counts as 0, so the bar is hidden.
bool TcxvgCustomScrollStrategy::IsHideVScrollBar()
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int width = vi ? vi->ClientRect().Width() : 0;
    return width - 2 < vcl::System().GetSystemMetrics(SM_CXVSCROLL);
}

// pos is both input and output: only scTrack reads it, and each handled code writes back the row
// actually reached after limiting, so the thumb shows the real position. Other codes leave pos
// untouched.
void TcxvgCustomScrollStrategy::ScrollV(TScrollCode code, int& pos)
{
    int top = topVisibleRowIndex_;
    switch (code) {
    case scLineUp: top -= 1; break;
    case scLineDown: top += 1; break;
    case scPageUp: top -= GetVisibleRowCount(); break;
    case scPageDown: top += GetVisibleRowCount(); break;
    case scTrack: top = pos; break;
    default: return;
    }
    Scroller()->SetTopVisibleRowIndex(top);
    pos = topVisibleRowIndex_;
}

void TcxvgCustomScrollStrategy::ScrollH(TScrollCode code, int& pos)
{
    // Nothing scrolls the records sideways while they may not change.
    if (!Grid()->GridController()->CanChangeRecord()) {
        pos = GetScrollBarPos();
        return;
    }
    // In grid mode the records move only on scPosition, not while the thumb is tracked; otherwise
    // they follow scTrack and scPosition does nothing. Both codes still report the real position
    // back through pos.
    bool gridMode = DataController()->IsGridMode();
    switch (code) {
    case scLineUp: ScrollRecords(false, 1); break;
    case scLineDown: ScrollRecords(true, 1); break;
    case scPageUp: Scroller()->SetLeftVisibleRecord(leftVisibleRecord_ - GetVisibleValueCount()); break;
    case scPageDown: Scroller()->SetLeftVisibleRecord(leftVisibleRecord_ + GetVisibleValueCount()); break;
    case scPosition:
        if (gridMode)
            SetScrollBarPos(pos);
        break;
    case scTrack:
        if (!gridMode)
            SetScrollBarPos(pos);
        break;
    default: return;
    }
    pos = GetScrollBarPos();
}

// Lowers the top row when fewer rows are left below it than fit. With 20 rows of which the last 8
// fit, a top of 15 becomes 12. It writes the field directly, so no LayoutChanged call or top row
// notice follows from here.
void TcxvgCustomScrollStrategy::CheckDecreaseTopIndex(int height)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int count = vi->GetVisibleRowCount();
    int n = GetVisibleCountFromBottom(count - 1, height);
    if (count - n < topVisibleRowIndex_)
        topVisibleRowIndex_ = std::max(0, count - n);
}

// Limits the index to 0 and the highest top that still fills the client area. direction has no
// effect here; the bands strategy uses it to choose between two bands.
int TcxvgCustomScrollStrategy::CheckTopVisibleIndex(int index, int direction)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int count = vi ? vi->GetVisibleRowCount() : 0;
    int maxTop = count - GetVisibleCountFromBottom(count - 1, ClientHeight());
    return std::max(0, std::min(index, maxTop));
}

// Returns -1 for an index outside the list, which is also the answer while the list is empty;
// callers that need a row raise it to 0.
int TcxvgCustomScrollStrategy::GetFirstRowByBandIndex(int bandIndex)
{
    if (bandIndex < 0 || bandIndex >= bandsInfo_.Count())
        return -1;
    return bandsInfo_.GetItem(bandIndex).FirstRow;
}

void TcxvgCustomScrollStrategy::InitHScrollBarParameters()
{
    Grid()->SetScrollBarInfo(sbHorizontal, 0, GetScrollBarRecordCount() - 1, 1, GetVisibleValueCount(),
                             GetScrollBarPos(), !IsHideHScrollBar(), true);
}

void TcxvgCustomScrollStrategy::InitVScrollBarParameters()
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    Grid()->SetScrollBarInfo(sbVertical, 0, vi->GetVisibleRowCount() - 1, 1, GetVisibleRowCount(),
                             topVisibleRowIndex_, !IsHideVScrollBar(), true);
}

// Without a bands layout all visible rows form one band starting at row 0, so code that multiplies
// by the band count works unchanged. The height is entered as -1, as it is not measured here.
void TcxvgCustomScrollStrategy::RecalcBandsInfo()
{
    bandsInfo_.Clear();
    bandsInfo_.Add(0, ViewInfo()->GetVisibleRowCount(), -1, 0);
}

// Scrolls down just far enough to show the row together with its visible descendants. The row must
// be among the visible ones, which the scroller checks before calling.
void TcxvgCustomScrollStrategy::SetRowMaxVisible(TcxCustomRow* row)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int lineWidth = vi->HorzLineWidth();
    int visibleIndex = vi->GetVisibleRowCount();
    for (int i = 0; i < vi->GetVisibleRowCount(); ++i)
        if (vi->GetVisibleRow(i) == row)
            visibleIndex = i;
    int fullHeight = RowHeightAt(visibleIndex) + lineWidth;
    int descendants = 0;
    // Relies on descendants directly following their parent in the visible order, so the first row
    // that is not one ends the block.
    for (int i = visibleIndex + 1; i < vi->GetVisibleRowCount() && row->IsParent(vi->GetVisibleRow(i)); ++i) {
        fullHeight += RowHeightAt(i) + lineWidth;
        ++descendants;
    }
    // The block is at least as tall as all bands together, so its start matters most and the row
    // itself goes to the top.
    if (ClientHeight() * std::max(1, bandsInfo_.Count()) <= fullHeight) {
        SetTopVisibleRowIndex(visibleIndex);
        return;
    }
    // The top that puts the last descendant on the last visible line. For row 10 with 3
    // descendants and 8 rows visible, k = 10 + 3 - 8 + 1 = 6, which shows rows 6 to 13.
    int k = visibleIndex + descendants - GetVisibleCountFromTop(topVisibleRowIndex_, ClientHeight()) + 1;
    if (k > topVisibleRowIndex_)
        SetTopVisibleRowIndex(k);
}

// Treats -1 as "no record": forward then starts at 0, backward finds nothing. It does not wrap
// around at either end, and -1 as a result means there is no next record.
int TcxvgCustomScrollStrategy::FindNextRecord(int recordIndex, bool goForward)
{
    int n = DataController()->GetRowCount();
    if (n == 0)
        return -1;
    int candidate;
    if (recordIndex == -1)
        candidate = goForward ? 0 : -1;
    else
        candidate = goForward ? recordIndex + 1 : recordIndex - 1;
    if (goForward ? candidate <= n - 1 : candidate >= 0)
        return candidate;
    return -1;
}

// Settles a pending edit before moving the focus. Returns false only when there is no record to go
// to; true does not always mean that SetFocusedRowIndex was called, since dropping an inserted
// record also counts.
bool TcxvgCustomScrollStrategy::FocusNextRecord(int recordIndex, bool goForward)
{
    TcxCustomDataController* dc = DataController();
    TcxDataControllerEditState state = dc->GetEditState();
    if (state.Contains(dceModified)) {
        dc->Post();
        // Posting can put the record at another position, so the search goes on from where the
        // focus is now and not from the index passed in.
        recordIndex = dc->GetFocusedRowIndex();
    } else if (state == TcxDataControllerEditState{dceInsert} && dc->IsEOF() != goForward) {
        // Reached only for an inserted record without changes, either at the end when moving back
        // or before the end when moving forward. Cancelling it is the whole move.
        dc->Cancel();
        return true;
    }
    int next = FindNextRecord(recordIndex, goForward);
    if (next == -1)
        return false;
    dc->SetFocusedRowIndex(next);
    return true;
}

// --- multi-record and bands strategies --------------------------------------------------------
int TcxvgMultiRecordsScrollStrategy::GetVisibleValueCount()
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    if (!vi)
        return 1;
    int v = vi->VertLineWidth();
    int interval = Grid()->GetRecordsInterval();
    // Neighbouring values share one line when there is no interval; with an interval each has its
    // own line on both sides of the gap.
    int separator = interval == 0 ? v : interval + 2 * v;
    int clientWidth = vi->ClientRect().Width();
    int valueWidth = std::max(1, vi->ViewValueWidth);
    // Solves for n values with n - 1 separators beside the header and two border lines; the
    // separator added to the width makes up for the missing last one. For a width of 402, header
    // 100, value 99 and line and separator 1, (1 + 402 - 100 - 2) / (1 + 99) = 3.
    int count = std::max(1, (separator + clientWidth - vi->FullHeaderWidth() - 2 * v) / (separator + valueWidth));
    // Gives 0 when there are no records, although the count before it is at least 1.
    return std::min(DataController()->GetRowCount(), count);
}

// Moves the left record back after records were removed so that no empty room is left: with 10
// records, 4 visible and a left record of 8, it becomes 6. Like the top row counterpart, it only
// sets the field.
void TcxvgCustomScrollStrategy::CheckDecreaseLeftIndex()
{
    int recordCount = DataController()->GetRowCount();
    if (recordCount < leftVisibleRecord_ + GetVisibleValueCount())
        leftVisibleRecord_ = std::max(0, recordCount - GetVisibleValueCount());
}

int TcxvgBandsScrollStrategy::GetBandInterval()
{
    return ViewInfo() ? ViewInfo()->BandsInterval() : 0;
}

int TcxvgBandsScrollStrategy::GetBandIndexByRowIndex(int rowIndex)
{
    for (int i = 0; i < bandsInfo_.Count(); ++i) {
        TBandInfo band = bandsInfo_.GetItem(i);
        if (rowIndex >= band.FirstRow && rowIndex < band.FirstRow + band.RowsCount)
            return i;
    }
    return -1;
}

// At least 1 while there are bands, never more than there are, and 0 for an empty list. That last
// case keeps the limits built on it at 0.
int TcxvgBandsScrollStrategy::GetVisibleBandCount()
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int bands = bandsInfo_.Count();
    int clientWidth = vi ? vi->ClientRect().Width() : 0;
    int bandWidth = vi ? std::max(1, vi->ViewBandWidth) : 1;
    return std::min(bands, std::max(1, (clientWidth + GetBandInterval() - bands) / bandWidth));
}

// Accepts a further band if it fits whole before the right edge. With AutoScaleBands it may also
// run past the edge by as many pixels as bands are already filled: after two bands an overrun of 2
// passes and one of 3 does not.
bool TcxvgBandsScrollStrategy::CanCalcRowsOnTheNextBand(int left, int bandCount)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int right = vi->ClientRect().Right - vi->VertLineWidth();
    if (left + vi->ViewBandWidth + GetBandInterval() + 1 <= right)
        return true;
    return Grid()->OptionsView()->AutoScaleBands() && bandCount >= left + vi->ViewBandWidth - vi->ClientRect().Right;
}

// Limits the left band without starting a layout, so it can be used while the bands are being
// recalculated. notify decides whether the grid hears of a change.
void TcxvgBandsScrollStrategy::LimitLeftVisibleBand(int index, bool notify)
{
    index = std::max(0, std::min(index, bandsInfo_.Count() - GetVisibleBandCount()));
    if (index != leftVisibleBand_) {
        leftVisibleBand_ = index;
        if (notify)
            Grid()->DoLeftVisibleBandIndexChanged();
    }
}

void TcxvgBandsScrollStrategy::SetLeftVisibleBand(int index)
{
    index = std::max(0, std::min(index, bandsInfo_.Count() - GetVisibleBandCount()));
    if (index == leftVisibleBand_)
        return;
    leftVisibleBand_ = index;
    // The top row always follows the left band here; setting the field directly leaves the single
    // LayoutChanged below to cover both changes.
    topVisibleRowIndex_ = std::max(0, GetFirstRowByBandIndex(index));
    Grid()->LayoutChanged();
}

// After the bands were rebuilt the old top row may lie in the middle of one, so the top is taken
// again from the first row of the left band. The left band has to be limited first, or the lookup
// could use a band that is gone.
void TcxvgBandsScrollStrategy::CheckDecreaseTopIndex(int height)
{
    LimitLeftVisibleBand(leftVisibleBand_, true);
    topVisibleRowIndex_ = std::max(0, GetFirstRowByBandIndex(leftVisibleBand_));
}

// Moves the index to the start of a band, since a band is shown from its first row. With bands
// starting at 0, 3 and 6, index 4 gives 3 for direction 0 and 6 for direction 1. An index in no
// band, or one rounded up past the last band, comes back unchanged.
int TcxvgBandsScrollStrategy::CheckTopVisibleIndex(int index, int direction)
{
    int band = GetBandIndexByRowIndex(index);
    if (band < 0)
        return index;
    if (GetFirstRowByBandIndex(band) != index) {
        band += direction;
        if (band >= bandsInfo_.Count())
            return index;
    }
    int result = GetFirstRowByBandIndex(band);
    // This check also changes state: the left band is switched and the grid notified here, before
    // the caller has stored the new top row.
    if (band != leftVisibleBand_) {
        leftVisibleBand_ = band;
        Grid()->DoLeftVisibleBandIndexChanged();
    }
    return result;
}

bool TcxvgBandsScrollStrategy::IsRecordsScrollMode()
{
    // The grid's controller decides whether records change; an unbound grid never does.
    return DataController()->GetRowCount() > 1;
}

// The one horizontal bar serves either records or bands. ScrollH makes the same choice through
// IsRecordsScrollMode; both must agree, because pos is a record position in one case and a band
// index in the other.
void TcxvgBandsScrollStrategy::InitHScrollBarParameters()
{
    if (IsRecordsScrollMode()) {
        TcxvgCustomScrollStrategy::InitHScrollBarParameters();
        return;
    }
    Grid()->SetScrollBarInfo(sbHorizontal, 0, bandsInfo_.Count() - 1, 1, GetVisibleBandCount(), leftVisibleBand_,
                             !IsHideHScrollBar(), true);
}

void TcxvgBandsScrollStrategy::ScrollH(TScrollCode code, int& pos)
{
    if (IsRecordsScrollMode()) {
        TcxvgCustomScrollStrategy::ScrollH(code, pos);
        return;
    }
    int band = leftVisibleBand_;
    switch (code) {
    case scLineUp: band -= 1; break;
    case scLineDown: band += 1; break;
    case scPageUp: band -= GetVisibleBandCount(); break;
    case scPageDown: band += GetVisibleBandCount(); break;
    case scTrack: band = pos; break;
    default: return;
    }
    Scroller()->SetLeftVisibleBand(band);
    pos = leftVisibleBand_;
}

// Splits the visible rows into bands of whole rows. With a client height of 100, lines of 1 and
// five rows of 24, rows 0 to 2 form a band with 76 used, and rows 3 and 4 a second one with 51.
void TcxvgBandsScrollStrategy::RecalcBandsInfo()
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    bandsInfo_.Clear();
    vi->ViewValueWidth = vi->GetViewValueWidth();
    int lineWidth = vi->HorzLineWidth();
    int clientHeight = ClientHeight();
    int used = lineWidth;
    int rowsInBand = 0;
    int bandIndex = 0;
    int firstRow = 0;
    int i = 0;
    while (i < vi->GetVisibleRowCount()) {
        TcxCustomRowViewInfo* rowViewInfo = vi->GetVisibleRow(i)->GetViewInfo();
        int height = vi->GetRowHeight(rowViewInfo);
        // Stores the measured height in the row's view info, where RowHeightAt can later read it
        // without measuring again.
        rowViewInfo->Height = height;
        if (used + height + lineWidth <= clientHeight) {
            if (rowsInBand == 0)
                firstRow = i;
            used += height + lineWidth;
            ++rowsInBand;
            ++i;
        } else if (rowsInBand > 0) {
            // Closes the band without advancing i, so the row that did not fit is tried again as
            // the first of the next band.
            bandsInfo_.Add(bandIndex++, rowsInBand, used, firstRow);
            rowsInBand = 0;
            used = lineWidth;
        } else {
            // Too tall even for an empty band, the row gets a band of its own. i must advance
            // here, as trying the row again would never end.
            bandsInfo_.Add(bandIndex++, 1, height + lineWidth, i);
            used = lineWidth;
            ++i;
        }
    }
    // The loop closes a band only when a further row fails to fit, so the last one is still open
    // here.
    if (rowsInBand > 0)
        bandsInfo_.Add(bandIndex, rowsInBand, used, firstRow);
}

void TcxvgBandsScrollStrategy::SetRowMaxVisible(TcxCustomRow* row)
{
    TcxvgCustomViewInfo* vi = ViewInfo();
    int visibleIndex = -1;
    for (int i = 0; i < vi->GetVisibleRowCount(); ++i)
        if (vi->GetVisibleRow(i) == row)
            visibleIndex = i;
    int top = visibleIndex;
    TcxCustomRow* lastChild = row->Expanded() ? row->GetLastVisibleChild() : nullptr;
    int lastIndex = -1;
    for (int i = 0; lastChild && i < vi->GetVisibleRowCount(); ++i)
        if (vi->GetVisibleRow(i) == lastChild)
            lastIndex = i;
    if (lastIndex >= 0) {
        int b = GetBandIndexByRowIndex(visibleIndex);
        int l = GetBandIndexByRowIndex(lastIndex);
        int k = GetVisibleBandCount();
        // If the bands from the row's own (b) to its last child's (l) can be shown together, the
        // top goes to the band that makes l the last visible one. For b = 2, l = 3 and k = 3 that
        // is band 1, showing bands 1 to 3.
        if (k >= l - b && l < b + k)
            top = GetFirstRowByBandIndex(std::max(0, l - k + 1));
    }
    SetTopVisibleRowIndex(std::max(0, top));
}

// --- TcxvgScroller ----------------------------------------------------------------------------
TcxvgScroller::TcxvgScroller(TcxCustomVerticalGrid* grid) : grid_(grid) {}

TcxvgScroller::~TcxvgScroller() = default;

// The caller owns the returned object; RecreateScrollStrategy hands it to strategy_.
TcxvgCustomScrollStrategy* TcxvgScroller::CreateScrollStrategy()
{
    return grid_->GetScrollStrategyClass().Create(this);
}

// The scroll position lives in the strategy, so it is lost with the old one. strategy_ is null
// while the new one is being created, a state some of the setters test for.
void TcxvgScroller::RecreateScrollStrategy()
{
    strategy_.reset();
    strategy_.reset(CreateScrollStrategy());
}

TcxvgCustomViewInfo* TcxvgScroller::GetViewInfo() const
{
    return grid_->ViewInfo();
}

void TcxvgScroller::InitScrollBarsParameters()
{
    strategy_->InitHScrollBarParameters();
    strategy_->InitVScrollBarParameters();
}

// The bands come first because the two checks after them read the new list.
void TcxvgScroller::RecalcBandsInfo()
{
    strategy_->RecalcBandsInfo();
    CheckDecreaseLeftIndex();
    CheckDecreaseTopIndex();
}

// checkDecreaseLeft_ is a one-time request: it is cleared after each call, whether or not the
// index moved.
void TcxvgScroller::CheckDecreaseLeftIndex()
{
    if (checkDecreaseLeft_)
        strategy_->CheckDecreaseLeftIndex();
    checkDecreaseLeft_ = false;
}

// A top row of 0 cannot go lower, so the strategy is not asked. The request is cleared in that
// case too, and also when there is no view info.
void TcxvgScroller::CheckDecreaseTopIndex()
{
    if (checkDecreaseTop_ && strategy_->TopVisibleRowIndex() != 0 && GetViewInfo())
        strategy_->CheckDecreaseTopIndex(GetViewInfo()->ClientRect().Height());
    checkDecreaseTop_ = false;
}

void TcxvgScroller::Scroll(bool vertical, TScrollCode code, int& pos)
{
    if (vertical)
        strategy_->ScrollV(code, pos);
    else
        strategy_->ScrollH(code, pos);
}

void TcxvgScroller::SetTopVisibleRowIndex(int index)
{
    if (!strategy_ || !GetViewInfo())
        return;
    strategy_->SetTopVisibleRowIndex(strategy_->CheckTopVisibleIndex(index, 0));
}

// The strategy's setter does not report the change, so the band is compared before and after and
// the grid notified only if it really moved.
void TcxvgScroller::SetLeftVisibleBand(int index)
{
    int old = strategy_->GetLeftVisibleBand();
    strategy_->SetLeftVisibleBand(index);
    if (strategy_->GetLeftVisibleBand() != old)
        grid_->DoLeftVisibleBandIndexChanged();
}

void TcxvgScroller::SetLeftVisibleRecord(int index)
{
    int old = strategy_->LeftVisibleRecord();
    strategy_->SetLeftVisibleRecord(index);
    if (strategy_->LeftVisibleRecord() != old) {
        // Recalculates at once, so the handler called next sees view info that matches the new
        // left record. The notice stays last because a handler may free the grid and this scroller
        // with it.
        if (GetViewInfo() && grid_->HandleAllocated())
            GetViewInfo()->Calculate();
        grid_->DoLeftVisibleRecordIndexChanged();
    }
}

// Returns true only if the left record changed; a record already in view gives false, just like an
// invalid index.
bool TcxvgScroller::SetRecordVisible(int recordIndex)
{
    if (!strategy_ || recordIndex < 0 || recordIndex >= grid_->GetRecordCount())
        return false;
    int left = strategy_->LeftVisibleRecord();
    int count = strategy_->GetVisibleValueCount();
    // The left-record handler may free the grid, this scroller with it: then nothing changed
    // that a caller could still lay out.
    const vcl::Alive alive(grid_);
    // Moves by the least amount: a record on the left becomes the first one shown, one on the
    // right the last. With left 2 and 4 visible, record 9 gives 9 - 4 + 1 = 6, so 6 to 9 are
    // shown.
    if (recordIndex < left)
        SetLeftVisibleRecord(recordIndex);
    else if (recordIndex >= left + count)
        SetLeftVisibleRecord(recordIndex - count + 1);
    // alive has to be tested first, as strategy_ may no longer exist once the handler has run.
    return alive && strategy_->LeftVisibleRecord() != left;
}

int TcxvgScroller::GetVisibleCountFromBottom(int index)
{
    return strategy_->GetVisibleCountFromBottom(index, GetViewInfo() ? GetViewInfo()->ClientRect().Height() : 0);
}

// Scrolls by the least amount that shows the row and does nothing for a row that is not among the
// visible ones. A row above the top becomes the top itself.
void TcxvgScroller::SetRowVisible(TcxCustomRow* row)
{
    TcxvgCustomViewInfo* vi = GetViewInfo();
    if (!strategy_ || !vi || !row)
        return;
    int v = -1;
    for (int i = 0; i < vi->GetVisibleRowCount(); ++i)
        if (vi->GetVisibleRow(i) == row)
            v = i;
    if (v < 0)
        return;
    int top = strategy_->TopVisibleRowIndex();
    int newTop = top;
    int direction = 0;
    if (v < top)
        newTop = v;
    else if (v > top + strategy_->GetVisibleRowCount() - 1) {
        // Counts the rows that fit when v is the last one shown. For v = 14 and n = 10 the new top
        // is 5, showing rows 5 to 14.
        int n = GetVisibleCountFromBottom(v);
        if (top < v - n + 1)
            newTop = std::max(0, v - n + 1);
        // Makes a bands strategy round up to the next band; rounding down to an earlier band start
        // could leave the row out of view below.
        direction = 1;
    }
    strategy_->SetTopVisibleRowIndex(strategy_->CheckTopVisibleIndex(newTop, direction));
}

// The strategies use the position they find for the row without checking it, so rows that are not
// visible are turned away here. A collapsed row shows no children, and plain SetRowVisible is
// enough.
void TcxvgScroller::SetRowMaxVisible(TcxCustomRow* row)
{
    TcxvgCustomViewInfo* vi = GetViewInfo();
    if (!row || !vi)
        return;
    bool visible = false;
    for (int i = 0; i < vi->GetVisibleRowCount(); ++i)
        visible = visible || vi->GetVisibleRow(i) == row;
    if (!visible)
        return;
    if (!row->Expanded())
        SetRowVisible(row);
    else
        strategy_->SetRowMaxVisible(row);
}

bool TcxvgScroller::GoToLast()
{
    // The last record gets the focus (a backward search from no record finds none).
    int n = grid_->GetRecordCount();
    if (n == 0)
        return false;
    // Going forward from n - 2 leads to n - 1. With a single record the start is -1, which
    // FindNextRecord takes as "no record" and answers with 0.
    return strategy_->FocusNextRecord(n - 2, true);
}

int TcxvgScroller::GetFocusedRecordIndex()
{
    return grid_->DataController()->GetFocusedRowIndex();
}

// Starts the new layout from the first band and row and then brings the focused row back into
// view, in that order, as the resets would otherwise undo it. The update lock encloses all these
// steps.
void TcxvgScroller::LayoutStyleChanged()
{
    grid_->BeginUpdate();
    grid_->DoLayoutChanged();
    SetLeftVisibleBand(0);
    // Calls the strategy directly, so the 0 is stored without passing through
    // CheckTopVisibleIndex.
    strategy_->SetTopVisibleRowIndex(0);
    if (grid_->GetFocusedRow())
        SetRowVisible(grid_->GetFocusedRow());
    grid_->EndUpdate();
    if (grid_->HandleAllocated() && GetViewInfo())
        GetViewInfo()->LockDividerPos = false;
}

} // namespace cx
