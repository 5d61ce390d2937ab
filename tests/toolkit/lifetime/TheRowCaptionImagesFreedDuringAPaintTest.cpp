// The vertical grid's image lists freed by a handler of the grid's own paint (the host's custom
// draw of the background, of a row header or of a value, which frees a list it rebuilds): the
// paint goes on over what was laid out with the list, and must not draw from it once it went; the
// next paint lays the grid out without pictures. The lists: the captions' (the grid's Images) and
// an image combo box's of the rows' values.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <string>

namespace captionimagespaint {

using namespace lifetime;

class RowCaptionImagesFreedDuringAPaint : public LifetimeTest {};

// What was laid out keeps only the picture's index; the list is read from the one place that
// hears of its going (the grid, the editor's properties) when drawn: no caption or value is drawn
// from the freed list (the holder answers nothing, the paint reads nothing of the list), and
// what comes after the one being drawn goes without pictures.
TEST_F(RowCaptionImagesFreedDuringAPaint, AHandlerOfThePaintFreesTheListAndThePaintDrawsNothingOfIt)
{
    struct Holder {
        const char* name;
        // Gives the grid's rows a picture of the list.
        std::function<void(TcxVerticalGrid*, TCustomImageList*)> show;
        // The list the holder answers now.
        std::function<TCustomImageList*(TcxVerticalGrid*)> held;
    };
    const auto imageComboBox = [](TcxVerticalGrid* g, int row) {
        auto* r = static_cast<TcxEditorRow*>(g->Rows()->GetRow(row));
        return static_cast<TcxImageComboBoxProperties*>(r->Properties()->EditProperties());
    };
    const Holder holders[] = {
        {"the row captions",
         [](TcxVerticalGrid* g, TCustomImageList* images) {
             g->SetImages(images);
             for (int i = 0; i < g->Rows()->GetCount(); ++i)
                 static_cast<TcxEditorRow*>(g->Rows()->GetRow(i))->Properties()->SetImageIndex(0);
         },
         [](TcxVerticalGrid* g) { return g->Images(); }},
        {"the values' image combo box",
         [imageComboBox](TcxVerticalGrid* g, TCustomImageList* images) {
             for (int i = 0; i < g->Rows()->GetCount(); ++i) {
                 auto* r = static_cast<TcxEditorRow*>(g->Rows()->GetRow(i));
                 const Variant value = r->Properties()->Value();
                 r->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>());
                 TcxImageComboBoxProperties* p = imageComboBox(g, i);
                 p->SetImages(images);
                 TcxImageComboBoxItem* item = p->Items()->Add();
                 item->SetValue(value);
                 item->SetDescription("值");
                 item->SetImageIndex(0);
                 r->Properties()->SetValue(value);
             }
         },
         [imageComboBox](TcxVerticalGrid* g) { return imageComboBox(g, 0)->Images(); }},
    };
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
    for (const Holder& holder : holders)
        for (const Handler& handler : handlers) {
            SCOPED_TRACE(std::string(holder.name) + ", " + handler.name);
            TcxVerticalGrid* grid = ShowGrid(3);
            auto* images = new TImageList(form);
            images->SetWidth(16);
            images->SetHeight(16);
            TBitmap glyph;
            glyph.SetSize(16, 16);
            images->AddMasked(&glyph, clLime);
            holder.show(grid, images);
            grid->LayoutChanged();
            grid->Repaint();
            Spin();
            ASSERT_EQ(holder.held(grid), images);
            bool freed = false;
            handler.hook(grid, [&freed, images] {
                if (!freed)
                    images->Free();
                freed = true;
            });
            grid->Invalidate();
            grid->Update();   // the paint now, its handler freeing the list
            EXPECT_TRUE(freed) << "the handler never ran";
            EXPECT_EQ(holder.held(grid), nullptr);
            grid->Invalidate();
            grid->Update();
            grid->Free();
            Spin();
        }
}

} // namespace captionimagespaint
