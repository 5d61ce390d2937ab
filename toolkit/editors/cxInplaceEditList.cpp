// TcxInplaceEditList: a host's cache of in-place editors, and the unit's list of live caches that
// a properties object being destroyed walks.
#include "toolkit/editors/cxEditControl.h"

#include <algorithm>

namespace cx {

namespace {
// Shared by the caches in the program. It exists only while at least one cache is alive: the first
// constructor creates it and the last destructor deletes it, so null means there is no cache to
// walk.
std::vector<TcxInplaceEditList*>* inplaceEditLists = nullptr;
} // namespace

const std::vector<TcxInplaceEditList*>* cxInplaceEditLists() { return inplaceEditLists; }

// Lets go of the properties in each live cache. Without this a cached item would keep a dangling
// pointer, which a later FindItem would compare and might match against new properties at the same
// address.
void cxDisconnectPropertiesFromInplaceEditLists(TcxCustomEditProperties* properties)
{
    if (!inplaceEditLists)
        return;
    for (TcxInplaceEditList* list : *inplaceEditLists)
        list->DisconnectProperties(properties);
}

const TClassMeta* TcxCustomEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxCustomEdit>().Meta();
}

TcxInplaceEditList::TcxInplaceEditList(TComponent* editorOwner) : editorOwner_(editorOwner)
{
    if (!inplaceEditLists)
        inplaceEditLists = new std::vector<TcxInplaceEditList*>;
    inplaceEditLists->push_back(this);
}

// The list leaves the registry before its editors go, so a properties object destroyed along with
// an editor no longer walks into a half-destroyed cache.
TcxInplaceEditList::~TcxInplaceEditList()
{
    if (inplaceEditLists) {
        std::erase(*inplaceEditLists, this);
        if (inplaceEditLists->empty()) {
            delete inplaceEditLists;
            inplaceEditLists = nullptr;
        }
    }
    DestroyItems();
}

// The editors are held as parts: one a program freed reads null here and leaves the list at the
// list's next step, never from inside the notice of its going.
void TcxInplaceEditList::Prune() const
{
    std::erase_if(items_, [](const std::unique_ptr<Item>& item) { return !item->Edit; });
}

int TcxInplaceEditList::Count() const
{
    Prune();
    return int(items_.size());
}

// Null properties store a free item, one that FindFreeItem may hand out later. No check is made
// for an editor that is already listed.
void TcxInplaceEditList::Add(TcxCustomEdit* edit, TcxCustomEditProperties* properties)
{
    auto item = std::make_unique<Item>();
    item->Edit = edit;
    item->Properties = properties;
    items_.push_back(std::move(item));
}

// Not a pure lookup: with useFreeEdit, a miss claims a free editor of the right class by writing
// the properties into its item. The next search for the same properties then hits in the first
// loop. Null properties match the first free item, if there is one, and otherwise give -1.
int TcxInplaceEditList::FindItem(TcxCustomEditProperties* properties, bool useFreeEdit)
{
    Prune();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Properties == properties)
            return int(i);
    if (!useFreeEdit || !properties)
        return -1;
    const int index = FindFreeItem(properties->GetContainerClass());
    if (index != -1)
        items_[std::size_t(index)]->Properties = properties;
    return index;
}

int TcxInplaceEditList::FindItem(const TcxCustomEditPropertiesClass& propertiesClass)
{
    return propertiesClass ? FindFreeItem(ContainerClassOf(propertiesClass)) : -1;
}

// The class must match exactly, since the addresses of the class records are compared: an editor
// of a derived class is not taken. Edit can be dereferenced because Prune has just dropped the
// items whose editor is gone.
int TcxInplaceEditList::FindFreeItem(const TClassMeta* editClass) const
{
    Prune();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->Properties && &items_[i]->Edit->ClassType() == editClass)
            return int(i);
    return -1;
}

const TClassMeta* TcxInplaceEditList::ContainerClassOf(const TcxCustomEditPropertiesClass& propertiesClass)
{
    // A probe answers which editor class the properties class names.
    TcxCustomEditProperties* probe = propertiesClass.Create(nullptr);
    const TClassMeta* editClass = probe->GetContainerClass();
    probe->Free();
    return editClass;
}

// Takes -1 from a failed search and returns null, so the Find methods can pass their result
// straight in.
TcxCustomEdit* TcxInplaceEditList::GetEdit(int index) const
{
    return index < 0 || index >= Count() ? nullptr : items_[std::size_t(index)]->Edit.Get();
}

