// The month calendar: the dates of the grid for Sunday and Monday starts, points to dates, the
// keys on the selected date, mouse selection and commit, the arrows and their timer, the buttons,
// the month list with its scroll speeds, the wheel, the layout, and the painted selection.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"
#include "tests/common/ProgramFreesATimer.h"
#include "tests/common/TestPictures.h"

#include "platform/gdi/Text.h"
#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxEditConsts.h"

#include <QTest>

using namespace cx;

namespace {
// Gives midnight of the day. A TDateTime counts in days, so the tests add whole numbers for days
// and a fraction or EncodeTime for the time.
TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }
} // namespace

// Each test drives one popup calendar on an active form, with a stopped clock. Events are gathered
// in commits and hides, which are not reset within a test, so a later expectation covers the whole
// history since SetUp.
class CxCalendarTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        // The clock stands at Wednesday 13 March 2024, 14:30. The expected dates for today rest on
        // this, and the afternoon time shows whether a time of day slips into a result that should
        // be a plain date.
        auto service = std::make_unique<rtl::FixedLocaleService>(D(2024, 3, 13) + rtl::EncodeTime(14, 30, 0, 0));
        previousLocale = rtl::SetLocaleService(std::move(service));
        cxFormatsUnit::Finalize();
        units.Initialize();
        // realFont has to be set before this runs, which is why the render fixture sets it ahead
        // of calling this SetUp. With the fake engine, text sizes do not depend on the fonts
        // installed.
        if (!realFont)
            gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        ASSERT_TRUE(Activate(form));
        form->SetBounds(100, 100, 500, 400);
        cal = new TcxPopupCalendar(form);
        cal->SetParent(form);
        cal->SetLeft(10);
        cal->SetTop(10);
        cal->LookAndFeel()->SetKind(lfStandard);
        cal->OnDateTimeChanged = [this](TObject*) { ++commits; };
        // The handler only records the reason and leaves the calendar where it is, so a test can
        // go on sending keys after a close and read the reasons in order.
        cal->OnHidePopup = [this](TcxCustomCalendar*, TcxEditCloseUpReason r) { hides.push_back(r); };
        cal->Calculate();
    }
    void TearDown() override
    {
        // The form owns the calendar and frees it here, while the units, the locale and the font
        // engine are still in place. These then go in roughly the reverse order of SetUp.
        if (form)
            form->Free();
        form = nullptr;
        units.Finalize();
        cxFormatsUnit::Finalize();
        rtl::SetLocaleService(std::move(previousLocale));
        gdi::SetFontEngine(nullptr);
        ControlBaseTest::TearDown();
    }
    // Takes a point in the control's client area. The cursor is moved as well as the message sent,
    // because the calendar's timer looks at where the cursor is. keys holds the buttons down after
    // the event, so a release passes 0. Draining makes posted follow-up work finish before the
    // caller checks anything.
    void Mouse(TWinControl* c, unsigned msg, TPoint p, unsigned keys)
    {
        const TPoint s = ScreenOf(c, p.X, p.Y);
        Fixed().SetCursorPos(s);
        vcl::input::InjectMouse(msg, s, keys);
        vcl::DrainPostedMessages();
    }
    // The move comes first so that the calendar has seen the mouse over the point before the
    // button goes down.
    void Click(TPoint p)
    {
        Mouse(cal, WM_MOUSEMOVE, p, 0);
        Mouse(cal, WM_LBUTTONDOWN, p, MK_LBUTTON);
        Mouse(cal, WM_LBUTTONUP, p, 0);
    }
    static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(cal->Peer(), key, m);
        vcl::DrainPostedMessages();
    }

    bool realFont = false;
    const EditorUnits units;
    // Owned by the form. A test that frees it early sets it to null so that the dangling pointer
    // is not used.
    TcxPopupCalendar* cal = nullptr;
    int commits = 0;
    std::vector<TcxEditCloseUpReason> hides;
    // Holds the service that was in place before SetUp until TearDown hands it back.
    std::unique_ptr<rtl::ILocaleService> previousLocale;
};

