// Texts and roads beside the road tables' own: amounts and dates as an input method's full-width
// character mode types them (full-width digits with the full-width "．" and "，", or with the
// ideographic stop 。), spaced and long forms; a composition ended by a click or by the field's menu,
// then undone; a number too large for an integer; the memo's bars changed after it was shown.
#include "tests/toolkit/editors/MemoBarsCheck.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include <QImage>
#include <sstream>

using namespace cx;

namespace editor_sibling_texts {

class EditorSiblingTextsTest : public TextInputTest {
public:
    using TextFamilyTest::CharPoint;
    using TextFamilyTest::Click;
    using TextFamilyTest::Key;
    using TextFamilyTest::other;
    using TextInputTest::FieldText;
    using TextFamilyTest::Type;
};

// An amount given whole in the forms an input method's full-width mode types it, or with blanks
// around it, is that amount in every number editor, by every road that gives it whole; one Ctrl+Z
// gives the text before it back.
class AmountsGivenWhole {
public:
    enum Editor { Currency, FloatSpin, IntSpin, Calc };
    struct Row {
        Editor editor;
        const char* given;
        double stored;
    };
    explicit AmountsGivenWhole(EditorSiblingTextsTest& t) : t(t) {}

    TcxCustomTextEdit* Make(Editor editor)
    {
        switch (editor) {
        case Currency: {
            auto* e = t.Place(new TcxCurrencyEdit(t.form), 10);
            e->SetValue(7);
            return e;
        }
        case FloatSpin:
        case IntSpin: {
            auto* e = t.Place(new TcxSpinEdit(t.form), 10);
            e->Properties()->SetValueType(editor == FloatSpin ? vtFloat : vtInt);
            e->SetValue(Variant(7));
            return e;
        }
        case Calc: {
            auto* e = t.Place(new TcxCalcEdit(t.form), 10);
            e->SetValue(7);
            return e;
        }
        }
        return nullptr;
    }
    static const char* NameOf(Editor editor)
    {
        const char* names[] = {"currency", "float spin", "integer spin", "calculator"};
        return names[editor];
    }
    void Check(const Row& row, TextInputTest::TextRoad road)
    {
        const std::string name = std::string(NameOf(row.editor)) + " \"" + row.given + "\" by " + TextInputTest::RoadName(road);
        TcxCustomTextEdit* e = Make(row.editor);
        t.Focus(e);
        e->SelectAll();
        const std::string before = Text(e);
        TextInputTest::Give(e, QString::fromUtf8(row.given), road);
        const std::string given = Text(e);
        EXPECT_NE(given, before) << name << ": refused";
        TextInputTest::UndoBy(e, TextInputTest::ByCtrlZ);
        EXPECT_EQ(Text(e), before) << name << ": Ctrl+Z after it";
        e->SelectAll();
        TextInputTest::Give(e, QString::fromUtf8(row.given), road);
        t.Focus(t.other);
        EXPECT_EQ(t.shown, std::vector<std::string>{}) << name;
        t.shown.clear();
        EXPECT_DOUBLE_EQ(e->EditValue().ToDouble(), row.stored) << name << ": the field had \"" << given << "\"";
        e->Free();
    }

private:
    static std::string Text(TcxCustomTextEdit* e) { return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text(); }
    EditorSiblingTextsTest& t;
};

TEST_F(EditorSiblingTextsTest, AmountsInFullWidthFormsOrWithBlanksAreThatAmountByEveryWholeRoad)
{
    using A = AmountsGivenWhole;
    const A::Row rows[] = {
        {A::Currency, "１，２３４．５０", 1234.5}, {A::FloatSpin, "１，２３４．５", 1234.5},
        {A::IntSpin, "１，２３４", 1234},         {A::Calc, "１，２３４．５", 1234.5},
        {A::Currency, " 1,234.50 ", 1234.5},      {A::IntSpin, "1,234", 1234},
        {A::Calc, "1,234.5", 1234.5},             {A::Currency, "－１，２３４．５", -1234.5},
        {A::FloatSpin, "＋１２．５", 12.5},
    };
    A amounts(*this);
    for (const A::Row& row : rows)
        for (TextRoad road : {ByOneCommit, ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste})
            amounts.Check(row, road);
}

// A date written as an input method's full-width mode types it, or in the long and slashed forms a
// Chinese user writes, is that date in every input kind of the date editor, by every road.
class DatesGiven {
public:
    explicit DatesGiven(EditorSiblingTextsTest& t) : t(t) {}
    void Check(TcxInputKind kind, const char* text, TDateTime date, TextInputTest::TextRoad road)
    {
        std::ostringstream name;
        name << "kind " << kind << " \"" << text << "\" by " << TextInputTest::RoadName(road);
        auto* e = t.Place(new TcxDateEdit(t.form), 10);
        e->Properties()->SetInputKind(kind);
        e->Properties()->SetSaveTime(false);
        e->SetDate(rtl::EncodeDate(2023, 1, 1));
        t.Focus(e);
        EditorSiblingTextsTest::Key(e, Qt::Key_A, Qt::ControlModifier);
        TextInputTest::Give(e, QString::fromUtf8(text), road);
        const std::string entered = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
        t.Focus(t.other);
        EXPECT_EQ(t.shown, std::vector<std::string>{}) << name.str() << ": the field had \"" << entered << "\"";
        t.shown.clear();
        EXPECT_DOUBLE_EQ(e->Date(), date) << name.str() << ": the field had \"" << entered << "\"";
        e->Free();
    }

private:
    EditorSiblingTextsTest& t;
};

TEST_F(EditorSiblingTextsTest, DatesInFullWidthAndLongFormsAreThatDateInEveryKindByEveryRoad)
{
    struct Row {
        const char* text;
        TDateTime date;
    };
    const Row rows[] = {
        {"２０２４。３。５", rtl::EncodeDate(2024, 3, 5)},   // full-width digits, Chinese punctuation
        {"２０２４．３．５", rtl::EncodeDate(2024, 3, 5)},   // full-width digits and stop
        {"２４年３月５日", rtl::EncodeDate(2024, 3, 5)},
        {"2024/03/05", rtl::EncodeDate(2024, 3, 5)},
        {"24.3.5", rtl::EncodeDate(2024, 3, 5)},
        {"9999年12月31日", rtl::EncodeDate(9999, 12, 31)},
        {"０１００－０１－０１", rtl::EncodeDate(100, 1, 1)},
    };
    DatesGiven dates(*this);
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        for (const Row& row : rows)
            for (TextRoad road : {ByKeys, ByOneCommit, ByCommitWords, ByPaste, ByMenuPaste})
                dates.Check(kind, row.text, row.date, road);
}

// A composition the user ends by a click in its field, or by opening the field's menu, commits its
// word; the word is one step to undo, by Ctrl+Z and by that menu's 撤消.
class CompositionEndedThenUndone {
public:
    enum Ender { ClickInTheField, TheMenu };
    explicit CompositionEndedThenUndone(EditorSiblingTextsTest& t) : t(t) {}
    TcxCustomTextEdit* Make(int kind)
    {
        TcxCustomTextEdit* e = nullptr;
        if (kind == 0)
            e = t.Place(new TcxTextEdit(t.form), 10);
        else if (kind == 1)
            e = t.Place(new TcxMemo(t.form), 10, 80);
        else
            return t.Masked(emkStandard, "CCCC;1;_", "abcd", 2);
        e->SetEditValue(Variant(std::string("abcd")));
        t.Focus(e);
        EditorSiblingTextsTest::Key(e, Qt::Key_Home);
        EditorSiblingTextsTest::Key(e, Qt::Key_Right);
        EditorSiblingTextsTest::Key(e, Qt::Key_Right);
        return e;
    }
    // The menu opened over a composition and closed without a choice leaves the word in the field.
    void CheckTheMenuCommits(int kind)
    {
        TcxCustomTextEdit* e = Make(kind);
        const std::string before = Text(e);
        TestInputMethod im(TestInputMethod::Commits);
        im.Compose(QString::fromUtf8("dianbiao"));
        EXPECT_FALSE(TextInputTest::ChooseInFieldMenu(e, "(none)"));
        EXPECT_NE(Text(e), before) << kind << ": the menu left no word";
        e->Free();
    }
    // With the menu as the ender, the undo is that menu's 撤消.
    void Check(int kind, Ender ender, TextInputTest::UndoRoad undo = TextInputTest::ByMenuUndo)
    {
        const char* kinds[] = {"text editor", "memo", "mask CCCC"};
        const std::string name = std::string(kinds[kind]) + (ender == ClickInTheField ? ", a click, " : ", the menu, ") +
                                 TextInputTest::UndoName(undo);
        TcxCustomTextEdit* e = Make(kind);
        const std::string before = Text(e);
        TestInputMethod im(TestInputMethod::Commits);
        im.Compose(QString::fromUtf8("dianbiao"));
        if (ender == ClickInTheField) {
            EditorSiblingTextsTest::Click(e, EditorSiblingTextsTest::CharPoint(e, 0));
            EXPECT_NE(Text(e), before) << name << ": no word committed";
            TextInputTest::UndoBy(e, undo);
        } else {
            // The menu the right click opens commits the word first; its 撤消 takes it back.
            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)")) << name;
        }
        EXPECT_EQ(Text(e), before) << name;
        e->Free();
    }

private:
    static std::string Text(TcxCustomTextEdit* e) { return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text(); }
    EditorSiblingTextsTest& t;
};

