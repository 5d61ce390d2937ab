// The toolkit's own mouse loops (the drag detection that holds a press until the pointer leaves its
// square, the middle-button panning of a grid) run the program's timers. A timer that opens a modal
// box over the loop's form (a form of ours shown modally, or a dialog of Qt's run by exec) leaves
// the loop's control unable to take input: the loop ends at once, with no drag and no panning, and
// the user's click on the box's button reaches the box and closes it. The loop must not go on
// holding the mouse under the box and swallow the click.
#include "tests/toolkit/lifetime/PanningTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/ModalAnswer.h"
#include "toolkit/controls/cxControls.h"
#include "toolkit/controls/cxControlsTimers.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

using namespace lifetime;
using namespace panning;

namespace mouseloopsunderabox {

enum class Box { Ours, QtDialog };
const struct BoxRoad {
    Box box;
    const char* name;
} kBoxes[] = {{Box::Ours, "a form of ours shown modally"}, {Box::QtDialog, "a dialog of Qt's run by exec"}};

// Opens the box over `owner` and clicks its button as the user would (at pixels on the button). The
// box is ended by name when the click did not close it. Gives whether the click closed it;
// `standing` runs once the box stands, before the click.
bool OpenABoxAndClickItsButton(Box kind, TForm* owner, const std::function<void()>& standing = [] {})
{
    if (kind == Box::Ours) {
        auto* box = new TForm(owner);
        box->SetBounds(200, 200, 160, 90);
        auto* ok = new TButton(box);
        ok->SetParent(box);
        ok->SetBounds(10, 10, 80, 30);
        ok->ModalResult = mrOk;
        int clicked = 0;
        ok->OnClick = [&clicked](rtl::TObject*) { ++clicked; };
        // Once the box stands: the click; then, when the click did not close it, it is ended by name.
        testmodal::TModalAnswer answer("the box the program's timer opened");
        answer.MayEndFirst();
        answer.Then([ok, &standing] {
                  standing();
                  QTest::mouseClick(ok->Peer(), Qt::LeftButton, {}, QPoint(40, 15));
              })
            .Then([box] { box->SetModalResult(mrCancel); });
        const TModalResult r = box->ShowModal();
        box->Free();
        return r == mrOk && clicked == 1;
    }
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(120, 60);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setGeometry(10, 10, 80, 30);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QTimer::singleShot(0, &dialog, [&] {
        standing();
        QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(40, 15));
        if (dialog.isVisible())
            dialog.done(7);   // bound: the click did not close it
    });
    return dialog.exec() == QDialog::Accepted;
}

class TheMouseLoopsUnderABoxTheProgramOpens : public PanningTest {};

// The same box and click with no mouse loop under it: the click closes the box.
TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, WithNoLoopUnderItTheBoxTakesTheClick)
{
    for (const BoxRoad& road : kBoxes) {
        SCOPED_TRACE(road.name);
        EXPECT_TRUE(OpenABoxAndClickItsButton(road.box, form));
        Spin();
    }
}

TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, TheDragDetectionEndsAndTheBoxTakesTheClick)
{
    for (const BoxRoad& road : kBoxes) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Activate(form));
        auto* c = new TCustomControl(form);
        c->SetBounds(10, 10, 100, 100);
        c->SetParent(form);
        c->HandleNeeded();
        const HWND wnd = c->Handle();
        Fixed().SetCursorPos(c->ClientToScreen({50, 50}));
        int ticks = 0;
        bool boxTookTheClick = false, ranOn = false, heldUnderTheBox = false, heldWhenTheBoxStood = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            ++ticks;
            if (ticks == 1) {
                timer->SetEnabled(false);
                boxTookTheClick =
                    OpenABoxAndClickItsButton(road.box, form, [&] { heldWhenTheBoxStood = GetCapture() == wnd; });
                heldUnderTheBox = GetCapture() == wnd;
                timer->SetEnabled(true);
            } else if (ticks == 200 && GetCapture() == wnd) {
                ranOn = true;   // bound: the detection still holds the mouse long after
                ReleaseCapture();
            }
        });
        timer->SetEnabled(true);
        const cx::TcxDragDetect result = cx::DragDetect(wnd);
        timer->Free();
        EXPECT_GE(ticks, 1) << "the detection ended before the program's timer ticked";
        EXPECT_TRUE(boxTookTheClick) << "the user's click on the box's button did not close it";
        EXPECT_FALSE(heldWhenTheBoxStood) << "the detection still held the mouse when the box stood";
        EXPECT_FALSE(heldUnderTheBox) << "the detection held the mouse under the box";
        EXPECT_FALSE(ranOn) << "the detection ran on after the box";
        EXPECT_NE(result, cx::ddDrag);
        EXPECT_NE(GetCapture(), wnd);
        c->Free();
        Spin();
    }
}