TEST_F(CxCalendarTest, GridDatesForSundayAndMondayStarts)
{
    // The grid does not start on the first of the month, even when the month begins on the week's
    // first day: 1 April 2024 is a Monday, so a Monday grid starts a full week earlier, on 25
    // March.
    struct Row {
        TDay start;
        TDateTime month, topLeft;
    } rows[] = {
        {dSunday, D(2024, 3, 1), D(2024, 2, 25)},   // Friday start: five days before
        {dSunday, D(2024, 9, 1), D(2024, 8, 25)},   // starts on the week's first day: a whole week before
        {dMonday, D(2024, 4, 1), D(2024, 3, 25)},
        {dMonday, D(2024, 9, 1), D(2024, 8, 26)},   // a Sunday is the last day of a Monday week
    };
    for (const Row& r : rows) {
        cxFormatController()->SetStartOfWeek(r.start);
        // Adding 17.5 to the first gives noon on the 18th, so SetFirstDate has to drop both the
        // day and the time to arrive back at r.month.
        cal->SetFirstDate(r.month + 17.5);   // any day of the month
        EXPECT_EQ(cal->FirstDate(), r.month);
        EXPECT_EQ(cal->GetDateFromCell(0, 0), r.topLeft) << r.start;
        EXPECT_EQ(cal->GetRealFirstDate(), r.topLeft);
        // Cells are given as column, then row. The last one is 5 * 7 + 6 = 41 days after the
        // first, which makes 42 cells in six weeks.
        EXPECT_EQ(cal->GetDateFromCell(6, 5), r.topLeft + 41);
        EXPECT_EQ(cal->GetRealLastDate(), r.topLeft + 41);
    }
    // The loop ends on September. GetLastDate stops at the end of the month, while GetRealLastDate
    // runs on to the last cell, here 6 October.
    EXPECT_EQ(cal->GetLastDate(), D(2024, 9, 30));
}

TEST_F(CxCalendarTest, PointsInsideAndOutsideTheGrid)
{
    cal->SetFirstDate(D(2024, 3, 1));
    EXPECT_EQ(cal->PosToDateTime(Centre(cal->DayCellRect(0, 0))), D(2024, 2, 25));
    // With a Sunday start the March grid begins on 25 February. Row 2, column 3 is 2 * 7 + 3 = 17
    // days later, the 13th. Cells of the neighbouring months give their own dates too, as the
    // first and last cells show.
    EXPECT_EQ(cal->PosToDateTime(Centre(cal->DayCellRect(3, 2))), D(2024, 3, 13));
    EXPECT_EQ(cal->PosToDateTime(Centre(cal->DayCellRect(6, 5))), D(2024, 4, 6));
    EXPECT_EQ(cal->PosToDateTime(Centre(cal->MonthNameRect())), NullDate);   // header
    const TRect first = cal->DayCellRect(0, 0);
    EXPECT_EQ(cal->PosToDateTime({first.Left - 1, first.Top + 1}), NullDate);   // the side strip
    EXPECT_EQ(cal->PosToDateTime({-5, first.Top}), NullDate);                  // outside the client
}

