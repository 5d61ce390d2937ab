// The container: shared procedures (frame strips, shadow region, the queue, disabling windows),
// state and active style, border extent, colours and pixels, Color/Font synchronisation with the
// normal style, hot tracking, and the hosting of an inner control (focus, Tab, keys, clipping,
// scroll bars).
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxContainer.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

using namespace cx;

namespace {
// Lets a test switch the painted scroll bars on through a plain flag. The scroll bar test sets
// needBars before it adds the inner control; the other tests leave it false.
class TestContainer : public TcxContainer {
public:
    using TcxContainer::TcxContainer;
    bool needBars = false;
    bool NeedsScrollBars() const override { return needBars; }
};

// An inner control that records its messages and reports native scroll bars on demand.
class InnerStub : public TCustomControl, public IcxContainerInnerControl, public IcxNativeScrollBars {
public:
    // The owner handed in is the form, not the container, so the stub's lifetime does not hang on
    // the container; container_ is only a link back to it.
    InnerStub(TComponent* owner, TcxContainer* container) : TCustomControl(owner), container_(container)
    {
        // Without a tab stop the Tab tests could not land on this control.
        TabStop = true;
    }
    TWinControl* GetControl() override { return this; }
    TcxContainer* GetControlContainer() override { return container_; }
    bool GetScrollBarInfo(TScrollBarKind kind, TcxScrollBarInfo& info) override
    {
        // A false result stands for a control with no native bar information, which is a different
        // case from a bar that exists but is reported hidden through rgstate.
        if (!reportBars)
            return false;
        const TPoint o = ClientToScreen({0, 0});
        // The rectangles are in screen coordinates. Each bar is 16 pixels thick and stops 16
        // pixels short of the far corner, which leaves a 16 by 16 square for the size grip.
        info.rcScrollBar = kind == sbVertical ? TRect{o.X + Width() - 16, o.Y, o.X + Width(), o.Y + Height() - 16}
                                              : TRect{o.X, o.Y + Height() - 16, o.X + Width() - 16, o.Y + Height()};
        info.rgstate = kind == sbVertical ? vState : hState;
        return true;
    }
    bool GetScrollInfo(TScrollBarKind kind, TcxScrollInfo& info) override
    {
        // The last three values are maximum, page and position, as the scroll bar test reads them
        // back. The vertical page of 200 exceeds its maximum of 99 on purpose, to exercise the
        // limiting of the page.
        info = kind == sbVertical ? TcxScrollInfo{0, 99, 200, 30} : TcxScrollInfo{0, 49, 10, 5};
        return true;
    }
    void WndProc(TMessage& m) override
    {
        // The entry is written before the inherited handler runs, so the log keeps the order of
        // arrival even when that handler sets off further messages.
        if (m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR || m.Msg == CM_ENTER || m.Msg == CM_EXIT)
            log.push_back(m.Msg == WM_KEYDOWN ? "inner key " + std::to_string(m.WParam)
                          : m.Msg == WM_CHAR  ? "inner char " + std::to_string(m.WParam)
                          : m.Msg == CM_ENTER ? "inner enter"
                                              : "inner exit");
        TCustomControl::WndProc(m);
    }
    bool reportBars = false;
    unsigned vState = 0, hState = 0;
    std::vector<std::string> log;

private:
    TcxContainer* container_;
};
} // namespace

// ---- procedures ----

