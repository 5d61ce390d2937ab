// The delay dialog's spin rows in a vertical grid, offscreen: the grid makes the spin editor from
// the properties' class name and the keys, wheel and typed text go through its real field.
#include "tests/toolkit/grid/VGridTestSupport.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/common/Mouse.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vgtest;

class SpinRowTest : public VGridTest {
protected:
    SpinRowTest() : VGridTest({cxSpinEditUnit::Initialize}) {}
    TcxEditorRow* SpinRow(const std::string& valueType)
    {
        TcxEditorRow* row = AddEditor("Delay", valueType);
        row->Properties()->SetEditPropertiesClassName("TcxSpinEditProperties");
        auto* p = dynamic_cast<TcxSpinEditProperties*>(row->Properties()->EditProperties());
        EXPECT_NE(p, nullptr);
        if (p) {
            p->SetMinValue(0);
            p->SetMaxValue(5000);
            p->SetLargeIncrement(1);
        }
        return row;
    }
    // Opens the row's editor and answers it.
    TcxSpinEdit* Open(TcxEditorRow* row)
    {
        grid->SetFocus();
        grid->SetFocusedRow(row);
        grid->ShowEdit();
        vcl::DrainPostedMessages();
        return dynamic_cast<TcxSpinEdit*>(grid->Controller()->EditingController()->InplaceEditor());
    }
    QWidget* Field(TcxSpinEdit* e) { return e->InnerTextEditControl()->Box()->Widget(); }
    void Key(TcxSpinEdit* e, Qt::Key key, const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, Field(e), key, text, Qt::NoModifier);
        vcl::DrainPostedMessages();
    }
    void Type(TcxSpinEdit* e, const QString& s)
    {
        for (QChar c : s)
            Key(e, Qt::Key(c.toUpper().unicode()), QString(c));
    }
    std::string Value(TcxEditorRow* row) { return VarToStr(row->Properties()->Value()); }
};

TEST_F(SpinRowTest, TheDelayRowStepsClampsAndRefusesLikeTheDialog)
{
    TcxEditorRow* row = SpinRow("Integer");
    row->Properties()->SetValue(Variant(4999));
    Show(300, 200);
    ASSERT_TRUE(Activate(form));

    TcxSpinEdit* e = Open(row);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ActiveProperties()->GetValueType(), vtInt);
    Key(e, Qt::Key_PageUp);
    EXPECT_EQ(e->Text(), "5000");
    Key(e, Qt::Key_Return, "\r");
    EXPECT_EQ(Value(row), "5000");

    // At 0, PgDn stays; a wheel notch adds 1.
    row->Properties()->SetValue(Variant(0));
    e = Open(row);
    ASSERT_NE(e, nullptr);
    Key(e, Qt::Key_PageDown);
    EXPECT_EQ(e->Text(), "0");
    QWheelEvent wheel(QPointF(3, 3), QPointF(Field(e)->mapToGlobal(QPoint(3, 3))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A wheel sent by code does not climb from the line edit to its window; it goes to the
    // field's window, as the system delivers it.
    QCoreApplication::sendEvent(e->InnerTextEditControl()->Peer(), &wheel);
    vcl::DrainPostedMessages();
    EXPECT_EQ(e->Text(), "1");

    // A letter and a committed ideograph beep and change nothing.
    const int beeps = Fixed().beeps;
    Type(e, "x");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("五"));
    QCoreApplication::sendEvent(Field(e), &commit);
    vcl::DrainPostedMessages();
    EXPECT_EQ(e->Text(), "1");
    EXPECT_EQ(Fixed().beeps, beeps + 2);

    Key(e, Qt::Key_Escape);

    // What Enter stores of a typed text: above the maximum, the maximum; below the minimum (a sign
    // typed as a paste gives it), the minimum; an exponent's letters are keys of a whole number
    // too, and "5eE" reads as no number, so the row takes the zero within its bounds; digits past
    // the 64-bit range are clamped like 7000.
    const std::pair<const char*, const char*> typedCases[] = {
        {"7000", "5000"}, {"-5", "0"}, {"5eE", "0"}, {"99999999999999999999", "5000"}};
    for (const auto& [typed, stored] : typedCases) {
        e = Open(row);
        ASSERT_NE(e, nullptr);
        e->SelectAll();
        Type(e, typed);
        shown.clear();
        Key(e, Qt::Key_Return, "\r");
        EXPECT_TRUE(shown.empty()) << typed;
        EXPECT_EQ(Value(row), stored) << typed;
    }
}

