// A worker thread of the program keeps records of its own (a data controller it made, never shown)
// and loads or changes them; a handler the call fires frees the controller. The worker's call goes
// on over the controller after the handler returns, so the controller must stay whole until that
// call is over, on a thread the platform runs (TThread) as on one the program made itself
// (std::thread), with the application running and with none at all.
#include <gtest/gtest.h>

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/Alive.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace cx;
using namespace cxtest;

namespace freedonaworker {

// The program's calls whose handler frees the controller: a whole stream loaded (OnUpdateControl
// and OnDataChanged), a record appended. Runs on the calling thread; answers what went wrong.
std::string CallsWhoseHandlerFreesTheController()
{
    std::string problems;
    TTestDataController source;
    const int a = source.AddColumn(TcxIntegerValueType::Class());
    Fill(source, a, {1, 2, 3});
    TMemoryStream saved;
    source.SaveToStream(&saved);
    const std::vector<Byte> bytes(saved.Bytes().begin(), saved.Bytes().end());

    enum class Call { LoadUpdateControl, LoadDataChanged, Append };
    for (const auto& [call, name] : {std::pair{Call::LoadUpdateControl, "a load, OnUpdateControl"},
                                     std::pair{Call::LoadDataChanged, "a load, OnDataChanged"},
                                     std::pair{Call::Append, "Append, OnDataChanged"}}) {
        auto* dc = new TTestDataController;
        const int item = dc->AddColumn(TcxIntegerValueType::Class());
        Fill(*dc, item, {7, 8, 9, 10});
        const vcl::Alive alive(dc);
        bool freed = false;
        const auto freeIt = [&] {
            if (!freed) {
                freed = true;
                dc->Free();
            }
        };
        if (call == Call::LoadUpdateControl)
            dc->OnUpdateControl = [&](TcxUpdateControlInfo*) { freeIt(); };
        else
            dc->OnDataChanged = [&](TcxCustomDataController*) { freeIt(); };
        try {
            if (call == Call::Append) {
                dc->Append();
            } else {
                TMemoryStream in(bytes);
                dc->LoadFromStream(&in);
            }
        } catch (const Exception& e) {
            problems += std::string(name) + ": raised " + e.Message + "\n";
        }
        if (!freed)
            problems += std::string(name) + ": no handler fired\n";
        (void)alive;
    }
    return problems;
}

class Worker : public rtl::TThread {
public:
    Worker() : rtl::TThread(true) {}
    std::string problems;

protected:
    void Execute() override { problems = CallsWhoseHandlerFreesTheController(); }
};

// On a thread the program made itself, the handler's own call is the outermost dispatch there,
// as on the main thread with no application: what it frees must not go as it returns.
std::string OnAThreadOfTheProgramsOwn()
{
    std::string problems;
    std::thread t([&] { problems = CallsWhoseHandlerFreesTheController(); });
    t.join();
    return problems;
}

std::string OnATThread()
{
    auto* w = new Worker;
    w->Start();
    w->WaitFor();
    std::string problems = w->problems;
    w->Free();
    return problems;
}

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "toolkit_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// With the application running (the test program's own). Under the sanitizers a controller that
// went while the worker's call still ran over it is a use after free.
TEST(AControllerFreedByItsHandlerOnAWorker, OnATThreadWithTheApplication)
{
    EnsureApplication();
    EXPECT_EQ(OnATThread(), "");
}

// On a thread the program made itself the handler's dispatch is the outermost there; were the
// controller to go as it returns, the load (or Append) still running over it would read it freed
// (GetRecordCount in the load, its info in Append). It waits for the thread's own turn or end.
TEST(AControllerFreedByItsHandlerOnAWorker, OnAThreadOfTheProgramsOwnWithTheApplication)
{
    EnsureApplication();
    EXPECT_EQ(OnAThreadOfTheProgramsOwn(), "");
}

// A host with no application object (a child process): on a TThread, and on a thread of the
// program's own.
void WithNoApplication(const std::function<std::string()>& onAWorker)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            const std::string problems = onAWorker();
            if (!problems.empty()) {
                std::fprintf(stderr, "%s", problems.c_str());
                std::_Exit(1);
            }
            std::fprintf(stderr, "every call held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "every call held");
}

TEST(AControllerFreedByItsHandlerOnAWorker, OnATThreadWithNoApplication)
{
    WithNoApplication(OnATThread);
}

TEST(AControllerFreedByItsHandlerOnAWorker, OnAThreadOfTheProgramsOwnWithNoApplication)
{
    WithNoApplication(OnAThreadOfTheProgramsOwn);
}

} // namespace freedonaworker
