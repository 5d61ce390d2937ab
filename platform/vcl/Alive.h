#pragma once
// Whether an object that a handler may free still lives. A handler may free the control that
// fires it (or the data controller that notifies it), and with it the object whose code goes on
// after the call. Such an object holds a LifeToken, which expires when it goes: at once when a
// Free asked for during a dispatch withdraws it (rtl/FreeDeferral.h), else in its teardown. The
// code that calls out asks whether it still lives, in one of two spellings:
//
//     if (!vcl::Fire(this, OnChange, this))   // fires an event and answers
//         return;
//
//     const vcl::Alive alive(this);            // taken before a call that may run handlers
//     Click();                                 // (a virtual, a message, several events)
//     if (!alive)
//         return;
//
// Once the object went, the code gives the answers its message owes and unwinds at once: it
// posts, focuses, shows, fires and changes nothing more. A step to undo when the scope ends (a
// lock count, a state flag) is an UndoScope, which leaves an object that went alone.
#include "platform/rtl/Event.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Object.h"

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace rtl {
class TObject;
}

namespace vcl {

void HandleCurrentException(rtl::TObject* sender);   // MessageQueue.h

class Alive;

// Held by an object that handlers may free; expires once, for good.
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    // The holder goes: every Alive of it answers false from now on, one taken later too.
    void Expire() { flag_.reset(); }

private:
    friend class Alive;
    std::shared_ptr<bool> flag_ = std::make_shared<bool>(true);
};

// Watches a holder of a LifeToken (a control, a data controller: anything with Life()). One
// taken of no object, or default-constructed, answers false.
class Alive {
public:
    Alive() = default;
    explicit Alive(const LifeToken& token) : flag_(token.flag_) {}
    template <class T>
    explicit Alive(const T* object)
    {
        if (object)
            flag_ = object->Life().flag_;
    }
    explicit operator bool() const { return !flag_.expired(); }

private:
    std::weak_ptr<bool> flag_;
};

// The one way to fire an event: fires an event of an object (its own, or one of a part it stands
// for) and answers whether the object still lives afterwards; an object that went fires nothing.
// A holder of a LifeToken (a control, a data controller) is watched by it; any other object that
// defers its release (a menu item, a popup menu, a timer, a toolkit part) counts as gone once its
// Free waits. An object freed at once is not watched (its memory is gone with it): its handlers
// must not free it. The caller stops when the answer is false, which the compiler makes it look
// at, where what follows would act for an object that went (post, focus, show, change data);
// where it would not (a DoX or Click whose caller asks a vcl::Alive, a paint going on over the
// whole object, a further firing), the answer is cast away: `(void)vcl::Fire(this, OnX, this);`.
template <class T, class E, class... Args>
[[nodiscard]] bool Fire(const T* object, const E& event, Args&&... args)
{
    if constexpr (requires { object->Life(); }) {
        const Alive alive(object);
        if (!alive)
            return false;
        rtl::CallEvent(event, std::forward<Args>(args)...);
        return bool(alive);
    } else if constexpr (std::is_convertible_v<const T*, const rtl::TObject*>) {
        if (!object || rtl::FreePending(object))
            return false;
        rtl::CallEvent(event, std::forward<Args>(args)...);
        return !rtl::FreePending(object);
    } else {
        if (!object)
            return false;
        rtl::CallEvent(event, std::forward<Args>(args)...);
        return true;
    }
}

// Undoes a step taken for the duration of a scope (a lock count raised, a state flag set) when
// the scope ends, normally or by an exception, while the object it belongs to lives: a handler
// called in the scope may free the object, which is then left as it is.
//     LockChangeEvents(true);
//     const vcl::UndoScope unlock(this, [this] { LockChangeEvents(false); });
// A step to undo only when the scope fails is dismissed once the work succeeded. The undo step
// may run handlers itself (a lock released replays the events it held back). When it fails
// while an exception leaves the scope, its failure goes to the application's handler and the
// first exception goes on.
template <class Undo>
class UndoScope {
public:
    UndoScope(Alive alive, Undo undo) : alive_(std::move(alive)), undo_(std::move(undo)) {}
    template <class T>
    UndoScope(const T* object, Undo undo) : alive_(object), undo_(std::move(undo))
    {
    }
    ~UndoScope() noexcept(false)
    {
        if (!alive_)
            return;
        if (std::uncaught_exceptions() == exceptions_) {
            undo_();
            return;
        }
        try {
            undo_();
        } catch (...) {
            HandleCurrentException(nullptr);
        }
    }
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

    // Nothing to undo any more.
    void Dismiss() { alive_ = Alive(); }

private:
    Alive alive_;
    Undo undo_;
    int exceptions_ = std::uncaught_exceptions();
};

} // namespace vcl
