// Objects that are not controls freed by a handler while the code that fired it still runs: a
// grid's row, an editor's properties, styles and repository items, a popup menu, a timer. And a
// control freed while a handler of its own waits in a modal box. Each case is what a user does;
// the part leaves what the user sees at once, nothing freed is touched, nothing waits once the
// dispatch is over, and the form takes keys.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "tests/common/SeededWalk.h"
#include "tests/common/TestPictures.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "toolkit/controls/cxControlsTimers.h"
#include "toolkit/editors/cxEditRepositoryItems.h"
#include "toolkit/grid/cxVGridStyles.h"
#include "toolkit/grid/cxVGridViewInfo.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QKeySequence>
#include <QTimer>

#include <functional>
#include <memory>
#include <random>
#include <string>

using namespace lifetime;

namespace {

class PartsFreedWhileInUse : public FormCases {
public:
    // A new form; the user's actions go on while its other field lives.
    void Fresh()
    {
        NewForm();
        Arm(Other(), 0);
    }
    // Frees `object` once, on the first call.
    static std::function<void()> FreeOnce(rtl::TObject*& object)
    {
        return [&object] {
            if (rtl::TObject* o = std::exchange(object, nullptr))
                o->Free();
        };
    }
    // The tables of the larger tests below, their steps named.
    struct GridChangedAtLarge;
    struct RecordCountChanged;
    class PartsFreedAtRandom;
    // How a virtual grid is built by ShowVirtualGrid.
    struct VirtualGrid {
        TcxvgLayoutStyle style;
        int records;
        int rows;                 // text rows "a", "b", ...
        bool values = true;       // each row holds "r" in record r; else the records stay empty
        int fontHeight = 0;       // 0 leaves the font as it is
        int focusedRecord = -1;   // focused before the grid takes the focus; -1 leaves it to the grid
    };
    // A virtual vertical grid of 300 by 200 on the form, its values 60 wide, laid out and focused.
    TcxVirtualVerticalGrid* ShowVirtualGrid(const VirtualGrid& shape)
    {
        auto* grid = new TcxVirtualVerticalGrid(form);
        grid->SetLayoutStyle(shape.style);
        grid->OptionsView()->SetValueWidth(60);
        grid->DataController()->SetRecordCount(shape.records);
        if (shape.fontHeight != 0)
            grid->Font()->SetHeight(shape.fontHeight);
        grid->SetBounds(0, 0, 300, 200);
        grid->SetParent(form);
        for (int i = 0; i < shape.rows; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(std::string(1, char('a' + i)));
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            for (int r = 0; shape.values && r < shape.records; ++r)
                grid->DataController()->SetValue(r, row->Properties()->EditContainer()->DataItemIndex(),
                                                 Variant(std::to_string(r)));
        }
        grid->HandleNeeded();
        grid->LayoutChanged();
        if (shape.focusedRecord >= 0)
            grid->SetFocusedRecordIndex(shape.focusedRecord);
        grid->SetFocus();
        Spin();
        return grid;
    }
    // What the user does to the grid's second row, each with the grid's event about it that runs
    // `body`.
    struct RowRoad {
        const char* how;
        std::function<void(PartsFreedWhileInUse&, TcxVerticalGrid*, std::function<void()>)> act;
    };
    static const std::vector<RowRoad>& RowRoads()
    {
        static const std::vector<RowRoad> roads = {
            {"Enter posting its editor, OnEdited", [](PartsFreedWhileInUse& t, TcxVerticalGrid* grid, auto body) {
                 t.EditRow(grid, t.Row(grid, 1), QStringLiteral("x"));
                 OnEvent(grid->OnEdited, body);
                 t.Key(Qt::Key_Return);
             }},
            {"Down leaving it, OnItemChanged", [](PartsFreedWhileInUse& t, TcxVerticalGrid* grid, auto body) {
                 t.ClickValue(grid, t.Row(grid, 1));
                 OnEvent(grid->OnItemChanged, body);
                 t.Key(Qt::Key_Down);
             }},
        };
        return roads;
    }
};

TEST_F(PartsFreedWhileInUse, AGridRowFreedByTheGridsEventsAboutIt)
{
    for (const RowRoad& c : RowRoads()) {
        SCOPED_TRACE(c.how);
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        rtl::TObject* row = Row(grid, 1);
        c.act(*this, grid, FreeOnce(row));
        Spin();
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(grid->Rows()->GetCount(), 2);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, APopupMenuFreedByItsOwnHandlers)
{
    struct Case {
        const char* how;
        bool clicked;   // the item's OnClick runs
        std::function<void(TPopupMenu*, TMenuItem*, std::function<void()>)> hook;
        bool whileShown = false;   // freed while the menu is up, before the item is chosen
    };
    const Case cases[] = {
        {"its OnPopup", false, [](TPopupMenu* menu, TMenuItem*, auto body) { OnEvent(menu->OnPopup, body); }},
        {"its item's OnClick", true, [](TPopupMenu*, TMenuItem* item, auto body) { OnEvent(item->OnClick, body); }},
        {"a timer while it is shown", false, [](TPopupMenu*, TMenuItem*, auto) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh();
        auto* panel = new TPanel(form);
        panel->SetBounds(10, 10, 150, 100);
        panel->SetParent(form);
        auto* menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->Caption = "甲";
        menu->Items()->Add(item);
        panel->SetPopupMenu(menu);
        rtl::TObject* freed = menu;
        int clicks = 0;
        OnEvent(item->OnClick, [&clicks] { ++clicks; });
        c.hook(menu, item, FreeOnce(freed));
        const bool whileShown = c.whileShown;
        ChooseFromMenus([&freed, whileShown](TPopupMenu* m) {
            TMenuItem* chosen = m->Items()->Items(0);
            if (whileShown)
                FreeOnce(freed)();
            return chosen;
        });
        ClickAt(panel, {40, 40}, Qt::RightButton);
        Spin();
        EXPECT_EQ(freed, nullptr);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        EXPECT_EQ(panel->PopupMenu(), nullptr);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, ATimerFreeingItselfOrItsForm)
{
    for (bool theForm : {false, true}) {
        SCOPED_TRACE(theForm ? "its form" : "itself");
        Fresh();
        auto* timer = new TTimer(form);
        timer->SetInterval(10);
        int ticks = 0;
        rtl::TObject* freed = theForm ? static_cast<rtl::TObject*>(form) : timer;
        auto free = FreeOnce(freed);
        timer->SetOnTimer(TNotifyEvent([&ticks, free](rtl::TObject*) {
            ++ticks;
            free();
        }));
        timer->SetEnabled(true);
        SpinUntil([&] { return freed == nullptr; });
        const int after = ticks;
        testwait::TimerTicks(std::chrono::milliseconds(10), 6);   // a timer still running would tick meanwhile
        EXPECT_EQ(freed, nullptr);
        EXPECT_EQ(ticks, after);
        if (theForm)
            form = nullptr;
        Fresh();
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, AControlFreedWhileItsHandlerWaitsInAModalBox)
{
    auto* e = Place(new TcxTextEdit(form), 10);
    TypeInto(e, QString());
    Arm(e, 0);
    int pendingInside = -1;
    OnEvent(e->Properties()->OnChange, [&] {
        auto* box = new TForm(nullptr);
        box->SetBounds(150, 150, 200, 100);
        testmodal::TModalAnswer answer("the box the handler waits in");
        answer.WhenShown()
            .Then([&] { e->Free(); })
            .Then([&] {
                pendingInside = rtl::PendingFreeCount();
                box->SetModalResult(mrOk);
            });
        box->ShowModal();
        box->Free();
        // The handler's own control is still whole memory here.
        e->Properties()->OnChange = {};
    });
    Type(QStringLiteral("x"));
    Spin();
    EXPECT_TRUE(Gone());
    EXPECT_GE(pendingInside, 1);
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    ExpectTheFormWorks();
}

TEST_F(PartsFreedWhileInUse, ARowsEditorPropertiesReplacedWhileItsEditorRuns)
{
    for (const RowRoad& c : RowRoads()) {
        SCOPED_TRACE(c.how);
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        TcxEditorRow* row = Row(grid, 1);
        int calls = 0;
        c.act(*this, grid, [row, &calls] {
            if (++calls == 1)
                row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>());
        });
        Spin();
        EXPECT_GE(calls, 1);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, ARepositoryItemFreedByTheChangeOfAnEditorUsingIt)
{
    struct Case {
        const char* how;
        // Builds the editor over the item, focuses its field; gives the field's editor.
        std::function<void(PartsFreedWhileInUse&, TcxEditRepositoryItem*)> build;
    };
    const Case cases[] = {
        {"a text editor on the form", [](PartsFreedWhileInUse& t, TcxEditRepositoryItem* item) {
             auto* e = t.Place(new TcxTextEdit(t.Form()), 10);
             e->SetRepositoryItem(item);
             t.TypeInto(e, QString());
         }},
        {"a grid row's editor in place", [](PartsFreedWhileInUse& t, TcxEditRepositoryItem* item) {
             TcxVerticalGrid* grid = t.ShowGrid(3, t.Form());
             t.Row(grid, 1)->Properties()->SetRepositoryItem(item);
             t.EditRow(grid, t.Row(grid, 1), QString());
         }},
    };
    const char* roads[] = {"typed", "Ctrl+V"};
    for (const Case& c : cases)
        for (const char* road : roads) {
            SCOPED_TRACE(std::string(c.how) + ", " + road);
            Fresh();
            auto* item = new TcxEditRepositoryTextItem(form);
            c.build(*this, item);
            rtl::TObject* freed = item;
            OnEvent(item->Properties()->OnChange, FreeOnce(freed));
            if (std::string(road) == "typed") {
                Type(QStringLiteral("x"));
            } else {
                Clipboard()->SetAsText("粘贴");
                Key(Qt::Key_V, Qt::ControlModifier);
            }
            Spin();
            EXPECT_EQ(freed, nullptr);
            ExpectTheFormWorks();
        }
}

// What a handler frees (or replaces) and how to see that it went: asked right after the handler's
// free, while the dispatch runs, and again when it is over. It compares pointers only.
struct FreedPart {
    std::function<void()> free;
    std::function<bool()> gone;
};

// The parts of an editor a handler of its change frees, each with the host that shows it.
struct EditorsPartFreed {
    struct Case {
        const char* what;
        // Builds the host, hooks `handler` on the OnChange of the editor's properties (before an
        // editor in place opens: it takes a copy of them), focuses the editor with the field open
        // and gives the part.
        std::function<FreedPart(PartsFreedWhileInUse&, std::function<void()> handler)> build;
    };
    static std::vector<Case> Cases()
    {
        return {
            {"a grid's row", [](PartsFreedWhileInUse& t, auto handler) {
                 TcxVerticalGrid* grid = t.ShowGrid(3, t.Form());
                 TcxEditorRow* row = t.Row(grid, 1);
                 row->SetName("RowB");
                 OnEvent(row->Properties()->EditProperties()->OnChange, handler);
                 t.EditRow(grid, row, QString());
                 return FreedPart{[row] { row->Free(); }, [&t, grid, row] {
                                      return grid->Rows()->GetCount() == 2 && grid->GetFocusedRow() != row &&
                                             t.Form()->FindComponent("RowB") == nullptr;
                                  }};
             }},
            {"a grid row's editor kind, replaced", [](PartsFreedWhileInUse& t, auto handler) {
                 TcxVerticalGrid* grid = t.ShowGrid(3, t.Form());
                 TcxEditorRow* row = t.Row(grid, 1);
                 OnEvent(row->Properties()->EditProperties()->OnChange, handler);
                 t.EditRow(grid, row, QString());
                 return FreedPart{
                     [row] { row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>()); },
                     [row] { return dynamic_cast<TcxSpinEditProperties*>(row->Properties()->EditProperties()) != nullptr; }};
             }},
            {"an editor of a multi-editor row", [](PartsFreedWhileInUse& t, auto handler) {
                 TcxVerticalGrid* grid = t.ShowGrid(1, t.Form());
                 const auto made = AddMultiEditorRow(grid);
                 TcxMultiEditorRow* multi = made.row;
                 const auto editors = made.editors;
                 for (auto* e : editors)
                     OnEvent(e->EditProperties()->OnChange, handler);
                 grid->LayoutChanged();
                 t.ClickValue(grid, multi, 1);
                 t.KeyToFocus(Qt::Key_F2);
                 EXPECT_TRUE(grid->GetIsEditing());
                 // The editor whose value is being typed goes.
                 return FreedPart{[grid, editors] {
                                      auto* item = grid->GetInplaceEditor()->InplaceEditPosition.Item;
                                      (item == editors[1]->EditContainer() ? editors[1] : editors[0])->Free();
                                  },
                                  [multi] { return multi->Properties()->Editors()->Count() == 1; }};
             }},
            {"the grid's content style", [](PartsFreedWhileInUse& t, auto handler) {
                 TcxVerticalGrid* grid = t.ShowGrid(3, t.Form());
                 auto* style = new TcxStyle(t.Form());
                 style->SetColor(clYellow);
                 grid->Styles()->SetContent(style);
                 OnEvent(t.Row(grid, 1)->Properties()->EditProperties()->OnChange, handler);
                 t.EditRow(grid, t.Row(grid, 1), QString());
                 return FreedPart{[style] { style->Free(); }, [grid] { return grid->Styles()->Content() == nullptr; }};
             }},
            {"the style controller of a stand-alone editor", [](PartsFreedWhileInUse& t, auto handler) {
                 auto* controller = new TcxEditStyleController(t.Form());
                 auto* e = t.Place(new TcxTextEdit(t.Form()), 10);
                 e->Style()->SetStyleController(controller);
                 t.TypeInto(e, QString());
                 OnEvent(e->Properties()->OnChange, handler);
                 return FreedPart{[controller] { controller->Free(); },
                                  [e, controller] { return e->Style()->GetStyleController() != controller; }};
             }},
            {"the repository item of a stand-alone editor", [](PartsFreedWhileInUse& t, auto handler) {
                 auto* repository = new TcxEditRepository(t.Form());
                 auto* item = repository->CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositoryTextItem>());
                 auto* e = t.Place(new TcxTextEdit(t.Form()), 10);
                 e->SetRepositoryItem(item);
                 t.TypeInto(e, QString());
                 OnEvent(item->Properties()->OnChange, handler);
                 return FreedPart{[item] { item->Free(); }, [e, repository] {
                                      return repository->Count() == 0 && e->RepositoryItem() == nullptr;
                                  }};
             }},
        };
    }

    // The case's part freed by the first change the road makes, while the input goes on.
    static void Play(PartsFreedWhileInUse& t, const Case& c, const std::string& road)
    {
        FreedPart part;
        int calls = 0;
        int pendingInside = -1;
        bool goneInside = false;
        part = c.build(t, [&] {
            if (++calls != 1)
                return;
            part.free();
            pendingInside = rtl::PendingFreeCount();
            goneInside = part.gone();
        });
        if (road == "typed") {
            t.Type(QStringLiteral("x"));
        } else {
            Clipboard()->SetAsText("粘贴");
            t.Key(Qt::Key_V, Qt::ControlModifier);
        }
        t.Spin();
        EXPECT_GE(calls, 1);
        EXPECT_GE(pendingInside, 1);
        EXPECT_TRUE(goneInside);
        EXPECT_TRUE(part.gone());
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        // The handler holds these locals: the form is tried while they live.
        t.ExpectTheFormWorks();
    }
};

TEST_F(PartsFreedWhileInUse, AnEditorsPartFreedByItsChangeWhileTheInputGoesOn)
{
    for (const EditorsPartFreed::Case& c : EditorsPartFreed::Cases())
        for (const char* road : {"typed", "Ctrl+V"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + road);
            Fresh();
            EditorsPartFreed::Play(*this, c, road);
        }
}

// What the grid asks about a row while it lays itself out, paints, scrolls or moves its focus, and
// the actions that make it ask: a handler hooked on the asked row runs `body`.
struct GridWalksItsLayout {
    enum class Layout { OneRecord, Bands, MultiRecord };
    using Body = std::function<void()>;
    using Hook = std::function<void(TcxCustomVerticalGrid*, TcxEditorRow*, Body)>;
    using Act = std::function<void(PartsFreedWhileInUse&, TcxCustomVerticalGrid*)>;
    struct Case {
        const char* how;
        Layout layout;
        int rows;       // text rows; the asked one is `asked`
        int asked;
        bool category;  // the asked row is the first child of a category, which is freed
        Hook hook;      // hooks `body` where the grid asks about the asked row
        Act act;
    };

    // ---- where the grid asks
    static void DisplayText(TcxCustomVerticalGrid*, TcxEditorRow* row, Body body)
    {
        row->Properties()->OnGetDisplayText = [body](TcxCustomEditorRowProperties*, int, std::string&) { body(); };
    }
    static void ContentStyle(TcxCustomVerticalGrid* grid, TcxEditorRow* row, Body body)
    {
        // Compared by address: the handler stays on the grid after the row went.
        const TcxCustomEditorRowProperties* asked = row->Properties();
        grid->Styles()->OnGetContentStyle = [asked, body](TObject*, TcxCustomEditorRowProperties* properties, bool,
                                                          int, TcxStyle*&) {
            if (properties == asked)
                body();
        };
    }
    static void DrawValue(TcxCustomVerticalGrid* grid, TcxEditorRow* row, Body body)
    {
        grid->OnDrawValue = [row, body](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo* info, int, bool&) {
            if (info->Row() == row)
                body();
        };
    }
    static void DrawHeader(TcxCustomVerticalGrid* grid, TcxEditorRow* row, Body body)
    {
        grid->OnDrawRowHeader = [row, body](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo* info, bool&) {
            if (info->Row() == row)
                body();
        };
    }

    // ---- what makes it ask
    // The form's resize handler widens the grid: its layout asks, and a paint follows.
    static void Resize(PartsFreedWhileInUse& t, TcxCustomVerticalGrid* grid)
    {
        t.Form()->OnResize = [grid](rtl::TObject*) {
            grid->SetBounds(grid->Left(), grid->Top(), grid->Width() + 8, grid->Height());
        };
        t.ResizeForm();
        t.Expose();
    }
    static void Paint(PartsFreedWhileInUse& t, TcxCustomVerticalGrid*) { t.Expose(); }
    static void Wheel(PartsFreedWhileInUse& t, TcxCustomVerticalGrid* grid)
    {
        t.WheelAt(grid, {grid->Width() / 2, grid->Height() / 2}, -240);
        t.Expose();
    }
    static void Down(PartsFreedWhileInUse& t, TcxCustomVerticalGrid*)
    {
        t.Key(Qt::Key_Down);
        t.Expose();
    }
    // A click on the first row's value in the second record.
    static void ClickNextRecord(PartsFreedWhileInUse& t, TcxCustomVerticalGrid* grid)
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(grid->Rows()->GetRow(0));
        ASSERT_NE(info, nullptr);
        for (int i = 0; i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == 1)
                return t.ClickCentre(grid, info->ValuesInfo(i)->Bounds);
        ADD_FAILURE() << "no second record shown";
    }

    // ---- the grid of a case, focused on its first row
    struct Built {
        TcxCustomVerticalGrid* grid = nullptr;
        TcxCategoryRow* category = nullptr;
        TcxEditorRow* asked = nullptr;
    };
    static Built Build(PartsFreedWhileInUse& t, const Case& c)
    {
        Built b;
        if (c.layout == Layout::MultiRecord) {
            auto* virtualGrid = new TcxVirtualVerticalGrid(t.Form());
            virtualGrid->SetLayoutStyle(lsMultiRecordView);
            virtualGrid->OptionsView()->SetValueWidth(60);
            virtualGrid->DataController()->SetRecordCount(3);
            b.grid = virtualGrid;
        } else {
            auto* unbound = new TcxVerticalGrid(t.Form());
            if (c.layout == Layout::Bands)
                unbound->SetLayoutStyle(ulsBandsView);
            b.grid = unbound;
        }
        TcxCustomVerticalGrid* grid = b.grid;
        grid->Font()->SetHeight(-16);
        grid->SetBounds(0, 0, 300, 200);
        grid->SetParent(t.Form());
        for (int i = 0; i < c.rows; ++i) {
            if (c.category && i == c.asked)
                b.category = grid->Add<TcxCategoryRow>();
            auto* row = b.category && i <= c.asked + 1 ? grid->AddChild<TcxEditorRow>(b.category) : grid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(std::string(1, char('a' + i)));
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            row->Properties()->SetValue(Variant(std::string(1, char('a' + i))));
            if (i == c.asked)
                b.asked = row;
        }
        grid->HandleNeeded();
        grid->LayoutChanged();
        grid->SetFocusedRow(grid->Rows()->GetRow(0));
        if (auto* virtualGrid = dynamic_cast<TcxVirtualVerticalGrid*>(grid))
            virtualGrid->SetFocusedRecordIndex(0);
        grid->SetFocus();
        t.Spin();
        return b;
    }

    // Laid out for the rows left: nothing of the rows that went is shown.
    static void ExpectLaidOutForTheRowsLeft(TcxCustomVerticalGrid* grid)
    {
        EXPECT_FALSE(grid->ViewInfo()->IsDirty);
        EXPECT_FALSE(grid->ViewInfo()->RowsViewInfo().empty());
        for (TcxCustomRowViewInfo* info : grid->ViewInfo()->RowsViewInfo())
            EXPECT_TRUE(info->Laid());
        for (int i = 0; i < grid->ViewInfo()->CellCount(); ++i) {
            auto* cell = dynamic_cast<TcxRowValueInfo*>(grid->ViewInfo()->Cells(i));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->Row->VerticalGrid(), grid);
        }
    }

    // The case played: the row (or its category) freed the first time the grid asks.
    static void Play(PartsFreedWhileInUse& t, const Case& c)
    {
        const Built b = Build(t, c);
        TcxCustomVerticalGrid* grid = b.grid;
        const int before = grid->Rows()->GetCount();
        const int leaving = b.category ? 3 : 1;
        rtl::TObject* freed = b.category ? static_cast<rtl::TObject*>(b.category) : b.asked;
        int pendingInside = -1;
        int countInside = -1;
        c.hook(grid, b.asked, [&] {
            if (!freed)
                return;
            PartsFreedWhileInUse::FreeOnce(freed)();
            pendingInside = rtl::PendingFreeCount();
            countInside = grid->Rows()->GetCount();
        });
        c.act(t, grid);
        t.Spin();
        EXPECT_EQ(freed, nullptr);
        EXPECT_GE(pendingInside, 1);
        EXPECT_EQ(countInside, before - leaving);
        EXPECT_EQ(grid->Rows()->GetCount(), before - leaving);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectLaidOutForTheRowsLeft(grid);
        // The handler holds these locals: the form is tried while they live.
        t.ExpectTheFormWorks();
    }
};

// A row freed by a handler the grid asks while it lays itself out, paints, scrolls or moves its
// focus: the row (a category with its children) leaves the grid at once, the work that asked goes
// on over whole objects, and the grid ends laid out for the rows left.
TEST_F(PartsFreedWhileInUse, ARowFreedWhileTheGridWalksItsLayout)
{
    using W = GridWalksItsLayout;
    using L = W::Layout;
    const W::Case cases[] = {
        {"its display text, as a resize lays the grid out", L::OneRecord, 3, 1, false, W::DisplayText, W::Resize},
        {"its display text, in bands", L::Bands, 3, 1, false, W::DisplayText, W::Resize},
        {"its display text, in three records", L::MultiRecord, 3, 1, false, W::DisplayText, W::Resize},
        {"its content style, as a resize lays the grid out", L::OneRecord, 3, 1, false, W::ContentStyle, W::Resize},
        {"the grid's value drawing, as it paints", L::OneRecord, 3, 1, false, W::DrawValue, W::Paint},
        {"the grid's header drawing, as it paints in bands", L::Bands, 3, 1, false, W::DrawHeader, W::Paint},
        {"its display text, as the wheel scrolls it into view", L::OneRecord, 14, 12, false, W::DisplayText, W::Wheel},
        {"its display text, as Down moves the focus onto it", L::OneRecord, 3, 1, false, W::DisplayText, W::Down},
        {"its display text, as a click focuses the next record", L::MultiRecord, 3, 1, false, W::DisplayText,
         W::ClickNextRecord},
        {"a child's display text frees its category", L::OneRecord, 3, 1, true, W::DisplayText, W::Resize},
    };
    for (const W::Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh();
        W::Play(*this, c);
    }
}

// A timer freed by its own tick stops at once, also when the code after the free enables it
// again, and is destroyed when the tick's dispatch ends.
TEST_F(PartsFreedWhileInUse, ATimerFreedByItsOwnTickStopsAtOnce)
{
    struct Case {
        const char* kind;
        // Makes the timer on the form, ticking `tick` every 10 ms; gives the timer and how to
        // enable it again and whether it runs.
        std::function<rtl::TObject*(TForm*, std::function<void()> tick, std::function<void()>& again,
                                    std::function<bool()>& runs)>
            make;
    };
    const Case cases[] = {
        {"TTimer", [](TForm* f, auto tick, auto& again, auto& runs) -> rtl::TObject* {
             auto* timer = new TTimer(f);
             timer->SetInterval(10);
             timer->SetOnTimer(TNotifyEvent([tick](rtl::TObject*) { tick(); }));
             again = [timer] { timer->SetInterval(20); };
             runs = [timer] { return timer->Enabled(); };
             return timer;
         }},
        {"TcxTimer", [](TForm* f, auto tick, auto& again, auto& runs) -> rtl::TObject* {
             auto* timer = new TcxTimer(f);
             timer->SetInterval(10);
             timer->SetOnTimer(TNotifyEvent([tick](rtl::TObject*) { tick(); }));
             again = [timer] { timer->SetEnabled(true); };
             runs = [timer] { return timer->TimerOn(); };
             return timer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        int ticks = 0;
        int pendingInside = -1;
        bool runsInside = true;
        std::function<void()> again;
        std::function<bool()> runs;
        rtl::TObject* timer = nullptr;
        timer = c.make(form, [&] {
            if (++ticks != 1)
                return;
            timer->Free();
            again();
            runsInside = runs();
            pendingInside = rtl::PendingFreeCount();
        }, again, runs);
        SpinUntil([&] { return ticks > 0; });
        testwait::TimerTicks(std::chrono::milliseconds(10), 6);   // a timer still running would tick meanwhile
        EXPECT_EQ(ticks, 1);
        EXPECT_FALSE(runsInside);
        EXPECT_GE(pendingInside, 1);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectTheFormWorks();
    }
}

// One seeded sequence: a grid with a part of every kind, handlers of its rows' editors, of its
// repository item and of the grid that free a random part at random moments, and the user's keys
// and clicks.
class PartsFreedWhileInUse::PartsFreedAtRandom {
public:
    PartsFreedAtRandom(PartsFreedWhileInUse& test, unsigned seed, int& freed, walk::Log& log)
        : t_(test), rng_(seed), freed_(freed), log_(log)
    {
    }

    void Play()
    {
        BuildTheGrid();
        HookTheHandlers();
        for (int action = 0; action < 30; ++action)
            UserAction();
    }

private:
    int Below(int n) { return n <= 0 ? 0 : int(rng_() % unsigned(n)); }

    // Four text rows, the third on a repository item, the content style, and a row of two editors.
    void BuildTheGrid()
    {
        grid_ = t_.ShowGrid(4, t_.form);
        grid_->Styles()->SetContent(new TcxStyle(t_.form));
        item_ = new TcxEditRepositoryTextItem(t_.form);
        item_->SetName("Item");
        t_.Row(grid_, 3)->Properties()->SetRepositoryItem(item_);
        multi_ = grid_->Add<TcxMultiEditorRow>();
        for (int i = 0; i < 2; ++i) {
            TcxEditorRowItemProperties* e = multi_->Properties()->Editors()->Add();
            e->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            e->SetValue(Variant(std::string("m")));
        }
        grid_->LayoutChanged();
    }
    void HookTheHandlers()
    {
        const auto handler = [this](std::string name) {
            return std::function<void()>([this, name] {
                if (Below(100) < 20)
                    FreeAPart(name);
            });
        };
        for (int i = 0; i < 4; ++i)
            OnEvent(t_.Row(grid_, i)->Properties()->EditProperties()->OnChange,
                    handler("row " + std::to_string(i) + "'s OnChange"));
        OnEvent(item_->Properties()->OnChange, handler("the repository item's OnChange"));
        for (int i = 0; i < 2; ++i)
            OnEvent(multi_->Properties()->Editors()->GetItem(i)->EditProperties()->OnChange,
                    handler("multi-editor " + std::to_string(i) + "'s OnChange"));
        OnEvent(grid_->OnEdited, handler("OnEdited"));
        OnEvent(grid_->OnItemChanged, handler("OnItemChanged"));
        OnEvent(grid_->OnEditValueChanged, handler("OnEditValueChanged"));
    }
    // A row, a row's editor kind, the content style, the repository item or an editor of the
    // multi-editor row; none of the rows left is being destroyed.
    void FreeAPart(const std::string& handler)
    {
        TcxVerticalGridRows* rows = grid_->Rows();
        const auto freeing = [&](const std::string& what) {
            log_.Note("  " + handler + " frees " + what);
            ++freed_;
        };
        switch (Below(5)) {
        case 0:
            if (rows->GetCount() > 1) {
                const int index = Below(rows->GetCount());
                freeing("row " + std::to_string(index) + " of " + std::to_string(rows->GetCount()));
                rows->GetRow(index)->Free();
            }
            break;
        case 1:
            for (int i = 0; i < rows->GetCount(); ++i)
                if (auto* row = dynamic_cast<TcxEditorRow*>(rows->GetRow(i))) {
                    const bool spin = dynamic_cast<TcxSpinEditProperties*>(row->Properties()->EditProperties());
                    freeing("row " + std::to_string(i) + "'s editor kind");
                    row->Properties()->SetEditPropertiesClass(spin ? TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>()
                                                                   : TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>());
                    break;
                }
            break;
        case 2:
            if (TcxStyle* style = grid_->Styles()->Content()) {
                freeing("the content style");
                style->Free();
            }
            break;
        case 3:
            if (rtl::TComponent* repositoryItem = t_.form->FindComponent("Item")) {
                freeing("the repository item");
                repositoryItem->Free();
            }
            break;
        default:
            for (int i = 0; i < rows->GetCount(); ++i)
                if (auto* m = dynamic_cast<TcxMultiEditorRow*>(rows->GetRow(i)))
                    if (m->Properties()->Editors()->Count() > 1) {
                        freeing("the first editor of the multi-editor row " + std::to_string(i));
                        m->Properties()->Editors()->Delete(0);
                    }
            break;
        }
        for (int i = 0; i < rows->GetCount(); ++i)
            ASSERT_FALSE(rows->GetRow(i)->ComponentState().Contains(csDestroying));
    }
    // A click somewhere on the grid, or a key of the list.
    void UserAction()
    {
        static const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            const char* text;
        } keys[] = {
            {Qt::Key_A, Qt::NoModifier, "a"},        {Qt::Key_1, Qt::NoModifier, "1"},
            {Qt::Key_Up, Qt::NoModifier, ""},        {Qt::Key_Down, Qt::NoModifier, ""},
            {Qt::Key_Return, Qt::NoModifier, "\r"},  {Qt::Key_Escape, Qt::NoModifier, "\x1b"},
            {Qt::Key_F2, Qt::NoModifier, ""},        {Qt::Key_Tab, Qt::NoModifier, "\t"},
            {Qt::Key_Delete, Qt::NoModifier, ""},    {Qt::Key_Backspace, Qt::NoModifier, "\b"},
            {Qt::Key_V, Qt::ControlModifier, ""},    {Qt::Key_Z, Qt::ControlModifier, ""},
        };
        if (Below(4) == 0) {
            const int x = Below(300);
            const int y = Below(200);
            log_.Step("click at " + std::to_string(x) + "," + std::to_string(y));
            Click(grid_, {x, y});
        } else {
            const auto& k = keys[Below(int(std::size(keys)))];
            log_.Step("key " + QKeySequence(QKeyCombination(k.mods, k.key)).toString().toStdString());
            t_.Key(k.key, k.mods, QString::fromUtf8(k.text));
        }
    }

    PartsFreedWhileInUse& t_;
    std::mt19937 rng_;
    int& freed_;
    walk::Log& log_;
    TcxVerticalGrid* grid_ = nullptr;
    TcxEditRepositoryTextItem* item_ = nullptr;
    TcxMultiEditorRow* multi_ = nullptr;
};

// Roads nobody named: seeded random keys and clicks on a grid while handlers of its rows'
// editors, of its repository item and of the grid free a random part at random moments (a row, a
// row's editor kind, the content style, the repository item, an editor of a multi-editor row).
// A part is out of the grid as soon as its Free returns, nothing freed is touched, nothing waits
// once the dispatch is over, and the form still takes keys.
const walk::Walk kPartsFreed("PARTS_FREED", "PartsFreedWhileInUse.PartsFreedAtRandomWhileAUserWorksTheGrid", {.seedBits = 32});

TEST_F(PartsFreedWhileInUse, PartsFreedAtRandomWhileAUserWorksTheGrid)
{
    Clipboard()->SetAsText("粘贴");
    int freed = 0;
    // Eight plain seeds, then the seeds that once failed:
    // 1670301135: a change handler of the editor being opened by a click freed the editor (an
    //   editor of the multi-editor row deleted); opening it went on with no editor.
    // 2925877707: OnEdited of the edit closed by Up freed the row Up moved to; the grid focused
    //   the row that went.
    // 2312457445: a click's edit was opened again by handlers that ran while the click was opening
    //   it; the click's own step then set the editor up a second time, took the grid's hooks on it
    //   for the host's change handler, and the editor's change called itself without end.
    // 262601214, 402333354, 893403739, 958323910, 1440703097, 1726408644, 1853446769,
    // 3042137438: a handler of a closing edit freed a part and the close stopped half-way: the
    //   editor kept the grid's handlers, and the next edit of it chained them to themselves.
    std::vector<walk::Seed> seeds = walk::Range(1, 8);
    seeds.insert(seeds.end(), {262601214, 402333354, 893403739, 958323910, 1440703097, 1670301135, 1726408644,
                               1853446769, 2312457445, 2925877707, 3042137438});
    kPartsFreed.Run(seeds, [&](walk::Seed seed, walk::Log& log) {
        Fresh();
        PartsFreedAtRandom sequence(*this, unsigned(seed), freed, log);
        sequence.Play();
        Spin();
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectTheFormWorks();
        // The handlers hold this sequence's state: the form goes before it does.
        NewForm();
        return std::string();
    });
    // The fixed seeds free parts at many moments, not by chance once.
    if (kPartsFreed.PlaysFixedSeeds()) {
        EXPECT_GT(freed, 8);
    }
}

// A handler the grid asks while it walks its layout changes the layout style: the layout being
// walked is replaced and waits for the end of the dispatch, the walk stops laying it out, and the
// grid ends laid out in the new style.
TEST_F(PartsFreedWhileInUse, TheGridsLayoutReplacedWhileTheGridWalksIt)
{
    struct Case {
        const char* how;
        bool paint;   // asked by the paint (the value drawing), else by the resize's layout (the text)
    };
    for (const Case& c : {Case{"its display text, as a resize lays the grid out", false},
                          Case{"the grid's value drawing, as it paints", true}}) {
        SCOPED_TRACE(c.how);
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        int changes = 0;
        const auto change = [&] {
            if (changes++ == 0)
                grid->SetLayoutStyle(ulsBandsView);
        };
        if (c.paint)
            grid->OnDrawValue = [change](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo*, int, bool&) {
                change();
            };
        else
            Row(grid, 1)->Properties()->OnGetDisplayText = [change](TcxCustomEditorRowProperties*, int,
                                                                    std::string&) { change(); };
        form->OnResize = [grid](rtl::TObject*) {
            grid->SetBounds(grid->Left(), grid->Top(), grid->Width() + 8, grid->Height());
        };
        ResizeForm();
        Expose();
        EXPECT_GE(changes, 1);
        EXPECT_NE(dynamic_cast<TcxBandsViewInfo*>(grid->ViewInfo()), nullptr);
        EXPECT_FALSE(grid->ViewInfo()->IsDirty);
        EXPECT_EQ(grid->ViewInfo()->RowsViewInfo().size(), 3u);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectTheFormWorks();
    }
}

// A handler the grid asks while it walks its layout (a row's display text as a resize lays the
// grid out, the value drawing as it paints) changes the grid at large: frees it or its form,
// clears or adds rows, locks or unlocks it, opens or closes its editor, asks for a new layout
// every time, or shows a modal box whose loop paints the grid inside the walk. Nothing freed is
// touched, nothing waits once the dispatch is over, and a grid that lives ends laid out for the
// rows it has.
// A handler the grid asks while it walks its layout, and what it does to the grid at large.
struct PartsFreedWhileInUse::GridChangedAtLarge {
    struct Case {
        const char* how;
        // Runs in the handler; `first` on its first call. Gives nothing back.
        std::function<void(PartsFreedWhileInUse&, TcxVerticalGrid*&, bool first)> change;
        int rowsAfter;      // -1: the grid is gone
        bool formGone = false;
        bool lockedBefore = false;   // the grid is locked before the act (and unlocked by the handler)
        // A handler asking for a layout on every pass leaves the grid to lay itself out anew
        // when next painted or clicked (see the test after this one).
        bool settles = true;
    };
    static std::vector<Case> Cases()
    {
        return {
            {"frees the grid", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (first)
                     std::exchange(g, nullptr)->Free();
             }, -1},
            {"frees the form", [](PartsFreedWhileInUse& t, TcxVerticalGrid*& g, bool first) {
                 if (!first)
                     return;
                 g = nullptr;
                 std::exchange(t.form, nullptr)->Free();
             }, -1, true},
            {"clears all rows", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (first)
                     g->ClearRows();
             }, 0},
            {"adds rows", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (!first)
                     return;
                 for (int i = 0; i < 3; ++i) {
                     auto* row = g->Add<TcxEditorRow>();
                     row->Properties()->SetCaption("n");
                     row->Properties()->SetValue(Variant(std::string("n")));
                 }
             }, 6},
            {"begins an update it never ends in the handler", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (first)
                     g->BeginUpdate();
             }, 3},
            {"ends the update begun before", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (first)
                     g->EndUpdate();
             }, 3, false, true},
            {"opens the editor", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (first)
                     g->ShowEdit();
             }, 3},
            {"closes the editor", [](auto&, TcxVerticalGrid*& g, bool) { g->HideEdit(); }, 3},
            {"asks for a new layout every time", [](auto&, TcxVerticalGrid*& g, bool) { g->LayoutChanged(); }, 3, false,
             false, false},
            {"frees a row and asks for a new layout every time", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (first)
                     g->Rows()->GetRow(2)->Free();
                 g->LayoutChanged();
             }, 2, false, false, false},
            {"shows a modal box", [](auto&, TcxVerticalGrid*& g, bool first) {
                 if (!first)
                     return;
                 TForm* box = CreateMessageDialog("电表已断开", mtInformation, TMsgDlgButtons{mbOK});
                 // The grid repaints and lays itself out inside the box's loop.
                 testmodal::TModalAnswer answer("the box of the paint's handler");
                 answer
                     .Then([g] {
                         g->LayoutChanged();
                         g->Invalidate();
                     })
                     .Then([box] { box->SetModalResult(mrOk); });
                 ShowMessageDialog(box);
                 box->Free();
             }, 3},
        };
    }

    // The case played from the value drawing (`paint`) or from a row's display text.
    static void Play(PartsFreedWhileInUse& t, const Case& c, bool paint)
    {
        TcxVerticalGrid* grid = t.ShowGrid(3, t.form);
        if (c.lockedBefore)
            grid->BeginUpdate();
        int calls = 0;
        const auto body = [&] {
            if (!grid && !c.formGone)
                return;
            if (c.formGone && !t.form)
                return;
            c.change(t, grid, ++calls == 1);
        };
        if (paint)
            grid->OnDrawValue = [body](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo*, int, bool&) {
                body();
            };
        else
            t.Row(grid, 1)->Properties()->OnGetDisplayText = [body](TcxCustomEditorRowProperties*, int,
                                                                    std::string&) { body(); };
        grid->Invalidate();
        t.form->OnResize = [grid](rtl::TObject*) {
            grid->SetBounds(grid->Left(), grid->Top(), grid->Width() + 8, grid->Height());
        };
        if (!c.lockedBefore)
            t.ResizeForm();
        if (t.form)
            t.Expose();
        t.Spin();
        EXPECT_GE(calls, 1);
        ExpectSettles(calls);
        if (c.rowsAfter < 0) {
            EXPECT_EQ(grid, nullptr);
            if (t.form)
                t.ExpectTheFormWorks();
            return;
        }
        if (c.how == std::string("begins an update it never ends in the handler"))
            grid->EndUpdate();
        t.Expose();
        t.Spin();
        EXPECT_EQ(grid->Rows()->GetCount(), c.rowsAfter);
        // The handlers hold this case's locals: they go before the grid.
        grid->OnDrawValue = {};
        for (int i = 0; i < grid->Rows()->GetCount(); ++i)
            if (auto* row = dynamic_cast<TcxEditorRow*>(grid->Rows()->GetRow(i)))
                row->Properties()->OnGetDisplayText = {};
        if (!c.settles)
            grid->LayoutChanged();   // as the next paint or click does
        ExpectLaidOut(grid, c.rowsAfter);
        grid->HideEdit();
        t.ExpectTheFormWorks();
    }
    // The grid settles: a pass of the event loop asks the handler no more and leaves nothing
    // waiting (a handler asking for a layout every time it is read must not make every layout
    // paint and every paint lay out again).
    static void ExpectSettles(const int& calls)
    {
        int before = -1;
        EXPECT_TRUE(SpinUntil([&] { return std::exchange(before, calls) == calls && rtl::PendingFreeCount() == 0; }))
            << "the grid lays itself out and paints without end (" << calls << " calls of the handler)";
    }
    // Laid out for the rows it has, and only those.
    static void ExpectLaidOut(TcxVerticalGrid* grid, int rows)
    {
        EXPECT_FALSE(grid->ViewInfo()->IsDirty);
        EXPECT_EQ(grid->ViewInfo()->RowsViewInfo().size(), std::size_t(rows));
        for (TcxCustomRowViewInfo* info : grid->ViewInfo()->RowsViewInfo())
            EXPECT_TRUE(info->Laid());
        for (int i = 0; i < grid->ViewInfo()->CellCount(); ++i) {
            auto* cell = dynamic_cast<TcxRowValueInfo*>(grid->ViewInfo()->Cells(i));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->Row->VerticalGrid(), grid);
        }
    }
};

