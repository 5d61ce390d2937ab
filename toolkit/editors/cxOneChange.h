#pragma once
// One change of the user's that a text editor makes by several writes of its field.
#include <functional>
#include <string>

namespace vcl {
class EditBox;
}

namespace cx {

class TcxCustomTextEdit;

// Runs `change`, the writes of the editor's field that make one change of the user's (the
// characters of a text given at once, a key the editor answers by writing out more than the key),
// as one change: one change notice at the end, and one step the field can undo, back to the text
// before it.
void cxAsOneChange(TcxCustomTextEdit* edit, const std::function<void()>& change);

// Remakes the field's history as the one replacement that turns `before` into its text now: one
// step to undo, back to `before` (the part replaced comes back selected).
void cxMakeOneUndoStep(vcl::EditBox& box, const std::u16string& before);

} // namespace cx
