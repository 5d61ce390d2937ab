// Repository items and repositories, the registries of properties classes and of repository
// items, the editor texts, the unit routines, and start-up followed by shut-down.
#include "tests/toolkit/editors/EditSettingsTestSupport.h"
#include "toolkit/data/cxFilterConsts.h"
#include "toolkit/editors/cxEditDataRegisteredRepositoryItems.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

namespace {

using CxEditRepository = EditSettingsTest;

// Records the order it is told in, and can act like an editor: drop the item when it goes.
struct Listener : IcxEditRepositoryItemListener {
    // The log is borrowed, not owned. Several listeners write to the same one, so the order of its
    // entries is the order in which they were called, and it has to outlive them all.
    Listener(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void ItemRemoved(TcxEditRepositoryItem* sender) override
    {
        // Logged before the check below, so a listener that only watches and holds no item is
        // recorded as well.
        log->push_back(name + " removed");
        if (item == sender) {
            // The listener removes itself while the item is still going through its list. The
            // item's loop has to stand this without skipping or repeating anyone.
            item->RemoveListener(this);
            item = nullptr;
        }
    }
    void PropertiesChanged(TcxEditRepositoryItem*) override { log->push_back(name + " changed"); }
    // Takes the item the way an editor does. ItemRemoved undoes both steps, whereas a plain
    // AddListener leaves the item field null and the listener merely watches.
    void Use(TcxEditRepositoryItem* value)
    {
        item = value;
        item->AddListener(this);
    }
    std::string name;
    std::vector<std::string>* log;
    TcxEditRepositoryItem* item = nullptr;
};

TEST_F(CxEditRepository, ListenersAreToldLastRegisteredFirstAndOnlyOnce)
{
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log);
    auto* item = new TcxEditRepositoryItem(nullptr);
    item->AddListener(&a);
    item->AddListener(&b);
    // Adding a listener twice neither adds a second entry nor moves the first. The count stays 2,
    // and "b" is still told before "a".
    item->AddListener(&a);
    EXPECT_EQ(item->ListenerCount(), 2);
    // The change is made on the properties, and the item passes it on to its listeners.
    item->Properties()->SetReadOnly(true);
    EXPECT_EQ(log, (std::vector<std::string>{"b changed", "a changed"}));
    item->RemoveListener(&a);
    EXPECT_EQ(item->ListenerCount(), 1);
    item->RemoveListener(&b);
    item->Free();
}

// A listener leaves from any place in the list; one that comes back counts as the newest.
TEST_F(CxEditRepository, ListenersLeaveFromAnyPlaceAndMayComeBack)
{
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log), c("c", &log);
    auto* item = new TcxEditRepositoryItem(nullptr);
    for (Listener* l : {&a, &b, &c})
        item->AddListener(l);
    // The list goes from a, b, c to a, c. The second removal finds nothing and is ignored.
    item->RemoveListener(&b);
    item->RemoveListener(&b);
    EXPECT_EQ(item->ListenerCount(), 2);
    item->Properties()->SetReadOnly(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c changed", "a changed"}));
    log.clear();
    // The list a, c becomes a, c, b and then, without "a", c, b. Told from the end, that gives "b"
    // first and "c" second.
    item->AddListener(&b);
    item->RemoveListener(&a);
    // ReadOnly was set to true above, so this is a real change and sends a notice.
    item->Properties()->SetReadOnly(false);
    EXPECT_EQ(log, (std::vector<std::string>{"b changed", "c changed"}));
    item->RemoveListener(&b);
    item->RemoveListener(&c);
    EXPECT_EQ(item->ListenerCount(), 0);
    item->Free();
}

TEST_F(CxEditRepository, DestroyingAnItemDetachesEveryUser)
{
    std::vector<std::string> log;
    // Declared before the repository, so the listeners outlive it and any item it still holds at
    // the end.
    Listener first("first", &log), second("second", &log), watcher("watcher", &log);
    TcxEditRepository repository(nullptr);
    TcxEditRepositoryItem* item = repository.CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositoryItem>());
    first.Use(item);
    second.Use(item);
    // The watcher registers without using the item, so it stays in the list while the other two
    // take themselves out of it.
    item->AddListener(&watcher);
    EXPECT_EQ(repository.Count(), 1);
    // Each listener is told exactly once, newest first, although two of them leave during the
    // round. The item also leaves its repository, which therefore does not free it a second time.
    item->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"watcher removed", "second removed", "first removed"}));
    EXPECT_EQ(first.item, nullptr);
    EXPECT_EQ(second.item, nullptr);
    EXPECT_EQ(repository.Count(), 0);
}

