// The editor popup window: when the hooks close it (outside press, press on the owner, owner
// hidden or moved, the program deactivated, the window closed), nested popups, system keys, the
// modal loop with real keys and presses, and that a window without CaptureFocus never activates.
#include "tests/common/FocusKeys.h"
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "toolkit/controls/cxContainerPopup.h"

#include <QTimer>
#include <QtTest/QTest>

using namespace cx;

namespace {
// A drop-down that records its events and closes on Escape as an editor's list does.
class TestPopup : public TcxCustomPopupWindow {
public:
    // The popup keeps only a pointer to the log, so the vector must outlive the window.
    // OwnerBounds starts at 0, 0 because it is the owner's own rectangle, taken once here: a later
    // resize of the owner would not be followed.
    TestPopup(TWinControl* owner, std::vector<std::string>* log, std::string name)
        : TcxCustomPopupWindow(owner), log_(log), name_(std::move(name))
    {
        SetBounds(0, 0, 80, 60);
        OwnerParent = owner;
        OwnerBounds = {0, 0, owner->Width(), owner->Height()};
        OnClosed = [this](TObject*) { log_->push_back(name_ + " closed"); };
    }
    // The flag is returned whatever the window, message or point, so despite its name it also
    // answers for presses outside the owner. The test of GetJustClosed uses both.
    bool ignoreOwnerClick = false;
    bool NeedIgnoreMouseMessageAfterCloseUp(HWND, UINT, TShiftState, const TPoint&) override { return ignoreOwnerClick; }

protected:
    // The base class runs first and takes the key by reference, so an Escape that it cleared would
    // no longer match below and would set no result.
    void KeyDown(std::uint16_t& key, TShiftState shift) override
    {
        TcxCustomPopupWindow::KeyDown(key, shift);
        if (key == VK_ESCAPE)
            SetModalResult(mrCancel);
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class PopupTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        owner = new TCustomControl(form);
        owner->SetParent(form);
        owner->SetBounds(10, 10, 100, 20);
        owner->TabStop = true;
        other = new TCustomControl(form);
        other->SetParent(form);
        other->SetBounds(10, 150, 100, 40);
        other->TabStop = true;
        ASSERT_TRUE(Activate(form));
        owner->SetFocus();
    }
    // The count is read after the base class has torn down, so a popup still on the list by then
    // fails the test that opened it.
    void TearDown() override
    {
        ControlBaseTest::TearDown();
        EXPECT_EQ(cxPopupWindowCount(), 0);
    }
    // Popups made here share the fixture's one log, which lets a test compare the order in which
    // several windows closed.
    TestPopup* NewPopup(TWinControl* ownerControl, const std::string& name, bool captureFocus)
    {
        auto* p = new TestPopup(ownerControl, &log, name);
        p->SetCaptureFocus(captureFocus);
        return p;
    }
    // The click goes straight to the control's widget, in that widget's coordinates, whatever lies
    // over it on the screen. Posted messages are drained before returning, so the caller's checks
    // also see work that the press only queued.
    static void Press(TWinControl* c, QPoint p = {5, 5})
    {
        QTest::mouseClick(c->Peer(), Qt::LeftButton, {}, p);
        vcl::DrainPostedMessages();
    }

public: // the case tables reach the fixture through a reference
    using ControlBaseTest::form;
    TCustomControl* owner = nullptr;
    TCustomControl* other = nullptr;
    std::vector<std::string> log;
};
} // namespace

