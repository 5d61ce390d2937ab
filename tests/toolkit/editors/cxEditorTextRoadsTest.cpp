// What the text editors do with a text a user gives them, by each road a text takes: every change
// is a step Ctrl+Z and the menu's 撤消 take back; an amount given whole is read whole; full-width
// digits are digits wherever an expression takes digits; a word an input method commits after the
// focus left its field is that field's value; a float that does not read falls back silently; the
// memo's bars show whatever order its settings came in.
#include "tests/toolkit/editors/FullWidthMasks.h"
#include "tests/common/Mouse.h"

#include <QImage>
#include <QWheelEvent>

using namespace cx;

namespace {

// Every kind a user types into, focused with a value and the caret where a user starts: a masked
// kind at its first position (its keys overwrite), a number with all of it selected, the others
// at the end.
enum class Kind { Text, Memo, Button, HyperLink, Mask, Time, DateMask, Date, Spin, Currency, Calc, Combo };
constexpr Kind kEveryKind[] = {Kind::Text,     Kind::Memo, Kind::Button, Kind::HyperLink, Kind::Mask, Kind::Time,
                               Kind::DateMask, Kind::Date, Kind::Spin,   Kind::Currency,  Kind::Calc, Kind::Combo};
constexpr Kind kMaskedKinds[] = {Kind::Time, Kind::DateMask, Kind::Mask};

struct KindCase {
    const char* name;
    const char* typed;   // what the user types over the value
};

KindCase CaseOf(Kind k)
{
    const KindCase cases[] = {{"text editor", "读数"},  {"memo", "读数"},        {"button editor", "读数"},
                              {"hyperlink editor", "读数"}, {"mask 0000", "5678"}, {"time", "0915"},
                              {"date mask", "24-3-5"},     {"date editor", "24-3-5"}, {"spin", "345"},
                              {"currency", "345"},         {"calculator", "345"},     {"combo", "读数"}};
    return cases[int(k)];
}

class EditorTextRoadsTest : public FullWidthMaskTest {
public:
    TcxCustomTextEdit* MakeKind(Kind kind);
};

// The editors that show their text in a field of their own, each holding 电表读数, focused, with the
// last character selected (Shift+Left from the end).
enum class Shown { Text, Memo, Button, HyperLink };

const char* NameOf(Shown k)
{
    const char* names[] = {"text editor", "memo", "button editor", "hyperlink editor"};
    return names[int(k)];
}

TcxCustomTextEdit* MakeShown(EditorTextRoadsTest& t, Shown kind)
{
    TcxCustomTextEdit* e = nullptr;
    switch (kind) {
    case Shown::Text: e = t.Place(new TcxTextEdit(t.form), 10); break;
    case Shown::Memo: e = t.Place(new TcxMemo(t.form), 10, 80); break;
    case Shown::Button: e = t.Place(new TcxButtonEdit(t.form), 10); break;
    case Shown::HyperLink: {
        auto* link = t.Place(new TcxHyperLinkEdit(t.form), 10);
        link->Properties()->SetUsePrefix(upNever);
        e = link;
        break;
    }
    }
    e->SetEditValue(Variant(std::string("电表读数")));
    t.Focus(e);
    return e;
}

// A paste by any road, a cut and the menu's 删除 each change the text by one step: one Ctrl+Z or
// one 撤消 gives the text back as it was, the replaced characters included.
TEST_F(EditorTextRoadsTest, EveryChangeIsOneStepToUndo)
{
    struct Change {
        const char* name;
        std::function<void(TcxCustomTextEdit*)> act;
        const char* changed;
    };
    const std::vector<Change> changes = {
        {"Ctrl+V", [](TcxCustomTextEdit* e) { Give(e, QString::fromUtf8("值"), ByPaste); }, "电表读值"},
        {"Shift+Insert", [](TcxCustomTextEdit* e) { Give(e, QString::fromUtf8("值"), ByShiftInsert); }, "电表读值"},
        {"the middle button", [](TcxCustomTextEdit* e) { Give(e, QString::fromUtf8("值"), ByMiddleButton); }, "电表读值"},
        {"the menu's 粘贴", [](TcxCustomTextEdit* e) { Give(e, QString::fromUtf8("值"), ByMenuPaste); }, "电表读值"},
        {"a commit", [](TcxCustomTextEdit* e) { Give(e, QString::fromUtf8("值"), ByOneCommit); }, "电表读值"},
        {"Ctrl+X", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_X, Qt::ControlModifier); }, "电表读"},
        {"the menu's 删除", [](TcxCustomTextEdit* e) { EXPECT_TRUE(ChooseInFieldMenu(e, "删除(&D)")); }, "电表读"},
    };
    for (Shown kind : {Shown::Text, Shown::Memo, Shown::Button, Shown::HyperLink})
        for (const Change& change : changes)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const std::string row = std::string(NameOf(kind)) + ", " + change.name + ", " + UndoName(undo);
                TcxCustomTextEdit* e = MakeShown(*this, kind);
                Key(e, Qt::Key_End, kind == Shown::Memo ? Qt::ControlModifier : Qt::NoModifier);
                Key(e, Qt::Key_Left, Qt::ShiftModifier);
                change.act(e);
                EXPECT_EQ(FieldText(e), change.changed) << row;
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), "电表读数") << row;
                // The text given back is the value on leaving.
                Focus(other);
                EXPECT_EQ(VarToStr(e->EditValue()), "电表读数") << row;
                e->Free();
            }
}

