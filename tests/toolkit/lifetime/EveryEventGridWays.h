#pragma once
// The named user actions on a vertical grid and on the editors in place in its rows. A grid
// kind's parts (EveryEvent.h) name its rows: "first" (the row its hand rests on), "edited" (the
// row whose editor opens), "other" (a row clicked to leave the edited one), "category".
#include "tests/toolkit/lifetime/EveryEventWays.h"

namespace lifetime {

// The grid of a subject (the control it frees); none once it went.
cx::TcxCustomVerticalGrid* GridOf(EveryEvent& t, Subject& s);
// The editor open in the subject's grid; none once the grid went.
cx::TcxCustomEdit* InplaceEditor(EveryEvent& t, Subject& s);
// The bounds of a row's value of a record (a grid of one record shows it whatever its index).
TRect ValueRect(cx::TcxCustomVerticalGrid* grid, cx::TcxCustomRow* row, int record = 0);
// A click on a row's value: the row takes the focus (and a second click opens its editor).
void ClickValue(EveryEvent& t, cx::TcxCustomVerticalGrid* grid, cx::TcxCustomRow* row, int record = 0);
// The editor of a row opened by a click on its value and F2.
void OpenEditor(EveryEvent& t, cx::TcxCustomVerticalGrid* grid, cx::TcxCustomRow* row);
// The editor of the subject's edited row opened.
void OpenEdited(EveryEvent& t, Subject& s);

// Text typed in the edited row's editor; `then` is a key (Enter, Ctrl+Enter) or any other text,
// for which `leave` moves the focus away (by default a click on the form's other field).
Way InplaceTyped(const QString& text, const char* then = nullptr, void (*leave)(EveryEvent&) = nullptr);
// The edited row's editor opened, F4 dropping its popup; `close` runs once it is open.
Way InplaceDropped(const char* how, std::function<void(EveryEvent&)> close);
// The same for an editor that drops its popup as it opens (a BLOB, a popup editor).
Way InplaceOpenedDropped(const char* how, std::function<void(EveryEvent&)> close);

// The middle of a row's caption: a press there focuses the row and opens no editor.
TPoint CaptionPoint(cx::TcxCustomVerticalGrid* grid, cx::TcxCustomRow* row);
// The grid's divider between captions and values dragged.
Way DividerDragged();
// A grid kind: its ways, what its data controller fires as an edit of its record is posted, and
// what no grid fires. `records` for a grid of many records (it inserts, deletes and cancels them,
// and its navigator opens the filter dialog); `typed` is text its rows take.
Kind GridKind(std::string name, std::function<Subject(EveryEvent&)> build, bool records, const QString& typed = QStringLiteral("x"));

// What an editor in place fires for its text; `post` is the key that posts it: Enter, or
// Ctrl+Enter in a memo, where Enter makes a new line.
EventWays InplaceTextWays(const QString& text, const char* post = "Enter");
// What it fires for its popup; `opening` when the editor drops its popup as it opens, else F4
// drops it.
EventWays InplacePopupWays(bool opening = false);

} // namespace lifetime
