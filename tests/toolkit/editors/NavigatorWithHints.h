// A navigator on the test form that shows its buttons' hints, in the tests' font, and where a
// button's centre stands on the screen: for the tests of the button hint.
#pragma once

#include "tests/toolkit/controls/ControlsTestSupport.h"

#include "platform/gdi/Text.h"
#include "toolkit/editors/cxNavigator.h"

class NavigatorWithHintsTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        nav = new cx::TcxNavigator(form);
        nav->SetParent(form);
        nav->SetBounds(10, 10, 400, 25);
        nav->ShowHint = true;
    }
    void TearDown() override
    {
        ControlBaseTest::TearDown();
        cx::cxNavigatorUnit::Finalize();
        gdi::SetFontEngine(nullptr);
    }
    // The centre of the button (nbiPrior, nbiNext, ...) on the screen, as laid out now.
    TPoint CentreOf(int buttonIndex)
    {
        nav->ViewInfo()->Calculate();
        const TRect r = nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Buttons(buttonIndex))->ButtonBounds;
        return ScreenOf(nav, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    cx::TcxNavigator* nav = nullptr;
};