TEST(CxContainerProcedures, FrameStripsAndBorderWidths)
{
    const TRect o{0, 0, 100, 20}, i{2, 3, 97, 18};
    // The strips come in the order left, top, right, bottom. Left and right take the full height,
    // while top and bottom only span x 2 to 97 between them, so no corner is covered twice.
    EXPECT_EQ(FrameStrips(o, i), (std::vector<TRect>{{0, 0, 2, 20}, {2, 0, 97, 3}, {97, 0, 100, 20}, {2, 18, 97, 20}}));
    // An empty inner rectangle yields the whole outer one as a single strip; equal rectangles or
    // an empty outer one yield no strips.
    EXPECT_EQ(FrameStrips(o, TRect{}), (std::vector<TRect>{o}));
    EXPECT_TRUE(FrameStrips(o, o).empty());
    EXPECT_TRUE(FrameStrips(TRect{}, i).empty());
    // Indexed by the numeric value of the border style, so the table has to stay in the order of
    // the enumeration from cbsNone to cbsOffice11.
    const int widths[] = {0, 1, 2, 2, 2, 1, 1};
    for (int s = cbsNone; s <= cbsOffice11; ++s)
        EXPECT_EQ(GetContainerBorderWidth(TcxContainerBorderStyle(s)), widths[s]);
    EXPECT_EQ(GetContainerBorderWidth(lfStandard), 2);
    EXPECT_EQ(GetContainerBorderWidth(lfOffice11), 1);
    TRect r{10, 10, 20, 20};
    // Only the named sides move outwards: left 10 - 2 = 8, bottom 20 + 2 = 22.
    ExtendRectByBorders(r, 2, cxBorder(bLeft) | cxBorder(bBottom));
    EXPECT_EQ(r, (TRect{8, 10, 20, 22}));
    // Here the set names the sides that stay put. Left and bottom keep 8 and 22, while top goes in
    // from 10 to 11 and right from 20 to 19.
    InflateRectByBorders(r, 1, cxBorder(bLeft) | cxBorder(bBottom));
    EXPECT_EQ(r, (TRect{8, 11, 19, 22}));
}

class CxContainerProcTest : public ControlBaseTest {};

TEST_F(CxContainerProcTest, ShadowRegionAndItsRemoval)
{
    auto* c = new TCustomControl(form);
    c->SetBounds(0, 0, 100, 20);
    c->SetParent(form);
    ASSERT_TRUE(Activate(form));
    const HWND h = c->Handle();
    SetWindowShadowRegion(h, {0, 0, 97, 17}, {}, false, true, {});
    auto rgn = cxGetWindowRgn(h);
    ASSERT_TRUE(rgn.has_value());
    gdi::Region expected(TRect{0, 0, 97, 17});
    // QRect takes width and height where TRect takes right and bottom, so this is the bounds
    // shifted by 3, covering x 3 to 100 and y 3 to 20. The top right and bottom left corners stay
    // outside the region.
    expected.Q() += QRect(3, 3, 97, 17);
    EXPECT_TRUE(rgn->Equals(expected));
    // The window's client rectangle already is the shadow bounds: no region.
    SetWindowShadowRegion(h, {0, 0, 100, 20}, {}, false, true, {});
    EXPECT_FALSE(cxGetWindowRgn(h).has_value());
    // An excluded rectangle is cut out.
    SetWindowShadowRegion(h, {0, 0, 90, 20}, {}, false, false, {0, 0, 10, 10});
    ASSERT_TRUE(cxGetWindowRgn(h).has_value());
    EXPECT_FALSE(cxGetWindowRgn(h)->Contains(5, 5));
    EXPECT_TRUE(cxGetWindowRgn(h)->Contains(5, 15));
}

TEST_F(CxContainerProcTest, QueueRoutinesAndWmQuit)
{
    auto* c = new TCustomControl(form);
    c->SetParent(form);
    const HWND h = c->Handle();
    vcl::PostMessage(h, WM_USER);
    vcl::PostMessage(h, WM_USER + 1);
    EXPECT_TRUE(IsMessageInQueue(h, WM_USER + 1));
    EXPECT_FALSE(IsMessageInQueue(h, WM_USER + 2));
    // Both ends of the range are inclusive, so equal ends remove a single message number and
    // WM_USER + 1 stays queued.
    EXPECT_TRUE(KillMessages(h, WM_USER, WM_USER, false));
    EXPECT_FALSE(IsMessageInQueue(h, WM_USER));
    EXPECT_TRUE(IsMessageInQueue(h, WM_USER + 1));
    // A WM_QUIT met on the way goes back to the queue and stops the removal.
    vcl::PostMessage(nullptr, WM_QUIT, 7);
    vcl::PostMessage(h, WM_USER + 2);
    // The range 0 to 0 means every message, as with PeekMessage. The queue holds WM_USER + 1,
    // WM_QUIT, WM_USER + 2 in that order, so the first is removed and the last is never reached.
    EXPECT_TRUE(KillMessages(h, 0, 0));
    EXPECT_FALSE(IsMessageInQueue(h, WM_USER + 1));
    EXPECT_TRUE(IsMessageInQueue(h, WM_USER + 2));
    MSG m;
    bool quitFound = false;
    // Emptying the whole queue also keeps the leftover messages away from later tests. Checking
    // wParam shows that the exit code 7 survives being put back.
    while (vcl::PeekMessage(m, nullptr, 0, 0, PM_REMOVE))
        quitFound = quitFound || (m.message == WM_QUIT && m.wParam == 7);
    EXPECT_TRUE(quitFound);
}

