// Roads beside the ones the tables of texts take: a text given at the caret (nothing selected) by
// every road is one step to undo by Ctrl+Z and by the field menu's 撤消, two texts by two roads are
// two steps; a word an input method commits after Tab or the program took the focus is kept; an
// unreadable number falls back silently whatever ends the edit; a memo shows the bars of settings
// assigned to it; a field with little room keeps the start of a text by every road; Ctrl+A selects
// all in every masked kind; the BLOB editor's popup steps back and forth inside; and a panel lent
// to a popup editor of another form comes back when that form goes.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/MemoBarsCheck.h"
#include "tests/toolkit/editors/TypedKindsTextTest.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/ModalAnswer.h"
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/PictureKeyRoads.h"
#include "tests/common/MenuChoice.h"
#include "tests/toolkit/editors/LentPanel.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxImage.h"
#include "platform/vcl/StdCtrls.h"

#include <QPointer>
#include <string>
#include <vector>
#include <QTest>

using namespace cx;

namespace steps_at_the_caret {

using namespace programtext;

// Each row pairs a maker with the value its editor starts from, so a test can build a new editor
// of the same kind as often as it likes. The plain date starts from an empty Variant, so there the
// given text goes into a field without a value.
std::vector<Kind> Kinds()
{
    // Shared by the kinds that take free text. The masked and numeric kinds carry digits or
    // numbers of their own, and the hyperlink editor wraps the same words in an address.
    const Variant words = Variant(std::string("旧值"));
    return {
        {"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, words},
        {"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, words},
        {"button editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxButtonEdit(o); }, words},
        {"hyperlink editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxHyperLinkEdit(o); },
         Variant(std::string("www.旧值.cn"))},
        {"combo box", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, words},
        {"mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("19"))},
        {"expression [0-9]{0,8}", editorkinds::Mask(emkRegExprEx, "[0-9]{0,8}"), Variant(std::string("19"))},
        {"spin", editorkinds::Spin(vtInt), Variant(7)},
        {"float spin", editorkinds::Spin(vtFloat), Variant(7.5)},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0)},
        {"calculator", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); }, Variant(7.0)},
        {"plain date", editorkinds::Date(ikStandard), Variant()},
    };
}

// The tests build one editor per combination on the same form, so nothing may pass from one row to
// the next: Open leaves a focused field with its caret at the end, and Close removes the editor
// and the messages it caused.
class StepsAtTheCaretTest : public TypedKindsTextTest {
protected:
    // The value is set before the focus comes, so it is the starting state and not an edit. End is
    // sent last: it drops a selection the focus may have made, which the given text would
    // otherwise replace instead of being added at the caret.
    TcxCustomTextEdit* Open(const Kind& kind)
    {
        TcxCustomTextEdit* e = kind.make(form);
        e->SetEditValue(kind.value);
        // The memo gets 80 pixels of height for several lines; the others get the 24 of a single
        // line.
        Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
        Focus(e);
        Key(e, Qt::Key_End);
        return e;
    }
    void Close(TcxCustomTextEdit* e)
    {
        // The cast gives null for a kind without a drop-down, and the test is skipped. An open
        // list is closed while its editor still exists, before Free.
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        // Messages recorded for this editor are dropped here, so a later row that expects none
        // does not see them.
        shown.clear();
        e->Free();
    }
    // Giving a text may drop a list down. It is closed before the field is read or undone, so that
    // the next keys go to the field and not to the list.
    static void CloseList(TcxCustomTextEdit* e)
    {
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
    }
};

// Every kind, a few texts, every road, both undo roads: the text given at the caret (the end of
// the field's text) is taken back whole by one undo.
TEST_F(StepsAtTheCaretTest, ATextGivenAtTheCaretIsOneStepByEitherUndo)
{
    // Half-width and full-width digits, a comma, words and a decimal point: kinds that filter
    // their input treat these differently, and some may refuse a text outright.
    const char* texts[] = {"12", "１２", "3,4", "电表", "5.5"};
    for (const Kind& kind : Kinds())
        for (const char* text : texts)
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad)
                for (TextInputTest::UndoRoad undo : {TextInputTest::ByCtrlZ, TextInputTest::ByMenuUndo}) {
                    // A new editor for each combination starts with no edits of its own, so the
                    // undo below can only meet the step made here.
                    TcxCustomTextEdit* e = Open(kind);
                    const std::string before = FieldText(e);
                    TextInputTest::Give(e, QString::fromUtf8(text), road);
                    CloseList(e);
                    const std::string given = FieldText(e);
                    // A kind that refuses the text leaves the field as it was. There is then no
                    // step to take back, and the combination counts as passed without an undo.
                    if (given != before) {
                        // One undo has to remove the whole text even when it came in pieces: "12"
                        // typed after "旧值" is two key presses, yet the field must return to "旧值"
                        // and not to "旧值1".
                        TextInputTest::UndoBy(e, undo);
                        EXPECT_EQ(Escaped(FieldText(e)), Escaped(before))
                            << kind.name << " given \"" << text << "\" at the caret by " << TextInputTest::RoadName(road)
                            << " (it showed \"" << Escaped(given) << "\"), then " << TextInputTest::UndoName(undo);
                    }
                    Close(e);
                }
}