TEST_F(EditorSiblingTextsTest, AWordACompositionLeftOnAClickOrTheMenuIsOneStepToUndo)
{
    using C = CompositionEndedThenUndone;
    C roads(*this);
    for (int kind = 0; kind < 3; ++kind) {
        roads.Check(kind, C::ClickInTheField, ByCtrlZ);
        roads.Check(kind, C::ClickInTheField, ByMenuUndo);
        roads.CheckTheMenuCommits(kind);
        roads.Check(kind, C::TheMenu);
    }
}

// A number too large for an integer spin editor without bounds is never read as another number:
// typed or pasted, the value on leaving is the largest integer or the value before, without a word.
TEST_F(EditorSiblingTextsTest, AnIntegerTooLargeIsNeverAnotherNumber)
{
    for (TextRoad road : {ByKeys, ByPaste, ByOneCommit}) {
        auto* e = Place(new TcxSpinEdit(form), 10);
        e->Properties()->SetValueType(vtInt);
        e->SetValue(Variant(7));
        Focus(e);
        e->SelectAll();
        Give(e, QStringLiteral("99999999999"), road);
        const std::string entered = FieldText(e);
        Focus(other);
        EXPECT_EQ(shown, std::vector<std::string>{}) << RoadName(road);
        shown.clear();
        const double v = e->EditValue().ToDouble();
        EXPECT_TRUE(v == 7 || v == 2147483647.0 || v == 99999999999.0)
            << RoadName(road) << ": the field had \"" << entered << "\", stored " << v;
        e->Free();
    }
}

