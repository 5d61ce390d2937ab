// The font engines: the deterministic fake font and Qt's fonts, and the per-font cache.
#include "platform/gdi/TextDetail.h"
#include "platform/rtl/Profile.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>

namespace gdi {
namespace {

// A value per code point: flat pages over the Basic Multilingual Plane, so that Latin and
// Chinese text look up in two steps, and a hash map above it. A new slot holds the unset value.
template <class T>
class CodePointTable {
public:
    explicit CodePointTable(T unset) : unset_(unset) {}
    T& operator[](char32_t c)
    {
        if (c < 0x10000) {
            std::unique_ptr<Page>& page = pages_[c >> 8];
            if (!page) {
                page = std::make_unique<Page>();
                page->fill(unset_);
            }
            return (*page)[c & 0xFF];
        }
        return others_.try_emplace(c, unset_).first->second;
    }
    void Clear()
    {
        for (auto& page : pages_)
            page.reset();
        others_.clear();
    }

private:
    using Page = std::array<T, 256>;
    T unset_;
    std::array<std::unique_ptr<Page>, 256> pages_;
    std::unordered_map<char32_t, T> others_;
};

// Glyphs kept per font; past this many (text in thousands of different characters) the font
// starts afresh rather than grow without bound.
constexpr std::size_t kCachedGlyphs = 8192;

} // namespace

namespace detail {

struct GlyphCache {
    CodePointTable<const GlyphMask*> table{nullptr};
    std::deque<GlyphMask> glyphs; // stable addresses for the table
};

const GlyphMask& GlyphOf(const FontMetrics& font, char32_t c)
{
    if (!font.glyphs_)
        font.glyphs_ = std::make_unique<GlyphCache>();
    GlyphCache& cache = *font.glyphs_;
    if (const GlyphMask* known = cache.table[c])
        return *known;
    if (cache.glyphs.size() >= kCachedGlyphs) {
        cache.table.Clear();
        cache.glyphs.clear();
    }
    // Painted with a margin of a cell and more on every side, so that overhangs, italic slants
    // and marks above or below the cell are caught whole.
    const TEXTMETRIC tm = font.Metrics();
    const int margin = std::max({tm.tmHeight, tm.tmMaxCharWidth, 8});
    QImage picture(std::max(0, font.CharWidth(c)) + 2 * margin, std::max(0, tm.tmHeight) + 2 * margin,
                   QImage::Format_Alpha8);
    picture.fill(0);
    font.DrawGlyph(picture, margin, margin, c);
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            if (row[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    GlyphMask& g = cache.glyphs.emplace_back();
    if (right >= 0) {
        g.bounded = left > 0 && top > 0 && right < picture.width() - 1 && bottom < picture.height() - 1;
        g.left = left - margin;
        g.top = top - margin;
        g.width = right - left + 1;
        g.height = bottom - top + 1;
        g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
        for (int y = 0; y < g.height; ++y) {
            const uchar* row = picture.constScanLine(top + y) + left;
            std::copy(row, row + g.width, g.coverage.begin() + std::ptrdiff_t(y) * g.width);
        }
    }
    cache.table[c] = &g;
    return g;
}

} // namespace detail

FontMetrics::FontMetrics() = default;
FontMetrics::~FontMetrics() = default;

namespace {

// ---- the fake font ----

class FakeFont : public FontMetrics {
public:
    explicit FakeFont(const LogFont& lf) : lf_(lf)
    {
        h_ = lf.lfHeight ? std::abs(lf.lfHeight) : 16;
        w_ = std::max(1, h_ / 2);
        ascent_ = h_ - h_ / 4;
    }
    TEXTMETRIC Metrics() const override
    {
        TEXTMETRIC tm;
        tm.tmHeight = h_;
        tm.tmAscent = ascent_;
        tm.tmDescent = h_ - ascent_;
        tm.tmExternalLeading = h_ / 8;
        tm.tmAveCharWidth = w_;
        tm.tmMaxCharWidth = 2 * w_;
        tm.tmWeight = lf_.lfWeight;
        tm.tmItalic = lf_.lfItalic;
        tm.tmUnderlined = lf_.lfUnderline;
        tm.tmStruckOut = lf_.lfStrikeOut;
        tm.tmCharSet = lf_.lfCharSet;
        return tm;
    }
    int CharWidth(char32_t c) const override
    {
        if (c >= 0x2E80)
            return 2 * w_;
        if (c == U'i' || c == U'.')
            return std::max(1, w_ / 2);
        return w_;
    }
    void DrawGlyph(QImage& mask, int x, int y, char32_t c) const override
    {
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n')
            return;
        const int w = CharWidth(c);
        for (int row = y + 1; row < y + ascent_; ++row) {
            if (row < 0 || row >= mask.height())
                continue;
            uchar* line = mask.scanLine(row);
            for (int col = x + 1; col < x + w - 1; ++col)
                if (col >= 0 && col < mask.width())
                    line[col] = 255;
        }
    }

private:
    LogFont lf_;
    int h_, w_, ascent_;
};

class FakeEngine : public FontEngine {
public:
    std::shared_ptr<const FontMetrics> Create(const LogFont& lf) override
    {
        return std::make_shared<FakeFont>(lf);
    }
};

// ---- Qt's fonts ----

class QtFont : public FontMetrics {
public:
    explicit QtFont(const LogFont& lf) : lf_(lf), font_(QtFontOf(lf))
    {
        smooth_ = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
        fm_ = QFontMetrics(font_);
        const QFontMetrics& fm = fm_;
        tm_.tmAscent = fm.ascent();
        tm_.tmDescent = fm.descent();
        tm_.tmHeight = tm_.tmAscent + tm_.tmDescent;
        tm_.tmInternalLeading = std::max(0, tm_.tmHeight - font_.pixelSize());
        tm_.tmExternalLeading = std::max(0, fm.leading());
        tm_.tmAveCharWidth = std::max(1, fm.averageCharWidth());
        tm_.tmMaxCharWidth = std::max(tm_.tmAveCharWidth, fm.maxWidth());
        tm_.tmWeight = lf.lfWeight;
        tm_.tmItalic = lf.lfItalic;
        tm_.tmUnderlined = lf.lfUnderline;
        tm_.tmStruckOut = lf.lfStrikeOut;
        tm_.tmCharSet = lf.lfCharSet;
    }
    TEXTMETRIC Metrics() const override { return tm_; }
    // Remembered per character: asking Qt shapes the character anew each time, and text is
    // measured far more often than drawn (every layout measures every caption again).
    int CharWidth(char32_t c) const override
    {
        int& w = widths_[c];
        if (w == INT_MIN)
            w = fm_.horizontalAdvance(QString::fromUcs4(&c, 1));
        return w;
    }
    void DrawGlyph(QImage& mask, int x, int y, char32_t c) const override
    {
        if (c < 0x20)
            return;
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing, smooth_);
        p.setFont(font_);
        p.setPen(QColor(0, 0, 0, 255));
        p.drawText(QPoint(x, y + tm_.tmAscent), QString::fromUcs4(&c, 1));
    }

    bool Smooth() const override { return smooth_; }

private:
    LogFont lf_;
    QFont font_;
    QFontMetrics fm_{font_};
    TEXTMETRIC tm_;
    mutable CodePointTable<int> widths_{INT_MIN};
    bool smooth_ = false;
};

class QtEngine : public FontEngine {
public:
    std::shared_ptr<const FontMetrics> Create(const LogFont& lf) override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return fallback_.Create(lf);
        return std::make_shared<QtFont>(lf);
    }

private:
    FakeEngine fallback_;
};

// ---- the engine in use and the cache ----

struct LogFontHash {
    std::size_t operator()(const LogFont& lf) const
    {
        std::size_t h = std::hash<std::string>()(lf.lfFaceName);
        for (int v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight, int(lf.lfItalic),
                      int(lf.lfUnderline), int(lf.lfStrikeOut), lf.lfCharSet, lf.lfOutPrecision,
                      lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
            h = h * 1000003u ^ std::size_t(unsigned(v));
        return h;
    }
};

struct CachedFont {
    std::shared_ptr<const FontMetrics> metrics;
    std::uint64_t used = 0; // the cache's clock at the last use
};

struct Cache {
    std::shared_ptr<FontEngine> engine;
    std::unordered_map<LogFont, CachedFont, LogFontHash> fonts;
    // The font asked last: a run of text calls mostly asks for the same one again.
    const LogFont* lastFont = nullptr;
    CachedFont* last = nullptr;
    std::uint64_t clock = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

constexpr std::size_t kCachedFonts = 32;

} // namespace

QFont QtFontOf(const LogFont& lf)
{
    QFont font;
    font.setFamily(QString::fromStdString(lf.lfFaceName.empty() ? rtl::profile::DefaultFontName : lf.lfFaceName));
    // Unantialiased as the system draws, unless the font asks for smoothing.
    const bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
    font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic);
    const int px = lf.lfHeight ? std::abs(lf.lfHeight) : std::abs(rtl::profile::DefaultFontHeight);
    font.setPixelSize(std::max(1, px));
    if (lf.lfHeight > 0) { // a cell height: choose the size whose cell is that high
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(double(px) * px / cell))));
    }
    return font;
}