TEST_F(PartsFreedWhileInUse, TheGridChangedAtLargeWhileItWalksItsLayout)
{
    for (const bool paint : {false, true})
        for (const GridChangedAtLarge::Case& c : GridChangedAtLarge::Cases()) {
            // A locked grid lays nothing out: only its paint asks a handler, and only while the
            // grid owes no layout (a resize would leave it one: then it paints its background).
            if (c.lockedBefore && !paint)
                continue;
            SCOPED_TRACE(std::string(c.how) + (paint ? ", from the value drawing" : ", from a display text"));
            Fresh();
            GridChangedAtLarge::Play(*this, c, paint);
        }
}

// Program code outside any dispatch (a form's set-up before the loop runs) lays the grid out,
// and a handler the layout asks frees a row: the row goes at once, the layout reads nothing
// freed, and what waits goes behind the next event, also when the program frees the whole form
// before that.
TEST_F(PartsFreedWhileInUse, ARowFreedWhileTheGridWalksItsLayoutOutsideAnyDispatch)
{
    for (const bool formFreedAfter : {false, true}) {
        SCOPED_TRACE(formFreedAfter ? "the form freed before the next event" : "the form kept");
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        ASSERT_FALSE(rtl::Dispatching());
        rtl::TObject* row = Row(grid, 2);
        Row(grid, 1)->Properties()->OnGetDisplayText = [&row](TcxCustomEditorRowProperties*, int, std::string&) {
            FreeOnce(row)();
        };
        grid->LayoutChanged();
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(grid->Rows()->GetCount(), 2);
        EXPECT_FALSE(grid->ViewInfo()->IsDirty);
        EXPECT_EQ(grid->ViewInfo()->RowsViewInfo().size(), 2u);
        Row(grid, 1)->Properties()->OnGetDisplayText = {};
        if (formFreedAfter)
            std::exchange(form, nullptr)->Free();
        Spin();
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        if (form) {
            Expose();
            ExpectTheFormWorks();
        }
    }
}

