// Input-method compositions in the text family's editors, as a Chinese user meets them: whatever
// is composed, cancelled or refused, the field's text and caret stay; only what is committed goes
// in, character by character, through the editor's rules (the mask of each kind, the time, date
// and currency editors, the plain text editor), and in the field where it was composed, also
// when a click or a focus change interrupts it.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/vcl/ExtCtrls.h"

using namespace cx;

namespace {

struct EditorSetup {
    const char* name;
    std::function<TcxCustomTextEdit*()> make;
    const char* shown;      // the field's text once made, caret placed
    QString accepted;       // a character the editor takes there
    const char* taken;      // the text after it
    QString refused;        // a character it refuses there (empty: none)
};

class EditorCompositionTest : public TextInputTest {
protected:
    // A dialog over the form, with a text field that has the dialog's focus when it shows.
    static TForm* NewDialog(TcxTextEdit*& field)
    {
        TForm* dialog = NewFormWithAField(field, 150, 150, 300, 120, 200);
        dialog->SetActiveControl(field);
        return dialog;
    }
    // What the user does with the input method.
    enum class Composition { Cancelled, Committed, Refused, CommittedThenComposing };

    // Each editor of the family, made and focused with its caret placed, and the characters it
    // takes and refuses there.
    std::vector<EditorSetup> Setups()
    {
        const QString dian = QString::fromUtf8("电");
        return {
            // Positional masks: the caret is a one-character selection (here on the 2, and the 3).
            {"0000", [this] { return Masked(emkStandard, "0000;1;_", "1234", 1); }, "1234", "9", "1934", dian},
            {"CCCC", [this] { return Masked(emkStandard, "CCCC;1;_", "", 0); }, "____", dian, "电___", {}},
            {"00-00", [this] { return Masked(emkStandard, "00-00;1;_", "1234", 2); }, "12-34", "5", "12-54", "x"},
            // Expression masks: a plain caret at the end of what was typed.
            {"regexpr", [this] { return Masked(emkRegExpr, "\\d\\d:\\d\\d", "12:", -1); }, "12:", "3", "12:3", dian},
            {"regexprex", [this] { return Masked(emkRegExprEx, "\\d\\d:\\d\\d", "12:", -1); }, "12:", "3", "12:3", dian},
            // The time editor: its own positional mode, caret on the first digit.
            {"time",
             [this] {
                 auto* e = Place(new TcxTimeEdit(form), 10);
                 e->SetEditValue(Variant::FromDate(6.0 / 24));
                 Focus(e);
                 Key(e, Qt::Key_Home);
                 return static_cast<TcxCustomTextEdit*>(e);
             },
             "06:00:00", "1", "16:00:00", dian},
            // The date editor: its positional date mask, caret on the first digit of the day; and its
            // smart input, an expression, with the caret after what was typed.
            {"date mask",
             [this] {
                 auto* e = Place(new TcxDateEdit(form), 10);
                 e->Properties()->SetInputKind(ikMask);
                 e->SetDate(rtl::EncodeDate(2024, 3, 13));
                 Focus(e);
                 Key(e, Qt::Key_End);
                 Key(e, Qt::Key_Left);
                 Key(e, Qt::Key_Left);
                 return static_cast<TcxCustomTextEdit*>(e);
             },
             "2024-03-13", "2", "2024-03-23", dian},
            {"date",
             [this] {
                 auto* e = Place(new TcxDateEdit(form), 10);
                 Focus(e);
                 Type(e, "2024-3-1");
                 return static_cast<TcxCustomTextEdit*>(e);
             },
             "2024-3-1", "3", "2024-3-13", dian},
            // The currency editor: no mask, its text selected whole on entering.
            {"currency",
             [this] {
                 auto* e = Place(new TcxCurrencyEdit(form), 10);
                 e->SetValue(12.5);
                 Focus(e);
                 return static_cast<TcxCustomTextEdit*>(e);
             },
             "12.5", "7", "7", dian},
            // The plain text editor takes any character in place of its selection.
            {"text",
             [this] {
                 auto* e = Place(new TcxTextEdit(form), 10);
                 e->SetEditValue(Variant(std::string("电表")));
                 Focus(e);
                 return static_cast<TcxCustomTextEdit*>(e);
             },
             "电表", dian, "电", {}},
        };
    }

