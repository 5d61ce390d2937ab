// A look at the queue (a drop-down editor asking whether its popup's show still waits, and taking
// it out, when its edit closes or its window goes) comes while the grid is half-way through a
// call of the program's own (its edit closed, its rows cleared, the edited row hidden, the focus
// moved, its layout changed, its window made again, a new parent, its Free). Nothing of the
// program's runs inside it, nor is anything drawn there: the paint, the program's timer's tick
// and a call its worker thread handed the main thread wait for the call's end, and then find the
// grid whole, or gone.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/Threads.h"
#include "tests/common/LookWaits.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <memory>
#include <functional>

namespace lookahead {

using namespace lifetime;

// Says whether Qt delivered an event posted before a step while the step ran: the step looked at
// the queue.
class PostedEventSeen : public QObject {
public:
    PostedEventSeen() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        seen = true;
        return true;
    }
    bool seen = false;
};

class WhatALookAheadLetsIn : public LifetimeTest {
protected:
    // The grid, named "grid" on the form, with its middle row a combo box being edited whose
    // popup was shown and closed once: its window stays, so the editor looks at the queue for its
    // show when its edit closes or its window goes.
    TcxVerticalGrid* GridEditingADropDown()
    {
        TcxVerticalGrid* grid = ShowGrid();
        grid->SetName("grid");
        TcxEditorRow* b = Row(grid, 1);
        b->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
        static_cast<TcxComboBoxProperties*>(b->Properties()->EditProperties())->SetItems({"one", "two"});
        EditRow(grid, b);
        auto* editor = dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor());
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return grid;
        editor->SetDroppedDown(true);
        EXPECT_TRUE(SpinUntil([editor] { return editor->DroppedDown(); })) << "the popup never showed";
        editor->SetDroppedDown(false);
        Spin();
        EXPECT_TRUE(grid->GetIsEditing());
        EXPECT_TRUE(editor->PopupWindow()->HandleAllocated());
        return grid;
    }

    // The program's timer on the form, due when the step runs (its tick waits in the queue, held
    // by a look of the program's), acting on the grid it finds by name while the step runs. The
    // step is the program's own code outside any event. Answers how many ticks came inside the step and
    // how many of them found the grid.
    struct Inside {
        bool looked = false;
        int ticks = 0, found = 0, drawn = 0;
        // Ticks (or the handed call) that came after the step, acting on the grid if it stands.
        int after = 0;
    };
    // What runs the program's code inside the step: its timer, due, or a call its worker thread
    // handed to the main thread (Synchronize) before the step.
    enum class Source { Timer, Worker };
    class HandingWorker : public rtl::TThread {
    public:
        explicit HandingWorker(std::function<void()> call) : rtl::TThread(true), call_(std::move(call)) {}

    protected:
        void Execute() override { Synchronize(call_); }

    private:
        std::function<void()> call_;
    };
    Inside RunWithATickDue(TcxVerticalGrid* grid, const std::function<void(TcxVerticalGrid*)>& step,
                           const std::function<void(TcxVerticalGrid*)>& tick, Source source = Source::Timer)
    {
        Inside seen;
        bool inside = false;
        grid->OnDrawRowHeader = [&](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo* header, bool&) {
            if (!inside)
                return;
            ++seen.drawn;
            // The row drawn is one of the grid's.
            if (header && header->Row())
                (void)header->Row()->Index();
        };
        bool stepped = false;
        int early = 0;   // ticks before the step: the program's code ran inside the look that waited for the tick
        auto onTick = [&] {
            if (!inside) {
                if (!stepped)
                    ++early;
                else if (seen.after++ == 0) {
                    if (auto* g = dynamic_cast<TcxVerticalGrid*>(form->FindComponent("grid")))
                        tick(g);
                }
                return;
            }
            ++seen.ticks;
            auto* g = dynamic_cast<TcxVerticalGrid*>(form->FindComponent("grid"));
            if (!g)
                return;
            ++seen.found;
            tick(g);
        };
        TTimer* timer = nullptr;
        std::unique_ptr<HandingWorker> worker;
        if (source == Source::Timer) {
            timer = new TTimer(form);
            timer->SetInterval(1);
            timer->SetOnTimer([&onTick](TObject*) { onTick(); });
            timer->SetEnabled(true);
            EXPECT_TRUE(lookwaits::LookUntilATickWaits([&early] { return early > 0; }));
        } else {
            worker = std::make_unique<HandingWorker>(onTick);
            worker->Start();
            EXPECT_TRUE(lookwaits::UntilACallIsHanded());
        }
        grid->Invalidate();
        EXPECT_FALSE(rtl::Dispatching()) << "the program's own code runs inside an event";
        PostedEventSeen posted;
        inside = true;
        step(grid);
        inside = false;
        stepped = true;
        seen.looked = posted.seen;
        if (timer) {
            EXPECT_TRUE(SpinUntil([&seen] { return seen.after > 0; })) << "the program's timer never ticked after the step";
            timer->Free();
        }
        if (worker) {
            EXPECT_TRUE(SpinUntil([&worker] { return worker->Finished(); })) << "the worker's call never ran";
            worker->WaitFor();
        }
        if (auto* g = dynamic_cast<TcxVerticalGrid*>(form->FindComponent("grid"))) {
            g->OnDrawRowHeader = nullptr;
        }
        Spin();
        return seen;
    }

    void FreeWhatTheCaseLeft()
    {
        if (TComponent* g = form->FindComponent("grid"))
            g->Free();
        while (form->ControlCount() > 0)
            form->Controls(0)->Free();
        Spin();
    }

    // What the program's timer does with the grid it finds.
    struct TickAct {
        const char* name;
        std::function<void(TcxVerticalGrid*)> act;
    };
    static std::vector<TickAct> TickActs()
    {
        return {
            {"reads the rows and refreshes a value",
             [](TcxVerticalGrid* g) {
                 for (int i = 0; i < g->Rows()->GetCount(); ++i)
                     (void)g->Rows()->GetRow(i)->Index();
                 if (TcxCustomRow* r = g->GetFocusedRow())
                     (void)r->Index();
                 if (g->Rows()->GetCount() > 0)
                     static_cast<TcxEditorRow*>(g->Rows()->GetRow(0))->Properties()->SetValue(Variant(std::string("t")));
                 g->Update();
             }},
            {"opens an editor on the first row",
             [](TcxVerticalGrid* g) {
                 if (g->Rows()->GetCount() > 0)
                     g->SetFocusedRow(g->Rows()->GetRow(0));
                 g->ShowEdit();
             }},
            {"frees the grid", [](TcxVerticalGrid* g) { g->Free(); }},
            {"changes the edited row's kind",
             [](TcxVerticalGrid* g) {
                 if (g->Rows()->GetCount() > 1)
                     static_cast<TcxEditorRow*>(g->Rows()->GetRow(1))
                         ->Properties()
                         ->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
             }},
            {"frees the edited row",
             [](TcxVerticalGrid* g) {
                 if (g->Rows()->GetCount() > 1)
                     g->Rows()->GetRow(1)->Free();
             }},
            {"closes the edit", [](TcxVerticalGrid* g) { g->HideEdit(); }},
            {"sets the edited row's value",
             [](TcxVerticalGrid* g) {
                 if (g->Rows()->GetCount() > 1)
                     static_cast<TcxEditorRow*>(g->Rows()->GetRow(1))->Properties()->SetValue(Variant(std::string("two")));
             }},
        };
    }
};

