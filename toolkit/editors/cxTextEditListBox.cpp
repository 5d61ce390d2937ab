// The visible list of a drop-down editor: the edit list box and the lookup data's side of it
// (making the list, keeping its highlight, the choice of a closing list).
#include "toolkit/editors/cxTextEdit.h"

#include "toolkit/controls/cxContainerPopup.h"

#include "platform/gdi/Text.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/SystemFacade.h"

#include <cstdlib>

namespace cx {

// ---- the lookup data's list ----------------------------------------------------------------------

bool TcxCustomTextEditLookupData::ListVisible() const
{
    return list_ && list_->IsVisible();
}

TWinControl* TcxCustomTextEditLookupData::GetActiveControl() const
{
    return list_;
}

void TcxCustomTextEditLookupData::HandleSelectItem(TObject*)
{
    // Clicks and hot tracking in the list box end in OnSelectItem, so this handler keeps
    // listItemIndex_ equal to the highlight the user sees.
    if (list_)
        listItemIndex_ = list_->ItemIndex();
}

void TcxCustomTextEditLookupData::ListChanged()
{
    if (list_)
        list_->SetItemCount(GetItemCount());
}

void TcxCustomTextEditLookupData::InternalSetItemIndex(int index)
{
    // An index outside the items is ignored, and so is the one already stored. The exception is
    // -1, which goes through again so that a list box still showing a highlight gets cleared.
    if (index < -1 || index >= GetItemCount() || (index == listItemIndex_ && index != -1))
        return;
    if (list_ && GetItemCount() > 0) {
        // The list box has no "none" of its own: pass through the first item, then clear.
        if (index == -1)
            list_->TCustomListBox::SetItemIndex(0);
        // Naming the base setter bypasses the list's own SetItemIndex, so a highlight moved from
        // here fires no OnSelectItem.
        list_->TCustomListBox::SetItemIndex(index);
        list_->SetExternalScrollBarsParameters();
    }
    listItemIndex_ = index;
}

void TcxCustomTextEditLookupData::SetItemIndex(int index)
{
    // While the list is open without ImmediateUpdateText, just the highlight moves and the key
    // waits for SelectItem. In the other cases the index becomes the current key at once.
    if (ListVisible() && !ActiveProperties()->ImmediateUpdateText())
        InternalSetItemIndex(index);
    else
        SetCurrentKey(Variant(index));
}

void TcxCustomTextEditLookupData::SelectItem()
{
    if (listItemIndex_ == -1)
        return;
    // DoEditing is asked only when the highlight differs from the current key, and a refusal
    // leaves the key as it was. If the key ends up unchanged, as when item 2 is picked while the
    // key is already 2, DoSelectItem is called here.
    const int old = currentKey_;
    if (listItemIndex_ == currentKey_ || owner_->DoEditing())
        SetCurrentKey(Variant(listItemIndex_));
    if (currentKey_ == old)
        DoSelectItem();
}

void TcxCustomTextEditLookupData::CloseUp()
{
    if (owner_->IsDestroying())
        return;
    // A highlight that was not taken over by SelectItem is dropped: with key 1 and highlight 4,
    // the highlight goes back to 1.
    InternalSetItemIndex(currentKey_);
}

namespace {
// The editor's background colour, which the list takes.
struct ContainerColour : TcxContainer {
    using TcxContainer::GetBackgroundColor;
};
} // namespace

void TcxCustomTextEditLookupData::Initialize(TWinControl* parent)
{
    if (!GetListBoxClass())
        return;
    // The list is made once and reused. The steps after this block run on later calls too, so a
    // changed font, colour, parent or item count reaches an existing list.
    if (!list_) {
        list_ = GetListBoxClass().Create(parent);
        list_->SetEdit(owner_);
    }
    // The using-declaration makes the member accessible, yet its address still has the type of a
    // TcxContainer member, so it can be called on owner_ without a cast.
    list_->SetColor((owner_->*(&ContainerColour::GetBackgroundColor))());
    list_->Font()->Assign(owner_->GetVisibleFont());
    list_->Canvas()->Font()->Assign(owner_->GetVisibleFont());
    list_->SetParent(parent);
    list_->OnSelectItem = TNotifyEvent(this, &TcxCustomTextEditLookupData::HandleSelectItem);
    // The rows have to exist before the stored highlight can be set on one of them.
    list_->SetItemCount(GetItemCount());
    if (listItemIndex_ >= 0 && listItemIndex_ < GetItemCount())
        list_->TCustomListBox::SetItemIndex(listItemIndex_);
    list_->RecreateWindow();
    TextChanged();
}

void TcxCustomTextEditLookupData::PositionVisualArea(const TRect& clientRect)
{
    if (!list_)
        return;
    list_->SetBoundsRect(clientRect);
    list_->SetScrollWidth(list_->ScrollWidth());
}

bool TcxCustomTextEditLookupData::IsMouseOverList(const TPoint& screenPos) const
{
    // ScreenToClient needs a window handle, so a list without one counts as not being under the
    // mouse.
    if (!list_ || !list_->HandleAllocated())
        return false;
    const TPoint p = list_->ScreenToClient(screenPos);
    return p.X >= 0 && p.Y >= 0 && p.X < list_->Width() && p.Y < list_->Height();
}

// ---- the edit list box ---------------------------------------------------------------------------

TcxCustomEditListBox::TcxCustomEditListBox(TComponent* owner) : TcxCustomInnerListBox(owner)
{
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(GetItemHeight());
    AutoComplete = false;
}

void TcxCustomEditListBox::GetItem(int index, std::string& text)
{
    // With lookup data the texts come from there and the list's own strings are not read. Without
    // it, an index out of range gives an empty text.
    if (edit_ && edit_->LookupData())
        edit_->LookupData()->GetItem(index, text);
    else
        text = index >= 0 && index < Items()->Count() ? Items()->Get(index) : std::string();
}

int TcxCustomEditListBox::GetHeight(int rowCount, int) { return rowCount * GetItemHeight(); }

int TcxCustomEditListBox::GetItemHeight(int)
{
    // Measured on a screen canvas: the list's own canvas has no device before its first paint.
    return cxTextHeight(Font(), "Wg");
}

int TcxCustomEditListBox::GetItemWidth(int index)
{
    std::string text;
    GetItem(index, text);
    return cxTextWidth(Font(), text);
}

bool TcxCustomEditListBox::NeedDrawFocusRect() const
{
    if (!edit_)
        return false;
    const TcxEditEditingStyle style = edit_->ActiveProperties()->GetEditingStyle();
    return style == esFixedList || style == esNoEdit;
}

bool TcxCustomEditListBox::CanFocus() const
{
    if (auto* popup = dynamic_cast<TcxCustomPopupWindow*>(Parent()); popup && !popup->CaptureFocus())
        return false;
    return TcxCustomInnerListBox::CanFocus();
}

void TcxCustomEditListBox::SetItemCount(int count)
{
    TStrings* items = Items();
    if (items->Count() == count)
        return;
    // The strings added are empty placeholders that give the list its row count; drawing and
    // measuring fetch the real text through GetItem.
    items->BeginUpdate();
    while (items->Count() < count)
        items->Add(std::string());
    while (items->Count() > count)
        items->Delete(items->Count() - 1);
    items->EndUpdate();
}

void TcxCustomEditListBox::SetScrollWidth(int value)
{
    // Going through 0 makes the base setter see a change even when the value equals the current
    // width, as it does in PositionVisualArea.
    TCustomListBox::SetScrollWidth(0);
    TCustomListBox::SetScrollWidth(value);
}

void TcxCustomEditListBox::SetItemIndex(int index)
{
    TCustomListBox::SetItemIndex(index);
    SetExternalScrollBarsParameters();
    DoSelectItem();
}

void TcxCustomEditListBox::DoSelectItem() { (void)vcl::Fire(this, OnSelectItem, this); }

void TcxCustomEditListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    if (DoDrawItem(index, rect, state))
        return;
    Canvas()->FillRect(rect);
    if (index < 0 || index >= ItemCount())
        return;
    std::string text;
    GetItem(index, text);
    TRect r = rect;
    r.Left += 2;
    cxDrawText(Canvas()->GetHandle(), text, r, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_LEFT);
}

