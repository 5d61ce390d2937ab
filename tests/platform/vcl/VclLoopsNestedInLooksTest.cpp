// Loops started inside a look into the queue by roads beside a box of ours standing: the program's
// ProcessMessages, a plain QEventLoop of Qt's that ends at its first event, calls handed by two
// workers at once, and looks and boxes three deep. What the look held runs in the loop inside it;
// what comes once that loop has ended waits again until the look is over, so nothing of the
// program's runs inside the work that looked.
#include "HandedCall.h"
#include "VclTestSupport.h"

#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/common/LookWaits.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <string>
#include <utility>
#include <memory>
#include <vector>

namespace loopsnestedinlooks {

using Handing = handedcall::HandingCall;

// Where the main thread stands: each look pushes true, each loop run inside one pushes false.
// The program's code (a tick, a paint, a handed call) must never run where the top is true.
struct Where {
    std::vector<bool> stack;
    int ranInsideALook = 0;
    bool InsideALook() const { return !stack.empty() && stack.back(); }
    void Ran()
    {
        if (InsideALook())
            ++ranInsideALook;
    }
};

class LoopsNestedInLooks : public ::testing::Test, public VclFixture {};

// A form with a drawn control and a window timer, the program's code of both noted in `where`.
struct Scene {
    TForm* form = nullptr;
    TCustomControl* drawn = nullptr;
    TTimer* timer = nullptr;
    int paints = 0, ticks = 0;
    Where& where;

    explicit Scene(Where& w) : where(w)
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 320, 240);
        drawn = new TCustomControl(form);
        drawn->SetParent(form);
        drawn->SetBounds(0, 0, 320, 200);
        drawn->OnPaint = [this](rtl::TObject*) {
            ++paints;
            where.Ran();
        };
        timer = new TTimer(form);
        timer->SetEnabled(false);
        timer->SetInterval(1);
        timer->SetOnTimer([this](rtl::TObject*) {
            ++ticks;
            where.Ran();
        });
    }
    ~Scene()
    {
        form->Free();
        Settle();
    }
};

enum class Inner { ProcessMessagesOnce, QtLoopEndingAtItsFirstEvent };

