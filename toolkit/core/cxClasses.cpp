/*
 * Implements the toolkit's base components, object links, self-sorting collections, notifying
 * lists, component collections and a string list with cached hashes. The collections and lists
 * make bulk edits between raising and lowering an update count, so that listeners hear of one
 * overall change instead of one per item. Component collection items join and leave through their
 * own SetCollection, which calls back into the collection's InsertItem and RemoveItem, so freeing
 * an item also takes it out. Object links share one controller that lives from the first link
 * added until the last one is removed.
 */
#include "toolkit/core/cxClasses.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"

#include <algorithm>

namespace cx {

// --- interface bases -----------------------------------------------------------------------------
long TcxIUnknownObject::QueryInterface(const TGUID& iid, void** obj)
{
    // The base GetInterface answers false, so this yields E_NOINTERFACE until a derived class
    // overrides GetInterface.
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

long TcxOwnedInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj)
{
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

long TcxInterfacedCollectionItem::QueryInterface(const TGUID& iid, void** obj)
{
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

// A cross-cast from the owner's TPersistent side to its IUnknown side; it gives null when the
// owner has no such side or there is no owner.
IUnknown* TcxInterfacedCollectionItem::OwnerInterface() { return dynamic_cast<IUnknown*>(GetOwner()); }

int TcxInterfacedCollectionItem::_AddRef()
{
    // Without an owner interface the answer is -1, the same value the uncounted classes of this
    // unit return.
    IUnknown* owner = OwnerInterface();
    return owner ? owner->_AddRef() : -1;
}

int TcxInterfacedCollectionItem::_Release()
{
    IUnknown* owner = OwnerInterface();
    return owner ? owner->_Release() : -1;
}

// --- components ---------------------------------------------------------------------------------------
TcxComponent::~TcxComponent() { cxClearObjectLinks(this); }

void TcxComponent::BeforeDestruction()
{
    // An owner being destroyed may already have marked this component, and Destroying must not run
    // a second time.
    if (!GetIsDestroying())
        Destroying();
    // Links read empty from here on, also while the owned components are freed.
    cxClearObjectLinks(this);
    TComponent::BeforeDestruction();
}

void TcxComponent::Loaded()
{
    TComponent::Loaded();
    UpdateFakeLinks();
}

void TcxComponent::SetFakeComponentLink(int index, TComponent* component)
{
    switch (index) {
    case 0: FakeComponentLink1 = component; break;
    case 1: FakeComponentLink2 = component; break;
    case 2: FakeComponentLink3 = component; break;
    default: break;
    }
}

// Mirrors the links reported by GetFakeComponentLinks into the three link fields, only at design
// time and only for an owned component that is not being destroyed. Slots beyond the list are set
// to null and entries beyond the third are ignored: with two entries, slots 0 and 1 are filled and
// slot 2 is cleared.
void TcxComponent::UpdateFakeLinks()
{
    if (!GetIsDesigning() || GetIsDestroying() || !Owner())
        return;
    TList list;
    GetFakeComponentLinks(&list);
    for (int i = 0; i < GetFakeComponentLinkCount(); ++i)
        SetFakeComponentLink(i, i < list.Count() ? static_cast<TComponent*>(static_cast<TObject*>(list.Get(i))) : nullptr);
}

// --- object links ----------------------------------------------------------------------------------------
namespace {
// The two members may differ: links holds the records whose target is alive, while useCount counts
// every record not yet handed back. After an object with two links dies, links has lost both but
// useCount is still 2 until the holders remove them.
struct LinkController {
    std::vector<TcxObjectLink*> links;
    int useCount = 0;
};
LinkController* controller = nullptr;
} // namespace

// The caller keeps the record and must hand it back to cxRemoveObjectLink, also after Target has
// become null, or the controller is never released. A null object gets no record and is not
// counted.
TcxObjectLink* cxAddObjectLink(TObject* object)
{
    if (!object)
        return nullptr;
    if (!controller)
        controller = new LinkController();
    ++controller->useCount;
    auto* link = new TcxObjectLink();
    link->Target = object;
    controller->links.push_back(link);
    return link;
}

void cxRemoveObjectLink(TcxObjectLink* link)
{
    if (!link)
        return;
    // A null Target means cxClearObjectLinks already took the record off the list, so only the
    // freeing and the count remain to be done.
    if (controller && link->Target) {
        auto& v = controller->links;
        v.erase(std::remove(v.begin(), v.end(), link), v.end());
    }
    link->Free();
    if (controller && --controller->useCount == 0) {
        delete controller;
        controller = nullptr;
    }
}

void cxClearObjectLinks(TObject* object)
{
    if (!controller)
        return;
    auto& v = controller->links;
    // Runs backwards so that an erase shifts only entries already visited. The records themselves
    // stay allocated, since their holders still point to them.
    for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i)
        if (v[i]->Target == object) {
            v[i]->Target = nullptr;
            v.erase(v.begin() + i);
        }
}

int cxObjectLinkCount() { return controller ? controller->useCount : 0; }

// --- collections -------------------------------------------------------------------------------------------
void TcxCollection::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TCollection*>(source);
    if (!src) {
        TCollection::Assign(source);
        return;
    }
    // Two empty collections leave nothing to change, so no update is opened and nothing is
    // reported.
    if (Count() == 0 && src->Count() == 0)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            for (int i = 0; i < src->Count(); ++i) {
                TCollectionItem* item = i < Count() ? Items(i) : Add();
                item->Assign(src->Items(i));
            }
            // Surplus items go from the end, which keeps the remaining indexes valid. With three
            // items here and two in the source, items 0 and 1 are reassigned and item 2 is
            // deleted.
            for (int i = Count() - 1; i >= src->Count(); --i)
                Delete(i);
        },
        [this] { EndUpdate(); });
}

