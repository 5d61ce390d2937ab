// Control utilities: characters and keys, geometry on the work area, drag detection, the hint window.
#include "tests/toolkit/controls/ControlsTestSupport.h"

#include <QTest>
#include <QTimer>

using namespace cx;

// Checks the stateless helpers by value with plain TESTs, while the window helpers run on the live
// form that ControlBaseTest supplies. Key state, cursor position and mouse capture are shared by
// the code under test and the checks, so a test sets them before a call and puts held keys back.
// The drag detection, the message dialog and the popup menu each block in a loop of their own.
// Their tests therefore arm a TModalAnswer first, and it feeds input or reads the window from
// inside that loop.
TEST(CxControlsUtils, RemoveAccelChars)
{
    struct Case { const char* in; bool underscore; const char* out; };
    // A single ampersand is dropped and a doubled one leaves one. A trailing one has no character
    // to mark, so the flag decides between an underscore and nothing.
    for (const Case& c : {Case{"&File", true, "File"}, Case{"Save && Exit", true, "Save & Exit"},
                          Case{"Menu&", true, "Menu_"}, Case{"Menu&", false, "Menu"}, Case{"", true, ""}}) {
        EXPECT_EQ(RemoveAccelChars(std::string(c.in), c.underscore), c.out) << c.in;
    }
    EXPECT_EQ(RemoveAccelChars(std::u16string(u"&Open&"), true), u"Open_");
}

TEST(CxControlsUtils, CharactersAndKeys)
{
    EXPECT_FALSE(IsNumericChar('e', ntFloat));
    EXPECT_TRUE(IsNumericChar('e', ntExponent));
    EXPECT_TRUE(IsNumericChar('.', ntFloat));
    EXPECT_FALSE(IsNumericChar('.', ntInteger));
    EXPECT_TRUE(IsNumericChar('-', ntInteger));
    EXPECT_TRUE(IsSysKey(VK_F1));
    EXPECT_TRUE(IsSysKey(VK_NUMPAD0 + 5));
    EXPECT_FALSE(IsSysKey('A'));
    // The low byte of 256 + VK_F1 equals VK_F1, so a check that cut the key to a byte would
    // wrongly accept it.
    EXPECT_FALSE(IsSysKey(256 + VK_F1));
    EXPECT_TRUE(IsEditStartChar(22));
    EXPECT_FALSE(IsIncSearchStartChar(22));
    // Alt and double-click have no MK_ bit and must drop out, leaving 4 | 1 = 5.
    EXPECT_EQ(ShiftStateToKeys(TShiftState{ssShift, ssLeft, ssAlt, ssDouble}), MK_SHIFT | MK_LBUTTON);
    // The high word is 0xF007; its top four bits name the input device and are masked off, leaving
    // 7.
    EXPECT_EQ(GET_APPCOMMAND_LPARAM(LPARAM(0xF0070000)), 0x0007);
}

TEST(CxControlsUtils, GetCharFromKeyCodeFollowsTheKeyboardState)
{
    auto& sys = vcl::System();
    EXPECT_EQ(GetCharFromKeyCode('A'), u'a');
    // The semicolon here and the exclamation mark for Shift+1 below are those of a US layout.
    EXPECT_EQ(GetCharFromKeyCode(VK_OEM_1), u';');
    EXPECT_EQ(GetCharFromKeyCode(VK_F2), 0);
    sys.SetKeyDown(VK_SHIFT, true);
    EXPECT_EQ(GetCharFromKeyCode('A'), u'A');
    EXPECT_EQ(GetCharFromKeyCode('1'), u'!');
    // Shift has to go up before Control goes down, or the next checks would see both held.
    sys.SetKeyDown(VK_SHIFT, false);
    sys.SetKeyDown(VK_CONTROL, true);
    // Control turns a letter into its place in the alphabet, C giving 3; a digit has no such code
    // and gives 0.
    EXPECT_EQ(GetCharFromKeyCode('C'), 0x03);
    EXPECT_EQ(GetCharFromKeyCode('1'), 0);
    sys.SetKeyDown(VK_CONTROL, false);
}

TEST(CxControlsUtils, PointPosition)
{
    const TRect r{0, 0, 100, 100};
    // The centre is 50 from all four edges and the tie goes to the top; the next three points get
    // their nearest edge.
    EXPECT_EQ(GetPointPosition(r, {50, 50}, true, true), posTop);
    EXPECT_EQ(GetPointPosition(r, {50, 90}, true, true), posBottom);
    EXPECT_EQ(GetPointPosition(r, {5, 50}, true, true), posLeft);
    EXPECT_EQ(GetPointPosition(r, {95, 50}, true, true), posRight);
    // With one axis allowed the other is ignored: this point lies on the top edge, yet 49 is left
    // of the middle, so the answer is left.
    EXPECT_EQ(GetPointPosition(r, {49, 0}, true, false), posLeft);
    EXPECT_EQ(GetPointPosition(r, {0, 60}, false, true), posBottom);
    EXPECT_EQ(GetPointPosition(r, {0, 0}, false, false), posNone);
}