TEST_F(CxCalendarTest, KeysMoveTheSelectedDate)
{
    cal->SetFocus();
    // All rows start from Wednesday 13 March in a Sunday week. Home and End go to the 10th and
    // 16th, the ends of that week, and with Ctrl to the ends of the month. Alt+Down leaves the
    // date alone.
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TDateTime expected;
    } rows[] = {
        {Qt::Key_PageUp, Qt::NoModifier, D(2024, 2, 13)},  {Qt::Key_PageDown, Qt::NoModifier, D(2024, 4, 13)},
        {Qt::Key_End, Qt::NoModifier, D(2024, 3, 16)},     {Qt::Key_End, Qt::ControlModifier, D(2024, 3, 31)},
        {Qt::Key_Home, Qt::NoModifier, D(2024, 3, 10)},    {Qt::Key_Home, Qt::ControlModifier, D(2024, 3, 1)},
        {Qt::Key_Left, Qt::NoModifier, D(2024, 3, 12)},    {Qt::Key_Right, Qt::NoModifier, D(2024, 3, 14)},
        {Qt::Key_Up, Qt::NoModifier, D(2024, 3, 6)},       {Qt::Key_Down, Qt::NoModifier, D(2024, 3, 20)},
        {Qt::Key_Down, Qt::AltModifier, D(2024, 3, 13)},
    };
    for (const Row& r : rows) {
        // Set again for each row, so that one key's result is not the next key's start.
        cal->SetSelectDate(D(2024, 3, 13));
        Key(r.key, r.mods);
        EXPECT_EQ(cal->SelectDate(), r.expected) << r.key << " " << int(r.mods);
    }
    EXPECT_EQ(hides, (std::vector<TcxEditCloseUpReason>{crClose}));   // Alt+Down closes
    // The last row left the 13th of March selected, so Page Down selects 13 April and the shown
    // month has to follow.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(cal->FirstDate(), D(2024, 4, 1));   // the keyboard moves the month
    Key(Qt::Key_Return);
    EXPECT_EQ(commits, 1);
    Key(Qt::Key_Escape);
    Key(Qt::Key_F4);
    // The list still begins with the crClose from Alt+Down. Return, Escape and F4 then add one
    // reason each, in the order pressed.
    EXPECT_EQ(hides, (std::vector<TcxEditCloseUpReason>{crClose, crEnter, crCancel, crClose}));
}

TEST_F(CxCalendarTest, MouseSelectsWithoutMovingTheMonthAndCommitsOnRelease)
{
    cal->SetFirstDate(D(2024, 3, 1));
    // A day of the next month that is visible in March's grid. Picking it by mouse must not scroll
    // the grid, or the cells would shift under a cursor that is still dragging.
    const TPoint april = Centre(cal->DayCellRect(6, 5));   // 6 April
    Mouse(cal, WM_MOUSEMOVE, april, 0);
    Mouse(cal, WM_LBUTTONDOWN, april, MK_LBUTTON);
    EXPECT_EQ(cal->SelectDate(), D(2024, 4, 6));
    EXPECT_EQ(cal->FirstDate(), D(2024, 3, 1));
    // Dragging moves the selection; leaving the calendar restores the editor's date.
    Mouse(cal, WM_MOUSEMOVE, Centre(cal->DayCellRect(2, 2)), MK_LBUTTON);
    EXPECT_EQ(cal->SelectDate(), D(2024, 3, 12));
    // Set to a date outside the shown month, so the check below cannot pass with a date left over
    // from the drag.
    cal->RestoreDate = D(2024, 1, 5);
    // 20 pixels past the right edge with the button still down: the drag goes on, but no day is
    // under the cursor.
    Mouse(cal, WM_MOUSEMOVE, {cal->Width() + 20, 5}, MK_LBUTTON);
    EXPECT_EQ(cal->SelectDate(), D(2024, 1, 5));
    // Coming back inside picks up the selection again. Column 2 of row 2 is 16 days after 25
    // February, the 12th of March.
    Mouse(cal, WM_MOUSEMOVE, Centre(cal->DayCellRect(2, 2)), MK_LBUTTON);
    Mouse(cal, WM_LBUTTONUP, Centre(cal->DayCellRect(2, 2)), 0);
    EXPECT_EQ(cal->SelectDate(), D(2024, 3, 12));
    EXPECT_EQ(cal->FirstDate(), D(2024, 3, 1));
    // One commit for the whole gesture: neither the press nor the moves between days count, only
    // the release.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(hides, (std::vector<TcxEditCloseUpReason>{crEnter}));
}

