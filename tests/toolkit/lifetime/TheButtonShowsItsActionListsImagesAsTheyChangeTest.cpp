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

// A button on the shown form whose action, in an action list lending `images` (none: the list
// lends none yet), shows the list's second picture.
struct ActionButton {
    TcxButton* button;
    TActionList* list;
    TAction* action;
};

ActionButton NewActionButton(TForm* form, TCustomImageList* images, const char* actionCaption = nullptr)
{
    auto* button = new TcxButton(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 90, 30);
    EXPECT_TRUE(Activate(form)) << "the form with the button was not shown";
    auto* list = new TActionList(form);
    if (images)
        list->SetImages(images);
    auto* action = new TAction(form);
    action->SetActionList(list);
    if (actionCaption)
        action->SetCaption(actionCaption);
    action->SetImageIndex(1);
    button->SetAction(action);
    return {button, list, action};
}

} // namespace

class ButtonActionImagesChanged : public ControlBaseTest {};

// The list freed by a handler of the button's own paint: the paint draws nothing of it.
TEST_F(ButtonActionImagesChanged, AListFreedByAHandlerOfThePaintIsDrawnFromNoMore)
{
    TImageList* images = ListOf(form, clRed);
    auto* button = NewActionButton(form, images, "读表").button;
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

// The host gives the action list another image list and frees the old one or keeps it: the glyph
// holds the other list, whose picture is the action's now.
TEST_F(ButtonActionImagesChanged, TheButtonFollowsTheListItsActionListIsGiven)
{
    for (bool oldFreed : {false, true}) {
        SCOPED_TRACE(oldFreed ? "the old list freed" : "the old list kept");
        TImageList* first = ListOf(form, clRed);
        TImageList* second = ListOf(form, clBlue);
        auto [button, list, action] = NewActionButton(form, first);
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

namespace {

// How many pixels of the button's surface have the colour (its picture's, here).
int PixelsOf(TWinControl* c, TColor colour)
{
    c->Invalidate();
    c->Update();
    int n = 0;
    for (int y = 0; y < c->Height(); ++y)
        for (int x = 0; x < c->Width(); ++x)
            if (TColor(gdi::PixelToColor(c->Surface().Pixel(x, y))) == colour)
                ++n;
    return n;
}

// What the host does to the action's list, its images or the action, with the button standing.
enum class Step { Given, ReplacedOldKept, ReplacedOldFreed, ImagesFreed, ImagesFreedThenGiven, ActionListFreed,
                  ActionMovedToAnotherList, ActionListDeleted };

} // namespace

// Every road by which the images an action's list lends change under a button that shows the
// action's picture: the glyph holds the list the action's list holds now (none once it has none),
// the button paints that list's picture and no other, and nothing reads a list or an action list
// that went. The button's own caption stays: a change of the list's images offers the images alone.
TEST_F(ButtonActionImagesChanged, TheButtonShowsThePictureOfTheListItsActionHasNow)
{
    struct Row {
        const char* name;
        Step step;
        bool redAfter, blueAfter;
    };
    const Row rows[] = {
        {"a list given to an action list that had none", Step::Given, false, true},
        {"the list replaced, the old kept", Step::ReplacedOldKept, false, true},
        {"the list replaced, the old freed", Step::ReplacedOldFreed, false, true},
        {"the list freed under the button", Step::ImagesFreed, false, false},
        {"the list freed, then another given", Step::ImagesFreedThenGiven, false, true},
        {"the action list freed", Step::ActionListFreed, false, false},
        {"the action list deleted", Step::ActionListDeleted, false, false},
        {"the action moved to another action list", Step::ActionMovedToAnotherList, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TImageList* red = ListOf(form, clRed);
        TImageList* blue = ListOf(form, clBlue);
        auto [button, list, action] = NewActionButton(form, row.step != Step::Given ? red : nullptr, "读表");
        auto* other = new TActionList(form);
        other->SetImages(blue);
        button->SetCaption("抄表");
        ASSERT_EQ(PixelsOf(button, clRed) > 0, row.step != Step::Given);
        ASSERT_EQ(PixelsOf(button, clBlue), 0);

        TCustomImageList* expected = nullptr;
        switch (row.step) {
        case Step::Given:
        case Step::ReplacedOldKept:
            list->SetImages(blue);
            expected = blue;
            break;
        case Step::ReplacedOldFreed:
            list->SetImages(blue);
            red->Free();
            red = nullptr;
            expected = blue;
            break;
        case Step::ImagesFreed:
            red->Free();
            red = nullptr;
            break;
        case Step::ImagesFreedThenGiven:
            red->Free();
            red = nullptr;
            list->SetImages(blue);
            expected = blue;
            break;
        case Step::ActionListFreed:
            list->Free();
            list = nullptr;
            break;
        case Step::ActionListDeleted:
            delete list;
            list = nullptr;
            break;
        case Step::ActionMovedToAnotherList:
            action->SetActionList(other);
            expected = blue;
            // The list it left changes no more of it.
            list->SetImages(nullptr);
            break;
        }
        EXPECT_EQ(button->ButtonGlyph()->Images(), expected);
        EXPECT_EQ(PixelsOf(button, clRed) > 0, row.redAfter);
        EXPECT_EQ(PixelsOf(button, clBlue) > 0, row.blueAfter);
        if (row.step != Step::ActionMovedToAnotherList) {
            EXPECT_EQ(button->Caption(), "抄表");
        }
        button->Free();
        action->Free();
        if (list)
            list->Free();
        other->Free();
        blue->Free();
        if (red)
            red->Free();
    }
}

// What the host sets on the button itself stays its own: a button showing a picture of its own
// index keeps it when the action's list changes, and an action that went (or left the button) is
// told nothing when its old list changes.
TEST_F(ButtonActionImagesChanged, ThePictureTheButtonWasGivenAndActionsThatWentAreLeftAlone)
{
    TImageList* red = ListOf(form, clRed);
    TImageList* blue = ListOf(form, clBlue);
    auto [button, list, action] = NewActionButton(form, red);
    button->ButtonGlyph()->SetImageList(red, 0);
    list->SetImages(blue);
    EXPECT_EQ(button->ButtonGlyph()->Images(), red) << "the button's own picture was replaced";

    // An action freed (a plain delete too) leaves its list: a later change reaches nothing freed.
    auto* gone = new TAction(form);
    gone->SetActionList(list);
    auto* deleted = new TAction(form);
    deleted->SetActionList(list);
    gone->Free();
    delete deleted;
    list->SetImages(red);
    list->SetImages(nullptr);

    // The button given no action: the list's change no longer reaches it.
    button->SetAction(nullptr);
    button->ButtonGlyph()->SetImageList(red, 1);
    list->SetImages(blue);
    EXPECT_EQ(button->ButtonGlyph()->Images(), red);
    button->Free();
    action->Free();
    list->Free();
    red->Free();
    blue->Free();
}
