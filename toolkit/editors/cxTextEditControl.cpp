// The text editor control: value and display synchronisation, selection and replacing it, the
// clipboard through validation, text messages, properties changes and the inner edit's place.
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/editors/cxEditAsFocused.h"
#include "toolkit/editors/cxOneChange.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/data/cxVariants.h"

namespace cx {

namespace {
TcxEditClasses TextEditClasses()
{
    TcxEditClasses c;
    c.Properties = TcxCustomEditPropertiesClass::Of<TcxCustomTextEditProperties>();
    c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
    return c;
}

TcxEditClasses PublishedTextEditClasses()
{
    TcxEditClasses c = TextEditClasses();
    c.Properties = TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>();
    return c;
}

// The editor's field while it has a window and its Qt editor: none before the editor stands on a
// form.
TCustomEdit* FieldWithWindow(TcxCustomTextEdit* edit)
{
    auto* field = edit->InnerEdit() ? dynamic_cast<TCustomEdit*>(edit->InnerEdit()->GetControl()) : nullptr;
    return field && field->HandleAllocated() && field->Box() ? field : nullptr;
}

// The field of an editor that paints its text itself (a fixed list: the field keeps the focus and
// the keys but shows nothing), when the point (in the editor's client coordinates) is on that
// text and not on a button: a click there is the user's click on the field.
TCustomEdit* FieldUnderPaintedText(TcxCustomTextEdit* edit, const TPoint& p)
{
    TCustomEdit* field = FieldWithWindow(edit);
    if (!field || edit->IsEditClass() || edit->ButtonVisibleIndexAt(p) != -1)
        return nullptr;
    return field;
}

// Whether a text given to an editor nobody is typing in (no focus, or no window yet) may become
// its value at once: the whole text the field would hold after it is judged as the program's Text
// judges a text (ReadWholeText, the reading a paste of it meets by the time the focus leaves). A
// refused one changes neither the value nor the text, and nothing is said: no user is there.
bool ReadsAsWholeText(TcxCustomTextEdit* edit, const std::string& newText)
{
    return newText.empty() || edit->ReadWholeText(Utf8ToUtf16(newText)).has_value();
}
} // namespace

// ---- construction -------------------------------------------------------------------------------

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* owner, bool isInplace)
    : TcxCustomEdit(owner, isInplace, TextEditClasses())
{
    Construct();
}

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomEdit(owner, isInplace, classes)
{
    Construct();
}

TcxTextEdit::TcxTextEdit(TComponent* owner, bool isInplace)
    : TcxCustomTextEdit(owner, isInplace, PublishedTextEditClasses())
{
}

void TcxCustomTextEdit::Initialize() { TcxCustomEdit::Initialize(); }

void TcxCustomTextEdit::Construct()
{
    // The base constructor ran the framework's set-up with the base view classes; the kind's own
    // view info and content offsets replace them, then the kind's own part follows.
    RecreateStylesAndViewInfo();
    if (auto* vi = EditViewInfo())
        vi->Edit = this;
    InitContentParams();
    BeepOnEnter = true;
    findSelection_ = false;
    if (IcxInnerTextEdit* inner = InnerTextEdit()) {
        inner->GetControl()->SetColor(clWindow);
        inner->SetOnSelChange(TNotifyEvent(this, &TcxCustomTextEdit::SelChange));
    }
    SetBounds(Left(), Top(), 121, 21);
    if (TcxCustomTextEditLookupDataClass lookupClass = ActiveProperties()->GetLookupDataClass()) {
        lookupData_ = lookupClass.Create(this);
        lookupData_->OnSelectItem = TNotifyEvent(this, &TcxCustomTextEdit::HandleSelectItem);
    }
    if (TcxFormatController* fc = cxFormatController())
        fc->AddListener(this);
    PropertiesChanged(Properties());
}

TcxCustomTextEdit::~TcxCustomTextEdit()
{
    if (ChangeEventsCatcher())
        BeforeDestruction();
}

void TcxCustomTextEdit::BeforeDestruction()
{
    if (ChangeEventsCatcher()) {
        // The text stays answerable to WM_GETTEXT once the properties are gone.
        if (Properties())
            savedText_ = InternalGetText();
        if (TcxFormatController* fc = cxFormatController())
            fc->RemoveListener(this);
        FreeAndNil(lookupData_);
    }
    TcxCustomEdit::BeforeDestruction();
}

TcxCustomInnerTextEdit* TcxCustomTextEdit::InnerTextEditControl() const
{
    return InnerEdit() ? dynamic_cast<TcxCustomInnerTextEdit*>(InnerEdit()->GetControl()) : nullptr;
}

void TcxCustomTextEdit::FormatChanged()
{
    ActiveProperties()->Changed();
    SynchronizeDisplayValue();
}

// ---- kind ---------------------------------------------------------------------------------------

TcxContainerViewInfoClass TcxCustomTextEdit::GetViewInfoClass() const
{
    return TcxContainerViewInfoClass::Of<TcxCustomTextEditViewInfo>();
}

