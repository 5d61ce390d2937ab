// The text editor control on a real field: every input path reaches the editor first, the line
// edit's extras are gone, selection and limits behave as the system edit's, replacing the
// selection under a limit, incremental search typed, digit grouping and the text messages.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/gdi/Text.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace cx;

namespace {

// Sets up an active form with two editors. The focus starts in edit; other is there to take the
// focus away, or to be the editor that does not have it yet.
class TextEditTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        // The units are initialized before the first editor is created, and the form is activated
        // before the focus is moved. If activation fails, the assertion ends SetUp and the test
        // body is not run.
        units.Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 200);
        edit = NewEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 150, 24);
        other = NewEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 50, 150, 24);
        ASSERT_TRUE(Activate(form));
        Focus(edit);
        // Filled anew for each test, so that the paste paths have a known text to insert.
        Clipboard()->SetAsText("PASTE");
    }
    void TearDown() override
    {
        // The form owns the editors, so freeing it frees them too, while the units they rely on
        // are still initialized.
        form->Free();
        units.Finalize();
    }
    // The editor under test; an unmasked mask editor must type exactly as the text editor.
    virtual TcxCustomTextEdit* NewEdit(TComponent* owner) { return new TcxTextEdit(owner); }
    // The focus goes to the inner control, not to the editor around it, and the call waits until
    // the control reports it.
    void Focus(TcxCustomTextEdit* e)
    {
        e->InnerTextEditControl()->SetFocus();
        SpinUntil([&] { return e->InnerTextEditControl()->Focused(); });
    }
    // The Qt widget behind the inner control. Synthetic events are sent here, so they enter where
    // real input would.
    QWidget* Field(TcxCustomTextEdit* e) { return e->InnerTextEditControl()->Box()->Widget(); }
    void Type(const QString& s, TcxCustomTextEdit* e = nullptr)
    {
        // Qt's key codes for letters are the upper-case characters, hence toUpper, while the
        // event's text keeps the case as typed. Posted messages are handled once, after the whole
        // string.
        for (QChar c : s)
            QTest::sendKeyEvent(QTest::Click, Field(e ? e : edit), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        vcl::DrainPostedMessages();
    }
    // The text is what the key event carries along, such as "\b" for Backspace. The event always
    // goes to edit, wherever the focus is.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, Field(edit), key, text, mods);
        vcl::DrainPostedMessages();
    }
    void Commit(const QString& s)
    {
        // Text from an input method arrives as a commit string without a key event, so it is a
        // separate way into the field.
        QInputMethodEvent ev;
        ev.setCommitString(s);
        QCoreApplication::sendEvent(Field(edit), &ev);
        vcl::DrainPostedMessages();
    }
    // Installs an OnEditing handler that vetoes the change, or takes the handler away again.
    void Refuse(bool refuse)
    {
        if (refuse)
            edit->OnEditing = [](TObject*, bool& can) { can = false; };
        else
            edit->OnEditing = nullptr;
    }
    const EditorUnits units{cxTextEditUnit::Initialize, cxMaskEditUnit::Initialize};
    TForm* form = nullptr;
    TcxCustomTextEdit* edit = nullptr;
    TcxCustomTextEdit* other = nullptr;
};

