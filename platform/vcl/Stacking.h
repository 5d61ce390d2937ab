#pragma once
// The order the window system stacks the program's top-level windows in. Not every platform tells
// it (the offscreen one stacks nothing), so Peer.cpp keeps it by the window system's rules as the
// windows are shown, activated and raised.
#include <vector>

class QWidget;

namespace vcl {

// The top-level windows from the top down: those that stay on top (popups, hints) first, then the
// windows last shown, activated or raised, each under the windows it owns; windows never shown
// through us last.
std::vector<QWidget*> StackedWindows();

} // namespace vcl