// The memo's bars follow its ScrollBars and WordWrap changed after it was shown with its text,
// and what the form shows where a bar lies is what the bar paints.
TEST_F(EditorSiblingTextsTest, TheMemosBarsFollowItsSettingsChangedAfterItWasShown)
{
    const std::string lines = MemoLinesToScroll();
    auto* memo = Place(new TcxMemo(form), 10, 120);
    memo->SetEditValue(Variant(lines));
    Focus(memo);
    struct Step {
        TScrollStyle bars;
        bool wrap;
        bool vertical, horizontal;   // the bars shown
    };
    const Step steps[] = {{ssBoth, false, true, true}, {ssNone, false, false, false}, {ssVertical, false, true, false},
                          {ssBoth, true, true, true},  {ssHorizontal, false, false, true}};
    for (const Step& s : steps) {
        const std::string name = "bars " + std::to_string(int(s.bars)) + ", wrap " + std::to_string(s.wrap);
        ExpectTheMemosBars(memo, form, s.bars, s.wrap, s.vertical, s.horizontal, name);
        EXPECT_EQ(FieldText(memo), lines) << name;
    }
}

// A part of a date selected by Shift+arrows (the year, the month, the day) and replaced: every road
// leaves what typed keys leave (the date stored on leaving, the message told),
// and a year written with its leading zeros is that year, one before 100 refused.
class DatePartReplaced {
public:
    struct Row {
        TcxInputKind kind;
        int from, length;   // the part selected, by Home, Right and Shift+Right
        const char* given;
        TDateTime stored;   // 0: refused, the date before kept; -1: whatever the keys leave
    };
    struct Outcome {
        std::string entered, told;
        TDateTime stored = 0;
        // The value and the word told; the text shown on the way may keep a pasted character's
        // full-width form where keys narrow it.
        bool operator==(const Outcome& o) const { return stored == o.stored && told == o.told; }
    };
    static constexpr TDateTime kBefore = 45364;   // 2024-03-13
    explicit DatePartReplaced(EditorSiblingTextsTest& t) : t(t) {}
    Outcome Give(const Row& row, TextInputTest::TextRoad road)
    {
        auto* e = t.Place(new TcxDateEdit(t.form), 10);
        e->Properties()->SetInputKind(row.kind);
        e->Properties()->SetSaveTime(false);
        e->SetDate(kBefore);
        t.Focus(e);
        EditorSiblingTextsTest::Key(e, Qt::Key_Home);
        for (int i = 0; i < row.from; ++i)
            EditorSiblingTextsTest::Key(e, Qt::Key_Right);
        for (int i = 0; i < row.length; ++i)
            EditorSiblingTextsTest::Key(e, Qt::Key_Right, Qt::ShiftModifier);
        TextInputTest::Give(e, QString::fromUtf8(row.given), road);
        Outcome o;
        o.entered = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
        // A click into another field: a refusal is told to the user, not raised to the caller.
        EditorSiblingTextsTest::Click(t.other, EditorSiblingTextsTest::CharPoint(t.other, 0));
        o.stored = e->Date();
        o.told = t.shown.empty() ? "" : t.shown[0];
        t.shown.clear();
        e->Free();
        return o;
    }
    static std::string Describe(const Outcome& o)
    {
        std::ostringstream s;
        s << "\"" << o.entered << "\", stored " << o.stored << (o.told.empty() ? "" : ", told " + o.told);
        return s.str();
    }

private:
    EditorSiblingTextsTest& t;
};

