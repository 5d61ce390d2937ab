// A control freed while the program dispatches (a handler of its key, click, timer, paste, drag,
// or a handler the program's own code called outside any event) withdraws at once: it leaves its
// parent and owner, its window goes, its token expires, it takes no further part in a drag and
// fires nothing; its memory and the rest of its destruction wait until the program is back in its
// event loop. Freed outside any dispatch it goes at once.
#include "VclTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Counts its destructions, so a test sees when the memory went.
template <class Base>
class Counted : public Base {
public:
    Counted(rtl::TComponent* owner, int& destroyed) : Base(owner), destroyed_(destroyed) {}
    ~Counted() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Notes its destruction in a shared log, so a test sees the order.
template <class Base>
class Logged : public Base {
public:
    Logged(rtl::TComponent* owner, std::vector<std::string>& log, std::string name)
        : Base(owner), log_(log), name_(std::move(name))
    {
    }
    ~Logged() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// What the code that freed a control sees of it right after the Free.
struct Withdrawn {
    bool seen = false;
    bool pending = false, going = false, parentless = false, unfound = false, tokenExpired = false,
         windowless = false, destroying = false;
    int destroyedThen = -1;

    void Take(TControl* c, rtl::TComponent* owner, const std::string& name, const vcl::Alive& token, int destroyed)
    {
        seen = true;
        pending = rtl::FreePending(c);
        going = c->Going();
        parentless = c->Parent() == nullptr;
        unfound = owner->FindComponent(name) == nullptr;
        tokenExpired = !token;
        auto* w = dynamic_cast<TWinControl*>(c);
        windowless = !w || !w->HandleAllocated();
        destroying = c->ComponentState().Contains(rtl::csDestroying);
        destroyedThen = destroyed;
    }
    void Expect() const
    {
        ASSERT_TRUE(seen);
        EXPECT_TRUE(pending);
        EXPECT_TRUE(going);
        EXPECT_TRUE(parentless);
        EXPECT_TRUE(unfound);
        EXPECT_TRUE(tokenExpired);
        EXPECT_TRUE(windowless);
        EXPECT_TRUE(destroying);
        EXPECT_EQ(destroyedThen, 0);
    }
};

class VclDeferredReleaseTest : public ::testing::Test, public VclFixture {
public: // the case tables reach the fixture through a reference
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 320, 240);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 200, 120, 24);
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        form->Free();
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
    }
    template <class C>
    C* Make(const char* name, TRect r)
    {
        auto* c = new Counted<C>(form, destroyed);
        c->SetName(name);
        c->SetParent(form);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        return c;
    }
    TForm* owner = nullptr;
    // A handler that frees `c` and notes what the code after the Free sees.
    std::function<void()> FreeAndLook(TControl* c)
    {
        const std::string name = c->Name();
        const vcl::Alive token(c);
        return [this, c, name, token] {
            if (seen.seen)
                return;
            c->Free();
            seen.Take(c, form, name, token, destroyed);
        };
    }
    // The form goes on: the other field takes the focus and typed keys.
    void ExpectTheFormWorks()
    {
        ASSERT_TRUE(Activate(form));
        other->SetFocus();
        QTest::keyClicks(other->Peer(), "ok");
        EXPECT_EQ(other->Text(), "ok");
    }
    TForm* form = nullptr;
    TEdit* other = nullptr;
    int destroyed = 0;
    Withdrawn seen;
};

