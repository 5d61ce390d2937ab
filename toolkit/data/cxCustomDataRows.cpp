// The row-view engine: sorting and grouping field lists, the group tree with expansion, focus and
// selection state, and the update pass that recomputes them.
#include <algorithm>

#include "platform/rtl/Updates.h"
#include "toolkit/data/cxCustomData.h"

namespace cx {

// The scans stop at the ends of the part being sorted, not only at the pivot: a compare handler
// whose answers are no order (a value that changes while the rows are sorted) would otherwise
// carry them past it. The list then comes out in some order, every item once.
// Only the smaller part of each split is sorted by a call of its own; the larger one is taken on by
// the loop, so the stack holds at most log2(n) calls whatever the handler answers (one that always
// answers "less" splits off one item at a time). The two parts are sorted independently, so which
// goes first changes nothing in the order that comes out.
void QuickSortList(int* list, int l, int r, int (*compare)(void* info, int a, int b), void* info)
{
    // An empty part (a caller's list of no rows: 0, -1) or a single item is sorted already.
    while (l < r) {
        int i = l;
        int j = r;
        // The pivot is copied by value, because the swaps below can move the item it was read
        // from. For l = 0 and r = 4 it is list[2].
        const int pivot = list[(l + r) >> 1];
        do {
            while (i < r && compare(info, list[i], pivot) < 0)
                ++i;
            while (j > l && compare(info, list[j], pivot) > 0)
                --j;
            // Items equal to the pivot stop both scans and are swapped too. Both indexes then step
            // on, so the loop makes progress even when the whole part is equal.
            if (i <= j) {
                std::swap(list[i], list[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Here j < i, l <= j + 1 and i - 1 <= r: both parts are shorter than [l, r].
        if (j - l < r - i) {
            QuickSortList(list, l, j, compare, info);
            l = i;
        } else {
            QuickSortList(list, i, r, compare, info);
            r = j;
        }
    }
}

// --- sorting field lists ---------------------------------------------------------------------------
void TcxSortingFieldList::Add(TcxCustomDataField* field, TcxDataSortOrder order)
{
    // No search for an existing entry is made here; ChangeSorting and AppendFrom call Find first,
    // which keeps one entry per field.
    items_.push_back({field, order});
    Changed();
}

void TcxSortingFieldList::Insert(int index, TcxCustomDataField* field, TcxDataSortOrder order)
{
    // A negative index inserts at the front and one past the end appends, so the iterator below
    // stays within the list.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, {field, order});
    Changed();
}

void TcxSortingFieldList::Delete(int index)
{
    items_.erase(items_.begin() + index);
    Changed();
}

void TcxSortingFieldList::Remove(TcxCustomDataField* field)
{
    int i = Find(field);
    if (i != -1)
        Delete(i);
}

void TcxSortingFieldList::Move(int from, int to)
{
    // Moving an entry to its own place calls no Changed, so no new sort is asked for.
    if (from == to)
        return;
    // at() throws on a bad source index before the list is altered. The target counts in the list
    // as it is after the removal: moving 0 to 2 in A, B, C gives B, C, A.
    TcxDataSortInfo e = items_.at(from);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, e);
    Changed();
}

int TcxSortingFieldList::Find(TcxCustomDataField* field) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i].Field == field)
            return i;
    return -1;
}

TcxDataSortOrder TcxSortingFieldList::SortOrderByField(TcxCustomDataField* field) const
{
    int i = Find(field);
    return i == -1 ? soNone : items_[i].SortOrder;
}

void TcxSortingFieldList::SetSortOrder(int index, TcxDataSortOrder order)
{
    // An unchanged order calls no Changed. UpdateSorting relies on this: it goes over the whole
    // grouping list and must not ask for a regrouping when no grouped field got a new order.
    if (items_.at(index).SortOrder == order)
        return;
    items_[index].SortOrder = order;
    Changed();
}

void TcxSortingFieldList::CheckField(TcxCustomDataField* field)
{
    // Calls Changed although the list stays as it is, so that a list using the field asks for a
    // new sort. UpdateField relies on this when the field itself was altered.
    if (Find(field) != -1)
        Changed();
}

void TcxSortingFieldList::Clear()
{
    // Goes through Delete, so Changed is called once per entry removed and not at all for an empty
    // list.
    while (Count() > 0)
        Delete(0);
}

void TcxSortingFieldList::AppendFrom(const TcxSortingFieldList* list)
{
    // The entry already here wins. DoSort appends the grouping fields first, so grouping by A with
    // sorting by B, A gives the total order A, B, and A takes its direction from the grouping
    // list.
    for (const TcxDataSortInfo& e : list->items_)
        if (Find(e.Field) == -1)
            Add(e.Field, e.SortOrder);
}

void TcxSortingFieldList::ChangeSorting(TcxCustomDataField* field, TcxDataSortOrder order)
{
    int i = Find(field);
    if (i != -1)
        order != soNone ? SetSortOrder(i, order) : Delete(i);
    else if (order != soNone)
        Add(field, order);
}

void TcxGroupingFieldList::ChangeGrouping(TcxCustomDataField* field, int index)
{
    // A negative index ungroups the field, a field not grouped yet is inserted in ascending order,
    // and a grouped one is moved.
    int i = Find(field);
    if (index < 0) {
        if (i != -1)
            Delete(i);
    } else if (i == -1) {
        Insert(std::min(index, Count()), field, soAscending);
    } else {
        // The limit is one lower than for an insert, because Move takes the entry out first. With
        // two grouped fields and index 5, a new field goes to 2 and an existing one to 1.
        Move(i, std::min(index, Count() - 1));
    }
}

void TcxGroupingFieldList::ChangeSorting(TcxCustomDataField* field, TcxDataSortOrder order)
{
    // A grouped field is always sorted.
    TcxSortingFieldList::ChangeSorting(field, order == soNone ? soAscending : order);
}

void TcxGroupingFieldList::UpdateSorting(const TcxSortingFieldList* sortingList)
{
    for (int i = 0; i < Count(); ++i) {
        // A field missing from the sorting list falls back to ascending, so the records stay
        // sorted by it and DoGrouping meets its equal values side by side.
        TcxDataSortOrder order = sortingList->SortOrderByField(items_[i].Field);
        SetSortOrder(i, order == soNone ? soAscending : order);
    }
}

// --- group tree ------------------------------------------------------------------------------------
void TcxDataGroups::Rebuild()
{
    // Each group is followed in the list by its descendants, and one walk numbers the rows. Take
    // one level, with records 0 to 2 in an expanded group and 3 to 4 in a collapsed one: the first
    // group gets row 0, its records take rows 1 to 3, and the second group gets row 4.
    int row = 0;
    int deepest = FieldCount() - 1;
    std::vector<bool> shown(FieldCount() + 1, false);   // the open group of each level is shown and expanded
    std::vector<int> rowOf(FieldCount() + 1, 0);
    for (TcxDataGroupInfo& g : items_) {
        // Looking at the parent's level is enough, because shown is set for a group only when the
        // group is itself visible as well as expanded.
        bool visible = g.Level == 0 || shown[g.Level - 1];
        if (visible) {
            g.RowIndex = row++;
            if (g.Expanded && g.Level == deepest)
                row += g.LastRecordListIndex - g.FirstRecordListIndex + 1;
        } else {
            // A hidden group takes the row of its parent. RowIndex therefore does not fall along
            // the list, which the binary search in Find needs, and a visible group forms one run
            // of equal rows with its hidden descendants.
            g.RowIndex = rowOf[g.Level - 1];
        }
        rowOf[g.Level] = g.RowIndex;
        shown[g.Level] = visible && g.Expanded;
    }
}

int TcxDataGroups::GetRowCount() const
{
    if (items_.empty())
        return 0;
    // The last group in the list may be hidden, and then the last row belongs to the collapsed
    // group that hides it.
    int top = GetTopVisibleItem(Count() - 1);
    const TcxDataGroupInfo& g = items_[top];
    // The 2 covers the group's own row and the last record: a group at row 4 with records 3 to 4
    // gives 4 + 4 - 3 + 2 = 7 rows.
    if (g.Expanded && g.Level == FieldCount() - 1)
        return g.RowIndex + g.LastRecordListIndex - g.FirstRecordListIndex + 2;
    return g.RowIndex + 1;
}

// Finds the group that is seen in place of a hidden one by walking back through the groups that
// share its row and keeping the outermost collapsed one. A visible group is its own answer.
int TcxDataGroups::GetTopVisibleItem(int index) const
{
    int answer = index;
    int row = items_[index].RowIndex;
    int minLevel = items_[index].Level;
    if (minLevel == 0)
        return answer;
    for (int k = index - 1; k >= 0 && items_[k].RowIndex == row; --k) {
        // A level smaller than the smallest met so far belongs to an ancestor; siblings and their
        // descendants are passed over.
        if (items_[k].Level < minLevel) {
            minLevel = items_[k].Level;
            if (!items_[k].Expanded)
                answer = k;
        }
        if (items_[k].Level == 0)
            break;
    }
    return answer;
}

// Answers the group whose own row this is. For a record row the answer is -1 and holder names the
// group whose records include the row; with no groups both are -1.
int TcxDataGroups::Find(int rowIndex, int& holder) const
{
    holder = -1;
    // Needs the row numbers as Rebuild leaves them. After a change to an Expanded flag, Rebuild
    // has to run before rows are looked up here.
    auto it = std::lower_bound(items_.begin(), items_.end(), rowIndex,
                               [](const TcxDataGroupInfo& g, int row) { return g.RowIndex < row; });
    int lb = static_cast<int>(it - items_.begin());
    if (it != items_.end() && it->RowIndex == rowIndex)
        return GetTopVisibleItem(lb);
    if (lb > 0)
        holder = GetTopVisibleItem(lb - 1);
    return -1;
}

bool TcxDataGroups::GetRowInfo(int rowIndex, TcxRowInfo& info) const
{
    int holder;
    int g = Find(rowIndex, holder);
    if (g != -1) {
        info.Expanded = items_[g].Expanded;
        info.Level = items_[g].Level;
        info.RecordListIndex = GetFirstRecordListIndex(g);
        return true;
    }
    info.Expanded = false;
    // A level equal to the field count marks a record row, since groups use the levels 0 to
    // FieldCount() - 1.
    info.Level = FieldCount();
    // Counts from the holder's row. With the holder at row 4 and its first record at 3, row 6
    // gives 6 - 4 - 1 + 3 = 4, which is a position in the record list and not a record index.
    info.RecordListIndex = holder == -1 ? -1 : rowIndex - items_[holder].RowIndex - 1 + items_[holder].FirstRecordListIndex;
    return false;
}

// FirstRecordListIndex has two meanings. In a group of the deepest level it is a position in the
// record list; in an outer group it is the index of the first child group. The loop follows first
// children down until it reaches a record position.
int TcxDataGroups::GetFirstRecordListIndex(int group) const
{
    while (items_[group].Level < FieldCount() - 1)
        group = items_[group].FirstRecordListIndex;
    return items_[group].FirstRecordListIndex;
}

// Finds the group at a row, or the one holding a record row, and then its relative on the wanted
// level. Level -1 asks for the group itself, whatever its level.
int TcxDataGroups::GetIndexByRowIndexLevel(int rowIndex, int level) const
{
    int holder;
    int g = Find(rowIndex, holder);
    if (g == -1)
        g = holder;
    if (g == -1 || level == -1)
        return g;
    int own = items_[g].Level;
    if (own == level)
        return g;
    if (own < level) {
        // Looks for the first descendant on the level. The walk ends at the next group that is not
        // deeper than the starting one, so it cannot leave that group.
        for (int k = g + 1; k < Count() && items_[k].Level > own; ++k)
            if (items_[k].Level == level)
                return k;
        return -1;
    }
    // Ancestors stand before their descendants, so the nearest earlier group on the smaller level
    // is the ancestor.
    for (int k = g - 1; k >= 0; --k)
        if (items_[k].Level == level)
            return k;
    return -1;
}

// -1 stands for the root, whose children are the level 0 groups. A deepest group counts its
// records and an outer one its direct child groups; another index out of range gives 0.
int TcxDataGroups::GetChildCount(int group) const
{
    if (group == -1)
        return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const TcxDataGroupInfo& g) { return g.Level == 0; }));
    if (group < 0 || group >= Count())
        return 0;
    const TcxDataGroupInfo& g = items_[group];
    if (g.Level == FieldCount() - 1)
        return g.LastRecordListIndex - g.FirstRecordListIndex + 1;
    int n = 0;
    // The range takes in deeper groups too, so the level test decides what counts as a child.
    for (int k = g.FirstRecordListIndex; k <= g.LastRecordListIndex; ++k)
        if (items_[k].Level == g.Level + 1)
            ++n;
    return n;
}