TcxOwnedInterfacedCollection::~TcxOwnedInterfacedCollection() { state_.Include(cisDestroying); }

void TcxOwnedInterfacedCollection::BeforeDestruction()
{
    // Set before the base class begins its teardown, so that an Update arriving from then on does
    // not fire OnItemsChanged.
    state_.Include(cisDestroying);
    TOwnedCollection::BeforeDestruction();
}

long TcxOwnedInterfacedCollection::QueryInterface(const TGUID& iid, void** obj)
{
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

void TcxOwnedInterfacedCollection::Update(TCollectionItem* item)
{
    // A change raised from inside the change handler is not reported again.
    if (state_.Contains(cisUpdating))
        return;
    state_.Include(cisUpdating);
    const vcl::UndoScope updated(vcl::Unwatched(), [this] { state_.Exclude(cisUpdating); });
    // A null item means the collection changed as a whole, the only case that sorts again. The
    // index changes made by Sort call back into Update, where cisUpdating stops them, so the
    // handler below runs once and sees the sorted order.
    if (sorted_ && !item)
        Sort();
    TOwnedCollection::Update(item);
    if (!GetIsDestroying())
        (void)vcl::Fire(this, OnItemsChanged, this, item);
}

// Sorts a temporary list that carries the items as objects, then moves the real items to match. A
// call made while an update is open does nothing; a collection with sorted_ set sorts when Update
// next arrives without an item.
void TcxOwnedInterfacedCollection::Sort()
{
    if (UpdateCount() > 0 || state_.Contains(cisSorting))
        return;
    state_.Include(cisSorting);
    const vcl::UndoScope sorted(vcl::Unwatched(), [this] { state_.Exclude(cisSorting); });
    TcxStringList list;
    for (int i = 0; i < Count(); ++i)
        list.AddObject(std::to_string(i), Items(i));
    list.OnCompare = Event<int(TStringList*, int, int)>(this, &TcxOwnedInterfacedCollection::CompareItems);
    list.Sort();
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // Ascending order matters: positions below i are final, and each later item is pulled
            // forward from behind them. Sorting A B C into C A B moves C to 0, after which A and B
            // already stand at 1 and 2.
            for (int i = 0; i < list.Count(); ++i)
                static_cast<TCollectionItem*>(list.GetObject(i))->SetIndex(i);
        },
        [this] { EndUpdate(); });
}

