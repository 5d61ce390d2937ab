// A date editor's whole text that is no date given in pieces (an input method's half date, then
// the rest) beside the same text given whole, under each DateOnError answer: the pieces are typing,
// so they give what the keys give, and the whole text what its paste gives.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Clipbrd.h"

using namespace cx;

namespace {

class DateWholeTextInPiecesTest : public TextInputTest {};

// Given "2024-13-05" (and other no-dates) replacing the whole text of a date editor (the
// expression mask and the plain kind), then the editor left: the half-and-rest commits give the
// value typed keys give, the whole commit the value Ctrl+V gives; nothing raises.
TEST_F(DateWholeTextInPiecesTest, AHalfDateCommittedThenTheRestGivesWhatTypingGivesUnderEachAnswer)
{
    const Variant initial = Variant::FromDate(rtl::EncodeDate(2024, 3, 13));
    for (TcxInputKind kind : {ikRegExpr, ikStandard}) {
        for (TDateOnError answer : {deNoChange, deToday, deNull}) {
            for (const char* text : {"2024-13-05", "2024-12-32", "2024-02-30"}) {
                const std::string head = std::string(kind == ikRegExpr ? "expression" : "plain") + ", answer " +
                                         std::to_string(int(answer)) + ", \"" + text + "\" by ";
                std::string typed, pasted;
                enum { Keys, Paste, Whole, HalfThenRest } roads[] = {Keys, Paste, Whole, HalfThenRest};
                const char* names[] = {"keys", "Ctrl+V", "one commit", "a half commit then the rest"};
                for (auto road : roads) {
                    auto* e = Place(new TcxDateEdit(form), 10);
                    e->Properties()->SetInputKind(kind);
                    e->Properties()->SetDateOnError(answer);
                    e->SetEditValue(initial);
                    Focus(e);
                    e->SelectAll();
                    const QString t = QString::fromUtf8(text);
                    switch (road) {
                    case Keys: Give(e, t, ByKeys); break;
                    case Paste: Give(e, t, ByPaste); break;
                    case Whole: Give(e, t, ByOneCommit); break;
                    case HalfThenRest:
                        Ime(e, "2024");
                        Ime(e, "", t.left(5));
                        Ime(e, t.mid(5));
                        Ime(e, "", t.mid(5));
                        break;
                    }
                    const std::string field = FieldText(e);
                    std::string raised;
                    try {
                        Focus(other);
                    } catch (const Exception& x) {
                        raised = x.Message;
                    }
                    const std::string seen = TextInputTest::ValueShown(e->EditValue()) + (raised.empty() ? "" : ", raised");
                    const std::string name = head + names[road] + " (field \"" + field + "\")";
                    if (road == Keys) {
                        typed = seen;
                    } else if (road == Paste) {
                        pasted = seen;
                    } else if (road == Whole) {
                        EXPECT_EQ(seen, pasted) << name;
                    } else {
                        EXPECT_EQ(seen, typed) << name;
                    }
                    shown.clear();
                    e->Free();
                }
            }
        }
    }
}

} // namespace
