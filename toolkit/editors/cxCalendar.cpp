// The month calendar: state, the dates of the grid, metrics from the font, the layout of both
// kinds, the child buttons, clock and time editor, and the input (mouse, keys, wheel, arrows on a
// timer).
// Painting lives in cxCalendarPaint.cpp, the month list in cxCalendarMonthList.cpp.
#include "toolkit/editors/cxCalendar.h"

#include "toolkit/core/cxFormats.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/editors/cxEditConsts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace cx {

namespace {

// The cast also accepts painters derived from the Office 11 one, and a null painter gives false,
// so callers need no test of their own.
bool IsOffice11(TcxCustomLookAndFeelPainterClass painter)
{
    return dynamic_cast<const TcxOffice11LookAndFeelPainter*>(painter) != nullptr;
}

// A date serial below zero keeps its time as a fraction counted away from zero: 6:00 on day -10 is
// -10.25, not -9.75. Multiplying the time by this sign before adding it keeps the day right on
// both sides of zero; for day 0 itself the time is dropped.
double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The calendar shows every date its editor may hold: a date before the year 100 from the data is
// held and shown as it is (only the readers of a typed text stop at the year 100), so the calendar
// opens on it too, and the day Enter takes without a pick is that date, not today.
TDateTime CalendarMinDate() { return EncodeDate(1, 1, 1); }

// Text measuring outside painting: a scratch bitmap canvas with the given font.
class Measure {
public:
    // A size of 0 keeps the font's own size; the week numbers pass a smaller one.
    explicit Measure(TFont* font, int size = 0)
    {
        bitmap_.SetSize(1, 1);
        canvas_.SetFont(font);
        if (size > 0)
            canvas_.GetFont()->SetSize(size);
    }
    TSize Extent(const std::string& s) { return canvas_.TextExtent(s); }
    TcxCanvas* Canvas() { return &canvas_; }

private:
    // The order of the two members matters: canvas_ is initialised from bitmap_'s canvas, so the
    // bitmap must be built before it and destroyed after it.
    TBitmap bitmap_;
    TcxCanvas canvas_{bitmap_.Canvas()};
};

} // namespace

// ---- construction -----------------------------------------------------------------------------

TcxCustomCalendar::TcxCustomCalendar(TComponent* owner) : TcxControl(owner), table_(cxGetLocalCalendar())
{
    // Capture keeps the mouse moves coming while a drag is outside the control;
    // TcxPopupCalendar::MouseMove depends on that to put the old date back.
    ControlStyle = {csCaptureMouse, csOpaque};
    SetColor(clWindow);
    selectDate_ = DateOf(Date());
    {
        // The first day is found through the calendar table and not by Gregorian decoding, so the
        // grid starts on the month of the local calendar in use.
        TcxDateTime d = table_->FromDateTime(selectDate_);
        d.Day = 1;
        firstDate_ = table_->ToDateTime(d);
    }
    // A placeholder size. Calculate() returns early until there is a window handle, so the natural
    // size comes only with CreateWnd().
    TcxControl::SetBounds(Left(), Top(), 20, 20);
    // The program freed the arrows' timer (ScrollTimer()): a held arrow repeats no more, and a new
    // timer takes the old one's place for the next press.
    scrollTimer_.OnGone([this] {
        if (!IsDestroying() && !tornDown_)
            scrollTimer_ = NewScrollTimer();
    });
    scrollTimer_ = NewScrollTimer();
    HoldPart(monthList_, [this] { return NewMonthList(); });
    SetKeys({kAll, kArrows, kChars, kTab});
    HoldPart(todayButton_, [this] { return CreateButton(btnToday, 1, &cxSDatePopupToday); });
    HoldPart(nowButton_, [this] { return CreateButton(btnNow, 2, &cxSDatePopupNow); });
    HoldPart(clearButton_, [this] { return CreateButton(btnClear, 3, &cxSDatePopupClear); });
    HoldPart(okButton_, [this] {
        TcxButton* b = CreateButton(btnOk, 4, &cxSDatePopupOK);
        b->Default = true;
        return b;
    });
    // The clock is built while timeEdit_ is still empty, which is why NewClock() and NewTimeEdit()
    // each test for the other. When one of them is replaced later, it takes its time from the one
    // that is left.
    HoldPart(clock_, [this] { return NewClock(); });
    HoldPart(timeEdit_, [this] { return NewTimeEdit(); });
    // Must stay after the buttons are held, because it sets the visibility of three of them
    // through their pointers.
    SetCalendarButtons({btnClear, btnToday});
}

// At 200 ms a held arrow makes five steps a second. The timer starts disabled, and its enabled
// state doubles as the sign that an arrow is being held: MouseDown() switches it on, MouseMove()
// and MouseUp() read it.
TcxTimer* TcxCustomCalendar::NewScrollTimer()
{
    auto* timer = new TcxTimer(this);
    timer->SetInterval(200);
    timer->SetEnabled(false);
    timer->SetOnTimer(TNotifyEvent(this, &TcxCustomCalendar::DoScrollArrow));
    return timer;
}

// The calendar's own controls are parts a program may free through their accessors (Free or
// delete): the calendar forgets one at once and puts another in its place, so its layout, its
// drawing and its keys always have the whole set.
template <class T, class Make>
void TcxCustomCalendar::HoldPart(TPart<T>& part, Make make)
{
    // The callback outlives this call, so it copies make but refers to part, which has to be a
    // member of the calendar. During destruction it does nothing; otherwise a new child would be
    // created for an owner that is going away.
    part.OnGone([this, &part, make] {
        if (IsDestroying() || tornDown_)
            return;
        part = make();
        // Without a handle neither step is needed yet: InitControl() gives the children their
        // parent and CreateWnd() does the layout. The month list is left out of the parenting,
        // here as in InitControl(). Calculate() then gives a new button its visibility, place and
        // tab stop again.
        if (HandleAllocated()) {
            if constexpr (!std::is_same_v<T, TcxMonthListBox>)
                part->SetParent(this);
            Calculate();
        }
    });
    part = make();
}

