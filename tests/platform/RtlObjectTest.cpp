#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Contnrs.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/Strings.h"

#include <QCoreApplication>

using namespace rtl;

namespace {

std::vector<std::string> journal;

class TRecorder : public TComponent {
    RTL_CLASS(TRecorder, TComponent)
    explicit TRecorder(TComponent* owner, std::string tag = {}) : TComponent(owner), tag_(std::move(tag)) {}
    ~TRecorder() override { journal.push_back("destroy " + tag_); }

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        if (op == opRemove)
            journal.push_back(tag_ + " told " + static_cast<TRecorder*>(c)->tag_ + " died");
        TComponent::Notification(c, op);
    }

public:
    std::string tag_;
};

class TDerivedRecorder : public TRecorder {
    RTL_CLASS(TDerivedRecorder, TRecorder)
    using TRecorder::TRecorder;
};

} // namespace

TEST(RtlObject, ClassMetaAndVirtualConstructor)
{
    TComponentClass ref = TComponentClass::Of<TDerivedRecorder>();
    EXPECT_EQ(ref.ClassName(), "TDerivedRecorder");
    EXPECT_TRUE(ref.InheritsFrom(TComponent::StaticClass()));
    UniqueObject<TComponent> obj(ref.Create(nullptr));
    EXPECT_EQ(obj->ClassName(), "TDerivedRecorder");
    EXPECT_TRUE(IsExactly<TDerivedRecorder>(obj.get()));
    EXPECT_FALSE(IsExactly<TRecorder>(obj.get()));
    EXPECT_TRUE(obj->InheritsFrom(TRecorder::StaticClass()));

    // A meta found by name gives back the same virtual constructor.
    RegisterClassMeta(TDerivedRecorder::StaticClass());
    auto byName = TComponentClass::FromMeta(GetClass("tderivedrecorder"));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName, ref);
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchClass"), EFilerError);
    UnRegisterClassMeta(TDerivedRecorder::StaticClass());
}

TEST(RtlObject, ComponentTeardownFollowsTheDesignedOrder)
{
    journal.clear();
    auto* watcher = new TRecorder(nullptr, "watcher");
    auto* form = new TRecorder(nullptr, "form");
    auto* a = new TRecorder(form, "a");
    new TRecorder(form, "b");
    form->FreeNotification(watcher);
    EXPECT_EQ(form->FindComponent("") , nullptr);
    a->SetName("Edit1");
    EXPECT_EQ(form->FindComponent("EDIT1"), a);
    // Freed through Free(), so the owner is told while the recorder is still whole.
    auto* c = new TRecorder(form, "c");
    EXPECT_THROW(c->SetName("edit1"), EComponentError);
    c->Free();
    journal.clear();

    form->Free();
    // Partners are told while the form is whole, then the owned components go, last first.
    std::vector<std::string> expected = {"watcher told form died", "destroy b", "destroy a", "destroy form"};
    EXPECT_EQ(journal, expected);
    watcher->Free();
}

// The owner finds what it owns by the current name: a rename drops the old name, a freed
// component is no longer found, and a name freed up can be given again.
TEST(RtlObject, FindComponentFollowsRenamesAndFrees)
{
    auto* form = new TRecorder(nullptr, "form");
    auto* a = new TRecorder(form, "a");
    a->SetName("Row1");
    a->SetName("Row2");
    EXPECT_EQ(form->FindComponent("Row1"), nullptr);
    EXPECT_EQ(form->FindComponent("row2"), a);
    auto* b = new TRecorder(form, "b");
    b->SetName("Row1");
    EXPECT_EQ(form->FindComponent("ROW1"), b);
    a->Free();
    EXPECT_EQ(form->FindComponent("Row2"), nullptr);
    auto* c = new TRecorder(form, "c");
    c->SetName("Row2");
    EXPECT_EQ(form->FindComponent("Row2"), c);
    form->Free();
    journal.clear();
}

