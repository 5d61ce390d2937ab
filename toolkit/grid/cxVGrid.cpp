/*
 * Implements a grid whose rows form a tree under one root row, with the options and properties of
 * both. A tree change goes from the row to TcxVerticalGridRows, which keeps a flat depth-first
 * list of the tree and passes the change to the grid's RowsChanged for a new layout. While the
 * rows are locked, changes are only marked, and the outermost EndUpdate tells the grid once. A
 * concrete grid calls CreateLayout from its own constructor; until then ViewInfo answers null.
 * Rows may go before or after the grid, so each side unlinks the other when it is destroyed.
 */
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxVGridStyles.h"

#include <algorithm>

#include "platform/rtl/Updates.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/QueryScope.h"
#include "toolkit/core/cxGraphics.h"
#include "toolkit/core/cxGraphicsImages.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

namespace {

// The index checks read the text straight from the table: an application's override of the
// string does not reach them.
[[noreturn]] void IndexError()
{
    cxVerticalGridError(LoadResString(&cxSvgIndexError));
}

bool SameTextCI(const std::string& a, const std::string& b)
{
    return SameText(a, b);
}

} // namespace

// --- TcxRowOptions ----------------------------------------------------------------------------
void TcxRowOptions::SetNotifying(bool& field, bool value)
{
    // Notifies only on a real change, so setting an option to the value it already has costs no
    // layout.
    if (field != value) {
        field = value;
        Changed();
    }
}

void TcxRowOptions::Changed()
{
    // Passing false keeps the rows' flat list, since an option does not change the tree. Options
    // without a row have nobody to tell.
    if (row_)
        row_->Changed(false);
}

TPersistent* TcxRowOptions::GetOwner()
{
    return row_;
}

void TcxRowOptions::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxRowOptions*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are written directly and not through their setters, so the row hears of the whole
    // copy once, from the Changed at the end.
    canAutoHeight_ = src->canAutoHeight_;
    CanMovedToCustomizationForm = src->CanMovedToCustomizationForm;
    CanResized = src->CanResized;
    focusing_ = src->focusing_;
    Moving = src->Moving;
    showExpandButton_ = src->showExpandButton_;
    showInCustomizationForm_ = src->showInCustomizationForm_;
    TabStop = src->TabStop;
    Changed();
}

void TcxRowOptions::RestoreDefaults()
{
    // Unlike the setters, this notifies even when the options already had these values.
    canAutoHeight_ = focusing_ = showExpandButton_ = showInCustomizationForm_ = true;
    CanMovedToCustomizationForm = CanResized = Moving = TabStop = true;
    Changed();
}

// --- row properties ---------------------------------------------------------------------------
TcxCustomRowProperties::TcxCustomRowProperties(TcxCustomRow* row) : TcxCustomRowProperties(nullptr, row) {}

TcxCustomRowProperties::TcxCustomRowProperties(TCollection* collection, TcxCustomRow* row)
    : TcxInterfacedCollectionItem(collection), row_(row)
{
}

TPersistent* TcxCustomRowProperties::GetOwner()
{
    return row_;
}

void TcxCustomRowProperties::Changed()
{
    // Properties held in a collection report through it. Otherwise the row is told, but only while
    // its own Visible is set, so a change to a hidden row's properties starts no new layout.
    if (Collection())
        TCollectionItem::Changed(true);
    else if (row_ && row_->Visible())
        row_->Changed(false);
}

void TcxCaptionRowProperties::SetCaption(const std::string& value)
{
    // The stored text alone does not decide: while no caption is assigned, giving the same text
    // still goes through and sets the flag. An empty caption given explicitly is thus kept apart
    // from none at all.
    if (captionAssigned_ && value == caption_)
        return;
    caption_ = value;
    captionAssigned_ = true;
    Changed();
}

void TcxCaptionRowProperties::SetHeaderAlignmentHorz(TAlignment value)
{
    if (headerAlignmentHorz_ != value) {
        headerAlignmentHorz_ = value;
        Changed();
    }
}

void TcxCaptionRowProperties::SetHeaderAlignmentVert(TcxAlignmentVert value)
{
    if (headerAlignmentVert_ != value) {
        headerAlignmentVert_ = value;
        Changed();
    }
}

void TcxCaptionRowProperties::SetImageIndex(int value)
{
    if (imageIndex_ != value) {
        imageIndex_ = value;
        Changed();
    }
}

void TcxCaptionRowProperties::RestoreDefaults()
{
    // Only the flag is dropped. The old text stays in caption_ but no longer counts as assigned,
    // so a later SetCaption with that same text still takes effect.
    captionAssigned_ = false;
    if (Row())
        Row()->Changed(false);
}

void TcxCaptionRowProperties::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxCaptionRowProperties*>(source);
    if (!src) {
        TcxCustomRowProperties::Assign(source);
        return;
    }
    // The direct writes below send no notice; closing the update does that once for all of them.
    // Properties whose row has no grid are copied without any notice.
    TcxVerticalGridRows* rows = Row() ? Row()->GetOwnerRows() : nullptr;
    if (rows)
        rows->BeginUpdate();
    caption_ = src->caption_;
    captionAssigned_ = src->captionAssigned_;
    imageIndex_ = src->imageIndex_;
    headerAlignmentHorz_ = src->headerAlignmentHorz_;
    headerAlignmentVert_ = src->headerAlignmentVert_;
    Hint = src->Hint;
    if (rows)
        rows->EndUpdate();
}

unsigned GetTextAligmentFlags(TAlignment horz, TcxAlignmentVert vert)
{
    // The horizontal choice sits in the low bits and the vertical one in 0x10 and 0x20. Centred
    // both ways gives 1 | 0x10 = 0x11, right and bottom gives 2 | 0x20 = 0x22, and left with top
    // gives 0.
    unsigned flags = 0;
    switch (horz) {
    case taLeftJustify: flags = 0; break;
    case taRightJustify: flags = 2; break;
    case taCenter: flags = 1; break;
    }
    switch (vert) {
    case vaTop: break;
    case vaBottom: flags |= 0x20; break;
    case vaCenter: flags |= 0x10; break;
    }
    return flags;
}

unsigned GetTextAligmentFlags(TcxCaptionRowProperties* properties)
{
    return GetTextAligmentFlags(properties->HeaderAlignmentHorz(), properties->HeaderAlignmentVert());
}

TcxMultiEditorRowProperties::TcxMultiEditorRowProperties(TcxCustomRow* row) : TcxCustomRowProperties(row)
{
    // A null row fails the cast as well and ends in the exception. The cast looks at the row's
    // full class, so it would also fail while a base constructor of the row is still running.
    if (!dynamic_cast<TcxCustomMultiEditorRow*>(row))
        throw EcxInvalidCast("Invalid class typecast");
    editors_ = new TcxEditorPropertiesCollection(row);
}

TcxMultiEditorRowProperties::~TcxMultiEditorRowProperties()
{
    FreeAndNil(editors_);
}

void TcxMultiEditorRowProperties::SetFixed(bool value)
{
    if (fixed_ != value) {
        fixed_ = value;
        Changed();
    }
}

void TcxMultiEditorRowProperties::SetSeparatorAlignmentVert(TcxAlignmentVert value)
{
    if (separatorAlignmentVert_ != value) {
        separatorAlignmentVert_ = value;
        Changed();
    }
}

void TcxMultiEditorRowProperties::SetSeparatorKind(TSeparatorKind value)
{
    if (separatorKind_ != value) {
        separatorKind_ = value;
        Changed();
    }
}

void TcxMultiEditorRowProperties::SetSeparatorString(const std::string& value)
{
    if (separatorString_ != value) {
        separatorString_ = value;
        Changed();
    }
}

void TcxMultiEditorRowProperties::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxMultiEditorRowProperties*>(source);
    if (!src) {
        TcxCustomRowProperties::Assign(source);
        return;
    }
    // The setters skip equal values, so only the settings that differ send a notice.
    SetSeparatorAlignmentVert(src->separatorAlignmentVert_);
    SetSeparatorKind(src->separatorKind_);
    SetSeparatorString(src->separatorString_);
    SetFixed(src->fixed_);
    editors_->Assign(src->editors_);
}

// --- TcxRowList -------------------------------------------------------------------------------
TcxCustomRow* TcxRowList::Get(int index) const
{
    // The range is checked here but not in Delete and Move, which index the vector directly and
    // need a valid position from their callers. Insert clamps its index instead.
    if (index < 0 || index >= Count())
        TList::Error("List index out of bounds (%d)", index);
    return items_[index];
}

int TcxRowList::IndexOf(const TcxCustomRow* row) const
{
    // A row keeps its own position: no search while the list is numbered.
    if (row && row->index_ >= 0 && row->index_ < Count() && items_[row->index_] == row)
        return row->index_;
    // Reached when index_ does not lead to the row: it belongs to another list, or Renumber has
    // stopped because the owner is being destroyed and the numbers lag behind. A row that is not
    // in the list gives -1.
    auto it = std::find(items_.begin(), items_.end(), row);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TcxRowList::Insert(int index, TcxCustomRow* row)
{
    // A position outside the list becomes the nearest end: with 3 rows, 10 becomes 3 and appends,
    // and -1 becomes 0.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, row);
    Renumber(index, Count());
}

void TcxRowList::Delete(int index)
{
    items_.erase(items_.begin() + index);
    Renumber(index, Count());
}

void TcxRowList::Move(int curIndex, int newIndex)
{
    TcxCustomRow* row = items_[curIndex];
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, row);
    // Only the rows between the two positions have shifted. Moving 1 to 4 renumbers 1 to 4, and
    // the rest keep their numbers. newIndex is the row's position after the move.
    Renumber(std::min(curIndex, newIndex), std::max(curIndex, newIndex) + 1);
}

void TcxRowList::Assign(std::vector<TcxCustomRow*> items)
{
    items_ = std::move(items);
    Renumber(0, Count());
}

// Only the positions that moved are numbered again: appending to a long list stays cheap.
void TcxRowList::Renumber(int from, int to)
{
    if (owner_ && owner_->ComponentState().Contains(csDestroying))
        return;
    for (int i = from; i < to; ++i)
        items_[i]->index_ = i;
}

// --- TcxCustomRow -----------------------------------------------------------------------------
TcxCustomRow::TcxCustomRow(TComponent* owner)
    : TComponent(owner), options_(std::make_unique<TcxRowOptions>(this))
{
}

// Has to run after the whole row is constructed: GetPropertiesClass is virtual, and multi-editor
// properties cast the row to its full class. The constructor above leaves properties_ empty.
void TcxCustomRow::CreateProperties()
{
    properties_.reset(GetPropertiesClass().Create(this));
}

TcxCustomRow::~TcxCustomRow() = default;