int TcxDataGroups::GetChildIndex(int group, int n) const
{
    if (n < 0)
        return -1;
    int first = 0, last = Count() - 1, level = 0;
    if (group != -1) {
        // A deepest group has records but no child groups, so the answer for it is -1;
        // GetChildRecordListIndex serves that case.
        if (group < 0 || group >= Count() || items_[group].Level == FieldCount() - 1)
            return -1;
        first = items_[group].FirstRecordListIndex;
        last = items_[group].LastRecordListIndex;
        level = items_[group].Level + 1;
    }
    // n is counted down only at groups of the wanted level: with n = 1 the first match lowers it
    // to 0 and the second is returned.
    for (int k = first; k <= last; ++k)
        if (items_[k].Level == level && n-- == 0)
            return k;
    return -1;
}

int TcxDataGroups::GetChildRecordListIndex(int group, int n) const
{
    if (group < 0 || group >= Count() || items_[group].Level != FieldCount() - 1)
        return -1;
    const TcxDataGroupInfo& g = items_[group];
    return n >= 0 && n <= g.LastRecordListIndex - g.FirstRecordListIndex ? g.FirstRecordListIndex + n : -1;
}

int TcxDataGroups::GetParentIndex(int group) const
{
    if (group < 0 || group >= Count() || items_[group].Level == 0)
        return -1;
    // Between a group and its parent stand only siblings and their descendants, whose levels are
    // not smaller, so the first smaller level going back is the parent.
    for (int k = group - 1; k >= 0; --k)
        if (items_[k].Level < items_[group].Level)
            return k;
    return -1;
}

int TcxDataGroups::FindByIndex(int listIndex, int level) const
{
    // Holds the latest group of the wanted level met so far. When the walk reaches the deepest
    // group whose records include listIndex, this is its ancestor on that level, or the group
    // itself.
    int remembered = -1;
    int deepest = FieldCount() - 1;
    for (int k = 0; k < Count(); ++k) {
        const TcxDataGroupInfo& g = items_[k];
        if (g.Level == level)
            remembered = k;
        if (g.Level == deepest && listIndex >= g.FirstRecordListIndex && listIndex <= g.LastRecordListIndex)
            return remembered;
    }
    return -1;
}

int TcxDataGroups::FindDeepest(int listIndex) const { return FindByIndex(listIndex, FieldCount() - 1); }

bool TcxDataGroups::ChangeExpanding(int rowIndex, bool expanded, bool recursive)
{
    int holder;
    int g = Find(rowIndex, holder);
    // A record row has nothing to expand, and the false lets the caller stop before it marks a
    // change.
    if (g == -1)
        return false;
    items_[g].Expanded = expanded;
    // Descendants follow their group directly in the list, so the walk ends at the first group
    // that is not deeper.
    if (recursive)
        for (int k = g + 1; k < Count() && items_[k].Level > items_[g].Level; ++k)
            items_[k].Expanded = expanded;
    Rebuild();
    return true;
}

void TcxDataGroups::FullExpanding(bool expanded)
{
    for (TcxDataGroupInfo& g : items_)
        g.Expanded = expanded;
    Rebuild();
}

// Opens the ancestors of a group, and the group itself when expand is set. A true result means
// rows were renumbered, which callers report through ExpandingChanged. Group indexes stay valid,
// because Rebuild reorders nothing.
bool TcxDataGroups::MakeVisible(int group, bool expand)
{
    bool changed = false;
    if (expand && !items_[group].Expanded) {
        items_[group].Expanded = true;
        changed = true;
    }
    for (int p = GetParentIndex(group); p != -1; p = GetParentIndex(p))
        if (!items_[p].Expanded) {
            items_[p].Expanded = true;
            changed = true;
        }
    if (changed)
        Rebuild();
    return changed;
}

// --- the controller's group API ----------------------------------------------------------------------
TcxDataGroups* TcxDataControllerGroups::Tree() { return controller_->DataControllerInfo()->DataGroups(); }

void TcxDataControllerGroups::ChangeExpanding(int rowIndex, bool expanded, bool recursive)
{
    controller_->DataControllerInfo()->ChangeExpanding(rowIndex, expanded, recursive);
}

void TcxDataControllerGroups::ChangeGrouping(int itemIndex, int groupIndex)
{
    controller_->CheckItemRange(itemIndex);
    // This return comes before GroupingChanged is set, since ResetFocusing could otherwise move
    // the focus to the top row although the grouping stays the same.
    if (ItemGroupIndex(itemIndex) == groupIndex)
        return;
    controller_->BeforeSorting();
    // Set before the call below, because that call may run the whole pass, which reads the flag in
    // ResetFocusing and clears it in ForwardChanges.
    controller_->GroupingChanged = true;
    controller_->DataControllerInfo()->ChangeGrouping(controller_->Fields(itemIndex), groupIndex);
}

void TcxDataControllerGroups::ClearGrouping()
{
    if (GroupingItemCount() > 0) {
        controller_->BeforeSorting();
        controller_->GroupingChanged = true;
    }
    controller_->DataControllerInfo()->ClearGrouping();
}

void TcxDataControllerGroups::FullCollapse() { controller_->DataControllerInfo()->FullCollapse(); }
void TcxDataControllerGroups::FullExpand() { controller_->DataControllerInfo()->FullExpand(); }

int TcxDataControllerGroups::GetDataGroupIndexByGroupValue(int parentGroup, const Variant& value)
{
    TcxCustomDataControllerInfo* info = controller_->DataControllerInfo();
    info->PrepareSorting();
    int result = -1;
    {
        // The compare modes set by PrepareSorting must not outlast the lookup, so they are reset
        // when the block is left, even if reading a value throws.
        const vcl::UndoScope unprepare(controller_, [info] { info->UnprepareSorting(); });
        int n = Tree()->GetChildCount(parentGroup);
        // Looks among the direct children of parentGroup, or the level 0 groups for -1. The first
        // group with an equal value wins, and -1 means there is none.
        for (int i = 0; i < n && result == -1; ++i) {
            int g = Tree()->GetChildIndex(parentGroup, i);
            if (g != -1 && VarEquals(GroupValue(g), value))
                result = g;
        }
    }
    return result;
}

bool TcxDataControllerGroups::HasAsParent(int rowIndex, int parentRowIndex)
{
    if (!controller_->DataControllerInfo()->IsGrouped())
        return false;
    // A record row is mapped to the group that holds it, so a record has its own group as a
    // parent. Two rows that map to the same group also answer true.
    int g = Tree()->GetIndexByRowIndexLevel(rowIndex, -1);
    int p = Tree()->GetIndexByRowIndexLevel(parentRowIndex, -1);
    if (g == -1 || p == -1)
        return false;
    if (g == p)
        return true;
    const TcxDataGroupInfo& pg = Tree()->Items(p);
    // A deepest group is ruled out as a parent here, because its range counts record list
    // positions, which cannot be compared with the group index g.
    return pg.Level < Tree()->Items(g).Level && pg.Level < Tree()->FieldCount() - 1 &&
           g >= pg.FirstRecordListIndex && g <= pg.LastRecordListIndex;
}

