// The month calendar's painting (date region, header with arrows and texts, week-day names, day
// numbers, week numbers, buttons region) in the date-navigator colours of the look-and-feel
// painter, and the analog clock.
#include "toolkit/editors/cxCalendar.h"

#include "toolkit/core/cxFormats.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxLookAndFeelPainters.h"

#include <cmath>
#include <string>

namespace cx {

namespace {

// The painter class is held as an object pointer, so the test is a run-time cast: painters derived
// from the Office 11 one pass too, and a null painter gives false.
bool IsOffice11(TcxCustomLookAndFeelPainterClass painter)
{
    return dynamic_cast<const TcxOffice11LookAndFeelPainter*>(painter) != nullptr;
}

// A line here is a filled rectangle one pixel thick, so x2 (or y2 in VLine) is the rectangle's far
// side and the pen stays untouched.
void HLine(TcxCanvas* c, int x1, int x2, int y, TColor color) { c->FillRect({x1, y, x2, y + 1}, color); }
void VLine(TcxCanvas* c, int x, int y1, int y2, TColor color) { c->FillRect({x, y1, x + 1, y2}, color); }

// Text centred on one line in r, on a clear brush.
void CentredText(TcxCanvas* c, const std::string& text, const TRect& r, TColor color)
{
    // With a solid brush the text would paint its own background box over what is already there.
    // The brush goes back to solid afterwards because it is canvas state shared with the drawing
    // that follows.
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(color);
    c->DrawTexT(text, r, cxtfHCenter | cxtfVCenter | cxtfSingleLine);
    c->GetBrush()->SetStyle(bsSolid);
}

// Text right-aligned 3 pixels from the right of r, vertically centred, on a filled cell.
void RightText(TcxCanvas* c, const std::string& text, const TRect& r, TColor color, TColor fill)
{
    // clNone leaves the pixels under the text alone; the week-day names and week numbers use this
    // because their background is already painted.
    if (fill != clNone)
        c->FillRect(r, fill);
    const TSize s = c->TextExtent(text);
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(color);
    // In a cell whose right side is 100 and height 20, a text of 12 by 13 pixels spans 85 to 97
    // and starts (20 - 13) / 2 = 3 pixels down. The rectangle is sized from the text and not from
    // the cell, so a text too wide for its cell runs out to the left.
    TRect t{r.Right - s.cx - 3, r.Top + (r.Height() - s.cy) / 2, r.Right - 3, r.Top + (r.Height() - s.cy) / 2 + s.cy};
    c->DrawTexT(text, t, cxtfLeft | cxtfTop | cxtfSingleLine | cxtfNoClip);
    c->GetBrush()->SetStyle(bsSolid);
}

} // namespace

TColor TcxCustomCalendar::BackgroundColor() const
{
    // The painter's content colour applies only while the calendar's own Color is still clWindow
    // and the painter supplies one. Any other Color set on the calendar wins.
    const TColor content = GetLookAndFeelPainter()->DefaultDateNavigatorContentColor();
    return content == clDefault || Color() != clWindow ? Color() : content;
}

void TcxCustomCalendar::Paint()
{
    // The background covers the whole client area first, so each later step draws over it and must
    // come after. The date region, the buttons region and the vertical separator belong to the
    // date-time kind, the only one for which timeEdit_ is used here.
    TcxCanvas* c = Canvas();
    c->FillRect(GetClientRect(), BackgroundColor());
    c->SetFont(Font());
    if (kind_ == ckDateTime)
        DrawDateRegion(c);
    DrawHeader(c);
    DrawMonths(c);
    if (kind_ == ckDateTime) {
        DrawButtonsRegion(c);
        // Half a column to the right of the day grid, plus the calendar's shift: a grid ending at
        // 200 with 24-pixel columns and no shift puts the line at 212.
        const int x = monthRect_.Right + colWidth_ / 2 + calendarShift_;
        VLine(c, x, monthRect_.Top, timeEdit_->Top() + timeEdit_->Height(),
              GetLookAndFeelPainter()->DefaultDateNavigatorSeparator1Color());
    }
}

void TcxCustomCalendar::DrawDateRegion(TcxCanvas* c)
{
    TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
    // The painter gets a copy, so dateRegionRect_ is intact when the text is placed in it below.
    TRect r = dateRegionRect_;
    painter->DrawDateNavigatorDateHeader(c, r);
    // The selected day with the time the time editor holds.
    const TDateTime d =
        selectDate_ == NullDate ? NullDate : std::trunc(selectDate_) + (selectDate_ < 0 ? -1 : 1) * timeEdit_->Time();
    // The time was joined to the day by sign, because a negative TDateTime counts its fraction
    // away from zero: day -5 at 06:00 is -5.25, not -4.75. Without a selected day the text is
    // empty.
    const std::string text = d == NullDate ? std::string() : cxDateToLocalFormatStr(d);
    CentredText(c, text, dateRegionRect_, painter->DefaultDateNavigatorHeaderTextColor(false));
}

void TcxCustomCalendar::DrawHeader(TcxCanvas* c)
{
    TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
    const TColor header = painter->DefaultDateNavigatorHeaderColor();
    const TColor text = painter->DefaultDateNavigatorHeaderTextColor(false);
    const bool office11 = IsOffice11(painter);
    c->FillRect(headerRect_, header);
    // Two arrows, or four when the year has its own pair. arrowRects_ must hold the rectangles in
    // the left, right, left, right order of the directions table.
    const int count = arrowsForYear_ ? 4 : 2;
    static const TcxArrowDirection directions[] = {adLeft, adRight, adLeft, adRight};
    for (int i = 0; i < count; ++i) {
        TRect r = arrowRects_[std::size_t(i)];
        if (flat_ && kind_ == ckDate && !office11) {
            ++r.Top;
            --r.Bottom;
        }
        c->FillRect(r, header);
        TPoint p[3];
        painter->CalculateArrowPoints(r, p, directions[i], true);
        // Brush and pen take the same colour so that the triangle's inside and its outline match.
        c->GetBrush()->SetColor(text);
        c->GetPen()->SetColor(text);
        c->Polygon(p, 2);
    }
    // With year arrows the month and the year are separate texts, each with its own hot colour.
    // Otherwise one month-and-year text fills the month's rectangle and follows the month's hot
    // state alone.
    if (arrowsForYear_) {
        CentredText(c, cxGetLocalMonthName(firstDate_, table_.get()), CorrectHeaderTextRect(monthNameRect_),
                    painter->DefaultDateNavigatorHeaderTextColor(hotTrackRegion_ == chrMonth));
        CentredText(c, cxGetLocalYear(firstDate_, table_.get()), CorrectHeaderTextRect(yearRect_),
                    painter->DefaultDateNavigatorHeaderTextColor(hotTrackRegion_ == chrYear));
    } else {
        CentredText(c, cxGetLocalMonthYear(firstDate_, table_.get()), CorrectHeaderTextRect(monthNameRect_),
                    painter->DefaultDateNavigatorHeaderTextColor(hotTrackRegion_ == chrMonth));
    }
    // The border goes on last, over the header's fill. In the flat Office 11 date calendar it is a
    // two-pixel frame in the background colour: for a header from row 2 to 22 it runs from 0 to
    // 23, so it covers the header's last row, 21, and two columns at either side, which makes the
    // header look slightly smaller.
    if (!flat_)
        c->DrawEdge(headerRect_, false, false);
    else if (kind_ == ckDateTime)
        c->FrameRect(headerRect_, office11 ? Color() : clBtnShadow);
    else if (office11)
        c->FrameRect({headerRect_.Left, headerRect_.Top - 2, headerRect_.Right, headerRect_.Bottom + 1},
                     BackgroundColor(), 2);
    else
        HLine(c, headerRect_.Left, headerRect_.Right, headerRect_.Bottom - 1, clBtnText);
}

void TcxCustomCalendar::DrawMonths(TcxCanvas* c)
{
    TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
    const TColor back = BackgroundColor();
    // A painter without a second separator colour gets the background colour, which makes that
    // line invisible.
    TColor sep2 = painter->DefaultDateNavigatorSeparator2Color();
    if (sep2 == clNone || sep2 == clDefault)
        sep2 = back;
    const TColor sep1 = painter->DefaultDateNavigatorSeparator1Color();
    const int rowLeft = monthRect_.Left + WeekNumbersRegionWidth() + sideWidth_;
    const int rowRight = monthRect_.Right - sideWidth_;
    // The last two pixel rows of the week-day area are kept for the separators. With a top of 30
    // and a height of 17, the names end at 45 and the lines lie on rows 45 and 46.
    const int y0 = monthRect_.Top + daysOfWeekHeight_ - 2;
    c->FillRect({rowLeft, monthRect_.Top, rowRight, y0}, back);
    HLine(c, rowLeft, rowRight - 1, y0, sep1);
    HLine(c, rowLeft, rowRight - 1, y0 + 1, sep2);
    // The date-time kind is left out because DrawButtonsRegion draws its own top line.
    if (kind_ == ckDate && HasButtonsRegion())
        HLine(c, rowLeft, rowRight, ClientHeight() - buttonsRegionHeight_ - 1, clBtnShadow);
    if (weekNumbers_) {
        const int x = monthRect_.Left + sideWidth_ + weekNumberWidth_ + 3;
        VLine(c, x, y0, monthRect_.Bottom - 3, sep1);
    }
    // Week-day names from the format controller's first day of the week.
    const int start = cxFormatController()->StartOfWeek();
    const TColor textColor = painter->DefaultDateNavigatorTextColor();
    for (int i = 0; i < 7; ++i) {
        // Day numbers run from 1 to 7, and a start of 0 means the same day as 7. A start of 6
        // gives 6, 7, 1, 2, 3, 4, 5; a start of 0 gives 7, 1, 2, 3, 4, 5, 6.
        int index = start + i;
        if (index == 0)
            index = 7;
        else if (index > 7)
            index -= 7;
        const TRect cell{rowLeft + colWidth_ * i, monthRect_.Top, rowLeft + colWidth_ * (i + 1), y0};
        RightText(c, cxGetDayOfWeekName(index, 0), cell, textColor, clNone);
    }
    DrawDayNumbers(c);
    if (weekNumbers_)
        DrawWeekNumbers(c);
}

void TcxCustomCalendar::DrawDayNumbers(TcxCanvas* c)
{
    TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
    const TDateTime today = DateOf(Date());
    const TDateTime last = GetLastDate();
    // The grid has a fixed 42 cells, so it also shows days of the neighbouring months; these are
    // the dates before firstDate_ or after last.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            TRect r = DayCellRect(col, row);
            const TDateTime date = GetDateFromCell(col, row);
            // While nothing is selected, today is painted as the selected day.
            const bool selected = date == selectDate_ || (selectDate_ == NullDate && date == today);
            TColor fill = selected ? painter->DefaultDateNavigatorSelectionColor() : BackgroundColor();
            TColor text = painter->DefaultDateNavigatorTextColor();
            // The order sets the priority: selection first, then the inactive colour, then
            // today's. Today seen from a neighbouring month thus has inactive text but still gets
            // its frame below.
            if (selected)
                text = painter->DefaultDateNavigatorSelectionTextColor();
            else if (date < firstDate_ || date > last)
                text = painter->DefaultDateNavigatorInactiveTextColor();
            else if (date == today)
                text = painter->DefaultDateNavigatorTodayTextColor();
            // The cell shrinks by a pixel on each side so that the fill in RightText does not
            // cover the frame just drawn.
            if (date == today) {
                c->FrameRect(r, painter->DefaultDateNavigatorTodayFrameColor());
                r = cxRectInflate(r, -1, -1);
            }
            // A date outside the table gives an empty text, but RightText still fills the cell.
            const std::string number = table_->IsValidDate(date) ? cxDayNumberToLocalFormatStr(date) : std::string();
            RightText(c, number, r, text, fill);
        }
}

