// Roads to events that the table does not take: a handler frees its control while the code that
// fired it still has work to do (a paste sets the selection after the change, a drag asks its
// target again on the next move, a reset writes its own state after the change events, a grid's
// record operation goes on after the focused record moved). Each row is what a user does; the
// control goes, nothing freed is touched, and the form takes keys afterwards.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace lifetime;

namespace {

class FreedOnOtherRoads : public FormCases {
public:
    struct LentPanel;

    // The case ended: the handler ran and its control went; the form takes keys.
    void ExpectGoneAndTheFormWorks(const std::string& what)
    {
        SCOPED_TRACE(what);
        Spin();
        EXPECT_TRUE(Gone());
        EXPECT_GE(Calls(), 1);
        ExpectTheFormWorks();
    }
    // Chooses the item of the field's own menu with this caption.
    void ChooseItem(const std::string& caption)
    {
        ChooseFromMenus([caption](TPopupMenu* menu) -> TMenuItem* {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (menu->Items()->Items(i)->Caption == caption)
                    return menu->Items()->Items(i);
            return nullptr;
        });
    }
    // A press at one point of a control, the hand moving in steps to a point of the form (outside
    // the control if need be), staying there `waitMs` with the button held (timers run), a last
    // small move, and the release.
    void HeldDrag(TControl* from, TPoint a, TPoint formPoint, int waitMs)
    {
        auto* w = dynamic_cast<TWinControl*>(from);
        ASSERT_TRUE(w && w->HandleAllocated());
        const TPoint start = form->ScreenToClient(from->ClientToScreen(a));
        Fixed().SetCursorPos(from->ClientToScreen(a));
        // Each step is an event of its own from a timer: a control may wait inside the press
        // (in a loop of its own) for the pointer to leave its drag square.
        const int waitSteps = waitMs / 40;
        QTimer steps;
        int step = 0;
        bool done = false;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            ++step;
            TPoint at = formPoint;
            if (step <= 4)
                at = {start.X + (formPoint.X - start.X) * step / 4, start.Y + (formPoint.Y - start.Y) * step / 4};
            else if (step <= 4 + waitSteps)
                return;   // held still: timers run
            else if (step == 5 + waitSteps)
                at = {formPoint.X + 2, formPoint.Y + 2};
            if (step <= 5 + waitSteps) {
                Fixed().SetCursorPos(form->ClientToScreen(at));
                QTest::mouseMove(form->Peer(), QPoint(at.X, at.Y));
                return;
            }
            steps.stop();
            QTest::mouseRelease(form->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(at.X + 2, at.Y + 2));
            done = true;
        });
        steps.start(40);
        QTest::mousePress(w->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(a.X, a.Y));
        SpinUntil([&done] { return done; });
        steps.stop();
        Spin();
    }
    // A vertical grid of `rows` text rows on the form, its row captions draggable.
    TcxVerticalGrid* DraggableGrid(int rows, int height)
    {
        TcxVerticalGrid* grid = ShowGrid(rows);
        grid->SetBounds(10, 10, 300, height);
        grid->DragMode = dmAutomatic;
        grid->LayoutChanged();
        Spin();
        return grid;
    }
    TPoint RowCaption(TcxVerticalGrid* grid, int index)
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(Row(grid, index));
        EXPECT_NE(info, nullptr);
        return info ? Centre(info->HeaderInfo()->HeaderRect) : TPoint{10, 10};
    }
};

// ---- paste, undo and the menu's delete in the text editors ------------------------------------

struct TextKind {
    const char* name;
    // Builds the editor on the form, puts the focus in its field and gives the field; the
    // handler is then hooked where the kind fires its change.
    std::function<TControl*(FreedOnOtherRoads&, TControl*& freed, std::function<void(std::function<void()>)>& hook)> build;
};

struct TextRoad {
    const char* how;
    bool typeFirst;   // the road undoes what was typed
    std::function<void(FreedOnOtherRoads&, TControl* field)> act;
};