void TcxDataControllerGroups::LoadRecordIndexes(std::vector<int>& list, int group)
{
    // An index out of range, such as -1 for no group, adds nothing. The list is appended to and
    // not cleared, which lets the recursion below gather several child groups into one list.
    if (group < 0 || group >= Tree()->Count())
        return;
    const TcxDataGroupInfo& g = Tree()->Items(group);
    if (g.Level == Tree()->FieldCount() - 1) {
        for (int i = g.FirstRecordListIndex; i <= g.LastRecordListIndex; ++i)
            list.push_back(controller_->GetFilteredRecordIndex(i));
        return;
    }
    int n = Tree()->GetChildCount(group);
    for (int i = 0; i < n; ++i)
        LoadRecordIndexes(list, Tree()->GetChildIndex(group, i));
}

void TcxDataControllerGroups::LoadRecordIndexesByRowIndex(std::vector<int>& list, int rowIndex)
{
    LoadRecordIndexes(list, DataGroupIndexByRowIndex(rowIndex));
}

// A group is represented by its first record; its display text and its value are read from that
// record.
int TcxDataControllerGroups::GetGroupRecordIndex(int group)
{
    return controller_->GetFilteredRecordIndex(Tree()->GetFirstRecordListIndex(group));
}

int TcxDataControllerGroups::ChildCount(int group) { return Tree()->GetChildCount(group); }
int TcxDataControllerGroups::ChildDataGroupIndex(int group, int n) { return Tree()->GetChildIndex(group, n); }
int TcxDataControllerGroups::ChildRecordIndex(int group, int n)
{
    int i = Tree()->GetChildRecordListIndex(group, n);
    return i == -1 ? -1 : controller_->GetFilteredRecordIndex(i);
}
int TcxDataControllerGroups::DataGroupIndexByRowIndex(int rowIndex) { return Tree()->GetIndexByRowIndexLevel(rowIndex, -1); }
int TcxDataControllerGroups::GroupingItemCount() { return controller_->DataControllerInfo()->GroupingFieldList()->Count(); }
int TcxDataControllerGroups::GroupingItemIndex(int level)
{
    return controller_->DataControllerInfo()->GroupingFieldList()->Items(level).Field->Index();
}
std::string TcxDataControllerGroups::GroupDisplayText(int group)
{
    return controller_->GetDisplayText(GetGroupRecordIndex(group), Tree()->Fields(Tree()->Items(group).Level)->Index());
}
Variant TcxDataControllerGroups::GroupValue(int group)
{
    return controller_->GetComparedValue(GetGroupRecordIndex(group), Tree()->Fields(Tree()->Items(group).Level));
}
int TcxDataControllerGroups::ItemGroupIndex(int itemIndex)
{
    controller_->CheckItemRange(itemIndex);
    return controller_->DataControllerInfo()->GroupingFieldList()->GroupIndexByField(controller_->Fields(itemIndex));
}
int TcxDataControllerGroups::Level(int group) { return Tree()->Items(group).Level; }
int TcxDataControllerGroups::ParentDataGroupIndex(int group) { return Tree()->GetParentIndex(group); }

// --- focusing info and selection -------------------------------------------------------------------
void TcxDataFocusingInfo::Assign(const TcxDataFocusingInfo* source)
{
    Level = source->Level;
    PrevRecordIndex = source->PrevRecordIndex;
    RecordIndex = source->RecordIndex;
    RowIndex = source->RowIndex;
    // The two flags are not copied: the copy is a position with no change noted on it.
    Changed = false;
    PrevNewItemRowFocused = false;
}

bool TcxDataFocusingInfo::IsEqual(const TcxDataFocusingInfo* other) const
{
    bool equal = RecordIndex == other->RecordIndex && Level == other->Level;
    // After a sort the same record can stand on another row, and then a moved row counts as a
    // different focus. In other passes the record and the level decide alone.
    if (equal && info_->Changes().Contains(dcicSorting))
        equal = RowIndex == other->RowIndex;
    return equal;
}

void TcxDataFocusingInfo::ResetPos()
{
    // The row is left as it is. CheckFocusing looks up the row of the new record in the pass that
    // RefreshFocused asks for.
    Level = -1;
    RecordIndex = info_->DataController()->GetRecordIndex();
}

void TcxDataFocusingInfo::SavePos()
{
    if (RowIndex == -1) {
        Level = RecordIndex = -1;
    } else {
        // The row must be within the current rows, because GetRowInfo raises an error otherwise. A
        // group row yields the group's first record, and Level tells it from that record's own
        // row.
        TcxRowInfo ri = info_->GetRowInfo(RowIndex);
        Level = ri.Level;
        RecordIndex = ri.RecordIndex;
    }
    PrevRecordIndex = RecordIndex;
}

// Adds without calling Changed, for code that copies or restores many entries. A position of -1
// appends, and the caller then has to see to the row order itself.
void TcxDataSelection::InternalAdd(int position, int rowIndex, int level, int recordIndex)
{
    TcxDataSelectionInfo e{level, recordIndex, rowIndex};
    if (position < 0 || position > Count())
        items_.push_back(e);
    else
        items_.insert(items_.begin() + position, e);
}

void TcxDataSelection::Add(int position, int rowIndex, int level, int recordIndex)
{
    InternalAdd(position, rowIndex, level, recordIndex);
    Changed();
}

void TcxDataSelection::InternalDelete(int index)
{
    // The anchor is a row number, so it goes with the entry on that row.
    if (items_.at(index).RowIndex == AnchorRowIndex)
        ClearAnchor();
    items_.erase(items_.begin() + index);
}

void TcxDataSelection::Delete(int index)
{
    InternalDelete(index);
    Changed();
}

void TcxDataSelection::Clear()
{
    InternalClear();
    Changed();
}

void TcxDataSelection::ClearAll()
{
    ClearAnchor();
    InternalClear();
    Changed();
}

bool TcxDataSelection::FindByRowIndex(int rowIndex, int& position) const
{
    // Needs the entries ordered by RowIndex. On a miss, position is the place where the row
    // belongs, and ChangeRowSelection passes it to Add so that the order holds.
    auto it = std::lower_bound(items_.begin(), items_.end(), rowIndex,
                               [](const TcxDataSelectionInfo& e, int row) { return e.RowIndex < row; });
    position = static_cast<int>(it - items_.begin());
    return it != items_.end() && it->RowIndex == rowIndex;
}

bool TcxDataSelection::IsRowSelected(int rowIndex) const
{
    int p;
    return FindByRowIndex(rowIndex, p);
}

// An entry with Level -1 stands for a group and keeps the group's index in RecordIndex. It is
// skipped here, or group 3 would be taken for record 3.
int TcxDataSelection::FindByRecordIndex(int record) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i].Level != -1 && items_[i].RecordIndex == record)
            return i;
    return -1;
}

// The counterpart for group entries. The index is one into the group tree and loses its meaning
// when the groups are built again.
int TcxDataSelection::FindByGroupIndex(int group) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i].Level == -1 && items_[i].RecordIndex == group)
            return i;
    return -1;
}

void TcxDataSelection::Sort()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TcxDataSelectionInfo& a, const TcxDataSelectionInfo& b) { return a.RowIndex < b.RowIndex; });
}

// --- the engine ------------------------------------------------------------------------------------
TcxCustomDataControllerInfo::TcxCustomDataControllerInfo(TcxCustomDataController* controller) : controller_(controller)
{
    groupingFieldList_ = new TcxGroupingFieldList();
    // The three handlers attached here just set flags in changes_. A method that edits one of
    // these lists calls CheckChanges afterwards to get the pass started.
    groupingFieldList_->OnChanged = Event<void()>(this, &TcxCustomDataControllerInfo::GroupingChanged);
    sortingFieldList_ = new TcxSortingFieldList();
    sortingFieldList_->OnChanged = Event<void()>(this, &TcxCustomDataControllerInfo::SortingChanged);
    // No handler is attached, since DoSort refills this list inside the pass and that must not ask
    // for another sort.
    totalSortingFieldList_ = new TcxSortingFieldList();
    groups_ = new TcxDataGroups();
    focusingInfo_ = new TcxDataFocusingInfo(this);
    prevFocusingInfo_ = new TcxDataFocusingInfo(this);
    selection_ = controller->GetDataSelectionClass().Create(controller);
    selection_->OnChanged = Event<void()>(this, &TcxCustomDataControllerInfo::SelectionChanged);
}

// Replaces the selection object when the controller now names another class for it, carrying over
// the entries and the anchor.
void TcxCustomDataControllerInfo::RecreateSelection()
{
    TcxDataSelectionClass selectionClass = controller_->GetDataSelectionClass();
    if (selectionClass.Meta() == &selection_->ClassType())
        return;
    TcxDataSelection* old = selection_;
    selection_ = selectionClass.Create(controller_);
    selection_->AnchorRowIndex = old->AnchorRowIndex;
    for (int i = 0; i < old->Count(); ++i) {
        const TcxDataSelectionInfo& e = old->Items(i);
        selection_->InternalAdd(-1, e.RowIndex, e.Level, e.RecordIndex);
    }
    // Attached after the entries are copied, and InternalAdd calls no Changed, so the exchange
    // itself marks no change of selection.
    selection_->OnChanged = Event<void()>(this, &TcxCustomDataControllerInfo::SelectionChanged);
    old->Free();
}

TcxCustomDataControllerInfo::~TcxCustomDataControllerInfo()
{
    selection_->Free();
    prevFocusingInfo_->Free();
    focusingInfo_->Free();
    groups_->Free();
    totalSortingFieldList_->Free();
    sortingFieldList_->Free();
    groupingFieldList_->Free();
}

void TcxCustomDataControllerInfo::EndUpdate()
{
    // CheckChanges lets the pass run only at a count of zero, so nested updates end in one pass at
    // the outermost EndUpdate.
    --lockCount_;
    CheckChanges();
}

