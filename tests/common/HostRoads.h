#pragma once
// The roads by which the host program's own code calls a public method of ours: from inside an
// event (a click on a panel of the host's), outside any event (the host's own code), from a timer
// of the host's, or from a worker thread that hands the call to the main thread (Synchronize). A
// handler the call fires may free what the call works on, the host's panel and its form among it:
// each road returns once the call has been made and has returned, and a road on which the call
// was never made fails at once, by name.
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Peer.h"
#include "tests/common/Waits.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace hostroads {

enum class HostRoad { InsideAnEvent, OutsideAnyEvent, FromATimer, FromAWorkerThread };
// Every road with its name, for the rows of a table.
inline const std::pair<HostRoad, const char*> kHostRoads[] = {{HostRoad::InsideAnEvent, "inside an event"},
                                                              {HostRoad::OutsideAnyEvent, "outside any event"},
                                                              {HostRoad::FromATimer, "from a timer"},
                                                              {HostRoad::FromAWorkerThread, "from a worker thread"}};

inline const char* HostRoadName(HostRoad road)
{
    for (const auto& [r, how] : kHostRoads)
        if (r == road)
            return how;
    return "";
}

// A worker thread of the host's that has the main thread make the call.
class SynchronizedCall : public rtl::TThread {
public:
    explicit SynchronizedCall(std::function<void()> call) : rtl::TThread(true), call_(std::move(call)) {}

protected:
    void Execute() override { Synchronize(call_); }

private:
    std::function<void()> call_;
};

// The call made by a timer of the host's, which stops at its first tick; returns once it was made.
inline void CallFromAHostTimer(const std::function<void()>& call)
{
    bool made = false;
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(1);
    timer->SetOnTimer([&made, timer, call](rtl::TObject*) {
        timer->SetEnabled(false);
        made = true;
        call();
    });
    EXPECT_TRUE(SpinUntil([&made] { return made; })) << "the timer never ticked";
    timer->Free();
}

// The call made by the road. Inside an event it is made by a click on `host`, a panel of the
// host's that takes no focus: the click leaves the focus where the call finds it.
inline void CallByHostRoad(HostRoad road, TWinControl& host, const std::function<void()>& call)
{
    switch (road) {
    case HostRoad::OutsideAnyEvent:
        ASSERT_FALSE(rtl::Dispatching()) << "the host's own code runs inside an event";
        call();
        break;
    case HostRoad::InsideAnEvent: {
        bool made = false;
        host.OnClick = [&made, call](rtl::TObject*) {
            made = true;
            call();
        };
        QTest::mouseClick(host.Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(made) << "the host's panel took no click";
        break;
    }
    case HostRoad::FromATimer:
        CallFromAHostTimer(call);
        break;
    case HostRoad::FromAWorkerThread: {
        SynchronizedCall worker(call);
        worker.Start();
        EXPECT_TRUE(SpinUntil([&worker] { return worker.Finished(); })) << "the worker's call never ran";
        worker.WaitFor();
        break;
    }
    }
}

} // namespace hostroads
