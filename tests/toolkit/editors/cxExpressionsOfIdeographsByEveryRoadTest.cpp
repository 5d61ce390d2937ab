// Expression masks that hold ideographs (literal words, quoted words, alternatives, ranges of
// ideographs, classes that refuse digits) given the texts a Chinese user writes by every road: keys,
// an input method's commit whole, a character and a word at a time, Ctrl+V, Shift+Insert, the
// middle button and the field menu's 粘贴. A whole text the expression takes is the value, as the
// text read once; one the expression refuses leaves the value before; one Ctrl+Z after any road
// gives back the text the field showed before.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/TypedKindsTextTest.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxTimeEdit.h"

#include <string>
#include <vector>

using namespace cx;

namespace expressions_of_ideographs {

using namespace programtext;

class ExpressionsOfIdeographsTest : public TypedKindsTextTest {};

struct Case {
    const char* mask;
    const char* start;   // the value the editor holds before, one the expression takes
    const char* given;
    const char* value;   // the value the whole text gives: the text itself, or the value kept
};

// Both expression kinds: the plain one and the one that completes what the expression forces.
std::vector<Case> Cases()
{
    return {
        {"电表\\d{3}", "电表999", "电表123", "\"电表123\""},
        {"'电表'-\\d+", "电表-9", "电表-42", "\"电表-42\""},
        {"(电|水|气)表\\d{2}", "电表01", "水表12", "\"水表12\""},
        {"(是|否)", "是", "否", "\"否\""},
        {"[一-龥]{2}\\d", "水表9", "电表1", "\"电表1\""},
        {"[^0-9]+", "旧值", "电表读数", "\"电表读数\""},
        {"\\d+(\\.\\d\\d)?元", "7元", "12.50元", "\"12.50元\""},
        {"[一-龥]{2}\\d", "水表9", "电表读数", "\"水表9\""},
        {"(电|水|气)表\\d{2}", "电表01", "煤表12", "\"电表01\""},
        {"\\d+(\\.\\d\\d)?元", "7元", "12.5元", "\"7元\""},
        {"电表\\d{3}", "电表123", "45", "\"电表123\""},
    };
}

const char* KindName(TcxEditMaskKind kind) { return kind == emkRegExprEx ? "expression completing" : "expression"; }

Kind MaskKind(TcxEditMaskKind kind, const Case& c)
{
    return {kind == emkRegExprEx ? "expression completing" : "expression", editorkinds::Mask(kind, c.mask),
            Variant(std::string(c.start))};
}

TEST_F(ExpressionsOfIdeographsTest, AWholeTextIsTheValueItReadsByEveryRoad)
{
    for (TcxEditMaskKind mk : {emkRegExpr, emkRegExprEx})
        for (const Case& c : Cases()) {
            const Kind kind = MaskKind(mk, c);
            const std::string reference = ValueOnly(ValueBy(kind, c.given, ByCtrlV));
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
                const std::string seen = ValueOnly(ValueBy(kind, c.given, ByUserRoad, road));
                EXPECT_EQ(seen, reference) << kind.name << " " << c.mask << " given \"" << c.given << "\" by "
                                           << TextInputTest::RoadName(road);
            }
        }
}

// The whole text read once: a text the expression takes is its value, one it refuses leaves the
// value before (never the part of it the expression would take).
TEST_F(ExpressionsOfIdeographsTest, APastedTextTheExpressionTakesIsThatText)
{
    for (TcxEditMaskKind mk : {emkRegExpr, emkRegExprEx})
        for (const Case& c : Cases()) {
            const Kind kind = MaskKind(mk, c);
            EXPECT_EQ(ValueOnly(ValueBy(kind, c.given, ByCtrlV)), c.value) << kind.name << " " << c.mask;
        }
}

TEST_F(ExpressionsOfIdeographsTest, OneUndoGivesTheTextBackAfterEveryRoad)
{
    for (TcxEditMaskKind mk : {emkRegExpr, emkRegExprEx})
        for (const Case& c : Cases()) {
            const Kind kind = MaskKind(mk, c);
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
                const Undone seen = GivenThenUndone(kind, c.given, road);
                EXPECT_EQ(seen.after, seen.before) << kind.name << " " << c.mask << " given \"" << c.given << "\" by "
                                                   << TextInputTest::RoadName(road) << " (it showed \"" << seen.given
                                                   << "\"), then Ctrl+Z";
            }
        }
}

