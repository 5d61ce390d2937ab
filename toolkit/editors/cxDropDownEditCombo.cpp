// The combo box: list styles, its list box (owner drawing, item heights, a release on an item
// choosing it), the preferred and snapped list sizes, the list following the text, the double
// click that steps to the next item, the press on the button that goes on in the list, and its
// filter helper.
#include "toolkit/editors/cxDropDownEdit.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/QueryScope.h"

#include "platform/gdi/SysParams.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>

namespace cx {

namespace {
// Both bar sizes are asked for at each call and not cached, so a changed system setting counts the
// next time the list is measured.
int VScrollWidth() { return gdi::GetSystemMetrics(SM_CXVSCROLL); }
int HScrollHeight() { return gdi::GetSystemMetrics(SM_CYHSCROLL); }
} // namespace

// ---- properties ----------------------------------------------------------------------------------

TcxCustomComboBoxProperties::TcxCustomComboBoxProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner)
{
}

void TcxCustomComboBoxProperties::Assign(TPersistent* source)
{
    // The fields are written directly, not through their setters, so copying them does not call
    // Changed() once per field. A source that is no combo box still passes on what the base class
    // can take from it.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomDropDownEditProperties::Assign(source);
            if (auto* s = dynamic_cast<TcxCustomComboBoxProperties*>(source)) {
                listStyle_ = s->listStyle_;
                dropDownRows_ = s->dropDownRows_;
                itemHeight_ = s->itemHeight_;
                revertable_ = s->revertable_;
                OnDrawItem = s->OnDrawItem;
                OnMeasureItem = s->OnMeasureItem;
            }
        },
        [this] { EndUpdate(); });
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle value)
{
    if (listStyle_ == value)
        return;
    listStyle_ = value;
    Changed();
}

void TcxCustomComboBoxProperties::SetDropDownRows(int value)
{
    // Zero and negative counts are ignored and the old one stays, since the preferred height is
    // summed over this many rows.
    if (value <= 0 || value == dropDownRows_)
        return;
    dropDownRows_ = value;
    Changed();
}

// There is no range check here: a height of 0 or less is stored and makes the list box fall back
// to its own item height in GetItemHeight.
void TcxCustomComboBoxProperties::SetItemHeight(int value)
{
    if (value == itemHeight_)
        return;
    itemHeight_ = value;
    Changed();
}

// Besides typing, this decides how the list follows the text: CanSynchronizeLookupData treats a
// style other than esEdit as always following, unless the lock is on.
TcxEditEditingStyle TcxCustomComboBoxProperties::GetEditingStyle() const
{
    switch (listStyle_) {
    case lsEditFixedList: return esEditList;
    case lsFixedList: return esFixedList;
    default: return TcxCustomDropDownEditProperties::GetEditingStyle();
    }
}

TcxCustomTextEditLookupDataClass TcxCustomComboBoxProperties::GetLookupDataClass() const
{
    return TcxCustomTextEditLookupDataClass::Of<TcxComboBoxLookupData>();
}

TcxCustomEditPopupWindowClass TcxCustomComboBoxProperties::GetPopupWindowClass() const
{
    return TcxCustomEditPopupWindowClass::Of<TcxComboBoxPopupWindow>();
}

// The view data casts its properties to TcxCustomComboBoxProperties without a check, so a class
// returned here has to be used with combo box properties.
TcxCustomEditViewDataClass TcxCustomComboBoxProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomComboBoxViewData>();
}

const TClassMeta* TcxCustomComboBoxProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxComboBox>().Meta();
}

void GiveInnerEditNoRoom(TcxCustomEdit* edit)
{
    // The size test skips the SetBounds call when the inner edit is already 0 by 0, so repeated
    // layouts cause no further bounds changes.
    if (TWinControl* inner = edit->InnerEdit() ? edit->InnerEdit()->GetControl() : nullptr)
        if (inner->Width() != 0 || inner->Height() != 0)
            inner->SetBounds(0, 0, 0, 0);
}