TEST_F(CxEditRepository, ItemsKeepTheirPropertiesAndAcceptCompatibleClasses)
{
    TcxEditRepository repository(nullptr);
    TcxEditRepositoryItem* item = repository.CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositorySpinItem>());
    EXPECT_EQ(item->Owner(), &repository);
    EXPECT_TRUE(item->HasParent());
    EXPECT_EQ(item->GetParentComponent(), &repository);
    // The spin item holds plain base properties here, so the base class fits it and a class
    // derived from the base does not.
    EXPECT_TRUE(item->ArePropertiesCompatible(TcxCustomEditProperties::StaticClass()));
    EXPECT_FALSE(item->ArePropertiesCompatible(TcxTestEditProperties::StaticClass()));
    EXPECT_EQ(item->Properties()->Owner(), item);

    TcxCustomEditProperties source(nullptr);
    source.SetImmediatePost(true);
    item->SetProperties(&source);
    EXPECT_TRUE(item->Properties()->ImmediatePost());

    // An editor's properties take the item's place only when they fit.
    TcxCustomEditProperties own(nullptr);
    // The third argument goes both ways: it brings in the properties in use and, when the answer
    // is true, comes back pointing at the editor's own.
    TcxCustomEditProperties* old = item->Properties();
    EXPECT_TRUE(NeedAssignRepositoryItem(&own, item, old));
    EXPECT_EQ(old, &own);
    // The answer is false both for a class that does not fit the item and when there is no item at
    // all.
    TcxTestEditProperties other(nullptr);
    old = item->Properties();
    EXPECT_FALSE(NeedAssignRepositoryItem(&other, item, old));
    EXPECT_FALSE(NeedAssignRepositoryItem(&own, nullptr, old));
}

TEST_F(CxEditRepository, NamesAndBaseNames)
{
    TComponent form(nullptr);
    auto* repository = new TcxEditRepository(&form);
    repository->SetName("Repo");
    // The form owns this item, but it still belongs to the repository, so owner and repository
    // differ. The plain item is owned by the repository itself.
    TcxEditRepositoryItem* spin = repository->CreateItemEx(TcxEditRepositoryItemClass::Of<TcxEditRepositorySpinItem>(), &form);
    TcxEditRepositoryItem* plain = repository->CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositoryItem>());
    spin->SetName("SpinOne");
    // The lookup ignores case: "spinone" finds "SpinOne".
    EXPECT_EQ(repository->ItemByName("spinone"), spin);
    EXPECT_EQ(repository->ItemByName("none"), nullptr);
    // The base name is the repository's name plus the class name without its TcxEditRepository
    // prefix. TcxEditRepositorySpinItem gives "Repo" and "SpinItem", and TcxEditRepositoryItem
    // gives "Repo" and "Item".
    EXPECT_EQ(spin->GetBaseName(), "RepoSpinItem");
    EXPECT_EQ(plain->GetBaseName(), "RepoItem");

    class TcxOddItem : public TcxEditRepositoryItem {
        RTL_CLASS(TcxOddItem, TcxEditRepositoryItem)
        using TcxEditRepositoryItem::TcxEditRepositoryItem;
    };
    TcxOddItem odd(nullptr);
    odd.SetRepository(repository);
    // TcxOddItem lacks the prefix, so nothing is added to the repository's name.
    EXPECT_EQ(odd.GetBaseName(), "Repo");

    std::vector<TComponent*> children;
    // Only items owned by the given root are passed on. The plain item belongs to the repository
    // and the odd one has no owner, which leaves the spin item.
    repository->GetChildren([&](TComponent* c) { children.push_back(c); }, &form);
    EXPECT_EQ(children, (std::vector<TComponent*>{spin}));
    // The odd item lives on the stack, so it must leave before the repository frees everything it
    // holds.
    odd.SetRepository(nullptr);
    EXPECT_EQ(repository->Count(), 2);

    // The repository frees its items, also those another component owns.
    repository->Free();
    // A destroyed component leaves its owner, so the form no longer finds the item and will not
    // free it again.
    EXPECT_EQ(form.FindComponent("SpinOne"), nullptr);
}

