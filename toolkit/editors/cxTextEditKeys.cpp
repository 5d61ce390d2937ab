// The text editor's keyboard: key-down and key-press handling, incremental search and completion
// from the lookup items, the choice of an item by key, wheel or ItemIndex, digit grouping while
// typing; and the lookup data those work on.
#include "toolkit/editors/cxTextEdit.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"

#include <cstdlib>

namespace cx {

namespace {
// Counts UTF-16 units, not characters; a count past the end gives the whole string.
std::u16string Head(const std::u16string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
} // namespace

// ---- lookup data -------------------------------------------------------------------------------

TcxCustomTextEditProperties* TcxCustomTextEditLookupData::ActiveProperties() { return owner_->ActiveProperties(); }

// An index outside the list, -1 included, gives an empty text, so callers can pass the current key
// without checking it first.
void TcxCustomTextEditLookupData::GetItem(int index, std::string& text)
{
    const auto& items = ActiveProperties()->LookupItems();
    text = index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : std::string();
}

int TcxCustomTextEditLookupData::GetItemCount() { return int(ActiveProperties()->LookupItems().size()); }

int TcxCustomTextEditLookupData::ItemNamed(const std::string& text)
{
    return ListItemNamed(GetItemCount(), [this](int i) { return ItemText(i); }, text);
}

std::string TcxCustomTextEditLookupData::ItemText(int index)
{
    std::string text;
    GetItem(index, text);
    return text;
}

// An empty text is a prefix of any item, so it is answered with -1 here instead of matching the
// first one.
int TcxCustomTextEditLookupData::ItemStartedBy(const std::u16string& text)
{
    return text.empty() ? -1 : ListItemStartingWith(GetItemCount(), [this](int i) { return ItemText(i); }, text, 0);
}

bool TcxCustomTextEditLookupData::Find(const std::string& text) { return ItemNamed(text) >= 0; }

bool TcxCustomTextEditLookupData::Locate(std::string& text, std::string& tail, bool next)
{
    return InternalLocate(text, tail, next, false);
}

// Finds an item for the text and makes it current without firing events. With "Apple" found for
// "ap", tail becomes "ple", and in the two list styles text becomes "Ap". Outside MRU mode, exact
// does not narrow the prefix search; it only widens the cases in which a miss clears the current
// key.
bool TcxCustomTextEditLookupData::InternalLocate(std::string& text, std::string& tail, bool next, bool exact)
{
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    const int count = GetItemCount();
    // In MRU mode an exact search accepts whole names only. A miss stores -1, so the list then
    // stands on no item.
    if (count > 0 && exact && ActiveProperties()->MRUMode()) {
        const int i = ItemNamed(text);
        tail.clear();
        InternalSetCurrentKey(i);
        return i >= 0;
    }
    const std::u16string wanted = Utf8ToUtf16(text);
    if (count > 0 && !wanted.empty()) {
        // With next set, the search begins after the list's present item, so that repeating it
        // moves on instead of finding the same item again.
        const int i = ListItemStartingWith(count, [this](int k) { return ItemText(k); }, wanted, next ? listItemIndex_ + 1 : 0);
        if (i >= 0) {
            const std::u16string w = Utf8ToUtf16(ItemText(i));
            // A list whose text must be an item's shows the item's own spelling of what was typed.
            if (style == esFixedList || style == esEditList)
                text = Utf16ToUtf8(Head(w, wanted.size()));
            tail = Utf16ToUtf8(w.substr(wanted.size()));
            InternalSetCurrentKey(i);
            return true;
        }
    }
    tail.clear();
    // A miss in free text leaves no current item. The list styles keep theirs while the user
    // types, so an unmatched key does not lose the item; an exact search clears it, and in an edit
    // list so does an empty text.
    if (style == esEdit || style == esNoEdit || (style == esEditList && (exact || wanted.empty())) ||
        (style == esFixedList && exact))
        InternalSetCurrentKey(-1);
    return false;
}

// Moves the key and the list position together, silently; SetCurrentKey is the one that tells the
// handlers. With 3 items, -1 to 2 are accepted, while -2 or 3 leave both as they were.
void TcxCustomTextEditLookupData::InternalSetCurrentKey(int index)
{
    if (index < -1 || index >= GetItemCount())
        return;
    currentKey_ = index;
    InternalSetItemIndex(index);
}

void TcxCustomTextEditLookupData::DoSelectItem() { (void)vcl::Fire(this, OnSelectItem, this); }

// A null, empty or non-numeric key means no item. A number outside the list is ignored by
// InternalSetCurrentKey, so the old key stays and the call goes on as if the same key had been
// set.
void TcxCustomTextEditLookupData::SetCurrentKey(const Variant& key)
{
    const int old = currentKey_;
    int index = -1;
    try {
        index = key.IsNull() || key.IsEmpty() ? -1 : key.ToInteger();
    } catch (const Exception&) {
        index = -1;
    }
    InternalSetCurrentKey(index);
    // Selecting an item writes the editor's text, which must not start a new lookup from here. The
    // earlier lock state is remembered so that a call made under an outer lock does not release
    // it.
    const bool lockWas = owner_->LookupDataTextChangedLocked();
    owner_->LockLookupDataTextChanged();
    // Choosing the current item again still matters when the user has typed over its text: the key
    // is unchanged, but the selection has to put the item's text back.
    if (currentKey_ == old) {
        std::string item;
        GetItem(currentKey_, item);
        if (currentKey_ >= 0 && owner_->Text() != item)
            DoSelectItem();
    } else {
        (void)vcl::Fire(this, OnCurrentKeyChanged, this);
        DoSelectItem();
    }
    if (!lockWas)
        owner_->UnlockLookupDataTextChanged();
}

// A key that cannot be read as an integer leaves the index at -1, which GetItem turns into an
// empty text.
void TcxCustomTextEditLookupData::GetDisplayText(const Variant& key, std::string& text)
{
    int index = -1;
    try {
        index = key.IsNull() || key.IsEmpty() ? -1 : key.ToInteger();
    } catch (const Exception&) {
    }
    GetItem(index, text);
}

// Brings the list position in line with a text changed elsewhere. Nothing moves if the text
// already names the item the list stands on.
void TcxCustomTextEditLookupData::TextChanged()
{
    if (owner_->IsDestroying())
        return;
    const std::string text = owner_->Text();
    if (listItemIndex_ >= 0 && listItemIndex_ < GetItemCount() && ItemNamed(text) == listItemIndex_)
        return;
    // The search works on a copy, because InternalLocate may respell its argument and the editor's
    // text must not change here.
    std::string t = text, tail;
    InternalLocate(t, tail, false, true);
}

void TcxCustomTextEditLookupData::Go(TcxEditLookupDataGoDirection direction, bool circular)
{
    const int n = GetItemCount();
    if (n == 0)
        return;
    // An open list may have moved its highlight without changing the current key, so the highlight
    // is the starting point if there is one.
    const int index = listItemIndex_ != -1 ? listItemIndex_ : currentKey_;
    const int page = ActiveProperties()->GetDropDownPageRowCount();
    int target = index;
    switch (direction) {
    case egdBegin: target = 0; break;
    case egdEnd: target = n - 1; break;
    // From no item (-1) this goes to the first one; egdPrev from there stays at -1 unless
    // circular.
    case egdNext: target = index < n - 1 ? index + 1 : (circular ? 0 : index); break;
    case egdPrev: target = index - 1 >= 0 ? index - 1 : (circular ? n - 1 : index); break;
    // A page moves by one row less than its size. With 8 rows, index 10 goes up to 3, and index 5
    // would reach -2 and so stops at 0.
    case egdPageUp:
        if (index == -1)
            target = circular ? n - 1 : -1;
        else if (index - page + 1 >= 0)
            target = index - page + 1;
        else
            target = circular && index == 0 ? n - 1 : 0;
        break;
    case egdPageDown: {
        // With no item current, paging down counts as if from the first row: 8 rows give index 7,
        // or the last item of a shorter list.
        const int t = index == -1 ? page - 1 : index + page - 1;
        target = t < n ? t : (circular && index == n - 1 ? 0 : n - 1);
        break;
    }
    }
    // In an open list just the highlight moves, and the text waits for the choice. If the text
    // follows at once and the editor allows the change, or if the list is closed, the item is
    // really selected, with its events.
    if (ListVisible() && !(ActiveProperties()->ImmediateUpdateText() && owner_->DoEditing()))
        InternalSetItemIndex(target);
    else
        SetCurrentKey(Variant(target));
}

// ---- key down ----------------------------------------------------------------------------------

bool TcxCustomTextEdit::ScrollLookup(TcxEditLookupDataGoDirection direction)
{
    // The result says whether the editor still exists. Callers must touch none of its members
    // after a false.
    const vcl::Alive alive(this);
    const int old = lookupData_->CurrentKey();
    {
        lookupScrolling_ = true;
        // The scopes undo in reverse order: clicks are unlocked first, then the held changes are
        // told, and this flag drops last. A change handler therefore still runs with
        // lookupScrolling_ set.
        const vcl::UndoScope scrolled(alive, [this] { lookupScrolling_ = false; });
        LockChangeEvents(true);
        // Tells the held change, whose handler may free the editor.
        const vcl::UndoScope unlockChanges(alive, [this] { LockChangeEvents(false); });
        LockClick(true);
        const vcl::UndoScope unlockClick(alive, [this] { LockClick(false); });
        lookupData_->Go(direction, false);
    }
    if (lookupData_->CurrentKey() != old) {
        DoClick();
        if (CanPostEditValue() && ActiveProperties()->ImmediatePost() && ValidateEdit(true))
            InternalPostEditValue(false);
    }
    return bool(alive);
}

// Setting key to 0 marks it as handled and keeps it from the inner field. The early exits matter:
// once the inherited handling has freed the editor, no member may be read.
void TcxCustomTextEdit::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    // The text of a fixed list cannot be edited in place, so these keys merely end the running
    // search and are reported through DoAfterKeyDown.
    if (style == esFixedList && (key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE) && !IsSpecialKey(key, shift)) {
        SetFindSelection(false);
        DoAfterKeyDown(key, shift);
        key = 0;
        return;
    }
    // The flag tells the field's WM_KEYDOWN branch that the editor dealt with the key itself. It
    // is lowered at the end if the key is left for the field; otherwise it stays up and the field
    // does not call DoAfterKeyDown a second time.
    IcxInnerTextEdit* inner = InnerTextEdit();
    if (inner)
        inner->SetInternalUpdating(true);
    // The inherited handling may clear key, but the Enter and End steps below depend on what was
    // pressed.
    const std::uint16_t received = key;
    const bool hadFindSelection = findSelection_;
    const vcl::Alive alive(this);
    TcxCustomEdit::DoEditKeyDown(key, shift);
    if (!alive) {
        key = 0;
        return;
    }
    if (received == VK_RETURN && hadFindSelection)
        SelectAll();
    if (key != 0) {
        const bool homeEnd = key == VK_HOME || key == VK_END;
        // Home and End walk the list in a fixed list; in the other styles they belong to the
        // caret.
        if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN || (homeEnd && style == esFixedList)) {
            if (lookupData_ && GetScrollLookupDataList(escKeyboard) && !lookupData_->IsEmpty()) {
                TcxEditLookupDataGoDirection d = egdNext;
                const bool ctrl = shift.Contains(ssCtrl);
                switch (key) {
                case VK_PRIOR: d = ctrl ? egdBegin : egdPageUp; break;
                case VK_NEXT: d = ctrl ? egdEnd : egdPageDown; break;
                case VK_END: d = egdEnd; break;
                case VK_HOME: d = egdBegin; break;
                case VK_UP: d = egdPrev; break;
                default: d = egdNext; break;
                }
                // Marked as handled before scrolling, because the method returns at once if a
                // handler frees the editor.
                key = 0;
                if (!ScrollLookup(d))
                    return;
            }
            // When the list did not take the key, a single-line field must not have it either: Up
            // and Down would move its caret sideways.
            if (key != 0 && !homeEnd && inner && !inner->GetMultiLine()) {
                DoAfterKeyDown(key, shift);
                key = 0;
            }
        } else if ((key == VK_LEFT || key == VK_RIGHT) && !shift.Contains(ssShift)) {
            // An arrow without Shift collapses the selection to one of its ends and goes no
            // further. With start 2 and length 3, Right puts the caret at 5 and Left at 2.
            if (inner && inner->GetSelLength() > 0) {
                const int start = inner->GetSelStart();
                const int end = start + inner->GetSelLength();
                inner->SetSelStart(key == VK_RIGHT ? end : start);
                inner->SetSelLength(0);
                key = 0;
            }
            SetFindSelection(false);
        } else if (key == VK_DELETE) {
            // Delete never reaches the field in an edit list, where removing characters could
            // leave a text that is no item's.
            if (style == esEditList) {
                DoAfterKeyDown(key, shift);
                key = 0;
            } else {
                SetFindSelection(false);
            }
        }
    }
    if (received == VK_END && style != esFixedList && inner && inner->GetSelLength() == 0)
        SetFindSelection(false);
    if (key != 0 && inner)
        inner->SetInternalUpdating(false);
}

