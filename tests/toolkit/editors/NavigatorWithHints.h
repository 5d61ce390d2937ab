// A navigator on the test form in the tests' font, and where a button's centre stands on the
// screen; beside it the same navigator showing its buttons' hints, for the tests of the button
// hint.
#pragma once

#include "tests/toolkit/controls/ControlsTestSupport.h"

#include "platform/gdi/Text.h"
#include "toolkit/editors/cxNavigator.h"

class NavigatorOnAFormTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        nav = new cx::TcxNavigator(form);
        nav->SetParent(form);
        nav->SetBounds(10, 10, 400, 25);
    }
    void TearDown() override
    {
        ControlBaseTest::TearDown();
        cx::cxNavigatorUnit::Finalize();
        gdi::SetFontEngine(nullptr);
    }
    // The view info of the button (nbiPrior, nbiNext, ...) as laid out now.
    cx::TcxNavigatorButtonViewInfo* ViewInfoOf(int buttonIndex)
    {
        nav->ViewInfo()->Calculate();
        return nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Buttons(buttonIndex));
    }
    // The centre of the button on the screen, as laid out now.
    TPoint CentreOf(int buttonIndex)
    {
        const TRect r = ViewInfoOf(buttonIndex)->ButtonBounds;
        return ScreenOf(nav, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    cx::TcxNavigator* nav = nullptr;
};

class NavigatorWithHintsTest : public NavigatorOnAFormTest {
protected:
    void SetUp() override
    {
        NavigatorOnAFormTest::SetUp();
        nav->ShowHint = true;
    }
};