// Two texts, each by its road, at the caret: the undo (one level, as the field's) takes back the
// second alone and gives the text the first left.
TEST_F(StepsAtTheCaretTest, TwoTextsByTwoRoadsAreTwoSteps)
{
    using R = TextInputTest::TextRoad;
    // Each pair joins a road that types or commits with one that pastes, so the two texts never
    // share a road. Three of the combinations are tried in both orders, since the border between
    // the steps has to hold whichever kind of input comes first.
    const struct {
        R first, second;
    } pairs[] = {{R::ByKeys, R::ByPaste},        {R::ByPaste, R::ByKeys},          {R::ByOneCommit, R::ByMenuPaste},
                 {R::ByMenuPaste, R::ByOneCommit}, {R::ByMiddleButton, R::ByCommitEach}, {R::ByShiftInsert, R::ByCommitWords},
                 {R::ByCommitWords, R::ByShiftInsert}};
    for (const Kind& kind : Kinds())
        for (const auto& pair : pairs)
            for (TextInputTest::UndoRoad undo : {TextInputTest::ByCtrlZ, TextInputTest::ByMenuUndo}) {
                TcxCustomTextEdit* e = Open(kind);
                const std::string before = FieldText(e);
                TextInputTest::Give(e, "12", pair.first);
                CloseList(e);
                // This is the state the undo must restore. In the text editor "旧值" becomes "旧值12"
                // and then "旧值1234"; one undo must give "旧值12", while two texts merged into one
                // step would give "旧值".
                const std::string middle = FieldText(e);
                TextInputTest::Give(e, "34", pair.second);
                CloseList(e);
                const std::string after = FieldText(e);
                const std::string what = std::string(kind.name) + " given \"12\" by " + TextInputTest::RoadName(pair.first) +
                                         " (\"" + Escaped(middle) + "\") then \"34\" by " +
                                         TextInputTest::RoadName(pair.second) + " (\"" + Escaped(after) + "\"), then " +
                                         TextInputTest::UndoName(undo);
                // If the field took nothing of the second text, the last step is still the first
                // text, and an undo would rightly go back past the middle state. Such a row is
                // left unchecked.
                if (after != middle) {
                    TextInputTest::UndoBy(e, undo);
                    EXPECT_EQ(Escaped(FieldText(e)), Escaped(middle)) << what << " once";
                }
                Close(e);
            }
}

