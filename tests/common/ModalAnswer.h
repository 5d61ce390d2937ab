#pragma once
// Answers the modal run a test starts (a form shown modally, a message box, a Qt dialog run by
// exec, or a loop a control runs of its own while it holds the mouse): armed just before the run,
// it looks every few milliseconds, from inside the run's own loop, for the box to stand (a box
// that opened after it was armed, shown and holding the activation, or only shown when asked),
// and then plays its steps in order, each once its own condition holds too. A step is never
// played on a timer's guess: on a loaded machine the box takes as long as it takes to stand.
//
// Answers nest as the runs do: an answer armed inside another's run (a handler that opens a box
// of its own while the outer box opens) owns the boxes that open after it was armed, and the
// outer answer sees nothing while such a box stands over its own. Which of the two answers' timers
// ticks first when the inner box appears decides nothing.
//
// A watchdog stands over the run: when a step has found no box for testwait::kBound, or the box
// still runs that long after the last step, the test fails at the line that armed the answer,
// naming the run and the step, and every modal run open is ended (Qt's dialogs rejected, our forms
// given a result), so that the test goes on and the run reports it instead of hanging. A run that
// will not end even then stops the program with the test's name on its error output.
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/TopWindows.h"
#include "tests/common/Waits.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace testmodal {

// The form of ours whose modal run shows `w`, if any.
inline TCustomForm* ModalFormOf(const QWidget* w)
{
    if (!Screen || !w)
        return nullptr;
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* f = Screen->CustomForms(i);
        if (f->Peer() == w && f->FormState.Contains(fsModal))
            return f;
    }
    return nullptr;
}

// Whether `w` is the window of a modal run still going (ours, or a Qt dialog's).
inline bool RunsModally(const QWidget* w)
{
    if (!w)
        return false;
    if (ModalFormOf(w))
        return true;
    return w->isVisible() && w->isModal();
}

// The windows of the modal runs going now: Qt's modal widgets shown and our forms run modally.
inline std::vector<QPointer<QWidget>> ModalWindows()
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : testwindows::TopLevelsInOrder())
        if (w->isVisible() && w->isModal())
            windows.emplace_back(w);
    if (Screen)
        for (int i = 0; i < Screen->CustomFormCount(); ++i)
            if (TCustomForm* f = Screen->CustomForms(i); f->FormState.Contains(fsModal) && f->Peer())
                windows.emplace_back(f->Peer());
    return windows;
}

// The window of the innermost modal run that stands now, other than those of `before`: a Qt modal
// dialog or a form of ours run modally, shown and, unless `shownOnly`, holding the activation.
// Null while none does, and while the innermost one standing is `inner`'s (the box of a run
// nested in this one, which another answer plays).
inline QWidget* StandingBox(bool shownOnly = false, const std::vector<QPointer<QWidget>>& before = {},
                            const std::function<bool(const QWidget*)>& inner = {})
{
    const auto older = [&before](const QWidget* w) {
        return std::any_of(before.begin(), before.end(), [w](const QPointer<QWidget>& b) { return b == w; });
    };
    const auto nested = [&inner](const QWidget* w) { return inner && inner(w); };
    QWidget* qt = QApplication::activeModalWidget();
    if (qt && qt->isVisible() && !older(qt)) {
        if (nested(qt))
            return nullptr;
        if (shownOnly || QApplication::activeWindow() == qt)
            return qt;
    }
    if (!Screen)
        return nullptr;
    for (int i = Screen->CustomFormCount() - 1; i >= 0; --i) {
        TCustomForm* f = Screen->CustomForms(i);
        if (!f->FormState.Contains(fsModal) || !f->Peer() || !f->Peer()->isVisible() || older(f->Peer()))
            continue;
        if (nested(f->Peer()))
            return nullptr;
        if (shownOnly || f->Active())
            return f->Peer();
    }
    return nullptr;
}

// Ends every modal run open now, the innermost first: a Qt dialog is rejected (another widget run
// modally is closed), a form of ours is given the result mrCancel (a close query may refuse it:
// the watchdog asks again).
inline void EndEveryModalRun()
{
    if (QWidget* w = QApplication::activeModalWidget()) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
    if (Screen)
        for (int i = 0; i < Screen->CustomFormCount(); ++i)
            if (Screen->CustomForms(i)->FormState.Contains(fsModal))
                Screen->CustomForms(i)->SetModalResult(mrCancel);
}