TEST_F(ControlBaseTest, MakeVisibleOnDesktopKeepsTheSizeAndLetsLeftAndTopWin)
{
    // The fixed monitor is 1024 x 768 with a 30-pixel task bar: work area (0, 0, 1024, 738).
    TRect r{1000, 700, 1100, 800};
    // The right edge is 76 too far and the bottom 62, so the rectangle moves by exactly that much.
    MakeVisibleOnDesktop(r, {1000, 700});
    EXPECT_EQ(r, (TRect{924, 638, 1024, 738}));
    TRect big{-50, -50, 1500, 900};
    MakeVisibleOnDesktop(big, {0, 0});
    EXPECT_EQ(big, (TRect{0, 0, 1550, 950}));
}

TEST_F(ControlBaseTest, HintWindowStaysOnTheWorkAreaAndAnimatesOnlyShortHints)
{
    auto* hint = new TcxBaseHintWindow(form);
    hint->SetBounds(1000, 730, 80, 20);
    // The overhang is 56 across and 12 down, hence 1000 - 56 = 944 and 730 - 12 = 718.
    EXPECT_EQ(hint->BoundsRect(), (TRect{944, 718, 1024, 738}));
    cxActivateHint(hint, {10, 10, 110, 30}, "short");
    EXPECT_TRUE(hint->LastShowAnimated());
    EXPECT_TRUE(hint->Visible());
    hint->ActivateHint({10, 10, 110, 30}, std::string(100, 'x'));
    EXPECT_FALSE(hint->LastShowAnimated());
    // The rule counts characters: 60 Chinese characters (180 bytes) are a short hint.
    std::string chinese;
    for (int i = 0; i < 60; ++i)
        chinese += "电";
    // Counted in bytes this text would be longer than the 100 letters refused above.
    hint->ActivateHint({10, 10, 110, 30}, chinese);
    EXPECT_TRUE(hint->LastShowAnimated());
    hint->AnimationStyle = cxhaNone;
    hint->ActivateHint({10, 10, 110, 30}, "short");
    EXPECT_FALSE(hint->LastShowAnimated());
    hint->NeedEraseBackground = false;
    // A result of 1 tells the window system that the background is dealt with, so it does not
    // erase it.
    EXPECT_EQ(hint->Perform(WM_ERASEBKGND), 1);
}

namespace {
TcxDragDetect DetectWith(TControl* c, std::function<void()> input)
{
    // The input comes once the detection's loop holds the mouse.
    const HWND wnd = static_cast<TWinControl*>(c)->Handle();
    testmodal::TModalAnswer answer("the drag detection's loop");
    // Input waits until this very window has the capture. The answer must be armed before
    // DragDetect, which does not return until its loop ends.
    answer.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); }).Then(input);
    return DragDetect(wnd);
}
} // namespace

TEST_F(ControlBaseTest, DragDetectReportsDragCancelOrNone)
{
    auto* c = new TCustomControl(form);
    c->SetBounds(10, 10, 100, 100);
    c->SetParent(form);
    ASSERT_TRUE(Activate(form));
    const TPoint start = c->ClientToScreen({50, 50});
    // DragDetect receives just a window, so the cursor must already stand at the point the moves
    // are measured from.
    Fixed().SetCursorPos(start);
    // Threshold 4: a move of 3 stays inside, one of 4 leaves the square.
    EXPECT_EQ(DetectWith(c, [&] {
                  vcl::input::InjectMouse(WM_MOUSEMOVE, {start.X + 3, start.Y}, MK_LBUTTON);
                  vcl::input::InjectMouse(WM_MOUSEMOVE, {start.X + 4, start.Y}, MK_LBUTTON);
              }),
              ddDrag);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(DetectWith(c, [&] { vcl::input::InjectKey(VK_ESCAPE, true); }), ddCancel);
    EXPECT_EQ(DetectWith(c, [&] {
                  vcl::input::InjectMouse(WM_MOUSEMOVE, {start.X + 1, start.Y + 1}, MK_LBUTTON);
                  vcl::input::InjectMouse(WM_LBUTTONUP, {start.X + 1, start.Y + 1}, 0);
              }),
              ddNone);
}

