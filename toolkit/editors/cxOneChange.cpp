// One change of the user's in a text editor's field, and the run of typing that is one step to undo.
#include "toolkit/editors/cxOneChange.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Messages.h"
#include "toolkit/editors/cxTextEdit.h"

namespace cx {

namespace {

vcl::EditBox* BoxOf(TcxCustomTextEdit* edit)
{
    auto* field = edit->InnerEdit() ? dynamic_cast<TCustomEdit*>(edit->InnerEdit()->GetControl()) : nullptr;
    return field && field->HandleAllocated() ? field->Box() : nullptr;
}

unsigned WritesOf(TcxCustomTextEdit* edit)
{
    vcl::EditBox* box = BoxOf(edit);
    return box ? box->Writes() : 0;
}

// Whether a change that started at the text `before`, when the field had had `writes` writes, has
// a step to make. One that wrote nothing (a click, a refused key) has none. One that ends at the
// text it started from has one only when its writes left the field's own inner steps, the texts
// it had half way (a text typed or committed over itself): that step gives the text over itself,
// so its undo shows the text. Writes that left the history made whole or forgotten (the editor
// putting back a text and its step, as a popup closed by Esc does) are no change of the user's:
// the step to undo stays the one before them.
bool MakesAStep(TcxCustomTextEdit* edit, const std::u16string& before, unsigned writes)
{
    vcl::EditBox* box = BoxOf(edit);
    return box && (box->Text() != before || (box->Writes() != writes && box->HasInnerSteps()));
}

} // namespace

bool cxFieldText(TcxCustomTextEdit* edit, std::u16string& text)
{
    vcl::EditBox* box = BoxOf(edit);
    text = box ? box->Text() : std::u16string();
    return box != nullptr;
}

void cxOneStepFrom(TcxCustomTextEdit* edit, const std::u16string& before)
{
    if (vcl::EditBox* box = BoxOf(edit))
        box->MakeOneStepFrom(before);
}

void cxGiveOverItself(TcxCustomTextEdit* edit)
{
    vcl::EditBox* box = BoxOf(edit);
    if (!box)
        return;
    // The box alone is written: the text stays, so the control has no change to be told of, and
    // the change around this one makes the step from the field's writes.
    int start = 0, end = 0;
    box->GetSelection(start, end);
    const std::u16string text = box->Text();
    const int caret = box->CaretIndex();
    const int anchor = caret == start ? end : start;
    box->ReplaceSelection(text.substr(std::size_t(start), std::size_t(end - start)), true);
    box->SetSelection(anchor, caret);
}

bool cxStepUndoesTo(TcxCustomTextEdit* edit, std::u16string& before)
{
    vcl::EditBox* box = BoxOf(edit);
    if (!box || !box->CanUndo())
        return false;
    // The field tells its step only by undoing it: the step is taken back, read, and made again
    // as the field's steps are made (one replacement), with the selection as it was. The box
    // tells the control of none of it.
    const std::u16string now = box->Text();
    const int caret = box->CaretIndex();
    int start = 0, end = 0;
    box->GetSelection(start, end);
    const int anchor = caret == start ? end : start;
    box->Undo();
    before = box->Text();
    box->SetText(now);
    box->SetSelection(anchor, caret);
    box->MakeOneStepFrom(before);
    return true;
}

void cxAsOneChange(TcxCustomTextEdit* edit, const std::function<void()>& change)
{
    std::u16string before;
    const bool hadField = cxFieldText(edit, before);
    const unsigned writes = WritesOf(edit);
    const vcl::Alive alive(edit);   // the handlers of the writes may free the editor
    edit->LockChangeEvents(true);
    const vcl::UndoScope unlock(alive, [edit] { edit->LockChangeEvents(false); });
    change();
    // The characters typed for one paste are one step to undo, as the paste is one action (typed
    // one by one, the field would undo only the last).
    if (hadField && alive && MakesAStep(edit, before, writes))
        cxOneStepFrom(edit, before);
}

bool TcxTypingRun::MarkOf(TcxCustomTextEdit* edit, Mark& mark)
{
    vcl::EditBox* box = BoxOf(edit);
    if (!box)
        return false;
    int start = 0, end = 0;
    box->GetSelection(start, end);
    mark.text = box->Text();
    mark.caret = box->CaretIndex();
    mark.anchor = mark.caret == start ? end : start;
    return true;
}

void TcxTypingRun::Forget()
{
    active_ = false;
    if (depth_ > 0)
        historyKept_ = true;
}

void TcxTypingRun::Change(TcxCustomTextEdit* edit, TcxChangeKind kind, const std::function<void()>& change)
{
    if (depth_ > 0) {
        change();   // part of the outer change
        return;
    }
    const vcl::Alive alive(edit);   // the change's handlers may free the editor
    ++depth_;
    const vcl::UndoScope out(alive, [this] { --depth_; });
    Mark now;
    if (!edit->IsEditFocused() || !MarkOf(edit, now)) {
        // No field the user edits: the change makes its own history.
        active_ = false;
        change();
        return;
    }
    const bool wasActive = active_;
    active_ = false;   // a change that throws ends the run
    historyKept_ = false;
    const unsigned writes = WritesOf(edit);
    change();
    const bool inRun = kind == TcxChangeKind::Typing || kind == TcxChangeKind::DeletingBack;
    const bool joins = wasActive && inRun && kind_ == kind && now == last_;
    Mark after;
    if (historyKept_ || !MarkOf(edit, after))
        return;
    const bool step = MakesAStep(edit, now.text, writes);
    if (kind == TcxChangeKind::Key && !step) {
        // A key that changed no text (a character's own key, which a mask may answer by placing
        // its caret; F4 or Esc, whose popup puts the text and its step back): the run goes on from
        // where the key left the field.
        active_ = wasActive;
        if (active_ && now == last_)
            last_ = after;
        return;
    }
    if (!joins)
        before_ = now.text;
    if (inRun) {
        active_ = true;
        kind_ = kind;
        last_ = after;
    }
    if (step)
        BoxOf(edit)->MakeOneStepFrom(inRun ? before_ : now.text);
}

bool TcxTypingRun::Frame(TcxCustomTextEdit* edit, TMessage& m, bool multiLine,
                         const std::function<void(TMessage&)>& dispatch)
{
    TcxChangeKind kind;
    switch (m.Msg) {
    case WM_CHAR: {
        const auto ch = char16_t(m.WParam);
        if (ch == u'\b')
            kind = TcxChangeKind::DeletingBack;
        else if ((ch >= 0x20 && ch != 0x7F) || (multiLine && (ch == u'\r' || ch == u'\n' || ch == u'\t')))
            kind = TcxChangeKind::Typing;
        else
            return false;   // Ctrl+V, Ctrl+X, Ctrl+Z: the messages they send are the change
        break;
    }
    case WM_KEYDOWN:
        switch (m.WParam) {
        case VK_BACK: kind = TcxChangeKind::DeletingBack; break;
        // A move of the caret ends the run.
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT: kind = TcxChangeKind::Whole; break;
        // Every other key, a character's own included: its character is typed by the WM_CHAR that
        // follows, itself a change of the run.
        default: kind = TcxChangeKind::Key; break;
        }
        break;
    case WM_KEYUP:
        // The menu key's release asks for the field's menu, whose loop runs within it: the items
        // chosen there are changes of their own, as from the menu a right click or Shift+F10 opens,
        // not parts of a change of the key's (which, ended after the menu's loop, could find the
        // run ended under it and leave the item's writes with no step to undo).
        if (m.WParam == VK_APPS)
            return false;
        kind = TcxChangeKind::Key;
        break;
    case WM_IME_COMPOSITION:
        if (!(m.LParam & GCS_RESULTSTR))
            return false;
        // The composition shown ends first: the commit starts where the text and selection are.
        if (vcl::EditBox* box = BoxOf(edit))
            box->ShowComposition({});
        kind = TcxChangeKind::Typing;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_CUT:
    case WM_CLEAR:
    case WM_PASTE: kind = TcxChangeKind::Whole; break;
    case WM_UNDO:
    case EM_UNDO:
    case WM_KILLFOCUS:
        // Undo takes the step back, and an edit the focus leaves is over: the run ends, and a
        // change in progress keeps the history they leave.
        Forget();
        return false;
    case WM_SETTEXT:
        // The program's text forgets the history and ends the run; set within a change of the
        // user's (a kind that writes its answer whole), it is part of that change's step.
        if (depth_ == 0)
            active_ = false;
        return false;
    default: return false;
    }
    if (depth_ > 0)
        return false;
    Change(edit, kind, [&] { dispatch(m); });
    return true;
}

} // namespace cx