void TcxCustomEditListBox::Click()
{
    // The inherited click may run handlers that destroy this list, so its members are touched
    // again only if it is still alive.
    const vcl::Alive alive(this);
    TcxCustomInnerListBox::Click();
    if (alive) {
        SetExternalScrollBarsParameters();
        DoSelectItem();
    }
}

void TcxCustomEditListBox::MouseMove(TShiftState shift, int x, int y)
{
    TcxCustomInnerListBox::MouseMove(shift, x, y);
    if (MouseCapture())
        return;
    // Hot tracking: the item under the pointer becomes the highlighted one.
    const int index = ItemAtPos({x, y}, true);
    if (index != -1 && index != ItemIndex())
        SetItemIndex(index);
}

bool TcxCustomEditListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TcxCustomInnerListBox::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // A setting of 3 lines and one notch up give 3, hence three SB_LINEUP messages; a negative
    // result scrolls down. A setting of 0 or less counts as one line.
    const int lines = std::max(1, vcl::System().WheelScrollLines()) * WheelNotches(wheelDelta);
    const vcl::Alive alive(this);
    // Scrolling can run other code, so the list's survival is checked before each message.
    for (int i = 0; i < std::abs(lines) && alive; ++i)
        Perform(WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return true;
}

} // namespace cx