TEST_F(CxCalendarTest, ArrowsStepAndRepeatOnTheTimer)
{
    cal->SetFirstDate(D(2024, 3, 1));
    const TPoint next = Centre(cal->ArrowRect(caNextMonth));
    Mouse(cal, WM_MOUSEMOVE, next, 0);
    Mouse(cal, WM_LBUTTONDOWN, next, MK_LBUTTON);
    // The press itself steps once, before any tick. The timer adds only the repeats.
    EXPECT_EQ(cal->FirstDate(), D(2024, 4, 1));
    ASSERT_TRUE(cal->ScrollTimer()->Enabled());
    EXPECT_EQ(cal->ScrollTimer()->Interval(), 200u);
    // The tick is called directly, so the test need not wait 200 ms. It steps because Mouse left
    // the cursor on the arrow.
    cal->ScrollTimer()->TimeOut();   // the cursor is still on the arrow
    EXPECT_EQ(cal->FirstDate(), D(2024, 5, 1));
    Mouse(cal, WM_LBUTTONUP, next, 0);
    EXPECT_FALSE(cal->ScrollTimer()->Enabled());
    EXPECT_EQ(commits, 0);   // releasing an arrow commits nothing
    EXPECT_TRUE(hides.empty());

    Click(Centre(cal->ArrowRect(caPrevYear)));
    EXPECT_EQ(cal->FirstDate(), D(2023, 5, 1));
    Click(Centre(cal->ArrowRect(caNextYear)));
    Click(Centre(cal->ArrowRect(caNextYear)));
    EXPECT_EQ(cal->FirstDate(), D(2025, 5, 1));
    Click(Centre(cal->ArrowRect(caPrevMonth)));
    EXPECT_EQ(cal->FirstDate(), D(2025, 4, 1));

    // The wheel over the month text steps months, over the year text years.
    const TPoint month = ScreenOf(cal, Centre(cal->MonthNameRect()).X, Centre(cal->MonthNameRect()).Y);
    // The message carries the wheel delta in the high word of WPARAM and the screen position in
    // LPARAM, y above x. Turning up goes back in time, from April to March 2025.
    cal->Perform(WM_MOUSEWHEEL, WPARAM(std::uint32_t(WHEEL_DELTA) << 16), LPARAM(month.Y << 16 | month.X));
    EXPECT_EQ(cal->FirstDate(), D(2025, 3, 1));
    const TPoint year = ScreenOf(cal, Centre(cal->YearRect()).X, Centre(cal->YearRect()).Y);
    // The negative delta is made unsigned before the shift, so its sign bits land in the high
    // word. Turning down goes forward, here by a year.
    cal->Perform(WM_MOUSEWHEEL, WPARAM(std::uint32_t(-WHEEL_DELTA) << 16), LPARAM(year.Y << 16 | year.X));
    EXPECT_EQ(cal->FirstDate(), D(2026, 3, 1));
}

