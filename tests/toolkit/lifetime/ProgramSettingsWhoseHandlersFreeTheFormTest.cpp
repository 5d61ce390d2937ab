// The host program's calls that change an editor's properties or a grid's customization, whose
// handlers free the editor, its form or the grid: a property the program sets changes the value
// shown (a shorter maximum length, a narrower spin range, another mask, a check box's grayed
// state) and fires the editor's change handlers; the customization form the program opens or
// closes tells the grid's notice. Outside any event and from a timer, a handler that frees the
// form leaves the call to return over whole objects (the sanitized tree runs every row), and what
// was freed goes once the program is back in its loop. Parts of the customization form the host
// reaches and frees itself leave the form working: rows hidden and shown, the buttons, a hide and
// a show, the grid freed.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace settingsfree {

using namespace lifetime;

enum class Road { OutsideAnyEvent, FromATimer };

class ProgramSettingsFreeTheForm : public LifetimeTest {
protected:
    void MakeCall(Road road, const std::function<void()>& call)
    {
        if (road == Road::OutsideAnyEvent) {
            ASSERT_FALSE(rtl::Dispatching());
            call();
            return;
        }
        bool made = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&made, timer, call](rtl::TObject*) {
            timer->SetEnabled(false);
            made = true;
            call();
        });
        EXPECT_TRUE(SpinUntil([&made] { return made; })) << "the timer never ticked";
        timer->Free();
    }
    // A second form of the host's, shown, that the handler frees with what it holds.
    TForm* HostForm()
    {
        auto* f = new TForm(nullptr);
        f->SetBounds(120, 120, 400, 300);
        f->Show();
        Spin();
        return f;
    }
};

struct SettingCall {
    const char* name;
    // Builds the editor on the form and answers it; the call changes what it shows.
    std::function<TcxCustomEdit*(TForm*)> build;
    std::function<void(TcxCustomEdit*)> call;
};

template <class E>
E* On(TForm* f)
{
    auto* e = new E(f);
    e->SetParent(f);
    e->SetBounds(10, 10, 200, 24);
    e->HandleNeeded();
    return e;
}

std::vector<SettingCall> SettingCalls()
{
    return {
        {"text editor: a shorter MaxLength",
         [](TForm* f) {
             auto* e = On<TcxTextEdit>(f);
             e->SetEditValue(Variant(std::string("电表读数")));
             return static_cast<TcxCustomEdit*>(e);
         },
         [](TcxCustomEdit* e) { static_cast<TcxTextEdit*>(e)->Properties()->SetMaxLength(2); }},
        {"spin editor: a MaxValue below the value",
         [](TForm* f) {
             auto* e = On<TcxSpinEdit>(f);
             e->SetValue(Variant(70));
             return static_cast<TcxCustomEdit*>(e);
         },
         [](TcxCustomEdit* e) { static_cast<TcxSpinEdit*>(e)->Properties()->SetMaxValue(5); }},
        {"mask editor: another mask",
         [](TForm* f) {
             auto* e = On<TcxMaskEdit>(f);
             e->Properties()->SetEditMask("99;1;_");
             e->SetEditValue(Variant(std::string("12")));
             return static_cast<TcxCustomEdit*>(e);
         },
         [](TcxCustomEdit* e) { static_cast<TcxMaskEdit*>(e)->Properties()->SetEditMask("999-9;1;_"); }},
        {"check box: SetState grayed",
         [](TForm* f) {
             auto* e = On<TcxCheckBox>(f);
             e->Properties()->SetAllowGrayed(true);
             return static_cast<TcxCustomEdit*>(e);
         },
         [](TcxCustomEdit* e) { static_cast<TcxCheckBox*>(e)->SetState(cbsGrayed); }},
        {"blob editor: SetEditValue",
         [](TForm* f) { return static_cast<TcxCustomEdit*>(On<TcxBlobEdit>(f)); },
         [](TcxCustomEdit* e) { e->SetEditValue(Variant(std::string("备注"))); }},
        {"combo box: its items cleared under the value",
         [](TForm* f) {
             auto* e = On<TcxComboBox>(f);
             e->Properties()->SetItems({"一", "二"});
             e->SetItemIndex(1);
             return static_cast<TcxCustomEdit*>(e);
         },
         [](TcxCustomEdit* e) { static_cast<TcxComboBox*>(e)->Properties()->SetItems({}); }},
        {"radio group: its items cleared under the value",
         [](TForm* f) {
             auto* e = On<TcxRadioGroup>(f);
             e->SetBounds(10, 10, 200, 90);
             e->Properties()->AddItem("甲", Variant(0));
             e->Properties()->AddItem("乙", Variant(1));
             e->SetItemIndex(1);
             return static_cast<TcxCustomEdit*>(e);
         },
         [](TcxCustomEdit* e) { static_cast<TcxRadioGroup*>(e)->Properties()->Items()->Clear(); }},
    };
}

