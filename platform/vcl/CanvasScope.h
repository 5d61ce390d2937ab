#pragma once
// A canvas drawing on a window's device context for one paint: it takes the context when the
// scope starts and, when the scope ends (also when the paint throws), gives the canvas back the
// context it had before, none outside a paint: it never keeps a context that is gone, and a paint
// of the same control nested in another leaves the outer one its own.
#include "platform/vcl/Graphics.h"

namespace vcl {

class CanvasScope {
public:
    CanvasScope(TCanvas& canvas, HDC dc)
        : canvas_(canvas), before_(canvas.HandleAllocated() ? canvas.GetHandle() : nullptr)
    {
        canvas_.SetHandle(dc);
    }
    ~CanvasScope() { canvas_.SetHandle(before_); }
    CanvasScope(const CanvasScope&) = delete;
    CanvasScope& operator=(const CanvasScope&) = delete;

private:
    TCanvas& canvas_;
    HDC before_;
};

} // namespace vcl