// The program's calls whose drop-down editor looks at the queue while the grid stays: the tick
// and the paint wait for the call's end and find the grid whole, whatever the tick does with it.
TEST_F(WhatALookAheadLetsIn, TheProgramsCallsOnALiveGridLetNoTickNorPaintInAndTheTickFindsItWholeAfter)
{
    const struct Step {
        const char* name;
        std::function<void(TcxVerticalGrid*)> step;
    } steps[] = {
        {"the edit closed", [](TcxVerticalGrid* g) { g->HideEdit(); }},
        {"the rows cleared", [](TcxVerticalGrid* g) { g->ClearRows(); }},
        {"the grid's window made again", [](TcxVerticalGrid* g) { g->RecreateWnd(); }},
        {"the edited row hidden", [this](TcxVerticalGrid* g) { Row(g, 1)->SetVisible(false); }},
        {"the focus moved to another row", [this](TcxVerticalGrid* g) { g->SetFocusedRow(Row(g, 0)); }},
        {"the layout changed to bands", [](TcxVerticalGrid* g) { g->SetLayoutStyle(ulsBandsView); }},
    };
    for (const Source source : {Source::Timer, Source::Worker}) {
        for (const TickAct& act : TickActs()) {
            for (const Step& s : steps) {
                SCOPED_TRACE(std::string(s.name) + (source == Source::Timer ? ", the timer " : ", the worker's call ") +
                             act.name);
                TcxVerticalGrid* grid = GridEditingADropDown();
                ASSERT_TRUE(grid->GetIsEditing());
                const Inside seen = RunWithATickDue(grid, s.step, act.act, source);
                EXPECT_TRUE(seen.looked) << "the step no longer looks at the queue: the table tests nothing";
                EXPECT_EQ(seen.ticks, 0) << "the program's code ran inside the step";
                EXPECT_EQ(seen.drawn, 0) << "the grid was drawn inside the step";
                EXPECT_GE(seen.after, 1) << "the program's code never ran after the step";
                FreeWhatTheCaseLeft();
            }
        }
    }
    ExpectTheFormWorks();
}