// ---- registered repository items -----------------------------------------------------------------

struct RegistryFixture {
    // Fills the array with four plain items, told apart only by their address.
    RegistryFixture()
    {
        for (auto*& item : items)
            item = repository.CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositoryItem>());
    }
    // Members are destroyed in reverse order. The registry goes first, while the repository and
    // the items it listens to still exist.
    TcxEditRepository repository{nullptr};
    TcxEditRegisteredRepositoryItems registry{nullptr};
    TcxEditRepositoryItem* items[4] = {};
};

TEST_F(CxEditRepository, RegisteredItemsByDataTypeAndVersion)
{
    RegistryFixture f;
    auto& r = f.registry;
    EXPECT_EQ(r.GetItem(5), nullptr);   // no entry, no default

    // Registered out of order, so that the sorting checked below is the registry's own work.
    r.RegisterItem(5, 1, f.items[0]);
    r.RegisterItem(5, 3, f.items[1]);
    r.RegisterItem(2, 7, f.items[2]);
    r.RegisterItem(9, 0, f.items[3]);
    // The highest version wins: data type 5 has versions 1 and 3, so the item of version 3 is
    // returned.
    EXPECT_EQ(r.GetItem(5), f.items[1]);
    EXPECT_EQ(r.GetItem(2), f.items[2]);
    // Data type 4 lies between registered ones, but only an exact match counts, and there is no
    // default to step in.
    EXPECT_EQ(r.GetItem(4), nullptr);

    // Sorted by data type, then version.
    std::vector<std::pair<NativeInt, int>> keys;
    for (const auto& e : r.Items())
        keys.emplace_back(e.DataType, e.Version);
    EXPECT_EQ(keys, (std::vector<std::pair<NativeInt, int>>{{2, 7}, {5, 1}, {5, 3}, {9, 0}}));

    // A second item under an existing key changes nothing.
    int index = -1;
    // In the order 2/7, 5/1, 5/3, 9/0 the key 5/3 stands at index 2.
    EXPECT_TRUE(TcxEditRegisteredRepositoryItems::Find(r.Items(), 5, 3, false, index));
    EXPECT_EQ(index, 2);
    r.RegisterItem(5, 3, f.items[3]);
    EXPECT_EQ(r.Count(), 4);
    EXPECT_EQ(r.GetItem(5), f.items[1]);

    // Gives the index of the entry, not its version: 5/3 is at index 2. A data type without
    // entries gives -1.
    EXPECT_EQ(TcxEditRegisteredRepositoryItems::FindItemWithMaxVersion(r.Items(), 5), 2);
    EXPECT_EQ(TcxEditRegisteredRepositoryItems::FindItemWithMaxVersion(r.Items(), 6), -1);
    // False means that the key is not there yet. The index is then where it belongs: 5/2 would go
    // to 2, between 5/1 and 5/3.
    EXPECT_FALSE(TcxEditRegisteredRepositoryItems::FindIndexForInsertion(r.Items(), 5, 2, index));
    EXPECT_EQ(index, 2);

    // With version 3 gone, version 1 is the highest left for data type 5 and answers again.
    r.UnregisterItem(5, 3);
    EXPECT_EQ(r.GetItem(5), f.items[0]);
    r.UnregisterItem(5, 8);   // not registered: ignored
    EXPECT_EQ(r.Count(), 3);

    // Defaults: the lowest version answers for every data type without an entry.
    r.RegisterDefaultItem(4, f.items[3]);
    // Defaults follow the opposite rule to ordinary entries: -1 beats 4 although it was registered
    // later. Data type 5 has its own entry and never gets as far as the default.
    r.RegisterDefaultItem(-1, f.items[2]);
    EXPECT_EQ(r.GetItem(6), f.items[2]);
    EXPECT_EQ(r.GetItem(5), f.items[0]);
    // Removing the lowest default lets the next one, version 4, take over.
    r.UnregisterDefaultItem(-1);
    EXPECT_EQ(r.GetDefaultItem(), f.items[3]);
}