// ---- view: the edit area's owner drawing ------------------------------------------------------------

void TcxCustomComboBoxViewData::SetOwnerDrawing(TcxCustomEditViewInfo* viewInfo, int itemIndex)
{
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(viewInfo);
    if (!vi)
        return;
    // An index of -1 means ordinary text drawing. The handler is cleared as well, because the view
    // info may still hold one from an earlier calculation.
    vi->IsOwnerDrawing = itemIndex != -1;
    if (!vi->IsOwnerDrawing) {
        vi->CustomDrawHandler = nullptr;
        return;
    }
    // With a combo box, drawing goes through DoOnDrawItem, which passes the combo as sender and
    // also reaches repository properties. Without one, the properties fire their own event with a
    // null sender.
    auto* combo = Edit ? dynamic_cast<TcxCustomComboBox*>(Edit->GetEditContainer()) : nullptr;
    auto* props = static_cast<TcxCustomComboBoxProperties*>(Properties());
    // The handler holds plain pointers and a copy of the index. It does not notice a later change
    // of item, so SetOwnerDrawing must run again before the new item can be painted.
    vi->CustomDrawHandler = [combo, props, itemIndex](TcxCanvas* canvas, const TRect& r, TcxCustomTextEditViewInfo* v) {
        TOwnerDrawState state{odComboBoxEdit};
        // The state flags follow the focus while the colours below follow DrawSelectionBar, so a
        // handler can be told of focus without highlight colours.
        if (v->Focused) {
            state.Include(odSelected);
            state.Include(odFocused);
        }
        canvas->SetFont(v->Font);
        canvas->SetBrushColor(v->DrawSelectionBar ? clHighlight : v->BackgroundColor);
        // The text colour is set on the canvas font, so it has to come after SetFont, which puts
        // that font in place.
        canvas->GetFont()->SetColor(v->DrawSelectionBar ? clHighlightText : v->TextColor);
        if (combo)
            combo->DoOnDrawItem(canvas, itemIndex, r, state);
        else
            (void)vcl::Fire(props, props->OnDrawItem, nullptr, canvas, itemIndex, r, state);
    };
}

void TcxCustomComboBoxViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                          TcxMouseButton button, TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                          bool isMouseEvent)
{
    TcxCustomDropDownEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    // Without an editor the value chose the item (EditValueToDrawValue, before this).
    auto* combo = Edit ? dynamic_cast<TcxCustomComboBox*>(Edit->GetEditContainer()) : nullptr;
    if (!combo)
        return;
    // With an editor, its current item replaces the index found from the value. If the list is not
    // fixed, no draw handler is set or no item is chosen, -1 brings back text drawing.
    const bool owner = combo->ActiveProperties()->DropDownListStyle() == lsFixedList && combo->IsOnDrawItemEventAssigned();
    SetOwnerDrawing(viewInfo, owner ? combo->ItemIndex() : -1);
}

void TcxCustomComboBoxViewData::EditValueToDrawValue(TcxCanvas* canvas, const Variant& value,
                                                     TcxCustomEditViewInfo* viewInfo)
{
    TcxCustomDropDownEditViewData::EditValueToDrawValue(canvas, value, viewInfo);
    auto* props = static_cast<TcxCustomComboBoxProperties*>(Properties());
    // Starting from -1 also switches off owner drawing left in the view info when the list is not
    // fixed or the event has no handler.
    int index = -1;
    if (props->DropDownListStyle() == lsFixedList && props->OnDrawItem.Assigned()) {
        index = ListItemNamed(props->Items(), VarToStr(value));
    }
    SetOwnerDrawing(viewInfo, index);
}

// ---- popup window --------------------------------------------------------------------------------