// The indexes are positions in the temporary list, not in the collection. An assigned
// OnCompareItems takes precedence over the virtual DoCompareItems.
int TcxOwnedInterfacedCollection::CompareItems(TStringList* list, int index1, int index2)
{
    auto* item1 = static_cast<TCollectionItem*>(list->GetObject(index1));
    auto* item2 = static_cast<TCollectionItem*>(list->GetObject(index2));
    if (OnCompareItems.Assigned())
        return OnCompareItems(this, item1, item2);
    return DoCompareItems(item1, item2);
}

int TcxOwnedInterfacedCollection::DoCompareItems(TCollectionItem* item1, TCollectionItem* item2)
{
    // By default items compare by their present Index, which keeps the order they have. The
    // difference is reduced to its sign: indexes 5 and 2 give 3, returned as 1.
    int d = item1->Index() - item2->Index();
    return (d > 0) - (d < 0);
}

void TcxOwnedInterfacedCollection::SetSorted(bool value)
{
    if (sorted_ == value)
        return;
    // Switching sorting off leaves the items in their current order.
    sorted_ = value;
    if (value)
        Sort();
}

// --- lists --------------------------------------------------------------------------------------------------
void TcxStringList::Sort()
{
    // The handler receives positions in the list rather than strings, so it can compare by the
    // attached objects, as TcxOwnedInterfacedCollection::Sort does.
    if (OnCompare.Assigned())
        CustomSort([this](TStringList* list, int a, int b) { return OnCompare(list, a, b); });
    else
        TStringList::Sort();
}

void TcxObjectList::Clear()
{
    if (ownsObjects_)
        for (int i = 0; i < Count(); ++i)
            FreeObject(GetItem(i));
    TList::Clear();
}

void TcxOpenList::SetItem(int index, TObject* obj)
{
    // Writing index 4 into a list of two sets the count to 5, leaving slots 2 and 3 null.
    if (index >= Count())
        SetCount(index + 1);
    Put(index, obj);
}

TcxComponentList::~TcxComponentList()
{
    // Assigned rather than incremented, so the count stays above zero whatever it was before, and
    // the update that Clear opens and closes never brings it to zero.
    updateCount_ = 1;
    Clear();
}

void TcxComponentList::BeforeDestruction()
{
    updateCount_ = 1;   // destruction reports nothing
    Clear();
}

void TcxComponentList::Clear()
{
    // The single deletions are held back from OnListChanged, and EndUpdate then reports one change
    // with a null component. An already empty list reports nothing.
    if (Count() > 0)
        rtl::ChangeInUpdate(
            *this,
            [this] {
                while (Count() > 0)
                    Delete(0);
            },
            [this] { EndUpdate(); });
    TComponentList::Clear();
}

void TcxComponentList::EndUpdate()
{
    --updateCount_;
    Update(nullptr, ccnChanged);
}

void TcxComponentList::Notify(void* ptr, TListNotification action)
{
    // Entries must be non-null and stored as TObject pointers, because the class is asked of them
    // here. When a foreign item is extracted again, the resulting lnExtracted matches neither
    // branch and ends here.
    auto* obj = static_cast<TObject*>(ptr);
    if (obj->InheritsFrom(GetItemClass()))
        DoNotify(static_cast<TComponent*>(obj), action);
    else if (action == lnAdded)
        TList::Extract(ptr);   // not of the item class: out again at once, unreported
}

// OnItemNotify fires even while an update is open; the update count holds back only OnListChanged.
void TcxComponentList::DoNotify(TComponent* item, TListNotification action)
{
    TComponentList::Notify(static_cast<TObject*>(item), action);
    (void)vcl::Fire(this, OnItemNotify, this, item, action);
    // Indexed by the action, so the entries must keep the order lnAdded, lnExtracted, lnDeleted.
    static const TcxComponentCollectionNotification map[] = {ccnAdded, ccnExtracted, ccnDeleting};
    Update(item, map[action]);
}