// Each call, by each road: the first change handler it fires frees the host's form. A call that
// fires no handler is said so and passes (it frees nothing).
TEST_F(ProgramSettingsFreeTheForm, AHandlerOfAPropertyTheProgramSetsMayFreeTheForm)
{
    for (const SettingCall& c : SettingCalls())
        for (const Road road : {Road::OutsideAnyEvent, Road::FromATimer}) {
            SCOPED_TRACE(std::string(c.name) + (road == Road::OutsideAnyEvent ? ", outside any event" : ", from a timer"));
            TForm* host = HostForm();
            TcxCustomEdit* e = c.build(host);
            Spin();
            const vcl::Alive hostAlive(host);
            int fired = 0;
            auto freeHost = [&fired, host, &hostAlive](rtl::TObject*) {
                if (fired++ == 0 && hostAlive)
                    host->Free();
            };
            e->Properties()->OnChange = freeHost;
            e->Properties()->OnEditValueChanged = freeHost;
            MakeCall(road, [&] { c.call(e); });
            EXPECT_FALSE(rtl::Dispatching());
            EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
            if (fired == 0)
                RecordProperty(c.name, "fires no handler");
            if (hostAlive) {
                EXPECT_EQ(fired, 0);
                host->Free();
            }
            Spin();
        }
}


// ---- a form whose OnDestroy raises, by the roads beside the platform's table ----

