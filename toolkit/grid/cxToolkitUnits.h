#pragma once
// The toolkit's units (registries, resource strings, painters, value types, editor kinds, the
// container, the vertical grid and the filter builder's dialog) started and ended as one, in the
// order they build on each other: the editors' list (toolkit/editors/cxEditorsUnits.h) and then
// the grid's own units. A program starts them before its first toolkit control and ends them
// after its last one; each unit counts or tolerates a second start, so a caller that already
// started some of them may run the whole list.
#include "toolkit/editors/cxEditorsUnits.h"

#include <span>

namespace cx {

// Foundation first, then data, controls, editors, the container and the grid.
std::span<const TcxToolkitUnit> cxToolkitUnits();
// Runs every unit's start-up in order.
void cxInitializeToolkitUnits();
// Runs every unit's shut-down in reverse order.
void cxFinalizeToolkitUnits();

} // namespace cx