void TcxComponentList::Update(TComponent* component, TcxComponentCollectionNotification action)
{
    if (updateCount_ == 0)
        (void)vcl::Fire(this, OnListChanged, this, component, action);
}

// --- component collections -------------------------------------------------------------------------------
TcxComponentCollectionItem::~TcxComponentCollectionItem() { SetCollection(nullptr); }

void TcxComponentCollectionItem::BeforeDestruction()
{
    if (!ComponentState().Contains(csDestroying))
        Destroying();
    // Leaves the collection while the item is still whole, before derived destructors run, so the
    // collection's notifications can still use it.
    SetCollection(nullptr);
    TComponent::BeforeDestruction();
}

int TcxComponentCollectionItem::GetIndex() const
{
    if (!collection_)
        return -1;
    auto& v = collection_->items_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TcxComponentCollectionItem::SetIndex(int value)
{
    if (collection_ && GetIndex() != value) {
        collection_->MoveItem(this, value);
        Changed(true);
    }
}

// Leaves the old collection before joining the new one. If the new one refuses the item because of
// its class, the item ends up in no collection.
void TcxComponentCollectionItem::SetCollection(TcxComponentCollection* value)
{
    if (collection_ == value)
        return;
    if (collection_)
        collection_->RemoveItem(this);
    if (value)
        value->InsertItem(this);
}

void TcxComponentCollectionItem::SetParentComponent(TComponent* parent) { SetCollection(GetCollectionFromParent(parent)); }

TComponent* TcxComponentCollectionItem::GetParentComponent()
{
    return collection_ ? collection_->ParentComponent() : TComponent::GetParentComponent();
}

void TcxComponentCollectionItem::Changed(bool allItems)
{
    // A null item tells the collection that all items are affected, as after a move, which also
    // shifts the neighbours.
    if (!ComponentState().Contains(csDestroying) && collection_)
        collection_->Changed(allItems ? nullptr : this, ccnChanged);
}

TcxComponentCollection::TcxComponentCollection(TComponent* parentComponent, TcxComponentCollectionItemClass itemClass)
    : itemClass_(itemClass), parent_(parentComponent)
{
}

TcxComponentCollection::~TcxComponentCollection()
{
    updateCount_ = 1;
    Clear();
}

void TcxComponentCollection::BeforeDestruction()
{
    updateCount_ = 1;
    Clear();
}

// The new item is owned by the parent's owner, not by the parent or the collection. It joins
// through SetParentComponent, so the item class's GetCollectionFromParent must lead back to this
// collection. The name is set only after ccnAdded has been reported.
TcxComponentCollectionItem* TcxComponentCollection::Add()
{
    TcxComponentCollectionItem* item = itemClass_.Create(parent_ ? parent_->Owner() : nullptr);
    item->SetParentComponent(parent_);
    SetItemName(item);
    return item;
}

TcxComponentCollectionItem* TcxComponentCollection::Insert(int index)
{
    // The item is first appended and then moved, so listeners may see ccnAdded followed by
    // ccnChanged.
    TcxComponentCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TcxComponentCollection::InsertItem(TcxComponentCollectionItem* item)
{
    if (!item->InheritsFrom(*itemClass_.Meta()))
        return;
    items_.push_back(item);
    item->collection_ = this;
    // IDs only count up and are not reused; an item that leaves and rejoins gets a new one.
    item->id_ = nextId_++;
    Notify(item, ccnAdded);
    Changed(item, ccnAdded);
}

// Detaches the item without freeing it. Notify sees it twice: with ccnExtracting while it is still
// listed, and with ccnExtracted once its collection pointer is null. Notify is not held back by an
// open update, unlike Changed.
void TcxComponentCollection::RemoveItem(TcxComponentCollectionItem* item)
{
    Notify(item, ccnExtracting);
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->collection_ = nullptr;
    Notify(item, ccnExtracted);
    Changed(item, ccnExtracted);
}

void TcxComponentCollection::MoveItem(TcxComponentCollectionItem* item, int index)
{
    int cur = item->GetIndex();
    if (cur < 0 || index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + cur);
    // The index is the final position, counted after the removal: moving A to 2 in A B C D gives B
    // C D and then B C A D.
    items_.insert(items_.begin() + index, item);
}

void TcxComponentCollection::Delete(int index)
{
    TcxComponentCollectionItem* item = Items(index);
    Notify(item, ccnDeleting);
    item->Free();   // its destructor path takes it out of the collection
}

// Frees the item, unlike RemoveItem; an item that is not listed here is left alone.
void TcxComponentCollection::Remove(TcxComponentCollectionItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end())
        Delete(static_cast<int>(it - items_.begin()));
}

void TcxComponentCollection::Clear()
{
    if (items_.empty())
        return;
    rtl::ChangeInUpdate(
        *this,
        [this] {
            // Each freed item erases itself from items_, which is what ends the loop. Working from
            // the back avoids shifting the rest.
            while (!items_.empty())
                items_.back()->Free();
        },
        [this] { EndUpdate(true); });
}

void TcxComponentCollection::EndUpdate(bool forceUpdate)
{
    --updateCount_;
    // With forceUpdate false the update closes silently. Otherwise the change is reported only if
    // no outer update is still open.
    if (forceUpdate)
        Changed(nullptr, ccnChanged);
}

void TcxComponentCollection::Changed(TcxComponentCollectionItem* item, TcxComponentCollectionNotification action)
{
    if (updateCount_ == 0)
        Update(item, action);
}

void TcxComponentCollection::Update(TcxComponentCollectionItem* item, TcxComponentCollectionNotification action)
{
    (void)vcl::Fire(this, OnChange, this, item, action);
}

void TcxComponentCollection::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxComponentCollection*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // Existing items are freed rather than reused, so all items afterwards are new, with
            // new IDs and of this collection's own item class. The update opened by Clear is
            // nested in this one, so a single change is reported.
            Clear();
            for (int i = 0; i < src->Count(); ++i)
                Add()->Assign(src->Items(i));
        },
        [this] { EndUpdate(true); });
}