// The same scripts on both kinds: the text editor and a mask editor without a mask.
class TextKindTest : public TextEditTest, public ::testing::WithParamInterface<bool> {
protected:
    // SetUp calls this after construction has finished, so the override is the one that runs and
    // the test parameter can be read.
    TcxCustomTextEdit* NewEdit(TComponent* owner) override
    {
        if (GetParam())
            return new TcxMaskEdit(owner);
        return new TcxTextEdit(owner);
    }
};
INSTANTIATE_TEST_SUITE_P(Kinds, TextKindTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MaskEdit" : "TextEdit"; });

TEST_P(TextKindTest, EveryInputPathAsksTheEditorFirst)
{
    TEdit* source = new TEdit(form);
    source->SetParent(form);
    source->SetBounds(10, 90, 100, 24);
    // Automatic drag mode lets the mouse press in the drop path start a drag without further code.
    source->DragMode = dmAutomatic;
    struct Path {
        const char* name;
        std::function<void()> run;
        std::string changed;   // the text after the path ran on "abc" with the caret at 3
    };
    // The paths share the fixture's editor and run one after the other, first with the editor
    // refusing and then with it allowing the change. Refused, a path has to leave "abc" untouched;
    // allowed, it has to give the text listed with it.
    std::vector<Path> paths = {
        {"letter", [&] { Type("x"); }, "abcx"},
        {"Ctrl+V", [&] { Key(Qt::Key_V, Qt::ControlModifier, "v"); }, "abcPASTE"},
        {"Shift+Insert", [&] { Key(Qt::Key_Insert, Qt::ShiftModifier); }, "abcPASTE"},
        {"menu Paste", [&] { edit->InnerTextEditControl()->EditMenu()->Items()->Items(4)->Click(); }, "abcPASTE"},
        {"middle click",
         [&] {
             // The middle button pastes the clipboard (not the X selection) at the caret.
             QTest::mouseClick(Field(edit), Qt::MiddleButton, {}, QPoint(60, 5));
             vcl::DrainPostedMessages();
         },
         "abcPASTE"},
        {"drop",
         [&] {
             // Dragged with the mouse out of another edit and released over the field's end.
             source->SetText("DROP");
             // The whole text is selected so that the drag carries "DROP" and not a part of it.
             source->SelectAll();
             QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseMove(Field(edit), QPoint(140, 5));
             QTest::mouseMove(Field(edit), QPoint(141, 5));
             QTest::mouseRelease(Field(edit), Qt::LeftButton, {}, QPoint(141, 5));
             vcl::DrainPostedMessages();
         },
         "abcDROP"},
        {"commit", [&] { Commit(QString::fromUtf8("电表")); }, "abc电表"},
    };
    for (bool refuse : {true, false}) {
        for (const Path& path : paths) {
            // The drop path presses the mouse in another edit, so the focus is set again before
            // each path.
            Focus(edit);
            // The veto is lifted while the starting text is put in and comes back just before the
            // path runs, so it can act on the path alone.
            Refuse(false);
            edit->SetText("abc");
            edit->SetSelection(3, 0);
            edit->SetModified(false);
            Refuse(refuse);
            path.run();
            EXPECT_EQ(edit->Text(), refuse ? std::string("abc") : path.changed) << path.name << " refuse=" << refuse;
            Refuse(false);
        }
    }
}

TEST_F(TextEditTest, MousePressesOnTheFieldReachTheEditor)
{
    // The defaulted comparison lets the whole list be checked at once, which covers the order and
    // the number of events as well as their contents.
    struct Seen {
        char what;
        TMouseButton button;
        TPoint p;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    // The handlers sit on other because edit already has the focus; the same click can then also
    // show that a press moves the focus.
    other->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) { seen.push_back({'D', b, {x, y}}); };
    other->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) { seen.push_back({'U', b, {x, y}}); };
    other->SetText("abcdef");
    TWinControl* field = other->InnerTextEditControl();
    // The click is sent at (3, 4) in the field, and the field's own offset inside the editor is
    // added to get the point the handlers should report.
    const TPoint at{field->Left() + 3, field->Top() + 4};
    QTest::mouseClick(Field(other), Qt::LeftButton, {}, QPoint(3, 4));
    vcl::DrainPostedMessages();
    // In the editor's coordinates; the press still focuses the field and places its caret.
    EXPECT_EQ(seen, (std::vector<Seen>{{'D', mbLeft, at}, {'U', mbLeft, at}}));
    EXPECT_TRUE(field->Focused());
    EXPECT_EQ(other->SelStart(), 0);
    EXPECT_FALSE(other->InnerControlMouseDown);   // only marked while the press is handed on
}