TEST_F(CxContainerProcTest, DisablingTheApplicationsWindowsNests)
{
    ASSERT_TRUE(Activate(form));
    // With false only the internal state changes and the form's window stays enabled; with true,
    // below, the windows themselves are disabled as well.
    DisableAppWindows(false);
    EXPECT_TRUE(IsInternalWindowsDisabled());
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EnableAppWindows();
    EXPECT_FALSE(IsInternalWindowsDisabled());
    // Two calls need two matching EnableAppWindows calls: after the first the form is still
    // disabled, and only the second enables it again.
    DisableAppWindows(true);
    DisableAppWindows(true);
    EXPECT_FALSE(IsWindowEnabled(form->Handle()));
    EnableAppWindows();
    EXPECT_FALSE(IsWindowEnabled(form->Handle()));
    EnableAppWindows();
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EnableAppWindows(); // unmatched: nothing
    EXPECT_FALSE(IsInternalWindowsDisabled());
}

// ---- the container ----

class CxContainerTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first because the form it provides owns and parents
        // everything created below.
        ControlBaseTest::SetUp();
        // The three controls get their parent in the order before, c, after, and the Tab tests
        // rely on this as the tab order. The neighbours lie at y 100, clear of the container's 10
        // to 30.
        before = new TCustomControl(form);
        before->SetBounds(10, 100, 30, 20);
        before->TabStop = true;
        before->SetParent(form);
        c = new TestContainer(form);
        c->SetBounds(10, 10, 100, 20);
        c->SetParent(form);
        after = new TCustomControl(form);
        after->SetBounds(60, 100, 30, 20);
        after->TabStop = true;
        after->SetParent(form);
    }
    // Returns the style object itself, so the tests compare identity with Style, StyleFocused,
    // StyleHot or StyleDisabled rather than single values.
    TcxContainerStyle* Active() { return c->GetActiveStyle(); }
    InnerStub* AddInner()
    {
        // The form owns the stub while the container is its parent. The parent is set before the
        // link, and the refresh comes last so that the layout already takes the new inner control
        // into account.
        auto* inner = new InnerStub(form, c);
        inner->SetParent(c);
        c->SetInnerControl(inner);
        c->ShortRefreshContainer(false);
        return inner;
    }
    TCustomControl* before = nullptr;
    TestContainer* c = nullptr;
    TCustomControl* after = nullptr;
};

TEST_F(CxContainerTest, StateGivesActiveStyleExtentAndBorderColour)
{
    ASSERT_TRUE(Activate(form));
    c->Style()->GetLookAndFeel()->SetKind(lfUltraFlat);
    // Ultra-flat paints as a single border: button shadow until focused or hot, then highlight.
    EXPECT_EQ(c->ViewInfo()->BorderStyle, cbsSingle);
    EXPECT_EQ(c->ViewInfo()->BorderColor, clBtnShadow);
    EXPECT_EQ(Active(), c->Style());
    // The transparent border keeps 2 pixels on every side whatever the border style.
    EXPECT_EQ(c->GetBorderExtent(), (TRect{2, 2, 2, 2}));
    // The container is 100 by 20, so margins of 2 leave x 2 to 98 and y 2 to 18.
    EXPECT_EQ(c->GetClientBounds(), (TRect{2, 2, 98, 18}));
    c->SetFocus();
    EXPECT_EQ(Active(), c->StyleFocused());
    EXPECT_EQ(c->ViewInfo()->BorderColor, clHighlight);
    EXPECT_EQ(c->ViewInfo()->HotState, chsSelected);
    // The container has the focus at this point, yet the disabled style is the one chosen: being
    // disabled outranks being focused.
    c->SetEnabled(false);
    EXPECT_EQ(Active(), c->StyleDisabled());
    EXPECT_EQ(c->ViewInfo()->BackgroundColor, clBtnFace);
    c->SetEnabled(true);

    // Without the transparent border the extent follows the edges and the border width.
    c->Style()->SetTransparentBorder(false);
    c->Style()->SetBorderStyle(cbsThick);
    c->Style()->SetEdges(cxBorder(bLeft) | cxBorder(bRight));
    // Moves the focus to a neighbour so that the extents below are read in the normal state, whose
    // style has just been changed.
    before->SetFocus();
    // A thick border is 2 wide and only the left and right edges are on, so top and bottom
    // contribute nothing.
    EXPECT_EQ(c->GetBorderExtent(), (TRect{2, 0, 2, 0}));
    // A shadow adds 3 at the right and bottom.
    c->Style()->SetShadow(true);
    // Right is 2 + 3 = 5. Bottom is 0 + 3, so the shadow takes its room even on a side without an
    // edge.
    EXPECT_EQ(c->GetBorderExtent(), (TRect{2, 0, 5, 3}));
    c->Style()->SetBorderStyle(cbsNone);
    EXPECT_EQ(c->GetBorderExtent(), (TRect{0, 0, 3, 3}));
}

