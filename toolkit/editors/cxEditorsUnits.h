#pragma once
// The toolkit's units up to the editors (registries, resource strings, painters, value types, the
// control base and every editor kind) in the order they build on each other: the list a layer
// above extends with its own units (the grid's, toolkit/grid/cxToolkitUnits.h), and what an
// editor test picks its units from. Each unit counts or tolerates a second start.
#include <span>

namespace cx {

struct TcxToolkitUnit {
    void (*Initialize)();
    void (*Finalize)();
};

// Foundation first, then data, controls and the editors.
std::span<const TcxToolkitUnit> cxEditorsUnits();

} // namespace cx