TEST_P(TextKindTest, TheLineEditsExtraBindingsDoNothing)
{
    Type("one two");
    Key(Qt::Key_Z, Qt::ControlModifier, "z");   // one level of undo, as the system edit keeps
    // The text left after one undo is read instead of assumed; what matters is that none of the
    // bindings below changes it.
    const std::string undone = edit->Text();
    // The text is the control character that comes with the key, so the test covers both a binding
    // that still acts and a character that gets typed.
    struct Binding {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } bindings[] = {
        {Qt::Key_Backspace, Qt::ControlModifier, "\x7f"}, {Qt::Key_Delete, Qt::ControlModifier, ""},
        {Qt::Key_K, Qt::ControlModifier, "\x0b"},         {Qt::Key_Backspace, Qt::AltModifier, "\b"},
        {Qt::Key_Y, Qt::ControlModifier, "\x19"},         {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"},
    };
    edit->SetSelection(3, 0);
    for (const Binding& b : bindings) {
        Key(b.key, b.mods, QString::fromLatin1(b.text));
        EXPECT_EQ(edit->Text(), undone) << int(b.key) << " " << int(b.mods);
    }
    // A second Ctrl+Z finds nothing more to undo.
    Key(Qt::Key_Z, Qt::ControlModifier, "z");
    EXPECT_EQ(edit->Text(), undone);
}

TEST_P(TextKindTest, SelectionFocusAutoSelectLimitAndCaret)
{
    edit->SetText("abcdef");
    EXPECT_EQ(edit->GetCursorPos(), 0);   // text set by code leaves the caret at 0
    // Without AutoSelect, coming back by focus must restore the three characters selected before,
    // from position 1.
    edit->Properties()->SetAutoSelect(false);
    edit->SetSelection(1, 3);
    Focus(other);
    Focus(edit);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 3);

    // Tab in: AutoSelect selects all, without it the selection stays.
    other->SetText("xyz");
    for (bool autoSelect : {true, false}) {
        other->Properties()->SetAutoSelect(autoSelect);
        // Each round starts from a bare caret, so a selection of 3 can only come from AutoSelect
        // on entry.
        other->SetSelection(1, 0);
        Focus(edit);
        Key(Qt::Key_Tab);
        ASSERT_TRUE(other->InnerTextEditControl()->Focused());
        EXPECT_EQ(other->SelLength(), autoSelect ? 3 : 0) << autoSelect;
        EXPECT_EQ(other->Text(), "xyz");
    }

    // A lower limit keeps the text; 0 is no limit.
    Focus(edit);
    // The limit is checked against a text that is already longer: six characters stay although
    // only three may be typed.
    edit->Properties()->SetMaxLength(3);
    EXPECT_EQ(edit->Text(), "abcdef");
    edit->Properties()->SetMaxLength(0);
    edit->SetSelection(6, 0);
    Type("gh");
    EXPECT_EQ(edit->Text(), "abcdefgh");
    // Tab never types, and the field keeps a one-pixel right margin.
    EXPECT_EQ(edit->Text().find('\t'), std::string::npos);
    // EM_GETMARGINS returns the left margin in the low word and the right one in the high word.
    EXPECT_EQ(HiWord(std::uintptr_t(edit->InnerTextEditControl()->Perform(EM_GETMARGINS, 0, 0))), 1);
}