TEST_F(SpinRowTest, AStringRowHoldingANumberStepsFromIt)
{
    TcxEditorRow* row = SpinRow("String");
    row->Properties()->SetValue(Variant(std::string("300")));
    Show(300, 200);
    ASSERT_TRUE(Activate(form));
    TcxSpinEdit* e = Open(row);
    ASSERT_NE(e, nullptr);
    Key(e, Qt::Key_Up);
    EXPECT_EQ(e->Text(), "301");
    Key(e, Qt::Key_Return, "\r");
    EXPECT_EQ(Value(row), "301");
}

// In the cell as on a form, a step by the cell editor's button at its pixels or by the wheel is one
// step to undo, by Ctrl+Z and by the field menu's 撤消: the typed text comes back, and Enter
// stores it.
TEST_F(SpinRowTest, AStepInTheCellIsOneStepToUndoAndEnterStoresTheTextGivenBack)
{
    TcxEditorRow* row = SpinRow("Integer");
    Show(300, 200);
    ASSERT_TRUE(Activate(form));
    const std::pair<const char*, std::function<void(TcxSpinEdit*)>> steps[] = {
        {"a click on the up button",
         [](TcxSpinEdit* e) {
             ASSERT_EQ(e->EditViewInfo()->ButtonCount(), 2);
             testmouse::ClickHeld(e, e->EditViewInfo()->ButtonsInfo[sebForward]->Bounds);
         }},
        {"a notch of the wheel",
         [this](TcxSpinEdit* e) {
             QWheelEvent wheel(QPointF(3, 3), QPointF(Field(e)->mapToGlobal(QPoint(3, 3))), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(e->InnerTextEditControl()->Peer(), &wheel);
             vcl::DrainPostedMessages();
         }},
    };
    for (const auto& [name, step] : steps)
        for (auto undo : {TextInputTest::ByCtrlZ, TextInputTest::ByMenuUndo}) {
            const std::string trace = std::string(name) + ", then " + TextInputTest::UndoName(undo);
            row->Properties()->SetValue(Variant(7));
            TcxSpinEdit* e = Open(row);
            ASSERT_NE(e, nullptr) << trace;
            e->SelectAll();
            Type(e, "34");
            step(e);
            EXPECT_EQ(e->Text(), "35") << trace;
            TextInputTest::UndoBy(e, undo);
            EXPECT_EQ(e->Text(), "34") << trace;
            Key(e, Qt::Key_Return, "\r");
            EXPECT_EQ(Value(row), "34") << trace;
        }
}

// A validation handler that shows a modal box as the edit ends (Enter, a click on another field
// of the form): the box runs (disabling the form takes the focus from the editor, and that focus
// loss must not ask the same validation again), the refusal that follows is told once, and the
// editor stays open on the refused text with the focus and keys. Afterwards no modal level is
// counted and the form is enabled and active.
TEST_F(SpinRowTest, AValidationThatShowsABoxLetsTheBoxRunAndKeepsTheEditorOpen)
{
    TcxEditorRow* row = SpinRow("Integer");
    Show(300, 200);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 250, 100, 24);
    ASSERT_TRUE(Activate(form));
    const struct {
        const char* road;
        bool immediatePost;
        std::function<void(TcxSpinEdit*)> end;
    } roads[] = {
        {"Enter", false, [&](TcxSpinEdit* e) { Key(e, Qt::Key_Return, "\r"); }},
        {"a click on another field", false,
         [&](TcxSpinEdit*) {
             QTest::mouseClick(other->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
             vcl::DrainPostedMessages();
         }},
        {"a right click on the row's header", false,
         [&](TcxSpinEdit*) {
             QTest::mouseClick(grid->Peer(), Qt::RightButton, Qt::NoModifier, QPoint(10, 8));
             vcl::DrainPostedMessages();
         }},
        {"a click on the grid below its rows", false,
         [&](TcxSpinEdit*) {
             QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
             vcl::DrainPostedMessages();
         }},
        {"a step posted at once", true,
         [&](TcxSpinEdit* e) { Key(e, Qt::Key_PageUp); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        row->Properties()->SetValue(Variant(r.immediatePost ? 998 : 10));
        dynamic_cast<TcxSpinEditProperties*>(row->Properties()->EditProperties())->SetImmediatePost(r.immediatePost);
        TcxSpinEdit* e = Open(row);
        ASSERT_NE(e, nullptr);
        int validations = 0, boxes = 0;
        TModalResult boxResult = mrNone;
        e->ActiveProperties()->OnValidate = [&](TObject*, Variant& value, std::string& errorText, bool& error) {
            ++validations;
            if (boxes == 0) {
                ++boxes;
                const testmodal::TModalAnswer answer("the box the validation shows",
                                                     [](QWidget* box) { testmodal::KeyInBox(box, Qt::Key_Return); });
                boxResult = MessageDlg("check the delay", mtWarning, TMsgDlgButtons{mbOK}, 0);
            }
            if (VarToStr(value) == "999") {
                error = true;
                errorText = "too long";
            }
        };
        shown.clear();
        // Typed, or stepped from 998 (a typed text makes the step keys leave the row).
        if (!r.immediatePost) {
            Key(e, Qt::Key_End);
            Key(e, Qt::Key_Backspace);
            Key(e, Qt::Key_Backspace);
            Type(e, "999");
        }
        r.end(e);
        Settle();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(boxResult, mrOk);
        EXPECT_EQ(validations, 1);
        EXPECT_EQ(shown, std::vector<std::string>{"too long."});
        EXPECT_EQ(Application->ModalLevel(), 0);
        EXPECT_TRUE(form->Enabled());
        EXPECT_TRUE(SpinUntil([&] { return form->Active(); }));
        ASSERT_EQ(grid->Controller()->EditingController()->InplaceEditor(), e);
        EXPECT_TRUE(e->IsEditFocused());
        EXPECT_EQ(e->Text(), "999");
        EXPECT_EQ(Value(row), r.immediatePost ? "998" : "10");
        e->ActiveProperties()->OnValidate = nullptr;
        testkeys::Keys("5");
        vcl::DrainPostedMessages();
        EXPECT_EQ(e->Text(), "5");
        Key(e, Qt::Key_Escape);
    }
}

// A fast typist's "300, Down, 20, Enter, Enter" on two spin rows, given through the window system
// before the program handled the first of them (the keys wait in its queue): each value lands in
// its own row, and both are stored when the second Enter reaches the form's default button, as
// when the same keys are typed slowly.
TEST_F(SpinRowTest, KeysTypedAheadAfterDownFillTheNextRowBeforeEnterConfirms)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("SpinRowTest.KeysTypedAheadAfterDownFillTheNextRowBeforeEnterConfirms", true);
        return;
    }
    constexpr std::uint32_t kDown = 0xFF54, kReturn = 0xFF0D;
    TXSession x;
    ASSERT_TRUE(x.Ready()) << x.Why();
    TcxEditorRow* first = SpinRow("Integer");
    TcxEditorRow* second = SpinRow("Integer");
    for (TcxEditorRow* row : {first, second})
        row->Properties()->SetValue(Variant(0));
    Show(300, 200);
    auto* confirm = new TButton(form);
    confirm->SetParent(form);
    confirm->SetBounds(310, 10, 80, 24);
    confirm->Default = true;
    std::vector<std::pair<std::string, std::string>> confirmed;
    confirm->OnClick = [&](TObject*) { confirmed.emplace_back(Value(first), Value(second)); };
    ASSERT_TRUE(Activate(form));
    grid->SetFocus();
    grid->SetFocusedRow(first);
    Settle();
    ASSERT_TRUE(testwait::SpinAtMost([&] { return x.KeyboardIsOurs(); }, testwait::kBound)) << x.Keyboard();
    // Every key is with the server before the program reads the first.
    x.Type("300");
    x.Key(kDown);
    x.Type("20");
    x.Key(kReturn);
    x.Key(kReturn);
    ASSERT_TRUE(testwait::SpinAtMost([&] { return !confirmed.empty(); }, testwait::kBound))
        << "no Enter reached the default button; rows " << Value(first) << ", " << Value(second);
    Settle();
    EXPECT_EQ(confirmed, (std::vector<std::pair<std::string, std::string>>{{"300", "20"}}))
        << "the rows when the default button was clicked";
    EXPECT_FALSE(grid->GetIsEditing());
}

} // namespace
