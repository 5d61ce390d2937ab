// A worker thread of the program (a TThread) keeps records of its own and sorts, groups or filters
// them; the compare, filter-record, sorting-changed or grouping-changed handler frees the
// controller, or raises. The sort or the filter goes on over the controller after the handler
// returns: the controller stays whole until the worker's call is over, a failure reaches the
// worker's call once, and the worker's controller is usable again after a handler that raised.
#include <gtest/gtest.h>

#include "platform/rtl/Threads.h"
#include "platform/vcl/Alive.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include <functional>
#include <stdexcept>
#include <string>

using namespace cx;
using namespace cxtest;

namespace sortingonaworker {

enum class Call { Sort, Group, Filter };
enum class Act { Frees, Raises };

// Runs every row on the calling thread; answers what went wrong.
std::string Rows()
{
    std::string problems;
    const std::pair<Call, const char*> calls[] = {{Call::Sort, "ChangeSorting"}, {Call::Group, "ChangeGrouping"},
                                                  {Call::Filter, "a filter-record handler set"}};
    for (const auto& [call, callName] : calls)
        for (const Act act : {Act::Frees, Act::Raises})
            for (int handler = 0; handler < 2; ++handler) {
                // Handler 0: the one that decides (compare / filter record); 1: the one told after
                // (sorting or grouping changed; for the filter, the data changed).
                const std::string row = std::string(callName) + (handler == 0 ? ", the deciding handler " : ", the handler told after ") +
                                        (act == Act::Frees ? "frees the controller" : "raises");
                auto* dc = new TTestDataController;
                const int a = dc->AddColumn(TcxIntegerValueType::Class());
                Fill(*dc, a, {5, 3, 9, 1, 7, 2, 8});
                const vcl::Alive alive(dc);
                int runs = 0;
                const auto acting = [&] {
                    if (runs++ > 0)
                        return;
                    if (act == Act::Frees)
                        dc->Free();
                    else
                        throw std::runtime_error("the worker's handler failed");
                };
                if (call != Call::Filter && handler == 0)
                    dc->OnCompare = [&](TcxCustomDataController*, int, int, int, const Variant& v1, const Variant& v2, int& c) {
                        c = VarCompare(v1, v2);
                        acting();
                    };
                else if (call == Call::Sort)
                    dc->OnSortingChanged = [&](TcxCustomDataController*) { acting(); };
                else if (call == Call::Group)
                    dc->OnGroupingChanged = [&](TcxCustomDataController*) { acting(); };
                else if (handler == 1)
                    dc->OnDataChanged = [&](TcxCustomDataController*) { acting(); };
                bool raised = false;
                try {
                    if (call == Call::Sort)
                        dc->ChangeSorting(a, soAscending);
                    else if (call == Call::Group)
                        dc->Groups()->ChangeGrouping(a, 0);
                    else
                        dc->SetOnFilterRecord([&](TcxCustomDataController*, int r, bool& accept) {
                            accept = r % 2 == 0;
                            if (handler == 0)
                                acting();
                        });
                } catch (const std::exception&) {
                    raised = true;
                }
                if (runs == 0)
                    problems += row + ": no handler ran\n";
                if (act == Act::Raises) {
                    if (!raised)
                        problems += row + ": the failure did not reach the worker's call\n";
                    if (!alive) {
                        problems += row + ": the controller went\n";
                        continue;
                    }
                    // Usable again: a value set and read back, a sort by the other order.
                    dc->OnCompare = nullptr;
                    dc->OnSortingChanged = nullptr;
                    dc->OnGroupingChanged = nullptr;
                    dc->OnDataChanged = nullptr;
                    dc->SetOnFilterRecord({});
                    try {
                        dc->SetValue(0, a, Variant(42));
                        if (dc->GetValue(0, a) != Variant(42))
                            problems += row + ": a value set afterwards is not read back\n";
                        dc->ChangeSorting(a, soDescending);
                        if (dc->GetRowCount() != 7)
                            problems += row + ": the rows afterwards are " + std::to_string(dc->GetRowCount()) + "\n";
                    } catch (const std::exception& e) {
                        problems += row + ": afterwards, " + e.what() + "\n";
                    }
                    dc->Free();
                } else if (alive) {
                    problems += row + ": the controller stays after the worker's call\n";
                    dc->Free();
                }
            }
    return problems;
}

class Worker : public rtl::TThread {
public:
    Worker() : rtl::TThread(true) {}
    std::string problems;

protected:
    void Execute() override { problems = Rows(); }
};

TEST(SortingAndFilteringOnAWorker, HandlersThatFreeTheControllerOrRaise)
{
    auto* w = new Worker;
    w->Start();
    w->WaitFor();
    const std::string problems = w->problems;
    w->Free();
    EXPECT_EQ(problems, "");
}

// The same rows on the main thread, outside any event.
TEST(SortingAndFilteringOnAWorker, TheSameRowsOnTheMainThread) { EXPECT_EQ(Rows(), ""); }

} // namespace sortingonaworker