// The program frees its grid outside any event while a drop-down editor of it holds its popup's
// window: the editor's window goes inside the grid's destructor and looks at the queue. The
// program's timer (or a call its worker thread handed the main thread) ran there once, found the
// grid by name half torn down and opened an editor through a controller already gone (a crash in
// Release). It waits for the Free now and finds no grid.
TEST_F(WhatALookAheadLetsIn, TheProgramsTimerWaitsForItsFreeOfTheGridAndFindsNone)
{
    for (const Source source : {Source::Timer, Source::Worker}) {
        for (const TickAct& act : TickActs()) {
            SCOPED_TRACE(std::string(source == Source::Timer ? "the timer " : "the worker's call ") + act.name);
            TcxVerticalGrid* grid = GridEditingADropDown();
            ASSERT_TRUE(grid->GetIsEditing());
            const Inside seen = RunWithATickDue(grid, [](TcxVerticalGrid* g) { g->Free(); }, act.act, source);
            EXPECT_EQ(seen.ticks, 0) << "the program's code ran inside its Free of the grid";
            EXPECT_EQ(seen.found, 0) << "the program's code found the grid it is freeing";
            EXPECT_EQ(seen.drawn, 0) << "the grid drew itself while it was freed";
            FreeWhatTheCaseLeft();
        }
    }
    ExpectTheFormWorks();
}

// The program moves its grid to a panel outside any event: the old parent takes its window down,
// the drop-down editor's window goes and looks at the queue. The program's timer ticked there
// once and freed the grid inside the form's own removal of it, which then erased a place that was
// gone (ASan: negative-size memmove). It ticks after the move now; the lists stay whole.
TEST_F(WhatALookAheadLetsIn, TheProgramsTimerWaitsForItsCallThatMovesTheGridToAnotherParent)
{
    for (const TickAct& act : TickActs()) {
        SCOPED_TRACE(std::string("the timer ") + act.name);
        TcxVerticalGrid* grid = GridEditingADropDown();
        ASSERT_TRUE(grid->GetIsEditing());
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 350, 250);
        const Inside seen = RunWithATickDue(grid, [panel](TcxVerticalGrid* g) { g->SetParent(panel); }, act.act);
        EXPECT_EQ(seen.ticks, 0) << "the program's timer ticked inside the move";
        EXPECT_GE(seen.after, 1) << "the program's timer never ticked after the move";
        for (int i = 0; i < form->ControlCount(); ++i) {
            EXPECT_NE(form->Controls(i), nullptr);
        }
        FreeWhatTheCaseLeft();
    }
    ExpectTheFormWorks();
}

} // namespace lookahead