// The system edit's key rules in a few lines: text, anchor and caret.
struct EditModel {
    std::u16string text;
    // The selection lies between the two, in either order, and is empty when they are equal. Shift
    // moves the caret and leaves the anchor, so the caret can be at the left or the right end.
    int anchor = 0, caret = 0;
    int Lo() const { return std::min(anchor, caret); }
    int Hi() const { return std::max(anchor, caret); }
    // Puts s in place of the selection and leaves the caret after it. In "abc" with anchor 1 and
    // caret 3, replacing with "x" gives "ax" and caret 2. Lo() is worked out before either field
    // is assigned, so it is still the old start.
    void Replace(const std::u16string& s)
    {
        text = text.substr(0, std::size_t(Lo())) + s + text.substr(std::size_t(Hi()));
        caret = anchor = Lo() + int(s.size());
    }
    void Move(int to, bool shift)
    {
        // Moves past either end are held there. Without Shift the anchor follows, which drops the
        // selection.
        caret = std::clamp(to, 0, int(text.size()));
        if (!shift)
            anchor = caret;
    }
    void Apply(char op, bool shift)
    {
        switch (op) {
        // An arrow without Shift on a selection only collapses it to that side; the caret goes no
        // further. Without a selection, or with Shift, it moves by one.
        case '<': Move(!shift && Lo() != Hi() ? Lo() : caret - 1, shift); break;
        case '>': Move(!shift && Lo() != Hi() ? Hi() : caret + 1, shift); break;
        case 'H': Move(0, shift); break;
        case 'E': Move(int(text.size()), shift); break;
        case 'B':
            // Without a selection, the character before the caret is selected first, so Replace
            // does the deleting in both cases. At position 0 nothing is selected and nothing
            // happens.
            if (Lo() == Hi() && caret > 0)
                anchor = caret - 1;
            Replace(u"");
            break;
        case 'D':
            // Delete works the same way with the character after the caret, and does nothing at
            // the end of the text.
            if (Lo() == Hi() && caret < int(text.size()))
                anchor = caret + 1;
            Replace(u"");
            break;
        default: Replace(std::u16string(1, char16_t(op)));
        }
    }
};

TEST_P(TextKindTest, KeyScriptsMatchTheSystemEditModel)
{
    // Each character is one key: the arrows, H and E for Home and End, B and D for Backspace and
    // Delete, anything else typed as it is. The first script types abc, goes back two, makes
    // "axbc", then Home, Right and Delete remove the x, leaving "abc" with the caret at 3.
    const char* scripts[] = {"abc<<xH>DE", "hello<<<s>sBE<s<sD", "ab<s<szHsEs<Bq", "x>>>HsEsB12<D"};
    for (const char* script : scripts) {
        edit->SetText("");
        EditModel model;
        for (const char* c = script; *c; ++c) {
            // An s right after one of the keys <, >, H or E means Shift and is skipped below;
            // elsewhere it is a letter. Looking one ahead is fine on the last character, where
            // c[1] is the terminating zero.
            const bool shift = c[1] == 's' && std::string("<>HE").find(*c) != std::string::npos;
            const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
            switch (*c) {
            case '<': Key(Qt::Key_Left, mods); break;
            case '>': Key(Qt::Key_Right, mods); break;
            case 'H': Key(Qt::Key_Home, mods); break;
            case 'E': Key(Qt::Key_End, mods); break;
            case 'B': Key(Qt::Key_Backspace, Qt::NoModifier, "\b"); break;
            case 'D': Key(Qt::Key_Delete); break;
            default: Type(QString(QChar(*c)));
            }
            model.Apply(*c, shift);
            if (shift)
                ++c;
        }
        // The editor hands its text out as UTF-8, while the model counts in UTF-16 units. Text,
        // selection and caret are compared once, at the end of the script.
        EXPECT_EQ(Utf8ToUtf16(edit->Text()), model.text) << script;
        EXPECT_EQ(edit->SelStart(), model.Lo()) << script;
        EXPECT_EQ(edit->SelLength(), model.Hi() - model.Lo()) << script;
        EXPECT_EQ(edit->GetCursorPos(), model.caret) << script;
    }
}

