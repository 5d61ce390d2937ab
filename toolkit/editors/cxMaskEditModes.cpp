/*
 * Edits masked text key by key, either under a positional mask or under a regular expression. The
 * positional mode keeps no copy of the text: it reads text and selection from the host at each key
 * and overwrites the editable positions. The expression modes keep the text split at the caret
 * into head_ and tail_, with the automaton standing just after the head. Their key methods first
 * bring that split in line with the control, then change it, then test whether the tail still
 * fits. The extended mode also collects what the automaton adds or removes by itself, so one key
 * may cover several characters.
 */
#include "toolkit/editors/cxMaskEditModes.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Messages.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/editors/cxEditConsts.h"

namespace cx {

// ---- common -----------------------------------------------------------------------------------

TcxMaskEditCustomMode::TcxMaskEditCustomMode(IcxMaskEditHost* host, const TcxMaskModeSettings& settings)
    : host_(host), settings_(settings)
{
}

// A mode that only formats has no host, so the host is tested before anything is asked of it.
void TcxMaskEditCustomMode::BeepOnError()
{
    if (host_ && Settings().BeepOnError)
        host_->Beep();
}

// The selection start is its lower end whichever way it was made, so the caret side decides: start
// 2 and length 3 give a caret at 2 or at 5.
int TcxMaskEditCustomMode::CaretPos()
{
    const int start = host_->GetSelStart();
    return host_->IsCaretAtSelStart() ? start : start + host_->GetSelLength();
}

void TcxMaskEditCustomMode::SynchronizeEditValue()
{
    if (!HasEdit())
        return;
    // Only text the user has changed since entering goes through the mask's formatting; otherwise
    // the properties' own display text is taken as it is.
    const std::u16string text =
        host_->ModifiedAfterEnter() ? GetFormattedText(host_->GetText()) : host_->PrepareDisplayText();
    host_->SetInternalDisplayValue(text);
}

// ---- standard mode ----------------------------------------------------------------------------

void TcxMaskEditStandardMode::Compile(const std::u16string& mask)
{
    mask_ = mask;
    if (!mask.empty())
        standardMask_.Compile(mask);
    else
        standardMask_.Clear();
    // Without an editable control the empty value cannot be written yet, so the flag leaves that
    // to a later UpdateEditValue.
    needUpdateEditValue_ = !HasEdit();
}

std::u16string TcxMaskEditStandardMode::GetFormattedText(const std::u16string& text)
{
    // Format rewrites its argument in place, hence the copy. The first flag is fixed here, while
    // GetUpdatedText takes it from the CharCaseNormal setting.
    std::u16string result = text;
    standardMask_.Format(result, true, true);
    return result;
}

std::u16string TcxMaskEditStandardMode::GetUpdatedText(const std::u16string& text)
{
    std::u16string result = text;
    standardMask_.Format(result, Settings().CharCaseNormal, true);
    // Works on what Format has just left in the same string, so the order of the two calls
    // matters.
    standardMask_.Format2(result);
    return result;
}

bool TcxMaskEditStandardMode::IsCursorBegin()
{
    // Leading literals count as the beginning: with one literal in front, first becomes 1 and both
    // 0 and 1 qualify. A mask of literals alone ends the loop too, as IsLiteralAt is false beyond
    // the mask. A selection of two or more characters qualifies only with the caret at its start.
    int first = 0;
    while (IsLiteralAt(first))
        ++first;
    return host_->GetSelStart() <= first && (host_->GetSelLength() < 2 || host_->IsCaretAtSelStart());
}

bool TcxMaskEditStandardMode::IsFullValidText(const std::u16string& text)
{
    std::u16string copy = text;
    if (standardMask_.IsFullValid(copy))
        return true;
    // With IgnoreMaskBlank an unfilled mask also passes, recognised by comparing the text with
    // what formatting an empty string gives.
    return Settings().IgnoreMaskBlank && text == GetFormattedText(std::u16string());
}

// The caret of this mode is a one-character selection, except at the end of the text.
void TcxMaskEditStandardMode::PutCaret(int pos)
{
    host_->SetSelection(pos, pos < TextLength() ? 1 : 0);
}

// Widens only an empty selection, so a longer one made by the user survives. With an empty mask
// the editor keeps its ordinary caret.
void TcxMaskEditStandardMode::SelectOneChar()
{
    if (host_ && host_->HandleAllocated() && !mask_.empty() && host_->GetSelLength() == 0)
        PutCaret(host_->GetSelStart());
}

void TcxMaskEditStandardMode::LMouseDown()
{
    if (!host_ || !host_->HandleAllocated() || mask_.empty())
        return;
    // With Shift held the press extends from the earlier anchor, so pressAnchor_ must not be set
    // anew.
    if (host_->IsSelecting()) {
        DragFromPress();
        return;
    }
    const int start = host_->GetSelStart(), length = host_->GetSelLength();
    // The anchor is the end opposite the caret: a selection from 2 to 5 with its caret at 2 gives
    // 5, with its caret at 5 gives 2. It must be read before SelectOneChar changes the selection.
    pressAnchor_ = length == 0 || !host_->IsCaretAtSelStart() ? start : start + length;
    SelectOneChar();
}

// A drag selects the characters it went over, from where the press put the caret: the field
// extends its own selection from the far end of the one-character caret the press made, one
// character off to the right, so the selection is anchored at the press again. Over one
// character (or none) it is the one-character caret, as a click there makes it.
void TcxMaskEditStandardMode::DragFromPress()
{
    // With the press at 2, a caret at 5 gives SetSelection(5, -3), which covers 2 to 4 with the
    // caret after them; a caret at 3 is still one character and gives PutCaret(2).
    const int caret = CaretPos();
    if (std::abs(caret - pressAnchor_) <= 1)
        PutCaret(std::min(caret, pressAnchor_));
    else
        host_->SetSelection(caret, pressAnchor_ - caret);
}

// The text itself is not needed, since this mode asks the host for it at each key; only the form
// of the caret has to be restored.
void TcxMaskEditStandardMode::SetText(const std::u16string&)
{
    SelectOneChar();
}

void TcxMaskEditStandardMode::SynchronizeEditValue()
{
    TcxMaskEditCustomMode::SynchronizeEditValue();
    SelectOneChar();
}

// Overwrites the character under the caret and answers false on every path, so the inner edit
// never inserts the character a second time.
bool TcxMaskEditStandardMode::PressSymbol(char16_t& ch)
{
    const int start = host_->GetSelStart();
    if (start >= TextLength() || start >= standardMask_.Count())
        return false;
    if (IsLiteralAt(start)) {
        // Shift may be down for a capital letter, and with the flag set PressRight would return
        // without moving off the literal.
        host_->SetSelecting(false);
        if (host_->GetSelLength() > 1)
            PressDelete();
        PressRight();
        // Tries again from the next editable position: with a literal at 0, a digit typed there is
        // written at 1. The comparison stops the recursion when the caret could not move, and the
        // test at the top stops it at the end of the text.
        return host_->GetSelStart() != start ? PressSymbol(ch) : false;
    }
    // The mask counts positions from 0 and the control from 1, hence start + 1.
    if (!standardMask_.Items(start)->Check(ch) || !host_->IsCharValidForPos(ch, start + 1))
        return false;
    // The control answered true but consumed the character, so nothing is left to write.
    if (ch == 0) {
        BeepOnError();
        return false;
    }
    // The control's check may have moved the caret on (a time zone's digit that can only be the
    // second one): the character goes where the caret is now.
    const int at = host_->GetSelStart();
    // If the control moved the caret onto a literal or outside the mask, the character is dropped
    // rather than written over it.
    if (at != start && !IsEditableAt(at))
        return false;
    // A longer selection is blanked before the text is read below; a copy read earlier would bring
    // the deleted characters back.
    if (host_->GetSelLength() > 1)
        PressDelete();
    std::u16string text = host_->GetText();
    if (text[at] == ch) {
        host_->GiveOverItself();
    } else {
        text[at] = ch;
        host_->SetDisplayText(text);
    }
    PutCaret(at);
    PressRight();
    return false;
}

bool TcxMaskEditStandardMode::PressDelete()
{
    // Deleting never shortens the text: each editable position in the selection gets its blank and
    // literals stay. With literals at 0 and 3 in "(12)", a selection of everything blanks only
    // positions 1 and 2.
    const int start = host_->GetSelStart();
    std::u16string text = host_->GetText();
    // The selection is cut to the text so that the loop cannot index past its end.
    const int end = std::min<int>(start + host_->GetSelLength(), static_cast<int>(text.size()));
    bool changed = false;
    for (int i = start; i < end; ++i) {
        const char16_t blank = GetBlank(i);
        if (blank != 0 && IsEditableAt(i)) {
            text[i] = blank;
            changed = true;
        }
    }
    if (changed)
        host_->SetDisplayText(text);
    PutCaret(start);
    return false;
}

bool TcxMaskEditStandardMode::PressBackSpace()
{
    // Backspace deletes the position before the caret whether or not Shift is held.
    if (host_->GetSelLength() <= 1)
        StepLeft();
    // StepLeft has left a one-character selection on the position it reached, and that is what
    // gets blanked.
    return PressDelete();
}

bool TcxMaskEditStandardMode::PressLeft()
{
    // The one-character caret this mode sets keeps its anchor after the character, so the
    // field's own Shift+Left takes in exactly one more character, as every further one does.
    return host_->IsSelecting() || StepLeft();
}

bool TcxMaskEditStandardMode::StepLeft()
{
    const int start = host_->GetSelStart();
    const int length = host_->GetSelLength();
    // A selection of several characters is not stepped over but collapsed onto its first editable
    // position, or onto its start when it holds only literals.
    if (length >= 2) {
        int pos = start;
        while (pos < start + length && !IsEditableAt(pos))
            ++pos;
        PutCaret(pos < start + length ? pos : start);
        return false;
    }
    // Literals are jumped over: in "12/34" with the slash a literal, the caret goes from 3 to 1.
    // With nothing editable before it the caret stays where it is.
    int pos = start - 1;
    while (pos >= 0 && !IsEditableAt(pos))
        --pos;
    PutCaret(pos >= 0 ? pos : start);
    return false;
}

// A selection that Shift extends to the right starts with the character the caret stands on: the
// one-character caret turns round (anchor before the character, caret after it), and the field's
// own Shift+Right or Shift+End goes on from there.
void TcxMaskEditStandardMode::AnchorBeforeCaretChar()
{
    if (host_->GetSelLength() == 1 && host_->IsCaretAtSelStart())
        host_->SetSelection(host_->GetSelStart() + 1, -1);
}

bool TcxMaskEditStandardMode::PressRight()
{
    const int start = host_->GetSelStart();
    const int length = host_->GetSelLength();
    // Under Shift the selection is the inner edit's work, so only the anchor is prepared here.
    if (host_->IsSelecting()) {
        AnchorBeforeCaretChar();
        return true;
    }
    // Collapses a longer selection onto its last editable position; without one the loop stops at
    // the start.
    if (length >= 2) {
        int pos = start + length - 1;
        while (pos > start && !IsEditableAt(pos))
            --pos;
        PutCaret(pos);
        return false;
    }
    const int textLength = TextLength();
    // In "12/34" the caret goes from 1 over the slash to 3. With no editable position ahead the
    // loop runs to the end of the text, and the minimum below covers a caret that was already
    // there.
    int pos = start + 1;
    while (pos < textLength && !IsEditableAt(pos))
        ++pos;
    PutCaret(std::min(pos, textLength));
    return false;
}

bool TcxMaskEditStandardMode::PressHome()
{
    if (host_->IsSelecting())
        return true;
    PutCaret(0);
    // From the caret just put at 0, PressRight skips all the leading literals at once.
    if (IsLiteralAt(0))
        PressRight();
    return false;
}

bool TcxMaskEditStandardMode::PressEnd()
{
    if (host_->IsSelecting()) {
        AnchorBeforeCaretChar();
        return true;
    }
    host_->SetSelection(TextLength(), 0);
    return false;
}

void TcxMaskEditStandardMode::PrePasteFromClipboard()
{
    // Selects as many characters as will be pasted, so that the paste replaces them instead of
    // pushing the rest along. SetPasteLength must have been called before.
    pasteStart_ = host_->GetSelStart();
    host_->SetSelection(pasteStart_, pasteLength_);
}

void TcxMaskEditStandardMode::AfterPasteFromClipboard()
{
    // The caret goes just behind the pasted characters. Two pasted at 0 in "12/34" lead to 2, a
    // literal, so it moves on to 3.
    const int pos = std::min(pasteStart_ + pasteLength_, TextLength());
    PutCaret(pos);
    if (IsLiteralAt(pos)) {
        host_->SetSelecting(false);
        PressRight();
    }
}

// Writes the empty string at most once after a Compile that set the flag.
void TcxMaskEditStandardMode::UpdateEditValue()
{
    if (!needUpdateEditValue_)
        return;
    if (host_)
        host_->SetEditValue(GetEmptyString());
    needUpdateEditValue_ = false;
}

// ---- regular-expression mode ------------------------------------------------------------------

TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(IcxMaskEditHost* host, const TcxMaskModeSettings& settings)
    : TcxMaskEditCustomMode(host, settings)
{
    regExpr_.CaseInsensitive = settings.CaseInsensitive;
}

void TcxMaskEditRegExprMode::Compile(const std::u16string& mask)
{
    mask_ = mask;
    // Taken again at each compile, because Settings() may by now answer from the host instead of
    // from the constructor's argument.
    regExpr_.CaseInsensitive = Settings().CaseInsensitive;
    if (!mask.empty()) {
        try {
            regExpr_.Compile(mask);
        } catch (const EcxRegExprError& error) {
            // Gathers all the errors of the expression, one to a line, into a single exception of
            // the mask editor's own type.
            std::string message = cxGetResourceString(&scxMaskEditRegExprError);
            for (int i = 0; i < error.Errors.Count(); ++i)
                message += "\r\n" + error.Errors.Items(i).GetFullMessage();
            throw EcxMaskEditError(message);
        }
    }
    needUpdateEditValue_ = !HasEdit();
}

// The character is passed by value: if the automaton rewrites its letter case, the text being
// replayed keeps its own.
void TcxMaskEditRegExprMode::Feed(char16_t ch)
{
    regExpr_.Next(ch);
}

std::u16string TcxMaskEditRegExprMode::GetFormattedText(const std::u16string& text)
{
    if (!regExpr_.IsCompiled())
        return {};
    // Keeps each character the automaton accepts and drops the others: for an expression of two
    // digits "a1b2" gives "12". This runs on the live automaton and leaves it after the last kept
    // character, no longer in step with head_. The extended mode builds on that position, and
    // SynchronizeEditValue replays the text afterwards.
    regExpr_.Reset();
    std::u16string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (IsHighSurrogate(ch) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // A character of two units is kept or dropped whole.
            char16_t low = text[++i];
            if (!regExpr_.Next(ch))
                continue;
            if (regExpr_.Next(low))
                result += {ch, low};
            else
                regExpr_.Prev();
        } else if (!IsSurrogate(ch) && regExpr_.Next(ch)) {
            result += ch;
        }
    }
    return result;
}