// ---- key press and incremental search ------------------------------------------------------------

bool TcxCustomTextEdit::IncrementalComplete(std::string& text, bool& found)
{
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    std::string tail;
    // Locate may replace text with the item's spelling, so the length check and the display below
    // use the respelled text.
    found = !text.empty() && lookupData_->Locate(text, tail, false);
    // An item longer than the text may be completes nothing: the text stays as typed and the list
    // stands on no item, as for a text given at once.
    const int maxLength = ActiveProperties()->MaxLength();
    if (found && style == esEdit && maxLength > 0 && int(Utf8ToUtf16(text + tail).size()) > maxLength) {
        // Searching for an empty text is the way to clear the current key in this style: Locate
        // misses and stores -1.
        std::string none;
        lookupData_->Locate(none, tail, false);
        found = false;
    }
    findSelection_ = found;
    // An emptied search blanks the display except in a fixed list, which goes on showing its item.
    if (text.empty()) {
        if (style != esFixedList) {
            DataBinding()->SetDisplayValue(Variant(std::string()));
        }
    } else if (found) {
        // The completed part is left selected so that the next character replaces it. For "ap"
        // completed to "apple", the caret start is 2 and the selection length 3.
        const int caret = int(Utf8ToUtf16(text).size());
        DataBinding()->SetDisplayValue(Variant(text + tail));   // a change handler may free the editor
        if (InnerTextEdit()) {
            InnerTextEdit()->SetSelStart(caret);
            InnerTextEdit()->SetSelLength(int(Utf8ToUtf16(tail).size()));
        }
    }
    UpdateDrawValue();
    return found;
}