// After such a layout, asked by the program outside any event, no dispatch stays open: the next
// Free of the program's (a field it drops from its set-up) destroys at once and adds nothing to
// what waits for the loop.
TEST_F(PartsFreedWhileInUse, AfterALayoutOutsideAnyDispatchTheProgramsNextFreeIsImmediate)
{
    for (const bool aRowFreed : {true, false}) {
        SCOPED_TRACE(aRowFreed ? "a display text frees a row" : "no handler frees anything");
        Fresh();
        TcxVerticalGrid* grid = ShowGrid(3, form);
        ASSERT_FALSE(rtl::Dispatching());
        rtl::TObject* row = aRowFreed ? Row(grid, 2) : nullptr;
        Row(grid, 1)->Properties()->OnGetDisplayText = [&row](TcxCustomEditorRowProperties*, int, std::string&) {
            if (row)
                FreeOnce(row)();
        };
        grid->LayoutChanged();
        Row(grid, 1)->Properties()->OnGetDisplayText = {};
        EXPECT_FALSE(rtl::Dispatching());
        const int waitingAfterTheLayout = rtl::PendingFreeCount();
        auto* field = new TEdit(form);
        field->SetParent(form);
        field->Free();
        EXPECT_FALSE(rtl::FreePending(field));
        EXPECT_EQ(rtl::PendingFreeCount(), waitingAfterTheLayout);
        Spin();
    }
}

