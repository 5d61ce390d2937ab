// A push button that shows its action's picture, by the roads beside the list freed alone: the
// host gives the action list another image list (and frees the old one, or keeps it), or frees
// the list from a handler of the button's paint (OnGetDrawParams). The button paints over whole
// memory and shows the picture of the list its action list holds now.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/TestPictures.h"
#include "tests/common/Waits.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "toolkit/editors/cxButtons.h"

using namespace cx;

namespace {

std::unique_ptr<TBitmap> Cells(int n, int side, TColor colour)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(n * side, side);
    b->Canvas()->Brush()->SetColor(colour);
    b->Canvas()->FillRect({0, 0, n * side, side});
    return b;
}

TImageList* ListOf(TComponent* owner, TColor colour)
{
    auto* images = new TImageList(owner);
    images->SetWidth(16);
    images->SetHeight(16);
    auto cells = Cells(2, 16, colour);
    images->Add(cells.get(), nullptr);
    return images;
}

} // namespace

class ButtonActionImagesChanged : public ControlBaseTest {};

// The list freed by a handler of the button's own paint: the paint draws nothing of it.
TEST_F(ButtonActionImagesChanged, AListFreedByAHandlerOfThePaintIsDrawnFromNoMore)
{
    auto* button = new TcxButton(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 90, 30);
    ASSERT_TRUE(Activate(form));
    TImageList* images = ListOf(form, clRed);
    auto* list = new TActionList(form);
    list->SetImages(images);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetCaption("读表");
    action->SetImageIndex(1);
    button->SetAction(action);
    button->Update();
    SaveTestPicture(button->Peer()->grab().toImage(), "button with its action's picture.png");
    bool freed = false;
    button->OnGetDrawParams = [&](TcxCustomButton*, TcxButtonState, TColor&, TFont*) {
        if (!freed) {
            freed = true;
            images->Free();
        }
    };
    button->Invalidate();
    button->Update();
    EXPECT_TRUE(freed) << "the paint ran no handler";
    EXPECT_EQ(button->ButtonGlyph()->Images(), nullptr);
    button->Invalidate();
    button->Update();
    SaveTestPicture(button->Peer()->grab().toImage(), "button whose list went in its paint.png");
}

// Disabled, shows a fault (no memory error; a picture lost).
// Expected: the button follows its action list's Images: after SetImages(another), the glyph
// holds the other list (the action's picture is the other list's), whether the host then frees
// the old list or keeps it.
// Seen: the glyph keeps the old list until it goes (a change of the action list's Images reaches
// no action's client), then holds none: the button shows the old picture, then no picture, while
// the action list has a list with the action's picture.
TEST_F(ButtonActionImagesChanged, DISABLED_TheButtonFollowsTheListItsActionListIsGiven)
{
    for (bool oldFreed : {false, true}) {
        SCOPED_TRACE(oldFreed ? "the old list freed" : "the old list kept");
        auto* button = new TcxButton(form);
        button->SetParent(form);
        button->SetBounds(20, 20, 90, 30);
        ASSERT_TRUE(Activate(form));
        TImageList* first = ListOf(form, clRed);
        TImageList* second = ListOf(form, clBlue);
        auto* list = new TActionList(form);
        list->SetImages(first);
        auto* action = new TAction(form);
        action->SetActionList(list);
        action->SetImageIndex(1);
        button->SetAction(action);
        ASSERT_EQ(button->ButtonGlyph()->Images(), first);
        list->SetImages(second);
        if (oldFreed)
            first->Free();
        button->Invalidate();
        button->Update();
        EXPECT_EQ(button->ButtonGlyph()->Images(), second);
        button->Free();
        action->Free();
        list->Free();
        second->Free();
        if (!oldFreed)
            first->Free();
    }
}
