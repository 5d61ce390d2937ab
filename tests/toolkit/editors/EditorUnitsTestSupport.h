#pragma once
// The toolkit units an editor test runs on: the look and feel, the editors' resource strings,
// registries and paint utilities, and whatever further units the test names (editor kinds, the
// container, the grid). They start in the toolkit's own order (its one list, cxToolkitUnits)
// whatever order they are named in, and stop in reverse; the resource strings a test changed
// are cleared after them. Every unit counts its starts, so a fixture that started some of them
// already (the look and feel of ControlBaseTest) may start them again.
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/grid/cxToolkitUnits.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <vector>

class EditorUnits {
public:
    using Start = void (*)();
    // more: the Initialize functions of the units the test needs beyond the editor framework.
    explicit EditorUnits(std::initializer_list<Start> more = {})
    {
        const Start framework[] = {::cxLookAndFeelPaintersUnit::Initialize, ::cxLookAndFeelsUnit::Initialize,
                                   cx::cxEditConstsUnit::Initialize, cx::cxEditUnit::Initialize,
                                   cx::cxEditPaintUtilsUnit::Initialize};
        std::vector<Start> wanted(std::begin(framework), std::end(framework));
        wanted.insert(wanted.end(), more.begin(), more.end());
        for (const cx::TcxToolkitUnit& unit : cx::cxToolkitUnits())
            if (std::find(wanted.begin(), wanted.end(), unit.Initialize) != wanted.end())
                units_.push_back(unit);
        for (Start s : more)
            if (std::none_of(units_.begin(), units_.end(), [s](const cx::TcxToolkitUnit& u) { return u.Initialize == s; }))
                throw std::invalid_argument("not a unit of the toolkit's list");
    }
    void Initialize() const
    {
        for (const cx::TcxToolkitUnit& unit : units_)
            unit.Initialize();
    }
    void Finalize() const
    {
        for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit)
            unit->Finalize();
        cx::cxClearResourceStrings();
    }

private:
    std::vector<cx::TcxToolkitUnit> units_;
};