TcxMonthListBox* TcxCustomCalendar::NewMonthList()
{
    auto* list = new TcxMonthListBox(this);
    list->SetCaptureFocus(false);
    list->SetIsTopMost(true);
    list->ModalMode = false;
    return list;
}

TcxClock* TcxCustomCalendar::NewClock()
{
    auto* clock = new TcxClock(this);
    clock->TabStop = false;
    clock->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    if (timeEdit_)
        clock->SetTime(timeEdit_->Time());
    return clock;
}

TcxTimeEdit* TcxCustomCalendar::NewTimeEdit()
{
    auto* edit = new TcxTimeEdit(this);
    edit->Properties()->SetCircular(true);
    edit->Properties()->SetTimeFormat(timeFormat_);
    edit->Properties()->SetUse24HourFormat(use24HourFormat_);
    if (clock_)
        edit->SetTime(clock_->Time());
    // Connected only after the time has been set. TimeChanged() reads timeEdit_, which does not
    // point to this editor until the function has returned.
    edit->Properties()->OnChange = TNotifyEvent(this, &TcxCustomCalendar::TimeChanged);
    edit->Style()->GetLookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    return edit;
}

TcxButton* TcxCustomCalendar::CreateButton(TDateButton tag, int, const TResStringRec* caption)
{
    auto* b = new TcxButton(this);
    b->UseSystemPaint = false;
    b->OnClick = TNotifyEvent(this, &TcxCustomCalendar::ButtonClick);
    b->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    // The tag is all that ButtonClick() goes by to tell the buttons apart.
    b->Tag = tag;
    b->SetCaption(cxGetResourceString(caption));
    return b;
}

// Runs the teardown if nobody has called BeforeDestruction() yet; tornDown_ keeps it from
// happening twice.
TcxCustomCalendar::~TcxCustomCalendar()
{
    if (!tornDown_)
        BeforeDestruction();
}

void TcxCustomCalendar::BeforeDestruction()
{
    if (!tornDown_) {
        // Set before any part goes, since the callbacks for a freed part check it and would
        // otherwise build a replacement. The timer is stopped first so that no tick arrives
        // halfway through.
        tornDown_ = true;
        if (scrollTimer_)
            scrollTimer_->SetEnabled(false);
        scrollTimer_.Release();   // freed as an owned component
        monthList_.Free();
    }
    TcxControl::BeforeDestruction();
}

void TcxCustomCalendar::InitControl()
{
    TcxControl::InitControl();
    // The time editor first: it is the first stop of the tab order, before the buttons.
    for (TWinControl* c : std::initializer_list<TWinControl*>{timeEdit_, todayButton_, nowButton_, clearButton_,
                                                             okButton_, clock_})
        c->SetParent(this);
}

void TcxCustomCalendar::CreateWnd()
{
    TcxControl::CreateWnd();
    // The first layout that really measures: the calls made from the constructor and from setters
    // before this point ended at the handle check.
    Calculate();
}

void TcxCustomCalendar::ReadCaptions()
{
    todayButton_->SetCaption(cxGetResourceString(&cxSDatePopupToday));
    nowButton_->SetCaption(cxGetResourceString(&cxSDatePopupNow));
    clearButton_->SetCaption(cxGetResourceString(&cxSDatePopupClear));
    okButton_->SetCaption(cxGetResourceString(&cxSDatePopupOK));
}

void TcxCustomCalendar::TranslationChanged()
{
    ReadCaptions();
    // New captions can change the widest button text, and with it the button width and perhaps the
    // width of the whole calendar.
    Calculate();
}

void TcxCustomCalendar::FontChanged()
{
    TcxControl::FontChanged();
    Calculate();
}

// ---- state ------------------------------------------------------------------------------------

TDateTime TcxCustomCalendar::LowestDate() const { return cxMinDateTime(); }

// NullDate counts as valid here because it stands for "no date selected". Other values must lie
// between LowestDate() and cxMaxDateTime, both ends included.
bool TcxCustomCalendar::IsShownDate(TDateTime value) const
{
    return value == NullDate || (value >= LowestDate() && value <= cxMaxDateTime);
}

// Takes any date of the wanted month and cuts it down to midnight of that month's first day: with
// a Gregorian table, 17 March 14:30 becomes 1 March 0:00. A date out of range is ignored, and a
// date in the month already shown causes no repaint. The selected date is not touched.
void TcxCustomCalendar::SetFirstDate(TDateTime value)
{
    if (!IsShownDate(value))
        return;
    TcxDateTime d = table_->FromDateTime(value);
    d.Day = 1;
    d.Hours = d.Minutes = d.Seconds = 0;
    d.Milliseconds = 0;
    const TDateTime first = table_->ToDateTime(d);
    if (first != firstDate_) {
        firstDate_ = first;
        Invalidate();
    }
}

// The mouse handlers pass false for moveMonth, so the grid does not change under the pointer while
// a button is down. NullDate can be selected but never moves the grid, as it belongs to no month.
void TcxCustomCalendar::InternalSetSelectDate(TDateTime value, bool moveMonth)
{
    if (value == selectDate_ || !IsShownDate(value))
        return;
    selectDate_ = value;
    if (moveMonth && value != NullDate)
        SetFirstDate(DateOf(value));
    // In ckDateTime the date text above the month changes with the selection, and a moved month
    // changes its header, so both need a full repaint. Otherwise the rows of days are enough,
    // which keeps a drag over the days cheap.
    if (moveMonth || kind_ == ckDateTime)
        Invalidate();
    else
        InvalidateDays();
}

void TcxCustomCalendar::InvalidateDays()
{
    TRect r = monthRect_;
    r.Top += daysOfWeekHeight_;
    InvalidateRect(r, false);
}

