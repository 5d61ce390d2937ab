// A text given whole (pasted by any of the four roads, committed in one word, dropped, set by the
// program) is the value the text reads as once, not merely the value the other roads agree on:
// grouped amounts are those amounts, the dates a Chinese user writes are those dates, a date
// before the year 100 is refused and the value kept. Beside it, the roads that give a date in
// pieces (keys, a commit a character at a time) read the same date, a word an input method
// commits after the focus left becomes the value of every kind, and expression masks take the
// full-width forms wherever a digit, a point or a sign is taken.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/FullWidthMasks.h"
#include "tests/toolkit/editors/MemoBarsCheck.h"
#include "tests/toolkit/editors/TypedKindsTextTest.h"

#include "platform/vcl/Forms.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace whole_texts_sibling_roads {

using namespace programtext;

Variant Day(int y, int m, int d) { return Variant::FromDate(rtl::EncodeDate(y, m, d)); }

class WholeTextsOnSiblingRoadsTest : public TypedKindsTextTest {
protected:
    void SetUp() override
    {
        TypedKindsTextTest::SetUp();
        source = new TEdit(form);
        source->SetParent(form);
        source->SetBounds(200, 200, 140, 24);
        source->DragMode = dmAutomatic;
    }
    static void Paste(TcxCustomTextEdit* e, const QString& text)
    {
        Clipboard()->SetAsText(text.toStdString());
        Key(e, Qt::Key_V, Qt::ControlModifier, "v");
    }
    // Moves the focus to the other field; what leaving raised (a refused date says so) is kept in
    // `raised`, as the application would show it.
    void Leave(TcxCustomTextEdit* e)
    {
        try {
            Focus(e);
            Focus(other);
        } catch (const std::exception& x) {
            raised = x.what();
        }
    }
    // The text dragged out of another field and released over the start of the editor's field.
    void Drop(TcxCustomTextEdit* e, const std::string& text)
    {
        source->SetText(text);
        source->SelectAll();
        const QPoint at(2, Field(e)->height() / 2);
        QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(Field(e), at - QPoint(1, 0));
        QTest::mouseMove(Field(e), at);
        QTest::mouseRelease(Field(e), Qt::LeftButton, {}, at);
        vcl::DrainPostedMessages();
    }
    // The value once the text was dropped (or pasted by Ctrl+V) into the emptied field (a drop goes
    // where it is released, beside the text there, as Qt's fields take it) and the focus left.
    std::string ValueDropped(const Kind& kind, const std::string& given, bool dropped = true)
    {
        TcxCustomTextEdit* e = kind.make(form);
        e->SetEditValue(kind.value);
        Place(e, 10);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        Key(e, Qt::Key_Delete);
        if (dropped)
            Drop(e, given);
        else
            Paste(e, QString::fromStdString(given));
        Leave(e);
        std::string out = TextInputTest::ValueShown(e->EditValue());
        shown.clear();
        e->Free();
        return out;
    }
    TEdit* source = nullptr;
    std::string raised;
    using UndoRoad = TextInputTest::UndoRoad;
    static constexpr UndoRoad ByCtrlZ = TextInputTest::ByCtrlZ;
    static constexpr UndoRoad ByMenuUndo = TextInputTest::ByMenuUndo;
};

std::vector<Kind> NumberKinds()
{
    return {
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0)},
        {"float spin", editorkinds::Spin(vtFloat), Variant(7.0)},
        {"calculator", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); }, Variant(7.0)},
    };
}

std::vector<Kind> DateKinds()
{
    const Variant start = Day(2023, 1, 1);
    return {{"date editor", editorkinds::Date(ikRegExpr), start},
            {"date mask", editorkinds::Date(ikMask), start},
            {"plain date", editorkinds::Date(ikStandard), start}};
}

// A moment as the date kinds hold it: the day, and the time of day away from it (before 1899-12-30
// the day counts down, the time still counts forward into the day).
Variant Moment(int y, int m, int d, double hours)
{
    const double day = rtl::EncodeDate(y, m, d);
    return Variant::FromDate(day < 0 ? day - hours / 24 : day + hours / 24);
}

// The date and time editors, in the three input kinds, holding 2023-01-01 08:00.
std::vector<Kind> DateTimeKinds()
{
    std::vector<Kind> kinds;
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        kinds.push_back({input == ikRegExpr ? "date and time editor" : input == ikMask ? "date and time mask" : "plain date and time",
                         [input](TComponent* o) -> TcxCustomTextEdit* {
                             auto* e = new TcxDateEdit(o);
                             e->Properties()->SetInputKind(input);
                             e->Properties()->SetKind(ckDateTime);
                             return e;
                         },
                         Moment(2023, 1, 1, 8)});
    return kinds;
}