TEST_F(CxContainerTest, BorderPixelsForEachBorderStyle)
{
    // The standard kind lets each border style show as itself, whereas ultra-flat paints a single
    // border. Turning the transparent border off below puts the outer border line at pixel (0, 0).
    c->Style()->GetLookAndFeel()->SetKind(lfStandard);
    c->Style()->SetTransparentBorder(false);
    c->Style()->SetBorderColor(clRed);
    ASSERT_TRUE(Activate(form));
    struct Case {
        TcxContainerBorderStyle style;
        TColor outer, second, bottomRight;
    };
    // The red border colour reaches only the single and thick styles; flat and 3D use system
    // colours. A single border is 1 wide, so its second pixel is already the window colour, while
    // a thick one is still red there.
    const Case cases[] = {
        {cbsNone, clWindow, clWindow, clWindow},
        {cbsSingle, clRed, clWindow, clRed},
        {cbsThick, clRed, clRed, clRed},
        {cbsFlat, clBtnShadow, clBtnFace, clBtnHighlight},
        {cbs3D, clBtnShadow, cl3DDkShadow, clBtnHighlight},
    };
    for (const Case& k : cases) {
        c->Style()->SetBorderStyle(k.style);
        c->Invalidate();
        EXPECT_EQ(PixelOf(c, 0, 0), Sys(k.outer)) << k.style;
        EXPECT_EQ(PixelOf(c, 1, 1), Sys(k.second)) << k.style;
        // Pixel (99, 19) is the last one of the 100 by 20 window, where flat and 3D show their
        // light edge.
        EXPECT_EQ(PixelOf(c, 99, 19), Sys(k.bottomRight)) << k.style;
        EXPECT_EQ(PixelOf(c, 50, 10), Sys(clWindow)) << k.style;
    }
}

TEST_F(CxContainerTest, ShadowGetsAWindowRegion)
{
    c->Style()->GetLookAndFeel()->SetKind(lfUltraFlat);
    ASSERT_TRUE(Activate(form));
    c->Style()->SetShadow(true);
    // Extent (2, 2, 5, 5), single border: shadow bounds (1, 1, 96, 16) and the shadow below right.
    auto rgn = cxGetWindowRgn(c->Handle());
    ASSERT_TRUE(rgn.has_value());
    gdi::Region expected(TRect{1, 1, 96, 16});
    // The bounds (1, 1, 96, 16) moved by 3 are (4, 4, 99, 19), which as a QRect is 95 wide and 15
    // high. The pixel (97, 18) tested below lies only in this second part.
    expected.Q() += QRect(4, 4, 95, 15);
    EXPECT_TRUE(rgn->Equals(expected));
    EXPECT_EQ(PixelOf(c, 97, 18), Sys(clBtnShadow));
    c->Style()->SetShadow(false);
    rgn = cxGetWindowRgn(c->Handle());
    ASSERT_TRUE(rgn.has_value());
    // Without the shadow the extent is 2 on all sides: the outermost pixel is cut away by the
    // region and the next one is the border line.
    EXPECT_TRUE(rgn->Equals(gdi::Region(TRect{1, 1, 99, 19})));
}

