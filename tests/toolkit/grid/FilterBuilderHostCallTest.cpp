// The filter builder's ApplyFilter called by the host program's own code: from inside an event,
// outside any event, from a timer and from a worker thread that hands it to the main thread. The
// host's OnApplyFilter frees the builder, its form or the grid it filters. Whatever the road, the
// call returns over whole objects, what was freed goes once the program is back in its loop, and
// what stays goes on working (the builder takes keys, the grid keeps the filter it was given).
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "tests/common/HostRoads.h"

#include "platform/vcl/ExtCtrls.h"

#include <functional>

namespace {

using namespace fbtest;
using namespace hostroads;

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
        HostGridOnTheForm();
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
    void ApplyBy(HostRoad road)
    {
        CallByHostRoad(road, *panel_, [this] { t_.builder->ApplyFilter(); });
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
    const std::pair<ApplyFrees, const char*> targets[] = {
        {ApplyFrees::TheBuilder, "the builder"}, {ApplyFrees::ItsForm, "its form"}, {ApplyFrees::TheGrid, "the grid it filters"}};
    for (const auto& [road, roadName] : kHostRoads)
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