void TcxCustomRow::LeaveTree()
{
    // Both BeforeDestruction and Withdraw come through here, and the flag makes the unlinking
    // happen once. life_ expires before the unlinking, because that runs the grid's code, which
    // should already see the row as gone.
    if (!leftTree_) {
        leftTree_ = true;
        life_.Expire();
        // With a grid, the grid does the unlinking, since its list, focus and layout may name the
        // row. A row without one just leaves its parent and frees its children.
        if (grid_)
            grid_->RemoveRowFromVerticalGrid(this);
        else
            RemoveChildren();
    }
    // Freed while the grid walks its layout, the row's layout waits for the end of the dispatch
    // and keeps naming the row (which waits as long). A layout made for the row after it left
    // (by a walk that held it) goes when the row does.
    FreeAndNil(viewInfo_);
}

void TcxCustomRow::BeforeDestruction()
{
    LeaveTree();
    TComponent::BeforeDestruction();
}

// The row then belongs to no grid, and its editors leave the grid's data: the grid may be
// destroyed before the row is (freed first in the same dispatch), and the row's own destruction
// must not reach it.
void TcxCustomRow::Withdraw()
{
    // The order matters: leaving the tree needs grid_, which the next line clears for this row.
    LeaveTree();
    SetVerticalGrid(nullptr);
    TComponent::Withdraw();
}

void TcxCustomRow::ResetOwnerCount()
{
    // Marks the grid's flat list stale and leaves the rebuilding to its next reader. A row without
    // a grid has no list to mark.
    if (TcxVerticalGridRows* rows = GetOwnerRows())
        rows->UnprepareList();
}

void TcxCustomRow::Insert(int index, TcxCustomRow* row)
{
    // The row itself or one of its ancestors is refused as SetParent refuses them: the tree stays
    // free of cycles. A row that has a parent leaves it first, so it is in one child list only.
    if (!row || row == this || row->IsParent(this))
        return;
    // Checked before the row leaves its old parent, so a wrong index leaves the tree as it was. An
    // index equal to GetCount is allowed and appends.
    if (index < 0 || index > GetCount())
        IndexError();
    if (TcxCustomRow* old = row->parent_) {
        if (const int i = old->IndexOf(row); i >= 0)
            old->Delete(i);
        row->parent_ = nullptr;
        // A move within the same parent has just shortened the list by one. With 3 children, index
        // 3 was valid above and becomes 2 here.
        if (old == this)
            index = std::min(index, GetCount());
    }
    if (!children_)
        children_ = std::make_unique<TcxRowList>(this);
    row->parent_ = this;
    // The row and its descendants take this grid over before the row enters the list. If they come
    // from another grid, each of them draws a new ID.
    row->SetVerticalGrid(grid_);
    children_->Insert(index, row);
    ResetOwnerCount();
}

void TcxCustomRow::Delete(int index)
{
    if (index < 0 || !children_ || index >= children_->Count())
        IndexError();
    // Unlinks without freeing: the row lives on without a parent but keeps its grid, and the
    // caller decides what becomes of it.
    TcxCustomRow* row = children_->Get(index);
    children_->Delete(index);
    row->parent_ = nullptr;
    ResetOwnerCount();
}

void TcxCustomRow::RemoveAll()
{
    // The loop ends because each freed child takes itself out of children_ through LeaveTree, so
    // index 0 holds another row each time round.
    while (GetCount() > 0)
        FreeObject(children_->Get(0));
    children_.reset();
    ResetOwnerCount();
}

void TcxCustomRow::RemoveChildren()
{
    // The row leaves its parent before its children are freed, so the parent's list no longer
    // names it while that goes on.
    if (parent_) {
        int i = parent_->IndexOf(this);
        if (i >= 0)
            parent_->children_->Delete(i);
        parent_ = nullptr;
    }
    RemoveAll();
}

TcxCustomRow* TcxCustomRow::GetRow(int index) const
{
    // Without a child list no index can be right. With one, TcxRowList::Get checks the range and
    // raises its own error.
    if (!children_)
        IndexError();
    return children_->Get(index);
}

bool TcxCustomRow::HasVisibleChildren() const
{
    return GetFirstVisibleChild() != nullptr;
}

TcxCustomRow* TcxCustomRow::GetFirstVisibleChild() const
{
    // Looks at direct children only and at their own Visible flag. Whether this row is itself
    // visible or expanded does not count.
    for (int i = 0; i < GetCount(); ++i)
        if (children_->Get(i)->visible_)
            return children_->Get(i);
    return nullptr;
}

TcxCustomRow* TcxCustomRow::GetLastVisibleChild() const
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        TcxCustomRow* child = children_->Get(i);
        if (!child->visible_)
            continue;
        // The last row on view may lie deeper, so an expanded child is asked for its own last one.
        // If A has the children B and C, and C is expanded with a visible child D, the answer for
        // A is D.
        if (child->expanded_)
            if (TcxCustomRow* last = child->GetLastVisibleChild())
                return last;
        return child;
    }
    return nullptr;
}

bool TcxCustomRow::IsParent(const TcxCustomRow* row) const
{
    // Walks up from the given row, so the result is true when this row is its ancestor at any
    // depth. A row is not its own parent, and null gives false.
    for (const TcxCustomRow* p = row ? row->parent_ : nullptr; p; p = p->parent_)
        if (p == this)
            return true;
    return false;
}

bool TcxCustomRow::IsChild(const TcxCustomRow* row) const
{
    // The mirror of IsParent: true when the given row is an ancestor of this one.
    return row && row->IsParent(this);
}

bool TcxCustomRow::IsLast() const
{
    // Hidden siblings count here; IsLastVisible skips them.
    return parent_ && index_ + 1 == parent_->GetCount();
}

bool TcxCustomRow::IsFirstVisible() const
{
    return parent_ && parent_->GetFirstVisibleChild() == this;
}

bool TcxCustomRow::IsLastVisible() const
{
    if (!parent_)
        return false;
    // GetLastVisibleChild would not do here: it goes down into an expanded child and may return a
    // row that is not a sibling.
    for (int i = parent_->GetCount() - 1; i >= 0; --i)
        if (parent_->children_->Get(i)->visible_)
            return parent_->children_->Get(i) == this;
    return false;
}

bool TcxCustomRow::IsRootLevel() const
{
    return grid_ && parent_ == grid_->Root();
}

int TcxCustomRow::GetLevel() const
{
    // A row directly under the root has level 0, its children 1, and so on. Without a grid the
    // topmost row of the branch takes level 0.
    int level = 0;
    const TcxCustomRow* root = grid_ ? grid_->Root() : nullptr;
    for (const TcxCustomRow* p = parent_; p && p != root; p = p->parent_)
        ++level;
    return level;
}

TcxCustomRow* TcxCustomRow::GetParent() const
{
    // Keeps the root out of sight: a top-level row reports no parent. Code that needs the root
    // reads parent_ instead.
    if (grid_ && parent_ == grid_->Root())
        return nullptr;
    return parent_;
}

void TcxCustomRow::SetParent(TcxCustomRow* row)
{
    // Null asks for the top level, which exists only with a grid; without one the call does
    // nothing.
    if (!row && grid_)
        row = grid_->Root();
    // A row never goes under itself or under one of its descendants: the tree stays free of
    // cycles.
    if (!row || row == this || row == parent_ || IsParent(row))
        return;
    if (parent_)
        parent_->Remove(this);
    row->Add(this);
    // Sent once both child lists are settled, because an unlocked grid rebuilds its flat list from
    // the tree right away.
    Changed(true);
}

void TcxCustomRow::SetChildrenOrder(std::vector<TcxCustomRow*> order)
{
    // Only the number of rows is compared, so the caller has to pass the present children, each
    // exactly once.
    if (!children_ || static_cast<int>(order.size()) != children_->Count())
        return;
    children_->Assign(std::move(order));
    ResetOwnerCount();
    Changed(true);
}

void TcxCustomRow::SetIndex(int index)
{
    // An index out of range is ignored and raises nothing, so RestoreLayout can pass stored
    // positions without checking them first.
    if (!parent_ || index < 0 || index >= parent_->GetCount() || index == index_)
        return;
    parent_->children_->Move(index_, index);
    ResetOwnerCount();
    Changed(true);
}

int TcxCustomRow::GetAbsoluteIndex() const
{
    TcxVerticalGridRows* rows = GetOwnerRows();
    // The position in the grid's depth-first list of all rows, hidden ones included, while index_
    // counts among siblings only. It takes a linear search, and a row without a grid gives -1.
    return rows ? rows->IndexOf(this) : -1;
}

bool TcxCustomRow::GetFocused() const
{
    return grid_ && grid_->GetFocusedRow() == this;
}

void TcxCustomRow::SetFocused(bool value)
{
    if (!grid_)
        return;
    // Clearing acts only when this row holds the focus, so it cannot take the focus away from
    // another row.
    if (value)
        grid_->SetFocusedRow(this);
    else if (GetFocused())
        grid_->SetFocusedRow(nullptr);
}

namespace {

void SetExpandedDeep(TcxCustomRow* row, bool value, bool recurse)
{
    // The row goes before its descendants. On a collapse it therefore ends an edit open inside it,
    // and the inner rows, out of sight by then, pass EditLeavesRowsToHide at once.
    row->SetExpanded(value);
    if (recurse)
        for (int i = 0; i < row->GetCount(); ++i)
            SetExpandedDeep(row->GetRow(i), value, true);
}

void ExpandRow(TcxCustomRow* row, bool value, bool recurse)
{
    // One update of the rows surrounds the whole branch, so a deep expand ends in a single notice
    // and not in one per row. Without a grid there is no one to tell, and only the flags are set.
    TcxVerticalGridRows* rows = row->GetOwnerRows();
    if (!rows) {
        SetExpandedDeep(row, value, recurse);
        return;
    }
    rtl::ChangeInUpdate(*rows, [&] { SetExpandedDeep(row, value, recurse); }, [rows] { rows->EndUpdate(); });
}

} // namespace

void TcxCustomRow::Expand(bool recurse)
{
    // Without children nothing on view changes, so only the flag is kept, ready for children added
    // later.
    if (!HasChildren()) {
        expanded_ = true;
        return;
    }
    ExpandRow(this, true, recurse);
}

void TcxCustomRow::Collapse(bool recurse)
{
    if (!HasChildren()) {
        expanded_ = false;
        return;
    }
    ExpandRow(this, false, recurse);
}

void TcxCustomRow::MakeVisible()
{
    if (grid_ && grid_->Scroller())
        grid_->Scroller()->SetRowVisible(this);
}

void TcxCustomRow::RestoreDefaults()
{
    // Written directly, because the options' RestoreDefaults on the next line sends the notice for
    // both.
    height_ = -1;
    options_->RestoreDefaults();
}

TcxCustomRowViewInfo* TcxCustomRow::GetViewInfo()
{
    // Made on first use through the virtual CreateViewInfo. The version in this class raises an
    // error, so a concrete kind of row has to override it.
    if (!viewInfo_)
        viewInfo_ = CreateViewInfo();
    return viewInfo_;
}

TcxVerticalGridRows* TcxCustomRow::GetOwnerRows() const
{
    return grid_ ? grid_->Rows() : nullptr;
}

