// Button groups: items that report single changes, the column rule, one child per item kept in
// step, the cell layout and the arrow keys across columns.
#include "toolkit/editors/cxGroupBox.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/SystemFacade.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGeometry.h"

#include <algorithm>

namespace cx {

// ---- items ------------------------------------------------------------------------------------

void TcxButtonGroupItem::Assign(TPersistent* source)
{
    // The flag goes straight into the field, so copying it raises no change by itself. A source of
    // another type skips this step and is left to the inherited Assign.
    if (auto* item = dynamic_cast<TcxButtonGroupItem*>(source))
        enabled_ = item->enabled_;
    TcxCaptionItem::Assign(source);
}

void TcxButtonGroupItem::SetEnabled(bool value)
{
    // Setting the value it already has stays silent. A real change passes false, so it counts as a
    // change of this one item and not of the whole collection.
    if (enabled_ != value) {
        enabled_ = value;
        Changed(false);
    }
}

// Records what happened to the collection; nothing is reported until Update runs and turns the
// record into one report. The line setting several_ must run before pending_ is set: on a first
// change it reads false, and a second one arriving before Update finds pending_ true and makes it
// true. Two adds in a row are thus no longer a single change, and the index of the last one is not
// used to place a button.
void TcxButtonGroupItems::Notify(TCollectionItem* item, TCollectionNotification action)
{
    TcxCaptionItems::Notify(item, action);
    if (action == cnDeleting)
        return;   // the extraction that follows names the deletion
    // Inside an update several changes pile up: the owner then rebuilds from the count.
    several_ = pending_ || UpdateCount() > 0;
    pending_ = true;
    pendingIndex_ = item->Index();
    pendingOperation_ = action == cnAdded ? copAdd : copDelete;
}

// A recorded add or delete takes precedence over the item argument. Without one, a non-null item
// means that this item changed, and null means a general change with index -1.
void TcxButtonGroupItems::Update(TCollectionItem* item)
{
    TcxCaptionItems::Update(item);
    const bool single = pending_ ? !several_ : item != nullptr;
    const int index = pending_ ? pendingIndex_ : item ? item->Index() : -1;
    const TcxCollectionOperation operation = pending_ ? pendingOperation_ : copChanged;
    // Cleared before reporting, so a change made by whoever receives the report starts a new
    // record.
    pending_ = several_ = false;
    ReportChange(single, index, operation);
}

// Publishes the change in three public fields that SetButtonCount reads while Changed runs. They
// are valid only during that call: the scope clears ItemChanged on the way out, otherwise a later
// UpdateButtons, for example after a resize of the style or an enable change, would insert or free
// a button for the same change again. When the properties are locked the details are dropped, and
// the count comparison in SetButtonCount makes up for them.
void TcxButtonGroupItems::ReportChange(bool single, int index, TcxCollectionOperation operation)
{
    auto* properties = dynamic_cast<TcxCustomButtonGroupProperties*>(GetOwner());
    if (!properties || properties->ChangedLocked())
        return;
    ItemChanged = single;
    ChangedItemIndex = index;
    ChangedItemOperation = operation;
    const vcl::UndoScope reported(vcl::Unwatched(), [this] { ItemChanged = false; });
    properties->Changed();
}

// ---- properties -------------------------------------------------------------------------------

TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties(TPersistent* owner)
    : TcxCustomButtonGroupProperties(owner, TCollectionItemClass::Of<TcxButtonGroupItem>())
{
}

TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties(TPersistent* owner,
                                                               const TCollectionItemClass& itemClass)
    : TcxCustomGroupBoxProperties(owner)
{
    items_ = new TcxButtonGroupItems(this, itemClass);
}

TcxCustomButtonGroupProperties::~TcxCustomButtonGroupProperties()
{
    // The items are freed inside an update, and items_ is null before the update closes, so code
    // that asks for the column count from then on gets 0 instead of reading a freed collection.
    BeginUpdate();
    items_->Free();
    items_ = nullptr;
    EndUpdate(false);
}

void TcxCustomButtonGroupProperties::Assign(TPersistent* source)
{
    if (auto* p = dynamic_cast<TcxCustomButtonGroupProperties*>(source)) {
        // All parts are copied within one update, because each setter and each item change would
        // otherwise call Changed on a half-copied set of properties.
        rtl::ChangeInUpdate(
            *this,
            [&] {
                TcxCustomGroupBoxProperties::Assign(source);
                SetColumns(p->columns_);
                items_->Assign(p->items_);
                SetWordWrap(p->wordWrap_);
            },
            [this] { EndUpdate(); });
        return;
    }
    TcxCustomGroupBoxProperties::Assign(source);
}

void TcxCustomButtonGroupProperties::SetColumns(int value)
{
    // Clamped before the comparison, so SetColumns(0) on a group with one column changes and
    // reports nothing.
    value = std::max(1, value);
    if (columns_ != value) {
        columns_ = value;
        Changed();
    }
}

void TcxCustomButtonGroupProperties::SetWordWrap(bool value)
{
    if (wordWrap_ != value) {
        wordWrap_ = value;
        Changed();
    }
}

// Gives the columns really used, which can be fewer than columns_, because items fill downwards
// first. With 5 items and columns_ 4, rows is (5 + 3) / 4 = 2, and 2 rows need only (5 + 1) / 2 =
// 3 columns; a fourth would stay empty. An empty group gives 0, so callers that divide by the
// result must guard against it.
int TcxCustomButtonGroupProperties::GetColumnCount() const
{
    const int n = items_ ? items_->Count() : 0;
    int m = std::min(columns_, n);
    if (n <= 0)
        return m;
    if (m == 0)
        m = 1;
    const int rows = (n + m - 1) / m;
    return (n + rows - 1) / rows;
}

TcxEditSupportedOperations TcxCustomButtonGroupProperties::GetSupportedOperations()
{
    TcxEditSupportedOperations ops{esoAlwaysHotTrack, esoAutoHeight, esoEditing, esoFiltering,
                                   esoShowingCaption, esoSorting,    esoTransparency};
    if (items_->Count() > 0)
        ops.Include(esoHotTrack);
    return ops;
}

// Rounds up, so only the last columns can be short: 5 items in 3 columns give (5 + 2) / 3 = 2 per
// column, filled 2, 2 and 1. An empty group gives 0.
int TcxCustomButtonGroupProperties::GetButtonsPerColumn() const
{
    const int n = items_ ? items_->Count() : 0;
    const int columns = GetColumnCount();
    return columns > 0 ? (n + columns - 1) / columns : 0;
}

// ---- the group --------------------------------------------------------------------------------

TcxCustomButtonGroup::TcxCustomButtonGroup(TComponent* owner, bool isInplace,
                                           const TcxCustomEditPropertiesClass& propertiesClass)
    : TcxCustomGroupBox(owner, isInplace, propertiesClass)
{
    TabStop = true;
}

TcxCustomButtonGroup::~TcxCustomButtonGroup() = default;

TcxCustomButtonGroupProperties* TcxCustomButtonGroup::ButtonGroupProperties() const
{
    // The cast is unchecked: the properties class handed to the constructor has to derive from
    // TcxCustomButtonGroupProperties.
    return static_cast<TcxCustomButtonGroupProperties*>(ActiveProperties());
}

void TcxCustomButtonGroup::PropertiesChanged(TObject* sender)
{
    TcxCustomGroupBox::PropertiesChanged(sender);
    // While the form is being read the items may be incomplete, and during destruction the
    // children are going away, so neither is a time to create or free buttons.
    if (!ComponentState().Contains(csReading) && !IsDestroying())
        UpdateButtons();
}

void TcxCustomButtonGroup::ContainerStyleChanged(TObject* sender)
{
    TcxCustomGroupBox::ContainerStyleChanged(sender);
    if (!ComponentState().Contains(csReading) && !IsDestroying())
        UpdateButtons();
}

void TcxCustomButtonGroup::Notification(TComponent* component, TOperation operation)
{
    TcxCustomGroupBox::Notification(component, operation);
    // The group owns its buttons: one freed with the group (or by anyone else) leaves the list.
    if (operation == opRemove)
        std::erase_if(buttons_, [component](TWinControl* b) { return b == component; });
}

void TcxCustomButtonGroup::EnabledChanged()
{
    TcxCustomGroupBox::EnabledChanged();
    UpdateButtons();
}

void TcxCustomButtonGroup::Resize()
{
    TcxCustomGroupBox::Resize();
    ArrangeButtons();
}

void TcxCustomButtonGroup::UpdateButtons()
{
    // The count must be settled first, since the loop pairs button i with item i. Every button
    // then gets all its settings again, which is why a plain change of one item needs no handling
    // of its own.
    TcxButtonGroupItems* items = ButtonGroupProperties()->Items();
    SetButtonCount(items->Count());
    for (int i = 0; i < ButtonCount(); ++i) {
        TWinControl* b = buttons_[size_t(i)];
        b->SetEnabled(Enabled() && items->Items(i)->Enabled());
        b->SetCaption(items->Items(i)->Caption());
        b->SetColor(GetBackgroundColor());
        // The group's font (its style's: in a grid the cell's), as its painted cells show it; a
        // child control does not follow its parent's font by itself.
        b->Font()->Assign(Font());
        b->SetCursor(Cursor());
    }
    ArrangeButtons();
    Invalidate();
}

// Brings the children to the given count. For a single reported change the button at that very
// index is inserted or freed, so the other items keep their own controls: deleting item 1 of 3
// frees the middle button, not the last one. Any other change, or a record that does not lead to
// the right count, is settled by the loops, which add and remove at the end.
void TcxCustomButtonGroup::SetButtonCount(int count)
{
    TcxButtonGroupItems* items = ButtonGroupProperties()->Items();
    if (items->ItemChanged) {
        const int index = items->ChangedItemIndex;
        if (items->ChangedItemOperation == copAdd && index >= 0 && index <= ButtonCount()) {
            TWinControl* b = GetButtonInstance();
            buttons_.insert(buttons_.begin() + index, b);
            InitButtonInstance(b);
        } else if (items->ChangedItemOperation == copDelete && index >= 0 && index < ButtonCount()) {
            TWinControl* b = buttons_[size_t(index)];
            // Taken out of the list before it is freed, so the list never holds a dead pointer;
            // the erase in Notification then finds nothing.
            buttons_.erase(buttons_.begin() + index);
            b->Free();
        }
        if (ButtonCount() == count)
            return;
    }
    while (ButtonCount() > count) {
        TWinControl* b = buttons_.back();
        buttons_.pop_back();
        b->Free();
    }
    while (ButtonCount() < count) {
        TWinControl* b = GetButtonInstance();
        buttons_.push_back(b);
        InitButtonInstance(b);
    }
}

void TcxCustomButtonGroup::InitButtonInstance(TWinControl* button)
{
    // The focus sits on a child and not on the group, so the keys arrive there. The handler passes
    // the key by reference to the group's KeyDown, and a key set to 0 by the group is also 0 for
    // the button.
    button->SetParent(this);
    button->OnKeyDown = TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyDown);
}