bool TcxMaskEditRegExprMode::IsFullValidText(const std::u16string& text)
{
    if (text.empty())
        return true;
    // Checks with an automaton of its own, since the live one has to stay at the caret.
    TcxRegExpr check;
    check.CaseInsensitive = regExpr_.CaseInsensitive;
    try {
        check.Compile(regExpr_.Expression());
    } catch (const EcxEditError&) {
        return false;
    }
    for (char16_t ch : text)
        if (!check.Next(ch))
            return false;
    // Every character was accepted, but the text may be unfinished; that passes only with
    // IgnoreMaskBlank.
    return Settings().IgnoreMaskBlank || check.IsFinal();
}

// Rebuilds head and tail from the control's text when they are lost or a mouse moved the caret.
void TcxMaskEditRegExprMode::CursorCorrection()
{
    const std::u16string text = host_->GetText();
    // The split is still good only if no mouse press came in between, the two parts make up the
    // control's text and the head ends at the caret. Otherwise it is rebuilt.
    if (!((head_.empty() && tail_.empty() && !text.empty()) || mouseAction_ || head_ + tail_ != text ||
          CaretPos() != static_cast<int>(head_.size())))
        return;
    mouseAction_ = false;
    // Starts again with everything in the tail and replays up to the caret: "1234" with the caret
    // at 2 gives the head "12" and the tail "34".
    regExpr_.Reset();
    head_.clear();
    tail_ = text;
    MoveBoundaryTo(std::min<int>(CaretPos(), static_cast<int>(text.size())));
}