TcxCustomEditViewData* TcxCustomTextEdit::CreateViewData()
{
    TcxCustomEditViewData* viewData = ActiveProperties()->CreateViewData(GetEditActiveStyle(), IsInplace());
    viewData->Edit = PropertiesChangeLocked() ? nullptr : this;
    InitializeViewData(viewData);
    return viewData;
}

bool TcxCustomTextEdit::IsEditClass() const
{
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    return (style == esEdit || style == esEditList) && !PropertiesChangeLocked() && !IsDesigning();
}

bool TcxCustomTextEdit::InternalDoEditing() { return ActiveProperties()->GetEditingStyle() != esNoEdit; }

bool TcxCustomTextEdit::CanKeyDownModifyEdit(std::uint16_t key, TShiftState shift)
{
    if (TcxCustomEdit::CanKeyDownModifyEdit(key, shift) || key == VK_DELETE)
        return true;
    if (lookupData_ && !lookupData_->IsEmpty() && GetScrollLookupDataList(escKeyboard)) {
        if (key == VK_PRIOR || key == VK_NEXT)
            return true;
        if ((key == VK_UP || key == VK_DOWN) && !shift.Contains(ssAlt))
            return true;
    }
    return false;
}

bool TcxCustomTextEdit::CanKeyPressModifyEdit(char16_t key)
{
    return key == 8 || key == 22 || key == 24 || IsTextChar(key);
}

bool TcxCustomTextEdit::IsValidChar(char16_t key)
{
    return TcxCustomEdit::IsValidChar(key) || ActiveProperties()->ValidChars().find(key) != std::u16string::npos;
}

void TcxCustomTextEdit::FillSizeProperties(TcxEditSizeProperties& sizeProperties)
{
    sizeProperties = DefaultcxEditSizeProperties;
    sizeProperties.MaxLineCount = 1;
}

// ---- selection ----------------------------------------------------------------------------------

namespace {
bool HidesSelection(TcxCustomTextEdit* e)
{
    const TcxEditEditingStyle style = e->ActiveProperties()->GetEditingStyle();
    return style == esNoEdit || (style == esFixedList && !e->FindSelection());
}
} // namespace

int TcxCustomTextEdit::SelStart() { return HidesSelection(this) || !InnerTextEdit() ? 0 : InnerTextEdit()->GetSelStart(); }

int TcxCustomTextEdit::SelLength()
{
    return HidesSelection(this) || !InnerTextEdit() ? 0 : InnerTextEdit()->GetSelLength();
}

std::u16string TcxCustomTextEdit::TextWithoutSelection(std::size_t* start)
{
    std::u16string text = Utf8ToUtf16(Text());
    const std::size_t from = std::min<std::size_t>(std::size_t(std::max(SelStart(), 0)), text.size());
    const std::size_t length = std::min<std::size_t>(std::size_t(std::max(SelLength(), 0)), text.size() - from);
    text.erase(from, length);
    if (start)
        *start = from;
    return text;
}

std::string TcxCustomTextEdit::SelText()
{
    return HidesSelection(this) || !InnerTextEdit() ? std::string() : InnerTextEdit()->GetSelText();
}

void TcxCustomTextEdit::SetSelStart(int value)
{
    if (ActiveProperties()->GetEditingStyle() != esNoEdit && InnerTextEdit())
        InnerTextEdit()->SetSelStart(value);
}

void TcxCustomTextEdit::SetSelLength(int value)
{
    if (ActiveProperties()->GetEditingStyle() != esNoEdit && InnerTextEdit())
        InnerTextEdit()->SetSelLength(value);
}

void TcxCustomTextEdit::SetSelection(int start, int length)
{
    SetSelStart(start);
    SetSelLength(length);
}

void TcxCustomTextEdit::SelectAll()
{
    // Asked before the field has a window, it stands until the text is given (the field keeps it).
    if (InnerTextEdit())
        InnerTextEdit()->SelectAll();
}

int TcxCustomTextEdit::GetCursorPos()
{
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    return inner ? inner->GetCursorPos() : 0;
}

void TcxCustomTextEdit::SetFindSelection(bool value)
{
    if (!HandleAllocated() || value == findSelection_)
        return;
    findSelection_ = value;
    CalculateViewInfo();
    UpdateDrawValue();
}

