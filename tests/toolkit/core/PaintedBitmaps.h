#pragma once
// Bitmaps painted pixel by pixel and the pixels they are painted with, for the tests that store
// pictures in an image list and draw them.
#include "toolkit/core/cxGraphicsImages.h"

#include <cstdint>
#include <functional>
#include <memory>

// Pixels as a bitmap stores them (ARGB).
inline constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x000000, W = 0xFFFFFF;

// A bitmap painted pixel by pixel (alpha in the top byte for 32-bit).
inline std::unique_ptr<TcxBitmap> Painted(int w, int h, TPixelFormat format,
                                          const std::function<std::uint32_t(int, int)>& pixel)
{
    auto b = std::make_unique<TcxBitmap>(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->ScanLine(y)[x] = pixel(x, y);
    return b;
}
