// A text given to an editor without the focus: it goes into the text the user edits, is judged as
// leaving the editor judges it, and is the value; what the editor keeps of it meanwhile is its own
// (TcxCustomEdit::EditAsFocused).
#include "toolkit/editors/cxEditAsFocused.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/LateCommit.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxOneChange.h"
#include "toolkit/editors/cxTextEdit.h"

namespace cx {

namespace {

// A position in one text of a value at the same characters of another text of it: the characters
// that only one of them holds (a currency's symbol, a group separator, a padding zero) are passed
// over. The ends stay the ends.
int SamePosition(const std::u16string& from, const std::u16string& to, int pos)
{
    if (from == to)
        return pos;
    if (pos <= 0)
        return 0;
    if (pos >= int(from.size()))
        return int(to.size());
    std::size_t j = 0;
    for (int i = 0; i < pos && j < to.size(); ++i)
        if (from[std::size_t(i)] == to[j])
            ++j;
    return int(j);
}

TCustomEdit* FieldOf(TcxCustomTextEdit* edit)
{
    auto* field = edit->InnerEdit() ? dynamic_cast<TCustomEdit*>(edit->InnerEdit()->GetControl()) : nullptr;
    return field && field->HandleAllocated() && field->Box() ? field : nullptr;
}

void SelectionOf(TCustomEdit* field, int& anchor, int& caret)
{
    int start = 0, end = 0;
    field->Box()->GetSelection(start, end);
    caret = field->Box()->CaretIndex();
    anchor = caret == start ? end : start;
}

const TcxGivenText* GivenTextOf(const TcxCustomEdit* edit)
{
    const TcxEditAsFocusedState* state = edit->EditAsFocused();
    return state && state->Given ? &*state->Given : nullptr;
}

void ForgetGivenText(TcxCustomEdit* edit)
{
    if (static_cast<const TcxCustomEdit*>(edit)->EditAsFocused())
        edit->EditAsFocused().Given.reset();
}

// The editor's text is changed as the focused editor's while the scope stands, or until End. The
// change's handlers may free the editor: the scope then leaves it alone.
class TcxEditedAsFocusedScope {
public:
    explicit TcxEditedAsFocusedScope(TcxCustomEdit* edit) : edit_(edit), alive_(edit) { edit->EditAsFocused().Editing = true; }
    ~TcxEditedAsFocusedScope() { End(); }
    TcxEditedAsFocusedScope(const TcxEditedAsFocusedScope&) = delete;
    TcxEditedAsFocusedScope& operator=(const TcxEditedAsFocusedScope&) = delete;
    void End()
    {
        if (alive_)
            edit_->EditAsFocused().Editing = false;
    }

private:
    TcxCustomEdit* edit_;
    vcl::Alive alive_;
};

} // namespace

void cxTakeTextWithoutFocus(TcxCustomTextEdit* edit)
{
    if (edit->IsEditFocused() || edit->IsDestroying() || !edit->ModifiedAfterEnter())
        return;
    // Judged as leaving judges it, not as the user's change (whichever road called for it), and
    // without a word: the user is elsewhere now.
    TcxUserChangeScope judged(edit, false);
    const vcl::Alive alive(edit);   // the validation, value-changed and post handlers may free it
    edit->LockChangeEvents(true);
    const vcl::UndoScope unlock(alive, [edit] { edit->LockChangeEvents(false); });
    if (!edit->ValidateEdit(false) || !alive)
        return;
    // An editor in place posts to its host, which puts the value where the editor edited it (the
    // host's edit may have ended already: the word came after the focus left, and the host left
    // its post event to the place it edited); a stand-alone one stores it through its binding.
    if (edit->IsInplace() ? edit->OnPostEditValue.Assigned() : edit->CanPostEditValue())
        edit->InternalPostEditValue(false);
}

std::optional<TcxEditAsFocusedState::LeftText> cxWhereUserLeaves(TcxCustomEdit* edit)
{
    auto* textEdit = dynamic_cast<TcxCustomTextEdit*>(edit);
    TCustomEdit* field = textEdit ? FieldOf(textEdit) : nullptr;
    if (!field)
        return std::nullopt;
    TcxEditAsFocusedState::LeftText left;
    left.Text = field->Box()->Text();
    SelectionOf(field, left.Anchor, left.Caret);
    return left;
}

void cxShowLeavingEditor(TcxCustomEdit* edit, const std::optional<TcxEditAsFocusedState::LeftText>& left,
                         const std::function<void()>& show)
{
    const vcl::Alive alive(edit);   // the display value's change handlers may free it
    show();
    if (!alive)
        return;
    auto* textEdit = dynamic_cast<TcxCustomTextEdit*>(edit);
    TCustomEdit* field = textEdit ? FieldOf(textEdit) : nullptr;
    TcxEditAsFocusedState::LeftText remembered = left ? *left : TcxEditAsFocusedState::LeftText();
    if (field) {
        remembered.Shown = field->Box()->Text();
        SelectionOf(field, remembered.ShownAnchor, remembered.ShownCaret);
    }
    // Nothing to remember where the field keeps the text and the selection as the user left them.
    if (!left || !field ||
        (remembered.Shown == left->Text && remembered.ShownAnchor == left->Anchor && remembered.ShownCaret == left->Caret)) {
        if (static_cast<const TcxCustomEdit*>(edit)->EditAsFocused())
            edit->EditAsFocused().Left.reset();
        return;
    }
    edit->EditAsFocused().Left = std::move(remembered);
}

bool cxAwaitsLateWord(const TcxCustomEdit* edit)
{
    TWinControl* field = edit->InnerEdit() ? edit->InnerEdit()->GetControl() : nullptr;
    return field && field->HandleAllocated() && vcl::input::CommitOwed(field->Handle());
}

bool cxEditedAsFocused(const TcxCustomEdit* edit)
{
    const TcxEditAsFocusedState* state = edit->EditAsFocused();
    return state && state->Editing;
}

bool cxTakeBackGivenText(TcxCustomEdit* edit, const std::function<void()>& showValue)
{
    auto* textEdit = dynamic_cast<TcxCustomTextEdit*>(edit);
    TCustomEdit* field = textEdit ? FieldOf(textEdit) : nullptr;
    const TcxGivenText* found = GivenTextOf(edit);
    if (!found || !field || field->Box()->Text() != found->Shown) {
        ForgetGivenText(edit);
        showValue();
        return false;
    }
    const TcxGivenText given = *found;
    ForgetGivenText(edit);
    if (!given.Read)
        return true;
    showValue();
    // The text given was taken as the value and stands: it is the last change, one step to undo
    // back to the text the user edited before it.
    if (VarToStr(edit->EditValue()) == given.Value && (field = FieldOf(textEdit)))
        field->Box()->MakeOneStepFrom(given.Before);
    return false;
}

void cxEditAsFocused(TcxCustomTextEdit* edit, const std::function<void()>& give)
{
    if (cxEditedAsFocused(edit) || edit->IsEditFocused() || edit->IsDestroying()) {
        give();
        return;
    }
    const vcl::Alive alive(edit);   // the editing, change and post handlers may free it
    TcxEditedAsFocusedScope asFocused(edit);
    // The text the user edits goes into the field, the selection on the same characters. Where no
    // field shows a text (the program's call before the editor stands on a form, or an editor
    // taken off its form when its edit ended) it is the value's focused text all the same, the
    // caret at its start as a new field has it, or all of it selected where the program selected
    // all of the text shown: the kind's own rule then judges the text given, whole (there is no
    // field to type it into).
    TCustomEdit* field = FieldOf(edit);
    if (!field) {
        const bool allSelected = edit->InnerTextEdit() && edit->InnerTextEdit()->AllSelectedWithoutWindow();
        edit->SynchronizeDisplayValue();
        if (!alive)
            return;
        if (allSelected)
            edit->InnerTextEdit()->SelectAll();
    } else {
        const std::u16string shown = field->Box()->Text();
        int anchor = 0, caret = 0;
        SelectionOf(field, anchor, caret);
        const TcxGivenText* given = GivenTextOf(edit);
        if (given && given->Shown == shown && given->Value == VarToStr(edit->EditValue())) {
            if (given->Text != shown) {
                const std::u16string text = given->Text;
                const int a = given->Anchor, c = given->Caret;
                edit->SaveModified();
                edit->DataBinding()->SetDisplayValue(Variant(Utf16ToUtf8(text)));
                edit->RestoreModified();
                if (!(field = FieldOf(edit)))
                    return;
                field->Box()->SetSelection(a, c);
            }
        } else {
            edit->SynchronizeDisplayValue();
            if (!(field = FieldOf(edit)))
                return;
            const std::u16string text = field->Box()->Text();
            // Where the user left it, while nothing moved the caret since: on the same characters
            // of the value's text (the user's own text may have been judged into another form).
            const TcxEditAsFocusedState* state = static_cast<const TcxCustomEdit*>(edit)->EditAsFocused();
            const auto* left = state && state->Left ? &*state->Left : nullptr;
            if (left && left->Shown == shown && left->ShownAnchor == anchor && left->ShownCaret == caret)
                field->Box()->SetSelection(SamePosition(left->Text, text, left->Anchor),
                                           SamePosition(left->Text, text, left->Caret));
            else if (text != shown)
                field->Box()->SetSelection(SamePosition(shown, text, anchor), SamePosition(shown, text, caret));
        }
    }
    const auto editedText = [edit] {
        TCustomEdit* f = FieldOf(edit);
        return f ? f->Box()->Text() : Utf8ToUtf16(edit->Text());
    };
    const std::u16string before = editedText();
    const TcxGivenText* earlier = GivenTextOf(edit);
    const std::u16string undoneTo = earlier && earlier->Text == before ? earlier->Before : before;
    give();
    if (!alive)
        return;
    // A change the kind made by typing (a mask) marks the editor as the user's change does.
    if (editedText() != before)
        edit->SetModifiedAfterEnter(true);
    // Remembered before it is judged: judging shows the value's own text.
    TcxGivenText given;
    given.Before = undoneTo;
    given.Text = editedText();
    if ((field = FieldOf(edit)))
        SelectionOf(field, given.Anchor, given.Caret);
    cxTakeTextWithoutFocus(edit);
    if (!alive)
        return;
    asFocused.End();
    given.Read = !edit->ModifiedAfterEnter() || edit->EditValidated();
    if (given.Read) {
        // Shown as a field without the focus shows the value.
        edit->SetModifiedAfterEnterValue(false);
        edit->SynchronizeDisplayValue();
        edit->UpdateDrawValue();
    }
    // What a field shows is remembered for the words that may follow; without one there is none.
    if (!alive || !(field = FieldOf(edit)))
        return;
    given.Shown = field->Box()->Text();
    given.Value = VarToStr(edit->EditValue());
    edit->EditAsFocused().Given = std::move(given);
}

} // namespace cx
