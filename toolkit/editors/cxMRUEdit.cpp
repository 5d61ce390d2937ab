// The most-recently-used editor: confirmed values to the top of the list, the length limit with its
// notice, the ellipsis button, and the unit's start-up.
#include "toolkit/editors/cxMRUEdit.h"

#include "platform/rtl/Updates.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

#include <algorithm>

namespace cx {

// ---- properties ----------------------------------------------------------------------------------

TcxCustomMRUEditProperties::TcxCustomMRUEditProperties(TPersistent* owner) : TcxCustomComboBoxProperties(owner)
{
    // The combo box's own drop-down button is at index 0 and the ellipsis is added behind it at
    // index 1. Changed, SetShowEllipsis and the editor's DoButtonClick all rely on these two
    // positions.
    BeginUpdate();
    TcxEditButton* ellipsis = Buttons()->Add();
    ellipsis->SetKind(bkEllipsis);
    ellipsis->SetDefault(true);
    SetGlyphButtonIndex(1);
    SetDropDownListStyle(lsEditList);
    SetMRUMode(true);
    EndUpdate(false);
}

void TcxCustomMRUEditProperties::Changed()
{
    TcxCustomComboBoxProperties::Changed();
    // The count test protects Items(1) below while the ellipsis button does not exist. Kinds are
    // compared before they are set, so a further pass through here changes nothing and cannot keep
    // triggering itself.
    if (HasButtonGlyph() || Buttons()->Count() < 2)
        return;
    // Without a glyph the buttons show their own kinds again.
    if (Buttons()->Items(0)->Kind() != bkDown)
        Buttons()->Items(0)->SetKind(bkDown);
    if (Buttons()->Items(1)->Kind() != bkEllipsis)
        Buttons()->Items(1)->SetKind(bkEllipsis);
}

void TcxCustomMRUEditProperties::SetShowEllipsis(bool value)
{
    if (value == showEllipsis_)
        return;
    showEllipsis_ = value;
    BeginUpdate();
    // The button is hidden, not removed, so it keeps index 1. The glyph moves to the drop-down
    // button meanwhile and returns when the ellipsis is shown again.
    Buttons()->Items(1)->SetVisible(value);
    SetGlyphButtonIndex(value ? 1 : 0);
    EndUpdate();
}

void TcxCustomMRUEditProperties::SetMaxItemCount(int value)
{
    // A negative value becomes 0, which means unlimited, so -5 on an unlimited list is no change
    // at all. The list is cut before Changed, so listeners see it at its new length.
    value = std::max(0, value);
    if (value == maxItemCount_)
        return;
    maxItemCount_ = value;
    CheckItemCount();
    Changed();
}

namespace {
// The editor that owns these properties may be freed by a handler, and the properties with it;
// a repository item's properties live on.
vcl::Alive EditorAlive(TPersistent* properties)
{
    // A token that lasts until the program ends, so properties not owned by a control count as
    // alive throughout.
    static const vcl::LifeToken itemsLive;
    auto* edit = dynamic_cast<TControl*>(properties->GetOwner());
    return edit ? vcl::Alive(edit) : vcl::Alive(itemsLive);
}
} // namespace

// Cuts the oldest items from the end, one at a time, with the event fired while the item is still
// in the list. With a limit of 3 and five items, the handler gets index 4 and then index 3.
void TcxCustomMRUEditProperties::CheckItemCount()
{
    if (maxItemCount_ <= 0)
        return;
    const vcl::Alive alive = EditorAlive(this);
    while (int(LookupItems().size()) > maxItemCount_) {
        const int last = int(LookupItems().size()) - 1;
        (void)vcl::Fire(this, OnDeleteLookupItem, this, last);
        std::vector<std::string> items = LookupItems();
        // The list is read again after the event because the handler may have shortened it itself.
        // If it went from 4 to 3 under a limit of 3, nothing more is removed.
        if (int(items.size()) <= maxItemCount_)
            break;
        items.pop_back();
        SetLookupItems(items);
    }
}

void TcxCustomMRUEditProperties::DoOnNewLookupDisplayText(const std::string& text)
{
    (void)vcl::Fire(this, OnNewLookupDisplayText, this, text);
}

// Three outcomes: a text already at the top changes nothing, a known one moves up, and a new one
// is inserted at the top and the list cut to its limit. Only the last can fire the new-text event,
// and only on request.
void TcxCustomMRUEditProperties::InternalAddItem(const std::string& text, bool fireEvent)
{
    if (text.empty())
        return;
    std::vector<std::string> items = LookupItems();
    const int named = ListItemNamed(items, text);
    const auto found = named >= 0 ? items.begin() + named : items.end();
    if (found != items.end() && found == items.begin())
        return;   // already the most recent (an empty list has no first item)
    if (found != items.end()) {
        // The known item moves up with its own spelling.
        std::rotate(items.begin(), found, found + 1);
        // With A, B, C in the list, adding "c" finds index 2 and the rotation gives C, A, B. The
        // length is unchanged, so the limit needs no check.
        SetLookupItems(items);
        return;
    }
    if (fireEvent) {
        const vcl::Alive alive = EditorAlive(this);
        DoOnNewLookupDisplayText(text);
    }
    items.insert(items.begin(), text);
    SetLookupItems(items);
    CheckItemCount();
}

// The copy goes from this object to the argument, not the other way as in Assign.
void TcxCustomMRUEditProperties::Update(TcxCustomEditProperties* properties)
{
    if (auto* p = dynamic_cast<TcxCustomMRUEditProperties*>(properties); p && p != this)
        p->SetLookupItems(LookupItems());
}

void TcxCustomMRUEditProperties::Assign(TPersistent* source)
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomComboBoxProperties::Assign(source);
            if (auto* s = dynamic_cast<TcxCustomMRUEditProperties*>(source)) {
                // Written directly and not through SetMaxItemCount, so copying the limit neither
                // cuts the list nor fires the deletion event.
                maxItemCount_ = s->maxItemCount_;
                SetShowEllipsis(s->showEllipsis_);
                OnButtonClick = s->OnButtonClick;
                OnDeleteLookupItem = s->OnDeleteLookupItem;
            }
        },
        [this] { EndUpdate(); });
}