std::shared_ptr<FontEngine> MakeFakeFontEngine() { return std::make_shared<FakeEngine>(); }
std::shared_ptr<FontEngine> MakeQtFontEngine() { return std::make_shared<QtEngine>(); }

void SetFontEngine(std::shared_ptr<FontEngine> engine)
{
    Cache& c = TheCache();
    c.engine = std::move(engine);
    c.fonts.clear();
    c.lastFont = nullptr;
    c.last = nullptr;
}

std::shared_ptr<const FontMetrics> FontMetricsOf(const Dc& dc)
{
    Cache& c = TheCache();
    const LogFont& lf = dc.S().font.lf;
    if (c.last && *c.lastFont == lf) {
        c.last->used = ++c.clock;
        return c.last->metrics;
    }
    if (!c.engine)
        c.engine = MakeQtFontEngine();
    auto it = c.fonts.find(lf);
    if (it == c.fonts.end()) {
        if (c.fonts.size() >= kCachedFonts) // the least recently used goes
            c.fonts.erase(std::min_element(c.fonts.begin(), c.fonts.end(), [](const auto& a, const auto& b) {
                return a.second.used < b.second.used;
            }));
        it = c.fonts.emplace(lf, CachedFont{c.engine->Create(lf), 0}).first;
    }
    it->second.used = ++c.clock;
    c.lastFont = &it->first;
    c.last = &it->second;
    return it->second.metrics;
}

} // namespace gdi