TEST_F(CxContainerTest, ColorAndFontGoBothWaysWithoutLoops)
{
    EXPECT_TRUE(c->ParentFont());
    ASSERT_TRUE(Activate(form));
    EXPECT_EQ(c->Color(), clWindow);
    // The window colour seen here is a default: nothing counts as assigned until a colour is set
    // explicitly.
    EXPECT_EQ(c->Style()->GetAssignedValues(), 0u);
    // Setting the control's colour writes it into the normal style and marks it as assigned;
    // setting the style's colour, further down, comes back to the control.
    c->SetColor(clRed);
    EXPECT_EQ(c->Style()->GetColor(), clRed);
    EXPECT_TRUE(c->Style()->GetAssignedValues() & cxStyleValue(csvColor));
    c->Style()->SetColor(clBlue);
    EXPECT_EQ(c->Color(), clBlue);
    EXPECT_EQ(c->ViewInfo()->BackgroundColor, clBlue);

    // Parent colour: follows the form's colour and leaves the style's Color unassigned.
    c->SetParentColor(true);
    EXPECT_EQ(c->Color(), form->Color());
    EXPECT_EQ(c->Style()->GetAssignedValues() & cxStyleValue(csvColor), 0u);
    form->SetColor(clYellow);
    EXPECT_EQ(c->Color(), clYellow);
    EXPECT_EQ(c->Style()->GetColor(), clYellow);
    EXPECT_EQ(c->Style()->GetAssignedValues() & cxStyleValue(csvColor), 0u);
    // Passing the form's new colour on to control and style must not count as setting a colour, or
    // the container would stop following its parent after the first change.
    EXPECT_TRUE(c->ParentColor());

    // Fonts: the parent's font while ParentFont; a style font wins and ends ParentFont.
    form->Font()->SetSize(13);
    EXPECT_EQ(c->Font()->GetSize(), 13);
    EXPECT_EQ(c->Style()->GetFont()->GetSize(), 13);
    EXPECT_TRUE(c->ParentFont());
    c->Style()->GetFont()->SetSize(9);
    EXPECT_EQ(c->Font()->GetSize(), 9);
    EXPECT_FALSE(c->ParentFont());
    // ParentFont has ended, so the form's 15 no longer arrives and the size stays 9.
    form->Font()->SetSize(15);
    EXPECT_EQ(c->Font()->GetSize(), 9);
    // A font set on the control shows in the style.
    c->Font()->SetStyle(FontStyle(fsBold));
    EXPECT_EQ(c->Style()->GetFont()->GetStyle(), FontStyle(fsBold));
    EXPECT_EQ(c->GetVisibleFont()->GetStyle(), FontStyle(fsBold));
}

TEST_F(CxContainerTest, HotTrackingFollowsThePointerWithoutButtons)
{
    c->Style()->GetLookAndFeel()->SetKind(lfUltraFlat);
    ASSERT_TRUE(Activate(form));
    const TPoint inside = ScreenOf(c, 50, 10), outside = ScreenOf(form, 250, 200);
    // Cursor position and mouse message are set separately, and both are given so that code asking
    // for the position agrees with the message.
    Fixed().SetCursorPos(inside);
    vcl::input::InjectMouse(WM_MOUSEMOVE, inside);
    EXPECT_TRUE(c->ViewInfo()->ContainerState.Contains(csHotTrack));
    EXPECT_EQ(Active(), c->StyleHot());
    EXPECT_EQ(c->ViewInfo()->BorderColor, clHighlight);
    Fixed().SetCursorPos(outside);
    vcl::input::InjectMouse(WM_MOUSEMOVE, outside);
    // Leaving is waited for rather than expected at once, because the hot state may end only after
    // the message loop has turned.
    EXPECT_TRUE(SpinUntil([&] { return !c->ViewInfo()->ContainerState.Contains(csHotTrack); }));
    EXPECT_EQ(Active(), c->Style());

    // With a button held the hot state is not entered.
    Fixed().SetKeyDown(VK_LBUTTON, true);
    Fixed().SetCursorPos(inside);
    // No mouse message is sent this time; only the cursor position and the button state have
    // changed when the refresh runs.
    c->ShortRefreshContainer(true);
    EXPECT_FALSE(c->ViewInfo()->ContainerState.Contains(csHotTrack));
    Fixed().SetKeyDown(VK_LBUTTON, false);

    // Focused wins over hot; without HotTrack there is no hot state at all.
    c->SetFocus();
    // The pointer is still inside and the button is up again, so the container could be hot; only
    // the focus stands in the way.
    c->ShortRefreshContainer(true);
    EXPECT_EQ(Active(), c->StyleFocused());
    before->SetFocus();
    c->Style()->SetHotTrack(false);
    c->ShortRefreshContainer(true);
    EXPECT_EQ(Active(), c->Style());
    EXPECT_EQ(c->ViewInfo()->HotState, chsNoHotTrack);
}

