/*
 * Checks the cx core classes by driving them as a host would and comparing what they report. Small
 * classes in anonymous namespaces subclass the toolkit's collections and items, record the
 * notifications they receive and can make an Assign fail on purpose. A test typically fills a
 * collection or list, empties the log or counter, makes one change and then compares what was
 * recorded. Object link counts and resource string overrides are reached through free functions
 * and outlive a single call, so those tests remove or reset what they set. The hook test also
 * needs real windows and messages from the control layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "toolkit/core/cxClasses.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/MessageQueue.h"

using namespace cx;

TEST(CxClasses, ObjectLinksClearWhenTheirObjectDies)
{
    auto* component = new TcxComponent(nullptr);
    TcxObjectLink* a = cxAddObjectLink(component);
    TcxObjectLink* b = cxAddObjectLink(component);
    EXPECT_EQ(cxAddObjectLink(nullptr), nullptr);
    // Three calls were made but the count is 2, because a null component yields no link. The count
    // is absolute, so a link left behind by an earlier test would break it.
    EXPECT_EQ(cxObjectLinkCount(), 2);
    EXPECT_EQ(a->Target, component);
    // Freeing the component empties both targets but leaves the link objects alive. Each link
    // still counts until cxRemoveObjectLink is called for it.
    component->Free();
    EXPECT_EQ(a->Target, nullptr);
    EXPECT_EQ(b->Target, nullptr);
    cxRemoveObjectLink(a);
    EXPECT_EQ(cxObjectLinkCount(), 1);
    cxRemoveObjectLink(b);
    EXPECT_EQ(cxObjectLinkCount(), 0);

    // A link to an owned component empties when the owner frees it.
    auto* owner = new TcxComponent(nullptr);
    // The inner component is reachable only through its owner and this link, so the link is the
    // one way to see that it died.
    TcxObjectLink* child = cxAddObjectLink(new TcxComponent(owner));
    owner->Free();
    EXPECT_EQ(child->Target, nullptr);
    cxRemoveObjectLink(child);
}

// --- component collection --------------------------------------------------------------------------
namespace {
class TTestComponentCollection;

// Stands in for a visual parent that holds one item collection. The collection is made with the
// parent and freed by its destructor, so Items must not be freed by anyone else.
class TTestParent : public TComponent {
    RTL_CLASS(TTestParent, TComponent)
    explicit TTestParent(TComponent* owner);
    // Defined after TTestComponentCollection, because Items->Free() needs the complete class.
    ~TTestParent() override;
    TTestComponentCollection* Items;
};

class TTestCollectionItem : public TcxComponentCollectionItem {
    RTL_CLASS(TTestCollectionItem, TcxComponentCollectionItem)
    using TcxComponentCollectionItem::TcxComponentCollectionItem;
    int Value = 0;
    // A negative value is refused: an Assign that fails part way.
    void Assign(TPersistent* source) override
    {
        // A source of another class goes to the inherited Assign. The negative check comes before
        // the copy, so a refused item leaves Value as it was.
        auto* s = dynamic_cast<TTestCollectionItem*>(source);
        if (!s)
            TcxComponentCollectionItem::Assign(source);
        else if (s->Value < 0)
            throw EConvertError("refused");
        else
            Value = s->Value;
    }

protected:
    // The body follows TTestComponentCollection, since turning its pointer into the base pointer
    // needs the complete class.
    TcxComponentCollection* GetCollectionFromParent(TComponent* parent) override;
};

// Writes both callback kinds into one log, so a test can check their order relative to each other:
// Notify entries start with "notify", Update entries with "change".
class TTestComponentCollection : public TcxComponentCollection {
    RTL_CLASS(TTestComponentCollection, TcxComponentCollection)
    explicit TTestComponentCollection(TComponent* parent)
        : TcxComponentCollection(parent, TcxComponentCollectionItemClass::Of<TTestCollectionItem>()) {}
    std::vector<std::string> log;

protected:
    void Notify(TcxComponentCollectionItem* item, TcxComponentCollectionNotification action) override
    {
        // Indexed directly by the action value, so the texts must stay in the order of the
        // enumerators, starting at 0. An action beyond the five would read past the array.
        static const char* names[] = {"added", "changed", "extracting", "extracted", "deleting"};
        log.push_back(std::string("notify ") + names[action]);
    }
    void Update(TcxComponentCollectionItem* item, TcxComponentCollectionNotification action) override
    {
        // Uses the same index order as Notify. A null item stands for a change to the whole
        // collection and adds " (all)", as in "change changed (all)".
        static const char* names[] = {"added", "changed", "extracting", "extracted", "deleting"};
        log.push_back(std::string("change ") + names[action] + (item ? "" : " (all)"));
    }
};

TTestParent::TTestParent(TComponent* owner) : TComponent(owner), Items(new TTestComponentCollection(this)) {}
// Runs before the TComponent destructor, so the collection goes while its parent is still a
// complete component.
TTestParent::~TTestParent() { Items->Free(); }

TcxComponentCollection* TTestCollectionItem::GetCollectionFromParent(TComponent* parent)
{
    // A parent of another class gives null, which means that it has no collection for this item.
    auto* p = dynamic_cast<TTestParent*>(parent);
    return p ? p->Items : nullptr;
}
} // namespace

TEST(CxClasses, ComponentCollectionDeleteNotificationOrder)
{
    TcxComponent form(nullptr);
    auto* parent = new TTestParent(&form);
    TTestComponentCollection* items = parent->Items;
    TcxComponentCollectionItem* first = items->Add();
    items->Add();
    // The item belongs to the form that owns the parent, not to the parent itself; the parent is
    // only its parent component.
    EXPECT_EQ(first->Owner(), &form);
    EXPECT_EQ(first->GetParentComponent(), parent);
    // IDs are handed out from 0, so the second item has ID 1.
    EXPECT_EQ(items->Items(1)->ID(), 1);
    EXPECT_EQ(items->FindItemByID(1), items->Items(1));

    // Drops the entries of the two Add calls, so that only those of Delete are compared.
    items->log.clear();
    items->Delete(0);
    // One deletion gives three Notify calls while the item goes, and a single Update at the end.
    std::vector<std::string> expected = {"notify deleting", "notify extracting", "notify extracted", "change extracted"};
    EXPECT_EQ(items->log, expected);
    EXPECT_EQ(items->Count(), 1);
    EXPECT_EQ(form.ComponentCount(), 2);   // the parent and the remaining item

    items->log.clear();
    // Within the update Add still calls Notify, but the Update callback is held back.
    // EndUpdate(false) closes without delivering it, so no "change" line appears.
    items->BeginUpdate();
    items->Add();
    items->EndUpdate(false);
    expected = {"notify added"};
    EXPECT_EQ(items->log, expected);
    // The items left have IDs 1 and 2. Moving the second to the front changes its index only; its
    // ID stays 2, and the deleted ID 0 was not given out again.
    items->Items(1)->SetIndex(0);
    EXPECT_EQ(items->Items(0)->ID(), 2);

    items->log.clear();
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(items->log.back(), "change changed (all)");
}

// --- owned interfaced collection --------------------------------------------------------------------
namespace {
// Carries one int, so that order and copying can be read off as plain numbers. A negative Value
// makes Assign throw, which lets a test stop a collection's Assign at a chosen item.
class TValueItem : public TcxInterfacedCollectionItem {
    RTL_CLASS(TValueItem, TcxInterfacedCollectionItem)
    using TcxInterfacedCollectionItem::TcxInterfacedCollectionItem;
    int Value = 0;
    void Assign(TPersistent* source) override
    {
        auto* s = dynamic_cast<TValueItem*>(source);
        if (!s)
            TcxInterfacedCollectionItem::Assign(source);
        else if (s->Value < 0)
            throw EConvertError("refused");
        else
            Value = s->Value;
    }
};

// Reads the values in list order. The cast is unchecked, so it may only be given collections whose
// item class is TValueItem.
std::vector<int> Values(TCollection& c)
{
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(static_cast<TValueItem*>(c.Items(i))->Value);
    return v;
}
} // namespace

TEST(CxClasses, OwnedInterfacedCollectionSortingAndChangeNotices)
{
    TcxOwnedInterfacedCollection c(nullptr, TCollectionItemClass::Of<TValueItem>());
    for (int v : {3, 1, 2})
        static_cast<TValueItem*>(c.Add())->Value = v;
    // The answer -1 means that references are not counted: holding an interface does not keep an
    // item alive, its collection decides that.
    EXPECT_EQ(static_cast<TValueItem*>(c.Items(0))->_AddRef(), -1);

    c.SetSorted(true);   // no compare handler: the order stays
    EXPECT_EQ(Values(c), (std::vector<int>{3, 1, 2}));

    // Sorting was already on, so it is switched off first to make the later SetSorted(true) a real
    // change.
    c.SetSorted(false);
    // The sign of the difference gives the order: 3 and 1 give 2, so 1 goes first. The values here
    // are far too small for the subtraction to overflow.
    c.OnCompareItems = [](TObject*, TCollectionItem* a, TCollectionItem* b) {
        return static_cast<TValueItem*>(a)->Value - static_cast<TValueItem*>(b)->Value;
    };
    c.BeginUpdate();
    c.SetSorted(true);   // while updating: not yet
    EXPECT_EQ(Values(c), (std::vector<int>{3, 1, 2}));
    c.EndUpdate();       // the nil-item update sorts
    EXPECT_EQ(Values(c), (std::vector<int>{1, 2, 3}));

    int notices = 0;
    // The handler changes the same collection it is called from. The outer Add makes four items
    // and the handler's Add makes five, yet notices stays at 1 because the nested change does not
    // call it again.
    c.OnItemsChanged = [&](TObject*, TCollectionItem*) {
        ++notices;
        static_cast<TValueItem*>(c.Items(0))->Value = 0;
        c.Add();   // a change made by the handler is not reported again
    };
    c.Add();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(c.Count(), 5);
}

// A compare that answers no order (a value that changes while the list is sorted; here answers
// drawn at random) by every road a host hands one in: the platform's lists, the toolkit's string
// list and a collection's compare handler. The sort stays inside its list: every item comes out
// once, in some order, and the compare is only ever asked about items of the list.
TEST(CxClasses, ACompareThatIsNoOrderKeepsEverySortInsideItsList)
{
    const int n = 40;
    // The fixed seed gives the same answers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    bool outside = false;
    const auto answer = [&](bool inside) {
        // Keeps the flag set once a foreign item was seen; later good calls must not hide it.
        outside = outside || !inside;
        // The remainder 0, 1 or 2 becomes -1, 0 or 1. The cast comes before the subtraction,
        // because an unsigned 0 minus 1 would wrap to a huge number.
        return int(random() % 3) - 1;
    };
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i)
        all[i] = i;
    // Takes a copy so that it can sort it. Compared with 0 to n-1, a lost item and a repeated one
    // both show: {0, 0, 2} is not {0, 1, 2}.
    const auto same = [&](std::vector<int> got) {
        std::sort(got.begin(), got.end());
        return got == all;
    };
    // The lists hold the addresses of these elements, so this vector must not grow or shrink after
    // this point.
    std::vector<int> cells(n);
    for (int i = 0; i < n; ++i)
        cells[i] = i;
    // Tests the address only and never reads through it, so it can also be asked about a pointer
    // that came from outside the list.
    const auto inCells = [&](void* p) { return p >= static_cast<void*>(cells.data()) && p < static_cast<void*>(cells.data() + n); };
    // One way of handing a compare to a sort. Each call of sort builds a fresh list, sorts it and
    // returns the numbers in their new order.
    struct Road {
        const char* name;
        std::function<std::vector<int>()> sort;
    };
    const Road roads[] = {
        {"TList::Sort",
         [&] {
             TList list;
             for (int& c : cells)
                 list.Add(&c);
             list.Sort([&](void* a, void* b) { return answer(inCells(a) && inCells(b)); });
             std::vector<int> got;
             // A pointer from elsewhere is not dereferenced but noted as -1, which is not among
             // the expected numbers and so fails the comparison.
             for (int i = 0; i < list.Count(); ++i)
                 got.push_back(inCells(list.Get(i)) ? *static_cast<int*>(list.Get(i)) : -1);
             return got;
         }},
        {"TStringList::CustomSort",
         [&] {
             TStringList list;
             for (int i = 0; i < n; ++i)
                 list.Add(std::to_string(i));
             // This compare receives positions, not strings, so staying inside the list means both
             // lie from 0 to Count() - 1.
             list.CustomSort([&](TStringList* l, int a, int b) {
                 return answer(a >= 0 && a < l->Count() && b >= 0 && b < l->Count());
             });
             std::vector<int> got;
             for (int i = 0; i < list.Count(); ++i)
                 got.push_back(std::stoi(list.Get(i)));
             return got;
         }},
        {"the toolkit's string list's OnCompare",
         [&] {
             TcxStringList list;
             for (int i = 0; i < n; ++i)
                 list.Add(std::to_string(i));
             list.OnCompare = [&](TStringList* l, int a, int b) {
                 return answer(a >= 0 && a < l->Count() && b >= 0 && b < l->Count());
             };
             list.Sort();
             std::vector<int> got;
             for (int i = 0; i < list.Count(); ++i)
                 got.push_back(std::stoi(list.Get(i)));
             return got;
         }},
        {"a collection's OnCompareItems",
         [&] {
             TcxOwnedInterfacedCollection c(nullptr, TCollectionItemClass::Of<TValueItem>());
             for (int i = 0; i < n; ++i)
                 static_cast<TValueItem*>(c.Add())->Value = i;
             // Membership is checked through the item's own Collection(), after the null test that
             // makes the call possible.
             c.OnCompareItems = [&](TObject*, TCollectionItem* a, TCollectionItem* b) {
                 return answer(a && b && a->Collection() == &c && b->Collection() == &c);
             };
             // With a handler set and no update open, this sorts at once, so the values can be
             // read on the next line.
             c.SetSorted(true);
             return Values(c);
         }},
    };
    for (const Road& road : roads)
        for (int round = 0; round < 200; ++round) {
            // Only the flag starts afresh. The generator runs on, so the rounds of one road get
            // different answers.
            outside = false;
            const std::vector<int> got = road.sort();
            ASSERT_FALSE(outside) << road.name << ", round " << round << ": the compare was asked about what is not in the list";
            ASSERT_TRUE(same(got)) << road.name << ", round " << round << ": an item was lost or repeated";
        }
}

TEST(CxClasses, CollectionAssignReusesItems)
{
    TcxCollection a(TCollectionItemClass::Of<TValueItem>()), b(TCollectionItemClass::Of<TValueItem>());
    static_cast<TValueItem*>(a.Add())->Value = 1;
    for (int i = 0; i < 3; ++i)
        b.Add();
    // The pointer stays usable after Assign only because the first item is reused; the two surplus
    // items are removed.
    TCollectionItem* kept = b.Items(0);
    b.Assign(&a);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.Items(0), kept);
    EXPECT_EQ(static_cast<TValueItem*>(kept)->Value, 1);
}

// --- lists and events ----------------------------------------------------------------------------------
// The toolkit's collections end the update of an Assign that fails part way: no update stays
// open, the change is told once, and the next change is told at once.
TEST(CxClasses, CollectionsEndTheUpdateOfAnAssignThatFails)
{
    TcxCollection from(TCollectionItemClass::Of<TValueItem>()), into(TCollectionItemClass::Of<TValueItem>());
    // The first item can be copied and the second is refused, so Assign stops with part of its
    // work done.
    for (int v : {1, -1})
        static_cast<TValueItem*>(from.Add())->Value = v;
    for (int i = 0; i < 3; ++i)
        into.Add();
    EXPECT_THROW(into.Assign(&from), EConvertError);
    EXPECT_EQ(into.UpdateCount(), 0);
    // The first value has arrived, the refused item keeps its 0, and the third item is still there
    // although the source has only two.
    EXPECT_EQ(Values(into), (std::vector<int>{1, 0, 0}));

    TcxComponent form(nullptr);
    auto* source = new TTestParent(&form);
    auto* target = new TTestParent(&form);
    for (int v : {2, -1})
        static_cast<TTestCollectionItem*>(source->Items->Add())->Value = v;
    target->Items->Add();
    target->Items->log.clear();
    EXPECT_THROW(target->Items->Assign(source->Items), EConvertError);
    const auto& log = target->Items->log;
    EXPECT_EQ(std::count(log.begin(), log.end(), "change changed (all)"), 1);
    EXPECT_EQ(log.back(), "change changed (all)");
    // The target began with one item. The second was added before its copy was refused, and it
    // stays after the exception.
    ASSERT_EQ(target->Items->Count(), 2);
    EXPECT_EQ(static_cast<TTestCollectionItem*>(target->Items->Items(0))->Value, 2);
    target->Items->log.clear();
    target->Items->Add();
    // An update left open would hold this entry back, so seeing it at once shows that the update
    // was closed.
    EXPECT_EQ(target->Items->log.back(), "change added");
}

TEST(CxClasses, ListsIgnoreWhatDoesNotBelong)
{
    TcxComponentList list;
    std::vector<int> changes;
    list.OnListChanged = [&](TObject*, TComponent*, TcxComponentCollectionNotification a) { changes.push_back(a); };
    TObjectList plainObjects(false);
    TObject notAComponent;
    // Calls the base Add by name, since it accepts an untyped pointer. The list must still turn
    // the object away, without a notice.
    list.TList::Add(&notAComponent);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(changes.empty());
    auto* c = new TcxComponent(nullptr);
    list.Add(c);
    c->Free();   // the freed component leaves the list
    EXPECT_EQ(list.Count(), 0);
    // The freed component leaves with ccnExtracted, with no separate deleting notice.
    EXPECT_EQ(changes, (std::vector<int>{ccnAdded, ccnExtracted}));

    TcxOpenList open;
    // Writing to index 5 of an empty list grows it to six entries, and the gap from 0 to 4 is
    // filled with null.
    open.SetItem(5, &notAComponent);
    EXPECT_EQ(open.Count(), 6);
    EXPECT_EQ(open.GetItem(4), nullptr);

    TcxObjectList owning(true);
    owning.Add(new TcxComponent(nullptr));
    owning.Clear();
    EXPECT_EQ(owning.Count(), 0);
}

namespace {
// Receives the events and notes the order of the calls. Leave takes itself out of the collection
// while that collection is still calling its handlers, so the collection pointer must be set
// before the first event.
struct EventTarget {
    std::vector<std::string> calls;
    TcxEventHandlerCollection* collection = nullptr;
    void First(TObject*, void*) { calls.push_back("first"); }
    void Leave(TObject*, void*)
    {
        calls.push_back("leave");
        // Builds a new handler value; it is found because handlers are matched by object and
        // method, not by identity.
        collection->Remove(TcxEventHandler(this, &EventTarget::Leave));
    }
    void Last(TObject*, void*) { calls.push_back("last"); }
};
} // namespace

TEST(CxClasses, EventHandlerCollection)
{
    TcxEventHandlerCollection handlers;
    EventTarget t;
    t.collection = &handlers;
    handlers.CallEvents(nullptr, nullptr);
    handlers.Add(TcxEventHandler(&t, &EventTarget::First));
    // A handler already in the collection is not added twice, so four Add calls give a count of 3.
    handlers.Add(TcxEventHandler(&t, &EventTarget::First));
    handlers.Add(TcxEventHandler(&t, &EventTarget::Leave));
    handlers.Add(TcxEventHandler(&t, &EventTarget::Last));
    EXPECT_EQ(handlers.Count(), 3);
    // No handler has index 7, and the call is ignored.
    handlers.Delete(7);
    handlers.CallEvents(nullptr, nullptr);
    handlers.CallEvents(nullptr, nullptr);
    // In the first pass Last still runs although Leave removed itself just before it. The second
    // pass has only the two that remain.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"first", "leave", "last", "first", "last"}));
}

TEST(CxClasses, FreeNotificatorReportsFreedSenders)
{
    TcxFreeNotificator notificator;
    TComponent* freed = nullptr;
    notificator.OnSenderFreed = [&](TComponent* c) { freed = c; };
    auto* sender = new TcxComponent(nullptr);
    notificator.AddSender(sender);
    sender->Free();
    // The sender is already gone here, so only its address is compared.
    EXPECT_EQ(freed, sender);
}

// --- registries --------------------------------------------------------------------------------------
namespace {
class TcxCustomEditProperties : public TPersistent { RTL_CLASS(TcxCustomEditProperties, TPersistent) };
class TcxCustomTextEditProperties : public TcxCustomEditProperties { RTL_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties) };
class TcxSpinEditProperties : public TcxCustomTextEditProperties { RTL_CLASS(TcxSpinEditProperties, TcxCustomTextEditProperties) };
class THelperA : public TObject { RTL_CLASS(THelperA, TObject) };
class THelperB : public TObject { RTL_CLASS(THelperB, TObject) };
} // namespace

TEST(CxClasses, RegisteredClassListFindsTheMostDerivedAncestor)
{
    // Runs with both orders of registration, because the answer must depend on the ancestry and
    // not on which entry came first.
    for (bool textFirst : {false, true}) {
        TcxRegisteredClassList list;
        if (textFirst)
            list.Register(&TcxCustomTextEditProperties::StaticClass(), &THelperB::StaticClass());
        list.Register(&TcxCustomEditProperties::StaticClass(), &THelperA::StaticClass());
        if (!textFirst)
            list.Register(&TcxCustomTextEditProperties::StaticClass(), &THelperB::StaticClass());
        // The spin class itself is not registered. Both its ancestors are, and the nearer one
        // wins, which gives THelperB.
        EXPECT_EQ(list.FindClass(&TcxSpinEditProperties::StaticClass()), &THelperB::StaticClass());
        EXPECT_EQ(list.FindClass(&TcxCustomEditProperties::StaticClass()), &THelperA::StaticClass());
        // The search goes up from the class asked about, never down, so a base of the registered
        // classes finds nothing.
        EXPECT_EQ(list.FindClass(&TPersistent::StaticClass()), nullptr);
        list.Unregister(&TcxCustomTextEditProperties::StaticClass(), &THelperB::StaticClass());
        // With the nearer entry gone the search goes on to the next ancestor.
        EXPECT_EQ(list.FindClass(&TcxSpinEditProperties::StaticClass()), &THelperA::StaticClass());
    }
}

TEST(CxClasses, RegisteredClassesSortedByDescription)
{
    TcxRegisteredClasses classes;
    classes.SetSorted(true);
    // The part before the bar is the description and the part after it the hint. Without a bar, as
    // in "Memo", the whole text serves as hint too.
    classes.Register(&TcxSpinEditProperties::StaticClass(), "b|x");
    classes.Register(&TcxCustomTextEditProperties::StaticClass(), "A|y");
    classes.Register(&TcxCustomEditProperties::StaticClass(), "Memo");
    classes.Register(&TcxSpinEditProperties::StaticClass(), "again|ignored");
    ASSERT_EQ(classes.Count(), 3);
    EXPECT_EQ(classes.Descriptions(0), "A");
    // Case is ignored in sorting: by character code "Memo" would stand before "b".
    EXPECT_EQ(classes.Descriptions(1), "b");
    EXPECT_EQ(classes.GetHintByClass(&TcxCustomEditProperties::StaticClass()), "Memo");
    EXPECT_EQ(classes.FindByClassName("TcxSpinEditProperties"), &TcxSpinEditProperties::StaticClass());
    EXPECT_EQ(classes.FindByClassName("tcxspineditproperties"), nullptr);
    EXPECT_EQ(classes.FindByDescription("A"), &TcxCustomTextEditProperties::StaticClass());
    EXPECT_EQ(classes.GetDescriptionByClass(&THelperA::StaticClass()), "");
}

TEST(CxClasses, ComponentNaming)
{
    TComponent owner(nullptr);
    (new TComponent(&owner))->SetName("Row");
    (new TComponent(&owner))->SetName("Row1");
    auto* c = new TComponent(&owner);
    EXPECT_EQ(GetValidName(c, "Row"), "Row2");
    // With true a number is appended even though "Cell" itself is free.
    EXPECT_EQ(GetValidName(c, "Cell", true), "Cell1");
    // Without an owner there are no siblings to clash with, so the name comes back unchanged.
    TComponent lonely(nullptr);
    EXPECT_EQ(GetValidName(&lonely, "Row"), "Row");

    EXPECT_EQ(cxGenerateComponentName(nullptr, "TcxEditorRow", "Tcx", "", 3), "EditorRow3");
    // With no prefix given only the leading T is dropped, whereas "Tcx" in the call above removes
    // all three letters.
    EXPECT_EQ(cxGenerateComponentName(nullptr, "TcxEditorRow", "", "", 3), "cxEditorRow3");
    // The space, the hyphen and the non-ASCII character cannot stand in a component name and are
    // left out; index 0 adds no number.
    EXPECT_EQ(cxGenerateComponentName(nullptr, "TcxEditorRow", "Tcx", "My Row-非", 0), "MyRow");
    // A name cannot begin with a digit, so the class name without its prefix is put in front.
    EXPECT_EQ(cxGenerateComponentName(nullptr, "TcxEditorRow", "Tcx", "1st", 0), "EditorRow1st");
    owner.SetName("Grid");
    EXPECT_EQ(cxGenerateComponentName(&owner, "TcxEditorRow", "Tcx", "Row", 2), "GridRow2");

    TComponent form(nullptr);
    (new TComponent(&form))->SetName("GridRuntimeCreatedRow");
    auto* row = new TComponent(&form);
    EXPECT_EQ(CreateUniqueName(&form, &owner, row, "Tcx", "RuntimeCreatedRow"), "GridRuntimeCreatedRow1");

    EXPECT_TRUE(ClassInheritsFrom(&TcxSpinEditProperties::StaticClass(), "TcxCustomEditProperties"));
    EXPECT_FALSE(ClassInheritsFrom(&TcxSpinEditProperties::StaticClass(), "tcxcustomeditproperties"));
}

TEST(CxClasses, ResourceStringOverrides)
{
    static const TResStringRec sHello = {1, "Hello"};
    static const TResStringRec sBye = {2, "Bye"};
    // The overrides and the mode last beyond this test. The destructor resets them even when an
    // assertion or an exception ends it early.
    struct Reset { ~Reset() { cxClassesUnit::Finalize(); } } reset;
    cxClassesUnit::Finalize();

    EXPECT_EQ(cxGetResourceString(&sHello), "Hello");
    cxSetResourceString(&sHello, "Hi");
    cxSetResourceString(&sHello, "Hi there");
    EXPECT_EQ(cxGetResourceString(&sHello), "Hi there");
    EXPECT_EQ(cxGetResourceString(&sBye), "Bye");
    // An override set through the record is also found by the original text.
    EXPECT_EQ(cxGetResourceString(std::string("Hello")), "Hi there");
    // The first cxSetResourceString call fixed the mode, so the Net variant throws and leaves the
    // string as it was.
    EXPECT_THROW(cxSetResourceStringNet("Bye", "Ciao"), EdxException);
    EXPECT_EQ(cxGetResourceString(&sBye), "Bye");
    cxClearResourceStrings();
    EXPECT_EQ(cxGetResourceString(&sHello), "Hello");
    EXPECT_THROW(cxSetResourceStringNet("Bye", "Ciao"), EdxException);   // the mode stays

    // Clearing dropped the overrides only; Finalize also forgets the mode, so the Net variant is
    // accepted from here on.
    cxClassesUnit::Finalize();
    cxSetResourceStringNet("Bye", "Ciao");
    EXPECT_EQ(cxGetResourceString(&sBye), "Ciao");
    EXPECT_EQ(cxGetResourceStringNet("bye"), "bye");   // texts match with case
    try {
        cxSetResourceString(&sHello, "Hi");
        FAIL();
    } catch (const EdxException& e) {
        EXPECT_STREQ(e.what(), "You cannot mix cxSetResourceString and cxSetResourceStringNet calls");
    }
}

TEST(CxClasses, SmallProcedures)
{
    struct V { int a, b, r; };
    // The expected results are the quotient cut toward zero, plus one when a remainder is left:
    // 7/2 gives 3 + 1 = 4, -7/2 gives -3 + 1 = -2, and 6/2 stays 3.
    for (V v : {V{7, 2, 4}, V{-7, 2, -2}, V{6, 2, 3}, V{0, 5, 0}, V{7, -2, -2}})
        EXPECT_EQ(RoundDiv(v.a, v.b), v.r) << v.a << "/" << v.b;
    EXPECT_THROW(RoundDiv(1, 0), EDivByZero);
    // Halves go down, not toward zero: the middle of -1 and 0 is -1, and that of 2 and 5 is 3.
    EXPECT_EQ(GetRangeCenter(-1, 0), -1);
    EXPECT_EQ(GetRangeCenter(2, 5), 3);
    // Adding the two bounds in 32 bits would overflow here.
    EXPECT_EQ(GetRangeCenter(2147483647, 2147483647), 2147483647);
    EXPECT_EQ(cxSign(0.0), 1);
    EXPECT_EQ(cxSign(-0.5), -1);
    EXPECT_EQ(HexToByte("aF"), 0xAF);
    EXPECT_THROW(HexToByte("G1"), EConvertError);
    EXPECT_THROW(HexToByte("1"), EConvertError);
    EXPECT_EQ(GetCorrectPath("a/b/c"), "a\\b\\c");
    // Positions count bytes from 1 and the strings are UTF-8. In "a非b" the letter a is at 1, the
    // three-byte character fills 2 to 4, and b is at 5.
    EXPECT_EQ(cxStrCharLength("a非", 2), 3);
    EXPECT_EQ(cxNextCharPos("a非b", 2), 5);
    EXPECT_EQ(cxPrevCharPos("a非b", 5), 2);

    TcxHashedStringList hashed;
    hashed.Add("Width");
    hashed.Add("Height");
    EXPECT_EQ(hashed.IndexOf("HEIGHT"), 1);
    EXPECT_EQ(hashed.IndexOf("Depth"), -1);
    // Replacing a string must also renew what the lookup knows, or "depth" would still be missing.
    hashed.Put(1, "Depth");
    EXPECT_EQ(hashed.IndexOf("depth"), 1);
}

// --- hooks and window class names over the control layer ---------------------------------------

namespace {
// Global because a hook procedure is a plain function and has nowhere to carry its own state.
int gCxHookCalls = 0;
LRESULT CountingHook(int, WPARAM, LPARAM)
{
    ++gCxHookCalls;
    return 0;
}
} // namespace

TEST(CxClassesHooks, SetHookWantsAnEmptySlotAndReleaseHookEmptiesIt)
{
    HHOOK hook = nullptr;
    cx::SetHook(hook, WH_CALLWNDPROC, CountingHook);
    ASSERT_NE(hook, nullptr);
    HHOOK copy = hook;
    // The copy is not null, so the slot counts as taken and the assertion fires before a second
    // hook is installed.
    EXPECT_THROW(cx::SetHook(copy, WH_CALLWNDPROC, CountingHook), rtl::EAssertionFailed);
    HWND wnd = vcl::AllocateHWnd([](TMessage&) {});
    // Set to zero after the window exists, so messages sent while it was created do not count.
    gCxHookCalls = 0;
    // SendMessage returns only after the message was handled, so the counter can be checked right
    // away.
    vcl::SendMessage(wnd, WM_USER);
    EXPECT_EQ(gCxHookCalls, 1);
    cx::ReleaseHook(hook);
    EXPECT_EQ(hook, nullptr);
    cx::ReleaseHook(hook); // an empty slot is ignored
    vcl::SendMessage(wnd, WM_USER);
    EXPECT_EQ(gCxHookCalls, 1);
    EXPECT_EQ(cx::cxGetClassName(wnd), "TPUtilWindow");
    vcl::DeallocateHWnd(wnd);
    EXPECT_EQ(cx::cxGetClassName(wnd), "");
}

namespace {

class TSubobjectPart : public TPersistent {
    RTL_CLASS(TSubobjectPart, TPersistent)
};
class TSubobjectPartEx : public TSubobjectPart {
    RTL_CLASS(TSubobjectPartEx, TSubobjectPart)
};
class TSubobjectOther : public TPersistent {
    RTL_CLASS(TSubobjectOther, TPersistent)
};

// Object properties registered out of name order; one declares the derived class.
class TSubobjectHolder : public TPersistent {
    RTL_CLASS(TSubobjectHolder, TPersistent)
    TSubobjectHolder()
    {
        // A static local runs the registration once, on the first construction. A holder must
        // therefore be built before its properties are looked up.
        static const bool registered = [] {
            using H = TSubobjectHolder;
            std::vector<TPropInfo> props;
            props.push_back(PublishedObjectProp<H, TSubobjectPart>("zeta", &H::Part));
            props.push_back(PublishedObjectProp<H, TSubobjectPartEx>("Alpha", &H::PartEx));
            props.push_back(PublishedObjectProp<H, TSubobjectPart>("Beta", &H::Part));
            RegisterPublishedProperties(StaticClass(), std::move(props));
            return true;
        }();
        (void)registered;
    }
    // Both getters return null, so a match can only come from the declared class of a property,
    // not from the object it holds.
    TSubobjectPart* Part() const { return nullptr; }
    TSubobjectPartEx* PartEx() const { return nullptr; }
};

} // namespace

TEST(CxClasses, SubobjectNameIsTheFirstPropertyByNameOfExactlyThatClass)
{
    TSubobjectHolder holder;
    TSubobjectPart part;
    TSubobjectPartEx partEx;
    TSubobjectOther other;
    // "Alpha" comes first by name but declares the derived class, so it is passed over. "Beta" and
    // "zeta" both fit, and "Beta" wins by name although it was registered last.
    EXPECT_EQ(GetSubobjectName(&holder, &part), "Beta");
    EXPECT_EQ(GetSubobjectName(&holder, &partEx), "Alpha");
    EXPECT_EQ(GetSubobjectName(&holder, &other), "");
    // TSubobjectPart registers no properties, so there is nothing to match.
    EXPECT_EQ(GetSubobjectName(&part, &holder), "");
}