bool TcxCustomTextEdit::CanChangeSelText(const std::string& value, std::string& newText, int& newCaret)
{
    TcxCustomTextEditProperties* p = ActiveProperties();
    const TcxEditEditingStyle style = p->GetEditingStyle();
    newText.clear();
    newCaret = 0;
    if (style == esNoEdit && IsUserChange())
        return false;
    if (style == esFixedList || style == esNoEdit)
        SelectAll();
    const std::u16string text = Utf8ToUtf16(InternalGetText());
    std::u16string inserted = Utf8ToUtf16(value);
    const int start = std::clamp(InnerTextEdit() ? InnerTextEdit()->GetSelStart() : 0, 0, int(text.size()));
    const int length = std::clamp(InnerTextEdit() ? InnerTextEdit()->GetSelLength() : 0, 0, int(text.size()) - start);
    const std::u16string before = text.substr(0, std::size_t(start));
    const std::u16string after = text.substr(std::size_t(start + length));
    std::u16string result;
    const int maxLength = p->MaxLength();
    if (IsUserChange() && style == esEdit && maxLength > 0) {
        // The whole text must fit: the inserted part gives way, never the text after it; nothing
        // that fits is a refusal.
        const int room = maxLength - int(before.size() + after.size());
        if (room < int(inserted.size())) {
            std::size_t keep = std::size_t(std::max(0, room));
            if (keep > 0 && keep < inserted.size() && inserted[keep - 1] >= 0xD800 && inserted[keep - 1] <= 0xDBFF)
                --keep;
            inserted.resize(keep);
            if (inserted.empty() && !value.empty())
                return false;
        }
        result = before + inserted + after;
        newCaret = int(before.size() + inserted.size());
    } else if (style == esFixedList) {
        result = inserted;
        newCaret = int(inserted.size());
    } else {
        result = before + inserted + after;
        newCaret = int(before.size() + inserted.size());
    }
    // A list whose typing completes its items completes a text given at once as typing it does:
    // what stands before the caret with the text given, when the caret ends the text or the text
    // given replaces a selection; a text given before other text stays as given, as typed there.
    completedTail_ = 0;
    if (!inserted.empty() && CompletesTypedText() && (after.empty() || length > 0)) {
        const std::u16string given = before + inserted;
        const std::u16string completed = CompleteAsTyped(given);
        if (completed.size() > given.size() && !(maxLength > 0 && int(completed.size()) > maxLength)) {
            newCaret = int(given.size());
            completedTail_ = int(completed.size() - given.size());
            result = completed;
        }
    }
    Variant v(Utf16ToUtf8(result));
    if (!TakesDisplayText(v))
        return false;
    if (IsUserChange() && !DoEditing())
        return false;
    newText = VarToStr(v);
    return true;
}

bool TcxCustomTextEdit::CompletesTypedText()
{
    // An edit list: its text may be any, and typing it completes the item its text starts. A list
    // whose text must be an item's takes the item by its own rule (TakesDisplayText).
    TcxCustomTextEditProperties* p = ActiveProperties();
    return lookupData_ && p->UseLookupData() && p->CanIncrementalSearch() && p->GetEditingStyle() == esEdit;
}

std::u16string TcxCustomTextEdit::CompleteAsTyped(const std::u16string& text)
{
    // The letters given stay as they were given, as typed ones do; the item adds the rest of its name.
    const int item = lookupData_ ? lookupData_->ItemStartedBy(text) : -1;
    if (item < 0)
        return text;
    std::string item8;
    lookupData_->GetItem(item, item8);
    const std::u16string name = Utf8ToUtf16(item8);
    return name.size() > text.size() ? text + name.substr(text.size()) : text;
}

bool TcxCustomTextEdit::TakesDisplayText(Variant& text)
{
    const std::u16string given = Utf8ToUtf16(VarToStr(text));
    if (ActiveProperties()->IsDisplayValueValid(text, InternalFocused()))
        return true;
    if (IsUserChange() && IsUnfinishedNumber(given))
        return true;
    // A list whose typing completes its items, given the start of an item's name: that item, as
    // typing the text completes it, by whatever road the text came, the focus here or elsewhere,
    // the user's or the program's.
    if (SearchesItemsAsTyped()) {
        if (const int item = lookupData_->ItemStartedBy(given); item >= 0) {
            std::string name;
            lookupData_->GetItem(item, name);
            text = Variant(name);
            return ActiveProperties()->IsDisplayValueValid(text, InternalFocused());
        }
    }
    return false;
}

void TcxCustomTextEdit::SetSelText(const std::string& value)
{
    // The program gives the text on the user's behalf (a form's 粘贴 button): in the field the user
    // is editing it goes in as the user's own text given at once does, judged the same and one step
    // to undo; so it does in a kind that types what it is given (a mask), focused or not, with a
    // window or before it stands on a form, as a paste of the text would. Any other kind without the
    // focus takes it into the text the user edits as the value, whole: no user is typing there, so
    // no limit of what a user may type cuts it.
    if (IsEditFocused() || TypesPastedText()) {
        EnterText(Utf8ToUtf16(value));
        return;
    }
    cxEditAsFocused(this, [&] {
        TcxUserChangeScope programs(this, false);
        // Judged as the same text given in the field is (a number read whole, its group
        // separators out), and the text it leaves as the program's Text is, so that it gives the
        // value a paste of it gives or leaves the value where that paste is refused.
        const std::u16string given = Utf8ToUtf16(value);
        const std::u16string text = PrepareEnteredText(given);
        std::string newText;
        int caret = 0;
        if ((text.empty() && !given.empty()) || !CanChangeSelText(Utf16ToUtf8(text), newText, caret) ||
            !ReadsAsWholeText(this, newText))
            return;
        InternalSetDisplayValue(Variant(newText));
        SetSelection(caret, 0);
    });
}