// A display text that asks the grid for a new layout every time it is asked (it sets something
// the layout depends on): the grid stays usable, a click on a row's value focuses that row.
TEST_F(PartsFreedWhileInUse, AGridWhoseDisplayTextAsksForALayoutEveryTimeTakesClicks)
{
    TcxVerticalGrid* grid = ShowGrid(3, form);
    const TRect third = grid->ViewInfo()->RowsViewInfo()[2]->ValuesRect;
    Row(grid, 1)->Properties()->OnGetDisplayText = [grid](TcxCustomEditorRowProperties*, int, std::string&) {
        grid->LayoutChanged();
    };
    ResizeForm();
    Expose();
    Spin();
    ClickCentre(grid, third);
    Spin();
    EXPECT_EQ(grid->GetFocusedRow(), Row(grid, 2));
    Row(grid, 1)->Properties()->OnGetDisplayText = {};
    ExpectTheFormWorks();
}

// In a grid of several records, the record count changes while the grid walks its layout or is
// locked, by any road: a handler the layout or the paint asks, program code between BeginUpdate
// and EndUpdate with a paint in between, a timer, a timer while a handler's modal box is open
// inside the layout. The grid ends laid out for the records left, and no paint after the change
// draws a cell of a record that went.
// The roads by which the record count changes while the grid walks its layout or is locked, and
// the count changed by each.
struct PartsFreedWhileInUse::RecordCountChanged {
    struct Road {
        const char* how;
        // Acts as the user or the program does; `change` lowers or raises the count once, when
        // called first. The value drawing calls `fromDrawing` on each cell drawn.
        std::function<void(PartsFreedWhileInUse&, TcxVirtualVerticalGrid*, TcxEditorRow* asked,
                           const std::function<void()>& change, std::function<void()>& fromDrawing)>
            act;
    };
    static void OnDisplayText(TcxEditorRow* row, const std::function<void()>& body)
    {
        row->Properties()->OnGetDisplayText = [body](TcxCustomEditorRowProperties*, int, std::string&) { body(); };
    }
    static std::vector<Road> Roads()
    {
        return {
            {"a display text, as a resize lays the grid out", [](auto& t, auto*, auto* asked, auto& change, auto&) {
                 OnDisplayText(asked, change);
                 t.ResizeForm();
             }},
            {"the value drawing, as the grid paints", [](auto& t, auto*, auto*, auto& change, auto& fromDrawing) {
                 fromDrawing = change;
                 t.ResizeForm();
                 t.Expose();
             }},
            {"a display text, as the focused record's value changes", [](auto&, auto* grid, auto* asked, auto& change, auto&) {
                 OnDisplayText(asked, change);
                 grid->DataController()->SetValue(grid->GetFocusedRecordIndex(),
                                                  asked->Properties()->EditContainer()->DataItemIndex(),
                                                  Variant(std::string("x")));
             }},
            {"program code between BeginUpdate and EndUpdate, painted in between", [](auto& t, auto* grid, auto*, auto& change, auto&) {
                 grid->BeginUpdate();
                 change();
                 t.Expose();
                 grid->EndUpdate();
             }},
            {"a timer", [](auto& t, auto*, auto*, auto& change, auto&) {
                 QTimer::singleShot(0, qApp, change);
                 t.Spin();
             }},
            {"a timer while a display text's modal box is open", [](auto& t, auto*, auto* asked, auto& change, auto&) {
                 // The handler outlives this act: it holds its own mark.
                 auto shown = std::make_shared<bool>(false);
                 OnDisplayText(asked, [&t, shown, change] {
                     if (std::exchange(*shown, true))
                         return;
                     TForm* box = CreateMessageDialog("电表已断开", mtInformation, TMsgDlgButtons{mbOK});
                     // A timer changes the data; the grid is painted behind the box while its layout
                     // waits.
                     testmodal::TModalAnswer answer("the display text's box");
                     answer.Then(change).Then([&t] { t.Expose(); }).Then([box] { box->SetModalResult(mrOk); });
                     ShowMessageDialog(box);
                     box->Free();
                 });
                 t.ResizeForm();
             }},
        };
    }