TEST(RtlObject, FreeingAComponentTellsItsOwnerAndPartners)
{
    journal.clear();
    auto* owner = new TRecorder(nullptr, "owner");
    auto* child = new TRecorder(owner, "child");
    auto* other = new TRecorder(nullptr, "other");
    child->FreeNotification(other);
    child->Free();
    EXPECT_EQ(owner->ComponentCount(), 0);
    // The owner passes the notice to everything it owns, the dying child included.
    std::vector<std::string> expected = {"other told child died", "owner told child died", "child told child died",
                                         "destroy child"};
    EXPECT_EQ(journal, expected);
    owner->Free();
    other->Free();
}

// A component leaves its owner's list and its partners' lists from wherever it stands (first,
// middle or last); the others keep their order, and only the ones still there are told later.
TEST(RtlObject, LeavingFromAnyPlaceKeepsTheOthersInOrder)
{
    journal.clear();
    auto* form = new TRecorder(nullptr, "form");
    std::vector<TRecorder*> owned;
    for (const char* tag : {"a", "b", "c", "d", "e"})
        owned.push_back(new TRecorder(form, tag));
    owned[1]->Free();
    owned[4]->Free();
    owned[0]->Free();
    ASSERT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->Components(0), owned[2]);
    EXPECT_EQ(form->Components(1), owned[3]);

    auto* watcher = new TRecorder(nullptr, "watcher");
    std::vector<TRecorder*> partners;
    for (const char* tag : {"p1", "p2", "p3", "p4"}) {
        partners.push_back(new TRecorder(nullptr, tag));
        watcher->FreeNotification(partners.back());
    }
    partners[1]->Free();
    partners[0]->Free();
    journal.clear();
    watcher->Free();
    const std::vector<std::string> told = {"p4 told watcher died", "p3 told watcher died", "destroy watcher"};
    EXPECT_EQ(journal, told);

    journal.clear();
    form->Free();
    const std::vector<std::string> freed = {"destroy d", "destroy c", "destroy form"};
    EXPECT_EQ(journal, freed);
    partners[2]->Free();
    partners[3]->Free();
    journal.clear();
}

TEST(RtlObject, ComponentListForgetsFreedComponents)
{
    TComponentList list(false);
    auto* c = new TRecorder(nullptr, "x");
    list.Add(c);
    EXPECT_EQ(list.Count(), 1);
    c->Free();
    EXPECT_EQ(list.Count(), 0);
}

namespace {
// Defers its Free as a control does, and points at one partner as a control points at what it is
// linked to: its destructor lets go of the partner it still knows.
class TLinker : public TRecorder {
public:
    using TRecorder::TRecorder;
    ~TLinker() override
    {
        if (!link_)
            return;
        journal.push_back(tag_ + " lets go of " + link_->tag_);
        link_->RemoveFreeNotification(this);
    }
    void Link(TRecorder* partner)
    {
        link_ = partner;
        partner->FreeNotification(this);
    }

protected:
    bool DefersFree() const override { return true; }
    void Notification(TComponent* c, TOperation op) override
    {
        TRecorder::Notification(c, op);
        if (op == opRemove && c == link_)
            link_ = nullptr;
    }

private:
    TRecorder* link_ = nullptr;
};
} // namespace