void TcxComboBoxPopupWindow::CalculateSize()
{
    TcxCustomDropDownEdit* edit = Edit();
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    vi->SizeGripCorner = ecoBottomRight;
    if (edit)
        OwnerBounds = edit->GetPopupWindowOwnerControlBounds();
    // The extents are what the popup needs around its client area. They are added to sizes derived
    // from the contents, but not to PopupWidth or PopupHeight, which are taken as whole window
    // sizes.
    const TRect e = vi->GetClientExtent();
    const TSize m = GetMinSize();
    const TSize p = edit ? edit->GetPopupWindowClientPreferredSize() : TSize{0, 0};
    // A changed size counts only while the popup is sizeable; it then takes precedence over
    // automatic sizing.
    const bool sized = edit && edit->PopupSizeChanged() && Sizeable();
    int w;
    // An auto-sized popup is at least as wide as its owner: contents of 150 with extents of 1 and
    // 1 give 152 beside an owner of 120, but 200 beside an owner of 200. With neither a stored
    // width nor automatic sizing, the owner's width is used.
    if (sized || (!PopupAutoSize() && PopupWidth() > 0))
        w = PopupWidth();
    else if (PopupAutoSize())
        w = std::max(int(p.cx) + e.Left + e.Right, OwnerBounds.Width());
    else
        w = OwnerBounds.Width();
    int h;
    // A stored height is used unless the popup sizes itself and cannot be resized. A height of 0
    // counts as not set, unless the size was changed, and the rows then decide.
    if ((sized || PopupHeight() != 0) && (Sizeable() || !PopupAutoSize()))
        h = PopupHeight();
    else
        h = p.cy + e.Top + e.Bottom;
    // The configured minimums apply to sizeable popups only, while the window's own minimum from
    // GetMinSize is applied to both kinds below.
    if (Sizeable()) {
        w = std::max(w, MinWidth());
        h = std::max(h, MinHeight());
    }
    SetBounds(Left(), Top(), std::max(w, int(m.cx)), std::max(h, int(m.cy)));
}

// ---- list box ------------------------------------------------------------------------------------

TcxCustomComboBoxListBox::TcxCustomComboBoxListBox(TComponent* owner) : TcxCustomEditListBox(owner) {}

TcxCustomComboBox* TcxCustomComboBoxListBox::ComboBox() const { return dynamic_cast<TcxCustomComboBox*>(Edit()); }

int TcxCustomComboBoxListBox::GetItemHeight(int index)
{
    TcxCustomComboBox* combo = ComboBox();
    int h = combo && combo->ActiveProperties()->ItemHeight() > 0 ? combo->ActiveProperties()->ItemHeight()
                                                                   : TcxCustomEditListBox::GetItemHeight(index);
    // The handler receives the height found so far and may change it. A negative index asks for
    // the general height and skips the event, as there is no item to measure.
    if (combo && index >= 0 && combo->IsOnMeasureItemEventAssigned())
        combo->DoOnMeasureItem(index, cxCanvas(), h);
    return h;
}

// Heights are added row by row because a measure handler may give each item its own: 16, 16 and 24
// make 56. The sum covers the first rowCount items, is 0 for no rows, and is not cut to the
// maximum height.
int TcxCustomComboBoxListBox::GetHeight(int rowCount, int)
{
    int h = 0;
    for (int i = 0; i < rowCount; ++i)
        h += GetItemHeight(i);
    return h;
}

bool TcxCustomComboBoxListBox::DoDrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    TcxCustomComboBox* combo = ComboBox();
    // Returning false tells the caller that nothing was drawn here, so the item still needs its
    // normal drawing.
    if (!combo || !combo->IsOnDrawItemEventAssigned())
        return false;
    combo->DoOnDrawItem(cxCanvas(), index, rect, state);
    return true;
}

