#pragma once
// A form with a fixed system for the control-base tests, and helpers to probe pixels.
#include "tests/platform/vcl/VclTestSupport.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxControls.h"

#include <gtest/gtest.h>

class ControlBaseTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        // The painters' scroll-bar page bitmaps and the root look and feel live in these units.
        cxLookAndFeelPaintersUnit::Initialize();
        cxLookAndFeelsUnit::Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 250);
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        cxLookAndFeelsUnit::Finalize();
        cxLookAndFeelPaintersUnit::Finalize();
    }
    // Paints the control now and gives the colour of a pixel of its surface.
    static TColor PixelOf(TWinControl* c, int x, int y)
    {
        c->Update();
        return TColor(gdi::PixelToColor(c->Surface().Pixel(x, y)));
    }
    TForm* form = nullptr;
};

inline TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }

// The widget a key typed now reaches: Qt's focus widget, or, when Qt has none, the widget of the
// window that has the platform's focus (the offscreen platform activates no window again after a
// popup window closed).
inline QWidget* FocusedWidget()
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    TWinControl* c = FindControl(::GetFocus());
    if (auto* edit = dynamic_cast<TCustomEdit*>(c))
        return edit->Box()->Widget();
    return c ? c->Peer() : nullptr;
}