namespace lookahead {

// A combo box and an edit on a panel of a second form, beside another panel; the combo's popup
// was shown and closed once, so the combo looks at the queue when its window goes. The program's
// own call (outside any event) takes windows down; its timer, due, ticks inside the call and
// frees or moves a control it finds by name.
class ALooseDropDownsLook : public LifetimeTest {
protected:
    struct Scene {
        TForm* second = nullptr;
        TPanel* panel = nullptr;
        TPanel* other = nullptr;
        TcxComboBox* combo = nullptr;
    };
    using Act = std::function<void(Scene&)>;
    struct Road {
        const char* step;
        Act call;
        const char* tick;
        Act act;
    };
    static TComponent* Find(Scene& s, const char* name) { return s.second ? s.second->FindComponent(name) : nullptr; }
    static void FreeNamed(Scene& s, const char* name)
    {
        if (TComponent* c = Find(s, name))
            c->Free();
    }
    static Act Frees(const char* name)
    {
        return [name](Scene& s) {
            if (std::string(name) == "form") {
                if (TForm* f = std::exchange(s.second, nullptr))
                    f->Free();
            } else {
                FreeNamed(s, name);
            }
        };
    }
    static void MoveTheCombo(Scene& s)
    {
        auto* combo = dynamic_cast<TControl*>(Find(s, "combo"));
        auto* other = dynamic_cast<TWinControl*>(Find(s, "other"));
        if (combo && other)
            combo->SetParent(other);
    }

    Scene Show()
    {
        Scene s;
        s.second = new TForm(nullptr);
        s.second->SetBounds(200, 200, 400, 300);
        s.panel = new TPanel(s.second);
        s.panel->SetName("panel");
        s.panel->SetParent(s.second);
        s.panel->SetBounds(0, 0, 200, 100);
        s.other = new TPanel(s.second);
        s.other->SetName("other");
        s.other->SetParent(s.second);
        s.other->SetBounds(0, 120, 200, 100);
        auto* sibling = new TEdit(s.second);
        sibling->SetName("sibling");
        sibling->SetParent(s.panel);
        sibling->SetBounds(0, 40, 100, 24);
        s.combo = new TcxComboBox(s.second);
        s.combo->SetName("combo");
        s.combo->SetParent(s.panel);
        s.combo->SetBounds(0, 0, 150, 24);
        s.combo->Properties()->SetItems({"one", "two"});
        s.second->Show();
        EXPECT_TRUE(Activate(s.second));
        s.combo->SetFocus();
        Spin();
        s.combo->SetDroppedDown(true);
        EXPECT_TRUE(SpinUntil([&s] { return s.combo->DroppedDown(); })) << "the popup never showed";
        s.combo->SetDroppedDown(false);
        Spin();
        return s;
    }

    // Runs the program's call with its timer's tick waiting; the timer acts once, after the call.
    void Run(const Road& road)
    {
        SCOPED_TRACE(std::string(road.step) + ", the timer " + road.tick);
        Scene s = Show();
        bool inside = false, stepped = false;
        int early = 0, ticks = 0, after = 0;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (inside)
                ++ticks;
            else if (!stepped)
                ++early;
            else if (after++ == 0)
                road.act(s);
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(lookwaits::LookUntilATickWaits([&early] { return early > 0; }));
        ASSERT_FALSE(rtl::Dispatching()) << "the program's own code runs inside an event";
        PostedEventSeen posted;
        inside = true;
        road.call(s);
        inside = false;
        stepped = true;
        EXPECT_TRUE(posted.seen) << "the call no longer looks at the queue: the row tests nothing";
        EXPECT_EQ(ticks, 0) << "the program's timer ticked inside the call";
        EXPECT_TRUE(SpinUntil([&after] { return after > 0; })) << "the program's timer never ticked after the call";
        timer->Free();
        // What stays is whole: every parent's list holds live controls that name it their parent.
        Spin();
        if (s.second) {
            for (const char* name : {"panel", "other"}) {
                if (auto* p = dynamic_cast<TWinControl*>(Find(s, name))) {
                    for (int i = 0; i < p->ControlCount(); ++i) {
                        EXPECT_EQ(p->Controls(i)->Parent(), p) << name;
                    }
                }
            }
            s.second->Free();
        }
        Spin();
    }

