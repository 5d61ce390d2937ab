/*
 * Provides string lists on two levels: a general layer that builds lookup by name, moving, text
 * conversion and bulk changes out of virtual calls, and a list backed by a vector of text and
 * object pairs. In the latter, changes to the items run between Changing and Changed, whose events
 * stay silent while an update is open. Bulk operations run through ChangeInUpdate with EndUpdate
 * as their closing step. While a list is sorted, Add picks the place by binary search and
 * inserting at a chosen index is refused, which keeps the order that Find depends on.
 */
#include "platform/rtl/Strings.h"
#include "platform/rtl/SortAnyAnswers.h"
#include "platform/rtl/Updates.h"

#include <algorithm>

namespace rtl {

void TStrings::Put(int index, const std::string& s)
{
    // The object is fetched first, since after the delete this index no longer belongs to the
    // line.
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj)
{
    Insert(index, s);
    PutObject(index, obj);
}

int TStrings::Add(const std::string& s)
{
    int i = Count();
    Insert(i, s);
    return i;
}

int TStrings::AddObject(const std::string& s, TObject* obj)
{
    int i = Add(s);
    PutObject(i, obj);
    return i;
}

void TStrings::AddStrings(TStrings* strings)
{
    ChangeInUpdate(
        *this,
        [&] {
            for (int i = 0; i < strings->Count(); ++i)
                AddObject(strings->Get(i), strings->GetObject(i));
        },
        [this] { EndUpdate(); });
}

int TStrings::IndexOf(const std::string& s) const
{
    // A linear search for the first match; CompareStrings decides whether case counts.
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfObject(TObject* obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == obj)
            return i;
    return -1;
}

int TStrings::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i) {
        std::string s = Get(i);
        std::size_t p = s.find('=');
        // A line without "=" has no name and is passed over. The first "=" splits, so "a=b=c" has
        // the name "a" and the value "b=c".
        if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0)
            return i;
    }
    return -1;
}

void TStrings::Exchange(int a, int b)
{
    ChangeInUpdate(
        *this,
        [&] {
            // Both lines are copied out before either is written, because the first Put overwrites
            // what the second needs.
            std::string sa = Get(a), sb = Get(b);
            TObject* oa = GetObject(a);
            TObject* ob = GetObject(b);
            Put(a, sb);
            Put(b, sa);
            PutObject(a, ob);
            PutObject(b, oa);
        },
        [this] { EndUpdate(); });
}

void TStrings::Move(int cur, int to)
{
    if (cur == to)
        return;
    // Refused before the line leaves its place: a move that cannot end loses nothing.
    if (auto* list = dynamic_cast<TStringList*>(this); list && list->Sorted())
        throw EStringListError("Operation not allowed on sorted list");
    if (to < 0 || to >= Count())
        throw EStringListError(Format("List index out of bounds (%d)", to));
    ChangeInUpdate(
        *this,
        [&] {
            std::string s = Get(cur);
            TObject* o = GetObject(cur);
            Delete(cur);
            // The index is the final one: moving 0 to 2 in A, B, C, D leaves B, C, D after the
            // delete and B, C, A, D after the insert.
            InsertObject(to, s, o);
        },
        [this] { EndUpdate(); });
}

