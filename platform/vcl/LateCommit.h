#pragma once
// What an input method may still owe a window: the commit of a composition it was asked to commit
// when the focus left (or a click came), and did not. Its late answer goes to that window and
// belongs to what the window edited then.
#include "platform/vcl/Messages.h"

namespace vcl::input {

// Whether the input method was asked to commit the window's composition, did not, and has sent
// nothing since.
bool CommitOwed(HWND wnd);

} // namespace vcl::input