// A controller that is going loads, filters, sorts and groups nothing more: no one is left to
// show the records to, and the data's handlers (a filter, a compare) must not run in its teardown.
void TcxCustomDataControllerInfo::CheckChanges()
{
    // Changes gather as flags and are worked off together here. infoCalculation_ keeps a change
    // made inside a pass from starting a second pass within it.
    if (!changes_.Empty() && lockCount_ == 0 && !infoCalculation_ && !controller_->IsDestroying())
        Update();
}

bool TcxCustomDataControllerInfo::IsAlwaysExpanded() const
{
    return controller_->Options().Contains(dcoGroupsAlwaysExpanded);
}

void TcxCustomDataControllerInfo::IncludeReload()
{
    changes_.Include(dcicLoad);
    changes_.Include(dcicSummary);
    // Sorting and grouping are asked for only when there are fields for them. Without either, the
    // records keep the order that DoLoad gives them, that of their indexes.
    if (sortingFieldList_->Count() > 0)
        changes_.Include(dcicSorting);
    if (groupingFieldList_->Count() > 0)
        changes_.Include(dcicGrouping);
}

// The records changed. While an update is being worked out (a record deleted or an edit posted by
// a handler it calls), the reload comes after it: the update ends by forgetting its changes, and
// its record list and groups would describe records that are gone.
void TcxCustomDataControllerInfo::Refresh()
{
    IncludeReload();
    if (infoCalculation_)
        reloadAfterUpdate_ = true;
    CheckChanges();
}

void TcxCustomDataControllerInfo::RefreshFocused()
{
    changes_.Include(dcicResetFocusedRow);
    focusingInfo_->ResetPos();
    CheckChanges();
}

void TcxCustomDataControllerInfo::RefreshSummary(bool redrawOnly)
{
    changes_.Include(redrawOnly ? dcicView : dcicSummary);
    CheckChanges();
}

void TcxCustomDataControllerInfo::RefreshView()
{
    changes_.Include(dcicView);
    if (!infoCalculation_)
        CheckChanges();
}

void TcxCustomDataControllerInfo::ExpandingChanged()
{
    changes_.Include(dcicExpanding);
    // Kept apart from dcicExpanding because Update clears it at its start. Set again during a
    // pass, it tells the closing steps that rows moved after the selection was worked out.
    expanding_ = true;
}

void TcxCustomDataControllerInfo::FocusedRecordChanged(bool changed)
{
    changes_.Include(dcicFocusedRecord);
    if (changed)
        prevFocusingInfo_->Changed = true;
}

// Groups are runs of neighbouring records with equal values, so a new grouping needs the records
// sorted by its fields first, and summaries have to be calculated for the new groups.
void TcxCustomDataControllerInfo::GroupingChanged() { changes_ = changes_ + TcxDataControllerInfoChanges{dcicGrouping, dcicSorting, dcicSummary}; }
void TcxCustomDataControllerInfo::SortingChanged() { changes_.Include(dcicSorting); }

void TcxCustomDataControllerInfo::SelectionChanged()
{
    changes_.Include(dcicSelection);
    TcxSummaryOptions o = controller_->Summary()->Options();
    // Summaries over the selected records go stale when the selection changes.
    if (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords))
        changes_.Include(dcicSummary);
}

void TcxCustomDataControllerInfo::ChangeSorting(TcxCustomDataField* field, TcxDataSortOrder order)
{
    sortingFieldList_->ChangeSorting(field, order);
    // The grouping list keeps an order of its own for its fields, so the new one is copied there.
    // If it differs, SetSortOrder reports it and the groups are built again.
    groupingFieldList_->UpdateSorting(sortingFieldList_);
    CheckChanges();
}

void TcxCustomDataControllerInfo::ChangeSortIndex(TcxCustomDataField* field, int index)
{
    // A field that is not sorted has no index to change and is ignored.
    int current = sortingFieldList_->Find(field);
    if (current == -1)
        return;
    index = std::clamp(index, 0, sortingFieldList_->Count() - 1);
    if (index != current) {
        sortingFieldList_->Move(current, index);
        controller_->BeforeSorting();
        // CheckChanges may run the pass at once, and ResetFocusing and ForwardChanges read this
        // flag there, so it is set beforehand.
        controller_->SortingChanged = true;
    }
    CheckChanges();
}

void TcxCustomDataControllerInfo::ClearSorting(bool keepGroupedItems)
{
    int count = sortingFieldList_->Count();
    if (keepGroupedItems) {
        // Runs from the end because Delete shifts the later entries. Sorted fields that are also
        // grouped stay.
        for (int i = sortingFieldList_->Count() - 1; i >= 0; --i)
            if (groupingFieldList_->Find(sortingFieldList_->Items(i).Field) == -1)
                sortingFieldList_->Delete(i);
    } else {
        sortingFieldList_->Clear();
        // The grouped fields have lost their entries in the sorting list, so this sets them back
        // to ascending.
        groupingFieldList_->UpdateSorting(sortingFieldList_);
    }
    // Only an entry that was really removed counts as a changed sorting; clearing an empty list
    // does not touch the flag.
    if (count != sortingFieldList_->Count()) {
        controller_->BeforeSorting();
        controller_->SortingChanged = true;
    }
    CheckChanges();
}

void TcxCustomDataControllerInfo::ChangeGrouping(TcxCustomDataField* field, int index)
{
    groupingFieldList_->ChangeGrouping(field, index);
    // A newly grouped field was inserted ascending. If the sorting list has it descending, it
    // takes that order over here.
    groupingFieldList_->UpdateSorting(sortingFieldList_);
    CheckChanges();
}

void TcxCustomDataControllerInfo::ClearGrouping()
{
    groupingFieldList_->Clear();
    CheckChanges();
}

void TcxCustomDataControllerInfo::RemoveField(TcxCustomDataField* field)
{
    sortingFieldList_->Remove(field);
    if (groupingFieldList_->Find(field) != -1) {
        // Selected groups are stored by their index in the tree, which means nothing once a
        // grouping level is gone.
        selection_->ClearAll();
        groupingFieldList_->Remove(field);
    }
    groupingFieldList_->UpdateSorting(sortingFieldList_);
    auto it = std::find(savedFields_.begin(), savedFields_.end(), field);
    if (it != savedFields_.end()) {
        savedFields_.clear();
        savedItems_.clear();
    }
    // The tree keeps field pointers; it is rebuilt by the next pass.
    groups_->Clear();
    Refresh();
}

void TcxCustomDataControllerInfo::UpdateField(TcxCustomDataField* field)
{
    changes_.Include(dcicView);
    sortingFieldList_->CheckField(field);
    groupingFieldList_->CheckField(field);
    // The groups of this field are built again, so stored group indexes could end up pointing at
    // other groups.
    if (groupingFieldList_->Find(field) != -1)
        selection_->ClearAll();
    CheckChanges();
}

// --- rows ------------------------------------------------------------------------------------------
int TcxCustomDataControllerInfo::GetRowCount() const
{
    return IsGrouped() ? groups_->GetRowCount() : GetInternalRecordCount();
}

void TcxCustomDataControllerInfo::CheckRowIndex(int rowIndex) const
{
    if (rowIndex < 0 || rowIndex >= GetRowCount())
        InvalidOperation(&cxSDataRowIndexError);
}

// Without grouping a row is simply a position in the record list. A group row gets the position of
// the group's first record, so its RecordIndex names that record.
TcxRowInfo TcxCustomDataControllerInfo::GetRowInfo(int rowIndex)
{
    CheckRowIndex(rowIndex);
    TcxRowInfo info;
    if (IsGrouped())
        groups_->GetRowInfo(rowIndex, info);
    else
        info.RecordListIndex = rowIndex;
    info.RecordIndex = info.RecordListIndex >= 0 && info.RecordListIndex < GetInternalRecordCount()
                           ? recordList_[info.RecordListIndex]
                           : -1;
    return info;
}

// Searches the list from the start, so the cost grows with the number of records; RestoreExpanding
// builds a reverse table because it asks many times. -1 means the record is not in the list, as
// when the filter took it out.
int TcxCustomDataControllerInfo::GetInternalRecordListIndex(int recordIndex) const
{
    auto it = std::find(recordList_.begin(), recordList_.end(), recordIndex);
    return it == recordList_.end() ? -1 : static_cast<int>(it - recordList_.begin());
}

// Goes from the record to its list position, then to its deepest group and to the row. A record in
// a collapsed group gives -1, unless makeVisible opens the group and its ancestors.
int TcxCustomDataControllerInfo::GetRowIndexByRecordIndex(int recordIndex, bool makeVisible)
{
    int pos = GetInternalRecordListIndex(recordIndex);
    if (pos == -1 || !IsGrouped())
        return pos;
    int g = FindDataGroup(pos);
    if (g == -1)
        return -1;
    int row = LocateDetail(g, pos, makeVisible);
    // Opening groups has moved rows, so a pass is due. Within a running pass CheckChanges does
    // nothing, and the closing steps of that pass settle the rows.
    if (makeVisible && expanding_)
        CheckChanges();
    return row;
}

// Prefers the following row and then the preceding one if its level is the same, so that a
// record's neighbour is a record where possible; otherwise an adjacent row of another level will
// do. A lone row gives -1 without grouping and itself with grouping, and FocusBesideDeleted tests
// for both.
int TcxCustomDataControllerInfo::GetNearestRowIndex(int rowIndex)
{
    CheckRowIndex(rowIndex);
    int count = GetRowCount();
    if (!IsGrouped())
        return rowIndex + 1 < count ? rowIndex + 1 : rowIndex - 1;
    int level = GetRowInfo(rowIndex).Level;
    if (rowIndex + 1 < count && GetRowInfo(rowIndex + 1).Level == level)
        return rowIndex + 1;
    if (rowIndex - 1 >= 0 && GetRowInfo(rowIndex - 1).Level == level)
        return rowIndex - 1;
    if (rowIndex + 1 >= count)
        return rowIndex - 1 < 0 ? rowIndex : rowIndex - 1;
    return rowIndex + 1;
}

