#pragma once
// The named user actions the kinds of the table are made of: each is a Way (how it reads in a
// row's name, and what the hand does).
#include "tests/toolkit/lifetime/EveryEvent.h"

#include <QString>

namespace lifetime {

// ---- the pointer ----
Way Clicked(std::string how = "a click");
// A click at a point of the control (client pixels).
Way ClickedAt(std::string how, TPoint p);
Way RightClicked(std::string how = "a right click");
Way DoubleClicked();
// The window system repaints the form.
Way Repainted();
// The window system resizes the form and its handler makes the control wider and taller.
Way Resized(std::string how, int wider, int taller);
// The wheel over the focused control.
Way WheelTurned(int delta = -120);

// ---- the keys ----
// A key to the focused control (after the focus came into it as the kind says).
Way Pressed(std::string how, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, QString text = {});
// "a": a typed character.
Way TypedCharacter();
Way Typed(const QString& text);
Way TypedThenLeft(const QString& text);
Way TypedThenEnter(const QString& text);
Way Committed(const QString& text);
Way CommittedThenLeft();
// A picture on the clipboard pasted with Shift+Insert (then the focus leaving).
Way PicturePasted(bool thenLeft = false);

// ---- an editor's buttons and popup ----
// A click on one of the editor's buttons.
Way ButtonClicked(int index, std::string how = "a click on its button");
Way Dropped(std::string how = "F4 dropping its popup");
// F4 drops the popup and `close` (Esc, F4, Enter) closes it.
Way DroppedAndClosed(Qt::Key close = Qt::Key_Escape);
// The popup closed by the window system (Alt+F4 on it), which asks whether it may close.
Way DroppedAndWindowClosed();
// Why an editor's kind, on its own or in place, leaves a button's or a popup's events out.
inline const char* const noButton = "it has no button";
inline const char* const noPopup = "it has no popup";
inline const char* const dropButton = "its button drops the popup; no button click is reported";

// ---- families ----
// What a text editor fires for its text (typed, committed when `commits`).
EventWays TextWays(const QString& text, bool commits);
// What a drop-down editor fires for its popup (`close` closes it).
EventWays PopupWays(Qt::Key close = Qt::Key_Escape);

// ---- how a kind is reached ----
// The user reaches the kind by Tab from the other field (a click on it drops its popup).
void FocusedByTab(EveryEvent& t, Subject& s);

} // namespace lifetime
