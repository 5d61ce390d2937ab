// Forms that end by a plain delete (a smart pointer, a container, an owner written in Qt style)
// instead of Free: shown, active, holding the focus, with children owned or only parented.
#include "VclTestSupport.h"

#include "platform/vcl/StdCtrls.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class VclFormLifetimeTest : public ::testing::Test, public VclFixture {
protected:
    ~VclFormLifetimeTest() override
    {
        if (other)
            other->Free();
    }
    // The form that stays: shown with an edit of its own.
    void ShowOther()
    {
        other = NewFormWithAField(otherEdit, 10, 10, 200, 120);
        ASSERT_TRUE(Activate(other));
        otherEdit->SetFocus();
        ASSERT_EQ(GetFocus(), otherEdit->Handle());
    }
    // A form beside the one that stays, with a button whose click deletes the form.
    static TForm* NewFormDeletedByItsButton(TButton*& button)
    {
        auto* form = new TForm(nullptr);
        form->SetBounds(250, 10, 200, 120);
        button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(10, 10, 80, 24);
        button->OnClick = [form](rtl::TObject*) { delete form; };
        return form;
    }
    // A shown, active form whose owned edit has the focus, with a control it only parents.
    TForm* ShowDoomed()
    {
        TEdit* edit = nullptr;
        TForm* form = NewFormWithAField(edit, 250, 10, 200, 120);
        loose = std::make_unique<ProbeControl>(nullptr, "loose");
        loose->SetParent(form);
        loose->SetBounds(10, 50, 40, 20);
        EXPECT_TRUE(Activate(form));
        edit->SetFocus();
        EXPECT_EQ(GetFocus(), edit->Handle());
        QTest::keyClicks(edit->Peer(), "ab");
        EXPECT_EQ(edit->Text(), "ab");
        return form;
    }
    TForm* other = nullptr;
    TEdit* otherEdit = nullptr;
    std::unique_ptr<ProbeControl> loose;
};

// The deleted form hides and leaves the screen before its window goes; the activation and the
// focus move to the form that stays, which goes on taking keys. Free hands them on alike.
TEST_F(VclFormLifetimeTest, EndingTheActiveFormMovesActivationAndFocusOn)
{
    ShowOther();
    for (const bool plainDelete : {true, false}) {
        SCOPED_TRACE(plainDelete ? "delete" : "Free");
        TForm* doomed = ShowDoomed();
        ASSERT_EQ(Screen->ActiveForm(), doomed);
        const HWND handle = doomed->Handle();
        QPointer<QWidget> peer = doomed->Peer();
        const int forms = Screen->FormCount();
        if (plainDelete)
            delete doomed;
        else
            doomed->Free();
        EXPECT_EQ(Screen->FormCount(), forms - 1);
        EXPECT_FALSE(vcl::IsWindow(handle));
        EXPECT_FALSE(vcl::PostMessage(handle, WM_USER));
        EXPECT_EQ(loose->Parent(), nullptr);
        EXPECT_FALSE(loose->HandleAllocated());
        ASSERT_TRUE(SpinUntil([&] { return peer.isNull(); }));
        EXPECT_TRUE(SpinUntil([&] { return Screen->ActiveForm() == other && other->Active(); }));
        EXPECT_EQ(GetFocus(), otherEdit->Handle());
        otherEdit->SetText("");
        QTest::keyClicks(otherEdit->Peer(), "xy");
        EXPECT_EQ(otherEdit->Text(), "xy");
    }
}

// Deleted while its window is still to be shown, while hidden again, or as the only window: the
// screen keeps no pointer to it and nothing is left to activate.
TEST_F(VclFormLifetimeTest, DeletingAShownFormAloneOrHiddenAgainIsSafe)
{
    for (const bool hideFirst : {false, true}) {
        TForm* doomed = ShowDoomed();
        if (hideFirst)
            doomed->Hide();
        delete doomed;
        EXPECT_EQ(Screen->ActiveForm(), nullptr) << hideFirst;
        for (int i = 0; i < Screen->FormCount(); ++i)
            EXPECT_NE(Screen->Forms(i), doomed);
        EXPECT_EQ(GetFocus(), nullptr) << hideFirst;
        Settle();
    }
}

// A form deleted while it is not the active one leaves the active form and its focus alone.
TEST_F(VclFormLifetimeTest, DeletingAnInactiveShownFormKeepsTheActiveOne)
{
    TForm* doomed = ShowDoomed();
    ShowOther();
    ASSERT_EQ(Screen->ActiveForm(), other);
    delete doomed;
    EXPECT_EQ(Screen->ActiveForm(), other);
    EXPECT_EQ(GetFocus(), otherEdit->Handle());
    Settle();
    EXPECT_TRUE(other->Active());
    QTest::keyClicks(otherEdit->Peer(), "q");
    EXPECT_EQ(otherEdit->Text(), "q");
}