// The program asks for a drag detection while a modal box stands over the control's form (a timer
// of its own ticks in the box's loop): the control takes no input, so the detection ends at once
// with no drag, and the user's click then reaches the box.
TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, ADragDetectionAskedForUnderABoxEndsAtOnce)
{
    for (const BoxRoad& road : kBoxes) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Activate(form));
        auto* c = new TCustomControl(form);
        c->SetBounds(10, 10, 100, 100);
        c->SetParent(form);
        c->HandleNeeded();
        const HWND wnd = c->Handle();
        Fixed().SetCursorPos(c->ClientToScreen({50, 50}));
        bool ranOn = false, detected = false;
        cx::TcxDragDetect result = cx::ddDrag;
        const bool boxTookTheClick = OpenABoxAndClickItsButton(road.box, form, [&] {
            int ticks = 0;
            auto* bound = new TTimer(nullptr);
            bound->SetInterval(1);
            bound->SetOnTimer([&](rtl::TObject*) {
                if (++ticks == 200 && GetCapture() == wnd) {
                    ranOn = true;   // bound: the detection still holds the mouse long after
                    ReleaseCapture();
                }
            });
            bound->SetEnabled(true);
            result = cx::DragDetect(wnd);
            detected = true;
            bound->Free();
        });
        EXPECT_TRUE(detected);
        EXPECT_FALSE(ranOn) << "the detection ran on under the box";
        EXPECT_NE(result, cx::ddDrag);
        EXPECT_TRUE(boxTookTheClick) << "the user's click on the box's button did not close it";
        EXPECT_NE(GetCapture(), wnd);
        c->Free();
        Spin();
    }
}

// The panning's loop, suspended under the box's, must neither hold the mouse nor pan once the box
// stands; its anchor and cursor go with it, and the user's press on the box is the box's (the
// panning's look, which ends on a press and swallows it, never sees it).
TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, ThePanningEndsAndTheBoxTakesTheClick)
{
    for (const BoxRoad& road : kBoxes) {
        SCOPED_TRACE(road.name);
        const Scene scene = ShowAGridToPan();
        TForm* second = scene.second;
        cx::TcxVerticalGrid* grid = scene.grid;
        const TPoint at = scene.at;
        const HWND wnd = scene.wnd;
        const TCursor cursorBefore = Screen->Cursor();
        int ticks = 0;
        bool panned = false, boxTookTheClick = false, ranOn = false, heldUnderTheBox = false;
        bool pannedWhenTheBoxStood = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            if (GetCapture() != wnd && ticks == 0)
                return;   // the panning has not begun yet
            ++ticks;
            if (ticks == 1) {
                panned = grid->ScrollingContent();
                timer->SetEnabled(false);
                boxTookTheClick = OpenABoxAndClickItsButton(road.box, second, [&] {
                    pannedWhenTheBoxStood = GetCapture() == wnd || grid->ScrollingContent();
                });
                heldUnderTheBox = GetCapture() == wnd;
                timer->SetEnabled(true);
            } else if (ticks == 300 && GetCapture() == wnd) {
                ranOn = true;   // bound: still panning long after, ended by name
                ReleaseCapture();
            }
        });
        timer->SetEnabled(true);
        vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
        vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
        timer->Free();
        EXPECT_TRUE(panned) << "the panning never began";
        EXPECT_TRUE(boxTookTheClick) << "the user's click on the box's button did not close it";
        EXPECT_FALSE(pannedWhenTheBoxStood) << "the panning went on under the box once it stood";
        EXPECT_FALSE(heldUnderTheBox) << "the panning held the mouse under the box";
        EXPECT_FALSE(ranOn) << "the panning went on after the box";
        Spin();
        EXPECT_NE(GetCapture(), wnd);
        EXPECT_EQ(ShownAnchors(), 0);
        EXPECT_EQ(Screen->Cursor(), cursorBefore);
        EXPECT_FALSE(grid->ScrollingContent());
        second->Free();
        Spin();
    }
}


