// The filter builder's ApplyFilter called by the host program's own code: from inside an event,
// outside any event, from a timer and from a worker thread that hands it to the main thread. The
// host's OnApplyFilter frees the builder, its form or the grid it filters. Whatever the road, the
// call returns over whole objects, what was freed goes once the program is back in its loop, and
// what stays goes on working (the builder takes keys, the grid keeps the filter it was given).
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"

#include <functional>

namespace {

using namespace fbtest;

class ApplyOnAWorker : public rtl::TThread {
public:
    explicit ApplyOnAWorker(std::function<void()> call) : rtl::TThread(true), call_(std::move(call)) {}

protected:
    void Execute() override { Synchronize(call_); }

private:
    std::function<void()> call_;
};

enum class ApplyRoad { InsideAnEvent, OutsideAnyEvent, FromATimer, FromAWorkerThread };
enum class ApplyFrees { TheBuilder, ItsForm, TheGrid };

class FilterBuilderHostCallTest : public FilterBuilderTest {
protected:
    class Row;
    // A fresh form with its grid of two rows, as the fixture makes them.
    void FreshForm()
    {
        if (form)
            form->Free();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 500, 300);
        host = new HostGrid(form);
        for (auto [caption, type] : {std::pair{"Meter", "String"}, std::pair{"Reading", "Integer"}}) {
            auto* row = host->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->DataBinding()->SetValueType(type);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        }
    }
};

class FilterBuilderHostCallTest::Row {
public:
    Row(FilterBuilderHostCallTest& t, ApplyFrees frees) : t_(t), frees_(frees) {}

    void ABuilderWithOneCondition()
    {
        t_.NewBuilder();
        t_.Key(Qt::Key_Insert);
        ASSERT_GE(t_.builder->RowCount(), 2) << "Insert added no condition";
        panel_ = new TPanel(t_.form);
        panel_->SetParent(t_.form);
        panel_->SetBounds(0, 265, 480, 30);
        t_.builder->OnApplyFilter = [this](TObject*) { Applied(); };
    }
    void ApplyBy(ApplyRoad road)
    {
        const auto call = [this] { t_.builder->ApplyFilter(); };
        switch (road) {
        case ApplyRoad::OutsideAnyEvent:
            ASSERT_FALSE(rtl::Dispatching());
            call();
            break;
        case ApplyRoad::InsideAnEvent:
            panel_->OnClick = [call](TObject*) { call(); };
            QTest::mouseClick(panel_->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            break;
        case ApplyRoad::FromATimer: {
            auto* timer = new TTimer(nullptr);
            timer->SetInterval(1);
            timer->SetOnTimer([timer, call](TObject*) {
                timer->SetEnabled(false);
                call();
            });
            SpinUntil([this] { return freed_; });
            timer->Free();
            break;
        }
        case ApplyRoad::FromAWorkerThread: {
            ApplyOnAWorker worker(call);
            worker.Start();
            SpinUntil([&worker] { return worker.Finished(); });
            worker.WaitFor();
            break;
        }
        }
        ASSERT_TRUE(freed_) << "OnApplyFilter never ran";
    }
    void ExpectWhatStaysToWork()
    {
        Settle();
        if (frees_ == ApplyFrees::TheGrid) {
            t_.host = nullptr;
            t_.Key(Qt::Key_Insert);   // the builder goes on, linked to nothing
            return;
        }
        t_.builder = nullptr;
        if (frees_ == ApplyFrees::ItsForm) {
            t_.form = nullptr;
            t_.host = nullptr;
            return;
        }
        EXPECT_FALSE(t_.host->DataController()->Filter()->IsEmpty()) << "the grid lost the filter the builder gave it";
    }

private:
    void Applied()
    {
        freed_ = true;
        switch (frees_) {
        case ApplyFrees::TheBuilder: t_.builder->Free(); break;
        case ApplyFrees::ItsForm: t_.form->Free(); break;
        case ApplyFrees::TheGrid: t_.host->Free(); break;
        }
    }

    FilterBuilderHostCallTest& t_;
    ApplyFrees frees_;
    TPanel* panel_ = nullptr;
    bool freed_ = false;
};

TEST_F(FilterBuilderHostCallTest, AnApplyWhoseHandlerFreesTheBuilderItsFormOrItsGridReturnsOverWholeObjects)
{
    const std::pair<ApplyRoad, const char*> roads[] = {{ApplyRoad::InsideAnEvent, "inside an event"},
                                                       {ApplyRoad::OutsideAnyEvent, "outside any event"},
                                                       {ApplyRoad::FromATimer, "from a timer"},
                                                       {ApplyRoad::FromAWorkerThread, "from a worker thread"}};
    const std::pair<ApplyFrees, const char*> targets[] = {
        {ApplyFrees::TheBuilder, "the builder"}, {ApplyFrees::ItsForm, "its form"}, {ApplyFrees::TheGrid, "the grid it filters"}};
    for (const auto& [road, roadName] : roads)
        for (const auto& [frees, freesName] : targets) {
            SCOPED_TRACE(std::string(roadName) + ", OnApplyFilter frees " + freesName);
            FreshForm();
            Row row(*this, frees);
            ASSERT_NO_FATAL_FAILURE(row.ABuilderWithOneCondition());
            ASSERT_NO_FATAL_FAILURE(row.ApplyBy(road));
            row.ExpectWhatStaysToWork();
        }
}

} // namespace
