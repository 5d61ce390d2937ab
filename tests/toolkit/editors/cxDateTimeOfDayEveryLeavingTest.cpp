// A date editor holding a date with its time of day (a value read from a date-and-time column), at
// the years 100, 999, 1000 and 9999 and today's, given a new day by every road a user has (keys, an
// input method's commit whole, a character and a word at a time, the four pastes) in its three
// input kinds, and left by Enter, the Tab key or a click on another field at its pixels: the value
// is the day given at the time held, whichever way the edit ends; a date before the year 100 is
// refused and the value kept. A date-and-time editor given a moment is that moment, however left.
// One Ctrl+Z, or the menu's 撤消, after any road gives the text before back.
#include "tests/toolkit/editors/DayAtTheTimeHeldRows.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include <QApplication>

#include <string>
#include <vector>

using namespace cx;

namespace date_time_of_day_every_leaving {

enum class Leaving { Enter, Tab, Click };
const char* const kLeavingNames[] = {"Enter", "the Tab key", "a click on another field"};

using daterows::Moment;
using Row = daterows::DayRow;

// A date-only editor: the day given at the time held; before the year 100 the value kept. Beside
// the years' rows: another time of day in the years 100 and 999, a day in Chinese, the year 1.
std::vector<Row> DayRows()
{
    std::vector<Row> rows = daterows::YearRows();
    rows.insert(rows.end(), {
                                {Moment(100, 1, 11, 6), "0100-2-3", Moment(100, 2, 3, 6)},
                                {Moment(999, 6, 6, 16), "0999-12-1", Moment(999, 12, 1, 16)},
                                {Moment(2023, 1, 1, 20.5), "24年3月2日", Moment(2024, 3, 2, 20.5)},
                                {Moment(2023, 1, 1, 12.5), "0001-01-01", Moment(2023, 1, 1, 12.5)},
                            });
    return rows;
}

// A date-and-time editor: the moment given.
std::vector<Row> MomentRows()
{
    return {
        {Moment(2023, 1, 1, 8), "0100-1-10 18:00", Moment(100, 1, 10, 18)},
        {Moment(2023, 1, 1, 8), "0999-12-31 08:15", Moment(999, 12, 31, 8.25)},
        {Moment(2023, 1, 1, 8), "1000-1-1 20:30", Moment(1000, 1, 1, 20.5)},
        {Moment(2023, 1, 1, 8), "9999-12-31 23:45", Moment(9999, 12, 31, 23.75)},
        {Moment(2023, 1, 1, 8), "2024-3-1 12:30", Moment(2024, 3, 1, 12.5)},
        {Moment(2023, 1, 1, 8), "0099-12-31 10:00", Moment(2023, 1, 1, 8)},
    };
}

class DateTimeOfDayEveryLeavingTest : public TextInputTest {
protected:
    TcxDateEdit* Make(TcxInputKind input, bool dateAndTime, const Variant& held)
    {
        auto* e = new TcxDateEdit(form);
        e->Properties()->SetInputKind(input);
        if (dateAndTime)
            e->Properties()->SetKind(ckDateTime);
        e->SetEditValue(held);
        return Place(e, 10);
    }
    // Ends the edit the way named; answers what stood in the way (the focus that did not move).
    std::string Leave(TcxDateEdit* e, Leaving leaving)
    {
        try {
            switch (leaving) {
            case Leaving::Enter:
                Key(e, Qt::Key_Return);
                Focus(other);
                break;
            case Leaving::Tab: Key(e, Qt::Key_Tab); break;
            case Leaving::Click: {
                QWidget* to = Field(other);
                vcl::input::ResetClickCount();
                QTest::mouseClick(to, Qt::LeftButton, Qt::NoModifier, QPoint(to->width() / 2, to->height() / 2));
                vcl::DrainPostedMessages();
                break;
            }
            }
        } catch (const std::exception& x) {
            raised = x.what();
        }
        Settle();
        if (e->InnerEdit()->GetControl()->Focused())
            return ", the focus stayed in the editor";
        return {};
    }
    std::string Stored(TcxInputKind input, bool dateAndTime, const Row& row, TextRoad road, Leaving leaving)
    {
        TcxDateEdit* e = Make(input, dateAndTime, row.held);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        Give(e, QString::fromUtf8(row.given), road);
        const std::string field = FieldText(e);
        const std::string stayed = Leave(e, leaving);
        std::string out = ValueShown(e->EditValue());
        if (out != ValueShown(row.stored))
            out += stayed + " (the field showed \"" + field + "\"" + (raised.empty() ? "" : ", raised " + raised) + ")";
        shown.clear();
        raised.clear();
        e->Free();
        return out;
    }
    static const char* InputName(TcxInputKind input)
    {
        return input == ikRegExpr ? "the default editor" : input == ikMask ? "the date mask" : "the plain editor";
    }
    std::string raised;
};

// Every input kind, held moment, road and way of leaving: the day given at the time held.
TEST_F(DateTimeOfDayEveryLeavingTest, ADayGivenByEveryRoadKeepsTheTimeHeldHoweverTheEditEnds)
{
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        for (const Row& row : DayRows())
            for (TextRoad road : kEveryRoad)
                for (Leaving leaving : {Leaving::Enter, Leaving::Tab, Leaving::Click})
                    EXPECT_EQ(Stored(input, false, row, road, leaving), ValueShown(row.stored))
                        << InputName(input) << " holding " << ValueShown(row.held) << " given \"" << row.given
                        << "\" by " << RoadName(road) << ", left by " << kLeavingNames[int(leaving)];
}

// The date-and-time kinds: the moment given, typed without its seconds or given whole, however the
// edit ends.
TEST_F(DateTimeOfDayEveryLeavingTest, AMomentGivenByEveryRoadIsThatMomentHoweverTheEditEnds)
{
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        for (const Row& row : MomentRows())
            for (TextRoad road : kEveryRoad)
                for (Leaving leaving : {Leaving::Enter, Leaving::Tab, Leaving::Click})
                    EXPECT_EQ(Stored(input, true, row, road, leaving), ValueShown(row.stored))
                        << InputName(input) << " (date and time) given \"" << row.given << "\" by "
                        << RoadName(road) << ", left by " << kLeavingNames[int(leaving)];
}

// The day's digit edited in the field of an editor holding a time, then the focus back and the
// edit left again: the time survives two edits in a row (the text written back is read again).
TEST_F(DateTimeOfDayEveryLeavingTest, TwoEditsInARowKeepTheTime)
{
    for (TcxInputKind input : {ikRegExpr, ikMask})
        for (Leaving leaving : {Leaving::Tab, Leaving::Click}) {
            TcxDateEdit* e = Make(input, false, Moment(2023, 1, 1, 8));
            for (const char* digit : {"2", "3"}) {
                Focus(e);
                Key(e, Qt::Key_End);
                Key(e, Qt::Key_Backspace);
                Type(e, digit);
                Leave(e, leaving);
            }
            EXPECT_EQ(ValueShown(e->EditValue()), ValueShown(Moment(2023, 1, 3, 8)))
                << InputName(input) << ", the day's digit edited twice, left by " << kLeavingNames[int(leaving)]
                << " (shows \"" << FieldText(e) << "\")";
            shown.clear();
            e->Free();
        }
}

// One undo after any road gives the field's text before it back, in every input kind, date-only
// and date-and-time.
TEST_F(DateTimeOfDayEveryLeavingTest, OneUndoAfterEveryRoadGivesTheTextBack)
{
    for (bool dateAndTime : {false, true})
        for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
            for (TextRoad road : kEveryRoad)
                for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                    TcxDateEdit* e = Make(input, dateAndTime, Moment(2023, 1, 1, 8));
                    Focus(e);
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                    const std::string before = FieldText(e);
                    Give(e, QString::fromUtf8(dateAndTime ? "0999-12-31 08:15" : "0999-12-1"), road);
                    const std::string after = FieldText(e);
                    UndoBy(e, undo);
                    EXPECT_EQ(FieldText(e), before)
                        << InputName(input) << (dateAndTime ? " (date and time)" : "") << " by " << RoadName(road)
                        << " (it showed \"" << after << "\"), then " << UndoName(undo);
                    Key(e, Qt::Key_Escape);
                    shown.clear();
                    e->Free();
                }
}