namespace {

// An open editor never stays over a row the grid stops showing, whichever road hides it (the
// program's Collapse, FullCollapse, Expanded or Visible, as well as the user's button): before the
// row goes, the focus moves up to the nearest row that stays shown, as the user's collapse takes
// it, and that move ends the edit. A value the editor refuses propagates to the caller (told
// once, by the application's handler) and the row stays shown, the editor open on it. False when the row must stay: the edit still open in it, or
// the row or its grid freed by the closing edit's handlers.
bool EditLeavesRowsToHide(TcxCustomRow* row, bool rowItself)
{
    // Nothing stands in the way without a grid, without an open edit, or when the row is already
    // out of sight.
    TcxCustomVerticalGrid* grid = row->VerticalGrid();
    if (!grid || !grid->GetIsEditing() || !grid->IsRowVisible(row))
        return true;
    // Tells whether the focus sits on a row that is about to go. A collapse hides only the
    // descendants, while hiding the row takes the row with them, and rowItself tells the two
    // apart.
    auto inside = [&](const TcxCustomRow* focused) {
        return focused && ((rowItself && focused == row) || row->IsParent(focused));
    };
    if (!inside(grid->GetFocusedRow()))
        return true;
    // On a collapse the row itself stays and takes the focus. When the row goes too, its parent is
    // tried.
    TcxCustomRow* target = rowItself ? row->ParentRow() : row;
    // A row at the top (or under one that takes no focus) has no row above to go to: the focus
    // goes to the nearest row shown outside it, after it or else before it, as when the grid
    // moves off a focused row it stops showing; to none only when no such row stands.
    if (!target || target == grid->Root() || !target->CanFocus()) {
        auto outside = [&](TcxCustomRow* r) { return r != row && !row->IsParent(r) && r->CanFocus(); };
        target = nullptr;
        for (TcxCustomRow* r = grid->NextVisibleRow(row); r && !target; r = grid->NextVisibleRow(r))
            if (outside(r))
                target = r;
        for (TcxCustomRow* r = grid->PrevVisibleRow(row); r && !target; r = grid->PrevVisibleRow(r))
            if (outside(r))
                target = r;
    }
    // Both are watched because the focus move closes the edit, and that runs the program's
    // handlers.
    const vcl::Alive gridAlive(grid);
    const vcl::Alive rowAlive(row);
    grid->GridController()->DoUpdateRowAndCell(target, 0);
    // The order of the tests matters: the grid may be asked again only after both objects are
    // known to be alive.
    return gridAlive && rowAlive && !(grid->GetIsEditing() && inside(grid->GetFocusedRow()));
}

} // namespace

void TcxCustomRow::SetVisible(bool value)
{
    // Hiding first needs the open edit to leave, and a refusal keeps the flag as it was. Showing a
    // row needs no such check.
    if (visible_ == value || (!value && !EditLeavesRowsToHide(this, true)))
        return;
    visible_ = value;
    Changed(true);
}

void TcxCustomRow::SetExpanded(bool value)
{
    // Only a collapse that hides something asks the edit to leave. A childless row just turns its
    // flag, and Changed(false) then spares the rebuild of the flat list.
    if (expanded_ == value || (!value && HasChildren() && !EditLeavesRowsToHide(this, false)))
        return;
    expanded_ = value;
    Changed(HasChildren());
}

void TcxCustomRow::SetHeight(int value)
{
    // A height below -1 becomes -1, the value RestoreDefaults writes.
    value = std::max(value, -1);
    if (height_ != value) {
        height_ = value;
        Changed(false);
    }
}

void TcxCustomRow::Changed(bool rebuild)
{
    // Pass true when the tree, the visibility or the expansion changed, so that the flat list is
    // made again. False asks for a new layout only.
    if (grid_ && grid_->Rows())
        grid_->Rows()->Changed(rebuild);
}

TcxCustomRowHeaderInfo* TcxCustomRow::CreateHeaderInfo()
{
    throw EAbstractError("Abstract error");
}

TcxCustomRowViewInfo* TcxCustomRow::CreateViewInfo()
{
    throw EAbstractError("Abstract error");
}

int TcxCustomRow::HeaderDefaultHeight(TFont* font, int extra) const
{
    // The larger of the grid's RowHeight and the text height wins. With RowHeight at -1 and a text
    // of 13 plus an extra of 2 the result is 15, while a RowHeight of 20 gives 20. Without a font
    // only the extra counts as text height.
    int rowHeight = grid_ ? grid_->OptionsView()->RowHeight() : -1;
    int textHeight = font ? cxTextHeight(font, "Wg") + extra : extra;
    return std::max(rowHeight, textHeight);
}

int TcxCustomRow::GetDefaultHeight() const
{
    return HeaderDefaultHeight(grid_ ? grid_->Font() : nullptr, 2);
}

TcxRowPropertiesClass TcxCustomRow::GetPropertiesClass() const
{
    return TcxRowPropertiesClass::Of<TcxCaptionRowProperties>();
}

void TcxCustomRow::SetVerticalGrid(TcxCustomVerticalGrid* grid)
{
    if (grid_ == grid)
        return;
    // Joining a grid draws a new ID from that grid's counter; leaving one keeps the old ID. The
    // early return above relies on the descendants having the same grid as their parent.
    grid_ = grid;
    if (grid)
        id_ = grid->Rows()->GetNextID();
    for (int i = 0; i < GetCount(); ++i)
        children_->Get(i)->SetVerticalGrid(grid);
}

void TcxCustomRow::SetName(const std::string& name)
{
    TComponent::SetName(name);
    // No notice while loading: the grid's Loaded lays everything out once at the end.
    if (!ComponentState().Contains(csLoading))
        Changed(false);
}

void TcxCustomRow::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxCustomRow*>(source);
    if (!src) {
        TComponent::Assign(source);
        return;
    }
    // Written past the setters, which would notify for each field; StructureChanged tells the rows
    // instead. The ID, the children and the options are not copied here, and AssignRows takes care
    // of the first two.
    height_ = src->height_;
    visible_ = src->visible_;
    expanded_ = src->expanded_;
    if (TcxVerticalGridRows* rows = GetOwnerRows())
        rows->StructureChanged();
    if (properties_ && src->properties_)
        properties_->Assign(src->properties_.get());
}

std::string TcxCustomRow::GetObjectName()
{
    // The name stands for the row only in name mode and only if there is one; otherwise the ID
    // does, as text. The root has ID -1 and is created without a name, so it reads "-1".
    if (grid_ && grid_->NameMode && !Name().empty())
        return Name();
    return std::to_string(id_);
}

bool TcxCustomRow::GetProperties(TStrings* properties)
{
    // AParentID stands ahead of Index because an index has a meaning only among the children of
    // the right parent.
    for (const char* name : {"AParentID", "Index", "Visible", "Height", "Expanded"})
        properties->Add(name);
    return true;
}

void TcxCustomRow::GetPropertyValue(const std::string& name, Variant& value)
{
    if (name == "Visible")
        value = visible_;
    else if (name == "Height")
        value = height_;
    else if (name == "Expanded")
        value = expanded_;
    else if (name == "AParentID") {
        // The parent of a top-level row is the root, whose ID is -1, so such a row gives the same
        // value as one without a parent: "-1" as text in name mode, -1 as a number otherwise.
        if (grid_ && grid_->NameMode)
            value = parent_ ? parent_->GetObjectName() : std::string("-1");
        else
            value = parent_ ? parent_->id_ : -1;
    } else if (name == "Index")
        value = index_;
    else
        value = Null;
}

void TcxCustomRow::SetPropertyValue(const std::string& name, const Variant& value)
{
    if (name == "Visible")
        SetVisible(value.ToBoolean());
    else if (name == "Height")
        SetHeight(value.ToInteger());
    else if (name == "Expanded")
        SetExpanded(value.ToBoolean());
    else if (name == "AParentID") {
        // In name mode the parent and the index are only put aside in the loading fields, and the
        // tree stays as it is.
        if (grid_ && grid_->NameMode)
            loadingParentName_ = value.ToString();
        else if (grid_) {
            // The stored value -1 finds the root. An ID that no row has also puts the row at the
            // top level.
            TcxCustomRow* parent = grid_->Rows()->FindRowByID(value.ToInteger());
            SetParent(parent ? parent : grid_->Root());
        }
    } else if (name == "Index") {
        if (grid_ && grid_->NameMode)
            loadingIndex_ = value.ToInteger();
        else
            SetIndex(value.ToInteger());
    }
}

TComponent* TcxCustomRow::GetParentComponent()
{
    // While a row stored with a version is being read, the grid counts as its parent. GetChildren
    // hands the rows out as a flat list, and RestoreLayout builds the tree afterwards from the
    // stored parent IDs.
    if (!parent_ || (ComponentState().Contains(csReading) && Version > 0))
        return grid_;
    return parent_;
}

void TcxCustomRow::SetParentComponent(TComponent* parent)
{
    // The row leaves its old parent first, and Delete clears parent_. A new parent that is neither
    // a grid nor a row leaves it without one.
    if (parent_) {
        int i = parent_->IndexOf(this);
        if (i >= 0)
            parent_->Delete(i);
    }
    if (auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(parent))
        grid->Root()->Add(this);
    else if (auto* row = dynamic_cast<TcxCustomRow*>(parent))
        row->Add(this);
}

void TcxCustomRow::WriteDefinedProperties(TWriter* writer)
{
    writer->WriteString("ID");
    writer->WriteInteger(id_);
    writer->WriteString("ParentID");
    // A top-level row writes -1, which FindLoadedParent turns back into the root.
    writer->WriteInteger(GetParent() ? parent_->id_ : -1);
    writer->WriteString("Index");
    writer->WriteInteger(index_);
    writer->WriteString("Version");
    writer->WriteInteger(1);
}

void TcxCustomRow::ReadDefinedProperty(const std::string& name, TReader* reader)
{
    // Read before the name is looked at, so the reader moves past the value even when the name is
    // unknown. The ID, parent and index are only remembered, since other rows they refer to may
    // not have been read yet; RestoreLayout applies them.
    int value = reader->ReadInteger();
    if (name == "ID")
        loadedID_ = value;
    else if (name == "ParentID")
        loadedParentID_ = value;
    else if (name == "Index")
        loadedIndex_ = value;
    else if (name == "Version")
        Version = value;
}

// --- row kinds --------------------------------------------------------------------------------
int TcxCategoryRow::GetDefaultHeight() const
{
    TcxCustomVerticalGrid* grid = VerticalGrid();
    // The rule is the same as for other rows, but with the category font and 4 extra pixels where
    // they have 2.
    return HeaderDefaultHeight(grid ? grid->CategoryFont() : nullptr, 4);
}

bool TcxCategoryRow::GetProperties(TStrings* properties)
{
    properties->Add("Caption");
    return TcxCustomRow::GetProperties(properties);
}

void TcxCategoryRow::GetPropertyValue(const std::string& name, Variant& value)
{
    if (name == "Caption")
        value = Properties()->GetCaption();
    else
        TcxCustomRow::GetPropertyValue(name, value);
}

