// A date cell of the vertical grid holding a date with its time of day (a date-and-time column
// shown by a date-only editor), in the three input kinds, given a new day by keys, an input
// method's commit and Ctrl+V, the editing ended by Enter, the Tab key or a click on another field:
// the cell holds the day given at the time it held, at the years 100, 999, 1000 and 9999 and
// today's; a date before the year 100 is refused and the value kept.
#include "tests/toolkit/grid/OneCellGrid.h"
#include "tests/toolkit/editors/DayAtTheTimeHeldRows.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Clipbrd.h"

#include <string>

namespace date_cell_keeps_its_time {

using namespace vgtest;
using namespace kindtest;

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
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        for (const daterows::DayRow& row : daterows::YearRows())
            for (Given given : {Given::Keys, Given::Commit, Given::Paste})
                for (Leaving leaving : {Leaving::Enter, Leaving::Tab, Leaving::Click}) {
                    const std::string stored = Stored(input, row.held, row.given, given, leaving);
                    EXPECT_EQ(stored.substr(0, stored.find(" (the field")), TextInputTest::ValueShown(row.stored))
                        << "input kind " << int(input) << " cell holding " << TextInputTest::ValueShown(row.held)
                        << " given \"" << row.given << "\" by " << kGivenNames[int(given)] << ", left by "
                        << kLeavingNames[int(leaving)] << ": " << stored;
                }
}

} // namespace date_cell_keeps_its_time
