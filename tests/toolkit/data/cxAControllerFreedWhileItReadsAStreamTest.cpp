// The program loads its records from a stream (whole, or damaged past its header), and a handler
// the load fires frees the data controller (the program gives up on the view). A damaged load
// puts back the records it found before it raises, which fires the handlers again. Nothing freed
// is touched by any of it, a failure reaches the program's call once, and the controller goes
// once that call has returned: with the application running, and in a host with no application
// object at all (a program that keeps records without showing them), where other calls whose
// handler frees the controller are tried beside the load.
#include <gtest/gtest.h>

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Alive.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace cx;
using namespace cxtest;

namespace freedwhilereading {

enum class Handler { DataChanged, UpdateControl };

struct Load {
    bool damaged;
    Handler handler;
};
const std::vector<Load> kEveryLoad = {{false, Handler::DataChanged}, {true, Handler::DataChanged},
                                      {false, Handler::UpdateControl}, {true, Handler::UpdateControl}};

// Runs the rows (each load inside an event and outside any); answers what went wrong in each row
// that failed, or nothing. (No gtest checks: it runs in a child process too.)
std::string LoadsWhoseHandlerFreesTheController(const std::vector<Load>& loads)
{
    std::string problems;
    for (const auto& [damaged, handler] : loads)
            for (const bool inADispatch : {false, true}) {
                const std::string row = std::string(damaged ? "a damaged stream" : "a whole stream") +
                                        (handler == Handler::DataChanged ? ", OnDataChanged" : ", OnUpdateControl") +
                                        (inADispatch ? ", inside an event" : ", outside any event");
                std::fprintf(stderr, "row: %s\n", row.c_str());
                TTestDataController source;
                const int a = source.AddColumn(TcxIntegerValueType::Class());
                Fill(source, a, {1, 2, 3});
                TMemoryStream saved;
                source.SaveToStream(&saved);
                const std::vector<Byte> bytes(saved.Bytes().begin(), saved.Bytes().end() - (damaged ? 3 : 0));

                auto* dc = new TTestDataController;
                const int item = dc->AddColumn(TcxIntegerValueType::Class());
                Fill(*dc, item, {7, 8, 9, 10});
                const vcl::Alive alive(dc);
                bool freed = false;
                const auto freeIt = [&] {
                    if (freed)
                        return;
                    freed = true;
                    dc->Free();
                };
                if (handler == Handler::DataChanged)
                    dc->OnDataChanged = [&](TcxCustomDataController*) { freeIt(); };
                else
                    dc->OnUpdateControl = [&](TcxUpdateControlInfo*) { freeIt(); };
                int failures = 0;
                const auto load = [&] {
                    TMemoryStream in(bytes);
                    try {
                        dc->LoadFromStream(&in);
                    } catch (const Exception& e) {
                        ++failures;
                        std::fprintf(stderr, "raised: %s\n", e.Message.c_str());
                    }
                };
                if (inADispatch) {
                    const rtl::DispatchScope event;
                    load();
                } else {
                    load();
                }
                rtl::FinishAtTheProgramsOwnTurn();
                if (QCoreApplication::instance())
                    QCoreApplication::processEvents();
                if (!freed)
                    problems += row + ": no handler fired during the load\n";
                else if (failures != (damaged ? 1 : 0))
                    problems += row + ": the failure reached the program's call " + std::to_string(failures) + " times\n";
                else if (alive)
                    problems += row + ": the controller the handler freed never went\n";
            }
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

TEST(AControllerFreedWhileItReadsAStream, WithTheApplicationRunning)
{
    EnsureApplication();
    EXPECT_EQ(LoadsWhoseHandlerFreesTheController({{false, Handler::DataChanged}, {true, Handler::DataChanged},
                                                   {true, Handler::UpdateControl}}),
              "");
}

// The controller's update notice (OnUpdateControl) frees it while a whole stream loads: the notice
// that records leave comes before they go, and a controller freed then keeps them. A whole stream
// loads without a failure all the same, as it does when OnDataChanged frees the controller (once
// the load read as many records as the controller still had, past the stream's end, and raised
// "Stream read error" as if the file were damaged).
TEST(AControllerFreedWhileItReadsAStream, AnUpdateNoticeThatFreesTheControllerFailsNoWholeLoad)
{
    EnsureApplication();
    EXPECT_EQ(LoadsWhoseHandlerFreesTheController({{false, Handler::UpdateControl}}), "");
}

// With no application object, outside any event the handler's own call is the outermost
// dispatch: the controller must not go as the handler returns, under the load's update, which
// still reads its info. The program's call returns over a whole controller, which goes after it
// (at the program's own turn), as with the application running.
TEST(AControllerFreedWhileItReadsAStream, InAHostWithNoApplication)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            const std::string problem = LoadsWhoseHandlerFreesTheController(kEveryLoad);
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                std::_Exit(1);
            }
            std::fprintf(stderr, "every row held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "every row held");
}


// Each call in turn; ends the process with what went wrong (it runs in a child process).
void OtherCallsWhoseHandlerFreesTheController()
{
    if (QCoreApplication::instance())
        std::_Exit(4);
    const std::pair<const char*, std::function<void(TTestDataController&, int)>> calls[] = {
        {"Append", [](TTestDataController& dc, int) { dc.Append(); }},
        {"SetEditValue", [](TTestDataController& dc, int item) { dc.SetEditValue(item, Variant(5), evsValue); }},
        {"DeleteFocused", [](TTestDataController& dc, int) { dc.DeleteFocused(); }},
    };
    for (const auto& [name, call] : calls) {
        std::fprintf(stderr, "call: %s\n", name);
        auto* dc = new TTestDataController;
        const int item = dc->AddColumn(TcxIntegerValueType::Class());
        Fill(*dc, item, {7, 8, 9});
        dc->ChangeFocusedRecordIndex(1);
        const vcl::Alive alive(dc);
        bool freed = false;
        dc->OnDataChanged = [&](TcxCustomDataController*) {
            if (!freed) {
                freed = true;
                dc->Free();
            }
        };
        try {
            call(*dc, item);
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s raised: %s\n", name, e.Message.c_str());
            std::_Exit(1);
        }
        rtl::FinishAtTheProgramsOwnTurn();
        if (!freed || alive) {
            std::fprintf(stderr, "%s: freed %d, still alive %d\n", name, int(freed), int(bool(alive)));
            std::_Exit(2);
        }
    }
}

// The same host with no application, and other calls of the program's whose OnDataChanged frees
// the controller outside any event: a record appended, a value set, the focused record deleted.
// Each call returns over a whole controller, which goes after.
TEST(AControllerFreedWhileItReadsAStream, OtherCallsInAHostWithNoApplication)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OtherCallsWhoseHandlerFreesTheController();
            std::fprintf(stderr, "every call held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "every call held");
}

} // namespace freedwhilereading
