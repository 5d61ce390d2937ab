// The grid's cell hint when the program frees what the hint stands on: the hint window (made of
// the hint window class the program set, or of the class the application's OnShowHint asked for)
// or the timer that hides it, outside any event, inside a key's event, from a timer of its own or
// from the application's OnShowHint. The pointer then goes on over the cells as a user's does:
// the hint shows again, hides after the pause, and the grid goes at the end; nothing freed is
// touched (ASan).
#include "tests/common/FocusKeys.h"
#include "tests/common/Waits.h"
#include "tests/toolkit/grid/VGridPaintTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace vgtest;

namespace {

// A hint window class of the program's: it keeps the windows made of it, as a program that wants
// to reach its hints does, and counts the hints they show.
class TKeptHintWindow : public THintWindow {
    RTL_CLASS(TKeptHintWindow, THintWindow)
public:
    explicit TKeptHintWindow(TComponent* owner) : THintWindow(owner) { Made().push_back(this); }
    ~TKeptHintWindow() override { Made().erase(std::remove(Made().begin(), Made().end(), this), Made().end()); }
    void ActivateHint(const TRect& rect, const std::string& hint) override
    {
        ++Shown();
        THintWindow::ActivateHint(rect, hint);
    }
    static std::vector<TKeptHintWindow*>& Made()
    {
        static std::vector<TKeptHintWindow*> made;
        return made;
    }
    static int& Shown()
    {
        static int shown = 0;
        return shown;
    }
    // The last window made of exactly this class that still stands.
    template <class T>
    static T* LastMade()
    {
        for (auto it = Made().rbegin(); it != Made().rend(); ++it)
            if (IsExactly<T>(*it))
                return static_cast<T*>(*it);
        return nullptr;
    }
};

// The class the application's OnShowHint asks for in its cases.
class TAskedHintWindow : public TKeptHintWindow {
    RTL_CLASS(TAskedHintWindow, TKeptHintWindow)
public:
    using TKeptHintWindow::TKeptHintWindow;
};

class HotTrackFreedTest : public VGridPaintTest {
protected:
    HotTrackFreedTest() : VGridPaintTest({cxTextEditUnit::Initialize}) {}
    void SetUp() override
    {
        VGridPaintTest::SetUp();
        saved_.hintClass = Application->HintWindowClass;
        saved_.onShowHint = Application->OnShowHint;
        saved_.hidePause = Application->HintHidePause;
        Application->HintWindowClass = THintWindowClass::Of<TKeptHintWindow>();
        Fill();
    }
    // A long value and a short one, hints on; the grid shown and focused.
    void Fill()
    {
        grid->DataController()->SetRecordCount(1);
        grid->OptionsView()->SetRowHeaderWidth(80);
        grid->OptionsBehavior()->SetCellHints(true);
        reading = TextRow("读数", longValue);
        rate = TextRow("费率", "1");
        Show(300, 200);
        grid->SetFocus();
        vcl::DrainPostedMessages();
    }
    void TearDown() override
    {
        VGridPaintTest::TearDown();   // the grid goes with its form
        Application->HintWindowClass = saved_.hintClass;
        Application->OnShowHint = saved_.onShowHint;
        Application->HintHidePause = saved_.hidePause;
        Settle();
    }
    TcxEditorRow* TextRow(const std::string& caption, const std::string& value)
    {
        TcxEditorRow* row = AddEditor(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        row->Properties()->SetValue(Variant(value));
        return row;
    }
    TcxHotTrackController* Hot() { return grid->Controller()->HotTrackController(); }
    TPoint ValueAt(TcxCustomRow* row)
    {
        const TRect& r = RowInfo(row)->ValuesInfo(0)->Bounds;
        return {r.Left + 10, (r.Top + r.Bottom) / 2};
    }
    // The pointer at a point of the grid, through the form's window as the window system delivers it.
    void Move(const TPoint& p)
    {
        QWindow* window = form->Peer()->windowHandle();
        QTest::mouseMove(window, window->mapFromGlobal(grid->Peer()->mapToGlobal(QPoint(p.X, p.Y))));
    }
    void MoveOff() { Move({grid->Width() + 40, 20}); }
    // Until every object freed meanwhile is destroyed (a free inside an event waits for the loop).
    void UntilTheFreedHaveGone() { SpinUntil([] { return rtl::PendingFreeCount() == 0; }); }

    const std::string longValue = "a meter reading far too long for its cell, and longer still";
    TcxEditorRow* reading = nullptr;
    TcxEditorRow* rate = nullptr;

private:
    struct {
        THintWindowClass hintClass;
        TShowHintEvent onShowHint;
        int hidePause = 0;
    } saved_;
};

// What the program frees while the hint of a value shows.
struct Victim {
    const char* name;
    std::function<void()> arrange;
    std::function<TComponent*()> find;
};

// How it frees it.
struct Road {
    const char* name;
    std::function<void(const std::function<void()>& free)> run;
};

} // namespace

TEST_F(HotTrackFreedTest, TheHintGoesOnAfterTheProgramFreedItsWindowOrTimerByEveryRoad)
{
    const Victim victims[] = {
        {"the hint window of the program's class", [] {},
         []() -> TComponent* { return TKeptHintWindow::LastMade<TKeptHintWindow>(); }},
        {"the window the application's OnShowHint asked for",
         [] {
             Application->OnShowHint = [](std::string&, bool&, THintInfo& info) {
                 info.HintWindowClass = THintWindowClass::Of<TAskedHintWindow>();
             };
         },
         []() -> TComponent* { return TKeptHintWindow::LastMade<TAskedHintWindow>(); }},
        {"the timer that hides the hint", [] {}, [this]() -> TComponent* { return Hot()->CellHintTimer(); }},
    };
    const Road roads[] = {
        {"outside any event", [](const std::function<void()>& free) { free(); }},
        {"inside a key's event",
         [this](const std::function<void()>& free) {
             bool freed = false;
             grid->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
                 if (!freed)
                     free();
                 freed = true;
             };
             ASSERT_TRUE(testkeys::Key(Qt::Key_Shift));
             grid->OnKeyDown = {};
             ASSERT_TRUE(freed) << "the key reached no handler";
         }},
        {"from a timer's tick",
         [this](const std::function<void()>& free) {
             auto* timer = new TTimer(form);
             timer->SetInterval(10);
             bool freed = false;
             timer->SetOnTimer(TNotifyEvent([&, timer](TObject*) {
                 timer->SetEnabled(false);
                 free();
                 freed = true;
             }));
             SpinUntil([&] { return freed; });
             timer->Free();
         }},
        {"by the application's OnShowHint as the next hint shows",
         [this](const std::function<void()>& free) {
             const TShowHintEvent before = Application->OnShowHint;
             bool freed = false;
             Application->OnShowHint = [&, before](std::string& text, bool& canShow, THintInfo& info) {
                 if (before)
                     before(text, canShow, info);
                 if (!freed)
                     free();
                 freed = true;
             };
             Move(ValueAt(rate));
             Move(ValueAt(reading));
             Application->OnShowHint = before;
             ASSERT_TRUE(freed) << "no hint was asked for";
         }},
    };
    for (const Victim& victim : victims) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(victim.name) + ", freed " + road.name);
            Application->HintHidePause = 2500;
            victim.arrange();
            Move(ValueAt(rate));
            Move(ValueAt(reading));
            ASSERT_TRUE(Hot()->HintVisible()) << "no hint over the long value";
            TComponent* goner = victim.find();
            ASSERT_NE(goner, nullptr);
            road.run([goner] { goner->Free(); });
            UntilTheFreedHaveGone();
            // The user goes on: another cell, the long value again (a hint shows), off the grid.
            Move(ValueAt(rate));
            EXPECT_FALSE(Hot()->HintVisible());
            const int shown = TKeptHintWindow::Shown();
            Move(ValueAt(reading));
            EXPECT_GT(TKeptHintWindow::Shown(), shown) << "no hint over the long value after the free";
            MoveOff();
            EXPECT_FALSE(Hot()->HintVisible());
            // And once more with a short pause: the hint hides by itself.
            Application->HintHidePause = 50;
            const int before = TKeptHintWindow::Shown();
            Move(ValueAt(reading));
            SpinUntil([&] { return TKeptHintWindow::Shown() > before && !Hot()->HintVisible(); });
            MoveOff();
            Application->OnShowHint = {};
        }
    }
}

TEST_F(HotTrackFreedTest, AGridWhoseHintWindowWentGoesWithoutTouchingIt)
{
    // The window freed while its hint shows, then the grid freed by the program (the controller's
    // teardown frees what it still holds) and by a handler.
    for (const bool inAnEvent : {false, true}) {
        SCOPED_TRACE(inAnEvent ? "the grid freed by a key's handler" : "the grid freed by the program");
        if (!grid) {
            grid = new TcxVerticalGrid(form);
            grid->Font()->SetHeight(-16);
            grid->RecreateViewInfo();
            Fill();
        }
        Move(ValueAt(rate));
        Move(ValueAt(reading));
        ASSERT_TRUE(Hot()->HintVisible());
        TKeptHintWindow* window = TKeptHintWindow::LastMade<TKeptHintWindow>();
        ASSERT_NE(window, nullptr);
        window->Free();
        if (inAnEvent) {
            TcxVerticalGrid* going = grid;
            going->OnKeyDown = [going](TObject*, std::uint16_t&, TShiftState) { going->Free(); };
            ASSERT_TRUE(testkeys::Key(Qt::Key_Shift));
        } else {
            grid->Free();
        }
        grid = nullptr;
        UntilTheFreedHaveGone();
    }
}
