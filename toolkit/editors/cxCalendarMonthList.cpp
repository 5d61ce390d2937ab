// The calendar's month list: seven months around the shown one, or the months of its year; the
// hot item follows the mouse, dragging beyond the list scrolls it at a speed that grows with the
// distance, and releasing (or clicking) moves the calendar to the chosen month.
#include "toolkit/editors/cxCalendar.h"

#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxGraphicsImages.h"

#include <algorithm>
#include <cstdlib>

namespace cx {

TcxMonthListBox::TcxMonthListBox(TWinControl* ownerControl) : TcxCustomPopupWindow(ownerControl)
{
    ControlStyle.Include(csCaptureMouse);
    ControlStyle.Include(csOpaque);
    Adjustable = false;
    SetPopupBorderStyle(pbsFlat);
    ListRepeat();
}

TcxMonthListBox::~TcxMonthListBox()
{
    if (!tornDown_)
        BeforeDestruction();
}

void TcxMonthListBox::BeforeDestruction()
{
    if (!tornDown_) {
        tornDown_ = true;
        if (timer_)
            timer_->SetEnabled(false);   // an owned component, freed with the list
    }
    TcxCustomPopupWindow::BeforeDestruction();
}

// The scroll of a pointer held beyond the list. Owned by the list; a program may free it
// (ListTimer()), and the next scroll makes another.
TcxTimer* TcxMonthListBox::ListRepeat()
{
    if (!timer_) {
        auto* timer = new TcxTimer(this);
        timer->SetInterval(200);
        timer->SetEnabled(false);
        timer->SetOnTimer(TNotifyEvent(this, &TcxMonthListBox::DoTimer));
        timer_ = timer;
    }
    return timer_;
}

TcxCustomCalendar* TcxMonthListBox::Calendar() const { return static_cast<TcxCustomCalendar*>(OwnerControl()); }

bool TcxMonthListBox::ShowYears() const
{
    TcxCustomCalendar* c = Calendar();
    return !c->ArrowsForYear() || c->YearsInMonthList;
}

void TcxMonthListBox::Popup(TWinControl* focusedControl)
{
    TcxCustomCalendar* c = Calendar();
    TcxCustomCalendarTable* table = c->CalendarTable();
    if (ShowYears())
        ControlStyle.Exclude(csClickEvents);
    else
        ControlStyle.Include(csClickEvents);
    topDate_ = table->FromDateTime(c->FirstDate());
    itemCount_ = ShowYears() ? 7 : table->GetMonthsInYear(topDate_.Era, topDate_.Year);
    Font()->Assign(c->Font());
    itemHeight_ = std::max(1, c->HeaderHeight() - 2);
    SetWidth(6 * c->ColWidth() + 2);
    SetHeight(itemCount_ * itemHeight_ + 2);
    topMonthDelta_ = ShowYears() ? -3 : 1 - topDate_.Month;
    // At the table's earliest month the list starts there instead of before it.
    while (topMonthDelta_ < 0 && !ItemInTable(0))
        ++topMonthDelta_;
    itemIndex_ = -1;
    scrollDirection_ = 0;
    const TRect name = c->MonthNameRect();
    const TPoint centre = c->ClientToScreen({(name.Left + name.Right) / 2, (name.Top + name.Bottom) / 2});
    OwnerBounds = {centre.X - Width() / 2, centre.Y - Height() / 2, centre.X - Width() / 2 + Width(),
                   centre.Y - Height() / 2 + Height()};
    TcxCustomPopupWindow::Popup(focusedControl);
    SetBounds(OwnerBounds.Left, OwnerBounds.Top, Width(), Height());
}

void TcxMonthListBox::DoShowed()
{
    TcxCustomPopupWindow::DoShowed();
    if (ShowYears())
        SetCaptureControl(this);
}

void TcxMonthListBox::CloseUp()
{
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    if (timer_)
        timer_->SetEnabled(false);
    const TDateTime date = GetDate();
    TcxCustomPopupWindow::CloseUp();
    if (date != NullDate)
        Calendar()->SetFirstDate(date);
}

bool TcxMonthListBox::ItemDate(int index, TDateTime& date) const
{
    return Calendar()->CalendarTable()->TryAddMonths(topDate_, topMonthDelta_ + index, date);
}

bool TcxMonthListBox::ItemInTable(int index) const
{
    TDateTime date;
    return ItemDate(index, date);
}

// A hot item past the table's months (the empty rows after December 9999) chooses nothing.
TDateTime TcxMonthListBox::GetDate() const
{
    TDateTime date;
    if (itemIndex_ < 0 || !ItemDate(itemIndex_, date))
        return NullDate;
    TcxCustomCalendarTable* table = Calendar()->CalendarTable();
    TcxDateTime d = table->FromDateTime(date);
    d.Day = 1;
    return table->ToDateTime(d);
}

std::string TcxMonthListBox::ItemText(int index) const
{
    TcxCustomCalendarTable* table = Calendar()->CalendarTable();
    TDateTime date;
    if (!ItemDate(index, date))
        return {};
    return ShowYears() ? cxGetLocalMonthYear(date, table) : cxGetLocalMonthName(date, table);
}

void TcxMonthListBox::SetItemIndex(int value)
{
    if (itemIndex_ == value)
        return;
    InvalidateItem(itemIndex_);
    itemIndex_ = value;
    InvalidateItem(itemIndex_);
}

void TcxMonthListBox::InvalidateItem(int index)
{
    if (index < 0 || !HandleAllocated())
        return;
    const TRect r{1, 1 + index * itemHeight_, Width() - 1, 1 + (index + 1) * itemHeight_};
    cxInvalidateRect(Handle(), r, false);
}

// The list scrolls up to the table's first month and down to its last one, no further.
void TcxMonthListBox::DoTimer(TObject*)
{
    if (scrollDirection_ == 0)
        return;
    const int edge = scrollDirection_ < 0 ? 0 : itemCount_ - 1;
    topMonthDelta_ += scrollDirection_;
    if (!ItemInTable(edge)) {
        topMonthDelta_ -= scrollDirection_;
        return;
    }
    Invalidate();
}

void TcxMonthListBox::MouseMove(TShiftState shift, int x, int y)
{
    TcxCustomPopupWindow::MouseMove(shift, x, y);
    const TRect client = GetClientRect();
    if (cxRectPtIn(client, TPoint{x, y})) {
        if (timer_)
            timer_->SetEnabled(false);
        SetItemIndex(std::min(itemCount_ - 1, std::max(0, (y - 1) / itemHeight_)));
        return;
    }
    SetItemIndex(-1);
    if (y >= 0 && y < client.Height()) {
        if (timer_)
            timer_->SetEnabled(false);
        return;
    }
    const int distanceFromEdge = y < 0 ? y : y - client.Height() + 1;
    scrollDirection_ = distanceFromEdge < 0 ? -1 : 1;
    const int distance = std::min(3, std::abs(distanceFromEdge) / itemHeight_);
    static const unsigned intervals[] = {500, 250, 100, 50};
    const unsigned interval = intervals[distance];
    TcxTimer* timer = ListRepeat();
    if (!(timer->Enabled() && timer->Interval() == interval)) {
        timer->SetInterval(interval);
        timer->SetEnabled(true);
    }
}

void TcxMonthListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomPopupWindow::MouseUp(button, shift, x, y);
    if (ShowYears())
        CloseUp();
}