TEST_F(PopupTest, WhatClosesADropDownThatLeavesTheFocusInTheEditor)
{
    struct Case {
        const char* what;
        std::function<void(PopupTest&, TestPopup*)> act;
        bool closes;
    };
    const Case cases[] = {
        {"press elsewhere in the owner's form", [](PopupTest& t, TestPopup*) { Press(t.other); }, true},
        {"press on the form itself", [](PopupTest& t, TestPopup*) { Press(t.form, {200, 100}); }, true},
        {"press inside the popup", [](PopupTest&, TestPopup* p) { Press(p); }, false},
        {"press on the owner", [](PopupTest& t, TestPopup*) { Press(t.owner); }, true},
        {"owner hidden", [](PopupTest& t, TestPopup*) { t.owner->Hide(); }, true},
        {"owner moved, still shown", [](PopupTest& t, TestPopup*) { t.owner->SetLeft(30); }, false},
        {"program deactivated",
         [](PopupTest&, TestPopup*) {
             // The wait comes before the program is made active again, so the popup has to close
             // while it is still inactive. Turning the state back matters to the following rows,
             // which expect the form to be active.
             ApplicationStateFromWindowSystem(false);
             SpinUntil([] { return cxPopupWindowCount() == 0; });
             ApplicationStateFromWindowSystem(true);
         },
         true},
        {"popup's own window closed", [](PopupTest&, TestPopup* p) { vcl::SendMessage(p->Handle(), WM_CLOSE); }, true},
        {"popup destroyed", [](PopupTest&, TestPopup* p) { p->Free(); }, true},
    };
    for (const Case& c : cases) {
        // The row that hides the owner leaves it hidden; the next popup needs it showing and
        // focused again.
        owner->Show();
        auto* p = NewPopup(owner, "p", false);
        p->Popup(owner);
        ASSERT_TRUE(p->IsVisible()) << c.what;
        EXPECT_TRUE(form->Active()) << c.what;
        EXPECT_EQ(GetFocus(), owner->Handle()) << c.what;
        // Taken before the action, since one row frees the popup. After the action p may be
        // touched only where this still holds.
        const vcl::Alive alive(p);
        c.act(*this, p);
        EXPECT_EQ(cxPopupWindowCount(), c.closes ? 0 : 1) << c.what;
        if (alive) {
            EXPECT_EQ(p->Visible(), !c.closes) << c.what;
            // Needed for the rows that leave the popup open; for the others it repeats a close
            // that has already happened.
            p->CloseUp();
            p->Free();
        }
        // Only a showing owner is held to keep the focus, even after a press on the other control,
        // which is a tab stop too. With the owner hidden the focus is compared with itself, so
        // that row asks nothing.
        EXPECT_EQ(GetFocus(), owner->Showing() ? owner->Handle() : GetFocus()) << c.what;
    }
}

TEST_F(PopupTest, APressOnTheOwnerSetsJustClosedOnceWhenTheWindowAsksForIt)
{
    auto* p = NewPopup(owner, "p", false);
    p->ignoreOwnerClick = true;
    int ownerPresses = 0;
    owner->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownerPresses; };
    p->Popup(owner);
    p->Popup(owner); // a second Popup on an open window does nothing
    EXPECT_EQ(cxPopupWindowCount(), 1);
    Press(owner);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(ownerPresses, 1); // the press still reaches the editor, which asks GetJustClosed
    // Reading the flag clears it: the first call gives true and the second false, so one closing
    // press is reported once.
    EXPECT_TRUE(p->GetJustClosed());
    EXPECT_FALSE(p->GetJustClosed());
    // Elsewhere the press that closed it is swallowed when the window asks for it.
    int otherPresses = 0;
    other->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++otherPresses; };
    p->Popup(owner);
    // The window still asks for the closing press to be ignored. Here that keeps the press from
    // the control (the count stays 0), and GetJustClosed stays false because the press was not on
    // the owner.
    Press(other);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(otherPresses, 0);
    EXPECT_FALSE(p->GetJustClosed());
    p->ignoreOwnerClick = false;
    p->Popup(owner);
    // With the flag off, the same press both closes the popup and reaches the control, so the
    // count goes from 0 to 1.
    Press(other);
    EXPECT_EQ(otherPresses, 1);
}