void TcxMaskEditRegExprMode::MoveBoundaryTo(int length)
{
    // Each unit moved back costs one Prev and each unit moved forward one Feed, which keeps the
    // automaton just after the head. It must stand there on entry. Only one of the two loops has
    // work to do.
    while (static_cast<int>(head_.size()) > length) {
        regExpr_.Prev();
        tail_.insert(tail_.begin(), head_.back());
        head_.pop_back();
    }
    while (static_cast<int>(head_.size()) < length && !tail_.empty()) {
        Feed(tail_[0]);
        head_ += tail_[0];
        tail_.erase(0, 1);
    }
}

// Whether the tail still fits after the head; the automaton is left where it was.
bool TcxMaskEditRegExprMode::NextTail()
{
    // Only accepted characters are counted, and each is taken back by one Prev. An empty tail
    // fits.
    int fed = 0;
    bool fits = true;
    for (char16_t ch : tail_) {
        if (!regExpr_.Next(ch)) {
            fits = false;
            break;
        }
        ++fed;
    }
    while (fed-- > 0)
        regExpr_.Prev();
    return fits;
}

void TcxMaskEditRegExprMode::ClearTail()
{
    // Cuts at the control's caret and not at the length of the head, because the head may already
    // hold a typed character that the inner edit has yet to insert.
    const int caret = std::min<int>(host_->GetSelStart(), static_cast<int>(host_->GetText().size()));
    const std::u16string kept = host_->GetText().substr(0, caret);
    tail_.clear();
    host_->SetDisplayText(kept);
    host_->SetSelection(static_cast<int>(kept.size()), 0);
}