bool TcxCustomTextEdit::SearchesItemsAsTyped()
{
    TcxCustomTextEditProperties* p = ActiveProperties();
    const TcxEditEditingStyle style = p->GetEditingStyle();
    return lookupData_ && p->UseLookupData() && p->CanIncrementalSearch() && (style == esEditList || style == esFixedList);
}

// The result says whether the search claims the input, and found whether an item matched. In the
// list styles it claims the input even on a miss, so the caller drops the character. found must be
// false on entry, since it is read before it is first written.
bool TcxCustomTextEdit::SearchItemsFor(const std::u16string& typed, bool& found)
{
    TcxCustomTextEditProperties* p = ActiveProperties();
    const TcxEditEditingStyle style = p->GetEditingStyle();
    IcxInnerTextEdit* inner = InnerTextEdit();
    const std::u16string text = Utf8ToUtf16(InternalGetText());
    const int selStart = inner ? inner->GetSelStart() : 0;
    const int selLength = inner ? inner->GetSelLength() : 0;
    const bool hadFind = findSelection_;
    const bool editList = style == esEditList || style == esFixedList;
    const bool atEnd = selLength == 0 && selStart == int(text.size());
    // In free text, typing in the middle with nothing selected and no completion running is plain
    // insertion, left to the field.
    if (!editList && !atEnd && !hadFind && selLength == 0)
        return false;
    // The search sets the current item itself, so the text it writes must not trigger another
    // lookup. The lock is still held on return; DoEditKeyPress drops it when the next key arrives.
    lookupTextChangeLock_ = true;
    std::u16string s;
    bool done = false;
    // What follows the selection start is dropped. With "ple" selected in "apple", typing "r"
    // searches for "apr".
    if (selLength > 0)
        s = text.substr(0, std::size_t(selStart)) + typed;
    else if (style != esFixedList)
        s = text.substr(0, std::size_t(selStart)) + typed + text.substr(std::size_t(selStart));
    else if (hadFind) {
        // A running search in a fixed list is first extended by the new character; if that finds
        // nothing, the character starts a new search.
        std::string search = Utf16ToUtf8(text + typed);
        done = IncrementalComplete(search, found);
        if (!found)
            s = typed;
    } else
        s = typed;
    if (!done && !found) {
        std::string search = Utf16ToUtf8(s);
        IncrementalComplete(search, found);
        // Without FixedListSelection the typed text gets a last try by itself, so a key can jump
        // to an item that begins with it.
        if (!found && style == esFixedList && !p->FixedListSelection()) {
            std::string alone = Utf16ToUtf8(typed);
            IncrementalComplete(alone, found);
        }
    }
    if (found)
        SetModifiedAfterEnter(true);
    // IncrementalComplete cleared the find state on the miss. It is raised again here because the
    // old text stays, and the next key should continue from it.
    if (!found && editList) {
        if (style == esEditList && !text.empty())
            findSelection_ = true;
        else if (style == esFixedList && p->FixedListSelection() && hadFind)
            findSelection_ = true;
    }
    return found || editList;
}