// Whatever deletes the focused record (a key, a navigator, the program by its index, a data
// source asked to), the pass after it then finds the focus on the record the user saw beside it.
// Kept by its index alone, the focus would go to whichever record takes the deleted one's index
// (anywhere when sorted, perhaps hidden by the filter). Only while the rows are current: a
// deletion inside an update is settled by whoever began it (the selection's nearest record).
int TcxCustomDataControllerInfo::FocusBesideDeleted(int recordIndex)
{
    const int row = focusingInfo_->RowIndex;
    if (recordIndex < 0 || lockCount_ != 0 || infoCalculation_ || row < 0 || row >= GetRowCount() ||
        focusingInfo_->RecordIndex != recordIndex || GetRowInfo(row).RecordIndex != recordIndex)
        return -1;
    const int nearest = GetNearestRowIndex(row);
    if (nearest < 0 || nearest == row)
        return -1;
    const TcxRowInfo beside = GetRowInfo(nearest);
    if (beside.RecordIndex < 0 || beside.RecordIndex == recordIndex)
        return -1;
    // The deletion lowers the record indexes above the deleted one by one: with record 4 deleted,
    // a neighbour 7 becomes 6, while a neighbour 2 stays 2.
    focusingInfo_->RecordIndex = beside.RecordIndex > recordIndex ? beside.RecordIndex - 1 : beside.RecordIndex;
    focusingInfo_->Level = beside.Level;
    return focusingInfo_->RecordIndex;
}

// --- expansion -------------------------------------------------------------------------------------
int TcxCustomDataControllerInfo::LocateDetail(int group, int listIndex, bool makeVisible)
{
    // Without makeVisible nothing is opened, and -1 says that the record has no row at present.
    if (!makeVisible) {
        if (!groups_->IsVisible(group) || !groups_->Items(group).Expanded)
            return -1;
    } else if (groups_->MakeVisible(group, true)) {
        ExpandingChanged();
    }
    // Read after MakeVisible, which may have renumbered the rows. The sum below reverses the one
    // in TcxDataGroups::GetRowInfo: a group at row 4 with its first record at 3 puts list position
    // 4 on row 4 + 4 - 3 + 1 = 6.
    const TcxDataGroupInfo& g = groups_->Items(group);
    return g.RowIndex + listIndex - g.FirstRecordListIndex + 1;
}

int TcxCustomDataControllerInfo::LocateGroupByLevel(int group, int level)
{
    // Climbs towards the wanted level, but only while the group is its parent's first child. Past
    // that point the parent starts with another record, and its row would stand for a different
    // focus.
    while (groups_->Items(group).Level != level) {
        int parent = groups_->GetParentIndex(group);
        if (parent == -1 || groups_->Items(parent).FirstRecordListIndex != group)
            break;
        group = parent;
    }
    // Opens the ancestors and leaves the group's own expansion alone, since its own row is what is
    // wanted.
    if (groups_->MakeVisible(group, false))
        ExpandingChanged();
    return groups_->Items(group).RowIndex;
}

void TcxCustomDataControllerInfo::ChangeExpanding(int rowIndex, bool expanded, bool recursive)
{
    CheckRowIndex(rowIndex);
    if (!IsGrouped() || IsAlwaysExpanded())
        return;
    // The focus and its place under the collapsing row are judged before the tree changes;
    // afterwards the same row number may stand for another row.
    int focused = GetFocusedRowIndex();
    if (!expanded && focused != -1 && controller_->Groups()->HasAsParent(focused, rowIndex))
        controller_->CheckBrowseMode();
    if (!groups_->ChangeExpanding(rowIndex, expanded, recursive))
        return;
    ExpandingChanged();
    // The collapse and the focus move it may cause belong to one update, and EndUpdate then starts
    // the pass for both.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            if (!expanded)
                CheckAfterCollapsing();
        },
        [this] { EndUpdate(); });
}

void TcxCustomDataControllerInfo::FullCollapse()
{
    if (!IsGrouped() || IsAlwaysExpanded())
        return;
    groups_->FullExpanding(false);
    ExpandingChanged();
    rtl::ChangeInUpdate(
        *this,
        [&] { CheckAfterCollapsing(); },
        [this] { EndUpdate(); });
}

void TcxCustomDataControllerInfo::FullExpand()
{
    if (!IsGrouped() || IsAlwaysExpanded())
        return;
    // Expanding hides no row, so no focus check like the one after a collapse is needed; the pass
    // finds the new row of the focused record.
    groups_->FullExpanding(true);
    ExpandingChanged();
    CheckChanges();
}

// --- focus -----------------------------------------------------------------------------------------
int TcxCustomDataControllerInfo::GetFocusedRecordIndex()
{
    int row = GetFocusedRowIndex();
    // The stored row can lie outside the rows while these are changing, and GetRowInfo would raise
    // an error for it.
    if (row < 0 || row >= GetRowCount())
        return -1;
    return GetRowInfo(row).RecordIndex;
}

void TcxCustomDataControllerInfo::SetFocusedRowIndex(int rowIndex)
{
    controller_->BeginFullUpdate();
    const vcl::UndoScope endUpdate(controller_, [this] { controller_->EndFullUpdate(); });
    DoChangeFocusedRow(rowIndex, false);
}

void TcxCustomDataControllerInfo::CorrectFocusedRow(int rowIndex)
{
    focusingInfo_->Clear();
    DoChangeFocusedRow(rowIndex, false);
}

void TcxCustomDataControllerInfo::DoChangeFocusedRow(int rowIndex, bool forced)
{
    // -1 stands for no focused row, and it is the one value left when there are no rows.
    rowIndex = std::clamp(rowIndex, -1, GetRowCount() - 1);
    if (rowIndex == focusingInfo_->RowIndex)
        return;
    focusing_ = true;
    // The previous focus is noted once per batch: while dcicFocusedRow is still pending, further
    // moves are compared with the focus the batch began with.
    if (!changes_.Contains(dcicFocusedRow))
        prevFocusingInfo_->Assign(focusingInfo_);
    // Whichever way the change ends, what it changed is noted, once the row stands within the rows.
    const vcl::UndoScope finished(controller_, [&] {
        focusingInfo_->SavePos();
        // When CanFocusRecord refuses the first move of a batch, the position still equals the
        // previous one and nothing is marked.
        if (!focusingInfo_->IsEqual(prevFocusingInfo_)) {
            changes_.Include(dcicFocusedRow);
            changes_.Include(dcicFocusedRecord);
            if (controller_->IsFocusedSelectedMode() && controller_->Summary()->Options().Contains(soSelectedRecords))
                changes_.Include(dcicSummary);
            controller_->ResetNewItemRowFocused();
            controller_->SyncSelected(true);
        }
        focusing_ = false;
    });
    try {
        bool allowed = forced;
        // A forced change skips the question whether the record may take the focus. CheckFocusing
        // uses this, because there the row follows a record that is focused already.
        if (!forced) {
            int record = rowIndex == -1 ? -1 : GetRowInfo(rowIndex).RecordIndex;
            inCanFocus_ = true;
            {
                const vcl::UndoScope reset(controller_, [this] { inCanFocus_ = false; });
                allowed = controller_->CanFocusRecord(record);
            }
            // Posting may have changed the rows; keep the asked row within them.
            rowIndex = std::clamp(rowIndex, -1, GetRowCount() - 1);
        }
        if (allowed) {
            controller_->DoBeforeFocusedRowChange(rowIndex);
            focusingInfo_->RowIndex = rowIndex;
        }
    } catch (...) {
        // Runs before the scope above ends, since that was declared outside the try. SavePos calls
        // GetRowInfo there, which raises an error for a row out of range, so the row is brought
        // within the rows first.
        focusingInfo_->RowIndex = std::clamp(focusingInfo_->RowIndex, -1, GetRowCount() - 1);
        throw;
    }
}

// Looks up the row of the focused record afresh from its index and level. In a pass, collapsed
// groups are opened to show it; after a collapse nothing may be opened again, and the answer is
// the visible group that hides it.
int TcxCustomDataControllerInfo::FindFocusedRow(bool afterCollapse)
{
    int record = focusingInfo_->RecordIndex;
    if (record < 0)
        return -1;
    int pos = GetInternalRecordListIndex(record);
    if (pos == -1)
        return -1;
    if (!IsGrouped())
        return pos;
    int g = FindDataGroup(pos);
    if (g == -1)
        return -1;
    int level = focusingInfo_->Level;
    int fieldCount = groups_->FieldCount();
    bool firstRecord = groups_->Items(g).FirstRecordListIndex == pos;
    if (!afterCollapse) {
        // A focused group row is kept as the group's first record plus a level. If that record
        // still starts a group, the group's row is looked for, otherwise the record's own row.
        if (firstRecord && level != fieldCount)
            return LocateGroupByLevel(g, level);
        return LocateDetail(g, pos, true);
    }
    if (level == fieldCount) {
        if (groups_->IsVisible(g) && groups_->Items(g).Expanded)
            return LocateDetail(g, pos, false);
        // The record is no longer shown, so the search starts from its deepest group: with two
        // grouping fields, level 2 becomes 1.
        --level;
    }
    if (level < 0)
        return groups_->Items(groups_->GetTopVisibleItem(g)).RowIndex;
    // Going back from the deepest group, the first one on the level is its ancestor.
    // GetTopVisibleItem then gives that group, or the collapsed one that hides it.
    for (int k = g; k >= 0; --k)
        if (groups_->Items(k).Level == level)
            return groups_->Items(groups_->GetTopVisibleItem(k)).RowIndex;
    return -1;
}