void TcxMaskEditRegExprMode::DeleteSelection()
{
    // Takes the selection out of the head or tail only; the control still shows it. The removed
    // part is kept in selection_ so that RestoreSelection can undo this when the typed character
    // is refused.
    selection_.clear();
    const int start = host_->GetSelStart();
    const int length = host_->GetSelLength();
    if (length == 0)
        return;
    // With the caret at its left end the selection lies in the tail, which the automaton has not
    // read, so no Prev is needed.
    if (start == static_cast<int>(head_.size())) {
        selection_ = tail_.substr(0, length);
        tail_.erase(0, length);
        // With the caret at its right end the selection lies in the head: "23" selected in "1234"
        // turns the head "123" into "1" and takes two steps back.
        beginCursor_ = true;
    } else if (start + length == static_cast<int>(head_.size())) {
        selection_ = head_.substr(start);
        head_.resize(start);
        for (int i = 0; i < length; ++i)
            regExpr_.Prev();
        beginCursor_ = false;
    }
}

void TcxMaskEditRegExprMode::RestoreSelection()
{
    // Puts the part back on the side it came from; what came out of the head must be fed again as
    // well.
    if (beginCursor_)
        tail_ = selection_ + tail_;
    else
        for (char16_t ch : selection_) {
            Feed(ch);
            head_ += ch;
        }
    selection_.clear();
}

