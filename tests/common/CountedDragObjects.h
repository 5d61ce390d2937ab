// Drag objects of the toolkit that count themselves, for tests of how a drag ends: each lives from
// its drag's start to its end, so a count left above zero after a drag is an object left behind.
// Two kinds: the toolkit's own drag inside a control (TcxDragAndDropObject), which also tells its
// ends and may run the program's start, and the platform drag object a toolkit control makes for
// itself (TcxDragControlObject). The controls that make them come with them.
//
// The objects are made by class reference, with nothing but their control: what a test sets for
// them (the record of the ends, the start, the kind of start) is static, and the fixture that sets
// it clears it in its TearDown.
#pragma once

#include "toolkit/controls/cxControls.h"
#include "toolkit/controls/cxControlsDragDrop.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace counteddrag {

// The drag objects of both kinds alive now.
inline int liveDragObjects = 0;

// The toolkit's drag: accepted wherever it goes; each end told to `endings` ("dropped" or
// "cancelled"); `onStart`, when set, run once as the drag begins (the program's start, which may
// end the press the drag stands on, or free the control and this object with it).
class DragAndDropObject : public cx::TcxDragAndDropObject {
public:
    explicit DragAndDropObject(cx::TcxControl* control) : TcxDragAndDropObject(control) { ++liveDragObjects; }
    ~DragAndDropObject() override { --liveDragObjects; }
    void BeginDragAndDrop() override
    {
        TcxDragAndDropObject::BeginDragAndDrop();
        if (onStart)
            std::exchange(onStart, nullptr)();   // may free this object with its control
    }
    void DragAndDrop(const TPoint& p, bool& accepted) override
    {
        accepted = true;
        TcxDragAndDropObject::DragAndDrop(p, accepted);
    }
    void EndDragAndDrop(bool accepted) override
    {
        if (endings)
            endings->push_back(accepted ? "dropped" : "cancelled");
        TcxDragAndDropObject::EndDragAndDrop(accepted);
    }
    // False: the drag begins once the pointer leaves the pressed square, not on the press.
    bool GetImmediateStart() override { return immediate; }

    static inline std::vector<std::string>* endings = nullptr;
    static inline std::function<void()> onStart;
    static inline bool immediate = true;
};

// A control whose every press may begin the toolkit's drag, with the object above.
class DraggedControl : public cx::TcxControl {
public:
    using TcxControl::TcxControl;
    bool NeedsScrollBars() const override { return false; }
    bool StartDragAndDrop(const TPoint&) override { return true; }
    cx::TcxDragAndDropObjectClass GetDragAndDropObjectClass() const override
    {
        return cx::TcxDragAndDropObjectClass::Of<DragAndDropObject>();
    }
};

// The platform drag object a toolkit control makes for itself, counted.
class DragControlObject : public cx::TcxDragControlObject {
public:
    explicit DragControlObject(TControl* control) : TcxDragControlObject(control) { ++liveDragObjects; }
    ~DragControlObject() override { --liveDragObjects; }
};

// A toolkit control whose platform drag carries the object above.
class PlatformDraggedControl : public cx::TcxControl {
public:
    using TcxControl::TcxControl;
    bool NeedsScrollBars() const override { return false; }
    cx::TcxDragObjectClass GetDragObjectClass() const override
    {
        return cx::TcxDragObjectClass::Of<DragControlObject>();
    }
};

// What a fixture set is cleared: no record of ends, no start, the drag begun on the press.
inline void Reset()
{
    DragAndDropObject::endings = nullptr;
    DragAndDropObject::onStart = nullptr;
    DragAndDropObject::immediate = true;
}

} // namespace counteddrag