void TcxCustomTextEdit::ClearSelection()
{
    // What the field has selected goes, as a cut takes it: a fixed list, which answers no
    // selection to the program, deletes its whole text (the empty text of no item) as it cuts it.
    IcxInnerTextEdit* inner = InnerTextEdit();
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    if (!inner || inner->GetSelLength() == 0 || style == esNoEdit)
        return;
    // In the field the user edits the deletion is one step to undo, whoever asked for it (the
    // field menu's 删除, or the program's command on the user's behalf): a masked text's, which its
    // mask writes whole, as well.
    typingRun_.Change(this, TcxChangeKind::Whole, [this, inner, style] {
        TcxUserChangeScope userChange(this, IsUserChange() || IsEditFocused());
        std::u16string text = Utf8ToUtf16(InternalGetText());
        const int start = style == esFixedList ? 0 : inner->GetSelStart();
        const int length = style == esFixedList ? int(text.size()) : inner->GetSelLength();
        text.erase(std::size_t(start), std::size_t(length));
        if (!IsUserChange() || TypesPastedText()) {
            // A masked text takes the deletion through its mask.
            if (SetDisplayText(Utf16ToUtf8(text))) {
                SetSelection(start, 0);
                if (IsUserChange())
                    SetModifiedAfterEnter(true);
            }
            return;
        }
        // The user's deletion is a step the field can undo.
        Variant v(Utf16ToUtf8(text));
        if (!TakesDisplayText(v) || !DoEditing())
            return;
        ReplaceFieldText(Utf8ToUtf16(VarToStr(v)), start);
        SetModifiedAfterEnter(true);
    });
}

void TcxCustomTextEdit::SetEditingText(const std::string& value)
{
    if (!DoEditing())
        return;
    SetInternalDisplayValue(Variant(value));
    SetModifiedAfterEnter(true);
}

// ---- clipboard -----------------------------------------------------------------------------------

void TcxCustomTextEdit::CopyToClipboard()
{
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    if (style == esFixedList || style == esNoEdit)
        SelectAll();
    if (InnerTextEdit() && InnerTextEdit()->GetSelLength() > 0)
        InnerTextEdit()->CopyToClipboard();
}

void TcxCustomTextEdit::CutToClipboard()
{
    if (!InnerTextEdit() || InnerTextEdit()->GetSelLength() == 0)
        return;
    if (IsEditFocused()) {
        TcxUserChangeScope userChange(this, true);
        std::string newText;
        int caret = 0;
        if (!CanChangeSelText({}, newText, caret))
            return;
        const vcl::Alive alive(this);   // the change handlers may free the editor
        const std::string before = InternalGetText();
        TMessage m{WM_CUT, 0, 0, 0};
        InnerEdit()->CallDefWndProc(m);
        // The cut is the user's change of the edit, as a deletion is, whether or not the field's
        // change reached the editor (a kind whose value is not its text, the image combo box's
        // item, hears none): an edit in place is then taken when it ends.
        if (alive && InternalGetText() != before)
            SetModifiedAfterEnter(true);
    } else {
        CopyToClipboard();
        SetSelText({});
    }
}

void TcxCustomTextEdit::PasteFromClipboard()
{
    if (!Clipboard()->HasFormat(CF_TEXT))
        return;
    TakeUsersText([&] { EnterText(Utf8ToUtf16(Clipboard()->AsText())); });
}

// ---- a text given at once --------------------------------------------------------------------------

TcxTextChange cxTextChange(const std::u16string& before, const std::u16string& after)
{
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (head > 0 && IsHighSurrogate(before[head - 1]))
        --head;
    if (tail > 0 && tail <= before.size() - head && IsLowSurrogate(before[before.size() - tail]))
        --tail;
    if (head == before.size() && head == after.size())
        return {};
    return {head, before.size() - head - tail, after.size() - head - tail};
}

std::u16string TcxCustomTextEdit::PrepareEnteredText(const std::u16string& text)
{
    // A text of more lines given to one line is its first line, as the field itself pastes it,
    // whichever road gave it (a paste, an input method's commit, the program's SelText, a drop).
    std::u16string_view line(text);
    if (!ActiveProperties()->IsMultiLine())
        line = line.substr(0, line.find_first_of(u"\r\n"));
    std::u16string out;
    out.reserve(line.size());
    for (char16_t ch : line)
        if (IsTextChar(ch) && ch != 0x7F)
            out.push_back(ch);
    return out;
}