// A component freed during a dispatch waits, whole, for its end; its partners forget it at once,
// and each partner that goes before it tells it, whichever way the partner goes, so its teardown
// never reaches for one that went. Each side hears of the other once.
TEST(RtlObject, AWithdrawnComponentHearsWhenAPartnerGoesBeforeIt)
{
    struct Case {
        const char* how;
        std::function<void(TLinker* linker)> play;   // links the linker to a "partner" and frees both
    };
    const Case cases[] = {
        {"the partner freed at once after it", [](TLinker* linker) {
             auto* partner = new TRecorder(nullptr, "partner");
             linker->Link(partner);
             DispatchScope dispatch;
             linker->Free();
             partner->Free();
         }},
        {"the partner's owner freed before it, so destroyed first", [](TLinker* linker) {
             auto* owner = new TLinker(nullptr, "owner");
             linker->Link(new TRecorder(owner, "partner"));
             DispatchScope dispatch;
             owner->Free();
             linker->Free();
         }},
        {"the partner waiting too, freed after it", [](TLinker* linker) {
             auto* partner = new TLinker(nullptr, "partner");
             linker->Link(partner);
             DispatchScope dispatch;
             linker->Free();
             partner->Free();
         }},
        {"linked again after it was freed", [](TLinker* linker) {
             auto* partner = new TRecorder(nullptr, "partner");
             linker->Link(partner);
             DispatchScope dispatch;
             linker->Free();
             linker->Link(partner);
             partner->Free();
         }},
    };
    const auto count = [](const std::string& line) { return std::count(journal.begin(), journal.end(), line); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        journal.clear();
        c.play(new TLinker(nullptr, "linker"));
        // What waits goes at the program's turn (with an application as without one).
        FinishAtTheProgramsOwnTurn();
        EXPECT_EQ(PendingFreeCount(), 0);
        EXPECT_EQ(count("partner told linker died"), 1);
        EXPECT_EQ(count("linker told partner died"), 1);
        EXPECT_EQ(count("linker lets go of partner"), 0);
        EXPECT_EQ(count("destroy linker"), 1);
        EXPECT_EQ(count("destroy partner"), 1);
    }
    journal.clear();
}

