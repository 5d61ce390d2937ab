// The texts a Chinese user gives the editors (amounts with group separators, dates of every year
// and in every common form, full-width digits and signs, ideographs, control characters, an
// over-long text) over every kind that takes typed text and by every road a user has: keys, an
// input method's commit whole, a character at a time and a word at a time, Ctrl+V, Shift+Insert,
// the middle button and the field menu's 粘贴. The value stored on leaving is the one the whole
// text read once gives (the value Ctrl+V gives), and one Ctrl+Z gives back the text before it.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/TypedKindsTextTest.h"

#include "toolkit/editors/cxDropDownEdit.h"

#include <string>
#include <vector>

using namespace cx;

namespace one_text_every_road {

using namespace programtext;

std::vector<Kind> EveryTypedKind()
{
    const Variant words = Variant(std::string("旧值"));
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    return {
        {"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, words},
        {"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, words},
        {"button editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxButtonEdit(o); }, words},
        {"hyperlink editor",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxHyperLinkEdit(o);
             e->Properties()->SetUsePrefix(upNever);
             return e;
         },
         words},
        {"hyperlink editor adding its prefix",
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxHyperLinkEdit(o); }, Variant(std::string("www.旧值.cn"))},
        {"combo box", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, words},
        {"mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("1999"))},
        {"expression [0-9]{4}", editorkinds::Mask(emkRegExprEx, "[0-9]{4}"), Variant(std::string("1999"))},
        {"time", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTimeEdit(o); }, Variant::FromDate(10.5 / 24)},
        {"date editor", editorkinds::Date(ikRegExpr), day},
        {"date mask", editorkinds::Date(ikMask), day},
        {"plain date", editorkinds::Date(ikStandard), day},
        {"spin", editorkinds::Spin(vtInt), Variant(7)},
        {"float spin", editorkinds::Spin(vtFloat), Variant(7.5)},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0)},
        {"calculator", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); }, Variant(7.0)},
    };
}

std::vector<std::string> Texts()
{
    return {"1,234.50",   "12,345",      "１，２３４．５０", "－５",       "＋１２",      "0001-01-01",
            "0099-12-31", "0100-01-01",  "0999-12-31",      "1000-01-01", "9999-12-31", "24/3/5",
            "24年3月5日", "2024.3.5",    "２０２４年３月５日", "电表读数",  "12\00134", std::string(90, '8'),
            "www.电表.cn"};
}

class OneTextEveryRoadTest : public TypedKindsTextTest {};

// The number kinds, and the roads that give a text in pieces (keys, an input method's commits of a
// character or a word): such a field judges each piece as it comes and refuses alone a piece it
// does not take, so a text that is no plain number is no whole text there. The tables at the end
// hold what those roads must still give.
bool NumberKind(const Kind& kind)
{
    for (const char* name : {"spin", "float spin", "currency", "calculator"})
        if (kind.name == std::string(name))
            return true;
    return false;
}
bool InPieces(TextInputTest::TextRoad road)
{
    return road == TextInputTest::ByKeys || road == TextInputTest::ByCommitEach || road == TextInputTest::ByCommitWords;
}
bool PlainNumber(const std::string& text)
{
    return text.find_first_not_of("0123456789\x01") == std::string::npos || text == "－５" || text == "＋１２";
}

// Every kind, every text, every road: the value on leaving is the one Ctrl+V of the same text
// over the whole field gives.
TEST_F(OneTextEveryRoadTest, EveryRoadStoresTheValueTheWholeTextGives)
{
    for (const Kind& kind : EveryTypedKind())
        for (const std::string& given : Texts()) {
            const std::string reference = ValueBy(kind, given.c_str(), ByCtrlV);
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
                if (road == TextInputTest::ByPaste || (NumberKind(kind) && InPieces(road) && !PlainNumber(given)))
                    continue;
                const std::string seen = ValueBy(kind, given.c_str(), ByUserRoad, road);
                EXPECT_EQ(ValueOnly(seen), ValueOnly(reference))
                    << kind.name << " given \"" << Escaped(given) << "\" by " << TextInputTest::RoadName(road)
                    << " (Ctrl+V: " << reference << "; this road: " << seen << ")";
            }
        }
}

// Every kind, every text, every road: one Ctrl+Z gives back the text the field showed before.
TEST_F(OneTextEveryRoadTest, OneUndoGivesTheTextBackAfterEveryRoad)
{
    for (const Kind& kind : EveryTypedKind())
        for (const std::string& given : Texts())
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
                const Undone seen = GivenThenUndone(kind, given, road, 80);
                EXPECT_EQ(Escaped(seen.after), Escaped(seen.before))
                    << kind.name << " given \"" << Escaped(given) << "\" by " << TextInputTest::RoadName(road)
                    << " (it showed \"" << Escaped(seen.given) << "\"), then Ctrl+Z";
            }
}