TEST_P(TextKindTest, ReplacingTheSelectionUnderALimit)
{
    edit->Properties()->SetMaxLength(3);
    // Focused (a user change): the inserted text gives way so that the whole text fits.
    edit->SetText("a");
    edit->SetSelection(1, 0);
    // One character is there and three are allowed, so only "bc" of the five characters goes in.
    edit->SetSelText("bcdef");
    EXPECT_EQ(edit->Text(), "abc");
    // Full: an insert at 0 is refused, the text stays.
    edit->SetSelection(0, 0);
    edit->SetSelText("z");
    EXPECT_EQ(edit->Text(), "abc");
    // Unfocused (code): the whole text is stored.
    Focus(other);
    edit->SetText("a");
    edit->SetSelection(1, 0);
    edit->SetSelText("bcdef");
    EXPECT_EQ(edit->Text(), "abcdef");
    // A text already over the limit refuses any further user insert.
    Focus(edit);
    edit->SetSelection(5, 0);
    edit->SetSelText("x");
    EXPECT_EQ(edit->Text(), "abcdef");
    // The text messages: a one-character buffer gets nothing.
    char buf[1] = {'?'};
    // The size counts the terminating zero, so a buffer of one has room for that alone: no
    // characters are copied and 0 is returned. The question mark put in before shows that the zero
    // is really written.
    EXPECT_EQ(edit->Perform(WM_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set")), 1);
    EXPECT_EQ(edit->Text(), "set");
}

TEST_P(TextKindTest, IncrementalSearchCompletesWhileTyping)
{
    edit->Properties()->SetLookupItems({"Apple", "Avocado"});
    edit->SetText("");
    // The first item that starts with the typed text fills the field, and the part not typed is
    // selected. The next letter replaces that part, so "A" and "p" become "Ap" and are completed
    // again.
    Type("A");
    EXPECT_EQ(edit->Text(), "Apple");
    EXPECT_EQ(edit->SelText(), "pple");
    Type("p");
    EXPECT_EQ(edit->Text(), "Apple");
    EXPECT_EQ(edit->SelText(), "ple");
    // Backspace takes back one typed letter, not just the completion: "Ap" goes back to "A", which
    // finds Apple again. The second one leaves nothing typed, and the text is empty.
    Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Text(), "Apple");
    EXPECT_EQ(edit->SelText(), "pple");
    Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Text(), "");
    // Left with a selection collapses it to its start and goes no further.
    Type("Av");
    EXPECT_EQ(edit->Text(), "Avocado");
    Key(Qt::Key_Left);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->GetCursorPos(), 2);
}

// Reports a numeric value with digit grouping, which is what the grouping test needs, and returns
// an empty class reference in place of a lookup data class.
class GroupingProperties : public TcxTextEditProperties {
    RTL_CLASS(GroupingProperties, TcxTextEditProperties)
    using TcxTextEditProperties::TcxTextEditProperties;
    bool IsEditValueNumeric() override { return true; }
    bool HasDigitGrouping(bool) override { return true; }
    TcxCustomTextEditLookupDataClass GetLookupDataClass() const override { return {}; }
};

// The base constructor needs the properties and inner edit classes as an argument, so a lambda
// called on the spot fills the structure before the base is built.
class GroupingEdit : public TcxCustomTextEdit {
    RTL_CLASS(GroupingEdit, TcxCustomTextEdit)
    explicit GroupingEdit(TComponent* owner)
        : TcxCustomTextEdit(owner, false, [] {
              TcxEditClasses c;
              c.Properties = TcxCustomEditPropertiesClass::Of<GroupingProperties>();
              c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
              return c;
          }())
    {
    }
};

TEST_F(TextEditTest, DigitGroupingKeepsTheCaretAfterTheSameDigits)
{
    auto* g = new GroupingEdit(form);
    g->SetParent(form);
    g->SetBounds(10, 130, 150, 24);
    g->InnerTextEditControl()->SetFocus();
    for (QChar c : QString("1234")) {
        QTest::sendKeyEvent(QTest::Click, g->InnerTextEditControl()->Box()->Widget(), Qt::Key(c.unicode()), QString(c),
                            Qt::NoModifier);
        // Handled after every digit, so the text is regrouped before the next one arrives.
        vcl::DrainPostedMessages();
    }
    EXPECT_EQ(g->Text(), "1,234");
    // Four digits and one separator put the caret at 5.
    EXPECT_EQ(g->GetCursorPos(), 5);
    g->SetSelection(1, 0);   // after the 1
    // The 5 makes the digits 15234, and the separator moves from index 1 to index 2. The caret has
    // two digits before it and stays in front of the separator.
    QTest::sendKeyEvent(QTest::Click, g->InnerTextEditControl()->Box()->Widget(), Qt::Key_5, "5", Qt::NoModifier);
    vcl::DrainPostedMessages();
    EXPECT_EQ(g->Text(), "15,234");
    EXPECT_EQ(g->GetCursorPos(), 2);
}