// The roads that give a text whole: the four pastes, a commit of the whole word, the program's
// Text, on the focused editor and on the shown form, and WM_SETTEXT.
struct WholeRoad {
    const char* name;
    Road road;
    TextInputTest::TextRoad userRoad;
};
const WholeRoad kWholeRoads[] = {
    {"Ctrl+V", ByCtrlV, TextInputTest::ByPaste},
    {"Shift+Insert", ByUserRoad, TextInputTest::ByShiftInsert},
    {"the middle button", ByUserRoad, TextInputTest::ByMiddleButton},
    {"the menu's 粘贴", ByUserRoad, TextInputTest::ByMenuPaste},
    {"one commit", ByUserRoad, TextInputTest::ByOneCommit},
    {"Text on the focused editor", TextOnTheFocusedEditor, TextInputTest::ByPaste},
    {"Text on the shown form", TextOnTheShownForm, TextInputTest::ByPaste},
    {"WM_SETTEXT", BySetTextMessage, TextInputTest::ByPaste},
};

// A grouped amount copied from a bill or a sheet, given whole, is that amount: the separators of
// its thousands are dropped, full-width digits and points are the ASCII ones.
TEST_F(WholeTextsOnSiblingRoadsTest, AGroupedAmountGivenWholeIsThatAmountByEveryRoad)
{
    const struct {
        const char* text;
        double amount;
    } amounts[] = {{"1,234.50", 1234.5}, {"1，234。50", 1234.5}, {"12,345", 12345}, {"１，２３４．５０", 1234.5},
                   {"1,234,567", 1234567}, {"－１２", -12}};
    for (const Kind& kind : NumberKinds())
        for (const auto& amount : amounts) {
            const std::string expected = TextInputTest::ValueShown(Variant(amount.amount));
            for (const WholeRoad& road : kWholeRoads)
                EXPECT_EQ(ValueOnly(ValueBy(kind, amount.text, road.road, road.userRoad)), expected)
                    << kind.name << " given \"" << amount.text << "\" by " << road.name;
            EXPECT_EQ(ValueDropped(kind, amount.text), expected) << kind.name << " given \"" << amount.text << "\" by a drop";
        }
}

// The dates a Chinese user writes, given whole or in pieces to every input kind, are those dates;
// a date before the year 100 is refused and the value before it kept, whatever road brought it.
TEST_F(WholeTextsOnSiblingRoadsTest, ADateAsAChineseUserWritesItIsThatDateByEveryRoad)
{
    const Variant kept = Day(2023, 1, 1);
    const struct {
        const char* text;
        Variant date;
    } dates[] = {
        {"24/3/5", Day(2024, 3, 5)},          {"24年3月5日", Day(2024, 3, 5)},       {"2024.3.5", Day(2024, 3, 5)},
        {"２０２４年３月５日", Day(2024, 3, 5)}, {"２０２４－０３－０５", Day(2024, 3, 5)}, {"0100-1-1", Day(100, 1, 1)},
        {"0999-12-31", Day(999, 12, 31)},     {"1000-01-01", Day(1000, 1, 1)},     {"9999-12-31", Day(9999, 12, 31)},
        {"0100年1月1日", Day(100, 1, 1)},       {"0099-12-31", kept},                {"0001-01-01", kept},
    };
    for (const Kind& kind : DateKinds())
        for (const auto& date : dates) {
            const std::string expected = TextInputTest::ValueShown(date.date);
            for (const WholeRoad& road : kWholeRoads)
                EXPECT_EQ(ValueOnly(ValueBy(kind, date.text, road.road, road.userRoad)), expected)
                    << kind.name << " given \"" << date.text << "\" by " << road.name;
            for (TextInputTest::TextRoad road : {TextInputTest::ByKeys, TextInputTest::ByCommitEach, TextInputTest::ByCommitWords})
                EXPECT_EQ(ValueOnly(ValueBy(kind, date.text, ByUserRoad, road)), expected)
                    << kind.name << " given \"" << date.text << "\" by " << TextInputTest::RoadName(road);
            EXPECT_EQ(ValueDropped(kind, date.text), expected) << kind.name << " given \"" << date.text << "\" by a drop";
        }
}