// The program frees the arrows' timer (ScrollTimer()), by Free or a plain delete: outside any
// event, from the timer's own tick (chained to its handler), or from OnMouseDown on an arrow. The
// calendar takes a new timer: a held arrow repeats again, and freeing the calendar frees no timer
// twice.
TEST_F(CxCalendarTest, AScrollTimerTheProgramFreesIsReplaced)
{
    using timerfree::When;
    const TPoint next = Centre(cal->ArrowRect(caNextMonth));
    const TPoint prev = Centre(cal->ArrowRect(caPrevMonth));
    for (const timerfree::Way& way : timerfree::Ways("OnMouseDown")) {
        SCOPED_TRACE(way.name);
        // Each way of freeing leaves the calendar on some other month, so every round starts again
        // from March.
        cal->SetFirstDate(D(2024, 3, 1));
        ASSERT_NE(cal->ScrollTimer(), nullptr);
        // The timer is asked for anew in each round, since the one from the round before has been
        // freed.
        timerfree::Freeing freeIt(cal->ScrollTimer(), way);
        // Installed for every way, but it frees only in the handler case. It refers to freeIt by
        // reference and so must not outlive this round.
        cal->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            if (way.when == When::InAHandler)
                freeIt();
        };
        switch (way.when) {
        case When::OutsideAnyEvent: freeIt(); break;
        case When::InItsOwnTick:
            // A short interval keeps the wait for a real tick brief. The case then falls through
            // because the timer runs only while an arrow is held.
            cal->ScrollTimer()->SetInterval(10);
            freeIt.AfterItsOwnTick();
            [[fallthrough]];
        case When::InAHandler:
            Mouse(cal, WM_MOUSEMOVE, next, 0);
            Mouse(cal, WM_LBUTTONDOWN, next, MK_LBUTTON);
            // In the handler case the press has already freed the timer and this wait ends at
            // once. In the tick case it lets real time pass until the tick comes.
            ASSERT_TRUE(SpinUntil([&] { return freeIt.Freed(); })) << "the timer was never freed";
            Mouse(cal, WM_LBUTTONUP, next, 0);
            break;
        }
        // Removed before the next press, which would otherwise call freeIt a second time.
        cal->OnMouseDown = nullptr;
        // A press held on the other arrow steps and repeats on the new timer.
        ASSERT_NE(cal->ScrollTimer(), nullptr);
        // Read now rather than assumed, as the month reached depends on whether an arrow was
        // pressed and how often the timer ticked.
        const TDateTime before = cal->FirstDate();
        Mouse(cal, WM_MOUSEMOVE, prev, 0);
        Mouse(cal, WM_LBUTTONDOWN, prev, MK_LBUTTON);
        EXPECT_LT(cal->FirstDate(), before);
        ASSERT_NE(cal->ScrollTimer(), nullptr);
        EXPECT_TRUE(cal->ScrollTimer()->Enabled()) << "a held arrow repeats no more";
        Mouse(cal, WM_LBUTTONUP, prev, 0);
        EXPECT_FALSE(cal->ScrollTimer()->Enabled());
    }
    // Freed here rather than with the form, so that trouble with the replaced timers shows up
    // inside this test.
    cal->Free();
    cal = nullptr;
    vcl::DrainPostedMessages();
}

TEST_F(CxCalendarTest, ButtonsClearAndToday)
{
    // A date in another month and not today, so that both Clear and Today have something to
    // change.
    cal->SetSelectDate(D(2024, 5, 20));
    ASSERT_TRUE(cal->TodayButton()->Visible());
    ASSERT_TRUE(cal->ClearButton()->Visible());
    EXPECT_FALSE(cal->NowButton()->Visible());
    EXPECT_FALSE(cal->OKButton()->Visible());
    cal->ClearButton()->Click();
    // Clearing is a commit like any other: it reports the change and hides with crEnter, with
    // NullDate as the value.
    EXPECT_EQ(cal->SelectDate(), NullDate);
    cal->TodayButton()->Click();
    EXPECT_EQ(cal->SelectDate(), D(2024, 3, 13));   // the clock's time: none in the date kind
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(hides, (std::vector<TcxEditCloseUpReason>{crEnter, crEnter}));

    // With no date selected today's cell is painted as the selection.
    cal->SetFirstDate(D(2024, 3, 1));
    // The month is set first and the selection cleared after it, leaving 13 March, column 3 of row
    // 2, visible and no date selected.
    cal->ClearButton()->Click();
    const TRect today = cal->DayCellRect(3, 2);
    const TRect other = cal->DayCellRect(4, 2);
    // The probe sits near the cell's corner, away from the digits in the middle, so it reads the
    // background colour.
    EXPECT_EQ(PixelOf(cal, today.Left + 2, today.Top + 2), Sys(clHighlight));
    EXPECT_EQ(PixelOf(cal, other.Left + 1, other.Top + 1), Sys(clWindow));
}