// A key pressed and released at the focus inside `box`, once the focus is there; false with a
// failure at the caller's line (nothing typed) when it is not there within the bound.
inline bool KeyInBox(QWidget* box, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    const QPointer<QWidget> b(box);
    QWidget* focus = nullptr;
    const auto inside = [&b, &focus] {
        focus = QApplication::focusWidget();
        return b && focus && (focus == b || b->isAncestorOf(focus));
    };
    QElapsedTimer clock;
    clock.start();
    while (!inside()) {
        if (!b || clock.elapsed() > testwait::kBound.count()) {
            ADD_FAILURE_AT(file, line) << "the box " << (b ? "never took the focus" : "went before it took the focus")
                                       << " to type into (focus in: "
                                       << testkeys::Describe(QApplication::focusWidget()
                                                                 ? QApplication::focusWidget()->window()
                                                                 : nullptr)
                                       << ")";
            return false;
        }
        testwait::Turn();
    }
    QTest::keyClick(focus, key, mods);
    return true;
}

class TModalAnswer {
public:
    // `what` names the run for a failure ("the box that refuses the value").
    explicit TModalAnswer(std::string what, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : what_(std::move(what)), file_(file), line_(line), before_(ModalWindows())
    {
        Armed().push_back(this);
        since_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    // One step: the answer itself.
    template <class F>
    TModalAnswer(std::string what, F act, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : TModalAnswer(std::move(what), file, line)
    {
        Then(std::move(act));
    }
    TModalAnswer(const TModalAnswer&) = delete;
    TModalAnswer& operator=(const TModalAnswer&) = delete;
    ~TModalAnswer()
    {
        std::erase(Armed(), this);
        timer_.stop();
        if (next_ < steps_.size() && !failed_ && !mayEndFirst_)
            ADD_FAILURE_AT(file_, line_) << what_ << ": step " << next_ + 1 << " of " << steps_.size()
                                         << " never ran (no box stood before the run ended)";
    }

    // The next step: `act` (given the box's window, or nothing) runs once the box stands and
    // `ready` (when given) holds, after the steps before it. The first step answers the box that
    // stands first; the others the same box.
    template <class F>
    TModalAnswer& Then(F act, std::function<bool()> ready = {})
    {
        std::function<void(QWidget*)> run;
        if constexpr (std::is_invocable_v<F&, QWidget*>)
            run = std::move(act);
        else
            run = [act = std::move(act)](QWidget*) mutable { act(); };
        steps_.push_back({std::move(run), std::move(ready), shownOnly_});
        return *this;
    }
    // For the steps added after this, a box counts as standing once it is shown, active or not (a
    // run the user left for another program).
    TModalAnswer& WhenShown()
    {
        shownOnly_ = true;
        return *this;
    }
    // The run may end before the steps ran, or before the rest of them (a handler that ended it, a
    // step that took the box along).
    TModalAnswer& MayEndFirst()
    {
        mayEndFirst_ = true;
        return *this;
    }
    // A run that shows no box (a control's own loop while it holds the mouse, a drag): it stands,
    // and goes on, while `runs` holds, and the watchdog ends it with `end`.
    TModalAnswer& Loop(std::function<bool()> runs, std::function<void()> end)
    {
        runs_ = std::move(runs);
        end_ = std::move(end);
        return *this;
    }
    // Every step ran.
    bool Answered() const { return next_ == steps_.size(); }

private:
    struct Step {
        std::function<void(QWidget*)> act;
        std::function<bool()> ready;
        bool shownOnly;
    };

    // The answers alive, in the order they were armed.
    static std::vector<TModalAnswer*>& Armed()
    {
        static std::vector<TModalAnswer*> armed;
        return armed;
    }
    // Whether `w` is the box of a run nested in this one: an answer armed after this one holds it,
    // or waits for its first box still and `w` opened since that answer was armed.
    bool NestedBox(const QWidget* w) const
    {
        const std::vector<TModalAnswer*>& armed = Armed();
        for (auto it = std::find(armed.begin(), armed.end(), this); it != armed.end(); ++it) {
            const TModalAnswer* a = *it;
            if (a == this || a->runs_ || a->failed_)
                continue;
            if (a->answered_ == w)
                return true;
            if (a->next_ == 0 && !a->steps_.empty() && a->OpenedSinceArmed(w))
                return true;
        }
        return false;
    }
    bool OpenedSinceArmed(const QWidget* w) const
    {
        return std::none_of(before_.begin(), before_.end(), [w](const QPointer<QWidget>& b) { return b == w; });
    }
    QWidget* Box(bool shownOnly) const
    {
        return StandingBox(shownOnly, before_, [this](const QWidget* w) { return NestedBox(w); });
    }

    void Tick()
    {
        if (failed_) {
            Watch();
            return;
        }
        // A step is a user's action at a turn of the loop. The timer may fire while the loop
        // reads its queue ahead, where input is queued and handled after the look-ahead: a step
        // that checks what its keys did would check too early (that road has tests of its own).
        // The watchdog below still counts.
        if (next_ < steps_.size() && !vcl::LookingAhead()) {
            QWidget* box = runs_ ? nullptr : Box(steps_[next_].shownOnly);
            // The steps after the first answer the box the first one found, once it stands again
            // on top (a box it opened in turn has closed).
            const bool same = next_ == 0 || box == answered_;
            if ((runs_ ? runs_() : box != nullptr && same) && (!steps_[next_].ready || steps_[next_].ready())) {
                answered_ = box;
                since_.restart();
                // The step may run a loop of its own (a box it opens), in which the next step may
                // be played.
                const std::function<void(QWidget*)> act = steps_[next_++].act;
                const struct Running {
                    int& count;
                    explicit Running(int& c) : count(c) { ++count; }
                    ~Running() { --count; }
                } running(running_);
                // The step comes from Qt as the program's own timers do: a dispatch, whose
                // exception goes to the application's handler (never through Qt's timer, which
                // would stop ticking).
                vcl::GuardQtEntry(nullptr, [&] { act(box); });
                since_.restart();   // the bound counts from the step's end
                return;
            }
        }
        if (next_ == steps_.size() && running_ == 0 && !(runs_ ? runs_() : RunsModally(answered_))) {
            timer_.stop();   // answered, and the run ended
            return;
        }
        // A step's own waits are bounded, and a box it opens has an answer of its own: the
        // watchdog counts only while no step runs.
        if (running_ == 0 && since_.elapsed() > testwait::kBound.count()) {
            failed_ = true;
            const std::string step = next_ < steps_.size()
                                         ? "step " + std::to_string(next_ + 1) + " of " + std::to_string(steps_.size()) +
                                               (runs_ ? " found the run not going or not ready" : " found no box standing or ready")
                                         : "the run still goes after the last step";
            ADD_FAILURE_AT(file_, line_) << what_ << ": " << step << " after " << testwait::kBound.count() / 1000
                                         << " s (active window: " << testkeys::Describe(QApplication::activeWindow())
                                         << "); the run is ended";
            since_.restart();
            Watch();
        }
    }

    // After a failure: ends the runs until none is left; one that resists for long stops the
    // program, named, rather than letting it hang.
    void Watch()
    {
        if (!(runs_ ? runs_() : StandingBox(true, before_) != nullptr)) {
            timer_.stop();
            return;
        }
        if (end_)
            end_();
        else
            EndEveryModalRun();
        if (since_.elapsed() > 10000) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "%s:%d: %s.%s: %s: a modal run did not end when asked; the program stops\n", file_,
                         line_, test ? test->test_suite_name() : "?", test ? test->name() : "?", what_.c_str());
            std::fflush(stderr);
            std::abort();
        }
    }

    std::string what_;
    const char* file_;
    int line_;
    std::vector<QPointer<QWidget>> before_;   // the runs that went on when it was armed: not its box
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool shownOnly_ = false;
    bool mayEndFirst_ = false;
    int running_ = 0;
    bool failed_ = false;
    QPointer<QWidget> answered_;
    std::function<bool()> runs_;
    std::function<void()> end_;
    QElapsedTimer since_;
    QTimer timer_;
};

// A press at `at` on a control that detects a drag (it holds the mouse in a loop of its own until
// the pointer leaves the drag square); once that loop holds the mouse the pointer moves to `to`
// (after the press, where the press began no such loop).
inline void PressAndMoveInItsLoop(TWinControl* c, QPoint at, QPoint to, const char* file = __builtin_FILE(),
                                  int line = __builtin_LINE())
{
    const HWND wnd = c->Handle();
    TModalAnswer answer("the drag detection of the press", file, line);
    answer.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); })
        .Then([c, to] { QTest::mouseMove(c->Peer(), to); })
        .MayEndFirst();
    QTest::mousePress(c->Peer(), Qt::LeftButton, {}, at);
    // A press where no drag can begin runs no loop: the pointer moves after it.
    if (!answer.Answered())
        QTest::mouseMove(c->Peer(), to);
}

// A click at `at` on a control whose press may detect a drag: once the press's loop holds the mouse
// the button goes up inside it (QTest's release would come only after the press returned); a press
// that runs no such loop is released after it.
inline void ClickThroughItsLoop(TWinControl* c, QPoint at, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE())
{
    const HWND wnd = c->Handle();
    const QPointer<QWidget> peer(c->Peer());
    TModalAnswer answer("the drag detection of the click's press", file, line);
    answer.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); })
        .Then([peer, at] {
            if (peer)
                QTest::mouseRelease(peer, Qt::LeftButton, {}, at);
        })
        .MayEndFirst();
    QTest::mousePress(peer, Qt::LeftButton, {}, at);
    if (!answer.Answered() && peer)
        QTest::mouseRelease(peer, Qt::LeftButton, {}, at);
}

} // namespace testmodal
