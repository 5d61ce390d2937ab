#pragma once
// A mouse loop of the program's own (a drag detection, a panning) holds the capture while it runs
// and runs the program's code in its turns. Code run there may open a box, whose loop takes the
// mouse as it begins (CancelMouseMode), or take the capture by another road (a cancel,
// ReleaseCapture, another window's SetCapture, the window's end). The mouse loop is suspended under
// the box then and sees none of it until the box is over: the hook tells it at once, so that it
// ends there, as a drag whose source loses the capture does, and puts back what it showed (its
// anchor, its cursor) rather than hold a mode over a box the user is working with.
#include "platform/vcl/Messages.h"

#include <functional>

namespace vcl {

class CaptureLossHook {
public:
    // While the hook stands, `lost` runs once, at once, the first time a change of the capture's
    // holder leaves `wnd` without it. A failure of `lost` goes to the application's handler: the
    // change of the capture goes on.
    CaptureLossHook(HWND wnd, std::function<void()> lost);
    ~CaptureLossHook();
    CaptureLossHook(const CaptureLossHook&) = delete;
    CaptureLossHook& operator=(const CaptureLossHook&) = delete;

    // Whether `wnd` lost the capture while the hook stood.
    bool Lost() const { return lost_; }

    // The input translator tells the hooks after each change of the capture's holder (Input.cpp).
    static void CaptureChanged();

private:
    HWND wnd_;
    std::function<void()> told_;
    bool lost_ = false;
};

} // namespace vcl