// ---- the inner control ----

TEST_F(CxContainerTest, FocusMovesInAndOutWithEnterAndExit)
{
    InnerStub* inner = AddInner();
    // The container's events go into the stub's own log, so one list shows the order of both:
    // entering runs from container to inner control, leaving the other way round.
    c->OnEnter = [&](TObject*) { inner->log.push_back("container enter"); };
    c->OnExit = [&](TObject*) { inner->log.push_back("container exit"); };
    ASSERT_TRUE(Activate(form));
    EXPECT_EQ(inner->BoundsRect(), c->GetClientBounds());
    before->SetFocus();
    vcl::input::InjectKey(VK_TAB, true);
    vcl::input::InjectKey(VK_TAB, false);
    EXPECT_TRUE(inner->Focused());
    EXPECT_TRUE(c->IsFocused());
    EXPECT_EQ(Active(), c->StyleFocused());
    EXPECT_EQ(inner->log, (std::vector<std::string>{"container enter", "inner enter"}));
    // The form's active control is the inner control, although the container reports itself as
    // focused too.
    EXPECT_EQ(form->ActiveControl(), inner);

    // Tab leaves for the next control, Shift+Tab comes back to the inner control.
    inner->log.clear();
    vcl::input::InjectKey(VK_TAB, true);
    vcl::input::InjectKey(VK_TAB, false);
    EXPECT_TRUE(after->Focused());
    // There is no "inner key 9" here: a plain Tab is used up by navigation and never reaches the
    // inner control as a key.
    EXPECT_EQ(inner->log, (std::vector<std::string>{"inner exit", "container exit"}));
    EXPECT_FALSE(c->IsFocused());
    EXPECT_EQ(Active(), c->Style());
    // Shift stays down for both Tabs. The first goes from after to the inner control, and the
    // second has to pass over the container itself, or the focus would come straight back.
    Fixed().SetKeyDown(VK_SHIFT, true);
    vcl::input::InjectKey(VK_TAB, true);
    vcl::input::InjectKey(VK_TAB, false);
    EXPECT_TRUE(inner->Focused());
    // Shift+Tab from the inner control goes to the control before the container.
    vcl::input::InjectKey(VK_TAB, true);
    vcl::input::InjectKey(VK_TAB, false);
    Fixed().SetKeyDown(VK_SHIFT, false);
    EXPECT_TRUE(before->Focused());

    // Ctrl+Tab is left to the inner control.
    c->SetFocus();
    EXPECT_TRUE(inner->Focused());
    inner->log.clear();
    Fixed().SetKeyDown(VK_CONTROL, true);
    vcl::input::InjectKey(VK_TAB, true);
    vcl::input::InjectKey(VK_TAB, false);
    Fixed().SetKeyDown(VK_CONTROL, false);
    EXPECT_TRUE(inner->Focused());
    // Key 9 is VK_TAB, now delivered as an ordinary key while the focus stays where it is.
    EXPECT_EQ(inner->log, (std::vector<std::string>{"inner key 9"}));
}

TEST_F(CxContainerTest, KeysReachTheContainerFirst)
{
    InnerStub* inner = AddInner();
    ASSERT_TRUE(Activate(form));
    c->SetFocus();
    ASSERT_TRUE(inner->Focused());
    std::vector<std::string> seen;
    c->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        seen.push_back("container key " + std::to_string(key));
        // Setting the key to 0 swallows it: the container sees 65 and 66, the inner control only
        // 65 and the character 97 that belongs to it.
        if (key == 'B')
            key = 0;
    };
    vcl::input::InjectKey('A', true, "a");
    vcl::input::InjectKey('A', false);
    vcl::input::InjectKey('B', true);
    vcl::input::InjectKey('B', false);
    // Lets messages still waiting in the queue arrive before the two logs are compared.
    SpinUntil([] { return vcl::PendingMessageCount() == 0; });
    EXPECT_EQ(seen, (std::vector<std::string>{"container key 65", "container key 66"}));
    EXPECT_EQ(inner->log, (std::vector<std::string>{"inner enter", "inner key 65", "inner char 97"}));
    // Key messages sent to the container itself go on to the inner control.
    inner->log.clear();
    // Perform delivers the message directly to the container, without the queue; 'x' is 120.
    c->Perform(WM_CHAR, 'x');
    EXPECT_EQ(inner->log, (std::vector<std::string>{"inner char 120"}));
}