std::string TStrings::Names(int index) const
{
    std::string s = Get(index);
    std::size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::ValueFromIndex(int index) const
{
    std::string s = Get(index);
    std::size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string TStrings::Values(const std::string& name) const
{
    int i = IndexOfName(name);
    // A missing name and a name with an empty value both read as empty; IndexOfName tells them
    // apart.
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(const std::string& name, const std::string& value)
{
    int i = IndexOfName(name);
    // An empty value removes the line instead of storing "name=". When several lines share the
    // name, only the first is changed or removed.
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(name + "=" + value);
    } else {
        Put(i, name + "=" + value);
    }
}

std::string TStrings::Text() const
{
    std::string out;
    // The last line gets its ending too: "a" and "b" give "a\r\nb\r\n". SetLines adds no empty
    // line for a closing break, so this reads back as two lines.
    for (int i = 0; i < Count(); ++i)
        out += Get(i) + "\r\n";
    return out;
}

namespace {
// The lines of a text, each ended by CR, LF or CR LF, in place of the list's.
void SetLines(TStrings& list, const std::string& text)
{
    list.Clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t e = text.find_first_of("\r\n", i);
        if (e == std::string::npos) {
            list.Add(text.substr(i));
            break;
        }
        list.Add(text.substr(i, e - i));
        i = e + 1;
        // CR LF counts as one break: "a\r\n\nb" gives "a", an empty line and "b".
        if (text[e] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
}
} // namespace

void TStrings::SetText(const std::string& text)
{
    ChangeInUpdate(*this, [&] { SetLines(*this, text); }, [this] { EndUpdate(); });
}

void TStrings::BeginUpdate()
{
    // Told before the count rises: a list tells its OnChanging only while no update is open.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // The count reaches zero before the list is told, so Changed can fire OnChange; inner calls of
    // nested updates tell nothing.
    if (--updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TStrings*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    ChangeInUpdate(
        *this,
        [&] {
            Clear();
            AddStrings(src);
        },
        [this] { EndUpdate(); });
}

// ---------------------------------------------------------------------------------------------
TStringList::~TStringList()
{
    // The handlers go first, so nothing that happens while owned objects are freed can raise an
    // event on a list being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (OwnsObjects)
        for (auto& item : items_)
            FreeObject(item.object);
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(Format("List index out of bounds (%d)", index));
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[index].text;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::Put(int index, const std::string& s)
{
    // New text in place could break the order that the binary search needs. PutObject has no such
    // check, as objects play no part in the order.
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[index].text = s;
    Changed();
}

void TStringList::PutObject(int index, TObject* obj)
{
    CheckIndex(index);
    Changing();
    items_[index].object = obj;
    Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw EStringListError(Format("List index out of bounds (%d)", index));
    InsertItem(index, s, obj);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* obj)
{
    Changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    // The line is gone from the list before its object is freed, so code run by the freeing does
    // not find it there.
    TObject* obj = items_[index].object;
    items_.erase(items_.begin() + index);
    if (OwnsObjects)
        FreeObject(obj);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list raises no events.
    if (items_.empty())
        return;
    Changing();
    std::vector<Item> old;
    old.swap(items_);
    if (OwnsObjects)
        for (auto& item : old)
            FreeObject(item.object);
    Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* obj)
{
    int index;
    if (!sorted_) {
        index = Count();
    } else if (Find(s, index)) {
        switch (Duplicates) {
        case dupIgnore: return index;
        case dupError: throw EStringListError("String list does not allow duplicates");
        case dupAccept: break;
        }
    }
    InsertItem(index, s, obj);
    return index;
}

int TStringList::IndexOf(const std::string& s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b)
{
    CheckIndex(a);
    CheckIndex(b);
    Changing();
    std::swap(items_[a], items_[b]);
    Changed();
}

bool TStringList::Find(const std::string& s, int& index) const
{
    // Binary search that ends with index at the first line not below s: in "a", "c" a search for
    // "b" fails with index 1. With dupAccept it goes on after a match to the first equal line, so
    // "b", "b", "b" is probed at 1, then 0, and gives 0. Otherwise setting l to i ends the loop at
    // the match.
    bool found = false;
    int l = 0, h = Count() - 1;
    while (l <= h) {
        int i = (l + h) / 2;
        int c = CompareStrings(items_[i].text, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != dupAccept)
                    l = i;
            }
        }
    }
    index = l;
    return found;
}

void TStringList::Sort()
{
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->items_[a].text, list->items_[b].text);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (Count() <= 1)
        return;
    Changing();
    // Sort an index permutation so that the compare function can address the list by index.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Only the permutation moves while comparing, so the indexes handed to compare keep meaning
    // the same lines. For "c", "a", "b" the order becomes 1, 2, 0, and equal lines keep their
    // earlier order.
    StableSortAnyAnswers(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(items_[i]);
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (sorted_ == value)
        return;
    // The lines are put in order before the flag is set, because Find and Add trust the order once
    // it is. Clearing the flag leaves the lines where they are.
    if (value)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (caseSensitive_ == value)
        return;
    caseSensitive_ = value;
    // The other compare may order the same lines differently, so a sorted list is sorted again to
    // agree with later searches.
    if (sorted_)
        Sort();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const
{
    // Sorting, Find and the lookups by text or name all compare through here, so they agree about
    // case.
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::SetUpdateState(bool updating)
{
    // BeginUpdate calls this before raising the count and EndUpdate after lowering it to zero, so
    // the count is zero both times and the events get through.
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changed()
{
    if (UpdateCount() == 0)
        CallEvent(OnChange, this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0)
        CallEvent(OnChanging, this);
}

} // namespace rtl