TcxCustomEdit* TcxInplaceEditList::FindEdit(TcxCustomEditProperties* properties)
{
    return GetEdit(FindItem(properties, true));
}

TcxCustomEdit* TcxInplaceEditList::FindEdit(TcxCustomEditPropertiesClass propertiesClass)
{
    return GetEdit(FindItem(propertiesClass));
}

TcxCustomEdit* TcxInplaceEditList::CreateEdit(const TClassMeta* editMeta)
{
    TcxCustomEditClass editClass = TcxCustomEditClass::FromMeta(editMeta);
    if (!editClass)
        throw EcxEditError("No editor control for " + (editMeta ? editMeta->ClassName() : std::string("nil")));
    TcxCustomEdit* edit = editClass.Create(editorOwner_, true);
    edit->SetVisible(false);
    return edit;
}

// Change events are locked while the properties are swapped, so filling a cached editor does not
// look like an edit by the user.
void TcxInplaceEditList::InitEdit(TcxCustomEdit* edit, TcxCustomEditProperties* properties)
{
    edit->LockChangeEvents(true);
    const vcl::UndoScope unlock(edit, [edit] { edit->LockChangeEvents(false, false); });
    edit->SetProperties(properties);
}

// Reuses in order of preference: the editor already bound to these properties, then a free one of
// the same class, then a new one. The properties are set again even on an exact hit.
TcxCustomEdit* TcxInplaceEditList::GetEdit(TcxCustomEditProperties* properties)
{
    TcxCustomEdit* edit = FindEdit(properties);
    if (!edit) {
        // The object itself names its editor class: its class need not be known by reference.
        edit = CreateEdit(properties->GetContainerClass());
        Add(edit, properties);
    }
    InitEdit(edit, properties);
    return edit;
}

// The editor stays free, with no properties bound, so asking twice for the same class returns the
// same editor until some properties claim it.
TcxCustomEdit* TcxInplaceEditList::GetEdit(TcxCustomEditPropertiesClass propertiesClass)
{
    if (!propertiesClass)
        throw EcxEditError("No properties class");
    TcxCustomEdit* edit = FindEdit(propertiesClass);
    if (!edit) {
        edit = CreateEdit(ContainerClassOf(propertiesClass));
        Add(edit, nullptr);
    }
    return edit;
}

// Unlike GetEdit, this neither claims a free editor nor creates one. The null test is needed
// because FindItem would match null with a free item.
TcxCustomEdit* TcxInplaceEditList::RefillEdit(TcxCustomEditProperties* properties)
{
    TcxCustomEdit* edit = properties ? GetEdit(FindItem(properties, false)) : nullptr;
    if (edit)
        InitEdit(edit, properties);
    return edit;
}

void TcxInplaceEditList::DisconnectProperties(TcxCustomEditProperties* properties)
{
    const int index = FindItem(properties, false);
    if (index != -1)
        items_[std::size_t(index)]->Properties = nullptr;
}

// Releases the editor without freeing it, for an editor that someone else now owns or destroys.
void TcxInplaceEditList::ForgetEdit(TcxCustomEdit* edit)
{
    for (const std::unique_ptr<Item>& item : items_)
        if (item->Edit == edit)
            item->Edit.Release();
    Prune();
}

void TcxInplaceEditList::RemoveItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The item is out of the list before the editor is freed, so code that runs during the
    // destruction and asks this list finds it consistent.
    TcxCustomEdit* edit = items_[std::size_t(index)]->Edit.Release();
    items_.erase(items_.begin() + index);
    edit->SetParent(nullptr);
    edit->Free();
}

void TcxInplaceEditList::RemoveItem(TcxCustomEditProperties* properties) { RemoveItem(FindItem(properties, false)); }

// Removes only the free editors of the class; those bound to properties stay. The search starts
// again each round because a removal shifts the indexes.
void TcxInplaceEditList::RemoveItem(TcxCustomEditPropertiesClass propertiesClass)
{
    for (int index = FindItem(propertiesClass); index != -1; index = FindItem(propertiesClass))
        RemoveItem(index);
}

void TcxInplaceEditList::DestroyItems()
{
    // Count prunes on every round, so an editor that went down together with another one is
    // dropped here and not freed twice.
    while (Count() > 0)
        RemoveItem(0);
}

} // namespace cx