void TcxCustomDataControllerInfo::CheckFocusing()
{
    // A record the filter hid sends the focus to the first row; one that went with the data (the
    // records cut below it) leaves the focus to whoever shows the records, as a deletion does.
    const bool focusedRecordLeft = focusingInfo_->RecordIndex >= controller_->GetRecordCount();
    int r = FindFocusedRow(false);
    int focused = focusingInfo_->RowIndex;
    if (r != focused) {
        bool outOfRange = focused < 0 || focused >= GetRowCount();
        // The focus is left alone if its row still stands for the same record, as both a group row
        // and the row of the group's first record do.
        if (outOfRange || GetRowInfo(focused).RecordIndex != focusingInfo_->RecordIndex)
            DoChangeFocusedRow(r, true);
    }
    // The previous row no longer names a row in the shorter list, so it becomes -1.
    if (changes_.Contains(dcicFocusedRow) && prevFocusingInfo_->RowIndex >= GetRowCount())
        prevFocusingInfo_->RowIndex = -1;
    if (controller_->FilterChangedFlag) {
        if (focusingInfo_->RowIndex != -1 || controller_->NewItemRowFocused())
            return;
        controller_->FilterChangedFlag = false;
        if (!focusedRecordLeft && controller_->Provider()->LocateCount() == 0)
            CorrectFocusedRow(0);
    }
}

void TcxCustomDataControllerInfo::CheckAfterCollapsing()
{
    int r = FindFocusedRow(true);
    // Not forced, unlike the move in CheckFocusing: the focus may go to a group row here, so
    // CanFocusRecord is asked.
    if (r != focusingInfo_->RowIndex)
        DoChangeFocusedRow(r, false);
}

void TcxCustomDataControllerInfo::ResetFocusing()
{
    if (controller_->InNotifyControl() || !controller_->Options().Contains(dcoFocusTopRowAfterSorting))
        return;
    // A reload that sorts the records the same way again sets none of these flags by itself and so
    // keeps its focus.
    if (!controller_->GroupingChanged && !controller_->SortingChanged && !controller_->LoadedStorage)
        return;
    controller_->LoadedStorage = false;
    focusingInfo_->Clear();
    DoChangeFocusedRow(0, false);
    if (selection_->Count() > 0)
        selection_->ClearAll();
}

// --- selection -------------------------------------------------------------------------------------
bool TcxCustomDataControllerInfo::IsRowSelected(int rowIndex) const
{
    return rowIndex >= 0 && rowIndex < GetRowCount() && selection_->IsRowSelected(rowIndex);
}

void TcxCustomDataControllerInfo::ChangeRowSelection(int rowIndex, bool select)
{
    CheckRowIndex(rowIndex);
    int position;
    // Selecting a selected row or deselecting an unselected one changes nothing. On a miss,
    // position is the sorted place for the new entry.
    if (selection_->FindByRowIndex(rowIndex, position)) {
        if (!select)
            selection_->Delete(position);
    } else if (select && controller_->CanSelectRow(rowIndex)) {
        TcxRowInfo ri = GetRowInfo(rowIndex);
        // A group row is stored with Level -1 and the group's index in place of a record index,
        // the form that FindByGroupIndex and RecalcSelection expect.
        if (IsGrouped() && ri.Level < groups_->FieldCount())
            selection_->Add(position, rowIndex, -1, groups_->GetIndexByRowIndexLevel(rowIndex, -1));
        else
            selection_->Add(position, rowIndex, ri.Level, ri.RecordIndex);
    }
    CheckChanges();
}

void TcxCustomDataControllerInfo::ClearSelection()
{
    selection_->Clear();
    CheckChanges();
}

void TcxCustomDataControllerInfo::TruncateSelection()
{
    if (selection_->Count() == 0)
        return;
    if (controller_->GetRecordCount() == 0) {
        selection_->ClearAll();
        return;
    }
    if (controller_->InDeleteSelection)
        return;
    bool changed = false;
    // Runs backwards because a deletion shifts the later entries, and calls Changed once at the
    // end instead of once per entry.
    for (int i = selection_->Count() - 1; i >= 0; --i)
        if (selection_->Items(i).RecordIndex >= controller_->GetRecordCount()) {
            selection_->InternalDelete(i);
            changed = true;
        }
    if (changed)
        selection_->Changed();
}

// Keeps the entries and works out their rows again from the group or record index, which is needed
// whenever rows have been renumbered. Nothing is expanded to bring an entry back into sight.
void TcxCustomDataControllerInfo::RecalcSelection()
{
    for (int i = selection_->Count() - 1; i >= 0; --i) {
        TcxDataSelectionInfo& e = selection_->Items(i);
        if (e.Level == -1)
            e.RowIndex = e.RecordIndex < groups_->Count() && groups_->IsVisible(e.RecordIndex)
                             ? groups_->Items(e.RecordIndex).RowIndex
                             : -1;
        else
            e.RowIndex = GetRowIndexByRecordIndex(e.RecordIndex, false);
        // An entry whose row went out of sight leaves the selection.
        if (e.RowIndex == -1)
            selection_->InternalDelete(i);
    }
    // The new rows may come in another order, and FindByRowIndex searches by halves.
    selection_->Sort();
}

// --- the update pass -------------------------------------------------------------------------------
void TcxCustomDataControllerInfo::DoLoad()
{
    int n = controller_->GetRecordCount();
    // The old list is kept for DoSort, where SortFrom can start from its order; the closing steps
    // of Update free it.
    previousList_.swap(recordList_);
    recordList_.resize(n);
    for (int i = 0; i < n; ++i)
        recordList_[i] = i;
}

void TcxCustomDataControllerInfo::DoFilter()
{
    bool incremental = controller_->IsIncrementalFilter();
    bool criteria = controller_->Filter()->IsFiltering();
    bool custom = !controller_->IsGridMode() && controller_->IsFilterRecord();
    // With no filter in force the list stays as loaded and is not copied.
    if (!incremental && !criteria && !custom)
        return;
    int editing = controller_->Provider()->EditingRecordIndex();
    size_t before = recordList_.size();
    std::vector<int> kept;
    kept.reserve(before);
    // The record being edited stays even if it does not pass the filters, so its row does not
    // vanish during the edit.
    for (int r : recordList_) {
        if (r == editing || controller_->FiltersKeepRecord(r))
            kept.push_back(r);
    }
    recordList_.swap(kept);
    if (recordList_.size() == before)
        return;
    // Marks the kept records once, so that checking the selection needs no search per entry.
    // Keeping 0, 2 and 4 out of five records gives true, false, true, false, true.
    std::vector<bool> present(controller_->GetRecordCount(), false);
    for (int r : recordList_)
        present[r] = true;
    bool changed = false;
    for (int i = selection_->Count() - 1; i >= 0; --i) {
        const TcxDataSelectionInfo& e = selection_->Items(i);
        if (e.Level != -1 && (e.RecordIndex < 0 || e.RecordIndex >= static_cast<int>(present.size()) || !present[e.RecordIndex])) {
            selection_->InternalDelete(i);
            changed = true;
        }
    }
    if (changed)
        selection_->Changed();
    if (controller_->CheckFocusingAfterFilter) {
        // The request is used up here and handed to CheckFocusing as FilterChangedFlag, and only
        // when the filter really took records out.
        controller_->CheckFocusingAfterFilter = false;
        controller_->FilterChangedFlag = true;
    }
}

// Sets how the fields in the total list are compared: 2 for display text, 1 for another
// conversion, -1 when none is needed. The list has to be filled before, and UnprepareSorting has
// to follow.
void TcxCustomDataControllerInfo::PrepareSorting()
{
    for (int i = 0; i < totalSortingFieldList_->Count(); ++i) {
        TcxCustomDataField* f = totalSortingFieldList_->Items(i).Field;
        // Goes back to 0 first, so that no mode from before is in force while the controller is
        // asked.
        f->CompareMode = 0;
        int mode = -1;
        if (controller_->IsConversionNeededForCompare(f))
            mode = controller_->IsSortByDisplayTextNeeded(f) ? 2 : 1;
        f->CompareMode = mode;
    }
}

// A pass over every record reads each record's handle many times: read them all once.
void TcxCustomDataControllerInfo::PrepareHandles()
{
    // A single record needs no comparing, so the cache is not begun for it. EndHandleCache is
    // called afterwards in either case.
    if (controller_->IsProviderMode() && recordList_.size() > 1)
        controller_->Provider()->BeginHandleCache();
}

void TcxCustomDataControllerInfo::UnprepareSorting()
{
    for (int i = 0; i < totalSortingFieldList_->Count(); ++i)
        totalSortingFieldList_->Items(i).Field->CompareMode = 0;
}

namespace {
// QuickSortList takes a plain function pointer, so the object travels in info.
int CompareRecordsProc(void* info, int a, int b)
{
    return static_cast<TcxCustomDataControllerInfo*>(info)->CompareRecords(a, b);
}
} // namespace

int TcxCustomDataControllerInfo::CompareRecords(int a, int b)
{
    if (a == b)
        return 0;
    TcxCustomDataProvider* p = controller_->Provider();
    int editing = p->EditingRecordIndex();
    if (p->IsEditing() && (a == editing || b == editing)) {
        // The edited record keeps its place while its values change.
        int before = p->EditingRecordIndexBefore(), after = p->EditingRecordIndexAfter();
        bool isA = a == editing;
        int other = isA ? b : a;
        // Puts the edited record behind whichever record it is compared with: 1 if it is a, -1 if
        // it is b.
        if (before != cxNoEditingRecord)
            return isA ? 1 : -1;
        if (after != cxNoEditingRecord) {
            // The edited record goes directly before this one. Against other records it is
            // compared as if it were this one, so it ends up beside it.
            if (other == after)
                return isA ? -1 : 1;
            if (isA)
                a = after;
            else
                b = after;
        }
    }
    // The first field that differs decides, and the grouping fields stand first in this list.
    for (int i = 0; i < totalSortingFieldList_->Count(); ++i) {
        int c = controller_->CompareRecords(a, b, totalSortingFieldList_->Items(i), dccmSorting);
        if (c != 0)
            return c;
    }
    return controller_->CompareEqualRecords(a, b);
}

