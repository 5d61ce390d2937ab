#pragma once
// How a test makes sure the program's code is due when its step looks into the queue: a step that
// should hold back a window timer's tick, a call a worker handed the main thread or the end of the
// hint's pause tests nothing when none of them has come yet. Each wait ends when what it waits for
// has come, never after a fixed time; its bound only turns a wait that will never end into a
// failure at the caller's line, by name.
#include "platform/rtl/Threads.h"
#include "platform/vcl/MessageQueue.h"
#include "tests/common/Waits.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <functional>
#include <thread>

namespace lookwaits {

// Looks into the queue as the program's own work does (a look that handles nothing) until `held`
// says that `what` came and waits for the look's end; true then. Fails at the caller's line when
// `ranInside` says that `what` ran inside a look instead (found at once, not after the bound), or
// when it never came within the bound.
inline bool LookUntilHeld(const char* what, const std::function<bool()>& held,
                          const std::function<bool()>& ranInside, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE())
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        MSG m;
        (void)vcl::PeekMessage(m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE);
        if (ranInside && ranInside()) {
            ADD_FAILURE_AT(file, line) << what << " ran inside a look into the queue";
            return false;
        }
        if (held())
            return true;
        if (clock.elapsed() > testwait::kBound.count()) {
            ADD_FAILURE_AT(file, line) << what << " never came while the program looked into the queue";
            return false;
        }
    }
}

// Whether a window timer's tick waits in the queue (as a posted WM_TIMER, which only a look that
// held it back leaves there). Looking is itself a look.
inline bool ATickWaits()
{
    MSG m;
    return vcl::PeekMessage(m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE);
}

// Looks until the tick of a window timer (started by the caller) waits in the queue: the timer is
// due, and a step that looks next finds its tick held. `tickedInside` says the tick ran instead.
inline bool LookUntilATickWaits(const std::function<bool()>& tickedInside, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE())
{
    return LookUntilHeld("the timer's tick", ATickWaits, tickedInside, file, line);
}

// Waits, without turning the loop (which would run it), until a worker thread has handed the main
// thread a call: it waits for the main thread with the loop's check for it posted, so a step that
// looks next finds it there.
inline bool UntilACallIsHanded(const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    QElapsedTimer clock;
    clock.start();
    while (rtl::HandedCallsWaiting() == 0) {
        if (clock.elapsed() > testwait::kBound.count()) {
            ADD_FAILURE_AT(file, line) << "the worker never handed the main thread its call";
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A Qt loop of the program's own, run where the test stands (inside a look, a handler) for three
// turns: it ends at the third of a chain of Qt's events, each posting the next, and delivers in
// them whatever Qt held before. Its bound only fails a loop that never turns, at the caller's line.
inline void QtLoopOfThreeTurns(const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    QEventLoop loop;
    int turns = 0;
    std::function<void()> turn = [&] {
        if (++turns < 3)
            QMetaObject::invokeMethod(&loop, turn, Qt::QueuedConnection);
        else
            loop.quit();
    };
    QMetaObject::invokeMethod(&loop, turn, Qt::QueuedConnection);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(testwait::kBound);
    loop.exec();
    if (turns != 3)
        ADD_FAILURE_AT(file, line) << "the Qt loop never turned three times (" << turns << " turns)";
}

} // namespace lookwaits