void TcxCustomComboBoxListBox::RecreateWindow()
{
    TcxCustomComboBox* combo = ComboBox();
    // Index -1 gives the general height without the measure event. Only the variable style has the
    // list box ask for each item's height; the fixed style uses this one for all of them.
    SetItemHeight(GetItemHeight(-1));
    SetStyle(combo && combo->IsOnMeasureItemEventAssigned() ? lbOwnerDrawVariable : lbOwnerDrawFixed);
}

void TcxCustomComboBoxListBox::MouseMove(TShiftState shift, int x, int y)
{
    // Windows can report a mouse move when a window appears under a resting pointer.
    // PopupWindowShowed sets the flag for that case, and the first move uses it up, so later moves
    // select as usual.
    if (TcxCustomComboBox* combo = ComboBox(); combo && combo->IgnoreListMouseMove) {
        combo->IgnoreListMouseMove = false;
        return;
    }
    TcxCustomEditListBox::MouseMove(shift, x, y);
}

void TcxCustomComboBoxListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomEditListBox::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    // The true argument limits the hit to existing items, so a release below the last item gives
    // -1 and leaves the popup open.
    const int index = ItemAtPos({x, y}, true);
    TcxCustomComboBox* combo = ComboBox();
    if (index == -1 || !combo)
        return;
    SetMouseCapture(false);
    // The item has to be selected before CloseUp, because crEnter closes the list as accepting its
    // current item. CloseUp stays last, so nothing here uses the list once the popup has closed.
    SetItemIndex(index);
    combo->CloseUp(crEnter);
}

// ---- lookup data ---------------------------------------------------------------------------------

TSize TcxComboBoxLookupData::GetVisualAreaPreferredSize(int maxHeight, int width)
{
    TcxCustomEditListBox* list = List();
    // The cast is unchecked: this lookup data must belong to a TcxCustomComboBox.
    auto* combo = static_cast<TcxCustomComboBox*>(Edit());
    if (!list)
        return {0, 0};
    const int count = GetItemCount();
    const int rowsWanted = combo->ActiveProperties()->DropDownRows();
    const int rows = std::min(count, rowsWanted);
    // With 20 items of height 16 and 8 rows wanted, h is 128. With 3 items it is 48, so a short
    // list leaves no empty rows.
    int h = list->GetHeight(rows, maxHeight);
    int w = 0;
    // All items are measured, not just the rows shown first, so scrolling down does not reveal an
    // item wider than the list allowed for.
    for (int i = 0; i < count; ++i)
        w = std::max(w, list->GetItemWidth(i));
    w += 4;
    // The scroll width is stored before the vertical bar is added, since it describes the contents
    // alone. CanResizeVisualArea later compares it with the space left beside the bar.
    list->SetScrollWidth(w);
    if (rowsWanted < count || (maxHeight > 0 && maxHeight < h))
        w += VScrollWidth();
    // This test comes after the vertical bar was added, because that bar takes width from the
    // items. With contents of 104, a bar of 17 and a limit of 110, 121 no longer fits and h grows
    // by a horizontal bar. A limit of 0 means none.
    if (width > 0 && width < w)
        h += HScrollHeight();
    return {w, h};
}

