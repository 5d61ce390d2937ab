#pragma once
// The toolkit units a grid test runs on: the editor framework of EditorUnits and whatever further
// units the test names, the container, the vertical grid and the filter dialog among them, taken
// from the grid's list (cxToolkitUnits) in its order.
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "toolkit/grid/cxToolkitUnits.h"

class GridUnits : public EditorUnits {
public:
    explicit GridUnits(std::initializer_list<Start> more = {}) : EditorUnits(cx::cxToolkitUnits(), {more}) {}
    // A fixture's own units and those a test deriving from it adds.
    GridUnits(std::initializer_list<Start> fixture, std::initializer_list<Start> test)
        : EditorUnits(cx::cxToolkitUnits(), {fixture, test})
    {
    }
};
