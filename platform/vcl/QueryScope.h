#pragma once
// Handlers that answer a question of a control (how to draw or how high to make an item, a
// cell's style, the text to show), or that hear of a change in the middle of its layout (the
// layout changed), run while the control paints or lays itself out, and its code goes on with
// the answer over its canvas, its view and its window; so do the handlers of the steps a control
// takes on its own in the middle of a piece of work it goes on with (a masked editor's mode
// feeding the field the characters of one key, a spin editor turning its text into a value).
// Such calls run inside a QueryScope of the control: a dispatch (rtl/FreeDeferral.h), also when
// the program's own code asked for the paint or the layout, so that a Free of the control (or of
// any control) asked meanwhile withdraws it at once and destroys it once the program is back in
// its event loop.
#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Controls.h"

namespace vcl {

class QueryScope {
public:
    explicit QueryScope(const TControl*) {}
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;

private:
    rtl::DispatchScope dispatch_;
};

} // namespace vcl