// Double clicks are wanted only in ckDateTime, where DblClick() takes the day. In ckDate the
// release of the button already does, and without csDoubleClicks a quick second press arrives as
// an ordinary one.
void TcxCustomCalendar::SetKind(TcxCalendarKind value)
{
    kind_ = value;
    if (value == ckDateTime) {
        ControlStyle.Include(csClickEvents);
        ControlStyle.Include(csDoubleClicks);
    } else {
        ControlStyle.Exclude(csClickEvents);
        ControlStyle.Exclude(csDoubleClicks);
    }
    Calculate();
}

void TcxCustomCalendar::SetArrowsForYear(bool value)
{
    if (arrowsForYear_ != value) {
        arrowsForYear_ = value;
        Calculate();
    }
}

void TcxCustomCalendar::SetFlat(bool value)
{
    if (flat_ != value) {
        flat_ = value;
        Calculate();
    }
}

void TcxCustomCalendar::SetWeekNumbers(bool value)
{
    if (weekNumbers_ != value) {
        weekNumbers_ = value;
        Calculate();
    }
}

TcxTimeEditTimeFormat TcxCustomCalendar::TimeFormat() const { return timeFormat_; }

void TcxCustomCalendar::SetTimeFormat(TcxTimeEditTimeFormat value)
{
    if (TimeFormat() != value) {
        // The calendar keeps its own copy of the format so that NewTimeEdit() can give it to a
        // replacement editor. The layout follows because the editor's width is measured from its
        // properties.
        timeFormat_ = value;
        timeEdit_->Properties()->SetTimeFormat(value);
        Calculate();
    }
}

bool TcxCustomCalendar::Use24HourFormat() const { return use24HourFormat_; }

void TcxCustomCalendar::SetUse24HourFormat(bool value)
{
    if (Use24HourFormat() != value) {
        use24HourFormat_ = value;
        timeEdit_->Properties()->SetUse24HourFormat(value);
        Calculate();
    }
}

// The visibility is set before Calculate(), which measures and counts the visible buttons.
// AdjustCalendarControlsPosition() later hides the Now button again when the kind is not
// ckDateTime.
void TcxCustomCalendar::SetCalendarButtons(TDateButtons value)
{
    buttons_ = value;
    clearButton_->SetVisible(value.Contains(btnClear));
    nowButton_->SetVisible(value.Contains(btnNow));
    todayButton_->SetVisible(value.Contains(btnToday));
    Calculate();
}

// ---- dates of the grid ------------------------------------------------------------------------

TDateTime TcxCustomCalendar::GetLastDate() const
{
    TcxDateTime d = table_->FromDateTime(firstDate_);
    d.Day = table_->GetDaysInMonth(d.Era, d.Year, d.Month);
    return table_->ToDateTime(d);
}

// The offset is the number of days from the start of the week to the first of the month. With
// offset 2 the grid begins two days before the first; with offset 0 it begins a full week before,
// so the previous month is always in view.
TDateTime TcxCustomCalendar::GetRealFirstDate() const
{
    const int offset = DayOfWeekOffset(firstDate_);
    return firstDate_ - (offset == 0 ? 7 : offset);
}

TDateTime TcxCustomCalendar::GetRealLastDate() const
{
    int y, m, d;
    DecodeDate(firstDate_, y, m, d);
    const int days = DaysPerMonth(y, m);
    const int offset = DayOfWeekOffset(EncodeDate(y, m, 1));
    // The grid has 42 cells, and those not used by the leading days or the month itself run on
    // into the next month. A month of 30 days with offset 2 leaves 42 - 30 - 2 = 10. With offset 0
    // the first row is a week of the previous month, so 31 days leave 42 - 31 - 7 = 4.
    TDateTime last = EncodeDate(y, m, days) + 42 - days - offset;
    if (offset == 0)
        last -= 7;
    return last;
}

// Turns a cell into a date by counting from the first of the month. With offset 3, column 2 of row
// 1 is the first - 3 + 7 + 2, six days on, so the 7th. With offset 0 the first itself stands in
// column 0 of row 1, except in the lowest month, where there is no earlier week to show and it
// stays in row 0.
TDateTime TcxCustomCalendar::GetDateFromCell(int col, int row) const
{
    const int offset = DayOfWeekOffset(firstDate_);
    TDateTime result = firstDate_ - offset + 7 * row + col;
    // A month starting on the week's first day shows the whole week before it in the first row.
    if (offset == 0 && firstDate_ > LowestDate())
        result -= 7;
    return result;
}

// PosToDateTime() works out the same origin backwards. A change to the margins or the week number
// column has to be made in both, or clicks will pick a different day from the one at that cell.
TRect TcxCustomCalendar::DayCellRect(int col, int row) const
{
    const int left = monthRect_.Left + WeekNumbersRegionWidth() + sideWidth_ + colWidth_ * col;
    const int top = monthRect_.Top + daysOfWeekHeight_ + rowHeight_ * row;
    return {left, top, left + colWidth_, top + rowHeight_};
}

// Gives NullDate for every point that is not on a day: the header, the names of the days, the week
// numbers, the side margins and anything outside the client area. The mouse handlers use that as
// their test for a hit.
TDateTime TcxCustomCalendar::PosToDateTime(const TPoint& p) const
{
    if (!cxRectPtIn(GetClientRect(), p))
        return NullDate;
    TRect grid = monthRect_;
    grid.Top += daysOfWeekHeight_;
    grid.Left += WeekNumbersRegionWidth() + sideWidth_;
    grid.Right -= sideWidth_;
    grid.Bottom = grid.Top + 6 * rowHeight_;
    // Column width and row height are zero until the first layout, so they are checked before the
    // divisions below.
    if (!cxRectPtIn(grid, p) || colWidth_ <= 0 || rowHeight_ <= 0)
        return NullDate;
    const int col = (p.X - grid.Left) / colWidth_, row = (p.Y - grid.Top) / rowHeight_;
    // A point exactly on the right or bottom edge divides to column 7 or row 6, which is no cell.
    if (col > 6 || row > 5)
        return NullDate;
    return GetDateFromCell(col, row);
}

