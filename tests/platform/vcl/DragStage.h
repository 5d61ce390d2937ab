#pragma once
// The stage of the drag tests: a form with a source on the left, whose drag shows the image list
// it is given, and a target on the right, and the user's press and moves that carry a drag from
// one to the other, and a picture for the drag to show.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Peer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace dragstage {

class Source : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TDragImageList* images = nullptr;
    TDragImageList* GetDragImages() override { return images; }
};

class Spot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// A drag picture of 8 by 8 pixels, held at (2, 3): the program's image list, its to free.
inline TDragImageList* APicture()
{
    auto* images = new TDragImageList(nullptr);
    images->SetWidth(8);
    images->SetHeight(8);
    TBitmap picture;
    picture.SetSize(8, 8);
    images->Add(&picture, nullptr);
    EXPECT_TRUE(images->SetDragImage(0, 2, 3));
    return images;
}

// The form is the test's to free (it owns the source and the target).
struct Stage {
    TForm* form = nullptr;
    Source* source = nullptr;
    Spot* target = nullptr;

    Stage()
    {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        source = new Source(form);
        source->SetParent(form);
        source->SetBounds(10, 10, 60, 40);
        target = new Spot(form);
        target->SetParent(form);
        target->SetBounds(200, 10, 60, 40);
    }
    // The press on the source; whether a drag began.
    bool Press() const
    {
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        return source->Dragging();
    }
    // Off the source, then over the target; `midway` runs between the two moves.
    void MoveOverTheTarget(const std::function<void()>& midway = {}) const
    {
        QTest::mouseMove(form->Peer(), QPoint(120, 30));
        if (midway)
            midway();
        QTest::mouseMove(form->Peer(), QPoint(220, 30));
    }
};

} // namespace dragstage
