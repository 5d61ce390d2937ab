#pragma once
// Whether a control may take the focus as far as its parents tell: it and every parent up to
// `stop` (not included) visible and enabled, and its chain of parents reaching `stop` (with no
// stop, its top). A control's own check runs to the top; a form asks it up to itself, so that a
// control moved out of the form meanwhile is no control of it.
class TControl;

namespace vcl {

bool CanFocusWithin(const TControl* control, const TControl* stop = nullptr);

} // namespace vcl