void TcxMonthListBox::Click()
{
    TcxCustomPopupWindow::Click();
    if (ShowYears())
        return;
    // The months of the shown year: January plus the hot item's index.
    CloseUp();
}

// The popup border takes the window's outer pixels; the list's black frame goes over it, so that
// every side has a dark edge also where the list lies on the calendar's white day grid.
void TcxMonthListBox::DrawFrame()
{
    TcxCustomPopupWindow::DrawFrame();
    PopupCanvas()->FrameRect({0, 0, Width(), Height()}, clBlack);
}

void TcxMonthListBox::Paint()
{
    TcxCanvas* c = PopupCanvas();
    TcxCustomCalendar* cal = Calendar();
    c->SetFont(Font());
    for (int i = 0; i < itemCount_; ++i) {
        const TRect r{1, 1 + i * itemHeight_, Width() - 1, 1 + (i + 1) * itemHeight_};
        const bool hot = i == itemIndex_;
        c->FillRect(r, hot ? clWindowText : cal->Color());
        c->GetBrush()->SetStyle(bsClear);
        c->GetFont()->SetColor(hot ? cal->Color() : clWindowText);
        c->DrawTexT(ItemText(i), r, cxtfHCenter | cxtfVCenter | cxtfSingleLine);
        c->GetBrush()->SetStyle(bsSolid);
    }
}

} // namespace cx