TEST_P(TextKindTest, ValuesFollowTheScreenAndValidationRuns)
{
    int changes = 0;
    edit->Properties()->OnEditValueChanged = [&](TObject*) { ++changes; };
    Type("kwh");
    // The editing value already follows the screen, before any validation has run.
    EXPECT_EQ(VarToStr(edit->GetEditingValue()), "kwh");
    EXPECT_TRUE(edit->ModifiedAfterEnter());
    std::string seen;
    // Records the value the validation handler is given, to compare it with the text on screen.
    edit->Properties()->OnValidate = [&](TObject*, Variant& v, std::string&, bool&) { seen = VarToStr(v); };
    EXPECT_TRUE(edit->ValidateEdit(false));
    EXPECT_EQ(seen, "kwh");
    EXPECT_EQ(VarToStr(edit->EditValue()), "kwh");
    EXPECT_GE(changes, 1);
    // A value set by code replaces the text and also clears the mark that the user has changed
    // something since entering.
    edit->SetEditValue(Variant("set"));
    EXPECT_EQ(edit->Text(), "set");
    EXPECT_FALSE(edit->ModifiedAfterEnter());
}

} // namespace

namespace {

TEST_P(TextKindTest, SettingsReachTheFieldAndUnknownTextIsReported)
{
    edit->Properties()->SetMaxLength(3);
    edit->Properties()->SetCharCase(ecUpperCase);
    // The limit and the case setting work together: "abcd" is cut to three characters and comes
    // out in capitals.
    Type("abcd");
    EXPECT_EQ(edit->Text(), "ABC");
    edit->Properties()->SetEchoMode(eemPassword);
    EXPECT_EQ(edit->InnerTextEditControl()->PasswordChar(), u'*');
    edit->Properties()->SetEchoMode(eemNormal);
    EXPECT_EQ(edit->InnerTextEditControl()->PasswordChar(), 0);

    edit->Properties()->SetMaxLength(0);
    // The upper-case setting has to go first, or "Zed" would be typed and reported as "ZED".
    edit->Properties()->SetCharCase(ecNormal);
    edit->Properties()->SetLookupItems({"Apple"});
    std::string reported;
    edit->Properties()->OnNewLookupDisplayText = [&](TObject*, const std::string& t) { reported = t; };
    edit->SetText("");
    // No lookup item starts with Z, so the text is free text, and validation hands it to
    // OnNewLookupDisplayText.
    Type("Zed");
    EXPECT_TRUE(edit->ValidateEdit(false));
    EXPECT_EQ(reported, "Zed");
}

TEST_F(TextEditTest, TheControlLaysOutWithItsOwnViewAndSizesToOneLine)
{
    ASSERT_NE(dynamic_cast<TcxCustomTextEditViewInfo*>(edit->EditViewInfo()), nullptr);
    // The caller owns the view data it gets here, hence the unique_ptr.
    std::unique_ptr<TcxCustomEditViewData> data(edit->CreateViewData());
    EXPECT_NE(dynamic_cast<TcxCustomTextEditViewData*>(data.get()), nullptr);
    // Auto size: the frame plus one line of the font, so the field fits inside.
    const TWinControl* field = edit->InnerTextEditControl();
    EXPECT_GE(edit->Height(), field->Top() + field->Height());
}

TEST_F(TextEditTest, AnAutoSizedEditorShowsItsWholeFrame)
{
    edit->SetText("Wg");
    vcl::DrainPostedMessages();
    // The picture is taken after the posted messages are handled. A column in the middle is
    // compared, away from the corners, where the side edges would also be in the pixel.
    const QImage image = edit->Peer()->grab().toImage();
    // The frame's bottom edge is drawn like its top edge, and the field (one line of the font)
    // lies inside the frame, so neither the edge nor the text's descenders are cut.
    const int x = image.width() / 2;
    EXPECT_EQ(image.pixel(x, image.height() - 1), image.pixel(x, 0));
    const TWinControl* field = edit->InnerTextEditControl();
    EXPECT_GE(field->Height(), cxTextHeight(field->Font(), "Wg"));
    EXPECT_LE(field->Top() + field->Height(), edit->EditViewInfo()->ClientRect.Bottom);
}

TEST_F(TextEditTest, ARightAlignedEditorEditsFromTheLeft)
{
    // The test needs an editor that starts without the focus, so it uses other: right-aligned at
    // rest, left-aligned while focused, and right-aligned again on leaving.
    other->Properties()->SetUseLeftAlignmentOnEditing(true);
    other->Properties()->Alignment()->SetHorz(taRightJustify);
    EXPECT_EQ(other->InnerTextEditControl()->Alignment(), taRightJustify);
    Focus(other);
    EXPECT_EQ(other->InnerTextEditControl()->Alignment(), taLeftJustify);
    Focus(edit);
    EXPECT_EQ(other->InnerTextEditControl()->Alignment(), taRightJustify);
}

TEST_F(TextEditTest, LookupDataLocatesAndGoesThroughTheItems)
{
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i)
        items.push_back("item" + std::to_string(i));
    edit->Properties()->SetLookupItems(items);
    TcxCustomTextEditLookupData* data = edit->LookupData();
    ASSERT_NE(data, nullptr);