void TcxCustomTextEdit::EnterText(const std::u16string& given)
{
    const vcl::Alive alive(this);   // the editing and change handlers may free the editor
    // A text that names no item, given to a list whose typing completes items, is what typing or
    // committing it is there: one step of the search (the start of an item's name is that item).
    std::u16string searched;
    typingRun_.Change(this, TcxChangeKind::Whole, [&] { cxEditAsFocused(this, [&] {
        TcxUserChangeScope userChange(this, true);
        // Without a window (the program's call before the editor stands on a form) there is no
        // field to type into: the text is judged whole, as another kind's is, by the kind's rule
        // for a text given at once (a date mask takes a whole date as its own text).
        if (TypesPastedText() && FieldWithWindow(this)) {
            // Typed as the text any kind takes (its first line), character by character.
            TypeCharacters(TcxCustomTextEdit::PrepareEnteredText(given));
            return;
        }
        // A text of which the kind keeps nothing (a number's group separator alone) changes
        // nothing, not even the selection it was given over.
        // Without a window the text is the value at once: the whole text it leaves is judged as
        // the program's Text is (a text of no date or no mask's fill is refused, as its paste is
        // on leaving).
        const std::u16string text = PrepareEnteredText(given);
        std::string newText;
        int caret = 0;
        if (text.empty() && !given.empty())
            return;
        if (!CanChangeSelText(Utf16ToUtf8(text), newText, caret)) {
            if (alive && IsEditFocused() && FieldWithWindow(this) && SearchesItemsAsTyped())
                searched = text;
            return;
        }
        if (!alive || (!FieldWithWindow(this) && !ReadsAsWholeText(this, newText)))
            return;
        // The judged result goes in (it may have been cut to fit or re-cased). One that leaves
        // the text as it was (the selection pasted over itself) is still the last change: undo
        // does not reach past it to an earlier one.
        TCustomEdit* field = FieldWithWindow(this);
        if (field && field->Box()->Text() == Utf8ToUtf16(newText))
            cxGiveOverItself(this);
        const int tail = completedTail_;
        ReplaceFieldText(Utf8ToUtf16(newText), caret);
        // The rest of the item it completes stays selected, as after typing, for the next key to
        // replace.
        if (tail > 0 && alive && FieldWithWindow(this)) {
            SetSelection(caret, tail);
            findSelection_ = true;
        }
        SetModifiedAfterEnter(true);
    }); });
    if (!searched.empty() && alive)
        SearchItemsInOneStep(searched);
}

void TcxCustomTextEdit::TakeCommit(const std::u16string& word)
{
    TakeUsersText([&] { TakeCommitWord(word); });
}

void TcxCustomTextEdit::TakeCommitWord(const std::u16string& word)
{
    // One character is what a key of the input method's full-width or punctuation mode types
    // (－, 。, ５): it goes in as that key would, the sign or the decimal point of a number included.
    // A memo's field keeps every commit a step of its own to undo, as Qt's takes it.
    // A commit with a line break or a tab is a text given at once, taken as a paste of it is: the
    // kind keeps of it what it keeps of a pasted one.
    const bool oneCharacter = word.size() == 1 || (word.size() == 2 && IsHighSurrogate(word[0]));
    const bool controls = word.find_first_of(u"\r\n\t") != std::u16string::npos;
    if (!IsEditFocused() || ActiveProperties()->IsMultiLine() || controls ||
        (!oneCharacter && (TypesPastedText() || JudgesCommitsWhole(word)))) {
        EnterText(word);
        return;
    }
    // In a list the user's typing searches, whose text must be an item's, a word is one step of
    // that search, whole, as a typed character is one: the text typed before it and the word
    // complete an item, or the word alone starts one; a word that completes none is refused and
    // the item stays (never one of its characters alone, as typing them one by one may find).
    if (!oneCharacter && SearchesItemsAsTyped()) {
        SearchItemsInOneStep(word);
        return;
    }
    TWinControl* field = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
    if (!field || !field->HandleAllocated())
        return;
    // Queued like the characters of keys, after what is queued already.
    for (char16_t unit : word)
        vcl::PostMessage(field->Handle(), WM_CHAR, unit, 1);
}

void TcxCustomTextEdit::SearchItemsInOneStep(const std::u16string& text)
{
    typingRun_.Change(this, TcxChangeKind::Typing, [&] {
        TcxUserChangeScope userChange(this, true);
        if (!DoEditing())
            return;
        const vcl::Alive alive(this);   // the change handlers may free the editor
        const int oldKey = lookupData_->CurrentKey();
        LockClick(true);
        bool found = false;
        SearchItemsFor(text, found);
        if (!alive)
            return;
        LockClick(false);
        lookupTextChangeLock_ = false;
        if (lookupData_ && lookupData_->CurrentKey() != oldKey)
            DoClick();
    });
}

void TcxCustomTextEdit::ReplaceFieldText(const std::u16string& text, int caret)
{
    TCustomEdit* field = FieldWithWindow(this);
    if (!field) {
        // No window tells the editor its text changed: it is told as a field's change tells it,
        // so that a kind reading the user's text from the field (a number typed) reads this one.
        InternalSetDisplayValue(Variant(Utf16ToUtf8(text)));
        ChangeHandler(this);
        SetSelection(caret, 0);
        return;
    }
    const TcxTextChange change = cxTextChange(field->Box()->Text(), text);
    if (!change.Empty()) {
        SetSelection(int(change.Start), int(change.OldLength));
        const std::string replacement = Utf16ToUtf8(text.substr(change.Start, change.NewLength));
        field->Perform(EM_REPLACESEL, 1, LPARAM(replacement.c_str()));
    }
    SetSelection(caret, 0);
}

void TcxCustomTextEdit::TypeCharacters(const std::u16string& text)
{
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    if (!inner || !inner->HandleAllocated())
        return;
    // Every character fires what typing it fires.
    cxAsOneChange(this, [&] {
        for (char16_t ch : text) {
            if (!IsTextChar(ch) || ch == 0x7F)
                continue;
            inner->Perform(WM_CHAR, ch, 0);
        }
    });
}