// A paste of the selected text over itself changes nothing the user sees, yet it is the last thing
// done: undo after it leaves the text, and does not take back the change before it.
TEST_F(EditorTextRoadsTest, UndoDoesNotReachPastAPasteThatChangedNothing)
{
    for (Shown kind : {Shown::Text, Shown::Memo, Shown::Button, Shown::HyperLink}) {
        TcxCustomTextEdit* e = MakeShown(*this, kind);
        Key(e, Qt::Key_End, kind == Shown::Memo ? Qt::ControlModifier : Qt::NoModifier);
        Key(e, Qt::Key_Left, Qt::ShiftModifier);
        Give(e, QString::fromUtf8("值"), ByPaste);
        Key(e, Qt::Key_Left, Qt::ShiftModifier);
        Give(e, QString::fromUtf8("值"), ByPaste);
        ASSERT_EQ(FieldText(e), "电表读值") << NameOf(kind);
        UndoBy(e, ByCtrlZ);
        EXPECT_EQ(FieldText(e), "电表读值") << NameOf(kind);
        e->Free();
    }
}

TcxCustomTextEdit* EditorTextRoadsTest::MakeKind(Kind kind)
{
    auto atEnd = [&, this](TcxCustomTextEdit* e) {
        e->SetEditValue(Variant(std::string("电表")));
        Focus(e);
        Key(e, Qt::Key_End, kind == Kind::Memo ? Qt::ControlModifier : Qt::NoModifier);
        return e;
    };
    auto selected = [&, this](TcxCustomTextEdit* e) {
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        return e;
    };
    switch (kind) {
    case Kind::Text: return atEnd(Place(new TcxTextEdit(form), 10));
    case Kind::Memo: return atEnd(Place(new TcxMemo(form), 10, 80));
    case Kind::Button: return atEnd(Place(new TcxButtonEdit(form), 10));
    case Kind::HyperLink: {
        auto* link = Place(new TcxHyperLinkEdit(form), 10);
        link->Properties()->SetUsePrefix(upNever);
        return atEnd(link);
    }
    case Kind::Mask: return Masked(emkStandard, "0000;1;_", "1234", 0);
    case Kind::Time: return Time(10.5);
    case Kind::DateMask: return DateMask();
    case Kind::Date: {
        auto* e = Place(new TcxDateEdit(form), 10);
        e->SetDate(rtl::EncodeDate(2024, 3, 13));
        return selected(e);
    }
    case Kind::Spin: {
        auto* e = Place(new TcxSpinEdit(form), 10);
        e->SetValue(Variant(12));
        return selected(e);
    }
    case Kind::Currency: {
        auto* e = Place(new TcxCurrencyEdit(form), 10);
        e->SetEditValue(Variant(12.0));
        return selected(e);
    }
    case Kind::Calc: {
        auto* e = Place(new TcxCalcEdit(form), 10);
        e->SetValue(12);
        return selected(e);
    }
    case Kind::Combo: return atEnd(Place(new TcxComboBox(form), 10));
    }
    return nullptr;
}