int TcxCustomDataControllerInfo::CompareGroupRecords(int a, int b, int level)
{
    if (a == b)
        return 0;
    TcxCustomDataProvider* p = controller_->Provider();
    int editing = p->EditingRecordIndex();
    if (p->IsEditing() && (a == editing || b == editing)) {
        if (p->SavedRecordIndex() != 0) {
            if (a == editing)
                a = p->SavedRecordIndex();
            else
                b = p->SavedRecordIndex();
        } else if (p->EditingRecordIndexBefore() != cxNoEditingRecord) {
            // Equal means no new group in DoGrouping, so the edited record stays in the group that
            // is open.
            return 0;
        } else if (p->EditingRecordIndexAfter() != cxNoEditingRecord) {
            int after = p->EditingRecordIndexAfter();
            if (a == editing)
                a = after;
            else
                b = after;
            if (a == b)
                return 0;
        }
    }
    // The level can index the total list because DoSort puts the grouping fields at its front, in
    // level order.
    return controller_->CompareRecords(a, b, totalSortingFieldList_->Items(level), dccmGrouping);
}

void TcxCustomDataControllerInfo::DoSort()
{
    // Keys of an earlier sort go before anything else, because DoGrouping uses them whenever
    // Built() is true.
    sortKeys_.Clear();
    totalSortingFieldList_->Clear();
    totalSortingFieldList_->AppendFrom(groupingFieldList_);
    totalSortingFieldList_->AppendFrom(sortingFieldList_);
    if (controller_->IsGridMode() || recordList_.empty())
        return;
    PrepareSorting();
    PrepareHandles();
    bool custom = false;   // the data source sorts the record list itself
    {
        const vcl::UndoScope endCache(controller_, [this] {
            controller_->Provider()->EndHandleCache();
            UnprepareSorting();
        });
        try {
            // An order made by the data source comes first. Next comes a sort by prepared keys,
            // and if those cannot be built, a quicksort that calls CompareRecords for the pairs it
            // looks at.
            custom = controller_->IsProviderMode() && controller_->Provider()->IsCustomSorting();
            // After a reload under the same sort, the order before it is nearly right: an edit
            // moves one record. Whichever way, the order is the one a full sort gives.
            if (custom)
                DoCustomSort();
            else if (!sortKeys_.Build(controller_, totalSortingFieldList_, recordList_))
                QuickSortList(recordList_.data(), 0, static_cast<int>(recordList_.size()) - 1, &CompareRecordsProc, this);
            else if (!IsSortedAsBefore() || !sortKeys_.SortFrom(recordList_, previousList_))
                sortKeys_.Sort(recordList_);
        } catch (...) {
            sortKeys_.Clear();   // keys of an order the list may not have
            throw;
        }
    }
    sortedBy_.clear();   // a custom order is no key order a later sort could start from
    for (int i = 0; !custom && i < totalSortingFieldList_->Count(); ++i)
        sortedBy_.push_back(totalSortingFieldList_->Items(i));
}

// The data source orders the record list itself. Its order is taken as it is, but only as an
// order: a list that lost, gained or repeated records would leave rows without records.
void TcxCustomDataControllerInfo::DoCustomSort()
{
    // The copy serves twice: to check the new order against and to put the list back if the check
    // fails.
    const std::vector<int> before = recordList_;
    controller_->Provider()->CustomSort();
    std::vector<bool> seen(static_cast<std::size_t>(controller_->GetRecordCount()), false);
    bool permutation = recordList_.size() == before.size();
    for (int r : before)
        if (r >= 0 && r < static_cast<int>(seen.size()))
            seen[static_cast<std::size_t>(r)] = true;
    for (std::size_t i = 0; permutation && i < recordList_.size(); ++i) {
        const int r = recordList_[i];
        // A flag is cleared when its record is met, so a record passes once. With 0, 1, 2 before
        // and 0, 2, 2 after, the second 2 finds its flag cleared and the check fails.
        permutation = r >= 0 && r < static_cast<int>(seen.size()) && seen[static_cast<std::size_t>(r)];
        if (permutation)
            seen[static_cast<std::size_t>(r)] = false;
    }
    if (!permutation) {
        recordList_ = before;
        throw EcxInvalidDataControllerOperation("CustomSort may only reorder the records");
    }
}

bool TcxCustomDataControllerInfo::IsSortedAsBefore() const
{
    // DoLoad fills previousList_ and the end of the pass empties it, so a pass that sorts without
    // loading has no earlier order to start from.
    if (previousList_.empty() || static_cast<int>(sortedBy_.size()) != totalSortingFieldList_->Count())
        return false;
    for (int i = 0; i < totalSortingFieldList_->Count(); ++i) {
        const TcxDataSortInfo& e = totalSortingFieldList_->Items(i);
        if (e.Field != sortedBy_[i].Field || e.SortOrder != sortedBy_[i].SortOrder)
            return false;
    }
    return true;
}

// Builds the tree in one walk over the record list, which must be sorted by the grouping fields: a
// new group starts where a value differs from that of the record that opened the current one.
void TcxCustomDataControllerInfo::DoGrouping()
{
    groups_->Clear();
    int fieldCount = groupingFieldList_->Count();
    int n = static_cast<int>(recordList_.size());
    if (n == 0 || fieldCount == 0)
        return;
    for (int i = 0; i < fieldCount; ++i)
        groups_->AddField(groupingFieldList_->Items(i).Field);
    int deepest = fieldCount - 1;
    // For each level, open is the index of the group being filled, and current is the record that
    // started it.
    std::vector<int> open(fieldCount), current(fieldCount, recordList_[0]);
    for (int i = 0; i < fieldCount; ++i) {
        TcxDataGroupInfo& g = groups_->AddEmpty();
        g.Level = i;
        // A deepest group starts at a record position, an outer one at the group added right after
        // it.
        g.FirstRecordListIndex = i == deepest ? 0 : i + 1;
        open[i] = i;
    }
    int top = 0;
    PrepareSorting();
    PrepareHandles();
    {
        const vcl::UndoScope endCache(controller_, [this] {
            controller_->Provider()->EndHandleCache();
            UnprepareSorting();
        });
        // Take two levels and the records (A, x), (A, y), (B, y). Group 0 is A and group 1 its x.
        // Record 1 differs at level 1 and adds group 2 for y. Record 2 differs at level 0 and adds
        // groups 3 and 4 for B and its y. Group 0 then spans groups 1 to 2, and group 2 holds list
        // position 1.
        for (int p = 1; p < n; ++p) {
            int r = recordList_[p];
            int level = 0;
            if (sortKeys_.Built())
                while (level < fieldCount && sortKeys_.SameValue(r, current[level], level))
                    ++level;
            else
                while (level < fieldCount && CompareGroupRecords(r, current[level], level) == 0)
                    ++level;
            // level is now the outermost level whose value differs. New groups start from there
            // inwards, even where an inner value is equal, as y under B is in the example.
            if (level == fieldCount)
                continue;
            if (level == 0)
                ++top;
            for (int j = level; j < fieldCount; ++j) {
                int index = groups_->Count();
                if (j == deepest)
                    groups_->Items(open[j]).LastRecordListIndex = p - 1;
                else
                    groups_->Items(open[j]).LastRecordListIndex = index - 1;
                TcxDataGroupInfo& g = groups_->AddEmpty();
                // top is the row of the level 0 group while everything is collapsed. Its
                // descendants share it, as Rebuild would number them.
                g.RowIndex = top;
                g.Level = j;
                g.FirstRecordListIndex = j == deepest ? p : index + 1;
                open[j] = index;
                current[j] = r;
            }
        }
    }
    // Close the groups still open; an inner group ends at its last descendant.
    groups_->Items(open[deepest]).LastRecordListIndex = n - 1;
    for (int j = 0; j < deepest; ++j)
        groups_->Items(open[j]).LastRecordListIndex = groups_->Count() - 1;
}

// Notes expanded and selected groups by their values, because group indexes do not survive a
// regrouping. It reads the groups and the record list of the previous pass, so Update calls it
// before DoLoad.
void TcxCustomDataControllerInfo::SaveInfo()
{
    bool saveExpanded = controller_->Options().Contains(dcoSaveExpanding) &&
                        (changes_.Contains(dcicLoad) || changes_.Contains(dcicGrouping));
    bool saveSelected = selection_->Count() > 0 &&
                        (changes_.Contains(dcicLoad) || changes_.Contains(dcicGrouping) ||
                         changes_.Contains(dcicSorting) || changes_.Contains(dcicExpanding));
    savedFields_.clear();
    savedItems_.clear();
    saveExpanded_ = saveExpanded;
    saveSelected_ = saveSelected;
    if (!saveExpanded && !saveSelected)
        return;
    // The saved values can be matched only in a tree with the same fields in the same order.
    bool sameFields = groups_->FieldCount() == groupingFieldList_->Count();
    for (int i = 0; sameFields && i < groups_->FieldCount(); ++i)
        sameFields = groups_->Fields(i) == groupingFieldList_->Items(i).Field;
    if (!sameFields || controller_->GetRecordCount() == 0) {
        savedFields_.push_back(nullptr);   // marks "the grouping changed": nothing to restore
        return;
    }
    for (int i = 0; i < groups_->FieldCount(); ++i)
        savedFields_.push_back(groups_->Fields(i));
    // The deepest level still looked at. An expanded group on level 0 raises it to 1, so groups on
    // level 2 are passed over until a level 1 group is expanded too.
    int limit = 0;
    for (int k = 0; k < groups_->Count(); ++k) {
        const TcxDataGroupInfo& g = groups_->Items(k);
        if (g.Level > limit)
            continue;
        bool asExpanded = g.Expanded;
        if (asExpanded)
            limit = g.Level + 1;
        else if (saveSelected)
            limit = g.Level;
        else
            continue;
        int record = recordList_[groups_->GetFirstRecordListIndex(k)];
        // The list is older than the data: the record may have been deleted since, and then there
        // is no value to read.
        if (record >= controller_->GetRecordCount())
            continue;
        // Expanded groups are saved as such even when only the selection is restored: their
        // values lead the restore down to the selected groups inside them.
        bool expanded = asExpanded && (selection_->Count() > 0 || !IsAlwaysExpanded());
        bool selected = saveSelected && selection_->FindByGroupIndex(k) != -1;
        if (expanded || selected)
            savedItems_.push_back({g.Level, controller_->GetComparedValue(record, groups_->Fields(g.Level)), expanded, selected});
    }
}