    // The composition played on a fresh editor of the setup: the field's text (and, where it
    // stands, its caret and selection) is what only the commit gives.
    void Play(const EditorSetup& s, Composition composition)
    {
        TcxCustomTextEdit* e = s.make();
        ASSERT_EQ(FieldText(e), s.shown) << s.name;
        if (composition == Composition::Refused && s.refused.isEmpty()) {
            e->Free();
            return;
        }
        const int start = e->SelStart(), length = e->SelLength();
        std::string expected = s.shown;
        const char* what = "";
        switch (composition) {
        case Composition::Cancelled:   // started, changed and cancelled
            what = "cancelled";
            Ime(e, "d");
            Ime(e, "di");
            EXPECT_EQ(FieldText(e), s.shown) << s.name << " while composing";
            Ime(e, "");
            break;
        case Composition::Committed:   // started and committed
            what = "committed";
            Ime(e, "x");
            Ime(e, "", s.accepted);
            expected = s.taken;
            break;
        case Composition::Refused:   // a commit the editor refuses
            what = "refused";
            Ime(e, "dian");
            Ime(e, "", s.refused);
            break;
        case Composition::CommittedThenComposing:
            // started again by a second composition in the commit's own event
            what = "committed, then composing";
            Ime(e, "x");
            Ime(e, "y", s.accepted);
            Ime(e, "");
            expected = s.taken;
            break;
        }
        EXPECT_EQ(FieldText(e), expected) << s.name << " " << what;
        if (expected == s.shown) {
            EXPECT_EQ(e->SelStart(), start) << s.name << " " << what;
            EXPECT_EQ(e->SelLength(), length) << s.name << " " << what;
        }
        e->Free();
    }
};

TEST_F(EditorCompositionTest, CompositionsNeverChangeTheTextOnlyCommitsGoInThroughTheRules)
{
    for (const EditorSetup& s : Setups())
        for (Composition c : {Composition::Cancelled, Composition::Committed, Composition::Refused,
                              Composition::CommittedThenComposing}) {
            Play(s, c);
            if (HasFatalFailure())
                return;
        }
}

// Two words composed one after the other fill two positions of a positional mask, and a
// commit that comes with the next composition is typed before that composition shows.
TEST_F(EditorCompositionTest, ComposedWordsFillPositionsOneByOne)
{
    for (bool together : {false, true}) {
        TcxMaskEdit* e = Masked(emkStandard, "CCCC;1;_", "", 0);
        if (together) {
            Ime(e, "dian");
            Ime(e, "biao", QString::fromUtf8("电"));
            Ime(e, "", QString::fromUtf8("表"));
        } else {
            for (const char* word : {"电", "表"}) {
                Ime(e, "d");
                Ime(e, "", QString::fromUtf8(word));
            }
        }
        EXPECT_EQ(FieldText(e), "电表__") << together;
        EXPECT_EQ(e->SelStart(), 2) << together;
        EXPECT_EQ(e->SelLength(), 1) << together;
        // The mask is still whole: the rest can be typed and the editor left.
        Type(e, "ab");
        EXPECT_EQ(FieldText(e), "电表ab") << together;
        Focus(other);
        EXPECT_TRUE(other->InnerEdit()->GetControl()->Focused()) << together;
        e->Free();
    }
}

// A click during a composition first finishes it where it was composed, as the input method says
// (committed there, or dropped, at once or later); the click then puts the caret where the user
// clicked, and the next word goes in there.
TEST_F(EditorCompositionTest, AClickDuringACompositionFinishesItWhereItWasComposed)
{
    struct Row {
        const char* name;
        std::function<TcxCustomTextEdit*()> make;
        QString composed;
        const char* committed;   // after the click, when the input method commits
        const char* next;        // after the next word, 之, when it commits
        const char* dropped;     // after the next word when it drops the composition
    };
    const Row rows[] = {
        {"text",
         [this] {
             auto* e = Place(new TcxTextEdit(form), 10);
             e->SetEditValue(Variant(std::string("电表读数")));
             Focus(e);
             Key(e, Qt::Key_End);
             return static_cast<TcxCustomTextEdit*>(e);
         },
         "电表", "电表读数电表", "之电表读数电表", "之电表读数"},
        {"CCCC", [this] { return Masked(emkStandard, "CCCC;1;_", "abcd", 2); }, "电表", "ab电表", "之b电表", "之bcd"},
        {"memo",
         [this] {
             auto* e = Place(new TcxMemo(form), 10, 120);
             e->SetEditValue(Variant(std::string("第一行\r\n第二行")));
             Focus(e);
             Key(e, Qt::Key_End, Qt::ControlModifier);
             return static_cast<TcxCustomTextEdit*>(e);
         },
         "值", "第一行\r\n第二行值", "之第一行\r\n第二行值", "之第一行\r\n第二行"},
    };
    for (const Row& row : rows) {
        for (auto answer : {TestInputMethod::Commits, TestInputMethod::Drops, TestInputMethod::DropsLater}) {
            TcxCustomTextEdit* e = row.make();
            const std::string shown = FieldText(e);
            const QPoint first = CharPoint(e, 0);
            TestInputMethod im(answer);
            im.Compose(row.composed.left(1));
            im.Compose(row.composed);
            Click(e, first);
            EXPECT_EQ(im.asked, 1) << row.name;
            EXPECT_EQ(FieldText(e), answer == TestInputMethod::Commits ? row.committed : shown) << row.name << answer;
            EXPECT_EQ(e->SelStart(), 0) << row.name << answer;
            im.DropNow();
            im.Compose("zhi");
            im.Commit(QString::fromUtf8("之"));
            EXPECT_EQ(FieldText(e), answer == TestInputMethod::Commits ? row.next : row.dropped) << row.name << answer;
            e->Free();
        }
    }
}

// A word being composed when the focus moves to another field is finished in its own field; what
// the input method sends to a field goes into that field, wherever the focus is by then.
TEST_F(EditorCompositionTest, AFocusChangeDuringACompositionFinishesItInItsField)
{
    for (auto answer : {TestInputMethod::Commits, TestInputMethod::Drops}) {
        TcxMaskEdit* e = Masked(emkStandard, "CCCC;1;_", "abcd", 2);
        const QPoint into = CharPoint(other, 0);
        TestInputMethod im(answer);
        im.Compose(QString::fromUtf8("电表"));
        Click(other, into);
        EXPECT_TRUE(other->InnerEdit()->GetControl()->Focused()) << answer;
        EXPECT_EQ(FieldText(e), answer == TestInputMethod::Commits ? "ab电表" : "abcd") << answer;
        EXPECT_EQ(FieldText(other), "") << answer;
        im.Commit(QString::fromUtf8("之"));
        EXPECT_EQ(FieldText(other), "之") << answer;
        other->SetEditValue(Variant(std::string()));
        e->Free();
    }
    // An input method that sends its text to the field it composed in, after the focus left it.
    TcxMaskEdit* e = Masked(emkStandard, "CCCC;1;_", "abcd", 0);
    Focus(other);
    Ime(e, "", QString::fromUtf8("表"));
    EXPECT_EQ(FieldText(e), "表bcd");
    EXPECT_EQ(FieldText(other), "");
}

// A dialog that opens while a word is composed (a message, a modal form from a timer) takes the
// focus away from the field: the word is finished in that field, though Qt's focus is already the
// dialog's when the input method answers; what is composed in the dialog goes into the dialog.
TEST_F(EditorCompositionTest, ADialogOpenedDuringACompositionFinishesItInItsField)
{
    TcxMaskEdit* e = Masked(emkStandard, "CCCC;1;_", "abcd", 2);
    TestInputMethod im(TestInputMethod::Commits);
    im.Compose(QString::fromUtf8("电表"));
    TcxTextEdit* field = nullptr;
    TForm* dialog = NewDialog(field);
    std::string shownWhileOpen, dialogText;
    // The user composes in the dialog once its field has the focus.
    testmodal::TModalAnswer answer("the dialog composed in while a composition stands in the field under it");
    answer
        .Then(
            [&] {
                shownWhileOpen = FieldText(e);
                im.Compose(QString::fromUtf8("zhi"));
                im.Commit(QString::fromUtf8("之"));
            },
            [&] { return field->InnerEdit()->GetControl()->Focused(); })
        .Then([&] {
            dialogText = FieldText(field);
            dialog->SetModalResult(mrOk);
        });
    dialog->ShowModal();
    EXPECT_EQ(shownWhileOpen, "ab电表");
    EXPECT_EQ(dialogText, "之");
    EXPECT_EQ(FieldText(e), "ab电表");
    dialog->Free();
}

// The same for the editors that read a committed word whole (a number, an amount, a date): the
// word composed when the dialog opened is the value of the field under it, read as the same word
// committed in place is read.
TEST_F(EditorCompositionTest, AWordComposedWhenADialogOpensIsReadWholeInItsField)
{
    struct Row {
        const char* name;
        TcxCustomTextEdit* (*make)(TComponent* owner);
        Variant held;       // the value before the word
        const char* word;
        Variant expected;
    };
    const Row rows[] = {
        {"integer spin", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxSpinEdit(o); }, Variant(7), "1,234",
         Variant(1234)},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0),
         "1，234。50", Variant(1234.5)},
        {"date", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxDateEdit(o); },
         Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "2024年3月5日", Variant::FromDate(rtl::EncodeDate(2024, 3, 5))},
    };
    for (const Row& row : rows) {
        TcxCustomTextEdit* e = Place(row.make(form), 10);
        e->SetEditValue(row.held);
        Focus(e);
        e->SelectAll();
        TestInputMethod im(TestInputMethod::Commits);
        im.Compose(QString::fromUtf8(row.word));
        TcxTextEdit* field = nullptr;
        TForm* dialog = NewDialog(field);
        std::string dialogText;
        testmodal::TModalAnswer answer(std::string("a dialog over the composing ") + row.name);
        answer.Then(
            [&] {
                dialogText = FieldText(field);
                dialog->SetModalResult(mrOk);
            },
            [&] { return field->InnerEdit()->GetControl()->Focused(); });
        dialog->ShowModal();
        dialog->Free();
        EXPECT_EQ(dialogText, "") << row.name;
        Focus(other);
        const Variant stored = e->EditValue();
        EXPECT_TRUE(!stored.IsNull() && !stored.IsEmpty() && stored.ToDouble() == row.expected.ToDouble())
            << row.name << ": stored " << (stored.IsNull() || stored.IsEmpty() ? std::string("nothing") : VarToStr(stored))
            << ", the field shows \"" << FieldText(e) << "\"";
        EXPECT_EQ(shown, std::vector<std::string>{}) << row.name;
        shown.clear();
        e->Free();
    }
}

} // namespace