// A text given by any road (typed keys, an input method's commit whole or piecewise, a paste by
// any road) is one change: one Ctrl+Z or one 撤消 gives the text before it back, and nothing is
// left to undo or redo afterwards.
TEST_F(EditorTextRoadsTest, ATextGivenByAnyRoadIsOneStepToUndo)
{
    for (Kind kind : kEveryKind)
        for (TextRoad road : kEveryRoad)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const std::string row = std::string(CaseOf(kind).name) + ", " + RoadName(road) + ", " + UndoName(undo);
                TcxCustomTextEdit* e = MakeKind(kind);
                const std::string before = FieldText(e);
                Give(e, QString::fromUtf8(CaseOf(kind).typed), road);
                EXPECT_NE(FieldText(e), before) << row << ": the text changed nothing";
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), before) << row;
                Key(e, Qt::Key_Z, Qt::ControlModifier);
                Key(e, Qt::Key_Y, Qt::ControlModifier);
                EXPECT_EQ(FieldText(e), before) << row << ", then Ctrl+Z and Ctrl+Y";
                e->Free();
            }
}

// Typing ended by a move of the caret (Left, Home, End, a click) is still undone whole; and the
// Backspaces after typing are a step of their own.
TEST_F(EditorTextRoadsTest, TypingEndedByACaretMoveIsUndoneWhole)
{
    enum Ender { Left, Home, End, Click };
    const char* enderNames[] = {"Left", "Home", "End", "a click"};
    for (Kind kind : kMaskedKinds)
        for (Ender ender : {Left, Home, End, Click})
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const std::string row = std::string(CaseOf(kind).name) + ", " + enderNames[ender] + ", " + UndoName(undo);
                TcxCustomTextEdit* e = MakeKind(kind);
                const std::string before = FieldText(e);
                Type(e, QString::fromUtf8(CaseOf(kind).typed));
                const std::string typed = FieldText(e);
                switch (ender) {
                case Left: Key(e, Qt::Key_Left); break;
                case Home: Key(e, Qt::Key_Home); break;
                case End: Key(e, Qt::Key_End); break;
                case Click:
                    QTest::mouseClick(Field(e), Qt::LeftButton, Qt::NoModifier, CharPoint(e, 1));
                    vcl::DrainPostedMessages();
                    break;
                }
                ASSERT_EQ(FieldText(e), typed) << row;
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), before) << row;
                e->Free();
            }
    for (Kind kind : kEveryKind) {
        TcxCustomTextEdit* e = MakeKind(kind);
        Type(e, QString::fromUtf8(CaseOf(kind).typed));
        const std::string typed = FieldText(e);
        Key(e, Qt::Key_Backspace);
        Key(e, Qt::Key_Backspace);
        EXPECT_NE(FieldText(e), typed) << CaseOf(kind).name;
        Key(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FieldText(e), typed) << CaseOf(kind).name << ": Backspaces after typing undone";
        e->Free();
    }
}

// A whole text deleted (Backspace, Ctrl+X, the menu's 删除 over all of it) comes back by one undo.
TEST_F(EditorTextRoadsTest, AWholeTextDeletedComesBackByUndo)
{
    enum Deleter { Backspace, CtrlX, MenuDelete };
    const char* deleterNames[] = {"Backspace", "Ctrl+X", "the menu's 删除"};
    for (Kind kind : kEveryKind)
        for (Deleter deleter : {Backspace, CtrlX, MenuDelete})
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const std::string row = std::string(CaseOf(kind).name) + ", " + deleterNames[deleter] + ", " + UndoName(undo);
                TcxCustomTextEdit* e = MakeKind(kind);
                Key(e, Qt::Key_A, Qt::ControlModifier);
                const std::string before = FieldText(e);
                switch (deleter) {
                case Backspace: Key(e, Qt::Key_Backspace); break;
                case CtrlX: Key(e, Qt::Key_X, Qt::ControlModifier); break;
                case MenuDelete: EXPECT_TRUE(ChooseInFieldMenu(e, "删除(&D)")) << row; break;
                }
                EXPECT_NE(FieldText(e), before) << row << ": nothing deleted";
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), before) << row;
                e->Free();
            }
}