// A word an input method commits after the focus left its field goes into that field whatever took
// the focus away: the Tab key, Shift+Tab, or the program moving it.
TEST_F(StepsAtTheCaretTest, AWordCommittedLateIsKeptWhateverTookTheFocus)
{
    // The kind gives the editor and its starting value, word is what the input method commits, and
    // stored is the value expected once the edit has ended.
    const struct {
        Kind kind;
        const char* word;
        Variant stored;
    } rows[] = {
        {{"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, Variant(std::string("ab"))},
         "电表", Variant(std::string("电表ab"))},
        {{"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, Variant(std::string("ab"))},
         "电表", Variant(std::string("电表ab"))},
        {{"spin", editorkinds::Spin(vtInt), Variant(12)}, "34", Variant(3412)},
        {{"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(12.0)}, "34",
         Variant(3412.0)},
        {{"mask [0-9]{2,6}", editorkinds::Mask(emkRegExpr, "[0-9]{2,6}"), Variant(std::string("12"))}, "34",
         Variant(std::string("3412"))},
    };
    // The position in this array is the value of way tested below, so the names and the branches
    // must stay in the same order.
    const char* ways[] = {"Tab", "Shift+Tab", "the program's SetFocus"};
    for (const auto& row : rows)
        for (int way = 0; way < 3; ++way) {
            TcxCustomTextEdit* e = row.kind.make(form);
            e->SetEditValue(row.kind.value);
            Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
            Focus(e);
            // The caret goes to the start so that the result shows where the late word landed:
            // "34" before 12 gives 3412, while a word added at the end would give 1234.
            Key(e, Qt::Key_Home);
            // The inner widget is remembered while it has the focus, because the late commit must
            // be addressed to it after the focus has moved. QPointer turns null should the widget
            // be destroyed in between.
            const QPointer<QWidget> field = Field(e);
            {
                // The block bounds the life of the test's input method: it is gone before the
                // focus is moved again and the value is read, so it cannot take part in those
                // steps.
                TestInputMethod im(TestInputMethod::DropsLater);
                // A composition has to be open when the focus leaves, or there would be no
                // unfinished word to commit late.
                im.Compose(QString::fromUtf8("x"));
                if (way == 0)
                    Key(e, Qt::Key_Tab);
                else if (way == 1)
                    Key(e, Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    other->SetFocus();
                // Work posted by the focus change runs first, so the commit arrives after the
                // editor has dealt with losing the focus.
                vcl::DrainPostedMessages();
                // This guards the premise of the test: with the focus still in the field, the
                // commit would be an ordinary one and prove nothing about late words.
                EXPECT_FALSE(e->InnerEdit()->GetControl()->Focused()) << row.kind.name << " left by " << ways[way];
                im.CommitLate(field, QString::fromUtf8(row.word));
            }
            // Read before the focus moves again, since leaving the field can reformat its text;
            // the failure message then shows what the commit itself did.
            const std::string shownThen = FieldText(e);
            // The word reached a field whose edit had already ended. Entering and leaving the
            // field once more ends another edit, so that the value is compared after the editor
            // has had the chance to store the text.
            if (!e->InnerEdit()->GetControl()->Focused()) {
                Focus(e);
                Focus(other);
            }
            EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(row.stored))
                << row.kind.name << " given \"" << row.word << "\" late after " << ways[way] << " (the field showed \""
                << shownThen << "\")";
            Close(e);
        }
}

// A spin editor's text that reads as no number falls back to the value without a word, whatever
// ends the edit (Tab, a click on another field, Enter, the program moving the focus), in both
// value types.
TEST_F(StepsAtTheCaretTest, AnUnreadableNumberFallsBackSilentlyWhateverEndsTheEdit)
{
    // Signs in the wrong place, signs and points without digits, and a full-width form. Each is
    // made of characters a number may contain, so the reading of the whole text has to fail, not
    // just the filter on single characters.
    const char* texts[] = {"1-2", "-", ".", "-.", "--5", "１－２"};
    const char* ways[] = {"Tab", "a click on another field", "Enter", "the program's SetFocus"};
    for (TcxSpinEditValueType type : {vtInt, vtFloat})
        for (const char* text : texts)
            for (int way = 0; way < 4; ++way) {
                auto* e = static_cast<TcxSpinEdit*>(editorkinds::Spin(type)(form));
                // The whole number 7 is used for both value types, so the field is expected to
                // show "7" for the float spin too.
                e->SetEditValue(Variant(7));
                Place(e, 10);
                Focus(e);
                // The old text is selected so that typing replaces it. Beside the 7 a lone "-"
                // could make "-7", which is a readable number and would not test the fallback.
                Key(e, Qt::Key_A, Qt::ControlModifier);
                std::string raised;
                // A conversion error that escapes is turned into a failure naming the row. The
                // editor is still closed afterwards and the remaining combinations run.
                try {
                    Type(e, QString::fromUtf8(text));
                    // Kept for the messages, because the field may filter or change what is typed
                    // and the row's text alone would not explain a failure.
                    const std::string typed = FieldText(e);
                    if (way == 0)
                        Key(e, Qt::Key_Tab);
                    else if (way == 1)
                        Click(other, CharPoint(other, 0));
                    else if (way == 2)
                        Key(e, Qt::Key_Return);
                    else
                        other->SetFocus();
                    // Whatever the end of the edit has posted must run before the messages, the
                    // value and the text are looked at.
                    vcl::DrainPostedMessages();
                    const std::string what = std::string(type == vtInt ? "integer" : "float") + " spin typed \"" + text +
                                             "\" (showing \"" + typed + "\"), ended by " + ways[way];
                    EXPECT_TRUE(shown.empty()) << what << ": told \"" << (shown.empty() ? "" : shown[0]) << "\"";
                    EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(Variant(7))) << what;
                    // The text is checked beside the value: a value still at 7 under a field that
                    // goes on showing "1-2" would not be a fallback.
                    EXPECT_EQ(FieldText(e), "7") << what;
                } catch (const std::exception& x) {
                    ADD_FAILURE() << "typed \"" << text << "\", ended by " << ways[way] << ": raised " << x.what();
                }
                Close(e);
            }
}

// A memo given its bars and word wrap by the program's Assign of another memo's settings (as a
// repository item gives them) shows the bars those settings put, in either order of assigning.
TEST_F(StepsAtTheCaretTest, AMemoShowsTheBarsOfSettingsAssignedToIt)
{
    // The bars and wrap are what gets assigned; vertical and horizontal are what must then be
    // visible. The two differ in type because a style names a set of bars, as ssBoth does for two.
    const struct {
        TScrollStyle bars;
        bool wrap, vertical, horizontal;
    } rows[] = {{ssBoth, false, true, true}, {ssVertical, true, true, false}, {ssNone, false, false, false},
                {ssHorizontal, false, false, true}};
    for (const auto& row : rows)
        for (bool valueFirst : {true, false}) {
            auto* memo = new TcxMemo(form);
            Place(memo, 10, 120);
            // The text is long enough to scroll. Setting it before the settings tests that bars
            // appear over existing text; setting it after them tests that the assigned settings
            // last through a new value.
            if (valueFirst)
                memo->SetEditValue(Variant(MemoLinesToScroll()));
            // The source has no owner and is freed straight after Assign, so the test must free it
            // itself and the memo has to show its bars without the source being there.
            auto* source = new TcxMemoProperties(nullptr);
            source->SetScrollBars(row.bars);
            source->SetWordWrap(row.wrap);
            memo->Properties()->Assign(source);
            source->Free();
            if (!valueFirst)
                memo->SetEditValue(Variant(MemoLinesToScroll()));
            vcl::DrainPostedMessages();
            const std::string name = "bars " + std::to_string(int(row.bars)) + (row.wrap ? " wrapped" : " unwrapped") +
                                     (valueFirst ? ", the text first" : ", the settings first");
            // A bar that was never created counts as not visible, so rows expecting none accept
            // both a missing bar and a hidden one.
            EXPECT_EQ(memo->VScrollBar() && memo->VScrollBar()->Visible(), row.vertical) << name;
            EXPECT_EQ(memo->HScrollBar() && memo->HScrollBar()->Visible(), row.horizontal) << name;
            memo->Free();
        }
}

// A field with room for two more characters given six by every road takes the first two, and one
// undo takes them back; a memo's LF CR pairs pasted are CR LF breaks, two per pair, by every paste
// road.
TEST_F(StepsAtTheCaretTest, ATextLongerThanTheRoomLeftKeepsItsStartByEveryRoad)
{
    // Eight characters in each of these fields, with the limit of ten set below, leave room for
    // exactly two.
    const std::vector<Kind> kinds = {
        {"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, Variant(std::string("12345678"))},
        {"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, Variant(std::string("12345678"))},
        {"button editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxButtonEdit(o); },
         Variant(std::string("12345678"))},
        {"combo box", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, Variant(std::string("12345678"))},
    };
    for (const Kind& kind : kinds)
        for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
            TcxCustomTextEdit* e = kind.make(form);
            // The limit counts characters and not bytes: "12345678甲乙" is ten characters but
            // fourteen bytes in UTF-8, and it must fit.
            e->ActiveProperties()->SetMaxLength(10);
            e->SetEditValue(kind.value);
            Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
            Focus(e);
            Key(e, Qt::Key_End);
            // Six characters are offered to two places. Refusing the text whole would leave
            // "12345678", and ignoring the limit would leave fourteen characters.
            TextInputTest::Give(e, QString::fromUtf8("甲乙丙丁戊己"), road);
            CloseList(e);
            const std::string given = FieldText(e);
            EXPECT_EQ(given, "12345678甲乙") << kind.name << " by " << TextInputTest::RoadName(road);
            // Without a text taken there is no step to undo. The comparison above has already
            // reported that case.
            if (given != "12345678") {
                Key(e, Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(FieldText(e), "12345678") << kind.name << " by " << TextInputTest::RoadName(road) << ", then Ctrl+Z";
            }
            Close(e);
        }
    for (TextInputTest::TextRoad road : TextInputTest::kPasteRoads) {
        auto* memo = new TcxMemo(form);
        Place(memo, 10, 80);
        Focus(memo);
        // Each LF and each CR must become a break of its own. The two pairs after "b" make four
        // breaks; reading the CR LF in their middle as one break would give three.
        TextInputTest::Give(memo, QString::fromLatin1("a\n\rb\n\r\n\rc"), road);
        EXPECT_EQ(Escaped(FieldText(memo)), Escaped("a\r\n\r\nb\r\n\r\n\r\n\r\nc")) << "memo by " << TextInputTest::RoadName(road);
        Close(memo);
    }
}

// In a modal dialog whose OK is the Default button, Enter over a spin editor's text that reads as no
// number ends the dialog with OK and the value kept, without a word; Esc ends it with Cancel alike.
TEST_F(StepsAtTheCaretTest, AnUnreadableNumberInADialogFallsBackSilentlyOnEnterAndEsc)
{
    for (TcxSpinEditValueType type : {vtInt, vtFloat})
        for (const char* text : {"1-2", "-", "-."})
            for (bool enter : {true, false}) {
                // Each row gets its own dialog, since a modal form is finished by its answer. The
                // spin editor is owned by it and goes when the dialog is freed.
                TForm* dialog = NewOkCancelDialog().form;
                auto* e = static_cast<TcxSpinEdit*>(editorkinds::Spin(type)(dialog));
                e->SetParent(dialog);
                e->SetBounds(10, 10, 200, 24);
                e->SetEditValue(Variant(7));
                // The dialog opens with the spin editor active, so Enter and Esc are pressed from
                // inside the unfinished edit and not from a button.
                dialog->SetActiveControl(e);
                const std::string name = std::string(type == vtInt ? "integer" : "float") + " spin typed \"" + text +
                                         "\", then " + (enter ? "Enter" : "Esc");
                // Prepared before ShowModal, which does not return until the dialog ends: the
                // typing and the closing key have to come from the answer while the dialog is
                // running.
                testmodal::TModalAnswer answer("the dialog of the " + name, [&] {
                    Focus(e);
                    // Typing then replaces the 7, so the unreadable text stands alone in the
                    // field.
                    e->SelectAll();
                    Type(e, QString::fromUtf8(text));
                    // A failed ASSERT leaves just this lambda, not the test; the result of
                    // ShowModal and the value are still compared.
                    ASSERT_TRUE(testkeys::Key(enter ? Qt::Key_Return : Qt::Key_Escape));
                });
                EXPECT_EQ(dialog->ShowModal(), enter ? mrOk : mrCancel) << name;
                // The value is read after the dialog has closed but before it is freed, because
                // the editor is destroyed with it.
                EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(Variant(7))) << name;
                EXPECT_EQ(shown, std::vector<std::string>{}) << name;
                shown.clear();
                dialog->Free();
                vcl::DrainPostedMessages();
            }
}

// Ctrl+A selects the whole text in every masked kind (standard and expression masks, the date's
// inputs, the time, the spin), whole or with its last character taken back, with the caret
// anywhere in it.
TEST_F(StepsAtTheCaretTest, CtrlASelectsAllInEveryMaskedKind)
{
    // One date serves both date kinds. The time row uses 10.5 / 24, that is 0.4375 of a day, which
    // is half past ten.
    const Variant day = Variant::FromDate(rtl::EncodeDate(2024, 3, 5));
    const std::vector<Kind> kinds = {
        {"mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("1999"))},
        {"mask (999)000-0000", editorkinds::Mask(emkStandard, "!(999)000-0000;1;_"), Variant(std::string("(010)555-1234"))},
        {"expression [0-9]{4}", editorkinds::Mask(emkRegExprEx, "[0-9]{4}"), Variant(std::string("1999"))},
        {"expression \\d+(\\.\\d\\d)?", editorkinds::Mask(emkRegExpr, "\\d+(\\.\\d\\d)?"), Variant(std::string("12.50"))},
        {"date mask", editorkinds::Date(ikMask), day},
        {"date editor", editorkinds::Date(ikRegExpr), day},
        {"time", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTimeEdit(o); }, Variant::FromDate(10.5 / 24)},
        {"spin", editorkinds::Spin(vtInt), Variant(1234)},
    };
    for (const Kind& kind : kinds)
        for (int at : {0, 2, -1})
            for (bool taken : {false, true}) {
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10);
                Focus(e);
                Key(e, Qt::Key_End);
                // Taking the last character back leaves an incomplete entry, where a mask may show
                // a blank in its place. Ctrl+A has to cover the text as shown then, too.
                if (taken)
                    Key(e, Qt::Key_Backspace);
                // For 0 and 2 the caret is walked from the start. With -1 it stays where End or
                // the Backspace left it.
                if (at >= 0) {
                    Key(e, Qt::Key_Home);
                    for (int i = 0; i < at; ++i)
                        Key(e, Qt::Key_Right);
                }
                Key(e, Qt::Key_A, Qt::ControlModifier);
                int start = 0, end = 0;
                static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->GetSelection(start, end);
                // The selection is counted in characters while FieldText is UTF-8, so the text is
                // turned into a QString before its length is compared. A selection as long as the
                // text can only be the whole of it.
                EXPECT_EQ(end - start, int(QString::fromStdString(FieldText(e)).size()))
                    << kind.name << (taken ? " its last character taken back" : "") << ", caret at " << at << ": \""
                    << FieldText(e) << "\" selected " << start << ".." << end;
                Close(e);
            }
}

} // namespace steps_at_the_caret

using namespace cx;

namespace blob_popup_steps {

// One edit serves all rows of a test, so each row closes a popup left open and sets the kind and
// value anew. Changes are made in the popup's own control and reach the edit's value when Enter
// closes it, which is why the tests look at both places.
class BlobPopupStepsTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    testsupport::KeptMenuPresenter keptMenu;
    // The memo and image units are initialized beside the BLOB editor's own, since the popups
    // tested here hold a memo or an image.
    BlobPopupStepsTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    // The picture is 12 by 8, a size different from the 20 by 6 expected after a paste, so the
    // tests can tell the two apart by size without comparing pixels.
    static Variant Red()
    {
        auto* bitmap = new TBitmap();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(12, 8);
        bitmap->Canvas()->Brush()->SetColor(clRed);
        bitmap->Canvas()->FillRect({0, 0, 12, 8});
        TPicture picture;
        picture.SetGraphic(bitmap);
        return Variant(SavePicture(&picture));
    }
    // Waits for the popup and then reports its real state, so a popup that never opens fails the
    // caller's ASSERT instead of sending later keys to the closed edit.
    bool Open()
    {
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown(); });
        return edit->DroppedDown();
    }
    // The key goes to whichever widget has the focus at that moment, which with the popup open is
    // expected to be inside it. A failed ASSERT ends this helper but not the calling test.
    void KeyToPopup(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {})
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        QTest::sendKeyEvent(QTest::Click, w, key, text, m);
        vcl::DrainPostedMessages();
    }
    // Turns a stored picture into text such as "12x8", so that an empty picture and a sized one
    // can be compared in the same way.
    std::string Picture(const Variant& v) const
    {
        TPicture p;
        LoadPicture(&p, TGraphicClass::Of<TBitmap>(), v);
        return p.IsEmpty() ? std::string("no picture") : std::to_string(p.GetWidth()) + "x" + std::to_string(p.GetHeight());
    }
    // The brackets matter: a popup that holds no image control gives "(no picture)", which cannot
    // pass for the "no picture" expected after a cut.
    std::string Shown() const
    {
        auto* image = dynamic_cast<TcxPopupImage*>(edit->PopupControl());
        return image ? Picture(image->EditValue()) : std::string("(no picture)");
    }
};

