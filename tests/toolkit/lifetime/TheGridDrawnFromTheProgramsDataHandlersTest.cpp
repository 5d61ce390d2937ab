// A program's handler of the grid's data (its compare while the records are sorted, its filter
// while they are filtered, its record-changed notice while a record is set or deleted) that lets
// the program's window be drawn: it pumps (Application->ProcessMessages, as a program showing
// progress does) or repaints the grid itself. The grid drawn then has its rows half rebuilt; it
// draws the records it has and, once the call is over, every record is a row again.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <functional>

namespace drawnfromhandlers {

using namespace lifetime;

// Runs a grid operation whose handler draws the grid, then checks that the rows left behind name
// real records. Each case pairs a Drawing, the way the handler draws, with a Road, which installs
// one of the data controller's handlers and makes the call that fires it. RunCase builds a new
// grid, arms the road, makes the call either directly or from a panel's click, and disarms the
// handler before it reads the rows. The cases share the fixture's form, so RunCase clears it at
// its end.
class TheGridDrawnFromTheProgramsDataHandlers : public LifetimeTest {
protected:
    static constexpr int kRecords = 12;
    TcxVirtualVerticalGrid* Build()
    {
        auto* grid = new TcxVirtualVerticalGrid(form);
        grid->Font()->SetHeight(-16);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetParent(form);
        grid->SetLayoutStyle(lsMultiRecordView);
        grid->OptionsView()->SetValueWidth(30);
        grid->OptionsData()->DeletingConfirmation = false;
        for (int i = 0; i < 2; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(std::string(1, char('a' + i)));
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        }
        grid->DataController()->SetRecordCount(kRecords);
        // Because 7 and 12 have no common factor, the values are 0 to 11 with no repeats, and not
        // in order: records 1, 2 and 3 hold "7", "2" and "9". Sorting therefore has rows to move.
        // Both rows of the grid show the same value for a record.
        for (int r = 0; r < kRecords; ++r)
            for (int i = 0; i < 2; ++i)
                grid->DataController()->SetValue(r, Row(grid, i)->Properties()->EditContainer()->DataItemIndex(),
                                                 Variant(std::to_string((r * 7) % kRecords)));
        grid->HandleNeeded();
        grid->LayoutChanged();
        // The delete roads call DeleteFocused, so a record has to be focused. Index 3 also stays
        // valid when another road cuts the count to 4, and it is one of the records the filter
        // road rejects.
        grid->SetFocusedRecordIndex(3);
        grid->SetFocus();
        Spin();
        return grid;
    }
    // The cast is unchecked; it holds because Build adds nothing but TcxEditorRow rows.
    static TcxEditorRow* Row(TcxCustomVerticalGrid* grid, int index)
    {
        return static_cast<TcxEditorRow*>(grid->Rows()->GetRow(index));
    }
    using Draw = std::function<void(TcxVirtualVerticalGrid*)>;
    using Arm = std::function<void(TcxVirtualVerticalGrid*, std::function<void()>)>;
    using Call = std::function<void(TcxVirtualVerticalGrid*)>;
    struct Drawing {
        const char* name;
        Draw draw;
    };
    // arm must replace the handler set before it, because RunCase calls it a second time with an
    // empty function to stop the drawing.
    struct Road {
        const char* name;
        Arm arm;
        Call call;
    };
    // The lambdas take the grid as an argument and capture nothing, so one static table serves the
    // new grid of each case. The pumping entry invalidates first, so that the messages it
    // processes include a paint.
    static const std::vector<Drawing>& Drawings()
    {
        static const std::vector<Drawing> drawings = {
            {"pumps", [](TcxVirtualVerticalGrid* g) { g->Invalidate(); Application->ProcessMessages(); }},
            {"repaints the grid", [](TcxVirtualVerticalGrid* g) { g->Repaint(); }},
            {"lays the grid out and repaints it", [](TcxVirtualVerticalGrid* g) { g->LayoutChanged(); g->Repaint(); }},
        };
        return drawings;
    }
    static const std::vector<Road>& Roads()
    {
        static const std::vector<Road> roads = {
            {"the compare, sorting",
             [](TcxVirtualVerticalGrid* g, std::function<void()> h) {
                 // h is captured by value because the handler outlives the arm call. The result is
                 // stored in c before h runs, so the drawing cannot leave the comparison
                 // unanswered.
                 g->DataController()->OnCompare = [h](TcxCustomDataController*, int, int, int, const Variant& v1,
                                                      const Variant& v2, int& c) {
                     c = VarCompare(v1, v2);
                     h();
                 };
             },
             [](TcxVirtualVerticalGrid* g) { g->DataController()->ChangeSorting(0, soDescending); }},
            {"the filter, filtering",
             [](TcxVirtualVerticalGrid* g, std::function<void()> h) {
                 // Rejects records 0, 3, 6 and 9, which leaves 8 rows of 12. The rule stays in
                 // force after the drawing is disarmed.
                 g->DataController()->SetOnFilterRecord([h](TcxCustomDataController*, int r, bool& accept) {
                     accept = r % 3 != 0;
                     h();
                 });
             },
             [](TcxVirtualVerticalGrid* g) { g->DataController()->Refresh(); }},
            {"the record-changed notice, a value set",
             [](TcxVirtualVerticalGrid* g, std::function<void()> h) {
                 g->DataController()->OnRecordChanged = [h](TcxCustomDataController*, int, int) { h(); };
             },
             [](TcxVirtualVerticalGrid* g) { g->DataController()->SetValue(5, 0, Variant(std::string("z"))); }},
            {"the data-changed notice, the records fewer",
             [](TcxVirtualVerticalGrid* g, std::function<void()> h) {
                 // The count falls from 12 to 4 here, so a row still naming record 4 or above
                 // would be out of range when the grid is drawn.
                 g->DataController()->OnDataChanged = [h](TcxCustomDataController*) { h(); };
             },
             [](TcxVirtualVerticalGrid* g) { g->DataController()->SetRecordCount(4); }},
            {"the before-delete notice, the focused record deleted",
             [](TcxVirtualVerticalGrid* g, std::function<void()> h) {
                 g->DataController()->OnBeforeDelete = [h](TcxCustomDataController*, int) { h(); };
             },
             [](TcxVirtualVerticalGrid* g) { g->DataController()->DeleteFocused(); }},
            {"the after-delete notice, the focused record deleted",
             [](TcxVirtualVerticalGrid* g, std::function<void()> h) {
                 g->DataController()->OnAfterDelete = [h](TcxCustomDataController*) { h(); };
             },
             [](TcxVirtualVerticalGrid* g) { g->DataController()->DeleteFocused(); }},
        };
        return roads;
    }
    void RunCase(const Drawing& d, const Road& road, bool inAnEvent)
    {
        SCOPED_TRACE(std::string(road.name) + " " + d.name + (inAnEvent ? ", inside an event" : ", outside any event"));
        TcxVirtualVerticalGrid* grid = Build();
        int calls = 0;
        road.arm(grid, [&calls, grid, &d] {
            // Only the first four calls draw; later ones are just counted. The count rises before
            // the draw, so a handler fired again from inside the drawing uses up the same
            // allowance and the nesting stays bounded.
            if (calls++ < 4)
                d.draw(grid);
        });
        if (inAnEvent) {
            auto* host = new TPanel(form);
            host->SetParent(form);
            host->SetBounds(0, 260, 60, 30);
            Spin();
            bool made = false;
            // The click is delivered before mouseClick returns, so the road's call runs wholly
            // inside the panel's event.
            host->OnClick = [&](TObject*) {
                made = true;
                road.call(grid);
            };
            QTest::mouseClick(host->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_TRUE(made) << "the host's panel took no click";
        } else {
            road.call(grid);
        }
        // A road whose handler never fired would pass the row checks without having drawn
        // anything.
        EXPECT_GT(calls, 0) << "the handler never ran";
        road.arm(grid, [] {});
        Spin();
        grid->Repaint();
        const int records = grid->DataController()->GetRecordCount();
        const int filtered = grid->DataController()->GetRowCount();
        EXPECT_LE(filtered, records);
        for (int i = 0; i < filtered; ++i) {
            // Rows may be fewer than records, but each must point into the present range: with 4
            // records left, a row naming record 7 fails.
            const int r = grid->DataController()->GetRowInfo(i).RecordIndex;
            EXPECT_TRUE(r >= 0 && r < records) << "row " << i << " names record " << r;
        }
        KeyToFocus(Qt::Key_Right);
        KeyToFocus(Qt::Key_Left);
        grid->Free();
        Spin();
        // Index 0 is freed each time because the remaining controls move down; the loop ends only
        // because a freed control leaves the form.
        while (form->ControlCount() > 0)
            form->Controls(0)->Free();
        Spin();
    }
};

TEST_F(TheGridDrawnFromTheProgramsDataHandlers, DrawsTheRecordsItHasAndEndsWithEveryRecordARow)
{
    // Three drawings, six roads and two settings make 36 grids, one after another on the same
    // form.
    for (const Drawing& d : Drawings())
        for (const Road& road : Roads())
            for (const bool inAnEvent : {false, true})
                RunCase(d, road, inAnEvent);
    ExpectTheFormWorks();
}

} // namespace drawnfromhandlers
