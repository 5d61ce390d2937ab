#pragma once
// How a test waits: for a condition, never for a duration. A loaded machine (a CI run beside other
// builds) makes every step slower by an amount no test can know, so a wait that is bound to end
// ends when its condition holds, and its bound is only there to turn a wait that will never end
// into a failure at the line that waited. What a test lets run without waiting for anything in
// particular (the events it queued, the messages it posted) runs until nothing is left to do.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace testwait {

// How long a wait may take before the test fails: far longer than anything a test waits for
// takes on a machine three times oversubscribed, far shorter than a CI run's patience.
inline constexpr std::chrono::milliseconds kBound{60000};

// One turn of the event loop, sleeping until something happens or `wake` passes: Qt's events and
// timers (the platform's posted messages are drained by a posted event of their own) and the
// deletions Qt keeps until asked while no event loop of its own runs.
inline void Turn(std::chrono::milliseconds wake = std::chrono::milliseconds(5))
{
    QTimer waker;   // ends the sleep of a turn in which nothing of Qt's happens (a child process, a pipe read by hand)
    waker.setSingleShot(true);
    waker.start(static_cast<int>(wake.count()));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until a timer of `interval` has ticked `ticks` times: as long as a timer of
// that interval, however slow the machine, gets to tick that often (to see that one which should
// be stopped ticks no more).
inline void TimerTicks(std::chrono::milliseconds interval, int ticks, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE());

// How long a real window manager is given to answer a request it may refuse (to activate or
// focus a window): only the runs under a window manager wait for such an answer, which the
// offscreen platform gives at once.
inline constexpr std::chrono::milliseconds kWindowManagerAnswer{2000};

// Runs the event loop until `done` holds or `bound` has passed; whether it held. For a wait whose
// end something else guarantees (a child process with deadlines of its own), never as a test's
// wait for what it expects.
inline bool SpinAtMost(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // What is ready runs before the condition is looked at, as a user's next step would
        // find it (a condition that held before may hold no more).
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
        if (clock.elapsed() > bound.count())
            return false;
        Turn();
    }
}

} // namespace testwait

// Runs the event loop until `done` holds; true then. A condition that has not held after
// testwait::kBound fails the test at the line that waited, and the answer is false.
inline bool SpinUntil(const std::function<bool()>& done, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE())
{
    if (testwait::SpinAtMost(done, testwait::kBound))
        return true;
    ADD_FAILURE_AT(file, line) << "waited " << testwait::kBound.count() / 1000
                               << " s for a condition that never held";
    return false;
}

// Lets everything run that is ready to run now (the events and messages a step queued, the
// window system's answers, timers that are due, deferred deletions) and returns once a few turns
// in a row found nothing to do. No time is waited for: a timer that is not due yet stays pending.
// What keeps asking for more (a paint that asks for a layout that asks for a paint) is let run
// for a fixed number of turns.
inline void Settle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    for (int idle = 0, turns = 0; idle < 3 && turns < 500; ++turns) {
        // The window system's answers before the deletions they may still be addressed to.
        idle = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Waits until the window of `w` (shown by the caller) is exposed on its screen, then settles, so
// that it is laid out and painted; false (with a failure at the caller's line) when it is not
// exposed within the bound.
inline bool Exposed(QWidget* w, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    const bool exposed = SpinUntil([w] { return w->window()->windowHandle() && w->window()->windowHandle()->isExposed(); },
                                   file, line);
    Settle();
    return exposed;
}

inline void testwait::TimerTicks(std::chrono::milliseconds interval, int ticks, const char* file, int line)
{
    QTimer probe;
    int ticked = 0;
    QObject::connect(&probe, &QTimer::timeout, [&ticked] { ++ticked; });
    probe.start(static_cast<int>(interval.count()));
    SpinUntil([&] { return ticked >= ticks; }, file, line);
}