void TcxCustomCalendar::DrawWeekNumbers(TcxCanvas* c)
{
    // Week numbers use two thirds of the calendar's font size, for example 6 instead of 9. The
    // full font is set again at the end, for whatever is drawn next.
    c->GetFont()->SetSize(MulDiv(Font()->GetSize(), 2, 3));
    TcxFormatController* fc = cxFormatController();
    for (int row = 0; row < 6; ++row) {
        // The first cell of a row decides its week number; a row starting outside the table gets
        // none.
        const TDateTime date = GetDateFromCell(0, row);
        if (!table_->IsValidDate(date))
            continue;
        const int week = table_->GetWeekNumber(date, TDay(fc->StartOfWeek()), fc->FirstWeekOfYear());
        const TRect cell = DayCellRect(0, row);
        const TRect r{monthRect_.Left + sideWidth_, cell.Top, monthRect_.Left + sideWidth_ + weekNumberWidth_,
                      cell.Bottom};
        // The 3-pixel shift cancels RightText's right margin, so the number ends exactly at the
        // column's width, 3 pixels before the vertical line drawn by DrawMonths.
        RightText(c, std::to_string(week), cxRectOffset(r, 3, 0), GetLookAndFeelPainter()->DefaultDateNavigatorTextColor(),
                  clNone);
    }
    c->SetFont(Font());
}