void TcxCategoryRow::SetPropertyValue(const std::string& name, const Variant& value)
{
    // An empty value is skipped, because SetCaption would mark it as an assigned caption.
    if (name == "Caption" && !value.IsEmpty())
        Properties()->SetCaption(value.ToString());
    else if (name != "Caption")
        TcxCustomRow::SetPropertyValue(name, value);
}

TcxCustomRowHeaderInfo* TcxCategoryRow::CreateHeaderInfo() { return new TcxCategoryRowHeaderInfo(this); }
TcxCustomRowViewInfo* TcxCategoryRow::CreateViewInfo() { return new TcxCategoryRowViewInfo(this); }
TcxCustomRowHeaderInfo* TcxCustomEditorRow::CreateHeaderInfo() { return new TcxEditorRowHeaderInfo(this); }
TcxCustomRowViewInfo* TcxCustomEditorRow::CreateViewInfo() { return new TcxEditorRowViewInfo(this); }
TcxCustomRowHeaderInfo* TcxCustomMultiEditorRow::CreateHeaderInfo() { return new TcxMultiEditorRowHeaderInfo(this); }
TcxCustomRowViewInfo* TcxCustomMultiEditorRow::CreateViewInfo() { return new TcxMultiEditorRowViewInfo(this); }

// --- TcxVerticalGridRows ----------------------------------------------------------------------
TcxCustomRow* TcxVerticalGridRows::GetRoot() const
{
    return owner_->Root();
}

void TcxVerticalGridRows::Build(TcxCustomRow* row)
{
    // Depth first, with a parent ahead of its children: a root with A, which has a child A1, and B
    // gives A, A1, B. Hidden and collapsed rows are included. AssignRows depends on this order.
    for (int i = 0; i < row->GetCount(); ++i) {
        TcxCustomRow* child = row->GetRow(i);
        list_.push_back(child);
        Build(child);
    }
}

void TcxVerticalGridRows::PrepareList()
{
    // Raised with each rebuild, so whoever kept an earlier stamp can tell that the rows have
    // changed since.
    ++structureStamp_;
    list_.clear();
    if (GetRoot())
        Build(GetRoot());
    count_ = static_cast<int>(list_.size());
}

void TcxVerticalGridRows::CheckList()
{
    // A negative count marks the list as stale, while 0 stands for a valid empty list.
    if (count_ < 0)
        PrepareList();
}

int TcxVerticalGridRows::GetCount()
{
    CheckList();
    return count_;
}

TcxCustomRow* TcxVerticalGridRows::GetRow(int index)
{
    CheckList();
    if (index < 0 || index >= count_)
        IndexError();
    return list_[index];
}

void TcxVerticalGridRows::SetRow(int index, TcxCustomRow* row)
{
    CheckList();
    if (index < 0 || index >= count_)
        IndexError();
    list_[index] = row;
}

int TcxVerticalGridRows::IndexOf(const TcxCustomRow* row)
{
    CheckList();
    auto it = std::find(list_.begin(), list_.end(), row);
    return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

void TcxVerticalGridRows::Add(TcxCustomRow* row)
{
    if (row) {
        // The tree is what counts, and the flat list is derived from it, so adding changes the
        // tree and only marks the list.
        GetRoot()->Add(row);
        UnprepareList();
    }
}

void TcxVerticalGridRows::AddChild(TcxCustomRow* parent, TcxCustomRow* row)
{
    if (parent && row) {
        parent->Add(row);
        UnprepareList();
    }
}

void TcxVerticalGridRows::Remove(TcxCustomRow*)
{
    // The list goes stale and is built again from the tree on its next read: dropping it now
    // spares a search per removed row (freeing every row of a long grid stays linear).
    list_.clear();
    UnprepareList();
}

void TcxVerticalGridRows::Clear()
{
    rtl::ChangeInUpdate(
        *this,
        [this] {
            // The focus goes while its row still exists, because giving it up closes an open edit
            // and tells the program which row was left.
            owner_->SetFocusedRow(nullptr);
            TcxCustomRow* root = GetRoot();
            // Freeing a row takes it out of the root's children, and that ends the loop.
            while (root->GetCount() > 0)
                FreeObject(root->GetRow(0));
            UnprepareList();
        },
        [this] { EndUpdate(); });
}

void TcxVerticalGridRows::EndUpdate()
{
    // Only the outermost call notifies, and a surplus one at zero does nothing. It asks for a
    // rebuild because the changes made under the lock may have touched the tree.
    if (lockCount_ > 0 && --lockCount_ == 0)
        Changed(true);
}

void TcxVerticalGridRows::Changed(bool rebuild)
{
    // While locked the list is only marked stale: its first reader rebuilds it, so a batch of
    // tree changes costs one rebuild instead of one per change.
    if (rebuild && !IsLocked())
        PrepareList();
    else {
        if (rebuild)
            count_ = -1;
        // PrepareList raises the stamp itself, so this covers the remaining cases and each call of
        // Changed shows in the stamp.
        ++structureStamp_;
    }
    // The grid hears nothing while the rows are locked. The outermost EndUpdate comes back here
    // and tells it then.
    if (!IsLocked()) {
        owner_->RowsChanged();
        owner_->OptionsView()->CheckRowHeaderWidth();
    }
}

TcxCustomRow* TcxVerticalGridRows::FindRowByID(int id)
{
    if (id == -1)
        return GetRoot();
    // GetCount in the loop condition brings the list up to date before its first entry is read.
    for (int i = 0; i < GetCount(); ++i)
        if (list_[i]->RowID() == id)
            return list_[i];
    return nullptr;
}

TcxCustomRow* TcxVerticalGridRows::FindLoadedParent(int id)
{
    if (id == -1)
        return GetRoot();
    // Compares the IDs that were read with the rows and not the present ones, because a row draws
    // a new ID when it joins a grid.
    for (int i = 0; i < GetCount(); ++i)
        if (list_[i]->LoadedID() == id)
            return list_[i];
    return nullptr;
}

TcxCustomRow* TcxVerticalGridRows::FindRowByStoredName(const std::string& name)
{
    for (int i = 0; i < GetCount(); ++i)
        if (list_[i]->GetObjectName() == name)
            return list_[i];
    // An unknown name falls back to the root, whereas an unknown ID in the two searches above
    // gives null.
    return GetRoot();
}

void TcxVerticalGridRows::RestoreDefaults()
{
    for (int i = 0; i < GetCount(); ++i)
        list_[i]->RestoreDefaults();
}

void TcxVerticalGridRows::AssignRows(TcxVerticalGridRows* rows)
{
    if (!rows)
        cxVerticalGridError(cxGetResourceString(&cxSvgAssignRowsError));
    rtl::ChangeInUpdate(*this, [this, rows] {
        Clear();
        std::vector<std::pair<TcxCustomRow*, TcxCustomRow*>> copies;   // source, copy
        // The source list has parents before their children, so the copy of a row's parent is
        // already in copies when the row is reached. A top-level row has no parent to look for and
        // goes under the root.
        for (int i = 0; i < rows->GetCount(); ++i) {
            TcxCustomRow* src = rows->GetRow(i);
            TcxCustomRow* parent = nullptr;
            if (TcxCustomRow* srcParent = src->GetParent())
                for (auto& [s, c] : copies)
                    if (s == srcParent)
                        parent = c;
            TcxCustomRowClass cls = TcxCustomRowClass::FromMeta(&src->ClassType());
            TcxCustomRow* copy = owner_->AddChild(parent, cls);
            // Replaces the ID that AddChild drew with the source's, so that a copy is found by the
            // same ID as its source.
            copy->id_ = src->RowID();
            copy->Assign(src);
            copies.emplace_back(src, copy);
        }
        // The copies carry their sources' IDs: new rows continue above them.
        for (auto& [s, c] : copies)
            nextID_ = std::max(nextID_, c->RowID() + 1);
    }, [this] { EndUpdate(); });
}

// --- options ----------------------------------------------------------------------------------
TcxCustomVerticalGrid* TcxvgOptionsView::Grid() const
{
    return dynamic_cast<TcxCustomVerticalGrid*>(EditingControl());
}

void TcxvgOptionsView::Changed()
{
    TcxControlOptionsView::Changed();
}

void TcxvgOptionsView::SetAutoScaleBands(bool value)
{
    if (autoScaleBands_ == value)
        return;
    autoScaleBands_ = value;
    TcxCustomVerticalGrid* grid = Grid();
    // The view scrolls back to the first row before the new layout is asked for.
    if (value && grid && grid->Scroller())
        grid->Scroller()->Strategy()->SetTopVisibleRowIndex(0);
    Changed();
}

void TcxvgOptionsView::SetPaintStyle(TcxvgPaintStyle value)
{
    if (paintStyle_ == value)
        return;
    paintStyle_ = value;
    if (TcxCustomVerticalGrid* grid = Grid()) {
        // Whether editors stay open by default depends on the style, so that is settled before the
        // view is made again. Before CreateLayout there is no view to replace.
        grid->OptionsBehavior()->SyncAlwaysShowEditor();
        if (grid->ViewInfo())
            grid->RecreateViewInfo();
    }
    CheckRowHeaderWidth();
    Changed();
}

TColor TcxvgOptionsView::GridLineColor() const
{
    // An assigned colour holds under every style. Without one the colour is worked out on each
    // call, so it follows a change of style by itself.
    if (gridLineColorAssigned_)
        return gridLineColor_;
    return paintStyle_ == psDelphi ? clBtnShadow : clBtnFace;
}

void TcxvgOptionsView::SetGridLineColor(TColor value)
{
    gridLineColorAssigned_ = true;
    gridLineColor_ = value;
    Changed();
}

void TcxvgOptionsView::SetRowHeaderMinWidth(int value)
{
    // Negative values become 0. CheckRowHeaderWidth then raises the present width if it lies below
    // the new minimum.
    value = std::max(value, 0);
    if (rowHeaderMinWidth_ != value) {
        rowHeaderMinWidth_ = value;
        CheckRowHeaderWidth();
        Changed();
    }
}

void TcxvgOptionsView::CheckRowHeaderWidth()
{
    // A locked grid may still be changing, so the check is only noted, and SettleRowHeaderWidth
    // makes it when the lock ends. Otherwise the present width goes through its setter again,
    // which applies the limits anew.
    if (TcxCustomVerticalGrid* grid = Grid(); grid && grid->UpdateLockCount() > 0) {
        rowHeaderWidthCheckPending_ = true;
        return;
    }
    rowHeaderWidthCheckPending_ = false;
    SetRowHeaderWidth(rowHeaderWidth_);
}

void TcxvgOptionsView::SettleRowHeaderWidth()
{
    if (!rowHeaderWidthCheckPending_)
        return;
    // Cleared before the width is set, so that a call coming back here during the change finds
    // nothing left to do.
    rowHeaderWidthCheckPending_ = false;
    SetRowHeaderWidth(rowHeaderWidth_);
}

void TcxvgOptionsView::SetRowHeaderWidth(int value)
{
    TcxCustomVerticalGrid* grid = Grid();
    // The view's own limits come first and rowHeaderMinWidth_ last, so that minimum wins over
    // them: a view limit of 80 with a minimum of 100 still gives 100. Without a view only the
    // minimum applies, and while loading the upper limit is left out.
    if (TcxvgCustomViewInfo* viewInfo = grid ? grid->ViewInfo() : nullptr) {
        value = std::max(value, viewInfo->GetViewMinHeaderWidth());
        if (!grid->IsLoading())
            viewInfo->CheckMaxRowHeaderWidth(value, std::max(valueMinWidth_, 4));
    }
    value = std::max(value, rowHeaderMinWidth_);
    if (rowHeaderWidth_ != value) {
        rowHeaderWidth_ = value;
        Changed();
    }
}

void TcxvgOptionsView::SetValueMinWidth(int value)
{
    // The minimum does not go below 20. The present value width is passed to its setter again, so
    // that it is checked against the new minimum.
    value = std::max(value, 20);
    if (valueMinWidth_ != value) {
        valueMinWidth_ = value;
        SetValueWidth(valueWidth_);
        Changed();
    }
}

void TcxvgOptionsView::RestoreDefaults()
{
    // Written directly, with a single notice at the end. Widths, paint style and the other options
    // keep their values.
    gridLineColorAssigned_ = false;
    rowHeight_ = -1;
    bandsInterval_ = 2;
    Changed();
}

void TcxvgOptionsView::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxvgOptionsView*>(source);
    if (!src) {
        TcxControlOptionsView::Assign(source);
        return;
    }
    TcxCustomVerticalGrid* grid = Grid();
    if (grid)
        grid->BeginUpdate();
    {
        // Ends the update on every way out while the grid lives (none without a grid).
        const vcl::UndoScope update(grid, [grid] { grid->EndUpdate(); });
        TcxControlOptionsView::Assign(source);
        SetPaintStyle(src->paintStyle_);
        gridLineColor_ = src->gridLineColor_;
        gridLineColorAssigned_ = src->gridLineColorAssigned_;
        // The minimums and widths are copied directly, because their setters would check each one
        // against limits that have not been copied yet.
        rowHeaderMinWidth_ = src->rowHeaderMinWidth_;
        rowHeight_ = src->rowHeight_;
        valueMinWidth_ = src->valueMinWidth_;
        valueWidth_ = src->valueWidth_;
        rowHeaderWidth_ = src->RowHeaderWidth();
        SetBandsInterval(src->bandsInterval_);
        SetCategoryExplorerStyle(src->categoryExplorerStyle_);
        SetShowButtons(src->showButtons_);
        SetShowEmptyRowImage(src->showEmptyRowImage_);
        SetShowHeaders(src->showHeaders_);
        SetGridLines(src->gridLines_);
        SetAutoScaleBands(src->autoScaleBands_);
        // The widths the view holds date from before the new options, so they are set to zero.
        if (TcxvgCustomViewInfo* viewInfo = grid ? grid->ViewInfo() : nullptr) {
            viewInfo->ViewBandWidth = 0;
            viewInfo->ViewHeaderWidth = 0;
            viewInfo->ViewValueWidth = 0;
        }
    }
}