TEST_F(CxContainerTest, ClickingTheBorderLeavesTheFocusInTheInnerControl)
{
    InnerStub* inner = AddInner();
    ASSERT_TRUE(Activate(form));
    c->SetFocus();
    ASSERT_TRUE(inner->Focused());
    // Point (1, 1) lies in the border of 2 pixels, outside the inner control, which starts at (2,
    // 2).
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(c, 1, 1), MK_LBUTTON);
    vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(c, 1, 1), 0);
    EXPECT_TRUE(inner->Focused());
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(inner, 5, 5), MK_LBUTTON);
    vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(inner, 5, 5), 0);
    EXPECT_TRUE(inner->Focused());
    // The border shows the arrow.
    EXPECT_EQ(c->GetCursor(0, 0), crArrow);
}

TEST_F(CxContainerTest, AProtrudingInnerControlIsClippedByARegion)
{
    InnerStub* inner = AddInner();
    ASSERT_TRUE(Activate(form));
    EXPECT_FALSE(cxGetWindowRgn(inner->Handle()).has_value());
    inner->SetBounds(-5, 2, 200, 10);
    auto rgn = cxGetWindowRgn(inner->Handle());
    ASSERT_TRUE(rgn.has_value());
    // The region is in the inner control's own coordinates. The client area spans x 2 to 98 and
    // the control starts at -5, giving 2 + 5 = 7 and 98 + 5 = 103. Its height of 10 fits, so y is
    // not cut.
    EXPECT_TRUE(rgn->Equals(gdi::Region(TRect{7, 0, 103, 10})));
    EXPECT_FALSE(c->SavedInnerControlBounds().IsEmpty);
    // This spans x 3 to 53 and y 3 to 13, wholly inside the client area, so both the region and
    // the saved bounds have to go.
    inner->SetBounds(3, 3, 50, 10);
    EXPECT_FALSE(cxGetWindowRgn(inner->Handle()).has_value());
    EXPECT_TRUE(c->SavedInnerControlBounds().IsEmpty);
    // Freeing the inner control clears the link.
    inner->Free();
    EXPECT_EQ(c->InnerControl(), nullptr);
    // With the link cleared the character has nowhere to go on to; the call must simply return
    // without touching the freed control.
    c->Perform(WM_CHAR, 'x');
}

TEST_F(CxContainerTest, PaintedScrollBarsMirrorTheInnerControls)
{
    // Set before the inner control is added, so the refresh in AddInner already sees that bars are
    // wanted.
    c->needBars = true;
    c->SetBounds(10, 10, 200, 120);
    InnerStub* inner = AddInner();
    ASSERT_TRUE(Activate(form));
    inner->reportBars = true;
    c->SetScrollBarsParameters(false);
    TcxControlScrollBar* v = c->VScrollBar();
    TcxControlScrollBar* h = c->HScrollBar();
    ASSERT_TRUE(v && h);
    EXPECT_TRUE(v->Visible());
    // The client area is (2, 2, 198, 118). The bar takes its last 16 columns and ends 16 above the
    // bottom, so it spans x 182 to 198 and y 2 to 102.
    EXPECT_EQ(v->BoundsRect(), (TRect{198 - 16, 2, 198, 118 - 16}));
    EXPECT_EQ(v->Max(), 99);
    EXPECT_EQ(v->Position(), 30);
    EXPECT_EQ(v->PageSize(), 99); // the page is limited to the maximum
    EXPECT_EQ(h->PageSize(), 10);
    EXPECT_TRUE(c->SizeGripData().Visible);
    // These numbers count from the inner control's corner: it is 196 by 116, so the square starts
    // at 196 - 16 = 180 and 116 - 16 = 100.
    EXPECT_EQ(c->SizeGripData().Bounds, (TRect{180, 100, 196, 116}));
    // A native bar reported invisible or off-screen hides the painted one.
    inner->vState = STATE_SYSTEM_INVISIBLE;
    inner->hState = STATE_SYSTEM_OFFSCREEN;
    c->SetScrollBarsParameters(false);
    EXPECT_FALSE(v->Visible());
    EXPECT_FALSE(h->Visible());
    EXPECT_FALSE(c->SizeGripData().Visible);
    // Without the native information nothing is shown.
    inner->vState = inner->hState = 0;
    inner->reportBars = false;
    c->SetScrollBarsParameters(false);
    EXPECT_FALSE(v->Visible());
}

