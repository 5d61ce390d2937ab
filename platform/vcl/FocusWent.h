#pragma once
// The window that held the focus went (its control freed, moved out of its form, or its window
// made again) while its form stands: the form is posted this (lParam: the window of the nearest
// control around the one that went that the user tabs to and that stays, or none). Handled once
// what runs now is over, and only while the form holds the activation and no window the focus:
// the focus goes to the form's active control, that control around the one that went, or the
// first control in tab order, as the form's activation gives it, so that the user's keys reach a
// control of the window and not nothing.
#include "platform/vcl/Messages.h"

constexpr UINT CM_FOCUSEDWINDOWWENT = CM_BASE + 70;