void TcxCustomCalendar::StepToFuture()
{
    int y, m, d;
    DecodeDate(firstDate_, y, m, d);
    Word year = Word(y), month = Word(m);
    IncMonth(year, month);
    SetFirstDate(EncodeDate(year, month, 1));
}

void TcxCustomCalendar::StepToPast()
{
    int y, m, d;
    DecodeDate(firstDate_, y, m, d);
    Word year = Word(y), month = Word(m);
    DecMonth(year, month);
    // The month before January of the year 1 cannot be encoded, and then the grid stays where it
    // is.
    if (TDateTime first = 0; rtl::TryEncodeDate(year, month, 1, first))
        SetFirstDate(first);
}

// A step that would leave the calendar table stays where it is: at December 9999 the next month
// is no month, not the table's first one.
void TcxCustomCalendar::DoStep(TcxCalendarArrow arrow)
{
    // The four arrows come down to a unit and a direction. Only the shown month moves; the
    // selection stays even when it is no longer in view. SetFirstDate() still applies its own
    // range check to the result.
    const bool month = arrow == caPrevMonth || arrow == caNextMonth;
    const int step = arrow == caPrevMonth || arrow == caPrevYear ? -1 : 1;
    TDateTime date = firstDate_;
    if (month ? table_->TryAddMonths(firstDate_, step, date) : table_->TryAddYears(firstDate_, step, date))
        SetFirstDate(date);
}

// The index found is the TcxCalendarArrow value, and callers cast it straight back. Without year
// arrows only the first two entries are searched, so the month arrows have to keep the values 0
// and 1.
int TcxCustomCalendar::ArrowAt(const TPoint& p) const
{
    const int count = arrowsForYear_ ? 4 : 2;
    for (int i = 0; i < count; ++i)
        if (cxRectPtIn(arrowRects_[std::size_t(i)], p))
            return i;
    return -1;
}

// Each tick looks at where the pointer is now, not at the arrow that was pressed. Off the arrows
// the ticks do nothing, back on one the stepping goes on, and on another arrow that one is stepped
// instead.
void TcxCustomCalendar::DoScrollArrow(TObject*)
{
    const int arrow = ArrowAt(ScreenToClient(GetMouseCursorPos()));
    if (arrow >= 0)
        DoStep(TcxCalendarArrow(arrow));
}

void TcxCustomCalendar::HidePopup(TcxEditCloseUpReason)
{
    // Also safe while the control is being torn down (its timer and list go first).
    if (scrollTimer_)
        scrollTimer_->SetEnabled(false);
    if (!monthList_)
        return;
    // The list's own timer is stopped even when the list is not visible, so it cannot go on
    // ticking behind a closed calendar.
    if (TcxTimer* listTimer = monthList_->ListTimer())
        listTimer->SetEnabled(false);
    if (monthList_->IsVisible())
        monthList_->CloseUp();
}

void TcxCustomCalendar::ButtonClick(TObject* sender)
{
    // Read first, because the clock is overwritten further down, before the new date is reported.
    const TDateTime clockTime = clock_->Time();
    TDateTime result = NullDate;
    switch (int(static_cast<TComponent*>(sender)->Tag)) {
    case btnClear: result = NullDate; break;
    case btnNow: result = Now(); break;
    case btnToday: {
        const TDateTime today = DateOf(Date());
        // Today is a whole day number, and the time on the clock is added away from zero: day
        // 45000 at 6:00 gives 45000.25.
        result = today + Sign(today) * clockTime;
        break;
    }
    case btnOk: result = selectDate_ + Sign(selectDate_) * clockTime; break;
    default: return;
    }
    // Clock and time editor always get the same time, midnight when the date is cleared. Should
    // the editor report a change, TimeChanged() only writes that same time back to the clock.
    clock_->SetTime(result == NullDate ? 0 : TimeOf(result));
    timeEdit_->SetTime(clock_->Time());
    SetSelectDate(result);
    // The new date's handlers (the editor's) may free the calendar.
    DoDateTimeChanged();
    HidePopup(crEnter);
}

void TcxCustomCalendar::TimeChanged(TObject*)
{
    clock_->SetTime(timeEdit_->Time());
    // The date text above the month shows the time too.
    TRect r{0, 0, Width(), headerHeight_ - 1};
    if (!flat_)
        r = cxRectInflate(r, -1, -1);
    InvalidateRect(r, false);
}

// ---- metrics and layout -----------------------------------------------------------------------

int TcxCustomCalendar::GetButtonsRegionOffset() const { return Font()->GetSize() / 2; }

// The margin around the month in ckDateTime, three quarters of the font size. MulDiv rounds to the
// nearest: size 9 gives 6.75 and so 7.
TPoint TcxCustomCalendar::GetMonthCalendarOffset() const
{
    const int v = MulDiv(Font()->GetSize(), 3, 4);
    return {v, v};
}

// The Now button alone does not count, since outside ckDateTime it is hidden and the strip would
// be empty.
bool TcxCustomCalendar::HasButtonsRegion() const
{
    return kind_ == ckDateTime || buttons_.Contains(btnToday) || buttons_.Contains(btnClear);
}