// A host with no application: the handler's call is the outermost dispatch, while the program's
// call that fired it still runs over what the handler frees. What waits outlives every dispatch;
// it goes at the program's own turn or, what is freed after the last one, as the process ends,
// in the order it was freed, its teardown run. (Run in a child process, which has no application.)
TEST(RtlObject, WithNoApplicationWhatWaitsGoesAtTheProgramsTurnOrAtTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QCoreApplication::instance())
                std::_Exit(4);
            journal.clear();
            auto* a = new TLinker(nullptr, "a");
            {
                DispatchScope handler;
                a->Free();
            }
            // Back in the program's call, outside any dispatch: still whole.
            if (!FreePending(a) || !journal.empty())
                std::_Exit(1);
            FinishAtTheProgramsOwnTurn();
            if (journal != std::vector<std::string>{"destroy a"} || PendingFreeCount() != 0)
                std::_Exit(2);
            auto* b = new TLinker(nullptr, "b");
            auto* c = new TLinker(nullptr, "c");
            {
                DispatchScope handler;
                c->Free();
                b->Free();
            }
            if (PendingFreeCount() != 2)
                std::_Exit(3);
            // The teardowns at the end tell the journal on the way out.
            std::atexit([] {
                for (const std::string& line : journal)
                    std::fprintf(stderr, "%s\n", line.c_str());
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroy a\ndestroy c\ndestroy b\n");
}

// --- events ----------------------------------------------------------------------------------------
namespace {
struct Handlers {
    std::vector<std::string> calls;
    MulticastEvent<void(int)>* list = nullptr;
    void A(int) { calls.push_back("A"); }
    void B(int) { calls.push_back("B"); }
    void C(int) { calls.push_back("C"); }
    void RemoveSelf(int) { calls.push_back("R"); list->Remove(Event<void(int)>(this, &Handlers::RemoveSelf)); }
    void RemoveC(int) { calls.push_back("-C"); list->Remove(Event<void(int)>(this, &Handlers::C)); }
    void AddB(int) { calls.push_back("+B"); list->Add(Event<void(int)>(this, &Handlers::B)); }
};
} // namespace

TEST(RtlEvent, MethodBindingsCompareByObjectAndMethod)
{
    Handlers h1, h2;
    Event<void(int)> e1(&h1, &Handlers::A), e2(&h1, &Handlers::A), e3(&h1, &Handlers::B), e4(&h2, &Handlers::A);
    EXPECT_TRUE(e1 == e2);
    EXPECT_FALSE(e1 == e3);
    EXPECT_FALSE(e1 == e4);
    Event<void(int)> none;
    EXPECT_FALSE(none.Assigned());
    EXPECT_TRUE(none == nullptr);
    auto lambda = [](int) {};
    Event<void(int)> l1(lambda), l2(lambda);
    EXPECT_TRUE(l1 == Event<void(int)>(l1));
    EXPECT_FALSE(l1 == l2);
    // Lambdas of two types, each the first bound of its type, are two handlers.
    Event<void(int)> first([](int) {}), other([](int) { (void)0; });
    EXPECT_FALSE(first == other);
}

TEST(RtlEvent, HandlersThatChangeTheListWhileCalledAreSafe)
{
    struct Case {
        const char* name;
        std::vector<void (Handlers::*)(int)> handlers;
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        {"removes itself", {&Handlers::A, &Handlers::RemoveSelf, &Handlers::B}, {"A", "R", "B"}, {"A", "B"}},
        {"removes a later one", {&Handlers::A, &Handlers::RemoveC, &Handlers::C, &Handlers::B}, {"A", "-C", "B"}, {"A", "-C", "B"}},
        {"adds one", {&Handlers::AddB, &Handlers::A}, {"+B", "A"}, {"+B", "A", "B"}},
    };
    for (const Case& c : cases) {
        Handlers h;
        MulticastEvent<void(int)> list;
        h.list = &list;
        for (auto m : c.handlers)
            list.Add(Event<void(int)>(&h, m));
        list.Call(0);
        EXPECT_EQ(h.calls, c.first) << c.name;
        h.calls.clear();
        list.Call(0);
        EXPECT_EQ(h.calls, c.second) << c.name;
    }
}

// --- collections ------------------------------------------------------------------------------------
namespace {
class TTestItem : public TCollectionItem {
    RTL_CLASS(TTestItem, TCollectionItem)
    using TCollectionItem::TCollectionItem;
    int Value = 0;
    void Assign(TPersistent* source) override
    {
        auto* s = dynamic_cast<TTestItem*>(source);
        if (!s)
            TCollectionItem::Assign(source);
        else if (s->Value < 0)
            throw EConvertError("refused");
        else
            Value = s->Value;
    }
};

class TTestCollection : public TCollection {
    RTL_CLASS(TTestCollection, TCollection)
    TTestCollection() : TCollection(TCollectionItemClass::Of<TTestItem>()) {}
    std::vector<std::string> log;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override
    {
        static const char* names[] = {"added", "extracting", "deleting"};
        log.push_back(std::string(names[action]) + " " + std::to_string(item->ID()));
    }
    void Update(TCollectionItem* item) override { log.push_back(item ? "update " + std::to_string(item->ID()) : "update all"); }
};
} // namespace

TEST(RtlCollection, NotificationsAndUpdateBrackets)
{
    TTestCollection c;
    c.Add();
    c.Add();
    c.BeginUpdate();
    c.Add();
    c.EndUpdate();
    std::vector<std::string> expected = {"added 0", "update all", "added 1", "update all", "added 2", "update all"};
    EXPECT_EQ(c.log, expected);

    c.log.clear();
    c.Delete(0);
    expected = {"deleting 0", "extracting 0", "update all"};
    EXPECT_EQ(c.log, expected);
    EXPECT_EQ(c.Items(0)->ID(), 1);
    EXPECT_EQ(c.FindItemID(2), c.Items(1));
    EXPECT_EQ(c.Items(1)->GetNamePath(), "TTestCollection[1]");

    TTestCollection copy;
    static_cast<TTestItem*>(c.Items(1))->Value = 7;
    copy.Assign(&c);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(copy.Items(1))->Value, 7);
    TPersistent unrelated;
    EXPECT_THROW(copy.Assign(&unrelated), EConvertError);
}

