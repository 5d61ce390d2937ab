// A host with no application object by roads beside a handler that frees and returns: a handler
// that frees and then raises, a teardown that raises when what waits goes at the process's end,
// and a worker thread of the platform's whose own handler frees during its Execute. Each runs in
// a child process, which has no application.
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/Threads.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rtl;

namespace noapplicationotherroads {

std::vector<std::string>& Journal()
{
    static std::vector<std::string>* journal = new std::vector<std::string>;
    return *journal;
}

// Defers its Free as a control does; its teardown may raise.
class TWaiter : public TComponent {
public:
    TWaiter(std::string tag, bool raises = false) : TComponent(nullptr), tag_(std::move(tag)), raises_(raises) {}
    ~TWaiter() override { Journal().push_back("destroy " + tag_); }
    void BeforeDestruction() override
    {
        Journal().push_back("teardown " + tag_);
        if (raises_)
            throw std::runtime_error("teardown of " + tag_ + " failed");
        TComponent::BeforeDestruction();
    }

protected:
    bool DefersFree() const override { return true; }

private:
    std::string tag_;
    bool raises_;
};

void TellJournalAtExit()
{
    std::atexit([] {
        for (const std::string& line : Journal())
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "end\n");
    });
}

// A handler frees its sender and then raises; the program's call catches the failure. The sender
// waits whole until the program's own turn, as with a handler that returns.
TEST(RtlNoApplicationOtherRoads, AHandlerThatFreesAndRaises)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            auto* a = new TWaiter("a");
            try {
                DispatchScope handler;
                a->Free();
                throw std::runtime_error("the handler failed");
            } catch (const std::exception&) {
            }
            if (!FreePending(a) || !Journal().empty())
                std::_Exit(1);
            FinishAtTheProgramsOwnTurn();
            if (Journal() != std::vector<std::string>{"teardown a", "destroy a"} || PendingFreeCount() != 0)
                std::_Exit(2);
            std::fprintf(stderr, "held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "held");
}

// What waits when the process ends goes then, in the order it was freed; a teardown that raises
// there is told and the rest of it runs (the object is destroyed), the ones after it go too, and
// the process ends as it would have.
TEST(RtlNoApplicationOtherRoads, ATeardownThatRaisesAtTheProcesssEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            TellJournalAtExit();
            auto* a = new TWaiter("a", true);
            auto* b = new TWaiter("b");
            {
                DispatchScope handler;
                a->Free();
                b->Free();
            }
            if (PendingFreeCount() != 2)
                std::_Exit(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "teardown a\ndestroy a\nteardown b\ndestroy b\nend");
}

// The same at the program's own turn: a teardown that raises does not reach the program's call,
// and what was freed after it goes too.
TEST(RtlNoApplicationOtherRoads, ATeardownThatRaisesAtTheProgramsOwnTurn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            auto* a = new TWaiter("a", true);
            auto* b = new TWaiter("b");
            {
                DispatchScope handler;
                a->Free();
                b->Free();
            }
            try {
                FinishAtTheProgramsOwnTurn();
            } catch (...) {
                std::_Exit(1);
            }
            if (Journal() != std::vector<std::string>{"teardown a", "destroy a", "teardown b", "destroy b"} ||
                PendingFreeCount() != 0)
                std::_Exit(2);
            std::fprintf(stderr, "held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "held");
}

class Worker : public TThread {
public:
    Worker() : TThread(true) {}
    bool wholeAfterTheHandler = false;
    TWaiter* freed = nullptr;

protected:
    void Execute() override
    {
        freed = new TWaiter("w");
        {
            DispatchScope handler;
            freed->Free();
        }
        wholeAfterTheHandler = FreePending(freed) && Journal().empty();
    }
};

// A worker of the platform's with no application: what its handler frees during its Execute stays
// whole until Execute returns, and goes then, on the worker.
TEST(RtlNoApplicationOtherRoads, AWorkersHandlerFreesDuringItsExecute)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            auto* w = new Worker;
            w->Start();
            w->WaitFor();
            if (!w->wholeAfterTheHandler)
                std::_Exit(1);
            if (Journal() != std::vector<std::string>{"teardown w", "destroy w"})
                std::_Exit(2);
            w->Free();
            std::fprintf(stderr, "held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "held");
}

// The program makes its application after a handler freed something outside any loop: what waits
// goes at the first turn of the application's loop, before the loop waits, in the order it was
// freed; nothing else need be freed meanwhile.
// Runs in the child: ends the process with 0 when what waited went at the first turn.
void FreeThenMakeTheApplication()
{
    if (QCoreApplication::instance())
        std::_Exit(4);
    auto* a = new TWaiter("a");
    auto* b = new TWaiter("b");
    {
        DispatchScope handler;
        a->Free();
        b->Free();
    }
    if (PendingFreeCount() != 2)
        std::_Exit(1);
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QCoreApplication(argc, argv);
    // The application's loop, one turn of it.
    QMetaObject::invokeMethod(app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    const std::vector<std::string> expected = {"teardown a", "destroy a", "teardown b", "destroy b"};
    const bool gone = PendingFreeCount() == 0 && Journal() == expected;
    std::fprintf(stderr, gone ? "held\n" : "still waiting after the first turn\n");
    delete app;
    std::_Exit(gone ? 0 : 2);
}

// Fails: the loop is told to finish what waits only once a dispatch ends with the application
// there (rtl's LoopFinishes); with none since it was made, what waits stays until the process
// ends, after the application is gone.
TEST(RtlNoApplicationOtherRoads, DISABLED_AnApplicationMadeLaterFinishesWhatWaitsAtItsFirstTurn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FreeThenMakeTheApplication(), ::testing::ExitedWithCode(0), "held");
}

} // namespace noapplicationotherroads
