#pragma once
// One change of the user's that a text editor makes by several writes of its field, and the run
// of typing that is one step to undo.
#include <functional>
#include <string>

namespace vcl {
class EditBox;
}

struct TMessage;

namespace cx {

class TcxCustomTextEdit;

// Runs `change`, the writes of the editor's field that make one change of the user's (the
// characters of a text given at once, a key the editor answers by writing out more than the key),
// as one change: one change notice at the end, and one step the field can undo, back to the text
// before it.
void cxAsOneChange(TcxCustomTextEdit* edit, const std::function<void()>& change);

// The text of the editor's field, and whether it has a field with a window to hold one.
bool cxFieldText(TcxCustomTextEdit* edit, std::u16string& text);
// Remakes the field's history as the one step from `before` to the text it holds now (when they
// are the same, the step that gives the text over itself, whose undo shows it again): what writes
// of the editor's own made of the user's one change (each write alone would forget the history)
// is taken back whole by one undo.
void cxOneStepFrom(TcxCustomTextEdit* edit, const std::u16string& before);
// A text of the user's given over the same text (a character over itself, a paste of the
// selection over itself): the field's selection is written over itself, so that the change counts
// a write of the field and the step it makes is the text over itself, the last change, which undo
// takes back to that same text rather than to the change before it. Only a user's road calls it:
// the editor putting back a text is no change of the user's.
void cxGiveOverItself(TcxCustomTextEdit* edit);
// The text the field's step to undo gives back: false when it has none (or no field). The field
// is left as it is.
bool cxStepUndoesTo(TcxCustomTextEdit* edit, std::u16string& before);

// What a change of the user's is to the run of typing.
enum class TcxChangeKind {
    // A typed character or a word an input method commits: it joins the run when it starts where
    // the run's last change left the field.
    Typing,
    // Backspace: the Backspaces after typing are a run, and a step, of their own.
    DeletingBack,
    // Another key: the run goes on past a key that changes no text (Shift, a character's own key
    // before its character); one that does (Delete) is a step of its own.
    Key,
    // A paste, a cut, a drop, a click, a move of the caret by a key (Left, Home, End): a change, and
    // a step, of its own.
    Whole,
};

// The run of typing in a focused editor's field. Every change a user makes goes through `Change`:
// typed characters and committed words in a row are one step to undo, as Qt's own fields take
// typing, whatever writes the kind makes for each (a mask, a time or a date writes out its keys).
// The step is made as each change ends, so the run stands as one step whatever ends it and
// whenever the history is read (Ctrl+Z, the menu's 撤消, after Left or a click).
class TcxTypingRun {
public:
    // Runs `change`, a change of the user's to the editor's field of the given kind. A change
    // within another (a paste's characters typed one by one) is part of the outer one.
    void Change(TcxCustomTextEdit* edit, TcxChangeKind kind, const std::function<void()>& change);
    // The field's message as a change of the user's, run through `Change` by `dispatch`: answers
    // false for a message that is no such change (or is one within a change), which the field
    // handles as it is. Undo and the program's text end the run and keep the history they leave.
    bool Frame(TcxCustomTextEdit* edit, TMessage& m, bool multiLine,
               const std::function<void(TMessage&)>& dispatch);

private:
    // The field as a change leaves it: its text and selection.
    struct Mark {
        std::u16string text;
        int anchor = 0, caret = 0;
        bool operator==(const Mark&) const = default;
    };
    static bool MarkOf(TcxCustomTextEdit* edit, Mark& mark);
    // The run ends; a change in progress keeps the history the field has (an undo's).
    void Forget();

    bool active_ = false;
    TcxChangeKind kind_ = TcxChangeKind::Typing;
    std::u16string before_;   // the text before the run
    Mark last_;               // where the run's last change left the field
    int depth_ = 0;
    bool historyKept_ = false;
};

} // namespace cx