// The field takes a character outside the basic plane only whole, so the expression is asked
// for both halves at once: the first waits here (answering false) until the second comes.
bool TcxMaskEditRegExprMode::TakeHalf(char16_t ch, char16_t& high)
{
    high = 0;
    if (IsHighSurrogate(ch)) {
        pendingHigh_ = ch;
        return false;
    }
    if (IsLowSurrogate(ch)) {
        // The waiting half is used up here, so a second low half in a row finds none and is
        // refused.
        high = pendingHigh_;
        pendingHigh_ = 0;
        return high != 0;
    }
    // Any ordinary character cancels a first half whose second never came.
    pendingHigh_ = 0;
    return true;
}

bool TcxMaskEditRegExprMode::PressSymbol(char16_t& ch)
{
    char16_t high = 0;
    if (!TakeHalf(ch, high))
        return false;
    CursorCorrection();
    const bool hadSelection = host_->GetSelLength() > 0;
    // The selection goes before the character is tried, since the character has to fit in its
    // place.
    DeleteSelection();
    char16_t first = high;
    if (high && !regExpr_.Next(first)) {
        RestoreSelection();
        BeepOnError();
        return false;
    }
    if (!regExpr_.Next(ch)) {
        // Only the second half was refused; the accepted first one has to be undone before the
        // selection returns.
        if (high)
            regExpr_.Prev();
        RestoreSelection();
        BeepOnError();
        return false;
    }
    if (high)
        head_ += first;
    // The head runs ahead of the control here: the inner edit inserts the character only after
    // this method answers true.
    head_ += ch;
    selection_.clear();
    if (high) {
        // Both halves go in together, as one typed character.
        if (!NextTail())
            ClearTail();
        host_->SendOwnChar(first);
        host_->SendOwnChar(ch);
        return false;
    }
    if (NextTail())
        return true;
    ClearTail();
    if (hadSelection) {
        host_->SendOwnKeyDown(VK_DELETE);
        host_->SendOwnChar(ch);
        return false;
    }
    return true;
}