// Redoes the whole layout, in an order that matters. The text metrics come first, GetSize() uses
// them and stores the month width, clock size and shift, then the control takes its size. The
// children and the painted areas are placed last, because both read the new bounds and the stored
// values.
void TcxCustomCalendar::Calculate()
{
    if (!HandleAllocated())
        return;
    const bool dateTime = kind_ == ckDateTime;
    for (TcxButton* b : std::initializer_list<TcxButton*>{todayButton_, nowButton_, clearButton_, okButton_})
        b->TabStop = dateTime;
    timeEdit_->TabStop = dateTime;
    // In ckDateTime the children are tab stops, so Tab must be left free to walk through them. In
    // ckDate the calendar claims the key for itself.
    TcxKeys keys = Keys();
    if (dateTime)
        keys.Exclude(kTab);
    else
        keys.Include(kTab);
    SetKeys(keys);

    const int size = Font()->GetSize();
    weekNumberWidth_ = Measure(Font(), MulDiv(size, 2, 3)).Extent("99").cx;
    Measure m(Font());
    // The grid is built from the size of a "0". If that is 7 by 15, a column is 21 wide, a side
    // margin 14 and a row 17 high, and the month without week numbers is 2 * 14 + 7 * 21 = 175
    // wide.
    const TSize zero = m.Extent("0");
    colWidth_ = 3 * zero.cx;
    sideWidth_ = 2 * zero.cx;
    rowHeight_ = zero.cy + 2;
    headerHeight_ = zero.cy + 5 - (!dateTime && IsOffice11(GetLookAndFeelPainter()) ? 1 : 0);
    daysOfWeekHeight_ = rowHeight_ + 1;

    int widest = 0;
    // After a change of kind the OK and Now buttons still have their old visibility, which
    // AdjustCalendarControlsPosition() corrects only later. They are therefore also judged by the
    // kind, so that their captions count in the shared button width.
    for (TcxButton* b : std::initializer_list<TcxButton*>{todayButton_, nowButton_, clearButton_, okButton_})
        if (b->Visible() || (b == okButton_ && dateTime) || (b == nowButton_ && dateTime && buttons_.Contains(btnNow)))
            widest = std::max(widest, m.Extent(b->Caption()).cx);
    buttonWidth_ = widest + colWidth_;
    // The time editor measures itself in the calendar's font: its text and spin buttons.
    timeEdit_->Font()->Assign(Font());
    timeEditWidth_ = timeEdit_->ActiveProperties()->GetEditSize(m.Canvas(), timeEdit_->EditStyle(), false,
                                                                timeEdit_->EditValue(), DefaultcxEditSizeProperties)
                         .cx +
                     zero.cx;
    buttonsOffset_ = size / 2;
    const int h = MulDiv(m.Extent("Wg").cy, 20, 13);
    buttonHeight_ = h + 1;
    if (dateTime) {
        const int b = MulDiv(size, 5, 4);
        // The extra pixel for an odd b keeps the space around the buttons even, so that half of it
        // is a whole number. Font size 9 gives b = 11, a strip 13 higher than the button, and a
        // margin of (13 - 1) / 2 = 6.
        buttonsRegionHeight_ = b + 1 + (b % 2 ? 1 : 0) + buttonHeight_;
    } else {
        buttonsRegionHeight_ = MulDiv(size, 3, 4) + h + buttonsOffset_;
    }
    const TSize s = GetSize();
    // While the flag is up, a nested call of SetBounds() takes the given size as it is and does
    // not measure again.
    sizing_ = true;
    TcxControl::SetBounds(Left(), Top(), s.cx, s.cy);
    sizing_ = false;
    AdjustCalendarControlsPosition();
    CalculateViewInfo();
    Invalidate();
}

// More than a getter: it also stores monthWidth_, clockSize_ and calendarShift_, which the placing
// of the children and of the painted areas reads afterwards. It needs the metrics Calculate()
// sets.
TSize TcxCustomCalendar::GetSize()
{
    const bool dateTime = kind_ == ckDateTime;
    const TPoint offset = GetMonthCalendarOffset();
    const int headerOffsetTop = !dateTime && IsOffice11(GetLookAndFeelPainter()) ? 2 : 0;
    int height = daysOfWeekHeight_ + 6 * rowHeight_ + headerHeight_ + 1;
    if (HasButtonsRegion())
        height += buttonsRegionHeight_;
    height += dateTime ? offset.Y + headerHeight_ + GetButtonsRegionOffset() : 1;
    height += headerOffsetTop;
    monthWidth_ = WeekNumbersRegionWidth() + 2 * sideWidth_ + 7 * colWidth_;
    int width = monthWidth_;
    if (dateTime) {
        // The time panel: the clock above the time editor.
        const int m = (buttonsRegionHeight_ - buttonHeight_ - 1) / 2;
        // The clock gets the height left over after the header, the time editor, the buttons and
        // three margins. That can be negative, hence the 0 among the widths below and the clamp
        // where the clock is placed.
        clockSize_ = height - (headerHeight_ + offset.Y + buttonsRegionHeight_ + timeEdit_->Height() + 3 * m);
        width += 2 * offset.X + colWidth_ + 2 * m + std::max({clockSize_, timeEditWidth_, 0});
    }
    int visible = 0;
    for (TcxButton* b : std::initializer_list<TcxButton*>{todayButton_, nowButton_, clearButton_, okButton_})
        visible += b->Visible() ? 1 : 0;
    // Each button has a column's width of space after it, and one more comes before the first. Two
    // buttons of 60 with columns of 21 need 21 + 2 * 81 = 183; a month of 175 is then widened to
    // 183 and shifted right by 4.
    const int buttonsWidth = colWidth_ + (buttonWidth_ + colWidth_) * visible;
    calendarShift_ = 0;
    if (width < buttonsWidth) {
        calendarShift_ = (buttonsWidth - width) / 2;
        // In ckDateTime the spare width is shared out: a quarter goes left of the month, a quarter
        // right of the clock, and the remaining half lies between them.
        if (dateTime)
            calendarShift_ /= 2;
        width = buttonsWidth;
    }
    return {width, height};
}

// The wanted size is ignored and replaced by the natural one, so the calendar cannot be stretched.
bool TcxCustomCalendar::CanResize(int& newWidth, int& newHeight)
{
    const TSize s = GetSize();
    newWidth = s.cx;
    newHeight = s.cy;
    return true;
}

void TcxCustomCalendar::SetBounds(int left, int top, int width, int height)
{
    // The calendar always takes its natural size once it can measure.
    if (!sizing_ && HandleAllocated() && colWidth_ > 0)
        CanResize(width, height);
    TcxControl::SetBounds(left, top, width, height);
}

