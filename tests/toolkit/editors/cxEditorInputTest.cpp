// Characters reach an editor by several roads: keys, an input method's commits, paste. Each goes
// in one character at a time through the same rules, so what arrives by any road gives what
// typing it gives: after a Shift key, over a dragged selection, in a paste no position takes,
// with Ctrl held, or written full-width by a Chinese input method.
#include "tests/toolkit/editors/TextInputTestSupport.h"

using namespace cx;

namespace {

class EditorInputTest : public TextInputTest {
protected:
    // A key alone, pressed and let go (Shift, to switch an input method between its modes).
    static void LoneKey(TcxCustomTextEdit* e, Qt::Key key, Qt::KeyboardModifier mod)
    {
        QTest::sendKeyEvent(QTest::Press, Field(e), key, QString(), mod);
        QTest::sendKeyEvent(QTest::Release, Field(e), key, QString(), Qt::NoModifier);
        vcl::DrainPostedMessages();
    }
};

// The editors the tables below play on, each made focused with its caret placed.
enum class Editor { CCCCat0, CCCCat1, CCCCat2, Digits, Time, DateMask, Currency, FloatSpin, IntSpin, Digits4, Expression };

const char* NameOf(Editor e)
{
    const char* names[] = {"CCCC", "CCCC at b", "CCCC at c", "00-00", "time", "date mask", "currency",
                           "float spin", "integer spin", "0000", "expression"};
    return names[int(e)];
}

TcxCustomTextEdit* Make(EditorInputTest& t, Editor which)
{
    auto selected = [&](TcxCustomTextEdit* e) {
        t.Focus(e);
        e->SelectAll();
        return e;
    };
    switch (which) {
    case Editor::CCCCat0: return t.Masked(emkStandard, "CCCC;1;_", "abcd", 0);
    case Editor::CCCCat1: return t.Masked(emkStandard, "CCCC;1;_", "abcd", 1);
    case Editor::CCCCat2: return t.Masked(emkStandard, "CCCC;1;_", "abcd", 2);
    case Editor::Digits: return t.Masked(emkStandard, "00-00;1;_", "1234", 0);
    case Editor::Time: return t.Time(10.5);
    case Editor::DateMask: return t.DateMask();
    case Editor::Currency: return selected(t.Place(new TcxCurrencyEdit(t.form), 10));
    case Editor::FloatSpin: {
        auto* e = t.Place(new TcxSpinEdit(t.form), 10);
        e->Properties()->SetValueType(vtFloat);
        return selected(e);
    }
    case Editor::IntSpin: return selected(t.Place(new TcxSpinEdit(t.form), 10));
    case Editor::Digits4: return t.Masked(emkStandard, "0000;1;_", "", 0);
    case Editor::Expression: return t.Masked(emkRegExprEx, "\\d\\d:\\d\\d", "", -1);
    }
    return nullptr;
}

// After any key with Shift (a lone Shift switches a Chinese input method), the next characters
// fill the positions one by one as typed ones do, whichever road they take.
TEST_F(EditorInputTest, CharactersAfterShiftKeysFillPositionsAsTypingDoes)
{
    enum Before { ShiftEnd, LoneShiftThenClick, ShiftLeft, ShiftRight };
    struct Row {
        Editor editor;
        Before before;
        const char* word;
        const char* expected;   // null: whatever typing gives
    };
    const Row rows[] = {
        {Editor::CCCCat0, ShiftEnd, "电表", "电表__"},     {Editor::CCCCat0, LoneShiftThenClick, "电表", "a电表d"},
        {Editor::CCCCat2, ShiftLeft, "电表", nullptr},     {Editor::CCCCat1, ShiftRight, "电表", nullptr},
        {Editor::Digits, ShiftEnd, "56", "56-__"},        {Editor::Time, ShiftEnd, "0915", "09:15:00"},
        {Editor::DateMask, ShiftEnd, "20250101", "2025-01-01"},
    };
    auto before = [](TcxCustomTextEdit* e, Before b) {
        switch (b) {
        case ShiftEnd: Key(e, Qt::Key_End, Qt::ShiftModifier); break;
        case LoneShiftThenClick:
            LoneKey(e, Qt::Key_Shift, Qt::ShiftModifier);
            Click(e, CharPoint(e, 1));
            break;
        case ShiftLeft: Key(e, Qt::Key_Left, Qt::ShiftModifier); break;
        case ShiftRight: Key(e, Qt::Key_Right, Qt::ShiftModifier); break;
        }
    };
    for (const Row& row : rows) {
        const QString word = QString::fromUtf8(row.word);
        // What typing the word by keys gives after the same keys is the reference.
        TcxCustomTextEdit* typed = Make(*this, row.editor);
        before(typed, row.before);
        Type(typed, word);
        const std::string reference = FieldText(typed);
        if (row.expected) {
            EXPECT_EQ(reference, row.expected) << NameOf(row.editor);
        }
        typed->Free();
        for (TextRoad road : {ByOneCommit, ByCommitEach, ByPaste}) {
            TcxCustomTextEdit* e = Make(*this, row.editor);
            before(e, row.before);
            Give(e, word, road);
            EXPECT_EQ(FieldText(e), reference) << NameOf(row.editor) << " by " << RoadName(road);
            e->Free();
        }
    }
    // Capitals typed with Shift held move on as well.
    TcxMaskEdit* e = Masked(emkStandard, "CCCC;1;_", "abcd", 0);
    for (const char* capital : {"A", "B"})
        Key(e, Qt::Key(capital[0]), Qt::ShiftModifier, capital);
    EXPECT_EQ(FieldText(e), "ABcd");
}

// A drag over a positional mask selects the characters dragged over, in either direction, and
// typing replaces them.
TEST_F(EditorInputTest, DraggedSelectionsInAPositionalMaskTakeTheCharactersDraggedOver)
{
    struct Row {
        int from;
        bool fromAfter;
        int to;
        bool toAfter;
        const char* typed;
        const char* expected;
    };
    const Row rows[] = {
        {0, false, 4, true, "5", "5_-__"},     // over the whole text
        {0, false, 2, false, "5", "5_-34"},    // over 12
        {1, false, 4, true, "5", "15-__"},     // from the 2 to the end
        {4, false, 0, false, "5", "5_-_4"},    // from the 4's left edge back to the start
        {4, true, 3, false, "5", "12-5_"},     // over the 4, right to left
    };
    for (const Row& row : rows) {
        TcxMaskEdit* e = Masked(emkStandard, "00-00;1;_", "1234", 0);
        Drag(e, CharPoint(e, row.from, row.fromAfter), CharPoint(e, row.to, row.toAfter));
        Type(e, row.typed);
        EXPECT_EQ(FieldText(e), row.expected) << row.from << " to " << row.to;
        e->Free();
    }
    TcxTimeEdit* time = Time(10.5);
    Drag(time, CharPoint(time, 0), CharPoint(time, 2));
    Type(time, "09");
    EXPECT_EQ(FieldText(time), "09:30:00");
}

// A paste into a positional mask fills what it can, as typing it does; a paste no position
// takes leaves the text as it was (it used to shift the rest of the mask into the freed places).
// Undo takes a whole paste back, in a mask and in an amount.
TEST_F(EditorInputTest, APasteFillsOnlyThePositionsThatTakeIt)
{
    struct Row {
        const char* mask;
        const char* value;
        int rights;
        bool selectAll;
        QString pasted;
        const char* expected;
    };
    const Row rows[] = {
        {"0000;1;_", "1234", 0, false, "电表", "1234"},
        {"0000;1;_", "1234", 1, false, "9电8", "1984"},
        {"00-00;1;_", "1234", 0, false, "5678", "56-78"},
        {"00-00;1;_", "1234", 0, false, "56", "56-34"},
        {"00-00;1;_", "1234", 0, true, "5", "5_-__"},
        {"CCCC;1;_", "abcd", 1, false, "电表读数", "a电表读"},
    };
    for (const Row& row : rows) {
        for (TextRoad road : {ByKeys, ByPaste}) {
            TcxMaskEdit* e = Masked(emkStandard, row.mask, row.value, row.rights);
            if (row.selectAll)
                Key(e, Qt::Key_End, Qt::ShiftModifier);
            const std::string before = FieldText(e);
            Give(e, row.pasted, road);
            EXPECT_EQ(FieldText(e), row.expected) << row.mask << " " << row.pasted.toStdString() << " by " << RoadName(road);
            // A paste is one action: one undo takes all of it back.
            if (road == ByPaste) {
                Key(e, Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(FieldText(e), before) << row.mask << " " << row.pasted.toStdString() << " undone";
            }
            e->Free();
        }
    }
    auto* amount = Place(new TcxCurrencyEdit(form), 10);
    amount->SetValue(7.5);
    Focus(amount);
    amount->SelectAll();
    const std::string before = FieldText(amount);
    Paste(amount, "123.25");
    EXPECT_EQ(FieldText(amount), "123.25");
    Key(amount, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FieldText(amount), before);
}

// Ctrl with a letter makes a control character: no position of a mask stores it, and neither a
// commit nor a paste brings one in.
TEST_F(EditorInputTest, ControlCharactersAreNoText)
{
    TcxMaskEdit* e = Masked(emkStandard, "CCCC;1;_", "abcd", 0);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Q})
        Key(e, key, Qt::ControlModifier);
    EXPECT_EQ(FieldText(e), "abcd");
    Commit(e, QString::fromUtf8("x\x01y"));
    Paste(e, QString::fromUtf8("\x02z\tw"));
    EXPECT_EQ(FieldText(e), "xyzw");
    Focus(other);
    EXPECT_EQ(VarToStr(e->EditValue()), "xyzw");
}