// The same with the box shown by the grid's own handler, which the panning fires as it scrolls
// (OnTopRowIndexChanged): the panning ends when the box stands and the user's click closes the box.
TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, APanningWhoseGridShowsABoxEndsAndTheBoxTakesTheClick)
{
    for (const BoxRoad& road : kBoxes) {
        SCOPED_TRACE(road.name);
        const Scene scene = ShowAGridToPan();
        cx::TcxVerticalGrid* grid = scene.grid;
        const TPoint at = scene.at;
        const HWND wnd = scene.wnd;
        bool opened = false, boxTookTheClick = false, pannedWhenTheBoxStood = false;
        grid->OnTopRowIndexChanged = [&](rtl::TObject*) {
            if (opened)
                return;
            opened = true;
            boxTookTheClick = OpenABoxAndClickItsButton(road.box, scene.second, [&] {
                pannedWhenTheBoxStood = GetCapture() == wnd || grid->ScrollingContent();
            });
        };
        {
            testmodal::TModalAnswer panning("the panning of the grid");
            panning.MayEndFirst();
            panning.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); })
                .Then([&] { vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X, at.Y + 100}, MK_MBUTTON); });
            vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
            vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
            EXPECT_TRUE(SpinUntil([&] { return opened && GetCapture() != wnd; }));
        }
        EXPECT_TRUE(opened) << "the grid never scrolled";
        EXPECT_FALSE(pannedWhenTheBoxStood) << "the panning went on under the box once it stood";
        EXPECT_TRUE(boxTookTheClick) << "the user's click on the box's button did not close it";
        Spin();
        EXPECT_NE(GetCapture(), wnd);
        EXPECT_EQ(ShownAnchors(), 0);
        grid->OnTopRowIndexChanged = nullptr;
        scene.second->Free();
        Spin();
    }
}
// A message a loop begun inside a turn of the panning takes (the program's own ProcessMessages, a
// loop of Qt's, neither of which takes the mouse) is that loop's: the Escape the user types there
// reaches the focused grid and is not the suspended panning's to end on. The panning goes on, and
// an Escape typed in a turn of its own ends it.
TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, AKeyALoopInsideThePanningTakesIsThatLoops)
{
    enum class Inner { ProcessMessages, QtLoop };
    const struct {
        Inner inner;
        const char* name;
    } kInner[] = {{Inner::ProcessMessages, "the program's own ProcessMessages"}, {Inner::QtLoop, "a QEventLoop"}};
    for (const auto& road : kInner) {
        SCOPED_TRACE(road.name);
        const Scene scene = ShowAGridToPan();
        cx::TcxVerticalGrid* grid = scene.grid;
        const HWND wnd = scene.wnd;
        int escapesAtTheGrid = 0, escapesInTheInnerLoop = 0, ticks = 0;
        bool typedNowhere = false, pannedOn = false, ranOn = false;
        grid->OnKeyDown = [&](rtl::TObject*, std::uint16_t& key, TShiftState) {
            escapesAtTheGrid += key == VK_ESCAPE;
        };
        const auto typeEscape = [&] {
            QWidget* focused = QApplication::focusWidget();
            if (focused)
                QTest::keyClick(focused, Qt::Key_Escape);
            else
                typedNowhere = true;
        };
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            if (GetCapture() != wnd && ticks == 0)
                return;   // the panning has not begun yet
            ++ticks;
            if (ticks == 1) {
                timer->SetEnabled(false);
                bool typed = false;
                if (road.inner == Inner::ProcessMessages) {
                    QTimer::singleShot(0, [&] {
                        typeEscape();
                        typed = true;
                    });
                    QElapsedTimer clock;
                    clock.start();
                    while (!typed && clock.elapsed() < testwait::kBound.count())
                        Application->ProcessMessages();
                    EXPECT_TRUE(typed) << "the inner loop never ran the user's key";
                } else {
                    QEventLoop loop;
                    QTimer::singleShot(0, &loop, [&] {
                        typeEscape();
                        typed = true;
                        loop.quit();
                    });
                    QTimer::singleShot(testwait::kBound, &loop, &QEventLoop::quit);
                    loop.exec();
                    EXPECT_TRUE(typed) << "the inner loop never ran the user's key";
                }
                escapesInTheInnerLoop = escapesAtTheGrid;
                timer->SetEnabled(true);
            } else if (ticks == 2) {
                pannedOn = GetCapture() == wnd && grid->ScrollingContent();
                typeEscape();
            } else if (ticks == 300 && GetCapture() == wnd) {
                ranOn = true;   // bound: the Escape of the panning's own turn did not end it
                ReleaseCapture();
            }
        });
        timer->SetEnabled(true);
        vcl::input::InjectMouse(WM_MBUTTONDOWN, scene.at, MK_MBUTTON);
        vcl::input::InjectMouse(WM_MBUTTONUP, scene.at, 0);
        timer->Free();
        EXPECT_FALSE(typedNowhere) << "no widget had the focus to type into";
        EXPECT_EQ(escapesInTheInnerLoop, 1) << "the Escape typed in the inner loop did not reach the grid";
        EXPECT_TRUE(pannedOn) << "the Escape the inner loop took ended the panning";
        EXPECT_FALSE(ranOn) << "the Escape typed in the panning's own turn did not end it";
        Spin();
        EXPECT_NE(GetCapture(), wnd);
        EXPECT_EQ(ShownAnchors(), 0);
        EXPECT_FALSE(grid->ScrollingContent());
        grid->OnKeyDown = nullptr;
        scene.second->Free();
        Spin();
    }
}
} // namespace mouseloopsunderabox