TEST_F(FreedOnOtherRoads, PasteUndoAndTheMenusDeleteInATextEditorWhoseChangeFreesIt)
{
    auto standAlone = [](auto* edit) {
        return [edit](FreedOnOtherRoads& t, TControl*& freed, std::function<void(std::function<void()>)>& hook) -> TControl* {
            t.Place(edit, 10, dynamic_cast<TcxMemo*>(edit) ? 80 : 24);
            edit->SetEditValue(Variant(std::string("旧值")));
            t.TypeInto(edit, QString());
            freed = edit;
            hook = [edit](std::function<void()> body) { OnEvent(edit->Properties()->OnChange, body); };
            return edit->InnerEdit()->GetControl();
        };
    };
    const std::vector<TextKind> kinds = {
        {"text editor", [&](FreedOnOtherRoads& t, TControl*& f, auto& h) { return standAlone(new TcxTextEdit(t.Form()))(t, f, h); }},
        {"memo", [&](FreedOnOtherRoads& t, TControl*& f, auto& h) { return standAlone(new TcxMemo(t.Form()))(t, f, h); }},
        {"mask editor", [&](FreedOnOtherRoads& t, TControl*& f, auto& h) { return standAlone(new TcxMaskEdit(t.Form()))(t, f, h); }},
        {"combo box", [&](FreedOnOtherRoads& t, TControl*& f, auto& h) { return standAlone(new TcxComboBox(t.Form()))(t, f, h); }},
        {"text editor in place in a grid row", [](FreedOnOtherRoads& t, TControl*& freed, auto& hook) -> TControl* {
             TcxVerticalGrid* grid = t.ShowGrid(3, t.Form());
             t.EditRow(grid, t.Row(grid, 1), QString());
             auto* edit = dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor());
             EXPECT_NE(edit, nullptr);
             freed = grid;
             hook = [grid](std::function<void()> body) { OnEvent(grid->OnEditChanged, body); };
             return edit ? edit->InnerEdit()->GetControl() : nullptr;
         }},
    };
    const std::vector<TextRoad> roads = {
        {"Ctrl+V", false, [](FreedOnOtherRoads& t, TControl*) { t.Key(Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", false, [](FreedOnOtherRoads& t, TControl*) { t.Key(Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the middle button", false, [](FreedOnOtherRoads& t, TControl* field) { t.ClickAt(field, {6, 6}, Qt::MiddleButton); }},
        {"粘贴 in the field's menu", false, [](FreedOnOtherRoads& t, TControl* field) {
             t.ChooseItem("粘贴(&P)");
             t.ClickAt(field, {6, 6}, Qt::RightButton);
         }},
        {"Ctrl+Z", true, [](FreedOnOtherRoads& t, TControl*) { t.Key(Qt::Key_Z, Qt::ControlModifier); }},
        {"撤消 in the field's menu", true, [](FreedOnOtherRoads& t, TControl* field) {
             t.ChooseItem("撤消(&U)");
             t.ClickAt(field, {6, 6}, Qt::RightButton);
         }},
        {"删除 in the field's menu over all of the text", false, [](FreedOnOtherRoads& t, TControl* field) {
             t.Key(Qt::Key_A, Qt::ControlModifier);
             t.ChooseItem("删除(&D)");
             t.ClickAt(field, {6, 6}, Qt::RightButton);
         }},
    };
    for (const TextKind& kind : kinds)
        for (const TextRoad& road : roads) {
            NewForm();
            Clipboard()->SetAsText("粘贴");
            TControl* freed = nullptr;
            std::function<void(std::function<void()>)> hook;
            TControl* field = kind.build(*this, freed, hook);
            ASSERT_NE(field, nullptr) << kind.name;
            hook(Handler());
            Arm(freed, road.typeFirst ? 2 : 1);
            if (road.typeFirst)
                Type(QStringLiteral("x"));
            road.act(*this, field);
            ExpectGoneAndTheFormWorks(std::string(kind.name) + ", " + road.how);
        }
}

// ---- Esc and Delete ----------------------------------------------------------------------------

TEST_F(FreedOnOtherRoads, EscResettingAnEditorWhoseChangeFreesIt)
{
    struct Case {
        const char* name;
        // Builds and focuses the editor, hooks the handler and changes the value once.
        std::function<void(FreedOnOtherRoads&)> changeOnce;
    };
    const Case cases[] = {
        {"text editor, typed into", [](FreedOnOtherRoads& t) {
             auto* e = t.Place(new TcxTextEdit(t.Form()), 10);
             e->SetEditValue(Variant(std::string("旧值")));
             t.TypeInto(e, QString());
             OnEvent(e->Properties()->OnChange, t.Handler());
             t.Arm(e, 2);
             t.Type(QStringLiteral("x"));
         }},
        {"memo, typed into", [](FreedOnOtherRoads& t) {
             auto* e = t.Place(new TcxMemo(t.Form()), 10, 80);
             e->SetEditValue(Variant(std::string("旧值")));
             t.TypeInto(e, QString());
             OnEvent(e->Properties()->OnChange, t.Handler());
             t.Arm(e, 2);
             t.Type(QStringLiteral("x"));
         }},
        {"spin editor, Up", [](FreedOnOtherRoads& t) {
             auto* e = t.Place(new TcxSpinEdit(t.Form()), 10);
             e->SetEditValue(Variant(5));
             t.TypeInto(e, QString());
             OnEvent(e->Properties()->OnChange, t.Handler());
             t.Arm(e, 2);
             t.Key(Qt::Key_Up);
         }},
        {"check box, clicked", [](FreedOnOtherRoads& t) {
             auto* e = t.Place(new TcxCheckBox(t.Form()), 10);
             OnEvent(e->Properties()->OnChange, t.Handler());
             t.Arm(e, 2);
             t.ClickAt(e, {7, 12});
         }},
        {"radio group, its second button clicked", [](FreedOnOtherRoads& t) {
             auto* e = t.Place(new TcxRadioGroup(t.Form()), 10, 90);
             e->Properties()->AddItem("甲");
             e->Properties()->AddItem("乙");
             t.Spin();
             OnEvent(e->Properties()->OnChange, t.Handler());
             t.Arm(e, 2);
             TControl* second = e->RadioButton(1);
             t.ClickAt(second, {8, second->Height() / 2});
         }},
    };
    for (const Case& c : cases) {
        NewForm();
        c.changeOnce(*this);
        ASSERT_FALSE(Gone()) << c.name;
        Key(Qt::Key_Escape);
        ExpectGoneAndTheFormWorks(c.name);
    }
}

TEST_F(FreedOnOtherRoads, DeleteOverASelectionWhoseEditingFreesTheEditor)
{
    auto* e = Place(new TcxTextEdit(form), 10);
    e->SetEditValue(Variant(std::string("abc")));
    TypeInto(e, QString());
    Key(Qt::Key_A, Qt::ControlModifier);
    OnEvent(e->OnEditing, Handler());
    Arm(e, 1);
    Key(Qt::Key_Delete);
    ExpectGoneAndTheFormWorks("Delete");
}

// ---- drags -------------------------------------------------------------------------------------

TEST_F(FreedOnOtherRoads, ADragWhoseSourceOrTargetIsFreedOnTheWay)
{
    auto list = [this] {
        auto* l = new TListBox(form);
        l->SetBounds(10, 10, 160, 150);
        l->SetParent(form);
        for (const char* s : {"一", "二", "三", "四", "五", "六"})
            l->Items()->Add(s);
        l->DragMode = dmAutomatic;
        Spin();
        return l;
    };
    {
        SCOPED_TRACE("a list box freed by its own OnDragOver while an item is dragged over it");
        TListBox* l = list();
        OnEvent(l->OnDragOver, Handler());
        Arm(l, 2);
        DragFromTo(l, {20, 8}, l, {20, 100});
        ExpectGoneAndTheFormWorks("within the list");
    }
    {
        SCOPED_TRACE("a panel's OnDragOver frees the list box dragged over it");
        NewForm();
        TListBox* l = list();
        auto* panel = new TPanel(form);
        panel->SetBounds(200, 10, 150, 150);
        panel->SetParent(form);
        OnEvent(panel->OnDragOver, Handler());
        Arm(l, 1);
        DragFromTo(l, {20, 8}, panel, {70, 70});
        ExpectGoneAndTheFormWorks("the target frees the source");
    }
    {
        SCOPED_TRACE("a grid's row dragged below it, its auto-scroll timer freeing the grid, the hand moving on");
        NewForm();
        TcxVerticalGrid* grid = DraggableGrid(40, 200);
        OnEvent(grid->OnTopRowIndexChanged, Handler());
        Arm(grid, 1);
        HeldDrag(grid, RowCaption(grid, 1), {60, 230}, 400);
        ExpectGoneAndTheFormWorks("dragged below the grid");
    }
}

TEST_F(FreedOnOtherRoads, ARowDragAboveTheGridWhoseAutoScrollFreesIt)
{
    TcxVerticalGrid* grid = DraggableGrid(30, 120);
    Arm(grid, 0);
    ClickValue(grid, Row(grid, 0));
    for (int i = 0; i < 8; ++i)
        Key(Qt::Key_PageDown);
    ASSERT_GT(grid->GetTopVisibleRowIndex(), 0);
    const int shown = grid->GetTopVisibleRowIndex() + 1;
    OnEvent(grid->OnTopRowIndexChanged, Handler());
    Arm(grid, 1);
    // Above the grid's top, scrolled to its end: the rows scroll down at each tick of its timer.
    HeldDrag(grid, RowCaption(grid, shown), {60, 2}, 400);
    ExpectGoneAndTheFormWorks("dragged above the grid");
}

// ---- the grids -----------------------------------------------------------------------------------

TEST_F(FreedOnOtherRoads, EnterMovingOnWhereItemChangedFreesTheGrid)
{
    TcxVerticalGrid* grid = ShowGrid(3, form);
    grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    EditRow(grid, Row(grid, 0), QStringLiteral("x"));
    OnEvent(grid->OnItemChanged, Handler());
    Arm(grid, 1);
    Key(Qt::Key_Return);
    ExpectGoneAndTheFormWorks("Enter");
}

// A handler that the grid's paint or layout asks for each row in turn (each value of a row in
// many records) frees the grid, or the form it stands on: the walk over the rows stops there, no
// handler is asked again about the grid that went, and nothing of it stays on the screen. Whatever
// made the grid paint or lay itself out: the user (the window uncovered or resized, the wheel, Page
// Down, the pointer over a value that shows its hint), the program's own call outside any event,
// or a timer's tick; in a grid of one record, in bands and in many records.
struct GridAskingPerRow {
    enum class Host { OneRecord, Bands, MultiRecord };
    using Handler = std::function<void()>;
    struct Hook {
        const char* name;
        bool askedByPaint;   // else asked as the grid is laid out
        std::function<void(TcxCustomVerticalGrid*, const Handler&)> hook;
    };
    struct Road {
        const char* how;
        bool laysOut;   // the grid is laid out (and painted after), else only painted
        std::function<void(FreedOnOtherRoads&, TForm* host, TcxCustomVerticalGrid*)> act;
        bool scrollsBands = true;   // the bands view scrolls its bands only sideways: no wheel, no top row
    };
    static constexpr int kRows = 14;
    static constexpr int kRecords = 8;
    static inline const std::string longValue = "a value far too long for its cell, shown whole by its hint";

    static TcxEditorRow* RowOf(TcxCustomVerticalGrid* grid, int i)
    {
        return static_cast<TcxEditorRow*>(grid->Rows()->GetRow(i));
    }
    static std::vector<Hook> Hooks()
    {
        const auto eachRow = [](auto set) {
            return [set](TcxCustomVerticalGrid* g, const Handler& h) {
                for (int i = 0; i < g->Rows()->GetCount(); ++i)
                    set(RowOf(g, i), h);
            };
        };
        return {
            {"OnDrawValue", true, [](TcxCustomVerticalGrid* g, const Handler& h) { OnEvent(g->OnDrawValue, h); }},
            {"OnDrawRowHeader", true, [](TcxCustomVerticalGrid* g, const Handler& h) { OnEvent(g->OnDrawRowHeader, h); }},
            {"a row's OnGetDisplayText", false,
             eachRow([](TcxEditorRow* r, const Handler& h) { OnEvent(r->Properties()->OnGetDisplayText, h); })},
            {"a row's OnGetEditProperties", false,
             eachRow([](TcxEditorRow* r, const Handler& h) { OnEvent(r->Properties()->EditContainer()->OnGetEditProperties, h); })},
        };
    }
    // A point of the grid in its window, where the window system delivers the pointer.
    static QPoint InWindow(TForm* host, TcxCustomVerticalGrid* grid, TPoint p)
    {
        return host->Peer()->windowHandle()->mapFromGlobal(grid->Peer()->mapToGlobal(QPoint(p.X, p.Y)));
    }
    // The window system repaints the window and each window in it, as when it was uncovered.
    static void Uncover(TForm* host)
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : host->Peer()->findChildren<QWidget*>())
            windows.push_back(w);
        host->Peer()->repaint();
        for (const QPointer<QWidget>& w : windows)
            if (w && w->isVisible())
                w->repaint();
    }
    // A timer of the program that runs `tick` on the grid once, if the grid is still there.
    static void OnATimersTick(FreedOnOtherRoads& t, TcxCustomVerticalGrid* grid,
                              std::function<void(TcxCustomVerticalGrid*)> tick)
    {
        auto* timer = new TTimer(t.Form());
        timer->SetInterval(10);
        const vcl::Alive alive(grid);
        bool ticked = false;
        timer->SetOnTimer(TNotifyEvent([timer, alive, grid, tick, &ticked](rtl::TObject*) {
            timer->SetEnabled(false);
            ticked = true;
            if (alive)
                tick(grid);
        }));
        t.WaitFor([&ticked] { return ticked; });
        timer->Free();
    }
    static std::vector<Road> Roads()
    {
        return {
            {"the window uncovered", false, [](FreedOnOtherRoads&, TForm* host, TcxCustomVerticalGrid*) { Uncover(host); }},
            {"the window resized by the window system, its OnResize widening the grid", true,
             [](FreedOnOtherRoads&, TForm* host, TcxCustomVerticalGrid* grid) {
                 OnEvent(host->OnResize, [grid] { grid->SetWidth(grid->Width() + 8); });
                 QWidget* window = host->Peer();
                 window->resize(window->width() + 24, window->height() + 16);
             }},
            {"the wheel over the grid", true,
             [](FreedOnOtherRoads& t, TForm*, TcxCustomVerticalGrid* grid) {
                 t.WheelAt(grid, {grid->Width() / 2, grid->Height() / 2}, -240);
             },
             false},
            {"Page Down in the grid", true, [](FreedOnOtherRoads& t, TForm*, TcxCustomVerticalGrid*) {
                 t.Key(Qt::Key_PageDown);
             }},
            {"its hint shown over a value that does not fit, the window then uncovered", false,
             [](FreedOnOtherRoads& t, TForm* host, TcxCustomVerticalGrid* grid) {
                 TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(RowOf(grid, 1));
                 ASSERT_NE(info, nullptr);
                 const TRect value = info->ValuesInfo(0)->Bounds;
                 QTest::mouseMove(host->Peer()->windowHandle(),
                                  InWindow(host, grid, {value.Left + 10, (value.Top + value.Bottom) / 2}));
                 ASSERT_TRUE(grid->Controller()->HotTrackController()->HintVisible());
                 Uncover(host);
             }},
            {"the program's LayoutChanged", true,
             [](FreedOnOtherRoads&, TForm*, TcxCustomVerticalGrid* grid) { grid->LayoutChanged(); }},
            {"the program's Repaint", false,
             [](FreedOnOtherRoads&, TForm*, TcxCustomVerticalGrid* grid) { grid->Repaint(); }},
            {"the program scrolling the grid", true,
             [](FreedOnOtherRoads&, TForm*, TcxCustomVerticalGrid* grid) {
                 if (dynamic_cast<TcxVirtualVerticalGrid*>(grid))
                     grid->SetLeftVisibleRecord(3);
                 else
                     grid->SetTopVisibleRowIndex(4);
             },
             false},
            {"the program widening the grid", true, [](FreedOnOtherRoads&, TForm*, TcxCustomVerticalGrid* grid) {
                 grid->SetWidth(grid->Width() + 8);
             }},
            {"a timer's tick laying the grid out", true, [](FreedOnOtherRoads& t, TForm*, TcxCustomVerticalGrid* grid) {
                 OnATimersTick(t, grid, [](TcxCustomVerticalGrid* g) { g->LayoutChanged(); });
             }},
            {"a timer's tick repainting the grid", false, [](FreedOnOtherRoads& t, TForm*, TcxCustomVerticalGrid* grid) {
                 OnATimersTick(t, grid, [](TcxCustomVerticalGrid* g) { g->Repaint(); });
             }},
        };
    }
    // The grid of the host kind on the form, its rows' values text, the second row's too long for
    // its cell, and its hints on; focused on its first row.
    static TcxCustomVerticalGrid* Build(FreedOnOtherRoads& t, Host kind, TForm* on)
    {
        TcxCustomVerticalGrid* grid = nullptr;
        if (kind == Host::MultiRecord) {
            auto* virtualGrid = new TcxVirtualVerticalGrid(on);
            virtualGrid->SetLayoutStyle(lsMultiRecordView);
            virtualGrid->OptionsView()->SetValueWidth(60);
            virtualGrid->DataController()->SetRecordCount(kRecords);
            grid = virtualGrid;
        } else {
            auto* unbound = new TcxVerticalGrid(on);
            if (kind == Host::Bands)
                unbound->SetLayoutStyle(ulsBandsView);
            grid = unbound;
        }
        grid->Font()->SetHeight(-16);
        grid->SetBounds(0, 0, 300, 200);
        grid->SetParent(on);
        grid->OptionsBehavior()->SetCellHints(true);
        for (int i = 0; i < kRows; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(std::string(1, char('a' + i)));
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            const Variant value(i == 1 ? longValue : std::string(1, char('a' + i)));
            if (kind == Host::MultiRecord)
                for (int r = 0; r < kRecords; ++r)
                    grid->DataController()->SetValue(r, row->Properties()->EditContainer()->DataItemIndex(), value);
            else
                row->Properties()->SetValue(value);
        }
        grid->HandleNeeded();
        grid->LayoutChanged();
        grid->SetFocusedRow(RowOf(grid, 0));
        grid->SetFocus();
        t.Spin();
        return grid;
    }
    static std::vector<QWidget*> ShownWindows()
    {
        std::vector<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown.push_back(w);
        return shown;
    }
    // No window of the grid (its hint) stays shown once the grid went.
    static void ExpectNoWindowLeftOf(const std::vector<QWidget*>& before)
    {
        for (QWidget* w : ShownWindows())
            EXPECT_NE(std::find(before.begin(), before.end(), w), before.end())
                << "a window stays shown: " << w->metaObject()->className();
    }
};