    // The road taken in a grid of three records, to `records` records.
    static void Play(PartsFreedWhileInUse& t, const Road& road, int records, const std::string& name)
    {
        TcxVirtualVerticalGrid* grid = t.ShowVirtualGrid(
            {.style = lsMultiRecordView, .records = 3, .rows = 3, .fontHeight = -16, .focusedRecord = 2});
        auto* asked = static_cast<TcxEditorRow*>(grid->Rows()->GetRow(1));
        int calls = 0;
        bool changed = false;
        const std::function<void()> change = [&] {
            if (calls++ == 0) {
                grid->DataController()->SetRecordCount(records);
                changed = true;
            }
        };
        // Cells drawn once the count changed, of records that went.
        int staleDraws = 0;
        std::function<void()> fromDrawing;
        grid->OnDrawValue = [&](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo* row, int value, bool&) {
            const bool before = changed;
            if (fromDrawing)
                fromDrawing();
            if (before && row->ValuesInfo(value)->RecordIndex >= grid->DataController()->GetRecordCount())
                ++staleDraws;
        };
        t.form->OnResize = [grid](rtl::TObject*) {
            grid->SetBounds(grid->Left(), grid->Top(), grid->Width() + 8, grid->Height());
        };
        road.act(t, grid, asked, change, fromDrawing);
        t.Expose();
        t.Spin();
        EXPECT_GE(calls, 1);
        EXPECT_EQ(grid->DataController()->GetRecordCount(), records);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        ExpectLaidOutForTheRecordsLeft(grid, records);
        EXPECT_EQ(staleDraws, 0);
        SaveTestPicture(grid->Peer()->grab().toImage(), ("record count, " + name + ".png").c_str());
        // The handlers hold this case's locals: they go before the grid.
        grid->OnDrawValue = {};
        asked->Properties()->OnGetDisplayText = {};
    }
    static void ExpectLaidOutForTheRecordsLeft(TcxVirtualVerticalGrid* grid, int records)
    {
        EXPECT_FALSE(grid->IsLocked());
        EXPECT_FALSE(grid->ViewInfo()->IsDirty);
        for (int i = 0; i < grid->ViewInfo()->CellCount(); ++i) {
            if (auto* cell = dynamic_cast<TcxRowValueInfo*>(grid->ViewInfo()->Cells(i))) {
                EXPECT_LT(cell->RecordIndex, records);
            }
        }
    }
};

