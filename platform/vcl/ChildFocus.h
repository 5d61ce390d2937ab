#pragma once
// The focus came to or left a window inside the receiver (wParam: WM_SETFOCUS or WM_KILLFOCUS,
// lParam: that window's control). A window sends it to its parent once it has handled the focus
// message, and every windowed control passes it on to its own parent, so that a control made of
// windows of its own (an editor whose focus may be in one of its buttons) follows the focus
// anywhere inside it.
#include "platform/vcl/Messages.h"

constexpr UINT CM_CHILDFOCUSCHANGED = CM_BASE + 69;