    static void FreeTheCombo(Scene& s) { FreeNamed(s, "combo"); }
    static void FreeThePanel(Scene& s) { FreeNamed(s, "panel"); }
    static void FreeTheForm(Scene& s) { Frees("form")(s); }
    static void MoveThePanel(Scene& s) { s.panel->SetParent(s.other); }
};

TEST_F(ALooseDropDownsLook, TheProgramsTimerAfterItsCallsFindsWholeControls)
{
    const Road roads[] = {
        {"the combo freed", FreeTheCombo, "frees the combo", FreeTheCombo},
        {"the combo freed", FreeTheCombo, "frees its panel", Frees("panel")},
        {"the combo freed", FreeTheCombo, "frees the form", Frees("form")},
        {"the combo freed", FreeTheCombo, "moves the combo", MoveTheCombo},
        {"its panel freed", FreeThePanel, "frees the panel", Frees("panel")},
        {"its panel freed", FreeThePanel, "frees the edit beside the combo", Frees("sibling")},
        {"its panel freed", FreeThePanel, "frees the form", Frees("form")},
        {"its form freed", FreeTheForm, "frees the combo", FreeTheCombo},
        {"its form freed", FreeTheForm, "moves the combo", MoveTheCombo},
        {"its form freed", FreeTheForm, "frees the other panel", Frees("other")},
        {"the combo moved", MoveTheCombo, "frees the panel it leaves", Frees("panel")},
        {"the combo moved", MoveTheCombo, "frees the panel it goes to", Frees("other")},
        {"the combo moved", MoveTheCombo, "frees the form", Frees("form")},
        {"the combo's window made again", [](Scene& s) { s.combo->RecreateWnd(); }, "frees the combo", FreeTheCombo},
        {"the combo's window made again", [](Scene& s) { s.combo->RecreateWnd(); }, "moves the combo", MoveTheCombo},
        {"the panel moved", MoveThePanel, "frees the combo", FreeTheCombo},
        {"the panel moved", MoveThePanel, "frees the panel it goes to", Frees("other")},
        {"the panel moved", MoveThePanel, "drops the combo down",
         [](Scene& s) {
             if (auto* c = dynamic_cast<TcxComboBox*>(Find(s, "combo")))
                 c->SetDroppedDown(true);
         }},
    };
    for (const Road& road : roads)
        Run(road);
    ExpectTheFormWorks();
}

// A windowed control leaves its parent (the program moves it, or its parent is being freed and
// lets its children go): the parent takes its window down first, and a drop-down editor's window
// going looks at the queue. The program's timer ticked there once and freed or moved the control
// that was leaving, inside the parent's own removal of it (ASan: negative-size memmove in the
// list's erase). It ticks after the call now; the control leaves once and the lists stay whole.
TEST_F(ALooseDropDownsLook, TheProgramsTimerFreesOrMovesTheControlAParentLetGoAfterwards)
{
    const Road roads[] = {
        {"the combo moved", MoveTheCombo, "frees the combo", FreeTheCombo},
        {"the combo moved", MoveTheCombo, "moves the combo again", MoveTheCombo},
        {"its panel freed", FreeThePanel, "frees the combo", FreeTheCombo},
        {"its panel freed", FreeThePanel, "moves the combo", MoveTheCombo},
        {"its form freed", FreeTheForm, "frees the panel", Frees("panel")},
        {"the panel moved", MoveThePanel, "frees the panel", Frees("panel")},
    };
    for (const Road& road : roads)
        Run(road);
    ExpectTheFormWorks();
}

} // namespace lookahead

