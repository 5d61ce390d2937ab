// Text of the software GDI against QPainter and QFontMetrics doing the same work with the same Qt
// font: one 44-character line (Latin, Chinese) drawn with TextOut onto a 32-bit surface beside
// QPainter::drawText onto a QImage of that format (a painter opened per line, as a paint handler
// does), and the line measured with GetTextExtentPoint32 beside QFontMetrics::horizontalAdvance.
// Our calls take the UTF-8 text as the controls hand it over; Qt's take a ready QString. The
// third line is the Latin one in a smoothed font. A grid cell's text (opaque, clipped to the
// cell) is drawn beside QPainter filling the cell and drawing clipped to it. Items are characters.
#include "platform/gdi/Text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kW = 640, kH = 40;

const char* LineOf(int which)
{
    static const std::string latin = "The quick brown fox jumps over the lazy dog.";
    static const std::string chinese =
        "电表读取正向有功总电能，数据标识应答正常。电表读取正向有功总电能，数据标识应答正常。抄表";
    return which == 1 ? chinese.c_str() : latin.c_str();
}

gdi::LogFont FontOf(int which)
{
    gdi::LogFont lf;
    if (which == 2)
        lf.lfQuality = gdi::ANTIALIASED_QUALITY;
    return lf;
}

void App()
{
    static int argc = 1;
    static char name[] = "gdi_text_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

void Label(benchmark::State& state)
{
    const QString text = QString::fromUtf8(LineOf(int(state.range(0))));
    const int which = int(state.range(0));
    state.SetLabel(which == 0 ? "latin" : which == 1 ? "chinese" : "latin, smoothed");
    state.SetItemsProcessed(state.iterations() * text.size());
}

// A line drawn plainly (transparent background), or as a grid cell's text.
void GdiLine(benchmark::State& state, bool cell)
{
    App();
    const std::string text = LineOf(int(state.range(0)));
    gdi::Surface s(kW, kH);
    s.Fill(0x00FFFFFF);
    gdi::Dc dc(&s);
    gdi::SelectFont(dc, gdi::Font{FontOf(int(state.range(0)))});
    gdi::SetBkMode(dc, TRANSPARENT);
    gdi::SetBkColor(dc, 0xF0F0F0);
    const TRect box{2, 2, kW / 2, 24};
    for (auto _ : state) {
        if (cell)
            gdi::ExtTextOut(dc, 4, 4, gdi::ETO_OPAQUE | gdi::ETO_CLIPPED, &box, text);
        else
            gdi::TextOut(dc, 4, 4, text);
        benchmark::ClobberMemory();
    }
    Label(state);
}

void QPainterLine(benchmark::State& state, bool cell)
{
    App();
    const QString text = QString::fromUtf8(LineOf(int(state.range(0))));
    const QFont font = gdi::QtFontOf(FontOf(int(state.range(0))));
    const int ascent = QFontMetrics(font).ascent();
    QImage image(kW, kH, QImage::Format_ARGB32);
    image.fill(0x00FFFFFF);
    const QRect box(2, 2, kW / 2 - 2, 22);
    for (auto _ : state) {
        QPainter p(&image);
        if (cell) {
            p.fillRect(box, QColor(0xF0, 0xF0, 0xF0));
            p.setClipRect(box);
        }
        p.setRenderHint(QPainter::TextAntialiasing, state.range(0) == 2);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0));
        p.drawText(QPoint(4, 4 + ascent), text);
        p.end();
        benchmark::ClobberMemory();
    }
    Label(state);
}

void GdiTextOut(benchmark::State& state) { GdiLine(state, false); }
void QPainterDrawText(benchmark::State& state) { QPainterLine(state, false); }
void GdiCellText(benchmark::State& state) { GdiLine(state, true); }
void QPainterCellText(benchmark::State& state) { QPainterLine(state, true); }

void GdiTextExtent(benchmark::State& state)
{
    App();
    const std::string text = LineOf(int(state.range(0)));
    gdi::Surface s(1, 1);
    gdi::Dc dc(&s);
    TSize size;
    for (auto _ : state) {
        gdi::GetTextExtentPoint32(dc, text, size);
        benchmark::DoNotOptimize(size);
    }
    Label(state);
}

void QFontMetricsAdvance(benchmark::State& state)
{
    App();
    const QString text = QString::fromUtf8(LineOf(int(state.range(0))));
    const QFontMetrics fm(gdi::QtFontOf(gdi::LogFont{}));
    for (auto _ : state) {
        int w = fm.horizontalAdvance(text);
        benchmark::DoNotOptimize(w);
    }
    Label(state);
}

} // namespace

BENCHMARK(GdiTextOut)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(QPainterDrawText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(GdiCellText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(QPainterCellText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(GdiTextExtent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(QFontMetricsAdvance)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