// A Chinese input method types full-width digits and signs in its full-width mode and 。 for the
// "." key in its punctuation mode: where digits and a decimal separator are taken, they are those.
TEST_F(EditorInputTest, FullWidthDigitsAndTheChineseFullStopStandForTheirAsciiForms)
{
    struct Row {
        Editor editor;
        const char* typed;
        const char* expected;   // the field's text
    };
    const Row rows[] = {
        {Editor::Currency, "１２。５", "12.5"},   {Editor::FloatSpin, "3．２５", "3.25"},
        {Editor::IntSpin, "４２", "42"},          {Editor::Digits4, "１９８４", "1984"},
        {Editor::Expression, "０９３０", "09:30"}, {Editor::Time, "０９１５", "09:15:00"},
        {Editor::DateMask, "２０２５", "2025-03-13"},
        // The signs of the full-width mode: a negative amount stays negative.
        {Editor::Currency, "－１２。５", "-12.5"}, {Editor::FloatSpin, "－3．２５", "-3.25"},
        {Editor::IntSpin, "－４２", "-42"},
    };
    for (const Row& row : rows) {
        for (TextRoad road : {ByKeys, ByOneCommit, ByPaste}) {
            TcxCustomTextEdit* e = Make(*this, row.editor);
            Give(e, QString::fromUtf8(row.typed), road);
            EXPECT_EQ(FieldText(e), row.expected) << NameOf(row.editor) << " by " << RoadName(road);
            e->Free();
        }
    }
    // The amount is stored as typed.
    auto* amount = Place(new TcxCurrencyEdit(form), 10);
    Focus(amount);
    Commit(amount, QString::fromUtf8("１２。５"));
    Focus(other);
    EXPECT_DOUBLE_EQ(amount->Value(), 12.5);
}

} // namespace