// A date of the first centuries the host holds, edited by a key, keeps its century: the day
// changed is that year's day; a year before 100 shown is no year another century reads, so its
// edit is refused and the value kept.
TEST_F(WholeTextsOnSiblingRoadsTest, ADayEditedInADateOfTheFirstCenturiesKeepsItsYear)
{
    const struct {
        Variant held;
        const char* typed;
        Variant stored;
    } rows[] = {{Day(100, 1, 10), "1", Day(100, 1, 11)},
                {Day(999, 12, 30), "1", Day(999, 12, 31)},
                {Day(1, 1, 1), "2", Day(1, 1, 1)},
                {Day(99, 12, 30), "1", Day(99, 12, 30)}};
    for (const Kind& kind : DateKinds())
        for (const auto& row : rows) {
            TcxCustomTextEdit* e = kind.make(form);
            e->SetEditValue(row.held);
            Place(e, 10);
            Focus(e);
            const std::string before = FieldText(e);
            Key(e, Qt::Key_End);
            Key(e, Qt::Key_Backspace);
            Type(e, row.typed);
            const std::string edited = FieldText(e);
            Leave(e);
            EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(row.stored))
                << kind.name << " holding " << TextInputTest::ValueShown(row.held) << ", shown \"" << before
                << "\", its last digit made " << row.typed << " (\"" << edited << "\")";
            shown.clear();
            e->Free();
        }
}

// A word an input method commits only after the focus left the field it was composed in goes into
// that field where its caret was, and is its value, in every kind that takes typed text.
TEST_F(WholeTextsOnSiblingRoadsTest, AWordCommittedAfterTheFocusLeftIsTheValueOfEveryKind)
{
    const struct {
        Kind kind;
        const char* word;
        Variant stored;
    } rows[] = {
        {{"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, Variant(std::string("ab"))},
         "电表", Variant(std::string("电表ab"))},
        {{"button editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxButtonEdit(o); },
          Variant(std::string("ab"))},
         "电表", Variant(std::string("电表ab"))},
        {{"combo box", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, Variant(std::string("ab"))},
         "电表", Variant(std::string("电表ab"))},
        {{"mask [0-9]{2,6}", editorkinds::Mask(emkRegExpr, "[0-9]{2,6}"), Variant(std::string("12"))}, "３４",
         Variant(std::string("3412"))},
        {{"spin", editorkinds::Spin(vtInt), Variant(12)}, "34", Variant(3412)},
        {{"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(12.0)}, "34",
         Variant(3412.0)},
        {{"calculator", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); }, Variant(12.0)}, "34",
         Variant(3412.0)},
        {{"plain date", editorkinds::Date(ikStandard), Day(2024, 3, 1)}, "2024-3-15", Day(2024, 3, 15)},
        {{"date editor", editorkinds::Date(ikRegExpr), Day(2024, 3, 1)}, "2024-3-15", Day(2024, 3, 15)},
        {{"date mask", editorkinds::Date(ikMask), Day(2024, 3, 1)}, "2024-03-15", Day(2024, 3, 15)},
    };
    for (const auto& row : rows) {
        TcxCustomTextEdit* e = row.kind.make(form);
        e->SetEditValue(row.kind.value);
        Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
        Focus(e);
        // A date is given whole over the selected text; every other word goes before the text.
        if (dynamic_cast<TcxDateEdit*>(e))
            Key(e, Qt::Key_A, Qt::ControlModifier);
        else
            Key(e, Qt::Key_Home);
        const QPointer<QWidget> field = Field(e);
        {
            TestInputMethod im(TestInputMethod::DropsLater);
            im.Compose(QString::fromUtf8("x"));
            Click(other, CharPoint(other, 0));
            ASSERT_TRUE(other->InnerEdit()->GetControl()->Focused()) << row.kind.name;
            im.CommitLate(field, QString::fromUtf8(row.word));
        }
        const std::string shownThen = FieldText(e);
        Leave(e);
        EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(row.stored))
            << row.kind.name << " given \"" << row.word << "\" late (the field showed \"" << shownThen << "\")";
        EXPECT_EQ(FieldText(other), "") << row.kind.name;
        shown.clear();
        e->Free();
    }
}