// The memo keeps its view while its typing is made one step: it does not scroll as keys go in, nor
// when its menu opens afterwards.
TEST_F(EditorTextRoadsTest, TheMemoKeepsItsViewWhileTypingIsMadeOneStep)
{
    auto* memo = Place(new TcxMemo(form), 10, 80);
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第" + std::to_string(i) + "行\r\n";
    memo->SetEditValue(Variant(lines));
    Focus(memo);
    Key(memo, Qt::Key_End, Qt::ControlModifier);
    vcl::EditBox* box = static_cast<TCustomEdit*>(memo->InnerEdit()->GetControl())->Box();
    const int bottom = box->FirstVisibleLine();
    ASSERT_GT(bottom, 0);
    Type(memo, "abc");
    EXPECT_EQ(box->FirstVisibleLine(), bottom);
    box->ScrollLines(-5);
    const int scrolled = box->FirstVisibleLine();
    ASSERT_LT(scrolled, bottom);
    EXPECT_FALSE(ChooseInFieldMenu(memo, "no such item"));
    EXPECT_EQ(box->FirstVisibleLine(), scrolled);
    UndoBy(memo, ByCtrlZ);
    EXPECT_EQ(FieldText(memo), lines);
}

// A date is written in the forms users write it ("24/3/5", "24年3月5日", "2024.3.5", full-width),
// and the date editor answers a separator by writing the part before it out ("24" becomes "2024-"):
// however many writes an answer takes, every change is one step, and Ctrl+Z or 撤消 after it gives
// back a text the field showed before it (the very text before it, where the text came at once),
// by each input kind and each road.
TEST_F(EditorTextRoadsTest, EveryChangeInADateEditorUndoesToATextShownBefore)
{
    const char* const texts[] = {"24/3/5", "24年3月5日", "2024.3.5", "２４／３／５", "999-1-1"};
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        for (const char* text : texts)
            for (TextRoad road : kEveryRoad) {
                const QString t = QString::fromUtf8(text);
                // The pieces the road gives the text in: one at a time for keys and an input
                // method's characters, two for its words, all of it for the rest.
                const int step = road == ByKeys || road == ByCommitEach ? 1 : road == ByCommitWords ? 2 : int(t.size());
                // Each piece in turn is the change undone, on a field given the pieces before it.
                for (int at = 0; at < t.size(); at += step) {
                    const UndoRoad undo = at % 2 == 0 ? ByCtrlZ : ByMenuUndo;
                    const std::string row = "kind " + std::to_string(kind) + ", \"" + text + "\" by " + RoadName(road) +
                                            ", " + UndoName(undo) + " after \"" + t.mid(at, step).toStdString() + "\"";
                    auto* e = Place(new TcxDateEdit(form), 10);
                    e->Properties()->SetInputKind(kind);
                    e->SetEditValue(Variant::MakeNull());
                    Focus(e);
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                    std::vector<std::string> shownBefore = {FieldText(e)};
                    for (int i = 0; i < at; i += step) {
                        Give(e, t.mid(i, step), road);
                        shownBefore.push_back(FieldText(e));
                    }
                    Give(e, t.mid(at, step), road);
                    const std::string changed = FieldText(e);
                    UndoBy(e, undo);
                    const std::string undone = FieldText(e);
                    if (step == int(t.size()) && changed != shownBefore.back())
                        EXPECT_EQ(undone, shownBefore.back()) << row << " (changed to \"" << changed << "\")";
                    else
                        EXPECT_NE(std::find(shownBefore.begin(), shownBefore.end(), undone), shownBefore.end())
                            << row << ": \"" << changed << "\" undone to \"" << undone << "\", a text never shown";
                    e->Free();
                }
            }
}

