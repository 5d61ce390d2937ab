// A push button that shows its action's picture holds the action list's image list. The host may
// free that list (a list it rebuilds, one its form frees before the button) by every road it has:
// outside any event, from a timer, from a handler of the button's own click, or with the component
// that owns it; the button hears of it as the action list does, forgets the list and paints with
// no picture.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/Waits.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "toolkit/editors/cxButtons.h"

#include <QTimer>

using namespace cx;

namespace {

std::unique_ptr<TBitmap> Cells(int n, int side)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(n * side, side);
    b->Canvas()->Brush()->SetColor(clRed);
    b->Canvas()->FillRect({0, 0, n * side, side});
    return b;
}

enum class Road { OutsideAnyEvent, FromATimer, FromTheButtonsClick, WithItsOwner };

const char* NameOf(Road road)
{
    switch (road) {
    case Road::OutsideAnyEvent: return "outside any event";
    case Road::FromATimer: return "from a timer";
    case Road::FromTheButtonsClick: return "from the button's click";
    case Road::WithItsOwner: return "with the component that owns it";
    }
    return "?";
}

} // namespace

class ButtonActionImagesFreed : public ControlBaseTest {};

// Disabled, shows a fault: the glyph keeps the action list's image list as a raw pointer
// (TcxButtonGlyph::SetImageList from ActionChange), told nothing when the list goes; the action
// list itself forgets it by free notification.
// Expected: after the list is freed, ButtonGlyph()->Images() is null and a paint of the button
// reads nothing of the list.
// Seen: Images() still answers the freed list; the next paint (TcxButtonGlyph's size and draw,
// from the button's paint) reads it: ASan heap-use-after-free (UBSan: member call on an address
// that does not point to a TCustomImageList), by every road in the table.
TEST_F(ButtonActionImagesFreed, DISABLED_TheButtonForgetsTheListTheHostFreesAndPaintsWithoutAPicture)
{
    for (Road road : {Road::OutsideAnyEvent, Road::FromATimer, Road::FromTheButtonsClick, Road::WithItsOwner}) {
        SCOPED_TRACE(NameOf(road));
        auto* button = new TcxButton(form);
        button->SetParent(form);
        button->SetBounds(20, 20, 90, 30);
        ASSERT_TRUE(Activate(form));
        auto* holder = new TComponent(form);   // a part of the host's that owns the list
        auto* images = new TImageList(road == Road::WithItsOwner ? holder : static_cast<TComponent*>(form));
        images->SetWidth(16);
        images->SetHeight(16);
        auto cells = Cells(2, 16);
        images->Add(cells.get(), nullptr);
        auto* list = new TActionList(form);
        list->SetImages(images);
        auto* action = new TAction(form);
        action->SetActionList(list);
        action->SetCaption("读表");
        action->SetImageIndex(1);
        button->SetAction(action);
        ASSERT_EQ(button->ButtonGlyph()->Images(), images);
        button->Update();

        switch (road) {
        case Road::OutsideAnyEvent:
            images->Free();
            break;
        case Road::FromATimer: {
            bool fired = false;
            QTimer::singleShot(0, [&] {
                images->Free();
                fired = true;
            });
            ASSERT_TRUE(SpinUntil([&] { return fired; })) << "the timer never fired";
            break;
        }
        case Road::FromTheButtonsClick: {
            action->OnExecute = [&](TObject*) { images->Free(); };
            button->Click();
            ASSERT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
            break;
        }
        case Road::WithItsOwner:
            holder->Free();
            break;
        }
        EXPECT_EQ(list->Images(), nullptr);
        EXPECT_EQ(button->ButtonGlyph()->Images(), nullptr);
        button->Invalidate();
        button->Update();   // paints the glyph now
        button->Free();
        list->Free();
        action->Free();
        if (road != Road::WithItsOwner)
            holder->Free();
    }
}
