/*
 * Stores raw pointers in a vector and tells the virtual Notify hook when one is added, extracted
 * or deleted. Removal by index, by value, by clearing or by shrinking runs through Delete, so an
 * owning list needs one place, its Notify override, to free objects. The vector is changed before
 * the hook is called, so code run from the hook sees the list in its new state.
 */
#include "platform/rtl/Lists.h"
#include "platform/rtl/SortAnyAnswers.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace rtl {

TList::~TList()
{
    // Notifications here reach only TList itself; descendants clear in their own destructors.
    items_.clear();
}

void TList::Error(const char* message, std::intptr_t data) { throw EListError(Format(message, data)); }

int TList::Add(void* item)
{
    items_.push_back(item);
    if (item)
        Notify(item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void* item)
{
    if (index < 0 || index > Count())
        Error("List index out of bounds (%d)", index);
    items_.insert(items_.begin() + index, item);
    if (item)
        Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    if (index < 0 || index >= Count())
        Error("List index out of bounds (%d)", index);
    void* item = items_[index];
    items_.erase(items_.begin() + index);
    if (item)
        Notify(item, lnDeleted);
}

int TList::Remove(void* item)
{
    int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

void* TList::Extract(void* item)
{
    int i = IndexOf(item);
    if (i < 0)
        return nullptr;
    // Bypasses Delete so that the notice is lnExtracted: TObjectList frees on lnDeleted alone, so
    // the caller gets the object back alive.
    items_.erase(items_.begin() + i);
    Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TList::IndexOfLast(void* item) const
{
    auto it = std::find(items_.rbegin(), items_.rend(), item);
    // A match in the last slot has rend() - it equal to the size, hence the extra 1: in [A, B, A]
    // a search for A gives 3 - 1 = 2.
    return it == items_.rend() ? -1 : static_cast<int>(items_.rend() - it) - 1;
}

void TList::Exchange(int a, int b)
{
    if (a < 0 || a >= Count())
        Error("List index out of bounds (%d)", a);
    if (b < 0 || b >= Count())
        Error("List index out of bounds (%d)", b);
    std::swap(items_[a], items_[b]);
}

void TList::Move(int cur, int to)
{
    if (cur == to)
        return;
    if (to < 0 || to >= Count())
        Error("List index out of bounds (%d)", to);
    // Get checks cur. The target is an index after the removal, so Move(0, 2) on [A, B, C] gives
    // [B, C, A].
    void* item = Get(cur);
    items_.erase(items_.begin() + cur);
    items_.insert(items_.begin() + to, item);
}

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const TListSortCompare& compare)
{
    StableSortAnyAnswers(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::Clear()
{
    while (!items_.empty())
        Delete(Count() - 1);
    items_.shrink_to_fit();
}

void TList::SetCount(int count)
{
    if (count < 0)
        Error("List count out of bounds (%d)", count);
    // Shrinking goes through Delete, last slot first, because a bare resize would drop the items
    // without a notice.
    while (Count() > count)
        Delete(Count() - 1);
    items_.resize(count, nullptr);
}

void TList::SetCapacity(int capacity)
{
    if (capacity < Count())
        Error("List capacity out of bounds (%d)", capacity);
    items_.reserve(capacity);
}

void* TList::Get(int index) const
{
    if (index < 0 || index >= Count())
        Error("List index out of bounds (%d)", index);
    return items_[index];
}

void TList::Put(int index, void* item)
{
    if (index < 0 || index >= Count())
        Error("List index out of bounds (%d)", index);
    void* old = items_[index];
    // Without this exit an owning list would free the object it had just stored again.
    if (old == item)
        return;
    items_[index] = item;
    if (old)
        Notify(old, lnDeleted);
    if (item)
        Notify(item, lnAdded);
}

void TObjectList::Notify(void* ptr, TListNotification action)
{
    if (OwnsObjects && action == lnDeleted)
        FreeObject(static_cast<TObject*>(ptr));
    TList::Notify(ptr, action);
}

} // namespace rtl
