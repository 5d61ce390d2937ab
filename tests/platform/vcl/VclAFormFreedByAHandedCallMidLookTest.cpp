// A worker hands the main thread a call that frees a form, while the program's own work on that
// form looks into the queue and goes on reading it. The call runs where the platform lets handed
// calls run during such work: in a wait for the worker made inside the look, or in a box opened
// from what the look let Qt deliver (after a look of the box's own). Whatever the entry of the work (a click, a timer, the
// program's code outside any event, where the work's reading is inside what the look delivered),
// the form and its controls stay whole until the outermost call returns, and go once after it.
#include "VclTestSupport.h"

#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace formfreedbyahandedcall {

class Handing : public rtl::TThread {
public:
    explicit Handing(std::function<void()> call) : rtl::TThread(true), call_(std::move(call)) {}
    std::atomic<bool> handing{false};

protected:
    void Execute() override
    {
        handing = true;
        Synchronize(call_);
    }

private:
    std::function<void()> call_;
};

enum class Runs { InAWaitInsideTheLook, InABoxOpenedInsideTheLook };
// How long a box stands waiting for the handed call, and the work looks for it: the bounds that
// fail a case by name.
constexpr int kBoxBoundMs = 8000;
enum class Entry { AClick, ATimer, OutsideAnyEvent };

class AFormFreedByAHandedCallMidLook : public ::testing::Test, public VclFixture {};