TEST_F(FreedOnOtherRoads, AGridFreedByAHandlerItsPaintOrLayoutAsksPerRowIsNotAskedAgain)
{
    using G = GridAskingPerRow;
    const std::pair<G::Host, const char*> hosts[] = {
        {G::Host::OneRecord, "one record"}, {G::Host::Bands, "bands"}, {G::Host::MultiRecord, "many records"}};
    int played = 0;
    for (const auto& [host, hostName] : hosts)
        for (const G::Hook& hook : G::Hooks())
            for (const G::Road& road : G::Roads()) {
                if (!road.laysOut && !hook.askedByPaint)
                    continue;   // a paint draws what the last layout asked for
                if (host == G::Host::Bands && !road.scrollsBands)
                    continue;
                // Every other row frees the grid's form rather than the grid.
                const bool freesForm = played++ % 2 == 1;
                SCOPED_TRACE(std::string(hostName) + ", " + hook.name + " freeing the grid" +
                             (freesForm ? "'s form, " : ", ") + road.how);
                NewForm();
                TForm* on = form;
                if (freesForm) {
                    on = new TForm(nullptr);
                    on->SetBounds(140, 120, 320, 220);
                    ASSERT_TRUE(Activate(on));
                }
                const std::vector<QWidget*> before = G::ShownWindows();
                TcxCustomVerticalGrid* grid = G::Build(*this, host, on);
                hook.hook(grid, Handler());
                Arm(freesForm ? static_cast<TControl*>(on) : grid, 1);
                road.act(*this, on, grid);
                Spin();
                EXPECT_TRUE(Gone());
                EXPECT_EQ(Calls(), 1) << "a handler was asked again about the grid that went";
                if (freesForm) {
                    if (!Gone())
                        on->Free();
                    ASSERT_TRUE(Activate(form));
                }
                G::ExpectNoWindowLeftOf(before);
                ExpectTheFormWorks();
            }
}

