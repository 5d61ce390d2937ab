#pragma once
// Parts a holder makes and frees itself but hands out through a public accessor.
#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Event.h"

namespace rtl {

// A pointer to a component that its holder makes and frees but hands out through a public
// accessor (a timer, a hint window), which a program may free itself (Free or delete). It hears
// the component go (free notification) and forgets it at once, so the holder neither reads nor
// frees it again and makes another when it needs one. It asks nothing of its holder (a component
// or any other object) and is its holder's member: it stops watching when the holder goes.
class TPartWatch {
public:
    TPartWatch();
    ~TPartWatch();
    TPartWatch(const TPartWatch&) = delete;
    TPartWatch& operator=(const TPartWatch&) = delete;

    TComponent* Get() const { return part_; }
    // Watches this part from now on (none: null), the one before no more.
    void Set(TComponent* part);
    // Stops watching and answers the part, which the caller now looks after.
    TComponent* Release();
    // Told once the part went and was forgotten; may make another (Set).
    Event<void()> OnGone;

private:
    class Watcher;
    void Gone(TComponent* component);
    TComponent* part_ = nullptr;
    Watcher* watcher_ = nullptr;
};

template <class T>
class TPart {
public:
    TPart() = default;
    TPart& operator=(T* part)
    {
        watch_.Set(part);
        return *this;
    }
    T* Get() const { return static_cast<T*>(watch_.Get()); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T* Release() { return static_cast<T*>(watch_.Release()); }
    // The holder frees the part it still has (none when a program freed it already).
    void Free()
    {
        if (T* part = Release())
            part->Free();
    }
    void OnGone(std::function<void()> onGone) { watch_.OnGone = std::move(onGone); }

private:
    TPartWatch watch_;
};

} // namespace rtl
