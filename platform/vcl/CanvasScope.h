#pragma once
// A canvas drawing on a window's device context for one paint: it takes the context when the
// scope starts and lets it go when the scope ends, also when the paint throws, so that it never
// keeps a context that is gone.
#include "platform/vcl/Graphics.h"

namespace vcl {

class CanvasScope {
public:
    CanvasScope(TCanvas& canvas, HDC dc) : canvas_(canvas) { canvas_.SetHandle(dc); }
    ~CanvasScope() { canvas_.SetHandle(nullptr); }
    CanvasScope(const CanvasScope&) = delete;
    CanvasScope& operator=(const CanvasScope&) = delete;

private:
    TCanvas& canvas_;
};

} // namespace vcl