TEST_F(CxCalendarTest, LayoutFollowsTheFontAndTheButtons)
{
    // A one-pixel bitmap is enough to get a canvas that measures text. The expected sizes come
    // from the calendar's own font, not from fixed numbers.
    TBitmap probe;
    probe.SetSize(1, 1);
    TcxCanvas pc(probe.Canvas());
    pc.SetFont(cal->Font());
    const TSize zero = pc.TextExtent("0");
    // All widths derive from the digit 0. If it were 7 wide, a column would be 21, a side strip 14
    // and the month 2 * 14 + 7 * 21 = 175.
    EXPECT_EQ(cal->ColWidth(), 3 * zero.cx);
    EXPECT_EQ(cal->SideWidth(), 2 * zero.cx);
    EXPECT_EQ(cal->RowHeight(), zero.cy + 2);
    EXPECT_EQ(cal->HeaderHeight(), zero.cy + 5);
    EXPECT_EQ(cal->MonthWidth(), 2 * cal->SideWidth() + 7 * cal->ColWidth());
    EXPECT_EQ(cal->Height(), cal->DaysOfWeekHeight() + 6 * cal->RowHeight() + cal->HeaderHeight() + 1 +
                                 cal->ButtonsRegionHeight() + 1);
    // Two buttons share the row in thirds; one alone is centred.
    const int w = cal->ClientWidth(), b = cal->ButtonWidth();
    // The space left over is split into three equal gaps. With a width of 175 and buttons of 50,
    // each gap is 25, Today starts at 25 and Clear at 100.
    EXPECT_EQ(cal->TodayButton()->Left(), (w - 2 * b) / 3);
    EXPECT_EQ(cal->ClearButton()->Left(), w - b - (w - 2 * b) / 3);
    cal->SetCalendarButtons({btnToday});
    EXPECT_FALSE(cal->ClearButton()->Visible());
    EXPECT_EQ(cal->TodayButton()->Left(), (cal->ClientWidth() - cal->ButtonWidth()) / 2);
    // Without buttons the region goes; the size is always the natural one.
    cal->SetCalendarButtons({});
    EXPECT_EQ(cal->Height(), cal->DaysOfWeekHeight() + 6 * cal->RowHeight() + cal->HeaderHeight() + 2);
    // The calendar keeps its own size whatever bounds are asked for.
    cal->SetBounds(0, 0, 500, 500);
    EXPECT_EQ(cal->Width(), cal->MonthWidth());
    const int before = cal->MonthWidth();
    cal->SetWeekNumbers(true);
    // Week numbers widen the month by their column plus 5 pixels and leave the day columns as they
    // are.
    EXPECT_EQ(cal->MonthWidth(), before + cal->WeekNumberWidth() + 5);
    // Two arrows: the month name with its year spans between them.
    cal->SetArrowsForYear(false);
    EXPECT_EQ(cal->MonthNameRect().Left, cal->ArrowRect(caPrevMonth).Right);
    EXPECT_EQ(cal->MonthNameRect().Right, cal->ArrowRect(caNextMonth).Left);
}