TEST_F(PartsFreedWhileInUse, TheRecordCountChangedWhileTheGridWalksItsLayout)
{
    for (const RecordCountChanged::Road& road : RecordCountChanged::Roads())
        for (const int records : {0, 1, 6}) {
            const std::string name = std::string(road.how) + ", to " + std::to_string(records) + " records";
            SCOPED_TRACE(name);
            Fresh();
            RecordCountChanged::Play(*this, road, records, name);
            Key(Qt::Key_Down);
            ExpectTheFormWorks();
        }
}

TEST_F(PartsFreedWhileInUse, AGridWhoseDrawingAsksForALayoutOnEveryPaintShowsItsRowsAndRests)
{
    // A handler that touches the layout each time a value is drawn (a row's height fitted to its
    // text, say): the grid must still show its values, go idle, and take clicks and keys.
    for (const TcxvgLayoutStyle style : {lsSingleRecordView, lsBandsView, lsMultiRecordView}) {
        SCOPED_TRACE(int(style));
        Fresh();
        TcxVirtualVerticalGrid* grid = ShowVirtualGrid({.style = style, .records = 3, .rows = 3});
        int draws = 0;
        grid->OnDrawValue = [&](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo*, int, bool&) {
            ++draws;
            grid->LayoutChanged();
        };
        Expose();
        Settle();
        // Idle: no paint asks for the next one.
        draws = 0;
        Settle();
        EXPECT_EQ(draws, 0);
        // The values are drawn: every value cell of the layout reaches the handler in one paint.
        int cells = 0;
        for (int i = 0; i < grid->ViewInfo()->CellCount(); ++i)
            if (dynamic_cast<TcxRowValueInfo*>(grid->ViewInfo()->Cells(i)))
                ++cells;
        draws = 0;
        grid->Peer()->repaint();
        EXPECT_GE(draws, cells);
        EXPECT_GT(cells, 0);
        SaveTestPicture(grid->Peer()->grab().toImage(),
                        ("layout asked on every paint, style " + std::to_string(int(style)) + ".png").c_str());
        grid->OnDrawValue = {};
        Key(Qt::Key_Down);
        ExpectTheFormWorks();
    }
}