// One case: the work that looks, entered by `entry`, and the handed call run by `run`.
void FreedMidLook(Runs run, Entry entry)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 220);
    form->SetCaption("表单");
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 120, 60);
    panel->SetCaption("面板");
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 90, 120, 24);
    edit->SetText("读数");
    int destroyed = 0;
    form->OnDestroy = [&destroyed](rtl::TObject*) { ++destroyed; };
    ASSERT_TRUE(Activate(form));
    Settle();

    bool freed = false, read = false, done = false;
    int destroyedWhileRead = -1;
    Handing worker([&] {
        form->Free();
        freed = true;
    });
    // What the program's work reads of the form after the call freed it.
    const auto readTheForm = [&] {
        EXPECT_EQ(form->Caption(), "表单");
        EXPECT_EQ(panel->Caption(), "面板");
        EXPECT_EQ(edit->Text(), "读数");
        std::size_t captions = 0;
        for (int i = 0; i < form->ControlCount(); ++i)
            captions += form->Controls(i)->Caption().size();
        EXPECT_GT(captions, 0u);
        destroyedWhileRead = destroyed;
        read = true;
    };
    const auto look = [](int times) {
        MSG m;
        for (int i = 0; i < times; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    };
    auto* box = new TForm(nullptr);
    box->SetBounds(420, 40, 160, 100);
    auto* closer = new TTimer(box);
    closer->SetInterval(5);
    QElapsedTimer boxClock;
    int boxTicks = 0;
    closer->SetOnTimer([&](rtl::TObject*) {
        // The box's own work looks once: what the look that opened it held is given back.
        if (++boxTicks == 1)
            look(1);
        if (freed || boxClock.elapsed() > kBoxBoundMs)
            box->SetModalResult(freed ? mrOk : mrCancel);
    });
    Arrival opens;
    // The work: starts the worker, looks; the call runs in the look's wait or box; the
    // work reads the form, looks again, reads again.
    const auto work = [&] {
        worker.Start();
        QElapsedTimer clock;
        clock.start();
        while (!worker.handing && clock.elapsed() < testwait::kBound.count())
            std::this_thread::yield();
        look(20);
        if (run == Runs::InAWaitInsideTheLook) {
            opens.Post([&] {
                worker.WaitFor();
                if (entry == Entry::OutsideAnyEvent) {
                    readTheForm();
                    look(10);
                    readTheForm();
                }
            });
        } else {
            opens.Post([&] {
                boxClock.start();
                box->ShowModal();
                if (entry == Entry::OutsideAnyEvent) {
                    readTheForm();
                    look(10);
                    readTheForm();
                }
            });
        }
        clock.restart();
        while (!freed && clock.elapsed() < kBoxBoundMs + 2000)
            look(1);
        look(10);
        if (entry != Entry::OutsideAnyEvent) {
            readTheForm();
            look(10);
            readTheForm();
        }
        done = true;
    };
    switch (entry) {
    case Entry::AClick:
        panel->OnClick = [&](rtl::TObject*) { work(); };
        QTest::mouseClick(panel->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
        break;
    case Entry::ATimer: {
        auto* ticker = new TTimer(nullptr);
        ticker->SetInterval(1);
        ticker->SetOnTimer([&, ticker](rtl::TObject*) {
            ticker->SetEnabled(false);
            work();
        });
        SpinUntil([&] { return done; });
        ticker->Free();
        break;
    }
    case Entry::OutsideAnyEvent:
        ASSERT_FALSE(rtl::Dispatching());
        work();
        break;
    }
    EXPECT_TRUE(done) << "the work never ran";
    EXPECT_TRUE(freed) << "the handed call never ran; the box " << (boxClock.isValid() ? "opened" : "never opened")
                       << ", ticked " << boxTicks << " times";
    EXPECT_TRUE(read) << "the form was never read after the call";
    EXPECT_EQ(destroyedWhileRead, 0) << "the form was destroyed while the work still read it";
    worker.WaitFor();
    EXPECT_TRUE(SpinUntil([&] { return destroyed > 0; })) << "the freed form never went";
    Settle();
    EXPECT_EQ(destroyed, 1);
    box->Free();
    Settle();
}

TEST_F(AFormFreedByAHandedCallMidLook, TheFormStaysWholeUntilTheOutermostCallReturnsAndGoesOnce)
{
    const std::pair<Runs, const char*> runs[] = {{Runs::InAWaitInsideTheLook, "a wait for the worker inside the look"},
                                                 {Runs::InABoxOpenedInsideTheLook, "a box opened inside the look, which looks once"}};
    const std::pair<Entry, const char*> entries[] = {
        {Entry::AClick, "a click"}, {Entry::ATimer, "a timer"}, {Entry::OutsideAnyEvent, "outside any event"}};
    for (const auto& [run, runName] : runs)
        for (const auto& [entry, entryName] : entries) {
            SCOPED_TRACE(std::string(runName) + ", from " + entryName);
            FreedMidLook(run, entry);
        }
}

class Started : public rtl::TThread {
public:
    explicit Started(std::atomic<bool>& ran) : rtl::TThread(false), ran_(ran) {}

protected:
    void Execute() override { ran_ = true; }

private:
    std::atomic<bool>& ran_;
};

// The program's work looks into the queue over and over; a worker hands the main thread a call (or
// the work makes a thread running, whose start is the main thread's to make) and the look holds
// it; then, in that same look, what Qt delivers opens a box that does no look of its own (a form's
// modal loop, or a loop of Qt's own). The box is a loop of its own and runs handed calls as any
// loop: the call, or the start, happens while it stands, not once the box has closed and the look
// that held it ended (a worker standing blocked in Synchronize, or a thread unstarted, for as long
// as the box stands).
TEST_F(AFormFreedByAHandedCallMidLook, ABoxOpenedInTheLookThatHeldAHandedCallRunsItWhileItStands)
{
    enum class Handed { AWorkersSynchronize, AThreadMadeRunning, AThreadMadeRunningAndAQtTimersBox, AQtLoop };
    for (const auto& [handed, name] :
         {std::pair{Handed::AWorkersSynchronize, "a worker's Synchronize"},
          std::pair{Handed::AThreadMadeRunning, "a thread made running"},
          std::pair{Handed::AThreadMadeRunningAndAQtTimersBox, "a thread made running, the box opened by a timer of Qt's"},
          std::pair{Handed::AQtLoop, "a worker's Synchronize, the box a loop of Qt's own"}}) {
        SCOPED_TRACE(name);
        const Handed how = handed;
        std::atomic<bool> ran{false};
        Handing worker([&] { ran = true; });
        std::unique_ptr<Started> started;
        auto* box = new TForm(nullptr);
        box->SetBounds(420, 40, 160, 100);
        auto* closer = new TTimer(box);
        closer->SetInterval(5);
        QElapsedTimer boxClock;
        int ticks = 0;
        bool ranWhileItStood = false;
        closer->SetOnTimer([&](rtl::TObject*) {
            ++ticks;
            ranWhileItStood = ranWhileItStood || ran;
            if (ran || boxClock.elapsed() > kBoxBoundMs)
                box->SetModalResult(ran ? mrOk : mrCancel);
        });
        bool closed = false;
        Arrival opens;
        MSG m;
        if (how == Handed::AWorkersSynchronize || how == Handed::AQtLoop) {
            worker.Start();
            QElapsedTimer clock;
            clock.start();
            while (!worker.handing && clock.elapsed() < testwait::kBound.count())
                std::this_thread::yield();
            for (int i = 0; i < 20; ++i)
                (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        } else {
            // Its start is asked of the main thread's next turn, which the look holds.
            started = std::make_unique<Started>(ran);
        }
        // The check the call asked for is before the box's opening in the queue: the same look
        // takes both.
        const auto openTheBox = [&] {
            boxClock.start();
            box->ShowModal();
            closed = true;
        };
        // None of our loop's turns: only what Qt delivers while it runs gives the look's hold back.
        const auto runQtsLoop = [&] {
            boxClock.start();
            QEventLoop loop;
            QTimer qtCloser;
            qtCloser.setInterval(5);
            QObject::connect(&qtCloser, &QTimer::timeout, [&] {
                ++ticks;
                ranWhileItStood = ranWhileItStood || ran;
                if (ran || boxClock.elapsed() > kBoxBoundMs)
                    loop.quit();
            });
            qtCloser.start();
            loop.exec();
            closed = true;
        };
        if (how == Handed::AThreadMadeRunningAndAQtTimersBox)
            QTimer::singleShot(0, qApp, openTheBox);   // as the console's serial timing would
        else if (how == Handed::AQtLoop)
            opens.Post(runQtsLoop);
        else
            opens.Post(openTheBox);
        QElapsedTimer clock;
        clock.start();
        while (!closed && clock.elapsed() < testwait::kBound.count())
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        ASSERT_TRUE(closed) << "the box never closed";
        EXPECT_TRUE(ranWhileItStood) << "the box stood " << kBoxBoundMs / 1000 << " s (" << ticks
                                     << " ticks) and the call held before it opened never ran";
        if (started)
            started->WaitFor();
        else
            worker.WaitFor();
        box->Free();
        Settle();
    }
}

class LoggedEdit : public TEdit {
public:
    LoggedEdit(rtl::TComponent* owner, std::vector<std::string>& log) : TEdit(owner), log_(log) {}
    ~LoggedEdit() override { log_.push_back("field"); }

private:
    std::vector<std::string>& log_;
};

// A form whose OnDestroy raises, freed while a look into the queue runs: by what the look let Qt
// deliver, by a handed call run in a wait made inside the look, from the program's code outside
// any event and from a click. The look returns as any look does, the failure reaches the
// application's handler once, and the form is torn down in order, its field before it.
TEST_F(AFormFreedByAHandedCallMidLook, AFormWhoseOnDestroyRaisesFreedInsideALookIsToldAndTornDownInOrder)
{
    enum class Frees { WhatTheLookDelivers, AHandedCallInAWait };
    for (const auto& [freesRoad, freesName] : {std::pair{Frees::WhatTheLookDelivers, "what the look delivers"},
                                               std::pair{Frees::AHandedCallInAWait, "a handed call in a wait"}})
        for (const bool inAClick : {false, true}) {
            SCOPED_TRACE(std::string(freesName) + (inAClick ? ", inside a click" : ", outside any event"));
            const Frees frees = freesRoad;
            std::vector<std::string> order, told;
            auto* doomed = new TForm(nullptr);
            doomed->SetBounds(40, 40, 240, 160);
            auto* field = new LoggedEdit(doomed, order);
            field->SetParent(doomed);
            field->SetBounds(10, 10, 100, 24);
            doomed->OnDestroy = [&order](rtl::TObject*) {
                order.push_back("OnDestroy");
                throw rtl::Exception("设置无法保存");
            };
            Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
            auto* host = new TForm(nullptr);
            host->SetBounds(320, 40, 200, 120);
            auto* button = new TPanel(host);
            button->SetParent(host);
            button->SetBounds(10, 10, 100, 40);
            ASSERT_TRUE(Activate(host));
            Handing worker([&] { doomed->Free(); });
            Arrival delivered;
            bool looked = false;
            const auto work = [&] {
                if (frees == Frees::WhatTheLookDelivers) {
                    delivered.Post([&] { doomed->Free(); });
                } else {
                    worker.Start();
                    delivered.Post([&] { worker.WaitFor(); });
                }
                MSG m;
                EXPECT_NO_THROW({
                    for (int i = 0; i < 20; ++i)
                        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
                });
                looked = true;
            };
            if (inAClick) {
                button->OnClick = [&](rtl::TObject*) { work(); };
                QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
            } else {
                ASSERT_FALSE(rtl::Dispatching());
                work();
            }
            EXPECT_TRUE(looked);
            EXPECT_TRUE(SpinUntil([&] { return order.size() >= 2; })) << "the form never went";
            Settle();
            EXPECT_EQ(order, (std::vector<std::string>{"OnDestroy", "field"}));
            EXPECT_EQ(told, std::vector<std::string>{"设置无法保存"});
            for (int i = 0; i < Screen->FormCount(); ++i) {
                EXPECT_NE(Screen->Forms(i), doomed) << "the screen still lists the form";
            }
            Application->OnException = nullptr;
            if (frees == Frees::AHandedCallInAWait)
                worker.WaitFor();
            host->Free();
            Settle();
        }
}

} // namespace formfreedbyahandedcall