    // An empty text never finds and clears the current key of a free-text editor.
    data->SetCurrentKey(Variant(4));
    std::string text, tail;
    EXPECT_FALSE(data->Locate(text, tail, false));
    EXPECT_EQ(data->CurrentKey(), -1);
    // The search ignores case and takes the first match, key 1, although item10 to item19 start
    // the same way. The whole item was given, so the tail is empty.
    text = "ITEM1";
    EXPECT_TRUE(data->Locate(text, tail, false));
    EXPECT_EQ(data->CurrentKey(), 1);
    EXPECT_EQ(tail, "");

    struct Step {
        int from;
        TcxEditLookupDataGoDirection direction;
        bool circular;
        int to;
    } steps[] = {
        {-1, egdPageDown, false, 7}, {19, egdNext, false, 19}, {19, egdNext, true, 0},  {0, egdPrev, false, 0},
        {0, egdPrev, true, 19},      {3, egdPageUp, false, 0}, {10, egdPageUp, false, 3}, {15, egdPageDown, false, 19},
        {5, egdBegin, false, 0},     {5, egdEnd, false, 19},
    };
    for (const Step& s : steps) {
        data->SetCurrentKey(Variant(s.from));
        data->Go(s.direction, s.circular);
        EXPECT_EQ(data->CurrentKey(), s.to) << s.from << " " << int(s.direction) << " " << s.circular;
    }
    // Out of range keys are ignored.
    data->SetCurrentKey(Variant(2));
    // The 20 items have the keys 0 to 19, so 20 is the first one too high, and key 2 has to stay.
    data->SetCurrentKey(Variant(20));
    EXPECT_EQ(data->CurrentKey(), 2);
}

TEST_F(TextEditTest, ChoosingAnItemNotifiesOnlyWhenTheTextDiffers)
{
    edit->Properties()->SetLookupItems({"Apple", "Avocado"});
    TcxCustomTextEditLookupData* data = edit->LookupData();
    int notices = 0;
    data->OnSelectItem = [&](TObject*) { ++notices; };
    data->SetCurrentKey(Variant(1));
    EXPECT_EQ(notices, 1);
    edit->SetText("Avocado");
    data->SetCurrentKey(Variant(1));
    EXPECT_EQ(notices, 1);
    // The comparison is by exact case, so a text that differs only in its capitals still counts as
    // different.
    edit->SetText("AVOCADO");
    data->SetCurrentKey(Variant(1));
    EXPECT_EQ(notices, 2);
    // Through the editor: ItemIndex puts the item's text in.
    data->OnSelectItem = TNotifyEvent(edit, &TcxCustomTextEdit::HandleSelectItem);
    edit->SetItemIndex(0);
    EXPECT_EQ(edit->Text(), "Apple");
    EXPECT_EQ(edit->ItemIndex(), 0);
}

} // namespace