// Handles a character before the field sees it; a key still non-zero at the end is typed by the
// field. As with key-down, InternalUpdating stays set for a handled key, which stops
// RouteFieldTyping from ending the find selection.
void TcxCustomTextEdit::DoEditKeyPress(char16_t& key)
{
    IcxInnerTextEdit* inner = InnerTextEdit();
    if (inner)
        inner->SetInternalUpdating(true);
    TcxCustomEdit::DoEditKeyPress(key);
    if (key == 0)
        return;
    TcxCustomTextEditProperties* p = ActiveProperties();
    const TcxEditEditingStyle style = p->GetEditingStyle();
    lookupTextChangeLock_ = false;
    TcxUserChangeScope userChange(this, true);
    if (style == esFixedList && !p->FixedListSelection() && key == 8) {
        key = 0;
        SetFindSelection(false);
        return;
    }
    const int oldKey = lookupData_ ? lookupData_->CurrentKey() : -1;
    const bool hadFind = findSelection_;
    bool found = false;
    LockClick(true);
    const std::u16string text = Utf8ToUtf16(InternalGetText());
    const int selStart = inner ? inner->GetSelStart() : 0;
    const int selLength = inner ? inner->GetSelLength() : 0;
    // DoEditing comes last so that the editor is asked for permission only when a search is
    // possible at all.
    const bool editing = lookupData_ && p->CanIncrementalSearch() && DoEditing();
    if (editing) {
        if (key == 8) {
            int start = selStart, length = selLength;
            bool shown = hadFind;
            // With no completion running, an edit list treats everything after the caret as the
            // completed part. In "apple" with the caret at 3, length is 2, and Backspace searches
            // for "ap".
            if (style == esEditList && !text.empty() && !hadFind) {
                length = int(text.size()) - start;
                shown = true;
            }
            if (shown) {
                std::u16string s = text.substr(0, std::size_t(std::max(0, int(text.size()) - length)));
                if (!s.empty()) {
                    std::size_t cut = s.size() - 1;
                    // A low surrogate is removed together with the unit before it, so that no half
                    // character is left.
                    if (cut > 0 && s[cut] >= 0xDC00 && s[cut] <= 0xDFFF)
                        --cut;
                    s.resize(cut);
                }
                (void)start;
                lookupTextChangeLock_ = true;
                std::string search = Utf16ToUtf8(s);
                IncrementalComplete(search, found);
                if (!found && style != esFixedList && !search.empty()) {
                    // Nothing completes the shorter text: it stays as typed.
                    DataBinding()->SetDisplayValue(Variant(search));
                    if (inner)
                        inner->SetSelStart(int(s.size()));
                }
                found = true;   // the key did its work
                SetModifiedAfterEnter(true);
            }
            if (style == esFixedList)
                key = 0;
        } else if (IsTextChar(key)) {
            // The search claimed the character but no item fits, so it is swallowed and the text
            // stays as it was.
            if (SearchItemsFor(std::u16string(1, key), found) && !found)
                key = 0;
        }
    }
    LockClick(false);
    if (lookupData_ && lookupData_->CurrentKey() != oldKey)
        DoClick();
    // The search has already written the text, with this key's effect in it; passing the key on
    // would apply it twice.
    if (found)
        key = 0;
    if (key != 0 && inner)
        inner->SetInternalUpdating(false);
}