// The areas are first worked out as if the month stood at the left edge, and moved to their real
// place together at the end. Painting and hit testing must both use the moved ones, so a new area
// has to join that last step.
void TcxCustomCalendar::CalculateViewInfo()
{
    const bool dateTime = kind_ == ckDateTime;
    const bool office11 = IsOffice11(GetLookAndFeelPainter());
    // Used as four margins, not as a rectangle: two pixels at the left, top and right, none at the
    // bottom.
    const TRect off = !dateTime && office11 ? TRect{2, 2, 2, 0} : TRect{0, 0, 0, 0};
    const int a = dateTime ? 1 : (flat_ ? 0 : 1);
    int headerWidth = Width();
    dateRegionRect_ = cxNullRect;
    if (dateTime) {
        dateRegionRect_ = {0, 0, Width(), headerHeight_};
        if (office11)
            dateRegionRect_ = {2, 2, Width() - 2, headerHeight_};
        headerWidth = monthWidth_;
    }
    const int arrowBottom = off.Top + headerHeight_ - 1;
    arrowRects_[caPrevMonth] = {a + off.Left, a + off.Top, a + off.Left + colWidth_ - 2, arrowBottom};
    const TRect rightArrow = {monthWidth_ - colWidth_ - a - off.Right + 2, a + off.Top, monthWidth_ - a - off.Right,
                              arrowBottom};
    yearRect_ = cxNullRect;
    if (!arrowsForYear_) {
        arrowRects_[caNextMonth] = rightArrow;
        arrowRects_[caPrevYear] = arrowRects_[caNextYear] = cxNullRect;
        monthNameRect_ = {arrowRects_[caPrevMonth].Right, off.Top, rightArrow.Left, off.Top + headerHeight_};
    } else {
        // The widest names are taken over all months of the shown year, so the arrows do not jump
        // while the user steps through it. The number of months comes from the table, as not every
        // calendar has twelve.
        Measure m(Font());
        int widestMonth = 0, widestYear = 0;
        const TcxDateTime shown = table_->FromDateTime(firstDate_);
        const int months = table_->GetMonthsInYear(shown.Era, shown.Year);
        for (int month = 1; month <= months; ++month) {
            TcxDateTime d = shown;
            d.Month = month;
            d.Day = 1;
            const TDateTime date = table_->ToDateTime(d);
            widestMonth = std::max(widestMonth, m.Extent(cxGetLocalMonthName(date, table_.get())).cx);
            widestYear = std::max(widestYear, m.Extent(cxGetLocalYear(date, table_.get())).cx);
        }
        // What remains beside the two texts and four arrows. Each arrow is colWidth_ - 2 wide,
        // which explains the + 8. With a month width of 175, a = 1, no margins, columns of 21 and
        // texts of 60 and 30, 7 pixels are free; 7 * 60 / 90 = 4 of them go to the month and the
        // rest to the year.
        const int free = monthWidth_ - 2 * a - off.Left - off.Right - widestMonth - widestYear - 4 * colWidth_ + 8;
        arrowRects_[caNextYear] = rightArrow;
        const int x = arrowRects_[caPrevMonth].Right + widestMonth +
                      (widestMonth + widestYear > 0 ? free * widestMonth / (widestMonth + widestYear) : 0);
        arrowRects_[caNextMonth] = {x, a + off.Top, x + colWidth_ - 2, arrowBottom};
        arrowRects_[caPrevYear] = cxRectOffset(arrowRects_[caNextMonth], colWidth_ - 2, 0);
        monthNameRect_ = {arrowRects_[caPrevMonth].Right, off.Top, arrowRects_[caNextMonth].Left,
                          off.Top + headerHeight_};
        yearRect_ = {arrowRects_[caPrevYear].Right, off.Top, arrowRects_[caNextYear].Left, off.Top + headerHeight_};
    }
    headerRect_ = {0, monthNameRect_.Top, headerWidth, monthNameRect_.Bottom};
    monthRect_ = {0, monthNameRect_.Bottom + 1, monthWidth_,
                  monthNameRect_.Bottom + 1 + daysOfWeekHeight_ + 6 * rowHeight_ + 1};
    TPoint shift{calendarShift_, 0};
    if (dateTime) {
        const TPoint o = GetMonthCalendarOffset();
        shift = {shift.X + o.X, o.Y + dateRegionRect_.Bottom};
    }
    // Empty areas are not moved, so arrows and a year text that are not in use remain the null
    // rectangle.
    for (TRect& r : arrowRects_)
        if (!cxRectIsEmpty(r))
            r = cxRectOffset(r, shift.X, shift.Y);
    monthRect_ = cxRectOffset(monthRect_, shift.X, shift.Y);
    monthNameRect_ = cxRectOffset(monthNameRect_, shift.X, shift.Y);
    if (!cxRectIsEmpty(yearRect_))
        yearRect_ = cxRectOffset(yearRect_, shift.X, shift.Y);
    // In ckDate the header spans the full width of the control and must not follow the shift of
    // the month.
    if (dateTime)
        headerRect_ = cxRectOffset(headerRect_, shift.X, shift.Y);
}