class MultiRecordGridFreed : public FreedOnOtherRoads {
public:
    // Three records in a multi-record grid with a navigator under it, the last record focused,
    // deletes unconfirmed; OnFocusedRecordChanged frees the grid at its `freeOnCall`-th call.
    TcxVirtualVerticalGrid* Build(int freeOnCall)
    {
        NewForm();
        auto* grid = new TcxVirtualVerticalGrid(form);
        grid->Font()->SetHeight(-16);
        grid->SetBounds(10, 10, 320, 200);
        grid->SetParent(form);
        grid->SetLayoutStyle(lsMultiRecordView);
        grid->OptionsView()->SetRowHeaderWidth(80);
        grid->OptionsView()->SetValueWidth(60);
        grid->OptionsData()->DeletingConfirmation = false;
        auto* row = grid->Add<TcxEditorRow>();
        row->Properties()->SetCaption("a");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        grid->DataController()->SetRecordCount(3);
        for (int r = 0; r < 3; ++r)
            grid->DataController()->SetValue(r, row->Properties()->EditContainer()->DataItemIndex(),
                                             Variant(std::string(1, char('a' + r))));
        grid->HandleNeeded();
        grid->LayoutChanged();
        grid->SetFocusedRecordIndex(2);
        navigator = new TcxNavigator(form);
        navigator->SetParent(form);
        navigator->SetBounds(10, 236, 380, 25);
        navigator->SetControl(grid);
        navigator->Buttons()->SetConfirmDelete(false);
        navigator->Buttons()->Append()->SetVisible(true);
        navigator->ViewInfo()->Calculate();
        grid->SetFocus();
        Spin();
        OnEvent(grid->OnFocusedRecordChanged, Handler());
        Arm(grid, freeOnCall);
        return grid;
    }
    void ClickButton(TcxNavigatorButton* button)
    {
        navigator->ViewInfo()->Calculate();
        TcxNavigatorButtonViewInfo* info = navigator->ViewInfo()->GetButtonViewInfoByButton(button);
        ASSERT_NE(info, nullptr);
        ClickAt(navigator, Centre(info->ButtonBounds));
    }
    TcxNavigator* navigator = nullptr;
};