TcxCustomVerticalGrid* TcxvgOptionsBehavior::Grid() const
{
    return dynamic_cast<TcxCustomVerticalGrid*>(EditingControl());
}

bool TcxvgOptionsBehavior::AlwaysShowEditor() const
{
    // A value that was assigned wins. Otherwise the answer follows the paint style and is true
    // only for psDelphi; without a grid it is false.
    if (alwaysShowEditorAssigned_)
        return TcxControlOptionsBehavior::AlwaysShowEditor();
    TcxCustomVerticalGrid* grid = Grid();
    return grid && grid->OptionsView()->PaintStyle() == psDelphi;
}

void TcxvgOptionsBehavior::SetAlwaysShowEditor(bool value)
{
    // Set ahead of the base's setter, so that AlwaysShowEditor already answers with the base's
    // value if it is asked during that call.
    alwaysShowEditorAssigned_ = true;
    TcxControlOptionsBehavior::SetAlwaysShowEditor(value);
}

void TcxvgOptionsBehavior::SyncAlwaysShowEditor()
{
    // Hands the default worked out above to the base's own setter and not to the override, which
    // would mark the value as assigned and cut it off from the paint style.
    if (!alwaysShowEditorAssigned_)
        TcxControlOptionsBehavior::SetAlwaysShowEditor(AlwaysShowEditor());
}

void TcxvgOptionsBehavior::RestoreDefaults()
{
    alwaysShowEditorAssigned_ = false;
    SyncAlwaysShowEditor();
}

void TcxvgOptionsBehavior::Assign(TPersistent* source)
{
    TcxControlOptionsBehavior::Assign(source);
    // The flag is copied after the base's Assign, so the source's state, assigned or default,
    // holds whatever setters that call went through.
    auto* src = dynamic_cast<TcxvgOptionsBehavior*>(source);
    if (!src)
        return;
    alwaysShowEditorAssigned_ = src->alwaysShowEditorAssigned_;
    BandSizing = src->BandSizing;
    HeaderSizing = src->HeaderSizing;
    RowSizing = src->RowSizing;
    RowTracking = src->RowTracking;
}

// --- TcxCustomVerticalGrid --------------------------------------------------------------------
TcxCustomVerticalGrid::TcxCustomVerticalGrid(TComponent* owner) : TcxExtEditingControl(owner)
{
    // The arrows move between rows; typed characters belong to the grid, not the dialog.
    SetKeys(TcxKeys{kArrows, kChars});
    // Made before the root and the scroller, since rows and options reach the grid's row list
    // through the grid.
    rows_ = std::make_unique<TcxVerticalGridRows>(this);
    // The root has no owner, so BeforeDestruction has to free it. Its grid and ID are set directly
    // because SetVerticalGrid would draw an ID from the counter; -1 is what FindRowByID and stored
    // top-level rows use for the root.
    root_ = new TcxCategoryRow(nullptr);
    root_->grid_ = this;
    root_->id_ = -1;
    categoryFont_.reset(new TFont());
    categoryFont_->Assign(Font());
    categoryFont_->SetStyle(Font()->GetStyle() | FontStyle(fsBold));
    scroller_.reset(new TcxvgScroller(this));
    SetBounds(Left(), Top(), 150, 200);
}

void TcxCustomVerticalGrid::CreateLayout()
{
    // For the constructor of the concrete class, where its choice of view class is already in
    // force. The data gets its record before a layout can read it, and layoutReady_ has to be set
    // before ViewInfo, which answers null without it.
    InitDataController();
    layoutReady_ = true;
    ViewInfo();
    OptionsBehavior()->SyncAlwaysShowEditor();
}

TcxvgCustomViewInfo* TcxCustomVerticalGrid::ViewInfo()
{
    // Callers have to expect null before CreateLayout and once BeforeDestruction is through. Later
    // calls initialize a view that is new, which also covers the one made by RecreateViewInfo.
    if (!layoutReady_)
        return nullptr;
    auto* viewInfo = static_cast<TcxvgCustomViewInfo*>(TcxExtEditingControl::ViewInfo());
    if (viewInfo && !viewInfo->IsInitialized())
        viewInfo->Initialize();
    return viewInfo;
}

TcxControlOptionsBehaviorClass TcxCustomVerticalGrid::GetOptionsBehaviorClass() const
{
    return TcxControlOptionsBehaviorClass::Of<TcxvgOptionsBehavior>();
}

TcxControlOptionsViewClass TcxCustomVerticalGrid::GetOptionsViewClass() const
{
    return TcxControlOptionsViewClass::Of<TcxvgOptionsView>();
}

void TcxCustomVerticalGrid::InitDataController()
{
    // A new grid starts with one record and focuses it, so its rows have a value to show and to
    // edit.
    DataController()->AppendRecord();
    DataController()->SetFocusedRowIndex(0);
}

TcxCustomVerticalGrid::~TcxCustomVerticalGrid()
{
    // A grid destroyed without Free's teardown still owns its layout here.
    if (TcxvgCustomViewInfo* viewInfo = ViewInfo())
        viewInfo->DetachFromGrid();
}

void TcxCustomVerticalGrid::BeforeDestruction()
{
    // Marked destroying before the rows go: the data notices their values' removal raises must not
    // lay out a tree that is half taken apart.
    Destroying();
    destroying_ = true;
    // The customization form goes first: its lists hold the rows' header infos.
    customizing_.reset();
    // Cleared directly, because SetFocusedRow would fire events while the grid is being taken
    // apart.
    focusedRow_ = nullptr;
    if (TcxvgCustomViewInfo* viewInfo = ViewInfo())
        viewInfo->ReleaseRowViewInfos();
    // Rows owned by the form may outlive the grid: they leave it first.
    // From the last: each leaves the end of the lists it is in, so none is shifted or renumbered.
    while (root_ && root_->GetCount() > 0) {
        // A top-level row is only unlinked, while the rows below it are freed. Its grid is cleared
        // last, since freeing its children still goes through the grid.
        const int last = root_->GetCount() - 1;
        TcxCustomRow* row = root_->GetRow(last);
        root_->Delete(last);
        row->RemoveAll();
        row->SetVerticalGrid(nullptr);
    }
    // The root goes once it is empty. layoutReady_ drops after that, and from then on ViewInfo
    // gives null, in the destructor too.
    FreeAndNil(root_);
    layoutReady_ = false;
    TcxExtEditingControl::BeforeDestruction();
}

void TcxCustomVerticalGrid::CheckRowClass(TcxCustomRowClass rowClass)
{
    // A null class is refused like a foreign one. Classes derived from the category, editor or
    // multi-editor kinds pass, and a derived grid can name its own editor kinds by overriding the
    // two class methods.
    if (rowClass && (rowClass.InheritsFrom(*GetEditorRowClass().Meta()) ||
                     rowClass.InheritsFrom(TcxCategoryRow::StaticClass()) ||
                     rowClass.InheritsFrom(*GetMultiEditorRowClass().Meta())))
        return;
    cxVerticalGridError(cxGetResourceString(&cxSvgInvalidRowClass));
}

TcxCustomRowClass TcxCustomVerticalGrid::GetEditorRowClass() const
{
    return TcxCustomRowClass::Of<TcxEditorRow>();
}

TcxCustomRowClass TcxCustomVerticalGrid::GetMultiEditorRowClass() const
{
    return TcxCustomRowClass::Of<TcxMultiEditorRow>();
}

TcxCustomRow* TcxCustomVerticalGrid::Add(TcxCustomRowClass rowClass)
{
    return AddChild(nullptr, rowClass);
}