// The steps of three reports once more, the edit ended by a click on another field at its pixels:
// a date of the years 100-999 typed, committed or pasted into the default editor is stored (it was
// erased); such a date held is shown with its four-digit year and its day's digit edited is that
// day; the plain editor holding 0001-01-01 edited into "…-2" never stores 2001-01-02; the forms a
// Chinese user writes are read typed and committed in every input kind as pasted.
TEST_F(DateTimeOfDayEveryLeavingTest, TheReportsStepsOfTheFirstCenturiesAndTheChineseForms)
{
    const Variant day2023 = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    const struct {
        TcxInputKind input;
        const char* given;
        TextRoad road;
        Variant stored;
    } given[] = {
        {ikRegExpr, "0100-1-1", ByKeys, Variant::FromDate(rtl::EncodeDate(100, 1, 1))},
        {ikRegExpr, "0101-1-1", ByKeys, Variant::FromDate(rtl::EncodeDate(101, 1, 1))},
        {ikRegExpr, "0999-12-31", ByKeys, Variant::FromDate(rtl::EncodeDate(999, 12, 31))},
        {ikRegExpr, "0100年1月1日", ByOneCommit, Variant::FromDate(rtl::EncodeDate(100, 1, 1))},
        {ikRegExpr, "0100年1月1日", ByPaste, Variant::FromDate(rtl::EncodeDate(100, 1, 1))},
    };
    for (const auto& g : given)
        EXPECT_EQ(Stored(g.input, false, Row{day2023, g.given, g.stored}, g.road, Leaving::Click), ValueShown(g.stored))
            << InputName(g.input) << " given \"" << g.given << "\" by " << RoadName(g.road);
    const char* forms[] = {"24/3/5", "24年3月5日", "2024.3.5", "２０２４年３月５日"};
    const Variant march5 = Variant::FromDate(rtl::EncodeDate(2024, 3, 5));
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        for (const char* form : forms)
            for (TextRoad road : {ByKeys, ByOneCommit, ByCommitEach, ByPaste})
                EXPECT_EQ(Stored(input, false, Row{day2023, form, march5}, road, Leaving::Click), ValueShown(march5))
                    << InputName(input) << " given \"" << form << "\" by " << RoadName(road);
    // Held before the year 1000: shown with the year's four digits, the day's digit edited taken.
    for (TcxInputKind input : {ikRegExpr, ikStandard}) {
        TcxDateEdit* e = Make(input, false, Variant::FromDate(rtl::EncodeDate(100, 1, 10)));
        Focus(e);
        EXPECT_EQ(FieldText(e).rfind("0100-", 0), 0u) << InputName(input) << " shows \"" << FieldText(e) << "\"";
        Key(e, Qt::Key_End);
        Key(e, Qt::Key_Backspace);
        Type(e, "2");
        Leave(e, Leaving::Click);
        EXPECT_EQ(ValueShown(e->EditValue()), ValueShown(Variant::FromDate(rtl::EncodeDate(100, 1, 12))))
            << InputName(input) << " holding 0100-01-10, its last digit made 2 (shows \"" << FieldText(e) << "\")";
        EXPECT_TRUE(shown.empty()) << InputName(input) << ": told " << (shown.empty() ? "" : shown[0]);
        shown.clear();
        e->Free();
    }
    // The plain editor holding 0001-01-01: the edit never moves it into this century.
    {
        TcxDateEdit* e = Make(ikStandard, false, Variant::FromDate(rtl::EncodeDate(1, 1, 1)));
        Focus(e);
        Key(e, Qt::Key_End);
        Key(e, Qt::Key_Backspace);
        Type(e, "2");
        const std::string field = FieldText(e);
        Leave(e, Leaving::Click);
        EXPECT_NE(ValueShown(e->EditValue()), ValueShown(Variant::FromDate(rtl::EncodeDate(2001, 1, 2))))
            << "the plain editor holding 0001-01-01 edited into \"" << field << "\"";
        shown.clear();
        raised.clear();
        e->Free();
    }
}

} // namespace date_time_of_day_every_leaving