// Expected: a text the mask cannot hold whole, pasted over the whole field (by any of the four
// paste roads or an input method's commit in one go), is refused whole and the field keeps its
// value, or is that text: never another value. Seen: every mask kind keeps the characters that fit
// and drops the rest without a word: "12345" becomes "1234", "12.345" an amount of 12.34,
// "4567" over "电表123" in an expression that completes its literal "电表456", "1234-567" in
// 0000-00 "1234-56". The user's number is silently changed.
TEST_F(ExpressionsOfIdeographsTest, DISABLED_ATextAMaskCannotHoldWholeIsRefusedWholeByEveryWholeRoad)
{
    const struct {
        TcxEditMaskKind kind;
        const char* mask;
        const char* start;
        const char* given;
    } rows[] = {{emkStandard, "0000;1;_", "1999", "12345"},
                {emkStandard, "0000-00;1;_", "9999-99", "1234-567"},
                {emkRegExpr, "[0-9]{4}", "1999", "12345"},
                {emkRegExprEx, "[0-9]{4}", "1999", "88888888888888888888"},
                {emkRegExpr, "[0-9]+(\\.[0-9]{1,2})?", "7", "12.345"},
                {emkRegExprEx, "[0-9]+(\\.[0-9]{1,2})?", "7", "12.345"},
                {emkRegExpr, "电表\\d{3}", "电表123", "电表4567"},
                {emkRegExprEx, "电表\\d{3}", "电表123", "4567"}};
    for (const auto& r : rows)
        for (TextInputTest::TextRoad road : {TextInputTest::ByPaste, TextInputTest::ByShiftInsert, TextInputTest::ByMiddleButton,
                                             TextInputTest::ByMenuPaste, TextInputTest::ByOneCommit}) {
            const Kind kind{r.kind == emkRegExprEx ? "expression completing" : r.kind == emkRegExpr ? "expression" : "standard mask",
                            editorkinds::Mask(r.kind, r.mask), Variant(std::string(r.start))};
            const std::string seen = ValueOnly(ValueBy(kind, r.given, ByUserRoad, road));
            EXPECT_TRUE(seen == "\"" + std::string(r.start) + "\"" || seen == "\"" + std::string(r.given) + "\"")
                << kind.name << " " << r.mask << " holding \"" << r.start << "\" given \"" << r.given << "\" by "
                << TextInputTest::RoadName(road) << ": " << seen;
        }
}

// A text given by any road that leaves the field as it was ("9999-12-31" committed two characters
// at a time into 电表\d{3} holding "电表999": the third 9 fits, the rest does not) is undone by one
// Ctrl+Z to that same text, never to "电表99", a text the user had only half way.
TEST_F(ExpressionsOfIdeographsTest, ARoadThatEndsWhereItStartedIsUndoneToTheSameText)
{
    const Kind kind{"expression completing", editorkinds::Mask(emkRegExprEx, "电表\\d{3}"), Variant(std::string("电表999"))};
    for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
        const Undone seen = GivenThenUndone(kind, "9999-12-31", road);
        EXPECT_EQ(seen.after, seen.before) << "given by " << TextInputTest::RoadName(road) << " (it showed \"" << seen.given
                                           << "\"), then Ctrl+Z";
    }
}