TcxCustomRow* TcxCustomVerticalGrid::AddChild(TcxCustomRow* parent, TcxCustomRowClass rowClass)
{
    CheckRowClass(rowClass);
    // The row gets the grid's owner and not the grid as its owner, so it can outlive the grid.
    // That is why BeforeDestruction unlinks the rows.
    TcxCustomRow* row = rowClass.Create(Owner());
    // Done before the row joins the tree, so that it already has its grid and its ID when the tree
    // changes.
    row->SetVerticalGrid(this);
    if (parent)
        rows_->AddChild(parent, row);
    else
        rows_->Add(row);
    LayoutChanged();
    return row;
}

void TcxCustomVerticalGrid::ClearRows()
{
    BeginUpdate();
    // The two scopes close in reverse order, the fields' update inside the grid's, even when a
    // handler throws. The controller and the focus let go of the rows before these are freed.
    const vcl::UndoScope update(this, [this] { EndUpdate(); });
    DataController()->BeginUpdateFields();
    const vcl::UndoScope fields(this, [this] { DataController()->EndUpdateFields(); });
    Controller()->Clear();
    SetFocusedRow(nullptr);
    rows_->Clear();
}

void TcxCustomVerticalGrid::AssignRows(TcxCustomVerticalGrid* grid)
{
    if (grid)
        rows_->AssignRows(grid->Rows());
}

