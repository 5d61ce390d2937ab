// Reading image-list streams whose few bytes stand for far more (many compressed 4096 x 4096
// pictures, pictures cut into 1 x 1 images with other bytes after the list, plain 1-bit pictures
// cut into small images, millions of empty items), and freeing and clearing large collections.
// Each read runs in a child process, so that "peak MB" is the memory that read alone added (the
// child's peak resident set over what it started with) and a read the system cannot hold cannot
// take the program down (the child may take 6 GB of address space); the time is the child's CPU
// time for the read. "refused" is 1 when the stream was refused (with EReadError), -1 when the
// child died. "bound MB" is what reading the stream may take: the list keeps at most one item of
// a largest picture with its mask and list image (208 MB) and 256 bytes for each byte of its own
// (ImageInfo), and one picture's data is decoded at a time (at most 64 MB besides); the peak
// stays below it.
#include "platform/rtl/Classes.h"
#include "tests/toolkit/core/ImageStreamSupport.h"
#include "toolkit/core/cxGraphicsImages.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

long StatusKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr rlim_t kChildMemory = rlim_t(6) << 30;

struct ReadResult {
    double seconds = 0;
    double peakMB = 0;
    int refused = 0;
};

// Reads the stream into a fresh list in a child process and frees the list there.
ReadResult ReadInChild(const std::vector<Byte>& bytes)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit memory{kChildMemory, kChildMemory};   // the machine is shared: a runaway read stops here
        setrlimit(RLIMIT_AS, &memory);
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";   // the peak starts at what the child holds now
        }
        ReadResult r;
        const long base = StatusKB("VmRSS");
        const double start = CpuSeconds();
        try {
            TcxImageList list(nullptr);
            rtl::TMemoryStream stream(bytes);
            rtl::TReader reader(&stream, 4096);
            list.ReadState(&reader);
        } catch (const rtl::EReadError&) {
            r.refused = 1;
        }
        r.seconds = CpuSeconds() - start;
        r.peakMB = double(StatusKB("VmHWM") - base) / 1024.0;
        if (write(pipeEnds[1], &r, sizeof r) != sizeof r)
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    ReadResult r;
    const bool got = child > 0 && read(pipeEnds[0], &r, sizeof r) == sizeof r;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!got)
        r.refused = -1;   // the child died: the read took the process down
    return r;
}

// `listBytes`: the bytes of the stream that are the list's (the rest stands for what a larger
// stream holds after it).
void Report(benchmark::State& state, const std::vector<Byte>& bytes, std::size_t listBytes)
{
    ReadResult r;
    for (auto _ : state) {
        r = ReadInChild(bytes);
        state.SetIterationTime(r.seconds);
    }
    state.counters["stream KB"] = double(bytes.size()) / 1024.0;
    state.counters["list KB"] = double(listBytes) / 1024.0;
    state.counters["peak MB"] = r.peakMB;
    state.counters["bound MB"] = 208.0 + 64.0 + 256.0 * double(listBytes) / (1024.0 * 1024.0);
    state.counters["refused"] = r.refused;
}

void Report(benchmark::State& state, const std::vector<Byte>& bytes) { Report(state, bytes, bytes.size()); }

// n items, each a compressed all-black 4096 x 4096 picture (17 KB), for a list of 4096 x 4096
// images: one is the largest picture a list holds, more are refused before any is expanded.
void ReadManyLargePictures(benchmark::State& state)
{
    Report(state, imagestreams::ListOfPictures(MaxImageSide, int(state.range(0)), MaxImageSide, MaxImageSide));
}

// The list of 1 x 1 images: n compressed all-black side x side pictures (about 2 bytes for 1016
// pixels), each cut into side x side images, followed by `KB` kilobytes of other bytes.
void ReadOneByOneImages(benchmark::State& state)
{
    const std::vector<Byte> list = imagestreams::ListOfPictures(1, int(state.range(1)), int(state.range(0)), int(state.range(0)));
    Report(state, imagestreams::Padded(list, std::size_t(state.range(2)) * 1024), list.size());
}

// One plain 1-bit w x h picture (8 pixels a byte), cut into images of cell x cell.
void ReadPlainPicture(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), cell = int(state.range(2));
    Report(state, imagestreams::ListOfPictureData(cell, 1, imagestreams::PlainMonochrome(w, h)));
}

// n items with no picture (5 bytes each).
void ReadEmptyItems(benchmark::State& state) { Report(state, imagestreams::ListOfEmptyItems(int(state.range(0)))); }

class TItem : public rtl::TCollectionItem {
    RTL_CLASS(TItem, rtl::TCollectionItem)
    using TCollectionItem::TCollectionItem;
};

// Frees n items by freeing their collection, or by clearing it (arg 1); the time is the freeing
// alone.
void FreeCollection(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool clear = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* c = new rtl::TCollection(rtl::TCollectionItemClass::Of<TItem>());
        for (int i = 0; i < n; ++i)
            c->Add();
        state.ResumeTiming();
        if (clear)
            c->Clear();
        c->Free();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(ReadManyLargePictures)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOneByOneImages)
    ->Args({4096, 1, 0})
    ->Args({4096, 1, 1100})
    ->Args({2048, 1, 260})
    ->Args({4096, 4, 4300})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPlainPicture)
    ->Args({4096, 4096, 16})
    ->Args({4096, 4096, 4})
    ->Args({4096, 2880, 2})
    ->Args({4096, 4096, 2})
    ->Args({2048, 1024, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadEmptyItems)->Arg(1000)->Arg(100000)->Arg(150000)->Arg(200000)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeCollection)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