TEST_F(CxCalendarTest, MonthListPicksAMonthAndScrollsFasterFurtherAway)
{
    cal->SetFirstDate(D(2024, 3, 1));
    Mouse(cal, WM_MOUSEMOVE, Centre(cal->MonthNameRect()), 0);
    // The button stays down from here: the list opens on the press, is dragged over, and takes the
    // month on release.
    Mouse(cal, WM_LBUTTONDOWN, Centre(cal->MonthNameRect()), MK_LBUTTON);
    TcxMonthListBox* list = cal->MonthListBox();
    ASSERT_TRUE(list->IsVisible());
    EXPECT_TRUE(list->ShowYears());
    EXPECT_EQ(list->ItemCount(), 7);
    // Seven months starting three before the shown one put March in the middle, from December 2023
    // to June 2024.
    EXPECT_EQ(list->TopMonthDelta(), -3);
    EXPECT_EQ(list->ItemHeight(), cal->HeaderHeight() - 2);
    const int h = list->ItemHeight();
    // Beside the list nothing scrolls; above and below, the further the faster.
    struct Row {
        int y;
        bool running;
        unsigned interval;
        int direction;
    } rows[] = {
        {1 + 2 * h, false, 0, 0},   {-1, true, 500, -1},        {-h - 1, true, 250, -1},
        {-2 * h - 1, true, 100, -1}, {-10 * h, true, 50, -1},   {list->Height() + h, true, 250, 1},
    };
    for (const Row& r : rows) {
        Mouse(list, WM_MOUSEMOVE, {5, r.y}, MK_LBUTTON);
        EXPECT_EQ(list->ListTimer()->Enabled(), r.running) << r.y;
        // A stopped timer's interval and direction have no meaning, so they are compared only
        // while it runs.
        if (r.running) {
            EXPECT_EQ(list->ListTimer()->Interval(), r.interval) << r.y;
            EXPECT_EQ(list->ScrollDirection(), r.direction) << r.y;
        }
    }
    // The last row left the direction at 1, so this tick moves the top from -3 to -2. That makes
    // January, two months before March, the first item for the next step.
    list->DoTimer();
    EXPECT_EQ(list->TopMonthDelta(), -2);
    // One pixel for the edge and half an item down, the middle of the first item. Moving back
    // inside also has to stop the scrolling.
    Mouse(list, WM_MOUSEMOVE, {5, 1 + h / 2}, MK_LBUTTON);   // the first item: January
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_FALSE(list->ListTimer()->Enabled());
    Mouse(list, WM_LBUTTONUP, {5, 1 + h / 2}, 0);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(cal->FirstDate(), D(2024, 1, 1));
}

TEST_F(CxCalendarTest, DateTimeKindShowsTheClockAndOK)
{
    cal->SetKind(ckDateTime);
    cal->SetCalendarButtons({btnToday, btnNow, btnClear});
    EXPECT_TRUE(cal->OKButton()->Visible());
    EXPECT_TRUE(cal->NowButton()->Visible());
    EXPECT_TRUE(cal->Clock()->Visible());
    EXPECT_GT(cal->ClockSize(), 0);
    EXPECT_GT(cal->Width(), cal->MonthWidth());
    // The buttons in one row, OK last at the right edge.
    EXPECT_EQ(cal->OKButton()->Left(), cal->ClientWidth() - MulDiv(cal->Font()->GetSize(), 5, 4) -
                                            cal->ButtonWidth() - 1);
    EXPECT_LT(cal->TodayButton()->Left(), cal->NowButton()->Left());
    cal->Clock()->SetTime(rtl::EncodeTime(9, 15, 0, 0));
    cal->SetSelectDate(D(2024, 3, 20));
    cal->OKButton()->Click();
    // OK joins the selected day with the clock's time. The comparison allows for rounding, since
    // the time is a binary fraction of a day.
    EXPECT_DOUBLE_EQ(cal->SelectDate(), D(2024, 3, 20) + rtl::EncodeTime(9, 15, 0, 0));
    cal->TodayButton()->Click();
    // Today changes only the day. The time stays the 9:15 set on the clock control and is not the
    // 14:30 of the locale service.
    EXPECT_DOUBLE_EQ(cal->SelectDate(), D(2024, 3, 13) + rtl::EncodeTime(9, 15, 0, 0));
}

class CxCalendarRenderTest : public CxCalendarTest {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which reads it when choosing the font engine.
        realFont = true;
        CxCalendarTest::SetUp();
    }
};