TcxCustomRow* TcxCustomVerticalGrid::RowByName(const std::string& name)
{
    // The comparison ignores case. Of several equal names the first in tree order wins, and null
    // means that there is none.
    for (int i = 0; i < rows_->GetCount(); ++i)
        if (SameTextCI(rows_->GetRow(i)->Name(), name))
            return rows_->GetRow(i);
    return nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::RowByCaption(const std::string& caption)
{
    for (int i = 0; i < rows_->GetCount(); ++i) {
        TcxCustomRow* row = rows_->GetRow(i);
        // Rows whose properties have no caption of their own, such as multi-editor rows, are
        // passed over.
        if (auto* props = dynamic_cast<TcxCaptionRowProperties*>(row->PropertiesObject()))
            if (SameTextCI(props->GetCaption(), caption))
                return row;
    }
    return nullptr;
}

bool TcxCustomVerticalGrid::HasRows() const
{
    return root_ && root_->HasChildren();
}

TcxCustomRow* TcxCustomVerticalGrid::FirstRow() const
{
    return HasRows() ? root_->GetRow(0) : nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::LastRow()
{
    // The last row in depth-first order, which may be a deep child and may be hidden. FirstRow can
    // ask the root directly, because the first top-level row leads the list.
    int n = rows_->GetCount();
    return n > 0 ? rows_->GetRow(n - 1) : nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::NextRow(TcxCustomRow* row)
{
    // Null starts at the beginning, so a loop can begin with it. Hidden and collapsed rows are
    // part of the walk, and a row that is not in the grid ends it with null.
    if (!row)
        return FirstRow();
    int i = rows_->IndexOf(row);
    return i >= 0 && i + 1 < rows_->GetCount() ? rows_->GetRow(i + 1) : nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::PrevRow(TcxCustomRow* row)
{
    if (!row)
        return LastRow();
    int i = rows_->IndexOf(row);
    // Position 0 has nothing before it, and -1 means that the row is not in the list; both give
    // null.
    return i > 0 ? rows_->GetRow(i - 1) : nullptr;
}

bool TcxCustomVerticalGrid::IsRowVisible(const TcxCustomRow* row) const
{
    // The row needs its own Visible, and its ancestors below the root have to be visible and
    // expanded. Its own Expanded does not matter, and neither does scrolling: a row counted as
    // visible may lie outside the window.
    if (!row || !row->Visible())
        return false;
    for (const TcxCustomRow* p = row->ParentRow(); p && p != root_; p = p->ParentRow())
        if (!p->Visible() || !p->Expanded())
            return false;
    return true;
}

TcxCustomRow* TcxCustomVerticalGrid::FirstVisibleRow() const
{
    // A row shown deeper down needs a visible parent above it in the order, so the first row shown
    // is a direct child of the root.
    return root_ ? root_->GetFirstVisibleChild() : nullptr;
}

// The layout's list of visible rows while it answers for the rows as they are; null otherwise,
// and the lookups walk the rows themselves.
TcxvgCustomViewInfo* TcxCustomVerticalGrid::CurrentVisibleRows() const
{
    TcxvgCustomViewInfo* vi = layoutReady_ && !destroying_ ? const_cast<TcxCustomVerticalGrid*>(this)->ViewInfo() : nullptr;
    return vi && vi->VisibleRowsCurrent() ? vi : nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::LastVisibleRow()
{
    if (TcxvgCustomViewInfo* vi = CurrentVisibleRows())
        return vi->GetVisibleRow(vi->GetVisibleRowCount() - 1);
    for (int i = rows_->GetCount() - 1; i >= 0; --i)
        if (IsRowVisible(rows_->GetRow(i)))
            return rows_->GetRow(i);
    return nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::NextVisibleRow(TcxCustomRow* row)
{
    if (!row)
        return FirstVisibleRow();
    if (TcxvgCustomViewInfo* vi = CurrentVisibleRows(); vi && vi->VisibleIndexOf(row) >= 0)
        return vi->GetVisibleRow(vi->VisibleIndexOf(row) + 1);
    // A row missing from the visible list, for example one just hidden, is looked up among all
    // rows, and the walk goes on from there to the next one shown.
    int i = rows_->IndexOf(row);
    if (i < 0)
        return nullptr;
    for (++i; i < rows_->GetCount(); ++i)
        if (IsRowVisible(rows_->GetRow(i)))
            return rows_->GetRow(i);
    return nullptr;
}

TcxCustomRow* TcxCustomVerticalGrid::PrevVisibleRow(TcxCustomRow* row)
{
    if (!row)
        return LastVisibleRow();
    if (TcxvgCustomViewInfo* vi = CurrentVisibleRows(); vi && vi->VisibleIndexOf(row) >= 0)
        return vi->GetVisibleRow(vi->VisibleIndexOf(row) - 1);
    int i = rows_->IndexOf(row);
    if (i < 0)
        return nullptr;
    for (--i; i >= 0; --i)
        if (IsRowVisible(rows_->GetRow(i)))
            return rows_->GetRow(i);
    return nullptr;
}

void TcxCustomVerticalGrid::FullExpand()
{
    if (!HasRows())
        return;
    BeginUpdate();
    // Starting at the root expands the rows at every depth, all within one update.
    root_->Expand(true);
    EndUpdate();
}

void TcxCustomVerticalGrid::FullCollapse()
{
    if (!HasRows())
        return;
    // The closing edit may refuse its value: the grid is unlocked whatever ends the collapse.
    rtl::ChangeInUpdate(
        *this,
        [this] {
            // Works on the root's children, so the root keeps its own flag. A collapse may close
            // an edit and run handlers, so the count is read again each time round.
            for (int i = 0; i < root_->GetCount(); ++i)
                root_->GetRow(i)->Collapse(true);
        },
        [this] { EndUpdate(); });
}

void TcxCustomVerticalGrid::SetFocusedRow(TcxCustomRow* row)
{
    if (focusedRow_ == row)
        return;
    // The closing editor's handlers and those of the scroll that shows the row may free the row:
    // a row that went is not focused, the focus stays where the closing edit left it.
    const vcl::Alive rowAlive(row);
    // The edit ends before the row changes: a value the editor refuses keeps the editor open and
    // the focused row with it (the refusal propagates, silent).
    if (!destroying_ && GetIsEditing()) {
        // The handlers of the closing edit may move the focus themselves or free rows. A request
        // that is already met, or whose row is gone, ends after this.
        HideEdit();
        if (focusedRow_ == row || (row && !rowAlive))
            return;
    }
    // The old row is kept for the view and the event, and the new one is in place before the calls
    // below, so code they run already finds it focused.
    TcxCustomRow* old = focusedRow_;
    focusedRow_ = row;
    // The editing road works on the focused item: it follows the row's first value.
    if (!destroying_ && layoutReady_) {
        Controller()->SetFocusedItem(row ? row->GetEditContainer(0) : nullptr);
    }
    if (row)
        scroller_->SetRowVisible(row);
    if (TcxvgCustomViewInfo* viewInfo = ViewInfo(); viewInfo && !IsLocked())
        viewInfo->ChangeFocusedRow(row, old);
    // Told last, with the row that was left, when the focused row, the controller's item and the
    // scroll position agree.
    DoItemChanged(old, 0);
}

void TcxCustomVerticalGrid::FocusRow(TcxCustomRow* row, int cellIndex)
{
    GridController()->SetFocusedRowAndCell(row, cellIndex);
    GridController()->MakeFocusedItemVisible();
}

void TcxCustomVerticalGrid::FocusedCellChanged(TcxCustomRow* row, int cellIndex)
{
    if (destroying_ || !layoutReady_ || !row)
        return;
    // The controller is told only when it holds another item, so a change that began there is not
    // sent back to it. A row without a value in that cell changes nothing.
    TcxCustomInplaceEditContainer* item = row->GetEditContainer(cellIndex);
    if (item && Controller()->FocusedItem() != item)
        Controller()->SetFocusedItem(item);
}

bool TcxCustomVerticalGrid::CanBandSizing()
{
    return OptionsBehavior()->BandSizing && !OptionsView()->AutoScaleBands();
}

void TcxCustomVerticalGrid::DoItemChanged(TcxCustomRow* oldRow, int oldCellIndex)
{
    (void)vcl::Fire(this, OnItemChanged, this, oldRow, oldCellIndex);
}

int TcxCustomVerticalGrid::GetTopVisibleRowIndex() { return scroller_->GetTopVisibleRowIndex(); }
int TcxCustomVerticalGrid::GetLeftVisibleBand() { return scroller_->GetLeftVisibleBand(); }
int TcxCustomVerticalGrid::GetLeftVisibleRecord() { return scroller_->GetLeftVisibleRecord(); }

void TcxCustomVerticalGrid::SetTopVisibleRowIndex(int index)
{
    // Lays the grid out first, so that the scroller works from the present rows. The band and
    // record setters below do the same.
    if (ViewInfo() && HandleAllocated())
        ViewInfo()->Calculate();
    scroller_->SetTopVisibleRowIndex(index);
}

void TcxCustomVerticalGrid::SetLeftVisibleBand(int index)
{
    if (ViewInfo() && HandleAllocated())
        ViewInfo()->Calculate();
    scroller_->SetLeftVisibleBand(index);
}

void TcxCustomVerticalGrid::SetLeftVisibleRecord(int index)
{
    if (ViewInfo() && HandleAllocated())
        ViewInfo()->Calculate();
    scroller_->SetLeftVisibleRecord(index);
}

void TcxCustomVerticalGrid::RestoreDefaults()
{
    // One update surrounds all three resets, so their notices end in one layout. The grid counts
    // as modified afterwards.
    BeginUpdate();
    OptionsBehavior()->RestoreDefaults();
    OptionsView()->RestoreDefaults();
    rows_->RestoreDefaults();
    EndUpdate();
    Modified();
}

void TcxCustomVerticalGrid::DoLayoutChanged()
{
    if (destroying_ || !ViewInfo())
        return;
    // While calcLock_ is raised DataChanged returns at once, so a data notice that comes up during
    // the calculation starts no second layout inside it. The scope lowers it on an exception too.
    const auto calculate = [this] {
        ++calcLock_;
        const vcl::UndoScope unlock(this, [this] { --calcLock_; });
        ViewInfo()->Calculate();
    };
    calculate();
    // Fewer records or rows than the first shown one leaves room for (the last record deleted):
    // the view moves back to fill the room, and is laid out again from there.
    const int left = scroller_->GetLeftVisibleRecord(), top = scroller_->GetTopVisibleRowIndex();
    scroller_->SetCheckDecrease(true);
    scroller_->CheckDecreaseLeftIndex();
    scroller_->CheckDecreaseTopIndex();
    // The second pass runs only when the scroller moved, so the calculation is made at most twice
    // here.
    if (scroller_->GetLeftVisibleRecord() != left || scroller_->GetTopVisibleRowIndex() != top)
        calculate();
    if (customizing_)
        CustomizingLayoutChanged();
    // Told in the middle of the layout, which goes on after the handler (and so do the many
    // changes that lay the grid out anew): a Free it asks for waits behind the event.
    const vcl::QueryScope laying(this);
    const LayoutWalk walk(this);
    (void)vcl::Fire(this, OnLayoutChanged, this);
}

void TcxCustomVerticalGrid::RowsChanged()
{
    ShownChanged();
    // In a locked grid the view is only told that its list of visible rows is out of date. Lookups
    // such as NextVisibleRow then walk the rows themselves.
    if (!IsLocked())
        LayoutChanged();
    else if (ViewInfo())
        ViewInfo()->VisibleRowsChanged();
}

void TcxCustomVerticalGrid::RecreateViewInfo()
{
    if (!layoutReady_) {
        TcxExtEditingControl::RecreateViewInfo();
        return;
    }
    // The edit closes while the view its editor was placed by still exists.
    HideEdit();
    // The scroll position is put aside here and set again at the end, when the new view is in
    // place.
    int top = scroller_->GetTopVisibleRowIndex();
    {
        ++calcLock_;
        const vcl::UndoScope unlock(this, [this] { --calcLock_; });
        if (TcxvgCustomViewInfo* old = ViewInfo())
            old->ClearLinesAndRows();
        TcxExtEditingControl::RecreateViewInfo();
        // Called for its effect: it initializes the new view while data notices are still held
        // off.
        ViewInfo();
    }
    scroller_->SetTopVisibleRowIndex(top);
}

TcxViewParams TcxCustomVerticalGrid::GetRowHeaderParams(TcxCustomRow* row) { return Styles()->GetHeaderParams(row); }

TcxViewParams TcxCustomVerticalGrid::GetRowCategoryParams(TcxCustomRow* row) { return Styles()->GetCategoryParams(row); }

TcxViewParams TcxCustomVerticalGrid::GetRowSelectedHeaderParams(TcxCustomRow* row)
{
    return Styles()->GetSelectedHeaderParams(row);
}

namespace {
// Whether a content look is asked for the focused value.
bool ContentFocused(TObject* data)
{
    // A content request carries the answer itself, and an edit cell is asked for it. Other data,
    // null included, counts as not focused.
    if (auto* request = dynamic_cast<TcxvgContentRequest*>(data))
        return request->Focused;
    auto* cell = dynamic_cast<TcxEditCellViewInfo*>(data);
    return cell && cell->GetFocused();
}
} // namespace

void TcxCustomVerticalGrid::GetDefaultViewParams(int index, TObject* data, TcxViewParams& params)
{
    params.Font = Font();
    params.TextColor = Font()->GetColor();
    params.Bitmap = nullptr;
    TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
    // These two looks need only the painter, so they are settled before a view is required. The
    // rest ask the view's helper; without one they keep the grid's font and text colour, and Color
    // stays as the caller passed it.
    switch (index) {
    case vgs_Inactive:
        params.Color = painter->DefaultInactiveColor();
        params.TextColor = painter->DefaultInactiveTextColor();
        return;
    case vgs_Selection:
        params.Color = painter->DefaultSelectionColor();
        params.TextColor = painter->DefaultSelectionTextColor();
        return;
    default:
        break;
    }
    TcxvgCustomPaintStyleCalcHelper* helper = ViewInfo() ? ViewInfo()->CalcHelper() : nullptr;
    if (!helper)
        return;
    switch (index) {
    case vgs_Content:
        params.Color = helper->GetContentColor(ContentFocused(data));
        params.TextColor = helper->GetContentTextColor();
        break;
    case vgs_Background:
        params.Color = helper->GetBackgroundColor();
        params.Bitmap = Styles()->GetBitmap(vgs_Background);
        break;
    case vgs_Category:
        params.Font = CategoryFont();
        params.Color = helper->GetCategoryColor();
        params.TextColor = helper->GetCategoryTextColor();
        break;
    case vgs_Header:
        params.Color = helper->GetHeaderColor();
        params.TextColor = helper->GetHeaderTextColor();
        break;
    case vgs_IncSearch:
        params.Color = clDefault;
        params.TextColor = clDefault;
        break;
    default:
        break;
    }
}

void TcxCustomVerticalGrid::SetImages(TCustomImageList* value)
{
    if (images_ == value)
        return;
    cxSetImageList(value, images_, nullptr, this);
    LayoutChanged();
}

void TcxCustomVerticalGrid::Notification(TComponent* component, TOperation operation)
{
    TcxExtEditingControl::Notification(component, operation);
    if (operation == opRemove && component && component == images_) {
        // The list is going away, so the pointer is dropped before a layout can use it. A grid
        // that is itself being destroyed is not laid out again.
        images_ = nullptr;
        if (!destroying_ && !IsDestroying())
            LayoutChanged();
    }
}

bool TcxCustomVerticalGrid::GetIsEditing()
{
    return EditingController()->IsEditing();
}

TcxCustomEdit* TcxCustomVerticalGrid::GetInplaceEditor()
{
    return GetIsEditing() ? EditingController()->InplaceEditor() : nullptr;
}

void TcxCustomVerticalGrid::CancelEdit()
{
    // Passing false drops the typed value, while HideEdit passes true and so lets the editor check
    // it and perhaps refuse it.
    EditingController()->HideEdit(false);
}

void TcxCustomVerticalGrid::HideEdit()
{
    EditingController()->HideEdit(true);
}

// The focused value scrolled out of sight comes back before its editor opens by key or F2: its
// row (moved away by the scroll bar or the wheel) and its record (moved away sideways by the
// records bar, the wheel or the program). An editor opens only on a laid-out cell, and the typed
// character would be lost.
static void MakeFocusedValueVisible(TcxCustomVerticalGrid* grid)
{
    const vcl::Alive alive(grid);   // the left-record handler may free the grid
    TcxvgController* controller = grid->GridController();
    // The record comes into view before the row, and the row only if the grid is still there.
    controller->MakeRecordVisible(controller->GetFocusedRecordIndex());
    if (alive)
        grid->GridController()->MakeFocusedItemVisible();
}

void TcxCustomVerticalGrid::ShowEdit()
{
    if (!OptionsData()->Editing())
        return;
    // The order is the same in ShowEditForText and ShowEditByKey: the data enters its edit state,
    // the grid takes the focus, the value is scrolled into view, and only then does the editor
    // open. Scrolling may run handlers that free the grid, hence the check before the last step.
    DataController()->Edit();
    if (CanFocus())
        SetFocus();
    const vcl::Alive alive(this);
    MakeFocusedValueVisible(this);
    if (alive)
        EditingController()->ShowEdit();
}

void TcxCustomVerticalGrid::ShowEditForText()
{
    if (!OptionsData()->Editing())
        return;
    DataController()->Edit();
    if (CanFocus())
        SetFocus();
    const vcl::Alive alive(this);
    MakeFocusedValueVisible(this);
    if (alive)
        EditingController()->ShowEditForText();
}

void TcxCustomVerticalGrid::ShowEditByKey(char16_t key)
{
    if (!OptionsData()->Editing())
        return;
    DataController()->Edit();
    if (CanFocus())
        SetFocus();
    const vcl::Alive alive(this);
    MakeFocusedValueVisible(this);
    if (alive)
        EditingController()->ShowEdit(nullptr, key);
}

void TcxCustomVerticalGrid::ShowEditByMouse(int x, int y, TShiftState shift)
{
    if (!OptionsData()->Editing())
        return;
    DataController()->Edit();
    if (CanFocus())
        SetFocus();
    // There is no scrolling here: the cell under the mouse is already on view, and moving it would
    // leave x and y pointing at another place.
    EditingController()->ShowEdit(nullptr, shift, x, y);
}

namespace {
TcxCustomEditorRowProperties* RowPropertiesOf(TcxCustomInplaceEditContainer* item)
{
    // An item that is not the cell of a row gives null, so handlers of the edit events can receive
    // null for the row properties.
    auto* cell = dynamic_cast<TcxCellEdit*>(item);
    return cell ? cell->EditRowProperties() : nullptr;
}
} // namespace

bool TcxCustomVerticalGrid::DoEditing(TcxCustomInplaceEditContainer* item)
{
    // The base may refuse first, and then OnEditing is not raised. Otherwise its handler has the
    // last word through allow.
    bool allow = TcxExtEditingControl::DoEditing(item);
    if (allow)
        (void)vcl::Fire(this, OnEditing, this, RowPropertiesOf(item), allow);
    return allow;
}

void TcxCustomVerticalGrid::DoEdited(TcxCustomInplaceEditContainer* item)
{
    TcxExtEditingControl::DoEdited(item);
    (void)vcl::Fire(this, OnEdited, this, RowPropertiesOf(item));
}

void TcxCustomVerticalGrid::DoEditValueChanged(TcxCustomInplaceEditContainer* item)
{
    TcxExtEditingControl::DoEditValueChanged(item);
    (void)vcl::Fire(this, OnEditValueChanged, this, RowPropertiesOf(item));
}

void TcxCustomVerticalGrid::DoInplaceEditContainerItemRemoved(TcxCustomInplaceEditContainer* item)
{
    TcxExtEditingControl::DoInplaceEditContainerItemRemoved(item);
}

void TcxCustomVerticalGrid::DataChanged()
{
    // A grid on its way out (its form is being freed and frees the rows first) tells none of
    // the rows that are going too.
    if (calcLock_ > 0 || destroying_ || IsDestroying())
        return;
    {
        // Raised around the base's work, so a data notice sent from inside it does not come back
        // into this method.
        ++calcLock_;
        const vcl::UndoScope unlock(this, [this] { --calcLock_; });
        TcxExtEditingControl::DataChanged();
    }
    LayoutChanged();
    // A grid with records has one focused after every change of its data, in every layout, so
    // that it shows one and what the user types goes into it: where the focused record went with
    // the data (deleted, the record count cut below it) the nearest record left in the order shown
    // takes the focus; where none was focused (every record gone and new ones come) the first.
    TcxDataController* data = DataController();
    if (data->GetFocusedRowIndex() < 0 && data->GetRowCount() > 0) {
        // If the focus was at 4 and 3 records are left, clamp(4, 0, 2) gives 2, the last one.
        data->ChangeFocusedRowIndex(std::clamp(focusedRowSeen_, 0, data->GetRowCount() - 1));
    }
    Controller()->MakeFocusedRecordVisible();
}

void TcxCustomVerticalGrid::ControlUpdateData(TcxUpdateControlInfo* info)
{
    const vcl::Alive alive(this);   // the notice's handlers may free the grid
    TcxExtEditingControl::ControlUpdateData(info);
    if (!alive || destroying_ || IsDestroying())
        return;
    TcxDataController* data = DataController();
    // Remembered for DataChanged, which may find the focus index already negative. When records
    // remain but none is focused the old value is kept for that purpose, and when none are left it
    // goes back to 0.
    if (data->GetFocusedRowIndex() >= 0)
        focusedRowSeen_ = data->GetFocusedRowIndex();
    else if (data->GetRowCount() == 0)
        focusedRowSeen_ = 0;
}

void TcxCustomVerticalGrid::Unlocking()
{
    // Makes the header width check that CheckRowHeaderWidth put off while the grid was locked.
    if (!destroying_ && GetOptionsView())
        OptionsView()->SettleRowHeaderWidth();
}

void TcxCustomVerticalGrid::RemoveRowFromVerticalGrid(TcxCustomRow* row)
{
    // The customization form is told while the row still has its place in the tree.
    if (customizing_)
        CustomizingRowRemoved(row);
    ShownChanged();
    // Freeing the children comes back into this method for each of them. The raised lock keeps the
    // data notices from all this from laying out a half-removed branch.
    ++calcLock_;
    // Cleared directly, because SetFocusedRow would close edits and fire events for a row that is
    // on its way out.
    if (!destroying_ && row == focusedRow_)
        focusedRow_ = nullptr;
    rows_->Remove(row);
    if (row->parent_) {
        int i = row->parent_->IndexOf(row);
        if (i >= 0)
            row->parent_->children_->Delete(i);
        row->parent_ = nullptr;
    }
    row->RemoveAll();
    --calcLock_;
    if (destroying_)
        return;
    if (TcxvgCustomViewInfo* viewInfo = ViewInfo()) {
        // A walk over the layout goes on over the rows' layouts it holds (the row's own waits
        // for the end of the dispatch); the new layout follows the walk.
        if (LayoutWalking())
            viewInfo->VisibleRowsChanged();
        else
            viewInfo->ClearLinesAndRows();
    }
    LayoutChanged();
}

void TcxCustomVerticalGrid::Loaded()
{
    TcxvgCustomViewInfo* viewInfo = ViewInfo();
    // The lock is raised for the base's Loaded only and then gets back the value it had, so a lock
    // set by someone else survives.
    bool lock = viewInfo ? viewInfo->LockDividerPos : true;
    if (viewInfo)
        viewInfo->LockDividerPos = true;
    TcxExtEditingControl::Loaded();
    OptionsBehavior()->SyncAlwaysShowEditor();
    if (viewInfo)
        viewInfo->LockDividerPos = lock;
    // Turns the flat list of rows that was read back into a tree, so it has to come before the
    // layout.
    RestoreLayout();
    LayoutChanged();
}

void TcxCustomVerticalGrid::RestoreLayout()
{
    // Without a stored version there are no stored positions to apply, and the rows stay where
    // reading put them.
    if (loadedVersion_ <= 0) {
        Modified();
        return;
    }
    BeginUpdate();
    const vcl::UndoScope unlock(this, [this] { CancelUpdate(); });
    rows_->BeginUpdate();
    {
        const vcl::UndoScope unlockRows(this, [this] { rows_->CancelUpdate(); });
        // A copy, because each SetParent changes the tree and makes the grid's own list stale in
        // the middle of the walk.
        std::vector<TcxCustomRow*> copy;
        for (int i = 0; i < rows_->GetCount(); ++i)
            copy.push_back(rows_->GetRow(i));
        // All rows get their parents before any gets its index, since an index counts only among
        // the children of the final parent.
        for (TcxCustomRow* row : copy) {
            TcxCustomRow* parent = rows_->FindLoadedParent(row->LoadedParentID());
            // A parent that would close a cycle leaves the row where it is (SetParent refuses).
            row->SetParent(parent ? parent : root_);
        }
        // Going up in index order leaves the places already filled alone. With the children X, Y,
        // Z and stored indexes 2, 0, 1, Y goes to 0 (Y, X, Z), Z to 1 (Y, Z, X), and X is at 2
        // already. Rows with equal indexes keep their order.
        if (copy.size() > 1)
            std::stable_sort(copy.begin(), copy.end(),
                             [](TcxCustomRow* a, TcxCustomRow* b) { return a->LoadedIndex() < b->LoadedIndex(); });
        for (TcxCustomRow* row : copy)
            row->SetIndex(row->LoadedIndex());
    }
    // The restore sends no notice of its own: Loaded lays out afterwards.
    rows_->PrepareList();
}

void TcxCustomVerticalGrid::SetName(const std::string& name)
{
    std::string oldName = Name();
    TcxExtEditingControl::SetName(name);
    if (name == oldName || name.empty())
        return;
    // Collected first, because renaming a row sends a notice that can lay the grid out during the
    // walk.
    std::vector<TcxCustomRow*> rows;
    for (int i = 0; i < rows_->GetCount(); ++i)
        rows.push_back(rows_->GetRow(i));
    // Rows named after the grid follow its new name: when Grid1 becomes Main, Grid1Price becomes
    // MainPrice. The prefix is compared without case. A row of another owner, one without the
    // prefix and one with nothing after it keep their names.
    for (TcxCustomRow* row : rows) {
        const std::string& rowName = row->Name();
        if (row->Owner() != Owner() || oldName.empty() || rowName.size() <= oldName.size() ||
            !SameTextCI(rowName.substr(0, oldName.size()), oldName))
            continue;
        try {
            row->SetName(name + rowName.substr(oldName.size()));
        } catch (const Exception&) {
            // A clash of one row's new name leaves that row as it was.
        }
    }
    if (!IsLoading() && HasRows())
        LayoutChanged();
}

void TcxCustomVerticalGrid::FontChanged()
{
    ++calcLock_;
    TcxExtEditingControl::FontChanged();
    if (categoryFont_) {
        // The category font is the grid's font with bold added, so it is derived again before the
        // new layout measures any text with it.
        categoryFont_->Assign(Font());
        categoryFont_->SetStyle(Font()->GetStyle() | FontStyle(fsBold));
    }
    --calcLock_;
    LayoutChanged();
}

void TcxCustomVerticalGrid::InitControl()
{
    if (ViewInfo())
        ViewInfo()->LockDividerPos = false;
    TcxExtEditingControl::InitControl();
}

void TcxCustomVerticalGrid::InitScrollBarsParameters()
{
    // May be asked before the scroller or the view exists, and then there is nothing to set up.
    if (scroller_ && scroller_->Strategy() && ViewInfo())
        scroller_->InitScrollBarsParameters();
}

void TcxCustomVerticalGrid::Scroll(TScrollBarKind kind, TScrollCode code, int& pos)
{
    scroller_->Scroll(kind == sbVertical, code, pos);
}

void TcxCustomVerticalGrid::GetChildren(const std::function<void(TComponent*)>& proc)
{
    // Hands out the rows of every depth as one flat list. Their nesting travels in the parent ID
    // that each row stores.
    for (int i = 0; i < rows_->GetCount(); ++i)
        proc(rows_->GetRow(i));
}

TcxUnboundVerticalGrid::TcxUnboundVerticalGrid(TComponent* owner) : TcxCustomVerticalGrid(owner)
{
    // Called here because the choice of view class below is in force only once this class's
    // constructor runs.
    CreateLayout();
}

bool TcxUnboundVerticalGrid::CanBandSizing()
{
    return TcxCustomVerticalGrid::CanBandSizing() && layoutStyle_ != ulsSingleRecordView;
}

TcxvgCustomScrollStrategyClass TcxUnboundVerticalGrid::GetScrollStrategyClass() const
{
    // This choice and the one in GetViewInfoClass have to match: the bands strategy goes with the
    // bands view, and the other styles share the single-record strategy and the inspector view.
    if (layoutStyle_ == ulsBandsView)
        return TcxvgCustomScrollStrategyClass::Of<TcxvgBandsScrollStrategy>();
    return TcxvgCustomScrollStrategyClass::Of<TcxvgSingleRecordScrollStrategy>();
}

TcxCustomControlViewInfoClass TcxUnboundVerticalGrid::GetViewInfoClass() const
{
    if (layoutStyle_ == ulsBandsView)
        return TcxCustomControlViewInfoClass::Of<TcxBandsViewInfo>();
    return TcxCustomControlViewInfoClass::Of<TcxInspectorViewInfo>();
}

void TcxUnboundVerticalGrid::SetLayoutStyle(TcxvgUnboundLayoutStyle value)
{
    if (layoutStyle_ == value)
        return;
    // Set before the view is made again, because GetViewInfoClass reads it.
    layoutStyle_ = value;
    RecreateViewInfo();
    ViewInfo()->LayoutStyleChanged();
}

TcxVerticalGrid::TcxVerticalGrid(TComponent* owner) : TcxUnboundVerticalGrid(owner) {}

namespace cxVGridUnit {

namespace {
int initCount = 0;

const std::vector<const TClassMeta*>& StreamedClasses()
{
    // Initialize registers the classes in this order and Finalize takes them out in reverse.
    static const std::vector<const TClassMeta*> classes = {
        &TcxCategoryRow::StaticClass(), &TcxEditorRow::StaticClass(), &TcxMultiEditorRow::StaticClass(),
        &TcxCaptionRowProperties::StaticClass(), &TcxEditorRowProperties::StaticClass(),
        &TcxMultiEditorRowProperties::StaticClass()};
    return classes;
}
} // namespace

void Initialize()
{
    // Starts are counted, and only the first does the work, so several users can each start and
    // end the unit.
    if (initCount++ > 0)
        return;
    // The row kinds are made by name when a form is read: their factories come with the metas.
    TcxCustomRowClass::Of<TcxCategoryRow>();
    TcxCustomRowClass::Of<TcxEditorRow>();
    TcxCustomRowClass::Of<TcxMultiEditorRow>();
    for (const TClassMeta* meta : StreamedClasses())
        RegisterClassMeta(*meta);
    cxVGridLoadCursors();
}

void Finalize()
{
    // Only the call that matches the first start undoes the work. A surplus call finds the count
    // at 0 and does nothing.
    if (initCount == 0 || --initCount > 0)
        return;
    cxVGridFreeCursors();
    for (auto it = StreamedClasses().rbegin(); it != StreamedClasses().rend(); ++it)
        UnRegisterClassMeta(**it);
}

} // namespace cxVGridUnit

} // namespace cx