// Every change a user makes to a part of the text is one step that Ctrl+Z and the menu's 撤消 take
// back: the part selected and replaced by every paste road, a commit or a drop, cut or deleted by
// the keys and the menu.
TEST_F(WholeTextsOnSiblingRoadsTest, EveryChangeOfAPartIsOneStepForEitherUndo)
{
    const std::vector<Kind> kinds = {
        {"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); },
         Variant(std::string("电表读数"))},
        {"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, Variant(std::string("电表读数"))},
        {"button editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxButtonEdit(o); },
         Variant(std::string("电表读数"))},
        {"hyperlink editor",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxHyperLinkEdit(o);
             e->Properties()->SetUsePrefix(upNever);
             return e;
         },
         Variant(std::string("电表读数"))},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(1234.0)},
        {"spin", editorkinds::Spin(vtInt), Variant(1234)},
    };
    struct Change {
        const char* name;
        std::function<void(WholeTextsOnSiblingRoadsTest*, TcxCustomTextEdit*, const QString&)> make;
    };
    const auto by = [](TextInputTest::TextRoad road) {
        return [road](WholeTextsOnSiblingRoadsTest*, TcxCustomTextEdit* e, const QString& word) {
            TextInputTest::Give(e, word, road);
        };
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods) {
        return [k, mods](WholeTextsOnSiblingRoadsTest*, TcxCustomTextEdit* e, const QString&) { Key(e, k, mods); };
    };
    const auto menu = [](const char* caption) {
        return [caption](WholeTextsOnSiblingRoadsTest*, TcxCustomTextEdit* e, const QString&) {
            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, caption)) << "no " << caption << " to choose";
        };
    };
    const Change changes[] = {
        {"Ctrl+V", by(TextInputTest::ByPaste)},
        {"Shift+Insert", by(TextInputTest::ByShiftInsert)},
        {"the middle button", by(TextInputTest::ByMiddleButton)},
        {"the menu's 粘贴", by(TextInputTest::ByMenuPaste)},
        {"one commit", by(TextInputTest::ByOneCommit)},
        {"keys", by(TextInputTest::ByKeys)},
        {"Ctrl+X", key(Qt::Key_X, Qt::ControlModifier)},
        {"Shift+Delete", key(Qt::Key_Delete, Qt::ShiftModifier)},
        {"Delete", key(Qt::Key_Delete, Qt::NoModifier)},
        {"the menu's 剪切", menu("剪切(&T)")},
        {"the menu's 删除", menu("删除(&D)")},
        {"a drop at the start",
         [this](WholeTextsOnSiblingRoadsTest*, TcxCustomTextEdit* e, const QString& word) { Drop(e, word.toStdString()); }},
    };
    for (const Kind& kind : kinds)
        for (const Change& change : changes)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
                Focus(e);
                Key(e, Qt::Key_End);
                Key(e, Qt::Key_Left, Qt::ShiftModifier);
                const bool number = rtl::VarIsNumeric(kind.value);
                const std::string before = FieldText(e);
                change.make(this, e, QString::fromUtf8(number ? "5" : "值"));
                const std::string after = FieldText(e);
                const std::string row = std::string(kind.name) + ", the last character selected, " + change.name + ", then " +
                                        TextInputTest::UndoName(undo);
                EXPECT_NE(after, before) << row << ": nothing changed";
                TextInputTest::UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), before) << row << " (it showed \"" << after << "\")";
                shown.clear();
                e->Free();
            }
}

// A text dropped at the start of a field that holds a value goes there as Ctrl+V with the caret
// there puts it: the value is the one that paste gives.
TEST_F(WholeTextsOnSiblingRoadsTest, ATextDroppedBeforeAValueIsWhatItsPasteThereGives)
{
    std::vector<Kind> kinds = NumberKinds();
    for (const Kind& kind : DateKinds())
        kinds.push_back(kind);
    kinds.push_back({"spin", editorkinds::Spin(vtInt), Variant(7)});
    for (const Kind& kind : kinds)
        for (const char* given : {"1,234.50", "12,345", "－５", "１２", "2024-", "24/3/5", "电表"}) {
            std::string seen[2];
            for (int dropped = 0; dropped < 2; ++dropped) {
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10);
                Focus(e);
                Key(e, Qt::Key_Home);
                if (dropped)
                    Drop(e, given);
                else
                    Paste(e, QString::fromUtf8(given));
                seen[dropped] = FieldText(e);
                Leave(e);
                seen[dropped] += " stored " + TextInputTest::ValueShown(e->EditValue());
                shown.clear();
                e->Free();
            }
            EXPECT_EQ(seen[1], seen[0]) << kind.name << " given \"" << given << "\" at its start by a drop (right) and Ctrl+V";
        }
}

