// A push button showing its action's picture while the pictures of the list it borrows change
// (the list itself stays): cleared, the picture deleted, cleared and filled again in another
// colour, the action's index moved beyond the list and back. The button is drawn again by itself
// (nobody asks it to), reads no picture that is no more, and shows the one the list holds now. So
// do the other holders of a borrowed list's picture: speed buttons, buttons given the list by the
// host, the navigator's buttons.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/Waits.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxNavigator.h"

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace {

std::unique_ptr<TBitmap> PictureCells(int n, int side, TColor colour)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(n * side, side);
    b->Canvas()->Brush()->SetColor(colour);
    b->Canvas()->FillRect({0, 0, n * side, side});
    return b;
}

void FillWith(TCustomImageList* images, TColor colour)
{
    auto cells = PictureCells(2, 16, colour);
    images->Add(cells.get(), nullptr);
}

// How many pixels of what the button shows now have the colour; `redraw` asks for a paint first.
int PixelsShown(TWinControl* c, TColor colour, bool redraw)
{
    if (redraw)
        c->Invalidate();
    c->Update();
    int n = 0;
    for (int y = 0; y < c->Height(); ++y)
        for (int x = 0; x < c->Width(); ++x)
            if (TColor(gdi::PixelToColor(c->Surface().Pixel(x, y))) == colour)
                ++n;
    return n;
}

enum class PictureChange { Cleared, PictureDeleted, ClearedAndFilledGreen, PictureDeletedAndAGreenAdded, IndexBeyond,
                     IndexBeyondAndBack };

} // namespace

class ButtonFollowsTheContentOfItsActionsImages : public ControlBaseTest {};

namespace {

struct PictureRow {
    const char* name;
    PictureChange change;
    bool red, green;
};

// Plays the rows: the button shows the action's red picture, the list's pictures change as the row
// says, and the button shows what the list holds now, drawn again on request and by itself.
void PlayPictureRows(TCustomForm* form, const std::vector<PictureRow>& rows)
{
    for (const PictureRow& row : rows)
        for (bool redraw : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (redraw ? ", drawn again on request" : ", drawn again by itself"));
            auto* button = new TcxButton(form);
            button->SetParent(form);
            button->SetBounds(20, 20, 90, 30);
            ASSERT_TRUE(Activate(form));
            auto* images = new TImageList(form);
            images->SetWidth(16);
            images->SetHeight(16);
            FillWith(images, clRed);
            auto* list = new TActionList(form);
            list->SetImages(images);
            auto* action = new TAction(form);
            action->SetActionList(list);
            action->SetCaption("读表");
            action->SetImageIndex(1);
            button->SetAction(action);
            ASSERT_GT(PixelsShown(button, clRed, true), 0);
            switch (row.change) {
            case PictureChange::Cleared:
                images->Clear();
                break;
            case PictureChange::PictureDeleted:
                images->Delete(1);
                break;
            case PictureChange::ClearedAndFilledGreen:
                images->Clear();
                FillWith(images, clLime);
                break;
            case PictureChange::PictureDeletedAndAGreenAdded:
                images->Delete(1);
                FillWith(images, clLime);
                break;
            case PictureChange::IndexBeyond:
                action->SetImageIndex(7);
                break;
            case PictureChange::IndexBeyondAndBack:
                action->SetImageIndex(7);
                action->SetImageIndex(1);
                break;
            }
            Settle();
            EXPECT_EQ(PixelsShown(button, clRed, redraw) > 0, row.red);
            EXPECT_EQ(PixelsShown(button, clLime, redraw) > 0, row.green);
            button->Free();
            action->Free();
            list->Free();
            images->Free();
        }
}

} // namespace

// The list's pictures go, or the action's index leaves the list: the button shows no picture, and
// the index brought back shows the list's picture again.
TEST_F(ButtonFollowsTheContentOfItsActionsImages, APictureThatIsNoMoreIsNotDrawn)
{
    PlayPictureRows(form, {{"the list cleared", PictureChange::Cleared, false, false},
                {"the action's picture deleted from the list", PictureChange::PictureDeleted, false, false},
                {"the action's index moved beyond the list", PictureChange::IndexBeyond, false, false},
                {"the action's index moved beyond the list and back", PictureChange::IndexBeyondAndBack, true, false}});
}

// The list's pictures replaced while the action's index stays inside it: the button shows the
// picture the list holds now at that index.
TEST_F(ButtonFollowsTheContentOfItsActionsImages, APictureReplacedInTheListIsDrawnAnew)
{
    PlayPictureRows(form, {{"the list cleared and filled again in green", PictureChange::ClearedAndFilledGreen, false, true},
                {"the action's picture deleted and a green one added in its place",
                 PictureChange::PictureDeletedAndAGreenAdded, false, true}});
}