// A selection goes; when what follows no longer fits it goes too, through the given own key.
bool TcxMaskEditRegExprMode::DeleteSelected(Word key)
{
    // For a selection the inner edit can delete by itself, the answer is true and only the split
    // changes here.
    DeleteSelection();
    selection_.clear();
    if (NextTail())
        return true;
    // The own key removes the selected characters first, so that ClearTail then cuts at the caret
    // they leave.
    host_->SendOwnKeyDown(key);
    ClearTail();
    BeepOnError();
    return false;
}

bool TcxMaskEditRegExprMode::PressBackSpace()
{
    CursorCorrection();
    if (host_->GetSelLength() > 0)
        return DeleteSelected(VK_BACK);
    if (head_.empty())
        return true;
    regExpr_.Prev();
    const char16_t last = head_.back();
    head_.pop_back();
    // The tail is cut off behind the caret, while the character before it stays in the control:
    // the true answer lets the inner edit delete that one.
    if (!NextTail()) {
        head_ += last;   // the text still holds it until the inner edit deletes it
        ClearTail();
        head_.pop_back();
    }
    return true;
}

bool TcxMaskEditRegExprMode::PressDelete()
{
    CursorCorrection();
    if (host_->GetSelLength() > 0)
        return DeleteSelected(VK_DELETE);
    if (tail_.empty())
        return true;
    // The automaton has read only the head, so dropping the first character of the tail needs no
    // Prev.
    tail_.erase(0, 1);
    if (!NextTail()) {
        // Nothing after the caret fits any more: the text ends at the caret.
        tail_.clear();
        host_->SetDisplayText(head_);
        host_->SetSelection(static_cast<int>(head_.size()), 0);
        return false;
    }
    return true;
}

bool TcxMaskEditRegExprMode::PressLeft()
{
    // The control's caret has not moved yet, so the split is moved ahead to the place it will
    // take. Should the caret end up elsewhere, the next key's CursorCorrection rebuilds the split.
    CursorCorrection();
    const int start = host_->GetSelStart();
    const int length = host_->GetSelLength();
    const int caret = static_cast<int>(head_.size());
    // Where the inner edit will put the caret.
    MoveBoundaryTo(length > 0 && !host_->IsSelecting() ? start : std::max(caret - 1, 0));
    return true;
}

bool TcxMaskEditRegExprMode::PressRight()
{
    CursorCorrection();
    const int start = host_->GetSelStart();
    const int length = host_->GetSelLength();
    const int caret = static_cast<int>(head_.size());
    const int textLength = caret + static_cast<int>(tail_.size());
    // A selection collapses to its right end; otherwise the caret goes one unit on, at most to the
    // end of the text.
    MoveBoundaryTo(length > 0 && !host_->IsSelecting() ? start + length : std::min(caret + 1, textLength));
    return true;
}

bool TcxMaskEditRegExprMode::PressHome()
{
    CursorCorrection();
    tail_ = head_ + tail_;
    head_.clear();
    // At the start of the text a reset equals taking back every character of the head.
    regExpr_.Reset();
    return true;
}

bool TcxMaskEditRegExprMode::PressEnd()
{
    CursorCorrection();
    MoveBoundaryTo(static_cast<int>(head_.size() + tail_.size()));
    return true;
}

void TcxMaskEditRegExprMode::GotoEnd()
{
    PressEnd();
}

void TcxMaskEditRegExprMode::SetText(const std::u16string& text)
{
    if (!regExpr_.IsCompiled())
        return;
    regExpr_.Reset();
    head_.clear();
    // New text goes wholly into the tail, with the automaton at its start. Only a paste moves the
    // boundary: 3 units pasted at 2 give a head of 5.
    tail_ = text;
    if (pasteLength_ > 0 && !text.empty()) {
        MoveBoundaryTo(std::min<int>(pasteStart_ + pasteLength_, static_cast<int>(text.size())));
        // Cleared so that the next text set is not taken for the result of a paste.
        pasteLength_ = 0;
    }
}

void TcxMaskEditRegExprMode::SynchronizeEditValue()
{
    TcxMaskEditCustomMode::SynchronizeEditValue();
    if (!host_ || !regExpr_.IsCompiled())
        return;
    const std::u16string text = host_->GetText();
    host_->SetSelection(static_cast<int>(text.size()), 0);
    // Formatting in the inherited call may have moved the automaton, so the text is replayed from
    // the start; the head then holds all of it, matching the caret at the end.
    regExpr_.Reset();
    head_.clear();
    tail_ = text;
    MoveBoundaryTo(static_cast<int>(text.size()));
}