// ---- values -------------------------------------------------------------------------------------

std::string TcxCustomTextEdit::InternalGetText()
{
    if (!Properties())
        return savedText_;
    return VarToStr(GetDisplayValue());
}

std::string TcxCustomTextEdit::Text() { return InternalGetText(); }

void TcxCustomTextEdit::SetText(const std::string& value) { SetGivenText(value); }

bool TcxCustomTextEdit::SetGivenText(const std::string& value)
{
    // Read as a paste of it over the whole text is read, so that one text gives one value whatever
    // road brought it; stored as the program's (SetDisplayText without the user-change flag).
    const std::optional<std::u16string> text = ReadWholeText(Utf8ToUtf16(value));
    const vcl::Alive alive(this);   // the change handlers may free the editor
    if (!text || !SetDisplayText(Utf16ToUtf8(*text)))
        return false;
    if (alive)
        ProgramValueGiven();
    return true;
}

std::optional<std::u16string> TcxCustomTextEdit::ReadWholeText(const std::u16string& given)
{
    // A text of which the kind keeps nothing (control characters alone) is refused.
    std::u16string text = PrepareEnteredText(given);
    if (text.empty() && !given.empty())
        return std::nullopt;
    return text;
}

Variant TcxCustomTextEdit::GetDisplayValue()
{
    return InnerEdit() ? Variant(VarToStr(InnerEdit()->GetEditValue())) : Variant(std::string());
}

void TcxCustomTextEdit::PrepareEditValue(const Variant& displayValue, Variant& editValue, bool)
{
    editValue = displayValue;
}

Variant TcxCustomTextEdit::InternalGetEditingValue() { return Variant(InternalGetText()); }

void TcxCustomTextEdit::SynchronizeDisplayValue()
{
    TcxCustomTextEditProperties* p = ActiveProperties();
    Variant displayValue;
    Variant editValue = EditValue();
    try {
        const bool valid = p->IsEditValueValid(editValue, InternalFocused());
        if (valid)
            p->PrepareDisplayValue(editValue, displayValue, InternalFocused());
        else if (IsEditFocused())
            displayValue = Variant(p->DefaultFocusedDisplayValue());
        else if (VarType(editValue) == varDate)
            displayValue = Variant(rtl::DateTimeToStr(editValue.ToDate()));
        else
            displayValue = Variant(VarToStr(editValue));
    } catch (const Exception&) {
        // A value that cannot be shown is shown as an empty text.
        displayValue = Variant(std::string());
    }
    SaveModified();
    displayValueWriting_ = true;
    // The new text's change handler may free the editor.
    const vcl::UndoScope written(this, [this] {
        displayValueWriting_ = false;
        RestoreModified();
        ResetOnNewDisplayValue();
        UpdateDrawValue();
    });
    DataBinding()->SetDisplayValue(displayValue);
}

void TcxCustomTextEdit::SynchronizeEditValue()
{
    const Variant old = EditValue();
    Variant v;
    PrepareEditValue(Variant(VarToStr(GetDisplayValue())), v, InternalFocused());
    const bool changed = !(VarType(old) == VarType(v) && VarToStr(old) == VarToStr(v));
    // The stored value follows the screen, without showing it again.
    SetEditValueSilently(v);
    if (IsUserChange())
        SetModifiedAfterEnter(true);
    else
        SetModified(false);
    if (changed) {
        DoEditValueChanged();
        if (!ActiveProperties()->HasDisplayValue())
            DoChange();
    }
}

void TcxCustomTextEdit::InternalSetDisplayValue(const Variant& value)
{
    DataBinding()->SetDisplayValue(value);
    if (IsUserChange())
        return;
    ResetOnNewDisplayValue();
    SynchronizeEditValue();
    SetModified(false);
}

bool TcxCustomTextEdit::SetDisplayText(const std::string& value)
{
    Variant v(value);
    if (!TakesDisplayText(v))
        return false;
    if (IsUserChange() && !DoEditing())
        return false;
    InternalSetDisplayValue(v);
    return true;
}

void TcxCustomTextEdit::SetInternalDisplayValue(const Variant& value)
{
    if (InnerEdit())
        InnerEdit()->SetEditValue(Variant(value));
}

void TcxCustomTextEdit::ResetOnNewDisplayValue()
{
    if (lookupData_)
        SetFindSelection(false);
}

bool TcxCustomTextEdit::NeedResetInvalidTextWhenPropertiesChanged()
{
    IcxEditDefaultValuesProvider* p = DataBinding()->GetIDefaultValuesProvider();
    return !IsInplace() && !(p && p->IsDataStorage());
}

