#pragma once
// Internal: the pieces that the text calls and DrawText share.
#include "platform/gdi/Text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace gdi::detail {

// The code point that starts at unit i (a surrogate pair read as one) and its length in units.
char32_t CodePointAt(std::u16string_view s, std::size_t i, int& units);

struct TabSpec {
    bool expand = false;
    std::vector<int> stops; // as GetTabbedTextExtent takes them
    int origin = 0;         // offset of the text's start from the tab origin
};

// Advance of every UTF-16 unit (the low half of a pair advances 0), with the DC's text
// justification applied to break characters and tabs expanded as asked.
std::vector<int> UnitAdvances(const Dc& dc, const FontMetrics& fm, std::u16string_view text,
                              const TabSpec& tabs, bool justify = true);
int Sum(const std::vector<int>& v, std::size_t from = 0, std::size_t to = std::size_t(-1));

struct PaintSpec {
    const TRect* clip = nullptr; // logical; null = no clipping beyond the DC's
    bool opaqueCells = false;    // fill the text's cells with the background colour
    int underlineFrom = -1;      // unit range [from, to) underlined (the prefix character)
    int underlineTo = -1;
    bool underlineOnly = false;  // draw the underline and no glyphs
};

// A glyph's coverage as its font paints it into an empty picture: the box around its ink, placed
// relative to the cell's top-left. An unbounded glyph's ink reached the edge of the picture it was
// painted into (well beyond its cell); it is painted straight into every line instead.
struct GlyphMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool bounded = true;
    std::vector<std::uint8_t> coverage; // width * height, row by row
};

// The glyph of c in the font, painted once and kept with the font.
const GlyphMask& GlyphOf(const FontMetrics& font, char32_t c);

// Paints the glyphs of text into a line's coverage mask whose top-left is the first cell's, each
// character at the sum of the advances before it. The picture is the one painting every glyph
// over the mask in turn gives.
void PaintGlyphs(const FontMetrics& font, QImage& mask, std::u16string_view text, const std::vector<int>& adv);

// Paints text whose cell starts at logical (left, top), unrotated, one advance per unit.
void PaintText(Dc& dc, int left, int top, std::u16string_view text, const std::vector<int>& adv,
               const PaintSpec& spec);

// UTF-8 <-> UTF-16 position bookkeeping of the "ANSI" forms: for every UTF-16 unit, the byte
// offset where its character starts.
std::vector<int> UnitToByteOffsets(std::string_view utf8, const std::u16string& utf16);

} // namespace gdi::detail
