#pragma once
// A text the user gives an editor that has not the focus (a drop, the middle button, a word an
// input method commits after the focus left, the program's paste or SelText on the user's behalf)
// changes the text the user edits, as it would with the focus: not the formatted text a field
// without the focus shows (a currency's symbol, a date's long form).
#include <functional>
#include <optional>
#include <string>

namespace cx {

class TcxCustomEdit;
class TcxCustomTextEdit;

// The text the user last gave an editor without the focus, while it stands: the field showed
// `Shown` afterwards and the editor held `Value`. `Read` tells whether the text was taken as the
// value; one that was not stays in the field as it is.
struct TcxGivenText {
    std::u16string Before, Text, Shown;
    std::string Value;
    int Anchor = 0, Caret = 0;
    bool Read = false;
};

// What an editor keeps of this road (each editor holds its own, TcxCustomEdit::EditAsFocused).
struct TcxEditAsFocusedState {
    // Its text is being changed as the focused editor's now.
    bool Editing = false;
    std::optional<TcxGivenText> Given;
    // Where the user left the caret and the selection (`Anchor`, `Caret` in `Text`, the text the
    // field held with the focus) when the focus last left a field that shows another text or
    // another selection without it (`Shown`, with the caret and selection it has there,
    // `ShownAnchor` and `ShownCaret`).
    struct LeftText {
        std::u16string Text, Shown;
        int Anchor = 0, Caret = 0, ShownAnchor = 0, ShownCaret = 0;
    };
    std::optional<LeftText> Left;
};

// Whether the editor's text is being changed as the focused editor's: its texts are read and
// written in the focused form while this holds.
bool cxEditedAsFocused(const TcxCustomEdit* edit);

// Runs `give`, a change of the editor's text, on the text the user edits. With the focus that is
// the field's text as it stands. Without it the field first takes the text it holds focused (the
// selection carried over to the same characters), or the text the user gave it by this road the
// last time while that still stands there (the words an input method commits one by one after the
// focus left go on one text); afterwards the text is judged and taken as the value as leaving the
// editor takes it, without a word, and shown again as a field without the focus shows it. A text
// that does not read stays in the field as the user gave it, and the editor judges it when the
// user leaves it the next time. Calls within `give` run on the same text.
void cxEditAsFocused(TcxCustomTextEdit* edit, const std::function<void()>& give);

// The middle button released at (x, y) in the editor's field: a paste of the clipboard's text
// there, on the road of the clipboard's short cuts, into the text the user edits.
void cxPasteByMiddleButton(TcxCustomTextEdit* edit, int x, int y);

// Judges the text of an editor without the focus that the user changed and takes it as the value,
// as leaving the editor does, without a word when it does not read.
void cxTakeTextWithoutFocus(TcxCustomTextEdit* edit);

// The editor takes the focus: `showValue` shows its value as the focused editor shows it, and
// what it remembered of a text given without the focus is forgotten. A text that did not read and
// still stands in the field stays (`showValue` is not called): the focused editor keeps it as the
// user's unfinished change, and the answer is true. One that was taken as the value is the field's
// last change, which undo takes back.
bool cxTakeBackGivenText(TcxCustomEdit* edit, const std::function<void()>& showValue);

// Where the user leaves the caret and the selection in the text edited with the focus, taken as
// leaving begins: leaving then judges the text and may write it anew (a date's canonical form, a
// number's decimals), which puts the caret at the start. Nothing where no field shows a text.
std::optional<TcxEditAsFocusedState::LeftText> cxWhereUserLeaves(TcxCustomEdit* edit);

// Runs `show`, which shows the value as a field without the focus shows it, and remembers where
// the user left the caret and the selection (`left`, taken by cxWhereUserLeaves before the text
// was judged): a text given afterwards without the focus goes there, on the same characters of
// the text the value gives the focused field, also where the field shows another text meanwhile
// (a currency's symbol and decimals).
void cxShowLeavingEditor(TcxCustomEdit* edit, const std::optional<TcxEditAsFocusedState::LeftText>& left,
                         const std::function<void()>& show);

// Whether the input method may still commit, late, to the editor's field a word composed there
// before the focus left it: the word belongs to what the editor edited then, and a host keeps the
// editor for it instead of opening it on something else.
bool cxAwaitsLateWord(const TcxCustomEdit* edit);

} // namespace cx