TEST_F(EditorSiblingTextsTest, APartOfADateReplacedIsWhatTypingItGivesByEveryRoad)
{
    using D = DatePartReplaced;
    const TDateTime refused = 0, asTyped = -1;
    const D::Row rows[] = {
        // The positional editor shows 2024-03-13.
        {ikMask, 0, 4, "1999", rtl::EncodeDate(1999, 3, 13)},
        {ikMask, 0, 4, "１９９９", rtl::EncodeDate(1999, 3, 13)},
        {ikMask, 0, 4, "0100", rtl::EncodeDate(100, 3, 13)},
        {ikMask, 0, 4, "0099", refused},
        {ikMask, 5, 2, "１２", asTyped},
        {ikMask, 7, 3, "05", asTyped},
        // The default editor shows 2024-3-13.
        {ikRegExpr, 0, 4, "1999", asTyped},
        {ikRegExpr, 0, 4, "０１００", asTyped},
        {ikRegExpr, 5, 1, "１２", asTyped},
        {ikRegExpr, 7, 2, "5", asTyped},
        {ikStandard, 0, 4, "０１００", rtl::EncodeDate(100, 3, 13)},
        {ikStandard, 0, 4, "0099", refused},
        {ikStandard, 5, 1, "１２", rtl::EncodeDate(2024, 12, 13)},
    };
    D dates(*this);
    for (const D::Row& row : rows) {
        std::ostringstream name;
        name << "kind " << row.kind << ", \"" << row.given << "\" over " << row.from << "+" << row.length;
        const D::Outcome typed = dates.Give(row, ByKeys);
        if (row.stored == refused) {
            EXPECT_TRUE(typed.stored == D::kBefore && !typed.told.empty()) << name.str() << ": " << D::Describe(typed);
        } else if (row.stored != asTyped) {
            EXPECT_TRUE(typed.stored == row.stored && typed.told.empty()) << name.str() << ": " << D::Describe(typed);
        }
        // (The middle button pastes where it is pressed, not over the selection.)
        for (TextRoad road : {ByOneCommit, ByCommitEach, ByCommitWords, ByPaste, ByShiftInsert, ByMenuPaste}) {
            const D::Outcome given = dates.Give(row, road);
            EXPECT_EQ(given, typed) << name.str() << " by " << RoadName(road) << ": " << D::Describe(given)
                                    << "; typed: " << D::Describe(typed);
        }
    }
}

// A value the program sets while the user edits is not the user's change: Ctrl+Z and the menu's
// 撤消 after it do not bring back the text the user typed before it, in any kind.
TEST_F(EditorSiblingTextsTest, UndoAfterTheProgramSetTheValueDoesNotBringBackTheTextTypedBefore)
{
    struct Row {
        const char* name;
        std::function<TcxCustomTextEdit*()> make;
        const char* typed;
        Variant set;
    };
    const std::vector<Row> rows = {
        {"text editor", [&] { return Place(new TcxTextEdit(form), 10); }, "ab", Variant(std::string("电表"))},
        {"memo", [&] { return Place(new TcxMemo(form), 10, 80); }, "ab", Variant(std::string("电表"))},
        {"mask CCCC", [&] { return Masked(emkStandard, "CCCC;1;_", "", 0); }, "ab", Variant(std::string("电表读数"))},
        {"spin", [&] { return Place(new TcxSpinEdit(form), 10); }, "12", Variant(34)},
        {"currency", [&] { return Place(new TcxCurrencyEdit(form), 10); }, "12", Variant(34.0)},
        {"date", [&] { return Place(new TcxDateEdit(form), 10); }, "24-3-5", Variant::FromDate(rtl::EncodeDate(2020, 1, 2))},
    };
    for (const Row& row : rows)
        for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
            const std::string name = std::string(row.name) + ", " + UndoName(undo);
            TcxCustomTextEdit* e = row.make();
            Focus(e);
            e->SelectAll();
            Type(e, QString::fromUtf8(row.typed));
            const std::string typed = FieldText(e);
            e->SetEditValue(row.set);
            vcl::DrainPostedMessages();
            const std::string set = FieldText(e);
            ASSERT_NE(set, typed) << name;
            // The menu's 撤消 may be greyed: there is nothing of the user's to take back.
            if (undo == ByCtrlZ)
                Key(e, Qt::Key_Z, Qt::ControlModifier);
            else
                ChooseInFieldMenu(e, "撤消(&U)");
            EXPECT_NE(FieldText(e), typed) << name << ": the typed text came back over the program's value";
            e->Free();
        }
}