// A shown, focused memo whose bars and wrap the program changes again and again shows each bar
// where its settings put it, drawn there, and none where they put none.
TEST_F(WholeTextsOnSiblingRoadsTest, AShownMemosBarsFollowEveryChangeOfItsSettings)
{
    auto* memo = Place(new TcxMemo(form), 10, 120);
    memo->SetEditValue(Variant(MemoLinesToScroll()));
    Focus(memo);
    const struct {
        TScrollStyle bars;
        bool wrap;
    } steps[] = {{ssBoth, false}, {ssNone, false}, {ssVertical, false}, {ssBoth, true},   {ssHorizontal, false},
                 {ssNone, true},  {ssBoth, false}, {ssVertical, true},  {ssBoth, false}};
    int n = 0;
    for (const auto& step : steps) {
        const bool vertical = step.bars == ssBoth || step.bars == ssVertical;
        const bool horizontal = step.bars == ssBoth || step.bars == ssHorizontal;
        ExpectTheMemosBars(memo, form, step.bars, step.wrap, vertical, horizontal, "step " + std::to_string(n++));
    }
    memo->Free();
}

// The popup editor, with no control lent to it, takes a text as the text editor does: every road
// stores what Ctrl+V stores, and one Ctrl+Z gives the text before back.
TEST_F(WholeTextsOnSiblingRoadsTest, APopupEditorWithoutAPanelTakesATextAlikeByEveryRoad)
{
    const Kind kind{"popup editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxPopupEdit(o); },
                    Variant(std::string("旧值"))};
    const Kind textEditor{"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); },
                          Variant(std::string("旧值"))};
    for (const std::string& given : {std::string("电表读数"), std::string("1,234.50"), std::string("24/3/5"),
                                     std::string("12\00134"), std::string(90, '8')}) {
        const std::string reference = ValueOnly(ValueBy(kind, given.c_str(), ByCtrlV));
        EXPECT_EQ(reference, ValueOnly(ValueBy(textEditor, given.c_str(), ByCtrlV)))
            << "\"" << Escaped(given) << "\" by Ctrl+V, beside the text editor";
        for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
            EXPECT_EQ(ValueOnly(ValueBy(kind, given.c_str(), ByUserRoad, road)), reference)
                << "\"" << Escaped(given) << "\" by " << TextInputTest::RoadName(road);
            const Undone seen = GivenThenUndone(kind, given, road);
            EXPECT_EQ(seen.after, seen.before) << "\"" << Escaped(given) << "\" by " << TextInputTest::RoadName(road)
                                               << ", then Ctrl+Z";
        }
    }
}

// A day picked in the calendar of a date of the first centuries (or of the last year) is stored
// as picked, and leaving the editor says nothing, in the three input kinds.
TEST_F(WholeTextsOnSiblingRoadsTest, ADayPickedInTheFirstCenturiesIsStoredWithoutAWord)
{
    const struct {
        Variant held, picked;
    } rows[] = {{Day(100, 1, 10), Day(100, 1, 11)}, {Day(999, 12, 30), Day(999, 12, 31)}, {Day(500, 6, 5), Day(500, 6, 6)},
                {Day(9999, 12, 30), Day(9999, 12, 31)}};
    for (const Kind& kind : DateKinds())
        for (const auto& row : rows) {
            auto* e = static_cast<TcxDateEdit*>(kind.make(form));
            e->SetEditValue(row.held);
            Place(e, 10);
            Focus(e);
            Key(e, Qt::Key_F4);
            SpinUntil([&] { return e->DroppedDown() && e->Calendar() && e->Calendar()->Showing(); });
            ASSERT_TRUE(e->DroppedDown()) << kind.name;
            QTest::keyClick(e->Calendar()->Peer(), Qt::Key_Right);
            QTest::keyClick(e->Calendar()->Peer(), Qt::Key_Return);
            vcl::DrainPostedMessages();
            SpinUntil([&] { return !e->DroppedDown(); });
            const std::string picked = FieldText(e);
            raised.clear();
            Leave(e);
            EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(row.picked))
                << kind.name << " holding " << TextInputTest::ValueShown(row.held) << ", the next day picked (\"" << picked
                << "\")";
            EXPECT_EQ(raised, "") << kind.name << " holding " << TextInputTest::ValueShown(row.held);
            EXPECT_EQ(shown, std::vector<std::string>{}) << kind.name << " holding " << TextInputTest::ValueShown(row.held);
            shown.clear();
            e->Free();
        }
}