TEST_F(CxEditRepository, ADestroyedItemLeavesEveryEntry)
{
    RegistryFixture f;
    auto& r = f.registry;
    // The first item is entered three times, under two data types and as a default, so its
    // destruction has to clear more than one place.
    r.RegisterItem(1, 0, f.items[0]);
    r.RegisterItem(2, 0, f.items[0]);
    r.RegisterItem(3, 0, f.items[1]);
    r.RegisterDefaultItem(0, f.items[0]);
    // Dropping one entry of an item keeps the registry listening for the others.
    r.UnregisterItem(2, 0);
    // The registry listens once per item, however many entries the item has. Here two are left,
    // data type 1 and the default.
    EXPECT_EQ(f.items[0]->ListenerCount(), 1);

    // Both remaining entries go, in the ordinary list and among the defaults. Only data type 3
    // with the second item survives.
    f.items[0]->Free();
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.DefaultCount(), 0);
    EXPECT_EQ(r.GetItem(1), nullptr);
    EXPECT_EQ(r.GetItem(3), f.items[1]);

    // This was the second item's last entry, so the registry also stops listening to it.
    r.UnregisterItem(3, 0);
    EXPECT_EQ(f.items[1]->ListenerCount(), 0);
}

// ---- properties registry ------------------------------------------------------------------------

TEST_F(CxEditRepository, PropertiesClassesAreFoundByClassName)
{
    // Every call returns the same registry, so whatever a test registers there stays until it is
    // unregistered.
    TcxRegisteredClasses* registered = GetRegisteredEditProperties();
    EXPECT_EQ(registered, GetRegisteredEditProperties());
    EXPECT_TRUE(registered->Sorted());
    // An unknown name gives an empty class reference, which tests as false, and does not raise an
    // error.
    EXPECT_FALSE(FindRegisteredEditPropertiesClass("TcxTestEditProperties"));

    // The text before the bar is the short description that GetDescriptionByClass returns below;
    // the rest is left out of it.
    registered->Register(TcxCustomEditPropertiesClass::Of<TcxTestEditProperties>().Meta(), "TestEdit|A stand-in editor");
    TcxCustomEditPropertiesClass cls = FindRegisteredEditPropertiesClass("TcxTestEditProperties");
    // Stops the test here if the lookup fails, because the next line creates an object through the
    // class.
    ASSERT_TRUE(cls);
    UniqueObject<TcxCustomEditProperties> p(cls.Create(nullptr));
    EXPECT_TRUE(IsExactly<TcxTestEditProperties>(p.get()));
    EXPECT_EQ(registered->GetDescriptionByClass(cls.Meta()), "TestEdit");

    // An item kind holds the registered class of its name, or base properties before that.
    EXPECT_EQ(GetRepositoryItemPropertiesClass("TcxTestEditProperties"), cls);
    // No class is registered under the spin editor's name, so the item kind falls back to the base
    // properties.
    EXPECT_EQ(GetRepositoryItemPropertiesClass("TcxSpinEditProperties").Meta(), &TcxCustomEditProperties::StaticClass());
    // Takes the entry out of the shared registry again and shows that the lookup no longer finds
    // it.
    registered->Unregister(cls.Meta());
    EXPECT_FALSE(FindRegisteredEditPropertiesClass("TcxTestEditProperties"));
}