TEST_F(VclDeferredReleaseTest, AHandlerFreeingItsControlWithdrawsItAndItGoesWhenTheDispatchEnds)
{
    struct Road {
        const char* how;
        // Builds the control, hooks the handler and acts as the user does.
        std::function<void(VclDeferredReleaseTest&)> act;
    };
    const Road roads[] = {
        {"a key", [](VclDeferredReleaseTest& t) {
             auto* e = t.Make<TEdit>("Doomed", {10, 10, 130, 34});
             const auto free = t.FreeAndLook(e);
             e->OnKeyDown = [free](rtl::TObject*, std::uint16_t&, TShiftState) { free(); };
             e->SetFocus();
             QTest::keyClick(e->Peer(), Qt::Key_A);
         }},
        {"a click", [](VclDeferredReleaseTest& t) {
             auto* b = t.Make<TButton>("Doomed", {10, 10, 90, 34});
             const auto free = t.FreeAndLook(b);
             b->OnClick = [free](rtl::TObject*) { free(); };
             QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"a paste by Ctrl+V (the edit goes on after its change)", [](VclDeferredReleaseTest& t) {
             auto* e = t.Make<TEdit>("Doomed", {10, 10, 130, 34});
             const auto free = t.FreeAndLook(e);
             e->OnChange = [free](rtl::TObject*) { free(); };
             e->SetFocus();
             Clipboard()->SetAsText("粘贴");
             QTest::keyClick(e->Peer(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"a timer of the form", [](VclDeferredReleaseTest& t) {
             auto* e = t.Make<TEdit>("Doomed", {10, 10, 130, 34});
             auto* timer = new TTimer(t.form);
             timer->SetInterval(10);
             const auto free = t.FreeAndLook(e);
             timer->SetOnTimer([free, timer](rtl::TObject*) {
                 timer->SetEnabled(false);
                 free();
             });
             SpinUntil([&t] { return t.seen.seen; });
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.how);
        seen = {};
        destroyed = 0;
        road.act(*this);
        SpinUntil([this] { return seen.seen; });
        seen.Expect();
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectTheFormWorks();
        other->SetText("");
    }
}

TEST_F(VclDeferredReleaseTest, OutsideAnyDispatchFreeIsImmediate)
{
    auto* e = Make<TEdit>("Doomed", {10, 10, 130, 34});
    EXPECT_FALSE(rtl::Dispatching());
    e->Free();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    EXPECT_EQ(form->FindComponent("Doomed"), nullptr);
}

// The rest of the dispatch meets an inert control: its events fire nothing, messages posted to
// it never arrive, it never shows again; a second Free of it does nothing.
TEST_F(VclDeferredReleaseTest, TheRestOfTheDispatchMeetsAnInertControl)
{
    auto* b = Make<TButton>("Doomed", {10, 10, 90, 34});
    int clicks = 0, downs = 0;
    b->OnMouseDown = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    b->OnClick = [&, b](rtl::TObject*) {
        if (++clicks > 1)
            return;
        b->Free();
        b->Free();
        b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        b->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
        vcl::PostMessage(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        b->Show();
        EXPECT_FALSE(b->Showing());
        EXPECT_EQ(destroyed, 0);
    };
    QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(destroyed, 1);
    ExpectTheFormWorks();
}

// Owners and parents: what a withdrawn form owns stops at once and goes with it; a child freed,
// then its parent, go in that order; nothing is destroyed twice.
TEST_F(VclDeferredReleaseTest, OwnedAndParentedControlsGoInOrder)
{
    auto* doomed = new Counted<TForm>(nullptr, destroyed);
    doomed->SetBounds(400, 40, 200, 120);
    auto* panel = new Counted<TPanel>(doomed, destroyed);
    panel->SetParent(doomed);
    panel->SetBounds(0, 0, 200, 100);
    auto* edit = new Counted<TEdit>(doomed, destroyed);
    edit->SetParent(panel);
    edit->SetBounds(10, 10, 100, 24);
    auto* timer = new TTimer(doomed);
    int ticks = 0;
    timer->SetInterval(5);
    timer->SetOnTimer([&](rtl::TObject*) { ++ticks; });
    doomed->Show();
    const vcl::Alive editAlive(edit);
    auto* button = Make<TButton>("Go", {10, 10, 90, 34});
    button->OnClick = [&](rtl::TObject*) {
        edit->Free();
        panel->Free();
        doomed->Free();
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(!editAlive);
        for (int i = 0; i < Screen->FormCount(); ++i)
            EXPECT_NE(Screen->Forms(i), doomed);
        EXPECT_FALSE(doomed->HandleAllocated());
        const int before = ticks;
        Settle();
        EXPECT_EQ(ticks, before);   // its timer stopped with it
    };
    ASSERT_TRUE(Activate(form));
    QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    SpinUntil([this] { return destroyed == 3; });
    EXPECT_EQ(destroyed, 3);
    ExpectTheFormWorks();
}

// A handler that the program's own code fires outside any event (a text or a state it sets, a
// click it asks for, a message it sends) frees the control: the call returns over a whole, inert
// control, which goes once the program is back in its event loop. No dispatch runs after the call,
// so what the program frees next goes at once.
TEST_F(VclDeferredReleaseTest, AHandlerThatTheProgramsOwnCallFiresFreesItsControl)
{
    struct Road {
        const char* how;
        // Builds the control with a handler that frees it (`free`) and makes the call.
        std::function<void(VclDeferredReleaseTest&, const std::function<void()>& free)> call;
    };
    const Road roads[] = {
        {"an edit's text set (OnChange)", [](VclDeferredReleaseTest& t, const std::function<void()>& free) {
             auto* e = t.Make<TEdit>("Doomed", {10, 10, 130, 34});
             e->OnChange = [free](rtl::TObject*) { free(); };
             e->SetText("新值");
         }},
        {"a check box checked (OnClick)", [](VclDeferredReleaseTest& t, const std::function<void()>& free) {
             auto* c = t.Make<TCheckBox>("Doomed", {10, 10, 130, 34});
             c->OnClick = [free](rtl::TObject*) { free(); };
             c->SetChecked(true);
         }},
        {"a button's Click", [](VclDeferredReleaseTest& t, const std::function<void()>& free) {
             auto* b = t.Make<TButton>("Doomed", {10, 10, 90, 34});
             b->OnClick = [free](rtl::TObject*) { free(); };
             b->Click();
         }},
        {"a paste sent as a message (OnChange)", [](VclDeferredReleaseTest& t, const std::function<void()>& free) {
             auto* e = t.Make<TEdit>("Doomed", {10, 10, 130, 34});
             e->OnChange = [free](rtl::TObject*) { free(); };
             Clipboard()->SetAsText("粘贴");
             vcl::SendMessage(e->Handle(), WM_PASTE, 0, 0);
         }},
        {"an item measured as the program fills an owner-drawn list (OnMeasureItem)",
         [](VclDeferredReleaseTest& t, const std::function<void()>& free) {
             auto* l = t.Make<TListBox>("Doomed", {10, 10, 130, 80});
             l->SetStyle(lbOwnerDrawVariable);
             l->OnMeasureItem = [free](TWinControl*, int, int& height) {
                 height = 18;
                 free();
             };
             l->Items()->Add("一");
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.how);
        destroyed = 0;
        TControl* doomed = nullptr;
        int destroyedAtFree = -1;
        road.call(*this, [&] {
            if (doomed || !(doomed = dynamic_cast<TControl*>(form->FindComponent("Doomed"))))
                return;
            doomed->Free();
            destroyedAtFree = destroyed;
        });
        ASSERT_NE(doomed, nullptr);
        EXPECT_EQ(destroyedAtFree, 0);
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(rtl::FreePending(doomed));
        EXPECT_FALSE(rtl::Dispatching());
        auto* next = Make<TEdit>("Next", {10, 100, 130, 124});
        next->Free();
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(SpinUntil([this] { return destroyed == 2; }));
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectTheFormWorks();
        other->SetText("");
    }
}

// A host with no event loop of its own, that has the application handle what waits
// (Application->ProcessMessages) from its own code between its calls: what a handler freed goes
// on one of those turns, not only when the program ends.
TEST_F(VclDeferredReleaseTest, AHostThatPumpsWithProcessMessagesSeesWhatWasFreedGo)
{
    destroyed = 0;
    auto* e = Make<TEdit>("Doomed", {10, 10, 130, 34});
    e->OnChange = [e](rtl::TObject*) { e->Free(); };
    ASSERT_FALSE(rtl::Dispatching());
    e->SetText("新值");
    ASSERT_TRUE(rtl::FreePending(e));
    int turns = 0;
    while (destroyed == 0 && turns < 100) {
        Application->ProcessMessages();
        ++turns;
    }
    EXPECT_EQ(destroyed, 1) << "after " << turns << " turns of ProcessMessages the freed field still waits";
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
}

// The roads by which a form of the program's is freed: by its user, a click, the program outside
// any event, a timer, a click that frees the form that owns it, a worker's synchronized call, its
// own modal run.
struct FormRoad {
    const char* how;
    std::function<void(VclDeferredReleaseTest&, TForm*)> free;
};
constexpr const char* kFreedWithItsOwner = "a click frees the form that owns it";

const std::vector<FormRoad>& FormRoads()
{
    static const std::vector<FormRoad> roads = {
        {"the user closes it and OnClose frees it", [](VclDeferredReleaseTest&, TForm* f) {
             f->OnClose = [](rtl::TObject*, TCloseAction& action) { action = caFree; };
             f->Peer()->close();
         }},
        {"a click on it frees it", [](VclDeferredReleaseTest&, TForm* f) {
             auto* b = new TButton(f);
             b->SetParent(f);
             b->SetBounds(10, 50, 90, 30);
             b->OnClick = [f](rtl::TObject*) { f->Free(); };
             QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"the program frees it outside any event", [](VclDeferredReleaseTest&, TForm* f) { f->Free(); }},
        {"a timer frees it", [](VclDeferredReleaseTest&, TForm* f) {
             auto* timer = new TTimer(f);
             timer->SetInterval(1);
             timer->SetOnTimer([f](rtl::TObject*) { f->Free(); });
         }},
        {kFreedWithItsOwner, [](VclDeferredReleaseTest& t, TForm*) {
             auto* b = new TButton(t.owner);
             b->SetParent(t.owner);
             b->SetBounds(10, 50, 90, 30);
             TForm* owner = t.owner;
             b->OnClick = [owner](rtl::TObject*) { owner->Free(); };
             ASSERT_TRUE(Activate(t.owner));
             QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"a worker thread's synchronized call frees it", [](VclDeferredReleaseTest&, TForm* f) {
             struct Worker : rtl::TThread {
                 explicit Worker(TForm* f) : rtl::TThread(true), form(f) {}
                 void Execute() override { Synchronize([this] { form->Free(); }); }
                 TForm* form;
             } worker(f);
             worker.Start();
             EXPECT_TRUE(SpinUntil([&worker] { return worker.Finished(); })) << "the worker's call never ran";
             worker.WaitFor();
         }},
        {"the program releases it outside any event", [](VclDeferredReleaseTest&, TForm* f) { f->Release(); }},
        {"a click on another form releases it", [](VclDeferredReleaseTest& t, TForm* f) {
             auto* b = new TButton(t.owner);
             b->SetParent(t.owner);
             b->SetBounds(10, 50, 90, 30);
             b->OnClick = [f](rtl::TObject*) { f->Release(); };
             ASSERT_TRUE(Activate(t.owner));
             QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"its modal run closes it and OnClose frees it", [](VclDeferredReleaseTest&, TForm* f) {
             f->OnClose = [](rtl::TObject*, TCloseAction& action) { action = caFree; };
             f->Hide();
             testmodal::TModalAnswer answer("the form whose teardown raises", [f] { f->Close(); });
             f->ShowModal();
         }},
    };
    return roads;
}

// A form whose OnDestroy raises (the settings it saves could not be written), freed by each road:
// the failure reaches the application's handler as any handler's does, and the teardown goes on in
// order: the field the form owns goes while the form is whole, before it.
TEST_F(VclDeferredReleaseTest, AFormWhoseOnDestroyRaisesIsTornDownInOrderAndTheFailureIsTold)
{
    for (const FormRoad& road : FormRoads()) {
        SCOPED_TRACE(road.how);
        std::vector<std::string> order, told;
        // The form that owns the doomed one on the road that frees it with its owner.
        owner = new TForm(nullptr);
        owner->SetBounds(40, 300, 200, 120);
        const vcl::Alive ownerAlive(owner);
        auto* doomed = new Logged<TForm>(road.how == std::string(kFreedWithItsOwner) ? owner : nullptr, order, "form");
        doomed->SetBounds(400, 40, 200, 120);
        auto* field = new Logged<TEdit>(doomed, order, "field");
        field->SetParent(doomed);
        field->SetBounds(10, 10, 100, 24);
        doomed->OnDestroy = [](rtl::TObject*) { throw rtl::Exception("设置无法保存"); };
        Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
        ASSERT_TRUE(Activate(doomed));
        road.free(*this, doomed);
        EXPECT_TRUE(SpinUntil([&] { return order.size() == 2; }));
        EXPECT_EQ(order, (std::vector<std::string>{"field", "form"}));
        EXPECT_EQ(told, std::vector<std::string>{"设置无法保存"});
        Application->OnException = nullptr;
        if (ownerAlive)
            owner->Free();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    }
    ExpectTheFormWorks();
}

// The teardown of a class of the program's that saves something as it goes and raises when it
// cannot: before it called its base's teardown, or after it.
template <class BaseTeardown>
void RaiseAroundBaseTeardown(bool beforeItsBase, const char* message, BaseTeardown base)
{
    if (!beforeItsBase)
        base();
    throw rtl::Exception(message);
}

// A form class of the program's whose own BeforeDestruction saves its settings and raises when
// they cannot be written: before it called the form's teardown, or after it.
class SavesOnItsEnd : public Logged<TForm> {
public:
    SavesOnItsEnd(rtl::TComponent* owner, std::vector<std::string>& log, bool beforeItsBase)
        : Logged<TForm>(owner, log, "form"), beforeItsBase_(beforeItsBase)
    {
    }
    void BeforeDestruction() override
    {
        RaiseAroundBaseTeardown(beforeItsBase_, "设置无法保存", [this] { TForm::BeforeDestruction(); });
    }

private:
    bool beforeItsBase_;
};

// That form, freed by each road: the failure is told once, and the form's own teardown runs all
// the same, whole and once: its OnDestroy is heard once, the field it owns goes while the form
// stands, before it, and the screen no longer lists it.
TEST_F(VclDeferredReleaseTest, AFormWhoseOwnBeforeDestructionRaisesGoesWholeByEveryRoad)
{
    for (const bool beforeItsBase : {true, false})
        for (const FormRoad& road : FormRoads()) {
            SCOPED_TRACE(std::string(road.how) + (beforeItsBase ? ", raising before the form's teardown" : ", raising after it"));
            std::vector<std::string> order, told;
            owner = new TForm(nullptr);
            owner->SetBounds(40, 300, 200, 120);
            const vcl::Alive ownerAlive(owner);
            auto* doomed = new SavesOnItsEnd(road.how == std::string(kFreedWithItsOwner) ? owner : nullptr, order, beforeItsBase);
            doomed->SetBounds(400, 40, 200, 120);
            auto* field = new Logged<TEdit>(doomed, order, "field");
            field->SetParent(doomed);
            field->SetBounds(10, 10, 100, 24);
            doomed->OnDestroy = [&order](rtl::TObject*) { order.push_back("OnDestroy"); };
            Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
            ASSERT_TRUE(Activate(doomed));
            road.free(*this, doomed);
            EXPECT_TRUE(SpinUntil([&] { return order.size() >= 3; })) << "the form never went";
            EXPECT_EQ(order, (std::vector<std::string>{"OnDestroy", "field", "form"}));
            EXPECT_EQ(told, std::vector<std::string>{"设置无法保存"});
            for (int i = 0; i < Screen->FormCount(); ++i) {
                EXPECT_NE(Screen->Forms(i), doomed) << "the screen still lists the form";
            }
            Application->OnException = nullptr;
            if (ownerAlive)
                owner->Free();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            if (HasFatalFailure())
                return;
        }
    ExpectTheFormWorks();
}

// Components of the program's that save something as they go, each noting its teardown and its
// end: a class of ours with a teardown of its own, a class of the program's derived from it with a
// meta of its own, whose override raises before it calls its base or after, and one without a
// meta whose override raises before its base.
std::vector<std::string>* componentLog = nullptr;

class TKeepsParts : public rtl::TComponent {
    RTL_CLASS(TKeepsParts, rtl::TComponent)
    explicit TKeepsParts(rtl::TComponent* owner) : rtl::TComponent(owner) {}
    ~TKeepsParts() override { componentLog->push_back("destroyed"); }
    void BeforeDestruction() override
    {
        componentLog->push_back("its teardown");
        rtl::TComponent::BeforeDestruction();
    }
};

class TSavesParts : public TKeepsParts {
    RTL_CLASS(TSavesParts, TKeepsParts)
    TSavesParts(rtl::TComponent* owner, bool beforeItsBase) : TKeepsParts(owner), beforeItsBase_(beforeItsBase) {}
    void BeforeDestruction() override
    {
        RaiseAroundBaseTeardown(beforeItsBase_, "无法保存", [this] { TKeepsParts::BeforeDestruction(); });
    }

private:
    bool beforeItsBase_;
};

class SavesPartsWithoutAMeta : public TKeepsParts {
public:
    using TKeepsParts::TKeepsParts;
    void BeforeDestruction() override { throw rtl::Exception("无法保存"); }
};

class TNotedPart : public rtl::TComponent {
    RTL_CLASS(TNotedPart, rtl::TComponent)
    explicit TNotedPart(rtl::TComponent* owner) : rtl::TComponent(owner) {}
    ~TNotedPart() override { componentLog->push_back("part destroyed"); }
};

// Such a component, freed or deleted: the failure is told once, and the teardown of the classes
// below the override that raised runs once, while the component is whole: its part goes before it.
TEST_F(VclDeferredReleaseTest, AComponentWhoseOwnBeforeDestructionRaisesHasTheTeardownBelowItRunOnce)
{
    const struct {
        const char* what;
        std::function<rtl::TComponent*()> make;
    } kinds[] = {
        {"a class with a meta raising before its base", [] { return new TSavesParts(nullptr, true); }},
        {"a class with a meta raising after its base", [] { return new TSavesParts(nullptr, false); }},
        {"a class without a meta raising before its base", [] { return new SavesPartsWithoutAMeta(nullptr); }},
    };
    std::vector<std::string> log, told;
    componentLog = &log;
    Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
    for (const auto& kind : kinds)
        for (const bool byDelete : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (byDelete ? ", deleted" : ", freed"));
            log.clear();
            told.clear();
            rtl::TComponent* c = kind.make();
            new TNotedPart(c);
            if (byDelete)
                delete c;
            else
                c->Free();
            EXPECT_EQ(log, (std::vector<std::string>{"its teardown", "part destroyed", "destroyed"}));
            EXPECT_EQ(told, std::vector<std::string>{"无法保存"});
        }
    Application->OnException = nullptr;
    componentLog = nullptr;
}

// A thread of the program's whose own BeforeDestruction raises before its base (it saves what it
// gathered first): it is still told to stop and waited for before its class's members go.
class SavesAsItStops : public rtl::TThread {
public:
    SavesAsItStops() : rtl::TThread(true) {}
    ~SavesAsItStops() override { componentLog->push_back(Finished() ? "destroyed after its run" : "destroyed while it ran"); }
    void BeforeDestruction() override { throw rtl::Exception("无法保存"); }
    std::atomic<bool> running{false};

protected:
    void Execute() override
    {
        running = true;
        while (!Terminated()) {
            readings_.push_back(int(readings_.size()));
            if (readings_.size() > 64)
                readings_.clear();
            std::this_thread::yield();
        }
    }

private:
    std::vector<int> readings_;
};

TEST_F(VclDeferredReleaseTest, AThreadWhoseOwnBeforeDestructionRaisesIsWaitedForAllTheSame)
{
    std::vector<std::string> log, told;
    componentLog = &log;
    Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
    auto* thread = new SavesAsItStops;
    thread->Start();
    EXPECT_TRUE(SpinUntil([thread] { return bool(thread->running); })) << "the thread never ran";
    thread->Free();
    EXPECT_EQ(log, std::vector<std::string>{"destroyed after its run"});
    EXPECT_EQ(told, std::vector<std::string>{"无法保存"});
    Application->OnException = nullptr;
    componentLog = nullptr;
}

// Two forms freed in one click, each with an OnDestroy that raises: each failure is told, and each
// form goes whole after its own field, in the order they were freed.
TEST_F(VclDeferredReleaseTest, TwoFormsWhoseOnDestroyRaisesFreedInOneClickAreEachToldAndTornDown)
{
    std::vector<std::string> order, told;
    TForm* doomed[2];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        doomed[i] = new Logged<TForm>(nullptr, order, "form " + n);
        doomed[i]->SetBounds(400, 40 + 150 * i, 200, 120);
        auto* field = new Logged<TEdit>(doomed[i], order, "field " + n);
        field->SetParent(doomed[i]);
        field->SetBounds(10, 10, 100, 24);
        doomed[i]->OnDestroy = [n](rtl::TObject*) { throw rtl::Exception("设置无法保存 " + n); };
        doomed[i]->Show();
    }
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetBounds(10, 150, 90, 30);
    b->OnClick = [&doomed](rtl::TObject*) {
        doomed[0]->Free();
        doomed[1]->Free();
    };
    Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
    ASSERT_TRUE(Activate(form));
    QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(SpinUntil([&] { return order.size() == 4; }));
    Application->OnException = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"field 1", "form 1", "field 2", "form 2"}));
    EXPECT_EQ(told, (std::vector<std::string>{"设置无法保存 1", "设置无法保存 2"}));
    b->Free();
    ExpectTheFormWorks();
}

// A form freed inside a modal loop goes once the program is back in its event loop: after the
// modal run when the program's own code opened it, after the click when a click handler did.
TEST_F(VclDeferredReleaseTest, FreedInsideAModalLoop)
{
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(60, 300, 200, 100);
    auto* doomed = new Counted<TForm>(nullptr, destroyed);
    doomed->SetBounds(400, 40, 200, 120);
    doomed->Show();
    int destroyedInLoop = -1;
    // The form is freed in the dialog's loop; a later turn of that loop looks whether it went.
    const auto freeInTheLoop = [&](testmodal::TModalAnswer& answer) {
        answer.WhenShown()
            .Then([&] { doomed->Free(); })
            .Then([&] {
                destroyedInLoop = destroyed;
                dialog->SetModalResult(mrOk);
            });
    };
    {
        testmodal::TModalAnswer answer("the dialog a form is freed in");
        freeInTheLoop(answer);
        EXPECT_EQ(dialog->ShowModal(), mrOk);
    }
    EXPECT_EQ(destroyedInLoop, 0);
    EXPECT_TRUE(SpinUntil([this] { return destroyed == 1; }));
    dialog->Free();

    // Opened by a click: the freed form waits for the click to end.
    destroyed = 0;
    destroyedInLoop = -1;
    doomed = new Counted<TForm>(nullptr, destroyed);
    doomed->SetBounds(400, 40, 200, 120);
    doomed->Show();
    dialog = new TForm(nullptr);
    dialog->SetBounds(60, 300, 200, 100);
    auto* button = Make<TButton>("Open", {10, 10, 90, 34});
    int destroyedAfterLoop = -1;
    button->OnClick = [&](rtl::TObject*) {
        dialog->ShowModal();
        destroyedAfterLoop = destroyed;
    };
    ASSERT_TRUE(Activate(form));
    testmodal::TModalAnswer answer("the dialog a click opens, a form freed in it");
    freeInTheLoop(answer);
    QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    SpinUntil([this] { return destroyed == 1; });
    EXPECT_EQ(destroyedInLoop, 0);
    EXPECT_EQ(destroyedAfterLoop, 0);
    EXPECT_EQ(destroyed, 1);
    dialog->Free();
    ExpectTheFormWorks();
}

// What a modal loop's turns made and freed goes at its next turn, though a click's event is under
// way: nothing below the loop holds it. What existed before the loop (a form, a control lent to a
// panel the turn made) still waits for the click, or, not freed, stays whole.
TEST_F(VclDeferredReleaseTest, WhatAModalLoopMadeAndFreedGoesAtItsNextTurn)
{
    int before = 0, made = 0, lent = 0;
    auto* old = new Counted<TForm>(nullptr, before);
    old->SetBounds(400, 40, 200, 120);
    old->Show();
    auto* lentEdit = new Counted<TEdit>(form, lent);
    lentEdit->SetParent(form);
    lentEdit->SetBounds(150, 200, 120, 24);
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(60, 300, 200, 100);
    auto* button = Make<TButton>("Open", {10, 10, 90, 34});
    struct {
        int beforeInLoop = -1, madeInLoop = -1, lentInLoop = -1, beforeAfterLoop = -1;
        bool lentParentless = false;
    } seen;
    button->OnClick = [&](rtl::TObject*) {
        dialog->ShowModal();
        seen.beforeAfterLoop = before;
    };
    ASSERT_TRUE(Activate(form));
    testmodal::TModalAnswer answer("the dialog a click opens, forms made and freed in it");
    TForm* newForm = nullptr;
    TPanel* panel = nullptr;
    answer.WhenShown()
        .Then([&] {
            newForm = new Counted<TForm>(nullptr, made);
            newForm->SetBounds(400, 200, 200, 120);
            newForm->Show();
            panel = new Counted<TPanel>(dialog, made);
            panel->SetParent(dialog);
            panel->SetBounds(0, 0, 150, 60);
            lentEdit->SetParent(panel);
        })
        .Then([&] {
            old->Free();
            panel->Free();
            newForm->Free();
        })
        .Then([&] {
            seen.beforeInLoop = before;
            seen.madeInLoop = made;
            seen.lentInLoop = lent;
            seen.lentParentless = lentEdit->Parent() == nullptr;
            dialog->SetModalResult(mrOk);
        });
    QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    SpinUntil([&] { return before == 1; });
    EXPECT_EQ(seen.madeInLoop, 2) << "the form and the panel made in the loop waited for the click";
    EXPECT_EQ(seen.beforeInLoop, 0) << "the form made before the loop went inside it";
    EXPECT_EQ(seen.beforeAfterLoop, 0) << "the form made before the loop went before the click ended";
    EXPECT_EQ(seen.lentInLoop, 0) << "the control lent to the panel went with it";
    EXPECT_TRUE(seen.lentParentless);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(lent, 0);
    lentEdit->Free();
    dialog->Free();
    ExpectTheFormWorks();
}

// A handler of a child's paint frees the window and then opens a modal box, a loop of its own:
// the child's widget, whose paint goes on after the box, is deleted only once that paint is over.
TEST_F(VclDeferredReleaseTest, AWindowFreedByAPaintThatThenOpensAModalBoxGoesAfterThePaint)
{
    auto* doomed = new Counted<TForm>(nullptr, destroyed);
    doomed->SetBounds(400, 40, 200, 120);
    auto* painted = new TCustomControl(doomed);
    painted->SetParent(doomed);
    painted->SetBounds(0, 0, 200, 100);
    bool boxClosed = false;
    painted->OnPaint = [&](rtl::TObject*) {
        if (rtl::FreePending(doomed) || destroyed > 0)
            return;
        doomed->Free();
        auto* box = new TForm(nullptr);
        box->SetBounds(60, 300, 200, 100);
        const testmodal::TModalAnswer answer("the box the paint opens", [box] { box->SetModalResult(mrOk); });
        boxClosed = box->ShowModal() == mrOk;
        box->Free();
    };
    doomed->Show();
    SpinUntil([&] { return destroyed == 1; });
    EXPECT_TRUE(boxClosed);
    EXPECT_EQ(destroyed, 1);
    ExpectTheFormWorks();
}

// A window owned by another (a tool window or a popup over its form) is a child of the owner's
// widget. The owner freed from a modal box that a click in the owned window opened: the owned
// window's widget, whose click goes on after the box, stays whole, and so does the owned window
// itself, which nobody freed. Freed along with its owner, it goes only once its click is over.
TEST_F(VclDeferredReleaseTest, AnOwnerFreedFromAModalLoopOfItsOwnedWindowLeavesThatWindowWhole)
{
    // The loop the click opens: a form of ours shown modally, or a loop of Qt's own (a Qt message
    // box's), which deletes what was posted for deletion inside it.
    for (const bool qtLoop : {false, true})
    for (const bool ownedFreedToo : {false, true}) {
        SCOPED_TRACE(std::string(qtLoop ? "Qt's loop, " : "modal form, ") +
                     (ownedFreedToo ? "owned window freed too" : "owned window kept"));
        destroyed = 0;
        auto* owner = new Counted<TForm>(nullptr, destroyed);
        owner->SetBounds(400, 40, 200, 120);
        owner->Show();
        auto* owned = new Counted<OwnedToolForm>(owner, destroyed);
        owned->SetBounds(420, 200, 160, 80);
        auto* button = new TButton(owned);
        button->SetParent(owned);
        button->SetBounds(10, 10, 90, 30);
        owned->Show();
        auto* sibling = new OwnedToolForm(owner);   // a second window of the owner's, nobody frees it
        sibling->SetBounds(420, 300, 100, 40);
        sibling->Show();
        auto* box = new TForm(nullptr);
        box->SetBounds(60, 300, 200, 100);
        QEventLoop loop;
        // The owner freed in the loop the click opens; a later turn of it ends it.
        testmodal::TModalAnswer answer(qtLoop ? "Qt's loop the click opens" : "the box the click opens");
        if (qtLoop)
            answer.Loop([&] { return loop.isRunning(); }, [&] { loop.quit(); });
        answer.WhenShown()
            .Then([&] {
                owner->Free();
                if (ownedFreedToo)
                    owned->Free();
            })
            .Then([&] {
                box->SetModalResult(mrOk);
                loop.quit();
            });
        bool clickEnded = false;
        button->OnClick = [&](rtl::TObject*) {
            if (qtLoop)
                loop.exec();
            else
                box->ShowModal();
            clickEnded = true;
        };
        QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        const int expected = ownedFreedToo ? 2 : 1;
        SpinUntil([&] { return destroyed == expected; });
        Settle();
        EXPECT_TRUE(clickEnded);
        EXPECT_EQ(destroyed, expected);
        box->Free();
        if (ownedFreedToo) {
            sibling->Free();
            continue;
        }
        // The owned window stands alone now, still shown, and paints.
        ASSERT_TRUE(owned->HandleAllocated());
        EXPECT_TRUE(owned->Showing());
        EXPECT_TRUE(owned->Peer()->isWindow());
        owned->Repaint();
        owned->Free();
        ASSERT_TRUE(sibling->HandleAllocated());
        EXPECT_TRUE(sibling->Showing());
        sibling->Repaint();
        sibling->Free();
    }
    // No widget of a window that went is left waiting for a retry that never comes.
    auto detached = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* peer = dynamic_cast<vcl::TWidgetPeer*>(w); peer && !peer->Control())
                ++n;
        return n;
    };
    EXPECT_TRUE(SpinUntil([&] { return detached() == 0; }));
    ExpectTheFormWorks();
}

// A drag whose source goes ends as a cancel, its source hearing nothing; a target that goes is
// dropped from the drag and nothing is dropped on it.
TEST_F(VclDeferredReleaseTest, ADragLosesItsSourceOrItsTarget)
{
    auto drag = [this](TControl* from, TControl* to) {
        QTest::mousePress(dynamic_cast<TWinControl*>(from)->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        QPointer<QWidget> over = dynamic_cast<TWinControl*>(to)->Peer();
        for (int i = 1; i <= 4 && over; ++i) {
            QTest::mouseMove(over, QPoint(5 * i, 5 * i));
            Settle();
        }
        QTest::mouseRelease(over ? over.data() : form->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
        Settle();
    };
    {
        SCOPED_TRACE("the target frees the source");
        auto* source = Make<TPanel>("Source", {10, 10, 60, 60});
        source->DragMode = dmAutomatic;
        auto* target = Make<TPanel>("Target", {150, 10, 250, 110});
        int ends = 0, drops = 0;
        source->OnEndDrag = [&](rtl::TObject*, rtl::TObject*, int, int) { ++ends; };
        target->OnDragOver = [&, source](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
            accept = true;
            if (!rtl::FreePending(source) && destroyed == 0)
                source->Free();
        };
        target->OnDragDrop = [&](rtl::TObject*, rtl::TObject*, int, int) { ++drops; };
        drag(source, target);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(ends, 0);
        EXPECT_EQ(drops, 0);
        target->Free();
    }
    {
        SCOPED_TRACE("the target frees itself");
        destroyed = 0;
        auto* source = Make<TPanel>("Source2", {10, 10, 60, 60});
        source->DragMode = dmAutomatic;
        auto* target = Make<TPanel>("Target2", {150, 10, 250, 110});
        rtl::TObject* endTarget = source;
        int ends = 0;
        source->OnEndDrag = [&](rtl::TObject*, rtl::TObject* t, int, int) {
            ++ends;
            endTarget = t;
        };
        target->OnDragOver = [&, target](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) {
            accept = true;
            target->Free();
        };
        drag(source, target);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(endTarget, nullptr);
        source->Free();
    }
    ExpectTheFormWorks();
}

} // namespace
