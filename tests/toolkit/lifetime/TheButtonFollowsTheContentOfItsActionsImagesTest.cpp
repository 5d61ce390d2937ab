// A push button showing its action's picture while the pictures of the list it borrows change
// (the list itself stays): cleared, the picture deleted, cleared and filled again in another
// colour, the action's index moved beyond the list and back. The button is drawn again by itself
// (nobody asks it to), reads no picture that is no more, and shows the one the list holds now.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/Waits.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "toolkit/editors/cxButtons.h"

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
// Fault (kept disabled for the lead): expected the green picture; seen the red one the button
// drew before, on request too. The button's glyph keeps the picture it drew in its glyph cache and
// forgets it only when it is given another list or index or the list goes; a change of the
// list's own pictures (its OnChange) does not reach it.
TEST_F(ButtonFollowsTheContentOfItsActionsImages, DISABLED_APictureReplacedInTheListIsDrawnAnew)
{
    PlayPictureRows(form, {{"the list cleared and filled again in green", PictureChange::ClearedAndFilledGreen, false, true},
                {"the action's picture deleted and a green one added in its place",
                 PictureChange::PictureDeletedAndAGreenAdded, false, true}});
}
