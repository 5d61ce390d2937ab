// The vertical grid's caption image list freed by a handler of the grid's own paint (the host's
// custom draw of the background, of a row header or of a value, which frees a list it rebuilds):
// the paint goes on over the captions laid out with the list, and must not draw from it once it
// went; the next paint lays the captions out without pictures.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <string>

namespace captionimagespaint {

using namespace lifetime;

class RowCaptionImagesFreedDuringAPaint : public LifetimeTest {};

// Disabled, shows a fault: the row header infos copy the grid's list (TcxRowCaptionInfo::Images,
// cxVGridHeaders.cpp) when laid out; the grid's notice of the list's going asks for a layout,
// which a paint under way only marks as owed, and the painter goes on drawing each caption from
// its copy.
// Expected: no caption is drawn from the freed list (Images() answers nothing, the paint reads
// nothing of the list); the captions after the one being drawn go without pictures.
// Seen: ASan heap-use-after-free in TcxvgPainter's caption draw (cxVGridPainter.cpp:521,
// caption->Images->Draw) from the same paint; UBSan: member call on an address that does not
// point to a TCustomImageList. Each of the three handlers shows it.
TEST_F(RowCaptionImagesFreedDuringAPaint, DISABLED_AHandlerOfThePaintFreesTheListAndThePaintDrawsNothingOfIt)
{
    struct Handler {
        const char* name;
        std::function<void(TcxVerticalGrid*, const std::function<void()>& free)> hook;
    };
    const Handler handlers[] = {
        {"OnDrawBackground",
         [](TcxVerticalGrid* g, const std::function<void()>& free) {
             g->OnDrawBackground = [free](TObject*, TcxCanvas*, const TRect&, const TcxViewParams&, bool&) { free(); };
         }},
        {"OnDrawRowHeader",
         [](TcxVerticalGrid* g, const std::function<void()>& free) {
             g->OnDrawRowHeader = [free](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo*, bool&) { free(); };
         }},
        {"OnDrawValue",
         [](TcxVerticalGrid* g, const std::function<void()>& free) {
             g->OnDrawValue = [free](TObject*, TcxCanvas*, TcxvgPainter*, TcxCustomRowViewInfo*, int, bool&) { free(); };
         }},
    };
    for (const Handler& handler : handlers) {
        SCOPED_TRACE(handler.name);
        TcxVerticalGrid* grid = ShowGrid(3);
        auto* images = new TImageList(form);
        images->SetWidth(16);
        images->SetHeight(16);
        TBitmap glyph;
        glyph.SetSize(16, 16);
        images->AddMasked(&glyph, clLime);
        grid->SetImages(images);
        for (int i = 0; i < 3; ++i)
            Row(grid, i)->Properties()->SetImageIndex(0);
        grid->LayoutChanged();
        grid->Repaint();
        Spin();
        bool freed = false;
        handler.hook(grid, [&freed, images] {
            if (!freed)
                images->Free();
            freed = true;
        });
        grid->Invalidate();
        grid->Update();   // the paint now, its handler freeing the list
        EXPECT_TRUE(freed) << "the handler never ran";
        EXPECT_EQ(grid->Images(), nullptr);
        grid->Invalidate();
        grid->Update();
        grid->Free();
        Spin();
    }
}

} // namespace captionimagespaint