// ---- editor texts ---------------------------------------------------------------------------------

TEST(CxEditConsts, TheTableOfTexts)
{
    const auto& table = cxEditResourceStringTable();
    // Stops at once on a wrong size, since the loops and cases below index the table by fixed
    // positions.
    ASSERT_EQ(table.size(), 106u);
    // Identifiers follow the string-table layout: three, six blocks of sixteen taken from the
    // top down, then seven.
    std::vector<int> ids = {65453, 65454, 65455};
    // Each block counts upwards while the blocks themselves go down. Entry 3 has 65424, entry 18
    // has 65439 and entry 19 drops to 65408. With the three before and the seven after, 3 + 96 + 7
    // makes 106.
    for (int top : {65424, 65408, 65392, 65376, 65360, 65344})
        for (int i = 0; i < 16; ++i)
            ids.push_back(top + i);
    for (int i = 0; i < 7; ++i)
        ids.push_back(65328 + i);
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].resString->Identifier, ids[i]) << table[i].name;

    // Samples from the start, middle and end of the table. An entry inserted or lost in between
    // shifts the later ones and shows up here.
    struct Case {
        std::size_t index;
        const char* name;
        const char* text;
    } cases[] = {
        {0, "cxSEditButtonCancel", "Cancel"},
        {8, "cxSEditValidateErrorText", "Invalid input value. Use escape key to abandon changes"},
        {11, "cxSEditCheckBoxGrayed", ""},
        {13, "cxSRadioGroupDefaultCaption", ""},
        {23, "cxSMenuItemCaptionCut", "Cu&t"},
        {35, "scxSHyperLinkPrefix", "http://"},
        {53, "cxNavigator_DeleteRecordQuestion", "Delete record?"},
        {69, "scxSEditRepositorySpinItem", "SpinEdit|Represents a spin editor"},
        {92, "scxRegExprIncorrectSpace", "The space character is not allowed after '\\'"},
        {102, "cxSSpinEditInvalidNumericValue", "Invalid numeric value"},
        {103, "scxRegExprTooDeep", "The blocks are nested too deeply"},
        {104, "scxRegExprTooLarge", "The mask is too large"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(table[c.index].name, c.name);
        EXPECT_EQ(LoadResString(table[c.index].resString), c.text) << c.name;
    }
    // Exactly two texts are meant to be empty, the ones at 11 and 13 above. Any other text left
    // blank raises the count and fails the test.
    int empty = 0;
    for (const auto& e : table)
        empty += std::string(e.resString->Text).empty() ? 1 : 0;
    EXPECT_EQ(empty, 2);
}

TEST_F(CxEditRepository, TextsAreReplacedByNameAndEmptyOnesStayEmpty)
{
    TdxResourceStringsRepository* repository = dxResourceStringsRepository();
    int index = repository->GetProductIndexByName(cxEditProductKey);
    // A negative index means that the product is unknown, so the test stops before using it.
    ASSERT_GE(index, 0);
    TdxProductResourceStrings* product = repository->GetProducts(index);
    EXPECT_EQ(product->GetResStringsCount(), 106);
    // An empty text is a valid value. Both ways of reading it return it as it is and do not treat
    // it as missing.
    EXPECT_EQ(cxGetResourceString(&cxSRadioGroupDefaultCaption), "");
    EXPECT_EQ(product->GetValues(product->GetIndexByName("cxSRadioGroupDefaultCaption")), "");
    // The replacement lives in the repository only. cxGetResourceString sees it, while
    // LoadResString goes past it and still returns "OK".
    cxSetResourceString(product->GetResString(product->GetIndexByName("cxSEditButtonOK")), "确定");
    EXPECT_EQ(cxGetResourceString(&cxSEditButtonOK), "确定");
    EXPECT_EQ(LoadResString(&cxSEditButtonOK), "OK");
}