// A cell copied from a sheet comes with its line break (and a row of cells with tabs between):
// such a text given whole is one value by every road that gives it whole, as the table of texts
// is: a drop, every paste, a commit and the program's Text.
TEST_F(WholeTextsOnSiblingRoadsTest, ATextCopiedFromASheetIsOneValueByEveryWholeRoad)
{
    std::vector<Kind> kinds = NumberKinds();
    for (const Kind& kind : DateKinds())
        kinds.push_back(kind);
    kinds.push_back({"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); },
                     Variant(std::string("旧值"))});
    for (const Kind& kind : kinds)
        for (const char* given : {"1,234.50\r\n", "2024-3-5\r\n", " 1,234.50 ", "1,234.50\t电表\r\n"}) {
            const std::string reference = ValueOnly(ValueBy(kind, given, ByCtrlV));
            for (const WholeRoad& road : kWholeRoads)
                EXPECT_EQ(ValueOnly(ValueBy(kind, given, road.road, road.userRoad)), reference)
                    << kind.name << " given \"" << Escaped(given) << "\" by " << road.name;
            EXPECT_EQ(ValueDropped(kind, given), ValueDropped(kind, given, false))
                << kind.name << " given \"" << Escaped(given) << "\" by a drop and by Ctrl+V into the emptied field";
        }
}

// What a user copies out of a focused field (Ctrl+A, Ctrl+C) and pastes into another field of the
// same kind is the value it came from, every kind and every year, the amounts shown with their
// thousands too.
TEST_F(WholeTextsOnSiblingRoadsTest, ATextCopiedOutOfAFieldAndPastedIntoAnotherIsItsValue)
{
    const auto grouped = [](TComponent* o) -> TcxCustomTextEdit* {
        auto* e = new TcxCurrencyEdit(o);
        e->Properties()->SetUseThousandSeparator(true);
        return e;
    };
    std::vector<std::pair<Kind, Variant>> rows;
    for (const Kind& kind : DateKinds())
        for (const Variant& day : {Day(100, 1, 10), Day(999, 12, 31), Day(1000, 1, 1), Day(9999, 12, 31), Day(2024, 3, 5)})
            rows.push_back({kind, day});
    for (const Kind& kind : DateTimeKinds())
        for (const Variant& at : {Moment(100, 1, 10, 18), Moment(2024, 3, 5, 12)})
            rows.push_back({kind, at});
    for (const Kind& kind : NumberKinds())
        rows.push_back({kind, Variant(-1234567.25)});
    rows.push_back({Kind{"currency showing thousands", grouped, Variant()}, Variant(-1234567.25)});
    for (const auto& [kind, value] : rows) {
        TcxCustomTextEdit* from = kind.make(form);
        from->SetEditValue(value);
        Place(from, 10);
        TcxCustomTextEdit* to = kind.make(form);
        to->SetEditValue(rtl::VarType(value) == rtl::varDate ? Day(2023, 1, 1) : Variant(7.0));
        Place(to, 40);
        Focus(from);
        Key(from, Qt::Key_A, Qt::ControlModifier);
        Key(from, Qt::Key_C, Qt::ControlModifier);
        const std::string copied = Clipboard()->AsText();
        Focus(to);
        Key(to, Qt::Key_A, Qt::ControlModifier);
        Key(to, Qt::Key_V, Qt::ControlModifier, "v");
        Leave(to);
        EXPECT_EQ(TextInputTest::ValueShown(to->EditValue()), TextInputTest::ValueShown(value))
            << kind.name << ": \"" << copied << "\" copied and pasted";
        shown.clear();
        from->Free();
        to->Free();
    }
}

struct MomentRow {
    const char* text;
    Variant moment;
};
std::vector<MomentRow> Moments()
{
    return {{"0100-1-10 18:00", Moment(100, 1, 10, 18)},     {"24/3/5 12:30", Moment(2024, 3, 5, 12.5)},
            {"2024年3月5日 12:30", Moment(2024, 3, 5, 12.5)}, {"9999-12-31 23:00", Moment(9999, 12, 31, 23)},
            {"0099-12-31 10:00", Moment(2023, 1, 1, 8)}};
}

