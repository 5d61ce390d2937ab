// The value of a small red picture (12 by 8), as the image editor stores it: what the tests of the
// picture cells give a cell.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Graphics.h"
#include "toolkit/editors/cxImage.h"

#include <memory>

namespace kindtest {

// Made by an image editor owned by `owner` for the moment.
inline rtl::Variant RedPictureValue(rtl::TComponent* owner)
{
    auto* image = new cx::TcxImage(owner);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(12, 8);
    bmp->Canvas()->Brush()->SetColor(clRed);
    bmp->Canvas()->FillRect({0, 0, 12, 8});
    image->Picture()->Assign(bmp.get());
    rtl::Variant v = image->EditValue();
    image->Free();
    return v;
}

} // namespace kindtest