void TcxCustomCalendar::DrawButtonsRegion(TcxCanvas* c)
{
    TColor top = GetLookAndFeelPainter()->GetContainerBorderColor(false);
    if (top == clDefault)
        top = clBtnText;
    const TRect r{0, ClientHeight() - buttonsRegionHeight_, ClientWidth(), ClientHeight()};
    HLine(c, r.Left, r.Right, r.Top, top);
    TRect rest{r.Left, r.Top + 1, r.Right, r.Bottom};
    if (!flat_) {
        c->DrawEdge(rest, false, false);
        // The fill must stay inside the edge just drawn, or it would paint over it.
        rest = cxRectInflate(rest, -1, -1);
    }
    c->FillRect(rest, BackgroundColor());
}

// ---- the clock --------------------------------------------------------------------------------

TcxClock::TcxClock(TComponent* owner) : TcxControl(owner) { TcxControl::SetBounds(0, 0, 60, 60); }

void TcxClock::SetTime(TDateTime value)
{
    // Only the time of day is kept, so the same time on another date causes no repaint.
    const TDateTime t = TimeOf(value);
    if (t != time_) {
        time_ = t;
        Invalidate();
    }
}

void TcxClock::SetMinuteDotColor(TColor value)
{
    minuteDotColor_ = value;
    Invalidate();
}

void TcxClock::Paint()
{
    TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
    TColor background = painter->DefaultEditorBackgroundColor(!Enabled());
    // A painter without an editor background of its own leaves the choice to the clock's Color.
    if (background == clDefault)
        background = Color();
    painter->DrawClock(Canvas(), GetClientRect(), time_, background);
}

} // namespace cx