// A date with its time of day, as a Chinese user writes it (no seconds), given whole is that
// moment in the three input kinds; before the year 100 it is refused and the value kept.
TEST_F(WholeTextsOnSiblingRoadsTest, ADateAndTimeGivenWholeIsThatMoment)
{
    for (const Kind& kind : DateTimeKinds())
        for (const MomentRow& row : Moments()) {
            const std::string expected = TextInputTest::ValueShown(row.moment);
            for (const WholeRoad& road : kWholeRoads)
                EXPECT_EQ(ValueOnly(ValueBy(kind, row.text, road.road, road.userRoad)), expected)
                    << kind.name << " given \"" << row.text << "\" by " << road.name;
        }
}

// The same moments typed, or committed a character at a time, are the moments their paste reads:
// the field typed without seconds ends in the separator the expression mask writes after the
// minutes ("2024-3-5 12:30:"), or in the positional mask's blank seconds, and is that moment.
TEST_F(WholeTextsOnSiblingRoadsTest, ADateAndTimeTypedWithoutItsSecondsIsTheMomentItsPasteReads)
{
    for (const Kind& kind : DateTimeKinds())
        for (const MomentRow& row : Moments())
            for (TextInputTest::TextRoad road : {TextInputTest::ByKeys, TextInputTest::ByCommitEach})
                EXPECT_EQ(ValueOnly(ValueBy(kind, row.text, ByUserRoad, road)), TextInputTest::ValueShown(row.moment))
                    << kind.name << " given \"" << row.text << "\" by " << TextInputTest::RoadName(road);
}

// A date editor holding a date with its time of day (a value read from a date-and-time column)
// takes a new day typed, pasted or edited by a digit as that day, and keeps the time, whether
// Enter or Tab ends the edit.
class DateHoldingATimeTest : public WholeTextsOnSiblingRoadsTest {
protected:
    void ExpectOneValueTypedOrPasted(TcxInputKind input);
    void ExpectTheDayTakenAndTheTimeKept(TcxInputKind input, bool enter)
    {
        const struct {
            const char* name;
            std::function<void(TcxCustomTextEdit*)> give;
            int day;   // of March 2024, or of January 2023 for the edit of the day's digit
        } roads[] = {
            {"\"2024-3-1\" typed", [](TcxCustomTextEdit* e) { TextInputTest::Give(e, "2024-3-1", TextInputTest::ByKeys); }, 1},
            {"\"2024-3-2\" typed", [](TcxCustomTextEdit* e) { TextInputTest::Give(e, "2024-3-2", TextInputTest::ByKeys); }, 2},
            {"\"2024-3-12\" typed", [](TcxCustomTextEdit* e) { TextInputTest::Give(e, "2024-3-12", TextInputTest::ByKeys); }, 12},
            {"\"2024-03-01\" pasted", [](TcxCustomTextEdit* e) { TextInputTest::Give(e, "2024-03-01", TextInputTest::ByPaste); }, 1},
            {"\"2024-03-02\" committed", [](TcxCustomTextEdit* e) { TextInputTest::Give(e, "2024-03-02", TextInputTest::ByOneCommit); }, 2},
            {"the day's last digit made 2",
             [](TcxCustomTextEdit* e) {
                 Key(e, Qt::Key_End);
                 Key(e, Qt::Key_Backspace);
                 Type(e, "2");
             },
             -2},
        };
        for (double hours : {8.0, 20.5})
            for (const auto& road : roads) {
                if (road.day < 0 && input == ikStandard)
                    continue;   // the plain editor shows the time: its last digit is the second's
                auto* e = Place(new TcxDateEdit(form), 10);
                e->Properties()->SetInputKind(input);
                e->SetEditValue(Moment(2023, 1, 1, hours));
                Focus(e);
                if (road.day > 0)
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                road.give(e);
                const std::string field = FieldText(e);
                try {
                    Key(e, enter ? Qt::Key_Return : Qt::Key_Tab);
                    Leave(e);
                } catch (const std::exception& x) {
                    raised = x.what();
                }
                const Variant expected = road.day > 0 ? Moment(2024, 3, road.day, hours) : Moment(2023, 1, -road.day, hours);
                EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(expected))
                    << "input kind " << int(input) << " holding 2023-01-01 at " << hours << " o'clock, " << road.name
                    << " (the field showed \"" << field << "\"), then " << (enter ? "Enter" : "Tab");
                shown.clear();
                e->Free();
            }
    }
};

