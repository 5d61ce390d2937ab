#pragma once
// Every GUI test program ends a real menu (a QMenu shown as its own window: the window system's
// popup of ours, a context menu) that stands for testwait::kBound with nothing answering it, and
// fails the test that opened it by name: "a real menu was left open: <its items>". A test whose
// menu nobody answers (no presenter stood in for the window system's, no step of its own chose or
// closed it) would otherwise wait in the menu's loop until the run's timeout, which names nothing.
// The guard is installed with every QApplication the program makes (tests/platform/MenuLeftOpen.cpp).
#include <chrono>

namespace testmenus {

// While it lives, the guard ends a menu after `bound` instead: for the test that shows the guard
// at work, which should not stand a whole minute.
class ShorterMenuBound {
public:
    explicit ShorterMenuBound(std::chrono::milliseconds bound);
    ~ShorterMenuBound();
    ShorterMenuBound(const ShorterMenuBound&) = delete;
    ShorterMenuBound& operator=(const ShorterMenuBound&) = delete;

private:
    std::chrono::milliseconds kept_;
};

} // namespace testmenus
