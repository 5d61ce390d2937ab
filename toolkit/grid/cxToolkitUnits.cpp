/*
 * Joins the editors' units and the grid's own into one list that start-up walks forwards and
 * shut-down walks backwards.
 */
#include "toolkit/grid/cxToolkitUnits.h"

#include "toolkit/grid/cxFilterControlDialog.h"
#include "toolkit/grid/cxInplaceControl.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxVGridConsts.h"

#include <iterator>
#include <vector>

namespace cx {

namespace {

// The grid's own units, in order, after everything of the editors' list.
const TcxToolkitUnit gridUnits[] = {
    {cxInplaceContainerUnit::Initialize, cxInplaceContainerUnit::Finalize},
    {cxVGridConstsUnit::Initialize, cxVGridConstsUnit::Finalize},
    {cxVGridUnit::Initialize, cxVGridUnit::Finalize},
    {cxFilterControlDialogUnit::Initialize, cxFilterControlDialogUnit::Finalize},
};

const std::vector<TcxToolkitUnit>& AllUnits()
{
    // Built once, on first use, and not changed afterwards, so the span that cxToolkitUnits gives
    // out stays valid.
    static const std::vector<TcxToolkitUnit> all = [] {
        const auto editors = cxEditorsUnits();
        std::vector<TcxToolkitUnit> units;
        units.reserve(editors.size() + std::size(gridUnits));
        units.insert(units.end(), editors.begin(), editors.end());
        units.insert(units.end(), std::begin(gridUnits), std::end(gridUnits));
        return units;
    }();
    return all;
}

} // namespace

std::span<const TcxToolkitUnit> cxToolkitUnits() { return AllUnits(); }

void cxInitializeToolkitUnits()
{
    for (const TcxToolkitUnit& unit : AllUnits())
        unit.Initialize();
}

void cxFinalizeToolkitUnits()
{
    const auto& units = AllUnits();
    // Backwards, so that a unit ends before the ones it was built on.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
        unit->Finalize();
}

} // namespace cx
