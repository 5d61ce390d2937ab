// Filling a shown vertical grid with editor rows inside BeginUpdate/EndUpdate, and freeing the
// form that holds such a grid: 1,000 to 100,000 rows, each with a caption, spin-editor properties
// and an integer value as the delay dialog makes them; and the same for rows that all share one
// repository item. All must be linear in the number of rows: the counter "per_row" (time per row)
// stays flat across the sizes.
#include "console/ToolkitUnits.h"
#include "platform/vcl/Forms.h"
#include "toolkit/editors/cxEdit.h"
#include "toolkit/editors/cxEditRepositoryItems.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/grid/cxVGrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>

using namespace cx;

namespace {

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static int argc = 1;
    static char name[] = "vgrid_rows_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    InitializeToolkitUnits();
}

// A shown form with an empty grid, as a dialog has it before it fills its rows.
struct ShownGrid {
    ShownGrid()
    {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 340);
        grid = new TcxVerticalGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 300, 300);
        grid->HandleNeeded();
        form->Show();
    }
    TForm* form = nullptr;
    TcxVerticalGrid* grid = nullptr;
};

void AddRows(TcxVerticalGrid* grid, int rows)
{
    grid->BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        auto* row = grid->Add<TcxEditorRow>();
        TcxEditorRowProperties* properties = row->GetProperties();
        properties->SetCaption("延时 " + std::to_string(i + 1));
        properties->SetEditPropertiesClassName("TcxSpinEditProperties");
        properties->EditProperties()->SetMaxValue(5000);
        properties->DataBinding()->SetValueType("Integer");
        properties->SetValue(Variant(i % 5001));
    }
    grid->EndUpdate();
}

// Rows whose editors all come from one repository item: the item's list of listeners is as long
// as the grid.
void AddSharedRows(TcxVerticalGrid* grid, TcxEditRepositoryItem* item, int rows)
{
    grid->BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        auto* row = grid->Add<TcxEditorRow>();
        row->GetProperties()->SetCaption("延时 " + std::to_string(i + 1));
        row->GetProperties()->SetRepositoryItem(item);
    }
    grid->EndUpdate();
}

TcxEditRepositoryItem* SpinItem(TForm* form)
{
    auto* repository = new TcxEditRepository(form);
    return repository->CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositorySpinItem>());
}

void PerRow(benchmark::State& state)
{
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// Times filling a shown grid with the given rows; the form goes outside the timing.
template <class Fill>
void TimeAdding(benchmark::State& state, Fill fill)
{
    Start();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ShownGrid shown;
        QApplication::processEvents();
        state.ResumeTiming();
        fill(shown, rows);
        shown.grid->Update();
        state.PauseTiming();
        if (shown.grid->Rows()->GetCount() != rows)
            state.SkipWithError("the rows did not all arrive");
        shown.form->Free();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    PerRow(state);
}

// Times freeing the form of a shown grid filled with the given rows.
template <class Fill>
void TimeDestroying(benchmark::State& state, Fill fill)
{
    Start();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ShownGrid shown;
        fill(shown, rows);
        shown.grid->Update();
        QApplication::processEvents();
        state.ResumeTiming();
        shown.form->Free();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    PerRow(state);
}

void FillOwn(ShownGrid& shown, int rows)
{
    AddRows(shown.grid, rows);
}

void FillShared(ShownGrid& shown, int rows)
{
    AddSharedRows(shown.grid, SpinItem(shown.form), rows);
}

void BM_AddRows(benchmark::State& state)
{
    TimeAdding(state, FillOwn);
}

void BM_DestroyGrid(benchmark::State& state)
{
    TimeDestroying(state, FillOwn);
}

void BM_AddSharedRows(benchmark::State& state)
{
    TimeAdding(state, FillShared);
}

void BM_DestroyGridShared(benchmark::State& state)
{
    TimeDestroying(state, FillShared);
}

} // namespace

BENCHMARK(BM_AddRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DestroyGrid)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddSharedRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DestroyGridShared)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
