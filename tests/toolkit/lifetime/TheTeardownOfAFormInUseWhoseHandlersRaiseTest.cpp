// A form freed while its controls are in use (a text editor focused with typed text, a combo box
// with its list open, a vertical grid editing a row with typed text), every event of those
// controls and of their parts raising as it fires (a host whose handlers save what the user typed
// and fail): the form is freed by a click on it, by the host's code outside any event, by a timer
// or by a worker thread's synchronized call. Whatever fires during the teardown, each failure is
// told once (to the application's handler, or back at the host's own call), and the form goes
// whole, after each of its fields; nothing waits afterwards. The grid's data has no one to show
// its records to once the form goes: none of the data's handlers (a filter, a compare, a record's
// change, a display text) runs in that teardown. A row the host frees from a grid that stands
// does refilter the records: a filter that raises then is told once and the row goes.
#include "tests/toolkit/lifetime/EveryEvent.h"
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/common/HostRoads.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace teardownraises {

using namespace lifetime;
using hostroads::HostRoad;

template <class Base>
class Noted : public Base {
public:
    Noted(rtl::TComponent* owner, std::vector<std::string>& log, std::string name) : Base(owner), log_(log), name_(std::move(name)) {}
    ~Noted() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class TeardownOfAFormInUse : public LifetimeTest {
public:
    enum class InUse { TheGridsEditorOpen, TheTextEditorFocused, TheCombosListOpen };

    // The doomed form with its three controls and a panel of the host's (it takes no focus: a
    // click on it leaves the focus where it is); the control named by `use` in use.
    TForm* Doomed(InUse use)
    {
        auto* f = new Noted<TForm>(nullptr, order, "form");
        f->SetBounds(440, 40, 330, 330);
        text = new Noted<TcxTextEdit>(f, order, "text editor");
        text->SetParent(f);
        text->SetBounds(10, 10, 150, 24);
        combo = new Noted<TcxComboBox>(f, order, "combo box");
        combo->SetParent(f);
        combo->SetBounds(10, 40, 150, 24);
        combo->Properties()->SetItems({"一", "二", "三"});
        grid = new Noted<TcxVerticalGrid>(f, order, "grid");
        grid->SetBounds(10, 70, 300, 180);
        grid->SetParent(f);
        for (int i = 0; i < 3; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            const std::string name(1, char('a' + i));
            row->Properties()->SetCaption(name);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            row->Properties()->SetValue(Variant(name));
        }
        host = new TPanel(f);
        host->SetParent(f);
        host->SetBounds(10, 270, 80, 40);
        f->Show();
        EXPECT_TRUE(Activate(f));
        grid->LayoutChanged();
        Spin();
        switch (use) {
        case InUse::TheGridsEditorOpen:
            grid->SetFocus();
            Spin();
            EditRow(grid, Row(grid, 1), QStringLiteral("改"));
            break;
        case InUse::TheTextEditorFocused:
            TypeInto(text, QStringLiteral("新值"));
            break;
        case InUse::TheCombosListOpen:
            TypeInto(combo, QString());
            KeyToFocus(Qt::Key_F4);
            EXPECT_TRUE(SpinUntil([this] { return combo->DroppedDown(); })) << "the list never opened";
            TypeToFocus(QStringLiteral("二"));
            break;
        }
        return f;
    }
    // Every event of the controls and of their parts.
    std::vector<Holder> Holders() const
    {
        std::vector<Holder> holders{{text}, {text->Properties()}, {combo}, {combo->Properties()}, {grid}, {grid->DataController()}};
        for (int i = 0; i < grid->Rows()->GetCount(); ++i)
            if (auto* row = dynamic_cast<TcxEditorRow*>(grid->Rows()->GetRow(i)))
                holders.push_back({row->Properties()});
        return holders;
    }

    std::vector<std::string> order;
    TcxTextEdit* text = nullptr;
    TcxComboBox* combo = nullptr;
    TcxVerticalGrid* grid = nullptr;
    TPanel* host = nullptr;
};

TEST_F(TeardownOfAFormInUse, EachFailureIsToldOnceAndTheFormGoesWholeAfterItsFields)
{
    const std::pair<InUse, const char*> uses[] = {{InUse::TheGridsEditorOpen, "the grid's editor open"},
                                                  {InUse::TheTextEditorFocused, "the text editor focused"},
                                                  {InUse::TheCombosListOpen, "the combo box's list open"}};
    for (const auto& [use, usedHow] : uses)
        for (const auto& entry : hostroads::kHostRoads) {
            const HostRoad road = entry.first;
            const char* roadHow = entry.second;
            SCOPED_TRACE(std::string(usedHow) + ", freed " + (road == HostRoad::InsideAnEvent ? "by a click on it" : roadHow));
            order.clear();
            TForm* f = Doomed(use);
            bool armed = false;
            int raised = 0, told = 0;
            std::map<std::string, int> fired;
            const Subject subject(nullptr, Holders());
            for (const auto& [holder, event] : EventsOf(subject)) {
                const std::string key = event->Key();
                event->hook(subject.holders[holder].object, [&armed, &raised, &fired, key] {
                    if (!armed)
                        return;
                    ++fired[key];
                    ++raised;
                    throw rtl::Exception("无法保存: " + key);
                });
            }
            Application->OnException = [&told](rtl::TObject*, rtl::Exception&) { ++told; };
            hostroads::CallByHostRoad(road, *host, [&] {
                armed = true;
                // A failure inside an event goes to the application's handler; outside any event,
                // and in the call a worker hands the main thread, it comes back to the host's code.
                if (road != HostRoad::OutsideAnyEvent && road != HostRoad::FromAWorkerThread) {
                    f->Free();
                    return;
                }
                try {
                    f->Free();
                } catch (const rtl::Exception&) {
                    ++told;
                }
            });
            EXPECT_TRUE(SpinUntil([&] { return std::find(order.begin(), order.end(), "form") != order.end(); }))
                << "the form never went";
            armed = false;
            Application->OnException = nullptr;
            EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
            std::string events;
            for (const auto& [key, n] : fired)
                events += " " + key + " x" + std::to_string(n);
            EXPECT_EQ(told, raised) << "each failure told once; fired:" << events;
            const auto whole = std::find(order.begin(), order.end(), "form");
            for (const char* field : {"text editor", "combo box", "grid"}) {
                const auto at = std::find(order.begin(), order.end(), field);
                EXPECT_TRUE(at < whole) << field << " went after the form or never; fired:" << events;
            }
            for (int i = 0; i < Screen->FormCount(); ++i)
                EXPECT_NE(Screen->Forms(i), f);
            EXPECT_EQ(cxPopupWindowCount(), 0);
        }
    ExpectTheFormWorks();
}

// The data's handlers of the grid on the doomed form, each raising once armed (a host whose
// handler reads what is going). Each row also says what makes its handler run on a grid that
// stands, so that a handler silent in the teardown is silent for the teardown's sake.
struct DataHandler {
    const char* name;
    std::function<void(TcxVerticalGrid*, const std::function<void()>& ran)> hook;
    std::function<void(TcxVerticalGrid*)> runs;
};

std::vector<DataHandler> DataHandlers()
{
    return {
        {"OnFilterRecord",
         [](TcxVerticalGrid* g, const std::function<void()>& ran) {
             g->DataController()->SetOnFilterRecord([ran](TcxCustomDataController*, int, bool&) { ran(); });
         },
         [](TcxVerticalGrid* g) { g->DataController()->Refresh(); }},
        // Three records sorted by the first row: a reload sorts them again.
        {"OnCompare",
         [](TcxVerticalGrid* g, const std::function<void()>& ran) {
             TcxCustomDataController* data = g->DataController();
             data->AppendRecord();
             data->AppendRecord();
             data->OnCompare = [ran](TcxCustomDataController*, int, int, int, const Variant&, const Variant&, int&) { ran(); };
             data->ChangeSorting(0, soAscending);
         },
         [](TcxVerticalGrid* g) { g->DataController()->Refresh(); }},
        {"OnRecordChanged",
         [](TcxVerticalGrid* g, const std::function<void()>& ran) {
             g->DataController()->OnRecordChanged = [ran](TcxCustomDataController*, int, int) { ran(); };
         },
         [](TcxVerticalGrid* g) { g->DataController()->SetValue(0, 0, Variant(std::string("z"))); }},
        {"OnDataChanged",
         [](TcxVerticalGrid* g, const std::function<void()>& ran) {
             g->DataController()->OnDataChanged = [ran](TcxCustomDataController*) { ran(); };
         },
         [](TcxVerticalGrid* g) { g->DataController()->SetValue(0, 0, Variant(std::string("y"))); }},
        {"a row's OnGetDisplayText",
         [](TcxVerticalGrid* g, const std::function<void()>& ran) {
             for (int i = 0; i < g->Rows()->GetCount(); ++i)
                 if (auto* row = dynamic_cast<TcxEditorRow*>(g->Rows()->GetRow(i)))
                     row->Properties()->OnGetDisplayText = [ran](TcxCustomEditorRowProperties*, int, std::string&) { ran(); };
         },
         [](TcxVerticalGrid* g) {
             g->LayoutChanged();
             g->Repaint();
         }},
    };
}

TEST_F(TeardownOfAFormInUse, NoneOfTheGridsDataHandlersRunsWhenItsFormGoes)
{
    const std::pair<InUse, HostRoad> cases[] = {{InUse::TheTextEditorFocused, HostRoad::OutsideAnyEvent},
                                                {InUse::TheGridsEditorOpen, HostRoad::OutsideAnyEvent},
                                                {InUse::TheCombosListOpen, HostRoad::FromATimer},
                                                {InUse::TheGridsEditorOpen, HostRoad::InsideAnEvent}};
    for (const DataHandler& handler : DataHandlers())
        for (const auto& [use, road] : cases) {
            SCOPED_TRACE(std::string(handler.name) + ", the form freed " + hostroads::HostRoadName(road));
            order.clear();
            TForm* f = Doomed(use);
            bool armed = false;
            int ran = 0, raised = 0, told = 0;
            handler.hook(grid, [&armed, &ran, &raised] {
                ++ran;
                if (!armed)
                    return;
                ++raised;
                throw rtl::Exception("无法读取数据");
            });
            handler.runs(grid);
            Spin();
            EXPECT_GT(ran, 0) << "the handler never runs on the grid that stands";
            Application->OnException = [&told](rtl::TObject*, rtl::Exception&) { ++told; };
            hostroads::CallByHostRoad(road, *host, [&armed, &told, f] {
                armed = true;
                try {
                    f->Free();
                } catch (const rtl::Exception&) {
                    ++told;
                }
            });
            EXPECT_TRUE(SpinUntil([this] { return std::find(order.begin(), order.end(), "form") != order.end(); }))
                << "the form never went";
            armed = false;
            Application->OnException = nullptr;
            EXPECT_EQ(raised, 0) << "the handler ran in the teardown";
            EXPECT_EQ(told, raised);
            const auto whole = std::find(order.begin(), order.end(), "form");
            EXPECT_TRUE(std::find(order.begin(), order.end(), "grid") < whole) << "the grid went after the form or never";
            EXPECT_EQ(rtl::PendingFreeCount(), 0);
        }
    ExpectTheFormWorks();
}

// The host frees a row of a grid that stands, by every road: the records are filtered again
// without the row's field, from the row's destruction, and the filter raises. The failure reaches
// the application's handler once, the row goes and the grid goes on with the others.
TEST_F(TeardownOfAFormInUse, ARowFreedFromAGridThatStandsWhoseFilterRaisesGoesAndTellsItOnce)
{
    for (const auto& [road, how] : hostroads::kHostRoads) {
        SCOPED_TRACE(how);
        order.clear();
        TForm* f = Doomed(InUse::TheTextEditorFocused);
        bool armed = false;
        int raised = 0, told = 0;
        grid->DataController()->SetOnFilterRecord([&armed, &raised](TcxCustomDataController*, int, bool&) {
            if (!armed)
                return;
            ++raised;
            throw rtl::Exception("无法筛选");
        });
        Spin();
        Application->OnException = [&told](rtl::TObject*, rtl::Exception&) { ++told; };
        TcxEditorRow* doomed = Row(grid, 1);
        hostroads::CallByHostRoad(road, *host, [&armed, &told, doomed] {
            armed = true;
            try {
                doomed->Free();
            } catch (const rtl::Exception&) {
                ++told;
            }
        });
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "the row never went";
        armed = false;
        Application->OnException = nullptr;
        EXPECT_GT(raised, 0) << "the records were not filtered again";
        EXPECT_EQ(told, raised);
        ASSERT_EQ(grid->Rows()->GetCount(), 2);
        EXPECT_EQ(Row(grid, 1)->Properties()->GetCaption(), "c");
        grid->SetFocus();
        Spin();
        EditRow(grid, Row(grid, 1), QStringLiteral("改"));
        EXPECT_TRUE(grid->GetIsEditing());
        f->Free();
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
    }
    ExpectTheFormWorks();
}

} // namespace teardownraises