TEST_F(ControlBaseTest, MessageDialogAnswersWithTheButtonPressed)
{
    struct Case {
        TMsgDlgButtons buttons;
        Qt::Key key;
        const char* text;
        int result;
    };
    // Return presses OK. Escape must still find an answer when there is no Cancel button, and gets
    // No.
    for (const Case& c : {Case{TMsgDlgButtons{mbOK, mbCancel}, Qt::Key_Return, "\r", mrOk},
                          Case{TMsgDlgButtons{mbYes, mbNo}, Qt::Key_Escape, "\x1b", mrNo}}) {
        // Copied out while the dialog stands, because the check runs after cxMessageDlg has
        // returned.
        std::string caption;
        // Once the dialog stands, a real key to the control that has the focus.
        const testmodal::TModalAnswer answer("the message dialog", [&] {
            TCustomForm* dialog = Screen->ActiveCustomForm();
            // A failed ASSERT leaves just this lambda, not the test, so the checks after the
            // dialog still run.
            ASSERT_TRUE(dialog && dialog->FormState.Contains(fsModal));
            caption = dialog->Caption();
            TWinControl* focused = FindControl(GetFocus());
            ASSERT_NE(focused, nullptr) << "no control of the dialog has the focus";
            QTest::sendKeyEvent(QTest::Click, focused->Peer(), c.key, QString(c.text), Qt::NoModifier);
        });
        EXPECT_EQ(cxMessageDlg("Delete the row?", "Rows", mtConfirmation, c.buttons, 0), c.result);
        EXPECT_EQ(caption, "Rows");
    }
}

TEST_F(ControlBaseTest, DialogApplyFontScalesTheControlsByTheTextHeight)
{
    auto* child = new TCustomControl(form);
    child->SetBounds(10, 20, 100, 30);
    child->SetParent(form);
    TFont big;
    big.Assign(form->Font());
    big.SetHeight(form->Font()->GetHeight() * 2);
    TBitmap b;
    b.SetSize(1, 1);
    b.Canvas()->Font()->Assign(form->Font());
    // Both heights are measured before DialogApplyFont, which replaces the form's font. Doubling
    // the font height need not double the text height exactly, so the measured ratio is used:
    // heights of 15 and 31 would turn 100 into 207.
    const int oldH = b.Canvas()->TextHeight("Qq");
    b.Canvas()->Font()->Assign(&big);
    const int newH = b.Canvas()->TextHeight("Qq");
    // With equal heights the size checks below would pass even if nothing were scaled.
    ASSERT_NE(oldH, newH);
    DialogApplyFont(form, &big);
    EXPECT_EQ(form->Font()->GetHeight(), big.GetHeight());
    EXPECT_EQ(child->Width(), MulDiv(100, newH, oldH));
    EXPECT_EQ(child->Top(), MulDiv(20, newH, oldH));
    EXPECT_EQ(form->Width(), MulDiv(300, newH, oldH));
}

// The height is the one of the menu the user then sees: its visible items as the window system
// lays them out.
TEST_F(ControlBaseTest, PopupMenuHeightIsTheShownMenusHeight)
{
    TPopupMenu menu(nullptr);
    for (const char* caption : {"复制地址", "隐藏", "-", "读取电表(&R)"}) {
        auto* item = new TMenuItem(&menu);
        item->Caption = caption;
        menu.Items()->Add(item);
    }
    menu.Items()->Items(1)->Visible = false;
    // Stays -1 if the popup is never measured, which the ASSERT after Popup catches.
    int shown = -1;
    testmodal::TModalAnswer answer("the popup menu");
    answer.Loop([] { return QApplication::activePopupWidget() != nullptr; },
                [] {
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                })
        .Then([&] {
            QWidget* popup = QApplication::activePopupWidget();
            // Read here because the popup is closed by the time Popup returns.
            shown = popup->height();
            SavePicture(popup->grab().toImage(), "popup-menu.png", 2);
            popup->close();
        });
    menu.Popup(100, 100);
    ASSERT_GT(shown, 0);
    EXPECT_EQ(GetPopupMenuHeight(&menu), shown);
    // The hidden item takes no room.
    const int withHidden = GetPopupMenuHeight(&menu);
    menu.Items()->Items(1)->Visible = true;
    // Visibility is read anew at each call, so showing the item again raises the height at once.
    EXPECT_GT(GetPopupMenuHeight(&menu), withHidden);
    // A null menu is accepted and gives 4, not 0, so a zero result cannot serve as a test for no
    // menu.
    EXPECT_EQ(GetPopupMenuHeight(nullptr), 4);
}