template <class Base>
class Logged : public Base {
public:
    Logged(rtl::TComponent* owner, std::vector<std::string>& log, std::string name) : Base(owner), log_(log), name_(std::move(name)) {}
    ~Logged() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A form holding toolkit controls (a text editor with the focus, a vertical grid with its editor
// open) whose OnDestroy raises, freed by a road the platform's own table leaves out: a Release
// asked outside any event, its owner (a plain component or another form) freed outside any event
// or from a timer, an owner form that owns two such forms, a form that owns another such form.
// Each failure is told once (to the application's handler, or back at the host's own call), and
// every form goes after its own fields, whole.
TEST_F(ProgramSettingsFreeTheForm, AFormWhoseOnDestroyRaisesGoesWholeByEveryRoad)
{
    enum class Owner { None, Component, Form };
    struct Road {
        const char* how;
        Owner owner;
        int doomed;      // forms whose OnDestroy raises
        bool nested;     // the second is owned by the first
        std::function<void(rtl::TComponent* owner, TForm* first)> free;
    };
    const Road roads[] = {
        {"a Release asked outside any event", Owner::None, 1, false, [](rtl::TComponent*, TForm* f) { f->Release(); }},
        {"its owning component freed outside any event", Owner::Component, 1, false, [](rtl::TComponent* o, TForm*) { o->Free(); }},
        {"its owning form freed outside any event", Owner::Form, 1, false, [](rtl::TComponent* o, TForm*) { o->Free(); }},
        {"its owning form, which owns two of them, freed outside any event", Owner::Form, 2, false,
         [](rtl::TComponent* o, TForm*) { o->Free(); }},
        {"its owning form freed from a timer", Owner::Form, 2, false,
         [](rtl::TComponent* o, TForm*) {
             auto* timer = new TTimer(nullptr);
             timer->SetInterval(1);
             timer->SetOnTimer([o, timer](rtl::TObject*) {
                 timer->Free();
                 o->Free();
             });
         }},
        {"a form that owns another such form, freed outside any event", Owner::None, 2, true,
         [](rtl::TComponent*, TForm* f) { f->Free(); }},
        {"a form that owns another such form, freed from a timer", Owner::None, 2, true,
         [](rtl::TComponent*, TForm* f) {
             auto* timer = new TTimer(nullptr);
             timer->SetInterval(1);
             timer->SetOnTimer([f, timer](rtl::TObject*) {
                 timer->Free();
                 f->Free();
             });
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.how);
        std::vector<std::string> order, told;
        rtl::TComponent* owner = nullptr;
        if (road.owner == Owner::Component)
            owner = new rtl::TComponent(nullptr);
        if (road.owner == Owner::Form) {
            auto* f = new TForm(nullptr);
            f->SetBounds(40, 300, 200, 120);
            f->Show();
            owner = f;
        }
        std::vector<TForm*> forms;
        for (int i = 0; i < road.doomed; ++i) {
            const std::string n = std::to_string(i + 1);
            rtl::TComponent* formOwner = road.nested && i > 0 ? forms[0] : owner;
            auto* f = new Logged<TForm>(formOwner, order, "form " + n);
            f->SetBounds(400, 40 + 150 * i, 300, 140);
            auto* field = new Logged<TcxTextEdit>(f, order, "field " + n);
            field->SetParent(f);
            field->SetBounds(10, 10, 100, 24);
            f->Show();
            Spin();
            TcxVerticalGrid* grid = ShowGrid(3, f);
            grid->SetBounds(120, 0, 170, 120);
            f->OnDestroy = [n](rtl::TObject*) { throw rtl::Exception("设置无法保存 " + n); };
            if (i == 0) {
                EditRow(grid, Row(grid, 1));
                field->SetFocus();
                Spin();
            }
            forms.push_back(f);
        }
        Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
        try {
            road.free(owner, forms[0]);
        } catch (const rtl::Exception& e) {
            told.push_back(e.Message);
        }
        EXPECT_TRUE(SpinUntil([&] { return int(order.size()) == 2 * road.doomed; }));
        Application->OnException = nullptr;
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        std::vector<std::string> fieldBeforeForm;
        for (int i = 1; i <= road.doomed; ++i) {
            const auto field = std::find(order.begin(), order.end(), "field " + std::to_string(i));
            const auto form = std::find(order.begin(), order.end(), "form " + std::to_string(i));
            EXPECT_NE(field, order.end()) << "field " << i << " never went";
            EXPECT_NE(form, order.end()) << "form " << i << " never went";
            EXPECT_TRUE(field < form) << "form " << i << " went before its field";
        }
        std::sort(told.begin(), told.end());
        std::vector<std::string> expected;
        for (int i = 1; i <= road.doomed; ++i)
            expected.push_back("设置无法保存 " + std::to_string(i));
        EXPECT_EQ(told, expected) << "each failure told once";
        Spin();
    }
    ASSERT_TRUE(Activate(form));
}

// ---- a data controller's summaries, computed by the program's own calls ----

// A data controller of the host's own with a footer sum, whose summary handlers free it (the
// items' OnSummary, the summary's OnAfterSummary, an item's OnGetText): the program sets a value,
// appends a record or asks the footer's text, outside any event or from a timer.
TEST_F(ProgramSettingsFreeTheForm, ASummaryHandlerMayFreeItsDataController)
{
    struct Handler {
        const char* name;
        std::function<void(cxtest::TTestDataController*, const std::function<void()>& free)> hook;
    };
    const Handler handlers[] = {
        {"OnSummary",
         [](cxtest::TTestDataController* dc, const std::function<void()>& free) {
             dc->Summary()->FooterSummaryItems()->OnSummary = [free](TcxDataSummaryItems*, const TcxSummaryEventArguments&,
                                                                     TcxSummaryEventOutArguments&) { free(); };
         }},
        {"OnAfterSummary",
         [](cxtest::TTestDataController* dc, const std::function<void()>& free) {
             dc->Summary()->OnAfterSummary = [free](TcxDataSummary*) { free(); };
         }},
        {"an item's OnGetText",
         [](cxtest::TTestDataController* dc, const std::function<void()>& free) {
             dc->Summary()->FooterSummaryItems()->Items(0)->OnGetText = [free](TcxDataSummaryItem*, const Variant&, bool,
                                                                                 std::string&) { free(); };
         }},
    };
    struct Call {
        const char* name;
        std::function<void(cxtest::TTestDataController*)> make;
    };
    const Call calls[] = {
        {"SetValue", [](cxtest::TTestDataController* dc) { dc->SetValue(1, 1, Variant(40)); }},
        {"AppendRecord", [](cxtest::TTestDataController* dc) { dc->AppendRecord(); }},
        {"FooterSummaryTexts", [](cxtest::TTestDataController* dc) { (void)dc->Summary()->FooterSummaryTexts(0); }},
        {"Calculate", [](cxtest::TTestDataController* dc) { dc->Summary()->Calculate(); }},
    };
    for (const Handler& h : handlers)
        for (const Call& c : calls)
            for (const Road road : {Road::OutsideAnyEvent, Road::FromATimer}) {
                SCOPED_TRACE(std::string(h.name) + " frees it, " + c.name + (road == Road::OutsideAnyEvent ? ", outside any event" : ", from a timer"));
                auto* dc = new cxtest::TTestDataController;
                dc->AddColumn(TcxStringValueType::Class());
                dc->AddColumn(TcxIntegerValueType::Class());
                dc->SetRecordCount(4);
                for (int r = 0; r < 4; ++r)
                    dc->SetValue(r, 1, Variant(r));
                dc->Summary()->FooterSummaryItems()->Add(dc->Items[1], spFooter, skSum);
                dc->Summary()->Calculate();
                const vcl::Alive alive(dc);
                bool freed = false;
                h.hook(dc, [dc, &freed, &alive] {
                    if (!freed && alive) {
                        freed = true;
                        dc->Free();
                    }
                });
                MakeCall(road, [&] { c.make(dc); });
                EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
                if (!freed)
                    RecordProperty(std::string(h.name) + " " + c.name, "fires no handler");
                if (alive)
                    dc->Free();
            }
}

// ---- the vertical grid's calls beside the host table's ----

// Calls of the grid's API the program makes that change its layout or its rows (a restore of a
// stored layout, the defaults restored, rows expanded, a wider header, rows assigned from another
// grid, an editor opened by a key): every handler of the grid that the call fires frees, on its
// first firing, the grid or its form; outside any event or from a timer.
TEST_F(ProgramSettingsFreeTheForm, AGridHandlerMayFreeTheGridDuringTheProgramsLayoutCalls)
{
    struct GridCall {
        const char* name;
        std::function<void(TcxVerticalGrid*)> prepare;
        std::function<void(TcxVerticalGrid*)> call;
    };
    auto stream = std::make_shared<TMemoryStream>();
    const GridCall calls[] = {
        {"RestoreFromStream",
         [stream](TcxVerticalGrid* g) {
             stream->SetSize(0);
             g->OptionsView()->SetRowHeaderWidth(90);
             g->StoreToStream(stream.get());
             g->Rows()->GetRow(2)->SetIndex(0);
             g->OptionsView()->SetRowHeaderWidth(60);
             stream->SetPosition(0);
         },
         [stream](TcxVerticalGrid* g) { g->RestoreFromStream(stream.get()); }},
        {"RestoreDefaults", [](TcxVerticalGrid* g) { g->OptionsView()->SetRowHeaderWidth(140); },
         [](TcxVerticalGrid* g) { g->RestoreDefaults(); }},
        {"FullExpand", [](TcxVerticalGrid* g) { g->FullCollapse(); }, [](TcxVerticalGrid* g) { g->FullExpand(); }},
        {"a wider row header", nullptr, [](TcxVerticalGrid* g) { g->OptionsView()->SetRowHeaderWidth(150); }},
        {"AssignRows", nullptr,
         [](TcxVerticalGrid* g) {
             auto* other = new TcxVerticalGrid(nullptr);
             for (const char* caption : {"甲", "乙"})
                 other->Add<TcxEditorRow>()->Properties()->SetCaption(caption);
             const vcl::Alive alive(g);
             g->AssignRows(other);
             other->Free();
         }},
        {"ShowEditByKey", [](TcxVerticalGrid* g) { g->FocusRow(g->Rows()->GetRow(1)); },
         [](TcxVerticalGrid* g) { g->ShowEditByKey(u'7'); }},
    };
    for (const GridCall& c : calls)
        for (const bool freesForm : {false, true})
            for (const Road road : {Road::OutsideAnyEvent, Road::FromATimer}) {
                SCOPED_TRACE(std::string(c.name) + (freesForm ? ", frees its form" : ", frees the grid") +
                             (road == Road::OutsideAnyEvent ? ", outside any event" : ", from a timer"));
                TForm* host = HostForm();
                TcxVerticalGrid* grid = ShowGrid(3, host);
                auto* category = grid->Add<TcxCategoryRow>();
                category->Properties()->SetCaption("分类");
                grid->AddChild<TcxEditorRow>(category)->Properties()->SetCaption("子");
                grid->LayoutChanged();
                if (c.prepare)
                    c.prepare(grid);
                Spin();
                const vcl::Alive gridAlive(grid), hostAlive(host);
                int fired = 0;
                const auto free = [&fired, &gridAlive, grid, host, freesForm] {
                    if (fired++ == 0 && gridAlive) {
                        if (freesForm)
                            host->Free();
                        else
                            grid->Free();
                    }
                };
                grid->OnLayoutChanged = [free](auto&&...) { free(); };
                grid->OnTopRowIndexChanged = [free](auto&&...) { free(); };
                grid->OnLeftVisibleBandIndexChanged = [free](auto&&...) { free(); };
                grid->OnItemChanged = [free](auto&&...) { free(); };
                grid->OnEdited = [free](auto&&...) { free(); };
                grid->OnEditing = [free](auto&&...) { free(); };
                grid->OnEditValueChanged = [free](auto&&...) { free(); };
                MakeCall(road, [&] { c.call(grid); });
                EXPECT_FALSE(rtl::Dispatching());
                EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
                if (fired == 0)
                    RecordProperty(c.name, "fires no handler");
                EXPECT_EQ(bool(gridAlive), fired == 0);
                if (hostAlive)
                    host->Free();
                Spin();
            }
    ASSERT_TRUE(Activate(form));
}

// ---- what the grid holds of the host's ----

// The host gives the grid its image list for the row captions and frees the list later, outside
// any event or from a timer (a list of its own that it rebuilds, or one its form frees before the
// grid): the grid hears of the list's going (free notification), its Images() is empty, and it
// paints and lays out its captions without pictures; a grid that kept the pointer would read the
// freed list on its next layout.
TEST_F(ProgramSettingsFreeTheForm, AnImageListTheHostFreesIsForgottenByTheGrid)
{
    for (const Road road : {Road::OutsideAnyEvent, Road::FromATimer}) {
        SCOPED_TRACE(road == Road::OutsideAnyEvent ? "outside any event" : "from a timer");
        TForm* host = HostForm();
        TcxVerticalGrid* grid = ShowGrid(3, host);
        auto* images = new TImageList(nullptr);
        images->SetWidth(16);
        images->SetHeight(16);
        TBitmap glyph;
        glyph.SetSize(16, 16);
        images->AddMasked(&glyph, clLime);
        grid->SetImages(images);
        Row(grid, 0)->Properties()->SetImageIndex(0);
        grid->LayoutChanged();
        grid->Repaint();
        Spin();
        MakeCall(road, [images] { images->Free(); });
        EXPECT_EQ(grid->Images(), nullptr) << "the grid still holds the list the host freed";
        grid->LayoutChanged();
        grid->Repaint();
        Spin();
        host->Free();
        Spin();
    }
    ASSERT_TRUE(Activate(form));
}

// ---- the customization form ----

class CustomizationFreed : public ProgramSettingsFreeTheForm {
protected:
    void Build()
    {
        grid = new TcxVerticalGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 200, 150);
        for (const char* caption : {"电压", "电流", "功率"}) {
            auto* row = grid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
        }
        hidden = grid->Add<TcxEditorRow>();
        hidden->Properties()->SetCaption("频率");
        hidden->SetVisible(false);
        auto* category = grid->Add<TcxCategoryRow>();
        category->Properties()->SetCaption("计费");
        category->SetVisible(false);
        grid->Customizing()->AskCategoryCaption = [](std::string& caption) {
            caption = "新分类";
            return true;
        };
        grid->HandleNeeded();
        Spin();
    }
    TcxVerticalGridCustomizing* C() { return grid->Customizing(); }
    TcxVerticalGrid* grid = nullptr;
    TcxEditorRow* hidden = nullptr;
};

// The host frees a part of the customization form it reaches (the button panel, a button, the
// list of categories, the rows' page), outside any event; then rows are hidden and shown (the
// lists refresh, the buttons update), New and Delete are asked, the form is hidden and shown
// again, and the grid goes with the form open.
TEST_F(CustomizationFreed, APartTheHostFreesLeavesTheFormWorking)
{
    struct Part {
        const char* name;
        std::function<TComponent*(TcxVerticalGridCustomizing*)> of;
    };
    const Part parts[] = {
        {"the button panel", [](TcxVerticalGridCustomizing* c) { return static_cast<TComponent*>(c->ButtonPanel()); }},
        {"the New button", [](TcxVerticalGridCustomizing* c) { return static_cast<TComponent*>(c->NewButton()); }},
        {"the Delete button", [](TcxVerticalGridCustomizing* c) { return static_cast<TComponent*>(c->DeleteButton()); }},
        {"the list of categories", [](TcxVerticalGridCustomizing* c) { return static_cast<TComponent*>(c->CategoryList()); }},
        {"the rows' page", [](TcxVerticalGridCustomizing* c) { return static_cast<TComponent*>(c->RowsPage()); }},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        Build();
        C()->SetVisible(true);
        ASSERT_NE(C()->Form(), nullptr);
        Spin();
        TComponent* p = part.of(C());
        ASSERT_NE(p, nullptr);
        p->Free();
        Spin();
        hidden->SetVisible(true);
        Spin();
        hidden->SetVisible(false);
        Spin();
        C()->UpdateButtons();
        C()->CreateCategoryRow();
        C()->MakeCategorySheetVisible();
        C()->DeleteCategory();
        Spin();
        C()->SetVisible(false);
        Spin();
        C()->SetVisible(true);
        Spin();
        EXPECT_NE(C()->Form(), nullptr);
        grid->Free();
        grid = nullptr;
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
    }
}

// The grid's notice that the customization form showed or closed frees the grid (or its form):
// the program opens the form or closes it, outside any event or from a timer.
TEST_F(CustomizationFreed, TheNoticeOfTheFormMayFreeTheGrid)
{
    // (The program's Visible := False tells nothing: only the form's show and close do.)
    enum class Call { Open, CloseTheForm };
    struct Row {
        const char* name;
        Call call;
        Road road;
        bool freesForm;
    };
    const Row rows[] = {
        {"opened outside any event, the grid freed", Call::Open, Road::OutsideAnyEvent, false},
        {"opened from a timer, the grid freed", Call::Open, Road::FromATimer, false},
        {"opened outside any event, the grid's form freed", Call::Open, Road::OutsideAnyEvent, true},
        {"its form closed from a timer, the grid freed", Call::CloseTheForm, Road::FromATimer, false},
        {"its form closed outside any event, the grid's form freed", Call::CloseTheForm, Road::OutsideAnyEvent, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TForm* host = new TForm(nullptr);
        host->SetBounds(100, 100, 300, 260);
        host->Show();
        Spin();
        grid = new TcxVerticalGrid(host);
        grid->SetParent(host);
        grid->SetBounds(0, 0, 200, 150);
        grid->Add<TcxEditorRow>()->Properties()->SetCaption("电压");
        grid->Add<TcxEditorRow>()->SetVisible(false);
        grid->HandleNeeded();
        Spin();
        const vcl::Alive hostAlive(host);
        const vcl::Alive gridAlive(grid);
        if (row.call != Call::Open) {
            grid->Customizing()->SetVisible(true);
            Spin();
        }
        int notices = 0;
        TcxVerticalGrid* g = grid;
        grid->OnCustomizationFormVisibleChanged = [&, g](rtl::TObject*) {
            if (notices++ == 0) {
                if (row.freesForm)
                    host->Free();
                else
                    g->Free();
            }
        };
        MakeCall(row.road, [&] {
            switch (row.call) {
            case Call::Open:
                g->Customizing()->SetVisible(true);
                break;
            case Call::CloseTheForm:
                if (TForm* f = g->Customizing()->Form())
                    f->Close();
                break;
            }
        });
        EXPECT_EQ(notices, 1);
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
        EXPECT_FALSE(gridAlive);
        grid = nullptr;
        if (hostAlive)
            host->Free();
        Spin();
        EXPECT_EQ(cxPopupWindowCount(), 0);
        // The application's forms: only the test's own remains with no customization form left.
        int customization = 0;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (dynamic_cast<TcxVerticalGridCustomizationForm*>(Screen->CustomForms(i)))
                ++customization;
        EXPECT_EQ(customization, 0) << "a customization form outlived its grid";
    }
}

} // namespace settingsfree