bool TcxComboBoxLookupData::CanResizeVisualArea(TSize& size, int maxHeight, int maxWidth)
{
    TcxCustomEditListBox* list = List();
    // An unchanged size is accepted as it is, without snapping it to rows again.
    if (!list || (size.cx == list->Width() && size.cy == list->Height()))
        return true;
    const int n = GetItemCount();
    // The direction decides the rounding: growing rounds down to whole rows, shrinking rounds up.
    // An unchanged height, with only the width altered, counts as growing.
    const bool growing = size.cy >= list->Height();
    // Gives the height a horizontal bar takes if this many rows are shown. Fewer rows than items
    // bring a vertical bar, which narrows the space and can itself make the horizontal one
    // necessary.
    auto hbar = [&](int taken) {
        const int avail = size.cx - (taken < n ? VScrollWidth() : 0);
        return avail < list->ScrollWidth() || (maxWidth > 0 && avail > maxWidth) ? HScrollHeight() : 0;
    };
    int sum = 0, taken = 0, total = 0;
    // Take ten rows of 16 and no horizontal bar. Growing from 64 to 90 stops at the sixth row, as
    // 96 is too much, and gives 80. Shrinking from 96 to 70 stops at the fifth row and includes
    // it, also giving 80.
    for (int i = 0; i < n; ++i) {
        const int next = sum + list->GetItemHeight(i);
        const int t = next + hbar(i + 1);
        const bool overMax = maxHeight > 0 && t > maxHeight;
        if (t == size.cy && !overMax) {
            sum = next, taken = i + 1, total = t;
            break;
        }
        if (t > size.cy || overMax) {
            // The maximum height rules out the extra row even when shrinking, with one exception:
            // if no row has been taken yet, the first is kept, so a list with items does not
            // shrink to nothing.
            if (overMax || growing) {
                // A further row shows only when all of it fits.
                if (taken == 0)
                    sum = next, taken = 1;
                // The bar is worked out again for the rows kept. Leaving out the last item brings
                // back the vertical bar, and with it possibly the horizontal one, which the figure
                // for the full list did not include.
                total = sum + hbar(taken);
            } else {
                sum = next, taken = i + 1, total = t;
            }
            break;
        }
        // If the loop runs out of items, the total is the height of the whole list: asking for 300
        // with ten rows of 16 gives 160, not empty space.
        sum = next, taken = i + 1, total = t;
    }
    const bool scrolling = taken < n;
    const bool horz = hbar(taken) > 0;
    size.cy = total;
    // The width is not snapped, only kept from falling below the bars: one bar width for the
    // vertical bar and another if a horizontal bar is shown too.
    size.cx = std::max(int(size.cx), (scrolling ? VScrollWidth() : 0) + (horz ? VScrollWidth() : 0));
    return true;
}

void TcxComboBoxLookupData::Initialize(TWinControl* parent)
{
    TcxCustomTextEditLookupData::Initialize(parent);
    auto* combo = dynamic_cast<TcxCustomDropDownEdit*>(Edit());
    // With the popup controls' look and feel as master, the list takes from it what it does not
    // set itself, and so matches the rest of the popup.
    if (List() && combo)
        List()->LookAndFeel()->SetMasterLookAndFeel(combo->PopupControlsLookAndFeel());
}

// ---- the combo box -------------------------------------------------------------------------------

TcxCustomComboBox::TcxCustomComboBox(TComponent* owner, bool isInplace)
    : TcxCustomDropDownEdit(owner, isInplace,
                            DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxCustomComboBoxProperties>()))
{
}

// Lets a descendant supply its own set of classes; TcxComboBox uses it to bring in
// TcxComboBoxProperties.
TcxCustomComboBox::TcxCustomComboBox(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomDropDownEdit(owner, isInplace, classes)
{
}

TcxComboBox::TcxComboBox(TComponent* owner, bool isInplace)
    : TcxCustomComboBox(owner, isInplace, DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>()))
{
}

// Only lookup data that exists and is empty prevents dropping down, as there would be nothing to
// choose.
bool TcxCustomComboBox::CanDropDown() { return !LookupData() || !LookupData()->IsEmpty(); }

// Reads the item highlighted in the list box, which can differ from the lookup data's current key
// while the list is open. Without a list it is -1.
int TcxCustomComboBox::SelectedItem() const
{
    TcxCustomEditListBox* list = LookupData() ? LookupData()->List() : nullptr;
    return list ? list->ItemIndex() : -1;
}

void TcxCustomComboBox::SetSelectedItem(int value)
{
    if (TcxCustomEditListBox* list = LookupData() ? LookupData()->List() : nullptr)
        list->SetItemIndex(value);
}