// A shown form owned by another component goes with its owner's Free, and a form deleted inside
// its own handler (a button's click) is gone once the handler returns.
TEST_F(VclFormLifetimeTest, DeletingAFormFromItsOwnClickIsSafe)
{
    ShowOther();
    TButton* button = nullptr;
    TForm* form = NewFormDeletedByItsButton(button);
    ASSERT_TRUE(Activate(form));
    QPointer<QWidget> peer = button->Peer();
    QTest::mouseClick(peer, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(SpinUntil([&] { return peer.isNull(); }));
    for (int i = 0; i < Screen->FormCount(); ++i)
        EXPECT_NE(Screen->Forms(i), form);
    EXPECT_TRUE(SpinUntil([&] { return Screen->ActiveForm() == other; }));
}

} // namespace

namespace {

// A modal form deleted from its own button: ShowModal ends with mrCancel, the forms it disabled
// take input again and the activation goes back to the form that stays.
TEST_F(VclFormLifetimeTest, DeletingAModalFormEndsItsModalLoop)
{
    ShowOther();
    TButton* button = nullptr;
    TForm* form = NewFormDeletedByItsButton(button);
    const testmodal::TModalAnswer answer("the modal form deleted from its button", [&] {
        QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(other->Enabled());
    EXPECT_TRUE(SpinUntil([&] { return Screen->ActiveForm() == other && other->Active(); }));
    QTest::keyClicks(otherEdit->Peer(), "m");
    EXPECT_EQ(otherEdit->Text(), "m");
}

// ShowModal called outside any dispatch (a program's start, a test): a handler of the form's own
// steps frees it (its showing, the close's query, its hiding); the loop ends on a whole form, which
// goes once the program is back in its event loop, and the other form takes the keys again.
TEST_F(VclFormLifetimeTest, AModalFormFreedByItsShowCloseOrHideHandlerEndsItsLoop)
{
    enum class By { Show, CloseQuery, Hide };
    const struct {
        By by;
        const char* name;
        TModalResult result;
    } cases[] = {{By::Show, "OnShow", mrCancel}, {By::CloseQuery, "OnCloseQuery", mrCancel}, {By::Hide, "OnHide", mrOk}};
    ShowOther();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(nullptr);
        form->SetBounds(250, 10, 200, 120);
        const vcl::Alive alive(form);
        switch (c.by) {
        case By::Show: form->OnShow = [form](rtl::TObject*) { form->Free(); }; break;
        case By::CloseQuery: form->OnCloseQuery = [form](rtl::TObject*, bool&) { form->Free(); }; break;
        case By::Hide: form->OnHide = [form](rtl::TObject*) { form->Free(); }; break;
        }
        // A form freed by OnShow ends the loop at once, before it stands.
        testmodal::TModalAnswer answer("the modal form", [alive, form] {
            if (alive)
                form->SetModalResult(mrOk);
        });
        answer.MayEndFirst();
        EXPECT_EQ(form->ShowModal(), c.result);
        EXPECT_FALSE(alive);
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
        EXPECT_TRUE(other->Enabled());
        ASSERT_TRUE(Activate(other));
        otherEdit->SetFocus();
        otherEdit->SetText("");
        QTest::keyClicks(otherEdit->Peer(), "m");
        EXPECT_EQ(otherEdit->Text(), "m");
    }
}

// A window owned by a form (a drop-down that takes the focus).
class OwnedWindow : public TForm {
public:
    OwnedWindow(TCustomForm* owner) : TForm(nullptr), owner_(owner) {}

protected:
    void CreateParams(TCreateParams& params) override
    {
        TForm::CreateParams(params);
        params.WndParent = owner_->Handle();
    }

private:
    TCustomForm* owner_;
};

// An active owned window that hides hands the activation back to the form that owns it, whose
// focused control takes the next keys again.
TEST_F(VclFormLifetimeTest, HidingAnActiveOwnedWindowGivesTheActivationBackToItsOwner)
{
    ShowOther();
    auto* owned = new OwnedWindow(other);
    owned->SetBounds(40, 60, 120, 80);
    auto* field = new TEdit(owned);
    field->SetParent(owned);
    field->SetBounds(10, 10, 80, 24);
    ASSERT_TRUE(Activate(owned));
    field->SetFocus();
    ASSERT_EQ(GetFocus(), field->Handle());
    owned->Hide();
    EXPECT_TRUE(SpinUntil([&] { return Screen->ActiveForm() == other && other->Active(); }));
    EXPECT_EQ(GetFocus(), otherEdit->Handle());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    otherEdit->SetText("");
    QTest::keyClicks(focused, "k");
    EXPECT_EQ(otherEdit->Text(), "k");
    owned->Free();
}

} // namespace