void TcxCustomDataControllerInfo::CheckExpanding()
{
    if (IsGrouped() && IsAlwaysExpanded())
        groups_->FullExpanding(true);
    if (!saveExpanded_ && !saveSelected_)
        return;
    // The null left by SaveInfo makes this test fail: it equals no grouping field, and its count
    // of one differs from the zero fields of an ungrouped tree.
    bool sameFields = static_cast<int>(savedFields_.size()) == groups_->FieldCount();
    for (int i = 0; sameFields && i < groups_->FieldCount(); ++i)
        sameFields = savedFields_[i] == groups_->Fields(i);
    if (!sameFields) {
        if (saveSelected_)
            selection_->ClearAll();
        return;
    }
    int fieldCount = groups_->FieldCount();
    // Group entries go, since RestoreExpanding adds them again under their new indexes. Record
    // entries stay if their level fits the present grouping: the number of fields, or 0 without
    // grouping.
    for (int i = selection_->Count() - 1; i >= 0; --i)
        if (selection_->Items(i).Level == -1 || selection_->Items(i).Level != (IsGrouped() ? fieldCount : 0))
            selection_->InternalDelete(i);
    if (IsGrouped()) {
        RestoreExpanding();
        // RestoreExpanding sets the Expanded flags directly, so the rows have to be numbered again
        // before RecalcSelection reads them.
        if (!IsAlwaysExpanded() && saveExpanded_)
            groups_->Rebuild();
    }
    RecalcSelection();
    // The anchor is a row number from before the change, so it is kept only if that row is
    // selected now.
    if (selection_->AnchorRowIndex != -1 && !selection_->IsRowSelected(selection_->AnchorRowIndex))
        selection_->ClearAnchor();
}

// Finds each saved group by its values (its own and its ancestors', carried by a group locate
// object) and expands or selects it.
void TcxCustomDataControllerInfo::RestoreExpanding()
{
    // The groups of each level in list order with their first record positions: the group of a
    // level that holds a record is the last one starting at or before it.
    const int fieldCount = groups_->FieldCount();
    std::vector<std::vector<int>> levelGroups(fieldCount), levelStarts(fieldCount);
    for (int k = 0; k < groups_->Count(); ++k) {
        int level = groups_->Items(k).Level;
        levelGroups[level].push_back(k);
        levelStarts[level].push_back(groups_->GetFirstRecordListIndex(k));
    }
    // The reverse of recordList_, with -1 for records not in it. Three records and the list 2, 0
    // give 1, -1, 0.
    std::vector<int> listIndexOf(controller_->GetRecordCount(), -1);
    for (int p = 0; p < static_cast<int>(recordList_.size()); ++p)
        if (recordList_[p] >= 0 && recordList_[p] < static_cast<int>(listIndexOf.size()))
            listIndexOf[recordList_[p]] = p;
    TcxDataControllerGroupLocateObject locate(controller_);
    TcxValueDefUnboundReader reader;
    for (const ExpandingItem& item : savedItems_) {
        // Coming back up to an outer level, the values of the old inner levels are dropped, so
        // they do not take part in the next search.
        if (item.Level < locate.Level())
            reader.Truncate(item.Level);
        // Set even for an item that is not restored itself, because its value is part of the
        // search for the groups inside it.
        reader.SetValue(groups_->Fields(item.Level)->ValueDef(), item.Value);
        bool expand = item.Expanded && saveExpanded_;
        if (!expand && !item.Selected)
            continue;
        locate.SetLevel(item.Level);
        locate.ReadData(&reader);
        int record = locate.FindRecordIndex();
        int listIndex = record >= 0 && record < static_cast<int>(listIndexOf.size()) ? listIndexOf[record] : -1;
        if (listIndex == -1)
            continue;
        const std::vector<int>& starts = levelStarts[item.Level];
        // With starts 0, 3, 7 and list position 4, upper_bound stops at 7, and the entry before it
        // is the group that starts at 3.
        auto it = std::upper_bound(starts.begin(), starts.end(), listIndex);
        if (it == starts.begin())
            continue;
        int g = levelGroups[item.Level][it - starts.begin() - 1];
        if (expand)
            groups_->Items(g).Expanded = true;
        // The row stays at -1 for now; CheckExpanding calls RecalcSelection afterwards, which
        // fills it in.
        if (item.Selected)
            selection_->InternalAdd(-1, -1, -1, g);
    }
}

void TcxCustomDataControllerInfo::CheckInfo()
{
    // Expansion comes first, because it settles the row numbers by which the focus is then looked
    // up.
    CheckExpanding();
    CheckFocusing();
    controller_->CheckBookmarkValid(-1);
}

// Translates the internal flags into the set the controller is given. Several flags can share one
// notice: loading, grouping and expanding all become dccData.
void TcxCustomDataControllerInfo::ForwardChanges()
{
    TcxDataControllerChanges c;
    const TcxDataControllerInfoChanges& p = changes_;
    if (p.Contains(dcicSorting) || p.Contains(dcicView))
        c.Include(dccLayout);
    if (p.Contains(dcicLoad) || p.Contains(dcicGrouping) || p.Contains(dcicExpanding))
        c.Include(dccData);
    if (p.Contains(dcicFocusedRow) || p.Contains(dcicResetFocusedRow) || p.Contains(dcicFocusedRecord))
        c.Include(dccFocus);
    if (p.Contains(dcicSelection))
        c.Include(dccSelection);
    if (p.Contains(dcicSummary))
        c.Include(dccSummary);
    if (controller_->GroupingChanged)
        c.Include(dccGrouping);
    if (controller_->SortingChanged)
        c.Include(dccSorting);
    // Cleared before Change is called, so that a change made by a handler is kept as new work and
    // not wiped afterwards.
    changes_ = {};
    controller_->GroupingChanged = false;
    controller_->SortingChanged = false;
    controller_->SortingBySummaryChanged = false;
    controller_->FilterChangedFlag = false;
    // The notices reach the control, whose handlers may free it and the controller with it.
    controller_->Change(c);
    controller_->LoadedStorage = false;
}

void TcxCustomDataControllerInfo::Update()
{
    // From here until the closing steps CheckChanges starts no pass, so code called below can mark
    // changes without entering Update again.
    infoCalculation_ = true;
    controller_->CheckMode();
    if (controller_->SortingBySummaryChanged) {
        changes_.Include(dcicSorting);
        if (!IsSortingBySummary()) {
            // Back to the plain order: group again and recalculate.
            changes_.Include(dcicSummary);
            changes_.Include(dcicGrouping);
        }
    }
    // Groups in summary order hold their records in that order: a new record order needs the
    // groups (and their values) built again before they are sorted by summary once more.
    if (changes_.Contains(dcicSorting) && IsGrouped() && IsSortingBySummary()) {
        changes_.Include(dcicGrouping);
        changes_.Include(dcicSummary);
    }
    TComponent* owner = dynamic_cast<TComponent*>(controller_->GetOwner());
    // No summaries are calculated while the owner is being read in or destroyed.
    bool summaryNeeded = changes_.Contains(dcicSummary) &&
                         !(owner && (owner->ComponentState().Contains(csReading) || owner->ComponentState().Contains(csDestroying)));
    expanding_ = false;
    SaveInfo();
    auto closing = [&] {
        previousList_.clear();
        previousList_.shrink_to_fit();
        sortKeys_.Clear();
        savedFields_.clear();
        savedItems_.clear();
        saveExpanded_ = saveSelected_ = false;
        // Groups opened during the pass, for instance to show the focused record, have moved rows,
        // so the selection's rows are worked out once more.
        if (expanding_)
            RecalcSelection();
        if (changes_.Contains(dcicSorting) || changes_.Contains(dcicExpanding))
            controller_->CorrectPrevSelectionChangedInfo();
        // Cleared before the notices go out, so that a change made by a handler can start a pass
        // of its own.
        infoCalculation_ = false;
        ForwardChanges();
    };
    // The closing steps send notices that may free the controller, so the failure steps ask this
    // before they touch a member.
    const vcl::Alive alive(controller_);
    try {
        // The pass closes whichever way it ends, before a failure's own steps below.
        const vcl::UndoScope closed(controller_, closing);
        if (changes_.Contains(dcicLoad)) {
            DoLoad();
            DoFilter();
        }
        // BeginCalculate and EndCalculate span the sorting and grouping. A summary that follows
        // the selection is calculated in one go instead, after CheckInfo has restored the
        // selection.
        if (summaryNeeded && !controller_->Summary()->FollowsSelection())
            controller_->Summary()->BeginCalculate();
        bool regroup = changes_.Contains(dcicGrouping);
        if (regroup || changes_.Contains(dcicSorting))
            DoSort();
        if (regroup) {
            controller_->BeforeGroupingNotification();
            DoGrouping();
        }
        // Comes after sorting and grouping, because the top row it focuses must be that of the new
        // order.
        if (regroup || changes_.Contains(dcicSorting))
            ResetFocusing();
        CheckInfo();
        if (summaryNeeded) {
            if (controller_->Summary()->FollowsSelection())
                controller_->Summary()->Calculate();
            else
                controller_->Summary()->EndCalculate();
        }
        // Ordering the groups by their totals needs the totals, so this comes last. CheckInfo runs
        // again because the groups may have changed places.
        if ((summaryNeeded || changes_.Contains(dcicGrouping) || changes_.Contains(dcicSorting)) && IsSortingBySummary()) {
            DoSortBySummary();
            CheckInfo();
        }
    } catch (...) {
        // A failed pass leaves the record list and the groups out of step (loaded but not grouped
        // again): the groups go, and the next pass reloads and groups from the records.
        if (alive) {
            reloadAfterUpdate_ = false;
            groups_->Clear();
            IncludeReload();
        }
        throw;
    }
    if (reloadAfterUpdate_) {
        // Reset before Refresh, whose own pass may set it again.
        reloadAfterUpdate_ = false;
        Refresh();
    }
}

} // namespace cx