void TcxCustomComboBox::ResetPopupHeight()
{
    // A sizeable popup of an in-place editor keeps its height in the edit data, so clearing it
    // there leaves the properties alone. Otherwise the height belongs to the active properties.
    if (IsInplace() && ActiveProperties()->PopupSizeable()) {
        if (TcxCustomDropDownEditData* data = DropDownEditData())
            data->PopupHeight = 0;
    } else {
        ActiveProperties()->SetPopupHeight(0);
    }
}

void TcxCustomComboBox::AdjustInnerEditPosition()
{
    auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(EditViewInfo());
    // The flag comes from SetOwnerDrawing, so the view must be calculated first. The inner edit is
    // shrunk because it would cover the drawn item; once the flag is off, the base class gives it
    // its room back.
    if (vi && vi->IsOwnerDrawing)
        GiveInnerEditNoRoom(this);
    else
        TcxCustomDropDownEdit::AdjustInnerEditPosition();
}

bool TcxCustomComboBox::IsOnDrawItemEventAssigned() const
{
    // Both sets are asked because a repository item can make the active properties differ from the
    // combo's own; a handler on either is enough.
    return Properties()->OnDrawItem.Assigned() || ActiveProperties()->OnDrawItem.Assigned();
}

bool TcxCustomComboBox::IsOnMeasureItemEventAssigned() const
{
    return Properties()->OnMeasureItem.Assigned() || ActiveProperties()->OnMeasureItem.Assigned();
}

// The list asks how to draw and how high to make its items while it paints or lays itself out.
void TcxCustomComboBox::DoOnDrawItem(TcxCanvas* canvas, int index, const TRect& r, TOwnerDrawState state)
{
    const vcl::QueryScope asking(this);
    (void)vcl::Fire(this, Properties()->OnDrawItem, this, canvas, index, r, state);
    // The second event fires only when a repository item supplies a different properties object.
    // Otherwise both names mean the same object and its handler would run twice for one item.
    if (RepositoryItem() && ActiveProperties() != Properties())
        (void)vcl::Fire(this, ActiveProperties()->OnDrawItem, this, canvas, index, r, state);
}

void TcxCustomComboBox::DoOnMeasureItem(int index, TcxCanvas* canvas, int& height)
{
    const vcl::QueryScope asking(this);
    (void)vcl::Fire(this, Properties()->OnMeasureItem, this, index, canvas, height);
    // Both handlers share the height variable: the repository's one sees what the combo's own
    // handler left there, and its result stands.
    if (RepositoryItem() && ActiveProperties() != Properties())
        (void)vcl::Fire(this, ActiveProperties()->OnMeasureItem, this, index, canvas, height);
}

TSize TcxCustomComboBox::GetPopupWindowClientPreferredSize()
{
    TcxCustomEditPopupWindow* w = PopupWindow();
    const TSize max = GetMaxVisualAreaSize();
    const TRect e = w->EditViewInfo()->GetClientExtent();
    TcxCustomComboBoxProperties* p = ActiveProperties();
    int limit = max.cx;
    // Only a popup of fixed width narrows the limit. A width of 200 with extents of 1 and 1 leaves
    // 198 for the list, so a horizontal bar is allowed for if the items need more. The fallback to
    // the owner's width matches CalculateSize.
    if (!p->PopupSizeable() && !p->PopupAutoSize()) {
        const int width = p->PopupWidth() < 1 ? GetPopupWindowOwnerControlBounds().Width() : p->PopupWidth();
        limit = std::min(width - e.Left - e.Right, int(max.cx));
    }
    return LookupData()->GetVisualAreaPreferredSize(max.cy, limit);
}

void TcxCustomComboBox::PositionPopupWindowChilds(const TRect& clientRect)
{
    TcxCustomDropDownEdit::PositionPopupWindowChilds(clientRect);
}

void TcxCustomComboBox::InitializePopupWindow()
{
    TcxCustomDropDownEdit::InitializePopupWindow();
    PopupWindow()->SetSysPanelStyle(ActiveProperties()->PopupSizeable());
}

