#pragma once
// The scene of the tests of a drag the user holds still over a target while something else
// reaches it: the source on the left, another control below it, a target that accepts on the
// right, the program's own drag object (made in OnStartDrag) carrying `carried`, and a timer of the
// program's that runs what the test gives it.
#include "VclTestSupport.h"

#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dragscene {

class Box : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

struct Scene {
    TForm* form = nullptr;
    Box* source = nullptr;
    Box* other = nullptr;
    Box* target = nullptr;
    TControl* carried = nullptr;   // what the program's object carries at the start (the source by default)
    TDragControlObject* made = nullptr;
    std::vector<rtl::TObject*> ends;
    std::vector<rtl::TObject*> dropped;   // the sources the target was shown at its drops
    bool ticked = false;

    Scene()
    {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        const auto place = [this](int x, int y) {
            auto* b = new Box(form);
            b->SetParent(form);
            b->SetBounds(x, y, 60, 40);
            return b;
        };
        source = place(10, 10);
        other = place(10, 100);
        target = place(200, 10);
        carried = source;
        source->OnStartDrag = [this](rtl::TObject*, TDragObject*& object) {
            made = new TDragControlObject(carried);
            object = made;
        };
        source->OnMouseDown = [this](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
        source->OnEndDrag = [this](rtl::TObject*, rtl::TObject* to, int, int) { ends.push_back(to); };
        target->OnDragOver = [](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        target->OnDragDrop = [this](rtl::TObject*, rtl::TObject* from, int, int) { dropped.push_back(from); };
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Pressed on the source and held over the target.
    bool DragOverTheTarget()
    {
        if (!Activate(form))
            return false;
        source->SetFocus();
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(form->Peer(), QPoint(120, 30));
        QTest::mouseMove(form->Peer(), QPoint(220, 30));
        return source->Dragging() && Screen->Cursor() == crDrag;
    }
    // A timer of the program's runs `work` once while the user holds still; whether it ticked.
    bool OnATimerTick(const std::function<void()>& work)
    {
        auto* timer = new TTimer(form);
        timer->SetInterval(1);
        timer->SetOnTimer([this, timer, work](rtl::TObject*) {
            timer->SetEnabled(false);
            work();
            ticked = true;
        });
        EXPECT_TRUE(SpinUntil([&] { return ticked; })) << "the program's timer never ticked";
        return ticked;
    }
    void FreeTheObject()
    {
        TDragObject* o = made;
        made = nullptr;
        o->Free();
    }
    void Release() { QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(225, 32)); }
    ~Scene()
    {
        Release();
        if (made)
            made->Free();
        form->Free();
        Settle();
    }
};

} // namespace dragscene