void TcxCustomButtonGroup::ButtonKeyDown(TObject*, std::uint16_t& key, TShiftState shift) { KeyDown(key, shift); }

// Cells run down a column and then on to the next: with 2 per column, index 3 is column 1, row 1.
// A width of 200 with 2 columns, a ColumnOffset of 10 and no correction gives cells (200 - 10) / 2
// = 95 wide, the second starting 105 further right. Pixels that do not divide among the rows are
// split above and below: a height of 47 for 3 rows gives 15 each and moves the top down by 1. Both
// counts are raised to at least 1, as an empty group passes 0.
TRect GetButtonGroupCell(const TRect& area, const TcxEditMetrics& m, int columns, int perColumn, int index)
{
    columns = std::max(1, columns);
    perColumn = std::max(1, perColumn);
    const int w = (area.Width() + m.ColumnWidthCorrection - (columns - 1) * m.ColumnOffset) / columns;
    const int column = index / perColumn, row = index % perColumn;
    const int left = area.Left + (w + m.ColumnOffset) * column + m.ButtonLeftOffset;
    const int rowHeight = area.Height() / perColumn;
    const int top = area.Top + (area.Height() % perColumn) / 2;
    return cxRectBounds(left, top + rowHeight * row, w, rowHeight);
}

TRect TcxCustomButtonGroup::GetButtonCell(int index)
{
    TcxCustomButtonGroupProperties* p = ButtonGroupProperties();
    // The extent holds four border widths, not a rectangle, so right and bottom are subtracted
    // from the control's size.
    const TRect e = GetGroupClientExtent();
    const TRect area{e.Left, e.Top, Width() - e.Right, Height() - e.Bottom};
    return GetButtonGroupCell(area, GetEditMetrics(), p->GetColumnCount(), p->GetButtonsPerColumn(), index);
}