void TcxCustomComboBox::SetupPopupWindow()
{
    TcxCustomDropDownEdit::SetupPopupWindow();
    if (TcxCustomEditListBox* list = LookupData()->List())
        list->Invalidate();
}

void TcxCustomComboBox::PopupWindowShowed(TObject* sender)
{
    TcxCustomDropDownEdit::PopupWindowShowed(sender);   // OnPopup may free the editor
    // A list that appears under a resting pointer must not take the item under it.
    if (HasPopupWindowObject())
        IgnoreListMouseMove = cxRectPtIn(PopupWindow()->BoundsRect(), InternalGetCursorPos());
}

void TcxCustomComboBox::Activate(TcxCustomEditData*& editData)
{
    TcxCustomDropDownEdit::Activate(editData);
    // Matches the list to the text the editor starts with. It is called directly, so the
    // conditions in CanSynchronizeLookupData do not apply here.
    if (LookupData())
        LookupData()->TextChanged();
}

bool TcxCustomComboBox::CanSynchronizeLookupData()
{
    // The lock comes first and overrides every case below, even an open list.
    if (LookupDataTextChangedLocked())
        return false;
    if (DroppedDown())
        return true;
    if (!ActiveProperties()->CanIncrementalSearch() && IsShowPopupQueued())
        return true;
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    if (style != esEdit)
        return true;
    // From here on the text is freely editable and the list closed, so only a focused editor lets
    // the list follow.
    if (!IsEditFocused())
        return false;
    std::string display;
    LookupData()->GetDisplayText(LookupData()->GetCurrentKey(), display);
    // Following is needed only if the text has moved away from the current item: with "Red"
    // current, the text "Red" gives false and "Re" gives true.
    return display != Text();
}

void TcxCustomComboBox::ChangeHandler(TObject* sender)
{
    TcxCustomTextEditLookupData* lookup = LookupData();
    const int old = lookup ? lookup->CurrentKey() : -1;
    // Unlocking fires the change events held back, whose handlers may free the editor.
    const vcl::Alive alive(this);
    {
        // The scopes end in reverse order: clicks are unlocked first and the held change events
        // last, when the list already matches the new text.
        LockChangeEvents(true);
        const vcl::UndoScope unlockChanges(alive, [this] { LockChangeEvents(false); });
        LockClick(true);
        const vcl::UndoScope unlockClick(alive, [this] { LockClick(false); });
        TcxCustomDropDownEdit::ChangeHandler(sender);
        if (lookup && CanSynchronizeLookupData())
            lookup->TextChanged();
    }
    if (lookup && lookup->CurrentKey() != old) {
        // An owner-drawn edit area shows the item: a value set while unfocused changes it too.
        if (ActiveProperties()->DropDownListStyle() == lsFixedList && IsOnDrawItemEventAssigned())
            ShortRefreshContainer(false);
        // A click stands for a new current item, so it is raised after the click lock has ended
        // and only if the key differs from the one noted at the start.
        if (ActiveProperties()->IncrementalSearch())
            DoClick();
    }
}

void TcxCustomComboBox::DblClick()
{
    TcxCustomTextEditLookupData* lookup = LookupData();
    if (!DroppedDown() && ActiveProperties()->Revertable() && lookup && !lookup->IsEmpty()) {
        const int old = lookup->CurrentKey();
        const vcl::Alive alive(this);
        LockChangeEvents(true);
        {
            // The held change events' handlers may free the combo box.
            const vcl::UndoScope unlock(alive, [this] { LockChangeEvents(false); });
            {
                // The flag marks only the step itself: its scope ends before the value is posted,
                // while the change events stay locked until after the posting.
                dblClickStepping_ = true;
                const vcl::UndoScope stepped(alive, [this] { dblClickStepping_ = false; });
                lookup->Go(egdNext, true);
            }
            // ValidateEdit stands last so that validation runs only when the item really changed
            // and the value is to be posted at once. A step that ends on the same item posts
            // nothing.
            if (lookup->CurrentKey() != old && CanPostEditValue() && ActiveProperties()->ImmediatePost() &&
                ValidateEdit(true))
                InternalPostEditValue(false);
        }
    }
    TcxCustomDropDownEdit::DblClick();
}