void TcxCustomTextEdit::UpdateDisplayValue()
{
    if (PropertiesChangeLocked())
        return;
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    if (style == esEditList || style == esFixedList) {
        if ((Modified() && !EditValidated()) || NeedResetInvalidTextWhenPropertiesChanged()) {
            Variant v = GetDisplayValue();
            if (!ActiveProperties()->IsDisplayValueValid(v, true)) {
                SaveModified();
                DataBinding()->SetDisplayValue(Variant(ActiveProperties()->DefaultFocusedDisplayValue()));
                RestoreModified();
                if (!Modified())
                    SynchronizeEditValue();
            }
            return;
        }
        SynchronizeDisplayValue();
        return;
    }
    if (!Modified())
        DataBinding()->UpdateDisplayValue();
}

void TcxCustomTextEdit::CheckEditValue()
{
    TcxCustomTextEditProperties* p = ActiveProperties();
    if (DataBinding()->CanCheckEditorValue() && p->IsEditValueNumeric() && !PropertiesChangeLocked() &&
        p->IsValueBoundsDefined()) {
        Variant dv = GetDisplayValue();
        std::string error;
        bool failed = false;
        p->CheckEditorValueBounds(dv, error, failed, this);
    }
}

void TcxCustomTextEdit::UpdateDrawValue()
{
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(EditViewInfo());
    if (!vi || !ActiveProperties())
        return;
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData());
    if (auto* data = dynamic_cast<TcxCustomTextEditViewData*>(viewData.get()))
        data->DisplayValueToDrawValue(GetDisplayValue(), vi);
    if (!HandleAllocated())
        return;
    CalculateViewInfo();
    if (auto* data = dynamic_cast<TcxCustomTextEditViewData*>(viewData.get()))
        data->DisplayValueToDrawValue(GetDisplayValue(), vi);
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    vi->SelLength = 0;
    if ((style == esFixedList) && findSelection_ && ActiveProperties()->FixedListSelection() && InnerTextEdit()) {
        const int selLength = InnerTextEdit()->GetSelLength();
        if (vi->DrawSelectionBar) {
            vi->SelStart = 0;
            vi->SelLength = int(vi->Text.size()) - selLength;
            vi->SelTextColor = clHighlight;
            vi->SelBackgroundColor = clHighlightText;
        } else {
            vi->SelStart = InnerTextEdit()->GetSelStart();
            vi->SelLength = selLength;
            vi->SelTextColor = clHighlightText;
            vi->SelBackgroundColor = clHighlight;
        }
    }
    InvalidateRect(GetClientRect(), false);
}

void TcxCustomTextEdit::InternalValidateDisplayValue(const Variant& displayValue)
{
    if (ActiveProperties()->GetEditingStyle() == esEdit && lookupData_ && !lookupData_->IsEmpty() &&
        !lookupData_->Find(VarToStr(displayValue))) {
        DoOnNewLookupDisplayText(VarToStr(displayValue));
    }
    TcxCustomEdit::InternalValidateDisplayValue(displayValue);
}

void TcxCustomTextEdit::DoOnNewLookupDisplayText(const std::string& text)
{
    if (vcl::Fire(this, Properties()->OnNewLookupDisplayText, this, text) && RepositoryItem())
        (void)vcl::Fire(this, ActiveProperties()->OnNewLookupDisplayText, this, text);
}

// ---- properties and placement ----------------------------------------------------------------------

void TcxCustomTextEdit::ApplyInnerEditSettings()
{
    IcxInnerTextEdit* inner = InnerTextEdit();
    TcxCustomTextEditProperties* p = ActiveProperties();
    if (!inner || !p)
        return;
    inner->SetAlignment(p->Alignment()->Horz());
    inner->SetAutoSelect(p->AutoSelect() && !IsInplace());
    inner->SetCharCase(p->CharCase());
    inner->SetEchoMode(p->EchoMode());
    inner->SetHideSelection(p->HideSelection());
    inner->SetMaxLength(p->GetInnerEditMaxLength());
    inner->SetPasswordChar(p->PasswordChar());
}

void TcxCustomTextEdit::PropertiesChanged(TObject* sender)
{
    if (!ChangeEventsCatcher() || !Properties() || PropertiesChangeLocked())
        return TcxCustomEdit::PropertiesChanged(sender);
    if (lookupData_) {
        lookupData_->PropertiesChanged();
        if (!lookupTextChangeLock_)
            lookupData_->TextChanged();
    }
    if (!IsEditClass())
        UpdateDrawValue();
    ApplyInnerEditSettings();
    CheckEditValue();
    if (!IsPosting())
        UpdateDisplayValue();
    UpdateDrawValue();
    TcxCustomEdit::PropertiesChanged(sender);
    if (InnerEdit())
        InnerEdit()->GetControl()->Invalidate();
}

void TcxCustomTextEdit::Activate(TcxCustomEditData*& editData)
{
    TcxCustomEdit::Activate(editData);
    if (!HandleAllocated() || !InnerTextEdit())
        return;
    InnerTextEdit()->SetSelStart(0);
    InnerTextEdit()->SetSelLength(0);
    if (ActiveProperties()->AutoSelect())
        SelectAll();
}

void TcxCustomTextEdit::DoExit()
{
    TcxCustomEdit::DoExit();
    SetFindSelection(false);
}

