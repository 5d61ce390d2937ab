// A data controller of the host's own that a worker thread (a TThread) makes, fills and works with,
// no control showing it: a handler the worker's own call fires frees the controller (its
// OnRecordChanged, OnDataChanged, OnFilterRecord or OnCompare). The call returns over a whole
// controller, which goes once the worker's Execute has returned: the sanitized tree runs every row.
// The same calls made on the main thread outside any event are the held sibling.
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/Alive.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dcworker {

using namespace cx;
using cxtest::TTestDataController;

class Worker : public rtl::TThread {
public:
    explicit Worker(std::function<void()> work) : rtl::TThread(true), work_(std::move(work)) {}

protected:
    void Execute() override { work_(); }

private:
    std::function<void()> work_;
};

struct Row {
    const char* name;
    std::function<void(TTestDataController*, const std::function<void()>& free)> hook;
    std::function<void(TTestDataController*)> call;
};

TTestDataController* Made()
{
    auto* dc = new TTestDataController;
    dc->AddColumn(TcxStringValueType::Class());
    dc->AddColumn(TcxIntegerValueType::Class());
    dc->SetRecordCount(20);
    for (int r = 0; r < 20; ++r) {
        dc->SetValue(r, 0, Variant(std::string(1, char('a' + r))));
        dc->SetValue(r, 1, Variant(r));
    }
    dc->ChangeFocusedRecordIndex(0);
    return dc;
}

std::vector<Row> Rows()
{
    return {
        {"SetValue, OnRecordChanged frees it",
         [](TTestDataController* dc, const std::function<void()>& free) {
             dc->OnRecordChanged = [free](TcxCustomDataController*, int, int) { free(); };
         },
         [](TTestDataController* dc) { dc->SetValue(3, 0, Variant(std::string("新"))); }},
        {"SetValue, OnDataChanged frees it",
         [](TTestDataController* dc, const std::function<void()>& free) {
             dc->OnDataChanged = [free](TcxCustomDataController*) { free(); };
         },
         [](TTestDataController* dc) { dc->SetValue(3, 0, Variant(std::string("新"))); }},
        {"Refresh, OnFilterRecord frees it",
         [](TTestDataController* dc, const std::function<void()>& free) {
             dc->SetOnFilterRecord([free](TcxCustomDataController*, int, bool& accept) {
                 accept = true;
                 free();
             });
         },
         [](TTestDataController* dc) { dc->Refresh(); }},
        {"ChangeSorting, OnCompare frees it",
         [](TTestDataController* dc, const std::function<void()>& free) {
             dc->OnCompare = [free](TcxCustomDataController*, int, int, int, const Variant&, const Variant&, int& c) {
                 c = 0;
                 free();
             };
         },
         [](TTestDataController* dc) { dc->ChangeSorting(1, soDescending); }},
    };
}

// What the handler freed waits, withdrawn, for the worker's base (its Execute's return), as the
// main thread's waits for its loop: the update pass after the handler (the controller's
// ForwardChanges) goes on over a whole controller.
TEST(DataControllerOnAWorker, AHandlerThatFreesTheControllerOnTheWorkerLeavesTheCallWhole)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        bool freed = false;
        Worker worker([&row, &freed] {
            TTestDataController* dc = Made();
            row.hook(dc, [dc, &freed] {
                if (!freed) {
                    freed = true;
                    dc->Free();
                }
            });
            row.call(dc);
            if (!freed)
                dc->Free();
        });
        worker.Start();
        worker.WaitFor();
        EXPECT_TRUE(freed) << "the handler never ran";
        EXPECT_FALSE(worker.FatalException()) << "the worker's call failed";
    }
}

// The same calls on the main thread, by the program outside any event: what the handler freed is
// whole until the call returns and goes at the loop's turn.
TEST(DataControllerOnAWorker, AHandlerThatFreesTheControllerOnTheMainThreadLeavesTheCallWhole)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        bool freed = false, armed = false;   // armed for the call only, not as the handler is set
        TTestDataController* dc = Made();
        const vcl::Alive alive(dc);
        row.hook(dc, [dc, &freed, &armed] {
            if (armed && !freed) {
                freed = true;
                dc->Free();
            }
        });
        armed = true;
        row.call(dc);
        EXPECT_TRUE(freed) << "the handler never ran";
        EXPECT_FALSE(alive) << "the controller a handler freed still lives";
        Settle();
        if (!freed)
            dc->Free();
    }
}

} // namespace dcworker