void TcxCustomComboBox::MouseMove(TShiftState shift, int x, int y)
{
    TcxCustomDropDownEdit::MouseMove(shift, x, y);
    TcxCustomTextEditLookupData* lookup = LookupData();
    // Capture shows that the button pressed on the combo is still held; without it, or without an
    // open list, this is an ordinary move.
    if (!MouseCapture() || !DroppedDown() || !lookup || !lookup->List())
        return;
    // The press that opened the list goes on as a press in the list.
    const TPoint screen = ClientToScreen({x, y});
    TcxCustomEditListBox* list = lookup->List();
    TcxCustomEditPopupWindow* w = PopupWindow();
    const TPoint inPopup = w->ScreenToClient(screen);
    // The point must be over the list and also inside the popup's client area, so dragging across
    // the popup's border does not start a press.
    if (!lookup->IsMouseOverList(screen) || !cxRectPtIn(w->EditViewInfo()->ClientRect, inPopup))
        return;
    // Capture is given up before the press is sent, so the list box can take it for itself and
    // receive the moves and the release. Its MouseUp then chooses the item.
    SetMouseCapture(false);
    const TPoint p = list->ScreenToClient(screen);
    // The message carries the position in the list's own client coordinates, hence the conversion
    // through the screen point above.
    vcl::SendMessage(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
}

// ---- filter helper -------------------------------------------------------------------------------

TcxCustomEditClass TcxFilterComboBoxHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxComboBox>(); }

TcxCustomEditPropertiesClass TcxFilterComboBoxHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>();
}

void TcxFilterComboBoxHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* editProperties, bool hasButtons) const
{
    TcxFilterDropDownEditHelper::InitializeProperties(properties, editProperties, hasButtons);
    auto* p = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
    if (!p)
        return;
    // These values are set after the base call, so they win over whatever it put into the
    // properties.
    p->SetButtonGlyph(nullptr);
    p->SetDropDownRows(8);
    p->SetDropDownListStyle(lsEditList);
    p->SetImmediateDropDown(false);
    p->SetPopupAlignment(taLeftJustify);
    // Turning this off also stops a double click from stepping to the next item, as DblClick tests
    // it.
    p->SetRevertable(false);
}

void TcxFilterComboBoxHelper::InitializeFixedList(TcxCustomEditProperties* properties,
                                                  const std::vector<std::string>& items) const
{
    auto* p = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
    if (!p)
        return;
    rtl::ChangeInUpdate(
        *p,
        [&] {
            // Assigning a fresh properties object clears earlier settings. It must come before the
            // items and the list style, which it would otherwise overwrite.
            TcxComboBoxProperties defaults(nullptr);
            p->Assign(&defaults);
            p->SetItems(items);
            p->SetDropDownListStyle(lsFixedList);
            p->SetIDefaultValuesProvider(nullptr);
            ClearPropertiesEvents(p);
        },
        [&] { p->EndUpdate(); });
}

int TcxFilterComboBoxHelper::GetFixedListIndex(TcxCustomEdit* edit)
{
    auto* combo = dynamic_cast<TcxCustomComboBox*>(edit);
    // An edit that is not a combo box gives -1, the same answer as a combo box with no item
    // chosen.
    return combo ? combo->ItemIndex() : -1;
}

void TcxFilterComboBoxHelper::SetFixedListIndex(TcxCustomEdit* edit, int index)
{
    // For any other kind of edit the index is silently ignored.
    if (auto* combo = dynamic_cast<TcxCustomComboBox*>(edit))
        combo->SetItemIndex(index);
}

} // namespace cx