// ---- extended regular-expression mode ---------------------------------------------------------

TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(IcxMaskEditHost* host, const TcxMaskModeSettings& settings)
    : TcxMaskEditRegExprMode(host, settings)
{
    // The callbacks capture this, so they are tied to this very object. They report only what the
    // automaton adds or removes by itself, not the character passed to Next or the one step Prev
    // takes back.
    regExpr_.OnSymbolUpdate = [this](char16_t ch) { updateText_ += ch; };
    regExpr_.OnSymbolDelete = [this] { ++deletedCount_; };
}

void TcxMaskEditRegExprExMode::Compile(const std::u16string& mask)
{
    TcxMaskEditRegExprMode::Compile(mask);
}

void TcxMaskEditRegExprExMode::StartKey()
{
    // Both results add up over callbacks, so each key has to start them from nothing.
    updateText_.clear();
    deletedCount_ = 0;
}

bool TcxMaskEditRegExprExMode::FeedWithCompletion(char16_t& ch, std::u16string& forced)
{
    updateText_.clear();
    regExpr_.SetUpdateOn(true, false);
    const bool accepted = regExpr_.Next(ch);
    // Completion is switched off again at once, because replaying the text and probing the tail
    // must add nothing. After an accepted character the automaton stands behind the forced ones
    // too, each of which takes one Prev to undo.
    regExpr_.SetUpdateOn(false);
    forced = updateText_;
    return accepted;
}

void TcxMaskEditRegExprExMode::RecheckTail()
{
    // Callers send their own keys first, for ClearTail cuts at the control's caret.
    if (!NextTail())
        ClearTail();
}

std::u16string TcxMaskEditRegExprExMode::GetEmptyString()
{
    if (!regExpr_.IsCompiled())
        return {};
    // Uses an automaton of its own with a local callback, leaving the live one and updateText_
    // alone. Switching updates on at the start makes it report the characters due there.
    TcxRegExpr fresh;
    std::u16string forced;
    fresh.OnSymbolUpdate = [&forced](char16_t ch) { forced += ch; };
    fresh.Compile(regExpr_.Expression());
    fresh.SetUpdateOn(true);
    return forced;
}

std::u16string TcxMaskEditRegExprExMode::GetFormattedText(const std::u16string& text)
{
    std::u16string result = TcxMaskEditRegExprMode::GetFormattedText(text);
    if (!regExpr_.IsCompiled())
        return result;
    // The inherited call left the automaton after the kept text; switching updates on and off
    // there yields the characters that must follow it.
    updateText_.clear();
    regExpr_.SetUpdateOn(true);
    regExpr_.SetUpdateOn(false);
    return result + updateText_;
}

bool TcxMaskEditRegExprExMode::IsFullValidText(const std::u16string& text)
{
    // Text holding just the forced beginning counts as not filled in yet and passes, even where
    // the expression is unfinished.
    return (!text.empty() && text == GetEmptyString()) || TcxMaskEditRegExprMode::IsFullValidText(text);
}

void TcxMaskEditRegExprExMode::UpdateEditValue()
{
    if (!needUpdateEditValue_)
        return;
    if (host_)
        host_->SetEditValue(GetEmptyString());
    needUpdateEditValue_ = false;
}

bool TcxMaskEditRegExprExMode::PressSymbol(char16_t& ch)
{
    // Completion must not come between the halves of a character: the first is fed without it.
    char16_t high = 0;
    if (!TakeHalf(ch, high))
        return false;
    StartKey();
    CursorCorrection();
    const bool fromStart = host_->GetSelStart() == 0 && host_->GetSelLength() > 0;
    DeleteSelection();
    // A selection from the start took the forced leading characters with it: they come back
    // first, and the character is typed after them.
    std::u16string lead;
    if (fromStart && head_.empty()) {
        lead = GetEmptyString();
        // Nothing has to be put back when the remaining tail still begins with those characters.
        if (tail_.compare(0, lead.size(), lead) == 0)
            lead.clear();
        for (char16_t c : lead)
            Feed(c);
    }
    std::u16string typed = lead;
    char16_t first = high;
    bool accepted = !high || regExpr_.Next(first);
    if (high && accepted)
        typed += first;
    std::u16string forced;
    if (accepted && !FeedWithCompletion(ch, forced)) {
        accepted = false;
        if (high)
            regExpr_.Prev();
    }
    if (!accepted) {
        // Undone in reverse order: the first half above, then the leading characters, and the
        // selection last, since putting it back may feed the automaton again.
        for (std::size_t i = 0; i < lead.size(); ++i)
            regExpr_.Prev();
        RestoreSelection();
        BeepOnError();
        return false;
    }
    selection_.clear();
    typed += ch + forced;
    head_ += typed;
    // The control still has its selection, so the first character sent goes over it. With "("
    // forced and "(12" selected, typing 5 sends "(" and then 5.
    for (char16_t c : typed)
        host_->SendOwnChar(c);
    RecheckTail();
    return false;
}

