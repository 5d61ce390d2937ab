#pragma once
// The toolkit units an editor test runs on: the look and feel, the editors' resource strings,
// registries and paint utilities, and whatever further units the test names (editor kinds; a grid
// test's GridUnits may name the container and the grid too). They start in the toolkit's own
// order (the editors' list, cxEditorsUnits, or the grid's) whatever order they are named in, and
// stop in reverse; the resource strings a test changed are cleared after them. Every unit counts
// its starts, so a fixture that started some of them already (the look and feel of
// ControlBaseTest) may start them again.
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxEditorsUnits.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

class EditorUnits {
public:
    using Start = void (*)();
    // more: the Initialize functions of the units the test needs beyond the editor framework.
    explicit EditorUnits(std::initializer_list<Start> more = {}) : EditorUnits(cx::cxEditorsUnits(), {more}) {}
    // A fixture's own units and those a test deriving from it adds (the kinds it places).
    EditorUnits(std::initializer_list<Start> fixture, std::initializer_list<Start> test)
        : EditorUnits(cx::cxEditorsUnits(), {fixture, test})
    {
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

protected:
    // list: the ordered units the named ones (in one or more lists) are taken from.
    EditorUnits(std::span<const cx::TcxToolkitUnit> list, std::initializer_list<std::initializer_list<Start>> named)
    {
        const Start framework[] = {::cxLookAndFeelPaintersUnit::Initialize, ::cxLookAndFeelsUnit::Initialize,
                                   cx::cxEditConstsUnit::Initialize, cx::cxEditUnit::Initialize,
                                   cx::cxEditPaintUtilsUnit::Initialize};
        std::size_t count = std::size(framework);
        for (const auto& more : named)
            count += more.size();
        std::vector<Start> wanted;
        wanted.reserve(count);
        wanted.insert(wanted.end(), std::begin(framework), std::end(framework));
        for (const auto& more : named)
            wanted.insert(wanted.end(), more.begin(), more.end());
        for (const cx::TcxToolkitUnit& unit : list)
            if (std::find(wanted.begin(), wanted.end(), unit.Initialize) != wanted.end())
                units_.push_back(unit);
        for (Start s : wanted)
            if (std::none_of(units_.begin(), units_.end(), [s](const cx::TcxToolkitUnit& u) { return u.Initialize == s; }))
                throw std::invalid_argument("not a unit of the toolkit's list");
    }

private:
    std::vector<cx::TcxToolkitUnit> units_;
};