// Sets visibility as well as position, always from buttons_ and the kind, so a replaced button
// comes back in the right state. It depends on the sizes from Calculate() and GetSize().
void TcxCustomCalendar::AdjustCalendarControlsPosition()
{
    if (!HandleAllocated())
        return;
    const bool dateTime = kind_ == ckDateTime;
    clearButton_->SetVisible(buttons_.Contains(btnClear));
    nowButton_->SetVisible(dateTime && buttons_.Contains(btnNow));
    okButton_->SetVisible(dateTime);
    todayButton_->SetVisible(buttons_.Contains(btnToday));
    clock_->SetVisible(okButton_->Visible());
    timeEdit_->SetVisible(okButton_->Visible());
    const int w = ClientWidth(), b = buttonWidth_;
    if (!dateTime) {
        const int top = ClientHeight() + buttonsOffset_ - buttonsRegionHeight_;
        const bool both = todayButton_->Visible() && clearButton_->Visible();
        // Two buttons leave three equal gaps: a width of 183 with buttons of 60 gives 21 each. A
        // single button is centred instead.
        const int gap = (w - 2 * b) / 3;
        if (todayButton_->Visible())
            todayButton_->SetBounds(both ? gap : (w - b) / 2, top, b + 1, buttonHeight_);
        if (clearButton_->Visible())
            clearButton_->SetBounds(both ? w - b - gap : (w - b) / 2, top, b + 1, buttonHeight_);
        return;
    }
    const int top = Height() + (buttonsRegionHeight_ - buttonHeight_ - 1) / 2 - buttonsRegionHeight_ + 1;
    const int g = MulDiv(Font()->GetSize(), 5, 4);
    std::vector<TcxButton*> shown;
    for (TcxButton* btn : std::initializer_list<TcxButton*>{todayButton_, nowButton_, clearButton_, okButton_})
        if (btn->Visible())
            shown.push_back(btn);
    const int okLeft = w - g - b - 1;
    // The last button, which is OK in this kind, stands at the right edge. If there are two, the
    // other one goes directly to its left; with more, the others are lined up from the left edge.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        int left;
        if (i + 1 == shown.size())
            left = okLeft;
        else if (shown.size() == 2)
            left = okLeft - (g + b + 1);
        else
            left = g + int(i) * (g + b + 1);
        shown[i]->SetBounds(left, top, b + 1, buttonHeight_);
    }
    const TPoint offset = GetMonthCalendarOffset();
    const int m = (buttonsRegionHeight_ - buttonHeight_ - 1) / 2;
    const int size = std::max(clockSize_, 0);
    // Placed from the right edge, with calendarShift_ taken off, which mirrors the shift the month
    // gets from the left.
    clock_->SetBounds(w - offset.X - m - size - calendarShift_, offset.Y + headerHeight_ + m, size, size);
    const int timeHeight = timeEdit_->Height();
    timeEdit_->SetBounds(w - (offset.X + size + 2 * m) / 2 - timeEditWidth_ / 2 - calendarShift_,
                         Height() - buttonsRegionHeight_ - timeHeight - m, timeEditWidth_, timeHeight);
    timeEdit_->SetSelection(0, 0);
}

// ---- input ------------------------------------------------------------------------------------

void TcxCustomCalendar::CheckHotTrack()
{
    TcxCalendarHotTrackRegion region = chrNone;
    if (monthList_ && !monthList_->IsVisible() && !GetCapture()) {
        const TPoint p = ScreenToClient(GetMouseCursorPos());
        if (cxRectPtIn(monthNameRect_, p))
            region = chrMonth;
        else if (cxRectPtIn(yearRect_, p))
            region = chrYear;
    }
    SetHotTrackRegion(region);
}

void TcxCustomCalendar::SetHotTrackRegion(TcxCalendarHotTrackRegion value)
{
    if (hotTrackRegion_ == value)
        return;
    auto rectOf = [this](TcxCalendarHotTrackRegion r) {
        return r == chrMonth ? monthNameRect_ : r == chrYear ? yearRect_ : cxNullRect;
    };
    InvalidateRect(rectOf(hotTrackRegion_), false);
    InvalidateRect(rectOf(value), false);
    // The control's own cursor is kept while a text is hot and given back when none is.
    if (hotTrackRegion_ == chrNone)
        savedCursor_ = Cursor();
    else if (value == chrNone)
        SetCursor(savedCursor_);
    hotTrackRegion_ = value;
}

TRect TcxCustomCalendar::CorrectHeaderTextRect(TRect r) const
{
    if (kind_ == ckDateTime || !flat_)
        ++r.Top;
    --r.Bottom;
    return r;
}

// A press is tried as a day, then as an arrow, then as the month name. A day is only selected
// here; taking it is left to MouseUp() in ckDate and to DblClick() or the buttons in ckDateTime.
void TcxCustomCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    CheckHotTrack();
    const TPoint p{x, y};
    const TDateTime date = PosToDateTime(p);
    if (date != NullDate) {
        InternalSetSelectDate(date, false);
        return;
    }
    const int arrow = ArrowAt(p);
    if (arrow >= 0) {
        // The first step is made at once, and the timer only adds the repeats.
        DoStep(TcxCalendarArrow(arrow));
        if (scrollTimer_)
            scrollTimer_->SetEnabled(true);
        return;
    }
    if (monthList_ && cxRectPtIn(CorrectHeaderTextRect(monthNameRect_), p))
        monthList_->Popup();
}

void TcxCustomCalendar::MouseMove(TShiftState shift, int x, int y)
{
    TcxControl::MouseMove(shift, x, y);
    CheckHotTrack();
    // While an arrow is held, a drag across the days must not select any of them.
    if (!scrollTimer_ || scrollTimer_->Enabled())
        return;
    if (shift.Contains(ssLeft)) {
        const TDateTime date = PosToDateTime({x, y});
        if (date != NullDate)
            InternalSetSelectDate(date, false);
    }
}

void TcxCustomCalendar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseUp(button, shift, x, y);
    CheckHotTrack();
    // This release ends the holding of an arrow. Returning here keeps it from being taken as a
    // click that closes the calendar.
    if (scrollTimer_ && scrollTimer_->Enabled()) {
        scrollTimer_->SetEnabled(false);
        return;
    }
    const TPoint p{x, y};
    if (kind_ == ckDate) {
        // A release on the month or year text leaves the calendar open, and one outside the
        // control takes nothing. Anywhere else inside it closes, but the date is reported only if
        // the release was on a day.
        if (cxRectPtIn(GetClientRect(), p) && !cxRectPtIn(monthNameRect_, p) && !cxRectPtIn(yearRect_, p)) {
            if (PosToDateTime(p) != NullDate)
                DoDateTimeChanged();
            HidePopup(crEnter);
        }
    } else if (selectDate_ != NullDate) {
        // The month follows the selection only now: a day of the next month in the last row turns
        // the page when the button comes up, not under the pressed pointer.
        SetFirstDate(DateOf(selectDate_));
    }
}