TcxComponentCollectionItem* TcxComponentCollection::FindItemByID(int id) const
{
    for (auto* item : items_)
        if (item->id_ == id)
            return item;
    return nullptr;
}

// --- free notificator ------------------------------------------------------------------------------------
void TcxFreeNotificator::AddSender(TComponent* component)
{
    if (component)
        component->FreeNotification(this);
}

void TcxFreeNotificator::RemoveSender(TComponent* component)
{
    if (component)
        component->RemoveFreeNotification(this);
}

void TcxFreeNotificator::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Fires for every removal notice that arrives, without checking that the component was
    // registered through AddSender.
    if (operation == opRemove)
        (void)vcl::Fire(this, OnSenderFreed, component);
}

// --- hashed string list ---------------------------------------------------------------------------------
void TcxHashedStringList::Changed()
{
    // Only marks the cache stale; the next IndexOf rebuilds it, so a run of edits costs one
    // rebuild.
    hashesValid_ = false;
    TStringList::Changed();
}

void TcxHashedStringList::Changing()
{
    hashesValid_ = false;
    TStringList::Changing();
}

// Searches linearly, comparing cached hashes first and fetching a string only when its hash
// matches. The hashes stand at the same indexes as the strings.
int TcxHashedStringList::IndexOf(const std::string& s) const
{
    if (!hashesValid_) {
        hashes_.clear();
        for (int i = 0; i < Count(); ++i)
            hashes_.push_back(dxElfHash(Get(i), 0));
        hashesValid_ = true;
    }
    Cardinal h = dxElfHash(s, 0);
    for (int i = 0; i < Count(); ++i)
        if (hashes_[i] == h) {
            std::string item = Get(i);
            // Equal hashes can belong to different strings, so the text decides. AnsiSameText by
            // itself ignores case, but only strings whose hash also matches get this far.
            if (item.size() == s.size() && AnsiSameText(item, s))
                return i;
        }
    return -1;
}

} // namespace cx