namespace {

// Records the navigator drives, in the middle of themselves: its First button is enabled and so
// draws its picture as it is.
class SomeRecords : public TComponent, public IcxNavigator {
public:
    explicit SomeRecords(TComponent* owner) : TComponent(owner) {}
    TcxNavigatorControlNotifier notifier;

    bool NavigatorCanAppend() override { return true; }
    bool NavigatorCanDelete() override { return true; }
    bool NavigatorCanEdit() override { return true; }
    bool NavigatorCanInsert() override { return true; }
    bool NavigatorIsActive() override { return true; }
    bool NavigatorIsBof() override { return false; }
    bool NavigatorIsBookmarkAvailable() override { return false; }
    bool NavigatorIsEditing() override { return false; }
    bool NavigatorIsEof() override { return false; }
    void NavigatorClearBookmark() override {}
    void NavigatorDoAction(int) override {}
    TcxNavigatorControlNotifier* NavigatorGetNotifier() override { return &notifier; }
    bool NavigatorIsActionSupported(int) override { return true; }
};

// A control that shows picture 1 of a list it borrows, in whatever way it holds the list.
struct Shower {
    const char* name;
    // Makes the control on the form, showing picture 1 of the list; the control to look at.
    std::function<TWinControl*(TCustomForm*, TCustomImageList*)> make;
};

} // namespace

// Every holder of a borrowed list's picture hears the list's own change: a speed button, a button
// given the list by the host, the navigator's buttons. The list keeps its identity and the index
// stays inside it; its pictures are replaced, and the control shows the green one the list holds
// now, drawn again by itself and on request.
TEST_F(ButtonFollowsTheContentOfItsActionsImages, EveryHolderOfAListsPictureShowsWhatItHoldsNow)
{
    const Shower showers[] = {
        {"a speed button showing its action's picture",
         [](TCustomForm* f, TCustomImageList* images) -> TWinControl* {
             auto* button = new TcxButton(f);
             button->SetParent(f);
             button->SetBounds(20, 20, 90, 30);
             button->SpeedButtonOptions()->SetCanBeFocused(false);
             button->SpeedButtonOptions()->SetGroupIndex(1);
             button->SpeedButtonOptions()->SetDown(true);
             auto* list = new TActionList(f);
             list->SetImages(images);
             auto* action = new TAction(f);
             action->SetActionList(list);
             action->SetImageIndex(1);
             button->SetAction(action);
             return button;
         }},
        {"a button given the list by the host",
         [](TCustomForm* f, TCustomImageList* images) -> TWinControl* {
             auto* button = new TcxButton(f);
             button->SetParent(f);
             button->SetBounds(20, 20, 90, 30);
             button->ButtonGlyph()->SetImageList(images, 1);
             return button;
         }},
        {"the navigator's button",
         [](TCustomForm* f, TCustomImageList* images) -> TWinControl* {
             auto* nav = new TcxNavigator(f);
             nav->SetParent(f);
             nav->SetBounds(20, 20, 280, 25);
             nav->SetControl(new SomeRecords(f));
             nav->Buttons()->SetImages(images);
             nav->Buttons()->First()->SetImageIndex(1);
             return nav;
         }},
    };
    const PictureChange changes[] = {PictureChange::ClearedAndFilledGreen, PictureChange::PictureDeletedAndAGreenAdded};
    for (const Shower& shower : showers)
        for (PictureChange change : changes)
            for (bool redraw : {true, false}) {
                SCOPED_TRACE(std::string(shower.name) +
                             (change == PictureChange::ClearedAndFilledGreen ? ", the list cleared and filled in green"
                                                                             : ", the picture deleted and a green one added") +
                             (redraw ? ", drawn again on request" : ", drawn again by itself"));
                auto* images = new TImageList(form);
                images->SetWidth(16);
                images->SetHeight(16);
                FillWith(images, clRed);
                TWinControl* control = shower.make(form, images);
                ASSERT_TRUE(Activate(form));
                ASSERT_GT(PixelsShown(control, clRed, true), 0);
                if (change == PictureChange::ClearedAndFilledGreen)
                    images->Clear();
                else
                    images->Delete(1);
                FillWith(images, clLime);
                Settle();
                EXPECT_EQ(PixelsShown(control, clRed, redraw), 0);
                EXPECT_GT(PixelsShown(control, clLime, redraw), 0);
                // The form's components go with the form's next row: the control first, then the
                // list it borrowed, and whatever the row made beside them.
                control->Free();
                images->Free();
            }
}