namespace {

class ListProperties : public TcxTextEditProperties {
    RTL_CLASS(ListProperties, TcxTextEditProperties)
    using TcxTextEditProperties::TcxTextEditProperties;
    // A fixed list takes its text from the items only, which is why the x typed in the test below
    // is dropped.
    TcxEditEditingStyle GetEditingStyle() const override { return esFixedList; }
};

// A fixed-list editor that scrolls its items with the keys, as the drop-down kinds do.
class ListEdit : public TcxCustomTextEdit {
    RTL_CLASS(ListEdit, TcxCustomTextEdit)
    explicit ListEdit(TComponent* owner)
        : TcxCustomTextEdit(owner, false, [] {
              TcxEditClasses c;
              c.Properties = TcxCustomEditPropertiesClass::Of<ListProperties>();
              c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
              return c;
          }())
    {
    }
    // Lets Up and Down move through the items, whatever the cause passed in.
    bool GetScrollLookupDataList(TcxEditScrollCause) override { return true; }
};

TEST_F(TextEditTest, AFixedListCompletesFromItsItemsAndNeverWraps)
{
    auto* list = new ListEdit(form);
    list->SetParent(form);
    list->SetBounds(10, 130, 150, 24);
    list->Properties()->SetLookupItems({"Apple", "Avocado"});
    list->InnerTextEditControl()->SetFocus();
    QWidget* field = list->InnerTextEditControl()->Box()->Widget();
    auto press = [&](Qt::Key key, const QString& text) {
        QTest::sendKeyEvent(QTest::Click, field, key, text, Qt::NoModifier);
        vcl::DrainPostedMessages();
    };
    // The typed letters are lower case, but the text takes the item's spelling. After "av" two
    // characters count as typed and the remaining "ocado" is selected.
    press(Qt::Key_A, "a");
    press(Qt::Key_V, "v");
    EXPECT_EQ(list->Text(), "Avocado");
    EXPECT_EQ(list->SelText(), "ocado");
    // No item starts with "avx", so the letter is refused and both the text and the chosen item
    // stay.
    press(Qt::Key_X, "x");
    EXPECT_EQ(list->Text(), "Avocado");
    EXPECT_EQ(list->ItemIndex(), 1);
    // Down on the last item keeps it.
    press(Qt::Key_Down, {});
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Text(), "Avocado");
    press(Qt::Key_Up, {});
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->Text(), "Apple");
}

} // namespace

// The program disables the editor, or its form, while the user drags a selection across its
// text: the selection stays as it stood, and the moves and the release after it select nothing.
TEST_F(TextEditTest, DisabledMidSelectionDragTheSelectionStays)
{
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "its form disabled" : "the editor disabled");
        // The previous round may have disabled the form, so it is activated again before the focus
        // is set.
        ASSERT_TRUE(Activate(form));
        // Forty digits, so the points the drag passes through lie over text and a further move
        // would have something to select.
        edit->SetText("0123456789012345678901234567890123456789");
        Focus(edit);
        QWidget* field = Field(edit);
        Fixed().ticks += 1000;
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(3, 8));
        // Built by hand because the event must say that the left button is held, which
        // QTest::mouseMove has no argument for.
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 8), field->mapToGlobal(QPointF(40, 8)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        vcl::DrainPostedMessages();
        // How many characters 40 pixels cover depends on the font, so the selection is read, not
        // assumed. It must not be empty, or keeping it would prove nothing.
        const int start = edit->SelStart(), length = edit->SelLength();
        ASSERT_GT(length, 0);
        (whole ? static_cast<TControl*>(form) : edit)->SetEnabled(false);
        // Disabling has to give up the mouse capture at once, before another event arrives.
        EXPECT_EQ(GetCapture(), nullptr);
        // Had the drag gone on, this move to x = 120 would make the selection longer.
        QMouseEvent further(QEvent::MouseMove, QPointF(120, 8), field->mapToGlobal(QPointF(120, 8)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &further);
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(120, 8));
        vcl::DrainPostedMessages();
        EXPECT_EQ(edit->SelStart(), start);
        EXPECT_EQ(edit->SelLength(), length);
        // Both are enabled again, whichever one this round disabled, so the next round starts from
        // the same state.
        form->SetEnabled(true);
        edit->SetEnabled(true);
    }
}
