// A look at the queue (a drop-down editor asking whether its popup's show still waits, and taking
// it out) lets Qt deliver what it holds: a paint of the grid, a tick of the program's timer. When
// the look comes while the grid is half-way through a change the program asked for (a row going,
// its editor closed on the way), what it lets in must find the grid whole: the paint draws rows
// that still exist and the program's timer reads a grid that answers.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/lifetime/WindowPaints.h"

#include <chrono>
#include <thread>

namespace lookahead {

using namespace lifetime;

class WhatALookAheadLetsIn : public LifetimeTest {
protected:
    // The grid with its middle row a combo box being edited, whose popup was shown and closed
    // once (its window stays, so the editor's close looks at the queue for its show).
    TcxVerticalGrid* GridEditingADropDown()
    {
        TcxVerticalGrid* grid = ShowGrid();
        TcxEditorRow* b = Row(grid, 1);
        b->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
        static_cast<TcxComboBoxProperties*>(b->Properties()->EditProperties())->SetItems({"one", "two"});
        EditRow(grid, b);
        auto* editor = dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor());
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return grid;
        editor->SetDroppedDown(true);
        SpinUntil([editor] { return editor->DroppedDown(); });
        editor->SetDroppedDown(false);
        Spin();
        EXPECT_TRUE(grid->GetIsEditing());
        EXPECT_TRUE(editor->PopupWindow()->HandleAllocated());
        return grid;
    }
};

// Says whether Qt delivered an event posted before a step while the step ran: a look-ahead did.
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

// Counts the paints a window's widgets get while armed.
class PaintsWhile : public QObject {
public:
    explicit PaintsWhile(QWidget* w) : w_(w) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintsWhile() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (armed && e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == w_->window())
            ++paints;
        return false;
    }
    bool armed = false;
    int paints = 0;

private:
    QWidget* w_;
};

TEST_F(WhatALookAheadLetsIn, ProbeRoads)
{
    struct Case {
        const char* name;
        std::function<void(TcxVerticalGrid*)> step;
    } cases[] = {
        {"the grid freed", [](TcxVerticalGrid* g) { g->Free(); }},
        {"the grid's window made again", [](TcxVerticalGrid* g) { g->RecreateWnd(); }},
        {"the grid hidden", [](TcxVerticalGrid* g) { g->SetVisible(false); }},
        {"the edit closed", [](TcxVerticalGrid* g) { g->HideEdit(); }},
        {"the edited row freed", [this](TcxVerticalGrid* g) { Row(g, 1)->Free(); }},
        {"the edited row's kind changed", [this](TcxVerticalGrid* g) { Row(g, 1)->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>()); }},
        {"the rows cleared", [](TcxVerticalGrid* g) { g->ClearRows(); }},
        {"the grid's parent changed", [this](TcxVerticalGrid* g) { auto* p = new TPanel(form); p->SetParent(form); p->SetBounds(0,0,350,250); g->SetParent(p); }},
    };
    struct Tick {
        const char* name;
        std::function<void(TcxVerticalGrid*)> act;
    } acts[] = {
        {"reads and refreshes", [](TcxVerticalGrid* g) {
            for (int i = 0; i < g->Rows()->GetCount(); ++i)
                (void)g->Rows()->GetRow(i)->Index();
            if (TcxCustomRow* r = g->GetFocusedRow())
                (void)r->Index();
            if (g->Rows()->GetCount() > 0)
                static_cast<TcxEditorRow*>(g->Rows()->GetRow(0))->Properties()->SetValue(Variant(std::string("t")));
            g->Update();
        }},
        {"opens the editor", [](TcxVerticalGrid* g) {
            if (g->Rows()->GetCount() > 0)
                g->SetFocusedRow(g->Rows()->GetRow(0));
            g->ShowEdit();
        }},
        {"frees the grid", [](TcxVerticalGrid* g) { g->Free(); }},
    };
    for (const Tick& act : acts)
    for (const Case& c : cases) {
        TcxVerticalGrid* grid = GridEditingADropDown();
        ASSERT_TRUE(grid->GetIsEditing());
        PaintsWhile paints(grid->Peer());
        grid->Invalidate();
        grid->SetName("grid");
        int ticks = 0, found = 0;
        bool inside = false;
        auto* timer = new TTimer(form);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (!inside)
                return;
            ++ticks;
            auto* g = dynamic_cast<TcxVerticalGrid*>(form->FindComponent("grid"));
            if (!g)
                return;
            ++found;
            act.act(g);
        });
        timer->SetEnabled(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostedEventSeen posted;
        paints.armed = true;
        inside = true;
        c.step(grid);
        inside = false;
        paints.armed = false;
        timer->Free();
        std::fprintf(stderr, "%s / %s: looked %d paints %d ticks %d found %d\n", act.name, c.name, int(posted.seen), paints.paints, ticks, found);
        Spin();
        if (TComponent* g = form->FindComponent("grid"))
            g->Free();
        while (form->ControlCount() > 0)
            form->Controls(0)->Free();
        Spin();
    }
}

TEST_F(WhatALookAheadLetsIn, ProbeRowRemoval)
{
    TcxVerticalGrid* grid = GridEditingADropDown();
    ASSERT_TRUE(grid->GetIsEditing());
    PaintsWhile paints(grid->Peer());
    int ticksInside = 0;
    bool inside = false;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](TObject*) {
        if (inside) {
            ++ticksInside;
            if (TcxCustomRow* r = grid->GetFocusedRow())
                (void)grid->Rows()->IndexOf(r);
        }
    });
    timer->SetEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    grid->Invalidate();
    paints.armed = true;
    PostedEventSeen posted;
    inside = true;
    grid->Remove(Row(grid, 1));
    inside = false;
    paints.armed = false;
    timer->Free();
    std::printf("paints inside %d ticks inside %d looked %d\n", paints.paints, ticksInside, int(posted.seen));
    Spin();
}

} // namespace lookahead