// A paste, a cut or the menu's Delete in the picture popup, then Ctrl+Z there: the popup shows the
// picture before it, and Enter stores that; Ctrl+Y after the Ctrl+Z shows the change again, and
// Enter stores the change.
TEST_F(BlobPopupStepsTest, APictureChangeInThePopupIsAStepBackAndForth)
{
    struct Change {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* after;
    };
    // The last column is the popup's content after the key: the clipboard's picture for the two
    // pastes, nothing for the cut.
    const Change changes[] = {{"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "20x6"},
                              {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "no picture"},
                              {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "20x6"}};
    for (const Change& c : changes)
        for (bool redo : {false, true}) {
            if (edit->DroppedDown())
                edit->SetDroppedDown(false);
            SpinUntil([&] { return !edit->DroppedDown(); });
            edit->Properties()->SetBlobEditKind(bekPict);
            edit->Properties()->SetPictureGraphicClass(TGraphicClass::Of<TBitmap>());
            edit->SetEditValue(Red());
            // The clipboard is filled again for each row because a cut puts the edit's own picture
            // there; the Shift+Insert row after it would otherwise paste 12x8 and not 20x6.
            picturekeys::ClipboardHolds(true);
            ASSERT_TRUE(Open()) << c.name;
            KeyToPopup(c.key, c.mods);
            EXPECT_EQ(Shown(), c.after) << c.name;
            KeyToPopup(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Shown(), "12x8") << c.name << ", then Ctrl+Z in the popup";
            if (redo) {
                KeyToPopup(Qt::Key_Y, Qt::ControlModifier);
                EXPECT_EQ(Shown(), c.after) << c.name << ", Ctrl+Z, then Ctrl+Y in the popup";
            }
            // Enter stores what the popup shows at that point: the 12x8 picture after the undo
            // alone, or the changed state when the redo followed.
            KeyToPopup(Qt::Key_Return);
            SpinUntil([&] { return !edit->DroppedDown(); });
            EXPECT_EQ(Picture(edit->EditValue()), redo ? c.after : "12x8")
                << c.name << (redo ? ", Ctrl+Z, Ctrl+Y" : ", Ctrl+Z") << ", then Enter";
        }
}

// A text typed, pasted or committed in the memo popup, then Ctrl+Z there: the popup shows the text
// before it; Enter (Ctrl+Enter where the memo wants returns) stores that.
TEST_F(BlobPopupStepsTest, ATextChangeInTheMemoPopupIsOneStep)
{
    for (int road = 0; road < 3; ++road) {
        if (edit->DroppedDown())
            edit->SetDroppedDown(false);
        SpinUntil([&] { return !edit->DroppedDown(); });
        edit->Properties()->SetBlobEditKind(bekMemo);
        edit->SetEditValue(Variant(std::string("电表")));
        ASSERT_TRUE(Open());
        auto* memo = dynamic_cast<TcxPopupMemo*>(edit->PopupControl());
        ASSERT_NE(memo, nullptr);
        const auto text = [&] { return static_cast<TCustomEdit*>(memo->InnerEdit()->GetControl())->Text(); };
        // Ctrl+End goes to the end of the whole text and not just of a line, so the new text is
        // appended and before + "12" is the right expectation.
        KeyToPopup(Qt::Key_End, Qt::ControlModifier);
        const std::string before = text();
        const char* names[] = {"keys", "Ctrl+V", "a commit"};
        // Two separate key presses must count as one step, because a single Ctrl+Z is expected to
        // remove both digits.
        if (road == 0) {
            KeyToPopup(Qt::Key_1, {}, "1");
            KeyToPopup(Qt::Key_2, {}, "2");
        } else if (road == 1) {
            Clipboard()->SetAsText("12");
            KeyToPopup(Qt::Key_V, Qt::ControlModifier);
        } else {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            // The composition shows "x" first and the commit replaces it with "12". The "x" must
            // neither stay in the text nor become a step of its own.
            QInputMethodEvent pre(QStringLiteral("x"), {});
            QCoreApplication::sendEvent(w, &pre);
            QInputMethodEvent commit(QString(), {});
            commit.setCommitString(QStringLiteral("12"));
            QCoreApplication::sendEvent(w, &commit);
            vcl::DrainPostedMessages();
        }
        EXPECT_EQ(text(), before + "12") << names[road];
        KeyToPopup(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), before) << names[road] << ", then Ctrl+Z in the popup";
        // Ctrl+Enter is tried first, since a memo that wants returns would take a plain Enter as a
        // line break and change the text about to be stored. The plain Enter follows only if the
        // popup is still open.
        KeyToPopup(Qt::Key_Return, Qt::ControlModifier);
        if (edit->DroppedDown())
            KeyToPopup(Qt::Key_Return);
        SpinUntil([&] { return !edit->DroppedDown(); });
        EXPECT_EQ(VarToStr(edit->EditValue()), "电表") << names[road] << ", Ctrl+Z, then Enter";
    }
}

} // namespace blob_popup_steps