TEST_F(DateHoldingATimeTest, ThePlainEditorTakesTheDayAndKeepsTheTime)
{
    ExpectTheDayTakenAndTheTimeKept(ikStandard, false);
    ExpectTheDayTakenAndTheTimeKept(ikStandard, true);
}

TEST_F(DateHoldingATimeTest, EnterTakesTheDayAndKeepsTheTimeInEveryInputKind)
{
    for (TcxInputKind input : {ikRegExpr, ikMask})
        ExpectTheDayTakenAndTheTimeKept(input, true);
}

// Left by Tab (or a click elsewhere) the default editor stores what Enter stores: "2024-3-1" is the
// 1st at the kept time, never a day with the time's first digits after it (2024-03-18 for 08:00,
// 2024-03-12 for 20:30), and the day's digit edited is that day.
TEST_F(DateHoldingATimeTest, TheDefaultEditorLeftByTabTakesTheDayAndKeepsTheTime)
{
    ExpectTheDayTakenAndTheTimeKept(ikRegExpr, false);
}

// Left by Tab (or a click elsewhere) the date mask stores the day at the kept time, as Enter does;
// the value is never erased to Null by a text the mask cannot hold.
TEST_F(DateHoldingATimeTest, TheDateMaskLeftByTabTakesTheDayAndKeepsTheTime)
{
    ExpectTheDayTakenAndTheTimeKept(ikMask, false);
}

// A date with a time of day given to a date editor (a cell copied from a date-and-time column) is
// one value whether typed or pasted, Enter ending the edit.
void DateHoldingATimeTest::ExpectOneValueTypedOrPasted(TcxInputKind input)
{
    std::string seen[2];
    for (TextInputTest::TextRoad road : {TextInputTest::ByPaste, TextInputTest::ByKeys}) {
        auto* e = Place(new TcxDateEdit(form), 10);
        e->Properties()->SetInputKind(input);
        e->SetEditValue(Moment(2023, 1, 1, 8));
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        TextInputTest::Give(e, "2024-3-5 12:30", road);
        const std::string field = FieldText(e);
        Key(e, Qt::Key_Return);
        Leave(e);
        seen[road == TextInputTest::ByKeys] = TextInputTest::ValueShown(e->EditValue()) + " (shown \"" + field + "\")";
        shown.clear();
        e->Free();
    }
    EXPECT_EQ(seen[1], seen[0]) << "input kind " << int(input) << ", typed (left) and pasted";
}

TEST_F(DateHoldingATimeTest, ADateWithATimeIsOneValueTypedOrPastedInTheMaskAndThePlainEditor)
{
    ExpectOneValueTypedOrPasted(ikMask);
    ExpectOneValueTypedOrPasted(ikStandard);
}

// The default editor's date-only field takes the day of "2024-3-5 12:30" typed or pasted alike (it
// shows no time), and the value keeps its time.
TEST_F(DateHoldingATimeTest, ADateWithATimeIsOneValueTypedOrPastedInTheDefaultEditor)
{
    ExpectOneValueTypedOrPasted(ikRegExpr);
}

class FullWidthSiblingMasksTest : public FullWidthMaskTest {};

// Wherever an expression takes a digit, a point or a sign (a class of one, a literal, an
// alternation of literal digits), the full-width form a Chinese input method types stands for it.
TEST_F(FullWidthSiblingMasksTest, EveryWayAnExpressionTakesADigitPointOrSignTakesItsFullWidthForm)
{
    ExpectAsciiByEveryRoad(
        {
            {emkRegExpr, "\\d+[.]\\d", "１２。５", "12.5"},
            {emkRegExpr, "\\d+[.]\\d", "１２．５", "12.5"},
            {emkRegExpr, "\\+\\d+", "＋１２", "+12"},
            {emkRegExpr, "[-]\\d+", "－１２", "-12"},
            {emkRegExpr, "20\\d\\d", "２０２５", "2025"},
            {emkRegExpr, "(19|20)\\d\\d-(0[1-9]|1[0-2])", "２０２５－１２", "2025-12"},
            {emkRegExpr, "[0-9]+(\\.[0-9]{1,2})?", "３。１４", "3.14"},
            {emkRegExprEx, "\\d+\\.\\d\\d", "１２。５０", "12.50"},
            {emkRegExprEx, "[0-9]{4}-[0-9]{2}-[0-9]{2}", "２０２５０３０５", "2025-03-05"},
        },
        {ByKeys, ByOneCommit, ByCommitEach, ByPaste, ByMenuPaste}, -1);
}

} // namespace whole_texts_sibling_roads