namespace mouseloopsunderabox {

// A panning in progress as the user sees it: the anchor stands round the point where the middle
// button went down, drawn (not blank), and the cursor says the direction the pointer moved away in.
// (The scene is written to a PNG in the folder AMMERLIN_PAN_PICTURE names, when it names one.)
TEST_F(TheMouseLoopsUnderABoxTheProgramOpens, APanningInProgressShowsItsAnchorAndTheCursorOfItsDirection)
{
    const Scene scene = ShowAGridToPan();
    const TPoint at = scene.at;
    const HWND wnd = scene.wnd;
    QImage anchorImage, formImage;
    QRect anchorRect;
    TCursor atRest = crDefault, goingDown = crDefault;
    {
        testmodal::TModalAnswer panning("the panning of the grid");
        panning.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); })
            .Then([&] {
                atRest = Screen->Cursor();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowType() == Qt::ToolTip) {
                        anchorImage = w->grab().toImage();
                        anchorRect = w->geometry();
                    }
                vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X, at.Y + 100}, MK_MBUTTON);
            })
            .Then([&] {
                goingDown = Screen->Cursor();
                formImage = scene.second->Peer()->window()->grab().toImage();
                vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
                vcl::input::InjectMouse(WM_LBUTTONUP, at, 0);
            });
        vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
        vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
    }
    Spin();
    ASSERT_FALSE(anchorImage.isNull()) << "no anchor stood while the grid panned";
    EXPECT_TRUE(anchorRect.contains(QPoint(at.X, at.Y))) << "the anchor is not round the point the panning began at";
    int drawn = 0;
    const QColor corner = anchorImage.pixelColor(anchorImage.width() / 2, anchorImage.height() / 2);
    for (int y = 0; y < anchorImage.height(); ++y)
        for (int x = 0; x < anchorImage.width(); ++x)
            drawn += anchorImage.pixelColor(x, y) != corner;
    EXPECT_GT(drawn, 0) << "the anchor is blank";
    EXPECT_EQ(atRest, cx::crcxVerScroll) << "a grid with only a vertical bar rests with the vertical cursor";
    EXPECT_EQ(goingDown, cx::crcxDownScroll);
    if (const char* folder = std::getenv("AMMERLIN_PAN_PICTURE")) {
        anchorImage.save(QString::fromLocal8Bit(folder) + "/pan-anchor.png");
        formImage.save(QString::fromLocal8Bit(folder) + "/pan-form.png");
    }
    scene.second->Free();
    Spin();
}

} // namespace mouseloopsunderabox