// ---- unit routines ---------------------------------------------------------------------------------

TEST(CxEditRoutines, SpaceCharsVariantEqualityAndSizes)
{
    for (int ch = 0; ch < 40; ++ch) {
        // Zero counts as a space, but the vertical tab, 11, does not. Both character overloads
        // must agree.
        bool space = ch == 0 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 32;
        EXPECT_EQ(IsSpaceChar(static_cast<char>(ch)), space) << ch;
        EXPECT_EQ(IsSpaceChar(static_cast<char16_t>(ch)), space) << ch;
    }
    // The wide space of East Asian text is not a space to this routine.
    EXPECT_FALSE(IsSpaceChar(u'\u3000'));

    struct Case {
        Variant a, b;
        // The first comparison goes by value, so 1 equals 1.0; the exact one also wants the same
        // type. Neither turns the text "1" into a number, and an unassigned variant is not the
        // same as null.
        bool editEquals, exactEquals;
    } cases[] = {
        {Variant(1), Variant(1.0), true, false},
        {Variant(1), Variant(2), false, false},
        {Variant(std::string("1")), Variant(1), false, false},
        {Variant(std::string("a")), Variant(std::string("a")), true, true},
        {Variant::MakeNull(), Variant::MakeNull(), true, true},
        {Variant(), Variant::MakeNull(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cxEditVarEquals(c.a, c.b), c.editEquals) << VarToStr(c.a) << " / " << VarToStr(c.b);
        EXPECT_EQ(InternalVarEqualsExact(c.a, c.b), c.exactEquals) << VarToStr(c.a) << " / " << VarToStr(c.b);
    }

    TSize size{10, 50};
    // Each dimension is raised separately to at least the given one: the width grows from 10 to
    // 20, and the height keeps its 50 because 5 is smaller.
    CheckSize(size, TSize{20, 5});
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 50);
    EXPECT_TRUE(ButtonToShift(mbMiddle) == TShiftState{ssMiddle});

    TComponent owner(nullptr);
    TcxCustomEditProperties p(&owner);
    TcxEditButtons buttons(&p, TCollectionItemClass::Of<TcxEditButton>());
    // The search goes up the owners, from the buttons to the properties to the component. A
    // component is its own answer, and a chain that ends without one gives null.
    EXPECT_EQ(GetOwnerComponent(&buttons), &owner);
    EXPECT_EQ(GetOwnerComponent(&owner), &owner);
    TcxCustomEditProperties loose(nullptr);
    EXPECT_EQ(GetOwnerComponent(&loose), nullptr);
}

TEST_F(CxEditRepository, KeysAndMouseEventsReachTheControl)
{
    auto* form = new TForm(nullptr);
    std::vector<std::string> got;
    // The handlers write to a local list by reference, so the form must be freed before that list
    // goes out of scope.
    form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { got.push_back("down " + std::to_string(key)); };
    form->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) { got.push_back("up " + std::to_string(key)); };
    form->OnKeyPress = [&](TObject*, char16_t& ch) { got.push_back(std::string("press ") + char(ch)); };
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int x, int y) {
        got.push_back("mouse " + std::to_string(x) + "," + std::to_string(y) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
    };
    SendKeyDown(form, 65, {});
    SendKeyUp(form, 65, {});
    SendKeyPress(form, u'x');
    // The position and the Ctrl state have to arrive in the handler exactly as they were passed
    // in.
    SendMouseEvent(form, WM_LBUTTONDOWN, TShiftState{ssLeft, ssCtrl}, TPoint{12, 7});
    EXPECT_EQ(got, (std::vector<std::string>{"down 65", "up 65", "press x", "mouse 12,7 ctrl"}));
    form->Free();
}