void TcxCustomCalendar::MouseLeave(TControl* control)
{
    TcxControl::MouseLeave(control);
    SetHotTrackRegion(chrNone);
}

void TcxCustomCalendar::DblClick()
{
    TcxControl::DblClick();
    if (kind_ != ckDateTime)
        return;
    const TDateTime date = PosToDateTime(ScreenToClient(GetMouseCursorPos()));
    if (date == NullDate)
        return;
    InternalSetSelectDate(date, false);
    DoDateTimeChanged();
    HidePopup(crEnter);
}

bool TcxCustomCalendar::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // The inherited call may run handlers that free the calendar. alive is asked before any member
    // is touched again, and true is returned without further work if the calendar is gone.
    const vcl::Alive alive(this);
    if (TcxControl::DoMouseWheel(shift, wheelDelta, mousePos) || !alive)
        return true;
    if (monthList_ && monthList_->IsVisible())
        monthList_->CloseUp();
    const TPoint p = mousePos;   // client coordinates on this platform
    const bool month = cxRectPtIn(monthNameRect_, p);
    // Off the two texts the wheel still counts as handled, but nothing moves.
    if (!month && !cxRectPtIn(yearRect_, p))
        return true;
    const int notches = WheelNotches(wheelDelta);
    for (int i = 0; i < std::abs(notches) && alive; ++i) {
        // Positive notches go back in time: two of them over the month name show the month two
        // before.
        const bool back = notches > 0;
        DoStep(month ? (back ? caPrevMonth : caNextMonth) : (back ? caPrevYear : caNextYear));
    }
    return true;
}

void TcxCustomCalendar::KeyDown(std::uint16_t& key, TShiftState shift)
{
    const bool ctrlOnly = shift == TShiftState{ssCtrl};
    const bool altOnly = shift == TShiftState{ssAlt};
    // With nothing selected, the keys start from today.
    const TDateTime d = selectDate_ == NullDate ? DateOf(Date()) : selectDate_;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        if (TDateTime moved; table_->TryAddMonths(d, key == VK_NEXT ? 1 : -1, moved))
            SetSelectDate(moved);
        break;
    case VK_END:
        if (ctrlOnly) {
            TcxDateTime t = table_->FromDateTime(d);
            t.Day = table_->GetDaysInMonth(t.Era, t.Year, t.Month);
            SetSelectDate(table_->ToDateTime(t) + (d - DateOf(d)));
        } else {
            // Goes to the last day of the week: a day with offset 2 moves on by 4. Home without
            // Ctrl goes back by the offset to the first day.
            SetSelectDate(d + 6 - DayOfWeekOffset(d));
        }
        break;
    case VK_HOME:
        if (ctrlOnly) {
            TcxDateTime t = table_->FromDateTime(d);
            t.Day = 1;
            SetSelectDate(table_->ToDateTime(t) + (d - DateOf(d)));
        } else {
            SetSelectDate(d - DayOfWeekOffset(d));
        }
        break;
    case VK_LEFT: SetSelectDate(d - 1); break;
    case VK_RIGHT: SetSelectDate(d + 1); break;
    case VK_UP:
        // Alt with Up or Down is left alone here, because the pop-up calendar closes on it and the
        // selection should not move first.
        if (!altOnly)
            SetSelectDate(d - 7);
        break;
    case VK_DOWN:
        if (!altOnly)
            SetSelectDate(d + 7);
        break;
    default: break;
    }
    TcxControl::KeyDown(key, shift);
}

// ---- the pop-up calendar ----------------------------------------------------------------------

TDateTime TcxPopupCalendar::LowestDate() const
{
    const TDateTime lowest = cxMinDateTime();
    return RestoreDate != NullDate && RestoreDate >= CalendarMinDate() && RestoreDate < lowest ? CalendarMinDate()
                                                                                               : lowest;
}

void TcxPopupCalendar::HidePopup(TcxEditCloseUpReason reason)
{
    // Closing the month list gives the focus back to the calendar, whose handlers may run.
    TcxCustomCalendar::HidePopup(reason);
    (void)vcl::Fire(this, OnHidePopup, this, reason);
}

void TcxPopupCalendar::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // key is passed by reference and read again below, so a change made to it during this call
    // decides what happens next.
    TcxCustomCalendar::KeyDown(key, shift);
    const bool altOnly = shift == TShiftState{ssAlt};
    switch (key) {
    case VK_RETURN:
        // While the month list is open, Enter neither takes the date nor closes the calendar.
        if (!MonthListBox() || !MonthListBox()->IsVisible()) {
            DoDateTimeChanged();
            HidePopup(crEnter);
        }
        break;
    case VK_ESCAPE:
        // Escape first closes only an open month list, and a second one cancels the calendar. If
        // the list has ShowYears() set, the first Escape cancels everything.
        if (MonthListBox() && MonthListBox()->IsVisible() && !MonthListBox()->ShowYears())
            MonthListBox()->CloseUp();
        else
            HidePopup(crCancel);
        break;
    case VK_UP:
    case VK_DOWN:
        if (altOnly)
            HidePopup(crClose);
        break;
    case VK_F4:
        // Alt+F4 is not taken as a request to close the pop-up, only F4 without Alt.
        if (!shift.Contains(ssAlt))
            HidePopup(crClose);
        break;
    default: break;
    }
}

void TcxPopupCalendar::MouseMove(TShiftState shift, int x, int y)
{
    TcxCustomCalendar::MouseMove(shift, x, y);
    // Dragging out of the calendar puts the original date back, and dragging in again selects the
    // day under the pointer. This does not apply while an arrow is held, nor when there was no
    // date to return to.
    if (shift.Contains(ssLeft) && ScrollTimer() && !ScrollTimer()->Enabled() && !cxRectPtIn(GetClientRect(), TPoint{x, y}) &&
        RestoreDate != NullDate) {
        InternalSetSelectDate(RestoreDate, false);
        Invalidate();
    }
}

} // namespace cx