// Every typed kind, all of its text selected and given that same text again by any road (the user
// types or pastes the value the field already shows), is undone by one Ctrl+Z to that text: never
// to one the field showed half way through the road (the memo's "旧", the mask's "199_", the time
// 10:00:00 for 10:30:00), which leaving would then store without a word.
TEST_F(ExpressionsOfIdeographsTest, ATextGivenOverItselfIsUndoneToItselfInEveryKind)
{
    const Kind kinds[] = {
        {"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, Variant(std::string("旧值"))},
        {"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, Variant(std::string("旧值"))},
        {"mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("1999"))},
        {"expression [0-9]{4}", editorkinds::Mask(emkRegExpr, "[0-9]{4}"), Variant(std::string("1999"))},
        {"completing expression 电表\\d{3}", editorkinds::Mask(emkRegExprEx, "电表\\d{3}"), Variant(std::string("电表999"))},
        {"date editor", editorkinds::Date(ikRegExpr), Variant::FromDate(rtl::EncodeDate(2023, 1, 1))},
        {"date mask", editorkinds::Date(ikMask), Variant::FromDate(rtl::EncodeDate(2023, 1, 1))},
        {"time", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTimeEdit(o); }, Variant::FromDate(10.5 / 24)},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0)},
        {"spin", editorkinds::Spin(vtInt), Variant(7)},
    };
    for (const Kind& kind : kinds) {
        // The text the field shows when focused.
        const Undone shown = GivenThenUndone(kind, "", TextInputTest::ByPaste);
        for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
            const Undone seen = GivenThenUndone(kind, shown.before, road);
            EXPECT_EQ(seen.after, seen.before) << kind.name << " given its own \"" << shown.before << "\" by "
                                               << TextInputTest::RoadName(road) << " (it showed \"" << seen.given
                                               << "\"), then Ctrl+Z";
        }
    }
    // What the time editor then stores: the time the undo showed, silently.
    auto* e = new TcxTimeEdit(form);
    e->SetEditValue(Variant::FromDate(10.5 / 24));
    Place(e, 10);
    Focus(e);
    Key(e, Qt::Key_A, Qt::ControlModifier);
    TextInputTest::Give(e, QStringLiteral("10:30:00"), TextInputTest::ByKeys);
    Key(e, Qt::Key_Z, Qt::ControlModifier);
    Focus(other);
    EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(Variant::FromDate(10.5 / 24)))
        << "the time typed over itself, then Ctrl+Z, then Tab; told " << (shown.empty() ? std::string("nothing") : shown[0]);
    shown.clear();
    e->Free();
}

// A text dragged out of another field and dropped into an emptied expression field is what Ctrl+V
// there gives; one Ctrl+Z, or one 撤消, after the drop gives the empty field back.
TEST_F(ExpressionsOfIdeographsTest, ATextDroppedIsWhatItsPasteGivesAndOneUndoTakesItBack)
{
    auto* source = new TEdit(form);
    source->SetParent(form);
    source->SetBounds(220, 200, 120, 24);
    source->DragMode = dmAutomatic;
    const auto give = [&](TcxCustomTextEdit* e, const char* text, bool drop) {
        if (!drop) {
            TextInputTest::Give(e, QString::fromUtf8(text), TextInputTest::ByPaste);
            return;
        }
        source->SetText(text);
        source->SelectAll();
        const QPoint at(2, Field(e)->height() / 2);
        QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(Field(e), at - QPoint(1, 0));
        QTest::mouseMove(Field(e), at);
        QTest::mouseRelease(Field(e), Qt::LeftButton, {}, at);
        vcl::DrainPostedMessages();
    };
    for (TcxEditMaskKind mk : {emkRegExpr, emkRegExprEx})
        for (const Case& c : Cases())
            for (int undo = 0; undo < 3; ++undo) {   // none, Ctrl+Z, 撤消
                std::string seen[2];
                for (int drop = 0; drop < 2; ++drop) {
                    const Kind kind = MaskKind(mk, c);
                    TcxCustomTextEdit* e = kind.make(form);
                    e->SetEditValue(kind.value);
                    Place(e, 10);
                    Focus(e);
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                    Key(e, Qt::Key_Delete);
                    const std::string before = FieldText(e);
                    give(e, c.given, drop);
                    const std::string after = FieldText(e);
                    if (undo && after != before) {
                        if (undo == 1) {
                            Key(e, Qt::Key_Z, Qt::ControlModifier);
                        } else {
                            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)")) << kind.name << " " << c.mask;
                        }
                        EXPECT_EQ(FieldText(e), before) << kind.name << " " << c.mask << " given \"" << c.given << "\" by "
                                                        << (drop ? "a drop" : "Ctrl+V") << " (it showed \"" << after
                                                        << "\"), then " << (undo == 1 ? "Ctrl+Z" : "撤消");
                    }
                    seen[drop] = FieldText(e);
                    try {
                        Focus(other);
                    } catch (const std::exception&) {
                    }
                    seen[drop] += " stored " + TextInputTest::ValueShown(e->EditValue());
                    shown.clear();
                    e->Free();
                }
                EXPECT_EQ(seen[1], seen[0]) << KindName(mk) << " " << c.mask << " given \"" << c.given
                                            << "\" by a drop (left) and Ctrl+V" << (undo ? ", then undone" : "");
            }
}

} // namespace expressions_of_ideographs