// An amount copied from elsewhere, with its group separators, is that amount when it is given
// whole (pasted by any road, committed in one go or word by word), or it is refused whole: never a
// thousandth of itself. The stored value is the whole text read once.
TEST_F(EditorTextRoadsTest, AGroupedAmountGivenWholeIsThatAmountOrRefusedWhole)
{
    enum AmountKind { Currency, FloatSpin, Calculator };
    struct Row {
        AmountKind kind;
        const char* given;
        const char* shown;   // the field's text after it (null: as before); the value as it reads
        double stored;
    };
    const Row rows[] = {
        {Currency, "1,234.50", "1234.50", 1234.5},  {Currency, "1，234。50", "1234.50", 1234.5},
        {Currency, "12,345", "12345", 12345},       {Currency, "－1,234", "-1234", -1234},
        {FloatSpin, "12,345", "12345", 12345},      {FloatSpin, "1,234.5", "1234.5", 1234.5},
        {FloatSpin, "１２，３４５。５", "12345.5", 12345.5},
        {Calculator, "1,234.50", "1234.50", 1234.5}, {Calculator, "12,345", "12345", 12345},
        {Calculator, "－1,234", "-1234", -1234},
        // Not an amount: refused whole, the amount before stays (words committed one by one are
        // texts of their own, each taken or refused).
        {Currency, "1,2a3", nullptr, 7},            {FloatSpin, "1.2.3", nullptr, 7},
        {Calculator, "1,2a3", nullptr, 7},
    };
    const char* const kindNames[] = {"currency ", "float spin ", "calculator "};
    for (const Row& row : rows)
        for (TextRoad road : {ByOneCommit, ByCommitWords, ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste}) {
            if (!row.shown && road == ByCommitWords)
                continue;
            const std::string name = std::string(kindNames[row.kind]) + row.given + " by " + RoadName(road);
            TcxCustomTextEdit* e = nullptr;
            if (row.kind == Currency) {
                auto* amount = Place(new TcxCurrencyEdit(form), 10);
                amount->SetValue(7);
                e = amount;
            } else if (row.kind == FloatSpin) {
                auto* spin = Place(new TcxSpinEdit(form), 10);
                spin->Properties()->SetValueType(vtFloat);
                spin->SetValue(Variant(7.0));
                e = spin;
            } else {
                auto* calc = Place(new TcxCalcEdit(form), 10);
                calc->SetValue(7);
                e = calc;
            }
            Focus(e);
            e->SelectAll();
            const std::string before = FieldText(e);
            Give(e, QString::fromUtf8(row.given), road);
            EXPECT_EQ(FieldText(e), row.shown ? row.shown : before) << name;
            Focus(other);
            EXPECT_DOUBLE_EQ(e->EditValue().ToDouble(), row.stored) << name;
            e->Free();
        }
}

// A time copied from elsewhere and given over the whole text (pasted by any road, committed in one
// go, or set by the program on the user's behalf) is that time, as the whole text reads: "1:30" is
// 01:30, not 13:00 typed over the positions, and "下午1:30" is 13:30. One Ctrl+Z gives the text
// before it back.
TEST_F(EditorTextRoadsTest, ATimeGivenOverTheWholeTextIsTheTimeItReads)
{
    struct Row {
        const char* given;
        const char* shown;
    };
    const Row rows[] = {{"1:30", "01:30:00"},     {"1:30:15", "01:30:15"},  {"１：３０", "01:30:00"},
                        {"9:5", "09:05:00"},      {"下午1:30", "13:30:00"}, {"1:30 下午", "13:30:00"},
                        {"上午12:05", "00:05:00"}};
    enum Road { OneCommit, Paste, ShiftInsert, MiddleButton, MenuPaste, ProgramsSelText, Count };
    const TextRoad roads[] = {ByOneCommit, ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste};
    for (const Row& row : rows)
        for (int road = OneCommit; road < Count; ++road) {
            const std::string name = std::string(row.given) + " by " +
                                     (road == ProgramsSelText ? "the program's SelText" : RoadName(roads[road]));
            TcxTimeEdit* e = Time(10.5);
            e->SelectAll();
            const std::string before = FieldText(e);
            if (road == ProgramsSelText)
                e->SetSelText(row.given);
            else
                Give(e, QString::fromUtf8(row.given), roads[road]);
            EXPECT_EQ(FieldText(e), row.shown) << name;
            Key(e, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(e), before) << name << ", then Ctrl+Z";
            e->Free();
        }
}