TEST_F(PartsFreedWhileInUse, AGridWhoseDataStaysInAnUpdateWhileAModalBoxStandsIsDrawnAgainAfter)
{
    // A focus handler lowers the record count inside the data controller's update and asks the
    // user before ending it: behind the box the grid shows no cells of records that went, and
    // once the box is closed it shows the records left and takes keys.
    for (const TcxvgLayoutStyle style : {lsSingleRecordView, lsBandsView, lsMultiRecordView}) {
        SCOPED_TRACE(int(style));
        Fresh();
        TcxVirtualVerticalGrid* grid = ShowVirtualGrid({.style = style, .records = 4, .rows = 2, .values = false});
        int staleDraws = 0;
        grid->OnDrawValue = [&](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo* row, int value, bool&) {
            if (row->ValuesInfo(value)->RecordIndex >= grid->DataController()->GetRecordCount())
                ++staleDraws;
        };
        bool asked = false;
        grid->OnFocusedRecordChanged = [&](TcxVirtualVerticalGrid*, int, int) {
            if (std::exchange(asked, true))
                return;
            grid->DataController()->BeginUpdate();
            grid->DataController()->SetRecordCount(2);
            TForm* box = CreateMessageDialog("记录已删除", mtInformation, TMsgDlgButtons{mbOK});
            testmodal::TModalAnswer answer("the box of the focus change");
            answer.Then([this] { Expose(); }).Then([box] { box->SetModalResult(mrOk); });
            ShowMessageDialog(box);
            box->Free();
            grid->DataController()->EndUpdate();
        };
        grid->SetFocusedRecordIndex(3);
        Spin();
        Expose();
        EXPECT_TRUE(asked);
        EXPECT_EQ(staleDraws, 0);
        EXPECT_EQ(grid->DataController()->GetRecordCount(), 2);
        int cells = 0;
        for (int i = 0; i < grid->ViewInfo()->CellCount(); ++i)
            if (auto* cell = dynamic_cast<TcxRowValueInfo*>(grid->ViewInfo()->Cells(i))) {
                EXPECT_LT(cell->RecordIndex, 2);
                ++cells;
            }
        int draws = 0;
        grid->OnDrawValue = [&](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo*, int, bool&) { ++draws; };
        grid->Peer()->repaint();
        EXPECT_GT(cells, 0);
        EXPECT_GE(draws, cells);
        SaveTestPicture(grid->Peer()->grab().toImage(),
                        ("data in an update behind a modal box, style " + std::to_string(int(style)) + ".png").c_str());
        grid->OnDrawValue = {};
        grid->OnFocusedRecordChanged = {};
        Key(Qt::Key_Down);
        ExpectTheFormWorks();
    }
}

} // namespace