bool TcxMaskEditRegExprExMode::PressBackSpace()
{
    StartKey();
    CursorCorrection();
    if (host_->GetSelLength() > 0)
        return TcxMaskEditRegExprMode::PressBackSpace();
    // Only characters the expression forced stand before the caret: nothing typed to take back.
    if (head_.size() <= GetEmptyString().size() && head_ == GetEmptyString().substr(0, head_.size())) {
        BeepOnError();
        return false;
    }
    regExpr_.SetUpdateOn(true, false);
    regExpr_.Prev();
    regExpr_.SetUpdateOn(false);
    // The callback counts the forced characters that went, and the one added is the character Prev
    // itself took back: one reported deletion means two characters and two Backspace keys.
    const int count = std::min<int>(deletedCount_ + 1, static_cast<int>(head_.size()));
    head_.resize(head_.size() - count);
    for (int i = 0; i < count; ++i)
        host_->SendOwnKeyDown(VK_BACK);
    RecheckTail();
    return false;
}

bool TcxMaskEditRegExprExMode::PressDelete()
{
    StartKey();
    CursorCorrection();
    if (host_->GetSelLength() > 0 || tail_.empty())
        return TcxMaskEditRegExprMode::PressDelete();
    char16_t ch = tail_[0];
    std::u16string forced;
    std::size_t count = 1;
    // Feeds the character only to learn what it forces. If the tail goes on with just that, it is
    // deleted too: with "-" forced after the 2, the tail "2-34" becomes "34".
    if (FeedWithCompletion(ch, forced)) {
        if (tail_.compare(1, forced.size(), forced) == 0)
            count += forced.size();
        // One step more than there are forced characters, for the probed character itself; the
        // automaton is back at the caret.
        for (std::size_t i = 0; i <= forced.size(); ++i)
            regExpr_.Prev();
    }
    tail_.erase(0, count);
    for (std::size_t i = 0; i < count; ++i)
        host_->SendOwnKeyDown(VK_DELETE);
    RecheckTail();
    return false;
}

bool TcxMaskEditRegExprExMode::PressLeft()
{
    StartKey();
    CursorCorrection();
    // A selection, Shift or the start of the text needs no jump over forced characters, so the
    // inherited step is enough.
    if (host_->GetSelLength() > 0 || host_->IsSelecting() || head_.empty())
        return TcxMaskEditRegExprMode::PressLeft();
    regExpr_.SetUpdateOn(true, false);
    regExpr_.Prev();
    regExpr_.SetUpdateOn(false);
    const int count = std::min<int>(deletedCount_ + 1, static_cast<int>(head_.size()));
    // Forced characters are crossed together with the one that caused them: from behind "12-" the
    // caret goes to behind the 1.
    tail_.insert(0, head_.substr(head_.size() - count));
    head_.resize(head_.size() - count);
    host_->SetSelection(static_cast<int>(head_.size()), 0);
    return false;
}

bool TcxMaskEditRegExprExMode::PressRight()
{
    StartKey();
    CursorCorrection();
    if (host_->GetSelLength() > 0 || host_->IsSelecting() || tail_.empty())
        return TcxMaskEditRegExprMode::PressRight();
    char16_t ch = tail_[0];
    std::u16string forced;
    std::size_t count = 1;
    if (FeedWithCompletion(ch, forced)) {
        std::size_t matched = 0;
        // Only forced characters that really stand in the text may be crossed. The rest are taken
        // back below, so with three forced and one matching there are two steps back and the caret
        // moves by two.
        while (matched < forced.size() && matched + 1 < tail_.size() && tail_[matched + 1] == forced[matched])
            ++matched;
        for (std::size_t i = matched; i < forced.size(); ++i)
            regExpr_.Prev();
        count += matched;
    }
    head_ += tail_.substr(0, count);
    tail_.erase(0, count);
    host_->SetSelection(static_cast<int>(head_.size()), 0);
    return false;
}

} // namespace cx
