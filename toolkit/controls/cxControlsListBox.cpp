// TcxCustomizeListBox: pressing an item with an object and dragging it out.
#include "toolkit/controls/cxControlsListBox.h"

namespace cx {

TObject* TcxCustomizeListBox::DragAndDropItemObject() const
{
    return dragItemIndex_ >= 0 && dragItemIndex_ < Items()->Count() ? Items()->GetObject(dragItemIndex_) : nullptr;
}

TObject* TcxCustomizeListBox::ItemObject() const
{
    return ItemIndex() >= 0 && ItemIndex() < Items()->Count() ? Items()->GetObject(ItemIndex()) : nullptr;
}

void TcxCustomizeListBox::SetItemObject(TObject* value)
{
    if (ItemObject() == value)
        return;
    // When no item carries value the index is -1, so the selection is cleared, and Click still
    // runs.
    SetItemIndex(Items()->IndexOfObject(value));
    Click();
}

void TcxCustomizeListBox::Dispatch(TMessage& msg)
{
    if (msg.Msg == WM_CANCELMODE)
        dragItemIndex_ = -1;
    TListBox::Dispatch(msg);
}

void TcxCustomizeListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TListBox::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // The inherited call has already moved the selection to the pressed item, so ItemObject speaks
    // of that item. A press below the last item, or on one without an object, arms nothing.
    if (ItemAtPos({x, y}, true) >= 0 && ItemObject() != nullptr) {
        dragItemIndex_ = ItemIndex();
        mouseDownPos_ = {x, y};
        // The pressed item waits for the drag; the list box's own selection tracking stops.
        CancelTracking();
    }
}

void TcxCustomizeListBox::MouseMove(TShiftState shift, int x, int y)
{
    TListBox::MouseMove(shift, x, y);   // OnMouseMove may free the list box
    if (dragItemIndex_ < 0)
        return;
    // Waiting goes on only while both hold: still inside the drag square and still over the
    // pressed item.
    if (IsPointInDragDetectArea(mouseDownPos_, x, y) && ItemAtPos({x, y}, true) == dragItemIndex_)
        return;
    // BeginDragAndDrop works from ItemIndex, so the pressed item is selected again first.
    SetItemIndex(dragItemIndex_);
    BeginDragAndDrop();
    // Cleared only afterwards, so that DragAndDropItemObject still answers while BeginDragAndDrop
    // runs.
    dragItemIndex_ = -1;
}

void TcxCustomizeListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    dragItemIndex_ = -1;
    TListBox::MouseUp(button, shift, x, y);
}

void TcxCustomizeListBox::BeginDragAndDrop()
{
    if (!MultiSelect())
        return;
    Items()->BeginUpdate();
    for (int i = 0; i < ItemCount(); ++i)
        SetSelected(i, i == ItemIndex());
    Items()->EndUpdate();
}

} // namespace cx