// ---- item choice ---------------------------------------------------------------------------------

void TcxCustomTextEdit::HandleSelectItem(TObject*)
{
    if (!lookupData_)
        return;
    std::string text;
    lookupData_->GetDisplayText(lookupData_->GetCurrentKey(), text);
    Variant v;
    PrepareEditValue(Variant(text), v, InternalFocused());
    const bool differs = VarToStr(v) != VarToStr(EditValue());
    // Permission is asked only if the value would really change. On a refusal the old value stays,
    // yet the text is still selected below.
    if (!differs || DoEditing()) {
        // Writing the value must not by itself alter the modified state, so that is saved and
        // restored around it, and then set on purpose for a real difference.
        SaveModified();
        const bool lockWas = lookupTextChangeLock_;
        lookupTextChangeLock_ = true;
        SetInternalEditValue(v);
        lookupTextChangeLock_ = lockWas;
        RestoreModified();
        if (differs)
            SetModifiedAfterEnter(true);
    }
    SelectAll();
    ShortRefreshContainer(false);
}

int TcxCustomTextEdit::ItemIndex() { return lookupData_ ? lookupData_->CurrentKey() : -1; }

// Choosing an item from code gives at most one click, after the key has settled, and leaves the
// editor unmodified. An index outside the list changes nothing and so clicks nothing.
void TcxCustomTextEdit::SetItemIndex(int value)
{
    if (!lookupData_)
        return;
    LockClick(true);
    const int old = ItemIndex();
    lookupData_->SetCurrentKey(Variant(value));
    LockClick(false);
    if (ItemIndex() != old) {
        SetModified(false);
        Click();
    }
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TcxCustomEdit::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    if (!GetScrollLookupDataList(escMouseWheel) || !lookupData_ || lookupData_->IsEmpty() || !HandleMouseWheel(shift))
        return false;
    const int notches = WheelNotches(wheelDelta);
    // Permission is asked again for each notch, since a handler run by the previous step may have
    // changed the state. Turning the wheel up goes to the previous item.
    for (int i = 0; i < std::abs(notches); ++i)
        if (!DoEditing() || !ScrollLookup(notches > 0 ? egdPrev : egdNext))
            break;   // refused, or a handler freed the editor
    return true;
}