using namespace cx;

namespace lent_panel_from_another_form {

// The values index kRoadNames, so a new road needs its name at the same position.
enum class Road { ButtonFreesTheForm, TimerFreesTheForm, ProgramFreesTheForm, AnotherPopupControl };
const char* const kRoadNames[] = {"a button on the lent panel freeing the editor's form",
                                  "a timer freeing the editor's form", "the program freeing the editor's form",
                                  "the program giving the editor another popup control"};

class LentPanelFromAnotherFormTest : public lenttest::LentPanelTest {};

// The panel belongs to the fixture's side and the editor to a second form. Each row opens the
// popup, ends the loan by one road while it is open, and then checks the panel before anything of
// the fixture's side is freed.
TEST_F(LentPanelFromAnotherFormTest, APanelLentToAnEditorOfAnotherFormComesBack)
{
    for (Road road : {Road::ButtonFreesTheForm, Road::TimerFreesTheForm, Road::ProgramFreesTheForm,
                      Road::AnotherPopupControl}) {
        const std::string row = kRoadNames[int(road)];
        MakeLentPanel();
        // The button is owned by the fixture's form and merely sits on the panel, so it does not
        // belong to the form that its own click frees.
        auto* button = new TButton(form);
        button->SetParent(panel);
        button->SetBounds(4, 4, 50, 24);
        // The second form has no owner, so it lives until a road or the clean-up below frees it.
        // The editor and the spare panel are owned by it and go with it.
        auto* second = new TForm(nullptr);
        second->SetBounds(450, 100, 240, 120);
        auto* edit = new TcxPopupEdit(second);
        edit->SetParent(second);
        edit->SetBounds(5, 5, 150, 24);
        edit->Properties()->SetPopupControl(panel);
        auto* spare = new TPanel(second);
        spare->SetParent(second);
        spare->SetBounds(5, 60, 60, 40);
        second->Show();
        vcl::DrainPostedMessages();
        // Taken before a road can free anything. Afterwards edit and second may dangle, and these
        // two tell whether the pointers can still be used.
        const vcl::Alive alive(edit);
        const vcl::Alive formAlive(second);
        TTimer* timer = nullptr;
        if (road == Road::ButtonFreesTheForm)
            button->OnClick = [second](TObject*) { second->Free(); };
        if (road == Road::TimerFreesTheForm) {
            // Owned by the fixture's form, so the timer outlives the form that its handler frees.
            // It stays disabled until the popup is open.
            timer = new TTimer(form);
            timer->SetEnabled(false);
            timer->SetInterval(1);
            // The timer is stopped before the form is freed, so a second tick cannot free the same
            // form again. The variable is captured by reference, which holds because the handler
            // runs within this pass of the loop.
            timer->SetOnTimer([second, &timer](TObject*) {
                timer->SetEnabled(false);
                second->Free();
            });
        }
        PlayThePopup(edit, alive, row, [&] {
            // Life is tested first, since asking a freed editor whether it is dropped down would
            // read dead memory. Without an open popup there is no loan to interrupt.
            if (!alive || !edit->DroppedDown())
                return;
            switch (road) {
            case Road::ButtonFreesTheForm: QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(10, 10)); break;
            case Road::TimerFreesTheForm: timer->SetEnabled(true); break;
            case Road::ProgramFreesTheForm: second->Free(); break;
            case Road::AnotherPopupControl:
                // The control is exchanged while the first panel is still on show, and the popup
                // is hidden afterwards; the panel must find its way home although the editor no
                // longer names it.
                edit->Properties()->SetPopupControl(spare);
                edit->HidePopup(edit, crUnknown);
                break;
            }
        });
        if (road != Road::AnotherPopupControl) {
            // The form may go later than the action that asked for it, as with the timer, so the
            // test waits for its end before judging the editor it owns.
            SpinUntil([&] { return !formAlive; });
            EXPECT_FALSE(alive) << row << ": the editor was not freed";
        } else if (alive && edit->DroppedDown()) {
            edit->HidePopup(edit, crUnknown);
            vcl::DrainPostedMessages();
        }
        ExpectThePanelBack(row);
        // The form is still there after the exchange of controls, or when a freeing road did not
        // do its work. The editor is freed before its owner, and neither pointer is touched once
        // the form is gone.
        if (formAlive) {
            FreeIfAlive(edit, alive);
            second->Free();
        }
        // Freed after the check, because the panel's return is judged while its surroundings still
        // exist. The next row makes a new set.
        holder->Free();
        // The pointer is null except on the timer's road. The timer is freed here and not in its
        // own handler, where it would be destroyed while still running.
        if (timer)
            timer->Free();
        vcl::DrainPostedMessages();
    }
}

} // namespace lent_panel_from_another_form