void TcxCustomButtonGroup::ArrangeButtons()
{
    for (int i = 0; i < ButtonCount(); ++i) {
        const TRect r = GetButtonCell(i);
        buttons_[size_t(i)]->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
}

// Tests the computed cells and not the children's bounds; the point is in the group's client
// coordinates.
int TcxCustomButtonGroup::GetButtonIndexAt(const TPoint& p)
{
    for (int i = 0; i < ButtonCount(); ++i)
        if (cxRectPtIn(GetButtonCell(i), p))
            return i;
    return -1;
}

int TcxCustomButtonGroup::GetFocusedButtonIndex() const
{
    for (int i = 0; i < int(buttons_.size()); ++i)
        if (buttons_[size_t(i)]->Focused())
            return i;
    return -1;
}

// Returns false and leaves the focus where it is when the index is out of range or the button
// cannot take it.
bool TcxCustomButtonGroup::FocusButton(int index)
{
    if (index < 0 || index >= ButtonCount() || !buttons_[size_t(index)]->CanFocus())
        return false;
    buttons_[size_t(index)]->SetFocus();
    return true;
}

// Activates the group and replays the click on the button whose cell was hit. The events go to the
// button's centre, so a click anywhere in the cell counts. Handlers run by these events may free
// the button, hence the check after each one that is followed by more work.
void TcxCustomButtonGroup::ActivateByMouse(TShiftState shift, int x, int y, TcxCustomEditData*& editData)
{
    Activate(editData);
    TPoint p{x, y};
    // The point comes in the parent's coordinates and is taken through the screen into the group's
    // own.
    if (Parent())
        p = ScreenToClient(Parent()->ClientToScreen(p));
    const int index = GetButtonIndexAt(p);
    if (index < 0 || index >= ButtonCount())
        return;
    TWinControl* button = buttons_[size_t(index)];
    const TPoint centre{button->Width() / 2, button->Height() / 2};
    const vcl::Alive buttonAlive(button);
    SendMouseEvent(button, WM_MOUSEMOVE, {}, centre);
    if (!buttonAlive)
        return;
    if (!shift.Contains(ssLeft)) {
        SendMouseEvent(button, WM_LBUTTONUP, shift, centre);
        return;
    }
    SendMouseEvent(button, WM_LBUTTONDOWN, shift, centre);
    if (!buttonAlive)
        return;
    // A press already released by the time the editor shows would leave the button captured.
    if (button->MouseCapture() && !(vcl::System().GetKeyState(VK_LBUTTON) & 0x8000))
        button->SetMouseCapture(false);
}

void TcxCustomButtonGroup::InternalCanResize(int& newWidth, int& newHeight)
{
    if (!CanAutoSize())
        return;
    const int rows = GetButtonRowsHeight(newWidth);
    if (rows < 0)
        return;
    // With the excluded alignments the height is not the group's to choose; otherwise it is the
    // rows plus the top and bottom borders.
    if (Align != alLeft && Align != alRight && Align != alClient && Align != alCustom) {
        const TRect e = GetGroupClientExtent();
        newHeight = e.Top + e.Bottom + rows;
    }
}

// Arrow keys follow the cell layout. With 5 buttons and 2 per column the columns hold 0 1, 2 3 and
// 4. Right from 2 goes to 4, but right from 3 would be 5 and finds nothing; down from 4 stops
// because the last column holds min(2, 5 - 4) = 1. An arrow without a target keeps its key value
// and goes on to the inherited handling.
void TcxCustomButtonGroup::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    const int i = GetFocusedButtonIndex();
    if (i >= 0) {
        const int n = ButtonCount();
        const int per = std::max(1, ButtonGroupProperties()->GetButtonsPerColumn());
        const int column = i / per, row = i % per;
        const int inColumn = std::min(per, n - column * per);
        int to = -1;
        switch (key) {
        case VK_LEFT: to = column > 0 ? i - per : -1; break;
        case VK_UP: to = row > 0 ? i - 1 : -1; break;
        case VK_RIGHT: to = i + per < n ? i + per : -1; break;
        case VK_DOWN: to = row < inColumn - 1 ? i + 1 : -1; break;
        default: break;
        }
        // An arrow that moves to another button is the group's: it does not move on (a grid's
        // focused row stays where the group edits it).
        if (to >= 0) {
            key = 0;
            FocusButton(to);
        }
    }
    TcxCustomGroupBox::DoEditKeyDown(key, shift);
}

} // namespace cx