TEST_F(CxCalendarRenderTest, ChineseCalendarsRenderToPictures)
{
    // These strings are global and outlive the calendar, so the test puts the English ones back at
    // its end.
    cxSetResourceString(&cxSDatePopupToday, "今天");
    cxSetResourceString(&cxSDatePopupClear, "清除");
    cxSetResourceString(&cxSDatePopupNow, "现在");
    cxSetResourceString(&cxSDatePopupOK, "确定");
    // Makes the buttons, which already exist, take up the new strings.
    cal->TranslationChanged();
    cal->Font()->SetName("WenQuanYi Micro Hei");
    cal->SetSelectDate(D(2024, 3, 20));
    // Grabs the whole form, cuts out the calendar and doubles its size. The rectangle is worked
    // out on each call because the date and time kind is wider. The pictures are only saved, not
    // compared.
    auto shoot = [&](const char* name) {
        form->Update();
        QImage shot = form->Peer()->grab().toImage();
        const QRect r(cal->Left(), cal->Top(), cal->Width(), cal->Height());
        SaveTestPicture(shot.copy(r).scaled(cal->Width() * 2, cal->Height() * 2), name);
    };
    shoot("calendar_date.png");
    EXPECT_TRUE(cal->TodayButton()->Visible());
    EXPECT_EQ(cal->TodayButton()->Caption(), "今天");
    cal->SetKind(ckDateTime);
    cal->SetWeekNumbers(true);
    cal->SetCalendarButtons({btnToday, btnNow, btnClear});
    shoot("calendar_datetime.png");
    cal->TodayButton()->SetCaption("Today");
    cxSetResourceString(&cxSDatePopupToday, "Today");
    cxSetResourceString(&cxSDatePopupClear, "Clear");
    cxSetResourceString(&cxSDatePopupNow, "Now");
    cxSetResourceString(&cxSDatePopupOK, "OK");
}

TEST_F(CxCalendarTest, FreedWhileTheListIsOpenAndTheArrowsRepeat)
{
    const TPoint next = Centre(cal->ArrowRect(caNextMonth));
    Mouse(cal, WM_MOUSEMOVE, next, 0);
    Mouse(cal, WM_LBUTTONDOWN, next, MK_LBUTTON);
    ASSERT_TRUE(cal->ScrollTimer()->Enabled());
    // Opened directly while the arrow is still held, so the calendar is freed with a running timer
    // and an open popup at once.
    cal->MonthListBox()->Popup();
    ASSERT_TRUE(cal->MonthListBox()->IsVisible());
    cal->Free();
    cal = nullptr;
    vcl::DrainPostedMessages();
    EXPECT_EQ(cxPopupWindowCount(), 0);   // no window left behind
}

// The month list, opened by a press on the month name, has a black edge on every side, also
// where it lies on the white day grid.
TEST_F(CxCalendarTest, TheMonthListHasABlackFrameOnEverySide)
{
    cal->SetFirstDate(D(2024, 3, 1));
    Mouse(cal, WM_MOUSEMOVE, Centre(cal->MonthNameRect()), 0);
    Mouse(cal, WM_LBUTTONDOWN, Centre(cal->MonthNameRect()), MK_LBUTTON);
    TcxMonthListBox* list = cal->MonthListBox();
    ASSERT_TRUE(list->IsVisible());
    const QImage image = list->Peer()->grab().toImage();
    const int w = image.width(), h = image.height();
    // Guards the probes below: in a tiny image the middle of a side and its corners would fall
    // together and prove little.
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 10);
    // The middle of each side and two opposite corners, all on the outermost pixels of the image.
    const std::pair<const char*, QPoint> edges[] = {{"top", {w / 2, 0}},    {"left", {0, h / 2}},
                                                     {"right", {w - 1, h / 2}}, {"bottom", {w / 2, h - 1}},
                                                     {"corner", {0, 0}},      {"far corner", {w - 1, h - 1}}};
    // The mask drops the alpha byte, which leaves 0 for pure black.
    for (const auto& [edge, at] : edges)
        EXPECT_EQ(QColor(image.pixel(at)).rgb() & 0xFFFFFF, 0u) << edge;
    SaveTestPicture(image, "calendar-month-list.png");
    // Ends the press begun above, at a point outside the list and so over none of its months.
    Mouse(list, WM_LBUTTONUP, {-20, -20}, 0);
}