const TClassMeta* TcxCustomMRUEditProperties::GetContainerClass() const
{
    // In-place caches compare this class exactly when they look for a free editor to reuse.
    return TcxCustomEditClass::Of<TcxMRUEdit>().Meta();
}

// ---- the editor ----------------------------------------------------------------------------------

TcxCustomMRUEdit::TcxCustomMRUEdit(TComponent* owner, bool isInplace)
    : TcxCustomComboBox(owner, isInplace, DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxCustomMRUEditProperties>()))
{
}

TcxCustomMRUEdit::TcxCustomMRUEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomComboBox(owner, isInplace, classes)
{
}

TcxMRUEdit::TcxMRUEdit(TComponent* owner, bool isInplace)
    : TcxCustomMRUEdit(owner, isInplace, DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxMRUEditProperties>()))
{
}

void TcxCustomMRUEdit::AddItem(const std::string& text)
{
    if (text.empty())
        return;
    const auto& items = ActiveProperties()->LookupItems();
    const bool known = ListItemNamed(items, text) >= 0;
    if (!known) {
        DoOnNewLookupDisplayText(text);
    }
    // Passes false because the editor has already given the new-text notice itself; true would
    // announce the same text twice.
    ActiveProperties()->InternalAddItem(text, false);
}

void TcxCustomMRUEdit::DoButtonClick(int buttonVisibleIndex)
{
    if (buttonVisibleIndex != 1) {
        TcxCustomComboBox::DoButtonClick(buttonVisibleIndex);
        return;
    }
    // The editor's own handler comes first, then the one on the repository item's properties if
    // those are the active ones. The second is tried only if Fire returns true, since after the
    // first handler the editor may no longer exist.
    if (vcl::Fire(this, Properties()->OnButtonClick, this) && RepositoryItem() && ActiveProperties() != Properties())
        (void)vcl::Fire(this, ActiveProperties()->OnButtonClick, this);
}

void TcxCustomMRUEdit::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    // Enter confirms the typed text unless Alt is held. With the list open and an item selected,
    // nothing is added here: that choice is recorded by HandleSelectItem.
    if (key == VK_RETURN && !shift.Contains(ssAlt) && (!DroppedDown() || SelectedItem() == -1))
        AddItem(Text());
    TcxCustomComboBox::DoEditKeyDown(key, shift);
}

void TcxCustomMRUEdit::HandleSelectItem(TObject* sender)
{
    TcxCustomComboBox::HandleSelectItem(sender);
    // Text() is read after the base call, so the recorded value is the one the selection left in
    // the editor. Stepping through the items by double-click is not recorded, or each step would
    // reorder the list.
    if (!IsDblClickStepping() && DoEditing())
        AddItem(Text());
}

void TcxCustomMRUEdit::InternalValidateDisplayValue(const Variant& displayValue)
{
    AddItem(VarToStr(displayValue));   // the new text's handlers may free the editor
    TcxCustomComboBox::InternalValidateDisplayValue(displayValue);
}

// ---- unit start-up -------------------------------------------------------------------------------

namespace cxMRUEditUnit {
namespace {
TcxEditKindUnit<TcxMRUEditProperties, TcxFilterTextEditHelper, TcxMRUEdit> unit;
} // namespace

void Initialize() { unit.Initialize(&scxSEditRepositoryMRUItem); }
void Finalize() { unit.Finalize(); }
} // namespace cxMRUEditUnit

} // namespace cx