TEST_F(PopupTest, NestedPopupsCloseTogether)
{
    auto* first = NewPopup(owner, "first", false);
    // The second popup's owner lives inside the first popup, so closing the first takes away the
    // window the second hangs on.
    auto* inner = new TCustomControl(first);
    inner->SetParent(first);
    inner->SetBounds(5, 5, 50, 20);
    auto* second = NewPopup(inner, "second", false);
    // A press in the owner's form closes the first; the second's form is then a closed popup.
    first->Popup(owner);
    second->Popup(inner);
    ASSERT_EQ(cxPopupWindowCount(), 2);
    Press(second); // inside the top one: nothing closes
    EXPECT_EQ(cxPopupWindowCount(), 2);
    Press(other);
    // The first popup is logged first because the press closes it directly; the second follows
    // from that. Hiding the editor, below, gives the opposite order.
    EXPECT_EQ(log, (std::vector<std::string>{"first closed", "second closed"}));
    // Hiding the editor closes its drop-down and every one opened after it, from the top down.
    log.clear();
    first->Popup(owner);
    second->Popup(inner);
    owner->Hide();
    EXPECT_EQ(log, (std::vector<std::string>{"second closed", "first closed"}));
}

TEST_F(PopupTest, SystemKeysAreFilteredUnlessTheTopWindowRunsModally)
{
    std::vector<WPARAM> reached;
    // The capture copies the old handler before the assignment replaces it, so the call at the end
    // reaches the original and not this lambda again. Keys are recorded on arrival, after any
    // filtering.
    owner->WindowProc = [&, proc = owner->WindowProc](TMessage& m) {
        if (m.Msg == WM_SYSKEYDOWN)
            reached.push_back(m.WParam);
        proc(m);
    };
    auto* p = NewPopup(owner, "p", false);
    p->Popup(owner);
    for (WPARAM key : {WPARAM(VK_PRIOR), WPARAM('A'), WPARAM(VK_F4), WPARAM(VK_HOME), WPARAM(VK_TAB)})
        vcl::PostMessage(owner->Handle(), WM_SYSKEYDOWN, key, 0);
    vcl::DrainPostedMessages();
    // Of the five keys posted, 'A' and Tab are held back while the popup is open, and the other
    // three arrive in the order posted. Once it is closed, 'A' gets through as well.
    EXPECT_EQ(reached, (std::vector<WPARAM>{VK_PRIOR, VK_F4, VK_HOME}));
    p->CloseUp();
    reached.clear();
    vcl::PostMessage(owner->Handle(), WM_SYSKEYDOWN, 'A', 0);
    vcl::DrainPostedMessages();
    EXPECT_EQ(reached, std::vector<WPARAM>{'A'});
}

TEST_F(PopupTest, TheModalLoopEndsInEveryCase)
{
    struct Case {
        const char* what;
        std::function<void(PopupTest&, TestPopup*)> act;
    };
    const Case cases[] = {
        {"Escape", [](PopupTest&, TestPopup* p) {
             testkeys::Send(QTest::Click, Qt::Key_Escape, "\x1b");
             (void)p;
         }},
        {"press in the owner's form", [](PopupTest& t, TestPopup*) { Press(t.other); }},
        {"owner hidden", [](PopupTest& t, TestPopup*) { t.owner->Hide(); }},
        {"CM_CLOSEPOPUPWINDOW", [](PopupTest&, TestPopup* p) { p->ClosePopup(); }},
        {"window freed", [](PopupTest&, TestPopup* p) { p->Free(); }},
    };
    // Counted before any popup exists, so each row can be checked against the same number after
    // its window is gone.
    const int forms = Screen->CustomFormCount();
    for (const Case& c : cases) {
        owner->Show();
        // Taking the focus with ModalMode left as it is makes Popup run a loop and return only at
        // its end. The row's action therefore has to be set up beforehand.
        auto* p = NewPopup(owner, "p", true);
        auto* field = new TCustomControl(p);
        field->SetParent(p);
        field->SetBounds(0, 0, 60, 30);
        field->TabStop = true;
        const vcl::Alive alive(p);
        bool wasActive = false, fieldFocused = false, hadCapture = false, stillOpenAfterCaptureEscape = false;
        // Once the popup stands active.
        testmodal::TModalAnswer answer(std::string("the popup: ") + c.what);
        // Both functions look at alive first because the last row frees the popup while the answer
        // still holds them.
        answer.Loop([&] { return alive && p->Visible(); }, [&] {
            if (alive)
                p->CloseUp();
        });
        // These steps run inside the popup's loop, so they store what they see in locals that are
        // checked after Popup returns. The last argument holds them back until the popup is
        // active.
        answer.Then([&] {
            wasActive = p->Active();
            fieldFocused = GetFocus() == field->Handle();
            // Escape while the window holds the mouse capture only releases the capture.
            SetCapture(p->Handle());
            hadCapture = p->HasCapture();
            // This Escape is used up by the capture. The "Escape" row then sends a second one from
            // its action, and that one ends the loop.
            QTest::sendKeyEvent(QTest::Click, field->Peer(), Qt::Key_Escape, "\x1b", Qt::NoModifier);
            vcl::DrainPostedMessages();
            stillOpenAfterCaptureEscape = p->IsVisible() && !p->HasCapture();
            // Comes last because the action may free the popup; nothing after it here touches p.
            c.act(*this, p);
        }, [&] { return alive && p->Active(); });
        p->Popup(field); // returns when the loop ends
        EXPECT_TRUE(wasActive) << c.what;
        EXPECT_TRUE(fieldFocused) << c.what;
        EXPECT_TRUE(hadCapture) << c.what;
        EXPECT_TRUE(stillOpenAfterCaptureEscape) << c.what;
        EXPECT_EQ(cxPopupWindowCount(), 0) << c.what;
        if (alive) {
            EXPECT_FALSE(p->Visible()) << c.what;
            p->Free();
        }
        EXPECT_EQ(Screen->CustomFormCount(), forms) << c.what; // no window left behind
    }
}