// Items leave from anywhere: clearing frees the last first with one update at the end, an item
// freed from the middle leaves its neighbours in order, and each is told once.
TEST(RtlCollection, ClearingAndFreeingKeepTheOrderAndTheNotices)
{
    TTestCollection c;
    for (int i = 0; i < 5; ++i)
        c.Add();
    c.log.clear();
    c.Items(2)->Free();
    c.Delete(0);
    EXPECT_EQ(c.log, (std::vector<std::string>{"extracting 2", "update all", "deleting 0", "extracting 0", "update all"}));
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Items(0)->ID(), 1);
    EXPECT_EQ(c.Items(2)->ID(), 4);
    EXPECT_EQ(c.Items(2)->Index(), 2);
    c.log.clear();
    c.Clear();
    EXPECT_EQ(c.log, (std::vector<std::string>{"extracting 4", "extracting 3", "extracting 1", "update all"}));
    EXPECT_EQ(c.Count(), 0);
}

// A list's change that fails part way still ends its update: the count of open updates comes back
// to nought, the observers are told once that the list changed (what it holds now is what they
// read), and the next change is told at once. The collection's Assign of an item that refuses,
// and the string lists' changes made inside an update.
TEST(RtlCollection, AChangeThatFailsPartWayEndsItsUpdateAndTellsTheChange)
{
    TTestCollection source, c;
    for (int v : {1, -1, 3})
        static_cast<TTestItem*>(source.Add())->Value = v;
    c.Add();
    c.log.clear();
    EXPECT_THROW(c.Assign(&source), EConvertError);
    EXPECT_EQ(c.UpdateCount(), 0);
    EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "update all"), 1);
    EXPECT_EQ(c.log.back(), "update all");
    ASSERT_GE(c.Count(), 1);
    EXPECT_EQ(static_cast<TTestItem*>(c.Items(0))->Value, 1);
    c.log.clear();
    c.Add();
    EXPECT_EQ(c.log.back(), "update all");

    // A string list refused part way: a duplicate in a sorted list that allows none, a line moved
    // in a sorted list (refused before it leaves its place) or past the end.
    TStringList from;
    for (const char* s : {"b", "a", "b"})
        from.Add(s);
    const struct {
        const char* name;
        bool sorted;
        std::function<void(TStringList&)> change;
        const char* after;
    } cases[] = {
        {"Assign", true, [&](TStringList& l) { l.Assign(&from); }, "a\r\nb\r\n"},
        {"AddStrings", true, [&](TStringList& l) { l.AddStrings(&from); }, "a\r\nb\r\ny\r\nz\r\n"},
        {"SetText", true, [](TStringList& l) { l.SetText("b\r\na\r\nb"); }, "a\r\nb\r\n"},
        {"Move sorted", true, [](TStringList& l) { l.Move(1, 0); }, "y\r\nz\r\n"},
        {"Move past the end", false, [](TStringList& l) { l.Move(0, 2); }, "z\r\ny\r\n"},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetSorted(c.sorted);
        list.Duplicates = dupError;
        list.Add("z");
        list.Add("y");
        int changing = 0, changed = 0;
        list.OnChanging = [&](TObject*) { ++changing; };
        list.OnChange = [&](TObject*) { ++changed; };
        EXPECT_THROW(c.change(list), EStringListError) << c.name;
        EXPECT_EQ(list.UpdateCount(), 0) << c.name;
        EXPECT_EQ(changing, changed) << c.name;
        EXPECT_LE(changed, 1) << c.name;
        EXPECT_EQ(list.Text(), c.after) << c.name;
        const int before = changed;
        list.Add("c");
        EXPECT_EQ(changed, before + 1) << c.name;
    }
}