// Held by the program's look: a tick, a paint and a handed call; then the look lets Qt deliver
// what runs the inner loop. The inner loop runs what was held (ProcessMessages at its one turn,
// the tick asked of it only where `tickAtOnce`); back in the look, what comes waits again; after
// the look, everything runs.
void LoopInsideALook(Inner road, bool tickAtOnce)
{
    {
        Where where;
        Scene s(where);
        ASSERT_TRUE(Activate(s.form));
        Settle();
        std::atomic<bool> called{false};
        Handing worker([&] {
            called = true;
            where.Ran();
        });
        int paintsBefore = s.paints, ticksInTheLoop = -1, paintsInTheLoop = -1;
        bool calledInTheLoop = false, innerRan = false;

        where.stack.push_back(true);
        s.timer->SetEnabled(true);
        ASSERT_TRUE(lookwaits::LookUntilATickWaits([&] { return s.ticks > 0; }));
        worker.Start();
        ASSERT_TRUE(lookwaits::UntilACallIsHanded());
        s.drawn->Invalidate();
        MSG m;
        for (int i = 0; i < 20; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        ASSERT_EQ(s.paints, paintsBefore);
        ASSERT_FALSE(called);

        Arrival arrives;
        arrives.Post([&] {
            where.stack.push_back(false);
            if (road == Inner::ProcessMessagesOnce) {
                Application->ProcessMessages();
            } else {
                QEventLoop loop;
                QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
                loop.exec();
            }
            where.stack.pop_back();
            ticksInTheLoop = s.ticks;
            paintsInTheLoop = s.paints - paintsBefore;
            calledInTheLoop = called;
            innerRan = true;
        });
        for (int i = 0; i < 100000 && !innerRan; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        ASSERT_TRUE(innerRan);
        // Back in the look: what comes now is held again.
        s.drawn->Invalidate();
        for (int i = 0; i < 50; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        where.stack.pop_back();
        EXPECT_EQ(where.ranInsideALook, 0) << "the program's code ran inside the work that looked";
        if (road == Inner::ProcessMessagesOnce && tickAtOnce) {
            EXPECT_GT(ticksInTheLoop, 0) << "ProcessMessages left the held tick waiting";
        }
        if (road == Inner::ProcessMessagesOnce) {
            EXPECT_TRUE(calledInTheLoop) << "ProcessMessages left the held handed call waiting";
            EXPECT_GT(paintsInTheLoop, 0) << "ProcessMessages left the held paint undrawn";
        }
        // After the look, whatever was held is run.
        EXPECT_TRUE(SpinUntil([&] { return called && s.ticks > 0 && s.paints > paintsBefore; }))
            << "after the look: called " << called << ", ticks " << s.ticks << ", paints " << s.paints - paintsBefore;
        s.timer->SetEnabled(false);
        worker.WaitFor();
    }
}

TEST_F(LoopsNestedInLooks, ALoopInsideALookRunsWhatItHeldAndTheLookHoldsAgainAfterIt)
{
    {
        SCOPED_TRACE("the program's ProcessMessages, once (its paint and its handed call)");
        LoopInsideALook(Inner::ProcessMessagesOnce, false);
    }
    {
        SCOPED_TRACE("a QEventLoop of Qt's that ends at its first event");
        LoopInsideALook(Inner::QtLoopEndingAtItsFirstEvent, false);
    }
}

// The program's ProcessMessages called once inside a look runs the window timer's tick the look
// held, as it runs the rest the look held: its drain runs inside its turn, as a box's loop's does.
TEST_F(LoopsNestedInLooks, ProcessMessagesInsideALookRunsTheTickTheLookHeld)
{
    LoopInsideALook(Inner::ProcessMessagesOnce, true);
}

// Two workers hand a call each, before the box opens (held by the look) or while it stands: the
// box inside the look runs both.
TEST_F(LoopsNestedInLooks, CallsHandedByTwoWorkersRunWhileABoxStandsInsideALook)
{
    for (const bool beforeTheBox : {true, false}) {
        SCOPED_TRACE(beforeTheBox ? "handed while the look held them" : "handed while the box stands");
        Where where;
        std::atomic<int> calls{0};
        Handing first([&] { ++calls; });
        Handing second([&] { ++calls; });
        auto* box = new TForm(nullptr);
        box->SetBounds(80, 80, 200, 120);
        bool started = false;
        CloseOnceSeen(box, [&] {
            if (!beforeTheBox && !started) {
                started = true;
                first.Start();
                second.Start();
            }
        }, [&] { return calls == 2; });
        bool sawIt = false;
        ASSERT_TRUE(RunInsideALook([&] { sawIt = box->ShowModal() == mrOk; }, [&] {
            if (!beforeTheBox)
                return;
            first.Start();
            second.Start();
            QElapsedTimer clock;
            clock.start();
            while (rtl::HandedCallsWaiting() < 2 && clock.elapsed() < testwait::kBound.count())
                std::this_thread::yield();
            EXPECT_EQ(rtl::HandedCallsWaiting(), 2u);
            MSG m;
            for (int i = 0; i < 50; ++i)
                (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        }));
        EXPECT_TRUE(sawIt) << "the box stood with " << calls << " of the 2 calls run";
        first.WaitFor();
        second.WaitFor();
        box->Free();
        Settle();
    }
}

// A look opens a box whose work looks and opens a box, three deep. Each box draws, ticks and runs
// the call a worker handed while the look that opened it held it; none of it runs inside a look.
struct Depth {
    Depth(Where& w, int n) : where(w), depth(n) {}
    Where& where;
    int depth;
    int paints = 0, ticks = 0;
    std::atomic<bool> called{false};
    bool innerDone = false;
    std::unique_ptr<Handing> worker;
};

bool OpenABoxAt(Where& where, int depth, int deepest, std::vector<std::unique_ptr<Depth>>& depths)
{
    depths.push_back(std::unique_ptr<Depth>(new Depth(where, depth)));
    Depth& d = *depths.back();
    d.worker = std::make_unique<Handing>([&d] {
        d.called = true;
        d.where.Ran();
    });
    auto* box = new TForm(nullptr);
    box->SetBounds(60 + 20 * depth, 60 + 20 * depth, 200, 120);
    auto* drawn = new TCustomControl(box);
    drawn->SetParent(box);
    drawn->SetBounds(0, 0, 200, 100);
    drawn->OnPaint = [&d](rtl::TObject*) {
        ++d.paints;
        d.where.Ran();
    };
    auto* ticker = new TTimer(box);
    ticker->SetInterval(3);
    ticker->SetOnTimer([&d](rtl::TObject*) {
        ++d.ticks;
        d.where.Ran();
    });
    bool opened = false;
    CloseOnceSeen(box, [&, depth, deepest, drawn] {
        if (opened)
            return;
        opened = true;
        if (depth == deepest) {
            d.innerDone = true;
            return;
        }
        // The box's own work looks, and what it lets Qt deliver opens the next box.
        where.stack.push_back(true);
        drawn->Invalidate();
        d.innerDone = RunInsideALook([&] {
            where.stack.push_back(false);
            OpenABoxAt(where, depth + 1, deepest, depths);
            where.stack.pop_back();
        });
        where.stack.pop_back();
    }, [&d] { return d.innerDone && d.paints > 0 && d.ticks > 2 && d.called; });
    bool sawIt = false;
    // The call is handed while the look that opens this box holds it.
    d.worker->Start();
    EXPECT_TRUE(lookwaits::UntilACallIsHanded());
    sawIt = box->ShowModal() == mrOk;
    EXPECT_TRUE(sawIt) << "the box at depth " << depth << " stood: paints " << d.paints << ", ticks " << d.ticks
                       << ", the call " << (d.called ? "ran" : "waited") << ", the box inside "
                       << (d.innerDone ? "closed" : "stood");
    d.worker->WaitFor();
    box->Free();
    return sawIt;
}

TEST_F(LoopsNestedInLooks, BoxesThreeDeepInsideLooksEachDrawTickAndRunTheirCalls)
{
    Where where;
    std::vector<std::unique_ptr<Depth>> depths;
    where.stack.push_back(true);
    bool closed = false;
    ASSERT_TRUE(RunInsideALook([&] {
        where.stack.push_back(false);
        closed = OpenABoxAt(where, 1, 3, depths);
        where.stack.pop_back();
    }));
    where.stack.pop_back();
    EXPECT_TRUE(closed);
    EXPECT_EQ(depths.size(), 3u);
    EXPECT_EQ(where.ranInsideALook, 0) << "the program's code ran inside the work that looked";
    Settle();
}

// A window timer's tick and the platform's owed work held by the look, then a loop that stands
// inside it until both have run (bounded): a box of ours, the program's ProcessMessages or HandleMessage called in turn,
// a QEventLoop of Qt's. Each ticks while it stands; none runs the tick inside the look proper.
enum class Stands { ABox, ProcessMessages, HandleMessage, AQtLoop };

void ATickHeldThenALoopThatStands(Stands road)
{
    Where where;
    Scene s(where);
    ASSERT_TRUE(Activate(s.form));
    Settle();
    where.stack.push_back(true);
    s.timer->SetEnabled(true);
    ASSERT_TRUE(lookwaits::LookUntilATickWaits([&] { return s.ticks > 0; }));
    // The platform's own work that runs the program's code (as the hint's pause does), owed.
    // Asked for by what the look lets Qt deliver.
    int owedRuns = 0;
    bool asked = false;
    Arrival asks;
    asks.Post([&] {
        vcl::WhenNotLooking([&] {
            ++owedRuns;
            where.Ran();
        });
        asked = true;
    });
    MSG look;
    for (int i = 0; i < 100000 && !asked; ++i)
        (void)vcl::PeekMessage(look, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ASSERT_TRUE(asked);
    ASSERT_EQ(owedRuns, 0) << "the owed work ran inside the look";
    int ticksWhileItStood = 0, owedWhileItStood = 0;
    const auto ticked = [&] { return s.ticks > 0 && owedRuns > 0; };
    ASSERT_TRUE(RunInsideALook([&] {
        where.stack.push_back(false);
        QElapsedTimer clock;
        clock.start();
        switch (road) {
        case Stands::ABox: {
            auto* box = new TForm(nullptr);
            box->SetBounds(80, 80, 200, 120);
            CloseOnceSeen(box, [] {}, ticked);
            (void)box->ShowModal();
            box->Free();
            break;
        }
        case Stands::ProcessMessages:
            while (!ticked() && clock.elapsed() < kBoxBound.count())
                Application->ProcessMessages();
            break;
        case Stands::HandleMessage:
            while (!ticked() && clock.elapsed() < kBoxBound.count())
                Application->HandleMessage();
            break;
        case Stands::AQtLoop: {
            QEventLoop loop;
            QTimer step;
            QObject::connect(&step, &QTimer::timeout, &loop, [&] {
                if (ticked() || clock.elapsed() > kBoxBound.count())
                    loop.quit();
            });
            step.start(5);
            loop.exec();
            break;
        }
        }
        ticksWhileItStood = s.ticks;
        owedWhileItStood = owedRuns;
        where.stack.pop_back();
    }));
    where.stack.pop_back();
    s.timer->SetEnabled(false);
    EXPECT_GT(ticksWhileItStood, 0) << "the timer never ticked while the loop stood inside the look";
    EXPECT_EQ(owedWhileItStood, 1) << "the owed work did not run (once) while the loop stood inside the look";
    EXPECT_EQ(where.ranInsideALook, 0) << "the program's code ran inside the work that looked";
}

TEST_F(LoopsNestedInLooks, ALoopStandingInsideALookTicksTheTimerTheLookHeld)
{
    for (const auto& [road, name] : {std::pair{Stands::ABox, "a box"}, std::pair{Stands::AQtLoop, "a QEventLoop"},
                                    std::pair{Stands::ProcessMessages, "ProcessMessages in turn"},
                                    std::pair{Stands::HandleMessage, "HandleMessage in turn"}}) {
        SCOPED_TRACE(name);
        ATickHeldThenALoopThatStands(road);
    }
}

// Many workers hand calls at once, over and over, while the main thread looks into its queue and
// turns its loop in between (a look holds the calls, the turn runs them): every call runs, none
// inside a look, and no worker is left waiting for a check that was never posted.
TEST_F(LoopsNestedInLooks, CallsHandedByManyWorkersBetweenLooksAllRun)
{
    constexpr int kWorkers = 6, kCalls = 40;
    Where where;
    std::atomic<int> calls{0};
    class Many : public rtl::TThread {
    public:
        Many(std::atomic<int>& calls, Where& where) : rtl::TThread(true), calls_(calls), where_(where) {}

    protected:
        void Execute() override
        {
            for (int i = 0; i < kCalls; ++i)
                Synchronize([this] {
                    ++calls_;
                    where_.Ran();
                });
        }

    private:
        std::atomic<int>& calls_;
        Where& where_;
    };
    std::vector<std::unique_ptr<Many>> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.push_back(std::make_unique<Many>(calls, where));
    for (auto& w : workers)
        w->Start();
    QElapsedTimer clock;
    clock.start();
    while (calls < kWorkers * kCalls && clock.elapsed() < testwait::kBound.count()) {
        where.stack.push_back(true);
        MSG m;
        for (int i = 0; i < 3; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        where.stack.pop_back();
        Application->ProcessMessages();
    }
    EXPECT_EQ(calls, kWorkers * kCalls) << "calls left waiting";
    EXPECT_EQ(where.ranInsideALook, 0) << "a handed call ran inside a look";
    for (auto& w : workers)
        w->WaitFor();
}

// A key the user typed while the program looked was taken by the look for its own loop; a loop
// begun inside the look afterwards (`loopInside`) leaves it queued for that loop, and it is
// handled once, after the look, at the focused control.
void AKeyTheLookTookWaitsThrough(const std::function<void(Scene&)>& loopInside)
{
    Where where;
    Scene s(where);
    s.drawn->TabStop = true;
    int keys = 0, keysInTheLoop = -1;
    s.drawn->OnKeyDown = [&](rtl::TObject*, std::uint16_t&, TShiftState) {
        ++keys;
        where.Ran();
    };
    ASSERT_TRUE(Activate(s.form));
    s.drawn->SetFocus();
    Settle();
    QWidget* focused = s.drawn->Peer();
    where.stack.push_back(true);
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    MSG m;
    bool queued = false;
    for (int i = 0; i < 100000 && !queued; ++i)
        queued = vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
    ASSERT_TRUE(queued) << "the look never found the key";
    bool ran = false;
    Arrival arrives;
    arrives.Post([&] {
        where.stack.push_back(false);
        loopInside(s);
        keysInTheLoop = keys;
        where.stack.pop_back();
        ran = true;
    });
    for (int i = 0; i < 100000 && !ran; ++i)
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ASSERT_TRUE(ran);
    where.stack.pop_back();
    EXPECT_EQ(keysInTheLoop, 0) << "the loop inside the look handled the key the look took";
    // Taken by a loop that sent it nowhere (a box whose modality blocked its window), it is gone.
    const bool stillQueued = vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
    EXPECT_TRUE(stillQueued) << "the key the look took was gone after the loop inside the look";
    if (!stillQueued)
        return;
    EXPECT_TRUE(SpinUntil([&] { return keys > 0; })) << "the key was never handled";
    Settle();
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(where.ranInsideALook, 0);
}

TEST_F(LoopsNestedInLooks, AKeyTheLookTookWaitsThroughALoopInsideIt)
{
    {
        SCOPED_TRACE("ProcessMessages");
        AKeyTheLookTookWaitsThrough([](Scene&) {
            for (int i = 0; i < 5; ++i)
                Application->ProcessMessages();
        });
    }
    {
        SCOPED_TRACE("a QEventLoop");
        AKeyTheLookTookWaitsThrough([](Scene&) { lookwaits::QtLoopOfThreeTurns(); });
    }
}

// The loop begun inside the look runs something the program posts inside it, and ends once it
// has run: whatever drain that starts inside the loop, the key the look took still waits for the
// loop that looked.
enum class LoopInside { AQtLoop, ABox, ProcessMessages };
enum class PostedInside { AMessage, AQueuedCall, AHandedCall, ATimerTick };

void PostThenLoopUntilItRan(Scene& s, LoopInside loopKind, PostedInside what)
{
    bool postedRan = false;
    std::function<void()> endTheLoop;
    const auto ranIt = [&] {
        postedRan = true;
        if (endTheLoop)
            endTheLoop();
    };
    constexpr UINT kPosted = WM_USER + 41;
    const HWND wnd = vcl::AllocateHWnd([&](TMessage& msg) {
        if (msg.Msg == kPosted)
            ranIt();
    });
    std::unique_ptr<Handing> worker;
    auto* ticker = new TTimer(s.form);
    ticker->SetEnabled(false);
    ticker->SetInterval(1);
    ticker->SetOnTimer([&, ticker](rtl::TObject*) {
        ticker->SetEnabled(false);
        ranIt();
    });
    bool posted = false;
    const auto post = [&] {
        if (std::exchange(posted, true))
            return;
        switch (what) {
        case PostedInside::AMessage:
            vcl::PostMessage(wnd, kPosted, 0, 0);
            break;
        case PostedInside::AQueuedCall:
            QMetaObject::invokeMethod(qApp, ranIt, Qt::QueuedConnection);
            break;
        case PostedInside::AHandedCall:
            worker = std::make_unique<Handing>(ranIt);
            worker->Start();
            break;
        case PostedInside::ATimerTick:
            ticker->SetEnabled(true);
            break;
        }
    };
    switch (loopKind) {
    case LoopInside::AQtLoop: {
        QEventLoop loop;
        endTheLoop = [&loop] { loop.quit(); };
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(testwait::kBound);
        QMetaObject::invokeMethod(&loop, post, Qt::QueuedConnection);
        loop.exec();
        endTheLoop = nullptr;
        break;
    }
    case LoopInside::ABox: {
        auto* box = new TForm(nullptr);
        box->SetBounds(80, 80, 200, 120);
        CloseOnceSeen(box, post, [&] { return postedRan; });
        (void)box->ShowModal();
        box->Free();
        break;
    }
    case LoopInside::ProcessMessages: {
        post();
        QElapsedTimer clock;
        clock.start();
        while (!postedRan && clock.elapsed() < testwait::kBound.count())
            Application->ProcessMessages();
        break;
    }
    }
    EXPECT_TRUE(postedRan) << "what the program posted never ran in the loop";
    if (worker)
        worker->WaitFor();
    ticker->SetEnabled(false);
    vcl::DeallocateHWnd(wnd);
}

TEST_F(LoopsNestedInLooks, AKeyTheLookTookWaitsThroughALoopInsideItThatRunsWhatTheProgramPosts)
{
    const std::pair<LoopInside, const char*> loops[] = {{LoopInside::AQtLoop, "a QEventLoop"},
                                                         {LoopInside::ABox, "a box"},
                                                         {LoopInside::ProcessMessages, "ProcessMessages"}};
    const std::pair<PostedInside, const char*> posts[] = {{PostedInside::AMessage, "a posted message"},
                                                           {PostedInside::AQueuedCall, "a queued call"},
                                                           {PostedInside::AHandedCall, "a handed call"},
                                                           {PostedInside::ATimerTick, "a timer's tick"}};
    for (const auto& [loopKind, loopName] : loops) {
        for (const auto& [what, postName] : posts) {
            SCOPED_TRACE(std::string(loopName) + " ended by " + postName);
            AKeyTheLookTookWaitsThrough(
                [l = loopKind, w = what](Scene& s) { PostThenLoopUntilItRan(s, l, w); });
        }
    }
}

} // namespace loopsnestedinlooks
