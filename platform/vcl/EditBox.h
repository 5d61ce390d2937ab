#pragma once
// The Qt editor inside an edit control's peer, as the control's default handling sees it: a
// QLineEdit for one line, a QPlainTextEdit for a memo. Positions are the system's (UTF-16 units;
// in a memo a line break is CR LF and counts two). The box never changes the text on its own:
// Qt's keys, mouse and input-method events go to the peer (and so through the messages first);
// the control calls the Forward functions from its default handling.
#include "platform/vcl/Messages.h"
#include "platform/rtl/Types.h"

#include <string>

class QWidget;
class QKeyEvent;
class QMouseEvent;
class QFont;
class QColor;

namespace vcl {

class EditBox {
public:
    virtual ~EditBox() = default;
    virtual QWidget* Widget() = 0;

    virtual std::u16string Text() const = 0;
    // Sets the text and forgets the undo history.
    virtual void SetText(const std::u16string& s) = 0;
    virtual int Length() const { return int(Text().size()); }
    virtual void GetSelection(int& start, int& end) const = 0;
    // end < 0 is the end of the text; start < 0 removes the selection (the caret stays).
    virtual void SetSelection(int start, int end) = 0;
    // Replaces the selection; undoable: as an operation of its own (a paste, a cut, a text the
    // program replaces), or joined to the typing before it (a typed character).
    virtual void ReplaceSelection(const std::u16string& s, bool ownStep) = 0;
    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
    // Remakes the history as the one replacement that turns `before` into the text now: one step
    // to undo, back to `before` (the part replaced comes back selected). A `before` equal to the
    // text now makes the step that gives the whole text over itself: its undo shows that same text.
    // The text, the selection and the view (what is scrolled into sight) stay as they are.
    virtual void MakeOneStepFrom(const std::u16string& before) = 0;
    // How many writes the text has had (set, replaced, typed into, undone), counted whether or not
    // a write leaves it as it was: a change that wrote has a step to make even when it ends at the
    // text it started from, where one that only moved the caret has none.
    virtual unsigned Writes() const = 0;
    // Whether the history holds steps of the box's own making: writes since the history was last
    // made whole (MakeOneStepFrom) or forgotten (SetText, ClearUndo). Undone, they show the texts
    // a change had half way; a history made whole, or forgotten, shows none.
    virtual bool HasInnerSteps() const = 0;
    virtual void ClearUndo() = 0;
    virtual void SetReadOnly(bool v) = 0;
    virtual void SetPassword(char16_t c) = 0;
    virtual void SetFrame(bool v) = 0;
    virtual void SetAlignment(int esAlign) = 0;
    virtual void SetMargins(int left, int right) = 0;
    virtual void SetLook(const QFont& font, const QColor& text, const QColor& base) = 0;
    // False paints the selection as plain text (an edit without the focus hides it unless
    // ES_NOHIDESEL); it stays selected.
    virtual void ShowSelection(bool shown) = 0;

    // Lines: the line of a position, the first position of a line, a line's length.
    virtual int LineCount() const { return 1; }
    virtual int LineFromChar(int) const { return 0; }
    virtual int LineIndex(int line) const { return line == 0 ? 0 : -1; }
    virtual int LineLength(int) const { return Length(); }
    virtual int FirstVisibleLine() const = 0;
    virtual void ScrollLines(int) {}
    virtual void ScrollCaret() = 0;
    // The position nearest a client point, and a position's client point (x, y of its top left).
    virtual int CharFromPos(const TPoint& p) const = 0;
    virtual TPoint PosFromChar(int pos) const = 0;
    virtual TRect CaretRect() const = 0;
    // The caret's position (the moving end of a selection).
    virtual int CaretIndex() const
    {
        int start = 0, end = 0;
        GetSelection(start, end);
        return end;
    }

    // Default handling of input that went through the messages.
    virtual void ForwardKey(QKeyEvent* e) = 0;
    virtual void ForwardMouse(QMouseEvent* e) = 0;
    // Shows the text an input method is composing at the start of the selection; an empty text
    // ends the composition. The text and the selection are never changed by it: the selection is
    // set aside while the composition shows and comes back, anchor and caret, when it ends (only
    // what the input method commits, typed as characters, changes the text).
    virtual void ShowComposition(const std::u16string& text) = 0;
};

} // namespace vcl