TEST_F(MultiRecordGridFreed, ByItsRecordKeysAndItsNavigatorsButtons)
{
    struct Case {
        const char* how;
        int freeOnCall;
        std::function<void(MultiRecordGridFreed&)> act;
    };
    const Case cases[] = {
        {"Delete", 1, [](MultiRecordGridFreed& t) { t.Key(Qt::Key_Delete); }},
        {"Ctrl+Delete in an open editor", 1, [](MultiRecordGridFreed& t) {
             t.Key(Qt::Key_F2);
             t.Key(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"Insert", 1, [](MultiRecordGridFreed& t) { t.Key(Qt::Key_Insert); }},
        {"Esc dropping an inserted record", 2, [](MultiRecordGridFreed& t) {
             t.Key(Qt::Key_Insert);
             t.Key(Qt::Key_Escape);
         }},
        {"the navigator's Delete", 1, [](MultiRecordGridFreed& t) { t.ClickButton(t.navigator->Buttons()->Delete()); }},
        {"the navigator's Insert", 1, [](MultiRecordGridFreed& t) { t.ClickButton(t.navigator->Buttons()->Insert()); }},
        {"the navigator's Append", 1, [](MultiRecordGridFreed& t) { t.ClickButton(t.navigator->Buttons()->Append()); }},
        {"the navigator's Cancel dropping an inserted record", 2, [](MultiRecordGridFreed& t) {
             t.ClickButton(t.navigator->Buttons()->Insert());
             t.ClickButton(t.navigator->Buttons()->Cancel());
         }},
    };
    for (const Case& c : cases) {
        Build(c.freeOnCall);
        c.act(*this);
        ExpectGoneAndTheFormWorks(c.how);
    }
}

// ---- a popup editor's lent control ---------------------------------------------------------------

// A popup editor whose popup shows a panel of the form (with a button and a text editor on it),
// the roads by which a handler frees it while it is open, and what the panel is after.
struct FreedOnOtherRoads::LentPanel {
    struct Parts {
        TcxPopupEdit* edit;
        TPanel* panel;
        TButton* button;
        TcxTextEdit* inner;
        TPanel* keeper;   // the popup editor's owner
    };
    enum Freed { theEditor, itsOwner };
    struct Road {
        const char* how;
        Freed freed;
        std::function<void(FreedOnOtherRoads&, const Parts&)> act;
    };

    static void ClickButton(FreedOnOtherRoads& t, const Parts& p)
    {
        OnEvent(p.button->OnClick, t.Handler());
        t.ClickAt(p.button, {10, 8});
    }
    static std::vector<Road> Roads()
    {
        return {
            {"Esc in the editor on the panel, the panel's OnResize", theEditor,
             [](FreedOnOtherRoads& t, const Parts& p) {
                 OnEvent(p.panel->OnResize, t.Handler());
                 t.ClickAt(p.inner->InnerEdit()->GetControl(), {6, 6});
                 t.Key(Qt::Key_Escape);
             }},
            {"the popup's corner dragged, the panel's OnResize", theEditor,
             [](FreedOnOtherRoads& t, const Parts& p) {
                 OnEvent(p.panel->OnResize, t.Handler());
                 TcxCustomEditPopupWindow* popup = p.edit->PopupWindow();
                 ASSERT_NE(popup, nullptr);
                 const TPoint corner{popup->Width() - 1, popup->Height() - 1};
                 QTest::mousePress(popup->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(corner.X, corner.Y));
                 t.Spin();
                 for (int step = 1; step <= 3 && !t.Gone(); ++step) {
                     QTest::mouseMove(popup->Peer(), QPoint(corner.X + 6 * step, corner.Y + 6 * step));
                     t.Spin();
                 }
                 QTest::mouseRelease(t.Form()->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                 t.Spin();
             }},
            {"the panel's button clicked", theEditor, ClickButton},
            {"text typed into the editor on the panel", theEditor,
             [](FreedOnOtherRoads& t, const Parts& p) {
                 OnEvent(p.inner->Properties()->OnChange, t.Handler());
                 t.ClickAt(p.inner->InnerEdit()->GetControl(), {6, 6});
                 t.Type("x");
             }},
            {"a click into the editor on the panel", theEditor,
             [](FreedOnOtherRoads& t, const Parts& p) {
                 OnEvent(p.inner->OnEnter, t.Handler());
                 t.ClickAt(p.inner->InnerEdit()->GetControl(), {6, 6});
             }},
            {"the panel's button frees the popup editor's owner", itsOwner, ClickButton},
        };
    }

    // The parts on a new form; the editor focused (its owner the keeper when the owner goes).
    static Parts Build(FreedOnOtherRoads& t, Freed freed)
    {
        t.NewForm();
        Parts p{};
        p.panel = new TPanel(t.form);
        p.panel->SetBounds(220, 150, 160, 80);
        p.panel->SetParent(t.form);
        p.button = new TButton(t.form);
        p.button->SetParent(p.panel);
        p.button->SetBounds(8, 44, 60, 24);
        p.inner = new TcxTextEdit(t.form);
        p.inner->SetParent(p.panel);
        p.inner->SetBounds(8, 8, 120, 24);
        p.keeper = new TPanel(t.form);
        p.edit = new TcxPopupEdit(freed == itsOwner ? static_cast<TComponent*>(p.keeper) : t.form);
        p.edit->SetParent(t.form);
        p.edit->SetBounds(10, 10, 200, 24);
        p.edit->Properties()->SetPopupControl(p.panel);
        p.edit->Properties()->SetPopupSizeable(true);
        return p;
    }

    // The road taken once the popup stands: the editor goes, and the form works on.
    static void Play(FreedOnOtherRoads& t, const Road& road)
    {
        const Parts p = Build(t, road.freed);
        const vcl::Alive editAlive(p.edit);
        t.TypeInto(p.edit, QString());
        bool dropped = false;
        t.Arm(p.edit, 0);
        t.DropDown(p.edit, [&](EveryEvent& e) {
            dropped = p.edit->DroppedDown();
            if (!dropped)
                return;
            e.Arm(road.freed == theEditor ? static_cast<TControl*>(p.edit) : static_cast<TControl*>(p.keeper), 1);
            road.act(t, p);
        });
        ASSERT_TRUE(dropped);
        t.ExpectGoneAndTheFormWorks(road.how);
        EXPECT_FALSE(editAlive);
        ExpectThePanelBack(t, p);
    }
    // The panel is back where it was, shown, and the editor on it takes keys.
    static void ExpectThePanelBack(FreedOnOtherRoads& t, const Parts& p)
    {
        EXPECT_EQ(p.panel->Parent(), t.form);
        EXPECT_EQ(p.panel->BoundsRect(), (TRect{220, 150, 380, 230}));
        EXPECT_TRUE(p.panel->Visible());
        EXPECT_TRUE(p.panel->Showing());
        p.inner->SetEditValue(Variant(std::string()));
        auto* field = static_cast<TCustomEdit*>(p.inner->InnerEdit()->GetControl());
        QTest::mouseClick(field->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        t.Spin();
        ASSERT_TRUE(field->Focused());
        t.TypeToFocus(QStringLiteral("ok"));
        EXPECT_EQ(p.inner->Text(), "ok");
    }
};

// A popup editor freed while its popup shows a panel of the form: whatever frees it (a handler of
// the panel or of a control on it, its owner going), the panel comes back to its form where it
// was, shown, and the editor on it takes keys.
TEST_F(FreedOnOtherRoads, APopupEditorFreedWhileOpenGivesItsLentPanelBack)
{
    for (const LentPanel::Road& road : LentPanel::Roads()) {
        SCOPED_TRACE(road.how);
        LentPanel::Play(*this, road);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
