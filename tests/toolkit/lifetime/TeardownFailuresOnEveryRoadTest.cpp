// A form of the host's holding a vertical grid whose data handlers raise (a filter, a compare, a
// record's change, a row's display text) or whose OnDestroy raises, freed by a plain delete, in a
// turn of a modal dialog that made it, or with the host's exception handler itself failing: the
// program goes on, each failure is told at most once and the form goes whole.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/HostRoads.h"
#include "tests/toolkit/data/DataSourceTestHelpers.h"
#include "toolkit/grid/cxVirtualVGrid.h"
#include "tests/common/ModalAnswer.h"

#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace lifetime;

namespace teardownroads {

template <class Base>
class Counted : public Base {
public:
    Counted(TComponent* owner, int& destroyed) : Base(owner), destroyed_(destroyed) {}
    ~Counted() override { ++destroyed_; }

private:
    int& destroyed_;
};

// A data handler of the grid, raising once armed; `runs` makes it run on a grid that stands.
struct Raising {
    const char* name;
    std::function<void(TcxVerticalGrid*, const std::function<void()>& body)> hook;
    std::function<void(TcxVerticalGrid*)> runs;
};

std::vector<Raising> Handlers()
{
    return {
        {"OnFilterRecord",
         [](TcxVerticalGrid* g, const std::function<void()>& body) {
             g->DataController()->SetOnFilterRecord([body](TcxCustomDataController*, int, bool&) { body(); });
         },
         [](TcxVerticalGrid* g) { g->DataController()->Refresh(); }},
        {"OnCompare",
         [](TcxVerticalGrid* g, const std::function<void()>& body) {
             TcxCustomDataController* data = g->DataController();
             data->AppendRecord();
             data->AppendRecord();
             data->OnCompare = [body](TcxCustomDataController*, int, int, int, const Variant&, const Variant&, int&) { body(); };
             data->ChangeSorting(0, soAscending);
         },
         [](TcxVerticalGrid* g) { g->DataController()->Refresh(); }},
        {"OnRecordChanged",
         [](TcxVerticalGrid* g, const std::function<void()>& body) {
             g->DataController()->OnRecordChanged = [body](TcxCustomDataController*, int, int) { body(); };
         },
         [](TcxVerticalGrid* g) { g->DataController()->SetValue(0, 0, Variant(std::string("z"))); }},
        {"a row's OnGetDisplayText",
         [](TcxVerticalGrid* g, const std::function<void()>& body) {
             for (int i = 0; i < g->Rows()->GetCount(); ++i)
                 if (auto* row = dynamic_cast<TcxEditorRow*>(g->Rows()->GetRow(i)))
                     row->Properties()->OnGetDisplayText = [body](TcxCustomEditorRowProperties*, int, std::string&) { body(); };
         },
         [](TcxVerticalGrid* g) {
             g->LayoutChanged();
             g->Repaint();
         }},
    };
}

class TeardownFailures : public LifetimeTest {
protected:
    // The host's form with a grid whose row "b" is being edited; `gone` counts the form's end.
    TForm* Doomed(int& gone, TcxVerticalGrid*& grid)
    {
        auto* f = new Counted<TForm>(nullptr, gone);
        f->SetBounds(420, 60, 320, 240);
        f->Show();
        grid = ShowGrid(3, f);
        EditRow(grid, Row(grid, 1), QStringLiteral("x"));
        return f;
    }
};

enum class Road { PlainDelete, InAModalDialogsTurn };

TEST_F(TeardownFailures, AFormWhoseGridsDataHandlersRaiseGoesWholeByEveryRoad)
{
    for (const Road road : {Road::PlainDelete, Road::InAModalDialogsTurn})
        for (const Raising& handler : Handlers()) {
            const char* roadName = road == Road::PlainDelete ? "deleted outside any event" : "made and freed in a modal dialog's turn";
            SCOPED_TRACE(std::string(handler.name) + ", " + roadName);
            int gone = 0, ran = 0, raised = 0, told = 0;
            bool armed = false;
            const auto body = [&] {
                ++ran;
                if (!armed)
                    return;
                ++raised;
                throw rtl::Exception("无法读取数据");
            };
            Application->OnException = [&told](rtl::TObject*, rtl::Exception&) { ++told; };
            if (road == Road::PlainDelete) {
                TcxVerticalGrid* grid = nullptr;
                TForm* f = Doomed(gone, grid);
                handler.hook(grid, body);
                handler.runs(grid);
                Spin();
                EXPECT_GT(ran, 0) << "the handler never runs on the grid that stands";
                armed = true;
                try {
                    delete f;
                } catch (const rtl::Exception&) {
                    ++told;
                }
            } else {
                auto* dialog = new TForm(form);
                dialog->SetBounds(60, 300, 220, 120);
                auto* act = new TButton(dialog);
                act->SetParent(dialog);
                act->SetBounds(10, 10, 90, 30);
                int goneInLoop = -1;
                act->OnClick = [&](TObject*) {
                    TcxVerticalGrid* grid = nullptr;
                    TForm* f = Doomed(gone, grid);
                    handler.hook(grid, body);
                    handler.runs(grid);
                    Spin();
                    armed = true;
                    f->Free();
                };
                {
                    testmodal::TModalAnswer answer(roadName);
                    answer.WhenShown()
                        .Then([act] { QTest::mouseClick(act->Peer(), Qt::LeftButton, {}, QPoint(5, 5)); })
                        .Then([&] { goneInLoop = gone; }, [&] { return gone == 1; })
                        .Then([dialog] { dialog->SetModalResult(mrOk); });
                    dialog->ShowModal();
                }
                EXPECT_EQ(goneInLoop, 1) << "the form the turn made and freed went only after the dialog";
                dialog->Free();
            }
            EXPECT_TRUE(SpinUntil([&] { return gone == 1; })) << "the form never went";
            armed = false;
            Application->OnException = nullptr;
            EXPECT_EQ(told, raised);
            EXPECT_LE(raised, 1);
            EXPECT_EQ(rtl::PendingFreeCount(), 0);
            if (HasFatalFailure())
                return;
        }
    ExpectTheFormWorks();
}

// The host's Application->OnException raises (its log cannot be written) while a form whose
// OnDestroy raises is freed, by a click, outside any event, by a timer or by a worker's
// synchronized call: the handler is told the teardown's failure, its own failure is logged and not
// told to it again (it would raise again without end), the form goes and the program goes on.
TEST_F(TeardownFailures, TheHostsExceptionHandlerFailingInATeardownEndsNothing)
{
    for (const auto& [road, how] : hostroads::kHostRoads) {
        SCOPED_TRACE(how);
        int gone = 0, calls = 0;
        auto* f = new Counted<TForm>(nullptr, gone);
        f->SetBounds(420, 60, 200, 120);
        f->Show();
        f->OnDestroy = [](TObject*) { throw rtl::Exception("无法保存设置"); };
        Application->OnException = [&calls](TObject*, rtl::Exception&) {
            ++calls;
            throw rtl::Exception("无法写日志");
        };
        auto* host = new TPanel(form);
        host->SetParent(form);
        host->SetBounds(0, 300, 100, 40);
        hostroads::CallByHostRoad(road, *host, [f] {
            try {
                f->Free();
            } catch (const rtl::Exception&) {
            }
        });
        EXPECT_TRUE(SpinUntil([&] { return gone == 1; })) << "the form never went";
        Application->OnException = nullptr;
        EXPECT_LE(calls, 2) << "the failing handler was called again and again";
        host->Free();
        Spin();
        if (HasFatalFailure())
            return;
    }
    ExpectTheFormWorks();
}

// A virtual vertical grid in provider mode whose data source (the host's, whose GetValue reads a
// file or a line that is gone) raises while a row of the grid, or the form that holds it, is freed
// by every road the host's code takes: the teardown reads the records again, each failure is told
// to the application's handler at most once per read, what was freed goes and the program goes on.
class FailingSource : public cxtest::TTestDataSource {
public:
    using cxtest::TTestDataSource::TTestDataSource;
    Variant GetValue(TcxDataRecordHandle h, TcxDataItemHandle item) override
    {
        ++Reads;
        if (Failing)
            throw rtl::Exception("无法读取数据");
        return cxtest::TTestDataSource::GetValue(h, item);
    }
    bool Failing = false;
    int Reads = 0;
};

TEST_F(TeardownFailures, AGridWhoseDataSourceFailsLosesARowOrItsFormByEveryRoad)
{
    for (bool wholeForm : {false, true})
        for (const auto& [road, how] : hostroads::kHostRoads) {
            SCOPED_TRACE(std::string(wholeForm ? "the form freed " : "a row freed ") + how);
            int gone = 0, told = 0;
            auto* f = new Counted<TForm>(nullptr, gone);
            f->SetBounds(420, 60, 320, 240);
            f->Show();
            auto* grid = new TcxVirtualVerticalGrid(f);
            grid->SetParent(f);
            grid->SetBounds(0, 0, 300, 200);
            std::vector<TcxEditorRow*> rows;
            for (const char* caption : {"表号", "读数", "时间"}) {
                auto* row = grid->Add<TcxEditorRow>();
                row->Properties()->SetCaption(caption);
                rows.push_back(row);
            }
            FailingSource source(3);
            for (int r = 0; r < 3; ++r)
                source.Rows.push_back({Variant(r), Variant(std::string("值") + std::to_string(r)), Variant(r * 10)});
            grid->DataController()->SetCustomDataSource(&source);
            grid->HandleNeeded();
            grid->LayoutChanged();
            Spin();
            // Outside a teardown the read's failure is the caller's.
            source.Failing = true;
            EXPECT_THROW(grid->DataController()->GetValue(0, 1), rtl::Exception);
            source.Failing = false;
            auto* host = new TPanel(form);
            host->SetParent(form);
            host->SetBounds(0, 300, 100, 40);
            Application->OnException = [&told](TObject*, rtl::Exception&) { ++told; };
            const int readsBefore = source.Reads;
            hostroads::CallByHostRoad(road, *host, [&, f, row = rows[1]] {
                source.Failing = true;
                try {
                    if (wholeForm)
                        f->Free();
                    else
                        row->Free();
                } catch (const rtl::Exception&) {
                    ++told;
                }
            });
            EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
            const int failedReads = source.Reads - readsBefore;
            source.Failing = false;
            Application->OnException = nullptr;
            EXPECT_LE(told, failedReads);
            if (!wholeForm) {
                EXPECT_EQ(grid->Rows()->GetCount(), 2);
                grid->DataController()->SetCustomDataSource(nullptr);
                f->Free();
            }
            EXPECT_EQ(gone, 1);
            host->Free();
            Spin();
            if (HasFatalFailure())
                return;
        }
    ExpectTheFormWorks();
}

} // namespace teardownroads