bool TcxCustomTextEdit::DoRefreshContainer(const TPoint& p, TcxMouseButton button, TShiftState shift, bool isMouseEvent)
{
    // A refresh reports button clicks, whose handler may free the editor.
    const bool changed = TcxCustomEdit::DoRefreshContainer(p, button, shift, isMouseEvent);
    if (changed) {
        // Clipped to the client area as it is now; a field that does not show the text is
        // hidden that way.
        RealignInnerControl();
        AdjustInnerEdit();
    }
    return changed;
}

void TcxCustomTextEdit::AdjustInnerEdit()
{
    TWinControl* inner = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!inner || !vi || IsDestroying())
        return;
    if (vi->BackgroundColor != clDefault && inner->Color() != vi->BackgroundColor)
        inner->SetColor(vi->BackgroundColor);
    TFont* visible = GetVisibleFont();
    const TColor text = vi->TextColor == clDefault ? visible->GetColor() : vi->TextColor;
    TFont* font = inner->Font();
    // Assigned only when it differs: every change reaches the field's window.
    if (font->GetHandle().lf != visible->GetHandle().lf || font->GetColor() != text) {
        font->Assign(visible);
        font->SetColor(text);
    }
}

int TcxCustomTextEdit::GetInnerEditHeight()
{
    TWinControl* inner = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
    if (!inner)
        return 0;
    return cxTextHeight(inner->Font(), "Wg");
}

void TcxCustomTextEdit::AdjustInnerEditPosition()
{
    TWinControl* inner = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (adjustingInnerEdit_ || !inner || !vi)
        return;
    adjustingInnerEdit_ = true;
    const int h = GetInnerEditHeight();
    const TRect r = vi->ClientRect;
    const TRect o = ContentParams().Offsets;
    int top = r.Top + o.Top;
    switch (ActiveProperties()->Alignment()->Vert()) {
    case taBottomJustify: top = r.Bottom - h - o.Bottom; break;
    case taVCenter: top = r.Top + o.Top + (r.Height() - h - o.Top - o.Bottom) / 2; break;
    default: break;
    }
    top = std::max(top, r.Top + o.Top);
    const TRect bounds{r.Left + o.Left, top, r.Left + o.Left + r.Width() + 1 - o.Left - o.Right, top + h};
    if (inner->BoundsRect() != bounds)
        inner->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    adjustingInnerEdit_ = false;
}

void TcxCustomTextEdit::GetInnerControlBounds(const TRect& r, TControl* control,
                                              TcxContainerInnerControlBounds& bounds) const
{
    if (IsEditClass())
        return TcxCustomEdit::GetInnerControlBounds(r, control, bounds);
    // The view info paints the text; the field keeps the focus and the keys but shows nothing.
    bounds.IsEmpty = false;
    bounds.Rect = TRect{};
}

// ---- text messages -----------------------------------------------------------------------------------

void TcxCustomTextEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(m.LParam);
        const std::size_t size = std::size_t(m.WParam);
        m.Result = 0;
        if (!buf || size < 1)
            return;
        std::string s = InternalGetText();
        std::size_t n = std::min(s.size(), size - 1);
        while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(buf, s.data(), n);
        buf[n] = 0;
        m.Result = LRESULT(n);
        return;
    }
    case WM_GETTEXTLENGTH: m.Result = LRESULT(InternalGetText().size()); return;
    case WM_CONTEXTMENU: {
        // A right click on the text painted for the field is one on the field: the field's menu,
        // on the field's own road (the editor's OnContextPopup and PopupMenu first).
        const TPoint at{XFromLParam(m.LParam), YFromLParam(m.LParam)};
        if (HandleAllocated() && reinterpret_cast<HWND>(m.WParam) == Handle() && !(at.X == -1 && at.Y == -1))
            if (TCustomEdit* field = FieldUnderPaintedText(this, ScreenToClient(at))) {
                m.Result = vcl::SendMessage(field->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field->Handle()),
                                            m.LParam);
                return;
            }
        return TcxCustomEdit::Dispatch(m);
    }
    case WM_MBUTTONUP: {
        // So is a middle click there: it pastes as the field's own does.
        const vcl::Alive alive(this);
        TcxCustomEdit::Dispatch(m);
        const TPoint at{XFromLParam(m.LParam), YFromLParam(m.LParam)};
        if (alive)
            if (TCustomEdit* field = FieldUnderPaintedText(this, at)) {
                const TPoint inField = field->ScreenToClient(ClientToScreen(at));
                cxPasteByMiddleButton(this, inField.X, inField.Y);
            }
        return;
    }
    case WM_SETTEXT: {
        if (inSetText_)
            return TcxCustomEdit::Dispatch(m);
        const char* s = reinterpret_cast<const char*>(m.LParam);
        bool ok = false;
        {
            const FlagScope setting(inSetText_, true, vcl::Alive(this));
            ok = SetGivenText(s ? s : "");
        }
        m.Result = ok ? 1 : 0;
        return;
    }
    case WM_CLEAR:
        if (!ActiveProperties()->GetReadOnly() && DataBinding()->GetIsDataAvailable()) {
            TcxUserChangeScope userChange(this, true);
            ClearSelection();
        }
        return;
    default: TcxCustomEdit::Dispatch(m);
    }
}

} // namespace cx