// A text of two lines (CR LF or LF alone, as other programs put them on the clipboard) goes into an
// editor the same way by every road a text comes whole (a paste by each road, a commit, the
// program's SelText): one text, one value, in a one-line editor and in the memo.
class TwoLinesGiven {
public:
    explicit TwoLinesGiven(EditorSiblingTextsTest& t) : t(t) {}
    enum Kind { Text, Memo, Mask, Combo, ButtonEdit };
    enum Road { Paste, ShiftInsert, MiddleButton, MenuPaste, OneCommit, ProgramSelText };
    static const char* NameOf(Kind kind)
    {
        const char* names[] = {"text editor", "memo", "masked text", "combo", "button edit"};
        return names[kind];
    }
    static const char* NameOf(Road road)
    {
        const char* names[] = {"Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴", "one commit",
                               "the program's SelText"};
        return names[road];
    }
    std::string Stored(Kind kind, const QString& lines, Road road)
    {
        TcxCustomTextEdit* e = Make(kind);
        if (road == ProgramSelText) {
            e->SetSelText(lines.toStdString());
        } else {
            t.Focus(e);
            const TextInputTest::TextRoad roads[] = {TextInputTest::ByPaste, TextInputTest::ByShiftInsert,
                                                     TextInputTest::ByMiddleButton, TextInputTest::ByMenuPaste,
                                                     TextInputTest::ByOneCommit};
            TextInputTest::Give(e, lines, roads[road]);
        }
        t.Focus(t.other);
        const std::string stored = VarToStr(e->EditValue());
        e->Free();
        return stored;
    }

private:
    TcxCustomTextEdit* Make(Kind kind)
    {
        switch (kind) {
        case Text: return t.Place(new TcxTextEdit(t.form), 10);
        case Memo: return t.Place(new TcxMemo(t.form), 10, 80);
        case Mask: return t.Masked(emkRegExpr, "[^0-9]+", "", -1);
        case Combo: return t.Place(new TcxComboBox(t.form), 10);
        case ButtonEdit: return t.Place(new TcxButtonEdit(t.form), 10);
        }
        return nullptr;
    }
    EditorSiblingTextsTest& t;
};

// A memo keeps the line break of a text of two lines, an editor of one line its first line (as
// its field pastes it), whichever road gives the text.
TEST_F(EditorSiblingTextsTest, TwoLinesGivenAreOneTextByEveryRoad)
{
    using G = TwoLinesGiven;
    G given(*this);
    for (G::Kind kind : {G::Text, G::Memo, G::Mask, G::Combo, G::ButtonEdit})
        for (const char* text : {"电表\r\n读数", "电表\n读数"}) {
            const QString lines = QString::fromUtf8(text);
            const std::string reference = given.Stored(kind, lines, G::Paste);
            EXPECT_EQ(reference, kind == G::Memo ? "电表\r\n读数" : "电表") << G::NameOf(kind);
            for (G::Road road : {G::ShiftInsert, G::MiddleButton, G::MenuPaste, G::OneCommit, G::ProgramSelText})
                EXPECT_EQ(given.Stored(kind, lines, road), reference)
                    << G::NameOf(kind) << ", " << (lines.contains('\r') ? "CR LF" : "LF") << ", " << G::NameOf(road);
        }
}