// A date of any year from 100 on, focused in each input kind, shows its year in four digits (the
// text a user edits is the date itself, never a shorter year another century would read).
TEST_F(OneTextEveryRoadTest, ADateOfEveryYearShowsItsWholeYearWhenFocused)
{
    const std::vector<Kind> kinds = EveryTypedKind();
    const struct {
        int y, m, d;
        const char* year;
    } dates[] = {{100, 1, 10, "0100"}, {999, 12, 31, "0999"}, {1000, 1, 1, "1000"}, {9999, 12, 31, "9999"}};
    for (const char* name : {"date editor", "date mask", "plain date"})
        for (const auto& date : dates) {
            TcxCustomTextEdit* e = KindNamed(kinds, name).make(form);
            e->SetEditValue(Variant::FromDate(rtl::EncodeDate(date.y, date.m, date.d)));
            Place(e, 10);
            Focus(e);
            const std::string text = FieldText(e);
            EXPECT_EQ(text.rfind(date.year, 0), 0u) << name << " focused on " << date.year << ": shows \"" << text << "\"";
            Focus(other);
            EXPECT_EQ(e->EditValue().ToDate(), rtl::EncodeDate(date.y, date.m, date.d)) << name << " " << date.year;
            shown.clear();
            e->Free();
        }
}

// A "," typed, or committed alone (one character is what a key gives), is the decimal key of a
// number's field: the user's keypad gives it for the point. A grouped amount typed so is the
// amount its first group and the decimals the field has room for make, the surplus keys refused,
// the same as typed with the point itself. Only where the field shows thousands and "," is their
// separator is a typed "," that separator, and the grouped amount typed is the amount.
TEST_F(OneTextEveryRoadTest, ACommaTypedOrCommittedAloneIsTheDecimalKeyUnlessThousandsAreShown)
{
    const std::vector<Kind> kinds = EveryTypedKind();
    for (const char* name : {"currency", "calculator"}) {
        const Kind& kind = KindNamed(kinds, name);
        for (TextInputTest::TextRoad road : {TextInputTest::ByKeys, TextInputTest::ByCommitEach}) {
            const std::string pointed = ValueOnly(ValueBy(kind, "1.234.50", ByUserRoad, road));
            EXPECT_EQ(ValueOnly(ValueBy(kind, "1,234.50", ByUserRoad, road)), pointed)
                << name << " by " << TextInputTest::RoadName(road);
            EXPECT_EQ(ValueOnly(ValueBy(kind, "１，２３４．５０", ByUserRoad, road)), pointed)
                << name << " given full-width digits by " << TextInputTest::RoadName(road);
        }
    }
    EXPECT_EQ(ValueOnly(ValueBy(KindNamed(kinds, "currency"), "1,234.50", ByUserRoad, TextInputTest::ByKeys)),
              TextInputTest::ValueShown(Variant(1.23)));
    EXPECT_EQ(ValueOnly(ValueBy(KindNamed(kinds, "calculator"), "1,234.50", ByUserRoad, TextInputTest::ByKeys)),
              TextInputTest::ValueShown(Variant(1.2345)));
    const Kind grouped{"currency showing thousands",
                       [](TComponent* o) -> TcxCustomTextEdit* {
                           auto* e = new TcxCurrencyEdit(o);
                           e->Properties()->SetUseThousandSeparator(true);
                           return e;
                       },
                       Variant(7.0)};
    for (TextInputTest::TextRoad road : {TextInputTest::ByKeys, TextInputTest::ByCommitEach})
        EXPECT_EQ(ValueOnly(ValueBy(grouped, "1,234.50", ByUserRoad, road)), TextInputTest::ValueShown(Variant(1234.5)))
            << "currency showing thousands by " << TextInputTest::RoadName(road);
}

// The float spin refuses a second point typed, as the currency editor does: the grouped amount's
// "," is the decimal key, its "." the surplus one, so the digits after it follow the first.
TEST_F(OneTextEveryRoadTest, AFloatSpinRefusesTheSurplusPointOfAGroupedAmountTyped)
{
    const std::vector<Kind> kinds = EveryTypedKind();
    const Kind& kind = KindNamed(kinds, "float spin");
    for (TextInputTest::TextRoad road : {TextInputTest::ByKeys, TextInputTest::ByCommitEach})
        EXPECT_EQ(ValueOnly(ValueBy(kind, "1,234.50", ByUserRoad, road)), TextInputTest::ValueShown(Variant(1.2345)))
            << "float spin by " << TextInputTest::RoadName(road);
}

// A commit of more than one character is a text given at once: each is judged whole, on its own,
// as the paste of that word is, so a text that is no number committed word by word leaves what
// pasting its words one after the other leaves (the field cannot know a later word will come).
TEST_F(OneTextEveryRoadTest, EachCommittedWordIsJudgedAsThePasteOfThatWord)
{
    const std::vector<Kind> kinds = EveryTypedKind();
    const auto pastedWordByWord = [this](const Kind& kind, const QString& text) {
        TcxCustomTextEdit* e = kind.make(form);
        e->SetEditValue(kind.value);
        Place(e, 10);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < text.size(); i += 2)
            TextInputTest::Give(e, text.mid(i, 2), TextInputTest::ByPaste);
        Focus(other);
        const std::string value = TextInputTest::ValueShown(e->EditValue());
        shown.clear();
        e->Free();
        return value;
    };
    for (const char* name : {"spin", "currency", "calculator"})
        for (const char* given : {"0001-01-01", "24/3/5", "2024.3.5", "1,234.50"}) {
            const Kind& kind = KindNamed(kinds, name);
            EXPECT_EQ(ValueOnly(ValueBy(kind, given, ByUserRoad, TextInputTest::ByCommitWords)),
                      pastedWordByWord(kind, QString::fromUtf8(given)))
                << name << " given \"" << given << "\" a word at a time";
        }
}

} // namespace one_text_every_road
