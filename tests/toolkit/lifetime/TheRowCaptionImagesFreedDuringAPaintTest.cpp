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

namespace captionimagespaint {

// An image combo box's list freed while its properties are locked (BeginUpdate): the notice of
// the change waits for the lock, and a paint meanwhile draws from nothing the list held, whether
// the editor stands alone or is a row's in the vertical grid; after the lock the editor answers
// no list.
TEST_F(RowCaptionImagesFreedDuringAPaint, AnImageComboBoxsListFreedUnderALockIsDrawnFromNoMore)
{
    struct Host {
        const char* name;
        // The control painted and the properties it shows its value with (the list set).
        std::function<std::pair<TWinControl*, TcxCustomImageComboBoxProperties*>()> make;
    };
    const auto fill = [](TcxCustomImageComboBoxProperties* p, TCustomImageList* images, const Variant& value) {
        p->SetImages(images);
        TcxImageComboBoxItem* item = p->Items()->Add();
        item->SetValue(value);
        item->SetDescription("一");
        item->SetImageIndex(0);
    };
    const Host hosts[] = {
        {"a stand-alone editor",
         [this]() -> std::pair<TWinControl*, TcxCustomImageComboBoxProperties*> {
             auto* edit = new TcxImageComboBox(form);
             edit->SetParent(form);
             edit->SetBounds(10, 10, 200, 24);
             return {edit, edit->Properties()};
         }},
        {"a row of the vertical grid",
         [this]() -> std::pair<TWinControl*, TcxCustomImageComboBoxProperties*> {
             TcxVerticalGrid* grid = ShowGrid(2);
             TcxEditorRow* row = Row(grid, 0);
             row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>());
             return {grid, static_cast<TcxImageComboBoxProperties*>(row->Properties()->EditProperties())};
         }},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        auto [control, properties] = host.make();
        auto* images = new TImageList(form);
        images->SetWidth(16);
        images->SetHeight(16);
        TBitmap glyph;
        glyph.SetSize(16, 16);
        images->AddMasked(&glyph, clLime);
        fill(properties, images, Variant(1));
        if (auto* edit = dynamic_cast<TcxImageComboBox*>(control))
            edit->SetEditValue(Variant(1));
        else
            Row(static_cast<TcxVerticalGrid*>(control), 0)->Properties()->SetValue(Variant(1));
        control->Repaint();
        Spin();
        properties->BeginUpdate();
        images->Free();
        EXPECT_EQ(properties->Images(), nullptr);
        control->Invalidate();
        control->Update();   // paints over the layout made with the list
        properties->EndUpdate();
        control->Repaint();
        Spin();
        control->Free();
        Spin();
    }
}

} // namespace captionimagespaint
