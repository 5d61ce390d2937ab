// A date cell of the vertical grid holding a date with its time of day (a date-and-time column
// shown by a date-only editor), in the three input kinds, given a new day by keys, an input
// method's commit and Ctrl+V, the editing ended by Enter, the Tab key or a click on another field:
// the cell holds the day given at the time it held, at the years 100, 999, 1000 and 9999 and
// today's; a date before the year 100 is refused and the value kept.
#include "tests/toolkit/grid/OneCellGrid.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Clipbrd.h"

#include <string>

namespace date_cell_keeps_its_time {

using namespace vgtest;
using namespace kindtest;

// A moment as the date kinds hold it: the day, and the time of day away from it (before 1899-12-30
// the day counts down, the time still counts forward into the day).
Variant Moment(int y, int m, int d, double hours)
{
    const double day = rtl::EncodeDate(y, m, d);
    return Variant::FromDate(day < 0 ? day - hours / 24 : day + hours / 24);
}

enum class Leaving { Enter, Tab, Click };
const char* const kLeavingNames[] = {"Enter", "Tab", "a click on another field"};
enum class Given { Keys, Commit, Paste };
const char* const kGivenNames[] = {"keys", "one commit", "Ctrl+V"};

class DateCellKeepsItsTimeTest : public OneCellGridTest {
protected:
    std::string Stored(TcxInputKind input, const Variant& held, const char* text, Given given, Leaving leaving)
    {
        TcxEditorRow* row = MakeRow<TcxDateEditProperties>(held);
        PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(input);
        AddKindRow<TcxTextEditProperties>(host, "next");
        host->FocusRow(row, 0);
        Turn();
        KeyToFocus(Qt::Key_F2);
        if (!host->GetIsEditing())
            return "(no editor)";
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        switch (given) {
        case Given::Keys: TypeToFocus(text); break;
        case Given::Commit: Commit(QString::fromUtf8(text), QStringLiteral("x")); break;
        case Given::Paste:
            Clipboard()->SetAsText(text);
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        }
        auto* e = dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor());
        const std::string field = e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : "";
        switch (leaving) {
        case Leaving::Enter: KeyToFocus(Qt::Key_Return); break;
        case Leaving::Tab: KeyToFocus(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
        case Leaving::Click: LeaveByAClick(); break;
        }
        if (host->GetIsEditing())
            host->CancelEdit();
        Turn();
        std::string out = TextInputTest::ValueShown(row->Properties()->Value());
        shown.clear();
        return out + " (the field showed \"" + field + "\")";
    }
};

TEST_F(DateCellKeepsItsTimeTest, ADayGivenKeepsTheTimeHoweverTheEditingEnds)
{
    const struct {
        Variant held;
        const char* text;
        Variant stored;
    } rows[] = {
        {Moment(100, 1, 10, 18), "0100-2-3", Moment(100, 2, 3, 18)},
        {Moment(999, 6, 5, 8), "0999-12-1", Moment(999, 12, 1, 8)},
        {Moment(1000, 1, 1, 20.5), "1000-1-2", Moment(1000, 1, 2, 20.5)},
        {Moment(9999, 12, 31, 23.75), "9999-12-1", Moment(9999, 12, 1, 23.75)},
        {Moment(2023, 1, 1, 8), "2024-3-1", Moment(2024, 3, 1, 8)},
        {Moment(2023, 1, 1, 12.5), "0099-12-31", Moment(2023, 1, 1, 12.5)},
    };
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        for (const auto& row : rows)
            for (Given given : {Given::Keys, Given::Commit, Given::Paste})
                for (Leaving leaving : {Leaving::Enter, Leaving::Tab, Leaving::Click}) {
                    const std::string stored = Stored(input, row.held, row.text, given, leaving);
                    EXPECT_EQ(stored.substr(0, stored.find(" (the field")), TextInputTest::ValueShown(row.stored))
                        << "input kind " << int(input) << " cell holding " << TextInputTest::ValueShown(row.held)
                        << " given \"" << row.text << "\" by " << kGivenNames[int(given)] << ", left by "
                        << kLeavingNames[int(leaving)] << ": " << stored;
                }
}

} // namespace date_cell_keeps_its_time