// The texts other programs put on the clipboard and an input method may commit at once beside the
// two lines above: a CR alone, a break at the start or the end, three lines, a tab, and more than
// the editor's MaxLength, in every kind that takes a text whole, by every road that gives it whole,
// focused or by the program's SelText. Each road stores what the whole text read once gives (a
// one-line kind its first line, a memo its breaks as CR LF and its tabs where it wants them), and
// one Ctrl+Z after a user's road gives the text before it back. An input method's words are texts
// of their own: they store what the same words pasted one after another store.
class OneTextByEveryWholeRoad {
public:
    enum Kind { Text, Memo, MemoWithTabs, Mask, Combo, HyperLink, TextOfThree, MemoOfSix, Currency, Spin, Date };
    enum Road { Paste, ShiftInsert, MiddleButton, MenuPaste, OneCommit, CommitWords, FocusedSelText, ProgramSelText,
                BeforeAWindow, PastedWords, Keys };
    static constexpr Road kWholeRoads[] = {Paste,     ShiftInsert,    MiddleButton,   MenuPaste,
                                           OneCommit, FocusedSelText, ProgramSelText, BeforeAWindow};
    struct Row {
        Kind kind;
        const char* given;
        const char* stored;
    };
    explicit OneTextByEveryWholeRoad(EditorSiblingTextsTest& t) : t(t) {}
    static const char* NameOf(Kind kind)
    {
        const char* names[] = {"text editor", "memo",        "memo wanting tabs", "masked text", "combo",   "hyperlink",
                               "text of 3",   "memo of 6",   "currency",          "spin",        "date"};
        return names[kind];
    }
    static const char* NameOf(Road road)
    {
        const char* names[] = {"Ctrl+V",         "Shift+Insert",    "the middle button",    "the menu's 粘贴",
                               "one commit",     "a commit a word", "SelText in the field", "the program's SelText",
                               "SelText before a window", "words pasted",      "keys"};
        return names[road];
    }
    static std::string Escaped(const std::string& s)
    {
        std::string out;
        for (char c : s)
            out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
        return out;
    }
    static std::string RowName(const Row& row, Road road)
    {
        return std::string(NameOf(row.kind)) + ", \"" + Escaped(row.given) + "\" by " + NameOf(road);
    }
    // The value the road stores (escaped), the text before it checked to come back by one Ctrl+Z.
    std::string Stored(const Row& row, Road road)
    {
        const QString given = QString::fromUtf8(row.given);
        TcxCustomTextEdit* e = Make(row.kind);
        std::string entered;
        if (road == BeforeAWindow) {
            e->SelectAll();
            e->SetSelText(row.given);
            t.Place(e, 10, IsMemo(row.kind) ? 80 : 24);
        } else if (road == ProgramSelText) {
            t.Place(e, 10, IsMemo(row.kind) ? 80 : 24);
            e->SetSelText(row.given);
        } else {
            t.Place(e, 10, IsMemo(row.kind) ? 80 : 24);
            t.Focus(e);
            const std::string before = EditorSiblingTextsTest::FieldText(e);
            Give(e, given, road);
            entered = EditorSiblingTextsTest::FieldText(e);
            if (road != FocusedSelText && road != CommitWords && road != PastedWords && road != Keys) {
                TextInputTest::UndoBy(e, TextInputTest::ByCtrlZ);
                EXPECT_EQ(EditorSiblingTextsTest::FieldText(e), before)
                    << RowName(row, road) << ": Ctrl+Z after \"" << Escaped(entered) << "\"";
                e->SelectAll();
                Give(e, given, road);
            }
        }
        t.Focus(t.other);
        t.shown.clear();
        const std::string stored = Escaped(VarToStr(e->EditValue()));
        e->Free();
        return stored;
    }

private:
    static void Give(TcxCustomTextEdit* e, const QString& text, Road road)
    {
        if (road == FocusedSelText) {
            e->SetSelText(text.toStdString());
        } else if (road == Keys) {
            // A line break is the Enter key, a tab the Tab key, every other character its key.
            for (int i = 0; i < text.size(); ++i)
                if (text[i] == u'\r' || text[i] == u'\n') {
                    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
                        EditorSiblingTextsTest::Key(e, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                } else if (text[i] == u'\t') {
                    EditorSiblingTextsTest::Key(e, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                } else {
                    EditorSiblingTextsTest::Type(e, text.mid(i, 1));
                }
        } else if (road == PastedWords) {
            for (int i = 0; i < text.size(); i += 2)
                TextInputTest::Give(e, text.mid(i, 2), TextInputTest::ByPaste);
        } else {
            const TextInputTest::TextRoad roads[] = {TextInputTest::ByPaste,        TextInputTest::ByShiftInsert,
                                                     TextInputTest::ByMiddleButton, TextInputTest::ByMenuPaste,
                                                     TextInputTest::ByOneCommit,    TextInputTest::ByCommitWords};
            TextInputTest::Give(e, text, roads[road]);
        }
    }

public:
    static bool IsMemo(Kind kind) { return kind == Memo || kind == MemoWithTabs || kind == MemoOfSix; }

private:
    // The editor of the kind, owned by the form and on none yet.
    TcxCustomTextEdit* Make(Kind kind)
    {
        switch (kind) {
        case Text: return new TcxTextEdit(t.form);
        case Memo:
        case MemoWithTabs:
        case MemoOfSix: {
            auto* memo = new TcxMemo(t.form);
            memo->Properties()->SetWantTabs(kind == MemoWithTabs);
            if (kind == MemoOfSix)
                memo->Properties()->SetMaxLength(6);
            return memo;
        }
        case Mask: {
            auto* e = new TcxMaskEdit(t.form);
            e->Properties()->SetMaskKind(emkRegExpr);
            e->Properties()->SetEditMask("[^0-9]+");
            return e;
        }
        case Combo: return new TcxComboBox(t.form);
        case HyperLink: {
            auto* link = new TcxHyperLinkEdit(t.form);
            link->Properties()->SetUsePrefix(upNever);
            return link;
        }
        case TextOfThree: {
            auto* e = new TcxTextEdit(t.form);
            e->Properties()->SetMaxLength(3);
            return e;
        }
        case Currency: return new TcxCurrencyEdit(t.form);
        case Spin: {
            auto* e = new TcxSpinEdit(t.form);
            e->Properties()->SetValueType(vtFloat);
            return e;
        }
        case Date: {
            auto* e = new TcxDateEdit(t.form);
            e->Properties()->SetSaveTime(false);
            return e;
        }
        }
        return nullptr;
    }
    EditorSiblingTextsTest& t;
};

TEST_F(EditorSiblingTextsTest, TextsWithBreaksTabsOrOverTheLimitAreOneValueByEveryWholeRoad)
{
    using O = OneTextByEveryWholeRoad;
    const O::Row rows[] = {
        {O::Text, "电表\r读数", "电表"},          {O::Memo, "电表\r读数", "电表\r\n读数"},
        {O::Text, "电表\r\n", "电表"},           {O::Memo, "电表\r\n", "电表\r\n"},
        {O::Text, "\r\n读数", ""},              {O::Memo, "\r\n读数", "\r\n读数"},
        {O::Combo, "甲\r\n乙\r\n丙", "甲"},      {O::Memo, "甲\n乙\n丙", "甲\r\n乙\r\n丙"},
        {O::HyperLink, "电表\r\n读数", "电表"},   {O::Mask, "电表\r读数", "电表"},
        {O::Text, "电表\t读数", "电表读数"},       {O::Mask, "电表\t读数", "电表读数"},
        {O::Memo, "电表\t读数", "电表读数"},       {O::MemoWithTabs, "电表\t读数", "电表\t读数"},
        {O::TextOfThree, "电表读数", "电表读"},     {O::MemoOfSix, "电表读数甲乙丙", "电表读数甲乙"},     {O::TextOfThree, "电表读数\r\n甲", "电表读"},
        {O::MemoOfSix, "电表\r\n读数甲乙", "电表\r\n读数"},
        {O::Currency, "1,234.50\r\n元", "1234.5"}, {O::Spin, "1,234.5\r\n", "1234.5"},
        {O::Date, "2024-3-5\r\n下午", "2024-3-5"},
    };
    O roads(*this);
    for (const O::Row& row : rows) {
        for (O::Road road : O::kWholeRoads) {
            // The program's SelText outside the field is no user's typing: no limit a user types
            // under cuts it.
            if ((road == O::ProgramSelText || road == O::BeforeAWindow) && (row.kind == O::TextOfThree || row.kind == O::MemoOfSix))
                continue;
            // The memo's commits of a tab are checked below.
            if (road == O::OneCommit && row.kind == O::MemoWithTabs)
                continue;
            EXPECT_EQ(roads.Stored(row, road), O::Escaped(row.stored)) << O::RowName(row, road);
        }
        // Typed, a memo's line break is its Enter and its tab a Tab where it wants one; a one-line
        // kind's Enter and Tab are no characters of its text.
        const std::string given = row.given;
        const bool controls = given.find_first_of("\r\n\t") != std::string::npos;
        // (The Tab key in a memo that wants tabs is checked below.)
        if (!controls || (O::IsMemo(row.kind) && given.find('\t') == std::string::npos)) {
            EXPECT_EQ(roads.Stored(row, O::Keys), O::Escaped(row.stored)) << O::RowName(row, O::Keys);
        }
        // The memo's words without a character of their own are checked below.
        if (row.kind != O::MemoWithTabs && row.kind != O::MemoOfSix && (row.kind != O::Memo || std::string(row.given).find("\r\n") == std::string::npos)) {
            EXPECT_EQ(roads.Stored(row, O::CommitWords), roads.Stored(row, O::PastedWords)) << O::RowName(row, O::CommitWords);
        }
    }
}

// A memo that wants tabs takes the Tab key as a character of its text, as it takes a pasted tab:
// the focus stays in the memo, the keys after it go on into the memo, and the value on leaving is
// the text shown. Shift+Tab and Ctrl+Tab still leave it, typing nothing; a memo that wants no tabs
// is left by the Tab key, typing nothing.
class TabKeyInAMemo {
public:
    explicit TabKeyInAMemo(EditorSiblingTextsTest& t) : t(t) {}
    void Check(bool wantTabs, bool wrap, Qt::KeyboardModifiers modifiers)
    {
        const bool typed = wantTabs && modifiers == Qt::NoModifier;
        name = std::string(wantTabs ? "tabs" : "no tabs") + (wrap ? ", word wrap" : ", no word wrap") +
               (modifiers & Qt::ShiftModifier ? ", Shift" : "") + (modifiers & Qt::ControlModifier ? ", Ctrl" : "");
        auto* memo = t.Place(new TcxMemo(t.form), 10, 80);
        memo->Properties()->SetWantTabs(wantTabs);
        memo->Properties()->SetWordWrap(wrap);
        t.Focus(memo);
        EditorSiblingTextsTest::Type(memo, "ab");
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr) << name;
        QTest::keyClick(field, Qt::Key_Tab, modifiers);
        vcl::DrainPostedMessages();
        if (typed)
            GoesOnTyping(memo, field);
        else
            HasLeft(memo, field);
        memo->Free();
    }

private:
    void GoesOnTyping(TcxMemo* memo, QWidget* field)
    {
        EXPECT_EQ(QApplication::focusWidget(), field) << name << ": the Tab moved the focus";
        if (QWidget* now = QApplication::focusWidget())
            QTest::keyClicks(now, "cd");
        vcl::DrainPostedMessages();
        EXPECT_EQ(EditorSiblingTextsTest::FieldText(memo), "ab\tcd") << name;
        t.Focus(t.other);
        EXPECT_EQ(VarToStr(memo->EditValue()), EditorSiblingTextsTest::FieldText(memo)) << name << ": the value is not the text shown";
    }
    void HasLeft(TcxMemo* memo, QWidget* field)
    {
        EXPECT_NE(QApplication::focusWidget(), field) << name << ": the focus stayed";
        EXPECT_EQ(EditorSiblingTextsTest::FieldText(memo), "ab") << name;
        EXPECT_EQ(VarToStr(memo->EditValue()), "ab") << name;
    }
    EditorSiblingTextsTest& t;
    std::string name;
};

TEST_F(EditorSiblingTextsTest, TheTabKeyTypesATabInAMemoThatWantsTabs)
{
    TabKeyInAMemo tab(*this);
    for (bool wrap : {false, true}) {
        tab.Check(true, wrap, Qt::NoModifier);
        tab.Check(true, wrap, Qt::ShiftModifier);
        tab.Check(true, wrap, Qt::ControlModifier);
        tab.Check(false, wrap, Qt::NoModifier);
    }
}

// A memo given a text by an input method keeps what the same text pasted keeps: a tab where the
// memo wants tabs (a Tab key types one there), and a line break committed as a word of its own
// (the memo's Enter types one). The commit drops both before the memo judges the text.
TEST_F(EditorSiblingTextsTest, AMemoKeepsTheTabsAndBreaksAnInputMethodCommits)
{
    using O = OneTextByEveryWholeRoad;
    const O::Row rows[] = {
        {O::MemoWithTabs, "电表\t读数", "电表\t读数"},
        {O::Memo, "电表\r\n", "电表\r\n"},
        {O::MemoOfSix, "电表\r\n读数甲乙", "电表\r\n读数"},
    };
    O roads(*this);
    for (const O::Row& row : rows) {
        EXPECT_EQ(roads.Stored(row, O::Paste), O::Escaped(row.stored)) << O::RowName(row, O::Paste);
        EXPECT_EQ(roads.Stored(row, O::OneCommit), O::Escaped(row.stored)) << O::RowName(row, O::OneCommit);
        EXPECT_EQ(roads.Stored(row, O::CommitWords), roads.Stored(row, O::PastedWords)) << O::RowName(row, O::CommitWords);
    }
}

// An amount copied with its currency sign, a word or blanks inside is read as that amount or refused
// whole (the amount before kept), never as another number, by a paste and by a commit.
TEST_F(EditorSiblingTextsTest, AnAmountWithASignOrAWordAroundItIsThatAmountOrRefusedWhole)
{
    using A = AmountsGivenWhole;
    struct Row {
        const char* given;
        double amount;
    };
    const Row rows[] = {{"¥1,234.50", 1234.5}, {"￥1,234.50", 1234.5}, {"1,234.50元", 1234.5},
                        {"(1,234.50)", -1234.5}, {"1 234.50", 1234.5},  {"1,234.50 CNY", 1234.5}};
    A amounts(*this);
    for (A::Editor editor : {A::Currency, A::FloatSpin, A::IntSpin, A::Calc})
        for (const Row& row : rows)
            for (TextRoad road : {ByPaste, ByOneCommit}) {
                TcxCustomTextEdit* e = amounts.Make(editor);
                Focus(e);
                e->SelectAll();
                Give(e, QString::fromUtf8(row.given), road);
                const std::string entered = FieldText(e);
                Click(other, CharPoint(other, 0));
                shown.clear();
                const double v = e->EditValue().ToDouble();
                const double whole = editor == A::IntSpin ? double(int(row.amount)) : row.amount;
                EXPECT_TRUE(v == 7 || v == whole || (editor == A::IntSpin && v == row.amount))
                    << A::NameOf(editor) << " \"" << row.given << "\" by " << RoadName(road) << ": the field had \""
                    << entered << "\", stored " << v;
                e->Free();
            }
}

} // namespace editor_sibling_texts