TEST_F(PopupTest, ChangingCaptureFocusWhileOpenReopensTheWindow)
{
    auto* p = NewPopup(owner, "p", false);
    // Without this, reopening the popup as a focus-taking window would enter the modal loop, and
    // SetCaptureFocus would not return to the checks below.
    p->ModalMode = false;
    p->Popup(owner);
    EXPECT_TRUE(p->WindowExStyle() & WS_EX_NOACTIVATE);
    p->SetCaptureFocus(true);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(p->WindowExStyle() & WS_EX_NOACTIVATE);
    // One entry although the window is visible: the change closed it once and opened it again.
    EXPECT_EQ(log, std::vector<std::string>{"p closed"});
    EXPECT_TRUE(SpinUntil([&] { return p->Active(); }));
    p->CloseUp();
}

TEST_F(PopupTest, ActivatingAnotherFormClosesAFocusTakingPopup)
{
    auto* p = NewPopup(owner, "p", true);
    p->ModalMode = false;
    p->Popup(owner);
    ASSERT_TRUE(SpinUntil([&] { return p->Active(); }));
    auto* another = new TForm(nullptr);
    another->SetBounds(500, 100, 100, 100);
    ASSERT_TRUE(Activate(another));
    EXPECT_FALSE(p->IsVisible());
    // Deactivation while locked keeps it open.
    p->Popup(owner);
    ASSERT_TRUE(SpinUntil([&] { return p->Active(); }));
    p->LockDeactivate(true);
    ASSERT_TRUE(Activate(another));
    EXPECT_TRUE(p->IsVisible());
    p->LockDeactivate(false);
    // The popup stayed open through the locked deactivation, so it is closed by hand.
    p->CloseUp();
    another->Free();
}

TEST_F(PopupTest, AcceptsAnySizeShrinksIntoTheWorkArea)
{
    struct AnySize : TestPopup {
        using TestPopup::TestPopup;
        bool AcceptsAnySize() const override { return true; }
    };
    auto* p = new AnySize(owner, &log, "p");
    p->SetBounds(0, 0, 300, 200);
    struct Case {
        TPoint in;
        TPoint out;
        int width, height;
    };
    // The fixed work area is (0, 0, 1024, 738).
    for (const Case& c : {Case{{-50, 100}, {0, 100}, 250, 200}, Case{{900, 600}, {900, 600}, 124, 138},
                          Case{{10, -30}, {10, 30}, 300, 170}}) {
        // The previous row shrank the window, so each row starts again from 300 by 200.
        p->SetBounds(0, 0, 300, 200);
        TPoint pos = c.in;
        p->CorrectBoundsWithDesktopWorkArea(pos);
        EXPECT_EQ(pos, c.out);
        EXPECT_EQ(p->Width(), c.width);
        EXPECT_EQ(p->Height(), c.height);
    }
    p->Free();
}