// A Chinese input method in its full-width mode types ０-９, 。, － and ：: an expression mask takes
// them wherever it takes a digit, a point, a sign or a separator, by a class, a range, a literal,
// \d or the date and time separators, typed or committed, as the ASCII characters they stand for.
TEST_F(EditorTextRoadsTest, ExpressionMasksTakeFullWidthDigitsPointsAndSigns)
{
    ExpectAsciiByEveryRoad(
        {
            {emkRegExpr, "[0-9]{4}", "２０２５", "2025"},
            {emkRegExpr, "1[3-9]\\d{9}", "１３８００１３８０００", "13800138000"},
            {emkRegExpr, "\\d+\\.\\d\\d", "１２。５０", "12.50"},
            {emkRegExprEx, "[0-9]{3}-[0-9]{2}", "１２３４５", "123-45"},
            {emkRegExpr, "\\d{3}-\\d{2}", "１２３－４５", "123-45"},
            {emkRegExpr, "[+-]?\\d+", "－４２", "-42"},
            // The date and time separators of an expression ("/" and ":", here "-" and ":") take
            // the full-width forms as the date and time editors do, and as "-" written out takes －.
            {emkRegExpr, "\\d{4}/\\d\\d", "２０２４－０３", "2024-03"},
            {emkRegExpr, "\\d\\d:\\d\\d", "０９：１５", "09:15"},
            {emkRegExpr, "[^0-9]+", "５a", "a"},   // a full-width digit is no "not a digit"
            {emkRegExpr, "[A-Z]{2}", "ＡＢ", ""},   // letters stay what they are
        },
        {ByKeys, ByOneCommit, ByCommitEach, ByPaste}, -1);
}

// A word an input method sends to a field after the focus left it (an input method that answers
// the platform's commit request late) goes into that field and is its editor's value; a click back
// into the field keeps it, and typing goes on from there.
TEST_F(EditorTextRoadsTest, AWordCommittedAfterTheFocusLeftIsTheFieldsValue)
{
    struct Row {
        const char* name;
        std::function<TcxCustomTextEdit*()> make;
        const char* committed;   // what the field shows, and its value
        int clickAt;
        const char* typed;       // after a click there and an x typed
    };
    const std::vector<Row> rows = {
        {"CCCC mask", [&] { return Masked(emkStandard, "CCCC;1;_", "abcd", 1); }, "a电表d", 3, "a电表x"},
        {"text editor",
         [&] {
             auto* e = Place(new TcxTextEdit(form), 10);
             e->SetEditValue(Variant(std::string("ab")));
             Focus(e);
             Key(e, Qt::Key_End);
             return e;
         },
         "ab电表", 4, "ab电表x"},
    };
    for (const Row& row : rows) {
        TcxCustomTextEdit* e = row.make();
        TestInputMethod im(TestInputMethod::DropsLater);
        im.Compose(QString::fromUtf8("dianbiao"));
        Click(other, CharPoint(other, 0));
        ASSERT_TRUE(other->InnerEdit()->GetControl()->Focused()) << row.name;
        Ime(e, "", QString::fromUtf8("电表"));
        EXPECT_EQ(FieldText(e), row.committed) << row.name;
        EXPECT_EQ(FieldText(other), "") << row.name;
        EXPECT_EQ(VarToStr(e->EditValue()), row.committed) << row.name;
        Click(e, CharPoint(e, row.clickAt));
        Type(e, "x");
        EXPECT_EQ(FieldText(e), row.typed) << row.name;
        e->Free();
        other->SetEditValue(Variant(std::string()));
    }
}