// ---- digit grouping -------------------------------------------------------------------------------

void TcxCustomTextEdit::ChangeHandler(TObject* sender)
{
    // The change handlers run here (unlocking fires what was held back) and may free the editor.
    const vcl::Alive alive(this);
    {
        LockChangeEvents(true);
        const vcl::UndoScope unlock(alive, [this] { LockChangeEvents(false); });
        TcxCustomEdit::ChangeHandler(sender);
    }
    if (auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(EditViewInfo()); vi && !vi->IsEditClass)
        UpdateDrawValue();
    if (IsEditFocused() && ActiveProperties()->IsEditValueNumeric() &&
        ActiveProperties()->HasDigitGrouping(displayValueWriting_))
        SeparateDigitGroups();
}

// Rewrites the text with thousand separators and keeps the caret beside the same digit. It returns
// early if the grouping is already right, so a change raised by its own write ends there, and also
// if the text without separators is no number.
void TcxCustomTextEdit::SeparateDigitGroups()
{
    const std::string text = InternalGetText();
    std::string grouped = text;
    InsertThousandSeparator(grouped);
    std::string plain = grouped;
    RemoveThousandSeparator(plain);
    double d = 0;
    if (grouped == text || !rtl::TryStrToFloat(plain, d))
        return;
    const char sep = rtl::FormatSettings().ThousandSeparator;
    const std::u16string old = Utf8ToUtf16(text);
    const int caret = GetCursorPos();
    int count = 0;
    // The caret is remembered as the number of non-separator characters before it, because
    // separators may appear or vanish. With "1234" and the caret at 4, count is 4.
    for (int i = 0; i < caret && i < int(old.size()); ++i)
        if (old[std::size_t(i)] != char16_t(sep))
            ++count;
    SetInternalDisplayValue(Variant(grouped));
    if (count == 0)
        return;
    const std::u16string now = Utf8ToUtf16(grouped);
    int pos = 0, seen = 0;
    // Walks the new text until as many non-separators have passed. In "1,234" a count of 4 gives
    // position 5, while a count of 1 gives 1, just before the separator.
    while (pos < int(now.size()) && seen < count) {
        if (now[std::size_t(pos)] != char16_t(sep))
            ++seen;
        ++pos;
    }
    SetSelection(pos, 0);
}

} // namespace cx