// ---- a real edit control inside ----

namespace {
// A working edit control linked to the container by the same interface as the stub, for what the
// stub cannot show: typed text, input method text and colours taken over from the style.
class InnerEdit : public TEdit, public IcxContainerInnerControl {
public:
    InnerEdit(TComponent* owner, TcxContainer* container) : TEdit(owner), container_(container) {}
    TWinControl* GetControl() override { return this; }
    TcxContainer* GetControlContainer() override { return container_; }

private:
    TcxContainer* container_;
};

void SendKey(QWidget* w, Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The events go straight to the given widget, not through the injection used above. sendEvent
    // is synchronous and does not take ownership, so events on the stack are fine; draining
    // afterwards delivers the messages they posted.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
    vcl::DrainPostedMessages();
}
} // namespace

TEST_F(CxContainerTest, AnEditControlInsideTypesChineseAndTabsOut)
{
    auto* edit = new InnerEdit(form, c);
    edit->SetParent(c);
    c->SetInnerControl(edit);
    c->Style()->SetColor(clYellow);
    c->Style()->SetTextColor(clRed);
    ASSERT_TRUE(Activate(form));
    EXPECT_EQ(edit->BoundsRect(), c->GetClientBounds());
    // The style's colour and text colour are passed on to the inner control, as its Color and its
    // font's colour.
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_EQ(edit->Font()->GetColor(), clRed);
    before->SetFocus();
    SendKey(before->Peer(), Qt::Key_Tab);
    ASSERT_TRUE(edit->Focused());
    EXPECT_TRUE(c->IsFocused());

    std::u16string seen;
    c->OnKeyPress = [&](TObject*, char16_t& ch) {
        seen += ch;
        // Clearing the character drops it after the handler has recorded it, so 'x' is in seen but
        // not in the text.
        if (ch == u'x')
            ch = 0;
    };
    // Typing goes to the Qt widget inside the edit box, whereas Tab on a plain control is sent to
    // its Peer.
    QWidget* w = edit->Box()->Widget();
    SendKey(w, Qt::Key_A, "a");
    SendKey(w, Qt::Key_X, "x");
    SendKey(w, Qt::Key_B, "b");
    QInputMethodEvent ime;
    // An input method commits the two characters as one string with no key press; they must still
    // end up after "ab".
    ime.setCommitString(QString::fromUtf8("电表"));
    QCoreApplication::sendEvent(w, &ime);
    vcl::DrainPostedMessages();
    EXPECT_EQ(edit->Text(), "ab电表");
    // Only the three typed keys are compared; what the committed text adds to seen is left open.
    EXPECT_EQ(seen.substr(0, 3), u"axb");

    SendKey(w, Qt::Key_Tab);
    EXPECT_TRUE(after->Focused());
    EXPECT_FALSE(c->IsFocused());
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    SendKey(after->Peer(), Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(CxContainerTest, TheInnerControlOutlivesItsContainer)
{
    // Owned by the form, so freeing the container takes away the edit's parent but not the edit
    // itself.
    auto* edit = new InnerEdit(form, c);
    edit->SetParent(c);
    c->SetInnerControl(edit);
    ASSERT_TRUE(Activate(form));
    c->SetFocus();
    ASSERT_TRUE(edit->Focused());
    // A key handler of the container that frees it: the edit control's window goes with its
    // parent's (so the key types nothing), and nothing touches the freed container, which goes
    // once the loop turns and leaves the edit without a parent.
    c->OnKeyPress = [&](TObject*, char16_t&) {
        c->Free();
        c = nullptr;
    };
    SendKey(edit->Box()->Widget(), Qt::Key_A, "a");
    EXPECT_EQ(c, nullptr);
    // The container goes only when the loop turns, so the parent link is waited for before the
    // edit is given a new parent.
    EXPECT_TRUE(SpinUntil([edit] { return edit->Parent() == nullptr; }));
    edit->SetParent(form);
    edit->SetFocus();
    // The widget is asked for again because the earlier window went with the container. The text
    // is just "b", which shows that the 'a' was never typed.
    SendKey(edit->Box()->Widget(), Qt::Key_B, "b");
    EXPECT_EQ(edit->Text(), "b");
}