// A spin step is a change the user makes, by a key, a click on a button at its pixels or the wheel:
// one Ctrl+Z or one 撤消 gives back the text typed before it, and that text is the value on leaving
// (not the number the step had reached). So is a paste over the typed text.
TEST_F(EditorTextRoadsTest, ASpinStepIsOneStepToUndoAndTheTextGivenBackIsTheValue)
{
    const auto clickButton = [](TcxCustomTextEdit* e, TcxSpinEditButton button) {
        TcxCustomEditViewInfo* vi = e->EditViewInfo();
        ASSERT_EQ(vi->ButtonCount(), 2);
        testmouse::ClickHeld(e, vi->ButtonsInfo[std::size_t(button)]->Bounds);
    };
    struct Act {
        const char* name;
        std::function<void(TcxCustomTextEdit*)> act;
        const char* changed;
    };
    const Act acts[] = {
        {"Up", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Up); }, "35"},
        {"PageDown", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_PageDown); }, "24"},
        {"a click on the up button", [&](TcxCustomTextEdit* e) { clickButton(e, sebForward); }, "35"},
        {"a click on the down button", [&](TcxCustomTextEdit* e) { clickButton(e, sebBackward); }, "33"},
        {"a notch of the wheel",
         [](TcxCustomTextEdit* e) {
             const QPoint at(5, 5);
             QWidget* field = e->InnerTextEditControl()->Peer();
             QWheelEvent ev(QPointF(at), QPointF(field->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(field, &ev);
             vcl::DrainPostedMessages();
         },
         "35"},
        {"Ctrl+V", [](TcxCustomTextEdit* e) {
             e->SelectAll();
             Give(e, QStringLiteral("5"), ByPaste);
         }, "5"},
    };
    for (const Act& a : acts)
        for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
            const std::string row = std::string(a.name) + ", then " + UndoName(undo);
            TcxCustomTextEdit* e = MakeKind(Kind::Spin);
            Type(e, "34");
            ASSERT_EQ(FieldText(e), "34") << row;
            a.act(e);
            EXPECT_EQ(FieldText(e), a.changed) << row;
            UndoBy(e, undo);
            EXPECT_EQ(FieldText(e), "34") << row;
            Focus(other);
            EXPECT_EQ(VarToStr(e->EditValue()), "34") << row;
            e->Free();
        }
}

// With ExceptionOnInvalidInput False (its default) a float spin editor whose text does not read as
// a number goes back to its value when the focus leaves, without a word.
TEST_F(EditorTextRoadsTest, AnUnreadableFloatFallsBackSilentlyOnLeaving)
{
    auto* e = Place(new TcxSpinEdit(form), 10);
    e->Properties()->SetValueType(vtFloat);
    e->SetValue(Variant(7.0));
    ASSERT_FALSE(e->Properties()->ExceptionOnInvalidInput());
    Focus(e);
    e->SelectAll();
    Type(e, "1-2");
    EXPECT_EQ(FieldText(e), "1-2");
    Key(e, Qt::Key_Tab);
    EXPECT_EQ(shown, std::vector<std::string>{});   // no error box
    EXPECT_FALSE(e->InnerEdit()->GetControl()->Focused());
    EXPECT_DOUBLE_EQ(e->EditValue().ToDouble(), 7.0);
    EXPECT_EQ(FieldText(e), "7");
}

// The memo's scroll bars are drawn where they lie, whichever order its bars, its word wrap and its
// text were set in: what the form shows there is what the bars paint.
TEST_F(EditorTextRoadsTest, TheMemosBarsShowWhateverOrderItsSettingsCameIn)
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第 " + std::to_string(i) + " 行 " + std::string(60, 'w') + "\r\n";
    enum Step { Bars, Wrap, Value };
    const std::vector<std::vector<Step>> orders = {
        {Value, Bars, Wrap}, {Bars, Wrap, Value}, {Wrap, Bars, Value}, {Bars, Value, Wrap}, {Wrap, Value, Bars}};
    for (const auto& order : orders) {
        std::string name;
        for (Step s : order)
            name += s == Bars ? "bars " : s == Wrap ? "wrap " : "value ";
        auto* memo = Place(new TcxMemo(form), 10, 120);
        for (Step s : order) {
            if (s == Bars)
                memo->Properties()->SetScrollBars(ssBoth);
            else if (s == Wrap)
                memo->Properties()->SetWordWrap(false);
            else
                memo->SetEditValue(Variant(lines));
        }
        vcl::DrainPostedMessages();
        for (TcxControlScrollBar* bar : {memo->VScrollBar(), memo->HScrollBar()}) {
            ASSERT_NE(bar, nullptr) << name;
            ASSERT_TRUE(bar->Visible()) << name;
            const QImage drawn = bar->Peer()->grab().toImage();
            const QPoint at = bar->Peer()->mapTo(form->Peer(), QPoint(0, 0));
            const QImage shown = form->Peer()->grab(QRect(at, bar->Peer()->size())).toImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
                << name << (bar == memo->VScrollBar() ? "vertical" : "horizontal");
        }
        memo->Free();
    }
}

} // namespace