namespace lookahead {

// A form with a combo box whose popup window stands is freed, from an event (its release waits
// for the loop) or outside any event (at once): its teardown takes the combo's window down, which
// looks at the queue, and the program's timer ticks there and frees another form whose OnDestroy
// raises (and, in some rows, the first form's OnDestroy raises too). Each failure reaches the
// application's handler once, both forms go, and the program's window takes keys on.
class FormsFreedInsideATeardownsLook : public ALooseDropDownsLook {};

TEST_F(FormsFreedInsideATeardownsLook, RaiseToTheApplicationsHandlerAndGoWhole)
{
    for (const bool fromAnEvent : {false, true}) {
        for (const bool firstRaises : {false, true}) {
            SCOPED_TRACE(std::string(fromAnEvent ? "freed from an event" : "freed outside any event") +
                         (firstRaises ? ", its OnDestroy raising too" : ""));
            std::vector<std::string> told, gone;
            Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
            Scene s = Show();
            s.second->OnDestroy = [&gone, firstRaises](TObject*) {
                gone.push_back("first");
                if (firstRaises)
                    throw rtl::Exception("the first form's OnDestroy failed");
            };
            auto* third = new TForm(nullptr);
            third->SetBounds(500, 100, 200, 100);
            third->OnDestroy = [&gone](TObject*) {
                gone.push_back("third");
                throw rtl::Exception("the third form's OnDestroy failed");
            };
            third->Show();
            Spin();
            int early = 0, ticks = 0;
            auto* timer = new TTimer(nullptr);
            timer->SetInterval(1);
            timer->SetOnTimer([&](TObject*) {
                if (gone.empty())
                    ++early;
                // Once the first form's teardown began (its OnDestroy ran), before its combo went.
                if (gone.size() == 1 && gone[0] == "first" && third && ticks++ == 0)
                    std::exchange(third, nullptr)->Free();
            });
            TForm* first = std::exchange(s.second, nullptr);
            bool lookedInside = false;
            auto free = [first, timer, &lookedInside, &early] {
                timer->SetEnabled(true);
                early = 0;   // the ticks of the loop's turns before (a timer is made running)
                EXPECT_TRUE(lookwaits::LookUntilATickWaits([&early] { return early > 0; }));
                const PostedEventSeen posted;
                first->Free();
                lookedInside = posted.seen;
            };
            if (fromAnEvent) {
                auto* host = new TPanel(form);
                host->SetParent(form);
                host->SetBounds(0, 260, 60, 30);
                Spin();
                host->OnClick = [&free](TObject*) { free(); };
                QTest::mouseClick(host->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            } else {
                free();
                EXPECT_TRUE(lookedInside) << "the form's teardown no longer looks at the queue";
            }
            Spin();
            timer->Free();
            if (third)
                third->Free();
            Spin();
            EXPECT_EQ(ticks, 1) << "the program's timer never freed the other form";
            EXPECT_EQ(std::count(gone.begin(), gone.end(), "first"), 1);
            EXPECT_EQ(std::count(gone.begin(), gone.end(), "third"), 1);
            EXPECT_EQ(std::count(told.begin(), told.end(), "the third form's OnDestroy failed"), 1);
            EXPECT_EQ(std::count(told.begin(), told.end(), "the first form's OnDestroy failed"), firstRaises ? 1 : 0);
            Application->OnException = nullptr;
            while (form->ControlCount() > 0)
                form->Controls(0)->Free();
            Spin();
        }
    }
    ExpectTheFormWorks();
}

} // namespace lookahead

namespace lookahead {

// The filter builder whose list of the host's items (the combo box it opens on a condition's
// item) has dropped down once: the program frees the builder outside any event, or moves it, and
// its timer ticks inside, in the combo's look at the queue, and acts on the builder it finds by
// name.
class AFilterBuildersLook : public LifetimeTest {
protected:
    TcxFilterControl* Builder()
    {
        auto* builder = new TcxFilterControl(form);
        builder->SetName("builder");
        builder->SetParent(form);
        builder->SetBounds(10, 10, 380, 200);
        auto* host = new TcxVirtualVerticalGrid(form);
        host->SetName("host");
        for (const char* caption : {"表号", "读数"}) {
            auto* row = host->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->DataBinding()->SetValueType("String");
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        }
        builder->SetLinkComponent(host);
        builder->HandleNeeded();
        builder->LayoutChanged();
        builder->AddCondition(nullptr);
        builder->SetFocus();
        Spin();
        auto* c = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
        EXPECT_NE(c, nullptr);
        builder->SetFocusedRow(c);
        builder->ProcessHitTest(fhtItem, false);
        Spin();
        EXPECT_TRUE(builder->ComboBox() && builder->ComboBox()->DroppedDown()) << "the item list never dropped down";
        KeyToFocus(Qt::Key_Escape);
        return builder;
    }
    struct Seen {
        bool looked = false;
        int ticks = 0, found = 0;
    };
    Seen Run(const std::function<void(TcxFilterControl*)>& step, const std::function<void(TcxFilterControl*)>& act)
    {
        TcxFilterControl* builder = Builder();
        Seen seen;
        bool inside = false;
        int outside = 0;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (!inside) {
                ++outside;
                return;
            }
            if (seen.ticks++ > 0)
                return;
            if (auto* b = dynamic_cast<TcxFilterControl*>(form->FindComponent("builder"))) {
                ++seen.found;
                act(b);
            }
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(lookwaits::LookUntilATickWaits([&outside] { return outside > 0; }));
        EXPECT_FALSE(rtl::Dispatching()) << "the program's own code runs inside an event";
        PostedEventSeen posted;
        inside = true;
        step(builder);
        inside = false;
        seen.looked = posted.seen;
        timer->Free();
        Spin();
        if (TComponent* b = form->FindComponent("builder"))
            b->Free();
        while (form->ControlCount() > 0)
            form->Controls(0)->Free();
        if (TComponent* h = form->FindComponent("host"))
            h->Free();
        Spin();
        return seen;
    }
    static std::vector<std::pair<const char*, std::function<void(TcxFilterControl*)>>> Acts()
    {
        return {
            {"adds a condition and lays the builder out",
             [](TcxFilterControl* b) {
                 b->AddCondition(nullptr);
                 b->LayoutChanged();
                 b->Update();
             }},
            {"clears the builder", [](TcxFilterControl* b) { b->Clear(); }},
            {"frees the builder", [](TcxFilterControl* b) { b->Free(); }},
        };
    }
};

// The program frees the builder outside any event: the builder's item list goes inside the
// builder's teardown and looks at the queue. The program's timer ticked there once and found the
// builder by name, half torn down, and worked with it. Nothing of the program runs inside the
// Free now.
TEST_F(AFilterBuildersLook, TheProgramsTimerRunsNothingInsideItsFreeOfTheBuilder)
{
    for (const auto& [name, act] : Acts()) {
        SCOPED_TRACE(std::string("the timer ") + name);
        const Seen seen = Run([](TcxFilterControl* b) { b->Free(); }, act);
        EXPECT_TRUE(seen.looked) << "the builder's Free no longer looks at the queue";
        EXPECT_EQ(seen.ticks, 0) << "the program's timer ticked inside its Free of the builder";
        EXPECT_EQ(seen.found, 0) << "the program's timer found the builder it is freeing";
    }
    ExpectTheFormWorks();
}

} // namespace lookahead

namespace lookahead {

// The pointer rests on the grid and the application's hint pause ends while the program frees the
// grid outside any event: the drop-down editor's look at the queue inside the grid's teardown
// let the hint's timer run, which asked the grid being torn down for its hint and showed it over
// the place where the grid was. The pause's end waits for the Free now: nobody is asked, no hint.
TEST_F(WhatALookAheadLetsIn, TheHintsPauseEndingInsideTheGridsFreeShowsNoHintForIt)
{
    TcxVerticalGrid* grid = GridEditingADropDown();
    grid->ShowHint = true;
    grid->Hint = "电表";
    const int oldPause = Application->HintPause;
    Application->HintPause = 1;
    Application->CancelHint();
    const TPoint p{40, 10};
    Fixed().SetCursorPos(grid->ClientToScreen(p));
    QTest::mouseMove(grid->Peer(), QPoint(p.X, p.Y));
    int asked = 0;
    const auto before = grid->WindowProc;
    grid->WindowProc = [&asked, before](TMessage& m) {
        if (m.Msg == CM_HINTSHOW)
            ++asked;
        before(m);
    };
    // The pause ends in a look of the program's: its end waits, and so finds the grid's Free.
    ASSERT_TRUE(Application->HintPausing()) << "the pointer resting on the grid began no hint pause";
    ASSERT_TRUE(lookwaits::LookUntilHeld("the hint's pause", [] { return !Application->HintPausing(); },
                                         [&asked] { return asked > 0; }));
    ASSERT_FALSE(rtl::Dispatching());
    const PostedEventSeen posted;
    grid->Free();
    Application->HintPause = oldPause;
    EXPECT_TRUE(posted.seen) << "the grid's Free no longer looks at the queue";
    EXPECT_EQ(asked, 0) << "the grid was asked for its hint while it was freed";
    Spin();
    EXPECT_FALSE(Application->HintWindow() && Application->HintWindow()->Visible())
        << "a hint stands for the grid that went";
    Application->CancelHint();
    Spin();
}

} // namespace lookahead

namespace lookahead {

// The program changes the styles a drop-down with a standing popup window follows (its
// controller's values, the controller freed, its own values), outside any event: none of these
// takes a window down or looks at the queue, so no code of the program's runs inside them.
TEST_F(ALooseDropDownsLook, StyleChangesRunNothingOfTheProgramInsideThem)
{
    const struct {
        const char* name;
        std::function<void(TcxEditStyleController*, TcxComboBox*)> step;
    } steps[] = {
        {"controller colour", [](TcxEditStyleController* c, TcxComboBox*) { c->Style()->SetColor(clRed); }},
        {"controller border", [](TcxEditStyleController* c, TcxComboBox*) { c->Style()->SetBorderStyle(ebsNone); }},
        {"controller font", [](TcxEditStyleController* c, TcxComboBox*) { c->Style()->GetFont()->SetHeight(-20); }},
        {"controller shadow", [](TcxEditStyleController* c, TcxComboBox*) { c->Style()->SetShadow(true); }},
        {"controller freed", [](TcxEditStyleController* c, TcxComboBox*) { c->Free(); }},
        {"combo's controller unset", [](TcxEditStyleController*, TcxComboBox* b) { b->Style()->SetStyleController(nullptr); }},
        {"combo border", [](TcxEditStyleController*, TcxComboBox* b) { b->EditStyle()->SetBorderStyle(ebsNone); }},
        {"combo font", [](TcxEditStyleController*, TcxComboBox* b) { b->Style()->GetFont()->SetHeight(-22); }},
    };
    for (auto& st : steps) {
        Scene s = Show();
        auto* ctl = new TcxEditStyleController(s.second);
        ctl->SetName("ctl");
        s.combo->Style()->SetStyleController(ctl);
        Spin();
        PostedEventSeen posted;
        st.step(ctl, s.combo);
        EXPECT_FALSE(posted.seen) << st.name << ": the change looked at the queue";
        Spin();
        s.second->Free();
        Spin();
    }
}

} // namespace lookahead

namespace lookahead {

// The program's own calls on the combo that look at the queue (Deactivate, which drops the
// popup's show still queued; the drop-down, which shows the popup): its timer ticks inside and
// frees, moves, closes, drops, posts to or remakes the combo; the call returns over whole controls.
TEST_F(ALooseDropDownsLook, TheProgramsTimerInsideItsDeactivateAndDropDownFindsWholeControls)
{
    auto combo = [](Scene& s) { return dynamic_cast<TcxComboBox*>(Find(s, "combo")); };
    const Act deactivate = [combo](Scene& s) { if (auto* c = combo(s)) (void)c->Deactivate(); };
    const Act drop = [combo](Scene& s) { if (auto* c = combo(s)) c->SetDroppedDown(true); };
    const Act undrop = [combo](Scene& s) { if (auto* c = combo(s)) c->SetDroppedDown(false); };
    const Act value = [combo](Scene& s) { if (auto* c = combo(s)) { c->SetEditValue(Variant(std::string("two"))); c->PostEditValue(); } };
    const Act items = [combo](Scene& s) { if (auto* c = combo(s)) c->Properties()->SetItems({}); };
    const Act recreate = [combo](Scene& s) { if (auto* c = combo(s)) c->RecreateWnd(); };
    const std::vector<std::pair<const char*, Act>> calls = {{"Deactivate", deactivate}, {"dropped down", drop}};
    const std::vector<std::pair<const char*, Act>> ticks = {
        {"frees the combo", FreeTheCombo}, {"frees the form", Frees("form")}, {"frees the panel", Frees("panel")},
        {"moves the combo", MoveTheCombo}, {"closes the popup", undrop}, {"drops it down", drop},
        {"posts a value", value}, {"empties the items", items}, {"deactivates it", deactivate},
        {"remakes its window", recreate}};
    for (const auto& [cn, call] : calls)
        for (const auto& [tn, tick] : ticks) {
            Run({cn, call, tn, tick});
        }
}

} // namespace lookahead