// ---- start-up and shut-down ---------------------------------------------------------------------

TEST(CxEditStartup, ShutDownLeavesNothingBehindAndStartsAgain)
{
    EnsureVclApp();
    // Fetched once and used again after the units are closed: the repository of texts stays, and
    // only the editor product in it comes and goes.
    TdxResourceStringsRepository* strings = dxResourceStringsRepository();
    // The second round starts from what the first shutdown left, so any leftover or missing
    // registration shows up there.
    for (int round = 0; round < 2; ++round) {
        // The texts start first and the registered data items last. The closing calls at the end
        // of the round run in the opposite order.
        cxEditConstsUnit::Initialize();
        cxEditUnit::Initialize();
        cxEditRepositoryItemsUnit::Initialize();
        cxEditDataRegisteredRepositoryItemsUnit::Initialize();

        EXPECT_GE(strings->GetProductIndexByName(cxEditProductKey), 0);
        ASSERT_NE(cxEditPropertiesList(), nullptr);
        ASSERT_NE(cxFilterGetResourceStringFunc, nullptr);
        // The filter texts read through the hook checked above, so a replacement set on the editor
        // side has to show in cxSFilterString.
        cxSetResourceString(&cxSFilterAndCaption, "und");
        EXPECT_EQ(cxSFilterString(&cxSFilterAndCaption), "und");
        // Drops the replacement, so that it does not carry over into the second round.
        cxClearResourceStrings();
        EXPECT_EQ(GetClass("TcxEditRepositorySpinItem"), &TcxEditRepositorySpinItem::StaticClass());

        TcxEditDataRegisteredRepositoryItems* items = GetDefaultEditDataRepositoryItems();
        // Start-up fills the default repository with six items, which the registry below hands out
        // by data type.
        EXPECT_EQ(GetDefaultEditRepository()->Count(), 6);
        EXPECT_TRUE(IsExactly<TcxEditRepositoryCheckBoxItem>(items->GetItem(TcxBooleanValueType::Class())));
        EXPECT_TRUE(IsExactly<TcxEditRepositoryCurrencyItem>(items->GetItem(TcxFMTBcdValueType::Class())));
        EXPECT_TRUE(IsExactly<TcxEditRepositoryDateItem>(items->GetItem(TcxSQLTimeStampValueType::Class())));
        // Both data types hold a date and time, yet each is given an item of its own.
        EXPECT_NE(items->GetItem(TcxDateTimeValueType::Class()), items->GetItem(TcxSQLTimeStampValueType::Class()));
        EXPECT_TRUE(IsExactly<TcxEditRepositoryTextItem>(items->GetItem(TcxIntegerValueType::Class())));

        // Start-up runs once however often it is asked.
        cxEditUnit::Initialize();
        cxEditDataRegisteredRepositoryItemsUnit::Initialize();
        EXPECT_EQ(GetDefaultEditRepository()->Count(), 6);
        // These calls only pair with the repeated start-up above. Each unit was started twice, so
        // one Finalize must leave it running.
        cxEditDataRegisteredRepositoryItemsUnit::Finalize();
        cxEditUnit::Finalize();
        EXPECT_NE(cxEditPropertiesList(), nullptr);

        // Now the last start is taken back, and the units really close.
        cxEditDataRegisteredRepositoryItemsUnit::Finalize();
        cxEditRepositoryItemsUnit::Finalize();
        cxEditUnit::Finalize();
        cxEditConstsUnit::Finalize();

        // Each thing that start-up put in place is gone: the product, the list of live properties,
        // the filter hook and the class registered by name.
        EXPECT_LT(strings->GetProductIndexByName(cxEditProductKey), 0);
        EXPECT_EQ(cxEditPropertiesList(), nullptr);
        EXPECT_EQ(cxFilterGetResourceStringFunc, nullptr);
        EXPECT_EQ(GetClass("TcxEditRepositorySpinItem"), nullptr);
    }
}

} // namespace
