#pragma once
// The fixture of the tests of how a drag ends: the test's form with a panel at its foot that takes
// any drop, so that a drag left running would drop there at the user's next click (counted in
// `drops`), and the count of the drag objects alive (CountedDragObjects.h), none of which may be
// left behind when the test ends.
#include "tests/common/CountedDragObjects.h"
#include "tests/toolkit/controls/ControlsTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Input.h"

class DropTargetTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        counteddrag::liveDragObjects = 0;
        target = new TPanel(form);
        target->SetParent(form);
        target->SetBounds(0, 160, 280, 60);
        target->OnDragOver = [](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        target->OnDragDrop = [this](rtl::TObject*, rtl::TObject*, int, int) { ++drops; };
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        ControlBaseTest::TearDown();
        EXPECT_EQ(counteddrag::liveDragObjects, 0);
    }
    // The user goes on after the drag's start: over the target, lets the button go (when it is
    // still held), and clicks there again; what that posted is handled.
    void LetGoOverTheTargetAndClickThere(bool buttonHeld = true)
    {
        const TPoint over = ScreenOf(target, 20, 20);
        Fixed().SetCursorPos(over);
        vcl::input::InjectMouse(WM_MOUSEMOVE, over, buttonHeld ? unsigned(MK_LBUTTON) : 0u);
        if (buttonHeld)
            vcl::input::InjectMouse(WM_LBUTTONUP, over, 0);
        Fixed().ticks += 1000;
        vcl::input::InjectMouse(WM_LBUTTONDOWN, over, MK_LBUTTON);
        vcl::input::InjectMouse(WM_LBUTTONUP, over, 0);
        vcl::DrainPostedMessages();
    }
    TPanel* target = nullptr;
    int drops = 0;
};
